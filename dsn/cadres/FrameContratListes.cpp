// The lists of the contract frame: notice periods, other suspensions, previously declared data,
// provident, complementary-retirement and wrongful affiliations, arduousness, seniority and service
// lines, and the embedded contract changes.
#include "base/Exception.h"
#include "dsn/cache/BindableDeclCtCaisse.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cadres/ControlesCadre.h"
#include "dsn/cadres/FrameContrat.h"
#include "dsn/cadres/FrameModifContratDsn.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/ArretTravail.h"
#include "model/entities/Caisse.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/Employeur.h"
#include "ui/buttons/XPBitBtn.h"

#include <QCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace ControlesCadre;

namespace {

// The fund types of complementary retirement, and of provident, mutual and insurance organisms.
const QList<int> TypesRetraite = {TCaisse::tcAgircArrco, TCaisse::tcCrpcen, TCaisse::tcCrpnpac,
                                  TCaisse::tcIrcantec,   TCaisse::tcMsa,    TCaisse::tcCnbf,
                                  TCaisse::tcCavec};
// TypesRetraite and TypesPrevoyance share no type. RetraiteComp and Prev are both filtered from
// the same affiliation list of the cache, so a type added to both would show one affiliation in
// two grids.
const QList<int> TypesPrevoyance = {TCaisse::tcOrganismeComplementaire};

// Dates share one width, and the title and cells are centred unless the caller passes false, as
// the notice periods do.
TColonneListe ColonneDate(const QString &Membre, const QString &Titre, bool Centre = true)
{
    return {Membre, Titre, 110, gclDate, Centre};
}

// A grid inside a scroll box keeps room for a few lines.
void Hauteur(TFrameDsn::TBlocListe &Bloc)
{
    Bloc.Adapter->WidgetGrille()->setMinimumHeight(130);
}

} // namespace

