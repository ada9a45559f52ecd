#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QString>
#include <vector>

// The definition of a field, from which an open dataset without fields creates its fields.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
};

class TFieldDefs
{
public:
    TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
    int Count() const { return int(FItems.size()); }
    const TFieldDef &Items(int index) const { return FItems.at(index); }
    TFieldDef &Items(int index) { return FItems.at(index); }
    int IndexOf(const QString &name) const; // -1 when absent, names compared without case
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TFieldDef> FItems;
};

// The definition of an index: fields joined by ";", the subsets of them sorted descending or
// compared without case, and its options (ixDescending alone makes every field descending).
struct TIndexDef
{
    QString Name;
    QString Fields;
    QString DescFields;
    QString CaseInsFields;
    TIndexOptions Options;
};

class TIndexDefs
{
public:
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = {});
    int Count() const { return int(FItems.size()); }
    const TIndexDef &Items(int index) const { return FItems.at(index); }
    TIndexDef &Items(int index) { return FItems.at(index); }
    int IndexOf(const QString &name) const; // -1 when absent, names compared without case
    // The definition of that name; raises EDatabaseError when there is none.
    const TIndexDef &Find(const QString &name) const;
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TIndexDef> FItems;
};
