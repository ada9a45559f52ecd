/*
 * Runs prepared statements on a MariaDB session and turns their results into rows of texts or into
 * counts. Lignes and Executer take the connection's lock, then call Preparer, which prepares the
 * statement, binds the values and runs it. The bound values live in a structure owned by the
 * caller, and the statement handle closes itself on each way out. Failures to prepare, bind, run
 * or fetch leave as exceptions through Lever.
 */
#include "suite/client/RequeteLiee.h"

#include "dal/engines/MariaDBConnexion.h"

#include <mysql.h>

#include <QMutexLocker>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace RequeteLiee {

namespace {

using TCommande = std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)>;

// Raised through the session, so that a lost link marks it lost (the component's session is then
// replaced before its next request outside a transaction) and a statement the client gave up on is ended
// on the server.
[[noreturn]] void Lever(TMariaDBConnexion &Connexion, MYSQL_STMT *Commande, const QString &Sql)
{
    // The error is read while the statement is still open, since its handle closes as the
    // exception unwinds.
    Connexion.Lever(mysql_stmt_errno(Commande),
                    u"%1 (%2)"_s.arg(QString::fromUtf8(mysql_stmt_error(Commande)), Sql.left(200)), {});
}

// The values bound to a statement, kept alive until it has run.
struct TValeursLiees
{
    // The four lists run in parallel: entry i of each belongs to the i-th "?", and Liens[i] points
    // into whichever of the others holds its value.
    std::vector<MYSQL_BIND> Liens;
    std::vector<QByteArray> Textes;
    std::vector<long long> Entiers;
    std::vector<double> Reels;
};

// Also runs the statement, so what it returns is ready for its result to be read. It takes no lock
// itself: the caller holds the connection's lock until it has finished with the statement.
TCommande Preparer(TMariaDBConnexion &Connexion, const QString &Sql, const QVariantList &Valeurs,
                   TValeursLiees &Liees)
{
    if (!Connexion.Handle())
        throw EMariaDBError(u"La connexion au serveur de données n'est pas ouverte"_s);
    TCommande commande(mysql_stmt_init(Connexion.Handle()), &mysql_stmt_close);
    if (!commande)
        throw EMariaDBError(u"La connexion au serveur de données n'est pas ouverte"_s);
    const QByteArray texte = Sql.toUtf8();
    if (mysql_stmt_prepare(commande.get(), texte.constData(), texte.size()) != 0)
        Lever(Connexion, commande.get(), Sql);
    // The library reads one bind for each "?", so a shorter list would be read past its end.
    if (mysql_stmt_param_count(commande.get()) != unsigned(Valeurs.size()))
        throw EMariaDBError(u"Nombre de valeurs incorrect pour : %1"_s.arg(Sql.left(200)));
    const size_t n = size_t(Valeurs.size());
    Liees.Liens.assign(n, MYSQL_BIND{});
    // Sized once before the loop, because the binds keep pointers to these entries and a later
    // growth would move them.
    Liees.Textes.resize(n);
    Liees.Entiers.assign(n, 0);
    Liees.Reels.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &valeur = Valeurs.at(qsizetype(i));
        MYSQL_BIND &lien = Liees.Liens[i];
        // In Qt 6 a variant holding a null QString is not itself null, so it is sent as an empty
        // text; an invalid variant is sent as NULL. A type without its own case, such as a date,
        // travels as its text form.
        switch (valeur.isNull() ? QMetaType::UnknownType : valeur.typeId()) {
        case QMetaType::UnknownType:
            lien.buffer_type = MYSQL_TYPE_NULL;
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            Liees.Entiers[i] = valeur.toLongLong();
            lien.buffer_type = MYSQL_TYPE_LONGLONG;
            lien.buffer = &Liees.Entiers[i];
            break;
        case QMetaType::Double:
            Liees.Reels[i] = valeur.toDouble();
            lien.buffer_type = MYSQL_TYPE_DOUBLE;
            lien.buffer = &Liees.Reels[i];
            break;
        default:
            Liees.Textes[i] = valeur.toString().toUtf8();
            lien.buffer_type = MYSQL_TYPE_STRING;
            lien.buffer = Liees.Textes[i].data();
            lien.buffer_length = static_cast<unsigned long>(Liees.Textes[i].size());
            break;
        }
    }
    if (n > 0 && mysql_stmt_bind_param(commande.get(), Liees.Liens.data()) != 0)
        Lever(Connexion, commande.get(), Sql);
    Connexion.AvantEnvoi(Sql);
    if (mysql_stmt_execute(commande.get()) != 0)
        Lever(Connexion, commande.get(), Sql);
    return commande;
}

} // namespace

