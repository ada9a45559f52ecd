#pragma once

#include <QDialog>
#include <QWidget>

class QRadioButton;

enum class TRegleOrientation { roHorizontale, roVerticale };

// A ruler graduated in centimetres from its start, with a red marker at the mouse position.
class TRegle : public QWidget
{
    Q_OBJECT

public:
    explicit TRegle(QWidget *Parent = nullptr);

    float Position() const { return FCentimetres; }
    void SetPosition(float Valeur);
    TRegleOrientation Direction() const { return FOrientation; }
    void SetDirection(TRegleOrientation Valeur);
    QColor CouleurDeFond() const { return FFond; }
    void SetCouleurDeFond(const QColor &Valeur);

    // Pixel positions of the ticks (1 to N half-centimetres) and of the marker, at the layout
    // resolution.
    static int PositionGraduation(int Index);
    int NombreGraduations() const;
    int PositionMarque() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    int Longueur() const;
    float FCentimetres = 0;
    TRegleOrientation FOrientation = TRegleOrientation::roHorizontale;
    QColor FFond = Qt::white;
};

// Asked before a new template is made: portrait or landscape; keeps its last choice.
class TFormOrientation : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOrientation(QWidget *Parent = nullptr);
    // 0 portrait, 1 landscape.
    int GetOrientation() const;
    void SetOrientation(int Valeur);

private:
    QRadioButton *FPortrait = nullptr;
    QRadioButton *FPaysage = nullptr;
};
