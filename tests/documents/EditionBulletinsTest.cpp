// Payslip documents over the demo's payroll data on the private MariaDB server, printed through the
// demo installation's own payslip template: pages of 35 lines checked in the PDF files (pdftotext),
// the simplified payslip's headings and merges, the comment wrapping, and a payslip whose template is
// missing left out while the others are made.
#include "documents/EditionBulletins.h"
#include "base/Exception.h"
#include "base/QELParametre.h"
#include "core/ConfigSuperviseur.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "platform/dataset/Field.h"
#include "templates/ChampDynamique.h"
#include "templates/FichierMQT.h"
#include "templates/ImpressionMQT.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/reports/FiguresEnregistrees.h"
#include "tests/support/CheminsEssai.h"
#include "tools/demo/BulletinsDemo.h"
#include "tools/demo/EditionsDemo.h"
#include "tools/modele/Description.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Returns the text of a PDF file, one string per page. pdftotext writes to its standard output
// ("-") and ends each page with a form feed, so the text is split on that character.
QStringList PagesPDF(const QString &Fichier)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, Fichier, u"-"_s});
    EXPECT_TRUE(p.waitForFinished(30000));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // The form feed after the last page leaves an empty piece behind: "A\fB\f" splits into "A",
    // "B" and "". Without this removal every page count in the tests would be one too high. A
    // blank page in the middle of a document still counts.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class EditionBulletins : public DonneesDemo::AvecDonneesDemo
{
protected:
    // Hides the base class's static method of the same name, so it has to call it explicitly, and
    // first: everything below needs the bases. When that call leaves no data the method stops
    // here, and SetUp then skips or fails each test.
    static void SetUpTestSuite()
    {
        AvecDonneesDemo::SetUpTestSuite();
        if (!FDonnees)
            return;
        // The configuration parameter is set before the server object and the supervisor
        // configuration are released, so what GetServeurQELPaie() returns afterwards is set up for
        // this suite's temporary bases.
        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + D().Bases.FichierConfig()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        D().Bases.Configurer(*GetServeurQELPaie());
        FEtats = std::make_unique<QTemporaryDir>();
        // The installation's payslip template, from its description.
        DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/bulletin.txt"_s,
                                        FEtats->filePath(u"Bulletin.mqt"_s));
        TMariaDBConnexion dossier;
        dossier.Connecter(D().Bases.Dossier.Parametres());
        // One payslip of contract B per month, from June to September 2024: index 0 gives period
        // 202406 with 34 lines, index 3 gives 202409 with 80. With a single payslip in each of
        // these months, a test picks a length by its period.
        const int lignes[] = {34, 35, 36, 80};
        for (int i = 0; i < 4; ++i)
            FBulletins[i] =
                BulletinsDemo::BulletinDeLignes(dossier, D().ContratB, u"20240%1"_s.arg(6 + i), lignes[i]);
    }
    // Undoes the set-up in reverse: the server object and the configuration, which refer to the
    // temporary bases, are released before the base class drops those bases.
    static void TearDownTestSuite()
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        FEtats.reset();
        AvecDonneesDemo::TearDownTestSuite();
    }
    // The edition type is stored in the dossier base and so outlives a test; it is cleared here
    // for the next one. GoogleTest calls TearDown even after SetUp has skipped the test, hence the
    // check on FDonnees before D() is used.
    void TearDown() override
    {
        if (FDonnees)
            TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(QString());
    }

    // Describes where a run finds its data and its templates. The bases are handed over as raw
    // pointers and stay owned by the suite's data. The template directory is a parameter so that a
    // test can point a run at a directory without any template.
    TContexteEditionBulletin Contexte(const QString &RepEtat) const
    {
        TContexteEditionBulletin c;
        c.Modeles.CodeDossier = D().Bases.CodeDossier();
        c.Modeles.BaseDossier = D().Dossier.get();
        c.Modeles.BaseSuperviseur = D().Superviseur.get();
        c.Modeles.RepEtat = RepEtat;
        c.BaseCommune = D().Commune.get();
        return c;
    }
    // Starts a run on the suite's template directory. A contract of 0 does not narrow the run to
    // one contract: the tests with payslips of both contracts in a month get both of them this
    // way.
    std::unique_ptr<TGestionEditionBulletin> Generer(const QString &Periode, int Contrat = 0) const
    {
        return TGestionEditionBulletin::GenererBulletins(Contexte(FEtats->path()), 0, int(D().Etab), Periode,
                                                         Contrat, 0);
    }

    // The template directory and the payslip IDs are shared by the whole suite, while FSortie is
    // an ordinary member: GoogleTest builds a new fixture object for each test, so each one prints
    // into a fresh directory.
    static inline std::unique_ptr<QTemporaryDir> FEtats;
    static inline qint64 FBulletins[4] = {};
    QTemporaryDir FSortie;
};

} // namespace

TEST_F(EditionBulletins, TrenteCinqLignesParPageDetailEtClarifie)
{
    // Both kinds: 34 and 35 printed lines fit one page, 36 take two, 80 three; the footer amounts print on
    // the last page only and "SUITE" on every page of a payslip of several.
    TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    const struct
    {
        QString Periode;
        int Pages;
    } cas[] = {{u"202406"_s, 1}, {u"202407"_s, 1}, {u"202408"_s, 2}, {u"202409"_s, 3}};
    // Type "2" gives two documents for the one payslip of the month, the simplified one first,
    // hence one group holding two editions. The size checks are ASSERTs because the elements are
    // indexed right after them.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Periode.toStdString());
        auto g = Generer(c.Periode);
        ASSERT_EQ(g->Groupes().size(), 1u);
        ASSERT_EQ(g->Groupes()[0]->Editions().size(), 2u);
        EXPECT_EQ(g->ListeBulletins().size(), 2);
        const auto fichiers = g->ImprimerPDFBulletins(FSortie.filePath(c.Periode));
        ASSERT_EQ(fichiers.size(), 2);
        EXPECT_TRUE(fichiers[0].Clarifie);
        EXPECT_TRUE(fichiers[0].Nom.endsWith(u" - Bulletin clarifié.pdf"_s)) << fichiers[0].Nom.toStdString();
        for (const auto &f : fichiers) {
            // The returned names are relative to the directory given to ImprimerPDFBulletins, so
            // the path is put together again here.
            const QStringList pages = PagesPDF(QDir(FSortie.filePath(c.Periode)).filePath(f.Nom));
            ASSERT_EQ(pages.size(), c.Pages) << f.Nom.toStdString();
            EXPECT_TRUE(pages.last().contains(u"NET A PAYER"_s));
            for (int p = 0; p < pages.size(); ++p) {
                // This label is expected on every page, unlike the amounts: a page that is not the
                // last still prints the footer's captions.
                EXPECT_EQ(pages[p].contains(u"Net imposable"_s), true);
                // The footer amounts: the net in words only on the last page.
                EXPECT_EQ(pages[p].contains(u"euros"_s), p == pages.size() - 1) << p;
                EXPECT_EQ(pages[p].contains(u"SUITE"_s), c.Pages > 1) << p;
            }
        }
        // One PDF of every document, written whole under its final name.
        const QString un = g->ImprimerUnPDF(FSortie.filePath(c.Periode + u".pdf"_s));
        // The single file holds both documents one after the other, so the 80-line payslip gives 2
        // x 3 = 6 pages. The ".part" name must be gone once the print has returned.
        EXPECT_EQ(PagesPDF(un).size(), 2 * c.Pages);
        EXPECT_FALSE(QFile::exists(un + u".part"_s));
    }
}

