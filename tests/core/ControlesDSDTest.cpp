/*
 * Drives the checks made before a declaration is calculated or deleted and before payslips are
 * devalidated, along with two neighbouring rules: contract chains and the automatic
 * end-of-contract declaration. The fixture replaces the message box, the current period and, in
 * one test, the contract validation test by callbacks set on TGestionDSD itself, so they outlive a
 * test unless TearDown clears them. A test writes tracking records through Enreg, runs a check,
 * then compares its return value with the messages the callback collected. Records share one
 * period in most cases, so separate establishment numbers keep the cases apart.
 */
#include "core/ControlesDSD.h"
#include "base/QELException.h"
#include "core/GestionDSD.h"
#include "tests/core/SuperviseurEssai.h"

using namespace Qt::StringLiterals;

namespace {

// The checks' messages, answered from a list (Yes once it runs out).
class ControlesDSD : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        TGestionDSD::DefinirQuestion([this](const QString &m, TMsgDlgType t, TMsgDlgButtons b) {
            Messages << m;
            // Only messages offering a Yes button count as questions. A plain notice gets mrOk and
            // takes nothing from Reponses, so a test lists answers for its questions alone.
            if (b.Contains(mbYes))
                TypesQuestions << t;
            if (!b.Contains(mbYes))
                return mrOk;
            return Reponses.isEmpty() ? mrYes : Reponses.takeFirst();
        });
        // Pins the current period to January 2024 for any dossier, which is what makes a 202312
        // record fall outside it in the deletion test.
        TGestionDSD::DefinirPeriodeCourante([](const QString &) { return u"202401"_s; });
    }
    void TearDown() override
    {
        // The question callback holds this fixture's address, so it must be gone before the
        // fixture is destroyed.
        TGestionDSD::DefinirQuestion({});
        TGestionDSD::DefinirPeriodeCourante({});
        // Set by the deletion test alone, but cleared here so that it also goes when that test
        // stops early.
        TGestionDSD::DefinirContratValide({});
        SuperviseurEssai::TearDown();
    }

    // A tracking record of the period in the given state.
    qint64 Enreg(qint64 Etab, qint64 Ctt, TDsdNature Nature, TDsdEtat Etat,
                 const QString &Periode = u"202401"_s)
    {
        // A record without a contract (0) is created as dsdcTotale, one tied to a contract as
        // dsdcNonDefini. The state is applied afterwards, through the id of the record just
        // obtained.
        const auto ent = TGestionDSD::AjouterOuMettreAJourEnreg(
            code, Periode, Etab, Ctt, 0, Nature, Ctt == 0 ? dsdcTotale : dsdcNonDefini, dsdtNormale,
            dsdpdURSSAF, false, dsdevNonDefini, u"12345678900011"_s);
        TGestionDSD::SetEtatDSN(code, ent->Id(), Etat);
        return ent->Id();
    }

    // Notices and questions together, in the order shown. Tests clear it between checks, since it
    // otherwise keeps growing.
    QStringList Messages;
    QList<int> Reponses;
    // The icon of every question answered Yes or No.
    QList<TMsgDlgType> TypesQuestions;
};

const QString Calcul = u"Confirmez-vous le calcul de la DSN "_s;

} // namespace

