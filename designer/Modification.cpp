/*
 * Loads a page template into a sheet, scales it to the window's width and lets the user fill in
 * its data fields through one input cell at a time. Loading rebuilds the lists of fields and
 * calculations, which the tab order, the recalculation, the lookups by code and the final write
 * then work from. A click or a navigation key replaces the input cell. Closing passes through
 * FormClose, which settles whether the values are written and whether the sheet may close at all.
 * The table access belongs to the derived monitor sheet, and a small window class owns that sheet
 * and sizes it to the screen.
 */
#include "designer/Modification.h"

#include "base/Hooks.h"
#include "base/theme/Couleurs.h"
#include "dal/QELDAL.h"
#include "dal/QELTable.h"
#include "designer/Classes.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Removes brackets wherever they stand, not just at the ends: "[A][B]" gives "AB".
QString SansCrochets(QString Code)
{
    Code.remove(u'[');
    Code.remove(u']');
    return Code;
}

// Works in double, so the product can't overflow an int, and rounds to nearest. Rounding makes
// scaling irreversible for small values: 2 at 80/100 stays 2 (1.6), then 125/100 gives 3 (2.5).
int Echelle(int Valeur, int M, int D)
{
    return static_cast<int>(std::lround(double(Valeur) * M / D));
}

} // namespace

TCModification::TCModification(QWidget *Parent)
    : TCFenetre(Parent)
{
    setObjectName(u"FormModification"_s);
    MAJTitre();
}

TCModification::~TCModification()
{
    // As the first declared member the cell would be destroyed last, after the lists. Resetting it
    // here ends it while the sheet is still whole.
    FSelecteur.reset();
}

void TCModification::MAJTitre()
{
    setWindowTitle(u"Modification d'état"_s);
}

void TCModification::RecupererSurFeuille(const QString &NomFichierPhysique)
{
    // The cell and the lists refer to components of the page being replaced, so they are emptied
    // before the new one is loaded. Initialisation comes last because it measures and lists the
    // loaded components.
    FSelecteur.reset();
    FListeRubriques.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    FListeCalcul.ToutEffacer();
    FeuilleVierge();
    TCFenetre::RecupererSurFeuille(NomFichierPhysique);
    Initialisation();
}

void TCModification::Echelonner(int Multiplicateur, int Diviseur)
{
    // A ratio that isn't positive is ignored. This also covers a window too narrow to leave any
    // width once the scroll bar is deducted.
    if (Diviseur <= 0 || Multiplicateur <= 0)
        return;
    const auto appliquer = [&](TCComposant *c) {
        c->Left = Echelle(c->Left, Multiplicateur, Diviseur);
        c->Top = Echelle(c->Top, Multiplicateur, Diviseur);
        c->Width = Echelle(c->Width, Multiplicateur, Diviseur);
        c->Height = Echelle(c->Height, Multiplicateur, Diviseur);
        // A font never shrinks below size 1, however often the sheet is reduced.
        c->Font.Size = std::max(1, Echelle(c->Font.Size, Multiplicateur, Diviseur));
    };
    for (TCComposant *b : FondDePage().Elements()) {
        appliquer(b);
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            appliquer(c);
    }
    // The cell lies over a component that has just moved and changed size, so its position must be
    // computed again.
    if (FSelecteur)
        FSelecteur->MAJPosEdition();
    Rafraichir();
}

