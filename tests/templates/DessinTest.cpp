// What each element draws, traced figure by figure on a recording canvas: texts (lines, wrapping,
// truncation, the thumbnail's line, angles), figures, the end-of-detail line, pictures, documents and
// buttons.
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/ImpressionMQT.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// An engine whose elements draw on a recording canvas.
struct TTrace
{
    TCanvasEnregistreur Canvas;
    TImpressionMQT Moteur;
    TTrace() { Moteur.CanvasTrace = &Canvas; }
    template<class T>
    void Attacher(T &Element)
    {
        Element.ImpressionMQT = &Moteur;
    }
    QStringList Textes() const
    {
        QStringList textes;
        for (const QString &ligne : Canvas.Journal())
            if (ligne.startsWith(u"Texte "_s))
                textes << ligne;
        return textes;
    }
};

// The text between the last pair of double quotes of a traced line.
QString TexteDe(const QString &Ligne)
{
    const qsizetype fin = Ligne.lastIndexOf(u'"');
    const qsizetype debut = Ligne.lastIndexOf(u'"', fin - 1);
    return Ligne.mid(debut + 1, fin - debut - 1);
}

// The top-left corner of a traced text's cell.
QPoint CoinDe(const QString &Ligne)
{
    const QStringList mots = Ligne.split(u' ');
    return QPoint(mots.value(1).toInt(), mots.value(2).toInt());
}

} // namespace

TEST(DessinTest, AnglesAreKeptBetweenMinus179And180)
{
    const struct
    {
        int Donne, Garde;
    } cas[] = {{370, 10}, {-190, 170}, {-180, 180}, {180, 180}, {-179, -179}, {720, 0}, {-90, -90}};
    for (const auto &c : cas) {
        TCXLabel label;
        label.SetAngle(c.Donne);
        EXPECT_EQ(label.Angle(), c.Garde) << c.Donne;
    }
}

TEST(DessinTest, AQuarterTurnedLabelStandsUpFromItsBottomLeft)
{
    TTrace trace;
    TCXLabel label;
    label.Caption = u"Tampon vertical"_s;
    label.SetAngle(90);
    trace.Canvas.Font = label.Font;
    const QSize texte = trace.Canvas.TextExtent(label.Caption);
    label.DessinerTexteOriente(trace.Canvas, 0, 0, true);
    EXPECT_EQ(label.Width, texte.height());
    EXPECT_EQ(label.Height, texte.width());
    ASSERT_EQ(trace.Textes().size(), 1);
    EXPECT_EQ(CoinDe(trace.Textes().first()), QPoint(0, texte.width()));
    EXPECT_TRUE(trace.Textes().first().contains(u"angle 90"_s)) << trace.Textes().first().toStdString();

    // With relief a grey copy one pixel right and down comes first; an opaque label fills its box.
    trace.Canvas.Vider();
    label.Relief = true;
    label.Transparent = false;
    label.Color = clYellow;
    label.DessinerTexteOriente(trace.Canvas, 10, 20, false);
    const QStringList journal = trace.Canvas.Journal();
    ASSERT_EQ(journal.size(), 3);
    EXPECT_TRUE(
        journal[0].startsWith(u"Remplir 10 20 %1 %2"_s.arg(texte.height() + 1).arg(texte.width() + 1)))
        << journal[0].toStdString();
    EXPECT_TRUE(journal[1].contains(u"#808080"_s));
    EXPECT_EQ(CoinDe(journal[1]), QPoint(11, 21 + texte.width()));
    EXPECT_EQ(CoinDe(journal[2]), QPoint(10, 20 + texte.width()));
}

