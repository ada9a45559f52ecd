/*
 * Turns numbers, amounts, percentages and dates into display texts and holds the rounding they
 * rely on. Chaine starts from a text: it hands custom masks to ChainePersonnalisee, dates to Date
 * and parsed numbers to FormaterValeur. Nombre writes its number as text and goes through Chaine,
 * while Decimal reaches FormaterValeur directly for finite numbers in the numeric kinds.
 * FormaterValeur rounds, writes the digits, groups them, then puts accounting negatives in
 * parentheses. The decimal separator is read from FormatSettings at each use, so writing and
 * reading back must see the same settings.
 */
#include "base/QELFormater.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/Rounding.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace QELFormater {

namespace {

// Process-wide display choices, fixed for the whole run.
constexpr bool ModeSansCentimes = false; // when on, every kind first loses its cents
constexpr bool ZeroAffiche = false;      // when on, every zero shows "0"
// Concerns the kinds of EstComptable only; the others keep the minus sign.
constexpr bool ParenthesesNegatifs = true;
constexpr bool GrouperChiffres = true;
// A double holds 15 significant decimal digits reliably; further ones would show its binary form.
constexpr int PrecisionTexte = 15;
// Counted on the whole text, sign and separator included, before blanks are added:
// "123456789012,34" has 15 characters and is grouped, "1234567890123,45" has 16 and is not.
constexpr int LongueurMaxGroupee = 15;

QChar Separateur()
{
    return FormatSettings().DecimalSeparator;
}

// A number in fixed notation with `decimales` decimals and at most 15 significant digits (the
// digits past them written as zeros); numbers with more than 15 integer digits in scientific form.
QString TexteFixe(double valeur, int decimales)
{
    if (!std::isfinite(valeur))
        return Conversions::FloatToStr(valeur);
    if (valeur == 0)
        return decimales > 0 ? u"0"_s + Separateur() + QString(decimales, u'0') : u"0"_s;
    // The scientific form gives the 15 rounded digits and the power of ten together: 1234.5678
    // becomes 1.23456780000000e+03, so exposant is 3 and there are 4 integer digits.
    const QString e = QString::number(std::fabs(valeur), 'e', PrecisionTexte - 1);
    const qsizetype posE = e.indexOf(u'e');
    const int exposant = e.mid(posE + 1).toInt();
    if (exposant + 1 > PrecisionTexte)
        return Conversions::FloatToStr(valeur);
    QString texte;
    // For 1234.5678, 2 decimals make 6 digits in all and the plain form serves; 15 decimals would
    // make 19, so the other branch keeps 15 digits and fills up with zeros.
    if (exposant + 1 + decimales <= PrecisionTexte) {
        texte = QString::number(std::fabs(valeur), 'f', decimales);
    } else {
        // The 15 significant digits, then zeros.
        QString chiffres = e.left(posE);
        // Without its point the mantissa is a run of digits, cut again after the integer ones. A
        // number below 1 first gets the zeros that follow its point: 0.05 with 20 decimals has
        // exposant -2 and gets one.
        chiffres.remove(u'.');
        if (exposant < 0)
            chiffres = QString(-exposant - 1, u'0') + chiffres;
        const qsizetype entiers = qMax(exposant + 1, 0);
        texte = (entiers > 0 ? chiffres.left(entiers) : u"0"_s) + u'.' +
                chiffres.mid(entiers).leftJustified(decimales, u'0', true);
    }
    texte.replace(u'.', Separateur());
    // A text of zeros and separator alone loses its minus: -0.001 with 2 decimals gives "0,00",
    // not "-0,00".
    const bool nul = texte.count(u'0') + texte.count(Separateur()) == texte.size();
    return (valeur < 0 && !nul) ? u'-' + texte : texte;
}

// A blank before every third digit leftwards from the decimal separator, only after a digit.
QString Grouper(const QString &texte)
{
    qsizetype fin = texte.indexOf(Separateur());
    if (fin < 0)
        fin = texte.size();
    QString resultat = texte;
    int chiffres = 0;
    // Positions are those of texte, which does not change; inserting from right to left keeps them
    // valid in resultat. "-123456,7" gets a blank before the 4 but none before the 1, where a
    // minus precedes. The "E" of a scientific text ends the loop.
    for (qsizetype k = fin - 1; k > 0; --k) {
        if (!texte.at(k).isDigit())
            break;
        if (++chiffres % 3 == 0 && texte.at(k - 1).isDigit())
            resultat.insert(k, u' ');
    }
    return resultat;
}

bool EstSansCentimes(TQELTypeChamp fmt)
{
    return fmt == atcMonnetaireSansZeroEtCts || fmt == atcMonnetaireSansCts ||
           fmt == atcMonnetaireSansZeroEtCtsCpt || fmt == atcMonnetaireSansCtsCpt;
}

bool EstComptable(TQELTypeChamp fmt)
{
    return fmt == atcMonnetaireCpt || fmt == atcMonnetaireSansZeroEtCtsCpt ||
           fmt == atcMonnetaireSansZeroCpt || fmt == atcMonnetaireSansCtsCpt;
}

int Decimales(TQELTypeChamp fmt)
{
    switch (fmt) {
    case atc4Decimales:
    case atc4DecimalesSansZeros:
        return 4;
    case atc3DecimalesSansZeros:
        return 3;
    case atc5Decimales:
        return 5;
    // Serves the kinds without cents as well: FormaterValeur rounds them to 2 decimals before
    // rounding to a whole number.
    default:
        return 2;
    }
}

// A number as its text reads back (15 significant digits) in a numeric kind.
QString FormaterValeur(double n, TQELTypeChamp Fmt)
{
    if (Fmt == atcNumerique) {
        if (n == 0)
            return Zero(Fmt);
        // Asks for more decimals than needed, then trims: 12.5 is written "12,500000000000000" and
        // cut to "12,5"; 3 loses its separator too.
        QString texte = TexteFixe(n, PrecisionTexte);
        // Trailing zeros of the decimals only (never those of an exponent).
        if (texte.contains(Separateur()) && !texte.contains(u'E')) {
            while (texte.endsWith(u'0'))
                texte.chop(1);
            if (texte.endsWith(Separateur()))
                texte.chop(1);
        }
        return texte;
    }

    const int d = Decimales(Fmt);
    // Rounding precedes the zero test, so 0.004 with 2 decimals is a zero and shows what Zero
    // gives for the kind.
    const double v = ArrondiDecimal(n, d);
    const bool sansZeroNiCentimes = Fmt == atcMonnetaireSansZeroEtCts || Fmt == atcMonnetaireSansZeroEtCtsCpt;
    if (v == 0 || (sansZeroNiCentimes && v > -0.5 && v < 0.5))
        return Zero(Fmt);
    // Tested on the rounded value; exactly 1000 is still written as a number.
    if (Fmt == atcPourcentage && std::fabs(v) > 1000)
        return u"N/S"_s;

    QString texte;
    bool negatif = v < 0;
    if (EstSansCentimes(Fmt)) {
        // Works on the value already rounded to cents: 2.496 is 2.5 by now and gives 3.
        const qint64 entier = Arrondi(v);
        // A value that rounds to zero shows as zero, never as "(0)".
        if (entier == 0)
            return Zero(Fmt);
        negatif = entier < 0;
        texte = QString::number(entier);
    } else {
        texte = TexteFixe(v, d);
        if (Fmt != atcAlphaNum && !texte.contains(u'E')) {
            qsizetype pos = texte.indexOf(Separateur());
            if (pos < 0) {
                texte += Separateur();
                pos = texte.size() - 1;
            }
            texte += QString(qMax<qsizetype>(0, d - (texte.size() - pos - 1)), u'0');
        }
    }
    if (GrouperChiffres && texte.size() <= LongueurMaxGroupee)
        texte = Grouper(texte);
    // Parentheses come after grouping, so they neither count in the length limit nor disturb the
    // digit search: -1234.5 in atcMonnetaireCpt goes from "-1234,50" to "-1 234,50" to "(1
    // 234,50)".
    if (ParenthesesNegatifs && EstComptable(Fmt) && negatif)
        texte = u'(' + texte.remove(u'-') + u')';
    return texte;
}

QString FormaterNombre(const QString &Chn, TQELTypeChamp Fmt)
{
    // An empty text is zero but for the plain numeric kind, which wants a number.
    return FormaterValeur(Chn.isEmpty() && Fmt != atcNumerique ? 0.0 : Conversions::StrToFloat(Chn), Fmt);
}

} // namespace

