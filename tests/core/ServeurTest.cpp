/*
 * Checks the path a start of the program takes: command-line parameters, then the configuration
 * file, then the server object that opens the common bases, compares their versions and hands out
 * dossiers with their settings. The first tests need no database, while those on ServeurBases work
 * on the fixture's temporary bases. Parameters, configuration, server object and message hook are
 * shared by the whole process, so a test sets them, drops the instance already built so that the
 * next access builds a new one, and clears what it set. Database results are mostly read back
 * through the fixture's own queries rather than through the object under test.
 */
#include "base/Hooks.h"
#include "base/MotDePasse.h"
#include "base/QELException.h"
#include "core/ParamDossier.h"
#include "core/ParamLancement.h"
#include "suite/client/MajStructureBase.h"
#include "tests/core/SuperviseurEssai.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace Qt::StringLiterals;

TEST(ParamLancement, JetonsDuParametre)
{
    QELParametre::Initialiser(
        {u"COLLAB=anne"_s, u"SERVEUR=hote:3310"_s, u"BASE=vey"_s, u"CABINET=C1"_s, u"DOSSIER=D 1"_s});
    EXPECT_EQ(TParamLancement::GetCollaborateur(), u"anne"_s);
    EXPECT_EQ(TParamLancement::GetAdresseServeur(), u"hote:3310"_s);
    EXPECT_EQ(TParamLancement::GetNomBaseVey(), u"vey"_s);
    EXPECT_EQ(TParamLancement::GetCabinet(), u"C1"_s);
    EXPECT_EQ(TParamLancement::GetCodeDossier(), u"D 1"_s); // a blank travels as "ÿ"
    EXPECT_TRUE(TParamLancement::MotDePasseSaisi().isEmpty());
    // The parameters outlive the test, so an empty list keeps these tokens from reaching the tests
    // that follow.
    QELParametre::Initialiser({});
}

// Every user of the machine reads a command line: a password written there, in clear or scrambled, is
// not used, and the warning says how to give it; the environment variable still serves, removed once read.
TEST(ParamLancement, MotDePasseSurLaLigneDeCommandeRefuse)
{
    QStringList avertissements;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { avertissements << Texte; });
    // Scrambled with the collaborator key, so the PASSCRYPTE token is well formed and its refusal
    // can't be put down to a value that fails to decode.
    const QString crypte = CrypterMotDePasse(u"secret ÿ"_s, CleMotDePasse(cmpCollaborateur));
    for (const QStringList &parametres : {QStringList{u"COLLAB=anne"_s, u"MDP=clair"_s},
                                          QStringList{u"COLLAB=anne"_s, u"PASSCRYPTE="_s + crypte}}) {
        SCOPED_TRACE(parametres.join(u' ').toStdString());
        // Emptied for each form of the password, as the size check below wants exactly one warning
        // from Initialiser and MotDePasseSaisi together.
        avertissements.clear();
        QELParametre::Initialiser(parametres);
        EXPECT_TRUE(TParamLancement::MotDePasseSaisi().isEmpty());
        ASSERT_EQ(avertissements.size(), 1);
        EXPECT_TRUE(avertissements.first().contains(u"MDP=-"_s) &&
                    avertissements.first().contains(u"QEL_MDP"_s))
            << avertissements.first().toStdString();
    }
    // The parameters still hold the refused PASSCRYPTE token here: the variable must serve in
    // spite of it. The first read returns the value and unsets the variable, so the second read
    // finds nothing, which also shows that the password isn't kept for later calls.
    qputenv("QEL_MDP", "environnement");
    EXPECT_EQ(TParamLancement::MotDePasseSaisi(), u"environnement"_s);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QEL_MDP"));
    EXPECT_TRUE(TParamLancement::MotDePasseSaisi().isEmpty());
    // The hook writes to a local list by reference and must be gone before that list is destroyed.
    Hooks::DefinirMessageOK({});
    QELParametre::Initialiser({});
}

