/*
 * Builds and shows the user popup: identity, zoom, theme and the lines of a menu, stacked in that
 * order, together with the badge picture and title colour it needs. TQELMenuPopUpUtilisateur keeps
 * the settings and, being a QMenu, the items; its Afficher copies the settings into a
 * TFormQELMenuPopUpUtilisateur, has Remplir fill it, then scales, places and shows it. Remplir has
 * to run before the placement, since the sections it hides decide the window's size. The window is
 * deleted when it closes, so whatever must last between two openings belongs in the menu object.
 */
#include "ui/menus/QELMenuPopUpUtilisateur.h"

#include "ui/menus/QELMenuPopUp.h"
#include "ui/windows/QELZoom.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kTailleImageUtilisateur = 64;

QIcon IconeCollection(const QString &Nom)
{
    return QIcon(QPixmap::fromImage(DataModuleTheme()->SVGIconImageCollection().Image(Nom, 20, 20)));
}

QToolButton *BoutonImage(const QString &Nom, const QString &Icone, QWidget *Parent)
{
    auto *bouton = new QToolButton(Parent);
    bouton->setObjectName(Nom);
    bouton->setAutoRaise(true);
    bouton->setIcon(IconeCollection(Icone));
    bouton->setIconSize(QSize(20, 20));
    return bouton;
}

QLabel *Libelle(const QString &Nom, const QString &Texte, QWidget *Parent)
{
    auto *label = new QLabel(Texte, Parent);
    label->setObjectName(Nom);
    return label;
}

// Returns the control with its own type, so that it can be created, named and stored in a member
// in one expression.
template<class TControle>
TControle *Nomme(TControle *Controle, const QString &Nom)
{
    Controle->setObjectName(Nom);
    return Controle;
}

} // namespace

// The menu variant of a style is found by its name: an active style "Bleu" leads to "Bleu_MENU",
// while a name that already ends in _MENU, in whatever case, is kept so that the suffix is not
// added twice. The result is null when styles are disabled or none is active, and callers have to
// provide a colour of their own, as CouleurTitreMenu does with the application palette.
const TStyleVisuel *StyleMenuActif()
{
    const TStyleVisuel *actif = GestionStyles::Enabled() ? GestionStyles::StyleActif() : nullptr;
    if (!actif)
        return nullptr;
    return actif->Nom.endsWith(u"_MENU"_s, Qt::CaseInsensitive)
               ? actif
               : GestionStyles::Style(actif->Nom + u"_MENU"_s);
}

