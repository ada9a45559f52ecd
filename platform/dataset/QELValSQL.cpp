/*
 * Turns program values and texts into the literals that are pasted into SQL statements. Text
 * arguments are first read into a boolean, number or date, then passed to the overload for that
 * type, which the dialect class writes out; Valeur picks the route from the field type.
 * ValeurChamp is a separate static route with its own rules, such as single quotes and a literal 0
 * for an empty date. The helpers at the top handle quoting, the decimal point and integer checks
 * for both.
 */
#include "platform/dataset/QELValSQL.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "platform/dataset/Field.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// With toutes, each occurrence of the separator becomes a point; without it, just the first. With
// a comma as separator, "12,5" gives "12.5" either way.
QString PointDecimal(QString texte, bool toutes)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    if (separateur == u'.')
        return texte;
    if (toutes)
        return texte.replace(separateur, u'.');
    const qsizetype i = texte.indexOf(separateur);
    if (i >= 0)
        texte[i] = u'.';
    return texte;
}

// Doubling the inner quotes keeps the text from ending its own literal: L'eau becomes 'L''eau'.
QString EntreApostrophes(QString texte)
{
    return u'\'' + texte.replace(u'\'', u"''"_s) + u'\'';
}

// An integer literal: NULL when empty, the text when it is a decimal integer, an error otherwise.
QString LitteralEntier(const QString &texte)
{
    // The text is matched, not converted, so the number of digits is unlimited and no range is
    // checked here. " -12 " passes and is returned as "-12", while "1.5" raises.
    static const QRegularExpression entier(u"^\\s*[+-]?\\d+\\s*$"_s);
    if (texte.trimmed().isEmpty())
        return u"NULL"_s;
    if (!entier.match(texte).hasMatch())
        throw EConvertError(u"'%1' n'est pas une valeur entière correcte"_s.arg(texte));
    return texte.trimmed();
}

// The date and time of a text holding a date, a time of day or both; empty is the zero date.
TDateTime LireDateHeure(const QString &texte)
{
    // The zero date returned here is what makes ValeurChamp write 0 for an empty date.
    if (texte.trimmed().isEmpty())
        return DateSerial::ZeroDate;
    return FieldConvert::TextToDateTime(texte, ftDateTime);
}

bool EstMinuit(TDateTime valeur)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DateSerial::DecodeTime(valeur, h, m, s, ms);
    return h == 0 && m == 0 && s == 0 && ms == 0;
}

} // namespace

// The comparisons are exact, case included. The bool they produce selects the dialect's virtual
// overload.
QString QELValSQL::Booleen(const QString &Valeur) const
{
    return Booleen(!(Valeur.isEmpty() || Valeur == u"0"_s || Valeur == u"Faux"_s));
}

QString QELValSQL::Reel(const QString &Valeur) const
{
    return Reel(Conversions::StrToFloat(Valeur));
}

QString QELValSQL::LaDate(const QString &Valeur) const
{
    return LaDate(Conversions::StrToDate(Valeur));
}

// Reads with the date-time reader rather than StrToDate, so a text that also holds a date is
// accepted; the dialect then writes its time part.
QString QELValSQL::Heure(const QString &Valeur) const
{
    return Heure(FieldConvert::TextToDateTime(Valeur, ftDateTime));
}

QString QELValSQL::Valeur(const QString &Texte, TFieldType TypeValeur) const
{
    switch (TypeValeur) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        // The parameter Texte hides the method of the same name, hence the explicit this.
        return this->Texte(Texte);
    case ftBoolean:
        return Booleen(Texte);
    case ftFloat:
        return Reel(Texte);
    case ftCurrency:
    case ftBCD:
        // The blank test comes before the conversion, so an empty amount becomes NULL and never
        // reaches StrToFloat.
        return Texte.trimmed().isEmpty() ? u"NULL"_s : Reel(Texte);
    case ftBlob:
        return ValeurChamp(ftBlob, Texte);
    case ftDate:
        return LaDate(Texte);
    case ftTime:
        return Heure(Texte);
    case ftDateTime:
        return DateHeure(Texte);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return LitteralEntier(Texte);
    case ftUnknown:
        break;
    }
    // A type without a form of its own still gives a quoted text, never the text as it stands.
    return this->Texte(Texte);
}

QString QELValSQL::BooleenFrancais(bool Valeur)
{
    return Valeur ? u"VRAI"_s : u"FAUX"_s;
}

QString QELValSQL::Monnaie(const Currency &Valeur)
{
    return PointDecimal(Valeur.ToString(), false);
}

QString QELValSQL::Double(double Valeur)
{
    return PointDecimal(Conversions::FloatToStr(Valeur), true);
}