// Builds the controls only. BrancherListes attaches their behaviour and ChargerListesValeurs their
// choices, and both address columns by position in the lists below, so moving a column here means
// changing its number there. The tabs must already have a layout, since widgets are added to it
// directly.
void TFrameContrat::CreerOngletsListes()
{
    // Notice periods and other suspensions.
    Preavis = CreerBlocListe(TabSheetPreavis, QString(), NomsListe(u"Preavis"_s), TPreavis::ClasseStatique(),
                             {{u"TypePreavis"_s, u"Type"_s, 200, gclChoix},
                              ColonneDate(u"DateDeb"_s, u"Date de début"_s, false),
                              ColonneDate(u"DateFin"_s, u"Date de fin"_s, false)});
    // Column 0 is Motif and column 4 is FpPosDetach; these are the two that ChargerListesValeurs
    // fills with choices. Motif must stay first, because ExigerColonne reopens the editor on
    // column 0.
    Suspension = CreerBlocListe(TabSheetSuspension, QString(),
                                {{},
                                 u"PanelBtnSuspension"_s,
                                 u"XPBitBtnAjoutSusp"_s,
                                 u"XPBitBtnSupprSusp"_s,
                                 u"QELLiveGridSuspension"_s,
                                 u"AdapterBindSourceSuspension"_s},
                                TDeclarationSuspensionTravail::ClasseStatique(),
                                {{u"Motif"_s, {}, 150, gclChoix},
                                 ColonneDate(u"DateDeb"_s, u"Date de début"_s),
                                 ColonneDate(u"DateFin"_s, u"Date de fin"_s),
                                 {u"NbJourSusFrac"_s, u"Nb. jrs. frac."_s, 80, gclMontant},
                                 {u"FpPosDetach"_s, u"[FP] Pos. de détach."_s, 200, gclChoix}});

    // Organisms: complementary retirement, its wrongful affiliations, provident organisms.
    QWidget *organisme = TabSheetOrganisme;
    // The second column is bound to the id of a membership. The display hook set in BrancherListes
    // replaces that number with the fund's label.
    RetraiteComp =
        CreerBlocListe(organisme, u" Retraites complémentaires "_s,
                       NomsListe(u"IRC"_s, u"PanelBtnRetraiteComp"_s, u"XPBitBtnAjouterRetraiteComp"_s,
                                 u"XPBitBtnSupprRetraiteComp"_s, u"GroupBoxRetraiteComp"_s),
                       TAffiliationPrev::ClasseStatique(),
                       {{u"Option"_s, u"Code"_s, 512, gclChoix},
                        {u"DeclarationContratCaisseId"_s, u"Caisse"_s, 320, gclTexte}});
    // These lines belong to the current line of RetraiteComp, not directly to the contract:
    // ChargerAffilRetraiteATort fills the grid again each time that line changes.
    AffilRetraiteATort =
        CreerBlocListe(organisme, u" Affiliation à tort à un régime de retraite complémentaire "_s,
                       NomsListe(u"AffilRetraiteATort"_s, {}, u"XPBitBtnAjouterAffilRetraiteATort"_s,
                                 u"XPBitBtnSupprAffilRetraiteATort"_s, u"GroupBoxAffilRetraiteATort"_s),
                       TAffilRetraiteATort::ClasseStatique(),
                       {{u"Option"_s, u"Code"_s, 512, gclChoix},
                        {u"RefAdheEmployeur"_s, u"Ref. adh. emp."_s, 100, gclTexte}});
    // The first column holds a membership id, shown as the organism's label and reference. It is
    // locked, because the membership is picked in AjouterAffiliation before the line exists.
    Prev = CreerBlocListe(
        organisme, u" Prévoyances / Mutuelles / Assurances "_s,
        NomsListe(u"Prev"_s, {}, u"XPBitBtnAjouterPrev"_s, u"XPBitBtnSupprIp"_s, u"GroupBoxPrev"_s),
        TAffiliationPrev::ClasseStatique(),
        {{u"DeclarationContratCaisseId"_s, u"Organisme"_s, 300, gclTexte},
         {u"Option"_s, {}, 100, gclTexte},
         {u"Population"_s, {}, 100, gclTexte},
         {u"NbEnfant"_s, u"Nb. enfants à charge"_s, 140, gclEntier},
         {u"NbAd"_s, u"Nb. ayants-droit attachés contrat"_s, 200, gclEntier},
         {u"NbAdAdulte"_s, u"Nb. ayants-droit conj. / conc"_s, 200, gclEntier},
         {u"NbAdEnfant"_s, u"Nb. adh. enfants"_s, 100, gclEntier},
         {u"NbAdAutre"_s, u"Nb. autres adh."_s, 100, gclEntier},
         {u"IdTech"_s, u"Id. technique"_s, 90, gclTexte},
         ColonneDate(u"DateDeb"_s, u"Date de début"_s),
         ColonneDate(u"DateFin"_s, u"Date de fin"_s)});
    // The message sits in the button panel rather than in the grid, so it can show while
    // ChargerPrevoyances hides the empty grid.
    LabelAucunePrev =
        Libelle(Prev.Panel, u"LabelAucunePrev"_s,
                u"Ce contrat n'est rattaché à aucun organisme de prévoyance, mutuelle, ou assurance"_s);
    Prev.Panel->layout()->addWidget(LabelAucunePrev);
    // This loop sets the order on the tab: provident first, then retirement, then the wrongful
    // affiliations just under the retirement lines they depend on.
    for (TBlocListe *b : {&Prev, &RetraiteComp, &AffilRetraiteATort})
        organisme->layout()->addWidget(b->Groupe);
    // Left empty here: ConstruireMenuRetraite fills it from the code list, which needs the cache.
    // The add button of RetraiteComp opens it.
    PopupMenuListeRetraiteComp = new QMenu(this);
    PopupMenuListeRetraiteComp->setObjectName(u"PopupMenuListeRetraiteComp"_s);

    // Divers: arduousness.
    Penibilite = CreerBlocListe(TabSheetDivers, u"Compte professionnel de prévention"_s,
                                NomsListe(u"Penibilite"_s, {}, {}, {}, u"GroupBoxPenibilite"_s),
                                TPenibilite::ClasseStatique(),
                                {{u"Facteur"_s, u"Facteur d'exposition"_s, 400, gclChoix},
                                 {u"AnneeRatt"_s, u"Année de rattachement"_s, 140, gclEntier}});
    TabSheetDivers->layout()->addWidget(Penibilite.Groupe);

    // Seniority and service lines.
    Anciennete = CreerBlocListe(TabSheetAnciennete, QString(),
                                {{},
                                 u"PanelBoutonsAnc"_s,
                                 u"XPBitBtnAjoutAnc"_s,
                                 u"XPBitBtnSupprAnc"_s,
                                 u"QELLiveGridAnc"_s,
                                 u"AdapterBindSourceAnciennete"_s},
                                TAnciennete::ClasseStatique(),
                                {{u"TypeAnc"_s, u"Type"_s, 80, gclChoix},
                                 {u"Unite"_s, u"Unité"_s, 120, gclChoix},
                                 {u"Valeur"_s, {}, 80, gclEntier}});
    // Counting from 0, the choice columns are 2, 3, 6, 8 and 12. Column 12, LieuTravailId, is also
    // tested by number in the display hook of BrancherListes.
    LigneService = CreerBlocListe(TabSheetLigneService, QString(),
                                  NomsListe(u"LigneService"_s, {}, u"XPBitBtnAjouterLigneService"_s,
                                            u"XPBitBtnSupprimerLigneService"_s),
                                  TLigneService::ClasseStatique(),
                                  {ColonneDate(u"DateDebut"_s, u"Début"_s),
                                   ColonneDate(u"DateFin"_s, u"Fin"_s),
                                   {u"GenreNavigation"_s, u"Genre de navigation"_s, 200, gclChoix},
                                   {u"QuotTrav"_s, u"Unité de quotité de travail"_s, 200, gclChoix},
                                   {u"TpsTvl"_s, u"Quotité de travail"_s, 120, gclMontant},
                                   {u"TpsTvlRef"_s, u"Quotité travail de réf."_s, 120, gclMontant},
                                   {u"Modalite"_s, u"Modalité"_s, 150, gclChoix},
                                   {u"CatClass"_s, u"Cat. de classement"_s, 120, gclEntier},
                                   {u"CatService"_s, u"Catégorie de service"_s, 200, gclChoix},
                                   {u"LibEmploi"_s, u"Libellé d'emploi"_s, 200, gclTexte},
                                   {u"Numero"_s, u"Numéro"_s, 76, gclTexte},
                                   {u"CpNonPris"_s, u"CP non pris"_s, 76, gclMontant},
                                   {u"LieuTravailId"_s, u"Lieu de travail"_s, 100, gclChoix},
                                   ColonneDate(u"DateFinPrev"_s, u"Fin prévisionnelle"_s)});
    // No panel name was passed to NomsListe above, so the panel is named here.
    LigneService.Panel->setObjectName(u"PanelBtnLigneService"_s);
    XPBitBtnLsLieuTravail = new TXPBitBtn(u"Gestion des lieux de travail ..."_s, LigneService.Panel);
    XPBitBtnLsLieuTravail->setObjectName(u"XPBitBtnLsLieuTravail"_s);
    LigneService.Panel->layout()->addWidget(XPBitBtnLsLieuTravail);
    connect(XPBitBtnLsLieuTravail, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnLsLieuTravailClick(); }); });

    // Changes.
    FFrameModifCt = new TFrameModifContratDSN(TabSheetModifContrat);
    TabSheetModifContrat->layout()->addWidget(FFrameModifCt);

    // Previously declared data.
    PanelDonneesPreceDecl = new QWidget(TabSheetDonneesPreceDecl);
    PanelDonneesPreceDecl->setObjectName(u"PanelDonneesPreceDecl"_s);
    auto *grille = new QGridLayout(PanelDonneesPreceDecl);
    EditSIRETContratPrec = Edit(PanelDonneesPreceDecl, u"EditSIRETContratPrec"_s, 14);
    // Only digits can be typed, from none up to 14. An empty or partly typed number is acceptable
    // to the validator, so it does not enforce a full length.
    EditSIRETContratPrec->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"\\d{0,14}"_s), EditSIRETContratPrec));
    EditNumContratDeclPrec = Edit(PanelDonneesPreceDecl, u"EditNumContratDeclPrec"_s, 20);
    Placer(grille,
           Libelle(PanelDonneesPreceDecl, u"LabelSIRETContratPrec"_s,
                   u"SIRET déclarant le contrat précédemment"_s),
           EditSIRETContratPrec);
    Placer(grille,
           Libelle(PanelDonneesPreceDecl, u"LabelNumContratDeclPrec"_s,
                   u"Numéro du contrat déclaré précédemment"_s),
           EditNumContratDeclPrec);
    TabSheetDonneesPreceDecl->layout()->addWidget(PanelDonneesPreceDecl);

    // These are addresses of the frame's own members, and they are also the keys of
    // FMessagesSuppression. They stay valid as long as the frame does, but the blocks must be
    // assigned before this loop uses their adapters.
    FBlocs = {&Preavis, &Suspension, &RetraiteComp, &AffilRetraiteATort,
              &Prev,    &Penibilite, &Anciennete,   &LigneService};
    for (TBlocListe *b : std::as_const(FBlocs)) {
        Hauteur(*b);
        // A default text. ExigerColonne, called later from BrancherListes, replaces it for the
        // lists that have a mandatory column; calling it before this loop would lose its message.
        b->Adapter->setProperty("Message", u"Une ligne n'a pas pu être enregistrée."_s);
    }
}

