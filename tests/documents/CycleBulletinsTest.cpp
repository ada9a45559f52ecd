// The payslip lifecycle and the filing of payslips over the demo's payroll data on the private MariaDB
// server and the client component's own document store: validation of a contract (states, documents
// filed with their ids written back, the establishment's summary), the distribution stamps, the seen
// and transfer marks, the filing-plan errors, the leaving documents and re-employment letter of a
// leaver with their merge data, and the payslip preview's validation, filing by function, comment and
// contract-model deletion.
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/GestionDSD.h"
#include "core/ParamDossier.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/DocumentsSortie.h"
#include "documents/EditionBulletins.h"
#include "documents/FormPrevisuBulletin.h"
#include "documents/GestionBulletins.h"
#include "platform/dataset/Field.h"
#include "suite/client/ChaineConnexion.h"
#include "templates/FichierMQT.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/BoitesProgrammeEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/modele/Description.h"
#include "ui/messages/ErreurProgramme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QThread>

#include <QScopeGuard>
#include <QTabBar>
#include <QToolButton>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

constexpr int Adresse = 77;

QString TextePDF(const QString &Fichier)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, Fichier, u"-"_s});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

void Ecrire(const QString &Description, const QString &Fichier)
{
    QFile f(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/"_s + Description);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TEnregHeader entete;
    TListeBandes bandes;
    TListeComposants composants;
    DescriptionModele::Construire(QString::fromUtf8(f.readAll()).split(u'\n'), entete, bandes, composants);
    EnregistrerModele(Fichier, entete, bandes, {});
    LibererModele(bandes, composants);
}

// The store that refuses (or has its Action run at) its Nieme filing, the rest passed to the real one.
class TGedDefaillante : public IClientGed
{
public:
    explicit TGedDefaillante(IClientGed &Vraie)
        : F(Vraie)
    {}
    QString FichierModeleContrat(const QString &C, const QString &I, qint64 Ctt) override
    {
        return F.FichierModeleContrat(C, I, Ctt);
    }
    QString FichierModeleDossier(const QString &C, const QString &I) override
    {
        return F.FichierModeleDossier(C, I);
    }
    QString FichierModeleCabinet(const QString &I) override { return F.FichierModeleCabinet(I); }
    void SauverModeleContrat(const QString &C, const QString &I, const QString &Fi, qint64 Ctt) override
    {
        F.SauverModeleContrat(C, I, Fi, Ctt);
    }
    QString FichierDansGED(const QString &C, const QString &Fi, const QString &N, const QString &Nom,
                           const QString &O, const QString &P, const QString &Cr) override
    {
        if (++Classements == Refus)
            throw Exception(u"La GED refuse le document."_s);
        if (Classements == Action && AuClassement)
            AuClassement();
        return F.FichierDansGED(C, Fi, N, Nom, O, P, Cr);
    }
    QString AjouterDocumentManuel(const QString &C, const QString &Fi, const QString &Nom, const QString &O,
                                  const QString &P, const QString &Cr) override
    {
        return F.AjouterDocumentManuel(C, Fi, Nom, O, P, Cr);
    }
    void ModifierDiffusibiliteDocument(const QString &C, const QString &D, bool B) override
    {
        if (AvantDiffusion)
            AvantDiffusion();
        F.ModifierDiffusibiliteDocument(C, D, B);
    }
    void SupprimerDocument(const QString &C, const QString &D) override { F.SupprimerDocument(C, D); }
    void SupprimerBulletins(const QString &C, const QString &P, qint64 Ctt) override
    {
        F.SupprimerBulletins(C, P, Ctt);
    }
    void SupprimerBulletinsEtab(const QString &C, const QString &P, qint64 E) override
    {
        F.SupprimerBulletinsEtab(C, P, E);
    }
    bool DocumentPresent(const QString &C, const QString &D) override { return F.DocumentPresent(C, D); }
    QStringList BulletinsEtab(const QString &C, const QString &P, qint64 E) override
    {
        return F.BulletinsEtab(C, P, E);
    }
    QStringList DocumentsBulletins(const QString &C) override { return F.DocumentsBulletins(C); }
    QList<TRecapitulatif> RecapitulatifsEtab(const QString &C) override { return F.RecapitulatifsEtab(C); }
    QString CodeCabinet() override { return F.CodeCabinet(); }
    bool DossierLieCabinet(QString &C, qint64 &A) override { return F.DossierLieCabinet(C, A); }
    QString IdModeleDossier(const QString &C, const QString &I) override { return F.IdModeleDossier(C, I); }
    QString IdModeleCabinet(qint64 A, const QString &I) override { return F.IdModeleCabinet(A, I); }
    void SauverModeleDossier(const QString &C, const QString &I, const QString &Fi) override
    {
        F.SauverModeleDossier(C, I, Fi);
    }
    void SauverModeleCabinet(qint64 A, const QString &I, const QString &Fi) override
    {
        F.SauverModeleCabinet(A, I, Fi);
    }
    IClientGed &F;
    int Classements = 0;
    int Refus = 0;
    int Action = 0;
    std::function<void()> AuClassement;
    std::function<void()> AvantDiffusion;
};

// The demo's bases, the server pointed at them, the installation's templates and models in a templates
// folder, and the component's store signed in as collaborator A on the demo dossier, whose current
// period is June 2024.
class CycleBulletins : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(FDonnees.Creer());
        FCode = FDonnees.Bases.CodeDossier();
        {
            TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
            admin.AjouterDossier(FCode, u"Démonstration"_s, u"C1"_s);
            admin.DonnerDroitDossier(u"A"_s, FCode);
        }
        qputenv("QEL_VEYCLIENT_GED", FDossier.filePath(u"ged"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_ECHANGE", FDossier.filePath(u"echange"_s).toUtf8());
        qputenv("QEL_VEYCLIENT_CLE", FDossier.filePath(u"cle"_s).toUtf8());
        ChaineConnexion::CreerCle(FDossier.filePath(u"cle"_s));
        ASSERT_TRUE(FFrontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        ASSERT_TRUE(FFrontal.ConnecteGED());
        FFrontal.SetCodeCabinetEnCours(u"C1"_s);
        ASSERT_TRUE(FFrontal.ConnexionGED()->DefinirCodeDossier(FCode));
        ASSERT_EQ(FFrontal.ConnexionGED()->CreerExercice(u"20241231"_s, u"20240101"_s), u"2024"_s);
        const QList<qint64> plan = FFrontal.ConnexionGED()->RecupererPlanDeClassementDossier();
        ASSERT_FALSE(plan.isEmpty());
        FNoeud = plan.first();
        FGed = std::make_unique<TClientGedVey>(FFrontal);

        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + FDonnees.Bases.FichierConfig()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        FDonnees.Bases.Configurer(*GetServeurQELPaie());
        QString erreur;
        ASSERT_TRUE(GetServeurQELPaie()->OuvrirBasesCommunes(erreur)) << erreur.toStdString();

        const QString etats = FDossier.filePath(u"etats"_s);
        QDir().mkpath(etats);
        Ecrire(u"bulletin.txt"_s, etats + u"/Bulletin.mqt"_s);
        Ecrire(u"certificat.txt"_s, etats + u"/Certificat_Travail.mqt"_s);
        Ecrire(u"solde.txt"_s, etats + u"/RECU_SOLDE_TOUT_COMPTE.mqt"_s);
        Ecrire(u"reprise.txt"_s, etats + u"/Courrier_Reprise.MQT"_s);
        const QDir modeles(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/modeles"_s);
        for (const QString &m : modeles.entryList({u"*.cmt"_s}))
            QFile::copy(modeles.filePath(m), etats + u'/' + m);

        C.Modeles.CodeDossier = FCode;
        C.Modeles.BaseDossier = FDonnees.Dossier.get();
        C.Modeles.BaseSuperviseur = FDonnees.Superviseur.get();
        C.Modeles.RepEtat = etats;
        C.Modeles.Ged = FGed.get();
        C.BaseCommune = FDonnees.Commune.get();

        Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (%1, '202406', 1)"_s
                .arg(Adresse));
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
        FBulletin = BulletinsDemo::BulletinDeLignes(dossier, FDonnees.ContratB, u"202406"_s, 4);
        Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 40 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratB));
    }
    void TearDown() override
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        for (const char *nom : {"QEL_VEYCLIENT_GED", "QEL_VEYCLIENT_ECHANGE", "QEL_VEYCLIENT_CLE"})
            qunsetenv(nom);
        AvecAssemblyClient::TearDown();
    }

    void Dos(const QString &Sql) { FDonnees.Dossier->ExecuterSQL(Sql); }
    void Sup(const QString &Sql) { FDonnees.Superviseur->ExecuterSQL(Sql); }
    QString Lire(const QString &Sql) const
    {
        auto q = FDonnees.Dossier->CreerQuery(Sql);
        return q->IsEmpty() || q->Fields(0)->IsNull() ? QString() : q->Fields(0)->AsString();
    }
    void Plan(const QString &Code)
    {
        Sup(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID) VALUES ('%1', %2)"_s.arg(Code).arg(
            FNoeud));
    }
    QStringList Chercher(const QList<std::pair<QString, QString>> &Paires)
    {
        const auto filtre = QELFiltreCritere::Create();
        for (const auto &[code, valeur] : Paires)
            filtre->AjouterCritere(code, valeur);
        return *FFrontal.RecupererDocumentsAvecFiltreCriteres(filtre.get(), FCode, QString::number(FNoeud));
    }
    QString Critere(const QString &Id, const QString &Code)
    {
        for (const auto &c : FFrontal.RecupererCriteresDocument(Id.toLongLong(), FCode))
            if (c->Code() == Code)
                return c->Valeur();
        return {};
    }
    QString Etat(const QString &Colonnes) const
    {
        return Lire(
            u"SELECT CONCAT_WS('|', %1) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE BUL_ID = %2"_s.arg(Colonnes)
                .arg(FBulletin));
    }
    static QString Aujourdhui() { return QDate::currentDate().toString(u"yyyyMMdd"_s); }
    // Contract B ends in June 2024 (reason "035": the certificate without portability); the employee
    // and the establishment have an address and the establishment a signatory.
    void Sortant()
    {
        Dos(u"UPDATE ETABLISSEMENT SET ETAB_NUM_LIB_VOIE = '1 rue de la Paix', ETAB_CODE_POSTAL = '75001', "
            "ETAB_VILLE = 'Paris', ETAB_APE = '6920Z'"_s);
        Dos(u"UPDATE CONTRAT SET CTT_MOTIF_FIN = '035', CTT_DATE_SORTIE = '20240620', CTT_LIBELLE_EMPLOI = "
            u"'Vendeur', CTT_CONV_COL = '1505' WHERE CTT_ID = %1"_s.arg(FDonnees.ContratB));
        Dos(u"UPDATE SALARIE SET SAL_TITRE = '01', SAL_NUM_LIB_VOIE = '3 rue Haute', SAL_VILLE = 'Lyon', "
            "SAL_CODE_POSTAL = '69001'"_s);
        Dos(u"INSERT INTO SIGNATAIRE (ETAB_ID, SIGN_NOM_PRENOM, SIGN_QUALITE, SIGN_CPLT_QUALITE) VALUES (%1, "
            "'Claire Martin', 'Gérante', 'Siège')"_s.arg(FDonnees.Etab));
    }
    // The payslip preview of the establishment's June 2024 production over the component's store; the
    // node chooser is Choisir.
    std::unique_ptr<TFormPrevisuBulletin> Previsu(std::function<bool(QString &, QString &)> Choisir = {})
    {
        TContextePrevisuBulletin p;
        p.Modeles = C.Modeles;
        p.BaseCommune = C.BaseCommune;
        p.ModeleContrat = [this](const QString &Type, int IdContrat) {
            return FFrontal.RecupererModeleContrat(FCode, Type, IdContrat).DaaId;
        };
        p.SupprimerDocument = [this](const QString &DaaId) {
            FFrontal.SupprimerDocumentGed(DaaId.toLongLong(), FCode);
        };
        p.DemanderPlanDeClassement = std::move(Choisir);
        auto f = std::make_unique<TFormPrevisuBulletin>(nullptr, p);
        f->Adopter(
            TGestionEditionBulletin::GenererBulletins(C, Adresse, int(FDonnees.Etab), u"202406"_s, 0, 0));
        return f;
    }
    // After a lost link: the program's sessions fail once, as the program's would, then open anew. The
    // document store's component keeps its signed-in session, which replaces a lost link by itself.
    void ReprendreSessions()
    {
        for (TQELPaieDatabase *b :
             {FDonnees.Dossier.get(), FDonnees.Superviseur.get(), FDonnees.Commune.get()})
            try {
                b->CreerQuery(u"SELECT 1"_s);
            } catch (const std::exception &) {
            }
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        FDonnees.Bases.Configurer(*GetServeurQELPaie());
        QString erreur;
        ASSERT_TRUE(GetServeurQELPaie()->OuvrirBasesCommunes(erreur)) << erreur.toStdString();
    }
    QStringList NomsStockes()
    {
        QStringList noms;
        for (const QString &id : Chercher({}))
            noms << FFrontal.RecupererQELDocument(id.toLongLong(), FCode).DocNom;
        return noms;
    }

    DonneesDemo::TDonnees FDonnees;
    TVeyClientSuperviseur FFrontal;
    std::unique_ptr<TClientGedVey> FGed;
    TContexteEditionBulletin C;
    QString FCode;
    qint64 FNoeud = 0;
    qint64 FBulletin = 0;
};

} // namespace

