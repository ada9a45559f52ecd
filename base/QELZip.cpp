/*
 * Packs files into zip archives through TEncryptedZipFile, unpacks them under a chosen folder, and
 * produces gzip data by calling zlib directly. Packing splits each list entry into a folder and a
 * wildcard, then names and adds the files found. Extraction goes over the entries several times:
 * it checks the declared sizes, then computes and checks every target path, and only then writes
 * through ExtraireEntree. That order matters, because a refusal during the checks has no extracted
 * file to undo, whereas a failure while writing must delete the files already recorded.
 */
#include "base/QELZip.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "base/UtilsGeneraux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace QELZip {

namespace {

// Size of the input and output blocks, 1 MiB each, so memory use does not grow with the size of
// the file.
constexpr qint64 kTailleBlocGz = 1024 * 1024;

void Avertir(const QString &texte)
{
    Hooks::MessageOK(texte, mtWarning);
}

// Translates a file mask into a regular expression that must match the whole text: "a?.t*" becomes
// "a.\.t.*". Other characters are escaped, so a dot in a mask stands for a dot only. "*" also
// crosses "/", since the path is matched as one string.
QRegularExpression ExpressionMasque(const QString &masque)
{
    QString motif;
    for (QChar c : masque) {
        if (c == u'*')
            motif += u".*"_s;
        else if (c == u'?')
            motif += u'.';
        else
            motif += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(motif),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

// The folder part of an entry less its root ("/" or a drive and its separator), "/"-separated.
QString DossierSansRacine(QString dossier)
{
    // Separators are unified first because the expression looks for "/" alone: "C:\data\x\"
    // becomes "data/x/" and "/home/x/" becomes "home/x/".
    dossier.replace(u'\\', u'/');
    static const QRegularExpression racine(u"^([A-Za-z]:)?/+"_s);
    dossier.remove(racine);
    return dossier;
}

// Where an entry lands under the target folder, or empty when it would leave it (absolute name,
// drive, or ".." climbing out). Folder entries give the folder itself.
QString CheminCible(const QString &racine, const QString &nomEntree, bool avecArborescence)
{
    QString nom = nomEntree;
    nom.replace(u'\\', u'/');
    // Without folders only the last component counts: "a/b.txt" gives "b.txt". A folder entry such
    // as "a/" gives an empty name, which leads to the base itself and so to an empty result below.
    if (!avecArborescence)
        nom = nom.mid(nom.lastIndexOf(u'/') + 1);
    static const QRegularExpression lecteur(u"^[A-Za-z]:"_s);
    if (nom.startsWith(u'/') || lecteur.match(nom).hasMatch())
        return QString();
    const QString base = QDir::cleanPath(racine);
    // cleanPath resolves ".." before the comparison. Under "/d/out", "a/../b" becomes "/d/out/b"
    // and is accepted, while "../out2/x" becomes "/d/out2/x" and is refused. The "/" added to the
    // base in the test is what keeps "/d/out2" from passing as a path inside "/d/out".
    const QString cible = QDir::cleanPath(base + u'/' + nom);
    if (!cible.startsWith(base + u'/'))
        return QString();
    return cible;
}

// A folder inside the target, once symbolic links are followed.
bool DossierDans(const QString &dossier, const QString &racine)
{
    // canonicalFilePath is empty for a path that does not exist, so this must be called after the
    // folder has been created; an empty path fails the test.
    const QString reel = QFileInfo(dossier).canonicalFilePath();
    const QString base = QFileInfo(racine).canonicalFilePath();
    return !reel.isEmpty() && !base.isEmpty() && (reel == base || reel.startsWith(base + u'/'));
}

// The first link met on the way from the target folder down to Cible, the target itself
// included; empty when there is none. Writing through a link would land outside the folder, or
// overwrite the file it points to.
QString LienDansChemin(const QString &racine, const QString &cible)
{
    const QString base = QDir::cleanPath(racine);
    QString chemin = QDir::cleanPath(cible);
    // Climbs from the target towards the base, so the link returned is the one nearest the file.
    // The base itself is not tested. An empty target is shorter than the base and gives an empty
    // result at once.
    while (chemin.size() > base.size() && chemin.startsWith(base + u'/')) {
        if (QFileInfo(chemin).isSymLink())
            return chemin;
        chemin = QFileInfo(chemin).path();
    }
    return QString();
}

// Whether the first entry opens and reads through with the archive's password (check byte,
// inflate and CRC); true for an archive without entries.
bool PremiereEntreeLisible(TEncryptedZipFile &archive)
{
    if (archive.FileCount() == 0)
        return true;
    try {
        TPuitsZip puits;
        archive.Read(0, puits);
        return true;
    } catch (const Exception &) {
        // Any Exception counts as unreadable, whatever its cause, so the caller's password message
        // also covers an entry that fails for another reason.
        return false;
    }
}

void ExtraireEntree(TEncryptedZipFile &archive, int index, const QString &cible, const QString &racine)
{
    // Checked again just before writing: a link may have appeared since the archive was checked.
    if (const QString lien = LienDansChemin(racine, cible); !lien.isEmpty())
        throw EInOutError(u"Le chemin de décompression passe par le lien \"%1\""_s.arg(lien));
    const QString nom = archive.FileName(index);
    if (nom.endsWith(u'/') || nom.endsWith(u'\\')) {
        // The folder is checked after mkpath because DossierDans can resolve only existing paths.
        if (!QDir().mkpath(cible) || !DossierDans(cible, racine))
            throw EInOutError(u"Impossible de créer le répertoire \"%1\""_s.arg(cible));
        return;
    }
    // The parent folders are created here too, because an archive may hold "a/b.txt" without an
    // entry for "a/".
    const QString dossier = QFileInfo(cible).absolutePath();
    if (!QDir().mkpath(dossier) || !DossierDans(dossier, racine))
        throw EInOutError(u"Impossible de créer le répertoire \"%1\""_s.arg(dossier));
    // QSaveFile writes to a temporary file and puts it in place on commit. If Read throws, the
    // partial output is dropped and a file already at that path keeps its content.
    QSaveFile sortie(cible);
    if (!sortie.open(QIODevice::WriteOnly))
        throw EFCreateError(u"Impossible de créer le fichier %1 : %2"_s.arg(cible, sortie.errorString()));
    archive.Read(index, sortie);
    if (!sortie.commit())
        throw EInOutError(u"Ecriture du fichier %1 impossible : %2"_s.arg(cible, sortie.errorString()));
}

} // namespace

QString GetZipExtension()
{
    return u".zip"_s;
}

QString AjouterExtensionZip(const QString &NomFichier)
{
    return NomFichier + GetZipExtension();
}

bool ArchiverFichiers(const QString &FichierZip, const QStringList &ListeFichiersArch,
                      const QString &MotDePasse, const QString &Commentaire, bool ArchiverRepertoire,
                      const std::optional<QStringList> &FichiersAExclure,
                      const TZipProgressEvent &SurProgressionZipFile)
{
    TEncryptedZipFile archive(MotDePasse);
    archive.OnProgress = SurProgressionZipFile;
    try {
        archive.Open(FichierZip, zmWrite);
    } catch (const Exception &) {
        // The cause is replaced by a fixed message, the one that the header promises to callers.
        throw Exception(u"Création de l'archive zip impossible !"_s);
    }
    archive.SetComment(Commentaire);
    const QString dossierTemp = QELChemin::GetCheminTemp();
    try {
        for (const QString &entree : ListeFichiersArch) {
            const QString chemin = QString(entree).replace(u'\\', u'/');
            // Without a separator barre is -1, so the folder is empty and the mask is the whole
            // entry. "C:\data\*.txt" gives "C:/data/" and "*.txt".
            const qsizetype barre = chemin.lastIndexOf(u'/');
            const QString dossier = chemin.left(barre + 1);
            const QString masque = chemin.mid(barre + 1);
            const QDir repertoire(dossier.isEmpty() ? u"."_s : dossier);
            // An entry that matches no file adds nothing and raises nothing. Sorting by name makes
            // the order in the archive predictable.
            const QStringList trouves = repertoire.entryList({masque}, QDir::Files, QDir::Name);
            for (const QString &trouve : trouves) {
                QString nomArchive = trouve;
                if (FichiersAExclure) {
                    // The masks see the folder and the name together, so "*.tmp" excludes
                    // "d/a.tmp" but "a.tmp" alone does not.
                    if (VerifierCorrespondanceDansMasques(dossier + trouve, *FichiersAExclure))
                        continue;
                    // Files taken from the temporary folder keep their bare name, so that path
                    // does not show in the archive. The isEmpty test is needed because every
                    // string contains the empty string, which would otherwise strip the folder
                    // from all names.
                    if (ArchiverRepertoire && (dossierTemp.isEmpty() || !dossier.contains(dossierTemp)))
                        nomArchive = DossierSansRacine(dossier) + trouve;
                }
                archive.Add(repertoire.filePath(trouve), nomArchive, zcDeflate);
            }
        }
        // Closed inside the try, so a failure while finishing the archive gives the same message
        // as a failure while adding a file.
        archive.Close();
    } catch (const Exception &) {
        throw Exception(u"Compression du fichier impossible !"_s);
    }
    return true;
}

bool ArchiverFichier(const QString &FichierZip, const QString &FichierAArchiver, const QString &MotDePasse,
                     const QString &Commentaire, const QString &CheminRelatif, bool ArchiverRepertoire)
{
    Q_UNUSED(CheminRelatif);
    // No exclusion list is passed, so entries take bare file names. The path is still treated as a
    // mask, and wildcards in it can select several files.
    return ArchiverFichiers(FichierZip, {FichierAArchiver}, MotDePasse, Commentaire, ArchiverRepertoire);
}

bool ExtraireArchive(const QString &FichierZip, const QString &CheminDecompression, const QString &MotDePasse,
                     bool AvecArborescence, const TLimitesExtraction &Limites)
{
    if (!QFileInfo::exists(FichierZip)) {
        Avertir(u"Le fichier de compression \"%1\" n'existe pas !"_s.arg(FichierZip));
        return false;
    }
    if (!RepertoireExiste(CheminDecompression, false) && !QDir().mkpath(CheminDecompression)) {
        Avertir(u"Impossible de créer le répertoire de décompression \"%1\" !"_s.arg(CheminDecompression));
        return false;
    }
    if (!TEncryptedZipFile::IsValid(FichierZip)) {
        Avertir(u"Le fichier \"%1\" n'est pas une archive !"_s.arg(FichierZip));
        return false;
    }
    TEncryptedZipFile archive(MotDePasse);
    archive.Limites = Limites;
    try {
        archive.Open(FichierZip, zmRead);
    } catch (const Exception &) {
        Avertir(u"Le fichier \"%1\" n'est pas une archive !"_s.arg(FichierZip));
        return false;
    }
    // The sizes the entries declare, before anything is read or written.
    try {
        qint64 total = 0;
        for (int i = 0; i < archive.FileCount(); ++i) {
            // total holds the declared sizes of the preceding entries: with entries of 10, 20 and
            // 30 bytes, the third check receives 30.
            archive.VerifierTailleDeclaree(i, total);
            total += archive.UncompressedSize(i);
        }
    } catch (const Exception &e) {
        Avertir(e.Message());
        return false;
    }
    // Tries the password on the first entry before anything is extracted. A later entry that
    // rejects it is caught by the password handler in the writing loop.
    if (!MotDePasse.isEmpty() && !PremiereEntreeLisible(archive)) {
        Avertir(u"Mot de passe de l'archive incorrect !"_s);
        return false;
    }
    // Every entry is checked before anything is written: a hostile name refuses the archive.
    const QString racine = QFileInfo(CheminDecompression).absoluteFilePath();
    // One item per archive entry, at the same index; an empty item tells the writing loop to skip
    // that entry.
    QStringList cibles;
    for (int i = 0; i < archive.FileCount(); ++i) {
        const QString cible = CheminCible(racine, archive.FileName(i), AvecArborescence);
        const bool dossier = archive.FileName(i).endsWith(u'/') || archive.FileName(i).endsWith(u'\\');
        // An empty target normally means a path outside the folder. A folder entry extracted
        // without its tree, such as "docs/", is also empty but harmless, so it is skipped rather
        // than refused.
        if (cible.isEmpty() && !(dossier && !AvecArborescence)) {
            Avertir(
                u"L'archive \"%1\" contient un chemin qui sort du répertoire de décompression : \"%2\" !"_s
                    .arg(FichierZip, archive.FileName(i)));
            return false;
        }
        if (const QString lien = LienDansChemin(racine, cible); !lien.isEmpty()) {
            Avertir(
                u"Le chemin de décompression passe par le lien \"%1\" : l'archive \"%2\" n'est pas extraite !"_s
                    .arg(lien, FichierZip));
            return false;
        }
        cibles << (dossier && !AvecArborescence ? QString() : cible);
    }
    // A failed extraction leaves none of its files behind (an entry being written is never committed).
    QStringList ecrits;
    const auto retirer = [&ecrits] {
        for (const QString &f : std::as_const(ecrits))
            QFile::remove(f);
    };
    try {
        for (int i = 0; i < archive.FileCount(); ++i) {
            if (cibles.at(i).isEmpty())
                continue;
            // Read before writing, so that only files created by this call are recorded for
            // removal; a file that was already there is never deleted. When "a/x" and "b/x" both
            // land on "x", the second replaces the first, which is already recorded.
            const bool existait = QFileInfo::exists(cibles.at(i));
            ExtraireEntree(archive, i, cibles.at(i), racine);
            if (!existait && QFileInfo(cibles.at(i)).isFile())
                ecrits << cibles.at(i);
        }
    } catch (const EZipPasswordException &) {
        retirer();
        Avertir(u"Mot de passe de l'archive incorrect !"_s);
        return false;
    } catch (const Exception &e) {
        retirer();
        Avertir(e.Message());
        return false;
    }
    archive.Close();
    return true;
}

bool ExtraireArchiveEnMemoire(const QString &FichierZip, QIODevice *Stream, const QString &MotDePasse)
{
    Q_UNUSED(FichierZip);
    Q_UNUSED(Stream);
    Q_UNUSED(MotDePasse);
    Avertir(u"Code non pris en charge !"_s);
    return false;
}

bool EstFichierZip(const QString &Fichier)
{
    QFile fichier(Fichier);
    if (!fichier.open(QIODevice::ReadOnly)) {
        if (!fichier.exists())
            throw EInOutError(u"Fichier introuvable : %1"_s.arg(Fichier));
        throw EInOutError(u"Lecture du fichier %1 impossible : %2"_s.arg(Fichier, fichier.errorString()));
    }
    // A file shorter than two bytes yields fewer bytes and so answers false without raising.
    return fichier.read(2) == "PK";
}

QString RetournerNomFichierDansZip(const QString &FichierZip)
{
    if (!QFileInfo::exists(FichierZip))
        return QString();
    TEncryptedZipFile archive;
    try {
        archive.Open(FichierZip, zmRead);
    } catch (const Exception &) {
        Avertir(u"Le fichier \"%1\" n'est pas une archive !"_s.arg(FichierZip));
        return QString();
    }
    // The mask requires a dot somewhere in the entry's full name: "README" is passed over, while
    // "docs/a.txt" matches and gives "a.txt". The first match in archive order wins.
    const QRegularExpression masque = ExpressionMasque(u"*.*"_s);
    for (const QString &nom : archive.FileNames()) {
        if (masque.match(nom).hasMatch()) {
            static const QRegularExpression separateur(u"[\\\\/:]"_s);
            return nom.mid(nom.lastIndexOf(separateur) + 1);
        }
    }
    return QString();
}

bool TesterMotDePasseZip(const QString &FichierZip, const QString &MotDePasse)
{
    if (!QFileInfo::exists(FichierZip))
        return false;
    try {
        TEncryptedZipFile archive(MotDePasse);
        archive.Open(FichierZip, zmRead);
        // The count is tested first so that entry 0 is queried only when it exists.
        return archive.FileCount() > 0 && archive.IsEncrypted(0);
    } catch (const Exception &) {
        return false;
    }
}

void CompresserFichier(const QString &NomFichierSource, const QString &SourceEnregistrement,
                       const QString &Extension)
{
    Q_UNUSED(SourceEnregistrement);
    // The extension is added to the full name, not substituted: "a.txt" with ".zip" gives
    // "a.txt.zip".
    ArchiverFichier(NomFichierSource + Extension, NomFichierSource, QString(), QString(), QString(), false);
}

void CompresserFichierGZIP(const QString &NomFichierSource, const QString &NomFichierDest)
{
    QFile source(NomFichierSource);
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(
            u"Impossible d'ouvrir le fichier %1 : %2"_s.arg(NomFichierSource, source.errorString()));
    QSaveFile dest(NomFichierDest);
    if (!dest.open(QIODevice::WriteOnly))
        throw EFCreateError(
            u"Impossible de créer le fichier %1 : %2"_s.arg(NomFichierDest, dest.errorString()));
    z_stream flux = {};
    // Window bits 31: deflate with the gzip header and trailer.
    if (deflateInit2(&flux, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EInOutError(u"Compression gzip impossible"_s);
    QByteArray entree(kTailleBlocGz, Qt::Uninitialized);
    QByteArray sortie(kTailleBlocGz, Qt::Uninitialized);
    int resultat = Z_OK;
    do {
        const qint64 lus = source.read(entree.data(), entree.size());
        if (lus < 0) {
            deflateEnd(&flux);
            throw EInOutError(
                u"Lecture du fichier %1 impossible : %2"_s.arg(NomFichierSource, source.errorString()));
        }
        // A read of 0 bytes marks the end and switches to Z_FINISH, which writes the trailer. A
        // 2.5 MiB file that reads in full blocks takes three rounds with data and a fourth to
        // finish; an empty file goes straight to the finish and still gives a complete gzip
        // stream.
        const int vidage = lus == 0 ? Z_FINISH : Z_NO_FLUSH;
        flux.next_in = reinterpret_cast<Bytef *>(entree.data());
        flux.avail_in = uInt(lus);
        // A full output block means deflate may hold more, so it is called again with the
        // remaining input until it leaves room.
        do {
            flux.next_out = reinterpret_cast<Bytef *>(sortie.data());
            flux.avail_out = uInt(sortie.size());
            resultat = deflate(&flux, vidage);
            const qint64 produits = sortie.size() - flux.avail_out;
            // Only Z_STREAM_ERROR is fatal. Z_BUF_ERROR merely says that no progress was possible,
            // as when the previous call filled the block exactly, and the loops carry on.
            if (resultat == Z_STREAM_ERROR || dest.write(sortie.constData(), produits) != produits) {
                // zlib's state must be released by hand on each way out. The destination is not
                // committed, so an existing file stays as it was.
                deflateEnd(&flux);
                throw EInOutError(
                    u"Ecriture du fichier %1 impossible : %2"_s.arg(NomFichierDest, dest.errorString()));
            }
        } while (flux.avail_out == 0);
    } while (resultat != Z_STREAM_END);
    deflateEnd(&flux);
    if (!dest.commit())
        throw EInOutError(
            u"Ecriture du fichier %1 impossible : %2"_s.arg(NomFichierDest, dest.errorString()));
}

QByteArray CompresserOctetsGZIP(const QByteArray &Octets)
{
    z_stream flux = {};
    if (deflateInit2(&flux, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EInOutError(u"Compression gzip impossible"_s);
    // deflateBound gives the worst-case size for these settings, so it must follow deflateInit2.
    // With that much room a single Z_FINISH call can complete the stream.
    QByteArray sortie(qsizetype(deflateBound(&flux, uLong(Octets.size()))) + 64, Qt::Uninitialized);
    flux.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Octets.constData()));
    flux.avail_in = uInt(Octets.size());
    flux.next_out = reinterpret_cast<Bytef *>(sortie.data());
    flux.avail_out = uInt(sortie.size());
    const int resultat = deflate(&flux, Z_FINISH);
    // Released before the result is tested, so success and failure both free zlib's state.
    deflateEnd(&flux);
    if (resultat != Z_STREAM_END)
        throw EInOutError(u"Compression gzip impossible"_s);
    sortie.resize(qsizetype(flux.total_out));
    return sortie;
}

bool VerifierPresenceGZ(const QString &Archive)
{
    if (!QFileInfo::exists(Archive))
        return false;
    TEncryptedZipFile archive;
    try {
        archive.Open(Archive, zmRead);
    } catch (const Exception &) {
        Avertir(u"Le fichier \"%1\" n'est pas une archive !"_s.arg(Archive));
        return false;
    }
    for (const QString &nom : archive.FileNames()) {
        // Only entry names are examined, and case counts: "a.gz" is found, "a.GZ" is not.
        if (nom.endsWith(u".gz"_s))
            return true;
    }
    return false;
}

bool VerifierCorrespondanceDansMasques(const QString &CheminFichier, const QStringList &ListeMasques)
{
    // The first matching mask decides; an empty list matches nothing.
    for (const QString &masque : ListeMasques) {
        if (ExpressionMasque(masque).match(CheminFichier).hasMatch())
            return true;
    }
    return false;
}

} // namespace QELZip
