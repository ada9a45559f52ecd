/*
 * Checks the labour-cost report at three levels. A test without database feeds hand-built payslip
 * lines to the calculation functions; others load the form on a database and compare its totals
 * and rows with separate SQL; the last compares the full printed text with a recorded file. The
 * fixture adds a workshop whose employees and contracts are numbered in different orders, so a
 * line counted for the wrong employee changes a figure. Company totals are read from the form
 * after Charger and Imprimer have run, in that order.
 */
#include "base/ListeEnregistrement.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCoutMoyenMainOeuvre.h"
#include "reports/MoteurEditions.h"
#include "reports/SommesRubriques.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/reports/FiguresEnregistrees.h"
#include "tests/support/Fichiers.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace DateSerial;
namespace C = ColonnesLigneBulletin;

namespace {

Currency Cur(double V)
{
    return Currency::FromDouble(V);
}

// Makes one record per triple of rubrique, column and amount: {2000, C::Mt1, 151.67} becomes 23
// cells holding 2000, 151.6700 in the given column, and nothing elsewhere. A rubrique with two
// amounts needs a later edit of its record.
TListeEnregistrement Lignes(std::initializer_list<std::tuple<int, int, double>> Valeurs)
{
    TListeEnregistrement l;
    for (const auto &[rub, col, v] : Valeurs) {
        QStringList &r = l.LElements(l.Ajouter());
        // The cells must exist before they are assigned by index, since a QStringList does not
        // grow on access.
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
    static void SetUpTestSuite()
    {
        AvecDonneesPaie::SetUpTestSuite();
        if (!FDonnees)
            return;
        // A workshop of three employees, ids interleaved with their contracts', the third with two
        // contracts, one without hours; a payslip a month from January to April of 2024, amounts that
        // differ by contract and month, so that lines given to the wrong employee show.
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E6', 'Atelier')"_s);
        Etab6 = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
                         "(9602, 'W2', 'NOMW', 'Wanda'), (9601, 'W1', 'NOMV', 'Victor'), (9603, 'W3', "
                         "'NOMU', 'Ursule')"_s);
        // Contract order is not employee order: 9611 belongs to 9602, 9612 and 9615 to 9601, 9613
        // and 9614 to 9603. Code that takes neighbouring contracts for the same employee gives
        // different figures.
        dossier.Executer(
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (9611, 9602, "
            "%1, '20230101'), (9612, 9601, %1, '20230101'), (9613, 9603, %1, '20230101'), "
            "(9614, 9603, %1, '20240201'), (9615, 9601, %1, '20240301')"_s.arg(Etab6));
        // Contracts get a payslip from the month they start: four for 9611 to 9613, three for
        // 9614, two for 9615. The day sits in a second SQL literal, which the server joins to the
        // first; written together, %101 would be read by arg as marker 10 followed by a 1.
        for (int mois = 1; mois <= 4; ++mois)
            dossier.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT CTT_ID, "
                             "'2024%1' '01', '2024%1' '28' FROM CONTRAT WHERE CTT_ID BETWEEN 9611 AND 9615 "
                             "AND CTT_DATE_ENTREE <= '2024%1' '01'"_s.arg(mois, 2, 10, QLatin1Char('0')));
        // Contract 9611 in January gives 1500 + 37 + 11 = 1548, and 9615 in April 1500 + 185 + 44
        // = 1729.
        const QString v = u"(1500 + 37 * (b.CTT_ID - 9610) + 11 * MONTH(b.BUL_DATE_DEB))"_s;
        // For the payslip at 1548, the lines hold 150.67 hours, 340.56 and 105.26 on rubriques
        // 5000 and 5080, 634.68 for the employer and 1207.44 net. Contract 9615 has a gross amount
        // but 0 hours, while its employee has hours through 9612.
        dossier.Executer(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3, LB_R_MT_6, LB_R_MT_7) SELECT "
            "b.BUL_ID, r.RUB, IF(r.RUB = 2000 AND b.CTT_ID <> 9615, 151.67 - MONTH(b.BUL_DATE_DEB), 0), CASE "
            "r.RUB WHEN 2000 THEN %1 WHEN 5000 THEN ROUND(%1 * 0.22, 2) WHEN 5080 THEN ROUND(%1 * 0.068, 2) "
            "WHEN 6900 THEN 25 ELSE 0 END, IF(r.RUB = 5000, ROUND(%1 * 0.41, 2), 0), IF(r.RUB = 9950, "
            "ROUND(%1 * 0.78, 2), 0) FROM BULLETIN b, (SELECT 2000 AS RUB UNION SELECT 5000 UNION SELECT "
            "5080 UNION SELECT 6900 UNION SELECT 9950) r WHERE b.CTT_ID BETWEEN 9611 AND 9615"_s.arg(v));
    }

    void TearDown() override { ListeIntegrationQR::Vider(); }

    static inline qint64 Etab6 = 0;

