#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The up and down arrows beside a numeric edit: each click adds or takes one from the edit's number,
// kept between Min and Max (an edit that holds no number starts from Min). The arrows are usable while
// the edit is.
class TUpDown : public QWidget
{
    Q_OBJECT

public:
    TUpDown(QLineEdit *Associe, int Min, int Max, QWidget *Parent = nullptr);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    QToolButton *BoutonHaut() const { return FHaut; }
    QToolButton *BoutonBas() const { return FBas; }
    // One step up (1) or down (-1).
    void Pas(int Sens);

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    QLineEdit *FAssocie;
    int FMin;
    int FMax;
    QToolButton *FHaut;
    QToolButton *FBas;
};
