/*
 * Tests the reader of .STRUCT schema files and the questions it answers about tables, fields, keys
 * and types. Fixture tests load the same sample file and compare rows and lookups with its known
 * content; others feed lines directly to Lire to isolate one rule. A final test applies the
 * lookups to the shared schema files themselves. Much of what is pinned down is case handling,
 * which differs from method to method, and the answer for names that are not described.
 */
#include "dal/StructureBase.h"

#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

class StructureFixture : public ::testing::Test
{
protected:
    // Loaded anew for each test, so a test may add or remove rows without affecting another.
    void SetUp() override { s.ChargerFichier(TestSupport::DataFile(u"dal/DB_TEST.STRUCT"_s)); }
    TStructureBase s;
};

} // namespace

TEST_F(StructureFixture, ParsesFieldIndexAndTableSections)
{
    EXPECT_EQ(s.NumVersion(), 12);
    EXPECT_EQ(s.Tables(), (QStringList{u"CLIENT"_s, u"COMMANDE"_s}));
    const QList<TLigneStructure> champs = s.LignesChamps();
    ASSERT_EQ(champs.size(), 12);
    EXPECT_EQ(champs.at(2).Champ, u"ID"_s); // a leading tab is trimmed
    // Ordre counts from 1 while the list counts from 0.
    EXPECT_EQ(champs.at(2).Ordre, 3);

    TLigneStructure l;
    // The lookup ignores the case of both names.
    ASSERT_TRUE(s.TrouverChamp(u"client"_s, u"nom"_s, l));
    EXPECT_EQ(l.Type, u"VARCHAR"_s);
    EXPECT_EQ(l.Taille, u"100"_s); // four digits keep the first three
    EXPECT_EQ(l.VideAutorise, u"O"_s);
    // The default is kept as written in the file, quotes included, so an empty-string default
    // differs from no default.
    EXPECT_EQ(l.Defaut, u"\"\""_s);
    // A row that ends early is accepted; its missing values read as empty strings.
    ASSERT_TRUE(s.TrouverChamp(u"CLIENT"_s, u"REMARQUE"_s, l));
    EXPECT_TRUE(l.Taille.isEmpty() && l.VideAutorise.isEmpty() && l.NullInterdit.isEmpty() &&
                l.Defaut.isEmpty());
    ASSERT_TRUE(s.TrouverChamp(u"CLIENT"_s, u"NOTE"_s, l));
    EXPECT_EQ(l.Defaut, u"Défaut"_s);                       // values past the seventh are ignored
    ASSERT_TRUE(s.TrouverChamp(u"COMMANDE"_s, u"ID"_s, l)); // table names are upper-cased

    const QList<TLigneIndex> index = s.LignesIndex(u"CLIENT"_s);
    ASSERT_EQ(index.size(), 3);
    // Fields and sort marks pair up by position: CODE with A and NUM with D. Each mark ends with a
    // semicolon, even the last.
    EXPECT_EQ(index.at(0).Champs, u"CODE;NUM"_s);
    EXPECT_EQ(index.at(0).Tri, u"A;D;"_s);
    EXPECT_EQ(index.at(1).Champs, u"ID"_s);
    EXPECT_EQ(index.at(1).Tri, u";"_s); // a field without order
}

TEST(StructureBase, VersionLine)
{
    // A header without a version gives 0, while an unusable version or no header at all gives -1.
    // "12a" is rejected, not read as 12. When several headers occur the last one wins, as the row
    // with 3 and then 4 shows.
    const struct
    {
        QStringList Lignes;
        int Version;
    } cas[] = {
        {{u"#STRUCTURE - VERSION:  12  "_s}, 12},
        {{u"#STRUCTURE"_s}, 0},
        {{u"#STRUCTURE VERSION:12a"_s}, -1},
        {{u"#STRUCTURE VERSION:"_s}, -1},
        {{u"T;C;VARCHAR"_s}, -1},
        {{u"#STRUCTURE VERSION:3"_s, u"T;C;VARCHAR"_s, u"#STRUCTURE VERSION:4"_s}, 4},
        {{}, -1},
    };
    for (const auto &c : cas) {
        // A new object for each case, so no version is carried over from the one before.
        TStructureBase s;
        s.Lire(c.Lignes);
        EXPECT_EQ(s.NumVersion(), c.Version) << qPrintable(c.Lignes.join(u" | "_s));
    }
}

