#pragma once

#include "base/theme/ExportFilter.h"

#include <QByteArray>
#include <QList>

// A text of the page being exported, at its position.
struct TTexteExport
{
    QString Texte;
    double X = 0;
    double Y = 0;
};

// Exports a report as text: each page becomes lines of ';'-separated quoted fields, the lines
// rebuilt from the texts' positions (texts within 6 units of height share a line, left to right).
// The file is written in the ANSI code page with CR LF line ends, and appears whole at Finish.
class TTexteExportFilter : public TExportFilter
{
public:
    explicit TTexteExportFilter(const QString &FileName);
    ~TTexteExportFilter() override;

    // Raises EFCreateError when the file's folder does not exist.
    void Start(int PaperWidth, int PaperHeight, const QFont &Font) override;
    void NewPage() override;
    // Non-breaking spaces, "ÿ" and ";" become blanks, so that the separators stay unambiguous.
    void TextOut(double X, double Y, const QFont &Font, const QColor &BGColor, Qt::Alignment Alignment,
                 const QString &Text) override;
    void EndPage() override;
    // Writes the file out, private to the user (mode 0600) from its creation, replacing any file of
    // that name whole; raises EInOutError when that fails (an existing file is then untouched).
    void Finish() override;

    int NbPages() const { return FNbPages; }

private:
    void Ecrire(const QString &texte);

    QList<TTexteExport> ListeTextes;
    QByteArray FContenu;
    bool FOuvert = false;
    int FNbPages = 0;
};