TEST_F(EditionBulletins, LeBulletinMontreNomPeriodeBrutEtNet)
{
    // The detailed payslip (1) and the simplified one (0) alike.
    for (const QString &type : {u"1"_s, u"0"_s}) {
        SCOPED_TRACE(type.toStdString());
        const bool detaille = type == u"1"_s;
        TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(type);
        // The August payslip was made with 36 lines, which are 35 items and the gross row. It is
        // asked for by contract here, where the page test asks for the whole establishment.
        auto g = Generer(u"202408"_s, int(D().ContratB));
        ASSERT_EQ(g->Groupes().size(), 1u);
        const auto &groupe = *g->Groupes()[0];
        EXPECT_EQ(groupe.Libelle(), u"E1 - 00042 - DUPONT Jean (01082024-31082024)"_s);
        ASSERT_EQ(groupe.Editions().size(), 1u);
        EXPECT_EQ(groupe.Editions()[0]->Libelle(),
                  detaille ? u"Bulletin détaillé"_s : u"Bulletin clarifié"_s);
        const QString texte = PagesPDF(g->ImprimerUnPDF(FSortie.filePath(type + u"-aout.pdf"_s))).join(u'\f');
        EXPECT_TRUE(texte.contains(u"DUPONT Jean"_s));
        EXPECT_TRUE(texte.contains(u"01/08/2024 au 31/08/2024"_s));
        // "Élément 35" is the last item. The detailed document lists each item, while the
        // simplified one does not show it, so the same text must be present in one and absent from
        // the other.
        EXPECT_EQ(texte.contains(u"Élément 35"_s), detaille);
        // Gross 35 x 25 and net 78 % of it, the net also in words.
        EXPECT_TRUE(texte.contains(u"875,00"_s)) << texte.toStdString();
        // 35 items of 25.00 make 875.00, and 78 % of that is 682.50. The words are compared
        // without regard to case and only up to "euros", which leaves the cents out of the check.
        EXPECT_TRUE(texte.contains(u"682,50"_s)) << texte.toStdString();
        EXPECT_TRUE(texte.contains(u"Six cent quatre-vingt-deux euros"_s, Qt::CaseInsensitive))
            << texte.toStdString();
    }
}

TEST_F(EditionBulletins, UnBulletinSansModeleEstSignaleEtLesAutresSontProduits)
{
    // An empty template directory makes the choice of a template fail for the only June payslip.
    // The run does not throw: it returns no group and lists the payslip's ID with the reason.
    QTemporaryDir vide;
    auto sans =
        TGestionEditionBulletin::GenererBulletins(Contexte(vide.path()), 0, int(D().Etab), u"202406"_s, 0, 0);
    EXPECT_TRUE(sans->Groupes().empty());
    ASSERT_EQ(sans->BulletinsNonProduits().size(), 1);
    EXPECT_EQ(sans->BulletinsNonProduits()[0].BulId, FBulletins[0]);
    EXPECT_EQ(sans->BulletinsNonProduits()[0].Raison,
              u"Echec de récupération d'un modèle de bulletin valide"_s);
    // The errors of the run itself come wrapped.
    try {
        // No payslip exists for January 2023, so here the run itself throws. The 0 in the expected
        // message is the contract argument left at its default. FAIL is reached only when nothing
        // was thrown.
        Generer(u"202301"_s);
        FAIL() << "a period without payslips";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            u"Erreur lors de l'édition des bulletins : \r\n Impossible de trouver le contrat (ID: 0)"_s);
    }
    // June does have a payslip, but not for this establishment number, which no row has; this too
    // must throw instead of returning an empty run.
    EXPECT_THROW(
        TGestionEditionBulletin::GenererBulletins(Contexte(FEtats->path()), 0, 999999, u"202406"_s, 0, 0),
        Exception);
}

TEST_F(EditionBulletins, ChaqueBulletinDUnLotImprimeSesPropresLignes)
{
    // Two payslips of one run into one file, each page with its own lines and gross (3 and 6 items of
    // 25.00), in either order; then a payslip of the run without lines stops the print, naming it.
    TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(u"1"_s);
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    // The line count includes the gross row, so 4 lines are 3 items with a gross of 75.00, and 7
    // lines are 6 items with a gross of 150.00. The two contracts put both payslips in the same
    // month and establishment.
    const qint64 a = BulletinsDemo::BulletinDeLignes(dossier, D().ContratA, u"202502"_s, 4);
    const qint64 b = BulletinsDemo::BulletinDeLignes(dossier, D().ContratB, u"202502"_s, 7);
    // A failed ASSERT returns from the test at once, so the clean-up sits in a scope guard. The
    // rows that carry the payslip's ID are deleted before the payslip. The guard is declared after
    // the connection it uses and is therefore destroyed before it.
    const auto nettoyer = qScopeGuard([&] {
        for (qint64 bul : {a, b})
            dossier.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID = %1; DELETE FROM "
                             "DONNEES_SUPERVISEUR_BULLETIN WHERE BUL_ID = %1; DELETE FROM BULLETIN WHERE "
                             "BUL_ID = %1"_s.arg(bul));
    });
    auto g = Generer(u"202502"_s);
    ASSERT_EQ(g->ListeBulletins().size(), 2);
    const QStringList pages = PagesPDF(g->ImprimerUnPDF(FSortie.filePath(u"lot.pdf"_s)));
    ASSERT_EQ(pages.size(), 2);
    int courts = 0;
    for (const QString &page : pages) {
        // A page is recognised by its content, as the order of the two payslips is not fixed:
        // without a fourth item it must be the short one. The checks below then demand that page's
        // own gross and refuse the other's, which would show lines carried over from one payslip
        // to the next.
        const bool court = !page.contains(u"Élément 4"_s);
        courts += court;
        EXPECT_TRUE(page.contains(u"Élément 3"_s));
        EXPECT_EQ(page.contains(u"Élément 6"_s), !court);
        EXPECT_TRUE(page.contains(court ? u"75,00"_s : u"150,00"_s)) << page.toStdString();
        EXPECT_FALSE(page.contains(court ? u"150,00"_s : u"75,00"_s)) << page.toStdString();
    }
    // Exactly one short page: were the same payslip printed twice, each page could pass the checks
    // above, and only this count would notice.
    EXPECT_EQ(courts, 1);

    // Only the lines go, the payslip row stays. The new run therefore still lists the payslip
    // without complaint, and the error comes when it is printed, with the payslip's ID in the
    // message.
    dossier.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID = %1"_s.arg(b));
    auto sansLignes = Generer(u"202502"_s);
    try {
        sansLignes->ImprimerUnPDF(FSortie.filePath(u"sans.pdf"_s));
        FAIL() << "a payslip without lines printed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"aucune ligne (ID : %1)"_s.arg(b))) << e.Message().toStdString();
    }
}

