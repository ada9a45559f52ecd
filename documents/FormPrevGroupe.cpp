/*
 * Previews the documents of several groups in one window and sends a chosen set of them to a PDF
 * file, a mail, the GED or the printer. The frame only builds and sizes the controls; the form
 * base connects them and holds the logic. The combo box index is the current group: changing it
 * rebuilds the tabs, and the chosen tab's document is run into the recorder returned by
 * Peripheriques::Apercu(), from which the page count is read and over which the preview is built.
 * Labels must be added before Previsualiser, in the same order as the groups. Output starts from
 * one flat list of documents, whose positions link the dialog's ticks to the documents.
 */
#include "documents/FormPrevGroupe.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELFichier.h"
#include "platform/mail/QELMail.h"
#include "platform/report/Peripheriques.h"
#include "templates/Destinations.h"
#include "templates/MoteurImpression.h"
#include "templates/apercu/Preview.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormPrevisuGen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using BarrePrevisualisation::Bouton;
using BarrePrevisualisation::EditNombre;

namespace {

// Both limits serve the step zoom, which tests them before moving, and the Minimum and Maximum
// menu entries, which jump straight to them. SetZoom itself does not check them.
constexpr int ZoomMin = 70;
constexpr int ZoomMax = 200;

QLabel *Etiquette(QWidget *Parent, const QString &Nom, const QString &Texte)
{
    auto *l = new QLabel(Texte, Parent);
    l->setObjectName(Nom);
    return l;
}

// A counter "<Nom> [n] / total": its panel, its label, its number field, the separator and the total,
// named after Nom ("LabelGroupe", "EditGroupe", "LabelSepGroupe", "StaticTextNbGroupe"; the page's alike).
QWidget *Compteur(QWidget *Parent, const QString &NomPanel, const QString &Nom, QLabel *&Label,
                  QLineEdit *&Edit, QLabel *&Separateur, QLabel *&Total)
{
    auto *panel = new QWidget(Parent);
    panel->setObjectName(NomPanel);
    auto *ligne = new QHBoxLayout(panel);
    ligne->setContentsMargins(0, 0, 0, 0);
    // Nom serves twice: as the visible text and as the ending of each object name, so changing the
    // wording here also changes the names by which the widgets can be found.
    Label = Etiquette(panel, u"Label"_s + Nom, Nom);
    Edit = EditNombre(panel, u"Edit"_s + Nom);
    Separateur = Etiquette(panel, u"LabelSep"_s + Nom, u"/"_s);
    Total = Etiquette(panel, u"StaticTextNb"_s + Nom, u"0"_s);
    // The list type is spelled out because the elements mix QLabel and QLineEdit pointers, from
    // which no common type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{Label, Edit, Separateur, Total})
        ligne->addWidget(w);
    return panel;
}

} // namespace

