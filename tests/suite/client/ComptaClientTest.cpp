#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "suite/client/LienCompta.h"
#include "suite/client/RequeteLiee.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/ComptaDemo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// The sections of a schema file: field lines, index lines, table names.
// The lines of a schema file by section; with Tables, only the lines of those tables.
std::array<QStringList, 3> Sections(const QString &Chemin, const QStringList &Tables = {})
{
    QFile fichier(Chemin);
    EXPECT_TRUE(fichier.open(QIODevice::ReadOnly)) << Chemin.toStdString();
    std::array<QStringList, 3> sections;
    int section = 0;
    for (const QString &ligne : QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (ligne.startsWith(u"#INDEX"_s))
            section = 1;
        else if (ligne.startsWith(u"#TABLES"_s))
            section = 2;
        else if (!ligne.startsWith(u'#') &&
                 (Tables.isEmpty() || Tables.contains(ligne.section(u';', 0, 0).trimmed())))
            sections[size_t(section)] << ligne;
    }
    return sections;
}

// A dossier of its own with its payroll base: the payroll columns the accounting link reads and the
// link's own tables, a small validated payroll of February 2024 over two establishments.
class ComptaClientTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
        FCode = u"CPT%1"_s.arg(QRandomGenerator::global()->bounded(1000000000));
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.AjouterDossier(FCode, u"Compta"_s, u"C1"_s);
        admin.DonnerDroitDossier(u"A"_s, FCode);
        admin.DefinirParametresPaie(u"C1"_s, {{u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s, FServeur}});

        TStructureBase structure;
        const auto lecture =
            Sections(CheminEssai("TEST_DATA_DIR") + u"/suite/client/DB_PAIE_LECTURE_COMPTA.STRUCT"_s);
        const auto compta = Sections(
            CheminEssai("COMMON_DIR") + u"/base/DB_PAIE.STRUCT"_s,
            {u"COMPTA_RUBRIQUE"_s, u"ECRITURE_COMPTA"_s, u"LIGNE_ECRITURE_COMPTA"_s, u"PLAN_COMPTABLE"_s});
        structure.Lire(QStringList{u"#STRUCTURE - VERSION:1"_s} + lecture[0] + compta[0] +
                       QStringList{u"#INDEX"_s} + lecture[1] + compta[1] + QStringList{u"#TABLES"_s} +
                       lecture[2] + compta[2]);
        FPaie.Connecter(FBase.Parametres());
        FPaie.Executer(u"CREATE DATABASE %1"_s.arg(TMariaDBConnexion::Identifiant(u"paie_"_s + FCode)));
        FPaie.ChangerBase(u"paie_"_s + FCode);
        for (const QString &instruction : BaseClient::InstructionsCreation(structure))
            FPaie.Executer(instruction);
        for (const QString &sql :
             {u"INSERT INTO PARAM_DOSSIER VALUES ('OD_JOURNAL', 'OD'), ('VIR_JOURNAL', 'BQ'), "
              "('COMPTA_LONGUEUR_COMPTE', '6')"_s,
              u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE) VALUES (1, 'E01'), (2, 'E02')"_s,
              u"INSERT INTO CONTRAT (CTT_ID, ETAB_ID, SAL_ID) VALUES (10, 1, 1), (11, 1, 2), (20, 2, 3)"_s,
              u"INSERT INTO SALARIE VALUES (1, 'M0042', 'Lefèvre', '', 'Zoé'), "
              "(2, '7', 'Martin', 'Du Pont-Aven', 'Jean'), (3, 'M3', 'Roux', '', 'Ana')"_s,
              u"INSERT INTO BULLETIN VALUES (100, 10, '20240201', '20240229'), (101, 11, '20240201', "
              u"'20240229'), "
              "(102, 10, '20240101', '20240131'), (200, 20, '20240201', '20240229')"_s,
              // Every payslip validated: the link accounts no other.
              u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN VALUES ('202402', 10, '20240305101500'), "
              "('202402', 11, '20240305101500'), ('202401', 10, '20240205101500'), "
              "('202402', 20, '20240305101500')"_s,
              // Gross pay, an employee and employer contribution, a leave counter, and January's payslip.
              u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_6, LB_R_MT_1) VALUES "
              "(100, 2000, 2000.00, 0, 0), (101, 2000, 1500.10, 0, 0), (100, 3000, 200.05, 400.00, 2000), "
              "(101, 9973, 0, 0, 2.5), (102, 2000, 999.99, 0, 0), (200, 2000, 1000, 0, 0), "
              "(200, 5000, 50.00, 0, 0)"_s,
              u"INSERT INTO COMPTA_RUBRIQUE (RUB_ID, CR_I_MONTANT, CR_SENS, CR_COMPTE, CR_LIBELLE) VALUES "
              "(2000, 3, 'D', '641', 'Salaires'), (2000, 3, 'C', '421', 'Personnel'), "
              "(3000, 3, 'D', '421', 'Personnel'), (3000, 3, 'C', '431', 'URSSAF'), "
              "(3000, 6, 'D', '645', 'Charges'), (3000, 6, 'C', '431', 'URSSAF'), "
              "(5000, 3, 'D', '6414', 'Prime'), "
              "(0, 1, 'D', '421', 'Personnel'), (0, 1, 'C', '512', 'Banque')"_s})
            FPaie.Executer(sql);
        ASSERT_TRUE(FFrontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    }
    void TearDown() override
    {
        if (FPaie.Connectee())
            FPaie.Executer(
                u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(u"paie_"_s + FCode)));
        AvecAssemblyClient::TearDown();
    }
    qint64 Compter(const QString &Table)
    {
        return RequeteLiee::Lignes(FPaie, u"SELECT COUNT(*) AS N FROM %1"_s.arg(Table))
            .first()
            .value(u"N"_s)
            .toLongLong();
    }

    QString FCode;
    TMariaDBConnexion FPaie;
    TVeyClientSuperviseur FFrontal;
};

// "account D|C amount" for each line of an entry.
QStringList Lignes(QELPaieEcritureCT &Ecriture)
{
    QStringList lignes;
    for (qint32 i = 0; i < Ecriture.NombreDeLignes(); ++i) {
        const auto l = Ecriture.LireLigne(i);
        lignes << u"%1 %2 %3"_s.arg(l->CompteCode(), l->Debit() != 0 ? u"D"_s : u"C"_s)
                      .arg(l->Debit() != 0 ? l->Debit() : l->Credit(), 0, 'f', 2);
    }
    lignes.sort();
    return lignes;
}

