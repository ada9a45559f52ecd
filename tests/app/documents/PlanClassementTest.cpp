// The filing-plan and mask settings window over the common and supervisor bases.
#include "app/documents/FormParamPlanClassementFonction.h"
#include "tests/app/BoitesEssai.h"
#include "tests/app/ErreursAfficheesEssai.h"
#include "tests/core/SuperviseurEssai.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

class PlanClassementTest : public SuperviseurEssai
{
protected:
    void Commun(const QString &Sql) { BasesSuperviseur::Executer(bases.Commun, Sql); }

    // Selects the row of the function.
    static void Selectionner(TFormParamPlanClassementFonction &Fenetre, const QString &Fonction)
    {
        for (int i = 0; i < Fenetre.Grille->rowCount(); ++i)
            if (Fenetre.Grille->item(i, TFormParamPlanClassementFonction::FColFONCTION)->text() == Fonction)
                Fenetre.Grille->setCurrentCell(i, TFormParamPlanClassementFonction::FColFONCTION);
    }

    static TLignePlanClassement Ligne(const TFormParamPlanClassementFonction &Fenetre,
                                      const QString &Fonction)
    {
        for (const TLignePlanClassement &l : Fenetre.Lignes())
            if (l.Fonction == Fonction)
                return l;
        return {};
    }

    // The supervisor row of the function: "mask|id|plan|label", empty when none.
    QString RangeeSup(const QString &Fonction)
    {
        return LireSup(
            u"SELECT CONCAT_WS('|', PLANC_MASQUE, ARBOGED_ID, ARBOGED_CH, PLANC_LIBELLE) FROM "
            "PLAN_CLASSEMENT WHERE PLANC_CODE = '%1'"_s.arg(QString(Fonction).replace(u"'"_s, u"''"_s)));
    }
};