// Stacks the group bar, the document tabs, the preview area and the page bar from top to bottom;
// the preview area alone has a stretch, so it takes the spare height. Only the close button is
// connected here: the other controls do nothing until a form wires them.
TFramePrevisualisationGroupe::TFramePrevisualisationGroupe(QWidget *Parent)
    : QWidget(Parent)
{
    setObjectName(u"FramePrevisualisationGroupe"_s);
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(2);

    PanelTop = new QWidget(this);
    PanelTop->setObjectName(u"PanelTop"_s);
    auto *haut = new QHBoxLayout(PanelTop);
    haut->setContentsMargins(4, 2, 4, 2);
    PanelGroupe = Compteur(PanelTop, u"PanelGroupe"_s, u"Groupe"_s, LabelGroupe, EditGroupe, LabelSepGroupe,
                           StaticTextNbGroupe);
    haut->addWidget(PanelGroupe);
    ToolBarGroupe = new QToolBar(PanelTop);
    ToolBarGroupe->setObjectName(u"ToolBarGroupe"_s);
    ToolButtonPremierGroupe =
        Bouton(ToolBarGroupe, u"ToolButtonPremierGroupe"_s, u"Premier"_s, u"Premier (Shift + F7)"_s);
    ToolButtonPrecedentGroupe =
        Bouton(ToolBarGroupe, u"ToolButtonPrecedentGroupe"_s, u"Précédent"_s, u"Précédent (F7)"_s);
    ToolButtonSuivantGroupe =
        Bouton(ToolBarGroupe, u"ToolButtonSuivantGroupe"_s, u"Suivant"_s, u"Suivant (F8)"_s);
    ToolButtonDernierGroupe =
        Bouton(ToolBarGroupe, u"ToolButtonDernierGroupe"_s, u"Dernier"_s, u"Dernier (Shift + F8)"_s);
    haut->addWidget(ToolBarGroupe);
    ComboBoxGroupe = new QComboBox(PanelTop);
    ComboBoxGroupe->setObjectName(u"ComboBoxGroupe"_s);
    ComboBoxGroupe->setMinimumWidth(260);
    // The stretch gives the list the spare width of the bar; its minimum of 260 is only a start,
    // raised later by AjusterLargeurHaut to fit the labels.
    haut->addWidget(ComboBoxGroupe, 1);
    ToolBarActionBtn = new QToolBar(PanelTop);
    ToolBarActionBtn->setObjectName(u"ToolBarActionBtn"_s);
    ToolButtonAjustement = Bouton(ToolBarActionBtn, u"ToolButtonAjustement"_s, u"Ajuster"_s, QString());
    ToolButtonZoom = Bouton(ToolBarActionBtn, u"ToolButtonZoom"_s, u"Zoom"_s, QString());
    ToolButtonImprimer =
        Bouton(ToolBarActionBtn, u"ToolButtonImprimer"_s, u"Imprimer"_s, u"Imprimer (Ctrl+P)"_s);
    ToolButtonFermer = Bouton(ToolBarActionBtn, u"ToolButtonFermer"_s, u"Fermer"_s, u"Fermer"_s);
    haut->addWidget(ToolBarActionBtn);
    principal->addWidget(PanelTop);

    PopupMenuZoom = new QMenu(this);
    PopupMenuZoom->setObjectName(u"PopupMenuZoom"_s);
    MenuItemZoomAvant = PopupMenuZoom->addAction(u"Zoom a&vant"_s);
    MenuItemZoomAvant->setObjectName(u"MenuItemZoomAvant"_s);
    MenuItemZoomArriere = PopupMenuZoom->addAction(u"Zoom a&rrière"_s);
    MenuItemZoomArriere->setObjectName(u"MenuItemZoomArriere"_s);
    ToolButtonZoom->setMenu(PopupMenuZoom);
    // With this mode only the arrow opens the menu. A press on the button itself still emits
    // clicked, which the form uses for one zoom step, and in the same way for the automatic fit on
    // the button below.
    ToolButtonZoom->setPopupMode(QToolButton::MenuButtonPopup);
    PopupMenuAjuster = new QMenu(this);
    PopupMenuAjuster->setObjectName(u"PopupMenuAjuster"_s);
    MenuItemAutomatiqueZoom = PopupMenuAjuster->addAction(u"&Automatique"_s);
    MenuItemAutomatiqueZoom->setObjectName(u"MenuItemAutomatiqueZoom"_s);
    PopupMenuAjuster->addSeparator();
    MenuItemMinimumZoom = PopupMenuAjuster->addAction(u"&Minimum"_s);
    MenuItemMinimumZoom->setObjectName(u"MenuItemMinimumZoom"_s);
    MenuItemMaximumZoom = PopupMenuAjuster->addAction(u"&Maximum"_s);
    MenuItemMaximumZoom->setObjectName(u"MenuItemMaximumZoom"_s);
    ToolButtonAjustement->setMenu(PopupMenuAjuster);
    ToolButtonAjustement->setPopupMode(QToolButton::MenuButtonPopup);

    TabControlEditions = new QTabBar(this);
    TabControlEditions->setObjectName(u"TabControlEditions"_s);
    TabControlEditions->setExpanding(false);
    principal->addWidget(TabControlEditions);
    ZoneEdition = new QWidget(this);
    ZoneEdition->setObjectName(u"ZoneEdition"_s);
    LayoutZoneEdition = new QHBoxLayout(ZoneEdition);
    LayoutZoneEdition->setContentsMargins(0, 0, 0, 0);
    PanelEdition = new QWidget(ZoneEdition);
    PanelEdition->setObjectName(u"PanelEdition"_s);
    auto *edition = new QVBoxLayout(PanelEdition);
    edition->setContentsMargins(0, 0, 0, 0);
    LayoutZoneEdition->addWidget(PanelEdition, 1);
    principal->addWidget(ZoneEdition, 1);

    PanelTabControl = new QWidget(this);
    PanelTabControl->setObjectName(u"PanelTabControl"_s);
    auto *bas = new QHBoxLayout(PanelTabControl);
    bas->setContentsMargins(4, 0, 4, 2);
    ToolBarEdition = new QToolBar(PanelTabControl);
    ToolBarEdition->setObjectName(u"ToolBarEdition"_s);
    ToolButtonPremierEdition =
        Bouton(ToolBarEdition, u"ToolButtonPremierEdition"_s, u"Premier"_s, u"Premier (Shift + F7)"_s);
    ToolButtonPrecedentEdition =
        Bouton(ToolBarEdition, u"ToolButtonPrecedentEdition"_s, u"Précédent"_s, u"Précédent (F7)"_s);
    ToolButtonSuivantEdition =
        Bouton(ToolBarEdition, u"ToolButtonSuivantEdition"_s, u"Suivant"_s, u"Suivant (F8)"_s);
    ToolButtonDernierEdition =
        Bouton(ToolBarEdition, u"ToolButtonDernierEdition"_s, u"Dernier"_s, u"Dernier (Shift + F8)"_s);
    bas->addWidget(ToolBarEdition);
    bas->addWidget(Compteur(PanelTabControl, u"PanelCompteurPage"_s, u"Page"_s, LabelPage, EditPage,
                            LabelSepPage, StaticTextNbPage));
    bas->addStretch(1);
    principal->addWidget(PanelTabControl);

    // The frame is a child widget, so closing it would only hide the frame; window() reaches the
    // form that holds it.
    connect(ToolButtonFermer, &QToolButton::clicked, this, [this] {
        if (QWidget *w = window())
            w->close();
    });
    // Comes last because it measures the widgets already placed in the top bar's layout.
    AjusterLargeurHaut();
}

