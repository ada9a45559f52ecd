/*
 * Builds twelve palettes from three accent colours and puts the chosen one on the whole
 * application. Styles() creates the list on first use: Teinte derives a set of colours from an
 * accent and two flags, and Palette spreads it over Qt's colour roles. TrySetStyle then installs
 * TStyleQEL, sets the palette and records the style that StyleActif returns. TStyleQEL reads its
 * outline colour back from the palette's Mid role, so the palette and the drawing code have to
 * agree on what that role holds.
 */
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <vector>

using namespace Qt::Literals::StringLiterals;

// The styles are Fusion painted with a palette of our own: three application styles, each light or
// dark, each with a "menu" variant (ribbon, title bar) tinted with the style's accent colour.

namespace {

struct TTeinte
{
    QColor Fenetre;
    QColor TexteFenetre;
    QColor Base;
    QColor BaseAlternee;
    QColor Texte;
    QColor Bouton;
    QColor TexteBouton;
    QColor Surbrillance;
    QColor TexteSurbrillance;
    QColor Lien;
    QColor TexteInactif;
    QColor Contour; // outlines: check boxes, radio buttons, grid lines, separators
    QColor Ombre;
    bool Sombre = false;
};

// PartA is the weight of A, from 0 to 1, and B takes the rest, channel by channel. For the accent
// (29, 95, 168) at 0.12 over white, red is 29 * 0.12 + 255 * 0.88 = 227.88, rounded to 228, and
// the whole result is (228, 236, 245).
QColor Melange(const QColor &A, const QColor &B, double PartA)
{
    const auto canal = [PartA](int a, int b) { return qRound(a * PartA + b * (1.0 - PartA)); };
    return QColor(canal(A.red(), B.red()), canal(A.green(), B.green()), canal(A.blue(), B.blue()));
}

// Every pair of text and background reaches 4.5:1 and every outline 3:1 against what it is drawn on:
// the accent is darkened where white text sits on it, the outline grey is chosen per variant.
TTeinte Teinte(const QColor &Accent, bool Sombre, bool Menu)
{
    TTeinte t;
    t.Sombre = Sombre;
    if (Sombre) {
        t.Fenetre = Menu ? Melange(Accent, QColor(0x20, 0x20, 0x20), 0.25) : QColor(0x2B, 0x2B, 0x2B);
        t.TexteFenetre = QColor(0xE6, 0xE6, 0xE6);
        t.Base = QColor(0x1E, 0x1E, 0x1E);
        t.BaseAlternee = QColor(0x28, 0x28, 0x28);
        t.Texte = t.TexteFenetre;
        t.Bouton = Menu ? t.Fenetre.lighter(125) : QColor(0x3A, 0x3A, 0x3A);
        t.TexteBouton = t.TexteFenetre;
        t.TexteSurbrillance = Qt::white;
        t.Lien = QELUtilsStyle::CouleurLisible(Accent.lighter(170), t.Base);
        t.TexteInactif = QColor(0x8A, 0x8A, 0x8A);
        t.Contour = QColor(0x80, 0x80, 0x80);
        t.Ombre = QColor(0x10, 0x10, 0x10);
    } else {
        t.Fenetre = Menu ? Melange(Accent, Qt::white, 0.12) : QColor(0xF0, 0xF0, 0xF0);
        t.TexteFenetre = QColor(0x1E, 0x1E, 0x1E);
        t.Base = Qt::white;
        t.BaseAlternee = QColor(0xF5, 0xF5, 0xF5);
        t.Texte = t.TexteFenetre;
        t.Bouton = Menu ? Melange(Accent, Qt::white, 0.20) : QColor(0xE8, 0xE8, 0xE8);
        t.TexteBouton = t.TexteFenetre;
        t.TexteSurbrillance = Qt::white;
        t.Lien = QELUtilsStyle::CouleurLisible(Accent, t.Base);
        t.TexteInactif = QColor(0x8A, 0x8A, 0x8A);
        t.Contour = QColor(0x80, 0x80, 0x80);
        t.Ombre = QColor(0xA0, 0xA0, 0xA0);
    }
    // The accent must stand out from the cells (3:1) and white on it (title bar, current cell,
    // selected item, progress chunk) must read (4.5:1).
    t.Surbrillance = QELUtilsStyle::CouleurLisible(QELUtilsStyle::CouleurLisible(Accent, t.Base, 3.0),
                                                   t.TexteSurbrillance);
    // One outline colour serves on cells, windows and buttons. Each pass starts from the previous
    // result, so the backgrounds are handled in turn and the button's has the last word.
    for (const QColor &fond : {t.Base, t.Fenetre, t.Bouton})
        t.Contour = QELUtilsStyle::CouleurLisible(t.Contour, fond, 3.0);
    return t;
}

QPalette Palette(const TTeinte &t)
{
    QPalette p;
    // Active and Inactive get the same colours, so a window that loses focus keeps its look.
    // Disabled greys the text and the selection and gives the fields the window's colour.
    for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool inactif = groupe == QPalette::Disabled;
        p.setColor(groupe, QPalette::Window, t.Fenetre);
        p.setColor(groupe, QPalette::WindowText, inactif ? t.TexteInactif : t.TexteFenetre);
        p.setColor(groupe, QPalette::Base, inactif ? t.Fenetre : t.Base);
        p.setColor(groupe, QPalette::AlternateBase, t.BaseAlternee);
        p.setColor(groupe, QPalette::ToolTipBase, t.Base);
        p.setColor(groupe, QPalette::ToolTipText, t.Texte);
        p.setColor(groupe, QPalette::PlaceholderText, t.TexteInactif);
        p.setColor(groupe, QPalette::Text, inactif ? t.TexteInactif : t.Texte);
        p.setColor(groupe, QPalette::Button, t.Bouton);
        p.setColor(groupe, QPalette::ButtonText, inactif ? t.TexteInactif : t.TexteBouton);
        p.setColor(groupe, QPalette::BrightText, Qt::red);
        // lighter(130) multiplies the brightness by 1.3 and stops at the maximum: the light grey
        // button 0xE8 (232) would reach 301, so it turns white.
        p.setColor(groupe, QPalette::Light, t.Bouton.lighter(130));
        p.setColor(groupe, QPalette::Midlight, t.Bouton.lighter(115));
        p.setColor(groupe, QPalette::Mid, t.Contour);
        // The dark variants go lighter here because darkening the outline grey would push it
        // towards their background.
        p.setColor(groupe, QPalette::Dark, t.Sombre ? t.Contour.lighter(130) : t.Contour.darker(130));
        p.setColor(groupe, QPalette::Shadow, t.Ombre);
        p.setColor(groupe, QPalette::Highlight, inactif ? t.TexteInactif : t.Surbrillance);
        p.setColor(groupe, QPalette::HighlightedText, t.TexteSurbrillance);
        p.setColor(groupe, QPalette::Link, t.Lien);
        p.setColor(groupe, QPalette::LinkVisited, t.Lien.darker(120));
    }
    return p;
}

