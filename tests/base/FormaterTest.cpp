#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/QELFormater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const TDateTime Mardi5Mars2024 = DateSerial::EncodeDate(2024, 3, 5);

QString Serie(TDateTime d)
{
    return QString::number(qint64(d));
}

} // namespace

TEST(QELFormater, NombreByKind)
{
    const struct
    {
        double nombre;
        TQELTypeChamp fmt;
        QString attendu;
    } cas[] = {
        {1234567.891, atcMonnetaire, u"1 234 567,89"_s},
        {-1234567.891, atcMonnetaireCpt, u"(1 234 567,89)"_s},
        {-1234567.891, atcMonnetaire, u"-1 234 567,89"_s},
        {-123.456, atcMonnetaire, u"-123,46"_s}, // no blank after the minus sign
        {-123456, atcMonnetaireSansZeroCpt, u"(123 456,00)"_s},
        {0, atcMonnetaire, u"0,00"_s},
        {0, atcMonnetaireCpt, u"0,00"_s},
        {0, atcMonnetaireSansZero, QString()},
        {0, atcPourcentage, QString()},
        {0.001, atcMonnetaireSansZero, QString()}, // rounds to zero
        {0.4, atcMonnetaireSansZeroEtCts, QString()},
        {-0.4, atcMonnetaireSansZeroEtCtsCpt, QString()},
        {0.5, atcMonnetaireSansZeroEtCts, u"1"_s},
        {-1234.5, atcMonnetaireSansZeroEtCtsCpt, u"(1 235)"_s},
        {2.5, atcMonnetaireSansCts, u"3"_s},
        {-2.5, atcMonnetaireSansCtsCpt, u"(3)"_s},
        {-0.3, atcMonnetaireSansCtsCpt, u"0"_s}, // rounds to zero: no parentheses
        {-0.49, atcMonnetaireSansCtsCpt, u"0"_s},
        {-0.5, atcMonnetaireSansCtsCpt, u"(1)"_s},
        {0.2, atcMonnetaireSansCts, u"0"_s},
        {1500, atcPourcentage, u"N/S"_s},
        {-1000.004, atcPourcentage, u"-1 000,00"_s},
        {12.345, atcPourcentage, u"12,35"_s},
        {12.5, atcNumerique, u"12,5"_s},
        {12, atcNumerique, u"12"_s},
        {0, atcNumerique, u"0"_s},
        {1234567.125, atcNumerique, u"1234567,125"_s}, // never grouped
        {1.23456, atc4Decimales, u"1,2346"_s},
        {0, atc4Decimales, u"0,0000"_s},
        {0, atc5Decimales, u"0,00000"_s},
        {1.5, atc5Decimales, u"1,50000"_s},
        {0, atc3DecimalesSansZeros, QString()},
        {1234.5678, atc3DecimalesSansZeros, u"1 234,568"_s},
        {1234.5678, atc4DecimalesSansZeros, u"1 234,5678"_s},
        {123456, atcAlphaNum, u"123 456,00"_s},
        {0, atcAlphaNum, u"0"_s},
        {123456789012.34, atcMonnetaire, u"123 456 789 012,34"_s}, // 15 characters: grouped
        {1234567890123.45, atcMonnetaire, u"1234567890123,45"_s},  // 16 characters: not grouped
    };
    for (const auto &c : cas)
        EXPECT_EQ(QELFormater::Nombre(c.nombre, c.fmt), c.attendu) << c.nombre << " kind " << c.fmt;
}

