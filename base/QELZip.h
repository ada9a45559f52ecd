#pragma once

#include "base/EncryptedZipFile.h"

#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

// Zip and gzip archives, optionally protected by a password. Writing operations raise their
// failures; reading operations report them through the message box and answer false or empty.
namespace QELZip {

QString GetZipExtension();
QString AjouterExtensionZip(const QString &NomFichier);

// Writes a new archive holding the regular, non-hidden files that the entries of
// ListeFichiersArch designate (wildcards allowed in the file part), in order. With
// FichiersAExclure, a file whose path matches one of the masks is skipped and, when
// ArchiverRepertoire, the name in the archive keeps the entry's folder (less its root);
// without it, names are the bare file names. Raises Exception "Création de l'archive zip
// impossible !" or "Compression du fichier impossible !".
bool ArchiverFichiers(const QString &FichierZip, const QStringList &ListeFichiersArch,
                      const QString &MotDePasse, const QString &Commentaire, bool ArchiverRepertoire,
                      const std::optional<QStringList> &FichiersAExclure = std::nullopt,
                      const TZipProgressEvent &SurProgressionZipFile = TZipProgressEvent());
bool ArchiverFichier(const QString &FichierZip, const QString &FichierAArchiver, const QString &MotDePasse,
                     const QString &Commentaire, const QString &CheminRelatif, bool ArchiverRepertoire);

// Extracts every entry under CheminDecompression (created when missing), with the entries'
// folders when AvecArborescence. An archive holding an entry whose path would leave the folder,
// or whose path goes through a symbolic link already under the folder (a file's link included),
// or whose declared sizes pass Limites, is refused whole, before anything is written; an entry
// that passes Limites while it expands stops the extraction, and the files it wrote are removed.
bool ExtraireArchive(const QString &FichierZip, const QString &CheminDecompression, const QString &MotDePasse,
                     bool AvecArborescence, const TLimitesExtraction &Limites = {});
bool ExtraireArchiveEnMemoire(const QString &FichierZip, QIODevice *Stream, const QString &MotDePasse);

// True when the file begins with "PK"; raises EInOutError for a missing file.
bool EstFichierZip(const QString &Fichier);
QString RetournerNomFichierDansZip(const QString &FichierZip);
// Whether the archive is protected: true when its first entry is encrypted, whatever MotDePasse
// says (the password is not tried); false for a missing or unreadable file.
bool TesterMotDePasseZip(const QString &FichierZip, const QString &MotDePasse);

// A new archive NomFichierSource + Extension holding that file (deflated, no password).
void CompresserFichier(const QString &NomFichierSource, const QString &SourceEnregistrement,
                       const QString &Extension);
// The file compressed in gzip format into NomFichierDest (created or replaced).
void CompresserFichierGZIP(const QString &NomFichierSource, const QString &NomFichierDest);
// The bytes compressed as one gzip member (members put end to end read as their contents joined).
QByteArray CompresserOctetsGZIP(const QByteArray &Octets);
bool VerifierPresenceGZ(const QString &Archive);

// True when CheminFichier matches one of the file masks ("*" and "?", case ignored).
bool VerifierCorrespondanceDansMasques(const QString &CheminFichier, const QStringList &ListeMasques);

} // namespace QELZip
