/*
 * Checks the text helpers: cutting, searching, replacing, cleaning, conversions between code
 * pages, numbers and length-prefixed strings, and reading values out of JSON. Most tests run a
 * table of inputs and expected results through one function, and print the input when a case
 * fails. Several helpers work on the caller's variable, either cutting or converting it in place
 * or filling it as a result, so the tests check that variable as well as the value returned. Many
 * number conversions take a flag that chooses between raising an error and giving 0.
 */
#include "base/QELChaine.h"
#include "base/CodePages.h"
#include "base/FormatSettings.h"
#include "base/QELException.h"
#include "base/QELOEM.h"
#include "base/QELWPChaine.h"
#include "base/Rognage.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <cmath>

using namespace Qt::StringLiterals;

TEST(QELChaine, ExtraireEltSyntaxical)
{
    struct Cas
    {
        QString chaine;
        QString separateur;
        bool inverse;
        QString element;
        QString reste;
    };
    // The flag takes the element from the end instead of the start: "a,b,c" then gives "c" and
    // leaves "a,b". When the separator is not found, the whole text is the element and nothing is
    // left.
    const Cas cas[] = {
        {u"a,b,c"_s, u","_s, false, u"a"_s, u"b,c"_s},
        {u"a,b,c"_s, u","_s, true, u"c"_s, u"a,b"_s},
        {u"abc"_s, u","_s, false, u"abc"_s, u""_s},
        {u""_s, u","_s, false, u""_s, u""_s},
        {u"a;;b"_s, u";;"_s, false, u"a"_s, u"b"_s},
        {u"xAbA"_s, u"a"_s, false, u"xAbA"_s, u""_s}, // case-sensitive
    };
    for (const Cas &c : cas) {
        // The function cuts the element and its separator out of the variable it is given, so each
        // case works on a copy.
        QString chaine = c.chaine;
        EXPECT_EQ(QELChaine::ExtraireEltSyntaxical(chaine, c.separateur, c.inverse), c.element);
        EXPECT_EQ(chaine, c.reste);
    }

    // Splitting a list: a trailing separator gives no last element, a doubled one an empty element.
    QString liste = u"a,,b,"_s;
    QStringList elements;
    // Each call shortens the list, which ends the loop: "a,,b," gives "a" and leaves ",b,", then
    // an empty element and "b,", then "b" and an empty text.
    while (!liste.isEmpty())
        elements << QELChaine::ExtraireEltSyntaxical(liste, QLatin1Char(','));
    EXPECT_EQ(elements, (QStringList{u"a"_s, u""_s, u"b"_s}));
}

TEST(QELChaine, Searching)
{
    // Occurrences do not overlap: "aaaa" holds "aa" twice, not three times. An empty search text
    // counts as 0.
    EXPECT_EQ(QELChaine::CompterOccurences(u"aaaa"_s, u"aa"_s), 2);
    EXPECT_EQ(QELChaine::CompterOccurences(u"aAa"_s, u"a"_s), 2);
    EXPECT_EQ(QELChaine::CompterOccurences(u"abc"_s, u""_s), 0);
    EXPECT_TRUE(QELChaine::PossedeOccurence(u"abc"_s, u"bc"_s));
    EXPECT_FALSE(QELChaine::PossedeOccurence(u"abc"_s, u"BC"_s));

    // The text looked for comes first, the text searched second. Positions count from 1, with 0
    // for not found: "lect" starts at the third letter of "sélection".
    EXPECT_EQ(QELChaine::PosIgnoreCase(u"LeCt"_s, u"sélection"_s), 3);
    EXPECT_EQ(QELChaine::PosIgnoreCase(u"x"_s, u"abc"_s), 0);
    // Only a to z fold: an accented capital does not match its small letter.
    EXPECT_EQ(QELChaine::PosIgnoreCase(u"É"_s, u"é"_s), 0);

    // This one counts from 0 and gives -1 when nothing is found. In "a b\r\nc d" the line end is
    // at 3 and the last blank at 6, so 6 wins whatever the order of the separators.
    EXPECT_EQ(QELChaine::LastIndexOfAny(u"a b\r\nc d"_s, {u"\r\n"_s, u" "_s}), 6);
    EXPECT_EQ(QELChaine::LastIndexOfAny(u"abc"_s, {u"x"_s, u"y"_s}), -1);

    EXPECT_EQ(QELChaine::Remplacer(u"a-b_c-d"_s, {u"-"_s, u"_"_s}, u"."_s, {rfReplaceAll}), u"a.b.c.d"_s);
    // Without rfReplaceAll only the first occurrence changes.
    EXPECT_EQ(QELChaine::Remplacer(u"a-b-c"_s, {u"-"_s}, u"."_s, {}), u"a.b-c"_s);
    EXPECT_EQ(QELChaine::Remplacer(u"Ab ab"_s, {u"AB"_s}, u"x"_s, {rfReplaceAll, rfIgnoreCase}), u"x x"_s);
}

