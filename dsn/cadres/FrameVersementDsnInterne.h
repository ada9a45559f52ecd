#pragma once

// What the payment frame's source files share and nothing outside them uses.

#include "base/DateSerial.h"

namespace FrameVersementDsnInterne {

inline bool DateVide(TDateTime D)
{
    return DateSerial::IsZeroDate(D);
}

} // namespace FrameVersementDsnInterne
