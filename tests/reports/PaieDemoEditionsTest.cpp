// What the demo's payroll holds for the reports that value it: the general reduction and the paid-leave
// day costs the demo seeds (tools/demo), on a small establishment of its own whose February 2024 payslip
// has a gross of 2000 for 151.67 hours, checked against a hand computation through the reduction and
// paid-leave reports, a part-time payslip whose reduction stops at its employer's contributions; and
// what those reports say when the payslips lack it. The register reads the
// nationality and status codes the demo gives its employees and contracts.
#include "dal/NormeDsn.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCongesPayes.h"
#include "reports/EditionCpValorise.h"
#include "reports/EditionExonerations.h"
#include "reports/EditionProvisionCp.h"
#include "reports/EditionRegistrePersonnel.h"
#include "tests/reports/DonneesPaieEssai.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class PaieDemoEditions : public DonneesEditions::AvecDonneesPaie
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesPaie::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E9', 'Annexe')"_s);
        Etab9 = dossier.DernierIdInsere();
        dossier.Executer(
            u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('00091', "
            "'MARTIN', 'Eva'), ('00092', 'ROUX', 'Léo')"_s);
        // Eva's contract is paid; Léo's, of the same month, has no payslip (its calculation failed).
        dossier.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT SAL_ID, %1, "
                         "'20230101' FROM SALARIE WHERE SAL_MATRICULE IN ('00091', '00092') ORDER BY "
                         "SAL_MATRICULE"_s.arg(Etab9));
        Paye = dossier.DernierIdInsere();
        // A contract's February 2024 payslip: its base salary (hours, rate, gross) and its pension
        // contribution (base, employee's and employer's amounts).
        const auto payer = [&](qint64 Contrat, const QString &Salaire, const QString &Retraite) {
            dossier.Executer(
                u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES (%1, "
                "'20240201', '20240229', '20240229')"_s.arg(Contrat));
            dossier.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6) VALUES (%1, 100, 'Salaire de base', %2, 0, 0), "
                "(%1, 3110, 'Retraite complémentaire', %3)"_s.arg(QString::number(dossier.DernierIdInsere()),
                                                                  Salaire, Retraite));
        };
        // Its employer's contributions (600) hold the whole reduction, which they are taken from.
        payer(Paye, u"151.67, 13.1866, 2000"_s, u"2000, 4, 80, 30, 600"_s);
        dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_3) "
                         "SELECT BUL_ID, 2000, 'Salaire brut', 151.67, 2000 FROM BULLETIN WHERE CTT_ID = "
                         "%1"_s.arg(Paye));
        // Another establishment's employee whose reduction falls on half a cent: 1950 x 0.2547 = 496.665.
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E8', 'Dépôt')"_s);
        Etab8 = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
                         "('00093', 'PETIT', 'Noé')"_s);
        const auto engager = [&](const QString &Matricule) {
            dossier.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT SAL_ID, %1, "
                             "'20230101' FROM SALARIE WHERE SAL_MATRICULE = '%2'"_s.arg(
                                 QString::number(Etab8), Matricule));
            return dossier.DernierIdInsere();
        };
        Demi = engager(u"00092"_s);
        payer(Demi, u"151.67, 12.8569, 1950"_s, u"1950, 4, 78, 30, 585"_s);
        // A part-time employee of the same establishment: on a low gross the coefficient is the
        // maximum, 0.3194 x 900 = 287.46, far beyond his employer's contributions of 100.
        Partiel = engager(u"00093"_s);
        payer(Partiel, u"75.84, 11.8671, 900"_s, u"900, 4, 36, 11.11, 100"_s);
        TMariaDBConnexion commune;
        commune.Connecter(FDonnees->Bases.Commun.Parametres());
        // The demo's order: the reduction among the contributions, then the totals, then the day costs.
        EditionsDemo::PeuplerCommuneReduction(commune);
        EditionsDemo::PeuplerReduction(dossier);
        EditionsDemo::PeuplerPaie(dossier);
        EditionsDemo::PeuplerCoutsConges(dossier);
        // The employees' nationality and the contracts' status, with the norm's lists that name them.
        EditionsDemo::PeuplerIdentite(dossier);
        NormeDsn::Charger(FDonnees->Commune->Base(), CheminEssai("COMMON_DIR") + u"/dsn-norm/P26V01"_s);
    }

    template<class TForm, class TParams>
    std::unique_ptr<TForm> Charger(TParams &P)
    {
        auto f = std::make_unique<TForm>();
        f->Initialiser(&P, {}, nullptr);
        f->Charger();
        return f;
    }

    std::unique_ptr<TParamsEditionCp> ParamsCp()
    {
        auto p = std::make_unique<TParamsEditionCp>(
            D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
            FDossier.path(), FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
            u"Boulangerie Martin"_s, TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)), int(Etab9));
        p->SetPeriodeCp(teCmDetail);
        return p;
    }

    static double Montant(TDataSet &T, const QString &Champ)
    {
        return T.FieldByName(Champ)->IsNull() ? -1 : T.FieldByName(Champ)->AsCurrency().ToDouble();
    }

    static inline qint64 Etab9 = 0, Etab8 = 0, Paye = 0, Demi = 0, Partiel = 0;
};

} // namespace

