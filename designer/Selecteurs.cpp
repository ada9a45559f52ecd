/*
 * Implements the selection frames drawn around elements on the sheet, and the list that owns them.
 * A press records the start point, moves compute a candidate rectangle in DepAncRect, and the
 * release writes it into the element; until then the element keeps its bounds. The frame under the
 * mouse leads: it passes press, move and release on to the others through TCSelecteurs, with flags
 * that stop them from passing these on again. A frame removed from the selection is emptied rather
 * than deleted, so the list's methods skip frames without content.
 */
#include "designer/FormEdition.h"
#include "designer/FormOptions.h"
#include "templates/Elements.h"

#include <QPainter>

namespace {

// A default-built rectangle stands for "no drag pending" in DepAncRect.
bool EstVide(const TRect &R)
{
    return R == TRect{};
}

} // namespace

// --- one frame

TCSelecteur::TCSelecteur(TFormEdition *Feuille, TCComposant *Fils)
    : FFeuille(Feuille)
    , FContenu(Fils)
{
    AjusterSurContenu();
}

// At least 1 by 1, so that a flat element such as a line still yields a valid, non-empty QRect.
QRect TCSelecteur::Bornes() const
{
    if (!FContenu)
        return {};
    return QRect(FContenu->Left, FContenu->Top, std::max(FContenu->Width, 1), std::max(FContenu->Height, 1));
}

// Places the eight 5-pixel handles relative to the element's own corner: 1 to 4 are the corners
// clockwise from top left, then 5 top, 6 bottom, 7 right and 8 left. For a 105 by 45 element, m is
// 50 and n is 20, so handle 7 covers x 100 to 105 and y 20 to 25. Must be called again after a
// size change.
void TCSelecteur::AjusterSurContenu()
{
    if (!FContenu)
        return;
    const int w = FContenu->Width;
    const int h = FContenu->Height;
    const int m = (w - 5) / 2;
    const int n = (h - 5) / 2;
    Rects[1] = {0, 0, 5, 5};
    Rects[2] = {w - 5, 0, w, 5};
    Rects[3] = {w - 5, h - 5, w, h};
    Rects[4] = {0, h - 5, 5, h};
    Rects[5] = {m, 0, m + 5, 5};
    Rects[6] = {m, h - 5, m + 5, h};
    Rects[7] = {w - 5, n, w, n + 5};
    Rects[8] = {0, n, 5, n + 5};
}

// Takes a point relative to the element and returns 0 when it is on no handle. Right and bottom
// edges are exclusive. On small elements the handles overlap, and the lowest number wins, so
// corners come before sides.
int TCSelecteur::Poignee(QPoint Position) const
{
    for (int i = 1; i <= 8; ++i) {
        const TRect &r = Rects.at(i);
        if (Position.x() >= r.Left && Position.x() < r.Right && Position.y() >= r.Top &&
            Position.y() < r.Bottom)
            return i;
    }
    return 0;
}

void TCSelecteur::Peindre(QPainter &Painter, int Nombre) const
{
    if (!FContenu)
        return;
    // A lone frame is thin and shows handles; in a multiple selection the frames are thicker and
    // have none, as resizing starts only with a single frame.
    const int epaisseur = Nombre == 1 ? 1 : 2;
    // A pure blue element gets a black frame.
    const QColor couleur = FContenu->Color == 0xFF0000 ? QColor(Qt::black) : QColor(Qt::blue);
    Painter.save();
    Painter.translate(FContenu->Left, FContenu->Top);
    Painter.setPen(QPen(couleur, epaisseur, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    // The inset keeps the stroke inside the element: at thickness 2 and width 100, the line runs
    // from 1 to 99 and covers 0 to 100.
    Painter.drawRect(
        QRect(epaisseur - 1, epaisseur - 1, FContenu->Width - epaisseur, FContenu->Height - epaisseur));
    if (Nombre == 1)
        for (int i = 1; i <= 8; ++i) {
            const TRect &r = Rects.at(i);
            Painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), couleur);
        }
    Painter.restore();
}

// Reel is true for the user's own press and false for one relayed by SimulerMouseDown, which keeps
// the relay from looping between frames.
void TCSelecteur::MouseDownProc(bool Reel, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TCSelecteurs &selecteurs = FFeuille->Selecteurs();
    if (!BoutonGauche && Button == Qt::RightButton) {
        FFeuille->SelectionPopUp();
        return;
    }
    // Shift takes this element out of the selection and starts no drag. Retirer only empties the
    // frame, so this object is still alive for the calls that follow.
    if (Shift.testFlag(Qt::ShiftModifier)) {
        selecteurs.Retirer(this);
        FFeuille->QELMenuRubanMenuChange();
        FFeuille->Rafraichir();
        return;
    }
    DepX = X;
    DepY = Y;
    BoutonGauche = true;
    if (Reel)
        selecteurs.SimulerMouseDown(this);
}

