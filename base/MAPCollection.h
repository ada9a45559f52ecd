#pragma once

#include <QList>
#include <QString>

enum TSegmentType { stText, stIText, stOther };

struct TMAPItem
{
    QString Name;
    quint32 Addr = 0; // relative to the code base
};

struct TSegment
{
    qint32 Index = 0;
    quint32 Start = 0; // relative to the code base once loaded
    quint32 Length = 0;
    TSegmentType SegType = stOther;
    quint32 SegEnd = 0;
};

struct TLine
{
    quint32 Addr = 0;
    qint32 Line = 0;
};

// The symbols and source lines of a linker map file, to name the return addresses of a stack trace.
// Read-only once loaded: it may then be queried from any thread.
class TMAPCollection
{
public:
    TMAPCollection() = default;

    // Reads a map file (Windows-1252 text). A file that does not follow the map layout raises an
    // Exception naming what is wrong; a malformed number raises EConvertError.
    void LoadFromFile(const QString &fileName);

    // The symbol at or before addr in a code segment, displacement the distance from it. Empty when
    // there is none; displacement is then addr itself.
    QString GetNearestSymbol(quint32 addr, quint32 &displacement) const;
    // The source line at or before addr, the same way; -1 when there is none.
    int GetNearestLine(quint32 addr, quint32 &displacement) const;
    // A copy of the symbol at that place of the address order; raises EListError outside the list.
    TMAPItem GetItem(int index) const;

    bool HasLines() const { return FHasLines; }

private:
    void AddSymbol(const QString &name, quint32 addr);
    void AddLine(qint32 line, quint32 addr);
    bool InCodeSegment(quint32 relative) const;

    QList<TMAPItem> FItems;
    QList<TSegment> FSegments;
    QList<TLine> FLines;
    quint32 FCodeBase = 0x401000;
    bool FHasLines = false;
};
