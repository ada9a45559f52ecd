// The pay journal against its two peers: a dossier of N contracts (125, 250, 500) in one
// establishment, twelve monthly payslips each over 2024 with the demo's lines (base salary, gross,
// contributions, totals, net to pay).
// - BM_JournalDonnees is the report's data stage: the payslips that drive its groups, each
//   establishment's printable lines (read once, as numbers) and identities, the 52 cells of every
//   contract, each establishment's name, cumulated grid and men and women. Its peer (a) is
//   BM_JournalSQL, one grouped query with bound values that returns the printed figures (per contract
//   its identity and its 52 cells as conditional sums), the establishments' totals added up as its rows
//   are read. Aim: at most 2 times the query.
// - BM_JournalSalairesPDF is the whole report: the data, the banded layout and the PDF file. Its peer
//   (b) is BM_QTextDocumentPDF: the grouped query's figures laid out by the text engine as the
//   journal's table (a contract's identity row and four rows of cells, an establishment's totals) on a
//   landscape QPdfWriter. Aim: at most 1 time the peer per page ("pages" counter).
// - BM_LignesSQL reads the same lines summed per contract and rubrique by the server alone: what
//   reading the lines costs without the 52 cells.
// Growth with the contracts must be linear.
// Figures, Release, the commands below (n=3, the two sides alternated, one benchmark per process), on
// 8 cores shared with other helpers' builds (load average 18 falling to 10 over the runs), the server on
// the same machine, not pinned apart:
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
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_reports_journal
//   for n in 125 250 500; do nice -n -5 bench/comparer.py -n 3 benchmark
//     build-bench/bench/reports/bench_reports_journal BM_JournalDonnees/$n BM_JournalSQL/$n; done
//   for n in 125 250 500; do nice -n -5 bench/comparer.py -n 3 benchmark
//     build-bench/bench/reports/bench_reports_journal BM_JournalSalairesPDF/$n BM_QTextDocumentPDF/$n; done
//   build-bench/bench/reports/bench_reports_journal --benchmark_filter='PDF/' (the pages counters)
//   bench/comparer.py -n 1 commande 'build-bench/bench/reports/bench_reports_journal
//     --benchmark_filter=BM_JournalDonnees/500' 'build-bench/bench/reports/bench_reports_journal
//     --benchmark_filter=BM_JournalSQL/500' (and the same for the two PDF sides: peak memory)
//   scripts/mariadb-test-server stop

#include "base/DateSerial.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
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
#include "reports/EditionJournalSalaire.h"
#include "suite/client/BaseClient.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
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

