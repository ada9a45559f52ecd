/*
 * Packs a set of enumeration members into one 64-bit word, member n in bit n, so that union,
 * difference and intersection are plain bitwise operations. Include and Exclude change the set in
 * place and return it for chaining, while the operators leave their operands alone and build a new
 * set through FromBits.
 */
#pragma once

#include <QtGlobal>
#include <initializer_list>
#include <type_traits>

// A set of members of an enumeration numbered from 0 (at most 64 members), as the system's
// "set of" types: TEnumSet<TLocateOption>{loCaseInsensitive, loPartialKey}.
template<typename E>
class TEnumSet
{
    static_assert(std::is_enum_v<E>);

public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members)
    {
        for (E m : members)
            FBits |= Bit(m);
    }

    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TEnumSet &Include(E m)
    {
        FBits |= Bit(m);
        return *this;
    }
    constexpr TEnumSet &Exclude(E m)
    {
        FBits &= ~Bit(m);
        return *this;
    }
    constexpr quint64 Bits() const { return FBits; }
    static constexpr TEnumSet FromBits(quint64 bits)
    {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }

    friend constexpr TEnumSet operator+(TEnumSet a, TEnumSet b) { return FromBits(a.FBits | b.FBits); }
    friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(a.FBits & ~b.FBits); }
    friend constexpr TEnumSet operator*(TEnumSet a, TEnumSet b) { return FromBits(a.FBits & b.FBits); }
    friend constexpr bool operator==(TEnumSet a, TEnumSet b) = default;

private:
    // The 1 is widened to 64 bits before the shift, since an int has no room for members from 32
    // up. Members 0 and 3 together give 1 | 8 = 9.
    static constexpr quint64 Bit(E m) { return quint64(1) << static_cast<unsigned>(m); }
    quint64 FBits = 0;
};
