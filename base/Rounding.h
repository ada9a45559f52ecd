#pragma once

#include <QtGlobal>

// The program's two rounding rules. Every rounding names its rule at the call site; std::round is
// never used for amounts.
namespace Rounding {

// Tolerance below one half that still rounds an amount up (10 to the power -8).
inline constexpr double Tolerance = 1e-8;

// The whole number x as a 64-bit integer. Raises ERangeError when x is not a number or its
// magnitude reaches 2 to the power 63: the cast would be undefined.
qint64 ToInt64(double x);

// Halves to even, as the platform's Round: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2.
qint64 HalfEven(double x);

// Halves away from zero for amounts: |x| is rounded up when its fraction is at least one half, or
// short of one half by no more than Tolerance; the sign is put back. 2.5 -> 3, -2.5 -> -3,
// 0.49999999995 -> 1.
// Both raise ERangeError when the result does not fit in 64 bits.
qint64 HalfAwayFromZero(double x);

} // namespace Rounding