TEST(QELChaine, RemplacerHorsChaines)
{
    struct Cas
    {
        QString chaine;
        QString ancienne;
        QString nouvelle;
        QString attendu;
    };
    // Case is ignored when matching, so NOW() also replaces "Now()" and "now()", while the rest of
    // the text keeps its own case. Both kinds of quotes open a literal. In the first case "]"
    // stays because only "[" was asked for; the list form below handles the two together.
    const Cas cas[] = {
        {u"SELECT [a] FROM t WHERE b='[x]'"_s, u"["_s, u"`"_s, u"SELECT `a] FROM t WHERE b='[x]'"_s},
        {u"select Now() from t where x=\"now()\" and now()"_s, u"NOW()"_s, u"CURRENT"_s,
         u"select CURRENT from t where x=\"now()\" and CURRENT"_s},
        // Closing quotes are only the kind that opened the literal.
        {u"a 'b\"a' a"_s, u"a"_s, u"z"_s, u"z 'b\"a' z"_s},
        // The last character belongs to the run; an unterminated literal stays as it is.
        {u"xa"_s, u"a"_s, u"b"_s, u"xb"_s},
        {u"a 'a"_s, u"a"_s, u"b"_s, u"b 'a"_s},
        // Nothing to replace: the text is returned untouched, case included.
        {u"Select X From T"_s, u"zz"_s, u"y"_s, u"Select X From T"_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(QELChaine::RemplacerHorsChaines(c.chaine, c.ancienne, c.nouvelle), c.attendu)
            << c.chaine.toStdString();
    EXPECT_EQ(QELChaine::RemplacerHorsChaines(u"[a] '[b]'"_s, QStringList{u"["_s, u"]"_s}, u"`"_s),
              u"`a` '[b]'"_s);
}

TEST(QELChaine, CleaningAndShaping)
{
    // The two functions differ on the non-breaking space: SupprimerEspaces keeps it,
    // RetirerEspaces removes it as well.
    EXPECT_EQ(QELChaine::SupprimerEspaces(u" a b\u00A0c "_s), u"ab\u00A0c"_s);
    EXPECT_EQ(QELChaine::RetirerEspaces(u" a b\u00A0c "_s), u"abc"_s);
    // Only 0 to 9 stay; the superscript two is dropped with the letters and the hyphen.
    EXPECT_EQ(QELChaine::SupprimerCaractereNonEntier(u"FR76-30 ²4"_s), u"76304"_s);
    // Accented small vowels become plain capitals, but "ç" and a letter that is already an
    // accented capital are left as they are.
    EXPECT_EQ(QELChaine::ConvertirEnMajuscule(u"àâäéèêëîïôöùûü çÉaz"_s), u"AAAEEEEIIOOUUU çÉAZ"_s);
    // Ligatures turn into two letters, so the result can be longer than the text. Characters such
    // as ß, Þ and ð are left alone, although the capital Ð becomes D.
    EXPECT_EQ(QELChaine::ConvertirCaracteresEtendus(u"ÀÆÇÐÑØÝŸàæçñøýÿŒœŠš×Þßðþ÷"_s),
              u"AAECDNOYYaaecnoyyOEoeSs×Þßðþ÷"_s);

    struct Tronc
    {
        QString s;
        int taille;
        bool motEntier;
        QString attendu;
    };
    // The three dots count in the size: 8 leaves 5 characters of text. For whole words, size 9
    // leaves "ab cd ", which is cut back to its last blank. A size below 3 still gives the three
    // dots, so the result can be longer than asked.
    const Tronc troncs[] = {
        {u"0123456789"_s, 10, false, u"0123456789"_s},
        {u"0123456789"_s, 8, false, u"01234..."_s},
        {u"ab cd efgh"_s, 9, true, u"ab cd..."_s},
        {u"ab cdefghij kl"_s, 9, true, u"ab cde..."_s}, // the last separator lies beyond the cut
        {u"abcdefghij"_s, 2, false, u"..."_s},
    };
    for (const Tronc &t : troncs)
        EXPECT_EQ(QELChaine::Tronquer(t.s, t.taille, t.motEntier), t.attendu) << t.s.toStdString();

    // Zeros are added up to the width, a wider number is never cut, and a negative one gives an
    // empty text.
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(7, 3), u"007"_s);
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(-1, 3), u""_s);
    EXPECT_EQ(QELChaine::ConvertirCodeNumSurNDigits(1234, 2), u"1234"_s);
    EXPECT_EQ(QELChaine::ConvertirCodeNumSur2Digits(u"5"_s), u"05"_s);
    try {
        QELChaine::ConvertirCodeNumSurNDigits(u"A1"_s, 2);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Message(),
                  u"QELChaine.ConvertirCodeNumSurNDigits() : Le code donné \"A1\" doit être de type "
                  u"numérique pour être traité"_s);
    }

    // CaracteresCodeAutorise changes the character it is given, putting it in capitals or setting
    // it to 0 when it is refused; the lambda hands back the result so that each case fits on one
    // line.
    const auto cle = [](char16_t c, bool diese, bool meta) {
        QChar k(c);
        QELChaine::CaracteresCodeAutorise(k, diese, meta);
        return k;
    };
    EXPECT_EQ(cle(u'a', false, false), QChar(u'A'));
    EXPECT_EQ(cle(u'é', false, false), QChar(0));
    EXPECT_EQ(cle(u'_', false, false), QChar(u'_'));
    EXPECT_EQ(cle(0x08, false, false), QChar(0x08));
    // "#" and "?" each need their own flag, whereas the blank is refused even with both.
    EXPECT_EQ(cle(u'#', false, false), QChar(0));
    EXPECT_EQ(cle(u'#', true, false), QChar(u'#'));
    EXPECT_EQ(cle(u'?', false, true), QChar(u'?'));
    EXPECT_EQ(cle(u' ', true, true), QChar(0));

    // The flag admits blanks and nothing more: the hyphen is refused with it too. An empty text
    // passes.
    EXPECT_TRUE(QELChaine::EstAlphaNumerique(u"AB 12"_s, true));
    EXPECT_FALSE(QELChaine::EstAlphaNumerique(u"AB 12"_s, false));
    EXPECT_FALSE(QELChaine::EstAlphaNumerique(u"AB-12"_s, true));
    EXPECT_TRUE(QELChaine::EstAlphaNumerique(u"ab"_s, false));
    EXPECT_TRUE(QELChaine::EstAlphaNumerique(u""_s, false));
}

