#include "app/dsn/CommandesDsnTableauBord.h"
#include "app/dsn/CommandesImportDsn.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/service/ClassementDsnGed.h"
#include "core/ControlesDSD.h"
#include "core/GestionDSD.h"
#include "model/entities/Declaration.h"
#include "suite/client/ChaineConnexion.h"
#include "tests/app/BoitesEssai.h"
#include "tests/app/dsn/ModuleDsnEssai.h"
#include "tests/app/windows/Fixtures.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/BoitesProgrammeEssai.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The dashboard's core over the signed-in client component: the dossier's own address id.
class TSourceClient : public TSourceTableauBordEssai
{
public:
    TDossierComplet RecupererDossierComplet(const QString &Code) override
    {
        TDossierComplet d = TSourceTableauBordEssai::RecupererDossierComplet(Code);
        d.AdresseId = AdresseId;
        return d;
    }
    int AdresseId = 0;
};

// The client component's stand-in with A signed in, the supervisor's bases on the private server and
// dossier D1's payroll base (February 2025 current), a dashboard of D1 with its DSN commands, and the DSN
// module reaching a DSN base of its own. The user's answers are recorded.
class CommandesDsn : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bases.Disponibles());
        bases.Creer();
        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + bases.FichierConfig()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        serveur = GetServeurQELPaie();
        bases.Configurer(*serveur);
        // D1's payroll base under a name of this run only.
        serveur->NomsBases().PrefixeDossier = bases.Dossier.Nom() + u"_"_s;
        serveur->NomsBases().PrefixeDsn = bases.Dossier.Nom() + u"_dsn_"_s;
        QString erreur;
        ASSERT_TRUE(serveur->OuvrirBasesCommunes(erreur)) << erreur.toStdString();
        ASSERT_EQ(serveur->Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()),
                  TServeurQELPaie::ecSucces);
        source.AdresseId = serveur->DllVey()->RecupererDossierComplet(code)->adrid().toInt();
        schemaDossier = serveur->GetSchemaDossier(code);
        TMariaDBParametres p = bases.Dossier.Parametres();
        p.Base.clear();
        cnx.Connecter(p);
        cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(schemaDossier));
        cnx.Executer(u"CREATE DATABASE "_s + TMariaDBConnexion::Identifiant(schemaDossier));
        cnx.ChangerBase(schemaDossier);
        TStructureBase structure;
        structure.ChargerFichier(BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s));
        for (const QString &instruction : BaseClient::InstructionsCreation(structure))
            cnx.Executer(instruction);
        cnx.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (1, %1, 'Siège')"_s.arg(
                source.AdresseId));
        cnx.Executer(
            u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES (1, 'Durand', 'Léa')"_s);
        cnx.Executer(
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (1, 1, 1, '20240101')"_s);
        // D1's DSN base, where the DSN module and the tracking rules both find it.
        schemaDsn = serveur->GetSchemaDsn(code);
        cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(schemaDsn));
        cnx.Executer(u"CREATE DATABASE "_s + TMariaDBConnexion::Identifiant(schemaDsn));
        dsn.DefinirSchema(schemaDsn);
        BasesSuperviseur::Executer(bases.Sup,
                                   u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) "
                                   u"VALUES (%1, '202501', 0), (%1, '202502', 1)"_s.arg(source.AdresseId));

        dsn.Creer();
        dsn.Configurer(*TGestionDsnCom::GetInstance());
        ModuleDsnEssai::EnregistrerOuvertures(*TGestionDsnCom::GetInstance(), Fenetres, EtatsOuverture);
        InstallerModuleDsn(nullptr);
        TGestionDSD::DefinirQuestion([this](const QString &m, TMsgDlgType, TMsgDlgButtons) {
            Messages << m;
            return mrYes;
        });
        TGestionDSD::DefinirContratValide([](const QString &, qint64) { return false; });
        source.Base = serveur->GetDossier(code)->Base();
        frame = std::make_unique<TFrameSuperviseurDossier>(source,
                                                           TFormSuperviseurCabinet::RacineBaseRegistre, code);
        cmd = new TCommandesDsnTableauBord(*frame);
        cmd->DeplacerFichierDsnDansHistoDepot = [this](const QString &, qint64 Id) { Deplaces << Id; };
        cmd->ChoisirEtat = [this](TDsdEtat) { return Choix; };
        cmd->Informer = [this](const QString &m) { Messages << m; };
    }
    void TearDown() override
    {
        frame.reset();
        TGestionDsnCom::Liberer();
        TGestionDSD::DefinirSuppressionDsn({});
        TGestionDSD::DefinirDeclarationContrat({});
        TGestionDSD::DefinirQuestion({});
        TGestionDSD::DefinirContratValide({});
        for (const QString &schema : {schemaDossier, schemaDsn})
            if (!schema.isEmpty())
                cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(schema));
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        AvecAssemblyClient::TearDown();
    }

    // A tracking record of February in state Etat over the test declaration, shown in the DSN grid (row 1).
    qint64 Enreg(TDsdEtat Etat, TDsdNature Nature = 1)
    {
        // Seeding declarations are a contract's.
        const qint64 ctt = Nature == 8 ? 1 : 0;
        const auto ent = TGestionDSD::AjouterOuMettreAJourEnreg(
            code, P, 1, ctt, 0, Nature, ctt ? dsdcNonDefini : dsdcTotale, dsdtNormale, dsdpdURSSAF, false,
            dsdevNonDefini, u"12345678900011"_s);
        TGestionDSD::SetEtatDSN(code, ent->Id(), Etat);
        cnx.Executer(u"UPDATE donnees_superviseur_dsn SET DSN_ID = %1 WHERE DSD_ID = %2"_s.arg(dsn.DsnId())
                         .arg(ent->Id()));
        TLigneSuiviDsn s;
        s.Id = int(ent->Id());
        s.Etat = Etat;
        s.IdDsn = int(dsn.DsnId());
        s.IdEtab = 1;
        s.IdCtt = int(ctt);
        s.Nature = Nature;
        s.LibNature = u"0%1 - DSN"_s.arg(Nature);
        source.Suivis = {s};
        frame->ChargerGrilleDsn();
        frame->GrilleDsn()->SetRow(1);
        return ent->Id();
    }
    TDsdEtat EtatEnreg(qint64 Id) { return TGestionDSD::GetEnt(code, Id)->Etat(); }
    // The grids reloaded, the employees grid's header row of establishment 1 (-1 when none).
    int LigneSiege()
    {
        frame->ChargerGrilles();
        TGrilleSalaries *g = frame->GrilleSalaries();
        for (int l = 1; l <= g->NbLignesAffichees(); ++l)
            if (g->Valeur(u"ETA_ID"_s, l) == u"1"_s && g->Valeur(u"ID"_s, l) == u"0"_s)
                return l;
        return -1;
    }

    const QString P = u"202502"_s;
    const QString code = u"D1"_s;
    BasesSuperviseur::Bases bases;
    TServeurQELPaie *serveur = nullptr;
    QString schemaDossier, schemaDsn;
    TMariaDBConnexion cnx;
    ModuleDsnEssai dsn;
    TSourceClient source;
    std::unique_ptr<TFrameSuperviseurDossier> frame;
    TCommandesDsnTableauBord *cmd = nullptr;
    QStringList Fenetres, Messages;
    QList<int> EtatsOuverture;
    QList<qint64> Deplaces;
    TDsdEtat Choix = 0;
};

} // namespace

