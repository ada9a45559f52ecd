// The print engine's runs, checked in the PDF files they write (pdftotext): one page per record of a
// page background, a banded list with two break levels and their totals, a report class, a PDF
// source with a stamp, Word and Excel sources through LibreOffice; and the print lock, released
// whatever happens.
#include "base/QELLog.h"
#include "base/theme/QELLangue.h"
#include "dal/QELDALException.h"
#include "platform/dataset/Field.h"
#include "platform/office/QELExcel.h"
#include "platform/report/Peripheriques.h"
#include "platform/report/Rapport.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"
#include "templates/IntegrationQR.h"
#include "tests/support/CheminsEssai.h"
#include "tests/templates/BaseEssai.h"
#include "tests/templates/DocumentsOffice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// mkpath also succeeds when the folder exists, so the helpers can call this in any order and as
// often as they like.
QString Dossier()
{
    const QString dossier = TestSupport::ProcessFolder() + u"/moteur"_s;
    QDir().mkpath(dossier);
    return dossier;
}

// The pages' texts of a PDF file.
QStringList PagesPDF(const QString &Fichier)
{
    QProcess p;
    // With -layout, texts printed side by side stay on one line of the output; the banded list's
    // test relies on it to find "Total ville 30" in one piece.
    p.start(u"pdftotext"_s, {u"-layout"_s, Fichier, u"-"_s});
    EXPECT_TRUE(p.waitForFinished(30000));
    // pdftotext ends each page with a form feed, so two pages "A\fB\f" split into three pieces.
    // The blank last piece is dropped below; a blank page in the middle is kept and counted.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // If pdftotext could not start, its output is empty and so is this list: the callers check the
    // number of pages before they index it.
    return pages;
}

// A template being written: bands stacked from the top of the page, elements placed in them.
struct TModele
{
    TEnregHeader Header = TEnregHeader::Nouveau();
    TListeBandes Bandes;
    // This vector owns the bands as well as the elements. Bandes and the bands' child lists hold
    // plain pointers to the same objects, so they must not be asked to destroy them.
    std::vector<std::unique_ptr<TCComposant>> Elements;

    template<class T = TCBande>
    T *Bande(TTypeBande Type, int Hauteur)
    {
        auto *bande = new T;
        // The kind comes before the rectangle because SetTypeBande can put the kind's default
        // height in place; the other way round, a detail band asked at 24 would end up at 64.
        bande->SetTypeBande(Type);
        bande->SetBoundsRect({0, 0, 748, Hauteur});
        Elements.emplace_back(bande);
        // The restacking asked here moves the band under the previous ones, whatever top it was
        // given. Bande->Top is right from then on, and Element() depends on it.
        Bandes.Ajoute(bande, true);
        return bande;
    }
    template<class T>
    T *Element(TCBande *Bande, int X, int Y, int L, int H, T *Composant)
    {
        // Y counts from the top of the band, X from the left of the page. In a first band stacked
        // at 20, an element asked at Y = 40 has its Top at 60. The band must not move afterwards,
        // as its elements would not follow.
        Composant->SetBoundsRect({X, Bande->Top + Y, X + L, Bande->Top + Y + H});
        Bande->ComposantsEnfants().Ajoute(Composant);
        Elements.emplace_back(Composant);
        return Composant;
    }
    TCLabel *Texte(TCBande *Bande, int X, int Y, const QString &Libelle)
    {
        auto *label = Element(Bande, X, Y, 200, 20, new TCLabel);
        label->Caption = Libelle;
        label->Font.Size = 10;
        return label;
    }
    template<class T = TCRubrique>
    T *Champ(TCBande *Bande, int X, int Y, const QString &Code)
    {
        // T defaults to a plain field and can be a calculation or a system field; the typed
        // pointer returned lets the test set what is particular to it, such as Formule.
        auto *champ = Element(Bande, X, Y, 200, 20, new T);
        champ->SetCode(Code);
        champ->TypeChamp = 0;
        champ->Font.Size = 10;
        return champ;
    }
    QString Enregistrer(const QString &Nom)
    {
        const QString fichier = Dossier() + u'/' + Nom;
        // The elements reach the file through their bands' child lists, so one that was not placed
        // with Element() would be missing from the template.
        EnregistrerModele(fichier, Header, Bandes, {});
        return fichier;
    }
};

// Adds to the test database of BaseEssai (base, its path chemin, Executer) what the engine's runs
// share: an output folder, a stamped print and an owner for the engines.
class MoteurTest : public BaseEssai
{
protected:
    QString Sortie(const QString &Nom) const { return Dossier() + u'/' + Nom; }
    // Prints a document source into Destination with the stamp "COPIE CONFORME" laid over every
    // page; the pages printed.
    int ImprimerTamponne(const QString &Source, const QString &Destination)
    {
        // The order of the calls counts: the source is loaded first, the stamp is then attached to
        // the loaded document, and the data source is prepared just before printing. NbPagesReel
        // has its value once Imprimer has returned.
        TImpressionMQT moteurImpression(&proprietaire);
        moteurImpression.SetFichierSource(Source);
        moteurImpression.FichierDestination = Destination;
        moteurImpression.Charger();
        auto *tampon = new TCTampon;
        tampon->Caption = u"COPIE CONFORME"_s;
        tampon->Font.Size = 20;
        tampon->SetBoundsRect({300, 500, 600, 540});
        // With false the stamp goes over the page's content, with true under it. It is not deleted
        // here, as an accepted stamp passes to the engine; its rectangle is in page coordinates.
        moteurImpression.AffilierTampon(tampon, false);
        moteurImpression.InitialiserSourceDeDonnees();
        moteurImpression.Imprimer();
        return moteurImpression.NbPagesReel;
    }