namespace {

// The width a layout gives the control at least, as it would with the control shown.
int LargeurMinimale(const QWidget *Controle)
{
    // An explicit minimum wins over the hints, as it does in a Qt layout.
    if (Controle->minimumWidth() > 0)
        return Controle->minimumWidth();
    // A control whose policy lets it shrink can go down to its minimum hint, while one that cannot
    // needs its full size hint. A hint may be -1 when the widget has none, which the lower bound
    // of 0 turns into no width.
    const bool retrecit = Controle->sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag;
    const int voulue = retrecit ? Controle->minimumSizeHint().width() : Controle->sizeHint().width();
    return qBound(0, voulue, Controle->maximumWidth());
}

} // namespace

// Adds up what the other controls need, then gives the list the width of its longest label within
// what is left of the screen, and lastly fixes the bar's minimum from both. It has to run again
// whenever a label is added or the font changes, since both alter the measures.
void TFramePrevisualisationGroupe::AjusterLargeurHaut()
{
    // The controls a document shows only for itself (a letter's "Commentaire") count while hidden: the
    // window keeps its width from one document's tab to another's, where it widened and cut the list.
    QLayout *haut = PanelTop->layout();
    const QMargins marges = haut->contentsMargins();
    // A negative layout spacing means that the style decides. The style may itself answer with a
    // negative value, hence the qMax when the gaps are added up.
    const int espace =
        haut->spacing() >= 0 ? haut->spacing() : style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    int autres = marges.left() + marges.right();
    int controles = 0;
    for (int i = 0; i < haut->count(); ++i)
        if (const QWidget *controle = haut->itemAt(i)->widget()) {
            // The list is left out of the sum because its width is what is being worked out, but
            // it still counts as a control for the gaps.
            if (controle != ComboBoxGroupe)
                autres += LargeurMinimale(controle);
            ++controles;
        }
    // There is one gap fewer than there are controls: four controls with a spacing of 6 add 18
    // pixels. The qMax keeps an empty layout from giving a negative count.
    autres += qMax(0, controles - 1) * qMax(0, espace);

    // The labels name the employee and the contract's dates: cut, the list no longer says whose documents
    // these are. As wide as the longest, within what the screen leaves beside the other controls (its
    // window's borders too).
    const QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    // Room left for the list once the other controls and 16 pixels for the borders are taken off;
    // 400 stands in when there is no screen to measure.
    const int place = ecran ? ecran->availableGeometry().width() - autres - 16 : 400;
    int libelle = 0;
    for (int i = 0; i < ComboBoxGroupe->count(); ++i)
        libelle = qMax(libelle, ComboBoxGroupe->fontMetrics().horizontalAdvance(ComboBoxGroupe->itemText(i)));
    // The text width alone would be too small: the style adds the frame and the arrow around it,
    // by amounts that depend on the style in use.
    QStyleOptionComboBox option;
    option.initFrom(ComboBoxGroupe);
    const int liste =
        ComboBoxGroupe->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option,
                               QSize(libelle, ComboBoxGroupe->fontMetrics().height()), ComboBoxGroupe)
            .width();
    // The inner qMax keeps the upper bound from falling below 260, as qBound needs ordered bounds.
    // A list wanting 420 with a place of 350 gets 350; with a place of 200 it gets 260, even
    // though the bar is then wider than the screen allows.
    ComboBoxGroupe->setMinimumWidth(qBound(260, liste, qMax(260, place)));
    PanelTop->setMinimumWidth(autres + ComboBoxGroupe->minimumWidth());
}

// The base class handles the event first. The test on PanelTop skips the measuring while there is
// no bar to measure.
void TFramePrevisualisationGroupe::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // A zoom changes the controls' widths.
    if (Event->type() == QEvent::FontChange && PanelTop)
        AjusterLargeurHaut();
}

