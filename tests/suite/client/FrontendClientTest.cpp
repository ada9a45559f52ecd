/*
 * Checks the sign-in, the rights and the dossier lists of the frontend against a test base, nearly
 * always as collaborator A. The fixture supplies the server, the base and the account; a test that
 * needs more data writes it by SQL through an administration connection before it signs in.
 * Connecter has to come first, since reading dossiers earlier throws, and the lists kept to one
 * cabinet follow SetCodeCabinetEnCours. Many expectations pair a dossier A may see with one A has
 * no right on.
 */
#include "base/QELException.h"
#include "base/QELRegistre.h"
#include "base/RegistryStore.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <tuple>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

class FrontendClientTest : public AvecAssemblyClient
{};

TEST(TIConnexionBase, CodeProduitVerifie)
{
    // 0 and 13 lie just outside the accepted range, whose two ends, 1 and 12, are tried below.
    for (const int code : {0, 13, -1})
        EXPECT_THROW(TIConnexionBase::VerifierCodeProduit(code), ERangeError) << code;
    for (const int code : {1, 4, 12})
        EXPECT_NO_THROW(TIConnexionBase::VerifierCodeProduit(code)) << code;
}

// The access text of the account request is the installation's own, read from the machine's settings:
// none is written in the program, not even as a default.
TEST(TVeyClientSuperviseur, AccesCompteSystemeDeLInstallationSeulement)
{
    // The user's settings name the file that serves as the machine's store, which lets the test
    // point it elsewhere.
    QSettings utilisateur(RegistryStore::FichierUtilisateur(), QSettings::IniFormat);
    const QTemporaryDir dossier;
    // No such file is ever made in the temporary folder, so any text returned could come only from
    // the program itself.
    utilisateur.setValue(u"FichierRegistreMachine"_s, dossier.filePath(u"absent.ini"_s));
    // Writes the setting to disk now, for readers that don't go through this QSettings object.
    utilisateur.sync();
    EXPECT_EQ(TVeyClientSuperviseur::AccesCompteSysteme(), QString());
    // The machine's store read from the user's own file, where the test can write the key.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"AccesCompteSysteme"_s,
                        u"texte de l'installation"_s);
    utilisateur.setValue(u"FichierRegistreMachine"_s, RegistryStore::FichierUtilisateur());
    utilisateur.sync();
    EXPECT_EQ(TVeyClientSuperviseur::AccesCompteSysteme(), u"texte de l'installation"_s);
    // Taken back so that later tests don't read the machine's settings from the user's file. The
    // checks above are EXPECT, so this runs even when one fails.
    utilisateur.remove(u"FichierRegistreMachine"_s);
    utilisateur.sync();
}

TEST_F(FrontendClientTest, ConnexionRefuseeOuAcceptee)
{
    TVeyClientSuperviseur frontal;
    EXPECT_THROW(frontal.GetDossiersAutorises(), EQELException); // nothing read before sign-in
    // A wrong password, an unknown code, and a blocked collaborator. B has to stay last, as the
    // message compared after the loop is the one its attempt left.
    for (const auto &[code, mdp] :
         {std::pair{u"A"_s, u"mauvais"_s}, {u"INCONNU"_s, u"x"_s}, {u"B"_s, u"motdepasse B"_s}}) {
        EXPECT_FALSE(frontal.Connecter(code, mdp, FServeur, FBase.Nom())) << code.toStdString();
        EXPECT_FALSE(frontal.EstConnecte());
        EXPECT_FALSE(frontal.ConnexionVey()->MessageErreur().isEmpty());
    }
    EXPECT_EQ(frontal.ConnexionVey()->MessageErreur(),
              u"Accès refusé : le collaborateur B est bloqué. Adressez-vous à votre administrateur pour le "
              "débloquer."_s);

    // The same object that was refused three times now signs in, so a refusal must leave nothing
    // that blocks the next attempt.
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << frontal.ConnexionVey()->MessageErreurComplet().toStdString();
    EXPECT_TRUE(frontal.EstConnecte());
    EXPECT_EQ(frontal.Collab()->Code(), u"A"_s);
    EXPECT_EQ(frontal.Collab()->Nom(), u"Martin"_s);
    // The session token stands for the password; the clear password is not kept.
    EXPECT_EQ(frontal.MotDePasse().size(), 64);
    EXPECT_NE(frontal.MotDePasse(), u"motdepasse A"_s);
    // A second connection accepts the token where the password would go.
    EXPECT_TRUE(QELConnexion::Create()->Connect(u"A"_s, frontal.MotDePasse(), FServeur, FBase.Nom()));
    // The database account is the collaborator's own, named from the base and the code; its
    // password must differ from that of the fixture's account.
    EXPECT_EQ(frontal.CompteQelSys().Login, ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s));
    EXPECT_FALSE(frontal.CompteQelSys().Password.isEmpty());
    EXPECT_NE(frontal.CompteQelSys().Password, FCompte.Password);
    EXPECT_EQ(frontal.GetAdresseVey(), FServeur);
    EXPECT_EQ(frontal.GetBaseVey(), FBase.Nom());
}

