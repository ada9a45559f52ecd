#pragma once

// The driver of the failure switch (tests/support/PanneEssai.h): a road (a write that takes several
// statements or sessions) runs once clean to count its steps, then once with each step failed, on a fresh
// copy of its bases each time, and after each failed run the driver checks that
//  (a) the road raised or reported the failure, never a success whose work is not all stored;
//  (b) every table it touches is exactly as before or exactly as after the clean run (the rows' digests);
//  (c) no transaction is left open on any of its sessions: the road's own view (depth counters, rows
//      still locked), @@in_transaction of every session the road used that still lives, and the server's
//      InnoDB transactions of idle sessions on the road's bases, whether they hold a lock or not;
//  (d) when the failed run left the tables as before, running it again without the failure succeeds
//      and gives the clean run's tables;
//  (e) a save made after the failure, on the objects the road used (the same client object, never a new
//      session), succeeds and is stored (its id reads back after a reconnection).
// Each road gives what the checks need; the cases of a test keep the faults the driver found.

#include "dal/engines/MariaDBConnexion.h"
#include "tests/support/PanneEssai.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ConduitePannes {

using TEmpreintes = QMap<QString, QString>;

struct TRoute
{
    QString Nom;
    // A fresh copy of the road's bases and the objects the road runs on (called before every run).
    std::function<void()> Preparer;
    // The road: true when it reported success, false when it reported a failure to its user (a message
    // for the windows); raising is a failure said too.
    std::function<bool()> Rouler;
    // The digest of each table the road touches, read on a session of the test's own.
    std::function<TEmpreintes()> Empreintes;
    // Optional: the sessions left with a transaction open as the road sees them (depth counters, rows
    // still locked); empty when none. The driver adds its own look at every session the road used.
    std::function<QStringList()> TransactionsOuvertes;
    // Optional: a save after the failure, made on the objects the road ran on (the same client object,
    // not a new session); empty when it is stored and reads back after reconnecting, otherwise what went
    // wrong. A save that raises is a fault too: the road left its objects unable to save.
    std::function<QString()> SauverApres;
    // Optional, for a road no transaction can make whole (two sessions committed one after the other): true
    // when the failure's message says the state the road left (given with the states before and after
    // the clean run), which is then no fault.
    std::function<bool(const QString &Erreur, const TEmpreintes &Etat, const TEmpreintes &Avant,
                       const TEmpreintes &Apres)>
        EtatDit;
    // A road made of statements no transaction holds together (accounts and grants): a failed run may
    // leave a state between before and after, provided that every digest of it is one of the state
    // before or after (nothing the road would not give: keep one entry per grant) and that running the
    // road again completes it.
    bool Convergente = false;
    // Optional: lets go of what Preparer made, after each run.
    std::function<void()> Terminer;
    // Only the statements of the sessions whose name contains this are counted and failed.
    QString Session;
    std::vector<PanneEssai::TGenre> Genres{PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Validation,
                                           PanneEssai::TGenre::Coupure};
    // 0: every step. Otherwise (CI's sample) every step still when the road's failed runs are few
    // (`EssaisComplets`); for a longer road, its boundaries (`Frontieres`), this many steps per kind
    // spread over the road and as many drawn with the run's seed (`GraineCI`).
    int Echantillon = 0;
    // In CI's sample, at most this many of the road's boundaries, spread over them (0: all): for a road
    // each of whose runs is long (a whole dossier restored).
    int MaxFrontieres = 0;
};

// A sampled road whose failed runs, every step of every kind, are at most this many runs them all.
inline constexpr qint64 EssaisComplets = 60;

struct TCompteRendu
{
    qint64 Etapes = 0;      // statements of the clean run
    qint64 Validations = 0; // its commits
    int Essais = 0;         // failed runs made
    QStringList EtatsDits;  // failed runs that left a partial state and said which
    QStringList Fautes;     // "kind n/K : what was wrong ([session] the statement failed)"
};

TCompteRendu Conduire(const TRoute &Route);

// The steps tried among 1..Nombre: every one, or `Echantillon` spread from the first to the last.
QList<qint64> Etapes(qint64 Nombre, int Echantillon);

// The steps of a clean run (its statements in order, step n the nth) where a fault most often hides: the
// first and last statement of each session, of each base (the session's, or one a statement names) and
// on each table, each commit with the
// statements just before and after it, the statements on either side of a change of session, and each
// transaction's start with the reads before it back to another session's last statement (the reads
// between a filing on one session and the transaction on another), at most eight.
QList<qint64> Frontieres(const QList<PanneEssai::TInstruction> &Journal);

// QEL_PANNES_JOURNAL set: the driver prints each road's clean run, one statement a line with its step.

// The seed of the steps drawn: QEL_PANNES_GRAINE (CI gives its commit), otherwise a new one each run.
// The driver names it in its faults, so that QEL_PANNES_GRAINE=<seed> runs the same steps again.
QString GraineCI();

// Digests of tables on a MariaDB schema, read on a connection of their own (committed rows only): one
// SHA-256 of the sorted rows per table, a missing table "absente". The columns named in `Ignorees` are
// left out (an auto-increment key: a rolled back insert still uses up its value).
TEmpreintes EmpreintesMariaDB(const TMariaDBParametres &Parametres, const QStringList &Tables,
                              const QStringList &Ignorees = {});
// Each table of the list copied aside as "<table>_COPIE", or put back from its copy (Retour), on a
// connection of its own with the foreign keys unchecked while the rows go and come back: a road's
// starting rows, put back before each run.
void CopierTables(const TMariaDBParametres &Parametres, const QStringList &Tables, bool Retour);
// The same on an SQLite file.
TEmpreintes EmpreintesSQLite(const QString &Chemin, const QStringList &Tables);
// The transactions the server's InnoDB holds for idle sessions (nothing running) whose base is one of
// `Bases`, whether they hold row locks or not: a transaction left open. Waits for the sessions whose link
// was just cut to be rolled back (unless `AttendreAnnulations` is false: a transaction already known to be
// left open makes the run a fault whatever else the server shows); each as "base (session n, ...)". Read
// live from the process list and the engine's status.
QStringList TransactionsInnoDB(const QStringList &Bases, bool AttendreAnnulations = true);

// The tables of a schema where another session holds rows it wrote and neither committed nor undid (a
// transaction left open), found by taking every row (a lock still held after two seconds).
QStringList VerrousRestes(const TMariaDBParametres &Parametres, const QStringList &Tables);

// Steps tried per kind of failure when the environment asks for a sample (QEL_PANNES_ECHANTILLON, the
// script running every step sets it to 0); `Defaut` otherwise.
int EchantillonCI(int Defaut);

QString NomGenre(PanneEssai::TGenre Genre);

} // namespace ConduitePannes