TEST_F(EditionBulletins, LignesClarifieesEntetesEtFusions)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    // Two lines, meaning one item and the gross row; the contribution rows are added by hand
    // below. They are left in the base, as this is the suite's only test to generate December
    // 2024.
    const qint64 bul = BulletinsDemo::BulletinDeLignes(dossier, D().ContratA, u"202412"_s, 2);
    TMariaDBCommande ligne(dossier,
                           u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                           "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, LB_I_CODE_CLARIFIE, LB_MEMO_LIB) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Two security-social rows at two rates, two other-contribution rows at two rates, a commented
    // health line.
    ligne.Executer({bul, 2100, u"Maladie"_s, 1000, 7, 70, 13, 130, 60, QString()});
    ligne.Executer({bul, 2110, u"Vieillesse"_s, 2000, 6.9, 69, 8.55, 85.5, 60, QString()});
    ligne.Executer({bul, 4001, u"Formation"_s, 1000, 0, 0, 1, 10, 253, QString()});
    ligne.Executer({bul, 4002, u"Apprentissage"_s, 2000, 0, 0, 2, 20, 253, QString()});
    ligne.Executer({bul, 4850, u"Mutuelle"_s, 0, 0, 11, 0, 11, 90, u"Contrat collectif\r\nobligatoire"_s});
    auto g = TGestionEditionBulletin::GenererBulletins(Contexte(FEtats->path()), 0, int(D().Etab),
                                                       u"202412"_s, int(D().ContratA), 0);
    ASSERT_EQ(g->Groupes().size(), 1u);
    // The edition type is not set in this test, so the run works from the cleared value that
    // TearDown leaves; the check below confirms that this gives the simplified document. The cast
    // is needed to reach the payslip edition's own members.
    auto *clarifie = static_cast<TEditionBulletin *>(g->Groupes()[0]->Editions()[0].get());
    ASSERT_TRUE(clarifie->Clarifie());
    // Builds the rows of this document without printing anything; LignesClarifiees is read only
    // afterwards.
    g->PreparerPages(clarifie);
    QStringList libelles;
    // Each row is reduced to its label and its employer's amount. The merged row keeps the label
    // of the first, Formation, and adds up the amounts, 10 + 20 = 30. The two code 60 rows stay
    // apart with 130 and 85.5. The comment is cut at its line break, and its rows carry no amount.
    const TListeEnregistrement &l = g->LignesClarifiees();
    for (int i = 0; i < l.Count(); ++i)
        libelles << l.LElements(i).value(1) + u'|' + l.LElements(i).value(7);
    // The heading before the first security-social row only, the second row's label left to print empty,
    // the comment's lines under their row, the two other-contribution rows merged.
    EXPECT_EQ(libelles, QStringList({u"Salaire brut|0"_s, u"SANTÉ|0"_s, u"Maladie|130"_s, u"###|85,5"_s,
                                     u"Mutuelle|11"_s, u"   Contrat collectif|0"_s, u"   obligatoire|0"_s,
                                     u"Formation|30"_s, u"Élément 1|0"_s}))
        << libelles.join(u" / "_s).toStdString();
}

TEST_F(EditionBulletins, CommentaireSousUneRubriqueSansLibelle)
{
    TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(u"1"_s);
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    const qint64 bul = BulletinsDemo::BulletinDeLignes(dossier, D().ContratA, u"202411"_s, 2);
    // Fifteen different words of nine characters, numbered from mot00abcd to mot14abcd, so the
    // expected texts show exactly where each line is cut and that no word is lost or repeated.
    QStringList mots;
    for (int i = 0; i < 15; ++i)
        mots << u"mot%1abcd"_s.arg(i, 2, 10, QLatin1Char('0'));
    TMariaDBCommande ligne(dossier,
                           u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_3, "
                           "LB_MEMO_LIB) VALUES (?, 1500, ' ', 1, 10, ?)"_s);
    // The row's label is a single blank, which is the case under test: the comment then starts on
    // the row itself instead of below it.
    ligne.Executer({bul, mots.join(u' ')});
    auto g = TGestionEditionBulletin::GenererBulletins(Contexte(FEtats->path()), 0, int(D().Etab),
                                                       u"202411"_s, int(D().ContratA), 0);
    auto *detaille = static_cast<TEditionBulletin *>(g->Groupes()[0]->Editions()[0].get());
    g->PreparerPages(detaille);
    // The comment's first line stands for the label; the two others follow as comment rows.
    EXPECT_EQ(g->LignesDetail(), QStringList({u"1001"_s, u"1500"_s, u"+0_1500"_s, u"+1_1500"_s, u"2000"_s}));
    // One field object is used for all the evaluations below, on purpose: a comment row changes
    // its font size, and the last check needs the changed object to see that the size is put back.
    TCDyna champ;
    champ.Font.Size = 9;
    champ.NumeroDePageLocal = 1;
    // The number in LIB_L counts the page's rows from 0, so with the five rows above LIB_L0 is
    // item 1001, LIB_L1 is 1500 with the comment's first line, LIB_L2 and LIB_L3 are its two
    // following rows, and LIB_L4 is the gross row 2000.
    const auto libelle = [&](int n) {
        champ.Code = u"LIB_L%1"_s.arg(n);
        g->EvaluerDetaille(&champ);
        return champ.Valeur;
    };
    // Words are added while the line holds at most 60 characters: seven a line.
    EXPECT_EQ(libelle(1), u"mot00abcd mot01abcd mot02abcd mot03abcd mot04abcd mot05abcd mot06abcd"_s);
    // The evaluation itself lowers the size from 9 to 8, for the row whose label is replaced by
    // the comment as well as for the rows that follow it.
    EXPECT_EQ(champ.Font.Size, 8);
    // The following rows are indented by three blanks, while the first line, standing for the
    // label, has none.
    EXPECT_EQ(libelle(2), u"   mot07abcd mot08abcd mot09abcd mot10abcd mot11abcd mot12abcd mot13abcd"_s);
    EXPECT_EQ(champ.Font.Size, 8);
    EXPECT_EQ(libelle(3), u"   mot14abcd"_s);
    // The same field on an item's row gets the template's size back.
    EXPECT_EQ(libelle(4), u"Salaire brut"_s);
    EXPECT_EQ(champ.Font.Size, 9);
}

