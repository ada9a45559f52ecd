// Element records: every kind read from blocks built from the format's tables and written back byte
// for byte, the older layouts, the display-kind remapping, the factory's refusals.
#include "tests/templates/FabriqueMQT.h"

#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/FichierMQT.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using FabriqueMQT::TBloc;

namespace {

// The head shared by the text kinds: bounds in bytes 0 to 15 as left, top, right, bottom, then a
// caption field of 256 bytes at 16, its length byte included. Taille may exceed 322 for kinds that
// append their own fields.
TBloc Texte(int Taille)
{
    TBloc b(Taille);
    b.Bornes(0, 10, 20, 110, 40).Chaine(16, u"Bonjour"_s).Octet(272, 1).Octet(273, 0).Entier(274, 0x00FFEE);
    // Style 1 | 4 is bold and underlined, as the field test below expects.
    b.Fonte(278, 1 | 4, u"Arial"_s, 10, 0x0000FF).Octet(320, 2).Octet(321, 8);
    return b;
}

// The 31 bytes that the figure kinds start with; Forme, at 25, is the stored shape number.
TBloc Figure(int Taille, int Forme)
{
    TBloc b(Taille);
    b.Bornes(0, 5, 6, 85, 56).Octet(16, 6).Entier(17, 2).Entier(21, 0x00C0C0).Octet(25, Forme);
    b.Entier(26, 0x0000FF).Octet(30, 18);
    return b;
}

TBloc Dynamique(int Taille, const QString &Code)
{
    TBloc b = Texte(Taille);
    // Clears the whole caption field before writing the bracketed code: "[X]" written straight
    // over "Bonjour" would leave "jour" behind it and spoil the byte comparisons.
    b.Brut(16, QByteArray(256, '\0'))
        .Chaine(16, u"["_s + Code + u"]"_s)
        .Chaine(322, Code)
        .Octet(451, 5)
        .Chaine(452, u"0.00"_s)
        .Octet(485, 2);
    return b;
}

TBloc Calcul(int Taille)
{
    TBloc b = Dynamique(Taille, u"TOTAL"_s);
    // The formula is raw bytes without a length byte, in a field of 512: 487 + 512 gives the
    // record's 999.
    b.Octet(486, 3).Brut(487, "A+B*2");
    return b;
}

// The first 25 bytes are all that a band had up to version 12; the name at 25 fills the other 65
// of the current 90.
TBloc Bande(int Taille)
{
    TBloc b(Taille);
    b.Bornes(0, 0, 128, 748, 192).Entier(16, 0xC0C0C0).Octet(20, 2).Entier(21, 77).Chaine(25, u"Détail"_s);
    return b;
}

struct TCasEnreg
{
    int Type;
    QByteArray Bloc;
};

// One block in the current layout for each type, in order from 1 to 17. The field test picks them
// by position, type n at index n - 1, so a case inserted in the middle would shift its lookups.
QList<TCasEnreg> CasCourants()
{
    QByteArray series(4096, '\0');
    // Multiplying by 7 runs through all 256 byte values before repeating, so a series read or
    // written at a shifted offset does not compare equal.
    for (int i = 0; i < series.size(); ++i)
        series[i] = static_cast<char>(i * 7);
    // Later kinds extend earlier ones: type 8 adds a byte and 512 formula bytes to the 486 of a
    // dynamic field, making 999, and type 12 adds a 65-byte string, making 1064.
    return {
        {1, Texte(322).Octets},
        {2, Figure(31, 9).Octets},
        {3, TBloc(274).Bornes(0, 1, 2, 101, 52).Chaine(16, u"logo.png"_s).Octet(272, 4).Octet(273, 1).Octets},
        {4, TBloc(Texte(325)).Entier(320, 45).Octet(321, 0).Octet(324, 2).Octets},
        {5, Bande(90).Octets},
        {6, TBloc(Dynamique(487, u"NOM"_s)).Octet(486, 30).Octets},
        {7, TBloc(Bande(221)).Octet(20, 4).Octet(90, 1).Octet(91, 1).Chaine(92, u"CODE_ETAB"_s).Octets},
        {8, Calcul(999).Octets},
        {9, TBloc(4382)
                .Bornes(0, 0, 0, 300, 200)
                .Entier(16, 15)
                .Entier(20, 0xFFFFFF)
                .Entier(24, 0x00FF00)
                .Chaine(28, u"Ventes"_s)
                .Octet(284, 19)
                .Octet(285, 1)
                .Brut(286, series)
                .Octets},
        {10, Dynamique(486, u"DATE"_s).Octets},
        {11, TBloc(131)
                 .Bornes(0, 1, 1, 61, 21)
                 .Chaine(16, u"Court"_s)
                 .Octet(81, 1)
                 .Octet(82, 1)
                 .Entier(83, 0x123456)
                 .Fonte(87, 2, u"Courier New"_s, 9, 0)
                 .Octet(129, 1)
                 .Octet(130, 3)
                 .Octets},
        {12, TBloc(Calcul(1064)).Chaine(999, u"FUSION"_s).Octets},
        {13, Dynamique(486, u"NOM_SALARIE"_s).Octets},
        {14, TBloc(Figure(586, 0))
                 .Fonte(31, 0, u"Times New Roman"_s, 8, 0)
                 .Chaine(73, u"C:\\Com"_s)
                 .Chaine(329, u"zone.cmt"_s)
                 .Octet(585, 2)
                 .Octets},
        {15, Figure(31, 6).Octets},
        {16, TBloc(338)
                 .Bornes(0, 3, 3, 83, 28)
                 .Chaine(16, u"Valider"_s)
                 .Chaine(81, u"FIN;"_s)
                 .Octet(337, 9)
                 .Octets},
        {17, TBloc(275)
                 .Bornes(0, 0, 0, 748, 1078)
                 .Chaine(16, u"classeur.xlsx"_s)
                 .Octet(272, 1)
                 .Octet(274, 1)
                 .Octets},
    };
}

// Reads one framed record as a file of the given version would hold it. The caller owns the
// component, which outlives the stream and the loader used here.
std::unique_ptr<TCComposant> LireEnreg(int Version, const QByteArray &Enregistrement)
{
    TFluxMQT flux(Enregistrement);
    TChargerMQT chargeur;
    std::unique_ptr<TCComposant> composant(chargeur.CreerComposant(Version, flux));
    // The record must be consumed to its last byte, or the next one in a file would start at the
    // wrong place. When the factory throws, this check is not reached.
    EXPECT_TRUE(flux.Fin());
    return composant;
}

} // namespace

