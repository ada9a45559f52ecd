/*
 * Edits one employee of a declaration on three tabs: identity, address and birth on the first, the
 * dated changes of identity on the second, an embedded titles frame on the third. A table of links
 * ties each input of the first tab to the property it edits. Loading fills the inputs and records
 * their values in the same order as the links, and validating compares the two and writes back
 * what differs. Validation then goes on to the changes grid and the titles frame. The titles frame
 * is loaded when its tab is opened, not with the rest.
 */
#include "dsn/cadres/FrameSalarie.h"

#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/ControlesCadre.h"
#include "dsn/cadres/FrameTitreDsn.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditDate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace ControlesCadre;

// Builds and wires the controls without any data; the handlers read FCache, FDsn and
// FDeclarationSalarie when they run, so they can be set before the first load.
TFrameSalarie::TFrameSalarie(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameSalarie"_s);
    auto *disposition = new QVBoxLayout(this);

    PanelEntete = new QWidget(this);
    PanelEntete->setObjectName(u"PanelEntete"_s);
    auto *dispEntete = new QHBoxLayout(PanelEntete);
    LabelEntete = Libelle(PanelEntete, u"LabelEntete"_s, u"Salarié"_s);
    QFont police = LabelEntete->font();
    police.setBold(true);
    LabelEntete->setFont(police);
    XPBitBtnAnnulerSaisie = CreerBoutonAnnuler(PanelEntete, u"Annuler l'ensemble des saisies du salarié"_s);
    dispEntete->addWidget(LabelEntete, 1);
    dispEntete->addWidget(XPBitBtnAnnulerSaisie);
    disposition->addWidget(PanelEntete);

    PageControlSalarie = new QTabWidget(this);
    PageControlSalarie->setObjectName(u"PageControlSalarie"_s);
    disposition->addWidget(PageControlSalarie, 1);
    // The pages have no parent here; addTab below gives them to the tab widget, which then owns
    // them.
    TabSheetSignaletique = new QWidget;
    TabSheetSignaletique->setObjectName(u"TabSheetSignaletique"_s);
    TabSheetModifSal = new QWidget;
    TabSheetModifSal->setObjectName(u"TabSheetModifSal"_s);
    TabSheetActionnariat = new QWidget;
    TabSheetActionnariat->setObjectName(u"TabSheetActionnariat"_s);
    PageControlSalarie->addTab(TabSheetSignaletique, u"Signalétique"_s);
    PageControlSalarie->addTab(TabSheetModifSal, u"Modifications de salarié"_s);
    PageControlSalarie->addTab(TabSheetActionnariat, u"Actionnariat"_s);

    // Signalétique.
    auto *dispSignaletique = new QVBoxLayout(TabSheetSignaletique);
    PanelIdentification = new QGroupBox(u"Identification"_s, TabSheetSignaletique);
    PanelIdentification->setObjectName(u"PanelIdentification"_s);
    auto *grilleIdent = new QGridLayout(PanelIdentification);
    QWidget *p = PanelIdentification;
    EditNIR = Edit(p, u"EditNIR"_s);
    LabelNIR = Libelle(p, u"LabelNIR"_s, u"Numéro d'inscription au répertoire"_s);
    EditNom = Edit(p, u"EditNom"_s, 80);
    LabelNom = Libelle(p, u"LabelNom"_s, u"Nom de famille"_s);
    EditNomUsage = Edit(p, u"EditNomUsage"_s, 80);
    LabelNomUsage = Libelle(p, u"LabelNomUsage"_s, u"Nom d'usage"_s);
    EditPrenom = Edit(p, u"EditPrenom"_s, 80);
    LabelPrenom = Libelle(p, u"LabelPrenom"_s, u"Prénom"_s);
    // Labelled Sexe on screen, but linked to the Civilite property.
    ComboBoxCivilite = Combo(p, u"ComboBoxCivilite"_s);
    LabelSexe = Libelle(p, u"LabelSexe"_s, u"Sexe"_s);
    EditEMail = Edit(p, u"EditEMail"_s, 100);
    LabelMail = Libelle(p, u"LabelMail"_s, u"E-Mail"_s);
    EditCode = Edit(p, u"EditCode"_s, 30);
    LabelCode = Libelle(p, u"LabelCode"_s, u"Matricule dans l'entreprise"_s);
    EditNTT = Edit(p, u"EditNTT"_s, 39);
    LabelNTT = Libelle(p, u"LabelNTT"_s, u"Numéro technique temporaire"_s);
    ComboBoxStatutEtr = Combo(p, u"ComboBoxStatutEtr"_s);
    LabelStatutEtranger = Libelle(p, u"LabelStatutEtranger"_s, u"Statut à l'étranger au sens fiscal"_s);
    ComboBoxEmbauche = Combo(p, u"ComboBoxEmbauche"_s);
    LabelEmbauche = Libelle(p, u"LabelEmbauche"_s, u"Cumul emploi retraite"_s);
    QELEditChoixListeNivFormation = Choix(p, u"QELEditChoixListeNivFormation"_s);
    LabelNivFormation = Libelle(p, u"LabelNivFormation"_s, u"Niveau de formation le plus élevé"_s);
    QELEditChoixListeNivDiplome = Choix(p, u"QELEditChoixListeNivDiplome"_s);
    LabelNivDiplome = Libelle(p, u"LabelNivDiplome"_s, u"Niveau de diplôme préparé"_s);
    Placer(grilleIdent, LabelNIR, EditNIR);
    Placer(grilleIdent, LabelNom, EditNom);
    Placer(grilleIdent, LabelNomUsage, EditNomUsage);
    Placer(grilleIdent, LabelPrenom, EditPrenom);
    Placer(grilleIdent, LabelSexe, ComboBoxCivilite);
    Placer(grilleIdent, LabelMail, EditEMail);
    Placer(grilleIdent, LabelCode, EditCode);
    Placer(grilleIdent, LabelNTT, EditNTT);
    Placer(grilleIdent, LabelStatutEtranger, ComboBoxStatutEtr);
    Placer(grilleIdent, LabelEmbauche, ComboBoxEmbauche);
    Placer(grilleIdent, LabelNivFormation, QELEditChoixListeNivFormation);
    Placer(grilleIdent, LabelNivDiplome, QELEditChoixListeNivDiplome);

    // The address sits inside the identification panel and follows its enabled state.
    GroupBoxAdresse = new QGroupBox(u"Adresse"_s, PanelIdentification);
    GroupBoxAdresse->setObjectName(u"GroupBoxAdresse"_s);
    auto *grilleAdresse = new QGridLayout(GroupBoxAdresse);
    QWidget *a = GroupBoxAdresse;
    EditVoie = Edit(a, u"EditVoie"_s, 50);
    LabelNum = Libelle(a, u"LabelNum"_s, u"Numéro et libellé de la voie"_s);
    EditCplt = Edit(a, u"EditCplt"_s, 50);
    LabelLocalisation = Libelle(a, u"LabelLocalisation"_s, u"Complément de localisation"_s);
    EditCP = Edit(a, u"EditCP"_s, 5);
    LabelCP = Libelle(a, u"LabelCP"_s, u"Code postal"_s);
    EditVille = Edit(a, u"EditVille"_s, 50);
    LabelVille = Libelle(a, u"LabelVille"_s, u"Ville"_s);
    QELEditChoixListePays = Choix(a, u"QELEditChoixListePays"_s);
    LabelPays = Libelle(a, u"LabelPays"_s, u"Pays"_s);
    EditDistributionEtranger = Edit(a, u"EditDistributionEtranger"_s, 50);
    LabelCodeDistributionEtranger =
        Libelle(a, u"LabelCodeDistributionEtranger"_s, u"Code de distribution à l'étranger"_s);
    ComboBoxCodeUE = Combo(a, u"ComboBoxCodeUE"_s);
    LabelCodeUE = Libelle(a, u"LabelCodeUE"_s, u"Codification UE"_s);
    EditDistrib = Edit(a, u"EditDistrib"_s, 50);
    LabelService = Libelle(a, u"LabelService"_s, u"Service de distribution"_s);
    Placer(grilleAdresse, LabelNum, EditVoie);
    Placer(grilleAdresse, LabelLocalisation, EditCplt);
    Placer(grilleAdresse, LabelCP, EditCP);
    Placer(grilleAdresse, LabelVille, EditVille);
    Placer(grilleAdresse, LabelPays, QELEditChoixListePays);
    Placer(grilleAdresse, LabelCodeDistributionEtranger, EditDistributionEtranger);
    Placer(grilleAdresse, LabelCodeUE, ComboBoxCodeUE);
    Placer(grilleAdresse, LabelService, EditDistrib);
    // Takes the first row after the fields placed so far and spans both columns, so it has to come
    // after the Placer calls on this grid.
    grilleIdent->addWidget(GroupBoxAdresse, grilleIdent->rowCount(), 0, 1, 2);

    PanelNaissance = new QGroupBox(u"Naissance"_s, TabSheetSignaletique);
    PanelNaissance->setObjectName(u"PanelNaissance"_s);
    auto *grilleNaiss = new QGridLayout(PanelNaissance);
    QWidget *n = PanelNaissance;
    QelEditDateNaissance = new TEditDate(n);
    QelEditDateNaissance->setObjectName(u"QelEditDateNaissance"_s);
    LabelDate = Libelle(n, u"LabelDate"_s, u"Date"_s);
    EditLieu = Edit(n, u"EditLieu"_s, 30);
    LabelLieu = Libelle(n, u"LabelLieu"_s, u"Lieu"_s);
    EditNaissanceDep = Edit(n, u"EditNaissanceDep"_s, 2);
    LabelNaissanceDep = Libelle(n, u"LabelNaissanceDep"_s, u"Département de naissance"_s);
    QELEditChoixListePaysNaiss = Choix(n, u"QELEditChoixListePaysNaiss"_s);
    LabelNaissancePays = Libelle(n, u"LabelNaissancePays"_s, u"Pays de naissance"_s);
    EditLibPaysNaissance = Edit(n, u"EditLibPaysNaissance"_s, 30);
    LabelLibPaysNaissance = Libelle(n, u"LabelLibPaysNaissance"_s, u"Libellé du pays de naissance"_s);
    Placer(grilleNaiss, LabelDate, QelEditDateNaissance);
    Placer(grilleNaiss, LabelLieu, EditLieu);
    Placer(grilleNaiss, LabelNaissanceDep, EditNaissanceDep);
    Placer(grilleNaiss, LabelNaissancePays, QELEditChoixListePaysNaiss);
    Placer(grilleNaiss, LabelLibPaysNaissance, EditLibPaysNaissance);

    dispSignaletique->addWidget(PanelIdentification);
    dispSignaletique->addWidget(PanelNaissance);
    dispSignaletique->addStretch();

    // Changes.
    auto *dispModif = new QVBoxLayout(TabSheetModifSal);
    // Holds the whole content of the tab, so that ChargerOngletModifSalarie can hide it with one
    // call.
    PanelModifSal = new QWidget(TabSheetModifSal);
    PanelModifSal->setObjectName(u"PanelModifSal"_s);
    dispModif->addWidget(PanelModifSal);
    auto *dispPanelModif = new QVBoxLayout(PanelModifSal);
    dispPanelModif->setContentsMargins(0, 0, 0, 0);
    PanelBoutonsModif = new QWidget(PanelModifSal);
    PanelBoutonsModif->setObjectName(u"PanelBoutonsModif"_s);
    auto *dispBoutons = new QHBoxLayout(PanelBoutonsModif);
    dispBoutons->setContentsMargins(0, 0, 0, 0);
    XPBitBtnAjouterModif = new TXPBitBtn(u"Ajouter"_s, PanelBoutonsModif);
    XPBitBtnAjouterModif->setObjectName(u"XPBitBtnAjouterModif"_s);
    XPBitBtnAjouterModif->setToolTip(u"Ajouter"_s);
    XPBitBtnSupprModif = new TXPBitBtn(u"Supprimer"_s, PanelBoutonsModif);
    XPBitBtnSupprModif->setObjectName(u"XPBitBtnSupprModif"_s);
    XPBitBtnSupprModif->setToolTip(u"Supprimer"_s);
    XPBitBtnSupprModif->setEnabled(false);
    dispBoutons->addWidget(XPBitBtnAjouterModif);
    dispBoutons->addWidget(XPBitBtnSupprModif);
    dispBoutons->addStretch();
    AdapterBindSourceModif = new TAdapterListeEntites(TDeclarationModifSalarie::ClasseStatique(), this,
                                                      u"AdapterBindSourceModif"_s);
    QELLiveGridModif = AdapterBindSourceModif->CreerGrille(
        PanelModifSal, u"QELLiveGridModif"_s,
        {
            {u"DateModif"_s, u"Date de modification"_s, 140, gclDate, true},
            {u"Nir"_s, u"Ancien NIR"_s, 150, gclTexte},
            {u"NomFam"_s, u"Ancien nom de famille"_s, 200, gclTexte},
            {u"Prenom"_s, u"Ancien prénom"_s, 200, gclTexte},
            {u"NaissanceDate"_s, u"Anc. date de naissance"_s, 140, gclDate, true},
        });
    dispPanelModif->addWidget(PanelBoutonsModif);
    dispPanelModif->addWidget(AdapterBindSourceModif->WidgetGrille(), 1);
    // An empty list lets the adapter work before the first load. The frame keeps this one, hence
    // false for the adapter's ownership; ChargerOngletModifSalarie replaces it with a sublist
    // handed over to the adapter.
    FListeModifs = std::make_unique<TQelListe<TDeclarationModifSalarie>>(false);
    AdapterBindSourceModif->SetList<TDeclarationModifSalarie>(FListeModifs.get(), false);
    AdapterBindSourceModif->SetLectureSeule(true);
    AdapterBindSourceModif->Sauver = [this](TEntiteId &E) {
        FCache->Service()->SauverDeclarationModifSalarie(static_cast<TDeclarationModifSalarie &>(E));
    };
    AdapterBindSourceModif->Ajouter = [this](TEntiteId &E) {
        FCache->Service()->AjouterDeclarationModifSalarie(static_cast<TDeclarationModifSalarie &>(E));
    };
    AdapterBindSourceModif->Supprimer = [this](TEntiteId &E) {
        FCache->Service()->SupprimerDeclarationModifSalarie(static_cast<TDeclarationModifSalarie &>(E));
    };
    // A new row gets the two keys that ChargerOngletModifSalarie filters on. Without them it would
    // be missing from the grid at the next load.
    AdapterBindSourceModif->SurNouveau = [this](TEntiteId &E) {
        auto &modif = static_cast<TDeclarationModifSalarie &>(E);
        modif.SetDsnId(FDsn->Id());
        modif.SetSalarieId(FDeclarationSalarie->SalarieId());
    };
    // Posting, moving, refreshing and deleting can change whether there is a current row, so the
    // button states are worked out again after them.
    AdapterBindSourceModif->SurApresPost = [this] { MettreAJourBoutonsModif(); };
    AdapterBindSourceModif->SurApresScroll = [this] { MettreAJourBoutonsModif(); };
    AdapterBindSourceModif->SurApresRefresh = [this] { MettreAJourBoutonsModif(); };
    AdapterBindSourceModif->SurApresDelete = [this] { MettreAJourBoutonsModif(); };
    // The menu entries are kept in FMenuModif so that they are enabled and disabled together with
    // the buttons.
    FMenuModif =
        CreerMenuListe(AdapterBindSourceModif->WidgetGrille(), XPBitBtnAjouterModif, XPBitBtnSupprModif);
    connect(XPBitBtnAjouterModif, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterModifClick(); }); });
    connect(XPBitBtnSupprModif, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprModifClick(); }); });

    // Actionnariat.
    auto *dispAction = new QVBoxLayout(TabSheetActionnariat);
    PanelActionnariat = new QWidget(TabSheetActionnariat);
    PanelActionnariat->setObjectName(u"PanelActionnariat"_s);
    dispAction->addWidget(PanelActionnariat);
    auto *dispPanelAction = new QVBoxLayout(PanelActionnariat);
    dispPanelAction->setContentsMargins(0, 0, 0, 0);
    FFrameTitreDsn = new TFrameTitreDsn(PanelActionnariat);
    dispPanelAction->addWidget(FFrameTitreDsn);

    // The third value marks an address field, which Valider skips while the address is hidden.
    // Positions matter: FValeursChargees holds the loaded value of the link at the same index. A
    // new field needs an entry here and a line in ChargerFrame that fills its control before the
    // values are recorded; otherwise it would not be written or would show the previous employee's
    // text.
    FLiens = {
        {EditNIR, u"Nir"_s, false},
        {EditNom, u"NomFam"_s, false},
        {EditNomUsage, u"NomUsage"_s, false},
        {EditPrenom, u"Prenom"_s, false},
        {ComboBoxCivilite, u"Civilite"_s, false},
        {QelEditDateNaissance, u"NaissanceDate"_s, false},
        {EditLieu, u"NaissanceLieu"_s, false},
        {EditNaissanceDep, u"NaissanceDep"_s, false},
        {QELEditChoixListePaysNaiss, u"NaissancePays"_s, false},
        {EditEMail, u"Mail"_s, false},
        {EditCode, u"Code"_s, false},
        {EditNTT, u"Ntt"_s, false},
        {ComboBoxStatutEtr, u"StatutEtr"_s, false},
        {ComboBoxEmbauche, u"Embauche"_s, false},
        {QELEditChoixListeNivFormation, u"NiveauFormation"_s, false},
        {QELEditChoixListeNivDiplome, u"NivDiplome"_s, false},
        {EditLibPaysNaissance, u"LibNaissance"_s, false},
        {EditVoie, u"LibVoie"_s, true},
        {EditCplt, u"CpltLoc"_s, true},
        {EditCP, u"CodePostal"_s, true},
        {EditVille, u"Localite"_s, true},
        {QELEditChoixListePays, u"Pays"_s, true},
        {ComboBoxCodeUE, u"CodeUe"_s, true},
        {EditDistrib, u"ServiceDistrib"_s, true},
        {EditDistributionEtranger, u"CodeDistrib"_s, true},
    };

    QELEditChoixListePays->OnCodeChanged = [this](TQELEditChoixListe *) {
        QELEditChoixListePaysCodeChanged();
    };
    QELEditChoixListePaysNaiss->OnCodeChanged = [this](TQELEditChoixListe *) { EnableLibNaissance(); };
    // The department counts in the birth country rule, so typing in it runs the rule again, as a
    // new country code does.
    connect(EditNaissanceDep, &QLineEdit::textChanged, this, &TFrameSalarie::EnableLibNaissance);
    connect(PageControlSalarie, &QTabWidget::currentChanged, this,
            [this] { Executer([this] { PageControlSalarieChange(); }); });
}

