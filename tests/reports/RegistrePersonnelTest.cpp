/*
 * Checks the personnel register from its code labels up to the exported CSV. The tests set
 * contract fields directly in the database, load the register for a period, then read its two
 * tables: one row per contract, and a separate list of trainees. Loading takes the values present
 * at that moment, so updates come before Charger and can be undone right after it. The last test
 * compares all the written lines with a recorded file.
 */
#include "base/QELException.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionRegistrePersonnel.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesFichesEssai.h"
#include "tests/reports/FiguresEnregistrees.h"
#include "tests/support/Fichiers.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

using TRegistrePersonnel = TGenererEditionRegistreUniquePers;

// Adds a row lookup to the shared fixture, so that tests can check a row by column position
// whatever the order of the rows.
class RegistrePersonnel : public DonneesEditions::AvecDonneesFiches
{
protected:
    // The register's row and trainee row (empty when none) of an employee's matricule.
    static QStringList Ligne(TDataSet &T, const QString &Cle, const QString &Valeur)
    {
        // Walks from the first row and stops at the first match, which moves the table's cursor.
        // The values come back in field order; an empty list means that no row matched.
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
    // The first character decides: odd digits give M and even ones F, so 7 is M and 8 is F. An
    // empty number or a leading letter gives an empty sex, not an error.
    const std::pair<QString, QString> sexes[] = {{u"1800375123456"_s, u"M"_s},
                                                 {u"2850575123457"_s, u"F"_s},
                                                 {u"7"_s, u"M"_s},
                                                 {u"3"_s, u"M"_s},
                                                 {u"8"_s, u"F"_s},
                                                 {u""_s, u""_s},
                                                 {u"X123"_s, u""_s}};
    for (const auto &[nir, sexe] : sexes)
        EXPECT_EQ(TRegistrePersonnel::SexeDepuisNir(nir), sexe) << nir.toStdString();
    // An empty permit code is a normal case and gives an empty label, while an unknown code such
    // as 03 throws.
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
    // Marc's contract starts in June, so an April register must not hold his row.
    EXPECT_TRUE(Ligne(cg, u"SalMatricule"_s, u"90003"_s).isEmpty());
    const QStringList lea = Ligne(cg, u"SalMatricule"_s, u"90002"_s);
    // Stops the test here when the row is missing, since the indexes below would run past an empty
    // list. Positions follow the columns of the CSV header: 0 is the establishment's NIC, 9 the
    // entry date, 10 the exit date.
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
    // As in the main list, an end date later than the period stays blank: 15/06/2024 is not shown
    // for April.
    EXPECT_EQ(stag.FieldByName(u"CttDateFinStage"_s)->AsString(), QString());
    EXPECT_EQ(stag.FieldByName(u"TutPrenom"_s)->AsString(), u"Paul"_s);
    EXPECT_EQ(stag.FieldByName(u"TutNom"_s)->AsString(), u"LEROY"_s);

    // June: Léa's exit shows in both lists; Marc came with his permit; the public scheme 92 makes a
    // trainee of another nature.
    TMariaDBConnexion c;
    c.Connecter(D().Bases.Dossier.Parametres());
    // Must run before Charger, which reads this field to decide who is a trainee.
    c.Executer(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '92' WHERE CTT_ID = %1"_s.arg(Ctt1));
    auto juin = Params(0, EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 30));
    TRegistrePersonnel s;
    s.Charger(juin.get(), {}, nullptr);
    // Put back as soon as the rows are loaded and before the checks, because a failing ASSERT
    // leaves the test at once and would skip it.
    c.Executer(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '' WHERE CTT_ID = %1"_s.arg(Ctt1));
    EXPECT_EQ(Ligne(*s.GetSourceDonnees(), u"SalMatricule"_s, u"90002"_s).value(10), u"15/06/2024"_s);
    const QStringList marc = Ligne(*s.GetSourceDonnees(), u"SalMatricule"_s, u"90003"_s);
    ASSERT_EQ(marc.size(), 16);
    EXPECT_EQ(marc[5], u"M"_s);
    EXPECT_EQ(marc[12], u"Temps partiel"_s);
    EXPECT_EQ(marc[14], u"Carte de séjour"_s);
    EXPECT_EQ(marc[15], u"A123"_s);
    // Léa Petit by her internship agreement, and Bernard by the scheme set above.
    EXPECT_EQ(s.TableStagiaires().RecordCount(), 2);
    // Column 3 of the trainee list is the end of the internship, now filled because 15 June falls
    // within the period.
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
    // The second run finds the first file in place and must write beside it, with the suffix _1.
    GenererEditions({eRegistrePersonnel}, *p, {}, {}, nullptr);
    EXPECT_TRUE(QFile::exists(FDossier.filePath(u"Registre unique du personnel_1.csv"_s)));
    // Opens the file of the first run, which must still be complete after the second.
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
    // The two semicolons in a row are the blank end date. The last column, the place of presence,
    // is left out of the comparison.
    EXPECT_TRUE(lignes[10].startsWith(u"Léa;PETIT;16/03/2024;;Paul;LEROY;"_s)) << lignes[10].toStdString();
}

// Every line the register writes, as recorded: both lists over the whole dossier in April and in June
// (arrivals, an exit, a trainee by the public scheme, DSN labels), and with one establishment selected
// (the register still lists every establishment). However the
// contracts' fields are read, what it writes must stay as recorded here.
TEST_F(RegistrePersonnel, EveryLineIsAsRecorded)
{
    // The nationality and the qualification by their DSN codes (the latest phase's label, the code in
    // either case), on two contracts.
    TMariaDBConnexion commune;
    commune.Connecter(D().Bases.Commun.Parametres());
    // DSN_CONTROLE links a segment to a data type, and LISTE_DSN gives the labels of that type. FR
    // has a label in phases 2 and 3, so the register must choose "France" over "France (ancien)".
    commune.Executer(
        u"INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LGMIN, DC_LGMAX, DC_NATURE, DC_PAGECDC, DC_DATATYPE, "
        "DC_I_PHASE) VALUES ('S21.G00.30.013', 2, 2, 'X', 1, 'PAYS', 3), ('S21.G00.30.013', 2, 2, 'X', 1, "
        "'PAYS', 2), ('S21.G00.40.002', 2, 2, 'X', 1, 'STATUT', 3)"_s);
    commune.Executer(
        u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES ('PAYS', "
        "'FR', 'France', 3), ('PAYS', 'FR', 'France (ancien)', 2), ('PAYS', 'BE', 'Belgique', 3), "
        "('STATUT', '04', 'Cadre', 3), ('STATUT', '06', 'Employé', 3)"_s);
    TMariaDBConnexion c;
    c.Connecter(D().Bases.Dossier.Parametres());
    // The nationality belongs to the employee, reached here through the contract, whereas the
    // status is on the contract itself. Passing empty strings clears both.
    const auto nationalite = [&c](qint64 Ctt, const QString &Pays, const QString &Statut) {
        c.Executer(
            u"UPDATE SALARIE SET SAL_PAYS_NATIO = '%1' WHERE SAL_ID = (SELECT SAL_ID FROM CONTRAT WHERE "
            "CTT_ID = %2)"_s.arg(Pays)
                .arg(Ctt));
        c.Executer(u"UPDATE CONTRAT SET CTT_STATUT_CONV = '%1' WHERE CTT_ID = %2"_s.arg(Statut).arg(Ctt));
    };
    // Written in lower case on purpose: it must still find the label stored under FR.
    nationalite(Ctt1, u"fr"_s, u"04"_s);
    nationalite(Ctt2, u"BE"_s, u"06"_s);
    c.Executer(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '92' WHERE CTT_ID = %1"_s.arg(Ctt1));
    // An establishment of 0 means no selection. The last two cases share the same month, so they
    // differ only by the selected establishment.
    const struct
    {
        const char *Nom;
        qint64 Etab;
        int Mois;
    } cas[] = {
        {"whole dossier, April", 0, 4}, {"whole dossier, June", 0, 6}, {"E9 selected, June", Etab9, 6}};
    QStringList toutes;
    for (const auto &e : cas) {
        // A title line before each case shows in the recorded file which case a difference belongs
        // to.
        toutes << u"# "_s + QString::fromLatin1(e.Nom);
        // The period covers the whole month: for April, from the 1st to the 30th.
        auto p = Params(int(e.Etab), EncodeDate(2024, e.Mois, 1),
                        TParamsEditionGen::FinMois(EncodeDate(2024, e.Mois, 1)));
        TRegistrePersonnel r;
        r.Charger(p.get(), {}, nullptr);
        r.RemplirLignesCSV(toutes);
    }
    // The fields are emptied before the comparison, which needs only the lines already gathered.
    c.Executer(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '' WHERE CTT_ID = %1"_s.arg(Ctt1));
    nationalite(Ctt1, QString(), QString());
    nationalite(Ctt2, QString(), QString());
    // The order of the cases and their titles are part of the record, so changing either one also
    // changes the expected file.
    DonneesEditions::ComparerAuFichier(toutes, u"registre_personnel_lignes.txt"_s);
}
