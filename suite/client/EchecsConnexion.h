#pragma once

#include <QString>

class TMariaDBConnexion;

// Sign-in failures per collaborator code, kept in the component's base (table ECHEC_CONNEXION) so that
// every process and every workstation counts the same failures: after each failure the next attempt
// on that code waits a delay that doubles up to a ceiling, and a number of failures in a row blocks
// the collaborator until an administrator unblocks him. A code that names no collaborator is counted
// the same way, so that neither the delay nor the block tells which codes exist.
//
// A collaborator's attempt checks its password while it holds the code's row of the count (TTour, a
// row lock of the server): attempts made at the same time, from any number of processes, check their
// passwords one after the other, each knowing the failures recorded before it, and only while they are
// below the threshold. A failure is counted before the next attempt checks, a success forgets the count.
// So however many attempts arrive together, at most the threshold's number of wrong passwords is ever
// checked, none once the block is being set, and right passwords arriving together are never taken
// for failures. The installation's password, never blocked, counts each attempt as it starts
// (Reserver).
//
// The rules are settings of the component (table SERVEUR), never of the signing-in process, which
// could otherwise lift them: "CONNEXION_DELAI_MS" (first delay, 1000), "CONNEXION_DELAI_MAX_MS"
// (ceiling, 30000) and "CONNEXION_ECHECS_MAX" (failures in a row that block, 10). A missing or
// invalid value takes its default.
namespace EchecsConnexion {

struct TRegles
{
    qint64 DelaiMs = 1000;
    qint64 DelaiMaxMs = 30000;
    int EchecsMax = 10;
};

// The rules read from the base.
TRegles Regles(TMariaDBConnexion &Connexion);

// The delay owed after Echecs failures in a row: none for 0, then DelaiMs doubled at each further
// failure, at most DelaiMaxMs.
qint64 Delai(const TRegles &Regles, int Echecs);

struct TEtat
{
    int Echecs = 0;
    qint64 DepuisMs = 0; // since the last failure, by the server's clock
};

// The failures recorded for a code (none for an empty one).
TEtat Lire(TMariaDBConnexion &Connexion, const QString &Code);

// Waits what remains of the delay owed since the last failure; answers the delay owed (Delai).
qint64 Attendre(const TRegles &Regles, const TEtat &Etat);

// Counts one more attempt for a code, as a failure until a success forgets it, and answers its place
// in the count (1 for the first attempt after a success), 0 for an empty code.
int Reserver(TMariaDBConnexion &Connexion, const QString &Code);

// Forgets a code's failures: after a sign-in, or when an administrator unblocks the collaborator.
void Effacer(TMariaDBConnexion &Connexion, const QString &Code);

// A code's turn to check a password: holds the code's row of the count, in a transaction of the
// connection, from its creation until Echec or Succes (or its end, which gives the turn back
// unchanged). The connection must hold no other transaction.
class TTour
{
public:
    TTour(TMariaDBConnexion &Connexion, const QString &Code);
    ~TTour();
    TTour(const TTour &) = delete;
    TTour &operator=(const TTour &) = delete;

    // The failures recorded when the turn came.
    int Echecs() const { return FEchecs; }
    // Counts a failure and gives the turn back; answers the failures now recorded.
    int Echec();
    // Forgets the code's failures and gives the turn back.
    void Succes();

private:
    TMariaDBConnexion &FConnexion;
    QString FCle;
    int FEchecs = 0;
    bool FOuvert = false;
};

} // namespace EchecsConnexion
