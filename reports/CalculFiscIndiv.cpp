/*
 * Fills a dataset with payroll sheets: blocks of fixed rows, each with monthly amounts and a
 * total, per contract for the individual sheet or per establishment for the tax sheet. A static
 * table describes the rows and how each gets its figures: summed lines, first non-zero value,
 * payslip count or label only. For each year, three queries load those figures into two maps keyed
 * by block, and the blocks are then written from the maps. Grouping, year and month window are
 * shared state that must be set before the queries run, since the keys and the filing by month
 * depend on them.
 */
#include "reports/CalculFiscIndiv.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELDateHeure.h"
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/ParamsEdition.h"

#include <QDate>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Writes each rubrique as a range of its own, so {2106, 2109} becomes
// 2106-2106;2107-2107;2108-2108;2109-2109. The order of the pairs is kept, and it matters to the
// first-value rows, which try their ranges in that order.
QString Liste(std::initializer_list<std::pair<int, int>> Plages)
{
    QStringList l;
    for (const auto &[de, a] : Plages)
        for (int r = de; r <= a; ++r)
            l << u"%1-%1"_s.arg(r);
    return l.join(u';');
}

// An amount into a currency or a float column.
void EcrireMontant(TField *Champ, Currency Valeur)
{
    if (Champ->DataType() == ftCurrency)
        Champ->SetAsCurrency(Valeur);
    else
        Champ->SetAsFloat(Valeur.ToDouble());
}

// The payslip lines with their contracts; the window of months as bound values. The sheets read every
// payslip of the window: the server walks the payslips in their key's order and reads each one's lines
// from the sheets' own lines index (IX_LB_BUL_FISC holds the rubrique and the three amounts read here, and
// nothing else), so that it reads that index in its order rather than the lines' rows contract after
// contract, a page at a time, as it did when the contracts led (the first sheet after the server's start
// read every line's row from disk: 2.0x its second run at 500 contracts). The journal's index, which also
// holds amounts 2, 4, 5 and 6, would cover these reads too, at 1.6 times the pages the first sheet after
// the server's start reads from disk.
const QString SourceLignes = u"BULLETIN B STRAIGHT_JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID STRAIGHT_JOIN "
                             "LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID"_s;
// Both ends of the payslip must lie in the window: one running from 15 March to 14 April is left
// out of a window that closes in March.
const QString Fenetre = u"B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN"_s;

// Consecutive rubriques De to A, each counted Coef times in a row's value.
struct TIntervalle
{
    int De;
    int A;
    int Coef;
};

// The rubriques of a set of ranges and how many times each counts: a rubrique in two ranges is added
// twice, and the deductions of 6551 to 6555 lower the other miscellaneous additions. Signe gives a
// range its sign.
template<class FSigne>
QList<TIntervalle> Intervalles(const QList<std::pair<int, int>> &Fourchettes, FSigne Signe)
{
    // Holds the change of coefficient at each border: a range adds its sign where it starts and
    // takes it back just after its end. Ranges 10-20 and 15-25 give +1 at 10, +1 at 15, -1 at 21
    // and -1 at 26, hence 10-14 once, 15-20 twice and 21-25 once. The 64-bit key keeps the end
    // plus one from overflowing.
    std::map<qint64, int> bornes;
    for (const auto &[de, a] : Fourchettes) {
        // A reversed range covers nothing; letting it through would place its closing border
        // before its opening one.
        if (de > a)
            continue;
        const int s = Signe(de, a);
        bornes[de] += s;
        bornes[qint64(a) + 1] -= s;
    }
    QList<TIntervalle> l;
    int coef = 0;
    qint64 debut = 0;
    for (const auto &[borne, ecart] : bornes) {
        if (coef != 0 && borne > debut) {
            // Adjacent ranges such as 2100-2100 and 2101-2101 cancel out at their shared border
            // but still leave a key there, so the two pieces are joined again to keep the SQL
            // short.
            if (!l.isEmpty() && l.back().A + 1 == debut && l.back().Coef == coef)
                l.back().A = int(borne - 1);
            else
                l.append({int(debut), int(borne - 1), coef});
        }
        // The coefficient changes only after the piece before the border has been written, since
        // that piece carries the old one. It is back to 0 after the last border, so nothing is
        // left open.
        coef += ecart;
        debut = borne;
    }
    return l;
}

