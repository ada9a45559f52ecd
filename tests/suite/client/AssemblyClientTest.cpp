/*
 * Drives the client component through its bridge proxies against a test base whose server, name
 * and system account come from the fixture. Most tests sign in as collaborator A, then ask for
 * lists, dossiers, connection strings or production progress and compare the answers with what A's
 * rights allow; the backup and restore test signs in with the system account instead. Data and
 * rights a test needs beyond the fixture's are written through TAdministrationClient, on a
 * connection apart from the proxy's, and their effect is then read back through the proxy or in
 * the tables. Refusals show as a false, null, empty or -1 answer, often with the reason in errmsg,
 * or as an Exception, as for an index past the end of a list.
 */
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "suite/client/ChaineConnexion.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

// Adds nothing to the fixture and only gives these tests a suite name of their own. TEST_F builds
// a new fixture object for each test, so a member changed by one is not seen by the next.
class AssemblyClientTest : public AvecAssemblyClient
{};

TEST_F(AssemblyClientTest, ConnexionEtCollaborateurParLePont)
{
    auto cnx = QELConnexion::Create();
    // The refusals come first and on the same object, so that the sign-in further down also shows
    // that a refused Connect leaves the proxy usable.
    EXPECT_FALSE(cnx->Connect(u"A"_s, u"mauvais"_s, FServeur, FBase.Nom()));
    EXPECT_EQ(cnx->errmsg(), u"Collaborateur ou mot de passe incorrect."_s);
    EXPECT_EQ(cnx->getCollab(), nullptr);
    EXPECT_FALSE(cnx->Connect(u"B"_s, u"motdepasse B"_s, FServeur, FBase.Nom()));
    // A blocked collaborator gets a reason of his own, distinct from the wrong-password one, which
    // does not say whether the code or the password was at fault.
    EXPECT_EQ(cnx->errmsg(),
              u"Accès refusé : le collaborateur B est bloqué. Adressez-vous à votre administrateur pour le "
              "débloquer."_s);

    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx->errmsgcomplet().toStdString();
    auto collab = cnx->getCollab();
    ASSERT_NE(collab, nullptr);
    EXPECT_EQ(collab->Code(), u"A"_s);
    EXPECT_EQ(collab->Nom(), u"Martin"_s);
    EXPECT_EQ(collab->Prenom(), u"Anne"_s);
    EXPECT_EQ(collab->SocieteLibelle(), u"Cabinet C1"_s);
    // The password never comes back: the session token stands for it at the other services.
    const QString jeton = collab->MotpasseCrypte();
    EXPECT_EQ(jeton.size(), 64);
    EXPECT_FALSE(jeton.contains(u"motdepasse"_s));
    auto autre = QELConnexion::Create();
    // The token takes the password's place in an ordinary Connect, from a second object that never
    // saw the password.
    EXPECT_TRUE(autre->Connect(u"A"_s, jeton, FServeur, FBase.Nom()));
    EXPECT_EQ(autre->getServer(), FServeur);
    EXPECT_EQ(autre->getDatabase(), FBase.Nom());

    // The database account handed out is the collaborator's own.
    auto compte = cnx->getCompteQELSys(u"@autre"_s);
    ASSERT_NE(compte, nullptr);
    // The expected login is computed from the base's name and the collaborator's code, so this
    // fails if another collaborator's account, or one shared by all, were handed out. The password
    // must also differ from the system account's.
    EXPECT_EQ(compte->login(), ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s));
    EXPECT_NE(compte->password(), FCompte.Password);

    cnx->Deconnect();
    // Signing out ends the token itself: the text that signed in a second connection above is now
    // refused on a new one.
    EXPECT_FALSE(QELConnexion::Create()->Connect(u"A"_s, jeton, FServeur, FBase.Nom()));
}

