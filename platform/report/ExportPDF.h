#pragma once

#include "base/Exception.h"

#include <QFlags>
#include <QList>
#include <QString>

class TRapport;

// The strength of a PDF file's encryption.
enum TNiveauSecuritePDF { wpp40bit, wpp128bit };

// How a PDF file is written: what a reader may do, whether the file is encrypted and how, and the
// passwords. Without encryption the permissions and passwords are not applied.
struct TParametresPDF
{
    bool AutoriserImpression = true;
    bool AutoriserCopie = true;
    bool AutoriserFormulaires = true;
    bool CrypterFichier = true;
    bool PDFA = false;
    TNiveauSecuritePDF Securite = wpp40bit;
    bool CompresserFlux = true;
    QString MotDePasseProprietaire;
    // Needed to open the file; empty opens it freely.
    QString MotDePasseUtilisateur;
    QString Producteur = QStringLiteral("QEL-GROUPE");
};

QEL_DECLARE_EXCEPTION(EExportPDF, Exception);

// How a reader presents a PDF file when it opens it, written into the file's catalogue: what shows
// beside the pages (page mode), how the pages are laid out, and the zoom of the first page. Where two
// options of one kind are given, the first listed wins. Text placing and clipping are the PDF
// writer's own and take no option here.
enum TModePDF : quint16 {
    mpdfSignets = 0x0001,        // the outline shown
    mpdfVignettes = 0x0002,      // the page thumbnails shown
    mpdfPleinEcran = 0x0004,     // full screen
    mpdfUnePage = 0x0008,        // one page at a time
    mpdfUneColonne = 0x0010,     // pages in one column
    mpdfDeuxColonnes = 0x0020,   // pages two by two, odd pages on the left
    mpdfAjusterLargeur = 0x0040, // the first page fitted to the window's width
    mpdfAjusterPage = 0x0080,    // the first page fitted whole in the window
};
Q_DECLARE_FLAGS(TModesPDF, TModePDF)
Q_DECLARE_OPERATORS_FOR_FLAGS(TModesPDF)

// A bookmark: a named destination at a point of a page (from 0; points from the page's top-left
// corner) and a first-level outline entry of that name.
struct TSignetPDF
{
    QString Nom;
    int Page = 0;
    double X = 0;
    double Y = 0;
};

// A page of another PDF file laid under a page of the document, so that it stays vector: its
// crop box scaled into a zone given in points from the page's top-left corner.
struct TFondPagePDF
{
    int Page = 0;
    QString Fichier;
    // From 0.
    int PageSource = 0;
    double X = 0;
    double Y = 0;
    double Largeur = 0;
    double Hauteur = 0;
};

// PDF export of paged reports: pages drawn by Qt's PDF writer, then encryption, permissions and the
// document information applied by libqpdf in this process, so that no password ever reaches a command
// line or a log.
namespace ExportPDF {

// The process-wide settings every PDF export applies: printing, copying and form filling allowed,
// the file encrypted at 40 bits unless "/CRYPTER-" is given, PDF/A off, stream compression off with
// "/COMPRESSPDF-", and the owner password read from the machine setting "MotDePasseProprietairePDF"
// of "Software\VIMEL-TURSK\Global"; when the installation sets none, a random one drawn at each
// reading (so for the whole run). Read at the first call.
const TParametresPDF &Parametres();
// Reads the settings again (after the launch parameters changed); tests set their own.
void InitialiserParametres();
void DefinirParametres(const TParametresPDF &Parametres);

// The settings of one export under the user's password (trimmed): with a password the file is
// always encrypted, at 128 bits and without PDF/A; without one the process settings hold.
TParametresPDF ParametresExport(const QString &MotDePasse);

// Writes the reports' pages, in order, as one PDF file, each page of its report's paper size; runs
// each report's ApresImpression afterwards. The file appears whole or not at all. Raises EExportPDF
// when a report has no page to write or the file cannot be written.
void Exporter(const QList<const TRapport *> &Rapports, const QString &Fichier,
              const TParametresPDF &Parametres);

// Rewrites a file drawn by Qt's PDF writer into Fichier (whole or not at all) with the document
// information, the compression choice, the encryption, the bookmarks and the source pages laid under
// its pages; with bookmarks the reader opens with the outline shown, unless Modes says how it opens.
// Raises EExportPDF (also for a source that cannot be read).
void FinaliserFichier(const QString &FichierQt, const QString &Fichier, const TParametresPDF &Parametres,
                      const QList<TSignetPDF> &Signets = {}, const QList<TFondPagePDF> &Fonds = {},
                      TModesPDF Modes = {});

} // namespace ExportPDF
