// The pay journal against its peers: a dossier of N contracts (125, 250, 500) in one establishment,
// twelve monthly payslips each over 2024 with the demo's lines (base salary, gross, contributions,
// totals, net to pay).
// - BM_JournalDonnees is the report's data stage: the payslips that drive its groups, each
//   establishment's printable lines (read once, as numbers) and identities, the 52 cells of every
//   contract, each establishment's name, cumulated grid and men and women. Its peer (a) is
//   BM_JournalLignes, what a program would plainly send: the contracts' identities, then the period's
//   printable lines summed by the server per contract and rubrique (one GROUP BY, seven amounts), each
//   contract's rows pivoted in C++ into its 52 cells by the journal's own cell arithmetic, the
//   establishments' totals and men and women added up as the contracts come. Aim: at most 2 times it.
//   A second line, (a'), BM_JournalSQL: one grouped query whose 52 columns are conditional sums (per
//   contract its identity and cells); the server tests every line for every cell, so it is slow and
//   flatters the ratio.
// - BM_JournalSalairesPDF is the whole report: the data, the banded layout and the PDF file. Its peer
//   (b) is BM_QTextDocumentPDF: peer (a)'s figures laid out by the text engine as the journal's table
//   (a contract's identity row and four rows of cells, an establishment's totals) on a landscape
//   QPdfWriter. Aim: at most 1 time the peer per page ("pages" counter).
// - BM_LignesSQL reads the same lines summed per contract and rubrique by the server alone: what
//   reading the lines costs without the 52 cells.
// Before timing, every benchmark but BM_LignesSQL prints the journal once, reads back from its pages
// every amount (in their order: each contract's non-blank cells, then its establishment's 52 totals)
// and the men and women, and stops at the first that differs from either grouped peer's. That check
// found the 52-sum query wrong in three cells, unseen because the ratio looked good: "Autres Bruts"
// summed every item below 2000 without taking off the base salary and benefits in kind, and the
// employee's CSG and CRDS cells summed every item of 5080-5203 and 5095-5225, the net taxable 5100
// among them, where the journal takes the percentage of the flat-rate bases less the listed items'
// amounts. Its cells now follow the journal's rules (exclusions, signs, absolute values, percentages;
// its first values still taken as sums, the same on this dossier).
//
// Figures against the plain grouped read (a) and the 52-sum query (a'), Release, bench/comparer.py -n 3
// (the two sides alternated, one benchmark per process), the bench on cores 4-5 and the server on 6-7
// (taskset), on 8 cores shared with other helpers' builds and tests (load average in each line):
//   (a) contracts  data stage min / median   grouped read min / median   ratio min / median   load
//       125         79.0 /  94.4 ms            55.9 /  57.2 ms            1.41x / 1.65x         27-33
//       250        142.2 / 165.7 ms           101.0 / 115.5 ms            1.41x / 1.43x         26-27
//       500        251.0 / 262.7 ms           220.3 / 276.5 ms            1.14x / 0.95x         24-26
//   (a') against the 52-sum query, at 500 only (its runs are slow; the same runs' load 27-33): data stage
//       281.5 / 335.5 ms, 52-sum query 475.0 / 518.2 ms, 0.59x / 0.65x: the plain read is about half
//       its time (220.3 / 276.5 ms above).
//   (b) contracts  whole report (pages)            QTextDocument (pages)          time         per page
//       125         357.0 /  389.5 ms (22)     1009.8 / 1052.2 ms (16)   0.35x/0.37x  0.26x/0.27x
//       250         554.6 /  612.8 ms (43)     1756.7 / 2452.1 ms (32)   0.32x/0.25x  0.24x/0.19x
//       500        1220.5 / 1702.6 ms (84)     4861.8 / 6249.2 ms (63)   0.25x/0.27x  0.19x/0.20x
//       (min / median, load 26-30; pages from one run of each at 125 and 500, 250's as before; per
//       page = the time ratio times the peer's pages over the report's.) Aim (b) is met at every size.
//   Aim (a) is met at every size on both min and median. What the data stage reads beyond the peer
//   (the server's share of both is most of the time: client CPU 4 to 19 ms of them in the Debug build):
//   the payslips' list that drives the report's groups (twelve rows a contract, into the in-memory
//   table), the employees' numbers for the men and women (every employee, then the establishment's),
//   each establishment's name and the contract's establishment, and its grouped read's ten amounts of
//   every rubrique (the peer: seven, the printable ones filtered by the server); the cells' arithmetic
//   is the same code on both sides.
//
// The figures before, against the 52-sum query alone (before its three cells were mended; its peer
// (b) printed that query's figures), Release, n=3, the two sides alternated, on 8 cores shared with other
// helpers' builds (load average 18 falling to 10 over the runs), the server on the same machine, not pinned
// apart:
//   (a) contracts   data stage min / median    grouped query min / median    ratio min / median
//       125         41.5 / 50.8 ms              96.0 / 107.5 ms                0.43x / 0.47x
//       250         81.8 / 86.3 ms              210.7 / 254.1 ms               0.39x / 0.34x
//       500         185.2 / 199.9 ms            308.2 / 308.3 ms               0.60x / 0.65x
//   (b) contracts   whole report min / median (pages)    QTextDocument min / median (pages)   per page
//       125         227.6 / 260.6 ms (22)                 908.0 / 1003.9 ms (16)                0.18x / 0.19x
//       250         353.9 / 390.6 ms (43)                 1648.7 / 2018.7 ms (32)               0.16x / 0.14x
//       500         745.9 / 1180.0 ms (84)                3457.8 / 3723.0 ms (63)               0.16x / 0.24x
//   Peak memory at 500 (one process a side, dossier made included): data stage 44.8 MB, grouped query
//   42.0 MB; whole report 56.2 MB, QTextDocument 70.4 MB.
//   Against the lines alone (BM_JournalDonnees/500 against BM_LignesSQL/500, same command, load 9 to
//   13): data stage 170.4 / 205.4 ms, lines 108.3 / 117.0 ms, 1.57x / 1.76x.
// The data stage before this measure summed its cells from record lists of texts copied out of an
// in-memory payslip-line table (the whole report then at 1381 ms min at 500, another load): it now
// reads each establishment's grouped lines straight from the server as numbers.
// First run against second (BM_JournalSalairesPremier: the journal's first run in its process, nothing
// printed before it, then its second on the same session), Release build, load 9-20, 125 contracts:
// 339 / 253, 383 / 157, 355 / 260, 327 / 192 ms (1.34x, 2.44x, 1.37x, 1.70x; the first runs steady,
// the second ones moving with the load). On the demo (Release, load about 10, the journal the first
// report of a new session of the supervisor driven through its own windows): 626 / 522 and 738 / 537 ms
// (1.20x, 1.37x). Debug build, load 25-28, 125 contracts: 413
// against 287 ms (1.44x), 436 against 383 ms (1.14x). On the demo (the program's own path, the journal
// the first report of a new session, Debug, load about 25): 2146 ms first against 644 ms second (3.3x)
// in one session, 1082 against 935 ms (1.16x) in another, 532 against 547 ms after the tax sheet.
// With the heap grown ahead once the dossier is open (PrechaufferTas; see AutresEditionsBench.cpp: the first
// run faulted some 1,300 new pages in more than the second), the font database read as the program's start
// reads it and the program's heap setting (ReglerAllocateur, which this bench lacked), Release, load 1-6,
// 125 contracts, seven processes a side alternated, min / median: 1.15 / 1.37 (182 / 134 ms at the
// median) before, 0.72 / 1.02 (133 / 129 ms) after.
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_reports_journal
//   taskset -cp 6,7 $(cat $QEL_TEST_MYSQL_DIR/pid)     (and each of its threads, /proc/PID/task)
//   B=build-bench/bench/reports/bench_reports_journal
//   for p in BM_JournalLignes BM_JournalSQL; do for n in 500 250 125; do
//     taskset -c 4,5 bench/comparer.py -n 3 benchmark $B BM_JournalDonnees/$n $p/$n; done; done
//   for n in 500 250 125; do
//     taskset -c 4,5 bench/comparer.py -n 3 benchmark $B BM_JournalSalairesPDF/$n BM_QTextDocumentPDF/$n;
//     done
//   build-bench/bench/reports/bench_reports_journal --benchmark_filter='PDF/' (the pages counters)
//   bench/comparer.py -n 1 commande 'build-bench/bench/reports/bench_reports_journal
//     --benchmark_filter=BM_JournalDonnees/500' 'build-bench/bench/reports/bench_reports_journal
//     --benchmark_filter=BM_JournalSQL/500' (and the same for the two PDF sides: peak memory)
//   for i in 1 2 3; do $B --benchmark_filter="^BM_JournalSalairesPremier/125/"; done  (first / second)
//   scripts/mariadb-test-server stop

