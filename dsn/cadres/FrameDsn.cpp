/*
 * Gives the declaration frames their common base: loading state, error colours, control lookup,
 * list blocks with their buttons, transactions and detection of unsaved input. ChargerDeclaration
 * sets the cache, declaration and read-only flag that most of the other methods test.
 * CreerBlocListe builds a grid with its adapter, buttons and menu, and SuivreBoutons then keeps
 * those in step with the current row. NoterSaisieEnregistree takes a snapshot of the fields,
 * against which SaisieEnAttente later compares them. The transaction state is shared by all
 * frames, not held per frame.
 */
#include "dsn/cadres/FrameDsn.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/theme/QELUtilsStyle.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FormGestionLieuxTravail.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "model/base/EntiteBase.h"
#include "model/entities/Declaration.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/FormChoixListe.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>

#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

TFrameDsn::TFrameDsn(QWidget *Parent)
    : QFrame(Parent)
{}

TFrameDsn::~TFrameDsn() = default;

bool TFrameDsn::EstLectureSeule(const TDsnDossier *Dsn)
{
    // No declaration counts as read-only, so callers may pass null.
    return !Dsn || Dsn->Etat() != EtatModifiable;
}

void TFrameDsn::ChargerDeclaration(TCacheQelPaie *Cache, TDsnDossier *Dsn)
{
    FCache = Cache;
    FDsn = Dsn;
    FLectureSeule = EstLectureSeule(Dsn);
    // Set on each load, so the button comes back when a modifiable declaration follows a read-only
    // one.
    if (FBoutonAnnuler)
        FBoutonAnnuler->setVisible(!FLectureSeule);
}

namespace {

// Name under which a control's mark is found again, both to avoid a second one and to remove it.
const auto NomMarque = "MarqueErreur";

// Keeps a marked control's red readable: its palette changes with the theme.
class TMarqueErreur : public QObject
{
public:
    explicit TMarqueErreur(QWidget *Controle)
        : QObject(Controle)
    {
        setObjectName(QString::fromLatin1(NomMarque));
        Controle->installEventFilter(this);
        Appliquer(Controle);
    }

    bool eventFilter(QObject *Objet, QEvent *Evenement) override
    {
        // setPalette in Appliquer raises this same event; FEnCours stops the filter from calling
        // itself again.
        if (Evenement->type() == QEvent::PaletteChange && !FEnCours)
            Appliquer(static_cast<QWidget *>(Objet));
        // The event still reaches the control, which needs it to repaint.
        return false;
    }

private:
    void Appliquer(QWidget *Controle)
    {
        QPalette p = Controle->palette();
        // On a dark theme the panels behind labels are lighter than the window colour: aim high. The
        // light theme keeps its pure red.
        const QColor fond = p.color(QPalette::Window);
        // A window lightness of 0.2 goes through CouleurLisible, while 0.9 keeps pure red.
        const QColor rouge = fond.lightnessF() < 0.5
                                 ? QELUtilsStyle::CouleurLisible(QColor(Qt::red), fond, 4.5)
                                 : QColor(Qt::red);
        // Nothing to do when both roles are already this red, which spares a needless palette
        // change.
        if (p.color(QPalette::WindowText) == rouge && p.color(QPalette::ButtonText) == rouge)
            return;
        p.setColor(QPalette::WindowText, rouge);
        p.setColor(QPalette::ButtonText, rouge);
        FEnCours = true;
        Controle->setPalette(p);
        FEnCours = false;
    }

    bool FEnCours = false;
};

} // namespace

void TFrameDsn::MarquerErreur(QWidget *Controle)
{
    // Marking twice is harmless: an existing mark is kept. Only direct children are searched, so a
    // mark on a nested control doesn't count for its container. The control owns the mark, which
    // dies with it.
    if (Controle &&
        !Controle->findChild<TMarqueErreur *>(QString::fromLatin1(NomMarque), Qt::FindDirectChildrenOnly))
        new TMarqueErreur(Controle);
}