// A sum row's value over a group of lines, as the server adds it up; Table names the lines' rubrique and
// amount columns.
QString SommeSql(const TTypeCalcul &Ligne, const QString &Table)
{
    const QString mt = Table + Ligne.Colonne;
    QStringList cas;
    // A CASE stops at its first matching WHEN, so overlapping ranges could not count twice on
    // their own; the disjoint intervals with a coefficient make up for that. The row holding
    // 5299-6550;6551-6555;6556-6599 gets coefficients 1, -1 and 1.
    for (const TIntervalle &i : Intervalles(DecouperFourchettes(Ligne.Rubriques),
                                            [](int De, int A) { return De == 6551 && A == 6555 ? -1 : 1; }))
        cas << u"WHEN %1RUB_ID BETWEEN %2 AND %3 THEN %4"_s.arg(Table).arg(i.De).arg(i.A).arg(
            i.Coef == 1 ? mt : u"%1 * %2"_s.arg(i.Coef).arg(mt));
    // A row without ranges still yields a constant column, because the results are read by
    // position.
    return cas.isEmpty() ? u"0"_s : u"SUM(CASE %1 ELSE 0 END)"_s.arg(cas.join(u' '));
}

// The first-value rows: their ranges in the order they are tried and the position of their amount
// among the columns read.
struct TPremiereValeur
{
    int Code;
    QList<std::pair<int, int>> Fourchettes;
    int Colonne;
};

struct TPremieresValeurs
{
    QList<TPremiereValeur> Lignes;
    // The amount columns read, and the condition on the rubriques of every row.
    QStringList Colonnes;
    QString Rubriques;
};

// Built once from the row table and kept for the life of the program, so the table must not depend
// on the year or on the sheet printed.
const TPremieresValeurs &PremieresValeurs()
{
    static const TPremieresValeurs p = [] {
        TPremieresValeurs r;
        QList<std::pair<int, int>> toutes;
        const auto &lignes = LignesFicheFiscIndiv();
        for (int code = 0; code < NbLignesFicheFiscIndiv; ++code) {
            const TTypeCalcul &l = lignes[size_t(code)];
            if (l.TypeCalculFourchette != tcfPremVal)
                continue;
            if (!r.Colonnes.contains(l.Colonne))
                r.Colonnes << l.Colonne;
            // The ranges keep the order of the row table here, unlike the merged ones below,
            // because that order decides which value is found first.
            r.Lignes.append({code, DecouperFourchettes(l.Rubriques), int(r.Colonnes.indexOf(l.Colonne))});
            toutes += r.Lignes.back().Fourchettes;
        }
        QStringList c;
        // Only the union matters here: a rubrique used by several rows has to be read once, so the
        // coefficients are ignored and the rows pick out their own rubriques later.
        for (const TIntervalle &i : Intervalles(toutes, [](int, int) { return 1; }))
            c << u"LB.RUB_ID BETWEEN %1 AND %2"_s.arg(i.De).arg(i.A);
        // With no range at all, a false condition keeps the query valid and returns no line. The
        // parentheses keep the OR terms together when the condition is joined to others by AND.
        r.Rubriques = c.isEmpty() ? u"1 = 0"_s : u"("_s + c.join(u" OR "_s) + u")"_s;
        return r;
    }();
    return p;
}

} // namespace