// Each entry of the results: its label, journal and lines ("account D|C amount", sorted).
QStringList Ecritures(const TVeyClientSuperviseur::TListeRetoursCompta &Retours)
{
    QStringList ecritures;
    for (const auto &retour : Retours)
        for (qint32 i = 0; i < retour->NombreDecrituresCree(); ++i) {
            const auto e = retour->LireEcriture(i);
            ecritures << e->Libelle() + u" ("_s + e->Journal() + u"): "_s + Lignes(*e).join(u", "_s);
        }
    return ecritures;
}

QString Messages(const TVeyClientSuperviseur::TListeRetoursCompta &Retours)
{
    QStringList messages;
    for (const auto &retour : Retours)
        messages << retour->MessagesErreurs();
    return messages.join(u"\n"_s);
}

// February's entries of the first establishment by kind.
const QString SalairesFevrier = u"Salaires 02/2024 (OD): 421000 C 3500.10, 421000 D 200.05, 431000 C 200.05, "
                                u"641000 D 3500.10"_s;
const QString ChargesFevrier = u"Charges 02/2024 (OD): 431000 C 400.00, 645000 D 400.00"_s;

} // namespace

TEST_F(ComptaClientTest, EcrituresEquilibreesOuRubriqueNommee)
{
    QString erreur;
    EXPECT_EQ(FFrontal.RecupererLongueurDeCompteEnCompta(FCode, erreur), 6);
    const auto retours = FFrontal.CalculerEcritureCompta(FCode, {1, 2}, u"20240201"_s, u"20240229"_s, 3);
    ASSERT_EQ(retours.size(), 2);
    ASSERT_EQ(retours.at(0)->NombreDecrituresCree(), 2);
    EXPECT_TRUE(retours.at(0)->MessagesErreurs().isEmpty()) << retours.at(0)->MessagesErreurs().toStdString();
    const auto ecriture = retours.at(0)->LireEcriture(0);
    EXPECT_EQ(ecriture->Journal(), u"OD"_s);
    EXPECT_EQ(ecriture->EtablissementMatricule(), u"E01"_s);
    EXPECT_EQ(ecriture->Mois(), 2);
    EXPECT_EQ(ecriture->LireLigne(0)->Jour(), 29);
    // January's payslip stays out; the leave counter has no mapping; accounts padded to six digits.
    EXPECT_EQ(Ecritures({retours.at(0)}), (QStringList{SalairesFevrier, ChargesFevrier}));
    // The second establishment's prime is mapped on one side only: no entry, the rubric named.
    EXPECT_EQ(retours.at(1)->NombreDecrituresCree(), 0);
    EXPECT_TRUE(retours.at(1)->MessagesErreurs().contains(u"rubrique 5000"_s))
        << retours.at(1)->MessagesErreurs().toStdString();
    EXPECT_TRUE(FFrontal.CalculerEcritureCompta(FCode, {}, u"20240201"_s, u"20240229"_s, 1).isEmpty());
}

// The kinds ticked choose the entries: the salaries (gross, employee's contributions, net) or the
// employer's contributions; the establishment's own journal goes before the dossier's.
TEST_F(ComptaClientTest, EcrituresDuTypeDemande)
{
    struct TCas
    {
        int TypeOD;
        QStringList Attendu;
        QString Message;
    };
    const QList<TCas> cas{
        {1, {SalairesFevrier}, {}},
        {2, {ChargesFevrier}, {}},
        {3, {SalairesFevrier, ChargesFevrier}, {}},
        {0, {}, u"Type d'écritures inconnu (0)"_s},
        {4, {}, u"Type d'écritures inconnu (4)"_s},
        {-1, {}, u"Type d'écritures inconnu (-1)"_s},
    };
    for (const TCas &c : cas) {
        const auto retours =
            FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, c.TypeOD);
        ASSERT_EQ(retours.size(), 1);
        EXPECT_EQ(Ecritures(retours), c.Attendu) << c.TypeOD;
        EXPECT_EQ(retours.at(0)->MessagesErreurs().isEmpty(), c.Message.isEmpty()) << c.TypeOD;
        EXPECT_TRUE(retours.at(0)->MessagesErreurs().contains(c.Message))
            << retours.at(0)->MessagesErreurs().toStdString();
    }
    FPaie.Executer(u"UPDATE ETABLISSEMENT SET ETAB_JNL_OD = 'ODE1' WHERE ETAB_ID = 1"_s);
    auto retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, 2);
    EXPECT_EQ(Ecritures(retours),
              (QStringList{u"Charges 02/2024 (ODE1): 431000 C 400.00, 645000 D 400.00"_s}));
    // Neither the establishment nor the dossier names a journal: said, no entry.
    FPaie.Executer(u"UPDATE ETABLISSEMENT SET ETAB_JNL_OD = ''"_s);
    FPaie.Executer(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = 'OD_JOURNAL'"_s);
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_TRUE(Messages(retours).contains(u"Journal des opérations diverses non paramétré"_s))
        << Messages(retours).toStdString();
    EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 0);
}

