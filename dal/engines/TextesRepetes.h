#pragma once

#include "base/PagesEnormes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

// The texts of one column as a reader decodes them row after row. Texts that come back (towns,
// codes, statuses, first names) are decoded once and then shared by every record holding them: one
// string for all of them instead of one allocation and one decoding each. A column whose texts seldom
// come back is no longer looked up after a trial, and long texts never are.
// Short ASCII texts are copied side by side into shared blocks of characters instead of a heap block
// each: a string's data may point inside a block, which stays alive while one of them does. Such a
// string is shared with the reader while it reads, and with its neighbours afterwards, so any change
// to it copies it first; once it is the block's last string, a change may reuse the block's room.
// Blocks double as a column goes on, up to several megabytes for a large load; past the first few
// hundred kilobytes they are made of whole huge pages, advised as such: the system then hands them
// over in one fault each instead of one per small page, which is most of the cost of a large load's
// texts (a small page's fault takes several microseconds on a virtual machine).
class TTextesRepetes
{
public:
    QString Texte(QByteArrayView utf8)
    {
        // An empty text (most cells of a wide table's unused columns) holds no characters to share: it
        // is made as it stands, without a lookup.
        if (utf8.isEmpty())
            return utf8.isNull() ? QString() : QStringLiteral("");
        if (FAbandon || utf8.size() > MaxOctets)
            return Decoder(utf8);
        if (FEntrees.empty())
            FEntrees.resize(TailleInitiale);
        const size_t hache = qHash(utf8);
        const size_t masque = FEntrees.size() - 1;
        for (size_t i = hache & masque;; i = (i + 1) & masque) {
            TEntree &e = FEntrees[i];
            if (e.Texte.isNull()) {
                bool ascii = false;
                QString texte = Decoder(utf8, &ascii);
                if (FNombre < MaxEntrees) {
                    e = {hache, texte, ascii ? QByteArray() : QByteArray(utf8.data(), utf8.size())};
                    if (++FNombre * 2 > qsizetype(FEntrees.size()))
                        Agrandir();
                }
                Juger(false);
                return texte;
            }
            if (e.Hache == hache && e.Egal(utf8)) {
                Juger(true);
                return e.Texte;
            }
        }
    }

    // Whether the text is one the column no longer looks up (a long one, or any once the column is
    // judged), in ASCII: the caller may then keep its bytes as they are, one byte a character, without
    // decoding them into a string.
    bool EnOctets(QByteArrayView utf8) const
    {
        if ((!FAbandon && utf8.size() <= MaxOctets) || utf8.isEmpty())
            return false;
        uchar ou = 0;
        for (char c : utf8)
            ou |= uchar(c);
        return ou < 0x80;
    }

private:
    static constexpr qsizetype MaxOctets = 64;
    static constexpr qsizetype PremierBloc = 128; // characters; blocks double up to DernierBloc
    static constexpr qsizetype DernierBloc = qsizetype(1) << 22;
    static constexpr qsizetype EnormeDes = qsizetype(1) << 17; // characters
    static constexpr size_t PageEnorme = PagesEnormes::Taille;