// Makes one column mandatory by two hooks on the adapter: EstComplet holds back the storing of a
// line whose column is empty, and SurAvantScroll refuses to leave it. Suspension,
// AffilRetraiteATort and Anciennete use it, each with its first column.
void TFrameContrat::ExigerColonne(TBlocListe &Bloc, QWidget *Onglet, const QString &Propriete,
                                  const QString &Message)
{
    TAdapterListeEntites *a = Bloc.Adapter;
    // The column, message and tab are also put on the adapter as properties, so that code holding
    // just the adapter can find what to say and which tab to show.
    a->setProperty("Propriete", Propriete);
    a->setProperty("Message", Message);
    a->setProperty("Onglet", QVariant::fromValue(Onglet));
    // The two lambdas below keep a reference to this description, not a copy. It belongs to the
    // adapter's entity class and has to outlive the hooks.
    const TProprieteEntite &propriete = a->Classe().Propriete(Propriete);
    // A line is stored once it holds its code; it cannot be left without it.
    a->EstComplet = [&propriete](const TEntiteId &E) { return !propriete.Lire(E).toString().isEmpty(); };
    // True lets the move happen, false keeps the user on the line. Having no current line, or a
    // filled column, lets it go. For example, a suspension with dates but no Motif is refused.
    a->SurAvantScroll = [this, a, &propriete, Onglet, Message] {
        const TEntiteId *courant = a->Current();
        if (!courant || !propriete.Lire(*courant).toString().isEmpty())
            return true;
        // The tab comes forward first, since the line may be on a page that is not showing; the
        // user then reads the message and finds the faulty cell open. Column 0 is assumed to be
        // the mandatory one.
        PageControlContrat->setCurrentWidget(Onglet);
        Informer(Message, mtWarning);
        a->OuvrirEditeur(0);
        return false;
    };
}

