// The text form of templates that qel_modele reads and writes.
#include "tools/modele/Description.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "tests/support/CheminsEssai.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Builds templates from their text description and checks that nothing is lost on the way to the
// binary form and back, and that mistakes are reported with their line. A TDocument holds one
// template and frees its elements when destroyed, so each stage of a round trip uses its own.
// Octets writes it to memory, which lets two templates be compared byte by byte.
struct TDocument
{
    TListeBandes Bandes;
    TListeComposants Composants;
    TEnregHeader Header;
    ~TDocument() { LibererModele(Bandes, Composants); }
    QByteArray Octets()
    {
        QBuffer tampon;
        tampon.open(QIODevice::WriteOnly);
        EcrireModele(tampon, Header, Bandes, 0, nullptr);
        return tampon.data();
    }
};

QStringList Exemple()
{
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    QFile fichier(CheminEssai("TEST_DATA_DIR") + u"/modeles/exemple.txt"_s);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly));
    return QString::fromUtf8(fichier.readAll()).split(u'\n');
}

} // namespace

TEST(DescriptionTest, ATemplateWrittenFromTextIsDescribedAndBuiltBackTheSame)
{
    TDocument document;
    DescriptionModele::Construire(Exemple(), document.Header, document.Bandes, document.Composants);
    EXPECT_EQ(document.Header.NomEtat, u"Attestation"_s);
    ASSERT_EQ(document.Bandes.NbComposants(), 1);
    EXPECT_EQ(document.Bandes.LComposant(1)->ComposantsEnfants().NbComposants(), 8);
    // The cast is unchecked: TOTAL must stay a calculated field in the example file.
    EXPECT_EQ(static_cast<TCCalcul *>(document.Composants.Champ(u"TOTAL"_s))->Formule, u"SALAIRE*12"_s);
    // Taken before the file is written, as the reference for the rebuilt template.
    const QByteArray octets = document.Octets();

    // Written, read, described and built again: the same bytes.
    const QString fichier = TestSupport::ProcessFolder() + u"/exemple.mqt"_s;
    TOptionsEnregistrement options;
    EnregistrerModele(fichier, document.Header, document.Bandes, options);
    TDocument relu;
    relu.Header = ChargerFichierEtat(fichier, relu.Bandes, QString(), relu.Composants);
    const QStringList description = DescriptionModele::Decrire(relu.Header, relu.Bandes);
    EXPECT_TRUE(description.at(1).startsWith(u"bande x=0 y=0 l=748 h=1078 type=0 fond=#f8f8f8"_s))
        << qPrintable(description.at(1));
    TDocument reconstruit;
    DescriptionModele::Construire(description, reconstruit.Header, reconstruit.Bandes,
                                  reconstruit.Composants);
    EXPECT_EQ(reconstruit.Octets(), octets);

    // And its page drawn through the preview recorder.
    Peripheriques::DebuterImpression(TDestinationImpression::diPrevu, TOrientationPage::Portrait, u"x"_s);
    // Bands go first because their background fills their whole area and would cover elements
    // already drawn. The two pixels below check one colour of each layer.
    for (TCComposant *bande : relu.Bandes.Elements())
        bande->Imprime(TDestinationImpression::diPrevu);
    for (TCComposant *composant : relu.Composants.Elements())
        composant->Imprime(TDestinationImpression::diPrevu);
    Peripheriques::TerminerImpression(TDestinationImpression::diPrevu);
    const QImage page = Peripheriques::Apercu().ImagePage(1);
    EXPECT_EQ(page.pixel(5, 5), qRgb(0xF8, 0xF8, 0xF8));
    EXPECT_EQ(page.pixel(100, 360), qRgb(0xDD, 0xE8, 0xF5));
}

TEST(DescriptionTest, MistakesNameTheirLine)
{
    const QList<std::pair<QString, QString>> cas = {
        {u"cercle x=1"_s, u"Ligne 1 : genre inconnu : cercle"_s},
        {u"label x=1 hauteur=3"_s, u"Ligne 1 : nom inconnu : hauteur"_s},
        {u"label x=un"_s, u"Ligne 1 : valeur entière attendue pour x : un"_s},
        {u"label fond=rouge"_s, u"Ligne 1 : couleur attendue pour fond (#RRGGBB, sys:N ou 0x...) : rouge"_s},
        {u"label texte=\"ouvert"_s, u"Ligne 1 : guillemet non fermé"_s},
        {u"label x=1 x=2"_s, u"Ligne 1 : x donné deux fois"_s},
    };
    for (const auto &[ligne, message] : cas) {
        // Declared outside the try, so whatever was built before the exception is still freed at
        // the end of the turn.
        TDocument document;
        try {
            DescriptionModele::Construire({ligne}, document.Header, document.Bandes, document.Composants);
            // Reached only if Construire accepts the faulty line.
            ADD_FAILURE() << qPrintable(ligne);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}
