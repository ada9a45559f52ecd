#pragma once

#include <QString>

class TFormImportDSN;
class TFrameSuperviseurDossier;

// The dashboard's DSN import and partial-activity commands: "Import signalétique DSN" (refused once the
// dossier has a progress row that is not its current period) opens the import window on the dossier's
// payroll base, "Activité partielle..." the partial-activity export window.
namespace CommandesImportDsn {

void Brancher(TFrameSuperviseurDossier &Vue);

// Whether the dossier of that address id may still import its identity data: no progress row of the
// supervisor base other than its current period.
bool ImportAutorise(int AdresseId);

// The NIC of the dossier's head office in its payroll base, empty when none is marked.
QString NicSiege(const QString &CodeDossier);
// The head office's NIC the import window looks for: the payroll base's, else, for a dossier whose base
// holds no establishment yet (the company the import starts), the NIC of the dossier's SIRET as the
// client component records it; empty when neither gives one.
QString NicSiegeImport(const QString &NicBase, const QString &SiretDossier);

// The SIREN of the company the dossier is: its payroll base's establishments' (the head office's first),
// else, for a base still empty, the first nine digits of the dossier's SIRET as the client component
// records it; empty when neither gives one. The import refuses the files of any other company.
QString SirenDossier(const QString &CodeDossier, const QString &SiretDossier);
QString SirenImport(const QString &SirenBase, const QString &SiretDossier);

// The import window prepared for the dossier of the dashboard: its base, head office and SIREN.
void PreparerImport(TFormImportDSN &Form, TFrameSuperviseurDossier &Vue);

} // namespace CommandesImportDsn