    // A multi-thread engine has a PDF device of its own, writing to its destination file.
    TComponent proprietaire;
};

// A rich-text file of N numbered lines.
QString TexteLong(const QString &Fichier, int Lignes)
{
    // The lines are numbered so that finding the last number in the PDF proves that the text was
    // printed to its end.
    QByteArray corps;
    for (int i = 1; i <= Lignes; ++i)
        corps += "Ligne de commentaire " + QByteArray::number(i) + "\\par ";
    QFile f(Fichier);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // \fs20 counts in half-points, so the text is in 10 points; the zones that hold it overflow
    // according to that size.
    f.write("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + corps + "}");
    // The bare name is returned because templates refer to the file that way: it is found beside
    // the template, both being written in Dossier().
    return QFileInfo(Fichier).fileName();
}

} // namespace

TEST_F(MoteurTest, APageBackgroundPrintsOnePagePerRecord)
{
    Executer(u"CREATE TABLE PERSONNE (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(30), HEURES INTEGER)"_s);
    Executer(
        u"INSERT INTO PERSONNE VALUES ('P1', 'Dupont', 10), ('P2', 'Martin', 20), ('P3', 'Durand', 30)"_s);
    TModele modele;
    modele.Header.TypeAcces = TTypeAcces::taNormal;
    modele.Header.Alias = chemin;
    modele.Header.Table = u"PERSONNE"_s;
    // The band takes the whole page, and with a table in the header the engine prints it again for
    // each record: three rows, three pages.
    TCBande *fond = modele.Bande(TTypeBande::tbFDP, 1078);
    modele.Texte(fond, 40, 40, u"Fiche individuelle"_s);
    modele.Champ(fond, 40, 80, u"NOM"_s);
    auto *heures = modele.Champ(fond, 40, 120, u"HEURES"_s);
    heures->Code = u"HEURES"_s;
    auto *double_ = modele.Champ<TCCalcul>(fond, 40, 160, u"DOUBLE"_s);
    // A formula names other fields by their code in brackets. With 10, 20 and 30 hours the pages
    // show 20, 40 and 60.
    double_->Formule = u"[HEURES]*2"_s;
    auto *rate = modele.Champ<TCCalcul>(fond, 40, 200, u"RATE"_s);
    // No field of the template and no column of the table is called ABSENT, which is what makes
    // this calculation fail.
    rate->Formule = u"[ABSENT]+1"_s;
    // Two fields that refer to each other.
    modele.Champ<TCCalcul>(fond, 40, 240, u"ALLER"_s)->Formule = u"[RETOUR]+1"_s;
    modele.Champ<TCCalcul>(fond, 40, 280, u"RETOUR"_s)->Formule = u"[ALLER]+1"_s;
    auto *page = modele.Champ<TCSysteme>(fond, 600, 1000, u"PAGE(L)"_s);
    page->Caption = u"[PAGE(L)]"_s;
    modele.Element(fond, 20, 20, 708, 1038, new TCShape);
    const QString fichier = modele.Enregistrer(u"fiche.mqt"_s);

    TImpressionMQT moteurImpression(&proprietaire);
    moteurImpression.SetFichierSource(fichier);
    moteurImpression.FichierDestination = Sortie(u"fiche.pdf"_s);
    moteurImpression.Charger();
    EXPECT_TRUE(moteurImpression.FDP());
    // The seven are the elements that have a code: NOM, HEURES, DOUBLE, RATE, ALLER, RETOUR and
    // PAGE(L). The label and the frame are left out.
    EXPECT_EQ(moteurImpression.ComposantsVivants().NbComposants(), 7);
    // The engine built its own elements from the file, so the pointer is taken again from its
    // list; changing the template's field would have no effect on the run.
    heures = static_cast<TCRubrique *>(moteurImpression.ComposantsVivants().Champ(u"HEURES"_s));
    ASSERT_NE(heures, nullptr);
    moteurImpression.InitialiserSourceDeDonnees();
    moteurImpression.Imprimer();
    EXPECT_EQ(moteurImpression.NbPagesReel, 3);
    EXPECT_TRUE(moteurImpression.Termine());
    const QStringList pages = PagesPDF(Sortie(u"fiche.pdf"_s));
    ASSERT_EQ(pages.size(), 3);
    // The names are in the order of insertion, which is also that of the key, so page i must show
    // record i and no other.
    const QString noms[] = {u"Dupont"_s, u"Martin"_s, u"Durand"_s};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(u"Fiche individuelle"_s));
        EXPECT_TRUE(pages[i].contains(noms[i])) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QString::number((i + 1) * 20))) << "the calculation of each record";
        // A failed calculation prints its marker and the run goes on; fields in a cycle print theirs.
        EXPECT_TRUE(pages[i].contains(u"#CALCUL"_s));
        // ALLER and RETOUR each need the other's value; both print the marker, hence two per page,
        // and the evaluation ends instead of going round for ever.
        EXPECT_EQ(pages[i].count(u"#CYCLE"_s), 2) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QString::number(i + 1)));
    }

    // Money fields shown with cents, then their design format back.
    heures->TypeChamp = heures->TypeChampOrg = 7;
    // TypeChamp and TypeChampOrg were both set to 7 above. The switch to cents changes the first
    // to 2, and going back takes the 7 kept in the second.
    moteurImpression.SetTypeChampsVivants(TTypeChampsVivants::tcvCts);
    EXPECT_EQ(heures->TypeChamp, 2);
    moteurImpression.SetTypeChampsVivants(TTypeChampsVivants::tcvOrigine);
    EXPECT_EQ(heures->TypeChamp, 7);

    // A background stamp goes under the band's texts; one outside every band stays the caller's.
    auto *filigrane = new TCTampon;
    filigrane->SetBoundsRect({100, 400, 600, 460});
    ASSERT_TRUE(moteurImpression.AffilierTampon(filigrane, true));
    const TListeComposants &enfants = moteurImpression.Bandes().LComposant(1)->ComposantsEnfants();
    // The children are drawn in the order of the list, so being under the texts means having a
    // lower position than every label. The loop leaves the stamp itself out of the comparison.
    const int position = enfants.RechercherComposant(filigrane);
    for (int i = 1; i <= enfants.NbComposants(); ++i)
        if (dynamic_cast<TCLabel *>(enfants.LComposant(i)) && i != position)
            EXPECT_GT(i, position) << "a text drawn before the stamp";
    TCTampon dehors;
    // The page band ends at 1098 and this stamp starts at 2000. The refusal must leave it alone,
    // since it lives on the stack and would otherwise be freed twice.
    dehors.SetBoundsRect({100, 2000, 200, 2040});
    EXPECT_FALSE(moteurImpression.AffilierTampon(&dehors, true));

    // The thumbnail: the first page of a run on diNeant, made once.
    moteurImpression.DestImp = TDestinationImpression::diNeant;
    // The loaded engine runs again without a new Charger: the destination is read at each run.
    moteurImpression.Imprimer();
    EXPECT_EQ(moteurImpression.BitMapEtiquette().size(), QSize(105, 148));
}

