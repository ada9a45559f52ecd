#pragma once

#include "suite/client/ConnexionClient.h"

#include <QList>
#include <QString>
#include <QVariantList>

class TMariaDBConnexion;

// Statements of the component whose values travel apart from their text (each "?" a value, in
// order), so that no value can change what a statement does. Results come back as rows of texts by
// upper-case column name (null columns as null values).
namespace RequeteLiee {

QList<TEnregistrementClient> Lignes(TMariaDBConnexion &Connexion, const QString &Sql,
                                    const QVariantList &Valeurs = {});

// The changed-row count, and the id the statement generated (0 when none).
struct TResultatExecution
{
    qint64 Lignes = 0;
    qint64 IdInsere = 0;
};
TResultatExecution Executer(TMariaDBConnexion &Connexion, const QString &Sql,
                            const QVariantList &Valeurs = {});

} // namespace RequeteLiee