TEST(EnregistrementsTest, EveryKindRoundTripsByteForByte)
{
    for (const TCasEnreg &c : CasCourants()) {
        SCOPED_TRACE(c.Type);
        const auto composant = LireEnreg(13, FabriqueMQT::Enreg(c.Type, c.Bloc));
        // Types 10 and 13 have the same layout, as do 2 and 15, so the byte comparison alone would
        // not notice one being read as the other.
        EXPECT_EQ(int(composant->TypeEnreg()), c.Type);
        EXPECT_EQ(composant->TailleEnreg(), c.Bloc.size());
        EXPECT_EQ(composant->Copier(), c.Bloc);
    }
}

TEST(EnregistrementsTest, FieldsAreReadWhereTheTablesPutThem)
{
    const QList<TCasEnreg> cas = CasCourants();
    auto label = LireEnreg(13, FabriqueMQT::Enreg(1, cas[0].Bloc));
    auto *texte = dynamic_cast<TCLabel *>(label.get());
    // Stops the test here, since a wrong class gives a null pointer that the lines below would
    // dereference.
    ASSERT_TRUE(texte);
    EXPECT_EQ(texte->BoundsRect(), (TRect{10, 20, 110, 40}));
    EXPECT_EQ(texte->Caption, u"Bonjour"_s);
    EXPECT_TRUE(texte->Transparent);
    EXPECT_EQ(texte->Font.Name, u"Arial"_s);
    EXPECT_EQ(texte->Font.Size, 10);
    EXPECT_EQ(texte->Font.Style, StylePolice::fsBold | StylePolice::fsUnderline);
    EXPECT_EQ(texte->Alignment, 2);
    EXPECT_EQ(texte->AncreStyle, TEltStyle::esTexte1);

    auto figure = LireEnreg(13, FabriqueMQT::Enreg(2, cas[1].Bloc));
    auto *shape = dynamic_cast<TCShape *>(figure.get());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Shape(), TCShapeType::cstHGArc);
    EXPECT_EQ(shape->Contour(), 2);
    EXPECT_EQ(shape->Brush.Style, TBrushStyle::bsCross);
    EXPECT_EQ(shape->Pen.Color, 0x0000FF);

    // Type 12 stacks the label, dynamic field and calculation layouts under its own merge field,
    // so one record checks offsets at each level.
    auto calcul = LireEnreg(13, FabriqueMQT::Enreg(12, cas[11].Bloc));
    auto *dyna = dynamic_cast<TCCalculDyna *>(calcul.get());
    ASSERT_TRUE(dyna);
    EXPECT_EQ(dyna->Formule, u"A+B*2"_s);
    EXPECT_EQ(dyna->TypeCalcul, 3);
    EXPECT_EQ(dyna->Code, u"TOTAL"_s);
    EXPECT_EQ(dyna->FormatPerso, u"0.00"_s);
    EXPECT_EQ(dyna->NiveauTab, TNiveauTab::ntModif);
    EXPECT_EQ(dyna->ChampFusion, u"FUSION"_s);

    auto rupture = LireEnreg(13, FabriqueMQT::Enreg(7, cas[6].Bloc));
    auto *r = dynamic_cast<TCRupture *>(rupture.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Nom, u"Détail"_s);
    EXPECT_EQ(r->Champ, u"CODE_ETAB"_s);
    EXPECT_TRUE(r->NouvellePage);
    EXPECT_EQ(r->TypeBande(), TTypeBande::tbDebutRupture);
    // Stored bottom 192 less top 128.
    EXPECT_EQ(r->Height, 64) << "the stored bounds win over the kind's height";
}