namespace {

// The catalogue of a PDF file as text: decrypted and without object streams, so that its keys read.
QString CataloguePDF(const QString &Fichier)
{
    const QString qdf = Fichier + u".qdf"_s;
    QProcess p;
    // The readable copy is written beside the PDF under the name with .qdf added, and a later call
    // for the same file replaces it.
    p.start(u"qpdf"_s, {u"--decrypt"_s, u"--qdf"_s, u"--object-streams=disable"_s, Fichier, qdf});
    EXPECT_TRUE(p.waitForFinished(30000));
    QFile f(qdf);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so binary streams in the file cannot upset the
    // positions searched below.
    const QString texte = QString::fromLatin1(f.readAll());
    const qsizetype debut = texte.indexOf(u"/Type /Catalog"_s);
    // An empty result means that no catalogue was found; callers that check for an absent key must
    // first check that the text is not empty.
    if (debut < 0)
        return {};
    // The catalogue's dictionary: from the object's start to its end.
    const qsizetype objet = texte.lastIndexOf(u" obj"_s, debut);
    // The search goes backwards from the type to the object's header. The space in " obj" matters:
    // without it the search could stop at an "endobj" of an earlier object.
    return texte.mid(objet, texte.indexOf(u"endobj"_s, debut) - objet);
}

} // namespace

// The labels read in the installation's dictionary in the language and context asked, and the PDF file
// opens as the engine's modes say.
TEST_F(MoteurTest, LabelsAreTranslatedAndThePdfOpensAsAsked)
{
    ASSERT_TRUE(QELLangue::ChargerDictionnaire(CheminEssai("COMMON_DIR") + u"/langues/dictionnaire.csv"_s));
    // The dictionary is shared by the whole process. The guard removes it even when an ASSERT
    // leaves the test early, so that later tests print their labels as written.
    const auto oublier = qScopeGuard([] { QELLangue::DefinirSourceDictionnaire(std::nullopt); });
    TModele modele;
    TCBande *fond = modele.Bande(TTypeBande::tbFDP, 1078);
    modele.Texte(fond, 40, 40, u"Net à payer"_s);
    modele.Texte(fond, 40, 80, u"Mot sans traduction"_s);
    const QString fichier = modele.Enregistrer(u"traduit.mqt"_s);

    struct TCas
    {
        std::uint8_t Langue;
        QString Contexte;
        QStringList Attendus;
    };
    // Language 1 in the context "Modeles" translates the known label and leaves the unknown one as
    // it is. Language 0, or a context without this label, gives the template's own text back, not
    // an empty label.
    for (const TCas &cas :
         {TCas{1, u"Modeles"_s, {u"Net pay"_s, u"Mot sans traduction"_s}},
          TCas{0, u"Modeles"_s, {u"Net à payer"_s}}, TCas{1, u"Autre"_s, {u"Net à payer"_s}}}) {
        SCOPED_TRACE(cas.Contexte.toStdString() + std::to_string(cas.Langue));
        TImpressionMQT moteurImpression(&proprietaire);
        moteurImpression.SetFichierSource(fichier);
        moteurImpression.FichierDestination = Sortie(u"traduit.pdf"_s);
        moteurImpression.Langue = cas.Langue;
        moteurImpression.ContexteTraduction = cas.Contexte;
        // The modes are flags that add up, and each shows in one key of the catalogue: the
        // thumbnails in /PageMode, the two columns in /PageLayout, the page fit in /OpenAction.
        moteurImpression.PDFModes = mpdfVignettes | mpdfDeuxColonnes | mpdfAjusterPage;
        moteurImpression.Charger();
        // The template names no table, so the run goes straight from loading to printing, without
        // InitialiserSourceDeDonnees.
        moteurImpression.Imprimer();
        const QStringList pages = PagesPDF(Sortie(u"traduit.pdf"_s));
        ASSERT_EQ(pages.size(), 1);
        for (const QString &attendu : cas.Attendus)
            EXPECT_TRUE(pages[0].contains(attendu)) << pages[0].toStdString();
        const QString catalogue = CataloguePDF(Sortie(u"traduit.pdf"_s));
        EXPECT_TRUE(catalogue.contains(u"/PageMode /UseThumbs"_s)) << catalogue.toStdString();
        EXPECT_TRUE(catalogue.contains(u"/PageLayout /TwoColumnLeft"_s));
        // The action points at a page by its object number, which depends on how the file was
        // written; the pattern accepts any number and checks the /Fit.
        EXPECT_TRUE(
            QRegularExpression(u"/OpenAction \\[\\s*\\d+ 0 R\\s*/Fit\\s*\\]"_s).match(catalogue).hasMatch());
    }

    // Without modes the file opens as the writer makes it.
    TImpressionMQT simple(&proprietaire);
    simple.SetFichierSource(fichier);
    simple.FichierDestination = Sortie(u"simple.pdf"_s);
    simple.Charger();
    simple.Imprimer();
    const QString catalogue = CataloguePDF(Sortie(u"simple.pdf"_s));
    // Without this check, a catalogue that could not be read would satisfy the two absences below.
    EXPECT_FALSE(catalogue.isEmpty());
    EXPECT_FALSE(catalogue.contains(u"/PageLayout"_s));
    EXPECT_FALSE(catalogue.contains(u"/OpenAction"_s));
}

