/*
 * Shows a report template on a scrollable sheet and handles its bands, elements, selection moves,
 * loading and saving. The inner panel receives paint and mouse events in sheet coordinates and
 * passes them to TCFenetre, which finds the element or band under the pointer. Bands sit in
 * FFondDePage, numbered from 1, and each holds its own elements, whose positions are relative to
 * the sheet and not to the band. Anything that moves or resizes a band must therefore move the
 * elements too. Bands have to be attached before elements, because an element looks for its parent
 * band on arrival.
 */
#include "designer/Feuille.h"

#include "platform/report/Canvas.h"
#include "templates/ChampDynamique.h"
#include "templates/OrdreEcriture.h"
#include "templates/UtilsEditeur.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// --- the drawing surface

TPanelFeuille::TPanelFeuille(TCFenetre *Feuille)
    : QWidget(Feuille)
    , FFeuille(Feuille)
{
    setObjectName(u"PanelFeuille"_s);
    // Without tracking, Qt sends move events only while a button is held, and plain hovering would
    // not reach FondDePageMouseMove.
    setMouseTracking(true);
    // Qt fills the panel with the palette's Window colour before each paint, which gives the grey
    // around the bands.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
    setPalette(p);
}

void TPanelFeuille::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // No scroll correction is needed: the panel itself is moved when the sheet scrolls, so its
    // painter already works in sheet coordinates.
    FFeuille->Peindre(painter);
}

void TPanelFeuille::mousePressEvent(QMouseEvent *Event)
{
    // Keys are handled by the sheet and not by the panel, so a click must bring the focus there.
    FFeuille->setFocus();
    if (FFeuille->SourisSurCadres(Event))
        return;
    // Selection frames get the event first, then elements, then bands. An element lies over its
    // band, so testing bands first would hide it from clicks.
    const QPoint p = Event->position().toPoint();
    if (TCComposant *composant = FFeuille->ComposantEn(p)) {
        FFeuille->CreationComposantMouseDown(composant, Event->button(), Event->modifiers(), p.x(), p.y());
        return;
    }
    if (TCBande *bande = FFeuille->BandeEn(p))
        FFeuille->BandeMouseDown(bande, Event->button(), Event->modifiers(), p.x(), p.y());
}

// Unlike a press, a release is not offered to the element under the pointer; after the frames it
// goes straight to a band.
void TPanelFeuille::mouseReleaseEvent(QMouseEvent *Event)
{
    if (FFeuille->SourisSurCadres(Event))
        return;
    const QPoint p = Event->position().toPoint();
    // A band drag ends wherever the button is released.
    TCBande *bande = FFeuille->BandeEn(p);
    if (!bande)
        bande = FFeuille->BandeActive();
    if (bande)
        FFeuille->BandeMouseUp(bande, Event->button(), Event->modifiers(), p.x(), p.y());
}

void TPanelFeuille::mouseMoveEvent(QMouseEvent *Event)
{
    if (FFeuille->SourisSurCadres(Event))
        return;
    const QPoint p = Event->position().toPoint();
    TCComposant *sous = FFeuille->ComposantEn(p);
    if (!sous)
        sous = FFeuille->BandeEn(p);
    // The element, the band or null is passed on, so the handler must accept a pointer over bare
    // background.
    FFeuille->FondDePageMouseMove(sous, Event->modifiers(), p.x(), p.y());
}

void TPanelFeuille::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Qt delivers the second press of a quick pair as a double click instead of a press.
    // Forwarding it keeps fast clicking from losing every other press.
    mousePressEvent(Event);
}

// --- the sheet

TCFenetre::TCFenetre(QWidget *Parent)
    : QAbstractScrollArea(Parent)
    , FMoteur(std::make_unique<TImpressionMQT>())
{
    // Must come before MAJTitre, which reads the state name and author from these informations.
    ReinitialiserInformations();
    FNomFichier = NomSansTitre();
    FPanel = new TPanelFeuille(this);
    // As a child of the viewport the panel is clipped to the visible area. It still reaches the
    // sheet through the pointer given to its constructor.
    FPanel->setParent(viewport());
    setFocusPolicy(Qt::StrongFocus);
    // Fixed ranges: the sheet is as wide and high as the window plus the range.
    horizontalScrollBar()->setRange(0, kPlageDefilement);
    verticalScrollBar()->setRange(0, kPlageDefilement);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FPanel->setGeometry(0, 0, kPlageDefilement + 1400, kPlageDefilement + 1200);
    // Elements draw on the sheet's painter whatever their destination.
    FMoteur->CanvasTrace = nullptr;
    MAJTitre();
}