TEST_F(CycleBulletins, ValiderUnContratClasseSesBulletinsEtLeRecapitulatifDeLEtablissement)
{
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);

    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    EXPECT_EQ(Lire(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = %1"_s.arg(ctt)), u"100"_s);
    EXPECT_EQ(Etat(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION"_s),
              u"5|%1|%1"_s.arg(Aujourdhui()));
    // Print kind 2: the simplified payslip's document in DAA_ID, the detailed one's in
    // BUL_DAA_ID_BUL_CLARIFIE, each carrying its own type and made distributable.
    const QString simplifie = Lire(u"SELECT DAA_ID FROM BULLETIN WHERE BUL_ID = %1"_s.arg(FBulletin));
    const QString detaille =
        Lire(u"SELECT BUL_DAA_ID_BUL_CLARIFIE FROM BULLETIN WHERE BUL_ID = %1"_s.arg(FBulletin));
    ASSERT_NE(simplifie.toLongLong(), 0);
    ASSERT_NE(detaille.toLongLong(), 0);
    EXPECT_NE(simplifie, detaille);
    EXPECT_EQ(Critere(simplifie, u"TYPEDOC"_s), u"BULLETIN"_s);
    EXPECT_EQ(Critere(detaille, u"TYPEDOC"_s), u"BULLETIN DETAILLE"_s);
    EXPECT_EQ(Critere(simplifie, u"CTTQELPAIE"_s), QString::number(ctt));
    EXPECT_TRUE(FFrontal.RecupererDiffusibiliteDocument(FCode, simplifie));
    EXPECT_TRUE(FFrontal.RecupererDiffusibiliteDocument(FCode, detaille));
    EXPECT_TRUE(QDir(TGestionEditionBulletin::DossierExportPDF()).entryList(QDir::Files).isEmpty());
    // The establishment is now wholly validated: its monthly DSN is asked for, and its summary is filed
    // under its matricule and period.
    EXPECT_EQ(
        Lire(
            u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE ETAB_ID = %1 AND DSD_PERIODE = '202406' AND "
            "CTT_ID = 0"_s.arg(etab)),
        u"1"_s);
    // The summary is filed under the establishment's matricule and the period.
    const QStringList recap = Chercher({{u"TYPEDOC"_s, u"BULLETINS ETAB"_s}, {u"PERIODE"_s, u"06/2024"_s}});
    ASSERT_EQ(recap.size(), 1);
    EXPECT_EQ(FFrontal.RecupererQELDocument(recap.first().toLongLong(), FCode).DocNom,
              u"E1 (06/2024) - Bulletins établissement.pdf"_s);
    EXPECT_EQ(Critere(recap.first(), u"ETAB"_s), QString::number(etab));

    // Filed again, a distributed payslip is left out.
    auto encore = TGestionEditionBulletin::GenererBulletins(C, Adresse, etab, u"202406"_s, ctt, 0, true);
    EXPECT_TRUE(encore->Groupes().empty());
    EXPECT_EQ(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}).size(), 1);
}

// A payslip that does not move says why, and stays as it was: validated for a period that is not
// the current one nor the next, or from a contract state the step does not start from (a contract
// calculated in the current period is not validated for the next one; a payslip row validated while
// its contract is still calculated is not devalidated).
TEST_F(CycleBulletins, UnBulletinQuiNeChangePasDitPourquoi)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    const auto valider = [&](const QString &Periode) {
        TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, Periode, false);
    };
    const auto devalider = [&](const QString &Periode) {
        TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, Periode, QString::number(ctt));
    };
    const struct
    {
        int EtatContrat;
        QString Validation;
        std::function<void(const QString &)> Action;
        QString Periode, Message;
    } cas[] = {
        {40,
         {},
         valider,
         u"202407"_s,
         u"Validation du bulletin impossible : le contrat est à l'état 40 au lieu de 140 pour la période "
         "07/2024."_s},
        {40,
         {},
         valider,
         u"202405"_s,
         u"Validation du bulletin impossible : seuls les bulletins de la période en cours (06/2024) et de "
         "la suivante le permettent, pas ceux de 05/2024."_s},
        {10,
         {},
         valider,
         u"202406"_s,
         u"Validation du bulletin impossible : le contrat est à l'état 10 au lieu de 40 pour la période "
         "06/2024."_s},
        {40, u"20240628"_s, devalider, u"202406"_s,
         u"Dévalidation du bulletin impossible : le contrat est à l'état 40 au lieu de 100 pour la période "
         "06/2024."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Message.toStdString());
        Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = %1 WHERE CTT_ID = %2"_s.arg(c.EtatContrat).arg(ctt));
        Dos(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = %1, DSB_DATE_BUL_VALIDATION = '%2' "
            "WHERE BUL_ID = %3"_s.arg(c.Validation.isEmpty() ? 4 : 5)
                .arg(c.Validation)
                .arg(FBulletin));
        const QString avant = Etat(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION"_s);
        try {
            c.Action(c.Periode);
            ADD_FAILURE() << "nothing said";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(Lire(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = %1"_s.arg(ctt)),
                  QString::number(c.EtatContrat));
        EXPECT_EQ(Etat(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION"_s), avant);
    }
    EXPECT_TRUE(Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}}).isEmpty());
}

TEST_F(CycleBulletins, ValiderUnEtablissement)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab);
    // Contract A, not calculated, is left as it is.
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    EXPECT_EQ(Lire(u"SELECT GROUP_CONCAT(CTT_I_ETAT ORDER BY CTT_ID) FROM CONTRAT"_s), u"10,100"_s);
    EXPECT_EQ(Etat(u"DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION"_s),
              u"5|%1|%1"_s.arg(Aujourdhui()));
    EXPECT_NE(Lire(u"SELECT DAA_ID FROM BULLETIN WHERE BUL_ID = %1"_s.arg(FBulletin)).toLongLong(), 0);
    EXPECT_EQ(Chercher({{u"TYPEDOC"_s, u"BULLETINS ETAB"_s}, {u"ETAB"_s, QString::number(etab)}}).size(), 1);
    EXPECT_EQ(
        Lire(u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE ETAB_ID = %1 AND DSD_PERIODE = '202406'"_s
                 .arg(etab)),
        u"1"_s);
}

TEST_F(CycleBulletins, ValiderLeBulletinAffiche)
{
    Plan(u"PEBU"_s);
    auto g = TGestionEditionBulletin::GenererBulletins(C, Adresse, int(FDonnees.Etab), u"202406"_s,
                                                       int(FDonnees.ContratB), 0);
    TGestionEditionBulletin *averti = nullptr;
    g->SurValidation = [&](TGestionEditionBulletin *Sender) { averti = Sender; };
    g->ValiderBulletin(int(FBulletin));
    EXPECT_EQ(averti, g.get());
    EXPECT_TRUE(g->BulletinValide(int(FBulletin)));
    EXPECT_EQ(Lire(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = %1"_s.arg(FDonnees.ContratB)), u"100"_s);
    EXPECT_EQ(Etat(u"DSB_I_BUL_ETAT"_s), u"5"_s);
}

TEST_F(CycleBulletins, SansPlanDeClassementRienNeChangeEtLeMessageLeDit)
{
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    try {
        TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
        ADD_FAILURE() << "validated without filing plan";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  u"Validation du bulletin impossible: Veuillez paramétrer un plan de classement GED."_s);
    }
    EXPECT_EQ(Lire(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = %1"_s.arg(ctt)), u"40"_s);
    try {
        TGestionEditionBulletin::GenererBulletins(C, Adresse, etab, u"202406"_s, ctt, 0, true);
        ADD_FAILURE() << "filed without filing plan";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Erreur lors de l'édition des bulletins : \r\n Stockage des bulletins en GED "
                               "impossible: Veuillez paramétrer un plan de classement GED."_s);
    }
    EXPECT_EQ(Lire(u"SELECT DAA_ID FROM BULLETIN WHERE BUL_ID = %1"_s.arg(FBulletin)), u"0"_s);
    EXPECT_EQ(Etat(u"DSB_I_BUL_ETAT"_s), u"4"_s);
}

TEST_F(CycleBulletins, DiffusionMarquesEtRequetes)
{
    // The distribution stamp follows the row's validation as the filter asks.
    const struct
    {
        QString Validation;
        bool VerifValidation;
        bool Tamponne;
    } cas[] = {{QString(), false, true},
               {QString(), true, false},
               {u"20240630"_s, true, true},
               {u"20240630"_s, false, false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Validation.toStdString() + (c.VerifValidation ? " verif" : ""));
        Dos(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_DATE_BUL_VALIDATION = '%1', DSB_DATE_BUL_DIFFUSION "
            u"= '' "
            "WHERE BUL_ID = %2"_s.arg(c.Validation)
                .arg(FBulletin));
        TGestionBulletin::Diffuser(C.Modeles, int(FBulletin), c.VerifValidation, true);
        EXPECT_EQ(Etat(u"DSB_DATE_BUL_DIFFUSION"_s), c.Tamponne ? Aujourdhui() : QString());
    }

    const QString dsb =
        Lire(u"SELECT DSB_ID FROM DONNEES_SUPERVISEUR_BULLETIN WHERE BUL_ID = %1"_s.arg(FBulletin));
    TGestionBulletin::VirerListe(FCode, {});
    EXPECT_EQ(Etat(u"DSB_DATE_BUL_VIREMENT"_s), QString());
    TGestionBulletin::VirerListe(FCode, {dsb.toInt()});
    EXPECT_EQ(Etat(u"DSB_DATE_BUL_VIREMENT"_s), Aujourdhui());

    // Seen marks: the establishment's only on rows that have a payslip; not seen on every row.
    Dos(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID) VALUES ('202406', %1, 0)"_s
            .arg(FDonnees.ContratA));
    const auto vus = [&] {
        return Lire(
            u"SELECT GROUP_CONCAT(DSB_B_BUL_VU ORDER BY CTT_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
            "DSB_PERIODE = '202406'"_s);
    };
    TGestionBulletin::BulletinEtabVu(FCode, u"202406"_s, int(FDonnees.Etab));
    EXPECT_EQ(vus(), u"0,1"_s);
    TGestionBulletin::BulletinVu(FCode, u"202406"_s, int(FDonnees.ContratA));
    EXPECT_EQ(vus(), u"1,1"_s);
    TGestionBulletin::BulletinNonVu(FCode, u"202406"_s, QString::number(FDonnees.ContratB));
    EXPECT_EQ(vus(), u"1,0"_s);
    TGestionBulletin::BulletinEtabNonVu(FCode, u"202406"_s, int(FDonnees.Etab));
    EXPECT_EQ(vus(), u"0,0"_s);

    // Any state but 0 counts as work on the contract; an establishment without rows counts as validated.
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    EXPECT_TRUE(TGestionBulletin::EstContratValide(FCode, int(FDonnees.ContratA)));
    EXPECT_FALSE(TGestionBulletin::EstContratValide(FCode, 999999));
    EXPECT_FALSE(TGestionBulletin::EstEtabValide(FCode, u"202406"_s, int(FDonnees.Etab)));
    EXPECT_TRUE(TGestionBulletin::EstEtabValide(FCode, u"209912"_s, int(FDonnees.Etab)));
    EXPECT_TRUE(TGestionBulletin::PossedeEnregValider(FCode, u"202406"_s, int(FDonnees.Etab)));
    Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_NB_BUL_CALCULER) VALUES (%1, '202407', 2)"_s
            .arg(Adresse));
    EXPECT_EQ(TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(Adresse, u"202407"_s), 1);
    EXPECT_EQ(TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(Adresse, u"202408"_s), 0);
}

