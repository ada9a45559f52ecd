/*
 * Converts dates and durations between their forms: digit texts as stored in the base, TDateTime
 * values counted in days with the time as a fraction, hours-minutes-seconds records, and decimal
 * hours held as Currency. TQELHrsMinSec is the hub for durations: texts, decimals and TDateTime
 * values are mostly turned into it first and then into the target form, which cuts them to whole
 * seconds. The validating functions return false and fill MsgErr, while many direct conversions
 * raise an exception, so unchecked input belongs with the former. The calendar part works on QDate
 * and offers several ways of counting months and days that give different results on purpose-built
 * rules such as 30-day months. Nothing is stored between calls, but the time separator and day
 * names come from FormatSettings().
 */
#include "base/QELDateHeure.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/QELException.h"
#include "base/QELFormater.h"
#include "base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace QELDateHeure {

namespace {

QString Fonction(const QString &operation)
{
    return u"QELDateHeure."_s + operation;
}

// The hours of a TQELHrsMinSec are 32 bits wide; more would wrap into a wrong count.
qint32 Heures32(qint64 heures)
{
    if (heures < std::numeric_limits<qint32>::min() || heures > std::numeric_limits<qint32>::max())
        throw ERangeError(u"Erreur de vérification des limites : %1 heures"_s.arg(heures));
    return qint32(heures);
}

EQELException ErreurConversion(const QString &operation, const QString &valeur)
{
    return EQELException(Fonction(operation), u"Echec de conversion de la chaine ("_s + valeur + u')');
}

// The three messages of the stored date and time texts.
EQELException FormatInvalide(const QString &operation, const QString &valeur)
{
    return EQELException(Fonction(operation), u"Le format donné est invalide (\"%1\")"_s.arg(valeur));
}

EQELException DateInvalide(const QString &operation, const QString &valeur)
{
    return EQELException(Fonction(operation), u"La date donnée est invalide (\"%1\")"_s.arg(valeur));
}

EQELException DateIncoherente(const QString &operation, const QString &valeur)
{
    return EQELException(Fonction(operation), u"La date donnée est incohérente (\"%1\")"_s.arg(valeur));
}

// Only 0 to 9 pass: a sign, a blank, a digit of another script or an empty text fails. The caller
// relies on this for its unchecked toInt calls.
bool QueDesChiffres(QStringView texte)
{
    if (texte.isEmpty())
        return false;
    for (QChar c : texte)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Splits three numbers of a stored text at the given widths; false when one is no number.
bool LireTrois(const QString &texte, int largeur1, int largeur2, int &a, int &b, int &c)
{
    // With widths 4 and 2, "20240315" gives 2024, 3 and 15. The third number takes all that
    // remains, so callers check the total length beforehand.
    return Conversions::TryStrToInt(texte.mid(0, largeur1), a) &&
           Conversions::TryStrToInt(texte.mid(largeur1, largeur2), b) &&
           Conversions::TryStrToInt(texte.mid(largeur1 + largeur2), c);
}

QChar SeparateurHeure()
{
    return FormatSettings().TimeSeparator;
}

QString DeuxChiffres(qint64 n)
{
    // The sign goes in front of the padded absolute value, so -5 gives "-05" and not "-5"; 123
    // keeps its three digits. The 64-bit parameter lets the smallest 32-bit value be negated.
    return (n < 0 ? u"-"_s : QString()) + QString::number(std::abs(n)).rightJustified(2, u'0');
}

bool EstBissextile(int annee)
{
    // 2000 is a leap year, 1900 is not.
    return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

int MoisAbsolu(TDateTime d)
{
    const QDate q = DateSerial::ToQDate(d);
    // Numbers months in one continuous series, January counting 0 within its year: March 2024 is
    // 2024 * 12 + 2 = 24290. Subtracting two such numbers needs no special case at a change of
    // year.
    return q.year() * 12 + q.month() - 1;
}

bool EstDernierJourDuMois(const QDate &q)
{
    return q.day() == q.daysInMonth();
}

} // namespace

// --- Stored texts ---

QString ConvertirChaineDateEnChaineBase(const QString &Valeur)
{
    // A text of the right length that is no date ("ab/cd/efgh") must not reach the base.
    const QString operation = u"ConvertirChaineDateEnChaineBase(Valeur)"_s;
    // The length is tested first because at(2) and at(5) need those characters to exist.
    if (Valeur.size() != 10 || Valeur.at(2) != u'/' || Valeur.at(5) != u'/')
        throw ErreurConversion(operation, Valeur);
    const QStringView jour = QStringView(Valeur).mid(0, 2), mois = QStringView(Valeur).mid(3, 2),
                      annee = QStringView(Valeur).mid(6, 4);
    if (!QueDesChiffres(jour) || !QueDesChiffres(mois) || !QueDesChiffres(annee) ||
        !DateSerial::IsValidDate(annee.toInt(), mois.toInt(), jour.toInt()))
        throw ErreurConversion(operation, Valeur);
    return annee.toString() + mois.toString() + jour.toString();
}

QString ConvertirChaineBaseEnChaineDate(const QString &Valeur)
{
    // Only the length is checked; the characters are moved as they stand, "20240315" becoming
    // "15/03/2024".
    if (Valeur.size() != 8)
        throw ErreurConversion(u"ConvertirChaineBaseEnChaineDate(Valeur)"_s, Valeur);
    // Written once into its ten characters: the reports turn every date they list this way.
    QString date(10, Qt::Uninitialized);
    QChar *d = date.data();
    const QChar *v = Valeur.constData();
    // The buffer starts uninitialised, so these six writes and the copy of the year must together
    // fill all ten positions.
    d[0] = v[6], d[1] = v[7], d[2] = u'/', d[3] = v[4], d[4] = v[5], d[5] = u'/';
    std::copy(v, v + 4, d + 6);
    return date;
}

TDateTime ConvertirChaineDateBaseEnDateTime(const QString &ChaineDate)
{
    const QString operation = u"ConvertirChaineDateBaseEnDateTime(ChaineDate)"_s;
    // An empty stored date is accepted as "no date" and gives 0. Other texts pass three checks in
    // order, length, numbers, then ranges, each with its own message.
    if (ChaineDate.isEmpty())
        return 0;
    if (ChaineDate.size() != 8)
        throw FormatInvalide(operation, ChaineDate);
    int annee = 0, mois = 0, jour = 0;
    if (!LireTrois(ChaineDate, 4, 2, annee, mois, jour))
        throw DateInvalide(operation, ChaineDate);
    // A coarse check that lets day 31 through for every month; the limit of the particular month
    // is left to EncodeDate.
    if (mois < 1 || mois > 12 || jour < 1 || jour > 31)
        throw DateIncoherente(operation, ChaineDate);
    return DateSerial::EncodeDate(annee, mois, jour);
}

TDateTime ConvertirChaineHeureBaseEnDateTime(const QString &ChaineHeure)
{
    const QString operation = u"ConvertirChaineHeureBaseEnDateTime(ChaineHeure)"_s;
    if (ChaineHeure.isEmpty())
        return 0;
    if (ChaineHeure.size() != 6)
        throw FormatInvalide(operation, ChaineHeure);
    int heures = 0, minutes = 0, secondes = 0;
    if (!LireTrois(ChaineHeure, 2, 2, heures, minutes, secondes))
        throw DateInvalide(operation, ChaineHeure);
    if (heures < 0 || heures > 23 || minutes < 0 || minutes > 59 || secondes < 0 || secondes > 59)
        throw DateIncoherente(operation, ChaineHeure);
    return DateSerial::EncodeTime(heures, minutes, secondes, 0);
}

TDateTime ConvertirChaineDateHeureBaseEnDateTime(const QString &ChaineDateHeure)
{
    // Unlike its two halves, this one refuses an empty text. Once the length is 14, each half has
    // the size its own function expects, and an error in a half carries that function's name.
    if (ChaineDateHeure.size() != 14)
        throw FormatInvalide(u"ConvertirChaineDateHeureBaseEnDateTime(ChaineDateHeure)"_s, ChaineDateHeure);
    return ConvertirChaineDateBaseEnDateTime(ChaineDateHeure.left(8)) +
           ConvertirChaineHeureBaseEnDateTime(ChaineDateHeure.mid(8));
}

QString ConvertirAnMoJoEnChaineBase(int Annee, int Mois, int Jour)
{
    return Conversions::FormatDateTime(u"yyyymmdd"_s, DateSerial::EncodeDate(Annee, Mois, Jour));
}

QString ConvertirAnMoJoEnChaineBase(const QString &Annee, const QString &Mois, const QString &Jour)
{
    return ConvertirAnMoJoEnChaineBase(Conversions::StrToInt(Annee), Conversions::StrToInt(Mois),
                                       Conversions::StrToInt(Jour));
}

bool VerifDate(const QString &D)
{
    TDateTime date = 0;
    return Conversions::TryStrToDate(D, date);
}

bool VerifDate(quint16 A, quint16 M, quint16 J)
{
    return DateSerial::IsValidDate(A, M, J);
}

// --- Hours ---

QString ConvertirHrsMinSecEnChaineHeures(const TQELHrsMinSec &HrsMinSec, bool AvecSecondes)
{
    // Hours are not limited to a day: 123 hours and 5 minutes give "123:05" with ":" as separator.
    QString texte = DeuxChiffres(HrsMinSec.Heures) + SeparateurHeure() + DeuxChiffres(HrsMinSec.Minutes);
    if (AvecSecondes)
        texte += SeparateurHeure() + DeuxChiffres(HrsMinSec.Secondes);
    return texte;
}

TQELHrsMinSec ConvertirChaineHeuresEnHrsMinSec(const QString &ChaineHeures)
{
    // split returns at least one part, so at(0) exists even for an empty text. Missing minutes or
    // seconds keep the record's defaults and parts after the third are ignored; ranges are not
    // checked here but in ValiderChaineHeures.
    const QStringList parties = ChaineHeures.split(SeparateurHeure());
    TQELHrsMinSec hms;
    hms.Heures = Conversions::StrToInt(parties.at(0));
    if (parties.size() > 1)
        hms.Minutes = quint16(Conversions::StrToInt(parties.at(1)));
    if (parties.size() > 2)
        hms.Secondes = quint16(Conversions::StrToInt(parties.at(2)));
    return hms;
}

Currency ConvertirHrsMinSecEnHeuresDec(const TQELHrsMinSec &HrsMinSec)
{
    // Computed in double because a large 32-bit hour count times 3600 would overflow an int.
    // 1:30:00 gives 5400 seconds, hence 1.5.
    const double secondes = HrsMinSec.Heures * 3600.0 + HrsMinSec.Minutes * 60.0 + HrsMinSec.Secondes;
    return Currency::FromDouble(secondes / 3600.0);
}

TQELHrsMinSec ConvertirHeuresDecEnHrsMinSec(Currency HeuresDecimales)
{
    const qint64 brut = HeuresDecimales.Raw();
    const qint64 f = std::abs(brut % Currency::Scale); // ten-thousandths of an hour
    TQELHrsMinSec hms;
    // For 1.2525 the raw value is 12525: 1 hour, f = 2525, then 2525 * 60 / 10000 = 15 minutes,
    // and (151500 - 150000) * 3 / 500 = 9 seconds. The sign is carried by the hours alone, so -1.5
    // gives -1 hour and 30 minutes.
    hms.Heures = Heures32(brut / Currency::Scale);
    hms.Minutes = quint16(f * 60 / Currency::Scale);
    // (F - Minutes * 10000 / 60) * 3600 / 10000, in whole numbers so that 1.2525 gives 9 s, not 8.
    hms.Secondes = quint16((60 * f - Currency::Scale * hms.Minutes) * 3 / 500);
    return hms;
}

TQELHrsMinSec ConvertirDateTimeEnHrsMinSec(TDateTime DateTime)
{
    // Rounded to whole milliseconds before the divisions, since a fraction stored a hair below
    // 10:00:00 would otherwise read as 9:59:59. The sign is dropped, and whole days count as
    // hours: 1.5 days give 36 hours.
    const qint64 ms = Rounding::HalfEven(std::fabs(DateTime) * DateSerial::MSecsPerDay);
    TQELHrsMinSec hms;
    hms.Heures = Heures32(ms / 3600000);
    hms.Minutes = quint16(ms / 60000 % 60);
    hms.Secondes = quint16(ms / 1000 % 60);
    return hms;
}

TDateTime ConvertirHrsMinSecEnDateTime(const TQELHrsMinSec &HrsMinSec)
{
    // EncodeTime receives the hours within a day and the integer division supplies the whole days:
    // 36 hours give 0.5 + 1 = 1.5.
    return DateSerial::EncodeTime(HrsMinSec.Heures % 24, HrsMinSec.Minutes, HrsMinSec.Secondes, 0) +
           HrsMinSec.Heures / 24;
}

TDateTime ConvertirChaineHeuresEnDateTime(const QString &ChaineHeures)
{
    return ConvertirHrsMinSecEnDateTime(ConvertirChaineHeuresEnHrsMinSec(ChaineHeures));
}

QString ConvertirDateTimeEnChaineHeures(TDateTime DateTime, bool AvecSecondes)
{
    return ConvertirHrsMinSecEnChaineHeures(ConvertirDateTimeEnHrsMinSec(DateTime), AvecSecondes);
}

Currency ConvertirDateTimeEnHeuresDec(TDateTime DateTime)
{
    return ConvertirHrsMinSecEnHeuresDec(ConvertirDateTimeEnHrsMinSec(DateTime));
}

TDateTime ConvertirHeuresDecEnDateTime(Currency HeuresDecimales)
{
    return ConvertirHrsMinSecEnDateTime(ConvertirHeuresDecEnHrsMinSec(HeuresDecimales));
}

Currency ConvertirPlageHoraireEnNbHeuresDec(TDateTime HeureDeb, TDateTime HeureFin)
{
    // An empty or reversed range counts as zero hours, so the subtraction below is positive.
    if (HeureDeb >= HeureFin)
        return Currency();
    int h, m, s, ms;
    DateSerial::DecodeTime(HeureFin - HeureDeb, h, m, s, ms);
    // Seconds are left out: from 8:00:00 to 9:30:45 the result is 1.5.
    return Currency::FromDouble(h + m / 60.0);
}

QString ConvertirDateTimeEnChaine(TDateTime DateTime)
{
    return DateTime == 0 ? QString() : Conversions::DateTimeToStr(DateTime);
}

bool ValiderChaineHeures(const QString &ChaineHeures, bool AvecSecondes, QString &MsgErr)
{
    // Sets the message and yields false in one step, so each refusal is a single return. On
    // success MsgErr keeps whatever it held before.
    const auto refuser = [&MsgErr](const QString &message) {
        MsgErr = message;
        return false;
    };
    const qsizetype p1 = ChaineHeures.indexOf(SeparateurHeure());
    if (p1 < 0)
        return refuser(u"Le format n'est pas valide"_s);
    int heures = 0, minutes = 0, secondes = 0;
    if (!Conversions::TryStrToInt(ChaineHeures.left(p1), heures))
        return refuser(u"Les heures ne sont pas de forme numérique"_s);
    // No upper limit is set, as this checks a duration: "120:30" passes. ValiderChaineHeure adds
    // the limit for a time of day.
    if (heures < 0)
        return refuser(u"Les heures sont négatives"_s);
    const QString reste = ChaineHeures.mid(p1 + 1);
    const qsizetype p2 = reste.indexOf(SeparateurHeure());
    if (!Conversions::TryStrToInt(p2 < 0 ? reste : reste.left(p2), minutes))
        return refuser(u"Les minutes ne sont pas de forme numérique"_s);
    if (minutes < 0 || minutes > 59)
        return refuser(u"Les minutes ne sont pas dans la plage 0-59"_s);
    if (!AvecSecondes) {
        if (p2 >= 0)
            return refuser(u"Il ne doit pas y avoir de secondes"_s);
        return true;
    }
    // Everything after the second separator must be one number, so a fourth part such as in
    // "10:20:30:40" is refused here, as are missing seconds.
    if (p2 < 0 || !Conversions::TryStrToInt(reste.mid(p2 + 1), secondes))
        return refuser(u"Les secondes ne sont pas de forme numérique"_s);
    if (secondes < 0 || secondes > 59)
        return refuser(u"Les secondes ne sont pas dans la plage 0-59"_s);
    return true;
}

bool ValiderChaineHeure(const QString &ChaineHeure, bool AvecSecondes, QString &MsgErr)
{
    if (!ValiderChaineHeures(ChaineHeure, AvecSecondes, MsgErr))
        return false;
    // "9:30" is a valid duration but is refused as a time of day for its four characters. The
    // parse below comes last because it needs a text already validated.
    if (ChaineHeure.size() != 5 && ChaineHeure.size() != 8) {
        MsgErr = u"La taille est invalide"_s;
        return false;
    }
    if (ConvertirChaineHeuresEnHrsMinSec(ChaineHeure).Heures > 23) {
        MsgErr = u"Les heures dépassent 23 heures"_s;
        return false;
    }
    return true;
}

bool EstUneDureeEnHeures(const QString &Valeur)
{
    QString msg;
    // A text with a separator may be given with or without seconds; one without is taken as
    // decimal hours.
    if (Valeur.contains(SeparateurHeure()))
        return ValiderChaineHeures(Valeur, false, msg) || ValiderChaineHeures(Valeur, true, msg);
    double v = 0;
    return Conversions::TryStrToFloat(Valeur, v);
}

bool ConvertirChaineEnHrsMinSec(const QString &Chaine, TQELHrsMinSec &HrsMinSec, QString &MsgErr)
{
    if (Chaine.contains(SeparateurHeure())) {
        // The form without seconds is tried first. When both fail, MsgErr holds the message of the
        // second attempt, the one that expects seconds.
        if (!ValiderChaineHeures(Chaine, false, MsgErr) && !ValiderChaineHeures(Chaine, true, MsgErr))
            return false;
        HrsMinSec = ConvertirChaineHeuresEnHrsMinSec(Chaine);
        return true;
    }
    double heures = 0;
    // The bound of 2e9 stays under the 32-bit maximum of 2147483647, so Heures32 cannot raise and
    // the function keeps to its false-and-message contract.
    if (!Conversions::TryStrToFloat(Chaine, heures) || std::fabs(heures) > 2e9) {
        MsgErr = u"Echec de conversion des heures décimales en heures, minutes et secondes"_s;
        return false;
    }
    HrsMinSec = ConvertirHeuresDecEnHrsMinSec(Currency::FromDouble(heures));
    return true;
}

bool ConvertirChaineEnHeuresDec(const QString &Chaine, Currency &HeuresDecimales, QString &MsgErr)
{
    TQELHrsMinSec hms;
    // Decimal input also passes through the record and loses what is below a second: 1.2526
    // becomes 1 h 15 min 9 s, that is 4509 / 3600 = 1.2525.
    if (!ConvertirChaineEnHrsMinSec(Chaine, hms, MsgErr))
        return false;
    HeuresDecimales = ConvertirHrsMinSecEnHeuresDec(hms);
    return true;
}

Currency ConvertirChaineEnHeuresDec(const QString &Chaine)
{
    Currency resultat;
    QString msg;
    if (!ConvertirChaineEnHeuresDec(Chaine, resultat, msg))
        throw ErreurConversion(u"ConvertirChaineEnHeuresDec(Chaine)"_s, Chaine);
    return resultat;
}

QString NettoyerChaineHeure(const QString &ChaineHeure, bool AvecSecondes)
{
    const QChar sep = SeparateurHeure();
    QString t = ChaineHeure;
    t.remove(u' ');
    if (t.isEmpty())
        return u"00"_s + sep + u"00"_s + (AvecSecondes ? sep + u"00"_s : QString());
    const bool avecSeparateur = t.contains(sep);
    // Restores a missing leading zero, judged by length alone: "930" becomes "0930" and "9:30"
    // becomes "09:30". It must come first, because the next steps count on the padded lengths.
    if ((!avecSeparateur && (t.size() == 3 || t.size() == 5)) ||
        (avecSeparateur && (t.size() == 4 || t.size() == 7)))
        t.prepend(u'0');
    // Seconds are only added when absent, "0930" giving "093000". Without AvecSecondes, seconds
    // already typed are kept and not cut off.
    if (AvecSecondes) {
        if (!avecSeparateur && t.size() == 4)
            t += u"00"_s;
        else if (avecSeparateur && t.size() == 5)
            t += sep + u"00"_s;
    }
    // Separators go in last, so "093000" ends as "09:30:00". A text of another length comes out
    // without them and unvalidated.
    if (!avecSeparateur) {
        if (t.size() == 4)
            t = t.left(2) + sep + t.mid(2);
        else if (t.size() == 6)
            t = t.left(2) + sep + t.mid(2, 2) + sep + t.mid(4);
    }
    return t;
}

// --- Calendar ---

int NbJoursMois(int Mois, int Annee)
{
    static const int jours[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This guard also protects the table index below; February stands there with its leap-year 29
    // days and is corrected on return.
    if (Mois < 1 || Mois > 12)
        throw ERangeError(u"Mois hors limites (%1)"_s.arg(Mois));
    return (Mois == 2 && !EstBissextile(Annee)) ? 28 : jours[Mois - 1];
}

int TestJour(int JourTest, int MoisTest, int AnneeTest)
{
    // Brings a day down to the end of its month: 31 in April gives 30.
    return qMin(JourTest, NbJoursMois(MoisTest, AnneeTest));
}

int ConvertirDayOfWeekVersNumJourSem(int pDayOfWeek)
{
    // Turns a week numbered from Sunday = 1 into one numbered from Monday = 1: 1 gives 6 % 7 + 1 =
    // 7, and 2 gives 7 % 7 + 1 = 1.
    return (pDayOfWeek + 5) % 7 + 1;
}

int ObtenirNumJourSemaine(TDateTime LaDate)
{
    return DateSerial::ToQDate(LaDate).dayOfWeek();
}

TDateTime ObtenirDateDebutSemaine(TDateTime LaDate)
{
    // A Wednesday is day 3, so 3 days back and 1 forward lands on Monday. The time of day is kept,
    // here and in the end of week built on it.
    return LaDate - ObtenirNumJourSemaine(LaDate) + 1;
}

TDateTime ObtenirDateFinSemaine(TDateTime LaDate)
{
    return ObtenirDateDebutSemaine(LaDate) + 6;
}

QString ObtenirNomJourDepuisNum(int NumJour)
{
    if (NumJour < 1 || NumJour > 7)
        return QString();
    return FormatSettings().LongDayNames.value(NumJour % 7); // the names start on Sunday
}

bool EstJourOuvre(TDateTime DateTraitement)
{
    // Monday to Friday count as worked; public holidays are not taken into account.
    return ObtenirNumJourSemaine(DateTraitement) <= 5;
}

int NombreJoursOuvres(TDateTime DateDeb, TDateTime DateFin)
{
    QDate debut = DateSerial::ToQDate(DateDeb), fin = DateSerial::ToQDate(DateFin);
    if (debut > fin)
        std::swap(debut, fin);
    const qint64 jours = debut.daysTo(fin) + 1;
    // Each full week brings five days, so only the remaining nought to six need walking. Both ends
    // count: Friday to the next Monday is 4 days, no full week, and the loop keeps Friday and
    // Monday, giving 2.
    qint64 ouvres = jours / 7 * 5;
    const int premier = debut.dayOfWeek();
    for (qint64 k = 0; k < jours % 7; ++k)
        if ((premier - 1 + k) % 7 < 5)
            ++ouvres;
    return int(ouvres);
}

int DifferenceMois(TDateTime D1, TDateTime D2)
{
    // Days are ignored: 31 January to 1 February already makes one month.
    return std::abs(MoisAbsolu(D2) - MoisAbsolu(D1));
}

int TaillePeriode(TDateTime D1, TDateTime D2)
{
    if (D1 == D2)
        return 0;
    const QDate a = DateSerial::ToQDate(D1), b = DateSerial::ToQDate(D2);
    // Counts with months of 30 days and years of 360, both ends included, but leaves day 31 as it
    // is: 1 January to 31 March gives 31 + 60 = 91. NbJours gives 90 for the same dates.
    return (b.day() - a.day() + 1) + (b.month() - a.month()) * 30 + (b.year() - a.year()) * 360;
}

int NbMoisPeriode(TDateTime D1, TDateTime D2)
{
    // Dividing by 30.0 keeps the fraction for the rounding: 91 days give 3.03, hence 3 months.
    return int(QELFormater::Arrondi(TaillePeriode(D1, D2) / 30.0));
}

int NbJours(TDateTime Deb, TDateTime Fin)
{
    const QDate a = DateSerial::ToQDate(Deb), b = DateSerial::ToQDate(Fin);
    // The last day of a month counts as day 30 whatever its number, so 1 to 28 February 2023 makes
    // 30 - 1 + 1 = 30 days, a full month.
    const int jourDeb = EstDernierJourDuMois(a) ? 30 : a.day();
    const int jourFin = EstDernierJourDuMois(b) ? 30 : b.day();
    const int mois = qMax(0, MoisAbsolu(Fin) - MoisAbsolu(Deb));
    return 30 * mois + jourFin - jourDeb + 1;
}

TDateTime DatePlusNJour(TDateTime LaDate, int NbJourEnPlus)
{
    // The time of day is dropped before the days are added.
    return DateSerial::DateOf(LaDate) + NbJourEnPlus;
}

TDateTime DatePlusNMois(TDateTime LaDate, int NbMoisEnPlus)
{
    if (NbMoisEnPlus == 0)
        return LaDate;
    const QDate q = DateSerial::ToQDate(LaDate);
    // Months counted from 0 make the division and remainder carry the year in both directions:
    // January 2024 less one month is 24287, which gives 2023 and month 11 + 1 = 12.
    const int cible = q.year() * 12 + q.month() - 1 + NbMoisEnPlus;
    const int annee = cible / 12, mois = cible % 12 + 1;
    const int dernier = NbJoursMois(mois, annee);
    // An end of month stays an end of month: 30 April plus one month gives 31 May.
    if (EstDernierJourDuMois(q))
        return DateSerial::EncodeDate(annee, mois, dernier);
    // Other days keep their number unless the target month is too short: 30 January 2023 plus one
    // month gives 28 February.
    return DateSerial::Compose(DateSerial::EncodeDate(annee, mois, qMin(q.day(), dernier)),
                               DateSerial::TimeOf(LaDate));
}

TDateTime DatePlusNAnnee(TDateTime LaDate, int NbAnneeEnPlus)
{
    // Inherits the end-of-month rule: 28 February 2023 plus one year gives 29 February 2024, where
    // DatePlusUnAn gives the 28th.
    return DatePlusNMois(LaDate, NbAnneeEnPlus * 12);
}

TDateTime DatePlusUnAn(TDateTime D, bool JourInclu)
{
    // addYears moves 29 February to the 28th when the target year has no such day. With JourInclu
    // one day is taken off so that the period includes its first day: 1 January 2024 gives 31
    // December 2024.
    const TDateTime jour = DateSerial::FromQDate(DateSerial::ToQDate(D).addYears(1));
    return DateSerial::Compose(jour, DateSerial::TimeOf(D)) - (JourInclu ? 1 : 0);
}

TDateTime DateMoinsUnAn(TDateTime D, bool JourInclu)
{
    const TDateTime jour = DateSerial::FromQDate(DateSerial::ToQDate(D).addYears(-1));
    // The mirror case adds the day: 31 December 2024 with JourInclu gives 1 January 2024.
    return DateSerial::Compose(jour, DateSerial::TimeOf(D)) + (JourInclu ? 1 : 0);
}

qint64 CompterNbMillisecondesDepuis1Janvier1970(TDateTime DateFin)
{
    const TDateTime ecart = DateFin - DateSerial::EncodeDate(1970, 1, 1);
    // A date before 1970 gives 0, not a negative count. DateFin is used as it stands, with no time
    // zone conversion.
    return ecart <= 0 ? 0 : Rounding::HalfEven(ecart * DateSerial::MSecsPerDay);
}

qint64 CompterNbMillisecondesDepuis1Janvier1970()
{
    return CompterNbMillisecondesDepuis1Janvier1970(DateSerial::Now());
}

} // namespace QELDateHeure
