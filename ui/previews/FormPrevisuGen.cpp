/*
 * Shows one report, or a list of them, page by page as images in a scroll area, and sends them to
 * the printer, a PDF, a mail, the document store, the clipboard or a text file. Navigation turns
 * on FNumeroEtat (from 0), FPage (from 1, 0 for no page) and FZoom: SetNumeroEtat makes a report
 * active, AllerPage accepts a page number and AfficherPage draws it. Imprimer runs the choice
 * dialog, and ProduireDocument hands its answer to the printing, mail, PDF and filing methods, the
 * last three sharing one PDF export. Temporary files are noted in FFichiersTemporaires and deleted
 * with the window. AffilierPrev fits an open preview with up to five extra buttons supplied by its
 * caller.
 */
#include "ui/previews/FormPrevisuGen.h"

#include <algorithm>

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/PrivateTemp.h"
#include "base/QELException.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"
#include "base/Vorlesk.h"
#include "base/theme/TexteExportFilter.h"
#include "platform/mail/QELMail.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/Rapport.h"
#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Percentages. They bound the zoom steps and the mouse clicks, but SetZoom itself does not apply
// them, so "Automatique" may go below 30 or above 200.
constexpr int kZoomMin = 30;
constexpr int kZoomMax = 200;
constexpr int kPasZoom = 10;

void Avertir(const QString &Texte, QWidget *Form)
{
    QelMessageDlg::Afficher(Texte, mtWarning, {mbOK}, 0, mrOk, Form);
}

} // namespace

namespace BarrePrevisualisation {

// The bar's horizontal policy is fixed again after each button, so that the bar keeps to the width
// of its contents in the row it shares with the fields and the other bar.
QToolButton *Bouton(QToolBar *Barre, const QString &Nom, const QString &Texte, const QString &Bulle)
{
    auto *bouton = new QToolButton(Barre);
    bouton->setObjectName(Nom);
    bouton->setText(Texte);
    bouton->setToolTip(Bulle);
    bouton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Barre->addWidget(bouton);
    Barre->setSizePolicy(QSizePolicy::Fixed, Barre->sizePolicy().verticalPolicy());
    return bouton;
}

// No validator is set: the preview's event filter sorts the keys, and PageEditee and EtatEdite
// deal with text that is not an integer.
QLineEdit *EditNombre(QWidget *Parent, const QString &Nom)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Nom);
    edit->setFixedWidth(40);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace BarrePrevisualisation

using BarrePrevisualisation::Bouton;
using BarrePrevisualisation::EditNombre;

// The choice dialog must exist before SetSurGEDClick, which looks for the filing controls inside
// it. The call with nullptr leaves them disabled until a handler is given.
TFormPrevisuGen::TFormPrevisuGen(QWidget *Parent)
    : TFicheMacro(Parent)
{
    setObjectName(u"FormPrevisuGen"_s);
    setWindowTitle(u"Prévisualisation"_s);
    // A failure while the dialog is built comes out as an EQELException that speaks of the printer
    // and keeps the original text, so the caller gets no half-built window.
    try {
        FFormChoixImpression = std::make_unique<TFormChoixImpression>();
    } catch (const std::exception &e) {
        throw EQELException(
            u"Erreur lors de l'initialisation de l'imprimante (%1) !"_s.arg(QString::fromUtf8(e.what())));
    }
    CreerComposants();
    SetSurGEDClick(nullptr);
}

TFormPrevisuGen::~TFormPrevisuGen()
{
    // The fields outlive this part of the window: their focus leaves as the widgets go (at the
    // program's end with the preview open), and an edit finished then must not reach a window whose
    // own members are already gone.
    for (QLineEdit *edit : {EditPage, EditDoc}) {
        if (!edit)
            continue;
        edit->removeEventFilter(this);
        disconnect(edit, nullptr, this, nullptr);
    }
    // QFile::remove reports failure through its result, so a file that is already gone, as after
    // CopierTexte, does not stop the loop.
    for (const QString &fichier : std::as_const(FFichiersTemporaires))
        QFile::remove(fichier);
}

