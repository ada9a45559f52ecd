/*
 * Rounds pixel lengths to whole twips and stores bookmark names and field kinds as custom
 * properties of character formats.
 */
#include "platform/richtext/FormatRTF.h"

#include <QTextCharFormat>

#include <cmath>

namespace FormatRTF {

int PixelsVersTwips(double Pixels, double Dpi)
{
    return static_cast<int>(std::lround(Pixels * kTwipsParPouce / Dpi));
}

QStringList Signets(const QTextCharFormat &Format)
{
    return Format.property(kProprieteSignets).toStringList();
}

void SetSignets(QTextCharFormat &Format, const QStringList &Noms)
{
    // Clearing the property lets a format without bookmarks compare equal to one that never had
    // any.
    if (Noms.isEmpty())
        Format.clearProperty(kProprieteSignets);
    else
        Format.setProperty(kProprieteSignets, Noms);
}

} // namespace FormatRTF

QString FormatRTF::Champ(const QTextCharFormat &Format)
{
    return Format.stringProperty(kProprieteChamp);
}
