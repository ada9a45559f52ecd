#pragma once

// Internal to the dataset: the record layout and the sorted indexes over records.

#include "platform/dataset/DataSetTypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

// One record: a header followed by one value per field slot (data fields first, then calculated
// and lookup fields), in a single allocation.
struct TDataRecord
{
    qint64 Id; // bookmark; creation order
    int Tag;
    int Count;
    QVariant *Values() { return reinterpret_cast<QVariant *>(this + 1); }
    const QVariant *Values() const { return reinterpret_cast<const QVariant *>(this + 1); }
};
static_assert(sizeof(TDataRecord) % alignof(QVariant) == 0);

// Memory for records of one size, taken from blocks of many records: one allocation per block
// instead of one per record, and no allocator header per record. Blocks grow with the dataset, so a
// small one stays small; a large one takes blocks of whole huge pages, which the system hands over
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
        return FBlocks.back().get() + FRecordSize * FUsed++;
    }
    void Release(void *p)
    {
        *static_cast<void **>(p) = FFree;
        FFree = p;
    }

private:
    static constexpr size_t FirstBlockRecords = 64;
    static constexpr size_t HugePage = size_t(2) << 20;
    static constexpr size_t MaxBlockBytes = 2 * HugePage;

    // Huge-page blocks of datasets gone are kept, up to a bound, for the next ones: a load after a
    // load reuses memory already mapped instead of faulting new pages in. Kept blocks are marked free
    // to the system, which takes their pages back when it runs short (the next use then faults them
    // in again, as a new block would). Both are thread-safe.
    static std::byte *TakeKeptBlock(size_t bytes);
    static void GiveBackBlock(std::byte *data, size_t bytes);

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
            if (Data && Mapped)
                GiveBackBlock(Data, Mapped);
            else
                std::free(Data);
        }
        std::byte *get() const { return Data; }
    };

    // Huge-page blocks are mapped aligned on their own rather than taken from the heap, where their
    // alignment would leave holes and a freed dataset's blocks would not go back to the system.
    static std::byte *MapHugeBlock(size_t bytes)
    {
        if (std::byte *kept = TakeKeptBlock(bytes))
            return kept;
        void *p = mmap(nullptr, bytes + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        auto *base = static_cast<std::byte *>(p);
        const uintptr_t misaligned = reinterpret_cast<uintptr_t>(base) % HugePage;
        const size_t head = misaligned ? HugePage - misaligned : 0;
        if (head)
            munmap(base, head);
        if (HugePage - head)
            munmap(base + head + bytes, HugePage - head);
        madvise(base + head, bytes, MADV_HUGEPAGE); // a hint: refused, the block works with small pages
        return base + head;
    }

    void NewBlock()
    {
        size_t bytes = FBlockBytes == 0 ? FRecordSize * FirstBlockRecords
                                        : std::max(std::min(FBlockBytes * 2, MaxBlockBytes), FRecordSize);
        std::byte *p = nullptr;
        size_t mapped = 0;
        if (bytes >= HugePage) {
            bytes = (bytes + HugePage - 1) / HugePage * HugePage;
            p = MapHugeBlock(bytes);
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
    void Build(const std::vector<TDataRecord *> &records) const;
    const std::vector<TDataRecord *> &Rows() const { return FRows; }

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
    int CompareKeys(const TDataRecord *a, const TDataRecord *b) const;
    int CompareKey(const TDataRecord *record, const QVariantList &values) const;

private:
    bool Less(const TDataRecord *a, const TDataRecord *b) const;

    QString FName;
    QString FFieldsText;
    TIndexOptions FOptions;
    QList<TKey> FKeys;
    mutable std::vector<TDataRecord *> FRows;
    mutable bool FDirty = true;
};