TEST_F(AssemblyClientTest, CabinetsDossiersEtBanquesSelonLesDroits)
{
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx->errmsgcomplet().toStdString();

    // Indexes start at 0, so a count of 2 makes 0 and 1 valid, and 2 must throw rather than give
    // null.
    ASSERT_EQ(cnx->getNbCabinetsAutorises(), 2);
    EXPECT_EQ(cnx->getCabinetAutorises(0)->code(), u"C1"_s);
    EXPECT_EQ(cnx->getCabinetAutorises(1)->nom(), u"Cabinet C2"_s);
    EXPECT_THROW(cnx->getCabinetAutorises(2), Exception);
    EXPECT_EQ(cnx->RecupererListeSocieteAutorisesCollab(u"A"_s), 2);
    // A may list his own cabinets by code, but asking for another collaborator's throws instead of
    // answering an empty count.
    EXPECT_THROW(cnx->RecupererListeSocieteAutorisesCollab(u"B"_s), Exception);
    // Presence and existence answer within the collaborator's rights only.
    EXPECT_TRUE(cnx->VerifierPresenceCabinet(u"C2"_s));
    EXPECT_FALSE(cnx->VerifierPresenceCabinet(u"C3"_s));
    EXPECT_FALSE(cnx->VerifierPresenceCabinet(u"C9"_s));
    EXPECT_TRUE(cnx->isDossierExiste(u"D3"_s));
    EXPECT_FALSE(cnx->isDossierExiste(u"D2"_s));
    // The administration right, which the program asks before the cabinet's shared settings, is read at
    // each question: given and taken away at once.
    EXPECT_FALSE(cnx->isAdministrateur());
    // The right changes on a separate connection, a temporary that ends with the statement, while
    // cnx stays signed in: its answers go false, true, false with no Connect in between.
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    EXPECT_TRUE(cnx->isAdministrateur());
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).RetirerDroitAdministration(u"A"_s);
    EXPECT_FALSE(cnx->isAdministrateur());

    ASSERT_EQ(cnx->getNbDossiersAutorises(), 2);
    EXPECT_EQ(cnx->getDossierAutorise(1)->code(), u"D3"_s);
    EXPECT_EQ(cnx->getNbDossierAutorisesProduction(Produit4, u"C1"_s), 1);
    // This getter takes an index alone; the product and the cabinet are those of the count call
    // just before, so the two calls must stay in this order.
    EXPECT_EQ(cnx->DossierAutoriseProduction(0)->code(), u"D1"_s);
    auto codes = cnx->CodesDossiersAutorises();
    ASSERT_EQ(codes->Length(), 2);
    EXPECT_EQ(codes->Get(0), u"D1"_s);

    EXPECT_EQ(cnx->getDossier(u"D2"_s), nullptr);
    // One message covers both an unknown dossier and one without right, so the caller cannot learn
    // from it that D2 exists.
    EXPECT_EQ(cnx->errmsg(), u"Dossier D2 inconnu ou non autorisé."_s);
    auto dossier = cnx->getDossier(u"D1"_s);
    ASSERT_NE(dossier, nullptr);
    EXPECT_EQ(dossier->nom(), u"Boulangerie"_s);
    EXPECT_EQ(dossier->SIRET(), u"12345678900011"_s);
    EXPECT_EQ(dossier->ville(), u"Lyon"_s);
    EXPECT_TRUE(dossier->morale());
    EXPECT_FALSE(dossier->adrid().isEmpty());
    EXPECT_EQ(dossier->societe()->code(), u"C1"_s);
    // What a dossier does not have comes back as a null proxy, which callers must test before
    // using it.
    EXPECT_EQ(dossier->exerciceCourant(), nullptr);
    EXPECT_EQ(dossier->prescripteur(), nullptr);
    ASSERT_EQ(dossier->nbBanques(), 2);
    auto banque = dossier->banque(0);
    EXPECT_EQ(banque->libelle(), u"Principale"_s);
    EXPECT_EQ(banque->IBAN(), u"FR7630001007941234567890185"_s);
    EXPECT_TRUE(banque->isDefaut());
    EXPECT_FALSE(dossier->banque(1)->isDefaut());
    EXPECT_THROW(dossier->banque(2), Exception);
    EXPECT_EQ(cnx->getDossierParSIRET(u"12345678900011"_s)->code(), u"D1"_s);
    EXPECT_EQ(cnx->getCabinetParCodeDossier(u"D3"_s)->code(), u"C2"_s);
    // The search by dossier code keeps to A's rights as well: D4 is not among his two dossiers, D1
    // and D3, so no cabinet is given for it.
    EXPECT_EQ(cnx->getCabinetParCodeDossier(u"D4"_s), nullptr);
}