QString Chaine(const QString &Chn, TQELTypeChamp Fmt)
{
    if (ModeSansCentimes)
        Fmt = EstFormatMonnetaireSansCts(Fmt);
    // Kept outside the try, so that a wrong date keeps its own message instead of the general one
    // below.
    if (Fmt == atcPersonnalise)
        return ChainePersonnalisee(Chn);
    try {
        // Comes before the "#DPZ" test, so that mark means an empty text for the numeric kinds
        // only. A blank text is taken as date 0 and shows nothing.
        if (Fmt == atcDate1 || Fmt == atcDate2)
            return Date(Chn.trimmed().isEmpty() ? 0.0 : Conversions::StrToFloat(Chn), Fmt);
        if (Chn == u"#DPZ"_s)
            return QString();
        return FormaterNombre(Chn, Fmt);
    } catch (const EConvertError &) {
        throw EConvertError(u"Paramètre incorrect dans le formatage de chaine !"_s);
    } catch (const ERangeError &) {
        // An amount too large for the 64-bit rounding.
        throw EConvertError(u"Paramètre incorrect dans le formatage de chaine !"_s);
    }
}

QString Nombre(double Nb, TQELTypeChamp Fmt)
{
    // The text carries the settings' separator, which Chaine needs to read it back; digits past
    // the 15th are lost on the way.
    return Chaine(TexteFixe(Nb, PrecisionTexte), Fmt);
}

