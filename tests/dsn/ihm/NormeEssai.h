#pragma once

#include <memory>

class TCacheQelPaie;

// A cache over the norm data of one listed rubric, S21.G00.40.007, with the values 02 "CDD",
// 01 "CDI" and 03 "Intérim" stored in that order. Declared apart: the grids' tests cannot include the
// model's headers (their enumerations share member names).
struct TLibererCache
{
    void operator()(TCacheQelPaie *Cache) const;
};
std::unique_ptr<TCacheQelPaie, TLibererCache> CacheNormeEssai();
