// The check a dump passes before a restore runs it: what mariadb-dump writes passes, whatever way the
// text is cut; client commands, statements a dump of one base never holds, names of other bases and
// the settings that would make the client and the server read strings differently are refused.
#include "suite/client/ControleDump.h"
#include "base/QELZip.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Bases that a dump may not name. The refused cases write `PAIE_AUTRE` and cabinet where this list
// has paie_autre and Cabinet, so they hold only if names are compared without regard to case.
const QStringList Interdites{u"paie_autre"_s, u"mysql"_s, u"Cabinet"_s};

// Feeds the text to a new checker and gives back its verdict: an empty string when the dump
// passes, otherwise the reason of the refusal. Morceau is the size in bytes of the pieces handed
// over; zero or less hands over the whole text in one call.
QString Verdict(const QByteArray &Texte, qsizetype Morceau = 0)
{
    // One checker for each verdict, so that nothing read in an earlier text, such as an open
    // string or comment, can weigh on this one.
    TControleDump c(Interdites);
    // This also keeps a zero step out of the loop, where i would never advance.
    if (Morceau <= 0)
        c.Ajouter(Texte);
    else
        for (qsizetype i = 0; i < Texte.size(); i += Morceau)
            c.Ajouter(Texte.mid(i, Morceau));
    // The verdict is asked for only after the last piece, because some faults show only there: a
    // string still open is wrong once no more text can close it.
    return c.Terminer();
}

