#include "base/QELException.h"
#include "core/GestionPeriode.h"
#include "tests/core/RoutePannesEssai.h"
#include "tests/core/SuperviseurEssai.h"

#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GestionPeriode, Arithmetique)
{
    const struct
    {
        QString Periode, Precedente, Suivante;
    } cas[] = {
        {u"202401"_s, u"202312"_s, u"202402"_s},
        {u"202412"_s, u"202411"_s, u"202501"_s},
        {u"000101"_s, u"000012"_s, u"000102"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(TGestionPeriode::PeriodePrecedente(c.Periode), c.Precedente);
        EXPECT_EQ(TGestionPeriode::PeriodeSuivante(c.Periode), c.Suivante);
    }
    EXPECT_EQ(TGestionPeriode::DateFormatAffichage(u"202402"_s), u"février 2024"_s);
    for (const QString &p :
         {u"2024AB"_s, u"202413"_s, u"202400"_s, u"20241"_s, u"2024011"_s, QString(), u" 202401"_s}) {
        EXPECT_THROW(TGestionPeriode::PeriodeSuivante(p), EConvertError) << p.toStdString();
        EXPECT_THROW(TGestionPeriode::PeriodePrecedente(p), EConvertError) << p.toStdString();
    }
}

// A dossier of two establishments' worth of contracts in January 2024, with payslips, kept values and
// a tax row; its progress rows for dossiers 77 (January current, February already there) and 78
// (January only).
class PeriodeBases : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Dossier(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_LIBELLE) VALUES (1, 'Siège')"_s);
        Dossier(
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_I_ETAT, "
            "CTT_B_RAPPELE, CTT_DISPOSITIF_PUBLIC) VALUES "
            "(1, 1, 1, '20230115', '', 100, 0, ''), (2, 2, 1, '20240110', '20240120', 150, 1, '64'), "
            "(3, 3, 1, '20240301', '', 0, 0, ''), (4, 4, 1, '', '', 0, 0, '')"_s);
        Dossier(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES "
                "(1, 1, '20240101', '20240131'), (2, 2, '20240110', '20240120')"_s);
        Dossier(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1) VALUES (1, 2100, 1000), (2, 2100, 500), "
            "(1, 3000, 99)"_s);
        Dossier(
            u"INSERT INTO VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, VR_VALEUR, VR_REF_LIBELLE, PC_CODE, "
            "VR_B_MAINTIEN) VALUES (5, '202401', 1, '12', 'Prime', 'PC', 1), (6, '202401', 2, '7', "
            "'Sortant', "
            "'PC', 1), (7, '202401', 0, '3', 'Sans contrat', 'PC', 1), (8, '202401', 1, '4', 'Non maintenu', "
            "'PC', 0)"_s);
        Dossier(
            u"INSERT INTO TAXE (ETAB_ID, RUB_ID, TAX_B_EXO_APP_FORCE) VALUES (1, 4915, 1), (1, 9999, 1)"_s);
        Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (77, '202401', 1), "
            "(77, '202402', 0), (78, '202401', 1)"_s);
    }
    void Effectif(double Valeur)
    {
        Dossier(u"DELETE FROM EFFECTIF_ANNUEL"_s);
        Dossier(u"INSERT INTO EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_GLOBAL_CALCUL) "
                u"VALUES (0, "
                "2024, %1)"_s.arg(Valeur));
    }
    QString Courantes(int Adr)
    {
        return LireSup(
            u"SELECT GROUP_CONCAT(CONCAT(AD_PERIODE, IF(AD_B_EN_COURS, '*', '')) ORDER BY AD_PERIODE) "
            "FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1"_s.arg(Adr));
    }
};

