#pragma once

#include <QListWidget>

#include <functional>

// A borderless check list whose items toggle on a click anywhere on their line; it never shows a
// selection bar.
class TQELCheckBoxList : public QListWidget
{
    Q_OBJECT

public:
    explicit TQELCheckBoxList(QWidget *Parent = nullptr);

    // Adds a checkable, unchecked item.
    QListWidgetItem *Ajouter(const QString &Texte);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Valeur) { FAllowGrayed = Valeur; }
    Qt::CheckState State(int Index) const;
    bool Checked(int Index) const { return State(Index) == Qt::Checked; }
    // Makes Index the current item and toggles it: unchecked to checked (or greyed when greyed states
    // are allowed), checked to unchecked, greyed to checked.
    void Toggle(int Index);

    std::function<void(TQELCheckBoxList *Sender)> OnClickCheck;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    bool FAllowGrayed = false;
};
