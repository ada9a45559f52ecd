#include "suite/dsn/metier/BaseDsn.h"
#include "tests/dal/ServeurMariaDB.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The component's session hands rows over as the server sends them: a reader that raises half-way
// through a long result must leave the session ready for the next statement (the rows left are read
// and dropped), and the rows it was given are those of the statement, in order.
TEST(BaseDsn, AReaderThatRaisesHalfWayLeavesTheSessionUsable)
{
    ServeurMariaDB::BaseTemporaire schema;
    QEL_EXIGER_SERVEUR_MARIADB(schema);
    const TMariaDBParametres p = schema.Parametres();
    TBaseDsn base;
    base.Connecter(p.Hote + u":"_s + QString::number(p.Port), schema.Nom(), p.Utilisateur, p.MotDePasse);
    base.Executer(u"CREATE TABLE T (ID INT PRIMARY KEY, NOM TEXT NULL)"_s);
    base.Executer(u"INSERT INTO T SELECT seq, IF(seq % 2, CONCAT('n', seq), NULL) FROM seq_1_to_5000"_s);

    int lues = 0;
    EXPECT_THROW(base.Parcourir(u"SELECT ID, NOM FROM T ORDER BY ID"_s,
                                [&](unsigned int, const char *const *, const unsigned long *) {
                                    if (++lues == 10)
                                        throw std::runtime_error("arrêt");
                                }),
                 std::runtime_error);
    EXPECT_EQ(lues, 10);

    const QList<QStringList> lignes = base.Lire(u"SELECT ID, NOM FROM T WHERE ID <= 3 ORDER BY ID"_s);
    EXPECT_EQ(lignes, (QList<QStringList>{{u"1"_s, u"n1"_s}, {u"2"_s, QString()}, {u"3"_s, u"n3"_s}}));
    EXPECT_TRUE(lignes[1][1].isNull());
    EXPECT_EQ(base.Lire(u"SELECT COUNT(*) FROM T"_s), (QList<QStringList>{{u"5000"_s}}));
}
