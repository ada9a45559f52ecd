// Renders the framework's windows with sample data in each theme and writes one PNG per window and
// theme, so that their look can be reviewed by eye: a main-window-like screen (title bar, ribbon,
// side selector, grouping grid, status bar), a DB grid over mixed types, the print choice, a
// question, a wait window and the user menu.
//
// Usage: qel_screenshots <output folder> [style...]   (styles: PAIE, PAIE_SOMBRE, COMPTA_SOMBRE, ...;
// by default the payroll style light and dark). Run it under a real X server (xvfb-run) to see the
// fonts and antialiasing users get; the offscreen platform works too.
#include "base/DateSerial.h"
#include "base/theme/DataModuleTheme.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/buttons/QELProgressBar.h"
#include "ui/buttons/XPStatusBar.h"
#include "ui/forms/InitialisationFenetres.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/grids/QELStringGrid.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuSelecteur.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormChoixImpression.h"
#include "ui/wait/FormAttente.h"
#include "ui/windows/QELForm.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Folder and style shared by every scene below: main sets the folder once and the style at the
// start of each round, and Enregistrer builds each path from both.
QString gDossier;
// Held in upper case for main's comparisons. Enregistrer lowers it again, so "paie_sombre" and
// "PAIE_SOMBRE" on the command line give the same file names.
QString gStyle;

// Grabs the window into a PNG whose name joins the scene and the style: "principal" under
// PAIE_SOMBRE gives principal-paie_sombre.png. A picture that cannot be written is told on stderr
// and the run goes on to the next one.
void Enregistrer(QWidget &Fenetre, const QString &Nom)
{
    // The window was only just shown, so its pending layout and paint events must run before the
    // grab.
    QCoreApplication::processEvents();
    const QString chemin = QDir(gDossier).filePath(Nom + u'-' + gStyle.toLower() + u".png"_s);
    if (!Fenetre.grab().save(chemin))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(chemin));
    else
        std::printf("%s\n", qPrintable(chemin));
}

TQELInfosUtilisateur Utilisateur()
{
    TQELInfosUtilisateur infos;
    infos.Prenom = u"Anne"_s;
    infos.Nom = u"Martin"_s;
    infos.Email = u"anne.martin@cabinet-exemple.fr"_s;
    infos.Titre = u"Gestionnaire de paie"_s;
    infos.Telephone = u"01 23 45 67 89"_s;
    infos.LibelleConfigEnCours = u"Cabinet Exemple - production"_s;
    return infos;
}

// The grouping grid of the main screen: text, amount, progress, check and the grouped column.
void RemplirGrille(TQELStringGrid &Grille)
{
    // Seven columns: column 0 for the line number, then the six values of a line. The Add calls
    // follow that order, so the first one, left without a nature, stands for the number column and
    // the natures must keep the order of the titles.
    Grille.SetColCount(7);
    Grille.Colonnes().Add();
    Grille.Colonnes().Add()->SetNature(ncChaine);
    Grille.Colonnes().Add()->SetNature(ncChaine);
    Grille.Colonnes().Add()->SetNature(ncMontant);
    Grille.Colonnes().Add()->SetNature(ncBarreProgress);
    Grille.Colonnes().Add()->SetNature(ncCoche);
    Grille.Colonnes().Add()->SetNature(ncTaux3);
    const QStringList titres = {u""_s,
                                u"Dossier"_s,
                                u"Période"_s,
                                u"Net à payer"_s,
                                u"Avancement"_s,
                                u"Clos"_s,
                                u"Taux de cotisation patronale"_s};
    // Cell values are text, with a decimal comma for amounts and rates and -1 or 0 for the check
    // column. Each line holds six values, for columns 1 to 6.
    const QList<QStringList> lignes = {
        {u"Boulangerie Petit"_s, u"Janvier"_s, u"12480,5"_s, u"3"_s, u"-1"_s, u"42,5"_s},
        {u"Garage du Centre"_s, u"Janvier"_s, u"151,67"_s, u"1"_s, u"0"_s, u"38,125"_s},
        {u"Pharmacie des Halles"_s, u"Février"_s, u"-230,1"_s, u"4"_s, u"-1"_s, u"41"_s},
        {u"Menuiserie Roux"_s, u"Février"_s, u"5120"_s, u"2"_s, u"0"_s, u"39,75"_s},
        {u"Café de la Gare"_s, u"Janvier"_s, u"987654,32"_s, u"0"_s, u"0"_s, u"44,2"_s},
        {u"Cabinet Dentaire Leroy"_s, u"Mars"_s, u"130"_s, u"4"_s, u"-1"_s, u"40"_s},
        {u"Transports Blanc"_s, u"Mars"_s, u"7450,05"_s, u"2"_s, u"0"_s, u"43,333"_s},
    };
    // One row more than the data, because row 0 carries the titles: seven lines make eight rows.
    Grille.SetRowCount(int(lignes.size()) + 1);
    for (int c = 0; c < titres.size(); ++c)
        Grille.SetCells(c, 0, titres.at(c));
    // Both indexes shift by one, past the title row and the number column: "Garage du Centre" (r =
    // 1, c = 0) lands in column 1 of row 2.
    for (int r = 0; r < lignes.size(); ++r) {
        Grille.SetCells(0, r + 1, QString::number(r + 1));
        for (int c = 0; c < lignes.at(r).size(); ++c)
            Grille.SetCells(c + 1, r + 1, lignes.at(r).at(c));
        // The progress column counts up to 4, so the "3" of the first line stands for three
        // quarters. The maximum is set cell by cell, hence inside the loop.
        Grille.SetValeursMax(4, r + 1, 4);
    }
    Grille.SetColWidths(0, 28);
    Grille.SetColWidths(1, 190);
    Grille.SetColWidths(2, 80);
    Grille.SetColWidths(3, 110);
    Grille.SetColWidths(4, 110);
    Grille.SetColWidths(5, 50);
    Grille.SetColWidths(6, 90);
    Grille.SetColorierLignePaire(true);
    Grille.Regrouper(2, false);
    Grille.SetRow(3);
    Grille.SetCol(3);
}

