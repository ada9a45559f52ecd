// Date and time texts: stored dates and times, hour texts and decimal hours, serial texts, short
// dates, DSN dates, the fields' date texts, and the text as a date mask.
#include "FuzzSupport.h"

#include "base/Conversions.h"
#include "base/QELDateHeure.h"
#include "base/UtilsDate.h"
#include "model/base/QelDates.h"
#include "platform/dataset/Field.h"

using FuzzSupport::Essayer;

namespace {

// What the program does next with a date it read: write it back in its forms.
void Ecrire(TDateTime date)
{
    Essayer([&] { Conversions::DateTimeToStr(date); });
    Essayer([&] { QELDateHeure::ConvertirDateTimeEnChaineHeures(date, true); });
    Essayer([&] { QELDateHeure::ConvertirDateTimeEnHrsMinSec(date); });
    for (TTypeSerialDate type : {tsdMois, tsdDate, tsdDateHeure})
        Essayer([&] { UtilsDate::DateTimeToStringSerial(date, type); });
    Essayer([&] { QELDateHeure::DatePlusNMois(date, 13); });
    Essayer([&] { QELDateHeure::NombreJoursOuvres(date, date + 40); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    QString message;
    TQELHrsMinSec hms;
    Currency heures;
    const auto lire = [&](auto conversion) { Essayer([&] { Ecrire(conversion(texte)); }); };
    Essayer([&] { QELDateHeure::ConvertirChaineDateEnChaineBase(texte); });
    Essayer([&] { QELDateHeure::ConvertirChaineBaseEnChaineDate(texte); });
    lire(QELDateHeure::ConvertirChaineDateBaseEnDateTime);
    lire(QELDateHeure::ConvertirChaineHeureBaseEnDateTime);
    lire(QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime);
    lire(QELDateHeure::ConvertirChaineHeuresEnDateTime);
    lire(UtilsDate::StringSerialToDateTime);
    lire(Conversions::StrToDate);
    lire(StrDsnToDate);
    lire([](const QString &t) { return ConvertirTexteEnDate(t, true); });
    for (TFieldType type : {ftDate, ftTime, ftDateTime})
        lire([type](const QString &t) { return FieldConvert::TextToDateTime(t, type); });
    Essayer([&] { QELDateHeure::VerifDate(texte); });
    Essayer([&] { QELDateHeure::ConvertirChaineHeuresEnHrsMinSec(texte); });
    Essayer([&] { QELDateHeure::ConvertirChaineEnHrsMinSec(texte, hms, message); });
    Essayer([&] { QELDateHeure::ConvertirChaineEnHeuresDec(texte, heures, message); });
    Essayer([&] { QELDateHeure::EstUneDureeEnHeures(texte); });
    for (bool secondes : {false, true}) {
        Essayer([&] { QELDateHeure::ValiderChaineHeure(texte, secondes, message); });
        Essayer([&] { QELDateHeure::NettoyerChaineHeure(texte, secondes); });
    }
    for (TTypeSerialDate type : {tsdMois, tsdDate, tsdDateHeure})
        Essayer([&] { UtilsDate::DateTimeStringSerialToString(texte, type); });
    Essayer([&] { UtilsDate::AjoutSeparateurHoraireString(texte, QStringLiteral(":")); });
    // The text as a date mask.
    Essayer([&] { Conversions::FormatDateTime(texte, 45356.5861); });
    return 0;
}