// A number shown straight from its value looks as its text does: the value its text reads back as, and
// every kind's formatting of that text (or the same error), for numbers whose 16th and 17th digits, halves,
// size or sign could make the two ways part.
TEST(QELFormater, DecimalIsTheFormattingOfTheNumbersText)
{
    const double valeurs[] = {0.0,
                              -0.0,
                              0.1 + 0.2,
                              1.0 / 3,
                              2.675,
                              1.005,
                              -1.005,
                              0.125,
                              1.00005,
                              15.8234,
                              2399.9449999999999,
                              0.30000000000000004,
                              123456789012345.67,
                              1234567890123456789.0,
                              -98765.4321,
                              0.00001,
                              0.0000015,
                              1e-300,
                              4.9e-324,
                              9.2233720368547758e18,
                              1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (const double x : valeurs) {
        const QString texte = Conversions::FloatToStr(x);
        SCOPED_TRACE(texte.toStdString());
        double relu = 0;
        if (!Conversions::TryStrToFloat(texte, relu))
            relu = 0;
        EXPECT_EQ(std::signbit(Conversions::RelireFloat(x)), std::signbit(relu));
        EXPECT_EQ(Conversions::RelireFloat(x), relu);
        for (int k = atcNumerique; k <= atc5Decimales; ++k) {
            const auto fmt = static_cast<TQELTypeChamp>(k);
            const auto formate = [&](auto &&Formater) {
                try {
                    return Formater();
                } catch (const Exception &e) {
                    return u"erreur "_s + e.Message();
                }
            };
            EXPECT_EQ(formate([&] { return QELFormater::Decimal(x, fmt); }),
                      formate([&] { return QELFormater::Chaine(texte, fmt); }))
                << k;
        }
    }
}

TEST(QELFormater, ChaineTextsAndErrors)
{
    for (TQELTypeChamp fmt :
         {atcMonnetaire, atcNumerique, atcPourcentage, atcMonnetaireSansCtsCpt, atc5Decimales})
        EXPECT_EQ(QELFormater::Chaine(u"#DPZ"_s, fmt), QString()) << fmt;
    EXPECT_EQ(QELFormater::Chaine(QString(), atcMonnetaire), u"0,00"_s);
    EXPECT_EQ(QELFormater::Chaine(u"-1234,5"_s, atcMonnetaireCpt), u"(1 234,50)"_s);
    EXPECT_EQ(QELFormater::Chaine(Serie(Mardi5Mars2024), atcDate1), u"05/03/24"_s);
    EXPECT_EQ(QELFormater::Chaine(Serie(Mardi5Mars2024), atcDate2), u"05/03/2024"_s);
    EXPECT_EQ(QELFormater::Chaine(u"0"_s, atcDate2), QString());

    const QString mauvais[] = {u"abc"_s, u"12.5"_s, u"1 234,5"_s};
    for (const QString &texte : mauvais) {
        try {
            QELFormater::Chaine(texte, atcMonnetaire);
            ADD_FAILURE() << texte.toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), u"Paramètre incorrect dans le formatage de chaine !"_s);
        }
    }
    EXPECT_THROW(QELFormater::Chaine(QString(), atcNumerique), EConvertError);
    EXPECT_THROW(QELFormater::Chaine(u"x"_s, atcDate1), EConvertError);
}

