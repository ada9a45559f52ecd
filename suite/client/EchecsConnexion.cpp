#include "suite/client/EchecsConnexion.h"

#include "base/Exception.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/TraceClient.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace EchecsConnexion {

namespace {

// The key column holds 20 characters: a longer code names no collaborator and is counted under its
// first 20.
QString Cle(const QString &Code)
{
    return Code.left(20);
}

// The server's clock in milliseconds, the same for every workstation.
const QString MaintenantMs = u"CAST(ROUND(UNIX_TIMESTAMP(NOW(3)) * 1000) AS SIGNED)"_s;

} // namespace

TRegles Regles(TMariaDBConnexion &Connexion)
{
    TRegles regles;
    TMariaDBResultat resultat(Connexion, u"SELECT SRV_CLE, SRV_ADRESSE FROM SERVEUR WHERE SRV_CLE IN "
                                         "('CONNEXION_DELAI_MS', 'CONNEXION_DELAI_MAX_MS', "
                                         "'CONNEXION_ECHECS_MAX')"_s);
    while (resultat.Suivant()) {
        const QString cle = resultat.Texte(0).toUpper();
        bool ok = false;
        const qint64 valeur = resultat.Texte(1).trimmed().toLongLong(&ok);
        const bool nombre = ok && valeur >= 0 && valeur <= 24 * 3600 * 1000;
        if (cle == u"CONNEXION_DELAI_MS"_s && nombre)
            regles.DelaiMs = valeur;
        else if (cle == u"CONNEXION_DELAI_MAX_MS"_s && nombre)
            regles.DelaiMaxMs = valeur;
        else if (cle == u"CONNEXION_ECHECS_MAX"_s && nombre && valeur >= 1)
            regles.EchecsMax = int(qMin<qint64>(valeur, 1000000));
        else
            TraceClient::Ecrire(
                u"QELConnexion"_s,
                u"Réglage %1 ignoré : valeur invalide, la valeur par défaut s'applique"_s.arg(cle));
    }
    return regles;
}

qint64 Delai(const TRegles &Regles, int Echecs)
{
    if (Echecs <= 0)
        return 0;
    qint64 delai = Regles.DelaiMs;
    for (int i = 1; i < Echecs && delai > 0 && delai < Regles.DelaiMaxMs; ++i)
        delai *= 2;
    return qMin(delai, Regles.DelaiMaxMs);
}

TEtat Lire(TMariaDBConnexion &Connexion, const QString &Code)
{
    TEtat etat;
    if (Code.isEmpty())
        return etat;
    TMariaDBResultat resultat(
        Connexion,
        u"SELECT EC_I_ECHECS, %1 - EC_I_DERNIER_MS FROM ECHEC_CONNEXION WHERE EC_COL_CODE = %2"_s.arg(
            MaintenantMs, Connexion.Litteral(Cle(Code))));
    if (resultat.Suivant()) {
        etat.Echecs = resultat.Texte(0).toInt();
        etat.DepuisMs = resultat.Texte(1).toLongLong();
    }
    while (resultat.Suivant()) {
    }
    return etat;
}

qint64 Attendre(const TRegles &Regles, const TEtat &Etat)
{
    const qint64 du = Delai(Regles, Etat.Echecs);
    const qint64 reste = du - qMax<qint64>(Etat.DepuisMs, 0);
    if (reste > 0)
        QThread::msleep(static_cast<unsigned long>(reste));
    return du;
}

int Reserver(TMariaDBConnexion &Connexion, const QString &Code)
{
    if (Code.isEmpty())
        return 0;
    // LAST_INSERT_ID(x) keeps, for this connection alone, the count this very statement wrote: a
    // count read back by a second statement could already hold other attempts.
    const QString cle = Connexion.Litteral(Cle(Code));
    Connexion.Executer(u"INSERT INTO ECHEC_CONNEXION (EC_COL_CODE, EC_I_ECHECS, EC_I_DERNIER_MS) "
                       "VALUES (%1, LAST_INSERT_ID(1), %2) ON DUPLICATE KEY UPDATE "
                       "EC_I_ECHECS = LAST_INSERT_ID(EC_I_ECHECS + 1), "
                       "EC_I_DERNIER_MS = VALUES(EC_I_DERNIER_MS)"_s.arg(cle, MaintenantMs));
    TMariaDBResultat resultat(Connexion, u"SELECT LAST_INSERT_ID()"_s);
    const int place = resultat.Suivant() ? resultat.Texte(0).toInt() : 0;
    while (resultat.Suivant()) {
    }
    if (place <= 0)
        throw Exception(u"Échecs de connexion : compte non enregistré"_s);
    return place;
}

void Effacer(TMariaDBConnexion &Connexion, const QString &Code)
{
    if (!Code.isEmpty())
        Connexion.Executer(
            u"DELETE FROM ECHEC_CONNEXION WHERE EC_COL_CODE = %1"_s.arg(Connexion.Litteral(Cle(Code))));
}

TTour::TTour(TMariaDBConnexion &Connexion, const QString &Code)
    : FConnexion(Connexion)
    , FCle(Connexion.Litteral(Cle(Code)))
{
    // The row is made first on its own, with no failure, so that the lock below is that of a row and
    // never of a gap of the index, which attempts on other codes would share. An administrator's
    // unblocking may delete it meanwhile: made again then.
    for (int essai = 0; essai < 10; ++essai) {
        FConnexion.Executer(u"INSERT IGNORE INTO ECHEC_CONNEXION (EC_COL_CODE, EC_I_ECHECS, EC_I_DERNIER_MS) "
                            "VALUES (%1, 0, %2)"_s.arg(FCle, MaintenantMs));
        FConnexion.DebutTransaction();
        FOuvert = true;
        TMariaDBResultat resultat(
            FConnexion,
            u"SELECT EC_I_ECHECS FROM ECHEC_CONNEXION WHERE EC_COL_CODE = %1 FOR UPDATE"_s.arg(FCle));
        const bool trouve = resultat.Suivant();
        if (trouve)
            FEchecs = resultat.Texte(0).toInt();
        while (resultat.Suivant()) {
        }
        if (trouve)
            return;
        FConnexion.Annuler();
        FOuvert = false;
    }
    throw Exception(u"Échecs de connexion : compte non enregistré"_s);
}

TTour::~TTour()
{
    if (FOuvert)
        FConnexion.Annuler();
}

int TTour::Echec()
{
    FConnexion.Executer(u"UPDATE ECHEC_CONNEXION SET EC_I_ECHECS = EC_I_ECHECS + 1, EC_I_DERNIER_MS = %1 "
                        "WHERE EC_COL_CODE = %2"_s.arg(MaintenantMs, FCle));
    FConnexion.Valider();
    FOuvert = false;
    return FEchecs + 1;
}

void TTour::Succes()
{
    // The row stays, at no failure: a row deleted under attempts that wait for it would have each of
    // them make it again at once, which the server ends in a deadlock.
    FConnexion.Executer(u"UPDATE ECHEC_CONNEXION SET EC_I_ECHECS = 0 WHERE EC_COL_CODE = "_s + FCle);
    FConnexion.Valider();
    FOuvert = false;
}

} // namespace EchecsConnexion
