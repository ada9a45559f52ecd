/*
 * Shows one employee's share titles in three grids, one per kind, all fed from the same cached
 * list of the declaration. The constructor builds the three groups from a table and hangs the
 * storage calls on each adapter; ChargerFrame then binds to each grid a sub-list filtered by
 * employee and kind. An edit goes from the grid to its adapter and on to the cache's service
 * through the lambdas, which read FCache and FDeclarationSalarie when they run, so ChargerFrame
 * has to come before any edit. Scrolling, refreshing, deleting and posting all end in MettreAJour,
 * which brings the buttons and menu entries back in line.
 */
#include "dsn/cadres/FrameTitreDsn.h"

#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Order matters: ChargerFrame attaches the context value list by index to column 0 of the free
// shares and stock options, so the context code must stay first there. The warrants have no such
// column; their column 0 is the number of titles and gets no list. With the hidden id and the
// drawing column, this gives 8 columns for free shares, 9 for stock options and 8 for warrants.
QList<TColonneListe> ColonnesTitres(TTitre::TTypeTitre Type)
{
    QList<TColonneListe> colonnes;
    if (Type != TTitre::ttBspce)
        colonnes.append({u"CodeCtx"_s, u"Code contexte"_s, 160, gclChoix});
    colonnes.append({u"Nombre"_s, u"Nombre"_s, 70, gclEntier});
    colonnes.append({u"MontantUnitaire"_s, u"Valeur unitaire"_s, 100, gclMontant});
    colonnes.append({u"FractionGain"_s, u"Fraction du gain"_s, 100, gclMontant});
    if (Type != TTitre::ttBspce)
        colonnes.append({u"DateAttribution"_s, u"Date d'attribution"_s, 110, gclDate, true});
    // The acquisition date exists for the three kinds and only its heading changes, so it is
    // appended once with a chosen title rather than in two branches.
    colonnes.append(
        {u"DateAcquisition"_s,
         Type == TTitre::ttBspce ? u"Date d'acquisition des titres"_s : u"Date d'acquisition définitive"_s,
         150, gclDate, true});
    if (Type != TTitre::ttActionsGratuites)
        colonnes.append({u"PrixSouscription"_s, u"Prix de souscription"_s, 120, gclMontant});
    if (Type == TTitre::ttBspce)
        colonnes.append({u"DureeExercice"_s, u"Durée d'exercice"_s, 100, gclEntier});
    // Carried with a width of 0: the identifier is part of the grid's columns without taking any
    // room on screen.
    colonnes.append({u"Id"_s, u"Id"_s, 0, gclEntier, false, true});
    // Drawing only.
    colonnes.append({{}, {}, 0, gclTexte});
    return colonnes;
}

} // namespace

