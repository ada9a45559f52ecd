#pragma once

#include "base/theme/Couleurs.h"

#include <QString>
#include <QStringList>

class QObject;
class QPainter;
class QRect;

// Theme questions of grids and forms: the text and background colours of a cell kind, amount
// colours, readable text on a background, the acrylic fill and the adaptation of one component.
// The theme is active once a style has been applied (DataModuleTheme()->GetEstThemeActif()); without
// it every answer is the unstyled colour.
namespace QELUtilsTheme {

// Which variant a question is about: the current one, the light one or the dark one.
enum TQELTypeTheme { attDefaut, attClair, attSombre };
enum TQELTypeCellule { atcNormal, atcAlternatif, atcFixe, atcSelection };
enum TQELFondComposant { afcPanel, afcEdit };

// Text colour of a grid cell kind; a CouleurDefaut other than clDefault wins in every case.
TColor ObtenirCouleurTexteGrille(TQELTypeCellule TypeCellule, TColor CouleurDefaut);
// Background of a grid cell kind in the style of Theme; CouleurDefaut when the theme is not active.
TColor ObtenirCouleurFondCellule(TQELTypeCellule TypeCellule, TColor CouleurDefaut,
                                 TQELTypeTheme Theme = attDefaut);

TColor ObtenirCouleurMontantPositif();
TColor ObtenirCouleurMontantNegatif();

// A text colour readable on Couleur (the background), starting from Couleur2.
TColor ObtenirCouleurTexteAuto(TColor Couleur, TColor Couleur2);
// Background of a panel or an edit: the style's, except for palette colours, which stay.
TColor ObtenirCouleurFond(TColor Couleur, TQELFondComposant ComposantFond);

// Fills Rectangle with the acrylic shade of Couleur.
void DessinerElementAcrylic(QPainter &Peintre, TColor Couleur, const QRect &Rectangle);
TColor ObtenirCouleurPourAcrylic(TColor Couleur);

// Adapts one component to the theme: a label's amount colours, an open dialog's filters. Other
// components are left alone.
void AdapterComposantsAuTheme(QObject *Composant);

// A filter "Textes|*.txt|Tous|*.*" whose descriptions show their masks:
// "Textes (*.txt)|*.txt|Tous (*.*)|*.*". A filter already holding "(" comes back unchanged.
QString FiltreAvecMasques(const QString &Filtre);
// A filter of description and mask pairs as a file dialog's name filters ("Textes (*.txt)").
QStringList FiltresDialogue(const QString &Filtre);

} // namespace QELUtilsTheme