TEST_F(PeriodeBases, CreationEtLignesDeBulletins)
{
    Dossier(u"INSERT INTO BULLETINS_ANNULES_OU_OUBLIES (CTT_ID, BAO_PERIODE_BULLETIN_ANNULATION) VALUES (2, "
            "'202403')"_s);
    EXPECT_FALSE(TGestionPeriode::TesterPeriodeExiste(78, u"202403"_s));
    TGestionPeriode::CreerPeriode(code, 78, u"202403"_s);
    EXPECT_TRUE(TGestionPeriode::TesterPeriodeExiste(78, u"202403"_s));
    EXPECT_EQ(Courantes(78), u"202401*,202403"_s);
    // Present in March: 1 and 3 (entered that month); 2 ended but its payslip was cancelled; 4 never entered.
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CTT_ID ORDER BY CTT_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
                    "DSB_PERIODE = '202403'"_s),
        u"1,2,3"_s);
    // A contract entered during the month is in that month.
    TGestionPeriode::MiseAJourDSB(code, u"202401"_s);
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CTT_ID ORDER BY CTT_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
                    "DSB_PERIODE = '202401'"_s),
        u"1,2"_s);
    EXPECT_THROW(TGestionPeriode::CreerPeriode(code, 78, u"2024AB"_s), EConvertError);
}

TEST_F(PeriodeBases, ValidationOuvreLaSuivanteEtReporte)
{
    Effectif(10.5);
    TGestionPeriode::ValiderPeriode(code, 78, u"202401"_s);
    EXPECT_EQ(Courantes(78), u"202401,202402*"_s);
    // The new month asks the production for its payslips; the closed one asks nothing.
    EXPECT_TRUE(TGestionPeriode::TravailProductionDemande(78, u"202402"_s));
    EXPECT_FALSE(TGestionPeriode::TravailProductionDemande(78, u"202401"_s));
    EXPECT_EQ(
        LireDossier(
            u"SELECT GROUP_CONCAT(CONCAT(CTT_I_ETAT, '/', CTT_B_RAPPELE) ORDER BY CTT_ID) FROM CONTRAT"_s),
        u"0/0,100/0,0/0,0/0"_s);
    // Below eleven employees the public-scheme contract stays out of the payroll mass.
    EXPECT_EQ(LireDossier(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'"_s),
              u"1000,00"_s);
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CONCAT(REF_ID, '=', VR_VALEUR, '/', CTT_ID)) FROM VALEUR_REFERENCE "
                    "WHERE VR_PERIODE = '202402'"_s),
        u"5=12/1"_s);
    EXPECT_EQ(
        LireDossier(
            u"SELECT GROUP_CONCAT(CONCAT(RUB_ID, '=', TAX_B_EXO_APP_FORCE) ORDER BY RUB_ID) FROM TAXE"_s),
        u"4915=0,9999=1"_s);

    // February already there: no second row, it becomes the only current one.
    Effectif(11);
    TGestionPeriode::ValiderPeriode(code, 77, u"202401"_s);
    EXPECT_EQ(Courantes(77), u"202401,202402*"_s);
    EXPECT_TRUE(TGestionPeriode::TravailProductionDemande(77, u"202402"_s));
    EXPECT_EQ(LireDossier(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'"_s),
              u"1500,00"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER"_s), u"1"_s);
}

// Any of the three requests keeps the month waiting for the production; another month's does not.
TEST_F(PeriodeBases, TravailDemandeALaProduction)
{
    EXPECT_FALSE(TGestionPeriode::TravailProductionDemande(77, u"202401"_s));
    for (const QString &colonne :
         {u"AD_BULLETIN_A_CALCULER"_s, u"AD_DSN_A_CALCULER"_s, u"AD_DSN_A_GENERER"_s}) {
        Sup(u"UPDATE AVANCEMENT_DOSSIER SET %1 = 1 WHERE ADR_ID = 77 AND AD_PERIODE = '202401'"_s.arg(
            colonne));
        EXPECT_TRUE(TGestionPeriode::TravailProductionDemande(77, u"202401"_s)) << colonne.toStdString();
        EXPECT_FALSE(TGestionPeriode::TravailProductionDemande(77, u"202402"_s));
        EXPECT_FALSE(TGestionPeriode::TravailProductionDemande(78, u"202401"_s));
        Sup(u"UPDATE AVANCEMENT_DOSSIER SET %1 = 0"_s.arg(colonne));
    }
}

TEST_F(PeriodeBases, ValidationToutOuRien)
{
    Effectif(5);
    Dossier(u"DROP TABLE TAXE"_s);
    EXPECT_ANY_THROW(TGestionPeriode::ValiderPeriode(code, 78, u"202401"_s));
    EXPECT_EQ(Courantes(78), u"202401*"_s);
    EXPECT_EQ(LireDossier(u"SELECT GROUP_CONCAT(CTT_I_ETAT ORDER BY CTT_ID) FROM CONTRAT"_s),
              u"100,150,0,0"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER"_s), u"0"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE VR_PERIODE = '202402'"_s), u"0"_s);
}