// The order matters: scaling comes first, since the reference height and the scroll ranges are
// measured on the scaled page, and the lists must be built before a cell is looked for in them.
// With 1184 pixels available, for example, a Left of 100 becomes 150 (100 * 1184 / 788).
void TCModification::Initialisation()
{
    QFont police = font();
    police.setPointSize(8);
    setFont(police);
    // The client width as the window's size gives it, also before the window was first shown.
    Echelonner(maximumViewportSize().width() - verticalScrollBar()->sizeHint().width(), kLargeurReference);
    // The first band's height at the initial scale, which F3 and F4 in TraiterTouche use as their
    // zoom limits. LComposant counts from 1.
    HauteurModif = FondDePage().NbComposants() > 0 ? FondDePage().LComposant(1)->Height : 0;
    if (TCComposant *derniere = FondDePage().NbComposants() > 0
                                    ? FondDePage().LComposant(FondDePage().NbComposants())
                                    : nullptr) {
        // The range ends 20 pixels below the last band: with its bottom at 1000 and a viewport 700
        // high, the maximum is 320. It is 0 when the page fits.
        verticalScrollBar()->setRange(
            0, std::max(0, derniere->Top + derniere->Height + 20 - viewport()->height()));
        horizontalScrollBar()->setRange(
            0, std::max(0, derniere->Left + derniere->Width + 20 - viewport()->width()));
    }
    ConstruireListes();
    FSelecteur.reset();
    // With no starting cell, a modifiable field is looked for first; an interaction field gets the
    // focus only when there is none.
    if (!FocaliserAvecTabulation(nullptr, FListeRubriques, false, TNiveauTab::ntModif))
        FocaliserAvecTabulation(nullptr, FListeRubriques, false, TNiveauTab::ntInter);
}

void TCModification::ConstruireListes()
{
    FListeRubriques.ToutEffacer();
    FListeCalculDynas.ToutEffacer();
    FListeCalcul.ToutEffacer();
    for (TCComposant *b : FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements()) {
            // A dynamic calculation without a response field enters no list, so LancerCalculs
            // doesn't compute it and the closing doesn't write it. The empty test is nested so
            // that such a field can't fall through to the TCCalcul case.
            if (auto *dyna = dynamic_cast<TCCalculDyna *>(c)) {
                if (!dyna->ChampDeReponse().isEmpty())
                    FListeCalculDynas.Ajoute(c);
            } else if (dynamic_cast<TCCalcul *>(c)) {
                // Calculations of this kind are recomputed but not written back:
                // ValiderModifications goes through the other two lists only.
                FListeCalcul.Ajoute(c);
            } else if (auto *rubrique = dynamic_cast<TCRubrique *>(c);
                       rubrique && rubrique->NiveauTab != TNiveauTab::ntDispo) {
                // Fields at level ntDispo are left out, so they can't be reached by tabulation or
                // found by code.
                FListeRubriques.Ajoute(c);
            }
        }
}

void TCModification::LancerCalculs()
{
    // Two passes: all results are invalidated before the first is computed, so no calculation runs
    // while another still holds its earlier result.
    for (TListeComposants *liste : {&FListeCalcul, &FListeCalculDynas})
        for (TCComposant *c : liste->Elements())
            static_cast<TCCalcul *>(c)->InvaliderResultat();
    for (TListeComposants *liste : {&FListeCalcul, &FListeCalculDynas})
        for (TCComposant *c : liste->Elements())
            static_cast<TCCalcul *>(c)->Calculer(false);
    Rafraichir();
}

// Several cells may carry the same code, and all of them are returned, in list order. The
// comparison is exact and case-sensitive.
QList<TCRubrique *> TCModification::Cellules(QString CodeRub) const
{
    CodeRub = SansCrochets(CodeRub);
    QList<TCRubrique *> cellules;
    for (TCComposant *c : FListeRubriques.Elements())
        if (auto *rubrique = static_cast<TCRubrique *>(c); rubrique->Code == CodeRub)
            cellules << rubrique;
    return cellules;
}

// Reads the first cell with the code. An empty cell also gives 0, so the result doesn't tell
// empty, missing and zero apart.
double TCModification::ValeurDecimalRubrique(QString CodeRub) const
{
    const QList<TCRubrique *> cellules = Cellules(CodeRub);
    if (cellules.isEmpty() || cellules.first()->EnChaine().isEmpty())
        return 0;
    return cellules.first()->EnDecimal();
}

void TCModification::EnDecimalRubrique(QString CodeRub, bool Ajout, double ValeurRub)
{
    for (TCRubrique *rubrique : Cellules(CodeRub)) {
        // With Ajout, each cell adds to its own value, an empty one counting as 0: 12.5 plus 3
        // gives 15.5. Without it the cell simply becomes 3.
        const double avant = Ajout && !rubrique->EnChaine().isEmpty() ? rubrique->EnDecimal() : 0;
        rubrique->SetEnDecimal(avant + ValeurRub);
        rubrique->SetModifie(true);
    }
    Rafraichir();
}