TEST_F(CycleBulletins, DocumentsDeSortieEtCourrierDeReprise)
{
    const qint64 ctt = FDonnees.ContratB;
    Sortant();
    // The settlement family holds 100, 1200 and 9000; 19 is added and never detailed; 10 is no member.
    FDonnees.Commune->ExecuterSQL(
        u"INSERT INTO FAMILLE_RUBRIQUE (RUB_ID, FAM_CODE, FR_VALEUR) VALUES (19, 'SOLDE_DE_TOUT_COMPTE', '')"_s);
    const auto ligne = [&](int Rub, const QString &Libelle, double Mt1, double Mt2, double Mt3, double Mt7) {
        Dos(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
            u"LB_R_MT_7) "
            "VALUES (%1, %2, '%3', %4, %5, %6, %7)"_s.arg(FBulletin)
                .arg(Rub)
                .arg(Libelle)
                .arg(Mt1)
                .arg(Mt2)
                .arg(Mt3)
                .arg(Mt7));
    };
    ligne(10, u"Prime hors famille"_s, 0, 0, 40, 0);
    ligne(19, u"Acompte"_s, 0, 0, 30, 0);
    ligne(100, u"Salaire de base"_s, 0, 0, 1950.5, 0);
    ligne(1200, u"Prime nulle"_s, 0, 0, 0, 0);
    ligne(9008, u"Bascule"_s, 0, 0, 0, 3);
    ligne(9953, u"Congés N-1"_s, 10, 4, 0, 0);
    ligne(9963, u"Congés N"_s, 5, 1.5, 0, 0);
    // The leave left paid; the net paid is the pay and the compensation less 204.24 of deductions.
    ligne(1611, u"Indemnité compensatrice"_s, 6, 92.29, 553.74, 0);
    Dos(u"UPDATE LIGNE_BULLETIN SET LB_R_MT_7 = 2300 WHERE RUB_ID = 9950 AND BUL_ID = %1"_s.arg(FBulletin));
    // Two events of the period: the later one's kind does not call for a letter in this establishment, the
    // earlier one's does through the common reasons.
    Dos(u"INSERT INTO EVENEMENTS (CTT_ID, ET_CODE, EVTS_DATE_FIN) VALUES (%1, '01', '20240625'), (%1, '02', "
        "'20240610')"_s.arg(ctt));
    Dos(u"INSERT INTO MOTIF_EVT_COURRIER (ET_CODE, ETAB_ID, MEC_B_DECLENCHE_COURRIER) VALUES ('01', %1, 0)"_s
            .arg(FDonnees.Etab));
    FDonnees.Commune->ExecuterSQL(
        u"INSERT INTO MOTIF_EVT_COURRIER (ET_CODE, MEC_B_DECLENCHE_COURRIER) VALUES ('01', 1), ('02', 1)"_s);

    QString copie;
    {
        auto g = TGestionEditionBulletin::GenererBulletins(C, Adresse, int(FDonnees.Etab), u"202406"_s,
                                                           int(ctt), 0);
        ASSERT_EQ(g->Groupes().size(), 1u);
        const auto &docs = g->Groupes()[0]->DocumentsCMT();
        ASSERT_EQ(docs.size(), 3u);
        TEditionCMT *certificat = docs[0];
        TEditionCMT *solde = docs[1];
        TEditionCMT *lettre = docs[2];
        // End reason "035": the certificate without portability.
        EXPECT_EQ(certificat->TypeDeCMT, TTMonCMT::CertificatTravailSansPorta);
        EXPECT_TRUE(certificat->FichierCMT.endsWith(u"Modele_Certificat_Sans_Portabilite.cmt"_s));
        EXPECT_EQ(certificat->Libelle(), u"Certificat de travail"_s);
        EXPECT_EQ(certificat->Texte(u"SIGN_NOM_PRENOM"_s), u"Claire Martin"_s);
        EXPECT_EQ(certificat->Texte(u"DATE_FIN_CONTRAT"_s), u"20/06/2024"_s);
        EXPECT_EQ(certificat->Texte(u"LIBELLE_CONTRAT"_s), u"Vendeur"_s);
        copie = certificat->FichierCMT;
        EXPECT_TRUE(QFile::exists(copie));

        EXPECT_EQ(solde->Texte(u"DETAIL_NET_1"_s), u"Salaire de base"_s);
        // The amount as the receipt's reader writes it, in French form.
        EXPECT_EQ(solde->Texte(u"MONTANT_NET_1"_s), u"1 950,50"_s);
        // Items outside the family, nil or 19 are not detailed; the detail ends on the deductions, so
        // that it adds up to the net paid the receipt acknowledges: 1950.50 + 553.74 - 204.24 = 2300.
        EXPECT_EQ(solde->Texte(u"DETAIL_NET_2"_s), u"Indemnité compensatrice"_s);
        EXPECT_EQ(solde->Texte(u"MONTANT_NET_2"_s), u"553,74"_s);
        EXPECT_EQ(solde->Texte(u"DETAIL_NET_3"_s), u"Cotisations et retenues salariales"_s);
        EXPECT_EQ(solde->Texte(u"MONTANT_NET_3"_s), u"-204,24"_s);
        // An unused slot stays empty.
        EXPECT_EQ(solde->Texte(u"DETAIL_NET_4"_s), QString());
        EXPECT_EQ(solde->Texte(u"MONTANT_NET_12"_s), QString());
        EXPECT_TRUE(solde->Texte(u"SOMME_X_LETTRE"_s).startsWith(u"Deux mille trois cent"_s));

        EXPECT_EQ(lettre->Libelle(), u"Courrier de reprise du 30062024"_s);
        EXPECT_EQ(lettre->Texte(u"EVTS_DATE_FIN"_s), u"10/06/2024"_s);
        EXPECT_EQ(lettre->Texte(u"SAL_CIVILITE"_s), u"Monsieur"_s);
        EXPECT_EQ(lettre->Texte(u"JOUR_BASCULE_M1"_s), u"28/02/2025"_s);
        EXPECT_EQ(lettre->Texte(u"DATE_REPORT"_s), u"01/10/2025"_s);
        EXPECT_EQ(lettre->Texte(u"SIRET"_s), u" "_s);
        EXPECT_EQ(lettre->Texte(u"COMPLEMENT_QUALITE_SIGNATAIRE"_s), u"Siège"_s);
        EXPECT_EQ(lettre->PlanClassCode(), u"PECR"_s);

        // Each document prints its model with the merged values, no code left as it stands.
        const struct
        {
            TEditionCMT *Document;
            QStringList Textes;
        } impressions[] = {
            {certificat,
             {u"CERTIFICAT DE TRAVAIL"_s, u"Claire Martin, Gérante"_s, u"1 rue de la Paix"_s,
              u"75001 Paris"_s, u"Jean DUPONT"_s, u"3 rue Haute"_s, u"69001 Lyon"_s, u"au 20/06/2024"_s,
              u"Vendeur"_s}},
            {solde,
             {u"REÇU POUR SOLDE DE TOUT COMPTE"_s, u"Salaire de base"_s, u"1 950,50"_s, u"Jean DUPONT"_s,
              u"Cotisations et retenues salariales"_s, u"-204,24"_s}},
            {lettre,
             {u"COURRIER DE REPRISE"_s, u"1 rue de la Paix"_s, u"Monsieur Jean DUPONT"_s, u"3 rue Haute"_s,
              u"10/06/2024"_s, u"28/02/2025"_s}},
        };
        for (const auto &i : impressions) {
            const QString pdf = FDossier.filePath(i.Document->Libelle() + u".pdf"_s);
            EditionsPDF::ImprimerPDF(*i.Document, pdf);
            const QString texte = TextePDF(pdf);
            for (const QString &t : i.Textes)
                EXPECT_TRUE(texte.contains(t)) << t.toStdString() << "\n" << texte.toStdString();
            EXPECT_FALSE(texte.contains(u"TEXTE;"_s) || texte.contains(u"MONTANT;"_s)) << texte.toStdString();
        }
    }
    // The models' working copies go with the production.
    EXPECT_FALSE(QFile::exists(copie));

    // A filed run files the letter too, under the letter's plan.
    Plan(u"PEBU"_s);
    Plan(u"PECR"_s);
    TGestionEditionBulletin::GenererBulletins(C, Adresse, int(FDonnees.Etab), u"202406"_s, int(ctt), 0, true);
    const QStringList tous = Chercher({});
    QStringList noms;
    for (const QString &id : tous)
        noms << FFrontal.RecupererQELDocument(id.toLongLong(), FCode).DocNom;
    EXPECT_TRUE(noms.contains(u"E1 00042 DUPONT Courrier de reprise du 30062024.pdf"_s))
        << noms.join(u" / "_s).toStdString();
}

// A leaver's documents whose merge values are empty (no signatory, no address): the PDF files hold
// no code, and the user is told which values are missing, once per request, the settlement's unused
// slots aside.
TEST_F(CycleBulletins, ValeursAbsentesImprimeesVidesEtSignalees)
{
    const qint64 ctt = FDonnees.ContratB;
    Dos(u"UPDATE CONTRAT SET CTT_MOTIF_FIN = '035', CTT_DATE_SORTIE = '20240620' WHERE CTT_ID = %1"_s.arg(
        ctt));
    QStringList messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    const auto retour = qScopeGuard([] { Hooks::DefinirMessageOK({}); });
    auto g =
        TGestionEditionBulletin::GenererBulletins(C, Adresse, int(FDonnees.Etab), u"202406"_s, int(ctt), 0);
    ASSERT_EQ(g->Groupes().size(), 1u);
    const auto &docs = g->Groupes()[0]->DocumentsCMT();
    ASSERT_GE(docs.size(), 2u);
    EXPECT_TRUE(messages.isEmpty()) << "nothing printed yet";
    const struct
    {
        TEditionCMT *Document;
        QStringList Manquantes;
    } cas[] = {
        {docs[0], {u"ETAB_ADRESSE"_s, u"SIGN_NOM_PRENOM"_s, u"SIGN_QUALITE"_s, u"SAL_ADRESSE"_s}},
        {docs[1], {u"ETAB_ADRESSE"_s, u"SAL_ADRESSE"_s}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Document->Libelle().toStdString());
        messages.clear();
        const QString pdf = FDossier.filePath(c.Document->Libelle() + u".pdf"_s);
        EditionsPDF::ImprimerPDF(*c.Document, pdf);
        const QString texte = TextePDF(pdf);
        ASSERT_FALSE(texte.isEmpty());
        for (const QString &code :
             {u"TEXTE;"_s, u"MONTANT;"_s, u"ETAB_ADRESSE"_s, u"SIGN_NOM_PRENOM"_s, u"DETAIL_NET"_s})
            EXPECT_FALSE(texte.contains(code)) << code.toStdString() << "\n" << texte.toStdString();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(
            messages[0].contains(g->Groupes()[0]->Libelle() + u" - "_s + c.Document->Libelle() + u" : "_s))
            << messages[0].toStdString();
        for (const QString &code : c.Manquantes)
            EXPECT_TRUE(messages[0].contains(code)) << code.toStdString() << "\n"
                                                    << messages[0].toStdString();
        EXPECT_FALSE(messages[0].contains(u"DETAIL_NET"_s) || messages[0].contains(u"MONTANT_NET"_s));
        EXPECT_EQ(c.Document->ValeursManquantes().size(), messages[0].count(u", "_s) + 1);
    }

    // A filed run tells once, for every document it gave out.
    Plan(u"PEBU"_s);
    messages.clear();
    TGestionEditionBulletin::GenererBulletins(C, Adresse, int(FDonnees.Etab), u"202406"_s, int(ctt), 0, true);
    ASSERT_EQ(messages.size(), 1) << messages.join(u"\n"_s).toStdString();
    EXPECT_TRUE(messages[0].contains(docs[0]->Libelle()) && messages[0].contains(docs[1]->Libelle()))
        << messages[0].toStdString();
}

// Validating an establishment where two employees leave files each one's re-employment letter under
// its own employee and contract, and a validation that fails afterwards takes the letters out again.
TEST_F(CycleBulletins, ValiderUnEtablissementClasseLeCourrierDeRepriseDeChaqueSalarie)
{
    Plan(u"PEBU"_s);
    Plan(u"PECR"_s);
    const int etab = int(FDonnees.Etab);
    Sortant();
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    Dos(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('00043', 'MARTIN', "
        "'Claire')"_s);
    const QString sal = Lire(u"SELECT MAX(SAL_ID) FROM SALARIE"_s);
    Dos(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_MOTIF_FIN, CTT_I_ETAT) "
        "VALUES (%1, %2, '20230101', '20240615', '059', 40)"_s.arg(sal)
            .arg(etab));
    const qint64 cttMartin = Lire(u"SELECT MAX(CTT_ID) FROM CONTRAT"_s).toLongLong();
    {
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
        BulletinsDemo::BulletinDeLignes(dossier, cttMartin, u"202406"_s, 4);
    }
    Dos(u"INSERT INTO EVENEMENTS (CTT_ID, ET_CODE, EVTS_DATE_FIN) VALUES (%1, '02', '20240610'), (%2, '02', "
        "'20240612')"_s.arg(FDonnees.ContratB)
            .arg(cttMartin));
    FDonnees.Commune->ExecuterSQL(
        u"INSERT INTO MOTIF_EVT_COURRIER (ET_CODE, MEC_B_DECLENCHE_COURRIER) VALUES ('02', 1)"_s);

    TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    const struct
    {
        QString Nom;
        qint64 Ctt;
        QString Matricule;
    } attendus[] = {
        {u"E1 00042 DUPONT Courrier de reprise du 30062024.pdf"_s, FDonnees.ContratB, u"00042"_s},
        {u"E1 00043 MARTIN Courrier de reprise du 30062024.pdf"_s, cttMartin, u"00043"_s},
    };
    QStringList lettres;
    for (const QString &id : Chercher({})) {
        const QString nom = FFrontal.RecupererQELDocument(id.toLongLong(), FCode).DocNom;
        if (!nom.contains(u"Courrier de reprise"_s))
            continue;
        lettres << nom;
        for (const auto &a : attendus)
            if (nom == a.Nom) {
                EXPECT_EQ(Critere(id, u"CTTQELPAIE"_s), QString::number(a.Ctt)) << nom.toStdString();
                EXPECT_TRUE(Critere(id, u"EMPLOYE"_s).endsWith(a.Matricule)) << nom.toStdString();
                EXPECT_EQ(Critere(id, u"PERIODE"_s), u"06/2024"_s);
            }
    }
    lettres.sort();
    EXPECT_EQ(lettres, (QStringList{attendus[0].Nom, attendus[1].Nom}));

    // Validated again after a way back, with a store that refuses the establishment's summary: the
    // run's letters leave the store with its payslips.
    TGestionBulletin::DevaliderEtab(C.Modeles, Adresse, u"202406"_s, etab);
    for (const QString &id : Chercher({}))
        FFrontal.SupprimerDocumentGed(id.toLongLong(), FCode);
    TGedDefaillante defaillante(*FGed);
    defaillante.AvantDiffusion = [] { throw Exception(u"La GED refuse la diffusion."_s); };
    C.Modeles.Ged = &defaillante;
    EXPECT_THROW(TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false), Exception);
    C.Modeles.Ged = FGed.get();
    EXPECT_TRUE(NomsStockes().filter(u"Courrier de reprise"_s).isEmpty())
        << NomsStockes().join(u" / "_s).toStdString();
}

// The rows the ways back and the validations change, one text: the contract's state, its row of the
// period (state, validation, distribution, transfer, payslip, seen) and how many payslips it has in the
// month.
QString EtatContrat(TQELPaieDatabase &Base, qint64 Ctt)
{
    auto q = Base.CreerQuery(
        u"SELECT CONCAT_WS('|', c.CTT_I_ETAT, d.DSB_I_BUL_ETAT, COALESCE(d.DSB_DATE_BUL_VALIDATION, '-'), "
        "COALESCE(d.DSB_DATE_BUL_DIFFUSION, '-'), COALESCE(d.DSB_DATE_BUL_VIREMENT, '-'), d.BUL_ID <> 0, "
        "d.DSB_B_BUL_VU, (SELECT COUNT(*) FROM BULLETIN b WHERE b.CTT_ID = c.CTT_ID AND b.BUL_DATE_DEB LIKE "
        "'202406%')) FROM CONTRAT c JOIN "
        "DONNEES_SUPERVISEUR_BULLETIN d ON d.CTT_ID = c.CTT_ID AND d.DSB_PERIODE = '202406' WHERE c.CTT_ID = :CTT"_s,
        {{u"CTT"_s, Ctt}});
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}
#define ETAT_CONTRAT_B() EtatContrat(*FDonnees.Dossier, FDonnees.ContratB)

