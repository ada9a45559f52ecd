/*
 * Shows the slips of one contract-fund declaration above the aggregated contributions of the
 * current slip, and lets both be edited. The constructor wires the two list adapters with the
 * rules for completeness, read-only cells, totals and storage. ChargerFrame fills the slips from
 * the cache, and ChargerCotisAgregees then follows the current slip, again after a scroll, a post
 * or a deletion. Storing or deleting a line leads to RecalculerVersementsCaisse for the fund
 * declaration found at load time. Pending contributions are checked before pending slips, and a
 * failed check throws with one of the two messages below.
 */
#include "dsn/cadres/FrameBordereauCotisation.h"

#include "base/QELFormater.h"
#include "base/Rounding.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString MessageBordereau = u"Un bordereau n'est pas correctement renseigné."_s;
const QString MessageCotisation = u"Une cotisation n'est pas correctement renseignée."_s;
} // namespace

TFrameBordereauCotisation::TFrameBordereauCotisation(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameBordereauCotisation"_s);
    auto *disposition = new QVBoxLayout(this);
    CreerEntete(disposition, u"URSSAF"_s);
    // Column positions count, because the handlers below test them: 3 is the total, which has no
    // property name and gets its text from SurTexteAffichage, and positions above 2 are read-only.
    // A column inserted earlier would shift those tests.
    Bordereaux = CreerBlocListe(this, u"Bordereaux"_s,
                                {u"GroupBoxBordereaux"_s, u"PanelCommandesBordereau"_s,
                                 u"XPBitBtnAjouterBordereau"_s, u"XPBitBtnSupprimerBordereau"_s,
                                 u"QELLiveGridBordereaux"_s, u"AdapterBindSourceBordereaux"_s},
                                TBordereauCotisation::ClasseStatique(),
                                {
                                    {u"DateDebRatt"_s, u"Date début"_s, 100, gclDate, true},
                                    {u"DateFinRatt"_s, u"Date fin"_s, 100, gclDate, true},
                                    {u"IdCrmReg"_s, u"ID CRM"_s, 100, gclTexte},
                                    {{}, u"Montant total"_s, 120, gclMontant},
                                    {u"Id"_s, {}, 0, gclEntier, false, true},
                                });
    // Positions matter here too: 0 and 1 get their code lists in ChargerFrame, 4 and 5 are the
    // base amount and the rate that drive the amount in 7, and 8 is the image handled by
    // SurImageEcart and SurClicImage.
    CotisAgregees = CreerBlocListe(this, u"Cotisations agrégées"_s,
                                   {u"GroupBoxCotisAgregees"_s, u"PanelCotisAgregees"_s,
                                    u"XPBitBtnAjoutCotisAgregees"_s, u"XPBitBtnSupprCotisAgregees"_s,
                                    u"QELLiveGridCotisAgregees"_s, u"AdapterBindSourceCotisAgregees"_s},
                                   TCotisationAgregee::ClasseStatique(),
                                   {
                                       {u"Code"_s, u"Code"_s, 220, gclChoix},
                                       {u"AssQual"_s, u"Qualifiant Assiette"_s, 160, gclChoix},
                                       {u"Insee"_s, u"Code INSEE"_s, 80, gclTexte},
                                       {u"IdCrmReg"_s, u"ID CRM"_s, 70, gclTexte},
                                       {u"AssMontant"_s, u"Montant ass."_s, 100, gclMontant},
                                       {u"CotTaux"_s, u"Taux"_s, 60, gclMontant},
                                       {u"TauxDeclare"_s, u"Taux déclaré"_s, 80, gclMontant},
                                       {u"CotMontant"_s, u"Montant cot."_s, 100, gclMontant},
                                       {{}, {}, 20, gclImage},
                                   });
    disposition->addWidget(Bordereaux.Groupe, 1);
    disposition->addWidget(CotisAgregees.Groupe, 2);

    TAdapterListeEntites *b = Bordereaux.Adapter;
    BrancherService<TBordereauCotisation>(b, &TServiceQelPaieAbstrait::SauverBordereauCotisation,
                                          &TServiceQelPaieAbstrait::AjouterBordereauCotisation,
                                          &TServiceQelPaieAbstrait::SupprimerBordereauCotisation);
    b->EstComplet = [](const TEntiteId &E) {
        const auto &bdx = static_cast<const TBordereauCotisation &>(E);
        return bdx.DeclarationContratCaisseId() != 0 && !DateSerial::IsZeroDate(bdx.DateDebRatt()) &&
               !DateSerial::IsZeroDate(bdx.DateFinRatt());
    };
    b->SurNouveau = [this](TEntiteId &E) {
        static_cast<TBordereauCotisation &>(E).SetDeclarationContratCaisseId(FDeclarationContratCaisse->Id());
    };
    b->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne == 3)
            Texte = TotalBordereau(E);
    };
    b->SurLectureSeule = [](int Colonne, TEntiteId &) { return Colonne > 2; };
    SuivreBoutons(Bordereaux);
    // Assigning SurApresScroll replaces the handler held until then, so it is copied first and
    // called at the start of the new one. The copy comes after SuivreBoutons so that what that
    // call set up is kept.
    const auto majBordereaux = b->SurApresScroll;
    b->SurApresScroll = [this, majBordereaux] {
        majBordereaux();
        ChargerCotisAgregees();
    };
    b->SurApresPost = [this, majBordereaux] {
        majBordereaux();
        if (TEntiteId *bdx = Bordereaux.Adapter->Current(); bdx && bdx->Id() != 0)
            RecalculerVersementsCaisse(FDeclarationCaisse);
        // The reload also updates the add button of the contributions, which stays disabled while
        // the slip's Id is 0, that is, until it is stored.
        ChargerCotisAgregees();
    };
    // Another slip is shown only once the current one and its contributions are complete.
    b->SurAvantScroll = [this] {
        // The exception of a failed check stops here: it becomes a warning, and the false returned
        // keeps the current slip in place.
        try {
            ValiderCotisAgregees();
            ValiderBordereaux();
        } catch (const Exception &e) {
            QelMessageDlg::Afficher(e.Message(), mtWarning, {mbOK}, 0, mrOk);
            return false;
        }
        return true;
    };

    TAdapterListeEntites *c = CotisAgregees.Adapter;
    BrancherService<TCotisationAgregee>(c, &TServiceQelPaieAbstrait::SauverCotisationAgregee,
                                        &TServiceQelPaieAbstrait::AjouterCotisationAgregee,
                                        &TServiceQelPaieAbstrait::SupprimerCotisationAgregee);
    c->EstComplet = [](const TEntiteId &E) {
        const auto &ca = static_cast<const TCotisationAgregee &>(E);
        return ca.BordereauCotisationId() != 0 && !ca.Code().isEmpty() && !ca.AssQual().isEmpty();
    };
    c->EstOrigineProd = [](const TEntiteId &E) {
        return static_cast<const TCotisationAgregee &>(E).OrigineProd();
    };
    c->SurNouveau = [this](TEntiteId &E) {
        if (TEntiteId *bdx = Bordereaux.Adapter->Current())
            static_cast<TCotisationAgregee &>(E).SetBordereauCotisationId(bdx->Id());
    };
    // Editing the base amount (4) or the rate (5) recomputes the contribution: 2000 at a rate of
    // 7.3 gives 2000 * 7.3 / 100 = 146. An amount typed directly in column 7 stays until the base
    // or the rate is edited again.
    c->SurCelluleModifiee = [](int Colonne, TEntiteId &E) {
        if (Colonne != 4 && Colonne != 5)
            return;
        auto &ca = static_cast<TCotisationAgregee &>(E);
        ca.SetCotMontant(double(Rounding::HalfEven(ca.AssMontant() * ca.CotTaux() / 100)));
    };
    // The image column is never editable, and the code and qualifier are locked on lines flagged
    // OrigineProd, whose amounts stay editable.
    c->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne > 7 || (Colonne <= 1 && static_cast<TCotisationAgregee &>(E).OrigineProd());
    };
    // A gap in either amount is enough, for example a base of 2000 where 1900 was calculated.
    // Lines without OrigineProd get no image, even when their amounts differ.
    c->SurImageEcart = [this](int, TEntiteId &E) {
        const auto &ca = static_cast<TCotisationAgregee &>(E);
        return !FLectureSeule && ca.OrigineProd() &&
               (ca.AssMontant() != ca.AssMontantCalc() || ca.CotMontant() != ca.CotMontantCalc());
    };
    c->SurClicImage = [this, c](int, TEntiteId &E) {
        auto &ca = static_cast<TCotisationAgregee &>(E);
        if (FLectureSeule ||
            (!ca.AssMontantSaisi().ContientValeur() && !ca.CotMontantSaisi().ContientValeur()))
            return;
        if (QelMessageDlg::Afficher(
                u"Voulez-vous reprendre les valeurs calculées ?\nMontant d'assiette : %1\n"
                "Montant de cotisation : %2"_s.arg(QELFormater::Nombre(ca.AssMontantCalc(), atcMonnetaire),
                                                   QELFormater::Nombre(ca.CotMontantCalc(), atcMonnetaire)),
                mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
            return;
        ca.SetAssMontant(ca.AssMontantCalc());
        ca.SetCotMontant(ca.CotMontantCalc());
        // This saves straight through the service instead of the adapter's Post, so the
        // recalculation and the redraw that SurApresPost would bring are asked for here. The
        // modified flag is cleared because the line has just been written.
        FCache->Service()->SauverCotisationAgregee(ca);
        ca.SetEstModifie(false);
        RecalculerVersementsCaisse(FDeclarationCaisse);
        c->Refresh();
        Bordereaux.Adapter->Refresh();
    };
    SuivreBoutons(CotisAgregees);
    const auto majCotis = c->SurApresPost;
    c->SurApresPost = [this, majCotis] {
        majCotis();
        if (TEntiteId *ca = CotisAgregees.Adapter->Current(); ca && ca->Id() != 0)
            RecalculerVersementsCaisse(FDeclarationCaisse);
        // The slip's total follows.
        Bordereaux.Adapter->Redessiner();
    };
    const auto majCotisScroll = c->SurApresScroll;
    c->SurApresScroll = [this, majCotisScroll] {
        majCotisScroll();
        CotisAgregees.Ajouter->setEnabled(!FLectureSeule && Bordereaux.Adapter->Current());
    };

    connect(Bordereaux.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterBordereauClick(); }); });
    connect(Bordereaux.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprimerBordereauClick(); }); });
    connect(CotisAgregees.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjoutCotisAgregeesClick(); }); });
    connect(CotisAgregees.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprCotisAgregeesClick(); }); });
}

