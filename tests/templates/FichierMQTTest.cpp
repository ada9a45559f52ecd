// Template files: the frame, the refusals, a whole banded template read and written back byte for
// byte, compressed templates, style files, the index side file and the document kinds.
#include "tests/templates/FabriqueMQT.h"

#include "base/PrivateTemp.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/FichierMQT.h"
#include "tests/support/ArchiveHostileEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <thread>

using namespace Qt::StringLiterals;
using FabriqueMQT::CodeDe;
using FabriqueMQT::TBloc;

namespace {

// Writing a name again replaces its content, which the run test relies on to change a template
// between two loads. The file is closed when the function returns, before the caller can load it.
QString Ecrire(const QString &Nom, const QByteArray &Octets)
{
    const QString chemin = TestSupport::ProcessFolder() + u'/' + Nom;
    QFile fichier(chemin);
    EXPECT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fichier.write(Octets);
    return chemin;
}

QByteArray Lire(const QString &Chemin)
{
    QFile fichier(Chemin);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly));
    return fichier.readAll();
}

// A document read into lists it frees.
struct TDocument
{
    // Loading fills both lists and the destructor frees what they hold, also after a load that
    // threw. A pointer taken from them, such as a TCLabel, must not be used once the document has
    // gone.
    TListeBandes Bandes;
    TListeComposants Composants;
    TEnregHeader Header;
    ~TDocument() { LibererModele(Bandes, Composants); }
    void Charger(const QString &Fichier, const QString &Style = QString())
    {
        Header = ChargerFichierEtat(Fichier, Bandes, Style, Composants);
    }
    // Composants is not passed to the writer: elements reach the file through the bands that own
    // them. Decalage is added to the positions, so -20 undoes a shift of 20 pixels.
    QByteArray Ecrire(int Decalage = 0)
    {
        QBuffer tampon;
        tampon.open(QIODevice::WriteOnly);
        EcrireModele(tampon, Header, Bandes, Decalage, nullptr);
        return tampon.data();
    }
};

// Record type 1 with its fixed block of 322 bytes. The caption has its length byte at 16 and room
// for 255 characters, up to 271; the font starts at 278 and its colour ends at 319; the anchor is
// the last byte, 321. An Ancre of 0 leaves the label unanchored.
QByteArray Label(int L, int T, const QString &Texte, int Ancre = 0, int Taille = 10)
{
    return FabriqueMQT::Enreg(1, TBloc(322)
                                     .Bornes(0, L, T, L + 100, T + 20)
                                     .Chaine(16, Texte)
                                     .Octet(272, 1)
                                     .Entier(274, 0xFFFFFF)
                                     .Fonte(278, 0, u"Arial"_s, Taille, 0)
                                     .Octet(321, Ancre)
                                     .Octets);
}

QByteArray Bande(int Type, int Top, int Hauteur, int Genre, const QString &Nom = QString())
{
    // Type 7 needs the longer block for its extra text at offset 92, which lies past the 90 bytes
    // of the other bands.
    TBloc b(Type == 7 ? 221 : 90);
    b.Bornes(0, 0, Top, 748, Top + Hauteur).Entier(16, 0xFFFFFF).Octet(20, Genre).Chaine(25, Nom);
    if (Type == 7)
        b.Chaine(92, u"ETAB"_s);
    return FabriqueMQT::Enreg(Type, b.Octets);
}

// Taille must be the exact block size of the record type. A record is just a type byte and its
// block, with no length, so a wrong size would shift everything after it: 487 for type 6, 486 for
// 10 and 13, 999 for 8 and 1064 for 12.
QByteArray Dynamique(int Type, int Taille, int L, int T, const QString &Code)
{
    TBloc b(Taille);
    b.Bornes(0, L, T, L + 80, T + 16).Chaine(16, u"["_s + Code + u']').Fonte(278, 0, u"Arial"_s, 9, 0);
    b.Chaine(322, Code);
    // The formula is put in as raw bytes without a length byte, unlike the short strings; the
    // zeros of the block follow it.
    if (Type == 8 || Type == 12)
        b.Brut(487, "SOMME(A)");
    // Only type 12 has room here: a type 8 block is exactly 999 bytes long, so offset 999 would be
    // outside it.
    if (Type == 12)
        b.Chaine(999, u"FUSION"_s);
    return FabriqueMQT::Enreg(Type, b.Octets);
}

