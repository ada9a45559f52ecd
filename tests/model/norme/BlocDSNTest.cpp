/*
 * Checks how lines of the form code,'value' become a tree of TBlocDSN nodes. DepuisLignes is fed
 * short lists that mostly share the same four opening lines, and the tests walk BlocEnfants from
 * the root and compare block codes, values and LnFin, the index at which reading stopped. The last
 * test works on temporary files and raw bytes, where the encoding has to be settled before there
 * are lines to place.
 */
#include "model/norme/BlocDSN.h"
#include "base/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The codes of a block's children, in order.
QStringList Enfants(const TBlocDSN &Bloc)
{
    QStringList codes;
    for (const auto &e : Bloc.BlocEnfants)
        codes << e->Bloc;
    return codes;
}

// Four nested blocks, each under the one before, so the establishment S21.G00.11 is reached by
// taking BlocEnfants[0] three times from the root. Their count, 4, is also the LnFin expected when
// the fifth line stops the reading.
const QStringList Debut = {
    u"S10.G00.00.001,'LOGICIEL'"_s,
    u"S20.G00.05.001,'01'"_s,
    u"S21.G00.06.001,'123456789'"_s,
    u"S21.G00.11.001,'00012'"_s,
};

} // namespace

TEST(BlocDSN, RepeatedRubricOpensASiblingAndLinesClimbToTheBlockThatTakesThem)
{
    // S21.G00.30.001 comes twice: the second opens a new S21.G00.30 beside the first, and
    // S21.G00.30.002 joins that second one. S90.G00.90 then climbs all the way to the root.
    const QStringList lignes =
        Debut + QStringList{u"S21.G00.30.001,'1'"_s, u"S21.G00.30.001,'2'"_s, u"S21.G00.30.002,'L'EGLISE'"_s,
                            u"S21.G00.85.001,'LIEU'"_s, u"S90.G00.90.001,'9'"_s};
    const auto racine = TBlocDSN::DepuisLignes(lignes);
    ASSERT_EQ(Enfants(*racine), QStringList({u"S20.G00.05"_s, u"S90.G00.90"_s}));
    const TBlocDSN &declaration = *racine->BlocEnfants[0];
    // The workplace sits under the declaration, not the establishment.
    EXPECT_EQ(Enfants(declaration), QStringList({u"S21.G00.06"_s, u"S21.G00.85"_s}));
    const TBlocDSN &etab = *declaration.BlocEnfants[0]->BlocEnfants[0];
    ASSERT_EQ(Enfants(etab), QStringList({u"S21.G00.30"_s, u"S21.G00.30"_s}));
    // Valeur keeps the closing quote and ValeurRubrique strips it; the apostrophe inside L'EGLISE
    // must survive both.
    EXPECT_EQ(etab.BlocEnfants[1]->Valeur(u"S21.G00.30.002"_s), u"L'EGLISE'"_s);
    EXPECT_EQ(TBlocDSN::ValeurRubrique(etab.BlocEnfants[1]->Valeur(u"S21.G00.30.002"_s)), u"L'EGLISE"_s);
    EXPECT_EQ(etab.BlocEnfants[1]->BlocParent, &etab);
    EXPECT_EQ(racine->LnFin, lignes.size());
}

TEST(BlocDSN, AnUnknownOrEmptyLineEndsTheReading)
{
    for (const QString &arret : {u"S21.G00.99.001,'X'"_s, QString()}) {
        // The S21.G00.30 line after the stop could be placed under the establishment; its absence
        // below shows that reading ends there instead of skipping one line.
        const QStringList lignes = Debut + QStringList{arret, u"S21.G00.30.001,'1'"_s};
        const auto racine = TBlocDSN::DepuisLignes(lignes);
        EXPECT_EQ(racine->LnFin, 4) << arret.toStdString();
        EXPECT_TRUE(racine->BlocEnfants[0]->BlocEnfants[0]->BlocEnfants[0]->BlocEnfants.empty());
    }
    // A first line of another block gives a root of that code.
    const auto autre = TBlocDSN::DepuisLignes({u"S21.G00.30.001,'1'"_s, u"S21.G00.40.001,'01012020'"_s});
    EXPECT_EQ(autre->Bloc, u"S21.G00.30"_s);
    EXPECT_EQ(Enfants(*autre), QStringList{u"S21.G00.40"_s});
}

TEST(BlocDSN, MisplacedBlocksAreKeptWhereTheyStandWhenAsked)
{
    // S21.G00.40 comes straight after the establishment with no S21.G00.30 open. With mlRattacher
    // it is attached there and flagged HorsStructure, and the reading goes on to the end.
    const QStringList lignes = Debut + QStringList{u"S21.G00.40.001,'01012020'"_s, u"S21.G00.30.001,'1'"_s};
    const auto racine = TBlocDSN::DepuisLignes(lignes, {}, TBlocDSN::mlRattacher);
    const TBlocDSN &etab = *racine->BlocEnfants[0]->BlocEnfants[0]->BlocEnfants[0];
    ASSERT_EQ(Enfants(etab), QStringList({u"S21.G00.40"_s, u"S21.G00.30"_s}));
    EXPECT_TRUE(etab.BlocEnfants[0]->HorsStructure);
    EXPECT_FALSE(etab.BlocEnfants[1]->HorsStructure);
    EXPECT_EQ(racine->LnFin, lignes.size());
}

TEST(BlocDSN, FilesAreReadInTheirCodePage)
{
    QTemporaryDir dossier;
    const QString ansi = dossier.filePath(u"ansi.dsn"_s), utf8 = dossier.filePath(u"utf8.dsn"_s);
    QFile f1(ansi), f2(utf8);
    ASSERT_TRUE(f1.open(QIODevice::WriteOnly) && f2.open(QIODevice::WriteOnly));
    f1.write("S10.G00.00.001,'\xE9t\xE9'\r\nS10.G00.00.002,'X'\r\n");
    f2.write("\xEF\xBB\xBFS10.G00.00.001,'\xC3\xA9t\xC3\xA9'\n");
    f1.close();
    f2.close();
    EXPECT_EQ(TBlocDSN(ansi).Valeur(u"S10.G00.00.001"_s), u"été'"_s);
    EXPECT_EQ(TBlocDSN(ansi).Rubriques.size(), 2);
    EXPECT_EQ(TBlocDSN(utf8).Valeur(u"S10.G00.00.001"_s), u"été'"_s);

    // A byte-order mark gives the encoding; NUL bytes without one are no text to read.
    QByteArray utf16;
    // Low byte first, the order announced by the FF FE mark added in the first check.
    for (const QChar c : u"S10.G00.00.001,'été'\r\n"_s)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    EXPECT_EQ(TBlocDSN::LignesDepuisOctets("\xFF\xFE" + utf16), QStringList{u"S10.G00.00.001,'été'"_s});
    EXPECT_THROW(TBlocDSN::LignesDepuisOctets(utf16), EConvertError);

    QFile vide(dossier.filePath(u"vide.dsn"_s));
    ASSERT_TRUE(vide.open(QIODevice::WriteOnly));
    vide.close();
    EXPECT_THROW(TBlocDSN{vide.fileName()}, EListError);
    EXPECT_THROW(TBlocDSN{dossier.filePath(u"absent.dsn"_s)}, EFOpenError);
}
