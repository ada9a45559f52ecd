#pragma once

// The failure switch of the tests: it makes the Nth statement sent, the Nth commit or the link before
// the Nth statement fail, on every session the engines open (the MariaDB connection, the SQLite
// connection, the DSN component's sessions), and counts the statements of each session and in all.
// A test runs a road once to learn how many steps it takes, then once with each step failed, and checks
// that nothing was half-written and that the failure was said.
//
// Only test code arms it, through the C++ calls below: no setting, argument, variable or input of the
// program reaches it. Unarmed, an engine's check is one relaxed atomic read.

#include "base/PanneEssaiHote.h"

#include <QList>
#include <QString>
#include <QStringView>

class TMariaDBConnexion;

namespace PanneEssai {

enum class TGenre {
    Instruction, // the Nth statement is refused (never sent); an open transaction stays open
    Validation,  // the Nth COMMIT is refused (never sent); the transaction stays open
    Coupure      // the link is cut just before the Nth statement, which then fails as on a lost link
};

struct TCompteSession
{
    QString Session;
    qint64 Instructions = 0;
    qint64 Validations = 0;
};

// --- Test side ---

// Starts counting from zero, nothing armed.
void Compter();
// Starts counting from zero, nothing armed, and keeps every statement sent: the statements a component
// really makes, for a test that checks them (their plans on the server) without a copy of their text.
void Relever();
struct TInstruction
{
    QString Session;
    QString Sql;
};
// The statements sent since Relever, in the order they went.
QList<TInstruction> Relevees();
// Starts counting from zero and arms one failure: the `Rang`th statement (or commit) from now among the
// sessions whose name contains `Session` (every session when empty).
void Armer(TGenre Genre, qint64 Rang, const QString &Session = {});
// Stops counting and disarms.
void Arreter();
// Counts since Compter or Armer: statements (commits included) and commits, in all and per session.
qint64 Instructions();
qint64 Validations();
QList<TCompteSession> Sessions();
// True once the armed failure happened.
bool Declenchee();

// Counts while it lives (and disarms at its end, whatever the test does).
class TComptage
{
public:
    TComptage() { Compter(); }
    TComptage(TGenre Genre, qint64 Rang, const QString &Session = {}) { Armer(Genre, Rang, Session); }
    ~TComptage() { Arreter(); }
    TComptage(const TComptage &) = delete;
    TComptage &operator=(const TComptage &) = delete;
};

// --- Engine side ---

// Called by an engine before it sends a statement of `Session` (any address that names the session
// while it lives); the session's name is `Moteur` ":" `Base`.
TAction AvantEnvoi(const void *Session, QStringView Moteur, QStringView Base, QStringView Sql);
// The same for a MariaDB connection: a refused statement raises EMariaDBError, a cut link is cut.
void AvantEnvoiMariaDB(const TMariaDBConnexion &Connexion, const QString &Sql);
// The message of a refused statement.
QString MessageRefus(QStringView Sql);

} // namespace PanneEssai

// The switch's entry point for modules, exported by the test programs that arm it (linked with
// -Wl,--export-dynamic-symbol=QelPanneEssaiAvant); answers a TAction.
extern "C" int QelPanneEssaiAvant(const void *Session, const char16_t *Moteur, std::ptrdiff_t LongueurMoteur,
                                  const char16_t *Base, std::ptrdiff_t LongueurBase, const char16_t *Sql,
                                  std::ptrdiff_t LongueurSql);