void TFrameDsn::ReinitialiserCouleurs()
{
    // The colours go back to following the theme, instead of being pinned to the current one.
    auto remettre = [](QWidget *w) {
        // The mark goes first; otherwise its filter would see the palette change below and paint
        // the control red again.
        delete w->findChild<TMarqueErreur *>(QString::fromLatin1(NomMarque), Qt::FindDirectChildrenOnly);
        QPalette p = w->palette();
        QPalette::ResolveMask masque = p.resolveMask();
        // The resolve mask has one bit per role and colour group, at role + NColorRoles * group.
        // WindowText is role 0, so its bits are 0, NColorRoles and 2 * NColorRoles. A cleared bit
        // lets the role be inherited again, and other roles set on the control stay as they are.
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            for (int groupe = 0; groupe < QPalette::NColorGroups; ++groupe)
                masque &= ~(QPalette::ResolveMask(1) << (role + QPalette::NColorRoles * groupe));
        p.setResolveMask(masque);
        w->setPalette(p);
    };
    for (QLabel *l : findChildren<QLabel *>())
        remettre(l);
    for (QCheckBox *c : findChildren<QCheckBox *>())
        remettre(c);
}

QWidget *TFrameDsn::TrouverControle(const QString &Nom) const
{
    // An empty name would otherwise match the first unnamed widget.
    if (Nom.isEmpty())
        return nullptr;
    for (QWidget *w : findChildren<QWidget *>())
        if (w->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Returns false when no control has that name. A tab page's parent is the tab widget's inner
// stack, which is why the climb below tests the grandparent; nested tabs are each switched on the
// way up. A negative column means that no grid column is selected.
bool TFrameDsn::FocaliserControle(const QString &Nom, int Colonne)
{
    QWidget *controle = TrouverControle(Nom);
    if (!controle)
        return false;
    // Every tab page on the way up is shown, so that the control can take the focus.
    for (QWidget *w = controle; w && w != this; w = w->parentWidget())
        if (auto *onglets =
                qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (onglets->indexOf(w) >= 0)
                onglets->setCurrentWidget(w);
    // A grid's column is set through its adapter, found by comparing grid widgets; for a control
    // that isn't a grid, nothing matches.
    if (Colonne >= 0)
        for (TAdapterListeEntites *a : findChildren<TAdapterListeEntites *>())
            if (a->WidgetGrille() == controle)
                a->SetColonneCourante(Colonne);
    controle->setFocus();
    return true;
}

TAdapterListeEntites *TFrameDsn::TrouverListe(const QString &Nom) const
{
    if (Nom.isEmpty())
        return nullptr;
    for (TAdapterListeEntites *a : findChildren<TAdapterListeEntites *>())
        if (a->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

bool TFrameDsn::PositionnerListe(const QString &NomListe, qint64 Id)
{
    TAdapterListeEntites *adapter = TrouverListe(NomListe);
    if (!adapter)
        return false;
    // The result tells that the list exists, not that a row with this identifier was found.
    adapter->Locate(Id);
    return true;
}

QStringList TFrameDsn::ListeCodes(TCacheQelPaie &Cache, const QString &Rubrique)
{
    // A rubric whose codes can't be read gives an empty list instead of an error; exceptions of
    // other types still pass through.
    try {
        return ListeValeurDsn::ListeCodes(Cache, Rubrique);
    } catch (const Exception &) {
        return {};
    }
}

void TFrameDsn::ChargerComboBox(TCacheQelPaie &Cache, const QString &Rubrique, QComboBox *Combo, int Phase)
{
    try {
        ListeValeurDsn::ChargerComboBox(Cache, Rubrique, Combo, Phase, true, {});
    } catch (const Exception &) {
        // Leaves one blank entry to select if the failure came before the combo held an item;
        // items already there are kept.
        if (Combo->count() == 0)
            Combo->addItem(QString());
    }
}

void TFrameDsn::ChargerListeEditChoixListe(TQELEditChoixListe *Choix, TCacheQelPaie &Cache,
                                           const QString &Rubrique)
{
    try {
        ListeValeurDsn::ChargerListeEditChoixListe(Choix, Cache, Rubrique);
    } catch (const Exception &) {
        // No list: the code is typed.
    }
}

void TFrameDsn::Informer(const QString &Texte, TMsgDlgType Type)
{
    // A frame's own callback takes the message in place of the standard dialog.
    if (SurInformation)
        SurInformation(Texte, Type);
    else
        Hooks::MessageOK(Texte, Type);
}

bool TFrameDsn::ChoisirDansListe(const QStringList &Lignes, QString &Code, bool MasquerValeur)
{
    // A substitute chooser replaces the window. It ignores MasquerValeur, and the empty list is
    // reported here since the window isn't there to deal with it. It writes straight into Code, so
    // callers must rely on the result and not on Code being unchanged.
    if (Choisisseur) {
        if (Lignes.isEmpty()) {
            Informer(u"La liste est vide !"_s, mtInformation);
            return false;
        }
        return Choisisseur(Lignes, Code) && !Code.isEmpty();
    }
    TFormChoixListe fenetre(QApplication::activeWindow());
    fenetre.setWindowTitle(u"Sélectionner"_s);
    // Code is written only after a confirmed, non-empty choice, so cancelling leaves the caller's
    // value intact.
    if (fenetre.AfficherFeuille(Lignes, MasquerValeur) != 1 || fenetre.Valeur().isEmpty())
        return false;
    Code = fenetre.Valeur();
    return true;
}

void TFrameDsn::Executer(const std::function<void()> &Action)
{
    // Exceptions must not escape into Qt's event loop from a slot, so each kind becomes a message
    // here. The caller can't tell a failure from a success.
    try {
        Action();
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
    } catch (const std::exception &e) {
        Hooks::MessageOK(QString::fromUtf8(e.what()), mtError);
    } catch (...) {
        Hooks::MessageOK(u"Erreur inattendue."_s, mtError);
    }
}

namespace {
// Moves between 0 and 1: a nested block runs inside the open one without raising it.
int ProfondeurTransaction = 0;
// The entities marked stored inside the outermost block, modified again if it fails.
std::vector<TEntiteBase *> EnregistresDuBloc;
} // namespace

// Call this once an entity is stored. Inside a block it is also remembered, so that a rollback can
// flag it as modified again. The pointer isn't owned: the entity must live until the block ends.
void TFrameDsn::MarquerEnregistre(TEntiteBase &Entite)
{
    Entite.SetEstModifie(false);
    if (ProfondeurTransaction > 0)
        EnregistresDuBloc.push_back(&Entite);
}

void TFrameDsn::EnTransaction(const std::function<void()> &Action)
{
    // A nested call joins the outer block, so its failure must travel up as an exception for the
    // whole to be undone. Without a cache there is no service, and the action runs with no
    // transaction.
    if (ProfondeurTransaction > 0 || !FCache) {
        Action();
        return;
    }
    // Raised before the action runs, since MarquerEnregistre records entities only while the depth
    // is above zero.
    ++ProfondeurTransaction;
    EnregistresDuBloc.clear();
    TAdapterListeEntites::DebuterJournal();
    try {
        FCache->Service()->EnTransaction(Action);
    } catch (...) {
        // Nothing of the block is stored: its rows are new again, its entities modified again.
        TAdapterListeEntites::TerminerJournal(true);
        for (TEntiteBase *e : std::as_const(EnregistresDuBloc))
            e->SetEstModifie(true);
        EnregistresDuBloc.clear();
        --ProfondeurTransaction;
        // The shared state is already reset, so the next block starts afresh while the caller
        // still gets the error.
        throw;
    }
    TAdapterListeEntites::TerminerJournal(false);
    EnregistresDuBloc.clear();
    --ProfondeurTransaction;
}

void TFrameDsn::RecalculerVersementsCaisse(const TDeclarationCaisse *Caisse)
{
    if (!FAutoriserCalculCaisse || !Caisse || !FCache || !FDsn)
        return;
    FCache->Service()->CalculerVersementsOpsDeclarationCaisse(*Caisse);
    // The service has just recalculated the payments, so the cached ones for this declaration are
    // dropped after the calculation, not before.
    FCache->InvaliderVersementsOps(FDsn->Id());
}

QIcon TFrameDsn::IconeEcartCalcul()
{
    return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
}

QIcon TFrameDsn::IconeComposants()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
}

bool TFrameDsn::Echelle125(const QWidget *Controle)
{
    const QScreen *ecran =
        Controle && Controle->screen() ? Controle->screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return false;
    // Scaling may appear either as a pixel ratio of 1.25 or as a logical density: 96 * 1.25 = 120
    // dots per inch. Without a control or its screen, the primary screen decides.
    return qFuzzyCompare(ecran->devicePixelRatio(), 1.25) ||
           qFuzzyCompare(ecran->logicalDotsPerInch(), 120.0);
}

QIcon TFrameDsn::IconeSuppression(int Image)
{
    QStyle *style = QApplication::style();
    // Numbers other than 32 and 33 get the trash icon, including the 31 passed by CreerBlocListe.
    switch (Image) {
    case 32:
        return style->standardIcon(QStyle::SP_DialogCancelButton);
    case 33:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    default:
        return style->standardIcon(QStyle::SP_TrashIcon);
    }
}

// Returns the label so that the caller can change the title later; Panel, when given, receives the
// container for adding further controls beside it.
QLabel *TFrameDsn::CreerEntete(QBoxLayout *Disposition, const QString &Titre, QWidget **Panel)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"PanelEntete"_s);
    auto *disp = new QHBoxLayout(panel);
    disp->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Titre, panel);
    label->setObjectName(u"LabelEntete"_s);
    QFont police = label->font();
    police.setBold(true);
    label->setFont(police);
    disp->addWidget(label, 1);
    Disposition->addWidget(panel);
    if (Panel)
        *Panel = panel;
    return label;
}

TFrameDsn::TNomsBloc TFrameDsn::NomsListe(const QString &Racine, const QString &Panel, const QString &Ajouter,
                                          const QString &Supprimer, const QString &Groupe)
{
    // A given name wins over the usual one. With the root "Caisse" and no names given, the panel
    // becomes "PanelBtnCaisse" and the grid "QELLiveGridCaisse". The group name has no default.
    const auto ou = [](const QString &Nom, const QString &Usuel) { return Nom.isEmpty() ? Usuel : Nom; };
    return {Groupe,
            ou(Panel, u"PanelBtn"_s + Racine),
            ou(Ajouter, u"XPBitBtnAjout"_s + Racine),
            ou(Supprimer, u"XPBitBtnSuppr"_s + Racine),
            u"QELLiveGrid"_s + Racine,
            u"AdapterBindSource"_s + Racine};
}

TFrameDsn::TBlocListe TFrameDsn::CreerBlocListe(QWidget *Parent, const QString &Titre, const TNomsBloc &Noms,
                                                const TClasseEntite &Classe,
                                                const QList<TColonneListe> &Colonnes,
                                                const QString &HintAjouter)
{
    TBlocListe bloc;
    QWidget *conteneur = Parent;
    // Tests for null, not for empty: an empty but non-null title still creates a group box.
    if (!Titre.isNull()) {
        bloc.Groupe = new QGroupBox(Titre, Parent);
        bloc.Groupe->setObjectName(Noms.Groupe);
        conteneur = bloc.Groupe;
    }
    // An existing box layout is reused, so several blocks can be stacked in one parent.
    auto *disp = qobject_cast<QBoxLayout *>(conteneur->layout());
    if (!disp)
        disp = new QVBoxLayout(conteneur);
    bloc.Panel = new QWidget(conteneur);
    bloc.Panel->setObjectName(Noms.Panel);
    auto *dispPanel = new QHBoxLayout(bloc.Panel);
    dispPanel->setContentsMargins(0, 0, 0, 0);
    bloc.Ajouter = new TXPBitBtn(HintAjouter, bloc.Panel);
    bloc.Ajouter->setObjectName(Noms.Ajouter);
    bloc.Ajouter->setToolTip(HintAjouter);
    bloc.Supprimer = new TXPBitBtn(u"Supprimer"_s, bloc.Panel);
    bloc.Supprimer->setObjectName(Noms.Supprimer);
    bloc.Supprimer->setToolTip(u"Supprimer"_s);
    bloc.Supprimer->setIcon(IconeSuppression(31));
    // Stays disabled until MettreAJourBoutons finds a current row.
    bloc.Supprimer->setEnabled(false);
    dispPanel->addWidget(bloc.Ajouter);
    dispPanel->addWidget(bloc.Supprimer);
    dispPanel->addStretch();
    // Parented to the frame, not to the grid's container: TrouverListe and SaisieEnAttente find
    // the adapters among the frame's children.
    bloc.Adapter = new TAdapterListeEntites(Classe, this, Noms.Adapter);
    bloc.Grille = bloc.Adapter->CreerGrille(conteneur, Noms.Grille, Colonnes);
    disp->addWidget(bloc.Panel);
    disp->addWidget(bloc.Adapter->WidgetGrille(), 1);
    bloc.Menu = CreerMenuListe(bloc.Adapter->WidgetGrille(), bloc.Ajouter, bloc.Supprimer);
    bloc.Menu.Ajouter->setText(HintAjouter);
    return bloc;
}

void TFrameDsn::SuivreBoutons(const TBlocListe &Bloc)
{
    // The block is captured by value, as a copy of its pointers, so the caller's structure needn't
    // outlive this call. These four callbacks replace earlier ones; a frame that sets its own
    // afterwards must call MettreAJourBoutons from it.
    const auto maj = [this, Bloc] { MettreAJourBoutons(Bloc); };
    Bloc.Adapter->SurApresScroll = maj;
    Bloc.Adapter->SurApresRefresh = maj;
    Bloc.Adapter->SurApresPost = maj;
    Bloc.Adapter->SurApresDelete = maj;
}

void TFrameDsn::MettreAJourBoutons(const TBlocListe &Bloc) const
{
    MettreAJourBoutons(Bloc.Adapter, FLectureSeule, Bloc.Ajouter, Bloc.Supprimer, Bloc.Menu.Ajouter,
                       Bloc.Menu.Supprimer);
}

void TFrameDsn::OuvrirFenetreLieux(TFormGestionLieuxTravail *&Fenetre,
                                   const std::function<void(TFormGestionLieuxTravail &Fenetre)> &Substitut)
{
    // Created at the first opening and kept through the caller's pointer, so later openings reuse
    // the same window, which the frame owns.
    if (!Fenetre)
        Fenetre = new TFormGestionLieuxTravail(this);
    // With a substitute, the window is filled, handed over and then hidden again.
    if (Substitut) {
        Fenetre->AfficherFeuille(FCache, FDsn, false);
        Substitut(*Fenetre);
        Fenetre->hide();
    } else {
        Fenetre->AfficherFeuille(FCache, FDsn);
    }
}

void TFrameDsn::AnnulerSaisie()
{
    if (FDsn) {
        // The snapshot must follow the reload, or the discarded input would become the reference.
        Recharger();
        NoterSaisieEnregistree();
    }
}

// Maps each input field to a text form of its value, so that different kinds of control can be
// compared alike. Buttons that can't be checked hold no input and are skipped.
QHash<const QWidget *, QString> TFrameDsn::EtatSaisie() const
{
    QHash<const QWidget *, QString> etat;
    for (const QWidget *w : findChildren<QWidget *>()) {
        // A list's cell editor lives only while a cell is edited: the list's rows tell its state.
        bool dansListe = false;
        for (const QWidget *p = w->parentWidget(); p && p != this && !dansListe; p = p->parentWidget())
            dansListe = qobject_cast<const QAbstractItemView *>(p) != nullptr;
        if (dansListe)
            continue;
        if (const auto *e = qobject_cast<const QLineEdit *>(w))
            etat.insert(w, e->text());
        else if (const auto *c = qobject_cast<const QComboBox *>(w))
            etat.insert(w, QString::number(c->currentIndex()) + u'|' + c->currentText());
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable())
            etat.insert(w, b->isChecked() ? u"1"_s : u"0"_s);
        else if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w))
            etat.insert(w, s->text());
        else if (const auto *t = qobject_cast<const QPlainTextEdit *>(w))
            etat.insert(w, t->toPlainText());
        else if (const auto *t = qobject_cast<const QTextEdit *>(w))
            etat.insert(w, t->toPlainText());
    }
    return etat;
}

