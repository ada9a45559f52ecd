/*
 * Builds the ribbon's buttons and supplies the names, colours and sizes its controls share.
 * CreerBouton takes the name from ObtenirNomBouton, which like the other searches for a free name
 * ends in ObtenirNom, and the look from the container's orientation. The colour functions work
 * only on the palette passed in, and PaletteMenu looks the active style up again at each call.
 * Nothing is stored here between calls.
 */
#include "ui/menus/QELMenuUtil.h"

#include "base/theme/DataModuleTheme.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/windows/QELFormAbstraite.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Looks at the descendants of Owner at any depth, as findChildren recurses by default; Owner's own
// name is not compared.
bool NomPris(const QObject &Owner, const QString &Nom)
{
    const QList<QObject *> objets = Owner.findChildren<QObject *>();
    return std::any_of(objets.begin(), objets.end(), [&Nom](const QObject *objet) {
        return objet->objectName().compare(Nom, Qt::CaseInsensitive) == 0;
    });
}

// Moves each channel from A to B by Part, where 0 gives A and 1 gives B: 0.8 and 0.4 with Part
// 0.25 give 0.8 x 0.75 + 0.4 x 0.25 = 0.7. Alpha is not mixed, so the result is opaque.
QColor Melange(const QColor &A, const QColor &B, double Part)
{
    return QColor::fromRgbF(A.redF() * (1 - Part) + B.redF() * Part,
                            A.greenF() * (1 - Part) + B.greenF() * Part,
                            A.blueF() * (1 - Part) + B.blueF() * Part);
}

} // namespace

