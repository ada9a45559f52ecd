/*
 * Builds one MariaDB payroll database per test suite and hands it to the report tests that derive
 * from the fixture. The suite setup fills the common and dossier bases and keeps the new ids in
 * static members, while the suite teardown drops the data. Between the two, the charges table's
 * slip computation is replaced by a stub that derives contribution lines from the payslip lines it
 * receives. Without a database the setup leaves a null pointer, which turns each test into a skip
 * or a failure before its body runs.
 */
#pragma once

// The demo's payroll data (tests/documents) completed as the demo seed completes it for the charges
// tables: a second establishment with a contract, the organisations, memberships and contribution
// lines, services with teams and a category whose code holds a quote.
#include "tests/documents/DonneesDemoEssai.h"
#include "tools/demo/EditionsDemo.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionTabCharges.h"
#include "reports/ParamsEdition.h"

#include <QTemporaryDir>

namespace DonneesEditions {

using namespace Qt::StringLiterals;

// A derived fixture that declares its own SetUpTestSuite hides this one, so it has to call it
// first and then test FDonnees before adding rows.
class AvecDonneesEditions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Replaced before the database is attempted, so the teardown's restore is right on the
        // early return too.
        TEditionTabCharges::CalculBordereau() = CalculEssai;
        FDonnees = std::make_unique<DonneesDemo::TDonnees>();
        if (!FDonnees->Creer()) {
            // Null is the one sign that there is no database: SetUp and the derived suites test
            // it.
            FDonnees.reset();
            return;
        }
        TMariaDBConnexion commune;
        commune.Connecter(FDonnees->Bases.Commun.Parametres());
        EditionsDemo::PeuplerCommune(commune);
        // The doubled quote is SQL escaping: the stored code is A'B, the value the contract update
        // below must match.
        commune.Executer(u"INSERT INTO CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES ('A''B', 'Apostrophe')"_s);
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC) VALUES "
            "('E2', 'Agence', '552100554', '00021')"_s);
        // Read straight after its insert, since a later insert on this connection would replace
        // the id.
        Etab2 = dossier.DernierIdInsere();
        // Both establishments share one SIREN and differ by NIC, 00011 here against 00021 for the
        // second.
        dossier.Executer(
            u"UPDATE ETABLISSEMENT SET ETAB_SIREN = '552100554', ETAB_NIC = '00011' WHERE ETAB_ID = %1"_s.arg(
                FDonnees->Etab));
        dossier.Executer(
            u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (%1, %2, '20230101')"_s
                .arg(FDonnees->Salarie)
                .arg(Etab2));
        ContratC = dossier.DernierIdInsere();
        // The payslip spans exactly February 2024, the default period of Params.
        dossier.Executer(
            u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES (%1, "
            "'20240201', '20240229', '20240229')"_s.arg(ContratC));
        EditionsDemo::PeuplerDossier(dossier);
        dossier.Executer(
            u"UPDATE CONTRAT SET CTT_CATEGORIE_QUALIF = 'A''B' WHERE CTT_ID = %1"_s.arg(ContratC));
        // PAIE comes with two teams and also with an empty one, COMPTA with an empty team only.
        dossier.Executer(u"INSERT INTO SERVICE (SER_CODE_SERV, SER_CODE_EQUIPE) VALUES ('COMPTA', ''), "
                         "('PAIE', 'MATIN'), ('PAIE', 'SOIR'), ('PAIE', '')"_s);
        // The closing months differ (5, 12 and 3), so a result shows which establishment's row was
        // read.
        dossier.Executer(
            u"INSERT INTO PARAM_EVENEMENT (ET_CODE, ETAB_ID, PE_I_MOIS_CLOTURE) VALUES (1, %1, 5), "
            "(1, %2, 12), (1, 0, 3)"_s.arg(FDonnees->Etab)
                .arg(Etab2));
        commune.Executer(
            u"INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LGMIN, DC_LGMAX, DC_NATURE, DC_PAGECDC, "
            "DC_DATATYPE, DC_I_PHASE) VALUES ('S21.G00.40.007', 2, 2, 'X', 1, 'NATURE_CTT', 3)"_s);
        // NATURE_CTT ties this label to the segment declared just above; the two rows must keep
        // the same data type.
        commune.Executer(u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES "
                         "('NATURE_CTT', '01', 'Contrat à durée indéterminée', 3)"_s);
    }
    static void TearDownTestSuite()
    {
        FDonnees.reset();
        TEditionTabCharges::CalculBordereau() = FCalculReel;
    }

    // An empty table of contribution lines: CTP, QUALIF, DATE, INSEE, CTT_ID, ETAB_ID, RUB_ID, BASE,
    // TAUX_SAL, TAUX_PAT, TAUX_DECL, MONTANT_SAL, MONTANT_PAT.
    static std::unique_ptr<TDataSet> TableCotisations()
    {
        auto t = std::make_unique<TDataSet>();
        auto &d = t->FieldDefs();
        for (const QString &n : {u"CTP"_s, u"QUALIF"_s, u"DATE"_s, u"INSEE"_s})
            d.Add(n, ftString, 6);
        for (const QString &n : {u"CTT_ID"_s, u"ETAB_ID"_s, u"RUB_ID"_s})
            d.Add(n, ftInteger);
        for (const QString &n :
             {u"BASE"_s, u"TAUX_SAL"_s, u"TAUX_PAT"_s, u"TAUX_DECL"_s, u"MONTANT_SAL"_s, u"MONTANT_PAT"_s})
            d.Add(n, ftFloat);
        t->Open();
        return t;
    }

    // The contribution lines the tests give the charges table, whatever the slip computation says: one
    // line of CTP 100 (ceiling qualifier) per line of payroll item 2000, its base, rates and amounts.
    static std::unique_ptr<TDataSet> CalculEssai(TQelModuleInfosVariables *, TQELDataBase *, TDataSet *Etab,
                                                 TDataSet *, TDataSet *, TDataSet *Bull, int Annee, int Mois)
    {
        auto t = TableCotisations();
        for (Bull->First(); !Bull->Eof(); Bull->Next()) {
            // Other payroll items give no line, so payslips without item 2000 yield an empty but
            // open table.
            if (Bull->FieldByName(u"RUB_ID"_s)->AsInteger() != 2000)
                continue;
            t->Append();
            t->FieldByName(u"CTP"_s)->SetAsString(u"100"_s);
            t->FieldByName(u"QUALIF"_s)->SetAsString(u"921"_s);
            // The month is padded to two digits: 2024 and 2 give 202402, which fills the field's
            // six characters.
            t->FieldByName(u"DATE"_s)->SetAsString(u"%1%2"_s.arg(Annee).arg(Mois, 2, 10, QLatin1Char('0')));
            t->FieldByName(u"CTT_ID"_s)->SetValue(Bull->FieldByName(u"CTT_ID"_s)->Value());
            t->FieldByName(u"ETAB_ID"_s)->SetValue(Etab->FieldByName(u"ETAB_ID"_s)->Value());
            t->FieldByName(u"RUB_ID"_s)->SetAsInteger(2000);
            // The two lists are paired by index, so LB_R_MT_5 goes to TAUX_PAT and LB_R_MT_3 to
            // MONTANT_SAL. Change them together: the loop runs on the length of the first.
            const QStringList source{u"LB_R_MT_1"_s, u"LB_R_MT_2"_s, u"LB_R_MT_5"_s, u"LB_R_MT_3"_s,
                                     u"LB_R_MT_6"_s};
            const QStringList cible{u"BASE"_s, u"TAUX_SAL"_s, u"TAUX_PAT"_s, u"MONTANT_SAL"_s,
                                    u"MONTANT_PAT"_s};
            for (int i = 0; i < source.size(); ++i)
                t->FieldByName(cible[i])->SetValue(Bull->FieldByName(source[i])->Value());
            t->FieldByName(u"TAUX_DECL"_s)->SetAsFloat(0);
            t->Post();
        }
        return t;
    }
    // Captured once during static initialisation, before any suite installs the stub, so a later
    // suite cannot save the stub as the real computation.
    static inline TCalculBordereauMois FCalculReel = TEditionTabCharges::CalculBordereau();
    void SetUp() override
    {
        if (!FDonnees) {
            // In continuous integration a missing server must fail, otherwise the whole suite
            // could be skipped unnoticed.
            if (ServeurMariaDB::EnIntegrationContinue())
                FAIL() << "QEL_TEST_MYSQL_* missing: scripts/test starts the private MariaDB server";
            GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";
        }
    }
    // Valid only once SetUp has passed, as it dereferences FDonnees unchecked.
    static DonneesDemo::TDonnees &D() { return *FDonnees; }

    // Parameters of February 2024 for the whole dossier (or one establishment).
    std::unique_ptr<TParamsEdition> Params(int IdEtab = 0, TDateTime Deb = DateSerial::EncodeDate(2024, 2, 1),
                                           TDateTime Fin = DateSerial::EncodeDate(2024, 2, 29))
    {
        // The three directory arguments are the same temporary folder, which disappears with the
        // fixture object, so the parameters should not outlive the test.
        return std::make_unique<TParamsEdition>(D().Dossier->Base(), D().Commune->Base(),
                                                D().Superviseur->Base(), FDossier.path(), FDossier.path(),
                                                FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
                                                u"Boulangerie Martin"_s, TPeriode(Deb, Fin), IdEtab);
    }

    static inline std::unique_ptr<DonneesDemo::TDonnees> FDonnees;
    static inline qint64 Etab2 = 0;
    static inline qint64 ContratC = 0;
    // Not static, unlike the database: GoogleTest creates a fixture object per test, so each one
    // starts with an empty folder.
    QTemporaryDir FDossier;
};

} // namespace DonneesEditions