// The adapters are deleted here, before the base class destructors destroy the child widgets.
TFrameBordereauCotisation::~TFrameBordereauCotisation()
{
    delete CotisAgregees.Adapter;
    delete Bordereaux.Adapter;
}

// Sums the cached contributions that carry this slip's Id, so it also works for slips other than
// the current one, whose lines are not in the second list. Rounding is applied once, to the sum. A
// slip with Id 0, or a frame not loaded yet, gives a formatted zero.
QString TFrameBordereauCotisation::TotalBordereau(const TEntiteId &Bordereau) const
{
    if (Bordereau.Id() == 0 || !FCache || !FDsn)
        return QELFormater::Nombre(0, atcMonnetaire);
    double total = 0;
    for (TCotisationAgregee *ca : *FCache->GetCotisationsAgregees(FDsn->Id()))
        if (ca->BordereauCotisationId() == Bordereau.Id())
            total += ca->CotMontant();
    return QELFormater::Nombre(double(Rounding::HalfEven(total)), atcMonnetaire);
}

// Cache and Dsn are required, while Dcc may be null: the fund declaration is then null as well and
// both lists stay empty. ChargerDeclaration comes first because the later steps use FCache, FDsn
// and FLectureSeule. The arguments are kept so that Recharger can repeat the call.
void TFrameBordereauCotisation::ChargerFrame(TCacheQelPaie *Cache, TDeclarationContratCaisse *Dcc,
                                             TDsnDossier *Dsn, bool AutoriserCalculCaisse)
{
    if (!Cache || !Dsn)
        throw Exception(u"La dsn en cours doit être renseignée."_s);
    ChargerDeclaration(Cache, Dsn);
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    FDeclarationContratCaisse = Dcc;
    FDeclarationCaisse =
        Dcc ? Cache->GetDeclarationsCaisses(Dsn->Id())->Trouver(Dcc->DeclarationCaisseId()) : nullptr;
    Bordereaux.Adapter->SetLectureSeule(FLectureSeule);
    CotisAgregees.Adapter->SetLectureSeule(FLectureSeule);
    CotisAgregees.Adapter->SetListeValeurs(0, ListeCodes(*Cache, u"S21.G00.23.001"_s));
    CotisAgregees.Adapter->SetListeValeurs(1, ListeCodes(*Cache, u"S21.G00.23.002"_s));
    ChargerBordereaux();
    // A node without contract-fund declaration shows empty lists and adds nothing.
    Bordereaux.Panel->setEnabled(!FLectureSeule && Dcc);
    CotisAgregees.Panel->setEnabled(!FLectureSeule && Dcc);
    MettreAJourBoutons(Bordereaux);
}

