/*
 * These tests pin the text forms and comparison rules of the base value helpers, mostly through
 * tables of input and expected result. Two converters turn a QVariant into text and differ on
 * purpose-made cases: QELVarRec writes booleans as VRAI and FAUX and raises EQELException for a
 * kind it refuses, while QELVariant writes True and raises EConvertError. Both write numbers with
 * a decimal comma and an empty variant as empty text. The memo and rich text cases check what
 * happens to a trailing null character before text reaches an editor.
 */
#include "base/Currency.h"
#include "base/DateSerial.h"
#include "base/QELBooleen.h"
#include "base/QELDecimal.h"
#include "base/QELException.h"
#include "base/QELMemo.h"
#include "base/QELRichText.h"
#include "base/QELVarRec.h"
#include "base/QELVariant.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace Qt::StringLiterals;

TEST(QELBooleen, TextsBothWays)
{
    EXPECT_EQ(QELBooleen::ConvertirEnChaine(true), u"True"_s);
    EXPECT_EQ(QELBooleen::ConvertirEnChaine(false), u"False"_s);
    // Reading is wider than writing: French and English words and the digits 1 and 0 are accepted,
    // in either case and with blanks, tabs or line ends around them.
    const std::pair<QString, bool> cas[] = {
        {u" vrai "_s, true}, {u"TRUE"_s, true}, {u"1"_s, true},    {u"Faux"_s, false},
        {u"false"_s, false}, {u"0"_s, false},   {u"True"_s, true}, {u"\tFAUX\n"_s, false},
    };
    for (const auto &[texte, valeur] : cas)
        EXPECT_EQ(QELBooleen::ObtenirDepuisChaine(texte), valeur) << texte.toStdString();
    try {
        QELBooleen::ObtenirDepuisChaine(u"oui"_s);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(
            e.Message(),
            u"QELBooleen.ObtenirDepuisChaine() : La valeur oui ne peut être interprétée en valeur booléenne"_s);
    }
    // Empty text raises like an unknown word; it is not taken as false.
    EXPECT_THROW(QELBooleen::ObtenirDepuisChaine(u""_s), EQELException);
}