// Blanks and every control character go from the ends (older files end lines with \x1A or \0); a
// non-breaking space is text and stays, as does anything inside.
TEST(Rognage, TakesBlanksAndControlCharactersFromTheEnds)
{
    // The _s literals carry their length, so the \0 ending the second text is a character of it
    // and has to be trimmed from the right. RognerGauche leaves that end untouched.
    const struct
    {
        QString Texte;
        QString Rogne;
        QString RogneGauche;
    } cas[] = {
        {u" \t a b \r\n"_s, u"a b"_s, u"a b \r\n"_s},
        {QString(u"\x1A\x01x\0"_s), u"x"_s, QString(u"x\0"_s)},
        {u"\u00A0x\u00A0"_s, u"\u00A0x\u00A0"_s, u"\u00A0x\u00A0"_s},
        {u" \t\n"_s, QString(), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(Rognage::Rogner(c.Texte), c.Rogne) << qPrintable(c.Texte);
        EXPECT_EQ(Rognage::RognerGauche(c.Texte), c.RogneGauche) << qPrintable(c.Texte);
    }
}

TEST(QELChaine, CodePageConversionsKeepLongTexts)
{
    // UTF-8 bytes read as ANSI text, with and without byte-order mark.
    const QString texte = u"Élève à l'école – 20 €"_s;
    // Each UTF-8 byte becomes one character here, so an accented letter shows as two. This is the
    // text a reader gets when it takes a UTF-8 file for ANSI.
    const QString lu = CodePage::FromAnsi(texte.toUtf8());
    EXPECT_EQ(QELChaine::ConvertirUTF8EnString(lu), texte);
    EXPECT_EQ(QELChaine::ConvertirUTF8EnString(u"ï»¿"_s + lu), texte);
    // A line that was true ANSI is no UTF-8: it comes back whole instead of being mangled or emptied.
    EXPECT_EQ(QELChaine::ConvertirUTF8EnString(u"Élève"_s), u"Élève"_s);
    EXPECT_EQ(QELChaine::ConvertirUTF8EnString(u"ąę"_s), u"ąę"_s);
    // No length limit.
    const QString long_ = texte.repeated(20000);
    EXPECT_EQ(QELChaine::ConvertirUTF8EnString(CodePage::FromAnsi(long_.toUtf8())), long_);

    // OEM: code page 850 bytes carried as ANSI characters, the euro sign kept, and back.
    const QString oem = QELChaine::ConvertirEnOEM(u"é€ç"_s);
    // "é" and "ç" take their code page 850 bytes, 0x82 and 0x87. The euro sign has no place in
    // that code page and keeps its ANSI byte 0x80, which the way back reads as the euro again.
    EXPECT_EQ(CodePage::ToAnsi(oem), QByteArray("\x82\x80\x87"));
    EXPECT_EQ(QELChaine::ConvertirEnOEM(QString()), QString());
    QString retour;
    EXPECT_TRUE(QELOEM::ConvertirEnChar(oem, retour));
    EXPECT_EQ(retour, u"é€ç"_s);
    const QString longOem = u"Année 2026 : 1 234,50 € payés"_s.repeated(10000);
    EXPECT_TRUE(QELOEM::ConvertirEnChar(QELChaine::ConvertirEnOEM(longOem), retour));
    EXPECT_EQ(retour, longOem);

    QStringList lignes{QELChaine::ConvertirEnOEM(u"été"_s), QELChaine::ConvertirEnOEM(u"où"_s)};
    // The lines are converted in place in the caller's list.
    QELChaine::ConvertirListeOEMEnChar(lignes);
    EXPECT_EQ(lignes, (QStringList{u"été"_s, u"où"_s}));
}

TEST(QELChaine, NumberConversions)
{
    // An empty text counts as 0 even when errors are asked for, and "$" introduces hexadecimal.
    // With false, text that is no number gives 0 instead of raising EConvertError.
    EXPECT_EQ(QELChaine::ConvertirEnEntier(u""_s, true), 0);
    EXPECT_EQ(QELChaine::ConvertirEnEntier(u"$10"_s, true), 16);
    EXPECT_EQ(QELChaine::ConvertirEnEntier(u"12a"_s, false), 0);
    EXPECT_THROW(QELChaine::ConvertirEnEntier(u"12a"_s, true), EConvertError);
    EXPECT_EQ(QELChaine::ConvertirEnEntierIgnorerEspace(u" 1 234\u00A0567 "_s, true), 1234567);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(u"4294967296"_s, true), 4294967296LL);
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold, so it is an error here
    // while the 64-bit form just above accepts it.
    EXPECT_THROW(QELChaine::ConvertirEnEntier(u"4294967296"_s, true), EConvertError);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64IgnorerEspace(u"9 876 543 210"_s, true), 9876543210LL);
    EXPECT_EQ(QELChaine::ConvertirEnEntier64(u"x"_s, false), 0);

    EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDouble(u"1234,5"_s, true), 1234.5);
    EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDouble(u"-1,5E2"_s, true), -150);
    EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDouble(u""_s, true), 0);
    // The decimal sign is the comma and a point is refused. The forms that ignore blanks accept
    // either sign, as the lines below show.
    EXPECT_THROW(QELChaine::ConvertirEnDouble(u"1234.5"_s, true), EConvertError);
    EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDouble(u"1 234,5"_s, false), 0);
    EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDoubleIgnorerEspace(u" 1 234.5 "_s, true), 1234.5);
    EXPECT_DOUBLE_EQ(QELChaine::ConvertirEnDoubleIgnorerEspace(u"12,25"_s, true), 12.25);

    // A Currency counts ten-thousandths, so 1234.50 is the raw value 12345000. Either decimal sign
    // will do, but not both in one text.
    EXPECT_EQ(QELChaine::ConvertirChaineEnCurr(u" 1 234.50 "_s), Currency::FromRaw(12345000));
    EXPECT_EQ(QELChaine::ConvertirChaineEnCurr(u"1234,50"_s), Currency::FromRaw(12345000));
    EXPECT_EQ(QELChaine::ConvertirChaineEnCurr(u""_s), Currency());
    EXPECT_THROW(QELChaine::ConvertirChaineEnCurr(u"1.234,50"_s), EConvertError);
    EXPECT_THROW(QELChaine::ConvertirChaineEnCurr(u"abc"_s), EConvertError);

    EXPECT_TRUE(QELChaine::EstUnEntier(u" 12 345 "_s));
    EXPECT_TRUE(QELChaine::EstUnEntier(u"9876543210"_s));
    EXPECT_FALSE(QELChaine::EstUnEntier(u"1,5"_s));
    // An empty text is no integer here, although ConvertirEnEntier turns it into 0.
    EXPECT_FALSE(QELChaine::EstUnEntier(u""_s));
    EXPECT_TRUE(QELChaine::EstUnEntierFlottant(u"1 234,5"_s));
    EXPECT_FALSE(QELChaine::EstUnEntierFlottant(u"1.5"_s));
}

