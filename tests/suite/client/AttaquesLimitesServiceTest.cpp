// The component service's limits and clean-up, tried against its own process: a service of each
// test's own with small limits, and the attacks sent from another system user's process
// (aide_fil_service, run as the user qelessai when the tests run as root) or from raw connections
// of the test. Nothing here waits on a time to decide: the service's threads are counted in /proc,
// the connections it closes are seen closed.
#include "base/QELZip.h"
#include "suite/client/OutilsSql.h"
#include "suite/client/service/FilService.h"
#include "suite/client/service/ValeursFil.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/suite/client/FilEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace FilService;

namespace {

const QString TypeConnexion = u"QELVeyClientCOM.Connexion.QELConnexion"_s;
const QString TypeOutils = u"QELVeyClientCOM.Outils.Sql.QELOutilsSql"_s;
const QString TypeFiltre = u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s;
const QString AutreUtilisateur = u"qelessai"_s;

// A qel_veyclient_service of the test's own, in a folder of its own, with the options given.
class TService
{
public:
    TService(const TCompteSysteme &Compte, const QStringList &Options)
        : FOptions(Options)
    {
        CompteSysteme::Ecrire(FDossier.filePath(u"compte.conf"_s), Compte);
        QDir().mkpath(Etat());
        Demarrer();
    }
    ~TService() { Arreter(); }

    QString Socket() const { return FDossier.filePath(u"s.sock"_s); }
    QString Etat() const { return FDossier.filePath(u"etat"_s); }
    qint64 Pid() const { return FProcessus.processId(); }
    // The service's threads, as the kernel counts them.
    int Fils() const { return int(Statut("Threads:")); }
    // The most memory the service has held resident so far, in kB (the kernel's high-water mark).
    qint64 PicMemoire() const { return Statut("VmHWM:"); }
    // A number of the service's status in /proc; -1 when absent.
    qint64 Statut(const QByteArray &Cle) const
    {
        QFile etat(u"/proc/%1/status"_s.arg(Pid()));
        if (!etat.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &ligne : etat.readAll().split('\n'))
            if (ligne.startsWith(Cle))
                return ligne.mid(Cle.size()).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    // Ready once its socket is there: it cleans up before it listens.
    void Demarrer()
    {
        QFile::remove(Socket());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QEL_VEYCLIENT_CONFIG"_s, FDossier.filePath(u"compte.conf"_s));
        env.insert(u"QEL_VEYCLIENT_CLE"_s, FDossier.filePath(u"QELVeyClient.cle"_s));
        env.remove(u"QEL_VEYCLIENT_SERVICE"_s);
        FProcessus.setProcessEnvironment(env);
        FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcessus.start(CheminEssai("SERVICE_CLIENT"),
                         QStringList{u"--socket"_s, Socket(), u"--etat"_s, Etat()} + FOptions);
        while (!QFileInfo::exists(Socket()) && FProcessus.state() != QProcess::NotRunning)
            FProcessus.waitForReadyRead(50);
        if (!QFileInfo::exists(Socket()))
            throw std::runtime_error("qel_veyclient_service n'a pas démarré");
    }
    void Tuer()
    {
        ::kill(pid_t(Pid()), SIGKILL);
        FProcessus.waitForFinished(-1);
    }
    void Arreter()
    {
        if (FProcessus.state() == QProcess::NotRunning)
            return;
        FProcessus.terminate();
        if (!FProcessus.waitForFinished(30000))
            Tuer();
    }
    // Another system user may reach the socket (the folders crossed, never listed).
    void OuvrirA(const QString &)
    {
        for (QDir d(FDossier.path()); d.path() != u"/"_s; d.cdUp())
            QFile(d.path()).setPermissions(QFile(d.path()).permissions() | QFile::ExeOther);
        QFile(Socket()).setPermissions(QFileDevice::Permissions(0x6666));
    }

private:
    QTemporaryDir FDossier;
    QStringList FOptions;
    QProcess FProcessus;
};

QString Texte(const TMessageFil &Reponse)
{
    const QString *texte = Reponse.size() > 1 ? std::get_if<QString>(&Reponse.at(1)) : nullptr;
    return texte ? *texte : QString();
}

class AttaquesLimitesServiceTest : public AvecAssemblyClient
{
protected:
    // The attack helper with its arguments, as another system user when the test runs as root (the
    // user created when missing); empty when that user cannot run it.
    QStringList CommeAutre(TService &Service, const QStringList &Arguments)
    {
        const QStringList commande = QStringList{CheminEssai("AIDE_FIL")} + Arguments;
        if (::geteuid() != 0)
            return commande;
        if (QProcess::execute(u"getent"_s, {u"passwd"_s, AutreUtilisateur}) != 0 &&
            QProcess::execute(u"useradd"_s, {u"--system"_s, u"--no-create-home"_s, u"--shell"_s,
                                             u"/usr/sbin/nologin"_s, AutreUtilisateur}) != 0)
            return {};
        const QStringList autre{u"setpriv"_s, u"--reuid="_s + AutreUtilisateur,
                                u"--regid="_s + AutreUtilisateur, u"--clear-groups"_s, u"--"_s};
        if (QProcess::execute(u"setpriv"_s,
                              autre.mid(1) + QStringList{u"test"_s, u"-x"_s, commande.first()}) != 0)
            return {};
        Service.OuvrirA(AutreUtilisateur);
        return autre + commande;
    }

