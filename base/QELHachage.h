#pragma once

#include <QString>

namespace QELHachage {

// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hex digits. Used to notice that a value
// changed, never to protect one.
QString MD5(const QString &Chaine);

} // namespace QELHachage