TEST_F(PlanClassementTest, ChoicesRoundTripToTheSupervisorBase)
{
    Commun(
        u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE) VALUES "
        "('PCDT', 'Contrats', '[SAL_NOM]'), ('PDSN', 'DSN', 'DSN_[DATE_DEB]'), ('PRAP', 'Rapports', 'RAP'), "
        "('PBUL', 'Bulletins', 'BUL'), ('P''\"Q', 'Cotes', 'Q')"_s);
    // PDSN has a plan; PRAP a mask of its own; PBUL a row holding only its default mask; ZZZZ is no
    // longer listed by the common base.
    Sup(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, ARBOGED_ID, ARBOGED_CH) "
        u"VALUES "
        "('PDSN', '', '', 5, 'Paie/DSN'), ('PRAP', '', 'RAP_[DATE_FIN]', -1, ''), ('PBUL', '', 'BUL', -1, "
        "''), "
        "('ZZZZ', 'Z', 'X', 9, 'Ancien')"_s);

    TFormParamPlanClassementFonction fenetre(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur());
    fenetre.Charger();
    ASSERT_EQ(fenetre.Grille->rowCount(), 5);
    EXPECT_EQ(Ligne(fenetre, u"PDSN"_s),
              (TLignePlanClassement{u"PDSN"_s, u"DSN"_s, u"DSN_[DATE_DEB]"_s, u"Paie/DSN"_s, 5}));
    EXPECT_EQ(Ligne(fenetre, u"PRAP"_s).Masque, u"RAP_[DATE_FIN]"_s);
    EXPECT_EQ(Ligne(fenetre, u"PCDT"_s).ArbogedId, -1);

    int questions = 0;
    bool reponse = true;
    fenetre.SurConfirmer = [&](const QString &) {
        ++questions;
        return reponse;
    };
    fenetre.SurDemanderPlanDeClassement = [](QString &Cle, QString &Valeur) {
        Cle = u"12"_s;
        Valeur = u"Salariés/Contrats"_s;
        return true;
    };
    QString masqueDemande = u"CTT_[SAL_NOM]"_s;
    fenetre.SurDemanderMasque = [&](const QString &, const QString &) { return masqueDemande; };

    // A plan on PCDT, its mask left at the default.
    Selectionner(fenetre, u"PCDT"_s);
    EXPECT_TRUE(fenetre.PreparerMenu());
    EXPECT_EQ(fenetre.AjoutPlanDeClassement->text(), u"Ajouter..."_s);
    EXPECT_FALSE(fenetre.SupprimerPlan->isEnabled());
    fenetre.AjouterPlanDeClassement();
    EXPECT_TRUE(fenetre.PreparerMenu());
    EXPECT_EQ(fenetre.AjoutPlanDeClassement->text(), u"Modifier..."_s);
    // An answer with an empty mask, and "Réinitialiser..." answered No, change nothing.
    masqueDemande.clear();
    fenetre.ModifierMasque();
    reponse = false;
    Selectionner(fenetre, u"PRAP"_s);
    fenetre.ReinitialiserMasque();
    EXPECT_EQ(Ligne(fenetre, u"PRAP"_s).Masque, u"RAP_[DATE_FIN]"_s);
    EXPECT_EQ(questions, 1);
    reponse = true;
    // The function whose code holds quotes gets a mask and the plan pasted from PCDT.
    Selectionner(fenetre, u"PCDT"_s);
    fenetre.CopierPlanDeClassement();
    Selectionner(fenetre, u"P'\"Q"_s);
    fenetre.CollerPlanDeClassement();
    masqueDemande = u"Q_[SAL_NOM]"_s;
    fenetre.ModifierMasque();
    // PDSN loses its plan: nothing is left to keep.
    Selectionner(fenetre, u"PDSN"_s);
    fenetre.SupprimerPlanDeClassement();

    // Closing with filters on still writes every function.
    fenetre.EditChercher->setText(u"PR"_s);
    fenetre.RadioButtonAvecPlan->setChecked(true);
    fenetre.done(QDialog::Rejected);

    EXPECT_EQ(RangeeSup(u"PCDT"_s), u"|12|Salariés/Contrats|"_s);
    EXPECT_EQ(RangeeSup(u"P'\"Q"_s), u"Q_[SAL_NOM]|12|Salariés/Contrats|"_s);
    EXPECT_EQ(RangeeSup(u"PRAP"_s), u"RAP_[DATE_FIN]|-1||"_s);
    EXPECT_EQ(RangeeSup(u"PDSN"_s), QString());
    EXPECT_EQ(RangeeSup(u"PBUL"_s), QString());
    EXPECT_EQ(RangeeSup(u"ZZZZ"_s), u"X|9|Ancien|Z"_s);

    // The next showing finds the choices.
    TFormParamPlanClassementFonction encore(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur());
    encore.Charger();
    EXPECT_EQ(Ligne(encore, u"P'\"Q"_s),
              (TLignePlanClassement{u"P'\"Q"_s, u"Cotes"_s, u"Q_[SAL_NOM]"_s, u"Salariés/Contrats"_s, 12}));
    EXPECT_EQ(Ligne(encore, u"PCDT"_s).Masque, u"[SAL_NOM]"_s);
}