TEST_F(AssemblyClientTest, ConvertisseursDuDossierEtDuCabinet)
{
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx->errmsgcomplet().toStdString();
    auto proxy = cnx->getDossier(u"D1"_s);
    ASSERT_NE(proxy, nullptr);
    TypeIDossier dossier;
    // Both fields are filled before the conversion so that an overwrite would show; in a fresh
    // record, a field left alone and a field copied empty would look the same.
    dossier.OptionCorvane = QStringList{u"option"_s};
    dossier.Nif = u"nif gardé"_s;
    ConvertirDossier(*proxy, dossier);
    EXPECT_EQ(dossier.Code, u"D1"_s);
    EXPECT_EQ(dossier.Nom, u"Boulangerie"_s);
    EXPECT_EQ(dossier.SIRET, u"12345678900011"_s);
    EXPECT_EQ(dossier.Ville, u"Lyon"_s);
    EXPECT_TRUE(dossier.Morale);
    EXPECT_EQ(dossier.AdrId, proxy->adrid());
    ASSERT_NE(dossier.Societe, nullptr);
    EXPECT_EQ(dossier.Societe->code(), u"C1"_s);
    EXPECT_EQ(dossier.Prescripteur, nullptr);
    // Fields the converter does not copy keep what the record held.
    EXPECT_EQ(dossier.OptionCorvane, QStringList{u"option"_s});
    EXPECT_EQ(dossier.Nif, u"nif gardé"_s);
    // The size is asserted, not just expected, because QList::at requires an index within the
    // list.
    ASSERT_EQ(dossier.Banques.size(), 2);
    EXPECT_EQ(dossier.Banques.at(0).Libelle, u"Principale"_s);
    EXPECT_EQ(dossier.Banques.at(0).IBAN, u"FR7630001007941234567890185"_s);
    EXPECT_TRUE(dossier.Banques.at(0).IsDefaut);
    EXPECT_EQ(dossier.Banques.at(1).Libelle, u"Seconde"_s);
    // A dossier without bank gives an empty list.
    EXPECT_TRUE(ConvertirBanques(*cnx->getDossier(u"D3"_s)).isEmpty());
    // Releasing empties the record, the cabinet pointer and the plain texts alike, so it has to
    // come after the checks on its content.
    LibererTypeIDossier(dossier);
    EXPECT_EQ(dossier.Societe, nullptr);
    EXPECT_TRUE(dossier.Code.isEmpty());

    TQELSociete societe;
    // Same marker as for the dossier: the cabinet converter must leave this field as it found it.
    societe.CodeProductionCompta = u"gardé"_s;
    ASSERT_EQ(cnx->getNbCabinetsAutorises(), 2);
    ConvertirSociete(*cnx->getCabinetAutorises(0), societe);
    EXPECT_EQ(societe.Code, u"C1"_s);
    EXPECT_EQ(societe.Nom, u"Cabinet C1"_s);
    EXPECT_EQ(societe.CodeProductionCompta, u"gardé"_s);
}