    // Runs the helper to its end as another user: its output, none when that user cannot run it.
    std::optional<QByteArray> Attaquer(TService &Service, const QStringList &Arguments)
    {
        const QStringList commande = CommeAutre(Service, Arguments);
        if (commande.isEmpty())
            return std::nullopt;
        QProcess aide;
        const QByteArray sortie = Lancer(aide, commande);
        aide.waitForFinished(-1);
        return sortie + aide.readAllStandardOutput();
    }
    // A dossier of the test's own (the server's paie_D1 is other tests' too) which A may open, its
    // payroll base made from the structure with the employees S1 and S2: its code.
    QString DossierDeA(TMariaDBConnexion &Serveur)
    {
        const QString code = u"R"_s + FBase.Nom().right(16);
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.AjouterDossier(code, u"Restauration"_s, u"C1"_s);
        admin.DonnerDroitDossier(u"A"_s, code);
        CreerBaseDossier(Serveur, u"paie_"_s + code, CheminEssai("COMMON_DIR"));
        Serveur.Executer(u"INSERT INTO paie_%1.SALARIE (SAL_MATRICULE) VALUES ('S1'), ('S2')"_s.arg(code));
        return code;
    }

    const std::string Injoignable = "the system user " + AutreUtilisateur.toStdString() + " cannot run " +
                                    CheminEssai("AIDE_FIL").toStdString() +
                                    " (a build folder closed to other users)";

