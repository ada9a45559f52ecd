/*
 * Paints a progress bar and limits how often it does so while the position moves. SetPosition
 * compares the new block and percentage with those last stored and repaints only on a difference,
 * whereas the range and text setters just schedule an update. Painting goes through Fraction,
 * which turns position and range into a share of the width, and branches to PeindreAvecStyle when
 * a style is active.
 */
#include "ui/buttons/QELProgressBar.h"

#include "base/Rounding.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsTheme.h"

#include <QPainter>
#include <QStyleOptionProgressBar>

using namespace Qt::StringLiterals;

TQELProgressBar::TQELProgressBar(QWidget *Parent)
    : QWidget(Parent)
{
    // The bar paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(128, 18);
}

void TQELProgressBar::SetMin(int Valeur)
{
    FMin = Valeur;
    // One hundredth of the range, rounded down: 10 for 0 to 1000, and 0 for a range under 100,
    // which SetPosition has to test before dividing.
    FMaxIncrement = (FMax - FMin) / 100;
    update();
}

void TQELProgressBar::SetMax(int Valeur)
{
    FMax = Valeur;
    FMaxIncrement = (FMax - FMin) / 100;
    update();
}

void TQELProgressBar::SetPosition(int Valeur)
{
    if (Valeur < FMin) {
        FPosition = FMin;
        return;
    }
    if (Valeur > FMax) {
        FPosition = FMax;
        return;
    }
    FPosition = Valeur;
    // Converted to double before multiplying, so a large position cannot overflow int; an empty
    // range would divide by zero and counts as 0.
    const int pourcentage = FMin == FMax ? 0 : int(Rounding::HalfEven(double(Valeur) * 100 / (FMax - FMin)));
    // The zero test must come first, as it shields the divisions after it. On 0 to 1000, going
    // from 500 to 501 stays in block 50 and at 50%, so nothing is painted; 506 rounds to 51% and
    // is. repaint() draws before returning instead of waiting for the event loop.
    if (FMaxIncrement == 0 || FPosition % FMaxIncrement == 0 || FPosition / FMaxIncrement != FOldBlockPos ||
        pourcentage != FOldPos)
        repaint();
    FOldPos = pourcentage;
    if (FMaxIncrement != 0)
        FOldBlockPos = FPosition / FMaxIncrement;
}

void TQELProgressBar::SetAfficherPourcentage(bool Valeur)
{
    FAfficherPourcentage = Valeur;
    update();
}

void TQELProgressBar::SetTexte(const QString &Valeur)
{
    FTexte = Valeur;
    update();
}

void TQELProgressBar::StepUp()
{
    SetPosition(FPosition == FMax ? 0 : FPosition + 1);
}

void TQELProgressBar::StepDown()
{
    if (FPosition > FMin)
        SetPosition(FPosition - 1);
}

double TQELProgressBar::Fraction() const
{
    if (FMin < 0 || FMin == FMax || FPosition < FMin || FPosition > FMax)
        return 0;
    // The cast prevents an integer division, which would give 0 below the maximum: 50 on 0 to 200
    // gives 0.25.
    return double(FPosition - FMin) / (FMax - FMin);
}

QString TQELProgressBar::TexteAffiche() const
{
    if (!FAfficherPourcentage)
        return FTexte;
    return FTexte + QString::number(Rounding::HalfEven(Fraction() * 100)) + u"%"_s;
}

QSize TQELProgressBar::sizeHint() const
{
    return {128, 18};
}

void TQELProgressBar::paintEvent(QPaintEvent *)
{
    if (!isVisible() || !parentWidget())
        return;
    QPainter peintre(this);
    if (GestionStyles::Enabled() && GestionStyles::StyleActif()) {
        PeindreAvecStyle(peintre);
        return;
    }
    // The plain bar of the platform's style, without text.
    peintre.fillRect(rect(), palette().window());
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = 0;
    // The style gets a fixed scale of 1000 instead of the real range, so a fraction of 0.256 is
    // passed as 256 whatever the bounds are.
    option.maximum = 1000;
    option.progress = int(Rounding::HalfEven(Fraction() * 1000));
    option.textVisible = false;
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &peintre, this);
    style()->drawControl(QStyle::CE_ProgressBarContents, &option, &peintre, this);
}

void TQELProgressBar::PeindreAvecStyle(QPainter &Peintre)
{
    Peintre.fillRect(rect(), palette().window());
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.textVisible = false;
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &Peintre, this);
    // One pixel is kept free on each side for the track's edge: a bar 128 wide has 126 to fill,
    // and half of it is 63.
    const QRect interieur = rect().adjusted(1, 1, -1, -1);
    const int largeur = int(Rounding::HalfEven(Fraction() * interieur.width()));
    if (largeur > 0) {
        QStyleOptionProgressBar morceau = option;
        morceau.rect = QRect(interieur.left(), interieur.top(), largeur, interieur.height());
        // The rectangle is already cut to the filled width, so the style is asked for a complete
        // bar inside it.
        morceau.minimum = 0;
        morceau.maximum = 1;
        morceau.progress = 1;
        style()->drawControl(QStyle::CE_ProgressBarContents, &morceau, &Peintre, this);
    }
    const QString texte = TexteAffiche();
    if (texte.isEmpty())
        return;
    // Centred on one line, one character at a time so that each takes the colour of what lies under
    // its middle.
    const QFontMetrics mesures(font());
    // First x past the filled part, in the same coordinates as the characters below.
    const int limite = interieur.left() + largeur;
    const QColor normal = Couleurs::VersQColor(
        Couleurs::ColorToRGB(QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcNormal, clDefault)));
    int x = (width() - mesures.horizontalAdvance(texte)) / 2;
    // drawText takes the baseline, hence the ascent added to the top of the centred line.
    const int ligne = (height() - mesures.height()) / 2 + mesures.ascent();
    Peintre.setFont(font());
    for (const QChar caractere : texte) {
        const int avance = mesures.horizontalAdvance(caractere);
        // With the limit at 64, a character 8 wide at x 58 has its middle at 62 and is white; the
        // next, at 66, has it at 70 and takes the normal colour.
        Peintre.setPen(x + avance / 2 < limite ? QColor(Qt::white) : normal);
        Peintre.drawText(x, ligne, QString(caractere));
        x += avance;
    }
}