TCFenetre::~TCFenetre()
{
    // The active band is about to be destroyed with the others, so the pointer is dropped first.
    // FMoteur, to which the elements hold a raw pointer, is a member and outlives this body.
    FBandeActive = nullptr;
    FFondDePage.DetruireComposants();
}

void TCFenetre::SetNomFichier(const QString &Valeur)
{
    // Kept as given: file systems here tell case apart, so the name must stay the file's own.
    if (Valeur == FNomFichier)
        return;
    FNomFichier = Valeur;
    MAJTitre();
}

// Accepts null, which leaves no band active. The previous band is told to deactivate, so it must
// still exist when this is called.
void TCFenetre::SetBandeActive(TCBande *Valeur)
{
    if (FBandeActive)
        FBandeActive->SetActive(false);
    FBandeActive = Valeur;
    if (FBandeActive)
        FBandeActive->SetActive(true);
    Rafraichir();
}

void TCFenetre::ReinitialiserInformations()
{
    FInformations = TEnregHeader::Nouveau();
}

void TCFenetre::SetTailleGrille(int Valeur)
{
    // The header stores 16 bits, so Valeur must lie between 0 and 65535; the cast keeps only the
    // low 16 bits.
    FInformations.TailleGrille = static_cast<std::uint16_t>(Valeur);
}

void TCFenetre::TraiterToucheCtrl(int &) {}
void TCFenetre::TraiterToucheShift(int &) {}
void TCFenetre::TraiterToucheAlt(int &) {}

// Scroll bars clamp what they are given: PageUp at position 20 asks for -12 and stops at 0. Home
// resets both axes, End moves the vertical one only.
void TCFenetre::TraiterTouche(int &Key)
{
    switch (Key) {
    case Qt::Key_PageUp:
        verticalScrollBar()->setValue(ScrollY() - 32);
        break;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(ScrollY() + 32);
        break;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        break;
    case Qt::Key_Home:
        ScrollingXY(0, 0);
        break;
    default:
        break;
    }
}

void TCFenetre::BandeMouseDown(TCBande *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    SetBandeActive(Sender);
}

void TCFenetre::BandeMouseUp(TCBande *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TCFenetre::CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton, Qt::KeyboardModifiers Shift,
                                           int, int)
{
    ChangerSelection(Sender, Shift.testFlag(Qt::ShiftModifier));
}

// One handler at most runs per key, with Ctrl before Shift before Alt: Ctrl+Shift+Left goes to
// TraiterToucheCtrl alone.
void TCFenetre::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Shift.testFlag(Qt::ControlModifier))
        TraiterToucheCtrl(Key);
    else if (Shift.testFlag(Qt::ShiftModifier))
        TraiterToucheShift(Key);
    else if (Shift.testFlag(Qt::AltModifier))
        TraiterToucheAlt(Key);
    else
        TraiterTouche(Key);
}

void TCFenetre::FormKeyPress(QChar &) {}

void TCFenetre::ScrollingXY(int X, int Y)
{
    horizontalScrollBar()->setValue(X);
    verticalScrollBar()->setValue(Y);
}

void TCFenetre::SetNomAffiche(const QString &Valeur)
{
    FNomAffiche = Valeur;
    MAJTitre();
}

// The displayed name, when set, replaces the shortened path. With name "A", state "B" and author
// "C" the title is "A [B (C)]". It is not refreshed by itself: code that changes the state name or
// author must call this again.
void TCFenetre::MAJTitre()
{
    ++FNombreMAJTitre;
    const QString nom = FNomAffiche.isEmpty() ? UtilsEditeur::RaccourcirChemin(FNomFichier) : FNomAffiche;
    setWindowTitle(nom + u" ["_s + FInformations.NomEtat + u" ("_s + FInformations.Auteur + u")]"_s);
}

