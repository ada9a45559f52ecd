/*
 * Exercises the service's wire protocol, from the bytes of one value up to a program signed in
 * over the service's socket. A request is a list of values whose first names its kind, and the
 * answer is a list that begins with true, or with false and a text when refused. Most session
 * tests register a small type and hand requests straight to Traiter, with no socket behind the
 * session; the last runs Servir on a socket pair in a thread of its own. Another starts a helper
 * program and searches its memory for the system account's password.
 */
#include "suite/client/service/FilService.h"
#include "suite/client/service/SessionService.h"
#include "suite/client/service/ValeursFil.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

#include <cstdio>

#include <atomic>
#include <cmath>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace FilService;

namespace {

// Writes a number as four bytes, lowest first: Mot32(10) gives 0A 00 00 00. The malformed messages
// are put together with it because Encoder would not produce them.
QByteArray Mot32(quint32 Valeur)
{
    QByteArray octets(4, '\0');
    qToLittleEndian(Valeur, octets.data());
    return octets;
}

} // namespace

TEST(FilServiceTest, ChaqueGenreDeValeurRevientTelQuel)
{
    // The numbers are chosen to show loss: 2^40 and 2^50 do not fit in 32 bits, the negative ones
    // need their sign, and 1.5 and 12.25 are exact in binary, so they can be compared with ==.
    const TMessageFil message{std::monostate(),
                              u"texte accentué é"_s,
                              QString(),
                              true,
                              false,
                              qint32(-7),
                              qint64(1) << 40,
                              1.5,
                              static_cast<long double>(12.25),
                              TObjetFil{42, u"QELVeyClientCOM.Connexion.Dossier"_s},
                              QStringList{u"D1"_s, QString(), u"D3"_s},
                              QList<qint32>{1, -2},
                              QList<qint64>{qint64(1) << 50},
                              TDateFil{2026, 12, 15}};
    EXPECT_EQ(Decoder(Encoder(message)), message);
    // A message without values still has bytes of its own, since Decoder refuses a wholly empty
    // body in the next test.
    EXPECT_EQ(Decoder(Encoder({})), TMessageFil());
}

TEST(FilServiceTest, MessagesMalFormesRefuses)
{
    // One text by hand: a count of 1, the kind 1, a length of 3, then the three letters, 12 bytes
    // in all.
    const QByteArray texte = Mot32(1) + char(1) + Mot32(3) + "abc";
    // Checked first because several cases below are this message with one thing spoilt; were it
    // not valid itself, their refusal would prove nothing.
    ASSERT_EQ(Decoder(texte), TMessageFil{u"abc"_s});
    const struct
    {
        const char *Cas;
        QByteArray Corps;
    } cas[] = {
        {"vide", {}},
        {"texte tronqué", texte.chopped(1)},
        {"octet en trop", texte + 'x'},
        {"genre inconnu", Mot32(1) + char(99)},
        {"booléen hors de 0 et 1", Mot32(1) + char(2) + char(2)},
        {"plus de valeurs que d'octets", Mot32(1000)},
        {"liste plus longue que le message", Mot32(1) + char(8) + Mot32(0x7fffffff)},
        {"longueur de texte géante", Mot32(1) + char(1) + Mot32(0xffffffff)},
        {"décimal illisible", Mot32(1) + char(6) + Mot32(3) + "1x2"},
    };
    // Counts and lengths come from the peer, so they must be held against the bytes really there
    // before anything is reserved: the case with 1000 values has no byte after the count, and
    // 0xffffffff would turn into -1 if read as a signed number.
    for (const auto &c : cas)
        EXPECT_THROW(Decoder(c.Corps), EFil) << c.Cas;
}

TEST(FilServiceTest, TramesAuDelaDeLaLimiteOuCoupeesRefusees)
{
    // The test writes to the first end and Recevoir reads from the second.
    int paire[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, paire), 0);
    // A length beyond the limit is refused before anything is read or allocated.
    const QByteArray geante = Mot32(TailleMax + 1);
    // Only the four bytes of the length are sent and the writing end stays open, so a Recevoir
    // that went on to read the body would wait for ever.
    ASSERT_EQ(::write(paire[0], geante.constData(), 4), 4);
    EXPECT_THROW(Recevoir(paire[1]), EFil);
    // A message cut by the peer's end.
    const QByteArray coupee = Mot32(10) + "abc";
    // The length announces 10 bytes and 3 follow; closing the writing end turns the wait for the
    // other 7 into an end of stream.
    ASSERT_EQ(::write(paire[0], coupee.constData(), size_t(coupee.size())), coupee.size());
    ::close(paire[0]);
    EXPECT_THROW(Recevoir(paire[1]), EFil);
    ::close(paire[1]);

    // The end of the connection between two messages is no error.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, paire), 0);
    // What was written before the close can still be read: the first Recevoir gives the message,
    // and the second meets the end exactly where a length would begin, which gives nullopt.
    Envoyer(paire[0], {u"un"_s});
    ::close(paire[0]);
    EXPECT_EQ(Recevoir(paire[1]), TMessageFil{u"un"_s});
    EXPECT_EQ(Recevoir(paire[1]), std::nullopt);
    ::close(paire[1]);
}

