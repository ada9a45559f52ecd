#include "base/QELException.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

class FrontendClientTest : public AvecAssemblyClient
{};

TEST(TIConnexionBase, CodeProduitVerifie)
{
    for (const int code : {0, 13, -1})
        EXPECT_THROW(TIConnexionBase::VerifierCodeProduit(code), ERangeError) << code;
    for (const int code : {1, 4, 12})
        EXPECT_NO_THROW(TIConnexionBase::VerifierCodeProduit(code)) << code;
}

TEST_F(FrontendClientTest, ConnexionRefuseeOuAcceptee)
{
    TVeyClientSuperviseur frontal;
    EXPECT_THROW(frontal.GetDossiersAutorises(), EQELException); // nothing read before sign-in
    for (const auto &[code, mdp] :
         {std::pair{u"A"_s, u"mauvais"_s}, {u"INCONNU"_s, u"x"_s}, {u"B"_s, u"motdepasse B"_s}}) {
        EXPECT_FALSE(frontal.Connecter(code, mdp, FServeur, FBase.Nom())) << code.toStdString();
        EXPECT_FALSE(frontal.EstConnecte());
        EXPECT_FALSE(frontal.ConnexionVey()->MessageErreur().isEmpty());
    }
    EXPECT_EQ(frontal.ConnexionVey()->MessageErreur(), u"Accès refusé : le collaborateur B est bloqué."_s);

    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << frontal.ConnexionVey()->MessageErreurComplet().toStdString();
    EXPECT_TRUE(frontal.EstConnecte());
    EXPECT_EQ(frontal.Collab()->Code(), u"A"_s);
    EXPECT_EQ(frontal.Collab()->Nom(), u"Martin"_s);
    // The session token stands for the password; the clear password is not kept.
    EXPECT_EQ(frontal.MotDePasse().size(), 64);
    EXPECT_NE(frontal.MotDePasse(), u"motdepasse A"_s);
    EXPECT_TRUE(QELConnexion::Create()->Connect(u"A"_s, frontal.MotDePasse(), FServeur, FBase.Nom()));
    EXPECT_EQ(frontal.CompteQelSys().Login, FCompte.Login);
    EXPECT_EQ(frontal.CompteQelSys().Password, FCompte.Password);
    EXPECT_EQ(frontal.GetAdresseVey(), FServeur);
    EXPECT_EQ(frontal.GetBaseVey(), FBase.Nom());
}

TEST_F(FrontendClientTest, CabinetsDossiersEtBanques)
{
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    QStringList textes{u"ancien"_s};
    QStringList codes;
    frontal.RecupererListeSocieteAutorisesCollab(u"A"_s, textes, codes);
    EXPECT_EQ(textes, (QStringList{u"C1-Cabinet C1"_s, u"C2-Cabinet C2"_s}));
    EXPECT_EQ(codes, (QStringList{u"C1"_s, u"C2"_s}));
    frontal.RecupererListeSocieteAutorisesCollab(QString(), textes, codes);
    EXPECT_TRUE(textes.isEmpty());
    EXPECT_TRUE(frontal.VerifierPresenceCabinet(u"C3"_s));

    frontal.SetCodeCabinetEnCours(u"C1"_s);
    const TArrayOfIDossier dossiers = frontal.GetDossiersAutorises();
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
    EXPECT_TRUE(frontal.GetBanquesDossier(u"D2"_s).isEmpty());
}
