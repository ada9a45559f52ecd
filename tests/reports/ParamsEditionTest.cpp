/*
 * Checks how edition parameters turn a period, folders and selections into the dates, SQL filters
 * and labels that reports use. Each test builds its own parameters on the fixture's databases,
 * changes the selection, then reads the result back. Selections add up within one object, so the
 * order of calls inside a test matters. Some filters are also run as real queries, which shows
 * that placeholders and bound values agree.
 */
#include "reports/ParamsEdition.h"
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "tests/reports/DonneesEditionsEssai.h"
#include "ui/grids/QELCheckBoxList.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class ParamsEdition : public DonneesEditions::AvecDonneesEditions
{};

QString Date(TDateTime D)
{
    return ToQDate(D).toString(u"dd/MM/yyyy"_s);
}

// The number of contracts the filter keeps, run on the base with its bound values.
int Contrats(TQELDataBase *Base, TParamsEdition &P)
{
    // With true, a non-empty clause starts with " and (" and so can follow "where 1 = 1". With
    // nothing selected it is empty, and the query still runs and counts every contract.
    const TClauseEdition c = P.ObtenirClauseWhereFiltre(true);
    auto q =
        RequeteDocuments::Ouvrir(Base, u"select count(*) from contrat where 1 = 1"_s + c.Texte, c.Valeurs);
    return q->Fields(0)->AsInteger();
}

} // namespace

TEST_F(ParamsEdition, ThePeriodIsWidenedToWholeMonths)
{
    auto p = Params(0, EncodeDate(2025, 3, 15), EncodeDate(2025, 5, 10));
    EXPECT_EQ(Date(p->PeriodeDeb()) + u" - "_s + Date(p->PeriodeFin()), u"01/03/2025 - 31/05/2025"_s);
    // A one-day period is widened too: 1 February 2024 ends on the 29th, since 2024 is a leap
    // year.
    p = Params(0, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1));
    EXPECT_EQ(Date(p->PeriodeDeb()) + u" - "_s + Date(p->PeriodeFin()), u"01/02/2024 - 29/02/2024"_s);
    EXPECT_EQ(p->Etabs().Elems().size(), 2);
    EXPECT_EQ(p->Format(), TParamsEditionGen::fApercuPourImpression);
}

TEST_F(ParamsEdition, AMissingFolderIsRefusedByName)
{
    try {
        // Of the three folders only the second is missing, so the message must name that one.
        TParamsEdition p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                         u"/nulle/part"_s, FDossier.path(), {}, {}, {}, {}, TPeriode(), 0);
        // Reached only when the constructor throws nothing; without it the test would then pass.
        FAIL();
    } catch (const EQELException &e) {
        EXPECT_EQ(e.Fonction(), u"TParamsEdition.Create()"_s);
        EXPECT_EQ(e.Details(), u"Le chemin des communs donné (/nulle/part) est inexistant ou introuvable"_s);
    }
}

TEST_F(ParamsEdition, TheFilterReachesSQLAsBoundValues)
{
    auto p = Params();
    EXPECT_TRUE(p->ObtenirClauseWhereFiltre(true).Texte.isEmpty());
    EXPECT_TRUE(p->ObtenirClauseWhereFiltre(false).Texte.isEmpty());
    EXPECT_EQ(Contrats(D().Dossier->Base(), *p), 3);

    auto un = Params(int(D().Etab));
    // With false the bare condition comes back, without the leading "and" or the parentheses, but
    // still with its trailing space.
    const TClauseEdition seul = un->ObtenirClauseWhereFiltre(false);
    EXPECT_EQ(seul.Texte, u"ETAB_ID in (:FILTRE_ETAB_1) "_s);
    EXPECT_EQ(seul.Valeurs.value(0).second.toLongLong(), D().Etab);

    // Two establishments and the category A'B: the quote is a value, never SQL.
    p->Etabs().Selectionner(QString::number(D().Etab));
    // Selecting again adds to the selection instead of replacing it, hence two establishment
    // placeholders below.
    p->Etabs().Selectionner(QString::number(Etab2));
    p->Categories().Selectionner(u"A'B"_s);
    const TClauseEdition c = p->ObtenirClauseWhereFiltre(true);
    EXPECT_EQ(
        c.Texte,
        u" and (ETAB_ID in (:FILTRE_ETAB_1,:FILTRE_ETAB_2) and CTT_CATEGORIE_QUALIF in (:FILTRE_CATEG_1)) "_s);
    // Values follow the order of the placeholders: two establishments at 0 and 1, then the
    // category at 2, although its own numbering restarts at 1.
    ASSERT_EQ(c.Valeurs.size(), 3);
    EXPECT_EQ(c.Valeurs[2].second.toString(), u"A'B"_s);
    EXPECT_EQ(Contrats(D().Dossier->Base(), *p), 1);
}