// A ribbon group: one large button and a column of small ones.
void AjouterGroupe(TQELMenuRuban &Ruban, TActionManager &Actions, const QString &Titre,
                   const QStringList &Legendes, const QStringList &Icones)
{
    TSVGIconImageCollection &images = DataModuleTheme()->SVGIconImageCollection();
    // The nesting is a titled vertical frame, holding a horizontal group, which receives the large
    // button and then the column of small ones.
    auto *cadre = new TQELMenuConteneurVertical(Ruban.ConteneurPage(), &Actions);
    cadre->SetTitre(Titre);
    auto *groupe = new TQELMenuConteneurHorizontal(cadre, &Actions);
    cadre->InsertControl(groupe);
    auto *colonne = new TQELMenuConteneurVertical(groupe, &Actions);
    for (qsizetype i = 0; i < Legendes.size(); ++i) {
        auto *action = new TActionQELBouton(&Actions);
        action->setText(Legendes.at(i));
        // value() gives an empty name when the icon list is shorter than the captions, where at()
        // would assert. The captions alone decide how many buttons are made.
        action->SetImageIndex(images.IndexOf(Icones.value(i)));
        auto *bouton = new TQELMenuBouton;
        bouton->SetImages(&images, i == 0 ? QSize(32, 32) : QSize(16, 16));
        bouton->SetAction(action);
        // The first caption becomes the large button, with its picture on top and its text
        // wrapped. The following ones go into the column with a 16 pixel picture on the left.
        if (i == 0) {
            bouton->SetImageAlignment(iaTop);
            bouton->SetWordWrap(true);
            // The size is frozen from the hint of the moment, so this must come after the picture,
            // the action, the alignment and the word wrap are set.
            bouton->setFixedSize(bouton->sizeHint());
            groupe->InsertControl(bouton);
        } else {
            bouton->SetImageAlignment(iaLeft);
            bouton->setFixedHeight(24);
            colonne->InsertControl(bouton);
        }
        // The third entry of a group is disabled, so that the pictures also show that state:
        // "Exporter" in the first group and "Couper" in the second.
        if (i == 2)
            action->setEnabled(false);
    }
    // Inserted after the loop, so that the column follows the large button in the horizontal
    // group.
    groupe->InsertControl(colonne);
    Ruban.ConteneurPage()->InsertControl(cadre);
    // A separator closes each group, the last one included.
    Ruban.ConteneurPage()->InsertControl(new TQELMenuSeparateur(Ruban.ConteneurPage()));
}