// The contract chain's entry and leaving dates are read once per run and kept by contract and kind: the
// two fields of one payslip, and a second evaluation, each show their own date.
TEST_F(EditionBulletins, DatesEntreeEtSortieDuContrat)
{
    // The contract is shared by the whole suite, so its two dates are read first and written back
    // by the guard below, even when a check ends the test early.
    const auto avant =
        D().Dossier->CreerQuery(u"SELECT CTT_DATE_ENTREE, CTT_DATE_SORTIE FROM CONTRAT WHERE CTT_ID = :ID"_s,
                                {{u"ID"_s, D().ContratB}});
    const QString entree = avant->Fields(0)->AsString(), sortie = avant->Fields(1)->AsString();
    const auto retour = qScopeGuard([&] {
        D().Dossier->ExecuterSQL(
            u"UPDATE CONTRAT SET CTT_DATE_ENTREE = '%1', CTT_DATE_SORTIE = '%2' WHERE CTT_ID = %3"_s
                .arg(entree, sortie)
                .arg(D().ContratB));
    });
    // The dates must be in the base before the run is generated, as a run reads them once and then
    // keeps them. The entry and leaving dates differ, so a mix-up between the two kinds would
    // show.
    D().Dossier->ExecuterSQL(
        u"UPDATE CONTRAT SET CTT_DATE_ENTREE = '20230115', CTT_DATE_SORTIE = '20240820' WHERE CTT_ID = %1"_s
            .arg(D().ContratB));
    TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(u"1"_s);
    auto g = Generer(u"202408"_s, int(D().ContratB));
    auto *detaille = static_cast<TEditionBulletin *>(g->Groupes()[0]->Editions()[0].get());
    g->PreparerPages(detaille);
    TCDyna champ;
    champ.NumeroDePageLocal = 1;
    const auto valeur = [&](const QString &Code) {
        champ.Code = Code;
        g->EvaluerDetaille(&champ);
        return champ.Valeur;
    };
    // The first pass reads the dates and the second gets the kept ones. Asking for the leaving
    // date just after the entry date of the same contract would return 15/01/2023 twice if the
    // values were kept by contract alone.
    for (int fois = 0; fois < 2; ++fois) {
        EXPECT_EQ(valeur(u"DATE_ENTREE"_s), u"15/01/2023"_s);
        EXPECT_EQ(valeur(u"DATE_SORTIE"_s), u"20/08/2024"_s);
        EXPECT_EQ(valeur(u"CHOIX_DATE_ENTREE"_s), u"15/01/2023"_s);
    }
}

// A run takes each payslip's template from the rows it read: the payslip's own, else its contract's,
// else its establishment's, else the installation's.
TEST_F(EditionBulletins, ModeleDuBulletinDuContratOuDeLEtablissement)
{
    // The three templates are copies of the installation's one, because only the name of the
    // chosen file is compared, not what it prints.
    for (const QString &f : {u"Paie.mqt"_s, u"Contrat.mqt"_s, u"Etab.mqt"_s})
        QFile::copy(FEtats->filePath(u"Bulletin.mqt"_s), FEtats->filePath(f));
    TQELPaieDatabase *base = D().Dossier.get();
    // The guard clears the template names in all rows of the three tables, so the tests that
    // follow fall back to Bulletin.mqt again.
    const auto retour = qScopeGuard([&] {
        base->ExecuterSQL(u"UPDATE BULLETIN SET BUL_MODELE = ''"_s);
        base->ExecuterSQL(u"UPDATE CONTRAT SET CTT_MODELE_BULLETIN = ''"_s);
        base->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_MODELE_BULLETIN = ''"_s);
    });
    // Each case empties one more level, so the next one has to answer. The first also asks for
    // "paie.MQT" and expects "Paie.mqt", which means the name is matched without regard to case
    // and the file's own spelling is returned. The last names a file that does not exist and must
    // end at the installation's template.
    const struct
    {
        QString Bulletin, Contrat, Etab, Attendu;
    } cas[] = {{u"paie.MQT"_s, u"Contrat.mqt"_s, u"Etab.mqt"_s, u"Paie.mqt"_s},
               {QString(), u"Contrat.mqt"_s, u"Etab.mqt"_s, u"Contrat.mqt"_s},
               {QString(), QString(), u"Etab.mqt"_s, u"Etab.mqt"_s},
               {u"Absent.mqt"_s, QString(), QString(), u"Bulletin.mqt"_s}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Attendu.toStdString());
        base->ExecuterSQL(u"UPDATE BULLETIN SET BUL_MODELE = :M WHERE BUL_ID = :ID"_s,
                          {{u"M"_s, c.Bulletin}, {u"ID"_s, FBulletins[0]}});
        base->ExecuterSQL(u"UPDATE CONTRAT SET CTT_MODELE_BULLETIN = :M WHERE CTT_ID = :ID"_s,
                          {{u"M"_s, c.Contrat}, {u"ID"_s, D().ContratB}});
        base->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_MODELE_BULLETIN = :M WHERE ETAB_ID = :ID"_s,
                          {{u"M"_s, c.Etab}, {u"ID"_s, D().Etab}});
        // A new run is generated for every case, since the template is taken from the rows read by
        // that run. June has one payslip, of contract B, so the three updates above reach every
        // level of its choice.
        auto g = Generer(u"202406"_s);
        ASSERT_EQ(g->Groupes().size(), 1u);
        EXPECT_EQ(QFileInfo(g->Groupes()[0]->Editions()[0]->Fichier()).fileName(), c.Attendu);
    }
}