TEST_F(PeriodeBases, CompteursEtValidationPossible)
{
    TGestionPeriode::MiseAJourDSB(code, u"202401"_s);
    Dossier(
        u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = 5, DSB_DATE_BUL_VALIDATION = '20240131' "
        "WHERE CTT_ID = 1"_s);
    Dossier(
        u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_PERIODE_REGUL, DSB_I_BUL_ETAT, "
        "DSB_DATE_BUL_VIREMENT) VALUES ('202401', 3, '202312', 4, '20240205'), ('202305', 1, '', 0, '')"_s);
    Dossier(u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSN_ID, DSD_I_ETAT, DSD_PERIODE, DSD_TYPE, DSN_LIEE_ID) "
            u"VALUES "
            "(10, 120, '202401', '01', 0), (11, 120, '202401', '01', 0), (12, 30, '202401', '03', 11)"_s);
    TGestionPeriode::MajAVANCMENT_DOSSIER(code, 78);
    EXPECT_EQ(
        LireSup(u"SELECT CONCAT_WS(',', AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, "
                "AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL) FROM "
                "AVANCEMENT_DOSSIER WHERE ADR_ID = 78"_s),
        u"2,3,2,1,1,3,1,2"_s);
    // A tracked period without a progress row gets none.
    EXPECT_EQ(LireSup(u"SELECT COUNT(*) FROM AVANCEMENT_DOSSIER WHERE AD_PERIODE = '202305'"_s), u"0"_s);

    // One DSN of two accepted and contracts short of validated: both said; every DSN accepted, the
    // contracts still; then all validated.
    EXPECT_EQ(TGestionPeriode::ObstacleValidationPeriode(code, 78, u"202401"_s).toStdString(),
              "Validation impossible : 1 DSN acceptée(s) sur 2 ; 1 contrat(s) de la période dont le bulletin "
              "n'est pas validé.");
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_ACCEPTER = 2, AD_NB_DSN_TOTAL = 2 WHERE ADR_ID = 78"_s);
    EXPECT_FALSE(TGestionPeriode::TesterValidationPeriodePossible(code, 78, u"202401"_s));
    Dossier(u"UPDATE CONTRAT SET CTT_I_ETAT = 100"_s);
    EXPECT_TRUE(TGestionPeriode::TesterValidationPeriodePossible(code, 78, u"202401"_s));
    EXPECT_EQ(TGestionPeriode::ObstacleValidationPeriode(code, 78, u"202401"_s), QString());
    // No DSN at all: not possible.
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_ACCEPTER = 0, AD_NB_DSN_TOTAL = 0 WHERE ADR_ID = 78"_s);
    EXPECT_FALSE(TGestionPeriode::TesterValidationPeriodePossible(code, 78, u"202401"_s));
    EXPECT_EQ(TGestionPeriode::ObstacleValidationPeriode(code, 78, u"202401"_s).toStdString(),
              "Validation impossible : aucune DSN de la période n'est acceptée.");

    TGestionPeriode::DiminuerNbDSNTotal(77, u"202401"_s);
    EXPECT_EQ(
        LireSup(
            u"SELECT AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 77 AND AD_PERIODE = '202401'"_s),
        u"-1"_s);
}

