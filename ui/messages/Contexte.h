#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

// A help marker put beside a field: a 16 by 16 question icon whose hint (the tool tip) explains the
// field. A left click shows the hint, each "¤" read as a line break, in the information popup placed
// on the documented control (on the marker itself without one).
class TContexte : public QWidget
{
    Q_OBJECT

public:
    explicit TContexte(QWidget *AOwner = nullptr);

    // The documented control; forgotten when it is destroyed.
    QWidget *Control() const { return FControl; }
    void SetControl(QWidget *Value);
    const QPixmap &BitMap() const { return FBitMap; }
    // Whether the hint also shows as a tool tip when the mouse rests on the marker (the default); off,
    // it shows on a click only.
    bool AffichageAutomatique() const { return FAffichageAutomatique; }
    void SetAffichageAutomatique(bool Valeur) { FAffichageAutomatique = Valeur; }

    // Shows Texte in the information popup, titled Titre, placed on Controle.
    using TAfficheurInformation =
        std::function<void(QWidget *Controle, const QString &Texte, const QString &Titre)>;
    // The popup the markers use; an empty function restores the default, the information window
    // (TFormHintFenetre) whose top-left corner lies at the control's centre.
    static void DefinirAfficheurInformation(TAfficheurInformation Afficheur);
    static void AfficherInformation(QWidget *Controle, const QString &Texte, const QString &Titre);

    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    QPixmap FBitMap;
    QPointer<QWidget> FControl;
    bool FAffichageAutomatique = true;
};