TEST_F(CommandesDsn, ContextMenuEntriesInOrderFollowTheRules)
{
    QStringList textes;
    for (QAction *a : cmd->PopupMenuDSN->actions())
        textes << a->text();
    EXPECT_EQ(
        textes,
        (QStringList{u"&Ouvrir la DSN..."_s, u"&Valider et générer la DSN..."_s,
                     u"&Annuler la validation de la DSN..."_s, u"&Modifier l'état de la déclaration..."_s,
                     u"&Lecture des CRM pour cette déclaration..."_s, u"&Enregistrer Fichier DSN sous…"_s,
                     u"&Supprimer la DSN..."_s, u"Annuler la Déclaration"_s}));
    const qint64 id = Enreg(40);
    ASSERT_TRUE(cmd->PreparerMenuDsn(1));
    EXPECT_TRUE(cmd->ActionOuvrirDSN->isEnabled());
    EXPECT_TRUE(cmd->ActionValiderDSN->isVisible());
    EXPECT_FALSE(cmd->ActionValiderDSN->isEnabled()); // not viewed yet
    TGestionDSD::MarquerVisualisee(code, id);
    ASSERT_TRUE(cmd->PreparerMenuDsn(1));
    EXPECT_TRUE(cmd->ActionValiderDSN->isEnabled());
    EXPECT_FALSE(cmd->PreparerMenuDsn(0)); // the title row

    // A restore under way: the message, no menu.
    cmd->RestaurationEnCours = [](const QString &) { return true; };
    cmd->MenuContextuelDsn(1);
    EXPECT_EQ(Messages, QStringList{u"Action impossible, une restauration sur ce dossier est en cours !"_s});
    EXPECT_FALSE(cmd->PopupMenuDSN->isVisible());
}

