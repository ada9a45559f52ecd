/*
 * Drives TInternalGestionDsnCom through its calls for dossier 5 and compares the outcome with what
 * the DSN service reads back. Most cases share a fixture whose ModuleDsnEssai stores a February
 * 2024 declaration in a MariaDB base; two remuneration cases use an in-memory service instead.
 * Windows, warnings and choices are function members of the facade, so a test replaces them with
 * lambdas that record what they receive. Those lambdas must be set before the call that would open
 * the real window. The facade keeps one environment per dossier id, so calls within one test build
 * on the state left by the earlier ones.
 */
#include "app/dsn/GestionDsnCom.h"
#include "app/dsn/ClientEditionDsn.h"
#include "bridge/service/ServiceQelPaieMemoire.h"
#include "dsn/activite/FormSaisieActivitePartielle.h"
#include "dsn/cache/CacheQelPaie.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/app/dsn/ModuleDsnEssai.h"
#include "tests/core/SuperviseurEssai.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"

#include <QApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The current row of the payroll events as the stoppage check reads it.
std::unique_ptr<TDataSet> Evenement(const QString &Code, const QString &Djtp, const QString &Fin)
{
    // The columns are defined before Open because they give the set its structure; all three are
    // text, so the dates travel as strings such as 20240210.
    auto ds = std::make_unique<TDataSet>();
    for (const char16_t *c : {u"ET_CODE", u"EVTS_DATE_DERNIER_JOUR_TRAVAIL", u"EVTS_DATE_FIN"})
        ds->FieldDefs().Add(QString::fromUtf16(c), ftString, 20);
    ds->Open();
    ds->Append();
    // Positions 0, 1 and 2 follow the order of the names in the loop above; reordering that list
    // would put the values in the wrong columns.
    ds->Fields(0)->SetAsString(Code);
    ds->Fields(1)->SetAsString(Djtp);
    ds->Fields(2)->SetAsString(Fin);
    ds->Post();
    // After Post the appended row stays current, which is the row the check reads.
    return ds;
}

// Runs Action and returns the text of the Exception it throws, or an empty string when it throws
// none. Comparing the result with a non-empty text therefore proves both that the call failed and
// why. An exception of an unrelated type is not caught here and fails the test by itself.
QString Message(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

// Gives each test a new declaration in the base and a facade connected to it. No environment is
// open at the start: the first facade call that needs dossier 5 creates it.
class GestionDsnCom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server requirement comes first, since Creer writes to the base at once.
        QEL_EXIGER_SERVEUR_MARIADB(dsn.FBase);
        dsn.Creer();
        dsn.Configurer(com);
    }

    // A stoppage declared in the declaration DsnId.
    void Arret(qint64 DsnId, const QString &Motif, TDateTime Djtp = 0, TDateTime FinPrev = 0)
    {
        // The employee id is fixed at 1000, one of the two employees that the test declaration
        // already names. A date left at its default of 0 stands for no date, which is enough for
        // the tests that look at the reason alone.
        TDeclarationArretTravail a;
        a.SetDsnId(DsnId);
        a.SetSalarieId(1000);
        a.SetMotifDeb(Motif);
        a.SetDateDjtp(Djtp);
        a.SetDateFinPrev(FinPrev);
        dsn.Service().Stocker(a);
    }
    // A copy of the test declaration for another month (same establishment), with the given employees.
    qint64 Declaration(int Annee, int Mois, const QList<qint64> &Salaries)
    {
        // Starting from the stored declaration keeps its establishment, so the copy belongs to the
        // same fiscal calendar and differs by its month.
        auto d = dsn.Service().RecupDsnDossier(dsn.DsnId());
        TDsnDossier copie(d.get());
        copie.SetDateMois(DateSerial::EncodeDate(Annee, Mois, 1));
        // The declaration is stored before its employees because each of them is linked through
        // copie.Id().
        dsn.Service().Stocker(copie);
        for (qint64 s : Salaries) {
            TDeclarationSalarie sal;
            sal.SetDsnId(copie.Id());
            sal.SetSalarieId(s);
            dsn.Service().Stocker(sal);
        }
        return copie.Id();
    }

    // Year and month as yyyymm, matching the month of the declaration made by Creer.
    const QString P = u"202402"_s;
    // Declared before com and so destroyed after it: the base is still there while the facade
    // releases its environments.
    ModuleDsnEssai dsn;
    TInternalGestionDsnCom com;
};

} // namespace

