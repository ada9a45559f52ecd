#pragma once

// Internal to the dataset: the record layout and the sorted indexes over records.

#include "base/Currency.h"
#include "base/PagesEnormes.h"
#include "platform/dataset/DataSetTypes.h"
#include "platform/dataset/Field.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

// A text in a dataset's own memory (TTextArena), read in place by a record's slot. The first byte
// tells its form: below 0x80, the number of Latin-1 characters that follow (every text of a short
// line that fits in Latin-1); 0x80, a 32-bit length and that many Latin-1 characters; 0x81, a 32-bit
// length and that many UTF-16 characters, aligned on two bytes. A text that fits in Latin-1 takes one
// byte a character, half of what QString keeps.
namespace TextCell {
inline constexpr uchar Latin1Long = 0x80;
inline constexpr uchar Utf16 = 0x81;
inline constexpr qsizetype MaxLength = 0x3FFFFFFF;

// The cell's text handed to `f` in place, as a QLatin1StringView or a QStringView.
template<typename F>
decltype(auto) Visit(const uchar *cell, F &&f)
{
    const uchar h = cell[0];
    if (h < Latin1Long)
        return f(QLatin1StringView(reinterpret_cast<const char *>(cell + 1), h));
    quint32 n = 0;
    std::memcpy(&n, cell + 1, sizeof n);
    if (h == Latin1Long)
        return f(QLatin1StringView(reinterpret_cast<const char *>(cell + 5), qsizetype(n)));
    return f(QStringView(reinterpret_cast<const char16_t *>(cell + 5), qsizetype(n)));
}
inline QAnyStringView View(const uchar *cell) noexcept
{
    return Visit(cell, [](auto texte) { return QAnyStringView(texte); });
}
inline qsizetype Length(const uchar *cell) noexcept
{
    if (cell[0] < Latin1Long)
        return cell[0];
    quint32 n = 0;
    std::memcpy(&n, cell + 1, sizeof n);
    return qsizetype(n);
}
inline QString String(const uchar *cell)
{
    return Visit(cell, [](auto texte) -> QString {
        if constexpr (std::is_same_v<decltype(texte), QStringView>)
            return texte.toString();
        else
            return QString(texte);
    });
}
// The bytes the cell takes.
inline size_t Bytes(const uchar *cell) noexcept
{
    const uchar h = cell[0];
    if (h < Latin1Long)
        return 1 + size_t(h);
    return 5 + size_t(Length(cell)) * (h == Utf16 ? 2 : 1);
}
} // namespace TextCell

// One stored value in 8 bytes (a QVariant takes 32): the values a field stores are kept bare and
// read back as the very QVariant that was written. A double is kept as its own bits, except those
// whose thirteen high bits are all set (negative quiet NaNs), the room the other kinds take: a kind in
// three bits and 48 bits of payload (an integer, a boolean, a large integer or a currency that fits in
// 48 bits, a pointer, which holds in 48 bits on every system this runs on). The bits are kept XORed with
// that room, so all-zero bits are the empty value. A text is a pointer to a cell of its dataset's
// texts (TextCell), written by the dataset alone; an empty text (null or not) holds nothing at all.
// Any other value (typed nulls, byte arrays, texts that are not in a cell, numbers past 48 bits,
// anything a calculated field holds) is kept as a QVariant of its own.
class TStoredValue
{
public:
    TStoredValue() noexcept
        : FBits(0)
    {}
    TStoredValue(const TStoredValue &other) { CopyFrom(other); }
    TStoredValue &operator=(const TStoredValue &other)
    {
        if (this != &other) {
            TStoredValue copy(other);
            Swap(copy);
        }
        return *this;
    }
    TStoredValue &operator=(const QVariant &value)
    {
        TStoredValue v;
        v.Set(const_cast<QVariant &>(value), false);
        Swap(v);
        return *this;
    }
    TStoredValue &operator=(QVariant &&value)
    {
        TStoredValue v;
        v.Set(value, true);
        Swap(v);
        return *this;
    }
    ~TStoredValue() { Clear(); }