TEST_F(FrontendClientTest, CabinetsDossiersEtBanques)
{
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    // A leftover entry, to show that the call replaces the list instead of adding to it.
    QStringList textes{u"ancien"_s};
    QStringList codes;
    frontal.RecupererListeSocieteAutorisesCollab(u"A"_s, textes, codes);
    EXPECT_EQ(textes, (QStringList{u"C1-Cabinet C1"_s, u"C2-Cabinet C2"_s}));
    EXPECT_EQ(codes, (QStringList{u"C1"_s, u"C2"_s}));
    // No collaborator means no cabinet: the two entries just read have to disappear.
    frontal.RecupererListeSocieteAutorisesCollab(QString(), textes, codes);
    EXPECT_TRUE(textes.isEmpty());
    EXPECT_TRUE(frontal.VerifierPresenceCabinet(u"C1"_s));
    EXPECT_FALSE(frontal.VerifierPresenceCabinet(u"C3"_s)); // no right on it

    frontal.SetCodeCabinetEnCours(u"C1"_s);
    const TArrayOfIDossier dossiers = frontal.GetDossiersAutorises();
    // ASSERT, not EXPECT: at(0) on an empty list would end the whole program instead of failing
    // this test.
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_EQ(dossiers.at(0).Code, u"D1"_s);
    EXPECT_EQ(dossiers.at(0).Nom, u"Boulangerie"_s);
    ASSERT_NE(dossiers.at(0).Societe, nullptr);
    EXPECT_EQ(dossiers.at(0).Societe->code(), u"C1"_s);
    const TArrayOfQELSociete cabinets = frontal.Cabinets();
    ASSERT_EQ(cabinets.size(), 1);
    EXPECT_EQ(cabinets.at(0).Nom, u"Cabinet C1"_s);

    EXPECT_EQ(frontal.RecupererDossierComplet(u"D1"_s)->SIRET(), u"12345678900011"_s);
    EXPECT_EQ(frontal.RecupererDossierComplet(u"D2"_s), nullptr); // no right on it
    const TArrayOfQelTypeBanque banques = frontal.GetBanquesDossier(u"D1"_s);
    ASSERT_EQ(banques.size(), 2);
    EXPECT_EQ(banques.at(0).Libelle, u"Principale"_s);
    // A dossier without right gives an empty list here, where RecupererDossierComplet gives a null
    // pointer.
    EXPECT_TRUE(frontal.GetBanquesDossier(u"D2"_s).isEmpty());
}

// The main window's walk hands, one at a time, the records the lists hold: every dossier allowed in the
// current cabinet, or the portfolio with its account numbers.
TEST_F(FrontendClientTest, ParcourirDossiersCommeLesListes)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    TMariaDBConnexion &sql = admin.Connexion();
    // The statements below name their tables without a base, so the base has to be chosen first.
    sql.ChangerBase(FBase.Nom());
    sql.Executer(
        u"UPDATE DOSSIER SET DOS_NUMERO_COMPTE = '411BOUL', DOS_CODE_PAIE = 'P1' WHERE DOS_CODE = 'D1'"_s);
    // Puts D1 in A's portfolio under cabinet C1, the row that the last checks of this test find
    // again.
    sql.Executer(u"INSERT INTO PORTEFEUILLE (PF_I_PRODUIT, PF_SOC_CODE, PF_DOS_CODE, PF_COL_CODE) VALUES "
                 "(4, 'C1', 'D1', 'A')"_s);

    TVeyClientSuperviseur frontal;
    EXPECT_THROW(frontal.ParcourirDossiers(false, [](TypeIDossier &&) {}), EQELException);
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    for (const QString &cabinet : {u"C1"_s, u"C2"_s}) {
        frontal.SetCodeCabinetEnCours(cabinet);
        for (const bool portefeuille : {false, true}) {
            // The list is the reference, and the walk has to give the same records in the same
            // order.
            const TArrayOfIDossier liste =
                portefeuille ? frontal.RecupererPortefeuilleProduction() : frontal.GetDossiersAutorises();
            TArrayOfIDossier parcourus;
            // The record is lent for the length of the call; D has a name, so << copies it into
            // the list.
            frontal.ParcourirDossiers(portefeuille, [&parcourus](TypeIDossier &&D) { parcourus << D; });
            const std::string cas = cabinet.toStdString() + (portefeuille ? " portefeuille" : " tous");
            // Stops on a difference in size, before the loop uses an index of one list in the
            // other.
            ASSERT_EQ(parcourus.size(), liste.size()) << cas;
            for (qsizetype i = 0; i < liste.size(); ++i) {
                const TypeIDossier &a = liste.at(i);
                const TypeIDossier &b = parcourus.at(i);
                EXPECT_EQ(std::tuple(b.Code, b.AdrId, b.Nom, b.CodePaie, b.CodeCompta, b.NumeroCompte),
                          std::tuple(a.Code, a.AdrId, a.Nom, a.CodePaie, a.CodeCompta, a.NumeroCompte))
                    << cas;
                ASSERT_NE(b.Societe, nullptr) << cas;
                EXPECT_EQ(b.Societe->code(), cabinet) << cas;
            }
        }
    }
    // The loop above left C2 current. The fixed values that follow are needed because comparing
    // the walk with the list would also succeed if both left out the account number.
    frontal.SetCodeCabinetEnCours(u"C1"_s);
    TArrayOfIDossier portefeuille;
    frontal.ParcourirDossiers(true, [&portefeuille](TypeIDossier &&D) { portefeuille << D; });
    ASSERT_EQ(portefeuille.size(), 1);
    EXPECT_EQ(portefeuille.at(0).Code, u"D1"_s);
    EXPECT_EQ(portefeuille.at(0).CodePaie, u"P1"_s);
    EXPECT_EQ(portefeuille.at(0).NumeroCompte, u"411BOUL"_s);
}

