/*
 * Converts dates to and from DSN digits and the short format of given settings, and computes month
 * bounds and periods. A typed date is first rearranged into the order and separator of the
 * process-wide settings, then read by the shared conversion. Going the other way, the separator of
 * the given settings is fixed in the mask itself, so the process-wide one cannot replace it.
 */
#include "model/base/QelDates.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "model/base/Blancs.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// A part of a DSN date read as the unsigned 16-bit number the date encoding takes.
int PartieDate(const QString &partie)
{
    const int valeur = Conversions::StrToInt(partie);
    if (valeur < 0 || valeur > 65535)
        throw ERangeError(u"Erreur d'étendue"_s);
    return valeur;
}

// The short date mask of Settings, its "/" written as Settings' own separator.
QString MasqueCourt(const TFormatSettings &Settings)
{
    QString masque;
    // Quoting makes the separator literal text: "dd/mm/yyyy" with the separator "-" becomes
    // dd"-"mm"-"yyyy.
    for (const QChar c : Settings.ShortDateFormat)
        masque += c == u'/' ? u'"' + QString(Settings.DateSeparator) + u'"' : QString(c);
    return masque;
}

} // namespace

QString DateToStrDsn(int Kind, TDateTime Value)
{
    if (Value == 0)
        return QString();
    switch (Kind) {
    case FormatDsnDateHeure:
        return Conversions::FormatDateTime(u"yyyymmddhhnnss"_s, Value);
    case FormatDsnDate:
        return Conversions::FormatDateTime(u"yyyymmdd"_s, Value);
    case FormatDsnMois:
        return Conversions::FormatDateTime(u"yyyymm"_s, Value);
    }
    throw Exception(u"Format de date inconnu !"_s);
}

TDateTime StrDsnToDate(const QString &Texte)
{
    const QString texte = SupprimerBlancsAutour(Texte);
    if (texte.isEmpty())
        return 0;
    // A part past the end of the text comes out empty, so the length selects the form: "202403"
    // leaves day and hour empty and is read as 1 March 2024.
    const QString annee = texte.mid(0, 4), mois = texte.mid(4, 2), jour = texte.mid(6, 2);
    const QString heure = texte.mid(8, 2), minute = texte.mid(10, 2), seconde = texte.mid(12, 2);
    // Once an hour is present, minutes and seconds are converted too, so a text that stops after
    // the hour raises.
    if (!heure.isEmpty()) {
        const TDateTime date = DateSerial::EncodeDate(PartieDate(annee), PartieDate(mois), PartieDate(jour));
        const TDateTime temps =
            DateSerial::EncodeTime(PartieDate(heure), PartieDate(minute), PartieDate(seconde), 0);
        return DateSerial::Compose(date, temps);
    }
    if (!jour.isEmpty())
        return DateSerial::EncodeDate(PartieDate(annee), PartieDate(mois), PartieDate(jour));
    return DateSerial::EncodeDate(PartieDate(annee), PartieDate(mois), 1);
}

TDateTime ConvertirTexteEnDate(const QString &Texte, const TFormatSettings &Settings, bool AvecErreur)
{
    const QString texte = SupprimerBlancsAutour(Texte);
    if (texte.isEmpty())
        return 0;
    // The parts are put in the order and with the separator of the process-wide settings, which
    // the shared date reading follows.
    const auto ordre = [](const TFormatSettings &s) {
        QString lettres;
        // Keeps the first occurrence of each letter, so "yyyy-mm-dd" gives "ymd"; a format lacking
        // one of the three falls back to "dmy".
        for (const QChar c : s.ShortDateFormat.toLower())
            if ((c == u'd' || c == u'm' || c == u'y') && !lettres.contains(c))
                lettres += c;
        return lettres.size() == 3 ? lettres : u"dmy"_s;
    };
    QString source = ordre(Settings), cible = ordre(FormatSettings());
    const QStringList parties = texte.split(Settings.DateSeparator);
    // A day and month without a year: dropping the year from both orders lets "15/03" match "dm".
    if (parties.size() == 2) {
        source.remove(u'y');
        cible.remove(u'y');
    }
    TDateTime resultat = 0;
    bool valide = parties.size() == source.size();
    // The equal counts keep the lookup below within bounds, as both orders hold the same letters.
    // From "dmy" to "ymd", "15/03/2024" takes parts 2, 1 and 0: 2024, 03, 15.
    if (valide) {
        QStringList reordonnees;
        for (const QChar lettre : cible)
            reordonnees << parties.at(source.indexOf(lettre));
        valide = Conversions::TryStrToDate(reordonnees.join(FormatSettings().DateSeparator), resultat);
    }
    if (valide)
        return resultat;
    // The message quotes the text as it was received, blanks around it included.
    if (AvecErreur)
        throw EConvertError(u"'%1' n'est pas une date correcte"_s.arg(Texte));
    return 0;
}

TDateTime ConvertirTexteEnDate(const QString &Texte, bool AvecErreur)
{
    return ConvertirTexteEnDate(Texte, FormatSettings(), AvecErreur);
}

QString ConvertirDateEnTexte(const TFormatSettings &Settings, TDateTime Date)
{
    if (Date == 0)
        return QString();
    return Conversions::FormatDateTime(MasqueCourt(Settings), Date);
}

QString ConvertirDateEnTexte(TDateTime Date)
{
    return ConvertirDateEnTexte(FormatSettings(), Date);
}

QString TexteDateAffichage(TDateTime Date)
{
    return Conversions::FormatDateTime(u"dd/mm/yyyy"_s, Date);
}

TDateTime PremierJourDuMois(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    // Encoding only year, month and day drops any time of day in Date.
    return DateSerial::EncodeDate(annee, mois, 1);
}

TDateTime DernierJourDuMois(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    // The month's length comes from the calendar, leap years included: 29 for February 2024, 28
    // for February 2023.
    return DateSerial::EncodeDate(annee, mois, QDate(annee, mois, 1).daysInMonth());
}

TPeriodeDates::TPeriodeDates(TDateTime ADebut, TDateTime AFin)
    : Debut(ADebut)
    , Fin(AFin)
{
    // Equal bounds are accepted and give a period of one day.
    if (Fin != 0 && Debut > Fin)
        throw Exception(u"La date de fin de période doit être supérieur à la date de début."_s);
}

TPeriodeDates PeriodeDuMois(int Annee, int Mois)
{
    const TDateTime debut = DateSerial::EncodeDate(Annee, Mois, 1);
    // Year 2024 and month 2 give 1 to 29 February.
    return TPeriodeDates(debut, DernierJourDuMois(debut));
}