    // Whether the value holds memory of its own (a variant), which dropping it gives back.
    bool HoldsOwn() const noexcept { return Kind() == kOther; }

    // A value already in the stored form of a field type (FieldConvert::IsStored), kept bare without
    // going through a variant of its own; false, leaving this value as it was, for any other (a
    // non-empty text among them: the dataset keeps those in its cells).
    bool AssignStored(const QVariant &value, TFieldType type)
    {
        const QVariant::Private &d = value.data_ptr();
        const QMetaType t = d.type();
        if (d.is_null || !t.iface())
            return false;
        quint64 bits = 0;
        switch (t.id()) {
        case QMetaType::QString: {
            const QString &texte = *static_cast<const QString *>(value.constData());
            if (!IsStringType(type) || !texte.isEmpty())
                return false;
            bits = Box(kEmptyText, texte.isNull() ? 0 : 1);
            break;
        }
        case QMetaType::Int: {
            const int i = d.get<int>();
            if (!FieldConvert::KeepsAsInt(i, type))
                return false;
            bits = Box(kInt, quint32(i));
            break;
        }
        case QMetaType::Double: {
            const double x = d.get<double>();
            if (!FieldConvert::KeepsAsDouble(x, type) || !DoubleFits(x))
                return false;
            bits = DoubleBits(x);
            break;
        }
        case QMetaType::LongLong:
            if (type != ftLargeint || !Fits48(d.get<qlonglong>()))
                return false;
            bits = Box(kLongLong, quint64(d.get<qlonglong>()));
            break;
        case QMetaType::Bool:
            if (type != ftBoolean)
                return false;
            bits = Box(kBool, d.get<bool>() ? 1 : 0);
            break;
        default: {
            if (!((type == ftCurrency || type == ftBCD) && t == QMetaType::fromType<Currency>()))
                return false;
            const qint64 raw = static_cast<const Currency *>(value.constData())->Raw();
            if (!Fits48(raw))
                return false;
            bits = Box(kCurrency, quint64(raw));
        }
        }
        Clear();
        FBits = bits;
        return true;
    }
    // Bare values written in place, as Set keeps them.
    void SetInt(int value) { SetBits(Box(kInt, quint32(value))); }
    void SetLongLong(qint64 value)
    {
        if (Fits48(value))
            SetBits(Box(kLongLong, quint64(value)));
        else
            *this = QVariant(qlonglong(value));
    }
    void SetBool(bool value) { SetBits(Box(kBool, value ? 1 : 0)); }
    void SetDouble(double value)
    {
        if (DoubleFits(value))
            SetBits(DoubleBits(value));
        else
            *this = QVariant(value);
    }
    // An empty text, null or not.
    void SetEmptyText(bool null) { SetBits(Box(kEmptyText, null ? 0 : 1)); }
    // A text in a cell of the dataset's own texts, which outlive the value.
    void SetCell(const uchar *cell)
    {
        Q_ASSERT((quintptr(cell) & ~PayloadMask) == 0);
        SetBits(Box(kText, quintptr(cell)));
    }
    // A text that is not in a cell: an empty one holds nothing, another is kept as a variant.
    void TakeText(QString &&text)
    {
        if (text.isEmpty())
            SetEmptyText(text.isNull());
        else
            *this = QVariant(std::move(text));
    }
    // As the assignment from a variant, writing in place: the value is left empty if keeping it throws.
    void Take(QVariant &&value)
    {
        Clear();
        FBits = 0;
        Set(value, true);
    }