void TCSelecteur::MouseMoveProc(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!FContenu)
        return;
    // X and Y are relative to the element; adding its corner turns them into sheet coordinates.
    FFeuille->FondDePageMouseMove(FContenu, Shift, FContenu->Left + X, FContenu->Top + Y);
    // While no button is held, this picks the handle under the mouse. Once the press sets
    // BoutonGauche the choice is frozen, so the drag keeps the same handle even when the mouse
    // leaves it.
    if (FFeuille->Selecteurs().Nombre() == 1 && !BoutonGauche) {
        Redimensionner = false;
        BordEnCours = Poignee(QPoint(X, Y));
        // Indexed by handle number, with 0 for the inside of the element; the order must match
        // Rects.
        static const Qt::CursorShape curseurs[9] = {
            Qt::PointingHandCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
            Qt::SizeFDiagCursor,    Qt::SizeBDiagCursor, Qt::SizeVerCursor,
            Qt::SizeVerCursor,      Qt::SizeHorCursor,   Qt::SizeHorCursor};
        Redimensionner = BordEnCours != 0;
        FFeuille->PanelFeuille()->setCursor(curseurs[BordEnCours]);
        return;
    }
    if (!BoutonGauche)
        return;
    if (Redimensionner)
        Redimensionnement(X, Y);
    else
        Deplacement(DepX - X, DepY - Y, true);
}

// Computes the candidate place from the unmoved element, so offsets count from the press and do
// not add up between moves. Each frame applies the grid and the page limit to its own corner.
// Maitre is true only for the dragged frame, which then has the others follow.
void TCSelecteur::Deplacement(int DecalageX, int DecalageY, bool Maitre)
{
    if (!FContenu)
        return;
    int x = FContenu->Left - DecalageX;
    int y = FContenu->Top - DecalageY;
    if (FFeuille->GrilleMagnetiqueActive())
        FFeuille->AppliquerGrille(x, y);
    FFeuille->BornerAuDebutPage(x, y);
    DessinerCadre(TRect::DeTaille(x, y, FContenu->Width, FContenu->Height));
    if (Maitre)
        FFeuille->Selecteurs().Deplacer(this, DecalageX, DecalageY);
}

void TCSelecteur::Redimensionnement(int X, int Y)
{
    if (!FContenu)
        return;
    const int dx = X - DepX;
    const int dy = Y - DepY;
    TRect r = FContenu->BoundsRect();
    // A corner handle appears in two of these four tests and moves two edges; a side handle
    // appears in one. Handle 3, for example, moves the right and bottom edges.
    if (BordEnCours == 1 || BordEnCours == 4 || BordEnCours == 8)
        r.Left += dx;
    if (BordEnCours == 1 || BordEnCours == 2 || BordEnCours == 5)
        r.Top += dy;
    if (BordEnCours == 2 || BordEnCours == 3 || BordEnCours == 7)
        r.Right += dx;
    if (BordEnCours == 3 || BordEnCours == 4 || BordEnCours == 6)
        r.Bottom += dy;
    UtilsEditeur::NormaliserRect(r);
    if (FFeuille->GrilleMagnetiqueActive()) {
        FFeuille->AppliquerGrille(r.Left, r.Top);
        FFeuille->AppliquerGrille(r.Right, r.Bottom);
        ++r.Right;
        ++r.Bottom;
    }
    FFeuille->BornerAuDebutPage(r.Left, r.Top);
    // The 5-pixel minimum comes after the grid and page limits, so neither can undo it. It pushes
    // the right and bottom edges, whichever handle is held.
    if (r.Bottom - r.Top < 5)
        r.Bottom = r.Top + 5;
    if (r.Right - r.Left < 5)
        r.Right = r.Left + 5;
    DessinerCadre(r);
}

void TCSelecteur::DessinerCadre(const TRect &R)
{
    DepAncRect = R;
    FFeuille->Rafraichir();
}

