/*
 * Checks the figures, printed texts and CSV headings of the individual sheet (one block per
 * contract and year) and the tax sheet (one block per establishment). Pure tests first pin the row
 * table, the range parser and the cell formatting; the fixture tests then run real sheets over a
 * shared dossier. A sheet goes through Initialiser, Charger, which fills an in-memory table, then
 * Imprimer, which turns it into report pages. Expected values are either fixed figures for the
 * workshop E9 or read back by SQL. The dossier outlives a single test, so a test that adds rows to
 * it must remove them.
 */
#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Rapport.h"
#include "reports/CalculFiscIndiv.h"
#include "reports/EditionFiches.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesFichesEssai.h"
#include "tests/support/Fichiers.h"

#include <QFile>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

// Gives the tests two independent readings to compare: Cellule looks into a loaded sheet's table,
// Sql asks the dossier directly.
class Fiches : public DonneesEditions::AvecDonneesFiches
{
protected:
    // The list is reached through a static call, so it is emptied after each test to keep one
    // test's entries out of the next.
    void TearDown() override { ListeIntegrationQR::Vider(); }

    // The value of a month (0 for the total) of row Code of a contract's block (of the establishment's
    // with Ctt 0); empty when the cell is empty.
    static std::optional<double> Cellule(TDataSet &T, qint64 Ctt, int Code, int Mois, int Annee = 0)
    {
        // The scan moves the table's own cursor and leaves it on the row found, so a caller
        // reading fields afterwards must position the table again. The first matching row wins.
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(u"CODE"_s)->AsInteger() != Code)
                continue;
            // A table without a CTT_ID column is matched on the code alone; with several
            // establishments loaded, that would be the first block's row.
            if (TField *c = T.FindField(u"CTT_ID"_s); c && c->AsLargeInt() != Ctt)
                continue;
            // With Annee 0 the year is not compared and the earliest block in table order answers.
            // Asking for a year requires the table to have the ANNEE column.
            if (TField *a = T.FindField(u"ANNEE"_s); Annee && a->AsInteger() != Annee)
                continue;
            TField *f = T.FieldByName(Mois == 0 ? u"TOTAL"_s : u"P%1"_s.arg(Mois));
            if (f->IsNull())
                return std::nullopt;
            return f->AsFloat();
        }
        // A missing row fails the test by itself, so an EXPECT_FALSE on the result cannot mistake
        // an absent row for an empty cell.
        ADD_FAILURE() << "no row " << Code << " for contract " << Ctt;
        return std::nullopt;
    }

    double Sql(const QString &Sql, const RequeteDocuments::TValeurs &Valeurs)
    {
        // Reads the first column of the first row. The queries passed here are ungrouped
        // aggregates, which return one row even when nothing matches.
        return RequeteDocuments::Ouvrir(D().Dossier->Base(), Sql, Valeurs)->Fields(0)->AsFloat();
    }
};

} // namespace

TEST(FicheFiscIndiv, TheRowTableAndItsRanges)
{
    // The index in this table is the CODE that the other tests give to Cellule: 0 is the payslip
    // count, 35 the net to pay. Labels are compared with their leading and trailing spaces.
    const auto &l = LignesFicheFiscIndiv();
    EXPECT_EQ(l[0].Libelle, u"Nbrs. Bulletins"_s);
    EXPECT_EQ(l[0].TypeCalculFourchette, tcfNombreBulletin);
    EXPECT_EQ(l[1].Libelle, u"BRUT "_s);
    EXPECT_EQ(l[20].Libelle, u"   Pôle Emploi"_s);
    EXPECT_EQ(l[35].Libelle, u"NET A PAYER"_s);
    EXPECT_EQ(l[35].Colonne, u"LB_R_MT_7"_s);
    // Lists A and B: one range per rubrique, in their order.
    const auto a = DecouperFourchettes(l[9].Rubriques);
    // The sizes are written as sums of consecutive groups, 37 ranges here and 41 for the other
    // list. Index 7 below is therefore the first rubrique after the opening group of 7, which
    // catches a shift in the order.
    ASSERT_EQ(a.size(), 7 + 11 + 9 + 10);
    EXPECT_EQ(a.front(), std::make_pair(2100, 2100));
    EXPECT_EQ(a[7], std::make_pair(2179, 2179));
    EXPECT_EQ(a.back(), std::make_pair(2344, 2344));
    const auto b = DecouperFourchettes(l[10].Rubriques);
    ASSERT_EQ(b.size(), 10 + 2 + 11 + 9 + 9);
    EXPECT_EQ(b.back(), std::make_pair(2345, 2345));
    for (int code : {12, 13, 15, 21, 22, 24})
        EXPECT_EQ(l[code].AnneeDebutValidite, 2019) << code;
    EXPECT_EQ(l[14].AnneeDebutValidite, 0);

    const struct
    {
        QString Texte;
        QList<std::pair<int, int>> Attendu;
    } cas[] = {
        {u"2000-2009"_s, {{2000, 2009}}},
        {u"3145;3146;4100-4108"_s, {{3145, 3145}, {3146, 3146}, {4100, 4108}}},
        {u"12-"_s, {{12, 12}}},
        {u""_s, {}},
    };
    // A lone number, or one with nothing after its dash, becomes a range of one rubrique: "12-"
    // gives 12 to 12. An empty text gives no range.
    for (const auto &c : cas)
        EXPECT_EQ(DecouperFourchettes(c.Texte), c.Attendu) << c.Texte.toStdString();
    // A bound that is not a number must throw; dropping it would silently leave rubriques out of a
    // row.
    EXPECT_THROW(DecouperFourchettes(u"2000-x"_s), EConvertError);
}