#include "base/DateSerial.h"
#include "base/Demarrage.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
#include "bench/reports/ControlePairBench.h"
#include "bench/reports/PremiereEditionBench.h"
#include "bench/reports/TableauTexteBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/Rapport.h"
#include "reports/EditionJournalSalaire.h"
#include "suite/client/BaseClient.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QApplication>
#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString Commune = u"qel_bench_journal_c"_s;

using BasesBench::Creer;
using BasesBench::Ouvrir;

struct TDonnees : BasesBench::TBases
{
    TDonnees()
    {
        TMariaDBConnexion cnx;
        BasesBench::Connecter(cnx);
        BasesBench::CreerCommune(cnx, Commune, true);
        BaseCommune = Ouvrir(Commune, u"DB_C_PAIEQEL.STRUCT"_s);
    }
    // The dossier of N contracts, made on first use: a run of one benchmark makes only its own.
    TQELDataBase *Base(int N)
    {
        auto &b = Dossiers[N];
        if (!b) {
            TMariaDBConnexion cnx;
            cnx.Connecter(ServeurBench::Parametres());
            const QString base = u"qel_bench_journal_%1"_s.arg(N);
            Creer(cnx, base, u"DB_PAIE.STRUCT"_s);
            cnx.Executer(
                u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E1', 'Siège')"_s);
            cnx.Executer(
                u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR) "
                "SELECT seq, seq, CONCAT('Salarié ', seq), 'Prénom', IF(MOD(seq, 2) = 0, "
                "'2800375123456', '1800375123456') FROM seq_1_to_%1"_s.arg(N));
            cnx.Executer(
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT seq, seq, 1, "
                "'20200101' FROM seq_1_to_%1"_s.arg(N));
            BasesBench::BulletinsDeLAnnee(cnx, 2024);
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                "LB_R_MT_5, LB_R_MT_6) SELECT BUL_ID, 2000, 'Sécurité sociale', 151.67, 6.9, 2000, 8.55, 171 "
                "FROM BULLETIN"_s);
            EditionsDemo::PeuplerDossier(cnx);
            EditionsDemo::PeuplerPaie(cnx);
            b = Ouvrir(base, u"DB_PAIE.STRUCT"_s);
        }
        return b.get();
    }
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