void TFrameDsn::NoterSaisieEnregistree()
{
    // Call this after a load or a save. The widget pointers serve just as keys and are never
    // dereferenced, so a field destroyed since then does no harm.
    FSaisieEnregistree = EtatSaisie();
}

bool TFrameDsn::SaisieEnAttente() const
{
    if (FLectureSeule || !FDsn)
        return false;
    // A row being edited counts as pending at once, because EtatSaisie leaves out the editors
    // inside lists.
    for (const TAdapterListeEntites *liste : findChildren<TAdapterListeEntites *>())
        if (liste->Active() && liste->EnEdition())
            return true;
    // A field noted as "12" that now holds "13" gives true; typing "12" again gives false.
    const QHash<const QWidget *, QString> etat = EtatSaisie();
    for (auto it = etat.cbegin(); it != etat.cend(); ++it) {
        // A field made since the note (a tab filled on demand) was not typed in yet.
        const auto avant = FSaisieEnregistree.constFind(it.key());
        if (avant != FSaisieEnregistree.cend() && *avant != it.value())
            return true;
    }
    return false;
}

TXPBitBtn *TFrameDsn::CreerBoutonAnnuler(QWidget *Parent, const QString &Hint)
{
    // Kept in a member because ChargerDeclaration shows or hides it according to the read-only
    // state.
    FBoutonAnnuler = new TXPBitBtn(u"Annuler"_s, Parent);
    FBoutonAnnuler->setObjectName(u"XPBitBtnAnnulerSaisie"_s);
    FBoutonAnnuler->setToolTip(Hint);
    connect(FBoutonAnnuler, &QAbstractButton::clicked, this,
            [this] { Executer([this] { AnnulerSaisie(); }); });
    return FBoutonAnnuler;
}

