#pragma once

#include <QString>
#include <QStringList>

// Attributes of directory entries selected by a search (sets of these flags). Plain files are always
// selected; hidden ones (names beginning with "."), special ones and folders only when asked.
enum TAttributFichier {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x1FF
};

// Files: existence with masks, deletion by mask or extension, forbidden characters in names, reading,
// searching, write permission. Masks ("*.pdf") are matched without regard to case.
namespace QELFichier {

// With a "*" in the name, whether any entry of the folder matches it; otherwise whether the file
// exists (a folder does not count).
bool Existe(const QString &Fichier);
// The text file read as lines (ANSI code page) joined by CR LF, without trailing line break; empty for
// a missing file.
QString LireFichier(const QString &S);
// The text file's lines as a string list loads them: a byte-order mark gives the encoding, otherwise
// ANSI; CR, LF and CR LF end a line and a final line break adds no empty line. Raises EFOpenError
// when the file cannot be opened.
QStringList ChargerLignes(const QString &Fichier);
// Writes the text as a list of lines (ANSI code page, each line ended by CR LF; CR, LF and CR LF all
// end a line, a final line break adds no empty line), replacing the file whole: a failed write leaves
// the previous file as it was. With Prive the file is readable by its owner only. Raises EInOutError
// when the file cannot be written.
void EnregistrerLignes(const QString &Fichier, const QString &Texte, bool Prive = false);
// The same without raising: false, with the system's reason in Erreur, when the file cannot be
// written (for callers that report the failure in their own terms).
bool EcrireLignes(const QString &Fichier, const QString &Texte, bool Prive, QString &Erreur);
// The number of lines of a text file; 0 for a missing file.
int CompterNombreLignes(const QString &CheminFichier);
// Whether the file holds at least one non-ASCII sequence and is valid UTF-8 throughout.
bool EstFichierUTF8(const QString &Fichier);
// The path without its extension, folder kept.
QString ExtraireNomSansExtension(const QString &Fichier);
// Deletes the files of the folder matching the mask; then, when asked, removes the folder if it has
// become empty. Failures are not reported.
void SupprimerFichiers(const QString &Repertoire, const QString &Fichier, bool SuppRepEnCoursSiVide);
// Deletes the files of the folder having the extension (a leading "." is ignored); true when every
// deletion succeeded, also when nothing matched. Raises ERangeError for an empty extension.
bool SupprimerSelonExtension(const QString &Repertoire, const QString &Extension);
bool SupprimerSelonExtension(const QString &Repertoire, const QStringList &Extensions);
bool SupprimerSelonExtension(const QString &Repertoire, int Attributs, const QString &Extension);
bool SupprimerSelonExtension(const QString &Repertoire, int Attributs, const QStringList &Extensions);
// Adds the full path of every entry of the folder (no subfolders) matching the mask and attributes.
void Chercher(const QString &Repertoire, const QString &Fichiers, int Attributs, QStringList &Liste);
// The same for files only (read-only, hidden, special and archive).
void Chercher(const QString &Repertoire, const QString &Fichiers, QStringList &Liste);
// The same, then removes the paths whose extension (with its ".", compared in upper case) is listed.
void Chercher(const QString &Repertoire, const QString &Fichiers, QStringList &Liste,
              const QStringList &ExtNonAutorisees);
// Removes ":", "<", ">", "|", double quotes, "/", "\", "?", "*" and CR LF from a file name.
QString SupprimerCaracteresInterdit(const QString &FileName);
// Replaces "\", "/", ":", "*", "?", double quotes, "<", ">" and "|" by the replacement text.
QString RemplacerCaracteresInterdit(const QString &Fichier, const QString &CaractereRemplacement);
// Whether the program may write into the folder (a probe file "Fichier.qel" is created and deleted);
// true when the folder does not exist.
bool AutoriserEcritureRepertoire(const QString &Chemin);

} // namespace QELFichier