    QString Decoder(QByteArrayView utf8, bool *ascii = nullptr)
    {
        const qsizetype n = utf8.size();
        if (n > MaxOctets)
            return QString::fromUtf8(utf8);
        // One pass over every byte without a branch, which the compiler does a vector at a time.
        uchar ou = 0;
        for (char c : utf8)
            ou |= uchar(c);
        if (ascii)
            *ascii = ou < 0x80;
        if (n == 0 || ou >= 0x80)
            return QString::fromUtf8(utf8);
        TBloc &b = FBloc;
        if (b.Libre < n + 1) {
            qsizetype taille = std::min(std::max(PremierBloc, b.Taille * 2), DernierBloc);
            // Past the first few hundred kilobytes, blocks start on a huge page and hold whole ones;
            // the room before that start is never written, so it never takes memory.
            const qsizetype parPage = qsizetype(PageEnorme / sizeof(char16_t));
            const bool enorme = taille >= EnormeDes;
            if (enorme)
                taille =
                    qsizetype(PagesEnormes::Arrondi(size_t(taille) * sizeof(char16_t)) / sizeof(char16_t));
            b.Donnees =
                QString::DataPointer(QTypedArrayData<char16_t>::allocate(taille + (enorme ? parPage : 0)));
            b.Taille = taille;
            b.Curseur = b.Donnees.data();
            char16_t *fin = b.Curseur + b.Donnees.constAllocatedCapacity();
            b.Libre = fin - b.Curseur;
            if (enorme) {
                // Only the whole huge pages are used: a page beyond them would be faulted in small ones.
                b.Curseur = reinterpret_cast<char16_t *>(
                    PagesEnormes::Arrondi(reinterpret_cast<uintptr_t>(b.Curseur)));
                b.Libre = std::min(taille, qsizetype(fin - b.Curseur));
            }
            PagesEnormes::Conseiller(b.Curseur, size_t(b.Libre) * sizeof(char16_t));
        }
        char16_t *debut = b.Curseur;
        for (qsizetype i = 0; i < n; ++i)
            debut[i] = char16_t(uchar(utf8[i]));
        debut[n] = 0;
        b.Curseur += n + 1;
        b.Libre -= n + 1;
        b.Donnees.d_ptr()->ref();
        return QString(QString::DataPointer(b.Donnees.d_ptr(), debut, n));
    }

    static constexpr qsizetype MaxEntrees = 16384;
    // Small at first, doubling as texts come: most statements bring back a few rows, and a table of a
    // few hundred entries for each of their text columns, zeroed and freed every time, cost more
    // than their rows.
    static constexpr size_t TailleInitiale = 16;
    static constexpr int Essai = 4096; // lookups before the column is judged

    // An ASCII text is compared with its decoding rather than kept twice: that spares a heap block
    // for most distinct texts while reading, and freeing them all at the end of every load. Other
    // texts keep their bytes, since several byte sequences may decode alike.
    struct TEntree
    {
        size_t Hache = 0;
        QString Texte;     // null: free slot (a stored text, even empty, is never null)
        QByteArray Octets; // null for an ASCII text

        bool Egal(QByteArrayView utf8) const
        {
            // Bytes past ASCII read as Latin-1 here, so they never match an ASCII text.
            if (Octets.isNull())
                return QStringView(Texte) == QLatin1StringView(utf8.data(), utf8.size());
            return QByteArrayView(Octets) == utf8;
        }
    };

    // After the trial, a column where fewer than half the texts came back is read directly.
    void Juger(bool trouve)
    {
        if (FEssais >= Essai)
            return;
        FTrouves += trouve ? 1 : 0;
        if (++FEssais == Essai && FTrouves * 2 < Essai) {
            FAbandon = true;
            FEntrees = {};
        }
    }

    void Agrandir()
    {
        std::vector<TEntree> anciennes(FEntrees.size() * 2);
        anciennes.swap(FEntrees);
        const size_t masque = FEntrees.size() - 1;
        for (TEntree &e : anciennes) {
            if (e.Texte.isNull())
                continue;
            size_t i = e.Hache & masque;
            while (!FEntrees[i].Texte.isNull())
                i = (i + 1) & masque;
            FEntrees[i] = std::move(e);
        }
    }

    std::vector<TEntree> FEntrees;
    // The block being filled, and the reader's reference to it. A copy of the reader starts a block
    // of its own: two readers never write into one block.
    struct TBloc
    {
        QString::DataPointer Donnees;
        char16_t *Curseur = nullptr;
        qsizetype Libre = 0;
        qsizetype Taille = 0; // characters the block was sized for, which the next one doubles
        TBloc() = default;
        TBloc(const TBloc &) {}
        TBloc &operator=(const TBloc &)
        {
            Donnees = {};
            Curseur = nullptr;
            Libre = 0;
            Taille = 0;
            return *this;
        }
    };
    TBloc FBloc;
    qsizetype FNombre = 0;
    int FEssais = 0;
    int FTrouves = 0;
    bool FAbandon = false;
};
