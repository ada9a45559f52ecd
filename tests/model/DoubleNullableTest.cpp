/*
 * Checks how an optional amount is read from text, written back as text, and compared, added and
 * subtracted. A shared absent constant stands for "no amount" and is set against an entered zero
 * throughout, because the two must stay distinct. The expected texts use a decimal comma taken
 * from the format settings, so the one test that replaces those settings puts them back before it
 * ends.
 */
#include "model/base/DoubleNullable.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
const TDoubleNullable Absent;
}

TEST(DoubleNullable, TexteVersMontant)
{
    struct Cas
    {
        QString texte;
        std::optional<double> attendu; // nullopt: no amount
    };
    // Point and comma are both accepted as decimal mark. Blanks, the no-break space included, are
    // dropped even between digits, so "1 234,56" gives 1234.56, and a text of blanks alone means
    // absent, not an error.
    const Cas cas[] = {
        {u"12.5"_s, 12.5},
        {u"12,5"_s, 12.5},
        {u"  12,5\t"_s, 12.5},
        {u"1 234,56"_s, 1234.56},
        {u"1\u00A0234.56"_s, 1234.56},
        {u"-3"_s, -3.0},
        {u",5"_s, 0.5},
        {u"1e3"_s, 1000.0},
        {u""_s, std::nullopt},
        {u"   "_s, std::nullopt},
        {u"\u00A0"_s, std::nullopt},
    };
    for (const Cas &c : cas) {
        const TDoubleNullable n(c.texte);
        ASSERT_EQ(n.ContientValeur(), c.attendu.has_value()) << c.texte.toStdString();
        if (c.attendu) {
            EXPECT_DOUBLE_EQ(n.Valeur(), *c.attendu) << c.texte.toStdString();
        }
    }
    // A malformed text raises and is not taken as absent. "1.234,56" fails because it carries two
    // marks, "1e999" because it exceeds the range of a double.
    for (const QString &faux : {u"1.234,56"_s, u"abc"_s, u"1,2,3"_s, u"12a"_s, u"1e999"_s, u"-"_s})
        EXPECT_THROW(TDoubleNullable{faux}, EConvertError) << faux.toStdString();
}

TEST(DoubleNullable, MontantVersTexteSelonLeSeparateur)
{
    EXPECT_EQ(TDoubleNullable(12.5).Texte(), u"12,5"_s);
    EXPECT_EQ(TDoubleNullable(1234567.125).Texte(), u"1234567,125"_s); // no digit grouping
    EXPECT_EQ(TDoubleNullable(0.1 + 0.2).Texte(), u"0,3"_s);           // 15 significant digits
    EXPECT_EQ(TDoubleNullable(-0.0).Texte(), u"0"_s);
    EXPECT_EQ(Absent.Texte(), QString());
    EXPECT_EQ(QString(TDoubleNullable(2.0)), u"2"_s);

    // The separator changes what Texte writes, not what the constructor reads. EXPECT checks do
    // not stop the test, so a failed one still lets the settings be restored for the tests that
    // expect a comma.
    const TFormatSettings francais = FormatSettings();
    TFormatSettings point = francais;
    point.DecimalSeparator = u'.';
    DefinirFormatSettings(point);
    EXPECT_EQ(TDoubleNullable(12.5).Texte(), u"12.5"_s);
    EXPECT_DOUBLE_EQ(TDoubleNullable(u"12,5"_s).Valeur(), 12.5);
    DefinirFormatSettings(francais);

    for (const double v : {1e20, 1.5e-7, -98765.4321, 123456789012345.0}) {
        const TDoubleNullable relu(TDoubleNullable(v).Texte());
        EXPECT_DOUBLE_EQ(relu.Valeur(), v) << v;
    }
}

TEST(DoubleNullable, AbsenceEtAccesseurs)
{
    EXPECT_EQ(double(Absent), 0.0);
    EXPECT_FALSE(Absent.ContientValeur());
    try {
        (void)Absent.Valeur();
        FAIL() << "Valeur should raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Aucune Valeur"_s);
    }

    TDoubleNullable n;
    // Raising the flag on an absent amount makes it an entered zero.
    n.SetContientValeur(true);
    EXPECT_TRUE(n == TDoubleNullable(0.0));
    n.SetValeur(7);
    n.SetContientValeur(true); // same flag: the amount stays
    EXPECT_EQ(n.Valeur(), 7.0);
    n.SetContientValeur(false);
    EXPECT_FALSE(n.ContientValeur());
    n.SetContientValeur(true); // the amount was reset when the flag went down
    EXPECT_EQ(n.Valeur(), 0.0);

    EXPECT_FALSE(TDoubleNullable(false).ContientValeur());
    EXPECT_TRUE(TDoubleNullable(true) == TDoubleNullable(0.0));
}

TEST(DoubleNullable, ArithmetiqueEtEgalite)
{
    struct Cas
    {
        TDoubleNullable a, b, somme, difference;
    };
    // An absent operand counts as zero beside a present one, so Absent - 3 gives -3. The result is
    // absent only when both are.
    const Cas cas[] = {
        {Absent, 3.0, 3.0, -3.0},
        {3.0, Absent, 3.0, 3.0},
        {Absent, Absent, Absent, Absent},
        {2.5, 1.0, 3.5, 1.5},
    };
    for (const Cas &c : cas) {
        EXPECT_TRUE(c.a + c.b == c.somme);
        EXPECT_TRUE(c.a - c.b == c.difference);
    }
    EXPECT_TRUE(-Absent == Absent);

    EXPECT_TRUE(Absent == Absent);
    EXPECT_FALSE(Absent == TDoubleNullable(0.0));
    EXPECT_TRUE(TDoubleNullable(0.0) == TDoubleNullable(0.0));
    EXPECT_TRUE(TDoubleNullable(1.0) != TDoubleNullable(2.0));
    for (const double v : {0.0, 1.0, -4.5})
        EXPECT_TRUE(TDoubleNullable(false) != TDoubleNullable(v)) << v;
}
