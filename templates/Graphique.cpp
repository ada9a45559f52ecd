// The chart element: its series buffer, the points taken from the band's fields and the drawing
// through Qt Charts.
#include "base/CodePages.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/Elements.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPicture>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Marks the start of each series in the buffer text. After it come name, type, marks, colour and
// fields, parted by ';', so "ÿVentes;0;V;255;CA" is a series of type 0 with marks 'V' and colour
// 255.
constexpr QChar kDebutSerie(0xFF);
// Counted in bytes after conversion to the ANSI code page, not in characters.
constexpr int kTailleBuffer = 4096;

} // namespace

TCChart::TCChart()
{
    Width = 400;
    Height = 250;
    Series = QByteArray(kTailleBuffer, '\0');
}

// A list set beforehand is kept; the band's children serve only as a fallback when the chart has
// none.
void TCChart::SetBandeMere(TCBande *Bande)
{
    TCComposant::SetBandeMere(Bande);
    if (!FListeComposants && Bande)
        SetListeComposants(&Bande->ComposantsEnfants());
}

void TCChart::SetListeComposants(TListeComposants *Liste)
{
    FListeComposants = Liste;
    // The fields of a band being read may not all be there yet: a failing rebuild waits for the print.
    try {
        MAJSeries();
    } catch (const EMoteurImpression &) {
    }
}

// Series holds the fixed-size, zero-padded bytes and FTmpBuf their decoded text, which the series
// methods parse. An overlong text throws before either changes. FPoints is not rebuilt here:
// AjouterSerie and EffacerSerie call MAJSeries afterwards.
void TCChart::SetBuffer(const QString &Texte)
{
    const QByteArray octets = CodePage::ToAnsi(Texte);
    if (octets.size() > kTailleBuffer)
        throw EMoteurImpression(TCodeErreur::ceAutreErreur,
                                u"Séries du graphique trop longues (%1 octets au plus)"_s.arg(kTailleBuffer));
    Series = QByteArray(kTailleBuffer, '\0');
    Series.replace(0, octets.size(), octets);
    // FTmpBuf is decoded back from the bytes instead of copied from Texte, so it shows what the
    // code page could really hold. A text of exactly 4096 bytes leaves no zero, and then nothing
    // is cut.
    QByteArray lu = Series;
    if (const qsizetype zero = lu.indexOf('\0'); zero >= 0)
        lu.truncate(zero);
    FTmpBuf = CodePage::FromAnsi(lu);
}

// Gives the position of the start mark of series Numero, counted from 1, and the position just
// past its end, which is the next mark or the end of the text. The first value is -1 when there is
// no such series.
std::pair<qsizetype, qsizetype> TCChart::BornesSerie(int Numero) const
{
    qsizetype debut = -1;
    int n = 0;
    for (qsizetype i = 0; i < FTmpBuf.size(); ++i) {
        if (FTmpBuf.at(i) != kDebutSerie)
            continue;
        if (++n == Numero)
            debut = i;
        else if (n == Numero + 1)
            return {debut, i};
    }
    return {debut, debut < 0 ? -1 : FTmpBuf.size()};
}

// A missing series or an empty name gives a default TCSerie. Missing or unreadable numbers become
// 0.
TCSerie TCChart::LSeries(int Numero) const
{
    TCSerie serie;
    const auto [debut, fin] = BornesSerie(Numero);
    if (debut < 0)
        return serie;
    const QString texte = FTmpBuf.mid(debut + 1, fin - debut - 1);
    const QStringList parties = texte.split(u';');
    serie.NomSerie = parties.value(0);
    if (serie.NomSerie.isEmpty())
        return serie;
    serie.TypeSerie = static_cast<std::uint8_t>(parties.value(1).toInt());
    serie.Marques = parties.value(2).isEmpty() ? QChar() : parties.value(2).at(0);
    serie.Couleur = parties.value(3).toInt();
    // Champs is the last part and may itself contain ';', so everything from the fifth part on is
    // joined again.
    serie.Champs = parties.size() > 4 ? parties.mid(4).join(u';') : QString();
    return serie;
}

// Inverse of LSeries. Nothing is escaped, so only Champs may contain ';'.
QString TCChart::CoderSerie(const TCSerie &Serie)
{
    // The colour is written as a signed 32-bit number because LSeries reads it with toInt, which
    // would give 0 for anything above 2147483647.
    return kDebutSerie + Serie.NomSerie + u';' + QString::number(Serie.TypeSerie) + u';' +
           (Serie.Marques.isNull() ? QString() : QString(Serie.Marques)) + u';' +
           QString::number(static_cast<std::int32_t>(Serie.Couleur)) + u';' + Serie.Champs;
}