// A band joins the sheet's own list. Another element without a parent goes into the band found for
// it, or into the first band when none is found. An element that already has a parent is not added
// to a list again.
void TCFenetre::AffilierComposant(TCComposant *Composant)
{
    if (auto *bande = dynamic_cast<TCBande *>(Composant)) {
        FFondDePage.Ajoute(bande, true);
    } else if (!Composant->GetBandeMere()) {
        TCBande *mere = FFondDePage.TrouverBandeMere(*Composant);
        if (!mere && FFondDePage.NbComposants() > 0)
            mere = FFondDePage.LComposant(1);
        if (mere) {
            Composant->SetBandeMere(mere);
            mere->ComposantsEnfants().Ajoute(Composant);
        }
    }
    // A borrowed pointer: the engine belongs to the sheet, and elements draw through it during
    // Peindre.
    Composant->ImpressionMQT = FMoteur.get();
    Rafraichir();
}

TCComposant *TCFenetre::CreerComposantSurFeuille(int X, int Y, TCClass TypeComposant)
{
    TCComposant *composant = TypeComposant();
    // The position is set before attaching, so the element is already in place when its parent
    // band is looked up.
    composant->Left = X;
    composant->Top = Y;
    AffilierComposant(composant);
    return composant;
}

void TCFenetre::FondDePageMouseMove(TCComposant *, Qt::KeyboardModifiers, int, int) {}

bool TCFenetre::SourisSurCadres(QMouseEvent *)
{
    return false;
}

void TCFenetre::FeuilleVierge()
{
    FBandeActive = nullptr;
    FFondDePage.DetruireComposants();
    ScrollingXY(0, 0);
    Rafraichir();
}

// Numero is the 1-based place the new band takes. Classe must create a TCBande or a class derived
// from it, because the result is cast without a check.
TCBande *TCFenetre::InsererBande(int Numero, int Hauteur, bool Activer, TTypeBande TypeBande, TCClass Classe)
{
    auto *bande = static_cast<TCBande *>(CreerComposantSurFeuille(0, 0, Classe));
    bande->SetTypeBande(TypeBande);
    bande->Height = Hauteur;
    // Appended by the attaching: moved to its place, then the bands stacked again.
    FFondDePage.Insere(Numero, bande, false);
    // The band is in the list twice at this point. Inserting N at 2 among A, B, C gives A, N, B,
    // C, N, and removing the last entry leaves A, N, B, C. The entry is removed but the band is
    // not destroyed.
    FFondDePage.Supprime(FFondDePage.NbComposants(), true);
    // Uses the band's final Top, so it must follow the restacking. Elements from that height down
    // make room for the new band.
    RecalculerYComposants(bande->Top, bande->Height);
    if (Activer)
        SetBandeActive(bande);
    Rafraichir();
    return bande;
}

void TCFenetre::SupprimerBande(int Numero, bool Activer)
{
    TCBande *bande = FFondDePage.LComposant(Numero);
    if (!bande)
        return;
    // The band's own elements go first, so the shift that follows touches only those of other
    // bands.
    bande->ComposantsEnfants().DetruireComposants();
    // Elements below move up by the removed height, which must be read while the band still
    // exists.
    RecalculerYComposants(bande->Top, -bande->Height);
    if (FBandeActive == bande)
        FBandeActive = nullptr;
    // The next band becomes active, or the first one when the last was removed: out of three,
    // removing 2 activates 3 and removing 3 activates 1.
    if (Activer)
        SetBandeActive(Numero < FFondDePage.NbComposants() ? FFondDePage.LComposant(Numero + 1)
                                                           : FFondDePage.LComposant(1));
    FFondDePage.Supprime(Numero, true);
    // When the sheet held a single band, the activation above chose that same band again. The
    // pointer is cleared before the band is deleted.
    if (FBandeActive == bande)
        FBandeActive = nullptr;
    // Taking the band off the list does not free it. This comes last because its address is
    // compared just above.
    delete bande;
    Rafraichir();
}

