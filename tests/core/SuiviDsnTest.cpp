/*
 * Checks the tracking records of DSN declarations, first as plain values, then against real
 * databases. The first two tests need no database: they convert codes and work out a state and a
 * comment from control counts. The others build on the SuiviDsn fixture, which adds the progress
 * row of dossier 5 so that the flags raised by TGestionDSD can be read back. Results are largely
 * reread by raw SQL or by a new load on the identifier, to test what was stored. The last two
 * tests replay requests with failures injected and compare the tables with their state before and
 * after.
 */
#include "base/QELException.h"
#include "core/GestionDSD.h"
#include "dal/QELQuery.h"
#include "tests/core/RoutePannesEssai.h"
#include "tests/core/SuperviseurEssai.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(EntDSD, CodesEtEtats)
{
    // Codes are matched as two characters: "07" gives 7, while "7" without its zero and an empty
    // string both give 0.
    EXPECT_EQ(TEntDSD::GetNatureDepuisCode(u"07"_s), 7);
    EXPECT_EQ(TEntDSD::GetNatureDepuisCode(u"7"_s), 0);
    EXPECT_EQ(TEntDSD::GetNatureDepuisCode(QString()), 0);
    EXPECT_EQ(TEntDSD::GetTypeDepuisCode(u"05"_s), dsdtAnnuleEtRemplaceSansIndiv);
    EXPECT_EQ(TEntDSD::GetChampDepuisCode(u"03"_s), dsdcPartielleGene);
    EXPECT_EQ(TEntDSD::GetPointDepotDepuisCode(u"02"_s), dsdpdMSA);
    EXPECT_EQ(TEntDSD::GetEvtDeclDepuisCode(u"00"_s), dsdevNonDefini);
    EXPECT_EQ(TEntDSD::GetEvtDeclDepuisCode(u"07"_s), dsdevChangeTiersDecl);
    EXPECT_EQ(TEntDSD::GetCodeDepuisType(dsdtAnnule), u"04"_s);
    // In the other direction, an undefined value gives an empty string and not a code such as
    // "00".
    EXPECT_EQ(TEntDSD::GetCodeDepuisChamp(dsdcNonDefini), QString());
    EXPECT_EQ(TEntDSD::GetNomNature(8), u"amorçage"_s);
    EXPECT_EQ(TEntDSD::GetNomNature(3), QString());
    EXPECT_EQ(TEntDSD::GetNomType(dsdtNormaleSansIndiv), u"normale sans individu"_s);
    // Pairs of stored value and value read. 120 and 60 are known and kept; 130 and -10 are not and
    // fall back to 0, so a state of 0 can also stand for an unreadable one.
    for (const auto &[stocke, lu] : {std::pair{120, 120}, {130, 0}, {-10, 0}, {60, 60}, {0, 0}})
        EXPECT_EQ(TEntDSD::GetEtatDepuisValeur(stocke), lu) << stocke;
    TEntDSD e;
    // A null record must be refused with the program's own exception, not dereferenced.
    EXPECT_THROW(e.ChargerPropsDepuisEnreg(nullptr), EQELException);
}