// A banded template with every kind of record, in the order the writer gives them.
QByteArray ModeleComplet()
{
    // The bands touch each other: 0 to 128, 128 to 224, 224 to 288 and 288 to 416. The reader
    // restacks bands, so a gap between them would change positions and break the byte comparison.
    QByteArray octets = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete(u"Complet"_s, 0, 4);
    octets += Bande(5, 0, 128, 1, u"Haut"_s);
    octets += Label(10, 10, u"Titre du document"_s);
    octets += FabriqueMQT::Enreg(2, TBloc(31).Bornes(0, 300, 10, 400, 60).Entier(17, 1).Octet(25, 1).Octets);
    octets += FabriqueMQT::Enreg(3, TBloc(274).Bornes(0, 500, 10, 600, 60).Chaine(16, u"logo.png"_s).Octets);
    octets += FabriqueMQT::Enreg(
        4, TBloc(325).Bornes(0, 10, 60, 60, 120).Chaine(16, u"Tourné"_s).Entier(320, 90).Octets);
    octets += FabriqueMQT::Enreg(11, TBloc(131).Bornes(0, 100, 60, 200, 80).Chaine(16, u"Court"_s).Octets);
    octets += FabriqueMQT::Enreg(16, TBloc(338).Bornes(0, 650, 10, 730, 40).Chaine(16, u"OK"_s).Octets);
    octets += FabriqueMQT::Enreg(17, TBloc(275).Bornes(0, 650, 60, 730, 120).Chaine(16, u"a.xlsx"_s).Octets);
    octets += Bande(7, 128, 96, 4, u"Groupe"_s);
    octets += Dynamique(10, 486, 10, 140, u"DATE"_s);
    octets += Bande(5, 224, 64, 2, u"Ligne"_s);
    octets += Dynamique(6, 487, 10, 230, u"NOM"_s);
    octets += Dynamique(13, 486, 200, 230, u"PRENOM"_s);
    octets += FabriqueMQT::Enreg(14, TBloc(586).Bornes(0, 400, 230, 700, 280).Chaine(329, u"z.cmt"_s).Octets);
    octets += FabriqueMQT::Enreg(15, TBloc(31).Bornes(0, 0, 283, 748, 288).Octet(25, 6).Octets);
    octets += Bande(5, 288, 128, 3);
    // TOTAL has its top at 240, inside the third band (224 to 288), although its record follows
    // the fourth. Position decides which band owns an element, not the order of records, and the
    // writer must still put this record back here.
    octets += Dynamique(8, 999, 10, 240, u"TOTAL"_s);
    octets += Dynamique(12, 1064, 10, 300, u"TOTAL2"_s);
    octets += FabriqueMQT::Enreg(9, TBloc(4382).Bornes(0, 100, 300, 400, 400).Chaine(28, u"Graphe"_s).Octets);
    return octets;
}

} // namespace