TFrameSalarie::~TFrameSalarie()
{
    // The adapter must not outlive the list it may still show.
    delete AdapterBindSourceModif;
}

// Reads a control in the form its property is written in, for the recording at load and the
// comparison in Valider, which must use the same reading. The date control is tested first, so it
// yields a date even if it is also a line edit. The last cast is unchecked: whatever is not a
// date, line edit or combo box must be a TQELEditChoixListe, so another kind of control in FLiens
// needs its own branch here.
QVariant TFrameSalarie::ValeurControle(QWidget *Controle)
{
    if (auto *date = qobject_cast<TEditDate *>(Controle))
        return date->Date();
    if (auto *edit = qobject_cast<QLineEdit *>(Controle))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(Controle))
        return ValeurGardee(combo);
    return static_cast<TQELEditChoixListe *>(Controle)->Code();
}

bool TFrameSalarie::AdresseVisible() const
{
    // isVisible would be false while another tab is in front or the window is not shown. isHidden
    // reflects the setVisible call made in ChargerFrame, whatever the state of the parents.
    return !GroupBoxAdresse->isHidden();
}

void TFrameSalarie::ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TDeclarationSalarie *Sal)
{
    // Both checks come before any change, so a refused call leaves the frame on the employee it
    // showed.
    if (!Cache || !Dsn || !Sal)
        throw Exception(u"Le salarié et la dsn en cours doivent être renseignés."_s);
    if (Sal->DsnId() != Dsn->Id())
        throw Exception(
            u"La DSN (Id:%1) et le salarié (Id Dsn:%2) ne correspondent pas."_s.arg(Dsn->Id()).arg(
                Sal->DsnId()));
    ChargerDeclaration(Cache, Dsn);
    PanelIdentification->setEnabled(!FLectureSeule);
    PanelNaissance->setEnabled(!FLectureSeule);

    // The titles frame keeps nothing of another employee.
    FDeclarationSalarie = Sal;
    // Blocks currentChanged until the end of the method: going back to the first tab, or hiding
    // the third further down, must not run PageControlSalarieChange in the middle of a load.
    const QSignalBlocker bloqueur(PageControlSalarie);
    PageControlSalarie->setCurrentWidget(TabSheetSignaletique);
    const int phase = Dsn->Phase();
    ListeValeurDsn::ChargerComboBox(*Cache, u"S21.G00.30.005"_s, ComboBoxCivilite, phase, false, {});
    ListeValeurDsn::ChargerComboBox(*Cache, u"S21.G00.30.013"_s, ComboBoxCodeUE, phase, false, {});
    // This list and the next are loaded for phase 3 at the least: phase 1 gives 3, phase 4 stays
    // 4.
    ListeValeurDsn::ChargerComboBox(*Cache, u"S21.G00.30.022"_s, ComboBoxStatutEtr, qMax(phase, 3), true, {});
    ListeValeurDsn::ChargerComboBox(*Cache, u"S21.G00.30.023"_s, ComboBoxEmbauche, qMax(phase, 3), true, {});
    ListeValeurDsn::ChargerListeEditChoixListe(QELEditChoixListePays, *Cache, u"S21.G00.30.011"_s);
    ListeValeurDsn::ChargerListeEditChoixListe(QELEditChoixListePaysNaiss, *Cache, u"S21.G00.30.015"_s);
    ListeValeurDsn::ChargerListeEditChoixListe(QELEditChoixListeNivFormation, *Cache, u"S21.G00.30.024"_s);
    ListeValeurDsn::ChargerListeEditChoixListe(QELEditChoixListeNivDiplome, *Cache, u"S21.G00.30.025"_s);

    const QString nature = Dsn->Nature();
    // Set before the values are filled, since AdresseVisible reads this state below and again in
    // Valider.
    GroupBoxAdresse->setVisible(nature == u"01"_s || nature == u"07"_s);

    LabelEntete->setText(Sal->LibAffichage());
    EditNIR->setText(Sal->Nir());
    EditNom->setText(Sal->NomFam());
    EditNomUsage->setText(Sal->NomUsage());
    EditPrenom->setText(Sal->Prenom());
    SelectionnerEnGardant(ComboBoxCivilite, Sal->Civilite());
    QelEditDateNaissance->SetDate(Sal->NaissanceDate());
    EditLieu->setText(Sal->NaissanceLieu());
    // A changed text runs EnableLibNaissance at once, while the birth country may still be that of
    // the previous employee. The country's label is therefore filled later and the rule run again
    // after it.
    EditNaissanceDep->setText(Sal->NaissanceDep());
    QELEditChoixListePaysNaiss->SetCode(Sal->NaissancePays());
    EditEMail->setText(Sal->Mail());
    EditCode->setText(Sal->Code());
    EditNTT->setText(Sal->Ntt());
    SelectionnerEnGardant(ComboBoxStatutEtr, Sal->StatutEtr());
    SelectionnerEnGardant(ComboBoxEmbauche, Sal->Embauche());
    QELEditChoixListeNivFormation->SetCode(Sal->NiveauFormation());
    QELEditChoixListeNivDiplome->SetCode(Sal->NivDiplome());
    EditLibPaysNaissance->setText(Sal->LibNaissance());
    if (AdresseVisible()) {
        EditVoie->setText(Sal->LibVoie());
        EditCplt->setText(Sal->CpltLoc());
        EditCP->setText(Sal->CodePostal());
        EditVille->setText(Sal->Localite());
        QELEditChoixListePays->SetCode(Sal->Pays());
        SelectionnerEnGardant(ComboBoxCodeUE, Sal->CodeUe());
        EditDistrib->setText(Sal->ServiceDistrib());
        EditDistributionEtranger->setText(Sal->CodeDistrib());
    } else {
        // Emptied so that nothing of the previous employee stays behind in the hidden box.
        for (QLineEdit *e : {EditVoie, EditCplt, EditCP, EditVille, EditDistrib, EditDistributionEtranger})
            e->clear();
        QELEditChoixListePays->SetCode({});
        ComboBoxCodeUE->setCurrentIndex(-1);
    }
    EnableLibNaissance();

    ChargerOngletModifSalarie();
    PageControlSalarie->setTabVisible(PageControlSalarie->indexOf(TabSheetActionnariat), nature == u"01"_s);
    QELEditChoixListePaysCodeChanged();
    PanelBoutonsModif->setEnabled(!FLectureSeule);
    MettreAJourBoutonsModif();
    // Recorded last, once the country and birth rules have run: a text they cleared counts as the
    // loaded state and not as an edit. Example: a label loaded with country FR and department 75
    // is cleared, recorded as empty, and left alone by Valider.
    FValeursChargees.clear();
    for (const TLien &l : std::as_const(FLiens))
        FValeursChargees << ValeurControle(l.Controle);
}

