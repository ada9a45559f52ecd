/*
 * Turns a list of strings into report pages, drawing as it goes. MettreEnPage empties the report,
 * walks the lines once and moves a vertical cursor down the page; a lambda opens each page, draws
 * its title, rule and footer, and puts the cursor back at the top. Couper wraps a line beforehand,
 * so the cursor moves piece by piece. Positions are in tenths of a millimetre, while text widths
 * and the painter's own rule are in pixels, hence the conversions between the two.
 */
#include "platform/report/MiseEnPageTexte.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "platform/report/Rapport.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Margins, band heights and gaps, in tenths of a millimetre.
constexpr double kMargeGauche = 150;
constexpr double kMargeDroite = 150;
constexpr double kMargeHaut = 120;
constexpr double kMargeBas = 120;
constexpr double kHauteurEntete = 120;
constexpr double kHauteurPied = 80;

QFont Police(double Points, bool Gras = false)
{
    QFont police(u"Liberation Sans"_s);
    police.setStyleHint(QFont::SansSerif);
    police.setPointSizeF(Points);
    police.setBold(Gras);
    return police;
}

// Splits a line into pieces no wider than Largeur (pixels), at blanks when a piece holds one.
QStringList Couper(const QString &Ligne, const QFontMetricsF &Mesures, double Largeur)
{
    if (Mesures.horizontalAdvance(Ligne) <= Largeur)
        return {Ligne};
    QStringList morceaux;
    QString reste = Ligne;
    while (!reste.isEmpty() && Mesures.horizontalAdvance(reste) > Largeur) {
        // One character is taken even when it alone exceeds Largeur, so each pass shortens the
        // rest and the loop ends.
        qsizetype n = 1;
        double largeur = Mesures.horizontalAdvance(reste.at(0));
        while (n < reste.size()) {
            const double suivant = largeur + Mesures.horizontalAdvance(reste.at(n));
            if (suivant > Largeur)
                break;
            largeur = suivant;
            ++n;
        }
        // The search looks one character past the piece, so a blank right after it counts: for
        // "abc def" with n = 3 the cut falls after "abc" and that blank is dropped. A blank at
        // index 0 would give an empty piece, so the cut is then made at n.
        const qsizetype blanc = reste.left(n + 1).lastIndexOf(u' ');
        const qsizetype coupure = blanc > 0 ? blanc : n;
        morceaux.append(reste.left(coupure));
        reste = reste.mid(coupure);
        if (blanc > 0)
            reste.remove(0, 1);
    }
    if (!reste.isEmpty())
        morceaux.append(reste);
    return morceaux;
}

} // namespace

namespace MiseEnPageTexte {

void MettreEnPage(TRapport &Rapport, const QString &Titre, const QStringList &Lignes, const QDateTime &Moment)
{
    Rapport.Vider();
    Rapport.SetTitre(Titre);
    const QFont policeTitre = Police(14, true);
    const QFont policeLigne = Police(10);
    const QFont policePied = Police(8);
    const QPicture mesure;
    const QFontMetricsF mesures(Rapport::PoliceEnregistrement(policeLigne), &mesure);
    const double hauteurLigne = Rapport::VersDixiemes(mesures.lineSpacing());
    const double largeurTexte = Rapport::VersPixels(Rapport.LargeurPapier() - kMargeGauche - kMargeDroite);
    const double haut = kMargeHaut + kHauteurEntete;
    // On paper 2970 high, the lines run from 240 down to 2770.
    const double bas = Rapport.HauteurPapier() - kMargeBas - kHauteurPied;
    const QString date = Conversions::FormatDateTime(u"dd/mm/yyyy"_s, DateSerial::FromQDateTime(Moment));
    const QString heure = Conversions::FormatDateTime(u"hh:nn:ss"_s, DateSerial::FromQDateTime(Moment));

    int numeroPage = 0;
    double y = 0;
    const auto nouvellePage = [&] {
        QPainter &painter = Rapport.CommencerPage();
        ++numeroPage;
        Rapport.EcrireTexte(Rapport.LargeurPapier() / 2.0, kMargeHaut, policeTitre, Titre, Qt::AlignHCenter);
        painter.setPen(QPen(Qt::black, 0));
        const double yTrait = Rapport::VersPixels(haut - 30);
        painter.drawLine(QPointF(Rapport::VersPixels(kMargeGauche), yTrait),
                         QPointF(Rapport::VersPixels(Rapport.LargeurPapier() - kMargeDroite), yTrait));
        const double yPied = Rapport.HauteurPapier() - kMargeBas - kHauteurPied + 30;
        Rapport.EcrireTexte(kMargeGauche, yPied, policePied, date + u" - "_s + heure);
        Rapport.EcrireTexte(Rapport.LargeurPapier() - kMargeDroite, yPied, policePied,
                            u"Page - "_s + QString::number(numeroPage), Qt::AlignRight);
        y = haut;
    };

    // Opened before the loop, so an empty list still gives one page with its title and footer.
    nouvellePage();
    bool sautDemande = false;
    for (const QString &ligne : Lignes) {
        if (ligne.trimmed() == SautDePage) {
            // The break is only remembered: several marks in a row make a single one, and a mark
            // after the last line adds no empty page.
            sautDemande = true;
            continue;
        }
        if (sautDemande) {
            nouvellePage();
            sautDemande = false;
        }
        // An empty line comes back as one empty piece, so it keeps its height although nothing is
        // drawn for it.
        for (const QString &morceau : Couper(ligne, mesures, largeurTexte)) {
            if (y + hauteurLigne > bas)
                nouvellePage();
            if (!morceau.trimmed().isEmpty())
                Rapport.EcrireTexte(kMargeGauche, y, policeLigne, morceau);
            y += hauteurLigne;
        }
    }
    Rapport.TerminerPage();
}

} // namespace MiseEnPageTexte