void TCModification::EnChaineRubrique(QString CodeRub, const QString &ValeurRub)
{
    for (TCRubrique *rubrique : Cellules(CodeRub)) {
        rubrique->SetEnChaine(ValeurRub);
        rubrique->SetModifie(true);
    }
    Rafraichir();
}

bool TCModification::EtatModifie() const
{
    // Relies on the bands' Modifie flags, not on the cells' own. The const_cast only gives access
    // to the page, which the loop doesn't change.
    for (TCComposant *b : const_cast<TCModification *>(this)->FondDePage().Elements())
        if (static_cast<TCBande *>(b)->Modifie)
            return true;
    return false;
}

void TCModification::AffilierComposant(TCComposant *Composant)
{
    TCFenetre::AffilierComposant(Composant);
    // Hidden texts (font of the background's colour) are shown green on screen.
    if ((EstDeClasse(*Composant, &CreerInstance<TCLabel>) ||
         EstDeClasse(*Composant, &CreerInstance<TCLabelCourt>) ||
         EstDeClasse(*Composant, &CreerInstance<TCRubrique>)) &&
        static_cast<TCLabel *>(Composant)->Invisible())
        Composant->Font.Color = 0x008000;
    if (auto *rubrique = dynamic_cast<TCRubrique *>(Composant)) {
        if (rubrique->NiveauTab == TNiveauTab::ntModif) {
            // The field must be opaque for its background colour to mark it as an input field.
            rubrique->Transparent = false;
            rubrique->Color = 0xBFD3AD;
        }
        // Called last, so the handler can override the colours set above.
        if (SurAffilierRubrique)
            SurAffilierRubrique(this, rubrique);
    }
}

void TCModification::FondDePageMouseMove(TCComposant *Sender, Qt::KeyboardModifiers, int, int)
{
    // The arrow stays for anything that isn't a data field; a field that can't be selected shows
    // the forbidden cursor.
    Qt::CursorShape forme = Qt::ArrowCursor;
    if (auto *rubrique = dynamic_cast<TCRubrique *>(Sender))
        forme = rubrique->NiveauTab == TNiveauTab::ntDispo ? Qt::ForbiddenCursor : Qt::PointingHandCursor;
    PanelFeuille()->setCursor(forme);
}

void TCModification::ChangerSelection(TCComposant *Composant, bool)
{
    // Anything but a data field is ignored, and the current cell then stays in place.
    auto *rubrique = dynamic_cast<TCRubrique *>(Composant);
    if (!rubrique)
        return;
    // The old cell is destroyed before the new one is built; assigning alone would have both exist
    // for a moment.
    FSelecteur.reset();
    SetBandeActive(rubrique->GetBandeMere());
    FSelecteur = std::make_unique<TCCase>(this, rubrique);
    if (SurCaseValider)
        FSelecteur->Edit()->SurValider = SurCaseValider;
    if (SurEditHint) {
        FSelecteur->Edit()->SurHint = SurEditHint;
        FSelecteur->Hint = SurEditHint(rubrique);
        PanelFeuille()->setToolTip(FSelecteur->Hint);
    }
    // Both corners are brought into view, the bottom right one last.
    AssurerVisible(rubrique->Left, rubrique->Top);
    AssurerVisible(rubrique->Left + rubrique->Width, rubrique->Top + rubrique->Height);
    Rafraichir();
}

void TCModification::CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton Button,
                                                Qt::KeyboardModifiers, int, int)
{
    if (auto *bouton = dynamic_cast<TCBouton *>(Sender)) {
        // Buttons are dealt with first and always end the handling; only a left click reaches the
        // handler.
        if (Button == Qt::LeftButton && SurClickBoutons)
            SurClickBoutons(bouton);
        return;
    }
    auto *rubrique = dynamic_cast<TCRubrique *>(Sender);
    if (Button == Qt::LeftButton && rubrique && rubrique->NiveauTab != TNiveauTab::ntDispo)
        ChangerSelection(rubrique, false);
}

