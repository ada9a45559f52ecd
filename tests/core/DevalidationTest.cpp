#include "base/QELException.h"
#include "core/DevalidationPeriode.h"
#include "core/GestionPeriode.h"
#include "tests/core/RoutePannesEssai.h"
#include "tests/core/SuperviseurEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Dossier 77 with data in January 2024 (its current period) and February 2024, and the rows each table
// keeps of it, so that a reset can be checked table by table.
class Devalidation : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (
            const QString &sql : {
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_I_ETAT) VALUES (1, 1, 1, 150), (2, 2, 1, 50)"_s,
                // Payslip 3 regularises an earlier period: deleted, but its repayment is not given back.
                u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_PERIODE_REGUL) VALUES "
                "(1, 1, '20240101', NULL), (2, 1, '20240201', NULL), (3, 2, '20240115', '202312')"_s,
                u"INSERT INTO LIGNE_BULLETIN (LB_ID, BUL_ID, RUB_ID, LB_R_MT_3, LB_I_TABLE_LIEE, "
                "LB_I_ID_TABLE_LIEE) VALUES (10, 1, 7000, 50, 1, 100), (11, 2, 7000, 30, 1, 100), "
                "(12, 1, 2100, 999, 0, 0), (13, 3, 7000, 20, 1, 101)"_s,
                u"INSERT INTO AVANCE_SAISIE_SALAIRE (ASS_ID, CTT_ID, ASS_R_MTT_REMBOURSE) VALUES "
                "(100, 1, 200), (101, 2, 80), (102, 1, 5)"_s,
                u"INSERT INTO VARIABLE (VAR_ID, CTT_ID, VAR_PERIODE) VALUES (1, 1, '202401'), (2, 1, '202402')"_s,
                u"INSERT INTO VALEUR_REFERENCE (VR_ID, REF_ID, VR_PERIODE, CTT_ID) VALUES (1, 5, '202401', "
                u"1), "
                "(2, 5, '202402', 1)"_s,
                // January 2024 starts on a Monday and ends on a Wednesday: its weeks run 1 to 28.
                u"INSERT INTO HEURES_EFFECTIVES (HEFF_ID, CTT_ID, HEFF_DATE, HEFF_B_MODIFIER) VALUES "
                "(1, 1, '20240110', 0), (2, 1, '20240111', 1), (3, 1, '20240130', 0), (4, 1, '20231231', 0), "
                "(5, 1, '20240101', 0), (6, 1, '20240128', 0)"_s,
                u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_ID, DSD_PERIODE, DSN_ID) VALUES (1, '202401', 0), "
                "(2, '202402', 0)"_s,
                u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_ID, DSB_PERIODE, CTT_ID) VALUES (1, "
                u"'202401', 1), "
                "(2, '202402', 1)"_s,
                u"INSERT INTO EVENEMENT_TRAITE (ETR_ID, ETR_DATE_DEB, ETR_I_PERIODE) VALUES (1, '20231215', "
                u"'01'), "
                "(2, '20240201', '02'), (3, '20231101', '01')"_s,
                u"INSERT INTO RTT_SUIVI (RS_ID, CTT_ID, RS_PERIODE) VALUES (1, 1, '202401'), (2, 1, '202402')"_s,
                u"INSERT INTO EFFECTIF_MENSUEL (EFFMEN_ID, EFFMEN_DATE_PERIODE, EFFMEN_VAL_SAISIE) VALUES "
                "(1, '202401', -1), (2, '202401', 4)"_s,
            })
            Dossier(sql);
        Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, AD_BULLETIN_A_CALCULER, "
            "AD_COMMENTAIRE) VALUES (77, '202401', 1, 1, 'à voir'), (77, '202402', 0, 1, 'suite'), "
            "(78, '202401', 1, 1, 'autre')"_s);
    }

    // Each table's rows, key and the columns a reset touches.
    QStringList Etat()
    {
        const std::pair<QString, QString> tables[] = {
            {u"CONTRAT"_s, u"CTT_ID, CTT_I_ETAT"_s},
            {u"BULLETIN"_s, u"BUL_ID"_s},
            {u"LIGNE_BULLETIN"_s, u"LB_ID"_s},
            {u"AVANCE_SAISIE_SALAIRE"_s, u"ASS_ID, ASS_R_MTT_REMBOURSE"_s},
            {u"VARIABLE"_s, u"VAR_ID"_s},
            {u"VALEUR_REFERENCE"_s, u"VR_ID"_s},
            {u"HEURES_EFFECTIVES"_s, u"HEFF_ID"_s},
            {u"DONNEES_SUPERVISEUR_DSN"_s, u"DSD_ID"_s},
            {u"DONNEES_SUPERVISEUR_BULLETIN"_s, u"DSB_ID"_s},
            {u"EVENEMENT_TRAITE"_s, u"ETR_ID"_s},
            {u"RTT_SUIVI"_s, u"RS_ID"_s},
            {u"EFFECTIF_MENSUEL"_s, u"EFFMEN_ID"_s},
        };
        QStringList r;
        for (const auto &[table, colonnes] : tables)
            r << table + u' ' +
                     LireDossier(u"SELECT GROUP_CONCAT(CONCAT_WS(':', %1) ORDER BY %2) FROM %3"_s.arg(
                         colonnes, colonnes.section(u',', 0, 0), table));
        r << u"AVANCEMENT "_s +
                 LireSup(
                     u"SELECT GROUP_CONCAT(CONCAT_WS(':', ADR_ID, AD_PERIODE, AD_B_EN_COURS, "
                     "AD_BULLETIN_A_CALCULER, COALESCE(AD_COMMENTAIRE, '-')) ORDER BY ADR_ID, AD_PERIODE) "
                     "FROM AVANCEMENT_DOSSIER"_s);
        return r;
    }
};

} // namespace

