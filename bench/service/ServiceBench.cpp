// The payroll service over the DSN assemblies against the data layer on the same server: 1,000
// declared contracts of one declaration, each with its payment, 9 pay lines and 9 subject bases
// (20,000 records; the reads among 1, 12 or 36 such declarations in the base),
//  (a) writes: saved one by one through the service (each add gives back the stored record), each
//      committed on its own or all in one transaction of the service, against the same rows written
//      by the data layer in one transaction block, one insert per record, the pay lines and subject bases
//      with their declaration's Id as a plain program writes them; on a base of 1 declaration and of 36
//      (BM_ServiceEnBloc/36), and both in turns in one process (BM_EcritureAlternee);
//  (b) reads alone, on a declaration written once: the 20,000 records read back through the list
//      protocol by declaration (BM_LectureService), against the same rows read by the data layer's
//      plain queries into TQELQuery (BM_LectureRequetes). Writes and reads used to be timed
//      together, and the writes' time hid the read path.
// Once the data layer's loads got faster, the plain queries did too and the service's reads went to
// 2.11x and 2.06x; the bridge's call records were zeroed whole (some 240 bytes) on every property read,
// as their constructors were defaulted. Since: 1.67x and 1.63x (7 alternate runs, two pinned cores).
// Then the plain reads got cheaper again (2.16x and 2.11x). Where the service's time went (perf, Release,
// one read of the four lists): the conversions read each record's properties one bridge call at a
// time (393,000 calls for 20,000 records: the member looked up by name, a call record made and freed,
// each value copied twice), and the component made each list beside the one it replaced, so every
// load took fresh memory page by page. Now a record's properties come in one call
// (TRight::GetPropValues, the names looked up once per record type) and the list loaded before goes
// first. What is left on the service's side: the component making its records (a value per column of
// each row) and the entities filled through their properties' checks.
// Measured on a loaded machine (load average 13 to 20, other builds beside), 5 alternate runs, the
// bench on two pinned cores and the server on two others: 121.3 and 168.5 ms against 58.2 and 105.0 ms,
// 2.08x and 1.60x; another set under a load of 15 to 42: 107.8 and 158.1 ms against 66.9 and 77.8 ms,
// 1.61x and 2.03x (an earlier set under a load of 30: 2.26x and 2.40x; single runs there gave the
// service 53 to 68 ms of its own processor time against the plain reads' 17 to 20 ms, the rest of
// each side waiting on the server). Not within 1.5x: most of the gap, some 40 ms, is the service's own
// work above; the rest is the server answering the component's statements (its left joins to find
// each record's declaration, and the order by key) slower than the plain ones.
// Then (perf, RelWithDebInfo, the reads alone): the conversions took some half of the service's own
// time, a third of it the checks each value went through again (the entity's class, the value's type,
// a QVariant made for each) though the conversion plan had matched the kinds once per class; the
// component's part was the rows' records (each made through a copy of its type's constructor, a string
// list and a function object per row) and waiting for the whole result before the first row was
// converted. The server answered the component's statements (left joins, order by key) in the same
// time as the plain ones on this base (SHOW PROFILES, 9,000 rows: 31.5 against 31.7 ms at best): they
// were left as they are. Now the loaded values go through the setters unchecked
// (TProprieteEntite::EcrireVerifie; a stored date or amount still read back unless empty), each kind's
// constructor is found once, and the component converts the rows as the server sends them
// (mysql_use_result). Before, same session, load 41 to 80, 5 alternate runs: 303.1 / 422.4 ms against
// 154.9 / 208.7 ms, 1.96x / 2.02x (the checks and constructor alone, load 9 to 32, 7 runs: 1.93x /
// 2.13x, 99.3 / 135.1 against 51.6 / 63.3 ms). After, the bench and the server pinned as above, 7
// alternate runs under a load of 15 to 35: 94.5 / 115.1 ms against 77.0 / 98.9 ms, 1.23x / 1.16x;
// 5 more under 15 to 25: 77.3 / 113.2 against 62.4 / 88.7 ms, 1.24x / 1.28x. What is left on the
// service's side: the list protocol's calls (one bridge call per record read, its proxy made and
// freed), the copies of each value from the record into the call's result and into the entity, and
// the records the component makes (a value per column, the numbers read from text).
// Re-measured later on a quiet machine as well as a loaded one: 1.96-2.24x at the minimum and
// 1.70-2.10x at the median (the service's own processor time 88 ms against 34 ms). Where that time
// went (callgrind and perf, Release, the four lists): the component's numbers read through the
// locale-aware readers, each value built apart then moved into its record, the bridge's property
// readers called once per value, a lock and a hash look-up per record for the conversion plan and
// another for the loaded list, and the copies of each text. Numbers then went through std::from_chars
// into the record's slot in place, a record's plain properties were copied from its slots in one call,
// texts taken out of the result, the plan and the list found without a look-up (callgrind: 286 million
// instructions per read of the four lists before, 247 million after). Both sides are checked to read
// the same rows with the same values before any timing, and BM_LectureAlternee is the second peer
// (both reads in turns in one process, each timed alone). That left 1.25x to 1.66x at the minimum and
// 1.27x to 1.80x at the median, the service's own processor time some 60 ms per read against 30 ms.
// Where those 60 ms went (perf, Release, the reads alone): the conversions 45% (each value copied into
// a call's result, 13%; then read into a QVariant and written through the entity's QVariant setter),
// the component's load 40% (the old list's 20,000 records freed, 8.5%; as many made again, each with a
// default per slot, 8%; the rows' values, 7%; the client library's rows, 7%), the list protocol's call
// per record 4%. Now the conversion reads a record's values where the record keeps them
// (TRight::ReadPropValues: its slots, asked of memory together, then read in turn) and writes each
// once, in its own type, through the same setter (TProprieteEntite::EcrireNatif, no QVariant), and a
// list loaded again fills the records of the one it replaces that nobody else holds, each slot in one
// pass either written or put back to its default. The service's own processor time per read: 34 ms
// against 30 ms for the plain queries (1.15x; 60 against 30 before). What is left on the service's
// side (perf): the component's rows into the slots (about a third, much of it the slots' memory), the
// conversions (about a third, the first read of each slot coming from memory), the client library's
// rows (14%); most of the gap left in wall time is now the server answering the component's
// statements (left joins to reach each record's declaration, and the order by key).
// Measured after, the bench on cores 6 and 7 and the server on cores 4 and 5
// (taskset -a -p -c 4,5 <server pid>; taskset -c 6,7 <command>), load average 4 to 8, other builds
// beside: comparer, 5 alternate runs: 88.2 / 91.9 ms against 64.0 / 66.9 ms, 1.38x / 1.37x; again:
// 83.6 / 89.3 ms against 63.0 / 68.5 ms, 1.33x / 1.30x. BM_LectureAlternee, 5 runs: medians 1.22x to
// 1.43x, minimums 1.27x to 1.38x; again: medians 1.28x to 1.36x, minimums 1.26x to 1.32x (service
// medians 85 to 93 ms, plain 64 to 71 ms). Before, same session, load 2: 105.0 / 121.6 ms against
// 63.2 / 67.7 ms, 1.66x / 1.80x; BM_LectureAlternee medians 1.27x to 1.62x. Taken again once merged
// with the other work of the time, pinned the same way, load 1.6 to 3.4: comparer 78.7 / 86.2 ms against
// 59.8 / 60.8 ms, 1.32x / 1.42x; BM_LectureAlternee, 5 runs: medians 1.28x to 1.40x, minimums 1.27x to
// 1.31x (service medians 78 to 86 ms, plain 61 to 65 ms).
// A firm's base holds a year of declarations and more, and the bench's held one. The component read a
// declaration's pay lines and subject bases with one condition over every way to their declaration
// (COALESCE over left joins to the service line's declared contract and to the payment), which the
// server could only test on every declaration's rows in key order: with 12 declarations in the base,
// 223.0 ms against 50.4 ms at the median, 4.43x (min 4.24x; BM_LectureAlternee 2.88x / 4.66x); with 36,
// 1,286.5 against 73.2 ms, 17.58x (min 14.59x; 13.54x / 12.59x) (comparer, 3 alternate runs, pinned as
// above, load 12 to 15). Now each way is a statement of its own from the declaration's rows of its last table
// (its DsnId index), the rows put in key order by the component. Pinned the same way, load 9 to 19 (other
// builds beside), comparer 5 alternate runs and BM_LectureAlternee 3 runs, service against plain:
//   1 declaration: 94.2 / 88.4 ms against 69.6 / 60.1 ms (median / min), 1.35x / 1.47x;
//     BM_LectureAlternee medians 1.33x to 1.40x, minimums 1.45x to 1.72x;
//   12: 86.5 / 66.7 against 58.0 / 44.0 ms, 1.49x / 1.52x; medians 1.25x to 1.48x, minimums 1.27x to
//     1.30x;
//   36: 80.8 / 73.4 against 62.6 / 46.9 ms, 1.29x / 1.56x (an earlier set under a load of 16 to 20:
//     1.94x / 1.84x); medians 1.40x to 1.51x, minimums 1.39x to 1.51x.
// Taken again at the end, load 9 to 17: 1 declaration 106.3 / 96.0 against 105.3 / 65.4 ms, 1.01x /
// 1.47x (BM_LectureAlternee 2.04x / 1.45x); 12: 80.3 / 73.3 against 63.5 / 53.8 ms, 1.26x / 1.36x (1.52x /
// 1.51x); 36: 82.7 / 65.9 against 49.7 / 45.6 ms, 1.66x / 1.44x (1.40x / 1.39x). Under such a load a
// single set strays either way; the time no longer grows with the base, and what is left is the
// service's own work, as at one declaration.
// One statement per way still made the service send 7 statements where the plain peer sends 4 (the
// pay lines and subject bases read by their service line's declared contract, by their affiliation and
// by their payment, each later way left-joining the earlier ones to keep its rows only), and the server
// spent some 33 ms on them against 22 ms for the plain ones on the 12-declaration base: medians
// 1.37-1.58x (BM_LectureAlternee 1.05-1.47x), not reliably within 1.5x. Now REMUNERATION and
// BASEASSUJETTIE carry their declaration's Id in a DSNID column of the table alone (indexed, filled by
// the component at each write from the row's links and again when a record on their ways moves or goes;
// Copier fills it as the component does), and each of the four lists is one statement through IX_DSNID.
// Same session, Release, not pinned, comparer 5 alternate runs and BM_LectureAlternee 3 runs, service
// against plain (median / min):
//   before, load 7.8 to 10.9 (other builds beside): 1 declaration 74.3 / 65.9 ms against 56.2 / 45.0 ms,
//     1.32x / 1.46x (BM_LectureAlternee medians 1.14x to 1.51x, minimums 1.39x to 1.54x); 12: 70.8 /
//     61.7 against 55.4 / 42.5 ms, 1.28x / 1.45x (1.43x to 1.79x; 1.39x to 1.45x); 36: 66.8 / 63.3
//     against 49.8 / 45.7 ms, 1.34x / 1.39x (1.11x to 1.40x; 1.29x to 1.44x);
//   after, load 4.9 to 10.7: 1 declaration 51.7 / 43.8 ms against 59.2 / 43.2 ms, 0.87x / 1.01x
//     (medians 0.65x to 1.15x, minimums 0.88x to 0.93x); 12: 54.4 / 51.6 against 46.4 / 42.1 ms, 1.17x /
//     1.23x (1.20x to 1.21x; 1.17x to 1.19x); 36: 63.2 / 58.2 against 51.9 / 46.0 ms, 1.22x / 1.27x
//     (1.02x to 1.06x; 1.01x to 1.03x);
//   then on a quieter machine, before, load 1.0 to 1.2: 1 declaration 61.6 / 58.5 against 41.7 / 37.6 ms,
//     1.48x / 1.56x (1.39x to 2.12x; 1.45x to 1.61x); 12: 61.9 / 61.6 against 47.8 / 40.8 ms, 1.29x /
//     1.51x (1.28x to 1.97x; 0.95x to 2.09x); 36: 80.3 / 62.0 against 50.3 / 43.3 ms, 1.60x / 1.43x (1.04x
//     to 1.92x; 1.04x to 1.92x);
//   after, load 0.2 to 1.9: 1 declaration 36.8 / 34.3 against 49.6 / 38.6 ms, 0.74x / 0.89x (0.67x to
//     0.97x; 0.85x to 0.88x); 12: 52.6 / 48.5 against 45.6 / 43.0 ms, 1.15x / 1.13x (1.16x to 1.21x; 1.14x
//     to 1.17x); 36: 48.5 / 48.0 against 42.4 / 41.4 ms, 1.15x / 1.16x (1.10x to 1.14x; 1.14x).
// The service's reads (BM_LectureAlternee medians) went from 65-89 ms to 38-49 ms on the quiet machine,
// the plain ones unchanged, and no longer stray with the base's size. The writes pay for it: a new pay
// line or subject base looks its declaration up in its insert (only through the links it has set), and
// BM_ServiceEnBloc went from 1,203.6 / 1,177.6 ms to 1,779.9 / 1,760.2 ms (median / min, comparer 3
// alternate runs against BM_CoucheDonnees, load 3 to 5: 1.80x / 1.78x of the plain writes before,
// 2.02x / 2.40x after).
// The block's writes then cost the server more than the plain inserts, which a shared server shows most:
// its threads on two cores (taskset -a -p -c 6,7 <server pid>) and kept busy by another client, the bench
// on two others (taskset -c 4,5), comparer 3 alternate runs, Release, load 16 to 26, the plain side now
// filling the lines' declaration Id: 1 declaration 14,145.7 / 13,552.6 ms against 1,974.3 / 1,851.8 ms
// (median / min), 7.16x / 7.32x; 36 declarations 10,662.6 / 9,615.9 against 1,958.3 / 1,376.4 ms, 5.44x
// / 6.99x. Now, inside a block, the component reserves each kind's next keys with one insert (the server
// spacing its counter, twice as many keys each time), holds the rows under them and sends them up to
// 1,000 per statement before any other statement and at the block's end, and a new pay line or subject
// base carries the declaration its links lead to, known from the rows the block wrote or read once,
// instead of the server looking it up per row. Same settings, load 28 to 34: 1 declaration 1,903.1 /
// 1,770.6 ms against 2,820.8 / 2,186.4 ms, 0.67x / 0.81x; 36: 1,709.9 / 1,552.2 against 2,014.4 / 1,869.7
// ms, 0.85x / 0.83x; BM_EcritureAlternee (5 runs, median / min): 1 declaration 0.93x / 0.82x, 36: 0.86x /
// 0.70x. Again at a load of 10 to 15: 1 declaration 881.3 / 670.9 against 1,516.9 / 1,366.9 ms, 0.58x /
// 0.49x; 36: 1,050.2 / 795.6 against 1,642.8 / 1,168.3 ms, 0.64x / 0.68x; BM_EcritureAlternee 0.84x /
// 0.66x and 0.65x / 0.79x.
// Neither pinned nor loaded by another client, load 10 to 15 from other builds: before, 1 declaration
// 2,357.2 / 2,212.4 against 942.4 / 875.8 ms, 2.50x / 2.53x; 36: 2,065.5 / 1,896.0 against 962.9 / 917.3
// ms, 2.15x / 2.07x; after, 1 declaration 525.7 / 493.9 against 877.6 / 853.3 ms, 0.60x / 0.58x; 36: 493.8
// / 486.6 against 747.6 / 721.9 ms, 0.66x / 0.67x; BM_EcritureAlternee 1 declaration 443.7 / 390.5 against
// 719.8 / 631.2 ms, 0.62x / 0.62x; 36: 549.6 / 448.4 against 959.6 / 840.9 ms, 0.57x / 0.53x. What is left
// of the service's time is the server's, as the plain side's: the rows' indexes and the commit.
//   bench/comparer.py -n 3 benchmark build-release/bench/service/bench_service BM_ServiceEnBloc/36
//   BM_CoucheDonnees/36
//   build-release/bench/service/bench_service --benchmark_filter=BM_EcritureAlternee
// Alternate runs, minimum and median, at each size (1, 12, 36):
//   bench/comparer.py -n 5 benchmark build-release/bench/service/bench_service BM_LectureService/12
//   BM_LectureRequetes/12
//   build-release/bench/service/bench_service --benchmark_filter=BM_LectureAlternee/12/ (5 times)
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON -B build-release
//   cmake --build build-release --target bench_service
//   build-release/bench/service/bench_service; scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "bench/VerificationBench.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "dal/engines/QELMoteurMySQL.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbContrats = 1000;
constexpr int NbLignes = 9;

