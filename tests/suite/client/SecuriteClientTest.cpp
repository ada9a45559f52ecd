/*
 * Checks the client's keeping of secrets and sign-in state: password hashes, generated
 * collaborator passwords, delays after failures, session tokens, the system account's file, the
 * base's names and structure, and encrypted connection strings. Most tests pair a round trip that
 * must give back what went in with near misses that must be refused, either by false or by an
 * Exception. The tests that touch files build their paths inside a QTemporaryDir, and those that
 * check concurrency hold their threads at a latch so that the calls overlap.
 */
#include "base/Exception.h"
#include "dal/StructureBase.h"
#include "suite/client/BaseClient.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/EchecsConnexion.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/SessionsClient.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Two hashes of one password differ, so stored texts cannot be compared with each other: only
// Verifier can tell whether a password fits, and it must accept both.
TEST(MotDePasseHache, HacheSaleEtVerifie)
{
    const QByteArray premier = MotDePasseHache::Hacher(u"Secret-été 1"_s);
    const QByteArray second = MotDePasseHache::Hacher(u"Secret-été 1"_s);
    EXPECT_TRUE(premier.startsWith("$argon2id$"));
    EXPECT_NE(premier, second); // a salt of its own for each hash
    EXPECT_FALSE(premier.contains("Secret"));
    EXPECT_TRUE(MotDePasseHache::Verifier(premier, u"Secret-été 1"_s));
    EXPECT_TRUE(MotDePasseHache::Verifier(second, u"Secret-été 1"_s));
    // Each wrong text is one step from the right one: a lower-case first letter, a trailing space,
    // an unaccented e, a null string. Trimming the password or folding its case or accents before
    // the check would let one of them through.
    for (const QString &faux : {u"secret-été 1"_s, u"Secret-été 1 "_s, u"Secret-ete 1"_s, QString()})
        EXPECT_FALSE(MotDePasseHache::Verifier(premier, faux)) << faux.toStdString();
    // Malformed or empty stored texts never match.
    EXPECT_FALSE(MotDePasseHache::Verifier(QByteArray(), u"x"_s));
    // The right prefix with the rest missing, then 300 bytes of no format at all: both must come
    // back as false, since an exception here would fail the test.
    EXPECT_FALSE(MotDePasseHache::Verifier("$argon2id$v=19$abc", u"x"_s));
    EXPECT_FALSE(MotDePasseHache::Verifier(QByteArray(300, 'a'), u"x"_s));
    // An empty password is refused when it is hashed, so no stored hash can ever stand for one.
    EXPECT_THROW(MotDePasseHache::Hacher(QString()), Exception);
}

// The stand-in hash checked for unknown codes has the real hashes' algorithm and costs, so that it
// takes as long to check, and matches no password.
TEST(MotDePasseHache, HacheFactice)
{
    // "$argon2id$v=19$m=...,t=...,p=1$salt$digest": the same up to the salt.
    const QByteArray reel = MotDePasseHache::Hacher(u"x"_s);
    const QByteArray factice = MotDePasseHache::HacheFactice();
    // The text starts with '$', so split gives an empty first piece; the four pieces compared are
    // that one, the algorithm, the version and the costs. The salt and digest after them differ
    // from one hash to the next.
    EXPECT_EQ(factice.split('$').mid(0, 4), reel.split('$').mid(0, 4));
    EXPECT_EQ(factice.size(), reel.size());
    EXPECT_NE(factice, MotDePasseHache::HacheFactice());
    for (const QString &essai : {u"x"_s, u""_s, u"motdepasse"_s})
        EXPECT_FALSE(MotDePasseHache::Verifier(factice, essai));
}

// Every sign-in of the service's connections may arrive at once: the hashes run a few at a time (each
// holds 64 MiB while it runs), and each still gives its right answer.
TEST(MotDePasseHache, CalculsSimultanesBornes)
{
    const QByteArray hache = MotDePasseHache::Hacher(u"x"_s);
    // Twice as many threads as may compute at once, so the bound holds only if some of them wait.
    const int n = 2 * MotDePasseHache::CalculsSimultanesMax();
    // Each thread blocks until all n have arrived; without it the first ones could finish before
    // the last are started, and nothing would overlap.
    std::latch depart(n);
    std::atomic<int> justes{0};
    {
        // The vector lives in a block of its own because a jthread joins when destroyed: past the
        // closing brace all threads are done and the counter can be read.
        std::vector<std::jthread> fils;
        for (int i = 0; i < n; ++i)
            fils.emplace_back([&, i] {
                depart.arrive_and_wait();
                // Odd i tries the right password and expects true, even i tries "y" and expects
                // false, so an answer mixed up between threads lowers the count.
                if (MotDePasseHache::Verifier(hache, i % 2 ? u"x"_s : u"y"_s) == bool(i % 2))
                    ++justes;
            });
    }
    EXPECT_EQ(justes.load(), n);
    // Only the upper bound is checked, as how many calculations really overlap depends on the
    // machine.
    EXPECT_LE(MotDePasseHache::PicCalculsSimultanes(), MotDePasseHache::CalculsSimultanesMax());
}

