#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include <sys/mman.h>

// Large blocks that a load fills as it goes on. The whole huge pages inside a block are advised as
// such: the system then hands each over in one fault instead of one per small page, and a small
// page's fault costs several microseconds on a virtual machine. Only a hint: refused, the block works
// with small pages.
namespace PagesEnormes {

inline constexpr size_t Taille = size_t(2) << 20;

inline void Conseiller(void *debut, size_t octets)
{
    const uintptr_t d = reinterpret_cast<uintptr_t>(debut);
    const uintptr_t premiere = (d + Taille - 1) / Taille * Taille;
    const uintptr_t fin = (d + octets) / Taille * Taille;
    if (fin > premiere)
        madvise(reinterpret_cast<void *>(premiere), fin - premiere, MADV_HUGEPAGE);
}

inline size_t Arrondi(size_t octets)
{
    return (octets + Taille - 1) / Taille * Taille;
}

// Blocks given back are kept, up to a bound, for the next ones of the same size: a load after a load
// reuses memory already mapped instead of faulting new pages in, and closing one does not unmap it.
// Beyond the first few dozen megabytes, kept blocks are marked free to the system, which takes their
// pages back when it runs short (the next use then faults them in again, as a new block would).
// Both are thread-safe; a block comes back with the size it was taken with. A block given back while
// its owner still grows is kept only within those first megabytes (`auDelaMarquerLibre` false) and
// unmapped beyond them: marked free, it would still count in the process's memory as the load goes
// on.
void *Prendre(size_t octets);
void Rendre(void *bloc, size_t octets, bool auDelaMarquerLibre = true);

// For containers that may grow large (a load's list of records, an index over it): from a megabyte
// on, their memory is a block of huge pages of its own, kept for the next when given back (Rendre);
// below, the heap's.
template<typename T>
struct TAllocateurGrand
{
    using value_type = T;
    static constexpr size_t Grand = size_t(1) << 20;

    TAllocateurGrand() = default;
    template<typename U>
    TAllocateurGrand(const TAllocateurGrand<U> &)
    {}
    T *allocate(size_t n)
    {
        if (n * sizeof(T) < Grand)
            return std::allocator<T>().allocate(n);
        if (void *p = Prendre(n * sizeof(T)))
            return static_cast<T *>(p);
        throw std::bad_alloc();
    }
    void deallocate(T *p, size_t n)
    {
        if (n * sizeof(T) < Grand)
            std::allocator<T>().deallocate(p, n);
        else
            Rendre(p, n * sizeof(T), false); // mostly a block left behind as the list grows
    }
    friend bool operator==(const TAllocateurGrand &, const TAllocateurGrand &) { return true; }
};

} // namespace PagesEnormes