TEST_F(StructureFixture, FieldQueries)
{
    // Not described: both answer True; described without flags: both False.
    EXPECT_TRUE(s.ChaineVideAutorisee(u"CLIENT"_s, u"ABSENT"_s));
    EXPECT_TRUE(s.NullInterdit(u"ABSENT"_s, u"CODE"_s));
    EXPECT_FALSE(s.ChaineVideAutorisee(u"CLIENT"_s, u"REMARQUE"_s));
    EXPECT_FALSE(s.NullInterdit(u"CLIENT"_s, u"REMARQUE"_s));
    EXPECT_TRUE(s.ChaineVideAutorisee(u"client"_s, u"nom"_s));
    EXPECT_TRUE(s.NullInterdit(u"CLIENT"_s, u"CODE"_s));

    EXPECT_TRUE(s.StructureTableExiste(u"commande"_s));
    EXPECT_FALSE(s.StructureTableExiste(u"FACTURE"_s));
    // The field comes first and the table second here, the reverse of TrouverChamp.
    EXPECT_TRUE(s.StructureChampExiste(u"total"_s, u"COMMANDE"_s));
    EXPECT_FALSE(s.StructureChampExiste(u"NOM"_s, u"COMMANDE"_s));
    EXPECT_EQ(s.ObtenirChampAutoInc(u"client"_s), u"ID"_s);
    // An unknown table gives an empty name, not an exception.
    EXPECT_TRUE(s.ObtenirChampAutoInc(u"FACTURE"_s).isEmpty());

    // One table BOOLEAN, another INTEGER: not a boolean field. Names compare exactly.
    EXPECT_TRUE(s.ChampBoolean(u"ETAT"_s));
    EXPECT_FALSE(s.ChampBoolean(u"ACTIF"_s));
    EXPECT_FALSE(s.ChampBoolean(u"etat"_s));
    EXPECT_FALSE(s.ChampBoolean(u"CODE"_s));
}

// A field typed differently across tables is reported only when that makes its boolean nature
// ambiguous, and once in a process, however many grids ask: the integer key of every dossier base (AUTOINC in
// its table, BIGINT or INTEGER elsewhere) is no conflict.
TEST(StructureBase, ConflictingTypesReportedOnceWhenTheyMatter)
{
    ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"structure.rpt"_s, true));
    // Turns logging off even if an assertion leaves the test early.
    const auto guard = qScopeGuard([] { QELLog::Desactiver(); });
    TStructureBase s;
    // ETAB_ID has three types but none is boolean, so its answer is clear. B_SUSPENDU is boolean
    // in one table and an integer in another, which makes it ambiguous.
    s.Lire({u"#STRUCTURE - VERSION: 3"_s, u"ETABLISSEMENT;ETAB_ID;AUTOINC;8;N;O"_s,
            u"CONTRAT;ETAB_ID;BIGINT;8;N;O"_s, u"HEURES;ETAB_ID;INTEGER;4;N;O"_s,
            u"CONTRAT;B_SUSPENDU;BOOLEAN;1;N;O"_s, u"SALARIE;B_SUSPENDU;INTEGER;4;N;O"_s});
    // Forty questions in all must produce a single report. Because reports are made once per
    // process, another test asking about B_SUSPENDU first would leave none to find here.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(s.ChampBoolean(u"ETAB_ID"_s));
        EXPECT_FALSE(s.ChampBoolean(u"B_SUSPENDU"_s));
    }
    QFile log(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The strings searched for are plain ASCII, so the decoding of accented letters elsewhere in
    // the log does not matter.
    const QString texte = QString::fromLatin1(log.readAll());
    EXPECT_EQ(texte.count(u"Champ \"B_SUSPENDU\" peut "_s), 1) << texte.toStdString();
    EXPECT_EQ(texte.count(u"ETAB_ID"_s), 0);
}