// Online declaration flags and dossier lists answer only for the dossiers the rights give.
TEST_F(FrontendClientTest, TeledeclarationEtListesDeDossiers)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    TMariaDBConnexion &sql = admin.Connexion();
    sql.ChangerBase(FBase.Nom());
    // D2 gets the flag too, though A has no right on it, so its false below comes from the rights
    // and not from a missing flag.
    sql.Executer(u"UPDATE DOSSIER SET DOS_B_ZOV = 1 WHERE DOS_CODE IN ('D1', 'D2')"_s);
    sql.Executer(u"UPDATE DOSSIER SET DOS_B_NET_ENTREPRISE = 1 WHERE DOS_CODE = 'D3'"_s);
    sql.Executer(u"INSERT INTO LISTE_VEY (LV_ID, LV_LIBELLE) VALUES (7, 'Suivi')"_s);
    // List 7 holds D2 and D3, of which only D3 may come back.
    sql.Executer(u"INSERT INTO LISTE_VEY_DOSSIER (LVD_LV_ID, LVD_DOS_CODE) VALUES (7, 'D2'), (7, 'D3')"_s);
    QHash<QString, QString> adrIds;
    // Each row comes as its columns joined by |, so a row D1|12 gives the key D1 and the value 12.
    // The identifiers are read because the test doesn't choose them.
    for (const QString &ligne : LignesSql(sql, u"SELECT DOS_CODE, DOS_ADRID FROM DOSSIER"_s))
        adrIds.insert(ligne.section(u'|', 0, 0), ligne.section(u'|', 1));

    TVeyClientSuperviseur frontal;
    EXPECT_THROW(frontal.EstConnecterTeledeclaration(adrIds.value(u"D1"_s)), EQELException);
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    // Either flag is enough for true. D4 gets neither here, and x, which is no number, has to give
    // false without an exception.
    const std::pair<QString, bool> cas[] = {{adrIds.value(u"D1"_s), true},  // ZOV
                                            {adrIds.value(u"D3"_s), true},  // Net-Entreprise
                                            {adrIds.value(u"D2"_s), false}, // ZOV, but no right on it
                                            {adrIds.value(u"D4"_s), false},
                                            {u"x"_s, false}};
    for (const auto &[adrId, attendu] : cas)
        EXPECT_EQ(frontal.EstConnecterTeledeclaration(adrId), attendu) << adrId.toStdString();

    TIConnexionBase &connexion = *frontal.ConnexionVey();
    // No cabinet was chosen in this test, so these lists are limited by the rights alone.
    const TArrayOfIDossier zov = connexion.ListeDossiersZOV();
    ASSERT_EQ(zov.size(), 1);
    EXPECT_EQ(zov.at(0).Code, u"D1"_s);
    const TArrayOfIDossier liste = connexion.RecupererDossiersListeVey(7);
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste.at(0).Code, u"D3"_s);
    EXPECT_TRUE(connexion.RecupererDossiersListeVey(8).isEmpty());
}
