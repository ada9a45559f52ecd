/*
 * Loads a linker map file and turns code addresses back into symbol names and line numbers.
 * LoadFromFile reads the text strictly forwards: the segment table first, then the symbols by
 * name, then the line-number blocks, each step relying on where the previous one stopped.
 * Addresses are stored relative to the start of the first segment, in lists that AddSymbol and
 * AddLine keep sorted and free of duplicate addresses. The two nearest-match look-ups depend on
 * that order for their binary searches.
 */
#include "base/MAPCollection.h"

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The map file's lines, read one at a time; false at the end of the file.
class LecteurLignes
{
public:
    explicit LecteurLignes(const QString &texte)
        : FLignes(texte.split(QRegularExpression(u"\r\n|\n|\r"_s)))
    {
        // A final line break ends the last line rather than starting an empty one.
        if (!FLignes.isEmpty() && FLignes.last().isEmpty())
            FLignes.removeLast();
    }

    bool Lire(QString &ligne)
    {
        // At the end the caller's line keeps its former text, so the result must be tested before
        // the text is used.
        if (FPosition >= FLignes.size())
            return false;
        ligne = FLignes.at(FPosition++);
        return true;
    }
    bool Sauter()
    {
        QString ignoree;
        return Lire(ignoree);
    }

private:
    QStringList FLignes;
    qsizetype FPosition = 0;
};

// Columns counted from 1, as the map layout gives them.
QString Colonnes(const QString &ligne, int premiere, int nombre)
{
    return ligne.mid(premiere - 1, nombre);
}

// The map's fixed-width hexadecimal fields hold at most eight digits.
quint32 Hexa(const QString &chiffres)
{
    // Read as 64 bits and then narrowed, since a field such as FFFFFFFF does not fit a signed
    // 32-bit integer.
    return quint32(Conversions::StrToInt64(u"$"_s + chiffres));
}

QString SansBlancsFinaux(const QString &ligne)
{
    qsizetype fin = ligne.size();
    while (fin > 0 && ligne.at(fin - 1) == u' ')
        --fin;
    return ligne.left(fin);
}

} // namespace

void TMAPCollection::LoadFromFile(const QString &fileName)
{
    QFile fichier(fileName);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Impossible d'ouvrir le fichier \"%1\""_s.arg(fileName));
    LecteurLignes lecteur(CodePage::FromAnsi(fichier.readAll()));
    // The old contents go only once the file has been opened: a failure to open leaves them
    // usable, while an error raised further down does not bring them back.
    FItems.clear();
    FSegments.clear();
    FLines.clear();
    FHasLines = false;

    QString ligne;
    lecteur.Sauter();
    if (!lecteur.Lire(ligne) || !ligne.trimmed().startsWith(u"Start"))
        throw Exception(u"Segment map not found"_s);

    while (lecteur.Lire(ligne)) {
        // Trailing blanks are removed here, so a line of blanks also ends the segment table; the
        // later tables stop only at a truly empty line.
        ligne = SansBlancsFinaux(ligne);
        if (ligne.isEmpty())
            break;
        TSegment segment;
        // In " 0001:00401000 0000A000H .text" the columns give index 1, start 0x401000, length
        // 0xA000 and the name ".text".
        segment.Index = int(Hexa(Colonnes(ligne, 2, 4)));
        segment.Start = Hexa(Colonnes(ligne, 7, 8));
        segment.Length = Hexa(Colonnes(ligne, 16, 8));
        const QString nom = SansBlancsFinaux(Colonnes(ligne, 26, 12));
        // Only these two names mark code; symbols of any other segment are not kept.
        segment.SegType = nom == u".text" ? stText : nom == u".itext" ? stIText : stOther;
        // Empty segments are left out before the numbering check below, so one is accepted after
        // the last kept segment but not between two of them.
        if (segment.Length != 0)
            FSegments.append(segment);
    }
    if (FSegments.isEmpty())
        throw Exception(u"No segments found"_s);
    if (FSegments.first().SegType != stText)
        throw Exception(u"First segment must be .text segment"_s);
    FCodeBase = FSegments.first().Start;
    for (qsizetype i = 0; i < FSegments.size(); ++i) {
        TSegment &segment = FSegments[i];
        // Segment n must stand at position n - 1, because symbols and lines find their segment by
        // that number.
        if (segment.Index != i + 1)
            throw Exception(u"Invalid segment order"_s);
        // A segment below the code base keeps its values as read: it holds no code address.
        if (segment.Start >= FCodeBase) {
            // With a code base of 0x401000, a segment at 0x40B000 of length 0x2000 becomes the
            // range 0xA000 to 0xC000, end excluded.
            segment.Start -= FCodeBase;
            segment.SegEnd = segment.Start + segment.Length;
        }
    }
    // The segment a symbol or line names, or none when the map names one it did not list.
    const auto segmentNumero = [this](qint32 numero) -> const TSegment * {
        // The pointer goes into FSegments, which must not grow or shrink from here on.
        return (numero >= 1 && numero <= FSegments.size()) ? &FSegments.at(numero - 1) : nullptr;
    };

    const QString enteteSymboles = u"  Address             Publics by Name"_s;
    bool trouve = false;
    // The heading must match exactly, blanks included. If it is absent the reader runs to the end,
    // the loops below find nothing, and the load ends without symbols or an error.
    while (!trouve && lecteur.Lire(ligne))
        trouve = ligne == enteteSymboles;
    lecteur.Sauter();
    while (lecteur.Lire(ligne) && !ligne.isEmpty()) {
        const TSegment *segment = segmentNumero(qint32(Hexa(Colonnes(ligne, 2, 4))));
        const quint32 decalage = Hexa(Colonnes(ligne, 7, 8));
        // The map gives offsets within a segment; adding the segment's start makes them relative
        // to the code base, as the look-ups expect.
        if (segment && segment->SegType != stOther)
            AddSymbol(ligne.mid(21, 255), decalage + segment->Start);
    }

    lecteur.Sauter();
    if (lecteur.Lire(ligne) && ligne.contains(u"Publics by Value")) {
        lecteur.Sauter();
        // This table is read past without being stored; the empty line that ends it is consumed
        // too.
        while (lecteur.Lire(ligne) && !ligne.isEmpty()) {
        }
    }

    lecteur.Sauter();
    bool encore = lecteur.Lire(ligne);
    while (encore && ligne.startsWith(u"Line numbers")) {
        lecteur.Sauter();
        // No segment seen yet in this block; the first entry sets it and the others must agree.
        qint32 segmentBloc = -1;
        while (lecteur.Lire(ligne) && !ligne.isEmpty()) {
            qsizetype i = 0;
            // One line holds several entries of the form "12 0001:00000A10", taken in turn until
            // no digit is left.
            while (true) {
                while (i < ligne.size() && !(ligne.at(i) >= u'0' && ligne.at(i) <= u'9'))
                    ++i;
                if (i >= ligne.size())
                    break;
                qsizetype blanc = ligne.indexOf(u' ', i);
                if (blanc < 0)
                    blanc = ligne.size();
                const qint32 numeroLigne = Conversions::StrToInt(ligne.mid(i, blanc - i));
                const qint32 numeroSegment = qint32(Hexa(ligne.mid(blanc + 1, 4)));
                const qsizetype deuxPoints = ligne.indexOf(u':', blanc + 1);
                const quint32 decalage = Hexa(deuxPoints < 0 ? QString() : ligne.mid(deuxPoints + 1, 8));
                if (segmentBloc < 0)
                    segmentBloc = numeroSegment;
                else if (numeroSegment != segmentBloc)
                    throw Exception(u"Inconsistent segments in line numbers"_s);
                if (const TSegment *segment = segmentNumero(numeroSegment))
                    AddLine(numeroLigne, decalage + segment->Start);
                // Skips one blank, four segment digits, the colon and eight offset digits. In "
                // 12 0001:00000A10" the blank is at 5, so the search resumes at 19; a shorter step
                // would take offset digits for a line number.
                i = blanc + 14;
            }
        }
        encore = lecteur.Lire(ligne);
    }
    FHasLines = !FLines.isEmpty();
}

