#include "base/NumeroSecu.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(NumeroSecu, CleSecu)
{
    struct Cas
    {
        QString numero;
        int cle;
    };
    const Cas cas[] = {
        {u"1850578006084"_s, 91},
        {u"1850578006084 "_s, 91},                        // trailing blank
        {u"18505780060"_s, 97 - int(1850578006000 % 97)}, // completed with zeros
        {u"269052A123456"_s, 88},                         // Corsica: 2A counts as 19
        {u"269052B123456"_s, 18},                         // 2B counts as 18
        {u"9700000000000"_s, 97},                         // remainder 0
        {u"   "_s, 0},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TNumeroSecu::CalculCleSecu(c.numero), c.cle) << c.numero.toStdString();
    EXPECT_THROW(TNumeroSecu::CalculCleSecu(u"1850578X06084"_s), EConvertError);
}

TEST(NumeroSecu, Mod)
{
    EXPECT_EQ(TNumeroSecu::_Mod(u"123456789012345678901234567890"_s, 97), 52);
    EXPECT_EQ(TNumeroSecu::_Mod(u"0000"_s, 97), 0);
    EXPECT_THROW(TNumeroSecu::_Mod(QString(256, u'1'), 97), ERangeError);
}

TEST(NumeroSecu, Formater)
{
    EXPECT_EQ(TNumeroSecu::FormaterNumeroSecu(u"1850578006084"_s, 7), u"1 85 05 78 006 084 07"_s);
    EXPECT_EQ(TNumeroSecu::FormaterNumeroSecu(u"1850578006084"_s, -1), u"1 85 05 78 006 084 "_s);
}

TEST(NumeroSecu, IbanAndRib)
{
    // Published example: FR14 2004 1010 0505 0001 3M02 606.
    EXPECT_EQ(CalculerCleRIB(u"20041"_s, u"01005"_s, u"0500013M026"_s), u"06"_s);
    EXPECT_EQ(CalculerIBAN(u"20041"_s, u"01005"_s, u"0500013M026"_s, u"06"_s),
              u"FR1420041010050500013M02606"_s);
    // Z counts as 9 in the RIB key and as 35 in the IBAN check.
    EXPECT_EQ(CalculerCleRIB(u"30002"_s, u"00550"_s, u"0000157841Z"_s), u"25"_s);
    EXPECT_EQ(CalculerIBAN(u"30002"_s, u"00550"_s, u"0000157841Z"_s, u"25"_s),
              u"FR3330002005500000157841Z25"_s);
    EXPECT_EQ(CalculerIBAN(u""_s, u"00550"_s, u"0000157841Z"_s, u"25"_s), QString());
    EXPECT_EQ(CalculerCleRIB(u"30002"_s, u""_s, u"1"_s), QString());
    EXPECT_EQ(CalculerCleISO7064(QString()), QString());
}

TEST(NumeroSecu, KeyErrorsCarryTheirMessages)
{
    try {
        CalculerCleRIB(u"30002"_s, u"00550"_s, u"0000157841z"_s);
        FAIL() << "lower-case letter accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  u"Clé RIB : caractère non autorisé dans le numéro de compte (30002 00550 0000157841z)!"_s);
    }
    try {
        CalculerCleISO7064(u"AB-1"_s);
        FAIL() << "separator accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Calcul de clé ISO 7064 impossible (1011-1) !"_s);
    }
}
