/*
 * Runs the shared checks on awkward texts against SQLite: each test creates PARAM, then passes the
 * base and a reader that queries the engine's connection directly, so that stored values are
 * compared without going through the facade.
 */
#include "tests/dal/BaseSQLite.h"
#include "tests/dal/ValeursPiegees.h"

using namespace Qt::StringLiterals;

namespace {

class ValeursSQLite : public BaseSQLite
{};

TEST_F(ValeursSQLite, TrickyValuesRoundTripThroughEveryRoad)
{
    moteur->Connexion().ExecuterScript(
        u"CREATE TABLE PARAM (CLE VARCHAR(20) PRIMARY KEY, VALEUR VARCHAR(50), "
        "\"CODE-ALT\" VARCHAR(5), QUAND DATETIME, NB INTEGER)"_s);
    VerifierValeursPiegees(*base, chemin, [&](const QString &cle) {
        TSQLiteRequete r(moteur->Connexion(), u"SELECT VALEUR FROM PARAM WHERE CLE = ?"_s);
        r.Lier(1, cle);
        return r.Suivant() ? r.Texte(0) : QString();
    });
}

TEST_F(ValeursSQLite, HostileKeysBesideHostileValuesStayData)
{
    moteur->Connexion().ExecuterScript(
        u"CREATE TABLE PARAM (CLE VARCHAR(20) PRIMARY KEY, VALEUR VARCHAR(50), "
        "\"CODE-ALT\" VARCHAR(5), QUAND DATETIME, NB INTEGER)"_s);
    VerifierClesPiegees(*base, chemin, [&](const QString &cle) {
        TSQLiteRequete r(moteur->Connexion(), u"SELECT VALEUR FROM PARAM WHERE CLE = ?"_s);
        r.Lier(1, cle);
        // A missing key gives an empty string, which the shared check expects after its delete.
        return r.Suivant() ? r.Texte(0) : QString();
    });
}

} // namespace