// Several classes are written under one type number, so a record does not say which of them wrote
// it. The class is lost on reading, while stored properties such as the colour survive.
TEST(EnregistrementsTest, SharedTypesComeBackAsTheFirstClass)
{
    TCLabelReverse inverse;
    EXPECT_EQ(inverse.Color, clBlack);
    EXPECT_EQ(inverse.Font.Color, clWhite);
    auto relu = LireEnreg(13, FabriqueMQT::Enreg(1, inverse.Copier()));
    // typeid compares the exact class, where a dynamic_cast would also accept a class derived from
    // TCLabel.
    EXPECT_EQ(typeid(*relu), typeid(TCLabel));
    EXPECT_EQ(relu->Color, clBlack);
    TCTampon tampon;
    EXPECT_EQ(typeid(*LireEnreg(13, FabriqueMQT::Enreg(4, tampon.Copier()))), typeid(TCXLabel));
}

TEST(EnregistrementsTest, OlderLayoutsAreConverted)
{
    // A block as the given version stored it, and the block that Copier must give once it has been
    // read.
    struct TCas
    {
        int Type;
        int Version;
        QByteArray Ancien;
        QByteArray Courant;
    };
    const TBloc dyn = Dynamique(486, u"NOM"_s);
    TBloc dynAncien(453);
    // The older field has no custom format: the level follows the kind directly at 452, instead of
    // 485, and the record is 33 bytes shorter.
    dynAncien.Brut(0, dyn.Octets.left(451)).Octet(451, 5).Octet(452, 2);
    TBloc dynCourant = dyn;
    // Blanks the 33 format bytes, 452 to 484, since a converted record comes back with an empty
    // format.
    dynCourant.Octet(452, 0).Brut(453, QByteArray(32, '\0'));

    const TBloc calcul = Calcul(999);
    TBloc calculAncien(966);
    // The same 33 bytes are missing here: calculation type and formula sit at 453 and 454 instead
    // of 486 and 487, giving 966 bytes instead of 999.
    calculAncien.Brut(0, calcul.Octets.left(451))
        .Octet(451, 5)
        .Octet(452, 2)
        .Octet(453, 3)
        .Brut(454, "A+B*2");
    TBloc calculCourant = calcul;
    calculCourant.Brut(452, QByteArray(33, '\0'));

    TBloc comment(592);
    const TBloc commentCourant = TBloc(Figure(586, 0))
                                     .Fonte(31, 1, u"Arial"_s, 9, 0)
                                     .Chaine(73, u"dossier"_s)
                                     .Chaine(329, u"z.cmt"_s)
                                     .Octet(585, 1);
    // The older layout has one extra byte before the font and two more before the strings, so 31
    // becomes 32 while 73, 329 and 585 each move by 3.
    comment.Brut(0, commentCourant.Octets.left(31))
        .Fonte(32, 1, u"Arial"_s, 9, 0)
        .Chaine(76, u"dossier"_s)
        .Chaine(332, u"z.cmt"_s)
        .Octet(588, 1);

    // An older band stores no name, so the expected one is blank.
    const TBloc bandeCourante = TBloc(Bande(90)).Brut(25, QByteArray(65, '\0'));
    const TBloc ruptureCourante = TBloc(Bande(221))
                                      .Brut(25, QByteArray(65, '\0'))
                                      .Octet(20, 5)
                                      .Octet(90, 1)
                                      .Octet(91, 0)
                                      .Chaine(92, u"ETAB"_s);
    TBloc ruptureAncienne(156);
    // With no name field, the two flag bytes move from 90 and 91 to 25 and 26, and the 129-byte
    // field name from 92 to 27, ending at 156.
    ruptureAncienne.Brut(0, Bande(90).Octets.left(25)).Octet(20, 5).Octet(25, 1).Chaine(27, u"ETAB"_s);

    TBloc image(273);
    image.Bornes(0, 1, 2, 101, 52).Chaine(16, u"logo.bmp"_s).Octet(272, 7);
    // From version 7, byte 272 comes back as 0 whatever was stored there, here 7, and byte 273 is
    // set to 1. The version 8 case below keeps the 7.
    const TBloc imageCourante = TBloc(274).Bornes(0, 1, 2, 101, 52).Chaine(16, u"logo.bmp"_s).Octet(273, 1);

    // Some versions are paired around a layout change: type 14 is old at 5 and current at 6, type
    // 3 changes between 7 and 8, types 5 and 7 are old at 12. Versions 4 and 5 also remap the
    // display kind, so a stored 5 is expected back as 10 at byte 451.
    const QList<TCas> cas = {
        {13, 9, dynAncien.Octets, dynCourant.Octets},
        {10, 4, dynAncien.Octets, TBloc(dynCourant).Octet(451, 10).Octets},
        {6, 9, TBloc(454).Brut(0, dynAncien.Octets).Octet(453, 30).Octets,
         TBloc(487).Brut(0, dynCourant.Octets).Octet(486, 30).Octets},
        {8, 9, calculAncien.Octets, calculCourant.Octets},
        {12, 5, TBloc(1031).Brut(0, calculAncien.Octets).Chaine(966, u"FUSION"_s).Octets,
         TBloc(1064).Brut(0, TBloc(calculCourant).Octet(451, 10).Octets).Chaine(999, u"FUSION"_s).Octets},
        {14, 5, comment.Octets, commentCourant.Octets},
        {14, 6, commentCourant.Octets, commentCourant.Octets},
        {3, 7, image.Octets, imageCourante.Octets},
        {3, 8, TBloc(274).Brut(0, image.Octets).Octets,
         TBloc(274).Brut(0, image.Octets).Octet(273, 0).Octets},
        {5, 12, Bande(90).Octets.left(25), bandeCourante.Octets},
        {5, 13, Bande(90).Octets, Bande(90).Octets},
        {7, 12, ruptureAncienne.Octets, ruptureCourante.Octets},
        // A class without an older layout reads the current one at any version.
        {1, 4, Texte(322).Octets, Texte(322).Octets},
        {2, 5, Figure(31, 3).Octets, Figure(31, 3).Octets},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(u"type %1 version %2"_s.arg(c.Type).arg(c.Version).toStdString());
        const auto composant = LireEnreg(c.Version, FabriqueMQT::Enreg(c.Type, c.Ancien));
        // Copier writes the current layout whatever version was read, so a converted record never
        // returns to its old form.
        EXPECT_EQ(composant->Copier(), c.Courant);
    }
}

