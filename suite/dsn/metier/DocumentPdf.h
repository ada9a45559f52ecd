#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A report of the report component: a title, header lines, then sections of text and tables, laid out
// on A4 pages by Qt's PDF writer (tables break across pages with their header repeated; long cells
// wrap). A table without rows says that the selection holds nothing.
class TDocumentPdf
{
public:
    explicit TDocumentPdf(const QString &Titre);

    void Ligne(const QString &Texte);
    void Section(const QString &Titre);
    void Paragraphe(const QString &Texte);
    // Droite: the columns aligned right (amounts and counts).
    void Tableau(const QStringList &Entetes, const QList<QStringList> &Lignes, const QList<int> &Droite = {});

    // The PDF document. Painting text needs the application's fonts: without a graphical application
    // object this raises instead of crashing.
    QByteArray Pdf() const;

    // Lays the document out, then creates Chemin exclusively (never through a link, never over an
    // existing file) and writes it; a file that could not be written whole is removed.
    void Enregistrer(const QString &Chemin) const;

private:
    enum TGenreBloc { gbLigne, gbSection, gbParagraphe, gbTableau };
    struct TBloc
    {
        TGenreBloc Genre;
        QString Texte;
        QStringList Entetes;
        QList<QStringList> Lignes;
        QList<int> Droite;
    };
    QString FTitre;
    QList<TBloc> FBlocs;
};

namespace EditionsPdf {

// The text every report prints for an empty selection.
inline constexpr const char16_t *AucuneDonnee = u"Aucune donnée pour cette sélection.";

// Writes Octets to a new file at Chemin: O_EXCL and O_NOFOLLOW, owner-only; removed again on failure.
void EcrireFichierExclusif(const QString &Chemin, const QByteArray &Octets);

} // namespace EditionsPdf
