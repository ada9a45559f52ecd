/*
 * Checks the Excel helpers through their return values, their log lines and the files they leave.
 * The fixture gives each test a log and a small workbook in CSV form. The conversion tests control
 * which LibreOffice is found by changing the program path: none at all, a shell script that checks
 * its arguments, or the one installed. The add-in and name tests work on a TExcelApplication
 * object and need no office program.
 */
#include "platform/office/QELExcel.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "tests/support/Fichiers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

class QELExcelTest : public ::testing::Test
{
protected:
    // The workbook is written again before each test. Being plain text, it needs no spreadsheet
    // program to create it.
    void SetUp() override
    {
        ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"excel.rpt"_s, true));
        FDossier = TestSupport::ProcessFolder() + u"/excel"_s;
        QDir().mkpath(FDossier);
        FClasseur = FDossier + u"/Budget.csv"_s;
        QFile f(FClasseur);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Poste;Montant\nLoyer;1200\n");
    }
    // An unreadable log gives an empty string, which makes the checks for an expected line fail.
    static QString Log()
    {
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString FDossier;
    QString FClasseur;
};

} // namespace

// The add-in is reported absent with -1. Activation answers true although the log records that
// neither the installation nor the COM registration could be done, so the log is what tells the
// difference.
TEST_F(QELExcelTest, AddInAndRegistrationAnswerWithTheirLogLines)
{
    TExcelApplication excel;
    EXPECT_EQ(QELExcel::ExcelMacroComplInstalle(excel, u"QELMacro.xla"_s), -1);
    EXPECT_TRUE(
        QELExcel::ExcelActiverMacroCompl(excel, u"/opt/qel/QELMacro.xla"_s, u"/opt/qel/QELMacro.exe"_s));
    const QString log = Log();
    EXPECT_TRUE(log.contains(u"Erreur lors de l'installation du complément /opt/qel/QELMacro.xla : "_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"Enregistrement du serveur COM /opt/qel/QELMacro.exe impossible"_s));
    QELExcel::ExcelDesinstallerComplement(excel, u"/opt/qel/QELMacro.xla"_s, u"/opt/qel/QELMacro.exe"_s);
    EXPECT_TRUE(Log().contains(u"Désinstallation du complément /opt/qel/QELMacro.xla"_s));
}

// The names are changed in place and keep their order. "Sheet1!Print_Area" loses its sheet prefix
// as it becomes French, while "print_area" is left alone because the comparison is case-sensitive.
TEST_F(QELExcelTest, PrintNamesBecomeFrench)
{
    TExcelApplication excel;
    excel.Names = {{u"Sheet1!Print_Area"_s}, {u"Print_Titles"_s}, {u"print_area"_s}, {u"Autre"_s}};
    QELExcel::ExcelRenommerPrintAreaTitles(excel);
    QStringList noms;
    for (const TExcelName &n : excel.Names)
        noms << n.Name;
    EXPECT_EQ(noms,
              (QStringList{u"Zone_d_impression"_s, u"Impression_des_titres"_s, u"print_area"_s, u"Autre"_s}));
}

TEST_F(QELExcelTest, WithoutLibreOfficeTheExportSaysItIsNotAvailable)
{
    // A PATH of an empty folder: the LibreOffice installed here is not found.
    const QString vide = FDossier + u"/sans"_s;
    QDir().mkpath(vide);
    // The changed PATH lasts as long as this object, so it has to stay in scope for the whole
    // test.
    const TestSupport::TPathSeul path(vide);
    ASSERT_TRUE(QELExcel::ProgrammeLibreOffice().isEmpty());
    EXPECT_TRUE(QELExcel::EnregistrerFichierExcelEnPdf(FClasseur).isEmpty());
    // The log line joins the workbook's path and the reason with a bar.
    EXPECT_TRUE(Log().contains(u"Erreur EnregistrerFichierExcelEnPdf: "_s + FClasseur + u"|"_s +
                               QELExcel::MessageNonDisponible()));

    QString montre;
    // Catches the message instead of showing it. The lambda holds a reference to the local montre,
    // so the hook is cleared before the test ends.
    Hooks::DefinirMessageOK([&montre](const QString &Texte, TMsgDlgType) { montre = Texte; });
    TExcelApplication excel;
    // An empty text selects the standard message; the call below passes its own, which must be
    // shown unchanged.
    EXPECT_FALSE(QELExcel::ExcelLancerConnexion(excel, QString()));
    EXPECT_EQ(montre, QELExcel::MessageNonDisponible());
    EXPECT_FALSE(QELExcel::ExcelLancerConnexion(excel, u"Excel absent"_s));
    EXPECT_EQ(montre, u"Excel absent"_s);
    Hooks::DefinirMessageOK({});
}

