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
#include <utility>
#include <vector>

#include <sys/mman.h>

// One stored value in 16 bytes instead of a QVariant's 32: the values a field stores (integers,
// floats and dates, booleans, currencies, texts) are kept as their bare number or as the text's
// own character block, and read back as the very QVariant that was written; an empty text (null or
// not) holds nothing at all. Any other value (typed nulls, byte arrays, other texts without a block of
// their own, anything a calculated field holds) is kept as a QVariant of its own. A large load's records then
// take half the memory, and fresh memory, each page zeroed by the system as it is first written, is most of a
// large load's cost.
class TStoredValue
{
public:
    TStoredValue() noexcept
        : FInt(0)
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
    // Takes a text's block without touching its count of owners.
    TStoredValue &operator=(QVariant &&value)
    {
        TStoredValue v;
        v.Set(value, true);
        Swap(v);
        return *this;
    }
    ~TStoredValue() { Clear(); }

    // Shares of text blocks given back together: a dataset's texts sit side by side in a few blocks,
    // and freeing its records released them one atomic step at a time.
    struct TBlocksRendus
    {
        QArrayData *Bloc = nullptr;
        int Parts = 0;
        TBlocksRendus() = default;
        TBlocksRendus(TBlocksRendus &&autre) noexcept
            : Bloc(std::exchange(autre.Bloc, nullptr))
            , Parts(std::exchange(autre.Parts, 0))
        {}
        TBlocksRendus(const TBlocksRendus &) = delete;
        TBlocksRendus &operator=(const TBlocksRendus &) = delete;
        void Rendre()
        {
            if (Bloc && Bloc->ref_.fetchAndSubOrdered(Parts) == Parts)
                QTypedArrayData<char16_t>::deallocate(Bloc);
            Bloc = nullptr;
            Parts = 0;
        }
        ~TBlocksRendus() { Rendre(); }
    };
    // Ends the value's life, as its destructor would, but a text's share of its block goes to
    // `rendus`, given back with the others of the same block. Nothing is written to the value itself:
    // its record is about to be dropped, and writing would only dirty memory that is let go.
    void DetruireVers(TBlocksRendus &rendus) noexcept
    {
        if (Kind() == kString) {
            if (rendus.Bloc != FString) {
                rendus.Rendre();
                rendus.Bloc = FString;
            }
            ++rendus.Parts;
        } else {
            Clear();
        }
    }
    // What giving this value back takes: nothing (empty or a bare number), its share of a text
    // block (`bloc`), or a variant of its own to delete.
    enum TRendu : quint8 { rRien, rPart, rPropre };
    TRendu ARendre(QArrayData *&bloc) const noexcept
    {
        switch (Kind()) {
        case kString:
            bloc = FString;
            return rPart;
        case kOther:
            return rPropre;
        default:
            return rRien;
        }
    }
    // A value already in the stored form of a field type (FieldConvert::IsStored), kept without going
    // through a variant of its own; false, leaving this value as it was, for any other.
    bool AssignStored(const QVariant &value, TFieldType type)
    {
        const QVariant::Private &d = value.data_ptr();
        const QMetaType t = d.type();
        if (d.is_null || !t.iface())
            return false;
        qint64 bare = 0;
        quint32 meta = kEmpty;
        switch (t.id()) {
        case QMetaType::QString: {
            QString::DataPointer &texte =
                const_cast<QString *>(static_cast<const QString *>(value.constData()))->data_ptr();
            TStoredValue v;
            if (!IsStringType(type))
                return false;
            if (v.AsEmptyText(texte)) {
                Swap(v);
                return true;
            }
            if (!v.AsText(texte))
                return false;
            v.FString->ref();
            Swap(v);
            return true;
        }
        case QMetaType::Int: {
            const int i = d.get<int>();
            if (!FieldConvert::KeepsAsInt(i, type))
                return false;
            bare = i, meta = kInt;
            break;
        }
        case QMetaType::Double: {
            const double x = d.get<double>();
            if (!FieldConvert::KeepsAsDouble(x, type))
                return false;
            std::memcpy(&bare, &x, sizeof bare);
            meta = kDouble;
            break;
        }
        case QMetaType::LongLong:
            if (type != ftLargeint)
                return false;
            bare = d.get<qlonglong>(), meta = kLongLong;
            break;
        case QMetaType::Bool:
            if (type != ftBoolean)
                return false;
            bare = d.get<bool>() ? 1 : 0, meta = kBool;
            break;
        default:
            if (!((type == ftCurrency || type == ftBCD) && t == QMetaType::fromType<Currency>()))
                return false;
            bare = static_cast<const Currency *>(value.constData())->Raw(), meta = kCurrency;
        }
        Clear();
        FInt = bare, FSize = 0, FMeta = meta;
        return true;
    }
    // Bare values written in place, as Set keeps them.
    void SetInt(int value) { SetBare(value, kInt); }
    void SetLongLong(qint64 value) { SetBare(value, kLongLong); }
    void SetBool(bool value) { SetBare(value ? 1 : 0, kBool); }
    void SetDouble(double value)
    {
        Clear();
        FDouble = value, FSize = 0, FMeta = kDouble;
    }
    // A text, its block's share moving here; as Set keeps it (a text without a block of its own is kept
    // as a variant).
    void TakeText(QString &&text)
    {
        Clear();
        FInt = 0, FSize = 0, FMeta = kEmpty;
        if (AsEmptyText(text.data_ptr()))
            return;
        if (!AsText(text.data_ptr())) {
            FOther = new QVariant(std::move(text));
            FMeta = kOther;
            return;
        }
        Ceder(text.data_ptr());
    }
    // As the assignment from a variant, writing in place: the value is left empty if keeping it throws.
    void Take(QVariant &&value)
    {
        Clear();
        FInt = 0, FSize = 0, FMeta = kEmpty;
        Set(value, true);
    }