TEST(QELFormater, Rounding)
{
    const struct
    {
        double x;
        qint64 arrondi, superieur, defaut;
    } cas[] = {
        {0.5, 1, 1, 0},           {1.5, 2, 2, 1}, {2.5, 3, 3, 2},     {-2.5, -3, -2, -2},
        {-1.5, -2, -1, -1},       {2.6, 3, 3, 3}, {-2.6, -3, -2, -3}, {2.0, 2, 2, 2},
        {-2.0, -2, -2, -2},       {0.1, 0, 1, 0}, {-0.1, 0, 0, 0},    {2.5001, 3, 3, 3},
        {2.50004, 3, 3, 2}, // the fraction is taken to 4 decimals for ArrondiDefaut
        {0.49999999995, 1, 1, 0},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(QELFormater::Arrondi(c.x), c.arrondi) << c.x;
        EXPECT_EQ(QELFormater::ArrondiSuperieur(c.x), c.superieur) << c.x;
        EXPECT_EQ(QELFormater::ArrondiDefaut(c.x), c.defaut) << c.x;
    }
    EXPECT_DOUBLE_EQ(QELFormater::ArrondiDecimal(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(QELFormater::ArrondiDecimal(-1.005, 2), -1.01);
    EXPECT_DOUBLE_EQ(QELFormater::ArrondiDecimal(2.125, 2), 2.13);
    EXPECT_DOUBLE_EQ(QELFormater::ArrondiDecimal(7.0, 2), 7.0);
    EXPECT_EQ(QELFormater::ArrondiMonnetaire(1.005).Raw(), 10100);
    EXPECT_EQ(QELFormater::ArrondiMonnetaire(-0.125).Raw(), -1300);

    const struct
    {
        double duree;
        int annees, mois;
    } durees[] = {{2.5, 2, 6}, {120, 99, 12}, {100, 99, 12}, {0.99, 0, 12}, {1.0, 1, 0}};
    for (const auto &d : durees) {
        int a = -1, m = -1;
        QELFormater::ConvertirDureeEnAnneeMois(d.duree, a, m);
        EXPECT_EQ(a, d.annees) << d.duree;
        EXPECT_EQ(m, d.mois) << d.duree;
    }
}

TEST(QELFormater, ValuesBeyondTheRoundingOrCalendarRangeRaise)
{
    const QString incorrect = u"Paramètre incorrect dans le formatage de chaine !"_s;
    // Kinds that round to whole numbers, with texts of magnitude 2^63 and more.
    for (TQELTypeChamp fmt : {atcMonnetaireSansCts, atcMonnetaireSansZeroEtCts, atcMonnetaireSansCtsCpt,
                              atcMonnetaireSansZeroEtCtsCpt}) {
        for (const QString &texte : {u"9223372036854775808"_s, u"-9223372036854775808"_s, u"1E300"_s,
                                     u"-12345678901234567890,5"_s}) {
            try {
                QELFormater::Chaine(texte, fmt);
                ADD_FAILURE() << texte.toStdString() << " kind " << fmt;
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(), incorrect);
            }
        }
        EXPECT_THROW(QELFormater::Nombre(1e19, fmt), EConvertError) << fmt;
        EXPECT_EQ(QELFormater::Chaine(u"9223372036854774784"_s, fmt).remove(u' ').remove(u'('),
                  u"9223372036854774784"_s);
    }
    // Date serials past the calendar, as a kind and under a date mask.
    for (const QString &serie : {u"1E300"_s, u"9223372036854775808"_s, u"-1E12"_s}) {
        for (TQELTypeChamp fmt : {atcDate1, atcDate2})
            EXPECT_THROW(QELFormater::Chaine(serie, fmt), EConvertError) << serie.toStdString();
        for (const QString &masque : {u";jj/mm/aaaa"_s, u";dddd"_s, u";aa"_s}) {
            try {
                QELFormater::ChainePersonnalisee(serie + masque);
                ADD_FAILURE() << (serie + masque).toStdString();
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(), u"Format de date incorrect !"_s);
            }
        }
    }
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    for (double d : {1e300, -1e300, inf, nan})
        EXPECT_EQ(QELFormater::Date(d), QString()) << d;

    // The roundings to whole numbers.
    for (double x : {9223372036854775808.0, -1e19, 1e300, inf, nan}) {
        EXPECT_THROW(QELFormater::Arrondi(x), ERangeError) << x;
        EXPECT_THROW(QELFormater::ArrondiSuperieur(x), ERangeError) << x;
        EXPECT_THROW(QELFormater::ArrondiDefaut(x), ERangeError) << x;
    }
    EXPECT_EQ(QELFormater::ArrondiSuperieur(9223372036854774784.0), Q_INT64_C(9223372036854774784));
    int a = -1, m = -1;
    QELFormater::ConvertirDureeEnAnneeMois(1e300, a, m);
    EXPECT_EQ(a, 99);
    EXPECT_EQ(m, 12);
    for (double duree : {-3e9, -1e300, nan})
        EXPECT_THROW(QELFormater::ConvertirDureeEnAnneeMois(duree, a, m), ERangeError) << duree;
}

