/*
 * Checks how TGrilleDsn turns DSN records into rows: labels, icons, hints, filters, clicks, and
 * what remains after a failed load. Each test gets its own SQLite file with the same few rows,
 * while the records themselves are built in memory by Suivi. Charger brings the two together,
 * looking up in the base the establishment, contract or event a record refers to. The tests then
 * read the grid by row number, row 1 being the first record shown. Callbacks are set before the
 * load or click that is to call them.
 */
#include "app/windows/GrilleDsn.h"
#include "base/Exception.h"
#include "dal/QELDataBase.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A dossier base on a SQLite file with the few tables the DSN grid reads.
class GrilleDsnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Naming the file after the running test keeps the tests from sharing a base.
        chemin =
            QDir(TestSupport::ProcessFolder())
                .filePath(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                          u".db"_s);
        // A file left by an earlier run would make the table creations below fail.
        QFile::remove(chemin);
        base = std::make_unique<TQELDataBase>();
        base->SetDatabaseName(chemin);
        moteur = std::make_unique<TQELMoteurSQLite>();
        moteur->SetSource(chemin);
        // The base receives a plain pointer; the fixture keeps ownership of the engine.
        base->SetMoteur(moteur.get());
        base->Open();
        // Statements run in list order, tables before their rows. The rows differ where a label
        // has a choice to make: employee 7 has no usage name and employee 8 has one, contract 70
        // has no exit date, and event 5 ends on another day than its EVT_SUIVI row.
        for (
            const QString &sql : {
                u"create table ETABLISSEMENT (ETAB_ID integer primary key, ETAB_LIBELLE text, ETAB_MATRICULE "
                u"text, "
                u"ETAB_B_ENTREPRISE integer)"_s,
                u"create table SALARIE (SAL_ID integer primary key, SAL_NOM_USAGE text, SAL_NOM_NAISSANCE "
                u"text, "
                u"SAL_PRENOM text)"_s,
                u"create table CONTRAT (CTT_ID integer primary key, SAL_ID integer, CTT_LIBELLE_EMPLOI text, "
                u"CTT_DATE_ENTREE text, CTT_DATE_SORTIE text)"_s,
                u"create table evenements (EVTS_ID integer primary key, EVTS_DATE_DERNIER_JOUR_TRAVAIL text, "
                u"EVTS_DATE_FIN text, EVTS_DATE_REPRISE text)"_s,
                u"create table EVT_SUIVI (ES_ID integer primary key, EVTS_ID integer, ES_I_TYPE integer, ES_DATE_FIN text)"_s,
                u"create table INFO_PAIEMENT (IP_ID integer primary key, ETAB_ID integer, IP_I_REMONTEE_DSN integer)"_s,
                u"insert into ETABLISSEMENT values (1, 'Paris', 'P1', 1), (2, 'Paris Nord', 'P2', 0)"_s,
                u"insert into SALARIE values (7, '', 'Martin', 'Anne'), (8, 'Durand', 'Roux', 'Luc')"_s,
                u"insert into CONTRAT values (70, 7, 'Comptable', '20240102', ''), (80, 8, 'Vendeur', "
                u"'20230301', "
                u"'20250331')"_s,
                u"insert into evenements values (5, '20250310', '20250320', '20250321')"_s,
                u"insert into EVT_SUIVI values (1, 5, 1, '20250325')"_s,
                u"insert into INFO_PAIEMENT values (1, 1, 1)"_s,
            })
            moteur->Connexion().Executer(sql);
        grille.SetBase(base.get());
    }

    // A 0 for Ctt or Evt means that the record refers to no contract or event.
    static TLigneSuiviDsn Suivi(int Id, int Nature, int Etat, int Etab, int Ctt = 0, int Evt = 0)
    {
        TLigneSuiviDsn r;
        r.Id = Id;
        // The declaration's id differs from the record's so that a test can tell which one the
        // grid used: record 4 is declaration 40.
        r.IdDsn = Id * 10;
        r.Nature = Nature;
        r.Etat = Etat;
        r.IdEtab = Etab;
        r.IdCtt = Ctt;
        r.IdEvt = Evt;
        r.LibNature = u"Nature %1"_s.arg(Nature);
        r.LibType = u"Normale"_s;
        r.LibChamp = u"(établissement)"_s;
        r.Commentaire = u"Note %1"_s.arg(Id);
        return r;
    }
    QList<TLigneSuiviDsn> Suivis() const
    {
        // Without a filter, record n lands on row n. Records 1 and 5 have nature 1, the monthly
        // one; record 3 refers to a contract and an event, record 4 to a contract only.
        return {Suivi(1, 1, 30, 1), Suivi(2, 3, 10, 2), Suivi(3, 5, 60, 2, 80, 5), Suivi(4, 2, 120, 2, 70),
                Suivi(5, 1, 90, 2)};
    }
    QString Libelle(int ARow) { return grille.Valeur(u"LibEtabSalCtt"_s, ARow); }

    QString chemin;
    std::unique_ptr<TQELDataBase> base;
    std::unique_ptr<TQELMoteurSQLite> moteur;
    // Declared after the base, so destroyed before it, while the pointer given by SetBase is still
    // valid.
    TGrilleDsn grille;
};

} // namespace

