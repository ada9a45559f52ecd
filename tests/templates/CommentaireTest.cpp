// The comment zone: its file found within the template's folders (a missing one created there), its
// codes given their values and formats, the style file's font, and its text drawn page by page or
// continued from zone to zone.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Canvas.h"
#include "platform/richtext/CommentaireRTF.h"
#include "platform/richtext/DocumentRTF.h"
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/Elements.h"
#include "templates/ImpressionMQT.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Checks a comment zone from the RTF file to the drawn page. A test writes its texts with Rtf and
// Ecrire into the folder that DossierDe has just emptied, sets the zone's folder, file name and
// callback, then calls ChargerFichierRTF, which evaluates the codes while loading. The plain text,
// the engine's list of missing values and the files on disk are compared after that. The drawing
// tests go on to call Dessiner, which reads and updates LgnDebut, so the order of the calls
// matters there.
QString DossierDe(const QString &Nom)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/commentaire-"_s + Nom;
    // A file left by an earlier run would be found instead of created, and the test of missing
    // files would fail.
    QDir(dossier).removeRecursively();
    QDir().mkpath(dossier + u"/modeles"_s);
    return dossier;
}

// The ASSERT only leaves this helper: a file that cannot be opened marks the test as failed, but
// the calling test runs on.
void Ecrire(const QString &Fichier, const QByteArray &Texte)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Texte);
}

// The body is set in Times New Roman at \fs20, that is 10 points since RTF counts in half-points.
// The codes test relies on this differing from the zone's Arial 11.
QByteArray Rtf(const QByteArray &Corps)
{
    return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 " + Corps + "}";
}

} // namespace

TEST(CommentaireTest, CodesTakeTheProgramValuesInTheirFormat)
{
    const QString modeles = DossierDe(u"codes"_s) + u"/modeles"_s;
    // After "#", D marks a program value and R a data field, and the next letter gives the format.
    // "Q" is no known letter and "[T#D]" has none, so both give "#VALEUR". The blank last
    // paragraph must not show in the text read back.
    Ecrire(
        modeles + u"/lettre.rtf"_s,
        Rtf("A [montant#DAD] B [Nom] C [TOTAL#DM] D [X#DQ] E [Y#RA] F [VIDE] G [T#D] H [N#DN]\\par   \\par"));
    TImpressionMQT moteur;
    // The zone gets no font of its own, so the Arial 11 checked at the end can only come from the
    // engine.
    moteur.FontZoneCommentaire = TFont{u"Arial"_s, 11, 0, clBlack, 0};
    TCCommentaire zone;
    zone.ImpressionMQT = &moteur;
    zone.DossierModele = modeles;
    // Stored on the other system: only its file name is looked for, beside the template.
    zone.Chemin = u"C:\\Modeles\\Lettres"_s;
    zone.Fichier = u"lettre.rtf"_s;
    QStringList demandes;
    // Runs during loading, once for each code it is asked about. VIDE is deliberately left without
    // a value.
    zone.SurCodeCommentaire = [&](TCChampDynamique *Champ) {
        demandes << u"%1 %2"_s.arg(Champ->Code).arg(Champ->TypeChamp);
        if (Champ->Code == u"MONTANT"_s)
            Champ->Valeur = u"42"_s;
        else if (Champ->Code == u"NOM"_s)
            Champ->Valeur = u"Dupont [X]"_s;
        else if (Champ->Code == u"TOTAL"_s)
            Champ->Valeur = u"1234,5"_s;
        else if (Champ->Code == u"N"_s)
            Champ->Valeur = u"pas un nombre"_s;
    };
    ASSERT_TRUE(zone.ChargerFichierRTF());
    // Brackets of a value are removed; a data field without data and a program field without value
    // print empty and are listed missing; a bad suffix and a value the format refuses give "#VALEUR".
    EXPECT_EQ(zone.Texte().TexteBrut(),
              u"A           42 B Dupont X C 1 234,50 D #VALEUR E  F  G #VALEUR H #VALEUR"_s);
    // Five of the eight codes reach the callback, with their names in capitals. X and T stop at
    // their suffix and Y is looked up in the data. A code without suffix, such as NOM, arrives
    // with kind 0.
    EXPECT_EQ(demandes, (QStringList{u"MONTANT 0"_s, u"NOM 0"_s, u"TOTAL 2"_s, u"VIDE 0"_s, u"N 1"_s}));
    EXPECT_EQ(moteur.ValeursManquantes, (QStringList{u"Y"_s, u"VIDE"_s}));
    const QTextCharFormat format = zone.Texte().Document().begin().begin().fragment().charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList().value(0), u"Arial"_s);
    EXPECT_DOUBLE_EQ(format.fontPointSize(), 11);

    // The letters of the display kinds.
    const QList<std::pair<QString, int>> types = {{u"A"_s, 0}, {u"C"_s, 13}, {u"L"_s, 14},
                                                  {u"M"_s, 2}, {u"N"_s, 1},  {u"P"_s, 3},
                                                  {u"V"_s, 7}, {u"W"_s, 5},  {u"Z"_s, 4}};
    // (The designer shows a code without value as it stands.)
    zone.SetModeConception(true);
    for (const auto &[lettre, type] : types) {
        // Starting from -1, which is no kind, makes a callback that is never called fail the test.
        int recu = -1;
        zone.SurCodeCommentaire = [&](TCChampDynamique *Champ) { recu = Champ->TypeChamp; };
        EXPECT_EQ(zone.EvaluerCode(u"K#D"_s + lettre), u"[K]"_s) << lettre.toStdString();
        EXPECT_EQ(recu, type) << lettre.toStdString();
    }
}

