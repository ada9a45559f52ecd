/*
 * Checks how document names are built from masks and how a payslip's criteria are turned into
 * text. The fixture supplies parameters for the demo dossier and writes masks into the supervisor
 * base, while the common base holds a default mask table. Each mask test builds a TMasqueDocument,
 * feeds it tag values where needed and compares the resolved name. The criteria test needs no
 * database and compares complete strings, so field order and number format count too.
 */
#include "base/Exception.h"
#include "dal/QELQuery.h"
#include "documents/CriteresBulletin.h"
#include "documents/MasqueDocument.h"
#include "documents/PlanClassement.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class MasqueDocument : public DonneesDemo::AvecDonneesDemo
{
protected:
    TParamsMasque Params() const
    {
        TParamsMasque p;
        p.CodeDossier = u"DEMO1"_s;
        // The period spans January to March so that a mask using its start (1/2024) can't be
        // confused with one using its end (3/2024).
        p.DateDebut = DateSerial::EncodeDate(2024, 1, 1);
        p.DateFin = DateSerial::EncodeDate(2024, 3, 31);
        p.BaseSuperviseur = D().Superviseur->Base();
        p.BaseCommune = D().Commune->Base();
        return p;
    }
    void PlanCabinet(const QString &Code, const QString &Masque)
    {
        // Deleting first lets a test set the same code twice and still leave a single row for it.
        D().Superviseur->ExecuterSQL(u"DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"_s,
                                     {{u"CODE"_s, Code}});
        D().Superviseur->ExecuterSQL(
            u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_MASQUE, ARBOGED_ID) VALUES (:CODE, :MASQUE, 0)"_s,
            {{u"CODE"_s, Code}, {u"MASQUE"_s, Masque}});
    }
    void TearDown() override
    {
        // Clears every code, whichever ones the test wrote, so no cabinet mask outlives it;
        // without demo data there is no base to clean.
        if (FDonnees)
            D().Superviseur->ExecuterSQL(u"DELETE FROM PLAN_CLASSEMENT"_s);
    }
};

} // namespace

TEST_F(MasqueDocument, LeMasqueDeLaFonctionDonneLeNom)
{
    TMasqueDocument m(Params());
    // The common base's mask: the default name as title, the period's first month.
    EXPECT_EQ(m.AppliquerMasque(u"PEJS"_s, u"Journal de paie"_s, false), u"Journal de paie 1/2024"_s);
    // No mask for the function, or no function: the default name.
    EXPECT_EQ(m.AppliquerMasque(u"PECG"_s, u"Charges"_s, false), u"Charges"_s);
    // With neither bases nor a function code, the default name must still come back, even with the
    // last argument true.
    TParamsMasque sansBase;
    EXPECT_EQ(TMasqueDocument(sansBase).AppliquerMasque(QString(), u"Défaut"_s, true), u"Défaut"_s);

    // The cabinet's own mask wins; a blank one gives way to the common base's.
    PlanCabinet(u"PEJS"_s, u"[CODE_DOSSIER]-[DATE_FIN]-[TITRE]"_s);
    // A new object follows each change of mask, so the result doesn't depend on when masks are
    // read.
    EXPECT_EQ(TMasqueDocument(Params()).AppliquerMasque(u"PEJS"_s, u"Journal"_s, false),
              u"DEMO1-3/2024-Journal"_s);
    PlanCabinet(u"PEJS"_s, u"   "_s);
    EXPECT_EQ(TMasqueDocument(Params()).AppliquerMasque(u"PEJS"_s, u"Journal"_s, false), u"Journal 1/2024"_s);
}

TEST_F(MasqueDocument, LeCommunListeToutesLesFonctionsDuPlan)
{
    QStringList codes;
    auto q = D().Commune->CreerQuery(u"SELECT PLANC_CODE FROM PLAN_CLASSEMENT"_s);
    for (q->First(); !q->Eof(); q->Next())
        codes << q->Fields(0)->AsString();
    // The query gives no order, so both lists are sorted before comparison. The fixed count of 27
    // also catches a code dropped from both sides at once.
    QStringList attendus = PlanClassement::Codes();
    codes.sort();
    attendus.sort();
    EXPECT_EQ(codes, attendus);
    EXPECT_EQ(attendus.size(), 27);
}

