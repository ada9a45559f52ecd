#pragma once

#include "base/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>

QEL_DECLARE_EXCEPTION(EQELExcel, Exception);

// A defined name of the workbook the application works on ("Sheet1!Print_Area").
struct TExcelName
{
    QString Name;
};

// The spreadsheet application the program drives. Office automation does not exist here: the
// spreadsheet work that has an equivalent runs on LibreOffice, started headless with an argument list
// when it is installed ("soffice" or "libreoffice" on the PATH).
class TExcelApplication
{
public:
    // Finds LibreOffice; raises EQELExcel with a "not available" message when it is not installed.
    void Connect();
    bool Connecte() const { return !FProgramme.isEmpty(); }
    const QString &Programme() const { return FProgramme; }

    // The names of the workbook being worked on.
    QList<TExcelName> Names;
    // The workbook file being worked on; its pictures show the sheet it opens on.
    QString Classeur;

private:
    QString FProgramme;
};

// The program's dealings with the spreadsheet application: its add-in, the print names of a workbook,
// and workbooks saved as PDF. Errors are logged, never raised, except where said.
namespace QELExcel {

// The message given when LibreOffice is not installed.
QString MessageNonDisponible();
// LibreOffice's program found on the PATH ("soffice", then "libreoffice"); empty when absent.
QString ProgrammeLibreOffice();

// The add-in's index among the installed add-ins, from 1; -1 when absent. No add-in can be installed
// here: always -1.
int ExcelMacroComplInstalle(TExcelApplication &ExcelApplication, const QString &FichierXLA);
// Installs or refreshes the add-in. Neither the add-in nor its COM server can exist here: the
// server's registration and the installation are each logged as not possible (nothing is attempted
// in a packaged installation without "/INSTALLER_MACRO"), and the add-in stays missing. Returns
// whether it was missing before: always true.
bool ExcelActiverMacroCompl(TExcelApplication &ExcelApplication, const QString &FichierXLA,
                            const QString &FichierEXE);
// Removes the add-in and unregisters its COM server: nothing to remove here; logged.
void ExcelDesinstallerComplement(TExcelApplication &ExcelApplication, const QString &FichierXLA,
                                 const QString &FichierEXE);
// Renames the English print names to their French names, last name first: names holding
// "Print_Area" become "Zone_d_impression", then those holding "Print_Titles" become
// "Impression_des_titres".
void ExcelRenommerPrintAreaTitles(TExcelApplication &ExcelApplication);
// Saves the workbook as PDF in the private temporary folder under the workbook's name with ".pdf"
// (an older file of that name replaced), through LibreOffice run headless. Returns the PDF's path, or
// empty after logging "Erreur EnregistrerFichierExcelEnPdf: <workbook>|<message>" (LibreOffice not
// available included).
QString EnregistrerFichierExcelEnPdf(const QString &FichierExcel);
// Converts an Office document through LibreOffice run headless into Format ("pdf", "png": the first
// page as a picture), in the private temporary folder under the document's name with that extension
// (an older file replaced); a workbook's formulas are recalculated as it is loaded. Raises EQELExcel,
// with MessageNonDisponible() when LibreOffice is absent.
QString ConvertirDocument(const QString &Fichier, const QString &Format);
// The arguments LibreOffice is started with for that conversion: a user profile of its own in Profil,
// the result written into Dossier.
QStringList ArgumentsConversion(const QString &Profil, const QString &Format, const QString &Dossier,
                                const QString &Fichier);
// Connects the application; on failure shows MsgException (the error's own message when empty) as a
// warning and returns false.
bool ExcelLancerConnexion(TExcelApplication &ExcelApplication, const QString &MsgException);

} // namespace QELExcel
