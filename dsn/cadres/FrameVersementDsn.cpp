/*
 * Edits one payment of a declaration: its header amounts and the lists that hang from it, spread
 * over tabs. ChargerFrame checks that payment and declaration match, fills the header, binds the
 * lists by a filter on the payment's id, then loads the lists that follow a current row:
 * activities under a remuneration, components and contributions under a base, bases under a
 * wrongful affiliation period. A child row can be added only under a stored parent, one with a
 * non-zero id. Valider reads the whole header, then saves it and the pending rows in one
 * transaction. The recalculation methods work back from a base or a contribution to the funds
 * concerned.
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
using namespace FrameVersementDsnInterne;

namespace {

// Shared by Valider and the add buttons, so that an incomplete row is refused with the same words
// wherever it is found.
const QString MessageBase = u"Une base assujettie n'est pas correctement renseignée."_s;
const QString MessageCotisation = u"Une cotisation n'est pas correctement renseignée."_s;
const QString MessageComposant = u"Un composant n'est pas correctement renseigné."_s;

// Keeps "nothing entered" apart from zero: a null value shows an empty box, while 0 shows an
// amount of zero. LireNullable is the way back.
void MontrerNullable(TEditMonnaie *Edit, const TDoubleNullable &Valeur)
{
    Edit->SetMontant(Valeur.ContientValeur() ? Currency::FromDouble(double(Valeur))
                                             : TEditMonnaie::MontantVide);
}

// The entered amount of an edit: none for an empty box.
TDoubleNullable LireNullable(const TEditMonnaie *Edit)
{
    // Reads the text and not the amount, since only the text tells an empty box from a typed zero.
    return TDoubleNullable(Edit->text());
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
    // Each creation call precedes the line that puts its widget in the layout, and the lists are
    // wired last, once the tabs exist.
    CreerEntete(contenu);
    dispContenu->addWidget(GroupBoxVersement);
    CreerOnglets(contenu);
    dispContenu->addWidget(PageControlVersement, 1);
    BrancherListes();
    connect(PageControlVersement, &QTabWidget::currentChanged, this, [this] {
        Executer([this] {
            // A tab left with an edit in progress has it posted before ActiverOnglet disables that
            // tab's grid.
            for (TBlocListe *b : std::as_const(FBlocs))
                if (b->Adapter->Active())
                    b->Adapter->PosChanging();
            ActiverOnglet();
        });
    });
}

// The body of the destructor runs before the member blocks and the child widgets are destroyed, so
// the adapters are deleted while the grids they serve still exist.
TFrameVersementDsn::~TFrameVersementDsn()
{
    for (TBlocListe *b : std::as_const(FBlocs))
        delete b->Adapter;
}

// Whatever day the declaration's month is dated, the result is its first: 17 March gives 1 March.
// Needs a loaded declaration, as FDsn is read unchecked.
TDateTime TFrameVersementDsn::PremierJour() const
{
    const QDate mois = DateSerial::ToQDate(FDsn->DateMois());
    return DateSerial::FromQDate(QDate(mois.year(), mois.month(), 1));
}

// Goes to the first of the next month and back one day, which needs no table of month lengths: for
// February 2024, 1 February becomes 1 March, then 29 February.
TDateTime TFrameVersementDsn::DernierJour() const
{
    const QDate mois = DateSerial::ToQDate(FDsn->DateMois());
    return DateSerial::FromQDate(QDate(mois.year(), mois.month(), 1).addMonths(1).addDays(-1));
}

// The order carries the method: checks, shared fields, header, value lists, lists of the payment,
// then the lists that depend on a current row. The two checks come before any field is changed, so
// a mismatched payment leaves the frame as it was.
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
    // Matched on the contract's id, not on the id of the contract declaration. The result may be
    // null; the service lines and the affiliations below then stay empty.
    FDeclContrat = Cache->GetDeclarationsContrats(dsnId)->Trouver(
        [Versement](TDeclarationContrat *C) { return C->ContratId() == Versement->ContratId(); });
    // Kept as a field because it decides later what the add button for remunerations does: a
    // direct addition when empty, a menu otherwise.
    FLignesService.clear();
    if (FDeclContrat)
        for (TLigneService *l : *Cache->GetLigneServices(dsnId))
            if (l->DeclarationContratId() == FDeclContrat->Id())
                FLignesService.append(l);
    // Column 10 is of use only when the contract has service lines. The cast also covers a grid
    // widget that is null or not a table view.
    if (auto *grille = qobject_cast<QTableView *>(Rem.Adapter->WidgetGrille()))
        grille->setColumnHidden(10, FLignesService.isEmpty());

    // The header.
    const QString nature = Dsn->Nature();
    EditDateVersement->SetDate(Versement->Date());
    // The entered amounts may be absent and go through MontrerNullable; the calculated ones that
    // follow are plain numbers and always show an amount.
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
    // Only nature 07 uses the attached month, with "01" when the payment has none. Other natures
    // clear the control. Valider writes the control's code back, so the default chosen here is
    // stored with the payment.
    QELEditChoixListeMoisRattacheFCTU->SetCode(
        fctu ? (Versement->MoisRattacheFCTU().isEmpty() ? u"01"_s : Versement->MoisRattacheFCTU())
             : QString());
    // The calculated amounts are shown only for a payment that comes from production. They are
    // looked up by object name, and a name that finds no control is skipped.
    const bool prod = Versement->OrigineProd();
    for (const char16_t *nom :
         {u"EditMonnaieFiscalCalc", u"EditMonnaieVerseCalc", u"EditMonnaieMttNonImposableCalc",
          u"EditMonnaieMttAbattFiscalCalc", u"EditMonnaieMttSoumisPasCalc", u"LabelFiscalCalc",
          u"LabelVerseCalc", u"LabelMttNonImposableCalc", u"LabelMttAbattFiscalCalc",
          u"LabelMttSoumisPasCalc"})
        if (QWidget *w = TrouverControle(QString::fromUtf16(nom)))
            w->setVisible(prod);
    // Two suffixes for the French agreement: "saisie" goes with "rémunération", "saisi" with
    // "montant". Without a calculated column beside them the labels need neither.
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
    // Builds "id=label" entries for the contributions' organism column. The key is the link
    // between contract and fund, not the fund: link 12 gives "12=" followed by the label of its
    // fund. A link whose fund is not found keeps its key with an empty label.
    auto *caisses = Cache->GetDeclarationsCaisses(dsnId);
    QStringList organismes;
    for (TDeclarationContratCaisse *dcc : *Cache->GetDeclarationsContratsCaisses(dsnId)) {
        const TDeclarationCaisse *dc = caisses->Trouver(dcc->DeclarationCaisseId());
        organismes.append(QString::number(dcc->Id()) + u"="_s + (dc ? dc->Libelle() : QString()));
    }
    CotPro.Adapter->SetListeValeurs(1, organismes);

    const qint64 id = Versement->Id();
    // The cached list itself is sorted, before Lier draws the payment's rows from it. The
    // comparison returns a negative, zero or positive number, not a boolean.
    auto *rems = Cache->GetRemunerations(dsnId);
    rems->Sort([](const TRemuneration *A, const TRemuneration *B) {
        return A->TypeRem().compare(B->TypeRem(), Qt::CaseInsensitive);
    });
    Lier(Rem, rems, [id](TRemuneration *R) { return R->VersementId() == id; });
    Lier(Prime, Cache->GetPrimes(dsnId), [id](TPrime *P) { return P->VersementId() == id; });
    auto *revenus = Cache->GetRevenusBruts(dsnId);
    revenus->Sort([](const TRevenuBrut *A, const TRevenuBrut *B) {
        // Dates are compared by whole days, the time of day being dropped: 45000.25 and 45000.75
        // both give 45000, so the difference is 0 and the revenue type decides.
        const int jour = int(std::floor(A->DateDebRatt())) - int(std::floor(B->DateDebRatt()));
        return jour != 0 ? jour : A->TypeRevenu().compare(B->TypeRevenu(), Qt::CaseInsensitive);
    });
    Lier(Revenu, revenus, [id](TRevenuBrut *R) { return R->VersementId() == id; });

    const bool n01 = nature == u"01"_s;
    const bool n07 = nature == u"07"_s;
    // Returns the visibility it has just set, so that one condition both shows the tab and chooses
    // between binding its list and deactivating it.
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
        // Starts from the affiliations and keeps those of this contract whose fund is a
        // complementary organism. An affiliation whose link or fund is missing is left out.
        if (FDeclContrat) {
            auto *dccs = Cache->GetDeclarationsContratsCaisses(dsnId);
            for (TAffiliationPrev *a : *Cache->GetAffiliationsPrevs(dsnId)) {
                if (a->DeclarationContratId() != FDeclContrat->Id())
                    continue;
                const TDeclarationContratCaisse *dcc = dccs->Trouver(a->DeclarationContratCaisseId());
                const TDeclarationCaisse *dc = dcc ? caisses->Trouver(dcc->DeclarationCaisseId()) : nullptr;
                if (!dc || dc->TypeCaisse() != TCaisse::tcOrganismeComplementaire)
                    continue;
                // Keyed by the affiliation's id, with the reference only when there is one:
                // affiliation 7 at fund "Prev" with reference "R1" gives "7=Prev - R1", and
                // "7=Prev" without it.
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
        // The components and contributions go with their bases: left active, they would still show
        // rows of a base that is no longer bound.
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
    // These three read the current row of a parent list, so they come after all the parents have
    // been bound or deactivated.
    ChargerActivites();
    ChargerSousBases();
    ChargerBasesRetraiteATort();
    for (TBlocListe *bloc : std::as_const(FBlocs)) {
        bloc->Panel->setEnabled(!FLectureSeule);
        MettreAJourBoutons(*bloc);
    }
    // Run again because the loop above has just reset every panel and its buttons: what this
    // method decides for the activities block must have the last word.
    ChargerActivites();
    // Setting the current tab would otherwise fire the change handler, which posts pending edits
    // in the middle of a load. With the signal blocked, ActiverOnglet has to be called by hand.
    const QSignalBlocker bloqueur(PageControlVersement);
    PageControlVersement->setCurrentWidget(TabItemGestionRemuneration);
    ActiverOnglet();
}

// Gives the first column the width the others leave. At 900 wide with 500 used, 400 remain and the
// column gets 345. Below 155 remaining it stays at 100, which is also what 155 gives, so there is
// no jump at the threshold.
void TFrameVersementDsn::resizeEvent(QResizeEvent *Event)
{
    TFrameDsn::resizeEvent(Event);
    for (TBlocListe *bloc : {&BaseAssujettie, &CpltBA, &CotPro}) {
        TAdapterListeEntites *a = bloc->Adapter;
        int autres = 0;
        // A negative width counts as 0, so that it cannot enlarge the remaining space.
        for (int c = 1; c < a->Colonnes().size(); ++c)
            autres += qMax(0, a->LargeurColonne(c));
        const int reste = width() - autres;
        a->SetLargeurColonne(0, reste < 155 ? 100 : reste - 55);
    }
}

// Passes the permission to recalculate along with the rest, so a reload does not change it.
void TFrameVersementDsn::Recharger()
{
    ChargerFrame(FCache, FVersement, FDsn, FAutoriserCalculCaisse);
}

// Climbs from the block's panel through its parents until one of them is a page of the tab
// control; indexOf gives -1 for anything else. Null means that the block sits on no page.
QWidget *TFrameVersementDsn::OngletDe(const TBlocListe &Bloc) const
{
    for (QWidget *w = Bloc.Panel; w; w = w->parentWidget())
        if (PageControlVersement->indexOf(w) >= 0)
            return w;
    return nullptr;
}

// Only the blocks of the current tab are enabled. In read-only mode their button panel stays
// disabled, while the grid stays enabled so that it can still be browsed.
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

// Makes the activities follow the current remuneration. They are shown for types 001 and 002
// alone; with no remuneration, or an excluded one, the list is deactivated and the block hidden.
void TFrameVersementDsn::ChargerActivites()
{
    if (!FCache || !FDsn)
        return;
    // As for the wrongful bases under their period: the activity's edit is posted before its list follows
    // the remuneration.
    if (Activite.Adapter->Active())
        Activite.Adapter->PosChanging();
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
    // An unsaved remuneration has id 0. Without the second test, activities not yet attached,
    // whose parent id is also 0, would appear under it.
    const qint64 id = r->Id();
    Lier(Activite, FCache->GetActivites(FDsn->Id()),
         [id](TActivite *A) { return A->RemunerationId() == id && id != 0; });
}

// Makes the components and contributions follow the current base. Unlike the loaders for
// activities and wrongful bases, it posts nothing before binding the lists anew, so callers must
// have posted or validated them first.
void TFrameVersementDsn::ChargerSousBases()
{
    if (!FCache || !FDsn)
        return;
    auto *b = static_cast<TBaseAssujettie *>(
        BaseAssujettie.Adapter->Active() ? BaseAssujettie.Adapter->Current() : nullptr);
    // Both blocks are hidden or shown before anything is bound; the test is repeated after the
    // loop because "continue" only leaves one turn.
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
    // A component or contribution refers to its base by id, so adding waits until the base has
    // been stored.
    CpltBA.Ajouter->setEnabled(!FLectureSeule && id != 0);
    CotPro.Ajouter->setEnabled(!FLectureSeule && id != 0);
}

void TFrameVersementDsn::ChargerBasesRetraiteATort()
{
    if (!FCache || !FDsn)
        return;
    // A base edited under the period is posted before its list follows the period (another one, or the
    // same one just saved by the validation): binding the list anew would drop the edit.
    if (BaseAssujRetraiteATort.Adapter->Active())
        BaseAssujRetraiteATort.Adapter->PosChanging();
    const TEntiteId *p =
        PerAffilRetraiteATort.Adapter->Active() ? PerAffilRetraiteATort.Adapter->Current() : nullptr;
    // No current period gives -1, which differs from the 0 of an unsaved period. The list is still
    // bound, but on a parent id that is not that of a real period.
    const qint64 id = p ? p->Id() : -1;
    Lier(BaseAssujRetraiteATort, FCache->GetBaseAssujRetraitesATort(FDsn->Id()),
         [id](TBaseAssujRetraiteATort *B) { return B->PerAffilRetraiteATortId() == id; });
    BaseAssujRetraiteATort.Ajouter->setEnabled(!FLectureSeule && p && p->Id() != 0);
}

// Despite its name this validates and loads nothing. It tests isHidden and not isVisible: the
// first tells whether the block itself was hidden for want of a base, the second would also be
// false when another tab is in front.
void TFrameVersementDsn::ChargerListesBases()
{
    // Contributions, then components, of the current base: every row complete and stored.
    if (CotPro.Adapter->Active() && !CotPro.Groupe->isHidden())
        CotPro.Adapter->ValiderLignesEnAttente(MessageCotisation);
    if (CpltBA.Adapter->Active() && !CpltBA.Groupe->isHidden())
        CpltBA.Adapter->ValiderLignesEnAttente(MessageComposant);
}

// Saves in three stages: read and check the header, copy it into the payment, then write payment
// and rows in one transaction. An exception inside the transaction leaves the payment marked as
// modified, so the next attempt saves it again.
void TFrameVersementDsn::Valider()
{
    if (!FVersement || !FDsn)
        return;
    // Checked ahead of the read-only exit, so an empty date is refused in both modes.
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
    // These two amounts have no "absent" state, so the edits check themselves. It happens before
    // the first setter, so a refusal here leaves the payment untouched.
    for (TEditMonnaie *e : {EditMonnaieTauxPas, EditMonnaieMttPas})
        e->Valider();
    TVersement *v = FVersement;
    v->SetDate(EditDateVersement->Date());
    v->SetNetFiscalSaisi(fiscal);
    v->SetNetVerseSaisi(verse);
    v->SetMttNonImposableSaisi(nonImposable);
    v->SetMttAbattementFiscalSaisi(abattement);
    v->SetMttSoumisPasSaisi(soumis);
    // A text that is not a whole number gives 0, as toInt does.
    v->SetNumero(EditNumero->text().toInt());
    v->SetTauxPas(EditMonnaieTauxPas->Montant().ToDouble());
    v->SetMttPas(EditMonnaieMttPas->Montant().ToDouble());
    v->SetTypeTauxPas(EditTypeTauxPas->Code());
    v->SetMoisRattacheFCTU(QELEditChoixListeMoisRattacheFCTU->Code());
    v->SetIdTauxPas(EditIdTauxPas->text());
    EnTransaction([&] {
        // An unchanged payment is not rewritten, and the tax administration's payments are
        // recalculated only when it was.
        if (v->EstModifie()) {
            FCache->Service()->SauverVersement(*v);
            MettreAJourVersementOpsDgfip();
        }
        // Contributions and components are posted ahead of their base: ChargerSousBases binds them
        // anew without posting, and an edit still open would be lost. Activities and wrongful
        // bases can come after their parent because their loaders post them first.
        for (TBlocListe *bloc :
             {&Rem, &Prime, &CotPro, &PerAffilRetraiteATort, &Revenu, &CpltBA, &Activite, &BaseAssujettie,
              &BaseAssujRetraiteATort, &BaseAssujRegVieillATort, &RegularisationPas, &RevenuNet})
            if (bloc->Adapter->Active())
                bloc->Adapter->PosChanging();
        try {
            if (CotPro.Adapter->Active() && !CotPro.Groupe->isHidden())
                CotPro.Adapter->ValiderLignesEnAttente(MessageCotisation);
            if (BaseAssujettie.Adapter->Active()) {
                // The callback is taken off while the pending bases are validated, then put back
                // on both the normal and the failing path. Were it not restored, later moves
                // between bases would run without it.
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
            // The three validations above concern the same tab, so it is brought to the front
            // before the error goes on. Rethrowing matters: the transaction must see the failure
            // to undo what was written.
            PageControlVersement->setCurrentWidget(TabItemGestionBaseAssujettie);
            throw;
        }
        // A wrongful base is stored as soon as it is added, without its code: it cannot be validated so,
        // as it cannot be left so.
        const std::pair<TBlocListe *, QWidget *> basesATort[] = {
            {&BaseAssujRetraiteATort, TabItemAffilATort}, {&BaseAssujRegVieillATort, TabItemMalVieillATort}};
        for (const auto &[bloc, onglet] : basesATort) {
            TAdapterListeEntites *a = bloc->Adapter;
            const TEntiteId *base = a->Active() ? a->Current() : nullptr;
            // The code is read by property name through the entity's class description, so one
            // loop serves two unrelated base types.
            if (base && a->Classe().Propriete(u"Code").Lire(*base).toString().isEmpty()) {
                PageControlVersement->setCurrentWidget(onglet);
                // The user lands on the missing value: the tab first, then the editor on column 0,
                // which holds the code, and only then the exception that cancels the transaction.
                a->OuvrirEditeur(0);
                throw Exception(u"Le code doit être renseigné !"_s);
            }
        }
    });
    // Only once the block is stored: a refused validation undoes the payment's save, and the next one
    // must write it again.
    v->SetEstModifie(false);
}

// Recalculates the payments of the tax administration's fund declarations, then drops the cached
// ones, in that order, so that the next read finds the new figures.
void TFrameVersementDsn::MettreAJourVersementOpsDgfip()
{
    for (TDeclarationCaisse *dc : *FCache->GetDeclarationsCaisses(FDsn->Id()))
        if (dc->TypeCaisse() == TCaisse::tcDgfip)
            FCache->Service()->CalculerVersementsOpsDeclarationCaisse(*dc);
    FCache->InvaliderVersementsOps(FDsn->Id());
}

// Finds the funds touched by a change of base and recalculates them. A base with an affiliation
// leads to one fund; one without leads to the AGIRC-ARRCO funds among those of its contributions.
// Nothing happens when the caller of ChargerFrame did not allow the calculation.
void TFrameVersementDsn::RecalculerBase(const TEntiteId &Base)
{
    if (!FAutoriserCalculCaisse)
        return;
    const auto &base = static_cast<const TBaseAssujettie &>(Base);
    const qint64 dsnId = FDsn->Id();
    auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    if (base.AffiliationPrevId() != 0) {
        // Follows affiliation, then contract link, then fund. A gap anywhere in the chain passes a
        // null fund on, so RecalculerVersementsCaisse has to go on accepting one.
        const TAffiliationPrev *a = FCache->GetAffiliationsPrevs(dsnId)->Trouver(base.AffiliationPrevId());
        const TDeclarationContratCaisse *dcc = a ? dccs->Trouver(a->DeclarationContratCaisseId()) : nullptr;
        RecalculerVersementsCaisse(dcc ? caisses->Trouver(dcc->DeclarationCaisseId()) : nullptr);
        return;
    }
    // Without affiliation: the AGIRC-ARRCO funds its contributions name.
    QSet<qint64> fonds;
    // Ids are gathered in a set so that a fund is recalculated once however many contributions
    // name it: links to funds 4, 4 and 9 leave two entries.
    for (const TCotisationProportionnelle *c : *FCache->GetCotisationsProportionnelles(dsnId))
        if (c->BaseAssujettieId() == base.Id())
            if (const TDeclarationContratCaisse *dcc = dccs->Trouver(c->DeclarationContratCaisseId()))
                fonds.insert(dcc->DeclarationCaisseId());
    for (TDeclarationCaisse *dc : *caisses)
        if (fonds.contains(dc->Id()) && dc->TypeCaisse() == TCaisse::tcAgircArrco)
            RecalculerVersementsCaisse(dc);
}

// Recalculates the one fund a contribution is paid to. If no link is found by either route, it
// ends without doing anything.
void TFrameVersementDsn::RecalculerCotisation(const TEntiteId &Cotisation)
{
    if (!FAutoriserCalculCaisse)
        return;
    const auto &cot = static_cast<const TCotisationProportionnelle &>(Cotisation);
    const qint64 dsnId = FDsn->Id();
    auto *dccs = FCache->GetDeclarationsContratsCaisses(dsnId);
    // The contribution's own link comes first. When it is 0, the link is borrowed from the base's
    // affiliation: a contribution on base 12, whose affiliation 5 has link 31, ends up with 31.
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
    // With Poster the row is stored and the list refreshed before the editor opens, so the editor
    // starts on the row as stored. Without it the row stays pending, to be completed and then
    // posted or validated later.
    Bloc.Adapter->Append();
    if (Poster) {
        Bloc.Adapter->Post();
        Bloc.Adapter->Refresh();
    }
    Bloc.Adapter->OuvrirEditeur(0);
}

// When the contract has service lines, the menu opens at the pointer so that one can be chosen.
// Otherwise the remuneration is added directly, 0 meaning no service line.
void TFrameVersementDsn::XPBitBtnAjoutRemClick()
{
    if (FLectureSeule)
        return;
    if (FLignesService.isEmpty())
        AjouterRemuneration(0);
    else
        PopupMenuAjoutRem->popup(QCursor::pos());
}

// The row is left pending, with its payment and service line set here and both dates at 0 until
// they are typed. The payment's id is what the list's filter tests.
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
    // Posting comes before reading the current row: a remuneration just typed gets its id only
    // once stored, and the activity needs that id.
    if (Rem.Adapter->Active())
        Rem.Adapter->PosChanging();
    const TEntiteId *r = Rem.Adapter->Current();
    if (r && r->Id() != 0 && Activite.Adapter->Active()) {
        Activite.Adapter->Append();
        Activite.Adapter->Post();
    }
    // The grid takes the focus even when no activity could be added.
    if (Activite.Adapter->WidgetGrille())
        Activite.Adapter->WidgetGrille()->setFocus();
}

// Left pending, unlike the revenues below: the row is not stored until a later post.
void TFrameVersementDsn::XPBitBtnAjoutPrimeClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(Prime, false);
}

// Stored as soon as it is added, then opened for editing.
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

// The current base must be in order before another is added, since the new row becomes the current
// one and the sub-lists follow it. Components and contributions are validated first, then the
// bases, and an exception at either stage prevents the addition.
void TFrameVersementDsn::XPBitBtnAjoutBAClick()
{
    if (FLectureSeule)
        return;
    ChargerListesBases();
    // ChargerListesBases has just dealt with the sub-lists, so the callback is set aside while the
    // bases are validated. As in Valider, it is restored on both paths, and before the new row is
    // appended.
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
    // Posting gives a new base its id; the current row is read afterwards so that the test below
    // sees the stored state.
    BaseAssujettie.Adapter->PosChanging();
    const TEntiteId *b = BaseAssujettie.Adapter->Current();
    if (!b || b->Id() == 0 || !CpltBA.Adapter->Active())
        return;
    NouvelleLigne(CpltBA, false);
}

// Goes further than the button for components: the pending contributions are also validated, so an
// incomplete one stops the addition of the next.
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

// The period is stored at once, which gives it the id its bases need; the button for those bases
// refuses a period whose id is 0.
void TFrameVersementDsn::XPBitBtnAjoutPerAffilRetraiteATortClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(PerAffilRetraiteATort, true);
}

// The period is not posted here: it is stored when added, so one that is missing or still at id 0
// simply ends the call.
void TFrameVersementDsn::XPBitBtnAjoutBaseAssujRetraiteATortClick()
{
    const TEntiteId *p = PerAffilRetraiteATort.Adapter->Current();
    if (FLectureSeule || !p || p->Id() == 0)
        return;
    NouvelleLigne(BaseAssujRetraiteATort, true);
}

// These bases hang directly from the payment and not from a period, so no parent row has to be
// checked.
void TFrameVersementDsn::XPBitBtnAjoutBaseAssujRegVieillATortClick()
{
    if (FLectureSeule)
        return;
    NouvelleLigne(BaseAssujRegVieillATort, true);
}
