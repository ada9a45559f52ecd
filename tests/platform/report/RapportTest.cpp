#include "platform/report/Rapport.h"
#include "base/theme/TexteExportFilter.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/MiseEnPageTexte.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

struct TResultat
{
    int Code = -1;
    QString Sortie;
};

TResultat Lancer(const QString &Programme, const QStringList &Arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Programme, Arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QString TextePDF(const QString &Fichier, const QStringList &Options = {})
{
    return Lancer(u"pdftotext"_s, Options + QStringList{u"-layout"_s, Fichier, u"-"_s}).Sortie;
}

QString Fichier(const QString &Nom)
{
    return TestSupport::ProcessFolder() + u'/' + Nom;
}

// A4 as pdfinfo writes it, rounded or not.
const QString A4Portrait = u"59[56](\\.\\d+)? x 84[12](\\.\\d+)? pts"_s;
const QString A4Paysage = u"84[12](\\.\\d+)? x 59[56](\\.\\d+)? pts"_s;

QStringList Lignes(int Nombre, const QString &Prefixe = u"Ligne"_s)
{
    QStringList lignes;
    for (int i = 1; i <= Nombre; ++i)
        lignes.append(u"%1 %2"_s.arg(Prefixe).arg(i));
    return lignes;
}

class RapportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TParametresPDF reglages;
        reglages.MotDePasseProprietaire = u"KJRT"_s;
        ExportPDF::DefinirParametres(reglages);
    }
    void TearDown() override { ExportPDF::InitialiserParametres(); }
};

} // namespace

TEST_F(RapportTest, TextListBreaksPagesOnMarkerAndWhenFull)
{
    struct TCas
    {
        QStringList Lignes;
        int Pages;
    };
    const TCas cas[] = {
        {{}, 1},
        {{u"a"_s, u"  #SDP "_s, u"b"_s}, 2},
        {{u"a"_s, u"#SDP"_s}, 1},
        {Lignes(200), 0},
    };
    for (const TCas &c : cas) {
        TRapport rapport;
        MiseEnPageTexte::MettreEnPage(rapport, u"Titre"_s, c.Lignes);
        if (c.Pages > 0)
            EXPECT_EQ(rapport.NbPages(), c.Pages) << c.Lignes.join(u'|').toStdString();
        else
            EXPECT_GT(rapport.NbPages(), 2);
        EXPECT_FALSE(rapport.Texte().contains(u"#SDP"_s));
        for (int i = 0; i < rapport.NbPages(); ++i) {
            const QString page = rapport.Texte().split(u'\f').at(i);
            EXPECT_TRUE(page.startsWith(u"Titre\n"_s));
            EXPECT_TRUE(page.contains(u"Page - %1"_s.arg(i + 1)));
        }
    }
    // Every line of the long list is printed once, in order.
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, u"T"_s, Lignes(200));
    QStringList imprimees;
    for (const QString &ligne : rapport.Texte().split(QRegularExpression(u"[\n\f]"_s)))
        if (ligne.startsWith(u"Ligne "_s))
            imprimees.append(ligne);
    EXPECT_EQ(imprimees, Lignes(200));
}

TEST_F(RapportTest, LongLinesWrapWithoutLosingWords)
{
    QStringList mots;
    for (int i = 0; i < 80; ++i)
        mots.append(u"mot%1"_s.arg(i));
    const QString longue = mots.join(u' ');
    const QString sansBlanc(400, u'x');
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, u"T"_s, {longue, sansBlanc});
    const QList<TTexteRapport> &textes = rapport.Page(0).Textes;
    QStringList morceaux;
    QString x;
    for (const TTexteRapport &t : textes) {
        if (t.Texte.startsWith(u"mot"_s))
            morceaux.append(t.Texte);
        else if (t.Texte.startsWith(u'x'))
            x += t.Texte;
    }
    EXPECT_GT(morceaux.size(), 1);
    EXPECT_EQ(morceaux.join(u' '), longue);
    EXPECT_EQ(x, sansBlanc);
}

TEST_F(RapportTest, TextExportRebuildsLines)
{
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, u"Titre"_s, {u"un"_s, u"#SDP"_s, u"deux;trois"_s});
    const QString fichier = Fichier(u"export.csv"_s);
    TTexteExportFilter filtre(fichier);
    rapport.ExporterTexte(filtre);
    EXPECT_EQ(filtre.NbPages(), 2);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texte.contains(u"\"un\";\r\n"_s));
    EXPECT_TRUE(texte.contains(u"\"deux trois\";\r\n"_s));
}

TEST_F(RapportTest, PageImageFollowsZoom)
{
    TRapport rapport(u"T"_s, 2100, 2970);
    MiseEnPageTexte::MettreEnPage(rapport, u"T"_s, {u"x"_s});
    const QImage image = rapport.ImagePage(0, 50);
    EXPECT_NEAR(image.width(), 397, 1);
    EXPECT_NEAR(image.height(), 561, 1);
    // Something was drawn on the white page.
    EXPECT_FALSE(image.isNull());
    bool encre = false;
    for (int y = 0; y < image.height() && !encre; ++y)
        for (int x = 0; x < image.width() && !encre; ++x)
            encre = image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(encre);
    EXPECT_THROW(rapport.Page(1), ERangeError);
}