// A right click on the employees grid opens one menu, the dashboard's, holding the row's platform and
// DSN entries; under a restore it shows the restore message once and no menu.
TEST_F(CommandesDsn, OneRightClickOnTheEmployeesGridOpensOneMenu)
{
    std::vector<TLigneGrille> lignes(1);
    TLigneGrille &etab = lignes.front();
    etab.Dimensionner(TGrilleSalaries::cNbColonnes);
    etab.Noeud = true;
    etab.Cellules[TGrilleSalaries::cID] = u"0"_s;
    etab.Cellules[TGrilleSalaries::cETA_ID] = u"1"_s;
    // A validated payslip under it (the transfer icon): its monthly DSN can be calculated.
    etab.Icones[TGrilleSalaries::cGENER_VIR] = 8;
    TLigneGrille contrat;
    contrat.Dimensionner(TGrilleSalaries::cNbColonnes);
    contrat.Cellules[TGrilleSalaries::cID] = u"5"_s;
    contrat.Cellules[TGrilleSalaries::cCTT_ID] = u"1"_s;
    contrat.Cellules[TGrilleSalaries::cDATE_SORTIE] = u"28/02/2025"_s;
    etab.Enfants.push_back(contrat);
    TGrilleSalaries *grille = frame->GrilleSalaries();
    grille->SetLignes(std::move(lignes));
    frame->resize(1000, 700);
    frame->show();
    QCoreApplication::processEvents();

    QList<QMenu *> ouverts;
    for (QMenu *menu : frame->findChildren<QMenu *>())
        QObject::connect(menu, &QMenu::aboutToShow, menu, [&ouverts, menu] { ouverts << menu; });
    const auto clicDroit = [&](int Ligne) {
        const QPoint p = grille->visualRect(grille->model()->index(Ligne, 1)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, grille->viewport()->mapToGlobal(p));
        QApplication::sendEvent(grille->viewport(), &e);
        QStringList visibles;
        for (QMenu *menu : std::as_const(ouverts)) {
            for (const QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    visibles << a->text();
            menu->close();
        }
        return visibles;
    };
    EXPECT_EQ(clicDroit(1), (QStringList{u"Fiche établissement"_s, u"Calculer la DSN"_s}));
    EXPECT_EQ(ouverts.size(), 1);
    ouverts.clear();
    EXPECT_EQ(clicDroit(2),
              (QStringList{u"Fiche contrat"_s, u"Fiche salarié"_s, u"Variables contrat"_s,
                           u"Supprimer contrat"_s, u"Calculer la DSN fin de contrat unique"_s}));
    EXPECT_EQ(ouverts.size(), 1);
    EXPECT_EQ(grille->Row(), 2);

    ouverts.clear();
    frame->RestaurationEnCours = [] { return true; };
    cmd->RestaurationEnCours = [](const QString &) { return true; };
    QString message;
    BoitesEssai::RepondreBoite(u"&OK"_s, &message);
    EXPECT_TRUE(clicDroit(2).isEmpty());
    EXPECT_EQ(message, u"Action impossible, une restauration sur ce dossier est en cours !"_s);
    EXPECT_TRUE(Messages.isEmpty()); // no second message from the DSN commands
    EXPECT_TRUE(ouverts.isEmpty());
}

TEST_F(CommandesDsn, OpeningGivesTheDeclarationStateAndTakesTheControlsBack)
{
    const struct
    {
        TDsdEtat suivi;
        int declaration;
    } cas[] = {{70, 15}, {60, 15}, {80, 10}, {90, 20}, {110, 30}, {120, 40}, {30, 10}};
    for (const auto &c : cas) {
        const qint64 id = Enreg(c.suivi);
        EtatsOuverture.clear();
        cmd->OuvrirDsnLigne(1);
        EXPECT_EQ(EtatsOuverture, QList<int>{c.declaration}) << c.suivi;
        EXPECT_EQ(dsn.Etat(dsn.DsnId()), c.declaration);
        // The control's counts move a calculated record only; the others keep the state they have.
        if (c.suivi != 30)
            EXPECT_EQ(EtatEnreg(id), c.suivi);
    }
    EXPECT_EQ(Fenetres.first(), u"FenetreDsn_%1_%2"_s.arg(source.AdresseId).arg(dsn.DsnId()));

    // After the window: the control's counts move a calculated record and it counts as viewed.
    const qint64 id = Enreg(30);
    EXPECT_FALSE(TGestionDSD::EstVisualisee(code, id));
    cmd->OuvrirDsnLigne(1);
    EXPECT_TRUE(TGestionDSD::EstVisualisee(code, id));
    const TDsdEtat apres = EtatEnreg(id);
    EXPECT_TRUE(apres == 30 || apres == 40 || apres == 50) << apres;

    // A record without declaration does not open.
    Fenetres.clear();
    cmd->AfficherDSN(id, 0, 1);
    EXPECT_TRUE(Fenetres.isEmpty());
}

TEST_F(CommandesDsn, StateDialogChoiceChangesRecordDeclarationAndFile)
{
    const qint64 id = Enreg(90);
    Choix = 90; // the state it has: nothing
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(id), 90);
    Choix = 120;
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(id), 120);
    EXPECT_EQ(dsn.Etat(dsn.DsnId()), 40);
    EXPECT_EQ(Deplaces, QList<qint64>{dsn.DsnId()});

    // The accepted record gets a new one beside it, which goes on.
    const qint64 suivant = Enreg(120);
    Choix = 110;
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(suivant), 110);
    EXPECT_EQ(dsn.Etat(dsn.DsnId()), 30);
    source.Suivis.first().Etat = 110;
    frame->ChargerGrilleDsn();
    Choix = 30; // back to calculated: the declaration's own state is left
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(suivant), 30);
    EXPECT_EQ(dsn.Etat(dsn.DsnId()), 30);
    EXPECT_EQ(Deplaces.size(), 2);
}