TEST_F(AssemblyClientTest, ChainesDeConnexionParLePont)
{
#ifdef QEL_PAR_SERVICE_CLIENT
    // The key is the service's own file.
    const QString chemin = ServiceEssai::CheminCle();
    // A key left by an earlier run would make the first calls succeed, while they must find none.
    QFile::remove(chemin);
#else
    const QString chemin = FDossier.filePath(u"QELVeyClient.cle"_s);
#endif
    // Set before the first call that looks for the key, and unset at the end of the test because
    // the environment belongs to the whole process and would carry over to later tests.
    qputenv("QEL_VEYCLIENT_CLE", chemin.toUtf8());
    // The installation's key serves a signed-in collaborator, for his own strings.
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx->errmsg().toStdString();
    auto erp = QELERP::Create();
    // No built-in key: without the installation's key file nothing is enciphered.
    EXPECT_TRUE(erp->CrypterChaineConnexion(u"A"_s, u"p"_s, u"s"_s, u"b"_s, u"d"_s).isEmpty());
    EXPECT_TRUE(erp->errmsg().contains(u"-QELID="_s)) << erp->errmsg().toStdString();
    EXPECT_EQ(erp->DecrypterChaineConnexionSansCle(u"AAAA"_s), nullptr);

    // erp was created, and refused, before this key existed. The same object succeeds right after,
    // so the key file is looked for at the call and its absence is not remembered.
    ChaineConnexion::CreerCle(chemin);
    const QString texte = erp->CrypterChaineConnexion(u"A"_s, u"secret"_s, FServeur, u"BASE"_s, u"D1"_s);
    ASSERT_FALSE(texte.isEmpty()) << erp->errmsg().toStdString();
    // A success answers no reason: the refusal before it is not left in errmsg.
    EXPECT_EQ(erp->errmsg(), QString());
    auto chaine = erp->DecrypterChaineConnexionSansCle(texte);
    ASSERT_NE(chaine, nullptr);
    EXPECT_EQ(chaine->login(), u"A"_s);
    EXPECT_EQ(chaine->motDePasse(), u"secret"_s);
    EXPECT_EQ(chaine->serveur(), FServeur);
    EXPECT_EQ(chaine->bDD(), u"BASE"_s);
    EXPECT_EQ(chaine->codeDossier(), u"D1"_s);
    // The text was enciphered with the installation's key, so a key text given by the caller does
    // not open it: null, with a reason that does not say which of the two is wrong.
    EXPECT_EQ(erp->DecrypterChaineConnexion(texte, u"mauvaise clé"_s), nullptr);
    EXPECT_EQ(erp->errmsg(), u"Chaîne de connexion invalide ou clé incorrecte"_s);

    // A text enciphered with a launch key reads back with that key only.
    const QString lancement = ChaineConnexion::Crypter({u"l"_s, u"p"_s, u"s"_s, u"b"_s, u"d"_s},
                                                       ChaineConnexion::CleDepuisTexte(u"k"_s));
    // The login inside is l, not A, and the string still opens: with a key text, the caller need
    // not be the collaborator it names. Without that text, the installation's key does not open
    // it.
    EXPECT_EQ(erp->DecrypterChaineConnexion(lancement, u"k"_s)->codeDossier(), u"d"_s);
    EXPECT_EQ(erp->errmsg(), QString());
    EXPECT_EQ(erp->DecrypterChaineConnexionSansCle(lancement), nullptr);
    // Another collaborator's string, and a string for another, stay closed.
    const QString deB = ChaineConnexion::Crypter({u"B"_s, u"motdepasse B"_s, FServeur, FBase.Nom(), u"D1"_s},
                                                 ChaineConnexion::CleInstallation(chemin));
    // deB is enciphered with the right installation key and would decipher, so the refusal can
    // only come from the login it carries, B, while A is signed in.
    EXPECT_EQ(erp->DecrypterChaineConnexionSansCle(deB), nullptr);
    EXPECT_TRUE(erp->CrypterChaineConnexion(u"B"_s, u"p"_s, u"s"_s, u"b"_s, u"d"_s).isEmpty());
    qunsetenv("QEL_VEYCLIENT_CLE");
}

