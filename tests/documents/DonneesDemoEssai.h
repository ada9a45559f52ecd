/*
 * Builds temporary payroll databases with known rows and gives test suites a base fixture that
 * shares them. Creer makes the bases, fills the common one and then the dossier one over direct
 * connections, keeps the generated IDs, and last opens the three bases through the data layer.
 * AvecDonneesDemo runs this once per suite and holds the result in a static pointer. A null
 * pointer means there is no server, which SetUp turns into a skipped test, or into a failure under
 * continuous integration. D() dereferences that pointer, so it needs a successful set-up.
 */
#pragma once

// The demo's payroll reference data and payslip history (tools/demo/DocumentsDemo) on the private
// MariaDB server: the supervisor, common and dossier bases made from the structure files, one
// establishment, one employee with two contracts, each base also opened through the data layer.
#include "core/QELPaieDatabase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tools/demo/DocumentsDemo.h"

#include <gtest/gtest.h>

#include <memory>

namespace DonneesDemo {

using namespace Qt::StringLiterals;

struct TDonnees
{
    BasesSuperviseur::Bases Bases;
    qint64 Etab = 0;
    qint64 Salarie = 0;
    qint64 ContratA = 0;
    qint64 ContratB = 0;
    std::unique_ptr<TQELPaieDatabase> Commune;
    std::unique_ptr<TQELPaieDatabase> Dossier;
    std::unique_ptr<TQELPaieDatabase> Superviseur;

    bool Creer()
    {
        if (!Bases.Disponibles())
            return false;
        Bases.Creer();
        TMariaDBConnexion commune;
        commune.Connecter(Bases.Commun.Parametres());
        DocumentsDemo::PeuplerCommune(commune);
        TMariaDBConnexion dossier;
        dossier.Connecter(Bases.Dossier.Parametres());
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E1', 'Siège')"_s);
        // The generated ID is read straight after its own INSERT on the same connection, because a
        // later INSERT there would replace it.
        Etab = dossier.DernierIdInsere();
        dossier.Executer(
            u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('00042', "
            "'DUPONT', 'Jean')"_s);
        Salarie = dossier.DernierIdInsere();
        TMariaDBCommande ctt(dossier,
                             u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_NATURE_CONTRAT, "
                             "CTT_MODALITE_EXERCICE, PC_CODE) VALUES (?, ?, ?, ?, ?, ?)"_s);
        ctt.Executer(
            {Salarie, Etab, u"20200101"_s, u"01"_s, u"10"_s, QString::fromUtf16(DocumentsDemo::Convention)});
        ContratA = dossier.DernierIdInsere();
        // The second execution reuses the prepared INSERT, so ContratB has the same employee and
        // establishment as ContratA but no convention code.
        ctt.Executer({Salarie, Etab, u"20240201"_s, u"02"_s, u"20"_s, QString()});
        ContratB = dossier.DernierIdInsere();
        DocumentsDemo::PeuplerDossier(dossier, ContratA, ContratB);
        Commune = Ouvrir(Bases.Commun, u"DB_C_PAIEQEL.STRUCT"_s);
        Dossier = Ouvrir(Bases.Dossier, u"DB_PAIE.STRUCT"_s);
        Superviseur = Ouvrir(Bases.Sup, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        return true;
    }

    static std::unique_ptr<TQELPaieDatabase> Ouvrir(const ServeurMariaDB::BaseTemporaire &Base,
                                                    const QString &Struct)
    {
        return std::make_unique<TQELPaieDatabase>(Base.Nom(), BasesSuperviseur::Structure(Struct),
                                                  BasesSuperviseur::Connexion(Base));
    }
};

// One set of bases for every test of a suite: the tests read them and change only what they restore.
class AvecDonneesDemo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FDonnees = std::make_unique<TDonnees>();
        // Dropping the object leaves a null pointer, the sign of a missing server that SetUp and
        // the derived fixtures test.
        if (!FDonnees->Creer())
            FDonnees.reset();
    }
    static void TearDownTestSuite() { FDonnees.reset(); }
    void SetUp() override
    {
        if (!FDonnees) {
            if (ServeurMariaDB::EnIntegrationContinue())
                FAIL() << "QEL_TEST_MYSQL_* missing: scripts/test starts the private MariaDB server";
            GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";
        }
    }
    static TDonnees &D() { return *FDonnees; }

    // Static in the base class, so the suites deriving from it use one pointer in turn; each
    // tear-down empties it before the next suite fills it.
    static inline std::unique_ptr<TDonnees> FDonnees;
};

} // namespace DonneesDemo