// A session of the service with a small type of its own: what the program may and may not ask.
TEST(SessionServiceTest, RequetesHorsDuContratRefusees)
{
    // Declared before the session that refers to it, and so destroyed after it.
    TRegistreService registre;
    TTypeNet &type = registre.DeclarerType(u"Essai.Compteur"_s);
    struct TCompteur : TObjetNet
    {
        using TObjetNet::TObjetNet;
        // The running total lives in the object the session keeps, so successive calls on one
        // handle would add up.
        qint32 N = 0;
    };
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TCompteur>(type); });
    // The cast is right because the constructor registered above makes nothing but TCompteur
    // objects. AttendreNet is what refuses an argument of another kind.
    type.Methode(u"Ajouter"_s, {u"System.Int32"_s}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        return static_cast<TCompteur &>(O).N += AttendreNet<gnInt32>(A[0], u"n"_s);
    });
    // The descriptor -1 stands for no connection: the requests go through Traiter directly.
    TSessionService session(-1, registre);
    // A refusal is exactly two values, false and a text; a message of any other shape does not
    // count as one.
    const auto refuse = [](const TMessageFil &Reponse) {
        return Reponse.size() == 2 && Reponse.at(0) == TValeurFil(false) &&
               std::holds_alternative<QString>(Reponse.at(1));
    };

    // Creation takes the type's name and the number of the constructor's signature, here the empty
    // one. The number is cast to qint64 because the wire tells integer kinds apart.
    const TMessageFil cree =
        session.Traiter({RequeteFil::Creer, u"Essai.Compteur"_s, qint64(NumeroSignature({}))});
    ASSERT_EQ(cree.size(), 2);
    // std::get would throw on another kind, so the kind is asserted before it is used.
    ASSERT_TRUE(std::holds_alternative<TObjetFil>(cree.at(1)));
    const TObjetFil compteur = std::get<TObjetFil>(cree.at(1));
    const qint64 signature = NumeroSignature({u"System.Int32"_s});
    EXPECT_EQ(session.Traiter({RequeteFil::Appeler, compteur, u"Ajouter"_s, signature, qint32(5)}),
              (TMessageFil{true, qint32(5)}));

    // Each case departs from the good call above in one respect. No object has the handle's Id +
    // 1, since only one was created, and N is a C++ member that was never declared to the
    // registry, so it cannot be read as a property.
    const struct
    {
        const char *Cas;
        TMessageFil Requete;
    } cas[] = {
        {"sans genre", {}},
        {"genre inconnu", {qint32(99)}},
        {"type du système", {RequeteFil::Creer, u"System.String[]"_s, signature, qint32(3)}},
        {"type inconnu", {RequeteFil::Creer, u"Essai.Autre"_s, qint64(0)}},
        {"objet d'une autre connexion",
         {RequeteFil::Appeler, TObjetFil{compteur.Id + 1, compteur.Type}, u"Ajouter"_s, signature,
          qint32(1)}},
        {"méthode inconnue", {RequeteFil::Appeler, compteur, u"Retirer"_s, signature, qint32(1)}},
        {"autre signature", {RequeteFil::Appeler, compteur, u"Ajouter"_s, qint64(1), qint32(1)}},
        {"argument manquant", {RequeteFil::Appeler, compteur, u"Ajouter"_s, signature}},
        {"argument d'un autre genre", {RequeteFil::Appeler, compteur, u"Ajouter"_s, signature, u"5"_s}},
        {"propriété inconnue", {RequeteFil::Lire, compteur, u"N"_s, false}},
    };
    // All cases run on one session, which must still serve the release after them: a refusal does
    // not end it.
    for (const auto &c : cas)
        EXPECT_TRUE(refuse(session.Traiter(c.Requete))) << c.Cas;

    // Released, the object is gone for the program.
    EXPECT_EQ(session.Traiter({RequeteFil::Liberer, qint64(compteur.Id)}), TMessageFil{true});
    EXPECT_TRUE(refuse(session.Traiter({RequeteFil::Appeler, compteur, u"Ajouter"_s, signature, qint32(1)})));
}

