// Attacks on the component's service made the way a collaborator's own program could make them: raw
// connections to the service's socket, as many as he likes and all at once, each speaking the wire
// format directly.
#include "suite/client/service/FilService.h"
#include "suite/client/service/ValeursFil.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <cstring>
#include <latch>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace FilService;
using namespace NET::QELVeyClientCOM;

namespace {

const QString TypeConnexion = u"QELVeyClientCOM.Connexion.QELConnexion"_s;

// One connection of its own to the service, as another program process holds one.
class TConnexionFil
{
public:
    TConnexionFil()
    {
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray chemin = QFile::encodeName(ServiceEssai::Socket());
        if (chemin.size() >= qsizetype(sizeof adresse.sun_path))
            throw std::runtime_error("socket du service trop longue");
        std::memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
        FSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FSocket < 0 || ::connect(FSocket, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0)
            throw std::runtime_error("service injoignable");
    }
    ~TConnexionFil()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TConnexionFil(const TConnexionFil &) = delete;
    TConnexionFil &operator=(const TConnexionFil &) = delete;

    TMessageFil Demander(const TMessageFil &Requete)
    {
        Envoyer(FSocket, Requete);
        const std::optional<TMessageFil> reponse = Recevoir(FSocket);
        if (!reponse)
            throw std::runtime_error("le service a fermé la connexion");
        return *reponse;
    }
    TObjetFil Creer(const QString &Type)
    {
        const TMessageFil reponse = Demander({RequeteFil::Creer, Type, qint64(NumeroSignature({}))});
        if (reponse.size() != 2 || !std::holds_alternative<TObjetFil>(reponse.at(1)))
            throw std::runtime_error("objet refusé par le service");
        return std::get<TObjetFil>(reponse.at(1));
    }
    // A method whose arguments are all texts.
    TMessageFil Appeler(const TObjetFil &Objet, const QString &Methode, const QStringList &Textes)
    {
        TMessageFil requete{RequeteFil::Appeler, Objet, Methode,
                            qint64(NumeroSignature(QStringList(Textes.size(), u"System.String"_s)))};
        for (const QString &texte : Textes)
            requete << texte;
        return Demander(requete);
    }
    TMessageFil Lire(const TObjetFil &Objet, const QString &Propriete)
    {
        return Demander({RequeteFil::Lire, Objet, Propriete, false});
    }

private:
    int FSocket = -1;
};

QString Texte(const TMessageFil &Reponse)
{
    const QString *texte = Reponse.size() > 1 ? std::get_if<QString>(&Reponse.at(1)) : nullptr;
    return texte ? *texte : QString();
}

// A refusal of the service because the object is not the connection's own.
bool ObjetInconnu(const TMessageFil &Reponse)
{
    return Reponse.size() == 2 && Reponse.at(0) == TValeurFil(false) &&
           Texte(Reponse).contains(u"inconnu de cette connexion"_s);
}

const QString Incorrect = u"Collaborateur ou mot de passe incorrect."_s;
const QString Bloque = u"Accès refusé : le collaborateur A est bloqué. Adressez-vous à votre administrateur "
                       "pour le débloquer."_s;
const QString Seuil = u"Trop d'échecs de connexion : le collaborateur A est bloqué. Adressez-vous à votre "
                      "administrateur pour le débloquer."_s;

class AttaquesServiceTest : public AvecAssemblyClient
{};

} // namespace