// Shifts elements whose Top is at or below Y by Pas, which may be negative, without going above
// the start of the sheet. With Y 200, Pas -150 and a start of 40, an element at 300 goes to 150
// and one at 180 stays.
void TCFenetre::RecalculerYComposants(int Y, int Pas)
{
    const int debut = FFondDePage.DebutY();
    for (TCComposant *b : FFondDePage.Elements())
        for (TCComposant *composant : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (composant->Top >= Y)
                composant->Top = std::max(composant->Top + Pas, debut);
}

void TCFenetre::ClasserComposants(TListeComposants &Liste, bool Bandes)
{
    // Only empties the list; the elements remain owned by their bands, and Liste receives plain
    // pointers to them.
    Liste.ToutEffacer();
    for (TCComposant *composant : OrdreEcriture(FFondDePage, Bandes))
        Liste.Ajoute(composant);
}

namespace {

// Tops up to 5 pixels apart count as one row: 100 and 105 match, 100 and 106 do not.
bool MemeLigne(int A, int B)
{
    return std::abs(A - B) <= 5;
}

} // namespace

// Finds the next field of the given tab level in reading order, or the previous one when Arriere
// is set. The first pass starts from the current element and the second from a far corner, which
// wraps around the sheet. The field found is selected; null means there is no other candidate.
TCComposant *TCFenetre::FocaliserAvecTabulation(TCComposant *Courant, const TListeComposants &Liste,
                                                bool Arriere, TNiveauTab Niveau)
{
    // A starting point outside the usual coordinates. Going forward it lies up and to the left, so
    // the nearest following row is the top one; going backward it is the mirror image.
    const QPoint reprise = Arriere ? QPoint(10240, 10240) : QPoint(-10240, -10240);
    QPoint p = Courant ? QPoint(Courant->Left, Courant->Top) : reprise;
    for (int passe = 0; passe < 2; ++passe) {
        TCComposant *choix = nullptr;
        bool ligne = false;
        for (TCComposant *c : Liste.Elements()) {
            auto *champ = c->ChampDynamique();
            if (!champ || c == Courant || champ->NiveauTab != Niveau)
                continue;
            const bool surLigne = MemeLigne(c->Top, p.y());
            const bool auDela = Arriere ? c->Left < p.x() : c->Left > p.x();
            if (surLigne && auDela) {
                // The first match on the current row replaces a choice already made on another
                // row; after that only a closer one on the same row wins.
                if (!ligne || (Arriere ? c->Left > choix->Left : c->Left < choix->Left))
                    choix = c;
                // From here on, candidates on other rows are ignored for this pass.
                ligne = true;
            } else if (!ligne && (Arriere ? c->Top < p.y() : c->Top > p.y())) {
                // A clearly nearer row wins, and within one row the first in reading order. Going
                // forward, Top 200 Left 80 and Top 203 Left 50 share a row, so the one at Left 50
                // is chosen.
                const bool meilleur = !choix ||
                                      (Arriere ? c->Top > choix->Top + 5 : c->Top < choix->Top - 5) ||
                                      (MemeLigne(c->Top, choix->Top) &&
                                       (Arriere ? c->Left > choix->Left : c->Left < choix->Left));
                if (meilleur)
                    choix = c;
            }
        }
        if (choix) {
            ChangerSelection(choix, false);
            return choix;
        }
        // The corner has already been tried, either as the second pass or because there was no
        // current element, so another pass would find the same.
        if (p == reprise)
            break;
        p = reprise;
    }
    return nullptr;
}

// Moves the selection with an arrow key. The distance runs from the middle of the current
// element's edge on that side to the middle of the facing edge of each candidate. Another key, or
// no current element, returns null and leaves the selection alone.
TCComposant *TCFenetre::FocaliserComposant(TCComposant *Courant, const TListeComposants &Liste, int Key)
{
    if (!Courant)
        return nullptr;
    const auto milieu = [](int Debut, int Taille) { return Debut + Taille / 2; };
    QPoint ancre;
    switch (Key) {
    case Qt::Key_Left:
        ancre = {Courant->Left, milieu(Courant->Top, Courant->Height)};
        break;
    case Qt::Key_Up:
        ancre = {milieu(Courant->Left, Courant->Width), Courant->Top};
        break;
    case Qt::Key_Right:
        ancre = {Courant->Left + Courant->Width, milieu(Courant->Top, Courant->Height)};
        break;
    case Qt::Key_Down:
        ancre = {milieu(Courant->Left, Courant->Width), Courant->Top + Courant->Height};
        break;
    default:
        return nullptr;
    }
    const bool horizontal = Key == Qt::Key_Left || Key == Qt::Key_Right;
    TCComposant *gagnant = nullptr;
    double meilleure = std::numeric_limits<double>::max();
    for (TCComposant *c : Liste.Elements()) {
        if (c == Courant)
            continue;
        QPoint r;
        bool auDela = false;
        switch (Key) {
        case Qt::Key_Left:
            r = {c->Left + c->Width, milieu(c->Top, c->Height)};
            auDela = r.x() < ancre.x();
            break;
        case Qt::Key_Up:
            r = {milieu(c->Left, c->Width), c->Top + c->Height};
            auDela = r.y() < ancre.y();
            break;
        case Qt::Key_Right:
            r = {c->Left, milieu(c->Top, c->Height)};
            auDela = r.x() > ancre.x();
            break;
        default:
            r = {milieu(c->Left, c->Width), c->Top};
            auDela = r.y() > ancre.y();
            break;
        }
        // The facing edge must lie strictly beyond the anchor, so touching or overlapping elements
        // are not candidates in that direction.
        if (!auDela)
            continue;
        // Out of line weighs double.
        const double dx = double(r.x() - ancre.x()) * (horizontal ? 1 : 2);
        // Going right from (100, 50), an edge at (130, 50) measures 30. One at (110, 70) measures
        // about 41, with its vertical gap of 20 counted as 40, so the aligned element wins
        // although the other is nearer in a straight line.
        const double dy = double(r.y() - ancre.y()) * (horizontal ? 2 : 1);
        const double distance = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the first listed element when two are equally far.
        if (distance < meilleure) {
            meilleure = distance;
            gagnant = c;
        }
    }
    if (gagnant)
        ChangerSelection(gagnant, false);
    return gagnant;
}

// Adds the file's bands and elements to what the sheet already holds; FeuilleVierge is what
// empties it. Reading goes into temporary lists, so a file that fails to load leaves the sheet,
// its name and its informations as they were.
void TCFenetre::RecupererSurFeuille(const QString &NomFichierPhysique)
{
    TListeBandes bandes;
    TListeComposants composants;
    TEnregHeader header;
    try {
        header = ChargerFichierEtat(NomFichierPhysique, bandes, QString(), composants);
    } catch (...) {
        // Frees whatever was read before the failure, as no sheet list owns it yet.
        LibererModele(bandes, composants);
        throw;
    }
    FInformations = header;
    if (NomFichierPhysique != FNomFichier)
        FNomFichier = NomFichierPhysique;
    MAJTitre();
    const QList<TCComposant *> lesBandes = bandes.Elements();
    // Emptying the temporary list does not destroy the bands, which now pass to the sheet; the
    // copy made just before keeps them reachable for the loop.
    bandes.ToutEffacer();
    for (TCComposant *bande : lesBandes) {
        bande->SetBoundsRect(bande->BoundsRect().Decale(kDecalageFeuille));
        AffilierComposant(bande);
    }
    const QList<TCComposant *> lesComposants = composants.Elements();
    composants.ToutEffacer();
    for (TCComposant *composant : lesComposants) {
        // File positions are shifted to sheet positions here, and EnregistrerFeuille applies the
        // opposite shift. The two must stay symmetrical, or elements would drift at each save and
        // reload.
        composant->SetBoundsRect(composant->BoundsRect().Decale(kDecalageFeuille));
        AffilierComposant(composant);
    }
    SetBandeActive(FFondDePage.LComposant(1));
}

void TCFenetre::EnregistrerFeuille(const QString &NomFichierPhysique)
{
    SetNomFichier(NomFichierPhysique);
    const int x = ScrollX();
    const int y = ScrollY();
    ScrollingXY(0, 0);
    // Nothing is drawn while the elements write themselves.
    FPanel->setUpdatesEnabled(false);
    // Updates must be switched on again on both paths, otherwise a failed save would leave the
    // panel frozen.
    try {
        TOptionsEnregistrement options;
        options.Compresser = CompresserMQT;
        options.Indexer = Indexer;
        options.Decalage = -kDecalageFeuille;
        EnregistrerModele(NomFichierPhysique, FInformations, FFondDePage, options);
    } catch (...) {
        FPanel->setUpdatesEnabled(true);
        throw;
    }
    FPanel->setUpdatesEnabled(true);
    ScrollingXY(x, y);
}

int TCFenetre::ScrollX() const
{
    return horizontalScrollBar()->value();
}

int TCFenetre::ScrollY() const
{
    return verticalScrollBar()->value();
}

// Elements band by band, in the order Peindre draws them; the bands themselves are not included.
QList<TCComposant *> TCFenetre::ComposantsDansOrdre() const
{
    QList<TCComposant *> liste;
    for (TCComposant *b : FFondDePage.Elements())
        liste.append(static_cast<TCBande *>(b)->ComposantsEnfants().Elements());
    return liste;
}

TCComposant *TCFenetre::ComposantEn(QPoint Position) const
{
    const QList<TCComposant *> liste = ComposantsDansOrdre();
    // Walks backwards because the last element drawn lies on top and should receive the click.
    for (auto it = liste.crbegin(); it != liste.crend(); ++it) {
        const TCComposant *c = *it;
        // Thin elements count as at least 3 pixels in each direction, so a vertical line at Left
        // 100 with Width 1 can be hit from x 100 to 102.
        if (Position.x() >= c->Left && Position.x() < c->Left + std::max(c->Width, 3) &&
            Position.y() >= c->Top && Position.y() < c->Top + std::max(c->Height, 3))
            return *it;
    }
    return nullptr;
}

// The far edges are excluded, so stacked bands do not compete: a band at Top 100 with Height 50
// covers 100 to 149, and the next one starts at 150.
TCBande *TCFenetre::BandeEn(QPoint Position) const
{
    for (TCComposant *b : FFondDePage.Elements())
        if (Position.x() >= b->Left && Position.x() < b->Left + b->Width && Position.y() >= b->Top &&
            Position.y() < b->Top + b->Height)
            return static_cast<TCBande *>(b);
    return nullptr;
}

void TCFenetre::Rafraichir()
{
    // Only schedules a repaint; Qt merges repeated requests, so methods can call this freely after
    // each change.
    FPanel->update();
}

namespace {

// The centimetre grid of a band: a line every centimetre across and down, inside the outline, each
// numbered at both of its ends.
void DessinerGrilleCentimetrique(QPainter &Painter, const TCBande &Bande)
{
    // Grey on a silver band, silver on any other.
    const bool argent = Bande.Brush.Color == clSilver;
    const QColor couleur = argent ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
    const int p = 1;
    const int w = Bande.Width;
    const int h = Bande.Height;
    Painter.save();
    Painter.translate(Bande.Left, Bande.Top);
    Painter.setPen(couleur);
    QFont police(u"Arial"_s);
    police.setPointSize(6);
    Painter.setFont(police);
    const QFontMetrics mesure = Painter.fontMetrics();
    const auto ecrire = [&](int X, int Y, const QString &Texte) {
        // drawText expects the baseline, so the ascent is added to let callers give the top of the
        // text.
        Painter.drawText(X, Y + mesure.ascent(), Texte);
    };
    for (int n = 1;; ++n) {
        const int c = UtilsEditeur::CentimetresEnPixels(n);
        if (c > w && c > h)
            break;
        const QString numero = QString::number(n);
        if (c < w) {
            Painter.drawLine(c, p, c, h - 2 * p - 1);
            ecrire(c + 2, p, numero);
            ecrire(c + 2, h - mesure.height() - 1 - p, numero);
        }
        if (c < h) {
            Painter.drawLine(p, c, w - 2 * p - 1, c);
            ecrire(p, c + 2, numero);
            ecrire(w - mesure.horizontalAdvance(numero) - 1 - p, c + 2, numero);
        }
    }
    Painter.restore();
}

} // namespace

// Paints the bands first, then all elements over them, then whatever PeindreDessus adds. Elements
// come in a separate loop so that no band background covers an element reaching over its edge.
void TCFenetre::Peindre(QPainter &Painter)
{
    TCanvasPainter canvas(Painter, UtilsEditeur::ResolutionEcran());
    FMoteur->CanvasTrace = &canvas;
    for (TCComposant *b : FFondDePage.Elements()) {
        auto *bande = static_cast<TCBande *>(b);
        Painter.fillRect(QRect(bande->Left, bande->Top, bande->Width, bande->Height), Qt::white);
        try {
            bande->Imprime(TDestinationImpression::diPrevu);
        } catch (const std::exception &) {
            // A band that cannot draw still shows its outline.
        }
        Painter.save();
        Painter.setPen(QPen(bande->Active() ? QColor(0x20, 0x78, 0xAC) : QColor(0xB0, 0xB0, 0xB0), 1,
                            bande->Active() ? Qt::SolidLine : Qt::DashLine));
        Painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the given size, hence the -1 to
        // stay inside the band.
        Painter.drawRect(QRect(bande->Left, bande->Top, bande->Width - 1, bande->Height - 1));
        if (bande->Grille)
            DessinerGrilleCentimetrique(Painter, *bande);
        if (bande->TypeBande() != TTypeBande::tbFDP) {
            Painter.setPen(QColor(0x90, 0x90, 0x90));
            QFont f(u"DejaVu Sans"_s);
            f.setPixelSize(9);
            Painter.setFont(f);
            const QString nom = LegendeBande(*bande);
            Painter.drawText(QPoint(bande->Left + 3, bande->Top + bande->Height - 3), nom);
        }
        Painter.restore();
    }
    for (TCComposant *composant : ComposantsDansOrdre()) {
        try {
            composant->Imprime(TDestinationImpression::diPrevu);
        } catch (const std::exception &) {
            // An element that fails to draw is shown as a red dotted box, so it can still be seen
            // and selected, and the rest of the sheet is painted.
            Painter.save();
            Painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
            Painter.drawRect(
                QRect(composant->Left, composant->Top, composant->Width - 1, composant->Height - 1));
            Painter.restore();
        }
    }
    // The canvas is local to this method, so the engine must not keep its address after the
    // return.
    FMoteur->CanvasTrace = nullptr;
    PeindreDessus(Painter);
}

// Each key first goes through FormKeyDown as a key code, then through FormKeyPress if it types one
// character. Backspace and Enter carry a control character as text and so reach both.
void TCFenetre::keyPressEvent(QKeyEvent *Event)
{
    int key = Event->key();
    FormKeyDown(key, Event->modifiers());
    const QString texte = Event->text();
    // Delete brings the character DEL (127) as its text: a key that types nothing, never a character
    // of an element's text.
    if (texte.size() == 1 && texte.at(0) != QChar(0x7f) &&
        !Event->modifiers().testFlag(Qt::ControlModifier) && !Event->modifiers().testFlag(Qt::AltModifier)) {
        QChar c = texte.at(0);
        FormKeyPress(c);
    }
    // Accepted even when no handler used the key, so it does not travel on to the parent widget.
    Event->accept();
}

// When this returns false, Qt hands Tab and Shift+Tab to keyPressEvent like other keys.
bool TCFenetre::focusNextPrevChild(bool)
{
    // Tab belongs to the sheet (focus between fields), not to the widget chain.
    return false;
}

void TCFenetre::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // The panel exceeds the viewport by the whole scroll range, so even at the far end it still
    // covers the visible area. The minimums match the size set in the constructor.
    FPanel->resize(std::max(viewport()->width(), 1400) + kPlageDefilement,
                   std::max(viewport()->height(), 1200) + kPlageDefilement);
}