// The data stage alone: the payslips that drive the groups, each contract's identity, lines and 52
// cells, each establishment's name, cumulated grid and men and women, what the layout then prints.
void BM_JournalDonnees(benchmark::State &state)
{
    TDonnees &d = Donnees();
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

// The printed figures by the server alone, in one grouped query with bound values: per contract its
// identity and its 52 cells, each a conditional sum of one amount of the printable lines of the period
// over the cell's rubriques (the journal's first values taken as sums:
// on this dossier, one line a rubrique, the figures are the same). The establishments' totals and
// their men and women are added up as the rows are read (FiguresSQL).
std::unique_ptr<TQELQuery> JournalSQL(TQELDataBase *Base)
{
    struct TCellule
    {
        int Montant;
        const char *Rubriques;
        int Signe = 0;
    };
    const char *brutSS = "2100-2199,2233,2235-2237,2243,2250,2331-2350,2457";
    const char *plafondSS = "2200-2299,2332-2345";
    std::vector<TCellule> cellules{{1, "2000-2009"},
                                   {3, "100-119"},
                                   {3, "500-543"},
                                   {3, "0-1999"},
                                   {3, "2000-2009"},
                                   {0, ""},
                                   {3, "3145-3146,4145-4146"},
                                   {6, "3145-3146,4145-4146"},
                                   {3, "5100"},
                                   {3, "6000-8999", 1},
                                   {3, "6000-8999", -1},
                                   {3, "6900-6909"},
                                   {7, "9950"},
                                   {1, brutSS},
                                   {1, plafondSS},
                                   {1, "2600-2999"},
                                   {1, "3100-3299,3400-3499"},
                                   {1, "3300-3399"},
                                   {3, "3500-3899"},
                                   {1, "4200-4299"},
                                   {1, "4300-4399"},
                                   {3, "4800-4899"},
                                   {1, "4910-4999"},
                                   {1, "5080-5082,5200-5203,5231-5233"},
                                   {1, "5220-5225,5231-5233"},
                                   {6, "2196-2197,2480-2499,2550-2576"}};
    for (int m : {3, 6})
        for (const char *r :
             {brutSS, plafondSS, "2210,2600-2999", "3100-3299,3400-3499", "3300-3399", "3500-3899",
              "4110-4299", "4300-4399", "4500-4899", "4910-4999", "5080-5203", "5095-5225", "5000"})
            cellules.push_back({m, r});
    QStringList colonnes;
    for (const TCellule &c : cellules) {
        const QString nom = u" AS CELLULE_%1"_s.arg(colonnes.size() + 1);
        if (c.Montant == 0) {
            colonnes << u"0"_s + nom;
            continue;
        }
        QStringList conditions;
        for (const QString &r : QString::fromLatin1(c.Rubriques).split(u',')) {
            const QStringList bornes = r.split(u'-');
            conditions << (bornes.size() == 1 ? u"L.RUB_ID = %1"_s.arg(bornes[0])
                                              : u"L.RUB_ID BETWEEN %1 AND %2"_s.arg(bornes[0], bornes[1]));
        }
        const QString montant = u"L.LB_R_MT_%1"_s.arg(c.Montant);
        const QString signe = c.Signe > 0   ? u" AND %1 > 0"_s.arg(montant)
                              : c.Signe < 0 ? u" AND %1 < 0"_s.arg(montant)
                                            : QString();
        colonnes << u"SUM(CASE WHEN (%1)%2 THEN %3 END)"_s.arg(conditions.join(u" OR "_s), signe, montant) +
                        nom;
    }
    return RequeteDocuments::Ouvrir(
        Base,
        u"SELECT C.ETAB_ID, C.CTT_ID, MAX(S.SAL_MATRICULE) AS MATRICULE, MAX(CONCAT(IF(S.SAL_NOM_USAGE "
        "<> '', S.SAL_NOM_USAGE, S.SAL_NOM_NAISSANCE), ' ', S.SAL_PRENOM)) AS NOM, MAX(S.SAL_NIR) AS NIR, "
        "MAX(C.CTT_DATE_ENTREE) AS ENTREE, MAX(C.CTT_DATE_SORTIE) AS SORTIE, %1 FROM ((BULLETIN B INNER JOIN "
        "LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID) INNER JOIN "
        "SALARIE S ON S.SAL_ID = C.SAL_ID WHERE B.BUL_DATE_DEB >= :DEB AND B.BUL_DATE_FIN <= :FIN AND "
        "L.RUB_ID IN (SELECT RUB_ID FROM %2.RUBRIQUE WHERE RUB_B_IMPRIMER = :IMPRIMER) GROUP BY C.ETAB_ID, "
        "C.CTT_ID ORDER BY C.ETAB_ID, C.CTT_ID"_s.arg(colonnes.join(u", "_s), Commune),
        {{u"DEB"_s, u"20240101"_s}, {u"FIN"_s, u"20241231"_s}, {u"IMPRIMER"_s, 1}});
}

// The grouped query's figures: per establishment its contracts' texts (code, name, number, entry and
// exit dates) and cells, its totals and its men and women (by the number's first character).
struct TContratSQL
{
    QStringList Textes;
    std::array<double, 52> Cellules{};
};
struct TEtabSQL
{
    std::vector<TContratSQL> Contrats;
    std::array<double, 52> Total{};
    int Hommes = 0, Femmes = 0;
};

std::vector<TEtabSQL> FiguresSQL(TQELDataBase *Base)
{
    constexpr int textes = 7;
    auto q = JournalSQL(Base);
    std::vector<TEtabSQL> etabs;
    int etab = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (etabs.empty() || q->Fields(0)->AsInteger() != etab) {
            etab = q->Fields(0)->AsInteger();
            etabs.emplace_back();
        }
        TEtabSQL &e = etabs.back();
        TContratSQL c;
        for (int i = 2; i < textes; ++i)
            c.Textes << q->Fields(i)->AsString();
        for (std::size_t i = 0; i < c.Cellules.size(); ++i) {
            c.Cellules[i] = q->Fields(textes + int(i))->AsFloat();
            e.Total[i] += c.Cellules[i];
        }
        e.Hommes += c.Textes.at(2).startsWith(u'1');
        e.Femmes += c.Textes.at(2).startsWith(u'2');
        e.Contrats.push_back(std::move(c));
    }
    return etabs;
}

void BM_JournalSQL(benchmark::State &state)
{
    TQELDataBase *base = Donnees().Base(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FiguresSQL(base));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The pay journal of the year, laid out and written as a PDF file.
void BM_JournalSalairesPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Base(int(state.range(0)));
    const QString pdf = d.Dossier.filePath(u"journal.pdf"_s);
    int pages = 0;
    for (auto _ : state) {
        TParamsAnnee params(d, base);
        TFormJournalSalaire form;
        form.Initialiser(&params, {}, nullptr);
        form.Charger();
        form.Imprimer();
        pages = form.Rapport().NbPages();
        ExportPDF::Exporter({&form.Rapport()}, pdf, ExportPDF::ParametresExport(QString()));
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole report's peer: the grouped query's figures printed by the text engine as the journal's
// table: per contract its identity row and its four rows of thirteen cells under the line captions,
// per establishment its totals' rows with the men and women, onto a landscape QPdfWriter.
void BM_QTextDocumentPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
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
        for (const TEtabSQL &e : FiguresSQL(base)) {
            for (const TContratSQL &c : e.Contrats) {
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
BENCHMARK(BM_JournalSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalDonnees)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalSalairesPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