// A second employee's contract in the establishment, with a calculated June 2024 payslip; the contract
// at Etat.
qint64 AutreSalarie(DonneesDemo::TDonnees &Donnees, int Etat)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(Donnees.Bases.Dossier.Parametres());
    dossier.Executer(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('00043', "
                     "'MARTIN', 'Claire')"_s);
    const qint64 salarie = dossier.DernierIdInsere();
    dossier.Executer(
        u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_NATURE_CONTRAT, CTT_I_ETAT) "
        "VALUES (%1, %2, '20230101', '01', %3)"_s.arg(salarie)
            .arg(Donnees.Etab)
            .arg(Etat));
    const qint64 contrat = dossier.DernierIdInsere();
    BulletinsDemo::BulletinDeLignes(dossier, contrat, u"202406"_s, 4);
    return contrat;
}

// A calculated payslip whose contract is not calculated (at entry, as a month's close leaves it) is left
// out of the establishment's validation: the others are validated and filed, it keeps no document, the
// establishment's summary waits for it, and the run names it with the reason.
TEST_F(CycleBulletins, ValiderUnEtablissementNommeLeBulletinQuIlNeValidePas)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab);
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    const qint64 martin = AutreSalarie(FDonnees, 0);

    const QString compteRendu = TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    EXPECT_EQ(ETAT_CONTRAT_B(), u"100|5|%1|%1||1|0|1"_s.arg(Aujourdhui()));
    EXPECT_EQ(EtatContrat(*FDonnees.Dossier, martin), u"0|4||||1|0|1"_s);
    EXPECT_EQ(compteRendu,
              QString{u"1 bulletin(s) de l'établissement non validé(s) :\r\n00043 MARTIN Claire : "
                      "Validation du bulletin impossible : le contrat est à l'état 0 au lieu de 40 "
                      "pour la période 06/2024."_s});
    EXPECT_FALSE(Chercher({{u"CTTQELPAIE"_s, QString::number(FDonnees.ContratB)}}).isEmpty());
    EXPECT_TRUE(Chercher({{u"CTTQELPAIE"_s, QString::number(martin)}}).isEmpty());
    EXPECT_EQ(Lire(u"SELECT DAA_ID FROM BULLETIN WHERE CTT_ID = %1"_s.arg(martin)).toLongLong(), 0);
    EXPECT_TRUE(Chercher({{u"TYPEDOC"_s, u"BULLETINS ETAB"_s}}).isEmpty());

    // Asked again, with nothing left it may validate: it says so again and files nothing more.
    const int documents = Chercher({}).size();
    EXPECT_EQ(TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false), compteRendu);
    EXPECT_EQ(Chercher({}).size(), documents);
    EXPECT_EQ(EtatContrat(*FDonnees.Dossier, martin), u"0|4||||1|0|1"_s);
}

// Two months at once in one establishment: a validation of one month moves only the contracts whose
// payslip of that month it validates. June's leaves contract A, whose July payslip is calculated (140),
// as it is; July's leaves MARTIN, whose June payslip is calculated and not validated (40), with no
// document and no validation, so that June's validation of it still works.
TEST_F(CycleBulletins, UneValidationNeTouchePasLeBulletinDeLAutreMois)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab);
    const auto etat = [this](qint64 Ctt) {
        return Lire(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = %1"_s.arg(Ctt));
    };
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 140 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    EXPECT_EQ(etat(FDonnees.ContratB), u"100"_s);
    EXPECT_EQ(etat(FDonnees.ContratA), u"140"_s);

    // B's July payslip calculated (140); MARTIN's June one calculated only (40).
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 140 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratB));
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 0 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    const qint64 martin = AutreSalarie(FDonnees, 40);
    {
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
        BulletinsDemo::BulletinDeLignes(dossier, FDonnees.ContratB, u"202407"_s, 4);
    }
    const QString compteRendu = TGestionBulletin::ValiderEtab(C, u"202407"_s, etab, Adresse, false);
    EXPECT_FALSE(compteRendu.contains(u"MARTIN"_s)) << compteRendu.toStdString();
    EXPECT_EQ(etat(FDonnees.ContratB), u"200"_s);
    EXPECT_EQ(Lire(u"SELECT CONCAT_WS('|', DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION) FROM "
                   "DONNEES_SUPERVISEUR_BULLETIN WHERE CTT_ID = %1 AND DSB_PERIODE = '202407'"_s.arg(
                       FDonnees.ContratB)),
              u"5|%1"_s.arg(Aujourdhui()));
    EXPECT_EQ(EtatContrat(*FDonnees.Dossier, martin), u"40|4||||1|0|1"_s);
    EXPECT_TRUE(Chercher({{u"CTTQELPAIE"_s, QString::number(martin)}}).isEmpty());

    TGestionBulletin::ValiderContrat(C, Adresse, etab, int(martin), u"202406"_s, false);
    EXPECT_EQ(EtatContrat(*FDonnees.Dossier, martin), u"100|5|%1|%1||1|0|1"_s.arg(Aujourdhui()));
}

// The establishment's monthly DSN after a validation: asked again with nothing new to validate, a built
// declaration stays as it is; with new payslips validated, a declaration built but not generated is
// built again in its place (removed first); an accepted declaration is replaced by an "annule et
// remplace" only once the user agrees.
TEST_F(CycleBulletins, UneValidationNeRemplaceQueLaDsnAccepteeEtSurAccord)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab);
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    const qint64 martin = AutreSalarie(FDonnees, 10);
    QList<qint64> supprimees;
    TGestionDSD::DefinirSuppressionDsn([&](const QString &, const QString &, qint64 IdDsn, qint64,
                                           const QString &) { supprimees << IdDsn; });
    QStringList questions;
    int reponse = mrNo;
    Hooks::DefinirQuestion([&](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int) {
        questions << Texte;
        return reponse;
    });
    const auto retour = qScopeGuard([] {
        TGestionDSD::DefinirSuppressionDsn({});
        Hooks::DefinirQuestion({});
    });
    // As the dashboard does it: the question first, then the validation with its answer.
    const auto valider = [&] {
        const bool remplacer =
            TGestionBulletin::ConfirmerRemplacementDsn(*FDonnees.Dossier, FCode, u"202406"_s, etab, 0);
        return TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false, remplacer);
    };
    // The monthly records: type, state and the declaration replaced, in order.
    const auto mensuelles = [&] {
        return Lire(
            u"SELECT GROUP_CONCAT(CONCAT(DSD_TYPE, ':', DSD_I_ETAT, ':', DSN_LIEE_ID) ORDER BY DSD_ID) "
            "FROM DONNEES_SUPERVISEUR_DSN WHERE ETAB_ID = %1 AND DSD_PERIODE = '202406' AND CTT_ID = "
            "0"_s.arg(etab));
    };
    const auto batir = [&](int Etat, int Dsn) {
        Dos(u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = %1, DSN_ID = %2 WHERE DSD_ID = (SELECT "
            u"MAX(DSD_ID) "
            "FROM (SELECT DSD_ID FROM DONNEES_SUPERVISEUR_DSN) t)"_s.arg(Etat)
                .arg(Dsn));
    };

    valider();
    ASSERT_EQ(mensuelles(), u"01:10:0"_s);
    batir(30, 900);
    valider();
    EXPECT_EQ(mensuelles(), u"01:30:0"_s);

    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 40 WHERE CTT_ID = %1"_s.arg(martin));
    valider();
    EXPECT_EQ(supprimees, QList<qint64>{900});
    EXPECT_EQ(mensuelles(), u"01:10:0"_s);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u" / "_s).toStdString();

    batir(120, 901);
    TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202406"_s, QString::number(martin));
    valider();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(u"une annule et remplace va être créée"_s));
    EXPECT_EQ(mensuelles(), u"01:120:0"_s);
    EXPECT_EQ(EtatContrat(*FDonnees.Dossier, martin).left(5), u"100|5"_s);

    reponse = mrYes;
    TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202406"_s, QString::number(martin));
    valider();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(mensuelles(), u"01:120:0,03:10:901"_s);
    EXPECT_EQ(supprimees, QList<qint64>{900});
}

// The question before an "annule et remplace" in the program's own box: Enter, as a user who does not
// read it answers, keeps the accepted declaration; only a click on "Oui" replaces it.
TEST_F(CycleBulletins, EntreeGardeLaDsnAcceptee)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab);
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    Dos(u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSD_I_ETAT = 120, DSN_ID = 901 WHERE ETAB_ID = %1 AND "
        "DSD_PERIODE = '202406' AND CTT_ID = 0"_s.arg(etab));
    const BoitesProgrammeEssai::TBoitesProgramme boites;
    for (const auto &[touche, bouton, remplacer] :
         {std::tuple{Qt::Key_Return, QString(), false}, std::tuple{Qt::Key_unknown, u"&Oui"_s, true}}) {
        BoitesProgrammeEssai::TRegardBoites regard(touche, bouton);
        EXPECT_EQ(TGestionBulletin::ConfirmerRemplacementDsn(*FDonnees.Dossier, FCode, u"202406"_s, etab, 0),
                  remplacer);
        ASSERT_EQ(regard.Textes().size(), 1) << regard.Textes().join(u" / "_s).toStdString();
        EXPECT_TRUE(regard.Textes().first().contains(u"une annule et remplace va être créée"_s))
            << regard.Textes().first().toStdString();
        EXPECT_EQ(regard.Defaut(), u"&Non"_s);
    }
}

TEST_F(CycleBulletins, DevaliderRetireLesDocumentsEtGardeLeBulletin)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    const QString jour = Aujourdhui();
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    Dos(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_B_BUL_VU = 1, DSB_DATE_BUL_VIREMENT = '%1'"_s.arg(
        jour));
    ASSERT_EQ(ETAT_CONTRAT_B(), u"100|5|%1|%1|%1|1|1|1"_s.arg(jour));
    ASSERT_FALSE(Chercher({{u"PERIODE"_s, u"06/2024"_s}}).isEmpty());

    // Not devalidated for the next period, nor from 40: nothing moves.
    TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202407"_s, QString::number(ctt));
    EXPECT_EQ(ETAT_CONTRAT_B(), u"100|5|%1|%1|%1|1|1|1"_s.arg(jour));
    // The payslip stays with its seen mark; its dates go, and so do its documents and the summary.
    TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202406"_s, QString::number(ctt));
    EXPECT_EQ(ETAT_CONTRAT_B(), u"40|4||||1|1|1"_s);
    EXPECT_TRUE(Chercher({{u"PERIODE"_s, u"06/2024"_s}}).isEmpty());
    TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202406"_s, QString::number(ctt));
    EXPECT_EQ(ETAT_CONTRAT_B(), u"40|4||||1|1|1"_s);
    // It can be validated again.
    TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    EXPECT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
    // Establishment form: every validated row of the establishment.
    TGestionBulletin::DevaliderEtab(C.Modeles, Adresse, u"202406"_s, etab);
    EXPECT_EQ(ETAT_CONTRAT_B(), u"40|4||||1|1|1"_s);

    // A next-period payslip (200) goes back to 140.
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 200 WHERE CTT_ID = %1"_s.arg(ctt));
    Dos(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT, "
        "DSB_DATE_BUL_VALIDATION) VALUES ('202407', %1, 0, 5, '20240731')"_s.arg(ctt));
    TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202407"_s, QString::number(ctt));
    EXPECT_EQ(Lire(u"SELECT CONCAT_WS('|', c.CTT_I_ETAT, d.DSB_I_BUL_ETAT, d.DSB_DATE_BUL_VALIDATION) FROM "
                   "CONTRAT c JOIN DONNEES_SUPERVISEUR_BULLETIN d ON d.CTT_ID = c.CTT_ID AND d.DSB_PERIODE = "
                   "'202407' WHERE c.CTT_ID = %1"_s.arg(ctt)),
              u"140|4|"_s);
}

