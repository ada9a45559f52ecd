// The payroll data extraction on the demo's payroll history (one establishment, one employee with two
// contracts over 2024): its rows and columns, its grouping columns, its CSV export against a golden
// file, and the settings file ".Peb".
#include "base/QELZip.h"
#include "paytools/ExtractionDonneesPaie.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ExtractionDonneesPaie;

namespace {

QByteArray Lire(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Extraction : public DonneesDemo::AvecDonneesDemo
{
protected:
    TDemande Demande(bool Rupture) const
    {
        TDemande d;
        // Bounds typed the wrong way round are put in order.
        d.PremierEtab = u"Z9"_s;
        d.DernierEtab = u"A0"_s;
        d.PremierSalarie = u"0"_s;
        d.DernierSalarie = u"99999"_s;
        d.MoisDeb = 1;
        d.AnneeDeb = 2024;
        d.MoisFin = 3;
        d.AnneeFin = 2024;
        d.Rupture = Rupture;
        d.Elements = {{u"SAL_NOM_NAISSANCE"_s, u"Nom"_s},
                      {u"CTT_DATE_ENTREE"_s, u"Entrée"_s},
                      {u"100_LB_R_MT_3"_s, u"Salaire de base"_s},
                      {u"SAL_I_NB_ENFANTS"_s, u"Enfants"_s},
                      {u"CTT_R_COEFF"_s, u"Coefficient"_s}};
        return d;
    }
    QTemporaryDir FDossier;
};

// The employee's first contract, ended in December 2023 after its last payslip, beside his two
// contracts of 2024: he left and came back.
class ExtractionContratTermine : public Extraction
{
protected:
    static void SetUpTestSuite()
    {
        Extraction::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion c;
        c.Connecter(FDonnees->Bases.Dossier.Parametres());
        c.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES (%1, %2, "
                   "'20190901', '20231231')"_s.arg(FDonnees->Salarie)
                       .arg(FDonnees->Etab));
        c.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (%1, '20231201', "
                   "'20231231')"_s.arg(c.DernierIdInsere()));
        c.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3) VALUES (%1, 100, "
                   "'Salaire de base', 1820)"_s.arg(c.DernierIdInsere()));
    }

    // The entry dates of the rows, one per row, in order.
    static QString Entrees(const TExtraction &E)
    {
        QStringList entrees;
        TDataSet *r = E.Resultat();
        for (r->First(); !r->Eof(); r->Next())
            entrees << r->FieldByName(u"CTT_DATE_ENTREE"_s)->AsString();
        entrees.sort();
        return entrees.join(u' ');
    }
};

} // namespace