TEST_F(ControlesDSD, BeforeCalculation)
{
    const QString n = TEntDSD::GetNomNature(1);
    const struct
    {
        TDsdEtat etat; // 0: no record
        bool accepte;
        // Only the start of the message is compared, so wording after it can change without
        // failing the case.
        QString debut;
    } cas[] = {
        {0, true, Calcul + n + u" ?"_s},
        {10, false, u"La DSN "_s + n + u" est en cours de calcul.\r\nImpossible"_s},
        {70, false, u"La DSN "_s + n + u" est en cours de traitement.\r\nImpossible"_s},
        {100, false, u"La DSN "_s + n + u" est en cours de traitement."_s},
        {80, true, u"La DSN "_s + n + u" présente sera préalablement supprimée.\r\n"_s + Calcul},
        {40, true, u"La DSN "_s + n + u" présente sera préalablement supprimée."_s},
        {120, true,
         u"La DSN "_s + n + u" étant acceptée, une annule et remplace va être créée\r\n"_s + Calcul},
    };
    // Each case gets its own establishment, from 1 for the missing record to 7 for state 120, so
    // no check sees the record of an earlier case.
    qint64 etab = 0;
    for (const auto &c : cas) {
        ++etab;
        if (c.etat != 0)
            Enreg(etab, 0, 1, c.etat);
        Messages.clear();
        // Reponses is empty throughout the loop, so questions are answered Yes and a false result
        // comes from the state found, not from the user.
        EXPECT_EQ(TGestionDSD::ControlerDerniereDSNPourCalcul(code, u"202401"_s, etab, -1, -1, 1), c.accepte)
            << c.etat;
        ASSERT_EQ(Messages.size(), 1) << c.etat;
        EXPECT_TRUE(Messages.first().startsWith(c.debut)) << Messages.first().toStdString();
    }
    // Establishment 99 has no record, like the first case that was accepted; the No answer alone
    // turns the result to false.
    Reponses = {mrNo};
    EXPECT_FALSE(TGestionDSD::ControlerDerniereDSNPourCalcul(code, u"202401"_s, 99, -1, -1, 1));
}

TEST_F(ControlesDSD, BeforeDeletion)
{
    // Rows one and five share nature and state 30 and differ only by period, which isolates the
    // current-period rule. The last row also has state 30, so its refusal comes from the validated
    // contract.
    const struct
    {
        TDsdNature nature;
        TDsdEtat etat;
        QString periode;
        bool accepte;
        QString message;
    } cas[] = {
        {1, 30, u"202401"_s, true, u"Souhaitez-vous supprimer la DSN ?"_s},
        {1, 10, u"202401"_s, false, u"La DSN est en cours de calcul.\r\nLa suppression est impossible."_s},
        {1, 60, u"202401"_s, false, u"DSN en cours d'acceptation ou de refus : suppression impossible."_s},
        {1, 120, u"202401"_s, false, u"La DSN est acceptée.\r\nLa suppression est impossible."_s},
        {1, 30, u"202312"_s, false,
         u"La DSN n'est pas sur la période courante.\r\nLa suppression est impossible."_s},
        // A work stoppage of a validated contract, whatever its state.
        {4, 30, u"202401"_s, false,
         u"La suppression est impossible.\r\nPour supprimer cette DSN, vous devez\r\npréalablement dévalider le contrat."_s},
    };
    // Contract 7 alone counts as validated, and only the nature 4 row is created with it.
    TGestionDSD::DefinirContratValide([](const QString &, qint64 ctt) { return ctt == 7; });
    qint64 etab = 0;
    for (const auto &c : cas) {
        const qint64 id = Enreg(++etab, c.nature == 4 ? 7 : 0, c.nature, c.etat, c.periode);
        Messages.clear();
        EXPECT_EQ(TGestionDSD::ControlerDSNPourSuppression(code, id), c.accepte) << etab;
        EXPECT_EQ(Messages, QStringList{c.message});
    }
    // An unknown id raises an exception instead of returning false, so a caller can tell it from a
    // refusal.
    try {
        TGestionDSD::ControlerDSNPourSuppression(code, 987654);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), u"La donnée de référénce #987654 vers la DSN est introuvable en base !"_s);
    }
}