    // Starts the helper; its output up to a line beginning with Jusqua (or its end).
    static QByteArray Lancer(QProcess &Aide, QStringList Commande, const QByteArray &Jusqua = {})
    {
        Aide.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Aide.start(Commande.takeFirst(), Commande);
        if (!Aide.waitForStarted())
            return {};
        QByteArray sortie;
        while ((Jusqua.isEmpty() || !sortie.contains(Jusqua)) && Aide.state() == QProcess::Running)
            if (Aide.waitForReadyRead(-1))
                sortie += Aide.readAllStandardOutput();
        if (!Jusqua.isEmpty())
            while (!sortie.endsWith('\n') && Aide.waitForReadyRead(-1))
                sortie += Aide.readAllStandardOutput();
        return sortie + Aide.readAllStandardOutput();
    }
};

} // namespace

// Five hundred connections of another user each announce a 16 MiB message and send a hundred bytes
// of it. The service serves at most its limit per user of them at once (the rest are refused at the
// door, with no thread), cuts each one it served once the message's time is up, and answers the next
// program: its threads never grow with the attacker's connections.
TEST_F(AttaquesLimitesServiceTest, CinqCentsTramesAMoitieEnvoyeesSontCoupees)
{
    TService service(FCompte, {u"--connexions-par-utilisateur"_s, u"4"_s, u"--delai-message-ms"_s, u"300"_s});
    const QStringList commande = CommeAutre(service, {u"trames"_s, service.Socket(), u"500"_s});
    if (commande.isEmpty())
        GTEST_SKIP() << Injoignable;
    const int auRepos = service.Fils();
    ASSERT_GT(auRepos, 0);
    QProcess aide;
    const QByteArray envoyees = Lancer(aide, commande, "ENVOYEES");
    ASSERT_TRUE(envoyees.contains("ENVOYEES 500")) << envoyees.toStdString();
    // Every connection was made and has sent its start; while the service takes them in and cuts them,
    // the served ones hold a thread each, never more than the user's limit.
    int auPlus = service.Fils();
    aide.write("\n");
    while (!aide.waitForFinished(10))
        auPlus = std::max(auPlus, service.Fils());
    EXPECT_LE(auPlus, auRepos + 4);
    const QByteArray coupees = aide.readAllStandardOutput();
    EXPECT_TRUE(coupees.contains("COUPEES 500")) << coupees.toStdString();
    EXPECT_TRUE(Attendre([&] { return service.Fils() == auRepos; })) << service.Fils() << " / " << auRepos;

    TFil suivant(service.Socket());
    EXPECT_NO_THROW(suivant.Creer(TypeConnexion));
}

// Beyond the connections a user may hold, or the service in all, a connection is answered why and
// closed; once one ends, its place serves the next.
TEST_F(AttaquesLimitesServiceTest, LesConnexionsSontBorneesParUtilisateurEtEnTout)
{
    struct Cas
    {
        QString ParUtilisateur, EnTout, Refus;
    };
    for (const Cas &c : {Cas{u"2"_s, u"8"_s, u"tient déjà 2 connexions"_s},
                         Cas{u"8"_s, u"2"_s, u"sert déjà 2 connexions"_s}}) {
        TService service(
            FCompte, {u"--connexions-par-utilisateur"_s, c.ParUtilisateur, u"--connexions-max"_s, c.EnTout});
        auto premiere = std::make_unique<TFil>(service.Socket());
        TFil seconde(service.Socket());
        premiere->Creer(TypeConnexion);
        seconde.Creer(TypeConnexion);
        {
            // Refused at once: the answer is there before any request.
            TFil refusee(service.Socket());
            pollfd attente{refusee.Socket(), POLLIN, 0};
            ASSERT_EQ(::poll(&attente, 1, 60000), 1) << "no answer from the service";
            const std::optional<TMessageFil> refus = Recevoir(refusee.Socket());
            ASSERT_TRUE(refus.has_value());
            EXPECT_EQ(refus->value(0), TValeurFil(false));
            EXPECT_TRUE(Texte(*refus).contains(c.Refus)) << Texte(*refus).toStdString();
            EXPECT_FALSE(Recevoir(refusee.Socket()).has_value());
        }
        premiere.reset();
        EXPECT_TRUE(Attendre([&] {
            TFil autre(service.Socket());
            try {
                return autre.Creer(TypeConnexion).Id != 0;
            } catch (const std::exception &) {
                return false;
            }
        }));
    }
}

// The programs' files are held for a signed-in collaborator only, within a bound per connection and
// one for the whole service: another user's deposit before any sign-in is refused from its first
// piece, and the room a connection took is given back when it ends.
TEST_F(AttaquesLimitesServiceTest, LesDepotsSontBornes)
{
    constexpr qint64 Mio = 1 << 20;
    TService service(FCompte, {u"--depot-connexion-max"_s, QString::number(8 * Mio), u"--depot-total-max"_s,
                               QString::number(12 * Mio)});
    const std::optional<QByteArray> sortie =
        Attaquer(service, {u"depot"_s, service.Socket(), QString::number(64 * Mio)});
    if (!sortie)
        GTEST_SKIP() << Injoignable;
    EXPECT_TRUE(sortie->contains("DEPOSES 0\nREFUS Dépôt refusé : aucun collaborateur n'est connecté"))
        << sortie->toStdString();

    const QByteArray quatre(4 * Mio, 'x');
    auto premiere = std::make_unique<TFil>(service.Socket());
    ASSERT_TRUE(premiere->ConnecterA(FServeur, FBase.Nom()));
    const TMessageFil depot = premiere->Deposer(u"a.sql"_s, quatre, true);
    ASSERT_EQ(depot.value(0), TValeurFil(true)) << Texte(depot).toStdString();
    EXPECT_EQ(premiere->Deposer(Texte(depot), quatre, false).value(0), TValeurFil(true));
    const TMessageFil auDela = premiere->Deposer(Texte(depot), "x", false);
    EXPECT_EQ(auDela.value(0), TValeurFil(false));
    EXPECT_TRUE(Texte(auDela).contains(u"dépassent 8388608 octets"_s)) << Texte(auDela).toStdString();

    TFil seconde(service.Socket());
    ASSERT_TRUE(seconde.ConnecterA(FServeur, FBase.Nom()));
    EXPECT_EQ(seconde.Deposer(u"b.sql"_s, quatre, true).value(0), TValeurFil(true));
    const TMessageFil plein = seconde.Deposer(u"c.sql"_s, quatre, true);
    EXPECT_EQ(plein.value(0), TValeurFil(false));
    EXPECT_TRUE(Texte(plein).contains(u"tient déjà tous les fichiers"_s)) << Texte(plein).toStdString();
    premiere.reset();
    EXPECT_TRUE(
        Attendre([&] { return seconde.Deposer(u"c.sql"_s, quatre, true).value(0) == TValeurFil(true); }));
}

// The service's temporary files (the programs' deposits among them) lie in a folder under its state
// folder, never in the temporary folder the account's other services and programs share on the host.
TEST_F(AttaquesLimitesServiceTest, LesFichiersTemporairesDuServiceSontLesSiens)
{
    TService service(FCompte, {});
    TFil fil(service.Socket());
    ASSERT_TRUE(fil.ConnecterA(FServeur, FBase.Nom()));
    const TMessageFil depot = fil.Deposer(u"a.sql"_s, "x", true);
    ASSERT_EQ(depot.value(0), TValeurFil(true)) << Texte(depot).toStdString();
    const QString propre = service.Etat() + u"/tmp/"_s;
    EXPECT_TRUE(Texte(depot).startsWith(propre)) << Texte(depot).toStdString();
    EXPECT_EQ(TestSupport::ModeFichier(propre), 0700);
    EXPECT_TRUE(QDir::temp()
                    .entryList({u"qelclient-%1-*"_s.arg(service.Pid())}, QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// What one request may hold is what its kind needs (a deposit a file's piece, anything else a
// megabyte): beyond it the request is refused before its body is held, with a reason that does not
// repeat it, and the connection goes on. A name longer than any the component declares, and a refusal
// that would quote an argument, come back short too.
TEST_F(AttaquesLimitesServiceTest, UnMessageTropGrandEstRefuseSansLeRepeter)
{
    TService service(FCompte, {});
    TFil fil(service.Socket());
    const QString grand(2 << 20, u'x');
    struct Cas
    {
        TMessageFil Requete;
        QString Raison;
    };
    for (const Cas &c :
         {Cas{{RequeteFil::Creer, grand, qint64(NumeroSignature({}))}, u"tient au plus 1048576 octets"_s},
          Cas{{RequeteFil::Deposer, u"a.sql"_s, QByteArray(5 << 20, 'x'), true}, u"tient au plus 4259840"_s},
          Cas{{RequeteFil::Creer, QString(100000, u'T'), qint64(NumeroSignature({}))},
              u"nom de type ou de membre de 100000 caractères"_s},
          Cas{{RequeteFil::Retirer, QString(400000, u'/'), qint64(0)}, u"Fichier refusé"_s}}) {
        const TMessageFil refus = fil.Demander(c.Requete);
        EXPECT_EQ(refus.value(0), TValeurFil(false));
        EXPECT_TRUE(Texte(refus).contains(c.Raison)) << Texte(refus).left(300).toStdString();
        EXPECT_LT(Texte(refus).size(), 300);
    }
    EXPECT_NO_THROW(fil.Creer(TypeConnexion));
}

// The bytes a system user's connections are sending the service at once are bounded: while one of his
// connections is receiving a deposit's piece as large as the bound, his other connection's request is
// refused with that reason; once the piece is in, the other is served again.
TEST_F(AttaquesLimitesServiceTest, LesOctetsRecusSontBornesParUtilisateur)
{
    const quint32 borne = 4259840;
    TService service(FCompte, {u"--octets-par-utilisateur"_s, QString::number(borne)});
    TFil depot(service.Socket());
    ASSERT_TRUE(depot.ConnecterA(FServeur, FBase.Nom()));
    const QByteArray corps =
        Encoder({RequeteFil::Deposer, u"a.sql"_s, QByteArray(int(borne) - 64, 'x'), true});
    ASSERT_LE(quint64(corps.size()), borne);
    QByteArray trame(4, '\0');
    qToLittleEndian(quint32(corps.size()), trame.data());
    trame += corps;
    const qsizetype debut = 4096;
    ASSERT_EQ(::send(depot.Socket(), trame.constData(), size_t(debut), MSG_NOSIGNAL), debut);

    TFil autre(service.Socket());
    QString refus;
    EXPECT_TRUE(Attendre([&] {
        const TMessageFil reponse =
            autre.Demander({RequeteFil::Creer, TypeConnexion, qint64(NumeroSignature({}))});
        refus = Texte(reponse);
        return reponse.value(0) == TValeurFil(false);
    }));
    EXPECT_TRUE(refus.contains(u"au plus %1 à la fois par utilisateur"_s.arg(borne))) << refus.toStdString();

    for (qsizetype envoye = debut; envoye < trame.size();) {
        const ssize_t n =
            ::send(depot.Socket(), trame.constData() + envoye, size_t(trame.size() - envoye), MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        envoye += n;
    }
    const std::optional<TMessageFil> depose = Recevoir(depot.Socket());
    ASSERT_TRUE(depose.has_value());
    EXPECT_EQ(depose->value(0), TValeurFil(true)) << Texte(*depose).toStdString();
    EXPECT_NO_THROW(autre.Creer(TypeConnexion));
}

// A session token stands for the password only for the system user whose program it was handed to:
// read by another user (from a screen, a file, a process's memory), it signs nobody in.
TEST_F(AttaquesLimitesServiceTest, UnJetonNeSertQuALUtilisateurAuquelIlAEteDonne)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another system user is needed: run the tests as root";
    TService service(FCompte, {});
    TFil deA(service.Socket());
    ASSERT_TRUE(deA.ConnecterA(FServeur, FBase.Nom()));
    const TObjetFil collaborateur = TFil::Objet(deA.Appeler(deA.FSession, u"getCollab"_s, {}, {}));
    const QString jeton = Texte(deA.Lire(collaborateur, u"MotpasseCrypte"_s));
    ASSERT_EQ(jeton.size(), 64);

    const std::optional<QByteArray> sortie =
        Attaquer(service, {u"jeton"_s, service.Socket(), u"A"_s, jeton, FServeur, FBase.Nom()});
    if (!sortie)
        GTEST_SKIP() << Injoignable;
    EXPECT_TRUE(sortie->contains("REFUSE Collaborateur ou mot de passe incorrect.")) << sortie->toStdString();

    // The same token from A's own user signs in on another connection.
    TFil autreDeA(service.Socket());
    EXPECT_TRUE(autreDeA.ConnecterA(FServeur, FBase.Nom(), jeton));
}

namespace {

// A restore of the signed-in A's dossier made ready: the tools connected, the dump deposited.
struct TRestaurationPrete
{
    TObjetFil Outils, Filtre;
};

TRestaurationPrete Preparer(TFil &Fil, const QString &Serveur, const QString &BaseClient,
                            const QByteArray &Dump, const QString &Base)
{
    const TObjetFil outils = Fil.Creer(TypeOutils);
    const TMessageFil connecte =
        Fil.Appeler(outils, u"ConnectMaintenance"_s, QStringList(3, u"System.String"_s),
                    {ComptesCollaborateurs::NomCompte(BaseClient, u"A"_s), u"-"_s, Serveur});
    if (connecte != TMessageFil{true, true})
        throw std::runtime_error("ConnectMaintenance refusé");
    const TMessageFil depot = Fil.Deposer(Base + u".sql"_s, Dump, true);
    const TObjetFil filtre = Fil.Creer(TypeFiltre);
    Fil.Demander({RequeteFil::Ecrire, filtre, u"fichier"_s, false, Texte(depot)});
    Fil.Demander({RequeteFil::Ecrire, filtre, u"nomBase"_s, false, Base});
    return {outils, filtre};
}

TMessageFil Restaurer(TFil &Fil, const TRestaurationPrete &Prete)
{
    const TMessageFil resultat = Fil.Appeler(Prete.Outils, u"Restaure"_s, {TypeFiltre}, {Prete.Filtre});
    if (resultat == TMessageFil{true, false})
        return {false, Texte(Fil.Lire(Prete.Outils, u"errmsgcomplet"_s))};
    return resultat;
}

// A restore of the signed-in A's dossier (D1 unless given) through the service, from the dump given.
TMessageFil Restaurer(TFil &Fil, const QString &Serveur, const QString &BaseClient, const QByteArray &Dump,
                      const QString &Base = u"paie_D1"_s)
{
    return Restaurer(Fil, Preparer(Fil, Serveur, BaseClient, Dump, Base));
}

// The least dump a restore takes: one table of the dossier's structure, without rows.
QByteArray DumpSansLigne(const QString &Base)
{
    return "-- Sauvegarde de la base `" + Base.toUtf8() +
           "`\n-- Tables de la sauvegarde : `PARAM_DOSSIER`\nCREATE TABLE `PARAM_DOSSIER` (\n  `PD_CLE` "
           "varchar(100) NOT NULL\n) ENGINE=InnoDB;\n-- Lignes de la table `PARAM_DOSSIER` : 0\n-- "
           "Sauvegarde "
           "terminée\n";
}

// A restore of A's dossier Code through the service, on a thread of its own, from an archive of a base
// without rows (the restore makes every table of the structure), once its swap waits for a reader of
// the base; the service is killed at the end when it still runs.
class TRestaurationEnAttente
{
public:
    TRestaurationEnAttente(TService &Service, TMariaDBConnexion &Serveur, const QString &Adresse,
                           const QString &BaseClient, const QString &Code)
        : FService(Service)
    {
        FFil = std::thread([this, &Service, Adresse, BaseClient, Code] {
            try {
                TFil fil(Service.Socket());
                FProgramme = fil.Socket();
                if (fil.ConnecterA(Adresse, BaseClient))
                    Restaurer(fil, Adresse, BaseClient, DumpSansLigne(u"paie_"_s + Code), u"paie_"_s + Code);
            } catch (const std::exception &) {
                // The service, or the program's connection, is cut under it.
            }
        });
        Attendre([&] {
            FSessions = SessionsEnCours(Serveur, u"RENAME TABLE `paie_"_s + Code + u'`');
            return !FSessions.isEmpty();
        });
    }
    ~TRestaurationEnAttente()
    {
        if (FFil.joinable()) {
            FService.Tuer();
            FFil.join();
        }
    }
    // The server session of the waiting swap; empty when none came.
    QString Session() const { return FSessions.value(0); }
    // The program leaves: its connection to the service closes.
    void Partir()
    {
        ::shutdown(FProgramme, SHUT_RDWR);
        FFil.join();
    }
    void Terminer() { FFil.join(); }

private:
    TService &FService;
    std::thread FFil;
    std::atomic<int> FProgramme{-1};
    QStringList FSessions;
};

} // namespace

// A dump is data: the restore reads its rows with a reader of the backup's own format, never hands its
// text to the server, and refuses anything else, naming the line, before it makes anything. Each set-up
// line by which a second reader of SQL was made to disagree with the server (then a string that hides
// a table created in a folder of the dump's choosing), and DATA or INDEX DIRECTORY however written.
TEST_F(AttaquesLimitesServiceTest, UnDumpForgeEstRefuseAvantQueRienNeSoitCree)
{
    TService service(FCompte, {});
    TFil fil(service.Socket());
    ASSERT_TRUE(fil.ConnecterA(FServeur, FBase.Nom()));
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    QTemporaryDir dossier;
    const QByteArray cible = QFile::encodeName(dossier.path());
    const QByteArray entete = "-- MariaDB dump 10.19\n/*!40101 SET NAMES utf8mb4 */;\n";
    const QByteArray table = "CREATE TABLE `t` (\n  `a` int(11) DEFAULT NULL,\n  `b` longtext DEFAULT NULL\n"
                             ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n";
    const QByteArray charge =
        "INSERT INTO `t` VALUES (1,'x\\'); CREATE TABLE u (a INT) DATA DIRECTORY='" + cible + "' -- ');\n";
    const QByteArray latin1 = "CREATE TABLE u (a INT) DATA\xa0"
                              "DIRECTORY='" +
                              cible + "';\n";
    const QByteArray colonne = "CREATE TABLE `SALARIE` (\n  `SAL_ID` int(11) NOT NULL,\n";
    // A name of the dump's that the refusal quotes.
    const QByteArray pourcent = "CREATE TABLE `%1` (\n  `a` int(11) DEFAULT NULL\n) ENGINE=InnoDB;\n";
    // The forged dumps' tables in any base of dossier D1, its working bases among them. Other tests
    // upgrade and restore D1 at the same time on the same server: their bases come and go, but none of
    // them holds a table the forged dumps name.
    const auto bases = [&] {
        return LignesSql(serveur,
                         u"SELECT CONCAT(TABLE_SCHEMA, '.', TABLE_NAME) FROM information_schema.TABLES WHERE "
                         "TABLE_SCHEMA LIKE 'paie\\_d1%' AND TABLE_NAME IN ('t', 'u') ORDER BY 1"_s);
    };
    const QStringList avant = bases();
    struct Cas
    {
        QByteArray Lignes;
        int Ligne;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {"SET NAMES utf8mb4, sql_mode='NO_BACKSLASH_ESCAPES';\n" + table + charge, 3},
             {"SET CHARACTER SET utf8mb4, sql_mode='NO_BACKSLASH_ESCAPES';\n" + table + charge, 3},
             {"SET sql_mode = 0x4E4F5F4241434B534C4153485F45534341504553;\n" + table + charge, 3},
             {"SET sql_mode = '" + QByteArray(300, ' ') + ",NO_BACKSLASH_ESCAPES';\n" + table + charge, 3},
             {"SET @m := 'NO_BACKSLASH_ESCAPES';\nSET sql_mode = @m;\n" + table + charge, 3},
             {"SET sql_mode = 'POSTGRESQL';\n" + table +
                  "INSERT INTO `t` VALUES (1,\"x\\\"); CREATE TABLE u (a INT) "
                  "DATA DIRECTORY='" +
                  cible + "' -- \");\n",
              3},
             {"SET NAMES latin1;\n" + latin1, 3},
             {"SET default_storage_engine = MyISAM;\n" + latin1, 3},
             {colonne + ") ENGINE=InnoDB DATA DIRECTORY='" + cible + "';\n", 5},
             {colonne + ") ENGINE=MyISAM INDEX DIRECTORY='" + cible + "';\n", 5},
             {colonne + ") ENGINE=InnoDB /*!50000 DATA DIRECTORY='" + cible + "' */;\n", 5},
             {colonne + ") ENGINE=InnoDB data  directory = '" + cible + "';\n", 5},
             {"CREATE TABLE `SALARIE` (\n  `SAL_ID` int(11) NOT NULL DATA DIRECTORY='" + cible +
                  "'\n) ENGINE=InnoDB;\n",
              4},
             {"ALTER TABLE `SALARIE` DATA DIRECTORY='" + cible + "';\n", 3},
             {pourcent, 5},
         }) {
        const TMessageFil refus = Restaurer(fil, FServeur, FBase.Nom(), entete + c.Lignes);
        EXPECT_EQ(refus.value(0), TValeurFil(false)) << c.Lignes.toStdString();
        EXPECT_TRUE(Texte(refus).contains(u"(ligne %1)"_s.arg(c.Ligne))) << Texte(refus).toStdString();
        EXPECT_EQ(bases(), avant);
        EXPECT_TRUE(QDir(dossier.path()).isEmpty());
    }
}

// A restore holds no dump's value whole: one row whose text is 512 MiB of one letter (half a megabyte
// of gzip) is refused at its column's bound with the service's peak memory a few megabytes above its
// level before. A dump cut short (before a table's rows, down to its header, to nothing, cut then
// compressed again, or compressed then cut) is refused too, naming its line: the dossier keeps its
// rows and no working base is left. The whole backup restores.
TEST_F(AttaquesLimitesServiceTest, UnDumpDemesureOuCoupeEstRefuseSansQueLaMemoireNeSuive)
{
    TService service(FCompte, {});
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const QString code = DossierDeA(serveur);
    const QString base = u"paie_"_s + code;
    const auto effacer = qScopeGuard([&] { serveur.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(base)); });
    const auto salaries = [&] {
        return LignesSql(serveur, u"SELECT SAL_MATRICULE FROM %1.SALARIE ORDER BY 1"_s.arg(base));
    };
    const QStringList avant{u"S1"_s, u"S2"_s};
    ASSERT_EQ(salaries(), avant);
    const auto basesTravail = [&] {
        return LignesSql(serveur,
                         u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                         "'%1\\_qel%'"_s.arg(base.toLower()));
    };
    // The base's backup, as the program's backup makes it (the tools with the installation's account).
    QByteArray sauvegarde;
    {
        const QByteArray configuration = qgetenv("QEL_VEYCLIENT_CONFIG");
        qputenv("QEL_VEYCLIENT_CONFIG", QFile::encodeName(CheminCompte()));
        const auto retablir = qScopeGuard([&] { qputenv("QEL_VEYCLIENT_CONFIG", configuration); });
        TOutilsSql outils;
        ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur))
            << outils.ErrMsgComplet().toStdString();
        ASSERT_TRUE(outils.Sauvegarde(base, FDossier.path(), u"paie.sql"_s))
            << outils.ErrMsgComplet().toStdString();
        QFile f(FDossier.filePath(u"paie.sql"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sauvegarde = f.readAll();
    }
    ASSERT_TRUE(sauvegarde.endsWith("\n-- Sauvegarde terminée\n"));
    // 512 gzip members of a mebibyte of "a" each between the row's start and its end: the file is read
    // as one text, and never held whole here either.
    const QByteArray enorme =
        QELZip::CompresserOctetsGZIP("-- Sauvegarde de la base `" + base.toUtf8() +
                                     "`\nCREATE TABLE `PARAM_DOSSIER` (\n  `PD_CLE` varchar(100) NOT NULL,\n"
                                     "  `PD_VALEUR` longtext DEFAULT NULL\n) ENGINE=InnoDB;\n"
                                     "INSERT INTO `PARAM_DOSSIER` VALUES ('X','") +
        QELZip::CompresserOctetsGZIP(QByteArray(1 << 20, 'a')).repeated(512) +
        QELZip::CompresserOctetsGZIP("');\n-- Sauvegarde terminée\n");
    ASSERT_LT(enorme.size(), 1 << 20);
    const QByteArray avantSalaries = sauvegarde.left(sauvegarde.toLower().indexOf("insert into `salarie`"));
    const QByteArray entete = sauvegarde.left(sauvegarde.indexOf("\n--\n-- Table structure") + 1);
    ASSERT_FALSE(avantSalaries.isEmpty());
    ASSERT_FALSE(entete.isEmpty());
    const auto derniere = [](const QByteArray &Texte) { return u"(ligne %1)"_s.arg(Texte.count('\n')); };
    struct Cas
    {
        QString Nom;
        QByteArray Dump;
        QStringList Raisons;
    };
    const QList<Cas> cas{
        {u"valeur de 512 Mio"_s,
         enorme,
         {u"Valeur de la colonne PD_VALEUR de la table PARAM_DOSSIER de plus de 8388608 octets (ligne 6)"_s}},
        {u"coupée avant les salariés"_s, avantSalaries, {u"incomplète"_s, derniere(avantSalaries)}},
        {u"réduite à son en-tête"_s, entete, {u"incomplète"_s, derniere(entete)}},
        {u"vide"_s, {}, {u"Sauvegarde vide (ligne 1)"_s}},
        {u"coupée puis compressée"_s,
         QELZip::CompresserOctetsGZIP(avantSalaries),
         {u"incomplète"_s, derniere(avantSalaries)}},
        {u"compressée puis coupée"_s, QELZip::CompresserOctetsGZIP(sauvegarde).chopped(10), {u"tronqué"_s}},
    };
    TFil fil(service.Socket());
    ASSERT_TRUE(fil.ConnecterA(FServeur, FBase.Nom()));
    const qint64 auRepos = service.PicMemoire();
    ASSERT_GT(auRepos, 0);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom.toStdString());
        const TMessageFil refus = Restaurer(fil, FServeur, FBase.Nom(), c.Dump, base);
        EXPECT_EQ(refus.value(0), TValeurFil(false));
        for (const QString &raison : c.Raisons)
            EXPECT_TRUE(Texte(refus).contains(raison)) << Texte(refus).toStdString();
        EXPECT_EQ(salaries(), avant);
        EXPECT_TRUE(basesTravail().isEmpty());
    }
    EXPECT_LT(service.PicMemoire() - auRepos, 100 * 1024) << auRepos << " kB at rest";