TEST_F(GestionDsnCom, OneEnvironmentPerDossierUntilItIsClosed)
{
    // This first call opens the environment of dossier 5, which takes its period from the call.
    com.MajEtatDsn(dsn.Schema(), u"D1"_s, P, 5, dsn.DsnId(), 20);
    TEnvironnementDossier *premier = com.Environnement(5);
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(premier->Periode(), P);
    // The pointer is kept to compare identities: finding the same address after a second call
    // shows that the declaration was not loaded again.
    TDsnDossier *charge = premier->TrouverDsn(dsn.DsnId());

    // Another period later: the same environment, the declaration loaded once.
    com.MajEtatDsn(dsn.Schema(), u"D1"_s, u"202403"_s, 5, dsn.DsnId(), 10);
    EXPECT_EQ(com.Environnement(5), premier);
    // The environment keeps the period it was opened with, 202402, although the second call passed
    // 202403.
    EXPECT_EQ(premier->Periode(), P);
    EXPECT_EQ(premier->TrouverDsn(dsn.DsnId()), charge);
    EXPECT_EQ(dsn.Etat(dsn.DsnId()), 10);

    // Closing drops the environment, so the next call builds a new one that takes its own period,
    // 202403. A caller that needs the period changed has to close the dossier first.
    com.FermerDossier(5);
    EXPECT_EQ(com.Environnement(5), nullptr);
    com.MajEtatDsn(dsn.Schema(), u"D1"_s, u"202403"_s, 5, dsn.DsnId(), 15);
    ASSERT_NE(com.Environnement(5), nullptr);
    EXPECT_EQ(com.Environnement(5)->Periode(), u"202403"_s);
}

TEST_F(GestionDsnCom, StateChangeRefusesWhatIsNoDeclarationState)
{
    // A valid state is stored first, so that the refusal of 25 can be told from a reset: the
    // stored state must still be 30 afterwards.
    com.MajEtatDsn(dsn.Schema(), u"D1"_s, P, 5, dsn.DsnId(), 30);
    EXPECT_EQ(Message([&] { com.MajEtatDsn(dsn.Schema(), u"D1"_s, P, 5, dsn.DsnId(), 25); }),
              u"25 n'est pas un état de DSN correct."_s);
    EXPECT_EQ(dsn.Etat(dsn.DsnId()), 30);
    // The state 10 is valid here, which leaves the unknown id as the one possible reason for the
    // failure.
    EXPECT_EQ(Message([&] { com.MajEtatDsn(dsn.Schema(), u"D1"_s, P, 5, 999999, 10); }),
              u"Aucune DSN trouvée pour l'id 999999"_s);
}

TEST_F(GestionDsnCom, DeletesOnlyAStoredDeclaration)
{
    // Deleting an unknown id raises nothing, unlike a state change on the same id, and leaves the
    // stored declaration in place.
    com.SupprimerDsn(dsn.Schema(), u"D1"_s, P, 5, 999999);
    EXPECT_TRUE(dsn.Service().PresenceDsn(dsn.DsnId()));
    com.SupprimerDsn(dsn.Schema(), u"D1"_s, P, 5, dsn.DsnId());
    EXPECT_FALSE(dsn.Service().PresenceDsn(dsn.DsnId()));
}

TEST_F(GestionDsnCom, ContractLookupAndMissingEnvironment)
{
    // The lookup reports a contract it does not find with a null pointer, not an exception: 5000
    // is in the test declaration, 4999 is not.
    EXPECT_NE(com.RecupDeclarationContratParIndex(dsn.Schema(), u"D1"_s, P, 5000, 5, dsn.DsnId()), nullptr);
    EXPECT_EQ(com.RecupDeclarationContratParIndex(dsn.Schema(), u"D1"_s, P, 4999, 5, dsn.DsnId()), nullptr);
    TInternalGestionDsnCom vide;
    // A factory that returns no environment makes the facade stop with a message before it works
    // on the declaration.
    vide.CreerEnvironnement = [](qint64, const QString &, const QString &, const QString &) {
        return std::unique_ptr<TEnvironnementDossier>();
    };
    EXPECT_EQ(Message([&] { vide.SupprimerDsn(dsn.Schema(), u"D1"_s, P, 5, 1); }),
              u"Ce dossier n'a pas été correctement initialisé."_s);
}