void TFrameBordereauCotisation::ChargerBordereaux()
{
    auto *bordereaux = FCache->GetBordereauxCotisations(FDsn->Id());
    // With no declaration, -1 is meant to match no slip, so the list comes out empty; 0 could
    // match a slip whose link is not set.
    const qint64 dccId = FDeclarationContratCaisse ? FDeclarationContratCaisse->Id() : -1;
    auto sousListe = bordereaux->SousEnsemble(
        [dccId](TBordereauCotisation *B) { return B->DeclarationContratCaisseId() == dccId; });
    Bordereaux.Adapter->SetList<TBordereauCotisation>(sousListe.release(), true, bordereaux);
    Bordereaux.Adapter->SetActive(true);
    ChargerCotisAgregees();
}

// Fills the second list for the current slip. Without one, the group is hidden and the adapter
// deactivated, which makes ValiderCotisAgregees skip its check.
void TFrameBordereauCotisation::ChargerCotisAgregees()
{
    TEntiteId *bdx = Bordereaux.Adapter->Current();
    CotisAgregees.Groupe->setVisible(bdx != nullptr);
    if (!bdx) {
        CotisAgregees.Adapter->SetActive(false);
        return;
    }
    auto *cotis = FCache->GetCotisationsAgregees(FDsn->Id());
    const qint64 id = bdx->Id();
    auto sousListe =
        cotis->SousEnsemble([id](TCotisationAgregee *C) { return C->BordereauCotisationId() == id; });
    // Orders by code, then by qualifier: A/2 comes after A/1 and before B/1.
    sousListe->Sort([](const TCotisationAgregee *A, const TCotisationAgregee *B) {
        const int c = A->Code().compare(B->Code());
        return c != 0 ? c : A->AssQual().compare(B->AssQual());
    });
    CotisAgregees.Adapter->SetList<TCotisationAgregee>(sousListe.release(), true, cotis);
    CotisAgregees.Adapter->SetActive(true);
    MettreAJourBoutons(CotisAgregees);
    // Set after MettreAJourBoutons so that this rule has the last word: a contribution is linked
    // by the slip's Id, so the slip must be stored first.
    CotisAgregees.Ajouter->setEnabled(!FLectureSeule && id != 0);
}