TEST_F(RapportTest, PrintsPageRangeOnPdfPrinter)
{
    TRapport rapport(u"Liste"_s, 2100, 2970);
    MiseEnPageTexte::MettreEnPage(rapport, u"Liste"_s, {u"p1"_s, u"#SDP"_s, u"p2"_s, u"#SDP"_s, u"p3"_s});
    int apres = 0;
    rapport.ApresImpression = [&apres] { ++apres; };
    const QString fichier = Fichier(u"impression.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fichier);
    ASSERT_TRUE(rapport.Imprimer(printer, 2, 3));
    EXPECT_EQ(apres, 1);
    const QString infos = Lancer(u"pdfinfo"_s, {fichier}).Sortie;
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Pages:\\s+2\\n"_s))) << infos.toStdString();
    EXPECT_TRUE(infos.contains(QRegularExpression(A4Portrait))) << infos.toStdString();
    const QString texte = TextePDF(fichier);
    EXPECT_FALSE(texte.contains(u"p1"_s));
    EXPECT_TRUE(texte.contains(u"p2"_s));
    EXPECT_TRUE(texte.contains(u"Page - 3"_s));
    // A range past the last page prints nothing.
    EXPECT_FALSE(rapport.Imprimer(printer, 4, 5));
}

TEST_F(RapportTest, PdfEncryptionFollowsPasswordAndSettings)
{
    TRapport rapport(u"Journal"_s, 2970, 2100);
    MiseEnPageTexte::MettreEnPage(rapport, u"Journal"_s, {u"Contenu secret"_s});

    struct TCas
    {
        QString Nom;
        bool Crypter;
        QString MotDePasse;
        QString Chiffrement; // what qpdf reports
        bool OuvertSansMotDePasse;
    };
    const TCas cas[] = {
        {u"reglages.pdf"_s, true, QString(), u"R = 2"_s, true},
        {u"sans.pdf"_s, false, QString(), u"File is not encrypted"_s, true},
        {u"motdepasse.pdf"_s, false, u" s3cret "_s, u"R = 4"_s, false},
    };
    for (const TCas &c : cas) {
        TParametresPDF reglages;
        reglages.CrypterFichier = c.Crypter;
        reglages.MotDePasseProprietaire = u"KJRT"_s;
        ExportPDF::DefinirParametres(reglages);
        const QString fichier = Fichier(c.Nom);
        ExportPDF::Exporter({&rapport}, fichier, ExportPDF::ParametresExport(c.MotDePasse));

        const TResultat sans = Lancer(u"qpdf"_s, {u"--check"_s, fichier});
        EXPECT_EQ(sans.Code == 0 || sans.Code == 3, c.OuvertSansMotDePasse) << sans.Sortie.toStdString();
        QStringList avec{u"--show-encryption"_s, fichier};
        if (!c.MotDePasse.isEmpty()) {
            EXPECT_TRUE(sans.Sortie.contains(u"invalid password"_s)) << sans.Sortie.toStdString();
            avec.prepend(u"--password=s3cret"_s);
            EXPECT_EQ(Lancer(u"qpdf"_s, {u"--password=s3cret"_s, u"--check"_s, fichier}).Code, 0);
        }
        const QString chiffrement = Lancer(u"qpdf"_s, avec).Sortie;
        EXPECT_TRUE(chiffrement.contains(c.Chiffrement)) << c.Nom.toStdString() << chiffrement.toStdString();
        const QStringList options =
            c.MotDePasse.isEmpty() ? QStringList() : QStringList{u"-upw"_s, u"s3cret"_s};
        EXPECT_TRUE(TextePDF(fichier, options).contains(u"Contenu secret"_s)) << c.Nom.toStdString();
        const QString infos = Lancer(u"pdfinfo"_s, options + QStringList{fichier}).Sortie;
        EXPECT_TRUE(infos.contains(QRegularExpression(A4Paysage))) << infos.toStdString();
        EXPECT_TRUE(infos.contains(QRegularExpression(u"Producer:\\s+QEL-GROUPE"_s))) << infos.toStdString();
    }
}

TEST_F(RapportTest, PdfOfSeveralReportsKeepsEachPaperSize)
{
    TRapport portrait(u"A"_s, 2100, 2970);
    TRapport paysage(u"B"_s, 2970, 2100);
    TRapport vide(u"C"_s);
    MiseEnPageTexte::MettreEnPage(portrait, u"A"_s, {u"un"_s});
    MiseEnPageTexte::MettreEnPage(paysage, u"B"_s, {u"deux"_s, u"#SDP"_s, u"trois"_s});
    const QString fichier = Fichier(u"liste.pdf"_s);
    ExportPDF::Exporter({&portrait, &vide, &paysage}, fichier, ExportPDF::ParametresExport(QString()));
    const QString infos = Lancer(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"3"_s, fichier}).Sortie;
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Pages:\\s+3\\n"_s))) << infos.toStdString();
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page\\s+1 size:\\s+"_s + A4Portrait)))
        << infos.toStdString();
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page\\s+2 size:\\s+"_s + A4Paysage)))
        << infos.toStdString();

    // Nothing to write: an error, and no file left behind.
    const QString rien = Fichier(u"rien.pdf"_s);
    EXPECT_THROW(ExportPDF::Exporter({&vide}, rien, ExportPDF::Parametres()), EExportPDF);
    EXPECT_FALSE(QFile::exists(rien));
    EXPECT_THROW(ExportPDF::Exporter({&portrait}, Fichier(u"absent/x.pdf"_s), ExportPDF::Parametres()),
                 EExportPDF);
}
