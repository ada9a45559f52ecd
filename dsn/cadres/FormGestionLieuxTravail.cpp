/*
 * Runs the window that lists a dossier's workplaces and switches, in the same space, to a frame
 * editing one of them. AfficherFeuille must come first: it binds the adapter to the cache's own
 * list and keeps the cache and the declaration that the other actions use. Two modes alternate:
 * ModeListe shows the grid and its buttons, while adding or modifying hides them and shows the
 * frame with Ok and Annuler. An Id of 0 marks a workplace not yet stored, and both ways back to
 * the list remove such a row. Errors thrown by the button actions end in a message box.
 */
#include "dsn/cadres/FormGestionLieuxTravail.h"

#include "base/Exception.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FrameLieuTravail.h"
#include "model/entities/Contrat.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/Employeur.h"
#include "model/entities/ListeDeclarationModifContrat.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/QelMessageDlg.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormGestionLieuxTravail::TFormGestionLieuxTravail(QWidget *Parent)
    : TFicheQel(Parent)
{
    setObjectName(u"FormGestionLieuxTravail"_s);
    setWindowTitle(u"Lieux de travail"_s);
    SetSauverComposant(false);
    auto *disposition = new QVBoxLayout(this);
    PanelAjoutModif = new QWidget(this);
    PanelAjoutModif->setObjectName(u"PanelAjoutModif"_s);
    auto *haut = new QHBoxLayout(PanelAjoutModif);
    haut->setContentsMargins(0, 0, 0, 0);
    const auto bouton = [](QWidget *Parent, const QString &Nom, const QString &Texte) {
        auto *b = new TXPBitBtn(Texte, Parent);
        b->setObjectName(Nom);
        b->setToolTip(Texte);
        return b;
    };
    XPBitBtnAjouter = bouton(PanelAjoutModif, u"XPBitBtnAjouter"_s, u"Ajouter"_s);
    XPBitBtnSupprimer = bouton(PanelAjoutModif, u"XPBitBtnSupprimer"_s, u"Supprimer"_s);
    XPBitBtnSupprimer->setIcon(TFrameDsn::IconeSuppression(31));
    XPBitBtnModifier = bouton(PanelAjoutModif, u"XPBitBtnModifier"_s, u"Modifier"_s);
    haut->addWidget(XPBitBtnAjouter);
    haut->addWidget(XPBitBtnModifier);
    haut->addWidget(XPBitBtnSupprimer);
    haut->addStretch();
    disposition->addWidget(PanelAjoutModif);

    PanelLieuxTvl = new QWidget(this);
    PanelLieuxTvl->setObjectName(u"PanelLieuxTvl"_s);
    auto *liste = new QVBoxLayout(PanelLieuxTvl);
    liste->setContentsMargins(0, 0, 0, 0);
    FAdapter = new TAdapterListeEntites(TLieuTravail::ClasseStatique(), this, u"AdapterBindSource"_s);
    FAdapter->CreerGrille(PanelLieuxTvl, u"QELLiveGridLieuxTvl"_s,
                          {{{}, u"Lieu de travail"_s, 400, gclTexte}});
    // The only column has no field name, so its text comes from here, whatever the column number.
    FAdapter->SurLireCellule = [](int, const TEntiteId &E) { return E.LibAffichage(); };
    // Cells are not typed in directly; a workplace is changed in the frame only.
    FAdapter->SetLectureSeule(true);
    // The cast holds because the adapter is created for, and bound to, a list of TLieuTravail.
    FAdapter->Supprimer = [this](TEntiteId &E) {
        FCache->Service()->SupprimerLieuTravail(static_cast<TLieuTravail &>(E));
    };
    liste->addWidget(FAdapter->WidgetGrille());
    disposition->addWidget(PanelLieuxTvl, 1);

    FFrameLieuTravail = new TFrameLieuTravail(this);
    // The list and the frame both have stretch 1, but only one is shown at a time, so the visible
    // one takes the free height.
    disposition->addWidget(FFrameLieuTravail, 1);

    PanelBas = new QWidget(this);
    PanelBas->setObjectName(u"PanelBas"_s);
    auto *bas = new QHBoxLayout(PanelBas);
    bas->setContentsMargins(0, 0, 0, 0);
    XPBitBtnOk = bouton(PanelBas, u"XPBitBtnOk"_s, u"Ok"_s);
    XPBitBtnAnnuler = bouton(PanelBas, u"XPBitBtnAnnuler"_s, u"Annuler"_s);
    bas->addStretch();
    bas->addWidget(XPBitBtnOk);
    bas->addWidget(XPBitBtnAnnuler);
    disposition->addWidget(PanelBas);

    // Wraps each action so that an Exception becomes a message rather than crossing Qt's event
    // loop. When Ok fails to save, ModeListe is not reached and the frame stays open on the typed
    // values.
    const auto executer = [this](const std::function<void()> &Action) {
        try {
            Action();
        } catch (const Exception &e) {
            Demander(e.Message(), false);
        }
    };
    connect(XPBitBtnAjouter, &QAbstractButton::clicked, this,
            [this, executer] { executer([this] { XPBitBtnAjouterModifierClick(true); }); });
    connect(XPBitBtnModifier, &QAbstractButton::clicked, this,
            [this, executer] { executer([this] { XPBitBtnAjouterModifierClick(false); }); });
    connect(XPBitBtnSupprimer, &QAbstractButton::clicked, this,
            [this, executer] { executer([this] { XPBitBtnSupprimerClick(); }); });
    connect(XPBitBtnOk, &QAbstractButton::clicked, this,
            [this, executer] { executer([this] { XPBitBtnOkClick(); }); });
    connect(XPBitBtnAnnuler, &QAbstractButton::clicked, this,
            [this, executer] { executer([this] { XPBitBtnAnnulerClick(); }); });
    // A double click acts as Modifier, but only with a current row.
    if (auto *grille = FAdapter->WidgetGrille())
        connect(qobject_cast<QAbstractItemView *>(grille), &QAbstractItemView::doubleClicked, this,
                [this, executer] {
                    if (FAdapter->Current())
                        executer([this] { XPBitBtnAjouterModifierClick(false); });
                });
    // Modifier and Supprimer depend on the current row, so they are reassessed after a move, a
    // refresh or a deletion.
    const auto maj = [this] { MettreAJourBoutons(); };
    FAdapter->SurApresScroll = maj;
    FAdapter->SurApresRefresh = maj;
    FAdapter->SurApresDelete = maj;
    ModeListe();
}