TEST(ConfigSuperviseur, FichierIncompletOuDossiersDerives)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"config.txt"_s);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two of the four folder keys are left out; the message must list just those two, one to a
    // line, in the order REPETAT then REPCOMMUN.
    f.write("REPBMP=/b\nREPEXE=/e\n");
    f.close();
    QELParametre::Initialiser({u"FICHIER_CONFIG="_s + chemin});
    // An instance built earlier would be returned as it is, and the file named above would not be
    // read.
    LibererConfigSuperviseur();
    try {
        GetConfigSuperviseur();
        ADD_FAILURE() << "missing keys accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().endsWith(u"  - REPETAT\r\n  - REPCOMMUN\r\n"_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"Il manque des informations dans QELPaieSuperviseur.config"_s));
    }
    // A construction that raised leaves none: the next call reads again.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening with WriteOnly truncates the file, so this text replaces the incomplete one.
    // REPCOMMUN ends with a slash on purpose: the base folder must come out as /suite/Commun/base,
    // without a double slash.
    f.write("REPBMP=/b\nREPETAT=/p\nREPCOMMUN=/suite/Commun/\nREPEXE=/e\n");
    f.close();
    EXPECT_EQ(GetConfigSuperviseur()->RepCommunBase(), u"/suite/Commun/base"_s);
    LibererConfigSuperviseur();
    QELParametre::Initialiser({});

    QString bmp, etat, commun, exe;
    // The four folders are derived from the program's folder by going up two levels:
    // /x/Suite/Paie/Prog gives /x/Suite, under which all of them lie.
    TConfigSuperviseur::DeriverDossiers(u"/x/Suite/Paie/Prog"_s, bmp, etat, commun, exe);
    EXPECT_EQ(QStringList({bmp, etat, commun, exe}),
              QStringList({u"/x/Suite/Etats/BMP"_s, u"/x/Suite/Etats/Paie"_s, u"/x/Suite/Commun"_s,
                           u"/x/Suite/exe"_s}));
}

TEST(ServeurQELPaie, VersionDuFichierDeStructure)
{
    const struct
    {
        QString Texte;
        int Version;
    } cas[] = {
        {u"#STRUCTURE - VERSION:12\nT;C;VARCHAR;1;O;N;"_s, 12},
        {u" - VERSION:7\r\n"_s, 7},
        {QString(), -1},
        {u"#STRUCTURE\n - VERSION:3"_s, -1}, // only the first line counts
        {u"T;C;VARCHAR;1;O;N;"_s, -1},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TServeurQELPaie::ExtraireVersionStruct(c.Texte), c.Version) << c.Texte.toStdString();
    // A missing marker gives -1, but a marker followed by something that isn't a whole number
    // raises, so a damaged version isn't taken for an absent one.
    EXPECT_THROW(TServeurQELPaie::ExtraireVersionStruct(u"#STRUCTURE - VERSION:12a"_s), EConvertError);
}

TEST(ServeurQELPaie, CodesDeDossier)
{
    for (const QString &c : {u"AB12"_s, u"x_1"_s})
        EXPECT_TRUE(TServeurQELPaie::CodeDossierValide(c)) << c.toStdString();
    // The newline case matters because a pattern ending in $ can accept a trailing line break. The
    // last code has legal letters throughout and is refused for its length alone, 59 characters; a
    // code becomes part of a schema name, and MariaDB limits those to 64.
    for (const QString &c : {QString(), u"a-b"_s, u"x`;drop"_s, u"a b"_s, u"AB\n"_s, QString(59, u'a')})
        EXPECT_FALSE(TServeurQELPaie::CodeDossierValide(c)) << c.toStdString();
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ServeurBases : public SuperviseurEssai
{};

TEST_F(ServeurBases, VersionsConcordantesPuisDiscordantes)
{
    EXPECT_NE(serveur->BaseCSuperviseur(), nullptr);
    EXPECT_NE(serveur->BaseCPaieQEL(), nullptr);
    EXPECT_TRUE(serveur->StructDossier().endsWith(u"DB_PAIE.STRUCT"_s));

    // Each kind in turn disagrees; the check stops there and names the base.
    const struct
    {
        // Base is the name the message must show. The dossier case expects the common prefix and a
        // star, since its version row stands for all the dossier bases and not for a single one.
        QString Sql;
        QString Base;
    } cas[] = {
        {u"UPDATE VERSION_BASE SET VB_I_VERSION = 99 WHERE VB_I_TYPE = 4"_s, bases.Sup.Nom()},
        {u"UPDATE PARAMETRE SET PAR_VAL = '99'"_s, bases.Commun.Nom()},
        {u"UPDATE VERSION_BASE SET VB_I_VERSION = 99 WHERE VB_I_TYPE = 2 AND VB_I_VERSION > 0"_s,
         BasesSuperviseur::Bases::PrefixeDossier() + u'*'},
    };
    QStringList messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    for (const auto &c : cas) {
        BasesSuperviseur::Executer(bases.Commun, c.Sql);
        // The change is made before the server object is replaced, so the new object meets the
        // altered version at its first check.
        TServeurQELPaie::Liberer();
        TServeurQELPaie *s = GetServeurQELPaie();
        bases.Configurer(*s);
        EXPECT_EQ(s->ControlerBaseApresConnexion(), TServeurQELPaie::ecErrVerBase);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.last().contains(u"(Non concordance des versions de la base "_s + c.Base + u')'))
            << messages.last().toStdString();
        // Puts the matching versions back, so that the next case has a single disagreement and the
        // base named is the one it altered.
        bases.EcrireVersions();
    }
    Hooks::DefinirMessageOK({});

    // No version row at all: the reader's error, wrapped.
    BasesSuperviseur::Executer(bases.Commun, u"DELETE FROM VERSION_BASE"_s);
    TServeurQELPaie::Liberer();
    bases.Configurer(*GetServeurQELPaie());
    QString erreur;
    try {
        GetServeurQELPaie()->OuvrirBasesCommunes(erreur);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Erreur lors de la connexion aux bases : "_s))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"Structure de base de données de type 4 introuvable"_s));
    }
}

