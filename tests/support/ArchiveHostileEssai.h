#pragma once

// Zip archives made by hand for the tests of hostile archives: entries of zeros deflated as they are
// produced, so that an entry of a gigabyte costs a megabyte and no memory, and sizes the archive
// declares that may differ from what the data holds. Plain zip format (no zip64), one entry after the
// other, no password.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zlib.h>

namespace ArchiveHostile {

struct TEntree
{
    QString Nom;
    // Plain content, or Zeros bytes of zeros when Contenu is empty.
    QByteArray Contenu;
    qint64 Zeros = 0;
    // The uncompressed size written in the headers; -1 for the true one.
    qint64 TailleDeclaree = -1;
};

namespace detail {

inline void Ajouter16(QByteArray &o, quint32 v)
{
    o.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
inline void Ajouter32(QByteArray &o, quint32 v)
{
    Ajouter16(o, v & 0xFFFF);
    Ajouter16(o, v >> 16);
}

// Raw deflate of the entry's data, and its CRC and true size.
inline QByteArray Deflater(const TEntree &e, quint32 &Crc, qint64 &Taille)
{
    z_stream z = {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray sortie;
    QByteArray bloc = e.Contenu.isEmpty() ? QByteArray(1 << 20, '\0') : e.Contenu;
    qint64 reste = e.Contenu.isEmpty() ? e.Zeros : e.Contenu.size();
    Crc = quint32(crc32(0, nullptr, 0));
    Taille = reste;
    QByteArray tampon(1 << 16, Qt::Uninitialized);
    do {
        const qint64 n = qMin<qint64>(reste, bloc.size());
        reste -= n;
        Crc = quint32(crc32(Crc, reinterpret_cast<const Bytef *>(bloc.constData()), uInt(n)));
        z.next_in = reinterpret_cast<Bytef *>(bloc.data());
        z.avail_in = uInt(n);
        const int vidage = reste == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(tampon.data());
            z.avail_out = uInt(tampon.size());
            deflate(&z, vidage);
            sortie.append(tampon.constData(), tampon.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    } while (reste > 0);
    deflateEnd(&z);
    return sortie;
}

} // namespace detail

// Writes the archive; false when the file cannot be written.
inline bool Ecrire(const QString &Chemin, const QList<TEntree> &Entrees)
{
    using namespace detail;
    QByteArray archive, repertoire;
    for (const TEntree &e : Entrees) {
        quint32 crc = 0;
        qint64 taille = 0;
        const QByteArray donnees = Deflater(e, crc, taille);
        const quint32 declaree = quint32(e.TailleDeclaree >= 0 ? e.TailleDeclaree : taille);
        const QByteArray nom = e.Nom.toUtf8();
        const quint32 position = quint32(archive.size());
        QByteArray entete;
        Ajouter32(entete, 0x04034b50);
        Ajouter16(entete, 20);
        Ajouter16(entete, 0x0800);
        Ajouter16(entete, 8);
        Ajouter32(entete, 0);
        Ajouter32(entete, crc);
        Ajouter32(entete, quint32(donnees.size()));
        Ajouter32(entete, declaree);
        Ajouter16(entete, quint32(nom.size()));
        Ajouter16(entete, 0);
        archive += entete + nom + donnees;
        Ajouter32(repertoire, 0x02014b50);
        Ajouter16(repertoire, 0x0314);
        Ajouter16(repertoire, 20);
        Ajouter16(repertoire, 0x0800);
        Ajouter16(repertoire, 8);
        Ajouter32(repertoire, 0);
        Ajouter32(repertoire, crc);
        Ajouter32(repertoire, quint32(donnees.size()));
        Ajouter32(repertoire, declaree);
        Ajouter16(repertoire, quint32(nom.size()));
        Ajouter16(repertoire, 0);
        Ajouter16(repertoire, 0);
        Ajouter16(repertoire, 0);
        Ajouter16(repertoire, 0);
        Ajouter32(repertoire, 0100644u << 16);
        Ajouter32(repertoire, position);
        repertoire += nom;
    }
    QByteArray fin;
    Ajouter32(fin, 0x06054b50);
    Ajouter16(fin, 0);
    Ajouter16(fin, 0);
    Ajouter16(fin, quint32(Entrees.size()));
    Ajouter16(fin, quint32(Entrees.size()));
    Ajouter32(fin, quint32(repertoire.size()));
    Ajouter32(fin, quint32(archive.size()));
    Ajouter16(fin, 0);
    QFile f(Chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(archive + repertoire + fin) == archive.size() + repertoire.size() + fin.size();
}

} // namespace ArchiveHostile