    QVariant Get() const
    {
        switch (Kind()) {
        case kEmpty:
            return {};
        case kInt:
            return EnPlace(int(quint32(FBits)));
        case kLongLong:
            return EnPlace(qlonglong(Payload()));
        case kDouble:
            return EnPlace(Double());
        case kBool:
            return EnPlace((FBits & 1) != 0);
        case kCurrency:
            return QVariant::fromValue(Currency::FromRaw(Payload()));
        case kText:
            return EnPlace(TextCell::String(Cell()));
        case kEmptyText:
            return EnPlace(EmptyText());
        case kOther:
            break;
        }
        return *Other();
    }
    operator QVariant() const { return Get(); }
    // As IsNullValue on the value read back.
    bool IsNull() const { return Kind() == kEmpty || (Kind() == kOther && IsNullValue(*Other())); }
    // Whether the value is a text in a cell.
    bool IsText() const { return Kind() == kText; }
    // An empty text, null or not, kept without anything of its own; `text` is set to it.
    bool IsEmptyText(QString &text) const
    {
        if (Kind() != kEmptyText)
            return false;
        text = EmptyText();
        return true;
    }
    // A whole number kept bare (an integer or a large integer); false, `value` untouched, for any other.
    bool AsInteger(qint64 &value) const
    {
        if (Kind() == kInt)
            value = qint32(quint32(FBits));
        else if (Kind() == kLongLong)
            value = Payload();
        else
            return false;
        return true;
    }
    // The text of a cell (IsText() only), as a new string and in place.
    QString TextString() const { return TextCell::String(Cell()); }
    QAnyStringView Text() const { return TextCell::View(Cell()); }
    const uchar *Cell() const { return reinterpret_cast<const uchar *>(quintptr(FBits & PayloadMask)); }

private:
    enum TKind : quint8 { kEmpty, kInt, kBool, kLongLong, kCurrency, kEmptyText, kText, kOther, kDouble };
    static constexpr quint64 Room = 0xFFF8000000000000ULL; // the thirteen high bits of the kinds' room
    static constexpr quint64 PayloadMask = (quint64(1) << 48) - 1;

    static constexpr quint64 Box(TKind kind, quint64 payload) noexcept
    {
        return quint64(kind) << 48 | (payload & PayloadMask);
    }
    static bool Fits48(qint64 v) noexcept { return (v << 16 >> 16) == v; }
    static quint64 DoubleBits(double x) noexcept
    {
        quint64 b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b ^ Room;
    }
    static bool DoubleFits(double x) noexcept { return (DoubleBits(x) >> 51) != 0; }
    TKind Kind() const noexcept { return (FBits >> 51) ? kDouble : TKind(FBits >> 48); }
    qint64 Payload() const noexcept { return qint64(FBits << 16) >> 16; }
    double Double() const noexcept
    {
        const quint64 b = FBits ^ Room;
        double x = 0;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }
    QVariant *Other() const noexcept { return reinterpret_cast<QVariant *>(quintptr(FBits & PayloadMask)); }

    // The variant QVariant(value) makes, written in place: a scan reads every value of every record,
    // and QVariant's own constructors are calls into the library. These types are held inside the
    // variant, as QVariant holds them.
    template<typename T>
    static QVariant EnPlace(T &&value)
    {
        using U = std::remove_cvref_t<T>;
        static_assert(QVariant::Private::CanUseInternalSpace<U>);
        QVariant v;
        QVariant::Private &d = v.data_ptr();
        d.is_null = false;
        d.packedType = quintptr(QMetaType::fromType<U>().iface()) >> 2;
        new (&d.data.data) U(std::forward<T>(value));
        return v;
    }