TEST_F(EditionBulletins, BlocageDeLaDsnEtNoeudDuPlanDeClassement)
{
    TQELPaieDatabase *dossier = D().Dossier.get();
    TQELPaieDatabase *sup = D().Superviseur.get();
    // Asks for June 2024 and dossier 77, the number that the progress rows below carry. Each call
    // queries the bases again, so the steps change one condition at a time and repeat the same
    // question.
    const auto bloquer = [&](int Etab) {
        return TGestionEditionBulletin::BloquerDSNEtab(dossier, sup, u"202406"_s, 77, Etab);
    };
    // Not the head establishment: never held back.
    EXPECT_FALSE(bloquer(int(D().Etab)));
    dossier->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_B_ENTREPRISE = 1 WHERE ETAB_ID = :E"_s,
                         {{u"E"_s, D().Etab}});
    // No payment information passed up: not held back.
    EXPECT_FALSE(bloquer(int(D().Etab)));
    dossier->ExecuterSQL(u"INSERT INTO INFO_PAIEMENT (ETAB_ID, IP_I_REMONTEE_DSN) VALUES (:E, 1)"_s,
                         {{u"E"_s, D().Etab}});
    // One establishment, no progress row (count 0): 1 - 1 = 0, not held back; a recorded count of 2: held.
    EXPECT_FALSE(bloquer(int(D().Etab)));
    sup->ExecuterSQL(
        u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_NB_DSN_TOTAL) VALUES (77, '202406', 2)"_s);
    // The rule compares the number of establishments less one with the recorded count: 1 - 1 = 0
    // is not 2, so the result turns to held back.
    EXPECT_TRUE(bloquer(int(D().Etab)));
    // Four establishments: held back unless the recorded count is exactly three, on either side of it.
    dossier->ExecuterSQL(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE) VALUES ('X2'), ('X3'), ('X4')"_s);
    // With E1 and the three new rows there are four establishments, and 4 - 1 = 3 is the only
    // count that lets the payslips through. 2 and 4 are its neighbours, and 0 stands for a dossier
    // where nothing is counted yet.
    for (const auto &[compte, bloque] : {std::pair{2, true}, {3, false}, {4, true}, {0, true}}) {
        sup->ExecuterSQL(
            u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = %1 WHERE ADR_ID = 77"_s.arg(compte));
        EXPECT_EQ(bloquer(int(D().Etab)), bloque) << compte;
    }
    // Another period's count is not this period's: none recorded, so 0.
    EXPECT_TRUE(TGestionEditionBulletin::BloquerDSNEtab(dossier, sup, u"202407"_s, 77, int(D().Etab)));
    // The rows are removed by plain statements at the end. The checks above are all EXPECTs, which
    // carry on after a failure, so a wrong result does not keep this clean-up from running.
    dossier->ExecuterSQL(u"DELETE FROM ETABLISSEMENT WHERE ETAB_MATRICULE IN ('X2', 'X3', 'X4')"_s);
    sup->ExecuterSQL(u"DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 77"_s);
    dossier->ExecuterSQL(u"DELETE FROM INFO_PAIEMENT"_s);
    dossier->ExecuterSQL(u"UPDATE ETABLISSEMENT SET ETAB_B_ENTREPRISE = 0"_s);

    // An unknown code gives -1 instead of an exception. For a known one the value comes from the
    // row's ARBOGED_ID, shown here by a number that the test has just inserted.
    EXPECT_EQ(TGestionEditionBulletin::RecupArbogedIdDocuments(sup, u"INCONNU"_s), -1);
    sup->ExecuterSQL(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, ARBOGED_ID) VALUES ('PEBU_T', 4242)"_s);
    EXPECT_EQ(TGestionEditionBulletin::RecupArbogedIdDocuments(sup, u"PEBU_T"_s), 4242);
    sup->ExecuterSQL(u"DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = 'PEBU_T'"_s);
}

namespace {

// Every text a page draws, in order, with what makes it look as it does (its top, size, weight, slant
// and colour); its left edge and width are left out, as they follow the fonts of the machine.
class TTexteDessine : public TCanvasEnregistreur
{
protected:
    // Writes one line per text, for example: 102 12px gras #000000 "DUPONT Jean". The top is
    // rounded to a whole pixel, so tiny differences in layout do not count. The text goes in with
    // the last, multi-argument call, which replaces all its markers in one pass; a "%" followed by
    // a digit inside the text is therefore left alone.
    void PeindreTexte(const QRectF &Cellule, double, double, const QFont &Police, const QColor &Couleur,
                      const QBrush &, const QString &Texte) override
    {
        Textes << u"%1 %2px%3%4 %5 \"%6\""_s.arg(qRound(Cellule.top()))
                      .arg(Police.pixelSize())
                      .arg(Police.bold() ? u" gras"_s : QString(),
                           Police.italic() ? u" italique"_s : QString(), Couleur.name(), Texte);
    }

public:
    QStringList Textes;
};

} // namespace

