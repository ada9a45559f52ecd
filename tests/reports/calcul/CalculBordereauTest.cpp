#include "reports/calcul/CalculBordereau.h"

#include "base/Exception.h"
#include "tests/reports/calcul/LignesBulletinEssai.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using namespace LignesBulletin;

namespace {

// One contract of the synthetic dossier.
struct TContrat
{
    int Id;
    int Etab = 1;
    QString PP = u"ZZ"_s;
    QString Regime = u""_s;
    QString Dispositif = u""_s;
    QString Nature = u"01"_s;
    QString TypeExo = u""_s;
    QString RisqueMal = u""_s;
};

std::unique_ptr<TDataSet> Contrats(const std::vector<TContrat> &Liste)
{
    QList<QVariantList> rangs;
    for (const TContrat &c : Liste)
        rangs << QVariantList{c.Id,      c.Etab,       10,       c.PP,        u""_s, c.Regime,
                              c.TypeExo, c.Dispositif, c.Nature, c.RisqueMal, u""_s};
    return Table({u"CTT_ID"_s, u"ETAB_ID"_s, u"SAL_ID"_s, u"PP_CODE"_s, u"PC_CODE"_s,
                  u"CTT_CPLT_REGIME_OBLIG"_s, u"CTT_TYPE_EXO"_s, u"CTT_DISPOSITIF_PUBLIC"_s,
                  u"CTT_NATURE_CONTRAT"_s, u"CTT_RISQUE_REGIME_MAL"_s, u"CTT_RISQUE_REGIME_VIEILL"_s},
                 rangs);
}

// Paris (1) and Strasbourg (2), indexed on ETAB_ID and standing on the first.
std::unique_ptr<TDataSet> Etablissements()
{
    return Table({u"ETAB_ID"_s, u"ETAB_CODE_POSTAL"_s, u"ETAB_CODE_INSEE"_s},
                 {{1, u"75001"_s, u"75101"_s}, {2, u"67000"_s, u"67482"_s}}, u"ETAB_ID"_s);
}

struct TLigneBordereau
{
    double Base, TauxSal, TauxPat, TauxDecl, MontantSal, MontantPat;
    QString Insee = {};
    bool operator==(const TLigneBordereau &) const = default;
};

std::ostream &operator<<(std::ostream &os, const TLigneBordereau &l)
{
    return os << "{" << l.Base << ", " << l.TauxSal << ", " << l.TauxPat << ", " << l.TauxDecl << ", "
              << l.MontantSal << ", " << l.MontantPat << ", \"" << l.Insee.toStdString() << "\"}";
}

// The slip lines by "CTP/qualifier/contract/rubrique".
using TBordereau = std::map<std::string, TLigneBordereau>;

TBordereau Lire(TDataSet *Resultat)
{
    TBordereau b;
    for (Resultat->First(); !Resultat->Eof(); Resultat->Next()) {
        auto v = [&](const char16_t *Nom) {
            return Resultat->FieldByName(QString::fromUtf16(Nom))->AsFloat();
        };
        const QString cle = u"%1/%2/%3/%4"_s.arg(
            Resultat->FieldByName(u"CTP"_s)->AsString(), Resultat->FieldByName(u"QUALIF"_s)->AsString(),
            Resultat->FieldByName(u"CTT_ID"_s)->AsString(), Resultat->FieldByName(u"RUB_ID"_s)->AsString());
        b[cle.toStdString()] = {v(u"BASE"),
                                v(u"TAUX_SAL"),
                                v(u"TAUX_PAT"),
                                v(u"TAUX_DECL"),
                                v(u"MONTANT_SAL"),
                                v(u"MONTANT_PAT"),
                                Resultat->FieldByName(u"INSEE"_s)->AsString()};
    }
    return b;
}

struct TEssai
{
    std::vector<TContrat> ListeContrats;
    std::vector<TLigne> ListeLignes;
    double Effectif = 10;
    int Annee = 2024, Mois = 5;
    int EtabCourant = 1;
};

TBordereau Calculer(const TEssai &E, TCalculBordereau &Calcul)
{
    auto ctt = Contrats(E.ListeContrats);
    auto etab = Etablissements();
    etab->FindKey({E.EtabCourant});
    auto sal = Table({u"SAL_ID"_s}, {{10}});
    auto bull = Lignes(E.ListeLignes);
    auto resultat = Calcul.Calculer(nullptr, nullptr, etab.get(), sal.get(), ctt.get(), bull.get(), E.Annee,
                                    E.Mois, E.Effectif);
    EXPECT_FALSE(bull->Filtered());
    return Lire(resultat.get());
}

TBordereau Calculer(const TEssai &E)
{
    TCalculBordereau calcul;
    return Calculer(E, calcul);
}

// A line with the standard amounts of the rubrique: base, rates and amounts.
const std::map<int, double> Cotisation{{1, 3000}, {2, 6.9}, {3, 207}, {5, 8.55}, {6, 256.5}};

} // namespace

