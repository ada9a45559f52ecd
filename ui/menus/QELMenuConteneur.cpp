/*
 * Stacks the controls of a ribbon group in a box layout, paints the group in the menu palette and
 * turns an action dropped on it into a button. The base class holds the stack and the drag
 * handling; its constructor's direction is what mainly sets the two kinds of group apart, and the
 * vertical one also paints a title and separator lines. The drag handlers share ActionGlissee,
 * which finds the dragged action by name in the group's action manager, so a group without a
 * manager refuses drops.
 */
#include "ui/menus/QELMenuConteneur.h"

#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuUtil.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The caption font of groups: the control's font at 8 points.
QFont PoliceTitre(const QWidget &Controle)
{
    QFont police = Controle.font();
    police.setPointSize(8);
    return police;
}

// Leaves the title font and the text colour set on the painter; the vertical group draws and
// elides its title with them.
void PeindrePanneau(QWidget &Controle, QPainter &Peintre)
{
    Peintre.fillRect(Controle.rect(), TQELMenuUtil::CouleurPanneau(TQELMenuUtil::PaletteMenu()));
    Peintre.setFont(PoliceTitre(Controle));
    Peintre.setPen(TQELMenuUtil::PaletteMenu().color(QPalette::Active, QPalette::WindowText));
}

// The line a group's title takes under its controls.
int HauteurTitre(const QWidget &Controle)
{
    return QFontMetrics(PoliceTitre(Controle)).height() + 2;
}

} // namespace

const QString TQELMenuConteneur::FormatAction = QStringLiteral("application/x-qel-action");

TQELMenuConteneur::TQELMenuConteneur(Qt::Orientation Orientation, QWidget *Parent, TActionManager *ActionM)
    : QWidget(Parent)
    , FActionManager(ActionM)
    , FOrientation(Orientation)
{
    FPile = new QBoxLayout(Orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                           this);
    FPile->setContentsMargins(0, 0, 0, 0);
    FPile->setSpacing(0);
    // Stacked from the start; the other direction is stretched.
    FPile->setAlignment(Orientation == Qt::Horizontal ? Qt::AlignLeft : Qt::AlignTop);
    setAcceptDrops(true);
}

void TQELMenuConteneur::SetTitre(const QString &Valeur)
{
    FTitre = Valeur;
    if (!Valeur.isEmpty()) {
        // The title has a line of its own under the group's controls.
        QMargins marges = FPile->contentsMargins();
        // One pixel more above and below the text than RectangleTitre uses: with a font 11 high,
        // 13 are reserved and the title starts 12 above the bottom edge.
        marges.setBottom(HauteurTitre(*this));
        FPile->setContentsMargins(marges);
    }
    update();
}

void TQELMenuConteneur::InsertControl(QWidget *Controle)
{
    if (Controle)
        FPile->addWidget(Controle);
}

void TQELMenuConteneur::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    PeindrePanneau(*this, peintre);
}

QAction *TQELMenuConteneur::ActionGlissee(const QMimeData *Donnees) const
{
    if (!FActionManager || !Donnees || !Donnees->hasFormat(FormatAction))
        return nullptr;
    return FActionManager->ActionParNom(QString::fromUtf8(Donnees->data(FormatAction)));
}

void TQELMenuConteneur::dragEnterEvent(QDragEnterEvent *Event)
{
    // Qt sends neither moves nor the drop to a widget that did not accept the entry, so an unknown
    // action is turned away here.
    if (ActionGlissee(Event->mimeData()))
        Event->acceptProposedAction();
}

void TQELMenuConteneur::dragMoveEvent(QDragMoveEvent *Event)
{
    if (ActionGlissee(Event->mimeData()))
        Event->acceptProposedAction();
}

void TQELMenuConteneur::dropEvent(QDropEvent *Event)
{
    // Looked up again, so an action that has left the manager since the drag entered creates no
    // button.
    if (QAction *action = ActionGlissee(Event->mimeData())) {
        Event->acceptProposedAction();
        TQELMenuUtil::CreerBouton(this, action, FActionManager);
    }
}

TQELMenuConteneurHorizontal::TQELMenuConteneurHorizontal(QWidget *Parent, TActionManager *ActionM)
    : TQELMenuConteneur(Qt::Horizontal, Parent, ActionM)
{
    // As wide as its controls.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

TQELMenuConteneurVertical::TQELMenuConteneurVertical(QWidget *Parent, TActionManager *ActionM)
    : TQELMenuConteneur(Qt::Vertical, Parent, ActionM)
{}

QRect TQELMenuConteneurVertical::RectangleTitre() const
{
    // One line at the bottom of the group, centred, never wider than the group.
    const QFontMetrics mesures(PoliceTitre(*this));
    // A text 49 wide in a group of 80 gives a width of 50 starting at 15; one of 120 is cut to 80
    // at 0, and paintEvent then elides it.
    const int largeur = qMin(width(), mesures.horizontalAdvance(Titre()) + 1);
    const int hauteur = mesures.height();
    return QRect((width() - largeur) / 2, height() - hauteur - 1, largeur, hauteur);
}

void TQELMenuConteneurVertical::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    PeindrePanneau(*this, peintre);
    if (!Titre().isEmpty()) {
        const QRect titre = RectangleTitre();
        peintre.drawText(titre, Qt::TextSingleLine | Qt::AlignCenter,
                         peintre.fontMetrics().elidedText(Titre(), Qt::ElideRight, titre.width()));
    }
    // A separator widget ends above the title strip, so the group continues its line down to 4
    // pixels from its own bottom. The offsets 2 and 4 repeat those of
    // TQELMenuSeparateur::paintEvent and must change with them, or the two pieces no longer meet.
    for (QObject *enfant : children())
        if (auto *separateur = qobject_cast<TQELMenuSeparateur *>(enfant))
            TQELMenuUtil::DessinerSeparateur(peintre, QPoint(separateur->x() + 2, separateur->y() + 4),
                                             QPoint(separateur->x() + 2, height() - 4));
}

TQELMenuSeparateur::TQELMenuSeparateur(QWidget *Parent)
    : QWidget(Parent)
{
    setFixedWidth(5);
}

void TQELMenuSeparateur::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.fillRect(rect(), TQELMenuUtil::CouleurPanneau(TQELMenuUtil::PaletteMenu()));
    TQELMenuUtil::DessinerSeparateur(peintre, QPoint(2, 4), QPoint(2, height() - 4));
}
