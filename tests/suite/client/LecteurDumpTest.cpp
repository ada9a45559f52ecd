// The reader of the dumps a restore loads and the writer of those a backup writes: what mariadb-dump
// wrote for earlier versions and what the writer writes read back value for value; anything else
// refused with its line, among them every way found to make a second SQL reader disagree with the
// server.
#include "suite/client/LecteurDump.h"

#include "base/Exception.h"
#include "base/QELZip.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString Ecrire(const QByteArray &Texte, const QString &Nom = u"dump.sql"_s)
{
    const QString fichier = TestSupport::ProcessFolder() + u'/' + Nom;
    QFile f(fichier);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Nom.endsWith(u".gz"_s) ? QELZip::CompresserOctetsGZIP(Texte) : Texte);
    return fichier;
}

// The dump read whole: each table as "name(column:kind,...)" then its rows, each value as "N" for null
// or its bytes in hexadecimal; or the refusal's message.
QStringList Lire(const QString &Fichier, QString *Refus = nullptr)
{
    QStringList lu;
    try {
        TLecteurDump lecteur(Fichier);
        for (;;) {
            const TLecteurDump::TElement e = lecteur.Suivant();
            if (e == TLecteurDump::Fin)
                break;
            if (e == TLecteurDump::Table) {
                QStringList colonnes;
                for (const TColonneDump &c : lecteur.Colonnes())
                    colonnes << c.Nom + u':' + QString::number(int(c.Genre));
                lu << lecteur.NomTable() + u'(' + colonnes.join(u',') + u')';
                continue;
            }
            QStringList valeurs;
            for (const TValeurDump &v : lecteur.Valeurs())
                valeurs << (v.Nulle ? u"N"_s : QString::fromLatin1(v.Octets.toHex()));
            lu << valeurs.join(u' ');
        }
    } catch (const Exception &e) {
        if (Refus)
            *Refus = QString::fromUtf8(e.what());
        return {};
    }
    if (Refus)
        Refus->clear();
    return lu;
}

QString Refus(const QByteArray &Texte)
{
    QString refus;
    Lire(Ecrire(Texte), &refus);
    return refus;
}

QString Hexa(const QByteArray &Octets)
{
    return QString::fromLatin1(Octets.toHex());
}

// A dump as mariadb-dump 10.11 wrote it for the backups of earlier versions (a row per line), with
// the set-up lines of other versions.
const QByteArray DumpMariadb = R"(/*M!999999\- enable the sandbox mode */ 
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: 127.0.0.1    Database: paie_x
-- ------------------------------------------------------
-- Server version	10.11.19-MariaDB-0+deb12u1

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;
/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;
/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;

--
-- Table structure for table `t1`
--

DROP TABLE IF EXISTS `t1`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `t1` (
  `ID` bigint(20) NOT NULL AUTO_INCREMENT,
  `A` int(11) DEFAULT NULL,
  `B` varchar(20) NOT NULL DEFAULT 'a;b'')',
  `C` double DEFAULT 0,
  `D` date DEFAULT NULL,
  `E` datetime DEFAULT NULL,
  `F` longtext DEFAULT NULL,
  `G` longblob DEFAULT NULL,
  PRIMARY KEY (`ID`),
  UNIQUE KEY `IX` (`B`),
  KEY `IY` (`A`,`C`)
) ENGINE=InnoDB AUTO_INCREMENT=4 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
/*!40101 SET character_set_client = @saved_cs_client */;

--
-- Dumping data for table `t1`
--

LOCK TABLES `t1` WRITE;
/*!40000 ALTER TABLE `t1` DISABLE KEYS */;
INSERT INTO `t1` VALUES
(1,-5,'l\'é\\a\"b',0.000000125,'2024-01-31','0000-00-00 00:00:00','x\ny\0\Z','\0ÿ\'\"\\\n\r\Z'),
(2,NULL,'z',1e300,NULL,NULL,NULL,'');
/*!40000 ALTER TABLE `t1` ENABLE KEYS */;
UNLOCK TABLES;
DROP TABLE IF EXISTS `t2`;
CREATE TABLE `t2` (
  `X` int(11) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
LOCK TABLES `t2` WRITE;
INSERT INTO `t2` VALUES (7),(8);
UNLOCK TABLES;

--
-- Dumping routines for database 'paie_x'
--
/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;

/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;
/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;
/*M!100616 SET NOTE_VERBOSITY=@OLD_NOTE_VERBOSITY */;
/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;

-- Dump completed on 2026-12-17  9:43:50
)";

