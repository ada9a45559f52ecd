/*
 * Turns a QListWidget into a check list worked by a left press on a line or by Space on the
 * current one. Both paths call Toggle, which makes the line current and steps its check state,
 * then OnClickCheck if one is set. Handled presses, releases and Space are not passed on to
 * QListWidget, whose own check box and selection handling would act on top of Toggle.
 */
#include "ui/grids/QELCheckBoxList.h"

#include "base/theme/Couleurs.h"

#include <QKeyEvent>
#include <QMouseEvent>

TQELCheckBoxList::TQELCheckBoxList(QWidget *Parent)
    : QListWidget(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    QPalette p = palette();
    // Item views fill their background with Base, so the list takes on the button face colour.
    p.setColor(QPalette::Base, Couleurs::VersQColor(clBtnFace));
    setPalette(p);
}

QListWidgetItem *TQELCheckBoxList::Ajouter(const QString &Texte)
{
    auto *element = new QListWidgetItem(Texte, this);
    element->setFlags(element->flags() | Qt::ItemIsUserCheckable);
    element->setCheckState(Qt::Unchecked);
    return element;
}

Qt::CheckState TQELCheckBoxList::State(int Index) const
{
    const QListWidgetItem *element = item(Index);
    // An index outside the list has no item and reads as unchecked.
    return element ? element->checkState() : Qt::Unchecked;
}

void TQELCheckBoxList::Toggle(int Index)
{
    QListWidgetItem *element = item(Index);
    if (!element)
        return;
    setCurrentRow(Index);
    switch (element->checkState()) {
    case Qt::Unchecked:
        element->setCheckState(FAllowGrayed ? Qt::PartiallyChecked : Qt::Checked);
        break;
    case Qt::Checked:
        element->setCheckState(Qt::Unchecked);
        break;
    case Qt::PartiallyChecked:
        element->setCheckState(Qt::Checked);
        break;
    }
}

void TQELCheckBoxList::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        QListWidget::mousePressEvent(Event);
        return;
    }
    QListWidgetItem *element = itemAt(Event->position().toPoint());
    // The whole line is the check box: the press toggles instead of selecting.
    if (element && (element->flags() & Qt::ItemIsEnabled)) {
        Toggle(row(element));
        clearSelection();
        if (OnClickCheck)
            OnClickCheck(this);
    }
    Event->accept();
}

void TQELCheckBoxList::mouseMoveEvent(QMouseEvent *Event)
{
    if (Event->buttons() & Qt::LeftButton)
        clearSelection();
    QListWidget::mouseMoveEvent(Event);
}

// The press has toggled the item: the release and the double click must not toggle it again.
void TQELCheckBoxList::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        Event->accept();
    else
        QListWidget::mouseReleaseEvent(Event);
}

void TQELCheckBoxList::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Qt sends the second press of a fast pair as a double click; passing it on as a press makes
    // two fast clicks toggle twice.
    if (Event->button() == Qt::LeftButton)
        mousePressEvent(Event);
    else
        QListWidget::mouseDoubleClickEvent(Event);
}

void TQELCheckBoxList::keyPressEvent(QKeyEvent *Event)
{
    // Space toggles the current item as a click does.
    if (Event->key() == Qt::Key_Space && currentRow() >= 0) {
        Toggle(currentRow());
        if (OnClickCheck)
            OnClickCheck(this);
        // Returning here keeps QListWidget's own Space handling from toggling the checkable item a
        // second time.
        return;
    }
    QListWidget::keyPressEvent(Event);
}