QString Decimal(double Nb, TQELTypeChamp Fmt)
{
    // The kinds that read the text otherwise than as a number take the text.
    if (ModeSansCentimes || Fmt == atcPersonnalise || Fmt == atcDate1 || Fmt == atcDate2 ||
        !std::isfinite(Nb))
        return Chaine(Conversions::FloatToStr(Nb), Fmt);
    try {
        return FormaterValeur(Conversions::RelireFloat(Nb), Fmt);
    } catch (const EConvertError &) {
        // Same message as in Chaine, so callers meet one wording whichever way they come in.
        throw EConvertError(u"Paramètre incorrect dans le formatage de chaine !"_s);
    } catch (const ERangeError &) {
        throw EConvertError(u"Paramètre incorrect dans le formatage de chaine !"_s);
    }
}

QString NombreFixe(double Nb, int Decimales)
{
    // ArrondiDecimal is not applied here: the last digit follows QString::number, without the
    // tolerance used for amounts.
    return TexteFixe(Nb, Decimales);
}

QString Date(TDateTime Date, TQELTypeChamp Format)
{
    if (DateSerial::IsZeroDate(Date))
        return QString();
    switch (Format) {
    case atcDate1:
        return Conversions::FormatDateTime(u"dd/mm/yy"_s, Date);
    case atcDate2:
        return Conversions::FormatDateTime(u"dd/mm/yyyy"_s, Date);
    default:
        return Conversions::FormatDateTime(u"00/00/00"_s, Date);
    }
}

QString Date(TDateTime Date)
{
    try {
        // The sign is tested first, so ToQDate is given positive dates only. An EConvertError from
        // the conversions ends as an empty text.
        if (Date <= 0 || DateSerial::IsZeroDate(Date) || DateSerial::ToQDate(Date).year() > 9999)
            return QString();
        return Conversions::DateToStr(Date);
    } catch (const EConvertError &) {
        return QString();
    }
}