TEST_F(MoteurTest, ACommentPageBackgroundTakesAsManyPagesAsItsText)
{
    TModele modele;
    // In this mode the text drives the run: the page band is printed again until the comment zone
    // has nothing left to show.
    modele.Header.TypeAcces = TTypeAcces::taCommentaire;
    TCBande *fond = modele.Bande(TTypeBande::tbFDP, 1078);
    modele.Texte(fond, 40, 20, u"Conditions generales"_s);
    auto *zone = modele.Element(fond, 40, 60, 668, 300, new TCCommentaire);
    // Sixty lines of 10-point text need 600 points or more of height, far beyond what a zone of
    // 300 pixels holds, so the text has to continue on other pages.
    zone->Fichier = TexteLong(Sortie(u"conditions.rtf"_s), 60);
    const QString fichier = modele.Enregistrer(u"conditions.mqt"_s);
    TImpressionMQT moteurImpression(&proprietaire);
    moteurImpression.SetFichierSource(fichier);
    moteurImpression.FichierDestination = Sortie(u"conditions.pdf"_s);
    moteurImpression.Charger();
    moteurImpression.InitialiserSourceDeDonnees();
    moteurImpression.Imprimer();
    const QStringList pages = PagesPDF(Sortie(u"conditions.pdf"_s));
    // A minimum, not an exact count: the number of lines per page depends on the font's line
    // height. What is exact is the agreement between the engine's count and the file.
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(moteurImpression.NbPagesReel, pages.size());
    EXPECT_TRUE(pages.first().contains(u"Ligne de commentaire 1"_s));
    EXPECT_TRUE(pages.last().contains(u"Ligne de commentaire 60"_s));
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(u"Conditions generales"_s));

    // The current-record mode prints the band once, from the text's start; without comment zone the
    // comment mode is refused.
    moteurImpression.Header.TypeAcces = TTypeAcces::taEnreg;
    // The mode is changed on the loaded engine and read again by the run, which overwrites the
    // same PDF: one page is left where there were several.
    moteurImpression.Imprimer();
    EXPECT_EQ(PagesPDF(Sortie(u"conditions.pdf"_s)).size(), 1);
    TModele nu;
    nu.Header.TypeAcces = TTypeAcces::taCommentaire;
    nu.Texte(nu.Bande(TTypeBande::tbFDP, 1078), 40, 20, u"Sans zone"_s);
    TImpressionMQT sansZone(&proprietaire);
    sansZone.SetFichierSource(nu.Enregistrer(u"sanszone.mqt"_s));
    sansZone.FichierDestination = Sortie(u"sanszone.pdf"_s);
    sansZone.Charger();
    // A try block instead of EXPECT_THROW, so that the error's code can be read; ADD_FAILURE is
    // reached when nothing was thrown.
    try {
        sansZone.Imprimer();
        ADD_FAILURE() << "a comment page background without comment zone";
    } catch (const EMoteurImpression &e) {
        EXPECT_EQ(e.CodeErreur(), TCodeErreur::ceErreurFormatCommentaires);
    }
}