// Every connection of the service may ask its collaborator's password at once: each gets its own,
// drawn once, and none waits on the file's lock, whose wait polls in ever longer sleeps.
TEST(ComptesCollaborateurs, MotsDePasseDemandesEnsemble)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"QELVeyClient.comptes"_s);
    constexpr int n = 24;
    // The counter belongs to the class, not to this test, so it is compared with its value at the
    // start and not with zero.
    const qint64 avant = ComptesCollaborateurs::AttentesVerrouFichier();
    // Sized before the threads start: each one writes its own element, which needs no lock,
    // whereas growing the vector from several threads would be a data race.
    std::vector<QString> mots(n);
    std::latch depart(n);
    {
        std::vector<std::jthread> fils;
        for (int i = 0; i < n; ++i)
            fils.emplace_back([&, i] {
                depart.arrive_and_wait();
                mots[size_t(i)] = ComptesCollaborateurs::MotDePasseCompte(fichier, u"qel_%1"_s.arg(i));
            });
    }
    EXPECT_EQ(ComptesCollaborateurs::AttentesVerrouFichier(), avant);
    // A set drops duplicates, so a size of 24 means that no two accounts share a password.
    EXPECT_EQ(QSet<QString>(mots.begin(), mots.end()).size(), n);
    // Asking again one by one must give what the threads got, so each password was kept and not
    // drawn anew.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ComptesCollaborateurs::MotDePasseCompte(fichier, u"qel_%1"_s.arg(i)), mots[size_t(i)]);
}

// The delay owed after a number of failures doubles from the first delay up to the ceiling.
TEST(EchecsConnexion, DelaiDoubleJusquAuPlafond)
{
    const EchecsConnexion::TRegles defaut;
    const EchecsConnexion::TRegles sansDelai{0, 500, 3};
    const struct
    {
        // A reference, so both rule sets must outlive the table; they are locals declared before
        // it.
        const EchecsConnexion::TRegles &Regles;
        int Echecs;
        qint64 Delai;
    } cas[] = {{defaut, 0, 0},     {defaut, 1, 1000},  {defaut, 2, 2000},        {defaut, 5, 16000},
               {defaut, 6, 30000}, {defaut, 9, 30000}, {defaut, 1000000, 30000}, {sansDelai, 4, 0}};
    // Under the default rules the fifth failure owes 1000 x 2^4 = 16000, and the sixth would owe
    // 32000 but is held at 30000. The case of 1000000 failures shows that the doubling must not
    // overflow, and with a first delay of 0 the result stays 0.
    for (const auto &c : cas)
        EXPECT_EQ(EchecsConnexion::Delai(c.Regles, c.Echecs), c.Delai) << c.Echecs;
}

// A token is good only for the collaborator, server and base it was opened with, and only until it
// is closed.
TEST(SessionsClient, JetonValablePourSaSessionJusquaSaFin)
{
    const TSessionClient session{u"COL1"_s, u"hote:3306"_s, u"BASE"_s};
    const QString jeton = SessionsClient::Ouvrir(session);
    EXPECT_EQ(jeton.size(), 64);
    EXPECT_NE(jeton, SessionsClient::Ouvrir(session));
    EXPECT_TRUE(SessionsClient::Accepter(jeton, session));
    // The collaborator's code is compared without regard to case.
    EXPECT_TRUE(SessionsClient::Accepter(jeton, {u"col1"_s, u"hote:3306"_s, u"BASE"_s}));
    // One field changes at a time, so each of the three is shown to count by itself.
    EXPECT_FALSE(SessionsClient::Accepter(jeton, {u"COL2"_s, u"hote:3306"_s, u"BASE"_s}));
    EXPECT_FALSE(SessionsClient::Accepter(jeton, {u"COL1"_s, u"autre:3306"_s, u"BASE"_s}));
    EXPECT_FALSE(SessionsClient::Accepter(jeton, {u"COL1"_s, u"hote:3306"_s, u"AUTRE"_s}));
    SessionsClient::Fermer(jeton);
    EXPECT_FALSE(SessionsClient::Accepter(jeton, session));
    EXPECT_FALSE(SessionsClient::Trouver(jeton).has_value());
}