void TCFenetre::scrollContentsBy(int, int)
{
    // The position is computed from the scroll bars and not from the deltas, so rounding or missed
    // steps cannot add up.
    FPanel->move(-ScrollX(), -ScrollY());
}

// Scrolls just enough to keep the point 20 pixels inside the visible area. In a view 800 wide at
// scroll 0, X 1000 is past 780, so the bar goes to 220 and the point appears at 780.
void TCFenetre::AssurerVisible(int X, int Y)
{
    const int w = viewport()->width();
    const int h = viewport()->height();
    if (X < ScrollX() + 20)
        horizontalScrollBar()->setValue(X - 20);
    else if (X > ScrollX() + w - 20)
        horizontalScrollBar()->setValue(X - w + 20);
    if (Y < ScrollY() + 20)
        verticalScrollBar()->setValue(Y - 20);
    else if (Y > ScrollY() + h - 20)
        verticalScrollBar()->setValue(Y - h + 20);
}

void TCFenetre::showEvent(QShowEvent *Event)
{
    QAbstractScrollArea::showEvent(Event);
    FormShow();
}

void TCFenetre::closeEvent(QCloseEvent *Event)
{
    bool accepter = true;
    // FormClose can veto the closing by setting its argument to false.
    FormClose(accepter);
    if (accepter)
        Event->accept();
    else
        Event->ignore();
}

void TCFenetre::changeEvent(QEvent *Event)
{
    QAbstractScrollArea::changeEvent(Event);
    // Qt sends this event both when the window gains and when it loses activation; only the gain
    // is passed on.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
