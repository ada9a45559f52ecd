#include "reports/SommesRubriques.h"
#include "base/Exception.h"
#include "base/ListeEnregistrement.h"
#include "reports/EditionJournalSalaire.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace C = ColonnesLigneBulletin;

namespace {

struct TLigne
{
    int Rubrique;
    double Mt1 = 0, Mt2 = 0, Mt3 = 0, Mt4 = 0, Mt6 = 0, Mt7 = 0;
};

// Records laid out as the payslip-line table: rubrique at 6, amounts at 13 to 19.
TListeEnregistrement Liste(std::initializer_list<TLigne> Lignes)
{
    TListeEnregistrement l;
    for (const TLigne &x : Lignes) {
        QStringList &r = l.LElements(l.Ajouter());
        for (int i = 0; i < 23; ++i)
            r << QString();
        r[C::Rubrique] = QString::number(x.Rubrique);
        const auto texte = [](double V) { return QString::number(V, 'f', 4).replace(u'.', u','); };
        r[C::Mt1] = texte(x.Mt1);
        r[C::Mt2] = texte(x.Mt2);
        r[C::Mt3] = texte(x.Mt3);
        r[C::Mt4] = texte(x.Mt4);
        r[C::Mt6] = texte(x.Mt6);
        r[C::Mt7] = texte(x.Mt7);
    }
    return l;
}

// The same lines as numbers, as the pay journal reads them from the server.
TLignesMontants Montants(std::initializer_list<TLigne> Lignes)
{
    TLignesMontants l;
    for (const TLigne &x : Lignes) {
        TLigneMontants m;
        m.Rubrique = x.Rubrique;
        const double v[] = {x.Mt1, x.Mt2, x.Mt3, x.Mt4, 0, x.Mt6, x.Mt7};
        for (std::size_t i = 0; i < m.Montants.size(); ++i)
            m.Montants[i] = Currency::FromDouble(v[i]);
        l.push_back(m);
    }
    return l;
}

double D(Currency V)
{
    return V.ToDouble();
}

// The sums and first values over lines made by Fabrique, texts or numbers: both give the same.
template<class F>
void VerifierSommes(F Fabrique)
{
    const auto l = Fabrique({{100, 0, 0, 10}, {105, 0, 0, 5}, {2000, 0, 0, 7}});
    EXPECT_EQ(D(SommerFourchette(l, C::Mt3, 101, 1999)), 5);
    EXPECT_EQ(D(SommerFourchette(l, C::Mt3, 0, 9999)), 22);
    EXPECT_EQ(D(SommerRubrique(l, C::Mt3, 2000)), 7);
    EXPECT_EQ(D(SommerRubriques(l, C::Mt3, {100, 2000, 3000})), 17);
    EXPECT_EQ(D(SommerFourchette(l, C::Mt3, 3000, 3999)), 0);

    // A later contract's records that follow with a rubrique within the range are visited; a matching
    // record placed after a greater rubrique is not.
    const auto deux = Fabrique({{100, 0, 0, 1}, {300, 0, 0, 2}, {100, 0, 0, 4}, {150, 0, 0, 8}});
    EXPECT_EQ(D(SommerFourchette(deux, C::Mt3, 100, 200)), 1);
    EXPECT_EQ(D(SommerFourchette(deux, C::Mt3, 150, 300)), 8);

    // Signs apart, first non-zero values.
    const auto s = Fabrique({{6000, 0, 0, -3}, {6100, 0, 0, 0}, {6200, 0, 0, 4.5}, {6300, 0, 0, -1.25}});
    EXPECT_EQ(D(SommerPositifsFourchette(s, C::Mt3, 6000, 6999)), 4.5);
    EXPECT_EQ(D(SommerNegatifsFourchette(s, C::Mt3, 6000, 6999)), -4.25);
    EXPECT_EQ(D(PremiereValeurFourchette(s, C::Mt3, 6100, 6999)), 4.5);
    EXPECT_EQ(D(PremiereValeurRubriques(s, C::Mt3, {6100, 6300, 6200})), -1.25);
    EXPECT_EQ(D(PremiereValeurFourchettes(s, C::Mt3, {Fourchette(6100, 6100), Fourchette(6250, 6400)})),
              -1.25);

    // 2333 is in both the gross and the ceiling lists; 2100 in the gross one only, 2345 in the ceiling one.
    const auto ss = Fabrique({{2100, 10}, {2333, 100}, {2344, 0}, {2345, 1000}});
    EXPECT_EQ(D(CumulerPremieresValeursBrutSS(ss, C::Mt1)), 10 + 100);
    EXPECT_EQ(D(CumulerPremieresValeursPlafondSS(ss, C::Mt1)), 100 + 1000);
    EXPECT_EQ(RubriquesBrutSS().size(), 38);
    EXPECT_EQ(RubriquesPlafondSS().size(), 41);

    const auto vide = Fabrique({});
    EXPECT_EQ(D(SommerFourchette(vide, C::Mt3, 0, 9999)), 0);
    EXPECT_EQ(D(CumulerPremieresValeursBrutSS(vide, C::Mt1)), 0);
}

} // namespace