using ServeurBench::Parametres;

// An empty schema for one run, dropped with the object.
struct TBase
{
    explicit TBase(const QString &Nom = u"qel_bench_service"_s)
        : FNom(Nom)
    {
        ServeurBench::Exiger();
        Executer(u"DROP DATABASE IF EXISTS %1; CREATE DATABASE %1"_s.arg(FNom));
    }
    ~TBase() { Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(FNom)); }
    static void Executer(const QString &Requete)
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(::Parametres());
        cnx.Executer(Requete);
    }
    QString Nom() const { return FNom; }
    TMariaDBParametres Parametres() const { return ::Parametres(); }
    QString FNom;
};

std::unique_ptr<TServiceQelPaieCT> Service(const TBase &Base)
{
    const TMariaDBParametres p = Base.Parametres();
    TServiceQelPaieCT::DefinirRepertoireAssemblies(QStringLiteral(QEL_REPERTOIRE_ASSEMBLIES_DSN));
    TCabinet cabinet;
    TCollaborateur collaborateur;
    return TServiceQelPaieCT::CreateMySql({}, false, false, p.Hote + u":"_s + QString::number(p.Port),
                                          Base.Nom(), Base.Nom(), p.Utilisateur, p.MotDePasse, {}, {},
                                          &cabinet, &collaborateur, u"1"_s);
}