void TFrameBordereauCotisation::Recharger()
{
    ChargerFrame(FCache, FDeclarationContratCaisse, FDsn, FAutoriserCalculCaisse);
}

void TFrameBordereauCotisation::ValiderCotisAgregees()
{
    if (CotisAgregees.Adapter->Active())
        CotisAgregees.Adapter->ValiderLignesEnAttente(MessageCotisation);
}

void TFrameBordereauCotisation::ValiderBordereaux()
{
    Bordereaux.Adapter->ValiderLignesEnAttente(MessageBordereau);
}

// Runs both checks in one EnTransaction call and throws on the first list with an incomplete line,
// which also stops XPBitBtnAjouterBordereauClick before its Append. Without a loaded declaration
// it does nothing.
void TFrameBordereauCotisation::Valider()
{
    if (!FDsn)
        return;
    EnTransaction([this] {
        CotisAgregees.Adapter->PosChanging();
        Bordereaux.Adapter->PosChanging();
        ValiderCotisAgregees();
        ValiderBordereaux();
    });
}

void TFrameBordereauCotisation::XPBitBtnAjouterBordereauClick()
{
    if (FLectureSeule || !FDsn || !FDeclarationContratCaisse)
        return;
    Valider();
    Bordereaux.Adapter->Append();
}