// A merge value that is empty prints empty in a document given out, never its code, and the engine
// lists it once by its key; the designer keeps showing the codes.
TEST(CommentaireTest, EmptyMergeValuesPrintEmptyAndAreListedMissing)
{
    const QString modeles = DossierDe(u"manquantes"_s) + u"/modeles"_s;
    // In a data code the part before ";" names the field and the part after it the record's CODE:
    // "TEXTE;SAL_NOM" gives "Dupont". ETAB_ADRESSE stands twice to show that it is listed once,
    // and SIGNATURE has no suffix, so it goes to the callback.
    Ecrire(modeles + u"/lettre.rtf"_s,
           Rtf("[TEXTE;SAL_NOM#RA] - [TEXTE;ETAB_ADRESSE#RA] - [TEXTE;SIGN_NOM_PRENOM#RA] - "
               "[MONTANT;SOLDE#RM] - [TEXTE;ETAB_ADRESSE#RA] - [SIGNATURE]\\par"));
    TDataSet donnees;
    donnees.FieldDefs().Add(u"CODE"_s, ftString, 50);
    donnees.FieldDefs().Add(u"TEXTE"_s, ftMemo);
    donnees.FieldDefs().Add(u"MONTANT"_s, ftFloat);
    donnees.Open();
    donnees.AddIndex(u"PRIMARY"_s, u"CODE"_s, {ixPrimary, ixUnique});
    donnees.SetIndexName(u"PRIMARY"_s);
    const QList<std::pair<QString, QString>> lignes = {
        {u"SAL_NOM"_s, u"Dupont"_s}, {u"ETAB_ADRESSE"_s, QString()}, {u"SIGN_NOM_PRENOM"_s, QString()}};
    // The records of the two empty texts do exist, so the test covers an empty value and not an
    // unknown key.
    for (const auto &[code, texte] : lignes) {
        donnees.Append();
        donnees.FieldByName(u"CODE"_s)->SetAsString(code);
        donnees.FieldByName(u"TEXTE"_s)->SetAsString(texte);
        donnees.Post();
    }
    donnees.Append();
    donnees.FieldByName(u"CODE"_s)->SetAsString(u"SOLDE"_s);
    donnees.FieldByName(u"MONTANT"_s)->SetAsFloat(12.5);
    donnees.Post();

    TImpressionMQT moteur;
    TCCommentaire zone;
    zone.ImpressionMQT = &moteur;
    zone.DossierModele = modeles;
    zone.Fichier = u"lettre.rtf"_s;
    zone.Donnees = &donnees;
    zone.SurCodeCommentaire = [](TCChampDynamique *) {};
    ASSERT_TRUE(zone.ChargerFichierRTF());
    // Empty codes leave their separators in place. The blank after the last dash is trimmed from
    // the expected text, as the loaded text ends without it.
    EXPECT_EQ(zone.Texte().TexteBrut(), u"Dupont -  -  - 12,50 -  - "_s.trimmed());
    EXPECT_EQ(moteur.ValeursManquantes,
              (QStringList{u"ETAB_ADRESSE"_s, u"SIGN_NOM_PRENOM"_s, u"SIGNATURE"_s}));

    // The list belongs to the engine and outlives a load, so it is emptied before checking that
    // the designer adds nothing.
    moteur.ValeursManquantes.clear();
    zone.SetModeConception(true);
    // Changing the mode is followed by a new load because the codes are replaced while the file is
    // read.
    ASSERT_TRUE(zone.ChargerFichierRTF());
    // Codes without value show without brackets or suffix, while those with a value are still
    // filled in.
    EXPECT_EQ(
        zone.Texte().TexteBrut(),
        u"Dupont - TEXTE;ETAB_ADRESSE - TEXTE;SIGN_NOM_PRENOM - 12,50 - TEXTE;ETAB_ADRESSE - SIGNATURE"_s);
    EXPECT_TRUE(moteur.ValeursManquantes.isEmpty());
}