TEST(QELChaine, ShortStrings)
{
    QByteArray court;
    // The result starts with a length byte followed by one ANSI byte per character. A length of
    // 255 is the most that byte can state, which makes 256 bytes in all. The comparisons go
    // through quint8 because a plain char may be signed and would read 255 as -1.
    QELChaine::ConvertirEnShortString(QString(255, u'é'), court);
    ASSERT_EQ(court.size(), 256);
    EXPECT_EQ(quint8(court.at(0)), 255);
    EXPECT_EQ(quint8(court.at(1)), 0xE9);

    QELChaine::ConvertirEnShortString(u"ab"_s, court);
    // The literal is split after \x02, since "a" and "b" would otherwise be read as more digits of
    // the escape.
    EXPECT_EQ(court, QByteArray("\x02"
                                "ab"));

    const QByteArray avant = court;
    // Both classes refuse 256 characters, each with its own exception type, and a refused
    // conversion must leave the earlier result in the variable, as the last line checks.
    EXPECT_THROW(TQELWPChaine::ConvertirEnShortString(QString(256, u'x'), court),
                 EQELWPTailleChaineException);
    try {
        QELChaine::ConvertirEnShortString(QString(256, u'x'), court);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Message(),
                  u"QELChaine.ConvertirEnShortString() : La chaine ne peut pas être convertie car "
                  u"elle dépasse les 255 caractères."_s);
    }
    EXPECT_EQ(court, avant);
}

