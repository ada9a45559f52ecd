/*
 * Gathers the installed components' versions, turns them into text lines and shows them in a modal
 * box. VersionsInstallation fills a TVersionsSuperviseur, the form's constructor passes it to
 * Lignes, and Lignes calls VersionFichier for the entries that rest on a file. An empty text
 * stands for an unknown version all along this path, which is how a component that gave no answer
 * drops out of the list.
 */
#include "app/outils/AProposSuperviseur.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/theme/DataModuleTheme.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "ui/menus/QELMenuRuban.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace AProposSuperviseur {

QString VersionFichier(const QString &Chemin, const QString &Version)
{
    QString chemin = Chemin;
    // A configured path may be quoted, and the quotes would make the file lookup fail.
    chemin.remove(u'"');
    const QFileInfo fichier(chemin);
    if (chemin.isEmpty() || !fichier.isFile())
        return {};
    const QDateTime moment = fichier.lastModified();
    if (!moment.isValid())
        return {};
    // Four parts, those the version does not give being 0.
    QStringList parties = Version.split(u'.', Qt::SkipEmptyParts).mid(0, 4);
    while (parties.size() < 4)
        parties << u"0"_s;
    return parties.join(u'.') + u" du "_s + Conversions::DateTimeToStr(DateSerial::FromQDateTime(moment));
}

// The program's line is added without a test. Those of the DSN module and the service depend on a
// path, and the last three on a text that is not empty.
QStringList Lignes(const TVersionsSuperviseur &Versions)
{
    QStringList lignes;
    lignes << u"QELPaie version  "_s + VersionFichier(Versions.CheminProgramme, Versions.VersionProgramme);
    // No version number is known for the module, so an empty one is passed and the file's date is
    // what tells two installations apart.
    if (QFileInfo(Versions.CheminModuleDsn).isFile())
        lignes << u"Module DSN version "_s + VersionFichier(Versions.CheminModuleDsn, QString());
    if (!Versions.CheminService.isEmpty())
        lignes << u"Service version "_s + VersionFichier(Versions.CheminService, QString());
    if (!Versions.VersionCorvane.isEmpty())
        lignes << u"Corvane version "_s + Versions.VersionCorvane;
    if (!Versions.VersionService.isEmpty())
        lignes << u"Service QELPaie version "_s + Versions.VersionService;
    if (!Versions.VersionParam.isEmpty())
        lignes << u"Paramétrage version "_s + Versions.VersionParam;
    return lignes;
}

// Vey may be null or not connected: the three component versions then stay empty and Lignes leaves
// them out. CheminService is not filled here either.
TVersionsSuperviseur VersionsInstallation(TVeyClientSuperviseur *Vey)
{
    TVersionsSuperviseur versions;
    versions.CheminProgramme = QCoreApplication::applicationFilePath();
    versions.VersionProgramme = QStringLiteral(QEL_VERSION_TEXT);
    versions.CheminModuleDsn = QCoreApplication::applicationDirPath() + u"/QelInstallDSN.exe"_s;
    // No service manager here: the payroll service has no executable to read.
    if (Vey && Vey->EstConnecte()) {
        // The about box must show even when a component cannot answer.
        const auto lire = [](auto &&Lecture) {
            // Both returns must have the same type because the lambda's return type is deduced, so
            // Lecture has to return a QString.
            try {
                return Lecture();
            } catch (const std::exception &) {
                return QString();
            }
        };
        // Each question is guarded separately, so a failure on one leaves the other two answers in
        // place.
        versions.VersionCorvane = lire([Vey] { return Vey->VersionCorvane(); });
        versions.VersionService = lire([Vey] { return Vey->VersionService(); });
        versions.VersionParam = lire([Vey] { return Vey->VersionParam(); });
    }
    return versions;
}

} // namespace AProposSuperviseur