// The counts are those the declaration window shows with its whole tree: errors and warnings, the
// sender's block left out.
TEST_F(GestionDsnCom, ControlCountsErrorsAndWarningsOnly)
{
    // A NIR longer than the norm allows: the control finds at least one error. The fixture's session
    // names no sender: the sender's block is reported empty, and left out of the counts.
    const auto salaries = dsn.Service().RecupDeclarationSalariesParDsnId(dsn.DsnId());
    ASSERT_GT(salaries->Count(), 0);
    TDeclarationSalarie *salarie = salaries->Items(0);
    // The change is saved through the service before the control runs, so that the facade's own
    // environment reads the faulty number from the base.
    salarie->SetNir(u"288000000000842"_s);
    dsn.Service().SauverDeclarationSalarie(*salarie);
    // Starting at -1 shows that both counts are really written: the totals computed below cannot
    // be negative.
    qint64 erreurs = -1, averts = -1;
    com.ObtenirResultCtrl(dsn.Schema(), u"D1"_s, P, 5, dsn.DsnId(), erreurs, averts);
    // Read again after the control, so these are the results it stored and the recount below is
    // independent of the facade.
    const auto resultats = dsn.Service().RecupResultatCtrlsParDsnId(dsn.DsnId());
    qint64 e = 0, a = 0, emetteur = 0;
    for (int i = 0; i < resultats->Count(); ++i) {
        const TResultatCtrl *r = resultats->Items(i);
        // Segments starting with S10. form the sender's block; they are tallied apart so that the
        // recount leaves them out as the facade does.
        if (r->Segment().startsWith(u"S10."_s)) {
            ++emetteur;
            continue;
        }
        // Each comparison adds 1 or 0, so a result of any other type enters neither total.
        e += r->TypeMsg() == TResultatCtrl::Erreur;
        a += r->TypeMsg() == TResultatCtrl::Avertissement;
    }
    // Without at least one sender result, the equality below would hold even if the facade counted
    // that block.
    EXPECT_GT(emetteur, 0);
    EXPECT_GT(erreurs, 0);
    EXPECT_EQ(erreurs, e);
    EXPECT_EQ(averts, a);
    // The cache holds the new results, not the ones read before the control.
    EXPECT_EQ(com.Environnement(5)->Cache()->GetResultatsCtrl(dsn.DsnId())->Count(), resultats->Count());
}

TEST_F(GestionDsnCom, CountsThePeriodsStoppageDeclarations)
{
    // The -1 values prove that the counts are set to 0 even when the call returns false, as it
    // does while no stoppage is stored.
    int at = -1, acc = -1;
    EXPECT_FALSE(com.CompterDsnAt(5, dsn.Schema(), u"D1"_s, P, at, acc));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(acc, 0);
    // Five reasons are stored and the counts come to 2 and 2, so one of the five enters neither
    // count.
    for (const QString &motif : {u"01"_s, u"04"_s, u"06"_s, u"19"_s, u"99"_s})
        Arret(dsn.DsnId(), motif);
    EXPECT_TRUE(com.CompterDsnAt(5, dsn.Schema(), u"D1"_s, P, at, acc));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(acc, 2);
    // Still true, though both counts are 0 for March: the result does not tell whether the
    // requested period has stoppages, so a caller must read the counts.
    EXPECT_TRUE(com.CompterDsnAt(5, dsn.Schema(), u"D1"_s, u"202403"_s, at, acc));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(acc, 0);
}