// Object names are set with care here: the filing controls of the choice dialog are found by name
// in the same way, so renaming a widget can break a lookup without any compile error.
void TFormPrevisuGen::CreerComposants()
{
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    auto *barres = new QHBoxLayout;
    auto *navigation = new QToolBar(this);
    navigation->setObjectName(u"ToolBarNavigation"_s);
    connect(Bouton(navigation, u"ToolButtonPremier"_s, u"|<"_s, u"Premier (Shift + F7)"_s),
            &QToolButton::clicked, this, &TFormPrevisuGen::Premier);
    connect(Bouton(navigation, u"ToolButtonPrecedent"_s, u"<"_s, u"Précédent (F7)"_s), &QToolButton::clicked,
            this, &TFormPrevisuGen::Precedent);
    connect(Bouton(navigation, u"ToolButtonSuivant"_s, u">"_s, u"Suivant (F8)"_s), &QToolButton::clicked,
            this, &TFormPrevisuGen::Suivant);
    connect(Bouton(navigation, u"ToolButtonDernier"_s, u">|"_s, u"Dernier (Shift + F8)"_s),
            &QToolButton::clicked, this, &TFormPrevisuGen::Dernier);
    barres->addWidget(navigation);

    auto *champs = new QWidget(this);
    auto *ligneChamps = new QHBoxLayout(champs);
    ligneChamps->setContentsMargins(4, 0, 4, 0);
    EditPage = EditNombre(champs, u"EditPage"_s);
    StaticTextNbPages = new QLabel(u"/ 0"_s, champs);
    StaticTextNbPages->setObjectName(u"StaticTextNbPages"_s);
    EditDoc = EditNombre(champs, u"EditDoc"_s);
    StaticTextNbDoc = new QLabel(u"/ 1"_s, champs);
    StaticTextNbDoc->setObjectName(u"StaticTextNbDoc"_s);
    ligneChamps->addWidget(new QLabel(u"Page"_s, champs));
    ligneChamps->addWidget(EditPage);
    ligneChamps->addWidget(StaticTextNbPages);
    ligneChamps->addSpacing(8);
    ligneChamps->addWidget(new QLabel(u"Etat"_s, champs));
    ligneChamps->addWidget(EditDoc);
    ligneChamps->addWidget(StaticTextNbDoc);
    barres->addWidget(champs);
    // The filter gives the two fields the window's keyboard commands. editingFinished also fires
    // when the focus leaves, so a typed number is applied without Enter.
    for (QLineEdit *edit : {EditPage, EditDoc})
        edit->installEventFilter(this);
    connect(EditPage, &QLineEdit::editingFinished, this, &TFormPrevisuGen::PageEditee);
    connect(EditDoc, &QLineEdit::editingFinished, this, &TFormPrevisuGen::EtatEdite);

    PanelUtil = new QWidget(this);
    PanelUtil->setObjectName(u"PanelUtil"_s);
    auto *ligneUtil = new QHBoxLayout(PanelUtil);
    ligneUtil->setContentsMargins(4, 0, 4, 0);
    ligneUtil->setSpacing(0);
    auto *barreUtil = new QWidget(PanelUtil);
    barreUtil->setObjectName(u"ToolBarUtil"_s);
    auto *ligneBarre = new QHBoxLayout(barreUtil);
    ligneBarre->setContentsMargins(0, 0, 0, 0);
    ligneBarre->setSpacing(0);
    ligneUtil->addWidget(barreUtil);
    // The buttons stay hidden until SetBoutons shows them. Their fixed width of 30, with no
    // spacing, is what SetBoutons counts on to size the panel.
    for (int i = 0; i < 5; ++i) {
        ToolButtonUtil[i] = new QToolButton(barreUtil);
        ToolButtonUtil[i]->setObjectName(u"ToolButtonUtil%1"_s.arg(i + 1));
        ToolButtonUtil[i]->setFixedSize(30, 26);
        ToolButtonUtil[i]->setVisible(false);
        ligneBarre->addWidget(ToolButtonUtil[i]);
    }
    // 8 is the two side margins of 4: the width of the panel with no button visible.
    PanelUtil->setFixedWidth(8);
    barres->addWidget(PanelUtil);

    auto *outils = new QToolBar(this);
    outils->setObjectName(u"ToolBarOutils"_s);
    QToolButton *ajuster = Bouton(outils, u"ToolButtonAjuster"_s, u"Ajuster"_s, u"Ajuster"_s);
    auto *menuAjuster = new QMenu(ajuster);
    menuAjuster->addAction(u"&Automatique"_s, this, &TFormPrevisuGen::ZoomAuto);
    menuAjuster->addAction(u"&Minimum"_s, this, [this] { SetZoom(kZoomMin); });
    menuAjuster->addAction(u"&Maximum"_s, this, [this] { SetZoom(kZoomMax); });
    ajuster->setMenu(menuAjuster);
    ajuster->setPopupMode(QToolButton::InstantPopup);
    QToolButton *zoom = Bouton(outils, u"ToolButtonZoom"_s, u"Zoom"_s, u"Zoom"_s);
    auto *menuZoom = new QMenu(zoom);
    menuZoom->addAction(u"Zoom a&vant (+)"_s, this, &TFormPrevisuGen::ZoomAvant);
    menuZoom->addAction(u"Zoom a&rrière (-)"_s, this, &TFormPrevisuGen::ZoomArriere);
    zoom->setMenu(menuZoom);
    zoom->setPopupMode(QToolButton::InstantPopup);
    ToolButtonCopier = Bouton(outils, u"ToolButtonCopier"_s, u"Copier"_s, u"Copier"_s);
    auto *menuCopier = new QMenu(ToolButtonCopier);
    menuCopier->addAction(u"Copier dans le presse-papier..."_s, this,
                          [this] { Proteger([this] { CopierTexte(); }); });
    menuCopier->addAction(u"Copier l'image de la page..."_s, this, &TFormPrevisuGen::CopierImagePage);
    menuCopier->addAction(u"Exporter dans un fichier texte..."_s, this,
                          [this] { Proteger([this] { DemanderFichierTexte(); }); });
    // The button has two parts: its face copies the text at once, its arrow opens the menu.
    // "Ajuster" and "Zoom" have no action of their own and open their menu on any click.
    ToolButtonCopier->setMenu(menuCopier);
    ToolButtonCopier->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolButtonCopier, &QToolButton::clicked, this, [this] { Proteger([this] { CopierTexte(); }); });
    ToolButtonImprimer = Bouton(outils, u"ToolButtonImprimer"_s, u"Imprimer"_s, u"Imprimer (Ctrl+P)"_s);
    connect(ToolButtonImprimer, &QToolButton::clicked, this, [this] { Proteger([this] { Imprimer(); }); });
    ToolButtonFermer = Bouton(outils, u"ToolButtonFermer"_s, u"Fermer"_s, u"Fermer (Esc)"_s);
    connect(ToolButtonFermer, &QToolButton::clicked, this, &TFormPrevisuGen::Fermer);
    barres->addWidget(outils);
    barres->addStretch();
    principal->addLayout(barres);

    QRPreview = new QScrollArea(this);
    QRPreview->setObjectName(u"QRPreview"_s);
    QRPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QRPreview->setBackgroundRole(QPalette::Dark);
    ImagePage = new QLabel(QRPreview);
    ImagePage->setObjectName(u"ImagePage"_s);
    ImagePage->installEventFilter(this);
    // The scroll area does not resize its widget by default, so the label keeps the size
    // AfficherPage gives it and scroll bars appear when the page is larger than the view.
    QRPreview->setWidget(ImagePage);
    principal->addWidget(QRPreview, 1);

    StatusBarPrevu = new QStatusBar(this);
    StatusBarPrevu->setObjectName(u"StatusBarPrevu"_s);
    StatusBarPrevu->addWidget(new QLabel(StatusBarPrevu));
    StatusBarPrevu->addWidget(new QLabel(StatusBarPrevu), 1);
    principal->addWidget(StatusBarPrevu);
    resize(900, 700);
}