    // Gives the tests a reference computed apart from the report. The column name goes in through
    // arg because a bound parameter cannot stand for an identifier; the values are bound. Both
    // ends of a payslip must fall in 2024 for it to count.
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
    // Lignes fills one amount per record, so the gross of the second record and the employer part
    // of the third are added here. Indexes start at 0.
    lignes.LElements(1)[C::Mt3] = u"2360"_s;
    lignes.LElements(2)[C::Mt6] = u"950"_s;
    const TCoutSalarie c = CalculerCoutSalarie(lignes);
    // Traced from the lines: the net is 1650 less 200, the employee part 480 less 10 and 20, the
    // total 2360 + 950 = 3310. The charge rate is 950 / 2360, or 40.25 %, and the hourly cost 3310
    // / 151.67, or 21.82.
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
    // The ratio just above is 400 over 4000, so 10; averaging the two rates of 30 and 3.33 would
    // give 16.67.
    EXPECT_EQ(TauxDeCharges(Cur(100), Currency()), Currency());
    EXPECT_EQ(CoutHoraire(Cur(100), Currency()), Currency());
    // Halves move away from zero on both sides. As a double, 2.675 sits slightly below its written
    // value, yet it gives 2.68 because Currency first holds it as 2.6750.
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
    // Positions used below: 0 hours, 1 gross, 4 employer part, 5 total cost, 7 hourly cost.
    const auto &t = f.DerniersTotauxEntreprise();
    const qint64 etabs[] = {D().Etab, Etab2, Etab6};
    double heures = 0, brut = 0;
    for (const qint64 etab : etabs) {
        heures += SommeAnnee(etab, u"LB_R_MT_1"_s, 2000, 2009);
        brut += SommeAnnee(etab, u"LB_R_MT_3"_s, 2000, 2009);
    }
    // An employee without hours in the year stays out of the totals (the second establishment's payslip
    // has contributions but no gross line).
    double patronale = 0;
    // Testing hours per establishment is enough with this data: contract 9615 has none, but its
    // employee has some through 9612, so its employer part stays in the total.
    for (const qint64 etab : etabs)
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

TEST_F(CoutMoyen, TheTableHoldsARowPerEstablishmentEmployeeAndRubriquePaid)
{
    // The rows the export writes: those of the listing of the year's lines grouped by establishment,
    // employee and rubrique, in that order, with the first contract of the employee paying the rubrique.
    auto p = Params(0, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
    TFormCoutMoyenMainOeuvre f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    auto q = RequeteDocuments::Ouvrir(
        D().Dossier->Base(),
        u"SELECT E.ETAB_ID, E.ETAB_LIBELLE, E.ETAB_MATRICULE, MIN(C.CTT_ID), S.SAL_ID, S.SAL_NOM_USAGE, "
        "S.SAL_NOM_NAISSANCE, S.SAL_PRENOM, S.SAL_MATRICULE, L.RUB_ID FROM (((CONTRAT C INNER JOIN "
        "ETABLISSEMENT E ON C.ETAB_ID = E.ETAB_ID) INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID) INNER JOIN "
        "BULLETIN B ON B.CTT_ID = C.CTT_ID) INNER JOIN LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID WHERE "
        "B.BUL_DATE_DEB LIKE '2024%' GROUP BY E.ETAB_ID, S.SAL_ID, L.RUB_ID ORDER BY E.ETAB_ID, S.SAL_ID, "
        "L.RUB_ID"_s,
        {});
    ASSERT_EQ(t.RecordCount(), q->RecordCount());
    ASSERT_GT(t.RecordCount(), 1);
    t.First();
    // Nine columns are compared; the tenth of the query, RUB_ID, serves the grouping. In the
    // workshop, employee 9601 is paid rubrique 2000 under 9612 and 9615 and has one row for it,
    // with contract 9612.
    for (q->First(); !q->Eof(); q->Next(), t.Next())
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(t.Fields(i)->AsString(), q->Fields(i)->AsString())
                << t.Fields(i)->FieldName().toStdString() << " of row " << t.RecNo();
}

// Every printed figure of the labour cost, as recorded (print date masked): the whole dossier, the
// demo's first establishment and the workshop of several employees. However each employee's lines
// are read, what prints must stay as recorded here.
TEST_F(CoutMoyen, EveryFigureIsAsRecorded)
{
    const std::pair<const char *, qint64> cas[] = {
        {"whole dossier", 0}, {"first establishment", D().Etab}, {"workshop", Etab6}};
    const QString aujourdhui = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    QStringList toutes;
    for (const auto &[nom, etab] : cas) {
        toutes << u"# "_s + QString::fromLatin1(nom);
        auto p = Params(int(etab), EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
        TFormCoutMoyenMainOeuvre f;
        f.Initialiser(p.get(), {}, nullptr);
        f.Charger();
        f.Imprimer();
        // Matches a whole line such as - 14:05 or - 14:05:33, so a time inside a longer line is
        // not masked.
        static const QRegularExpression heure(u"^- \\d\\d:\\d\\d(:\\d\\d)?$"_s);
        // Taken by copy because replace edits the line. A form feed becomes (page) on a line of
        // its own, which makes page breaks part of the comparison.
        for (QString l : f.Rapport().Texte().split(u'\n'))
            toutes << (l == aujourdhui             ? u"(date)"_s
                       : heure.match(l).hasMatch() ? u"- (heure)"_s
                                                   : l.replace(u'\f', u"\n(page)\n"_s));
    }
    // One comparison covers the three cases, so adding or reordering a case changes what the
    // recorded file must hold.
    DonneesEditions::ComparerAuFichier(toutes, u"cout_moyen_cellules.txt"_s);
}