    serveur.Executer(u"DELETE FROM %1.SALARIE WHERE SAL_MATRICULE = 'S2'"_s.arg(base));
    const TMessageFil restauree = Restaurer(fil, FServeur, FBase.Nom(), sauvegarde, base);
    EXPECT_EQ(restauree, (TMessageFil{true, true})) << Texte(restauree).toStdString();
    EXPECT_EQ(salaries(), avant);
}

// A collaborator's restores run one at a time, whichever of his connections asks: while one waits to
// swap its bases in (behind a reader of the base), another is refused at once and says why; once the
// first is done, the next runs. (The second is made ready before: connecting the tools signs the
// collaborator in again, which brings his grants on the base in step, behind the swap.)
TEST_F(AttaquesLimitesServiceTest, UnCollaborateurRestaureUneBaseALaFois)
{
    TService service(FCompte, {});
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const QString code = DossierDeA(serveur);
    const QString base = u"paie_"_s + code;
    const auto effacer = qScopeGuard([&] { serveur.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(base)); });
    const QByteArray dump = DumpSansLigne(base);
    TFil autre(service.Socket());
    ASSERT_TRUE(autre.ConnecterA(FServeur, FBase.Nom()));
    const TRestaurationPrete seconde = Preparer(autre, FServeur, FBase.Nom(), dump, base);
    TMariaDBConnexion lecteur;
    ConnecterServeur(lecteur);
    lecteur.DebutTransaction();
    LignesSql(lecteur, u"SELECT * FROM %1.ETABLISSEMENT"_s.arg(base));
    TMessageFil premiere;
    std::thread restauration([&] {
        try {
            TFil fil(service.Socket());
            if (fil.ConnecterA(FServeur, FBase.Nom()))
                premiere = Restaurer(fil, FServeur, FBase.Nom(), dump, base);
        } catch (const std::exception &e) {
            premiere = {false, QString::fromUtf8(e.what())};
        }
    });
    const auto fin = qScopeGuard([&] {
        if (restauration.joinable()) {
            lecteur.Annuler();
            restauration.join();
        }
    });
    ASSERT_TRUE(
        Attendre([&] { return !SessionsEnCours(serveur, u"RENAME TABLE `%1`"_s.arg(base)).isEmpty(); }));

    const TMessageFil refus = Restaurer(autre, seconde);
    EXPECT_EQ(refus.value(0), TValeurFil(false));
    EXPECT_TRUE(Texte(refus).contains(u"une autre restauration du collaborateur A est en cours"_s))
        << Texte(refus).toStdString();

    lecteur.Annuler();
    restauration.join();
    EXPECT_EQ(premiere, (TMessageFil{true, true})) << Texte(premiere).toStdString();
    const TMessageFil suivante = Restaurer(autre, seconde);
    EXPECT_EQ(suivante, (TMessageFil{true, true})) << Texte(suivante).toStdString();
}

