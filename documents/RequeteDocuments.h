#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class TQELDataBase;
class TQELQuery;

// The statements of the documents' code: every value reaches the engine as a bound parameter
// (":NAME"), never as part of the statement's text.
namespace RequeteDocuments {

using TValeurs = QList<QPair<QString, QVariant>>;

// An opened query on the base; the caller owns it.
std::unique_ptr<TQELQuery> Ouvrir(TQELDataBase *Base, const QString &Sql, const TValeurs &Valeurs);
// The first column of the first row as text; empty when there is no row or the value is null.
QString Lire(TQELDataBase *Base, const QString &Sql, const TValeurs &Valeurs);
// The store node of a filing-plan code (ARBOGED_ID of PLAN_CLASSEMENT); -1 when the plan has none.
qint64 NoeudPlanClassement(TQELDataBase *Base, const QString &Code);

} // namespace RequeteDocuments
