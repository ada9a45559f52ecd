/*
 * Documents are converted by a headless LibreOffice that works in a throwaway folder, and add-in
 * requests are answered with log lines. ConvertirDocument carries the conversion: it finds the
 * program through TExcelApplication::Connect, has PreparerProfil write the settings, runs the
 * process and moves the result out, raising EQELExcel when one of these steps fails.
 * EnregistrerFichierExcelEnPdf and ExcelLancerConnexion turn errors into a log line or a warning
 * box. The order is fixed: the profile must exist before the program starts, and the result must
 * be moved before the throwaway folder is deleted.
 */
#include "platform/office/QELExcel.h"

#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QELSysteme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A conversion of a large workbook can take a while; a hung office suite must not hold the caller.
constexpr int kDelaiConversion = 180000;

// The conversion's own profile, made before LibreOffice starts on it: workbooks are recalculated
// when they are loaded, whatever program saved them, so that the PDF shows what the formulas give
// and not the values last stored in the file (the recalculation a workbook's own macros would have
// run before printing).
bool PreparerProfil(const QString &Profil)
{
    if (!QDir().mkpath(Profil + u"/user"_s))
        return false;
    QFile f(Profil + u"/user/registrymodifications.xcu"_s);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Two modes are set because LibreOffice keeps one for OOXML workbooks and another for ODF
    // ones.
    QByteArray xcu = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     "\n"
                     R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" )"
                     R"(xmlns:xs="http://www.w3.org/2001/XMLSchema" )"
                     R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
                     "\n";
    // 0: always recalculate.
    for (const char *mode : {"OOXMLRecalcMode", "ODFRecalcMode"})
        xcu += QByteArray(R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name=")") +
               mode + R"(" oor:op="fuse"><value>0</value></prop></item>)" + "\n";
    xcu += "</oor:items>\n";
    // write() may only fill a buffer; flush() brings out a full disk here, before LibreOffice
    // reads a cut file.
    return f.write(xcu) == xcu.size() && f.flush();
}

QString MessageSansComplement()
{
    return u"les compléments et l'automatisation d'Excel n'existent pas sur ce système"_s;
}

} // namespace

void TExcelApplication::Connect()
{
    // Assigned before the test, so a failed call also clears a program found earlier and
    // Connecte() answers false.
    FProgramme = QELExcel::ProgrammeLibreOffice();
    if (FProgramme.isEmpty())
        throw EQELExcel(QELExcel::MessageNonDisponible());
}

