// A dossier's backup against the plain dump of the same bases: a payroll base of 100,000 payslip lines
// (and its DSN base), backed up into an archive by TSauve (both dumps through gzip, the progress rows,
// the version file, the archive written), against "mariadb-dump paie_X dsn_X | gzip > file" run with
// the same account, the two programs joined by a pipe without a shell.
// Alternate runs, minimum and median (bench/comparer.py), for instance:
//   bench/comparer.py -n 5 benchmark bench_sauvegarde BM_Sauvegarde BM_DumpGzip
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-release
//   cmake --build build-release --target bench_sauvegarde
//   build-release/bench/paytools/bench_sauvegarde; scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "core/QELPaieDatabase.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "paytools/SauvegardeDossier.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "tests/support/CheminsEssai.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Should stay a multiple of 1,000: the lines are inserted in NbLignes / 1000 whole blocks, so
// 100,500 would still give 100,000 lines.
constexpr int NbLignes = 100000;
const QString Code = u"BENCHSVG"_s;

QString Structure(const QString &Nom)
{
    return CheminEssai("COMMON_DIR") + u"/base/"_s + Nom;
}

// Leaves the connection on the new base through USE, so the caller's unqualified INSERTs land in
// the base created last. Dropping first lets a run start afresh when an interrupted one left its
// bases behind.
void CreerBase(TMariaDBConnexion &Cnx, const QString &Base, const QString &Fichier)
{
    Cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(Base)));
    Cnx.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(TMariaDBConnexion::Identifiant(Base)));
    Cnx.Executer(u"USE %1"_s.arg(TMariaDBConnexion::Identifiant(Base)));
    TStructureBase s;
    s.ChargerFichier(Structure(Fichier));
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        Cnx.Executer(instruction);
}

// A port of 0 means unset and becomes 3306, the same default as in Serveur() and the mariadb-dump
// arguments, so both sides reach the same server.
TQELBddConnexion Connexion(const TMariaDBParametres &p)
{
    return TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port, p.Utilisateur,
                                                  p.MotDePasse);
}

// The dossier, the supervisor and common bases, made once.
struct TDossier
{
    TMariaDBParametres P = ServeurBench::Parametres();
    std::unique_ptr<TQELPaieDatabase> Sup, Commune, Paie;
    QTemporaryDir Dossier;

    TDossier()
    {
        ServeurBench::Exiger();
        TMariaDBConnexion cnx;
        cnx.Connecter(P);
        CreerBase(cnx, u"bench_svg_sup"_s, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        // Unqualified, so it relies on bench_svg_sup still being the current base; it must stay
        // before the next CreerBase.
        cnx.Executer(
            u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) VALUES (1, '202601'), (1, '202602')"_s);
        CreerBase(cnx, u"bench_svg_commune"_s, u"DB_C_PAIEQEL.STRUCT"_s);
        cnx.Executer(u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, 2), (2, 1), (1, 1)"_s);
        cnx.Executer(
            u"INSERT INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('VERSION', 'VERSION_BASE', "
            "'2')"_s);
        // The backup connects as the installation's administration account, as the program does: the
        // account file names the server's account and the component's base, whose common folder holds the
        // structure files.
        cnx.Executer(u"DROP DATABASE IF EXISTS bench_svg_cli"_s);
        BaseClient::CreerBase(cnx, u"bench_svg_cli"_s);
        // The table is qualified by its base, so this insert does not depend on which base is
        // current at this point.
        cnx.Executer(
            u"INSERT INTO bench_svg_cli.SERVEUR (SRV_CLE, SRV_ADRESSE) VALUES ('REPERTOIRE_COMMUN', %1)"_s
                .arg(cnx.Litteral(CheminEssai("COMMON_DIR"))));
        const QString compte = Dossier.filePath(u"compte.conf"_s);
        CompteSysteme::Ecrire(compte,
                              {P.Utilisateur, P.MotDePasse, {}, Serveur(), u"bench_svg_cli"_s, {}, {}});
        // Set in the process's environment before the first TSauve is built, since BM_Sauvegarde
        // obtains the dossier first. The path points into the temporary folder, which lasts as
        // long as the TDossier.
        qputenv("QEL_VEYCLIENT_CONFIG", QFile::encodeName(compte));
        // The DSN base is made before the payroll base on purpose: the connection then ends on the
        // payroll base, where the establishment and the payslip lines below must go.
        CreerBase(cnx, SauvegardeDossier::BaseDsn(Code), u"DSN.STRUCT"_s);
        CreerBase(cnx, SauvegardeDossier::BasePaie(Code), u"DB_PAIE.STRUCT"_s);
        cnx.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_SIREN, ETAB_B_ENTREPRISE) VALUES (1, '552100554', 1)"_s);
        // 100,000 payslip lines: 2,000 payslips of 50 lines, inserted in blocks.
        for (int bloc = 0; bloc < NbLignes / 1000; ++bloc) {
            QStringList valeurs;
            for (int i = 0; i < 1000; ++i) {
                // Running number of the line over all blocks. For bloc 12 and i 345, n is 12345:
                // payslip 12345 / 50 + 1 = 247, rubrique 1000 + 45 = 1045, amounts 3345.5, 45.25
                // and 12345.1234. The varying values keep the rows from being identical.
                const int n = bloc * 1000 + i;
                valeurs << u"(%1, %2, 'Ligne de bulletin %3', %4.5, %5.25, %6.1234)"_s.arg(n / 50 + 1)
                               .arg(1000 + n % 50)
                               .arg(n)
                               .arg(n % 9000)
                               .arg(n % 100)
                               .arg(n);
            }
            // One statement carries 1,000 rows, so the filling takes 100 round trips rather than
            // 100,000.
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3) "
                "VALUES "_s +
                valeurs.join(u", "_s));
        }
        Sup = std::make_unique<TQELPaieDatabase>(u"bench_svg_sup"_s,
                                                 Structure(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s), Connexion(P));
        Commune = std::make_unique<TQELPaieDatabase>(u"bench_svg_commune"_s,
                                                     Structure(u"DB_C_PAIEQEL.STRUCT"_s), Connexion(P));
        Paie = std::make_unique<TQELPaieDatabase>(SauvegardeDossier::BasePaie(Code),
                                                  Structure(u"DB_PAIE.STRUCT"_s), Connexion(P));
    }

    QString Serveur() const { return u"%1:%2"_s.arg(P.Hote).arg(P.Port == 0 ? 3306 : P.Port); }

    // The environment borrows raw pointers from the unique_ptr members, and BasePaie captures
    // this, so it must not outlive the TDossier. Both lookups ignore the code they receive: the
    // payroll one gives the single open base, the DSN one gives null.
    TEnvironnementSauvegarde Environnement()
    {
        TEnvironnementSauvegarde env;
        env.Utilisateur = P.Utilisateur;
        env.MotDePasse = P.MotDePasse;
        env.Serveur = Serveur();
        env.Superviseur = Sup.get();
        env.Commune = Commune.get();
        env.BasePaie = [this](const QString &) { return Paie.get(); };
        env.BaseDsn = [](const QString &) { return nullptr; };
        return env;
    }
};