// Takes the frame over as its child, so the form deletes it, then connects its controls. Handlers
// that run documents or produce output go through Proteger; the zoom and page handlers are called
// directly.
TFormPrevGroupeBase::TFormPrevGroupeBase(TFramePrevisualisationGroupe *Frame, QWidget *Parent)
    : TFicheBDD(Parent)
    , FFrame(Frame)
{
    setObjectName(u"FormPrevGroupe"_s);
    setWindowTitle(u"FormPrevGroupe"_s);
    resize(1100, 720);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    FFrame->setParent(this);
    l->addWidget(FFrame);
    TFramePrevisualisationGroupe &f = *FFrame;

    connect(f.ComboBoxGroupe, &QComboBox::currentIndexChanged, this,
            [this] { Proteger([this] { ComboBoxGroupeChange(); }); });
    connect(f.TabControlEditions, &QTabBar::currentChanged, this,
            [this](int Index) { Proteger([this, Index] { AfficherEdition(Index); }); });
    connect(f.ToolButtonZoom, &QToolButton::clicked, this, &TFormPrevGroupeBase::ZoomAvant);
    connect(f.MenuItemZoomAvant, &QAction::triggered, this, &TFormPrevGroupeBase::ZoomAvant);
    connect(f.MenuItemZoomArriere, &QAction::triggered, this, &TFormPrevGroupeBase::ZoomArriere);
    connect(f.MenuItemMinimumZoom, &QAction::triggered, this, [this] { SetZoom(ZoomMin); });
    connect(f.MenuItemMaximumZoom, &QAction::triggered, this, [this] { SetZoom(ZoomMax); });
    connect(f.MenuItemAutomatiqueZoom, &QAction::triggered, this, &TFormPrevGroupeBase::ZoomAutomatique);
    connect(f.ToolButtonAjustement, &QToolButton::clicked, this, &TFormPrevGroupeBase::ZoomAutomatique);
    // The same recorder feeds the preview and the page limits. The lambda for the last page keeps
    // a reference to it, so it must live as long as the form, and reads the count at each click
    // because that changes with the document shown.
    TEnregistreurPages &enregistreur = Peripheriques::Apercu();
    connect(f.ToolButtonSuivantEdition, &QToolButton::clicked, this,
            [this] { AllerALaPage(FPreview->PageNumber() + 1); });
    connect(f.ToolButtonPrecedentEdition, &QToolButton::clicked, this,
            [this] { AllerALaPage(FPreview->PageNumber() - 1); });
    connect(f.ToolButtonDernierEdition, &QToolButton::clicked, this,
            [this, &enregistreur] { AllerALaPage(enregistreur.PageCount()); });
    connect(f.ToolButtonPremierEdition, &QToolButton::clicked, this, [this] { AllerALaPage(1); });
    // The group buttons need no Proteger of their own: they only move the combo box, whose change
    // handler is already wrapped by the connection above.
    connect(f.ToolButtonSuivantGroupe, &QToolButton::clicked, this,
            [this] { AllerAuGroupe(GroupeCourant() + 1); });
    connect(f.ToolButtonPrecedentGroupe, &QToolButton::clicked, this,
            [this] { AllerAuGroupe(GroupeCourant() - 1); });
    connect(f.ToolButtonDernierGroupe, &QToolButton::clicked, this,
            [this] { AllerAuGroupe(FFrame->ComboBoxGroupe->count() - 1); });
    connect(f.ToolButtonPremierGroupe, &QToolButton::clicked, this, [this] { AllerAuGroupe(0); });
    connect(f.ToolButtonImprimer, &QToolButton::clicked, this,
            [this] { Proteger([this] { ToolButtonImprimerClick(); }); });
    // editingFinished comes on Enter and also when the field loses the focus, so this often runs
    // with an unchanged number; AllerAuGroupe then finds the same index and does nothing.
    connect(f.EditGroupe, &QLineEdit::editingFinished, this,
            [this] { Proteger([this] { EditGroupeValide(); }); });
    connect(f.EditPage, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = FFrame->EditPage->text().toInt(&ok);
        // Text that is not a number is dropped without a message, unlike in the group field. The
        // range is checked by AllerALaPage.
        if (ok)
            AllerALaPage(n);
    });
    // Gives the frame a way to have the preview redrawn without knowing the form. The hook
    // captures the form, which owns the frame.
    f.SurRafraichirPreview = [this] { RafraichirPreview(); };

    FPreview = new TPreview(enregistreur, f.PanelEdition);
    FPreview->setObjectName(u"Preview"_s);
    f.PanelEdition->layout()->addWidget(FPreview);
    // A click on the page zooms by one step: in with the left button, out with the right. Other
    // buttons do nothing.
    FPreview->OnMouseDown = [this](QMouseEvent *Event) {
        if (Event->button() == Qt::LeftButton)
            ZoomAvant();
        else if (Event->button() == Qt::RightButton)
            ZoomArriere();
    };
    FPreview->ZoomToFit();
}

TFormPrevGroupeBase::~TFormPrevGroupeBase() = default;

// Signal handlers pass through here so that what they throw, such as the exception of
// EditGroupeValide, is raised inside ErreurProgramme::Proteger and not straight into Qt's signal
// dispatch.
void TFormPrevGroupeBase::Proteger(const std::function<void()> &Action)
{
    ErreurProgramme::Proteger(this, Action);
}

// Adds one group's label; its position in the list must be that group's index for NbGroupes,
// EditionsGroupe and LibelleGroupe.
void TFormPrevGroupeBase::AjouterLibelleGroupe(const QString &Libelle)
{
    // Qt selects the first item added to an empty combo box and signals it, which would run a
    // document while the list is still being filled.
    const QSignalBlocker bloque(FFrame->ComboBoxGroupe);
    FFrame->ComboBoxGroupe->addItem(Libelle);
    // Leaving no selection is what lets Previsualiser start: AllerAuGroupe(0) would return at once
    // if index 0 were already current.
    FFrame->ComboBoxGroupe->setCurrentIndex(-1);
    FFrame->AjusterLargeurHaut();
}

