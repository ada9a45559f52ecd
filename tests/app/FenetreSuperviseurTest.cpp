#include "app/FenetreSuperviseur.h"
#include "app/Demarrage.h"
#include "app/core/ConfigSuperviseur.h"
#include "app/core/ServeurQELPaie.h"
#include "app/windows/GrilleDsn.h"
#include "app/windows/GrilleSalaries.h"
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "tests/app/BasesSuperviseurEssai.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The component's base of the client tests, A also allowed D2, and the payroll bases of D1 and D2 made
// under the names the server composes: each with an establishment, an employee, a contract and a DSN
// tracking record, and the progress rows of two periods, February current.
class FenetreSuperviseurTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bases.Disponibles());
        bases.Creer();
        TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitDossier(u"A"_s, u"D2"_s);
        TMariaDBParametres p = FBase.Parametres();
        p.Base.clear();
        cnx.Connecter(p);
        if (NomsDuProgramme()) {
            noms = TServeurQELPaie::TNomsBases();
            CreerBase(noms.Superviseur, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
            CreerBase(noms.CPaieQel, u"DB_C_PAIEQEL.STRUCT"_s);
            cnx.Executer(u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, %1), (2, %2)"_s
                             .arg(BasesSuperviseur::Version(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s))
                             .arg(BasesSuperviseur::Version(u"DB_PAIE.STRUCT"_s)));
            cnx.Executer(u"INSERT INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('VERSION', "
                         "'VERSION_BASE', '%1')"_s.arg(BasesSuperviseur::Version(u"DB_C_PAIEQEL.STRUCT"_s)));
        } else {
            noms = {bases.Sup.Nom(), bases.Commun.Nom(), u"qeltest_"_s, u"dsn_"_s};
        }
        Configurer();
        for (const QString &code : {u"D1"_s, u"D2"_s})
            CreerDossier(code);
        TServeurQELPaie::Liberer();
    }
    void TearDown() override
    {
        for (const QString &n : std::as_const(schemas))
            cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(n));
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        Hooks::DefinirMessageOK({});
        AvecAssemblyClient::TearDown();
    }

    QStringList Parametres() const
    {
        return {u"COLLAB=A"_s, u"CABINET=C1"_s, u"SERVEUR="_s + FServeur, u"BASE="_s + FBase.Nom(),
                u"FICHIER_CONFIG="_s + bases.FichierConfig()};
    }

    // The program names its bases itself: its run needs those names on the server.
    virtual bool NomsDuProgramme() const { return false; }

    void CreerBase(const QString &Nom, const QString &Structure)
    {
        schemas << Nom;
        cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(Nom));
        cnx.Executer(u"CREATE DATABASE "_s + TMariaDBConnexion::Identifiant(Nom));
        cnx.ChangerBase(Nom);
        TStructureBase structure;
        structure.ChargerFichier(BasesSuperviseur::Structure(Structure));
        for (const QString &instruction : BaseClient::InstructionsCreation(structure))
            cnx.Executer(instruction);
    }

    void ExecuterSup(const QString &Sql)
    {
        cnx.ChangerBase(noms.Superviseur);
        cnx.Executer(Sql);
    }

    void Configurer()
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        GetServeurQELPaie()->NomsBases() = noms;
        QELParametre::Initialiser(Parametres() + QStringList{u"MDP=motdepasse A"_s});
    }

    void CreerDossier(const QString &Code)
    {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        ASSERT_EQ(serveur->Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()),
                  TServeurQELPaie::ecSucces);
        const QString adrid = serveur->DllVey()->RecupererDossierComplet(Code)->adrid();
        CreerBase(serveur->GetSchemaDossier(Code), u"DB_PAIE.STRUCT"_s);
        cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE, ETAB_NIC) VALUES (1, %1, "
                     "'Siège', '00012')"_s.arg(adrid));
        cnx.Executer(
            u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES (1, 'Durand', 'Léa')"_s);
        cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (1, 1, 1, "
                     "'20230101')"_s);
        cnx.Executer(u"INSERT INTO donnees_superviseur_dsn (DSD_PERIODE, ETAB_ID, DSD_I_ETAT, "
                     "DSD_NATURE) VALUES ('202402', 1, 10, '01')"_s);
        ExecuterSup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) "
                    "VALUES (%1, '202401', 0), (%1, '202402', 1)"_s.arg(adrid));
    }

    BasesSuperviseur::Bases bases;
    TServeurQELPaie::TNomsBases noms;
    TMariaDBConnexion cnx;
    QStringList schemas;
};

} // namespace

// The start-up shows the real main window; a dossier opens its dashboard with both grids filled from the
// dossier's base, and the period moves back.
TEST_F(FenetreSuperviseurTest, DemarrageJusquAuTableauDeBord)
{
    Configurer();
    QStringList messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    int salaries = -1, suivis = -1;
    QString titre, periodes;
    QStringList dossiers;
    const int code = ExecuterDemarrage([&]() -> std::unique_ptr<QWidget> {
        auto fenetre = CreerFenetreSuperviseur();
        auto *f = static_cast<TFenetreSuperviseur *>(fenetre.get());
        QTimer::singleShot(0, f, [&, f] {
            for (const TDossierListe &d : f->Source().Dossiers(false))
                dossiers << d.Code;
            f->OuvrirDossier(u"D1"_s);
            auto *vue = qobject_cast<TFrameSuperviseurDossier *>(f->PageControlVues()->currentWidget());
            if (vue) {
                titre = f->Titre();
                salaries = vue->GrilleSalaries()->RowCount();
                suivis = vue->GrilleDsn()->RowCount();
                periodes = vue->PeriodeAffichee();
                vue->PeriodePrecedente();
                periodes += u'>' + vue->PeriodeAffichee();
            }
            f->close();
        });
        return fenetre;
    });
    EXPECT_EQ(code, csSucces);
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(dossiers, QStringList({u"D1"_s, u"D2"_s}));
    EXPECT_TRUE(titre.startsWith(u"D1 - "_s)) << titre.toStdString();
    EXPECT_EQ(periodes, u"202402>202401"_s);
    EXPECT_GT(salaries, 1); // the establishment's node and the employee's row
    EXPECT_GT(suivis, 1);
}

class FenetreSuperviseurProgrammeTest : public FenetreSuperviseurTest
{
protected:
    bool NomsDuProgramme() const override { return true; }
};

// The program itself, headless, on its scripted tour: every state captured, status 0.
TEST_F(FenetreSuperviseurProgrammeTest, VisiteScriptee)
{
    QTemporaryDir captures;
    QProcess programme;
    programme.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QEL_CAPTURE"_s, captures.path());
    programme.setProcessEnvironment(env);
    programme.start(QStringLiteral(QEL_PROGRAMME), Parametres() + QStringList{u"MDP=-"_s});
    programme.write("motdepasse A\n");
    programme.closeWriteChannel();
    ASSERT_TRUE(programme.waitForFinished(120000));
    EXPECT_EQ(programme.exitCode(), 0);
    const QStringList images = QDir(captures.path()).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
    // The dossiers hold no calculated declaration: the declaration steps show the main window only.
    EXPECT_EQ(images.size(), 8) << images.join(u' ').toStdString();
}
