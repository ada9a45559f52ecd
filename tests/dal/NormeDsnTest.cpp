#include "dal/NormeDsn.h"

#include "base/Exception.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

namespace {

const QString DossierNorme = CheminEssai("COMMON_DIR") + u"/dsn-norm/P26V01"_s;

// The common payroll base, its norm tables created, on one engine.
class NormeDsnTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        const QString structures = CheminEssai("COMMON_DIR") + u"/base"_s;
        const QString schema = u"DB_C_PAIEQEL.STRUCT"_s;
        if (GetParam() == u"SQLite"_s) {
            const QString nom = QDir(TestSupport::ProcessFolder())
                                    .filePath(QUuid::createUuid().toString(QUuid::Id128) + u".db"_s);
            base.reset(QELBdd::CreerConnexion(nom, nom, true, QString(), structures, schema, QString()));
        } else {
            QEL_EXIGER_SERVEUR_MARIADB(serveur);
            const TMariaDBParametres p = serveur.Parametres();
            base.reset(QELBdd::CreerConnexionMariaDB(serveur.Nom(), p.Hote, QString::number(p.Port),
                                                     p.Utilisateur, p.MotDePasse, structures, schema, false));
            base->SetDatabaseName(serveur.Nom());
            base->Open();
        }
        NormeDsn::CreerTables(base.get());
    }

    // The first row of a query, its columns joined by "|"; "<aucune ligne>" when there is none.
    QString Valeur(const QString &Requete)
    {
        std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(base.get(), Requete, true));
        if (q->Eof())
            return u"<aucune ligne>"_s;
        QStringList colonnes;
        for (int i = 0; i < q->FieldCount(); ++i)
            colonnes << q->Fields(i)->AsString();
        return colonnes.join(u'|');
    }
    int Nombre(const QString &Table) { return Valeur(u"SELECT COUNT(*) FROM "_s + Table).toInt(); }

    // The digests of the norm's tables, read on a connection of their own.
    ConduitePannes::TEmpreintes Empreintes()
    {
        // A rolled back insert still uses up its key.
        return ConduitePannes::EmpreintesMariaDB(serveur.Parametres(), {u"LISTE_DSN"_s, u"DSN_CONTROLE"_s},
                                                 {u"LD_ID"_s, u"DC_ID"_s});
    }

    ServeurMariaDB::BaseTemporaire serveur;
    std::unique_ptr<TQELDataBase> base;
};