TEST(FichierMQTTest, MinimalFilesAndTheirHeader)
{
    TDocument vide;
    // A grid of 300 needs both bytes of the step: 300 is 0x012C, stored as 2C then 01. Reading the
    // first byte alone would give 44.
    vide.Charger(Ecrire(u"vide.mqt"_s, FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete(u"Vide"_s, 1, 300)));
    EXPECT_EQ(vide.Header.NomEtat, u"Vide"_s);
    EXPECT_EQ(vide.Header.Auteur, u"Auteur"_s);
    EXPECT_EQ(vide.Header.Alias, u"ALIAS"_s);
    EXPECT_EQ(vide.Header.TypeAcces, TTypeAcces::taEnreg);
    EXPECT_EQ(vide.Header.Orientation, 1);
    EXPECT_EQ(vide.Header.TailleGrille, 300);
    EXPECT_EQ(vide.Bandes.NbComposants(), 0);
    EXPECT_EQ(vide.Ecrire(), FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete(u"Vide"_s, 1, 300));

    const QByteArray fond = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete() + FabriqueMQT::BandeFDP();
    // 5 bytes of prefix, 1522 of header, 1 of record type and 90 of band. Any other total means a
    // broken fixture, so the test stops here.
    ASSERT_EQ(fond.size(), 1618);
    TDocument page;
    page.Charger(Ecrire(u"fond.mqt"_s, fond));
    ASSERT_EQ(page.Bandes.NbComposants(), 1);
    EXPECT_EQ(page.Bandes.LComposant(1)->Nom, u"Fond"_s);
    EXPECT_EQ(page.Ecrire(), fond);

    // Versions 4 and older: a 1523-byte header with the grid step on 32 bits, portrait.
    TDocument ancien;
    ancien.Charger(Ecrire(u"v3.mqt"_s, FabriqueMQT::Prefixe(3) + FabriqueMQT::EnteteAncienne(12)));
    EXPECT_EQ(ancien.Header.NomEtat, u"Ancien"_s);
    EXPECT_EQ(ancien.Header.TailleGrille, 12);
    EXPECT_EQ(ancien.Header.Orientation, 0);
    TDocument grille;
    // 70000 fits the 32-bit field of the old header but not the two bytes of the newer one, which
    // end at 65535. Loading must refuse it instead of cutting it down.
    EXPECT_THROW(
        grille.Charger(Ecrire(u"v4.mqt"_s, FabriqueMQT::Prefixe(4) + FabriqueMQT::EnteteAncienne(70000))),
        ERangeError);
    TDocument v4;
    // A band block of version 4 has 25 bytes and ends just before offset 25, where later versions
    // keep the name; hence the empty name expected below.
    v4.Charger(Ecrire(u"v4b.mqt"_s,
                      FabriqueMQT::Prefixe(4) + FabriqueMQT::EnteteAncienne(8) + FabriqueMQT::BandeFDP(4)));
    EXPECT_EQ(v4.Bandes.NbComposants(), 1);
    EXPECT_TRUE(v4.Bandes.LComposant(1)->Nom.isEmpty());
}

