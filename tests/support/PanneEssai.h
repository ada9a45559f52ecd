#pragma once

// The failure switch of the tests: it makes the Nth statement sent, the Nth commit or the link before
// the Nth statement fail, on every session the engines open (the MariaDB connection, the SQLite
// connection, the DSN component's sessions), and counts the statements of each session and in all. A file
// a program writes whole (CrochetEnvoi::FichierRefuse) is a step too, of the session "fichier:<folder>",
// counted and failed whatever sessions an arming names.
// A test runs a road once to learn how many steps it takes, then once with each step failed, and checks
// that nothing was half-written and that the failure was said.
//
// It lives in the tests' library qel_panne_essai only: the engines call the send hook
// (base/CrochetEnvoi.h), which finds this switch's entry points in a test program and nothing in a
// shipped one. Only test code arms it, through the C++ calls below. Unarmed, an engine's check is one
// relaxed atomic read.

#include "base/CrochetEnvoi.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace PanneEssai {

using CrochetEnvoi::TAction;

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

// A statement counted (of the sessions the arming names): its session, its text (its start), whether it
// is a commit.
struct TInstruction
{
    QString Session;
    int IndexSession = 0; // the session's place in Sessions()
    QString Sql;
    bool Validation = false;
};

// Starts counting from zero, nothing armed.
void Compter();
// Starts counting from zero, nothing armed, and keeps every statement sent: the statements a component
// really makes, for a test that checks them (their plans on the server) without a copy of their text.
void Relever();
// The statements sent since Relever, in the order they went.
QList<TInstruction> Relevees();
// Starts counting from zero and arms one failure: the `Rang`th statement (or commit) from now among the
// sessions whose name contains `Session` (every session when empty).
void Armer(TGenre Genre, qint64 Rang, const QString &Session = {});
// Runs Action once, before the first statement (of any session) whose text contains Contient, while the
// switch counts (after Compter or Armer): a test's step in the middle of a road that runs where the test
// has no hook of its own (inside a component loaded as a module). Action may send statements itself.
void Intercaler(const QString &Contient, std::function<void()> Action);
// Stops counting and disarms.
void Arreter();
// Counts since Compter or Armer: statements (commits included) and commits, in all and per session.
qint64 Instructions();
qint64 Validations();
QList<TCompteSession> Sessions();
// The statements counted since Compter or Armer, in order: step n is Journal()[n - 1].
QList<TInstruction> Journal();
// True once the armed failure happened.
bool Declenchee();
// The sessions used since Compter or Armer that still live and say a transaction is open on them
// (asked without sending anything through the switch), by name.
QStringList TransactionsOuvertes();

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

} // namespace PanneEssai