TEST(GestionDSD, ResultatsDesControles)
{
    const QString err2 = u"Le contrôleur DSN a remonté 2 erreur(s)"_s;
    const QString av1 = u"Le contrôleur DSN a remonté 1 avertissement(s) non bloquant(s)"_s;
    // Each row gives a starting state and comment, the two counts of a control, and what must come
    // out. The second and fourth rows start from text produced by an earlier control, to show that
    // its lines are removed before the new ones are written.
    const struct
    {
        TDsdEtat Etat;
        QString Commentaire;
        // Errors win over warnings: from 30, the counts 2/1 lead to 40, while 0/1 leads to 50.
        // With 0/0, state 40 goes back to 30.
        int Erreurs, Averts;
        // Not every state moves: 60 with two errors stays 60 although the error line is written,
        // and 10 with 0/0 keeps both its state and its text "x".
        TDsdEtat EtatAttendu;
        // Compared as a whole, so order and separators count: the error line, then the warning
        // line, then a note already there, joined by CRLF.
        QString CommentaireAttendu;
    } cas[] = {
        {30, QString(), 2, 1, 40, err2 + u"\r\n"_s + av1},
        {40, err2 + u"\r\n"_s + av1, 0, 0, 30, QString()},
        {30, u"Note"_s, 0, 1, 50, av1 + u"\r\nNote"_s},
        {50, av1 + u"\r\nNote"_s, 2, 0, 40, err2},
        {40, QString(), 0, 1, 50, av1},
        {60, QString(), 2, 0, 60, err2},
        {10, u"x"_s, 0, 0, 10, u"x"_s},
    };
    for (const auto &c : cas) {
        // A new record for each case, so that nothing carries over from the previous one.
        TEntDSD e;
        e.SetEtat(c.Etat);
        e.SetCommentaire(c.Commentaire);
        TGestionDSD::AppliquerResultatCtrl(e, c.Erreurs, c.Averts);
        EXPECT_EQ(e.Etat(), c.EtatAttendu) << c.Etat << " " << c.Erreurs << "/" << c.Averts;
        EXPECT_EQ(e.Commentaire(), c.CommentaireAttendu) << c.Etat << " " << c.Erreurs << "/" << c.Averts;
    }
}

// Fixture for the tests that need the databases: one progress row exists, and Mensuelle creates
// the record most of them start from.
class SuiviDsn : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        // A skip or a failed ASSERT in the base SetUp only returns from that function. Without
        // this test the insert below would run on databases that were never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 5 is the dossier identifier that the tests pass to Valider, DemanderCalcul and the
        // deletions; code names the same dossier's own database.
        Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (5, '202401', 1)"_s);
    }
    // Only the establishment varies, so two calls with the same Etab ask for the same key. What
    // comes back then depends on the row already stored: the same record, or a new one that
    // replaces it. A test that needs an independent record must pass another establishment.
    std::unique_ptr<TEntDSD> Mensuelle(qint64 Etab = 1)
    {
        return TGestionDSD::AjouterOuMettreAJourEnreg(code, u"202401"_s, Etab, 0, 0, 1, dsdcTotale,
                                                      dsdtNormale, dsdpdURSSAF, false, dsdevNonDefini,
                                                      u"12345678900011"_s);
    }
};

TEST_F(SuiviDsn, RecalculRemplaceLaDeclarationExistante)
{
    auto premier = Mensuelle();
    // Fatal on failure, because the identifier is used in the queries and comparisons that follow.
    ASSERT_GT(premier->Id(), 0);
    EXPECT_EQ(premier->Etat(), dsdeAttenteCalcul);
    EXPECT_EQ(LireDossier(u"SELECT DSD_DERNIER_SIRET_CONNU FROM donnees_superviseur_dsn"_s),
              u"12345678900011"_s);
    // Requested again before the declaration exists: the same record.
    EXPECT_EQ(Mensuelle()->Id(), premier->Id());

    // The declaration was generated and accepted: a new record replaces it, the old one stays.
    Dossier(u"UPDATE donnees_superviseur_dsn SET DSN_ID = 55, DSD_I_ETAT = 120, DSD_MEMO_COMMENTAIRE = 'ok', "
            "DSD_B_VISUALISEE = -1"_s);
    auto remplacant = Mensuelle();
    EXPECT_NE(remplacant->Id(), premier->Id());
    // The new record points to declaration 55 through its link and has no declaration of its own
    // yet, hence 0. The comment "ok" and the viewed flag belong to the old record and must not be
    // copied.
    EXPECT_EQ(remplacant->TypeDsn(), dsdtAnnuleEtRemplace);
    EXPECT_EQ(remplacant->IdDsnLiee(), 55);
    EXPECT_EQ(remplacant->IdDsn(), 0);
    EXPECT_TRUE(remplacant->Commentaire().isEmpty());
    EXPECT_FALSE(remplacant->Visualisee());
    // The old row keeps state, declaration, type and comment. CONCAT_WS leaves out NULL values, so
    // a column set to NULL would shorten the string and fail the comparison.
    EXPECT_EQ(LireDossier(u"SELECT CONCAT_WS('/', DSD_I_ETAT, DSN_ID, DSD_TYPE, DSD_MEMO_COMMENTAIRE) FROM "
                          "donnees_superviseur_dsn WHERE DSD_ID = %1"_s.arg(premier->Id())),
              u"120/55/01/ok"_s);
    EXPECT_TRUE(TGestionDSD::GetDerniereIdDsnLiee(code, 55));
    // The replacing record is now the current one of the key.
    EXPECT_EQ(TGestionDSD::GetEntDerniereDSN(code, 1, 0, 0, u"202401"_s, 1, dsdcTotale)->Id(),
              remplacant->Id());
}