void Verifier(benchmark::State &State, qsizetype Lu)
{
    if (Lu != NbContrats * (2 + 2 * NbLignes))
        State.SkipWithError("wrong record count");
}

// The 1,000 contracts of one declaration with their records, each added through the service.
void Ajouter(TServiceQelPaieCT &Service, qint64 DsnId)
{
    for (int c = 0; c < NbContrats; ++c) {
        TDeclarationContrat dc;
        dc.SetDsnId(DsnId);
        dc.SetContratId(c + 1);
        dc.SetNumero(u"C%1"_s.arg(c));
        Service.AjouterDeclarationContrat(dc);
        TVersement v;
        v.SetDsnId(DsnId);
        v.SetContratId(c + 1);
        Service.AjouterVersement(v);
        for (int i = 0; i < NbLignes; ++i) {
            TRemuneration r;
            r.SetVersementId(v.Id());
            r.SetTypeRem(u"%1"_s.arg(i, 3, 10, QChar(u'0')));
            r.SetMontantCalc(1000.5 + i);
            Service.AjouterRemuneration(r);
            TBaseAssujettie b;
            b.SetVersementId(v.Id());
            b.SetCode(u"%1"_s.arg(i, 2, 10, QChar(u'0')));
            b.SetMontantCalc(2000.25 + i);
            Service.AjouterBaseAssujettie(b);
        }
    }
}

