/*
 * Checks the table that gives a number for a rubrique, a code and a regime, first as raw data and
 * then through TRubriquesBordereaux. The raw keys have the form rubrique_code_regime, where DEFAUT
 * stands for any code or any regime. The first test verifies the counts and the symmetry of those
 * keys, and the second the order in which a lookup falls back on them.
 */
#include "reports/calcul/MappingRubriquesBordereaux.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The table's data as the library carries it.
QHash<QString, int> Contenu()
{
    QHash<QString, int> t;
    QFile f(u":/reports/calcul/MappingRubriquesBordereaux.txt"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    while (!f.atEnd()) {
        const QString ligne = QString::fromUtf8(f.readLine()).trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u'#'))
            continue;
        const QStringList champs = ligne.split(u';');
        EXPECT_EQ(champs.size(), 2) << ligne.toStdString();
        // Checked before the insertion, because QHash::insert would silently replace the first
        // value and hide a duplicate key.
        EXPECT_FALSE(t.contains(champs[0])) << "twice: " << ligne.toStdString();
        t.insert(champs[0], champs[1].toInt());
    }
    return t;
}

} // namespace

TEST(MappingBordereaux, EtendueEtInvariantsDuContenu)
{
    const QHash<QString, int> t = Contenu();
    EXPECT_EQ(t.size(), 1945);
    EXPECT_EQ(TRubriquesBordereaux::NombreEntrees(), 1945);

    QSet<int> rubriques;
    QSet<QString> codes;
    QSet<int> valeurs;
    int valeurs920 = 0;
    for (auto it = t.cbegin(); it != t.cend(); ++it) {
        // The three parts are indexed below, so a key of another shape ends the test here.
        const QStringList p = it.key().split(u'_');
        ASSERT_EQ(p.size(), 3) << it.key().toStdString();
        rubriques.insert(p[0].toInt());
        // The number must be written plainly, as lookups compare text: "0371" would come back as
        // "371" and fail.
        EXPECT_EQ(QString::number(p[0].toInt()), p[0]);
        if (p[1] != u"DEFAUT"_s)
            codes.insert(p[1]);
        EXPECT_TRUE(p[2] == u"01"_s || p[2] == u"03"_s || p[2] == u"DEFAUT"_s) << it.key().toStdString();
        valeurs.insert(it.value());
        valeurs920 += it.value() == 920;
        // The last three digits are the qualifier: 727920 gives 920 and 96921 gives 921. A value
        // that toInt could not read is 0 and fails here too.
        const int qualif = it.value() % 1000;
        EXPECT_TRUE(qualif == 920 || qualif == 921) << it.key().toStdString();
        // Regime 01 has its twin 03 of the same value, and every code its key for any regime.
        if (p[2] == u"01"_s) {
            // The -1 returned for a missing twin equals no valid value, so absence fails as well
            // as a difference.
            EXPECT_EQ(t.value(p[0] + u'_' + p[1] + u"_03"_s, -1), it.value()) << it.key().toStdString();
        }
        if (p[2] == u"03"_s) {
            EXPECT_TRUE(t.contains(p[0] + u'_' + p[1] + u"_01"_s)) << it.key().toStdString();
        }
        EXPECT_TRUE(t.contains(p[0] + u'_' + p[1] + u"_DEFAUT"_s)) << it.key().toStdString();
        if (p[1] == u"DEFAUT"_s) {
            EXPECT_EQ(p[2], u"DEFAUT"_s);
        }
    }
    EXPECT_EQ(rubriques.size(), 253);
    EXPECT_EQ(*std::min_element(rubriques.cbegin(), rubriques.cend()), 371);
    EXPECT_EQ(*std::max_element(rubriques.cbegin(), rubriques.cend()), 7621);
    EXPECT_EQ(std::count_if(rubriques.cbegin(), rubriques.cend(), [](int r) { return r > 5000; }), 26);
    EXPECT_EQ(codes.size(), 250);
    EXPECT_EQ(valeurs.size(), 245);
    EXPECT_EQ(valeurs920, 16);
}

TEST(MappingBordereaux, RecherchesEtRepli)
{
    struct Cas
    {
        QString Rub, PP, Regime;
        int Attendu;
    };
    // A lookup tries the full key, then the code for any regime, then the rubrique's default. For
    // 2100, A1 with 01 gives 727920, A1 with 02 gives 726920 and the unknown ZZZ gives 100920.
    // Case and spaces count: a1 is unknown, and " 2100" finds nothing. Without a default, as for
    // 2104 with ZZZ, the result is 0.
    const Cas cas[] = {
        {u"2100"_s, u"A1"_s, u"01"_s, 727920},   {u"2100"_s, u"A1"_s, u"03"_s, 727920},
        {u"2100"_s, u"A1"_s, u""_s, 726920},     {u"2100"_s, u"A1"_s, u"02"_s, 726920},
        {u"2100"_s, u"ZZZ"_s, u"01"_s, 100920},  {u"2100"_s, u"a1"_s, u"01"_s, 100920},
        {u"2100"_s, u""_s, u""_s, 100920},       {u"2100"_s, u"G1ER"_s, u"01"_s, 164920},
        {u"2100"_s, u"AUA4"_s, u"03"_s, 727920}, {u"2100"_s, u"JOCT"_s, u"01"_s, 628920},
        {u"2104"_s, u"ZZZ"_s, u""_s, 0},         {u"2104"_s, u"CCCT"_s, u""_s, 100920},
        {u"2128"_s, u"A1"_s, u"01"_s, 0},        {u"2132"_s, u"A9H"_s, u""_s, 128920},
        {u"2143"_s, u"A1"_s, u""_s, 0},          {u"2144"_s, u"A18"_s, u"01"_s, 703920},
        {u"2144"_s, u"A18"_s, u"04"_s, 701920},  {u"5222"_s, u"A1"_s, u"01"_s, 0},
        {u"2103"_s, u"V1"_s, u"01"_s, 300920},   {u"2103"_s, u"V1"_s, u"99"_s, 920},
        {u"2103"_s, u"A1"_s, u"01"_s, 300920},   {u"371"_s, u"A1"_s, u"01"_s, 96921},
        {u"2567"_s, u"X"_s, u""_s, 3921},        {u"7621"_s, u"X"_s, u""_s, 994921},
        {u" 2100"_s, u"A1"_s, u"01"_s, 0},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TRubriquesBordereaux::TrouverCtpRubrique(c.Rub, c.PP, c.Regime), c.Attendu)
            << c.Rub.toStdString() << "_" << c.PP.toStdString() << "_" << c.Regime.toStdString();
}
