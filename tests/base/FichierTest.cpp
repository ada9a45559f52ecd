/*
 * Exercises file search, deletion and reading, private writes, path checks, version texts and
 * program launching against the real file system. A test that needs files works in its own
 * subfolder of the private temporary folder, emptied when it starts, so leftovers of an earlier
 * run do not matter. Tests that change the process environment or install a message hook put it
 * back before they end, because later tests run in the same process. Listings are compared in
 * full, so a stray or missing file fails the test.
 */
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELChemin.h"
#include "base/QELException.h"
#include "base/QELExecuter.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"
#include "base/QELSysteme.h"
#include "base/QELVersionFichier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// A fresh folder of the private temporary folder.
QString Dossier(const QString &nom)
{
    // The whole tree at this name is removed first, so two tests must not share a name. The result
    // has no trailing slash.
    const QString chemin = PrivateTemp::Folder() + u'/' + nom;
    QDir(chemin).removeRecursively();
    QDir().mkpath(chemin);
    return chemin;
}

// Returns nothing because ASSERT_TRUE needs a void function; a failed open ends this helper, not
// the calling test. The file is truncated on opening, and closed with its bytes written out when f
// goes out of scope.
void Ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

// Hidden entries are listed too, so a leftover whose name starts with a dot cannot go unnoticed.
// Sorting by name gives the fixed order the comparisons rely on.
QStringList Noms(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(QELFichier, ExistenceWithMasksIgnoresCase)
{
    const QString d = Dossier(u"existe"_s);
    Ecrire(d + u"/Bulletin.PDF"_s, "x");
    QDir().mkdir(d + u"/sous"_s);
    struct Cas
    {
        QString chemin;
        bool existe;
    };
    // A folder named exactly does not count as an existing file, but a mask does match it: "/sous"
    // is false and "/so*" is true.
    const Cas cas[] = {
        {d + u"/*.pdf"_s, true},        {d + u"/bull*"_s, true}, {d + u"/*.txt"_s, false},
        {d + u"/Bulletin.PDF"_s, true}, {d + u"/sous"_s, false}, {d + u"/so*"_s, true},
        {d + u"/absent.pdf"_s, false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(QELFichier::Existe(c.chemin), c.existe) << qPrintable(c.chemin);
}

TEST(QELFichier, DeletionByExtensionAndMask)
{
    const QString d = Dossier(u"suppression"_s);
    for (const char *nom : {"a.tmp", "B.TMP", "c.txt", ".cache.tmp", "d.log"})
        Ecrire(d + u'/' + QString::fromLatin1(nom), "x");
    // The extension is accepted with or without its dot, and the folder with or without its final
    // slash. Case is ignored and the hidden .cache.tmp goes as well.
    EXPECT_TRUE(QELFichier::SupprimerSelonExtension(d + u'/', u".tmp"_s));
    EXPECT_EQ(Noms(d), (QStringList{u"c.txt"_s, u"d.log"_s}));
    EXPECT_TRUE(QELFichier::SupprimerSelonExtension(d, u"tmp"_s)); // nothing left to delete
    EXPECT_TRUE(QELFichier::SupprimerSelonExtension(d, QStringList{u"txt"_s, u"log"_s}));
    EXPECT_TRUE(Noms(d).isEmpty());
    // An empty extension is an error rather than a match for everything or for nothing.
    EXPECT_THROW(QELFichier::SupprimerSelonExtension(d, QString()), ERangeError);

    QDir().mkdir(d + u"/dossier.tmp"_s);
    EXPECT_FALSE(QELFichier::SupprimerSelonExtension(d, faAnyFile, u"tmp"_s)); // a folder cannot go this way
    EXPECT_TRUE(QELFichier::SupprimerSelonExtension(d, faReadOnly, u"tmp"_s)); // nor is it selected here

    for (const char *nom : {"x1.csv", "x2.CSV", "y.csv"})
        Ecrire(d + u'/' + QString::fromLatin1(nom), "x");
    // The last argument asks for the folder to be removed as well, which happens only once it is
    // empty. The mask ignores case: X*.csv takes x1.csv and x2.CSV but leaves y.csv.
    QELFichier::SupprimerFichiers(d, u"X*.csv"_s, true);
    EXPECT_EQ(Noms(d), (QStringList{u"dossier.tmp"_s, u"y.csv"_s})); // not empty: the folder stays
    // The subfolder has to go first: the deletion below takes files, and a remaining subfolder
    // would keep its parent in place.
    QDir().rmdir(d + u"/dossier.tmp"_s);
    QELFichier::SupprimerFichiers(d, u"*"_s, true);
    EXPECT_FALSE(QFileInfo::exists(d));
}

TEST(QELFichier, SearchAndNames)
{
    const QString d = Dossier(u"recherche"_s);
    for (const char *nom : {"b.pdf", "a.PDF", "c.exe", ".cache.pdf", "d.txt"})
        Ecrire(d + u'/' + QString::fromLatin1(nom), "x");
    QDir().mkdir(d + u"/e.pdf"_s);
    // The list starts with an entry to show that Chercher appends and does not clear, which is why
    // the test clears it between searches.
    QStringList liste{u"déjà là"_s};
    QELFichier::Chercher(d, u"*.pdf"_s, liste);
    EXPECT_EQ(liste, (QStringList{u"déjà là"_s, d + u"/.cache.pdf"_s, d + u"/a.PDF"_s, d + u"/b.pdf"_s}));
    liste.clear();
    // The attributes change the selection both ways: without them the hidden file is found and the
    // folder e.pdf is not, while faDirectory alone adds the folder and leaves the hidden file out.
    QELFichier::Chercher(d, u"*.pdf"_s, faDirectory, liste);
    EXPECT_EQ(liste, (QStringList{d + u"/a.PDF"_s, d + u"/b.pdf"_s, d + u"/e.pdf"_s}));
    liste.clear();
    // The last list holds extensions to leave out, compared without regard to case: ".Txt"
    // excludes d.txt. The final slash on the folder is not doubled in the results.
    QELFichier::Chercher(d + u'/', u"*"_s, liste, QStringList{u".exe"_s, u".Txt"_s});
    EXPECT_EQ(liste, (QStringList{d + u"/.cache.pdf"_s, d + u"/a.PDF"_s, d + u"/b.pdf"_s}));

    struct Cas
    {
        QString entree;
        QString sansExtension;
        QString nettoye;
        QString remplace;
    };
    // A dot in a folder name is not an extension, so "v1.2/nom" stays whole. Removing and
    // replacing differ on line ends: the first drops CR and LF with the other forbidden
    // characters, the second leaves them as they are.
    const Cas cas[] = {
        {u"/Dossier/Fichier.txt"_s, u"/Dossier/Fichier"_s, u"DossierFichier.txt"_s,
         u"_Dossier_Fichier.txt"_s},
        {u"a:b*c?"_s, u"a:b*c?"_s, u"abc"_s, u"a_b_c_"_s},
        {u"v1.2/nom"_s, u"v1.2/nom"_s, u"v1.2nom"_s, u"v1.2_nom"_s},
        {u"<x>|\"y\"\r\nz"_s, u"<x>|\"y\"\r\nz"_s, u"xyz"_s, u"_x___y_\r\nz"_s},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(QELFichier::ExtraireNomSansExtension(c.entree), c.sansExtension) << qPrintable(c.entree);
        EXPECT_EQ(QELFichier::SupprimerCaracteresInterdit(c.entree), c.nettoye) << qPrintable(c.entree);
        EXPECT_EQ(QELFichier::RemplacerCaracteresInterdit(c.entree, u"_"_s), c.remplace)
            << qPrintable(c.entree);
    }
}

TEST(QELFichier, ReadingCountingAndUtf8)
{
    const QString d = Dossier(u"lecture"_s);
    struct Cas
    {
        QByteArray octets;
        QString texte;
        int lignes;
        bool utf8;
    };
    // Lines come back joined by CR LF whatever the file used, without the final line end, which
    // does not count as a further line either. Plain ASCII is not reported as UTF-8: that takes at
    // least one valid multi-byte sequence, such as C3 A9.
    const Cas cas[] = {
        {"un\r\ndeux\r\n", u"un\r\ndeux"_s, 2, false},
        {"un\ndeux\ntrois", u"un\r\ndeux\r\ntrois"_s, 3, false},
        {"", QString(), 0, false},
        {"caf\xE9", u"café"_s, 1, false},       // ANSI
        {"caf\xC3\xA9\n", u"cafÃ©"_s, 1, true}, // UTF-8 read as ANSI, as the file routines do
        {"\xC3\x28", u"Ã("_s, 1, false},        // broken UTF-8
    };
    for (const Cas &c : cas) {
        const QString chemin = d + u"/f.txt"_s;
        Ecrire(chemin, c.octets);
        // The same path is rewritten for each row, so a result kept from the previous contents
        // would show up here.
        EXPECT_EQ(QELFichier::LireFichier(chemin), c.texte) << c.octets.toHex().constData();
        EXPECT_EQ(QELFichier::CompterNombreLignes(chemin), c.lignes) << c.octets.toHex().constData();
        EXPECT_EQ(QELFichier::EstFichierUTF8(chemin), c.utf8) << c.octets.toHex().constData();
    }
    // A missing file reads as an empty text with 0 lines, so callers cannot tell it from an empty
    // file by these results.
    EXPECT_EQ(QELFichier::LireFichier(d + u"/absent"_s), QString());
    EXPECT_EQ(QELFichier::CompterNombreLignes(d + u"/absent"_s), 0);
}

TEST(QELFichier, WritePermissionProbeNeverDeletesAUsersFile)
{
    const QString d = Dossier(u"ecriture"_s);
    EXPECT_TRUE(QELFichier::AutoriserEcritureRepertoire(d));
    EXPECT_TRUE(Noms(d).isEmpty());
    // A file the user already has in the folder must keep its bytes while the folder is being
    // probed, so its content is read back and not just its presence.
    Ecrire(d + u"/Fichier.qel"_s, "à garder");
    EXPECT_TRUE(QELFichier::AutoriserEcritureRepertoire(d));
    QFile garde(d + u"/Fichier.qel"_s);
    ASSERT_TRUE(garde.open(QIODevice::ReadOnly));
    EXPECT_EQ(garde.readAll(), QByteArray("à garder"));
    // The answer is true for a folder that did not exist beforehand, so it must not be taken as
    // proof of existence.
    EXPECT_TRUE(QELFichier::AutoriserEcritureRepertoire(d + u"/absent"_s));
}

// A file of personal data is its owner's only from its creation, wherever it is saved and whatever
// stood at that name; a failed write leaves nothing behind and the former file whole.
TEST(FichierPrive, WrittenPrivateWholeOrNotAtAll)
{
    // Under this mask an ordinary new file would be 0644, readable by others; the 0600 found below
    // therefore comes from the writer and not from the settings of the machine.
    const TestSupport::TUmask umask(022);
    const QString dossier = Dossier(u"prive"_s);
    const QString ancien = dossier + u"/ancien.csv"_s, cible = dossier + u"/cible"_s,
                  lien = dossier + u"/lien"_s;
    Ecrire(ancien, "ancien");
    // The old file is made readable by group and others on purpose: writing into it in place would
    // keep those rights, and the mode check would fail.
    ASSERT_TRUE(QFile::setPermissions(ancien, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
    Ecrire(cible, "cible");
    ASSERT_TRUE(QFile::link(cible, lien));
    // The rows cover a new name, an existing file, empty content and a symbolic link. Writing
    // through the link would change cible, which is read back after the loop.
    const struct
    {
        QString Chemin;
        QByteArray Contenu;
    } cas[] = {
        {dossier + u"/nouveau.sepa"_s, "<Document/>"},
        {ancien, "remplacé"},
        {dossier + u"/vide.pdf"_s, QByteArray()},
        {lien, "à la place du lien"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        QString erreur;
        ASSERT_TRUE(PrivateTemp::WritePrivateFile(c.Chemin, c.Contenu, &erreur)) << erreur.toStdString();
        EXPECT_EQ(TestSupport::ModeFichier(c.Chemin), 0600);
        QFile f(c.Chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Contenu);
    }
    // The link was replaced, not followed.
    QFile f(cible);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "cible");

    QString erreur;
    // The folder of the target is not created on the way; the write fails and says why.
    EXPECT_FALSE(PrivateTemp::WritePrivateFile(dossier + u"/absent/x.csv"_s, "x", &erreur));
    EXPECT_FALSE(erreur.isEmpty());
    EXPECT_FALSE(PrivateTemp::WritePrivateFile(dossier, "x", &erreur)) << "a folder is not replaced";
    // The complete listing proves that neither the successful writes nor the two failed ones left
    // a temporary file.
    EXPECT_EQ(Noms(dossier),
              (QStringList{u"ancien.csv"_s, u"cible"_s, u"lien"_s, u"nouveau.sepa"_s, u"vide.pdf"_s}));

    // The line writer's private mode goes the same way.
    const QString lignes = dossier + u"/lignes.txt"_s;
    QELFichier::EnregistrerLignes(lignes, u"a\nb"_s, true);
    EXPECT_EQ(TestSupport::ModeFichier(lignes), 0600);
    EXPECT_EQ(QELFichier::ChargerLignes(lignes), (QStringList{u"a"_s, u"b"_s}));
}

TEST(QELChemin, RelativeAndAccessiblePaths)
{
    struct Cas
    {
        QString chemin;
        bool relatif;
    };
    // An empty path is not relative, and a network form starting with two slashes counts as
    // absolute.
    const Cas cas[] = {{u"../Dossier"_s, true},         {u"./x"_s, true},
                       {u"Dossier/x"_s, true},          {u"/Dossier"_s, false},
                       {u"//serveur/partage"_s, false}, {QString(), false}};
    for (const Cas &c : cas)
        EXPECT_EQ(QELChemin::CheminEstRelatif(c.chemin), c.relatif) << qPrintable(c.chemin);

    const QString d = Dossier(u"accessible"_s);
    Ecrire(d + u"/existant.pdf"_s, "x");
    EXPECT_TRUE(QELChemin::CheminEstAccessible(d + u"/nouveau.pdf"_s, true));
    // Blanks around the path are ignored, and the probe of a file that already exists must leave
    // it there, as the listing below confirms.
    EXPECT_TRUE(QELChemin::CheminEstAccessible(u"  "_s + d + u"/existant.pdf "_s, true));
    EXPECT_TRUE(
        QELChemin::CheminEstAccessible(d + u"/nou:veau?.pdf"_s, true)); // forbidden characters dropped
    EXPECT_FALSE(QELChemin::CheminEstAccessible(d + u"/absent/x.pdf"_s, true));
    EXPECT_FALSE(QELChemin::CheminEstAccessible(PrivateTemp::Folder() + u"/accessible"_s, false));
    EXPECT_EQ(Noms(d), QStringList{u"existant.pdf"_s}); // the probe is gone

    EXPECT_EQ(QELChemin::GetCheminTemp(), PrivateTemp::Folder());
}

// The default folder of saved files is the desktop only when the session has one: on a fresh account
// ~/Desktop does not exist and every file proposed there failed on first use.
TEST(QELChemin, LeBureauOuLeDossierPersonnel)
{
    const QString maison = Dossier(u"maison"_s);
    // Both variables are read before any change. qgetenv gives a null array for a variable that is
    // not set, which lets the guard unset XDG_CONFIG_HOME again instead of leaving it defined but
    // empty.
    const QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
    const auto retablir = qScopeGuard([&] {
        qputenv("HOME", home);
        xdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", xdg);
    });
    qputenv("HOME", maison.toLocal8Bit());
    // Qt looks for the user's folder names in user-dirs.dirs under this folder; without the
    // redirection, the account running the tests could supply its own desktop path.
    qputenv("XDG_CONFIG_HOME", (maison + u"/.config"_s).toLocal8Bit());
    EXPECT_EQ(QELChemin::CheminBureau(), maison);
    ASSERT_TRUE(QDir(maison).mkdir(u"Desktop"_s));
    // The answer has to follow the file system at each call: the same process gets the home folder
    // first and the desktop once it exists.
    EXPECT_EQ(QELChemin::CheminBureau(), maison + u"/Desktop"_s);
}

TEST(QELChemin, NetworkForms)
{
    // Only a path on a mounted network share has a network form.
    EXPECT_EQ(QELChemin::ConvertirEnUNC(PrivateTemp::Folder(), true), PrivateTemp::Folder());
    // The second argument chooses what happens to a local path: true returns it unchanged, false
    // raises EOSError.
    EXPECT_THROW(QELChemin::ConvertirEnUNC(PrivateTemp::Folder(), false), EOSError);

    EXPECT_EQ(QELChemin::ConvertirCheminIPVersHote(u"//serveur/partage"_s), u"//serveur/partage"_s);
    // Only the host part is converted, so the folder "1.2.3" stays. An address with a number above
    // 255 is not an address and the path comes back as it was.
    EXPECT_EQ(QELChemin::ConvertirCheminIPVersHote(u"//127.0.0.1/partage/1.2.3"_s),
              u"//localhost/partage/1.2.3"_s);
    EXPECT_EQ(QELChemin::ConvertirCheminIPVersHote(u"//300.1.1.1/x"_s), u"//300.1.1.1/x"_s);
}

TEST(QELVersionFichier, FormatsAndTheRunningProgram)
{
    TQELEnregVersionFichier version;
    version.Majeure = 5;
    version.Mineure = 2;
    version.SousVersion = 3;
    version.NumConstr = 417;
    struct Cas
    {
        TQELFormatVersionFichier format;
        QString texte;
    };
    // The minor number is padded to two digits only where a third number or the build follows it:
    // 5.2 alone, but 5.02.03. The build number is never padded.
    const Cas cas[] = {{qelfvfMajMin, u"5.2"_s},
                       {qelfvfMajMinSsVer, u"5.02.03"_s},
                       {qelfvfMajMinSsVerConstr, u"5.02.03.417"_s},
                       {qelfvfMajMinEtConstr, u"5.02 Construction 417"_s},
                       {qelfvfMajMinSsVerEtConstr, u"5.02.03 Construction 417"_s}};
    for (const Cas &c : cas)
        EXPECT_EQ(QELVersionFichier::FormaterEnreg(version, c.format), c.texte);
    EXPECT_THROW(QELVersionFichier::FormaterEnreg(version, TQELFormatVersionFichier(99)), EQELException);

    TQELEnregVersionFichier lue;
    // Text after the fourth number is ignored, so "-beta" does not prevent the reading; a text
    // without numbers returns false.
    ASSERT_TRUE(QELVersionFichier::LireTexteVersion(u"1.2.3.4-beta"_s, lue));
    EXPECT_EQ(QELVersionFichier::FormaterEnreg(lue, qelfvfMajMinSsVerConstr), u"1.02.03.4"_s);
    EXPECT_FALSE(QELVersionFichier::LireTexteVersion(u"abc"_s, lue));

    EXPECT_TRUE(QELVersionFichier::Obtenir(lue));
    EXPECT_EQ(
        QELVersionFichier::ObtenirChaineDepuisFichier(QELSysteme::ObtenirCheminExecutable(), qelfvfMajMin),
        QELVersionFichier::ObtenirChaine(qelfvfMajMin));
    // A program that carries no version gives a fixed text, not an exception or an empty string.
    EXPECT_EQ(QELVersionFichier::ObtenirChaineDepuisFichier(u"/bin/sh"_s, qelfvfMajMin),
              u"<Pas de version>"_s);
}

TEST(QELSysteme, NamesOfTheProgramAndProcesses)
{
    // The name is that of the test binary itself, so these tests fail if they are moved to another
    // executable or if it is renamed.
    EXPECT_EQ(QELSysteme::ObtenirNomExecutable(), u"test_base_systeme"_s);
    EXPECT_TRUE(QELSysteme::ObtenirCheminExecutable().startsWith(u'/'));
    EXPECT_FALSE(QELSysteme::ObtenirNomOrdinateur().isEmpty());
    EXPECT_FALSE(QELSysteme::ObtenirNomUtilisateur().isEmpty());
    // The name has 17 characters, more than the 15 that Linux keeps in a process's short name, so
    // matching on that short name alone would miss it. Case is ignored, but a mere prefix such as
    // "test_base" must not match.
    EXPECT_TRUE(QELSysteme::EstProcessusActif(u"TEST_BASE_SYSTEME"_s));
    EXPECT_FALSE(QELSysteme::EstProcessusActif(u"test_base"_s));
}

TEST(QELExecuter, StartWaitAndRefuse)
{
    const QString d = Dossier(u"mon programme"_s);
    const QString script = d + u"/essai.sh"_s;
    // The script writes its first argument to a file beside itself and ends with 3, so the test
    // can see both that the argument arrived whole and that the exit code came back.
    Ecrire(script, "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/sortie\"\nexit 3\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A quoted path with blanks is one program; its arguments follow.
    EXPECT_EQ(QELExecuter::ExecDOS(u"\""_s + script + u"\" \"un argument\""_s, true, SW_SHOWNORMAL), 3);
    QFile sortie(d + u"/sortie"_s);
    ASSERT_TRUE(sortie.open(QIODevice::ReadOnly));
    EXPECT_EQ(sortie.readAll(), QByteArray("un argument\n"));

    // With its last argument true, ExecWin throws when the program is missing, and the message
    // holds the path without its arguments. The same failure with false returns 0, while ExecDOS
    // returns -1.
    try {
        QELExecuter::ExecWin(u"\""_s + d + u"/absent prog\" -x"_s, true, SW_SHOWNORMAL, true);
        FAIL() << "EQELExecuter attendue";
    } catch (const EQELExecuter &e) {
        EXPECT_EQ(e.Message(), u"Programme \"%1/absent prog\" non trouvé !"_s.arg(d));
    }
    EXPECT_EQ(QELExecuter::ExecDOS(d + u"/absent"_s, false, SW_SHOWNORMAL), -1);
    EXPECT_EQ(QELExecuter::ExecWin(d + u"/absent"_s, false, SW_SHOWNORMAL, false), 0);
    EXPECT_GT(QELExecuter::ExecWin(u"\""_s + script + u"\" x"_s, true, SW_SHOWNORMAL, false), 0);

    QStringList messages;
    Hooks::DefinirMessageOK([&messages](const QString &texte, TMsgDlgType) { messages.append(texte); });
    // The script still ends with 3, yet this counts as success: the result says that the command
    // ran, not how it ended.
    EXPECT_TRUE(QELExecuter::ExecShellAttendre(script, u"attendu"_s, false, true, SW_SHOWNORMAL));
    EXPECT_FALSE(
        QELExecuter::ExecShellAttendre(script, QString(), true, true, SW_SHOWNORMAL)); // no elevation
    QELExecuter::LancePrg(d + u"/absent"_s, u"-p"_s, true);
    // The hook holds a reference to the local list, so it is removed while the list still exists.
    Hooks::DefinirMessageOK(nullptr);
    EXPECT_EQ(messages,
              (QStringList{u"La commande été exécutée avec succès !"_s,
                           u"Erreur à l'exécution de la commande !"_s, d + u"/absent -p introuvable !"_s}));
}

// A document that no program of this machine opens (the desktop's opener fails) is said in words,
// not dropped without a trace.
TEST(QELExecuter, ADocumentNoProgramOpensIsSaid)
{
    const QString d = Dossier(u"ouvreur"_s);
    const QString ouvreur = d + u"/xdg-open"_s;
    Ecrire(ouvreur, "#!/bin/sh\nexit 3\n");
    QFile::setPermissions(ouvreur, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray chemins = qgetenv("PATH");
    // The folder goes in front of the search path so that this opener is found before the real
    // one; the rest stays available. The guard below restores the former value however the test
    // ends.
    qputenv("PATH", QFile::encodeName(d) + ':' + chemins);
    const auto retablir = qScopeGuard([&chemins] { qputenv("PATH", chemins); });
    const QString document = d + u"/aide.chm"_s;
    Ecrire(document, "aide");

    QStringList messages;
    Hooks::DefinirMessageOK([&messages](const QString &texte, TMsgDlgType) { messages.append(texte); });
    QELExecuter::LancePrg(document, QString(), true);
    // The opener's answer comes when it ends; the deadline only keeps a broken run from hanging.
    const QDeadlineTimer garde(60000);
    // LancePrg does not wait for the opener, so the message arrives through the event loop, which
    // has to be run here. Waiting without processing events would reach the deadline with an empty
    // list.
    while (messages.isEmpty() && !garde.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Hooks::DefinirMessageOK(nullptr);
    // Exactly one message is expected, and it names the document without its folder.
    EXPECT_EQ(messages, QStringList{u"Impossible d'ouvrir « aide.chm » : aucun programme de ce poste "
                                    u"n'ouvre ce document."_s});
}