// Runs an action and turns an exception into an error box. ImprimerEtats shows its own message,
// sets FErreurAffichee and throws again, so the flag is cleared first and tested in the handler to
// avoid a second box.
void TFormPrevisuGen::Proteger(const std::function<void()> &Action)
{
    // Failures of the buttons and menus end with a message: nothing is thrown through the event loop.
    FErreurAffichee = false;
    try {
        Action();
    } catch (const std::exception &e) {
        if (!FErreurAffichee)
            QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, {mbOK}, 0, mrOk, this);
    }
}

// Index runs from 1 to 5, as in the buttons' object names; outside that range the answer is false.
bool TFormPrevisuGen::Boutons(int Index) const
{
    return Index >= 1 && Index <= 5 && FBoutons[Index - 1];
}

// Gives nullptr outside 1 to 5, so a caller with an unchecked index must test the result.
QToolButton *TFormPrevisuGen::BoutonUtil(int Index) const
{
    return Index >= 1 && Index <= 5 ? ToolButtonUtil[Index - 1] : nullptr;
}

// Shows or hides one button and refits the panel to the number shown: with two visible, 30 * 2 + 8
// = 68 pixels. An index outside 1 to 5 is ignored.
void TFormPrevisuGen::SetBoutons(int Index, bool Valeur)
{
    if (Index < 1 || Index > 5)
        return;
    FBoutons[Index - 1] = Valeur;
    ToolButtonUtil[Index - 1]->setVisible(Valeur);
    const int visibles = static_cast<int>(std::count(FBoutons.begin(), FBoutons.end(), true));
    PanelUtil->setFixedWidth(30 * visibles + 8);
}

// Takes the title and the page count from the report but draws nothing: the caller follows with
// AllerPage. A null report gives no page and the default window title.
void TFormPrevisuGen::SetQuickRepActif(const std::shared_ptr<TRapport> &Valeur)
{
    FQuickRepActif = Valeur;
    const QString titre = Valeur ? Valeur->Titre() : QString();
    setWindowTitle(titre.isEmpty() ? u"Prévisualisation"_s : titre);
    FNbPages = Valeur ? Valeur->NbPages() : 0;
    StaticTextNbPages->setText(u"/ %1"_s.arg(FNbPages));
    // A report without pages leaves 0, which AfficherPage and CopierImagePage treat as nothing to
    // show or copy.
    FPage = FNbPages > 0 ? 1 : 0;
}

// The filing controls follow the handler: filing can be ticked only while there is something to
// receive the file. A control not found under its name is skipped.
void TFormPrevisuGen::SetSurGEDClick(TSurGEDClickEvnt Valeur)
{
    FSurGEDClick = std::move(Valeur);
    const bool actif = static_cast<bool>(FSurGEDClick);
    for (const QString &nom : {u"CheckBoxGed"_s, u"RadioButtonGedAuto"_s, u"RadioButtonGedManuel"_s})
        if (auto *controle = FFormChoixImpression->findChild<QWidget *>(nom))
            controle->setEnabled(actif);
}