TEST_F(AssemblyClientTest, OutilsSqlParLePont)
{
    auto outils = QELOutilsSql::Create();
    ASSERT_TRUE(outils->ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur))
        << outils->errmsgcomplet().toStdString();
    EXPECT_TRUE(outils->isBaseExiste(FBase.Nom()));
    auto sauvegarde = QELFiltreSauvegarde::Create();
    sauvegarde->SetnomBase(FBase.Nom());
    sauvegarde->Setrepertoire(FDossier.path());
    // This name would leave the chosen folder, so the backup is refused with a reason. The same
    // filter with a plain file name then succeeds, and errmsg no longer holds the refusal.
    sauvegarde->Setfichier(u"../dossier.sql"_s);
    EXPECT_FALSE(outils->Sauvegarde(sauvegarde.get()));
    EXPECT_FALSE(outils->errmsg().isEmpty());
    sauvegarde->Setfichier(u"dossier.sql"_s);
    ASSERT_TRUE(outils->Sauvegarde(sauvegarde.get())) << outils->errmsgcomplet().toStdString();
    EXPECT_TRUE(outils->errmsg().isEmpty()) << outils->errmsg().toStdString();
    // Only a dossier's bases restore, from their structure: the component's tables are none of them.
    auto restauration = QELFiltreRestauration::Create();
    restauration->Setfichier(FDossier.filePath(u"dossier.sql"_s));
    restauration->SetnomBase(FBase.Nom() + u"r"_s);
    // Refused on the name alone: the component's base name followed by r does not have the form of
    // a dossier's base.
    EXPECT_FALSE(outils->Restaure(restauration.get()));
    EXPECT_TRUE(outils->errmsg().contains(u"bases d'un dossier"_s)) << outils->errmsg().toStdString();
    const QString dossier = u"paie_"_s + FBase.Nom();
    restauration->SetnomBase(dossier);
    // With the paie_ prefix the name is accepted, so the refusal now comes from the file: its
    // tables are absent from the dossier structure. No base of that name may exist afterwards.
    EXPECT_FALSE(outils->Restaure(restauration.get()));
    EXPECT_TRUE(outils->errmsgcomplet().contains(u"absente de la structure"_s))
        << outils->errmsgcomplet().toStdString();
    EXPECT_FALSE(outils->isBaseExiste(dossier));
    restauration->SetnomBase(u"a;b"_s);
    EXPECT_FALSE(outils->Restaure(restauration.get()));
    // A character not allowed in a base name has its own message, which differs from the one for a
    // valid name that is not a dossier's.
    EXPECT_EQ(outils->errmsg(), u"Nom de base invalide : a;b"_s);
}

