/*
 * Builds the widgets of the payment frame in two independent halves: CreerEntete makes the header
 * group box with its amounts, CreerOnglets makes the tabs, their lists and the menu that adds a
 * remuneration. Both leave what they create in the frame's members, which is how the other methods
 * reach the controls. No payment data is read while building; only the menu actions look at the
 * loaded service lines, at the moment they are triggered. The lists are described by member names
 * held in strings, so a renamed model property has to be followed here by hand.
 */
#include "dsn/cadres/FrameVersementDsn.h"

#include "base/Conversions.h"
#include "dsn/cadres/ControlesCadre.h"
#include "dsn/cadres/FrameVersementDsnInterne.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/Caisse.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Versement.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/EditMonnaie.h"
#include "ui/messages/QelMessageDlg.h"

#include <QCursor>
#include <QGroupBox>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

namespace {

// Gives the header's amount fields the same length limit and calculator hint. Nullable is true for
// the entry fields that sit beside a calculated amount, and false for the calculated amounts
// themselves, the withholding rate and the withheld amount.
TEditMonnaie *Montant(QWidget *Parent, const QString &Nom, bool Nullable)
{
    auto *edit = new TEditMonnaie(Parent);
    edit->setObjectName(Nom);
    edit->setMaxLength(15);
    edit->setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
    edit->SetGestionVide(Nullable);
    return edit;
}

// A line of a panel: the label and its control, then the next pairs, the last filling the line.
QWidget *Ligne(QWidget *Parent, const QString &Nom, const QList<QWidget *> &Enfants)
{
    // The panel comes back as a child of Parent but in no layout; the caller still has to add it
    // to one.
    auto *panel = new QWidget(Parent);
    panel->setObjectName(Nom);
    auto *disp = new QHBoxLayout(panel);
    disp->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < Enfants.size(); ++i) {
        // The controls were created as children of the group box. They move to the panel here,
        // which then owns them and deletes them with itself.
        Enfants[i]->setParent(panel);
        // Stretch 1 goes to the last control only. With four controls, indexes 0 to 2 get 0 and
        // index 3 gets 1, so the extra width goes to the final field and the labels keep their
        // natural size.
        disp->addWidget(Enfants[i], i == Enfants.size() - 1 ? 1 : 0);
    }
    return panel;
}

} // namespace

