/*
 * Runs one query on an open session and folds its rows into a set, so row order and duplicates are
 * lost and a NULL column reads like an empty text.
 */
#include "LignesMariaDB.h"

#include <QStringList>
#include <mysql.h>

QSet<QString> LignesMariaDB(TMariaDBConnexion &Cnx, const QString &Requete)
{
    QSet<QString> lignes;
    const QByteArray texte = Requete.toUtf8();
    if (mysql_real_query(Cnx.Handle(), texte.constData(), static_cast<unsigned long>(texte.size())) != 0)
        Cnx.Lever(Requete);
    // A statement that returns no rows set also gives null here, so only queries suit this
    // function.
    MYSQL_RES *resultat = mysql_store_result(Cnx.Handle());
    if (!resultat)
        Cnx.Lever(Requete);
    const unsigned int colonnes = mysql_num_fields(resultat);
    while (MYSQL_ROW ligne = mysql_fetch_row(resultat)) {
        QStringList valeurs;
        for (unsigned int i = 0; i < colonnes; ++i)
            valeurs << QString::fromUtf8(ligne[i]);
        lignes.insert(valeurs.join(u'.'));
    }
    mysql_free_result(resultat);
    return lignes;
}
