/*
 * Holds the format settings shared by the whole process and builds the French ones they start
 * with. Readers get a reference to the single live object, and replacing the settings assigns into
 * that same object, so a reference taken earlier shows the new values. Nothing locks it, so a
 * replacement must not overlap with a read.
 */
#include "base/FormatSettings.h"

namespace {

TFormatSettings &Courant()
{
    // Built on the first call, so code that runs during static initialisation can already read the
    // settings.
    static TFormatSettings settings = TFormatSettings::Francais();
    return settings;
}

} // namespace

TFormatSettings TFormatSettings::Francais()
{
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char(' ');
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    // Minutes are written "nn" because "mm" already stands for the month in these masks.
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.CurrencyString = QStringLiteral("€");
    fs.CurrencyDecimals = 2;
    // Indexed by month number less one: March, month 3, is entry 2. Months short enough to need no
    // abbreviation read the same in both lists.
    fs.ShortMonthNames = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                          QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                          QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                          QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    fs.LongMonthNames = {QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                         QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                         QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
                         QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};
    // Sunday is entry 0, so a Qt day number (Monday 1 to Sunday 7) maps to its entry by taking it
    // modulo 7.
    fs.ShortDayNames = {QStringLiteral("dim."), QStringLiteral("lun."), QStringLiteral("mar."),
                        QStringLiteral("mer."), QStringLiteral("jeu."), QStringLiteral("ven."),
                        QStringLiteral("sam.")};
    fs.LongDayNames = {QStringLiteral("dimanche"), QStringLiteral("lundi"), QStringLiteral("mardi"),
                       QStringLiteral("mercredi"), QStringLiteral("jeudi"), QStringLiteral("vendredi"),
                       QStringLiteral("samedi")};
    return fs;
}

const TFormatSettings &FormatSettings()
{
    return Courant();
}

void DefinirFormatSettings(const TFormatSettings &settings)
{
    Courant() = settings;
}
