// The guard of the common bases' locks, one pass at a time: whose session it ends for a wait, and whose
// it leaves alone. A pass reaches only the collaborators of the test's own component base.
#include "suite/client/GardeVerrous.h"
#include "tests/suite/client/BaseClientEssai.h"

namespace {

class GardeVerrousTest : public BaseClientTest
{
protected:
    void SetUp() override
    {
        BaseClientTest::SetUp();
        if (IsSkipped())
            return;
        Peupler();
        ConnecterServeur(FSysteme);
        // A table of a common base, made before the collaborators' first sessions so that their role
        // reaches it; shared with other runs, never dropped.
        FCommune = BaseCommuneEssai(FSysteme) + u".QEL_ESSAI_VERROUS"_s;
        FSysteme.Executer(
            u"CREATE TABLE IF NOT EXISTS %1 (ID INT PRIMARY KEY, V INT NOT NULL)"_s.arg(FCommune));
        FSysteme.Executer(u"INSERT IGNORE INTO %1 VALUES (1, 0)"_s.arg(FCommune));
        // A dossier of this test only, A's, with a table in its payroll base.
        const QString dossier = u"G"_s + FBase.Nom().right(8);
        FDossier = TMariaDBConnexion::Identifiant(u"paie_"_s + dossier);
        FSysteme.Executer(u"DROP DATABASE IF EXISTS "_s + FDossier);
        FSysteme.Executer(u"CREATE DATABASE "_s + FDossier);
        FSysteme.Executer(u"CREATE TABLE %1.T (ID INT PRIMARY KEY, V INT NOT NULL)"_s.arg(FDossier));
        FSysteme.Executer(u"INSERT INTO %1.T VALUES (1, 0)"_s.arg(FDossier));
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.AjouterDossier(dossier, u"Verrous"_s, u"C1"_s);
        admin.DonnerDroitDossier(u"A"_s, dossier);
        admin.AjouterCollaborateur(u"E"_s, u"Petit"_s, u"Eve"_s, 1);
        admin.DefinirMotDePasse(u"E"_s, u"motdepasse E"_s);
        admin.DonnerDroitDossier(u"E"_s, u"D2"_s);
    }
    void TearDown() override
    {
        if (FSysteme.Connectee())
            FSysteme.Executer(u"DROP DATABASE IF EXISTS "_s + FDossier);
        BaseClientTest::TearDown();
    }

    // The settings of a session of a collaborator's own account, as a session of his receives it, or of
    // the installation's account when Code is empty.
    TMariaDBParametres Parametres(const QString &Code)
    {
        TMariaDBParametres p = FBase.Parametres();
        p.Base.clear();
        if (Code.isEmpty())
            return p;
        TConnexionClient cnx(CheminCompte());
        EXPECT_TRUE(cnx.Connect(Code, u"motdepasse "_s + Code, FServeur, FBase.Nom()));
        const std::optional<TCompteSysteme> compte = cnx.CompteSysteme(u"@acces"_s);
        EXPECT_TRUE(compte.has_value()) << cnx.ErrMsgComplet().toStdString();
        p.Utilisateur = compte ? compte->Login : QString();
        p.MotDePasse = compte ? compte->Password : QString();
        return p;
    }

    // Waits until the session waits for a lock.
    bool EnAttente(qint64 Session)
    {
        return Attendre([&] {
            // The server refreshes its tables of transactions only when they were not read in the
            // last 100 ms: reads closer than that would see the same rows forever.
            QThread::msleep(200);
            return LignesSql(FSysteme, u"SELECT COUNT(*) FROM information_schema.INNODB_TRX WHERE "
                                       "trx_mysql_thread_id = %1 AND trx_state = 'LOCK WAIT'"_s.arg(Session))
                       .value(0) == u"1"_s;
        });
    }

    TMariaDBConnexion FSysteme;
    QString FCommune;
    QString FDossier;
};

} // namespace

