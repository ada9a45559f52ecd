/*
 * Checks the message table of the data layer, then the exception that carries its texts. The first
 * test walks the identifiers, looks up their texts and fills in arguments; the second needs an
 * open error log and compares its content before and after exceptions are built.
 */
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"

#include "base/QELLog.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QELDALMsg, TableAndFormatting)
{
    const QList<int> ids = QELDALMsg::Identifiants();
    // The four ranges below hold 8 + 80 + 3 + 11 = 102 numbers, so with distinct identifiers the
    // size and the range test together leave no gap.
    EXPECT_EQ(ids.size(), 102);
    for (int id : ids) {
        const bool dansLaTable = (id >= 64160 && id <= 64167) || (id >= 64176 && id <= 64255) ||
                                 (id >= 64269 && id <= 64271) || (id >= 64289 && id <= 64299);
        EXPECT_TRUE(dansLaTable) << id;
        EXPECT_FALSE(QELDALMsg::Texte(id).isEmpty()) << id;
    }
    // 64170 lies between the range ending at 64167 and the one starting at 64176: an unknown
    // identifier gives an empty text.
    EXPECT_TRUE(QELDALMsg::Texte(64170).isEmpty());
    EXPECT_EQ(QELDALMsg::Texte(64230), u"Bloc transactionnel est déjà actif !"_s);
    EXPECT_EQ(QELDALMsg::Formater(64203, {u"Executer"_s, u"TQELMoteurSQLite"_s}),
              u"\"Executer\" - n'est pas géré par le moteur \"TQELMoteurSQLite\" !"_s);
    EXPECT_EQ(QELDALMsg::Formater(64197, {u"Envoi"_s, 3}),
              u"Envoi - 3 transactions n'ont pas été envoyées au serveur de données !"_s);
    EXPECT_EQ(QELDALMsg::Formater(64228, {u"x"_s}), u"Le serveur à renvoyé une erreur: \r\n\"x\""_s);
}

// Every exception of the layer leaves its line in the error log when it is built, raised or not;
// a blank message writes nothing.
TEST(TQELDALException, WritesItsMessageToTheLog)
{
    ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"dal.rpt"_s, true));
    const auto lireLog = [] {
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    };
    const qsizetype avant = lireLog().size();
    TQELDALException(u"   "_s);
    EXPECT_EQ(lireLog().size(), avant);
    try {
        throw TQELDALException(QELDALMsg::Texte(64233));
    } catch (const TQELDALException &e) {
        EXPECT_EQ(e.ClassName(), u"TQELDALException"_s);
    }
    EXPECT_TRUE(lireLog().contains(u"Connexion manquante !"_s));
}