// Minimum wage of the hours: 11.88 x 151.67 = 1801.84; coefficient 0.3194 / 0.6 x (1.6 x 1801.84 / 2000
// - 1) = 0.2350; reduction 2000 x 0.2350 = 470.00, on the payslip as an employer's amount of -470.
TEST_F(PaieDemoEditions, TheGeneralReductionAsAPayrollComputesIt)
{
    auto p = Params(int(Etab9));
    auto g = Charger<TFormReducGeneGlobale>(*p);
    TDataSet &t = *g->GetKbmMemTable();
    ASSERT_EQ(t.RecordCount(), 2) << "every contract of the period has its row";
    ASSERT_TRUE(t.Locate(u"CttId"_s, Paye));
    EXPECT_DOUBLE_EQ(Montant(t, u"Brut"_s), 2000);
    EXPECT_DOUBLE_EQ(Montant(t, u"SalaireVerse"_s), 2000);
    EXPECT_DOUBLE_EQ(Montant(t, u"SalaireHabituel"_s), 2000);
    EXPECT_DOUBLE_EQ(Montant(t, u"SMICPourCoeff"_s), 1801.84);
    EXPECT_DOUBLE_EQ(Montant(t, u"Coefficient"_s), 0.235);
    EXPECT_DOUBLE_EQ(Montant(t, u"Reduction"_s), 470);
    // The count is of the employees paid: the contract without payslip has its row, not a count.
    g->Imprimer();
    const QString texte = g->Rapport().Texte();
    EXPECT_TRUE(texte.contains(u"Total des 1 employés"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"470,00"_s));
    EXPECT_FALSE(texte.contains(u"Aucun montant"_s));

    auto d = Charger<TFormReducGeneDetaillee>(*p);
    TDataSet &td = *d->GetKbmMemTable();
    bool vue = false;
    for (td.First(); !td.Eof(); td.Next())
        if (td.FieldByName(u"CttId"_s)->AsInteger() == Paye && td.FieldByName(u"Code"_s)->AsInteger() == 8) {
            vue = true;
            EXPECT_DOUBLE_EQ(Montant(td, u"ValP2"_s), 470);
        }
    EXPECT_TRUE(vue);
    EXPECT_TRUE(d->Manque().isEmpty());

    // Rounded as a payroll rounds, in exact decimals: coefficient 0.5323 x (2882.944 / 1950 - 1) = 0.2547,
    // reduction 496.665 to 496.67.
    TMariaDBConnexion c;
    c.Connecter(D().Bases.Dossier.Parametres());
    TMariaDBResultat r(c, u"SELECT FORMAT(l.LB_R_MT_6, 2, 'en_US'), FORMAT(l.LB_R_MT_8, 4, 'en_US') FROM "
                          "LIGNE_BULLETIN l JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID WHERE b.CTT_ID = %1 AND "
                          "l.RUB_ID = 2561"_s.arg(Demi));
    ASSERT_TRUE(r.Suivant());
    EXPECT_EQ(r.Texte(0), u"-496.67"_s);
    EXPECT_EQ(r.Texte(1), u"0.2547"_s);

    // No home-help exemption on these payslips: the report says so instead of printing empty cells.
    auto adf = Charger<TFormExoADFGlobale>(*p);
    EXPECT_EQ(adf->Manque(),
              u"Aucun montant \"Réduction\" (rubriques 2556, 2557, 2558, 2559) sur les bulletins "
              "de la période : ses cellules restent vides."_s);
    adf->Imprimer();
    EXPECT_TRUE(adf->Rapport().Texte().contains(adf->Manque()));
}