TEST(FichierMQTTest, RefusalsNameTheirCause)
{
    struct TCas
    {
        QString Nom;
        QByteArray Octets;
        // A fault in the prefix or the header gives ceMauvaisFormat, one in what follows gives
        // ceFichierEndommage. Versions 3 and 14 with a band after the header belong to the second
        // group, although a version 3 header alone loads.
        TCodeErreur Code;
    };
    // A valid start to which several rows add a bad record. Types 0 and 18 lie just outside the
    // range 1 to 17 that ModeleComplet covers, and the cut band keeps 60 of its 91 bytes.
    const QByteArray bon = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete();
    const QList<TCas> cas = {
        {u"quatre.mqt"_s, QByteArray("\x03MQT", 4), TCodeErreur::ceMauvaisFormat},
        {u"premier.mqt"_s, QByteArray("\x04MQT\x0d", 5) + FabriqueMQT::Entete(),
         TCodeErreur::ceMauvaisFormat},
        {u"magie.mqt"_s, QByteArray("\x03MQX\x0d", 5) + FabriqueMQT::Entete(), TCodeErreur::ceMauvaisFormat},
        {u"entete.mqt"_s, bon.left(1000), TCodeErreur::ceMauvaisFormat},
        {u"v3.mqt"_s, FabriqueMQT::Prefixe(3) + FabriqueMQT::EnteteAncienne(1) + FabriqueMQT::BandeFDP(4),
         TCodeErreur::ceFichierEndommage},
        {u"v14.mqt"_s, FabriqueMQT::Prefixe(14) + FabriqueMQT::Entete() + FabriqueMQT::BandeFDP(),
         TCodeErreur::ceFichierEndommage},
        {u"type0.mqt"_s, bon + FabriqueMQT::Enreg(0, QByteArray(90, '\0')), TCodeErreur::ceFichierEndommage},
        {u"type18.mqt"_s, bon + FabriqueMQT::Enreg(18, QByteArray(90, '\0')),
         TCodeErreur::ceFichierEndommage},
        {u"tronque.mqt"_s, bon + FabriqueMQT::BandeFDP().left(60), TCodeErreur::ceFichierEndommage},
    };
    for (const TCas &c : cas) {
        const QString chemin = Ecrire(c.Nom, c.Octets);
        // One document for each row, so whatever a failed load left in the lists is freed before
        // the next row.
        TDocument document;
        QString message;
        EXPECT_EQ(CodeDe([&] { document.Charger(chemin); }, &message), c.Code) << qPrintable(c.Nom);
        // In these rows the format error names the file, while the damage error leaves its
        // parentheses empty.
        if (c.Code == TCodeErreur::ceMauvaisFormat)
            EXPECT_EQ(message, u"Format de fichier incorrect (%1) !"_s.arg(chemin));
        else
            EXPECT_EQ(message, u"Fichier endommagé () !"_s);
    }
    TDocument absent;
    QString message;
    const QString manquant = TestSupport::ProcessFolder() + u"/absent.mqt"_s;
    EXPECT_EQ(CodeDe([&] { absent.Charger(manquant); }, &message), TCodeErreur::ceOuvertureImpossible);
    EXPECT_EQ(message, u"Ouverture du fichier impossible (%1) !"_s.arg(manquant));
    // The template is good this time and the style file is the missing one, so the message must
    // name the style path.
    const QString present = Ecrire(u"present.mqt"_s, FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete());
    EXPECT_EQ(CodeDe([&] { absent.Charger(present, manquant); }, &message),
              TCodeErreur::ceOuvertureImpossible);
    EXPECT_TRUE(message.contains(manquant));
}

TEST(FichierMQTTest, AWholeTemplateIsWrittenBackByteForByte)
{
    const QByteArray octets = ModeleComplet();
    TDocument document;
    document.Charger(Ecrire(u"complet.mqt"_s, octets));
    ASSERT_EQ(document.Bandes.NbComposants(), 4);
    EXPECT_EQ(document.Composants.NbComposants(), 15);
    EXPECT_EQ(document.Bandes.LComposant(1)->ComposantsEnfants().NbComposants(), 7);
    // Five, though only four records stand between this band and the next: TOTAL, written after
    // the fourth band, lies within the height of this one.
    EXPECT_EQ(document.Bandes.LComposant(3)->ComposantsEnfants().NbComposants(), 5);
    EXPECT_EQ(document.Bandes.LComposant(4)->ComposantsEnfants().NbComposants(), 2)
        << "a calculation and the chart";
    EXPECT_EQ(document.Ecrire(), octets);

    // The designer's sheet shows everything 20 pixels right and down; its save takes them off again.
    TDocument decale;
    const QString chemin = Ecrire(u"decale.mqt"_s, octets);
    decale.Charger(chemin);
    // Elements and bands have to move together; shifting one list alone would leave elements 20
    // pixels off their place in the band.
    for (TCComposant *c : decale.Composants.Elements())
        c->SetBoundsRect(AjouterDecalageFeuille(c->BoundsRect()));
    for (TCComposant *c : decale.Bandes.Elements())
        c->SetBoundsRect(AjouterDecalageFeuille(c->BoundsRect()));
    EXPECT_EQ(decale.Ecrire(-20), octets);
}