// Makes the report at index Valeur (from 0) active. The current index and any index outside the
// list are ignored, so callers that need a given page even then must call AllerPage themselves, as
// Premier and Dernier do.
void TFormPrevisuGen::SetNumeroEtat(int Valeur)
{
    if (Valeur == FNumeroEtat || Valeur < 0 || Valeur >= FListeQuickReports.size())
        return;
    // Must be read before FNumeroEtat changes. Going back lands on the last page of the earlier
    // report, so that Precedent reads on without a jump: from page 1 of the second report to the
    // last page of the first.
    const bool enArriere = Valeur < FNumeroEtat;
    FNumeroEtat = Valeur;
    EditDoc->setText(QString::number(Valeur + 1));
    SetQuickRepActif(FListeQuickReports.at(Valeur));
    // Called once the report is active but before its page is drawn, so what the handler changes
    // in the report can still show in the image.
    if (FSurAvantImprimerEtat)
        FSurAvantImprimerEtat(Valeur, FQuickRepActif);
    FZoom = 100;
    FPage = 0;
    AllerPage(enArriere ? FNbPages : 1);
}

void TFormPrevisuGen::DoShow()
{
    TFicheMacro::DoShow();
    if (!FListeQuickReports.isEmpty()) {
        StaticTextNbDoc->setText(u"/ %1"_s.arg(FListeQuickReports.size()));
        // SetNumeroEtat ignores the current index; -1 makes it accept 0 even when the window is
        // shown again on the first report. As 0 is not below -1, the report opens on its first
        // page.
        FNumeroEtat = -1;
        SetNumeroEtat(0);
    } else {
        StaticTextNbDoc->setText(u"/ 1"_s);
        EditDoc->setText(u"1"_s);
    }
    // Without a list there is a single report and nothing to choose, and EtatEdite returns at
    // once.
    EditDoc->setEnabled(!FListeQuickReports.isEmpty());
    // Needed for the single report, which SetNumeroEtat did not draw.
    FPage = 0;
    AllerPage(1);
    FFormMultiEcrans = TQelMultiEcrans::GererAffichageMultiEcrans(this);
    StatusBarPrevu->clearMessage();
    // Pages are ready as soon as the window shows: with macros handled by the caller, the window
    // plays its own section now.
    if (!GererMacros())
        QTimer::singleShot(0, this, [this] { ExecuterMacro(); });
}

void TFormPrevisuGen::changeEvent(QEvent *Event)
{
    TFicheMacro::changeEvent(Event);
    // The focus goes to a number field because the keyboard commands are caught only there. The
    // geometry found by DoShow is applied again at each activation when it is valid.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
        (EditDoc->isEnabled() ? EditDoc : EditPage)->setFocus();
        if (FFormMultiEcrans.Valorise)
            setGeometry(FFormMultiEcrans.Left, FFormMultiEcrans.Top, FFormMultiEcrans.Width,
                        FFormMultiEcrans.Height);
    }
}

// Ignores a number outside 1 to FNbPages and leaves page and field as they were. With an empty
// report no number is accepted.
void TFormPrevisuGen::AllerPage(int Numero)
{
    if (Numero > FNbPages || Numero < 1)
        return;
    FPage = Numero;
    EditPage->setText(QString::number(Numero));
    AfficherPage();
}

// Draws the current page at the current zoom. FPage counts from 1 and ImagePage from 0, hence the
// subtraction. The label is resized to the image since the scroll area does not do it.
void TFormPrevisuGen::AfficherPage()
{
    if (!FQuickRepActif || FPage < 1) {
        ImagePage->clear();
        return;
    }
    const QImage image = FQuickRepActif->ImagePage(FPage - 1, FZoom);
    ImagePage->setPixmap(QPixmap::fromImage(image));
    ImagePage->resize(image.size());
}

// AllerPage is needed even after SetNumeroEtat, which does nothing on the first report and opens
// it on its last page when coming from a later one.
void TFormPrevisuGen::Premier()
{
    if (!FListeQuickReports.isEmpty())
        SetNumeroEtat(0);
    AllerPage(1);
}

// Within a report goes back one page; on its first page passes to the previous report. On the
// first page of the first report nothing happens.
void TFormPrevisuGen::Precedent()
{
    if (FPage > 1)
        AllerPage(FPage - 1);
    else if (!FListeQuickReports.isEmpty() && FNumeroEtat > 0)
        SetNumeroEtat(FNumeroEtat - 1);
}

// Mirror of Precedent: after the last page comes the first page of the next report, and the last
// page of the last report is the end.
void TFormPrevisuGen::Suivant()
{
    if (FPage < FNbPages)
        AllerPage(FPage + 1);
    else if (!FListeQuickReports.isEmpty() && FNumeroEtat < FListeQuickReports.size() - 1)
        SetNumeroEtat(FNumeroEtat + 1);
}

// SetNumeroEtat opens a later report on its first page, so its last page is asked for afterwards,
// with the FNbPages of the new report.
void TFormPrevisuGen::Dernier()
{
    if (!FListeQuickReports.isEmpty())
        SetNumeroEtat(static_cast<int>(FListeQuickReports.size()) - 1);
    AllerPage(FNbPages);
}