TEST_F(MoteurTest, ABandedListBreaksOnTwoLevelsWithTheirTotals)
{
    Executer(u"CREATE TABLE VENTES (REGION VARCHAR(10), VILLE VARCHAR(20), MONTANT INTEGER)"_s);
    // The rows are shuffled on purpose. The groups come out whole, and EST before OUEST, because
    // the engine sorts on the break fields; read as inserted, OUEST would open a group twice.
    Executer(u"INSERT INTO VENTES VALUES ('OUEST', 'NANTES', 1), ('EST', 'LYON', 10), ('EST', 'METZ', 5),"
             " ('OUEST', 'BREST', 7), ('EST', 'LYON', 20), ('OUEST', 'NANTES', 2)"_s);
    TModele modele;
    modele.Header.Alias = chemin;
    modele.Header.Table = u"VENTES"_s;
    TCBande *entete = modele.Bande(TTypeBande::tbHautDePage, 40);
    modele.Texte(entete, 20, 10, u"Ventes par region"_s);
    // The levels nest by their order on the page: the first opening band is the outer level, and
    // the closing bands come in the reverse order, town before region.
    auto *region = modele.Bande<TCRupture>(TTypeBande::tbDebutRupture, 30);
    region->Champ = u"REGION"_s;
    region->NouvellePage = true;
    modele.Champ(region, 20, 5, u"REGION"_s);
    auto *ville = modele.Bande<TCRupture>(TTypeBande::tbDebutRupture, 30);
    ville->Champ = u"VILLE"_s;
    modele.Champ(ville, 40, 5, u"VILLE"_s);
    TCBande *detail = modele.Bande(TTypeBande::tbDetail, 24);
    modele.Champ(detail, 300, 2, u"MONTANT"_s);
    TCBande *finVille = modele.Bande(TTypeBande::tbFinRupture, 30);
    modele.Texte(finVille, 40, 5, u"Total ville"_s);
    auto *totalVille = modele.Champ<TCCalcul>(finVille, 300, 5, u"TOTVILLE"_s);
    totalVille->Formule = u"[MONTANT]"_s;
    // Both totals have the same formula; the closing band that holds each one sets its range. LYON
    // gives 10 + 20 = 30, METZ 5, and EST 35, the town's sum starting afresh at each town while
    // the region's goes on.
    totalVille->TypeCalcul = tcSomme;
    TCBande *finRegion = modele.Bande(TTypeBande::tbFinRupture, 30);
    modele.Texte(finRegion, 20, 5, u"Total region"_s);
    auto *totalRegion = modele.Champ<TCCalcul>(finRegion, 300, 5, u"TOTREGION"_s);
    totalRegion->Formule = u"[MONTANT]"_s;
    totalRegion->TypeCalcul = tcSomme;
    TCBande *pied = modele.Bande(TTypeBande::tbBasDePage, 40);
    modele.Texte(pied, 20, 10, u"Pied de page"_s);
    const QString fichier = modele.Enregistrer(u"ventes.mqt"_s);

    TImpressionMQT moteurImpression(&proprietaire);
    moteurImpression.SetFichierSource(fichier);
    moteurImpression.FichierDestination = Sortie(u"ventes.pdf"_s);
    moteurImpression.Charger();
    // Two levels give four bands, an opening and a closing one for each.
    ASSERT_EQ(moteurImpression.ListeRuptures().NbComposants(), 4);
    // The region's closing band follows its opening one at position 2, although the page has the
    // town's bands between them. Tops are compared because the engine's bands are not the
    // template's objects.
    EXPECT_EQ(moteurImpression.ListeRuptures().LComposant(2)->Top, finRegion->Top);
    moteurImpression.InitialiserSourceDeDonnees();
    moteurImpression.Imprimer();
    const QStringList pages = PagesPDF(Sortie(u"ventes.pdf"_s));
    // Each region after the first starts on a new page.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(moteurImpression.NbPagesReel, 2);
    // Drops the blank lines and the column padding of pdftotext, so that the comparison bears on
    // the texts and their order and not on the spacing.
    auto lignes = [](const QString &Page) {
        QStringList l;
        for (const QString &ligne : Page.split(u'\n'))
            if (!ligne.trimmed().isEmpty())
                l << ligne.simplified();
        return l;
    };
    EXPECT_EQ(lignes(pages[0]),
              (QStringList{u"Ventes par region"_s, u"EST"_s, u"LYON"_s, u"10"_s, u"20"_s, u"Total ville 30"_s,
                           u"METZ"_s, u"5"_s, u"Total ville 5"_s, u"Total region 35"_s, u"Pied de page"_s}));
    EXPECT_EQ(lignes(pages[1]), (QStringList{u"Ventes par region"_s, u"OUEST"_s, u"BREST"_s, u"7"_s,
                                             u"Total ville 7"_s, u"NANTES"_s, u"1"_s, u"2"_s,
                                             u"Total ville 3"_s, u"Total region 10"_s, u"Pied de page"_s}));

    // A scope keeps the first level's group; its value is bound, not pasted into the statement.
    moteurImpression.SetPortee(u"OUEST' OR '1'='1;"_s);
    moteurImpression.Imprimer();
    // No region is equal to the whole of that text, so no group of EST may show; pasted into the
    // statement, the condition would be true for all the rows. One page comes out even so.
    EXPECT_EQ(PagesPDF(Sortie(u"ventes.pdf"_s)).size(), 1);
    EXPECT_FALSE(PagesPDF(Sortie(u"ventes.pdf"_s)).value(0).contains(u"EST"_s));
    moteurImpression.SetPortee(u"EST"_s);
    // The scope is applied by the run itself: neither Charger nor InitialiserSourceDeDonnees is
    // called again after SetPortee.
    moteurImpression.Imprimer();
    const QStringList est = PagesPDF(Sortie(u"ventes.pdf"_s));
    ASSERT_EQ(est.size(), 1);
    EXPECT_TRUE(est[0].contains(u"Total region"_s) && est[0].contains(u"35"_s));
    EXPECT_FALSE(est[0].contains(u"OUEST"_s));

    // A band hidden by the handler takes no space and is offered again next time; a closing text
    // longer than a page continues on new pages, each with its header and footer.
    moteurImpression.SurImprimerBande = [&](TCBande *Bande) {
        // The closing bands of the two levels share one kind, so the top tells them apart. The
        // template's pointer cannot be compared, as the handler receives the engine's own band.
        if (Bande->TypeBande() == TTypeBande::tbFinRupture && Bande->Top == finVille->Top)
            Bande->Masquer = true;
    };
    // The scope EST and the handler still hold for this run: the pages beyond the first come from
    // the 120 lines that follow the list, not from a second region.
    moteurImpression.ModifierFichierCommentaire(TexteLong(Sortie(u"cloture.rtf"_s), 120));
    moteurImpression.Imprimer();
    const QStringList cloture = PagesPDF(Sortie(u"ventes.pdf"_s));

    ASSERT_GE(cloture.size(), 2);
    EXPECT_FALSE(cloture.join(u'\f').contains(u"Total ville"_s));
    EXPECT_TRUE(cloture.last().contains(u"Ligne de commentaire 120"_s))
        << cloture.join(u"=====").toStdString();
    for (const QString &page : cloture)
        EXPECT_TRUE(page.contains(u"Ventes par region"_s) && page.contains(u"Pied de page"_s));
}