// A generated or refused declaration the user chooses to correct (the window sets it back to editable)
// is to be generated again: its record leaves its state, and the menu offers the validation. One only
// looked at keeps its state.
TEST_F(CommandesDsn, ACorrectedDeclarationIsOfferedForGenerationAgain)
{
    for (const TDsdEtat etat : {dsdeRefusee, dsdeGeneree}) {
        TGestionDsnCom::GetInstance()->FenetreDsn = [](TCacheQelPaie &, TDsnDossier &, const QString &) {};
        const qint64 id = Enreg(etat);
        cmd->OuvrirDsnLigne(1);
        EXPECT_EQ(EtatEnreg(id), etat);
        // The window's "Yes" to "… Voulez-vous la modifier ?": the declaration editable again.
        TGestionDsnCom::GetInstance()->FenetreDsn = [](TCacheQelPaie &, TDsnDossier &D, const QString &) {
            D.SetEtat(10);
        };
        cmd->OuvrirDsnLigne(1);
        const TDsdEtat apres = EtatEnreg(id);
        EXPECT_TRUE(apres == dsdeCalculee || apres == 40 || apres == 50) << etat << " -> " << apres;
        source.Suivis.first().Etat = apres;
        frame->ChargerGrilleDsn();
        ASSERT_TRUE(cmd->PreparerMenuDsn(1));
        EXPECT_TRUE(cmd->ActionValiderDSN->isVisible()) << etat;
        EXPECT_TRUE(cmd->ActionValiderDSN->isEnabled()) << etat;
    }
}

// What the production generates it names in the record's comment and files nowhere: saving it under
// another name files it in the dossier's store first ("DSN à déposer"), once; refused, it goes to the
// deposit history, and the declaration generated again is filed beside it and saved in its new version.
// A declaration whose file is nowhere says so in the user's words.
TEST_F(CommandesDsn, SavingAGeneratedFileFilesItInTheStore)
{
    QTemporaryDir ged;
    qputenv("QEL_VEYCLIENT_GED", ged.filePath(u"ged"_s).toUtf8());
    qputenv("QEL_VEYCLIENT_CLE", ged.filePath(u"cle"_s).toUtf8());
    const auto nettoyer = qScopeGuard([] {
        for (const char *nom : {"QEL_VEYCLIENT_GED", "QEL_VEYCLIENT_CLE"})
            qunsetenv(nom);
    });
    ChaineConnexion::CreerCle(ged.filePath(u"cle"_s));
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    ASSERT_TRUE(frontal.ConnecteGED());
    ASSERT_TRUE(frontal.ConnexionGED()->DefinirCodeDossier(code));
    ASSERT_EQ(frontal.ConnexionGED()->CreerExercice(u"20251231"_s, u"20250101"_s), u"2025"_s);
    cmd->RecupererDSN = [&](const QString &Code, qint64 Id) { return frontal.RecupererDSN(Code, Id); };
    cmd->ClasserDsn = [&](const QString &Code, qint64 Id, const QString &Periode, const QString &Fichier) {
        TClassementDsnGed(frontal).Classer(Fichier, Code, Periode, u"DSN à déposer"_s, u"DSN_ID"_s,
                                           QString::number(Id));
    };
    cmd->DeplacerFichierDsnDansHistoDepot = [&](const QString &Code, qint64 Id) {
        frontal.DeplacerFichierDsnDansHistoDepot(Code, Id);
    };
    // The store's documents of the declaration, oldest first.
    const auto documents = [&] {
        TMariaDBConnexion client;
        client.Connecter(FBase.Parametres());
        TMariaDBResultat r(
            client,
            u"SELECT d.DAA_ID FROM GED_DOCUMENT d JOIN GED_CRITERE c ON c.GC_DAA_ID = d.DAA_ID "
            "WHERE c.GC_CODE = 'DSN_ID' AND c.GC_VALEUR = '%1' ORDER BY d.DAA_ID"_s.arg(dsn.DsnId()),
            true);
        QList<qint64> ids;
        while (r.Suivant())
            ids << r.Texte(0).toLongLong();
        return ids;
    };
    const auto lire = [](const QString &Chemin) {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto ecrire = [](const QString &Chemin, const QByteArray &Contenu) {
        QFile f(Chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenu);
    };

    const qint64 id = Enreg(dsdeGeneree);
    QTemporaryDir production;
    const QString genere = production.filePath(u"DSN_D1_%1_202502.dsn"_s.arg(dsn.DsnId()));
    ecrire(genere, "S10.G00.00.001,'ENVOYE'\r\n");
    cnx.Executer(u"UPDATE donnees_superviseur_dsn SET DSD_MEMO_COMMENTAIRE = %1 WHERE DSD_ID = %2"_s
                     .arg(cnx.Litteral(genere))
                     .arg(id));
    EXPECT_THROW(frontal.RecupererDSN(code, dsn.DsnId()), std::exception);
    QTemporaryDir bureau;
    const QString cible = bureau.filePath(u"copie.dsn"_s);
    cmd->DemanderFichier = [&](const QString &) { return cible; };
    cmd->EnregistrerDsnCourante();
    EXPECT_EQ(lire(cible), QByteArray("S10.G00.00.001,'ENVOYE'\r\n"));
    EXPECT_EQ(lire(frontal.RecupererDSN(code, dsn.DsnId())), QByteArray("S10.G00.00.001,'ENVOYE'\r\n"));
    cmd->EnregistrerDsnCourante();
    EXPECT_EQ(documents().size(), 1);

    // Refused: the file sent goes to the deposit history; the corrected declaration generated again is
    // filed beside it, and saved in its new version.
    Choix = dsdeRefusee;
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(id), dsdeRefusee);
    ecrire(genere, "S10.G00.00.001,'CORRIGE'\r\n");
    TGestionDSD::SetEtatDSN(code, id, dsdeGeneree);
    cmd->EnregistrerDsnCourante();
    EXPECT_EQ(lire(cible), QByteArray("S10.G00.00.001,'CORRIGE'\r\n"));
    EXPECT_EQ(lire(frontal.RecupererDSN(code, dsn.DsnId())), QByteArray("S10.G00.00.001,'CORRIGE'\r\n"));
    const QList<qint64> ids = documents();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(lire(frontal.ConnexionGED()->TrouverDocument(ids.first())),
              QByteArray("S10.G00.00.001,'ENVOYE'\r\n"));

    // Nothing in the store nor where the production writes.
    dsn.Creer();
    Enreg(dsdeGeneree);
    try {
        cmd->EnregistrerDsnCourante();
        ADD_FAILURE() << "saved";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Le fichier de cette déclaration est introuvable"_s))
            << e.Message().toStdString();
    }
}

