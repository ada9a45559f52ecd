#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "base/QELSysteme.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString kHorodatage = u"\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d:\\d{3} "_s;

QStringList LignesFichier(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    QStringList lignes = QString::fromUtf8(fichier.readAll()).split(u"\r\n"_s);
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

void ExpectLigne(const QString &ligne, const QString &motif)
{
    EXPECT_TRUE(QRegularExpression(u"^"_s + kHorodatage + motif + u"$"_s).match(ligne).hasMatch())
        << qPrintable(ligne) << " ~ " << qPrintable(motif);
}

int Mode(const QString &chemin)
{
    struct stat st = {};
    if (stat(QFile::encodeName(chemin).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QString DernierDeLAnneau()
{
    QStringList anneau;
    QELLog::AjouterErreursEnCache(anneau);
    return anneau.value(anneau.size() - 1);
}

} // namespace

TEST(QELLog, TraceTextsAreCutAndLineBreaksMarked)
{
    QELLog::Desactiver();
    struct Cas
    {
        QString methode;
        QString texte;
        QString attendu;
    };
    const Cas cas[] = {
        {u"M"_s, u""_s, u"TRACE\\|M"_s},
        {u"TQELMoteur.Ouvrir"_s, u"a\r\nb\nc"_s, u"TRACE\\|TQELMoteur\\.Ouvrir -> a<CRLF>b<CRLF>c"_s},
        {u"M"_s, QString(2000, u'x'), u"TRACE\\|M -> "_s + QString(1024, u'x') + u"\\[\\.\\.\\.\\]"_s},
        {u"M"_s, QString(1024, u'y'), u"TRACE\\|M -> "_s + QString(1024, u'y')},
    };
    for (const Cas &c : cas) {
        QELLog::Ecrire(c.methode, c.texte);
        ExpectLigne(DernierDeLAnneau(), c.attendu);
    }
}

TEST(QELLog, RingKeepsTheMostRecentAndTailStopsShortOfTheLimit)
{
    QELLog::Desactiver();
    for (int i = 1; i <= 31; ++i)
        QELLog::Ecrire(u"M"_s, QString::number(i));
    QStringList anneau;
    QELLog::AjouterErreursEnCache(anneau);
    ASSERT_EQ(anneau.size(), 30);
    EXPECT_TRUE(anneau.first().endsWith(u"TRACE|M -> 2"_s));
    EXPECT_TRUE(anneau.last().endsWith(u"TRACE|M -> 31"_s));

    // No log file: reports go nowhere, the tail still comes from the ring.
    EXPECT_FALSE(QELLog::EstFichierErreurActif());
    EXPECT_NO_THROW(QELLog::Signaler(u"perdu"_s));
    QStringList fin{u"ancienne ligne"_s};
    QELLog::RetournerFinTracer(fin, 10);
    ASSERT_EQ(fin.size(), 9);
    EXPECT_TRUE(fin.first().endsWith(u"TRACE|M -> 23"_s));
    EXPECT_TRUE(fin.last().endsWith(u"TRACE|M -> 31"_s));
}

TEST(QELLog, FileHasHeadingReportsAndTraceLines)
{
    const QString dossier = PrivateTemp::Folder();
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier, QString(), false));
    const QString chemin = QELLog::ObtenirNomFichierErreurEnCours();
    EXPECT_EQ(chemin, dossier + u"/erreurs_test_base_systeme.rpt"_s);
    EXPECT_EQ(Mode(chemin), 0600);

    QELLog::Signaler(u"Échec de TQELTable.Ouvrir :\r\nclé absente"_s);
    QELLog::Activer();
    QELLog::Ecrire(u"TQELMoteurMySQL.ExecuterSQL"_s, u"sELECT 1"_s);
    QELLog::Ecrire(u"Vide"_s, QString());
    QELLog::Desactiver();

    const QStringList lignes = LignesFichier(chemin);
    ASSERT_EQ(lignes.size(), 4);
    ExpectLigne(lignes[0], QRegularExpression::escape(u"Rapport d'erreurs (%1/%2)"_s.arg(
                               QELSysteme::ObtenirNomOrdinateur(), QELSysteme::ObtenirNomUtilisateur())));
    ExpectLigne(lignes[1], u"Échec de TQELTable\\.Ouvrir : clé absente"_s);
    ExpectLigne(lignes[2], u"TRACE\\|\\(\\d+\\)\\|TQELMoteurMySQL\\.ExecuterSQL -> sELECT 1"_s);
    ExpectLigne(lignes[3], u"TRACE\\|\\(\\d+\\)\\|Vide"_s);
    QFile brut(chemin);
    ASSERT_TRUE(brut.open(QIODevice::ReadOnly));
    EXPECT_TRUE(brut.readAll().contains("\xC3\x89"
                                        "chec")); // UTF-8, read right by every tool
    brut.close();

    // In trace mode the tail comes from the file: its last Limite - 1 lines.
    QELLog::Activer();
    QStringList fin;
    QELLog::RetournerFinTracer(fin, 3);
    ASSERT_EQ(fin.size(), 2);
    EXPECT_EQ(fin[1], lignes[3]);
    // A log an older version wrote in ANSI, appended to since: each line reads right.
    ASSERT_TRUE(brut.open(QIODevice::Append));
    brut.write("01/01/2026 00:00:00:000 \xC9"
               "chec ancien\r\n");
    brut.close();
    QELLog::Signaler(u"Échec récent"_s);
    QELLog::RetournerFinTracer(fin, 3);
    QELLog::Desactiver();
    ASSERT_EQ(fin.size(), 2);
    EXPECT_TRUE(fin[0].endsWith(u" Échec ancien"_s)) << fin[0].toStdString();
    EXPECT_TRUE(fin[1].endsWith(u" Échec récent"_s)) << fin[1].toStdString();

    // A second creation empties the file.
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier, u"autre.rpt"_s, false));
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier, u"autre.rpt"_s, false));
    EXPECT_EQ(LignesFichier(dossier + u"/autre.rpt"_s).size(), 1);
}