namespace {

// A report of a number of pages, each saying its number.
class TIQREssai : public TIntegrationQR
{
public:
    // With Enregistrer true the object enters the list of reports under the name given to the base
    // class, where an engine can find it; with false it is left to whoever creates it.
    TIQREssai(int Pages, bool Enregistrer)
        : TIntegrationQR(u"Essai"_s, Enregistrer)
        , FPages(Pages)
    {}
    QString NomClasse() const override { return u"TIQREssai"_s; }
    TRapport &QuickRep() override { return FRapport; }
    // Emptying the report first keeps a second run from adding its pages to those of the first.
    void Preparer() override { FRapport.Vider(); }
    // Text goes between CommencerPage and TerminerPage. Param is what follows the bar in the
    // source name. With FPages at 0 no page is recorded, which makes the empty report of the
    // tests.
    void Executer() override
    {
        for (int n = 1; n <= FPages; ++n) {
            FRapport.CommencerPage();
            FRapport.EcrireTexte(200, 200, QFont(u"Arial"_s, 12),
                                 u"Page de rapport %1 (%2)"_s.arg(n).arg(Param));
            FRapport.TerminerPage();
        }
    }
    // Counted so that the test can check that a run releases the report once, neither forgetting
    // it nor doing it twice.
    void Liberer() override { ++Liberations; }
    int Liberations = 0;

private:
    int FPages;
    TRapport FRapport{u"Rapport d'essai"_s};
};

} // namespace

TEST_F(MoteurTest, NamesFromTheTemplateReachTheStatementOnlyAsIdentifiers)
{
    Executer(u"CREATE TABLE VENTES (REGION VARCHAR(10), MONTANT INTEGER)"_s);
    Executer(u"INSERT INTO VENTES VALUES ('OUEST', 1), ('EST', 10)"_s);
    // Counts the rows directly in the database, without the engine: still finding two after each
    // refusal shows that no DELETE was run.
    const auto lignes = [this] {
        TQELQuery q;
        q.SetDataBase(&base);
        q.SetSQL(u"SELECT COUNT(*) AS N FROM VENTES"_s);
        q.Open();
        return q.FieldByName(u"N"_s)->AsInteger();
    };
    // The table and break field of a banded template (or the table of a page background), each
    // hostile in its own way; the engine refuses them before any statement is built.
    const struct
    {
        QString Table, Rupture;
    } cas[] = {
        {u"VENTES WHERE 0 = 1 --"_s, u"REGION"_s},        {u"VENTES; DELETE FROM VENTES"_s, u"REGION"_s},
        {u"VENTES"_s, u"REGION; DELETE FROM VENTES"_s},   {u"VENTES"_s, u"REGION /* */"_s},
        {u"VENTES"_s, u"(SELECT MONTANT FROM VENTES)"_s}, {u"VENTES"_s, u"`REGION`"_s},
        {u"VENTES; DELETE FROM VENTES"_s, QString()},
    };
    // The first six cases build a banded template, the last a page background. A name is refused
    // for its form and not for what it designates: even `REGION` between backquotes, a real
    // column, is turned down.
    for (const auto &c : cas) {
        SCOPED_TRACE(qPrintable(c.Table + u" / "_s + c.Rupture));
        TModele modele;
        modele.Header.Alias = chemin;
        modele.Header.Table = c.Table;
        if (c.Rupture.isEmpty()) {
            modele.Champ(modele.Bande(TTypeBande::tbFDP, 1078), 20, 20, u"REGION"_s);
        } else {
            // The smallest banded template around the break: header, opening band, detail, closing
            // band and footer, in the order of the page.
            modele.Bande(TTypeBande::tbHautDePage, 40);
            modele.Bande<TCRupture>(TTypeBande::tbDebutRupture, 30)->Champ = c.Rupture;
            modele.Champ(modele.Bande(TTypeBande::tbDetail, 24), 20, 2, u"MONTANT"_s);
            modele.Bande(TTypeBande::tbFinRupture, 30);
            modele.Bande(TTypeBande::tbBasDePage, 40);
        }
        TImpressionMQT moteurImpression(&proprietaire);
        moteurImpression.SetFichierSource(modele.Enregistrer(u"hostile.mqt"_s));
        moteurImpression.FichierDestination = Sortie(u"hostile.pdf"_s);
        moteurImpression.Charger();
        // The template loads normally with its two break bands, or none for the page background,
        // so the exception below comes from the check of the names and not from a file that failed
        // to load.
        EXPECT_EQ(moteurImpression.ListeRuptures().NbComposants(), c.Rupture.isEmpty() ? 0 : 2);
        EXPECT_THROW(moteurImpression.InitialiserSourceDeDonnees(), TQELDALException);
        EXPECT_EQ(lignes(), 2);
    }
}