TEST_P(NormeDsnTest, DeclarationLabelsAreReadByTheirItemCode)
{
    const NormeDsn::TResultatChargement r = NormeDsn::Charger(base.get(), DossierNorme);
    EXPECT_EQ(r.NbControles, 573);
    EXPECT_EQ(r.NbValeurs, 1639);
    EXPECT_EQ(Nombre(u"dsn_controle"_s), 573);
    EXPECT_EQ(Nombre(u"liste_dsn"_s), 1639);

    // The labels of the declaration's nature, type and scope, as the declaration screens query them.
    const struct
    {
        const char16_t *Rubrique;
        const char16_t *Code;
        QString Libelle;
    } cas[] = {
        {u"S20.G00.05.001", u"01", u"DSN Mensuelle"_s},
        {u"S20.G00.05.001", u"07", u"Signalement Fin du contrat de travail Unique"_s},
        {u"S20.G00.05.002", u"03", u"déclaration annule et remplace intégral"_s},
        {u"S20.G00.05.008", u"02", u"déclaration partielle régime agricole"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(
            Valeur(u"select ld.LD_LIB from liste_dsn as ld join dsn_controle on DC_DATATYPE = LD_DATATYPE "
                   u"and DC_I_PHASE = LD_I_PHASE where DC_SEGMENT = '%1' and DC_I_PHASE = 3 and "
                   u"LD_VALEUR = '%2'"_s.arg(QString::fromUtf16(c.Rubrique), QString::fromUtf16(c.Code))),
            c.Libelle)
            << QString::fromUtf16(c.Rubrique).toStdString();
    EXPECT_EQ(Valeur(u"select LD_LIB from liste_dsn join dsn_controle on DC_DATATYPE = LD_DATATYPE where "
                     u"DC_SEGMENT = 'S20.G00.05.001' and LD_VALEUR = '99'"_s),
              u"<aucune ligne>"_s);
    // Quotes inside a label come back as they were.
    EXPECT_TRUE(
        Valeur(u"SELECT LD_LIB FROM LISTE_DSN WHERE LD_DATATYPE = 'S21.G00.40.072' AND LD_VALEUR = '07'"_s)
            .startsWith(u"Titulaire de la carte \"mobilité inclusion\" portant"_s));
}

TEST_P(NormeDsnTest, ControlsTakeTheNormsNatureLengthAndDataType)
{
    NormeDsn::Charger(base.get(), DossierNorme);
    const struct
    {
        QString Rubrique;
        QString Attendu; // nature|lgmin|lgmax|datatype
    } cas[] = {
        {u"S20.G00.05.001"_s, u"E|1|2|S20.G00.05.001"_s},
        {u"S21.G00.40.001"_s, u"D|1|8|"_s},
        {u"S10.G00.00.001"_s, u"A|1|20|"_s},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Valeur(u"SELECT DC_NATURE, DC_LGMIN, DC_LGMAX, COALESCE(DC_DATATYPE, '') "
                         u"FROM DSN_CONTROLE WHERE DC_SEGMENT = '%1' AND DC_I_PHASE = 3"_s.arg(c.Rubrique)),
                  c.Attendu)
            << c.Rubrique.toStdString();
}

TEST_P(NormeDsnTest, ReloadingReplacesThePhaseAndABadFileChangesNothing)
{
    NormeDsn::Charger(base.get(), DossierNorme);
    NormeDsn::Charger(base.get(), DossierNorme);
    EXPECT_EQ(Nombre(u"LISTE_DSN"_s), 1639);

    // A copy of the norm whose value file has a line with a missing field, near its end.
    const QString copie =
        QDir(TestSupport::ProcessFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(copie);
    QFile::copy(DossierNorme + u"/rubriques.csv"_s, copie + u"/rubriques.csv"_s);
    QFile source(DossierNorme + u"/valeurs.csv"_s);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile abimee(copie + u"/valeurs.csv"_s);
    ASSERT_TRUE(abimee.open(QIODevice::WriteOnly));
    abimee.write(source.readAll() + "S99.G00.00.001;01\n");
    abimee.close();
    EXPECT_THROW(NormeDsn::Charger(base.get(), copie), EConvertError);
    EXPECT_THROW(NormeDsn::Charger(base.get(), copie + u"/absent"_s), EFOpenError);
    EXPECT_EQ(Nombre(u"LISTE_DSN"_s), 1639);
    EXPECT_EQ(Nombre(u"DSN_CONTROLE"_s), 573);
}

// A new norm loaded over an older one, with each statement refused, each commit refused and the link cut
// before each statement: the older norm stays whole or the new one is all there, the failure is raised,
// loading again gives the clean load's tables, and the base saves afterwards.
TEST_P(NormeDsnTest, ALoadIsWholeOrAbsentWhateverStepFails)
{
    // The common base an installation loads the norm into is on its server.
    if (GetParam() != u"MariaDB"_s)
        GTEST_SKIP() << "the norm is loaded into the server's common base";
    ConduitePannes::TRoute route;
    route.Nom = u"chargement de la norme"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        // The older norm: one control and one value of the phase.
        QELBdd::ExecuterSQL(base.get(), u"DELETE FROM LISTE_DSN"_s);
        QELBdd::ExecuterSQL(base.get(), u"DELETE FROM DSN_CONTROLE"_s);
        QELBdd::ExecuterSQL(base.get(), u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) "
                                        "VALUES ('S21.G00.06.003', '99', 'Ancienne', 3)"_s);
        QELBdd::ExecuterSQL(base.get(),
                            u"INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LIB, DC_LGMIN, DC_LGMAX, DC_USAGE, "
                            "DC_NATURE, DC_PAGECDC, DC_DATATYPE, DC_I_PHASE) VALUES ('S99.G00.00.001', "
                            "'Ancienne', 1, 2, 'F', 'X', 0, '', 3)"_s);
    };
    route.Rouler = [&] {
        NormeDsn::Charger(base.get(), DossierNorme);
        return true;
    };
    route.Empreintes = [&] { return Empreintes(); };
    // A row of another phase written through the same base object, read back on a new connection.
    route.SauverApres = [&]() -> QString {
        QELBdd::ExecuterSQL(base.get(), u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) "
                                        "VALUES ('ESSAI', '1', 'après', 99)"_s);
        const QString lu = Empreintes().value(u"LISTE_DSN"_s);
        QELBdd::ExecuterSQL(base.get(), u"DELETE FROM LISTE_DSN WHERE LD_I_PHASE = 99"_s);
        return lu == Empreintes().value(u"LISTE_DSN"_s) ? u"la ligne enregistrée n'est pas relue"_s
                                                        : QString();
    };
    route.Preparer();
    const ConduitePannes::TEmpreintes avant = Empreintes();
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    std::printf("%lld instructions, %d essais\n", rendu.Etapes, rendu.Essais);
    // The clean load replaced the older norm.
    route.Preparer();
    route.Rouler();
    EXPECT_NE(Empreintes(), avant);
    EXPECT_EQ(Nombre(u"LISTE_DSN"_s), 1639);
}

INSTANTIATE_TEST_SUITE_P(Moteurs, NormeDsnTest, ::testing::Values(u"SQLite"_s, u"MariaDB"_s),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