// A row's position is its code: it indexes the amounts in memory and is written to the CODE
// column, which also orders the printed rows. Inserting a row shifts the codes of those after it,
// and the array size must follow.
const std::array<TTypeCalcul, NbLignesFicheFiscIndiv> &LignesFicheFiscIndiv()
{
    static const std::array<TTypeCalcul, NbLignesFicheFiscIndiv> lignes = [] {
        const QString mt1 = u"LB_R_MT_1"_s, mt3 = u"LB_R_MT_3"_s, mt7 = u"LB_R_MT_7"_s;
        // The order is one of preference, not of number: 2179 to 2199 come before 2176 and 2177,
        // so a non-zero 2179 wins over 2176.
        const QString listeA = Liste({{2100, 2100},
                                      {2102, 2102},
                                      {2104, 2104},
                                      {2106, 2109},
                                      {2179, 2189},
                                      {2191, 2199},
                                      {2176, 2177},
                                      {2243, 2243},
                                      {2331, 2331},
                                      {2333, 2333},
                                      {2335, 2335},
                                      {2337, 2337},
                                      {2340, 2340},
                                      {2342, 2342},
                                      {2344, 2344}});
        const QString listeB = Liste({{2200, 2209},
                                      {2213, 2213},
                                      {2244, 2244},
                                      {2279, 2289},
                                      {2291, 2299},
                                      {2276, 2276},
                                      {2332, 2334},
                                      {2336, 2336},
                                      {2338, 2338},
                                      {2341, 2341},
                                      {2343, 2343},
                                      {2345, 2345}});
        // The ranges mean different things by kind. A sum row adds up all its rubriques, so their
        // order is free; a first-value row takes the first non-zero amount in the order written.
        // The column picks the amount read, so 2000-2009 gives the hours through LB_R_MT_1 and the
        // gross total through LB_R_MT_3.
        return std::array<TTypeCalcul, NbLignesFicheFiscIndiv>{{
            {u"Nbrs. Bulletins"_s, tcfNombreBulletin, QString(), u"0-0"_s},
            {u"BRUT "_s, tcfLibelle, QString(), QString()},
            {u"   Heures"_s, tcfSomme, mt1, u"2000-2009"_s},
            {u"   Sal. de base"_s, tcfSomme, mt3, u"100-119"_s},
            {u"   HR struct."_s, tcfSomme, mt3, u"550-557;571-574"_s},
            {u"   Av. en nature"_s, tcfSomme, mt3, u"500-549"_s},
            {u"   Autres"_s, tcfSomme, mt3, u"120-498;600-1999"_s},
            {u"   TOTAL"_s, tcfSomme, mt3, u"2000-2009"_s},
            {u"BASES "_s, tcfLibelle, QString(), QString()},
            {u"   S.S. Brute"_s, tcfPremVal, mt1, listeA},
            {u"   S.S. Plafond"_s, tcfPremVal, mt1, listeB},
            {u"   Assedic"_s, tcfPremVal, mt1, u"2600-2608;2610-2920"_s},
            {u"   Retraites T1"_s, tcfPremVal, mt1, u"3100-3144;3150-3199;3201-3299;4200-4299;4140;4141"_s,
             2019},
            {u"   Retraites T2"_s, tcfPremVal, mt1, u"3300-3499;4300-4399"_s, 2019},
            {u"   CET"_s, tcfPremVal, mt1, u"3145;3146;4100-4108;4124;4130;4145;4146"_s},
            {u"   Ret. condition sup."_s, tcfPremVal, mt1, u"3148"_s, 2019},
            {u"   CSG / CRDS"_s, tcfSomme, mt1, u"5080-5080;5082-5082;5203-5203;5231-5233"_s},
            {u"RETENUES "_s, tcfLibelle, QString(), QString()},
            {u"   S.S. Brute"_s, tcfSomme, mt3,
             u"2100-2199;2331-2331;2333-2333;2335-2335;2337-2337;2344-2344;2350-2350"_s},
            {u"   S.S. Plafond"_s, tcfSomme, mt3,
             u"2200-2330;2332-2332;2333-2333;2334-2334;2336-2336;2337-2349;2351-2599"_s},
            {u"   Pôle Emploi"_s, tcfSomme, mt3, u"2600-2608;2610-2920"_s},
            {u"   Retraites T1"_s, tcfSomme, mt3, u"3100-3144;3150-3299;4200-4299;4140;4141"_s, 2019},
            {u"   Retraites T2"_s, tcfSomme, mt3, u"3300-3499;4300-4399"_s, 2019},
            {u"   CET"_s, tcfSomme, mt3, u"3145;3146;4100-4108;4124;4130;4145;4146"_s},
            {u"   Ret. condition sup."_s, tcfSomme, mt3, u"3148"_s, 2019},
            {u"   Déduc. Forfait"_s, tcfSomme, mt3, u"2210-2210"_s},
            {u"   Autres"_s, tcfSomme, mt3, u"3145;3500-3899;4500-4999"_s},
            {u"   TOTAL"_s, tcfSomme, mt3, u"5000-5000"_s},
            {u"Prim. slt Fiscale"_s, tcfSomme, mt3, u"5010-5079;5090-5099"_s},
            {u"NET IMP."_s, tcfSomme, mt3, u"5100-5100"_s},
            {u"CSG / CRDS"_s, tcfSomme, mt3, u"5200-5203;5080-5089;5220-5225;5095-5095;5231-5233"_s},
            {u"Divers +"_s, tcfSomme, mt3, u"5299-6550;6551-6555;6556-6599"_s},
            {u"Divers -"_s, tcfSomme, mt3, u"6800-6800"_s},
            {u"Av. en nature"_s, tcfSomme, mt3, u"8500-8599"_s},
            {u"Acompte"_s, tcfSomme, mt3, u"6900-6909"_s},
            {u"NET A PAYER"_s, tcfSomme, mt7, u"9950-9950"_s},
        }};
    }();
    return lignes;
}

// A blank date, such as the exit date of a contract still open, stays blank and does not reach the
// conversion.
QString DateAffichee(const QString &Date)
{
    const QString d = Date.trimmed();
    return d.isEmpty() ? QString() : QELDateHeure::ConvertirChaineBaseEnChaineDate(d);
}

// Splits text such as "3100-3144;4140" into (3100, 3144) and (4140, 4140). The order is kept for
// the rows that take a first value, and empty parts between semicolons are ignored.
QList<std::pair<int, int>> DecouperFourchettes(const QString &Rubriques)
{
    QList<std::pair<int, int>> l;
    for (const QString &p : Rubriques.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype tiret = p.indexOf(u'-');
        const int de = Conversions::StrToInt((tiret < 0 ? p : p.left(tiret)).trimmed());
        // A lone number, or a dash with nothing after it, gives a range of one rubrique.
        const QString fin = tiret < 0 ? QString() : p.mid(tiret + 1).trimmed();
        l.append({de, fin.isEmpty() ? de : Conversions::StrToInt(fin)});
    }
    return l;
}

