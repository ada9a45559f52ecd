/*
 * Checks the payments report on a seeded payroll dossier, through its form and through its CSV
 * export. Each database test builds the parameters of a period, hands them to Initialiser, then
 * calls Charger to fill the memory table and, where the printed text matters, Imprimer, in that
 * order. The expected net pay comes from an SQL sum or from a second form loaded for the same
 * period, so it is not tied to literal amounts. The title and contract-date helpers are tested
 * apart, without the fixture.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionEtatPaiements.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/support/Fichiers.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class EtatPaiements : public DonneesEditions::AvecDonneesPaie
{
protected:
    // Empties the static ListeIntegrationQR after each test, so that nothing one report leaves
    // there reaches the next.
    void TearDown() override { ListeIntegrationQR::Vider(); }
};

} // namespace

// An empty mode drops the payment method from the title, and an empty exit date turns the range
// into "Depuis le". Dates go in as yyyyMMdd text.
TEST(EtatPaiementsTextes, ModesAndContractDates)
{
    EXPECT_EQ(TFormEtatPaiements::TitreMode(u"01"_s), u"Etat des paiements par virements et par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::TitreMode(u"02"_s), u"Etat des paiements par chèques et par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::TitreMode(u"03"_s), u"Etat des paiements en espèces et par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::TitreMode(QString()), u"Etat des paiements par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::DatesContrat(u"20200101"_s, QString()), u"Depuis le 01/01/2020"_s);
    EXPECT_EQ(TFormEtatPaiements::DatesContrat(u"20200101"_s, u"20240315"_s), u"01/01/2020 - 15/03/2024"_s);
}

TEST_F(EtatPaiements, OneRowPerContractWithItsNetPayOfThePeriod)
{
    auto p = Params();
    TFormEtatPaiements f;
    // The form gets a plain pointer: p keeps the ownership and, being declared first, is destroyed
    // after the form.
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    // Contract A's payslip and its regularisation in February are one row.
    ASSERT_EQ(t.RecordCount(), 3);
    for (qint64 ctt : {D().ContratA, D().ContratB, ContratC}) {
        // Locate moves the cursor that FieldByName reads from, so a miss must stop the test before
        // another contract's net is compared.
        ASSERT_TRUE(t.Locate(u"EED_ACT_CODE"_s, ctt)) << ctt;
        EXPECT_NEAR(t.FieldByName(u"EED_NET_A_PAYER"_s)->AsFloat(), SommeSQL(ctt, u"LB_R_MT_7"_s, 9950, 9950),
                    1e-6);
    }
    // Back to the first row after the Locate calls: this also pins the sort, with E1 and DUPONT at
    // the top.
    t.First();
    EXPECT_EQ(t.FieldByName(u"EED_ETAB_MATRICULE"_s)->AsString(), u"E1"_s);
    EXPECT_EQ(t.FieldByName(u"EED_NOM"_s)->AsString(), u"DUPONT"_s);
    EXPECT_EQ(t.FieldByName(u"EED_ACT_ENT"_s)->AsString(), u"20200101"_s);

    f.Imprimer();
    const QString texte = f.Rapport().Texte();
    for (const QString &attendu :
         {u"Boulangerie Martin - D01"_s, u"Etat des paiements par salarié"_s, u" Mois de février 2024"_s,
          u"Etablissement :"_s, u"Siège"_s, u"Agence"_s, u"Depuis le 01/01/2020"_s, u"Total établissement"_s,
          u"Total Général"_s, u"Cabinet Durand"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    // The amounts have their thousands grouped and their cents, as everywhere else.
    EXPECT_TRUE(texte.contains(QRegularExpression(u"\\b\\d{1,3}(?: \\d{3})+,\\d{2}\\b"_s)))
        << texte.toStdString();
    // An ungrouped 1234,56 would match here; 1 234,56 does not, because its last run of digits
    // before the comma has three.
    EXPECT_FALSE(texte.contains(QRegularExpression(u"\\b\\d{4,},\\d{2}\\b"_s))) << texte.toStdString();

    // An establishment with nothing to pay fails as early as Charger, so Imprimer is not reached.
    auto vide = Params(int(Etab3));
    TFormEtatPaiements g;
    g.Initialiser(vide.get(), {}, nullptr);
    EXPECT_THROW(g.Charger(), ERienAImprimerException);
}

// The export carries what the report prints: each row's net pay (split by month over several months),
// dates as the report shows them, and the rows of the report in its order.
TEST_F(EtatPaiements, TheExportCarriesTheNetPayTheReportPrints)
{
    using namespace TMoteurEditions;
    struct TCas
    {
        TDateTime Deb, Fin;
        QString Fichier;
        // Titles of the month columns expected in the file; empty when the period is a single
        // month, which has no split.
        QStringList Mois;
    };
    const TCas cas[] = {
        {EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29), u"Etat des paiements (D01 02.2024).csv"_s, {}},
        {EncodeDate(2024, 1, 1),
         EncodeDate(2024, 3, 31),
         u"Etat des paiements (D01 01-03.2024).csv"_s,
         {u"01/2024"_s, u"02/2024"_s, u"03/2024"_s}},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Fichier.toStdString());
        auto p = Params(0, c.Deb, c.Fin);
        p->SetFormat(TParamsEditionGen::fExportCSV);
        p->SetCheminExport(FDossier.path());
        GenererEditions({eEtatPaiements}, *p, {}, {}, nullptr);
        QFile csv(FDossier.filePath(c.Fichier));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        // The text ends with a line break, whose empty last piece must not count as a row.
        const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QStringList entetes{u"Matricule étab."_s,     u"Libellé étab."_s,     u"Matricule salarié"_s,
                            u"Nom salarié"_s,         u"Nom usage salarié"_s, u"Prénom salarié"_s,
                            u"IBAN salarié"_s,        u"BIC salarié"_s,       u"Réglement salarié"_s,
                            u"Date entrée"_s,         u"Date entrée"_s,       u"Date sortie"_s,
                            u"Date début bulletin"_s, u"Date fin bulletin"_s};
        for (const QString &m : c.Mois)
            entetes << u"Net à payer "_s + m;
        entetes << u"Net à payer"_s;
        ASSERT_FALSE(lignes.isEmpty());
        EXPECT_EQ(lignes[0], entetes.join(u';'));

        // The same rows as the report, each with the net it prints; the months add up to it.
        TFormEtatPaiements f;
        // Fresh parameters without the export settings: the table compared with the file is loaded
        // on its own.
        auto q = Params(0, c.Deb, c.Fin);
        f.Initialiser(q.get(), {}, nullptr);
        f.Charger();
        TDataSet &t = *f.GetKbmMemTable();
        ASSERT_EQ(lignes.size(), t.RecordCount() + 1);
        const auto nombre = [](const QString &Texte) {
            return QString(Texte).replace(u',', u'.').toDouble();
        };
        int ligne = 1;
        bool plusieursMois = false;
        // The cursor and the line number advance together, which is what proves that the export
        // keeps the report's order.
        for (t.First(); !t.Eof(); t.Next(), ++ligne) {
            // Empty cells are kept here, since the checks below find their columns by position.
            const QStringList v = lignes[ligne].split(u';');
            ASSERT_EQ(v.size(), entetes.size()) << lignes[ligne].toStdString();
            EXPECT_NEAR(nombre(v.last()), t.FieldByName(u"EED_NET_A_PAYER"_s)->AsFloat(), 1e-6);
            double mois = 0;
            int nonNuls = 0;
            for (int m = 0; m < c.Mois.size(); ++m) {
                // Fourteen fixed columns (0 to 13) come first, so the quarter's months are cells
                // 14 to 16 and the total is cell 17.
                const double n = nombre(v[14 + m]);
                mois += n;
                nonNuls += n != 0;
            }
            plusieursMois = plusieursMois || nonNuls > 1;
            if (!c.Mois.isEmpty()) {
                EXPECT_NEAR(mois, nombre(v.last()), 1e-6) << lignes[ligne].toStdString();
            }
            // Dates as the report prints them; the row spans its payslips.
            const QString entree =
                QDate::fromString(t.FieldByName(u"EED_ACT_ENT"_s)->AsString(), u"yyyyMMdd"_s)
                    .toString(u"dd/MM/yyyy"_s);
            EXPECT_EQ(v[9], entree);
            // Both validity checks are needed: an unreadable start date gives an invalid QDate,
            // which sorts before the valid ones and would pass the comparison below.
            EXPECT_TRUE(QDate::fromString(v[12], u"dd/MM/yyyy"_s).isValid()) << v[12].toStdString();
            EXPECT_TRUE(QDate::fromString(v[13], u"dd/MM/yyyy"_s).isValid()) << v[13].toStdString();
            EXPECT_LE(QDate::fromString(v[12], u"dd/MM/yyyy"_s), QDate::fromString(v[13], u"dd/MM/yyyy"_s));
        }
        // The quarter's rows hold contracts paid in several of its months.
        EXPECT_EQ(plusieursMois, !c.Mois.isEmpty());
    }
}

// The heading names the period asked, not the month of the row that starts a page.
TEST_F(EtatPaiements, TheHeadingNamesThePeriodAsked)
{
    auto p = Params(0, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TFormEtatPaiements f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    f.Imprimer();
    const QString texte = f.Rapport().Texte();
    EXPECT_TRUE(texte.contains(u" De janvier 2024 à mars 2024"_s)) << texte.toStdString();
    // "Mois de" is the wording for a single month, so it must not appear for a quarter.
    EXPECT_FALSE(texte.contains(u"Mois de"_s)) << texte.toStdString();
}
