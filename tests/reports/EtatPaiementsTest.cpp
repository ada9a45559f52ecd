#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionEtatPaiements.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/support/Fichiers.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class EtatPaiements : public DonneesEditions::AvecDonneesPaie
{
protected:
    void TearDown() override { ListeIntegrationQR::Vider(); }
};

} // namespace

TEST(EtatPaiementsTextes, ModesAndContractDates)
{
    EXPECT_EQ(TFormEtatPaiements::TitreMode(u"01"_s), u"Etat des paiements par virements et par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::TitreMode(u"02"_s), u"Etat des paiements par chèques et par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::TitreMode(u"03"_s), u"Etat des paiements en espèces et par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::TitreMode(QString()), u"Etat des paiements par salarié"_s);
    EXPECT_EQ(TFormEtatPaiements::DatesContrat(u"20200101"_s, QString()), u"Depuis le 01/01/2020"_s);
    EXPECT_EQ(TFormEtatPaiements::DatesContrat(u"20200101"_s, u"20240315"_s), u"01/01/2020 - 15/03/2024"_s);
}

TEST_F(EtatPaiements, OneRowPerContractWithItsNetPayOfThePeriod)
{
    auto p = Params();
    TFormEtatPaiements f;
    f.Initialiser(p.get(), {}, nullptr);
    f.Charger();
    TDataSet &t = *f.GetKbmMemTable();
    // Contract A's payslip and its regularisation in February are one row.
    ASSERT_EQ(t.RecordCount(), 3);
    for (qint64 ctt : {D().ContratA, D().ContratB, ContratC}) {
        ASSERT_TRUE(t.Locate(u"EED_ACT_CODE"_s, ctt)) << ctt;
        EXPECT_NEAR(t.FieldByName(u"EED_NET_A_PAYER"_s)->AsFloat(), SommeSQL(ctt, u"LB_R_MT_7"_s, 9950, 9950),
                    1e-6);
    }
    t.First();
    EXPECT_EQ(t.FieldByName(u"EED_ETAB_MATRICULE"_s)->AsString(), u"E1"_s);
    EXPECT_EQ(t.FieldByName(u"EED_NOM"_s)->AsString(), u"DUPONT"_s);
    EXPECT_EQ(t.FieldByName(u"EED_ACT_ENT"_s)->AsString(), u"20200101"_s);

    f.Imprimer();
    const QString texte = f.Rapport().Texte();
    for (const QString &attendu :
         {u"Boulangerie Martin - D01"_s, u"Etat des paiements par salarié"_s, u" Mois de février 2024"_s,
          u"Etablissement :"_s, u"Siège"_s, u"Agence"_s, u"Depuis le 01/01/2020"_s, u"Total établissement"_s,
          u"Total Général"_s, u"Cabinet Durand"_s})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
    // The amounts have their thousands grouped and their cents, as everywhere else.
    EXPECT_TRUE(texte.contains(QRegularExpression(u"\\b\\d{1,3}(?: \\d{3})+,\\d{2}\\b"_s)))
        << texte.toStdString();
    EXPECT_FALSE(texte.contains(QRegularExpression(u"\\b\\d{4,},\\d{2}\\b"_s))) << texte.toStdString();

    auto vide = Params(int(Etab3));
    TFormEtatPaiements g;
    g.Initialiser(vide.get(), {}, nullptr);
    EXPECT_THROW(g.Charger(), ERienAImprimerException);
}

TEST_F(EtatPaiements, TheExportLeavesTheTechnicalColumnsOut)
{
    using namespace TMoteurEditions;
    auto p = Params();
    p->SetFormat(TParamsEditionGen::fExportCSV);
    p->SetCheminExport(FDossier.path());
    GenererEditions({eEtatPaiements}, *p, {}, {}, nullptr);
    QFile csv(FDossier.filePath(u"Etat des paiements (D01 02.2024).csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(lignes[0],
              u"Matricule étab.;Libellé étab.;Matricule salarié;Nom salarié;Nom usage salarié;Prénom "
              "salarié;IBAN salarié;BIC salarié;Réglement salarié;Date entrée;Date entrée;Date sortie;"
              "Date début bulletin;Date fin bulletin"_s);
}