TEST_F(ServeurBases, UneBaseSuperviseurAnterieureEstMiseAJourAvantLeControle)
{
    // A supervisor base of the version before: no stamp table yet.
    const int version = BasesSuperviseur::Version(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    const auto versionCommune = [&] {
        return BasesSuperviseur::Lire(bases.Commun,
                                      u"SELECT MAX(VB_I_VERSION) FROM VERSION_BASE WHERE VB_I_TYPE = 4"_s);
    };
    // Counts in information_schema, which answers 0 when the table is missing where a query on the
    // table itself would fail.
    const auto tampon = [&] {
        return BasesSuperviseur::Lire(bases.Sup, u"SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'TAMPON'"_s);
    };
    Sup(u"DROP TABLE TAMPON"_s);
    BasesSuperviseur::Executer(bases.Commun, u"DELETE FROM VERSION_BASE WHERE VB_I_TYPE = 4"_s);
    // The recorded version goes one below the structure file's: with 12 in the file, the row says
    // 11. Together with the dropped table, this makes the base look like one not yet upgraded.
    BasesSuperviseur::Executer(
        bases.Commun,
        u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, %1)"_s.arg(version - 1));
    // Plays a restart of the program: a new server object, configured again, with the upgrade
    // function set before the opening that calls it. Exceptions from the opening pass through to
    // the caller.
    const auto relancer = [&](TServeurQELPaie::TMiseAJourBase MiseAJour) {
        TServeurQELPaie::Liberer();
        TServeurQELPaie *s = GetServeurQELPaie();
        bases.Configurer(*s);
        s->DefinirMiseAJourBase(std::move(MiseAJour));
        QString erreur;
        return s->OuvrirBasesCommunes(erreur);
    };

    // An upgrade that fails stops the start with its reason and records nothing: the next start tries
    // again.
    try {
        relancer([](const QString &, const QString &) { throw Exception(u"serveur arrêté"_s); });
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"serveur arrêté"_s)) << e.Message().toStdString();
    }
    EXPECT_EQ(versionCommune(), QString::number(version - 1));

    // Through the client component's upgrade of a base from its structure file.
    QStringList misesAJour;
    // Receives the base's name and its structure file, and works on a connection of its own. Each
    // call is noted, so the list proves that one base was upgraded, once.
    EXPECT_TRUE(relancer([&](const QString &Base, const QString &Fichier) {
        misesAJour << Base;
        TStructureBase structure;
        QString texte;
        MajStructureBase::LireFichier(Fichier, structure, texte);
        TMariaDBConnexion cnx;
        cnx.Connecter(bases.Sup.Parametres());
        MajStructureBase::Appliquer(cnx, Base, structure, tbSuperviseur, texte);
    }));
    EXPECT_EQ(misesAJour, QStringList{bases.Sup.Nom()});
    EXPECT_EQ(tampon(), u"1"_s);
    EXPECT_EQ(versionCommune(), QString::number(version));
    // The structure text is stored with the version row, starting with the same version line that
    // ExtraireVersionStruct reads.
    EXPECT_TRUE(BasesSuperviseur::Lire(bases.Commun, u"SELECT VB_BLOB_STRUCT_DAL FROM VERSION_BASE WHERE "
                                                     "VB_I_TYPE = 4 AND VB_I_VERSION = %1"_s.arg(version))
                    .startsWith(u"#STRUCTURE - VERSION:%1"_s.arg(version)));

    // Up to date: nothing more is done.
    misesAJour.clear();
    // This function upgrades nothing and just notes the call, so an empty list means that the
    // opening didn't ask for an upgrade.
    EXPECT_TRUE(relancer([&](const QString &Base, const QString &) { misesAJour << Base; }));
    EXPECT_TRUE(misesAJour.isEmpty());
}

