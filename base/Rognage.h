#pragma once

#include <QString>

// The platform's Trim and TrimLeft: blanks and control characters (codes below 33) removed at both
// ends, or at the start only. Older files end their lines with such characters (\x1A, \0).
namespace Rognage {

QString Rogner(const QString &Texte);
QString RognerGauche(const QString &Texte);

} // namespace Rognage