    void SetBits(quint64 bits) noexcept
    {
        Clear();
        FBits = bits;
    }
    void Swap(TStoredValue &other) noexcept { std::swap(FBits, other.FBits); }
    void Clear() noexcept
    {
        if (Kind() == kOther)
            delete Other();
    }
    void CopyFrom(const TStoredValue &other)
    {
        FBits = other.FBits;
        if (Kind() == kOther)
            FBits = Box(kOther, quintptr(new QVariant(*other.Other())));
    }
    QString EmptyText() const
    {
        using namespace Qt::StringLiterals;
        return (FBits & 1) ? u""_s : QString();
    }
    // The bare number of a value of one of the kept types.
    bool AsNumber(QMetaType t, const void *p)
    {
        if (t == QMetaType::fromType<int>()) {
            FBits = Box(kInt, quint32(*static_cast<const int *>(p)));
        } else if (t == QMetaType::fromType<double>()) {
            const double x = *static_cast<const double *>(p);
            if (!DoubleFits(x))
                return false;
            FBits = DoubleBits(x);
        } else if (t == QMetaType::fromType<qlonglong>()) {
            const qint64 v = *static_cast<const qlonglong *>(p);
            if (!Fits48(v))
                return false;
            FBits = Box(kLongLong, quint64(v));
        } else if (t == QMetaType::fromType<bool>()) {
            FBits = Box(kBool, *static_cast<const bool *>(p) ? 1 : 0);
        } else if (t == QMetaType::fromType<Currency>()) {
            const qint64 raw = static_cast<const Currency *>(p)->Raw();
            if (!Fits48(raw))
                return false;
            FBits = Box(kCurrency, quint64(raw));
        } else {
            return false;
        }
        return true;
    }
    // The value kept bare when it can be (never a typed null), else as a variant of its own.
    // `Prendre`: the value may be emptied into the variant kept.
    void Set(QVariant &value, bool prendre)
    {
        // Read from the variant's own data rather than through QVariant's calls: a typed null is
        // flagged there.
        const QVariant::Private &d = value.data_ptr();
        const QMetaType t = d.type();
        if (!t.iface())
            return;
        if (!d.is_null) {
            if (t == QMetaType::fromType<QString>()) {
                const QString &texte = *static_cast<const QString *>(value.constData());
                if (texte.isEmpty()) {
                    FBits = Box(kEmptyText, texte.isNull() ? 0 : 1);
                    return;
                }
            } else if (AsNumber(t, value.constData())) {
                return;
            }
        }
        auto *autre = prendre ? new QVariant(std::move(value)) : new QVariant(value);
        // User-space addresses hold in 48 bits on x86-64 and AArch64 Linux, the systems this runs on.
        Q_ASSERT((quintptr(autre) & ~PayloadMask) == 0);
        FBits = Box(kOther, quintptr(autre));
    }

    quint64 FBits;
};
static_assert(sizeof(TStoredValue) == 8);

// One record: a header followed by one value per field slot (data fields first, then calculated
// and lookup fields), in a single allocation.
struct TDataRecord
{
    qint64 Id; // bookmark; creation order
    int Tag;
    int Count;
    TStoredValue *Values() { return reinterpret_cast<TStoredValue *>(this + 1); }
    const TStoredValue *Values() const { return reinterpret_cast<const TStoredValue *>(this + 1); }
};
static_assert(sizeof(TDataRecord) % alignof(TStoredValue) == 0);

// Whether every record a dataset stored holds nothing of its own (bare numbers and texts in the
// dataset's cells only), checked as each record is stored, while it is still in the cache. While it
// holds, emptying the dataset gives the pool's blocks back whole without reading the records: for a
// large load that read, at memory speed, was most of closing it.
class TRegistreParts
{
public:
    bool Exact() const { return FExact; }
    // The store is empty again.
    void Recommencer() { FExact = true; }
    // A record may hold something of its own: emptying reads them.
    void Invalider() { FExact = false; }
    // The record is already stored.
    void Ajouter(const TDataRecord *record) noexcept
    {
        if (!FExact)
            return;
        const TStoredValue *v = record->Values();
        for (int i = 0; i < record->Count; ++i)
            if (v[i].HoldsOwn()) {
                FExact = false;
                return;
            }
    }

private:
    bool FExact = true;
};