// Encodes all the series again with the given one in place of number Numero; a number outside 1 to
// NbSeries() is ignored.
void TCChart::ESeries(int Numero, const TCSerie &Serie)
{
    const int nombre = NbSeries();
    if (Numero < 1 || Numero > nombre)
        return;
    QString texte;
    for (int i = 1; i <= nombre; ++i)
        texte += CoderSerie(i == Numero ? Serie : LSeries(i));
    SetBuffer(texte);
}

void TCChart::AjouterSerie(const TCSerie &Serie)
{
    SetBuffer(FTmpBuf + CoderSerie(Serie));
    MAJSeries();
}

void TCChart::EffacerSerie(int Numero)
{
    const auto [debut, fin] = BornesSerie(Numero);
    if (debut < 0)
        return;
    // For the last series fin is the text's length, so the second piece is empty.
    SetBuffer(FTmpBuf.left(debut) + FTmpBuf.mid(fin));
    MAJSeries();
}

int TCChart::RechercherSerie(const QString &Nom) const
{
    for (int i = 1; i <= NbSeries(); ++i)
        if (LSeries(i).NomSerie == Nom)
            return i;
    return -1;
}

// The first field with that code decides. No list, no such field or a failed conversion all count
// as 0, so one bad value does not stop the drawing; only the failed conversion is logged.
double TCChart::ValeurRubrique(const QString &Code) const
{
    if (!FListeComposants)
        return 0;
    for (TCComposant *composant : FListeComposants->Elements()) {
        TCChampDynamique *champ = composant->ChampDynamique();
        if (!champ || champ->Code != Code)
            continue;
        try {
            return champ->EnDecimal();
        } catch (const Exception &) {
            QELLog::Signaler(u"Rubrique %1 non convertible pour le graphique"_s.arg(Code));
            return 0;
        }
    }
    return 0;
}

// Rebuilds FPoints from the buffer and the current field values. A type above 2 throws and leaves
// only the points of the series before it.
void TCChart::MAJSeries()
{
    FPoints.clear();
    for (int i = 1; i <= NbSeries(); ++i) {
        const TCSerie serie = LSeries(i);
        if (serie.TypeSerie > 2)
            throw EMoteurImpression(TCodeErreur::ceAutreErreur, u"Type de série graphique non correct !"_s);
        QList<TPointSerie> points;
        if (FListeComposants && !serie.Champs.isEmpty()) {
            // Entries are parted by '\'. In CA;"Ventes" the quote is at index 3: the label is what
            // follows it less the closing quote, Ventes, and the code is the first 2 characters,
            // CA, without the separator.
            for (const QString &entree : serie.Champs.split(u'\\')) {
                const qsizetype guillemet = entree.indexOf(u'"');
                TPointSerie point;
                if (guillemet < 0) {
                    point.Libelle = entree.left(entree.size() - 1);
                    point.Valeur = ValeurRubrique(entree);
                } else {
                    // chopped must not remove more than the string holds, hence the test for a
                    // quote that ends the entry.
                    point.Libelle = entree.mid(guillemet + 1).chopped(entree.size() > guillemet + 1 ? 1 : 0);
                    // A quote at index 0 would give left(-1), which returns the whole entry; the
                    // maximum makes the code empty instead.
                    point.Valeur = ValeurRubrique(entree.left(std::max<qsizetype>(0, guillemet - 1)));
                }
                points << point;
            }
        }
        // Added even when empty, so that FPoints.at(i) stays paired with series i + 1, as Dessiner
        // expects.
        FPoints << points;
    }
}