TEST_F(CycleBulletins, RecalculerEtRouvrirLaSaisie)
{
    const qint64 ctt = FDonnees.ContratB;
    // What the month's payslip leaves behind: an advance repaid on it (its regularisation period NULL),
    // hours the user changed or not, a regularisation row, a processed event and the RTT follow-up.
    const auto preparer = [&](int Etat) {
        Dos(u"DELETE FROM avance_saisie_salaire"_s);
        Dos(u"INSERT INTO avance_saisie_salaire (CTT_ID, ASS_R_MTT_REMBOURSE) VALUES (%1, 100)"_s.arg(ctt));
        const QString avance = Lire(u"SELECT MAX(ASS_ID) FROM avance_saisie_salaire"_s);
        const QString bul = Lire(u"SELECT MAX(BUL_ID) FROM BULLETIN WHERE CTT_ID = %1"_s.arg(ctt));
        Dos(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_I_TABLE_LIEE, "
            "LB_I_ID_TABLE_LIEE) VALUES (%1, 4500, 'Avance', 30, 1, %2), (%1, 4501, 'Avance bis', 5, 1, %2)"_s
                .arg(bul, avance));
        Dos(u"DELETE FROM HEURES_EFFECTIVES"_s);
        Dos(u"INSERT INTO HEURES_EFFECTIVES (CTT_ID, HEFF_DATE, HEFF_R_HEURES, HEFF_B_MODIFIER) VALUES (%1, "
            "'20240603', 7, 0), (%1, '20240604', 8, 1), (%1, '20240503', 7, 0)"_s.arg(ctt));
        Dos(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_PERIODE_REGUL) "
            u"VALUES "
            "('202406', %1, 0, '202405')"_s.arg(ctt));
        for (const QString &table : {u"EVENEMENTS"_s, u"EVENEMENT_TRAITE"_s, u"RTT_SUIVI"_s})
            Dos(u"DELETE FROM "_s + table);
        Dos(u"INSERT INTO EVENEMENTS (CTT_ID, ET_CODE) VALUES (%1, '01')"_s.arg(ctt));
        Dos(u"INSERT INTO EVENEMENT_TRAITE (EVTS_ID, ETR_DATE_DEB, ETR_I_PERIODE) VALUES ((SELECT "
            u"MAX(EVTS_ID) "
            "FROM EVENEMENTS), '20240515', '06'), ((SELECT MAX(EVTS_ID) FROM EVENEMENTS), '20240301', '06')"_s);
        Dos(u"INSERT INTO RTT_SUIVI (CTT_ID, RS_PERIODE) VALUES (%1, '202406'), (%1, '202405')"_s.arg(ctt));
        Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = %1, CTT_DATE_SORTIE = '' WHERE CTT_ID = %2"_s.arg(Etat).arg(
            ctt));
        Dos(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_B_BUL_VU = 1 WHERE CTT_ID = %1"_s.arg(ctt));
    };
    const auto restes = [&] {
        return Lire(
            u"SELECT CONCAT_WS('|', (SELECT ASS_R_MTT_REMBOURSE FROM avance_saisie_salaire), "
            "(SELECT GROUP_CONCAT(HEFF_DATE ORDER BY HEFF_DATE) FROM HEURES_EFFECTIVES), (SELECT COUNT(*) "
            "FROM DONNEES_SUPERVISEUR_BULLETIN WHERE DSB_PERIODE_REGUL <> ''), (SELECT "
            "GROUP_CONCAT(ETR_DATE_DEB) FROM EVENEMENT_TRAITE), (SELECT GROUP_CONCAT(RS_PERIODE) FROM "
            "RTT_SUIVI), (SELECT COUNT(*) FROM LIGNE_BULLETIN WHERE LB_I_TABLE_LIEE = 1))"_s);
    };
    const auto progression = [&] {
        auto q = FDonnees.Superviseur->CreerQuery(
            u"SELECT AD_BULLETIN_A_CALCULER FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_PERIODE = "
            "'202406'"_s.arg(Adresse));
        return q->Fields(0)->AsBoolean() ? 1 : 0;
    };

    // Recalculation: the payslip and its lines go, the advance gets its two lines back once, the hours
    // stay, the contract is to be calculated and the progress row asks for a calculation.
    preparer(40);
    TGestionBulletin::RecalculContrat(C.Modeles, u"202406"_s, QString::number(ctt), Adresse);
    EXPECT_EQ(ETAT_CONTRAT_B(), u"10|0||||0|0|0"_s);
    EXPECT_EQ(restes(), u"135|20240503,20240603,20240604|0|20240301|202405|0"_s);
    EXPECT_EQ(progression(), 1);
    TGestionBulletin::RecalculContrat(C.Modeles, u"202406"_s, QString::number(ctt), Adresse);
    EXPECT_EQ(restes().left(4), u"135|"_s) << "the advance is given back once";

    // Reopening the input: the hours of the month the user did not change go too; a next-period state
    // falls back to 100.
    const struct
    {
        int Avant;
        QString Apres;
    } reouvertures[] = {{40, u"0"_s}, {140, u"100"_s}, {200, u"100"_s}};
    for (const auto &r : reouvertures) {
        SCOPED_TRACE(r.Avant);
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
        BulletinsDemo::BulletinDeLignes(dossier, ctt, u"202406"_s, 2);
        Dos(u"DELETE FROM DONNEES_SUPERVISEUR_BULLETIN WHERE CTT_ID = %1 AND BUL_ID = 0"_s.arg(ctt));
        preparer(r.Avant);
        Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_BULLETIN_A_CALCULER = 0"_s);
        TGestionBulletin::InvaliderContrat(C.Modeles, u"202406"_s, QString::number(ctt));
        EXPECT_EQ(ETAT_CONTRAT_B(), r.Apres + u"|0||||0|0|0"_s);
        EXPECT_EQ(restes(), u"135|20240503,20240604|0|20240301|202405|0"_s);
        EXPECT_EQ(progression(), 0);
    }

    // A contract that left before the month keeps its state; its row is reset all the same.
    TMariaDBConnexion dossier;
    dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
    BulletinsDemo::BulletinDeLignes(dossier, ctt, u"202406"_s, 2);
    Dos(u"DELETE FROM DONNEES_SUPERVISEUR_BULLETIN WHERE CTT_ID = %1 AND BUL_ID = 0"_s.arg(ctt));
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 40, CTT_DATE_SORTIE = '20240531' WHERE CTT_ID = %1"_s.arg(ctt));
    TGestionBulletin::RecalculContrat(C.Modeles, u"202406"_s, QString::number(ctt), Adresse);
    EXPECT_EQ(ETAT_CONTRAT_B(), u"40|0||||0|0|0"_s);

    // An establishment without calculated payslip: the warning, nothing else.
    QStringList messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    TGestionBulletin::RecalculerEtab(C.Modeles, u"202406"_s, int(FDonnees.Etab), Adresse);
    Hooks::DefinirMessageOK({});
    EXPECT_EQ(messages, QStringList{u"Aucun bulletin à recalculer"_s});
    EXPECT_THROW(TGestionBulletin::InvaliderContrat(C.Modeles, u"202406"_s, u"1) OR (1=1"_s), Exception);
}

// A validation that fails half-way leaves the payslip and the DSN tracking rows as they were, and the
// store without the documents of the run.
TEST_F(CycleBulletins, UneValidationQuiEchoueNeLaisseRienAMoitie)
{
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    TGedDefaillante ged(*FGed);
    C.Modeles.Ged = &ged;
    const QString avant = ETAT_CONTRAT_B();
    const auto dsn = [&] { return Lire(u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN"_s); };
    const QString dsnAvant = dsn();
    const auto rienNaChange = [&](const QString &Message) {
        EXPECT_EQ(ETAT_CONTRAT_B(), avant);
        EXPECT_EQ(
            Lire(u"SELECT CONCAT(DAA_ID, '|', BUL_DAA_ID_BUL_CLARIFIE) FROM BULLETIN WHERE BUL_ID = %1"_s.arg(
                FBulletin)),
            u"0|0"_s);
        EXPECT_EQ(dsn(), dsnAvant);
        EXPECT_TRUE(Chercher({{u"PERIODE"_s, u"06/2024"_s}}).isEmpty()) << Message.toStdString();
    };
    // The store refuses the second document of the payslip, once for the contract, once for the
    // establishment: the first one leaves the store.
    for (bool etablissement : {false, true}) {
        SCOPED_TRACE(etablissement);
        ged.Classements = 0;
        ged.Refus = 2;
        try {
            etablissement ? TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false)
                          : TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
            ADD_FAILURE() << "validated with a refused filing";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"La GED refuse le document."_s)) << e.Message().toStdString();
            rienNaChange(e.Message());
        }
    }
    // The transaction fails once the documents are filed: they leave the store too.
    ged.Refus = 0;
    ged.AvantDiffusion = [&] { throw Exception(u"Connexion perdue."_s); };
    try {
        TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
        ADD_FAILURE() << "validated with a failed transaction";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"Connexion perdue."_s)) << e.Message().toStdString();
        rienNaChange(e.Message());
    }
    ged.AvantDiffusion = nullptr;
    // The DSN tracking record cannot be made after the commit: the validation is put back.
    TMariaDBConnexion direct;
    direct.Connecter(FDonnees.Bases.Dossier.Parametres());
    direct.Executer(u"CREATE TRIGGER REFUS_DSN BEFORE INSERT ON DONNEES_SUPERVISEUR_DSN FOR EACH ROW SIGNAL "
                    "SQLSTATE '45000' SET MESSAGE_TEXT = 'Suivi DSN refusé'"_s);
    try {
        TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
        ADD_FAILURE() << "validated without its DSN record";
    } catch (const Exception &e) {
        EXPECT_FALSE(e.Message().contains(u"n'a pas pu être annulée"_s)) << e.Message().toStdString();
    }
    direct.Executer(u"DROP TRIGGER REFUS_DSN"_s);
    rienNaChange(QString());
    // And then it goes through.
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    EXPECT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
}

namespace {

// A copy of tables of a base kept beside them on the server, put back whole (rows and the next
// auto-increment value, so that ids given by a later run are those of the first).
class TCopieTables
{
public:
    TCopieTables(const TMariaDBParametres &Parametres, QStringList Tables, const QString &Suffixe)
        : FParametres(Parametres)
        , FTables(std::move(Tables))
        , FSuffixe(Suffixe)
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(FParametres);
        for (const QString &t : std::as_const(FTables)) {
            cnx.Executer(u"DROP TABLE IF EXISTS %1"_s.arg(Copie(t)));
            cnx.Executer(u"CREATE TABLE %1 LIKE %2"_s.arg(Copie(t), t));
            cnx.Executer(u"INSERT INTO %1 SELECT * FROM %2"_s.arg(Copie(t), t));
        }
    }
    void Remettre() const
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(FParametres);
        cnx.Executer(u"SET FOREIGN_KEY_CHECKS = 0"_s);
        for (const QString &t : FTables) {
            cnx.Executer(u"DELETE FROM %1"_s.arg(t));
            cnx.Executer(u"INSERT INTO %1 SELECT * FROM %2"_s.arg(t, Copie(t)));
        }
        // Setting a table's next id back is a statement on its structure (an exclusive lock on the table
        // and the server's log of such statements written to disk), which cost a quarter of the failure
        // driver's runs when made on every table each time: once the rows are back, only a table whose
        // counter is not the one the first setting back gave (a run took ids from it) is set back again.
        // The setting gives the same counter for the same rows, so the tables end the same either way.
        const QMap<QString, QVariant> compteurs = Compteurs(cnx);
        for (const QString &t : FTables)
            if (FCompteurs.isEmpty() || compteurs.value(t.toUpper()) != FCompteurs.value(t.toUpper()))
                cnx.Executer(u"ALTER TABLE %1 AUTO_INCREMENT = 1"_s.arg(t));
        if (FCompteurs.isEmpty())
            FCompteurs = Compteurs(cnx);
    }
    ConduitePannes::TEmpreintes Empreintes(const QStringList &Ignorees) const
    {
        return ConduitePannes::EmpreintesMariaDB(FParametres, FTables, Ignorees);
    }
    QStringList Verrous() const { return ConduitePannes::VerrousRestes(FParametres, FTables); }

private:
    QString Copie(const QString &Table) const { return u"PANNE_%1_%2"_s.arg(FSuffixe, Table); }
    // The next id of each table of the base, as the server holds it now (read live from its engine).
    static QMap<QString, QVariant> Compteurs(TMariaDBConnexion &Cnx)
    {
        QMap<QString, QVariant> compteurs;
        TMariaDBResultat r(Cnx, u"SELECT UPPER(TABLE_NAME), AUTO_INCREMENT FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = DATABASE()"_s);
        while (r.Suivant())
            compteurs.insert(r.Texte(0), r.Valeur(1));
        return compteurs;
    }
    TMariaDBParametres FParametres;
    QStringList FTables;
    QString FSuffixe;
    // The counters the first setting back gave.
    mutable QMap<QString, QVariant> FCompteurs;
};

// The files under a folder, by path, with their contents.
QMap<QString, QByteArray> LireArbre(const QString &Racine)
{
    QMap<QString, QByteArray> fichiers;
    for (QDirIterator it(Racine, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            fichiers.insert(QDir(Racine).relativeFilePath(f.fileName()), f.readAll());
    }
    return fichiers;
}

void RemettreArbre(const QString &Racine, const QMap<QString, QByteArray> &Fichiers)
{
    for (const QString &nom : LireArbre(Racine).keys())
        if (!Fichiers.contains(nom))
            QFile::remove(QDir(Racine).filePath(nom));
    for (auto it = Fichiers.cbegin(); it != Fichiers.cend(); ++it) {
        QDir().mkpath(QFileInfo(QDir(Racine).filePath(it.key())).path());
        QFile f(QDir(Racine).filePath(it.key()));
        if (f.open(QIODevice::WriteOnly))
            f.write(it.value());
    }
}

} // namespace