// A block of memory for records or texts: from malloc, or mapped on its own (from a few hundred
// kilobytes on: whole huge pages, given back whole when freed and kept for the next dataset's
// blocks, see PagesEnormes::Rendre).
class TMemoryBlock
{
public:
    // From this size on, blocks are whole huge pages: each small page costs a fault of its own,
    // several microseconds on a virtual machine, where a huge page costs one for 512 of them.
    static constexpr size_t HugeFromBytes = size_t(256) << 10;

    // A block of at least `bytes` (rounded up to whole huge pages when that large); throws
    // std::bad_alloc when refused.
    explicit TMemoryBlock(size_t &bytes)
    {
        if (bytes >= HugeFromBytes) {
            bytes = PagesEnormes::Arrondi(bytes);
            Data = static_cast<std::byte *>(PagesEnormes::Prendre(bytes));
            Mapped = bytes;
        } else {
            Data = static_cast<std::byte *>(std::malloc(bytes));
        }
        if (!Data)
            throw std::bad_alloc();
    }
    TMemoryBlock(TMemoryBlock &&other) noexcept
        : Data(std::exchange(other.Data, nullptr))
        , Mapped(other.Mapped)
    {}
    TMemoryBlock &operator=(TMemoryBlock &&) = delete;
    ~TMemoryBlock()
    {
        if (Data && Mapped)
            PagesEnormes::Rendre(Data, Mapped);
        else
            std::free(Data);
    }
    std::byte *get() const { return Data; }

private:
    std::byte *Data = nullptr;
    size_t Mapped = 0; // bytes mapped; 0 for a malloc'd block
};

// A dataset's texts, each a cell (TextCell) side by side with the others in blocks that grow with
// the dataset, all given back at once when the dataset is emptied: no allocation, no header and no
// count of owners per text. A slot's texts that come back (a reader hands the same string for a
// repeated town or first name) are found again by the string's address and kept once.
class TTextArena
{
public:
    // A cell holding the text (not empty, at most TextCell::MaxLength characters) for the slot.
    const uchar *Add(int slot, QStringView text)
    {
        if (size_t(slot) >= FCaches.size())
            FCaches.resize(size_t(slot) + 1);
        TCache &c = FCaches[size_t(slot)];
        if (c.Entries.empty())
            c.Entries.resize(FirstCacheEntries);
        // Two places for each address, the one found last first: a column's few hundred strings
        // then seldom push each other out.
        size_t k = c.Place(text.data());
        for (size_t j : {k, k ^ 1}) {
            const TEntry &e = c.Entries[j];
            if (e.Data == text.data() && TextCell::View(e.Cell) == text)
                return e.Cell;
        }
        // A slot whose texts keep pushing each other out gets a larger cache, up to a bound.
        if (c.Entries[k ^ 1].Data && ++c.Evictions > 2 * c.Entries.size() &&
            c.Entries.size() < MaxCacheEntries) {
            c.Entries.assign(c.Entries.size() * 4, TEntry{});
            c.Evictions = 0;
            k = c.Place(text.data());
        }
        const uchar *cell = NewCell(text);
        c.Entries[k ^ 1] = c.Entries[k];
        c.Entries[k] = {text.data(), cell};
        return cell;
    }
    // A cell holding the Latin-1 text (not empty, at most TextCell::MaxLength characters), without a
    // look for the same text before.
    const uchar *AddLatin1(QLatin1StringView text) { return NewLatin1Cell(text.data(), size_t(text.size())); }
    // A copy of a cell of another arena.
    const uchar *Copy(const uchar *cell)
    {
        const size_t n = TextCell::Bytes(cell);
        uchar *c = Room(n, cell[0] == TextCell::Utf16);
        std::memcpy(c, cell, n);
        return c;
    }
    // Every cell is let go.
    void Clear()
    {
        FBlocks.clear();
        FCaches.clear();
        FCursor = FEnd = nullptr;
        FBlockBytes = 0;
        FBytes = 0;
    }
    // The bytes the cells made since the last Clear take.
    size_t Bytes() const { return FBytes; }

private:
    static constexpr size_t FirstBlockBytes = 1024;
    static constexpr size_t MaxBlockBytes = 2 * PagesEnormes::Taille;
    static constexpr size_t FirstCacheEntries = 16;
    static constexpr size_t MaxCacheEntries = 4096;

