/*
 * Counts the statements announced before sending and, at one chosen rank, tells the caller to
 * refuse the statement or cut the link. Compter, Relever and Armer reset one mutex-guarded state
 * and then raise an atomic flag. Local, reached through the exported QelPanneEssaiAvant, tests
 * that flag first and touches the state only when it is up. AvantEnvoi hands that function's
 * address to AvantEnvoiHote.
 */
#include "dal/engines/PanneEssai.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

using namespace Qt::StringLiterals;

namespace PanneEssai {

namespace {

struct TEtat
{
    QMutex Verrou;
    bool Arme = false;
    bool Declenchee = false;
    TGenre Genre = TGenre::Instruction;
    qint64 Rang = 0;
    QString Filtre;
    // Statements and commits of the sessions the filter keeps, counted towards the armed rank.
    qint64 InstructionsFiltrees = 0;
    qint64 ValidationsFiltrees = 0;
    qint64 Instructions = 0;
    qint64 Validations = 0;
    // Session address to position in Sessions. Positions stay valid because Sessions only grows,
    // and Remettre clears both together.
    QHash<const void *, int> Index;
    QList<TCompteSession> Sessions;
    bool Releve = false;
    QList<TInstruction> Relevees;
};

// Kept outside the mutex so that the idle path takes no lock. A relaxed read is enough, since
// everything else is read after Verrou is taken.
std::atomic<bool> gActif{false};

TEtat &Etat()
{
    static TEtat etat;
    return etat;
}

bool EstValidation(QStringView Sql)
{
    // "commit;" and "COMMIT WORK" count as commits, "COMMITTED" does not.
    const QStringView texte = Sql.trimmed();
    return texte.startsWith(u"COMMIT", Qt::CaseInsensitive) &&
           (texte.size() == 6 || !texte.at(6).isLetterOrNumber());
}

// The caller holds Verrou. Genre and Rang keep their old values, which Local does not read while
// Arme is false.
void Remettre(TEtat &etat)
{
    etat.Arme = false;
    etat.Declenchee = false;
    etat.InstructionsFiltrees = etat.ValidationsFiltrees = 0;
    etat.Instructions = etat.Validations = 0;
    etat.Index.clear();
    etat.Sessions.clear();
    etat.Filtre.clear();
    etat.Releve = false;
    etat.Relevees.clear();
}

TAction Local(const void *Session, QStringView Moteur, QStringView Base, QStringView Sql)
{
    if (!gActif.load(std::memory_order_relaxed))
        return TAction::Envoyer;
    const QString Nom = Moteur.toString() + u':' + Base.toString();
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    const bool validation = EstValidation(Sql);
    auto trouve = etat.Index.constFind(Session);
    int index;
    if (trouve == etat.Index.constEnd()) {
        index = int(etat.Sessions.size());
        etat.Index.insert(Session, index);
        etat.Sessions.append({Nom, 0, 0});
    } else {
        index = *trouve;
        // An address seen before may now belong to another session: the entry takes the latest
        // name and keeps its counts.
        etat.Sessions[index].Session = Nom;
    }
    if (etat.Releve)
        etat.Relevees.append({Nom, Sql.toString()});
    TCompteSession &compte = etat.Sessions[index];
    // These totals come before the filter, so they cover every session, and a refused statement is
    // counted too.
    ++compte.Instructions;
    ++etat.Instructions;
    if (validation) {
        ++compte.Validations;
        ++etat.Validations;
    }
    if (!etat.Filtre.isEmpty() && !Nom.contains(etat.Filtre, Qt::CaseInsensitive))
        return TAction::Envoyer;
    ++etat.InstructionsFiltrees;
    if (validation)
        ++etat.ValidationsFiltrees;
    if (!etat.Arme || etat.Declenchee)
        return TAction::Envoyer;
    // A Validation rank counts commits alone, the other kinds count every statement. With rank 2,
    // INSERT, COMMIT, INSERT, COMMIT fires on the fourth statement. The counters are raised before
    // this test, so a rank below 1 never fires.
    const bool atteint = etat.Genre == TGenre::Validation
                             ? validation && etat.ValidationsFiltrees == etat.Rang
                             : etat.InstructionsFiltrees == etat.Rang;
    if (!atteint)
        return TAction::Envoyer;
    // One failure per arming: what follows, such as a ROLLBACK, goes through.
    etat.Declenchee = true;
    return etat.Genre == TGenre::Coupure ? TAction::Couper : TAction::Refuser;
}

} // namespace

void Compter()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    Remettre(etat);
    gActif = true;
}

void Relever()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    Remettre(etat);
    etat.Releve = true;
    gActif = true;
}

QList<TInstruction> Relevees()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    return etat.Relevees;
}

void Armer(TGenre Genre, qint64 Rang, const QString &Session)
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    Remettre(etat);
    etat.Arme = true;
    etat.Genre = Genre;
    etat.Rang = Rang;
    etat.Filtre = Session;
    gActif = true;
}

void Arreter()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    // The counts, the recorded statements and Declenchee survive, so a test can read them after
    // stopping.
    gActif = false;
    etat.Arme = false;
}

qint64 Instructions()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    // With a filter, only the matching sessions are counted here, while Sessions() still lists
    // them all.
    return etat.Filtre.isEmpty() ? etat.Instructions : etat.InstructionsFiltrees;
}

qint64 Validations()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    return etat.Filtre.isEmpty() ? etat.Validations : etat.ValidationsFiltrees;
}

QList<TCompteSession> Sessions()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    return etat.Sessions;
}

bool Declenchee()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    return etat.Declenchee;
}

TAction AvantEnvoi(const void *Session, QStringView Moteur, QStringView Base, QStringView Sql)
{
    // A component loaded as a module carries its own copy of this library: the test program's switch,
    // when it exports one, is the one the test arms.
    return AvantEnvoiHote(Session, Moteur, Base, Sql, &QelPanneEssaiAvant);
}

QString MessageRefus(QStringView Sql)
{
    return u"Instruction refusée par le serveur (panne provoquée par l'essai) : %1"_s.arg(Sql.left(200));
}

} // namespace PanneEssai

extern "C" int QelPanneEssaiAvant(const void *Session, const char16_t *Moteur, std::ptrdiff_t LongueurMoteur,
                                  const char16_t *Base, std::ptrdiff_t LongueurBase, const char16_t *Sql,
                                  std::ptrdiff_t LongueurSql)
{
    return int(PanneEssai::Local(Session, QStringView(Moteur, LongueurMoteur),
                                 QStringView(Base, LongueurBase), QStringView(Sql, LongueurSql)));
}