// The shape of a dump as mariadb-dump writes it, with the strings, escapes and comments it holds.
const QByteArray DumpSain = R"(/*M!999999\- enable the sandbox mode */
-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: 127.0.0.1    Database: paie_x
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;
/*!40103 SET TIME_ZONE='+00:00' */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;
/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;
DROP TABLE IF EXISTS `salarie`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
/*!40101 SET character_set_client = utf8mb4 */;
CREATE TABLE `salarie` (
  `SAL_ID` bigint(20) NOT NULL AUTO_INCREMENT,
  `SAL_NOM` varchar(60) DEFAULT 'a;b',
  PRIMARY KEY (`SAL_ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
/*!40101 SET character_set_client = @saved_cs_client */;
LOCK TABLES `salarie` WRITE;
/*!40000 ALTER TABLE `salarie` DISABLE KEYS */;
INSERT INTO `salarie` VALUES (1,'O\'Neil; \\! pas une commande'),(2,'dit \"non\" `x`'),(3,NULL),(4,'paie_autre.t'),(5,1.5);
/*!40000 ALTER TABLE `salarie` ENABLE KEYS */;
UNLOCK TABLES;
/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
/*M!100616 SET NOTE_VERBOSITY=@OLD_NOTE_VERBOSITY */;
-- Dump completed on 2026-12-15 18:00:00
)";

} // namespace

// The healthy dump holds on purpose what a coarse search would refuse: a semicolon and a \\!
// inside strings, escaped quotes, and 'paie_autre.t' as data. Passing means the checker tells
// strings from statements.
TEST(ControleDump, UnDumpSainPasseQuelQueSoitLeDecoupage)
{
    for (qsizetype morceau : {0, 1, 2, 3, 7, 64})
        EXPECT_EQ(Verdict(DumpSain, morceau), QString()) << morceau;
    // The sandbox line of earlier versions, and none.
    QByteArray ancien = DumpSain;
    // replace changes ancien in place and returns it. Single bytes again, so that this mark too is
    // met in pieces.
    EXPECT_EQ(Verdict(ancien.replace("/*M!999999", "/*!999999"), 1), QString());
    // Dropping everything up to the first line break leaves a dump that starts at its -- comment.
    EXPECT_EQ(Verdict(DumpSain.mid(DumpSain.indexOf('\n') + 1)), QString());
    // The engines the program's tables use, and the words of the refused options as names or data.
    EXPECT_EQ(Verdict(DumpSain + "CREATE TABLE `directory` (`tablespace` INT, `engine` TEXT) ENGINE=Aria;\n"
                                 "ALTER TABLE `t` ENGINE = MEMORY;\n"
                                 "INSERT INTO `directory` VALUES (1,'DATA DIRECTORY=/tmp ENGINE=CSV');\n"),
              QString());
    // The same through gzip, in two members as a restore appends its own statements.
    const QString fichier = TestSupport::ProcessFolder() + u"/dump.sql.gz"_s;
    // The same QFile serves both writings below; each open with WriteOnly empties the file first.
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two gzip members back to back in one file stand for their contents joined. The added
    // statement also brings a hexadecimal literal, X'4142', which has to pass.
    f.write(QELZip::CompresserOctetsGZIP(DumpSain) +
            QELZip::CompresserOctetsGZIP("UPDATE ETABLISSEMENT SET ADR_ID = 2, ETAB_MATRICULE = X'4142';\n"));
    // Closing writes out what QFile still buffers; the check opens the file by its path and would
    // otherwise find it short.
    f.close();
    EXPECT_EQ(TControleDump::ControlerFichier(fichier, Interdites), QString());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A gzip member ends with 8 bytes of checksum and length. Taking off 10 removes them and the
    // last 2 bytes of compressed data, so the healthy text can no longer be read to a proper end
    // and has to be refused.
    f.write(QELZip::CompresserOctetsGZIP(DumpSain).chopped(10));
    f.close();
    EXPECT_TRUE(TControleDump::ControlerFichier(fichier, Interdites).contains(u"tronqué"_s));
}

// Each statement is added after the healthy dump, which the test above shows to pass alone, so a
// refusal can come only from the addition. It also shows that the checker still watches after a
// long run of accepted statements.
TEST(ControleDump, CeQuUnDumpNeContientPasEstRefuse)
{
    struct Cas
    {
        // The raw text added, with its line break: the client's own commands, such as system id,
        // need no semicolon to take effect.
        QByteArray Ajout;
        // A part of the expected reason, not the whole message, so the wording around it is free
        // to change.
        QString Raison;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {"\\! touch /tmp/x\n", u"Commande du client"_s},
             {"SELECT 1 \\! id;\n", u"Commande du client"_s},
             {"\\. /etc/passwd\n", u"Commande du client"_s},
             {"/*!40101 \\! id */;\n", u"Commande du client"_s},
             {"system id\n", u"Instruction refusée"_s},
             {"source /etc/passwd\n", u"Instruction refusée"_s},
             {"delimiter //\n", u"Instruction refusée"_s},
             {"USE paie_autre;\n", u"Instruction refusée"_s},
             {"use `paie_autre`;\n", u"Instruction refusée"_s},
             {"DELETE FROM paie_autre.SALARIE;\n", u"autre base"_s},
             {"DROP TABLE `PAIE_AUTRE` . `salarie`;\n", u"autre base"_s},
             {"INSERT INTO t SELECT * FROM mysql.user;\n", u"autre base"_s},
             {"UPDATE cabinet.CABINET SET X = 1;\n", u"autre base"_s},
             {"GRANT ALL ON *.* TO CURRENT_USER;\n", u"Instruction refusée"_s},
             {"CREATE USER pirate IDENTIFIED BY 'x';\n", u"Instruction refusée"_s},
             {"CREATE DATABASE autre;\n", u"Instruction refusée"_s},
             {"CREATE TRIGGER t BEFORE INSERT ON s FOR EACH ROW SET @a = 1;\n", u"Instruction refusée"_s},
             {"CREATE DEFINER=`root`@`localhost` VIEW v AS SELECT 1;\n", u"Instruction refusée"_s},
             {"BEGIN NOT ATOMIC SELECT 1; END;\n", u"Instruction refusée"_s},
             {"PREPARE s FROM 'DROP TABLE x';\n", u"Instruction refusée"_s},
             {"EXECUTE IMMEDIATE 'DROP TABLE x';\n", u"Instruction refusée"_s},
             {"LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE t;\n", u"Instruction refusée"_s},
             {"SELECT * FROM t INTO OUTFILE '/tmp/x';\n", u"Instruction refusée"_s},
             {"SET GLOBAL general_log = 1;\n", u"SET GLOBAL"_s},
             {"SET @@global.sql_mode = '';\n", u"global"_s},
             {"SET PASSWORD = PASSWORD('x');\n", u"SET PASSWORD"_s},
             {"SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n", u"sql_mode"_s.toUpper()},
             {"SET SESSION sql_mode = CONCAT('ANSI', '_QUOTES');\n", u"SQL_MODE"_s},
             {"SET @m = 'ANSI'; SET sql_mode = @m;\n", u"SQL_MODE"_s},
             {"SET NAMES gbk;\n", u"Jeu de caractères"_s},
             {"SET character_set_client = sjis;\n", u"CHARACTER_SET_CLIENT"_s},
             {"INSERT INTO t VALUES ('non terminée);\n", u"non terminée"_s},
             // Table options that would have the server write or read files where the dump says.
             {"CREATE TABLE t (a INT) ENGINE=InnoDB DATA DIRECTORY='/var/lib/qelclient';\n",
              u"DATA DIRECTORY"_s},
             {"CREATE TABLE t (a INT) ENGINE=MyISAM INDEX  DIRECTORY = '/tmp';\n", u"INDEX DIRECTORY"_s},
             {"CREATE TABLE t (a INT) PARTITION BY HASH(a) (PARTITION p0 DATA DIRECTORY='/tmp');\n",
              u"DATA DIRECTORY"_s},
             {"/*!50100 ALTER TABLE t DATA DIRECTORY = '/tmp' */;\n", u"DATA DIRECTORY"_s},
             {"CREATE TABLE t (a INT) TABLESPACE ts;\n", u"TABLESPACE"_s},
             {"ALTER TABLE t IMPORT TABLESPACE;\n", u"TABLESPACE"_s},
             {"CREATE TABLE t (a TEXT) ENGINE=CONNECT TABLE_TYPE=CSV FILE_NAME='/etc/passwd';\n",
              u"Moteur de table refusé"_s},
             {"CREATE TABLE t (a INT) ENGINE = 'CSV';\n", u"Moteur de table refusé"_s},
             {"CREATE TABLE t (a INT) ENGINE `FEDERATED` CONNECTION='mysql://u@h/b/t';\n",
              u"Moteur de table refusé"_s},
             {"ALTER TABLE `salarie` ENGINE=MERGE UNION=(paie_x.t);\n", u"Moteur de table refusé"_s},
         }) {
        // Handed over uncut, and checked for its reason; the second run, in pieces of 3 bytes,
        // asks only for a refusal.
        const QString verdict = Verdict(DumpSain + c.Ajout);
        EXPECT_TRUE(verdict.contains(c.Raison)) << c.Ajout.toStdString() << " -> " << verdict.toStdString();
        // Cut anywhere, the verdict stays.
        EXPECT_FALSE(Verdict(DumpSain + c.Ajout, 3).isEmpty()) << c.Ajout.toStdString();
    }
}
