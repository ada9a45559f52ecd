#pragma once

#include "base/theme/Couleurs.h"

#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The application's look: one of three styles, each light or dark, with a "menu" variant used by the
// ribbon and the title bar; the SVG icons every themed control draws from; the caption-to-glyph
// registry of the buttons; the sort icons of the grids; the logo and the user's badge.

enum TAppStyle { tasBrantolis, tasCompta, tasPaie };

// Position in the icon collection of the drop-down arrow that the list buttons draw.
constexpr int IndexImageFlecheListe = 232;

class QPainter;

struct TQELInfosUtilisateur
{
    QString Prenom;
    QString Nom;
    QString Email;
    QString Titre;
    QString Telephone;
    QString CheminImage;
    QString CodeCollaborateur;
    QString LibelleConfigEnCours;
};

// One visual style: Fusion painted with its palette. Nom is the style's name ("PAIE_SOMBRE"),
// NomAffiche the display name stored in it ("Paie_Sombre").
struct TStyleVisuel
{
    QString Nom;
    QString NomAffiche;
    QPalette Palette;
    bool Sombre = false;
};

// The style manager: the registered styles and the active one. Styles are enabled when a widgets
// application runs and the command line does not hold "/THEME-".
namespace GestionStyles {

bool Enabled();
QStringList NomsStyles();
// A registered style by name or display name, compared without regard to case; null when unknown.
const TStyleVisuel *Style(const QString &Nom);
// The active style (null until one is set).
const TStyleVisuel *StyleActif();
// Activates a style; an unknown name is shown to the user as an error and the active style stays.
bool TrySetStyle(const QString &Nom);

} // namespace GestionStyles

// An ordered collection of named SVG icons ("Commun\Annuler"), rendered at any size.
class TSVGIconImageCollection
{
public:
    int Count() const;
    // Position of a named item, or -1.
    int IndexOf(const QString &Nom) const;
    QString Nom(int Index) const;
    // The item rendered at Largeur by Hauteur on a transparent background; a null image for an
    // unknown item or an item without a picture.
    QImage Image(int Index, int Largeur, int Hauteur) const;
    QImage Image(const QString &Nom, int Largeur, int Hauteur) const;
    // Draws the item as the largest square that fits, centred in Rect (the pictures are square);
    // nothing for an unknown item or an empty rectangle.
    void Dessiner(QPainter &Canvas, const QRect &Rect, int Index) const;
    // Makes this collection a copy of Source.
    void Assign(const TSVGIconImageCollection &Source);
    // Replaces the items: Noms in order, each with its SVG text (empty: an item without picture).
    void Definir(const QStringList &Noms, const std::vector<QByteArray> &Svg);

private:
    struct TRendus;

    QStringList FNoms;
    std::vector<QByteArray> FSvg;
    // Each name's first position: controls ask for items by name at every painting.
    QHash<QString, int> FIndex;
    // The items rendered so far, by position and size: a grid paints the same few icons on every row
    // at every painting, and reading an SVG text is far dearer than drawing its picture. Shared with
    // the copies made by Assign (same pictures), replaced by Definir.
    std::shared_ptr<TRendus> FRendus;
};

class TDataModuleTheme
{
public:
    static TDataModuleTheme *ObtenirInstance();
    static void LibererInstance();
    ~TDataModuleTheme();

    void AppliquerTheme(TAppStyle AppStyle, bool Sombre, bool EnregistrerRegistre);
    // Reads the dark flag from the user's settings, then applies and records it.
    void AppliquerTheme(TAppStyle AppStyle);

    bool GetEstThemeActif() const;
    QString ObtenirNomThemeApplication() const;
    bool EstThemeSombre() const { return FEstThemeSombre; }
    TAppStyle AppStyleEnCours() const { return FAppStyleEnCours; }
    // The style current after the last AppliquerTheme (null until then).
    const TStyleVisuel *StyleEnCours() const { return FStyleEnCours; }

    QImage ObtenirImageApplication(int W, int H, TColor CouleurFond) const;
    QImage ObtenirImageUtilisateur(const TQELInfosUtilisateur &InfosUtil, int W, int TailleText,
                                   TColor CouleurFond, TColor CouleurTexte, TColor CouleurRond, int H) const;

    // Draws the logo icon stretched into ClientRect; the colour and the proportional flag don't change
    // the drawing.
    void DessinerLogoApp(QPainter &Canvas, const QRect &ClientRect, TColor CouleurFond,
                         bool Proportionnel) const;
    // The badge's letters: first letters of the first and last names, or the first two of the last
    // name without a first name, in upper case.
    static QString ObtenirInitiales(const TQELInfosUtilisateur &InfosUtil);

    void AppliquerCollectionSVG();
    void ChargerReferentielImages();
    void ChargerImagesTri();
    // Once per run: top-level windows shown without an icon get one made from the logo.
    void EnregistrerStyleHooks();

    // The live collection every control draws from, and the dark set.
    TSVGIconImageCollection &SVGIconImageCollection() { return FSVGIconImageCollection; }
    const TSVGIconImageCollection &SVGIconImageCollectionSombre() const
    {
        return FSVGIconImageCollectionSombre;
    }

private:
    TDataModuleTheme();
    // "LogoApp\" and the style's name, or the HALVORA logo whenever "/UUID" has a value.
    QString NomLogoApp() const;

    TAppStyle FAppStyleEnCours = tasBrantolis;
    const TStyleVisuel *FStyleEnCours = nullptr;
    bool FEstThemeSombre = false;
    bool StyleHookApplique = false;
    TSVGIconImageCollection FSVGIconImageCollection;
    TSVGIconImageCollection FSVGIconImageCollectionSombre;
    TSVGIconImageCollection SVGIconImageCollectionClair;
};

TDataModuleTheme *DataModuleTheme();

// The grids' sort icons: 0 ascending (A to Z), 1 descending (Z to A).
const std::vector<QImage> &ImagesTri();