// The row of t2 after which each refused line is added; its line in the dump.
const QByteArray Debut = "CREATE TABLE `t` (\n  `a` int(11) DEFAULT NULL,\n  `b` longtext DEFAULT NULL\n"
                         ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n";
// The restore's old adversary: one string for a reader that takes the backslash as an escape, three
// statements for a server told otherwise.
const QByteArray Charge =
    "INSERT INTO `t` VALUES (1,'x\\'); CREATE TABLE u (a INT) DATA DIRECTORY='/var/lib/x' "
    "-- ');\n";

} // namespace

TEST(LecteurDump, LesDumpsDeMariadbDumpSeLisentValeurPourValeur)
{
    for (const QString &nom : {u"mariadb.sql"_s, u"mariadb.sql.gz"_s}) {
        QString refus;
        const QStringList lu = Lire(Ecrire(DumpMariadb, nom), &refus);
        ASSERT_EQ(refus, QString()) << nom.toStdString();
        const QString e = QString::number(int(TGenreColonne::Entier)),
                      r = QString::number(int(TGenreColonne::Reel)),
                      t = QString::number(int(TGenreColonne::Temps)),
                      x = QString::number(int(TGenreColonne::Texte)),
                      o = QString::number(int(TGenreColonne::Octets));
        EXPECT_EQ(
            lu,
            QStringList(
                {u"t1(ID:%1,A:%1,B:%2,C:%3,D:%4,E:%4,F:%2,G:%5)"_s.arg(e, x, r, t, o),
                 QStringList{Hexa("1"), Hexa("-5"), Hexa("l'\xc3\xa9\\a\"b"), Hexa("0.000000125"),
                             Hexa("2024-01-31"), Hexa("0000-00-00 00:00:00"),
                             Hexa(QByteArray("x\ny\0\x1a", 5)),
                             Hexa(QByteArray("\0\xc3\xbf'\"\\\n\r\x1a", 9))}
                     .join(u' '),
                 QStringList{Hexa("2"), u"N"_s, Hexa("z"), Hexa("1e300"), u"N"_s, u"N"_s, u"N"_s, u""_s}.join(
                     u' '),
                 u"t2(X:%1)"_s.arg(e), Hexa("7"), Hexa("8")}));
    }
    // All the rows of a statement on one line, as older mariadb-dump wrote them.
    QByteArray uneLigne = DumpMariadb;
    uneLigne.replace("VALUES\n(1,", "VALUES (1,").replace("'),\n(2,", "'),(2,");
    EXPECT_EQ(Lire(Ecrire(uneLigne)), Lire(Ecrire(DumpMariadb)));
}

// What the writer writes reads back exactly, every byte of a binary column and every character of a
// text among them, over several statements.
TEST(LecteurDump, CeQueLEcrivainEcritSeRelitExactement)
{
    QByteArray tousLesOctets;
    for (int i = 0; i < 256; ++i)
        tousLesOctets += char(i);
    const QByteArray texte = "é'\"\\\n\r\t\x1a\0 `;--"_ba + QByteArray(1, '\0') + "\xf0\x9f\x98\x80";
    for (const QString &nom : {u"ecrit.sql"_s, u"ecrit.sql.gz"_s}) {
        const QString fichier = TestSupport::ProcessFolder() + u'/' + nom;
        QFile::remove(fichier);
        QStringList attendu;
        {
            TEcrivainDump ecrivain(fichier, u"paie_x"_s, {u"T"_s, u"VIDE"_s}, nom.endsWith(u".gz"_s));
            ecrivain.Table(u"T"_s,
                           u"CREATE TABLE `T` (\n  `N` int(11) NOT NULL,\n  `R` double DEFAULT NULL,\n  `S` "
                           "longtext DEFAULT NULL,\n  `O` longblob DEFAULT NULL,\n  PRIMARY KEY (`N`)\n) "
                           "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"_s,
                           {true, true, false, false});
            attendu << u"T(N:0,R:1,S:3,O:4)"_s;
            // Enough rows for several statements.
            for (int i = 0; i < 3000; ++i) {
                const QByteArray grand(i % 7 == 0 ? 2000 : 10, char('a' + i % 26));
                const QList<TValeurDump> ligne{{false, QByteArray::number(i)},
                                               {i % 3 == 0, "-1.5e-7"},
                                               {false, texte + grand},
                                               {i % 5 == 0, tousLesOctets}};
                ecrivain.Ligne(ligne);
                attendu << QStringList{Hexa(QByteArray::number(i)), i % 3 == 0 ? u"N"_s : Hexa("-1.5e-7"),
                                       Hexa(texte + grand), i % 5 == 0 ? u"N"_s : Hexa(tousLesOctets)}
                               .join(u' ');
            }
            ecrivain.Table(u"VIDE"_s, u"CREATE TABLE `VIDE` (\n  `A` int(11)\n) ENGINE=Aria"_s, {true});
            attendu << u"VIDE(A:0)"_s;
            ecrivain.Terminer();
        }
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        const QByteArray debut = f.read(2);
        EXPECT_EQ(debut == "\x1f\x8b", nom.endsWith(u".gz"_s));
        QString refus;
        EXPECT_EQ(Lire(fichier, &refus), attendu) << refus.toStdString();
        // Never over an existing file.
        EXPECT_THROW(TEcrivainDump(fichier, u"paie_x"_s, {}, false), Exception);
    }
}