TEST(QELLog, DeletedFileIsRecreatedAndWriteFailuresRaise)
{
    const QString dossier = PrivateTemp::Folder();
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier, u"efface.rpt"_s, false));
    const QString chemin = QELLog::ObtenirNomFichierErreurEnCours();
    ASSERT_TRUE(QFile::remove(chemin));
    QELLog::Signaler(u"après effacement"_s);
    QStringList lignes = LignesFichier(chemin);
    ASSERT_EQ(lignes.size(), 2);
    ExpectLigne(lignes[0],
                u"\\*\\*\\* Droits insuffisants sur le répertoire \\(droit de listage\\) ou fichier de log "
                u"recréé suite à effacement !"_s);
    ExpectLigne(lignes[1], u"après effacement"_s);

    // Something that cannot be written to stands where the file was.
    ASSERT_TRUE(QFile::remove(chemin));
    ASSERT_TRUE(QDir().mkdir(chemin));
    try {
        QELLog::Signaler(u"texte"_s);
        FAIL() << "EFOpenError attendue";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Ecriture dans le fichier de log impossible (\""_s));
        EXPECT_TRUE(e.Message().contains(u"\"/\"texte\"/\""_s));
    }
    EXPECT_TRUE(QELLog::EstFichierErreurActif()); // later reports try again
    QDir().rmdir(chemin);

    // A folder that cannot hold the file turns logging off silently.
    EXPECT_FALSE(QELLog::CreerFichierLog(dossier + u"/absent"_s, QString(), false));
    EXPECT_FALSE(QELLog::EstFichierErreurActif());
    EXPECT_TRUE(QELLog::ObtenirNomFichierErreurEnCours().isEmpty());
    EXPECT_NO_THROW(QELLog::Signaler(u"perdu"_s));
}

TEST(QELLog, DefaultFileNameComesFromTheExecutable)
{
    EXPECT_EQ(QELLog::NomFichierLogParDefaut(u"C:\\Prog\\Paie.EXE"_s), u"erreurs_paie.rpt"_s);
    EXPECT_EQ(QELLog::NomFichierLogParDefaut(u"/opt/QEL/Superviseur"_s), u"erreurs_superviseur.rpt"_s);
}

// The start-up sequence in a program of its own, as main runs it.
TEST(Demarrage, StartUpCreatesTheLogAndSetsTraceMode)
{
    struct Cas
    {
        QStringList arguments;
        QString tracerRegistre; // empty: not set
        bool trace;
        bool avertissement;
        int couleur; // -1: start-up must fail
    };
    const Cas cas[] = {
        {{u"/tracer"_s, u"mdp=secret"_s}, QString(), true, true, 0},
        {{u"/TRACER"_s, u"/ONESHOT"_s, u"/COULEUR=255"_s}, QString(), true, false, 255},
        {{}, u"1"_s, true, true, 0},
        {{}, u"true"_s, false, false, 0},
        {{}, QString(), false, false, 0},
        {{u"/COULEUR=rouge"_s}, QString(), false, false, -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(qPrintable(c.arguments.join(u' ') + u" Tracer="_s + c.tracerRegistre));
        QELRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"Tracer"_s,
                            c.tracerRegistre);
        QProcess essai;
        essai.start(CheminEssai("DEMARRAGE_ESSAI"), c.arguments);
        ASSERT_TRUE(essai.waitForFinished(30000));
        if (c.couleur < 0) {
            EXPECT_EQ(essai.exitCode(), 1);
            EXPECT_TRUE(essai.readAllStandardError().startsWith("EConvertError"));
            continue;
        }
        ASSERT_EQ(essai.exitCode(), 0) << essai.readAllStandardError().constData();
        const QStringList sortie = QString::fromLocal8Bit(essai.readAllStandardOutput()).split(u'\n');
        const QString chemin = sortie.value(0);
        EXPECT_EQ(chemin, PrivateTemp::Folder() + u"/erreurs_qel_demarrage_essai.rpt"_s);
        EXPECT_EQ(sortie.value(1).toInt(), c.couleur);
        EXPECT_EQ(Mode(chemin), 0600);

        const QStringList lignes = LignesFichier(chemin);
        ASSERT_GE(lignes.size(), 5);
        ExpectLigne(lignes[0], u"Rapport d'erreurs \\(.+/.*\\)"_s);
        ExpectLigne(lignes[1], u"Version du logiciel : \\d+\\.\\d\\d\\.\\d\\d\\.\\d+"_s);
        ExpectLigne(lignes[2],
                    u"Nom du répertoire : "_s + QRegularExpression::escape(CheminEssai("DEMARRAGE_ESSAI")));
        ExpectLigne(lignes[3], u"Date de l'exécutable : \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"_s);
        ExpectLigne(lignes[4], u"Compilé avec les directives suivantes : DAL"_s);
        const QString reste = lignes.mid(5).join(u'\n');
        EXPECT_EQ(reste.contains(u"Mode trace : l'application peut subir quelques ralentissements !"_s),
                  c.avertissement);
        EXPECT_EQ(
            reste.contains(QRegularExpression(u"TRACE\\|\\(\\d+\\)\\|Essai\\.Main -> ligne de trace"_s)),
            c.trace);
        EXPECT_FALSE(reste.contains(u"secret"_s));
    }
}
