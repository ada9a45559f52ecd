/*
 * Converts numbers, dates and format strings to and from text, taking separators, masks and names
 * from FormatSettings() rather than from Qt's locale. The number readers have a Try form, which
 * returns false and leaves the caller's variable alone on failure, and a form built on it that
 * raises EConvertError. Fixe, Scientifique and General write floating-point values for Format, and
 * General for FloatToStr as well. FormatDateTime calls itself for the specifiers that stand for a
 * whole mask.
 */
#include "base/Conversions.h"

#include "base/Currency.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"

#include <QMetaType>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Conversions {

namespace {

// Parses an integer of the platform's form into a 64-bit value; false when the text is no integer
// or does not fit between minimum and maximum (hexadecimal may fill the unsigned range).
bool LireEntier(const QString &text, qint64 minimum, qint64 maximum, quint64 maxHexa, qint64 &value)
{
    // Only leading spaces are skipped: a trailing blank makes the text invalid. The sign comes
    // before the "$", as in "-$1F".
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negatif = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negatif = text.at(i) == u'-';
        ++i;
    }
    const bool hexa = i < n && text.at(i) == u'$';
    if (hexa)
        ++i;
    // A sign or a "$" with nothing after it is no number.
    if (i >= n)
        return false;
    // The negative bound below adds 1 before negating and again after, since the lowest 64-bit
    // value cannot be negated directly; for an int it comes to 2147483648.
    const unsigned base = hexa ? 16 : 10;
    // Magnitude limit: the unsigned range for hexadecimal, else the signed bound of the sign.
    const quint64 limite = hexa ? maxHexa : (negatif ? quint64(-(minimum + 1)) + 1 : quint64(maximum));
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        unsigned chiffre;
        if (c >= u'0' && c <= u'9')
            chiffre = c - u'0';
        else if (hexa && c >= u'a' && c <= u'f')
            chiffre = c - u'a' + 10;
        else if (hexa && c >= u'A' && c <= u'F')
            chiffre = c - u'A' + 10;
        else
            return false;
        // Tested before multiplying, so that the magnitude cannot overflow. With the limit
        // 2147483647, 214748364 still takes a 7, as (2147483647 - 7) / 10 is 214748364, but not an
        // 8, which brings the quotient down to 214748363.
        if (magnitude > (limite - chiffre) / base)
            return false;
        magnitude = magnitude * base + chiffre;
    }
    if (hexa) {
        // Wraps as the platform does: "$FFFFFFFF" read as a 32-bit integer is -1.
        qint64 v = maxHexa == std::numeric_limits<quint64>::max() ? qint64(magnitude)
                   : magnitude > quint64(maximum)                 ? qint64(magnitude) - qint64(maxHexa) - 1
                                                                  : qint64(magnitude);
        // The sign applies after the wrap: "-$FFFFFFFF" read as a 32-bit integer gives 1.
        value = negatif ? -v : v;
        return true;
    }
    // Negated as an unsigned number, which lets the lowest 64-bit value through without a signed
    // overflow.
    value = negatif ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

EConvertError ErreurEntier(const QString &text)
{
    return EConvertError(u"'%1' n'est pas une valeur entière valide"_s.arg(text));
}

// Splits a value into its significant digits (at most `precision`, no trailing zeros) and the
// decimal exponent of the first one: 1234.5 gives "12345" and 3.
void Decomposer(double value, int precision, QString &chiffres, int &exposant)
{
    // The "e" form has one digit before the point, so precision - 1 decimals make precision
    // digits; precision must be at least 1. A carry already shows in the exponent: 9.99 at
    // precision 2 gives "1.0e+01".
    const QString e = QString::number(std::fabs(value), 'e', precision - 1);
    const qsizetype posE = e.indexOf(u'e');
    chiffres = e.left(posE);
    chiffres.remove(u'.');
    exposant = e.mid(posE + 1).toInt();
    // One digit is kept in any case, because General takes the first one without a test.
    while (chiffres.size() > 1 && chiffres.endsWith(u'0'))
        chiffres.chop(1);
}

QString Groupe(const QString &entier)
{
    const QChar sep = FormatSettings().ThousandSeparator;
    // A null separator turns grouping off.
    if (sep.isNull())
        return entier;
    QString out;
    for (qsizetype i = 0; i < entier.size(); ++i) {
        // Counted from the right: in "1234567" the separator goes before indexes 1 and 4, where 6
        // and 3 digits remain.
        if (i > 0 && (entier.size() - i) % 3 == 0)
            out += sep;
        out += entier.at(i);
    }
    return out;
}