// The same lines read and summed by the server alone: per contract and printable rubrique.
void BM_LignesSQL(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Base(int(state.range(0)));
    for (auto _ : state) {
        auto q = RequeteDocuments::Ouvrir(
            base,
            u"SELECT C.CTT_ID, L.RUB_ID, SUM(LB_R_MT_1), SUM(LB_R_MT_2), SUM(LB_R_MT_3), SUM(LB_R_MT_4), "
            "SUM(LB_R_MT_6), SUM(LB_R_MT_7) FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN L ON B.BUL_ID = "
            "L.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= '20240101' AND "
            "B.BUL_DATE_FIN <= '20241231' AND L.RUB_ID IN (SELECT RUB_ID FROM %1.RUBRIQUE WHERE "
            "RUB_B_IMPRIMER = 1) GROUP BY C.CTT_ID, L.RUB_ID"_s.arg(Commune),
            {});
        double total = 0;
        for (q->First(); !q->Eof(); q->Next())
            total += q->Fields(4)->AsFloat();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The journal's parameters over the year 2024.
struct TParamsAnnee : TParamsEdition
{
    TParamsAnnee(TDonnees &D, TQELDataBase *Base)
        : TParamsEdition(Base, D.BaseCommune.get(), D.BaseCommune.get(), D.Dossier.path(), D.Dossier.path(),
                         D.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s, u"Dossier"_s,
                         TPeriode(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31)),
                         0)
    {}
};

// Checks once per size that both peers' figures are the journal's printed ones (below).
bool Verifier(benchmark::State &state, TDonnees &D, int N);

// The data stage alone: the payslips that drive the groups, each contract's identity, lines and 52
// cells, each establishment's name, cumulated grid and men and women, what the layout then prints.
void BM_JournalDonnees(benchmark::State &state)
{
    TDonnees &d = Donnees();
    if (!Verifier(state, d, int(state.range(0))))
        return;
    TQELDataBase *base = d.Base(int(state.range(0)));
    for (auto _ : state) {
        TParamsAnnee params(d, base);
        TJournalSalaire journal(params);
        TDataSet bulletins;
        journal.ChargerBulletins(bulletins);
        TField *etab = bulletins.FieldByName(u"ETAB_ID"_s);
        TField *ctt = bulletins.FieldByName(u"CTT_ID"_s);
        int etabPrecedent = 0, cttPrecedent = 0;
        int hommes = 0, femmes = 0;
        QString libelle;
        TGrilleJournal cumul{};
        for (bulletins.First(); !bulletins.Eof(); bulletins.Next()) {
            if (etab->AsInteger() != etabPrecedent) {
                etabPrecedent = etab->AsInteger();
                libelle = journal.LibelleEtablissement(etabPrecedent);
                journal.CompterHommesFemmes(etabPrecedent, hommes, femmes);
                cumul = {};
            }
            if (ctt->AsInteger() == cttPrecedent)
                continue;
            cttPrecedent = ctt->AsInteger();
            const TContratJournal c = journal.Contrat(cttPrecedent);
            for (int l = 0; l < 4; ++l)
                for (int col = 0; col < 13; ++col)
                    cumul[l][col] += c.Grille[l][col];
        }
        benchmark::DoNotOptimize(cumul);
        benchmark::DoNotOptimize(libelle);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// What a peer computes: per establishment its contracts' texts (code, name, number, entry and exit
// dates) and 52 cells, its totals, and its men and women (by the number's first character).
struct TContratPair
{
    QStringList Textes;
    std::array<double, 52> Cellules{};
};
struct TEtabPair
{
    std::vector<TContratPair> Contrats;
    std::array<double, 52> Total{};
    int Hommes = 0, Femmes = 0;
};

// A contract's figures added to its establishment's.
void Ajouter(TEtabPair &E, TContratPair C)
{
    for (std::size_t i = 0; i < C.Cellules.size(); ++i)
        E.Total[i] += C.Cellules[i];
    E.Hommes += C.Textes.value(2).startsWith(u'1');
    E.Femmes += C.Textes.value(2).startsWith(u'2');
    E.Contrats.push_back(std::move(C));
}

// The period's bound values and the printable rubriques' test, as both peers send them.
const QString Periode = u"B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN AND L.RUB_ID IN (SELECT "
                        "RUB_ID FROM %1.RUBRIQUE WHERE RUB_B_IMPRIMER = :IMPRIMER)"_s.arg(Commune);
const RequeteDocuments::TValeurs ValeursPeriode{
    {u"DEB"_s, u"20240101"_s}, {u"FIN"_s, u"20241231"_s}, {u"IMPRIMER"_s, 1}};

// Peer (a), as a program would plainly read the journal: the contracts' identities, then the
// period's printable lines summed by the server per contract and rubrique (one GROUP BY, seven
// amounts), each contract's rows pivoted into its 52 cells by the journal's own cell arithmetic
// (sums, first values, signs and percentages over rubrique ranges), the establishments' totals and
// men and women added up as the contracts come.
std::vector<TEtabPair> FiguresLignes(TQELDataBase *Base)
{
    QHash<int, QStringList> identites;
    {
        auto q = RequeteDocuments::Ouvrir(
            Base,
            u"SELECT C.CTT_ID, S.SAL_MATRICULE, CONCAT(IF(S.SAL_NOM_USAGE <> '', S.SAL_NOM_USAGE, "
            "S.SAL_NOM_NAISSANCE), ' ', S.SAL_PRENOM), S.SAL_NIR, C.CTT_DATE_ENTREE, C.CTT_DATE_SORTIE FROM "
            "CONTRAT C INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID"_s,
            {});
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList t;
            for (int i = 1; i <= 5; ++i)
                t << q->Fields(i)->AsString();
            identites.insert(q->Fields(0)->AsInteger(), t);
        }
    }
    auto q = RequeteDocuments::Ouvrir(
        Base,
        u"SELECT C.ETAB_ID, C.CTT_ID, L.RUB_ID, SUM(L.LB_R_MT_1), SUM(L.LB_R_MT_2), SUM(L.LB_R_MT_3), "
        "SUM(L.LB_R_MT_4), SUM(L.LB_R_MT_5), SUM(L.LB_R_MT_6), SUM(L.LB_R_MT_7) FROM (BULLETIN B INNER JOIN "
        "LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE %1 "
        "GROUP BY C.ETAB_ID, C.CTT_ID, L.RUB_ID ORDER BY C.ETAB_ID, C.CTT_ID, L.RUB_ID"_s.arg(Periode),
        ValeursPeriode);
    TField *etab = q->Fields(0);
    TField *ctt = q->Fields(1);
    TField *rub = q->Fields(2);
    std::array<TField *, 7> montants{};
    for (std::size_t i = 0; i < montants.size(); ++i)
        montants[i] = q->Fields(3 + int(i));
    std::vector<TEtabPair> etabs;
    TLignesMontants lignes;
    int etabEnCours = 0, cttEnCours = 0;
    const auto fermer = [&] {
        if (lignes.empty())
            return;
        TContratPair c{identites.value(cttEnCours)};
        const TGrilleJournal g = CalculerGrilleJournal(lignes);
        for (std::size_t l = 0; l < 4; ++l)
            for (std::size_t col = 0; col < 13; ++col)
                c.Cellules[l * 13 + col] = g[l][col].ToDouble();
        Ajouter(etabs.back(), std::move(c));
        lignes.clear();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        if (ctt->AsInteger() != cttEnCours || etabs.empty()) {
            fermer();
            cttEnCours = ctt->AsInteger();
            if (etabs.empty() || etab->AsInteger() != etabEnCours) {
                etabEnCours = etab->AsInteger();
                etabs.emplace_back();
            }
        }
        TLigneMontants l;
        l.Rubrique = rub->AsInteger();
        for (std::size_t i = 0; i < montants.size(); ++i)
            l.Montants[i] = Currency::FromDouble(montants[i]->AsFloat());
        lignes.push_back(l);
    }
    fermer();
    return etabs;
}

// Peer (a'), the first peer: the printed figures by the server alone, in one grouped query with
// bound values: per contract its identity and its 52 cells, each a conditional sum of one amount of
// the printable lines of the period over the cell's rubriques, with the journal's exclusions, signs,
// absolute values and percentages (its first values taken as sums: on this dossier, one line a
// rubrique, the figures are the same). The establishments' totals and their men and women are added
// up as the rows are read. Its 52 conditional sums make the server test every line 52 times and more:
// slow, it flatters the ratio, and is kept as a second line.
std::unique_ptr<TQELQuery> JournalSQL(TQELDataBase *Base)
{
    // The condition of a list of rubriques and ranges ("2100-2199,2233").
    const auto rubriques = [](const char *Liste) {
        QStringList conditions;
        for (const QString &r : QString::fromLatin1(Liste).split(u',')) {
            const QStringList bornes = r.split(u'-');
            conditions << (bornes.size() == 1 ? u"L.RUB_ID = %1"_s.arg(bornes[0])
                                              : u"L.RUB_ID BETWEEN %1 AND %2"_s.arg(bornes[0], bornes[1]));
        }
        return u"("_s + conditions.join(u" OR "_s) + u")"_s;
    };
    // The sum of amount LB_R_MT_<Montant> over the rubriques of Inclus but those of Exclus, of the
    // positive lines only (Signe 1) or the negative ones (-1); 0 when no line matches.
    const auto somme = [&rubriques](int Montant, const char *Inclus, const char *Exclus = nullptr,
                                    int Signe = 0) {
        const QString montant = u"L.LB_R_MT_%1"_s.arg(Montant);
        QString condition = rubriques(Inclus);
        if (Exclus)
            condition += u" AND NOT "_s + rubriques(Exclus);
        if (Signe)
            condition += u" AND %1 %2 0"_s.arg(montant, Signe > 0 ? u">"_s : u"<"_s);
        return u"COALESCE(SUM(CASE WHEN %1 THEN %2 END), 0)"_s.arg(condition, montant);
    };
    const char *brutSS = "2100-2199,2233,2235-2237,2243,2250,2331-2350,2457";
    const char *plafondSS = "2200-2299,2332-2345";
    // The CSG and CRDS bases' rates times the base of the flat-rate lines.
    const QString k = somme(1, "5231-5233");
    QStringList cellules{
        somme(1, "2000-2009"),
        somme(3, "100-119"),
        somme(3, "500-543"),
        somme(3, "0-1999", "100-119,500-543"),
        somme(3, "2000-2009"),
        u"0"_s,
        somme(3, "3145-3146,4145-4146"),
        somme(6, "3145-3146,4145-4146"),
        somme(3, "5100"),
        somme(3, "6000-6550,6556-8999", "6900-6909", 1),
        somme(3, "6000-8999", "6900-6909", -1) + u" - "_s + somme(3, "6551-6555", nullptr, 1),
        somme(3, "6900-6909"),
        somme(7, "9950"),
        somme(1, brutSS),
        somme(1, plafondSS),
        somme(1, "2600-2608,2610-2999"),
        somme(1, "3100-3299,3400-3499"),
        somme(1, "3300-3399"),
        somme(1, "3500-3899"),
        somme(1, "4200-4299"),
        somme(1, "4300-4399"),
        somme(1, "4800-4899"),
        somme(1, "4910-4999"),
        somme(1, "5080-5082,5200-5203,5231-5233"),
        somme(1, "5220-5223,5225,5231-5233"),
        somme(1, "2196-2197,2480-2492,2495-2499,2550-2552,2560-2563,2565-2566,2571-2573,2576")};
    for (int m : {3, 6}) {
        const bool salarie = m == 3;
        for (const char *r :
             {salarie ? "2100-2195,2199,2233,2235-2237,2243,2250,2331,2333,2335,2344,2350,2457"
                      : "2100-2195,2199,2233,2235-2237,2243,2250,2331,2333,2335,2344,2350,2493-2494",
              "2200-2232,2234,2238-2242,2244-2249,2251-2299,2332,2334,2336,2345", "2210,2600-2999",
              salarie ? "3100-3144,3148-3299,3400-3499" : "3100-3299,3400-3499", "3300-3399", "3500-3899",
              "4110-4144,4146-4299", "4300-4399", "4500-4899", "4910-4999"})
            cellules << somme(m, r);
        if (salarie) {
            cellules << u"ROUND(%1 * %2 / 100, 4) - %3"_s.arg(k, somme(2, "5080-5082,5200-5202"),
                                                              somme(m, "5080-5082,5200-5203"));
            cellules << u"ROUND(%1 * %2 / 100, 4) - %3"_s.arg(k, somme(2, "5220-5223"),
                                                              somme(m, "5095,5220-5223,5225"));
        } else {
            cellules << u"ABS(%1)"_s.arg(somme(m, "5080-5082,5200-5202"))
                     << u"ABS(%1)"_s.arg(somme(m, "5095,5220-5223"));
        }
        cellules << somme(m, "5000");
    }
    QStringList colonnes;
    for (const QString &c : cellules)
        colonnes << c + u" AS CELLULE_%1"_s.arg(colonnes.size() + 1);
    return RequeteDocuments::Ouvrir(
        Base,
        u"SELECT C.ETAB_ID, C.CTT_ID, MAX(S.SAL_MATRICULE) AS MATRICULE, MAX(CONCAT(IF(S.SAL_NOM_USAGE "
        "<> '', S.SAL_NOM_USAGE, S.SAL_NOM_NAISSANCE), ' ', S.SAL_PRENOM)) AS NOM, MAX(S.SAL_NIR) AS NIR, "
        "MAX(C.CTT_DATE_ENTREE) AS ENTREE, MAX(C.CTT_DATE_SORTIE) AS SORTIE, %1 FROM ((BULLETIN B INNER JOIN "
        "LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID) INNER JOIN "
        "SALARIE S ON S.SAL_ID = C.SAL_ID WHERE %2 GROUP BY C.ETAB_ID, C.CTT_ID ORDER BY C.ETAB_ID, "
        "C.CTT_ID"_s.arg(colonnes.join(u", "_s), Periode),
        ValeursPeriode);
}

std::vector<TEtabPair> FiguresSQL(TQELDataBase *Base)
{
    constexpr int textes = 7;
    auto q = JournalSQL(Base);
    std::vector<TEtabPair> etabs;
    int etab = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (etabs.empty() || q->Fields(0)->AsInteger() != etab) {
            etab = q->Fields(0)->AsInteger();
            etabs.emplace_back();
        }
        TContratPair c;
        for (int i = 2; i < textes; ++i)
            c.Textes << q->Fields(i)->AsString();
        for (std::size_t i = 0; i < c.Cellules.size(); ++i)
            c.Cellules[i] = q->Fields(textes + int(i))->AsFloat();
        Ajouter(etabs.back(), std::move(c));
    }
    return etabs;
}

// The amounts the journal prints from a peer's figures, in its order: each contract's cells but
// the zeros and the one without heading, line after line, then its establishment's 52 totals.
std::vector<qint64> MontantsAttendus(const std::vector<TEtabPair> &Etabs)
{
    std::vector<qint64> m;
    for (const TEtabPair &e : Etabs) {
        for (const TContratPair &c : e.Contrats)
            for (std::size_t i = 0; i < c.Cellules.size(); ++i)
                if (i != 5 && ControlePairBench::Centimes(c.Cellules[i]) != 0)
                    m.push_back(ControlePairBench::Centimes(c.Cellules[i]));
        for (double t : e.Total)
            m.push_back(ControlePairBench::Centimes(t));
    }
    return m;
}

// The men, women and total of each establishment, as printed under its totals.
QStringList EffectifsAttendus(const std::vector<TEtabPair> &Etabs)
{
    QStringList l;
    for (const TEtabPair &e : Etabs)
        l << u"Hommes %1"_s.arg(e.Hommes) << u"Femmes %1"_s.arg(e.Femmes)
          << u"Total %1"_s.arg(e.Hommes + e.Femmes);
    return l;
}

QStringList EffectifsImprimes(const TRapport &Rapport)
{
    static const QRegularExpression effectif(u"^(Hommes|Femmes|Total) \\d+$"_s);
    QStringList l;
    for (int p = 0; p < Rapport.NbPages(); ++p)
        for (const TTexteRapport &t : Rapport.Page(p).Textes)
            if (effectif.match(t.Texte).hasMatch())
                l << t.Texte;
    return l;
}

// Once per size, before timing: the journal printed, its amounts and its men and women read back
// from its pages, against each peer's.
bool Verifier(benchmark::State &state, TDonnees &D, int N)
{
    return ControlePairBench::Verifier(state, u"journal %1"_s.arg(N), [&D, N]() -> QString {
        TQELDataBase *base = D.Base(N);
        TParamsAnnee params(D, base);
        TFormJournalSalaire form;
        form.Initialiser(&params, {}, nullptr);
        form.Charger();
        form.Imprimer();
        const std::vector<qint64> imprimes = ControlePairBench::MontantsImprimes(form.Rapport());
        const QStringList effectifs = EffectifsImprimes(form.Rapport());
        const std::pair<QString, std::vector<TEtabPair>> pairs[] = {{u"grouped lines"_s, FiguresLignes(base)},
                                                                    {u"52 sums"_s, FiguresSQL(base)}};
        for (const auto &[nom, figures] : pairs) {
            QString e = ControlePairBench::ComparerSuites(imprimes, MontantsAttendus(figures));
            if (e.isEmpty() && effectifs != EffectifsAttendus(figures))
                e = u"men and women printed %1, the peer's %2"_s.arg(
                    effectifs.join(u", "_s), EffectifsAttendus(figures).join(u", "_s));
            if (!e.isEmpty())
                return nom + u": "_s + e;
        }
        return {};
    });
}

// A peer's figures, computed again at each iteration once checked.
template<std::vector<TEtabPair> (*Figures)(TQELDataBase *)>
void Pair(benchmark::State &state)
{
    TDonnees &d = Donnees();
    const int n = int(state.range(0));
    if (!Verifier(state, d, n))
        return;
    TQELDataBase *base = d.Base(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(Figures(base));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_JournalLignes(benchmark::State &state)
{
    Pair<FiguresLignes>(state);
}

void BM_JournalSQL(benchmark::State &state)
{
    Pair<FiguresSQL>(state);
}

// The pay journal of the year, laid out and written as a PDF file; its page count.
int ImprimerJournal(TDonnees &d, TQELDataBase *base)
{
    TParamsAnnee params(d, base);
    TFormJournalSalaire form;
    form.Initialiser(&params, {}, nullptr);
    form.Charger();
    form.Imprimer();
    ExportPDF::Exporter({&form.Rapport()}, d.Dossier.filePath(u"journal.pdf"_s),
                        ExportPDF::ParametresExport(QString()));
    return form.Rapport().NbPages();
}

void BM_JournalSalairesPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    if (!Verifier(state, d, int(state.range(0))))
        return;
    TQELDataBase *base = d.Base(int(state.range(0)));
    int pages = 0;
    for (auto _ : state)
        pages = ImprimerJournal(d, base);
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole journal's first run in the process, on the dossier's session as opened, against its second
// (PremiereEditionBench.h): nothing printed before it, not even the peers' check.
void BM_JournalSalairesPremier(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Base(int(state.range(0)));
    PremiereEditionBench::Mesurer(state, [&d, base] { ImprimerJournal(d, base); });
}

// The whole report's peer: the plain grouped read's figures (peer (a)) printed by the text engine as the
// journal's table: per contract its identity row and its four rows of thirteen cells under the line captions,
// per establishment its totals' rows with the men and women, onto a landscape QPdfWriter.
void BM_QTextDocumentPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    if (!Verifier(state, d, int(state.range(0))))
        return;
    TQELDataBase *base = d.Base(int(state.range(0)));
    const QString pdf = d.Dossier.filePath(u"texte.pdf"_s);
    const QLocale fr(QLocale::French, QLocale::France);
    QStringList entetes{QString()};
    for (int c = 1; c <= 13; ++c)
        entetes << EnteteCelluleJournal(1, c);
    int pages = 0;
    for (auto _ : state) {
        // Each printed row: a contract's identity or the establishment's total, then its four rows of cells.
        std::vector<QStringList> lignes;
        const auto grille = [&](const std::array<double, 52> &Cellules, bool Total) {
            for (int l = 0; l < 4; ++l) {
                QStringList ligne{LegendeLigneJournal(l + 1)};
                for (int c = 0; c < 13; ++c) {
                    const double v = Cellules[std::size_t(l * 13 + c)];
                    ligne << (v == 0 && !Total ? QString() : fr.toString(v, 'f', 2));
                }
                lignes.push_back(ligne);
            }
        };
        for (const TEtabPair &e : FiguresLignes(base)) {
            for (const TContratPair &c : e.Contrats) {
                lignes.push_back(c.Textes);
                grille(c.Cellules, false);
            }
            lignes.push_back({u"Total établissement"_s, u"Hommes %1"_s.arg(e.Hommes),
                              u"Femmes %1"_s.arg(e.Femmes), u"Total %1"_s.arg(e.Hommes + e.Femmes)});
            grille(e.Total, true);
        }
        pages = TableauTexteBench::Imprimer(
            u"Journal des salaires - Du janvier 2024 à décembre 2024"_s, entetes, int(lignes.size()),
            [&lignes](int Ligne, int Colonne) { return lignes[std::size_t(Ligne)].value(Colonne); }, pdf, 5);
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LignesSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalLignes)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDonnees)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalSalairesPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalSalairesPremier)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_QTextDocumentPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The program's heap setting, as it runs its reports.
    ReglerAllocateur();
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