// Takes presses and double clicks inside the cell, and returns false for the rest so that it is
// handled elsewhere. A handler, when set, replaces the default action.
bool TCModification::SourisSurCadres(QMouseEvent *Event)
{
    if (!FSelecteur || !FSelecteur->Bornes().contains(Event->position().toPoint()))
        return false;
    if (Event->type() == QEvent::MouseButtonDblClick) {
        if (SurCaseDblClick)
            SurCaseDblClick(FSelecteur.get());
        else
            FSelecteur->Edition(QChar());
        return true;
    }
    if (Event->type() == QEvent::MouseButtonPress) {
        // The handler gets coordinates relative to the cell: a press at (130, 75) on a cell placed
        // at (100, 60) gives (30, 15).
        const QPoint p = Event->position().toPoint() - FSelecteur->Bornes().topLeft();
        if (SurCaseMouseDown)
            SurCaseMouseDown(FSelecteur.get(), Event->button(), Event->modifiers(), p.x(), p.y());
        return true;
    }
    return false;
}

void TCModification::PeindreDessus(QPainter &Painter)
{
    if (FSelecteur)
        FSelecteur->Peindre(Painter);
}

bool TCModification::TraiterRaccourci(int Key, Qt::KeyboardModifiers Shift)
{
    if (Key != Qt::Key_Tab && Key != Qt::Key_Backtab)
        return false;
    // While a cell is being edited, Tab isn't taken here and goes on to the base class.
    if (FSelecteur && FSelecteur->ModeEdition())
        return false;
    // Qt normally reports Shift+Tab as Key_Backtab, so both forms are accepted.
    const bool arriere = Key == Qt::Key_Backtab || Shift.testFlag(Qt::ShiftModifier);
    TCComposant *courant = FSelecteur ? FSelecteur->Contenu() : nullptr;
    if (Shift.testFlag(Qt::ControlModifier))
        FocaliserAvecTabulation(courant, FListeRubriques, arriere, TNiveauTab::ntInter);
    else
        CelluleSuivante(arriere);
    // The key counts as taken even when no other cell was found.
    return true;
}

void TCModification::CelluleSuivante(bool Arriere)
{
    TCRubrique *courant = FSelecteur ? FSelecteur->Rubrique() : nullptr;
    // From a modifiable cell, a failed search ends here: the fallback needs a current cell of
    // level ntInter.
    if (!FocaliserAvecTabulation(courant, FListeRubriques, Arriere, TNiveauTab::ntModif) && courant &&
        courant->NiveauTab == TNiveauTab::ntInter)
        FocaliserAvecTabulation(courant, FListeRubriques, Arriere, TNiveauTab::ntInter);
}

void TCModification::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // The handler runs first and gets the key by reference, so it can change what is processed
    // next. The cell it receives is null when none is selected.
    if (SurCaseKeyDown)
        SurCaseKeyDown(FSelecteur.get(), Key, Shift);
    if (TraiterRaccourci(Key, Shift))
        return;
    TCFenetre::FormKeyDown(Key, Shift);
}

void TCModification::TraiterTouche(int &Key)
{
    TCComposant *courant = FSelecteur ? FSelecteur->Contenu() : nullptr;
    TCComposant *premiere = FondDePage().NbComposants() > 0 ? FondDePage().LComposant(1) : nullptr;
    switch (Key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (courant)
            FocaliserComposant(courant, FListeRubriques, Key);
        break;
    case Qt::Key_F2:
        if (FSelecteur)
            FSelecteur->Edition(QChar());
        break;
    case Qt::Key_F3:
        // The limit is tested before the step, so the last step may pass it: from 100 the heights
        // go 80, 64, 51, then 41, where F3 stops.
        if (premiere && premiere->Height > HauteurModif / 2)
            Echelonner(80, 100);
        break;
    case Qt::Key_F4:
        // Likewise upwards: 100, 125, 156, 195, then 244, where F4 stops.
        if (premiere && premiere->Height < HauteurModif * 2)
            Echelonner(125, 100);
        break;
    case Qt::Key_F7:
        // Set before closing, because Fermer ends the loop in Executer and the caller then reads
        // the direction.
        Direction = TDirection::dPrecedent;
        Fermer();
        break;
    case Qt::Key_F8:
        Direction = TDirection::dSuivant;
        Fermer();
        break;
    case Qt::Key_F12:
        if (FSelecteur)
            FSelecteur->Calculatrice();
        break;
    default:
        TCFenetre::TraiterTouche(Key);
        break;
    }
}