void TFormPrevisuGen::PageEditee()
{
    if (FAvertissement)
        return;
    bool ok = false;
    const int numero = EditPage->text().trimmed().toInt(&ok);
    if (!ok) {
        EntierIncorrect(EditPage);
        return;
    }
    // A number out of range goes to the nearest page: 99 in a report of 12 pages shows page 12.
    // qMax keeps the upper bound from falling below 1 in an empty report, where AllerPage then
    // refuses.
    AllerPage(qBound(1, numero, qMax(1, FNbPages)));
}

void TFormPrevisuGen::EntierIncorrect(QLineEdit *Edit)
{
    // The box takes the focus: the edit's own end of editing must not apply anything meanwhile.
    FAvertissement = true;
    // The guard clears the flag even if the box throws; left set, it would make PageEditee and
    // EtatEdite ignore every later entry.
    const auto fin = qScopeGuard([this] { FAvertissement = false; });
    Avertir(u"Entier incorrect !"_s, this);
    Edit->setText(u"1"_s);
}

void TFormPrevisuGen::EtatEdite()
{
    if (FListeQuickReports.isEmpty())
        return;
    if (FAvertissement)
        return;
    bool ok = false;
    const int numero = EditDoc->text().trimmed().toInt(&ok);
    if (!ok) {
        EntierIncorrect(EditDoc);
        return;
    }
    // The field counts from 1 and the list from 0: with three reports, 2 gives index 1 and 9 is
    // brought back to 3, index 2.
    SetNumeroEtat(qBound(1, numero, static_cast<int>(FListeQuickReports.size())) - 1);
    // SetNumeroEtat leaves the field alone when the report does not change: 9 typed while on the
    // third of three reports would stay there without this line.
    EditDoc->setText(QString::number(FNumeroEtat + 1));
}

// Handles clicks on the page image and keys in the two number fields. True swallows the event,
// false lets the field have it; anything else goes to the base class.
bool TFormPrevisuGen::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == ImagePage && Event->type() == QEvent::MouseButtonPress) {
        const auto *souris = static_cast<QMouseEvent *>(Event);
        // "Automatique" may have left the zoom outside the limits. Bringing it back first makes
        // the click step from the limit: at 250 a right click gives 190, not 240.
        FZoom = qBound(kZoomMin, FZoom, kZoomMax);
        if (souris->button() == Qt::LeftButton)
            ZoomAvant();
        else if (souris->button() == Qt::RightButton)
            ZoomArriere();
        return true;
    }
    if ((Objet == EditPage || Objet == EditDoc) && Event->type() == QEvent::KeyPress) {
        const auto *touche = static_cast<QKeyEvent *>(Event);
        const bool shift = touche->modifiers() & Qt::ShiftModifier;
        QScrollBar *vertical = QRPreview->verticalScrollBar();
        switch (touche->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The number is applied here and the key swallowed, so the field does not act on Enter
            // as well.
            Objet == EditPage ? PageEditee() : EtatEdite();
            return true;
        case Qt::Key_Escape:
            ToolButtonFermer->click();
            return true;
        case Qt::Key_Plus:
            ZoomAvant();
            return true;
        case Qt::Key_Minus:
            ZoomArriere();
            return true;
        case Qt::Key_PageUp:
            // A page key moves four arrow steps, not a full view: with a step of 20, 80 pixels.
            vertical->setValue(vertical->value() - 4 * vertical->singleStep());
            return true;
        case Qt::Key_PageDown:
            vertical->setValue(vertical->value() + 4 * vertical->singleStep());
            return true;
        case Qt::Key_Home:
            vertical->setValue(vertical->minimum());
            return true;
        case Qt::Key_End:
            vertical->setValue(vertical->maximum());
            return true;
        case Qt::Key_Up:
            vertical->setValue(vertical->value() - vertical->singleStep());
            return true;
        case Qt::Key_Down:
            vertical->setValue(vertical->value() + vertical->singleStep());
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            QScrollBar *horizontal = QRPreview->horizontalScrollBar();
            const int pas = touche->key() == Qt::Key_Left ? -1 : 1;
            horizontal->setValue(horizontal->value() + pas * horizontal->singleStep());
            return true;
        }
        case Qt::Key_F7:
            shift ? Premier() : Precedent();
            return true;
        case Qt::Key_F8:
            shift ? Dernier() : Suivant();
            return true;
        // P is swallowed with or without Ctrl, so the letter never enters the field. Clicking the
        // button, rather than calling Imprimer, keeps its enabled state and its error handling.
        case Qt::Key_P:
            if (touche->modifiers() & Qt::ControlModifier) {
                if (ToolButtonImprimer->isEnabled())
                    ToolButtonImprimer->click();
                return true;
            }
            return true;
        // Editing and focus keys must reach the field, though some of them carry text that the
        // default case would swallow.
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            // Digits go through to the field. Other keys that produce text are swallowed; those
            // without text, such as Shift alone, are left to it.
            if (touche->text().size() == 1 && touche->text().at(0).isDigit())
                return false;
            return !touche->text().isEmpty();
        }
    }
    return TFicheMacro::eventFilter(Objet, Event);
}