// Shows the first group and opens the window without blocking the caller. With
// DoitLibererFermeture the form deletes itself on closing, so it must have been created with new
// and no plain pointer to it may be used after that.
void TFormPrevGroupeBase::Previsualiser(bool DoitLibererFermeture)
{
    FDoitLibererFermeture = DoitLibererFermeture;
    if (DoitLibererFermeture)
        setAttribute(Qt::WA_DeleteOnClose);
    // Goes before show(), so the window opens with its first document already run.
    AllerAuGroupe(0);
    FFrame->StaticTextNbGroupe->setText(QString::number(NbGroupes()));
    // Shown without waiting: the user keeps the dashboard while the documents are open.
    show();
    raise();
}

int TFormPrevGroupeBase::GroupeCourant() const
{
    return FFrame->ComboBoxGroupe->currentIndex();
}

// Single way in for the buttons, the keys and the number field. Indexes start at 0, and one
// outside the list or equal to the current one is ignored: with three groups, "Suivant" on the
// last asks for 3 and nothing moves.
void TFormPrevGroupeBase::AllerAuGroupe(int N)
{
    if (N == GroupeCourant() || N < 0 || N >= FFrame->ComboBoxGroupe->count())
        return;
    // The combo box's change handler shows the group.
    FFrame->ComboBoxGroupe->setCurrentIndex(N);
}

// Rebuilds the tabs for the new group, then shows its first document.
void TFormPrevGroupeBase::ComboBoxGroupeChange()
{
    TFramePrevisualisationGroupe &f = *FFrame;
    const int i = f.ComboBoxGroupe->currentIndex();
    // The guard writes the group number on the way out even if running the document throws, so the
    // field agrees with the list. Index 2 is shown as 3, and no selection as 0.
    const auto fin = qScopeGuard([&f, i] { f.EditGroupe->setText(QString::number(i + 1)); });
    {
        // Removing and adding tabs moves the current tab, and each move would run a document
        // through AfficherEdition. Signals stay blocked for the whole rebuild, and the one call
        // after the block does the work once.
        const QSignalBlocker bloque(f.TabControlEditions);
        while (f.TabControlEditions->count() > 0)
            f.TabControlEditions->removeTab(0);
        if (i >= 0 && i < NbGroupes())
            for (TEdition *e : EditionsGroupe(i))
                f.TabControlEditions->addTab(e->Libelle());
        f.TabControlEditions->setCurrentIndex(0);
    }
    AfficherEdition(0);
}

// Reads the group number typed by the user, counted from 1: typing 3 leads to index 2.
void TFormPrevGroupeBase::EditGroupeValide()
{
    const QString texte = FFrame->EditGroupe->text().trimmed();
    bool ok = false;
    const int n = texte.toInt(&ok);
    if (!ok) {
        // The field goes back to the current group before the throw, so the bad text is gone by
        // the time the error is handled; the message quotes the copy taken above.
        FFrame->EditGroupe->setText(QString::number(GroupeCourant() + 1));
        throw Exception(u"'%1' n'est pas une valeur entière correcte"_s.arg(texte));
    }
    AllerAuGroupe(n - 1);
}

// Runs the document at this tab and brings the preview back to its first page. Without a valid
// group or any document it leaves the screen as it is.
void TFormPrevGroupeBase::AfficherEdition(int Index)
{
    const int g = GroupeCourant();
    if (g < 0 || g >= NbGroupes())
        return;
    const QList<TEdition *> editions = EditionsGroupe(g);
    if (editions.isEmpty())
        return;
    // The index is held within the list because the tab bar reports -1 when it has no current tab.
    // Afficher must come before the next line: the page count read there is the one left by this
    // document.
    editions.at(std::clamp(Index, 0, int(editions.size()) - 1))->Afficher();
    FFrame->StaticTextNbPage->setText(QString::number(Peripheriques::Apercu().PageCount()));
    FFrame->EditPage->setText(u"1"_s);
    FPreview->SetPageNumber(1);
    RafraichirPreview();
}

void TFormPrevGroupeBase::RafraichirPreview()
{
    FPreview->Rafraichir();
}

// Without a hook the value is left untouched. The callers start from false, so filing stays
// refused unless the hook grants it.
void TFormPrevGroupeBase::AutoriserClassementGED(bool &Autorise)
{
    if (SurAutoriserClassementGED)
        SurAutoriserClassementGED(Autorise);
}

// Pages count from 1. With five pages, a request for 0 or 6 is ignored, so the buttons can ask for
// the next or previous page without checking; with no page at all, every request is refused.
void TFormPrevGroupeBase::AllerALaPage(int N)
{
    if (N == FPreview->PageNumber() || N <= 0 || N > Peripheriques::Apercu().PageCount())
        return;
    FPreview->SetPageNumber(N);
    FFrame->EditPage->setText(QString::number(N));
}