TEST_F(QELExcelTest, ConversionArgumentsNameTheDocumentByItsAbsolutePath)
{
    // A document named like an option stays a file name; a profile of its own, headless.
    const QString courant = QDir::currentPath();
    // The relative name "-o.xlsx" gets the current folder in front, so the program cannot read it
    // as an option.
    EXPECT_EQ(
        QELExcel::ArgumentsConversion(u"/tmp/t/profil"_s, u"png"_s, u"/tmp/t"_s, u"-o.xlsx"_s),
        (QStringList{u"-env:UserInstallation=file:///tmp/t/profil"_s, u"--headless"_s, u"--norestore"_s,
                     u"--convert-to"_s, u"png"_s, u"--outdir"_s, u"/tmp/t"_s, courant + u"/-o.xlsx"_s}));
    // A path that is already absolute stays one argument, with its space and semicolon untouched
    // and no quoting added.
    EXPECT_EQ(QELExcel::ArgumentsConversion(u"/p"_s, u"fodt"_s, u"/d"_s, u"/a b/c;d.docx"_s).last(),
              u"/a b/c;d.docx"_s);
}

TEST_F(QELExcelTest, StandInOfficeGetsAnArgumentListAndReplacesAnOlderPdf)
{
    // A stand-in that checks it is run headless on the workbook, then writes the PDF where asked.
    const QString programmes = FDossier + u"/bin"_s;
    QDir().mkpath(programmes);
    // The script counts on the order checked in the test above: $1 is the profile, $2 to $6 are
    // the options, $7 the output folder and $8 the document. Any other order exits with 3. For
    // Budget.csv, basename and the removal of the extension give Budget.pdf.
    ASSERT_TRUE(TestSupport::EcrireProgramme(programmes + u"/soffice"_s, R"(#!/bin/sh
[ "$2" = "--headless" ] && [ "$4" = "--convert-to" ] && [ "$5" = "pdf" ] && [ "$6" = "--outdir" ] || exit 3
base=$(basename "$8"); printf 'PDF %s' "$8" > "$7/${base%.*}.pdf"
)"));
    TestSupport::TProgrammesEnTete entete;
    // Puts the script's folder ahead on the program path, so that this soffice is found before an
    // installed one.
    entete.Placer(programmes);
    const QString pdf = QELExcel::EnregistrerFichierExcelEnPdf(FClasseur);
    ASSERT_FALSE(pdf.isEmpty()) << Log().toStdString();
    EXPECT_EQ(QFileInfo(pdf).fileName(), u"Budget.pdf"_s);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The script writes the path it received into the PDF, which shows that the document arrived
    // whole and absolute.
    EXPECT_EQ(f.readAll(), "PDF " + FClasseur.toUtf8());
    f.close();
    // A second export replaces the first.
    EXPECT_EQ(QELExcel::EnregistrerFichierExcelEnPdf(FClasseur), pdf);
    // A failing conversion is logged with the workbook's name, and gives no file.
    ASSERT_TRUE(
        TestSupport::EcrireProgramme(programmes + u"/soffice"_s, "#!/bin/sh\necho cassé >&2; exit 1\n"));
    EXPECT_TRUE(QELExcel::EnregistrerFichierExcelEnPdf(FClasseur).isEmpty());
    // The PDF of the earlier export must be gone too, or a caller could take it for the result of
    // the failed one.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(Log().contains(u"Erreur EnregistrerFichierExcelEnPdf: "_s + FClasseur + u"|La conversion"_s));
}

// Runs the installed program on the CSV workbook. A missing LibreOffice fails the test instead of
// skipping it.
TEST_F(QELExcelTest, RealLibreOfficeConvertsAWorkbook)
{
    ASSERT_FALSE(QELExcel::ProgrammeLibreOffice().isEmpty())
        << "LibreOffice is missing: scripts/install-deps";
    const QString pdf = QELExcel::EnregistrerFichierExcelEnPdf(FClasseur);
    ASSERT_FALSE(pdf.isEmpty()) << Log().toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with this signature; the rest depends on the converter and is not
    // compared.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}