// Thirty programs send a wrong password for the same code at the same moment, each on a connection of
// its own: only the threshold's number of passwords is checked (the answers that follow a check say
// "incorrect" or "too many failures", the others that the collaborator is blocked). The attempt that
// sets the block is held on a lock of the collaborator's row, so that the right password, sent through
// the service meanwhile, arrives while the block is being set: it is refused unchecked.
TEST_F(AttaquesServiceTest, TrenteConnexionsSimultaneesNeVerifientQueLeSeuil)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"0"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"4"_s);
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    // The held attempt waits as long as the test needs, however slow the machine: the service opens
    // a new session of the server for each sign-in, which takes the server's setting of that moment.
    const QString attenteAvant = LignesSql(serveur, u"SELECT @@GLOBAL.innodb_lock_wait_timeout"_s).value(0);
    serveur.Executer(u"SET GLOBAL innodb_lock_wait_timeout = 3600"_s);
    const auto retablir = qScopeGuard(
        [&] { serveur.Executer(u"SET GLOBAL innodb_lock_wait_timeout = %1"_s.arg(attenteAvant.toInt())); });
    const QString base = TMariaDBConnexion::Identifiant(FBase.Nom());
    TMariaDBConnexion verrou;
    ConnecterServeur(verrou);
    verrou.Executer(u"START TRANSACTION"_s);
    LignesSql(verrou, u"SELECT COL_CODE FROM %1.COLLABORATEUR WHERE COL_CODE = 'A' FOR UPDATE"_s.arg(base));

    constexpr int Nombre = 30;
    std::latch depart(Nombre);
    std::vector<QString> reponses(Nombre);
    std::atomic<int> rendues{0};
    std::vector<std::thread> fils;
    for (int i = 0; i < Nombre; ++i)
        fils.emplace_back([&, i] {
            // Every thread reaches the start, whether its connection was made or not.
            std::optional<TConnexionFil> fil;
            TObjetFil cnx;
            try {
                fil.emplace();
                cnx = fil->Creer(TypeConnexion);
            } catch (const std::exception &e) {
                reponses[size_t(i)] = QString::fromUtf8(e.what());
                fil.reset();
            }
            depart.arrive_and_wait();
            if (fil)
                try {
                    const TMessageFil r =
                        fil->Appeler(cnx, u"Connect"_s, {u"A"_s, u"faux"_s, FServeur, FBase.Nom()});
                    reponses[size_t(i)] =
                        r == TMessageFil{true, true} ? u"accepté"_s : Texte(fil->Lire(cnx, u"errmsg"_s));
                } catch (const std::exception &e) {
                    reponses[size_t(i)] = QString::fromUtf8(e.what());
                }
            ++rendues;
        });
    const auto fin = qScopeGuard([&] {
        if (verrou.Connectee())
            verrou.Executer(u"ROLLBACK"_s);
        for (std::thread &f : fils)
            f.join();
    });
    // Every attempt answered or waits on the lock, as the server shows it (never a time waited).
    const auto retenues = [&] {
        return LignesSql(serveur,
                         u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE LOWER(DB) = LOWER(%1) "
                         "AND INFO LIKE 'UPDATE COLLABORATEUR SET COL\\_B\\_BLOQUE%'"_s.arg(
                             serveur.Litteral(FBase.Nom())))
            .value(0)
            .toInt();
    };
    int retenue = 0;
    while (rendues.load() + (retenue = retenues()) < Nombre)
        QThread::msleep(10);
    EXPECT_EQ(retenue, 1);

    auto juste = QELConnexion::Create();
    EXPECT_FALSE(juste->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    EXPECT_EQ(juste->errmsg(), Bloque);

    verrou.Executer(u"ROLLBACK"_s);
    for (std::thread &f : fils)
        f.join();
    fils.clear();
    QMap<QString, int> compte;
    for (const QString &r : reponses)
        ++compte[r];
    EXPECT_EQ(compte, (QMap<QString, int>{{Incorrect, 3}, {Seuil, 1}, {Bloque, Nombre - 4}}));
    EXPECT_EQ(
        LignesSql(serveur, u"SELECT COL_B_BLOQUE FROM %1.COLLABORATEUR WHERE COL_CODE = 'A'"_s.arg(base)),
        QStringList{u"1"_s});
    EXPECT_FALSE(juste->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
}

// The objects a connection holds are its own: another program, even signed in as a collaborator of
// his own, can neither read nor call A's session or the database account it handed out, and the same
// number on his connection names his own objects only.
TEST_F(AttaquesServiceTest, UneConnexionNAtteintPasLesObjetsDUneAutre)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.AjouterCollaborateur(u"C"_s, u"Leroy"_s, u"Marc"_s, 1);
    admin.DefinirMotDePasse(u"C"_s, u"motdepasse C"_s);
    TConnexionFil deA;
    TConnexionFil deC;
    const QStringList signIn{FServeur, FBase.Nom()};
    const TObjetFil sessionA = deA.Creer(TypeConnexion);
    ASSERT_EQ(deA.Appeler(sessionA, u"Connect"_s, QStringList{u"A"_s, u"motdepasse A"_s} + signIn),
              (TMessageFil{true, true}));
    const TMessageFil compte = deA.Appeler(sessionA, u"getCompteQELSys"_s, {u"@a"_s});
    ASSERT_EQ(compte.size(), 2);
    ASSERT_TRUE(std::holds_alternative<TObjetFil>(compte.at(1)));
    const TObjetFil compteA = std::get<TObjetFil>(compte.at(1));
    const QString loginA = ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s);
    ASSERT_EQ(Texte(deA.Lire(compteA, u"login"_s)), loginA);

    // On C's connection, A's numbers name nothing: neither read, called nor passed as an argument.
    EXPECT_TRUE(ObjetInconnu(deC.Lire(compteA, u"password"_s)));
    EXPECT_TRUE(ObjetInconnu(deC.Appeler(sessionA, u"getCompteQELSys"_s, {u"@c"_s})));
    EXPECT_TRUE(ObjetInconnu(deC.Demander({RequeteFil::Appeler, sessionA, u"ConnectCnx"_s,
                                           qint64(NumeroSignature({TypeConnexion})), sessionA})));

    // C's own session takes the same number as A's on his connection, and reaches C's account only.
    const TObjetFil sessionC = deC.Creer(TypeConnexion);
    EXPECT_EQ(sessionC.Id, sessionA.Id);
    // Not signed in, it hands out no account at all.
    EXPECT_EQ(deC.Appeler(sessionC, u"getCompteQELSys"_s, {u"@c"_s}).value(0), TValeurFil(false));
    ASSERT_EQ(deC.Appeler(sessionC, u"Connect"_s, QStringList{u"C"_s, u"motdepasse C"_s} + signIn),
              (TMessageFil{true, true}));
    const TMessageFil compteC = deC.Appeler(sessionC, u"getCompteQELSys"_s, {u"@c"_s});
    ASSERT_EQ(compteC.size(), 2);
    ASSERT_TRUE(std::holds_alternative<TObjetFil>(compteC.at(1)));
    EXPECT_EQ(Texte(deC.Lire(std::get<TObjetFil>(compteC.at(1)), u"login"_s)),
              ComptesCollaborateurs::NomCompte(FBase.Nom(), u"C"_s));
    // A's session is still his and still signed in.
    EXPECT_EQ(Texte(deA.Lire(compteA, u"login"_s)), loginA);
}
