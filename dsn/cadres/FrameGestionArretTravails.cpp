/*
 * Lists the work stoppages of one employee and edits the selected one in an inner frame. Before a
 * move in the list, the inner frame is validated; after it, AfficherCourant loads the new current
 * stoppage there. Edits come back to the list line through TraitementApresModif. Additions and
 * deletions go through the service and are reported to FSurAjoutSupprArret. An addition needs a
 * loaded employee, so one asked for too early is remembered and done at the end of ChargerFrame.
 */
#include "dsn/cadres/FrameGestionArretTravails.h"

#include "base/Exception.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cadres/FrameArretTravail.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationSalarie.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditDate.h"
#include "ui/messages/QelMessageDlg.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrameGestionArretTravails::TFrameGestionArretTravails(QWidget *Parent)
    : TFrameDsn(Parent)
{
    setObjectName(u"FrameGestionArretTravails"_s);
    auto *disposition = new QVBoxLayout(this);
    Arrets = CreerBlocListe(this, QString(),
                            {{},
                             u"PanelBtns"_s,
                             u"XPBitBtnAjouterAT"_s,
                             u"XPBitBtnSuppr"_s,
                             u"QELLiveGridArretTravails"_s,
                             u"AdapterBindSourceArretTravails"_s},
                            TDeclarationArretTravail::ClasseStatique(),
                            {{u"MotifDeb"_s, u"Motif"_s, 260, gclTexte},
                             {u"DateDjtp"_s, u"Dernier jour travaillé"_s, 200, gclDate, true}});
    FFrameArretTravail = new TFrameArretTravail(this);
    FFrameArretTravail->hide();
    disposition->addWidget(FFrameArretTravail, 3);
    TAdapterListeEntites *a = Arrets.Adapter;
    a->SetLectureSeule(true);
    a->Supprimer = [this](TEntiteId &E) {
        FCache->Service()->SupprimerDeclarationArret(static_cast<TDeclarationArretTravail &>(E));
    };
    a->SurTexteAffichage = [this](int Colonne, TEntiteId &E, QString &Texte) {
        const QString code = static_cast<TDeclarationArretTravail &>(E).MotifDeb();
        // Column 0 shows the label in place of the code. If the label lookup throws, the bare code
        // is shown, so that drawing a cell doesn't fail.
        if (Colonne == 0 && !code.isEmpty() && FCache)
            try {
                Texte = FonctionsDsn::LibelleDsnSegment(*FCache, u"S21.G00.60.001"_s, code,
                                                        FDsn ? FDsn->Phase() : 0, true, 0);
            } catch (const Exception &) {
                Texte = code;
            }
    };
    // Shared by refresh, delete and scroll. While FMuet is set the inner frame isn't reloaded,
    // since the event then comes from an edit made in that very frame.
    const auto maj = [this] {
        MettreAJourBoutons(Arrets);
        Arrets.Panel->setEnabled(!FLectureSeule);
        if (!FMuet)
            AfficherCourant();
    };
    a->SurApresRefresh = maj;
    a->SurApresDelete = maj;
    a->SurApresScroll = maj;
    // Leaving a stoppage checks and saves it first.
    a->SurAvantScroll = [this] {
        try {
            Valider();
        } catch (const Exception &e) {
            Informer(e.Message(), mtWarning);
            return false;
        }
        return true;
    };
    FFrameArretTravail->TraitementApresModif = [this](TFrameArretTravail &Frame) {
        auto *courant = static_cast<TDeclarationArretTravail *>(Arrets.Adapter->Current());
        if (!courant)
            return;
        courant->SetDateDjtp(Frame.EditDateDjtp->Date());
        courant->SetMotifDeb(ListeValeurDsn::ValeurComboBox(Frame.ComboBoxMotifDebut));
        // A reload set off by the redraw would overwrite what the user is typing. The rollback
        // restores FMuet even if the redraw throws.
        const QScopedValueRollback muet(FMuet, true);
        Arrets.Adapter->Redessiner();
    };
    connect(Arrets.Ajouter, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnAjouterATClick(); }); });
    connect(Arrets.Supprimer, &QAbstractButton::clicked, this,
            [this] { Executer([this] { XPBitBtnSupprClick(); }); });
}

TFrameGestionArretTravails::~TFrameGestionArretTravails()
{
    // The inner frame is a child widget, destroyed later by the base class; without this its
    // callback could still reach the adapter deleted on the next line.
    FFrameArretTravail->TraitementApresModif = nullptr;
    delete Arrets.Adapter;
}