// A supervisor base refusing the rows does not hold the user in the window: it closes after one error
// that names the functions whose changes were lost; the rows stored before the refusal stay. Closed
// again with nothing changed while the base still refuses, it shows the error alone.
TEST_F(PlanClassementTest, ClosesWhenTheBaseRefusesAndNamesWhatIsLost)
{
    Commun(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE) VALUES "
           "('PBUL', 'Bulletins', 'B'), ('PCDT', 'Contrats', 'C'), ('PDSN', 'Déclarations', 'D'), "
           "('PRAP', 'Rapports', 'R')"_s);
    Sup(u"CREATE TRIGGER refus_ajout BEFORE INSERT ON PLAN_CLASSEMENT FOR EACH ROW IF NEW.PLANC_CODE = "
        "'PDSN' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ecriture refusee'; END IF"_s);
    TErreursAffichees erreurs;
    QStringList &messages = erreurs.Messages;
    const auto fermer = [](TFormParamPlanClassementFonction &Fenetre) {
        Fenetre.show();
        for (QPushButton *b : Fenetre.findChildren<QPushButton *>())
            if (b->text() == u"&Fermer"_s)
                b->click();
        return !Fenetre.isVisible();
    };

    TFormParamPlanClassementFonction fenetre(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur());
    fenetre.Charger();
    fenetre.SurDemanderMasque = [](const QString &Fonction, const QString &) { return u"M_"_s + Fonction; };
    for (const QString &fonction : {u"PCDT"_s, u"PDSN"_s, u"PRAP"_s}) {
        Selectionner(fenetre, fonction);
        fenetre.ModifierMasque();
    }
    EXPECT_TRUE(fermer(fenetre));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"Ecriture refusee"_s)) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().endsWith(u"\n\nLes modifications suivantes n'ont pas été enregistrées : \n"
                                          "- PDSN (Déclarations)\n- PRAP (Rapports)"_s))
        << messages.first().toStdString();
    EXPECT_EQ(RangeeSup(u"PCDT"_s), u"M_PCDT|-1||"_s);
    EXPECT_EQ(RangeeSup(u"PDSN"_s), QString());
    EXPECT_EQ(RangeeSup(u"PRAP"_s), QString());

    Sup(u"CREATE TRIGGER refus_modification BEFORE UPDATE ON PLAN_CLASSEMENT FOR EACH ROW SIGNAL SQLSTATE "
        "'45000' SET MESSAGE_TEXT = 'Ecriture refusee'"_s);
    messages.clear();
    fenetre.Charger();
    EXPECT_TRUE(fermer(fenetre));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.first().contains(u"Les modifications suivantes"_s))
        << messages.first().toStdString();
}

TEST_F(PlanClassementTest, FiltersPasteAndEmptyGrid)
{
    TFormParamPlanClassementFonction vide(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur());
    vide.Charger();
    EXPECT_FALSE(vide.PreparerMenu());

    Commun(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE) VALUES "
           "('PCDT', 'Contrats', 'C'), ('PDSN', 'Déclarations', 'D')"_s);
    Sup(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, ARBOGED_ID, ARBOGED_CH) "
        u"VALUES "
        "('PDSN', '', '', 5, 'Paie/DSN')"_s);
    TFormParamPlanClassementFonction fenetre(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur());
    fenetre.Charger();
    const auto visibles = [&] {
        QStringList v;
        for (int i = 0; i < fenetre.Grille->rowCount(); ++i)
            if (!fenetre.Grille->isRowHidden(i))
                v << fenetre.Grille->item(i, TFormParamPlanClassementFonction::FColFONCTION)->text();
        return v;
    };
    fenetre.RadioButtonAvecPlan->setChecked(true);
    EXPECT_EQ(visibles(), QStringList{u"PDSN"_s});
    fenetre.RadioButtonSansPlan->setChecked(true);
    EXPECT_EQ(visibles(), QStringList{u"PCDT"_s});
    fenetre.RadioButtonTousPlan->setChecked(true);
    fenetre.EditChercher->setText(u"déclarations"_s);
    EXPECT_EQ(visibles(), QStringList{u"PDSN"_s});
    fenetre.EditChercher->clear();

    // Without the store's chooser, "Ajouter..." says so and changes nothing.
    Selectionner(fenetre, u"PDSN"_s);
    QString message;
    BoitesEssai::RepondreBoite(u"&OK"_s, &message);
    fenetre.AjouterPlanDeClassement();
    EXPECT_EQ(message, TFormParamPlanClassementFonction::MessageSansChoixPlan());
    EXPECT_EQ(Ligne(fenetre, u"PDSN"_s).ArbogedId, 5);

    // "Coller" before any "Copier" removes the row's plan.
    fenetre.CollerPlanDeClassement();
    EXPECT_EQ(Ligne(fenetre, u"PDSN"_s).ArbogedId, -1);
    EXPECT_TRUE(Ligne(fenetre, u"PDSN"_s).PlanClassement.isEmpty());
}

} // namespace
