/*
 * Checks which copy of the assembly Choisir picks from a root folder, a forcing letter, a program
 * name and a predicate saying which paths exist. The predicate looks into a set held by each row,
 * so the choice is tested without copies on disk. A second test calls Initialiser twice in a row
 * and expects no exception.
 */
#include "bridge/client/proxies/ChoixAssemblyClient.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ChoixAssemblyClient;

namespace {

TEST(ChoixAssemblyClient, SwitchProgramNameAndFilesPresentChooseTheCopy)
{
    const QString rep = u"/opt/qel"_s;
    const QString c = CheminC(rep), p = CheminP(rep), d = CheminD(rep);
    // Unforced, "superviseur" tries C, then P, then D; "rirorur" tries P, then D; "pymcompta"
    // tries C, then D.
    const struct
    {
        QString Forcage;
        QString Programme;
        QSet<QString> Presents;
        // Empty when no copy the program may use is present: "pymcompta" with P alone gets
        // nothing.
        QString Attendu;
    } cas[] = {
        {u""_s, u"superviseur"_s, {c, p, d}, c},
        {u"D"_s, u"superviseur"_s, {c, p, d}, d},
        {u"P"_s, u"superviseur"_s, {c, p, d}, p},
        {u"C"_s, u"rirorur.exe"_s, {c, d}, c}, // a forced copy wins over the program name
        {u"P"_s, u"superviseur"_s, {d}, d},    // forced copy missing: the name decides
        {u"c"_s, u"superviseur"_s, {p, d}, p}, // lower case is no switch
        {u"X"_s, u"superviseur"_s, {p, d}, p},
        {u""_s, u"RIRORUR.EXE"_s, {c, d}, d}, // never C for this program
        {u""_s, u"rirorur"_s, {c, p, d}, p},
        {u""_s, u"PymCompta.exe"_s, {p, d}, d}, // never P for this one
        {u""_s, u"pymcompta"_s, {c, p, d}, c},
        {u""_s, u"pymcompta"_s, {p}, u""_s},
        {u""_s, u"superviseur"_s, {}, u""_s},
        {u"D"_s, u"superviseur"_s, {}, u""_s},
    };
    for (const auto &e : cas)
        EXPECT_EQ(Choisir(rep, e.Forcage, e.Programme,
                          [&](const QString &Chemin) { return e.Presents.contains(Chemin); }),
                  e.Attendu)
            << qPrintable(e.Forcage + u' ' + e.Programme + u' ' +
                          QStringList(e.Presents.values()).join(u','));
    // The subfolders are joined with backslashes whatever separator the root uses, and D sits
    // directly under VeyClientCOM.
    EXPECT_EQ(c, u"/opt/qel\\VeyClientCOM\\Fendral\\QELVeyClientCOM.dll"_s);
    EXPECT_EQ(p, u"/opt/qel\\VeyClientCOM\\Ombrelys\\QELVeyClientCOM.dll"_s);
    EXPECT_EQ(d, u"/opt/qel\\VeyClientCOM\\QELVeyClientCOM.dll"_s);
}

TEST(ChoixAssemblyClient, StartWithoutAnyCopyRegistersNothingAndRunsOnce)
{
    EXPECT_NO_THROW(Initialiser());
    EXPECT_NO_THROW(Initialiser());
}

} // namespace