TEST_F(SuiviDsn, CleLueSurLaConnexion)
{
    // Two records of one key: each gets its own row back, not "the last" of the key.
    TEntDSD a(3, 0, 0, u"202401"_s, 1, dsdcTotale, dsdtNormale, dsdpdURSSAF, dsdevNonDefini, QString(), 0);
    // The copy shares all the key fields, so a search by key could not tell the two rows apart;
    // only the identifier obtained at insertion can.
    TEntDSD b = a;
    a.SetCommentaire(u"a"_s);
    b.SetCommentaire(u"b"_s);
    ASSERT_TRUE(TGestionDSD::InsererEnreg(code, a, true));
    ASSERT_TRUE(TGestionDSD::InsererEnreg(code, b, false));
    EXPECT_NE(a.Id(), b.Id());
    EXPECT_EQ(TGestionDSD::GetEnt(code, a.Id())->Commentaire(), u"a"_s);
    EXPECT_EQ(b.Commentaire(), u"b"_s);
    // The row was inserted with true as last argument, and the column holds -1 for it, not 1. Raw
    // SQL on these flags has to follow that convention.
    EXPECT_EQ(LireDossier(u"SELECT DSD_B_BLOQUER_CALCUL FROM donnees_superviseur_dsn WHERE DSD_ID = %1"_s.arg(
                  a.Id())),
              u"-1"_s);
    // An unknown identifier gives a null pointer and no exception, so callers have to test the
    // result.
    EXPECT_EQ(TGestionDSD::GetEnt(code, 999999), nullptr);
    EXPECT_EQ(TGestionDSD::GetEnregDepuisDSN(code, 4242), nullptr);
}

TEST_F(SuiviDsn, EtatsDemandesEtControles)
{
    const qint64 id = Mensuelle()->Id();
    // A new record waits for its calculation; it is moved to the calculated state first, the one
    // the control results start from here.
    TGestionDSD::SetEtatDSN(code, id, dsdeCalculee);
    TGestionDSD::MettreAJourResultatCtrl(code, id, 2, 1);
    auto e = TGestionDSD::GetEnt(code, id);
    EXPECT_EQ(e->Etat(), dsdeControleeErreurs);
    // The CRLF after the error line shows that the warning line follows it.
    EXPECT_TRUE(e->Commentaire().startsWith(u"Le contrôleur DSN a remonté 2 erreur(s)\r\n"_s));
    // A control with nothing to report takes the record back to calculated and removes both lines.
    TGestionDSD::MettreAJourResultatCtrl(code, id, 0, 0);
    e = TGestionDSD::GetEnt(code, id);
    EXPECT_EQ(e->Etat(), dsdeCalculee);
    EXPECT_TRUE(e->Commentaire().isEmpty());

    TGestionDSD::Valider(code, 5, id);
    EXPECT_EQ(TGestionDSD::GetEnt(code, id)->Etat(), dsdeValideeAGenerer);
    // First digit: to calculate; second digit: to generate. Validation raises only the second. No
    // WHERE is needed, since the fixture inserts a single row.
    EXPECT_EQ(LireSup(u"SELECT CONCAT(AD_DSN_A_CALCULER, AD_DSN_A_GENERER) FROM AVANCEMENT_DOSSIER"_s),
              u"01"_s);
    TGestionDSD::AnnulerValidation(code, id);
    EXPECT_EQ(TGestionDSD::GetEnt(code, id)->Etat(), dsdeCalculee);
    TGestionDSD::AnnulerValidation(code, id); // not validated: left as it is
    EXPECT_EQ(TGestionDSD::GetEnt(code, id)->Etat(), dsdeCalculee);
    TGestionDSD::DemanderCalcul(code, 5, id);
    EXPECT_EQ(TGestionDSD::GetEnt(code, id)->Etat(), dsdeAttenteCalcul);
    // The calculation request raises the first flag, and the second is still up from the earlier
    // validation: cancelling that validation did not lower it.
    EXPECT_EQ(LireSup(u"SELECT CONCAT(AD_DSN_A_CALCULER, AD_DSN_A_GENERER) FROM AVANCEMENT_DOSSIER"_s),
              u"11"_s);
    TGestionDSD::DemanderCalcul(code, 5, 999999); // no such record: nothing
    // Unlike the calculation request just above, these two calls throw when the record does not
    // exist.
    EXPECT_THROW(TGestionDSD::AnnulerValidation(code, 999999), EQELException);
    EXPECT_THROW(TGestionDSD::MettreAJourResultatCtrl(code, 999999, 1, 0), EQELException);

    EXPECT_FALSE(TGestionDSD::EstVisualisee(code, id)); // no declaration yet
    Dossier(u"UPDATE donnees_superviseur_dsn SET DSN_ID = 8"_s);
    TGestionDSD::MarquerVisualisee(code, id);
    EXPECT_TRUE(TGestionDSD::EstVisualisee(code, id));
}