// Ends the drag. A plain click leaves DepAncRect empty, so the element is not rewritten and
// Enregistre keeps its value.
void TCSelecteur::MouseUpProc(bool Reel, Qt::MouseButton Button, int, int)
{
    if (Button != Qt::LeftButton)
        return;
    if (!EstVide(DepAncRect) && FContenu) {
        const bool ancre =
            FContenu->AncreStyle != TEltStyle::esAucun && TFormEdition::Options().AncrageComposantStyle();
        const bool tailleAuto =
            Redimensionner && ((dynamic_cast<TCLabel *>(FContenu) && FContenu->AutoSize) ||
                               (dynamic_cast<TCOle *>(FContenu) && FContenu->AutoSize));
        // An element anchored to a style, while that option is on, refuses both move and resize;
        // an auto-sized label or OLE element refuses only the resize. The candidate rectangle is
        // dropped in these cases as well.
        if (!ancre && !tailleAuto) {
            FContenu->SetBoundsRect(DepAncRect);
            FFeuille->Enregistre = false;
        }
        DessinerCadre({});
        AjusterSurContenu();
    }
    BoutonGauche = false;
    if (Redimensionner) {
        Redimensionner = false;
        BordEnCours = 0;
    }
    if (Reel)
        FFeuille->Selecteurs().SimulerMouseUp(this);
}

// --- the list of frames

TCSelecteurs::~TCSelecteurs()
{
    DetruireSelecteurs();
}

int TCSelecteurs::Nombre() const
{
    int n = 0;
    for (const TCSelecteur *s : FListe)
        if (s->Contenu())
            ++n;
    return n;
}

// Index counts filled frames only: the rank advances just when the first half of the condition
// holds. With the second of three frames emptied, index 1 returns the third.
TCSelecteur *TCSelecteurs::LCellules(int Index) const
{
    int rang = 0;
    for (TCSelecteur *s : FListe)
        if (s->Contenu() && rang++ == Index)
            return s;
    return nullptr;
}

// Without Multi, the new frame replaces the current selection; with it, the frame joins the end of
// the list. Either way it becomes the current Selecteur.
void TCSelecteurs::Selection(TFormEdition *Feuille, TCComposant *CC, bool Multi)
{
    if (Nombre() > 0 && !Multi)
        DetruireSelecteurs();
    auto *cadre = new TCSelecteur(Feuille, CC);
    Selecteur = cadre;
    FListe.append(cadre);
}

// Deletes the frames, so pointers to them, including those from LCellules, are invalid afterwards.
void TCSelecteurs::DetruireSelecteurs()
{
    while (!FListe.isEmpty())
        delete FListe.takeLast();
    Selecteur = nullptr;
}

// Returns the rank among filled frames, the same numbering as LCellules, or -1 if the element has
// no frame.
int TCSelecteurs::TrouverContenu(const TCComposant *CC) const
{
    int rang = 0;
    for (const TCSelecteur *s : FListe) {
        if (!s->Contenu())
            continue;
        if (s->Contenu() == CC)
            return rang;
        ++rang;
    }
    return -1;
}

void TCSelecteurs::Deplacer(TCSelecteur *Sender, int DecalageX, int DecalageY)
{
    for (TCSelecteur *s : FListe)
        if (s != Sender && s->Contenu())
            s->Deplacement(DecalageX, DecalageY, false);
}

void TCSelecteurs::SimulerMouseDown(TCSelecteur *Sender)
{
    // The relayed press uses the left button without Shift, so it can neither open the menu nor
    // remove a frame. Its 0, 0 start point does no harm because followers receive ready-made
    // offsets.
    for (TCSelecteur *s : FListe)
        if (s != Sender && s->Contenu())
            s->MouseDownProc(false, Qt::LeftButton, Qt::NoModifier, 0, 0);
}

void TCSelecteurs::SimulerMouseUp(TCSelecteur *Sender)
{
    for (TCSelecteur *s : FListe)
        if (s != Sender && s->Contenu())
            s->MouseUpProc(false, Qt::LeftButton, 0, 0);
}

QList<TCComposant *> TCSelecteurs::Composants() const
{
    QList<TCComposant *> liste;
    for (const TCSelecteur *s : FListe)
        if (s->Contenu())
            liste << s->Contenu();
    return liste;
}

// The emptied frame stays in the list until DetruireSelecteurs. The search runs backwards, so the
// most recently added frame that is still filled becomes current, or none if the selection is now
// empty.
void TCSelecteurs::Retirer(TCSelecteur *Cadre)
{
    Cadre->Vider();
    Selecteur = nullptr;
    for (auto it = FListe.crbegin(); it != FListe.crend(); ++it)
        if ((*it)->Contenu()) {
            Selecteur = *it;
            break;
        }
}