// A collaborator's transaction that holds a lock of a common base's table another account waits on is
// ended, and the wait goes through; the installation's own transactions, a lock in a dossier's own base
// and a collaborator's sessions waiting on each other are left alone.
TEST_F(GardeVerrousTest, TermineLaSessionDUnCollaborateurQuiRetientLesAutres)
{
    const QString a = Parametres(u"A"_s).Utilisateur;
    const struct
    {
        const char *Cas;
        QString Tient;    // who holds: a collaborator's code, or empty for the installation
        QString Verrou;   // the locking read, %1 the common table, %2 the dossier's base
        QString Attend;   // who waits
        QString Ecriture; // the waiting write
        bool Terminee;
    } cas[] = {
        {"a collaborator's lock on a common table, another collaborator waits", u"A"_s,
         u"SELECT V FROM %1 WHERE ID = 1 FOR UPDATE"_s, u"E"_s, u"UPDATE %1 SET V = V + 1 WHERE ID = 1"_s,
         true},
        {"a collaborator's lock on a common table, the installation waits",
         u"A"_s,
         u"SELECT V FROM %1 WHERE ID = 1 LOCK IN SHARE MODE"_s,
         {},
         u"UPDATE %1 SET V = V + 1"_s,
         true},
        {"the installation's lock",
         {},
         u"SELECT V FROM %1 WHERE ID = 1 FOR UPDATE"_s,
         u"E"_s,
         u"UPDATE %1 SET V = V + 1 WHERE ID = 1"_s,
         false},
        {"a lock in his dossier's own base",
         u"A"_s,
         u"SELECT V FROM %2.T WHERE ID = 1 FOR UPDATE"_s,
         {},
         u"UPDATE %2.T SET V = V + 1 WHERE ID = 1"_s,
         false},
        {"his own session waits", u"A"_s, u"SELECT V FROM %1 WHERE ID = 1 FOR UPDATE"_s, u"A"_s,
         u"UPDATE %1 SET V = V + 1 WHERE ID = 1"_s, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        const auto texte = [&](const QString &Sql) {
            return QString(Sql).replace(u"%1"_s, FCommune).replace(u"%2"_s, FDossier);
        };
        const TMariaDBParametres tient = Parametres(c.Tient);
        TMariaDBConnexion porteur;
        porteur.Connecter(tient);
        const qint64 session = LignesSql(porteur, u"SELECT CONNECTION_ID()"_s).value(0).toLongLong();
        porteur.Executer(u"START TRANSACTION"_s);
        LignesSql(porteur, texte(c.Verrou));
        const TMariaDBParametres attend = Parametres(c.Attend);
        TEcritureEnAttente ecriture(attend, texte(c.Ecriture));
        ASSERT_TRUE(EnAttente(ecriture.Session()));

        // Another installation's service on the server leaves this one's collaborators alone.
        EXPECT_TRUE(GardeVerrous::TerminerBloqueurs(FSysteme, 0, FBase.Nom() + u"_autre"_s).isEmpty());
        const QList<GardeVerrous::TSessionTerminee> fins =
            GardeVerrous::TerminerBloqueurs(FSysteme, 0, FBase.Nom());
        if (c.Terminee) {
            ASSERT_EQ(fins.size(), 1);
            const GardeVerrous::TSessionTerminee &fin = fins.first();
            EXPECT_EQ(fin.Session, session);
            EXPECT_EQ(fin.Compte, a);
            EXPECT_EQ(fin.Table.compare(u"`c_superviseur_paie`.`qel_essai_verrous`"_s, Qt::CaseInsensitive),
                      0)
                << fin.Table.toStdString();
            EXPECT_EQ(fin.SessionEnAttente, ecriture.Session());
            EXPECT_EQ(fin.CompteEnAttente, attend.Utilisateur);
            EXPECT_TRUE(GardeVerrous::Decrire(fin).contains(u"(collaborateur A)"_s))
                << GardeVerrous::Decrire(fin).toStdString();
            // The write goes through; the holder's session is gone with its transaction.
            EXPECT_EQ(ecriture.Finir(), 0U);
            EXPECT_THROW(LignesSql(porteur, u"SELECT 1"_s), EMariaDBError);
        } else {
            EXPECT_TRUE(fins.isEmpty());
            EXPECT_NO_THROW(porteur.Executer(u"ROLLBACK"_s));
            EXPECT_EQ(ecriture.Finir(), 0U);
        }
    }
}