TColor CouleurTitreMenu()
{
    if (const TStyleVisuel *menu = StyleMenuActif())
        return Couleurs::DepuisQColor(menu->Palette.color(QPalette::Active, QPalette::Highlight));
    return Couleurs::DepuisQColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

// An image path or a last name is enough for the theme module to make the badge; a first name
// alone is not. Without either, the generic user icon is drawn on a plain square. CouleurTexte
// therefore matters only in the first case and CouleurIcone only in the second.
QImage ImageBadgeUtilisateur(const TQELInfosUtilisateur &Infos, int Taille, int TailleTexte,
                             TColor CouleurFond, TColor CouleurTexte, TColor CouleurIcone)
{
    if (!Infos.CheminImage.isEmpty() || !Infos.Nom.isEmpty())
        return DataModuleTheme()->ObtenirImageUtilisateur(Infos, Taille, TailleTexte, CouleurFond,
                                                          CouleurTexte, clWhite, Taille);
    // At least 1 by 1, because a QImage of size 0 is null and cannot be filled or painted on.
    QImage resultat(qMax(Taille, 1), qMax(Taille, 1), QImage::Format_RGB32);
    resultat.fill(Couleurs::VersQColor(CouleurFond));
    QImage icone =
        DataModuleTheme()->SVGIconImageCollection().Image(u"Commun\\Utilisateur"_s, Taille, Taille);
    if (!icone.isNull()) {
        // The drawing's shape in the ink asked for, whatever colours the drawing has.
        icone = icone.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter encre(&icone);
        // SourceIn keeps the alpha already in the icon and replaces its colour: with an opaque
        // ink, a pixel at alpha 128 becomes ink at alpha 128 and a clear one stays clear. This is
        // why the icon is first converted to a format with an alpha channel.
        encre.setCompositionMode(QPainter::CompositionMode_SourceIn);
        encre.fillRect(icone.rect(), Couleurs::VersQColor(CouleurIcone));
        encre.end();
        QPainter peintre(&resultat);
        peintre.drawImage(0, 0, icone);
    }
    return resultat;
}

// Creates each section and its separator once, with placeholder texts. Remplir later hides or
// refills them; only the item lines are created anew.
TFormQELMenuPopUpUtilisateur::TFormQELMenuPopUpUtilisateur(QWidget *Parent)
    : TQELForm(Parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(u"FormQELMenuPopUpUtilisateur"_s);
    auto *racine = new QVBoxLayout(this);
    // Room for the border drawn round the window.
    racine->setContentsMargins(1, 1, 1, 1);
    StackPanelPrincipal = Nomme(new QWidget(this), u"StackPanelPrincipal"_s);
    racine->addWidget(StackPanelPrincipal);
    auto *pile = new QVBoxLayout(StackPanelPrincipal);
    pile->setContentsMargins(8, 8, 8, 8);
    pile->setSpacing(2);

    StackPanelInformationsUtilisateur =
        Nomme(new QWidget(StackPanelPrincipal), u"StackPanelInformationsUtilisateur"_s);
    auto *grille = new QGridLayout(StackPanelInformationsUtilisateur);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(TQELMenuItemPanel::EcartTexte);
    // The user's picture stands in for the icon column of the lines below. With 64 for the column
    // and a gap of 8, the labels here, the zoom caption and the text of the lines all start 72
    // pixels from the left; a different picture size would break that edge, so it fails to
    // compile.
    static_assert(kTailleImageUtilisateur == TQELMenuItemPanel::LargeurColonneImage);
    ImageUtilisateur = Libelle(u"ImageUtilisateur"_s, QString(), StackPanelInformationsUtilisateur);
    ImageUtilisateur->setFixedSize(kTailleImageUtilisateur, kTailleImageUtilisateur);
    LabelNomPrenom = Libelle(u"LabelNomPrenom"_s, u"Prénom NOM"_s, StackPanelInformationsUtilisateur);
    QFont gras = LabelNomPrenom->font();
    gras.setBold(true);
    LabelNomPrenom->setFont(gras);
    LabelEmail = Libelle(u"LabelEmail"_s, u"Email"_s, StackPanelInformationsUtilisateur);
    LabelTitre = Libelle(u"LabelTitre"_s, u"Titre"_s, StackPanelInformationsUtilisateur);
    LabelCodeCollab =
        Libelle(u"LabelCodeCollab"_s, u"Code Collaborateur"_s, StackPanelInformationsUtilisateur);
    LabelEnvironnement =
        Libelle(u"LabelEnvironnement"_s, u"Environnement"_s, StackPanelInformationsUtilisateur);
    // The picture spans five rows, one for each label added by the loop below; another label needs
    // a larger span.
    grille->addWidget(ImageUtilisateur, 0, 0, 5, 1, Qt::AlignTop);
    int ligne = 0;
    for (QLabel *label : {LabelNomPrenom, LabelEmail, LabelTitre, LabelCodeCollab, LabelEnvironnement})
        grille->addWidget(label, ligne++, 1);
    pile->addWidget(StackPanelInformationsUtilisateur);
    QELMenuItemSeparateurInfosUtil =
        Nomme(new TQELMenuItemSeparateur(StackPanelPrincipal), u"QELMenuItemSeparateurInfosUtil"_s);
    pile->addWidget(QELMenuItemSeparateurInfosUtil);

    StackPanelZoom = Nomme(new QWidget(StackPanelPrincipal), u"StackPanelZoom"_s);
    auto *ligneZoom = new QHBoxLayout(StackPanelZoom);
    ligneZoom->setContentsMargins(TQELMenuItemPanel::LargeurColonneImage + TQELMenuItemPanel::EcartTexte, 0,
                                  0, 0);
    LabelZoom = Libelle(u"LabelZoom"_s, u"Zoom"_s, StackPanelZoom);
    LabelValeurZoom = Libelle(u"LabelValeurZoom"_s, u"(100%)"_s, StackPanelZoom);
    VirtualImageZoomMoins = BoutonImage(u"VirtualImageZoomMoins"_s, u"Commun\\Zoom_Moins"_s, StackPanelZoom);
    VirtualImageZoomPlus = BoutonImage(u"VirtualImageZoomPlus"_s, u"Commun\\Zoom_Plus"_s, StackPanelZoom);
    VirtualImageRAZZoom =
        BoutonImage(u"VirtualImageRAZZoom"_s, u"Commun\\Zoom_Reinitialiser"_s, StackPanelZoom);
    ligneZoom->addWidget(LabelZoom);
    ligneZoom->addWidget(LabelValeurZoom);
    ligneZoom->addStretch(1);
    ligneZoom->addWidget(VirtualImageZoomMoins);
    ligneZoom->addWidget(VirtualImageZoomPlus);
    ligneZoom->addWidget(VirtualImageRAZZoom);
    connect(VirtualImageZoomMoins, &QToolButton::clicked, this, [this] { VirtualImageZoomMoinsClick(); });
    connect(VirtualImageZoomPlus, &QToolButton::clicked, this, [this] { VirtualImageZoomPlusClick(); });
    connect(VirtualImageRAZZoom, &QToolButton::clicked, this, [this] { VirtualImageRAZZoomClick(); });
    pile->addWidget(StackPanelZoom);
    QELMenuItemSeparateurZoom =
        Nomme(new TQELMenuItemSeparateur(StackPanelPrincipal), u"QELMenuItemSeparateurZoom"_s);
    pile->addWidget(QELMenuItemSeparateurZoom);

    StackPanelTheme = Nomme(new QWidget(StackPanelPrincipal), u"StackPanelTheme"_s);
    auto *ligneTheme = new QVBoxLayout(StackPanelTheme);
    ligneTheme->setContentsMargins(0, 0, 0, 0);
    QELMenuItemPanelTheme = new TQELMenuItemPanel(StackPanelTheme);
    QELMenuItemPanelTheme->setObjectName(u"QELMenuItemPanelTheme"_s);
    QELMenuItemPanelTheme->VirtualImage()->setObjectName(u"VirtualImageTheme"_s);
    QELMenuItemPanelTheme->LabelTexte()->setObjectName(u"LabelTheme"_s);
    QELMenuItemPanelTheme->SetTexte(u"Thème sombre"_s);
    QELMenuItemPanelTheme->SetImage(IconeCollection(u"Commun\\Theme"_s));
    // No action is bound to this line, so ClicElement falls through to this callback, after it has
    // already closed the window.
    QELMenuItemPanelTheme->OnClick = [this] { LabelThemeClick(); };
    ligneTheme->addWidget(QELMenuItemPanelTheme);
    pile->addWidget(StackPanelTheme);
    QELMenuItemSeparateurTheme =
        Nomme(new TQELMenuItemSeparateur(StackPanelPrincipal), u"QELMenuItemSeparateurTheme"_s);
    pile->addWidget(QELMenuItemSeparateurTheme);

    StackPanelElements = Nomme(new QWidget(StackPanelPrincipal), u"StackPanelElements"_s);
    LayoutElements = new QVBoxLayout(StackPanelElements);
    LayoutElements->setContentsMargins(0, 0, 0, 0);
    LayoutElements->setSpacing(0);
    pile->addWidget(StackPanelElements);
    setMinimumWidth(260);
}

// Shows the window where it stands, without the scaling and placing that
// TQELMenuPopUpUtilisateur::Afficher does.
void TFormQELMenuPopUpUtilisateur::Afficher(bool AfficherInfosUtilisateur, bool AfficherZoom,
                                            bool AfficherTheme, const QMenu *Elements, QObject *ParentOwner)
{
    Remplir(AfficherInfosUtilisateur, AfficherZoom, AfficherTheme, Elements, ParentOwner);
    show();
}

void TFormQELMenuPopUpUtilisateur::Remplir(bool AfficherInfosUtilisateur, bool AfficherZoom,
                                           bool AfficherTheme, const QMenu *Elements, QObject *ParentOwner)
{
    // Null when the owner is absent or is not a TQELForm; the zoom buttons pass this pointer on as
    // it is.
    ParentForm = qobject_cast<TQELForm *>(ParentOwner);

    StackPanelElements->setHidden(false);
    StackPanelInformationsUtilisateur->setHidden(!AfficherInfosUtilisateur);
    StackPanelZoom->setHidden(!AfficherZoom);
    StackPanelTheme->setHidden(!AfficherTheme);

    if (AfficherInfosUtilisateur) {
        const TQELInfosUtilisateur &infos = FInfosUtilisateur;
        LabelNomPrenom->setText(infos.Prenom + u" "_s + infos.Nom);
        LabelEmail->setText(infos.Email);
        LabelTitre->setText(infos.Titre);
        LabelCodeCollab->setText(infos.CodeCollaborateur);
        LabelEnvironnement->setText(infos.LibelleConfigEnCours);
        DessinerImageUtilisateur();
    }

    // The lines of the items, rebuilt at each opening; hidden items get none.
    while (QLayoutItem *element = LayoutElements->takeAt(LayoutElements->count() - 1)) {
        // A layout item does not own its widget, so both are deleted. Once the layout is empty,
        // takeAt(-1) returns null and ends the loop.
        delete element->widget();
        delete element;
    }
    if (Elements) {
        // A separator stands only between two lines: none at the head, at the foot or twice in a row,
        // where hidden items would leave one.
        bool separateur = false;
        // A separator is only remembered when met, and is created when a visible action follows.
        // For separator, A, separator, hidden item, separator, B, separator, the first is dropped
        // because no line exists yet, the next two merge into one between A and B, and the last is
        // never created.
        for (QAction *action : Elements->actions()) {
            if (!action->isVisible())
                continue;
            if (action->isSeparator()) {
                separateur = LayoutElements->count() > 0;
            } else {
                if (separateur)
                    LayoutElements->addWidget(new TQELMenuItemSeparateur(StackPanelElements));
                separateur = false;
                auto *ligne = new TQELMenuItemPanel(StackPanelElements);
                ligne->SetAction(action);
                LayoutElements->addWidget(ligne);
            }
        }
    }

    // A text of 100 gives "(100 %)": the second percent sign has no digit after it, so arg leaves
    // it alone.
    LabelValeurZoom->setText(u"(%1 %)"_s.arg(QELZoom::ObtenirZoomEnCours().Texte));

    // A separator closes its section when something shows below it: the window never ends on an
    // empty line.
    const bool elements = LayoutElements->count() > 0;
    // The count taken above is that of the lines built, so a menu with nothing but hidden items
    // counts as empty. With identity and theme shown, no zoom and no items, the identity separator
    // stays because the theme is below it, and the theme separator goes because nothing follows.
    QELMenuItemSeparateurInfosUtil->setHidden(!AfficherInfosUtilisateur ||
                                              (!AfficherZoom && !AfficherTheme && !elements));
    QELMenuItemSeparateurZoom->setHidden(!AfficherZoom || (!AfficherTheme && !elements));
    QELMenuItemSeparateurTheme->setHidden(!AfficherTheme || !elements);
    // Comes after all the hiding, so that the window shrinks to the sections left; the caller
    // relies on this width to place it.
    adjustSize();
}

// The badge is made at the label's current width, so it has to be drawn again whenever scaling
// changes the label, as DoShow does.
void TFormQELMenuPopUpUtilisateur::DessinerImageUtilisateur()
{
    const QPalette &style = QApplication::palette();
    ImageUtilisateur->setPixmap(QPixmap::fromImage(
        ImageBadgeUtilisateur(FInfosUtilisateur, ImageUtilisateur->width(), 35,
                              Couleurs::DepuisQColor(style.color(QPalette::Window)), CouleurTitreMenu(),
                              Couleurs::DepuisQColor(style.color(QPalette::WindowText)))));
}

void TFormQELMenuPopUpUtilisateur::paintEvent(QPaintEvent *Event)
{
    TQELForm::paintEvent(Event);
    // A frameless popup: its own border sets it off from the window beneath.
    QPainter peintre(this);
    peintre.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle given. Taking 1
    // off keeps them inside: a window 260 wide gets its right edge on column 259.
    peintre.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The section is tested with isHidden, which reflects the choice made in Remplir, rather than
// isVisible, which is also false while the window itself is not on screen. The theme line names
// the theme a click would lead to, not the current one.
void TFormQELMenuPopUpUtilisateur::DoShow()
{
    TQELForm::DoShow();
    // The zoom may have changed the picture's size.
    if (!StackPanelInformationsUtilisateur->isHidden())
        DessinerImageUtilisateur();
    QELMenuItemPanelTheme->SetTexte(DataModuleTheme()->EstThemeSombre() ? u"Thème clair"_s
                                                                        : u"Thème sombre"_s);
}

bool TFormQELMenuPopUpUtilisateur::event(QEvent *Event)
{
    // A deactivation that arrives once the window is already hidden must not close it a second
    // time.
    if (Event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return TQELForm::event(Event);
}

void TFormQELMenuPopUpUtilisateur::keyPressEvent(QKeyEvent *Event)
{
    // The window holds the keyboard while open: Escape leaves it.
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQELForm::keyPressEvent(Event);
}

// The two optional callbacks bracket the change: the first runs while the old theme is still in
// force, the second after AppliquerTheme has returned. The theme is switched by negating the
// current dark state, with the application style unchanged.
void TFormQELMenuPopUpUtilisateur::LabelThemeClick()
{
    if (FSurAvantChangerTheme)
        FSurAvantChangerTheme();
    TDataModuleTheme *theme = DataModuleTheme();
    theme->AppliquerTheme(theme->AppStyleEnCours(), !theme->EstThemeSombre(), true);
    if (FSurApresChangerTheme)
        FSurApresChangerTheme();
    close();
}

void TFormQELMenuPopUpUtilisateur::VirtualImageZoomMoinsClick()
{
    // The zoom is applied through the owner's form, not this popup. The percentage shown is not
    // refreshed here, since the window closes and Remplir reads it again at the next opening.
    QELZoom::DeZoomer(ParentForm);
    close();
}

void TFormQELMenuPopUpUtilisateur::VirtualImageZoomPlusClick()
{
    QELZoom::Zoomer(ParentForm);
    close();
}

void TFormQELMenuPopUpUtilisateur::VirtualImageRAZZoomClick()
{
    QELZoom::Reinitialiser(ParentForm);
    close();
}

TQELMenuPopUpUtilisateur::TQELMenuPopUpUtilisateur(QWidget *Owner)
    : QMenu(Owner)
{}

// The value is stored before the callback runs, so a listener that reads it back gets the new one.
// A window already open keeps its own copy until the next Afficher.
void TQELMenuPopUpUtilisateur::SetInfosUtilisateur(const TQELInfosUtilisateur &Valeur)
{
    FInfosUtilisateur = Valeur;
    if (FSurChangerInfosUtilisateur)
        FSurChangerInfosUtilisateur();
}

void TQELMenuPopUpUtilisateur::Afficher(const QPoint &Position)
{
    // The window has no parent to delete it, so WA_DeleteOnClose is what frees it.
    if (!FFormQELMenuPopUp) {
        FFormQELMenuPopUp = new TFormQELMenuPopUpUtilisateur();
        FFormQELMenuPopUp->setAttribute(Qt::WA_DeleteOnClose);
    }
    TFormQELMenuPopUpUtilisateur *fenetre = FFormQELMenuPopUp;
    // Has to precede Remplir, which reads the user's details from the window's own copy.
    fenetre->FInfosUtilisateur = FInfosUtilisateur;
    fenetre->FSurAvantChangerTheme = SurAvantChangerTheme;
    fenetre->FSurApresChangerTheme = SurApresChangerTheme;
    // This menu is passed as the source of the items: its actions become the lines of the window,
    // and it is not popped up itself. Its parent serves as the form to zoom.
    fenetre->Remplir(FAfficherInfosUtilisateur, FAfficherZoom, FAfficherTheme, this, parent());
    // Scaled before it is placed, so that its right edge lands on the point.
    fenetre->ScaleForPPI(TQELFormAbstraite::DensiteEcran());
    // The window opens to the left of the point: at x = 1000 with a width of 260, its left edge is
    // at 740.
    fenetre->move(Position.x() - fenetre->width(), Position.y());
    fenetre->show();
}