TEST_F(GrilleDsnTest, RowsShowScopeLabelsIconsAndHints)
{
    grille.Charger(Suivis(), TFiltreDsn());
    ASSERT_EQ(grille.NbLignesAffichees(), 5);
    EXPECT_EQ(Libelle(1), u"Paris (P1) (établissement)"_s);
    EXPECT_EQ(Libelle(2), QString()); // nature 3: no scope
    // The employee is reached through contract 80, and the usage name Durand wins over the birth
    // name Roux. The end shown is the EVT_SUIVI row's 25 March, not the event's own 20 March.
    EXPECT_EQ(Libelle(3), u"Durand Luc (10/03/2025 - 25/03/2025 - Reprise : 21/03/2025)"_s);
    // Contract 70 has no exit date, hence nothing after the dash, and an empty usage name falls
    // back to the birth name.
    EXPECT_EQ(Libelle(4), u"Comptable (02/01/2024 - ) / Martin Anne"_s);
    EXPECT_EQ(grille.Valeur(u"LibNature"_s, 1), u"Nature 1 | Normale"_s);
    // The establishment that reports the company's payments carries icon 17.
    EXPECT_EQ(grille.IconeCellule(TGrilleDsn::cLibEtabSalCtt, 1), 17);
    EXPECT_EQ(grille.IconeCellule(TGrilleDsn::cLibEtabSalCtt, 2), 2);
    EXPECT_EQ(grille.IconeCellule(TGrilleDsn::cIconeValid, 1), 13);
    EXPECT_EQ(grille.Hint(TGrilleDsn::cIconeValid, 1), u"Calculée (non visualisée)"_s);
    EXPECT_EQ(grille.Hint(TGrilleDsn::cIconeEnvoi, 3), u"Validée, en cours de génération"_s);
    EXPECT_EQ(grille.Hint(TGrilleDsn::cIconeEnvoi, 1), QString());
    EXPECT_TRUE(grille.CurseurMain(TGrilleDsn::cLibInfos, 1));

    // Each entry gives a state, its validation icon and its sending icon, -1 meaning none: state
    // 60 shows 5 and 21, state 100 shows neither.
    struct
    {
        int Etat, Valid, Envoi;
    } cas[] = {{10, 6, -1}, {20, 4, -1}, {40, 4, -1},   {50, 4, -1}, {60, 5, 21}, {70, 5, 21},
               {80, 4, -1}, {90, 5, 6},  {100, -1, -1}, {110, 5, 4}, {120, 5, 5}};
    for (const auto &c : cas) {
        EXPECT_EQ(TGrilleDsn::IconeValidation(c.Etat, false), c.Valid) << c.Etat;
        EXPECT_EQ(TGrilleDsn::IconeEnvoi(c.Etat), c.Envoi) << c.Etat;
    }
    // State 30 is kept out of the table because its icon also depends on the second argument: 14
    // here, against 13 for the declaration not yet viewed on row 1 above.
    EXPECT_EQ(TGrilleDsn::IconeValidation(30, true), 14);
}

