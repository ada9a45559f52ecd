// Rectangles and canvases per destination, the device operations, the print-to-file device, and a
// hand-written template drawn into a page picture, a PNG and a PDF through the devices.
#include "tests/templates/FabriqueMQT.h"

#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/FichierMQT.h"
#include "templates/ImpressionMQT.h"
#include "templates/ImprimanteFichier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using FabriqueMQT::CodeDe;
using FabriqueMQT::TBloc;

namespace {

// The tests below write into this one folder, so their file names must stay distinct: propre.pdf,
// pages.mqt1 and its neighbours, and the rendu files.
QString Dossier()
{
    return TestSupport::ProcessFolder();
}

} // namespace

TEST(SortiesTest, RectanglePerDestination)
{
    TCLabel label;
    label.SetBoundsRect({10, 20, 748, 60});
    const TRect sansBord{10, 20, 747, 59};
    // The qualified call runs the base class's Imprime even where TCLabel has its own. The
    // rectangle's right and bottom come back one less than the bounds: 748 gives 747 and 60 gives
    // 59.
    EXPECT_EQ(label.TCComposant::Imprime(TDestinationImpression::diPrevu), sansBord);
    EXPECT_EQ(label.TCComposant::Imprime(TDestinationImpression::diFichiers), sansBord);

    QString message;
    // The PDF destination needs the component's print engine, so asking for a rectangle before one
    // is assigned is an error with its own message.
    EXPECT_EQ(CodeDe([&] { label.TCComposant::Imprime(TDestinationImpression::diPDF); }, &message),
              TCodeErreur::ceAutreErreur);
    EXPECT_EQ(message, u"Erreur du moteur d'impression (\"ImpressionMQT\" non assigné !) !"_s);
    TImpressionMQT moteur;
    label.ImpressionMQT = &moteur;
    // The PDF rectangle is the preview one moved by 23 on both axes for the margin: 10, 20, 747,
    // 59 becomes 33, 43, 770, 82.
    EXPECT_EQ(label.TCComposant::Imprime(TDestinationImpression::diPDF), (TRect{33, 43, 770, 82}));

    EXPECT_EQ(CodeDe([&] { label.CanvasImpression(TDestinationImpression::diFenModif); }, &message),
              TCodeErreur::ceAutreErreur);
    EXPECT_EQ(message, u"Erreur du moteur d'impression (Canvas non défini pour cette destination !) !"_s);
}

// The operations take the destination as an argument and refuse diFichiers and diEMF with the
// general error code. For an accepted one the order is begin, draw, new page, then end or cancel.
TEST(SortiesTest, DeviceOperationsKnowFourDestinations)
{
    QString message;
    EXPECT_EQ(CodeDe(
                  [&] {
                      Peripheriques::DebuterImpression(TDestinationImpression::diFichiers,
                                                       TOrientationPage::Portrait, u"x"_s);
                  },
                  &message),
              TCodeErreur::ceAutreErreur);
    EXPECT_EQ(message,
              u"Erreur du moteur d'impression (La destination d'impression n'est pas correcte (2) !) !"_s);
    EXPECT_EQ(CodeDe([] { Peripheriques::ImpressionEnCours(TDestinationImpression::diEMF); }),
              TCodeErreur::ceAutreErreur);

    Peripheriques::DebuterImpression(TDestinationImpression::diNeant, TOrientationPage::Paysage, u"x"_s);
    EXPECT_TRUE(Peripheriques::ImpressionEnCours(TDestinationImpression::diNeant));
    EXPECT_EQ(Peripheriques::OrientationImpression(TDestinationImpression::diNeant),
              TOrientationPage::Paysage);
    // Beginning the print has already opened page one, so this single call makes the count 2. The
    // count can still be read after the print has ended.
    Peripheriques::NouvellePageImpression(TDestinationImpression::diNeant);
    Peripheriques::TerminerImpression(TDestinationImpression::diNeant);
    EXPECT_FALSE(Peripheriques::ImpressionEnCours(TDestinationImpression::diNeant));
    EXPECT_EQ(Peripheriques::Vignette().PageCount(), 2);

    // An engine's own PDF device, apart from the program-wide one.
    TPeripheriquePDF propre;
    propre.FichierSortie = Dossier() + u"/propre.pdf"_s;
    Peripheriques::DebuterImpression(TDestinationImpression::diPDF, TOrientationPage::Portrait, u"x"_s,
                                     &propre);
    EXPECT_TRUE(Peripheriques::ImpressionEnCours(TDestinationImpression::diPDF, &propre));
    // Without a device argument the question goes to the program-wide PDF device, which was not
    // started; the two keep separate states.
    EXPECT_FALSE(Peripheriques::ImpressionEnCours(TDestinationImpression::diPDF));
    // Cancelling ends the print and leaves no output file behind, unlike a normal end.
    Peripheriques::AnnulerImpression(TDestinationImpression::diPDF, &propre);
    EXPECT_FALSE(propre.Printing());
    EXPECT_FALSE(QFile::exists(propre.FichierSortie));
    EXPECT_TRUE(Peripheriques::PDF().FichierSortie.endsWith(u"/defaut.pdf"_s));
}