    QVariant Get() const
    {
        switch (Kind()) {
        case kEmpty:
            return {};
        case kInt:
            return EnPlace(int(FInt));
        case kLongLong:
            return EnPlace(qlonglong(FInt));
        case kDouble:
            return EnPlace(FDouble);
        case kBool:
            return EnPlace(FInt != 0);
        case kCurrency:
            return QVariant::fromValue(Currency::FromRaw(FInt));
        case kString: {
            // The variant takes its own share of the block; the borrowed string never releases one.
            union TEmprunt
            {
                QString Texte;
                explicit TEmprunt(QString::DataPointer &&d)
                    : Texte(std::move(d))
                {}
                ~TEmprunt() {}
            } emprunt(Pointer());
            return EnPlace(emprunt.Texte);
        }
        case kEmptyText:
            return EnPlace(EmptyText());
        default:
            return *FOther;
        }
    }
    operator QVariant() const { return Get(); }
    // As IsNullValue on the value read back.
    bool IsNull() const { return Kind() == kEmpty || (Kind() == kOther && IsNullValue(*FOther)); }
    // The stored text, when the value is kept as a bare text.
    bool IsText() const { return Kind() == kString; }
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
        if (Kind() != kInt && Kind() != kLongLong)
            return false;
        value = FInt;
        return true;
    }
    // The stored text as a string sharing its block (IsText() only).
    QString SharedText() const
    {
        FString->ref();
        return QString(Pointer());
    }
    QStringView Text() const
    {
        return QStringView(
            reinterpret_cast<const char16_t *>(reinterpret_cast<const char *>(FString) + Offset()),
            qsizetype(FSize));
    }