// A closed month's generated declaration: the state command is offered, records the platform's answer,
// and takes nothing back to an earlier state.
TEST_F(CommandesDsn, AClosedMonthsDeclarationIsRecordedAccepted)
{
    frame->PeriodePrecedente();
    ASSERT_EQ(frame->PeriodeAffichee(), u"202501"_s);
    const qint64 id = Enreg(dsdeGeneree);
    ASSERT_TRUE(cmd->PreparerMenuDsn(1));
    EXPECT_TRUE(cmd->ActionModifierEtatDecl->isEnabled());
    Choix = dsdeCalculee;
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(id), dsdeGeneree);
    EXPECT_EQ(Messages,
              QStringList{u"Sur un mois clos, seule l'issue de la déclaration, acceptée ou refusée, "
                          "peut être enregistrée."_s});
    Choix = dsdeAcceptee;
    cmd->ModifierEtatDeclaration(1);
    EXPECT_EQ(EtatEnreg(id), dsdeAcceptee);
    EXPECT_EQ(dsn.Etat(dsn.DsnId()), 40);
    EXPECT_EQ(Deplaces, QList<qint64>{dsn.DsnId()});
}

TEST_F(CommandesDsn, ValidateCancelAndSeeding)
{
    const qint64 id = Enreg(40);
    cmd->ValiderDsnCourante();
    EXPECT_EQ(EtatEnreg(id), 60);
    cmd->AnnulerValidationDsnCourante();
    EXPECT_EQ(EtatEnreg(id), 30);

    // Every calculated seeding declaration of the period is validated.
    const qint64 a = Enreg(50, 8);
    cmd->GenererDsnAmorcage();
    EXPECT_EQ(EtatEnreg(a), 60);

    // Cancelling an accepted seeding declaration adds a cancelling record beside it.
    TGestionDSD::SetEtatDSN(code, a, 120);
    cmd->AnnulerDeclCourante();
    {
        TMariaDBResultat r(
            cnx,
            u"SELECT DSD_ID FROM donnees_superviseur_dsn WHERE DSD_NATURE = '08' AND DSD_ID <> %1"_s.arg(a),
            true);
        ASSERT_TRUE(r.Suivant());
        EXPECT_EQ(int(TGestionDSD::GetEnt(code, r.Texte(0).toLongLong())->TypeDsn()), int(dsdtAnnule));
    }

    cnx.Executer(u"DELETE FROM donnees_superviseur_dsn"_s);
    try {
        cmd->AnnulerDeclCourante();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"L'enregistrement DSD est introuvable"_s);
    }
}

TEST_F(CommandesDsn, DeleteRemovesRecordAndDeclarationOrLogsAndRaises)
{
    const qint64 id = Enreg(30);
    cmd->SupprimerDsnCourante();
    EXPECT_EQ(TGestionDSD::GetEnt(code, id), nullptr);
    EXPECT_FALSE(dsn.Presente(dsn.DsnId()));

    // The module refusing: the record goes, the declaration is written down as owed, and the user reads
    // that its deletion will be completed at the dossier's next opening (logged too).
    dsn.Creer();
    const qint64 autre = Enreg(30);
    TGestionDSD::DefinirSuppressionDsn([](const QString &, const QString &, qint64, qint64, const QString &) {
        throw Exception(u"refus du service"_s);
    });
    QTemporaryDir journal;
    ASSERT_TRUE(QELLog::CreerFichierLog(journal.path(), u"erreurs.rpt"_s, true));
    try {
        cmd->SupprimerDsnCourante();
        FAIL() << "the module's refusal was not raised";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"La DSN est supprimée du suivi, mais la suppression de sa "
                                           u"déclaration n'a pas pu être achevée"_s))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"refus du service"_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(TGestionDSD::GetEnt(code, autre), nullptr);
    EXPECT_TRUE(dsn.Presente(dsn.DsnId()));
    {
        TMariaDBResultat r(
            cnx, u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE = 'DSN_SUPPR_DU_%1'"_s.arg(dsn.DsnId()),
            true);
        ASSERT_TRUE(r.Suivant());
        EXPECT_EQ(r.Texte(0), u"1"_s);
    }
    QFile lignes(journal.filePath(u"erreurs.rpt"_s));
    ASSERT_TRUE(lignes.open(QIODevice::ReadOnly));
    const QString journalTexte = QString::fromUtf8(lignes.readAll());
    EXPECT_TRUE(
        journalTexte.contains(u"TFrameSuperviseurDossier.ActionSupprimerDSNExecute(): Echec de suppression "
                              u"(La DSN est supprimée du suivi"_s))
        << journalTexte.toStdString();
}