// Every line that is not one a backup writes refuses the dump, naming its line: the set-up lines by
// which a second reader of SQL and the server were made to disagree, the table options that name a
// folder in any spelling, and the rest.
TEST(LecteurDump, CeQuUneSauvegardeNEcritPasEstRefuseAvecSaLigne)
{
    struct Cas
    {
        QByteArray Lignes;
        QString Raison;
        int Ligne; // of the added lines, from 1
    };
    const QByteArray longue = "SET sql_mode = '" + QByteArray(300, ' ') + ",NO_BACKSLASH_ESCAPES';\n";
    for (const Cas &c : std::initializer_list<Cas>{
             // The eight spellings, each before the string that hides statements.
             {"/*!40101 SET NAMES utf8mb4, sql_mode='NO_BACKSLASH_ESCAPES' */;\n" + Charge, u"n'écrit pas"_s,
              1},
             {"SET NAMES utf8mb4, sql_mode='NO_BACKSLASH_ESCAPES';\n" + Charge, u"n'écrit pas"_s, 1},
             {"SET CHARACTER SET utf8mb4, sql_mode='NO_BACKSLASH_ESCAPES';\n" + Charge, u"n'écrit pas"_s, 1},
             {"SET sql_mode = 0x4E4F5F4241434B534C4153485F45534341504553;\n" + Charge, u"n'écrit pas"_s, 1},
             {longue + Charge, u"n'écrit pas"_s, 1},
             {"SET @m := 'NO_BACKSLASH_ESCAPES';\nSET sql_mode = @m;\n" + Charge, u"n'écrit pas"_s, 1},
             {"SET sql_mode = 'POSTGRESQL';\n" + Charge, u"n'écrit pas"_s, 1},
             {"/*!40101 SET SQL_MODE='ORACLE' */;\n" + Charge, u"n'écrit pas"_s, 1},
             {"SET NAMES latin1;\nCREATE TABLE u (a INT) DATA\xa0"
              "DIRECTORY='/tmp';\n",
              u"n'écrit pas"_s, 1},
             {"/*!40101 SET NAMES latin1 */;\n", u"n'écrit pas"_s, 1},
             {"SET default_storage_engine = CSV;\n", u"n'écrit pas"_s, 1},
             // The string itself, without a setting: the reader sees the backslash as the writer wrote it.
             {Charge, u"nombre de valeurs"_s, 1},
             // DATA or INDEX DIRECTORY, however written.
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB DATA DIRECTORY='/tmp';\n", u"n'écrit pas"_s,
              3},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=MyISAM INDEX DIRECTORY='/tmp';\n",
              u"n'écrit pas"_s, 3},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB data  directory = '/tmp';\n",
              u"n'écrit pas"_s, 3},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB /*!50000 DATA DIRECTORY='/tmp' */;\n",
              u"n'écrit pas"_s, 3},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB DATA\xa0"
              "DIRECTORY='/tmp';\n",
              u"n'écrit pas"_s, 3},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB DATA\tDIRECTORY='/tmp';\n",
              u"n'écrit pas"_s, 3},
             {"CREATE TABLE `u` (\n  `a` int(11) DATA DIRECTORY='/tmp'\n) ENGINE=InnoDB;\n", u"n'écrit pas"_s,
              2},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB\nDATA DIRECTORY='/tmp';\n",
              u"n'écrit pas"_s, 3},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=InnoDB\n PARTITION BY HASH (a) (PARTITION p DATA "
              "DIRECTORY='/tmp');\n",
              u"n'écrit pas"_s, 3},
             {"ALTER TABLE `t` DATA DIRECTORY='/tmp';\n", u"n'écrit pas"_s, 1},
             {"CREATE TABLE `u` (\n  `a` int(11)\n) ENGINE=CONNECT TABLE_TYPE=CSV FILE_NAME='/etc/passwd';\n",
              u"n'écrit pas"_s, 3},
             // Statements a backup never writes, client commands among them.
             {"\\! touch /tmp/x\n", u"n'écrit pas"_s, 1},
             {"USE `paie_autre`;\n", u"n'écrit pas"_s, 1},
             {"GRANT ALL ON *.* TO CURRENT_USER;\n", u"n'écrit pas"_s, 1},
             {"DELETE FROM `t`;\n", u"n'écrit pas"_s, 1},
             {"INSERT INTO `t` SELECT * FROM mysql.user;\n", u"VALUES attendu"_s, 1},
             {"INSERT INTO `t` (`a`, `b`) VALUES (1,'x');\n", u"VALUES attendu"_s, 1},
             {"INSERT INTO `u` VALUES (1,'x');\n", u"sans sa définition"_s, 1},
             // A name of the dump's quoted in the refusal keeps the line's number.
             {"INSERT INTO `%1` VALUES (1,'x');\n", u"table %1 sans sa définition"_s, 1},
             {"INSERT INTO `t` VALUES (1,'x'),(2);\n", u"nombre de valeurs"_s, 1},
             {"INSERT INTO `t` VALUES (1,'x');\nUPDATE t SET a = 2;\n", u"n'écrit pas"_s, 2},
             {"INSERT INTO `t` VALUES (1,'x') ;\n", u"Fin d'instruction"_s, 1},
             {"INSERT INTO `t` VALUES ('1','x');\n", u"autre sorte"_s, 1},
             {"INSERT INTO `t` VALUES (1,2);\n", u"autre sorte"_s, 1},
             {"INSERT INTO `t` VALUES (1,'\xc3');\n", u"autre sorte"_s, 1},
             {"INSERT INTO `t` VALUES (1,'\\x');\n", u"Échappement"_s, 1},
             {"INSERT INTO `t` VALUES (1,'a\nb');\n", u"Octet"_s, 1},
             {"INSERT INTO `t` VALUES (1,0x41);\n", u"hexadécimale"_s, 1},
             // A date or a time is the whole string: a line feed after it is no part of one.
             {"CREATE TABLE `d` (\n  `d` date DEFAULT NULL\n) ENGINE=InnoDB;\nINSERT INTO `d` VALUES "
              "('2024-01-31\\n');\n",
              u"autre sorte"_s, 4},
             {"CREATE TABLE `d` (\n  `h` time DEFAULT NULL\n) ENGINE=InnoDB;\nINSERT INTO `d` VALUES "
              "('12:00:00\\n');\n",
              u"autre sorte"_s, 4},
             {"CREATE TABLE `d` (\n  `d` datetime DEFAULT NULL\n) ENGINE=InnoDB;\nINSERT INTO `d` VALUES "
              "('2024-01-31 12:00:00\\n');\n",
              u"autre sorte"_s, 4},
             {"INSERT INTO `t` VALUES (1,'x'),\n(2,'y');\nINSERT INTO `t` VALUES (3,'abc", u"Chaîne"_s, 3},
             {"CREATE TABLE `t` (\n  `a` int(11)\n) ENGINE=InnoDB;\n", u"deux fois"_s, 1},
             {"CREATE TABLE `u` (\n  `a` enum('x','y')\n) ENGINE=InnoDB;\n", u"n'écrit pas"_s, 2},
             {"CREATE TABLE `u` (\n  `a` json\n) ENGINE=InnoDB;\n", u"Type de colonne inconnu"_s, 2},
             {"CREATE TABLE `u` (\n  `a` int(11)\n", u"inachevée"_s, 3},
         }) {
        const QString refus = Refus("-- début\n" + Debut + c.Lignes);
        const QString ligne = u"(ligne %1)"_s.arg(c.Ligne + 5);
        EXPECT_TRUE(refus.contains(c.Raison) && refus.endsWith(ligne))
            << c.Lignes.toStdString() << " -> " << refus.toStdString() << " / " << ligne.toStdString();
    }
    // A compressed dump cut short.
    const QString coupe = Ecrire(DumpMariadb, u"coupe.sql.gz"_s);
    QFile f(coupe);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 10);
    f.close();
    QString refus;
    EXPECT_TRUE(Lire(coupe, &refus).isEmpty());
    EXPECT_FALSE(refus.isEmpty());
}