TEST_F(GestionDsnCom, StoppageDeclarationMatchesItsEvent)
{
    const auto evt = Evenement(u"4"_s, u"20240210"_s, u"20240220"_s);
    // With no stoppage in the declaration there is nothing to contradict the event, and the check
    // answers true.
    EXPECT_TRUE(com.VerifierSiDsnAtCorrect(*evt, 5, dsn.DsnId(), dsn.Schema(), u"D1"_s, P));

    // Reason 01 agrees with event code 4, and both dates equal those of the event, so all three
    // comparisons succeed.
    Arret(dsn.DsnId(), u"01"_s, DateSerial::EncodeDate(2024, 2, 10), DateSerial::EncodeDate(2024, 2, 20));
    EXPECT_TRUE(com.VerifierSiDsnAtCorrect(*evt, 5, dsn.DsnId(), dsn.Schema(), u"D1"_s, P));
    // Each variant departs from the matching event in one value: code 9 for 4, last day worked the
    // 11th for the 10th, end the 21st for the 20th. One mismatch is enough for false.
    for (const QStringList &autre : {QStringList{u"9"_s, u"20240210"_s, u"20240220"_s},
                                     QStringList{u"4"_s, u"20240211"_s, u"20240220"_s},
                                     QStringList{u"4"_s, u"20240210"_s, u"20240221"_s}}) {
        const auto e = Evenement(autre.at(0), autre.at(1), autre.at(2));
        EXPECT_FALSE(com.VerifierSiDsnAtCorrect(*e, 5, dsn.DsnId(), dsn.Schema(), u"D1"_s, P));
    }
    // The last stoppage of the declaration counts; its reason must be known.
    Arret(dsn.DsnId(), u"08"_s);
    // The matching stoppage stored earlier no longer helps: reason 08, stored last, is the one
    // examined, and it raises an error instead of giving false.
    EXPECT_EQ(Message([&] { com.VerifierSiDsnAtCorrect(*evt, 5, dsn.DsnId(), dsn.Schema(), u"D1"_s, P); }),
              u"Le motif de la déclaration arrêt de travail DSN est inconnu."_s);
}

TEST_F(GestionDsnCom, AnnualRemunerationFollowsTheFiscalOffset)
{
    auto decl = dsn.Service().RecupDsnDossier(dsn.DsnId());
    // The fiscal offset is stored per establishment and year; it must name the establishment of
    // the test declaration, which the copies share.
    TEtablissementMillesime millesime;
    millesime.SetEtablissementId(decl->EtablissementId());
    millesime.SetAnnee(2024);
    millesime.SetDecalageFiscal(TEtablissementMillesime::dfConstant);
    dsn.Service().Stocker(millesime);
    // Three employees of the dossier. The February declaration's employees are declared from the payroll
    // (no employee records): they get their reports as the others. March and November name the first
    // employee twice, December (the next fiscal year's) the third.
    QList<qint64> s;
    // The ids are collected after storing, as the service assigns them; s[0], s[1] and s[2] follow
    // the order of the names.
    for (const QString &nom : {u"DURAND"_s, u"PETIT"_s, u"LEROY"_s}) {
        TSalarie salarie;
        salarie.SetNomFam(nom);
        dsn.Service().Stocker(salarie);
        s << salarie.Id();
    }
    // With the offset, December 2024 falls outside fiscal year 2024 while February, March and
    // November fall inside it. The expected reports are thus 1000, 1001, s[0] and s[1], and s[2]
    // gets none.
    Declaration(2024, 3, {s[0]});
    Declaration(2024, 11, {s[0], s[1]});
    Declaration(2024, 12, {s[2]});

    QList<TParamEdition> vues;
    // Replaces the report window: the list is kept for the checks, and the flag must ask for the
    // reports to be shown split.
    com.AfficherEditions = [&](const QList<TParamEdition> &E, bool Eclater, TClientEditionDsn &) {
        vues = E;
        EXPECT_TRUE(Eclater);
    };
    QStringList avertissements;
    com.Avertir = [&](const QString &M) { avertissements << M; };
    QStringList rapports; // what the report component was asked for, by employee criterion
    com.AfficherRemunerationAnnuelle(dsn.Schema(), u"D1"_s, P, 5, 2024);
    for (const TParamEdition &e : vues) {
        // The criteria read ETA_ID=…;SAL_ID=…, so section 1 is the employee part.
        rapports << e.Criteres.section(u';', 1);
        EXPECT_EQ(e.Type, 1);
        EXPECT_TRUE(e.Nom.startsWith(u"Rémunérations annuelles 2024 "_s)) << e.Nom.toStdString();
    }
    // Both lists are sorted because this test does not fix the order of the reports. Comparing
    // whole lists also shows that s[0], declared in March and in November, gets a single report.
    rapports.sort();
    QStringList attendus{u"SAL_ID=1000"_s, u"SAL_ID=1001"_s, u"SAL_ID=%1"_s.arg(s[0]),
                         u"SAL_ID=%1"_s.arg(s[1])};
    attendus.sort();
    EXPECT_EQ(rapports, attendus);
    EXPECT_TRUE(avertissements.isEmpty()) << avertissements.join(u'\n').toStdString();
    // The payroll's employee is named as his declaration names him.
    EXPECT_TRUE(std::any_of(vues.cbegin(), vues.cend(), [](const TParamEdition &e) {
        return e.Nom.startsWith(u"Rémunérations annuelles 2024 SALARIE0 Prénom "_s);
    }));

    // Cleared so that reports left from 2024 cannot pass for a result of 2019, a year without
    // declarations: no window opens and one warning explains it.
    vues.clear();
    com.AfficherRemunerationAnnuelle(dsn.Schema(), u"D1"_s, P, 5, 2019);
    EXPECT_TRUE(vues.isEmpty());
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_TRUE(
        avertissements[0].startsWith(u"Aucune information à imprimer\nAucune déclaration mensuelle de "
                                     "2019"_s))
        << avertissements[0].toStdString();
}

