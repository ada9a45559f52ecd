/*
 * Checks that addresses are turned into function names and line numbers, first from a linker map
 * file, then from the stack an exception captured while the program runs. The analyser reads and
 * checks the whole map in its constructor, so a bad map raises an error there and no object
 * exists. Afterwards it answers from the symbols and lines it holds. The sample map is a data
 * file, and the broken ones are written on the spot, one per case.
 */
#include "base/QELExceptionAnalyzer.h"
#include "base/QELException.h"
#include "base/StackSymbols.h"

#include <gtest/gtest.h>
#include <tests/support/TestSupport.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString CarteExemple()
{
    return TestSupport::DataFile(u"base/exemple.map"_s);
}

// Writes the lines with CR LF endings and gives back the path, or an empty text when the file
// cannot be opened. The file closes as the function returns, so its content is on disk before the
// analyser reads it.
QString EcrireCarte(const QString &nom, const QStringList &lignes)
{
    const QString chemin = TestSupport::ProcessFolder() + u'/' + nom;
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write((lignes.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    return chemin;
}

} // namespace

TEST(TQELExceptionAnalyzer, ResolvesAddressesFromTheMap)
{
    const TQELExceptionAnalyzer analyseur(CarteExemple());
    // Symbols are placed from the code base $401000. For $40102A the offset is $2A and Lire starts
    // at $10, which gives "$1A" into the function. An address with no "$" is decimal: 4198672 is
    // $401110, that is $10 into Executer, which starts at $100.
    const std::pair<QString, QString> cas[] = {
        {u"$40102A"_s, u"Gestion.TCalcul.Lire : $1A (ligne 120, debut fonction ligne 112)"_s},
        {u"$401010"_s, u"Gestion.TCalcul.Lire : $0 (ligne 112, debut fonction ligne 112)"_s},
        {u"4198672"_s, u"Gestion.TCalcul.Executer : $10 (ligne 201, debut fonction ligne 200)"_s},
        {u"$401005"_s, u"System.TObject.Create : $5"_s}, // no line at or before it
        {u"$402024"_s, u"Gestion.Initialisation : $4 (ligne 11, debut fonction ligne 10)"_s},
        {u"$403010"_s, u""_s}, // data segment
        {u"$400FF0"_s, u""_s}, // below the code base
        {u"$402100"_s, u""_s}, // past the end of .itext
    };
    // Each address that is resolved adds one line with its ending; one that is not adds nothing at
    // all, not even an empty line.
    for (const auto &[adresse, attendu] : cas)
        EXPECT_EQ(analyseur.ObtenirPileAppel(adresse), attendu.isEmpty() ? attendu : attendu + u"\r\n"_s)
            << adresse.toStdString();

    // Several blanks between addresses count as one separator, and the data address in the middle
    // leaves no gap in the result.
    EXPECT_EQ(analyseur.ObtenirPileAppel(u" $40102A  $403010 $401005 "_s),
              u"Gestion.TCalcul.Lire : $1A (ligne 120, debut fonction ligne 112)\r\n"
              u"System.TObject.Create : $5\r\n"_s);
    // One unreadable address raises an error for the whole list, even after a good one.
    EXPECT_THROW(analyseur.ObtenirPileAppel(u"$40102A zz"_s), EConvertError);
}

TEST(TQELExceptionAnalyzer, MapContents)
{
    const TQELExceptionAnalyzer analyseur(CarteExemple());
    const TMAPCollection &carte = analyseur.Map();
    EXPECT_TRUE(carte.HasLines());
    // Sorted by address; the first of two symbols at one address wins; data symbols are left out.
    const std::pair<QString, quint32> symboles[] = {{u"System.TObject.Create"_s, 0x0},
                                                    {u"Gestion.TCalcul.Lire"_s, 0x10},
                                                    {u"Gestion.TCalcul.Executer"_s, 0x100},
                                                    {u"Gestion.Initialisation"_s, 0x1020}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(carte.GetItem(i).Name, symboles[i].first);
        EXPECT_EQ(carte.GetItem(i).Addr, symboles[i].second);
    }
    // The map holds four symbols, so 3 is the last valid index.
    EXPECT_THROW(carte.GetItem(4), EListError);
    EXPECT_THROW(carte.GetItem(-1), EListError);

    quint32 d = 0;
    // With no symbol below the address, the name is empty and the distance is the address itself.
    EXPECT_EQ(carte.GetNearestSymbol(0x400000, d), u""_s);
    EXPECT_EQ(d, 0x400000u);
    EXPECT_EQ(carte.GetNearestLine(0x401031, d), 121);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(carte.GetNearestLine(0x403000, d), -1);
}

TEST(TQELExceptionAnalyzer, RefusesBadMaps)
{
    try {
        TQELExceptionAnalyzer absent(u"/nulle/part.map"_s);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  u"Le fichier map /nulle/part.map n'existe pas ou n'a pas réussi à être chargé"_s);
    }

    const QString entete = u" Start         Length     Name                   Class"_s;
    const QString text = u" 0001:00401000 00001000H .text                   CODE"_s;
    const QString publics = u"  Address             Publics by Name"_s;
    struct Cas
    {
        QStringList lignes;
        QString message;
    };
    // Every map breaks one rule and must raise the message of that rule. A segment of length zero
    // is not counted, hence "No segments found" for the third case. In the last one, the second
    // line number names segment 2 under a heading for .text.
    const Cas cas[] = {
        {{u""_s, u"Detailed map"_s}, u"Segment map not found"_s},
        {{u""_s, entete, u""_s}, u"No segments found"_s},
        {{u""_s, entete, u" 0001:00401000 00000000H .text                   CODE"_s}, u"No segments found"_s},
        {{u""_s, entete, u" 0001:00401000 00001000H .data                   DATA"_s},
         u"First segment must be .text segment"_s},
        {{u""_s, entete, text, u" 0003:00403000 00000200H .data                   DATA"_s},
         u"Invalid segment order"_s},
        {{u""_s, entete, text, u""_s, publics, u""_s, u" 0001:00000010       F"_s, u""_s, u""_s, u"x"_s,
          u""_s, u"Line numbers for M(M.pas) segment .text"_s, u""_s,
          u"   10 0001:00000010    11 0002:00000014"_s},
         u"Inconsistent segments in line numbers"_s},
    };
    int n = 0;
    for (const Cas &c : cas) {
        // The counter gives each case its own file.
        const QString chemin = EcrireCarte(u"mauvaise%1.map"_s.arg(++n), c.lignes);
        try {
            TQELExceptionAnalyzer analyseur(chemin);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The "G" makes the address unreadable as hexadecimal. This comes out as a conversion error,
    // not as one of the messages above.
    const QString malforme =
        EcrireCarte(u"malforme.map"_s, {u""_s, entete, u" 0001:0040100G 00001000H .text"_s});
    EXPECT_THROW(TQELExceptionAnalyzer{malforme}, EConvertError);
}

// Kept out of line so that it shows as its own frame in the captured stack.
[[gnu::noinline]] void LeverPourPileDeTest()
{
    throw EQELException(u"F"_s, u"D"_s);
}

// Calls itself down to 0 before throwing, to ask for a stack deeper than an exception keeps.
[[gnu::noinline]] int Profondeur(int n)
{
    if (n == 0)
        throw EQELException(u"F"_s, u"profond"_s);
    return Profondeur(n - 1) + 1;
}

TEST(StackSymbols, NamesTheCapturedFrames)
{
    try {
        LeverPourPileDeTest();
        FAIL();
    } catch (const EQELException &e) {
        const QString texte = StackSymbols::Texte(e.StackAddresses());
        EXPECT_TRUE(texte.contains(u"LeverPourPileDeTest()"_s)) << texte.toStdString();
        // Every captured address gives exactly one line, unlike the map analyser, which drops the
        // ones it cannot name.
        EXPECT_EQ(texte.count(u"\r\n"_s), e.StackAddresses().size());
    }
    try {
        Profondeur(100);
        FAIL();
    } catch (const EQELException &e) {
        // The capture stops at 64 addresses although the calls go 100 deep, and the text of the
        // stack has the same number of lines.
        EXPECT_EQ(e.StackAddresses().size(), 64);
        EXPECT_EQ(e.StackTrace().count(u"\r\n"_s), 64);
        EXPECT_TRUE(StackSymbols::Texte(e.StackAddresses()).contains(u"Profondeur(int)"_s));
    }
}