// Each kind of a month is written once: by kind, then both, then again; what a kind wrote is never
// written again under another choice or journal, and every entry written balances.
TEST_F(ComptaClientTest, TransfertEnUneFoisEtUneSeule)
{
    // A period with an error writes nothing at all.
    auto retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1, 2}, u"20240201"_s, u"20240229"_s, 1);
    ASSERT_EQ(retours.size(), 2);
    EXPECT_TRUE(retours.at(0)->MessagesErreurs().contains(u"Aucune écriture transférée"_s));
    EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 0);

    FPaie.Executer(u"UPDATE ETABLISSEMENT SET ADR_ID_COMPTA = 4711 WHERE ETAB_ID = 1"_s);
    struct TEtape
    {
        QString Mois; // the period's month, "yyyyMM"
        int TypeOD;
        QStringList Ecrites; // the entries written by this step
        QString Refus;       // the reason it is refused, empty when it is not
    };
    const QList<TEtape> etapes{
        {u"202402"_s, 1, {SalairesFevrier}, {}},
        {u"202402"_s,
         1,
         {},
         u"Les OD de salaires de 02/2024 de l'établissement E01 ont déjà été transférées le "_s},
        {u"202402"_s, 2, {ChargesFevrier}, {}},
        {u"202402"_s,
         3,
         {},
         u"Les OD de charges de 02/2024 de l'établissement E01 ont déjà été transférées"_s},
        {u"202402"_s, 2, {}, u"Les OD de charges de 02/2024"_s},
        // January has salaries only: both kinds write its one entry, and then nothing more.
        {u"202401"_s, 3, {u"Salaires 01/2024 (OD): 421000 C 999.99, 641000 D 999.99"_s}, {}},
        {u"202401"_s, 3, {}, u"Les OD de salaires de 01/2024"_s},
        {u"202401"_s, 1, {}, u"Les OD de salaires de 01/2024"_s},
    };
    QStringList ecrites;
    for (const TEtape &e : etapes) {
        const QDate debut = QDate::fromString(e.Mois + u"01"_s, u"yyyyMMdd"_s);
        retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, debut.toString(u"yyyyMMdd"_s),
                                                      debut.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s),
                                                      e.TypeOD);
        ASSERT_EQ(retours.size(), 1);
        const QString messages = Messages(retours);
        if (e.Refus.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.toStdString();
            EXPECT_EQ(Ecritures(retours), e.Ecrites) << e.Mois.toStdString() << " " << e.TypeOD;
        } else {
            EXPECT_TRUE(messages.contains(e.Refus)) << messages.toStdString();
            EXPECT_TRUE(messages.contains(u"Aucune écriture transférée"_s)) << messages.toStdString();
            EXPECT_EQ(retours.at(0)->NombreDecrituresCree(), 0);
        }
        ecrites << e.Ecrites;
        EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), ecrites.size()) << e.Mois.toStdString() << " " << e.TypeOD;
    }
    // What was written: each kind once, with its kind and the establishment's accounting dossier, and
    // each entry balances on its own.
    EXPECT_EQ(
        LignesSql(FPaie,
                  u"SELECT E.EC_LIBELLE, E.EC_I_TYPE_OD, E.ADR_ID_COMPTA, "
                  "ROUND(SUM(L.LEC_R_DEBIT), 2), ROUND(SUM(L.LEC_R_CREDIT), 2) FROM ECRITURE_COMPTA E "
                  "JOIN LIGNE_ECRITURE_COMPTA L ON L.EC_ID = E.EC_ID GROUP BY E.EC_ID ORDER BY E.EC_ID"_s),
        (QStringList{u"Salaires 02/2024|1|4711|3700.15|3700.15"_s, u"Charges 02/2024|2|4711|400.00|400.00"_s,
                     u"Salaires 01/2024|1|4711|999.99|999.99"_s}));
    // Another journal does not make a written kind new again.
    FPaie.Executer(u"UPDATE ETABLISSEMENT SET ETAB_JNL_OD = 'ODE1' WHERE ETAB_ID = 1"_s);
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_TRUE(Messages(retours).contains(u"déjà été transférées"_s)) << Messages(retours).toStdString();
    EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 3);
    EXPECT_EQ(Compter(u"LIGNE_ECRITURE_COMPTA"_s), 8);

    EXPECT_THROW(FFrontal.TransfertEcritureComptaQEL(u"D2"_s, {1}, u"20240201"_s, u"20240229"_s, 1),
                 Exception);
}

// The posting of a month's entries, failed at each statement of the component's session, at its commit
// and with the link cut before each statement: the entries and their lines are all written or none,
// the failure is said in the results, and a later posting is stored.
TEST_F(ComptaClientTest, TransfertInterrompuAChaqueEtapeEcritToutOuRien)
{
    FPaie.Executer(u"UPDATE ETABLISSEMENT SET ADR_ID_COMPTA = 4711 WHERE ETAB_ID = 1"_s);
    TMariaDBParametres paie = FBase.Parametres();
    paie.Base = u"paie_"_s + FCode;
    const QStringList tables{u"ECRITURE_COMPTA"_s, u"LIGNE_ECRITURE_COMPTA"_s};
    QString messages;
    const auto transferer = [&](const QString &Debut, const QString &Fin) {
        const auto retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, Debut, Fin, 3);
        messages = Messages(retours);
        return messages.isEmpty() && !Ecritures(retours).isEmpty();
    };
    ConduitePannes::TRoute route;
    // Four steps of each kind in CI, every step through scripts/test-pannes.
    route.Echantillon = ConduitePannes::EchantillonCI(4);
    // The same signed-in session throughout: one whose link was lost is replaced at its next request.
    route.Preparer = [&] {
        FPaie.Executer(u"DELETE FROM LIGNE_ECRITURE_COMPTA"_s);
        FPaie.Executer(u"DELETE FROM ECRITURE_COMPTA"_s);
    };
    route.Rouler = [&] { return transferer(u"20240201"_s, u"20240229"_s); };
    // The keys a run undone uses up and the time of the transfer are left out.
    route.Empreintes = [&] {
        return ConduitePannes::EmpreintesMariaDB(paie, tables,
                                                 {u"EC_ID"_s, u"LEC_ID"_s, u"EC_DATE_TRANSFERT"_s});
    };
    route.TransactionsOuvertes = [&] { return ConduitePannes::VerrousRestes(paie, tables); };
    route.SauverApres = [&]() -> QString {
        if (!transferer(u"20240101"_s, u"20240131"_s))
            return u"le transfert de janvier échoue après la panne : "_s + messages;
        TMariaDBConnexion cnx;
        cnx.Connecter(paie);
        if (RequeteLiee::Lignes(cnx, u"SELECT COUNT(*) AS N FROM ECRITURE_COMPTA WHERE EC_I_MOIS = 1"_s)
                .first()
                .value(u"N"_s)
                .toLongLong() != 1)
            return u"l'écriture de janvier annoncée transférée est absente après reconnexion"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 5);
    // Two commits: the sign-in's, which settles the count of failed attempts under its row's lock, and the
    // posting's.
    EXPECT_EQ(rendu.Validations, 2);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