// Builds the main screen from top to bottom in one vertical layout (ribbon, then selector and grid
// side by side, then status bar), saves it, then opens the user menu and saves that as a second
// picture.
void EcranPrincipal()
{
    TQELForm form;
    form.setWindowTitle(u"Superviseur de paie"_s);
    auto *disposition = new QVBoxLayout(&form);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    // The bar and the menu are declared after the form, so they are destroyed before it and the
    // form they were given outlives them both.
    TQELMenu barre(&form);
    barre.SetTitre(u"Superviseur de paie - Cabinet Exemple"_s);
    TQELMenuPopUpUtilisateur menu(&form);
    menu.SetInfosUtilisateur(Utilisateur());
    menu.SetAfficherInfosUtilisateur(true);
    menu.SetAfficherZoom(true);
    menu.SetAfficherTheme(true);
    menu.addAction(u"&Paramètres"_s);
    menu.addAction(u"Changer de cabinet"_s);
    menu.addSeparator();
    menu.addAction(u"Quitter"_s);
    barre.SetMenuUtilisateur(&menu);

    TActionManager actions;
    auto *ruban = new TQELMenuRuban(&form);
    auto *accueil = new QWidget;
    ruban->addTab(accueil, u"Accueil"_s);
    disposition->addWidget(ruban);
    // The ribbon makes its page containers once shown.
    form.resize(1000, 600);
    form.show();
    ruban->addTab(new QWidget, u"Déclarations"_s);
    ruban->addTab(new QWidget, u"Outils"_s);
    // Must stay after show(), since AjouterGroupe inserts its controls into ConteneurPage().
    // Captions and icon names are paired by position.
    AjouterGroupe(
        *ruban, actions, u"Bulletins et déclarations du mois"_s,
        {u"Calculer les bulletins"_s, u"Imprimer"_s, u"Exporter"_s, u"Actualiser"_s},
        {u"Commun\\Generer"_s, u"Commun\\Imprimer"_s, u"Commun\\Exporter"_s, u"Commun\\Rafraichir"_s});
    AjouterGroupe(*ruban, actions, u"Presse-papiers"_s, {u"Coller"_s, u"Copier"_s, u"Couper"_s},
                  {u"Commun\\Coller"_s, u"Commun\\Copier"_s, u"Commun\\Couper"_s});

    auto *centre = new QHBoxLayout;
    centre->setSpacing(0);
    auto *selecteur = new TQELMenuSelecteur(&form);
    TSVGIconImageCollection &images = DataModuleTheme()->SVGIconImageCollection();
    selecteur->SetImages(&images);
    const QStringList legendes = {u"Dossiers"_s, u"Paramètres"_s, u"Filtrer"_s, u"Fermer"_s};
    const QStringList icones = {u"Commun\\Informations_du_dossier"_s, u"Commun\\Parametres"_s,
                                u"Commun\\Filtrer"_s, u"Commun\\Sortir"_s};
    // The two lists must have the same length here, because the icon is read with at() and not
    // with value() as in AjouterGroupe.
    for (qsizetype i = 0; i < legendes.size(); ++i) {
        auto *action = new TActionQELBouton(&actions);
        action->setText(legendes.at(i));
        action->SetImageIndex(images.IndexOf(icones.at(i)));
        selecteur->AjouterItem(action);
    }
    // The selection comes last, once the loop has added the items: index 0 needs an item to point
    // to.
    selecteur->Loaded();
    selecteur->SetItemIndex(0);
    centre->addWidget(selecteur);
    auto *grille = new TQELStringGrid(&form);
    RemplirGrille(*grille);
    // The stretch of 1 gives the grid the width that the selector leaves. The same factor on the
    // whole row below gives it the height left between the ribbon and the status bar.
    centre->addWidget(grille, 1);
    disposition->addLayout(centre, 1);

    auto *etat = new TXPStatusBar(&form);
    etat->addWidget(new QLabel(u"Anne Martin"_s));
    etat->addWidget(new QLabel(u"Cabinet Exemple"_s));
    etat->addPermanentWidget(new QLabel(u"Période : mars 2026"_s));
    etat->addPermanentWidget(new QLabel(u"Base : PAIE_PROD"_s));
    disposition->addWidget(etat);
    // Saved before the user menu opens, so that the main picture shows the screen without it.
    Enregistrer(form, u"principal"_s);
    barre.AfficherMenuUtilisateur();
    // The menu's window is asked for after the menu has been shown, and the second picture is
    // skipped when there is none. It is closed here, before the local menu object goes out of
    // scope.
    if (TFormQELMenuPopUpUtilisateur *fenetre = menu.FormQELMenuPopUp()) {
        Enregistrer(*fenetre, u"menu-utilisateur"_s);
        fenetre->close();
    }
}