TEST_F(CommandesDsn, CalculationsFromTheEmployeesGrid)
{
    // A second establishment without employee, member of a general-regime organism: its header row is no
    // node.
    cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (2, %1, 'Agence')"_s.arg(
        source.AdresseId));
    cnx.Executer(u"INSERT INTO ORGANISME (ORG_ID, ORG_TYPE) VALUES (1, '14')"_s);
    cnx.Executer(u"INSERT INTO ADHESION (ADH_ID, ORG_ID) VALUES (1, 1)"_s);
    cnx.Executer(u"INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) VALUES (1, 2)"_s);
    cnx.Executer(
        u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT) VALUES "
        u"('202502', 1, 0, 1)"_s);
    frame->ChargerGrilles();
    TGrilleSalaries *g = frame->GrilleSalaries();
    auto ligneOu = [&](const QString &Colonne, const QString &Valeur) {
        for (int l = 1; l <= g->NbLignesAffichees(); ++l)
            if (g->Valeur(Colonne, l) == Valeur &&
                (Colonne != u"ETA_ID"_s || g->Valeur(u"ID"_s, l) == u"0"_s))
                return l;
        return -1;
    };
    auto enreg = [&](qint64 Etab, qint64 Ctt, TDsdNature Nature, const QString &Periode) {
        TMariaDBResultat r(
            cnx,
            u"SELECT DSD_ID FROM donnees_superviseur_dsn WHERE ETAB_ID = %1 AND CTT_ID = %2 AND "
            u"DSD_NATURE = '0%3' AND DSD_PERIODE = '%4'"_s.arg(Etab)
                .arg(Ctt)
                .arg(Nature)
                .arg(Periode),
            true);
        return r.Suivant() ? TGestionDSD::GetEnt(code, r.Texte(0).toLongLong()) : nullptr;
    };

    const int siege = ligneOu(u"ETA_ID"_s, u"1"_s), agence = ligneOu(u"ETA_ID"_s, u"2"_s);
    ASSERT_GT(siege, 0);
    ASSERT_GT(agence, 0);
    cmd->CalculerDsnEtablissement(siege);
    auto mensuelle = enreg(1, 0, 1, P);
    ASSERT_NE(mensuelle, nullptr);
    EXPECT_EQ(int(mensuelle->TypeDsn()), int(dsdtNormale));
    cmd->CalculerDsnEtablissement(agence);
    auto neant = enreg(2, 0, 1, P);
    ASSERT_NE(neant, nullptr);
    EXPECT_EQ(int(neant->TypeDsn()), int(dsdtNormaleSansIndiv));

    // A contract that left in January: checked against January, created in the period shown.
    const int contrat = ligneOu(u"CTT_ID"_s, u"1"_s);
    ASSERT_GT(contrat, 0);
    g->LigneAffichee(contrat)->Cellules[g->Col(u"DATE_SORTIE"_s)] = u"31/01/2025"_s;
    const auto janvier =
        TGestionDSD::AjouterOuMettreAJourEnreg(code, u"202501"_s, 1, 1, 0, 7, dsdcNonDefini, dsdtNormale,
                                               dsdpdURSSAF, false, dsdevNonDefini, u"12345678900011"_s);
    TGestionDSD::SetEtatDSN(code, janvier->Id(), 10);
    Messages.clear();
    cmd->CalculerFctContrat(contrat);
    EXPECT_EQ(enreg(1, 1, 7, P), nullptr);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(u"est en cours de calcul"_s)) << Messages.first().toStdString();
    TGestionDSD::SetEtatDSN(code, janvier->Id(), 120);
    cmd->CalculerFctContrat(contrat);
    auto fct = enreg(1, 1, 7, P);
    ASSERT_NE(fct, nullptr);
    EXPECT_EQ(int(fct->TypeDsn()), int(dsdtAnnuleEtRemplace));
}