QString Fixe(double value, int decimales, bool grouper)
{
    // Written without its sign, which is put back last, so that grouping sees digits only.
    QString t = QString::number(std::fabs(value), 'f', decimales);
    QString entier = t.section(u'.', 0, 0);
    const QString fraction = t.section(u'.', 1);
    if (grouper)
        entier = Groupe(entier);
    QString out = entier;
    if (!fraction.isEmpty())
        out += FormatSettings().DecimalSeparator + fraction;
    // A negative value that rounds to zero loses its sign: -0.004 with 2 decimals is written as a
    // plain zero.
    const bool nul = t.count(u'0') + t.count(u'.') == t.size();
    return (value < 0 && !nul) ? u"-"_s + out : out;
}

// Unlike General, keeps trailing zeros and pads the exponent to three digits: 1234.5 at precision
// 6 gives "1.23450E+003", with the decimal separator of the settings.
QString Scientifique(double value, int precision)
{
    QString chiffres;
    int exposant = 0;
    const QString e = QString::number(std::fabs(value), 'e', std::max(precision, 1) - 1);
    const qsizetype posE = e.indexOf(u'e');
    chiffres = e.left(posE);
    chiffres.remove(u'.');
    exposant = e.mid(posE + 1).toInt();
    QString out = chiffres.left(1);
    if (chiffres.size() > 1)
        out += FormatSettings().DecimalSeparator + chiffres.mid(1);
    out += exposant < 0 ? u"E-"_s : u"E+"_s;
    out += QString::number(std::abs(exposant)).rightJustified(3, u'0');
    return value < 0 ? u"-"_s + out : out;
}

QString General(double value, int precision)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-INF"_s : u"INF"_s;
    if (value == 0)
        return u"0"_s;
    QString chiffres;
    int exposant = 0;
    Decomposer(value, precision, chiffres, exposant);
    const QChar sep = FormatSettings().DecimalSeparator;
    QString out;
    // Plain notation as long as the integer part fits in the precision and the value is not tiny.
    // At precision 15, 1E14 is written out in full, while 1E15 would need 16 digits and keeps its
    // exponent.
    if (exposant + 1 <= precision && std::fabs(value) >= 0.00001) {
        if (exposant >= 0) {
            QString entier = chiffres.left(exposant + 1);
            // Puts back the zeros Decomposer dropped: 1200 arrives as "12" with exponent 3 and is
            // filled up to four digits.
            entier = entier.leftJustified(exposant + 1, u'0');
            out = entier;
            if (chiffres.size() > exposant + 1)
                out += sep + chiffres.mid(exposant + 1);
        } else {
            // For 0.00123 the digits are "123" and the exponent -3, so two zeros follow the
            // separator.
            out = u"0"_s + sep + QString(-exposant - 1, u'0') + chiffres;
        }
    } else {
        out = chiffres.left(1);
        if (chiffres.size() > 1)
            out += sep + chiffres.mid(1);
        out += u'E' + QString::number(exposant);
    }
    return value < 0 ? u"-"_s + out : out;
}

// Integer variants are left out, so Format raises for "%f" with an int argument.
bool EstFlottant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ||
           v.typeId() == qMetaTypeId<Currency>();
}

} // namespace

// Judged by the stored type, not the value: the text "12" or a bool is no integer here, and Format
// refuses it for "%d".
bool EstEntier(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    // Hexadecimal may fill 32 unsigned bits, so "$FFFFFFFF" is accepted while the decimal
    // 4294967295 is refused.
    if (!LireEntier(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                    std::numeric_limits<quint32>::max(), v))
        return false;
    value = int(v);
    return true;
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    return LireEntier(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                      std::numeric_limits<quint64>::max(), value);
}

int StrToInt(const QString &text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw ErreurEntier(text);
    return v;
}

qint64 StrToInt64(const QString &text)
{
    qint64 v = 0;
    if (!TryStrToInt64(text, v))
        throw ErreurEntier(text);
    return v;
}

bool TryStrToFloat(const QString &text, double &value)
{
    // Blanks are accepted on both sides, whereas the integer readers skip leading spaces only.
    const QString t = text.trimmed();
    const QChar sep = FormatSettings().DecimalSeparator;
    // Rebuilt in the C form QString::toDouble reads, refusing what the platform refuses.
    QString c;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        c += t.at(i++);
    bool chiffres = false;
    while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
        c += t.at(i++);
        chiffres = true;
    }
    if (i < t.size() && t.at(i) == sep) {
        c += u'.';
        ++i;
        while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
            c += t.at(i++);
            chiffres = true;
        }
    }
    // One digit on either side of the separator is enough; a lone sign or separator is refused.
    if (!chiffres)
        return false;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        c += u'e';
        ++i;
        if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
            c += t.at(i++);
        bool exposant = false;
        while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
            c += t.at(i++);
            exposant = true;
        }
        if (!exposant)
            return false;
    }
    // Whatever is left over refuses the text, such as a thousand separator or a second decimal
    // one.
    if (i != t.size())
        return false;
    bool ok = false;
    const double v = c.toDouble(&ok);
    // Catches text that is well formed but too large for a double, such as "1e999".
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &text)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(u"'%1' n'est pas une valeur en virgule flottante valide"_s.arg(text));
    return v;
}