// The link's session on the dossier's base, cut after the dossier was chosen, fails the operation that
// finds it lost and is replaced at the next one.
TEST_F(ComptaClientTest, LaSessionDeLaBaseDuDossierPerdueEstRemplacee)
{
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    TLienCompta lien(cnx);
    // A dossier chosen after a refused one answers no error: the refusal was the other call's.
    EXPECT_FALSE(lien.SetCodeDossier(u"ABSENT"_s));
    EXPECT_FALSE(cnx.ErrMsg().isEmpty());
    ASSERT_TRUE(lien.SetCodeDossier(FCode)) << cnx.ErrMsgComplet().toStdString();
    EXPECT_TRUE(cnx.ErrMsg().isEmpty()) << cnx.ErrMsg().toStdString();
    {
        PanneEssai::TComptage coupure(PanneEssai::TGenre::Coupure, 1, u"paie_"_s + FCode);
        EXPECT_ANY_THROW(lien.LongueurDeCompte());
        EXPECT_TRUE(PanneEssai::Declenchee());
    }
    EXPECT_EQ(lien.LongueurDeCompte(), 6) << cnx.ErrMsgComplet().toStdString();
}

// An entry written before the kinds were told apart holds both (kind 3): it stands for either.
TEST_F(ComptaClientTest, EcritureDesDeuxTypesDejaTransferee)
{
    FPaie.Executer(u"INSERT INTO ECRITURE_COMPTA (ETAB_ID, EC_JOURNAL, EC_I_ANNEE, EC_I_MOIS, EC_I_TYPE_OD, "
                   "EC_LIBELLE, EC_DATE_TRANSFERT) VALUES (1, 'OD', 2024, 2, 3, 'Salaires 02/2024', "
                   "'20240305101500')"_s);
    for (const int type : {1, 2, 3}) {
        const auto retours =
            FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, type);
        EXPECT_TRUE(
            Messages(retours).contains(u"de 02/2024 de l'établissement E01 ont déjà été transférées le "
                                       u"05/03/2024 à 10:15."_s))
            << Messages(retours).toStdString();
    }
    EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 1);
}

// Net-pay transfers go to the establishment's transfer journal, else the dossier's, with its accounting
// dossier.
TEST_F(ComptaClientTest, VirementsAuJournalDesVirements)
{
    FPaie.Executer(
        u"UPDATE ETABLISSEMENT SET ETAB_JNL_VIREMENT = 'BQE2', ADR_ID_COMPTA = 12 WHERE ETAB_ID = 2"_s);
    QList<std::shared_ptr<DonneesDeVirementCT>> donnees;
    for (const auto &[etab, montant] : {std::pair{1, 1800.05}, std::pair{1, 1300.00}, std::pair{2, 950.00}}) {
        auto donnee = DonneesDeVirementCT::Create();
        donnee->SetEtablissementId(etab);
        donnee->SetSalarieId(5);
        donnee->SetDate(u"20240229"_s);
        donnee->SetMontant(montant);
        donnees << donnee;
    }
    const auto retours = FFrontal.TransfererEcritureVirementComptaQEL(FCode, donnees);
    ASSERT_EQ(retours.size(), 2);
    EXPECT_EQ(Ecritures(retours),
              (QStringList{u"Virements du 29/02/2024 (BQ): 421000 D 3100.05, 512000 C 3100.05"_s,
                           u"Virements du 29/02/2024 (BQE2): 421000 D 950.00, 512000 C 950.00"_s}));
    EXPECT_EQ(LignesSql(FPaie,
                        u"SELECT ETAB_ID, EC_JOURNAL, EC_I_TYPE_OD, ADR_ID_COMPTA FROM ECRITURE_COMPTA "
                        "ORDER BY ETAB_ID"_s),
              (QStringList{u"1|BQ|-1|0"_s, u"2|BQE2|-1|12"_s}));
}

// Net pay is often transferred more than once a month (an advance, a late employee): each transfer is
// posted as its own entry, whether its dates fall in one run or the same day comes back in another.
TEST_F(ComptaClientTest, PlusieursVirementsDansLeMois)
{
    const auto virements = [&](const QList<std::pair<QString, double>> &Lignes) {
        QList<std::shared_ptr<DonneesDeVirementCT>> donnees;
        for (const auto &[date, montant] : Lignes) {
            auto donnee = DonneesDeVirementCT::Create();
            donnee->SetEtablissementId(1);
            donnee->SetSalarieId(5);
            donnee->SetDate(date);
            donnee->SetMontant(montant);
            donnees << donnee;
        }
        return FFrontal.TransfererEcritureVirementComptaQEL(FCode, donnees);
    };
    auto retours = virements({{u"20240215"_s, 500.00}, {u"20240229"_s, 1800.05}});
    EXPECT_EQ(Messages(retours), QString());
    EXPECT_EQ(Ecritures(retours),
              (QStringList{u"Virements du 15/02/2024 (BQ): 421000 D 500.00, 512000 C 500.00"_s,
                           u"Virements du 29/02/2024 (BQ): 421000 D 1800.05, 512000 C 1800.05"_s}));
    retours = virements({{u"20240229"_s, 120.00}});
    EXPECT_EQ(Messages(retours), QString());
    EXPECT_EQ(Ecritures(retours),
              QStringList{u"Virements du 29/02/2024 (BQ): 421000 D 120.00, 512000 C 120.00"_s});
    EXPECT_EQ(
        LignesSql(FPaie, u"SELECT E.EC_LIBELLE, ROUND(SUM(L.LEC_R_DEBIT), 2), ROUND(SUM(L.LEC_R_CREDIT), 2) "
                         "FROM ECRITURE_COMPTA E JOIN LIGNE_ECRITURE_COMPTA L ON L.EC_ID = E.EC_ID "
                         "GROUP BY E.EC_ID ORDER BY E.EC_ID"_s),
        (QStringList{u"Virements du 15/02/2024|500.00|500.00"_s, u"Virements du 29/02/2024|1800.05|1800.05"_s,
                     u"Virements du 29/02/2024|120.00|120.00"_s}));
}