void TCModification::FormKeyPress(QChar &Key)
{
    if (SurCaseKeyPress)
        SurCaseKeyPress(FSelecteur.get(), Key);
    if (Key == QChar(13)) {
        // Enter opens the editor without a first character, whereas a typed character is handed to
        // it.
        if (FSelecteur)
            FSelecteur->Edition(QChar());
    } else if (Key == QChar(27)) {
        Fermer();
    } else if (Key.unicode() >= 32 && Key.unicode() <= 231) {
        if (FSelecteur)
            FSelecteur->Edition(Key);
    }
}

void TCModification::FormShow()
{
    // Clears the direction left by an earlier F7 or F8.
    Direction = TDirection::dAucune;
    if (SurFormShow)
        SurFormShow();
}

// Decides the closing in order: ask if needed, write, notify. A cancelled question or a failed
// write sets Accepter to false and returns before SurFormClose. Answering no closes without
// writing.
void TCModification::FormClose(bool &Accepter)
{
    Enregistre = false;
    bool valider = false;
    if (EtatModifie()) {
        if (FermeOp == TFermeOp::foDemander) {
            const int reponse = Hooks::Question(u"Voulez-vous valider les modifications ?"_s, mtConfirmation,
                                                TMsgDlgButtons{mbYes, mbNo, mbCancel}, mrCancel);
            if (reponse == mrCancel) {
                Accepter = false;
                return;
            }
            valider = reponse == mrYes;
        } else {
            valider = FermeOp == TFermeOp::foValider;
        }
    }
    if (valider) {
        try {
            ValiderModifications();
        } catch (const Exception &e) {
            // The values could not be written: the sheet stays open with the error shown.
            Hooks::MessageOK(e.Message(), mtError);
            Accepter = false;
            return;
        }
        // Reached only after a successful write, so Enregistre tells the caller that the values
        // are in the table.
        Enregistre = true;
        if (SurRafraichissement)
            SurRafraichissement(this);
    }
    // Also called when nothing was changed or written. The handler can still refuse the closing,
    // but values already written stay written.
    if (SurFormClose)
        SurFormClose(this, Accepter);
}

bool TCModification::Fermer()
{
    // An edit still open is ended before FormClose looks for changes.
    if (FSelecteur && FSelecteur->ModeEdition())
        FSelecteur->Edit()->Abandonner();
    bool accepter = true;
    FormClose(accepter);
    if (!accepter)
        return false;
    // Tells closeEvent that the closing is already decided, so that a close event during hide()
    // doesn't ask or write a second time.
    FFermetureAcceptee = true;
    hide();
    FFermetureAcceptee = false;
    if (FBoucle)
        FBoucle->quit();
    return true;
}

void TCModification::closeEvent(QCloseEvent *Event)
{
    // Closing from the window's frame arrives here without going through Fermer, so the same
    // FormClose rules are applied; ignoring the event keeps the sheet open.
    bool accepter = true;
    if (!FFermetureAcceptee)
        FormClose(accepter);
    if (!accepter) {
        Event->ignore();
        return;
    }
    Event->accept();
    if (FBoucle)
        FBoucle->quit();
}

TColor TCModification::Color() const
{
    return Couleurs::DepuisQColor(PanelFeuille()->palette().color(QPalette::Window));
}

void TCModification::SetColor(TColor Valeur)
{
    QPalette p = PanelFeuille()->palette();
    p.setColor(QPalette::Window, Couleurs::VersQColor(Couleurs::ColorToRGB(Valeur)));
    PanelFeuille()->setPalette(p);
}