TEST(QELChaine, JsonSniffing)
{
    // What counts is how the text starts: an object, an array of objects or an empty array. An
    // array of plain values is refused, and so is a text with a blank in front. EstJSONVide
    // accepts the exact text "{}" only.
    EXPECT_TRUE(QELChaine::EstDebutJSON(u"{\"a\":1}"_s));
    EXPECT_TRUE(QELChaine::EstDebutJSON(u"[{\"a\":1}]"_s));
    EXPECT_TRUE(QELChaine::EstDebutJSON(u"[]"_s));
    EXPECT_FALSE(QELChaine::EstDebutJSON(u"[1,2]"_s));
    EXPECT_FALSE(QELChaine::EstDebutJSON(u" {\"a\":1}"_s));
    EXPECT_TRUE(QELChaine::EstJSONVide(u"{}"_s));
    EXPECT_FALSE(QELChaine::EstJSONVide(u"{ }"_s));

    const QJsonObject objet =
        QJsonDocument::fromJson(R"({"statut":"OK","code":12,"taux":0.5,"actif":true,"rien":null,
                                    "dossier":{"nom":"ACME","salaries":[{"nir":"1"},{"nir":"2"}]}})")
            .object();
    // A dot goes down into an object and [n] picks an array element counted from 0, so salaries[1]
    // is the second one. An index past the end, a null, a missing name, a whole object and a name
    // below a plain value all read as empty, so the caller cannot tell these cases apart.
    const std::pair<QString, QString> cas[] = {
        {u"statut"_s, u"OK"_s},
        {u"code"_s, u"12"_s},
        {u"taux"_s, u"0.5"_s},
        {u"actif"_s, u"true"_s},
        {u"dossier.nom"_s, u"ACME"_s},
        {u"dossier.salaries[1].nir"_s, u"2"_s},
        {u"dossier.salaries[2].nir"_s, u""_s},
        {u"dossier"_s, u""_s},
        {u"rien"_s, u""_s},
        {u"absent"_s, u""_s},
        {u"statut.x"_s, u""_s},
    };
    for (const auto &[cle, valeur] : cas)
        EXPECT_EQ(QELChaine::RecupererValeurJSON(cle, objet), valeur) << cle.toStdString();
}