TEST_F(ServeurBases, DossiersParCodeEtDroits)
{
    TQELPaieDossier *d = serveur->GetDossier(code);
    // Codes are matched without regard to case: the same object comes back, not a second one on
    // the same base.
    EXPECT_EQ(serveur->GetDossier(code.toLower()), d);
    EXPECT_EQ(d->Schema(), bases.Dossier.Nom());
    EXPECT_EQ(serveur->GetSchemaDsn(u"X1"_s), u"dsn_X1"_s);
    EXPECT_THROW(serveur->GetDossier(u"x`; drop database y"_s), EQELException);
    // From here each right is refused. A dossier not yet opened raises, while the one already open
    // is still returned without a new check.
    serveur->DefinirVerificationDroit([](const QString &) { return false; });
    EXPECT_THROW(serveur->GetDossier(u"autre"_s), EQELException);
    EXPECT_EQ(serveur->GetDossier(code), d); // already open
}

TEST_F(ServeurBases, ParametresParCle)
{
    TParamDossier *p = serveur->GetDossier(code)->ParamDossier();
    // A key without a row reads as 0 for a number and as empty for a text, not as an error.
    EXPECT_EQ(p->TypeSoldeToutCompte(), 0);
    EXPECT_TRUE(p->ModeleBulletin().isEmpty());
    p->SetComptaLongueurCompte(8);
    // The second write must update the first one's row: the count stays at 1 and the value read is
    // 10.
    p->SetComptaLongueurCompte(10);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE = 'COMPTA_LONGUEUR_COMPTE'"_s),
              u"1"_s);
    EXPECT_EQ(p->ComptaLongueurCompte(), 10);
    // Both kinds of quotes and a semicolon must come back unchanged, which fails if the text is
    // pasted unescaped into the SQL.
    p->SetModeleBulletin(u"Modèle \"A\"; 'B'"_s);
    EXPECT_EQ(p->ModeleBulletin(), u"Modèle \"A\"; 'B'"_s);
    // Written by another program: read back at once.
    Dossier(u"INSERT INTO PARAM_DOSSIER VALUES ('TYPE_DOCUMENT_SOLDE', 'abc')"_s);
    // The same getter returned 0 earlier, so a remembered value would show here. Text that isn't a
    // number raises instead of falling back to 0.
    EXPECT_THROW(p->TypeSoldeToutCompte(), EConvertError);
    Dossier(u"UPDATE PARAM_DOSSIER SET PD_VALEUR = '7' WHERE PD_CLE = 'TYPE_DOCUMENT_SOLDE'"_s);
    EXPECT_EQ(p->TypeSoldeToutCompte(), 7);

    TParamCabinet *c = serveur->BaseCSuperviseur()->ParamCabinet();
    c->SetTypeCourrierReprise(3);
    EXPECT_EQ(
        LireSup(u"SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = 'TYPE_DE_DOCUMENT_COURRIER_REPRISE'"_s),
        u"3"_s);
    // The dossier's setting of the same name is 7 at this point; the cabinet's settings have their
    // own table and still give the default.
    EXPECT_EQ(c->TypeSoldeToutCompte(), 0);
}