// Creates the controls first and arranges them afterwards, because each call to Ligne takes
// pointers that must already be set. The group box becomes a child of Parent but is not put in any
// layout here, so the caller has to place it through GroupBoxVersement.
void TFrameVersementDsn::CreerEntete(QWidget *Parent)
{
    auto *groupe = new QGroupBox(u"Versement individu"_s, Parent);
    groupe->setObjectName(u"GroupBoxVersement"_s);
    // The member is a plain QWidget pointer, so the typed local is what the layout is built on,
    // while g serves as the parent handed to the helpers.
    GroupBoxVersement = groupe;
    auto *disp = new QVBoxLayout(groupe);
    QWidget *g = groupe;
    EditDateVersement = new TEditDate(g);
    EditDateVersement->setObjectName(u"EditDateVersement"_s);
    EditNumero = Edit(g, u"EditNumero"_s);
    // The payment number is displayed but cannot be typed in.
    EditNumero->setEnabled(false);
    LabelNumero = Libelle(g, u"LabelNumero"_s, u"Numéro du versement"_s);
    QELEditChoixListeMoisRattacheFCTU = Choix(g, u"QELEditChoixListeMoisRattacheFCTU"_s);
    QELEditChoixListeMoisRattacheFCTU->SetNomFenetre(
        u"Sélection du type de mois de la DSN mensuelle de rattachement des éléments déclarés dans le FCTU"_s);
    // From here most amounts come in pairs: a field ending in Calc that shows the calculated
    // value, and a nullable field beside it for the entered one. The rate and the withheld amount
    // have a single field each.
    EditMonnaieFiscalCalc = Montant(g, u"EditMonnaieFiscalCalc"_s, false);
    EditMonnaieFiscal = Montant(g, u"EditMonnaieFiscal"_s, true);
    EditMonnaieVerseCalc = Montant(g, u"EditMonnaieVerseCalc"_s, false);
    EditMonnaieVerse = Montant(g, u"EditMonnaieVerse"_s, true);
    EditMonnaieTauxPas = Montant(g, u"EditMonnaieTauxPas"_s, false);
    EditTypeTauxPas = Choix(g, u"EditTypeTauxPas"_s);
    EditTypeTauxPas->SetNomFenetre(u"Sélection du type de taux de prélèvement à la source"_s);
    EditIdTauxPas = Edit(g, u"EditIdTauxPas"_s);
    EditMonnaieMttPas = Montant(g, u"EditMonnaieMttPas"_s, false);
    EditMonnaieMttNonImposableCalc = Montant(g, u"EditMonnaieMttNonImposableCalc"_s, false);
    EditMonnaieMttNonImposable = Montant(g, u"EditMonnaieMttNonImposable"_s, true);
    EditMonnaieMttAbattFiscalCalc = Montant(g, u"EditMonnaieMttAbattFiscalCalc"_s, false);
    EditMonnaieMttAbattFiscal = Montant(g, u"EditMonnaieMttAbattFiscal"_s, true);
    EditMonnaieMttSoumisPasCalc = Montant(g, u"EditMonnaieMttSoumisPasCalc"_s, false);
    EditMonnaieMttSoumisPas = Montant(g, u"EditMonnaieMttSoumisPas"_s, true);
    // Only the calculated halves of the pairs are disabled. A new calculated field must be added
    // to this list, otherwise the user could type over it.
    for (TEditMonnaie *calc : {EditMonnaieFiscalCalc, EditMonnaieVerseCalc, EditMonnaieMttNonImposableCalc,
                               EditMonnaieMttAbattFiscalCalc, EditMonnaieMttSoumisPasCalc})
        calc->setEnabled(false);
    // These five captions stand in front of the entry fields and start empty. They are kept as
    // members so that their text can be set after construction, unlike the fixed captions below,
    // which no member keeps.
    LabelFiscal = Libelle(g, u"LabelFiscal"_s, {});
    LabelVerse = Libelle(g, u"LabelVerse"_s, {});
    LabelMttNonImposable = Libelle(g, u"LabelMttNonImposable"_s, {});
    LabelMttAbattFiscal = Libelle(g, u"LabelMttAbattFiscal"_s, {});
    LabelMttSoumisPas = Libelle(g, u"LabelMttSoumisPas"_s, {});
    // Captions of the calculated fields never change in this code, so they are created in place
    // inside the rows and can be found later only by object name.
    const auto calcule = [g](const QString &Nom, const QString &Texte) { return Libelle(g, Nom, Texte); };
    // The rows appear in the order of these addWidget calls. In this first one the month selector
    // has no caption of its own and, being last, takes the remaining width.
    disp->addWidget(Ligne(g, u"PanelDateNumeroVersement"_s,
                          {Libelle(g, u"LabelDateVersement"_s, u"Date de versement"_s), EditDateVersement,
                           LabelNumero, EditNumero, QELEditChoixListeMoisRattacheFCTU}));
    disp->addWidget(Ligne(g, u"PanelRemuNetteFiscale"_s,
                          {calcule(u"LabelFiscalCalc"_s, u"Rémunération nette fiscale calculée"_s),
                           EditMonnaieFiscalCalc, LabelFiscal, EditMonnaieFiscal}));
    disp->addWidget(Ligne(g, u"PanelRemuNetteVersee"_s,
                          {calcule(u"LabelVerseCalc"_s, u"Rémunération nette versée calculée"_s),
                           EditMonnaieVerseCalc, LabelVerse, EditMonnaieVerse}));
    disp->addWidget(
        Ligne(g, u"PanelTauxPrelevementSource"_s,
              {Libelle(g, u"LabelTauxPas"_s, u"Taux de prélèvement à la source"_s), EditMonnaieTauxPas}));
    disp->addWidget(Ligne(
        g, u"PanelMontantIdPrelevSource"_s,
        {Libelle(g, u"LabelIdTauxPas"_s, u"Identifiant du taux de prélèv. à la source"_s), EditIdTauxPas,
         Libelle(g, u"LabelMttPas"_s, u"Montant de prélèvement à la source"_s), EditMonnaieMttPas}));
    disp->addWidget(Ligne(
        g, u"PanelTypePrelevementSource"_s,
        {Libelle(g, u"LabelTypeTauxPas"_s, u"Type du taux de prélèvement à la source"_s), EditTypeTauxPas}));
    disp->addWidget(
        Ligne(g, u"PanelMontantPartNonImposable"_s,
              {calcule(u"LabelMttNonImposableCalc"_s, u"Montant de la part non imposable calculé"_s),
               EditMonnaieMttNonImposableCalc, LabelMttNonImposable, EditMonnaieMttNonImposable}));
    disp->addWidget(
        Ligne(g, u"PanelMontantAbattement"_s,
              {calcule(u"LabelMttAbattFiscalCalc"_s, u"Montant abattement sur base fiscale calculé"_s),
               EditMonnaieMttAbattFiscalCalc, LabelMttAbattFiscal, EditMonnaieMttAbattFiscal}));
    disp->addWidget(Ligne(g, u"PanelMontantSoumis"_s,
                          {calcule(u"LabelMttSoumisPasCalc"_s, u"Montant soumis au PAS calculé"_s),
                           EditMonnaieMttSoumisPasCalc, LabelMttSoumisPas, EditMonnaieMttSoumisPas}));
}

