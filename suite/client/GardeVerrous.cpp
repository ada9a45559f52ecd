#include "suite/client/GardeVerrous.h"

#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/ConnexionClient.h"

#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace GardeVerrous {

QString Collaborateur(const QString &Compte)
{
    static const QRegularExpression nom(u"^qel_(.+)_[0-9a-f]{6}$"_s);
    return nom.match(Compte).captured(1);
}

QString Decrire(const TSessionTerminee &Fin)
{
    const QString collaborateur = Collaborateur(Fin.Compte);
    // One substitution for every part, so that no part's text is read as a later placeholder.
    return u"session %1 du compte %2%3 terminée : sa transaction retenait un verrou de %5 que la session %6 "
           "du compte %7 attendait depuis %4 s ; ses écritures non validées sont annulées"_s.arg(
               QString::number(Fin.Session), Fin.Compte,
               collaborateur.isEmpty() ? QString() : u" (collaborateur %1)"_s.arg(collaborateur),
               QString::number(Fin.Secondes), Fin.Table, QString::number(Fin.SessionEnAttente),
               Fin.CompteEnAttente.isEmpty() ? u"?"_s : Fin.CompteEnAttente);
}

namespace {

// Whether the server's name of a lock's table ("`base`.`table`") is a table of a common base.
bool TableCommune(const QString &Table)
{
    for (const QString &base : ComptesCollaborateurs::BasesCommunes())
        if (Table.startsWith(u'`' + base + u"`."_s, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QList<TSessionTerminee> TerminerBloqueurs(TMariaDBConnexion &Connexion, int DelaiSecondes,
                                          const QString &BaseClient)
{
    // "_<6 hex>": what every account of the installation's collaborators ends with.
    const QString suffixe = ComptesCollaborateurs::NomCompte(BaseClient, QString()).mid(4);
    // The lock waits are few or none: the sessions and locks are read only when there is one.
    {
        TMariaDBResultat attentes(Connexion, u"SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS"_s,
                                  true);
        if (!attentes.Suivant() || attentes.Texte(0).toLongLong() == 0)
            return {};
    }
    // The server's own clock measures each wait; a session that waits on several holders names each.
    // The server keeps the transactions and locks it shows in a cache, refreshed only when it was not
    // read in the last 100 ms, so that another reader's steady reads could show a wait already over:
    // the waiting session's statement, read live from the session list, must still be running and
    // have run that long.
    QList<TSessionTerminee> candidats;
    {
        TMariaDBResultat r(Connexion,
                           u"SELECT b.trx_mysql_thread_id, pb.USER, l.lock_table, r.trx_mysql_thread_id, "
                           "pr.USER, TIMESTAMPDIFF(SECOND, r.trx_wait_started, NOW()) "
                           "FROM information_schema.INNODB_LOCK_WAITS w "
                           "JOIN information_schema.INNODB_TRX r ON r.trx_id = w.requesting_trx_id "
                           "JOIN information_schema.INNODB_TRX b ON b.trx_id = w.blocking_trx_id "
                           "JOIN information_schema.INNODB_LOCKS l ON l.lock_id = w.blocking_lock_id "
                           "JOIN information_schema.PROCESSLIST pb ON pb.ID = b.trx_mysql_thread_id "
                           "JOIN information_schema.PROCESSLIST pr ON pr.ID = r.trx_mysql_thread_id "
                           "WHERE r.trx_wait_started <= NOW() - INTERVAL %1 SECOND "
                           "AND pr.COMMAND IN ('Query', 'Execute') AND pr.TIME >= %1 "
                           "ORDER BY r.trx_wait_started"_s.arg(qMax(0, DelaiSecondes)),
                           true);
        while (r.Suivant()) {
            TSessionTerminee fin;
            fin.Session = r.Texte(0).toLongLong();
            fin.Compte = r.Texte(1);
            fin.Table = r.Texte(2);
            fin.SessionEnAttente = r.Texte(3).toLongLong();
            fin.CompteEnAttente = r.Texte(4);
            fin.Secondes = r.Texte(5).toLongLong();
            // Only an account of the installation's collaborators is ended, and only for another
            // account's wait (his own sessions waiting on each other hold back no one else) on a table
            // the whole firm shares.
            if (!fin.Compte.startsWith(u"qel_"_s) || !fin.Compte.endsWith(suffixe) ||
                fin.Compte.size() <= 4 + suffixe.size() || fin.Compte == fin.CompteEnAttente ||
                !TableCommune(fin.Table))
                continue;
            candidats << fin;
        }
    }
    QList<TSessionTerminee> terminees;
    QSet<qint64> vues;
    for (const TSessionTerminee &fin : std::as_const(candidats)) {
        if (vues.contains(fin.Session))
            continue;
        vues.insert(fin.Session);
        try {
            // The whole session: its transaction holds the lock between statements too, where ending
            // the statement alone would release nothing.
            Connexion.Executer(u"KILL CONNECTION "_s + QString::number(fin.Session));
            terminees << fin;
        } catch (const EMariaDBError &e) {
            // Ended meanwhile (ER_NO_SUCH_THREAD): nothing held any more.
            if (e.Code() != 1094)
                throw;
        }
    }
    return terminees;
}

void Demarrer(int DelaiSecondes)
{
    static std::once_flag une;
    std::call_once(une, [DelaiSecondes] {
        std::thread([DelaiSecondes] {
            std::unique_ptr<TMariaDBConnexion> connexion;
            QString cle;
            QString derniereErreur;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                try {
                    // The file is read at each pass: the installation may be moved to another server
                    // while the service runs.
                    const TCompteSysteme compte = CompteSysteme::Lire(CompteSysteme::CheminParDefaut());
                    if (compte.Serveur.isEmpty() || compte.Base.isEmpty())
                        throw std::runtime_error("le fichier du compte système ne nomme pas le serveur et "
                                                 "la base du composant de l'installation");
                    const QString nouvelle = QStringList{compte.Serveur,
                                                         compte.Login,
                                                         compte.Password,
                                                         compte.Socket,
                                                         compte.UtilisateurServeur,
                                                         compte.AutoriteTls,
                                                         compte.Authentification}
                                                 .join(u'\n');
                    if (!connexion || !connexion->Connectee() || nouvelle != cle) {
                        connexion.reset();
                        connexion = OuvrirBaseClient(compte, compte.Serveur, {});
                        cle = nouvelle;
                    }
                    for (const TSessionTerminee &fin :
                         TerminerBloqueurs(*connexion, DelaiSecondes, compte.Base))
                        std::fprintf(stderr, "qel_veyclient_service : %s\n", qPrintable(Decrire(fin)));
                    derniereErreur.clear();
                } catch (const std::exception &e) {
                    connexion.reset();
                    // Said once, not at every pass, until it changes or passes again.
                    const QString erreur = QString::fromUtf8(e.what());
                    if (erreur != derniereErreur)
                        std::fprintf(stderr,
                                     "qel_veyclient_service : garde des verrous des bases communes en "
                                     "échec : %s\n",
                                     qPrintable(erreur));
                    derniereErreur = erreur;
                }
            }
        }).detach();
    });
}

} // namespace GardeVerrous