// The year given here serves the tax sheet. The individual sheet overwrites it with each year of
// its period and leaves the last one in place.
TCalculFiscIndiv::TCalculFiscIndiv(TDataSet &KbmMemTableEdition, int Annee, TQELDataBase * /*BaseCPaie*/,
                                   TQELDataBase *BaseDossier)
    : FKbmMemTableEdition(KbmMemTableEdition)
    , FAnnee(Annee)
    , FBaseDossier(BaseDossier)
{}

TCalculFiscIndiv::~TCalculFiscIndiv() = default;

// Gives the block to which a figure belongs; ids that the grouping ignores are set to 0 so that
// their figures meet under one key. By employee, contracts 7 and 8 keep separate sums but share
// the key with contract 0 for first values and payslip counts, so both of their blocks show the
// same employee-wide figures there. Reading and writing must pass the same Sommes value for a
// given map.
TCalculFiscIndiv::TCleBloc TCalculFiscIndiv::Cle(qint64 EtabId, qint64 SalId, qint64 CttId, bool Sommes) const
{
    switch (FTypeRegroupement) {
    case ttEtablissement:
        return {EtabId, 0, 0};
    case ttSalarie:
        // The employee's block sums its own contract's lines, as it always did.
        return Sommes ? TCleBloc{EtabId, SalId, CttId} : TCleBloc{EtabId, SalId, 0};
    case ttContrat:
        return {EtabId, SalId, CttId};
    }
    throw Exception(u"Ce type de regroupement n' pas géré par le logiciel."_s);
}

// Turns a yyyyMM text into a month from 1 to 12, or 0 when it is too short, belongs to another
// year or falls outside the window. Callers must test for 0 before using the month minus 1 as an
// index.
int TCalculFiscIndiv::MoisFenetre(const QString &Mois) const
{
    if (Mois.size() < 6 || Mois.left(4).toInt() != FAnnee)
        return 0;
    const int m = Mois.mid(4, 2).toInt();
    return m >= FMoisDebut && m <= FMoisFin ? m : 0;
}

// Replaces both maps with the figures of one year. Portee is SQL text placed in three different
// queries, so it may use only the aliases they share, B for the payslips and C for the contracts,
// and its parameters must be in Valeurs.
void TCalculFiscIndiv::Lire(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs)
{
    FSommes.clear();
    FParContrats.clear();
    RequeteDocuments::TValeurs v = Valeurs;
    const auto mois = [this](int Mois) {
        return u"%1%2"_s.arg(FAnnee, 4, 10, QLatin1Char('0')).arg(Mois, 2, 10, QLatin1Char('0'));
    };
    // The bounds are yyyyMMdd text like the columns, zero-padded so that they compare as dates:
    // February 2024 gives 20240201 and 20240229.
    v.append({u"DEB"_s, mois(FMoisDebut) + u"01"_s});
    v.append({u"FIN"_s, mois(FMoisFin) + u"%1"_s.arg(QELDateHeure::NbJoursMois(FMoisFin, FAnnee), 2, 10,
                                                     QLatin1Char('0'))});
    LireSommes(Portee, v);
    LirePremieresValeurs(Portee, v);
    LireNombres(Portee, v);
}