int TFormPrevGroupeBase::Zoom() const
{
    return FPreview->Zoom();
}

void TFormPrevGroupeBase::SetZoom(int Valeur)
{
    FPreview->SetZoom(Valeur);
}

// The limit is tested before the step: from 190 one click gives 200, and the next does nothing.
void TFormPrevGroupeBase::ZoomAvant()
{
    if (FPreview->Zoom() < ZoomMax)
        FPreview->SetZoom(FPreview->Zoom() + 10);
}

void TFormPrevGroupeBase::ZoomArriere()
{
    if (FPreview->Zoom() > ZoomMin)
        FPreview->SetZoom(FPreview->Zoom() - 10);
}

void TFormPrevGroupeBase::ZoomAutomatique()
{
    FPreview->ZoomToWidth();
}

// Flattens the groups into one list, in group order and then document order, each entry labelled
// "group - document". The positions matter: the output dialog ticks and reads its rows by them.
// The entries are plain pointers, usable only while the editions of EditionsGroupe exist.
TSelectionEdition TFormPrevGroupeBase::ListeEditions() const
{
    TSelectionEdition liste;
    for (int g = 0; g < NbGroupes(); ++g)
        for (TEdition *e : EditionsGroupe(g))
            liste << qMakePair(LibelleGroupe(g) + u" - "_s + e->Libelle(), e);
    return liste;
}

// Builds a file name from the groups that the selection touches, each counted once, in the order
// in which they are first met. Two documents of group A and one of group C give "A et 1 autre(s)";
// documents of A alone give "A". An empty selection gives an empty name.
QString TFormPrevGroupeBase::NomPdfSelection(const TSelectionEdition &Selection) const
{
    QList<int> groupes;
    for (const auto &p : Selection)
        for (int g = 0; g < NbGroupes(); ++g)
            if (EditionsGroupe(g).contains(p.second) && !groupes.contains(g))
                groupes << g;
    if (groupes.isEmpty())
        return QString();
    const QString premier = LibelleGroupe(groupes.first());
    return groupes.size() == 1 ? premier : u"%1 et %2 autre(s)"_s.arg(premier).arg(groupes.size() - 1);
}

// The clamp turns "no selection" (-1) into the first group; without any group the name is empty.
QString TFormPrevGroupeBase::NomProposeSortie() const
{
    return NbGroupes() > 0 ? LibelleGroupe(std::clamp(GroupeCourant(), 0, NbGroupes() - 1)) : QString();
}

// Creates the output dialog, replacing any earlier one, fills it and returns whether filing in the
// GED is allowed. Liste must be the same list that the caller later matches with the ticks, as
// only the row numbers link the two.
bool TFormPrevGroupeBase::PreparerChoixSortie(const TSelectionEdition &Liste, const QString &Propose)
{
    bool autorise = false;
    AutoriserClassementGED(autorise);
    FFormChoixEtats = std::make_unique<TFormChoixEtats>(this);
    TFormChoixEtats &dialogue = *FFormChoixEtats;
    dialogue.SetCheminEtats(u"Software/VIMEL-TURSK/Global/PrevisualisationGroupe"_s);
    dialogue.SetNomDocument(Propose);
    QStringList textes;
    for (const auto &p : Liste)
        textes << p.first;
    dialogue.RemplirCheckListBox(textes);
    // The documents of the group on screen are proposed: "Générer" right away gives what the user sees.
    if (NbGroupes() > 0) {
        const QList<TEdition *> affichees = EditionsGroupe(std::clamp(GroupeCourant(), 0, NbGroupes() - 1));
        for (int i = 0; i < Liste.size(); ++i)
            dialogue.SetEtatCoche(i, affichees.contains(Liste.at(i).second));
    }
    dialogue.SetAutoriserTampons(!MasquerFiligranes);
    // The hook is stored in the dialog and outlives this call, so the permission is captured by
    // value, while MasquerFiligranes is read from the form each time the hook runs.
    dialogue.SurAfficher = [autorise, this](TFormChoixImpression *D) {
        D->CaseGed()->setEnabled(autorise);
        D->RadioGedAuto()->setEnabled(autorise);
        D->RadioGedManuel()->setEnabled(autorise);
        // Disabling the box would not clear it: a tick already there would still count as a
        // choice.
        if (!autorise)
            D->CaseGed()->setChecked(false);
        // These widgets are looked up by object name, and one that is not found is skipped;
        // renaming them in the dialog would leave them out of this setting without any error.
        for (const char *nom : {"BitBtnTampon", "BitBtnRAZTampon", "LabelTampon"})
            if (QWidget *w = D->findChild<QWidget *>(QLatin1String(nom)))
                w->setVisible(!MasquerFiligranes);
    };
    return autorise;
}

// Opens the output dialog without waiting for an answer, and produces nothing itself. The form
// keeps ownership: the pointer returned is valid until the next dialog is prepared or the form is
// destroyed, and is null when there are no documents.
TFormChoixEtats *TFormPrevGroupeBase::MontrerChoixSortie()
{
    const TSelectionEdition liste = ListeEditions();
    if (liste.isEmpty())
        return nullptr;
    PreparerChoixSortie(liste, NomProposeSortie());
    FFormChoixEtats->show();
    return FFormChoixEtats.get();
}