TEST_F(ParamsEdition, OneTeamOfAServiceSelectsTheWholeService)
{
    auto p = Params();
    QString matin;
    // The identifier is looked up by its label, so the test does not depend on the keys the
    // database gave.
    for (const auto &[id, libelle] : p->ServicesEquipes().Elems())
        if (libelle == u"PAIE - MATIN"_s)
            matin = id;
    // Services without a team first.
    EXPECT_EQ(p->ServicesEquipes().Elems().first().second, u"COMPTA"_s);
    ASSERT_FALSE(matin.isEmpty());
    p->ServicesEquipes().Selectionner(matin);
    // One selected entry expands to three identifiers, and the filter then works on services with
    // more than one bound value.
    EXPECT_EQ(p->IdsSelServicesEquipesComplet().split(u',').size(), 3);
    EXPECT_TRUE(p->ObtenirClauseWhereFiltre(false).Texte.startsWith(u"SER_ID in (:FILTRE_SER_1,"_s));
}

TEST_F(ParamsEdition, CheckListsKeepTheSelectionOrderAndRefuseAnotherList)
{
    auto p = Params(int(Etab2));
    TQELCheckBoxList liste;
    p->ChargerEtabs(liste);
    ASSERT_EQ(liste.count(), 2);
    EXPECT_EQ(liste.State(1), Qt::Checked);
    // Etab2, in row 1, was selected first. Checking row 0 adds the other establishment after it,
    // so the saved order differs from the order of the rows.
    liste.item(0)->setCheckState(Qt::Checked);
    p->SauverEtabs(liste);
    EXPECT_EQ(p->Etabs().IdsSel(), QStringList({QString::number(Etab2), QString::number(D().Etab)}));
    // The number of rows still matches here, so the changed label alone must cause the refusal;
    // the emptied list below fails on its size.
    liste.item(0)->setText(u"Autre"_s);
    EXPECT_THROW(p->SauverEtabs(liste), EQELException);
    liste.clear();
    EXPECT_THROW(p->SauverEtabs(liste), EQELException);
}

TEST_F(ParamsEdition, DsnCodeLabelsAreReadOnce)
{
    auto p = Params();
    // An empty code gives an empty label without any read, so the counter stays at 0.
    EXPECT_TRUE(p->ObtenirLibCodeSegDsn(u"S21.G00.40.007"_s, QString()).isEmpty());
    EXPECT_EQ(p->NbLecturesCodesDsn(), 0);
    EXPECT_EQ(p->ObtenirLibCodeSegDsn(u"S21.G00.40.007"_s, u"01"_s), u"Contrat à durée indéterminée"_s);
    // The segment in lower case must find what the previous call loaded: two lookups, one read.
    EXPECT_EQ(p->ObtenirLibCodeSegDsn(u"s21.g00.40.007"_s, u"01"_s), u"Contrat à durée indéterminée"_s);
    EXPECT_EQ(p->NbLecturesCodesDsn(), 1);
    EXPECT_THROW(p->ObtenirLibCodeSegDsn(u"S21.G00.40.007"_s, u"99"_s), EQELException);
}

TEST_F(ParamsEdition, PaidLeaveClosingMonthAndReferencePeriods)
{
    TParamsEditionCp p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                       FDossier.path(), FDossier.path(), {}, {}, {}, {},
                       TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)), 0);
    bool different = false;
    // With no establishment selected the closing month is 0.
    EXPECT_EQ(p.ObtenirMoisCloture(different), 0);
    p.Etabs().Selectionner(QString::number(D().Etab));
    EXPECT_EQ(p.ObtenirMoisCloture(different), 5);
    EXPECT_FALSE(different);
    // Both establishments are now selected. The month returned stays 5, and the flag reports that
    // their closing months differ.
    p.Etabs().Selectionner(QString::number(Etab2));
    EXPECT_EQ(p.ObtenirMoisCloture(different), 5);
    EXPECT_TRUE(different);

    QString enCours, n, nm1;
    TUtilsEditionsCP::ConstruireTexteDetailEdition(
        TUtilsEditionsCP::RecupererPeriodeRefCP(EncodeDate(2024, 6, 1), EncodeDate(2025, 5, 1)), enCours, n,
        nm1);
    // Each text goes back one year from the one before: June 2024, June 2023, June 2022.
    EXPECT_EQ(QStringList({enCours, n, nm1}),
              QStringList({u"Juin 2024 / Mai 2025"_s, u"Juin 2023 / Mai 2024"_s, u"Juin 2022 / Mai 2023"_s}));
    // The same variables are passed again, so the texts must be replaced, not extended. A
    // calendar-year period shifts by twelve months in the same way.
    TUtilsEditionsCP::ConstruireTexteDetailEdition(
        TUtilsEditionsCP::RecupererPeriodeRefCP(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 1)), enCours, n,
        nm1);
    EXPECT_EQ(QStringList({enCours, n}),
              QStringList({u"Janvier 2025 / Décembre 2025"_s, u"Janvier 2024 / Décembre 2024"_s}));
}