TEST(FichierMQTTest, WriterRules)
{
    TDocument document;
    document.Charger(Ecrire(u"regles.mqt"_s, ModeleComplet()));
    // A data field moved onto the break band is written display-only and keeps that role.
    auto *rubrique = dynamic_cast<TCRubrique *>(document.Composants.Champ(u"NOM"_s));
    ASSERT_TRUE(rubrique);
    rubrique->NiveauTab = TNiveauTab::ntModif;
    // From 230 in the third band to 150, which is within the break band's 128 to 224.
    rubrique->Top = 150;
    // An element off every band is not written.
    document.Composants.LComposant(1)->Top = 5000;
    // Loading settled which band owns what, so this must be worked out again after the moves and
    // before the write, which goes through the bands.
    document.Bandes.TrouverComposantsEnfants(document.Composants);
    const QByteArray ecrit = document.Ecrire();
    // Writing changes the level of the element in memory too, not just the bytes in the file.
    EXPECT_EQ(rubrique->NiveauTab, TNiveauTab::ntDispo);
    EXPECT_FALSE(ecrit.contains("Titre du document"));
    TDocument relu;
    relu.Charger(Ecrire(u"regles2.mqt"_s, ecrit));
    // The 15 elements less the label moved to 5000, far below the end of the last band at 416.
    EXPECT_EQ(relu.Composants.NbComposants(), 14);
    EXPECT_EQ(dynamic_cast<TCRubrique *>(relu.Composants.Champ(u"NOM"_s))->NiveauTab, TNiveauTab::ntDispo);
}

TEST(FichierMQTTest, BandsAreRestackedWhenRead)
{
    QByteArray octets = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete();
    octets += FabriqueMQT::Enreg(5, TBloc(90).Bornes(0, 5, 7, 705, 107).Octet(20, 1).Octets);
    octets += FabriqueMQT::Enreg(5, TBloc(90).Bornes(0, 300, 900, 400, 950).Octet(20, 2).Octets);
    TDocument document;
    document.Charger(Ecrire(u"pile.mqt"_s, octets));
    EXPECT_EQ(document.Bandes.LComposant(1)->BoundsRect(), (TRect{5, 7, 705, 107}));
    // The second band takes its left 5 and right 705 from the first and starts at the first one's
    // bottom, 107. Only its height is kept: 950-900 = 50, so it ends at 157.
    EXPECT_EQ(document.Bandes.LComposant(2)->BoundsRect(), (TRect{5, 107, 705, 157}));
}

TEST(FichierMQTTest, CompressedTemplates)
{
    TDocument document;
    const QByteArray octets = ModeleComplet();
    document.Charger(Ecrire(u"source.mqt"_s, octets));
    const QString cible = TestSupport::ProcessFolder() + u"/compresse.mqt"_s;
    // An older file already has the target name, so the save must replace it and leave no
    // compresse.sav beside it.
    Ecrire(u"compresse.mqt"_s, "ancien");
    TOptionsEnregistrement options;
    options.Compresser = true;
    EnregistrerModele(cible, document.Header, document.Bandes, options);
    EXPECT_TRUE(Lire(cible).startsWith("PK"));
    EXPECT_FALSE(QFile::exists(TestSupport::ProcessFolder() + u"/compresse.sav"_s));

    TDocument relu;
    relu.Charger(cible);
    EXPECT_EQ(relu.Ecrire(), octets);
    // Extracted inside the private temporary folder only, and removed after reading.
    EXPECT_TRUE(QDir(PrivateTemp::Folder()).entryList({u"mqt_*"_s}, QDir::Dirs).isEmpty());
    EXPECT_FALSE(QFile::exists(TestSupport::ProcessFolder() + u"/compresse.mqt.mqt"_s));

    // An archive that does not hold a template.
    const QString pasZip = Ecrire(u"faux.mqt"_s, "PK\x03\x04 pas une archive");
    // The bytes begin like a ZIP file, so the failure is reported as one of decompression and not
    // as a wrong template format.
    TDocument faux;
    EXPECT_EQ(CodeDe([&] { faux.Charger(pasZip); }), TCodeErreur::ceDecompressionImpossible);
}

