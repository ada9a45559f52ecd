/*
 * Builds one-row SELECT and upsert statements from a table name and two column names, so that the
 * dossier and cabinet settings share the same code and differ only in the names their constructors
 * pass.
 */
#include "core/ParamDossier.h"

#include "base/QELChaine.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"

using namespace Qt::StringLiterals;

// Base is kept as a bare pointer and not deleted here, so it must outlive this object.
TParamCleValeur::TParamCleValeur(TQELPaieDatabase *Base, const QString &Table, const QString &ColonneCle,
                                 const QString &ColonneValeur)
    : FBase(Base)
    , FTable(Table)
    , FColonneCle(ColonneCle)
    , FColonneValeur(ColonneValeur)
{}

QString TParamCleValeur::LireValeur(const QString &Cle) const
{
    // Read afresh every time: another program may have written the value since.
    const auto query = FBase->CreerQuery(
        u"SELECT %1 FROM %2 WHERE %3 = :CLE"_s.arg(FColonneValeur, FTable, FColonneCle), {{u"CLE"_s, Cle}});
    // A missing key and a stored empty text give the same result.
    return query->IsEmpty() ? QString() : query->FieldByName(FColonneValeur)->AsString();
}

int TParamCleValeur::LireEntier(const QString &Cle) const
{
    return QELChaine::ConvertirEnEntier(LireValeur(Cle), true);
}

void TParamCleValeur::EcrireValeur(const QString &Cle, const QString &Valeur)
{
    // Identifiers cannot be bound, hence their insertion by arg(); key and value stay parameters.
    // Replacing rather than adding relies on a unique index over the key column.
    FBase->ExecuterSQL(
        u"INSERT INTO %1 (%2, %3) VALUES (:CLE, :VALEUR) ON DUPLICATE KEY UPDATE %3 = :VALEUR2"_s.arg(
            FTable, FColonneCle, FColonneValeur),
        {{u"CLE"_s, Cle}, {u"VALEUR"_s, Valeur}, {u"VALEUR2"_s, Valeur}});
}

TParamDossier::TParamDossier(TQELPaieDatabase *BaseDossier)
    : TParamCleValeur(BaseDossier, u"PARAM_DOSSIER"_s, u"PD_CLE"_s, u"PD_VALEUR"_s)
{}

TParamCabinet::TParamCabinet(TQELPaieDatabase *BaseCSuperviseur)
    : TParamCleValeur(BaseCSuperviseur, u"PARAM_CABINET"_s, u"PC_CLE"_s, u"PC_VALEUR"_s)
{}
