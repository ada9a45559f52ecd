#pragma once

#include "base/Currency.h"
#include "base/EnumSet.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The platform's replace options.
enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TEnumSet<TReplaceFlag>;

// String helpers used everywhere: cutting, searching, cleaning and converting texts. "Upper case"
// means the letters a to z only; numbers read and write with FormatSettings().
namespace QELChaine {

// The quote characters of SQL literals (RemplacerHorsChaines) and the word separators (Tronquer).
const QStringList &CaracteresGuillemets();
const QStringList &SeparateursMots();

// --- Splitting and searching ---

// Cuts one element off `chaine` at the first separator (or, when `inverse`, the last): returns the
// part before it (after it) and leaves the rest in `chaine`. Without separator the whole text is
// returned and `chaine` becomes empty. Case-sensitive.
QString ExtraireEltSyntaxical(QString &chaine, const QString &separateur, bool inverse = false);
QString ExtraireEltSyntaxical(QString &chaine, QChar separateur, bool inverse = false);
// Non-overlapping, case-sensitive occurrences; 0 for an empty sousChaine.
int CompterOccurences(const QString &chaine, const QString &sousChaine);
bool PossedeOccurence(const QString &chaine, const QString &sousChaine);
// 1-based position of sousChaine in chaine, letters a to z compared without case; 0 when absent.
int PosIgnoreCase(const QString &sousChaine, const QString &chaine);
// 0-based start of the last occurrence of any element; -1 when none occurs.
int LastIndexOfAny(const QString &s, const QStringList &aChercher);
// Each element of liste replaced in turn by nouvelleValeur (first occurrence only unless rfReplaceAll).
QString Remplacer(const QString &chaine, const QStringList &liste, const QString &nouvelleValeur,
                  TReplaceFlags flags);
// Replaces ancienneValeur (ignoring case) only outside the quoted literals of an SQL text; a text
// without ancienneValeur is returned unchanged.
QString RemplacerHorsChaines(const QString &chaine, const QString &ancienneValeur,
                             const QString &nouvelleValeur);
QString RemplacerHorsChaines(const QString &chaine, const QStringList &liste, const QString &nouvelleValeur);

// --- Cleaning and shaping ---

QString SupprimerEspaces(const QString &chaine);            // every blank removed
QString RetirerEspaces(const QString &s);                   // blanks and non-breaking spaces removed
QString SupprimerCaractereNonEntier(const QString &chaine); // digits 0 to 9 only
// French lower-case accented vowels to their plain capitals, then a to z upper-cased.
QString ConvertirEnMajuscule(const QString &chaineEntree);
// Accented and ligature letters to ASCII ("Œuvre" -> "OEuvre"); other characters unchanged.
QString ConvertirCaracteresEtendus(const QString &chaine);
// At most tailleMax characters: longer texts are cut to tailleMax - 3 characters (back to the last
// word separator when dernierMotEntier) followed by "...".
QString Tronquer(const QString &s, int tailleMax, bool dernierMotEntier);
// The code with at least nbDigits digits ("007"); -1 gives an empty text.
QString ConvertirCodeNumSurNDigits(int code, int nbDigits);
// The same for a code given as text; a text that is no integer raises EQELException.
QString ConvertirCodeNumSurNDigits(const QString &code, int nbDigits);
QString ConvertirCodeNumSur2Digits(int code);
QString ConvertirCodeNumSur2Digits(const QString &code);
// Filters a key typed into a code field: a-z become upper case; backspace, digits, A-Z and "_" pass,
// "#" when autoriserDiese, "*", "-", "?", "[", "]" when autoriserMeta; anything else becomes the null
// character (refused).
void CaracteresCodeAutorise(QChar &key, bool autoriserDiese, bool autoriserMeta);
// Every character a digit or A-Z (after upper-casing a-z), or a blank when espace; true when empty.
bool EstAlphaNumerique(const QString &s, bool espace);
// A line read as ANSI text that holds UTF-8 bytes, decoded as UTF-8 (a leading byte-order mark
// dropped). A line whose bytes are not valid UTF-8 was true ANSI already and comes back unchanged.
QString ConvertirUTF8EnString(const QString &ligne);
// The text's code page 850 bytes carried as ANSI characters, "€" kept as itself (code page 850 has
// none), so that writing the result as ANSI gives the OEM bytes.
QString ConvertirEnOEM(const QString &src);
// Every line read back from OEM bytes (QELOEM::ConvertirEnChar).
void ConvertirListeOEMEnChar(QStringList &listeOEM);

// --- Conversions to numbers ---
// With renvoyerException a bad text raises EConvertError, otherwise it gives 0. Empty texts give 0.

int ConvertirEnEntier(const QString &chaine, bool renvoyerException);
int ConvertirEnEntierIgnorerEspace(const QString &chaine, bool renvoyerException);
qint64 ConvertirEnEntier64(const QString &chaine, bool renvoyerException);
qint64 ConvertirEnEntier64IgnorerEspace(const QString &chaine, bool renvoyerException);
double ConvertirEnDouble(const QString &chaine, bool renvoyerException);
// Blanks dropped, "." and "," both read as the decimal separator.
double ConvertirEnDoubleIgnorerEspace(const QString &chaine, bool renvoyerException);
// Tolerant amount reading: "1 234.50" and "1234,50" both give 1234.5; raises EConvertError on a bad
// text ("1.234,50" has two decimal separators); empty gives 0.
Currency ConvertirChaineEnCurr(const QString &chaine);
bool EstUnEntier(const QString &chaine);
bool EstUnEntierFlottant(const QString &chaine);
// TQELWPChaine::ConvertirEnShortString, a text too long raising EQELException.
void ConvertirEnShortString(const QString &chaine, QByteArray &result);

// --- JSON sniffing ---

// Whether the text starts like a JSON object or array of objects, or is an empty one.
bool EstDebutJSON(const QString &chaine);
bool EstJSONVide(const QString &chaine); // exactly "{}" or "[]"
// The value at a path ("a.b", "liste[0].nom") as text: strings as they are, numbers and booleans
// written out; empty when absent, null, an object or an array.
QString RecupererValeurJSON(const QString &cleChercher, const QJsonObject &jsonObjectAChercher);

} // namespace QELChaine