TEST(CalculBordereau, LignesDUnContratOrdinaire)
{
    TEssai e;
    e.ListeContrats = {{1}, {2}};
    e.ListeLignes = {
        {1, u"202405"_s, 2100, Cotisation},
        {1, u"202405"_s, 2140, {{1, 1000}, {2, 1}, {3, 10}, {5, 2}, {6, 20}}},
        {1, u"202405"_s, 5202, {{1, 500}, {6, 12.5}}},
        {1, u"202405"_s, 5222, {{1, 50}, {6, 5}}},
        {1, u"202405"_s, 2170, {{1, 100}, {6, 2}}},
        {1, u"202405"_s, 2172, {{1, 100}, {6, 3}}},
        {1, u"202405"_s, 2104, {{2, 5}, {5, 5}}}, // rates alone give no line
        {1, u"202405"_s, 4996, {{1, 300}, {2, 10}, {3, 30}}},
        {1, u"202405"_s, 371, {{3, 20}}},
        // Contract 3 is not in the contract table: its lines are not looked at.
        {3, u"202405"_s, 2100, Cotisation},
    };
    const TBordereau attendu{
        {"100/920/1/2100", {3000, 6.9, 8.55, 0, 207, 256.5}},
        {"100/920/1/2140", {1000, 1, 2, 3, 10, 20}},
        {"060/920/1/5202", {500, 0, 0, 0, 0, -12.5}},
        {"060/920/1/5222", {50, 0, 0, 0, 0, -5}},
        {"900/921/1/2170", {100, 0, 0, 0, 0, 2, u"75101"_s}},
        {"901/921/1/2172", {100, 0, 0, 0, 0, 3, u"75101"_s}},
        {"003/921/1/4996", {280, 0, 10, 0, 32, 0}},
        {"096/921/1/371", {20, 0, 10, 0, 0, -2}},
    };
    EXPECT_EQ(Calculer(e), attendu);
}