// One document becomes a series of files named after the base with .mqt and the page number,
// starting at 1. Each of them is a full template that ChargerFichierEtat can read back.
TEST(SortiesTest, PrintToFileWritesOneTemplatePerPage)
{
    TIVFImprimante imprimante;
    // Before a first document the page count is -1, which tells "nothing printed" apart from zero
    // pages.
    EXPECT_EQ(imprimante.NbPages, -1);
    TEnregHeader header = TEnregHeader::Nouveau();
    header.NomEtat = u"Bulletin"_s;
    const QString base = Dossier() + u"/pages"_s;
    // A page file of an earlier, longer run stays.
    QFile ancienne(base + u".mqt3"_s);
    ASSERT_TRUE(ancienne.open(QIODevice::WriteOnly));
    ancienne.write("ancien");
    ancienne.close();

    TCBande bande;
    bande.SetBoundsRect({0, 0, 748, 1078});
    TCDyna champ;
    champ.Code = u"NOM"_s;
    champ.SetBoundsRect({10, 10, 110, 30});
    imprimante.DebutDocument(base, header);
    champ.Caption = u"Dupont"_s;
    imprimante.Imprimer(bande);
    imprimante.Imprimer(champ);
    imprimante.NouvellePage();
    // The same field object is printed again with another caption, so page two must carry the
    // value the field has at that moment.
    champ.Caption = u"Martin"_s;
    imprimante.Imprimer(bande);
    imprimante.Imprimer(champ);
    imprimante.FinDocument();
    EXPECT_EQ(imprimante.NbPages, 2);
    // The sum is 2105 bytes: 1527 ahead of the records, then one byte before the band's 90 and one
    // before the field's 486. A change to the record layout shows here first.
    EXPECT_EQ(QFileInfo(base + u".mqt1"_s).size(), 1527 + 1 + 90 + 1 + 486);
    // Six bytes is the length of "ancien": a two-page run did not touch the third file.
    EXPECT_EQ(QFileInfo(base + u".mqt3"_s).size(), 6);

    TListeBandes bandes;
    TListeComposants composants;
    // Loading fills both lists and returns the header. The printed caption comes back as the
    // field's Valeur, and LComposant counts from 1.
    const TEnregHeader relu = ChargerFichierEtat(base + u".mqt2"_s, bandes, QString(), composants);
    EXPECT_EQ(relu.NomEtat, u"Bulletin"_s);
    ASSERT_EQ(composants.NbComposants(), 1);
    EXPECT_EQ(static_cast<TCDyna *>(composants.LComposant(1))->Valeur, u"Martin"_s);
    // The link from a field to its band is rebuilt on loading and points at the object in the list
    // just filled.
    EXPECT_EQ(composants.LComposant(1)->GetBandeMere(), bandes.LComposant(1));
    LibererModele(bandes, composants);

    TIVFImprimante impossible;
    // A missing folder is reported when the document begins, before a component is printed.
    EXPECT_THROW(impossible.DebutDocument(Dossier() + u"/absent/x"_s, header), EInOutError);
}

