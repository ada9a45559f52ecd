/*
 * Appends field and index definitions to their vectors and looks them up by name with a linear
 * scan, so when a name was added twice the first one is found.
 */
#include "platform/dataset/FieldDefs.h"

using namespace Qt::StringLiterals;

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    FItems.push_back(TFieldDef{name, type, size, required});
    // The reference points into the vector, so a later Add, Delete or Clear can leave it dangling.
    return FItems.back();
}

int TFieldDefs::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    FItems.push_back(TIndexDef{name, fields, {}, {}, options});
    return FItems.back();
}

int TIndexDefs::IndexOf(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TIndexDef &TIndexDefs::Find(const QString &name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(u"Index '%1' non trouvé"_s.arg(name));
    return FItems[i];
}