// A check box or radio button drawn with the palette's outline (Mid), fill (Base) and mark (Text).
void DessinerIndicateur(bool Rond, const QStyleOption &Option, QPainter &Peintre)
{
    const QPalette::ColorGroup groupe =
        Option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    const QPalette &p = Option.palette;
    // Half a pixel comes off each side so that the one-pixel pen runs through pixel centres and
    // stays inside the rectangle. A 16 by 16 rectangle leaves a square of side 15; in a longer
    // rectangle the square is centred.
    const QRectF zone = QRectF(Option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal cote = qMin(zone.width(), zone.height());
    const QRectF r(zone.center().x() - cote / 2, zone.center().y() - cote / 2, cote, cote);
    const QColor marque = p.color(groupe, QPalette::Text);
    Peintre.save();
    Peintre.setRenderHint(QPainter::Antialiasing);
    Peintre.setPen(QPen(p.color(groupe, QPalette::Mid), 1));
    Peintre.setBrush(p.color(groupe, QPalette::Base));
    if (Rond) {
        Peintre.drawEllipse(r);
        if (Option.state & QStyle::State_On) {
            Peintre.setPen(Qt::NoPen);
            Peintre.setBrush(marque);
            Peintre.drawEllipse(r.center(), cote * 0.24, cote * 0.24);
        }
    } else {
        Peintre.drawRoundedRect(r, 2, 2);
        // The mark's thickness follows the size but never goes below 1.5: a side of 15 gives 15 /
        // 7, about 2.1, and under 10.5 the minimum applies.
        Peintre.setPen(QPen(marque, qMax(1.5, cote / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The partly checked state is tested first and draws a dash; with neither state set the
        // box stays empty.
        if (Option.state & QStyle::State_NoChange) {
            Peintre.drawLine(QPointF(r.left() + cote * 0.25, r.center().y()),
                             QPointF(r.right() - cote * 0.25, r.center().y()));
        } else if (Option.state & QStyle::State_On) {
            QPainterPath coche(QPointF(r.left() + cote * 0.24, r.top() + cote * 0.52));
            coche.lineTo(r.left() + cote * 0.42, r.top() + cote * 0.72);
            coche.lineTo(r.left() + cote * 0.78, r.top() + cote * 0.30);
            Peintre.setBrush(Qt::NoBrush);
            Peintre.drawPath(coche);
        }
    }
    Peintre.restore();
}

// Fusion with its outlines taken from the palette: its own are a shade of the window colour, which
// vanishes on dark backgrounds.
class TStyleQEL : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style it wraps.
    TStyleQEL()
        : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
    {}

    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Retour) const override
    {
        // The hint carries a colour as an int. An opaque colour has 0xFF in its top byte, so the
        // value is negative until it is cast back to QRgb. The palette comes from the option, then
        // the widget, then the application, as either pointer may be null.
        if (Hint == SH_Table_GridLineColor) {
            const QPalette p = Option   ? Option->palette
                               : Widget ? Widget->palette()
                                        : QApplication::palette();
            return int(p.color(QPalette::Mid).rgba());
        }
        return QProxyStyle::styleHint(Hint, Option, Widget, Retour);
    }

    void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Peintre,
                       const QWidget *Widget) const override
    {
        switch (Element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck:
        case PE_IndicatorRadioButton:
            if (Option && Peintre) {
                DessinerIndicateur(Element == PE_IndicatorRadioButton, *Option, *Peintre);
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(Element, Option, Peintre, Widget);
    }
};

// "PAIE_SOMBRE_MENU" -> "Paie_Sombre_Menu".
QString NomAffiche(const QString &Nom)
{
    QStringList parties = Nom.split(u'_');
    for (QString &partie : parties)
        partie = partie.left(1).toUpper() + partie.mid(1).toLower();
    return parties.join(u'_');
}

// Built once, on the first call, and not changed afterwards. Style() and gStyleActif hand out
// pointers into this vector, so adding an element later could move the storage and leave them
// dangling.
const std::vector<TStyleVisuel> &Styles()
{
    static const std::vector<TStyleVisuel> styles = [] {
        struct TBase
        {
            QString Nom;
            QColor Accent;
        };
        const TBase bases[] = {
            {u"COMPTA"_s, QColor(0x1D, 0x5F, 0xA8)},
            {u"PAIE"_s, QColor(0x1F, 0x8A, 0x70)},
            {u"BRANTOLIS"_s, QColor(0xB4, 0x54, 0x1A)},
        };
        std::vector<TStyleVisuel> liste;
        // The order for each base is light, light menu, dark, dark menu, and NomsStyles returns it
        // as is: COMPTA, COMPTA_MENU, COMPTA_SOMBRE, COMPTA_SOMBRE_MENU, then the same for PAIE
        // and BRANTOLIS.
        for (const TBase &base : bases)
            for (const bool sombre : {false, true})
                for (const bool menu : {false, true}) {
                    TStyleVisuel style;
                    style.Nom =
                        base.Nom + (sombre ? u"_SOMBRE"_s : QString()) + (menu ? u"_MENU"_s : QString());
                    style.NomAffiche = NomAffiche(style.Nom);
                    style.Palette = Palette(Teinte(base.Accent, sombre, menu));
                    style.Sombre = sombre;
                    liste.push_back(std::move(style));
                }
        return liste;
    }();
    return styles;
}

const TStyleVisuel *gStyleActif = nullptr;

} // namespace

namespace GestionStyles {

bool Enabled()
{
    // The cast gives null when there is no application object or only a non-widgets one.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && !QELParametre::Existe(u"/THEME-"_s);
}

QStringList NomsStyles()
{
    QStringList noms;
    for (const TStyleVisuel &style : Styles())
        noms << style.Nom;
    return noms;
}

const TStyleVisuel *Style(const QString &Nom)
{
    for (const TStyleVisuel &style : Styles())
        if (style.Nom.compare(Nom, Qt::CaseInsensitive) == 0 ||
            style.NomAffiche.compare(Nom, Qt::CaseInsensitive) == 0)
            return &style;
    return nullptr;
}

const TStyleVisuel *StyleActif()
{
    return gStyleActif;
}

bool TrySetStyle(const QString &Nom)
{
    const TStyleVisuel *style = Style(Nom);
    if (!style) {
        Hooks::MessageOK(u"Le style \"%1\" est introuvable."_s.arg(Nom), mtError);
        return false;
    }
    // Without a widgets application there is no style or palette to set: the call fails, with no
    // message, and leaves the active style alone.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    // The style object is kept for later changes, which then only swap the palette; QApplication
    // owns it.
    if (!dynamic_cast<TStyleQEL *>(QApplication::style()))
        QApplication::setStyle(new TStyleQEL);
    // The palette follows the style because setStyle may reset the application's palette. The
    // current values of TGestionCouleur are not refreshed here; AffecterCouleur does that and must
    // run after this call.
    QApplication::setPalette(style->Palette);
    gStyleActif = style;
    return true;
}

} // namespace GestionStyles