// A month of two payslips of one establishment, one as a payroll run writes it (base salary and
// overtime, the contributions of several categories at rates of up to four decimals, deductions and an
// advance, a commented item, withholding tax, leave counters, the totals), the other of 45 lines over two
// pages, the second contract following the first: every text both kinds of document print, and every
// field code the installations' templates use evaluated in several display kinds, as recorded.
TEST_F(EditionBulletins, ToutLeTexteImprimeCommeEnregistre)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    // The helper creates the payslip itself, and its generated lines are then deleted in favour of
    // the table below. The other payslip keeps its 45 lines, which at 35 per page gives two pages.
    const qint64 bul = BulletinsDemo::BulletinDeLignes(dossier, D().ContratA, u"202410"_s, 1);
    BulletinsDemo::BulletinDeLignes(dossier, D().ContratB, u"202410"_s, 45);
    dossier.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID = %1"_s.arg(bul));
    TMariaDBCommande ligne(dossier, u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, "
                                    "LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, "
                                    "LB_R_MT_8, LB_R_MT_9, LB_R_MT_10, LB_I_CODE_CLARIFIE, LB_MEMO_LIB) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Mt[0] goes to LB_R_MT_1 and Mt[9] to LB_R_MT_10; amounts not written are zero. The figures
    // agree with each other: 2399.94 + 171.42 + 45.50 = 2616.86, the gross, and 7 % of that is the
    // 183.18 of the health insurance. The odd rows are deliberate: a blank label with a long
    // comment, a label starting with "#" without amounts, and a negative employer's rate of four
    // decimals.
    const struct
    {
        int Rub;
        const char16_t *Libelle;
        double Mt[10];
        int Clarifie;
        const char16_t *Commentaire;
    } lignes[] = {
        {1001, u"Salaire de base", {151.67, 15.8234, 2399.94}, 1, nullptr},
        {1200, u"Heures supplémentaires 25 %", {8.6667, 19.7793, 171.42}, 1, nullptr},
        {1500,
         u" ",
         {1, 0, 45.5},
         327,
         u"Prime exceptionnelle versée au titre de l'année en cours selon l'accord d'entreprise signé"},
        {1600, u"#Indemnité de transport", {0, 0, 0}, 327, nullptr},
        {2000, u"Salaire brut", {0, 0, 2616.86}, 30, nullptr},
        {2100, u"Sécurité sociale maladie", {2616.86, 0, 0, 0, 7, 183.18}, 60, nullptr},
        {2110, u"Vieillesse plafonnée", {2616.86, 6.9, 180.56, 0, 8.55, 223.74}, 121, nullptr},
        {2120, u"Vieillesse déplafonnée", {2616.86, 0.4, 10.47, 0, 2.02, 52.86}, 131, nullptr},
        {2200, u"Retraite complémentaire T1", {2616.86, 3.15, 82.43, 0, 4.72, 123.52}, 151, nullptr},
        {2300, u"Assurance chômage", {2616.86, 0, 0, 0, 4.05, 105.98}, 233, nullptr},
        {2400, u"CSG déductible", {2571.07, 6.8, 174.83}, 263, nullptr},
        {2410, u"CSG/CRDS non déductible", {2571.07, 2.9, 74.56}, 273, nullptr},
        {4001, u"Formation professionnelle", {2616.86, 0, 0, 0, 0.55, 14.39}, 253, nullptr},
        {4002, u"Taxe d'apprentissage", {2616.86, 0, 0, 0, 0.68, 17.79}, 253, nullptr},
        {4850, u"Mutuelle", {0, 0, 25.5, 0, 0, 25.5}, 90, u"Contrat collectif\r\nobligatoire"},
        {4900, u"Allègement de cotisations", {2616.86, 0, 0, 0, -3.1235, -81.74}, 293, nullptr},
        {5100, u"Cumul impôt", {0, 0, 0, 0, 0, 0, 0, 0, 0, -812.37}, 0, nullptr},
        {5105, u"Impôt sur le revenu", {2017.19, 4.5, 90.77, 0, 0, 0, 0, 0, 1}, 310, nullptr},
        {6000, u"Acompte", {0, 0, -150}, 310, nullptr},
        {7030, u"Evolution", {0, 0, 0, 0, 0, 0, 1.85, 1.0001, 3412.05}, 0, nullptr},
        {9000, u"Congés acquis", {0, 25, 2.5}, 0, nullptr},
        {9001, u"Congés pris", {0, 5, 3}, 0, nullptr},
        {9002, u"Congés solde", {0, 0, 0, 24.5}, 0, nullptr},
        {9040, u"Boni repos", {0, 0, 95}, 0, nullptr},
        {9950, u"Net à payer", {0, 0, 0, 0, 2040.82, 0, 1800.05}, 0, nullptr},
        {9951, u"Cumuls", {0, 0, 26168.6, 0, 20408.2, 0, 18000.5}, 0, nullptr},
        {9952, u"Net social", {0, 0, 0, 0, 0, 2056.43}, 0, nullptr},
    };
    // The values are added in the order of the INSERT's columns: 3 identifying values, 10 amounts,
    // the category and the comment, 15 in all for its 15 placeholders. A row without a comment
    // passes an empty QVariant instead of a text.
    for (const auto &l : lignes) {
        QVariantList v{bul, l.Rub, QString::fromUtf16(l.Libelle)};
        for (double m : l.Mt)
            v << m;
        v << l.Clarifie << (l.Commentaire ? QVariant(QString::fromUtf16(l.Commentaire)) : QVariant());
        ligne.Executer(v);
    }
    // The footer comment belongs to contract A and is dated the last day of the month, so it is
    // stored apart from the payslip's own lines.
    dossier.Executer(u"INSERT INTO PIED_BULLETIN (CTT_ID, PB_DATE_PERIODE, PB_MEMO_COMMENTAIRE) VALUES "
                     "(%1, '20241031', 'Bonne retraite à tous')"_s.arg(D().ContratA));
    // Contract B is made to point to contract A as the one before it. This is what the date fields
    // that follow a chain of contracts have to work with.
    dossier.Executer(u"UPDATE CONTRAT SET CTT_I_ACT_PREC = %1, CTT_LIBELLE_EMPLOI = 'Comptable' WHERE "
                     "CTT_ID = %2"_s.arg(D().ContratA)
                         .arg(D().ContratB));
    dossier.Executer(
        u"UPDATE SALARIE SET SAL_REGLEMENT = '01', SAL_NIR = '1840575123456' WHERE SAL_ID = %1"_s.arg(
            D().Salarie));
    // Puts the shared contract and employee rows back, and removes the footer by its date. The
    // October payslips remain, as no other test of the suite generates that month.
    const auto retour = qScopeGuard([&] {
        dossier.Executer(
            u"UPDATE CONTRAT SET CTT_I_ACT_PREC = 0, CTT_LIBELLE_EMPLOI = '' WHERE CTT_ID = %1"_s.arg(
                D().ContratB));
        dossier.Executer(
            u"UPDATE SALARIE SET SAL_REGLEMENT = '', SAL_NIR = '' WHERE SAL_ID = %1"_s.arg(D().Salarie));
        dossier.Executer(u"DELETE FROM PIED_BULLETIN WHERE PB_DATE_PERIODE = '20241031'"_s);
    });

    // The order of this list is the order of the recorded lines, so moving or inserting a code
    // shifts the comparison with the file. Some entries aim at the edges: RUBRIQUE[4242] names an
    // item that the table above does not have, and L0 and L34 are the first and last of the 35
    // rows of a page.
    static const QStringList codes{u"RS_EMPLOYEUR"_s,
                                   u"ADR1_EMPLOYEUR"_s,
                                   u"ADR2_EMPLOYEUR"_s,
                                   u"ADR3_EMPLOYEUR"_s,
                                   u"SIRET_EMPLOYEUR"_s,
                                   u"NUMERO_OBJET"_s,
                                   u"NOM_SALARIE"_s,
                                   u"ADR1_SALARIE"_s,
                                   u"SAL_PAYS"_s,
                                   u"SAL_EMAIL"_s,
                                   u"IBAN"_s,
                                   u"SWIFT"_s,
                                   u"PERIODE_PAIE"_s,
                                   u"DATE_PAIE"_s,
                                   u"MODE_REGL"_s,
                                   u"CODES_SALARIE"_s,
                                   u"EMPLOI_SALARIE"_s,
                                   u"SECU_SALARIE"_s,
                                   u"ETAM_SALARIE"_s,
                                   u"COEFF_CP"_s,
                                   u"ECHELON_CP"_s,
                                   u"DATE_ENTREE"_s,
                                   u"DATE_SORTIE"_s,
                                   u"DATE_ANCIEN"_s,
                                   u"CHOIX_DATE_ENTREE"_s,
                                   u"NOM_JF_SALARIE"_s,
                                   u"CONVENTION"_s,
                                   u"SAL_TITRE"_s,
                                   u"SUITE"_s,
                                   u"RUBRIQUE[2000]_3"_s,
                                   u"RUBRIQUE[1001]_1"_s,
                                   u"RUBRIQUE[4242]_3"_s,
                                   u"NET_PAYER_ALPHA"_s,
                                   u"PIEDMOIS_C4"_s,
                                   u"PIEDMOIS_C6"_s,
                                   u"PIEDCUMUL_C3"_s,
                                   u"PIEDCUMUL_C7"_s,
                                   u"EVOL_REMUN"_s,
                                   u"TOT_VERS_EMP"_s,
                                   u"ALLEG_COT"_s,
                                   u"NET_AVANT_PAS"_s,
                                   u"PAS_BASE"_s,
                                   u"PAS_TAUX"_s,
                                   u"PAS_MONTANT"_s,
                                   u"PAS_PERSO"_s,
                                   u"CUMUL_ANNUEL"_s,
                                   u"NET_SOCIAL"_s,
                                   u"CONGES_VISIBLE"_s,
                                   u"CONGES_LIB_CONGES"_s,
                                   u"CONGES_LIB_SOLDE"_s,
                                   u"CONGES_1"_s,
                                   u"CONGES_2"_s,
                                   u"CONGES_3"_s,
                                   u"CONGES_RUBRIQUE[9001]_2"_s,
                                   u"LIB_PIED_BUL"_s,
                                   u"MON_CONTR"_s,
                                   u"BRUT_FRS"_s,
                                   u"NET_IMP_FRS"_s,
                                   u"NET_PAYER_FRS"_s,
                                   u"BONI_REPOS"_s,
                                   u"LIB_BONI_REPOS"_s,
                                   u"RUB_L1"_s,
                                   u"LIB_L0"_s,
                                   u"LIB_L2"_s,
                                   u"LIB_L3"_s,
                                   u"LIB_L4"_s,
                                   u"LIB_L5"_s,
                                   u"BASE_L1"_s,
                                   u"TAUX_L1"_s,
                                   u"GAINS_L1"_s,
                                   u"GAINS_L16"_s,
                                   u"RETENUES_L7"_s,
                                   u"RETENUES_L16"_s,
                                   u"MTSAL_L7"_s,
                                   u"TXPAT_L7"_s,
                                   u"MTPAT_L7"_s,
                                   u"TXPAT_L13"_s,
                                   u"MTPAT_L13"_s,
                                   u"BASE_L13"_s,
                                   u"MTSAL_L20"_s,
                                   u"LIB_L34"_s,
                                   u"MTSAL_L34"_s};
    QStringList enregistre;
    for (const QString &type : {u"1"_s, u"0"_s}) {
        TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(type);
        auto g = Generer(u"202410"_s);
        ASSERT_EQ(g->Groupes().size(), 2u);
        TTexteDessine trace;
        // The trace has to be attached to each edition before the print, as it collects the texts
        // while the pages are drawn. The PDF file itself is not read back in this test.
        for (const auto &groupe : g->Groupes())
            for (const auto &e : groupe->Editions())
                e->ImpressionMQT().CanvasTrace = &trace;
        g->ImprimerUnPDF(FSortie.filePath(type + u".pdf"_s));
        enregistre << u"# type %1, imprimé"_s.arg(type);
        DonneesEditions::AjouterTexteImprime(trace.Textes.join(u'\n'), enregistre);
        for (const auto &groupe : g->Groupes()) {
            auto *edition = static_cast<TEditionBulletin *>(groupe->Editions()[0].get());
            // After the print the run is prepared again for one edition at a time, so the page
            // count and the evaluated fields below belong to that edition and not to the last one
            // printed.
            g->PreparerPages(edition);
            for (int page = 1; page <= g->NombreDePagesParBulletin(); ++page) {
                enregistre << u"# type %1, %2, page %3"_s.arg(type, groupe->Libelle()).arg(page);
                // Every code is evaluated on every page in three display kinds, each time with a
                // new field object, so nothing that one evaluation changes can reach the next.
                for (const QString &code : codes)
                    for (const int affichage : {0, 2, 15}) {
                        TCDyna champ;
                        champ.Code = code;
                        champ.TypeChamp = std::uint8_t(affichage);
                        champ.Font.Size = 9;
                        champ.NumeroDePageLocal = page;
                        QString texte;
                        // An exception becomes a line of the record instead of ending the test: a
                        // field that refuses a display kind must keep refusing it with the same
                        // message.
                        try {
                            if (type == u"1"_s)
                                g->EvaluerDetaille(&champ);
                            else
                                g->EvaluerClarifie(&champ);
                            // The display kind, colour, size, weight and transparency are read
                            // after the evaluation, so a change it makes to the field is recorded
                            // along with the value and caption.
                            texte =
                                u"\"%1\" \"%2\" %3 %4 %5%6%7"_s.arg(champ.Valeur, champ.Caption)
                                    .arg(champ.TypeChamp)
                                    .arg(champ.Font.Color)
                                    .arg(champ.Font.Size)
                                    .arg((champ.Font.Style & StylePolice::fsBold) ? u" gras"_s : QString(),
                                         champ.Transparent ? u" transparent"_s : QString());
                        } catch (const Exception &e) {
                            texte = u"erreur "_s + e.Message();
                        }
                        enregistre << u"%1/%2 %3"_s.arg(code).arg(affichage).arg(texte);
                    }
            }
        }
    }
    // The comparison comes once, at the very end, so the list covers both document types, the
    // printed texts and the evaluated fields together.
    DonneesEditions::ComparerAuFichier(enregistre, u"bulletins_textes.txt"_s);
}

