#pragma once

#include "ui/forms/FicheBDD.h"

#include <QStringList>

class QFrame;
class QLabel;
class QTextEdit;
class TVeyClientSuperviseur;
class TVirtualImage;

// The versions the about box lists. Empty texts are unknown.
struct TVersionsSuperviseur
{
    QString CheminProgramme;  // the program's own file
    QString VersionProgramme; // the build's version, "major.minor.patch"
    QString CheminModuleDsn;  // "QelInstallDSN.exe" in the program's folder
    QString CheminService;    // the payroll service's executable as configured; empty without service
    QString VersionCorvane;   // the online platform's, as the client component answers
    QString VersionService;   // the payroll service's
    QString VersionParam;     // the settings'
};

namespace AProposSuperviseur {

// The version text of a file: the version's four parts, " du " and the file's date and time; empty
// when the file cannot be read (missing, or a command line with arguments after the path).
QString VersionFichier(const QString &Chemin, const QString &Version);

// The lines of the about box, in order; a line shows only when its version is known.
QStringList Lignes(const TVersionsSuperviseur &Versions);

// The versions of this installation: the build's, the module beside the program and, with a front end,
// the components' own answers.
TVersionsSuperviseur VersionsInstallation(TVeyClientSuperviseur *Vey);

} // namespace AProposSuperviseur

// "A propos de": the product with the maker's logo, its notice, the version lines and the maker's contact
// panel, whose two links (remote assistance, web site) open in the desktop's browser. A macro form
// ("FormAProposSuperviseur"), so that a macro goes through it.
class TFormAProposSuperviseur : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormAProposSuperviseur(const TVersionsSuperviseur &Versions, QWidget *Parent = nullptr);

    // The maker's remote-assistance page and web site.
    static QString AdresseTeleassistance()
    {
        return QStringLiteral("https://www.vimel-tursk.fr/teleassistance");
    }
    static QString AdresseSiteWeb() { return QStringLiteral("https://www.vimel-tursk.fr"); }

    TVirtualImage *ImageLogo = nullptr;
    QTextEdit *RichEditRensClient = nullptr;
    QFrame *PanelContact = nullptr;
    QLabel *LabelTeleassistance = nullptr;
    QLabel *LabelSiteWeb = nullptr;
};

// Shows the about box modally.
void AfficherAProposSuperviseur(TVeyClientSuperviseur *Vey);
