/*
 * Wires the twelve lists of the payment frame to the payroll service and to one another by filling
 * the hooks of their adapters. BrancherListes gives a list its service calls for saving, adding
 * and deleting, passes its block to Configurer for the buttons and the leave check, then sets what
 * is special to it. Remunerations, liable bases and wrongful affiliation periods are masters:
 * their after-hooks reload the lists that depend on the current row. The hooks run later, on user
 * actions, and read the frame's state at that moment, such as FVersement and FLectureSeule. Order
 * counts in the wiring, since a hook that wraps another copies the one in place at that instant.
 */
#include "dsn/cadres/FrameVersementDsn.h"

#include "base/Conversions.h"
#include "base/QELFormater.h"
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

// Shared by the leave check that Configurer builds and by the one written out for the
// remunerations.
const QString MessageType = u"Le type doit être renseigné."_s;

} // namespace

// Common wiring of a block, with an optional leave check. An empty ProprieteType installs no check
// and leaves Message unused; the remunerations and the liable bases rely on this and set their own
// SurAvantScroll afterwards. With a property given, SurAvantScroll is replaced, so a list's own
// check has to be assigned after this call.
void TFrameVersementDsn::Configurer(TBlocListe &Bloc, QWidget *Onglet, const QString &Question,
                                    const QString &ProprieteType, const QString &Message)
{
    TAdapterListeEntites *a = Bloc.Adapter;
    SuivreBoutons(Bloc);
    if (!ProprieteType.isEmpty()) {
        // The hook below keeps a reference to this property description and not a copy, so the
        // description must live as long as the hook can be called.
        const TProprieteEntite &propriete = a->Classe().Propriete(ProprieteType);
        // A row without its type cannot be left: the warning, then the type cell.
        a->SurAvantScroll = [this, a, &propriete, Onglet, Message] {
            // Without a current row there is nothing to check, and the move is allowed. Returning
            // false is what holds the user on the row.
            TEntiteId *courant = a->Current();
            if (!courant || !propriete.Lire(*courant).toString().isEmpty())
                return true;
            // The tab comes to the front first, so that the message and the cell editor opened
            // after it concern a page the user can see.
            PageControlVersement->setCurrentWidget(Onglet);
            QelMessageDlg::Afficher(Message, mtWarning, {mbOK}, 0, mrOk);
            // Column 0 is fixed here: a list that passes a ProprieteType must show that property
            // in its first column, or the editor opens on the wrong cell.
            a->OuvrirEditeur(0);
            return false;
        };
    }
    // The click handler keeps this address after Configurer has returned, so the block must be a
    // lasting object such as a member of the frame, not a local of the caller.
    TBlocListe *bloc = &Bloc;
    connect(Bloc.Supprimer, &QAbstractButton::clicked, this,
            [this, bloc] { Executer([this, bloc] { Supprimer(*bloc); }); });
    // The question travels as a dynamic property of the button and is read back by Supprimer. Its
    // %s, where there is one, is left untouched here and handed on to SupprimerOuExclure.
    Bloc.Supprimer->setProperty("Question", Question);
}

// Deletes or excludes the current row, then recomputes what depended on it. What the recomputation
// needs is gathered beforehand, because the row may no longer exist once SupprimerOuExclure has
// returned. A read-only frame or an empty list ends it at once.
void TFrameVersementDsn::Supprimer(TBlocListe &Bloc)
{
    if (FLectureSeule || !Bloc.Adapter->Current())
        return;
    TEntiteId *ligne = Bloc.Adapter->Current();
    // Read before the deletion, as the current row may be another one afterwards.
    const bool prod = Bloc.Adapter->CourantOrigineProd();
    // The base's and contribution's organisms lose or gain what the line carried.
    std::unique_ptr<TEntiteBase> copie;
    // A copy is taken just for the two blocks that are recomputed below, and not for production
    // rows or rows whose Id is 0. In those other cases copie stays null, which is what switches
    // the recomputation off.
    if (!prod && ligne->Id() != 0 && (&Bloc == &BaseAssujettie || &Bloc == &CotPro)) {
        copie = ligne->ClasseEntite().Creer();
        copie->Assigner(ligne);
    }
    // When nothing was deleted or excluded, the amounts are still right and no recomputation
    // follows.
    if (!Bloc.Adapter->SupprimerOuExclure(Bloc.Supprimer->property("Question").toString()))
        return;
    // dynamic_cast on a null pointer gives null, so without a copy both branches are skipped. The
    // copy still carries the links of the deleted row, from which the recomputation starts.
    if (auto *base = dynamic_cast<TEntiteId *>(copie.get()); base && &Bloc == &BaseAssujettie)
        RecalculerBase(*base);
    else if (base && &Bloc == &CotPro)
        RecalculerCotisation(*base);
    // The counterpart of the wrapped Sauver in BrancherListes: removing a regularisation changes
    // the payment to the tax administration just as saving one does.
    if (&Bloc == &RegularisationPas && !prod)
        MettreAJourVersementOpsDgfip();
}

