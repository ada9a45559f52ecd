#pragma once

// The MariaDB engines' answer to the send hook's question (CrochetEnvoi::TQuestion): whether a session
// holds a transaction, asked of the server on the session's own link without passing the hook. The data
// layer's connection and the DSN component, which does not link the layer, both answer with it; header
// only, so that neither links anything more for it.

#include <mysql.h>

#include <cstdlib>

namespace CrochetEnvoi {

// 1 when a transaction is open on Session, 0 when none is or the session has no link yet, -1 when it
// cannot tell (a lost link, a result still being read).
inline int EnTransactionMariaDB(MYSQL *Session)
{
    if (!Session)
        return 0;
    static constexpr char question[] = "SELECT @@in_transaction";
    if (mysql_real_query(Session, question, sizeof question - 1) != 0)
        return -1;
    MYSQL_RES *resultat = mysql_store_result(Session);
    if (!resultat)
        return -1;
    const MYSQL_ROW ligne = mysql_fetch_row(resultat);
    const int reponse = ligne && ligne[0] ? std::atoi(ligne[0]) : -1;
    mysql_free_result(resultat);
    return reponse;
}

} // namespace CrochetEnvoi
