/*
 * Counts the statements that reach an exported C entry point, and can refuse one of them or cut
 * its link at a chosen rank. A statement arrives through QelPanneEssaiAvant; Local counts it, logs
 * it and returns the action to take. The state is one process-wide TEtat guarded by its mutex,
 * with an atomic flag in front that lets an idle switch return at once. A test first calls
 * Compter, Relever or Armer, which reset everything, then runs its code and reads the results,
 * before or after Arreter.
 */
#include "tests/support/PanneEssai.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <utility>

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
    // Gives a session's address its place in Sessions. The entry outlives QelPanneEssaiFin, so a
    // new session opened at the same address goes on in the same place, under its latest name.
    QHash<const void *, int> Index;
    QList<TCompteSession> Sessions;
    // How to ask each session used since Compter or Armer whether it holds a transaction, while it lives.
    QHash<const void *, CrochetEnvoi::TQuestion> Questions;
    QList<TInstruction> Journal;
    // Since Relever: every statement whole, for the tests that read their plans.
    bool Releve = false;
    QList<TInstruction> Relevees;
    // What Intercaler runs before the statement that holds its text.
    QString Contient;
    std::function<void()> Intercale;
};

std::atomic<bool> gActif{false};

TEtat &Etat()
{
    static TEtat etat;
    return etat;
}

// The character after the word decides: "commit" and "COMMIT;" count, "COMMITTED" does not.
bool EstValidation(QStringView Sql)
{
    const QStringView texte = Sql.trimmed();
    return texte.startsWith(u"COMMIT", Qt::CaseInsensitive) &&
           (texte.size() == 6 || !texte.at(6).isLetterOrNumber());
}

// The caller holds Verrou. The pending action goes too, so Intercaler has to come after Compter,
// Relever or Armer, not before.
void Remettre(TEtat &etat)
{
    etat.Arme = false;
    etat.Declenchee = false;
    etat.InstructionsFiltrees = etat.ValidationsFiltrees = 0;
    etat.Instructions = etat.Validations = 0;
    etat.Index.clear();
    etat.Sessions.clear();
    etat.Questions.clear();
    etat.Journal.clear();
    etat.Filtre.clear();
    etat.Releve = false;
    etat.Relevees.clear();
    etat.Contient.clear();
    etat.Intercale = nullptr;
}

TAction Local(const void *Session, QStringView Moteur, QStringView Base, QStringView Sql,
              CrochetEnvoi::TQuestion EnTransaction)
{
    if (!gActif.load(std::memory_order_relaxed))
        return TAction::Envoyer;
    TEtat &etat = Etat();
    std::function<void()> intercale;
    {
        QMutexLocker verrou(&etat.Verrou);
        // Taken out under the lock, so that two threads cannot both run it and its own statements,
        // even with the same text in them, do not start it again.
        if (etat.Intercale && Sql.contains(etat.Contient, Qt::CaseInsensitive))
            intercale = std::exchange(etat.Intercale, nullptr);
    }
    // Run unlocked: its own statements come through here too.
    if (intercale)
        intercale();
    const QString Nom = Moteur.toString() + u':' + Base.toString();
    // Counting starts only now, so statements sent by the action take the ranks before this one:
    // if it sends two counted ones ahead of what would be statement 5, this one becomes 7.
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
        etat.Sessions[index].Session = Nom;
    }
    if (EnTransaction)
        etat.Questions.insert(Session, EnTransaction);
    // Done before the filter and with the whole text, unlike Journal, which takes the kept
    // sessions and the first 300 characters.
    if (etat.Releve)
        etat.Relevees.append({Nom, index, Sql.toString(), validation});
    TCompteSession &compte = etat.Sessions[index];
    ++compte.Instructions;
    ++etat.Instructions;
    if (validation) {
        ++compte.Validations;
        ++etat.Validations;
    }
    // A file the road writes is one of its steps whichever sessions the arming names.
    if (!etat.Filtre.isEmpty() && !Nom.contains(etat.Filtre, Qt::CaseInsensitive) && Moteur != u"fichier")
        return TAction::Envoyer;
    // The step that fails is counted and logged as well, so under Instruction or Coupure it is
    // Journal()[Rang - 1].
    ++etat.InstructionsFiltrees;
    if (validation)
        ++etat.ValidationsFiltrees;
    etat.Journal.append({Nom, index, Sql.left(300).toString(), validation});
    if (!etat.Arme || etat.Declenchee)
        return TAction::Envoyer;
    // With Validation and Rang 2, the first COMMIT and the statements around it go through and the
    // second COMMIT is refused. The counters are raised before this test, so ranks start at 1 and
    // a Rang of 0 is never reached.
    const bool atteint = etat.Genre == TGenre::Validation
                             ? validation && etat.ValidationsFiltrees == etat.Rang
                             : etat.InstructionsFiltrees == etat.Rang;
    if (!atteint)
        return TAction::Envoyer;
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

void Intercaler(const QString &Contient, std::function<void()> Action)
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    etat.Contient = Contient;
    etat.Intercale = std::move(Action);
}

void Arreter()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    gActif = false;
    etat.Arme = false;
    etat.Intercale = nullptr;
}

qint64 Instructions()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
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

QList<TInstruction> Journal()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    return etat.Journal;
}

bool Declenchee()
{
    TEtat &etat = Etat();
    QMutexLocker verrou(&etat.Verrou);
    return etat.Declenchee;
}

QStringList TransactionsOuvertes()
{
    TEtat &etat = Etat();
    // Held while the sessions answer: a session cannot end (`QelPanneEssaiFin`) while it is asked.
    QMutexLocker verrou(&etat.Verrou);
    QStringList ouvertes;
    // An answer other than 1 is taken as no open transaction. The question must not come back
    // through Local while the switch counts: it would wait for the mutex held here.
    for (auto it = etat.Questions.cbegin(); it != etat.Questions.cend(); ++it)
        if (it.value()(it.key()) == 1)
            ouvertes << etat.Sessions.value(etat.Index.value(it.key())).Session;
    ouvertes.sort();
    return ouvertes;
}

} // namespace PanneEssai

// The entry points the send hook looks for (base/CrochetEnvoi.h), exported by every program that links
// this library, so that the components it loads as modules find them too.
extern "C" int QelPanneEssaiAvant(const void *Session, const char16_t *Moteur, std::ptrdiff_t LongueurMoteur,
                                  const char16_t *Base, std::ptrdiff_t LongueurBase, const char16_t *Sql,
                                  std::ptrdiff_t LongueurSql, CrochetEnvoi::TQuestion EnTransaction)
{
    return int(PanneEssai::Local(Session, QStringView(Moteur, LongueurMoteur),
                                 QStringView(Base, LongueurBase), QStringView(Sql, LongueurSql),
                                 EnTransaction));
}

extern "C" void QelPanneEssaiFin(const void *Session)
{
    PanneEssai::TEtat &etat = PanneEssai::Etat();
    QMutexLocker verrou(&etat.Verrou);
    // Only the question goes, so that a dead session is not asked; its counts and its name stay.
    etat.Questions.remove(Session);
}
