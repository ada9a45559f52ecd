/*
 * Animates a ring of dots: a timer advances the leading dot every 100 ms and asks for a repaint,
 * and paintEvent derives every dot's place and opacity from that one step counter. Stopping the
 * timer leaves the counter as it is, so the ring resumes where it stopped.
 */
#include "ui/buttons/ActivityIndicator.h"

#include "base/theme/DataModuleTheme.h"

#include <QPainter>
#include <QtMath>

TActivityIndicator::TActivityIndicator(QWidget *Parent)
    : QWidget(Parent)
{
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FEtape = (FEtape + 1) % NbPoints;
        update();
    });
}

void TActivityIndicator::SetAnimate(bool Valeur)
{
    if (Valeur)
        FTimer.start();
    else
        FTimer.stop();
}

QColor TActivityIndicator::IndicatorColor() const
{
    const bool sombre = DataModuleTheme()->GetEstThemeActif() && DataModuleTheme()->EstThemeSombre();
    return sombre ? QColor(Qt::white) : QColor(Qt::black);
}

QSize TActivityIndicator::sizeHint() const
{
    return {32, 32};
}

void TActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    const double cote = qMin(width(), height());
    const double rayonPoint = cote / 10;
    // The ring is drawn in by one dot radius so that the dots stay inside: a side of 32 gives dots
    // of 3.2 on a ring of 12.8, reaching exactly 16.
    const double rayon = cote / 2 - rayonPoint;
    const QPointF centre = QRectF(rect()).center();
    QColor couleur = IndicatorColor();
    for (int i = 0; i < NbPoints; ++i) {
        // The brightest dot leads, the others fade behind it.
        const int retard = (FEtape - i + NbPoints) % NbPoints;
        // Opacity runs from 1.0 for the leading dot to 0.2 for the last. With step 2, dot 7 lags
        // by 3 and gets about 0.66.
        couleur.setAlphaF(1.0 - 0.8 * retard / (NbPoints - 1));
        peintre.setBrush(couleur);
        // The quarter turn taken off puts dot 0 at the top; since y grows downwards, the dots
        // follow clockwise.
        const double angle = 2 * M_PI * i / NbPoints - M_PI / 2;
        peintre.drawEllipse(centre + QPointF(rayon * qCos(angle), rayon * qSin(angle)), rayonPoint,
                            rayonPoint);
    }
}