    struct TEntry
    {
        const QChar *Data = nullptr;
        const uchar *Cell = nullptr;
    };
    struct TCache
    {
        std::vector<TEntry> Entries;
        size_t Evictions = 0;
        size_t Place(const QChar *data) const
        {
            return size_t((quintptr(data) >> 1) * 0x9E3779B97F4A7C15ULL >> 40) & (Entries.size() - 1);
        }
    };

    // A cell of one byte a character, from characters that all fit in it.
    template<typename C>
    uchar *NewLatin1Cell(const C *s, size_t n)
    {
        const bool court = n < TextCell::Latin1Long;
        uchar *c = Room(court ? 1 + n : 5 + n, false);
        uchar *d = c + (court ? 1 : 5);
        if (court) {
            c[0] = uchar(n);
        } else {
            c[0] = TextCell::Latin1Long;
            const quint32 longueur = quint32(n);
            std::memcpy(c + 1, &longueur, sizeof longueur);
        }
        for (size_t i = 0; i < n; ++i)
            d[i] = uchar(s[i]);
        return c;
    }
    const uchar *NewCell(QStringView text)
    {
        const size_t n = size_t(text.size());
        if (QtPrivate::isLatin1(text))
            return NewLatin1Cell(text.utf16(), n);
        uchar *c = Room(5 + 2 * n, true);
        c[0] = TextCell::Utf16;
        const quint32 longueur = quint32(n);
        std::memcpy(c + 1, &longueur, sizeof longueur);
        std::memcpy(c + 5, text.utf16(), 2 * n);
        return c;
    }
    // Room for `bytes`, starting at an odd address when asked (a UTF-16 cell's characters after its
    // five bytes of header are then aligned).
    uchar *Room(size_t bytes, bool odd)
    {
        size_t skip = odd && !(quintptr(FCursor) & 1) ? 1 : 0;
        if (!FCursor || size_t(FEnd - FCursor) < bytes + skip) {
            size_t size = FBlockBytes == 0 ? FirstBlockBytes : std::min(FBlockBytes * 2, MaxBlockBytes);
            size = std::max(size, bytes + 1);
            TMemoryBlock &b = FBlocks.emplace_back(size);
            FCursor = reinterpret_cast<uchar *>(b.get());
            FEnd = FCursor + size;
            FBlockBytes = size;
            skip = odd && !(quintptr(FCursor) & 1) ? 1 : 0;
        }
        uchar *p = FCursor + skip;
        FCursor = p + bytes;
        FBytes += bytes;
        return p;
    }

    std::vector<TMemoryBlock> FBlocks;
    std::vector<TCache> FCaches; // per slot
    uchar *FCursor = nullptr;
    uchar *FEnd = nullptr;
    size_t FBlockBytes = 0;
    size_t FBytes = 0;
};

