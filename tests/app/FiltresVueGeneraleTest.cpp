#include "app/windows/VueGenerale.h"
#include "base/RegistreIni.h"
#include "core/AvancementDossier.h"
#include "tests/core/SuperviseurEssai.h"

#include <gtest/gtest.h>

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// Four dossiers whose February 2024 progress rows are computed from a payroll base as the program
// computes them, before any dashboard opens: one without data, one with a payslip in error, one with
// every payslip calculated, one with payslips still to calculate. The dossiers share the test's
// payroll base, filled again before each one's rows are counted.
class FiltresVueGenerale : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Dossier(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES "
                "(1, 1, 1, '20200101'), (2, 2, 1, '20200101')"_s);
        const struct
        {
            int Adr;
            QString Etats; // the two payslips' states, empty for a dossier without data
        } dossiers[] = {{1, QString()}, {2, u"5, 3"_s}, {3, u"4, 5"_s}, {4, u"0, 0"_s}};
        for (const auto &d : dossiers) {
            Dossier(u"DELETE FROM DONNEES_SUPERVISEUR_BULLETIN"_s);
            if (!d.Etats.isEmpty()) {
                const QStringList etats = d.Etats.split(u", "_s);
                Dossier(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_PERIODE_REGUL, "
                        "DSB_I_BUL_ETAT) VALUES ('202402', 1, '', %1), ('202402', 2, '', %2)"_s.arg(
                            etats[0], etats[1]));
            }
            Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (%1, '202402', 1)"_s
                    .arg(d.Adr));
            AvancementDossier::Recompter(*serveur->BaseCSuperviseur(), *serveur->GetDossier(code), d.Adr);
        }
        vue.SetBaseSuperviseur(serveur->BaseCSuperviseur()->Base());
        vue.SourceDossiers = [](bool) {
            return QList<TDossierListe>{{1, u"VIDE"_s, u"Sans données"_s},
                                        {2, u"ERREUR"_s, u"Bulletin en erreur"_s},
                                        {3, u"CALCULE"_s, u"Tout calculé"_s},
                                        {4, u"ATTENTE"_s, u"À calculer"_s}};
        };
        vue.RemplirPeriodes();
        vue.ChargerGrilleDossiers();
    }

    QStringList Codes()
    {
        QStringList codes;
        TGrilleDossiers &g = *vue.GrilleDossiers();
        for (int r = 1; r <= g.NbLignesAffichees(); ++r)
            codes << g.Valeur(u"CODE_DOS"_s, r);
        return codes;
    }
    QString Selection() { return vue.GrilleDossiers()->Valeur(u"CODE_DOS"_s, vue.GrilleDossiers()->Row()); }
    void Selectionner(const QString &Code)
    {
        const int r = int(Codes().indexOf(Code)) + 1;
        ASSERT_GT(r, 0) << Code.toStdString();
        vue.GrilleDossiers()->SetRow(r);
    }

    TVueGenerale vue;
};

} // namespace

// Each payslip filter keeps the dossiers it names: "Sans bulletin" those with no payslip at all in their
// period, "En attente" those with payslips short of calculated (a payslip in error among them),
// "Valides" those with every payslip calculated.
TEST_F(FiltresVueGenerale, ChaqueFiltreGardeSesDossiers)
{
    const TGrilleDossiers &g = *vue.GrilleDossiers();
    ASSERT_EQ(Codes(), QStringList({u"VIDE"_s, u"ERREUR"_s, u"CALCULE"_s, u"ATTENTE"_s}));
    // The counts are there before any dossier is opened.
    EXPECT_EQ(g.Valeur(u"NB_SALARIE"_s, 2), u"2"_s);
    EXPECT_EQ(g.Barre(g.Col(u"BUL_CALC"_s), 2).Valeur, 1);
    EXPECT_EQ(g.Barre(g.Col(u"BUL_CALC"_s), 2).Total, 2);
    EXPECT_EQ(g.Valeur(u"NB_SALARIE"_s, 1), u"0"_s);

    const struct
    {
        QString Filtre;
        QStringList Dossiers;
        int SommeSalaries; // the period summary over the same dossiers
    } cas[] = {
        {u"Tous"_s, {u"VIDE"_s, u"ERREUR"_s, u"CALCULE"_s, u"ATTENTE"_s}, 6},
        {u"En attente"_s, {u"ERREUR"_s, u"ATTENTE"_s}, 4},
        {u"Sans bulletin"_s, {u"VIDE"_s}, 0},
        {u"Valides"_s, {u"CALCULE"_s}, 2},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Filtre.toStdString());
        vue.ComboBulletins()->setCurrentText(c.Filtre);
        EXPECT_EQ(Codes(), c.Dossiers);
        const TGrilleSuperviseur &p = *vue.GrillePeriodes();
        ASSERT_EQ(p.NbLignesAffichees(), 1);
        EXPECT_EQ(p.Cells(2, 1), QString::number(c.Dossiers.size()));
        EXPECT_EQ(p.Cells(3, 1), QString::number(c.SommeSalaries));
    }
}