namespace {

// A payslip of January 2025 made as the demo installation makes its payslips: its pay line and gross,
// its contribution lines (the URSSAF's old-age insurance on the gross and up to the ceiling, a special
// scheme's health insurance, the supplementary pension, the provident and health insurers), the general
// reduction, then its totals and net; printed through the installation's payslip template.
class BulletinDeLaDemo : public DonneesDemo::AvecDonneesDemo
{
protected:
    // Follows the same steps as the other fixture up to the template, then fills the bases
    // further. The data is new: the previous suite's tear-down dropped its bases, and the base
    // class has made another set.
    static void SetUpTestSuite()
    {
        AvecDonneesDemo::SetUpTestSuite();
        if (!FDonnees)
            return;
        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + D().Bases.FichierConfig()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        D().Bases.Configurer(*GetServeurQELPaie());
        FEtats = std::make_unique<QTemporaryDir>();
        DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/bulletin.txt"_s,
                                        FEtats->filePath(u"Bulletin.mqt"_s));
        // The common base receives its reference data before any function fills the dossier base.
        TMariaDBConnexion commune;
        commune.Connecter(D().Bases.Commun.Parametres());
        EditionsDemo::PeuplerCommune(commune);
        EditionsDemo::PeuplerCommunePaie(commune);
        EditionsDemo::PeuplerCommuneReduction(commune);
        TMariaDBConnexion dossier;
        dossier.Connecter(D().Bases.Dossier.Parametres());
        dossier.Executer(u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (%1, '20250101', "
                         "'20250131')"_s.arg(D().ContratA));
        // The ID is kept at once, since the next INSERT on this connection would replace it; that
        // INSERT also needs it to tie its row to the payslip.
        FBulletin = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, "
                         "DSB_I_BUL_ETAT) VALUES ('202501', %1, %2, 4)"_s.arg(D().ContratA)
                             .arg(FBulletin));
        // In the demo seed's order.
        BulletinsDemo::PeuplerDossier(dossier);
        EditionsDemo::PeuplerDossier(dossier);
        EditionsDemo::PeuplerSecuriteSociale(dossier);
        EditionsDemo::PeuplerReduction(dossier);
        EditionsDemo::PeuplerPaie(dossier);
    }
    static void TearDownTestSuite()
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        FEtats.reset();
        AvecDonneesDemo::TearDownTestSuite();
    }
    void TearDown() override
    {
        if (FDonnees)
            TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(QString());
    }

    static inline std::unique_ptr<QTemporaryDir> FEtats;
    static inline qint64 FBulletin = 0;
    QTemporaryDir FSortie;
};

} // namespace

