#include "base/ListeEnregistrement.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCoutMoyenMainOeuvre.h"
#include "reports/MoteurEditions.h"
#include "reports/SommesRubriques.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/support/Fichiers.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace DateSerial;
namespace C = ColonnesLigneBulletin;

namespace {

Currency Cur(double V)
{
    return Currency::FromDouble(V);
}

TListeEnregistrement Lignes(std::initializer_list<std::tuple<int, int, double>> Valeurs)
{
    TListeEnregistrement l;
    for (const auto &[rub, col, v] : Valeurs) {
        QStringList &r = l.LElements(l.Ajouter());
        for (int i = 0; i < 23; ++i)
            r << QString();
        r[C::Rubrique] = QString::number(rub);
        r[col] = QString::number(v, 'f', 4);
    }
    return l;
}

class CoutMoyen : public DonneesEditions::AvecDonneesPaie
{
protected:
    void TearDown() override { ListeIntegrationQR::Vider(); }

    double SommeAnnee(qint64 Etab, const QString &Montant, int De, int A)
    {
        auto q = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT SUM(l.%1) FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID INNER JOIN "
            "CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE c.ETAB_ID = :ETAB AND b.BUL_DATE_DEB >= '20240101' AND "
            "b.BUL_DATE_FIN <= '20241231' AND l.RUB_ID BETWEEN :DE AND :A"_s.arg(Montant),
            {{u"ETAB"_s, Etab}, {u"DE"_s, De}, {u"A"_s, A}});
        return q->Fields(0)->AsFloat();
    }
};

} // namespace

TEST(CoutMoyenMainOeuvre, AnEmployeesFiguresAndTheRatiosOfTotals)
{
    const auto l = Lignes({{2000, C::Mt1, 151.67},
                           {2000, C::Mt3, 0},
                           {5000, C::Mt3, 480},
                           {5080, C::Mt3, 10},
                           {5200, C::Mt3, 20},
                           {6900, C::Mt3, 200},
                           {9950, C::Mt7, 1650}});
    TListeEnregistrement lignes = l;
    lignes.LElements(1)[C::Mt3] = u"2360"_s;
    lignes.LElements(2)[C::Mt6] = u"950"_s;
    const TCoutSalarie c = CalculerCoutSalarie(lignes);
    EXPECT_FALSE(c.SansHeures);
    EXPECT_EQ(c.Heures, Cur(151.67));
    EXPECT_EQ(c.Brut, Cur(2360));
    EXPECT_EQ(c.Net, Cur(1450));
    EXPECT_EQ(c.PartSalariale, Cur(450));
    EXPECT_EQ(c.PartPatronale, Cur(950));
    EXPECT_EQ(c.Total, Cur(3310));
    EXPECT_EQ(c.TauxCharges, Cur(40.25));
    EXPECT_EQ(c.CoutHoraire, Cur(21.82));

    // No hours: no figure, no division.
    const TCoutSalarie sans = CalculerCoutSalarie(Lignes({{9950, C::Mt7, 100}}));
    EXPECT_TRUE(sans.SansHeures);
    EXPECT_EQ(sans.CoutHoraire, Currency());

    // Ratios of totals, not of employees; a zero base gives 0.
    EXPECT_EQ(TauxDeCharges(Cur(300) + Cur(100), Cur(1000) + Cur(3000)), Cur(10));
    EXPECT_EQ(TauxDeCharges(Cur(100), Currency()), Currency());
    EXPECT_EQ(CoutHoraire(Cur(100), Currency()), Currency());
    const struct
    {
        double Valeur;
        int Decimales;
        double Attendu;
    } arrondis[] = {
        {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {2.675, 2, 2.68}, {2.674, 2, 2.67}, {1.23456, 4, 1.2346}};
    for (const auto &a : arrondis)
        EXPECT_EQ(ArrondirMontant(Cur(a.Valeur), a.Decimales), Cur(a.Attendu)) << a.Valeur;
}

TEST_F(CoutMoyen, TheYearsFiguresPerEmployeeEstablishmentAndCompany)
{
    // March gives the whole year.
    auto p = Params(0, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
    TFormCoutMoyenMainOeuvre f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    f.Imprimer();
    const QString texte = f.Rapport().Texte();
    for (const QString &attendu :
         {u"Boulangerie Martin - D01"_s, u"Coût moyen de la main d'oeuvre"_s, u"Année 2024"_s,
          u"Etablissement E1 Siège"_s, u"Etablissement E2 Agence"_s, u"DUPONT Jean"_s,
          u"Total établissement"_s, u"TOTAL ENTREPRISE"_s,
          u"* le Net à payer avant acompte, saisie et trop perçu."_s, u"Cabinet Durand"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    const auto &t = f.DerniersTotauxEntreprise();
    const double heures =
        SommeAnnee(D().Etab, u"LB_R_MT_1"_s, 2000, 2009) + SommeAnnee(Etab2, u"LB_R_MT_1"_s, 2000, 2009);
    const double brut =
        SommeAnnee(D().Etab, u"LB_R_MT_3"_s, 2000, 2009) + SommeAnnee(Etab2, u"LB_R_MT_3"_s, 2000, 2009);
    // An employee without hours in the year stays out of the totals (the second establishment's payslip
    // has contributions but no gross line).
    double patronale = 0;
    for (const qint64 etab : {D().Etab, Etab2})
        if (SommeAnnee(etab, u"LB_R_MT_1"_s, 2000, 2009) != 0)
            patronale += SommeAnnee(etab, u"LB_R_MT_6"_s, 5000, 5000);
    ASSERT_NE(heures, 0);
    EXPECT_NEAR(t[0].ToDouble(), heures, 0.005);
    EXPECT_NEAR(t[1].ToDouble(), brut, 0.01);
    EXPECT_NEAR(t[4].ToDouble(), patronale, 0.01);
    EXPECT_EQ(t[5], t[1] + t[4]);
    EXPECT_EQ(t[7], CoutHoraire(t[5], t[0]));

    // An establishment without payslip in the year: nothing to print.
    auto vide = Params(int(Etab3));
    TFormCoutMoyenMainOeuvre g;
    g.Initialiser(vide.get(), {}, nullptr);
    EXPECT_THROW(g.Charger(), ERienAImprimerException);
}

TEST_F(CoutMoyen, TheExportWritesTheQueriesRows)
{
    using namespace TMoteurEditions;
    auto p = Params();
    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    GenererEditions({eCoutMoyenMainOeuvre}, *p, {}, {}, nullptr);
    QFile csv(FDossier.filePath(u"Coût moyen de la main d'oeuvre (D01 02.2024).csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_GE(lignes.size(), 2);
    EXPECT_EQ(lignes[0], u"ETAB_ID;ETAB_LIBELLE;ETAB_MATRICULE;CTT_ID;SAL_ID;SAL_NOM_USAGE;SAL_NOM_NAISSANCE;"
                         "SAL_PRENOM;SAL_MATRICULE;CTT_LIBELLE_EMPLOI"_s);
}