void TFormPrevisuGen::SetZoom(int Valeur)
{
    FZoom = Valeur;
    AfficherPage();
}

// Fits the paper's width to the view, 2 pixels being kept free: a view of 802 and a paper of 1000
// pixels give 800 * 100 / 1000 = 80. The result is at least 1, even in a very narrow window.
void TFormPrevisuGen::ZoomAuto()
{
    if (!FQuickRepActif)
        return;
    const double largeur = Rapport::VersPixels(FQuickRepActif->LargeurPapier());
    const int disponible = QRPreview->viewport()->width() - 2;
    SetZoom(qMax(1, static_cast<int>(disponible * 100 / largeur)));
}

// Steps by 10 and stops at the limit: 195 gives 200.
void TFormPrevisuGen::ZoomAvant()
{
    SetZoom(qMin(kZoomMax, FZoom + kPasZoom));
}

void TFormPrevisuGen::ZoomArriere()
{
    SetZoom(qMax(kZoomMin, FZoom - kPasZoom));
}

// The report takes the window's title before closing. In a modal window during a macro, done(mrOk)
// makes exec return mrOk to the caller, which a plain close does not ask for.
void TFormPrevisuGen::Fermer()
{
    if (FQuickRepActif)
        FQuickRepActif->SetTitre(windowTitle());
    if (EtatMacro::MacroEnCours() && isModal())
        done(mrOk);
    else
        close();
}

// Gives a path in the private folder and notes it, once per name, for the destructor to delete.
// The file is not created here, and asking again for the same name in the same folder gives the
// same path.
QString TFormPrevisuGen::FichierTemporaire(const QString &Nom)
{
    const QString fichier = PrivateTemp::Folder() + u'/' + Nom;
    if (!FFichiersTemporaires.contains(fichier))
        FFichiersTemporaires.append(fichier);
    return fichier;
}

void TFormPrevisuGen::ExporterTexte(const QString &Fichier)
{
    if (!FQuickRepActif)
        return;
    TTexteExportFilter filtre(Fichier);
    FQuickRepActif->ExporterTexte(filtre);
}

// Goes through a temporary file because the report exports its text to a file. Semicolons become
// tabs, so "Nom;Montant" pastes as two cells. If the file cannot be opened the clipboard keeps its
// contents.
void TFormPrevisuGen::CopierTexte()
{
    const QString fichier = FichierTemporaire(u"export.csv"_s);
    ExporterTexte(fichier);
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString texte = QString::fromUtf8(f.readAll()).replace(u';', u'\t');
    f.close();
    QFile::remove(fichier);
    QApplication::clipboard()->setText(texte);
}

// Drawn again at 100, so the copied image does not depend on the zoom on screen.
void TFormPrevisuGen::CopierImagePage()
{
    if (FQuickRepActif && FPage >= 1)
        QApplication::clipboard()->setImage(FQuickRepActif->ImagePage(FPage - 1, 100));
}

void TFormPrevisuGen::DemanderFichierTexte()
{
    const QString fichier =
        QFileDialog::getSaveFileName(this, QString(), QString(), u"Fichier Texte (*.txt)"_s);
    if (!fichier.isEmpty())
        ExporterFichierTexte(fichier);
}

void TFormPrevisuGen::ExporterFichierTexte(const QString &Fichier)
{
    ExporterTexte(Fichier);
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadWrite))
        throw EInOutError(u"Impossible de modifier le fichier %1 : %2"_s.arg(Fichier, f.errorString()));
    QByteArray contenu = f.readAll();
    // One byte replaces one byte, so the contents keep their length and writing from position 0
    // covers the old text exactly, with no need to truncate. In UTF-8 the byte of ";" is never
    // part of another character.
    contenu.replace(';', '\t');
    f.seek(0);
    f.write(contenu);
    f.close();
    QelMessageDlg::Afficher(u"Export terminé !"_s, mtInformation, {mbOK}, 0, mrOk, this);
}

// Gives the whole list, or the active report alone when there is no list. The pointers are
// borrowed: they hold only as long as the window keeps the reports.
QList<const TRapport *> TFormPrevisuGen::Rapports() const
{
    QList<const TRapport *> rapports;
    if (FListeQuickReports.isEmpty()) {
        if (FQuickRepActif)
            rapports.append(FQuickRepActif.get());
    } else {
        for (const std::shared_ptr<TRapport> &rapport : FListeQuickReports)
            rapports.append(rapport.get());
    }
    return rapports;
}

