#pragma once

#include "dal/engines/MariaDBConnexion.h"

#include <QSet>
#include <QString>

// The rows a query gives on the session, each as its columns joined by ".". Kept apart from the
// proxies, whose namespace the client library's header would clash with.
QSet<QString> LignesMariaDB(TMariaDBConnexion &Cnx, const QString &Requete);