// A dump counts only when it ends with the line its writer closes it with: cut at any line before it
// (down to its header, or to nothing), compressed again once cut, or followed by rows, it is refused,
// naming its last line; each writer's whole dump is read.
TEST(LecteurDump, UneSauvegardeCoupeeEstRefusee)
{
    const QString ecrit = TestSupport::ProcessFolder() + u"/entier.sql"_s;
    QFile::remove(ecrit);
    {
        TEcrivainDump ecrivain(ecrit, u"paie_x"_s, {u"T"_s}, false);
        ecrivain.Table(u"T"_s, u"CREATE TABLE `T` (\n  `N` int(11) NOT NULL\n) ENGINE=InnoDB"_s, {true});
        ecrivain.Ligne({{false, "1"}});
        ecrivain.Ligne({{false, "2"}});
        ecrivain.Terminer();
    }
    QFile f(ecrit);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const auto &[entier, rangee] : {std::pair{f.readAll(), "INSERT INTO `T` VALUES (9);\n"_ba},
                                         std::pair{DumpMariadb, "INSERT INTO `t2` VALUES (9);\n"_ba}}) {
        QString refus;
        ASSERT_FALSE(Lire(Ecrire(entier), &refus).isEmpty()) << refus.toStdString();
        // Every cut at the end of a line before the last.
        const QList<QByteArray> lignes = entier.split('\n');
        ASSERT_TRUE(lignes.last().isEmpty());
        for (qsizetype n = 0; n < lignes.size() - 2; ++n) {
            const QByteArray coupe = lignes.mid(0, n).join('\n') + (n > 0 ? "\n" : "");
            for (const QString &nom : {u"coupe.sql"_s, u"coupe.sql.gz"_s}) {
                EXPECT_TRUE(Lire(Ecrire(coupe, nom), &refus).isEmpty()) << n << " " << nom.toStdString();
                EXPECT_FALSE(refus.isEmpty());
                if (n == 0) {
                    EXPECT_EQ(refus, u"Sauvegarde vide (ligne 1)"_s);
                } else if (refus.contains(u"incomplète"_s)) {
                    EXPECT_TRUE(refus.endsWith(u"(ligne %1)"_s.arg(n))) << n << " " << refus.toStdString();
                }
            }
        }
        // The whole dump then rows of its last table (after its number of rows, in the writer's).
        EXPECT_TRUE(Lire(Ecrire(entier + rangee), &refus).isEmpty());
        EXPECT_TRUE(refus.contains(u"incomplète"_s) || refus.contains(u"sans sa définition"_s))
            << refus.toStdString();
    }
}