// Fills a data set in memory and shows it through a data source in the DB grid. The data set and
// the source are declared before the form, so they are destroyed after it and the grid never
// outlives what it reads.
void GrilleDonnees()
{
    // One field per column type under test: text, integer, currency, float, date and boolean. The
    // fields are created before Open, and the loop below then finds them by name.
    TDataSet donnees;
    donnees.CreateField<TStringField>(u"CODE"_s, 10)->SetDisplayLabel(u"Code"_s);
    donnees.CreateField<TStringField>(u"NOM"_s, 40)->SetDisplayLabel(u"Raison sociale du dossier"_s);
    donnees.CreateField<TIntegerField>(u"SALARIES"_s)->SetDisplayLabel(u"Salariés"_s);
    donnees.CreateField<TCurrencyField>(u"BRUT"_s)->SetDisplayLabel(u"Brut du mois"_s);
    donnees.CreateField<TFloatField>(u"TAUX"_s)->SetDisplayLabel(u"Taux"_s);
    donnees.CreateField<TDateField>(u"CLOTURE"_s)->SetDisplayLabel(u"Clôture"_s);
    donnees.CreateField<TBooleanField>(u"ACTIF"_s)->SetDisplayLabel(u"Actif"_s);
    donnees.Open();
    const struct
    {
        // UTF-16 literals kept as plain pointers, which QString::fromUtf16 reads up to their
        // terminating zero.
        const char16_t *Code, *Nom;
        int Salaries;
        double Brut, Taux;
        int Mois;
        bool Actif;
    } lignes[] = {
        {u"BOUL01", u"Boulangerie Petit", 12, 5120, 42.5, 1, true},
        {u"GARA02", u"Garage du Centre", 3, 130, 38.125, 2, false},
        {u"PHAR03", u"Pharmacie des Halles", 8, 151.67, 41, 3, true},
        {u"MENU04", u"Menuiserie Roux", 25, 48230.4, 39.75, 4, true},
        {u"CAFE05", u"Café de la Gare", 1, -230.1, 44.2, 5, false},
        {u"DENT06", u"Cabinet Dentaire Leroy", 4, 1234567.89, 40, 6, true},
    };
    // Each line is one Append and Post pair, with the fields set in between while the new record
    // is being edited.
    for (const auto &l : lignes) {
        donnees.Append();
        donnees.FieldByName(u"CODE"_s)->SetAsString(QString::fromUtf16(l.Code));
        donnees.FieldByName(u"NOM"_s)->SetAsString(QString::fromUtf16(l.Nom));
        donnees.FieldByName(u"SALARIES"_s)->SetAsInteger(l.Salaries);
        donnees.FieldByName(u"BRUT"_s)->SetAsFloat(l.Brut);
        donnees.FieldByName(u"TAUX"_s)->SetAsFloat(l.Taux);
        // Only the month comes from the sample. Day 28 exists in every month, so any value from 1
        // to 12 makes a valid date: PHAR03, with month 3, closes on 28 March 2026.
        donnees.FieldByName(u"CLOTURE"_s)->SetAsDateTime(DateSerial::EncodeDate(2026, l.Mois, 28));
        donnees.FieldByName(u"ACTIF"_s)->SetAsBoolean(l.Actif);
        donnees.Post();
    }
    // The last appended record is current after the loop. Going to the first and moving by two
    // makes the third one, PHAR03, current, so the picture shows the current row among the others.
    donnees.First();
    donnees.MoveBy(2);
    TDataSource source;
    source.SetDataSet(&donnees);
    TQELForm form;
    auto *disposition = new QVBoxLayout(&form);
    auto *grille = new TQELDbGrid(&form);
    disposition->addWidget(grille);
    grille->SetDataSource(&source);
    form.resize(760, 260);
    form.show();
    Enregistrer(form, u"grille-donnees"_s);
}

