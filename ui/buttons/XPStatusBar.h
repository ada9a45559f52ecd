#pragma once

#include <QStatusBar>

// The main window's status bar, with the active style's background. With styles off ("/THEME-")
// it paints exactly as a QStatusBar; with styles on, its panels have room on both sides and a line
// between them.
class TXPStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit TXPStatusBar(QWidget *Parent = nullptr);

    // The rectangle of panel iPart (the bar's widgets from left to right); with styles on, shrunk by
    // 5 on the right and 2 at the top and the bottom. Empty when there is no such panel.
    QRect GetPanelRect(int iPart) const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void childEvent(QChildEvent *Event) override;
};