TEST(QELDecimal, ComparesAbsoluteValuesWithTolerance)
{
    struct Cas
    {
        double v1, v2, ecart;
        int attendu;
    };
    // Signs are dropped before comparing, so -5 against 3 gives 1. A negative ecart selects the
    // built-in tolerance, which lies between 1e-9 (equal) and 1e-7 (different). An ecart of 0
    // compares exactly: 0.1 + 0.2 is slightly above 0.3 in binary, hence 1.
    const Cas cas[] = {
        {-5, 3, -1, 1},           {3, -5, -1, -1},           {-3, 3, -1, 0},
        {1.0, 1.0 + 1e-9, -1, 0}, {1.0, 1.0 + 1e-7, -1, -1}, {1.0, 1.05, 0.1, 0},
        {1.0, 1.2, 0.1, -1},      {2.0, 2.0, 0, 0},          {0.1 + 0.2, 0.3, 0, 1},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(QELDecimal::ComparerAbsolu(c.v1, c.v2, c.ecart), c.attendu) << c.v1 << " " << c.v2;

    EXPECT_TRUE(QELDecimal::EstSuperieur(-5, 3, -1));
    EXPECT_TRUE(QELDecimal::EstSuperieurOuEgal(3, 3 + 1e-9, -1));
    EXPECT_TRUE(QELDecimal::EstInferieur(1, 2, -1));
    EXPECT_TRUE(QELDecimal::EstInferieurOuEgal(2, 2, -1));
    EXPECT_TRUE(QELDecimal::EstEgal(1, 1 + 1e-9, -1));
    EXPECT_TRUE(QELDecimal::EstDifferent(1, 1.1, -1));
    // A gap within the tolerance counts as equality, so the strict comparison must fail here while
    // EstSuperieurOuEgal accepts a similar gap above.
    EXPECT_FALSE(QELDecimal::EstSuperieur(1, 1 + 1e-9, -1));
}

TEST(QELVarRec, ElementsAsText)
{
    const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The byte array is read as Windows-1252, where E9 is é and 80 is €. Currency counts in
    // ten-thousandths, so the raw value 12345 reads 1,2345.
    const std::pair<QVariant, QString> cas[] = {
        {QVariant(42), u"42"_s},
        {QVariant(qint64(-9876543210)), u"-9876543210"_s},
        {QVariant(true), u"VRAI"_s},
        {QVariant(false), u"FAUX"_s},
        {QVariant(QChar(u'é')), u"é"_s},
        {QVariant(u"texte"_s), u"texte"_s},
        {QVariant(QByteArray("\xE9t\x80")), u"ét€"_s},
        {QVariant(1234.5), u"1234,5"_s},
        {QVariant::fromValue(Currency::FromRaw(12345)), u"1,2345"_s},
        {QVariant(moment), u"02/01/2026 03:04:05"_s},
        {QVariant(), u""_s},
    };
    for (const auto &[valeur, texte] : cas)
        EXPECT_EQ(QELVarRec::ConvertirEnChaine(valeur), texte) << valeur.typeName();

    QObject objet;
    int entier = 0;
    for (const QVariant &refuse :
         {QVariant::fromValue(&objet), QVariant::fromValue(static_cast<void *>(&entier)),
          QVariant(QVariantList{1, 2})}) {
        // ADD_FAILURE records a missing exception and lets the loop go on to the next kind, where
        // FAIL would leave the test.
        try {
            QELVarRec::ConvertirEnChaine(refuse);
            ADD_FAILURE() << refuse.typeName();
        } catch (const EQELException &e) {
            EXPECT_EQ(
                e.Message(),
                u"QELVarRec.ConvertirEnChaine() : Type de paramêtre pour l'array de constantes non géré !"_s);
        }
    }
}

TEST(QELVariant, ValuesAsText)
{
    // Currency(-3) is built from whole units, unlike FromRaw, and shows no decimals. The last
    // entry is a null variant that still has the QString type; it gives empty text like the
    // untyped one.
    const std::pair<QVariant, QString> cas[] = {
        {QVariant(2.5), u"2,5"_s},
        {QVariant(1.0f / 4), u"0,25"_s},
        {QVariant::fromValue(Currency(-3)), u"-3"_s},
        {QVariant(QDate(2026, 12, 13)), u"13/12/2026"_s},
        {QVariant(true), u"True"_s},
        {QVariant(7), u"7"_s},
        {QVariant(u"abc"_s), u"abc"_s},
        {QVariant(), u""_s},
        {QVariant(QMetaType::fromType<QString>()), u""_s},
    };
    for (const auto &[valeur, texte] : cas)
        EXPECT_EQ(QELVariant::ConvertirEnChaine(valeur), texte) << valeur.typeName();
    EXPECT_THROW(QELVariant::ConvertirEnChaine(QVariant(QVariantList{1})), EConvertError);
}

TEST(QELMemoEtRichText, FormatingAndEditors)
{
    EXPECT_EQ(QELMemo::Formater(u"abc"_s + QChar(0)), u"abc"_s);
    EXPECT_EQ(QELMemo::Formater(u"abc"_s), u"abc"_s);
    EXPECT_EQ(QELMemo::Formater(QString()), QString());
    // Rich text loses its trailing null too, but gains a CR LF, which plain memo text does not.
    EXPECT_EQ(QELRichText::Formater(u"{\\rtf1 x}"_s + QChar(0)), u"{\\rtf1 x}\r\n"_s);

    // The limit is inclusive: 1000000 characters pass and one more is refused.
    EXPECT_TRUE(QELRichText::VerifierTailleRichText(QString(1000000, u'x')));
    EXPECT_FALSE(QELRichText::VerifierTailleRichText(QString(1000001, u'x')));

    struct Editeur : IQELRichEdit
    {
        QString lignes;
        void ChargerLignes(const QString &texte) override { lignes = texte; }
        QString EnregistrerLignes() const override { return lignes; }
    } editeur;
    QELRichText::ChargerRichEdit(u"{\\rtf1 y}"_s + QChar(0), editeur);
    EXPECT_EQ(editeur.lignes, u"{\\rtf1 y}\r\n"_s);
    // Unloading gives back the editor's text as it is, so the CR LF added on loading is not
    // doubled.
    EXPECT_EQ(QELRichText::DechargerRichEdit(editeur), u"{\\rtf1 y}\r\n"_s);
}