// The server does the adding: one query returns a row per block and month, with one column for
// each sum row of the sheet.
void TCalculFiscIndiv::LireSommes(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs)
{
    const bool parEtab = FTypeRegroupement == ttEtablissement;
    QList<int> codes;
    QStringList colonnes;
    const auto &lignes = LignesFicheFiscIndiv();
    for (int code = 0; code < NbLignesFicheFiscIndiv; ++code) {
        const TTypeCalcul &l = lignes[size_t(code)];
        if (l.TypeCalculFourchette != tcfSomme)
            continue;
        codes << code;
        if (!colonnes.contains(l.Colonne))
            colonnes << l.Colonne;
    }
    // The columns come out in the order of codes, and the reading loop below relies on that same
    // order to find each row's amount.
    const auto sommes = [&codes, &lignes](const QString &Table) {
        QStringList s;
        for (int code : codes)
            s << SommeSql(lignes[size_t(code)], Table);
        return s.join(u", "_s);
    };
    QString sql;
    if (parEtab) {
        // An establishment's month holds few rubriques: the server adds each one's lines first, then
        // the rows' cases run over those sums rather than over every line (half the time at 500
        // contracts).
        QStringList parRubrique;
        // Adding per rubrique first changes no result, since a row's coefficient depends on the
        // rubrique alone: lines of 10 and 5 under 6551 become 15, then -15 in the row that deducts
        // it. The sums keep the column names so that the outer query can use the same cases with
        // another prefix.
        for (const QString &c : colonnes)
            parRubrique << u"SUM(LB.%1) AS %1"_s.arg(c);
        // All the pieces are passed in a single arg call, which replaces the markers in one pass;
        // with chained calls, a percent sign followed by a digit in the filter text could be taken
        // for a marker.
        sql =
            u"SELECT G.ETAB_ID, G.MOIS, %1 FROM (SELECT C.ETAB_ID, LEFT(B.BUL_DATE_DEB, 6) AS MOIS, "
            u"LB.RUB_ID, "
            "%2 FROM %3 WHERE (%4) AND %5 GROUP BY C.ETAB_ID, LEFT(B.BUL_DATE_DEB, 6), LB.RUB_ID) G GROUP BY "
            "G.ETAB_ID, G.MOIS"_s.arg(sommes(u"G."_s), parRubrique.join(u", "_s), SourceLignes, Portee,
                                      Fenetre);
    } else {
        // A contract's month holds one line of each rubrique or so: the cases run over the lines.
        sql = u"SELECT C.ETAB_ID, C.SAL_ID, B.CTT_ID, LEFT(B.BUL_DATE_DEB, 6) AS MOIS, %1 FROM %2 WHERE (%3) "
              u"AND "
              "%4 GROUP BY C.ETAB_ID, C.SAL_ID, B.CTT_ID, LEFT(B.BUL_DATE_DEB, 6)"_s.arg(
                  sommes(u"LB."_s), SourceLignes, Portee, Fenetre);
    }
    auto q = RequeteDocuments::Ouvrir(FBaseDossier, sql, Valeurs);
    // The number of id columns before the month. By establishment the month is field 1 and the
    // amounts start at 2; otherwise the month is field 3 and they start at 4.
    const int nbCles = parEtab ? 1 : 3;
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 etab = q->Fields(0)->AsLargeInt();
        const qint64 sal = parEtab ? 0 : q->Fields(1)->AsLargeInt();
        const qint64 ctt = parEtab ? 0 : q->Fields(2)->AsLargeInt();
        // A block with lines has its figures, even when none of them lies in the window's months.
        TValeursBloc &bloc = FSommes[Cle(etab, sal, ctt, true)];
        const int m = MoisFenetre(q->Fields(nbCles)->AsString());
        if (m == 0)
            continue;
        for (int i = 0; i < codes.size(); ++i)
            bloc[size_t(m - 1)][size_t(codes[i])] +=
                Currency::FromDouble(q->Fields(nbCles + 1 + i)->AsFloat());
    }
}

// Reads the lines one by one, because which value comes first depends on the order of ranges and
// payslips. The lines of one contract are gathered by month, then the rows are worked out when the
// contract changes.
void TCalculFiscIndiv::LirePremieresValeurs(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs)
{
    const TPremieresValeurs &p = PremieresValeurs();
    QStringList colonnes;
    for (const QString &c : p.Colonnes)
        colonnes << u"LB."_s + c;
    // A contract's lines in the order its first values are looked for: payslip after payslip, so that of
    // a rubrique only its first line of the month counts.
    auto q = RequeteDocuments::Ouvrir(
        FBaseDossier,
        u"SELECT C.ETAB_ID, C.SAL_ID, B.CTT_ID, LEFT(B.BUL_DATE_DEB, 6) AS MOIS, LB.RUB_ID, %1 FROM %2 WHERE "
        "(%3) AND %4 AND %5 ORDER BY B.CTT_ID, B.BUL_DATE_DEB, B.BUL_DATE_FIN, B.BUL_PERIODE_REGUL, "
        "LB.RUB_ID, LB.LB_ID"_s.arg(colonnes.join(u", "_s), SourceLignes, Portee, Fenetre, p.Rubriques),
        Valeurs);
    // The current contract's first line of each rubrique, by month.
    std::array<std::map<int, QList<Currency>>, 12> premieres;
    qint64 etab = 0, sal = 0, ctt = 0;
    bool enCours = false;
    // Closes the current contract: picks each row's value for each month, adds it to the block and
    // empties the months for the next contract. The guard covers the first call, when no contract
    // has been read yet.
    const auto terminer = [&] {
        if (!enCours)
            return;
        TValeursBloc &bloc = FParContrats[Cle(etab, sal, ctt, false)];
        for (size_t m = 0; m < premieres.size(); ++m) {
            const auto &rubriques = premieres[m];
            if (rubriques.empty())
                continue;
            for (const TPremiereValeur &l : p.Lignes)
                for (const auto &[de, a] : l.Fourchettes) {
                    Currency v;
                    // The map is sorted, so the search starts at the lowest rubrique present in
                    // the range and goes up. A zero amount is passed over and the next rubrique
                    // tried, then the next range.
                    for (auto it = rubriques.lower_bound(de); it != rubriques.end() && it->first <= a; ++it)
                        if (it->second[l.Colonne] != Currency()) {
                            v = it->second[l.Colonne];
                            break;
                        }
                    if (v != Currency()) {
                        // Added rather than assigned because several contracts can share a block:
                        // by establishment, bases of 3000 and 2500 in the same month give 5500.
                        // The break then keeps the later ranges from adding a second value for
                        // this contract.
                        bloc[m][size_t(l.Code)] += v;
                        break;
                    }
                }
            premieres[m].clear();
        }
    };
    const int nbColonnes = int(p.Colonnes.size());
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 c = q->Fields(2)->AsLargeInt();
        // Comparing the contract id alone is enough because the query sorts by it first. The
        // previous contract has to be closed before its ids are overwritten, as they make up its
        // key.
        if (!enCours || c != ctt) {
            terminer();
            etab = q->Fields(0)->AsLargeInt();
            sal = q->Fields(1)->AsLargeInt();
            ctt = c;
            enCours = true;
        }
        const int m = MoisFenetre(q->Fields(3)->AsString());
        if (m == 0)
            continue;
        // Only the first line of a rubrique in the month is kept, even when its amount is zero: if
        // 2100 comes first with 0 and again with 500, the 500 is ignored and the search moves on
        // to another rubrique.
        const auto [it, nouvelle] = premieres[size_t(m - 1)].try_emplace(q->Fields(4)->AsInteger());
        if (!nouvelle)
            continue;
        for (int i = 0; i < nbColonnes; ++i)
            it->second << Currency::FromDouble(q->Fields(5 + i)->AsFloat());
    }
    // The last contract has no following row to close it.
    terminer();
}