// The accounts of the dossier's chart split per employee take each employee's suffix; the entry still
// balances rubric by rubric, and the other accounts stay whole.
TEST_F(ComptaClientTest, VentilationParSalarie)
{
    FPaie.Executer(u"INSERT INTO PLAN_COMPTABLE (PLC_CODE, PLC_LIBELLE, PLC_I_VENTILATION) VALUES "
                   "('421', '', 1), ('641', '', 0), ('431', '', 2)"_s);
    struct TCas
    {
        QString Parametre;
        QStringList Attendu;
    };
    const QList<TCas> cas{
        // No setting, or kind 0: nothing is split.
        {u""_s, {u"421000 C 3500.10"_s, u"421000 D 200.05"_s, u"431000 C 200.05"_s, u"641000 D 3500.10"_s}},
        {u"0;4;0"_s,
         {u"421000 C 3500.10"_s, u"421000 D 200.05"_s, u"431000 C 200.05"_s, u"641000 D 3500.10"_s}},
        // Employee number cut to 2; the accented name loses its accent; the usage name wins.
        {u"1;2;0"_s,
         {u"421007 C 1500.10"_s, u"4210M0 C 2000.00"_s, u"4210M0 D 200.05"_s, u"431000 C 200.05"_s,
          u"641000 D 3500.10"_s}},
        {u"3;2;1"_s,
         {u"421DUJ C 1500.10"_s, u"421LEZ C 2000.00"_s, u"421LEZ D 200.05"_s, u"431000 C 200.05"_s,
          u"641000 D 3500.10"_s}},
        // A suffix longer than the room left is cut, never the account.
        {u"2;12;0"_s,
         {u"421DUP C 1500.10"_s, u"421LEF C 2000.00"_s, u"421LEF D 200.05"_s, u"431000 C 200.05"_s,
          u"641000 D 3500.10"_s}},
    };
    for (const TCas &c : cas) {
        FPaie.Executer(
            u"REPLACE INTO PARAM_DOSSIER VALUES ('OD_VENTILATION_SALARIE', '%1')"_s.arg(c.Parametre));
        const auto retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
        ASSERT_EQ(retours.size(), 1);
        EXPECT_TRUE(retours.at(0)->MessagesErreurs().isEmpty())
            << retours.at(0)->MessagesErreurs().toStdString();
        ASSERT_EQ(retours.at(0)->NombreDecrituresCree(), 1) << c.Parametre.toStdString();
        EXPECT_EQ(Lignes(*retours.at(0)->LireEcriture(0)), c.Attendu) << c.Parametre.toStdString();
    }
    // A split line names its employee.
    FPaie.Executer(u"REPLACE INTO PARAM_DOSSIER VALUES ('OD_VENTILATION_SALARIE', '2;3;0')"_s);
    const auto retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
    const auto e = retours.at(0)->LireEcriture(0);
    QStringList libelles;
    for (qint32 i = 0; i < e->NombreDeLignes(); ++i)
        if (e->LireLigne(i)->CompteCode().startsWith(u"421"_s))
            libelles << e->LireLigne(i)->CompteLibelle();
    libelles.sort();
    EXPECT_EQ(libelles, (QStringList{u"Personnel Du Pont-Aven Jean"_s, u"Personnel Lefèvre Zoé"_s,
                                     u"Personnel Lefèvre Zoé"_s}));
    // Transferred with the split, the entry is written balanced.
    const auto transfert = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
    ASSERT_EQ(transfert.size(), 1);
    EXPECT_TRUE(transfert.at(0)->MessagesErreurs().isEmpty())
        << transfert.at(0)->MessagesErreurs().toStdString();
    EXPECT_EQ(RequeteLiee::Lignes(FPaie, u"SELECT SUM(LEC_R_DEBIT) - SUM(LEC_R_CREDIT) AS D, COUNT(*) AS N "
                                         "FROM LIGNE_ECRITURE_COMPTA"_s)
                  .first()
                  .value(u"N"_s)
                  .toInt(),
              7);
    EXPECT_NEAR(RequeteLiee::Lignes(FPaie, u"SELECT SUM(LEC_R_DEBIT) - SUM(LEC_R_CREDIT) AS D FROM "
                                           "LIGNE_ECRITURE_COMPTA"_s)
                    .first()
                    .value(u"D"_s)
                    .toDouble(),
                0.0, 0.001);
}

// The demo's accounting on a payslip made like the demo's: the salary entry debits the gross, the
// contribution entry the employer parts, the net pay's transfer posts and clears the staff account.
TEST_F(ComptaClientTest, ComptabiliteDeLaDemo)
{
    DemoCompta::Preparer(FPaie);
    FPaie.Executer(u"INSERT INTO BULLETIN VALUES (300, 10, '20240301', '20240331')"_s);
    FPaie.Executer(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN VALUES ('202403', 10, '20240405101500')"_s);
    FPaie.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_6, LB_R_MT_7) VALUES "
                   "(300, 100, 2000.00, 0, 0), (300, 2000, 2000.00, 0, 0), (300, 3110, 63.00, 94.40, 0), "
                   "(300, 4850, 22.00, 22.00, 0), (300, 9950, 0, 0, 1915.00)"_s);
    const QStringList attendu{u"Salaires 03/2024 (OD): 421000 C 2000.00, 421000 D 85.00, 437000 C 85.00, "
                              u"641000 D 2000.00"_s,
                              u"Charges 03/2024 (OD): 437000 C 116.40, 645000 D 116.40"_s};
    auto retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240301"_s, u"20240331"_s, 3);
    EXPECT_EQ(Ecritures(retours), attendu);
    EXPECT_TRUE(Messages(retours).isEmpty()) << Messages(retours).toStdString();
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240301"_s, u"20240331"_s, 3);
    EXPECT_EQ(Ecritures(retours), attendu);

    auto donnee = DonneesDeVirementCT::Create();
    donnee->SetEtablissementId(1);
    donnee->SetSalarieId(1);
    donnee->SetDate(u"20240328"_s);
    donnee->SetMontant(1915.00);
    retours = FFrontal.TransfererEcritureVirementComptaQEL(FCode, {donnee});
    EXPECT_TRUE(Messages(retours).isEmpty()) << Messages(retours).toStdString();
    EXPECT_EQ(Ecritures(retours),
              (QStringList{u"Virements du 28/03/2024 (BQ): 421000 D 1915.00, 512000 C 1915.00"_s}));
    EXPECT_EQ(LignesSql(FPaie, u"SELECT LEC_COMPTE, ROUND(SUM(LEC_R_DEBIT) - SUM(LEC_R_CREDIT), 2) FROM "
                               "LIGNE_ECRITURE_COMPTA GROUP BY LEC_COMPTE ORDER BY LEC_COMPTE"_s),
              (QStringList{u"421000|0.00"_s, u"437000|-201.40"_s, u"512000|-1915.00"_s, u"641000|2000.00"_s,
                           u"645000|116.40"_s}));
}

