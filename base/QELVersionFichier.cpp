/*
 * Reads the version text compiled into the program, splits it into four 16-bit numbers and formats
 * them. The public readers all go through TexteVersionProgramme and LireTexteVersion; a file name
 * only decides whether that text applies, since nothing is read from the file itself.
 */
#include "base/QELVersionFichier.h"

#include "base/QELException.h"
#include "base/QELSysteme.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace QELVersionFichier {

namespace {

QString TexteVersionProgramme()
{
    return QStringLiteral(QEL_VERSION_TEXT);
}

bool EstProgrammeEnCours(const QString &Fichier)
{
    const QFileInfo fichier(Fichier);
    // Canonical paths make a link or a relative name equal to the real path. They are empty for a
    // missing file, hence the test for existence first, so that two empty paths cannot compare
    // equal.
    return fichier.exists() && fichier.canonicalFilePath() ==
                                   QFileInfo(QELSysteme::ObtenirCheminExecutable()).canonicalFilePath();
}

} // namespace

TQELEnregVersionFichier ObtenirNouvEnreg()
{
    return TQELEnregVersionFichier();
}

bool LireTexteVersion(const QString &texte, TQELEnregVersionFichier &EnregVer)
{
    // Reset before parsing, so the parts that are not reached stay 0 and a failure returns a
    // zeroed record.
    EnregVer = ObtenirNouvEnreg();
    // A pre-release suffix ("1.2.3-beta") does not belong to the numbers.
    const QStringList parties = texte.section(u'-', 0, 0).split(u'.');
    quint16 *champs[] = {&EnregVer.Majeure, &EnregVer.Mineure, &EnregVer.SousVersion, &EnregVer.NumConstr};
    for (int i = 0; i < 4 && i < parties.size(); ++i) {
        bool ok = false;
        const uint valeur = parties[i].toUInt(&ok);
        if (!ok || valeur > 0xFFFF) {
            if (i == 0)
                return false;
            break;
        }
        *champs[i] = quint16(valeur);
    }
    return true;
}

bool ObtenirDepuisFichier(const QString &Fichier, TQELEnregVersionFichier &EnregVer)
{
    EnregVer = ObtenirNouvEnreg();
    if (!EstProgrammeEnCours(Fichier))
        return false;
    return LireTexteVersion(TexteVersionProgramme(), EnregVer);
}

bool Obtenir(TQELEnregVersionFichier &EnregVer)
{
    return LireTexteVersion(TexteVersionProgramme(), EnregVer);
}

QString FormaterEnreg(const TQELEnregVersionFichier &Version, TQELFormatVersionFichier FormatVer)
{
    const auto deux = [](quint16 n) { return QString::number(n).rightJustified(2, u'0'); };
    switch (FormatVer) {
    case qelfvfMajMin:
        return u"%1.%2"_s.arg(Version.Majeure).arg(Version.Mineure);
    case qelfvfMajMinSsVer:
        return u"%1.%2.%3"_s.arg(Version.Majeure).arg(deux(Version.Mineure), deux(Version.SousVersion));
    case qelfvfMajMinSsVerConstr:
        return u"%1.%2.%3.%4"_s.arg(Version.Majeure)
            .arg(deux(Version.Mineure), deux(Version.SousVersion))
            .arg(Version.NumConstr);
    case qelfvfMajMinEtConstr:
        return u"%1.%2 Construction %3"_s.arg(Version.Majeure)
            .arg(deux(Version.Mineure))
            .arg(Version.NumConstr);
    case qelfvfMajMinSsVerEtConstr:
        return u"%1.%2.%3 Construction %4"_s.arg(Version.Majeure)
            .arg(deux(Version.Mineure), deux(Version.SousVersion))
            .arg(Version.NumConstr);
    }
    throw EQELException(u"QELVersionFichier.FormaterEnreg()"_s, u"Le formatage demandé est invalide"_s);
}

QString ObtenirChaineDepuisFichier(const QString &Fichier, TQELFormatVersionFichier FormatVer)
{
    TQELEnregVersionFichier version;
    if (!ObtenirDepuisFichier(Fichier, version))
        return u"<Pas de version>"_s;
    return FormaterEnreg(version, FormatVer);
}

QString ObtenirChaine(TQELFormatVersionFichier FormatVer)
{
    TQELEnregVersionFichier version;
    if (!Obtenir(version))
        return u"<Pas de version>"_s;
    return FormaterEnreg(version, FormatVer);
}

bool EstVersionAlpha()
{
    return TexteVersionProgramme().contains(u'-');
}

} // namespace QELVersionFichier