// The reset deletes the period's rows and nothing else: the other period's rows, the hours entered by
// hand and those outside the month's weeks stay; only the advances a payslip line of the period repaid
// get their amount back, the others keep theirs.
TEST_F(Devalidation, ReinitialisationSupprimeExactementLaPeriode)
{
    TDevalidationPeriode::ReinitialiserPeriode(code, 77, u"202401"_s);
    EXPECT_EQ(Etat(), QStringList({
                          u"CONTRAT 1:100,2:0"_s,
                          u"BULLETIN 2"_s,
                          u"LIGNE_BULLETIN 11"_s,
                          u"AVANCE_SAISIE_SALAIRE 100:250,101:80,102:5"_s,
                          u"VARIABLE 2"_s,
                          u"VALEUR_REFERENCE 2"_s,
                          u"HEURES_EFFECTIVES 2,3,4"_s,
                          u"DONNEES_SUPERVISEUR_DSN 2"_s,
                          u"DONNEES_SUPERVISEUR_BULLETIN 2"_s,
                          u"EVENEMENT_TRAITE 2,3"_s,
                          u"RTT_SUIVI 2"_s,
                          u"EFFECTIF_MENSUEL 1,2"_s,
                          u"AVANCEMENT 77:202401:1:0:-,77:202402:0:1:suite,78:202401:1:1:autre"_s,
                      }));
}

// Whatever stops the reset, the dossier and its progress rows stay as they were: a statement failing
// after most of the deletions, a period that is no month, a declaration the missing DSN module cannot
// delete.
TEST_F(Devalidation, EchecSansEffet)
{
    const QStringList avant = Etat();
    Dossier(u"ALTER TABLE RTT_SUIVI RENAME TO RTT_SUIVI_ABSENT"_s);
    EXPECT_ANY_THROW(TDevalidationPeriode::ReinitialiserPeriode(code, 77, u"202401"_s));
    Dossier(u"ALTER TABLE RTT_SUIVI_ABSENT RENAME TO RTT_SUIVI"_s);
    EXPECT_EQ(Etat(), avant);

    for (const QString &p : {u"202413"_s, u"2024%"_s, u"20240"_s})
        EXPECT_THROW(TDevalidationPeriode::ReinitialiserPeriode(code, 77, p), EConvertError)
            << p.toStdString();
    EXPECT_EQ(Etat(), avant);

    Dossier(u"UPDATE DONNEES_SUPERVISEUR_DSN SET DSN_ID = 9 WHERE DSD_ID = 1"_s);
    const QStringList avecDeclaration = Etat();
    EXPECT_THROW(TDevalidationPeriode::ReinitialiserPeriode(code, 77, u"202401"_s), EQELException);
    EXPECT_EQ(Etat(), avecDeclaration);
}

// The return to the previous period: the period's progress row goes, the previous one becomes current,
// the contracts all wait for validation again, the previous month's computed headcount goes.
TEST_F(Devalidation, RetourPeriodePrecedente)
{
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = (AD_PERIODE = '202402') WHERE ADR_ID = 77"_s);
    TDevalidationPeriode::RetourPeriodePrecedente(code, 77, u"202402"_s);
    const QStringList etat = Etat();
    EXPECT_EQ(etat.at(0), u"CONTRAT 1:100,2:100"_s);
    EXPECT_EQ(etat.at(1), u"BULLETIN 1,3"_s);
    EXPECT_EQ(etat.at(11), u"EFFECTIF_MENSUEL 2"_s);
    EXPECT_EQ(etat.at(12), u"AVANCEMENT 77:202401:1:1:à voir,78:202401:1:1:autre"_s);
}

