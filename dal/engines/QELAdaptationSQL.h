#pragma once

#include "dal/engines/TexteSQL.h"

#include <QString>

// Translation of the application's SQL (the Jet dialect: TOP n, [names], DATESERIAL, IIF, "&", LIKE
// with * and ?, plus CONCAT) into each engine's dialect. Pure text rewritings in place: no state, no
// schema, any thread. No rule ever rewrites the contents of a quoted literal unless the literal is
// the rule's own subject (a LIKE pattern, a DATEVALUE text, the escaping of literals). The rules read
// literals as the dialect the statement is written in reads them (TexteSQL.h): the application's
// statements are Jet, the layer's own MySQL statements carry backslash escapes.

// The rules shared by every dialect.
namespace QELAdaptationSQL {

// Every CONCAT(a, b, ...) becomes (a& b& ...); commas inside nested calls stay.
void RemplacerConcat(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// Comparisons with NULL after the first WHERE become IS NULL / IS NOT NULL.
void RemplacerConditionNull(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// Wildcards of LIKE patterns become % and _; the brackets are dropped for SQLite.
void RemplacerConditionLike(QString &Requete, bool MoteurSQLite,
                            TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// SELECT TOP n ... becomes SELECT ... LIMIT n.
void RemplacerTopEnLimit(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);

} // namespace QELAdaptationSQL

// Jet to MySQL.
namespace Jet2MySQL {

using QELAdaptationSQL::RemplacerConcat;
using QELAdaptationSQL::RemplacerConditionLike;
using QELAdaptationSQL::RemplacerConditionNull;

void RemplacerTopEnLimit(QString &Requete);
// The whole rewriting: iif, DELETE *, brackets, LIKE, TOP, LEN, NULL, booleans, DATEVALUE,
// DATESERIAL and TIMESERIAL. Raises Exception on a TIMESERIAL whose arguments are not integers.
// The statement is Jet; it is already MySQL when the engine leaves the escaping to the application.
void Transformer(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// DELETE * FROM becomes DELETE FROM.
void RetirerEtoileDelete(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// Drops [ and ] outside literals.
void RetirerCrochets(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// DATEVALUE and DATESERIAL calls become MySQL DATE expressions.
void RemplacerDateSerial(QString &Requete, TexteSQL::TDialecteSQL Dialecte = TexteSQL::dsJet);
// The rewriting of a statement the layer built for a MySQL server (its literals already escaped):
// NULL comparisons, brackets, booleans, DATEVALUE and DATESERIAL.
void AdapterRequeteGeneree(QString &Requete);
// Escapes the contents of every literal as MySQL reads them (backslash before quotes and backslash;
// NUL, TAB, LF, CR as \0 \t \n \r).
void GererCaractereEchappement(QString &Requete);

} // namespace Jet2MySQL

// Jet to SQLite; the SQLite engine's own steps are in QELDialecteSQLite.h.
namespace Jet2SQLite {

using QELAdaptationSQL::RemplacerConcat;
using QELAdaptationSQL::RemplacerConditionLike;
using QELAdaptationSQL::RemplacerConditionNull;

void RemplacerTopEnLimit(QString &Requete);

} // namespace Jet2SQLite