// Asks for the outputs, then produces them under the name typed in the dialog. The report carries
// that name until the end of the method, when the guard gives back its own title, whether the user
// cancels, the work ends or an exception passes.
void TFormPrevisuGen::Imprimer()
{
    if (!FQuickRepActif)
        return;
    TFormChoixImpression &choix = *FFormChoixImpression;
    const QString titre = FQuickRepActif->Titre();
    choix.SetNomDocument(titre);
    QPrintDialog *dialogue = choix.PrintDialog();
    // A page range is offered for a single report or while the first of the list is shown, since
    // ImprimerEtats applies it to the first report.
    const bool plage = FListeQuickReports.isEmpty() || FNumeroEtat == 0;
    dialogue->setOption(QAbstractPrintDialog::PrintPageRange, plage);
    if (plage)
        dialogue->setMinMax(1, qMax(1, FNbPages));
    const int resultat = choix.exec();
    FQuickRepActif->SetTitre(choix.NomDocument());
    const auto restaurer = qScopeGuard([&] { FQuickRepActif->SetTitre(titre); });
    if (resultat != mrOk)
        return;
    const TChoixUtilImpression choixUtil = choix.ChoixUtilImpression();
    // 0 and 0 mean all pages; they stay so unless a range was both offered and chosen.
    int de = 0;
    int a = 0;
    if (plage && dialogue->printer()->printRange() == QPrinter::PageRange) {
        de = dialogue->printer()->fromPage();
        a = dialogue->printer()->toPage();
    }
    ProduireDocument(choixUtil, choix.Certifier(), de, a);
}

// Runs the chosen outputs one after the other; several may be ticked together. An exception in one
// leaves the method, and the outputs after it are not produced.
void TFormPrevisuGen::ProduireDocument(TChoixUtilImpression Choix, bool Certifier, int De, int A)
{
    if (Choix == TChoixUtilImpression{cuiAucun} || Choix.IsEmpty())
        return;
    if (Choix.Contains(cuiImprimer))
        ImprimerEtats(De, A);
    const QString motDePasse = FFormChoixImpression->MotDePasse();
    if (Choix.Contains(cuiEMail))
        EnvoyerMail(motDePasse, Certifier);
    if (Choix.Contains(cuiPDF))
        ExporterPDFChoisi(motDePasse, Certifier);
    if (Choix.Contains(cuiGEDAuto) || Choix.Contains(cuiGEDManuelle) || Choix.Contains(cuiGEDParam))
        Classer(Choix, motDePasse, Certifier);
}

// Prints each report in turn, or, with a range, that part of the first one only: De = 2 and A = 3
// on three reports print pages 2 to 3 of the first and stop. Both bounds must be above 0 to count
// as a range.
void TFormPrevisuGen::ImprimerEtats(int De, int A)
{
    QPrinter &printer = *FFormChoixImpression->PrintDialog()->printer();
    const bool plage = De > 0 && A > 0;
    try {
        const QList<const TRapport *> rapports = Rapports();
        for (qsizetype i = 0; i < rapports.size(); ++i) {
            auto *rapport = const_cast<TRapport *>(rapports.at(i));
            const QString titre = rapport->Titre();
            // Several reports get a number, so that jobs with the same title can be told apart:
            // "Facture (1)", "Facture (2)". The guard restores the title at each turn, also on
            // break or exception.
            if (rapports.size() > 1)
                rapport->SetTitre(u"%1 (%2)"_s.arg(titre).arg(i + 1));
            const auto restaurer = qScopeGuard([&] { rapport->SetTitre(titre); });
            // Rapports keeps the order of the list, so i designates the same report in both. The
            // handler runs before the title is read for the job's name.
            if (FSurAvantImprimerEtat && !FListeQuickReports.isEmpty())
                FSurAvantImprimerEtat(static_cast<int>(i), FListeQuickReports.at(i));
            printer.setDocName(rapport->Titre());
            rapport->Imprimer(printer, i == 0 && plage ? De : 0, i == 0 && plage ? A : 0);
            if (plage)
                break;
        }
    } catch (const std::exception &e) {
        QelMessageDlg::Afficher(u"Erreur lors de l'impression : \"%1\""_s.arg(QString::fromUtf8(e.what())),
                                mtError, {mbOK}, 0, mrOk, this);
        FErreurAffichee = true;
        throw;
    }
}

// Writes all the reports of Rapports to Fichier, then signs and opens it if asked. The result is
// true at every normal return, so a failure can reach the callers only as an exception.
bool TFormPrevisuGen::ExportQuickRepFichierPDF(const QString &MotDePasse, const QString &Fichier,
                                               bool GestMotDePasse, bool Certifier, bool GererOuvrirPDF)
{
    Q_UNUSED(GestMotDePasse);
    ExportPDF::Exporter(Rapports(), Fichier, ExportPDF::ParametresExport(MotDePasse));
    // Signing works on the file already written and needs the installation folder read first. It
    // comes before the opening, so that the viewer gets the signed file.
    if (Certifier) {
        LireRepertoireInstallationVorlesk();
        CertifierFichierVorlesk(Fichier, ExportPDF::Parametres().MotDePasseProprietaire, MotDePasse);
    }
    if (GererOuvrirPDF && FFormChoixImpression->OuvrirPDF())
        QDesktopServices::openUrl(QUrl::fromLocalFile(Fichier));
    return true;
}

// Puts the title in place of the marker: "sortie/#TITREETAT.pdf" with the title "A/B" gives
// "sortie/A-B.pdf". The copies leave the arguments untouched, as replace changes the string it is
// called on.
QString TFormPrevisuGen::NomFichierMacroPDF(const QString &Modele, const QString &Titre)
{
    // Only the title's "/" would be read as folders here; the model's own separators stay.
    return QString(Modele).replace(u"#TITREETAT"_s, QString(Titre).replace(u'/', u'-'));
}

