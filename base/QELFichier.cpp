/*
 * Reads, writes, counts, searches and deletes files for callers that work with lines of text and
 * with masks. Searches and deletions by mask list the folder through Entrees, which returns bare
 * names, and Joindre puts the folder back before a path is used or handed out. Reading goes
 * through Lignes, so loading, joining and counting agree on what a line is, and EcrireLignes
 * splits by the same rule. No state is kept between calls.
 */
#include "base/QELFichier.h"

#include "base/CodePages.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace QELFichier {

namespace {

// faReadOnly and faArchive add nothing here, since plain files are selected whatever the flags;
// faAnyFile has the hidden, system and folder bits set and so brings in all three.
QDir::Filters Filtres(int attributs)
{
    QDir::Filters filtres = QDir::Files | QDir::NoDotAndDotDot;
    if (attributs & faHidden)
        filtres |= QDir::Hidden;
    if (attributs & faSysFile)
        filtres |= QDir::System;
    if (attributs & faDirectory)
        filtres |= QDir::Dirs;
    return filtres;
}

// The entries of the folder matching the mask, in name order.
QStringList Entrees(const QString &repertoire, const QString &masque, int attributs)
{
    // An empty folder means the current one; Joindre then leaves the name bare, so both stay
    // relative to the same place.
    QDir dossier(repertoire.isEmpty() ? u"."_s : repertoire);
    return dossier.entryList(QStringList{masque}, Filtres(attributs), QDir::Name | QDir::IgnoreCase);
}

QString Joindre(const QString &repertoire, const QString &nom)
{
    if (repertoire.isEmpty())
        return nom;
    return repertoire.endsWith(u'/') ? repertoire + nom : repertoire + u'/' + nom;
}

QStringList Lignes(QString texte)
{
    // CR LF must be reduced first: replacing the lone CR beforehand would turn each pair into two
    // breaks. An empty text splits into one empty piece, dropped below, and so has no lines.
    texte.replace(u"\r\n"_s, u"\n"_s);
    texte.replace(u'\r', u'\n');
    QStringList lignes = texte.split(u'\n');
    // A final line break ends the last line; it does not start another one.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

// A file that cannot be opened gives an empty list, just as an empty file does, so LireFichier and
// CompterNombreLignes cannot tell the two apart. Unlike ChargerLignes, it looks for no byte-order
// mark.
QStringList LireLignes(const QString &fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    return Lignes(CodePage::FromAnsi(f.readAll()));
}

} // namespace

QStringList ChargerLignes(const QString &Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Impossible d'ouvrir le fichier \"%1\". %2"_s.arg(Fichier, f.errorString()));
    const QByteArray octets = f.readAll();
    if (const std::optional<QStringConverter::Encoding> encodage =
            QStringConverter::encodingForData(octets)) {
        QStringDecoder decodeur(*encodage);
        return Lignes(decodeur(octets)); // the mark itself is dropped by the decoder
    }
    return Lignes(CodePage::FromAnsi(octets));
}

bool Existe(const QString &Fichier)
{
    // Only "*" switches to the mask search. faAnyFile lets a matching folder count there, whereas
    // the plain test below refuses folders.
    if (Fichier.contains(u'*')) {
        const QFileInfo info(Fichier);
        const QString dossier =
            Fichier.contains(u'/') ? Fichier.left(Fichier.lastIndexOf(u'/') + 1) : QString();
        return !Entrees(dossier, info.fileName(), faAnyFile).isEmpty();
    }
    const QFileInfo info(Fichier);
    return info.exists() && !info.isDir();
}

QString LireFichier(const QString &S)
{
    return LireLignes(S).join(u"\r\n"_s);
}

bool EcrireLignes(const QString &Fichier, const QString &Texte, bool Prive, QString &Erreur)
{
    // The pair comes first in the pattern so that CR LF is one break, not two.
    QStringList lignes = Texte.split(QRegularExpression(u"\r\n|\r|\n"_s));
    if (!lignes.isEmpty() && lignes.constLast().isEmpty())
        lignes.removeLast();
    QByteArray octets;
    for (const QString &ligne : std::as_const(lignes))
        octets += CodePage::ToAnsi(ligne) + "\r\n";
    if (Prive)
        return PrivateTemp::WritePrivateFile(Fichier, octets, &Erreur);
    QSaveFile fichier(Fichier);
    // The chain stops at the first failure, so commit, which puts the new content in place of the
    // old file, is reached only once every byte was written. Without commit, QSaveFile discards
    // its temporary file.
    const bool ok =
        fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() && fichier.commit();
    if (!ok)
        Erreur = fichier.errorString();
    return ok;
}

void EnregistrerLignes(const QString &Fichier, const QString &Texte, bool Prive)
{
    QString erreur;
    if (!EcrireLignes(Fichier, Texte, Prive, erreur))
        throw EInOutError(u"Impossible d'écrire le fichier \"%1\" : %2"_s.arg(Fichier, erreur));
}

int CompterNombreLignes(const QString &CheminFichier)
{
    return int(LireLignes(CheminFichier).size());
}

bool EstFichierUTF8(const QString &Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray octets = f.readAll();
    // Pure ASCII, an empty file included, is valid UTF-8 but proves nothing about the encoding,
    // hence false.
    const bool ascii = std::all_of(octets.begin(), octets.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return false;
    // Stateless makes a sequence cut short at the end of the file count as an error, instead of
    // being held for a next call.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens when the result becomes a QString, so this line must stay before
    // hasError although the text itself is not used.
    const QString texte = decodeur(octets);
    return !decodeur.hasError();
}

QString ExtraireNomSansExtension(const QString &Fichier)
{
    // A dot before the last "/" belongs to a folder: in "/tmp/v1.2/note" the dot is at 7 and the
    // slash at 9, so the path is returned whole.
    const qsizetype point = Fichier.lastIndexOf(u'.');
    if (point < 0 || point < Fichier.lastIndexOf(u'/'))
        return Fichier;
    return Fichier.left(point);
}

void SupprimerFichiers(const QString &Repertoire, const QString &Fichier, bool SuppRepEnCoursSiVide)
{
    // Matching folders are listed too, but QFile::remove fails on them; they stay, and then keep
    // rmdir from removing the parent.
    for (const QString &nom : Entrees(Repertoire, Fichier, faAnyFile))
        QFile::remove(Joindre(Repertoire, nom));
    if (SuppRepEnCoursSiVide)
        QDir().rmdir(Repertoire); // refuses a folder that is not empty
}

bool SupprimerSelonExtension(const QString &Repertoire, const QString &Extension)
{
    return SupprimerSelonExtension(Repertoire, faAnyFile, Extension);
}

bool SupprimerSelonExtension(const QString &Repertoire, const QStringList &Extensions)
{
    return SupprimerSelonExtension(Repertoire, faAnyFile, Extensions);
}

bool SupprimerSelonExtension(const QString &Repertoire, int Attributs, const QString &Extension)
{
    if (Extension.isEmpty())
        throw ERangeError(u"Erreur de vérification d'étendue : extension vide"_s);
    const QString extension = Extension.startsWith(u'.') ? Extension.mid(1) : Extension;
    QString repertoire = Repertoire;
    // The size test keeps the root "/" from being emptied.
    while (repertoire.size() > 1 && repertoire.endsWith(u'/'))
        repertoire.chop(1);
    bool ok = true;
    for (const QString &nom : Entrees(repertoire, u"*."_s + extension, Attributs)) {
        const QString chemin = Joindre(repertoire, nom);
        // A folder is not a file: it stays, and the deletion counts as failed.
        if (QFileInfo(chemin).isDir() || !QFile::remove(chemin))
            ok = false;
    }
    return ok;
}

bool SupprimerSelonExtension(const QString &Repertoire, int Attributs, const QStringList &Extensions)
{
    bool ok = true;
    // The call stands left of && so that one failure does not stop the remaining extensions. An
    // empty list gives true.
    for (const QString &extension : Extensions)
        ok = SupprimerSelonExtension(Repertoire, Attributs, extension) && ok;
    return ok;
}

void Chercher(const QString &Repertoire, const QString &Fichiers, int Attributs, QStringList &Liste)
{
    // Liste is added to, not cleared, so several searches can be gathered in it.
    for (const QString &nom : Entrees(Repertoire, Fichiers, Attributs))
        Liste.append(Joindre(Repertoire, nom));
}

void Chercher(const QString &Repertoire, const QString &Fichiers, QStringList &Liste)
{
    Chercher(Repertoire, Fichiers, faReadOnly | faHidden | faSysFile | faArchive, Liste);
}

void Chercher(const QString &Repertoire, const QString &Fichiers, QStringList &Liste,
              const QStringList &ExtNonAutorisees)
{
    Chercher(Repertoire, Fichiers, Liste);
    QStringList refusees;
    for (const QString &extension : ExtNonAutorisees)
        refusees.append(extension.toUpper());
    // The extension starts at the last dot, which is included: "a.tar.gz" is compared as ".GZ", so
    // the list must hold ".gz", not "gz". A name without a dot is kept. Paths already in Liste
    // before the call are filtered too.
    Liste.removeIf([&refusees](const QString &chemin) {
        const QString nom = chemin.mid(chemin.lastIndexOf(u'/') + 1);
        const qsizetype point = nom.lastIndexOf(u'.');
        return point >= 0 && refusees.contains(nom.mid(point).toUpper());
    });
}

QString SupprimerCaracteresInterdit(const QString &FileName)
{
    QString nom = FileName;
    nom.remove(u"\r\n"_s);
    for (const QChar c : u":<>|\"/\\?*"_s)
        nom.remove(c);
    return nom;
}

QString RemplacerCaracteresInterdit(const QString &Fichier, const QString &CaractereRemplacement)
{
    QString nom = Fichier;
    for (const QChar c : u"\\/:*?\"<>|"_s)
        nom.replace(c, CaractereRemplacement);
    return nom;
}

bool AutoriserEcritureRepertoire(const QString &Chemin)
{
    if (!QFileInfo(Chemin).isDir())
        return true;
    const QString sonde = Joindre(Chemin, u"Fichier.qel"_s);
    const QByteArray natif = QFile::encodeName(sonde);
    // O_EXCL makes the creation fail when the name is taken, so the unlink below only removes a
    // file created here.
    int fd = ::open(natif.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return ::unlink(natif.constData()) == 0;
    }
    // errno must be read before another call can change it. EEXIST is the one failure that leaves
    // the question open.
    if (errno != EEXIST)
        return false;
    // A file of that name belongs to someone: test it for writing, and leave it in place.
    fd = ::open(natif.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace QELFichier