private:
    enum TKind : quint8 { kEmpty, kInt, kLongLong, kDouble, kBool, kCurrency, kString, kOther, kEmptyText };

    // The variant QVariant(value) makes, written in place: a scan reads every value of every record,
    // and QVariant's own constructors are calls into the library. These types are held inside the
    // variant, as QVariant holds them.
    template<typename T>
    static QVariant EnPlace(const T &value)
    {
        static_assert(QVariant::Private::CanUseInternalSpace<T>);
        QVariant v;
        QVariant::Private &d = v.data_ptr();
        d.is_null = false;
        d.packedType = quintptr(QMetaType::fromType<T>().iface()) >> 2;
        new (&d.data.data) T(value);
        return v;
    }

    void SetBare(qint64 bits, TKind kind)
    {
        Clear();
        FInt = bits, FSize = 0, FMeta = kind;
    }
    static constexpr quint32 MaxOffset = 0xFFFFFF;

    TKind Kind() const { return TKind(FMeta & 0xFF); }
    quint32 Offset() const { return FMeta >> 8; }
    QString::DataPointer Pointer() const
    {
        auto *d = static_cast<QTypedArrayData<char16_t> *>(FString);
        return QString::DataPointer(
            d, reinterpret_cast<char16_t *>(reinterpret_cast<char *>(FString) + Offset()), qsizetype(FSize));
    }
    // The block's share moves here, taken by AsText: the string left behind no longer holds it.
    static void Ceder(QString::DataPointer &d)
    {
        union TCession
        {
            QString::DataPointer Pointeur;
            explicit TCession(QString::DataPointer &&d)
                : Pointeur(std::move(d))
            {}
            ~TCession() {}
        } cession(std::move(d));
    }
    void Swap(TStoredValue &other) noexcept
    {
        std::swap(FInt, other.FInt);
        std::swap(FSize, other.FSize);
        std::swap(FMeta, other.FMeta);
    }
    void Clear() noexcept
    {
        if (Kind() == kString) {
            QString::DataPointer released(Pointer());
        } else if (Kind() == kOther) {
            delete FOther;
        }
    }
    void CopyFrom(const TStoredValue &other)
    {
        FInt = other.FInt;
        FSize = other.FSize;
        FMeta = other.FMeta;
        if (Kind() == kString)
            FString->ref();
        else if (Kind() == kOther)
            FOther = new QVariant(*other.FOther);
    }
    // An empty text: a null one (FInt 0) or an empty one that is not null (FInt 1), whose data is the
    // library's shared empty text or a literal's, never a block to own.
    bool AsEmptyText(QString::DataPointer &d)
    {
        if (d.d_ptr() || d.size != 0)
            return false;
        FInt = d.data() ? 1 : 0, FSize = 0, FMeta = kEmptyText;
        return true;
    }
    QString EmptyText() const
    {
        using namespace Qt::StringLiterals;
        return FInt ? u""_s : QString();
    }
    // A text with a block of its own that fits the bounds; its block is not yet counted.
    bool AsText(QString::DataPointer &d)
    {
        if (!d.d_ptr() || d.size > qsizetype(std::numeric_limits<quint32>::max()))
            return false;
        const auto offset =
            reinterpret_cast<const char *>(d.data()) - reinterpret_cast<const char *>(d.d_ptr());
        if (offset < 0 || offset > qsizetype(MaxOffset))
            return false;
        FString = d.d_ptr();
        FSize = quint32(d.size);
        FMeta = quint32(offset) << 8 | kString;
        return true;
    }
    // The bare number of a value of one of the kept types.
    bool AsNumber(QMetaType t, const void *p)
    {
        if (t == QMetaType::fromType<int>())
            FInt = *static_cast<const int *>(p), FMeta = kInt;
        else if (t == QMetaType::fromType<double>())
            FInt = 0, FDouble = *static_cast<const double *>(p), FMeta = kDouble;
        else if (t == QMetaType::fromType<qlonglong>())
            FInt = *static_cast<const qlonglong *>(p), FMeta = kLongLong;
        else if (t == QMetaType::fromType<bool>())
            FInt = *static_cast<const bool *>(p) ? 1 : 0, FMeta = kBool;
        else if (t == QMetaType::fromType<Currency>())
            FInt = static_cast<const Currency *>(p)->Raw(), FMeta = kCurrency;
        else
            return false;
        return true;
    }
    // The value kept bare when it can be (never a typed null), else as a variant of its own. `Prendre`:
    // the value may be emptied, a text's share of its block moving here.
    void Set(QVariant &value, bool prendre)
    {
        // Read from the variant's own data rather than through QVariant's calls, which a load makes for
        // every value: a typed null is flagged there; a text or a number is never a null pointer.
        const QVariant::Private &d = value.data_ptr();
        const QMetaType t = d.type();
        if (!t.iface())
            return;
        if (!d.is_null) {
            if (t == QMetaType::fromType<QString>()) {
                // The variant is not shared (a string is held in place), so this writes nothing.
                QString &texte = *static_cast<QString *>(const_cast<void *>(value.constData()));
                if (AsEmptyText(texte.data_ptr()))
                    return;
                if (AsText(texte.data_ptr())) {
                    if (!prendre) {
                        FString->ref();
                        return;
                    }
                    Ceder(texte.data_ptr());
                    return;
                }
            } else if (AsNumber(t, value.constData())) {
                return;
            }
        }
        FOther = prendre ? new QVariant(std::move(value)) : new QVariant(value);
        FMeta = kOther;
    }

    union
    {
        qint64 FInt;
        double FDouble;
        QArrayData *FString;
        QVariant *FOther;
    };
    quint32 FSize = 0; // characters of a text
    quint32 FMeta = 0; // the kind in the low byte; for a text, its characters' distance from its block above
};
static_assert(sizeof(TStoredValue) == 16);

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

