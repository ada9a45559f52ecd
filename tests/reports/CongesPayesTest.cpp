/*
 * Checks the paid-leave reports on days, on valued leave and on provisions against a test payroll
 * database. The tests build parameters, hand them to a form, load it, then compare its in-memory
 * table, printed text or CSV export with what is expected. The first fixture reads the leave
 * counters back with its own SQL, so those expectations follow the data. The second adds an
 * establishment and its payslip to the dossier, then checks which establishments print and which
 * are named with a reason.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCongesPayes.h"
#include "reports/EditionCpValorise.h"
#include "reports/EditionProvisionCp.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/support/Fichiers.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <tuple>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

// A form is given the address of its parameters, and Charger and Imprimer take none afterwards, so
// a test must keep the object returned by ParamsCp alive as long as the form built from it.
class CongesPayes : public DonneesEditions::AvecDonneesPaie
{
protected:
    void TearDown() override { ListeIntegrationQR::Vider(); }

    // An establishment of 0 means the whole dossier. The default period is the closing month that
    // JoursSQL reads, so a test that changes it cannot compare with that query.
    std::unique_ptr<TParamsEditionCp> ParamsCp(int IdEtab = 0, TDateTime Deb = EncodeDate(2024, 2, 1),
                                               TDateTime Fin = EncodeDate(2024, 2, 29))
    {
        return std::make_unique<TParamsEditionCp>(D().Dossier->Base(), D().Commune->Base(),
                                                  D().Superviseur->Base(), FDossier.path(), FDossier.path(),
                                                  FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
                                                  u"Boulangerie Martin"_s, TPeriode(Deb, Fin), IdEtab);
    }

    // Initialiser must come before Charger. A selection without rows throws
    // ERienAImprimerException out of Charger, and the unique_ptr then frees the form.
    template<class TForm = TFormEditionCP>
    std::unique_ptr<TForm> Charger(TParamsEditionCp &P)
    {
        auto f = std::make_unique<TForm>();
        f->Initialiser(&P, {}, nullptr);
        f->Charger();
        return f;
    }

    // The days of a contract's counter in the closing month, as the payslip holds them.
    std::pair<double, double> JoursSQL(qint64 Ctt, int Rubrique)
    {
        // The month is written into the query, so this answers for February 2024 whatever period
        // the report was given. Contract A can return several rows, but they carry the same
        // counters, hence reading the first is enough.
        auto q = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT l.LB_R_MT_1, l.LB_R_MT_2 FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = "
            "l.BUL_ID WHERE b.CTT_ID = :CTT AND b.BUL_DATE_DEB LIKE '202402%' AND l.RUB_ID = :RUB"_s,
            {{u"CTT"_s, Ctt}, {u"RUB"_s, Rubrique}});
        if (q->Eof())
            return {0, 0};
        return {q->Fields(0)->AsFloat(), q->Fields(1)->AsFloat()};
    }
};

// Reads an empty field as 0 so that it compares equal to the pair of zeros JoursSQL gives for a
// missing line. A test that must tell empty from zero has to call IsNull itself.
double Jours(TDataSet &T, const QString &Champ)
{
    return T.FieldByName(Champ)->IsNull() ? 0 : T.FieldByName(Champ)->AsCurrency().ToDouble();
}

} // namespace

TEST_F(CongesPayes, OneRowPerContractWithTheClosingMonthsCounters)
{
    auto p = ParamsCp();
    auto f = Charger(*p);
    TDataSet &t = *f->GetKbmMemTable();
    // Contract A's payslip and its regularisation carry the same counters: one row.
    ASSERT_EQ(t.RecordCount(), 3);
    for (qint64 ctt : {D().ContratA, D().ContratB, ContratC}) {
        ASSERT_TRUE(t.Locate(u"CttId"_s, ctt)) << ctt;
        // Pairs a payslip rubrique with the prefix of three table fields: 9953 and CpN lead to
        // CpNAcquis, CpNPris and CpNSolde.
        const struct
        {
            int Rubrique;
            const char16_t *Champ;
        } compteurs[] = {{9973, u"CpEnCours"}, {9953, u"CpN"}, {9963, u"CpNM1"}};
        for (const auto &c : compteurs) {
            const auto [acquis, pris] = JoursSQL(ctt, c.Rubrique);
            const QString champ = QString::fromUtf16(c.Champ);
            EXPECT_DOUBLE_EQ(Jours(t, champ + u"Acquis"_s), acquis) << ctt << c.Rubrique;
            EXPECT_DOUBLE_EQ(Jours(t, champ + u"Pris"_s), pris) << ctt << c.Rubrique;
            EXPECT_DOUBLE_EQ(Jours(t, champ + u"Solde"_s), acquis - pris) << ctt << c.Rubrique;
        }
    }
    // Every other contract has no N-1 line: its N-1 fields stay empty.
    ASSERT_TRUE(t.Locate(u"CttId"_s, D().ContratA % 2 ? D().ContratA : D().ContratB));
    // The row chosen above is that of contract A when its id is odd, else that of contract B.
    // IsNull is tested directly because Jours would return 0 for an empty field and for a real
    // zero alike.
    EXPECT_TRUE(t.FieldByName(u"CpNM1Acquis"_s)->IsNull());
    EXPECT_EQ(t.FieldByName(u"EtabMatricule"_s)->AsString(), u"E1"_s);
    EXPECT_EQ(t.FieldByName(u"SalNom"_s)->AsString(), u"DUPONT"_s);
    EXPECT_FALSE(t.FieldByName(u"PeriodeEnCours"_s)->AsString().isEmpty());
    // Sorted on the establishment, the employee, the contract.
    t.First();
    EXPECT_EQ(t.FieldByName(u"CttId"_s)->AsLargeInt(), D().ContratA);
    t.Last();
    EXPECT_EQ(t.FieldByName(u"EtabMatricule"_s)->AsString(), u"E2"_s);
}

TEST_F(CongesPayes, ModesFiltersAndSortChooseTheRows)
{
    // N-1 only: the contracts with N-1 days.
    auto nm1 = ParamsCp();
    // In this data the N-1 lines belong to contracts with an even id, so the parity of the id
    // tells whether a row should be here.
    nm1->SetPeriodeCp(teCmNM1);
    auto f = Charger(*nm1);
    for (TDataSet &t = *f->GetKbmMemTable(); !t.Eof(); t.Next())
        EXPECT_EQ(t.FieldByName(u"CttId"_s)->AsLargeInt() % 2, 0);

    // A category (holding a quote) that only the second establishment's contract has: the first
    // establishment adds nothing and does not stop the second.
    auto categ = ParamsCp();
    categ->Categories().Selectionner(u"A'B"_s);
    auto g = Charger(*categ);
    ASSERT_EQ(g->GetKbmMemTable()->RecordCount(), 1);
    EXPECT_EQ(g->GetKbmMemTable()->FieldByName(u"CttId"_s)->AsLargeInt(), ContratC);
    // The provisions read their contracts with the employee, the establishment and the month's
    // payslips joined: the filter stays the contract's.
    auto provisions = Charger<TFormEditionProvisionCP>(*categ);
    // The same parameter object serves a second form, with the selection made above still in it.
    // One row again: the joined tables must neither multiply the contract nor let others through.
    ASSERT_EQ(provisions->GetKbmMemTable()->RecordCount(), 1);
    EXPECT_EQ(provisions->GetKbmMemTable()->FieldByName(u"CttId"_s)->AsLargeInt(), ContratC);

    auto tri = ParamsCp();
    tri->SetCritereTri(TParamsEditionGen::ctEtab);
    tri->SetOrdreTri(TParamsEditionGen::otDecroissant);
    auto h = Charger(*tri);
    h->GetKbmMemTable()->First();
    EXPECT_EQ(h->GetKbmMemTable()->FieldByName(u"EtabMatricule"_s)->AsString(), u"E2"_s);

    // A closing month without payslip, or an establishment without contract: nothing to print.
    auto juin = ParamsCp(0, EncodeDate(2023, 6, 1), EncodeDate(2023, 6, 30));
    // The exception leaves Charger, so an empty report is refused before printing starts.
    EXPECT_THROW(Charger(*juin), ERienAImprimerException);
    auto e3 = ParamsCp(int(Etab3));
    EXPECT_THROW(Charger(*e3), ERienAImprimerException);
}

TEST_F(CongesPayes, EachModePrintsItsTitleAndLines)
{
    const struct
    {
        TPeriodeCp Mode;
        const char16_t *Titre;
    } cas[] = {
        {teCmSolde, u"Edition du solde de jours de congés payés"},
        {teCmDetail, u"Edition détaillée des jours de congés payés"},
        {teCmNM1, u"Edition des jours de congés payés sur N-1"},
    };
    for (const auto &c : cas) {
        auto p = ParamsCp();
        p->SetPeriodeCp(c.Mode);
        auto f = Charger(*p);
        f->Imprimer();
        const QString texte = f->Rapport().Texte();
        EXPECT_EQ(f->Rapport().Titre(), QString::fromUtf16(c.Titre));
        EXPECT_EQ(f->Rapport().LargeurPapier(), 2100);
        TDataSet &t = *f->GetKbmMemTable();
        t.First();
        const QString mois =
            t.FieldByName(c.Mode == teCmNM1 ? u"PeriodeNM1"_s : u"PeriodeEnCours"_s)->AsString();
        for (const QString &attendu :
             {u"Mois de "_s + mois, u"D01 - Boulangerie Martin"_s, u"Etablissement :"_s, u"00042"_s,
              u"Acquis"_s, u"Solde"_s, u"Cabinet Durand"_s, u"Page - 1"_s})
            EXPECT_TRUE(texte.contains(attendu)) << c.Mode << attendu.toStdString();
        // The detailed mode lists each period and totals the employee.
        EXPECT_EQ(texte.contains(u"Total"_s), c.Mode == teCmDetail) << c.Mode;
        // Comparing two booleans checks both sides at once: the word must be there in the detailed
        // mode and absent in the balance and N-1 modes.
        EXPECT_EQ(texte.contains(u"Période"_s), c.Mode == teCmDetail) << c.Mode;
        // An empty PeriodeN would be found in whatever text is printed and fail the two other
        // modes, so the label must be filled there too.
        EXPECT_EQ(texte.contains(t.FieldByName(u"PeriodeN"_s)->AsString()), c.Mode == teCmDetail) << c.Mode;
    }
}

TEST_F(CongesPayes, TheEngineExportsTheRowsUnderTheirLabels)
{
    using namespace TMoteurEditions;
    auto p = ParamsCp();
    QString titre;
    TitreDocument() = [](TParamsEditionGen &, const QString &Code, const QString &Nom) {
        return Code + u" "_s + Nom;
    };
    // Takes the place of the preview display and keeps the title in a local captured by reference.
    // GenererEditionsCp must call it before returning, as the check that follows relies on it.
    TPrevisualisationEditions::Afficheur() = [&](TPrevisualisationEditions &Prev,
                                                 const std::vector<std::shared_ptr<TRapport>> &) {
        titre = Prev.TitreEtat;
    };
    GenererEditionsCp({eCongesPayes}, *p, {}, {}, nullptr);
    EXPECT_EQ(titre, u"PECP Jours de congés payés"_s);

    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    {
        // Under the usual umask, where a file left to it is readable by all: names and pay stay the
        // user's.
        const TestSupport::TUmask umask(022);
        GenererEditionsCp({eCongesPayes}, *p, {}, {}, nullptr);
    }
    QFile csv(FDossier.filePath(u"Jours de congés payés (D01 02.2024).csv"_s));
    // A file created with mode 0666 under mask 022 ends up 0644. Finding 0600 therefore shows that
    // the export restricts the rights itself.
    EXPECT_EQ(TestSupport::ModeFichier(csv.fileName()), 0600);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(lignes[0], u"Matricule étab.;Etablissement;Matricule;Nom;Prenom;Catégorie;Cp acquis en cours;"
                         "Cp pris en cours;Solde cp en cours;Cp acquis N;Cp pris N;Solde cp N;Cp acquis N-1;"
                         "Cp pris N-1;Solde cp N-1;Periode en cours;Periode N;Periode N-1"_s);
    EXPECT_TRUE(lignes[1].startsWith(u"E1;Siège;00042;DUPONT;Jean;"_s)) << lignes[1].toStdString();
}

namespace {

// Establishments the paid-leave reports leave out: E4, whose February payslip carries no leave counter,
// and E2, whose contract has no N-1 days, beside the dossier's E1 and E2 with their counters.
class CongesPayesNonImprimes : public DonneesEditions::AvecDonneesPaie
{
protected:
    // Runs once before the tests of this class, on the data the base class prepares, so the base
    // call comes first. The additions form a chain of establishment, contract, payslip and line,
    // where each insert needs the id of the one before.
    static void SetUpTestSuite()
    {
        AvecDonneesPaie::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E4', 'Atelier')"_s);
        // Read at once, because the next insert replaces the last id.
        Etab4 = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (%1, %2, "
                         "'20230101')"_s.arg(FDonnees->Salarie)
                             .arg(Etab4));
        const qint64 ctt = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES "
                         "(%1, '20240201', '20240229', '20240229')"_s.arg(ctt));
        // The id is taken while the argument is built, before this insert runs, so it is still the
        // payslip's. Rubrique 100 is none of the counters 9973, 9953 and 9963, which leaves E4
        // with a payslip but no counter.
        dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3) "
                         "VALUES (%1, 100, 151.67, 12, 1820)"_s.arg(dossier.DernierIdInsere()));
        // The join finds the lines through their payslip, but the delete names l alone, so the
        // payslips of contract C and its other lines stay. E2 then prints in the balance mode and
        // is left out in the N-1 mode.
        dossier.Executer(u"DELETE l FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = l.BUL_ID "
                         "WHERE b.CTT_ID = %1 AND l.RUB_ID = 9963"_s.arg(ContratC));
    }
    void TearDown() override { ListeIntegrationQR::Vider(); }

    std::unique_ptr<TParamsEditionCp> ParamsCp(int IdEtab = 0)
    {
        return std::make_unique<TParamsEditionCp>(
            D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
            FDossier.path(), FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
            u"Boulangerie Martin"_s, TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)), IdEtab);
    }

    // The printed text of one of the three reports.
    template<class TForm>
    static QString Imprimer(TParamsEditionCp &P)
    {
        // Being static, this member fits the plain function pointer stored in the test's table of
        // reports. The text is returned by value, so it outlives the form.
        TForm f;
        f.Initialiser(&P, {}, nullptr);
        f.Charger();
        f.Imprimer();
        return f.Rapport().Texte();
    }

    static inline qint64 Etab4 = 0;
};

} // namespace

TEST_F(CongesPayesNonImprimes, EveryEstablishmentWithPayslipsPrintsOrIsNamedWithItsReason)
{
    const QString compteurs = u"aucun compteur de congés payés sur les bulletins de février 2024"_s;
    const QString filtres = u"non sélectionné dans les filtres de l'édition"_s;
    const QString categories = u"aucun salarié des catégories ou services choisis"_s;
    const QString nm1 = u"aucun jour de congés acquis ou pris sur la période N-1"_s;
    using TImprimer = QString (*)(TParamsEditionCp &);
    const struct
    {
        const char *Edition;
        TImprimer Imprimer;
        // The provisions give a row to every contract with a payslip line, counters or not.
        bool LigneSansCompteur;
    } editions[] = {
        {"jours", &Imprimer<TFormEditionCP>, false},
        {"valorisation", &Imprimer<TFormEditionCPValorises>, false},
        {"provisions", &Imprimer<TFormEditionProvisionCP>, true},
    };
    const struct
    {
        const char *Cas;
        int Etab;
        QString Categorie;
        TPeriodeCp Mode;
        // Per establishment: empty when it prints, else the reason the report gives.
        QString E1, E2, E4;
    } cas[] = {
        {"tout le dossier", 0, {}, teCmSolde, {}, {}, compteurs},
        // The dashboard's paid-leave reports start on the grid row's establishment.
        {"établissement de la ligne", int(Etab2), {}, teCmSolde, filtres, {}, filtres},
        {"catégorie du seul E2", 0, u"A'B"_s, teCmSolde, categories, {}, categories},
        {"N-1 uniquement", 0, {}, teCmNM1, {}, nm1, compteurs},
    };
    for (const auto &e : editions)
        for (const auto &c : cas) {
            auto p = ParamsCp(c.Etab);
            p->SetPeriodeCp(c.Mode);
            if (!c.Categorie.isEmpty())
                p->Categories().Selectionner(c.Categorie);
            const QString texte = e.Imprimer(*p);
            const auto contexte = [&] { return std::string(e.Edition) + ", " + c.Cas; };
            bool omission = false;
            for (const auto &[matricule, libelle, raison] :
                 {std::tuple{u"E1"_s, u"Siège"_s, c.E1}, std::tuple{u"E2"_s, u"Agence"_s, c.E2},
                  std::tuple{u"E4"_s, u"Atelier"_s, c.E4}}) {
                // In the N-1 mode E1 prints when one of its contracts has N-1 days.
                if (c.Mode == teCmNM1 && matricule == u"E1"_s)
                    continue;
                QString attendu = raison;
                // The cases are written for reports that need a counter. For the provisions, the
                // missing counter of E4 becomes no reason at all in the balance mode, so E4 must
                // print, and the N-1 reason in the N-1 mode. The filter and category reasons stay
                // the same for the three reports.
                if (e.LigneSansCompteur && raison == compteurs)
                    attendu = c.Mode == teCmNM1 ? nm1 : QString();
                // Becomes true once one establishment is expected to be missing. Skipping E1 in
                // the N-1 mode does not affect it, as E2 is missing there in the three reports.
                omission = omission || !attendu.isEmpty();
                // A printed establishment heads its pages; one left out is named under the last.
                if (attendu.isEmpty())
                    EXPECT_TRUE(texte.contains(u"Etablissement :\n%1 %2\n"_s.arg(matricule, libelle)))
                        << contexte() << " " << matricule.toStdString();
                else
                    EXPECT_TRUE(texte.contains(u"%1 %2 : %3"_s.arg(matricule, libelle, attendu)))
                        << contexte() << " " << matricule.toStdString() << "\n"
                        << texte.toStdString();
            }
            // The heading must appear exactly when something is listed. For the whole dossier, the
            // days report leaves E4 out and shows it, while the provisions print the three
            // establishments and must not.
            EXPECT_EQ(texte.contains(u"Etablissements non imprimés :"_s), omission) << contexte();
        }
}

TEST_F(CongesPayesNonImprimes, AReportWithNothingToPrintSaysWhy)
{
    // E4 alone: its payslip has no counter.
    auto e4 = ParamsCp(int(Etab4));
    try {
        Imprimer<TFormEditionCP>(*e4);
        ADD_FAILURE() << "E4 printed";
    } catch (const ERienAImprimerException &e) {
        // The chosen establishment has a payslip, so the message starts straight with the list: E1
        // first, refused by the filter, and E4 last with its own reason.
        EXPECT_TRUE(e.Message().startsWith(u"établissements non imprimés : E1 Siège (non sélectionné"_s))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(
            u"E4 Atelier (aucun compteur de congés payés sur les bulletins de février 2024)."_s))
            << e.Message().toStdString();
    }
    // E3, without any contract, leaves every establishment with payslips out.
    auto e3 = ParamsCp(int(Etab3));
    try {
        Imprimer<TFormEditionCP>(*e3);
        ADD_FAILURE() << "E3 printed";
    } catch (const ERienAImprimerException &e) {
        // Here the choice holds no payslip at all, so that general reason precedes the list,
        // separated by a semicolon.
        EXPECT_TRUE(
            e.Message().startsWith(u"aucun bulletin de salaire de février 2024 dans les établissements "
                                   "choisis ; établissements non imprimés : E1 Siège (non sélectionné"_s))
            << e.Message().toStdString();
    }
}
