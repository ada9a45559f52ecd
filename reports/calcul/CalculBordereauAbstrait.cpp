/*
 * Decides which lines one contract gets on the contribution slip by running a fixed table of rules
 * in order. Each rule is first tested against the contract, the establishment or the headcount,
 * then either handled as a special case or expanded into one line per rubrique. Lines leave
 * through AjouterLigne as formula texts; the derived class evaluates them and also supplies
 * CalculerFormule, the headcount and the two tables. Those tables must stand on the right records
 * before CalculerRegles starts, because the tests read the current record at each call. A rubrique
 * named in a formula must also be in RubriquesLues.
 */
#include "reports/calcul/CalculBordereauAbstrait.h"

#include "base/Conversions.h"
#include "platform/dataset/DataSet.h"
#include "reports/calcul/MappingRubriquesBordereaux.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How a rubrique's line is written.
enum TForme {
    fStandard, // F1, F2, F5, "0", F3, F6
    fDeclare,  // the standard form with the declared rate F2+F5
    fS1,       // 4996 with the reduction of 371
    fS2,       // 2568 with the reduction of 388
    fS3,       // 371
    fS4,       // 388
    fS5,       // 2606 on the base of 4995
    fS6,       // 6415
    fS7,       // employer share on the base of 4995, outside regimes 01 and 03
    fS8,       // 2200 likewise
    fS9,       // both shares on the base of 4995, regimes 01 and 03
    fS10,      // 2200 likewise
};

// When a rule applies at all.
enum TCondition {
    cAucune,
    cRisque140,
    // The exact opposite of cNature80OuExo17, so a contract passes one of the two and fails the
    // other. A contract of nature 80 is refused by the rules of CTP 100, 430 and 635 that carry
    // this condition and accepted by those of 863.
    cNiNature80NiExo17,
    cNature80OuExo17,
    // Opposite of cMoinsDe50, with 50 itself on this side. It guards 236/920, while cMoinsDe50
    // guards 332/921; rubriques 2220, 2221, 2223 and 2225 stand in both rules, so the headcount
    // decides which of the two may write them.
    cEffectif50,
    cMoinsDe50,
    cDispositifPublic,
    // Together with cPublicRegime this splits the public-scheme contracts in two: regime 01 or 03
    // goes to CTP 727, any other regime to 726. A contract outside the public scheme passes
    // neither test.
    cPublicHorsRegime,
    cPublicRegime,
};

// The rules whose lines depend on more than the mapping table.
enum TSpecial {
    sAucun,
    s5222SiF1Nul,       // 5222 standard when F1[5083] is 0
    s5222SiF1NonNul,    // 5222 standard when F1[5083] is not 0
    // The three prorata values must stay consecutive and in this order, because ExecuterRegle
    // derives the form number of AjouterLignesProratisees from the distance to this one.
    sProrataP1SiPublic, // public scheme: prorated lines P1 instead of the mapped rubriques
    sProrataP2SiPublic,
    sProrataP3SiPublic,
    s772,      // public scheme: prorated P4; else 2800, 2801, 2805 standard when their F9 is not 1
    s959Ou971, // 4920 standard under 959 when F5[4920] is not 1, else 971
    s992Ou993, // 4921, 4976 standard under 993 in Alsace-Moselle, else 992
};

// One line a rule may write: the rubrique is both the key asked of the mapping table and the
// number put in the formulas, and the form picks those formulas. A rubrique has no form of its
// own: 4996 is fS1 under CTP 003 and fStandard under 078.
struct TRubriqueForme
{
    int Rubrique;
    TForme Forme;
};

} // namespace

// One row of the rule table, for a single CTP and qualifier. ExecuterRegle reads it in a fixed
// order: the condition, then the special, then the mapped rubriques, then the direct ones. A CTP
// with both qualifiers 920 and 921 therefore needs two rows, each with its own condition.
struct TCalculBordereauAbstrait::TRegle
{
    // Kept as text because the leading zeros go out with the line ("003"); only the comparison
    // with the mapping table turns it into a number. The specials s959Ou971 and s992Ou993 choose
    // the CTP themselves, so in their rows this value does not decide what is written.
    QString Ctp;
    QString Qualifiant;
    TCondition Condition;
    // Asked of the mapping table, in this order.
    std::vector<TRubriqueForme> Mappees;
    // Added without asking the mapping table.
    std::vector<TRubriqueForme> Directes;
    // Some specials take the place of the two lists and others add to them. s772, s959Ou971 and
    // s992Ou993 end the rule before the lists are read, the prorata ones do so only for the public
    // scheme, and the two 5222 ones run after the lists.
    TSpecial Special;
};

