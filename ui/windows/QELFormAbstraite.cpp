#include "ui/windows/QELFormAbstraite.h"

#include "base/Rounding.h"
#include "ui/windows/QelMultiEcrans.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>

namespace {

int Echelle(double Valeur, double Facteur)
{
    return int(Rounding::HalfEven(Valeur * Facteur));
}

bool DansLayout(const QLayout *Layout, const QWidget *Controle)
{
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem *element = Layout->itemAt(i);
        if (element->widget() == Controle)
            return true;
        if (element->layout() && DansLayout(element->layout(), Controle))
            return true;
    }
    return false;
}

// Controls inside other kinds of widgets (a scroll area's viewport, a combo box's editor) are placed
// by their owner, which would fight a geometry set from outside.
bool PlaceParLeConcepteur(const QWidget *Controle, const QWidget *Form)
{
    const QWidget *parent = Controle->parentWidget();
    if (!parent)
        return false;
    const QMetaObject *type = parent->metaObject();
    const bool conteneur = parent == Form || type == &QWidget::staticMetaObject ||
                           type == &QFrame::staticMetaObject || type == &QGroupBox::staticMetaObject;
    return conteneur && !(parent->layout() && DansLayout(parent->layout(), Controle));
}

} // namespace

TQELFormAbstraite::TQELFormAbstraite(QWidget *Parent, Qt::WindowFlags Flags)
    : QDialog(Parent, Flags)
{}

TQELFormAbstraite::~TQELFormAbstraite() = default;

int TQELFormAbstraite::DensiteEcran()
{
    return 96;
}

void TQELFormAbstraite::ScaleForPPI(int NewPPI)
{
    const int cible = int(Rounding::HalfEven(NewPPI * ObtenirZoomEnCours() / 96.0));
    if (cible < 96 || cible == FPixelsPerInch)
        return;
    Redimensionner(cible);
}

double TQELFormAbstraite::RecupererZoom() const
{
    return ObtenirZoomEnCours() * DensiteEcran() / 96.0 / 100.0;
}

QSize TQELFormAbstraite::ClientSizeConception() const
{
    if (!FTailleConception.isValid())
        return {};
    const double actuel = FPixelsPerInch / 96.0;
    return QSize(Echelle(FTailleConception.width(), actuel), Echelle(FTailleConception.height(), actuel));
}

void TQELFormAbstraite::SetClientSizeConception(const QSize &Taille)
{
    const double actuel = FPixelsPerInch / 96.0;
    FTailleConception = QSizeF(Taille.width() / actuel, Taille.height() / actuel);
}

void TQELFormAbstraite::DoShow()
{
    if (windowState() & Qt::WindowMaximized)
        FTailleConception = QSizeF(0, 0);
    ScaleForPPI(DensiteEcran());
}

void TQELFormAbstraite::showEvent(QShowEvent *Event)
{
    if (!Event->spontaneous()) {
        DoShow();
        // The zoom and the stored place may have made the window larger or moved it: it still opens
        // whole on its screen.
        TQelMultiEcrans::GarderDansEcran(this);
    }
    QDialog::showEvent(Event);
}

