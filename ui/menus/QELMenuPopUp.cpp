/*
 * Draws and runs one line of the user menu, and draws the thin separator between lines. Entering
 * and leaving a line recolour its background through Colorer, while a left click released inside
 * it reaches ClicElement, which closes the window before running the action or the callback.
 */
#include "ui/menus/QELMenuPopUp.h"

#include "base/Rounding.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kTailleIcone = 16;

} // namespace

TQELMenuItemPanel::TQELMenuItemPanel(QWidget *Parent)
    : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(25);
    setAutoFillBackground(true);
    auto *grille = new QHBoxLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setSpacing(0);
    FVirtualImage = new QLabel(this);
    FVirtualImage->setObjectName(QStringLiteral("VirtualImage"));
    FVirtualImage->setAlignment(Qt::AlignCenter);
    FLabelTexte = new QLabel(this);
    FLabelTexte->setObjectName(QStringLiteral("LabelTexte"));
    FLabelTexte->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FLabelTexte->setContentsMargins(EcartTexte, 0, 0, 0);
    FVirtualImage->setFixedWidth(LargeurColonneImage);
    grille->addWidget(FVirtualImage);
    grille->addWidget(FLabelTexte, 1);
    Reset();
}

// Caption and icon are copied once, so later changes to the action do not reach the line. Null
// only unbinds: the text and picture stay.
void TQELMenuItemPanel::SetAction(QAction *Valeur)
{
    FAction = Valeur;
    if (!Valeur)
        return;
    // The line shows the caption as a menu would: without its accelerator marks.
    SetTexte(Valeur->iconText());
    SetImage(Valeur->icon());
}

QString TQELMenuItemPanel::Texte() const
{
    return FLabelTexte->text();
}

void TQELMenuItemPanel::SetTexte(const QString &Valeur)
{
    FLabelTexte->setText(Valeur);
}

void TQELMenuItemPanel::SetImage(const QIcon &Image)
{
    FVirtualImage->setPixmap(Image.isNull() ? QPixmap() : Image.pixmap(kTailleIcone, kTailleIcone));
}

void TQELMenuItemPanel::Reset()
{
    Colorer(QPalette::Window);
}

// The colour is read from the parent because the line's own Window role is overwritten here;
// reading that back would keep the hot colour after the mouse has left.
void TQELMenuItemPanel::Colorer(QPalette::ColorRole Role)
{
    QPalette p = palette();
    p.setColor(QPalette::Window,
               parentWidget() ? parentWidget()->palette().color(Role) : QWidget::palette().color(Role));
    setPalette(p);
}

void TQELMenuItemPanel::enterEvent(QEnterEvent *Event)
{
    // The hot colour of a line is the style's button face.
    Colorer(QPalette::Button);
    QFrame::enterEvent(Event);
}

void TQELMenuItemPanel::leaveEvent(QEvent *Event)
{
    Reset();
    QFrame::leaveEvent(Event);
}

void TQELMenuItemPanel::mousePressEvent(QMouseEvent *Event)
{
    // Accepting the press makes Qt deliver the release here too, even outside the line; hence the
    // position test in mouseReleaseEvent.
    if (Event->button() == Qt::LeftButton)
        Event->accept();
    else
        QFrame::mousePressEvent(Event);
}

void TQELMenuItemPanel::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        ClicElement();
    else
        QFrame::mouseReleaseEvent(Event);
}

void TQELMenuItemPanel::ClicElement()
{
    // A window with WA_DeleteOnClose is only deleted later, from the event loop, so the members
    // read below still exist.
    if (QWidget *fenetre = window(); fenetre != this)
        fenetre->close();
    if (FAction)
        FAction->trigger();
    else if (OnClick)
        OnClick();
}

TQELMenuItemSeparateur::TQELMenuItemSeparateur(QWidget *Parent)
    : QWidget(Parent)
{
    setFixedHeight(8);
}

void TQELMenuItemSeparateur::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.fillRect(rect(), palette().color(QPalette::Window));
    peintre.setPen(palette().color(QPalette::Mid));
    // With the fixed height of 8 the line falls on row 3.
    const int y = int(Rounding::HalfEven(height() / 2.0 - 1));
    peintre.drawLine(0, y, width(), y);
}