TFrameTitreDsn::TFrameTitreDsn(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameTitreDsn"_s);
    auto *disposition = new QVBoxLayout(this);
    // One row per kind. The double pointers hold the addresses of the public fields, so the loop
    // can store each created widget in its own field without a branch per kind.
    struct TDef
    {
        TTitre::TTypeTitre Type;
        QString Titre, Suffixe, Question;
        QGroupBox **Groupe;
        QWidget **Panel;
        TXPBitBtn **Ajouter, **Supprimer;
        TQELLiveGrid **Grille;
        TAdapterListeEntites **Adapter;
    };
    // The suffix builds the object names: "Panel" followed by "StockOption" gives
    // PanelStockOption, the same name as the field. Renaming a suffix would part the two. The
    // order of the rows also fixes the index in FMenus.
    const TDef defs[] = {
        {TTitre::ttActionsGratuites, u"Actions gratuites"_s, u"ActionGratuite"_s,
         u"Voulez-vous supprimer cette action ?"_s, &GroupBoxActionGratuite, &PanelActionGratuite,
         &XPBitBtnAjouterActionGratuite, &XPBitBtnSupprimerActionGratuite, &QELLiveGridActionGratuite,
         &AdapterBindSourceActionGratuite},
        {TTitre::ttStockOptions, u"Stock options"_s, u"StockOption"_s,
         u"Voulez-vous supprimer cette action ?"_s, &GroupBoxStockOption, &PanelStockOption,
         &XPBitBtnAjouterStockOption, &XPBitBtnSupprimerStockOption, &QELLiveGridStockOption,
         &AdapterBindSourceStockOption},
        {TTitre::ttBspce, u"Bons de souscription de parts de créateur d'entreprise"_s, u"Bspce"_s,
         u"Voulez-vous supprimer ce bon ?"_s, &GroupBoxBspce, &PanelBspce, &XPBitBtnAjouterBspce,
         &XPBitBtnSupprimerBspce, &QELLiveGridBspce, &AdapterBindSourceBspce},
    };
    // Follows the order of the table: menu 0 is for free shares, 1 for stock options, 2 for
    // warrants. MettreAJour relies on the same numbering.
    int n = 0;
    for (const TDef &d : defs) {
        auto *groupe = new QGroupBox(d.Titre, this);
        groupe->setObjectName(u"GroupBox"_s + d.Suffixe);
        auto *dispGroupe = new QVBoxLayout(groupe);
        auto *panel = new QWidget(groupe);
        panel->setObjectName(u"Panel"_s + d.Suffixe);
        auto *dispPanel = new QHBoxLayout(panel);
        dispPanel->setContentsMargins(0, 0, 0, 0);
        auto *ajouter = new TXPBitBtn(u"Ajouter"_s, panel);
        ajouter->setObjectName(u"XPBitBtnAjouter"_s + d.Suffixe);
        ajouter->setToolTip(u"Ajouter"_s);
        auto *supprimer = new TXPBitBtn(u"Supprimer"_s, panel);
        supprimer->setObjectName(u"XPBitBtnSupprimer"_s + d.Suffixe);
        supprimer->setToolTip(u"Supprimer"_s);
        dispPanel->addWidget(ajouter);
        dispPanel->addWidget(supprimer);
        dispPanel->addStretch();
        auto *adapter =
            new TAdapterListeEntites(TTitre::ClasseStatique(), this, u"AdapterBindSource"_s + d.Suffixe);
        TQELLiveGrid *grille =
            adapter->CreerGrille(groupe, u"QELLiveGrid"_s + d.Suffixe, ColonnesTitres(d.Type));
        dispGroupe->addWidget(panel);
        dispGroupe->addWidget(adapter->WidgetGrille(), 1);
        disposition->addWidget(groupe, 1);
        *d.Groupe = groupe;
        *d.Panel = panel;
        *d.Ajouter = ajouter;
        *d.Supprimer = supprimer;
        *d.Grille = grille;
        *d.Adapter = adapter;

        FMenus[n++] = CreerMenuListe(adapter->WidgetGrille(), ajouter, supprimer);
        // Copied out of the table because the lambdas below outlive it: the table is local to the
        // constructor, and a captured reference to its row would dangle.
        const TTitre::TTypeTitre type = d.Type;
        const QString question = d.Question;
        // A new title receives the two values that the sub-list filter in ChargerFrame tests,
        // employee and kind. Without them it would not belong to the grid it was added in.
        adapter->SurNouveau = [this, type](TEntiteId &E) {
            auto &titre = static_cast<TTitre &>(E);
            titre.SetDeclarationSalarieId(FDeclarationSalarie ? FDeclarationSalarie->Id() : 0);
            titre.SetTypeTitre(type);
        };
        // The service is reached through FCache at the time of the call, so loading the frame with
        // another cache needs no new wiring.
        adapter->Sauver = [this](TEntiteId &E) { FCache->Service()->SauverTitre(static_cast<TTitre &>(E)); };
        adapter->Ajouter = [this](TEntiteId &E) {
            FCache->Service()->AjouterTitre(static_cast<TTitre &>(E));
        };
        adapter->Supprimer = [this](TEntiteId &E) {
            FCache->Service()->SupprimerTitre(static_cast<TTitre &>(E));
        };
        adapter->SurApresScroll = [this, adapter] { MettreAJour(adapter); };
        adapter->SurApresRefresh = [this, adapter] { MettreAJour(adapter); };
        adapter->SurApresDelete = [this, adapter] { MettreAJour(adapter); };
        adapter->SurApresPost = [this, adapter] { MettreAJour(adapter); };
        connect(ajouter, &QAbstractButton::clicked, this,
                [this, adapter] { Executer([&] { Ajouter(adapter); }); });
        connect(supprimer, &QAbstractButton::clicked, this,
                [adapter, question] { Executer([&] { adapter->SupprimerOuExclure(question); }); });
        // Nothing is bound yet, so there is nothing to delete; MettreAJour decides from the first
        // load on.
        supprimer->setEnabled(false);
    }
}

TFrameTitreDsn::~TFrameTitreDsn() = default;

