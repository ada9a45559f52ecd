/*
 * Answers colour questions for grids, labels and panels from the palette of the current style, and
 * adapts single components to it. The questions first ask the theme module whether a theme is
 * active; without one they fall back on fixed colours or on the caller's own. Amount colours come
 * in a plain and a light version, and the label adaptation relies on both being recognised as the
 * same family. For open dialogs, the filter text is first completed with its masks, then turned
 * into the dialog's name filters. No state is kept here: answers follow the theme module at the
 * time of the call.
 */
#include "base/theme/QELUtilsTheme.h"

#include "base/QELChaine.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/GestionCouleur.h"
#include "base/theme/QELUtilsStyle.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QRect>

#include <optional>

using namespace Qt::StringLiterals;

namespace QELUtilsTheme {

namespace {

bool ThemeActif()
{
    return DataModuleTheme()->GetEstThemeActif();
}

// Without an active theme the answer is false, so callers then use the light theme's values.
bool ThemeSombre()
{
    return ThemeActif() && DataModuleTheme()->EstThemeSombre();
}

// The style of the current variant (null without theme).
const TStyleVisuel *StyleCourant()
{
    return ThemeActif() ? DataModuleTheme()->StyleEnCours() : nullptr;
}

TColor CouleurStyle(const TStyleVisuel &Style, QPalette::ColorRole Role)
{
    // Reads the Active group, so that a colour does not change when its window loses the focus.
    return Couleurs::DepuisQColor(Style.Palette.color(QPalette::Active, Role));
}

// The style a cell question is about: the current one, or the application style's light or dark variant.
const TStyleVisuel *StyleDeTheme(TQELTypeTheme Theme)
{
    // The dark variant is found by name, the application style's name followed by "_SOMBRE". The
    // result is tested for null by the caller.
    switch (Theme) {
    case attClair:
        return GestionStyles::Style(DataModuleTheme()->ObtenirNomThemeApplication());
    case attSombre:
        return GestionStyles::Style(DataModuleTheme()->ObtenirNomThemeApplication() + u"_SOMBRE"_s);
    default:
        return DataModuleTheme()->StyleEnCours();
    }
}

void AdapterLabel(QLabel &Label)
{
    // A label keeps a colour of its own through its palette; only amount colours follow the theme.
    const TColor couleur = Couleurs::DepuisQColor(Label.palette().color(QPalette::WindowText));
    // Stays empty for a colour outside the red and blue families, which leaves the label
    // untouched. Both the plain and the light shades are recognised, so a label follows the theme
    // from light to dark and back; maroon and navy also become the amount colour.
    std::optional<TColor> nouvelle;
    if (QELUtilsStyle::EstCouleurRouge(couleur))
        nouvelle = ObtenirCouleurMontantNegatif();
    else if (QELUtilsStyle::EstCouleurBleu(couleur))
        nouvelle = ObtenirCouleurMontantPositif();
    if (!nouvelle || *nouvelle == couleur)
        return;
    QPalette palette = Label.palette();
    palette.setColor(QPalette::WindowText, Couleurs::VersQColor(*nouvelle));
    Label.setPalette(palette);
}

// Open dialogs carry the program's filter text ("Textes|*.txt|Tous|*.*") in the property "Filter".
void AdapterDialogueOuverture(QFileDialog &Dialogue)
{
    if (Dialogue.acceptMode() != QFileDialog::AcceptOpen)
        return;
    const QString filtre = Dialogue.property("Filter").toString();
    // A "(" means the descriptions already show their masks. As the completed text is written back
    // to the property, a second pass on the same dialog stops here.
    if (filtre.isEmpty() || filtre.contains(u'('))
        return;
    const QString complet = FiltreAvecMasques(filtre);
    Dialogue.setProperty("Filter", complet);
    Dialogue.setNameFilters(FiltresDialogue(complet));
}

} // namespace

TColor ObtenirCouleurTexteGrille(TQELTypeCellule TypeCellule, TColor CouleurDefaut)
{
    std::optional<TColor> couleur;
    if (const TStyleVisuel *style = StyleCourant()) {
        switch (TypeCellule) {
        case atcNormal:
            couleur = CouleurStyle(*style, QPalette::Text);
            break;
        case atcFixe:
            couleur = CouleurStyle(*style, QPalette::ButtonText);
            break;
        case atcSelection:
            couleur = CouleurStyle(*style, QPalette::HighlightedText);
            break;
        // Alternate rows have no text colour of their own: the caller's default comes back, even
        // when it is clDefault.
        case atcAlternatif:
            break;
        }
    } else if (TypeCellule == atcNormal || TypeCellule == atcFixe) {
        couleur = clBlack;
    } else if (TypeCellule == atcSelection) {
        couleur = clWhite;
    }
    if (CouleurDefaut != clDefault || !couleur)
        return CouleurDefaut;
    return *couleur;
}

TColor ObtenirCouleurFondCellule(TQELTypeCellule TypeCellule, TColor CouleurDefaut, TQELTypeTheme Theme)
{
    if (!ThemeActif())
        return CouleurDefaut;
    const TStyleVisuel *style = StyleDeTheme(Theme);
    if (!style)
        return CouleurDefaut;
    switch (TypeCellule) {
    case atcNormal:
        return CouleurStyle(*style, QPalette::Base);
    case atcAlternatif:
        // One level of shift from the normal background: a base of 255 gives 245 per channel, a
        // base of 32 gives 42.
        return QELUtilsStyle::DeterminerCouleurAlternative(CouleurStyle(*style, QPalette::Base));
    case atcFixe:
        return CouleurStyle(*style, QPalette::Button);
    case atcSelection:
        // The selection is given as the system colour itself, whichever variant was asked about.
        return clHighlight;
    }
    return CouleurDefaut;
}

TColor ObtenirCouleurMontantPositif()
{
    return ThemeSombre() ? QELUtilsStyle::ObtenirCouleurBleuClair() : clBlue;
}

TColor ObtenirCouleurMontantNegatif()
{
    return ThemeSombre() ? QELUtilsStyle::ObtenirCouleurRougeClair() : clRed;
}

TColor ObtenirCouleurTexteAuto(TColor Couleur, TColor Couleur2)
{
    const TStyleVisuel *style = StyleCourant();
    if (!style)
        return Couleur2;
    // clDefault stands for the style's ordinary window text.
    TColor texte = Couleur2 == clDefault ? CouleurStyle(*style, QPalette::WindowText) : Couleur2;
    // One light and one dark colour are taken as readable together, and the text is kept.
    if (QELUtilsStyle::EstCouleurClaire(Couleur) != QELUtilsStyle::EstCouleurClaire(texte))
        return texte;
    // The families are tested before the negative, which would change the meaning of the colour:
    // the negative of pure red is cyan. Other colours are inverted, so white text on a light
    // background becomes black.
    if (QELUtilsStyle::EstCouleurRouge(texte))
        return QELUtilsStyle::ObtenirCouleurRougeClair();
    if (QELUtilsStyle::EstCouleurBleu(texte))
        return QELUtilsStyle::ObtenirCouleurBleuClair();
    if (QELUtilsStyle::EstCouleurVert(texte))
        return QELUtilsStyle::ObtenirCouleurVertClair();
    return QELUtilsStyle::ObtenirNegatifCouleur(texte);
}

TColor ObtenirCouleurFond(TColor Couleur, TQELFondComposant ComposantFond)
{
    const TStyleVisuel *style = StyleCourant();
    if (!style || TGestionCouleur::EstCouleurVT(Couleur))
        return Couleur;
    // Edits take the Base role, any other component the Window role.
    return CouleurStyle(*style, ComposantFond == afcEdit ? QPalette::Base : QPalette::Window);
}

void DessinerElementAcrylic(QPainter &Peintre, TColor Couleur, const QRect &Rectangle)
{
    Peintre.fillRect(Rectangle, Couleurs::VersQColor(ObtenirCouleurPourAcrylic(Couleur)));
}

TColor ObtenirCouleurPourAcrylic(TColor Couleur)
{
    // The shade is less marked on a dark theme, where channels are already low: 240 becomes 180 on
    // a light theme and 205 on a dark one. Channels stop at 0.
    return QELUtilsStyle::AssombrirCouleur(Couleur, ThemeSombre() ? 35 : 60);
}

void AdapterComposantsAuTheme(QObject *Composant)
{
    // The casts give null for a null Composant, which is therefore ignored.
    if (auto *label = qobject_cast<QLabel *>(Composant))
        AdapterLabel(*label);
    else if (auto *dialogue = qobject_cast<QFileDialog *>(Composant))
        AdapterDialogueOuverture(*dialogue);
}

QString FiltreAvecMasques(const QString &Filtre)
{
    if (Filtre.contains(u'('))
        return Filtre;
    QString reste = Filtre;
    QStringList paires;
    // Elements are taken two by two, description then mask; the loop ends only because each
    // extraction shortens reste.
    while (!reste.isEmpty()) {
        const QString description = QELChaine::ExtraireEltSyntaxical(reste, u'|');
        const QString masque = QELChaine::ExtraireEltSyntaxical(reste, u'|');
        paires << description + u" ("_s + masque + u")|"_s + masque;
    }
    return paires.join(u'|');
}

QStringList FiltresDialogue(const QString &Filtre)
{
    QString reste = Filtre;
    QStringList filtres;
    while (!reste.isEmpty()) {
        QString description = QELChaine::ExtraireEltSyntaxical(reste, u'|').trimmed();
        const QString masque = QELChaine::ExtraireEltSyntaxical(reste, u'|');
        // The dialog reads the masks from the description's last parentheses, separated by blanks.
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'(')).trimmed();
        // Any mask list already shown in the description was cut off above, so it is not repeated:
        // "Textes (*.txt;*.csv)|*.txt;*.csv" gives "Textes (*.txt *.csv)".
        filtres << description + u" ("_s + masque.split(u';', Qt::SkipEmptyParts).join(u' ') + u')';
    }
    return filtres;
}

} // namespace QELUtilsTheme