TEST(CommentaireTest, FilesAreReadAndCreatedOnlyWithinTheTemplateFolder)
{
    const QString racine = DossierDe(u"chemins"_s);
    const QString modeles = racine + u"/modeles"_s;
    QDir(modeles).mkpath(u"textes"_s);
    QDir(racine).mkpath(u"ailleurs"_s);
    Ecrire(racine + u"/ailleurs/secret.rtf"_s, Rtf("secret\\par"));
    TCCommentaire zone;
    zone.DossierModele = modeles;
    zone.SurCodeCommentaire = [](TCChampDynamique *) {};

    // "\" between folders; a missing file is created with the empty text and the zone left empty.
    zone.Chemin = u"textes"_s;
    zone.Fichier = u"nouveau.rtf"_s;
    // Creating the file still counts as a failed load, so false does not mean that nothing was
    // written.
    EXPECT_FALSE(zone.ChargerFichierRTF());
    QFile cree(modeles + u"/textes/nouveau.rtf"_s);
    ASSERT_TRUE(cree.open(QIODevice::ReadOnly));
    EXPECT_EQ(cree.readAll(), CommentaireRTF::TexteVide());
    EXPECT_TRUE(zone.Texte().EstVide());
    Ecrire(modeles + u"/textes/lu.rtf"_s, Rtf("lu\\par"));
    // The backslash is chopped off again, so the folder is plain "textes"; the backslashes being
    // tried are those of the file name.
    zone.Chemin = u"textes\\"_s.chopped(1);
    // ".." is accepted as long as the result stays inside: this one comes back to textes/lu.rtf.
    zone.Fichier = u"sous\\..\\lu.rtf"_s;
    QDir(modeles).mkpath(u"textes/sous"_s);
    EXPECT_TRUE(zone.ChargerFichierRTF());
    EXPECT_EQ(zone.Texte().TexteBrut(), u"lu"_s);

    // An empty folder is the template's own, never the root.
    zone.Chemin.clear();
    zone.Fichier = u"racine.rtf"_s;
    EXPECT_FALSE(zone.ChargerFichierRTF());
    EXPECT_TRUE(QFile::exists(modeles + u"/racine.rtf"_s));

    // Paths leaving the folders are neither read nor created.
    const QList<std::pair<QString, QString>> refuses = {{u"..\\ailleurs"_s, u"secret.rtf"_s},
                                                        {racine + u"/ailleurs"_s, u"secret.rtf"_s},
                                                        {u"..\\ailleurs"_s, u"cree.rtf"_s},
                                                        {u"/tmp"_s, u"cree.rtf"_s},
                                                        {u"textes"_s, u""_s}};
    // The cases are an existing file reached by ".." and by a full path, a missing one that must
    // not be created by either way, and an empty file name.
    for (const auto &[chemin, fichier] : refuses) {
        zone.Chemin = chemin;
        zone.Fichier = fichier;
        EXPECT_EQ(zone.FichierAutorise(), QString()) << chemin.toStdString();
        EXPECT_FALSE(zone.ChargerFichierRTF());
        EXPECT_TRUE(zone.Texte().EstVide());
    }
    EXPECT_FALSE(QFile::exists(racine + u"/ailleurs/cree.rtf"_s));
    EXPECT_FALSE(QFile::exists(u"/tmp/cree.rtf"_s));
}

