#include "FabriquesService.h"
#include "LignesMariaDB.h"

#include "bridge/service/ConvertirClasseCT.h"
#include "dal/StructureBase.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

void LireSchemaDsn(TStructureBase &Structure)
{
    QFile fichier(CheminEssai("COMMON_DIR") + u"/base/DSN.STRUCT"_s);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly));
    Structure.Lire(QString::fromUtf8(fichier.readAll()).split(u'\n'));
}

// The schema keyword a record property's value kind is stored as.
QString MotCle(TGenreNet Genre, bool Texte)
{
    switch (Genre) {
    case gnBoolean:
        return u"BOOLEAN"_s;
    case gnInt32:
        return u"INTEGER"_s;
    case gnInt64:
        return u"BIGINT"_s;
    case gnDouble:
        return u"DOUBLE"_s;
    default:
        return Texte ? u"VARCHAR"_s : u"MEMO"_s;
    }
}

// What one set holds that the other does not, as a readable text ("" when they agree).
std::string Ecarts(const QSet<QString> &Attendus, const QSet<QString> &Trouves)
{
    QStringList manquants = QSet<QString>(Attendus).subtract(Trouves).values();
    QStringList enTrop = QSet<QString>(Trouves).subtract(Attendus).values();
    manquants.sort();
    enTrop.sort();
    return (u"missing: "_s + manquants.join(u' ') + u"; unexpected: "_s + enTrop.join(u' ')).toStdString();
}

bool EstLien(const DescripteursDsn::TPropriete &P)
{
    return P.Genre == gnInt64 && P.Nom.endsWith(u"Id"_s) && P.Nom != u"Id"_s;
}

} // namespace

// The schema file of the dossier's DSN base and the record descriptors describe the same thing: a table
// per stored record kind, a column per stored property in its value kind, the key, and an index that starts
// with each link, so that the list selections read by index.
TEST(SchemaDsn, TheSchemaFileAndTheRecordDescriptorsAgree)
{
    TStructureBase structure;
    LireSchemaDsn(structure);
    EXPECT_EQ(structure.NumVersion(), 1);
    QSet<QString> tablesDesGenres;
    for (const DescripteursDsn::TGenre *genre : DescripteursDsn::Genres()) {
        // The firm and the collaborator are only held by the component while it works, never stored;
        // the reference lists live in the common base's norm tables.
        if (genre->TypeNet.contains(u".Perso."_s) || genre->TypeNet.contains(u".Standard."_s))
            continue;
        const QString table = genre->Nom.toUpper();
        tablesDesGenres.insert(table);
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(structure.Tables().contains(table));
        QSet<QString> attendues;
        bool avecId = false;
        const auto indexee = [&](const QString &Colonne) {
            for (const TLigneIndex &index : structure.LignesIndex(table))
                if (index.Champs.split(u';').value(0) == Colonne)
                    return true;
            return false;
        };
        for (const DescripteursDsn::TPropriete &p : genre->Proprietes) {
            if (p.LectureSeule || p.Genre == gnObject)
                continue;
            const QString colonne = p.Nom.toUpper();
            attendues.insert(colonne);
            TLigneStructure ligne;
            ASSERT_TRUE(structure.TrouverChamp(table, colonne, ligne)) << colonne.toStdString();
            if (p.Nom == u"Id"_s) {
                avecId = true;
                EXPECT_EQ(ligne.Type, u"AUTOINC"_s);
                continue;
            }
            EXPECT_EQ(ligne.Type, MotCle(p.Genre, ligne.Type == u"VARCHAR"_s)) << colonne.toStdString();
            // Values are never null but for texts.
            EXPECT_EQ(ligne.NullInterdit == u"O"_s, p.Genre != gnString) << colonne.toStdString();
            if (EstLien(p))
                EXPECT_TRUE(indexee(colonne)) << colonne.toStdString();
        }
        // A kind whose rows reach their declaration through their links may carry its Id in a column of
        // the table alone, which the component fills: a number, empty until filled, read by index.
        TLigneStructure porte;
        if (!attendues.contains(u"DSNID"_s) && structure.TrouverChamp(table, u"DSNID"_s, porte)) {
            EXPECT_EQ(porte.Type, u"BIGINT"_s);
            EXPECT_NE(porte.NullInterdit, u"O"_s);
            EXPECT_TRUE(indexee(u"DSNID"_s));
            attendues.insert(u"DSNID"_s);
        }
        // A kind without a key of its own gets a hidden one.
        const QString cle = avecId ? u"ID"_s : u"LIGNEID"_s;
        attendues.insert(cle);
        EXPECT_EQ(structure.ObtenirChampsClePrimaire(table), cle);
        QSet<QString> colonnes;
        for (const TLigneStructure &ligne : structure.LignesChamps(table))
            colonnes.insert(ligne.Champ);
        EXPECT_TRUE(colonnes == attendues) << Ecarts(attendues, colonnes);
    }
    const QSet<QString> tables(structure.Tables().cbegin(), structure.Tables().cend());
    EXPECT_TRUE(tables == tablesDesGenres) << Ecarts(tablesDesGenres, tables);
}