// Runs once the blocks exist. Within it, BrancherService has to come before any code that wraps
// the Sauver and Ajouter operations it sets.
void TFrameContrat::BrancherListes()
{
    using S = TServiceQelPaieAbstrait;
    // The lambdas capture the pointer b by value. It designates a member of the frame, so it stays
    // good after the loop ends.
    for (TBlocListe *b : std::as_const(FBlocs)) {
        SuivreBoutons(*b);
        connect(b->Supprimer, &QAbstractButton::clicked, this,
                [this, b] { Executer([this, b] { Supprimer(*b); }); });
    }
    // Connects an add button to a method of the frame. Bloc is used just while connecting; the
    // lambda keeps only the frame and the method pointer.
    const auto ajout = [this](TBlocListe &Bloc, void (TFrameContrat::*Action)()) {
        connect(Bloc.Ajouter, &QAbstractButton::clicked, this,
                [this, Action] { Executer([this, Action] { (this->*Action)(); }); });
    };
    // The menu entries act as their buttons (the frames' shared popup does so already).
    ajout(Preavis, &TFrameContrat::XPBitBtnAjoutPreavisClick);
    ajout(Suspension, &TFrameContrat::XPBitBtnAjoutSuspClick);
    ajout(Prev, &TFrameContrat::XPBitBtnAjouterPrevClick);
    // This button adds nothing by itself: the code has to be chosen first, and the menu entry then
    // calls AjouterRetraiteComp with it.
    connect(RetraiteComp.Ajouter, &QAbstractButton::clicked, this,
            [this] { PopupMenuListeRetraiteComp->popup(QCursor::pos()); });
    ajout(AffilRetraiteATort, &TFrameContrat::XPBitBtnAjouterAffilRetraiteATortClick);
    ajout(Penibilite, &TFrameContrat::XPBitBtnAjoutPenibiliteClick);
    ajout(Anciennete, &TFrameContrat::XPBitBtnAjoutAncClick);
    ajout(LigneService, &TFrameContrat::XPBitBtnAjouterLigneServiceClick);

    // The first text is for a list with no current line, the second is the question put before
    // deleting. Where the first is empty, Supprimer stays silent when there is nothing to delete.
    FMessagesSuppression = {
        {&Preavis, {u"Aucun préavis à supprimer."_s, u"Voulez vous supprimer ce préavis ?"_s}},
        {&Suspension, {{}, u"Voulez vous supprimer cette suspension de contrat ?"_s}},
        {&Prev,
         {u"Aucune affialiation à un organisme complémentaire à supprimer."_s,
          u"Voulez vous supprimer cette affiliation à un organisme complémentaire ?"_s}},
        {&RetraiteComp, {{}, u"Voulez-vous supprimer le rattachement à cet organisme de retraite ?"_s}},
        {&AffilRetraiteATort, {{}, u"Voulez-vous supprimer l'affiliation à tort ?"_s}},
        {&Penibilite,
         {u"Aucun facteur de pénibilité à supprimer."_s,
          u"Voulez-vous supprimer ce facteur de pénibilité ?"_s}},
        {&Anciennete, {u"Aucune ancienneté à supprimer."_s, u"Voulez vous supprimer cette ancienneté ?"_s}},
        {&LigneService, {{}, u"Voulez vous supprimer cette ligne de service ?"_s}},
    };

    // Notice periods: types 60 and 90 have no dates.
    BrancherService<TPreavis>(Preavis.Adapter, &S::SauverPreavis, &S::AjouterPreavis, &S::SupprimerPreavis);
    // Only a type changed in the edit being stored drops the dates: dates typed later on a line of
    // type 90 stay.
    Preavis.Adapter->SurCelluleModifiee = [this](int Colonne, TEntiteId &E) {
        // Column 0 is TypePreavis. Only the address of the line is noted here; the dates are dealt
        // with when that line is stored.
        if (Colonne == 0)
            FPreavisTypeModifie = &E;
    };
    // Choosing type 60 on a line dated 1 to 31 March marks it, and storing it sets both dates to
    // 0. If dates are then typed without touching the type, the mark is gone and they are kept.
    // The mark is compared by address, so storing another line does not use it up, and it is
    // cleared whatever the new type is.
    const auto sansDates = [this](TEntiteId &E) {
        if (FPreavisTypeModifie != &E)
            return;
        FPreavisTypeModifie = nullptr;
        auto &p = static_cast<TPreavis &>(E);
        if (p.TypePreavis() == u"60"_s || p.TypePreavis() == u"90"_s) {
            p.SetDateDeb(0);
            p.SetDateFin(0);
        }
    };
    // Both operations are wrapped, because a new line goes through Ajouter and an existing one
    // through Sauver. The current function is copied first: a wrapper calling through the
    // operation itself would call itself without end.
    for (auto *operation : {&Preavis.Adapter->Sauver, &Preavis.Adapter->Ajouter}) {
        const auto stocker = *operation;
        *operation = [sansDates, stocker](TEntiteId &E) {
            // The dates are cleared before the line is stored, so the zeros are what gets written.
            sansDates(E);
            stocker(E);
        };
    }
    Preavis.Adapter->SurLectureSeule = [this](int, TEntiteId &) { return FLectureSeule; };

    BrancherService<TDeclarationSuspensionTravail>(Suspension.Adapter, &S::SauverDeclarationSuspension,
                                                   &S::AjouterDeclarationSuspension,
                                                   &S::SupprimerDeclarationSuspension);
    ExigerColonne(Suspension, TabSheetSuspension, u"Motif"_s, u"Le motif doit être renseigné"_s);

    // Provident: the organism is the membership chosen when the line was made.
    BrancherService<TAffiliationPrev>(Prev.Adapter, &S::SauverAffiliationPrev, &S::AjouterAffiliationPrev,
                                      &S::SupprimerAffiliationPrev);
    Prev.Adapter->SurLectureSeule = [](int Colonne, TEntiteId &) { return Colonne == 0; };
    // Turns the stored id into text in two steps: the affiliation's membership, then the
    // membership's fund. If either is not found, the cell is empty rather than showing a bare id.
    Prev.Adapter->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne != 0)
            return;
        Texte.clear();
        const qint64 dsnId = FDsn->Id();
        const auto &a = static_cast<TAffiliationPrev &>(E);
        const TDeclarationContratCaisse *dcc =
            FCache->GetDeclarationsContratsCaisses(dsnId)->Trouver(a.DeclarationContratCaisseId());
        const TDeclarationCaisse *dc =
            dcc ? FCache->GetDeclarationsCaisses(dsnId)->Trouver(dcc->DeclarationCaisseId()) : nullptr;
        // A fund labelled "Alpha" with reference "A12" gives "Alpha - A12", and without a
        // reference just "Alpha". Testing dc is enough, since it can only be found through a
        // non-null dcc.
        if (dc)
            Texte = dcc->Reference().isEmpty() ? dc->Libelle() : dc->Libelle() + u" - "_s + dcc->Reference();
    };

    // Complementary retirement: read-only lines; the current one's wrongful affiliations below.
    BrancherService<TAffiliationPrev>(RetraiteComp.Adapter, &S::SauverAffiliationPrev,
                                      &S::AjouterAffiliationPrev, &S::SupprimerAffiliationPrev);
    // Both cells are fixed when the line is made: the code comes from the menu and the fund from
    // the list of memberships. To change either, the line is deleted and added again.
    RetraiteComp.Adapter->SurLectureSeule = [](int, TEntiteId &) { return true; };
    RetraiteComp.Adapter->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne != 1)
            return;
        Texte.clear();
        const qint64 dsnId = FDsn->Id();
        const auto &a = static_cast<TAffiliationPrev &>(E);
        if (const TDeclarationContratCaisse *dcc =
                FCache->GetDeclarationsContratsCaisses(dsnId)->Trouver(a.DeclarationContratCaisseId()))
            if (const TDeclarationCaisse *dc =
                    FCache->GetDeclarationsCaisses(dsnId)->Trouver(dcc->DeclarationCaisseId()))
                Texte = dc->LibAffichage();
    };
    // Moving to another line, refreshing or deleting can each change which retirement line is
    // current, so all three must refill the wrongful affiliations.
    for (auto *crochet : {&RetraiteComp.Adapter->SurApresScroll, &RetraiteComp.Adapter->SurApresRefresh,
                          &RetraiteComp.Adapter->SurApresDelete}) {
        // The hook already in place is copied and run first, so its work is not lost. It must be
        // set by this point: calling an empty std::function throws.
        const auto avant = *crochet;
        *crochet = [this, avant] {
            avant();
            ChargerAffilRetraiteATort();
        };
    }

    // Wrongful affiliations: the employer's reference only for IRCANTEC.
    BrancherService<TAffilRetraiteATort>(AffilRetraiteATort.Adapter, &S::SauverAffilRetraiteATort,
                                         &S::AjouterAffilRetraiteATort, &S::SupprimerAffilRetraiteATort);
    ExigerColonne(AffilRetraiteATort, TabSheetOrganisme, u"Option"_s, u"Le code doit être renseigné"_s);
    AffilRetraiteATort.Adapter->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne == 1 && static_cast<TAffilRetraiteATort &>(E).Option() != u"IRCANTEC"_s;
    };
    // Ties a new line to the current retirement line. Without this id, the filter of
    // ChargerAffilRetraiteATort would not match the line and it would vanish at the next load.
    AffilRetraiteATort.Adapter->SurNouveau = [this](TEntiteId &E) {
        if (const TEntiteId *r = RetraiteComp.Adapter->Current())
            static_cast<TAffilRetraiteATort &>(E).SetAffiliationPrevId(r->Id());
    };
    // The general button rule runs first and the add button is then corrected, so the order
    // matters. Adding requires a current retirement line as parent, even when this list is itself
    // empty. The menu entry follows the button.
    const auto boutonsAffil = [this] {
        MettreAJourBoutons(AffilRetraiteATort);
        const bool ajout = !FLectureSeule && RetraiteComp.Adapter->Current();
        AffilRetraiteATort.Ajouter->setEnabled(ajout);
        AffilRetraiteATort.Menu.Ajouter->setEnabled(ajout);
    };
    // Here the hooks are replaced, not chained, because boutonsAffil calls MettreAJourBoutons
    // itself.
    for (auto *crochet :
         {&AffilRetraiteATort.Adapter->SurApresScroll, &AffilRetraiteATort.Adapter->SurApresRefresh,
          &AffilRetraiteATort.Adapter->SurApresPost, &AffilRetraiteATort.Adapter->SurApresDelete})
        *crochet = boutonsAffil;

    // Arduousness: stored by Valider only, every line again.
    BrancherService<TPenibilite>(Penibilite.Adapter, &S::SauverPenibilite, &S::AjouterPenibilite,
                                 &S::SupprimerPenibilite);
    // The flag is true only while SauverPenibilites runs. Outside it, each line counts as
    // incomplete and is held in the grid, even when all its cells are filled.
    Penibilite.Adapter->EstComplet = [this](const TEntiteId &) { return FSauvegardePenibilite; };
    // FDeclarationContrat is read when the line is created, not when the hook is set, so the same
    // hook serves whichever contract is loaded at that moment.
    Penibilite.Adapter->SurNouveau = [this](TEntiteId &E) {
        static_cast<TPenibilite &>(E).SetDeclarationContratId(FDeclarationContrat->Id());
    };

    BrancherService<TAnciennete>(Anciennete.Adapter, &S::SauverAnciennete, &S::AjouterAnciennete,
                                 &S::SupprimerAnciennete);
    ExigerColonne(Anciennete, TabSheetAnciennete, u"TypeAnc"_s, u"Le type doit être renseigné"_s);
    Anciennete.Adapter->SurNouveau = [this](TEntiteId &E) {
        static_cast<TAnciennete &>(E).SetDeclarationContratId(FDeclarationContrat->Id());
    };

    // Service lines: the workplace by its label, nothing for a workplace not found.
    BrancherService<TLigneService>(LigneService.Adapter, &S::SauverLigneService, &S::AjouterLigneService,
                                   &S::SupprimerLigneService);
    // ChargerLignesService filters on this id, so a line created without it would not come back
    // for this contract.
    LigneService.Adapter->SurNouveau = [this](TEntiteId &E) {
        static_cast<TLigneService &>(E).SetDeclarationContratId(FDeclarationContrat->Id());
    };
    // Column 12 is LieuTravailId; other columns keep the text the grid gives them.
    LigneService.Adapter->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne != 12)
            return;
        Texte.clear();
        if (const TLieuTravail *l =
                FCache->LieuxTravail()->Trouver(static_cast<TLigneService &>(E).LieuTravailId()))
            Texte = l->LibAffichage();
    };
    // Runs last, so that a list given its own rule above keeps it. The lambda reads FLectureSeule
    // at each call, so a later change of mode is followed without connecting again.
    for (TBlocListe *b : {&Preavis, &Suspension, &Prev, &Anciennete, &LigneService, &Penibilite})
        if (!b->Adapter->SurLectureSeule)
            b->Adapter->SurLectureSeule = [this](int, TEntiteId &) { return FLectureSeule; };
}