qsizetype LireService(TServiceQelPaieCT &Service, qint64 DsnId)
{
    return Service.RecupDeclarationContratsParDsnId(DsnId)->Count() +
           Service.RecupVersementsParDsnId(DsnId)->Count() +
           Service.RecupRemunerationsParDsnId(DsnId)->Count() +
           Service.RecupBaseAssujettiesParDsnId(DsnId)->Count();
}

// The same rows through the data layer's plain queries.
qsizetype LireRequetes(TQELDataBase &Bdd, qint64 DsnId)
{
    qsizetype lu = 0;
    for (
        const QString &requete :
        {u"SELECT * FROM DECLARATIONCONTRAT WHERE DSNID = %1"_s,
         u"SELECT * FROM VERSEMENT WHERE DSNID = %1"_s,
         u"SELECT r.* FROM REMUNERATION r INNER JOIN VERSEMENT v ON v.ID = r.VERSEMENTID WHERE v.DSNID = %1"_s,
         u"SELECT b.* FROM BASEASSUJETTIE b INNER JOIN VERSEMENT v ON v.ID = b.VERSEMENTID WHERE v.DSNID = %1"_s}) {
        std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(&Bdd, requete.arg(DsnId), true));
        lu += q->RecordCount();
    }
    return lu;
}