TEST_F(StructureFixture, KeyAndIndexQueries)
{
    EXPECT_EQ(s.ObtenirIndexClePrimaire(u"client"_s), u"PK_CLIENT"_s);
    EXPECT_EQ(s.ObtenirChampsClePrimaire(u"CLIENT"_s), u"CODE;NUM"_s);
    EXPECT_TRUE(s.ObtenirChampsClePrimaire(u"FACTURE"_s).isEmpty());
    EXPECT_TRUE(s.ChampClePrimaire(u"CLIENT"_s, u"code"_s));
    EXPECT_TRUE(s.ChampClePrimaire(u"CLIENT"_s, u"NUM"_s));
    // Whole names only: COD and ODE are not key fields of CODE;NUM.
    EXPECT_FALSE(s.ChampClePrimaire(u"CLIENT"_s, u"COD"_s));
    EXPECT_FALSE(s.ChampClePrimaire(u"CLIENT"_s, u"ODE"_s));
    EXPECT_TRUE(s.ExisteIndexUnique(u"CLIENT"_s));
    EXPECT_FALSE(s.ExisteIndexUnique(u"COMMANDE"_s));

    // The order and case differ from the file on purpose: the results follow the order of the
    // indexes and use the spelling of the structure, so "code" comes back as CODE.
    const QStringList tousLesChamps{u"NOM"_s, u"ID"_s, u"NUM"_s, u"code"_s};
    EXPECT_EQ(s.ObtenirListeCleUnique(u"client"_s, tousLesChamps),
              (QStringList{u"CODE"_s, u"NUM"_s, u"ID"_s}));
    // NUM is not among the given fields and is left out, but CODE is still returned although it is
    // only part of its key.
    EXPECT_EQ(s.ObtenirListeCleUnique(u"CLIENT"_s, {u"ID"_s, u"CODE"_s}), (QStringList{u"CODE"_s, u"ID"_s}));
    // NOM appears here and not in the unique list above, because this method also takes indexes
    // that are not unique.
    EXPECT_EQ(s.ObtenirListeChampsIndex(u"CLIENT"_s, tousLesChamps),
              (QStringList{u"CODE"_s, u"NUM"_s, u"ID"_s, u"NOM"_s}));
}

TEST_F(StructureFixture, AddAndRemoveRowsAndMissingFile)
{
    // The two flags fill VideAutorise and then NullInterdit, as O and N. The table name is given
    // in lower case and stored in upper case.
    s.AjouterStructureTable(u"facture"_s, u"NUMERO"_s, 12, ftWideString, true, false);
    s.AjouterStructureIndex(u"facture"_s, u"PK_FACTURE"_s, u"P"_s, u"A;"_s, u"NUMERO"_s);
    TLigneStructure l;
    ASSERT_TRUE(s.TrouverChamp(u"FACTURE"_s, u"NUMERO"_s, l));
    EXPECT_EQ(l.Type, u"VARCHAR"_s);
    EXPECT_EQ(l.Taille, u"12"_s);
    EXPECT_EQ(l.VideAutorise, u"O"_s);
    EXPECT_EQ(l.NullInterdit, u"N"_s);
    // The number continues from the 12 rows loaded from the file; it does not restart for each
    // table.
    EXPECT_EQ(l.Ordre, 13);
    EXPECT_EQ(s.ObtenirChampsClePrimaire(u"FACTURE"_s), u"NUMERO"_s);

    s.SupprimerStructureTable(u"facture"_s); // matched exactly: the row is FACTURE
    EXPECT_TRUE(s.StructureTableExiste(u"FACTURE"_s));
    s.SupprimerStructureTable(u"FACTURE"_s);
    // Index rows are removed separately from field rows, so dropping a table from the structure
    // takes both calls.
    s.SupprimerStructureIndex(u"FACTURE"_s);
    EXPECT_FALSE(s.StructureTableExiste(u"FACTURE"_s));
    EXPECT_TRUE(s.ObtenirIndexClePrimaire(u"FACTURE"_s).isEmpty());
    EXPECT_TRUE(s.StructureTableExiste(u"CLIENT"_s));

    // Loading a missing file does not throw. It empties the structure, replacing version 12 with
    // -1 and leaving no rows from the earlier load.
    s.ChargerFichier(QDir(TestSupport::ProcessFolder()).filePath(u"DB_ABSENT.STRUCT"_s));
    EXPECT_EQ(s.NumVersion(), -1);
    EXPECT_TRUE(s.LignesChamps().isEmpty() && s.LignesIndex().isEmpty() && s.Tables().isEmpty());
}

