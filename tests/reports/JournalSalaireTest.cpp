#include "base/ListeEnregistrement.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionJournalSalaire.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/support/Fichiers.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class JournalSalaire : public DonneesEditions::AvecDonneesPaie
{
protected:
    void TearDown() override { ListeIntegrationQR::Vider(); }
};

// A woman whose contract in the first establishment ended in December 2023, paid that month and never
// after: the journal of a later month has no block for her, December's has.
class JournalSalaireContratTermine : public JournalSalaire
{
protected:
    static void SetUpTestSuite()
    {
        JournalSalaire::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        dossier.Executer(
            u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR) VALUES "
            "('00046', 'LEROY', 'Anne', '2900575123458')"_s);
        dossier.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "
                         "(%1, %2, '20200101', '20231231')"_s.arg(dossier.DernierIdInsere())
                             .arg(FDonnees->Etab));
        Termine = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES "
                         "(%1, '20231201', '20231231', '20231231')"_s.arg(Termine));
        dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3) "
                         "VALUES (%1, 100, 151.67, 12, 1820)"_s.arg(dossier.DernierIdInsere()));
    }

    // The contracts of the report's rows and its printed text.
    struct TJournalImprime
    {
        QSet<qint64> Contrats;
        QString Texte;
    };
    TJournalImprime Imprimer(TDateTime Deb, TDateTime Fin)
    {
        auto p = Params(int(D().Etab), Deb, Fin);
        TFormJournalSalaire f;
        f.Initialiser(p.get(), {}, nullptr);
        f.Charger();
        TJournalImprime j;
        TDataSet *t = f.GetKbmMemTable();
        for (t->First(); !t->Eof(); t->Next())
            j.Contrats.insert(t->FieldByName(u"CTT_ID"_s)->AsLargeInt());
        f.Imprimer();
        j.Texte = f.Rapport().Texte();
        return j;
    }

    static inline qint64 Termine = 0;
};

} // namespace