// The data layer on the schema, through a one-table structure file.
std::unique_ptr<TQELDataBase> CoucheDonnees(const TBase &Base, const QTemporaryDir &Dossier)
{
    QFile structure(Dossier.filePath(u"DB_BENCH.STRUCT"_s));
    structure.open(QIODevice::WriteOnly);
    structure.write("#STRUCTURE VERSION: 1\nDSN;ID;INTEGER;;;;\n#INDEX\nDSN;PK_DSN;P;ID;A\n#TABLES\nDSN\n");
    structure.close();
    const TMariaDBParametres p = Base.Parametres();
    return std::unique_ptr<TQELDataBase>(
        QELBdd::CreerConnexionMariaDB(Base.Nom(), p.Hote, QString::number(p.Port), p.Utilisateur,
                                      p.MotDePasse, Dossier.path(), u"DB_BENCH.STRUCT"_s, true));
}

// The declarations of a firm's history already in the base when one more is written: Autres of them, of
// the same size, the pay lines and subject bases carrying their declaration's Id, each written by the
// server in a few statements under keys of its own (declaration k's from k x 10,000,000), as a later
// month's come after.
void Historique(const TBase &Base, int Autres)
{
    if (Autres <= 0)
        return;
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(u"USE "_s + Base.Nom());
    for (int k = 1; k <= Autres; ++k) {
        const QString dsn = QString::number(1000 + k);
        const QString decalage = QString::number(qint64(k) * 10'000'000);
        const QString contrats = u"seq_1_to_%1"_s.arg(NbContrats);
        cnx.Executer(u"INSERT INTO DSN (ID) VALUES (%1)"_s.arg(dsn));
        cnx.Executer(
            u"INSERT INTO DECLARATIONCONTRAT (ID, DSNID, CONTRATID, NUMERO) SELECT %1 + seq, %2, seq, "
            "CONCAT('C', seq - 1) FROM %3"_s.arg(decalage, dsn, contrats));
        cnx.Executer(u"INSERT INTO VERSEMENT (ID, DSNID, CONTRATID) SELECT %1 + seq, %2, seq FROM %3"_s.arg(
            decalage, dsn, contrats));
        for (const auto &[table, colonne, chiffres, montant] :
             {std::tuple{u"REMUNERATION"_s, u"TYPEREM"_s, 3, 1000.5},
              {u"BASEASSUJETTIE"_s, u"CODE"_s, 2, 2000.25}})
            cnx.Executer(
                u"INSERT INTO %1 (ID, VERSEMENTID, %2, MONTANTCALC, DSNID) SELECT %3 + (c.seq - 1) * %4 + "
                "i.seq + 1, %3 + c.seq, LPAD(i.seq, %5, '0'), %6 + i.seq, %7 FROM %8 c, seq_0_to_%9 i"_s.arg(
                    table, colonne, decalage, QString::number(NbLignes), QString::number(chiffres),
                    QString::number(montant), dsn, contrats, QString::number(NbLignes - 1)));
    }
    cnx.Executer(u"ANALYZE TABLE DSN, DECLARATIONCONTRAT, VERSEMENT, REMUNERATION, BASEASSUJETTIE"_s);
}

// The base each size of write goes to, its history seeded once; each write's rows are deleted after it,
// untimed.
struct TEcriture
{
    explicit TEcriture(int Declarations)
        : base(u"qel_bench_service_ecriture_%1"_s.arg(Declarations))
    {
        // The tables, made by the component.
        Service(base).reset();
        Historique(base, Declarations - 1);
    }
    TBase base;
};

std::map<int, std::unique_ptr<TEcriture>> &Ecritures()
{
    static std::map<int, std::unique_ptr<TEcriture>> ecritures;
    return ecritures;
}

const TBase &BaseEcriture(int Declarations)
{
    std::unique_ptr<TEcriture> &ecriture = Ecritures()[Declarations];
    if (!ecriture)
        ecriture = std::make_unique<TEcriture>(Declarations);
    return ecriture->base;
}