QString DatePourFichier(TDateTime DateJour)
{
    return Conversions::FormatDateTime(u"yyyymmdd"_s, DateJour);
}

bool EstFormatDatePerso(const QString &FmtPerso)
{
    if (FmtPerso.startsWith(u'@'))
        return false;
    // One letter is enough, in lower case only: ChainePersonnalisee lowers the mask before asking,
    // and a direct caller has to do the same.
    return FmtPerso.contains(u'a') || FmtPerso.contains(u'm') || FmtPerso.contains(u'j') ||
           FmtPerso.contains(u"dddd"_s);
}

bool EstFormatDate(TQELTypeChamp Fmt, const QString &FmtPerso)
{
    if (Fmt == atcDate1 || Fmt == atcDate2)
        return true;
    return Fmt == atcPersonnalise && EstFormatDatePerso(FmtPerso);
}

namespace {

QString ChaineDatePersonnalisee(const QString &valeur, QString masque)
{
    TDateTime date = 0;
    // A number is tried first and taken as a date serial, so "2024" is a day count, not a year.
    // Only a text that is no number is read as a written date.
    if (Conversions::TryStrToFloat(valeur, date)) {
        if (date == 0)
            return QString();
    } else if (!Conversions::TryStrToDate(valeur, date)) {
        throw EConvertError(u"Format de date incorrect !"_s);
    }
    int an, mois, jour;
    try {
        DateSerial::DecodeDate(date, an, mois, jour);
    } catch (const EConvertError &) {
        // A serial beyond the calendar.
        throw EConvertError(u"Format de date incorrect !"_s);
    }
    const QString j = QString::number(jour).rightJustified(2, u'0');
    const QString m = QString::number(mois).rightJustified(2, u'0');
    const QString annee = QString::number(an).rightJustified(4, u'0');

    // Month names are kept out of the digit substitution, then restored.
    const QString moisLong = QString(QChar(0xE000)), moisCourt = QString(QChar(0xE001));
    // The longer form goes first; otherwise "mmm" would match inside "mmmm" and leave a stray "m"
    // to be filled with a digit.
    masque.replace(u"mmmm"_s, moisLong);
    masque.replace(u"mmm"_s, moisCourt);
    // Counted before any letter is replaced, because the count chooses the digits: for 2024, "aa"
    // gives 24 and "aaaa" gives 2024.
    const qsizetype nbA = masque.count(u'a');
    const QString a = nbA == 2 ? annee.right(2) : (nbA == 1 || nbA == 3) ? annee.left(nbA) : annee;
    // Each letter takes the next digit of its own part. For 7 March 2024, "jj/mm/aa" takes 0 and
    // 7, 0 and 3, 2 and 4, giving "07/03/24".
    qsizetype ij = 0, im = 0, ia = 0;
    for (QChar &c : masque) {
        if (c == u'j')
            c = j.at(ij++ % 2);
        else if (c == u'm')
            c = m.at(im++ % 2);
        else if (c == u'a')
            c = a.at(ia++ % a.size());
    }
    masque.replace(moisLong, u"mmmm"_s);
    masque.replace(moisCourt, u"mmm"_s);
    return Conversions::FormatDateTime(masque, date);
}

} // namespace

QString ChainePersonnalisee(const QString &Chn)
{
    // Cut at the first ";", so the mask may contain others. The mask is lowered whole, its literal
    // text included.
    const qsizetype pos = Chn.indexOf(u';');
    const QString valeur = pos < 0 ? Chn : Chn.left(pos);
    QString masque = pos < 0 ? QString() : Chn.mid(pos + 1).toLower();
    if (valeur.trimmed().isEmpty())
        return QString();
    if (masque.startsWith(u'@'))
        return valeur;
    if (EstFormatDatePerso(masque))
        return ChaineDatePersonnalisee(valeur, masque);

    // These widenings are done before the value is filled in, so the same characters coming from
    // the value stay as they are.
    masque.replace(u'"', u"  "_s);
    masque.replace(u'~', u"   "_s);
    masque.replace(u'_', u"     "_s);
    // "0612345678;xx xx xx xx xx" gives "06 12 34 56 78". A value too short leaves blanks, and its
    // surplus characters are dropped.
    qsizetype suivant = 0;
    for (QChar &c : masque)
        if (c == u'x')
            c = suivant < valeur.size() ? valeur.at(suivant++) : QChar(u' ');
    return masque;
}