TEST(QELFormater, CustomMasks)
{
    const QString serie = Serie(Mardi5Mars2024);
    const struct
    {
        QString chn, attendu;
    } cas[] = {
        {serie + u";jj/mm/aa"_s, u"05/03/24"_s},
        {serie + u";JJ/MM/AAAA"_s, u"05/03/2024"_s},
        {u"05/03/2024;jj/mm/aaaa"_s, u"05/03/2024"_s},
        {u"5/3/2024;jj.mm.aaaa"_s, u"05.03.2024"_s},
        {serie + u";dddd jj mmmm aaaa"_s, u"mardi 05 mars 2024"_s},
        {serie + u";mmm aa"_s, u"mars 24"_s},
        {serie + u";a|aaa|aaaaa"_s, u"2|024|20242"_s}, // five "a" cycle over the four digits
        {serie + u";aaa"_s, u"202"_s},
        {serie + u";a"_s, u"2"_s},
        {serie + u";j"_s, u"0"_s},
        {u"0;jj/mm/aa"_s, QString()},
        {u"  ;jj/mm/aa"_s, QString()},
        {u"0612345678;xx xx xx xx xx"_s, u"06 12 34 56 78"_s},
        {u"0612345678;XX.XX"_s, u"06.12"_s},
        {u"123;xxxxx"_s, u"123  "_s},
        {u"ABCD;x\"x~x_x"_s, u"A  B   C     D"_s},
        {u"12;@jj/mm"_s, u"12"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(QELFormater::ChainePersonnalisee(c.chn), c.attendu) << c.chn.toStdString();
        EXPECT_EQ(QELFormater::Chaine(c.chn, atcPersonnalise), c.attendu);
    }
    for (const QString &chn : {u"ab/cd/efgh;jj/mm/aaaa"_s, u"31/04/2024;jj/mm"_s}) {
        try {
            QELFormater::ChainePersonnalisee(chn);
            ADD_FAILURE() << chn.toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), u"Format de date incorrect !"_s);
        }
    }

    EXPECT_FALSE(QELFormater::EstFormatDatePerso(u"@jj"_s));
    EXPECT_TRUE(QELFormater::EstFormatDatePerso(u"jj/mm"_s));
    EXPECT_TRUE(QELFormater::EstFormatDatePerso(u"dddd"_s));
    EXPECT_FALSE(QELFormater::EstFormatDatePerso(u"DD/MM"_s));
    EXPECT_FALSE(QELFormater::EstFormatDatePerso(u"xx xx"_s));
    EXPECT_TRUE(QELFormater::EstFormatDate(atcDate1, QString()));
    EXPECT_TRUE(QELFormater::EstFormatDate(atcPersonnalise, u"jj"_s));
    EXPECT_FALSE(QELFormater::EstFormatDate(atcMonnetaire, u"jj"_s));
}

TEST(QELFormater, KindsWithoutCentsAndZeroTexts)
{
    const struct
    {
        TQELTypeChamp de, vers;
    } cas[] = {
        {atcMonnetaire, atcMonnetaireSansCts},
        {atcMonnetaireSansZero, atcMonnetaireSansZeroEtCts},
        {atc4DecimalesSansZeros, atcMonnetaireSansZeroEtCts},
        {atc3DecimalesSansZeros, atcMonnetaireSansZeroEtCts},
        {atcMonnetaireCpt, atcMonnetaireSansCtsCpt},
        {atcMonnetaireSansZeroCpt, atcMonnetaireSansZeroEtCtsCpt},
        {atc4Decimales, atc4Decimales},
        {atcDate2, atcDate2},
    };
    for (const auto &c : cas)
        EXPECT_EQ(QELFormater::EstFormatMonnetaireSansCts(c.de), c.vers) << c.de;
    EXPECT_EQ(QELFormater::Zero(atcMonnetaireCpt), u"0,00"_s);
    EXPECT_EQ(QELFormater::Zero(atcMonnetaireSansCtsCpt), u"0"_s);
    EXPECT_EQ(QELFormater::Zero(atcMonnetaireSansZeroCpt), QString());
    EXPECT_EQ(QELFormater::Zero(atcDate1), QString());
}