TEST_F(ControlesDSD, BeforeInvalidatingPayslips)
{
    // Nothing tracked: one question.
    EXPECT_TRUE(TGestionDSD::ControlerDSNsEtabPourDevalid(code, u"202401"_s, u"E"_s, 1));
    EXPECT_EQ(Messages, QStringList{u"\r\nÊtes-vous sûr de vouloir dévalider ?"_s});

    // A refused monthly declaration and an accepted event one: both said, two questions.
    Enreg(2, 0, 1, 110);
    Enreg(2, 8, 2, 120);
    Messages.clear();
    EXPECT_TRUE(TGestionDSD::ControlerDSNsEtabPourDevalid(code, u"202401"_s, u"E"_s, 2));
    const QString m =
        u"Au moins une DSN événementielle est acceptée et une DSN mensuelle est refusée pour cet établissement."_s;
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages.at(0).startsWith(m + u"\r\nLes modifications apportées"_s));
    EXPECT_EQ(Messages.at(1),
              m + u"\r\nLes DSN calculées seront supprimées.\r\nÊtes-vous sûr de vouloir dévalider ?"_s);
    // The first question is accepted and the second declined: one No is enough to stop the
    // devalidation. Both answers are used up, so later questions fall back to Yes.
    Reponses = {mrYes, mrNo};
    EXPECT_FALSE(TGestionDSD::ControlerDSNsEtabPourDevalid(code, u"202401"_s, u"E"_s, 2));

    // A monthly declaration being calculated refuses outright.
    Enreg(3, 0, 1, 10);
    Messages.clear();
    EXPECT_FALSE(TGestionDSD::ControlerDSNsEtabPourDevalid(code, u"202401"_s, u"E"_s, 3));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().endsWith(
        u"pour cet établissement.\r\nLa dévalidation des bulletins est impossible en "
        u"l’absence du statut Acceptée ou Refusée de cette DSN."_s));

    // One employee's contract: the highest situation decides.
    Enreg(4, 11, 2, 110);
    // The refused event declaration of contract 11 gives 2 on its own.
    EXPECT_EQ(TGestionDSD::ControlerDsnsContratPeriode(code, u"202401"_s, 4, 11, -1), 2);
    // This monthly record carries no contract, yet it raises the result for contract 11 from 2 to
    // 5: declarations of the whole establishment count for its employees too.
    Enreg(4, 0, 1, 90);
    EXPECT_EQ(TGestionDSD::ControlerDsnsContratPeriode(code, u"202401"_s, 4, 11, -1), 5);
    Messages.clear();
    EXPECT_FALSE(TGestionDSD::ControlerDSNsContratPourDevalid(code, u"202401"_s, u"S"_s, 4, 11, -1));
    EXPECT_TRUE(
        Messages.first().startsWith(u"Au moins une DSN est en cours de traitement pour le salarié."_s));
    // Contract 11 has a record in establishment 4 only, so asking for establishment 5 finds
    // nothing and gives 0.
    EXPECT_EQ(TGestionDSD::ControlerDsnsContratPeriode(code, u"202401"_s, 5, 11, -1), 0);
    try {
        TGestionDSD::ControlerDsnsContratPeriode(code, u"202401"_s, 4, 0, -1);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), u"Le contrat doit obligatoirement être renseigné"_s);
    }
}

// The checks that ask Yes or No show the question's icon: before a calculation, a deletion and a
// payslip's devalidation, whatever the declarations found (an establishment's devalidation that drops
// its declarations keeps its warning's icon).
TEST_F(ControlesDSD, EveryYesNoQuestionShowsTheQuestionIcon)
{
    Enreg(2, 0, 1, 40);
    Enreg(3, 8, 2, 30);
    const qint64 supprimable = Enreg(4, 0, 1, 30);
    TGestionDSD::ControlerDerniereDSNPourCalcul(code, u"202401"_s, 1, -1, -1, 1);
    TGestionDSD::ControlerDerniereDSNPourCalcul(code, u"202401"_s, 2, -1, -1, 1);
    TGestionDSD::ControlerDSNPourSuppression(code, supprimable);
    // Establishment 1 has no declaration to drop, which avoids the warning icon described above.
    TGestionDSD::ControlerDSNsEtabPourDevalid(code, u"202401"_s, u"E"_s, 1);
    TGestionDSD::ControlerDSNsContratPourDevalid(code, u"202401"_s, u"S"_s, 3, 8, -1);
    TGestionDSD::ControlerDSNsContratPourDevalid(code, u"202401"_s, u"S"_s, 5, 9, -1);
    // Six checks are run, so at least six questions are expected; without this the loop below
    // would pass on an empty list.
    ASSERT_GE(TypesQuestions.size(), 6) << Messages.join(u'|').toStdString();
    for (int i = 0; i < TypesQuestions.size(); ++i)
        EXPECT_EQ(TypesQuestions.at(i), mtConfirmation) << i;
}