// Needs the cache. The numbers are column positions in CreerOngletsListes: for example, column 1
// of Anciennete is Unite and column 8 of LigneService is CatService.
void TFrameContrat::ChargerListesValeurs()
{
    const auto liste = [this](TBlocListe &Bloc, int Colonne, const QString &Rubrique) {
        Bloc.Adapter->SetListeValeurs(Colonne, ListeCodes(*FCache, Rubrique));
    };
    liste(Preavis, 0, u"S21.G00.63.001"_s);
    liste(Suspension, 0, u"S21.G00.65.001"_s);
    liste(Suspension, 4, u"S21.G00.65.004"_s);
    // The retirement lines, their wrongful affiliations and the add menu all draw on this same
    // list, so a code reads the same in the three places.
    liste(RetraiteComp, 0, u"S21.G00.71.002"_s);
    liste(AffilRetraiteATort, 0, u"S21.G00.71.002"_s);
    liste(Penibilite, 0, u"S21.G00.34.001"_s);
    liste(Anciennete, 0, u"S21.G00.86.001"_s);
    liste(Anciennete, 1, u"S21.G00.86.002"_s);
    liste(LigneService, 2, u"S21.G00.40.067"_s);
    liste(LigneService, 3, u"S21.G00.40.011"_s);
    liste(LigneService, 6, u"S21.G00.40.014"_s);
    liste(LigneService, 8, u"S21.G00.40.056"_s);
    // Each entry is "id=text": workplace 7 with code "A1" and street "Rue Haute" gives "7=A1 - Rue
    // Haute". The code and street are substituted in a single call, so a "%3" inside the code
    // would not be taken for a placeholder.
    QStringList lieux;
    for (const TLieuTravail *l : *FCache->LieuxTravail())
        lieux.append(u"%1=%2 - %3"_s.arg(l->Id()).arg(l->Code(), l->LibVoie()));
    // The entries are built from the workplaces as they are now, so the list has to be rebuilt
    // after workplaces are added, renamed or removed.
    LigneService.Adapter->SetListeValeurs(12, lieux);
}

