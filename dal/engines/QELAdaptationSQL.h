#pragma once

#include <QString>

// Translation of the application's SQL (the Jet dialect: TOP n, [names], DATESERIAL, IIF, "&", LIKE
// with * and ?, plus CONCAT) into each engine's dialect. Pure text rewritings in place: no state, no
// schema, any thread. No rule ever rewrites the contents of a quoted literal unless the literal is
// the rule's own subject (a LIKE pattern, a DATEVALUE text, the escaping of literals).

// The rules shared by every dialect.
namespace QELAdaptationSQL {

// Every CONCAT(a, b, ...) becomes (a& b& ...); commas inside nested calls stay.
void RemplacerConcat(QString &Requete);
// Comparisons with NULL after the first WHERE become IS NULL / IS NOT NULL.
void RemplacerConditionNull(QString &Requete);
// Wildcards of LIKE patterns become % and _; the brackets are dropped for SQLite.
void RemplacerConditionLike(QString &Requete, bool MoteurSQLite);
// SELECT TOP n ... becomes SELECT ... LIMIT n.
void RemplacerTopEnLimit(QString &Requete);

} // namespace QELAdaptationSQL

// Jet to MySQL.
namespace Jet2MySQL {

using QELAdaptationSQL::RemplacerConcat;
using QELAdaptationSQL::RemplacerConditionLike;
using QELAdaptationSQL::RemplacerConditionNull;

void RemplacerTopEnLimit(QString &Requete);
// The whole rewriting: iif, DELETE *, brackets, LIKE, TOP, LEN, NULL, booleans, DATEVALUE,
// DATESERIAL and TIMESERIAL. Raises Exception on a TIMESERIAL whose arguments are not integers.
void Transformer(QString &Requete);
// DELETE * FROM becomes DELETE FROM.
void RetirerEtoileDelete(QString &Requete);
// Drops [ and ] outside literals.
void RetirerCrochets(QString &Requete);
// DATEVALUE and DATESERIAL calls become MySQL DATE expressions.
void RemplacerDateSerial(QString &Requete);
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
