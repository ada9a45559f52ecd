/*
 * Runs parameterised reads on a database: a statement and its name/value pairs become an opened
 * query, whose first cell can be taken as text and, for a filing-plan node, turned into a number.
 */
#include "documents/RequeteDocuments.h"

#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"

using namespace Qt::StringLiterals;

namespace RequeteDocuments {

std::unique_ptr<TQELQuery> Ouvrir(TQELDataBase *Base, const QString &Sql, const TValeurs &Valeurs)
{
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(Base, Sql, false));
    for (const auto &[nom, valeur] : Valeurs)
        q->ParamByName(nom).SetValue(valeur);
    // The values are bound before this call because opening runs the statement with them.
    q->Open();
    return q;
}

QString Lire(TQELDataBase *Base, const QString &Sql, const TValeurs &Valeurs)
{
    auto q = Ouvrir(Base, Sql, Valeurs);
    if (q->IsEmpty() || q->FieldCount() == 0)
        return {};
    q->First();
    TField *f = q->Fields(0);
    return f->IsNull() ? QString() : f->AsString();
}

qint64 NoeudPlanClassement(TQELDataBase *Base, const QString &Code)
{
    const QString noeud =
        Lire(Base, u"SELECT ARBOGED_ID FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s, {{u"CODE"_s, Code}});
    bool ok = false;
    const qint64 id = noeud.toLongLong(&ok);
    // Empty text fails the conversion, so a missing row and a null column both end as -1.
    return ok ? id : -1;
}

} // namespace RequeteDocuments