// Counts payslips without going through their lines, so one without lines counts too. A payslip
// from 15 January to 15 February is not counted, although its lines are filed under January by the
// other two queries.
void TCalculFiscIndiv::LireNombres(const QString &Portee, const RequeteDocuments::TValeurs &Valeurs)
{
    // A payslip counts in its month when it ends in it.
    auto q = RequeteDocuments::Ouvrir(
        FBaseDossier,
        u"SELECT C.ETAB_ID, C.SAL_ID, B.CTT_ID, LEFT(B.BUL_DATE_DEB, 6) AS MOIS, COUNT(*) FROM BULLETIN B "
        u"INNER "
        "JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE (%1) AND %2 AND LEFT(B.BUL_DATE_FIN, 6) <= "
        "LEFT(B.BUL_DATE_DEB, 6) GROUP BY C.ETAB_ID, C.SAL_ID, B.CTT_ID, LEFT(B.BUL_DATE_DEB, 6)"_s.arg(
            Portee, Fenetre),
        Valeurs);
    QList<int> codes;
    const auto &lignes = LignesFicheFiscIndiv();
    for (int code = 0; code < NbLignesFicheFiscIndiv; ++code)
        if (lignes[size_t(code)].TypeCalculFourchette == tcfNombreBulletin)
            codes << code;
    for (q->First(); !q->Eof(); q->Next()) {
        const int m = MoisFenetre(q->Fields(3)->AsString());
        if (m == 0)
            continue;
        TValeursBloc &bloc = FParContrats[Cle(q->Fields(0)->AsLargeInt(), q->Fields(1)->AsLargeInt(),
                                              q->Fields(2)->AsLargeInt(), false)];
        const Currency n = Currency::FromDouble(q->Fields(4)->AsFloat());
        // Added to the same map as the first values, under other codes, so the two reads do not
        // disturb each other. Contracts that share a block have their counts added together.
        for (int code : codes)
            bloc[size_t(m - 1)][size_t(code)] += n;
    }
}