// A kind that blanks its zero maps to one that blanks it too, and an accounting kind stays
// accounting. Percentages, atc4Decimales, atc5Decimales and dates come back unchanged.
TQELTypeChamp EstFormatMonnetaireSansCts(TQELTypeChamp Fmt)
{
    switch (Fmt) {
    case atcMonnetaire:
        return atcMonnetaireSansCts;
    case atcMonnetaireSansZero:
    case atc4DecimalesSansZeros:
    case atc3DecimalesSansZeros:
        return atcMonnetaireSansZeroEtCts;
    case atcMonnetaireCpt:
        return atcMonnetaireSansCtsCpt;
    case atcMonnetaireSansZeroCpt:
        return atcMonnetaireSansZeroEtCtsCpt;
    default:
        return Fmt;
    }
}

QString Zero(TQELTypeChamp Fmt)
{
    if (ZeroAffiche)
        return u"0"_s;
    switch (Fmt) {
    case atcAlphaNum:
    case atcNumerique:
    case atcMonnetaireSansCts:
    case atcMonnetaireSansCtsCpt:
        return u"0"_s;
    case atcMonnetaire:
    case atcMonnetaireCpt:
    case atc4Decimales:
    case atc5Decimales:
        return u"0"_s + Separateur() + QString(Decimales(Fmt), u'0');
    // Blank for the remaining kinds, percentages included.
    default:
        return QString();
    }
}

qint64 Arrondi(double C)
{
    return Rounding::HalfAwayFromZero(C);
}

double ArrondiDecimal(double C, int Decimales)
{
    const double entier = std::trunc(C);
    // Whole values return untouched, so very large ones never reach the 64-bit rounding.
    if (C == entier)
        return C;
    const double p = std::pow(10.0, Decimales);
    // Only the fraction is scaled, which keeps its precision. 1.005 leaves slightly less than 0.5
    // once multiplied by 100; the tolerance of Arrondi still takes it up to 1, giving 1.01.
    return entier + double(Arrondi(p * (C - entier))) / p;
}

Currency ArrondiMonnetaire(double C)
{
    return Currency::FromDouble(ArrondiDecimal(C, 2));
}

qint64 ArrondiSuperieur(double X)
{
    // The integer part plus one would round -1.5 up to 0; the ceiling keeps it at -1.
    return Rounding::ToInt64(std::ceil(X));
}

qint64 ArrondiDefaut(double X)
{
    const double a = std::fabs(X);
    const double entier = std::floor(a);
    // The fraction is brought to 4 decimals first, so tiny excesses do not count: 2.50004 gives
    // 0.5 and stays 2, while 2.5001 gives 3. Working on the absolute value makes -2.5 give -2.
    const double fraction = double(Rounding::HalfEven((a - entier) * 10000)) / 10000;
    const qint64 n = Rounding::ToInt64(entier) + (fraction > 0.5 + Rounding::Tolerance ? 1 : 0);
    return X < 0 ? -n : n;
}

void ConvertirDureeEnAnneeMois(double Duree, int &Annee, int &Mois)
{
    const double entier = std::trunc(Duree);
    if (entier >= 100) {
        Annee = 99;
        Mois = 12;
        return;
    }
    // The negated comparison also catches a value that is not a number, for which every comparison
    // is false. It must precede the conversion to int.
    if (!(entier > std::numeric_limits<int>::min() - 1.0))
        throw ERangeError(u"Erreur de vérification des limites : durée %1"_s.arg(Duree));
    Annee = int(entier);
    Mois = int(Arrondi((Duree - entier) * 12));
}

} // namespace QELFormater
