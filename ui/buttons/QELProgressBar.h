#pragma once

#include "base/theme/Couleurs.h"

#include <QString>
#include <QWidget>

// The wait windows' progress bar: a painted bar with an optional text and percentage. With an
// application style it draws the style's track and chunk and the text, each character white over
// the filled part and in the grid's text colour elsewhere; without one, the plain bar and no text.
// Moving the position repaints at once only when the picture changes: at each block of a hundredth
// of the range and at each change of the percentage.
class TQELProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit TQELProgressBar(QWidget *Parent = nullptr);

    int Min() const { return FMin; }
    void SetMin(int Valeur);
    int Max() const { return FMax; }
    void SetMax(int Valeur);
    int Position() const { return FPosition; }
    // A value outside Min..Max is brought to the nearer bound, without painting.
    void SetPosition(int Valeur);
    bool AfficherPourcentage() const { return FAfficherPourcentage; }
    void SetAfficherPourcentage(bool Valeur);
    const QString &Texte() const { return FTexte; }
    void SetTexte(const QString &Valeur);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Valeur) { FSmooth = Valeur; }
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor Valeur) { FBarColor = Valeur; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Valeur) { FBackgroundColor = Valeur; }

    // One step forward, back to the start after Max.
    void StepUp();
    // One step back while above Min.
    void StepDown();

    // The filled part of the bar, 0 to 1 (0 for a negative Min, a position outside the range or an
    // empty range).
    double Fraction() const;
    // The text drawn with a style: Texte, then the percentage and "%" when asked for.
    QString TexteAffiche() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void PeindreAvecStyle(class QPainter &Peintre);

    int FMax = 100;
    int FMin = 0;
    int FPosition = 0;
    int FMaxIncrement = 1;
    int FOldBlockPos = 0;
    int FOldPos = 0;
    bool FAfficherPourcentage = true;
    bool FSmooth = false;
    QString FTexte;
    TColor FBarColor = clDefault;
    TColor FBackgroundColor = clDefault;
};