// Writes one block per contract and per year of the period, for the contracts that pass the
// filter, then sorts the whole dataset. Grouping by employee also gives a block per contract; only
// the first values and payslip counts are then shared.
void TCalculFiscIndiv::RenseignerKbmEditionPourFicheIndividuelle(TParamsEditionGen &ParamsEdition,
                                                                 TTypeRegroupement TypeRegroupement)
{
    if (TypeRegroupement == ttEtablissement)
        throw EQELException(
            u"TCalculFiscIndiv.RenseignerKbmEditionPourFicheIndividuelle()"_s,
            u"Le regroupement par etablissement n'est pas disponible sur la fiche individuelle"_s);
    FTypeRegroupement = TypeRegroupement;
    const QDate deb = DateSerial::ToQDate(ParamsEdition.PeriodeDeb());
    const QDate fin = DateSerial::ToQDate(ParamsEdition.PeriodeFin());
    const TClauseEdition filtre = ParamsEdition.ObtenirClauseWhereFiltre(false);
    const QString contrats = u"contrat natural join salarie natural join etablissement "_s;
    QString sql =
        u"select ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, SAL_ID, SAL_MATRICULE, IF(SAL_NOM_USAGE <> \"\", "
        "SAL_NOM_USAGE, SAL_NOM_NAISSANCE) AS SAL_NOM, SAL_PRENOM, SAL_DATE_NAISSANCE, SAL_NIR, CTT_ID, "
        "CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_LIBELLE_EMPLOI, CTT_CATEGORIE_QUALIF, SER_ID from "_s +
        contrats;
    // The figures of the contracts the filter keeps only.
    QString portee = u"1 = 1"_s;
    if (!filtre.Texte.trimmed().isEmpty()) {
        sql += u" where "_s + filtre.Texte;
        portee = u"B.CTT_ID IN (SELECT CTT_ID FROM "_s + contrats + u"WHERE "_s + filtre.Texte + u")"_s;
    }
    sql += u"order by ETAB_ID, SAL_ID, CTT_ID"_s;
    // Each year is read apart because the months are indexed from 1 to 12 without a year. From
    // November 2022 to February 2024, the windows are 11 to 12, 1 to 12 and 1 to 2.
    for (int annee = deb.year(); annee <= fin.year(); ++annee) {
        FMoisDebut = annee == deb.year() ? deb.month() : 1;
        FMoisFin = annee == fin.year() ? fin.month() : 12;
        FAnnee = annee;
        Lire(portee, filtre.Valeurs);
        auto q = RequeteDocuments::Ouvrir(FBaseDossier, sql, filtre.Valeurs);
        for (q->First(); !q->Eof(); q->Next()) {
            const auto texte = [&q](const QString &Champ) { return q->FieldByName(Champ)->AsString(); };
            const qint64 etab = q->FieldByName(u"ETAB_ID"_s)->AsLargeInt();
            const qint64 sal = q->FieldByName(u"SAL_ID"_s)->AsLargeInt();
            const qint64 ctt = q->FieldByName(u"CTT_ID"_s)->AsLargeInt();
            // A contract without payslip lines in this year's window gets no block; testing here
            // also spares the label lookups below.
            if (!FSommes.contains(Cle(etab, sal, ctt, true)))
                continue;
            const QList<std::pair<QString, QString>> identite{
                {u"ETAB_MATRICULE"_s, texte(u"ETAB_MATRICULE"_s)},
                {u"ETAB_LIBELLE"_s, texte(u"ETAB_LIBELLE"_s)},
                {u"SAL_MATRICULE"_s, texte(u"SAL_MATRICULE"_s)},
                {u"SAL_NOM"_s, texte(u"SAL_NOM"_s)},
                {u"SAL_PRENOM"_s, texte(u"SAL_PRENOM"_s)},
                {u"SAL_DATE_NAISSANCE"_s, DateAffichee(texte(u"SAL_DATE_NAISSANCE"_s))},
                {u"SAL_NIR"_s, texte(u"SAL_NIR"_s)},
                {u"CTT_DATE_ENTREE"_s, DateAffichee(texte(u"CTT_DATE_ENTREE"_s))},
                {u"CTT_DATE_SORTIE"_s, DateAffichee(texte(u"CTT_DATE_SORTIE"_s))},
                {u"CTT_QUALIFICATION"_s, texte(u"CTT_LIBELLE_EMPLOI"_s)},
                {u"CTT_CATEG"_s, ParamsEdition.ObtenirLibCategDepuisCode(texte(u"CTT_CATEGORIE_QUALIF"_s))},
                {u"CTT_SERVICE"_s,
                 ParamsEdition.ObtenirLibServiceDepuisCode(q->FieldByName(u"SER_ID"_s)->AsInteger())},
            };
            AjouterBloc(etab, sal, ctt, identite);
        }
    }
    FSommes.clear();
    FParContrats.clear();
    FKbmMemTableEdition.First();
    const bool desc = ParamsEdition.OrdreTri() == TParamsEditionGen::otDecroissant;
    // The code comes last so that the rows of a block stay in sheet order, after the year, which
    // separates the blocks of one contract. Only the main criterion takes the descending mark; the
    // rest stays ascending.
    const QString suite = u"SAL_MATRICULE;CTT_ID;ANNEE;CODE"_s;
    QString tri;
    switch (ParamsEdition.CritereTri()) {
    case TParamsEditionGen::ctCategorie:
        tri = (desc ? u"CTT_CATEG:D;"_s : u"CTT_CATEG;"_s) + u"ETAB_MATRICULE;"_s + suite;
        break;
    case TParamsEditionGen::ctService:
        tri = (desc ? u"CTT_SERVICE:D;"_s : u"CTT_SERVICE;"_s) + u"ETAB_MATRICULE;"_s + suite;
        break;
    case TParamsEditionGen::ctEtab:
        tri = (desc ? u"ETAB_MATRICULE:D;"_s : u"ETAB_MATRICULE;"_s) + suite;
        break;
    case TParamsEditionGen::ctAucun:
        tri = u"ETAB_MATRICULE;"_s + suite;
        break;
    }
    FKbmMemTableEdition.SortOn(tri);
    FKbmMemTableEdition.First();
}