// Fills the print choice with a document name, an address and a PDF path, then shows it without
// waiting for an answer.
void ChoixImpression()
{
    // Replaces the printer list with a fixed one before the form is created, so that the picture
    // does not depend on the printers of the machine. The default name is set first and reused in
    // the list, which keeps it one of the entries.
    TFormChoixImpression::DefinirListeImprimantes([](QString &ParDefaut) {
        ParDefaut = u"Imprimante laser du 2e étage (HP LaserJet Pro MFP M428)"_s;
        return QStringList{ParDefaut, u"Microsoft Print to PDF"_s};
    });
    TFormChoixImpression form;
    form.SetNomDocument(u"Bulletins de paie de mars 2026"_s);
    form.SetEmailDossier(u"comptabilite@boulangerie-petit-et-fils.fr"_s);
    form.SetCheminNomDuPDF(u"/home/anne/Documents/Dossiers/BOUL01/Bulletins de paie mars 2026.pdf"_s);
    form.show();
    Enregistrer(form, u"choix-impression"_s);
}

void Question()
{
    // The boxes are shown with show() and not run with exec(), which would wait for a click. The
    // unique_ptr destroys each one at the end of its scope.
    std::unique_ptr<QMessageBox> boite = QelMessageDlg::CreerBoite(
        u"Voulez-vous enregistrer les modifications du dossier BOUL01 avant de fermer ?"_s, mtConfirmation,
        TMsgDlgButtons{mbYes, mbNo, mbCancel});
    boite->show();
    Enregistrer(*boite, u"question"_s);
    // The three boxes carry the same text, so the number of the type tells their files apart.
    for (TMsgDlgType type : {mtWarning, mtError, mtInformation}) {
        std::unique_ptr<QMessageBox> autre =
            QelMessageDlg::CreerBoite(u"Le fichier est introuvable."_s, type, TMsgDlgButtons{mbOK});
        autre->show();
        Enregistrer(*autre, u"message-"_s + QString::number(int(type)));
    }
}

// The wait window is pictured from inside the processing it accompanies, so the capture is part of
// the callback and everything is set up before Executer.
void Attente()
{
    TAttente attente;
    attente.SetTitre(u"Calcul des bulletins"_s);
    attente.SetTexte(u"Calcul des bulletins de mars 2026..."_s);
    attente.SetValeurMax(8);
    attente.SetAfficherBoutonAnnuler(true);
    // Three steps out of the maximum of 8 are done before the picture, which shows the bar partly
    // filled. Nothing is saved when the window is absent or of another type, as the cast then
    // gives null.
    attente.SurTraitement = [](TAttente *Sender) {
        for (int i = 0; i < 3; ++i)
            Sender->Avancer();
        if (auto *fenetre = dynamic_cast<TFormAttente *>(Sender->Fenetre()))
            Enregistrer(*fenetre, u"attente"_s);
    };
    attente.Executer();
}

} // namespace

// Draws the five scenes once per style. Returns 2 when no output folder is given, and 0 once all
// the styles have been gone through.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: qel_screenshots <output folder> [style...]\n");
        return 2;
    }
    InitialiserFenetres();
    gDossier = arguments.first();
    // Creates the missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(gDossier);
    QStringList styles = arguments.mid(1);
    if (styles.isEmpty())
        styles = {u"PAIE"_s, u"PAIE_SOMBRE"_s};
    for (const QString &style : styles) {
        gStyle = style.toUpper();
        // Splits the style into a look and a brightness: COMPTA_SOMBRE contains "_SOMBRE" and its
        // first section is COMPTA, hence tasCompta in dark. PAIE has no underscore, so the section
        // is the whole name. A name other than COMPTA or PAIE falls back to tasBrantolis.
        const bool sombre = gStyle.contains(u"_SOMBRE"_s);
        const QString nom = gStyle.section(u'_', 0, 0);
        const TAppStyle app = nom == u"COMPTA"_s ? tasCompta : nom == u"PAIE"_s ? tasPaie : tasBrantolis;
        DataModuleTheme()->AppliquerTheme(app, sombre, false);
        // Lets the events raised by the theme change run before the scenes build their windows.
        // Each scene makes new windows, so nothing is carried over from the previous style.
        QCoreApplication::processEvents();
        EcranPrincipal();
        GrilleDonnees();
        ChoixImpression();
        Question();
        Attente();
    }
    return 0;
}