TEST_F(Extraction, RuptureParMoisEtExportCsv)
{
    TExtraction e(*D().Dossier, D().Commune->Base());
    e.Extraire(Demande(true));
    // The matricules come first; one row per contract and month of its dates, months without payslip
    // included: the contract begun in February has no row in January.
    QStringList noms;
    for (int i = 0; i < e.Resultat()->FieldCount(); ++i)
        noms << e.Resultat()->Fields(i)->FieldName();
    EXPECT_EQ(noms, (QStringList{u"DATE_PERIODE"_s, u"ETAB_MATRICULE"_s, u"SAL_MATRICULE"_s,
                                 u"SAL_NOM_NAISSANCE"_s, u"CTT_DATE_ENTREE"_s, u"100_LB_R_MT_3"_s,
                                 u"SAL_I_NB_ENFANTS"_s, u"CTT_R_COEFF"_s}));
    EXPECT_EQ(e.Resultat()->FieldByName(u"100_LB_R_MT_3"_s)->DisplayLabel(), u"Salaire de base"_s);
    EXPECT_EQ(e.Resultat()->RecordCount(), 5);
    const QString csv = FDossier.filePath(TExtraction::NomExport(u"extraction"_s));
    EXPECT_TRUE(csv.endsWith(u"extraction_ExportQELPaie.csv"_s));
    const TestSupport::TUmask umask(022);
    e.ExporterCsv(csv);
    EXPECT_EQ(TestSupport::ModeFichier(csv), 0600);
    const QString attendu = CheminEssai("TEST_DATA_DIR") + u"/paytools/extraction-rupture.csv"_s;
    if (!qEnvironmentVariable("QEL_GARDER_SORTIES").isEmpty())
        QFile::copy(csv, qEnvironmentVariable("QEL_GARDER_SORTIES") + u"/extraction-rupture.csv"_s);
    EXPECT_EQ(Lire(csv), Lire(attendu));

    const QString xlsx = FDossier.filePath(u"extraction.xlsx"_s);
    e.ExporterXlsx(xlsx);
    EXPECT_TRUE(Lire(xlsx).startsWith("PK"));
    EXPECT_EQ(TestSupport::ModeFichier(xlsx), 0600);
    // In the workbook the entry date is a date (a serial number with a date format) and the amounts
    // numbers with their cents shown, not texts.
    const QString dossier = FDossier.filePath(u"classeur"_s);
    ASSERT_TRUE(QELZip::ExtraireArchive(xlsx, dossier, QString(), true));
    const QString feuille = QString::fromUtf8(Lire(dossier + u"/xl/worksheets/sheet1.xml"_s));
    const QString styles = QString::fromUtf8(Lire(dossier + u"/xl/styles.xml"_s));
    const auto lire = [&feuille](const QString &Ref) {
        return QRegularExpression(u"<c r=\""_s + Ref + u"\"( s=\"(\\d+)\")?( t=\"\\w+\")?><v>([^<]*)</v>"_s)
            .match(feuille);
    };
    // 1 January 2020 is day 43831 of the spreadsheets' calendar.
    const QRegularExpressionMatch entree = lire(u"E2"_s);
    ASSERT_TRUE(entree.hasMatch()) << feuille.toStdString();
    EXPECT_TRUE(entree.captured(3).isEmpty()) << "a text, not a date";
    EXPECT_EQ(entree.captured(4).toDouble(), 43831);
    EXPECT_FALSE(entree.captured(2).isEmpty()) << "no date format";
    const QRegularExpressionMatch salaire = lire(u"F2"_s);
    ASSERT_TRUE(salaire.hasMatch()) << feuille.toStdString();
    EXPECT_EQ(salaire.captured(4).toDouble(), 2000);
    EXPECT_FALSE(salaire.captured(2).isEmpty()) << "no number format";
    EXPECT_TRUE(styles.contains(u"dd/mm/yyyy"_s)) << styles.toStdString();
    EXPECT_TRUE(styles.contains(u"#,##0.00"_s)) << styles.toStdString();
}

TEST_F(Extraction, SansRuptureEtBornesSansDossier)
{
    TExtraction e(*D().Dossier, D().Commune->Base());
    e.Extraire(Demande(false));
    EXPECT_EQ(e.Resultat()->RecordCount(), 2);
    EXPECT_EQ(e.Resultat()->FindField(u"DATE_PERIODE"_s), nullptr);

    // Bounds that match nothing give an empty result.
    TDemande vide = Demande(false);
    vide.PremierSalarie = vide.DernierSalarie = u"ZZZ"_s;
    e.Extraire(vide);
    EXPECT_TRUE(e.Resultat()->IsEmpty());

    // A column that is no field of the dossier stops the extraction with its reason, rows before kept.
    TDemande inconnue = Demande(false);
    inconnue.Elements.append({u"9_LB_R_MT_9"_s, u"Inconnue"_s});
    EXPECT_THROW(e.Extraire(inconnue), Exception);
    EXPECT_TRUE(e.Resultat()->IsEmpty());
}