QList<TEnregistrementClient> Lignes(TMariaDBConnexion &Connexion, const QString &Sql,
                                    const QVariantList &Valeurs)
{
    // Declared first and so released last: the statement is closed under the lock.
    QMutexLocker verrou(&Connexion.Verrou());
    TValeursLiees liees;
    TCommande commande = Preparer(Connexion, Sql, Valeurs, liees);
    const my_bool oui = 1;
    // Must be set before the result is stored, which then fills max_length. The buffers are sized
    // from it: a longest value of 12 bytes gives a buffer of 13.
    mysql_stmt_attr_set(commande.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &oui);
    if (mysql_stmt_store_result(commande.get()) != 0)
        Lever(Connexion, commande.get(), Sql);
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> meta(mysql_stmt_result_metadata(commande.get()),
                                                                  &mysql_free_result);
    QList<TEnregistrementClient> lignes;
    // No metadata means a statement that returns no columns, which is not an error here.
    if (!meta)
        return lignes;
    const unsigned int nb = mysql_num_fields(meta.get());
    MYSQL_FIELD *champs = mysql_fetch_fields(meta.get());
    std::vector<MYSQL_BIND> liens(nb, MYSQL_BIND{});
    std::vector<QByteArray> tampons(nb);
    std::vector<unsigned long> longueurs(nb, 0);
    std::vector<my_bool> nuls(nb, 0);
    QStringList noms;
    for (unsigned int i = 0; i < nb; ++i) {
        noms << QString::fromUtf8(champs[i].name).toUpper();
        tampons[i] = QByteArray(qsizetype(champs[i].max_length) + 1, '\0');
        liens[i].buffer_type = MYSQL_TYPE_STRING;
        liens[i].buffer = tampons[i].data();
        liens[i].buffer_length = static_cast<unsigned long>(tampons[i].size());
        liens[i].length = &longueurs[i];
        liens[i].is_null = &nuls[i];
    }
    if (nb > 0 && mysql_stmt_bind_result(commande.get(), liens.data()) != 0)
        Lever(Connexion, commande.get(), Sql);
    for (;;) {
        const int etat = mysql_stmt_fetch(commande.get());
        if (etat == MYSQL_NO_DATA)
            break;
        if (etat == 1)
            Lever(Connexion, commande.get(), Sql);
        TEnregistrementClient ligne;
        // The buffers serve each row in turn, so the length must be used: after "DUPONT", a row
        // holding "ABC" may leave old bytes behind its three.
        for (unsigned int i = 0; i < nb; ++i)
            ligne.insert(noms.at(i), nuls[i] ? QVariant()
                                             : QVariant(QString::fromUtf8(tampons[i].constData(),
                                                                          qsizetype(longueurs[i]))));
        lignes << ligne;
    }
    return lignes;
}

TResultatExecution Executer(TMariaDBConnexion &Connexion, const QString &Sql, const QVariantList &Valeurs)
{
    QMutexLocker verrou(&Connexion.Verrou());
    TValeursLiees liees;
    TCommande commande = Preparer(Connexion, Sql, Valeurs, liees);
    // Both are read before the statement closes and the lock goes. A REPLACE that took the place
    // of one row counts 2.
    return {qint64(mysql_stmt_affected_rows(commande.get())), qint64(mysql_stmt_insert_id(commande.get()))};
}

} // namespace RequeteLiee