namespace {

// The payroll service whose report fails for one employee, as a base that cannot be read would.
class ServiceRemunerationEnPanne : public TServiceQelPaieMemoire
{
public:
    // Throws for employee 2 and otherwise returns a path built from the year and the id: 2026 and
    // 1 give /tmp/Remunerations_annuelles_2026_1.pdf. No file is written, so these tests look at
    // the path's bearer, the report entry, and not at a document.
    QString CreerEditionRemunerationAnnuelle(const TEtablissement &, qint64 SalarieId, int Annee) override
    {
        if (SalarieId == 2)
            throw Exception(u"Lecture impossible de la base DSN"_s);
        return u"/tmp/Remunerations_annuelles_%1_%2.pdf"_s.arg(Annee).arg(SalarieId);
    }
};

} // namespace

// One employee whose report fails is named with the reason; the others are shown. When every report
// fails, nothing is shown and each is named.
TEST(GestionDsnComRemuneration, AnEmployeeWhoseReportFailsIsNamed)
{
    // The first round declares employees 1 and 2, so one report succeeds; the second declares
    // employee 2 alone, so none does.
    for (const bool seulEnPanne : {false, true}) {
        SCOPED_TRACE(seulEnPanne);
        // Made anew in each round, because the factory below moves it into the environment.
        auto service = std::make_unique<ServiceRemunerationEnPanne>();
        TEtablissement etab;
        etab.SetCode(u"E1"_s);
        // Stored first: the declaration needs the establishment's id, and each employee in turn
        // needs the declaration's.
        service->Stocker(etab);
        TDsnDossier d;
        d.SetNature(u"01"_s);
        d.SetDateMois(DateSerial::EncodeDate(2026, 3, 1));
        d.SetEtablissementId(etab.Id());
        service->Stocker(d);
        const QList<std::pair<qint64, QString>> declares =
            seulEnPanne ? QList<std::pair<qint64, QString>>{{2, u"MOREL"_s}}
                        : QList<std::pair<qint64, QString>>{{1, u"DURAND"_s}, {2, u"MOREL"_s}};
        for (const auto &[id, nom] : declares) {
            TDeclarationSalarie s;
            s.SetDsnId(d.Id());
            s.SetSalarieId(id);
            s.SetNomFam(nom);
            s.SetPrenom(u"Luc"_s);
            service->Stocker(s);
        }
        TInternalGestionDsnCom com;
        // The service is captured by reference and moved out, so this factory can serve a single
        // environment; a second call would pass on a null pointer. The test must finish storing
        // its data before the facade calls it.
        com.CreerEnvironnement = [&service](qint64 AdrId, const QString &, const QString &, const QString &) {
            return std::make_unique<TEnvironnementDossier>(
                AdrId, std::move(service),
                std::make_unique<TClientEditionDsn>(u"D1"_s, u"202603"_s, nullptr, nullptr));
        };
        QList<TParamEdition> vues;
        // Kept apart from vues, since an empty list alone would not tell a window that was never
        // opened from one opened with nothing in it.
        bool montre = false;
        com.AfficherEditions = [&](const QList<TParamEdition> &E, bool, TClientEditionDsn &) {
            vues = E;
            montre = true;
        };
        QStringList avertissements;
        com.Avertir = [&](const QString &M) { avertissements << M; };
        com.AfficherRemunerationAnnuelle(u"s"_s, u"D1"_s, u"202603"_s, 5, 2026);

        // One warning is expected in both rounds: failures are gathered into it, and the employee
        // whose report succeeded is not mentioned.
        ASSERT_EQ(avertissements.size(), 1);
        EXPECT_TRUE(avertissements[0].contains(u"MOREL Luc : Lecture impossible de la base DSN"_s))
            << avertissements[0].toStdString();
        EXPECT_FALSE(avertissements[0].contains(u"DURAND"_s));
        EXPECT_EQ(montre, !seulEnPanne);
        if (!seulEnPanne) {
            ASSERT_EQ(vues.size(), 1);
            EXPECT_EQ(vues[0].Criteres, u"ETA_ID=%1;SAL_ID=1"_s.arg(etab.Id()));
        }
    }
}