bool TryStrToBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0 || t.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        // The text is one of the two words here, and only "True" has four letters.
        value = t.size() == 4;
        return true;
    }
    double nombre = 0;
    if (!TryStrToFloat(t, nombre))
        return false;
    value = nombre != 0;
    return true;
}

QString FloatToStr(double value)
{
    return General(value, 15);
}

// Rounds a value as writing it with FloatToStr and reading it back would, without building
// strings: the sum 0.1 + 0.2, stored slightly above 0.3, comes back as 0.3.
double RelireFloat(double value)
{
    // FloatToStr writes "0" for both zeros and words that read as no number for the others.
    if (value == 0 || !std::isfinite(value))
        return 0;
    // The same 15 significant digits, correctly rounded both ways, in a buffer of the stack.
    char texte[32];
    // One digit and 14 decimals. The longest text, such as "-1.23456789012345e-308", has 22
    // characters; no null is written after it, so ecrit.ptr marks its end.
    const auto ecrit = std::to_chars(texte, texte + sizeof texte, value, std::chars_format::scientific, 14);
    // Stays 0 when the 15 digits round up past the largest double, as from_chars then leaves it
    // untouched.
    double relu = 0;
    std::from_chars(texte, ecrit.ptr, relu);
    return relu;
}

QString DateTimeToStr(TDateTime value)
{
    return FormatDateTime(u"c"_s, value);
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(u"ddddd"_s, value);
}