// A rubric without rows of its own takes those of its kind: the contributions their bodies (social
// security up to 2999) and the employer's charges, a negative amount (the general reduction) on the
// other side; data and totals are no movement. A rubric of no kind that carries an amount has no account:
// the entries its amounts belong to are not made and the rubric is named, until it is given its rows.
TEST_F(ComptaClientTest, RubriquesSansCompteParGenreOuNommees)
{
    FPaie.Executer(u"DELETE FROM COMPTA_RUBRIQUE WHERE RUB_ID IN (3000, 0)"_s);
    FPaie.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_6) VALUES "
                   "(100, 2100, 'Sécurité sociale', 100.00, 200.00), (100, 2561, 'Réduction générale', 0, "
                   "-50.00), (101, 7561, 'Base réduction', 0, 1800.00), (101, 9950, 'Net à payer', 0, 0), "
                   "(100, 1610, 'Congés payés', 75.00, 0)"_s);
    const QString salaires = u"Salaires 02/2024 (OD): 421000 C 3500.10, 421000 D 300.05, 431000 C 100.00, "
                             u"437000 C 200.05, 641000 D 3500.10"_s;
    const QString charges = u"Charges 02/2024 (OD): 431000 C 200.00, 431000 D 50.00, 437000 C 400.00, "
                            u"645000 C 50.00, 645000 D 600.00"_s;
    auto retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
    EXPECT_EQ(Messages(retours), QString());
    EXPECT_EQ(Ecritures(retours), (QStringList{salaires, charges}));

    // Meal vouchers taken off the net: no kind gives them a side.
    FPaie.Executer(
        u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_R_MT_6) VALUES "
        "(100, 6000, 'Titres-restaurant', 30.00, 0), (101, 6000, 'Titres-restaurant', 30.00, 0)"_s);
    const QString sansCompte = u"La rubrique 6000 (Titres-restaurant) des bulletins de 02/2024 n'a pas de "
                               u"compte : montant salarial 60.00, patronal 0.00, non comptabilisés."_s;
    struct TCas
    {
        int TypeOD;
        QStringList Ecritures;
        QString Message;
    };
    for (const TCas &c : {TCas{3, {charges}, sansCompte}, TCas{1, {}, sansCompte}, TCas{2, {charges}, {}}}) {
        retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, c.TypeOD);
        EXPECT_EQ(Ecritures(retours), c.Ecritures) << c.TypeOD;
        EXPECT_EQ(Messages(retours).isEmpty(), c.Message.isEmpty()) << Messages(retours).toStdString();
        EXPECT_TRUE(Messages(retours).contains(c.Message)) << Messages(retours).toStdString();
    }
    // Posting refuses the whole period while it is so.
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
    EXPECT_TRUE(Messages(retours).contains(sansCompte)) << Messages(retours).toStdString();
    EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 0);

    FPaie.Executer(
        u"INSERT INTO COMPTA_RUBRIQUE (RUB_ID, CR_I_MONTANT, CR_SENS, CR_COMPTE, CR_LIBELLE) VALUES "
        "(6000, 3, 'D', '421', 'Personnel'), (6000, 3, 'C', '467', 'Titres-restaurant')"_s);
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
    EXPECT_EQ(Messages(retours), QString());
    EXPECT_EQ(Ecritures(retours),
              (QStringList{u"Salaires 02/2024 (OD): 421000 C 3500.10, 421000 D 360.05, 431000 C 100.00, "
                           u"437000 C 200.05, 467000 C 60.00, 641000 D 3500.10"_s,
                           charges}));
    // The net pay's transfer takes its kind's accounts too.
    auto donnee = DonneesDeVirementCT::Create();
    donnee->SetEtablissementId(1);
    donnee->SetSalarieId(1);
    donnee->SetDate(u"20240228"_s);
    donnee->SetMontant(3140.05);
    retours = FFrontal.TransfererEcritureVirementComptaQEL(FCode, {donnee});
    EXPECT_EQ(Ecritures(retours),
              (QStringList{u"Virements du 28/02/2024 (BQ): 421000 D 3140.05, 512000 C 3140.05"_s}));
    // Every net paid, the staff account is settled.
    EXPECT_EQ(LignesSql(FPaie, u"SELECT ROUND(SUM(LEC_R_DEBIT) - SUM(LEC_R_CREDIT), 2) FROM "
                               "LIGNE_ECRITURE_COMPTA WHERE LEC_COMPTE = '421000'"_s),
              QStringList{u"0.00"_s});
}

