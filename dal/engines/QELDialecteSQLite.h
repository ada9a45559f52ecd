#pragma once

#include "base/DateSerial.h"

#include <QString>

// The SQLite engine's own rewriting steps, applied after the shared rules of QELAdaptationSQL.h.
// Each step raises Exception (and the statement is not sent) on a DATESERIAL or TIMESERIAL whose
// arguments are not integers and on a MID without its three arguments.
namespace QELDialecteSQLite {

// 1. Jet column types of CREATE and ALTER statements: COUNTER, AUTOINC, BYTE, LONG to INTEGER, DATE to
//    DATETIME, TEXT(n) and TEXT to VARCHAR, MEMO and LONGTEXT to TEXT.
void AdapterTypesColonnes(QString &Requete);
// 2. DATEVALUE and DATESERIAL to DATETIME literals, TIMESERIAL to a TIME literal (a time alone).
void AdapterDates(QString &Requete);
// 3. MID( to SUBSTR( after a blank, a comma, "=" or "(".
void AdapterMid(QString &Requete);
// 4. CONCAT and "&" to "||".
void AdapterConcatenation(QString &Requete);
// 6. DROP INDEX IX ON T to DROP INDEX IX.
void AdapterDropIndex(QString &Requete);
// 7. TRUE and FALSE compared or listed become 1 and 0.
void AdapterBooleens(QString &Requete);

// Steps 1 to 7 in order (step 5 is DELETE * FROM to DELETE FROM).
void AppliquerEtapes(QString &Requete);

// Text literals of the application's dialect written between double quotes become single-quoted
// ones ("" inside reads as one double quote, a single quote is doubled): SQLite takes a double-quoted
// text that names a column for that column, so a value equal to a column name compared wrongly.
void AdapterGuillemets(QString &Requete);

// An application statement: double-quoted literals, the shared LIKE (brackets dropped) and NULL
// rules, then the steps.
void AdapterRequete(QString &Requete);
// A statement built by the layer: the NULL rule, the steps, then TOP n to LIMIT n.
void AdapterRequeteGeneree(QString &Requete);

// The SQL literal of a date-time: year, month and day are all 0 for a time alone, written TIME('..').
QString ChaineDateSQL(int Annee, int Mois, int Jour, TDateTime DateHeure);

} // namespace QELDialecteSQLite
