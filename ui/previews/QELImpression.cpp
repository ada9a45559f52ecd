/*
 * Copies one QPrinter's settings onto another, one setter at a time. The output format goes first
 * because the later settings apply to the print engine that it selects. Nothing is undone on
 * failure: an exception midway leaves PrinterDst partly changed, so the caller that receives it
 * must not print with that object.
 */
#include "ui/previews/QELImpression.h"

#include "base/QELException.h"
#include "base/QELLog.h"
#include "ui/messages/QelMessageDlg.h"

#include <QPrinter>

#include <exception>

using namespace Qt::StringLiterals;

namespace QELImpression {

void TransfererParamImpression(const QPrinter &PrinterSrc, QPrinter &PrinterDst)
{
    QELLog::Ecrire(u"TransfererParamImpression"_s, QString());
    try {
        PrinterDst.setOutputFormat(PrinterSrc.outputFormat());
        // Setting a printer name can itself switch the output format, so the name is copied for a
        // native printer only.
        if (PrinterSrc.outputFormat() == QPrinter::NativeFormat)
            PrinterDst.setPrinterName(PrinterSrc.printerName());
        PrinterDst.setPageLayout(PrinterSrc.pageLayout());
        PrinterDst.setPaperSource(PrinterSrc.paperSource());
        PrinterDst.setDuplex(PrinterSrc.duplex());
        PrinterDst.setColorMode(PrinterSrc.colorMode());
        PrinterDst.setResolution(PrinterSrc.resolution());
        PrinterDst.setCollateCopies(PrinterSrc.collateCopies());
        PrinterDst.setCopyCount(PrinterSrc.copyCount());
    } catch (const std::exception &e) {
        const QString message = u"Erreur lors de la lecture des informations de l'imprimante ! "
                                u"(TransfererParamImpression : \""_s +
                                MessageException(e) + u"\")"_s;
        QELLog::Signaler(message);
        QelMessageDlg::Afficher(message, mtError, TMsgDlgButtons{mbOK}, 0, mrOk);
        throw;
    }
}

} // namespace QELImpression
