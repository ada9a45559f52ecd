/*
 * Encodes the text as ANSI bytes, then decodes those same bytes as OEM.
 */
#include "base/QELOEM.h"

#include "base/CodePages.h"

namespace QELOEM {

bool ConvertirEnChar(const QString &src, QString &dst)
{
    const QByteArray octets = CodePage::ToAnsi(src);
    QString resultat = CodePage::FromOem(octets);
    for (qsizetype i = 0; i < octets.size(); ++i) {
        // Each byte gives one character, so the byte index also addresses resultat.
        if (uchar(octets.at(i)) == 0x80)
            resultat[i] = QChar(0x20AC);
    }
    dst = resultat;
    return true;
}

} // namespace QELOEM