TEST_F(JournalSalaire, EachContractsCellsAreItsPrintableLinesOfThePeriod)
{
    auto p = Params();
    TJournalSalaire journal(*p);
    EXPECT_EQ(journal.LibellePeriode(), u" Mois : février 2024"_s);
    for (qint64 ctt : {D().ContratA, D().ContratB, ContratC}) {
        const TGrilleJournal g = journal.Contrat(int(ctt)).Grille;
        const auto cell = [&g](int L, int C) { return g[L - 1][C - 1].ToDouble(); };
        EXPECT_NEAR(cell(1, 2), SommeSQL(ctt, u"LB_R_MT_3"_s, 100, 119), 1e-6) << ctt;
        EXPECT_NEAR(cell(1, 4), SommeSQL(ctt, u"LB_R_MT_3"_s, 120, 1999), 1e-6) << ctt;
        EXPECT_NEAR(cell(1, 9), SommeSQL(ctt, u"LB_R_MT_3"_s, 5100, 5100), 1e-6) << ctt;
        EXPECT_NEAR(cell(1, 13), SommeSQL(ctt, u"LB_R_MT_7"_s, 9950, 9950), 1e-6) << ctt;
        EXPECT_NEAR(cell(3, 9), SommeSQL(ctt, u"LB_R_MT_3"_s, 4500, 4899), 1e-6) << ctt;
        EXPECT_NEAR(cell(3, 13), SommeSQL(ctt, u"LB_R_MT_3"_s, 5000, 5000), 1e-6) << ctt;
        EXPECT_NEAR(cell(4, 9), SommeSQL(ctt, u"LB_R_MT_6"_s, 4500, 4899), 1e-6) << ctt;
        EXPECT_NE(cell(1, 2), 0);
        // The bases line's health column holds the contribution's base (one rubrique in the range here),
        // its amount stays on the deductions line; every deduction of the demo's payslips has its column,
        // so that the employee's line adds up to "Total Retenues".
        EXPECT_NEAR(cell(2, 9), SommeSQL(ctt, u"LB_R_MT_1"_s, 4800, 4899), 1e-6) << ctt;
        EXPECT_NE(cell(2, 9), 0) << ctt;
        EXPECT_NE(cell(2, 9), cell(3, 9)) << ctt;
        EXPECT_NE(cell(3, 4), 0) << ctt;
        double retenues = 0;
        for (int c = 1; c <= 12; ++c)
            retenues += cell(3, c);
        EXPECT_NEAR(retenues, cell(3, 13), 1e-6) << ctt;
        // The gross subject to social security, whole and up to the ceiling (every payslip's gross is
        // below it): the gross of the pay lines.
        const double brut = cell(1, 2) + cell(1, 3) + cell(1, 4);
        EXPECT_NE(brut, 0) << ctt;
        EXPECT_NEAR(cell(2, 1), brut, 1e-6) << ctt;
        EXPECT_NEAR(cell(2, 2), brut, 1e-6) << ctt;
    }
    // Contract A's February: its payslip and the regularisation of March summed.
    const TContratJournal a = journal.Contrat(int(D().ContratA));
    EXPECT_EQ(a.Grille[0][1].ToDouble(), 2100);
    EXPECT_EQ(a.Matricule, u"00042"_s);
    EXPECT_EQ(a.NomPrenom, u"DUPONT Jean"_s);
    EXPECT_EQ(a.NumSecu, u"1 80 03 75 123 456"_s);
    EXPECT_EQ(a.DateEntree, u"01/01/2020"_s);
    EXPECT_EQ(a.DateSortie, QString());
    // February's pay of 2000 and bonus 300 and the regularisation's 100: social security on 2300 and
    // on 100, 0.40 % (9.20 + 0.40) on the whole and 6.90 % (158.70 + 6.90) up to the ceiling.
    EXPECT_EQ(a.Grille[1][0].ToDouble(), 2400);
    EXPECT_EQ(a.Grille[1][1].ToDouble(), 2400);
    EXPECT_EQ(a.Grille[2][0].ToDouble(), 9.6);
    EXPECT_EQ(a.Grille[2][1].ToDouble(), 165.6);
    // Rubrique 9000 is not printable: its net is not the net to pay.
    EXPECT_NE(a.Grille[0][12].ToDouble(), SommeSQL(D().ContratA, u"LB_R_MT_3"_s, 9000, 9000));

    // The men and women the journal prints under the establishment: the woman who left it long ago,
    // without payslip, is not among them; no number counts neither.
    int hommes = 0, femmes = 0;
    journal.CompterHommesFemmes(int(D().Etab), hommes, femmes);
    EXPECT_EQ(hommes, 1);
    EXPECT_EQ(femmes, 0);
}

