#pragma once

// Helpers for tests of the files the program writes and of the programs it starts.
#include <QByteArray>
#include <QString>

namespace TestSupport {

// The text of a CSV file the program wrote: UTF-8 after its byte-order mark (a test failure when
// the mark is missing).
QString TexteCsv(const QByteArray &Octets);

// The text of a PDF file as poppler's pdftotext reads it, words with single spaces between them
// (cells may wrap); a text saying so when the tool fails. EnLignes reads it as laid out, each line of
// the page whole (a table's row in its order), rather than in the tool's reading order, which may take
// a table column by column.
QString TextePdf(const QString &Chemin, bool EnLignes = false);

// Makes a folder the whole PATH for the object's life, so that a program installed on the machine
// (LibreOffice...) is not found; the previous PATH comes back when the object goes.
class TPathSeul
{
public:
    explicit TPathSeul(const QString &Dossier);
    ~TPathSeul();
    TPathSeul(const TPathSeul &) = delete;
    TPathSeul &operator=(const TPathSeul &) = delete;

private:
    QByteArray FPath;
};

} // namespace TestSupport
