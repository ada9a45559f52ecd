/*
 * Checks the second database session that a base offers for reads run beside its own. De returns
 * that session or null, Executer queues work on it, and get on the result waits and rethrows
 * errors. The tests compare server session numbers and thread identifiers to prove that the work
 * really runs elsewhere.
 */
#include "dal/SessionParallele.h"
#include "dal/QELBdd.h"
#include "tests/dal/BaseMariaDB.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace {

class SessionParallele : public BaseMariaDB
{};

TEST_F(SessionParallele, ReadsRunOnASessionOfTheirOwnKeptWhileTheBaseLives)
{
    cnx.Executer(u"INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (1, 'A'), (2, 'B')"_s);
    TSessionParallele *session = TSessionParallele::De(*base);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(TSessionParallele::De(*base), session);
    const auto lire = [session] {
        struct
        {
            unsigned long Session = 0;
            std::thread::id Fil;
            int Lignes = -1;
        } r;
        // The task writes to r by reference, which is valid only because get blocks until the task
        // has finished. Lignes starts at -1, so an unfilled result cannot pass for an empty table.
        session
            ->Executer([&r](TQELDataBase &Autre) {
                r.Lignes = QELBdd::CompterNbEnregRequete(&Autre, u"SELECT * FROM COMMANDE"_s);
                // The cast to a reference throws if the other base does not use the MySQL engine,
                // and get would pass that error on.
                r.Session = dynamic_cast<TQELMoteurMySQL &>(*Autre.Moteur()).MySQLDataBase()->IdSession();
                r.Fil = std::this_thread::get_id();
            })
            .get();
        return r;
    };
    const auto premiere = lire();
    EXPECT_EQ(premiere.Lignes, 2);
    EXPECT_NE(premiere.Session, 0u);
    EXPECT_NE(premiere.Session, moteur->MySQLDataBase()->IdSession());
    EXPECT_NE(premiere.Fil, std::this_thread::get_id());
    // The next read finds the same session, which sees what was committed since.
    cnx.Executer(u"INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (3, 'C')"_s);
    const auto seconde = lire();
    EXPECT_EQ(seconde.Lignes, 3);
    EXPECT_EQ(seconde.Session, premiere.Session);
    // A read's error reaches the caller; the session goes on.
    EXPECT_THROW(session
                     ->Executer([](TQELDataBase &Autre) {
                         QELBdd::CompterNbEnregRequete(&Autre, u"SELECT * FROM ABSENTE"_s);
                     })
                     .get(),
                 Exception);
    // The same session number shows that the failed read did not cause a reconnection.
    EXPECT_EQ(lire().Session, premiere.Session);
    // The session ends with the base, its thread joined.
    base.reset();
}

TEST_F(SessionParallele, NoneInsideABlockWhoseWritesOnlyItsSessionSees)
{
    base->DebutBlocTransactionnel(false);
    // Another session could not see the block's uncommitted rows, so De answers null and callers
    // must be ready for that. It is available again after the block, and no longer once the base
    // is closed.
    EXPECT_EQ(TSessionParallele::De(*base), nullptr);
    base->FinBlocTransactionnel();
    EXPECT_NE(TSessionParallele::De(*base), nullptr);
    base->Close();
    EXPECT_EQ(TSessionParallele::De(*base), nullptr);
}

} // namespace