// Google Test builds a new fixture for each test, so each has an empty folder and never sees a
// file left by another.
class CompteSystemeTest : public ::testing::Test
{
protected:
    QTemporaryDir FDossier;
    QString Chemin() const { return FDossier.filePath(u"compte.conf"_s); }
    // Writes the file without CompteSysteme::Ecrire, for contents and modes that it would not
    // produce. It returns void because the ASSERT macros need that, and a failed one leaves this
    // helper only, not the calling test.
    void EcrireBrut(const QByteArray &Texte, mode_t Mode)
    {
        QFile fichier(Chemin());
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(Texte);
        fichier.close();
        // The mode is set explicitly because the one given at creation depends on the process's
        // umask.
        ASSERT_EQ(::chmod(QFile::encodeName(Chemin()).constData(), Mode), 0);
    }
};

TEST_F(CompteSystemeTest, EcritEn0600EtRelit)
{
    // The password holds the format's own '=' as well as a space and an accent, so a reader that
    // cut the line at every '=' would lose part of it.
    CompteSysteme::Ecrire(Chemin(), {u"qelsys"_s, u"p=ss wörd"_s, {}});
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(Chemin()).constData(), &etat), 0);
    // The mask keeps the nine permission bits and drops the file type, which st_mode also carries.
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    const TCompteSysteme compte = CompteSysteme::Lire(Chemin());
    EXPECT_EQ(compte.Login, u"qelsys"_s);
    EXPECT_EQ(compte.Password, u"p=ss wörd"_s);
    EXPECT_TRUE(compte.Acces.isEmpty());
    // Rewriting replaces the file and keeps it private.
    CompteSysteme::Ecrire(Chemin(), {u"autre"_s, u"x"_s, u"@acces"_s});
    EXPECT_EQ(CompteSysteme::Lire(Chemin()).Acces, u"@acces"_s);
    // The file holds one setting per line, so a line break inside a value would begin another
    // setting; such a value is refused at writing.
    EXPECT_THROW(CompteSysteme::Ecrire(Chemin(), {u"a"_s, u"x\ny"_s, {}}), Exception);
}

TEST_F(CompteSystemeTest, RefuseCeQuiNEstPasPriveOuMalForme)
{
    const struct
    {
        // The file's raw text, its mode, and a part of the message that tells this refusal from
        // the others.
        QByteArray Texte;
        mode_t Mode;
        const char *Attendu;
    } cas[] = {
        {"login=a\npassword=b\n", 0644, "0600"},
        {"login=a\npassword=b\n", 0640, "0600"},
        {"login=a\npassword=b\n", 0606, "0600"},
        {"password=b\n", 0600, "aucun login"},
        {"login=a\nmot=b\n", 0600, "clé inconnue"},
        {"login a\n", 0600, "sans"},
        // The server's socket authenticates it only with the user it must belong to, and by a full path.
        {"login=a\nsocket=/run/mysqld/mysqld.sock\n", 0600, "vont ensemble"},
        {"login=a\nserveur-utilisateur=mysql\n", 0600, "vont ensemble"},
        {"login=a\nsocket=mysqld.sock\nserveur-utilisateur=mysql\n", 0600, "chemin absolu"},
    };
    for (const auto &c : cas) {
        EcrireBrut(c.Texte, c.Mode);
        // A try block instead of EXPECT_THROW, because the message is examined too: it must give
        // the reason without quoting the password line.
        try {
            CompteSysteme::Lire(Chemin());
            ADD_FAILURE() << c.Attendu;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Attendu))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(u"password=b"_s));
        }
    }
    EXPECT_THROW(CompteSysteme::Lire(FDossier.filePath(u"absent.conf"_s)), Exception);
    // A link to a private file is refused, and so is a folder.
    EcrireBrut("login=a\npassword=b\n", 0600);
    const QString lien = FDossier.filePath(u"lien.conf"_s);
    ASSERT_TRUE(QFile::link(Chemin(), lien));
    EXPECT_THROW(CompteSysteme::Lire(lien), Exception);
    EXPECT_THROW(CompteSysteme::Lire(FDossier.path()), Exception);
    // The same file still reads well by its own path, so the refusal above came from the link and
    // not from what it leads to.
    EXPECT_EQ(CompteSysteme::Lire(Chemin()).Login, u"a"_s);
    // Written and read back whole; the server's user by name or by uid.
    TCompteSysteme compte{u"a"_s, u"b"_s};
    // Socket and server user are set together, since a file with only one of them is refused
    // above.
    compte.Socket = u"/run/mysqld/mysqld.sock"_s;
    compte.UtilisateurServeur = u"root"_s;
    CompteSysteme::Ecrire(Chemin(), compte);
    const TCompteSysteme relu = CompteSysteme::Lire(Chemin());
    EXPECT_EQ(relu.Socket, compte.Socket);
    EXPECT_EQ(CompteSysteme::UidServeur(relu), 0);
    // A text of digits is taken as the uid itself, while a name has to be found among the system's
    // users or the call throws.
    compte.UtilisateurServeur = u"4242"_s;
    EXPECT_EQ(CompteSysteme::UidServeur(compte), 4242);
    compte.UtilisateurServeur = u"utilisateur-qui-n-existe-pas"_s;
    EXPECT_THROW(CompteSysteme::UidServeur(compte), Exception);
}