TEST(SortiesTest, AHandWrittenTemplateIsDrawnToPngAndPdf)
{
    QByteArray octets = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete(u"Rendu"_s);
    // The bounds take the first 16 bytes of the block, so the next value, here the band's colour,
    // starts at offset 16.
    octets += FabriqueMQT::Enreg(5, TBloc(90).Bornes(0, 0, 0, 748, 1078).Entier(16, 0xF0F0F0).Octets);
    octets += FabriqueMQT::Enreg(1, TBloc(322)
                                        .Bornes(0, 40, 40, 400, 70)
                                        .Chaine(16, u"Bulletin de paie"_s)
                                        .Octet(272, 1)
                                        .Entier(274, 0xFFFFFF)
                                        .Fonte(278, 1, u"Liberation Sans"_s, 16, 0x000000)
                                        .Octets);
    // Colours are stored with red in the low byte: 0xFF0000 is drawn blue here and 0x0000FF red in
    // the next record, as the pixel checks below confirm.
    octets += FabriqueMQT::Enreg(
        2, TBloc(31).Bornes(0, 40, 100, 700, 300).Entier(17, 2).Octet(16, 1).Entier(26, 0xFF0000).Octets);
    octets += FabriqueMQT::Enreg(
        2, TBloc(31).Bornes(0, 100, 400, 300, 600).Entier(17, 1).Octet(25, 2).Entier(21, 0x0000FF).Octets);
    const QString modele = Dossier() + u"/rendu.mqt"_s;
    {
        // The inner block closes the file, so its bytes are on disk before the loader opens it.
        QFile fichier(modele);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(octets);
    }
    TListeBandes bandes;
    TListeComposants composants;
    ChargerFichierEtat(modele, bandes, QString(), composants);

    Peripheriques::DebuterImpression(TDestinationImpression::diPrevu, TOrientationPage::Portrait, u"Rendu"_s);
    // Bands go first because this one fills the whole 748 by 1078 page; drawn last, its grey would
    // cover the components.
    for (TCComposant *bande : bandes.Elements())
        bande->Imprime(TDestinationImpression::diPrevu);
    for (TCComposant *composant : composants.Elements())
        composant->Imprime(TDestinationImpression::diPrevu);
    Peripheriques::TerminerImpression(TDestinationImpression::diPrevu);
    ASSERT_EQ(Peripheriques::Apercu().PageCount(), 1);
    // The page image has one pixel per template unit, so the points checked below are plain
    // template coordinates. For example 200, 500 is the centre of the ellipse's bounds 100, 400,
    // 300, 600.
    const QImage image = Peripheriques::Apercu().ImagePage(1);
    const QString png = Dossier() + u"/rendu.png"_s;
    ASSERT_TRUE(image.save(png));
    EXPECT_EQ(image.pixel(20, 20), qRgb(0xF0, 0xF0, 0xF0)) << "the band's colour";
    EXPECT_EQ(image.pixel(40, 150), qRgb(0, 0, 255)) << "the blue outline, inside the frame";
    EXPECT_EQ(image.pixel(200, 500), qRgb(255, 0, 0)) << "the red ellipse";

    TImpressionMQT moteur;
    TPeripheriquePDF pdf;
    moteur.PeripheriquePDF = &pdf;
    pdf.FichierSortie = Dossier() + u"/rendu.pdf"_s;
    // Bands and components both need the engine before they are drawn to PDF, as that destination
    // is refused without one. The engine in turn leads them to this test's own device.
    for (TCComposant *composant : composants.Elements())
        composant->ImpressionMQT = &moteur;
    for (TCComposant *bande : bandes.Elements())
        bande->ImpressionMQT = &moteur;
    Peripheriques::DebuterImpression(TDestinationImpression::diPDF, TOrientationPage::Portrait, u"Rendu"_s,
                                     &pdf);
    for (TCComposant *bande : bandes.Elements())
        bande->Imprime(TDestinationImpression::diPDF);
    for (TCComposant *composant : composants.Elements())
        composant->Imprime(TDestinationImpression::diPDF);
    // The recorded page too, played into the second page's margins.
    Peripheriques::NouvellePageImpression(TDestinationImpression::diPDF, &pdf);
    // The target is the page's own size, 748 by 1078, shifted by the 23 margin, so the recording
    // is replayed without scaling.
    pdf.Canvas()->DessinerPage({23, 23, 23 + 748, 23 + 1078}, Peripheriques::Apercu().Page(1),
                               QSize(748, 1078));
    Peripheriques::TerminerImpression(TDestinationImpression::diPDF, &pdf);
    // The lists' components are released once the last drawing is done; the recorded page no
    // longer needs them.
    LibererModele(bandes, composants);

    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {pdf.FichierSortie, u"-"_s});
    // This also fails when pdftotext is not installed, since a process that did not start cannot
    // finish. The dash argument sends the text to standard output.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texte = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // One occurrence comes from the component drawn on page one, the other from the replayed
    // recording on page two, so both routes keep the text as text and not as a picture.
    EXPECT_EQ(texte.count(u"Bulletin de paie"_s), 2) << qPrintable(texte);
}