TEST(DessinTest, TextLinesAreCutWrappedAndAligned)
{
    TTrace trace;
    TCLabel label;
    trace.Attacher(label);
    label.AutoSize = false;
    label.SetBoundsRect({100, 50, 160, 150});
    // An empty line advances by one line height, drawn as a blank.
    label.Caption = u"Un\r\n\r\nTrois"_s;
    label.Imprime(TDestinationImpression::diPrevu);
    QStringList textes = trace.Textes();
    ASSERT_EQ(textes.size(), 3);
    const int h = trace.Canvas.TextHeight(u"Tj"_s);
    EXPECT_EQ(TexteDe(textes[1]), u" "_s);
    EXPECT_EQ(CoinDe(textes[2]), QPoint(100, 50 + 2 * h));

    // Too wide for the rectangle: a right-aligned line keeps its last characters, a left one its first.
    label.Caption = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
    for (const std::uint8_t alignement : {std::uint8_t(0), std::uint8_t(1)}) {
        trace.Canvas.Vider();
        label.Alignment = alignement;
        label.Imprime(TDestinationImpression::diPrevu);
        const QString ecrit = TexteDe(trace.Textes().value(0));
        ASSERT_FALSE(ecrit.isEmpty());
        EXPECT_LT(ecrit.size(), label.Caption.size());
        EXPECT_EQ(ecrit,
                  alignement == 1 ? label.Caption.right(ecrit.size()) : label.Caption.left(ecrit.size()));
    }

    // Wrapping breaks after the last space that fits; a paragraph whose first space comes too late stays
    // whole.
    label.Alignment = 0;
    label.RetourALaLigne = true;
    trace.Canvas.Font = label.Font;
    const QString phrase = u"le petit chat dort sur le mur blanc"_s;
    const QString coupe = TCLabel::CouperLignes(trace.Canvas, phrase, 60);
    EXPECT_TRUE(coupe.contains(u"\r\n"_s));
    EXPECT_EQ(QString(coupe).remove(u"\r\n"_s), phrase);
    for (const QString &ligne : coupe.split(u"\r\n"_s).mid(0, coupe.count(u"\r\n"_s)))
        EXPECT_TRUE(ligne.endsWith(u' ')) << ligne.toStdString();
    const QString mot = u"Anticonstitutionnellement encore"_s;
    EXPECT_EQ(TCLabel::CouperLignes(trace.Canvas, mot, 60), mot);

    // An invisible label draws nothing; the thumbnail gets a line at mid-height instead of the text.
    trace.Canvas.Vider();
    label.Caption = u"Texte"_s;
    label.Color = clBlack;
    label.Imprime(TDestinationImpression::diPrevu);
    EXPECT_TRUE(trace.Canvas.Journal().isEmpty());
    label.Color = clWhite;
    label.Imprime(TDestinationImpression::diNeant);
    ASSERT_EQ(trace.Canvas.Journal().size(), 1);
    EXPECT_TRUE(trace.Canvas.Journal()[0].startsWith(u"Ligne 116.5 99.5 142.5 99.5"_s))
        << trace.Canvas.Journal()[0].toStdString();
}

TEST(DessinTest, FiguresByKind)
{
    TTrace trace;
    const struct
    {
        TCShapeType Forme;
        QString Attendu;
    } cas[] = {
        {TCShapeType::cstVGLigne, u"Ligne 10.5 20.5 10.5 59.5"_s},
        {TCShapeType::cstVDLigne, u"Ligne 50.5 20.5 50.5 59.5"_s},
        {TCShapeType::cstHHLigne, u"Ligne 10.5 20.5 49.5 20.5"_s},
        {TCShapeType::cstHBLigne, u"Ligne 10.5 60.5 49.5 60.5"_s},
        {TCShapeType::cstGDLigne, u"Ligne 10.5 20.5 49.5 59.5"_s},
        {TCShapeType::cstDGLigne, u"Ligne 50.5 20.5 11.5 59.5"_s},
        {TCShapeType::cstHGArc, u"Arc 10.5 20.5 39 39 90 90"_s},
        {TCShapeType::cstHDArc, u"Arc 10.5 20.5 39 39 0 90"_s},
        {TCShapeType::cstBDArc, u"Arc 10.5 20.5 39 39 270 90"_s},
        {TCShapeType::cstBGArc, u"Arc 10.5 20.5 39 39 180 90"_s},
        {TCShapeType::cstEllipse, u"Ellipse 10.5 20.5 39 39"_s},
        {TCShapeType::cstRectangle, u"Rectangle 10.5 20.5 39 39"_s},
    };
    for (const auto &c : cas) {
        TCShape figure(c.Forme);
        figure.SetContour(1);
        figure.Pen.Style = TPenStyle::psSolid;
        trace.Canvas.Vider();
        figure.Dessiner(trace.Canvas, {10, 20, 50, 60}, TDestinationImpression::diPrevu);
        ASSERT_FALSE(trace.Canvas.Journal().isEmpty()) << int(c.Forme);
        EXPECT_TRUE(trace.Canvas.Journal().last().startsWith(c.Attendu))
            << int(c.Forme) << ": " << trace.Canvas.Journal().last().toStdString();
    }

    // A vertical line made 5 wide by its kind; the stored bounds still win.
    TCShape ligne;
    ligne.SetShape(TCShapeType::cstVGLigne);
    EXPECT_EQ(ligne.Width, 5);

    // Dots of a pen of width 0: one pixel every four along the bottom edge.
    TCShape points(TCShapeType::cstPoints);
    points.SetContour(0);
    trace.Canvas.Vider();
    points.Dessiner(trace.Canvas, {0, 0, 13, 5}, TDestinationImpression::diPrevu);
    EXPECT_EQ(trace.Canvas.Journal(), (QStringList{u"Remplir 0 4 1 1 pinceau plein #000000"_s,
                                                   u"Remplir 4 4 1 1 pinceau plein #000000"_s,
                                                   u"Remplir 8 4 1 1 pinceau plein #000000"_s}));

    // No contour, no outline.
    TCShape cadre;
    cadre.SetContour(0);
    trace.Canvas.Vider();
    cadre.Dessiner(trace.Canvas, {0, 0, 20, 20}, TDestinationImpression::diPrevu);
    ASSERT_EQ(trace.Canvas.Journal().size(), 1);
    EXPECT_TRUE(trace.Canvas.Journal()[0].contains(u"stylo aucun"_s))
        << trace.Canvas.Journal()[0].toStdString();
}