// Fills the controls again from the same employee, so input not yet validated is lost and the
// first tab comes back to the front.
void TFrameSalarie::Recharger()
{
    ChargerFrame(FCache, FDsn, FDeclarationSalarie);
}

void TFrameSalarie::ChargerOngletModifSalarie()
{
    // The sheet's content goes, its tab stays.
    PanelModifSal->setVisible(FDsn->Nature() == u"01"_s);
    TListeEntiteQelPaie<TDeclarationModifSalarie> *modifs = FCache->GetDeclarationsModifsSalaries(FDsn->Id());
    const qint64 salarieId = FDeclarationSalarie->SalarieId();
    const qint64 dsnId = FDeclarationSalarie->DsnId();
    // The cached list is that of the declaration, so it has to be narrowed to this employee.
    auto sousListe = modifs->SousEnsemble([salarieId, dsnId](TDeclarationModifSalarie *M) {
        return M->SalarieId() == salarieId && M->DsnId() == dsnId;
    });
    AdapterBindSourceModif->SetLectureSeule(FLectureSeule);
    AdapterBindSourceModif->SetList<TDeclarationModifSalarie>(sousListe.release(), true, modifs);
    AdapterBindSourceModif->SetActive(true);
}

// Runs when the user changes the country and once more at the end of a load, so the postal code
// and foreign distribution inputs match the country in both cases.
void TFrameSalarie::QELEditChoixListePaysCodeChanged()
{
    AppliquerRegleDuPays(QELEditChoixListePays->Code(), EditCP, LabelCP, EditDistributionEtranger,
                         LabelCodeDistributionEtranger);
}

