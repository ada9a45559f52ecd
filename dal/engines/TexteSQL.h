#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

// Text primitives of the dialect translators. A literal is a run of text between two single quotes or
// two double quotes; it closes at the next occurrence of its opening quote (a doubled quote inside a
// literal reads as two adjacent literals) and one still open at the end of the text runs to the end.
// The "Hors" primitives never look inside literals, so that data values are never rewritten.
namespace TexteSQL {

// The text with characters below code 33 removed at both ends.
QString Rogner(const QString &texte);
// The text with its leading characters below code 33 removed.
QString RognerGauche(const QString &texte);

// ASCII upper-casing: the dialects fold case on the letters a to z only.
QString MajusculesAscii(const QString &texte);

// A copy of `texte` in which the characters inside literals are replaced by a character that matches
// no search, the quotes themselves kept; positions are unchanged.
QString Masque(const QString &texte);

// Position (0-based) of `motif` at or after `depuis` outside literals, -1 when absent.
qsizetype IndexHors(const QString &texte, const QString &motif, qsizetype depuis = 0,
                    Qt::CaseSensitivity casse = Qt::CaseInsensitive);

// Replaces every `ancien` by `nouveau` outside literals, case-sensitive (QELChaine::RemplacerHorsChaines
// is the case-blind form).
void RemplacerHorsCasse(QString &texte, const QString &ancien, const QString &nouveau);

// Splits `texte` at each `separateur` met outside literals.
QStringList DecouperHors(const QString &texte, QChar separateur);

// The call whose name and "(" start at `debut` and take `longueurNom` characters runs to the first ")"
// after it outside literals, or to the end of the text. Gives its arguments (split at commas outside
// literals, each trimmed) and returns the end of the call (one past its ")").
qsizetype LireAppel(const QString &texte, qsizetype debut, qsizetype longueurNom, QStringList &arguments);

// The command word of a statement: leading blanks removed, every leading "(" with what precedes it
// removed, then the text up to the first blank, upper-cased.
QString Ordre(const QString &requete);

// Every DATEVALUE('dd/mm/yyyy') becomes DATESERIAL(yyyy,mm,dd). A part of the date text that is not
// a whole number is carried as a quoted literal: the text of a literal never becomes SQL code.
void RemplacerDateValue(QString &requete);

// Replaces each parameter ":NOM" met outside literals by the text given for its name (names compared
// without regard to case). A parameter is a whole name of letters, digits and "_": ":ID" never
// touches ":IDX". Names without a text are left as they stand; "::" and a colon right after a
// name character ("12:30") are no parameters.
QString RemplacerParametres(const QString &texte, const QList<QPair<QString, QString>> &valeurs);

// True when `texte` is a whole number in decimal digits, with an optional sign.
bool EstEntier(const QString &texte);

} // namespace TexteSQL
