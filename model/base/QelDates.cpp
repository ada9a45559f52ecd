#include "model/base/QelDates.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "model/base/Blancs.h"

#include <QDate>
#include <QRegularExpression>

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

QString Chiffres(int valeur, int largeur)
{
    return QString::number(valeur).rightJustified(largeur, u'0');
}

} // namespace

QString DateToStrDsn(int Kind, TDateTime Value)
{
    if (Value == 0)
        return QString();
    if (Kind < FormatDsnDateHeure || Kind > FormatDsnMois)
        throw Exception(u"Format de date inconnu !"_s);
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Value, annee, mois, jour);
    QString texte = Chiffres(annee, 4) + Chiffres(mois, 2);
    if (Kind == FormatDsnMois)
        return texte;
    texte += Chiffres(jour, 2);
    if (Kind == FormatDsnDate)
        return texte;
    int heure = 0, minute = 0, seconde = 0, ms = 0;
    DateSerial::DecodeTime(Value, heure, minute, seconde, ms);
    return texte + Chiffres(heure, 2) + Chiffres(minute, 2) + Chiffres(seconde, 2);
}

TDateTime StrDsnToDate(const QString &Texte)
{
    const QString texte = SupprimerBlancsAutour(Texte);
    if (texte.isEmpty())
        return 0;
    const QString annee = texte.mid(0, 4), mois = texte.mid(4, 2), jour = texte.mid(6, 2);
    const QString heure = texte.mid(8, 2), minute = texte.mid(10, 2), seconde = texte.mid(12, 2);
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
    // The order of day, month and year comes from the short date mask; a missing year is the
    // current one and a year of one or two digits falls within fifty years of today.
    const QString masque = Settings.ShortDateFormat.toLower();
    QList<QChar> ordre;
    for (const QChar c : masque)
        if ((c == u'd' || c == u'm' || c == u'y') && !ordre.contains(c))
            ordre.append(c);
    const QStringList parties = texte.split(Settings.DateSeparator);
    static const QRegularExpression chiffres(u"^\\d{1,4}$"_s);
    bool valide = ordre.size() == 3 && (parties.size() == 2 || parties.size() == 3);
    for (const QString &partie : parties)
        valide = valide && chiffres.match(partie).hasMatch();
    int jour = 0, mois = 0, annee = QDate::currentDate().year();
    if (valide) {
        int i = 0;
        for (const QChar c : ordre) {
            if (c == u'y' && parties.size() == 2)
                continue;
            const int valeur = parties.at(i).toInt();
            if (c == u'd')
                jour = valeur;
            else if (c == u'm')
                mois = valeur;
            else if (parties.at(i).size() <= 2) {
                const int siecle = QDate::currentDate().year() - 50;
                annee = valeur + siecle / 100 * 100;
                if (annee < siecle)
                    annee += 100;
            } else
                annee = valeur;
            ++i;
        }
    }
    TDateTime resultat = 0;
    if (valide && DateSerial::TryEncodeDate(annee, mois, jour, resultat))
        return resultat;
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
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    const QString masque = Settings.ShortDateFormat;
    QString texte;
    for (qsizetype i = 0; i < masque.size();) {
        const QChar c = masque.at(i).toLower();
        qsizetype n = 1;
        while (i + n < masque.size() && masque.at(i + n).toLower() == c)
            ++n;
        if (c == u'd')
            texte += n == 1 ? QString::number(jour) : Chiffres(jour, 2);
        else if (c == u'm')
            texte += n == 1 ? QString::number(mois) : Chiffres(mois, 2);
        else if (c == u'y')
            texte += n <= 2 ? Chiffres(annee % 100, 2) : Chiffres(annee, 4);
        else if (c == u'/')
            texte += QString(Settings.DateSeparator).repeated(n);
        else
            texte += masque.mid(i, n);
        i += n;
    }
    return texte;
}

QString ConvertirDateEnTexte(TDateTime Date)
{
    return ConvertirDateEnTexte(FormatSettings(), Date);
}

QString TexteDateAffichage(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    const QChar sep = FormatSettings().DateSeparator;
    return Chiffres(jour, 2) + sep + Chiffres(mois, 2) + sep + Chiffres(annee, 4);
}

TDateTime PremierJourDuMois(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    return DateSerial::EncodeDate(annee, mois, 1);
}

TDateTime DernierJourDuMois(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DateSerial::DecodeDate(Date, annee, mois, jour);
    return DateSerial::EncodeDate(annee, mois, QDate(annee, mois, 1).daysInMonth());
}

TPeriodeDates::TPeriodeDates(TDateTime ADebut, TDateTime AFin)
    : Debut(ADebut)
    , Fin(AFin)
{
    if (Fin != 0 && Debut > Fin)
        throw Exception(u"La date de fin de période doit être supérieur à la date de début."_s);
}

TPeriodeDates PeriodeDuMois(int Annee, int Mois)
{
    const TDateTime debut = DateSerial::EncodeDate(Annee, Mois, 1);
    return TPeriodeDates(debut, DernierJourDuMois(debut));
}