TEST_F(SuiviDsn, ChaineDesDeclarationsLiees)
{
    // 1 replaced by 2, replaced by 3; and a chain written wrong that loops: 7 -> 8 -> 7.
    Dossier(
        u"INSERT INTO donnees_superviseur_dsn (DSN_ID, DSN_LIEE_ID, DSD_PERIODE) VALUES (1, 0, '202401'), "
        "(2, 1, '202401'), (3, 2, '202401'), (8, 7, '202401'), (7, 8, '202401')"_s);
    // The entity is both input and output: the search starts from its IdDsn and, when a successor
    // is found, the entity holds the last one. From 1 it goes through 2 to 3.
    TEntDSD e;
    e.SetIdDsn(1);
    EXPECT_TRUE(TGestionDSD::GetEntDerniereDSNLiee(code, e));
    EXPECT_EQ(e.IdDsn(), 3);
    // Nothing replaces 3, so the result is false.
    e.SetIdDsn(3);
    EXPECT_FALSE(TGestionDSD::GetEntDerniereDSNLiee(code, e));
    // With the loop the search has to stop by itself: from 7 it reaches 8, then 7 again, which is
    // the answer expected. An endless walk would hang the test.
    e.SetIdDsn(7);
    EXPECT_TRUE(TGestionDSD::GetEntDerniereDSNLiee(code, e));
    EXPECT_EQ(e.IdDsn(), 7);
}