// Both documents of the payslip name every contribution with its employee's and employer's amounts,
// the general reduction taken off (a negative employer's amount, as the total adds it) and the total
// of contributions, as the payroll base holds them; the simplified one under its headings, none of
// them left under the heading of the lines without a category.
TEST_F(BulletinDeLaDemo, ChaqueCotisationEtLesTotauxSontNommes)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(D().Bases.Dossier.Parametres());
    // The fixture's payslip carries what the payslip carried: every contribution, the reduction.
    TMariaDBResultat lignes(
        dossier,
        u"SELECT COUNT(*), SUM(RUB_ID = 2561 AND LB_R_MT_6 < 0), SUM(RUB_ID = 4915) FROM "
        "LIGNE_BULLETIN WHERE BUL_ID = %1 AND RUB_ID BETWEEN 2001 AND 5000"_s.arg(FBulletin),
        true);
    // In MariaDB a comparison is 1 or 0, so each SUM counts the rows that meet its condition. The
    // expected answer is 8 lines between 2001 and 5000, one of them the reduction with a negative
    // employer's amount and one the total; the gross row 2000 lies outside the range. Checking
    // this first keeps an incomplete base from passing as a complete document.
    ASSERT_TRUE(lignes.Suivant());
    EXPECT_EQ(lignes.Texte(0), u"8"_s);
    EXPECT_EQ(lignes.Texte(1), u"1"_s);
    EXPECT_EQ(lignes.Texte(2), u"1"_s);

    TParamDossier(D().Dossier.get()).SetTypeEditionBulletin(u"2"_s);
    // The context is built by a lambda called on the spot, because the helper that does it for the
    // other suite is a member of that fixture.
    auto g = TGestionEditionBulletin::GenererBulletins(
        [&] {
            TContexteEditionBulletin c;
            c.Modeles.CodeDossier = D().Bases.CodeDossier();
            c.Modeles.BaseDossier = D().Dossier.get();
            c.Modeles.BaseSuperviseur = D().Superviseur.get();
            c.Modeles.RepEtat = FEtats->path();
            c.BaseCommune = D().Commune.get();
            return c;
        }(),
        0, int(D().Etab), u"202501"_s, int(D().ContratA), 0);
    const auto fichiers = g->ImprimerPDFBulletins(FSortie.path());
    ASSERT_EQ(fichiers.size(), 2);
    for (const auto &f : fichiers) {
        SCOPED_TRACE(f.Nom.toStdString());
        const QString texte = PagesPDF(QDir(FSortie.path()).filePath(f.Nom)).join(u'\n');
        // The expectation comes from the base and not from a fixed list: the helper gets the
        // payslip's ID and the printed text and returns the lines it misses. On a failure both
        // those lines and the whole text are shown.
        const QStringList manquantes = BulletinsDemo::LignesNonNommees(dossier, FBulletin, texte);
        EXPECT_TRUE(manquantes.isEmpty()) << manquantes.join(u'\n').toStdString() << "\n"
                                          << texte.toStdString();
        // Headings exist only in the simplified document, so the detailed one skips this part. The
        // last check is the reverse one: the heading for lines without a category must be absent,
        // as a contribution with no known category would bring it up.
        if (f.Clarifie) {
            for (const QString &rubrique :
                 {u"RETRAITE"_s, u"Sécurité Sociale plafonnée"_s, u"Sécurité Sociale déplafonnée"_s,
                  u"Sécurité sociale - Maladie Maternité Invalidité Décès"_s,
                  u"EXONERATIONS, ECRETEMENTS ET ALLEGEMENTS DE COTIS"_s,
                  u"TOTAL DES COTISATIONS ET CONTRIBUTIONS"_s})
                EXPECT_TRUE(texte.contains(rubrique)) << rubrique.toStdString() << "\n"
                                                      << texte.toStdString();
            EXPECT_FALSE(texte.contains(u"AUTRES RUBRIQUES NON AFFECTÉES"_s));
        }
    }
}

// A plain TEST without a fixture: the functions called are static and need no base, so these
// checks run even where no server is available.
TEST(CommentaireBulletin, LignesDeSoixanteCaracteres)
{
    // After six words the line holds exactly 60 characters, which still lets a seventh in and
    // brings it to 70; the eighth then starts a new line. The 15 words thus split into 7 + 7 + 1.
    // A limit that excluded 60 itself would give six words a line.
    const QString mot = u"abcdefghi"_s; // with its blank, ten characters a word
    QStringList mots;
    for (int i = 0; i < 15; ++i)
        mots << mot;
    const QStringList lignes = TGestionEditionBulletin::CouperCommentaire(mots.join(u' '));
    // Words are added while the line holds at most 60 characters: seven words (70 characters), then seven,
    // then one.
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_EQ(lignes[0].size(), 70);
    EXPECT_TRUE(lignes[0].startsWith(u' '));
    EXPECT_EQ(lignes[2], u" abcdefghi"_s);
    // Both "\r\n" and a lone "\n" start a new line, however short the current one is. Each piece
    // begins with one blank, since the blank is put before a word and not after it.
    EXPECT_EQ(TGestionEditionBulletin::CouperCommentaire(u"un\r\ndeux\ntrois"_s),
              QStringList({u" un"_s, u" deux"_s, u" trois"_s}));
    // The number of pages is rounded up: 35 lines fill one page exactly and the 36th opens a
    // second. No lines means no page at all, not one empty page.
    EXPECT_EQ(TGestionEditionBulletin::NombreDePages(0, 35), 0);
    EXPECT_EQ(TGestionEditionBulletin::NombreDePages(35, 35), 1);
    EXPECT_EQ(TGestionEditionBulletin::NombreDePages(36, 35), 2);
}