// Only validated payslips are accounted, in the preview as in the posting: a payslip whose progress row
// has no validation date, or that has no progress row, stays out.
TEST_F(ComptaClientTest, SeulsLesBulletinsValidesSontComptes)
{
    FPaie.Executer(
        u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VALIDATION = '' WHERE CTT_ID = 11"_s);
    FPaie.Executer(u"DELETE FROM DONNEES_SUPERVISEUR_BULLETIN WHERE CTT_ID = 20"_s);
    const QStringList attendu{u"Salaires 02/2024 (OD): 421000 C 2000.00, 421000 D 200.05, 431000 C 200.05, "
                              u"641000 D 2000.00"_s};
    auto retours = FFrontal.CalculerEcritureCompta(FCode, {1, 2}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_EQ(Ecritures(retours), attendu);
    EXPECT_EQ(Messages(retours).trimmed(), QString());
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1, 2}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_EQ(Ecritures(retours), attendu);
    EXPECT_EQ(LignesSql(FPaie, u"SELECT ROUND(SUM(LEC_R_DEBIT), 2) FROM LIGNE_ECRITURE_COMPTA"_s),
              QStringList{u"2200.05"_s});
}

// A posting taken back can be made again: the kinds and months asked for go, with their lines, the others
// and the net pay's transfers stay; the entries taken back are given for the report.
TEST_F(ComptaClientTest, TransfertAnnulePuisRefait)
{
    auto retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240101"_s, u"20240229"_s, 3);
    ASSERT_EQ(Messages(retours), QString());
    auto donnee = DonneesDeVirementCT::Create();
    donnee->SetEtablissementId(1);
    donnee->SetSalarieId(1);
    donnee->SetDate(u"20240228"_s);
    donnee->SetMontant(100.00);
    FFrontal.TransfererEcritureVirementComptaQEL(FCode, {donnee});
    ASSERT_EQ(Compter(u"ECRITURE_COMPTA"_s), 4);

    retours = FFrontal.AnnulerTransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_EQ(Messages(retours), QString());
    EXPECT_EQ(Ecritures(retours), QStringList{SalairesFevrier});
    EXPECT_EQ(LignesSql(FPaie, u"SELECT EC_LIBELLE FROM ECRITURE_COMPTA ORDER BY EC_ID"_s),
              (QStringList{u"Salaires 01/2024"_s, u"Charges 02/2024"_s, u"Virements du 28/02/2024"_s}));
    EXPECT_EQ(LignesSql(FPaie, u"SELECT COUNT(*) FROM LIGNE_ECRITURE_COMPTA L LEFT JOIN ECRITURE_COMPTA E "
                               "ON E.EC_ID = L.EC_ID WHERE E.EC_ID IS NULL"_s),
              QStringList{u"0"_s});
    // Nothing left to take back is said; a bad choice takes nothing.
    struct TCas
    {
        QString Debut, Fin;
        int TypeOD;
        QString Message;
    };
    for (
        const TCas &c :
        {TCas{
             u"20240201"_s, u"20240229"_s, 1,
             u"Aucune écriture transférée du 01/02/2024 au 29/02/2024 à annuler pour l'établissement E01."_s},
         TCas{u"20240201"_s, u"20240229"_s, 0, u"Type d'écritures inconnu (0)"_s},
         TCas{u"20240229"_s, u"20240201"_s, 3, u"Période invalide"_s}}) {
        retours = FFrontal.AnnulerTransfertEcritureComptaQEL(FCode, {1}, c.Debut, c.Fin, c.TypeOD);
        EXPECT_TRUE(Messages(retours).contains(c.Message)) << Messages(retours).toStdString();
        EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 3);
    }
    // Made again as it was.
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_EQ(Messages(retours), QString());
    EXPECT_EQ(Ecritures(retours), QStringList{SalairesFevrier});
    retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
    EXPECT_TRUE(Messages(retours).contains(u"déjà été transférées"_s));
}