QString QELValSQL::ValeurChamp(TFieldType TypeChamp, const QString &Valeur)
{
    switch (TypeChamp) {
    case ftString:
        return EntreApostrophes(Valeur);
    case ftMemo:
    case ftWideMemo:
        // A single trailing NUL is dropped from a memo text before quoting; NULs elsewhere stay.
        return EntreApostrophes(Valeur.endsWith(QChar(0)) ? Valeur.chopped(1) : Valeur);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return LitteralEntier(Valeur);
    case ftBoolean: {
        // Upper-casing first makes the words case-insensitive. Numbers follow the zero test: "0"
        // gives FALSE, "2" gives TRUE. The English words are tried last and returned in their
        // upper-cased form.
        const QString texte = Valeur.toUpper();
        int nombre = 0;
        const bool estEntier = Conversions::TryStrToInt(texte, nombre);
        if (texte == u"FAUX"_s || texte.isEmpty() || (estEntier && nombre == 0))
            return u"FALSE"_s;
        if (texte == u"VRAI"_s || estEntier)
            return u"TRUE"_s;
        if (texte == u"TRUE"_s || texte == u"FALSE"_s)
            return texte;
        throw EConvertError(u"'%1' n'est pas une valeur booléenne correcte"_s.arg(Valeur));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (Valeur.trimmed().isEmpty())
            return u"NULL"_s;
        return Double(Conversions::StrToFloat(Valeur));
    case ftDate:
    case ftDateTime: {
        // The form depends on which parts are present. 15 March 2024 at 14:30 gives a quoted
        // date-time, the same day at midnight DATESERIAL(2024,3,15), 14:30 alone
        // TIMESERIAL(14,30,0), and neither part 0.
        const TDateTime valeur = LireDateHeure(Valeur);
        const bool date = !DateSerial::IsZeroDate(valeur);
        const bool heure = !EstMinuit(valeur);
        int a = 0, mo = 0, j = 0, h = 0, mi = 0, s = 0, ms = 0;
        DateSerial::DecodeDate(valeur, a, mo, j);
        DateSerial::DecodeTime(valeur, h, mi, s, ms);
        if (date && heure)
            return EntreApostrophes(Conversions::FormatDateTime(u"dd-mm-yyyy hh:mm:ss"_s, valeur));
        if (date)
            return u"DATESERIAL(%1,%2,%3)"_s.arg(a).arg(mo).arg(j);
        if (heure)
            return u"TIMESERIAL(%1,%2,%3)"_s.arg(h).arg(mi).arg(s);
        return u"0"_s;
    }
    // The characters "AB" give X'4142'.
    case ftBlob:
        // One byte per character, as a blob field's text: a hex literal keeps every byte, where a
        // quoted text would go through the character set and stop at a NUL.
        return u"X'"_s + QString::fromLatin1(Valeur.toLatin1().toHex()) + u"'"_s;
    default:
        break;
    }
    return EntreApostrophes(Valeur);
}

QString QELValSQLJet::Booleen(bool Valeur) const
{
    return Valeur ? u"TRUE"_s : u"FALSE"_s;
}

// Same doubling as for single quotes, with the dialect's delimiter: 5" becomes "5""".
QString QELValSQLJet::Texte(const QString &Valeur) const
{
    QString texte = Valeur;
    return u'"' + texte.replace(u'"', u"\"\""_s) + u'"';
}

QString QELValSQLJet::Reel(double Valeur) const
{
    return PointDecimal(Conversions::FloatToStr(Valeur), false);
}

QString QELValSQLJet::LaDate(TDateTime Valeur) const
{
    int a = 0, m = 0, j = 0;
    DateSerial::DecodeDate(Valeur, a, m, j);
    return u"DATESERIAL(%1, %2, %3)"_s.arg(a).arg(m).arg(j);
}

QString QELValSQLJet::Heure(TDateTime Valeur) const
{
    int h = 0, m = 0, s = 0, ms = 0;
    DateSerial::DecodeTime(Valeur, h, m, s, ms);
    return u"TIMESERIAL(%1, %2, %3)"_s.arg(h).arg(m).arg(s);
}

QString QELValSQLJet::DateHeure(TDateTime Valeur) const
{
    // Both parts are written even at midnight, as in DATESERIAL(2024, 3, 15) + TIMESERIAL(0, 0,
    // 0). Milliseconds are not carried.
    return u"%1 + %2"_s.arg(LaDate(Valeur), Heure(Valeur));
}

QString QELValSQLJet::DateHeure(const QString &Valeur) const
{
    return DateHeure(FieldConvert::TextToDateTime(Valeur, ftDateTime));
}

const QELValSQLJet &QELValSQLJet::Instance()
{
    // A function-local static is built once, on first use, even when several threads call at the
    // same time.
    static const QELValSQLJet instance;
    return instance;
}