// Memory for records of one size, taken from blocks of many records: one allocation per block
// instead of one per record, and no allocator header per record. Blocks grow with the dataset, so a
// small one stays small; a larger one takes blocks of whole huge pages, which the system hands over
// in one fault each instead of one per small page.
class TRecordPool
{
public:
    void Reset(size_t recordSize)
    {
        FBlocks.clear();
        FFree = nullptr;
        FRecordSize = std::max(recordSize, sizeof(void *));
        FUsed = FCapacity = 0;
        FBlockBytes = 0;
    }
    void *Allocate()
    {
        if (FFree) {
            void *p = FFree;
            FFree = *static_cast<void **>(p);
            return p;
        }
        if (FUsed == FCapacity)
            NewBlock();
        std::byte *p = FBlocks.back().get() + FRecordSize * FUsed++;
        // Records are filled as they come, in fresh memory: the lines of the one after next are
        // asked for now, so that their fetch overlaps the filling of this one.
        if (FUsed + 2 <= FCapacity)
            for (size_t o = 0; o < FRecordSize; o += 64)
                __builtin_prefetch(p + 2 * FRecordSize + o, 1);
        return p;
    }
    void Release(void *p)
    {
        *static_cast<void **>(p) = FFree;
        FFree = p;
    }
    // Every record at once, when none is still in use: the blocks go back whole, without a walk
    // through the free list.
    void ReleaseAll() { Reset(FRecordSize); }

private:
    static constexpr size_t FirstBlockRecords = 64;
    // From a few thousand records on, blocks are whole huge pages (TMemoryBlock); at most one huge
    // page is then partly empty.
    static constexpr size_t MaxBlockBytes = 2 * PagesEnormes::Taille;

    void NewBlock()
    {
        size_t bytes = FBlockBytes == 0 ? FRecordSize * FirstBlockRecords
                                        : std::max(std::min(FBlockBytes * 2, MaxBlockBytes), FRecordSize);
        FBlocks.emplace_back(bytes);
        FBlockBytes = bytes;
        FCapacity = bytes / FRecordSize;
        FUsed = 0;
    }

    std::vector<TMemoryBlock> FBlocks;
    void *FFree = nullptr;
    size_t FRecordSize = sizeof(void *);
    size_t FUsed = 0;
    size_t FCapacity = 0;
    size_t FBlockBytes = 0;
};

// Records sorted on key fields; records with equal keys keep their creation order.
class TMemIndex
{
public:
    struct TKey
    {
        TField *Field;
        int Slot;
        TFieldType Type;
        bool Desc;
        bool CaseIns;
    };

    TMemIndex(const QString &name, const QString &fieldsText, TIndexOptions options, const QList<TKey> &keys);

    const QString &Name() const { return FName; }
    const QString &FieldsText() const { return FFieldsText; }
    TIndexOptions Options() const { return FOptions; }
    const QList<TKey> &Keys() const { return FKeys; }

    bool Dirty() const { return FDirty; }
    void SetDirty()
    {
        FRows.clear();
        FRows.shrink_to_fit();
        FDirty = true;
    }
    void Clear()
    {
        FRows.clear();
        FDirty = false;
    }
    void Build(const TRecordList &records) const;
    const TRecordList &Rows() const { return FRows; }

    int Find(const TDataRecord *record) const; // position, -1 when absent
    void Insert(TDataRecord *record);
    void Remove(TDataRecord *record);
    bool KeyDiffers(const TDataRecord *a, const TDataRecord *b) const;
    // Another record than `self` whose keys all equal the candidate's (none when a key is null).
    const TDataRecord *FindEqual(const TDataRecord *candidate, const TDataRecord *self) const;
    // The positions [lo, hi) of the records whose leading keys equal the values.
    void EqualRange(const QVariantList &values, int &lo, int &hi) const;
    // The first position whose leading keys are not below the values.
    int LowerBound(const QVariantList &values) const;
    bool LeadingFieldsAre(const QList<TField *> &fields) const;
    bool Uses(const TField *field) const;

    // Nulls first; texts by UTF-16 code units (without case when asked).
    static int CompareValues(const QVariant &a, const QVariant &b, TFieldType type, bool caseInsensitive);
    static int CompareStored(const TStoredValue &a, const TStoredValue &b, TFieldType type,
                             bool caseInsensitive);
    int CompareKeys(const TDataRecord *a, const TDataRecord *b) const;
    int CompareKey(const TDataRecord *record, const QVariantList &values) const;

private:
    bool Less(const TDataRecord *a, const TDataRecord *b) const;

    QString FName;
    QString FFieldsText;
    TIndexOptions FOptions;
    QList<TKey> FKeys;
    mutable TRecordList FRows;
    mutable bool FDirty = true;
};