// Meant to run once per frame. A second call would connect the buttons again, so that one click
// would act twice, and would wrap the after-hooks around themselves. The lambdas stored in hooks
// capture by value or through this, because they outlive this function's locals.
void TFrameVersementDsn::BrancherListes()
{
    using S = TServiceQelPaieAbstrait;
    // Adapts a test on the row to the adapter's EstOrigineProd. The test is copied into the hook,
    // and it may cast the row without checking, since an adapter holds rows of its own class.
    const auto prod = [](TBlocListe &Bloc, auto Origine) {
        Bloc.Adapter->EstOrigineProd = [Origine](const TEntiteId &E) { return Origine(E); };
    };
    // The image column shows the computed mark on production rows whose amount was entered otherwise.
    const auto marque = [this](TBlocListe &Bloc, auto Ecart) {
        // EstOrigineProd is looked up when the image is drawn, not now, so prod and marque may be
        // called in either order. An excluded row shows no mark, whatever its amounts. Classes
        // given to marque must have a property named Exclure.
        Bloc.Adapter->SurImageEcart = [this, Ecart, a = Bloc.Adapter](int, TEntiteId &E) {
            return !FLectureSeule && a->EstOrigineProd && a->EstOrigineProd(E) &&
                   !a->Classe().Propriete(u"Exclure").Lire(E).toBool() && Ecart(E);
        };
    };

    // Remunerations and activities.
    BrancherService<TRemuneration>(Rem.Adapter, &S::SauverRemuneration, &S::AjouterRemuneration,
                                   &S::SupprimerRemuneration);
    // No property is passed because the type is checked further down together with the two dates.
    Configurer(Rem, TabItemGestionRemuneration, u"Êtes-vous sûr de vouloir %s la rémunération ?"_s, {}, {});
    prod(Rem, [](const TEntiteId &E) { return static_cast<const TRemuneration &>(E).OrigineProd(); });
    // One test serves both the mark and the click on it, so a row that shows the mark is also one
    // whose click leads to the question. A single differing value among the six is enough.
    const auto ecartRem = [](const TEntiteId &E) {
        const auto &r = static_cast<const TRemuneration &>(E);
        return r.HSupp() != r.HSuppCalc() || r.Montant() != r.MontantCalc() ||
               r.FpTxRemPosStatut() != r.FpTxRemPosStatutCalc() ||
               r.TxCondCentNucl() != r.TxCondCentNuclCalc() || r.TxMajResid() != r.TxMajResidCalc() ||
               r.TxRemCot() != r.TxRemCotCalc();
    };
    marque(Rem, ecartRem);
    // On a production row columns 0 to 2 are closed and 3 to 9 stay open; on a row entered by hand
    // 0 to 9 are open. Column 10, the service line's label, is closed for both.
    Rem.Adapter->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne > 9 || (Colonne <= 2 && static_cast<TRemuneration &>(E).OrigineProd());
    };
    // Column 10 holds no text of its own: the label is searched by Id among FLignesService. The
    // text is cleared first, so an Id that is not found shows an empty cell and not the raw value.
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
        // The pending edit is settled before the comparison, so that a value still being typed
        // counts. If the row then matches its computed values, the question is not asked.
        Rem.Adapter->PosChanging();
        if (!ecartRem(r))
            return;
        // The same monetary format is used for the six figures of the message, hours and rates
        // included.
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
        // Restore, store, then clear the flag: cleared earlier, a save that throws would leave a
        // row that looks stored. The refresh comes last and also reloads the activities through
        // the wrapped SurApresRefresh.
        r.RestaurerValsProd();
        FCache->Service()->SauverRemuneration(r);
        r.SetEstModifie(false);
        Rem.Adapter->Refresh();
    };
    // The first missing field wins and decides both the message and the cell to open. With a type
    // but neither date, for example, the start date is asked for and column 1 opens; the end date
    // is asked for on the next attempt, in column 2.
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
        // An empty message means the three fields are filled, and the row may be left.
        if (message.isEmpty())
            return true;
        PageControlVersement->setCurrentWidget(TabItemGestionRemuneration);
        QelMessageDlg::Afficher(message, mtWarning, {mbOK}, 0, mrOk);
        Rem.Adapter->OuvrirEditeur(colonne);
        return false;
    };
    // A remuneration of type 002 is stored at once, so that its activities can follow.
    Rem.Adapter->SurCelluleModifiee = [this](int Colonne, TEntiteId &E) {
        // Queued, so that the row is posted once control is back in the event loop and not from
        // within the cell's own change notification. The inner Executer is needed because the call
        // then runs outside the action that caused it.
        if (Colonne == 0 && static_cast<TRemuneration &>(E).TypeRem() == u"002"_s)
            QMetaObject::invokeMethod(
                this, [this] { Executer([this] { Rem.Adapter->PosChanging(); }); }, Qt::QueuedConnection);
    };
    // Whatever changes the current remuneration or its content must reload the activities, which
    // belong to that one row.
    for (auto *crochet :
         {&Rem.Adapter->SurApresScroll, &Rem.Adapter->SurApresRefresh, &Rem.Adapter->SurApresPost}) {
        // Copied by value on purpose: a reference to *crochet would point to the new hook, which
        // would then call itself without end.
        const auto avant = *crochet;
        *crochet = [this, avant] {
            // The earlier hook is called without a test, so it must already be set when this loop
            // runs. It goes first, and the activities are loaded on the state it leaves.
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
    // On a production row columns 0 and 1 are closed and column 2 stays open. Beyond column 2
    // nothing can be edited, whatever the row's origin.
    Activite.Adapter->SurLectureSeule = [](int Colonne, TEntiteId &E) {
        return Colonne > 2 || (Colonne <= 1 && static_cast<TActivite &>(E).OrigineProd());
    };
    // The new activity is tied to the current remuneration by its Id, which is why a remuneration
    // has to be stored before activities are added to it. Without a current one the link is left
    // unset.
    Activite.Adapter->SurNouveau = [this](TEntiteId &E) {
        if (TEntiteId *r = Rem.Adapter->Current())
            static_cast<TActivite &>(E).SetRemunerationId(r->Id());
    };

    // The lists of one amount (column Montant): a production row keeps what precedes its amount, and
    // shows the mark when its amount was entered otherwise than computed.
    const auto montantUnique = [&](TBlocListe &Bloc, auto Type, int Montant) {
        using T = typename decltype(Type)::type;
        // Type is an empty std::type_identity that carries the class alone, so no entity has to be
        // built to choose T. The caller must pass the class the block's adapter really holds,
        // since the casts are static.
        prod(Bloc, [](const TEntiteId &E) { return static_cast<const T &>(E).OrigineProd(); });
        marque(Bloc, [](const TEntiteId &E) {
            const auto &x = static_cast<const T &>(E);
            return x.Montant() != x.MontantCalc();
        });
        // Montant is the index of the amount's column and is copied into the hook. With 4, as for
        // the bonuses, a production row has columns 0 to 3 closed and 4 open; a row entered by
        // hand has 0 to 4 open; from 5 on both are closed.
        Bloc.Adapter->SurLectureSeule = [Montant](int Colonne, TEntiteId &E) {
            return Colonne > Montant || (Colonne < Montant && static_cast<T &>(E).OrigineProd());
        };
    };

    // Bonuses, gross and net incomes: one pattern.
    BrancherService<TPrime>(Prime.Adapter, &S::SauverPrime, &S::AjouterPrime, &S::SupprimerPrime);
    Configurer(Prime, TabItemGestionPrime, u"Êtes-vous sûr de vouloir %s la prime ?"_s, u"TypePrime"_s,
               u"Le type de prime doit être renseigné."_s);
    montantUnique(Prime, std::type_identity<TPrime>(), 4);
    // FVersement is read when a row is created, not when the hook is set, so the row goes to the
    // payment shown at that time. A payment must therefore be loaded before a row is added.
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
    // Same defaults as for gross incomes, but this class names its period DateDeb and DateFin,
    // which is why the hook is written out again.
    RevenuNet.Adapter->SurNouveau = [this](TEntiteId &E) {
        auto &r = static_cast<TRevenuNet &>(E);
        r.SetVersementId(FVersement->Id());
        r.SetDateDeb(PremierJour());
        r.SetDateFin(DernierJour());
    };
    // The single-amount lists take their computed amount back on a click of the mark.
    for (TBlocListe *bloc : {&Prime, &Revenu, &RevenuNet}) {
        // One handler serves three classes by reaching the amounts through property names: each
        // class needs MontantSaisi and MontantCalc.
        TAdapterListeEntites *a = bloc->Adapter;
        a->SurClicImage = [this, a](int, TEntiteId &E) {
            // EstOrigineProd is called without a test here; montantUnique has set it for these
            // three lists.
            if (FLectureSeule || !a->EstOrigineProd(E))
                return;
            a->PosChanging();
            // An invalid variant means that no amount was entered, so there is nothing to give up.
            // The test is on the presence of an entry, not on a difference: an amount entered
            // equal to the computed one still brings the question.
            const TProprieteEntite &saisi = a->Classe().Propriete(u"MontantSaisi");
            if (!saisi.Lire(E).isValid())
                return;
            const double calc = a->Classe().Propriete(u"MontantCalc").Lire(E).toDouble();
            if (QelMessageDlg::Afficher(u"Voulez-vous reprendre les valeurs calculées ?\nMontant : %1"_s.arg(
                                            QELFormater::Nombre(calc, atcMonnetaire)),
                                        mtConfirmation, {mbYes, mbNo}, 0, mrNo) != mrYes)
                return;
            // Writing an empty variant removes the entry instead of copying the computed amount
            // into it, so the row no longer counts as entered by hand.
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
    // A base needs its code and both ends of its period. SurNouveau fills the two dates, so a new
    // row usually waits for its code alone.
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
    // Takes the place of the generic check because leaving a base has a second condition:
    // ChargerListesBases must succeed. The code is tested first, so the lists are not loaded for a
    // row that cannot be left anyway.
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
            // The exception is turned into a message and a refusal here, so it does not escape
            // into the adapter that asked whether the row may be left.
            QelMessageDlg::Afficher(e.Message(), mtError, {mbOK}, 0, mrOk);
            return false;
        }
        return true;
    };
    // SurApresPost is left out of this loop because a recomputation has to come between the
    // earlier hook and the reload.
    for (auto *crochet : {&b->SurApresScroll, &b->SurApresRefresh}) {
        const auto avant = *crochet;
        *crochet = [this, avant] {
            avant();
            ChargerSousBases();
        };
    }
    {
        const auto avant = b->SurApresPost;
        // The order matters: the base is recomputed first and its dependent lists are loaded
        // after, so they show the new state. A base whose Id is 0 is not recomputed, but the lists
        // are reloaded all the same.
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
    // A component without its base's Id is held back as incomplete, even when its type is filled.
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
    // montantUnique does not fit here: a contribution has three values that can be entered, so its
    // origin, mark and closed columns are set one by one.
    prod(CotPro,
         [](const TEntiteId &E) { return static_cast<const TCotisationProportionnelle &>(E).OrigineProd(); });
    marque(CotPro, [](const TEntiteId &E) {
        const auto &x = static_cast<const TCotisationProportionnelle &>(E);
        return x.AssMontant() != x.AssMontantCalc() || x.CotMontant() != x.CotMontantCalc() ||
               x.TxCot() != x.TxCotCalc();
    });
    // The organism may come from the contribution itself or from its base, provided that base is
    // the current row. With BaseAssujettieId 12 and no DeclarationContratCaisseId, the row is
    // complete if the current base has Id 12 and a non-zero AffiliationPrevId; if base 13 is
    // current, it is not.
    k->EstComplet = [this](const TEntiteId &E) {
        const auto &x = static_cast<const TCotisationProportionnelle &>(E);
        const auto *base = static_cast<TBaseAssujettie *>(BaseAssujettie.Adapter->Current());
        const bool organisme = x.DeclarationContratCaisseId() != 0 ||
                               (base && base->Id() == x.BaseAssujettieId() && base->AffiliationPrevId() != 0);
        return x.BaseAssujettieId() != 0 && !x.Code().isEmpty() && organisme;
    };
    // On a production row columns 0 to 3 are closed and 4 to 6 open. On a row entered by hand 0 to
    // 6 are open, except column 1 when the base brings the organism.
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
        // A row still marked as modified after the post, or without an Id, is left out: the
        // recomputation is for rows whose stored state matches what is shown.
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
            // The cast tells contributions, with three values to take back, from the two lists
            // that have a single amount.
            if (auto *cot = dynamic_cast<TCotisationProportionnelle *>(&E)) {
                // One entered value among the three is enough to ask. Accepting then resets all
                // three together, including those that were never changed.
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
                // The computed values go in through the ordinary setters, whereas the
                // single-amount branch empties MontantSaisi.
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
            // Shared by both branches and reached only after a yes. As for the other lists, the
            // flag is cleared once the save has returned.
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
        // The service's save is kept by value and called from the new one. It runs first, so the
        // payment is updated from the stored regularisation; if it throws, the payment is left as
        // it was.
        const auto sauver = r->Sauver;
        r->Sauver = [this, sauver](TEntiteId &E) {
            sauver(E);
            MettreAJourVersementOpsDgfip();
        };
        r->SurNouveau = [this](TEntiteId &E) {
            static_cast<TRegularisationPas &>(E).SetVersementId(FVersement->Id());
        };
        // The row's origin plays no part here: columns 0 to 10 are open on any regularisation.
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
    // SurApresDelete is included because deleting a period changes which one is current, and the
    // bases shown would otherwise still be those of the deleted period.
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
    // A base declared wrongly starts with the dates of its period, not those of the payment.
    // Without a current period neither the link nor the dates are filled.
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
    // These bases hang directly from the payment, with no period in between, so the payment's Id
    // is the one link to set.
    BaseAssujRegVieillATort.Adapter->SurNouveau = [this](TEntiteId &E) {
        static_cast<TBaseAssujRegVieillATort &>(E).SetVersementId(FVersement->Id());
    };

    // The production rows' lists read "La ligne ... est exclue !" in their first column once excluded.
    for (TBlocListe *bloc : {&Activite, &BaseAssujettie, &CpltBA, &CotPro}) {
        TAdapterListeEntites *a = bloc->Adapter;
        // Unlike the after-hooks, this one may be unset, hence the test before the call. The
        // remunerations are not in the loop because their own hook already writes this sentence.
        const auto avant = a->SurTexteAffichage;
        a->SurTexteAffichage = [a, avant](int Colonne, TEntiteId &E, QString &Texte) {
            if (avant)
                avant(Colonne, E, Texte);
            // Runs after the earlier hook, so the sentence is built around the final text: an
            // excluded row reading "002" becomes "La ligne 002 est exclue !". Other columns keep
            // their text.
            if (Colonne == 0 && a->Classe().Propriete(u"Exclure").Lire(E).toBool())
                Texte = u"La ligne "_s + Texte + u" est exclue !"_s;
        };
    }

    // Takes a pointer to a member function so that the twelve add buttons share one connection.
    // The action goes through Executer, as deletions do in Configurer.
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
