/*
 * Checks how EQELException builds its message, and the conversions between text, numbers and dates
 * that use French signs. The exception joins a function name, an optional code and a detail, or
 * wraps another exception inside the detail. CreateFmt fills the detail from a format and its
 * arguments, in the notation the Format test covers case by case. Conversion failures raise
 * EConvertError, except in TryStrToInt, which returns false.
 */
#include "base/QELException.h"
#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/DateSerial.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

TEST(EQELException, MessageRuleAndFields)
{
    // The code defaults to 0, and the message then leaves out the brackets: "F : D" without a
    // code, "F (12) : D" with 12.
    const EQELException sansCode(u"TQELTable.Lire()"_s, u"Table absente"_s);
    EXPECT_EQ(sansCode.Message(), u"TQELTable.Lire() : Table absente"_s);
    EXPECT_EQ(sansCode.Code(), 0);

    const EQELException avecCode(u"F"_s, u"D"_s, 12);
    EXPECT_EQ(avecCode.Message(), u"F (12) : D"_s);
    EXPECT_EQ(avecCode.Fonction(), u"F"_s);
    EXPECT_EQ(avecCode.Details(), u"D"_s);
    EXPECT_EQ(avecCode.Code(), 12);
    EXPECT_EQ(avecCode.ClassName(), u"EQELException"_s);
    EXPECT_STREQ(avecCode.what(), "F (12) : D");
    // The stack is captured on construction: this exception is never thrown and already has its
    // addresses.
    EXPECT_FALSE(avecCode.StackAddresses().isEmpty());
}

TEST(EQELException, WrapsAnotherException)
{
    const EConvertError conversion(u"'x' n'est pas une valeur entière valide"_s);

    // The last flag hides the class name. With false the wrapped message is preceded by its class
    // in square brackets. It goes on a new line, indented by two blanks, so the detail starts with
    // a line break when there is no text of its own.
    const EQELException avecClasse(u"F"_s, conversion, false);
    EXPECT_EQ(avecClasse.Details(), u"\n  [EConvertError]'x' n'est pas une valeur entière valide"_s);
    EXPECT_EQ(avecClasse.Message(), u"F : \n  [EConvertError]'x' n'est pas une valeur entière valide"_s);

    // The text given goes before the wrapped message, and the code goes in the heading as usual.
    const EQELException masquee(u"F"_s, u"Lecture"_s, conversion, true, 3);
    EXPECT_EQ(masquee.Details(), u"Lecture\n  'x' n'est pas une valeur entière valide"_s);
    EXPECT_EQ(masquee.Message(), u"F (3) : Lecture\n  'x' n'est pas une valeur entière valide"_s);

    // Exceptions from outside the program keep their message and name their type.
    const EQELException std(u"F"_s, std::runtime_error("disque plein"), false);
    EXPECT_EQ(std.Details(), u"\n  [std::runtime_error]disque plein"_s);
}

TEST(EQELException, CreateFmtAndRefusedForms)
{
    // Only the detail goes through the format; the function name and the code 7 are put around it
    // afterwards.
    const EQELException e = EQELException::CreateFmt(u"F"_s, u"%s vaut %d"_s, {u"x"_s, 4}, 7);
    EXPECT_EQ(e.Message(), u"F (7) : x vaut 4"_s);
    EXPECT_EQ(EQELException::CreateFmt(u"F"_s, u"%.2f"_s, {1.5}).Message(), u"F : 1,50"_s);

    // A message alone is refused with a plain Exception; no EQELException is ever produced.
    try {
        // The refusal is thrown by the constructor itself, so the object never comes into being.
        // The class name is compared to make sure that what arrives is the plain Exception.
        EQELException refus(u"seul"_s);
        FAIL() << "constructed";
    } catch (const EQELException &) {
        FAIL() << "an EQELException escaped";
    } catch (const Exception &x) {
        EXPECT_EQ(x.ClassName(), u"Exception"_s);
        EXPECT_EQ(x.Message(), u"EQELException.Create(Msg) : Cette méthode ne doit jamais être utilisée !"_s);
    }
    try {
        // With only a format and its arguments there is no function name, and this form is refused
        // like the message alone.
        EQELException::CreateFmt(u"%s"_s, {u"x"_s});
    } catch (const EQELException &) {
        FAIL() << "an EQELException escaped";
    } catch (const Exception &x) {
        EXPECT_EQ(x.Message(),
                  u"EQELException.Create(Msg, Args) : Cette méthode ne doit jamais être utilisée !"_s);
    }
}

