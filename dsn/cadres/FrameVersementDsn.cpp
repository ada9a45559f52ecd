#include "dsn/cadres/FrameVersementDsn.h"

#include "base/Conversions.h"
#include "base/QELFormater.h"
#include "dsn/cadres/ControlesCadre.h"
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

const QString MessageBase = u"Une base assujettie n'est pas correctement renseignée."_s;
const QString MessageCotisation = u"Une cotisation n'est pas correctement renseignée."_s;
const QString MessageComposant = u"Un composant n'est pas correctement renseigné."_s;
const QString MessageType = u"Le type doit être renseigné."_s;

TEditMonnaie *Montant(QWidget *Parent, const QString &Nom, bool Nullable)
{
    auto *edit = new TEditMonnaie(Parent);
    edit->setObjectName(Nom);
    edit->setMaxLength(15);
    edit->setToolTip(u"Appuyez sur F12 pour activer le mode calculatrice"_s);
    edit->SetGestionVide(Nullable);
    return edit;
}

void MontrerNullable(TEditMonnaie *Edit, const TDoubleNullable &Valeur)
{
    Edit->SetMontant(Valeur.ContientValeur() ? Currency::FromDouble(double(Valeur))
                                             : TEditMonnaie::MontantVide);
}

// The entered amount of an edit: none for an empty box.
TDoubleNullable LireNullable(const TEditMonnaie *Edit)
{
    return TDoubleNullable(Edit->text());
}

bool DateVide(TDateTime D)
{
    return DateSerial::IsZeroDate(D);
}

// A line of a panel: the label and its control, then the next pairs, the last filling the line.
QWidget *Ligne(QWidget *Parent, const QString &Nom, const QList<QWidget *> &Enfants)
{
    auto *panel = new QWidget(Parent);
    panel->setObjectName(Nom);
    auto *disp = new QHBoxLayout(panel);
    disp->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < Enfants.size(); ++i) {
        Enfants[i]->setParent(panel);
        disp->addWidget(Enfants[i], i == Enfants.size() - 1 ? 1 : 0);
    }
    return panel;
}

} // namespace

TFrameVersementDsn::TFrameVersementDsn(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameVersementDsn"_s);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto *defilement = new QScrollArea(this);
    defilement->setObjectName(u"ScrollBoxVersement"_s);
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto *contenu = new QWidget(defilement);
    contenu->setObjectName(u"PanelVersement"_s);
    defilement->setWidget(contenu);
    disposition->addWidget(defilement);
    auto *dispContenu = new QVBoxLayout(contenu);
    auto *entete = new QLabel(u"Versement"_s, contenu);
    entete->setObjectName(u"LabelEnteteVersement"_s);
    QFont police = entete->font();
    police.setBold(true);
    entete->setFont(police);
    dispContenu->addWidget(entete);
    CreerEntete(contenu);
    dispContenu->addWidget(GroupBoxVersement);
    CreerOnglets(contenu);
    dispContenu->addWidget(PageControlVersement, 1);
    BrancherListes();
    connect(PageControlVersement, &QTabWidget::currentChanged, this, [this] {
        Executer([this] {
            for (TBlocListe *b : std::as_const(FBlocs))
                if (b->Adapter->Active())
                    b->Adapter->PosChanging();
            ActiverOnglet();
        });
    });
}

TFrameVersementDsn::~TFrameVersementDsn()
{
    for (TBlocListe *b : std::as_const(FBlocs))
        delete b->Adapter;
}