// Built on the first call, which both benchmarks make before their timed loop, so the seeding is
// not measured. Whichever runs first pays for it and the other reuses the same bases.
TDossier &Dossier()
{
    static TDossier d;
    return d;
}

void BM_Sauvegarde(benchmark::State &State)
{
    TDossier &d = Dossier();
    TSauve sauve(d.Environnement());
    const QString archive = d.Dossier.filePath(Code + u".aps"_s);
    for (auto _ : State)
        if (!sauve.CreerFichierAps(Code, archive, u"1"_s))
            State.SkipWithError((u"sauvegarde en échec : "_s + sauve.Erreur()).toStdString().c_str());
    // Read after the loop, so the size is that of the file left by the last iteration and the
    // lookup is not timed.
    State.counters["octets"] = double(QFile(archive).size());
}
// The count is fixed at three iterations, as for the dump, instead of letting the library choose
// one from the elapsed time.
BENCHMARK(BM_Sauvegarde)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DumpGzip(benchmark::State &State)
{
    TDossier &d = Dossier();
    // The account goes through an option file so that the password does not appear among the
    // process's arguments.
    const QString options = d.Dossier.filePath(u"client.cnf"_s);
    {
        QFile f(options);
        f.open(QIODevice::WriteOnly);
        // Access is narrowed to the owner before the password is written, not after. The enclosing
        // block then closes the file, which flushes it before mariadb-dump reads it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(u"[client]\nuser=\"%1\"\npassword=\"%2\"\n"_s.arg(d.P.Utilisateur, d.P.MotDePasse).toUtf8());
    }
    const QString sortie = d.Dossier.filePath(u"dump.sql.gz"_s);
    for (auto _ : State) {
        QProcess dump, gzip;
        // The pipe has to be set up before either process starts. Both objects are new in each
        // iteration, so starting the two programs is part of the measured time.
        dump.setStandardOutputProcess(&gzip);
        gzip.setStandardOutputFile(sortie, QIODevice::Truncate);
        gzip.start(u"gzip"_s, {u"-c"_s});
        // The order of arguments matters: the client accepts --defaults-extra-file only in first
        // place, and --databases takes the names after it as bases, so those stay last.
        dump.start(u"mariadb-dump"_s,
                   {u"--defaults-extra-file="_s + options, u"--host="_s + d.P.Hote,
                    u"--port="_s + QString::number(d.P.Port == 0 ? 3306 : d.P.Port), u"--protocol=TCP"_s,
                    u"--single-transaction"_s, u"--routines"_s, u"--triggers"_s, u"--databases"_s,
                    SauvegardeDossier::BasePaie(Code), SauvegardeDossier::BaseDsn(Code)});
        // Waits without a time limit, as a large dump may outlast the default 30 seconds. gzip is
        // awaited second because it ends only once the dump has closed its end of the pipe.
        dump.waitForFinished(-1);
        gzip.waitForFinished(-1);
        // Both codes are tested, since gzip can succeed on the truncated output of a failed dump.
        if (dump.exitCode() != 0 || gzip.exitCode() != 0)
            State.SkipWithError("mariadb-dump | gzip en échec");
    }
    State.counters["octets"] = double(QFile(sortie).size());
}
BENCHMARK(BM_DumpGzip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The bench holds the server's account itself: the client component runs in its process.
    if (qEnvironmentVariableIsEmpty("QEL_VEYCLIENT_SERVICE"))
        qputenv("QEL_VEYCLIENT_SERVICE", "interne");
    NET::InitialiserUnite();
    NET::QELVeyClientCOM::InitialiserUnite();
    TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The seeding connection was local to the TDossier constructor, so the cleanup opens its own.
    // IF EXISTS covers a run whose filter selected no benchmark and therefore created no base.
    TMariaDBConnexion cnx;
    cnx.Connecter(ServeurBench::Parametres());
    for (const QString &base : {u"bench_svg_sup"_s, u"bench_svg_commune"_s, u"bench_svg_cli"_s,
                                SauvegardeDossier::BasePaie(Code), SauvegardeDossier::BaseDsn(Code)})
        cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
    return 0;
}