TEST(BaseClient, NomsEtStructure)
{
    for (const QString &nom : {u"QELVEYCLIENT"_s, u"base_1"_s, u"_b"_s})
        EXPECT_TRUE(BaseClient::NomBaseValide(nom)) << nom.toStdString();
    // The last name has 65 characters, one more than MySQL and MariaDB allow; the backtick matters
    // because names are written between backticks in the SQL.
    for (const QString &nom :
         {QString(), u"1base"_s, u"a-b"_s, u"a`b"_s, u"a b"_s, u"a;DROP"_s, QString(65, u'a')})
        EXPECT_FALSE(BaseClient::NomBaseValide(nom)) << nom.toStdString();

    TStructureBase structure;
    structure.Lire(BaseClient::LignesStructure());
    // The version read from the structure's own lines must agree with the one the code announces.
    EXPECT_EQ(structure.NumVersion(), BaseClient::VersionStructure());
    const QStringList instructions = BaseClient::InstructionsCreation(structure);
    // Every table of the schema gets its table with its primary key.
    for (const QString &table : structure.Tables()) {
        // The closing backtick is part of the prefix, so a table whose name merely begins with
        // this one is not taken for it.
        const QString debut = u"CREATE TABLE IF NOT EXISTS `%1`"_s.arg(table);
        const auto it = std::find_if(instructions.cbegin(), instructions.cend(),
                                     [&](const QString &i) { return i.startsWith(debut); });
        // An ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(it, instructions.cend()) << table.toStdString();
        EXPECT_TRUE(it->contains(u"PRIMARY KEY"_s)) << table.toStdString();
    }
}

TEST(ChaineConnexion, AllerRetourEtRefus)
{
    // The password holds a semicolon, a space and an accent, so a plain join of the fields with
    // such a separator would not come back whole.
    const TChaineConnexion chaine{u"qelsys"_s, u"mot de passe;é"_s, u"hote:3307"_s, u"BASE"_s, u"D1"_s};
    const QByteArray cle = ChaineConnexion::CleDepuisTexte(u"clé de lancement"_s);
    const QString texte = ChaineConnexion::Crypter(chaine, cle);
    EXPECT_FALSE(texte.contains(u"qelsys"_s));
    EXPECT_NE(texte, ChaineConnexion::Crypter(chaine, cle)); // a nonce of its own each time
    const TChaineConnexion lue = ChaineConnexion::Decrypter(texte, cle);
    EXPECT_EQ(lue.Login, chaine.Login);
    EXPECT_EQ(lue.MotDePasse, chaine.MotDePasse);
    EXPECT_EQ(lue.Serveur, chaine.Serveur);
    EXPECT_EQ(lue.BDD, chaine.BDD);
    EXPECT_EQ(lue.CodeDossier, chaine.CodeDossier);

    // A wrong key, any changed character, a cut text or no Base64 at all: refused alike.
    QString change = texte;
    const qsizetype milieu = change.size() / 2;
    // 'A' becomes 'B' and anything else becomes 'A', so the character really changes and remains a
    // Base64 letter: the refusal has to come from the decryption, not from the decoding.
    change[milieu] = change.at(milieu) == u'A' ? u'B' : u'A';
    // Only the first entry spells out std::pair; the element type is deduced from it and the
    // braces after it follow.
    for (const auto &[t, c] : {std::pair{texte, ChaineConnexion::CleDepuisTexte(u"autre"_s)},
                               {change, cle},
                               {texte.left(20), cle},
                               {u"pas du base64 !"_s, cle},
                               {QString(), cle}})
        EXPECT_THROW(ChaineConnexion::Decrypter(t, c), Exception);
    EXPECT_THROW(ChaineConnexion::CleDepuisTexte(QString()), Exception);
}

TEST(ChaineConnexion, CleDInstallation)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"QELVeyClient.cle"_s);
    try {
        // No key exists yet, and the error must name the option that supplies one.
        ChaineConnexion::CleInstallation(chemin);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"-QELID="_s)) << e.Message().toStdString();
    }
    ChaineConnexion::CreerCle(chemin);
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    const QByteArray cle = ChaineConnexion::CleInstallation(chemin);
    EXPECT_EQ(cle.size(), 32);
    // The key that was just read is refused once its file is readable by others.
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0644), 0);
    EXPECT_THROW(ChaineConnexion::CleInstallation(chemin), Exception);
}