// A head office whose payment data are grouped in the DSN is calculated last: until every other
// establishment's declaration is counted for the period, its record is left blocked (no calculation asked)
// and the user is told why.
TEST_F(CommandesDsn, HeadOfficeWaitsForTheOtherEstablishments)
{
    cnx.Executer(u"UPDATE ETABLISSEMENT SET ETAB_B_ENTREPRISE = 1 WHERE ETAB_ID = 1"_s);
    cnx.Executer(u"INSERT INTO INFO_PAIEMENT (ETAB_ID, IP_I_REMONTEE_DSN) VALUES (1, 1)"_s);
    cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (2, %1, 'Agence')"_s.arg(
        source.AdresseId));
    const int siege = LigneSiege();
    ASSERT_GT(siege, 0);
    QStringList avertissements;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { avertissements << Texte; });
    const auto remettre = qScopeGuard([] { Hooks::DefinirMessageOK({}); });
    const auto enregistrement = [&] {
        TMariaDBResultat r(cnx,
                           u"SELECT DSD_I_ETAT, DSD_B_BLOQUER_CALCUL FROM donnees_superviseur_dsn WHERE "
                           "ETAB_ID = 1 AND DSD_NATURE = '01' AND DSD_PERIODE = '202502'"_s,
                           true);
        return r.Suivant() ? r.Texte(0) + u'|' + QString::number(r.Texte(1).toInt() != 0) : QString();
    };
    const auto calculDemande = [&] {
        return BasesSuperviseur::Lire(bases.Sup,
                                      u"SELECT AD_DSN_A_CALCULER FROM AVANCEMENT_DOSSIER WHERE "
                                      "ADR_ID = %1 AND AD_PERIODE = '202502'"_s.arg(source.AdresseId))
                   .toInt() != 0;
    };

    // The agency's declaration is not counted yet: the head office waits.
    cmd->CalculerDsnEtablissement(siege);
    EXPECT_EQ(
        avertissements,
        QStringList{u"L'ensemble des établissements doivent être calculés pour calculer l'établissement "
                    u"siège"_s});
    EXPECT_EQ(enregistrement(), u"10|1"_s);
    EXPECT_FALSE(calculDemande());

    // Once it is, the head office is calculated.
    cnx.Executer(u"DELETE FROM donnees_superviseur_dsn"_s);
    BasesSuperviseur::Executer(bases.Sup,
                               u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = 1 WHERE ADR_ID = %1 "
                               "AND AD_PERIODE = '202502'"_s.arg(source.AdresseId));
    avertissements.clear();
    cmd->CalculerDsnEtablissement(siege);
    EXPECT_TRUE(avertissements.isEmpty()) << avertissements.join(u'\n').toStdString();
    EXPECT_EQ(enregistrement(), u"10|0"_s);
    EXPECT_TRUE(calculDemande());
}

// A payslip of the month in error is named before the establishment's declaration is calculated or
// generated (its pay would be declared as nothing), and one not validated before it is generated; No
// stops there, Yes goes on. Another establishment's payslips are not its concern.
TEST_F(CommandesDsn, PayslipsInErrorAreNamedBeforeADeclarationIsMadeOrGenerated)
{
    cnx.Executer(u"UPDATE SALARIE SET SAL_MATRICULE = '00007' WHERE SAL_ID = 1"_s);
    cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (2, 0, 'Agence')"_s);
    cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES (2, "
                 "'00008', 'Petit', 'Marc')"_s);
    cnx.Executer(
        u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (2, 2, 2, '20240101')"_s);
    cnx.Executer(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT) "
                 "VALUES ('202502', 1, 0, 3), ('202502', 2, 0, 3), ('202501', 1, 4, 3)"_s);
    EXPECT_EQ(TGestionDSD::BulletinsEnErreur(code, P, 1), QStringList{u"00007 Durand Léa"_s});
    EXPECT_EQ(TGestionDSD::BulletinsEnErreur(code, P, 0),
              (QStringList{u"00007 Durand Léa"_s, u"00008 Petit Marc"_s}));
    const int siege = LigneSiege();
    ASSERT_GT(siege, 0);
    const auto mensuelles = [&] {
        TMariaDBResultat r(cnx,
                           u"SELECT COUNT(*) FROM donnees_superviseur_dsn WHERE ETAB_ID = 1 AND DSD_NATURE = "
                           "'01' AND DSD_PERIODE = '202502'"_s,
                           true);
        return r.Suivant() ? r.Texte(0).toInt() : -1;
    };
    int reponse = mrNo;
    QList<TMsgDlgType> types;
    TGestionDSD::DefinirQuestion([&](const QString &m, TMsgDlgType t, TMsgDlgButtons) {
        Messages << m;
        types << t;
        return reponse;
    });

    Messages.clear();
    cmd->CalculerDsnEtablissement(siege);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(),
              u"Les bulletins de février 2025 sont en erreur pour :\r\n- 00007 Durand Léa\r\n"
              u"Leur paie serait déclarée à zéro dans la DSN tant qu'ils ne sont pas "
              u"recalculés.\r\nVoulez-vous continuer ?"_s);
    EXPECT_EQ(types.first(), mtWarning);
    EXPECT_EQ(mensuelles(), 0);
    reponse = mrYes;
    cmd->CalculerDsnEtablissement(siege);
    EXPECT_EQ(mensuelles(), 1);

    // Generating the establishment's calculated declaration asks the same.
    const qint64 id = Enreg(40);
    reponse = mrNo;
    Messages.clear();
    cmd->ValiderDsnCourante();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(u"- 00007 Durand Léa\r\n"_s));
    EXPECT_EQ(EtatEnreg(id), 40);
    reponse = mrYes;
    cmd->ValiderDsnCourante();
    EXPECT_EQ(EtatEnreg(id), 60);

    // Recalculated but not validated, the payslip is named before the generation: its pay may still
    // change. No stops there.
    cmd->AnnulerValidationDsnCourante();
    cnx.Executer(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = 4 WHERE CTT_ID = 1"_s);
    EXPECT_EQ(TGestionDSD::BulletinsNonValides(code, P, 0), (QStringList{u"00007 Durand Léa"_s}));
    Messages.clear();
    reponse = mrNo;
    cmd->ValiderDsnCourante();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), u"Les bulletins de février 2025 ne sont pas validés pour :\r\n- 00007 Durand "
                                u"Léa\r\nLa DSN déclarerait une paie qui peut encore changer.\r\nVoulez-vous "
                                u"continuer ?"_s);
    EXPECT_EQ(EtatEnreg(id), 30);

    // Validated, it no longer stops anything.
    cnx.Executer(
        u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VALIDATION = '20250301' WHERE CTT_ID = "
        "1 AND DSB_PERIODE = '202502'"_s);
    Messages.clear();
    cmd->ValiderDsnCourante();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(EtatEnreg(id), 60);
}