namespace {

// The rules in the order they run; CTP 900 comes before 901, whose lines move the establishment table.
const std::vector<TCalculBordereauAbstrait::TRegle> &Regles()
{
    // clang-format off
    static const std::vector<TCalculBordereauAbstrait::TRegle> regles = {
    /*   1 */ {u"003"_s, u"921"_s, cAucune, {{4996, fS1}, {2567, fStandard}}, {}, sAucun},
    /*   2 */ {u"004"_s, u"921"_s, cAucune, {{2568, fS2}}, {}, sAucun},
    /*   3 */ {u"005"_s, u"921"_s, cAucune, {{2569, fStandard}}, {}, sAucun},
    /*   4 */ {u"012"_s, u"920"_s, cAucune, {{2493, fStandard}}, {}, sAucun},
    /*   5 */ {u"013"_s, u"920"_s, cAucune, {{2457, fStandard}}, {}, sAucun},
    /*   6 */ {u"014"_s, u"920"_s, cAucune, {{2458, fStandard}}, {}, sAucun},
    /*   7 */ {u"015"_s, u"920"_s, cAucune, {{2459, fStandard}}, {}, sAucun},
    /*   8 */ {u"016"_s, u"920"_s, cAucune, {{2456, fStandard}}, {}, sAucun},
    /*   9 */ {u"022"_s, u"920"_s, cAucune, {{2587, fStandard}}, {}, sAucun},
    /*  10 */ {u"027"_s, u"920"_s, cAucune, {{2586, fStandard}}, {}, sAucun},
    /*  11 */ {u"060"_s, u"920"_s, cAucune, {{5081, fStandard}, {5202, fStandard}}, {}, s5222SiF1Nul},
    /*  12 */ {u"070"_s, u"920"_s, cAucune, {{5083, fStandard}}, {}, s5222SiF1NonNul},
    /*  13 */ {u"078"_s, u"921"_s, cAucune, {{4996, fStandard}}, {}, sAucun},
    /*  14 */ {u"085"_s, u"921"_s, cRisque140, {}, {{2561, fStandard}}, sAucun},
    /*  15 */ {u"086"_s, u"921"_s, cAucune, {{2568, fStandard}, {2569, fStandard}}, {}, sAucun},
    /*  16 */ {u"088"_s, u"921"_s, cAucune, {{2285, fStandard}}, {}, sAucun},
    /*  17 */ {u"092"_s, u"921"_s, cAucune, {{2299, fStandard}}, {}, sAucun},
    /*  18 */ {u"095"_s, u"920"_s, cAucune, {{2498, fStandard}}, {}, sAucun},
    /*  19 */ {u"096"_s, u"921"_s, cAucune, {{371, fS3}}, {}, sAucun},
    /*  20 */ {u"097"_s, u"921"_s, cAucune, {{388, fS4}}, {}, sAucun},
    /*  21 */ {u"100"_s, u"920"_s, cNiNature80NiExo17, {{2104, fStandard}, {2140, fDeclare}, {2100, fStandard}, {2110, fStandard}, {2120, fStandard}, {2122, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sProrataP1SiPublic},
    /*  22 */ {u"100"_s, u"921"_s, cNiNature80NiExo17, {{2204, fStandard}, {2205, fStandard}, {2200, fStandard}, {2213, fStandard}}, {}, sProrataP2SiPublic},
    /*  23 */ {u"104"_s, u"920"_s, cAucune, {{2100, fStandard}, {2120, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  24 */ {u"104"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  25 */ {u"107"_s, u"920"_s, cAucune, {{2350, fStandard}}, {}, sAucun},
    /*  26 */ {u"108"_s, u"920"_s, cAucune, {{4990, fStandard}}, {}, sAucun},
    /*  27 */ {u"110"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  28 */ {u"110"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  29 */ {u"112"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  30 */ {u"112"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  31 */ {u"122"_s, u"920"_s, cAucune, {{2104, fStandard}, {2143, fStandard}}, {}, sAucun},
    /*  32 */ {u"122"_s, u"921"_s, cAucune, {{2204, fStandard}}, {}, sAucun},
    /*  33 */ {u"128"_s, u"920"_s, cAucune, {{2132, fStandard}, {2152, fStandard}}, {}, sAucun},
    /*  34 */ {u"128"_s, u"921"_s, cAucune, {{2217, fStandard}, {2222, fStandard}}, {}, sAucun},
    /*  35 */ {u"130"_s, u"920"_s, cAucune, {{2100, fStandard}, {2122, fStandard}, {2140, fDeclare}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  36 */ {u"130"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  37 */ {u"131"_s, u"920"_s, cAucune, {{2100, fStandard}, {2122, fStandard}, {2140, fDeclare}, {2151, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  38 */ {u"131"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  39 */ {u"132"_s, u"920"_s, cAucune, {{2100, fStandard}, {2122, fStandard}, {2140, fDeclare}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  40 */ {u"132"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  41 */ {u"133"_s, u"920"_s, cAucune, {{2100, fStandard}, {2122, fStandard}, {2140, fDeclare}, {2151, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  42 */ {u"133"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  43 */ {u"134"_s, u"920"_s, cAucune, {{2100, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  44 */ {u"134"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  45 */ {u"150"_s, u"920"_s, cAucune, {{2104, fStandard}, {2143, fStandard}, {2163, fStandard}, {2300, fStandard}}, {}, sAucun},
    /*  46 */ {u"150"_s, u"921"_s, cAucune, {{2204, fStandard}}, {}, sAucun},
    /*  47 */ {u"161"_s, u"920"_s, cAucune, {{2144, fStandard}}, {}, sAucun},
    /*  48 */ {u"162"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}}, {}, sAucun},
    /*  49 */ {u"164"_s, u"920"_s, cAucune, {{2100, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  50 */ {u"164"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  51 */ {u"166"_s, u"920"_s, cAucune, {{2122, fStandard}}, {}, sAucun},
    /*  52 */ {u"172"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}}, {}, sAucun},
    /*  53 */ {u"198"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}}, {}, sAucun},
    /*  54 */ {u"206"_s, u"920"_s, cAucune, {{2113, fStandard}}, {}, sAucun},
    /*  55 */ {u"211"_s, u"920"_s, cAucune, {{2151, fStandard}}, {}, sAucun},
    /*  56 */ {u"225"_s, u"920"_s, cAucune, {{2155, fStandard}}, {}, sAucun},
    /*  57 */ {u"233"_s, u"920"_s, cAucune, {{2140, fStandard}}, {}, sAucun},
    /*  58 */ {u"236"_s, u"920"_s, cEffectif50, {{2139, fStandard}, {2245, fStandard}, {2246, fStandard}, {2130, fStandard}, {2131, fStandard}, {2216, fStandard}, {2219, fStandard}}, {{2215, fStandard}, {2218, fStandard}, {2220, fStandard}, {2221, fStandard}, {2223, fStandard}, {2225, fStandard}}, sAucun},
    /*  59 */ {u"246"_s, u"920"_s, cAucune, {{2190, fStandard}}, {}, sAucun},
    /*  60 */ {u"246"_s, u"921"_s, cAucune, {{2290, fStandard}}, {}, sAucun},
    /*  61 */ {u"254"_s, u"920"_s, cAucune, {{2136, fStandard}}, {}, sAucun},
    /*  62 */ {u"256"_s, u"920"_s, cAucune, {{2137, fStandard}}, {}, sAucun},
    /*  63 */ {u"260"_s, u"920"_s, cAucune, {{5080, fStandard}, {5200, fStandard}, {5220, fStandard}, {5231, fStandard}, {5232, fStandard}, {5233, fStandard}}, {}, sAucun},
    /*  64 */ {u"264"_s, u"920"_s, cAucune, {{5080, fStandard}, {5200, fStandard}, {5220, fStandard}, {5231, fStandard}, {5232, fStandard}, {5233, fStandard}}, {}, sAucun},
    /*  65 */ {u"272"_s, u"920"_s, cAucune, {{2146, fStandard}, {2186, fStandard}}, {}, sAucun},
    /*  66 */ {u"272"_s, u"921"_s, cAucune, {{2286, fStandard}}, {}, sAucun},
    /*  67 */ {u"274"_s, u"920"_s, cAucune, {{5084, fStandard}, {5204, fStandard}, {5224, fStandard}}, {}, sAucun},
    /*  68 */ {u"278"_s, u"920"_s, cAucune, {{5088, fStandard}, {5228, fStandard}}, {}, sAucun},
    /*  69 */ {u"288"_s, u"920"_s, cAucune, {{2164, fStandard}}, {}, sAucun},
    /*  70 */ {u"288"_s, u"921"_s, cAucune, {{2214, fStandard}}, {}, sAucun},
    /*  71 */ {u"293"_s, u"920"_s, cAucune, {{2822, fStandard}, {2864, fStandard}, {2865, fStandard}}, {}, sAucun},
    /*  72 */ {u"295"_s, u"920"_s, cAucune, {{2821, fStandard}, {2862, fStandard}, {2863, fStandard}}, {}, sAucun},
    /*  73 */ {u"296"_s, u"920"_s, cAucune, {{2146, fStandard}, {2189, fStandard}}, {}, sAucun},
    /*  74 */ {u"296"_s, u"921"_s, cAucune, {{2296, fStandard}}, {}, sAucun},
    /*  75 */ {u"300"_s, u"920"_s, cAucune, {{2103, fStandard}, {2105, fStandard}, {2122, fStandard}, {2141, fDeclare}, {2151, fStandard}, {2156, fStandard}, {2161, fStandard}, {2115, fStandard}, {2123, fStandard}, {2125, fStandard}, {2127, fStandard}}, {}, sAucun},
    /*  76 */ {u"300"_s, u"921"_s, cAucune, {{2201, fStandard}, {2210, fStandard}}, {}, sAucun},
    /*  77 */ {u"302"_s, u"920"_s, cAucune, {{2146, fDeclare}, {2449, fDeclare}, {2450, fStandard}, {2452, fStandard}, {2195, fStandard}}, {}, sAucun},
    /*  78 */ {u"302"_s, u"921"_s, cAucune, {{2451, fStandard}, {2453, fStandard}, {2295, fStandard}}, {}, sAucun},
    /*  79 */ {u"304"_s, u"920"_s, cAucune, {{2104, fStandard}, {2143, fStandard}}, {}, sAucun},
    /*  80 */ {u"304"_s, u"921"_s, cAucune, {{2204, fStandard}}, {}, sAucun},
    /*  81 */ {u"312"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  82 */ {u"312"_s, u"921"_s, cAucune, {{2206, fStandard}, {2205, fStandard}}, {}, sAucun},
    /*  83 */ {u"313"_s, u"920"_s, cAucune, {{2100, fStandard}, {2105, fStandard}, {2110, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  84 */ {u"313"_s, u"921"_s, cAucune, {{2206, fStandard}}, {}, sAucun},
    /*  85 */ {u"316"_s, u"920"_s, cAucune, {{2130, fStandard}, {2216, fStandard}}, {}, sAucun},
    /*  86 */ {u"316"_s, u"921"_s, cAucune, {{2215, fStandard}}, {}, sAucun},
    /*  87 */ {u"323"_s, u"920"_s, cAucune, {{2146, fDeclare}, {2331, fStandard}}, {}, sAucun},
    /*  88 */ {u"323"_s, u"921"_s, cAucune, {{2332, fStandard}}, {}, sAucun},
    /*  89 */ {u"324"_s, u"921"_s, cAucune, {{2220, fStandard}}, {}, sAucun},
    /*  90 */ {u"326"_s, u"920"_s, cAucune, {{2130, fStandard}, {2216, fStandard}}, {}, sAucun},
    /*  91 */ {u"326"_s, u"921"_s, cAucune, {{2215, fStandard}}, {}, sAucun},
    /*  92 */ {u"327"_s, u"920"_s, cAucune, {{2820, fStandard}, {2860, fStandard}, {2861, fStandard}, {2867, fStandard}}, {}, sAucun},
    /*  93 */ {u"332"_s, u"920"_s, cAucune, {{2220, fStandard}}, {}, sAucun},
    /*  94 */ {u"332"_s, u"921"_s, cMoinsDe50, {{2220, fStandard}, {2221, fStandard}, {2223, fStandard}, {2225, fStandard}}, {}, sAucun},
    /*  95 */ {u"334"_s, u"921"_s, cAucune, {{2226, fStandard}}, {}, sAucun},
    /*  96 */ {u"336"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /*  97 */ {u"336"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /*  98 */ {u"343"_s, u"920"_s, cAucune, {{2870, fStandard}, {2871, fStandard}}, {}, sAucun},
    /*  99 */ {u"348"_s, u"920"_s, cAucune, {{2150, fStandard}}, {}, sAucun},
    /* 100 */ {u"353"_s, u"921"_s, cAucune, {{2882, fStandard}}, {}, sAucun},
    /* 101 */ {u"360"_s, u"920"_s, cAucune, {{2197, fStandard}}, {}, sAucun},
    /* 102 */ {u"360"_s, u"921"_s, cAucune, {{2297, fStandard}}, {}, sAucun},
    /* 103 */ {u"363"_s, u"921"_s, cAucune, {{2881, fStandard}}, {}, sAucun},
    /* 104 */ {u"369"_s, u"921"_s, cAucune, {{2880, fStandard}}, {}, sAucun},
    /* 105 */ {u"374"_s, u"921"_s, cAucune, {{2291, fStandard}}, {}, sAucun},
    /* 106 */ {u"381"_s, u"920"_s, cAucune, {{2105, fStandard}, {2114, fStandard}}, {}, sProrataP3SiPublic},
    /* 107 */ {u"382"_s, u"920"_s, cAucune, {{2100, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /* 108 */ {u"384"_s, u"921"_s, cRisque140, {}, {{2571, fStandard}}, sAucun},
    /* 109 */ {u"390"_s, u"920"_s, cAucune, {{6416, fStandard}}, {}, sAucun},
    /* 110 */ {u"401"_s, u"921"_s, cAucune, {{2270, fStandard}}, {}, sAucun},
    /* 111 */ {u"402"_s, u"920"_s, cAucune, {{2146, fDeclare}, {2352, fStandard}, {2363, fDeclare}, {2364, fStandard}}, {}, sAucun},
    /* 112 */ {u"402"_s, u"921"_s, cAucune, {{2353, fStandard}, {2365, fStandard}}, {}, sAucun},
    /* 113 */ {u"404"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /* 114 */ {u"404"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /* 115 */ {u"420"_s, u"920"_s, cAucune, {{2146, fStandard}, {2331, fStandard}}, {}, sAucun},
    /* 116 */ {u"420"_s, u"921"_s, cAucune, {{2332, fStandard}}, {}, sAucun},
    /* 117 */ {u"423"_s, u"920"_s, cDispositifPublic, {}, {{2606, fS5}}, sAucun},
    /* 118 */ {u"424"_s, u"920"_s, cAucune, {{2146, fStandard}, {2333, fStandard}}, {}, sAucun},
    /* 119 */ {u"424"_s, u"921"_s, cAucune, {{2334, fStandard}}, {}, sAucun},
    /* 120 */ {u"430"_s, u"920"_s, cNiNature80NiExo17, {{2124, fStandard}}, {}, sAucun},
    /* 121 */ {u"432"_s, u"920"_s, cAucune, {{2124, fStandard}}, {}, sAucun},
    /* 122 */ {u"437"_s, u"921"_s, cAucune, {{2126, fStandard}}, {}, sAucun},
    /* 123 */ {u"444"_s, u"920"_s, cAucune, {{2146, fStandard}, {2186, fStandard}}, {}, sAucun},
    /* 124 */ {u"444"_s, u"921"_s, cAucune, {{2286, fStandard}}, {}, sAucun},
    /* 125 */ {u"448"_s, u"920"_s, cAucune, {{2146, fDeclare}, {2335, fStandard}}, {}, sAucun},
    /* 126 */ {u"448"_s, u"921"_s, cAucune, {{2200, fStandard}, {2336, fStandard}}, {}, sAucun},
    /* 127 */ {u"451"_s, u"920"_s, cAucune, {{2584, fStandard}}, {}, sAucun},
    /* 128 */ {u"452"_s, u"920"_s, cAucune, {{2585, fStandard}}, {}, sAucun},
    /* 129 */ {u"456"_s, u"920"_s, cAucune, {{2176, fStandard}, {2243, fStandard}}, {}, sAucun},
    /* 130 */ {u"456"_s, u"921"_s, cAucune, {{2244, fStandard}, {2276, fStandard}}, {}, sAucun},
    /* 131 */ {u"462"_s, u"921"_s, cAucune, {{2462, fStandard}}, {}, sAucun},
    /* 132 */ {u"463"_s, u"921"_s, cAucune, {{2463, fStandard}}, {}, sAucun},
    /* 133 */ {u"464"_s, u"920"_s, cAucune, {{2145, fStandard}, {2176, fStandard}, {2243, fStandard}}, {}, sAucun},
    /* 134 */ {u"464"_s, u"921"_s, cAucune, {{2244, fStandard}, {2276, fStandard}}, {}, sAucun},
    /* 135 */ {u"472"_s, u"921"_s, cAucune, {{2464, fStandard}}, {}, sAucun},
    /* 136 */ {u"473"_s, u"921"_s, cAucune, {{2465, fStandard}}, {}, sAucun},
    /* 137 */ {u"477"_s, u"921"_s, cAucune, {{2556, fStandard}}, {}, sAucun},
    /* 138 */ {u"479"_s, u"920"_s, cAucune, {{2479, fStandard}, {2494, fStandard}}, {}, sAucun},
    /* 139 */ {u"480"_s, u"920"_s, cAucune, {{2492, fStandard}}, {}, sAucun},
    /* 140 */ {u"485"_s, u"921"_s, cAucune, {{2558, fStandard}}, {}, sAucun},
    /* 141 */ {u"497"_s, u"921"_s, cAucune, {{2109, fStandard}}, {}, sAucun},
    /* 142 */ {u"500"_s, u"921"_s, cAucune, {{2271, fStandard}}, {}, sAucun},
    /* 143 */ {u"510"_s, u"920"_s, cAucune, {}, {{6415, fS6}}, sAucun},
    /* 144 */ {u"513"_s, u"921"_s, cAucune, {{2513, fStandard}}, {}, sAucun},
    /* 145 */ {u"515"_s, u"921"_s, cAucune, {{2515, fStandard}}, {}, sAucun},
    /* 146 */ {u"538"_s, u"921"_s, cAucune, {{2468, fStandard}}, {}, sAucun},
    /* 147 */ {u"553"_s, u"920"_s, cAucune, {{5087, fStandard}, {5207, fStandard}, {5227, fStandard}}, {}, sAucun},
    /* 148 */ {u"570"_s, u"921"_s, cAucune, {{2576, fStandard}}, {}, sAucun},
    /* 149 */ {u"578"_s, u"920"_s, cAucune, {{2495, fStandard}}, {}, sAucun},
    /* 150 */ {u"580"_s, u"921"_s, cAucune, {{2565, fStandard}, {2566, fStandard}}, {}, sAucun},
    /* 151 */ {u"593"_s, u"921"_s, cAucune, {{2517, fStandard}}, {}, sAucun},
    /* 152 */ {u"595"_s, u"921"_s, cAucune, {{2480, fStandard}}, {}, sAucun},
    /* 153 */ {u"597"_s, u"921"_s, cAucune, {{2481, fStandard}}, {}, sAucun},
    /* 154 */ {u"599"_s, u"921"_s, cAucune, {{2482, fStandard}}, {}, sAucun},
    /* 155 */ {u"601"_s, u"921"_s, cAucune, {{2483, fStandard}}, {}, sAucun},
    /* 156 */ {u"605"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /* 157 */ {u"605"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /* 158 */ {u"616"_s, u"921"_s, cAucune, {{5091, fStandard}, {5229, fStandard}}, {}, sAucun},
    /* 159 */ {u"626"_s, u"920"_s, cAucune, {{5010, fDeclare}, {5011, fStandard}}, {}, sAucun},
    /* 160 */ {u"628"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2120, fStandard}, {2122, fStandard}, {2140, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /* 161 */ {u"628"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /* 162 */ {u"635"_s, u"920"_s, cNiNature80NiExo17, {{2101, fStandard}}, {}, sAucun},
    /* 163 */ {u"637"_s, u"921"_s, cAucune, {{2109, fStandard}}, {}, sAucun},
    /* 164 */ {u"662"_s, u"920"_s, cAucune, {{4917, fStandard}}, {}, sAucun},
    /* 165 */ {u"667"_s, u"920"_s, cAucune, {{2986, fStandard}, {2987, fStandard}, {2988, fStandard}, {2989, fStandard}, {2998, fStandard}, {2999, fStandard}}, {}, sAucun},
    /* 166 */ {u"668"_s, u"921"_s, cAucune, {{2580, fStandard}, {2551, fStandard}, {2554, fStandard}, {2560, fStandard}, {2561, fStandard}}, {}, sAucun},
    /* 167 */ {u"669"_s, u"921"_s, cAucune, {{2571, fStandard}}, {}, sAucun},
    /* 168 */ {u"670"_s, u"920"_s, cAucune, {{2550, fStandard}}, {}, sAucun},
    /* 169 */ {u"673"_s, u"921"_s, cAucune, {{2473, fStandard}}, {}, sAucun},
    /* 170 */ {u"674"_s, u"921"_s, cAucune, {{2474, fStandard}}, {}, sAucun},
    /* 171 */ {u"675"_s, u"921"_s, cAucune, {{2475, fStandard}}, {}, sAucun},
    /* 172 */ {u"678"_s, u"920"_s, cAucune, {{2250, fStandard}, {4991, fStandard}}, {}, sAucun},
    /* 173 */ {u"684"_s, u"921"_s, cAucune, {{2467, fStandard}}, {}, sAucun},
    /* 174 */ {u"685"_s, u"921"_s, cAucune, {{2469, fStandard}}, {}, sAucun},
    /* 175 */ {u"686"_s, u"921"_s, cAucune, {{2461, fStandard}}, {}, sAucun},
    /* 176 */ {u"687"_s, u"921"_s, cAucune, {{2460, fStandard}}, {}, sAucun},
    /* 177 */ {u"688"_s, u"921"_s, cAucune, {{2471, fStandard}}, {}, sAucun},
    /* 178 */ {u"695"_s, u"920"_s, cAucune, {}, {{5082, fStandard}, {5201, fStandard}, {5203, fStandard}, {5221, fStandard}, {5225, fStandard}}, sAucun},
    /* 179 */ {u"701"_s, u"920"_s, cAucune, {{2144, fStandard}, {2235, fStandard}}, {}, sAucun},
    /* 180 */ {u"701"_s, u"921"_s, cAucune, {{2234, fStandard}}, {}, sAucun},
    /* 181 */ {u"702"_s, u"920"_s, cAucune, {{2588, fStandard}}, {}, sAucun},
    /* 182 */ {u"703"_s, u"920"_s, cAucune, {{2144, fStandard}, {2235, fStandard}}, {}, sAucun},
    /* 183 */ {u"703"_s, u"921"_s, cAucune, {{2234, fStandard}}, {}, sAucun},
    /* 184 */ {u"705"_s, u"920"_s, cAucune, {{2144, fStandard}, {2236, fStandard}, {2237, fStandard}}, {}, sAucun},
    /* 185 */ {u"705"_s, u"921"_s, cAucune, {{2238, fStandard}, {2239, fStandard}}, {}, sAucun},
    /* 186 */ {u"707"_s, u"920"_s, cAucune, {{2144, fStandard}, {2236, fStandard}, {2237, fStandard}}, {}, sAucun},
    /* 187 */ {u"707"_s, u"921"_s, cAucune, {{2238, fStandard}, {2239, fStandard}}, {}, sAucun},
    /* 188 */ {u"719"_s, u"920"_s, cAucune, {{2455, fStandard}}, {}, sAucun},
    /* 189 */ {u"726"_s, u"920"_s, cPublicHorsRegime, {}, {{2100, fS7}, {2122, fS7}, {2144, fS7}, {2155, fS7}, {2160, fS7}}, sAucun},
    /* 190 */ {u"726"_s, u"921"_s, cPublicHorsRegime, {}, {{2200, fS8}}, sAucun},
    /* 191 */ {u"727"_s, u"920"_s, cPublicRegime, {}, {{2100, fS9}, {2122, fS9}, {2144, fS9}, {2155, fS9}, {2160, fS9}}, sAucun},
    /* 192 */ {u"727"_s, u"921"_s, cPublicRegime, {}, {{2200, fS10}}, sAucun},
    /* 193 */ {u"728"_s, u"920"_s, cAucune, {{2233, fStandard}}, {}, sAucun},
    /* 194 */ {u"728"_s, u"921"_s, cAucune, {{2232, fStandard}}, {}, sAucun},
    /* 195 */ {u"734"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2146, fDeclare}, {2155, fStandard}, {2160, fStandard}, {2352, fStandard}, {2360, fStandard}, {2362, fDeclare}}, {}, sAucun},
    /* 196 */ {u"734"_s, u"921"_s, cAucune, {{2200, fStandard}, {2220, fStandard}, {2353, fStandard}, {2361, fStandard}}, {}, sAucun},
    /* 197 */ {u"736"_s, u"920"_s, cAucune, {{2146, fDeclare}, {2352, fStandard}}, {}, sAucun},
    /* 198 */ {u"736"_s, u"921"_s, cAucune, {{2353, fStandard}}, {}, sAucun},
    /* 199 */ {u"738"_s, u"920"_s, cAucune, {{2337, fStandard}}, {}, sAucun},
    /* 200 */ {u"738"_s, u"921"_s, cAucune, {{2338, fStandard}}, {}, sAucun},
    /* 201 */ {u"755"_s, u"920"_s, cAucune, {{2146, fStandard}, {2344, fStandard}}, {}, sAucun},
    /* 202 */ {u"755"_s, u"921"_s, cAucune, {{2345, fStandard}}, {}, sAucun},
    /* 203 */ {u"758"_s, u"920"_s, cAucune, {{2198, fStandard}}, {}, sAucun},
    /* 204 */ {u"758"_s, u"921"_s, cAucune, {{2298, fStandard}}, {}, sAucun},
    /* 205 */ {u"770"_s, u"920"_s, cAucune, {{2589, fStandard}}, {}, sAucun},
    /* 206 */ {u"771"_s, u"920"_s, cAucune, {{2607, fStandard}}, {}, sAucun},
    /* 207 */ {u"772"_s, u"920"_s, cAucune, {}, {}, s772},
    /* 208 */ {u"773"_s, u"921"_s, cAucune, {{2476, fStandard}}, {}, sAucun},
    /* 209 */ {u"781"_s, u"921"_s, cAucune, {{2296, fStandard}}, {}, sAucun},
    /* 210 */ {u"806"_s, u"920"_s, cAucune, {{2216, fStandard}}, {}, sAucun},
    /* 211 */ {u"806"_s, u"921"_s, cAucune, {{2215, fStandard}}, {}, sAucun},
    /* 212 */ {u"844"_s, u"920"_s, cAucune, {{4907, fDeclare}}, {}, sAucun},
    /* 213 */ {u"845"_s, u"920"_s, cAucune, {{4851, fDeclare}}, {}, sAucun},
    /* 214 */ {u"861"_s, u"920"_s, cAucune, {{2101, fStandard}}, {}, sAucun},
    /* 215 */ {u"863"_s, u"920"_s, cNature80OuExo17, {}, {{2100, fStandard}, {2101, fStandard}, {2120, fStandard}, {2124, fStandard}, {2140, fDeclare}, {2155, fStandard}, {2160, fStandard}}, sAucun},
    /* 216 */ {u"863"_s, u"921"_s, cNature80OuExo17, {}, {{2200, fStandard}}, sAucun},
    /* 217 */ {u"869"_s, u"920"_s, cAucune, {{2113, fStandard}}, {}, sAucun},
    /* 218 */ {u"882"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2122, fStandard}}, {}, sAucun},
    /* 219 */ {u"900"_s, u"920"_s, cAucune, {{2170, fStandard}}, {}, sAucun},
    /* 220 */ {u"900"_s, u"921"_s, cAucune, {{2170, fStandard}, {2171, fStandard}}, {}, sAucun},
    /* 221 */ {u"901"_s, u"921"_s, cAucune, {{2172, fStandard}}, {}, sAucun},
    /* 222 */ {u"911"_s, u"921"_s, cAucune, {{2175, fStandard}}, {}, sAucun},
    /* 223 */ {u"914"_s, u"920"_s, cAucune, {{2146, fStandard}, {2182, fStandard}}, {}, sAucun},
    /* 224 */ {u"914"_s, u"921"_s, cAucune, {{2282, fStandard}}, {}, sAucun},
    /* 225 */ {u"917"_s, u"921"_s, cAucune, {{2180, fStandard}}, {}, sAucun},
    /* 226 */ {u"937"_s, u"920"_s, cAucune, {}, {{2900, fStandard}, {2901, fStandard}, {2906, fStandard}}, sAucun},
    /* 227 */ {u"938"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2120, fStandard}, {2128, fStandard}, {2140, fDeclare}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /* 228 */ {u"938"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /* 229 */ {u"944"_s, u"920"_s, cAucune, {{2100, fStandard}, {2110, fStandard}, {2146, fStandard}, {2155, fStandard}, {2160, fStandard}}, {}, sAucun},
    /* 230 */ {u"944"_s, u"921"_s, cAucune, {{2200, fStandard}}, {}, sAucun},
    /* 231 */ {u"948"_s, u"920"_s, cAucune, {{2146, fStandard}, {2184, fStandard}}, {}, sAucun},
    /* 232 */ {u"948"_s, u"921"_s, cAucune, {{2284, fStandard}}, {}, sAucun},
    /* 233 */ {u"952"_s, u"920"_s, cAucune, {{2146, fStandard}, {2179, fStandard}, {2187, fStandard}}, {}, sAucun},
    /* 234 */ {u"952"_s, u"921"_s, cAucune, {{2279, fStandard}, {2287, fStandard}}, {}, sAucun},
    /* 235 */ {u"959"_s, u"920"_s, cAucune, {}, {}, s959Ou971},
    /* 236 */ {u"960"_s, u"921"_s, cAucune, {{2288, fStandard}}, {}, sAucun},
    /* 237 */ {u"963"_s, u"920"_s, cAucune, {{2145, fStandard}, {2243, fStandard}}, {}, sAucun},
    /* 238 */ {u"963"_s, u"921"_s, cAucune, {{2244, fStandard}}, {}, sAucun},
    /* 239 */ {u"968"_s, u"920"_s, cAucune, {{2149, fDeclare}, {2177, fStandard}, {2260, fStandard}, {2262, fDeclare}}, {}, sAucun},
    /* 240 */ {u"968"_s, u"921"_s, cAucune, {{2289, fStandard}}, {}, sAucun},
    /* 241 */ {u"984"_s, u"920"_s, cAucune, {{2146, fStandard}, {2155, fStandard}, {2263, fDeclare}, {2264, fStandard}}, {}, sAucun},
    /* 242 */ {u"987"_s, u"920"_s, cAucune, {{4945, fStandard}}, {}, sAucun},
    /* 243 */ {u"991"_s, u"920"_s, cAucune, {{2314, fStandard}}, {}, sAucun},
    /* 244 */ {u"992"_s, u"920"_s, cAucune, {}, {}, s992Ou993},
    /* 245 */ {u"994"_s, u"921"_s, cAucune, {{7621, fStandard}}, {}, sAucun},
    };
    // clang-format on
    return regles;
}

// Spells one formula term, column n of a rubrique: F(2, 2100) gives "F2[2100]". The first arg
// fills %1 and the second fills %2, so the column comes first.
QString F(int n, int Rubrique)
{
    return u"F%1[%2]"_s.arg(n).arg(Rubrique);
}

} // namespace

int TCalculBordereauAbstrait::NombreRegles()
{
    return int(Regles().size());
}

// The rubriques that a run of the rules can look at, whether as a line of its own or as a term in
// another line's formula. A rubrique repeated across rules, such as 2100, is held once.
const QSet<int> &TCalculBordereauAbstrait::RubriquesLues()
{
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned. The rule table is constant, so the set cannot go stale.
    static const QSet<int> rubriques = [] {
        QSet<int> r;
        // Walks both lists of each rule through pointers, so no vector is copied. This finds only
        // rubriques that have a row entry; 4995, for instance, has none and yet is the base of
        // several forms, hence the hand-kept list that follows. A new formula naming another
        // rubrique needs that list extended too.
        for (const TRegle &regle : Regles())
            for (const auto *liste : {&regle.Mappees, &regle.Directes})
                for (const TRubriqueForme &rf : *liste)
                    r.insert(rf.Rubrique);
        // The other rubriques of the special forms and rules (AjouterLigneForme,
        // AjouterLignesProratisees, ExecuterRegle).
        for (const int rub : {371,  388,  2100, 2105, 2122, 2144, 2155, 2160, 2200, 2568, 2569, 2606,
                              2800, 2801, 2805, 4920, 4921, 4976, 4995, 4996, 5083, 5222, 6415})
            r.insert(rub);
        return r;
    }();
    return rubriques;
}

// Runs the whole table for the contract and establishment that the tables currently stand on; it
// moves to no other contract itself. Nothing is caught here, so an error in one formula leaves the
// later rules unrun, while lines already passed to AjouterLigne remain with the derived class.
void TCalculBordereauAbstrait::CalculerRegles()
{
    for (const TRegle &r : Regles())
        ExecuterRegle(r);
}

// Tells whether the mapping table sends this rubrique to exactly this CTP and qualifier, given the
// contract's PP_CODE and compulsory regime. The lookup returns one number per rubrique, so among
// the many rules that list 2100 as mapped, only those for that one pair can write it.
bool TCalculBordereauAbstrait::RubriqueAttendue(int Rubrique, const QString &Ctp, const QString &Qualifiant)
{
    TDataSet *ctt = GetTableCtt();
    const QString regime = ctt->FieldByName(u"CTT_CPLT_REGIME_OBLIG"_s)->AsString();
    const QString pp = ctt->FieldByName(u"PP_CODE"_s)->AsString();
    // CTP and qualifier are packed into one number, the qualifier in the last three digits: "100"
    // and "920" give 100920, "003" and "921" give 3921. This holds as long as a qualifier stays
    // below 1000.
    return TRubriquesBordereaux::TrouverCtpRubrique(QString::number(Rubrique), pp, regime) ==
           Ctp.toInt() * 1000 + Qualifiant.toInt();
}

// Applies one rule to the current contract. Leaving early is the normal way to say that the rule
// does not concern this contract; it is not an error.
void TCalculBordereauAbstrait::ExecuterRegle(const TRegle &Regle)
{
    // The condition comes before everything else, so a rule that does not apply evaluates no
    // formula and asks nothing of the mapping table.
    switch (Regle.Condition) {
    case cAucune:
        break;
    case cRisque140:
        if (!EstRisqueRegime140())
            return;
        break;
    case cNiNature80NiExo17:
        if (EstNatureContrat80() || EstTypeExo17())
            return;
        break;
    case cNature80OuExo17:
        if (!EstNatureContrat80() && !EstTypeExo17())
            return;
        break;
    case cEffectif50:
        if (!EstEffectif50EtPlus())
            return;
        break;
    case cMoinsDe50:
        if (EstEffectif50EtPlus())
            return;
        break;
    case cDispositifPublic:
        if (!EstDispositifPublic())
            return;
        break;
    case cPublicHorsRegime:
        if (!EstDispositifPublic() || EstRegime01Ou03())
            return;
        break;
    case cPublicRegime:
        if (!EstDispositifPublic() || !EstRegime01Ou03())
            return;
        break;
    }

    const QString &ctp = Regle.Ctp;
    const QString &qualif = Regle.Qualifiant;
    // Specials that replace the lists return from here. The others leave the switch and go on to
    // the mapped and direct rubriques.
    switch (Regle.Special) {
    case sProrataP1SiPublic:
    case sProrataP2SiPublic:
    case sProrataP3SiPublic:
        // A public-scheme contract gets only the prorated lines, even when the prorated base turns
        // out to be zero and nothing is written. For other contracts the rule behaves as an
        // ordinary one and uses its mapped rubriques.
        if (EstDispositifPublic()) {
            // The distance from P1 gives the form number: for sProrataP2SiPublic, one place after
            // P1, it is 1 + 1 = 2.
            AjouterLignesProratisees(ctp, qualif, Regle.Special - sProrataP1SiPublic + 1);
            return;
        }
        break;
    case s772:
        // Form 4 writes rubrique 2606 on the prorated base. It has no prorata special of its own
        // and is reached only from here.
        if (EstDispositifPublic()) {
            AjouterLignesProratisees(ctp, qualif, 4);
        } else {
            // The three rubriques are judged separately, so one whose F9 is exactly 1 drops out
            // while the other two can still be written. The raw value Scale is the Currency for 1,
            // which keeps the comparison exact and free of floating point.
            for (const int rub : {2800, 2801, 2805})
                if (CalculerFormule(F(9, rub)) != Currency::FromRaw(Currency::Scale))
                    AjouterLigneStandard(ctp, qualif, rub);
        }
        return;
    case s959Ou971:
        // Both outcomes write the same standard line for 4920 and differ only in the CTP: a rate
        // F5[4920] of 1 sends it to 971, any other value to 959. When 4920 has no line,
        // AjouterLigneStandard writes nothing, so the choice has no effect.
        AjouterLigneStandard(CalculerFormule(u"F5[4920]"_s) != Currency::FromRaw(Currency::Scale) ? u"959"_s
                                                                                                  : u"971"_s,
                             qualif, 4920);
        return;
    case s992Ou993: {
        // The establishment, not the contract, decides here, so contracts of the same
        // establishment share the CTP. Both rubriques that follow use it.
        const QString c = EstEtabAlsaceMoselle() ? u"993"_s : u"992"_s;
        AjouterLigneStandard(c, qualif, 4921);
        AjouterLigneStandard(c, qualif, 4976);
        return;
    }
    default:
        break;
    }

    // Both tests must hold. The test for a zero line comes first because it spares the mapping
    // lookup for rubriques the contract does not have, which matters when the same rubriques come
    // back in rule after rule.
    for (const TRubriqueForme &rf : Regle.Mappees)
        if (!LigneNulle(rf.Rubrique, rf.Forme) && RubriqueAttendue(rf.Rubrique, ctp, qualif))
            AjouterLigneForme(ctp, qualif, rf.Rubrique, rf.Forme);
    // With no mapping check, the rule's condition alone selects the contracts. A rubrique can thus
    // be written twice: 2561 is direct under 085 for risk 140, and is written again under 668 if
    // the mapping table sends it there.
    for (const TRubriqueForme &rf : Regle.Directes)
        if (!LigneNulle(rf.Rubrique, rf.Forme))
            AjouterLigneForme(ctp, qualif, rf.Rubrique, rf.Forme);

    if (Regle.Special == s5222SiF1Nul || Regle.Special == s5222SiF1NonNul) {
        // This makes the rules of 060 and 070 share 5222 between them, so that it is written under
        // one and not both. With F1[5083] at 0, nul is true and only 060 matches; with F1[5083] at
        // 150, nul is false and only 070 does. The mapping table is not asked.
        const bool nul = CalculerFormule(u"F1[5083]"_s) == Currency();
        if (nul == (Regle.Special == s5222SiF1Nul))
            AjouterLigneStandard(ctp, qualif, 5222);
    }
}

// Without knowledge of the contract's lines the answer is false, which makes the rules hand over
// every line, zero or not. An override may answer true only for a rubrique whose terms are all 0,
// since the callers then drop the line without evaluating it.
bool TCalculBordereauAbstrait::RubriqueSansLigne(int)
{
    return false;
}

// Tells, without evaluating a formula, that a line would have neither base nor amount. Rates do
// not count: a line with nothing but a rate is dropped. It must follow AjouterLigneForme: if a
// form gains a base or amount term from another rubrique and this test does not, lines that are
// not zero would disappear.
bool TCalculBordereauAbstrait::LigneNulle(int Rubrique, int Forme)
{
    // The rubriques whose terms make the base and the amounts of each form (see AjouterLigneForme):
    // without a line of any of them, each is 0 (no constant term).
    switch (Forme) {
    case fStandard:
    case fDeclare:
        return RubriqueSansLigne(Rubrique);
    // Both rubriques must be missing. With 371 alone present, the base F1[4996]-F3[371] is still
    // not zero and the line has to be written.
    case fS1:
        return RubriqueSansLigne(4996) && RubriqueSansLigne(371);
    case fS2:
        return RubriqueSansLigne(2568) && RubriqueSansLigne(388);
    // The rate of this form comes from 4996, but the base is F3[371] and the amount is a product
    // of it, so 371 alone settles the matter.
    case fS3:
        return RubriqueSansLigne(371);
    case fS4:
        return RubriqueSansLigne(388);
    case fS6:
        return RubriqueSansLigne(6415);
    // In these forms the base is F1[4995] and each amount is either 0 or a product of it. The
    // line's own rubrique is therefore not tested: a contract with lines for 2100 but none for
    // 4995 gets nothing under 726 or 727.
    case fS5:
    case fS7:
    case fS8:
    case fS9:
    case fS10:
        return RubriqueSansLigne(4995);
    }
    // A form not listed above is treated as possibly non-zero, so its line is still attempted
    // rather than lost.
    return false;
}

// Writes the line made only of the rubrique's own columns, with no declared rate.
void TCalculBordereauAbstrait::AjouterLigneStandard(const QString &Ctp, const QString &Qualifiant,
                                                    int Rubrique)
{
    // Needed here although the lists are already filtered by LigneNulle, because the specials
    // (772, 959 or 971, 992 or 993, and 5222) call this method directly.
    if (RubriqueSansLigne(Rubrique))
        return;
    AjouterLigne(Ctp, Qualifiant, Rubrique, F(1, Rubrique), F(2, Rubrique), F(5, Rubrique), u"0"_s,
                 F(3, Rubrique), F(6, Rubrique));
}

// Turns a form into the six formula texts of a line, in the order base, employee rate, employer
// rate, declared rate, employee amount, employer amount. Nothing is evaluated here. Forme holds a
// TForme value; a value outside the enum writes no line.
void TCalculBordereauAbstrait::AjouterLigneForme(const QString &Ctp, const QString &Qualifiant, int Rubrique,
                                                 int Forme)
{
    const int r = Rubrique;
    const QString base4995 = u"F1[4995]"_s;
    // The declared rate of the shares on the base of 4995: 2144 declares its employer rate.
    const QString tauxDecl = r == 2144 ? u"F5[2144]"_s : u"0"_s;
    switch (Forme) {
    case fStandard:
        AjouterLigneStandard(Ctp, Qualifiant, r);
        break;
    case fDeclare:
        // The declared rate is itself a formula, for 2140 "F2[2140]+F5[2140]". With rates of 3 and
        // 9 it declares 12.
        AjouterLigne(Ctp, Qualifiant, r, F(1, r), F(2, r), F(5, r), F(2, r) + u'+' + F(5, r), F(3, r),
                     F(6, r));
        break;
    case fS1:
        // Rubriques 4996 and 371 split one base between them. With F1[4996] = 1000 and F3[371] =
        // 200, this line has base 800 and the fS3 line has base 200. The term F3[371]*F2[4996]/100
        // is added here and subtracted there, so over both lines the amounts come back to
        // F3[4996]. Changing one form without the other breaks that balance.
        AjouterLigne(Ctp, Qualifiant, r, u"F1[4996]-F3[371]"_s, u"0"_s, u"F2[4996]"_s, u"0"_s,
                     u"(F3[4996]+((F3[371]*F2[4996])/100))"_s, u"0"_s);
        break;
    case fS2:
        // The same kind of split, between 2568 and 388: what is taken off here, F8[388] from the
        // base and F9[388] from the amount, is what the fS4 line carries. With F1[2568] = 1000 and
        // F8[388] = 300, the bases are 700 and 300.
        AjouterLigne(Ctp, Qualifiant, r, u"F1[2568]-F8[388]"_s, u"0"_s, u"F5[2568]"_s, u"0"_s, u"0"_s,
                     u"F6[2568]-F9[388]"_s);
        break;
    case fS3:
        AjouterLigne(Ctp, Qualifiant, r, u"F3[371]"_s, u"0"_s, u"F2[4996]"_s, u"0"_s, u"0"_s,
                     u"-((F3[371]*F2[4996])/100)"_s);
        break;
    case fS4:
        // The rate adds those of 2568 and 2569, whereas the amount is read straight from F9[388]
        // and not worked out from that rate.
        AjouterLigne(Ctp, Qualifiant, r, u"F8[388]"_s, u"0"_s, u"F5[2568]+F5[2569]"_s, u"0"_s, u"0"_s,
                     u"F9[388]"_s);
        break;
    case fS5:
        // The amounts are computed from the base of 4995 and the rates of 2606, not read from
        // columns 3 and 6 of 2606. With F1[4995] = 1800 and F5[2606] = 2, the employer amount is
        // 36.
        AjouterLigne(Ctp, Qualifiant, r, base4995, u"F2[2606]"_s, u"F5[2606]"_s, u"0"_s,
                     u"F1[4995] * F2[2606] / 100"_s, u"F1[4995] * F5[2606] / 100"_s);
        break;
    case fS6:
        // Only the base is filled, and it takes column 3 of the rubrique rather than column 1; the
        // rates and amounts are plain zeros.
        AjouterLigne(Ctp, Qualifiant, r, u"F3[6415]"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s);
        break;
    case fS7:
        // Only the employer share is written: r gives the rate and 4995 the base. With F1[4995] =
        // 1800 and F5[2100] = 10 the employer amount is 180, whatever F1[2100] is.
        AjouterLigne(Ctp, Qualifiant, r, base4995, u"0"_s, F(5, r), tauxDecl, u"0"_s,
                     u"((F1[4995] * %1) / 100)"_s.arg(F(5, r)));
        break;
    case fS8:
        AjouterLigne(Ctp, Qualifiant, r, base4995, u"0"_s, u"F5[2200]"_s, u"0"_s, u"0"_s,
                     u"F1[4995] * F5[2200] / 100"_s);
        break;
    case fS9:
        // As for fS7, but with the employee amount as well, computed on the same base from the
        // rubrique's own F2 rate.
        AjouterLigne(Ctp, Qualifiant, r, base4995, r == 2160 ? u"0"_s : F(2, r), F(5, r), tauxDecl,
                     u"((F1[4995] * %1) / 100)"_s.arg(F(2, r)), u"((F1[4995] * %1) / 100)"_s.arg(F(5, r)));
        break;
    case fS10:
        AjouterLigne(Ctp, Qualifiant, r, base4995, u"0"_s, u"F5[2200]"_s, u"0"_s,
                     u"((F1[4995] * F2[2200]) / 100)"_s, u"((F1[4995] * F5[2200]) / 100)"_s);
        break;
    }
}

// Writes public-scheme lines on what is left of a base once that of 4995 is taken off. The forms
// on the base of 4995 (CTP 726, 727 and 423) cover the other part. With F1[2100] = 3000 and
// F1[4995] = 1800, those lines stand on 1800 and these on 1200. The mapping table and
// RubriqueSansLigne are not consulted, so a rubrique with no line of its own can still be written.
void TCalculBordereauAbstrait::AjouterLignesProratisees(const QString &Ctp, const QString &Qualifiant,
                                                        int Forme)
{
    // The prorated base X is written with two decimals, and the line's formulas compute from that text.
    auto texte = [](Currency X) { return Conversions::Format(u"%f"_s, {X.ToDouble()}); };
    switch (Forme) {
    case 1: {
        const Currency x = CalculerFormule(u"F1[2100] - F1[4995]"_s);
        // When 4995 covers the whole base or more, nothing is left to prorate. Without this test a
        // difference of 1500 - 1800 would give lines on a base of -300.
        if (x <= Currency())
            return;
        const QString b = texte(x);
        // The five rubriques share the base left from 2100; their own F1 values are not used, only
        // their rates. With a base of 1200 and F5[2155] = 2 the employer amount is 24. As in the
        // forms on the base of 4995, 2144 alone declares a rate.
        for (const int r : {2100, 2122, 2144, 2155, 2160})
            AjouterLigne(Ctp, Qualifiant, r, b, F(2, r), F(5, r), r == 2144 ? u"F5[2144]"_s : u"0"_s,
                         u"((%1 * %2) / 100)"_s.arg(b, F(2, r)), u"((%1 * %2) / 100)"_s.arg(b, F(5, r)));
        break;
    }
    case 2: {
        // Same principle as form 1, but the base of 4995 is taken off that of 2200, and 2200 is
        // the only line written.
        const Currency x = CalculerFormule(u"F1[2200] - F1[4995]"_s);
        if (x <= Currency())
            return;
        const QString b = texte(x);
        AjouterLigne(Ctp, Qualifiant, 2200, b, u"F2[2200]"_s, u"F5[2200]"_s, u"0"_s,
                     u"((%1 * F2[2200]) / 100)"_s.arg(b), u"((%1 * F5[2200]) / 100)"_s.arg(b));
        break;
    }
    case 3: {
        // The base of 4995 is taken off only when that of 2105 is larger. With F1[2105] = 500 and
        // F1[4995] = 300 the base is 200; with 300 and 500 it stays at the full 300.
        const Currency x =
            CalculerFormule(u"@SI (F1[2105] > F1[4995]) @ALORS F1[2105] - F1[4995] @SINON F1[2105] @FSI"_s);
        // Only an exact zero stops the line, unlike the other forms. A negative F1[2105] goes
        // through unchanged and gives a line with a negative base.
        if (x == Currency())
            return;
        const QString b = texte(x);
        AjouterLigne(Ctp, Qualifiant, 2105, b, u"F2[2105]"_s, u"F5[2105]"_s, u"0"_s,
                     u"((%1 * F2[2105]) / 100)"_s.arg(b), u"(%1 * F5[2105]) / 100"_s.arg(b));
        break;
    }
    case 4: {
        // The base left is that of 2100, while the line and its rates belong to 2606. The fS5 line
        // under CTP 423 applies the same rates to F1[4995], so when both are written their bases
        // add up to F1[2100].
        const Currency x = CalculerFormule(u"F1[2100] - F1[4995]"_s);
        if (x <= Currency())
            return;
        const QString b = texte(x);
        AjouterLigne(Ctp, Qualifiant, 2606, b, u"F2[2606]"_s, u"F5[2606]"_s, u"0"_s,
                     u"%1 * F2[2606] / 100"_s.arg(b), u"%1 * F5[2606] / 100"_s.arg(b));
        break;
    }
    }
}

namespace {

// Reads a column of the record the table stands on at that moment. Nothing is kept between calls,
// so the tests below follow the tables when they move.
QString Champ(TDataSet *Table, const QString &Nom)
{
    return Table->FieldByName(Nom)->AsString();
}

} // namespace

// The code is compared as text, leading zero included: "1" is not "01", and an empty regime counts
// as neither. This chooses between CTP 726 and 727.
bool TCalculBordereauAbstrait::EstRegime01Ou03()
{
    const QString v = Champ(GetTableCtt(), u"CTT_CPLT_REGIME_OBLIG"_s);
    return v == u"01"_s || v == u"03"_s;
}

bool TCalculBordereauAbstrait::EstTypeExo17()
{
    return Champ(GetTableCtt(), u"CTT_TYPE_EXO"_s) == u"17"_s;
}

bool TCalculBordereauAbstrait::EstEtabAlsaceMoselle()
{
    // The first two characters of a French postal code give the department: "67000" gives 67. The
    // three accepted are Moselle (57), Bas-Rhin (67) and Haut-Rhin (68). An empty or shorter code
    // matches none of them, so the establishment is treated as outside Alsace-Moselle and its
    // lines go to 992.
    const QString dep = Champ(GetTableEtab(), u"ETAB_CODE_POSTAL"_s).left(2);
    return dep == u"57"_s || dep == u"67"_s || dep == u"68"_s;
}

// True for three codes of the contract's CTT_DISPOSITIF_PUBLIC column; an empty column means no.
// This one answer turns on the lines on the base of 4995 and also switches CTP 100, 381 and 772 to
// prorated bases, so a new code must be meant for all of them.
bool TCalculBordereauAbstrait::EstDispositifPublic()
{
    const QString v = Champ(GetTableCtt(), u"CTT_DISPOSITIF_PUBLIC"_s);
    return v == u"64"_s || v == u"65"_s || v == u"81"_s;
}

bool TCalculBordereauAbstrait::EstNatureContrat80()
{
    return Champ(GetTableCtt(), u"CTT_NATURE_CONTRAT"_s) == u"80"_s;
}

// Either of the two risk columns is enough. This opens the direct lines of CTP 085 and 384.
bool TCalculBordereauAbstrait::EstRisqueRegime140()
{
    return Champ(GetTableCtt(), u"CTT_RISQUE_REGIME_MAL"_s) == u"140"_s ||
           Champ(GetTableCtt(), u"CTT_RISQUE_REGIME_VIEILL"_s) == u"140"_s;
}

bool TCalculBordereauAbstrait::EstEffectif50EtPlus()
{
    // The headcount is a double and is not rounded: 49.9 is still below the threshold, and 50
    // reaches it.
    return GetEffectif() >= 50;
}