// Writes one block per establishment for the twelve months of FAnnee, in the order of the list
// received and without a final sort. An id listed twice gives two identical blocks.
void TCalculFiscIndiv::RenseignerKbmEditionPourFicheFiscale(const QStringList &EtabIds)
{
    FTypeRegroupement = ttEtablissement;
    FMoisDebut = 1;
    FMoisFin = 12;
    QList<qint64> etabs;
    for (const QString &id : EtabIds)
        etabs << Conversions::StrToInt(id);
    // An empty list means all the establishments of the base.
    if (EtabIds.isEmpty()) {
        auto q = RequeteDocuments::Ouvrir(FBaseDossier, u"SELECT ETAB_ID FROM ETABLISSEMENT"_s, {});
        for (q->First(); !q->Eof(); q->Next())
            etabs << q->Fields(0)->AsLargeInt();
    }
    // Without this return the scope would end in an empty IN list, which is not valid SQL.
    if (etabs.isEmpty())
        return;
    QStringList noms;
    RequeteDocuments::TValeurs valeurs;
    for (const qint64 etab : etabs) {
        // Names run from :ETAB_1 in step with the values already added. The SQL text needs the
        // colon, while the bound value takes the name without it.
        noms << u":ETAB_%1"_s.arg(valeurs.size() + 1);
        valeurs.append({noms.back().mid(1), etab});
    }
    Lire(u"C.ETAB_ID IN (%1)"_s.arg(noms.join(u", "_s)), valeurs);
    for (const qint64 etab : etabs)
        AjouterBloc(etab, 0, 0, {});
    FSommes.clear();
    FParContrats.clear();
}

// Appends the sheet's rows for one block, from the maps filled by Lire for the current year.
// Nothing is written when the block has no summed lines, even if payslips were counted for it.
void TCalculFiscIndiv::AjouterBloc(qint64 EtabId, qint64 SalId, qint64 CttId,
                                   const QList<std::pair<QString, QString>> &Identite)
{
    const auto sommes = FSommes.find(Cle(EtabId, SalId, CttId, true));
    if (sommes == FSommes.end())
        return;
    // This entry may be missing, for example when no payslip ends in its starting month and no
    // line feeds a first value; those rows then show zeros.
    const auto contrats = FParContrats.find(Cle(EtabId, SalId, CttId, false));
    TDataSet &t = FKbmMemTableEdition;
    // By establishment, the contract and employee columns are not even looked up, so the dataset
    // may do without them.
    const bool avecContrat = FTypeRegroupement != ttEtablissement;
    TField *code = t.FieldByName(u"CODE"_s);
    TField *etab = t.FieldByName(u"ETAB_ID"_s);
    TField *ctt = avecContrat ? t.FieldByName(u"CTT_ID"_s) : nullptr;
    TField *sal = avecContrat ? t.FieldByName(u"SAL_ID"_s) : nullptr;
    // The year column is optional, hence FindField and the null test below, whereas the other
    // columns are required.
    TField *annee = t.FindField(u"ANNEE"_s);
    TField *libelle = t.FieldByName(u"LIBELLE"_s);
    TField *total = t.FieldByName(u"TOTAL"_s);
    std::array<TField *, 12> mois{};
    for (int m = 1; m <= 12; ++m)
        mois[size_t(m - 1)] = t.FieldByName(u"P%1"_s.arg(m));
    // Fields are resolved once per block rather than for each row; the identity values are then
    // repeated on all the rows, which the final sort needs.
    QList<std::pair<TField *, QString>> identite;
    for (const auto &[champ, valeur] : Identite)
        identite.append({t.FieldByName(champ), valeur});
    const auto &lignes = LignesFicheFiscIndiv();
    for (int c = 0; c < NbLignesFicheFiscIndiv; ++c) {
        const TTypeCalcul &l = lignes[size_t(c)];
        t.Append();
        code->SetAsInteger(c);
        etab->SetAsString(QString::number(EtabId));
        if (avecContrat) {
            ctt->SetAsInteger(int(CttId));
            sal->SetAsInteger(int(SalId));
        }
        if (annee)
            annee->SetAsInteger(FAnnee);
        libelle->SetAsString(l.Libelle);
        for (const auto &[champ, valeur] : identite)
            champ->SetAsString(valeur);
        // Label rows get no amounts at all, so their month and total columns are left unset rather
        // than written as zero.
        if (l.TypeCalculFourchette != tcfLibelle) {
            // Sums come from one map; first values and payslip counts come from the other, whose
            // key can cover more contracts than this block.
            const TValeursBloc *valeurs = l.TypeCalculFourchette == tcfSomme ? &sommes->second
                                          : contrats != FParContrats.end()   ? &contrats->second
                                                                             : nullptr;
            Currency somme;
            // Only the months of the window are written and added to the total; the columns of the
            // other months are left as the append made them.
            for (int m = FMoisDebut; m <= FMoisFin; ++m) {
                const Currency v = valeurs ? (*valeurs)[size_t(m - 1)][size_t(c)] : Currency();
                EcrireMontant(mois[size_t(m - 1)], v);
                somme += v;
            }
            EcrireMontant(total, somme);
        }
        t.Post();
    }
}