TEST_F(SuiviDsn, CreationsEtSuppressions)
{
    // Every contract of establishment 2 in the agricultural regime: one total declaration at the MSA.
    Dossier(u"INSERT INTO CONTRAT (ETAB_ID, CTT_RISQUE_REGIME_MAL) VALUES (2, '300'), (2, '300')"_s);
    EXPECT_TRUE(TGestionDSD::CreerDSNMensuelle(code, 2, u"202401"_s, 5, false, false));
    // One group only, although there are two contracts: creation is per establishment, not per
    // contract. It reads scope 01, deposit point 02, type 01 and state 10.
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CONCAT_WS('/', DSD_CHAMP, DSD_DEPOT, DSD_TYPE, DSD_I_ETAT)) FROM "
                    "donnees_superviseur_dsn WHERE ETAB_ID = 2"_s),
        u"01/02/01/10"_s);
    // Both regimes, a nil declaration: two partial ones.
    Dossier(u"INSERT INTO CONTRAT (ETAB_ID, CTT_RISQUE_REGIME_MAL) VALUES (4, '300'), (4, '200')"_s);
    EXPECT_TRUE(TGestionDSD::CreerDSNMensuelle(code, 4, u"202401"_s, 5, false, true));
    // Ordering by identifier fixes the order of the groups. Each regime gets its own scope and
    // deposit point, 03 with 01 and 02 with 02, and the nil request gives type 02 to both.
    EXPECT_EQ(LireDossier(
                  u"SELECT GROUP_CONCAT(CONCAT_WS('/', DSD_CHAMP, DSD_DEPOT, DSD_TYPE) ORDER BY DSD_ID) FROM "
                  "donnees_superviseur_dsn WHERE ETAB_ID = 4"_s),
              u"03/01/02,02/02/02"_s);
    // No contract and no organism: nothing.
    EXPECT_FALSE(TGestionDSD::CreerDSNMensuelle(code, 9, u"202401"_s, 5, false, false));

    // Accepted records are never deleted; the others are, with their events marked treated.
    Dossier(u"INSERT INTO donnees_superviseur_dsn (ETAB_ID, CTT_ID, DSD_PERIODE, DSD_I_ETAT, EVTS_ID) VALUES "
            "(6, 0, '202401', 120, 0), (6, 3, '202401', 30, 0), (6, 4, '202401', 10, 0)"_s);
    // With -1 for these criteria the rows of contracts 3 and 4 both go, in states 30 and 10, while
    // the one in state 120 stays.
    TGestionDSD::SupprimerDernieresDSNs(code, u"202401"_s, 5, 6, -1, -1, 0);
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(DSD_I_ETAT) FROM donnees_superviseur_dsn WHERE ETAB_ID = 6"_s),
        u"120"_s);

    Dossier(u"INSERT INTO evenements (EVTS_ID, EVTS_I_ETAT) VALUES (40, 1)"_s);
    const qint64 avecEvt = Mensuelle(7)->Id();
    // 0 says that there is no declaration to delete, so this works with no deletion function
    // defined; 40 is the event to mark, which goes from 1 to 2.
    TGestionDSD::SupprimerDsn(code, u"202401"_s, 5, avecEvt, 0, 40);
    EXPECT_EQ(LireDossier(u"SELECT EVTS_I_ETAT FROM evenements"_s), u"2"_s);
    EXPECT_EQ(TGestionDSD::GetEnt(code, avecEvt), nullptr);

    // A record whose declaration exists is kept while the DSN module cannot delete the declaration.
    const qint64 genere = Mensuelle(8)->Id();
    Dossier(u"UPDATE donnees_superviseur_dsn SET DSN_ID = 77 WHERE DSD_ID = %1"_s.arg(genere));
    // The exception must come before the record is touched, otherwise declaration 77 would remain
    // with nothing tracking it.
    EXPECT_THROW(TGestionDSD::SupprimerDsn(code, u"202401"_s, 5, genere, 77, 0), EQELException);
    EXPECT_NE(TGestionDSD::GetEnt(code, genere), nullptr);
    QString supprimee;
    // The function is held by the class and not by an object, so it outlives this call. It
    // captures a local variable by reference and must be removed before the test ends.
    TGestionDSD::DefinirSuppressionDsn(
        [&](const QString &Schema, const QString &, qint64 IdDsn, qint64, const QString &) {
            supprimee = Schema + u'/' + QString::number(IdDsn);
        });
    TGestionDSD::SupprimerDsn(code, u"202401"_s, 5, genere, 77, 0);
    TGestionDSD::DefinirSuppressionDsn({});
    EXPECT_EQ(supprimee, u"dsn_"_s + code + u"/77"_s);
    EXPECT_EQ(TGestionDSD::GetEnt(code, genere), nullptr);
}

TEST_F(SuiviDsn, LibellesDeLaNorme)
{
    // The label is found in two steps: the control row gives the data type NATURE, and the list
    // row gives the text for that type and the value 01. Both rows are for phase 3.
    BasesSuperviseur::Executer(
        bases.Commun, u"INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LGMIN, DC_LGMAX, DC_NATURE, DC_PAGECDC, "
                      "DC_DATATYPE, DC_I_PHASE) VALUES ('S20.G00.05.001', 2, 2, 'A', 0, 'NATURE', 3)"_s);
    BasesSuperviseur::Executer(bases.Commun,
                               u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) "
                               "VALUES ('NATURE', '01', 'DSN mensuelle', 3)"_s);
    TEntDSD e;
    e.SetNatureDsn(1);
    EXPECT_EQ(e.LibNatureDsn(), u"01 - DSN mensuelle"_s);
    try {
        // The rows exist for phase 3 only, so asking with 4 must fail. A try block is used because
        // the message is checked too.
        TEntDSD::ObtenirLibelleNatureDepuisCode(u"01"_s, 4);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &x) {
        EXPECT_EQ(x.Message(), u"La valeur 01 pour la nature de la déclaration DSN est introuvable."_s);
    }
}