// Asks what to produce, hands the ticked documents to ProduireSorties, then reports the result. It
// must be called through Proteger, as the button and Ctrl+P both do.
void TFormPrevGroupeBase::ToolButtonImprimerClick()
{
    const TSelectionEdition liste = ListeEditions();
    if (liste.isEmpty())
        return;
    // The name offered is the group on screen's; once the documents are ticked, a name the user kept
    // follows what the file holds, never another employee's.
    const QString propose = NomProposeSortie();
    const bool autorise = PreparerChoixSortie(liste, propose);
    // Destroys the dialog on every way out, a cancel or an exception included. The reference below
    // is valid only until then.
    const auto liberer = qScopeGuard([this] { FFormChoixEtats.reset(); });
    TFormChoixEtats &dialogue = *FFormChoixEtats;
    if (dialogue.exec() != QDialog::Accepted)
        return;
    // A single document goes whether ticked or not; otherwise the ticked ones, in list order.
    TSelectionEdition selection;
    for (int i = 0; i < liste.size(); ++i)
        if (liste.size() == 1 || dialogue.EtatCoche(i))
            selection << liste.at(i);
    const TChoixUtilImpression choix = dialogue.ChoixUtilImpression();
    QString chemin = dialogue.CheminNomDuPDF();
    // Only a name left as proposed is replaced, and the folder chosen is kept. If the group on
    // screen is A and the user ticks one document of B and one of C, "A" becomes "B et 1 autre(s)"
    // with the .pdf ending; a name typed by the user stays.
    if (dialogue.NomDocument() == propose && !selection.isEmpty() && !chemin.isEmpty())
        chemin = QFileInfo(chemin).dir().filePath(
            QELFichier::SupprimerCaracteresInterdit(NomPdfSelection(selection)) + u".pdf"_s);
    // Certification is passed on only when filing is allowed. This call must come before the
    // report below, because it sets FIssueMail and returns the path of the file actually written,
    // empty if none was.
    const QString pdf = ProduireSorties(selection, choix, dialogue.Certifier() && autorise, chemin,
                                        choix.Contains(cuiEMail), dialogue.OuvrirPDF(), dialogue.NbCopies());
    // The user is told what "Générer" did: nothing else shows that a file was written or filed.
    const QString compteRendu = CompteRenduSorties(
        choix, pdf, int(selection.size()),
        autorise && (choix.Contains(cuiGEDAuto) || choix.Contains(cuiGEDManuelle)), FIssueMail);
    if (compteRendu.isEmpty())
        return;
    // A hook receives the text in place of the message boxes, so nothing waits for the user when
    // one is set.
    if (SurCompteRendu)
        SurCompteRendu(compteRendu);
    else if (FIssueMail == imEchoue && !pdf.isEmpty()) {
        // The user has to attach the file himself: he is offered its folder.
        if (QelMessageDlg::Afficher(compteRendu + u"\n\nOuvrir le dossier du fichier ?"_s, mtWarning,
                                    {mbYes, mbNo}, 0, mrYes, this) == mrYes)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(pdf).absolutePath()));
    } else
        QelMessageDlg::Afficher(compteRendu, FIssueMail == imEchoue ? mtWarning : mtInformation, {mbOK}, 0,
                                mrOk, this);
}

// Builds the report from its arguments alone, with one line per output. A PDF plus the printing of
// 3 documents gives the "Génération terminée." heading and two lines. It returns an empty text
// when nothing was selected or nothing was done, and the caller then shows no message.
QString TFormPrevGroupeBase::CompteRenduSorties(TChoixUtilImpression Choix, const QString &Pdf,
                                                int NbDocuments, bool Classement, TIssueMail Mail)
{
    if (NbDocuments <= 0)
        return {};
    QStringList lignes;
    if (!Pdf.isEmpty())
        lignes << u"Fichier PDF enregistré : %1"_s.arg(QDir::toNativeSeparators(Pdf));
    if (Mail == imEchoue && !Pdf.isEmpty())
        lignes << u"Joignez-le vous-même à votre message."_s;
    if (Choix.Contains(cuiImprimer))
        lignes << u"%1 document(s) envoyé(s) à l'imprimante"_s.arg(NbDocuments);
    if (Classement)
        lignes << u"%1 document(s) classé(s) dans la GED"_s.arg(NbDocuments);
    if (Mail == imTransmis)
        lignes << u"%1 document(s) joint(s) au message"_s.arg(NbDocuments);
    // A mail that no program took is said first: the rest may have gone well, the message has not.
    if (Mail == imEchoue)
        return u"Aucune messagerie n'a pu préparer le message : le document n'a pas été envoyé.\n"_s +
               lignes.join(u'\n');
    if (lignes.isEmpty())
        return {};
    return u"Génération terminée.\n"_s + lignes.join(u'\n');
}

