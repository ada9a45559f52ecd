#pragma once

class QPrinter;

// Printer settings carried from one printer object to another, so that a document prints on the
// printer and with the settings the user chose.
namespace QELImpression {

// Copies the printer (its name, for a native printer), the page layout, output format, paper source,
// duplex, colour mode, resolution, collation and copy count of PrinterSrc to PrinterDst. A failure is
// written to the log, shown as an error and raised again.
void TransfererParamImpression(const QPrinter &PrinterSrc, QPrinter &PrinterDst);

} // namespace QELImpression