// The period's payslips were filed and the store is not signed in to take their documents out: the
// reset is done and says that they stay there. Without filed payslips nothing is said (above).
TEST_F(Devalidation, DocumentsRestesDansLaGedDits)
{
    Dossier(u"UPDATE BULLETIN SET BUL_DAA_ID_BUL_CLARIFIE = 501 WHERE BUL_ID = 1"_s);
    QString message;
    try {
        TDevalidationPeriode::ReinitialiserPeriode(code, 77, u"202401"_s);
    } catch (const EQELException &e) {
        message = e.Message();
    }
    EXPECT_TRUE(
        message.contains(u"La période est réinitialisée, mais les documents des bulletins de la période "
                         "janvier 2024 restent dans la GED, qui n'est pas connectée"_s))
        << message.toStdString();
    EXPECT_EQ(Etat().at(1), u"BULLETIN 2"_s);
}

// The restart on a typed period checks the text before anything goes; then every calculated datum of
// the dossier goes, its own tracking tables included, and the period is its only progress row.
TEST_F(Devalidation, ChangementDePeriode)
{
    const QStringList avant = Etat();
    for (const QString &texte : {u"2024/13"_s, u"    /  "_s, u"2024/1"_s, u"abcd/ef"_s})
        EXPECT_THROW(TDevalidationPeriode::ChangerPeriode(code, 77, texte), EConvertError)
            << texte.toStdString();
    EXPECT_EQ(Etat(), avant);

    TDevalidationPeriode::ChangerPeriode(code, 77, u"2024/03"_s);
    EXPECT_EQ(Etat(), QStringList({
                          u"CONTRAT 1:0,2:0"_s,
                          u"BULLETIN "_s,
                          u"LIGNE_BULLETIN "_s,
                          u"AVANCE_SAISIE_SALAIRE "_s,
                          u"VARIABLE "_s,
                          u"VALEUR_REFERENCE "_s,
                          u"HEURES_EFFECTIVES "_s,
                          u"DONNEES_SUPERVISEUR_DSN "_s,
                          u"DONNEES_SUPERVISEUR_BULLETIN "_s,
                          u"EVENEMENT_TRAITE 1,2,3"_s,
                          u"RTT_SUIVI 1,2"_s,
                          u"EFFECTIF_MENSUEL "_s,
                          u"AVANCEMENT 77:202403:1:0:-,78:202401:1:1:autre"_s,
                      }));
}

// The reset, the return and the restart with each of their steps failed: the dossier and its progress
// rows whole before (the user told that nothing changed) or after, and the road run again giving the
// clean run's tables (an advance is given back once).
TEST_F(Devalidation, QuelleQueSoitLaPanne)
{
    const RoutePannes::TTables tables{{u"CONTRAT"_s, u"BULLETIN"_s, u"LIGNE_BULLETIN"_s,
                                       u"AVANCE_SAISIE_SALAIRE"_s, u"VARIABLE"_s, u"VALEUR_REFERENCE"_s,
                                       u"HEURES_EFFECTIVES"_s, u"DONNEES_SUPERVISEUR_DSN"_s,
                                       u"DONNEES_SUPERVISEUR_BULLETIN"_s, u"EVENEMENT_TRAITE"_s,
                                       u"RTT_SUIVI"_s, u"EFFECTIF_MENSUEL"_s, u"EFFECTIF_ANNUEL"_s},
                                      {u"AVANCEMENT_DOSSIER"_s}};
    Dossier(u"INSERT INTO EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_SS_CALCUL, "
            "EFFANN_R_VAL_GLOBAL_CALCUL) VALUES (0, 2023, 4, 4)"_s);
    const struct
    {
        QString Nom;
        std::function<void()> Rouler;
        QString Message;
    } routes[] = {
        {u"réinitialisation"_s, [this] { TDevalidationPeriode::ReinitialiserPeriode(code, 77, u"202401"_s); },
         u"La réinitialisation de la période janvier 2024 n'a pas abouti : rien n'a été modifié.\r\n"_s},
        {u"retour à la période précédente"_s,
         [this] { TDevalidationPeriode::RetourPeriodePrecedente(code, 77, u"202401"_s); },
         u"Le retour de la période janvier 2024 à la précédente n'a pas abouti : rien n'a été modifié.\r\n"_s},
        {u"changement de période"_s, [this] { TDevalidationPeriode::ChangerPeriode(code, 77, u"2024/03"_s); },
         u"Le changement de période du dossier n'a pas abouti : rien n'a été modifié.\r\n"_s},
    };
    Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (77, '202312', 0)"_s);
    const RoutePannes::TTables depart = tables;
    RoutePannes::Copier(bases.Dossier, depart.Dossier, false);
    RoutePannes::Copier(bases.Sup, depart.Sup, false);
    for (const auto &r : routes) {
        // Each road from the fixture's rows.
        RoutePannes::Copier(bases.Dossier, depart.Dossier, true);
        RoutePannes::Copier(bases.Sup, depart.Sup, true);
        QStringList messages;
        RoutePannes::Verifier(RoutePannes::Route(r.Nom, bases, code, tables, r.Rouler, messages), messages,
                              r.Message, 1);
    }
}