// --- loading ---

void TFrameContrat::ChargerPreavis()
{
    // Notice periods are attached by contract and declaration ids, unlike seniority or service
    // lines, which carry the id of the declaration's contract entry. XPBitBtnAjoutPreavisClick
    // must therefore set both.
    const qint64 contratId = FDeclarationContrat->ContratId(), dsnId = FDeclarationContrat->DsnId();
    Lier(Preavis, FCache->GetPreavis(FDsn->Id()),
         [contratId, dsnId](TPreavis *P) { return P->ContratId() == contratId && P->DsnId() == dsnId; });
}

void TFrameContrat::ChargerSuspension()
{
    const qint64 contratId = FDeclarationContrat->ContratId();
    // Depends on the tab's visibility, which must be settled before this call. With the tab hidden
    // the adapter is made inactive, so no lines of a previously shown contract remain bound.
    if (PageControlContrat->isTabVisible(PageControlContrat->indexOf(TabSheetSuspension)))
        Lier(Suspension, FCache->GetDeclarationsSuspensions(FDsn->Id()),
             [contratId](TDeclarationSuspensionTravail *S) { return S->ContratId() == contratId; });
    else
        Suspension.Adapter->SetActive(false);
}

// Returns membership ids, not fund ids, and looks at the whole declaration without regard to the
// contract. A membership whose fund is not found is left out. For example, membership 12 of a
// tcCnbf fund is in the set for TypesRetraite and absent for TypesPrevoyance.
QSet<qint64> TFrameContrat::Adhesions(const QList<int> &Types) const
{
    const qint64 dsnId = FDsn->Id();
    QSet<qint64> adhesions;
    auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
    for (const TDeclarationContratCaisse *dcc : *FCache->GetDeclarationsContratsCaisses(dsnId))
        if (const TDeclarationCaisse *dc = caisses->Trouver(dcc->DeclarationCaisseId());
            dc && Types.contains(dc->TypeCaisse()))
            adhesions.insert(dcc->Id());
    return adhesions;
}

void TFrameContrat::LierAffiliations(TBlocListe &Bloc, const QList<int> &Types)
{
    const qint64 id = FDeclarationContrat->Id();
    const QSet<qint64> adhesions = Adhesions(Types);
    // An affiliation must belong to this contract and point to a membership of the wanted types.
    // The filter holds the local set by reference, so Lier has to finish with it before this
    // method returns.
    Lier(Bloc, FCache->GetAffiliationsPrevs(FDsn->Id()), [id, &adhesions](TAffiliationPrev *A) {
        return A->DeclarationContratId() == id && adhesions.contains(A->DeclarationContratCaisseId());
    });
}

// Also called after each addition, and after a deletion, because going between zero and one line
// swaps the message and the grid.
void TFrameContrat::ChargerPrevoyances()
{
    LierAffiliations(Prev, TypesPrevoyance);
    // Without a line the message shows; the add button stays, so that a first one can be made.
    const bool vide = Prev.Adapter->Count() == 0;
    LabelAucunePrev->setVisible(vide);
    Prev.Adapter->WidgetGrille()->setVisible(!vide);
    Prev.Adapter->First();
}

void TFrameContrat::ChargerRetraiteComp()
{
    LierAffiliations(RetraiteComp, TypesRetraite);
    // The wrongful affiliations are loaded after the retirement lines, because they depend on
    // which of those is now current.
    ChargerAffilRetraiteATort();
}

void TFrameContrat::ChargerAffilRetraiteATort()
{
    // The scroll and refresh hooks of RetraiteComp lead here and can fire while no declaration is
    // loaded.
    if (!FDsn)
        return;
    // Current is asked for only on an active adapter. Without a retirement line the id is -1,
    // which matches no parent, so the grid is bound but empty instead of keeping the lines of the
    // former parent.
    const TEntiteId *r = RetraiteComp.Adapter->Active() ? RetraiteComp.Adapter->Current() : nullptr;
    const qint64 id = r ? r->Id() : -1;
    Lier(AffilRetraiteATort, FCache->GetAffilRetraitesATort(FDsn->Id()),
         [id](TAffilRetraiteATort *A) { return A->AffiliationPrevId() == id; });
}

void TFrameContrat::ChargerPenibilite()
{
    const qint64 id = FDeclarationContrat->Id();
    Lier(Penibilite, FCache->GetPenibilites(FDsn->Id()),
         [id](TPenibilite *P) { return P->DeclarationContratId() == id; });
}

void TFrameContrat::ChargerAnciennete()
{
    const qint64 id = FDeclarationContrat->Id();
    Lier(Anciennete, FCache->GetAnciennetes(FDsn->Id()),
         [id](TAnciennete *A) { return A->DeclarationContratId() == id; });
}

void TFrameContrat::ChargerLignesService()
{
    const qint64 id = FDeclarationContrat->Id();
    Lier(LigneService, FCache->GetLigneServices(FDsn->Id()),
         [id](TLigneService *L) { return L->DeclarationContratId() == id; });
}

// The fields and the pointer are reset first: a contract without such data would otherwise show,
// and later save, those of the contract loaded before it. The first matching entry is used; the
// pointer refers to an object held by the cache's list.
void TFrameContrat::ChargerDonneesPreceDecl()
{
    EditSIRETContratPrec->clear();
    EditNumContratDeclPrec->clear();
    FDonneesPreceDecl = nullptr;
    for (TDonneesPreceDecl *d : *FCache->GetDonneesPreceDecl(FDsn->Id()))
        if (d->DeclarationContratId() == FDeclarationContrat->Id()) {
            FDonneesPreceDecl = d;
            EditSIRETContratPrec->setText(d->SiretDeclContratPrece());
            EditNumContratDeclPrec->setText(d->NumContratDeclPrece());
            break;
        }
}

// --- saving ---