void TCChart::Dessiner(QPainter &Painter, const QRectF &R) const
{
    if (CouleurFond == clWhite)
        Painter.fillRect(R, Qt::white);
    // Qt Charts draws through the graphics view, which needs a widgets application; a program
    // without one gets the chart's frame and title.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Painter.setPen(Qt::black);
        Painter.drawRect(R.adjusted(0, 0, -1, -1));
        Painter.drawText(R, Qt::AlignHCenter | Qt::AlignTop, Titre);
        return;
    }
    QGraphicsScene scene;
    auto *chart = new QChart;
    // The scene takes ownership of the chart, and the chart of its series and axes, so all are
    // freed when the local scene goes.
    scene.addItem(chart);
    // The scene is rendered once, straight away, so an animation would be caught at its start.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(Titre);
    QFont policeTitre = chart->titleFont();
    policeTitre.setPointSize(12);
    chart->setTitleFont(policeTitre);
    chart->setTitleBrush(Qt::black);
    chart->setBackgroundBrush(CouleursPage::VersQColor(CouleurFond));
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setPlotAreaBackgroundBrush(CouleursPage::VersQColor(CouleurGraphe));
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setVisible(Legende);
    chart->legend()->setLabelColor(Qt::black);
    QStringList categories;
    QBarSeries *barres = nullptr;
    QList<QLineSeries *> lignes;
    for (int i = 0; i < FPoints.size(); ++i) {
        const TCSerie serie = LSeries(i + 1);
        const QList<TPointSerie> &points = FPoints.at(i);
        for (const TPointSerie &p : points) {
            // Labels are gathered once each, in the order first met.
            if (!categories.contains(p.Libelle))
                categories << p.Libelle;
        }
        if (serie.TypeSerie == 0) {
            // All bar series share one QBarSeries, one set each, so their bars stand side by side.
            // The label switch belongs to it, so the last bar series sets it for all.
            if (!barres) {
                barres = new QBarSeries;
                chart->addSeries(barres);
            }
            auto *ensemble = new QBarSet(serie.NomSerie);
            for (const TPointSerie &p : points)
                *ensemble << p.Valeur;
            barres->append(ensemble);
            barres->setLabelsVisible(serie.Marques == u'V');
        } else if (serie.TypeSerie == 1) {
            auto *secteurs = new QPieSeries;
            secteurs->setName(serie.NomSerie);
            for (const TPointSerie &p : points)
                secteurs->append(p.Libelle, p.Valeur);
            secteurs->setLabelsVisible(serie.Marques == u'V');
            chart->addSeries(secteurs);
        } else {
            auto *ligne = new QLineSeries;
            ligne->setName(serie.NomSerie);
            ligne->setColor(CouleursPage::VersQColor(serie.Couleur));
            // A category axis centres label n on x = n, so the point's index puts the third point,
            // x = 2, over the third label.
            for (qsizetype n = 0; n < points.size(); ++n)
                ligne->append(double(n), points.at(n).Valeur);
            ligne->setPointsVisible(serie.Marques == u'V');
            chart->addSeries(ligne);
            lignes << ligne;
        }
    }
    // Pies use no axes, so a chart made only of pies gets none.
    if (barres || !lignes.isEmpty()) {
        auto *axeX = new QBarCategoryAxis;
        axeX->append(categories);
        axeX->setGridLineVisible(false);
        axeX->setLabelsColor(Qt::black);
        auto *axeY = new QValueAxis;
        const auto [minimum, maximum] = PlageValeurs();
        axeY->setRange(minimum, maximum);
        axeY->setGridLineVisible(false);
        axeY->setLabelsColor(Qt::black);
        chart->addAxis(axeX, Qt::AlignBottom);
        chart->addAxis(axeY, Qt::AlignLeft);
        // A series can only be attached to axes already added to the chart, so this comes after
        // addAxis.
        for (QAbstractSeries *serie : chart->series()) {
            if (serie->type() == QAbstractSeries::SeriesTypePie)
                continue;
            serie->attachAxis(axeX);
            serie->attachAxis(axeY);
        }
    }
    chart->setGeometry(QRectF(0, 0, R.width(), R.height()));
    scene.setSceneRect(0, 0, R.width(), R.height());
    scene.render(&Painter, R, QRectF(0, 0, R.width(), R.height()));
}

// The range always includes 0 and leaves a tenth beyond each extreme: values from -50 to 200 give
// about -55 to 220. With no points or only zeros it is 0 to 1, as an axis needs some height.
std::pair<double, double> TCChart::PlageValeurs() const
{
    double minimum = 0;
    double maximum = 0;
    for (const QList<TPointSerie> &points : FPoints)
        for (const TPointSerie &p : points) {
            minimum = std::min(minimum, p.Valeur);
            maximum = std::max(maximum, p.Valeur);
        }
    if (minimum == 0 && maximum == 0)
        return {0, 1};
    return {minimum * 1.1, maximum * 1.1};
}

TRect TCChart::Imprime(TDestinationImpression Destination)
{
    const TRect r = TCComposant::Imprime(Destination);
    TCanvas *canvas = CanvasImpression(Destination);
    if (!canvas)
        throw EMoteurImpression(TCodeErreur::ceAutreErreur, u"Canvas non défini pour cette destination !"_s);
    // The chart is laid out at one and a half times its size, so the default 400 x 250 gives 600 x
    // 375.
    const QSize taille(static_cast<int>(std::nearbyint(1.5 * Width)),
                       static_cast<int>(std::nearbyint(1.5 * Height)));
    QPicture image;
    {
        // The inner block ends the painter, which completes the recording, before the picture is
        // handed to the canvas.
        QPainter painter(&image);
        Dessiner(painter, QRectF(0, 0, taille.width(), taille.height()));
    }
    canvas->DessinerPage({r.Left, r.Top, AjouterCoordonnees(r.Right, 1), AjouterCoordonnees(r.Bottom, 1)},
                         image, taille);
    return r;
}
