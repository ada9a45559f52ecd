#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QToolButton>

class QLabel;
class TQELMenuPopUpUtilisateur;

// The styled title bar of a main window: the application's logo, the centred title in white and, at
// the right end, the round button with the signed-in user's photo or initials that opens the user
// menu, then the window's own buttons. Created with a window as owner, it makes the window frameless
// and draws the bar over the window's top (the window's contents start below it); dragging the bar
// moves the window, the 6-pixel edges resize it. With any other owner it does nothing.
//
// It also gives the window the menu variant of the active style and its direct controls the style
// itself, again whenever the style or the palette changes.
class TQELMenu : public QObject
{
    Q_OBJECT

public:
    static constexpr int HauteurBarre = 44;

    explicit TQELMenu(QObject *Owner);

    QString Titre() const { return FTitre; }
    void SetTitre(const QString &Valeur);
    // When set, the bar shows the window's title instead of Titre.
    bool TitreAuto() const { return FTitreAuto; }
    void SetTitreAuto(bool Valeur);
    // The title the bar shows.
    QString TitreAffiche() const;

    TQELMenuPopUpUtilisateur *MenuUtilisateur() const;
    // Shows the user button (hidden without a menu) with the user's picture, and keeps the picture
    // in step with the menu's user.
    void SetMenuUtilisateur(TQELMenuPopUpUtilisateur *Valeur);

    // While a style is applied: the user's picture, 40 by 40 on the title colour.
    void MettreAJourImageUtilisateur();
    // Opens the user menu under the user button, right-aligned on it.
    void AfficherMenuUtilisateur();
    void AppliquerStyleMenu();

    QWidget *Form() const { return FForm; }
    QWidget *BarreTitre() const { return FBarre; }
    QToolButton *BoutonUtilisateur() const { return FBoutonUtilisateur; }
    const QImage &ImageUtilisateur() const { return FImageUtilisateur; }

    // The resizing edges of a point of the window (from its top-left corner) within 6 pixels of
    // them, corners first, then top, left, right and bottom; none elsewhere.
    static Qt::Edges ZoneRedimensionnement(const QPoint &Point, const QSize &Taille);

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void PlacerBarre();
    void MettreAJourLogo();
    bool GererSouris(QWidget *Source, QEvent *Event);

    QPointer<QWidget> FForm;
    QPointer<QWidget> FBarre;
    QPointer<QLabel> FLogo;
    QPointer<QToolButton> FBoutonUtilisateur;
    QImage FImageUtilisateur;
    bool FTitreAuto = false;
    QString FTitre;
    QPointer<TQELMenuPopUpUtilisateur> FMenuUtilisateur;
    bool FStyleEnAttente = false;
};