void Effacer(const TBase &Base, qint64 DsnId)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(u"USE "_s + Base.Nom());
    for (const QString &table :
         {u"DECLARATIONCONTRAT"_s, u"VERSEMENT"_s, u"REMUNERATION"_s, u"BASEASSUJETTIE"_s})
        cnx.Executer(u"DELETE FROM %1 WHERE DSNID = %2"_s.arg(table).arg(DsnId));
    cnx.Executer(u"DELETE FROM DSN WHERE ID = %1"_s.arg(DsnId));
}

using Horloge = std::chrono::steady_clock;

double Millisecondes(Horloge::duration Duree)
{
    return std::chrono::duration<double, std::milli>(Duree).count();
}

// One declaration's records written through the service on a base of Declarations declarations (that one
// included), all in one transaction of the service (EnBloc) or each save committed on its own; the
// write's time, once the rows read back are checked.
double EcrireService(benchmark::State &State, int Declarations, bool EnBloc)
{
    const TBase &base = BaseEcriture(Declarations);
    auto service = Service(base);
    TDsnDossier dsn;
    service->AjouterDsnDossier(dsn);
    const auto debut = Horloge::now();
    if (EnBloc)
        service->EnTransaction([&] { Ajouter(*service, dsn.Id()); });
    else
        Ajouter(*service, dsn.Id());
    const double ms = Millisecondes(Horloge::now() - debut);
    Verifier(State, LireService(*service, dsn.Id()));
    Effacer(base, dsn.Id());
    return ms;
}

// The same rows as a plain program writes them through the data layer in one transaction block, one
// insert per record: it knows its declaration, so its pay lines and subject bases carry its Id as the
// service's do, and its keys (after those of the declarations before it).
double EcrireCouche(benchmark::State &State, int Declarations)
{
    const TBase &base = BaseEcriture(Declarations);
    QTemporaryDir dossier;
    std::unique_ptr<TQELDataBase> bdd = CoucheDonnees(base, dossier);
    auto *moteur = dynamic_cast<TQELMoteurMySQL *>(bdd->Moteur());
    moteur->EnvoyerRequete(u"INSERT INTO DSN (ID) VALUES (1)"_s);
    const qint64 cle = qint64(Declarations) * 10'000'000;
    const auto debut = Horloge::now();
    bdd->DebutBlocTransactionnel(true);
    qint64 versement = cle;
    for (int c = 0; c < NbContrats; ++c) {
        moteur->EnvoyerRequete(
            u"INSERT INTO DECLARATIONCONTRAT (ID, DSNID, CONTRATID, NUMERO) VALUES (%1, 1, %2, \"C%3\")"_s
                .arg(cle + c + 1)
                .arg(c + 1)
                .arg(c));
        ++versement;
        moteur->EnvoyerRequete(
            u"INSERT INTO VERSEMENT (ID, DSNID, CONTRATID) VALUES (%1, 1, %2)"_s.arg(versement).arg(c + 1));
        for (int i = 0; i < NbLignes; ++i) {
            moteur->EnvoyerRequete(
                u"INSERT INTO REMUNERATION (VERSEMENTID, TYPEREM, MONTANTCALC, DSNID) VALUES (%1, \"%2\", %3, 1)"_s
                    .arg(versement)
                    .arg(i, 3, 10, QChar(u'0'))
                    .arg(1000.5 + i));
            moteur->EnvoyerRequete(
                u"INSERT INTO BASEASSUJETTIE (VERSEMENTID, CODE, MONTANTCALC, DSNID) VALUES (%1, \"%2\", %3, 1)"_s
                    .arg(versement)
                    .arg(i, 2, 10, QChar(u'0'))
                    .arg(2000.25 + i));
        }
    }
    bdd->FinBlocTransactionnel();
    const double ms = Millisecondes(Horloge::now() - debut);
    Verifier(State, LireRequetes(*bdd, 1));
    bdd.reset();
    Effacer(base, 1);
    return ms;
}

void BM_Service(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(EcrireService(state, 1, false) / 1000.0);
    state.SetItemsProcessed(state.iterations() * NbContrats * (2 + 2 * NbLignes));
}
BENCHMARK(BM_Service)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The writes on a base of one declaration (the one written) and of three establishments' year (36).
void TaillesEcriture(benchmark::internal::Benchmark *Bench)
{
    Bench->Arg(1)->Arg(36);
}

void BM_ServiceEnBloc(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(EcrireService(state, int(state.range(0)), true) / 1000.0);
    state.SetItemsProcessed(state.iterations() * NbContrats * (2 + 2 * NbLignes));
}
BENCHMARK(BM_ServiceEnBloc)
    ->Apply(TaillesEcriture)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_CoucheDonnees(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(EcrireCouche(state, int(state.range(0))) / 1000.0);
    state.SetItemsProcessed(state.iterations() * NbContrats * (2 + 2 * NbLignes));
}
BENCHMARK(BM_CoucheDonnees)
    ->Apply(TaillesEcriture)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Each side's minimum and median over its runs, and their ratios (service / plain), as counters.
