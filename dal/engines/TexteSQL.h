#pragma once

#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// Text primitives of the dialect translators. Every primitive reads literals with the scanner of the
// statement's dialect, so that no rewriting step ever looks inside a literal:
// - Jet and SQLite: a literal runs between two single quotes or two double quotes; a doubled quote
//   inside stands for one quote; a backslash is an ordinary character.
// - MySQL: the same, and a backslash inside a literal escapes the character after it ('l\'arbre',
//   'C:\\'); a name between back quotes (`A-B`) is read whole, so a quote in it opens nothing.
// A literal still open at the end of the text runs to the end.
namespace TexteSQL {

enum TDialecteSQL { dsJet, dsSQLite, dsMySQL };

// The text with characters below code 33 removed at both ends.
QString Rogner(const QString &texte);
// The text with its leading characters below code 33 removed.
QString RognerGauche(const QString &texte);

// ASCII upper-casing: the dialects fold case on the letters a to z only.
QString MajusculesAscii(const QString &texte);

// True when `c` opens a literal (or, on MySQL, a back-quoted name).
bool OuvreLitteral(QChar c, TDialecteSQL dialecte);
// The end (one past the closing quote) of the literal whose opening quote is at `debut`; the size of
// the text when it never closes (then `ferme`, when given, is false).
qsizetype FinLitteral(const QString &texte, qsizetype debut, TDialecteSQL dialecte, bool *ferme = nullptr);
// The value of the literal whose opening quote is at `debut`: quotes removed, escapes read.
QString ContenuLitteral(const QString &texte, qsizetype debut, TDialecteSQL dialecte);
// `valeur` as a single-quoted literal of the dialect.
QString Litteral(const QString &valeur, TDialecteSQL dialecte);
// The characters MySQL would read as escapes, escaped: a backslash before each quote and backslash;
// NUL, TAB, LF and CR as \0 \t \n \r.
QString EchapperMySQL(QStringView texte);

// A copy of `texte` in which the characters inside literals are replaced by a character that matches
// no search, the quotes themselves kept; positions are unchanged.
QString Masque(const QString &texte, TDialecteSQL dialecte);

// True when `motif` occurs anywhere in `texte`, ASCII letters compared without case, as the passes
// below compare them: their quick test before masking.
bool ContientAscii(QStringView texte, QStringView motif);
// True when `texte` starts with `motif` (upper-case ASCII), ASCII letters compared without case: as
// MajusculesAscii(texte).startsWith(motif), without the copy.
bool CommenceParAscii(QStringView texte, QStringView motif);

// Position (0-based) of `motif` at or after `depuis` outside literals, -1 when absent. Masks the whole
// text: for one search, not for a loop (loops mask once and search the mask).
qsizetype IndexHors(const QString &texte, const QString &motif, TDialecteSQL dialecte, qsizetype depuis = 0,
                    Qt::CaseSensitivity casse = Qt::CaseInsensitive);

// Every `ancien` outside literals replaced by `nouveau`, in one pass.
QString RemplacerHors(const QString &texte, const QString &ancien, const QString &nouveau,
                      TDialecteSQL dialecte, Qt::CaseSensitivity casse = Qt::CaseInsensitive);
// The same for each text of `anciens` in turn, case-blind.
QString RemplacerHors(const QString &texte, const QStringList &anciens, const QString &nouveau,
                      TDialecteSQL dialecte);

// Splits `texte` at each `separateur` met outside literals.
QStringList DecouperHors(const QString &texte, QChar separateur, TDialecteSQL dialecte);

// One call found by RemplacerAppels: its text from the name to its ")" and its arguments (split at
// commas outside literals, each trimmed).
struct TAppel
{
    QString Texte;
    QStringList Arguments;
};
// The text that replaces a call. `Avant` is the rewritten text that precedes it, which the
// replacement may still change at its end (MAX( becoming DATE(MAX( ).
using TRemplacementAppel = std::function<QString(const TAppel &Appel, QString &Avant)>;

// Every call of `nom` (the name with its "(", case-blind) outside literals is replaced by what
// `remplacement` gives, in one pass. A call runs to the first ")" after it outside literals, or to the
// end of the text; its arguments cannot hold parentheses.
void RemplacerAppels(QString &texte, const QString &nom, TDialecteSQL dialecte,
                     const TRemplacementAppel &remplacement);

// The command word of a statement: leading blanks removed, every leading "(" with what precedes it
// removed, then the text up to the first blank, upper-cased.
QString Ordre(const QString &requete);

// Every DATEVALUE('dd/mm/yyyy') becomes DATESERIAL(yyyy,mm,dd). A part of the date text that is not
// a whole number is carried as a literal of the dialect: the text of a literal never becomes SQL code.
void RemplacerDateValue(QString &requete, TDialecteSQL dialecte);

// Replaces each parameter ":NOM" met outside literals by the text given for its name (names compared
// without regard to case). A parameter is a whole name of letters, digits and "_": ":ID" never
// touches ":IDX". Names without a text are left as they stand; "::" and a colon right after a
// name character ("12:30") are no parameters.
QString RemplacerParametres(const QString &texte, const QList<QPair<QString, QString>> &valeurs,
                            TDialecteSQL dialecte);

// True when `texte` is a whole number in decimal digits, with an optional sign.
bool EstEntier(const QString &texte);

} // namespace TexteSQL