TEST(CommentaireTest, ALongTextContinuesFromZoneToZone)
{
    const QString modeles = DossierDe(u"suite"_s) + u"/modeles"_s;
    QByteArray corps;
    for (int i = 1; i <= 40; ++i)
        corps += "Ligne " + QByteArray::number(i) + "\\par ";
    Ecrire(modeles + u"/long.rtf"_s, Rtf(corps));
    Ecrire(modeles + u"/court.rtf"_s, Rtf("Deux mots\\par"));
    TCCommentaire zone;
    zone.DossierModele = modeles;
    // 400 wide and 200 high, the last two numbers of the "Page" line checked below.
    zone.SetBoundsRect({10, 10, 410, 210});
    zone.Fichier = u"court.rtf"_s;
    ASSERT_TRUE(zone.ChargerFichierRTF());
    TCanvasEnregistreur canvas;
    zone.LgnDebut = 0;
    zone.Dessiner(canvas, zone.BoundsRect(), TDestinationImpression::diPrevu);
    EXPECT_EQ(zone.LgnDebut, 0) << "a text that ends within the zone";
    EXPECT_TRUE(canvas.Journal().last().startsWith(u"Page 10 10 400 200"_s))
        << canvas.Journal().last().toStdString();

    zone.Fichier = u"long.rtf"_s;
    ASSERT_TRUE(zone.ChargerFichierRTF());
    QList<int> debuts;
    // LgnDebut goes in as the place to start from and comes out as the place for the next zone, or
    // 0 once the text has ended. The limit of 50 stops the loop if it never returns to 0.
    do {
        zone.Dessiner(canvas, zone.BoundsRect(), TDestinationImpression::diPrevu);
        debuts << zone.LgnDebut;
    } while (zone.LgnDebut > 0 && debuts.size() < 50);
    ASSERT_GE(debuts.size(), 3);
    EXPECT_EQ(debuts.last(), 0);
    // The last entry is left out because it is the final 0. With three draws only the second start
    // is compared with the first.
    for (int i = 1; i + 1 < debuts.size(); ++i)
        EXPECT_GT(debuts[i], debuts[i - 1]);

    // In the designer only the frame is drawn and LgnDebut stays.
    canvas.Vider();
    zone.LgnDebut = 5;
    zone.SetModeConception(true);
    zone.Dessiner(canvas, zone.BoundsRect(), TDestinationImpression::diNeant);
    EXPECT_EQ(zone.LgnDebut, 5);
    EXPECT_FALSE(canvas.Journal().join(u'\n').contains(u"Page"_s));
}

TEST(CommentaireTest, AFullPageZoneCoversItsBandAndCountsItsPages)
{
    const QString modeles = DossierDe(u"page"_s) + u"/modeles"_s;
    QByteArray corps;
    for (int i = 1; i <= 30; ++i)
        corps += "Paragraphe " + QByteArray::number(i) + "\\par ";
    Ecrire(modeles + u"/pages.rtf"_s, Rtf(corps));
    TCBande bande;
    bande.SetBoundsRect({0, 100, 300, 300});
    TCCommentaire zone;
    zone.DossierModele = modeles;
    zone.SetBandeMere(&bande);
    // The zone takes its rectangle from the band, which is therefore attached first.
    zone.SetPageComplete(true);
    EXPECT_EQ(zone.BoundsRect(), bande.BoundsRect());
    EXPECT_EQ(zone.Brush.Style, TBrushStyle::bsClear);
    EXPECT_EQ(zone.Contour(), 0);
    zone.Fichier = u"pages.rtf"_s;
    ASSERT_TRUE(zone.ChargerFichierRTF());
    // Lays the text out for the zone's own size to learn how many pages to expect; NbPages is read
    // only after MettreEnPage.
    const int pages = [&] {
        CommentaireRTF::TPageZone page = CommentaireRTF::MesurerPage(zone.Width, zone.Height, 0, 96);
        zone.Texte().MettreEnPage(page.LargeurTexte(), page.HauteurTexte());
        return zone.Texte().NbPages();
    }();
    // With a single page the loop would never see LgnDebut at 1.
    ASSERT_GE(pages, 2);
    TCanvasEnregistreur canvas;
    for (int numero = 1; numero <= pages; ++numero) {
        zone.NumeroDePageLocal = numero;
        zone.Dessiner(canvas, zone.BoundsRect(), TDestinationImpression::diPrevu);
        // Here LgnDebut only tells whether pages remain, and NumeroDePageLocal picks the page:
        // three pages would give 1, 1, 0.
        EXPECT_EQ(zone.LgnDebut, numero < pages ? 1 : 0) << numero;
    }
}
