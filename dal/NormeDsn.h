#pragma once

#include <QString>

class TQELDataBase;

// The DSN norm's reference tables of the common payroll base: the value lists (LISTE_DSN), the
// rubric controls (DSN_CONTROLE) and the personnel type codes (CODE_TYPE_PERS), as the base's
// structure file describes them, and their seeding from the norm's files (the common folder's
// "dsn-norm/<version>": rubriques.csv and valeurs.csv, semicolon-separated UTF-8 with a header line).
namespace NormeDsn {

// The phase of the norm the files describe.
inline constexpr int PhaseNorme = 3;

// Creates the three tables and their indexes from the structure file, where they do not exist yet.
void CreerTables(TQELDataBase *Base);

struct TResultatChargement
{
    int NbControles = 0;
    int NbValeurs = 0;
};

// Replaces the value lists and the controls of Phase by those of the norm's files in Dossier, in one
// transaction block: a file that cannot be read or a malformed line raises before anything is
// written, and a failure while writing leaves the tables as they were. A listed rubric's data type
// is its own code; the files give no minimum length nor usage, so every control takes 1 and "F"
// (optional).
TResultatChargement Charger(TQELDataBase *Base, const QString &Dossier, int Phase = PhaseNorme);

} // namespace NormeDsn
