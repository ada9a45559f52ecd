#pragma once

// Internal to the dataset: the record layout and the sorted indexes over records.

#include "platform/dataset/DataSetTypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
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

    struct TFreeBlock
    {
        void operator()(std::byte *p) const { std::free(p); }
    };

    void NewBlock()
    {
        size_t bytes = FBlockBytes == 0 ? FRecordSize * FirstBlockRecords
                                        : std::max(std::min(FBlockBytes * 2, MaxBlockBytes), FRecordSize);
        void *p = nullptr;
        if (bytes >= HugePage) {
            bytes = (bytes + HugePage - 1) / HugePage * HugePage;
            p = std::aligned_alloc(HugePage, bytes);
            if (p)
                madvise(p, bytes, MADV_HUGEPAGE); // a hint: refused, the block works with small pages
        } else {
            p = std::malloc(bytes);
        }
        if (!p)
            throw std::bad_alloc();
        FBlocks.emplace_back(static_cast<std::byte *>(p));
        FBlockBytes = bytes;
        FCapacity = bytes / FRecordSize;
        FUsed = 0;
    }

    std::vector<std::unique_ptr<std::byte[], TFreeBlock>> FBlocks;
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