namespace {

// Whether a process's readable memory holds one of the byte strings (its maps, then /proc/<pid>/mem).
bool MemoireContient(qint64 Pid, const QList<QByteArray> &Aiguilles)
{
    // Linux lets a process open another's mem file only if it may trace it, as root or, where the
    // system permits, as the same user.
    QFile cartes(u"/proc/%1/maps"_s.arg(Pid));
    QFile memoire(u"/proc/%1/mem"_s.arg(Pid));
    // Throws instead of returning false, because false would be read as "the secret is not there".
    if (!cartes.open(QIODevice::ReadOnly) || !memoire.open(QIODevice::ReadOnly))
        throw std::runtime_error("mémoire du programme illisible");
    // The length of the longest needle is carried over from one piece to the next, so a needle cut
    // at the border is still found: for the 12 bytes of "motdepasse A", the last 12 bytes of a
    // piece go in front of the following one.
    qsizetype recouvrement = 0;
    for (const QByteArray &a : Aiguilles)
        recouvrement = std::max(recouvrement, a.size());
    for (const QByteArray &ligne : cartes.readAll().split('\n')) {
        const QList<QByteArray> champs = ligne.split(' ');
        // A line of maps begins with "start-end perms"; regions without the read permission are
        // passed over, and so is the empty text after the last line break.
        if (champs.size() < 2 || !champs.at(1).startsWith('r'))
            continue;
        const QList<QByteArray> bornes = champs.at(0).split('-');
        const quint64 debut = bornes.value(0).toULongLong(nullptr, 16);
        const quint64 fin = bornes.value(1).toULongLong(nullptr, 16);
        // Starts empty for each region, so that bytes of two separate regions are never joined
        // into a false match.
        QByteArray precedent;
        // Pieces of 1 MiB, so that a large region is not loaded in one go.
        for (quint64 position = debut; position < fin; position += 1 << 20) {
            const qint64 taille = qint64(std::min<quint64>(fin - position, 1 << 20));
            QByteArray morceau(taille, Qt::Uninitialized);
            // In this file the offset is the virtual address itself.
            const ssize_t lu = ::pread(memoire.handle(), morceau.data(), size_t(taille), off_t(position));
            // Some mappings are listed as readable and still fail to read; the rest of such a
            // region is left and the search goes on with the next.
            if (lu <= 0)
                break;
            // Cuts off the uninitialised tail, which is this test's own memory and could hold the
            // needle.
            morceau.resize(lu);
            const QByteArray fenetre = precedent + morceau;
            for (const QByteArray &a : Aiguilles)
                if (fenetre.contains(a))
                    return true;
            precedent = morceau.right(recouvrement);
        }
    }
    return false;
}

} // namespace

// Adds nothing to the fixture but the suite's name, which TEST_F takes from the class; the
// account, server and base come from AvecAssemblyClient.
class ProgrammeSansSecretTest : public AvecAssemblyClient
{};

