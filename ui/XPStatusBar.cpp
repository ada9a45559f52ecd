/*
 * Finds the rectangles of the status bar's panels from its child widgets and, with styles enabled,
 * paints the bar's background before Qt draws the rest.
 */
#include "ui/XPStatusBar.h"

#include "base/theme/DataModuleTheme.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>

#include <algorithm>

TXPStatusBar::TXPStatusBar(QWidget *Parent)
    : QStatusBar(Parent)
{}

QRect TXPStatusBar::GetPanelRect(int iPart) const
{
    // The panels are the direct children not marked hidden, less the size grip. Hiding one
    // therefore shifts the numbers of those to its right.
    QList<QWidget *> panneaux;
    for (QWidget *enfant : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!enfant->isHidden() && !qobject_cast<QSizeGrip *>(enfant))
            panneaux.append(enfant);
    // Children come in creation order, so they are sorted by left edge to make iPart count from
    // left to right.
    std::stable_sort(panneaux.begin(), panneaux.end(),
                     [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    if (iPart < 0 || iPart >= panneaux.size())
        return {};
    const QRect rect = panneaux.at(iPart)->geometry();
    // With styles on, a panel of 100 by 20 gives 95 by 16, starting 2 pixels lower.
    return GestionStyles::Enabled() ? rect.adjusted(0, 2, -5, -2) : rect;
}

void TXPStatusBar::paintEvent(QPaintEvent *Event)
{
    if (GestionStyles::Enabled()) {
        QPainter peintre(this);
        QStyleOption option;
        option.initFrom(this);
        peintre.fillRect(rect(), palette().window());
        style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &peintre, this);
    }
    // The base class paints last, over the background, and after the block above has closed its
    // painter.
    QStatusBar::paintEvent(Event);
}

void TXPStatusBar::resizeEvent(QResizeEvent *Event)
{
    QStatusBar::resizeEvent(Event);
    update();
}