TEST(QELFormater, Dates)
{
    const TDateTime d = Mardi5Mars2024 + DateSerial::EncodeTime(14, 7, 9, 0);
    EXPECT_EQ(QELFormater::Date(d, atcDate1), u"05/03/24"_s);
    EXPECT_EQ(QELFormater::Date(d, atcDate2), u"05/03/2024"_s);
    EXPECT_EQ(QELFormater::Date(d, atcMonnetaire), u"00/00/00"_s);
    EXPECT_EQ(QELFormater::Date(0, atcDate2), QString());
    EXPECT_EQ(QELFormater::Date(d), u"05/03/2024"_s);
    EXPECT_EQ(QELFormater::Date(0), QString());
    EXPECT_EQ(QELFormater::Date(-3), QString());
    EXPECT_EQ(QELFormater::Date(DateSerial::EncodeDate(9999, 12, 31) + 1), QString());
    EXPECT_EQ(QELFormater::DatePourFichier(d), u"20240305"_s);
}

TEST(Conversions, FormatDateTimeAndStrToDate)
{
    const TDateTime d = Mardi5Mars2024 + DateSerial::EncodeTime(14, 7, 9, 45);
    const struct
    {
        QString masque, attendu;
    } cas[] = {
        {u"dddd d mmmm yyyy"_s, u"mardi 5 mars 2024"_s},
        {u"ddd dd mmm yy"_s, u"mar. 05 mars 24"_s},
        {u"hh:mm"_s, u"14:07"_s}, // "mm" right after the hours means minutes
        {u"h:n:s.zzz"_s, u"14:7:9.045"_s},
        {u"c"_s, u"05/03/2024 14:07:09"_s},
        {u"ddddd tt"_s, u"05/03/2024 14:07:09"_s},
        {u"'le' dd \"à\" hh'h'nn"_s, u"le 05 à 14h07"_s},
        {u"YYYYMMDD"_s, u"20240305"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Conversions::FormatDateTime(c.masque, d), c.attendu) << c.masque.toStdString();
    EXPECT_EQ(Conversions::DateToStr(d), u"05/03/2024"_s);

    TDateTime lu = 0;
    EXPECT_TRUE(Conversions::TryStrToDate(u"05/03/2024"_s, lu));
    EXPECT_EQ(lu, Mardi5Mars2024);
    EXPECT_TRUE(Conversions::TryStrToDate(u" 5/3/2024 "_s, lu));
    EXPECT_EQ(lu, Mardi5Mars2024);
    EXPECT_TRUE(Conversions::TryStrToDate(u"05/03/24"_s, lu));
    EXPECT_EQ(lu, Mardi5Mars2024);
    EXPECT_TRUE(Conversions::TryStrToDate(u"5/3"_s, lu));
    EXPECT_EQ(DateSerial::ToQDate(lu), QDate(QDate::currentDate().year(), 3, 5));
    for (const QString &faux : {u"31/04/2024"_s, u"ab/cd/efgh"_s, u"05-03-2024"_s, u"2024"_s, QString()})
        EXPECT_FALSE(Conversions::TryStrToDate(faux, lu)) << faux.toStdString();
    EXPECT_THROW(Conversions::StrToDate(u"29/02/2023"_s), EConvertError);
}
