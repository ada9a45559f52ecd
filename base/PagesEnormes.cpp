#include "base/PagesEnormes.h"

#include <mutex>
#include <vector>

namespace PagesEnormes {

namespace {

constexpr size_t MaxGardes = size_t(512) << 20;
// The first blocks kept stay as they are, up to this much: telling the system they are free costs
// a call per block at every close, for memory that the next load of that size takes back at once.
constexpr size_t Residents = size_t(32) << 20;

struct TBlocGarde
{
    void *Debut;
    size_t Octets;
    bool Resident; // not marked free to the system
};

struct TBlocsGardes
{
    std::mutex Verrou;
    std::vector<TBlocGarde> Blocs; // the last given back last
    size_t Octets = 0;
    size_t Resident = 0;
};

// Never destroyed: datasets held in statics may give their blocks back after the end of main.
TBlocsGardes &Gardes()
{
    static auto *gardes = new TBlocsGardes;
    return *gardes;
}

// A block of its own, mapped apart from the heap (where its alignment would leave holes, and where
// it would not go back to the system once freed): whole huge pages for at least `octets`, starting
// on one. Null when the system refuses the memory.
void *Allouer(size_t octets)
{
    const size_t taille = Arrondi(octets);
    void *p = mmap(nullptr, taille + Taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto *base = static_cast<std::byte *>(p);
    const uintptr_t decalage = reinterpret_cast<uintptr_t>(base) % Taille;
    const size_t tete = decalage ? Taille - decalage : 0;
    if (tete)
        munmap(base, tete);
    if (Taille - tete)
        munmap(base + tete + taille, Taille - tete);
    madvise(base + tete, taille, MADV_HUGEPAGE);
    return base + tete;
}

} // namespace

void *Prendre(size_t octets)
{
    const size_t taille = Arrondi(octets);
    {
        TBlocsGardes &gardes = Gardes();
        std::lock_guard verrou(gardes.Verrou);
        for (auto it = gardes.Blocs.rbegin(); it != gardes.Blocs.rend(); ++it) {
            if (it->Octets != taille)
                continue;
            void *debut = it->Debut;
            if (it->Resident)
                gardes.Resident -= taille;
            gardes.Blocs.erase(std::next(it).base());
            gardes.Octets -= taille;
            return debut;
        }
    }
    return Allouer(taille);
}

void Rendre(void *bloc, size_t octets, bool auDelaMarquerLibre)
{
    const size_t taille = Arrondi(octets);
    {
        TBlocsGardes &gardes = Gardes();
        std::lock_guard verrou(gardes.Verrou);
        const bool resident = gardes.Resident + taille <= Residents;
        if (gardes.Octets + taille <= MaxGardes && (resident || auDelaMarquerLibre)) {
            gardes.Blocs.push_back({bloc, taille, resident});
            gardes.Octets += taille;
            if (resident)
                gardes.Resident += taille;
            else
                madvise(bloc, taille, MADV_FREE);
            return;
        }
    }
    munmap(bloc, taille);
}

} // namespace PagesEnormes