// Reads the mask by runs of one repeated letter, regardless of case, the length of a run choosing
// the form. "c", "t" and the long runs of "d" expand masks of the settings through a nested call,
// so those masks must not contain a specifier that leads back to themselves.
QString FormatDateTime(const QString &format, TDateTime value)
{
    int an, mois, jour, heure, minute, seconde, ms;
    DateSerial::DecodeDate(value, an, mois, jour);
    DateSerial::DecodeTime(value, heure, minute, seconde, ms);
    const TFormatSettings &fs = FormatSettings();
    QString out;
    // "m" right after an hour specifier (separators between them allowed) means minutes.
    bool apresHeure = false;
    qsizetype i = 0;
    const auto nombre = [&out](int v, int largeur) {
        out += QString::number(v).rightJustified(largeur, u'0');
    };
    while (i < format.size()) {
        const QChar brut = format.at(i);
        if (brut == u'"' || brut == u'\'') {
            // Quoted text is copied as it stands. Without a closing quote the rest of the mask is
            // taken, and n + 2 steps past the end, which stops the loop.
            const qsizetype fin = format.indexOf(brut, i + 1);
            const qsizetype n = (fin < 0 ? format.size() : fin) - i - 1;
            out += format.mid(i + 1, n);
            i += n + 2;
            continue;
        }
        const QChar c = brut.toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        if (c == u'c') {
            // Consumes a single letter, so each "c" of a run is expanded.
            n = 1;
            out += FormatDateTime(fs.ShortDateFormat, value);
            // At midnight exactly, the date stands alone.
            if (DateSerial::TimeOf(value) != 0)
                out += u' ' + FormatDateTime(fs.LongTimeFormat, value);
        } else if (c == u'd') {
            // The rest of a longer run is read as a new specifier, since i moves on by the reduced
            // n; "m" and "t" work alike.
            n = std::min<qsizetype>(n, 6);
            if (n <= 2)
                nombre(jour, int(n));
            else if (n == 3 || n == 4) {
                // Qt numbers the days from Monday 1 to Sunday 7; the remainder brings Sunday to 0
                // and leaves the others.
                const int j = DateSerial::ToQDate(value).dayOfWeek() % 7; // Sunday first
                out += (n == 3 ? fs.ShortDayNames : fs.LongDayNames).value(j);
            } else
                out += FormatDateTime(n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, value);
        } else if (c == u'm') {
            n = std::min<qsizetype>(n, 4);
            if (apresHeure && n <= 2)
                nombre(minute, int(n));
            else if (n <= 2)
                nombre(mois, int(n));
            else
                out += (n == 3 ? fs.ShortMonthNames : fs.LongMonthNames).value(mois - 1);
        } else if (c == u'y') {
            // Up to two letters give two digits, more give four: 2007 becomes "07" or "2007".
            n <= 2 ? nombre(an % 100, 2) : nombre(an, 4);
        } else if (c == u'h') {
            nombre(heure, n >= 2 ? 2 : 1);
        } else if (c == u'n') {
            nombre(minute, n >= 2 ? 2 : 1);
        } else if (c == u's') {
            nombre(seconde, n >= 2 ? 2 : 1);
        } else if (c == u'z') {
            nombre(ms, n >= 3 ? 3 : 1);
        } else if (c == u't') {
            n = std::min<qsizetype>(n, 2);
            out += FormatDateTime(n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value);
        } else if (c == u'/') {
            out += QString(n, fs.DateSeparator);
        } else if (c == u':') {
            out += QString(n, fs.TimeSeparator);
        } else {
            out += format.mid(i, n);
        }
        // Separators and quoted text leave the flag alone, other letters clear it: "hh:mm" writes
        // minutes, but in "hh:nn mm" the "n" comes between and "mm" is the month.
        if (c.isLetter())
            apresHeure = c == u'h';
        i += n;
    }
    return out;
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    const TFormatSettings &fs = FormatSettings();
    const QStringList parties = text.trimmed().split(fs.DateSeparator);
    if (parties.size() < 2 || parties.size() > 3)
        return false;
    // Stays 0 when the text has no year, which keeps the current year out of the two-digit rule
    // below.
    qsizetype chiffresAnnee = 0;
    // The order of day, month and year is that of the short date mask.
    QString ordre;
    // The first appearance of each letter counts: "yyyy-mm-dd" gives "ymd". A mask lacking one of
    // the three falls back on "dmy".
    for (QChar c : fs.ShortDateFormat.toLower())
        if ((c == u'd' || c == u'm' || c == u'y') && !ordre.contains(c))
            ordre += c;
    if (ordre.size() != 3)
        ordre = u"dmy"_s;
    // Two parts are a day and a month in the order of the mask; the year is then the current one.
    if (parties.size() == 2)
        ordre.remove(u'y');
    int jour = 0, mois = 0, an = DateSerial::ToQDate(DateSerial::Today()).year();
    for (qsizetype k = 0; k < parties.size(); ++k) {
        const QString p = parties.at(k).trimmed();
        // At most four characters, all checked as ASCII digits next, so toInt can neither fail nor
        // overflow.
        if (p.isEmpty() || p.size() > 4)
            return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return false;
        if (ordre.at(k) == u'd')
            jour = p.toInt();
        else if (ordre.at(k) == u'm')
            mois = p.toInt();
        else {
            an = p.toInt();
            chiffresAnnee = p.size();
        }
    }
    if (chiffresAnnee > 0 && chiffresAnnee <= 2) {
        // Two-digit years fall within the 50 years before and after the current one.
        const int courante = DateSerial::ToQDate(DateSerial::Today()).year();
        // If the current year were 2030, the window would start at 1980: 80 becomes 1980, while 79
        // gives 1979, falls before the start and moves to 2079.
        const int debut = courante - 50;
        an += debut / 100 * 100;
        if (an < debut)
            an += 100;
    }
    // Nothing above checks the range of the day or the month; that is left to this call.
    return DateSerial::TryEncodeDate(an, mois, jour, value);
}

TDateTime StrToDate(const QString &text)
{
    TDateTime v = 0;
    if (!TryStrToDate(text, v))
        throw EConvertError(u"'%1' n'est pas une date correcte"_s.arg(text));
    return v;
}