TEST(ParametrageExtraction, ListeEtFichierPeb)
{
    TListeElements liste;
    AjouterElement(liste, u"SAL_NIR"_s, u"NIR"_s);
    AjouterElement(liste, u"SAL_NIR"_s, u"Autre"_s);
    AjouterElement(liste, u"100_LB_R_MT_3"_s, u"Base é"_s);
    EXPECT_EQ(liste.size(), 2);
    PlacerMatricules(liste);
    EXPECT_EQ(liste.value(0).first, u"ETAB_MATRICULE"_s);
    EXPECT_EQ(liste.value(1).first, u"SAL_MATRICULE"_s);
    EXPECT_EQ(Catalogue().size(), 68);
    EXPECT_TRUE(EstLigneBulletin(u"2000_LB_R_MT_1"_s));
    EXPECT_FALSE(EstLigneBulletin(u"SAL_NIR"_s));
    EXPECT_FALSE(EstLigneBulletin(u"_LB"_s));

    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"choix.Peb"_s);
    SauverParametrage(fichier, liste, true);
    EXPECT_TRUE(Lire(fichier).endsWith("100_LB_R_MT_3=Base \xE9\r\nRUPTURE\r\n"));
    bool rupture = false;
    EXPECT_EQ(ChargerParametrage(fichier, rupture), liste);
    EXPECT_TRUE(rupture);

    // Blanks around "=" and at both ends are dropped; a line without "=" is ignored; the last break
    // line wins.
    const TListeElements lu = ChargerParametrage(
        QByteArray("  R[BRUT] = Salaire brut  \r\nsans egal\r\nRUPTURE\r\nPAS_RUPTURE\r\nA==B\r\n"), rupture);
    EXPECT_EQ(lu, (TListeElements{{u"R[BRUT]"_s, u"Salaire brut"_s}, {u"A"_s, u"=B"_s}}));
    EXPECT_FALSE(rupture);
}

TEST_F(Extraction, ColonnesDeRegroupement)
{
    // Groupings of the common base: an amount of the row's payslip lines, and fields of the row's
    // contract, establishment and employee (so each row must hand its own rows to the formulas).
    {
        TMariaDBConnexion c;
        c.Connecter(D().Bases.Commun.Parametres());
        TMariaDBCommande reg(c, u"INSERT INTO REGROUPEMENT (REG_CODE, REG_LIBELLE, REG_MEMO_FORMULE) "
                                "VALUES (?, ?, ?)"_s);
        const QList<QVariantList> regroupements{
            {u"BASE2"_s, u"Double de la base"_s, u"F3[100] * 2"_s},
            {u"NATURE"_s, u"Contrat 02"_s, u"@CHAMPTEXTE[CONTRAT:CTT_NATURE_CONTRAT] = \"02\" * 10"_s},
            {u"ETAB"_s, u"Siège"_s, u"@CHAMPTEXTE[ETABLISSEMENT:ETAB_MATRICULE] = \"E1\""_s},
            {u"SAL"_s, u"Dupont"_s, u"@CHAMPTEXTE[SALARIE:SAL_NOM_NAISSANCE] = \"DUPONT\""_s},
        };
        for (const QVariantList &r : regroupements)
            reg.Executer(r);
    }
    TDemande demande = Demande(true);
    for (const QString &code : {u"BASE2"_s, u"NATURE"_s, u"ETAB"_s, u"SAL"_s})
        demande.Elements.append({u"R[%1]"_s.arg(code), u"R[%1]"_s.arg(code)});
    TExtraction e(*D().Dossier, D().Commune->Base());
    e.Extraire(demande);
    TDataSet *r = e.Resultat();
    // Three months of contract A, February and March of contract B, begun in February.
    ASSERT_EQ(r->RecordCount(), 5);
    EXPECT_EQ(r->FieldByName(u"R[BASE2]"_s)->DataType(), ftCurrency);
    for (r->First(); !r->Eof(); r->Next()) {
        const QString ligne = r->FieldByName(u"DATE_PERIODE"_s)->AsString() + u' ' +
                              r->FieldByName(u"CTT_DATE_ENTREE"_s)->AsString();
        const bool contratB = r->FieldByName(u"CTT_DATE_ENTREE"_s)->AsString() == u"20240201"_s;
        // The window shows the date as a date; the value stays the stored text.
        if (contratB)
            EXPECT_EQ(r->FieldByName(u"CTT_DATE_ENTREE"_s)->DisplayText(), u"01/02/2024"_s);
        EXPECT_DOUBLE_EQ(r->FieldByName(u"R[BASE2]"_s)->AsFloat(),
                         2 * r->FieldByName(u"100_LB_R_MT_3"_s)->AsFloat())
            << ligne.toStdString();
        EXPECT_DOUBLE_EQ(r->FieldByName(u"R[NATURE]"_s)->AsFloat(), contratB ? 10 : 0) << ligne.toStdString();
        EXPECT_DOUBLE_EQ(r->FieldByName(u"R[ETAB]"_s)->AsFloat(), 1) << ligne.toStdString();
        EXPECT_DOUBLE_EQ(r->FieldByName(u"R[SAL]"_s)->AsFloat(), 1) << ligne.toStdString();
    }

    // Without the break a row's period is the whole range: the grouping sums its three months.
    TDemande sansRupture = Demande(false);
    sansRupture.Elements.append({u"R[BASE2]"_s, u"Base"_s});
    e.Extraire(sansRupture);
    QList<double> valeurs;
    for (r = e.Resultat(), r->First(); !r->Eof(); r->Next())
        valeurs << r->FieldByName(u"R[BASE2]"_s)->AsFloat();
    std::sort(valeurs.begin(), valeurs.end());
    EXPECT_EQ(valeurs, (QList<double>{2 * 1800, 2 * (2000 + 2100 + 2100)}));

    // A grouping that cannot be computed stops the extraction with its reason.
    TDemande absente = Demande(false);
    absente.Elements.append({u"R[ABSENT]"_s, u"Absent"_s});
    try {
        e.Extraire(absente);
        ADD_FAILURE() << "no error";
    } catch (const Exception &x) {
        EXPECT_TRUE(x.Message().startsWith(u"Le regroupement de paie \"ABSENT\" n'existe pas !"_s))
            << x.Message().toStdString();
    }
}