void TQELFormAbstraite::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && !isModal()) {
        QWidget::keyPressEvent(Event);
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TQELFormAbstraite::ReleverConception(QWidget *Controle, double Facteur)
{
    TConception conception;
    conception.Controle = Controle;
    if (PlaceParLeConcepteur(Controle, this)) {
        const QRect g = Controle->geometry();
        conception.Geometrie = QRect(Echelle(g.x(), 1 / Facteur), Echelle(g.y(), 1 / Facteur),
                                     Echelle(g.width(), 1 / Facteur), Echelle(g.height(), 1 / Facteur));
    }
    // A control that sets only some attributes of its font (bold) takes its size from its parent.
    if (Controle->testAttribute(Qt::WA_SetFont) && (Controle->font().resolveMask() & QFont::SizeResolved)) {
        if (Controle->font().pixelSize() > 0)
            conception.TaillePixels = Echelle(Controle->font().pixelSize(), 1 / Facteur);
        else
            conception.TaillePoints = Controle->font().pointSizeF() / Facteur;
    }
    const QSize mini = Controle->minimumSize();
    const QSize maxi = Controle->maximumSize();
    conception.TailleFixe = QSize(mini.width() > 0 && mini.width() == maxi.width() ? mini.width() : 0,
                                  mini.height() > 0 && mini.height() == maxi.height() ? mini.height() : 0);
    conception.TailleFixe = QSize(Echelle(conception.TailleFixe.width(), 1 / Facteur),
                                  Echelle(conception.TailleFixe.height(), 1 / Facteur));
    FConceptions.push_back(conception);
}

void TQELFormAbstraite::Redimensionner(int Cible)
{
    const double actuel = FPixelsPerInch / 96.0;
    const double facteur = Cible / 96.0;

    // Values are kept at density 96 and scaled from there, so that stepping up and down never
    // drifts. Controls are taken when the form is first scaled, or at the first scaling after
    // they were created.
    if (!FPoliceReleve) {
        FPoliceReleve = true;
        if (font().pixelSize() > 0)
            FPoliceConceptionPixels = Echelle(font().pixelSize(), 1 / actuel);
        else
            FPoliceConceptionPoints = font().pointSizeF() / actuel;
    }
    std::erase_if(FConceptions, [](const TConception &c) { return c.Controle.isNull(); });
    for (QWidget *controle : findChildren<QWidget *>()) {
        if (controle->window() != this)
            continue;
        const bool connu = std::any_of(FConceptions.begin(), FConceptions.end(),
                                       [controle](const TConception &c) { return c.Controle == controle; });
        if (!connu)
            ReleverConception(controle, actuel);
    }
    if (!FTailleConception.isValid()) {
        if (!isVisible() && !testAttribute(Qt::WA_Resized))
            adjustSize();
        SetClientSizeConception(size());
    }

    QFont police = font();
    if (FPoliceConceptionPixels > 0)
        police.setPixelSize(Echelle(FPoliceConceptionPixels, facteur));
    else
        police.setPointSizeF(FPoliceConceptionPoints * facteur);
    setFont(police);

    for (const TConception &c : FConceptions) {
        QWidget *controle = c.Controle;
        if (c.TaillePixels > 0 || c.TaillePoints > 0) {
            QFont f = controle->font();
            if (c.TaillePixels > 0)
                f.setPixelSize(Echelle(c.TaillePixels, facteur));
            else
                f.setPointSizeF(c.TaillePoints * facteur);
            controle->setFont(f);
        }
        if (c.TailleFixe.width() > 0)
            controle->setFixedWidth(Echelle(c.TailleFixe.width(), facteur));
        if (c.TailleFixe.height() > 0)
            controle->setFixedHeight(Echelle(c.TailleFixe.height(), facteur));
        if (c.Geometrie.isValid())
            controle->setGeometry(Echelle(c.Geometrie.x(), facteur), Echelle(c.Geometrie.y(), facteur),
                                  Echelle(c.Geometrie.width(), facteur),
                                  Echelle(c.Geometrie.height(), facteur));
    }

    FPixelsPerInch = Cible;
    // The layout's minimum follows the new fonts now, not at its next pass: else the minimum of the former
    // zoom, larger on the way back, holds the window wider than its design size, and the size kept at
    // close grows at every zoom and back.
    if (layout())
        layout()->activate();
    if (FTailleConception.width() > 0 && FTailleConception.height() > 0 &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        resize(ClientSizeConception());
        // A zoom on a window already on screen must not push it past the screen's edges (its status
        // bar out of sight); its design size stays, so that the way back gives the former size.
        if (isVisible())
            TQelMultiEcrans::GarderDansEcran(this);
    }
}
