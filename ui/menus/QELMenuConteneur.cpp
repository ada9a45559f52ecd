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

void PeindrePanneau(QWidget &Controle, QPainter &Peintre)
{
    Peintre.fillRect(Controle.rect(), TQELMenuUtil::CouleurPanneau(TQELMenuUtil::PaletteMenu()));
    Peintre.setFont(PoliceTitre(Controle));
    Peintre.setPen(TQELMenuUtil::PaletteMenu().color(QPalette::Active, QPalette::WindowText));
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
        QMargins marges = FPile->contentsMargins();
        marges.setBottom(5);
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
    const QRect bande(0, height() - 5, width(), 5);
    const QRect mesure =
        QFontMetrics(PoliceTitre(*this))
            .boundingRect(QRect(0, 0, width(), height()), Qt::TextWordWrap | Qt::AlignHCenter, Titre());
    QRect titre(bande.left() + (bande.width() - mesure.width()) / 2,
                bande.top() + (bande.height() - mesure.height()) / 2, mesure.width(), mesure.height());
    // A title taller than the strip would be cut by the group's bottom edge: it rises instead.
    if (titre.bottom() >= height())
        titre.moveBottom(height() - 1);
    return titre;
}

void TQELMenuConteneurVertical::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    PeindrePanneau(*this, peintre);
    if (!Titre().isEmpty())
        peintre.drawText(RectangleTitre(), Qt::TextWordWrap | Qt::AlignCenter, Titre());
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