void TCModification::SetMenu(QMenuBar *Valeur)
{
    if (FMenu == Valeur)
        return;
    // The previous bar is only hidden: it isn't deleted and remains a child of the sheet.
    if (FMenu)
        FMenu->hide();
    FMenu = Valeur;
    if (FMenu) {
        FMenu->setParent(this);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        FMenu->show();
    }
    PlacerMenu();
}

void TCModification::PlacerMenu()
{
    const int hauteur = FMenu ? FMenu->sizeHint().height() : 0;
    // The margin moves the viewport down by the bar's height, so the menu doesn't cover the page;
    // without a menu it returns to 0.
    setViewportMargins(0, hauteur, 0, 0);
    if (FMenu)
        FMenu->setGeometry(0, 0, width(), hauteur);
}

void TCModification::resizeEvent(QResizeEvent *Event)
{
    TCFenetre::resizeEvent(Event);
    // Only the width follows the window here; the margin set by PlacerMenu stays as it is.
    if (FMenu)
        FMenu->setGeometry(0, 0, width(), FMenu->sizeHint().height());
}

void TCModification::Executer()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    setFocus();
    if (SurExecuter) {
        SurExecuter(this);
        // The sheet is closed here if the handler left it open, so Executer doesn't return with it
        // still shown.
        if (isVisible())
            Fermer();
        return;
    }
    QEventLoop boucle;
    FBoucle = &boucle;
    // The sheet may already have been closed while being shown; entering the loop then would wait
    // for a quit that no longer comes.
    if (isVisible())
        boucle.exec();
    // The loop is a local object, so the pointer must not outlive it.
    FBoucle = nullptr;
}

// --- the monitor's fill-in sheet

void TFormModificationFDP::ValiderModifications()
{
    TQELTable table;
    table.SetDatabaseName(Informations().Alias);
    table.SetTableName(TQELDAL::VerifierIdentifiant(Informations().Table));
    // Declared after the table, hence destroyed before it: the fields drop their pointer to the
    // table while it still exists, also when opening or writing throws.
    struct TLiberer
    {
        TCModification *Feuille;
        ~TLiberer()
        {
            for (TCComposant *c : Feuille->ListeRubriques().Elements())
                static_cast<TCRubrique *>(c)->Donnees = nullptr;
            for (TCComposant *c : Feuille->ListeCalculDynas().Elements())
                static_cast<TCCalculDyna *>(c)->Donnees = nullptr;
        }
    } liberer{this};
    table.Open();
    // Fields are written first, then the dynamic calculations. An exception leaves both loops and
    // is caught in FormClose, which keeps the sheet open.
    for (TCComposant *c : ListeRubriques().Elements()) {
        auto *rubrique = static_cast<TCRubrique *>(c);
        rubrique->Donnees = &table;
        rubrique->MAJDonnees();
    }
    for (TCComposant *c : ListeCalculDynas().Elements()) {
        auto *calcul = static_cast<TCCalculDyna *>(c);
        calcul->Donnees = &table;
        calcul->MAJDonnees();
    }
}

void TFormModificationFDP::wheelEvent(QWheelEvent *Event)
{
    // Scrolls by the raw wheel angle: a usual notch of 120 units towards the user moves from 300
    // to 420. The scroll bar keeps the value within its range.
    verticalScrollBar()->setValue(ScrollY() - Event->angleDelta().y());
    Event->accept();
}

// --- the monitor's fill-in window

TModificationFDP::TModificationFDP()
    : FFeuille(std::make_unique<TFormModificationFDP>())
{
    // The size is set before any template is loaded, since Initialisation scales the page to it.
    // Without a screen, 1024 by 768 is used.
    const QRect ecran = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                         : QRect(0, 0, 1024, 768);
    FFeuille->resize(ecran.size());
}

TModificationFDP::~TModificationFDP() = default;

void TModificationFDP::SetJamaisValider(bool Valeur)
{
    // False restores the question on closing, not validation without asking.
    FFeuille->FermeOp = Valeur ? TFermeOp::foJamaisValider : TFermeOp::foDemander;
}

void TModificationFDP::RecupererSurFeuille(const QString &NomFichierPhysique)
{
    FFeuille->RecupererSurFeuille(NomFichierPhysique);
}