void TMAPCollection::AddSymbol(const QString &name, quint32 addr)
{
    // Finds the first item not below addr, which is both where a duplicate would be and where
    // insertion keeps the list sorted.
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), addr,
                                     [](const TMAPItem &item, quint32 a) { return item.Addr < a; });
    // The first symbol met for an address stays.
    if (it != FItems.end() && it->Addr == addr)
        return;
    FItems.insert(it, TMAPItem{name, addr});
}

void TMAPCollection::AddLine(qint32 line, quint32 addr)
{
    const auto it = std::lower_bound(FLines.begin(), FLines.end(), addr,
                                     [](const TLine &l, quint32 a) { return l.Addr < a; });
    if (it != FLines.end() && it->Addr == addr)
        return;
    FLines.insert(it, TLine{addr, line});
}

bool TMAPCollection::InCodeSegment(quint32 relative) const
{
    return std::any_of(FSegments.begin(), FSegments.end(), [relative](const TSegment &s) {
        // The end is excluded, so an address just past a segment does not belong to it.
        return s.SegType != stOther && s.Start <= relative && relative < s.SegEnd;
    });
}

QString TMAPCollection::GetNearestSymbol(quint32 addr, quint32 &displacement) const
{
    // Set before the tests, so that when no symbol is found the caller gets the address itself
    // back with an empty name.
    displacement = addr;
    const quint32 relative = addr - FCodeBase;
    if (FItems.isEmpty() || !InCodeSegment(relative))
        return QString();
    // Finds the first symbol beyond the address; the one before it is the nearest at or below.
    // With symbols at 0x10 and 0x40, a relative address of 0x25 gives the first, with displacement
    // 0x15.
    const auto it = std::upper_bound(FItems.begin(), FItems.end(), relative,
                                     [](quint32 a, const TMAPItem &item) { return a < item.Addr; });
    if (it == FItems.begin())
        return QString();
    const TMAPItem &item = *std::prev(it);
    displacement = relative - item.Addr;
    return item.Name;
}

// Works as GetNearestSymbol does, on the line list; -1 means no line, and displacement then holds
// the address unchanged.
int TMAPCollection::GetNearestLine(quint32 addr, quint32 &displacement) const
{
    displacement = addr;
    const quint32 relative = addr - FCodeBase;
    if (FLines.isEmpty() || !InCodeSegment(relative))
        return -1;
    const auto it = std::upper_bound(FLines.begin(), FLines.end(), relative,
                                     [](quint32 a, const TLine &l) { return a < l.Addr; });
    if (it == FLines.begin())
        return -1;
    const TLine &l = *std::prev(it);
    displacement = relative - l.Addr;
    return l.Line;
}

// Returns a copy of the symbol at a position in address order, its address still relative to the
// code base; a position outside the list raises EListError.
TMAPItem TMAPCollection::GetItem(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EListError(u"Indice de liste hors limites (%1)"_s.arg(index));
    return FItems.at(index);
}