// Versions is read only during construction; the box does not follow later changes. The widgets
// are owned through their Qt parents, and the public pointers stay valid as long as the form
// lives.
TFormAProposSuperviseur::TFormAProposSuperviseur(const TVersionsSuperviseur &Versions, QWidget *Parent)
    : TFicheBDD(Parent, Qt::Dialog)
{
    setObjectName(u"FormAProposSuperviseur"_s);
    setWindowTitle(u"A propos de"_s);
    auto *disposition = new QVBoxLayout(this);
    auto *onglets = new QTabWidget(this);
    onglets->setObjectName(u"PageControl"_s);
    auto *information = new QWidget(onglets);
    information->setObjectName(u"TabSheetInformation"_s);
    auto *contenu = new QVBoxLayout(information);
    auto *entete = new QHBoxLayout;
    auto *produit = new QLabel(u"QELPaie Superviseur"_s, information);
    produit->setObjectName(u"LabelProduit"_s);
    QFont grand = produit->font();
    // pointSizeF is -1 for a font sized in pixels, and scaling that would give an invalid size.
    // Otherwise a 10 point font becomes 15 points.
    if (grand.pointSizeF() > 0)
        grand.setPointSizeF(grand.pointSizeF() * 1.5);
    grand.setBold(true);
    produit->setFont(grand);
    // The maker's logo, drawn by the theme: its ink follows the light or dark theme.
    ImageLogo = new TVirtualImage(information);
    ImageLogo->setObjectName(u"ImageLogo"_s);
    ImageLogo->setFixedSize(64, 64);
    // The logo gets no click handler in this box, so it shows the ordinary inherited cursor.
    ImageLogo->unsetCursor();
    ImageLogo->SetImageIndex(DataModuleTheme()->SVGIconImageCollection().IndexOf(u"Logo\\Editeur"_s));
    entete->addWidget(ImageLogo);
    entete->addWidget(produit, 1);
    contenu->addLayout(entete);
    auto *notice = new QTextEdit(information);
    notice->setReadOnly(true);
    notice->setPlainText(
        u"Ce logiciel est protégé par les lois relatives au droit d'auteur. Toute reproduction "
        "ou distribution non autorisée est interdite."_s);
    contenu->addWidget(notice);
    RichEditRensClient = new QTextEdit(information);
    RichEditRensClient->setReadOnly(true);
    // setAlignment acts on the current paragraph, not on the whole text, so it is repeated after
    // each appended line.
    for (const QString &ligne : AProposSuperviseur::Lignes(Versions)) {
        RichEditRensClient->append(ligne);
        RichEditRensClient->setAlignment(Qt::AlignCenter);
    }
    contenu->addWidget(RichEditRensClient);

    PanelContact = new QFrame(information);
    PanelContact->setObjectName(u"PanelContact"_s);
    PanelContact->setFrameShape(QFrame::StyledPanel);
    auto *contact = new QVBoxLayout(PanelContact);
    auto *editeur = new QLabel(u"VIMEL-TURSK"_s, PanelContact);
    QFont gras = editeur->font();
    gras.setBold(true);
    editeur->setFont(gras);
    contact->addWidget(editeur);
    // Builds one link label of the contact panel. The address serves as link target and tooltip,
    // while Texte is what the user reads.
    const auto lien = [this](const QString &Nom, const QString &Adresse, const QString &Texte) {
        auto *label = new QLabel(
            u"<a href=\"%1\">%2</a>"_s.arg(Adresse.toHtmlEscaped(), Texte.toHtmlEscaped()), PanelContact);
        label->setObjectName(Nom);
        label->setToolTip(Adresse);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // QLabel does not open links itself unless told to; it emits linkActivated, and the
        // address goes on to OuvrirAdresse.
        connect(label, &QLabel::linkActivated, this,
                [](const QString &Href) { TVeyClientSuperviseur::OuvrirAdresse(Href); });
        return label;
    };
    LabelTeleassistance = lien(u"LabelTeleassistance"_s, AdresseTeleassistance(), u"Téléassistance Web"_s);
    // section with index 1 keeps what follows the first "//", so the visible text is the address
    // without its scheme.
    LabelSiteWeb = lien(u"LabelSiteWeb"_s, AdresseSiteWeb(), AdresseSiteWeb().section(u"//"_s, 1));
    contact->addWidget(LabelTeleassistance);
    contact->addWidget(LabelSiteWeb);
    contenu->addWidget(PanelContact);
    onglets->addTab(information, u"Information"_s);
    disposition->addWidget(onglets);
    auto *boutons = new QDialogButtonBox(this);
    QPushButton *ok = boutons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"BoutonOK"_s);
    ok->setDefault(true);
    disposition->addWidget(boutons);
    // The OK button has the accept role, so clicking it makes the button box emit accepted, which
    // closes the dialog.
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// The versions are read before the window is built, so the components' answers are awaited before
// anything shows. The form lives on the stack and is destroyed when exec returns.
void AfficherAProposSuperviseur(TVeyClientSuperviseur *Vey)
{
    TFormAProposSuperviseur fenetre(AProposSuperviseur::VersionsInstallation(Vey));
    fenetre.exec();
}
