#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionRegistrePersonnel.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesFichesEssai.h"
#include "tests/support/Fichiers.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

using TRegistrePersonnel = TGenererEditionRegistreUniquePers;

class RegistrePersonnel : public DonneesEditions::AvecDonneesFiches
{
protected:
    // The register's row and trainee row (empty when none) of an employee's matricule.
    static QStringList Ligne(TDataSet &T, const QString &Cle, const QString &Valeur)
    {
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName(Cle)->AsString() == Valeur) {
                QStringList l;
                for (int i = 0; i < T.FieldCount(); ++i)
                    l << T.Fields(i)->AsString();
                return l;
            }
        return {};
    }
};

} // namespace

TEST(RegistrePersonnelCodes, SexFromTheNumberAndResidencePermits)
{
    const std::pair<QString, QString> sexes[] = {{u"1800375123456"_s, u"M"_s},
                                                 {u"2850575123457"_s, u"F"_s},
                                                 {u"7"_s, u"M"_s},
                                                 {u"3"_s, u"M"_s},
                                                 {u"8"_s, u"F"_s},
                                                 {u""_s, u""_s},
                                                 {u"X123"_s, u""_s}};
    for (const auto &[nir, sexe] : sexes)
        EXPECT_EQ(TRegistrePersonnel::SexeDepuisNir(nir), sexe) << nir.toStdString();
    EXPECT_EQ(TRegistrePersonnel::ObtenirLibTypeTitreSejour(QString()), QString());
    EXPECT_EQ(TRegistrePersonnel::ObtenirLibTypeTitreSejour(u"01"_s), u"Visa"_s);
    EXPECT_EQ(TRegistrePersonnel::ObtenirLibTypeTitreSejour(u"02"_s), u"Carte de séjour"_s);
    EXPECT_THROW(TRegistrePersonnel::ObtenirLibTypeTitreSejour(u"03"_s), EQELException);
}

TEST_F(RegistrePersonnel, TheContractsOfThePeriodAndTheTrainees)
{
    // April 2024: contract 3 (from June) is not there yet; contract 2 ends after the period.
    auto p = Params(int(Etab9), EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
    TRegistrePersonnel r;
    r.Charger(p.get(), {}, nullptr);
    TDataSet &cg = *r.GetSourceDonnees();
    // Every establishment, whatever the selection: the demo's contracts A, B and C besides E9's 1, 2, 4, 5.
    EXPECT_EQ(cg.RecordCount(), 7);
    EXPECT_TRUE(Ligne(cg, u"SalMatricule"_s, u"90003"_s).isEmpty());
    const QStringList lea = Ligne(cg, u"SalMatricule"_s, u"90002"_s);
    ASSERT_EQ(lea.size(), 16);
    EXPECT_EQ(lea[0], u"00099"_s);
    EXPECT_EQ(lea[4], u"12/04/1990"_s);
    EXPECT_EQ(lea[5], u"F"_s);
    EXPECT_EQ(lea[7], u"Tourneur"_s);
    EXPECT_EQ(lea[9], u"16/03/2024"_s);
    EXPECT_EQ(lea[10], QString()); // leaves after April
    EXPECT_EQ(lea[11], u"Convention de stage"_s);
    EXPECT_EQ(lea[12], u"Temps plein"_s);
    TDataSet &stag = r.TableStagiaires();
    ASSERT_EQ(stag.RecordCount(), 1);
    stag.First();
    EXPECT_EQ(stag.FieldByName(u"SalNom"_s)->AsString(), u"PETIT"_s);
    EXPECT_EQ(stag.FieldByName(u"CttDateDebStage"_s)->AsString(), u"16/03/2024"_s);
    EXPECT_EQ(stag.FieldByName(u"CttDateFinStage"_s)->AsString(), QString());
    EXPECT_EQ(stag.FieldByName(u"TutPrenom"_s)->AsString(), u"Paul"_s);
    EXPECT_EQ(stag.FieldByName(u"TutNom"_s)->AsString(), u"LEROY"_s);

    // June: Léa's exit shows in both lists; Marc came with his permit; the public scheme 92 makes a
    // trainee of another nature.
    TMariaDBConnexion c;
    c.Connecter(D().Bases.Dossier.Parametres());
    c.Executer(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '92' WHERE CTT_ID = %1"_s.arg(Ctt1));
    auto juin = Params(0, EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 30));
    TRegistrePersonnel s;
    s.Charger(juin.get(), {}, nullptr);
    c.Executer(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '' WHERE CTT_ID = %1"_s.arg(Ctt1));
    EXPECT_EQ(Ligne(*s.GetSourceDonnees(), u"SalMatricule"_s, u"90002"_s).value(10), u"15/06/2024"_s);
    const QStringList marc = Ligne(*s.GetSourceDonnees(), u"SalMatricule"_s, u"90003"_s);
    ASSERT_EQ(marc.size(), 16);
    EXPECT_EQ(marc[5], u"M"_s);
    EXPECT_EQ(marc[12], u"Temps partiel"_s);
    EXPECT_EQ(marc[14], u"Carte de séjour"_s);
    EXPECT_EQ(marc[15], u"A123"_s);
    EXPECT_EQ(s.TableStagiaires().RecordCount(), 2);
    EXPECT_EQ(Ligne(s.TableStagiaires(), u"SalNom"_s, u"PETIT"_s).value(3), u"15/06/2024"_s);
    EXPECT_FALSE(Ligne(s.TableStagiaires(), u"SalNom"_s, u"BERNARD"_s).isEmpty());

    // No preview: the register is an export.
    TPrevisualisationEditions prev;
    EXPECT_THROW(r.AjouterEditionDansPrevisu(prev), EQELException);
}

TEST_F(RegistrePersonnel, TheExportHoldsBothListsAndNeverOverwrites)
{
    using namespace TMoteurEditions;
    auto p = Params(0, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    GenererEditions({eRegistrePersonnel}, *p, {}, {}, nullptr);
    GenererEditions({eRegistrePersonnel}, *p, {}, {}, nullptr);
    EXPECT_TRUE(QFile::exists(FDossier.filePath(u"Registre unique du personnel_1.csv"_s)));
    QFile csv(FDossier.filePath(u"Registre unique du personnel.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s);
    ASSERT_GE(lignes.size(), 11);
    EXPECT_EQ(lignes[0],
              u"NIC étab.;Matricule sal.;Prénom sal.;Nom sal.;Date naissance sal.;Sexe sal.;"
              "Nationalité sal.;Libellé emploi;Qualification;Date entrée contrat;Date sortie contrat;"
              "Type contrat;Modalite tps trav.;Grpmt empl.;Type autoris. trav. étr.;Numéro d'ordre "
              "autoris. trav. étr."_s);
    EXPECT_EQ(lignes[8], QString());
    EXPECT_EQ(lignes[9],
              u"Prénom sal.;Nom sal.;Date début stage;Date fin stage;Prénom tuteur;Nom tuteur;Lieu "
              "de présence"_s);
    EXPECT_TRUE(lignes[10].startsWith(u"Léa;PETIT;16/03/2024;;Paul;LEROY;"_s)) << lignes[10].toStdString();
}