// Validation and devalidation of a contract, failed at each statement of every session (the payroll
// bases and the document store's), at each commit and with the link cut before each statement: the
// payslip's state, its tracking rows and the documents of the store are as before or as after, the
// failure is said, and a mark saved afterwards is stored.
TEST_F(CycleBulletins, ValidationEtDevalidationInterrompuesAChaqueEtape)
{
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    const QStringList tablesDossier{u"CONTRAT"_s,          u"DONNEES_SUPERVISEUR_BULLETIN"_s,
                                    u"BULLETIN"_s,         u"DONNEES_SUPERVISEUR_DSN"_s,
                                    u"LIGNE_BULLETIN"_s,   u"AVANCE_SAISIE_SALAIRE"_s,
                                    u"HEURES_EFFECTIVES"_s};
    const QStringList tablesStock{u"GED_DOCUMENT"_s, u"GED_CRITERE"_s};
    const QString ged = FDossier.filePath(u"ged"_s);
    // An advance the month's payslip repays: thrown away, the payslip gives it back once.
    Dos(u"INSERT INTO AVANCE_SAISIE_SALAIRE (CTT_ID, ASS_R_MTT_REMBOURSE) VALUES (%1, 100)"_s.arg(ctt));
    Dos(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_I_TABLE_LIEE, "
        u"LB_I_ID_TABLE_LIEE) "
        "VALUES ((SELECT MAX(BUL_ID) FROM BULLETIN WHERE CTT_ID = %1), 4500, 'Avance', 30, 1, (SELECT "
        "MAX(ASS_ID) FROM AVANCE_SAISIE_SALAIRE))"_s.arg(ctt));
    struct TEtat
    {
        std::unique_ptr<TCopieTables> Dossier, Sup, Stock;
        QMap<QString, QByteArray> Fichiers;
    };
    const auto prendre = [&](const QString &Suffixe) {
        TEtat e;
        e.Dossier =
            std::make_unique<TCopieTables>(FDonnees.Bases.Dossier.Parametres(), tablesDossier, Suffixe);
        e.Sup = std::make_unique<TCopieTables>(FDonnees.Bases.Sup.Parametres(),
                                               QStringList{u"AVANCEMENT_DOSSIER"_s}, Suffixe);
        e.Stock = std::make_unique<TCopieTables>(FBase.Parametres(), tablesStock, Suffixe);
        e.Fichiers = LireArbre(ged);
        return e;
    };
    const TEtat nonValide = prendre(u"A"_s);
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    ASSERT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
    const TEtat valide = prendre(u"B"_s);

    const struct
    {
        QString Nom;
        const TEtat &Depart;
        std::function<void()> Route;
    } routes[] = {
        {u"validation"_s, nonValide,
         [&] { TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false); }},
        {u"dévalidation"_s, valide,
         [&] { TGestionBulletin::DevaliderContrat(C.Modeles, Adresse, u"202406"_s, QString::number(ctt)); }},
        {u"recalcul"_s, valide,
         [&] { TGestionBulletin::RecalculContrat(C.Modeles, u"202406"_s, QString::number(ctt), Adresse); }},
        {u"réouverture de la saisie"_s, valide,
         [&] { TGestionBulletin::InvaliderContrat(C.Modeles, u"202406"_s, QString::number(ctt)); }},
        // The payslip printed and filed outside validation: both its documents filed, then their ids and
        // its distribution written in one transaction.
        {u"classement hors validation"_s, nonValide,
         [&] {
             // A payslip left out (its template settings unreadable) is reported to the user with its
             // reason, as the preview does: a failure said, not a success.
             const auto g =
                 TGestionEditionBulletin::GenererBulletins(C, Adresse, etab, u"202406"_s, ctt, 0, true);
             if (!g->BulletinsNonProduits().isEmpty())
                 throw Exception(u"Bulletin non produit : "_s + g->BulletinsNonProduits().front().Raison);
         }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Nom.toStdString());
        bool perdue = false;
        ConduitePannes::TRoute route;
        route.Nom = r.Nom;
        // Each run prints the payslips and opens the program's sessions again after a lost link: a sample of
        // steps in CI, every step through scripts/test-pannes.
        route.Echantillon = ConduitePannes::EchantillonCI(4);
        route.Preparer = [&] {
            r.Depart.Dossier->Remettre();
            r.Depart.Sup->Remettre();
            r.Depart.Stock->Remettre();
            RemettreArbre(ged, r.Depart.Fichiers);
        };
        route.Rouler = [&] {
            if (std::exchange(perdue, true))
                ReprendreSessions();
            r.Route();
            perdue = false;
            return true;
        };
        // The payroll bases' rows make one entry (their transaction is whole or absent); the store's
        // documents one entry per kind, each with its criteria and whether its file is there, so that
        // the summary filed after the validation's commit may be missing alone. The ids the store and
        // the tracking rows take are left out: a run undone still uses them up.
        route.Empreintes = [&] {
            const QStringList ids{u"DAA_ID"_s, u"BUL_DAA_ID_BUL_CLARIFIE"_s, u"DSD_ID"_s};
            ConduitePannes::TEmpreintes paie = r.Depart.Dossier->Empreintes(ids);
            paie.insert(r.Depart.Sup->Empreintes({}));
            ConduitePannes::TEmpreintes e{{u"paie"_s, QStringList(paie.cbegin(), paie.cend()).join(u',')}};
            TMariaDBConnexion cnx;
            cnx.Connecter(FBase.Parametres());
            TMariaDBResultat q(
                cnx,
                u"SELECT COALESCE((SELECT GC_VALEUR FROM GED_CRITERE WHERE GC_DAA_ID = d.DAA_ID AND GC_CODE "
                "= 'TYPEDOC'), ''), CONCAT_WS('|', d.DAA_DOC_NOM, d.DAA_ARBO_ID, d.DAA_B_DIFFUSABLE, "
                "(SELECT GROUP_CONCAT(CONCAT(GC_CODE, '=', GC_VALEUR) ORDER BY GC_CODE) FROM GED_CRITERE "
                "WHERE GC_DAA_ID = d.DAA_ID)), d.DAA_FICHIER FROM GED_DOCUMENT d"_s);
            const QMap<QString, QByteArray> fichiers = LireArbre(ged);
            QSet<QString> references;
            QMap<QString, QStringList> parGenre;
            while (q.Suivant()) {
                const QString nom = q.Valeur(2).toString();
                bool present = false;
                for (const QString &f : fichiers.keys())
                    if (f.endsWith(u'/' + nom)) {
                        present = true;
                        references.insert(f);
                    }
                parGenre[u"ged:"_s + q.Valeur(0).toString()]
                    << q.Valeur(1).toString() + (present ? u"|fichier"_s : u"|sans fichier"_s);
            }
            for (auto it = parGenre.begin(); it != parGenre.end(); ++it) {
                it->sort();
                e.insert(it.key(), it->join(u'\n'));
            }
            e.insert(u"fichiers sans document"_s, QString::number(fichiers.size() - references.size()));
            return e;
        };
        // Validation: the payslips' documents are filed and the payroll bases written as one (a failure
        // takes the documents back); the establishment's summary is filed afterwards, and a validation
        // made again files it when it is missing.
        route.Convergente = true;
        // The store's session lost while the validation files its documents: those filed cannot be taken
        // back, the bases are left as they were, and the message names the documents left in the store.
        route.EtatDit = [](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                           const ConduitePannes::TEmpreintes &Avant, const ConduitePannes::TEmpreintes &) {
            return Erreur.contains(u"Ces documents sont restés dans la GED"_s) &&
                   Etat.value(u"paie"_s) == Avant.value(u"paie"_s);
        };
        route.TransactionsOuvertes = [&] {
            return r.Depart.Dossier->Verrous() + r.Depart.Sup->Verrous() + r.Depart.Stock->Verrous();
        };
        // On the program's sessions and the store the failed run used.
        route.SauverApres = [&]() -> QString {
            TGestionBulletin::BulletinNonVu(FCode, u"202406"_s, QString::number(ctt));
            TGestionBulletin::BulletinVu(FCode, u"202406"_s, ctt);
            TMariaDBConnexion cnx;
            cnx.Connecter(FDonnees.Bases.Dossier.Parametres());
            TMariaDBResultat q(
                cnx, u"SELECT MIN(DSB_B_BUL_VU) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE CTT_ID = %1 "
                     "AND DSB_PERIODE = '202406'"_s.arg(ctt));
            if (!q.Suivant() || q.Valeur(0).toInt() != 1)
                return u"la marque « vu » annoncée enregistrée est absente après reconnexion"_s;
            return {};
        };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 5);
        EXPECT_GE(rendu.Validations, 1);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    }
}