// Produces the outputs in a fixed order: chosen file, mail, filing, opening the file, printing. An
// exception in one step leaves the later ones undone. The result is the path of the file kept for
// the user, or empty.
QString TFormPrevGroupeBase::ProduireSorties(const TSelectionEdition &Selection, TChoixUtilImpression Choix,
                                             bool Certifier, const QString &Chemin, bool Mail, bool OuvrirPDF,
                                             int NbCopies)
{
    // One list of the values missing from everything this request gives out.
    const TReleveValeursManquantes releve;
    // The permission is asked for here and not taken from a parameter, so filing depends on it
    // whoever calls and whatever Choix holds.
    bool autorise = false;
    AutoriserClassementGED(autorise);
    QList<TEdition *> editions;
    for (const auto &p : Selection)
        editions << p.second;
    // The file the user chose, whether a mail goes too.
    QString pdf;
    if (Choix.Contains(cuiPDF) && !Selection.isEmpty()) {
        EditionsPDF::Ecrire(editions, Chemin);
        pdf = Chemin;
    }
    // Reset at each request; otherwise the outcome of an earlier mail would appear in the report
    // of a request without one.
    FIssueMail = imAucun;
    if (Mail && !Selection.isEmpty()) {
        // A private copy, removed as soon as the message has been handed over or has failed.
        const QString copie = PrivateTemp::Folder() + u'/' +
                              QELFichier::SupprimerCaracteresInterdit(Selection.first().first) + u".pdf"_s;
        // Set up before the copy is written, so that it is removed even if the writing throws. The
        // removal comes at the end of this block: whoever sends the mail must be done with the
        // path by the time the call returns.
        const auto retirer = qScopeGuard([copie] { QFile::remove(copie); });
        EditionsPDF::Ecrire(editions, copie);
        // Needs the file to exist, hence its place after the writing and before the path is handed
        // on.
        PrivateTemp::RestrictFile(copie);
        const bool pris = SurEnvoyerMail
                              ? SurEnvoyerMail(copie)
                              : TQELMail::EnvoyerMAPI(QString(), u"Transfert d'une édition par e-mail"_s,
                                                      u"Edition générée le %1 à %2."_s.arg(
                                                          QDate::currentDate().toString(u"dd/MM/yyyy"_s),
                                                          QTime::currentTime().toString(u"hh:mm:ss"_s)),
                                                      copie);
        FIssueMail = pris ? imTransmis : imEchoue;
        // Without a mail program the private copy goes: the document is kept where the user chose, to be
        // attached by hand.
        if (!pris && pdf.isEmpty() && !Chemin.isEmpty()) {
            // Reached when the mail was refused and no PDF had been asked for. Recording the path
            // in pdf makes the report name this file, and lets the opening step below act on it
            // too.
            EditionsPDF::Ecrire(editions, Chemin);
            pdf = Chemin;
        }
    }
    if (autorise) {
        // Manual filing wins when both kinds are chosen, so a selection is filed once. Each call
        // gets a set holding just its own kind, without the other outputs of Choix.
        if (Choix.Contains(cuiGEDManuelle))
            ClasserDansGED(Selection, TChoixUtilImpression{cuiGEDManuelle}, Certifier, false);
        else if (Choix.Contains(cuiGEDAuto))
            ClasserDansGED(Selection, TChoixUtilImpression{cuiGEDAuto}, Certifier, true);
    }
    if (OuvrirPDF && !pdf.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
    if (Choix.Contains(cuiImprimer))
        // Each copy is the whole selection in order: the copies come out collated.
        for (int copie = 0; copie < std::max(1, NbCopies); ++copie)
            for (const auto &p : Selection) {
                // The hook takes the place of the printer for each document. The copies loop above
                // runs at least once, so a count of 0 still prints; two copies of A and B come out
                // as A, B, A, B.
                if (SurImprimerEdition)
                    SurImprimerEdition(*p.second);
                else
                    p.second->Imprimer(TDestinationImpression::diImprimante);
            }
    return pdf;
}

// F7 and F8 move between groups, Shift going to the first or last one. A key handled here returns
// at once and never reaches the base class; the others are passed on.
void TFormPrevGroupeBase::keyPressEvent(QKeyEvent *Event)
{
    const bool maj = Event->modifiers() & Qt::ShiftModifier;
    switch (Event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_F7:
        AllerAuGroupe(maj ? 0 : GroupeCourant() - 1);
        return;
    case Qt::Key_F8:
        AllerAuGroupe(maj ? FFrame->ComboBoxGroupe->count() - 1 : GroupeCourant() + 1);
        return;
    case Qt::Key_P:
        if (Event->modifiers() & Qt::ControlModifier) {
            // A key press does not come through the button's connection, so the protection has to
            // be added here. P without Ctrl falls through to the base class.
            Proteger([this] { ToolButtonImprimerClick(); });
            return;
        }
        break;
    default:
        break;
    }
    TFicheBDD::keyPressEvent(Event);
}

void TFormPrevGroupeBase::closeEvent(QCloseEvent *Event)
{
    TFicheBDD::closeEvent(Event);
}