namespace QELExcel {

QString MessageNonDisponible()
{
    return u"LibreOffice n'est pas disponible sur ce poste (programme soffice ou libreoffice introuvable)"_s;
}

QString ProgrammeLibreOffice()
{
    for (const QString &nom : {u"soffice"_s, u"libreoffice"_s}) {
        const QString programme = QStandardPaths::findExecutable(nom);
        if (!programme.isEmpty())
            return programme;
    }
    return QString();
}

int ExcelMacroComplInstalle(TExcelApplication &ExcelApplication, const QString &FichierXLA)
{
    Q_UNUSED(ExcelApplication);
    Q_UNUSED(FichierXLA);
    return -1;
}

bool ExcelActiverMacroCompl(TExcelApplication &ExcelApplication, const QString &FichierXLA,
                            const QString &FichierEXE)
{
    const bool nonInstalle =
        ExcelMacroComplInstalle(ExcelApplication, QFileInfo(FichierXLA).fileName()) == -1;
    // A packaged installation installs nothing unless asked to.
    if (QELSysteme::EstExecutionMSIX() && !QELParametre::Existe(u"/INSTALLER_MACRO"_s))
        return nonInstalle;
    // Without a server file there is nothing to register, and no line is logged for it.
    if (!FichierEXE.isEmpty())
        QELLog::Signaler(
            u"Enregistrement du serveur COM %1 impossible : %2"_s.arg(FichierEXE, MessageSansComplement()));
    if (nonInstalle)
        QELLog::Signaler(u"Erreur lors de l'installation du complément %1 : %2"_s.arg(
            FichierXLA, MessageSansComplement()));
    return nonInstalle;
}

void ExcelDesinstallerComplement(TExcelApplication &ExcelApplication, const QString &FichierXLA,
                                 const QString &FichierEXE)
{
    Q_UNUSED(ExcelApplication);
    QELLog::Signaler(u"Désinstallation du complément %1 (serveur %2) sans objet : %3"_s.arg(
        FichierXLA, FichierEXE, MessageSansComplement()));
}

void ExcelRenommerPrintAreaTitles(TExcelApplication &ExcelApplication)
{
    // The whole name is replaced, sheet prefix included: "Sheet1!Print_Area" becomes
    // "Zone_d_impression". A second run changes nothing, as the French names hold neither English
    // text.
    const auto renommer = [&ExcelApplication](const QString &Anglais, const QString &Francais) {
        for (qsizetype i = ExcelApplication.Names.size() - 1; i >= 0; --i)
            if (ExcelApplication.Names[i].Name.contains(Anglais, Qt::CaseSensitive))
                ExcelApplication.Names[i].Name = Francais;
    };
    renommer(u"Print_Area"_s, u"Zone_d_impression"_s);
    renommer(u"Print_Titles"_s, u"Impression_des_titres"_s);
}

// The profile must be given as a file URL. LibreOffice names the result itself, the document's
// base name plus the format's extension, in Dossier; ConvertirDocument looks for it under that
// name.
QStringList ArgumentsConversion(const QString &Profil, const QString &Format, const QString &Dossier,
                                const QString &Fichier)
{
    // An absolute path: a document named like an option ("-x.xlsx") stays a file name.
    return {u"-env:UserInstallation="_s + QUrl::fromLocalFile(Profil).toString(),
            u"--headless"_s,
            u"--norestore"_s,
            u"--convert-to"_s,
            Format,
            u"--outdir"_s,
            Dossier,
            QFileInfo(Fichier).absoluteFilePath()};
}

QString ConvertirDocument(const QString &Fichier, const QString &Format)
{
    TExcelApplication excel;
    excel.Connect();
    // Only the last extension goes: "ventes.v2.xlsx" in "pdf" gives "ventes.v2.pdf". Format serves
    // as the extension too, so it has to be a bare one, without a filter name.
    const QString cible =
        PrivateTemp::Folder() + u'/' + QFileInfo(Fichier).completeBaseName() + u'.' + Format;
    // QFile::rename() does not overwrite, so an older result has to go first; a failed conversion
    // then leaves no stale file to be taken for the new one.
    if (QFile::exists(cible) && !QFile::remove(cible))
        throw EQELExcel(u"Impossible de remplacer le fichier %1"_s.arg(cible));
    // The conversion writes into a folder of its own, with a profile of its own, so that a
    // LibreOffice the user has open neither takes the job nor sees its files.
    QTemporaryDir travail(PrivateTemp::Folder() + u"/excelpdf_XXXXXX"_s);
    if (!travail.isValid())
        throw EQELExcel(u"Dossier de travail impossible à créer : %1"_s.arg(travail.errorString()));
    if (!PreparerProfil(travail.filePath(u"profil"_s)))
        throw EQELExcel(u"Profil de conversion impossible à créer dans %1"_s.arg(travail.path()));
    QProcess process;
    // What the program writes to its error stream then shows up in the readAll() used for the
    // failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(excel.Programme(),
                  ArgumentsConversion(travail.filePath(u"profil"_s), Format, travail.path(), Fichier));
    if (!process.waitForStarted())
        throw EQELExcel(u"%1 ne démarre pas : %2"_s.arg(excel.Programme(), process.errorString()));
    // The caller's thread is blocked for up to three minutes. After kill() the second wait lets
    // the process end before its working folder is deleted.
    if (!process.waitForFinished(kDelaiConversion)) {
        process.kill();
        process.waitForFinished();
        throw EQELExcel(u"La conversion en %1 ne s'est pas terminée"_s.arg(Format.toUpper()));
    }
    const QString produit = travail.filePath(QFileInfo(Fichier).completeBaseName() + u'.' + Format);
    // An exit code of zero is not enough: the file must be there as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFile::exists(produit))
        throw EQELExcel(u"La conversion en %1 a échoué (code %2) : %3"_s.arg(Format.toUpper())
                            .arg(process.exitCode())
                            .arg(QString::fromLocal8Bit(process.readAll()).trimmed()));
    // Must run while travail exists, because its destructor deletes the folder with what is left
    // in it.
    if (!QFile::rename(produit, cible))
        throw EQELExcel(u"Impossible d'écrire le fichier %1"_s.arg(cible));
    PrivateTemp::RestrictFile(cible);
    return cible;
}

QString EnregistrerFichierExcelEnPdf(const QString &FichierExcel)
{
    // The error stops here: callers have to test the path for empty before using it.
    try {
        return ConvertirDocument(FichierExcel, u"pdf"_s);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Erreur EnregistrerFichierExcelEnPdf: "_s + FichierExcel + u'|' +
                         QString::fromUtf8(e.what()));
        return QString();
    }
}

bool ExcelLancerConnexion(TExcelApplication &ExcelApplication, const QString &MsgException)
{
    try {
        ExcelApplication.Connect();
        return true;
    } catch (const std::exception &e) {
        // A text given by the caller replaces the error's own, so the cause is then not shown.
        Hooks::MessageOK(MsgException.isEmpty() ? QString::fromUtf8(e.what()) : MsgException, mtWarning);
        return false;
    }
}

} // namespace QELExcel