// Copies the text and expands each "%[index:][-][width][.precision]type", "%%" giving one percent
// sign. The letter and the stored type of its argument must agree, or EConvertError is raised;
// arguments left over are ignored.
QString Format(const QString &format, const QVariantList &args)
{
    const auto erreur = [&format]() {
        return EConvertError(u"Format '%1' invalide ou incompatible avec l'argument"_s.arg(format));
    };
    QString out;
    int suivant = 0;
    // The arguments are reached through this check alone, so a missing one raises instead of
    // reading past the list.
    const auto argument = [&](int index) -> const QVariant & {
        if (index < 0 || index >= args.size())
            throw erreur();
        return args.at(index);
    };
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format.at(i++);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < n && format.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // A number or "*" (taken from the arguments); -1 when absent.
        const auto nombre = [&]() -> int {
            if (i < n && format.at(i) == u'*') {
                ++i;
                // Uses up an argument: "%*d" takes the width first, then the value.
                const QVariant &v = argument(suivant++);
                if (!EstEntier(v))
                    throw erreur();
                return v.toInt();
            }
            int v = -1;
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
                v = (v < 0 ? 0 : v * 10) + (format.at(i).unicode() - u'0');
                ++i;
                // Stops the number long before the int could overflow.
                if (v > 100000)
                    throw erreur();
            }
            return v;
        };
        // "%2:s" takes the argument at that index; the following ones go on from there.
        qsizetype j = i;
        // Looks ahead without consuming: without a ":" after them, the digits are the width, as in
        // "%5d".
        while (j < n && format.at(j).isDigit() && format.at(j).unicode() < 128)
            ++j;
        if (j > i && j < n && format.at(j) == u':') {
            suivant = nombre();
            i = j + 1;
        }
        bool gauche = false;
        if (i < n && format.at(i) == u'-') {
            gauche = true;
            ++i;
        }
        const int largeur = nombre();
        int precision = -1;
        if (i < n && format.at(i) == u'.') {
            ++i;
            precision = nombre();
            // A point without digits means 0, and so does a negative precision taken from "*".
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            throw erreur();
        const QChar type = format.at(i++).toLower();
        const QVariant &v = argument(suivant++);
        QString texte;
        if (type == u'd' || type == u'u') {
            if (!EstEntier(v))
                throw erreur();
            QString chiffres;
            bool negatif = false;
            if (type == u'u') {
                // A negative int would be widened to 64 bits, so the signed types of up to 32 bits
                // are cut back: -1 gives 4294967295.
                chiffres = QString::number(v.toULongLong());
                if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short ||
                    v.typeId() == QMetaType::SChar)
                    chiffres = QString::number(quint32(v.toInt()));
            } else {
                // The "-" is taken off the text rather than by negating, as the lowest 64-bit
                // value has no positive counterpart. It returns after the zero padding: -5 with
                // "%.3d" gives "-005".
                const qint64 x = v.toLongLong();
                negatif = x < 0;
                chiffres = v.typeId() == QMetaType::ULongLong ? QString::number(v.toULongLong())
                                                              : QString::number(x).remove(u'-');
            }
            if (precision > 0)
                chiffres = chiffres.rightJustified(precision, u'0');
            texte = negatif ? u"-"_s + chiffres : chiffres;
        } else if (type == u'x') {
            if (!EstEntier(v))
                throw erreur();
            quint64 x = v.toULongLong();
            // Keeps a negative int to 8 digits: -1 gives "FFFFFFFF".
            if (v.typeId() == QMetaType::Int)
                x = quint32(v.toInt());
            texte = QString::number(x, 16).toUpper();
            if (precision > 0)
                texte = texte.rightJustified(precision, u'0');
        } else if (type == u's') {
            if (v.typeId() == QMetaType::QString)
                texte = v.toString();
            else if (v.typeId() == QMetaType::QChar)
                texte = v.toChar();
            else
                throw erreur();
            // For text the precision is a maximum length: "%.3s" keeps three characters.
            if (precision >= 0)
                texte.truncate(precision);
        } else if (type == u'f' || type == u'n' || type == u'e' || type == u'g') {
            if (!EstFlottant(v))
                throw erreur();
            const double x =
                v.typeId() == qMetaTypeId<Currency>() ? v.value<Currency>().ToDouble() : v.toDouble();
            // Without a precision, "f" and "n" write 2 decimals, "e" and "g" use 15 digits. The
            // last two need at least 1, since they ask for one decimal fewer than their digits.
            if (type == u'f' || type == u'n')
                texte = Fixe(x, precision < 0 ? 2 : std::min(precision, 18), type == u'n');
            else if (type == u'e')
                texte = Scientifique(x, precision < 0 ? 15 : std::clamp(precision, 1, 18));
            else
                texte = General(x, precision < 0 ? 15 : std::clamp(precision, 1, 18));
        } else if (type == u'p') {
            if (!EstEntier(v) && v.typeId() != QMetaType::VoidStar)
                throw erreur();
            const quint64 x =
                v.typeId() == QMetaType::VoidStar ? quint64(quintptr(v.value<void *>())) : v.toULongLong();
            texte = QString::number(x, 16).toUpper().rightJustified(16, u'0');
        } else {
            throw erreur();
        }
        // The width is a minimum: shorter text is filled with blanks, longer text is never cut.
        if (largeur > texte.size())
            texte = gauche ? texte.leftJustified(largeur, u' ') : texte.rightJustified(largeur, u' ');
        out += texte;
    }
    return out;
}

} // namespace Conversions
