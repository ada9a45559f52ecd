/*
 * Converts between serial date texts and TDateTime, and computes periods, ages, seniority and
 * overlaps from them. Texts are year first: six digits for a month, eight for a day, fourteen with
 * the time. The value 0 stands for no date throughout: an unexpected length parses to it, it
 * formats to an empty text, and it leaves a bound open in DeterminerInclusionDates. The text and
 * TPeriode forms of CalculerNbJoursCommun both end in the TDateTime one.
 */
#include "base/UtilsDate.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/QELDateHeure.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace UtilsDate {

TDateTime StringSerialToDateTime(const QString &LaDate)
{
    const QString t = LaDate.trimmed();
    if (t.size() != 6 && t.size() != 8 && t.size() != 14)
        return 0;
    const int annee = Conversions::StrToInt(t.mid(0, 4));
    const int mois = Conversions::StrToInt(t.mid(4, 2));
    // A month alone stands for its first day: "202403" gives 1 March 2024.
    const int jour = t.size() == 6 ? 1 : Conversions::StrToInt(t.mid(6, 2));
    const TDateTime date = DateSerial::EncodeDate(annee, mois, jour);
    if (t.size() != 14)
        return date;
    return DateSerial::Compose(date, DateSerial::EncodeTime(Conversions::StrToInt(t.mid(8, 2)),
                                                            Conversions::StrToInt(t.mid(10, 2)),
                                                            Conversions::StrToInt(t.mid(12, 2)), 0));
}

QString DateTimeToStringSerial(TDateTime LaDate, TTypeSerialDate TypeSerial)
{
    if (DateSerial::IsZeroDate(LaDate))
        return QString();
    switch (TypeSerial) {
    case tsdMois:
        return Conversions::FormatDateTime(u"yyyymm"_s, LaDate);
    case tsdDate:
        return Conversions::FormatDateTime(u"yyyymmdd"_s, LaDate);
    case tsdDateHeure:
        return Conversions::FormatDateTime(u"yyyymmddhhnnss"_s, LaDate);
    }
    throw EConvertError(u"Format de date inconnu !"_s);
}

QString DateTimeStringSerialToString(const QString &LaDate, TTypeSerialDate TypeSerial)
{
    return DateTimeToStringSerial(StringSerialToDateTime(LaDate), TypeSerial);
}

int GetYearFromStringSerial(const QString &LaDate)
{
    return Conversions::StrToInt(LaDate.mid(0, 4));
}

int GetMonthFromStringSerial(const QString &LaDate)
{
    return Conversions::StrToInt(LaDate.mid(4, 2));
}

int GetDayFromStringSerial(const QString &LaDate)
{
    // Works on the text as given, without trimming; up to seven characters hold no full day, so
    // the first is assumed.
    return LaDate.size() <= 7 ? 1 : Conversions::StrToInt(LaDate.mid(6, 2));
}

QString DateSql(int Annee, int Mois, int Jour, TTypeSerialDate TypeSerial)
{
    return DateTimeToStringSerial(DateSerial::EncodeDate(Annee, Mois, Jour), TypeSerial);
}

void AnneeMoisPeriode(int Periode, int Millesime, int &Annee, int &Mois)
{
    Mois = Periode;
    Annee = Millesime;
}

TPeriode DatePeriode(int Periode, int Millesime)
{
    // The period number is used directly as the calendar month, so the range runs from its first
    // day to its last.
    return TPeriode(
        DateSerial::EncodeDate(Millesime, Periode, 1),
        DateSerial::EncodeDate(Millesime, Periode, QELDateHeure::NbJoursMois(Periode, Millesime)));
}

int PeriodeDate(TDateTime D)
{
    return DateSerial::ToQDate(D).month();
}

int Age(TDateTime DateNaissance, TDateTime Periode)
{
    const QDate naissance = DateSerial::ToQDate(DateNaissance), jour = DateSerial::ToQDate(Periode);
    int age = jour.year() - naissance.year();
    // Takes a year off while the birthday is still ahead: born 15 June 2000, the age on 14 June
    // 2020 is 20 - 1 = 19.
    if (jour.month() < naissance.month() ||
        (jour.month() == naissance.month() && jour.day() < naissance.day()))
        --age;
    return age;
}

Currency CalculAnciennete(TDateTime DateAnc, TDateTime DateEnCours, bool EnAnnee, bool PrendreEnCompteJours,
                          Currency ModificationAnciennete)
{
    const QDate anc = DateSerial::ToQDate(DateAnc), courant = DateSerial::ToQDate(DateEnCours);
    Currency mois = Currency((courant.year() - anc.year()) * 12 + (courant.month() - anc.month())) +
                    ModificationAnciennete;
    // From the first of a month to the end of another, the last month is complete but the
    // subtraction misses it: 1 January to 31 March gives 2, then 3.
    if (anc.day() == 1 && courant.day() == courant.daysInMonth())
        mois += Currency(1);
    // The day difference may be negative and then reduces the total: 20 January to 5 March gives 2
    // - 15/30 = 1.5 months.
    if (PrendreEnCompteJours)
        mois += Currency(courant.day() - anc.day()) / Currency(30);
    // Divided last, so ModificationAnciennete is counted in months even when the result is in
    // years.
    if (EnAnnee)
        mois = mois / Currency(12);
    return mois;
}

bool DeterminerInclusionDates(TDateTime DateDebut, TDateTime DateActuelle, TDateTime DateFin)
{
    return (DateDebut == 0 || DateActuelle >= DateDebut) && (DateFin == 0 || DateActuelle <= DateFin);
}

int CalculerNbJoursCommun(TDateTime Deb1, TDateTime Fin1, TDateTime Deb2, TDateTime Fin2)
{
    // Latest start to earliest end, as a plain difference: the 1st to the 10th against the 5th to
    // the 20th gives 10 - 5 = 5. Part days are dropped, and ranges that do not meet give a
    // negative number, returned as 0.
    const double jours = std::trunc(qMin(Fin1, Fin2) - qMax(Deb1, Deb2));
    return jours < 0 ? 0 : int(jours);
}

int CalculerNbJoursCommun(const QString &Deb1, const QString &Fin1, const QString &Deb2, const QString &Fin2)
{
    using QELDateHeure::ConvertirChaineDateBaseEnDateTime;
    return CalculerNbJoursCommun(
        ConvertirChaineDateBaseEnDateTime(Deb1), ConvertirChaineDateBaseEnDateTime(Fin1),
        ConvertirChaineDateBaseEnDateTime(Deb2), ConvertirChaineDateBaseEnDateTime(Fin2));
}

int CalculerNbJoursCommun(const TPeriode &P1, const TPeriode &P2)
{
    return CalculerNbJoursCommun(P1.Deb, P1.Fin, P2.Deb, P2.Fin);
}

QString AjoutSeparateurHoraireString(const QString &Horaire, const QString &Separateur)
{
    if (Horaire.trimmed().isEmpty())
        return QString();
    // Three characters mean a one-digit hour: with ":" as separator, "830" gives "8:30" and "0830"
    // gives "08:30". Characters after the minutes are dropped.
    if (Horaire.size() == 3)
        return Horaire.left(1) + Separateur + Horaire.mid(1, 2);
    return Horaire.left(2) + Separateur + Horaire.mid(2, 2);
}

} // namespace UtilsDate