TEST_F(GrilleDsnTest, FiltersByEstablishmentIdAndNature)
{
    TFiltreDsn filtre;
    filtre.Mensuelle = false;
    grille.Charger(Suivis(), filtre);
    EXPECT_EQ(grille.NbLignesAffichees(), 3); // monthly declarations only are hidden
    EXPECT_EQ(grille.Valeur(u"ID"_s, 1), u"2"_s);

    // The reset matters: the only record of establishment 1 is a monthly one, so with Mensuelle
    // still false the count would be 0.
    filtre = TFiltreDsn();
    filtre.Etablissement = 1;
    grille.Charger(Suivis(), filtre);
    EXPECT_EQ(grille.NbLignesAffichees(), 1);
}

// The labels' tables are read only once a record is to be shown: here one of them is missing, which only
// a shown record comes to.
TEST_F(GrilleDsnTest, LabelTablesAreReadOnlyForARecordShown)
{
    moteur->Connexion().Executer(u"drop table evenements"_s);
    EXPECT_NO_THROW(grille.Charger({}, TFiltreDsn()));
    TFiltreDsn filtre;
    filtre.Mensuelle = false;
    // The only record is filtered out, so the missing table is not reached.
    EXPECT_NO_THROW(grille.Charger({Suivi(1, 1, 30, 1)}, filtre));
    EXPECT_EQ(grille.NbLignesAffichees(), 0);
    // This record refers to no event, yet the load fails: showing a record reads the events table
    // whether or not that record needs it.
    EXPECT_ANY_THROW(grille.Charger({Suivi(1, 1, 30, 1)}, TFiltreDsn()));
}

TEST_F(GrilleDsnTest, CurrentDeclarationKeptAcrossReloads)
{
    grille.Charger(Suivis(), TFiltreDsn());
    grille.SetRow(4);
    grille.Charger(Suivis(), TFiltreDsn());
    EXPECT_EQ(grille.Valeur(u"DSN_ID"_s, grille.Row()), u"40"_s);
    QList<TLigneSuiviDsn> sans = Suivis();
    // Index 3 is record 4, the current one. With its declaration gone, the selection returns to
    // the first row rather than staying at row 4.
    sans.removeAt(3);
    grille.Charger(sans, TFiltreDsn());
    EXPECT_EQ(grille.Row(), 1);
}

TEST_F(GrilleDsnTest, MissingReferenceStopsTheLoadAndKeepsTheRowsSoFar)
{
    QList<TLigneSuiviDsn> suivis = Suivis();
    // Contract 99 is not in the base. Inserted at index 2, the record comes third, so two rows are
    // already loaded when it fails.
    suivis.insert(2, Suivi(9, 7, 30, 2, 99));
    try {
        grille.Charger(suivis, TFiltreDsn());
        FAIL() << "no exception";
    } catch (const Exception &e) {
        // The message cites the declaration's id, 90, and not the record's id, 9.
        EXPECT_EQ(e.Message(), u"Le contrat #99 référencé par la DSN #90 est introuvable"_s);
    }
    EXPECT_EQ(grille.NbLignesAffichees(), 2);
    // The loading flag has to drop on the failing path too. The full load that follows shows that
    // nothing of the failed one lingers.
    EXPECT_FALSE(grille.ChargementEnCours());
    grille.Charger(Suivis(), TFiltreDsn()); // a new load runs
    EXPECT_EQ(grille.NbLignesAffichees(), 5);
}

TEST_F(GrilleDsnTest, CompanyBalloonPicksTheEstablishmentById)
{
    QStringList balloons;
    // The lambda refers to a local of this test while the grid belongs to the fixture, so it must
    // not be called once the test body has ended.
    grille.SurInformationSiege = [&](const QString &Texte) { balloons << Texte; };
    QList<TLigneSuiviDsn> suivis{Suivi(1, 1, 30, 2), Suivi(2, 1, 30, 2), Suivi(3, 1, 30, 1)};
    grille.Charger(suivis, TFiltreDsn());
    // "Paris Nord" starts like "Paris", the company's establishment: its rows give no balloon.
    grille.CliquerCellule(TGrilleDsn::cLibEtabSalCtt, 2);
    EXPECT_TRUE(balloons.isEmpty());
    grille.CliquerCellule(TGrilleDsn::cLibEtabSalCtt, 3);
    // A fatal check, because first() needs a non-empty list.
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first(), TGrilleDsn::TexteSiege);

    QString cle, titre;
    grille.SurInformations = [&](const QString &C, const QString &, const QString &T) {
        cle = C;
        titre = T;
    };
    grille.CliquerCellule(TGrilleDsn::cLibInfos, 3);
    // The key handed over is the declaration's id, 3 x 10, and the title is built from the row's
    // label.
    EXPECT_EQ(cle, u"30"_s);
    EXPECT_EQ(titre, u"DSN - Paris (P1) (établissement)"_s);
}

