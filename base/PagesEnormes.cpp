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