TEST(CalculBordereau, LaPeriodeEtLesEtablissementsDesLignes)
{
    TEssai e;
    // Contract 1 in Strasbourg while the table stands on Paris; contract 2's establishment is unknown.
    e.ListeContrats = {{1, 2}, {2, 9}};
    e.ListeLignes = {
        {1, u"202402"_s, 2170, {{1, 100}, {6, 2}}}, {1, u"202402"_s, 2172, {{1, 100}, {6, 3}}},
        {2, u"202402"_s, 2172, {{1, 100}, {6, 3}}}, {2, u"202402"_s, 5083, {{1, 10}, {6, 1}}},
        {2, u"202402"_s, 5222, {{1, 50}, {6, 5}}},
    };
    e.Annee = 2024;
    e.Mois = 2;
    auto ctt = Contrats(e.ListeContrats);
    auto etab = Etablissements();
    auto sal = Table({u"SAL_ID"_s}, {{10}});
    auto bull = Lignes(e.ListeLignes);
    TCalculBordereau calcul;
    auto r = calcul.Calculer(nullptr, nullptr, etab.get(), sal.get(), ctt.get(), bull.get(), 2024, 2, 3);
    const TBordereau attendu{
        {"900/921/1/2170", {100, 0, 0, 0, 0, 2, u"75101"_s}},
        {"901/921/1/2172", {100, 0, 0, 0, 0, 3, u"67482"_s}},
        {"901/921/2/2172", {100, 0, 0, 0, 0, 3, u""_s}},
        // F1[5083] is not 0 for contract 2: 5222 goes to CTP 070.
        {"070/920/2/5083", {10, 0, 0, 0, 0, -1}},
        {"070/920/2/5222", {50, 0, 0, 0, 0, -5}},
    };
    EXPECT_EQ(Lire(r.get()), attendu);
    for (r->First(); !r->Eof(); r->Next()) {
        EXPECT_EQ(r->FieldByName(u"DATE"_s)->AsString(), u"202402"_s);
        EXPECT_EQ(r->FieldByName(u"ETAB_ID"_s)->AsInteger(),
                  r->FieldByName(u"CTT_ID"_s)->AsInteger() == 1 ? 2 : 9);
    }
    // The caller's filter of the payslip lines holds.
    bull->SetFilter(u"RUB_ID <> 5222"_s);
    bull->SetFiltered(true);
    auto filtre = calcul.Calculer(nullptr, nullptr, etab.get(), sal.get(), ctt.get(), bull.get(), 2024, 2, 3);
    EXPECT_FALSE(Lire(filtre.get()).contains("070/920/2/5222"));
    EXPECT_EQ(Lire(filtre.get()).size(), 4u);
    EXPECT_EQ(bull->Filter(), u"RUB_ID <> 5222"_s);
    // The object starts afresh on a second call.
    EXPECT_TRUE(Calculer({{{1}}, {}}, calcul).empty());
}