TEST(DessinTest, TheEndOfDetailLineMarksOnlyTheLastDetailOfAPage)
{
    TTrace trace;
    TCBande detail;
    detail.SetTypeBande(TTypeBande::tbDetail);
    TCLigneDer ligne;
    trace.Attacher(ligne);
    ligne.SetBandeMere(&detail);
    ligne.HauteurBDP = 128;
    ligne.SetBoundsRect({0, 800, 700, 805});
    // 805 + 64 + 128 = 997: another detail still fits.
    EXPECT_EQ(ligne.Imprime(TDestinationImpression::diPrevu), TRect{});
    EXPECT_TRUE(trace.Canvas.Journal().isEmpty());
    ligne.Top = 900;
    EXPECT_EQ(ligne.Imprime(TDestinationImpression::diPrevu), (TRect{0, 900, 699, 904}));
    EXPECT_FALSE(trace.Canvas.Journal().isEmpty());

    TCBande entete;
    entete.SetTypeBande(TTypeBande::tbHautDePage);
    ligne.SetBandeMere(&entete);
    EXPECT_EQ(ligne.Imprime(TDestinationImpression::diPrevu), TRect{});
}

TEST(DessinTest, MissingPicturesAndDocumentsShowTheirNameInAFrame)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/dessin"_s;
    QDir().mkpath(dossier);
    TTrace trace;
    TCImage image;
    trace.Attacher(image);
    image.DossierModele = dossier;
    image.SetBoundsRect({10, 10, 110, 60});
    image.ChargerFichier(u"C:\\Images\\absent.png"_s, false);
    EXPECT_EQ(image.Caption, u"absent.png?"_s);
    image.Imprime(TDestinationImpression::diPrevu);
    ASSERT_EQ(trace.Canvas.Journal().size(), 2);
    EXPECT_TRUE(trace.Canvas.Journal()[0].startsWith(u"Rectangle"_s));
    EXPECT_EQ(TexteDe(trace.Canvas.Journal()[1]), u"absent.png?"_s);
    EXPECT_EQ(CoinDe(trace.Canvas.Journal()[1]), QPoint(12, 12));

    // A picture that exists is stretched into the rectangle.
    QImage png(8, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dossier + u"/logo.png"_s));
    image.ChargerFichier(u"logo.png"_s, true);
    EXPECT_EQ(image.Caption, QString());
    EXPECT_EQ(image.Width, 8);
    trace.Canvas.Vider();
    image.Imprime(TDestinationImpression::diPrevu);
    ASSERT_EQ(trace.Canvas.Journal().size(), 1);
    EXPECT_TRUE(trace.Canvas.Journal()[0].startsWith(u"Image 10 10 8 4"_s))
        << trace.Canvas.Journal()[0].toStdString();

    // A document that cannot be imaged (missing here) shows its name and "?".
    TCOle ole;
    trace.Attacher(ole);
    ole.DossierModele = dossier;
    ole.SetBoundsRect({0, 0, 200, 100});
    ole.ChargerOle(u"Budget.xlsx"_s);
    EXPECT_EQ(ole.Caption, u"Budget.xlsx?"_s);
    trace.Canvas.Vider();
    ole.Imprime(TDestinationImpression::diPrevu);
    EXPECT_EQ(TexteDe(trace.Canvas.Journal().value(1)), u"Budget.xlsx?"_s);
    // Nothing on the thumbnail; the same name is not loaded twice.
    trace.Canvas.Vider();
    ole.Imprime(TDestinationImpression::diNeant);
    EXPECT_TRUE(trace.Canvas.Journal().isEmpty());

    // A button prints nothing.
    TCBouton bouton;
    trace.Attacher(bouton);
    bouton.Imprime(TDestinationImpression::diPrevu);
    EXPECT_TRUE(trace.Canvas.Journal().isEmpty());
}