void TFormPrevisuGen::ExporterPDFChoisi(const QString &MotDePasse, bool Certifier)
{
    QString fichier;
    // During a macro that gives this command, the file name comes from it and no question is
    // asked: an existing file is not confirmed and the PDF is not opened.
    if (LecteurMacro::LireCommandeMacro(u"IMPRIMERPDF"_s, fichier)) {
        ExportQuickRepFichierPDF(MotDePasse, NomFichierMacroPDF(fichier, FQuickRepActif->Titre()), false,
                                 Certifier, false);
        return;
    }
    const QFileInfo chemin(FFormChoixImpression->CheminNomDuPDF());
    QString dossier = chemin.path();
    // Avoids a doubled separator when the folder already ends with one, as a drive root does:
    // "C:/" becomes "C:" before "/" is added.
    while (dossier.size() > 1 && dossier.endsWith(u'/'))
        dossier.chop(1);
    // Only the file name is cleaned; on the full path the cleaning could touch the folder
    // separators.
    fichier = dossier + u'/' + QELFichier::SupprimerCaracteresInterdit(chemin.fileName());
    // Any answer but Yes gives up the PDF alone: ProduireDocument still goes on to the filing.
    if (QFile::exists(fichier) &&
        QelMessageDlg::Afficher(u"Le fichier \"%1\" existe déjà !\nVoulez-vous le remplacer ?"_s.arg(fichier),
                                mtConfirmation, {mbYes, mbNo}, 0, mrYes, this) != mrYes)
        return;
    ExportQuickRepFichierPDF(MotDePasse, fichier, false, Certifier, true);
}

// Mails the reports as one PDF named after the active report, or "EMail.pdf" when nothing is left
// of the title after cleaning. The file stays until the window is destroyed, so the handler or
// mail program can still read it after this method returns.
void TFormPrevisuGen::EnvoyerMail(const QString &MotDePasse, bool Certifier)
{
    QString nom = QELFichier::SupprimerCaracteresInterdit(FQuickRepActif->Titre());
    nom = nom.isEmpty() ? u"EMail.pdf"_s : nom + u".pdf"_s;
    const QString fichier = FichierTemporaire(nom);
    if (!ExportQuickRepFichierPDF(MotDePasse, fichier, false, Certifier, false))
        return;
    PrivateTemp::RestrictFile(fichier);
    // A handler given by the owner replaces the MAPI sending entirely, with its subject and text.
    if (FSurMailClick) {
        FSurMailClick(this, FAdresseEMailDest, fichier);
        return;
    }
    // The clock is read once, so the date and the time in the text agree even around midnight.
    const TDateTime maintenant = DateSerial::Now();
    TQELMail::EnvoyerMAPI(
        FAdresseEMailDest, u"Transfert d'une édition par e-mail"_s,
        u"Edition générée le %1 à %2."_s.arg(Conversions::DateToStr(maintenant),
                                             Conversions::FormatDateTime(u"hh:nn:ss"_s, maintenant)),
        fichier);
}

// Exports to a temporary file and hands its path to the filing handler with the chosen modes. The
// window deletes the file when it is destroyed, so a handler that needs it longer must take its
// own copy.
void TFormPrevisuGen::Classer(TChoixUtilImpression Choix, const QString &MotDePasse, bool Certifier)
{
    const QString fichier = FichierTemporaire(u"GED.PDF"_s);
    if (!ExportQuickRepFichierPDF(MotDePasse, fichier, false, Certifier, false))
        return;
    PrivateTemp::RestrictFile(fichier);
    if (FSurGEDClick)
        FSurGEDClick(this, fichier, Choix, Certifier);
}

// May be called again on the same preview: visibility, click and hint are set anew each time.
// Buttons count from 1 and the arrays from 0, hence n - 1.
void TGestionBoutonPrevGen::AffilierPrev(TFormPrevisuGen *Prev) const
{
    for (int n = 1; n <= 5; ++n) {
        QToolButton *bouton = Prev->BoutonUtil(n);
        const std::function<void()> &clic = SurClickBouton[n - 1];
        Prev->SetBoutons(n, static_cast<bool>(clic));
        // Images may hold fewer than five entries; a button without one keeps the icon it had.
        if (n - 1 < Images.size())
            bouton->setIcon(Images.at(n - 1));
        // Drops every earlier click connection of the button; otherwise a second call would run
        // the old action as well as the new one.
        QObject::disconnect(bouton, &QToolButton::clicked, nullptr, nullptr);
        // The lambda holds its own copy of the function, so the click still works if this object
        // is gone; the button as context ends the connection with it.
        if (clic)
            QObject::connect(bouton, &QToolButton::clicked, bouton, [clic] { clic(); });
        // A hint made only of spaces counts as none and clears the tooltip.
        const QString bulle = HintBouton[n - 1];
        bouton->setToolTip(bulle.trimmed().isEmpty() ? QString() : bulle);
    }
}