TEST_F(PeriodeBases, ListeDesPeriodesEtPeriodeCourante)
{
    QStringList periodes{u"ancienne"_s};
    EXPECT_EQ(TGestionPeriode::RemplirStringListPeriode(77, periodes), 0);
    EXPECT_EQ(periodes, (QStringList{u"202401"_s, u"202402"_s}));
    TGestionPeriode::MiseAJourAvancementDossier(77, u"202402"_s);
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(77), u"202402"_s);
    EXPECT_EQ(TGestionPeriode::RemplirStringListPeriode(77, periodes), 1);
    EXPECT_TRUE(TGestionAD::PeriodeEnCoursDossier(99).isEmpty());
    TGestionPeriode::MiseAJourAvancementDossier(77, u"202412"_s); // no row of that period: none current
    EXPECT_THROW(TGestionPeriode::RemplirStringListPeriode(77, periodes), EQELException);

    QString valeur = u"inchangée"_s;
    TGestionRestauration::RecupValeurAccesRestau(code, valeur);
    EXPECT_EQ(valeur, u"inchangée"_s);
    Dossier(u"INSERT INTO PARAM_DOSSIER VALUES ('BLOQUE_ACCES_RESTAU', '1')"_s);
    TGestionRestauration::RecupValeurAccesRestau(code, valeur);
    EXPECT_EQ(valeur, u"1"_s);
}

// The month's close and the other writes of a period, each run by the failure driver.
class ValidationPannes : public PeriodeBases
{
protected:
    const RoutePannes::TTables FTables{{u"CONTRAT"_s, u"VALEUR_REFERENCE"_s, u"PARAM_DOSSIER"_s, u"TAXE"_s,
                                        u"DONNEES_SUPERVISEUR_BULLETIN"_s},
                                       {u"AVANCEMENT_DOSSIER"_s}};

    ConduitePannes::TRoute Route(QStringList &Messages)
    {
        Effectif(5);
        return RoutePannes::Route(
            u"validation de la période"_s, bases, code, FTables,
            [this] { TGestionPeriode::ValiderPeriode(code, 78, u"202401"_s); }, Messages);
    }
};

// Both bases on one server reached with one account: one transaction holds the close, so any failed
// step leaves both bases as before with a message saying so, and closing again gives the clean close.
TEST_F(ValidationPannes, SessionCommuneQuelleQueSoitLaPanne)
{
    QStringList messages;
    RoutePannes::Verifier(Route(messages), messages,
                          u"La validation de la période janvier 2024 n'a pas abouti : rien n'a été modifié, "
                          "janvier 2024 reste la période en cours.\r\n"_s,
                          1);
}