// An accepted declaration replaced by one still being built that leaves an employee out: the report
// still counts the accepted figures, so that employee still gets his report, after those the
// replacement declares.
TEST(GestionDsnComRemuneration, AnEmployeeLeftOutOfAPendingReplacementKeepsHisReport)
{
    // The same failing service is used, but employees 1 and 3 avoid the id 2 for which it throws.
    auto service = std::make_unique<ServiceRemunerationEnPanne>();
    TEtablissement etab;
    etab.SetCode(u"E1"_s);
    service->Stocker(etab);
    // Stores a declaration with its state, its link and its employees, and returns its id so that
    // another can be linked to it.
    const auto declarer = [&](int Etat, qint64 Liee, const QList<std::pair<qint64, QString>> &Declares) {
        TDsnDossier d;
        d.SetNature(u"01"_s);
        d.SetEtat(Etat);
        d.SetDsnLieeId(Liee);
        d.SetDateMois(DateSerial::EncodeDate(2026, 3, 1));
        d.SetEtablissementId(etab.Id());
        service->Stocker(d);
        for (const auto &[id, nom] : Declares) {
            TDeclarationSalarie s;
            s.SetDsnId(d.Id());
            s.SetSalarieId(id);
            s.SetNomFam(nom);
            service->Stocker(s);
        }
        return d.Id();
    };
    // The inner call runs first, as its id is an argument of the outer one: state 40 with
    // employees 1 and 3 is stored, then state 10, linked to it, with employee 1 alone.
    declarer(10, declarer(40, 0, {{1, u"DURAND"_s}, {3, u"FAURE"_s}}), {{1, u"DURAND"_s}});
    TInternalGestionDsnCom com;
    com.CreerEnvironnement = [&service](qint64 AdrId, const QString &, const QString &, const QString &) {
        return std::make_unique<TEnvironnementDossier>(
            AdrId, std::move(service),
            std::make_unique<TClientEditionDsn>(u"D1"_s, u"202603"_s, nullptr, nullptr));
    };
    QStringList rapports;
    com.AfficherEditions = [&](const QList<TParamEdition> &E, bool, TClientEditionDsn &) {
        for (const TParamEdition &e : E)
            rapports << e.Criteres.section(u';', 1);
    };
    QStringList avertissements;
    com.Avertir = [&](const QString &M) { avertissements << M; };
    com.AfficherRemunerationAnnuelle(u"s"_s, u"D1"_s, u"202603"_s, 5, 2026);
    // Not sorted, unlike the fiscal offset test: the order is part of the rule, employee 1 from
    // the replacement before employee 3 from the accepted declaration.
    EXPECT_EQ(rapports, (QStringList{u"SAL_ID=1"_s, u"SAL_ID=3"_s}));
    EXPECT_TRUE(avertissements.isEmpty()) << avertissements.join(u'\n').toStdString();
}