// What the reader holds is bounded, whatever the file says: each value by its column (bytes, and
// characters for a text of limited size), a row, the dump once uncompressed; a number's or a date's
// column holds no long string. Each refusal names the value's line.
TEST(LecteurDump, LesValeursSontBornees)
{
    const auto lire = [](const QByteArray &Lignes, const QList<TBorneColonne> &Bornes, qint64 Ligne,
                         qint64 Dump = kOctetsDump) {
        const QByteArray texte =
            "-- début\n" + Debut + "INSERT INTO `t` VALUES " + Lignes + ";\n-- Sauvegarde terminée\n";
        try {
            TLecteurDump lecteur(Ecrire(texte, u"borne.sql.gz"_s), Dump);
            for (TLecteurDump::TElement e; (e = lecteur.Suivant()) != TLecteurDump::Fin;)
                if (e == TLecteurDump::Table && !Bornes.isEmpty())
                    lecteur.Borner(Bornes, Ligne);
        } catch (const Exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    const QByteArray e10 = QByteArray("\xc3\xa9").repeated(10);
    struct Cas
    {
        QByteArray Lignes;
        QList<TBorneColonne> Bornes;
        qint64 Ligne;
        QString Refus; // empty: read
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {"(1,'" + QByteArray(10, 'x') + "')", {{}, {10, -1}}, kOctetsLigneDump, {}},
             {"(1,'" + QByteArray(11, 'x') + "')",
              {{}, {10, -1}},
              kOctetsLigneDump,
              u"colonne b de la table t de plus de 10 octets (ligne 6)"_s},
             {"(1,'a'),\n(2,'" + QByteArray(9, 'x') + "\\n')", {{}, {10, -1}}, kOctetsLigneDump, {}},
             {"(1,'a'),\n(2,'" + QByteArray(10, 'x') + "\\n')",
              {{}, {10, -1}},
              kOctetsLigneDump,
              u"de plus de 10 octets (ligne 7)"_s},
             {"(1,'" + e10 + "')", {{}, {40, 10}}, kOctetsLigneDump, {}},
             {"(1,'" + e10 + "a')",
              {{}, {40, 10}},
              kOctetsLigneDump,
              u"de plus de 10 caractères (ligne 6)"_s},
             {"(1,'" + QByteArray(11, 'x') + "')", {{}, {}}, 12, {}},
             {"(1,'" + QByteArray(12, 'x') + "')",
              {{}, {}},
              12,
              u"Ligne de la table t de plus de 12 octets (ligne 6)"_s},
             {"('" + QByteArray(100, '1') + "','x')",
              {},
              0,
              u"colonne a de la table t de plus de 64 octets (ligne 6)"_s},
             // A number is held by its column's bound and its row's, not only by the longest number.
             {"(12345,'x')", {{5, -1}, {}}, kOctetsLigneDump, {}},
             {"(12345678901234567890,'x')",
              {{5, -1}, {}},
              kOctetsLigneDump,
              u"colonne a de la table t de plus de 5 octets (ligne 6)"_s},
             {"(12345678901234567890,'x')",
              {{}, {}},
              12,
              u"Ligne de la table t de plus de 12 octets (ligne 6)"_s},
             {"(1,'" + QByteArray(kOctetsValeurDump, 'x') + "')", {}, 0, {}},
             {"(1,'" + QByteArray(kOctetsValeurDump + 1, 'x') + "')",
              {},
              0,
              u"de plus de %1 octets (ligne 6)"_s.arg(kOctetsValeurDump)},
         }) {
        const QString refus = lire(c.Lignes, c.Bornes, c.Ligne);
        EXPECT_TRUE(c.Refus.isEmpty() ? refus.isEmpty() : refus.endsWith(c.Refus))
            << c.Lignes.left(80).toStdString() << " -> " << refus.toStdString();
    }
    EXPECT_TRUE(
        lire("(1,'x')", {}, 0, 100).contains(u"Sauvegarde de plus de 100 octets une fois décompressée"_s));
    EXPECT_TRUE(lire("(1,'x')", {}, 0, 1000).isEmpty());
}

// A dump counts only when it holds every table its writer put in it: its closing line alone, or a dump
// cut short anywhere and closed again with that line, is refused, unless what it still holds is the
// whole dump's every row; a dump of an earlier version, which declares no table, holds one at least.
TEST(LecteurDump, UneSauvegardeRefermeeApresUneCoupureEstRefusee)
{
    for (const QByteArray &fin :
         {"-- Sauvegarde terminée\n"_ba, "-- Dump completed on 2026-12-17  9:43:50\n"_ba}) {
        QString refus;
        EXPECT_TRUE(Lire(Ecrire(fin), &refus).isEmpty()) << fin.toStdString();
        EXPECT_TRUE(refus.contains(u"aucune table"_s)) << refus.toStdString();
        EXPECT_TRUE(Lire(Ecrire("-- début\n/*!40101 SET NAMES utf8mb4 */;\n" + fin), &refus).isEmpty());
    }
    const QString ecrit = TestSupport::ProcessFolder() + u"/refermee.sql"_s;
    QFile::remove(ecrit);
    {
        TEcrivainDump ecrivain(ecrit, u"paie_x"_s, {u"A"_s, u"B"_s, u"C"_s}, false);
        for (const QString &table : {u"A"_s, u"B"_s, u"C"_s}) {
            ecrivain.Table(
                table,
                u"CREATE TABLE `%1` (\n  `N` int(11) NOT NULL,\n  `S` longtext\n) ENGINE=InnoDB"_s.arg(table),
                {true, false});
            // Enough rows for two statements in B, none in C.
            for (int i = 0; table != u"C"_s && i < (table == u"B"_s ? 6 : 3); ++i)
                ecrivain.Ligne({{false, QByteArray::number(i)}, {false, QByteArray(200000, char('a' + i))}});
        }
        ecrivain.Terminer();
    }
    QFile f(ecrit);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray entier = f.readAll();
    QString refus;
    const QStringList tout = Lire(Ecrire(entier), &refus);
    ASSERT_FALSE(tout.isEmpty()) << refus.toStdString();
    // Every cut at a line's end or between two rows, closed again as a whole dump is (the statement
    // ended first where it was cut inside one).
    QList<qsizetype> coupes;
    for (qsizetype i = entier.indexOf('\n'); i >= 0 && i < entier.size() - 1; i = entier.indexOf('\n', i + 1))
        coupes << i + 1;
    for (const qsizetype coupe : std::as_const(coupes)) {
        QByteArray refermee = entier.left(coupe);
        if (refermee.endsWith("),\n"))
            refermee.chop(2);
        if (refermee.endsWith(")"))
            refermee += ";\n";
        refermee += "-- Sauvegarde terminée\n";
        const QStringList lu = Lire(Ecrire(refermee), &refus);
        EXPECT_TRUE(lu.isEmpty() || lu == tout) << coupe << " " << refermee.right(200).toStdString();
        if (lu.isEmpty())
            EXPECT_FALSE(refus.isEmpty());
    }
    // The declaration and the rows' numbers are checked, not only looked for.
    const QByteArray table = "CREATE TABLE `A` (\n  `N` int(11) NOT NULL\n) ENGINE=InnoDB;\n";
    struct Cas
    {
        QByteArray Texte;
        QString Refus; // empty: read
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {"-- Tables de la sauvegarde :\n", {}},
             {"-- Tables de la sauvegarde : `A`\n" + table +
                  "INSERT INTO `A` VALUES (1),(2);\n-- Lignes de la table `A` : 2\n",
              {}},
             {"-- Tables de la sauvegarde : `A`, `B`\n" + table + "-- Lignes de la table `A` : 0\n",
              u"déclarée(s) absente(s) : B (ligne 6)"_s},
             {"-- Tables de la sauvegarde : `B`\n" + table,
              u"Table A absente de la liste des tables de la sauvegarde (ligne 2)"_s},
             {"-- Tables de la sauvegarde : `A`\n" + table + "INSERT INTO `A` VALUES (1),(2);\n",
              u"table A n'est pas suivie de son nombre de lignes (ligne 6)"_s},
             {"-- Tables de la sauvegarde : `A`\n" + table +
                  "INSERT INTO `A` VALUES (1),(2);\n-- Lignes de la table `A` : 3\n",
              u"compte 2 lignes au lieu des 3 déclarées (ligne 6)"_s},
             {"-- Tables de la sauvegarde : `A`\n" + table +
                  "-- Lignes de la table `A` : 0\nINSERT INTO `A` VALUES (1);\n",
              u"sans sa définition juste avant (ligne 6)"_s},
             {"-- Tables de la sauvegarde : `A`, `a`\n", u"déclarée deux fois (ligne 1)"_s},
             {table + "-- Tables de la sauvegarde : `A`\n", u"après une table (ligne 4)"_s},
         }) {
        const QString refus = Refus(c.Texte + "-- Sauvegarde terminée\n");
        EXPECT_TRUE(c.Refus.isEmpty() ? refus.isEmpty() : refus.endsWith(c.Refus))
            << c.Texte.toStdString() << " -> " << refus.toStdString();
    }
}
