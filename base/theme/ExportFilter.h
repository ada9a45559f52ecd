#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// What a paged report hands an export filter, page by page: the texts it prints with their
// positions (in the report's units). The report layer calls Start once, then for each page
// NewPage, TextOut for every text and EndPage, and Finish at the end.
class TExportFilter
{
public:
    explicit TExportFilter(const QString &FileName)
        : FFileName(FileName)
    {}
    virtual ~TExportFilter() = default;
    TExportFilter(const TExportFilter &) = delete;
    TExportFilter &operator=(const TExportFilter &) = delete;

    const QString &FileName() const { return FFileName; }

    virtual void Start(int PaperWidth, int PaperHeight, const QFont &Font) = 0;
    virtual void NewPage() = 0;
    virtual void TextOut(double X, double Y, const QFont &Font, const QColor &BGColor,
                         Qt::Alignment Alignment, const QString &Text) = 0;
    virtual void EndPage() = 0;
    virtual void Finish() = 0;

private:
    QString FFileName;
};
