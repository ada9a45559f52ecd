/*
 * Strips one trailing null character from a text; earlier ones stay.
 */
#include "base/QELMemo.h"

namespace QELMemo {

QString Formater(const QString &memo)
{
    if (!memo.isEmpty() && memo.back() == QChar(0))
        return memo.left(memo.size() - 1);
    return memo;
}

} // namespace QELMemo