TEST_F(MoteurTest, AReportClassPrintsItsRecordedPages)
{
    auto *essai = new TIQREssai(2, true);
    TImpressionMQT moteurImpression;
    // The star marks a report class instead of a file, and the bar separates its name from its
    // parameter: here the class "tiqressai" and the parameter "lot 7".
    moteurImpression.SetFichierSource(u"*tiqressai|lot 7"_s);
    moteurImpression.DestImp = TDestinationImpression::diPDF;
    // An engine made without an owner prints on the PDF device shared by the process, so the
    // output file is set on the device and not through FichierDestination.
    Peripheriques::PDF().FichierSortie = Sortie(u"rapport.pdf"_s);
    // Executer does the whole run, loading included: neither Charger nor Imprimer is called before
    // it.
    moteurImpression.Executer();
    EXPECT_EQ(moteurImpression.IQR(), essai) << "found whatever the letter case";
    EXPECT_EQ(essai->Param, u"lot 7"_s);
    EXPECT_EQ(essai->Liberations, 1);
    EXPECT_FALSE(moteurImpression.EtatVide());
    const QStringList pages = PagesPDF(Sortie(u"rapport.pdf"_s));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(u"Page de rapport 2 (lot 7)"_s)) << pages[1].toStdString();
    // The list is shared by the process; it is emptied so that the report registered above is not
    // found by the engines that follow.
    ListeIntegrationQR::Vider();

    // Not registered: a class of the factory map, owned by the engine; an empty report says so.
    EnregistrerClasseQR(u"TIQRVide"_s, [] { return std::make_unique<TIQREssai>(0, false); });
    TImpressionMQT vide;
    vide.SetFichierSource(u"*TIQRVide"_s);
    vide.DestImp = TDestinationImpression::diPDF;
    Peripheriques::PDF().FichierSortie = Sortie(u"vide.pdf"_s);
    vide.Executer();
    // An empty report still writes a PDF: one page with a sentence built on the report's title,
    // which the next check looks for.
    EXPECT_TRUE(vide.EtatVide());
    EXPECT_TRUE(PagesPDF(Sortie(u"vide.pdf"_s))
                    .value(0)
                    .contains(u"(Rapport d'essai : Aucune information à imprimer.)"_s));

    TImpressionMQT inconnu;
    inconnu.SetFichierSource(u"*TIQRInconnu"_s);
    // An unknown name fails at loading, before any device is opened for the output.
    EXPECT_THROW(inconnu.Charger(), EClassNotFound);
    // A multi-thread engine refuses report classes.
    TImpressionMQT parallele(&proprietaire);
    // The same name printed on the engine without owner above, so the refusal comes from the owner
    // given to the constructor and not from the class.
    parallele.SetFichierSource(u"*TIQRVide"_s);
    try {
        parallele.Charger();
        ADD_FAILURE() << "a report class on a multi-thread engine";
    } catch (const EMoteurImpression &e) {
        EXPECT_EQ(e.CodeErreur(), TCodeErreur::ceQRNonMultiThread);
    }
}

TEST_F(MoteurTest, APDFSourceKeepsItsTextUnderItsStamp)
{
    const QString source = Sortie(u"contrat.pdf"_s);
    {
        // The block ends before the source is read: the painter and then the writer are destroyed
        // there, which completes the file on disk.
        QPdfWriter writer(source);
        // At 72 dots per inch one unit is one point, so the texts are placed about 100 points from
        // the corner of the drawing area.
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont(u"Arial"_s, 14));
        painter.drawText(100, 100, u"Contrat de travail"_s);
        // The orientation applies from the next page on, so it is set before newPage: the first
        // page stays portrait, and the engine has to handle both in one file.
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.newPage();
        painter.drawText(100, 100, u"Annexe paysage"_s);
    }
    EXPECT_EQ(ImprimerTamponne(source, Sortie(u"contrat_tamponne.pdf"_s)), 2);
    const QStringList pages = PagesPDF(Sortie(u"contrat_tamponne.pdf"_s));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(u"Contrat de travail"_s)) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(u"Annexe paysage"_s)) << pages[1].toStdString();
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(u"COPIE CONFORME"_s));

    // A missing source fails with the engine's error, never a crash.
    TImpressionMQT absent(&proprietaire);
    absent.SetFichierSource(Sortie(u"absent.pdf"_s));
    absent.FichierDestination = Sortie(u"absent_sortie.pdf"_s);
    try {
        // Loading and printing share the block because the test does not fix which of the two
        // reports the missing file, just the error's code.
        absent.Charger();
        absent.Imprimer();
        ADD_FAILURE() << "a missing PDF printed";
    } catch (const EMoteurImpression &e) {
        EXPECT_EQ(e.CodeErreur(), TCodeErreur::ceOuvertureImpossible);
    }
}

// Word and Excel sources print as the PDF the real LibreOffice makes of them, stamp laid over.
TEST_F(MoteurTest, WordAndExcelSourcesPrintThroughLibreOffice)
{
    // A missing LibreOffice fails the test instead of skipping it, so an incomplete installation
    // does not pass unnoticed.
    ASSERT_FALSE(QELExcel::ProgrammeLibreOffice().isEmpty())
        << "LibreOffice is missing: scripts/install-deps installs it";
    const QString lettre = Sortie(u"lettre_source.docx"_s);
    const QString classeur = Sortie(u"budget_source.xlsx"_s);
    ASSERT_TRUE(DocumentsOffice::EcrireLettreWord(lettre));
    ASSERT_TRUE(DocumentsOffice::EcrireClasseurExcel(classeur));
    const struct
    {
        QString Source;
        QString Texte;
    } cas[] = {{lettre, QString::fromUtf16(DocumentsOffice::TexteLettre)},
               {classeur, QString::fromUtf16(DocumentsOffice::TexteClasseur)}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Source.toStdString());
        // The source's own extension stays in the name, as in lettre_source.docx.pdf, so the
        // result sits beside its source without replacing it.
        const QString sortie = c.Source + u".pdf"_s;
        EXPECT_EQ(ImprimerTamponne(c.Source, sortie), 1);
        const QStringList pages = PagesPDF(sortie);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(c.Texte)) << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains(u"COPIE CONFORME"_s));
    }
}