TEST(FicheFiscIndiv, CellsShowWhatTheirRowAsks)
{
    const struct
    {
        QString Libelle;
        double Valeur;
        bool Total;
        QString Attendu;
    } cas[] = {
        {u"   Heures"_s, 0.40, false, QString()}, // rounds to 0
        {u"   Heures"_s, 0.40, true, QString()},
        {u"Nbrs. Bulletins"_s, 3, true, u"3"_s},
        // Totals of amounts grouped by thousands, with their cents, like the months.
        {u"NET A PAYER"_s, 1500.5, true, u"1 500,50"_s},
        {u"BRUT "_s, 13269.38, true, u"13 269,38"_s},
        {u"RETENUES "_s, 2268, true, u"2 268,00"_s},
        {u"   Heures"_s, 151.67, true, u"151,67"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TexteCelluleFicheIndividuelle(c.Libelle, c.Valeur, c.Total), c.Attendu)
            << c.Libelle.toStdString() << " " << c.Valeur;
    // Only the presence of a text is checked for a month's cell; the exact format is pinned above
    // for totals.
    EXPECT_FALSE(TexteCelluleFicheIndividuelle(u"NET A PAYER"_s, 1500.5, false).isEmpty());
    // The tax sheet prints what the individual sheet leaves out.
    EXPECT_FALSE(TexteCelluleFicheFiscale(u"Acompte"_s, 0.40).isEmpty());
}

TEST_F(Fiches, TheIndividualSheetsBlocksPerContract)
{
    auto p = Params(int(Etab9), EncodeDate(2024, 3, 1), EncodeDate(2024, 5, 31));
    TFormFicheIndividuelle f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    // Contracts 1 and 2; contracts 3 to 5 have no payslip line from March to May.
    ASSERT_EQ(t.RecordCount(), 2 * NbLignesFicheFiscIndiv);
    // Only the months of the period are filled; a month without payslip holds 0.
    EXPECT_FALSE(Cellule(t, Ctt1, 0, 2));
    EXPECT_FALSE(Cellule(t, Ctt1, 0, 6));
    EXPECT_EQ(Cellule(t, Ctt1, 0, 3), 1);
    EXPECT_EQ(Cellule(t, Ctt1, 0, 0), 3);
    // An optional holding 0 differs from an empty one: this passes only if the cell was filled
    // with 0, whereas the EXPECT_FALSE checks above pass only if it is null.
    EXPECT_EQ(Cellule(t, Ctt2, 0, 3), 0);
    EXPECT_EQ(Cellule(t, Ctt2, 9, 3), 0);
    EXPECT_FALSE(Cellule(t, Ctt1, 1, 3)); // a heading row
    // The first non-zero base in list order, not a sum (2100 is 0, 2102 then 2104 are not).
    EXPECT_EQ(Cellule(t, Ctt1, 9, 3), 2000);
    EXPECT_EQ(Cellule(t, Ctt1, 9, 4), 1800);
    // When the month has no non-zero base at all, the first-value row falls back to 0 and not to
    // an empty cell.
    EXPECT_EQ(Cellule(t, Ctt1, 9, 5), 0);
    // "Divers +": 100 + 5 added, 30 of 6552 taken away.
    EXPECT_EQ(Cellule(t, Ctt1, 31, 3), 75);
    EXPECT_EQ(Cellule(t, Ctt1, 2, 3), 151.67);
    EXPECT_EQ(Cellule(t, Ctt1, 7, 0), 4000);
    // The table keeps 0.40 unrounded; leaving out what rounds to 0 belongs to the text formatting,
    // not to the loading.
    EXPECT_EQ(Cellule(t, Ctt1, 34, 5), 0.40);
    EXPECT_EQ(Cellule(t, Ctt1, 35, 0), 3000);
    // Cellule has moved the cursor, so go back to the first block before reading its employee and
    // contract fields.
    t.First();
    EXPECT_EQ(t.FieldByName(u"SAL_NOM"_s)->AsString(), u"BERNARD"_s);
    EXPECT_EQ(t.FieldByName(u"SAL_DATE_NAISSANCE"_s)->AsString(), u"12/04/1990"_s);
    EXPECT_EQ(t.FieldByName(u"CTT_DATE_ENTREE"_s)->AsString(), u"01/01/2023"_s);
    EXPECT_EQ(t.FieldByName(u"CTT_QUALIFICATION"_s)->AsString(), u"Tourneur"_s);

    f.Imprimer();
    const QString texte = f.Rapport().Texte();
    for (const QString &attendu :
         {u"Fiche Individuelle"_s, u"Année 2024"_s, u"Etablissement"_s, u"E9 Atelier"_s, u"BERNARD"_s,
          u"PETIT"_s, u"01/01/2023"_s, u"16/03/2024"_s, u"15/06/2024"_s, u"03/2024"_s, u"NET A PAYER"_s,
          u"D01 - Boulangerie Martin"_s, u"Cabinet Durand"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    // One page per contract.
    EXPECT_EQ(f.Rapport().NbPages(), 2);

    // Establishment grouping is not available there.
    TDataSet vide;
    TCalculFiscIndiv calcul(vide, 2024, D().Commune->Base(), D().Dossier->Base());
    EXPECT_THROW(calcul.RenseignerKbmEditionPourFicheIndividuelle(*p, ttEtablissement), EQELException);
}

TEST_F(Fiches, APeriodOverTwoYearsGivesAContractABlockPerYear)
{
    auto p = Params(int(Etab9), EncodeDate(2023, 11, 1), EncodeDate(2024, 3, 31));
    TFormFicheIndividuelle f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    // Contracts 4 and 5 paid in January, contract 1 in March; nothing in 2023.
    EXPECT_EQ(t.RecordCount(), 3 * NbLignesFicheFiscIndiv);
    // Blocks are told apart by contract and year, hence the year passed here.
    EXPECT_EQ(Cellule(t, Ctt4, 0, 1, 2024), 1);
    // November belongs to the period only in 2023. The 2024 block must leave it empty; going by
    // the month number alone would fill it.
    EXPECT_FALSE(Cellule(t, Ctt4, 0, 11, 2024));
}

TEST_F(Fiches, TheIndividualSheetMatchesTheDossiersPayslips)
{
    // February 2024 of the whole dossier: each contract's net to pay and payslip count as SQL reads them.
    auto p = Params();
    TFormFicheIndividuelle f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    // Counts the contracts really compared, so that the test cannot pass with every one of them
    // skipped.
    int blocs = 0;
    for (const qint64 ctt : {D().ContratA, D().ContratB, ContratC}) {
        const RequeteDocuments::TValeurs v{{u"CTT"_s, ctt}};
        const double net = Sql(
            u"SELECT COALESCE(SUM(l.LB_R_MT_7), 0) FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = "
            "l.BUL_ID WHERE b.CTT_ID = :CTT AND b.BUL_DATE_DEB LIKE '202402%' AND l.RUB_ID = 9950"_s,
            v);
        const double nb =
            Sql(u"SELECT COUNT(*) FROM BULLETIN WHERE CTT_ID = :CTT AND BUL_DATE_DEB >= '20240201' "
                "AND BUL_DATE_FIN <= '20240229'"_s,
                v);
        // A contract whose payslips have no line gets no block, and Cellule would then report a
        // missing row, so it is skipped.
        const double lignes =
            Sql(u"SELECT COUNT(*) FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = "
                "l.BUL_ID WHERE b.CTT_ID = :CTT AND b.BUL_DATE_DEB >= '20240201' AND "
                "b.BUL_DATE_FIN <= '20240229'"_s,
                v);
        if (lignes == 0)
            continue;
        ++blocs;
        // The -1 stands for an empty cell, so that it cannot pass for a net of 0.
        EXPECT_NEAR(Cellule(t, ctt, 35, 2).value_or(-1), net, 0.00005) << ctt;
        EXPECT_EQ(Cellule(t, ctt, 0, 2), nb) << ctt;
    }
    EXPECT_GE(blocs, 1);
    const double contrats =
        Sql(u"SELECT COUNT(DISTINCT b.CTT_ID) FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON "
            "b.BUL_ID = l.BUL_ID WHERE b.BUL_DATE_DEB >= '20240201' AND b.BUL_DATE_FIN <= "
            "'20240229'"_s,
            {});
    // Covers the whole dossier, not just the three contracts above: one block for each contract
    // with lines, and no extra one.
    EXPECT_EQ(t.RecordCount(), contrats * NbLignesFicheFiscIndiv);
}

// The first non-zero base is chosen per contract before the contracts are added: April's 2300 on
// row 9 is contract 1's 1800, as on its individual sheet, plus 500 from the other contract.
TEST_F(Fiches, TheTaxSheetAddsTheEstablishmentsContracts)
{
    // Any month of the period gives January to December of its year.
    auto p = Params(int(Etab9), EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
    TFormFicheFiscale f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    ASSERT_EQ(t.RecordCount(), NbLignesFicheFiscIndiv);
    // Payslips per month, January first. The 0 of February shows that a month without payslip is
    // filled, as the whole year lies in the sheet's period.
    const double comptes[] = {2, 0, 1, 2, 1, 1, 1, 1, 1, 1, 1, 3};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(Cellule(t, 0, 0, m), comptes[m - 1]) << m;
    // Both contracts' first base of April added.
    EXPECT_EQ(Cellule(t, 0, 9, 4), 2300);
    // The year's total is 12300 although only April was asked for.
    EXPECT_EQ(Cellule(t, 0, 35, 0), 1500 + 1500 + 400 + 7 * 700 + 4 * 1000);
    f.Imprimer();
    const QString texte = f.Rapport().Texte();
    for (const QString &attendu :
         {u"Fiche fiscale"_s, u"Année 2024"_s, u"E9 Atelier"_s, u"12/2024"_s, u"D01 - Boulangerie Martin"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();

    // Without selection every establishment with payslip lines has its block.
    auto tous = Params(0, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
    TFormFicheFiscale g;
    g.Initialiser(tous.get(), {}, nullptr);
    g.Charger();
    EXPECT_EQ(g.GetKbmMemTable()->RecordCount(), 3 * NbLignesFicheFiscIndiv);

    // An establishment without payslip lines makes Charger throw instead of leaving an empty table
    // to print.
    auto vide = Params(int(Etab3));
    TFormFicheFiscale h;
    h.Initialiser(vide.get(), {}, nullptr);
    EXPECT_THROW(h.Charger(), ERienAImprimerException);
}

// The demo's payslips: every deduction under one of the tax sheet's rows, so that the detail adds up to
// the total deductions month by month.
TEST_F(Fiches, TheDemoDeductionsAddUpToTheirTotal)
{
    auto p = Params(int(D().Etab));
    TFormFicheFiscale f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    int mois = 0;
    for (int m = 1; m <= 12; ++m) {
        const double total = Cellule(t, 0, 27, m).value_or(0);
        // A month without deductions would compare 0 with 0 and prove nothing; the final check on
        // mois makes sure that some month was compared.
        if (total == 0)
            continue;
        ++mois;
        double detail = 0;
        // Rows 18 to 26 hold the detail and row 27 the total. A deduction that no detail row picks
        // up shows as a gap, with half a cent allowed for rounding.
        for (int code = 18; code <= 26; ++code)
            detail += Cellule(t, 0, code, m).value_or(0);
        EXPECT_NEAR(detail, total, 0.005) << m;
    }
    EXPECT_GT(mois, 0);
}

TEST_F(Fiches, TheTaxSheetPrintsSevenDigitSumsWhole)
{
    // A large establishment's months reach a million: each cell prints its whole figure, the net to pay
    // in bold too, never cut with an ellipsis; the year's total likewise.
    TMariaDBConnexion c;
    // Writes straight into the dossier shared by the suite, through a connection of its own.
    c.Connecter(FDonnees->Bases.Dossier.Parametres());
    c.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NIC) VALUES ('E10', 'Usine', "
               "'00100')"_s);
    // Each id is read right after its insert, before another insert replaces it.
    const qint64 etab = c.DernierIdInsere();
    // Borrows an existing employee, so there is none to create or to delete afterwards.
    c.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT MIN(SAL_ID), %1, '20200101' "
               "FROM SALARIE"_s.arg(etab));
    const qint64 ctt = c.DernierIdInsere();
    for (int m = 1; m <= 12; ++m) {
        const QDate d(2024, m, 1);
        c.Executer(
            u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (%1, '%2', '%3')"_s.arg(ctt)
                .arg(d.toString(u"yyyyMMdd"_s), QDate(2024, m, d.daysInMonth()).toString(u"yyyyMMdd"_s)));
        const qint64 bul = c.DernierIdInsere();
        c.Executer(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3) VALUES (%1, 2001, 1000000)"_s.arg(bul));
        c.Executer(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_7) VALUES (%1, 9950, 1234567.89)"_s.arg(
                bul));
    }
    auto p = Params(int(etab), EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    TFormFicheFiscale f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    f.Imprimer();
    // Counts exact texts: a figure cut short would be stored under another key and leave its whole
    // form below the expected count.
    std::map<QString, int> textes;
    for (int i = 0; i < f.Rapport().NbPages(); ++i)
        for (const TTexteRapport &t : f.Rapport().Page(i).Textes)
            ++textes[t.Texte];
    // Gone again, so that the other tests' dossier keeps its establishments.
    c.Executer(
        u"DELETE L FROM LIGNE_BULLETIN L INNER JOIN BULLETIN B ON B.BUL_ID = L.BUL_ID WHERE B.CTT_ID = "
        "%1"_s.arg(ctt));
    // Children go before parents. The lines had to be deleted first because they are found through
    // BULLETIN. No ASSERT may stand between the inserts and these deletes, as leaving early would
    // keep the rows.
    c.Executer(u"DELETE FROM BULLETIN WHERE CTT_ID = %1"_s.arg(ctt));
    c.Executer(u"DELETE FROM CONTRAT WHERE CTT_ID = %1"_s.arg(ctt));
    c.Executer(u"DELETE FROM ETABLISSEMENT WHERE ETAB_ID = %1"_s.arg(etab));
    // Twelve means one cell per month on a single row. The totals follow: 12 x 1 000 000 = 12 000
    // 000 and 12 x 1 234 567,89 = 14 814 814,68.
    EXPECT_EQ(textes[u"1 000 000,00"_s], 12);
    EXPECT_EQ(textes[u"1 234 567,89"_s], 12);
    EXPECT_EQ(textes[u"12 000 000,00"_s], 1);
    EXPECT_EQ(textes[u"14 814 814,68"_s], 1);
}

TEST_F(Fiches, TheExportsHeadings)
{
    using namespace TMoteurEditions;
    auto p = Params(int(Etab9), EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    // One call writes both files; their names carry the dossier's code and the period, which the
    // reads below rely on.
    GenererEditions({eFicheIndiv, eFicheFiscale}, *p, {}, {}, nullptr);
    const auto lire = [this](const QString &Nom) {
        QFile csv(FDossier.filePath(Nom));
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << Nom.toStdString();
        // Skipping empty parts drops what follows the last line break, so the size is the heading
        // plus the data rows.
        return TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    };
    const QStringList indiv = lire(u"Fiche individuelle (D01 01-12.2024 - 2024).csv"_s);
    // Stops here if the file was missing or empty, before indiv[0] is read.
    ASSERT_GE(indiv.size(), 2);
    EXPECT_EQ(indiv[0],
              u"Code;Matricule étab.;Libellé étab.;Matricule salarié;Nom salarié;Prénom salarié;Date "
              "naissance salarié;NIR salarié;Date entrée;Date sortie;Qualification;Libellé;Total;Pér. "
              "1;Pér. 2;Pér. 3;Pér. 4;Pér. 5;Pér. 6;Pér. 7;Pér. 8;Pér. 9;Pér. 10;Pér. 11;Pér. 12"_s);
    const QStringList fiscale = lire(u"Fiche fiscale (D01 01-12.2024).csv"_s);
    // One establishment gives one block, so the export holds the heading line and one line per row
    // of the table.
    ASSERT_EQ(fiscale.size(), 1 + NbLignesFicheFiscIndiv);
    EXPECT_EQ(fiscale[0], u"Id étab.;Libellé;TOTAL;P1;P2;P3;P4;P5;P6;P7;P8;P9;P10;P11;P12"_s);
}