// A record's state asked (calculation, validation) with the progress row's flag, and a record's deletion
// with its event marked treated, each with every step failed: whole before (said) or after.
TEST_F(SuiviDsn, EtatEtSuppressionQuelleQueSoitLaPanne)
{
    const qint64 id = Mensuelle()->Id();
    TGestionDSD::SetEtatDSN(code, id, dsdeCalculee);
    Dossier(u"INSERT INTO evenements (EVTS_ID, EVTS_I_ETAT) VALUES (40, 1)"_s);
    // Tables whose content is compared: the first list belongs to the dossier's database, the
    // second to the supervisor's.
    const RoutePannes::TTables tables{{u"DONNEES_SUPERVISEUR_DSN"_s, u"EVENEMENTS"_s},
                                      {u"AVANCEMENT_DOSSIER"_s}};
    const struct
    {
        QString Nom;
        // Run again for each injected failure, so it must depend only on the stored data and on
        // id, which does not change.
        std::function<void()> Rouler;
        QString Message;
        qint64 Validations;
    } routes[] = {
        {u"validation d'une DSN"_s, [&] { TGestionDSD::Valider(code, 5, id); },
         u"La validation de la déclaration n'a pas abouti : rien n'a été modifié.\r\n"_s, 1},
        {u"demande de calcul d'une DSN"_s, [&] { TGestionDSD::DemanderCalcul(code, 5, id); },
         u"La demande de calcul de la déclaration n'a pas abouti : rien n'a été modifié.\r\n"_s, 1},
        {u"suppression d'une DSN"_s, [&] { TGestionDSD::SupprimerDsn(code, u"202401"_s, 5, id, 0, 40); },
         u"La suppression de la DSN n'a pas abouti : rien n'a été modifié.\r\n"_s, 1},
    };
    for (const auto &r : routes) {
        // One list per route, so that the messages of one are not checked against the text
        // expected for another.
        QStringList messages;
        const ConduitePannes::TRoute route =
            RoutePannes::Route(r.Nom, bases, code, tables, r.Rouler, messages);
        if (!r.Message.isEmpty()) {
            RoutePannes::Verifier(route, messages, r.Message, r.Validations);
            continue;
        }
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_EQ(rendu.Validations, r.Validations);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    }
}

