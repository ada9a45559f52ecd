#pragma once

#include <QString>

// Memo contents as the storage gives them back.
namespace QELMemo {

// The text without its last character when that is a null character.
QString Formater(const QString &memo);

} // namespace QELMemo
