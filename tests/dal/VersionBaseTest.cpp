// Structure versions and structure files read from a base's VERSION_BASE table, on SQLite and MariaDB.
#include "base/CodePages.h"
#include "base/Exception.h"
#include "base/QELChemin.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QelTableVersionBase.h"
#include "dal/StructureBase.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo through the namespace of the argument type, so this has to stay outside
// the anonymous namespace below. It makes failed comparisons show readable text.
inline void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

namespace {

// Gives the message of the Exception raised by the action, or an empty string when nothing is
// raised, so comparing with an expected message also fails if there was no error. Other exception
// types pass through and fail the test.
QString MessageDe(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

QByteArray Contenu(const QString &fichier)
{
    QFile f(fichier);
    // The marker tells a file that can't be opened from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// A fresh working folder for one test.
QString NouveauDossier()
{
    const QString dossier =
        QDir(TestSupport::ProcessFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(dossier);
    return dossier;
}

// A common payroll base holding payroll structures 3 and 5, DSN structure 2 and version 12 in its
// parameters, on one engine.
class VersionBaseTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        const QString structures = CheminEssai("COMMON_DIR") + u"/base"_s;
        const QString schema = u"DB_C_PAIEQEL.STRUCT"_s;
        if (GetParam() == u"SQLite"_s) {
            nom = QDir(TestSupport::ProcessFolder())
                      .filePath(QUuid::createUuid().toString(QUuid::Id128) + u".db"_s);
            // On SQLite the file path serves both as the database name and as its address; on the
            // server the two differ, and the address takes the form host:port.
            adresse = nom;
            base.reset(QELBdd::CreerConnexion(nom, nom, true, QString(), structures, schema, QString()));
        } else {
            QEL_EXIGER_SERVEUR_MARIADB(serveur);
            p = serveur.Parametres();
            nom = serveur.Nom();
            adresse = p.Hote + u':' + QString::number(p.Port);
            base.reset(QELBdd::CreerConnexionMariaDB(nom, p.Hote, QString::number(p.Port), p.Utilisateur,
                                                     p.MotDePasse, structures, schema, false));
            base->SetDatabaseName(nom);
            base->Open();
        }
        QELBdd::ExecuterSQL(
            base.get(), u"CREATE TABLE VERSION_BASE (VB_I_TYPE INTEGER NOT NULL, VB_I_VERSION INTEGER NOT "
                        u"NULL, VB_BLOB_INI TEXT, VB_BLOB_STRUCT TEXT, VB_BLOB_STRUCT_DAL TEXT, PRIMARY KEY "
                        u"(VB_I_TYPE, VB_I_VERSION))"_s);
        QELBdd::ExecuterSQL(base.get(),
                            u"CREATE TABLE PARAMETRE (PAR_SECTION VARCHAR(50) NOT NULL, PAR_ENTREE "
                            u"VARCHAR(50) NOT NULL, PAR_VAL VARCHAR(255))"_s);
        // The .STRUCT text ends with a null character, as some stored texts do.
        const QString dal5 = GetParam() == u"SQLite"_s
                                 ? u"'#STRUCTURE - VERSION:5\nT;C;VARCHAR;10;O;N;' || char(0)"_s
                                 : u"CONCAT('#STRUCTURE - VERSION:5\nT;C;VARCHAR;10;O;N;', CHAR(0))"_s;
        // Kind 2 has versions 3 and 5, so taking the highest can be told from taking the first.
        // The stored texts mix bare LF, CR LF and no final line end, which the file tests below
        // depend on.
        QELBdd::ExecuterSQL(
            base.get(),
            u"INSERT INTO VERSION_BASE VALUES (2, 3, 'ini 3', 'sql 3', 'dal 3'), "
            u"(2, 5, '[Général]\nCLE=l''été', 'CREATE TABLE A (X INT);\r\nDROP TABLE B;\r\n', "_s +
                dal5 + u"), (1, 2, 'ini dsn', 'sql dsn', 'dal dsn')"_s);
        // The AUTRE row with 99 is a decoy in the same section: the version must be picked by its
        // entry name, not by section or by highest value.
        QELBdd::ExecuterSQL(base.get(), u"INSERT INTO PARAMETRE VALUES ('VERSION', 'AUTRE', '99'), "
                                        u"('VERSION', 'VERSION_BASE', '12')"_s);
        dossier = NouveauDossier();
    }

    // Members are destroyed in reverse order, so the connection in base goes before the temporary
    // database object it may rely on. Keep serveur declared first and base last.
    ServeurMariaDB::BaseTemporaire serveur;
    // Keeps its default values on SQLite, where no server is involved.
    TMariaDBParametres p;
    QString nom;
    QString adresse;
    QString dossier;
    std::unique_ptr<TQELDataBase> base;
};

TEST_P(VersionBaseTest, VersionIsTheHighestOfItsKindOrTheCommonBaseParameter)
{
    // The reader is given a plain pointer: the connection still belongs to the fixture, which goes
    // on using it.
    TQelTableVersionBase lecteur(base.get(), dossier);
    EXPECT_EQ(lecteur.GetVersionBase(tbPaie), 5);
    EXPECT_EQ(lecteur.GetVersionBase(tbDsn), 2);
    // This kind has no row in VERSION_BASE; its 12 comes from PARAMETRE. Once that entry is
    // deleted below, the kind is reported missing even though the AUTRE row remains.
    EXPECT_EQ(lecteur.GetVersionBase(tbCPaieQel), 12);
    // A kind without rows is missing, not version 0.
    EXPECT_EQ(MessageDe([&] { lecteur.GetVersionBase(tbSuperviseur); }),
              u"Structure de base de données de type 4 introuvable"_s);
    EXPECT_EQ(MessageDe([&] { lecteur.GetVersionBase(tbInconnu); }),
              u"Structure de base de données de type 0 introuvable"_s);
    QELBdd::ExecuterSQL(base.get(), u"DELETE FROM PARAMETRE WHERE PAR_ENTREE = 'VERSION_BASE'"_s);
    EXPECT_EQ(MessageDe([&] { lecteur.GetVersionBase(tbCPaieQel); }),
              u"Structure de base de données de type 3 introuvable"_s);
}

TEST_P(VersionBaseTest, LatestStructureFilesAreWrittenIntoTheWorkingFolder)
{
    TQelTableVersionBase lecteur(base.get(), dossier);
    const QString rep = dossier + u"/Struct/"_s;
    EXPECT_EQ(lecteur.RepFichiers(), rep);

    // The trailing null character goes; lines end with CR LF.
    const QString dal = lecteur.GetFichierStructureDal(tbPaie);
    EXPECT_EQ(dal, rep + u"DB_PAIE.STRUCT"_s);
    EXPECT_EQ(Contenu(dal), QByteArray("#STRUCTURE - VERSION:5\r\nT;C;VARCHAR;10;O;N;\r\n"));
    // Loading the written file with the real parser shows that it is usable as a structure file,
    // not merely equal byte for byte.
    TStructureBase structure;
    structure.ChargerFichier(dal);
    EXPECT_EQ(structure.NumVersion(), 5);

    // An older file of the same name is replaced whole.
    QFile ancien(rep + u"DB_PAIE.SQL"_s);
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write(QByteArray(500, 'x'));
    ancien.close();
    QString ini = u"avant"_s, sql = u"avant"_s;
    lecteur.GetFichierStructureQelSql(tbPaie, ini, sql);
    EXPECT_EQ(ini, rep + u"DB_PAIE.INI"_s);
    EXPECT_EQ(sql, rep + u"DB_PAIE.SQL"_s);
    // The INI file is written in the ANSI code page, so the accented letters are compared after
    // conversion, not as UTF-8. The bare LF of the stored text has become CR LF, and a final line
    // end was added.
    EXPECT_EQ(Contenu(ini), CodePage::ToAnsi(u"[Général]\r\nCLE=l'été\r\n"_s));
    // This text already had its CR LF endings, and they must come out neither doubled nor followed
    // by an extra one.
    EXPECT_EQ(Contenu(sql), QByteArray("CREATE TABLE A (X INT);\r\nDROP TABLE B;\r\n"));

    lecteur.GetFichierStructureQelSql(tbDsn, ini, sql);
    EXPECT_EQ(Contenu(rep + u"DSN.INI"_s), QByteArray("ini dsn\r\n"));
    EXPECT_EQ(Contenu(rep + u"DSN.SQL"_s), QByteArray("sql dsn\r\n"));
}

TEST_P(VersionBaseTest, AKindWithoutRowsRaisesAndWritesNothing)
{
    TQelTableVersionBase lecteur(base.get(), dossier);
    // The starting values show that both output names are cleared when the call fails, so a caller
    // can't go on with paths from an earlier call.
    QString ini = u"avant"_s, sql = u"avant"_s;
    EXPECT_EQ(MessageDe([&] { lecteur.GetFichierStructureQelSql(tbSuperviseur, ini, sql); }),
              u"Structure de base de données de type 4 introuvable"_s);
    EXPECT_TRUE(ini.isEmpty());
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_EQ(MessageDe([&] { lecteur.GetFichierStructureDal(tbSuperviseur); }),
              u"Structure de base de données de type 4 introuvable"_s);
    EXPECT_TRUE(QDir(lecteur.RepFichiers()).isEmpty());
}

TEST_P(VersionBaseTest, AReaderWithItsOwnConnectionFreesIt)
{
    // On SQLite the reader registers under a name of its own beside the fixture's connection; on
    // the server it uses the real database name.
    const QString nomLecteur = GetParam() == u"SQLite"_s ? u"LECTEUR_VERSIONS"_s : nom;
    {
        TQelTableVersionBase lecteur(adresse, nomLecteur, p.Utilisateur, p.MotDePasse, dossier);
        EXPECT_EQ(lecteur.GetVersionBase(tbPaie), 5);
        // Two connections are listed: the fixture's and the reader's. The inner block ends the
        // reader's life, after which only the fixture's may remain.
        EXPECT_EQ(TQELDataBase::ListeQELDataBase().size(), 2);
    }
    EXPECT_EQ(TQELDataBase::ListeQELDataBase().size(), 1);

    // A refused login is the caller's error, with nothing left open.
    if (GetParam() != u"SQLite"_s) {
        // An object whose constructor throws never has its destructor run, so the constructor
        // itself must release the connection it began; the list size checks that. SQLite is left
        // out because it has no login to refuse.
        EXPECT_THROW(TQelTableVersionBase(adresse, nom, p.Utilisateur, p.MotDePasse + u"x"_s, dossier),
                     std::exception);
        EXPECT_EQ(TQELDataBase::ListeQELDataBase().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Moteurs, VersionBaseTest, ::testing::Values(u"SQLite"_s, u"MariaDB"_s),
                         [](const auto &info) { return info.param.toStdString(); });

TEST(VersionBaseDossierTest, WorkingFolderIsTheStructSubFolderOfAnExistingFolder)
{
    // Without a folder: the private temporary folder, its "Struct" sub-folder created on first use.
    const QString temp = QELChemin::GetCheminTemp() + u"/Struct"_s;
    // The folder is deleted first so that its creation can be observed; the second reader then
    // covers the case where it already exists. No base is needed, as only the folder is looked at.
    QDir(temp).removeRecursively();
    EXPECT_EQ(TQelTableVersionBase(nullptr, QString()).RepFichiers(), temp + u'/');
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_EQ(TQelTableVersionBase(nullptr, QString()).RepFichiers(), temp + u'/');

    const QString absent = TestSupport::ProcessFolder() + u"/absent"_s;
    EXPECT_EQ(MessageDe([&] { TQelTableVersionBase(nullptr, absent); }),
              u"Le répertoire \"%1\" n'existe pas"_s.arg(absent));
    // A missing parent folder is reported and not created.
    EXPECT_FALSE(QFileInfo::exists(absent));
}

TEST(VersionBaseDossierTest, FileNamesByKind)
{
    const struct
    {
        TypeBdd Type;
        QString Nom;
    } cas[] = {{tbDsn, u"DSN.INI"_s},
               {tbPaie, u"DB_PAIE.INI"_s},
               {tbCPaieQel, u"DB_C_PAIEQEL.INI"_s},
               {tbSuperviseur, u"DB_C_SUPERVISEUR_PAIE.INI"_s},
               {tbInconnu, u".INI"_s}};
    for (const auto &c : cas)
        EXPECT_EQ(TQelTableVersionBase::GetNomFichier(c.Type, u".INI"_s), c.Nom) << int(c.Type);
    EXPECT_EQ(TQelTableVersionBase::GetNomFichier(tbSuperviseur, u".SQL"_s), u"DB_C_SUPERVISEUR_PAIE.SQL"_s);
}

} // namespace