void TFrameSalarie::EnableLibNaissance()
{
    // Born in France means country FR with a department other than 99. FR with 75 clears and
    // disables the label; FR with 99, or another country, leaves it open for input. An empty
    // department with FR counts as born in France.
    const bool neEnFrance =
        QELEditChoixListePaysNaiss->Code() == u"FR"_s && EditNaissanceDep->text() != u"99"_s;
    if (neEnFrance)
        EditLibPaysNaissance->clear();
    EditLibPaysNaissance->setEnabled(!neEnFrance);
    LabelLibPaysNaissance->setEnabled(!neEnFrance);
}

void TFrameSalarie::PageControlSalarieChange()
{
    // The titles are loaded on opening the tab, and again at each return to it. The tab can be
    // clicked before an employee is loaded, hence the tests.
    if (PageControlSalarie->currentWidget() == TabSheetActionnariat && FDsn && FDeclarationSalarie)
        FFrameTitreDsn->ChargerFrame(FCache, FDeclarationSalarie, FDsn);
}

void TFrameSalarie::Valider()
{
    // A read-only declaration stops here, before the grid and the titles frame too.
    if (!FDsn || !FDeclarationSalarie || FLectureSeule)
        return;
    TDeclarationSalarie *sal = FDeclarationSalarie;
    const TClasseEntite &classe = sal->ClasseEntite();
    const bool adresse = AdresseVisible();
    for (qsizetype i = 0; i < FLiens.size(); ++i) {
        const TLien &l = FLiens.at(i);
        // A hidden address was loaded as empty boxes, which say nothing about the stored one, so
        // it must not be written.
        if (l.Adresse && !adresse)
            continue;
        const QVariant valeur = ValeurControle(l.Controle);
        // Compared with the value read at load, not with the property: a stored value that the
        // control shows differently is left as it was unless the user changes it. value(i) gives
        // an empty variant if no value was recorded.
        if (valeur != FValeursChargees.value(i))
            classe.Propriete(l.Propriete).Ecrire(*sal, valeur);
    }
    // Saved when the employee is marked as modified; the flag is then cleared so that a second
    // validation without new input does not save again.
    if (sal->EstModifie()) {
        FCache->Service()->SauverDeclarationSalarie(*sal);
        sal->SetEstModifie(false);
        // What is stored now is the reference for the next validation.
        for (qsizetype i = 0; i < FLiens.size(); ++i)
            FValeursChargees[i] = ValeurControle(FLiens.at(i).Controle);
    }
    // Outside the test above: a line being edited in the changes grid must be stored even if the
    // employee's own fields did not change.
    AdapterBindSourceModif->PosChanging();
    FFrameTitreDsn->Valider();
}

