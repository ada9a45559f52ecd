/*
 * Builds the string in a local array and assigns it last, so an exception leaves the caller's
 * value alone: "abc" becomes the four bytes 3, 'a', 'b', 'c'.
 */
#include "base/QELWPChaine.h"

#include "base/CodePages.h"

using namespace Qt::StringLiterals;

namespace TQELWPChaine {

void ConvertirEnShortString(const QString &chaine, QByteArray &result)
{
    if (chaine.size() > 255)
        throw EQELWPTailleChaineException(
            u"La chaine ne peut pas être convertie car elle dépasse les 255 caractères."_s);
    const QByteArray octets = CodePage::ToAnsi(chaine);
    QByteArray r;
    r.reserve(octets.size() + 1);
    r.append(char(quint8(octets.size())));
    r.append(octets);
    result = r;
}

} // namespace TQELWPChaine