void TFrameContrat::SauverPenibilites()
{
    // An inactive adapter has no lines bound to it, so there is nothing to store.
    if (!Penibilite.Adapter->Active())
        return;
    // Opens the gate read by the EstComplet hook. The previous value comes back on leaving, even
    // through an exception; left at true, the flag would let later edits be stored before Valider.
    const QScopedValueRollback sauvegarde(FSauvegardePenibilite, true);
    // Every line again, stored or not.
    for (int i = 0; i < Penibilite.Adapter->Count(); ++i)
        Penibilite.Adapter->Items(i)->SetEstModifie(true);
    // All lines have been marked as modified above, so unchanged ones are sent again too. The text
    // is the message for a line that cannot be stored.
    Penibilite.Adapter->ValiderLignesEnAttente(u"Un facteur de pénibilité n'a pas pu être enregistré."_s);
}

void TFrameContrat::SauverDonneesPreceDecl()
{
    const QString siret = EditSIRETContratPrec->text(), numero = EditNumContratDeclPrec->text();
    // An entry that is already stored is updated even when both fields are now blank: emptying
    // them saves blanks and does not delete the entry.
    if (FDonneesPreceDecl && FDonneesPreceDecl->Id() != 0) {
        FDonneesPreceDecl->SetSiretDeclContratPrece(siret);
        FDonneesPreceDecl->SetNumContratDeclPrece(numero);
        FCache->Service()->SauverDonneesPreceDecl(*FDonneesPreceDecl);
        FDonneesPreceDecl->SetEstModifie(false);
    } else if (!FDonneesPreceDecl && (!siret.isEmpty() || !numero.isEmpty())) {
        // With no entry yet, one is created as soon as either field has text; with both empty
        // nothing is written. The object is owned here until the service has accepted it, so a
        // failure frees it and leaves the cache untouched.
        auto donnees = std::make_unique<TDonneesPreceDecl>();
        donnees->SetDeclarationContratId(FDeclarationContrat->Id());
        donnees->SetSiretDeclContratPrece(siret);
        donnees->SetNumContratDeclPrece(numero);
        FCache->Service()->AjouterDonneesPreceDecl(*donnees);
        donnees->SetEstModifie(false);
        // The pointer is taken before release gives the object to the cache's list, so that the
        // next save finds this entry instead of creating a second one.
        FDonneesPreceDecl = donnees.get();
        FCache->GetDonneesPreceDecl(FDsn->Id())->Add(donnees.release());
    }
}

// --- adding ---

void TFrameContrat::XPBitBtnAjoutPreavisClick()
{
    if (FLectureSeule)
        return;
    const TPeriodeDates periode = FonctionsDsn::PeriodeDsn(*FCache, *FDsn);
    // No hook fills a new notice line, so its ids and dates are set here, after Append and before
    // the refresh that displays them.
    auto *p = static_cast<TPreavis *>(Preavis.Adapter->Append());
    p->SetContratId(FDeclarationContrat->ContratId());
    // The later of the contract's start and the period's start. For a period of 1 to 31 March, a
    // contract begun on 10 March gives 10 March, and one begun in January gives 1 March.
    p->SetDateDeb(qMax(FDeclarationContrat->DateDeb(), periode.Debut));
    p->SetDateFin(periode.Fin);
    p->SetDsnId(FDsn->Id());
    Preavis.Adapter->Refresh();
    Preavis.Adapter->OuvrirEditeur(0);
}

void TFrameContrat::XPBitBtnAjoutSuspClick()
{
    if (FLectureSeule)
        return;
    // The proposed dates are the whole declared period; unlike a notice period, the contract's
    // start plays no part. The line is opened on Motif, without which it cannot be left.
    const TPeriodeDates periode = FonctionsDsn::PeriodeDsn(*FCache, *FDsn);
    auto *s = static_cast<TDeclarationSuspensionTravail *>(Suspension.Adapter->Append());
    s->SetDsnId(FDsn->Id());
    s->SetContratId(FDeclarationContrat->ContratId());
    s->SetDateDeb(periode.Debut);
    s->SetDateFin(periode.Fin);
    Suspension.Adapter->Refresh();
    Suspension.Adapter->OuvrirEditeur(0);
}

// Returns true only when an affiliation was stored and put in the cache. The callers then reload
// their list; on false nothing has changed.
bool TFrameContrat::AjouterAffiliation(const QList<int> &Types, const QString &Option)
{
    const qint64 dsnId = FDsn->Id();
    const QSet<qint64> adhesions = Adhesions(Types);
    QStringList lignes;
    for (TDeclarationContratCaisse *dcc : *FCache->GetDeclarationsContratsCaisses(dsnId)) {
        if (!adhesions.contains(dcc->Id()))
            continue;
        const TBindableDeclCtCaisse vue(FCache, dcc, dsnId);
        // Entries are "id=label", with the reference added for a complementary organism:
        // membership 15 gives "15=Alpha A12", or "15=Alpha" for a retirement fund. The part before
        // "=" comes back in code and is converted to the membership id below.
        lignes.append(u"%1=%2"_s.arg(dcc->Id()).arg(vue.Libelle()) +
                      (vue.GetTypeCaisse() == TCaisse::tcOrganismeComplementaire ? u" "_s + vue.Reference()
                                                                                 : QString()));
    }
    if (lignes.isEmpty()) {
        Informer(u"Aucune affiliation correspondante dans la déclaration."_s, mtWarning);
        return false;
    }
    QString code;
    // Leaving the choice without picking ends here, before any object is created.
    if (!ChoisirDansListe(lignes, code))
        return false;
    auto affiliation = std::make_unique<TAffiliationPrev>();
    affiliation->SetIdTech(
        FonctionsDsn::IdentifiantTechniqueAffiliation(*FCache, dsnId, FDeclarationContrat->SalarieId()));
    affiliation->SetDeclarationContratId(FDeclarationContrat->Id());
    affiliation->SetDeclarationContratCaisseId(code.toLongLong());
    affiliation->SetOption(Option);
    // Only the write to the service is in the transaction. The cache receives the object
    // afterwards, so if storing throws, the object is freed and the cache still matches what is
    // stored.
    EnTransaction([&] { FCache->Service()->AjouterAffiliationPrev(*affiliation); });
    affiliation->SetEstModifie(false);
    FCache->GetAffiliationsPrevs(dsnId)->Add(affiliation.release());
    return true;
}