// The supervisor's process, over the service, holds no administration secret: it signs in, lists the
// dossiers and receives the collaborator's own account, and its memory never held the system account's
// password. Run as root, the program runs as another system user, who cannot read the account file.
TEST_F(ProgrammeSansSecretTest, LeProgrammeNeTientNiLeCompteSystemeNiSonMotDePasse)
{
    // An empty needle is contained in any memory, so the search below would mean nothing.
    ASSERT_FALSE(FCompte.Password.isEmpty()) << "the test server's account has no password to look for";
    QStringList commande{CheminEssai("AIDE_PROGRAMME"), u"A"_s, FServeur, FBase.Nom(), u"--compte"_s,
                         ServiceEssai::CheminCompte()};
    const bool root = ::geteuid() == 0;
    // A non-empty answer is the reason why the program cannot be run as another user, and the test
    // is skipped with it.
    if (const QString raison = ServiceEssai::CommandeAutreUtilisateur(commande); !raison.isEmpty())
        GTEST_SKIP() << raison.toStdString();
    if (!root)
        std::printf("[ note ] not root: the program runs as this test's own user (the account file stays "
                    "readable to it, only the memory is searched)\n");
    QProcess programme;
    // Starts empty, so the program gets only the variables set here and inherits none from the
    // test.
    QProcessEnvironment env;
    env.insert(u"QEL_VEYCLIENT_SERVICE"_s, ServiceEssai::Socket());
    env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
    env.insert(u"HOME"_s, u"/tmp"_s);
    env.insert(u"TMPDIR"_s, u"/tmp"_s);
    env.insert(u"LC_ALL"_s, u"C"_s);
    programme.setProcessEnvironment(env);
    programme.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // takeFirst removes the program's path from the list, and start receives the list by
    // reference, so the arguments are what remains.
    programme.start(commande.takeFirst(), commande);
    ASSERT_TRUE(programme.waitForStarted());
    // The collaborator's password goes through standard input and so does not show among the
    // program's arguments.
    programme.write("motdepasse A\n");
    QByteArray sortie;
    // Ends on any of the three outcomes, or when the program stops, so an early exit does not
    // leave the test waiting. The read after the loop picks up what came last.
    while (!sortie.contains("PRET") && !sortie.contains("ERREUR") && !sortie.contains("CONNEXION REFUSEE") &&
           programme.state() == QProcess::Running)
        if (programme.waitForReadyRead(-1))
            sortie += programme.readAllStandardOutput();
    sortie += programme.readAllStandardOutput();
    ASSERT_TRUE(sortie.contains("PRET 2 ")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s).toUtf8()))
        << sortie.toStdString();
    // Only under root does the program have another user, so only then must the account file be
    // closed to it.
    if (root)
        EXPECT_TRUE(sortie.contains("COMPTE REFUSE")) << sortie.toStdString();

    const QString mdp = FCompte.Password;
    // A QString holds UTF-16, two bytes per unit, so a password kept in one would escape a search
    // for its UTF-8 bytes alone; both forms are looked for.
    const QByteArray utf16(reinterpret_cast<const char *>(mdp.utf16()), mdp.size() * 2);
    EXPECT_FALSE(MemoireContient(programme.processId(), {mdp.toUtf8(), utf16}));
    // The search finds what is there: the collaborator's own password, which the program was given.
    EXPECT_TRUE(MemoireContient(programme.processId(), {QByteArrayLiteral("motdepasse A")}));
    programme.closeWriteChannel();
    EXPECT_TRUE(programme.waitForFinished(-1));
}

// The members that read or write files get only the files the program sent over the wire, and the
// program takes back only what the service wrote for it: the service never opens a path the program
// names (a collaborator would otherwise read or overwrite the service's own files).
TEST(SessionServiceTest, FichiersSeulementParLeFil)
{
    TRegistreService registre;
    TTypeNet &type = registre.DeclarerType(u"Essai.Modeles"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetNet>(type); });
    // The same name as the store's member that reads a template file (its second argument).
    const QStringList parametres{u"System.String"_s, u"System.String"_s, u"System.String"_s};
    type.Methode(
        u"SauverModeleDossier"_s, parametres, [](TObjetNet &, std::span<TValeurNet> A) -> TValeurNet {
            // Opens whatever path it is given, so the refusal has to come from the session before
            // the call. Had the method run, the answer would begin with true even for an
            // unreadable file.
            QFile fichier(AttendreNet<gnString>(A[1], u"fichier"_s));
            return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : u"illisible"_s;
        });
    TSessionService session(-1, registre);
    const TObjetFil objet = std::get<TObjetFil>(
        session.Traiter({RequeteFil::Creer, u"Essai.Modeles"_s, qint64(NumeroSignature({}))}).at(1));
    const qint64 signature = NumeroSignature(parametres);
    const auto appeler = [&](const QString &Chemin) {
        return session.Traiter(
            {RequeteFil::Appeler, objet, u"SauverModeleDossier"_s, signature, u"D1"_s, Chemin, u"x"_s});
    };
    const auto refuse = [](const TMessageFil &R) { return R.size() == 2 && R.at(0) == TValeurFil(false); };

    QTemporaryDir dossier;
    const QString secret = dossier.filePath(u"QELVeyClient.conf"_s);
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("password=secret\n");
    f.close();
    // The file exists and this process can read it, so it is the path that is refused, not a
    // failed opening.
    EXPECT_TRUE(refuse(appeler(secret)));
    EXPECT_TRUE(refuse(session.Traiter({RequeteFil::Retirer, secret, qint64(0)})));

    // A file sent in two pieces keeps its name in a folder of the connection's own.
    const TMessageFil premier =
        session.Traiter({RequeteFil::Deposer, u"../../modele.mqt"_s, QByteArray("ab"), true});
    ASSERT_EQ(premier.size(), 2);
    // The service chooses the path and the program must use this one from now on. The flag that
    // ends a Deposer request is true for a first piece and false to append to the deposit named.
    const QString depot = std::get<QString>(premier.at(1));
    // Of "../../modele.mqt" only the last component is kept.
    EXPECT_TRUE(depot.endsWith(u"/modele.mqt"_s));
    EXPECT_FALSE(depot.contains(u".."_s));
    EXPECT_EQ(session.Traiter({RequeteFil::Deposer, depot, QByteArray("cd"), false}),
              (TMessageFil{true, depot}));
    EXPECT_EQ(appeler(depot), (TMessageFil{true, u"abcd"_s}));
    // The deposit can be read back, nothing beside it, and another deposit cannot be made up.
    EXPECT_EQ(session.Traiter({RequeteFil::Retirer, depot, qint64(0)}),
              (TMessageFil{true, QByteArray("abcd")}));
    // The number is an offset: at 4, the size of "abcd", the answer is a success with no bytes,
    // which tells the program that it has everything.
    EXPECT_EQ(session.Traiter({RequeteFil::Retirer, depot, qint64(4)}), (TMessageFil{true, QByteArray()}));
    // This path begins with the deposit's own and then climbs out, so comparing prefixes would not
    // be enough.
    EXPECT_TRUE(refuse(session.Traiter({RequeteFil::Retirer, depot + u"/../../../etc/passwd"_s, qint64(0)})));
    EXPECT_TRUE(refuse(session.Traiter({RequeteFil::Deposer, secret, QByteArray("x"), false})));
    EXPECT_TRUE(refuse(session.Traiter({RequeteFil::Deposer, u".."_s, QByteArray("x"), true})));
    // After all the attempts the file must still hold exactly what was written.
    QFile relu(secret);
    ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
    EXPECT_EQ(relu.readAll(), QByteArray("password=secret\n"));
}