TEST(EnregistrementsTest, DisplayKindsOfOlderVersions)
{
    // Stored value -> kind, per version (-1: refused).
    const QList<std::pair<int, QList<int>>> table = {
        {4, {0, 1, 8, 3, 9, 10, 13, 14, -1, -1}}, {5, {0, 1, 8, 3, 9, 10, 13, 14, -1, -1}},
        {6, {0, 1, 8, 3, 9, 10, 6, 13, 14, -1}},  {7, {0, 1, 8, 3, 9, 10, 6, 11, 13, 14}},
        {8, {0, 1, 8, 3, 9, 10, 6, 11, 13, 14}},  {9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto &[version, attendus] : table) {
        for (int stocke = 0; stocke < attendus.size(); ++stocke) {
            // The conversion changes its argument in place, so each round starts from a fresh copy
            // of the stored value.
            std::uint8_t type = static_cast<std::uint8_t>(stocke);
            const bool ok = TCChampDynamique::ConvertirTypeChamp(version, type);
            EXPECT_EQ(ok ? int(type) : -1, attendus[stocke]) << "version " << version << " stored " << stocke;
        }
    }
    // Version 9 keeps 0 to 9 unchanged but not every value: a stored 12 becomes 13.
    std::uint8_t douze = 12;
    ASSERT_TRUE(TCChampDynamique::ConvertirTypeChamp(9, douze));
    EXPECT_EQ(douze, 13);

    // Read through a record: a version-8 field of kind 10 makes the file damaged.
    TBloc ancien(453);
    ancien.Brut(0, Dynamique(486, u"X"_s).Octets.left(451)).Octet(451, 10);
    EXPECT_THROW(LireEnreg(8, FabriqueMQT::Enreg(13, ancien.Octets)), EMoteurImpression);
    // The same block with an accepted kind: in version 8 a stored 2 means 8, so only the kind byte
    // caused the refusal above.
    ancien.Octet(451, 2);
    const auto champ = LireEnreg(8, FabriqueMQT::Enreg(13, ancien.Octets));
    EXPECT_EQ(static_cast<TCChampDynamique &>(*champ).TypeChamp, 8);
    // The original kind also holds the converted value, not the stored 2.
    EXPECT_EQ(static_cast<TCChampDynamique &>(*champ).TypeChampOrg, 8);
}

TEST(EnregistrementsTest, SizesBelowFiveAndFigureKinds)
{
    // Stored 0 wide and 2 high; both sizes are raised to the minimum of 5.
    const auto plat =
        LireEnreg(13, FabriqueMQT::Enreg(1, TBloc(Texte(322)).Bornes(0, 10, 10, 10, 12).Octets));
    EXPECT_EQ(plat->Width, 5);
    EXPECT_EQ(plat->Height, 5);
    // A vertical line stored 1 wide stays 1 wide when pasted: the bounds come after the kind.
    const QByteArray etroite = Figure(31, 3).Bornes(0, 0, 0, 1, 80).Octets;
    TCShape colle;
    colle.Coller(TBlocLecture(etroite.constData(), 31));
    EXPECT_EQ(colle.Width, 1);
    // The same bytes through the factory: the minimum belongs to reading a record, not to Coller.
    const auto ligne = LireEnreg(13, FabriqueMQT::Enreg(2, Figure(31, 3).Bornes(0, 0, 0, 1, 80).Octets));
    EXPECT_EQ(ligne->Width, 5) << "below 5 after reading";
    TCShape figure;
    figure.Width = 80;
    figure.Height = 80;
    // Choosing the vertical line narrows an existing figure from 80 to 5.
    figure.SetShape(TCShapeType::cstVGLigne);
    EXPECT_EQ(figure.Width, 5);
    // Reading only raises sizes below 5, so a line stored 7 wide is not brought down to 5.
    const auto large = LireEnreg(13, FabriqueMQT::Enreg(2, Figure(31, 3).Bornes(0, 0, 0, 7, 80).Octets));
    EXPECT_EQ(large->Width, 7);
}

TEST(EnregistrementsTest, WritingLimits)
{
    TCLabelCourt court;
    court.Caption = QString(100, u'x');
    // Byte 16 is the length byte: the short label's field keeps 64 of the 100 characters.
    EXPECT_EQ(static_cast<unsigned char>(court.Copier().at(16)), 64) << "cut to its field";
    TCLabel long_;
    // One more than a length byte can count. This caption is refused, not cut like the short
    // label's.
    long_.Caption = QString(256, u'x');
    EXPECT_THROW(long_.Copier(), Exception);
    TCCalcul calcul;
    // Exactly fills the field, leaving no room for a closing zero; one character more is refused.
    calcul.Formule = QString(512, u'A');
    const QByteArray bloc = calcul.Copier();
    EXPECT_EQ(bloc.mid(487, 512), QByteArray(512, 'A'));
    calcul.Formule = QString(513, u'A');
    EXPECT_THROW(calcul.Copier(), EMoteurImpression);
    // Each character as the code page's byte the reading decodes: "€" (U+20AC) is 0x80, not its low
    // byte 0xAC ("¬"), and "Ÿ" (U+0178), which an upper-cased "ÿ" becomes, 0x9F, not "x"; a character
    // the page lacks is "?". What is written reads back the same.
    calcul.Formule = u"PRIX€+ŒUVRE+Ÿ+Ω"_s;
    const QByteArray ecrit = calcul.Copier();
    // The length 16 is given explicitly so that the closing zero is compared too.
    EXPECT_EQ(ecrit.mid(487, 16), QByteArray("PRIX\x80+\x8cUVRE+\x9f+?\0", 16));
    TCCalcul relu;
    relu.Coller(TBlocLecture(ecrit.constData(), int(ecrit.size())));
    EXPECT_EQ(relu.Formule, u"PRIX€+ŒUVRE+Ÿ+?"_s);
    calcul.Formule = u"ÿ"_s; // read back upper-cased, then written as it reads
    const QByteArray minuscule = calcul.Copier();
    relu.Coller(TBlocLecture(minuscule.constData(), int(minuscule.size())));
    // relu held a longer formula before, and nothing of it remains after the second Coller.
    EXPECT_EQ(relu.Formule, u"Ÿ"_s);
    EXPECT_EQ(relu.Copier().mid(487, 2), QByteArray("\x9f\0", 2));
}

TEST(EnregistrementsTest, FactoryRefusals)
{
    // The neighbours of the valid range 1 to 17, and the largest value a byte can hold.
    for (int type : {0, 18, 255}) {
        try {
            LireEnreg(13, FabriqueMQT::Enreg(type, QByteArray(400, '\0')));
            ADD_FAILURE() << type;
        } catch (const EMoteurImpression &e) {
            EXPECT_EQ(e.CodeErreur(), TCodeErreur::ceFichierEndommage);
            EXPECT_EQ(e.Message(), u"Fichier endommagé () !"_s);
        }
    }
    // A record cut short, and a record of a version that cannot be read.
    TFluxMQT court(FabriqueMQT::Enreg(1, QByteArray(321, '\0')));
    TChargerMQT chargeur;
    EXPECT_THROW(chargeur.CreerComposant(13, court), EMoteurImpression);
    // A full-sized label this time, so the refusal comes from version 3 and not from the length.
    TFluxMQT ancien(FabriqueMQT::Enreg(1, QByteArray(322, '\0')));
    EXPECT_THROW(chargeur.CreerComposant(3, ancien), EMoteurImpression);
}

TEST(EnregistrementsTest, ExtremeBoundsComeBackAsStored)
{
    // Widths of stored bounds wrap around 32 bits: any bounds read are written back the same.
    const QByteArray bloc =
        TBloc(Bande(90)).Bornes(0, 1187828876, 2147483600, -2025344184, -2147483600).Octets;
    // The width, -2025344184 less 1187828876, wraps to 1081794236 and the height to 96. Both
    // exceed the minimum of 5, so reading leaves them alone, and adding them back to left and top
    // wraps again to the stored right and bottom.
    const auto bande = LireEnreg(13, FabriqueMQT::Enreg(5, bloc));
    EXPECT_EQ(bande->Copier(), bloc);
    // Moving the rectangle and moving it back must lose nothing, even this close to the 32-bit
    // limits.
    EXPECT_EQ(bande->BoundsRect().Decale(20).Decale(-20), bande->BoundsRect());
}