// During a run each template is read once: rewritten meanwhile, it loads as first read; after the run,
// and on another thread, it is read anew.
TEST(FichierMQTTest, ARunReadsEachTemplateOnce)
{
    const QByteArray complet = ModeleComplet();
    QByteArray autre = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete(u"Autre"_s, 0, 4);
    autre += Bande(5, 0, 128, 1, u"Haut"_s);
    autre += Label(10, 10, u"Autre titre"_s);
    const QString chemin = Ecrire(u"run.mqt"_s, complet);
    // Loading and writing back gives the bytes the loader worked from, because both templates
    // survive the round trip unchanged. Each call uses a new document, so nothing is kept between
    // loads by the test itself.
    const auto relu = [&] {
        TDocument d;
        d.Charger(chemin);
        return d.Ecrire();
    };
    {
        // The run lasts as long as this object, hence the block around it.
        const TLectureModelesUnique run;
        EXPECT_EQ(relu(), complet);
        Ecrire(u"run.mqt"_s, autre);
        EXPECT_EQ(relu(), complet);
        {
            const TLectureModelesUnique imbrique;
            EXPECT_EQ(relu(), complet) << "a nested run shares the outer one's bytes";
        }
        // The end of the nested run must not drop the bytes the outer one still holds.
        EXPECT_EQ(relu(), complet);
        QByteArray ailleurs;
        // The join comes before ailleurs is compared, so the two threads never touch it at the
        // same time.
        std::thread([&] { ailleurs = relu(); }).join();
        EXPECT_EQ(ailleurs, autre);
    }
    EXPECT_EQ(relu(), autre);
}

// A zipped template that expands without limit (a few hundred kilobytes holding a quarter of a
// gigabyte, whether it says so or lies about it) is refused before it is read into memory, and its
// extraction leaves nothing behind.
TEST(FichierMQTTest, CompressedTemplatesThatExpandWithoutLimitAreRefused)
{
    // The entry really expands to 256 << 20 = 268435456 bytes. With 4096 declared, a check of the
    // announced size alone would let it through, so the limit has to hold for the bytes actually
    // produced.
    for (const qint64 declaree : {qint64(-1), qint64(4096)}) {
        const QString bombe = TestSupport::ProcessFolder() + u"/bombe.mqt"_s;
        // Asserted because without a proper archive the load could fail for another reason and the
        // test would prove nothing.
        ASSERT_TRUE(ArchiveHostile::Ecrire(bombe, {{u"bombe.mqt"_s, {}, qint64(256) << 20, declaree}}));
        TDocument document;
        EXPECT_EQ(CodeDe([&] { document.Charger(bombe); }), TCodeErreur::ceDecompressionImpossible);
        EXPECT_TRUE(QDir(PrivateTemp::Folder()).entryList({u"mqt_*"_s}, QDir::Dirs).isEmpty());
    }
}