TEST_F(ExtractionContratTermine, UnContratHorsDesMoisSansBulletinNestPasExtrait)
{
    TExtraction e(*D().Dossier, D().Commune->Base());
    // 2024: the two contracts of the year, once each, not the one ended in December.
    e.Extraire(Demande(false));
    EXPECT_EQ(Entrees(e), u"20200101 20240201"_s);
    e.Extraire(Demande(true));
    EXPECT_EQ(e.Resultat()->RecordCount(), 5);
    EXPECT_FALSE(Entrees(e).contains(u"20190901"_s));

    // December 2023: the ended contract with its payslip, the contract then running, not the one of
    // February.
    TDemande decembre = Demande(false);
    decembre.MoisDeb = decembre.MoisFin = 12;
    decembre.AnneeDeb = decembre.AnneeFin = 2023;
    e.Extraire(decembre);
    EXPECT_EQ(Entrees(e), u"20190901 20200101"_s);
    TDataSet *r = e.Resultat();
    ASSERT_TRUE(r->Locate(u"CTT_DATE_ENTREE"_s, u"20190901"_s));
    EXPECT_EQ(r->FieldByName(u"100_LB_R_MT_3"_s)->AsFloat(), 1820);
}

TEST_F(Extraction, NetAPayerDuPiedDeBulletin)
{
    // The net-pay line carries the month's footer in its first six amounts (hours, ceiling, gross,
    // deductions, taxable net, employer's contributions) and the net to pay in its seventh: its
    // employee amount is the net to pay, not the gross the footer keeps in the third.
    TMariaDBConnexion c;
    c.Connecter(D().Bases.Dossier.Parametres());
    c.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
               "LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8) SELECT MIN(b.BUL_ID), 9950, 'Net à "
               "payer', 151.67, 3925, 1950, 92.62, 1878.83, 160.88, 1857.38, 1857.38 FROM BULLETIN b WHERE "
               "b.CTT_ID = %1 AND b.BUL_DATE_DEB LIKE '202401%'"_s.arg(D().ContratA));
    TDemande demande = Demande(true);
    demande.Elements = {{u"9950_LB_R_MT_1"_s, u"Heures"_s}, {u"9950_LB_R_MT_3"_s, u"Net"_s}};
    TExtraction e(*D().Dossier, D().Commune->Base());
    e.Extraire(demande);
    c.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE RUB_ID = 9950"_s);
    TDataSet *r = e.Resultat();
    int lignes = 0;
    for (r->First(); !r->Eof(); r->Next())
        if (!r->FieldByName(u"9950_LB_R_MT_3"_s)->IsNull()) {
            ++lignes;
            EXPECT_EQ(r->FieldByName(u"DATE_PERIODE"_s)->AsString(), u"01/2024"_s);
            EXPECT_DOUBLE_EQ(r->FieldByName(u"9950_LB_R_MT_3"_s)->AsFloat(), 1857.38);
            EXPECT_DOUBLE_EQ(r->FieldByName(u"9950_LB_R_MT_1"_s)->AsFloat(), 151.67);
        }
    EXPECT_EQ(lignes, 1);
}