// A service killed in the middle of a restore (here while its swap waits for a reader of the base) leaves
// its working bases and the dump it was sent; the service started again drops them before it serves
// anyone.
TEST_F(AttaquesLimitesServiceTest, UnServiceTueEnPleineRestaurationEstNettoyeASonRedemarrage)
{
    TService service(FCompte, {});
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const auto restes = [&](const QString &Sql) { return LignesSql(serveur, Sql); };
    const QString basesTravail =
        u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
        "'paie\\_D1\\_qel%' ORDER BY 1"_s;
    const auto depots = [&](qint64 Pid) {
        return QDir(service.Etat() + u"/tmp"_s)
            .entryList({u"qelclient-%1-*"_s.arg(Pid)}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    CreerBaseDossier(serveur, u"paie_D1"_s, CheminEssai("COMMON_DIR"));
    const auto effacer = qScopeGuard([&] { serveur.Executer(u"DROP DATABASE IF EXISTS paie_D1"_s); });
    // A reader of the base holds it: the restore loads its working base, then waits to swap.
    TMariaDBConnexion lecteur;
    ConnecterServeur(lecteur);
    lecteur.DebutTransaction();
    LignesSql(lecteur, u"SELECT * FROM paie_D1.ETABLISSEMENT"_s);
    const qint64 pid = service.Pid();
    TRestaurationEnAttente restauration(service, serveur, FServeur, FBase.Nom(), u"D1"_s);
    ASSERT_FALSE(restauration.Session().isEmpty());
    const QStringList travail = restes(basesTravail);
    ASSERT_EQ(travail.size(), 2);
    ASSERT_EQ(depots(pid).size(), 1);

    service.Tuer();
    restauration.Terminer();
    // The server ends the dead service's session itself (it sees its client gone while the swap waits);
    // the reader lets go only then, so that nothing can run the swap any more.
    EXPECT_TRUE(Attendre([&] {
        return LignesSql(serveur, u"SELECT ID FROM information_schema.PROCESSLIST WHERE ID = "_s +
                                      restauration.Session())
            .isEmpty();
    }));
    lecteur.Annuler();
    ASSERT_EQ(restes(basesTravail), travail);
    ASSERT_EQ(depots(pid).size(), 1);
    service.Demarrer();
    EXPECT_TRUE(restes(basesTravail).isEmpty());
    EXPECT_TRUE(depots(pid).isEmpty());
    EXPECT_TRUE(QDir(service.Etat() + u"/restaurations"_s).isEmpty());
}

// The service's log names the collaborators and the service's files: its own only, from its creation,
// whatever the mask of the one who starts it, and a log an earlier start left readable by others (a
// shell's redirection under the usual umask) is made its own again, what it held kept.
TEST_F(AttaquesLimitesServiceTest, LeJournalDuServiceNEstQuASonCompte)
{
    const mode_t masque = ::umask(022);
    const auto retablir = qScopeGuard([masque] { ::umask(masque); });
    for (const bool existant : {false, true}) {
        SCOPED_TRACE(existant ? "journal laissé lisible par tous" : "journal créé");
        QTemporaryDir dossier;
        const QString journal = dossier.filePath(u"service.log"_s);
        if (existant) {
            QFile ancien(journal);
            ASSERT_TRUE(ancien.open(QIODevice::WriteOnly) && ancien.write("avant\n") == 6);
            ancien.close();
            ASSERT_EQ(TestSupport::ModeFichier(journal), 0644);
        }
        TService service(FCompte, {u"--journal"_s, journal});
        EXPECT_EQ(TestSupport::ModeFichier(journal), 0600);
        EXPECT_TRUE(Attendre([&] {
            QFile lu(journal);
            return lu.open(QIODevice::ReadOnly) && lu.readAll().contains("à l'écoute");
        }));
        QFile lu(journal);
        ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
        EXPECT_EQ(lu.readAll().startsWith("avant\n"), existant);
    }
}

// A connection that sends refused frames in a loop and connections that come and go fill the log no
// further than its bound: a connection's refusals take two lines, one account's lines stop at its share
// of the file, and past the bound the file starts again beside the previous one.
TEST_F(AttaquesLimitesServiceTest, LeJournalDuServiceEstBorne)
{
    QTemporaryDir dossier;
    const QString journal = dossier.filePath(u"service.log"_s);
    constexpr qint64 Borne = 16384;
    // A log left full by an earlier run: the service's first lines turn it over.
    const QByteArray ancien = QByteArray(Borne - 10, 'x') + '\n';
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ancien);
    }
    TService service(FCompte, {u"--journal"_s, journal, u"--journal-max"_s, QString::number(Borne)});
    const auto lire = [](const QString &Chemin) {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(Attendre([&] { return lire(journal + u".1"_s) == ancien; }));
    EXPECT_EQ(TestSupport::ModeFichier(journal + u".1"_s), 0600);
    {
        TFil fil(service.Socket());
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(
                fil.Demander({RequeteFil::Creer, u"Type.Inconnu"_s, qint64(NumeroSignature({}))}).value(0),
                TValeurFil(false));
    }
    ASSERT_TRUE(Attendre([&] { return lire(journal).contains("500 requêtes refusées"); }));
    EXPECT_EQ(lire(journal).count("requête refusée"), 1);
    // Connections by the thousand from one account: its lines stop at its share of the file, which
    // stays bounded and says so.
    for (int i = 0; i < 2000; ++i) {
        TFil fil(service.Socket());
        fil.Demander({RequeteFil::Creer, u"Type.Inconnu"_s, qint64(NumeroSignature({}))});
    }
    TFil dernier(service.Socket());
    EXPECT_NO_THROW(dernier.Creer(TypeConnexion));
    EXPECT_TRUE(Attendre([&] { return lire(journal).contains("lignes suivantes omises"); }));
    EXPECT_LE(QFileInfo(journal).size(), Borne);
    EXPECT_EQ(lire(journal).count("lignes suivantes omises"), 1);
    EXPECT_EQ(TestSupport::ModeFichier(journal), 0600);
}

// Another account's flood of refused requests (a connection each) fills its own share of the log
// only: the collaborator's earlier lines stay, the flood's omission is said, and the log stays bounded.
TEST_F(AttaquesLimitesServiceTest, UnFloodDeRefusNEfficePasLesLignesDesAutres)
{
    QTemporaryDir dossier;
    const QString journal = dossier.filePath(u"service.log"_s);
    constexpr qint64 Borne = 16384;
    TService service(FCompte, {u"--journal"_s, journal, u"--journal-max"_s, QString::number(Borne)});
    const auto lire = [&] {
        QByteArray tout;
        for (const QString &chemin : {journal + u".1"_s, journal}) {
            QFile f(chemin);
            if (f.open(QIODevice::ReadOnly))
                tout += f.readAll();
        }
        return tout;
    };
    // The collaborator's own line, written before the flood.
    const QByteArray mien = "connexion (uid " + QByteArray::number(::getuid()) + " pid ";
    {
        TFil fil(service.Socket());
        EXPECT_NO_THROW(fil.Creer(TypeConnexion));
    }
    ASSERT_TRUE(Attendre([&] { return lire().contains(mien); }));
    const std::optional<QByteArray> sortie =
        Attaquer(service, {u"refus"_s, service.Socket(), QString::number(1000)});
    if (!sortie)
        GTEST_SKIP() << Injoignable;
    ASSERT_TRUE(sortie->contains("REFUSEES 1000")) << sortie->toStdString();
    // A last connection of the collaborator's, once the flood's lines are all written.
    {
        TFil fil(service.Socket());
        EXPECT_NO_THROW(fil.Creer(TypeConnexion));
    }
    ASSERT_TRUE(Attendre([&] { return lire().count(mien) >= 2; }));
    EXPECT_TRUE(lire().contains("lignes suivantes omises")) << lire().right(2000).toStdString();
    EXPECT_LE(QFileInfo(journal).size(), Borne);
}

// A program that leaves while its restore's swap waits for a reader of the base (its connection to the
// service closed): the service's session outlives it, so the service itself stops the swap, and the base
// stays as it was once the reader lets go.
TEST_F(AttaquesLimitesServiceTest, UnBasculementSArreteQuandSonProgrammePart)
{
    TService service(FCompte, {});
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    CreerBaseDossier(serveur, u"paie_D3"_s, CheminEssai("COMMON_DIR"));
    const auto effacer = qScopeGuard([&] { serveur.Executer(u"DROP DATABASE IF EXISTS paie_D3"_s); });
    serveur.Executer(
        u"INSERT INTO paie_D3.SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE) VALUES ('S1', 'Courant')"_s);
    TMariaDBConnexion lecteur;
    ConnecterServeur(lecteur);
    lecteur.DebutTransaction();
    LignesSql(lecteur, u"SELECT * FROM paie_D3.SALARIE"_s);
    TRestaurationEnAttente restauration(service, serveur, FServeur, FBase.Nom(), u"D3"_s);
    ASSERT_FALSE(restauration.Session().isEmpty());
    restauration.Partir();
    // The restore ends in the service while the reader still holds the base (its working bases go as it
    // ends), well within the minute its session would wait for the reader; nothing is left to swap.
    EXPECT_TRUE(Attendre(
        [&] {
            return LignesSql(serveur,
                             u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME "
                             "LIKE 'paie\\_D3\\_qel%'"_s)
                .isEmpty();
        },
        30000));
    lecteur.Annuler();
    EXPECT_EQ(LignesSql(serveur, u"SELECT SAL_NOM_NAISSANCE FROM paie_D3.SALARIE"_s),
              QStringList{u"Courant"_s});
}