void TFrameSalarie::XPBitBtnAjouterModifClick()
{
    if (FLectureSeule || !FDsn || !FDeclarationSalarie)
        return;
    // Append creates the row with its keys through SurNouveau, and Post stores it at once. The
    // user then fills in the cells of a row that already exists, which goes through Sauver.
    AdapterBindSourceModif->Append();
    AdapterBindSourceModif->Post();
    if (QWidget *grille = AdapterBindSourceModif->WidgetGrille())
        grille->setFocus();
}

void TFrameSalarie::XPBitBtnSupprModifClick()
{
    if (FLectureSeule || !AdapterBindSourceModif->Current())
        return;
    // The question is handed to the adapter, so there is no confirmation to add here; the buttons
    // follow through SurApresDelete.
    AdapterBindSourceModif->SupprimerOuExclure(u"Voulez-vous supprimer cette modification ?"_s);
}

// Sets the buttons and their menu entries together from the adapter's state and the read-only
// flag. It runs after a load and from the adapter's hooks.
void TFrameSalarie::MettreAJourBoutonsModif()
{
    MettreAJourBoutons(AdapterBindSourceModif, FLectureSeule, XPBitBtnAjouterModif, XPBitBtnSupprModif,
                       FMenuModif.Ajouter, FMenuModif.Supprimer);
}