namespace {

// The suite's tests on a private server of their own, started from scripts/mariadb-test-server, which a
// test may kill and start again on the same data.
class CycleBulletinsServeurTue : public CycleBulletins
{
protected:
    static void SetUpTestSuite()
    {
        // Run alone, the suite still needs the client component's assembly.
        CycleBulletins::SetUpTestSuite();
        if (qEnvironmentVariableIsEmpty("QEL_TEST_MYSQL_USER"))
            return;
        QProcess p;
        p.start(u"bash"_s, {CheminEssai("SOURCE_DIR") + u"/scripts/mariadb-test-server"_s, u"start"_s});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return;
        for (const QString &ligne : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (!ligne.startsWith(u"export "_s))
                continue;
            const QString nom = ligne.mid(7).section(u'=', 0, 0);
            QString valeur = ligne.section(u'=', 1);
            if (valeur.startsWith(u'\''))
                valeur = valeur.mid(1, valeur.size() - 2);
            Anciennes().append({nom, qgetenv(nom.toUtf8())});
            qputenv(nom.toUtf8(), valeur.toUtf8());
        }
    }
    static void TearDownTestSuite()
    {
        if (Anciennes().isEmpty())
            return;
        QProcess p;
        p.start(u"bash"_s, {CheminEssai("SOURCE_DIR") + u"/scripts/mariadb-test-server"_s, u"stop"_s});
        p.waitForFinished(60000);
        for (const auto &[nom, valeur] : std::as_const(Anciennes()))
            qputenv(nom.toUtf8(), valeur);
        Anciennes().clear();
    }
    static QList<QPair<QString, QByteArray>> &Anciennes()
    {
        static QList<QPair<QString, QByteArray>> anciennes;
        return anciennes;
    }
    static QString Dossier() { return qEnvironmentVariable("QEL_TEST_MYSQL_DIR"); }
    static bool Repond()
    {
        QProcess p;
        p.start(u"mariadb-admin"_s, {u"--no-defaults"_s, u"--socket="_s + Dossier() + u"/sock"_s,
                                     u"-u"_s + qEnvironmentVariable("USER", u"root"_s), u"ping"_s});
        return p.waitForFinished(5000) && p.exitCode() == 0;
    }
    // The server killed outright, as a crash or a pulled plug would.
    static void Tuer()
    {
        QFile pid(Dossier() + u"/pid"_s);
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        ASSERT_EQ(::kill(pid_t(pid.readAll().trimmed().toInt()), SIGKILL), 0);
        for (int i = 0; i < 100 && Repond(); ++i)
            QThread::msleep(50);
    }
    // The server started again on its data, as scripts/mariadb-test-server starts it.
    static void Relancer()
    {
        QStringList arguments{u"--no-defaults"_s,
                              u"--datadir="_s + Dossier() + u"/data"_s,
                              u"--bind-address=127.0.0.1"_s,
                              u"--port="_s + qEnvironmentVariable("QEL_TEST_MYSQL_PORT"),
                              u"--socket="_s + Dossier() + u"/sock"_s,
                              u"--pid-file="_s + Dossier() + u"/pid"_s,
                              u"--lower-case-table-names=1"_s,
                              u"--skip-name-resolve"_s,
                              u"--innodb-buffer-pool-size=64M"_s,
                              u"--innodb-log-file-size=16M"_s,
                              u"--max-connections=200"_s,
                              u"--skip-symbolic-links"_s,
                              u"--log-error="_s + Dossier() + u"/server.log"_s};
        if (::geteuid() == 0)
            arguments << u"--user=root"_s;
        ASSERT_TRUE(QProcess::startDetached(u"mariadbd"_s, arguments));
        for (int i = 0; i < 600 && !Repond(); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(Repond());
    }
};

} // namespace

// The server dies inside the validation's transaction, the payslip's documents already filed: once it is
// back, the payslip, the contract and the DSN tracking rows are as they were, and the message names the
// documents the store could not take back.
TEST_F(CycleBulletinsServeurTue, UnServeurTueEnPleineValidationNeLaisseRienAMoitie)
{
    if (Anciennes().isEmpty())
        GTEST_SKIP() << "no private server of the test's own";
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    TGedDefaillante ged(*FGed);
    C.Modeles.Ged = &ged;
    const QString avant = ETAT_CONTRAT_B();
    const QString dsnAvant = Lire(u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN"_s);
    bool tue = false;
    ged.AvantDiffusion = [&] {
        if (!std::exchange(tue, true))
            Tuer();
    };
    QString message;
    try {
        TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    } catch (const Exception &e) {
        message = e.Message();
    }
    ASSERT_FALSE(message.isEmpty()) << "validated on a killed server";
    EXPECT_TRUE(message.contains(u"Ces documents sont restés dans la GED"_s)) << message.toStdString();
    Relancer();
    auto dossier = DonneesDemo::TDonnees::Ouvrir(FDonnees.Bases.Dossier, u"DB_PAIE.STRUCT"_s);
    const auto lire = [&](const QString &Sql) {
        auto q = dossier->CreerQuery(Sql);
        return q->IsEmpty() || q->Fields(0)->IsNull() ? QString() : q->Fields(0)->AsString();
    };
    EXPECT_EQ(EtatContrat(*dossier, ctt), avant);
    EXPECT_EQ(
        lire(u"SELECT CONCAT(DAA_ID, '|', BUL_DAA_ID_BUL_CLARIFIE) FROM BULLETIN WHERE BUL_ID = %1"_s.arg(
            FBulletin)),
        u"0|0"_s);
    EXPECT_EQ(lire(u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN"_s), dsnAvant);

    // The documents the killed run filed stayed in the store; the next validation removes them, row and
    // file, and leaves one document of each kind for the payslip.
    ReprendreSessions();
    C.Modeles.Ged = FGed.get();
    const QString fichiers = FDossier.filePath(u"ged"_s);
    const auto stockes = [&] {
        QStringList f = LireArbre(fichiers).keys();
        f.sort();
        return f;
    };
    const QStringList orphelins = Chercher({});
    ASSERT_FALSE(orphelins.isEmpty()) << "the killed run left nothing in the store";
    ASSERT_EQ(stockes().size(), orphelins.size());
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    EXPECT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
    const QStringList ids = Chercher({});
    for (const QString &id : std::as_const(orphelins))
        EXPECT_FALSE(ids.contains(id)) << "document " << id.toStdString() << " left in the store";
    const QStringList pointes =
        Lire(u"SELECT CONCAT(DAA_ID, ';', BUL_DAA_ID_BUL_CLARIFIE) FROM BULLETIN WHERE BUL_ID = %1"_s.arg(
                 FBulletin))
            .split(u';');
    // Beside the payslip's two documents, only the establishment's summary, now wholly validated.
    QStringList autres;
    for (const QString &id : ids)
        if (!pointes.contains(id))
            autres << FFrontal.RecupererQELDocument(id.toLongLong(), FCode).DocNom;
    EXPECT_EQ(ids.size(), autres.size() + 2) << ids.join(u", "_s).toStdString();
    EXPECT_EQ(autres.size(), 1) << autres.join(u" / "_s).toStdString();
    EXPECT_TRUE(autres.value(0).endsWith(u"Bulletins établissement.pdf"_s))
        << autres.join(u" / "_s).toStdString();
    // One file a document: the killed run's files went with their rows.
    EXPECT_EQ(stockes().size(), ids.size()) << stockes().join(u" / "_s).toStdString();
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE LIKE 'GED_DU_%'"_s), u"0"_s);
}

// The server dies once the validation is committed, before the DSN tracking record is written: the
// payslip stays validated without its record (nothing could put it back), and the message says so.
// The next opening of the dashboard makes the record; so does a repeat of the validation, and neither
// touches a record that exists.
TEST_F(CycleBulletinsServeurTue, UnServeurTueAvantLeSuiviDsnEstRepareEnsuite)
{
    if (Anciennes().isEmpty())
        GTEST_SKIP() << "no private server of the test's own";
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    const QString mensuelle =
        u"SELECT COUNT(*) FROM DONNEES_SUPERVISEUR_DSN WHERE ETAB_ID = %1 AND CTT_ID = 0 AND DSD_PERIODE = "
        "'202406' AND DSD_NATURE = '01'"_s.arg(etab);
    ASSERT_EQ(Lire(mensuelle), u"0"_s);
    const auto tuerPuisValider = [&](const std::function<void()> &Valider) {
        bool tue = false;
        TGestionBulletin::ApresValidationEnregistree = [&] {
            if (!std::exchange(tue, true))
                Tuer();
        };
        const auto fin = qScopeGuard([] { TGestionBulletin::ApresValidationEnregistree = nullptr; });
        QString message;
        try {
            Valider();
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(u"La validation n'a pas pu être annulée"_s)) << message.toStdString();
        Relancer();
        ReprendreSessions();
    };

    // Validated, the record missing.
    tuerPuisValider([&] { TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false); });
    EXPECT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
    EXPECT_EQ(Lire(mensuelle), u"0"_s);

    // The dashboard's opening of the period makes it, once.
    EXPECT_EQ(TGestionBulletin::CompleterSuivisDsn(FCode, Adresse, u"202406"_s), 1);
    EXPECT_EQ(Lire(mensuelle), u"1"_s);
    const QString suivi =
        u"SELECT GROUP_CONCAT(CONCAT(DSD_ID, '|', DSD_I_ETAT)) FROM DONNEES_SUPERVISEUR_DSN"_s;
    const QString enregistre = Lire(suivi);
    EXPECT_EQ(TGestionBulletin::CompleterSuivisDsn(FCode, Adresse, u"202406"_s), 0);
    EXPECT_EQ(Lire(suivi), enregistre);

    // A repeat of the validation makes it too, over the same state.
    Dos(u"DELETE FROM DONNEES_SUPERVISEUR_DSN"_s);
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    EXPECT_EQ(Lire(mensuelle), u"1"_s);
    EXPECT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
}

// A list of documents owed to the store is settled only once no run holds it, and only for the documents
// no payslip points to: a validation still going keeps its documents, a committed one keeps its payslip's.
TEST_F(CycleBulletins, LesDocumentsDUneValidationInacheveeSontRetiresSeulsEtAuBonMoment)
{
    Plan(u"PEBU"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    const QString pointe = Lire(u"SELECT DAA_ID FROM BULLETIN WHERE BUL_ID = %1"_s.arg(FBulletin));
    QString libre;
    for (const QString &id : Chercher({}))
        if (FFrontal.RecupererQELDocument(id.toLongLong(), FCode)
                .DocNom.endsWith(u"Bulletins établissement.pdf"_s))
            libre = id;
    ASSERT_FALSE(libre.isEmpty());
    const QString cle = u"GED_DU_essai"_s;
    Dos(u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('%1', '%2;%3;x')"_s.arg(cle, pointe, libre));
    const QString reste = u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE = '%1'"_s.arg(cle);

    // The run that wrote the list still holds it: nothing goes.
    auto autre = DonneesDemo::TDonnees::Ouvrir(FDonnees.Bases.Dossier, u"DB_PAIE.STRUCT"_s);
    ASSERT_EQ(autre->CreerQuery(u"SELECT GET_LOCK('%1', 0)"_s.arg(cle))->Fields(0)->AsString(), u"1"_s);
    EXPECT_EQ(TGestionBulletin::SolderClassementsDus(C.Modeles), 0);
    EXPECT_TRUE(Chercher({}).contains(libre));
    EXPECT_EQ(Lire(reste), u"1"_s);

    // The run gone: the document no payslip points to leaves the store, the payslip's stays.
    autre->CreerQuery(u"SELECT RELEASE_LOCK('%1')"_s.arg(cle));
    EXPECT_EQ(TGestionBulletin::SolderClassementsDus(C.Modeles), 1);
    const QStringList ids = Chercher({});
    EXPECT_FALSE(ids.contains(libre));
    EXPECT_TRUE(ids.contains(pointe));
    EXPECT_EQ(Lire(reste), u"0"_s);
}

// A restore brings back validated payslips whose documents a devalidation took out of the store since
// the archive was made: they are filed again from the payslips, states untouched, with the
// establishment's summary; so are those whose stored files are gone. A store that refuses names them.
TEST_F(CycleBulletins, ApresUneRestaurationChaqueBulletinValideRetrouveSesDocuments)
{
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab);
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 10 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    const qint64 martin = AutreSalarie(FDonnees, 40);
    TGestionBulletin::ValiderEtab(C, u"202406"_s, etab, Adresse, false);
    const QString etatB = ETAT_CONTRAT_B(), etatMartin = EtatContrat(*FDonnees.Dossier, martin);
    ASSERT_EQ(etatB.left(5), u"100|5"_s);
    ASSERT_EQ(etatMartin.left(5), u"100|5"_s);
    const QString pointes =
        u"SELECT GROUP_CONCAT(CONCAT(DAA_ID, ',', BUL_DAA_ID_BUL_CLARIFIE) ORDER BY CTT_ID "
        "SEPARATOR ',') FROM BULLETIN WHERE BUL_DATE_DEB LIKE '202406%'"_s;
    const QStringList avant = Lire(pointes).split(u',');
    ASSERT_EQ(avant.size(), 4);
    const auto recapitulatifs = [&] {
        return Chercher({{u"TYPEDOC"_s, u"BULLETINS ETAB"_s}, {u"PERIODE"_s, u"06/2024"_s}});
    };
    ASSERT_EQ(recapitulatifs().size(), 1);

    // The archive; then a devalidation takes the documents out of the store, and the restore brings
    // the validated payslips back.
    const TCopieTables archive(FDonnees.Bases.Dossier.Parametres(),
                               {u"CONTRAT"_s, u"BULLETIN"_s, u"DONNEES_SUPERVISEUR_BULLETIN"_s,
                                u"DONNEES_SUPERVISEUR_DSN"_s, u"EVENEMENT_TRAITE"_s, u"RTT_SUIVI"_s},
                               u"RESTAU"_s);
    TGestionBulletin::DevaliderEtab(C.Modeles, Adresse, u"202406"_s, etab);
    ASSERT_TRUE(Chercher({{u"PERIODE"_s, u"06/2024"_s}}).isEmpty());
    archive.Remettre();
    ASSERT_EQ(Lire(pointes).split(u','), avant);

    // Every pointed document whole in the store (row and file), and the summary there once.
    const auto verifier = [&](const QString &Cas) {
        const QStringList ids = Lire(pointes).split(u',');
        EXPECT_EQ(ids.size(), 4) << qPrintable(Cas);
        for (const QString &id : ids) {
            EXPECT_GT(id.toLongLong(), 0) << qPrintable(Cas);
            EXPECT_TRUE(FGed->DocumentPresent(FCode, id)) << qPrintable(Cas + u" "_s + id);
        }
        EXPECT_EQ(Critere(ids.at(0), u"TYPEDOC"_s), u"BULLETIN"_s) << qPrintable(Cas);
        EXPECT_EQ(Critere(ids.at(1), u"TYPEDOC"_s), u"BULLETIN DETAILLE"_s) << qPrintable(Cas);
        EXPECT_TRUE(FFrontal.RecupererDiffusibiliteDocument(FCode, ids.at(0))) << qPrintable(Cas);
        const QStringList recap = recapitulatifs();
        EXPECT_EQ(recap.size(), 1) << qPrintable(Cas);
        for (const QString &id : recap)
            EXPECT_TRUE(FGed->DocumentPresent(FCode, id)) << qPrintable(Cas);
        // Four payslip documents and the summary: nothing filed twice, nothing left over.
        EXPECT_EQ(Chercher({{u"PERIODE"_s, u"06/2024"_s}}).size(), 5) << qPrintable(Cas);
        EXPECT_EQ(ETAT_CONTRAT_B(), etatB) << qPrintable(Cas);
        EXPECT_EQ(EtatContrat(*FDonnees.Dossier, martin), etatMartin) << qPrintable(Cas);
        EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE LIKE 'GED\\_DU\\_%'"_s), u"0"_s)
            << qPrintable(Cas);
        // Nothing is taken for a filing left unfinished.
        EXPECT_EQ(TGestionBulletin::SolderClassementsDus(C.Modeles), 0) << qPrintable(Cas);
    };
    EXPECT_EQ(TGestionBulletin::ReclasserDocumentsManquants(C, Adresse), QStringList());
    verifier(u"restaurés"_s);
    const QStringList refiles = Lire(pointes).split(u',');
    for (const QString &id : refiles)
        EXPECT_FALSE(avant.contains(id)) << qPrintable(id);
    // Asked again, nothing is missing: nothing is filed.
    EXPECT_EQ(TGestionBulletin::ReclasserDocumentsManquants(C, Adresse), QStringList());
    EXPECT_EQ(Lire(pointes).split(u','), refiles);

    // The store's files gone, their rows left: filed again, the rows without files replaced.
    for (QDirIterator it(FDossier.filePath(u"ged"_s), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        QFile::remove(it.next());
    EXPECT_EQ(TGestionBulletin::ReclasserDocumentsManquants(C, Adresse), QStringList());
    verifier(u"fichiers perdus"_s);
    // A validated payslip that points to no document was never filed: it stays so.
    Dos(u"UPDATE BULLETIN SET DAA_ID = 0, BUL_DAA_ID_BUL_CLARIFIE = 0 WHERE CTT_ID = %1"_s.arg(martin));
    EXPECT_EQ(TGestionBulletin::ReclasserDocumentsManquants(C, Adresse), QStringList());
    EXPECT_EQ(
        Lire(u"SELECT CONCAT(DAA_ID, ',', BUL_DAA_ID_BUL_CLARIFIE) FROM BULLETIN WHERE CTT_ID = %1"_s.arg(
            martin)),
        u"0,0"_s);

    // A store that refuses the payslips' filing: they are named and stay as they were, the summary,
    // made apart, is filed.
    TGestionBulletin::DevaliderEtab(C.Modeles, Adresse, u"202406"_s, etab);
    archive.Remettre();
    TGedDefaillante refus(*FGed);
    refus.Refus = 1;
    C.Modeles.Ged = &refus;
    const QStringList manquants = TGestionBulletin::ReclasserDocumentsManquants(C, Adresse);
    C.Modeles.Ged = FGed.get();
    ASSERT_EQ(manquants.size(), 2) << qPrintable(manquants.join(u'\n'));
    EXPECT_TRUE(manquants.at(0).startsWith(u"00042 DUPONT Jean (06/2024) : "_s))
        << qPrintable(manquants.at(0));
    EXPECT_TRUE(manquants.at(0).contains(u"La GED refuse le document."_s)) << qPrintable(manquants.at(0));
    EXPECT_TRUE(manquants.at(1).startsWith(u"00043 MARTIN Claire (06/2024) : "_s))
        << qPrintable(manquants.at(1));
    EXPECT_EQ(Lire(pointes).split(u','), avant);
    EXPECT_EQ(Chercher({{u"PERIODE"_s, u"06/2024"_s}}), recapitulatifs());
    EXPECT_EQ(recapitulatifs().size(), 1);
    EXPECT_EQ(ETAT_CONTRAT_B(), etatB);
}

// A restore of an archive made before the month's validation: the payslip it brings back is calculated,
// while the store holds the documents and the summary of the validation it took away. They leave the
// store, but for those a validation under way listed; the month validated again has one document of
// each kind per payslip and one summary.
TEST_F(CycleBulletins, UneRestaurationAnterieureALaValidationRetireSesDocuments)
{
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    const TCopieTables archive(FDonnees.Bases.Dossier.Parametres(),
                               {u"CONTRAT"_s, u"BULLETIN"_s, u"DONNEES_SUPERVISEUR_BULLETIN"_s,
                                u"DONNEES_SUPERVISEUR_DSN"_s, u"EVENEMENT_TRAITE"_s, u"RTT_SUIVI"_s},
                               u"AVANT"_s);
    const auto juin = [&](const QString &Type) {
        return Chercher({{u"PERIODE"_s, u"06/2024"_s}, {u"TYPEDOC"_s, Type}});
    };
    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    const QStringList valides = Chercher({{u"PERIODE"_s, u"06/2024"_s}});
    ASSERT_EQ(valides.size(), 3);

    archive.Remettre();
    ASSERT_EQ(ETAT_CONTRAT_B().left(5), u"40|4|"_s);
    // A validation under way listed the first one: it stays while listed.
    Dos(u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('GED_DU_essai', '%1')"_s.arg(
        valides.first()));
    EXPECT_EQ(TGestionBulletin::ReclasserDocumentsManquants(C, Adresse), QStringList());
    EXPECT_EQ(Chercher({{u"PERIODE"_s, u"06/2024"_s}}), QStringList{valides.first()});
    Dos(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = 'GED_DU_essai'"_s);
    EXPECT_EQ(TGestionBulletin::ReclasserDocumentsManquants(C, Adresse), QStringList());
    EXPECT_TRUE(Chercher({{u"PERIODE"_s, u"06/2024"_s}}).isEmpty());

    TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, false);
    EXPECT_EQ(ETAT_CONTRAT_B().left(5), u"100|5"_s);
    for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s, u"BULLETINS ETAB"_s})
        EXPECT_EQ(juin(type).size(), 1) << qPrintable(type);
    EXPECT_EQ(
        Lire(u"SELECT CONCAT(DAA_ID, ',', BUL_DAA_ID_BUL_CLARIFIE) FROM BULLETIN WHERE BUL_ID = %1"_s.arg(
            FBulletin)),
        juin(u"BULLETIN"_s).first() + u',' + juin(u"BULLETIN DETAILLE"_s).first());
}

// While a validation files its documents, each one it filed is listed in the dossier (committed, read
// by another session) under the run's lock, which the dossier base's engine counts: a run killed while
// filing leaves them all to the next run, and a replaced session never drops the lock in silence.
// The head office's monthly DSN held back is said with the validation's report, not in a message box
// that the wait window's thread cannot show.
TEST_F(CycleBulletins, UneValidationListeChaqueDocumentClasseSousSonVerrou)
{
    Plan(u"PEBU"_s);
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const int etab = int(FDonnees.Etab), ctt = int(FDonnees.ContratB);
    TGedDefaillante ged(*FGed);
    C.Modeles.Ged = &ged;
    auto autre = DonneesDemo::TDonnees::Ouvrir(FDonnees.Bases.Dossier, u"DB_PAIE.STRUCT"_s);
    QString liste, tenu;
    int verrous = -1;
    ged.Action = 2;
    ged.AuClassement = [&] {
        auto q = autre->CreerQuery(
            u"SELECT PD_CLE, PD_VALEUR, IS_USED_LOCK(PD_CLE) FROM PARAM_DOSSIER WHERE PD_CLE LIKE 'GED\\_DU\\_%'"_s);
        if (!q->IsEmpty()) {
            liste = q->Fields(1)->AsString();
            tenu = q->Fields(2)->AsString();
        }
        verrous = FDonnees.Dossier->Base()->Moteur()->VerrousSession();
    };
    QStringList messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    const auto retour = qScopeGuard([] { Hooks::DefinirMessageOK({}); });

    const QString note = TGestionBulletin::ValiderContrat(C, Adresse, etab, ctt, u"202406"_s, true);
    // The second filing finds the first document listed, alone.
    const QStringList pointes =
        Lire(u"SELECT CONCAT(DAA_ID, ',', BUL_DAA_ID_BUL_CLARIFIE) FROM BULLETIN WHERE BUL_ID = %1"_s.arg(
                 FBulletin))
            .split(u',');
    EXPECT_TRUE(pointes.contains(liste)) << qPrintable(liste);
    EXPECT_FALSE(tenu.isEmpty());
    EXPECT_EQ(verrous, 1);
    EXPECT_EQ(FDonnees.Dossier->Base()->Moteur()->VerrousSession(), 0);
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE LIKE 'GED\\_DU\\_%'"_s), u"0"_s);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'\n'));
    EXPECT_TRUE(note.contains(
        u"L'ensemble des établissements doivent être calculés pour calculer l'établissement siège"_s))
        << qPrintable(note);
}

TEST_F(CycleBulletins, ValiderDepuisLApercuClasseEtMarqueLeBulletin)
{
    Plan(u"PEBU"_s);
    ErreurProgramme::DefinirAffichage(
        [](const QString &Message, QWidget *) { ADD_FAILURE() << Message.toStdString(); });
    const auto retour = qScopeGuard([] { ErreurProgramme::DefinirAffichage({}); });
    // A second calculated contract: validating the first shows the next one.
    TMariaDBConnexion dossier;
    dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
    const qint64 bulA = BulletinsDemo::BulletinDeLignes(dossier, FDonnees.ContratA, u"202406"_s, 4);
    Dos(u"UPDATE CONTRAT SET CTT_I_ETAT = 40 WHERE CTT_ID = %1"_s.arg(FDonnees.ContratA));
    auto f = Previsu();
    int validations = 0;
    f->Gestion()->SurValidation = [&validations](TGestionEditionBulletin *) { ++validations; };
    f->Previsualiser(false);
    ASSERT_EQ(f->NbGroupes(), 2);
    const auto valider = [&f] { return f->Frame()->ToolButtonValider->isVisibleTo(f.get()); };
    ASSERT_TRUE(valider());
    const int premier = f->Frame()->IdBulAffiche();
    f->Frame()->ToolButtonValider->click();
    EXPECT_EQ(validations, 1);
    // The next contract is shown; back on the first, its payslip keeps "Valider" hidden.
    EXPECT_EQ(f->GroupeCourant(), 1);
    EXPECT_TRUE(valider());
    f->AllerAuGroupe(0);
    EXPECT_FALSE(valider());
    EXPECT_TRUE(f->Gestion()->BulletinValide(premier));
    // Validating the last contract closes the window.
    f->AllerAuGroupe(1);
    f->show();
    f->Frame()->ToolButtonValider->click();
    EXPECT_EQ(validations, 2);
    EXPECT_FALSE(f->isVisible());
    // Both contracts validated, their payslips filed with their ids written back.
    for (const qint64 ctt : {FDonnees.ContratA, FDonnees.ContratB})
        EXPECT_EQ(Lire(u"SELECT CTT_I_ETAT FROM CONTRAT WHERE CTT_ID = %1"_s.arg(ctt)), u"100"_s);
    QStringList daas;
    for (const qint64 bul : {bulA, FBulletin}) {
        daas << Lire(u"SELECT DAA_ID FROM BULLETIN WHERE BUL_ID = %1"_s.arg(bul));
        EXPECT_NE(daas.last().toLongLong(), 0);
    }
    QStringList stockes = Chercher({{u"TYPEDOC"_s, u"BULLETIN"_s}});
    stockes.sort();
    daas.sort();
    EXPECT_EQ(stockes, daas);
}

TEST_F(CycleBulletins, LApercuClasseSesDocumentsParFonctionAutomatiquementOuAuChoix)
{
    Sortant();
    TParamDossier(FDonnees.Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    // The payslips have their node; the certificate's is -1 and the settlement has no row: both asked.
    Plan(u"PEBU"_s);
    Sup(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID) VALUES ('PCTR', -1)"_s);
    QStringList messages;
    Hooks::DefinirMessageOK([&messages](const QString &Texte, TMsgDlgType) { messages << Texte; });
    const auto retour = qScopeGuard([] { Hooks::DefinirMessageOK({}); });
    int demandes = 0;
    bool choisi = true;
    auto f = Previsu([&](QString &Cle, QString &Valeur) {
        ++demandes;
        Cle = choisi ? QString::number(FNoeud) : QString();
        Valeur = u"Paie"_s;
        return choisi;
    });
    const TSelectionEdition liste = f->ListeEditions();
    ASSERT_EQ(liste.size(), 4);
    QStringList attendus;
    for (const auto &[nom, edition] : liste)
        attendus << QString(nom).remove(u'/') + u".pdf"_s;
    const QString choix = u"Sélection du plan de classement pour : "_s;
    const QString succes = u"Les documents ont été classés en GED avec succès."_s;

    f->ProduireSorties(liste, TChoixUtilImpression{cuiGEDAuto}, false, QString(), false, false);
    EXPECT_EQ(demandes, 2);
    EXPECT_EQ(messages,
              QStringList({choix + u"Certificats de travail"_s, choix + u"Soldes de tout compte"_s, succes}));
    QStringList noms = NomsStockes();
    noms.sort();
    attendus.sort();
    EXPECT_EQ(noms, attendus);

    // The manual way asks for every function; declined, nothing is filed and no success is claimed.
    messages.clear();
    demandes = 0;
    choisi = false;
    f->ProduireSorties(liste, TChoixUtilImpression{cuiGEDManuelle}, false, QString(), false, false);
    EXPECT_EQ(demandes, 4);
    EXPECT_FALSE(messages.contains(succes));
    EXPECT_EQ(NomsStockes().size(), 4);
    // Chosen, a node serves every document of its function in the call: the two payslips ask once.
    messages.clear();
    demandes = 0;
    choisi = true;
    f->ProduireSorties(liste, TChoixUtilImpression{cuiGEDManuelle}, false, QString(), false, false);
    EXPECT_EQ(demandes, 3);
    EXPECT_EQ(messages.count(succes), 1);
    EXPECT_EQ(NomsStockes().size(), 8);
}

TEST_F(CycleBulletins, CommentaireEtSuppressionDuModeleDuContrat)
{
    Sortant();
    // The employee's other contract has a payslip in the month too.
    {
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees.Bases.Dossier.Parametres());
        BulletinsDemo::BulletinDeLignes(dossier, FDonnees.ContratA, u"202406"_s, 3);
    }
    ErreurProgramme::DefinirAffichage(
        [](const QString &Message, QWidget *) { ADD_FAILURE() << Message.toStdString(); });
    const auto retour = qScopeGuard([] {
        ErreurProgramme::DefinirAffichage({});
        Hooks::DefinirQuestion({});
    });
    auto f = Previsu();
    f->Previsualiser(false);
    const TFramePrevisualisationBulletin &fr = *f->Frame();
    int a = -1, b = -1;
    for (int g = 0; g < f->NbGroupes(); ++g)
        (f->Groupes()[std::size_t(g)]->ContratId() == FDonnees.ContratA ? a : b) = g;
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Contract B's certificate shown, then contract A's payslip printed (a PDF of it, say): the
    // production's contract table now stands on contract A.
    f->AllerAuGroupe(b);
    const auto &docs = f->Groupes()[std::size_t(b)]->Editions();
    int i = 0;
    while (i < int(docs.size()) && docs[std::size_t(i)]->Libelle() != u"Certificat de travail"_s)
        ++i;
    ASSERT_LT(i, int(docs.size()));
    f->Frame()->TabControlEditions->setCurrentIndex(i);
    QFile::remove(f->ImprimerPDFDocument(*f->Groupes()[std::size_t(a)]->Editions().front()));
    auto *certificat = static_cast<TEditionCMT *>(docs[std::size_t(i)].get());
    const QString type = TypeModeleCMT(certificat->TypeDeCMT);
    const auto modele = [&](qint64 Contrat) {
        return FFrontal.RecupererModeleContrat(FCode, type, Contrat).DaaId;
    };
    EXPECT_TRUE(fr.ToolButtonCommentaire->isVisibleTo(f.get()));
    EXPECT_TRUE(fr.ToolButtonSupprimer->isVisibleTo(f.get()));
    EXPECT_FALSE(fr.ToolButtonSupprimer->isEnabled());
    EXPECT_FALSE(fr.ContexteSuppression->isVisibleTo(f.get()));

    // "Commentaire": the contract's copy of the model is edited, then stored as contract B's model.
    QStringList edites;
    f->Gestion()->EditeurModele = [&edites](const QString &Fichier) {
        edites << Fichier;
        QFile cmt(Fichier);
        ASSERT_TRUE(cmt.open(QIODevice::ReadWrite));
        QByteArray texte = cmt.readAll().replace("Signature de l'employeur", "Signature et cachet");
        cmt.resize(0);
        cmt.write(texte);
    };
    f->Frame()->ToolButtonCommentaire->click();
    ASSERT_EQ(edites.size(), 1);
    EXPECT_EQ(certificat->FichierCMT, edites.first());
    EXPECT_FALSE(modele(FDonnees.ContratB).isEmpty());
    EXPECT_TRUE(modele(FDonnees.ContratA).isEmpty()) << "stored under the contract printed last";
    EXPECT_TRUE(fr.ToolButtonSupprimer->isEnabled());
    EXPECT_TRUE(fr.ContexteSuppression->isVisibleTo(f.get()));
    const auto imprime = [&] {
        const QString pdf = f->ImprimerPDFDocument(*certificat);
        const QString texte = TextePDF(pdf);
        QFile::remove(pdf);
        return texte;
    };
    EXPECT_TRUE(imprime().contains(u"Signature et cachet"_s));

    // "Supprimer ": declined, the model stays; confirmed, it goes and the standard model prints again.
    QStringList questions;
    int reponse = mrNo;
    Hooks::DefinirQuestion([&](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int) {
        questions << Texte;
        return reponse;
    });
    f->Frame()->ToolButtonSupprimer->click();
    EXPECT_FALSE(modele(FDonnees.ContratB).isEmpty());
    reponse = mrYes;
    f->Frame()->ToolButtonSupprimer->click();
    EXPECT_EQ(questions,
              QStringList(2, u"Confirmez-vous la suppression du modèle de document lié au contrat ?"_s));
    EXPECT_TRUE(modele(FDonnees.ContratB).isEmpty());
    EXPECT_FALSE(fr.ToolButtonSupprimer->isEnabled());
    EXPECT_FALSE(fr.ContexteSuppression->isVisibleTo(f.get()));
    EXPECT_TRUE(certificat->FichierCMT.endsWith(u"Modele_Certificat_Sans_Portabilite.cmt"_s));
    const QString texte = imprime();
    EXPECT_FALSE(texte.contains(u"Signature et cachet"_s));
    EXPECT_TRUE(texte.contains(u"Signature de l'employeur"_s)) << texte.toStdString();
}

TEST(DocumentsSortie, ReglesSansBase)
{
    EXPECT_EQ(DocumentsSortie::Civilite(u"01"_s), u"Monsieur"_s);
    EXPECT_EQ(DocumentsSortie::Civilite(u"M."_s), u"Monsieur"_s);
    EXPECT_EQ(DocumentsSortie::Civilite(u"02"_s), u"Madame"_s);
    EXPECT_EQ(DocumentsSortie::Civilite(u"Mme"_s), u"Madame"_s);
    const struct
    {
        QString Motif;
        QList<int> Types;
        TTMonCMT Type;
        int Numero;
    } cas[] = {
        {u"035"_s, {1, 4}, TTMonCMT::CertificatTravailSansPorta, 1},
        {u"011"_s, {}, TTMonCMT::CertificatTravailSansPorta, 1},
        {u"011"_s, {1, 1}, TTMonCMT::CertificatTravailPrevo, 2},
        {u"011"_s, {4}, TTMonCMT::CertificatTravailMutu, 3},
        {u"011"_s, {1, 4}, TTMonCMT::CertificatTravail, 0},
        {u"011"_s, {2}, TTMonCMT::CertificatTravail, 0},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(DocumentsSortie::TypeCertificat(c.Motif, c.Types), c.Type) << c.Motif.toStdString();
        EXPECT_EQ(DocumentsSortie::TypeDeCertificat(c.Type), c.Numero);
    }
    EXPECT_EQ(TypeModeleCMT(TTMonCMT::CertificatTravailSansPorta), u"CERTIFICAT_TVL_SANS_PORT"_s);
    // Switch month March for a November period: the last day of February of the next year.
    EXPECT_EQ(DocumentsSortie::JourBascule(3, u"202411"_s), QDate(2025, 2, 28));
    EXPECT_EQ(DocumentsSortie::JourBascule(12, u"202411"_s), QDate(2024, 11, 30));
    EXPECT_EQ(DocumentsSortie::DateReport(u"202406"_s), QDate(2025, 10, 1));
}