TEST(FichierMQTTest, IndexSideFile)
{
    // The index is written for a template with a single band; this one is 1078 high and so holds
    // all the elements added below.
    QByteArray octets = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete() + FabriqueMQT::BandeFDP();
    octets += Dynamique(6, 487, 10, 10, u"NOM"_s) + Dynamique(13, 486, 10, 40, u"VILLE"_s);
    octets += Dynamique(10, 486, 10, 70, u"DATE"_s);
    octets +=
        FabriqueMQT::Enreg(17, TBloc(275).Bornes(0, 10, 100, 110, 200).Chaine(16, u"doc.docx"_s).Octets);
    octets += Dynamique(8, 999, 10, 300, u"CALC"_s) + Dynamique(12, 1064, 10, 330, u"CALC2"_s);
    TDocument document;
    document.Charger(Ecrire(u"index_source.mqt"_s, octets));
    // A line break inside the formula would split its index entry in two, so the index drops it
    // and gives A +B. The static cast relies on a type 8 record being read as a TCCalcul.
    static_cast<TCCalcul *>(document.Composants.Champ(u"CALC"_s))->Formule = u"A +\r\nB"_s;
    const QString cible = TestSupport::ProcessFolder() + u"/indexe.mqt"_s;
    TOptionsEnregistrement options;
    options.Indexer = true;
    EnregistrerModele(cible, document.Header, document.Bandes, options);
    // DATE, a type 10 record, gets no line, and CALC2 is listed by name without its formula.
    EXPECT_EQ(
        Lire(TestSupport::ProcessFolder() + u"/indexe.idx"_s),
        "TCRUBRIQUE=NOM\r\nTCDYNA=VILLE\r\nTCOLE=doc.docx\r\nTCCALCUL=CALC=A +B\r\nTCCALCULDYNA=CALC2\r\n");

    // Without indexing (or with more than one band) an old index goes.
    options.Indexer = false;
    EnregistrerModele(cible, document.Header, document.Bandes, options);
    EXPECT_FALSE(QFile::exists(TestSupport::ProcessFolder() + u"/indexe.idx"_s));

    // A save that cannot write names the file.
    QString message;
    // The folder in this path does not exist, so the file cannot be created.
    const QString impossible = TestSupport::ProcessFolder() + u"/absent/x.mqt"_s;
    EXPECT_EQ(
        CodeDe([&] { EnregistrerModele(impossible, document.Header, document.Bandes, options); }, &message),
        TCodeErreur::ceEcritureImpossible);
    EXPECT_EQ(message, u"Ecriture du fichier impossible (%1) !"_s.arg(impossible));
}

TEST(FichierMQTTest, StyleFiles)
{
    QByteArray modele = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete() + FabriqueMQT::BandeFDP();
    modele += Label(10, 100, u"Titre"_s, int(TEltStyle::esTitre), 10);
    // This text does not survive: elements anchored as esFDP give way to those of the style file.
    modele += Label(10, 200, u"Fond du modèle"_s, int(TEltStyle::esFDP));
    modele +=
        FabriqueMQT::Enreg(2, TBloc(31).Bornes(0, 10, 300, 110, 400).Entier(17, 1).Octet(30, 18).Octets);
    QByteArray style = FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete() + FabriqueMQT::BandeFDP();
    style += FabriqueMQT::Enreg(1, TBloc(322)
                                       .Bornes(0, 0, 0, 50, 20)
                                       .Fonte(278, 1, u"Verdana"_s, 14, 0x0000FF)
                                       .Entier(274, 0x00FFFF)
                                       .Octet(321, int(TEltStyle::esTitre))
                                       .Octets);
    // The 18 at offset 30 pairs this shape with the one in the model, which has the same number
    // there. The round rectangle and the horizontal brush expected below come from this record.
    style += FabriqueMQT::Enreg(
        2, TBloc(31).Bornes(0, 0, 0, 50, 50).Entier(17, 3).Octet(16, 2).Octet(25, 1).Octet(30, 18).Octets);
    style += Label(0, 0, u"Logo du cabinet"_s, int(TEltStyle::esFDP));
    // This label is not copied into the document; it is there for FonteZoneCommentaire, which
    // looks up its font at the end of the test.
    style += Label(0, 0, u"Zone"_s, int(TEltStyle::esCommentaire), 11);
    const QString fichierStyle = Ecrire(u"style.mqt"_s, style);

    TDocument document;
    document.Charger(Ecrire(u"avec_style.mqt"_s, modele), fichierStyle);
    // The logo from the style file, then the title and the shape of the model. The model's own
    // background label has gone, and the style's label takes the first place.
    ASSERT_EQ(document.Composants.NbComposants(), 3);
    auto *logo = dynamic_cast<TCLabel *>(document.Composants.LComposant(1));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->Caption, u"Logo du cabinet"_s);
    EXPECT_TRUE(logo->ComposantStyle);
    EXPECT_EQ(logo->GetBandeMere(), document.Bandes.LComposant(1))
        << "anchored elements off the bands join band 1";
    auto *titre = dynamic_cast<TCLabel *>(document.Composants.LComposant(2));
    EXPECT_EQ(titre->Font.Name, u"Verdana"_s);
    EXPECT_EQ(titre->Font.Size, 14);
    EXPECT_EQ(titre->Color, 0x00FFFF);
    // 10 points are 13 pixels, 14 points 19: the top moves up by 6 to keep the baseline.
    EXPECT_EQ(titre->Top, 94);
    auto *figure = dynamic_cast<TCShape *>(document.Composants.LComposant(3));
    EXPECT_EQ(figure->Shape(), TCShapeType::cstRoundRect);
    EXPECT_EQ(figure->Brush.Style, TBrushStyle::bsHorizontal);

    // Without any anchored element the style file is ignored.
    TDocument sans;
    sans.Charger(Ecrire(u"sans_style.mqt"_s, FabriqueMQT::Prefixe(13) + FabriqueMQT::Entete() +
                                                 FabriqueMQT::BandeFDP() + Label(10, 10, u"Texte"_s)),
                 fichierStyle);
    EXPECT_EQ(sans.Composants.NbComposants(), 1);

    // An Office document always takes the style; its carrier has one band and no OLE element then.
    TDocument office;
    // The content is no workbook and the load still succeeds: the extension alone selects the
    // carrier page, onto which the style's background label is placed.
    office.Charger(Ecrire(u"classeur.xlsx"_s, "pas lu"), fichierStyle);
    EXPECT_EQ(office.Bandes.NbComposants(), 1);
    EXPECT_EQ(office.Bandes.LComposant(1)->BoundsRect(), (TRect{0, 0, 748, 1078}));
    ASSERT_EQ(office.Composants.NbComposants(), 1);
    EXPECT_EQ(dynamic_cast<TCLabel *>(office.Composants.LComposant(1))->Caption, u"Logo du cabinet"_s);
    TDocument pdf;
    const QString cheminPdf = Ecrire(u"document.pdf"_s, "pas lu");
    // Without a style, the single element of the carrier is a TCOle that keeps the path of the
    // document.
    pdf.Charger(cheminPdf);
    ASSERT_EQ(pdf.Composants.NbComposants(), 1);
    EXPECT_EQ(dynamic_cast<TCOle *>(pdf.Composants.LComposant(1))->FichierDocument, cheminPdf);

    // The result is optional, so it is asserted before use. 11 is the size given to the label
    // anchored as esCommentaire.
    const std::optional<TFont> zone = FonteZoneCommentaire(fichierStyle);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->Size, 11);
}

