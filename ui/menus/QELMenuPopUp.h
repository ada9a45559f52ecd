#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>

class QAction;
class QIcon;
class QLabel;

// One clickable line of the user menu: an icon in the first fifth, the text in the rest, 25 high.
// Bound to an action, it shows the action's text and icon and runs it; otherwise its click runs
// OnClick. Either way the window holding it closes first.
class TQELMenuItemPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TQELMenuItemPanel(QWidget *Parent = nullptr);

    // Every line's text starts at one left edge: after an icon column of this width and a gap.
    static constexpr int LargeurColonneImage = 64;
    static constexpr int EcartTexte = 8;

    QAction *Action() const { return FAction; }
    void SetAction(QAction *Valeur);
    QString Texte() const;
    void SetTexte(const QString &Valeur);
    void SetImage(const QIcon &Image);

    // Back to the style's window colour.
    void Reset();
    // A click on the icon or the text.
    void ClicElement();

    QLabel *VirtualImage() const { return FVirtualImage; }
    QLabel *LabelTexte() const { return FLabelTexte; }

    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    void Colorer(QPalette::ColorRole Role);

    QLabel *FVirtualImage = nullptr;
    QLabel *FLabelTexte = nullptr;
    QPointer<QAction> FAction;
};

// A thin line between the parts of the user menu, 8 high.
class TQELMenuItemSeparateur : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuItemSeparateur(QWidget *Parent = nullptr);

protected:
    void paintEvent(QPaintEvent *Event) override;
};