// A record whose declaration exists: the DSN module deletes the declaration on a session of its own (here
// a stand-in table written on another session), so no transaction holds both. The record's deletion
// commits with the declaration owed; a failure after it says that the declaration follows, and the
// dossier's next opening, or the same deletion asked again, gives the clean deletion's tables.
TEST_F(SuiviDsn, SuppressionAvecDeclarationQuelleQueSoitLaPanne)
{
    const qint64 id = Mensuelle()->Id();
    Dossier(u"UPDATE donnees_superviseur_dsn SET DSN_ID = 77 WHERE DSD_ID = %1"_s.arg(id));
    Dossier(u"INSERT INTO evenements (EVTS_ID, EVTS_I_ETAT) VALUES (40, 1)"_s);
    Dossier(u"CREATE TABLE DSN_MODULE_ESSAI (DSN_ID INT PRIMARY KEY) ENGINE=InnoDB"_s);
    // 77 is the declaration to delete; 78 is a witness that must survive.
    Dossier(u"INSERT INTO DSN_MODULE_ESSAI VALUES (77), (78)"_s);
    TGestionDSD::DefinirSuppressionDsn(
        [this](const QString &, const QString &, qint64 IdDsn, qint64, const QString &) {
            TMariaDBConnexion module;
            module.Connecter(bases.Dossier.Parametres());
            // Deleting a row that is already gone is no error in SQL, so the call can be repeated
            // when the declaration was deleted but its debt remained.
            module.Executer(u"DELETE FROM DSN_MODULE_ESSAI WHERE DSN_ID = %1"_s.arg(IdDsn));
        });
    // Removes the function however the test ends, even by an early return: it captures this
    // fixture and must not be called after it.
    const auto oublier = qScopeGuard([] { TGestionDSD::DefinirSuppressionDsn({}); });
    QStringList messages;
    ConduitePannes::TRoute route = RoutePannes::Route(
        u"suppression d'une DSN et de sa déclaration"_s, bases, code,
        {{u"DONNEES_SUPERVISEUR_DSN"_s, u"EVENEMENTS"_s, u"PARAM_DOSSIER"_s, u"DSN_MODULE_ESSAI"_s},
         {u"AVANCEMENT_DOSSIER"_s}},
        [&] { TGestionDSD::SupprimerDsn(code, u"202401"_s, 5, id, 77, 40); }, messages);
    // Counts the intermediate states accepted so far, to alternate between the two ways of
    // finishing the deletion.
    int dits = 0;
    // Decides whether a state that is neither the starting one nor the final one is acceptable:
    // the message must announce it, the tables must agree with it, and finishing the work must
    // lead to the final state.
    route.EtatDit = [&](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                        const ConduitePannes::TEmpreintes &Avant, const ConduitePannes::TEmpreintes &Apres) {
        if (!Erreur.startsWith(
                u"La DSN est supprimée du suivi, mais la suppression de sa déclaration n'a "
                "pas pu être achevée : elle le sera à la prochaine ouverture du dossier.\r\n"_s))
            return false;
        // The record and its event are the clean deletion's; the declaration is still there, or gone while
        // its debt could not be removed.
        if (Etat.value(u"DONNEES_SUPERVISEUR_DSN"_s) != Apres.value(u"DONNEES_SUPERVISEUR_DSN"_s) ||
            Etat.value(u"EVENEMENTS"_s) != Apres.value(u"EVENEMENTS"_s) ||
            Etat.value(u"PARAM_DOSSIER"_s) == Apres.value(u"PARAM_DOSSIER"_s))
            return false;
        const QString module = Etat.value(u"DSN_MODULE_ESSAI"_s);
        if (module != Avant.value(u"DSN_MODULE_ESSAI"_s) && module != Apres.value(u"DSN_MODULE_ESSAI"_s))
            return false;
        // Odd cases settle the debt as the dossier's opening would, and exactly one must be found.
        // Even cases ask for the same deletion again, although the record is already gone.
        if (++dits % 2 == 1) {
            if (TGestionDSD::SolderSuppressionsDues(code) != 1)
                return false;
        } else {
            TGestionDSD::SupprimerDsn(code, u"202401"_s, 5, id, 77, 40);
        }
        // All the tables followed must match, PARAM_DOSSIER included, so a debt left behind is
        // refused here.
        return route.Empreintes() == Apres;
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    // At least one such state must have been met; otherwise the checks in EtatDit would never have
    // run and the test would prove nothing about them.
    EXPECT_FALSE(rendu.EtatsDits.isEmpty());
    for (const QString &m : std::as_const(messages))
        EXPECT_TRUE(m.startsWith(u"La suppression de la DSN n'a pas abouti : rien n'a été modifié.\r\n"_s) ||
                    m.startsWith(u"La DSN est supprimée du suivi"_s))
            << m.toStdString();
    // The clean deletion: the other declaration stays, nothing is left owed.
    route.Preparer();
    route.Rouler();
    EXPECT_EQ(LireDossier(u"SELECT GROUP_CONCAT(DSN_ID) FROM DSN_MODULE_ESSAI"_s), u"78"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER WHERE PD_CLE LIKE 'DSN_SUPPR_DU_%'"_s),
              u"0"_s);
    // The return value is the number of debts settled, so 0 confirms that none was left.
    EXPECT_EQ(TGestionDSD::SolderSuppressionsDues(code), 0);
}