TEST(FichierMQTTest, DocumentKinds)
{
    // The extension decides, whatever its case, and mqt may be followed by digits. It also goes
    // before the leading asterisk: *rapport.pdf is a PDF, while *TEtatSalaries, which has no
    // extension, is feQuickRep. A dot in a folder name does not count, so rep.mqt/fichier stays
    // unknown.
    const QList<std::pair<QString, TFormatEtat>> cas = {
        {u"a.mqt"_s, TFormatEtat::feMQT},
        {u"A.MQT1"_s, TFormatEtat::feMQT},
        {u"dossier/page.mqt12"_s, TFormatEtat::feMQT},
        {u"b.xls"_s, TFormatEtat::feExcel},
        {u"b.XLSX"_s, TFormatEtat::feExcel},
        {u"b.xlsm"_s, TFormatEtat::feExcel},
        {u"c.doc"_s, TFormatEtat::feWord},
        {u"c.Docx"_s, TFormatEtat::feWord},
        {u"d.pdf"_s, TFormatEtat::fePDF},
        {u"e.cmt"_s, TFormatEtat::feCmt},
        {u"*TEtatSalaries"_s, TFormatEtat::feQuickRep},
        {u"*rapport.pdf"_s, TFormatEtat::fePDF},
        {u"f.txt"_s, TFormatEtat::feInconnu},
        {u"g.mq"_s, TFormatEtat::feInconnu},
        {u"rep.mqt/fichier"_s, TFormatEtat::feInconnu},
    };
    for (const auto &[nom, format] : cas)
        EXPECT_EQ(FormatFichier(nom), format) << qPrintable(nom);
}