TEST(SommesRubriques, RangesWalkFromTheLowestRubriquePresentWhileRubriquesAscend)
{
    {
        SCOPED_TRACE("texts");
        VerifierSommes(Liste);
    }
    {
        SCOPED_TRACE("numbers");
        VerifierSommes(Montants);
    }
    auto mauvais = Liste({{100}});
    mauvais.LElements(0)[C::Mt3] = u"abc"_s;
    EXPECT_THROW(SommerFourchette(mauvais, C::Mt3, 100, 100), EConvertError);
}

TEST(GrilleJournal, CellsOfAContractFromItsLines)
{
    const auto l = Montants({
        {100, 151.67, 0, 2000},
        {500, 0, 0, 60},
        {1200, 0, 0, 300},
        {2000, 151.67, 0, 2360},
        {2100, 2360, 0, -160, 0, 300},
        {2200, 3864, 0, -40, 0, 330},
        {2561, 2360, 0, 0, 0, -383.95},
        {3100, 2360, 0, -90, 0, 140},
        {3500, 2360, 0, -25, 0, 40},
        {3600, 3864, 0, -5, 0, 8},
        {4850, 2360, 0, -33, 0, 35},
        {5000, 0, 0, -480},
        {5080, 0, 6.8},
        {5100, 0, 0, 1900},
        {5200, 0, 2.4, -20, 0, -0.5},
        {5220, 0, 0.5, -11},
        {5231, 2318.46},
        {6100, 0, 0, -50},
        {6552, 0, 0, 12},
        {6600, 0, 0, 30},
        {6900, 0, 0, -200},
        {9950, 0, 0, 0, 0, 0, 1650},
    });
    const TGrilleJournal g = CalculerGrilleJournal(l);
    const auto cell = [&g](int L, int Col) { return g[L - 1][Col - 1].ToDouble(); };
    EXPECT_EQ(cell(1, 1), 151.67);
    EXPECT_EQ(cell(1, 2), 2000);
    EXPECT_EQ(cell(1, 3), 60);
    EXPECT_EQ(cell(1, 4), 300);
    EXPECT_EQ(cell(1, 5), 2360);
    EXPECT_EQ(cell(1, 6), 0);
    EXPECT_EQ(cell(1, 9), 1900);
    // Divers +: positive lines but advances, the range before 6551 ending its walk at 6552; Divers -:
    // negative lines but advances, less the positive ones of 6551 to 6555.
    EXPECT_EQ(cell(1, 10), 30);
    EXPECT_EQ(cell(1, 11), -50 - 12);
    EXPECT_EQ(cell(1, 12), -200);
    EXPECT_EQ(cell(1, 13), 1650);
    EXPECT_EQ(cell(2, 1), 2360);
    EXPECT_EQ(cell(2, 2), 3864);
    EXPECT_EQ(cell(2, 4), 2360);
    // C.S.G. base: the first bases (none here) plus K; the withheld amount: K × (6.8 + 2.4) / 100 less the
    // lines, rounded to the ten-thousandth.
    EXPECT_EQ(cell(2, 11), 2318.46);
    EXPECT_DOUBLE_EQ(cell(3, 11), 233.2983);
    EXPECT_DOUBLE_EQ(cell(3, 12), 22.5923);
    EXPECT_EQ(cell(3, 1), -160);
    EXPECT_EQ(cell(3, 2), -40);
    EXPECT_EQ(cell(3, 4), -90);
    EXPECT_EQ(cell(3, 13), -480);
    EXPECT_EQ(cell(4, 1), 300);
    EXPECT_EQ(cell(4, 2), 330);
    EXPECT_EQ(cell(4, 4), 140);
    EXPECT_EQ(cell(4, 11), 0.5);
    // The bases line holds bases: the provident columns' first line's base, and the reductions' base,
    // never an employee's or an employer's amount; the deductions lines sum the range's amounts.
    EXPECT_EQ(cell(2, 6), 2360);
    EXPECT_EQ(cell(2, 9), 2360);
    EXPECT_EQ(cell(2, 13), 2360);
    EXPECT_EQ(cell(3, 6), -30);
    EXPECT_EQ(cell(4, 6), 48);
    EXPECT_EQ(cell(3, 9), -33);
    EXPECT_EQ(cell(4, 9), 35);

    // No line: every cell empty.
    const TGrilleJournal vide = CalculerGrilleJournal(TLignesMontants());
    for (const auto &ligne : vide)
        for (Currency c : ligne)
            EXPECT_EQ(c, Currency());
    // Headings with single spaces: the export's header is made from them.
    for (int ligne = 1; ligne <= 4; ++ligne)
        for (int c = 1; c <= 13; ++c)
            EXPECT_FALSE(EnteteCelluleJournal(ligne, c).contains(u"  "_s)) << ligne << " " << c;
    EXPECT_EQ(EnteteCelluleJournal(2, 9), u"Prev. C"_s);
    EXPECT_EQ(LegendeLigneJournal(3), u"Retenues salariales"_s);
}