TEST(Conversions, Format)
{
    struct Cas
    {
        QString format;
        QVariantList args;
        QString attendu;
    };
    // "%.*d" takes its precision from the arguments: 3, then 7, gives "007". Precision counts
    // digits and not the sign, adds zeros to integers and cuts texts. An index such as "%0:s" also
    // sets where the next plain "%s" goes on, here argument 1, which is "b". For the Currency, the
    // raw value -12345678 is -1234.5678, rounded to three decimals.
    const Cas cas[] = {
        {u"%s-%d"_s, {u"a"_s, -12}, u"a--12"_s},
        {u"%.*d"_s, {3, 7}, u"007"_s},
        {u"%.3d"_s, {-7}, u"-007"_s},
        {u"%5s|%-5s|"_s, {u"ab"_s, u"cd"_s}, u"   ab|cd   |"_s},
        {u"%.2s"_s, {u"abcd"_s}, u"ab"_s},
        {u"%1:s %0:s %s"_s, {u"a"_s, u"b"_s}, u"b a b"_s},
        {u"%x %.4x"_s, {255, 10}, u"FF 000A"_s},
        {u"%u"_s, {-1}, u"4294967295"_s},
        {u"%f"_s, {2.005e3}, u"2005,00"_s},
        {u"%n"_s, {1234567.891}, u"1 234 567,89"_s},
        {u"%.3n"_s, {QVariant::fromValue(Currency::FromRaw(-12345678))}, u"-1 234,568"_s},
        {u"%e"_s, {1000.0}, u"1,00000000000000E+003"_s},
        {u"%g"_s, {0.5}, u"0,5"_s},
        {u"100%%"_s, {}, u"100%"_s},
        {u"%s"_s, {QChar(u'é')}, u"é"_s},
        {u"%d"_s, {qint64(9876543210)}, u"9876543210"_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(Conversions::Format(c.format, c.args), c.attendu) << c.format.toStdString();

    // Wrong kinds, missing arguments and bad specifiers raise the platform's conversion error.
    EXPECT_THROW(Conversions::Format(u"%d"_s, {u"1"_s}), EConvertError);
    // Arguments are not converted to suit the specifier: a number is refused for "%s", and an
    // integer even for "%f".
    EXPECT_THROW(Conversions::Format(u"%s"_s, {1}), EConvertError);
    EXPECT_THROW(Conversions::Format(u"%f"_s, {1}), EConvertError);
    EXPECT_THROW(Conversions::Format(u"%s %s"_s, {u"a"_s}), EConvertError);
    EXPECT_THROW(Conversions::Format(u"%k"_s, {1}), EConvertError);
    EXPECT_THROW(Conversions::Format(u"abc %"_s, {}), EConvertError);
}

TEST(Conversions, FloatAndDateTimeToText)
{
    // At most 15 significant digits are kept, which hides the rounding error of 0.1 + 0.2. A
    // number of 15 digits before the comma is still written out, and 1E15 is where the exponent
    // starts; very small values take one as well.
    const std::pair<double, QString> flottants[] = {
        {0, u"0"_s},           {1.5, u"1,5"_s},       {-1234.25, u"-1234,25"_s},
        {0.1 + 0.2, u"0,3"_s}, {1e15, u"1E15"_s},     {123456789012345.0, u"123456789012345"_s},
        {0.0001, u"0,0001"_s}, {1.5e-7, u"1,5E-7"_s}, {2.0 / 3.0, u"0,666666666666667"_s},
    };
    for (const auto &[valeur, texte] : flottants)
        EXPECT_EQ(Conversions::FloatToStr(valeur), texte) << valeur;

    // A date at midnight is written without its time.
    EXPECT_EQ(Conversions::DateTimeToStr(DateSerial::EncodeDate(2026, 3, 5)), u"05/03/2026"_s);
    EXPECT_EQ(
        Conversions::DateTimeToStr(DateSerial::EncodeDate(2026, 3, 5) + DateSerial::EncodeTime(9, 4, 7, 0)),
        u"05/03/2026 09:04:07"_s);
}

TEST(Conversions, Integers)
{
    struct Cas
    {
        QString texte;
        bool ok;
        int valeur;
    };
    // Blanks are accepted in front but not behind. Hexadecimal fills the 32 bits as they are, so
    // "$ffffffff" is -1, while the decimal 2147483648 is one above the largest value and is
    // refused. A sign or a "$" alone is no number.
    const Cas cas[] = {
        {u"12"_s, true, 12},
        {u"  -12"_s, true, -12},
        {u"+7"_s, true, 7},
        {u"$1F"_s, true, 31},
        {u"$ffffffff"_s, true, -1},
        {u"2147483647"_s, true, 2147483647},
        {u"-2147483648"_s, true, INT_MIN},
        {u"2147483648"_s, false, 0},
        {u"12a"_s, false, 0},
        {u"12 "_s, false, 0},
        {u""_s, false, 0},
        {u"-"_s, false, 0},
        {u"$"_s, false, 0},
        {u"$100000000"_s, false, 0},
        {u"1,5"_s, false, 0},
    };
    for (const Cas &c : cas) {
        int v = 0;
        EXPECT_EQ(Conversions::TryStrToInt(c.texte, v), c.ok) << c.texte.toStdString();
        // The value is compared only on success; what the variable holds after a failure is not
        // checked.
        if (c.ok) {
            EXPECT_EQ(v, c.valeur) << c.texte.toStdString();
        }
    }
    EXPECT_EQ(Conversions::StrToInt64(u"9223372036854775807"_s), std::numeric_limits<qint64>::max());
    // The 64-bit form follows the same rule: sixteen F digits set every bit, which is -1, whereas
    // the decimal one above the largest value raises an error.
    EXPECT_EQ(Conversions::StrToInt64(u"$FFFFFFFFFFFFFFFF"_s), -1);
    EXPECT_THROW(Conversions::StrToInt64(u"9223372036854775808"_s), EConvertError);
    EXPECT_THROW(Conversions::StrToInt(u"x"_s), EConvertError);
}