void Alternance(benchmark::State &State, std::vector<double> Service, std::vector<double> Plain)
{
    const auto mediane = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double sMin = *std::min_element(Service.begin(), Service.end());
    const double pMin = *std::min_element(Plain.begin(), Plain.end());
    State.counters["service_min_ms"] = sMin;
    State.counters["plain_min_ms"] = pMin;
    State.counters["service_med_ms"] = mediane(Service);
    State.counters["plain_med_ms"] = mediane(Plain);
    State.counters["ratio_min"] = sMin / pMin;
    State.counters["ratio_med"] = mediane(Service) / mediane(Plain);
}

// The second peer of the writes: the service's block and the plain inserts in turns within one process,
// each on a fresh base of the same size, each write timed on its own.
void BM_EcritureAlternee(benchmark::State &state)
{
    std::vector<double> service, plain;
    for (auto _ : state) {
        service.push_back(EcrireService(state, int(state.range(0)), true));
        plain.push_back(EcrireCouche(state, int(state.range(0))));
        state.SetIterationTime((service.back() + plain.back()) / 1000.0);
    }
    Alternance(state, service, plain);
}
BENCHMARK(BM_EcritureAlternee)
    ->Apply(TaillesEcriture)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// Each row of the four lists by its Id: its link and the values written, as one text.
using TLignes = std::map<qint64, QString>;

QString Montant(double Valeur)
{
    return QString::number(Valeur, 'g', 17);
}

std::vector<TLignes> LignesService(TServiceQelPaieCT &Service, qint64 DsnId)
{
    std::vector<TLignes> lignes(4);
    const auto contrats = Service.RecupDeclarationContratsParDsnId(DsnId);
    for (const TDeclarationContrat *dc : *contrats)
        lignes[0][dc->Id()] = dc->Numero();
    const auto versements = Service.RecupVersementsParDsnId(DsnId);
    for (const TVersement *v : *versements)
        lignes[1][v->Id()] = u"%1 %2"_s.arg(v->DsnId()).arg(v->ContratId());
    const auto remunerations = Service.RecupRemunerationsParDsnId(DsnId);
    for (const TRemuneration *r : *remunerations)
        lignes[2][r->Id()] = u"%1 %2 %3"_s.arg(r->VersementId()).arg(r->TypeRem(), Montant(r->MontantCalc()));
    const auto bases = Service.RecupBaseAssujettiesParDsnId(DsnId);
    for (const TBaseAssujettie *b : *bases)
        lignes[3][b->Id()] = u"%1 %2 %3"_s.arg(b->VersementId()).arg(b->Code(), Montant(b->MontantCalc()));
    return lignes;
}

std::vector<TLignes> LignesRequetes(TQELDataBase &Bdd, qint64 DsnId)
{
    const QString conditions[] = {
        u"DECLARATIONCONTRAT t WHERE t.DSNID = %1"_s, u"VERSEMENT t WHERE t.DSNID = %1"_s,
        u"REMUNERATION t INNER JOIN VERSEMENT v ON v.ID = t.VERSEMENTID WHERE v.DSNID = %1"_s,
        u"BASEASSUJETTIE t INNER JOIN VERSEMENT v ON v.ID = t.VERSEMENTID WHERE v.DSNID = %1"_s};
    const QStringList champs[] = {{u"NUMERO"_s},
                                  {u"DSNID"_s, u"CONTRATID"_s},
                                  {u"VERSEMENTID"_s, u"TYPEREM"_s, u"MONTANTCALC"_s},
                                  {u"VERSEMENTID"_s, u"CODE"_s, u"MONTANTCALC"_s}};
    std::vector<TLignes> lignes(4);
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<TQELQuery> q(
            QELBdd::CreerRequete(&Bdd, u"SELECT t.* FROM "_s + conditions[i].arg(DsnId), true));
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList valeurs;
            for (const QString &champ : champs[i])
                valeurs << (champ == u"MONTANTCALC"_s ? Montant(q->FieldByName(champ)->AsFloat())
                                                      : q->FieldByName(champ)->AsString());
            lignes[size_t(i)][q->FieldByName(u"ID"_s)->AsLargeInt()] = valeurs.join(u' ');
        }
    }
    return lignes;
}