// Taking a posting back, failed at each statement of the component's session, at its commit and with the
// link cut before each statement: the entries and their lines are all gone or all there, the failure is
// said, and a later posting is stored.
TEST_F(ComptaClientTest, AnnulationInterrompueAChaqueEtapeToutOuRien)
{
    TMariaDBParametres paie = FBase.Parametres();
    paie.Base = u"paie_"_s + FCode;
    const QStringList tables{u"ECRITURE_COMPTA"_s, u"LIGNE_ECRITURE_COMPTA"_s};
    QString messages;
    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(4);
    route.Preparer = [&] {
        FPaie.Executer(u"DELETE FROM LIGNE_ECRITURE_COMPTA"_s);
        FPaie.Executer(u"DELETE FROM ECRITURE_COMPTA"_s);
        const auto retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
        ASSERT_EQ(Messages(retours), QString());
    };
    route.Rouler = [&] {
        const auto retours =
            FFrontal.AnnulerTransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
        messages = Messages(retours);
        return messages.isEmpty() && Ecritures(retours).size() == 2;
    };
    route.Empreintes = [&] {
        return ConduitePannes::EmpreintesMariaDB(paie, tables,
                                                 {u"EC_ID"_s, u"LEC_ID"_s, u"EC_DATE_TRANSFERT"_s});
    };
    route.TransactionsOuvertes = [&] { return ConduitePannes::VerrousRestes(paie, tables); };
    route.SauverApres = [&]() -> QString {
        const auto retours = FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240101"_s, u"20240131"_s, 3);
        if (!Messages(retours).isEmpty() || Ecritures(retours).isEmpty())
            return u"le transfert de janvier échoue après la panne : "_s + Messages(retours);
        TMariaDBConnexion cnx;
        cnx.Connecter(paie);
        if (RequeteLiee::Lignes(cnx, u"SELECT COUNT(*) AS N FROM ECRITURE_COMPTA WHERE EC_I_MOIS = 1"_s)
                .first()
                .value(u"N"_s)
                .toLongLong() != 1)
            return u"l'écriture de janvier annoncée transférée est absente après reconnexion"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 5);
    EXPECT_EQ(rendu.Validations, 2);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

// The chart's account is the entries' account whatever the zeros that pad either ("421" is "421000"):
// it is split as set. A length that leaves too little room for the suffix would give two employees one
// account: the entry is refused with the reason instead.
TEST_F(ComptaClientTest, VentilationDuPlanSurLesComptesDesEcritures)
{
    FPaie.Executer(u"UPDATE COMPTA_RUBRIQUE SET CR_COMPTE = '421000' WHERE CR_COMPTE = '421'"_s);
    FPaie.Executer(u"UPDATE SALARIE SET SAL_MATRICULE = 'M0043' WHERE SAL_ID = 2"_s);
    FPaie.Executer(u"REPLACE INTO PARAM_DOSSIER VALUES ('OD_VENTILATION_SALARIE', '1;5;0')"_s);
    struct TCas
    {
        QString Plan;
        int Longueur;
        QStringList Lignes;
        QString Refus;
    };
    const QStringList ventilees{u"421M0042 C 2000.00"_s, u"421M0042 D 200.05"_s, u"421M0043 C 1500.10"_s,
                                u"43100000 C 200.05"_s, u"64100000 D 3500.10"_s};
    const QList<TCas> cas{
        {u"421"_s, 8, ventilees, {}},
        {u"421000"_s, 8, ventilees, {}},
        {u"421"_s,
         6,
         {},
         u"La ventilation par salarié de l'écriture Salaires 02/2024 donne le même compte 421M00 à "
         u"Lefèvre Zoé, Du Pont-Aven Jean : la longueur des comptes (6) ne laisse pas la place du suffixe."_s},
    };
    for (const TCas &c : cas) {
        FPaie.Executer(u"DELETE FROM PLAN_COMPTABLE"_s);
        FPaie.Executer(u"INSERT INTO PLAN_COMPTABLE VALUES ('%1', '', 1)"_s.arg(c.Plan));
        FPaie.Executer(
            u"REPLACE INTO PARAM_DOSSIER VALUES ('COMPTA_LONGUEUR_COMPTE', '%1')"_s.arg(c.Longueur));
        const auto retours = FFrontal.CalculerEcritureCompta(FCode, {1}, u"20240201"_s, u"20240229"_s, 1);
        ASSERT_EQ(retours.size(), 1);
        EXPECT_EQ(retours.at(0)->MessagesErreurs().isEmpty(), c.Refus.isEmpty());
        EXPECT_TRUE(retours.at(0)->MessagesErreurs().contains(c.Refus))
            << retours.at(0)->MessagesErreurs().toStdString();
        if (c.Refus.isEmpty()) {
            ASSERT_EQ(retours.at(0)->NombreDecrituresCree(), 1) << c.Plan.toStdString();
            EXPECT_EQ(Lignes(*retours.at(0)->LireEcriture(0)), c.Lignes) << c.Plan.toStdString();
        } else
            EXPECT_EQ(retours.at(0)->NombreDecrituresCree(), 0);
    }
}

// With the staff account split per employee, the salary entry credits each employee's own account: the
// net-pay transfers must debit that same account, so that each employee's account is settled once paid.
// An employee whose transfer cannot be put on his account (unknown, or a length that merges him with
// another) refuses the posting rather than leaving it on the account that is not split.
TEST_F(ComptaClientTest, LesVirementsSoldentLeCompteDeChaqueSalarie)
{
    FPaie.Executer(u"UPDATE SALARIE SET SAL_MATRICULE = 'M0043' WHERE SAL_ID = 2"_s);
    FPaie.Executer(u"INSERT INTO PLAN_COMPTABLE VALUES ('421000', '', 1)"_s);
    struct TCas
    {
        QString Ventilation;
        int Longueur;
        QList<std::pair<int, double>> Virements; // employee, amount
        QString Virement;                        // the transfer entry's lines, or empty when refused
        QString Refus;
    };
    // Zoé's net is 2,000.00 less her 200.05 of contribution; Jean's his gross.
    const QList<std::pair<int, double>> nets{{1, 1799.95}, {2, 1500.10}};
    const QList<TCas> cas{
        {u"1;5;0"_s, 8, nets, u"421M0042 D 1799.95, 421M0043 D 1500.10, 51200000 C 3300.05"_s, {}},
        {u"3;2;1"_s, 6, nets, u"421DUJ D 1500.10, 421LEZ D 1799.95, 512000 C 3300.05"_s, {}},
        // Paid in two transfers: the account is settled by their sum.
        {u"1;5;0"_s,
         8,
         {{1, 1000.00}, {2, 1500.10}, {1, 799.95}},
         u"421M0042 D 1799.95, 421M0043 D 1500.10, 51200000 C 3300.05"_s,
         {}},
        {u"1;5;0"_s,
         6,
         nets,
         {},
         u"La ventilation par salarié de l'écriture Virements du 29/02/2024 donne le même compte 421M00 à "
         u"Lefèvre Zoé, Du Pont-Aven Jean"_s},
        {u"1;5;0"_s,
         8,
         {{1, 1799.95}, {2, 1500.10}, {99, 10.00}},
         {},
         u"Le virement de 10.00 du 29/02/2024 ne peut être porté au compte 421 ventilé par salarié : aucun "
         u"salarié n'a l'identifiant 99."_s},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(u"%1, %2"_s.arg(c.Ventilation).arg(c.Longueur).toStdString());
        FPaie.Executer(u"DELETE FROM LIGNE_ECRITURE_COMPTA"_s);
        FPaie.Executer(u"DELETE FROM ECRITURE_COMPTA"_s);
        FPaie.Executer(
            u"REPLACE INTO PARAM_DOSSIER VALUES ('OD_VENTILATION_SALARIE', '%1')"_s.arg(c.Ventilation));
        FPaie.Executer(
            u"REPLACE INTO PARAM_DOSSIER VALUES ('COMPTA_LONGUEUR_COMPTE', '%1')"_s.arg(c.Longueur));
        if (c.Refus.isEmpty()) {
            const auto salaires =
                FFrontal.TransfertEcritureComptaQEL(FCode, {1}, u"20240201"_s, u"20240229"_s, 3);
            ASSERT_EQ(Messages(salaires), QString());
        }
        QList<std::shared_ptr<DonneesDeVirementCT>> donnees;
        for (const auto &[salarie, montant] : c.Virements) {
            auto donnee = DonneesDeVirementCT::Create();
            donnee->SetEtablissementId(1);
            donnee->SetSalarieId(salarie);
            donnee->SetDate(u"20240229"_s);
            donnee->SetMontant(montant);
            donnees << donnee;
        }
        const auto virements = FFrontal.TransfererEcritureVirementComptaQEL(FCode, donnees);
        EXPECT_TRUE(Messages(virements).contains(c.Refus)) << Messages(virements).toStdString();
        if (!c.Refus.isEmpty()) {
            EXPECT_EQ(Compter(u"ECRITURE_COMPTA"_s), 0);
            continue;
        }
        EXPECT_EQ(Messages(virements), QString());
        EXPECT_EQ(Ecritures(virements), QStringList{u"Virements du 29/02/2024 (BQ): "_s + c.Virement});
        // Every staff account, split or not, is settled by the month's entries.
        EXPECT_EQ(LignesSql(FPaie, u"SELECT LEC_COMPTE, ROUND(SUM(LEC_R_DEBIT) - SUM(LEC_R_CREDIT), 2) FROM "
                                   "LIGNE_ECRITURE_COMPTA WHERE LEC_COMPTE LIKE '421%' GROUP BY LEC_COMPTE "
                                   "HAVING ROUND(SUM(LEC_R_DEBIT) - SUM(LEC_R_CREDIT), 2) <> 0"_s),
                  QStringList());
    }
}