TEST_F(ControlesDSD, ContractChains)
{
    // CTT_I_ACT_PREC points to the preceding contract, 0 meaning none: 23 leads to 22, then 21,
    // while 30 stands alone.
    Dossier(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_I_ACT_PREC) VALUES "
            u"(21, 7, '20220101', '20221231', 0), (22, 7, '20230101', '20231231', 21), "
            u"(23, 7, '20240101', '20240630', 22), (30, 8, '20240101', '', 0)"_s);
    // Whichever link is asked for, the whole chain comes back, latest contract first, so it is
    // followed in both directions.
    for (const QString &demande : {u"21"_s, u"22"_s, u"23"_s})
        EXPECT_EQ(TGestionDSD::RecupererChaineContrats(code, demande),
                  (QStringList{u"23"_s, u"22"_s, u"21"_s}))
            << demande.toStdString();
    // Several ids may be given, separated by commas with a space allowed; 21 brings in 22 and 23
    // as well.
    EXPECT_EQ(TGestionDSD::RecupererChaineContrats(code, u"30, 21"_s),
              (QStringList{u"30"_s, u"23"_s, u"22"_s, u"21"_s}));
    EXPECT_EQ(TGestionDSD::RecupererChaineContrats(code, QString()), QStringList());
    // The exit date is that of the last link: asking with 21 gives contract 23's 20240630, not
    // 21's own 20221231. The entry date below is likewise taken from the first link.
    EXPECT_EQ(TGestionDSD::RecupererDateSortieChaineContrats(code, 21), u"20240630"_s);
    EXPECT_EQ(TGestionDSD::RecupererDateEntreeChaineContrats(code, 23), u"20220101"_s);

    // Ids are numbers bound to the statement: anything else is refused before reaching it.
    EXPECT_THROW(TGestionDSD::RecupererChaineContrats(code, u"21) OR (1=1"_s), EQELException);
    try {
        TGestionDSD::RecupererDateSortieChaineContrats(code, 999);
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Details(), u"Le contrat #999 est introuvable"_s);
    }
}

// Plain TEST without the fixture: the rule works on its four arguments and needs no database.
TEST(ControlesDSDRegles, EndOfContractDeclarationCreatedAutomatically)
{
    const struct
    {
        // The accepted row has 02, 03, 031 and an empty exclusion. The second row changes only the
        // reason, and the last one shows a filled exclusion being refused.
        QString modalite, nature, motif, exclusion;
        bool attendu;
    } cas[] = {
        {u"02"_s, u"03"_s, u"031"_s, QString(), true},
        {u"02"_s, u"03"_s, u"032"_s, QString(), false}, // interim ending for reason 032
        {u"01"_s, u"01"_s, u"031"_s, QString(), false},
        {u"02"_s, u"01"_s, QString(), QString(), false},
        {u"02"_s, u"29"_s, u"031"_s, QString(), false}, // a listed nature
        {u"02"_s, u"01"_s, u"031"_s, u"X"_s, false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TGestionDSD::VerifierFCTUEnAuto(c.modalite, c.nature, c.motif, c.exclusion), c.attendu)
            << c.nature.toStdString() << " " << c.motif.toStdString();
}