// The declarations of a firm's history beside the one read: Copies copies of its rows under
// declarations of their own, each written by the server in a few statements (through the service, 36
// declarations would take minutes to set up). Their keys come after the first declaration's, as a later
// month's do.
void Copier(const TBase &Base, qint64 DsnId, int Copies)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Base.Parametres());
    cnx.Executer(u"USE "_s + Base.Nom());
    for (int k = 1; k <= Copies; ++k) {
        const qint64 dsn = DsnId + k;
        const qint64 decalage = qint64(k) * 10'000'000;
        cnx.Executer(u"INSERT INTO DSN (ID) VALUES (%1)"_s.arg(dsn));
        cnx.Executer(u"INSERT INTO DECLARATIONCONTRAT (ID, DSNID, CONTRATID, NUMERO) SELECT ID + %1, %2, "
                     "CONTRATID, NUMERO FROM DECLARATIONCONTRAT WHERE DSNID = %3"_s.arg(decalage)
                         .arg(dsn)
                         .arg(DsnId));
        cnx.Executer(u"INSERT INTO VERSEMENT (ID, DSNID, CONTRATID) SELECT ID + %1, %2, CONTRATID FROM "
                     "VERSEMENT WHERE DSNID = %3"_s.arg(decalage)
                         .arg(dsn)
                         .arg(DsnId));
        // The lines and bases carry their declaration's Id, as the component writes it from their payment.
        for (const QString &table : {u"REMUNERATION"_s, u"BASEASSUJETTIE"_s}) {
            const QString colonne = table == u"REMUNERATION"_s ? u"TYPEREM"_s : u"CODE"_s;
            cnx.Executer(
                u"INSERT INTO %1 (ID, VERSEMENTID, %2, MONTANTCALC, DSNID) SELECT t.ID + %3, t.VERSEMENTID + "
                "%3, t.%2, t.MONTANTCALC, %5 FROM %1 t INNER JOIN VERSEMENT v ON v.ID = t.VERSEMENTID WHERE "
                "v.DSNID = %4"_s.arg(table, colonne)
                    .arg(decalage)
                    .arg(DsnId)
                    .arg(dsn));
        }
    }
    // The server's statistics as a base that grew month by month would have them.
    cnx.Executer(u"ANALYZE TABLE DSN, DECLARATIONCONTRAT, VERSEMENT, REMUNERATION, BASEASSUJETTIE"_s);
}

// One declaration written once through the service among Declarations in the base (the others
// copies of it), read by both sides; before any timing, both sides are checked to read the same rows
// with the same values.
struct TLecture
{
    explicit TLecture(int Declarations)
        : base(u"qel_bench_service_lecture_%1"_s.arg(Declarations))
    {
        service = Service(base);
        TDsnDossier dsn;
        service->AjouterDsnDossier(dsn);
        DsnId = dsn.Id();
        service->EnTransaction([&] { Ajouter(*service, DsnId); });
        Copier(base, DsnId, Declarations - 1);
        bdd = CoucheDonnees(base, dossier);
        const std::vector<TLignes> lues = LignesService(*service, DsnId);
        if (lues != LignesRequetes(*bdd, DsnId) || lues[2].size() != size_t(NbContrats * NbLignes)) {
            fprintf(stderr, "the service and the plain queries do not read the same rows\n");
            std::exit(1);
        }
    }
    TBase base;
    std::unique_ptr<TServiceQelPaieCT> service;
    QTemporaryDir dossier;
    std::unique_ptr<TQELDataBase> bdd;
    qint64 DsnId = 0;
};

// The read bases of each size (its benchmark's argument: declarations in the base), each made once
// and let go before the program ends, while the bridge they hold still stands.
std::map<int, std::unique_ptr<TLecture>> &Lectures()
{
    static std::map<int, std::unique_ptr<TLecture>> lectures;
    return lectures;
}

TLecture &Lecture(const benchmark::State &State)
{
    std::unique_ptr<TLecture> &lecture = Lectures()[int(State.range(0))];
    if (!lecture)
        lecture = std::make_unique<TLecture>(int(State.range(0)));
    return *lecture;
}

// A base of one declaration, of a year's history of an establishment (12), and of three
// establishments' year (36).
void Tailles(benchmark::internal::Benchmark *Bench)
{
    Bench->Arg(1)->Arg(12)->Arg(36);
}

void BM_LectureService(benchmark::State &state)
{
    TLecture &l = Lecture(state);
    for (auto _ : state)
        Verifier(state, LireService(*l.service, l.DsnId));
    state.SetItemsProcessed(state.iterations() * NbContrats * (2 + 2 * NbLignes));
}
BENCHMARK(BM_LectureService)
    ->Apply(Tailles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_LectureRequetes(benchmark::State &state)
{
    TLecture &l = Lecture(state);
    for (auto _ : state)
        Verifier(state, LireRequetes(*l.bdd, l.DsnId));
    state.SetItemsProcessed(state.iterations() * NbContrats * (2 + 2 * NbLignes));
}
BENCHMARK(BM_LectureRequetes)
    ->Apply(Tailles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

// The second peer: the same lists and the four plain queries in turns within one process, each read
// timed on its own; the counters give each side's minimum and median and their ratios (service / plain).
void BM_LectureAlternee(benchmark::State &state)
{
    TLecture &l = Lecture(state);
    std::vector<double> service, requetes;
    const auto ms = [](auto duree) { return std::chrono::duration<double, std::milli>(duree).count(); };
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Verifier(state, LireService(*l.service, l.DsnId));
        const auto t1 = std::chrono::steady_clock::now();
        Verifier(state, LireRequetes(*l.bdd, l.DsnId));
        const auto t2 = std::chrono::steady_clock::now();
        service.push_back(ms(t1 - t0));
        requetes.push_back(ms(t2 - t1));
    }
    Alternance(state, service, requetes);
}
BENCHMARK(BM_LectureAlternee)
    ->Apply(Tailles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<4>);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    Lectures().clear();
    Ecritures().clear();
    benchmark::Shutdown();
    return 0;
}