TFormGestionLieuxTravail::~TFormGestionLieuxTravail()
{
    // Runs before the base destructor destroys the child widgets, so the adapter goes while its
    // grid still exists.
    delete FAdapter;
}

int TFormGestionLieuxTravail::AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn, bool Modale)
{
    FCache = Cache;
    FDsn = Dsn;
    FAdapter->SetList<TLieuTravail>(Cache->LieuxTravail(), false);
    FAdapter->SetActive(true);
    // Returns to the list even if the window was last left in edit mode.
    ModeListe();
    if (!Modale) {
        show();
        return 0;
    }
    return exec();
}

void TFormGestionLieuxTravail::showEvent(QShowEvent *Event)
{
    TFicheQel::showEvent(Event);
    // Applied on each show event, so a size chosen by the user is not kept from one showing to the
    // next.
    resize(530, 415);
    if (FAdapter->WidgetGrille())
        FAdapter->WidgetGrille()->setFocus();
}

// Boite, when set, replaces the real boxes and gets the same text and kind. The deletion goes
// ahead only on mrYes, so any other result counts as a refusal.
int TFormGestionLieuxTravail::Demander(const QString &Texte, bool Question)
{
    if (Boite)
        return Boite(Texte, Question);
    return Question ? QelMessageDlg::Afficher(Texte, mtConfirmation, {mbYes, mbNo}, 0, mrNo, this)
                    : QelMessageDlg::Afficher(Texte, mtInformation, {mbOK}, 0, mrOk, this);
}

bool TFormGestionLieuxTravail::EnEdition() const
{
    // isHidden() tells whether the frame itself was hidden; isVisible() would also be false while
    // the window is not on screen yet.
    return !FFrameLieuTravail->isHidden();
}

void TFormGestionLieuxTravail::ModeListe()
{
    FFrameLieuTravail->hide();
    PanelBas->hide();
    PanelLieuxTvl->show();
    PanelAjoutModif->show();
    FAdapter->Refresh();
    MettreAJourBoutons();
}