TEST(CalculBordereau, DispositifPublicEtRegimes01Ou03)
{
    TEssai e;
    e.ListeContrats = {
        {1, 1, u"A1"_s, u"01"_s, u"64"_s}, {2, 1, u"A1"_s, u"01"_s}, {3, 1, u"A1"_s, u""_s, u"81"_s}};
    // X = F1[2100] - F1[4995] = 1234.5678, written with two decimals.
    for (int c : {1, 2, 3}) {
        e.ListeLignes.push_back(
            {c, u"202405"_s, 2100, {{1, 3234.5678}, {2, 6.9}, {3, 223.18}, {5, 8.55}, {6, 276.55}}});
        e.ListeLignes.push_back({c, u"202405"_s, 4995, {{1, 2000}}});
    }
    const TBordereau b = Calculer(e);
    // Contract 2 (A1, regime 01, no public scheme): the mapping gives 727920, which no rule asks for.
    for (const auto &[cle, ligne] : b)
        EXPECT_FALSE(cle.substr(8).starts_with("2/")) << cle;
    // Contract 1: prorated lines under CTP 100 and the S9 lines under 727.
    EXPECT_EQ(b.at("100/920/1/2100"), (TLigneBordereau{1234.57, 6.9, 8.55, 0, 85.1853, 105.5557}));
    EXPECT_EQ(b.at("100/920/1/2144"), (TLigneBordereau{1234.57, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b.at("727/920/1/2100"), (TLigneBordereau{2000, 6.9, 8.55, 0, 138, 171}));
    EXPECT_EQ(b.at("727/920/1/2160"), (TLigneBordereau{2000, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b.at("772/920/1/2606"), (TLigneBordereau{1234.57, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b.at("423/920/1/2606"), (TLigneBordereau{2000, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(b.contains("726/920/1/2100"));
    // Contract 3 (public scheme, no regime 01 or 03): S7 under 726, employer share only.
    EXPECT_EQ(b.at("726/920/3/2100"), (TLigneBordereau{2000, 0, 8.55, 0, 0, 171}));
    EXPECT_FALSE(b.contains("727/920/3/2100"));
    int lignes100 = 0;
    for (const auto &[cle, ligne] : b)
        lignes100 += cle.starts_with("100/");
    EXPECT_EQ(lignes100, 10);
}

TEST(CalculBordereau, DispositifPublicSansProrataNiLignesMappees)
{
    TEssai e;
    e.ListeContrats = {{1, 1, u"ZZ"_s, u""_s, u"65"_s}};
    e.ListeLignes = {
        {1, u"202405"_s, 2100, Cotisation},
        {1, u"202405"_s, 2104, Cotisation},
        {1, u"202405"_s, 4995, {{1, 3000}}},
        // Row of 2105: its prorated line is added for a negative base as well.
        {1, u"202405"_s, 2105, {{1, -100}, {2, 1}, {5, 2}}},
    };
    const TBordereau b = Calculer(e);
    EXPECT_EQ(b.at("381/920/1/2105"), (TLigneBordereau{-100, 1, 2, 0, -1, -2}));
    // X is 0: neither the prorated lines of CTP 100 nor its mapped rubriques.
    for (const auto &[cle, ligne] : b) {
        EXPECT_FALSE(cle.starts_with("100/")) << cle;
        EXPECT_FALSE(cle.starts_with("772/")) << cle;
    }
    // The lines on the base of 4995 do not depend on X.
    EXPECT_EQ(b.at("726/920/1/2100"), (TLigneBordereau{3000, 0, 8.55, 0, 0, 256.5}));
    EXPECT_EQ(b.at("423/920/1/2606"), (TLigneBordereau{3000, 0, 0, 0, 0, 0}));
}

// A payslip and its regularisation in one month each carry a rubrique's rate: the slip line takes the
// rate once and adds the bases and amounts, so that the lines computed from the rates (public scheme,
// prorated) are those of the summed bases at that rate. Hand-computed: 2 550 x 6.9 % = 175.95,
// 2 550 x 8.55 % = 218.025, (3 800 - 2 550) x 6.9 % = 86.25; rates that changed between the two
// payslips give the rate their amounts carry: (138 + 35) / 2 500 = 6.92 %.
TEST(CalculBordereau, UnBulletinEtSaRegularisationDansLeMois)
{
    TEssai e;
    // 1: ordinary; 2: public scheme with regime 01; 3: public scheme without regime; 4: rates that
    // changed.
    e.ListeContrats = {{1}, {2, 1, u"A1"_s, u"01"_s, u"64"_s}, {3, 1, u"A1"_s, u""_s, u"81"_s}, {4}};
    for (const QString &regul : {QString(), u"202405"_s}) {
        const bool r = !regul.isEmpty();
        e.ListeLignes.push_back(
            {1,
             u"202405"_s,
             2100,
             {{1, r ? 550 : 2000}, {2, 6.9}, {3, r ? 37.95 : 138}, {5, 8.55}, {6, r ? 47.025 : 171}},
             regul});
        e.ListeLignes.push_back({1, u"202405"_s, 2140, {{1, 500}, {2, 1}, {3, 5}, {5, 2}, {6, 10}}, regul});
        e.ListeLignes.push_back({1, u"202405"_s, 4920, {{1, 100}, {5, 1}, {6, 1}}, regul});
        for (int c : {2, 3}) {
            e.ListeLignes.push_back(
                {c,
                 u"202405"_s,
                 2100,
                 {{1, r ? 800 : 3000}, {2, 6.9}, {3, r ? 55.2 : 207}, {5, 8.55}, {6, r ? 68.4 : 256.5}},
                 regul});
            e.ListeLignes.push_back({c, u"202405"_s, 4995, {{1, r ? 550 : 2000}}, regul});
            e.ListeLignes.push_back(
                {c, u"202405"_s, 2606, {{1, r ? 550 : 2000}, {2, 0.75}, {5, 2.1}}, regul});
        }
        e.ListeLignes.push_back(
            {4,
             u"202405"_s,
             2100,
             {{1, r ? 500 : 2000}, {2, r ? 7 : 6.9}, {3, r ? 35 : 138}, {5, 8.55}, {6, r ? 42.75 : 171}},
             regul});
    }
    const TBordereau b = Calculer(e);
    const TBordereau attendu{
        // Standard and declared-rate forms.
        {"100/920/1/2100", {2550, 6.9, 8.55, 0, 175.95, 218.025}},
        {"100/920/1/2140", {1000, 1, 2, 3, 10, 20}},
        // A rate compared with 1 is the line's rate, not twice it.
        {"971/920/1/4920", {200, 0, 1, 0, 0, 2}},
        // Public scheme: S9, S5 and the prorated P1 on the summed bases, S7 for the contract without
        // regime.
        {"727/920/2/2100", {2550, 6.9, 8.55, 0, 175.95, 218.025}},
        {"423/920/2/2606", {2550, 0.75, 2.1, 0, 19.125, 53.55}},
        {"100/920/2/2100", {1250, 6.9, 8.55, 0, 86.25, 106.875}},
        {"726/920/3/2100", {2550, 0, 8.55, 0, 0, 218.025}},
        {"423/920/3/2606", {2550, 0.75, 2.1, 0, 19.125, 53.55}},
        {"100/920/3/2100", {1250, 6.9, 8.55, 0, 86.25, 106.875}},
        {"100/920/4/2100", {2500, 6.92, 8.55, 0, 173, 213.75}},
    };
    for (const auto &[cle, ligne] : attendu) {
        ASSERT_TRUE(b.contains(cle)) << cle;
        EXPECT_EQ(b.at(cle), ligne) << cle;
    }
}

TEST(CalculBordereau, Nature80EtExonerationType17)
{
    for (const auto &[nature, exo] : {std::pair{u"80"_s, u""_s}, std::pair{u"01"_s, u"17"_s}}) {
        TEssai e;
        TContrat c{1};
        c.Nature = nature;
        c.TypeExo = exo;
        e.ListeContrats = {c};
        e.ListeLignes = {
            {1, u"202405"_s, 2100, Cotisation},
            {1, u"202405"_s, 2124, Cotisation},
            {1, u"202405"_s, 2140, {{1, 1000}, {2, 1}, {3, 10}, {5, 2}, {6, 20}}},
            {1, u"202405"_s, 2200, Cotisation},
        };
        const TBordereau attendu{
            {"863/920/1/2100", {3000, 6.9, 8.55, 0, 207, 256.5}},
            {"863/920/1/2124", {3000, 6.9, 8.55, 0, 207, 256.5}},
            {"863/920/1/2140", {1000, 1, 2, 3, 10, 20}},
            {"863/921/1/2200", {3000, 6.9, 8.55, 0, 207, 256.5}},
            // 2124 is also asked by the rule of CTP 432, which the mapping does not name for it.
        };
        EXPECT_EQ(Calculer(e), attendu) << nature.toStdString() << exo.toStdString();
    }
}

TEST(CalculBordereau, EffectifDeCinquanteEtPlus)
{
    TEssai e;
    e.ListeContrats = {{1}};
    e.ListeLignes = {
        {1, u"202405"_s, 2215, {{1, 100}, {6, 1}}},
        {1, u"202405"_s, 2218, {{1, 100}, {6, 3}}},
        {1, u"202405"_s, 2220, {{1, 100}, {6, 2}}},
    };
    e.Effectif = 50;
    EXPECT_EQ(Calculer(e), (TBordereau{{"236/920/1/2215", {100, 0, 0, 0, 0, 1}},
                                       {"236/920/1/2218", {100, 0, 0, 0, 0, 3}},
                                       {"236/920/1/2220", {100, 0, 0, 0, 0, 2}}}));
    for (double effectif : {49.99, -3.0}) {
        e.Effectif = effectif;
        EXPECT_EQ(Calculer(e), (TBordereau{{"332/921/1/2220", {100, 0, 0, 0, 0, 2}}})) << effectif;
    }
}

TEST(CalculBordereau, AlsaceMoselleEtTauxDeLaLigne4920)
{
    TEssai e;
    e.ListeContrats = {{1}};
    e.ListeLignes = {
        {1, u"202405"_s, 4920, {{1, 100}, {5, 1}, {6, 1}}},
        {1, u"202405"_s, 4921, {{1, 100}, {2, 1.5}, {3, 1.5}}},
    };
    EXPECT_EQ(Calculer(e), (TBordereau{{"971/920/1/4920", {100, 0, 1, 0, 0, 1}},
                                       {"992/920/1/4921", {100, 1.5, 0, 0, 1.5, 0}}}));
    e.EtabCourant = 2;
    e.ListeLignes[0].Mt[5] = 1.5;
    EXPECT_EQ(Calculer(e), (TBordereau{{"959/920/1/4920", {100, 0, 1.5, 0, 0, 1}},
                                       {"993/920/1/4921", {100, 1.5, 0, 0, 1.5, 0}}}));
}

TEST(CalculBordereau, RisqueRegime140)
{
    TEssai e;
    TContrat c{1};
    c.RisqueMal = u"140"_s;
    e.ListeContrats = {c};
    e.ListeLignes = {{1, u"202405"_s, 2561, {{1, 100}, {6, 4}}}, {1, u"202405"_s, 2571, {{1, 100}, {6, 5}}}};
    const TBordereau b = Calculer(e);
    EXPECT_TRUE(b.contains("085/921/1/2561"));
    EXPECT_TRUE(b.contains("384/921/1/2571"));
    e.ListeContrats[0].RisqueMal = u""_s;
    const TBordereau sans = Calculer(e);
    EXPECT_FALSE(sans.contains("085/921/1/2561"));
    EXPECT_FALSE(sans.contains("384/921/1/2571"));
}

namespace {

// The first formula of the first rule does not convert.
class TCalculBordereauIllisible : public TCalculBordereau
{
protected:
    Currency CalculerFormule(const QString &Formule) override
    {
        if (Formule == u"F1[4996]-F3[371]"_s)
            throw EConvertError(u"'X' n'est pas une valeur correcte"_s);
        return TCalculBordereau::CalculerFormule(Formule);
    }
};

} // namespace

TEST(CalculBordereau, UneErreurDeConversionNommeLaLigne)
{
    TEssai e;
    e.ListeContrats = {{1}};
    e.ListeLignes = {{1, u"202405"_s, 4996, {{1, 300}}}};
    TCalculBordereauIllisible calcul;
    try {
        Calculer(e, calcul);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &x) {
        EXPECT_EQ(x.Message(),
                  u"CTP : 003 | Qualifiant : 921 | Rubrique : 4996 | Formule : F1[4996]-F3[371] | "
                  "Erreur : 'X' n'est pas une valeur correcte"_s);
    }
    // A month outside the year fails before any line.
    auto ctt = Contrats({{1}});
    auto etab = Etablissements();
    auto sal = Table({u"SAL_ID"_s}, {{10}});
    auto bull = Lignes({});
    EXPECT_THROW(calcul.Calculer(nullptr, nullptr, etab.get(), sal.get(), ctt.get(), bull.get(), 2024, 13, 1),
                 Exception);
}

TEST(CalculBordereau, LesRegles)
{
    EXPECT_EQ(TCalculBordereauAbstrait::NombreRegles(), 245);
    auto t = TCalculBordereau::CreerTableResultat();
    QStringList champs;
    for (int i = 0; i < t->FieldCount(); ++i)
        champs << t->Fields(i)->FieldName();
    EXPECT_EQ(champs.join(u';'),
              u"CTP;QUALIF;CTT_ID;ETAB_ID;RUB_ID;DATE;INSEE;BASE;TAUX_SAL;TAUX_PAT;TAUX_DECL;"
              "MONTANT_SAL;MONTANT_PAT"_s);
    EXPECT_EQ(t->IndexName(), u"Primary"_s);
}

namespace {

// Every rule run with every rubrique present and every formula worth 5: the rubriques the rules ask
// about and those the terms of their formulas name.
class TCalculBordereauEspion : public TCalculBordereauAbstrait
{
public:
    TCalculBordereauEspion(TDataSet *Ctt, TDataSet *Etab, double Effectif)
        : FCtt(Ctt)
        , FEtab(Etab)
        , FEffectif(Effectif)
    {}
    QSet<int> Lues;

protected:
    void AjouterLigne(const QString &, const QString &, int Rubrique, const QString &Base,
                      const QString &TauxSal, const QString &TauxPat, const QString &TauxDecl,
                      const QString &MontantSal, const QString &MontantPat) override
    {
        Lues.insert(Rubrique);
        for (const QString *f : {&Base, &TauxSal, &TauxPat, &TauxDecl, &MontantSal, &MontantPat})
            CalculerFormule(*f);
    }
    TDataSet *GetTableCtt() override { return FCtt; }
    TDataSet *GetTableEtab() override { return FEtab; }
    double GetEffectif() override { return FEffectif; }
    Currency CalculerFormule(const QString &Formule) override
    {
        static const QRegularExpression terme(u"[Ff]\\d+\\[(\\d+)(?::(\\d+))?"_s);
        for (const auto &m : terme.globalMatch(Formule)) {
            const int premiere = m.captured(1).toInt();
            const int derniere = m.captured(2).isEmpty() ? premiere : m.captured(2).toInt();
            for (int r = premiere; r <= derniere; ++r)
                Lues.insert(r);
        }
        return Currency::FromDouble(5);
    }
    bool RubriqueSansLigne(int Rubrique) override
    {
        Lues.insert(Rubrique);
        return false;
    }

private:
    TDataSet *FCtt;
    TDataSet *FEtab;
    double FEffectif;
};

} // namespace

// Lines of other rubriques may be left out before the computation only if no rule, under any of its
// conditions, reads them.
TEST(CalculBordereau, LesRubriquesLuesCouvrentToutesLesRegles)
{
    TContrat publicRegime{1};
    publicRegime.Dispositif = u"64"_s;
    publicRegime.Regime = u"01"_s;
    TContrat publicSeul{2};
    publicSeul.Dispositif = u"81"_s;
    TContrat nature80{3};
    nature80.Nature = u"80"_s;
    TContrat exo17{4};
    exo17.TypeExo = u"17"_s;
    TContrat risque140{5};
    risque140.RisqueMal = u"140"_s;
    auto ctt = Contrats({{6}, publicRegime, publicSeul, nature80, exo17, risque140});
    auto etab = Etablissements();
    QSet<int> lues;
    for (const int e : {1, 2})
        for (const double effectif : {10.0, 60.0})
            for (ctt->First(); !ctt->Eof(); ctt->Next()) {
                etab->FindKey({e});
                TCalculBordereauEspion espion(ctt.get(), etab.get(), effectif);
                espion.CalculerRegles();
                lues |= espion.Lues;
            }
    const QSet<int> connues = TCalculBordereauAbstrait::RubriquesLues();
    QList<int> oubliees = (lues - connues).values();
    std::sort(oubliees.begin(), oubliees.end());
    QString liste;
    for (const int r : oubliees)
        liste += QString::number(r) + u' ';
    EXPECT_TRUE(oubliees.isEmpty()) << "read but not listed: " << liste.toStdString();
    // Nothing more than what some rule reads: a line left out is always one no rule looks at.
    EXPECT_EQ(lues, connues);
}
