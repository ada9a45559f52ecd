#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A turning ring of dots that says work goes on without saying how far it is. Its colour is white
// under a dark theme, black otherwise.
class TActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit TActivityIndicator(QWidget *Parent = nullptr);

    bool Animate() const { return FTimer.isActive(); }
    void SetAnimate(bool Valeur);
    // The dot drawn brightest, 0 to NbPoints - 1; it moves on at every tick of the animation.
    int Etape() const { return FEtape; }
    QColor IndicatorColor() const;

    static constexpr int NbPoints = 8;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QTimer FTimer;
    int FEtape = 0;
};