// A workbook whose template names a macro prints all the same: the macro cannot run here, the log
// says so, and the conversion recalculates the workbook, so that a formula prints what it gives and
// not the value last stored in the file.
TEST_F(MoteurTest, AWorkbookMacroThatCannotRunLeavesTheOutputRecalculated)
{
    ASSERT_FALSE(QELExcel::ProgrammeLibreOffice().isEmpty())
        << "LibreOffice is missing: scripts/install-deps installs it";
    ASSERT_TRUE(QELLog::CreerFichierLog(Dossier(), u"classeur_macro.rpt"_s, true));
    // The log is shared by the process; the guard moves it off this test's file even when an
    // assertion ends the test early.
    const auto fin = qScopeGuard([] { QELLog::CreerFichierLog(QString(), QString(), true); });
    const QString classeur = Sortie(u"budget_macro.xlsx"_s);
    // With true the workbook stores an outdated total next to its formula: TotalClasseurPerime is
    // what the file holds, TotalClasseur what the formula gives. The two checks on the page tell
    // them apart.
    ASSERT_TRUE(DocumentsOffice::EcrireClasseurExcel(classeur, true));
    TImpressionMQT moteur(&proprietaire);
    moteur.SetFichierSource(classeur);
    // The macro's name stops at the semicolon; the log message checked below quotes "MajTotaux"
    // without the rest.
    moteur.Macro = u"MajTotaux;2026"_s;
    moteur.FichierDestination = Sortie(u"budget_macro.pdf"_s);
    moteur.Charger();
    moteur.InitialiserSourceDeDonnees();
    // A macro that cannot run is a matter for the log, not an error of the run: an exception here
    // would deprive the user of the whole document.
    ASSERT_NO_THROW(moteur.Imprimer());
    const QStringList pages = PagesPDF(moteur.FichierDestination);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QString::number(DocumentsOffice::TotalClasseur))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QString::number(DocumentsOffice::TotalClasseurPerime)));
    QFile log(QELLog::ObtenirNomFichierErreurEnCours());
    // The expected message is cut at "non ex", just before an accented letter, so the check does
    // not depend on how the log encodes it.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll())
                    .contains(u"Macro \"MajTotaux\" du classeur budget_macro.xlsx non ex"_s));
}

TEST_F(MoteurTest, ThePrintLockIsReleasedOnEveryPath)
{
    // A rich-text model is never printed by the engine: the run fails inside the lock.
    TImpressionMQT lettre;
    // The file does not exist and need not: the .cmt extension is enough for the engine to refuse,
    // whatever the content.
    lettre.SetFichierSource(Sortie(u"lettre.cmt"_s));
    try {
        lettre.Imprimer();
        ADD_FAILURE() << "a rich-text model printed";
    } catch (const EMoteurImpression &e) {
        EXPECT_EQ(e.CodeErreur(), TCodeErreur::ceAutreErreur);
        EXPECT_TRUE(e.Message().contains(u"Etat \"cmt\" non imprimable directement !"_s));
    }
    // The run is marked as finished although it threw; code waiting for Termine would otherwise
    // wait without end.
    EXPECT_TRUE(lettre.Termine());

    bool libre = false;
    // The lock is tried from another thread because the same one would prove nothing: a recursive
    // mutex lets its holder in again, and on a plain one the attempt is undefined. The join makes
    // libre readable afterwards.
    std::thread([&] {
        libre = TImpressionMQT::VerrouImpression().try_lock();
        // A mutex must be released by the thread that took it, so a successful attempt is undone
        // here and not after the join.
        if (libre)
            TImpressionMQT::VerrouImpression().unlock();
    }).join();
    EXPECT_TRUE(libre);
}

TEST(ListeImpressionTest, TheListFreesItsEnginesOnlyWhenAsked)
{
    // Declared outside the block so that it outlives the list: if the list freed it, the stack
    // object would be destroyed twice.
    TImpressionMQT garde;
    bool libere = false;
    {
        TListeImpressionMQT liste;
        // The last argument says whether the list may free the engine: false for the one on the
        // stack, true for the one made with new below.
        liste.Ajouter(&garde, true, false);
        auto *moteur = new TImpressionMQT;
        // The engine's destruction is seen through a component it is told about.
        struct TTemoin : TComponent
        {
            bool *Libere;
            // A component tells those registered with it that it is going away by calling this
            // with opRemove, and the flag outside the block keeps the news.
            void Notification(TComponent *, TOperation Operation) override
            {
                *Libere = Operation == opRemove;
            }
        } observateur;
        observateur.Libere = &libere;
        // Registered before the engine enters the list, so that its destruction cannot go unseen.
        observateur.FreeNotification(moteur);
        liste.Ajouter(moteur, false, true);
        EXPECT_EQ(liste.NbSelectionnes(), 1);
        // This list counts from 0, unlike the lists of elements and bands: garde is at 0 and
        // position 1 is the engine made with new.
        liste.Supprimer(1, true);
        EXPECT_TRUE(libere);
        EXPECT_EQ(liste.Count(), 1);
    }
    // The list is gone, its remaining engine is not.
    EXPECT_EQ(garde.NbPages, 0);
}
