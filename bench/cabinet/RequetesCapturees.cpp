/*
 * Turns the server's general log into a list of reads and plays that list back. Capturer empties
 * the log table, notes the base of each open session, runs the action with the log on, then walks
 * the logged rows in order, following each session's changes of base so that a kept read carries
 * the base it ran on. TRejeu opens its sessions at construction; its Executer only sends the reads
 * and fetches their rows.
 */
#include "bench/cabinet/RequetesCapturees.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace RequetesCapturees {

namespace {

// One opening parenthesis is accepted, so "(SELECT 1)" counts as a read.
bool EstLecture(const QString &Sql)
{
    static const QRegularExpression lecture(u"^\\s*\\(?\\s*(select|show|with)\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return lecture.match(Sql).hasMatch();
}

} // namespace

std::vector<TRequete> Capturer(TMariaDBConnexion &Administration, const QString &Prefixe,
                               const std::function<void()> &Action)
{
    // The log stays off while its table is emptied and the sessions are listed, so the table
    // starts with the switch-on below.
    Administration.Executer(u"SET GLOBAL general_log = 0"_s);
    Administration.Executer(u"SET GLOBAL log_output = 'TABLE'"_s);
    Administration.Executer(u"TRUNCATE TABLE mysql.general_log"_s);
    // The sessions opened before the capture: their chosen base, which the log does not repeat.
    std::map<qint64, QString> bases;
    // The administration's own thread, the same on each row, whose statements are skipped below.
    qint64 moi = 0;
    {
        TMariaDBResultat r(Administration,
                           u"SELECT ID, DB, CONNECTION_ID() FROM information_schema.PROCESSLIST"_s, true);
        while (r.Suivant()) {
            bases[r.Texte(0).toLongLong()] = r.Texte(1);
            moi = r.Texte(2).toLongLong();
        }
    }
    Administration.Executer(u"SET GLOBAL general_log = 1"_s);
    try {
        Action();
    } catch (...) {
        // An action that throws must not leave the whole server logging.
        Administration.Executer(u"SET GLOBAL general_log = 0"_s);
        throw;
    }
    Administration.Executer(u"SET GLOBAL general_log = 0"_s);
    // The log table keeps the order the statements came in.
    TMariaDBResultat r(
        Administration,
        u"SELECT thread_id, command_type, CONVERT(argument USING utf8mb4) FROM mysql.general_log"_s, true);
    // "u@h on base1 using TCP/IP" gives base1; with no name after "on " nothing matches and the
    // session's base becomes empty.
    static const QRegularExpression connexion(u" on (\\S+)"_s);
    static const QRegularExpression utiliser(u"^\\s*use\\s+`?([^`\\s;]+)`?"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    std::vector<TRequete> requetes;
    while (r.Suivant()) {
        const qint64 fil = r.Texte(0).toLongLong();
        if (fil == moi)
            continue;
        const QString type = r.Texte(1);
        const QString texte = r.Texte(2);
        if (type == u"Connect"_s) {
            const auto m = connexion.match(texte);
            bases[fil] = m.hasMatch() ? m.captured(1) : QString();
        } else if (type == u"Init DB"_s) {
            bases[fil] = texte.trimmed();
        } else if (type == u"Query"_s || type == u"Execute"_s) {
            // A USE sent as text moves the session too: "use `b1`;" gives b1. Prepare rows match
            // no branch, so a prepared read counts once per execution.
            if (const auto m = utiliser.match(texte); m.hasMatch())
                bases[fil] = m.captured(1);
            else if (EstLecture(texte) && bases[fil].startsWith(Prefixe, Qt::CaseInsensitive))
                requetes.push_back({bases[fil], texte});
        }
    }
    return requetes;
}

TRejeu::TRejeu(const TMariaDBParametres &Serveur, std::vector<TRequete> Requetes)
    : FRequetes(std::move(Requetes))
{
    for (const TRequete &q : FRequetes) {
        // A null slot is made at a base's first read; later reads on that base find it filled.
        std::unique_ptr<TMariaDBConnexion> &session = FSessions[q.Base];
        if (session)
            continue;
        TMariaDBParametres p = Serveur;
        p.Base = q.Base;
        session = std::make_unique<TMariaDBConnexion>();
        session->Connecter(p);
    }
}

qint64 TRejeu::Executer()
{
    qint64 lignes = 0;
    for (const TRequete &q : FRequetes) {
        // The constructor opened a session for each base in the list, so at() finds one.
        TMariaDBResultat r(*FSessions.at(q.Base), q.Sql, true);
        std::vector<std::vector<QString>> rangees;
        while (r.Suivant()) {
            std::vector<QString> rangee(size_t(r.NbColonnes()));
            for (int i = 0; i < r.NbColonnes(); ++i)
                rangee[size_t(i)] = r.Texte(i);
            rangees.push_back(std::move(rangee));
        }
        lignes += qint64(rangees.size());
    }
    return lignes;
}

} // namespace RequetesCapturees