// A generated declaration's record keeps the path of its file: the column names the file, never the
// folder of the machine that wrote it; any other comment reads as it is.
TEST_F(GrilleDsnTest, TheInformationsNameAGeneratedFileWithoutItsFolder)
{
    // The cases cover one path, two paths joined by a semicolon (plural heading, names joined by
    // commas), and a path on its own line after a message, which stays. A file name without a
    // folder is left untouched.
    const struct
    {
        QString Commentaire, Affiche;
    } cas[] = {
        {u"/srv/qel/dsn/DSN_DEMO03_4_202701.dsn"_s, u"Fichier généré : DSN_DEMO03_4_202701.dsn"_s},
        {u"C:\\QEL\\DSN\\DSN_D1_5_202402.dsn;C:\\QEL\\DSN\\DSN_D1_6_202402.dsn"_s,
         u"Fichiers générés : DSN_D1_5_202402.dsn, DSN_D1_6_202402.dsn"_s},
        {u"Le contrôleur DSN a remonté 2 erreur(s)\r\n/tmp/x/DSN_D1_5_202402.dsn"_s,
         u"Le contrôleur DSN a remonté 2 erreur(s)\r\nFichier généré : DSN_D1_5_202402.dsn"_s},
        {u"Voir le fichier DSN_D1.dsn"_s, u"Voir le fichier DSN_D1.dsn"_s},
        {u"Note"_s, u"Note"_s},
    };
    QList<TLigneSuiviDsn> suivis;
    for (const auto &c : cas) {
        suivis << Suivi(int(suivis.size()) + 1, 1, 90, 1);
        suivis.last().Commentaire = c.Commentaire;
    }
    grille.Charger(suivis, TFiltreDsn());
    // The default filter lets all these records through in order, so row FixedRows() + i shows
    // case i.
    for (int i = 0; i < int(std::size(cas)); ++i)
        EXPECT_EQ(grille.Valeur(u"LibInfos"_s, grille.FixedRows() + i), cas[i].Affiche) << i;
}

TEST_F(GrilleDsnTest, SickLeaveRecordsAreCheckedAgainstTheirEventOnceCalculated)
{
    QStringList vus;
    bool coherent = true;
    grille.VerifierArretTravail = [&](const TLigneSuiviDsn &R, const TDataSet &Evenement) {
        // Logging the end date shows that the dataset passed stands on the right event: 20250320
        // is the event's own date, not the 20250325 of its EVT_SUIVI row.
        vus << u"%1:%2"_s.arg(R.Id).arg(Evenement.FieldByName(u"EVTS_DATE_FIN"_s)->AsString());
        return coherent;
    };
    // Record 3 (nature 5, state 60) is checked with its event's row; a record still being calculated
    // (state 10) and one whose event is missing are not.
    QList<TLigneSuiviDsn> suivis{Suivi(3, 5, 60, 2, 80, 5), Suivi(6, 4, 10, 2, 80, 5),
                                 Suivi(7, 4, 30, 2, 80, 9)};
    // Event 9 does not exist, but the load goes on without its check, whereas a missing contract
    // stops it.
    grille.Charger(suivis, TFiltreDsn());
    EXPECT_EQ(vus, QStringList{u"3:20250320"_s});
    EXPECT_FALSE(grille.Valeur(u"LibInfos"_s, 1).contains(u"Des éléments diffèrent"_s));

    // The callback captured this variable by reference, so the next load gets the other answer
    // without setting it again.
    coherent = false;
    grille.Charger(suivis, TFiltreDsn());
    EXPECT_TRUE(grille.Valeur(u"LibInfos"_s, 1).contains(u"Des éléments diffèrent"_s));
    // Row 3 is the record whose event is missing: it is not checked, so it carries no warning even
    // now that the callback answers false.
    EXPECT_FALSE(grille.Valeur(u"LibInfos"_s, 3).contains(u"Des éléments diffèrent"_s));
}