// Two establishments of one company share its corporate name: the chooser names each by its own name
// too, and the one chosen is the one reported on.
TEST_F(GestionDsnCom, AnnualRemunerationNamesEachEstablishmentInItsChoice)
{
    auto e1 = dsn.Service().RecupEtablissement(u"E1"_s);
    e1->SetRs(u"Garage du Centre"_s);
    dsn.Service().Stocker(*e1);
    TEtablissement e2;
    e2.SetCode(u"E2"_s);
    e2.SetNic(u"00021"_s);
    e2.SetRs(u"Garage du Centre"_s);
    dsn.Service().Stocker(e2);
    TSalarie salarie;
    salarie.SetNomFam(u"DURAND"_s);
    dsn.Service().Stocker(salarie);
    // The copy first carries the establishment of the test declaration and is then moved to E2. E1
    // keeps the February declaration, so both establishments have something to report for 2024 and
    // a choice is needed.
    auto decl = dsn.Service().RecupDsnDossier(Declaration(2024, 3, {salarie.Id()}));
    decl->SetEtablissementId(e2.Id());
    dsn.Service().Stocker(*decl);

    com.NomEtablissement = [](const QString &Dossier, const QString &Code) {
        EXPECT_EQ(Dossier, u"D1"_s);
        // E1's own name equals its corporate name while E2's differs, which covers both forms of
        // the label.
        return Code == u"E2"_s ? u"Agence 1"_s : u"Garage du Centre"_s;
    };
    QStringList proposes;
    com.ChoixEtablissement = [&](const QStringList &Libelles, QString &Choix) {
        proposes = Libelles;
        // Takes the second label; the facade has to find the establishment again from this text.
        Choix = Libelles.value(1);
        return true;
    };
    QList<TParamEdition> vues;
    com.AfficherEditions = [&](const QList<TParamEdition> &E, bool, TClientEditionDsn &) { vues = E; };
    com.AfficherRemunerationAnnuelle(dsn.Schema(), u"D1"_s, P, 5, 2024);
    // The corporate name is added in brackets only where it differs from the establishment's own
    // name, as for E2.
    EXPECT_EQ(proposes, (QStringList{u"E1 - Garage du Centre"_s, u"E2 - Agence 1 (Garage du Centre)"_s}));
    // A single report, that of the employee moved to E2: employees 1000 and 1001 of E1 are left
    // out.
    ASSERT_EQ(vues.size(), 1);
    EXPECT_EQ(vues[0].Criteres, u"ETA_ID=%1;SAL_ID=%2"_s.arg(e2.Id()).arg(salarie.Id()));
}

// The establishments' chooser of the annual remuneration is the program's list, titled in good French.
TEST(GestionDsnComChoix, TheEstablishmentsChooserIsTitled)
{
    // Nothing is replaced on this facade, so ChoixEtablissement is its built-in chooser.
    TInternalGestionDsnCom com;
    QString titre;
    // Queued before the chooser opens, because that call blocks: the zero delay lets the lambda
    // run inside the dialog's own event loop, where it reads the title and closes the window. If
    // no modal window appeared, the title would stay empty and the last check would fail.
    QTimer::singleShot(0, [&titre] {
        if (QWidget *fenetre = QApplication::activeModalWidget()) {
            titre = fenetre->windowTitle();
            fenetre->close();
        }
    });
    QString choix;
    // Closing the window without choosing counts as a refusal and gives false.
    EXPECT_FALSE(com.ChoixEtablissement({u"E1 - Siège"_s, u"E2 - Agence"_s}, choix));
    EXPECT_EQ(titre, u"Choix d'un établissement"_s);
}

// The filing plan's nodes come from the supervisor base; the manual choice only from the program's
// chooser.
class ClientEditionDsn : public SuperviseurEssai
{};