void TFrameDsn::MettreAJourBoutons(TAdapterListeEntites *Adapter, bool LectureSeule, QAbstractButton *Ajouter,
                                   QAbstractButton *Supprimer, QAction *ActionAjouter,
                                   QAction *ActionSupprimer)
{
    // Adding needs just a modifiable declaration; removing also needs a current row. The buttons
    // and actions may each be null, as may the adapter, which then leaves removal disabled.
    const bool supprimer = !LectureSeule && Adapter && Adapter->Current();
    const QString hint = Adapter ? Adapter->HintSuppression() : u"Supprimer"_s;
    if (Ajouter)
        Ajouter->setEnabled(!LectureSeule);
    if (ActionAjouter)
        ActionAjouter->setEnabled(!LectureSeule);
    if (Supprimer) {
        Supprimer->setEnabled(supprimer);
        Supprimer->setToolTip(hint);
        // Text, tooltip and icon come from the adapter, so the button and the menu action name the
        // same operation.
        Supprimer->setText(hint);
        Supprimer->setIcon(IconeSuppression(Adapter ? Adapter->ImageSuppression() : 31));
    }
    if (ActionSupprimer) {
        ActionSupprimer->setEnabled(supprimer);
        ActionSupprimer->setText(hint);
    }
}

TFrameDsn::TMenuListe TFrameDsn::CreerMenuListe(QWidget *Grille, QAbstractButton *Ajouter,
                                                QAbstractButton *Supprimer)
{
    TMenuListe menu;
    auto *popup = new QMenu(Grille);
    popup->setObjectName(Grille->objectName() + u"PopupMenu"_s);
    // The buttons' handlers show their own errors.
    menu.Ajouter = popup->addAction(u"Ajouter"_s, Ajouter, &QAbstractButton::click);
    // The action clicks the button instead of calling a handler, and a click on a disabled button
    // does nothing, so the menu can't bypass the button's state.
    menu.Supprimer = popup->addAction(u"Supprimer"_s, Supprimer, &QAbstractButton::click);
    Grille->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position within the grid, while a popup needs screen coordinates. With
    // the popup as context, the connection ends when it is destroyed.
    connect(Grille, &QWidget::customContextMenuRequested, popup,
            [popup, Grille](const QPoint &Position) { popup->popup(Grille->mapToGlobal(Position)); });
    return menu;
}
