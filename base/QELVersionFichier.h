#pragma once

#include <QString>
#include <QtGlobal>

// The four parts of a program version.
struct TQELEnregVersionFichier
{
    quint16 Majeure = 0;
    quint16 Mineure = 0;
    quint16 SousVersion = 0;
    quint16 NumConstr = 0;
};

enum TQELFormatVersionFichier {
    qelfvfMajMin,
    qelfvfMajMinSsVer,
    qelfvfMajMinSsVerConstr,
    qelfvfMajMinEtConstr,
    qelfvfMajMinSsVerEtConstr
};

// Program versions. Executables carry no version resource here: the running program's version is the
// one it was built with, and any other file has none.
namespace QELVersionFichier {

TQELEnregVersionFichier ObtenirNouvEnreg();
// The version of a file; false, with a zeroed record, when the file has none.
bool ObtenirDepuisFichier(const QString &Fichier, TQELEnregVersionFichier &EnregVer);
// The version of the running executable.
bool Obtenir(TQELEnregVersionFichier &EnregVer);
// Raises EQELException for a format outside the enumeration.
QString FormaterEnreg(const TQELEnregVersionFichier &Version, TQELFormatVersionFichier FormatVer);
// The formatted version, or "<Pas de version>" when the file has none.
QString ObtenirChaineDepuisFichier(const QString &Fichier, TQELFormatVersionFichier FormatVer);
QString ObtenirChaine(TQELFormatVersionFichier FormatVer);
// Whether the running program is a pre-release build (its version text carries a "-" suffix).
bool EstVersionAlpha();

// The version read from a text "major.minor.sub.build" (missing parts are 0); false when the text
// does not start with a number.
bool LireTexteVersion(const QString &texte, TQELEnregVersionFichier &EnregVer);

} // namespace QELVersionFichier