// The text shares a dataset's stored records hold, counted block by block as each record is
// stored, while it is still in the cache. As long as the count is exact (every record stored held
// only bare numbers and texts, and none was changed or removed since), emptying the dataset gives
// the shares back from the count instead of reading every record once more: for a large load that
// read, at memory speed, was most of closing it.
class TRegistreParts
{
public:
    bool Exact() const { return FExact; }
    // The store is empty again.
    void Recommencer()
    {
        FSlots.clear();
        FExact = true;
    }
    // The count no longer follows the records: emptying reads them.
    void Invalider()
    {
        FSlots.clear();
        FExact = false;
    }
    // The record is already stored: a count that could not be made leaves the registry inexact.
    void Ajouter(const TDataRecord *record) noexcept
    {
        if (!FExact)
            return;
        try {
            if (FSlots.size() < size_t(record->Count))
                FSlots.resize(size_t(record->Count));
            const TStoredValue *v = record->Values();
            for (int i = 0; i < record->Count; ++i) {
                QArrayData *bloc = nullptr;
                const TStoredValue::TRendu rendu = v[i].ARendre(bloc);
                if (rendu == TStoredValue::rRien)
                    continue;
                if (rendu == TStoredValue::rPropre || !FSlots[size_t(i)].Compter(bloc)) {
                    Invalider();
                    return;
                }
            }
        } catch (const std::bad_alloc &) {
            Invalider();
        }
    }
    // Gives every counted share back, as emptying the records would; the store is then empty.
    void Rendre()
    {
        for (const TSlot &s : FSlots)
            for (const TCompte &c : s.Comptes)
                if (c.Bloc) {
                    TStoredValue::TBlocksRendus rendus;
                    rendus.Bloc = c.Bloc;
                    rendus.Parts = c.Parts;
                }
        Recommencer();
    }

private:
    // A slot's texts come from a few blocks: those of its column's reader, or texts shared by many
    // records. Past this many, counting would cost more than reading the records.
    static constexpr size_t MaxBlocs = 64;
    static constexpr size_t PremieresCases = 4; // a small dataset's slot holds a block or two
    struct TCompte
    {
        QArrayData *Bloc = nullptr;
        int Parts = 0;
    };
    // The blocks of one slot by address, in a small open table at most half full.
    struct TSlot
    {
        std::vector<TCompte> Comptes;
        size_t Dernier = 0; // the block counted last, most often the next one's too
        size_t Nombre = 0;
        bool Compter(QArrayData *bloc)
        {
            if (Comptes.empty())
                Comptes.resize(PremieresCases);
            else if (Comptes[Dernier].Bloc == bloc) {
                ++Comptes[Dernier].Parts;
                return true;
            }
            size_t k = Case(bloc);
            for (; Comptes[k].Bloc; k = (k + 1) & (Comptes.size() - 1))
                if (Comptes[k].Bloc == bloc) {
                    ++Comptes[k].Parts;
                    Dernier = k;
                    return true;
                }
            if (Nombre == MaxBlocs)
                return false;
            Comptes[k] = {bloc, 1};
            Dernier = k;
            if (++Nombre * 2 > Comptes.size())
                Agrandir();
            return true;
        }
        size_t Case(const QArrayData *bloc) const
        {
            return size_t((quintptr(bloc) >> 4) * 0x9E3779B97F4A7C15ULL >> 57) & (Comptes.size() - 1);
        }
        void Agrandir()
        {
            const QArrayData *dernier = Comptes[Dernier].Bloc;
            std::vector<TCompte> anciens(Comptes.size() * 2);
            anciens.swap(Comptes);
            for (const TCompte &c : anciens) {
                if (!c.Bloc)
                    continue;
                size_t k = Case(c.Bloc);
                while (Comptes[k].Bloc)
                    k = (k + 1) & (Comptes.size() - 1);
                Comptes[k] = c;
                if (c.Bloc == dernier)
                    Dernier = k;
            }
        }
    };
    std::vector<TSlot> FSlots;
    bool FExact = true;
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
    static constexpr size_t HugePage = PagesEnormes::Taille;
    static constexpr size_t MaxBlockBytes = 2 * HugePage;
    // From a few thousand records on, blocks are whole huge pages: each small page costs a fault of
    // its own, several microseconds on a virtual machine, where a huge page costs one for 512 of them.
    // At most one huge page is then partly empty.
    static constexpr size_t HugeFromBytes = size_t(256) << 10;