// Creates the pages first, then fills them list by list, and finally registers the lists and
// builds the menu. The order matters: each list needs its page and the page's layout, and the
// groups are stacked in the order in which they are added.
void TFrameVersementDsn::CreerOnglets(QWidget *Parent)
{
    PageControlVersement = new QTabWidget(Parent);
    PageControlVersement->setObjectName(u"PageControlVersement"_s);
    const auto onglet = [this](const QString &Nom, const QString &Titre) {
        auto *page = new QWidget(PageControlVersement);
        page->setObjectName(Nom);
        // The layout installs itself on the page through its constructor, so its pointer is not
        // kept. The later calls to layout()->addWidget on the tabs depend on it and would
        // dereference null without it.
        new QVBoxLayout(page);
        PageControlVersement->addTab(page, Titre);
        return page;
    };
    // The order of these calls is the order of the tabs on screen, and so also their index in
    // PageControlVersement.
    TabItemGestionRemuneration = onglet(u"TabItemGestionRemuneration"_s, u"Rémunération"_s);
    TabItemRevenuNet = onglet(u"TabItemRevenuNet"_s, u"Revenu Net"_s);
    TabItemGestionPrime = onglet(u"TabItemGestionPrime"_s, u"Prime"_s);
    TabItemGestionRevenuBrut = onglet(u"TabItemGestionRevenuBrut"_s, u"Revenu Brut"_s);
    TabItemGestionBaseAssujettie = onglet(u"TabItemGestionBaseAssujettie"_s, u"Base Assujettie"_s);
    TabItemRegularisationPas = onglet(u"TabItemRegularisationPas"_s, u"Régularisation PAS"_s);
    TabItemAffilATort = onglet(u"TabItemAffilATort"_s, u"Affiliation à tort"_s);
    TabItemMalVieillATort = onglet(u"TabItemMalVieillATort"_s, u"Maladie/Vieillesse à tort"_s);

    // Date columns share one width and one set of options; changing them here changes the date
    // columns of every list below.
    const auto date = [](const QString &Membre, const QString &Titre) {
        return TColonneListe{Membre, Titre, 110, gclDate, true};
    };
    // The image column has an empty member name because it stands for no property of the row. It
    // is placed last in the lists that use it.
    const TColonneListe image{{}, u" "_s, 20, gclImage};
    // Describes a column with no title and zero width, for a value that the row carries without
    // the user seeing it.
    const auto cache = [](const QString &Membre) {
        return TColonneListe{Membre, {}, 0, gclTexte, false, true};
    };

    // The title passed is empty because the list sits directly in its tab. Lists created with a
    // title come back with a Groupe that this method adds to the layout itself.
    Rem = CreerBlocListe(TabItemGestionRemuneration, QString(), NomsListe(u"Rem"_s, u"PanelRem"_s),
                         TRemuneration::ClasseStatique(),
                         {{u"TypeRem"_s, u"Type"_s, 210, gclChoix},
                          date(u"DateDeb"_s, u"Date de début"_s),
                          date(u"DateFin"_s, u"Date de fin"_s),
                          {u"HSupp"_s, u"Nb d'heures"_s, 80, gclMontant},
                          {u"Montant"_s, u"Montant"_s, 80, gclMontant},
                          {u"FpTxRemPosStatut"_s, u"Tx rem. pos. statut."_s, 120, gclMontant},
                          {u"TxCondCentNucl"_s, u"Tx cond. cent. nucl."_s, 120, gclMontant},
                          {u"TxMajResid"_s, u"Tx majo."_s, 80, gclMontant},
                          {u"TxRemCot"_s, u"Tx rem. cot."_s, 80, gclMontant},
                          {u"TxExApp"_s, u"Tx maj ex-app"_s, 80, gclMontant},
                          {u"LigneServiceId"_s, u"Ligne de service"_s, 200, gclTexte},
                          image});
    // Replaces the object name given to the button panel at creation, so a lookup by name must use
    // PanelBtnRem.
    Rem.Panel->setObjectName(u"PanelBtnRem"_s);
    auto *groupeActivite = new QGroupBox(u"Temps d'activité"_s, TabItemGestionRemuneration);
    groupeActivite->setObjectName(u"PanelActBas"_s);
    // Added once the remuneration list exists, so that the activities, which detail a
    // remuneration, share its tab.
    TabItemGestionRemuneration->layout()->addWidget(groupeActivite);
    Activite = CreerBlocListe(
        groupeActivite, QString(),
        NomsListe(u"Activite"_s, u"PanelBtnAct"_s, u"XPBitBtnAjoutAct"_s, u"XPBitBtnSupprAct"_s),
        TActivite::ClasseStatique(),
        {{u"TypeAct"_s, u"Type"_s, 300, gclChoix},
         {u"Unite"_s, u"Unité"_s, 300, gclChoix},
         {u"Mesure"_s, u"Mesure"_s, 80, gclMontant}});
    // This list was created without a title, inside a group box made by hand. Storing that box in
    // Groupe lets code that works on a list's group treat it like the titled lists.
    Activite.Groupe = groupeActivite;

    RevenuNet = CreerBlocListe(TabItemRevenuNet, QString(),
                               NomsListe(u"RevenuNet"_s, u"PanelRevenuNet"_s, u"XPBitBtnAjoutEltRevenuNet"_s,
                                         u"XPBitBtnSupprEltRevenuNet"_s),
                               TRevenuNet::ClasseStatique(),
                               {{u"TypeRevenu"_s, u"Type"_s, 500, gclChoix},
                                date(u"DateDeb"_s, u"Date de début"_s),
                                date(u"DateFin"_s, u"Date de fin"_s),
                                {u"Montant"_s, u"Montant"_s, 64, gclMontant},
                                image});
    Prime = CreerBlocListe(TabItemGestionPrime, QString(), NomsListe(u"Prime"_s), TPrime::ClasseStatique(),
                           {{u"TypePrime"_s, u"Type"_s, 400, gclChoix},
                            date(u"DateDebRatt"_s, u"Date de début"_s),
                            date(u"DateFinRatt"_s, u"Date de fin"_s),
                            date(u"DateVersOrigine"_s, u"Date de versement"_s),
                            {u"Montant"_s, u"Montant"_s, 80, gclMontant},
                            image});
    Revenu = CreerBlocListe(TabItemGestionRevenuBrut, QString(), NomsListe(u"Revenu"_s),
                            TRevenuBrut::ClasseStatique(),
                            {{u"TypeRevenu"_s, u"Type"_s, 400, gclChoix},
                             date(u"DateDebRatt"_s, u"Date de début"_s),
                             date(u"DateFinRatt"_s, u"Date de fin"_s),
                             {u"Montant"_s, u"Montant"_s, 80, gclMontant},
                             image});

    QWidget *ba = TabItemGestionBaseAssujettie;
    // The amount column has no title at this stage, like the amount of the components and the code
    // of the contributions further down.
    BaseAssujettie = CreerBlocListe(
        ba, QString(),
        NomsListe(u"BaseAssujettie"_s, u"PanelBtnBA"_s, u"XPBitBtnAjoutBA"_s, u"BitBtnSupprBA"_s),
        TBaseAssujettie::ClasseStatique(),
        {{u"Code"_s, u"Type"_s, 300, gclChoix},
         {u"AffiliationPrevId"_s, u"Organisme"_s, 250, gclChoix},
         date(u"DateDebRatt"_s, u"Date de début"_s),
         date(u"DateFinRatt"_s, u"Date de fin"_s),
         {u"IdCrmReg"_s, u"ID CRM"_s, 80, gclTexte},
         {u"Montant"_s, {}, 80, gclMontant},
         image});
    auto *aide = new TXPBitBtn(u"Aide"_s, BaseAssujettie.Panel);
    aide->setObjectName(u"XPBitBtnAideCaisse"_s);
    aide->setToolTip(u"Aide"_s);
    // Added after the list's own buttons were created, on the same panel, so the panel's layout
    // manages it with them.
    BaseAssujettie.Panel->layout()->addWidget(aide);
    // Passing the frame as context ends the connection when the frame is destroyed. The message
    // explains the two "Organisme" columns of this tab: for a complementary organisation the user
    // fills AffiliationPrevId on the liable base, for the others DeclarationContratCaisseId on the
    // individual contribution.
    connect(aide, &QAbstractButton::clicked, this, [] {
        Informer(u"Pour les informations à destination d'un organisme complémentaire, l'organisme doit être "
                 "renseigné au niveau de la base assujettie. \nPour les autres, l'organisme doit être "
                 "renseigné au niveau de la cotisation individuelle."_s,
                 mtInformation);
    });
    // Components and contributions both hang from a liable base, so their lists share its tab.
    // Empty entries in NomsListe are names that this call does not specify.
    CpltBA = CreerBlocListe(ba, u"Composants de base assujettie"_s,
                            NomsListe(u"CpltBA"_s, {}, {}, u"BitBtnSupprCpltBA"_s, u"PanelCpltBA"_s),
                            TCpltBaseAssujettie::ClasseStatique(),
                            {{u"TypeCba"_s, u"Type"_s, 400, gclChoix},
                             {u"IdCrmReg"_s, u"ID CRM"_s, 80, gclTexte},
                             {u"Montant"_s, {}, 80, gclMontant},
                             image});
    CotPro = CreerBlocListe(ba, u"Cotisations individuelles"_s,
                            NomsListe(u"CotPro"_s, {}, {}, u"BitBtnSupprCotPro"_s, u"PanelCotPro"_s),
                            TCotisationProportionnelle::ClasseStatique(),
                            {{u"Code"_s, {}, 300, gclChoix},
                             {u"DeclarationContratCaisseId"_s, u"Organisme"_s, 250, gclChoix},
                             {u"Insee"_s, u"Code INSEE"_s, 70, gclTexte},
                             {u"IdCrmReg"_s, u"ID CRM"_s, 80, gclTexte},
                             {u"TxCot"_s, u"Tx cotisation"_s, 80, gclMontant},
                             {u"AssMontant"_s, u"Mtt assiette"_s, 100, gclMontant},
                             {u"CotMontant"_s, u"Mtt cotisation"_s, 100, gclMontant},
                             image});
    // Puts the components first, then the contributions. The cast gives the braced list the single
    // element type QWidget pointer that the loop variable expects.
    for (QWidget *w : {static_cast<QWidget *>(CpltBA.Groupe), static_cast<QWidget *>(CotPro.Groupe)})
        ba->layout()->addWidget(w);

    // The month of the error is a text column, not one made by the date helper, although it has
    // the same width. The row's Id travels in the last column, which has neither title nor width.
    RegularisationPas =
        CreerBlocListe(TabItemRegularisationPas, QString(),
                       NomsListe(u"RegularisationPas"_s, u"PanelRegularisationPas"_s,
                                 u"XPBitBtnAjoutRegPas"_s, u"XPBitBtnSupprRegPas"_s),
                       TRegularisationPas::ClasseStatique(),
                       {{u"DateMois"_s, u"Mois de l'erreur"_s, 110, gclTexte, true},
                        {u"TypeRegPas"_s, u"Type d'erreur"_s, 200, gclChoix},
                        {u"NetFiscalEcart"_s, u"Régul. rém. nette fiscale"_s, 150, gclMontant},
                        {u"NetFiscalErreur"_s, u"Rém. nette fiscale déclarée"_s, 150, gclMontant},
                        {u"TauxEcart"_s, u"Régul. taux"_s, 80, gclMontant},
                        {u"TauxErreur"_s, u"Taux déclaré"_s, 80, gclMontant},
                        {u"Mtt"_s, u"Régul. montant"_s, 120, gclMontant},
                        {u"MttNonImposable"_s, u"Régul. mtt. part non imp."_s, 160, gclMontant},
                        {u"MttAbattementFiscal"_s, u"Régul. abatt. / base fiscale"_s, 160, gclMontant},
                        {u"MttSoumisPas"_s, u"Régul. mtt. soumis au PAS"_s, 160, gclMontant},
                        {u"MttSoumisPasErr"_s, u"Mtt. soumis au PAS decl."_s, 160, gclMontant},
                        cache(u"Id"_s)});

    QWidget *affil = TabItemAffilATort;
    PerAffilRetraiteATort =
        CreerBlocListe(affil, u"Période d'affiliation à tort à un régime de retraite complémentaire"_s,
                       NomsListe(u"PerAffilRetraiteATort"_s, {}, {}, {}, u"GroupBoxPerAffilRetraiteATort"_s),
                       TPerAffilRetraiteATort::ClasseStatique(),
                       {date(u"DateDeb"_s, u"Date de début"_s), date(u"DateFin"_s, u"Date de fin"_s)});
    // Shared by the two lists of wrongly declared bases, so a column added here appears in both.
    const QList<TColonneListe> basesATort = {
        {u"Code"_s, u"Code"_s, 280, gclChoix},
        date(u"DateDebRatt"_s, u"Date de début"_s),
        date(u"DateFinRatt"_s, u"Date de fin"_s),
        {u"Montant"_s, u"Montant"_s, 80, gclMontant},
        {u"NumeroContratRatt"_s, u"Numéro contrat ratt."_s, 145, gclTexte}};
    BaseAssujRetraiteATort = CreerBlocListe(
        affil, u"Base assujettie déclarée à tort pour un régime de retraite complémentaire"_s,
        NomsListe(u"BaseAssujRetraiteATort"_s, {}, {}, {}, u"GroupBoxBaseAssujRetraiteATort"_s),
        TBaseAssujRetraiteATort::ClasseStatique(), basesATort);
    for (QWidget *w : {static_cast<QWidget *>(PerAffilRetraiteATort.Groupe),
                       static_cast<QWidget *>(BaseAssujRetraiteATort.Groupe)})
        affil->layout()->addWidget(w);
    // Works on a copy because the shared description is const. Writing to the copy detaches it, so
    // the "Code" title disappears only from the sickness and old-age list, and the
    // complementary-retirement list keeps its own.
    QList<TColonneListe> basesVieill = basesATort;
    basesVieill[0].Titre.clear();
    BaseAssujRegVieillATort = CreerBlocListe(
        TabItemMalVieillATort,
        u"Base assujettie déclarée à tort pour un régime de base risque maladie ou vieillesse"_s,
        NomsListe(u"BaseAssujRegVieillATort"_s, {}, {}, {}, u"GroupBoxBaseAssujRegVieillATort"_s),
        TBaseAssujRegVieillATort::ClasseStatique(), basesVieill);
    TabItemMalVieillATort->layout()->addWidget(BaseAssujRegVieillATort.Groupe);

    // Holds the addresses of the frame's own members, which stay valid as long as the frame does,
    // even if a list is assigned again. A new list must be added here as well, or code that walks
    // FBlocs will pass over it.
    FBlocs = {&Rem,
              &Activite,
              &Prime,
              &Revenu,
              &RevenuNet,
              &BaseAssujettie,
              &CpltBA,
              &CotPro,
              &RegularisationPas,
              &PerAffilRetraiteATort,
              &BaseAssujRetraiteATort,
              &BaseAssujRegVieillATort};

    // The frame is the parent of the menu and deletes it, so no explicit delete is needed.
    PopupMenuAjoutRem = new QMenu(this);
    PopupMenuAjoutRem->setObjectName(u"PopupMenuAjoutRem"_s);
    // Zero means that the remuneration belongs to the contract itself and to no service line; it
    // is also the default argument of AjouterRemuneration.
    PopupMenuAjoutRem->addAction(u"Pour le contrat"_s, this,
                                 [this] { Executer([this] { AjouterRemuneration(0); }); });
    PopupMenuAjoutRem->addAction(u"Pour une ligne de service..."_s, this, [this] {
        Executer([this] {
            // The service lines are read when the entry is chosen, not when the menu is built, so
            // the current content of FLignesService counts. With exactly one line there is nothing
            // to choose, and its id is used at once.
            if (FLignesService.size() == 1) {
                AjouterRemuneration(FLignesService.first()->Id());
                return;
            }
            // Each choice is written as the id, an equals sign and the text to show. A line with
            // id 12, number 3, running from 01/01/2024 to 31/12/2024 gives "12=3
            // (01/01/2024-31/12/2024)". The id is substituted first; the other three go in
            // together in one call, so a percent sign followed by a digit inside the number is not
            // taken for a placeholder.
            QStringList lignes;
            for (const TLigneService *l : std::as_const(FLignesService))
                lignes.append(u"%1=%2 (%3-%4)"_s.arg(l->Id()).arg(
                    l->Numero(), DateSerial::ToQDate(l->DateDebut()).toString(u"dd/MM/yyyy"_s),
                    DateSerial::ToQDate(l->DateFin()).toString(u"dd/MM/yyyy"_s)));
            QString code;
            // Nothing is added when the choice returns false. Otherwise code has to hold the id
            // alone: toLongLong gives 0 for text that is not a whole number, and 0 would attach
            // the remuneration to the contract instead of the chosen line.
            if (ChoisirDansListe(lignes, code))
                AjouterRemuneration(code.toLongLong());
        });
    });
}