// The column titles longer than their column print whole in a smaller size, never cut with an ellipsis:
// the global reduction's and the paid-leave provision's.
TEST_F(PaieDemoEditions, LongColumnTitlesPrintWhole)
{
    auto p = Params(int(Etab9));
    auto reduction = Charger<TFormReducGeneGlobale>(*p);
    reduction->Imprimer();
    auto pcp = ParamsCp();
    auto provision = Charger<TFormEditionProvisionCP>(*pcp);
    provision->Imprimer();
    const struct
    {
        const char *Edition;
        QString Texte;
        QStringList Titres;
    } cas[] = {
        {"reduction", reduction->Rapport().Texte(), {u"SMIC pour Coefficient"_s, u"Salaire Habituel"_s}},
        {"provision",
         provision->Rapport().Texte(),
         {u"Coût  journalier"_s, u"Charges sociales"_s, u"Charges fiscales"_s, u"Montant prov./charges"_s}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Edition);
        for (const QString &titre : c.Titres)
            EXPECT_TRUE(c.Texte.contains(titre)) << titre.toStdString() << " missing from\n"
                                                 << c.Texte.toStdString();
    }
}

// The reduction is taken from the employer's contributions and stops at them: the part-time payslip's
// maximum coefficient would reduce 287.46 out of 100, so its line reduces 100 at the coefficient of its
// gross, and its employer's totals (the month's, the footer's and the year's) are nil, not below. No
// payslip of the dossier reduces more than its contributions, nor shows employer's totals below nil.
TEST_F(PaieDemoEditions, TheGeneralReductionStopsAtTheEmployersContributions)
{
    TMariaDBConnexion c;
    c.Connecter(D().Bases.Dossier.Parametres());
    TMariaDBResultat partiel(
        c,
        u"SELECT FORMAT(r.LB_R_MT_6, 2, 'en_US'), FORMAT(r.LB_R_MT_8, 4, 'en_US'), FORMAT(t.LB_R_MT_6, 2, "
        "'en_US'), FORMAT(n.LB_R_MT_6, 2, 'en_US'), FORMAT(y.LB_R_MT_6, 2, 'en_US') FROM BULLETIN b JOIN "
        "LIGNE_BULLETIN r ON r.BUL_ID = b.BUL_ID AND r.RUB_ID = 2561 JOIN LIGNE_BULLETIN t ON t.BUL_ID = "
        "b.BUL_ID AND t.RUB_ID = 5000 JOIN LIGNE_BULLETIN n ON n.BUL_ID = b.BUL_ID AND n.RUB_ID = 9950 "
        "JOIN LIGNE_BULLETIN y ON y.BUL_ID = b.BUL_ID AND y.RUB_ID = 9951 WHERE b.CTT_ID = %1"_s.arg(Partiel),
        true);
    ASSERT_TRUE(partiel.Suivant());
    EXPECT_EQ(partiel.Texte(0).toStdString(), "-100.00");
    EXPECT_EQ(partiel.Texte(1).toStdString(), "0.3194");
    for (int k : {2, 3, 4})
        EXPECT_EQ(partiel.Texte(k).toStdString(), "0.00") << "employer's total " << k;
    // The reduction report values it as the payslip carries it.
    auto p = Params(int(Etab8));
    auto g = Charger<TFormReducGeneGlobale>(*p);
    TDataSet &t = *g->GetKbmMemTable();
    ASSERT_TRUE(t.Locate(u"CttId"_s, Partiel));
    EXPECT_DOUBLE_EQ(Montant(t, u"Reduction"_s), 100);

    TMariaDBResultat au_dela(
        c,
        u"SELECT b.BUL_ID, r.LB_R_MT_6, (SELECT COALESCE(SUM(x.LB_R_MT_6), 0) FROM LIGNE_BULLETIN x WHERE "
        "x.BUL_ID = b.BUL_ID AND x.RUB_ID BETWEEN 2001 AND 4999 AND x.RUB_ID <> 2561) FROM BULLETIN b "
        "JOIN LIGNE_BULLETIN r ON r.BUL_ID = b.BUL_ID AND r.RUB_ID = 2561 WHERE ROUND(-r.LB_R_MT_6, 2) > "
        "(SELECT "
        "ROUND(GREATEST(0, COALESCE(SUM(x.LB_R_MT_6), 0)), 2) FROM LIGNE_BULLETIN x WHERE x.BUL_ID = "
        "b.BUL_ID AND "
        "x.RUB_ID BETWEEN 2001 AND 4999 AND x.RUB_ID <> 2561)"_s,
        true);
    while (au_dela.Suivant())
        ADD_FAILURE() << "payslip " << au_dela.Texte(0).toStdString() << " reduces "
                      << au_dela.Texte(1).toStdString() << " of contributions "
                      << au_dela.Texte(2).toStdString();
    TMariaDBResultat negatifs(c,
                              u"SELECT BUL_ID, RUB_ID, LB_R_MT_6 FROM LIGNE_BULLETIN WHERE RUB_ID IN (5000, "
                              "9950, 9951) AND ROUND(LB_R_MT_6, 2) < 0"_s,
                              true);
    while (negatifs.Suivant())
        ADD_FAILURE() << "payslip " << negatifs.Texte(0).toStdString() << " item "
                      << negatifs.Texte(1).toStdString() << ": employer's total "
                      << negatifs.Texte(2).toStdString();
}

