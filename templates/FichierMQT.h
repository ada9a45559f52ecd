#pragma once

#include "templates/Bandes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// How a page-background template meets its data.
enum class TTypeAcces : std::uint8_t { taNormal, taEnreg, taCommentaire };

// The header of a template file (1522 bytes after the five-byte prefix).
struct TEnregHeader
{
    TTypeAcces TypeAcces = TTypeAcces::taNormal;
    bool UtiliserMDP = false;
    QString NomEtat;      // 64
    QString Auteur;       // 64
    QString MDP;          // 64, scrambled
    QString Commentaires; // 255
    QString Alias;        // 255
    QString Table;        // 255
    QString CheminCom;    // 255
    QString FichierCom;   // 255
    QByteArray Filler = QByteArray(42, '\0');
    // 0 portrait, 1 landscape.
    std::uint8_t Orientation = 0;
    std::uint16_t TailleGrille = 0;

    // What the designer gives a new template.
    static TEnregHeader Nouveau();
};

inline constexpr int kTailleEntete = 1522;
inline constexpr int kTailleEnteteAncienne = 1523;
inline constexpr int kTaillePrefixe = 5;

// The document kinds the engine prints.
enum class TFormatEtat : std::uint8_t { feInconnu, feMQT, feExcel, feWord, fePDF, feCmt, feQuickRep };

bool EstFichierEtat(const QString &Fichier);
bool EstFichierExcel(const QString &Fichier);
bool EstFichierWord(const QString &Fichier);
bool EstFichierPDF(const QString &Fichier);
bool EstFichierCmt(const QString &Fichier);
bool EstClasseQR(const QString &Fichier);
// The kind of a file by its name: ".MQT" (and ".MQT" followed by anything), the Office, PDF and
// rich-text extensions, then a name starting with "*" (a registered report class).
TFormatEtat FormatFichier(const QString &Fichier);

// The format version of a file's first bytes, or -1 when they are not a template's.
int LireVersion(const QByteArray &Debut);
int LireVersion(QIODevice &Fichier);
// The header of that version from the stream (ceMauvaisFormat with Nom when the file ends first).
TEnregHeader LireEntete(int Version, TFluxMQT &Flux, const QString &Nom);
QByteArray OctetsEntete(const TEnregHeader &Header);
// The prefix with the current version, then the header.
void EcrireEnteteEtat(QIODevice &Fichier, const TEnregHeader &Header);

// Reads a template, or the one-page template that carries an Office or PDF document, with an optional
// style file, into band and element lists that its caller owns.
class TChargerMQT
{
public:
    QString Fichier;
    QString FichierStyle;
    TEnregHeader Header;
    TListeBandes *Bandes = nullptr;
    TListeComposants *Composants = nullptr;
    TImpressionMQT *ImpressionMQT = nullptr;

    void Charger();
    // One template file; with a style list, a style file read for Office document DocumentOffice.
    // True when none of its elements has a style anchor.
    bool ChargerFichier(const QString &NomFichier, TListeComposants *Style, const QString &DocumentOffice);
    void ChargerDocument();
    void AppliquerStyle(TListeComposants &Style);
    // Reads one record (type byte and block); ceFichierEndommage for anything wrong.
    TCComposant *CreerComposant(int Version, TFluxMQT &Flux);

private:
    // The file's bytes, a zip-compressed template extracted in the private temporary folder first; kept
    // for the next loads while a TLectureModelesUnique lives.
    QByteArray LireOctets(const QString &NomFichier);
    QByteArray LireOctetsDuDisque(const QString &NomFichier);
};

// While one lives on a thread, each template file is read from disk once (a compressed one extracted
// once) and its bytes reused by every load of the thread: a run that prints the same template for
// hundreds of documents into one file. A file changed during the run is read as it was at its first
// load; after the run, files are read anew.
class TLectureModelesUnique
{
public:
    TLectureModelesUnique();
    ~TLectureModelesUnique();
    TLectureModelesUnique(const TLectureModelesUnique &) = delete;
    TLectureModelesUnique &operator=(const TLectureModelesUnique &) = delete;

    // The bytes kept for that file in the thread's live run; null when no run or not read yet.
    static const QByteArray *Lus(const QString &NomFichier);
    static void Garder(const QString &NomFichier, const QByteArray &Octets);

private:
    QHash<QString, QByteArray> FOctets;
    TLectureModelesUnique *FPrecedente;
};

// Reads a template with its style file into the lists and gives its header.
TEnregHeader ChargerFichierEtat(const QString &Fichier, TListeBandes &Bandes, const QString &FichierStyle,
                                TListeComposants &Composants);
// Frees every band and element of a document once: the elements of the list, then the bands (their
// children lists hold the same elements).
void LibererModele(TListeBandes &Bandes, TListeComposants &Composants);

// The font of the style file's first text label anchored esCommentaire.
std::optional<TFont> FonteZoneCommentaire(const QString &FichierStyle);

struct TOptionsEnregistrement
{
    // Saved as a zip archive of the same name.
    bool Compresser = false;
    // Writes the ".idx" index beside a one-band template.
    bool Indexer = false;
    // Added to every side of every bound while written: -20 from the designer's sheet.
    int Decalage = 0;
};

// Writes the records: band by band, each band then its children but calculated fields and charts;
// then the calculated fields, then the charts. Data fields on a break band become display-only.
// The index lines of the records go to Index when given.
void EcrireModele(QIODevice &Sortie, const TEnregHeader &Header, TListeBandes &Bandes, int Decalage,
                  QStringList *Index);
// Saves a template file (whole or not at all); ceEcritureImpossible or ceCompressionImpossible.
void EnregistrerModele(const QString &Fichier, const TEnregHeader &Header, TListeBandes &Bandes,
                       const TOptionsEnregistrement &Options);
// The index line of an element, empty for those that have none.
QString LigneIndex(const TCComposant &Composant);