// Both checks come before any field is changed, so a refused employee leaves the frame on the one
// it showed before. The method can be called again at will, as Recharger does.
void TFrameTitreDsn::ChargerFrame(TCacheQelPaie *Cache, TDeclarationSalarie *Salarie, TDsnDossier *Dsn)
{
    if (!Cache || !Salarie || !Dsn)
        throw Exception(u"Le salarié et la dsn en cours doivent être renseignés."_s);
    if (Dsn->Id() != Salarie->DsnId())
        throw Exception(u"L'identifiant de déclaration n'est pas cohérent."_s);
    // Comes ahead of the bindings, which read FLectureSeule.
    ChargerDeclaration(Cache, Dsn);
    FDeclarationSalarie = Salarie;
    TListeEntiteQelPaie<TTitre> *titres = Cache->GetTitres(Salarie->DsnId());
    // The filters capture the number and not the employee, so they hold no pointer to an object
    // that may be replaced.
    const qint64 salarieId = Salarie->Id();
    const std::pair<TAdapterListeEntites *, TTitre::TTypeTitre> grilles[] = {
        {AdapterBindSourceActionGratuite, TTitre::ttActionsGratuites},
        {AdapterBindSourceStockOption, TTitre::ttStockOptions},
        {AdapterBindSourceBspce, TTitre::ttBspce},
    };
    for (const auto &[adapter, type] : grilles) {
        // Titles are compared by the text form of their kind, worked out once per grid instead of
        // once per title.
        const QString code = TTitre::TypeTitreToString(type);
        auto sousListe = titres->SousEnsemble([salarieId, code](TTitre *T) {
            return T->DeclarationSalarieId() == salarieId && T->TypeTitreStr() == code;
        });
        adapter->SetLectureSeule(FLectureSeule);
        // release() gives up local ownership, so the sub-list survives the end of this loop turn.
        // The full cached list goes along as the third argument.
        adapter->SetList<TTitre>(sousListe.release(), true, titres);
        adapter->SetActive(true);
    }
    AdapterBindSourceActionGratuite->SetListeValeurs(0,
                                                     ListeValeurDsn::ListeCodes(*Cache, u"S89.G00.87.001"_s));
    AdapterBindSourceStockOption->SetListeValeurs(0, ListeValeurDsn::ListeCodes(*Cache, u"S89.G00.88.001"_s));
    // These panels contain only the add and delete buttons. The grids sit beside them in the
    // group, so a read-only declaration greys the buttons and leaves the grids to their own
    // read-only setting.
    for (QWidget *panel : {PanelActionGratuite, PanelStockOption, PanelBspce})
        panel->setEnabled(!FLectureSeule);
    for (TAdapterListeEntites *adapter :
         {AdapterBindSourceActionGratuite, AdapterBindSourceStockOption, AdapterBindSourceBspce})
        MettreAJour(adapter);
}

// Reloads from the frame's own fields. Before a first successful load the employee is null, and
// ChargerFrame raises its usual exception.
void TFrameTitreDsn::Recharger()
{
    ChargerFrame(FCache, FDeclarationSalarie, FDsn);
}

// The grids are posted in turn, so an exception from one leaves the following ones unposted.
void TFrameTitreDsn::Valider()
{
    for (TAdapterListeEntites *adapter :
         {AdapterBindSourceActionGratuite, AdapterBindSourceStockOption, AdapterBindSourceBspce})
        adapter->PosChanging();
}

// An employee is required because the new title takes its identifier; with none loaded, SurNouveau
// would fall back to 0.
void TFrameTitreDsn::Ajouter(TAdapterListeEntites *Adapter)
{
    if (FLectureSeule || !FDeclarationSalarie)
        return;
    Adapter->Append();
    // Stored at once, so that the title exists even if nothing is typed in it.
    Adapter->Post();
}

// Turns the adapter into the index shared by the button arrays and FMenus. An adapter that is
// neither of the first two counts as the warrants' one, so a fourth kind would need its own case
// here.
void TFrameTitreDsn::MettreAJour(TAdapterListeEntites *Adapter)
{
    const int i = Adapter == AdapterBindSourceActionGratuite ? 0
                  : Adapter == AdapterBindSourceStockOption  ? 1
                                                             : 2;
    QAbstractButton *ajouter[] = {XPBitBtnAjouterActionGratuite, XPBitBtnAjouterStockOption,
                                  XPBitBtnAjouterBspce};
    QAbstractButton *supprimer[] = {XPBitBtnSupprimerActionGratuite, XPBitBtnSupprimerStockOption,
                                    XPBitBtnSupprimerBspce};
    if (supprimer[i])
        MettreAJourBoutons(Adapter, FLectureSeule, ajouter[i], supprimer[i], FMenus[i].Ajouter,
                           FMenus[i].Supprimer);
}