TEST_F(JournalSalaire, TheReportTotalsEachEstablishment)
{
    auto p = Params();
    TFormJournalSalaire f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    // One row per payslip of the period: February's, not March's.
    EXPECT_EQ(f.GetKbmMemTable()->RecordCount(), 4);
    f.Imprimer();
    ASSERT_GE(f.Rapport().NbPages(), 2);
    EXPECT_EQ(f.Rapport().LargeurPapier(), 2970);
    EXPECT_EQ(f.Rapport().Titre(), u"Journal des salaires - Détail"_s);
    const QString texte = f.Rapport().Texte();
    for (const QString &attendu :
         {u"D01 - Boulangerie Martin"_s, u"Journal des salaires"_s, u" Mois : février 2024"_s,
          u"Etablissement :"_s, u"E1 Siège"_s, u"E2 Agence"_s, u"Retenues salariales"_s, u"Net à Payer"_s,
          u"Num. Sécu"_s, u"1 80 03 75 123 456"_s, u"Total établissement"_s, u"Hommes 1"_s, u"Femmes 0"_s,
          u"Total 1"_s, u"Cabinet Durand"_s, u"Page - 2"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    // Each establishment's footer counts the employees printed under it: one man in each.
    EXPECT_EQ(texte.count(u"Hommes 1"_s), 2);
    EXPECT_FALSE(texte.contains(u"Total 2"_s));
    EXPECT_FALSE(texte.contains(u"Femmes 1"_s));
    // The last establishment has one contract: its totals are that contract's cells.
    TJournalSalaire journal(*p);
    EXPECT_EQ(f.Cumul(), journal.Contrat(int(ContratC)).Grille);
}

TEST_F(JournalSalaire, AContractWithoutPayslipInThePeriodHasBlankCells)
{
    auto p = Params(0, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
    TJournalSalaire journal(*p);
    const TContratJournal b = journal.Contrat(int(D().ContratB));
    EXPECT_EQ(b.Grille, TGrilleJournal{});
    EXPECT_EQ(b.Matricule, u"00042"_s);
    TFormJournalSalaire f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    f.Imprimer();
    EXPECT_TRUE(f.Rapport().Texte().contains(u" Mois : mars 2024"_s));

    // An establishment without payslip has nothing to print.
    auto vide = Params(int(Etab3));
    TFormJournalSalaire g;
    g.Initialiser(vide.get(), {}, nullptr);
    EXPECT_THROW(g.Charger(), ERienAImprimerException);
}

TEST_F(JournalSalaireContratTermine, OnlyTheContractsPaidInThePeriodPrint)
{
    const TJournalImprime fevrier = Imprimer(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29));
    EXPECT_FALSE(fevrier.Contrats.contains(Termine));
    EXPECT_TRUE(fevrier.Contrats.contains(D().ContratA));
    EXPECT_FALSE(fevrier.Texte.contains(u"LEROY Anne"_s));
    // The footer counts the employees printed above it, not the woman who left in December.
    EXPECT_TRUE(fevrier.Texte.contains(u"Femmes 0"_s));
    const auto p = Params(int(D().Etab));
    TJournalSalaire journal(*p);
    int hommes = 0, femmes = 0;
    journal.CompterHommesFemmes(int(D().Etab), hommes, femmes);
    EXPECT_EQ(femmes, 0);

    // December, when she was paid: her block and her count.
    const TJournalImprime decembre = Imprimer(EncodeDate(2023, 12, 1), EncodeDate(2023, 12, 31));
    EXPECT_TRUE(decembre.Contrats.contains(Termine));
    EXPECT_TRUE(decembre.Texte.contains(u"LEROY Anne"_s));
    EXPECT_TRUE(decembre.Texte.contains(u"Femmes 1"_s));
}

TEST_F(JournalSalaire, TheEngineExportsOneLinePerContractUnderTheHeadings)
{
    using namespace TMoteurEditions;
    auto p = Params(int(D().Etab));
    QString titre;
    TitreDocument() = [](TParamsEditionGen &, const QString &Code, const QString &Nom) {
        return Code + u" "_s + Nom;
    };
    TPrevisualisationEditions::Afficheur() = [&](TPrevisualisationEditions &Prev,
                                                 const std::vector<std::shared_ptr<TRapport>> &Rapports) {
        titre = Prev.TitreEtat;
        EXPECT_EQ(Rapports.size(), 1u);
    };
    GenererEditions({eJournalSalaire}, *p, {}, {}, nullptr);
    EXPECT_EQ(titre, u"PEJS Journal des salaires"_s);

    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    GenererEditions({eJournalSalaire}, *p, {}, {}, nullptr);
    QFile csv(FDossier.filePath(u"Journal des salaires (D01 02.2024).csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The selected establishment's two contracts.
    ASSERT_EQ(lignes.size(), 3);
    const QStringList entetes = lignes[0].split(u';');
    EXPECT_EQ(entetes.size(), 8 - 1 + 51);
    EXPECT_EQ(entetes.mid(0, 8),
              QStringList({u"Matricule étab."_s, u"Etablissement"_s, u"Matricule"_s, u"Nom"_s, u"Num. Sécu"_s,
                           u"Date d'entrée"_s, u"Date de sortie"_s, u"Heures"_s}));
    EXPECT_TRUE(entetes.contains(u"Bases Brut SS"_s));
    EXPECT_TRUE(entetes.contains(u"Bases Prev. C"_s));
    EXPECT_FALSE(lignes[0].contains(u"  "_s)) << lignes[0].toStdString();
    EXPECT_TRUE(entetes.contains(u"Retenues patronales Total Retenues"_s));
    EXPECT_TRUE(lignes[1].startsWith(u"E1;Siège;00042;DUPONT Jean;1 80 03 75 123 456;01/01/2020;;"_s));
}