// Day cost 2000 / 21.67 = 92.29; N: 25 days acquired, valued 25 x 92.29 = 2307.25; in progress: 2.08 x 2
// = 4.16 days in February, valued 4.16 x 92.29 = 383.9264; the provision values the days left the same
// way.
TEST_F(PaieDemoEditions, ThePaidLeaveIsValuedAtTheDayCost)
{
    auto p = ParamsCp();
    auto v = Charger<TFormEditionCPValorises>(*p);
    TDataSet &t = *v->GetKbmMemTable();
    ASSERT_TRUE(t.Locate(u"CttId"_s, Paye));
    EXPECT_DOUBLE_EQ(Montant(t, u"CpNAcquis"_s), 25);
    EXPECT_DOUBLE_EQ(Montant(t, u"CpNProvAcquis"_s), 2307.25);
    EXPECT_DOUBLE_EQ(Montant(t, u"CpEnCoursAcquis"_s), 4.16);
    EXPECT_DOUBLE_EQ(Montant(t, u"CpEnCoursProvAcquis"_s), 383.9264);
    const double pris = Montant(t, u"CpNPris"_s);
    EXPECT_DOUBLE_EQ(Montant(t, u"CpNProvSolde"_s), std::round((25 - pris) * 92.29 * 10000) / 10000);
    EXPECT_TRUE(v->Manques().isEmpty());

    auto prov = Charger<TFormEditionProvisionCP>(*p);
    TDataSet &tp = *prov->GetKbmMemTable();
    ASSERT_TRUE(tp.Locate(u"CttId"_s, Paye));
    EXPECT_DOUBLE_EQ(Montant(tp, u"CoutJoursN"_s), 92.29);
    EXPECT_DOUBLE_EQ(Montant(tp, u"CoutJoursEncours"_s), 92.29);
    EXPECT_DOUBLE_EQ(Montant(tp, u"MontantJoursN"_s), std::round((25 - pris) * 92.29 * 100) / 100);
    EXPECT_GT(Montant(tp, u"MontantJoursN"_s), 0);
    EXPECT_TRUE(prov->Manques().isEmpty());
}

// The days report prints every count with its two decimals, whole days too: 25 acquired beside 4.16
// reads "25,00" and "4,16" in one column.
TEST_F(PaieDemoEditions, ThePaidLeaveDaysPrintTwoDecimalsEach)
{
    auto p = ParamsCp();
    auto f = Charger<TFormEditionCP>(*p);
    TDataSet &t = *f->GetKbmMemTable();
    ASSERT_TRUE(t.Locate(u"CttId"_s, Paye));
    const double prisN = Montant(t, u"CpNPris"_s), prisEnCours = Montant(t, u"CpEnCoursPris"_s);
    f->Imprimer();
    const QString texte = f->Rapport().Texte();
    for (const QString &attendu : {u"25,00"_s, u"4,16"_s, QString::number(prisN, 'f', 2).replace(u'.', u','),
                                   QString::number(25 - prisN, 'f', 2).replace(u'.', u','),
                                   QString::number(prisEnCours, 'f', 2).replace(u'.', u',')})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << " missing from\n"
                                             << texte.toStdString();
}

// The personnel register names every employee's nationality and every contract's qualification from
// the codes the demo gives them: a manager's contract (category CAD) and an employee's.
TEST_F(PaieDemoEditions, TheRegisterNamesNationalityAndQualification)
{
    auto p = Params(0);
    TGenererEditionRegistreUniquePers r;
    r.Charger(p.get(), {}, nullptr);
    TDataSet &t = *r.GetSourceDonnees();
    ASSERT_GT(t.RecordCount(), 0);
    QSet<QString> nationalites, qualifications;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString matricule = t.FieldByName(u"SalMatricule"_s)->AsString();
        EXPECT_FALSE(t.FieldByName(u"SalNatio"_s)->AsString().isEmpty()) << matricule.toStdString();
        EXPECT_FALSE(t.FieldByName(u"CttQualif"_s)->AsString().isEmpty()) << matricule.toStdString();
        nationalites << t.FieldByName(u"SalNatio"_s)->AsString();
        qualifications << t.FieldByName(u"CttQualif"_s)->AsString();
    }
    EXPECT_TRUE(nationalites.contains(u"France"_s));
    EXPECT_TRUE(qualifications.contains(
        u"autres cadres au sens de la convention collective (ou du statut pour les régimes spéciaux)"_s));
    EXPECT_TRUE(
        qualifications.contains(u"employé administratif d'entreprise, de commerce, agent de service"_s));
}