void TFrameVersementDsn::CreerEntete(QWidget *Parent)
{
    auto *groupe = new QGroupBox(u"Versement individu"_s, Parent);
    groupe->setObjectName(u"GroupBoxVersement"_s);
    GroupBoxVersement = groupe;
    auto *disp = new QVBoxLayout(groupe);
    QWidget *g = groupe;
    EditDateVersement = new TEditDate(g);
    EditDateVersement->setObjectName(u"EditDateVersement"_s);
    EditNumero = Edit(g, u"EditNumero"_s);
    EditNumero->setEnabled(false);
    LabelNumero = Libelle(g, u"LabelNumero"_s, u"Numéro du versement"_s);
    QELEditChoixListeMoisRattacheFCTU = Choix(g, u"QELEditChoixListeMoisRattacheFCTU"_s);
    QELEditChoixListeMoisRattacheFCTU->SetNomFenetre(
        u"Sélection du type de mois de la DSN mensuelle de rattachement des éléments déclarés dans le FCTU"_s);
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
    for (TEditMonnaie *calc : {EditMonnaieFiscalCalc, EditMonnaieVerseCalc, EditMonnaieMttNonImposableCalc,
                               EditMonnaieMttAbattFiscalCalc, EditMonnaieMttSoumisPasCalc})
        calc->setEnabled(false);
    LabelFiscal = Libelle(g, u"LabelFiscal"_s, {});
    LabelVerse = Libelle(g, u"LabelVerse"_s, {});
    LabelMttNonImposable = Libelle(g, u"LabelMttNonImposable"_s, {});
    LabelMttAbattFiscal = Libelle(g, u"LabelMttAbattFiscal"_s, {});
    LabelMttSoumisPas = Libelle(g, u"LabelMttSoumisPas"_s, {});
    const auto calcule = [g](const QString &Nom, const QString &Texte) { return Libelle(g, Nom, Texte); };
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

void TFrameVersementDsn::CreerOnglets(QWidget *Parent)
{
    PageControlVersement = new QTabWidget(Parent);
    PageControlVersement->setObjectName(u"PageControlVersement"_s);
    const auto onglet = [this](const QString &Nom, const QString &Titre) {
        auto *page = new QWidget(PageControlVersement);
        page->setObjectName(Nom);
        new QVBoxLayout(page);
        PageControlVersement->addTab(page, Titre);
        return page;
    };
    TabItemGestionRemuneration = onglet(u"TabItemGestionRemuneration"_s, u"Rémunération"_s);
    TabItemRevenuNet = onglet(u"TabItemRevenuNet"_s, u"Revenu Net"_s);
    TabItemGestionPrime = onglet(u"TabItemGestionPrime"_s, u"Prime"_s);
    TabItemGestionRevenuBrut = onglet(u"TabItemGestionRevenuBrut"_s, u"Revenu Brut"_s);
    TabItemGestionBaseAssujettie = onglet(u"TabItemGestionBaseAssujettie"_s, u"Base Assujettie"_s);
    TabItemRegularisationPas = onglet(u"TabItemRegularisationPas"_s, u"Régularisation PAS"_s);
    TabItemAffilATort = onglet(u"TabItemAffilATort"_s, u"Affiliation à tort"_s);
    TabItemMalVieillATort = onglet(u"TabItemMalVieillATort"_s, u"Maladie/Vieillesse à tort"_s);

    const auto date = [](const QString &Membre, const QString &Titre) {
        return TColonneListe{Membre, Titre, 110, gclDate, true};
    };
    const TColonneListe image{{}, u" "_s, 20, gclImage};
    const auto cache = [](const QString &Membre) {
        return TColonneListe{Membre, {}, 0, gclTexte, false, true};
    };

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
    Rem.Panel->setObjectName(u"PanelBtnRem"_s);
    auto *groupeActivite = new QGroupBox(u"Temps d'activité"_s, TabItemGestionRemuneration);
    groupeActivite->setObjectName(u"PanelActBas"_s);
    TabItemGestionRemuneration->layout()->addWidget(groupeActivite);
    Activite = CreerBlocListe(
        groupeActivite, QString(),
        NomsListe(u"Activite"_s, u"PanelBtnAct"_s, u"XPBitBtnAjoutAct"_s, u"XPBitBtnSupprAct"_s),
        TActivite::ClasseStatique(),
        {{u"TypeAct"_s, u"Type"_s, 300, gclChoix},
         {u"Unite"_s, u"Unité"_s, 300, gclChoix},
         {u"Mesure"_s, u"Mesure"_s, 80, gclMontant}});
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
    BaseAssujettie.Panel->layout()->addWidget(aide);
    connect(aide, &QAbstractButton::clicked, this, [] {
        Informer(u"Pour les informations à destination d'un organisme complémentaire, l'organisme doit être "
                 "renseigné au niveau de la base assujettie. \nPour les autres, l'organisme doit être "
                 "renseigné au niveau de la cotisation individuelle."_s,
                 mtInformation);
    });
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
    for (QWidget *w : {static_cast<QWidget *>(CpltBA.Groupe), static_cast<QWidget *>(CotPro.Groupe)})
        ba->layout()->addWidget(w);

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
    QList<TColonneListe> basesVieill = basesATort;
    basesVieill[0].Titre.clear();
    BaseAssujRegVieillATort = CreerBlocListe(
        TabItemMalVieillATort,
        u"Base assujettie déclarée à tort pour un régime de base risque maladie ou vieillesse"_s,
        NomsListe(u"BaseAssujRegVieillATort"_s, {}, {}, {}, u"GroupBoxBaseAssujRegVieillATort"_s),
        TBaseAssujRegVieillATort::ClasseStatique(), basesVieill);
    TabItemMalVieillATort->layout()->addWidget(BaseAssujRegVieillATort.Groupe);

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

    PopupMenuAjoutRem = new QMenu(this);
    PopupMenuAjoutRem->setObjectName(u"PopupMenuAjoutRem"_s);
    PopupMenuAjoutRem->addAction(u"Pour le contrat"_s, this,
                                 [this] { Executer([this] { AjouterRemuneration(0); }); });
    PopupMenuAjoutRem->addAction(u"Pour une ligne de service..."_s, this, [this] {
        Executer([this] {
            if (FLignesService.size() == 1) {
                AjouterRemuneration(FLignesService.first()->Id());
                return;
            }
            QStringList lignes;
            for (const TLigneService *l : std::as_const(FLignesService))
                lignes.append(u"%1=%2 (%3-%4)"_s.arg(l->Id()).arg(
                    l->Numero(), DateSerial::ToQDate(l->DateDebut()).toString(u"dd/MM/yyyy"_s),
                    DateSerial::ToQDate(l->DateFin()).toString(u"dd/MM/yyyy"_s)));
            QString code;
            if (ChoisirDansListe(lignes, code))
                AjouterRemuneration(code.toLongLong());
        });
    });
}

void TFrameVersementDsn::Configurer(TBlocListe &Bloc, QWidget *Onglet, const QString &Question,
                                    const QString &ProprieteType, const QString &Message)
{
    TAdapterListeEntites *a = Bloc.Adapter;
    SuivreBoutons(Bloc);
    if (!ProprieteType.isEmpty()) {
        const TProprieteEntite &propriete = a->Classe().Propriete(ProprieteType);
        // A row without its type cannot be left: the warning, then the type cell.
        a->SurAvantScroll = [this, a, &propriete, Onglet, Message] {
            TEntiteId *courant = a->Current();
            if (!courant || !propriete.Lire(*courant).toString().isEmpty())
                return true;
            PageControlVersement->setCurrentWidget(Onglet);
            QelMessageDlg::Afficher(Message, mtWarning, {mbOK}, 0, mrOk);
            a->OuvrirEditeur(0);
            return false;
        };
    }
    TBlocListe *bloc = &Bloc;
    connect(Bloc.Supprimer, &QAbstractButton::clicked, this,
            [this, bloc] { Executer([this, bloc] { Supprimer(*bloc); }); });
    Bloc.Supprimer->setProperty("Question", Question);
}

void TFrameVersementDsn::Supprimer(TBlocListe &Bloc)
{
    if (FLectureSeule || !Bloc.Adapter->Current())
        return;
    TEntiteId *ligne = Bloc.Adapter->Current();
    const bool prod = Bloc.Adapter->CourantOrigineProd();
    // The base's and contribution's organisms lose or gain what the line carried.
    std::unique_ptr<TEntiteBase> copie;
    if (!prod && ligne->Id() != 0 && (&Bloc == &BaseAssujettie || &Bloc == &CotPro)) {
        copie = ligne->ClasseEntite().Creer();
        copie->Assigner(ligne);
    }
    if (!Bloc.Adapter->SupprimerOuExclure(Bloc.Supprimer->property("Question").toString()))
        return;
    if (auto *base = dynamic_cast<TEntiteId *>(copie.get()); base && &Bloc == &BaseAssujettie)
        RecalculerBase(*base);
    else if (base && &Bloc == &CotPro)
        RecalculerCotisation(*base);
    if (&Bloc == &RegularisationPas && !prod)
        MettreAJourVersementOpsDgfip();
}

void TFrameVersementDsn::BrancherListes()
{
    using S = TServiceQelPaieAbstrait;
    const auto prod = [](TBlocListe &Bloc, auto Origine) {
        Bloc.Adapter->EstOrigineProd = [Origine](const TEntiteId &E) { return Origine(E); };
    };
    // The image column shows the computed mark on production rows whose amount was entered otherwise.
    const auto marque = [this](TBlocListe &Bloc, auto Ecart) {
        Bloc.Adapter->SurImageEcart = [this, Ecart, a = Bloc.Adapter](int, TEntiteId &E) {
            return !FLectureSeule && a->EstOrigineProd && a->EstOrigineProd(E) &&
                   !a->Classe().Propriete(u"Exclure").Lire(E).toBool() && Ecart(E);
        };
    };

    // Remunerations and activities.
    BrancherService<TRemuneration>(Rem.Adapter, &S::SauverRemuneration, &S::AjouterRemuneration,
                                   &S::SupprimerRemuneration);
    Configurer(Rem, TabItemGestionRemuneration, u"Êtes-vous sûr de vouloir %s la rémunération ?"_s, {}, {});
    prod(Rem, [](const TEntiteId &E) { return static_cast<const TRemuneration &>(E).OrigineProd(); });
    const auto ecartRem = [](const TEntiteId &E) {
        const auto &r = static_cast<const TRemuneration &>(E);
        return r.HSupp() != r.HSuppCalc() || r.Montant() != r.MontantCalc() ||
               r.FpTxRemPosStatut() != r.FpTxRemPosStatutCalc() ||
               r.TxCondCentNucl() != r.TxCondCentNuclCalc() || r.TxMajResid() != r.TxMajResidCalc() ||
               r.TxRemCot() != r.TxRemCotCalc();
    };
    marque(Rem, ecartRem);
    Rem.Adapter->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne > 9 || (Colonne <= 2 && static_cast<TRemuneration &>(E).OrigineProd());
    };
    Rem.Adapter->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne == 10) {
            const qint64 id = static_cast<TRemuneration &>(E).LigneServiceId();
            Texte.clear();
            for (const TLigneService *l : std::as_const(FLignesService))
                if (l->Id() == id)
                    Texte = l->LibAffichage();
        } else if (Colonne == 0 && static_cast<TRemuneration &>(E).Exclure()) {
            Texte = u"La ligne "_s + Texte + u" est exclue !"_s;
        }
    };
    Rem.Adapter->SurClicImage = [this, ecartRem](int, TEntiteId &E) {
        auto &r = static_cast<TRemuneration &>(E);
        if (FLectureSeule || !r.OrigineProd())
            return;
        Rem.Adapter->PosChanging();
        if (!ecartRem(r))
            return;
        const auto n = [](double V) { return QELFormater::Nombre(V, atcMonnetaire); };
        if (QelMessageDlg::Afficher(
                u"Voulez-vous reprendre les valeurs calculées ?\nNombre d'heures : %1\n"
                "Montant : %2\n[FP] Taux rémun. position statutaire : %3\nTaux de conduite "
                "centrale nucléaire : %4\nTaux de majoration résidentielle : %5\nTaux de "
                "rémunération cotisée : %6"_s.arg(n(r.HSuppCalc()), n(r.MontantCalc()),
                                                  n(r.FpTxRemPosStatutCalc()), n(r.TxCondCentNuclCalc()),
                                                  n(r.TxMajResidCalc()), n(r.TxRemCotCalc())),
                mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
            return;
        r.RestaurerValsProd();
        FCache->Service()->SauverRemuneration(r);
        r.SetEstModifie(false);
        Rem.Adapter->Refresh();
    };
    Rem.Adapter->SurAvantScroll = [this] {
        auto *r = static_cast<TRemuneration *>(Rem.Adapter->Current());
        if (!r)
            return true;
        QString message;
        int colonne = 0;
        if (r->TypeRem().isEmpty())
            message = MessageType;
        else if (DateVide(r->DateDeb()))
            std::tie(message, colonne) = std::pair(u"Veuillez renseigner la date de début."_s, 1);
        else if (DateVide(r->DateFin()))
            std::tie(message, colonne) = std::pair(u"Veuillez renseigner la date de fin."_s, 2);
        if (message.isEmpty())
            return true;
        PageControlVersement->setCurrentWidget(TabItemGestionRemuneration);
        QelMessageDlg::Afficher(message, mtWarning, {mbOK}, 0, mrOk);
        Rem.Adapter->OuvrirEditeur(colonne);
        return false;
    };
    // A remuneration of type 002 is stored at once, so that its activities can follow.
    Rem.Adapter->SurCelluleModifiee = [this](int Colonne, TEntiteId &E) {
        if (Colonne == 0 && static_cast<TRemuneration &>(E).TypeRem() == u"002"_s)
            QMetaObject::invokeMethod(
                this, [this] { Executer([this] { Rem.Adapter->PosChanging(); }); }, Qt::QueuedConnection);
    };
    for (auto *crochet :
         {&Rem.Adapter->SurApresScroll, &Rem.Adapter->SurApresRefresh, &Rem.Adapter->SurApresPost}) {
        const auto avant = *crochet;
        *crochet = [this, avant] {
            avant();
            ChargerActivites();
        };
    }

    BrancherService<TActivite>(Activite.Adapter, &S::SauverActivite, &S::AjouterActivite,
                               &S::SupprimerActivite);
    Configurer(Activite, TabItemGestionRemuneration,
               u"Êtes-vous sûr de vouloir %s la ligne de détail de la rémunération ?"_s, u"TypeAct"_s,
               MessageType);
    prod(Activite, [](const TEntiteId &E) { return static_cast<const TActivite &>(E).OrigineProd(); });
    Activite.Adapter->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne > 2 || (Colonne <= 1 && static_cast<TActivite &>(E).OrigineProd());
    };
    Activite.Adapter->SurNouveau = [this](TEntiteId &E) {
        if (TEntiteId *r = Rem.Adapter->Current())
            static_cast<TActivite &>(E).SetRemunerationId(r->Id());
    };

    // The lists of one amount (column Montant): a production row keeps what precedes its amount, and
    // shows the mark when its amount was entered otherwise than computed.
    const auto montantUnique = [&](TBlocListe &Bloc, auto Type, int Montant) {
        using T = typename decltype(Type)::type;
        prod(Bloc, [](const TEntiteId &E) { return static_cast<const T &>(E).OrigineProd(); });
        marque(Bloc, [](const TEntiteId &E) {
            const auto &x = static_cast<const T &>(E);
            return x.Montant() != x.MontantCalc();
        });
        Bloc.Adapter->SurLectureSeule = [Montant](int Colonne, TEntiteId &E) {
            return Colonne > Montant || (Colonne < Montant && static_cast<T &>(E).OrigineProd());
        };
    };

    // Bonuses, gross and net incomes: one pattern.
    BrancherService<TPrime>(Prime.Adapter, &S::SauverPrime, &S::AjouterPrime, &S::SupprimerPrime);
    Configurer(Prime, TabItemGestionPrime, u"Êtes-vous sûr de vouloir %s la prime ?"_s, u"TypePrime"_s,
               u"Le type de prime doit être renseigné."_s);
    montantUnique(Prime, std::type_identity<TPrime>(), 4);
    Prime.Adapter->SurNouveau = [this](TEntiteId &E) {
        auto &p = static_cast<TPrime &>(E);
        p.SetVersementId(FVersement->Id());
        p.SetDateDebRatt(PremierJour());
        p.SetDateFinRatt(DernierJour());
        p.SetDateVersOrigine(FVersement->Date());
    };

    BrancherService<TRevenuBrut>(Revenu.Adapter, &S::SauverRevenuBrut, &S::AjouterRevenuBrut,
                                 &S::SupprimerRevenuBrut);
    Configurer(Revenu, TabItemGestionRevenuBrut, u"Êtes-vous sûr de vouloir %s la ligne de revenu brut ?"_s,
               u"TypeRevenu"_s, MessageType);
    montantUnique(Revenu, std::type_identity<TRevenuBrut>(), 3);
    Revenu.Adapter->SurNouveau = [this](TEntiteId &E) {
        auto &r = static_cast<TRevenuBrut &>(E);
        r.SetVersementId(FVersement->Id());
        r.SetDateDebRatt(PremierJour());
        r.SetDateFinRatt(DernierJour());
    };

    BrancherService<TRevenuNet>(RevenuNet.Adapter, &S::SauverRevenuNet, &S::AjouterRevenuNet,
                                &S::SupprimerRevenuNet);
    Configurer(RevenuNet, TabItemRevenuNet,
               u"Êtes-vous sûr de vouloir %s la ligne de l'élément de revenu net ?"_s, u"TypeRevenu"_s,
               MessageType);
    montantUnique(RevenuNet, std::type_identity<TRevenuNet>(), 3);
    RevenuNet.Adapter->SurNouveau = [this](TEntiteId &E) {
        auto &r = static_cast<TRevenuNet &>(E);
        r.SetVersementId(FVersement->Id());
        r.SetDateDeb(PremierJour());
        r.SetDateFin(DernierJour());
    };
    // The single-amount lists take their computed amount back on a click of the mark.
    for (TBlocListe *bloc : {&Prime, &Revenu, &RevenuNet}) {
        TAdapterListeEntites *a = bloc->Adapter;
        a->SurClicImage = [this, a](int, TEntiteId &E) {
            if (FLectureSeule || !a->EstOrigineProd(E))
                return;
            a->PosChanging();
            const TProprieteEntite &saisi = a->Classe().Propriete(u"MontantSaisi");
            if (!saisi.Lire(E).isValid())
                return;
            const double calc = a->Classe().Propriete(u"MontantCalc").Lire(E).toDouble();
            if (QelMessageDlg::Afficher(u"Voulez-vous reprendre les valeurs calculées ?\nMontant : %1"_s.arg(
                                            QELFormater::Nombre(calc, atcMonnetaire)),
                                        mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
                return;
            saisi.Ecrire(E, QVariant());
            a->Sauver(E);
            E.SetEstModifie(false);
            a->Refresh();
        };
    }

    // Liable bases, their components and contributions: stored only when complete.
    TAdapterListeEntites *b = BaseAssujettie.Adapter;
    BrancherService<TBaseAssujettie>(b, &S::SauverBaseAssujettie, &S::AjouterBaseAssujettie,
                                     &S::SupprimerBaseAssujettie);
    Configurer(BaseAssujettie, TabItemGestionBaseAssujettie,
               u"Êtes-vous sûr de vouloir %s la base assujettie ?"_s, {}, {});
    montantUnique(BaseAssujettie, std::type_identity<TBaseAssujettie>(), 5);
    b->EstComplet = [](const TEntiteId &E) {
        const auto &x = static_cast<const TBaseAssujettie &>(E);
        return !x.Code().isEmpty() && !DateVide(x.DateDebRatt()) && !DateVide(x.DateFinRatt());
    };
    b->SurNouveau = [this](TEntiteId &E) {
        auto &x = static_cast<TBaseAssujettie &>(E);
        x.SetVersementId(FVersement->Id());
        x.SetDateDebRatt(PremierJour());
        x.SetDateFinRatt(DernierJour());
    };
    b->SurAvantScroll = [this] {
        auto *x = static_cast<TBaseAssujettie *>(BaseAssujettie.Adapter->Current());
        if (!x)
            return true;
        if (x->Code().isEmpty()) {
            PageControlVersement->setCurrentWidget(TabItemGestionBaseAssujettie);
            QelMessageDlg::Afficher(u"Le type doit être renseigné !"_s, mtWarning, {mbOK}, 0, mrOk);
            BaseAssujettie.Adapter->OuvrirEditeur(0);
            return false;
        }
        try {
            ChargerListesBases();
        } catch (const Exception &e) {
            QelMessageDlg::Afficher(e.Message(), mtError, {mbOK}, 0, mrOk);
            return false;
        }
        return true;
    };
    for (auto *crochet : {&b->SurApresScroll, &b->SurApresRefresh}) {
        const auto avant = *crochet;
        *crochet = [this, avant] {
            avant();
            ChargerSousBases();
        };
    }
    {
        const auto avant = b->SurApresPost;
        b->SurApresPost = [this, avant] {
            avant();
            if (TEntiteId *x = BaseAssujettie.Adapter->Current(); x && x->Id() != 0)
                RecalculerBase(*x);
            ChargerSousBases();
        };
    }

    TAdapterListeEntites *c = CpltBA.Adapter;
    BrancherService<TCpltBaseAssujettie>(c, &S::SauverCpltBaseAssujettie, &S::AjouterCpltBaseAssujettie,
                                         &S::SupprimerCpltBaseAssujettie);
    Configurer(CpltBA, TabItemGestionBaseAssujettie,
               u"Êtes-vous sûr de vouloir %s la ligne de composant de base assujettie ?"_s, u"TypeCba"_s,
               u"Le type doit être renseigné !"_s);
    montantUnique(CpltBA, std::type_identity<TCpltBaseAssujettie>(), 2);
    c->EstComplet = [](const TEntiteId &E) {
        const auto &x = static_cast<const TCpltBaseAssujettie &>(E);
        return x.BaseAssujettieId() != 0 && !x.TypeCba().isEmpty();
    };
    c->SurNouveau = [this](TEntiteId &E) {
        if (TEntiteId *x = BaseAssujettie.Adapter->Current())
            static_cast<TCpltBaseAssujettie &>(E).SetBaseAssujettieId(x->Id());
    };

    TAdapterListeEntites *k = CotPro.Adapter;
    BrancherService<TCotisationProportionnelle>(k, &S::SauverCotisationProportionnelle,
                                                &S::AjouterCotisationProportionnelle,
                                                &S::SupprimerCotisationProportionnelle);
    Configurer(CotPro, TabItemGestionBaseAssujettie,
               u"Êtes-vous sûr de vouloir %s la ligne de cotisation individuelle ?"_s, u"Code"_s,
               u"Le code doit être renseigné !"_s);
    prod(CotPro,
         [](const TEntiteId &E) { return static_cast<const TCotisationProportionnelle &>(E).OrigineProd(); });
    marque(CotPro, [](const TEntiteId &E) {
        const auto &x = static_cast<const TCotisationProportionnelle &>(E);
        return x.AssMontant() != x.AssMontantCalc() || x.CotMontant() != x.CotMontantCalc() ||
               x.TxCot() != x.TxCotCalc();
    });
    k->EstComplet = [this](const TEntiteId &E) {
        const auto &x = static_cast<const TCotisationProportionnelle &>(E);
        const auto *base = static_cast<TBaseAssujettie *>(BaseAssujettie.Adapter->Current());
        const bool organisme = x.DeclarationContratCaisseId() != 0 ||
                               (base && base->Id() == x.BaseAssujettieId() && base->AffiliationPrevId() != 0);
        return x.BaseAssujettieId() != 0 && !x.Code().isEmpty() && organisme;
    };
    k->SurLectureSeule = [this](int Colonne, TEntiteId &E) {
        const auto &x = static_cast<TCotisationProportionnelle &>(E);
        if (Colonne > 6 || (Colonne < 4 && x.OrigineProd()))
            return true;
        // The organism of a complementary base is the base's.
        const auto *base = static_cast<TBaseAssujettie *>(BaseAssujettie.Adapter->Current());
        return Colonne == 1 && base && base->AffiliationPrevId() != 0;
    };
    k->SurNouveau = [this](TEntiteId &E) {
        if (TEntiteId *x = BaseAssujettie.Adapter->Current())
            static_cast<TCotisationProportionnelle &>(E).SetBaseAssujettieId(x->Id());
    };
    {
        const auto avant = k->SurApresPost;
        k->SurApresPost = [this, avant] {
            avant();
            if (TEntiteId *x = CotPro.Adapter->Current(); x && x->Id() != 0 && !x->EstModifie())
                RecalculerCotisation(*x);
        };
    }
    for (TBlocListe *bloc : {&BaseAssujettie, &CpltBA, &CotPro}) {
        TAdapterListeEntites *a = bloc->Adapter;
        a->SurClicImage = [this, a](int, TEntiteId &E) {
            if (FLectureSeule || !a->EstOrigineProd(E))
                return;
            a->PosChanging();
            if (auto *cot = dynamic_cast<TCotisationProportionnelle *>(&E)) {
                if (!cot->AssMontantSaisi().ContientValeur() && !cot->CotMontantSaisi().ContientValeur() &&
                    !cot->TxCotSaisi().ContientValeur())
                    return;
                if (QelMessageDlg::Afficher(
                        u"Voulez-vous reprendre les valeurs calculées ?\nMontant d'assiette : "
                        "%1\nTaux : %2\nMontant de cotisation : %3"_s.arg(
                            QELFormater::Nombre(cot->AssMontantCalc(), atcMonnetaire),
                            QELFormater::NombreFixe(cot->TxCotCalc(), 3),
                            QELFormater::Nombre(cot->CotMontantCalc(), atcMonnetaire)),
                        mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
                    return;
                cot->SetAssMontant(cot->AssMontantCalc());
                cot->SetTxCot(cot->TxCotCalc());
                cot->SetCotMontant(cot->CotMontantCalc());
            } else {
                const TProprieteEntite &saisi = a->Classe().Propriete(u"MontantSaisi");
                if (!saisi.Lire(E).isValid())
                    return;
                if (QelMessageDlg::Afficher(
                        u"Voulez-vous reprendre les valeurs calculées ?\nMontant : %1"_s.arg(
                            a->Classe().Propriete(u"MontantCalc").Lire(E).toDouble(), 0, 'f', 2),
                        mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
                    return;
                saisi.Ecrire(E, QVariant());
            }
            a->Sauver(E);
            E.SetEstModifie(false);
            a->Refresh();
        };
    }

    // Regularisations and wrongful affiliations: no computed values.
    BrancherService<TRegularisationPas>(RegularisationPas.Adapter, &S::SauverRegularisationPas,
                                        &S::AjouterRegularisationPas, &S::SupprimerRegularisationPas);
    Configurer(RegularisationPas, TabItemRegularisationPas, u"Voulez-vous supprimer cette régularisation ?"_s,
               {}, {});
    {
        // An update of a stored regularisation changes what the tax administration is paid.
        TAdapterListeEntites *r = RegularisationPas.Adapter;
        const auto sauver = r->Sauver;
        r->Sauver = [this, sauver](TEntiteId &E) {
            sauver(E);
            MettreAJourVersementOpsDgfip();
        };
        r->SurNouveau = [this](TEntiteId &E) {
            static_cast<TRegularisationPas &>(E).SetVersementId(FVersement->Id());
        };
        r->SurLectureSeule = [](int Colonne, TEntiteId &) { return Colonne > 10; };
    }
    BrancherService<TPerAffilRetraiteATort>(PerAffilRetraiteATort.Adapter, &S::SauverPerAffilRetraiteATort,
                                            &S::AjouterPerAffilRetraiteATort,
                                            &S::SupprimerPerAffilRetraiteATort);
    Configurer(PerAffilRetraiteATort, TabItemAffilATort,
               u"Voulez-vous supprimer la période d'affiliation à tort ?"_s, {}, {});
    PerAffilRetraiteATort.Adapter->SurNouveau = [this](TEntiteId &E) {
        auto &p = static_cast<TPerAffilRetraiteATort &>(E);
        p.SetVersementId(FVersement->Id());
        p.SetDateDeb(PremierJour());
        p.SetDateFin(DernierJour());
    };
    for (auto *crochet :
         {&PerAffilRetraiteATort.Adapter->SurApresScroll, &PerAffilRetraiteATort.Adapter->SurApresRefresh,
          &PerAffilRetraiteATort.Adapter->SurApresPost, &PerAffilRetraiteATort.Adapter->SurApresDelete}) {
        const auto avant = *crochet;
        *crochet = [this, avant] {
            avant();
            ChargerBasesRetraiteATort();
        };
    }
    BrancherService<TBaseAssujRetraiteATort>(BaseAssujRetraiteATort.Adapter, &S::SauverBaseAssujRetraiteATort,
                                             &S::AjouterBaseAssujRetraiteATort,
                                             &S::SupprimerBaseAssujRetraiteATort);
    Configurer(BaseAssujRetraiteATort, TabItemAffilATort,
               u"Voulez-vous supprimer la base assujettie déclarée à tort ?"_s, u"Code"_s,
               u"Le code doit être renseigné !"_s);
    BaseAssujRetraiteATort.Adapter->SurNouveau = [this](TEntiteId &E) {
        auto &x = static_cast<TBaseAssujRetraiteATort &>(E);
        if (const auto *p = static_cast<TPerAffilRetraiteATort *>(PerAffilRetraiteATort.Adapter->Current())) {
            x.SetPerAffilRetraiteATortId(p->Id());
            x.SetDateDebRatt(p->DateDeb());
            x.SetDateFinRatt(p->DateFin());
        }
    };
    BrancherService<TBaseAssujRegVieillATort>(
        BaseAssujRegVieillATort.Adapter, &S::SauverBaseAssujRegVieillATort,
        &S::AjouterBaseAssujRegVieillATort, &S::SupprimerBaseAssujRegVieillATort);
    Configurer(BaseAssujRegVieillATort, TabItemMalVieillATort,
               u"Voulez-vous supprimer la base assujettie déclarée à tort ?"_s, u"Code"_s,
               u"Le code doit être renseigné !"_s);
    BaseAssujRegVieillATort.Adapter->SurNouveau = [this](TEntiteId &E) {
        static_cast<TBaseAssujRegVieillATort &>(E).SetVersementId(FVersement->Id());
    };

    // The production rows' lists read "La ligne ... est exclue !" in their first column once excluded.
    for (TBlocListe *bloc : {&Activite, &BaseAssujettie, &CpltBA, &CotPro}) {
        TAdapterListeEntites *a = bloc->Adapter;
        const auto avant = a->SurTexteAffichage;
        a->SurTexteAffichage = [a, avant](int Colonne, TEntiteId &E, QString &Texte) {
            if (avant)
                avant(Colonne, E, Texte);
            if (Colonne == 0 && a->Classe().Propriete(u"Exclure").Lire(E).toBool())
                Texte = u"La ligne "_s + Texte + u" est exclue !"_s;
        };
    }

    const auto bouton = [this](TXPBitBtn *Bouton, void (TFrameVersementDsn::*Action)()) {
        connect(Bouton, &QAbstractButton::clicked, this,
                [this, Action] { Executer([this, Action] { (this->*Action)(); }); });
    };
    bouton(Rem.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutRemClick);
    bouton(Activite.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutActClick);
    bouton(Prime.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutPrimeClick);
    bouton(Revenu.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutRevenuClick);
    bouton(RevenuNet.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutEltRevenuNetClick);
    bouton(BaseAssujettie.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutBAClick);
    bouton(CpltBA.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutCpltBAClick);
    bouton(CotPro.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutCotProClick);
    bouton(RegularisationPas.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutRegPasClick);
    bouton(PerAffilRetraiteATort.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutPerAffilRetraiteATortClick);
    bouton(BaseAssujRetraiteATort.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutBaseAssujRetraiteATortClick);
    bouton(BaseAssujRegVieillATort.Ajouter, &TFrameVersementDsn::XPBitBtnAjoutBaseAssujRegVieillATortClick);
}

TDateTime TFrameVersementDsn::PremierJour() const
{
    const QDate mois = DateSerial::ToQDate(FDsn->DateMois());
    return DateSerial::FromQDate(QDate(mois.year(), mois.month(), 1));
}

TDateTime TFrameVersementDsn::DernierJour() const
{
    const QDate mois = DateSerial::ToQDate(FDsn->DateMois());
    return DateSerial::FromQDate(QDate(mois.year(), mois.month(), 1).addMonths(1).addDays(-1));
}

void TFrameVersementDsn::ChargerFrame(TCacheQelPaie *Cache, TVersement *Versement, TDsnDossier *Dsn,
                                      bool AutoriserCalculCaisse)
{
    if (!Cache || !Dsn || !Versement)
        throw Exception(u"Le versement et la dsn en cours doivent être renseignés."_s);
    if (Versement->DsnId() != Dsn->Id())
        throw Exception(u"L'identifiant de déclaration n'est pas cohérent."_s);
    ChargerDeclaration(Cache, Dsn);
    FVersement = Versement;
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    const qint64 dsnId = Dsn->Id();
    FDeclContrat = Cache->GetDeclarationsContrats(dsnId)->Trouver(
        [Versement](TDeclarationContrat *C) { return C->ContratId() == Versement->ContratId(); });
    FLignesService.clear();
    if (FDeclContrat)
        for (TLigneService *l : *Cache->GetLigneServices(dsnId))
            if (l->DeclarationContratId() == FDeclContrat->Id())
                FLignesService.append(l);
    if (auto *grille = qobject_cast<QTableView *>(Rem.Adapter->WidgetGrille()))
        grille->setColumnHidden(10, FLignesService.isEmpty());

    // The header.
    const QString nature = Dsn->Nature();
    EditDateVersement->SetDate(Versement->Date());
    MontrerNullable(EditMonnaieFiscal, Versement->NetFiscalSaisi());
    MontrerNullable(EditMonnaieVerse, Versement->NetVerseSaisi());
    MontrerNullable(EditMonnaieMttNonImposable, Versement->MttNonImposableSaisi());
    MontrerNullable(EditMonnaieMttAbattFiscal, Versement->MttAbattementFiscalSaisi());
    MontrerNullable(EditMonnaieMttSoumisPas, Versement->MttSoumisPasSaisi());
    EditMonnaieFiscalCalc->SetMontant(Currency::FromDouble(Versement->NetFiscalCalc()));
    EditMonnaieVerseCalc->SetMontant(Currency::FromDouble(Versement->NetVerseCalc()));
    EditMonnaieMttNonImposableCalc->SetMontant(Currency::FromDouble(Versement->MttNonImposableCalc()));
    EditMonnaieMttAbattFiscalCalc->SetMontant(Currency::FromDouble(Versement->MttAbattementFiscalCalc()));
    EditMonnaieMttSoumisPasCalc->SetMontant(Currency::FromDouble(Versement->MttSoumisPasCalc()));
    EditNumero->setText(QString::number(Versement->Numero()));
    EditMonnaieTauxPas->SetMontant(Currency::FromDouble(Versement->TauxPas()));
    EditIdTauxPas->setText(Versement->IdTauxPas());
    EditMonnaieMttPas->SetMontant(Currency::FromDouble(Versement->MttPas()));
    ChargerListeEditChoixListe(EditTypeTauxPas, *Cache, u"S21.G00.50.007"_s);
    EditTypeTauxPas->SetCode(Versement->TypeTauxPas());
    ChargerListeEditChoixListe(QELEditChoixListeMoisRattacheFCTU, *Cache, u"S21.G00.50.020"_s);
    const bool fctu = nature == u"07"_s;
    QELEditChoixListeMoisRattacheFCTU->SetCode(
        fctu ? (Versement->MoisRattacheFCTU().isEmpty() ? u"01"_s : Versement->MoisRattacheFCTU())
             : QString());
    const bool prod = Versement->OrigineProd();
    for (const char16_t *nom :
         {u"EditMonnaieFiscalCalc", u"EditMonnaieVerseCalc", u"EditMonnaieMttNonImposableCalc",
          u"EditMonnaieMttAbattFiscalCalc", u"EditMonnaieMttSoumisPasCalc", u"LabelFiscalCalc",
          u"LabelVerseCalc", u"LabelMttNonImposableCalc", u"LabelMttAbattFiscalCalc",
          u"LabelMttSoumisPasCalc"})
        if (QWidget *w = TrouverControle(QString::fromUtf16(nom)))
            w->setVisible(prod);
    const QString suffixe = prod ? u" saisie"_s : QString();
    const QString suffixeM = prod ? u" saisi"_s : QString();
    LabelFiscal->setText(u"Rémunération nette fiscale"_s + suffixe);
    LabelVerse->setText(u"Rémunération nette versée"_s + suffixe);
    LabelMttNonImposable->setText(u"Montant de la part non imposable"_s + suffixeM);
    LabelMttAbattFiscal->setText(u"Montant abattement sur base fiscale"_s + suffixeM);
    LabelMttSoumisPas->setText(u"Montant soumis au PAS"_s + suffixeM);
    GroupBoxVersement->setEnabled(!FLectureSeule);
    EditTypeTauxPas->setEnabled(!FLectureSeule);
    QELEditChoixListeMoisRattacheFCTU->setVisible(fctu);
    QELEditChoixListeMoisRattacheFCTU->setEnabled(fctu && !FLectureSeule);
    LabelNumero->setText(fctu ? u"Numéro du versement / Mensuelle de rattach."_s : u"Numéro du versement"_s);
    EditNumero->setFixedWidth(fctu ? 40 : 100);

    // The lists: the value lists first, then the rows.
    const auto valeurs = [Cache](TBlocListe &Bloc, int Colonne, const QString &Rubrique) {
        Bloc.Adapter->SetListeValeurs(Colonne, ListeCodes(*Cache, Rubrique));
    };
    valeurs(Rem, 0, u"S21.G00.51.011"_s);
    valeurs(Activite, 0, u"S21.G00.53.001"_s);
    valeurs(Activite, 1, u"S21.G00.53.003"_s);
    valeurs(Prime, 0, u"S21.G00.52.001"_s);
    valeurs(RevenuNet, 0, u"S21.G00.58.003"_s);
    valeurs(Revenu, 0, u"S21.G00.54.001"_s);
    valeurs(BaseAssujettie, 0, u"S21.G00.78.001"_s);
    valeurs(CpltBA, 0, u"S21.G00.79.001"_s);
    valeurs(CotPro, 0, u"S21.G00.81.001"_s);
    valeurs(RegularisationPas, 1, u"S21.G00.56.002"_s);
    valeurs(BaseAssujRetraiteATort, 0, u"S21.G00.84.001"_s);
    valeurs(BaseAssujRegVieillATort, 0, u"S21.G00.95.001"_s);
    auto *caisses = Cache->GetDeclarationsCaisses(dsnId);
    QStringList organismes;
    for (TDeclarationContratCaisse *dcc : *Cache->GetDeclarationsContratsCaisses(dsnId)) {
        const TDeclarationCaisse *dc = caisses->Trouver(dcc->DeclarationCaisseId());
        organismes.append(QString::number(dcc->Id()) + u"="_s + (dc ? dc->Libelle() : QString()));
    }
    CotPro.Adapter->SetListeValeurs(1, organismes);

    const qint64 id = Versement->Id();
    auto *rems = Cache->GetRemunerations(dsnId);
    rems->Sort([](const TRemuneration *A, const TRemuneration *B) {
        return A->TypeRem().compare(B->TypeRem(), Qt::CaseInsensitive);
    });
    Lier(Rem, rems, [id](TRemuneration *R) { return R->VersementId() == id; });
    Lier(Prime, Cache->GetPrimes(dsnId), [id](TPrime *P) { return P->VersementId() == id; });
    auto *revenus = Cache->GetRevenusBruts(dsnId);
    revenus->Sort([](const TRevenuBrut *A, const TRevenuBrut *B) {
        const int jour = int(std::floor(A->DateDebRatt())) - int(std::floor(B->DateDebRatt()));
        return jour != 0 ? jour : A->TypeRevenu().compare(B->TypeRevenu(), Qt::CaseInsensitive);
    });
    Lier(Revenu, revenus, [id](TRevenuBrut *R) { return R->VersementId() == id; });

    const bool n01 = nature == u"01"_s;
    const bool n07 = nature == u"07"_s;
    const auto montrer = [this](QWidget *Onglet, bool Visible) {
        PageControlVersement->setTabVisible(PageControlVersement->indexOf(Onglet), Visible);
        return Visible;
    };
    if (montrer(TabItemRegularisationPas, n01))
        Lier(RegularisationPas, Cache->GetRegularisationPass(dsnId),
             [id](TRegularisationPas *R) { return R->VersementId() == id; });
    else
        RegularisationPas.Adapter->SetActive(false);
    if (montrer(TabItemGestionBaseAssujettie, n01 || n07)) {
        // The organisms of the complementary bases: the contract's affiliations to a complementary fund.
        QStringList affiliations;
        if (FDeclContrat) {
            auto *dccs = Cache->GetDeclarationsContratsCaisses(dsnId);
            for (TAffiliationPrev *a : *Cache->GetAffiliationsPrevs(dsnId)) {
                if (a->DeclarationContratId() != FDeclContrat->Id())
                    continue;
                const TDeclarationContratCaisse *dcc = dccs->Trouver(a->DeclarationContratCaisseId());
                const TDeclarationCaisse *dc = dcc ? caisses->Trouver(dcc->DeclarationCaisseId()) : nullptr;
                if (!dc || dc->TypeCaisse() != TCaisse::tcOrganismeComplementaire)
                    continue;
                affiliations.append(QString::number(a->Id()) + u"="_s + dc->Libelle() +
                                    (dcc->Reference().isEmpty() ? QString() : u" - "_s + dcc->Reference()));
            }
        }
        BaseAssujettie.Adapter->SetListeValeurs(1, affiliations);
        auto *bases = Cache->GetBasesAssujetties(dsnId);
        bases->Sort([](const TBaseAssujettie *A, const TBaseAssujettie *B) {
            return A->Code().compare(B->Code(), Qt::CaseInsensitive);
        });
        Lier(BaseAssujettie, bases, [id](TBaseAssujettie *B) { return B->VersementId() == id; });
    } else {
        BaseAssujettie.Adapter->SetActive(false);
        CpltBA.Adapter->SetActive(false);
        CotPro.Adapter->SetActive(false);
    }
    if (montrer(TabItemAffilATort, n01))
        Lier(PerAffilRetraiteATort, Cache->GetPerAffilRetraitesATort(dsnId),
             [id](TPerAffilRetraiteATort *P) { return P->VersementId() == id; });
    else {
        PerAffilRetraiteATort.Adapter->SetActive(false);
        BaseAssujRetraiteATort.Adapter->SetActive(false);
    }
    if (montrer(TabItemMalVieillATort, n01))
        Lier(BaseAssujRegVieillATort, Cache->GetBaseAssujRegVieillsATort(dsnId),
             [id](TBaseAssujRegVieillATort *B) { return B->VersementId() == id; });
    else
        BaseAssujRegVieillATort.Adapter->SetActive(false);
    if (montrer(TabItemRevenuNet, !n07)) {
        auto *nets = Cache->GetRevenusNets(dsnId);
        nets->Sort([](const TRevenuNet *A, const TRevenuNet *B) {
            const int jour = int(std::floor(A->DateDeb())) - int(std::floor(B->DateDeb()));
            return jour != 0 ? jour : A->TypeRevenu().compare(B->TypeRevenu(), Qt::CaseInsensitive);
        });
        Lier(RevenuNet, nets, [id](TRevenuNet *R) { return R->VersementId() == id; });
    } else {
        RevenuNet.Adapter->SetActive(false);
    }
    ChargerActivites();
    ChargerSousBases();
    ChargerBasesRetraiteATort();
    for (TBlocListe *bloc : std::as_const(FBlocs)) {
        bloc->Panel->setEnabled(!FLectureSeule);
        MettreAJourBoutons(*bloc);
    }
    ChargerActivites();
    const QSignalBlocker bloqueur(PageControlVersement);
    PageControlVersement->setCurrentWidget(TabItemGestionRemuneration);
    ActiverOnglet();
}

void TFrameVersementDsn::resizeEvent(QResizeEvent *Event)
{
    TFrameDsn::resizeEvent(Event);
    for (TBlocListe *bloc : {&BaseAssujettie, &CpltBA, &CotPro}) {
        TAdapterListeEntites *a = bloc->Adapter;
        int autres = 0;
        for (int c = 1; c < a->Colonnes().size(); ++c)
            autres += qMax(0, a->LargeurColonne(c));
        const int reste = width() - autres;
        a->SetLargeurColonne(0, reste < 155 ? 100 : reste - 55);
    }
}

void TFrameVersementDsn::Recharger()
{
    ChargerFrame(FCache, FVersement, FDsn, FAutoriserCalculCaisse);
}

QWidget *TFrameVersementDsn::OngletDe(const TBlocListe &Bloc) const
{
    for (QWidget *w = Bloc.Panel; w; w = w->parentWidget())
        if (PageControlVersement->indexOf(w) >= 0)
            return w;
    return nullptr;
}

void TFrameVersementDsn::ActiverOnglet()
{
    QWidget *actif = PageControlVersement->currentWidget();
    for (TBlocListe *bloc : std::as_const(FBlocs)) {
        const bool ici = OngletDe(*bloc) == actif;
        bloc->Panel->setEnabled(ici && !FLectureSeule);
        if (bloc->Adapter->WidgetGrille())
            bloc->Adapter->WidgetGrille()->setEnabled(ici);
    }
}

void TFrameVersementDsn::ChargerActivites()
{
    if (!FCache || !FDsn)
        return;
    auto *r = static_cast<TRemuneration *>(Rem.Adapter->Active() ? Rem.Adapter->Current() : nullptr);
    if (!r || r->Exclure()) {
        Activite.Adapter->SetActive(false);
        Activite.Ajouter->setEnabled(false);
        Activite.Groupe->hide();
        return;
    }
    const bool visible = r->TypeRem() == u"001"_s || r->TypeRem() == u"002"_s;
    Activite.Groupe->setVisible(visible);
    if (!visible)
        return;
    const qint64 id = r->Id();
    Lier(Activite, FCache->GetActivites(FDsn->Id()),
         [id](TActivite *A) { return A->RemunerationId() == id && id != 0; });
}

void TFrameVersementDsn::ChargerSousBases()
{
    if (!FCache || !FDsn)
        return;
    auto *b = static_cast<TBaseAssujettie *>(
        BaseAssujettie.Adapter->Active() ? BaseAssujettie.Adapter->Current() : nullptr);
    for (TBlocListe *bloc : {&CpltBA, &CotPro}) {
        if (!b || b->Exclure()) {
            bloc->Adapter->SetActive(false);
            bloc->Ajouter->setEnabled(false);
            bloc->Groupe->hide();
            continue;
        }
        bloc->Groupe->show();
    }
    if (!b || b->Exclure())
        return;
    const qint64 id = b->Id();
    Lier(CpltBA, FCache->GetCpltsBasesAssujetties(FDsn->Id()),
         [id](TCpltBaseAssujettie *C) { return C->BaseAssujettieId() == id && id != 0; });
    Lier(CotPro, FCache->GetCotisationsProportionnelles(FDsn->Id()),
         [id](TCotisationProportionnelle *C) { return C->BaseAssujettieId() == id && id != 0; });
    CpltBA.Ajouter->setEnabled(!FLectureSeule && id != 0);
    CotPro.Ajouter->setEnabled(!FLectureSeule && id != 0);
}

void TFrameVersementDsn::ChargerBasesRetraiteATort()
{
    if (!FCache || !FDsn)
        return;
    const TEntiteId *p =
        PerAffilRetraiteATort.Adapter->Active() ? PerAffilRetraiteATort.Adapter->Current() : nullptr;
    const qint64 id = p ? p->Id() : -1;
    Lier(BaseAssujRetraiteATort, FCache->GetBaseAssujRetraitesATort(FDsn->Id()),
         [id](TBaseAssujRetraiteATort *B) { return B->PerAffilRetraiteATortId() == id; });
    BaseAssujRetraiteATort.Ajouter->setEnabled(!FLectureSeule && p && p->Id() != 0);
}

void TFrameVersementDsn::ChargerListesBases()
{
    // Contributions, then components, of the current base: every row complete and stored.
    if (CotPro.Adapter->Active() && !CotPro.Groupe->isHidden())
        CotPro.Adapter->ValiderLignesEnAttente(MessageCotisation);
    if (CpltBA.Adapter->Active() && !CpltBA.Groupe->isHidden())
        CpltBA.Adapter->ValiderLignesEnAttente(MessageComposant);
}

void TFrameVersementDsn::Valider()
{
    if (!FVersement || !FDsn)
        return;
    if (DateVide(EditDateVersement->Date()))
        throw Exception(u"La date doit être renseignée."_s);
    if (FLectureSeule)
        return;
    // Everything read before anything is written: an amount that does not read stores nothing.
    const TDoubleNullable fiscal = LireNullable(EditMonnaieFiscal);
    const TDoubleNullable verse = LireNullable(EditMonnaieVerse);
    const TDoubleNullable nonImposable = LireNullable(EditMonnaieMttNonImposable);
    const TDoubleNullable abattement = LireNullable(EditMonnaieMttAbattFiscal);
    const TDoubleNullable soumis = LireNullable(EditMonnaieMttSoumisPas);
    for (TEditMonnaie *e : {EditMonnaieTauxPas, EditMonnaieMttPas})
        e->Valider();
    TVersement *v = FVersement;
    v->SetDate(EditDateVersement->Date());
    v->SetNetFiscalSaisi(fiscal);
    v->SetNetVerseSaisi(verse);
    v->SetMttNonImposableSaisi(nonImposable);
    v->SetMttAbattementFiscalSaisi(abattement);
    v->SetMttSoumisPasSaisi(soumis);
    v->SetNumero(EditNumero->text().toInt());
    v->SetTauxPas(EditMonnaieTauxPas->Montant().ToDouble());
    v->SetMttPas(EditMonnaieMttPas->Montant().ToDouble());
    v->SetTypeTauxPas(EditTypeTauxPas->Code());
    v->SetMoisRattacheFCTU(QELEditChoixListeMoisRattacheFCTU->Code());
    v->SetIdTauxPas(EditIdTauxPas->text());
    EnTransaction([&] {
        if (v->EstModifie()) {
            FCache->Service()->SauverVersement(*v);
            MettreAJourVersementOpsDgfip();
        }
        v->SetEstModifie(false);
        for (TBlocListe *bloc :
             {&Rem, &Prime, &CotPro, &PerAffilRetraiteATort, &Revenu, &CpltBA, &Activite, &BaseAssujettie,
              &BaseAssujRetraiteATort, &BaseAssujRegVieillATort, &RegularisationPas, &RevenuNet})
            if (bloc->Adapter->Active())
                bloc->Adapter->PosChanging();
        try {
            if (CotPro.Adapter->Active() && !CotPro.Groupe->isHidden())
                CotPro.Adapter->ValiderLignesEnAttente(MessageCotisation);
            if (BaseAssujettie.Adapter->Active()) {
                const auto avantScroll = BaseAssujettie.Adapter->SurAvantScroll;
                BaseAssujettie.Adapter->SurAvantScroll = nullptr;
                try {
                    BaseAssujettie.Adapter->ValiderLignesEnAttente(MessageBase);
                } catch (...) {
                    BaseAssujettie.Adapter->SurAvantScroll = avantScroll;
                    throw;
                }
                BaseAssujettie.Adapter->SurAvantScroll = avantScroll;
            }
            if (CpltBA.Adapter->Active() && !CpltBA.Groupe->isHidden())
                CpltBA.Adapter->ValiderLignesEnAttente(MessageComposant);
        } catch (const Exception &) {
            PageControlVersement->setCurrentWidget(TabItemGestionBaseAssujettie);
            throw;
        }
    });
}

void TFrameVersementDsn::MettreAJourVersementOpsDgfip()
{
    for (TDeclarationCaisse *dc : *FCache->GetDeclarationsCaisses(FDsn->Id()))
        if (dc->TypeCaisse() == TCaisse::tcDgfip)
            FCache->Service()->CalculerVersementsOpsDeclarationCaisse(*dc);
    FCache->InvaliderVersementsOps(FDsn->Id());
}

void TFrameVersementDsn::RecalculerBase(const TEntiteId &Base)
{
    if (!FAutoriserCalculCaisse)
        return;
    const auto &base = static_cast<const TBaseAssujettie &>(Base);
    const qint64 dsnId = FDsn->Id();
    auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    if (base.AffiliationPrevId() != 0) {
        const TAffiliationPrev *a = FCache->GetAffiliationsPrevs(dsnId)->Trouver(base.AffiliationPrevId());
        const TDeclarationContratCaisse *dcc = a ? dccs->Trouver(a->DeclarationContratCaisseId()) : nullptr;
        RecalculerVersementsCaisse(dcc ? caisses->Trouver(dcc->DeclarationCaisseId()) : nullptr);
        return;
    }
    // Without affiliation: the AGIRC-ARRCO funds its contributions name.
    QSet<qint64> fonds;
    for (const TCotisationProportionnelle *c : *FCache->GetCotisationsProportionnelles(dsnId))
        if (c->BaseAssujettieId() == base.Id())
            if (const TDeclarationContratCaisse *dcc = dccs->Trouver(c->DeclarationContratCaisseId()))
                fonds.insert(dcc->DeclarationCaisseId());
    for (TDeclarationCaisse *dc : *caisses)
        if (fonds.contains(dc->Id()) && dc->TypeCaisse() == TCaisse::tcAgircArrco)
            RecalculerVersementsCaisse(dc);
}

void TFrameVersementDsn::RecalculerCotisation(const TEntiteId &Cotisation)
{
    if (!FAutoriserCalculCaisse)
        return;
    const auto &cot = static_cast<const TCotisationProportionnelle &>(Cotisation);
    const qint64 dsnId = FDsn->Id();
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    qint64 dccId = cot.DeclarationContratCaisseId();
    if (dccId == 0)
        if (const TBaseAssujettie *b = FCache->GetBasesAssujetties(dsnId)->Trouver(cot.BaseAssujettieId()))
            if (const TAffiliationPrev *a =
                    FCache->GetAffiliationsPrevs(dsnId)->Trouver(b->AffiliationPrevId()))
                dccId = a->DeclarationContratCaisseId();
    if (const TDeclarationContratCaisse *dcc = dccs->Trouver(dccId))
        RecalculerVersementsCaisse(
            FCache->GetDeclarationsCaisses(dsnId)->Trouver(dcc->DeclarationCaisseId()));
}

// --- adding ---

void TFrameVersementDsn::NouvelleLigne(TBlocListe &Bloc, bool Poster)
{
    Bloc.Adapter->Append();
    if (Poster) {
        Bloc.Adapter->Post();
        Bloc.Adapter->Refresh();
    }
    Bloc.Adapter->OuvrirEditeur(0);
}

void TFrameVersementDsn::XPBitBtnAjoutRemClick()
{
    if (FLectureSeule)
        return;
    if (FLignesService.isEmpty())
        AjouterRemuneration(0);
    else
        PopupMenuAjoutRem->popup(QCursor::pos());
}

void TFrameVersementDsn::AjouterRemuneration(qint64 LigneServiceId)
{
    if (FLectureSeule || !FVersement)
        return;
    auto *r = static_cast<TRemuneration *>(Rem.Adapter->Append());
    r->SetVersementId(FVersement->Id());
    r->SetLigneServiceId(LigneServiceId);
    r->SetDateDeb(0);
    r->SetDateFin(0);
    Rem.Adapter->SetColonneCourante(0);
}

void TFrameVersementDsn::XPBitBtnAjoutActClick()
{
    if (FLectureSeule)
        return;
    if (Rem.Adapter->Active())
        Rem.Adapter->PosChanging();
    const TEntiteId *r = Rem.Adapter->Current();
    if (r && r->Id() != 0 && Activite.Adapter->Active()) {
        Activite.Adapter->Append();
        Activite.Adapter->Post();
    }
    if (Activite.Adapter->WidgetGrille())
        Activite.Adapter->WidgetGrille()->setFocus();
}

void TFrameVersementDsn::XPBitBtnAjoutPrimeClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(Prime, false);
}

void TFrameVersementDsn::XPBitBtnAjoutRevenuClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(Revenu, true);
}

void TFrameVersementDsn::XPBitBtnAjoutEltRevenuNetClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(RevenuNet, true);
}

void TFrameVersementDsn::XPBitBtnAjoutBAClick()
{
    if (FLectureSeule)
        return;
    ChargerListesBases();
    const auto avantScroll = BaseAssujettie.Adapter->SurAvantScroll;
    BaseAssujettie.Adapter->SurAvantScroll = nullptr;
    try {
        BaseAssujettie.Adapter->ValiderLignesEnAttente(MessageBase);
    } catch (...) {
        BaseAssujettie.Adapter->SurAvantScroll = avantScroll;
        throw;
    }
    BaseAssujettie.Adapter->SurAvantScroll = avantScroll;
    NouvelleLigne(BaseAssujettie, false);
}

void TFrameVersementDsn::XPBitBtnAjoutCpltBAClick()
{
    if (FLectureSeule)
        return;
    BaseAssujettie.Adapter->PosChanging();
    const TEntiteId *b = BaseAssujettie.Adapter->Current();
    if (!b || b->Id() == 0 || !CpltBA.Adapter->Active())
        return;
    NouvelleLigne(CpltBA, false);
}

void TFrameVersementDsn::XPBitBtnAjoutCotProClick()
{
    if (FLectureSeule)
        return;
    BaseAssujettie.Adapter->PosChanging();
    if (CotPro.Adapter->Active())
        CotPro.Adapter->ValiderLignesEnAttente(MessageCotisation);
    const TEntiteId *b = BaseAssujettie.Adapter->Current();
    if (!b || b->Id() == 0 || !CotPro.Adapter->Active())
        return;
    NouvelleLigne(CotPro, false);
}

void TFrameVersementDsn::XPBitBtnAjoutRegPasClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(RegularisationPas, true);
}

void TFrameVersementDsn::XPBitBtnAjoutPerAffilRetraiteATortClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(PerAffilRetraiteATort, true);
}

void TFrameVersementDsn::XPBitBtnAjoutBaseAssujRetraiteATortClick()
{
    const TEntiteId *p = PerAffilRetraiteATort.Adapter->Current();
    if (FLectureSeule || !p || p->Id() == 0)
        return;
    NouvelleLigne(BaseAssujRetraiteATort, true);
}

void TFrameVersementDsn::XPBitBtnAjoutBaseAssujRegVieillATortClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(BaseAssujRegVieillATort, true);
}