// A period's creation (its progress row and its payslip tracking rows) and the tracking rows' update.
TEST_F(ValidationPannes, CreationEtSuiviQuelleQueSoitLaPanne)
{
    Dossier(u"INSERT INTO BULLETINS_ANNULES_OU_OUBLIES (CTT_ID, BAO_PERIODE_BULLETIN_ANNULATION) VALUES (2, "
            "'202403')"_s);
    Dossier(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID) VALUES ('202401', 4)"_s);
    QStringList messages;
    RoutePannes::Verifier(
        RoutePannes::Route(
            u"création d'une période"_s, bases, code, FTables,
            [this] { TGestionPeriode::CreerPeriode(code, 78, u"202403"_s); }, messages),
        messages, u"La création de la période mars 2024 n'a pas abouti : rien n'a été modifié.\r\n"_s, 1);
    messages.clear();
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(RoutePannes::Route(
        u"suivi des bulletins"_s, bases, code, {{u"DONNEES_SUPERVISEUR_BULLETIN"_s}, {}},
        [this] { TGestionPeriode::MiseAJourDSB(code, u"202401"_s); }, messages));
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

// The apprenticeship-tax exemptions cleared and the maintained reference values carried over, each a
// write of its own on the dossier's base: stored whole or not at all, whatever step fails.
TEST_F(ValidationPannes, TaxeEtValeursMaintenuesQuelleQueSoitLaPanne)
{
    const struct
    {
        QString Nom;
        QString Table;
        std::function<void()> Rouler;
    } routes[] = {
        {u"exonérations de taxe d'apprentissage"_s, u"TAXE"_s,
         [this] { TGestionPeriode::GestionTaxeApprentiExo(code, u"202401"_s); }},
        {u"valeurs de référence maintenues"_s, u"VALEUR_REFERENCE"_s,
         [this] { TGestionPeriode::ReporterValeursReferencesMaintenues(code, u"202401"_s); }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Nom.toStdString());
        QStringList messages;
        const ConduitePannes::TRoute route =
            RoutePannes::Route(r.Nom, bases, code, {{r.Table}, {}}, r.Rouler, messages);
        route.Preparer();
        const ConduitePannes::TEmpreintes avant = route.Empreintes();
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_EQ(rendu.Validations, 1);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
        // The clean run changes the table.
        route.Preparer();
        route.Rouler();
        EXPECT_NE(route.Empreintes(), avant);
    }
}

// The dossier base reached with another account (as on another server): the supervisor base is
// written after the dossier's commit. A failure there says that the dossier is validated and that the
// rest follows; the dossier's next opening completes it into the clean close's tables, and so does a
// second validation, which never resets the contracts or carries the values again.
TEST_F(ValidationPannes, DeuxComptesQuelleQueSoitLaPanne)
{
    const QString compte = u"qd"_s + QUuid::createUuid().toString(QUuid::Id128).left(14);
    const QString motDePasse = QUuid::createUuid().toString(QUuid::Id128);
    Sup(u"CREATE USER '%1'@'%' IDENTIFIED BY '%2'"_s.arg(compte, motDePasse));
    const auto supprimer = qScopeGuard([&] { Sup(u"DROP USER '%1'@'%'"_s.arg(compte)); });
    Sup(u"GRANT ALL ON %1.* TO '%2'@'%'"_s.arg(TMariaDBConnexion::Identifiant(bases.Dossier.Nom()), compte));
    TQELBddConnexion dossiers = BasesSuperviseur::Connexion(bases.Dossier);
    dossiers.Utilisateur = compte;
    dossiers.MotDePasse = motDePasse;
    serveur->DefinirServeurs(BasesSuperviseur::Connexion(bases.Commun), dossiers);

    QStringList messages;
    ConduitePannes::TRoute route = Route(messages);
    int dits = 0;
    route.EtatDit = [&](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                        const ConduitePannes::TEmpreintes &, const ConduitePannes::TEmpreintes &Apres) {
        if (!Erreur.contains(u"La période janvier 2024 est validée dans le dossier, mais l'avancement des "
                             "dossiers n'a pas pu être mis à jour : il le sera à la prochaine ouverture du "
                             "dossier."_s))
            return false;
        // The contracts and carried values are those of the clean close already.
        for (const QString &t : {u"CONTRAT"_s, u"VALEUR_REFERENCE"_s, u"TAXE"_s})
            if (Etat.value(t) != Apres.value(t))
                return false;
        // The dossier's next opening completes it, or a second validation does, in turn.
        if (++dits % 2 == 1) {
            const auto du = TGestionPeriode::TerminerAvancementDu(code);
            if (!du || du->Periode != u"202402"_s)
                return false;
        } else {
            TGestionPeriode::ValiderPeriode(code, 78, u"202401"_s);
        }
        return route.Empreintes() == Apres;
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_EQ(rendu.Validations, 2);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    EXPECT_FALSE(rendu.EtatsDits.isEmpty());
    std::printf("%lld instructions, %lld validations\n", rendu.Etapes, rendu.Validations);
}