    // A block: from malloc, or mapped on its own (huge-page blocks, given back whole when freed).
    struct TBlock
    {
        std::byte *Data = nullptr;
        size_t Mapped = 0; // bytes mapped; 0 for a malloc'd block
        TBlock(std::byte *data, size_t mapped)
            : Data(data)
            , Mapped(mapped)
        {}
        TBlock(TBlock &&other) noexcept
            : Data(std::exchange(other.Data, nullptr))
            , Mapped(other.Mapped)
        {}
        TBlock &operator=(TBlock &&) = delete;
        ~TBlock()
        {
            // Kept for the next dataset's blocks (see PagesEnormes::Rendre).
            if (Data && Mapped)
                PagesEnormes::Rendre(Data, Mapped);
            else
                std::free(Data);
        }
        std::byte *get() const { return Data; }
    };

    void NewBlock()
    {
        size_t bytes = FBlockBytes == 0 ? FRecordSize * FirstBlockRecords
                                        : std::max(std::min(FBlockBytes * 2, MaxBlockBytes), FRecordSize);
        std::byte *p = nullptr;
        size_t mapped = 0;
        if (bytes >= HugeFromBytes) {
            bytes = PagesEnormes::Arrondi(bytes);
            p = static_cast<std::byte *>(PagesEnormes::Prendre(bytes));
            mapped = bytes;
        } else {
            p = static_cast<std::byte *>(std::malloc(bytes));
        }
        if (!p)
            throw std::bad_alloc();
        FBlocks.emplace_back(p, mapped);
        FBlockBytes = bytes;
        FCapacity = bytes / FRecordSize;
        FUsed = 0;
    }

    std::vector<TBlock> FBlocks;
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