TEST_F(MasqueDocument, ValeursSentinellesEtFourchettes)
{
    TMasqueDocument m(Params());
    m.AjouterCodeValeur(u"ETAB_FIN"_s, u"zzzz"_s);
    m.AjouterCodeValeur(u"[SAL_FIN]"_s, u"ZZZZZZ"_s); // with brackets the sentinel rule does not apply
    // The tag is trimmed, upper-cased and bracketed to [SAL_NOM], so the next call finds the same
    // entry and the list stays at three.
    m.AjouterCodeValeur(u" sal_nom "_s, u"DUPONT"_s);
    m.AjouterCodeValeur(u"SAL_NOM"_s, u"MARTIN"_s); // replaces
    const auto &l = m.ListeCodeValeur();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], qMakePair(u"[ETAB_FIN]"_s, QString()));
    EXPECT_EQ(l[1], qMakePair(u"[SAL_FIN]"_s, u"ZZZZZZ"_s));
    EXPECT_EQ(l[2], qMakePair(u"[SAL_NOM]"_s, u"MARTIN"_s));

    PlanCabinet(u"PERG"_s,
                u"[ETAB_FOURCHETTE]|[CATEGORIE_FOURCHETTE]|[SERVICE_FOURCHETTE]|[sal_nom]|[SAL_NOM]"_s);
    TParamsMasque p = Params();
    // Five establishments with no explicit choice give the range "01 à 05", whereas the chosen
    // category replaces its list and gives "C2". No service is set, so that tag becomes empty
    // between two bars.
    p.Etablissements = {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"05"_s};
    p.Categories = {u"C1"_s, u"C2"_s};
    p.CategoriesChoisies = {u"C2"_s};
    TMasqueDocument plage(p);
    plage.AjouterCodeValeur(u"SAL_NOM"_s, u"MARTIN"_s);
    // A tag typed in lower case stays as typed.
    EXPECT_EQ(plage.AppliquerMasque(u"PERG"_s, QString(), false), u"01 à 05|C2||[sal_nom]|MARTIN"_s);
}

TEST_F(MasqueDocument, UnNomNeSortJamaisDuDossierDesDocuments)
{
    PlanCabinet(u"PEBU"_s, u"../../[SAL_NOM]"_s);
    TMasqueDocument m(Params());
    // Separators come from both the mask and the value: "../../x/../../etc" loses its slashes and
    // keeps its dots, giving "....x....etc".
    m.AjouterCodeValeur(u"SAL_NOM"_s, u"x/../../etc"_s);
    // Corrected, the separators go: the name stays a plain file name.
    const QString corrige = m.AppliquerMasque(u"PEBU"_s, u"Bulletin"_s, true);
    EXPECT_EQ(corrige, u"....x....etc"_s);
    // A name made only of dots can't be a file name, so the default one takes over.
    PlanCabinet(u"PEBU"_s, u".."_s);
    EXPECT_EQ(TMasqueDocument(Params()).AppliquerMasque(u"PEBU"_s, u"Bulletin"_s, true), u"Bulletin"_s);

    QTemporaryDir rep;
    EXPECT_EQ(TMasqueDocument::CheminDocument(rep.path(), corrige, u".pdf"_s),
              rep.filePath(corrige + u".pdf"_s));
    // Uncorrected names are refused with an exception rather than repaired: either kind of slash,
    // the parent folder, a blank and an absolute path.
    for (const QString &nom : {u"../bulletin"_s, u"a/b"_s, u"a\\b"_s, u".."_s, u" "_s, u"/etc/passwd"_s})
        EXPECT_THROW(TMasqueDocument::CheminDocument(rep.path(), nom, u".pdf"_s), Exception)
            << nom.toStdString();
}

TEST(CriteresBulletin, TexteDesCriteres)
{
    const Currency zero;
    const TCriteresBulletin simple(false, u"0042"_s, u"DUPONT"_s, u"Jean"_s, u"180017500000042"_s, 3, 17,
                                   u"01/2024"_s, Currency::FromDouble(1520.35), zero, zero, zero, zero, zero,
                                   zero, zero, 0, QString());
    // The simple form stops after the contract number, and amounts use a decimal comma.
    EXPECT_EQ(simple.EnString(),
              u"ETAB=3;EMPLOYE=DUPONT Jean 0042;TYPEDOC=BULLETIN;PERIODE=01/2024;MONTNET=1520,35;"
              "NUMSECU=180017500000042;CTTQELPAIE=17;"_s);
    // Zero amounts are left out of the detailed part, though MONTNET is written even at 0. The
    // output order differs from the argument order: -2.5 is passed before 3 and 12 but printed
    // after them, and 20240131 becomes 31/01/2024.
    const TCriteresBulletin detaille(true, u"0042"_s, u"DUPONT"_s, u"Jean"_s, u"1"_s, 3, 17, u"01/2024"_s,
                                     zero, Currency::FromDouble(1.5), zero, Currency(4), zero,
                                     Currency::FromDouble(-2.5), zero, Currency(3), 12, u"20240131"_s);
    EXPECT_EQ(detaille.EnString(),
              u"ETAB=3;EMPLOYE=DUPONT Jean 0042;TYPEDOC=BULLETIN DETAILLE;PERIODE=01/2024;"
              "MONTNET=0;NUMSECU=1;CTTQELPAIE=17;SOLDRTT=1,5;NBREPOSH=4;NBMAL=3;NBREPAS=12;"
              "SOLDCONGE=-2,5;PAYELE=31/01/2024;"_s);

    TListeCriteresBulletin liste;
    // The list takes ownership of a copy; indexes start at 0, so 1 is already out of range and
    // throws.
    liste.Add(std::make_unique<TCriteresBulletin>(simple));
    EXPECT_EQ(liste.GetCriteres(0).IdContrat(), 17);
    EXPECT_THROW(liste.GetCriteres(1), Exception);
}