TEST_F(ClientEditionDsn, FilingCodeAndNode)
{
    TClientEditionDsn client(u"D1"_s, u"20240215"_s, serveur->BaseCSuperviseur()->Base(), nullptr);
    // Both flags start opposite to the expected values, so an untouched one would be noticed.
    bool automatique = true, manuel = false;
    client.AutoriserGed(automatique, manuel);
    EXPECT_FALSE(automatique);
    EXPECT_TRUE(manuel);
    // Once the filing plan has nodes for these codes, automatic filing becomes possible; the same
    // client sees them without being rebuilt.
    Sup(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID) VALUES ('PRAP', '11'), ('PDSN', '22')"_s);
    client.AutoriserGed(automatique, manuel);
    EXPECT_TRUE(automatique);
    // With true the node comes from the plan: type 1 takes that of PRAP, 11, and type 3 that of
    // PDSN, 22. With false the user's choice decides, and the plan is not used.
    EXPECT_EQ(client.RecupererArboGedId(1, true), u"11"_s);
    EXPECT_EQ(client.RecupererArboGedId(3, true), u"22"_s);

    // Without the chooser no node is chosen; with it, its key.
    EXPECT_EQ(client.RecupererArboGedId(3, false), QString());
    // The chooser is set on the class, not on this client, so it would stay in place for later
    // tests; it is removed again below.
    TClientEditionDsn::DefinirDemanderPlanDeClassement([](QString &Cle, QString &Valeur) {
        Cle = u"77"_s;
        Valeur = u"Paie"_s;
        return true;
    });
    EXPECT_EQ(client.RecupererArboGedId(3, false), u"77"_s);
    TClientEditionDsn::DefinirDemanderPlanDeClassement({});
    EXPECT_THROW(client.StockerDansGed(u"77"_s, u"f.pdf"_s, u"Doc"_s, false, {}), Exception);
}

// The partial-activity lines reach the entry window as its lines: numbers with two decimals, -1 as
// unknown (empty), over the dossier's cache.
TEST_F(GestionDsnCom, PartialActivityOpensTheEntryWindowOnTheLines)
{
    TListeLigneActivitePartielle liste;
    liste.Ajouter(u"1800175123456"_s, u"MARTIN"_s, u"Léa"_s, u"03"_s, 12.5, -1, 151.67, -1, u"FMENS"_s);
    liste.Ajouter(u"2800175123456"_s, u"PETIT"_s, u"Zoé"_s, QString(), -1, -1, -1, 80, u"HORSAM"_s);
    QList<ActivitePartielle::TLigneSalarie> vues;
    QString fichier;
    TCacheQelPaie *cache = nullptr;
    // Stands in for the entry window and keeps its lines, its file name and the address of the
    // cache it was given.
    com.FenetreActivitePartielle = [&](TFormSaisieActivitePartielle &F, TCacheQelPaie &C,
                                       QList<ActivitePartielle::TLigneSalarie> &Lignes, const QString &Nom) {
        EXPECT_EQ(F.windowTitle(), u"Activité partielle"_s);
        vues = Lignes;
        fichier = Nom;
        cache = &C;
    };
    com.AfficherActivitePartielle(liste, u"/tmp/D1_0001_03.xml"_s, dsn.Schema(), u"D1"_s, P, 5);
    EXPECT_EQ(fichier, u"/tmp/D1_0001_03.xml"_s);
    // Addresses are compared: the window works on the cache of the dossier's environment, not on a
    // copy.
    EXPECT_EQ(cache, com.Environnement(5)->Cache());
    ASSERT_EQ(vues.size(), 2);
    // Numbers arrive as text with a decimal comma and two places, so 12.5 reads 12,50 and 80 reads
    // 80,00, while -1 gives an empty string.
    EXPECT_EQ(vues[0].DisTxHoraire, u"12,50"_s);
    EXPECT_EQ(vues[0].DisDureeContract, u"151,67"_s);
    EXPECT_EQ(vues[0].Quotite, QString());
    EXPECT_EQ(vues[1].DisTxHoraire, QString());
    EXPECT_EQ(vues[1].Quotite, u"80,00"_s);
    EXPECT_EQ(vues[1].DisFormeAmenagement, u"HORSAM"_s);
}