TEST_F(AssemblyClientTest, AvancementDeProductionParLePont)
{
    auto avancement = QELAvancement::Create();
    EXPECT_FALSE(avancement->SetCodeDossier(u"D1"_s)); // not signed in
    ASSERT_TRUE(avancement->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    EXPECT_FALSE(avancement->SetCodeDossier(u"D2"_s));
    EXPECT_EQ(avancement->errmsg(), u"Dossier D2 inconnu ou non autorisé."_s);
    ASSERT_TRUE(avancement->SetCodeDossier(u"D1"_s));
    EXPECT_TRUE(avancement->errmsg().isEmpty()) << avancement->errmsg().toStdString();

    auto famille = AvancementCodeFamille::Create();
    famille->SetCode(u"PAIE"_s);
    famille->SetLibelle(u"Paie"_s);
    famille->SetTypeNET(1);
    famille->SetSousType(2);
    // The families and codes are the installation's: a collaborator without the administration right adds
    // those it lacks, as every program registers its own before recording, but neither rewrites nor
    // deletes one that is there.
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    // Written straight into the table, so the family is already there without A having registered
    // it.
    admin.Connexion().Executer(u"INSERT INTO %1.AVC_FAMILLE (AF_CODE, AF_LIBELLE, AF_I_TYPE, AF_I_SOUS_TYPE) "
                               "VALUES ('AUTRE', 'Autre', 1, 1)"_s.arg(FBase.Nom()));
    // Reads the label from the table at each call, so the checks do not rest on the component's
    // answer. The loop reads the result to its end, as later statements use the same connection.
    const auto libelleAutre = [&] {
        TMariaDBResultat r(
            admin.Connexion(),
            u"SELECT AF_LIBELLE FROM %1.AVC_FAMILLE WHERE AF_CODE = 'AUTRE'"_s.arg(FBase.Nom()));
        const QString libelle = r.Suivant() ? r.Texte(0) : QString();
        while (r.Suivant()) {
        }
        return libelle;
    };
    auto autre = AvancementCodeFamille::Create();
    autre->SetCode(u"AUTRE"_s);
    autre->SetLibelle(u"Réécrite"_s);
    // The answer is left unchecked on purpose: what counts is that the stored label stays as it
    // was.
    avancement->AjouteCodeFamille(autre.get());
    EXPECT_EQ(libelleAutre(), u"Autre"_s);
    EXPECT_EQ(avancement->SupprimerCodeFamille(autre.get()), -1);
    EXPECT_TRUE(avancement->errmsg().contains(u"droit d'administration"_s))
        << avancement->errmsg().toStdString();
    EXPECT_EQ(libelleAutre(), u"Autre"_s);
    // The family goes in before its code, because AjouteCode refuses a code whose family is
    // absent, as the ABSENTE case shows further down.
    ASSERT_TRUE(avancement->AjouteCodeFamille(famille.get())) << avancement->errmsgcomplet().toStdString();
    auto code = AvancementCode::Create();
    code->SetCodeFamille(u"PAIE"_s);
    code->SetCodeProd(u"DSN"_s);
    code->SetLibelle(u"DSN mensuelle"_s);
    code->SetNicObligatoire(true);
    code->SetJournalObligatoire(false);
    ASSERT_TRUE(avancement->AjouteCode(code.get())) << avancement->errmsgcomplet().toStdString();
    admin.DonnerDroitAdministration(u"A"_s);
    // The same call with the same object as before now rewrites the label; only the right given to
    // A, with his session still open, has changed.
    avancement->AjouteCodeFamille(autre.get());
    EXPECT_EQ(libelleAutre(), u"Réécrite"_s);
    code->SetCodeFamille(u"ABSENTE"_s);
    EXPECT_FALSE(avancement->AjouteCode(code.get()));

    auto valeur = AvancementValeur::Create();
    valeur->SetCodeProd(u"DSN"_s);
    valeur->SetAAAAMM(u"202601"_s);
    valeur->SetNbRealise(3);
    EXPECT_EQ(avancement->AjouteValeur(valeur.get()), -1); // the code asks for a NIC
    valeur->SetNic(u"00011"_s);
    valeur->SetMontant(12.5L);
    // The same value, now with its NIC, gives a positive id instead of -1. It must be recorded
    // before a recipient can be attached to it.
    const qint32 id = avancement->AjouteValeur(valeur.get());
    ASSERT_GT(id, 0) << avancement->errmsgcomplet().toStdString();
    auto suivi = QELAvancementSuivi::Create();
    suivi->SetDestinataire(u"URSSAF"_s);
    suivi->SetidInfent(u"DSN-1"_s);
    suivi->SetEtatSuivi(0);
    suivi->SetTypeSuivi(1);
    ASSERT_TRUE(avancement->AjouteDestinataire(valeur.get(), suivi.get()))
        << avancement->errmsgcomplet().toStdString();
    // The recipient is found by its identifier and name, and the answer is the number updated. It
    // was added with type 1, which setAcs matches and setArs does not, hence 1 then 0.
    EXPECT_EQ(avancement->setAcs(u"DSN-1"_s, u"URSSAF"_s, 2, u"reçu"_s), 1);
    EXPECT_EQ(avancement->setArs(u"DSN-1"_s, u"URSSAF"_s, 2, u"reçu"_s), 0); // no recipient of that kind

    const auto compter = [&](const QString &Sql) {
        TMariaDBResultat r(admin.Connexion(), Sql.arg(FBase.Nom()));
        r.Suivant();
        const int n = r.Texte(0).toInt();
        while (r.Suivant()) {
        }
        return n;
    };
    // The state was recorded as 0 and setAcs moved it to 2.
    EXPECT_EQ(compter(u"SELECT AD_I_ETAT FROM %1.AVC_DESTINATAIRE"_s), 2);
    // The value object was never given a dossier: D1 comes from the SetCodeDossier call made on
    // avancement.
    EXPECT_EQ(compter(u"SELECT AV_I_NB_REALISE FROM %1.AVC_VALEUR WHERE AV_DOS_CODE = 'D1'"_s), 3);

    auto filtre = QELAvancementFiltre::Create();
    filtre->SetCodeFamille(u"PAIE"_s);
    filtre->SetDebut(u"202512"_s);
    filtre->SetFin(u"202601"_s);
    // The value's period, 202601, is the filter's upper bound, so the end of the range is
    // included. The recipients attached to the value go with it, as the second count shows.
    EXPECT_GT(avancement->SupprimerValeurs(filtre.get()), 0);
    EXPECT_EQ(compter(u"SELECT COUNT(*) FROM %1.AVC_VALEUR"_s), 0);
    EXPECT_EQ(compter(u"SELECT COUNT(*) FROM %1.AVC_DESTINATAIRE"_s), 0);
    // The object still points at the family ABSENTE from the refused addition, so it is set back
    // before deleting. The code goes first, then its family, each answering 1.
    code->SetCodeFamille(u"PAIE"_s);
    EXPECT_EQ(avancement->SupprimerCode(code.get()), 1);
    EXPECT_EQ(avancement->SupprimerCodeFamille(famille.get()), 1);
    admin.RetirerDroitAdministration(u"A"_s);
    // With the right withdrawn, the deletion is refused again in the same session and the row
    // stays.
    EXPECT_EQ(avancement->SupprimerCodeFamille(autre.get()), -1);
    EXPECT_EQ(compter(u"SELECT COUNT(*) FROM %1.AVC_FAMILLE WHERE AF_CODE = 'AUTRE'"_s), 1);
}

TEST_F(AssemblyClientTest, PortefeuilleEtEnvironnements)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    // Makes the base current on this connection, so the statements below can name its tables
    // without a prefix.
    admin.Connexion().ChangerBase(FBase.Nom());
    admin.Connexion().Executer(
        u"INSERT INTO ENVIRONNEMENT (ENV_CODE, ENV_LIBELLE, ENV_SRV_COMMUN, ENV_SRV_DATA, "
        u"ENV_CHEMIN_ENV_PAIE, "
        "ENV_I_CODE_PROD_PAIE) VALUES ('E1', 'Production', 'communs:3306', 'dossiers:3306', '/srv/paie', 7)"_s);
    // Only C1 is linked to E1; C2 stays without an environment for the null answer at the end.
    admin.Connexion().Executer(u"UPDATE CABINET SET SOC_ENV_CODE = 'E1' WHERE SOC_CODE = 'C1'"_s);
    // D2 is in A's portfolio but A has no right on it: it stays out.
    admin.Connexion().Executer(
        u"INSERT INTO PORTEFEUILLE (PF_I_PRODUIT, PF_SOC_CODE, PF_DOS_CODE, PF_COL_CODE) VALUES "
        "(4, 'C1', 'D1', 'A'), (4, 'C1', 'D2', 'A'), (5, 'C1', 'D1', 'A')"_s);
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    // Of the three rows inserted, two match product 4 and cabinet C1. D2 drops out for want of a
    // right and the product 5 row is not asked for, which leaves 1.
    ASSERT_EQ(cnx->getNbDossiersPortefeuilleProduction(Produit4, u"C1"_s), 1);
    // Only an index is passed: the list read is the one chosen by the count call above, so it must
    // be read before the next count, for C2, is asked.
    EXPECT_EQ(cnx->getPortefeuilleProductionAvecParcours(0)->code(), u"D1"_s);
    EXPECT_EQ(cnx->getNbDossiersPortefeuilleProduction(Produit4, u"C2"_s), 0);

    auto environnement = cnx->RecupererEnvironnementParSociete(u"C1"_s);
    ASSERT_NE(environnement, nullptr);
    EXPECT_EQ(environnement->code(), u"E1"_s);
    EXPECT_EQ(environnement->srvCommun(), u"communs:3306"_s);
    EXPECT_EQ(environnement->srvData(), u"dossiers:3306"_s);
    EXPECT_EQ(environnement->cheminEnvVeyPaie(), u"/srv/paie"_s);
    EXPECT_EQ(environnement->codeProductionPaie(), 7);
    // A dossier has no environment of its own here: D1 gets E1 through its cabinet, C1.
    EXPECT_EQ(cnx->RecupererEnvironnementParDossier(u"D1"_s)->libelle(), u"Production"_s);
    EXPECT_EQ(cnx->RecupererEnvironnementParDossier(u"D2"_s), nullptr); // no right on D2
    // A has access to C2, so this null means that no environment is linked to it, unlike D2's,
    // which comes from the missing right.
    EXPECT_EQ(cnx->RecupererEnvironnementParSociete(u"C2"_s), nullptr);
}