void TFrameContrat::XPBitBtnAjouterPrevClick()
{
    if (FLectureSeule)
        return;
    if (AjouterAffiliation(TypesPrevoyance, QString()))
        ChargerPrevoyances();
}

void TFrameContrat::ConstruireMenuRetraite()
{
    // More than one entry means the menu has been built, so repeated calls do not duplicate it.
    // With one or none, it is cleared and built again.
    if (PopupMenuListeRetraiteComp->actions().size() > 1)
        return;
    PopupMenuListeRetraiteComp->clear();
    const QStringList codes = ListeCodes(*FCache, u"S21.G00.71.002"_s);
    bool sauteUn = false;
    // The list's values from the last to the first, less the first "90000".
    for (auto it = codes.crbegin(); it != codes.crend(); ++it) {
        // Only the first "=" separates: "RETA=Base = 1" gives the code "RETA" and the label "Base
        // = 1".
        const QString code = it->section(u'=', 0, 0);
        const QString libelle = it->section(u'=', 1);
        // The walk goes backwards, so the one skipped is the last "90000" of the code list.
        if (code == u"90000"_s && !sauteUn) {
            sauteUn = true;
            continue;
        }
        QAction *action = PopupMenuListeRetraiteComp->addAction(libelle);
        action->setToolTip(code);
        // The code and label are captured by value, because the action is triggered long after
        // this loop has ended.
        connect(action, &QAction::triggered, this, [this, code, libelle] {
            Executer([this, code, libelle] { AjouterRetraiteComp(code, libelle); });
        });
    }
}

void TFrameContrat::AjouterRetraiteComp(const QString &Code, const QString &Libelle)
{
    if (FLectureSeule)
        return;
    // Gives the fund types allowed for each code. "RETA" offers the memberships of a tcAgircArrco
    // or tcMsa fund, while "CNBF" offers only those of tcCnbf. A type used here should also be in
    // TypesRetraite, or the new line would be stored but not listed.
    static const QHash<QString, QList<int>> Types = {{u"RETA"_s, {TCaisse::tcAgircArrco, TCaisse::tcMsa}},
                                                     {u"RETC"_s, {TCaisse::tcAgircArrco, TCaisse::tcMsa}},
                                                     {u"RUAA"_s, {TCaisse::tcAgircArrco, TCaisse::tcMsa}},
                                                     {u"CNBF"_s, {TCaisse::tcCnbf}},
                                                     {u"CRPCEN"_s, {TCaisse::tcCrpcen}},
                                                     {u"CRPNPAC"_s, {TCaisse::tcCrpnpac}},
                                                     {u"IRCANTEC"_s, {TCaisse::tcIrcantec}},
                                                     {u"CAVEC"_s, {TCaisse::tcCavec}}};
    // A code from the menu that has no entry in the table is refused, before any list is shown.
    // The message gives the label, or the code when no label was passed.
    if (!Types.contains(Code))
        throw Exception(u"Le menu \"%1\" est inconnu"_s.arg(Libelle.isEmpty() ? Code : Libelle));
    // The code itself is stored as the affiliation's Option, which is what the first column
    // displays.
    if (AjouterAffiliation(Types.value(Code), Code))
        ChargerRetraiteComp();
}

void TFrameContrat::XPBitBtnAjouterAffilRetraiteATortClick()
{
    // The current retirement line is the parent to which SurNouveau ties the new one, so without
    // it nothing is added, even if this is called other than by the button.
    const TEntiteId *r = RetraiteComp.Adapter->Current();
    if (FLectureSeule || !r)
        return;
    AffilRetraiteATort.Adapter->Append();
    // The line is posted while its Option is still empty; EstComplet keeps it from being stored
    // until a code is chosen in the editor opened next.
    AffilRetraiteATort.Adapter->Post();
    AffilRetraiteATort.Adapter->OuvrirEditeur(0);
}

void TFrameContrat::XPBitBtnAjoutPenibiliteClick()
{
    if (FLectureSeule)
        return;
    // Not posted, unlike seniority and service lines: these lines wait in the grid until
    // SauverPenibilites stores them all.
    Penibilite.Adapter->Append();
    Penibilite.Adapter->OuvrirEditeur(0);
}

void TFrameContrat::XPBitBtnAjoutAncClick()
{
    if (FLectureSeule)
        return;
    Anciennete.Adapter->Append();
    // As for wrongful affiliations, the empty TypeAnc holds back storing, and the editor opens on
    // that column.
    Anciennete.Adapter->Post();
    Anciennete.Adapter->OuvrirEditeur(0);
}

void TFrameContrat::XPBitBtnAjouterLigneServiceClick()
{
    if (FLectureSeule)
        return;
    LigneService.Adapter->Append();
    // This list has no mandatory column set by ExigerColonne, so an empty line is not held back by
    // that rule. The editor opens on the start date.
    LigneService.Adapter->Post();
    LigneService.Adapter->OuvrirEditeur(0);
}

// --- deleting ---

void TFrameContrat::Supprimer(TBlocListe &Bloc)
{
    if (FLectureSeule)
        return;
    // A block missing from the table gives two empty texts, so a new list needs an entry here to
    // have a question of its own.
    const auto [aucune, question] = FMessagesSuppression.value(&Bloc);
    if (!Bloc.Adapter->Current()) {
        if (!aucune.isEmpty())
            Informer(aucune, mtInformation);
        return;
    }
    // False means the line was not removed, so there is nothing to refresh.
    if (!Bloc.Adapter->SupprimerOuExclure(question))
        return;
    // Removing the last provident line must bring back the message and hide the grid, which a
    // reload does. Removing a retirement line changes the parent of the wrongful affiliations, so
    // those are filled again.
    if (&Bloc == &Prev)
        ChargerPrevoyances();
    else if (&Bloc == &RetraiteComp)
        ChargerAffilRetraiteATort();
}