void TFormGestionLieuxTravail::MettreAJourBoutons()
{
    // Active() is tested first, because the constructor calls ModeListe before any list is bound.
    const bool courant = FAdapter->Active() && FAdapter->Current();
    XPBitBtnModifier->setEnabled(courant);
    XPBitBtnSupprimer->setEnabled(courant);
}

// With Ajouter true a new row is appended and then edited as the current one; with false the
// current row is edited. With no cache or no row, the window stays in list mode.
void TFormGestionLieuxTravail::XPBitBtnAjouterModifierClick(bool Ajouter)
{
    if (!FCache)
        return;
    if (Ajouter) {
        // Owned by the cache's list from the start: a cancel takes it out again.
        FAdapter->Append();
    }
    auto *lieu = static_cast<TLieuTravail *>(FAdapter->Current());
    if (!lieu)
        return;
    FFrameLieuTravail->ChargerFrame(FCache, lieu, FDsn);
    PanelLieuxTvl->hide();
    PanelAjoutModif->hide();
    FFrameLieuTravail->show();
    PanelBas->show();
}

void TFormGestionLieuxTravail::XPBitBtnOkClick()
{
    if (EnEdition()) {
        // A refused save throws here, which leaves the row and the edit mode as they are.
        FFrameLieuTravail->Valider();
        // A new workplace left as it was added had nothing to store: it goes, as on cancel, rather than
        // stay unsaved in the dossier's list.
        if (const TEntiteId *lieu = FAdapter->Current(); lieu && lieu->Id() == 0)
            FAdapter->Delete();
    }
    ModeListe();
}

void TFormGestionLieuxTravail::XPBitBtnAnnulerClick()
{
    // Only a row never stored is removed; one with an Id stays in the list.
    if (const TEntiteId *lieu = FAdapter->Current(); lieu && lieu->Id() == 0)
        FAdapter->Delete();
    ModeListe();
}

void TFormGestionLieuxTravail::reject()
{
    // Every way out (Escape, the close box, closing the window) comes here: leaving while editing keeps
    // the edit, as OK does, so that no workplace typed is lost and none stays unsaved in the dossier's
    // list; a refused save keeps the window open on it.
    if (EnEdition()) {
        try {
            XPBitBtnOkClick();
        } catch (const Exception &e) {
            Demander(e.Message(), false);
            return;
        }
    }
    TFicheQel::reject();
}

// Looks through the contract changes and contracts of the declaration, if there is one, then
// through the dossier's contracts. A workplace counts as used through either LieuTravailId or
// EtablissementUtilId. Id 0 must be ruled out by the caller, since it would equal a field left at
// 0.
bool TFormGestionLieuxTravail::EstUtilise(const TLieuTravail &Lieu) const
{
    const qint64 id = Lieu.Id();
    // The whole identifier after "=": another workplace whose Id begins with these digits is not it.
    const QRegularExpression valeur(u"=%1(?!\\d)"_s.arg(id));
    if (FDsn) {
        // Changes hold the Id inside a text, hence the pattern: for Id 12, "=12" followed by a
        // non-digit or the end matches, while "=123" does not.
        for (TListeDeclarationModifContrat *m : *FCache->GetListeDeclarationModifContrats(FDsn->Id()))
            if (m->Rubrique() == u"S21.G00.41.013"_s && m->DateValeurs().contains(valeur))
                return true;
        for (TDeclarationContrat *dc : *FCache->GetDeclarationsContrats(FDsn->Id()))
            if (dc->LieuTravailId() == id || dc->EtablissementUtilId() == id)
                return true;
    }
    for (TContrat *c : *FCache->Contrats())
        if (c->LieuTravailId() == id || c->EtablissementUtilId() == id)
            return true;
    return false;
}

void TFormGestionLieuxTravail::XPBitBtnSupprimerClick()
{
    auto *lieu = static_cast<TLieuTravail *>(FAdapter->Current());
    if (!lieu)
        return;
    // Usage is checked before asking, so the user never confirms a deletion that would then be
    // refused. An unstored workplace skips the search.
    if (lieu->Id() != 0 && EstUtilise(*lieu)) {
        Demander(
            u"Ce lieu de travail est utilisé dans au moins un contrat.\r\nIl ne peut pas être supprimé."_s,
            false);
        return;
    }
    if (Demander(u"Voulez-vous supprimer ce lieu de travail ?"_s, true) != mrYes)
        return;
    FAdapter->Delete();
}