TEST_F(StructureFixture, FieldTypes)
{
    // VARCHAR reads back as ftString, although ftWideString is also written as VARCHAR: a type
    // does not always survive the round trip through its keyword.
    EXPECT_EQ(s.ObtenirTypeChamp(u"CLIENT"_s, u"NOM"_s), ftString); // keyword upper-cased when read
    EXPECT_EQ(s.ObtenirTypeChamp(u"COMMANDE"_s, u"TOTAL"_s), ftFloat);
    TFieldType type = ftUnknown;
    int taille = 0;
    ASSERT_TRUE(s.RenseignerInfosChamp(u"CLIENT"_s, u"NOTE"_s, type, taille));
    EXPECT_EQ(type, ftWideMemo);
    // Unlike ObtenirTypeChamp below, this method reports an unknown field by its result instead of
    // an exception.
    EXPECT_FALSE(s.RenseignerInfosChamp(u"CLIENT"_s, u"ABSENT"_s, type, taille));
    // Written as try and catch because the message is checked too; ADD_FAILURE catches the case
    // where nothing is thrown.
    try {
        s.ObtenirTypeChamp(u"CLIENT"_s, u"ABSENT"_s);
        ADD_FAILURE();
    } catch (const TQELDALException &e) {
        EXPECT_EQ(e.Message(), u"ABSENT: type de champ non trouvé !"_s);
    }
    try {
        // The conversion itself accepts upper case only. Lower-case types in a file work because
        // the reader converts them first.
        TStructureBase::TypeDepuisMotCle(u"varchar"_s);
        ADD_FAILURE();
    } catch (const TQELDALException &e) {
        EXPECT_EQ(e.Message(), u"varchar: Type de donnée non géré !"_s);
    }
    EXPECT_EQ(TStructureBase::MotCleDepuisType(ftBCD), u"DECIMAL"_s);
    EXPECT_EQ(TStructureBase::MotCleDepuisType(ftWord), u"SMALLINT"_s);
    // Not every field type has a keyword; one without is refused, not replaced by a near match.
    EXPECT_THROW(TStructureBase::MotCleDepuisType(ftCurrency), TQELDALException);
}

// The schema files of the common folder stay readable: a version, and for every listed table its
// fields with known types and a primary key made of described fields.
TEST(StructureBase, CommonSchemaFilesAreValid)
{
    const QDir dossier(CheminEssai("COMMON_DIR") + u"/base"_s);
    const QStringList fichiers = dossier.entryList({u"*.STRUCT"_s}, QDir::Files);
    // Without this, an empty or wrong folder would let the loop run zero times and the test pass.
    ASSERT_FALSE(fichiers.isEmpty());
    for (const QString &nom : fichiers) {
        TStructureBase s;
        s.ChargerFichier(dossier.filePath(nom));
        // Excludes both 0 and -1, so the header must carry a real version.
        EXPECT_GE(s.NumVersion(), 1) << qPrintable(nom);
        EXPECT_FALSE(s.Tables().isEmpty()) << qPrintable(nom);
        for (const QString &table : s.Tables()) {
            // These checks do not stop the test, so one run lists every faulty file, table and
            // field, each named in its message.
            EXPECT_TRUE(s.StructureTableExiste(table)) << qPrintable(nom + u' ' + table);
            for (const TLigneStructure &l : s.LignesChamps(table))
                EXPECT_NO_THROW(TStructureBase::TypeDepuisMotCle(l.Type)) << qPrintable(nom + u' ' + l.Champ);
            const QString cle = s.ObtenirChampsClePrimaire(table);
            EXPECT_FALSE(cle.isEmpty()) << qPrintable(nom + u' ' + table);
            // A composite key such as CODE;NUM is checked one field at a time.
            for (const QString &champ : cle.split(u';'))
                EXPECT_TRUE(s.StructureChampExiste(champ, table)) << qPrintable(nom + u' ' + champ);
        }
    }
}
