#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QELDALMsg, TableAndFormatting)
{
    const QList<int> ids = QELDALMsg::Identifiants();
    EXPECT_EQ(ids.size(), 91);
    for (int id : ids) {
        const bool dansLaTable =
            (id >= 64160 && id <= 64167) || (id >= 64176 && id <= 64255) || (id >= 64269 && id <= 64271);
        EXPECT_TRUE(dansLaTable) << id;
        EXPECT_FALSE(QELDALMsg::Texte(id).isEmpty()) << id;
    }
    EXPECT_TRUE(QELDALMsg::Texte(64170).isEmpty());
    EXPECT_EQ(QELDALMsg::Texte(64230), u"Bloc transactionnel est déjà actif !"_s);
    EXPECT_EQ(QELDALMsg::Formater(64203, {u"Executer"_s, u"TQELMoteurSQLite"_s}),
              u"\"Executer\" - n'est pas géré par le moteur \"TQELMoteurSQLite\" !"_s);
    EXPECT_EQ(QELDALMsg::Formater(64197, {u"Envoi"_s, 3}),
              u"Envoi - 3 transactions n'ont pas été envoyées au serveur de données !"_s);
    EXPECT_EQ(QELDALMsg::Formater(64228, {u"x"_s}), u"Le serveur à renvoyé une erreur: \r\n\"x\""_s);
}