namespace TQELMenuUtil {

QString ObtenirNom(const QObject *Owner, const QString &Nom)
{
    if (!Owner || !NomPris(*Owner, Nom))
        return Nom;
    // With X and X1 taken, X2 is returned. The name is not reserved: until an object under Owner
    // bears it, the next request gives the same one.
    for (int i = 1;; ++i) {
        const QString candidat = Nom + QString::number(i);
        if (!NomPris(*Owner, candidat))
            return candidat;
    }
}

QString ObtenirNomConteneurH(int Index)
{
    return u"QELMenuConteneurHorizontal"_s + QString::number(Index);
}

QString ObtenirNomConteneurV(const QObject *Owner)
{
    return ObtenirNom(Owner, u"QELMenuConteneurVertical"_s);
}

QString ObtenirNomSeparateur(const QObject *Owner)
{
    return ObtenirNom(Owner, u"QELMenuSeparateur"_s);
}

QString ObtenirNomBouton(const QObject *Owner, const QString &NomAction)
{
    QString nom = NomAction;
    // An action named ActionQELBoutonOuvrir gives QELMenuBoutonOuvrir, or QELMenuBoutonOuvrir1
    // when that is taken.
    nom.remove(u"ActionQELBouton"_s, Qt::CaseInsensitive);
    return ObtenirNom(Owner, u"QELMenuBouton"_s + nom);
}

TQELMenuBouton *CreerBouton(TQELMenuConteneur *Conteneur, QAction *Action, TActionManager *ActionM)
{
    if (!Conteneur || !Action)
        return nullptr;
    // Buttons are named within the window, as every control of it.
    auto *bouton = new TQELMenuBouton(Conteneur);
    bouton->SetWordWrap(true);
    bouton->setObjectName(ObtenirNomBouton(Conteneur->window(), Action->objectName()));
    if (Conteneur->Orientation() == Qt::Vertical) {
        if (ActionM && ActionM->Images())
            bouton->SetImages(ActionM->Images(), ActionM->TailleImages());
        // A vertical group is cut into three rows: a height of 100 with a spacing of 2 gives 100 /
        // 3 - 2 = 31. When the container is too low the result is zero or less, and no height is
        // fixed.
        const int hauteur = Conteneur->height() / 3 - Conteneur->Pile()->spacing();
        if (hauteur > 0)
            bouton->setFixedHeight(hauteur);
        bouton->SetImageAlignment(iaLeft);
        bouton->SetImageMargins(QMargins(5, 0, 0, 0));
    } else {
        if (ActionM && ActionM->LargeImages())
            bouton->SetImages(ActionM->LargeImages(), ActionM->TailleGrandesImages());
        else
            bouton->SetImages(nullptr, QSize(32, 32));
        bouton->SetImageAlignment(iaTop);
        bouton->SetImageMargins(QMargins(0, 10, 0, 0));
    }
    bouton->SetAction(Action);
    Conteneur->InsertControl(bouton);
    return bouton;
}

TQELMenuBouton *CreerBoutonRuban(const QString &Nom, const QString &Texte, const QString &Aide,
                                 const QString &NomImage, QMenu *Menu)
{
    // Created without a parent, so the caller owns the button until it is placed in a widget.
    auto *bouton = new TQELMenuBouton;
    bouton->setObjectName(Nom);
    bouton->setText(Texte);
    bouton->setToolTip(Aide);
    TSVGIconImageCollection &images = DataModuleTheme()->SVGIconImageCollection();
    bouton->SetImages(&images, QSize(32, 32));
    bouton->SetIndexImage(images.IndexOf(NomImage));
    bouton->SetImageAlignment(iaTop);
    bouton->SetImageMargins(QMargins(0, 6, 0, 0));
    bouton->SetWordWrap(true);
    if (Menu) {
        // A push button only runs its action: the menu opens from a split button.
        bouton->SetStyle(bsSplitButton);
        bouton->SetDropDownMenu(Menu);
    }
    return bouton;
}

void DessinerSeparateur(QPainter &Canvas, QPoint TopLeft, QPoint BottomRight)
{
    const QPalette palette = PaletteMenu();
    Canvas.save();
    Canvas.setPen(CouleurBordure(palette));
    if (StyleMenu())
        Canvas.setBrush(CouleurPanneau(palette));
    Canvas.drawLine(TopLeft, BottomRight);
    Canvas.restore();
}

const TStyleVisuel *StyleMenu()
{
    return StyleMenuActif();
}

QPalette PaletteMenu()
{
    if (const TStyleVisuel *menu = StyleMenu())
        return menu->Palette;
    return QApplication::palette();
}

QColor CouleurPanneau(const QPalette &Palette)
{
    return Palette.color(QPalette::Active, QPalette::Window);
}

QColor CouleurBordure(const QPalette &Palette)
{
    return Palette.color(QPalette::Active, QPalette::Mid);
}

// Hover takes a quarter of the accent colour and press 45 percent, so that the two can be told
// apart. A disabled button has the same background as a resting one; only CouleurTexteElement sets
// it apart.
QColor CouleurElement(const QPalette &Palette, TEtatElement Etat)
{
    const QColor bouton = Palette.color(QPalette::Active, QPalette::Button);
    const QColor accent = Palette.color(QPalette::Active, QPalette::Highlight);
    switch (Etat) {
    case eeSurvole:
        return Melange(bouton, accent, 0.25);
    case eeEnfonce:
        return Melange(bouton, accent, 0.45);
    case eeDesactive:
    case eeDefaut:
        // Resting buttons lie flat on the ribbon.
        return CouleurPanneau(Palette);
    case eeNormal:
        break;
    }
    return bouton;
}

QColor CouleurTexteElement(const QPalette &Palette, TEtatElement Etat)
{
    return Palette.color(Etat == eeDesactive ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
}

int Echelle(const QWidget *Controle, int Valeur)
{
    // Dividing by 96.0 keeps the fraction for the rounding: at 144 dots per inch 72 becomes 108,
    // and 5 becomes 7.5, then 8.
    const auto *forme = Controle ? qobject_cast<const TQELFormAbstraite *>(Controle->window()) : nullptr;
    const int densite = forme ? forme->PixelsPerInch() : 96;
    return static_cast<int>(std::lround(Valeur * densite / 96.0));
}

} // namespace TQELMenuUtil