void TFrameBordereauCotisation::XPBitBtnSupprimerBordereauClick()
{
    TEntiteId *bdx = Bordereaux.Adapter->Current();
    if (FLectureSeule || !bdx)
        return;
    if (QelMessageDlg::Afficher(
            u"Voulez-vous supprimer ce bordereau de cotisation de la déclaration en cours ?\n"
            "Attention toutes les cotisations agrégées liées seront supprimées."_s,
            mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
        return;
    // Read before Delete, after which bdx may no longer be valid.
    const bool stocke = bdx->Id() != 0;
    const qint64 id = bdx->Id();
    // The contributions are taken out of the grid before their slip goes, and the list is reloaded
    // at the end for the slip that becomes current.
    CotisAgregees.Adapter->SetActive(false);
    Bordereaux.Adapter->Delete();
    if (stocke) {
        // The slip's aggregated contributions went with it.
        auto *cotis = FCache->GetCotisationsAgregees(FDsn->Id());
        // Runs backwards because Delete shifts the later items: removing index 2 brings item 3 to
        // index 2, a position a forward loop would then step over.
        for (int i = cotis->Count() - 1; i >= 0; --i)
            if (cotis->Items(i)->BordereauCotisationId() == id)
                cotis->Delete(i);
        // Comes after the purge, so the cache no longer holds the deleted slip's contributions
        // when the payments are worked out.
        RecalculerVersementsCaisse(FDeclarationCaisse);
    }
    ChargerCotisAgregees();
}

void TFrameBordereauCotisation::XPBitBtnAjoutCotisAgregeesClick()
{
    TEntiteId *bdx = Bordereaux.Adapter->Current();
    if (FLectureSeule || !bdx || bdx->Id() == 0)
        return;
    ValiderCotisAgregees();
    ValiderBordereaux();
    CotisAgregees.Adapter->Append();
}

void TFrameBordereauCotisation::XPBitBtnSupprCotisAgregeesClick()
{
    TEntiteId *ca = CotisAgregees.Adapter->Current();
    if (FLectureSeule || !ca)
        return;
    // Kept beforehand because ca may be gone after the deletion. The && then limits the
    // recalculation to a line that was stored and for which the call returned true.
    const bool stocke = ca->Id() != 0;
    if (CotisAgregees.Adapter->SupprimerOuExclure(u"Voulez-vous supprimer cette cotisation ?"_s) && stocke)
        RecalculerVersementsCaisse(FDeclarationCaisse);
    Bordereaux.Adapter->Redessiner();
}