void TFrameGestionArretTravails::ChargerFrame(
    TCacheQelPaie *Cache, TDeclarationSalarie *Salarie, TDsnDossier *Dsn,
    std::function<void(TDeclarationArretTravail &, bool)> SurAjoutSupprArret)
{
    if (!Cache || !Dsn || !Salarie || Salarie->DsnId() != Dsn->Id())
        throw Exception(u"L'identifiant de déclaration n'est pas cohérent."_s);
    ChargerDeclaration(Cache, Dsn);
    FDeclSalarie = Salarie;
    // The parameter is a copy, so Recharger and AjouterAccident can pass the member itself without
    // the move emptying it.
    FSurAjoutSupprArret = std::move(SurAjoutSupprArret);
    auto *arrets = Cache->GetDeclarationsArrets(Dsn->Id());
    // In the order of their last day worked; a new one, without it yet, comes last.
    arrets->Sort([](const TDeclarationArretTravail *A, const TDeclarationArretTravail *B) {
        // With A undated and B dated the result is 1, so A goes after B; when both or neither have
        // a date, the plain comparison decides.
        const bool videA = DateSerial::IsZeroDate(A->DateDjtp());
        const bool videB = DateSerial::IsZeroDate(B->DateDjtp());
        if (videA != videB)
            return videA ? 1 : -1;
        return A->DateDjtp() < B->DateDjtp() ? -1 : (A->DateDjtp() > B->DateDjtp() ? 1 : 0);
    });
    const qint64 salarieId = Salarie->SalarieId();
    auto sousListe = arrets->SousEnsemble(
        [salarieId](TDeclarationArretTravail *A) { return A->SalarieId() == salarieId; });
    // For natures 04 and 05 the list and its buttons are hidden and only the stoppage frame
    // remains.
    const bool grille = Dsn->Nature() != u"04"_s && Dsn->Nature() != u"05"_s;
    Arrets.Adapter->WidgetGrille()->setVisible(grille);
    Arrets.Panel->setVisible(grille && !FLectureSeule);
    // The adapter takes over the sublist, hence release and true; the cache's full list is passed
    // along as the one it was drawn from.
    Arrets.Adapter->SetList<TDeclarationArretTravail>(sousListe.release(), true, arrets);
    Arrets.Adapter->SetActive(true);
    Arrets.Adapter->First();
    AfficherCourant();
    if (FAjoutAccidentSurCharger) {
        // Cleared before the call, because AjouterAccident loads the frame again; still set, that
        // load would add another stoppage, and so on without end.
        FAjoutAccidentSurCharger = false;
        AjouterAccident();
    }
}

void TFrameGestionArretTravails::Recharger()
{
    if (FDeclSalarie)
        ChargerFrame(FCache, FDeclSalarie, FDsn, FSurAjoutSupprArret);
}

void TFrameGestionArretTravails::AfficherCourant()
{
    auto *courant = static_cast<TDeclarationArretTravail *>(Arrets.Adapter->Current());
    FFrameArretTravail->setVisible(courant != nullptr);
    if (courant)
        FFrameArretTravail->ChargerFrame(FCache, courant, FDsn);
}

void TFrameGestionArretTravails::AjouterAccident()
{
    // isHidden is true when this frame itself is hidden, not when only a parent is out of view.
    if (isHidden() || !FDeclSalarie) {
        FAjoutAccidentSurCharger = true;
        return;
    }
    if (FLectureSeule)
        return;
    auto arret = std::make_unique<TDeclarationArretTravail>();
    arret->SetSalarieId(FDeclSalarie->SalarieId());
    arret->SetDsnId(FDsn->Id());
    // Stored before it joins the cache's list, so a failed insert leaves that list unchanged.
    FCache->Service()->AjouterDeclarationArret(*arret);
    arret->SetEstModifie(false);
    // Taken before the move empties arret; the object lives on in the cache's list.
    TDeclarationArretTravail *ajoute = arret.get();
    FCache->GetDeclarationsArrets(FDsn->Id())->Add(std::move(arret));
    // The list shows the cache's stoppages of the employee again, the new one current.
    const auto avant = Arrets.Adapter->SurAvantScroll;
    // Rebuilding the list must not validate the stoppage shown until now, so the check is
    // suspended until the new one is current.
    Arrets.Adapter->SurAvantScroll = nullptr;
    ChargerFrame(FCache, FDeclSalarie, FDsn, FSurAjoutSupprArret);
    Arrets.Adapter->Locate(ajoute->Id());
    Arrets.Adapter->SurAvantScroll = avant;
    AfficherCourant();
    if (FSurAjoutSupprArret)
        FSurAjoutSupprArret(*ajoute, true);
}

void TFrameGestionArretTravails::Valider()
{
    if (!FFrameArretTravail->isHidden())
        FFrameArretTravail->Valider();
}

void TFrameGestionArretTravails::XPBitBtnAjouterATClick()
{
    // If the stoppage on show fails its checks, the exception leaves here and nothing is added.
    Valider();
    AjouterAccident();
}

void TFrameGestionArretTravails::XPBitBtnSupprClick()
{
    auto *courant = static_cast<TDeclarationArretTravail *>(Arrets.Adapter->Current());
    if (FLectureSeule || !courant)
        return;
    const QString question = u"Êtes-vous sûr de vouloir supprimer cet arrêt ?"_s;
    if (!(Confirmer ? Confirmer(question)
                    : QelMessageDlg::Afficher(question, mtConfirmation, {mbYes, mbNo}, 0, mrNo) == mrYes))
        return;
    // A stoppage that fails its checks must still be deletable, so the check on leaving is
    // suspended.
    const auto avant = Arrets.Adapter->SurAvantScroll;
    Arrets.Adapter->SurAvantScroll = nullptr;
    try {
        // Told before the deletion, while courant still points to a live object.
        if (FSurAjoutSupprArret)
            FSurAjoutSupprArret(*courant, false);
        Arrets.Adapter->Delete();
    } catch (...) {
        // Put back on failure too, otherwise later moves in the list would go unchecked.
        Arrets.Adapter->SurAvantScroll = avant;
        throw;
    }
    Arrets.Adapter->SurAvantScroll = avant;
}
