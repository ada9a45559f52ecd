#pragma once

// The bases both report benchmarks make on the private server and open through the data access layer.
#include "bench/ServeurBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QDate>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace BasesBench {

// What every report benchmark holds once its bases are made: the common base, the dossiers by their
// number of contracts, and a folder for the files the reports write.
struct TBases
{
    std::unique_ptr<TQELDataBase> BaseCommune;
    std::map<int, std::unique_ptr<TQELDataBase>> Dossiers;
    QTemporaryDir Dossier;
};

inline std::unique_ptr<TQELDataBase> Ouvrir(const QString &Base, const QString &Struct)
{
    using namespace Qt::StringLiterals;
    const TMariaDBParametres p = ServeurBench::Parametres();
    std::unique_ptr<TQELDataBase> b(
        QELBdd::CreerConnexionMariaDB(Base, p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
                                      CheminEssai("COMMON_DIR") + u"/base"_s, Struct, false));
    b->SetDatabaseName(Base);
    b->Open();
    return b;
}

// The base made again empty from its structure file.
inline void Creer(TMariaDBConnexion &Cnx, const QString &Base, const QString &Struct)
{
    using namespace Qt::StringLiterals;
    Cnx.Executer(u"DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(Base));
    Cnx.ChangerBase(Base);
    TStructureBase s;
    s.ChargerFichier(CheminEssai("COMMON_DIR") + u"/base/"_s + Struct);
    for (const QString &i : BaseClient::InstructionsCreation(s))
        Cnx.Executer(i);
}

// A session on the private server: the benchmark stops at once when none is set.
inline void Connecter(TMariaDBConnexion &Cnx)
{
    ServeurBench::Exiger();
    Cnx.Connecter(ServeurBench::Parametres());
}

// The common base made again with the demo's rubriques, organisations and codes, and the payroll's
// rubriques too with Paie.
inline void CreerCommune(TMariaDBConnexion &Cnx, const QString &Base, bool Paie)
{
    using namespace Qt::StringLiterals;
    Creer(Cnx, Base, u"DB_C_PAIEQEL.STRUCT"_s);
    DocumentsDemo::PeuplerCommune(Cnx);
    EditionsDemo::PeuplerCommune(Cnx);
    if (Paie)
        EditionsDemo::PeuplerCommunePaie(Cnx);
}

// One payslip a month of the year for every contract of the base.
inline void BulletinsDeLAnnee(TMariaDBConnexion &Cnx, int Annee)
{
    using namespace Qt::StringLiterals;
    for (int mois = 1; mois <= 12; ++mois) {
        const QDate debut(Annee, mois, 1);
        Cnx.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT CTT_ID, '%1', '%2' "
                     "FROM CONTRAT"_s.arg(debut.toString(u"yyyyMMdd"_s),
                                          debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s)));
    }
}

// The lines the reductions, exemptions, labour cost and paid-leave valuation read, on every payslip:
// rubrique and the amounts LB_R_MT_1 to LB_R_MT_10 (SQL over the payslip b and its contract's id).
struct TLigneSemee
{
    int Rubrique;
    const char16_t *Montants;
};
inline const TLigneSemee LignesSemees[] = {
    {2010, u"151.67, 0, 1900, 0, 0, 0, 0, 0, 0, 0"},
    {2200, u"0, 0, 0, 0, 0, 0, 0, 3864, 0, 0"},
    {2270, u"0, 0, 52.5, 0, 0, 310.2, 0, 0, 0, 0"},
    {2460, u"0, 0, 0, 0, 0, 402.6, 0, 0, 0, 0"},
    {2473, u"0, 0, 0, 0, 0, 380.1, 0, 0.2815, 0, 0"},
    {2556, u"0, 0, 0, 0, 0, 290.4, 0, 0, 0, 0"},
    {2561, u"0, 0, 0, 0, 0, 415.3 + MOD(b.CTT_ID, 9), 0, 0.3194, 0, 0"},
    {5080, u"0, 0, 12.5, 0, 0, 0, 0, 0, 0, 0"},
    {6800, u"0, 0, 35, 0, 0, 0, 0, 0, 0, 0"},
    {7463, u"0, 0, 0, 0, 0, 0, 0, 0, 0.4021, 0"},
    {7560, u"0, 0, 0, 0, 0, 0, 0, 0, 2400, 0.2571"},
    {7561, u"0, 0, 0, 0, 0, 1766.92, 0, 0, 2000 + 50 * MOD(b.CTT_ID, 7), 0"},
    {7562, u"0, 0, 0, 0, 0, 2000 + 50 * MOD(b.CTT_ID, 7), 0, 0, 0, 0"},
    {9006, u"0, 0, 0, 0, 0, 0, 0, 0, 0, 98.41"},
    {9007, u"0, 0, 0, 0, 0, 0, 0, 0, 0, 101.17"},
    {9008, u"0, 0, 0, 0, 0, 0, 0, 0, 0, 104.35"},
    {9979, u"1.5, 0.5, 0.25, 0, 0, 0, 0, 0, 0, 0"},
};

// The reports' dossier of N contracts over the year 2024, made again (BENCH_PRET, made last, says it is
// complete).
inline void SemerDossierEditions(TMariaDBConnexion &Cnx, const QString &Base, int N)
{
    using namespace Qt::StringLiterals;
    Creer(Cnx, Base, u"DB_PAIE.STRUCT"_s);
    Cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC, "
                 "ETAB_VILLE) VALUES ('E1', 'Siège', '552100554', '00011', 'Paris')"_s);
    Cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR, "
                 "SAL_REGLEMENT, SAL_IBAN) SELECT seq, seq, CONCAT('Salarié ', seq), 'Prénom', IF(MOD(seq, "
                 "2) = 0, '2800375123456', '1800375123456'), '01', "
                 "'FR7630006000011234567890189' FROM seq_1_to_%1"_s.arg(N));
    Cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_LIBELLE_EMPLOI) SELECT "
                 "seq, seq, 1, '20200101', 'Employé' FROM seq_1_to_%1"_s.arg(N));
    BulletinsDeLAnnee(Cnx, 2024);
    Cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                 "LB_R_MT_5, LB_R_MT_6) SELECT BUL_ID, 2000, 'Salaire brut', 151.67, 6.9, 2000, 8.55, 171 "
                 "FROM BULLETIN"_s);
    for (const TLigneSemee &l : LignesSemees)
        Cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                     "LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, "
                     "LB_R_MT_10) SELECT b.BUL_ID, %1, 'Ligne %1', %2 FROM BULLETIN b"_s.arg(l.Rubrique)
                         .arg(QString::fromUtf16(l.Montants)));
    EditionsDemo::PeuplerDossier(Cnx);
    EditionsDemo::PeuplerPaie(Cnx);
    // The statistics a base in use has: without them the server reads every payslip line for each
    // contract's query.
    Cnx.Executer(u"ANALYZE TABLE SALARIE, CONTRAT, BULLETIN, LIGNE_BULLETIN"_s);
    Cnx.Executer(u"CREATE TABLE BENCH_PRET (N INT)"_s);
}

} // namespace BasesBench
