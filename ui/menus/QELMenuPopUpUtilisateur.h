#pragma once

#include "base/theme/DataModuleTheme.h"
#include "ui/windows/QELForm.h"

#include <QMenu>
#include <QPointer>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TQELMenuItemPanel;
class TQELMenuItemSeparateur;

// The menu variant of the active style (its "_MENU" twin), or nullptr while no style is applied.
const TStyleVisuel *StyleMenuActif();

// The title colour of the styled title bars: the accent of the active style's menu variant (the
// highlight of its palette), or the application palette's highlight without a style.
TColor CouleurTitreMenu();

// The signed-in user's picture: with a picture path or a last name, the badge of the theme module
// (the round photo, or the initials in CouleurTexte on a white disc) Taille square on CouleurFond;
// otherwise the generic user icon in CouleurIcone on CouleurFond, fully opaque.
QImage ImageBadgeUtilisateur(const TQELInfosUtilisateur &Infos, int Taille, int TailleTexte,
                             TColor CouleurFond, TColor CouleurTexte, TColor CouleurIcone);

// The window of the user menu: the user's identity, the zoom controls, the light/dark switch and the
// lines of the popup menu's items. It closes when it loses the activation, after a theme switch, a
// zoom step or a click on a line, and is then released.
class TFormQELMenuPopUpUtilisateur : public TQELForm
{
    Q_OBJECT

public:
    explicit TFormQELMenuPopUpUtilisateur(QWidget *Parent = nullptr);

    // Fills the window (Remplir) and shows it, not modally.
    void Afficher(bool AfficherInfosUtilisateur, bool AfficherZoom, bool AfficherTheme, const QMenu *Elements,
                  QObject *ParentOwner);
    // Fills the window: the three sections as asked, the user's identity, one line per visible item
    // of Elements, the current zoom; ParentOwner is the form the zoom steps rescale when it is one.
    void Remplir(bool AfficherInfosUtilisateur, bool AfficherZoom, bool AfficherTheme, const QMenu *Elements,
                 QObject *ParentOwner);

    TQELInfosUtilisateur FInfosUtilisateur;
    std::function<void()> FSurAvantChangerTheme;
    std::function<void()> FSurApresChangerTheme;

    void LabelThemeClick();
    void VirtualImageZoomMoinsClick();
    void VirtualImageZoomPlusClick();
    void VirtualImageRAZZoomClick();

protected:
    void DoShow() override;
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void DessinerImageUtilisateur();

    QWidget *StackPanelPrincipal = nullptr;
    QWidget *StackPanelInformationsUtilisateur = nullptr;
    QLabel *LabelNomPrenom = nullptr;
    QLabel *LabelEmail = nullptr;
    QLabel *LabelTitre = nullptr;
    QLabel *LabelCodeCollab = nullptr;
    QLabel *LabelEnvironnement = nullptr;
    QLabel *ImageUtilisateur = nullptr;
    TQELMenuItemSeparateur *QELMenuItemSeparateurInfosUtil = nullptr;
    QWidget *StackPanelZoom = nullptr;
    QLabel *LabelZoom = nullptr;
    QLabel *LabelValeurZoom = nullptr;
    QToolButton *VirtualImageZoomMoins = nullptr;
    QToolButton *VirtualImageZoomPlus = nullptr;
    QToolButton *VirtualImageRAZZoom = nullptr;
    TQELMenuItemSeparateur *QELMenuItemSeparateurZoom = nullptr;
    QWidget *StackPanelTheme = nullptr;
    TQELMenuItemPanel *QELMenuItemPanelTheme = nullptr;
    TQELMenuItemSeparateur *QELMenuItemSeparateurTheme = nullptr;
    QWidget *StackPanelElements = nullptr;
    QVBoxLayout *LayoutElements = nullptr;
    QPointer<TQELForm> ParentForm;
};

// The user menu: its items are the extra lines of the menu's window, which Afficher opens.
class TQELMenuPopUpUtilisateur : public QMenu
{
    Q_OBJECT

public:
    explicit TQELMenuPopUpUtilisateur(QWidget *Owner = nullptr);

    const TQELInfosUtilisateur &InfosUtilisateur() const { return FInfosUtilisateur; }
    // Keeps a copy, then tells the title bar (SurChangerInfosUtilisateur).
    void SetInfosUtilisateur(const TQELInfosUtilisateur &Valeur);

    bool AfficherInfosUtilisateur() const { return FAfficherInfosUtilisateur; }
    void SetAfficherInfosUtilisateur(bool Valeur) { FAfficherInfosUtilisateur = Valeur; }
    bool AfficherZoom() const { return FAfficherZoom; }
    void SetAfficherZoom(bool Valeur) { FAfficherZoom = Valeur; }
    bool AfficherTheme() const { return FAfficherTheme; }
    void SetAfficherTheme(bool Valeur) { FAfficherTheme = Valeur; }

    // Opens the menu's window with its top-right corner at Position (screen coordinates).
    void Afficher(const QPoint &Position);
    // The open window, or nullptr.
    TFormQELMenuPopUpUtilisateur *FormQELMenuPopUp() const { return FFormQELMenuPopUp; }

    std::function<void()> SurAvantChangerTheme;
    std::function<void()> SurApresChangerTheme;
    // Set by the title bar that shows the user's picture.
    std::function<void()> FSurChangerInfosUtilisateur;

private:
    QPointer<TFormQELMenuPopUpUtilisateur> FFormQELMenuPopUp;
    TQELInfosUtilisateur FInfosUtilisateur;
    bool FAfficherInfosUtilisateur = false;
    bool FAfficherZoom = false;
    bool FAfficherTheme = false;
};