// A portfolio of some of the cabinet's dossiers: the grid and the summary are those dossiers' own, each
// at its latest current period (the summary at its latest period, current or not), whatever periods
// the others hold.
TEST_F(FiltresVueGenerale, UnPortefeuilleNeLitQueSesDossiers)
{
    Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, AD_I_NB_SAL) VALUES "
        "(3, '202403', 0, 5), (1, '202405', 1, 9)"_s);
    vue.SourceDossiers = [](bool) {
        return QList<TDossierListe>{{3, u"CALCULE"_s, u"Tout calculé"_s}, {4, u"ATTENTE"_s, u"À calculer"_s}};
    };
    vue.ChargerGrilleDossiers();
    ASSERT_EQ(Codes(), QStringList({u"CALCULE"_s, u"ATTENTE"_s}));
    const TGrilleDossiers &g = *vue.GrilleDossiers();
    EXPECT_EQ(g.Valeur(u"PERIODE"_s, 1), u"02/2024"_s);
    EXPECT_EQ(g.Valeur(u"PERIODE"_s, 2), u"02/2024"_s);
    const TGrilleSuperviseur &p = *vue.GrillePeriodes();
    ASSERT_EQ(p.NbLignesAffichees(), 2);
    EXPECT_EQ(p.Cells(1, 1), u"02/2024"_s);
    EXPECT_EQ(p.Cells(2, 1), u"1"_s);
    EXPECT_EQ(p.Cells(1, 2), u"03/2024"_s);
    EXPECT_EQ(p.Cells(2, 2), u"1"_s);
    EXPECT_EQ(p.Cells(3, 2), u"5"_s);
}

// The selected dossier stays selected while a filter shows it; one a filter hides is selected again
// when the next filter shows it, unless another row was chosen meanwhile.
TEST_F(FiltresVueGenerale, LaSelectionSuitSonDossier)
{
    Selectionner(u"ATTENTE"_s);
    vue.ComboBulletins()->setCurrentText(u"En attente"_s);
    EXPECT_EQ(Selection(), u"ATTENTE"_s);

    vue.ComboBulletins()->setCurrentText(u"Valides"_s);
    EXPECT_EQ(Selection(), u"CALCULE"_s); // the only row
    vue.ComboBulletins()->setCurrentText(u"Sans bulletin"_s);
    EXPECT_EQ(Selection(), u"VIDE"_s);
    vue.ComboBulletins()->setCurrentText(u"Tous"_s);
    EXPECT_EQ(Selection(), u"ATTENTE"_s);

    Selectionner(u"CALCULE"_s);
    vue.ComboBulletins()->setCurrentText(u"En attente"_s);
    EXPECT_EQ(Selection(), u"ERREUR"_s);
    Selectionner(u"ATTENTE"_s); // chosen by the user: kept from now on
    vue.ComboBulletins()->setCurrentText(u"Tous"_s);
    EXPECT_EQ(Selection(), u"ATTENTE"_s);
}

// A reading of the period choices that fails (the error reaches the caller) leaves the filters working:
// the next change of one loads the dossiers again.
TEST_F(FiltresVueGenerale, UnEchecDesPeriodesLaisseLesFiltresCharger)
{
    Sup(u"RENAME TABLE AVANCEMENT_DOSSIER TO AVANCEMENT_DOSSIER_CACHE"_s);
    bool echec = false;
    try {
        vue.RemplirPeriodes();
    } catch (const std::exception &) {
        echec = true;
    }
    Sup(u"RENAME TABLE AVANCEMENT_DOSSIER_CACHE TO AVANCEMENT_DOSSIER"_s);
    ASSERT_TRUE(echec);
    vue.ComboBulletins()->setCurrentText(u"Valides"_s);
    EXPECT_EQ(Codes(), QStringList{u"CALCULE"_s});
}

// The stored sort and dossier filter are read before the window's first load and load nothing
// themselves: that load then reads the dossiers once, under the stored filter, and shows them sorted.
TEST_F(FiltresVueGenerale, LeTriEtLeFiltreRelusAvantLeChargementNeChargentRien)
{
    TRegistreIni registre(TVueGenerale::RacineBaseRegistre);
    const TGrilleDossiers &g = *vue.GrilleDossiers();
    registre.WriteInteger(TVueGenerale::SectionRegistre, u"AdvColumnGridDossierTri"_s, g.Col(u"CODE_DOS"_s));
    registre.WriteInteger(TVueGenerale::SectionRegistre, u"AdvColumnGridDossierTriOrdre"_s, 1);
    registre.WriteInteger(TVueGenerale::SectionRegistre, u"AdvComboBoxDossier"_s, 1);

    TVueGenerale ouverte;
    ouverte.SetBaseSuperviseur(serveur->BaseCSuperviseur()->Base());
    QList<bool> lectures; // each reading of the dossiers: the portfolio or not
    ouverte.SourceDossiers = [&lectures, this](bool Portefeuille) {
        lectures << Portefeuille;
        return vue.SourceDossiers(Portefeuille);
    };
    ouverte.LireTri(registre);
    EXPECT_TRUE(lectures.isEmpty());
    EXPECT_EQ(ouverte.ComboDossiers()->currentIndex(), 1);
    ouverte.RemplirPeriodes();
    ouverte.ChargerGrilleDossiers();
    EXPECT_EQ(lectures, QList<bool>{false});
    QStringList codes;
    for (int r = 1; r <= ouverte.GrilleDossiers()->NbLignesAffichees(); ++r)
        codes << ouverte.GrilleDossiers()->Valeur(u"CODE_DOS"_s, r);
    EXPECT_EQ(codes, QStringList({u"ATTENTE"_s, u"CALCULE"_s, u"ERREUR"_s, u"VIDE"_s}));
}