// A call the service serves sees its program leave while it runs (a restore's swap stops waiting for
// the bases' readers then); the thread that serves no call answers that its caller is there.
TEST(SessionServiceTest, UnAppelServiVoitSonProgrammePartir)
{
    TRegistreService registre;
    TTypeNet &type = registre.DeclarerType(u"Essai.Attente"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetNet>(type); });
    // Set in the serving thread and read in this one, hence atomic.
    std::atomic<bool> commence{false}, presentAuDebut{false}, partiVu{false};
    type.Methode(u"Attendre"_s, {}, [&](TObjetNet &, std::span<TValeurNet>) -> TValeurNet {
        presentAuDebut = TSessionService::AppelantPresent();
        commence = true;
        QElapsedTimer montre;
        montre.start();
        // The 30 seconds only keep a failing test from hanging; normally the loop ends within
        // about 10 ms of the departure being seen.
        while (TSessionService::AppelantPresent() && montre.elapsed() < 30000)
            QThread::msleep(10);
        // Asked again rather than assumed, since the loop may also have ended by its time limit.
        partiVu = !TSessionService::AppelantPresent();
        return true;
    });
    int paire[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
    ASSERT_TRUE(TSessionService::Admettre(paire[0]));
    std::thread fil([&] {
        TSessionService session(paire[0], registre);
        session.Servir();
    });
    Envoyer(paire[1], {RequeteFil::Creer, u"Essai.Attente"_s, qint64(NumeroSignature({}))});
    const std::optional<TMessageFil> cree = Recevoir(paire[1]);
    // An if and not an ASSERT: leaving the test here would destroy a thread not yet joined, which
    // ends the whole process. The close and the join below must be reached on every path.
    if (cree && cree->size() == 2 && std::holds_alternative<TObjetFil>(cree->at(1))) {
        Envoyer(paire[1], {RequeteFil::Appeler, std::get<TObjetFil>(cree->at(1)), u"Attendre"_s,
                           qint64(NumeroSignature({}))});
        QElapsedTimer montre;
        montre.start();
        // The socket is closed only once the method is running; closed earlier, the call could
        // begin with its caller already gone, or not at all.
        while (!commence && montre.elapsed() < 30000)
            QThread::msleep(10);
    } else {
        ADD_FAILURE() << "object not created";
    }
    ::close(paire[1]);
    // The method's results are read after the join, when nothing can change them any more.
    fil.join();
    EXPECT_TRUE(commence);
    EXPECT_TRUE(presentAuDebut);
    EXPECT_TRUE(partiVu);
    EXPECT_TRUE(TSessionService::AppelantPresent());
}