// Calculating an establishment whose monthly declaration is accepted asks before an "annule et remplace",
// in the program's own box: Enter, as a user who does not read it answers, keeps the accepted declaration
// alone; only a click on "Oui" makes the replacement.
TEST_F(CommandesDsn, EnterKeepsTheAcceptedDeclaration)
{
    Enreg(120);
    const int siege = LigneSiege();
    ASSERT_GT(siege, 0);
    const auto mensuelles = [&] {
        TMariaDBResultat r(cnx,
                           u"SELECT GROUP_CONCAT(CONCAT(DSD_TYPE, ':', DSD_I_ETAT) ORDER BY DSD_ID) FROM "
                           "donnees_superviseur_dsn WHERE ETAB_ID = 1 AND DSD_NATURE = '01' AND "
                           "DSD_PERIODE = '202502'"_s,
                           true);
        return r.Suivant() ? r.Texte(0) : QString();
    };
    ASSERT_EQ(mensuelles(), u"01:120"_s);
    // The program's boxes, not the test's answers.
    TGestionDSD::DefinirQuestion({});
    const BoitesProgrammeEssai::TBoitesProgramme boites;
    for (const auto &[touche, bouton, attendu] :
         {std::tuple{Qt::Key_Return, QString(), u"01:120"_s},
          std::tuple{Qt::Key_unknown, u"&Oui"_s, u"01:120,03:10"_s}}) {
        BoitesProgrammeEssai::TRegardBoites regard(touche, bouton);
        cmd->CalculerDsnEtablissement(siege);
        const QStringList &textes = regard.Textes();
        ASSERT_EQ(textes.size(), 1) << textes.join(u" / "_s).toStdString();
        EXPECT_TRUE(textes.first().contains(u"une annule et remplace va être créée"_s))
            << textes.first().toStdString();
        EXPECT_EQ(regard.Defaut(), u"&Non"_s);
        EXPECT_EQ(mensuelles(), attendu);
    }
}

TEST_F(CommandesDsn, SavesTheGeneratedFileUnderTheChosenName)
{
    Enreg(90);
    QTemporaryDir dossier;
    const QString source = dossier.filePath(u"DSN_1_202502.dsn"_s), cible = dossier.filePath(u"copie.dsn"_s);
    for (const auto &[chemin, contenu] : {std::pair{source, QByteArray("S10.G00.00.001,'QEL'\r\n")},
                                          std::pair{cible, QByteArray("ancien")}}) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    QStringList proposes;
    cmd->RecupererDSN = [&](const QString &Code, qint64 Id) {
        EXPECT_EQ(Code, code);
        EXPECT_EQ(Id, dsn.DsnId());
        return source;
    };
    cmd->DemanderFichier = [&](const QString &Propose) {
        proposes << QFileInfo(Propose).fileName();
        return proposes.size() == 1 ? cible : QString();
    };
    cmd->EnregistrerDsnCourante();
    QFile copie(cible);
    ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
    EXPECT_EQ(copie.readAll(), QByteArray("S10.G00.00.001,'QEL'\r\n"));
    cmd->EnregistrerDsnCourante(); // cancelled: nothing happens
    EXPECT_EQ(proposes, (QStringList{u"DSN_1_202502.dsn"_s, u"DSN_1_202502.dsn"_s}));
}

// The identity import of a company whose payroll base is still empty finds its head office by the
// dossier's SIRET: without it every establishment came unticked, with neither code nor name.
TEST(ImportSignaletique, NicDuSiegeDepuisLaBaseSinonLeSiretDuDossier)
{
    struct Cas
    {
        QString NicBase, Siret, Attendu;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {u"00021"_s, u"55210055400011"_s, u"00021"_s},
             {QString(), u"55210055400011"_s, u"00011"_s},
             {QString(), u"552 100 554 00011"_s, u"00011"_s},
             {u" "_s, u"55210055400011"_s, u"00011"_s},
             {QString(), u"5521005540001"_s, QString()},
             {QString(), u"55210055400O11"_s, QString()},
             {QString(), QString(), QString()},
         })
        EXPECT_EQ(CommandesImportDsn::NicSiegeImport(c.NicBase, c.Siret), c.Attendu)
            << c.NicBase.toStdString() << " | " << c.Siret.toStdString();
    // The SIREN the files must declare: the base's, else that of the dossier's SIRET.
    for (const Cas &c : std::initializer_list<Cas>{
             {u"552102776"_s, u"55210610900011"_s, u"552102776"_s},
             {QString(), u"552 106 109 00011"_s, u"552106109"_s},
             {QString(), u"5521061090001"_s, QString()},
         })
        EXPECT_EQ(CommandesImportDsn::SirenImport(c.NicBase, c.Siret), c.Attendu) << c.Siret.toStdString();
}
