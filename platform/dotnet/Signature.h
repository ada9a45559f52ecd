#pragma once

#include <cstdint>
#include <string_view>

// Signature numbers: which overload of a named member a call means. The number depends only on the
// list of the parameters' component type names, in order, so every member with the same list carries
// the same number whatever its name or class. No parameter gives 0; a non-empty list never gives 0.
// The generator fixes the numbers into the proxies and the bridge computes them again when a component
// registers its members, both through this one function, so the two sides agree by construction.
namespace QELSignature {

// 32-bit FNV-1a over the UTF-8 type names, each followed by a ','.
class TCalcul
{
public:
    constexpr void Ajouter(std::string_view Type)
    {
        for (char c : Type)
            Octet(static_cast<unsigned char>(c));
        Octet(static_cast<unsigned char>(','));
        FVide = false;
    }
    constexpr std::uint32_t Numero() const
    {
        if (FVide)
            return 0;
        return FEtat == 0 ? 1 : FEtat;
    }

private:
    constexpr void Octet(unsigned char c)
    {
        FEtat ^= c;
        FEtat *= 16777619u;
    }
    std::uint32_t FEtat = 2166136261u;
    bool FVide = true;
};

// The number of a list of component type names ("System.String", "System.Int64", ...).
template<typename Liste>
constexpr std::uint32_t Numero(const Liste &Types)
{
    TCalcul calcul;
    for (const auto &type : Types)
        calcul.Ajouter(std::string_view(type));
    return calcul.Numero();
}

} // namespace QELSignature