// A new dossier base gets the file's tables; a base made by an older schema gets the columns and
// indexes it lacks, and keeps its rows.
TEST(SchemaDsn, TheComponentCreatesTheBaseFromTheFileAndCompletesAnOlderOne)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    TMariaDBConnexion cnx;
    cnx.Connecter(fabrique.FBase.Parametres());
    cnx.Executer(
        u"CREATE TABLE ACTIVITE (ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, TYPEACT TEXT NULL)"_s);
    cnx.Executer(u"INSERT INTO ACTIVITE (TYPEACT) VALUES ('01')"_s);

    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    TStructureBase structure;
    LireSchemaDsn(structure);
    // The rows of the schema's catalogue for the file's tables; the common base's norm tables share the
    // schema here.
    const auto lignes = [&cnx](const QString &Requete) {
        QSet<QString> retenues;
        for (const QString &ligne : LignesMariaDB(cnx, Requete))
            if (!ligne.startsWith(u"LISTE_DSN"_s) && !ligne.startsWith(u"DSN_CONTROLE"_s) &&
                !ligne.startsWith(u"CODE_TYPE_PERS"_s))
                retenues.insert(ligne);
        return retenues;
    };
    const QSet<QString> tables = lignes(u"SELECT UPPER(TABLE_NAME) FROM information_schema.TABLES "
                                        "WHERE TABLE_SCHEMA = DATABASE()"_s);
    const QSet<QString> tablesDuFichier(structure.Tables().cbegin(), structure.Tables().cend());
    EXPECT_TRUE(tables == tablesDuFichier) << Ecarts(tablesDuFichier, tables);
    QSet<QString> colonnes, index;
    for (const TLigneStructure &ligne : structure.LignesChamps())
        colonnes.insert(ligne.Table + u'.' + ligne.Champ);
    for (const TLigneIndex &ligne : structure.LignesIndex())
        if (ligne.Prop != u"P"_s)
            index.insert(ligne.Table.toUpper() + u'.' + ligne.Index.toUpper());
    // The primary keys are named by the server.
    for (const QString &table : tablesDuFichier)
        index.insert(table + u".PRIMARY"_s);
    const QSet<QString> colonnesCreees =
        lignes(u"SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME) FROM "
               "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"_s);
    EXPECT_TRUE(colonnesCreees == colonnes) << Ecarts(colonnes, colonnesCreees);
    const QSet<QString> indexCrees =
        lignes(u"SELECT UPPER(TABLE_NAME), UPPER(INDEX_NAME) FROM "
               "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"_s);
    EXPECT_TRUE(indexCrees == index) << Ecarts(index, indexCrees);
    // The long texts of the tables it made have the type the base upgrade gives them: a base the
    // component made is not rebuilt at its first opening (the older table keeps its own).
    QSet<QString> longs;
    for (const TLigneStructure &ligne : structure.LignesChamps())
        if (ligne.Type == u"MEMO"_s && ligne.Table != u"ACTIVITE"_s)
            longs.insert(ligne.Table + u'.' + ligne.Champ + u".longtext"_s);
    ASSERT_FALSE(longs.isEmpty());
    const QSet<QString> longsCrees =
        lignes(u"SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME), LOWER(COLUMN_TYPE) FROM "
               "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE LIKE '%text' "
               "AND UPPER(TABLE_NAME) <> 'ACTIVITE'"_s);
    EXPECT_TRUE(longsCrees == longs) << Ecarts(longs, longsCrees);

    const auto activites = service->RecupActivites();
    ASSERT_EQ(activites->Count(), 1);
    EXPECT_EQ(activites->Items(0)->TypeAct(), u"01"_s);
    TActivite *a = activites->Items(0);
    a->SetUnite(u"H"_s);
    service->SauverActivite(*a);
    EXPECT_EQ(service->RecupActivite(a->Id())->Unite(), u"H"_s);
}
