// A dossier base made or brought to its structure, failed at each statement, at each commit and with
// the link cut before each statement.
#include "suite/client/MajStructureBase.h"
#include "dal/StructureBase.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/TestSupport.h"

namespace {

class MajStructureBaseTest : public BaseClientTest
{
protected:
    void SetUp() override
    {
        BaseClientTest::SetUp();
        if (IsSkipped())
            return;
        ConnecterServeur(FServeurTest);
        FDossier = u"paie_m"_s + FBase.Nom().right(8);
    }
    void TearDown() override
    {
        if (FServeurTest.Connectee())
            for (const QString &base : Bases())
                FServeurTest.Executer(
                    u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
        BaseClientTest::TearDown();
    }

    // The dossier's base and the scratch bases its upgrades make.
    QStringList Bases()
    {
        QString motif = FDossier;
        motif.replace(u'_', u"\\_"_s);
        QStringList bases;
        TMariaDBResultat r(FServeurTest,
                           u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1 OR "
                           "SCHEMA_NAME LIKE %2 ORDER BY SCHEMA_NAME"_s.arg(
                               FServeurTest.Litteral(FDossier), FServeurTest.Litteral(motif + u"\\_%"_s)),
                           true);
        while (r.Suivant())
            bases << r.Texte(0);
        return bases;
    }

    static void Lire(const QString &Commun, TStructureBase &Structure, QString &Texte)
    {
        MajStructureBase::LireFichier(
            TestSupport::DataFile(u"client/"_s + Commun + u"/base/DB_PAIE.STRUCT"_s), Structure, Texte);
    }

    TMariaDBConnexion FServeurTest;
    QString FDossier;
};

// The base made from nothing and a base of the first structure with rows brought to the second (a
// column widened, one added, an index, a new table, the version row): the upgrade builds the new tables
// in a scratch base and swaps them in with one statement, so a failed run leaves the base as it was, and
// the next run drops what a run killed half-way left behind and completes it.
TEST_F(MajStructureBaseTest, UneMiseAJourInterrompueAChaqueEtapeLaisseLaBaseIntacte)
{
    TStructureBase v1;
    TStructureBase v2;
    QString texteV1;
    QString texteV2;
    Lire(u"commun-v1"_s, v1, texteV1);
    Lire(u"commun-v2"_s, v2, texteV2);
    const QStringList tables = v2.Tables();
    for (const bool depuisV1 : {false, true}) {
        SCOPED_TRACE(depuisV1 ? "v1 -> v2" : "absente -> v2");
        TMariaDBConnexion systeme;
        ConduitePannes::TRoute route;
        route.Nom = depuisV1 ? u"mise à jour"_s : u"création"_s;
        route.Echantillon = ConduitePannes::EchantillonCI(3);
        route.Preparer = [&] {
            for (const QString &base : Bases())
                FServeurTest.Executer(u"DROP DATABASE %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
            if (depuisV1) {
                MajStructureBase::Appliquer(FServeurTest, FDossier, v1, tbPaie, texteV1);
                FServeurTest.Executer(
                    u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM) VALUES (1, 'S1', 'Dupont')"_s
                        .arg(FDossier));
            }
            systeme.Deconnecter();
            ConnecterServeur(systeme);
        };
        route.Rouler = [&] {
            // The program opens a new session for each dossier it opens.
            if (!systeme.Connectee()) {
                systeme.Deconnecter();
                ConnecterServeur(systeme);
            }
            return MajStructureBase::Appliquer(systeme, FDossier, v2, tbPaie, texteV2);
        };
        // The rows and the columns and indexes of each table, and the scratch bases left on the server
        // (they hold copies of the dossier's rows).
        route.Empreintes = [&] {
            ConduitePannes::TEmpreintes e;
            const QStringList bases = Bases();
            e.insert(u"bases"_s, bases.join(u','));
            if (!bases.contains(FDossier))
                return e;
            TMariaDBParametres p = FBase.Parametres();
            p.Base = FDossier;
            e.insert(ConduitePannes::EmpreintesMariaDB(p, tables));
            TMariaDBResultat r(
                FServeurTest,
                u"SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IFNULL(COLUMN_DEFAULT, '') FROM "
                "information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME, ORDINAL_POSITION"_s
                    .arg(FServeurTest.Litteral(FDossier)),
                true);
            while (r.Suivant())
                e[u"colonnes "_s + r.Texte(0)] += r.Texte(1) + u' ' + r.Texte(2) + u' ' + r.Texte(3) + u';';
            TMariaDBResultat i(
                FServeurTest,
                u"SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM "
                "information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 "
                "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"_s.arg(FServeurTest.Litteral(FDossier)),
                true);
            while (i.Suivant())
                e[u"index "_s + i.Texte(0)] += i.Texte(1) + u' ' + i.Texte(2) + u' ' + i.Texte(3) + u';';
            return e;
        };
        route.TransactionsOuvertes = [&] {
            QStringList ouvertes;
            if (systeme.Connectee() && systeme.TransactionEnCours())
                ouvertes << u"session de la mise à jour"_s;
            return ouvertes;
        };
        route.SauverApres = [&]() -> QString {
            if (!Bases().contains(FDossier))
                return {};
            TMariaDBConnexion autre;
            ConnecterServeur(autre);
            autre.Executer(
                u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM) VALUES (9, 'S9', 'Martin')"_s.arg(
                    TMariaDBConnexion::Identifiant(FDossier)));
            autre.Deconnecter();
            ConnecterServeur(autre);
            TMariaDBResultat r(autre,
                               u"SELECT COUNT(*) FROM %1.SALARIE WHERE SAL_ID = 9"_s.arg(
                                   TMariaDBConnexion::Identifiant(FDossier)),
                               true);
            return r.Suivant() && r.Texte(0) == u"1"_s ? QString() : u"le salarié 9 est absent"_s;
        };
        route.Terminer = [&] { systeme.Deconnecter(); };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 6);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
        EXPECT_TRUE(MajStructureBase::Comparer(FServeurTest, FDossier, v2, tbPaie).AJour());
        EXPECT_EQ(Bases(), QStringList{FDossier});
    }
}

} // namespace
