#include "ui/buttons/XPStatusBar.h"

#include "base/theme/DataModuleTheme.h"

#include <QChildEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>

#include <algorithm>

TXPStatusBar::TXPStatusBar(QWidget *Parent)
    : QStatusBar(Parent)
{
    // Styled windows are resized from their own edges; the bar's grip was left unplaced over the
    // first panel's text.
    if (GestionStyles::Enabled())
        setSizeGripEnabled(false);
}

QRect TXPStatusBar::GetPanelRect(int iPart) const
{
    QList<QWidget *> panneaux;
    for (QWidget *enfant : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!enfant->isHidden() && !qobject_cast<QSizeGrip *>(enfant))
            panneaux.append(enfant);
    std::stable_sort(panneaux.begin(), panneaux.end(),
                     [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    if (iPart < 0 || iPart >= panneaux.size())
        return {};
    const QRect rect = panneaux.at(iPart)->geometry();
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
    QStatusBar::paintEvent(Event);
    if (!GestionStyles::Enabled())
        return;
    // A line between panels, so that their texts never run together.
    QPainter peintre(this);
    peintre.setPen(palette().color(QPalette::Mid));
    for (int i = 0;; ++i) {
        const QRect panneau = GetPanelRect(i);
        if (panneau.isNull() || GetPanelRect(i + 1).isNull())
            break;
        const int x = GetPanelRect(i + 1).left() - 3;
        peintre.drawLine(x, 4, x, height() - 5);
    }
}

void TXPStatusBar::childEvent(QChildEvent *Event)
{
    QStatusBar::childEvent(Event);
    // Panels keep some room on each side of their text.
    // Once polished the child is whole: the bar's own size grip can be told apart.
    if (Event->polished() && GestionStyles::Enabled())
        if (auto *panneau = qobject_cast<QWidget *>(Event->child());
            panneau && !qobject_cast<QSizeGrip *>(panneau))
            panneau->setContentsMargins(6, 0, 6, 0);
}

void TXPStatusBar::resizeEvent(QResizeEvent *Event)
{
    QStatusBar::resizeEvent(Event);
    update();
}
