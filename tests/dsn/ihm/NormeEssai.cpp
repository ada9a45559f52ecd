/*
 * Builds the DSN norm cache shared by the code list tests, from one control and three values
 * stored in memory.
 */
#include "NormeEssai.h"

#include "bridge/service/ServiceQelPaieMemoire.h"
#include "dsn/cache/CacheQelPaie.h"

using namespace Qt::StringLiterals;

// The delete stands here because the header only forward-declares TCacheQelPaie.
void TLibererCache::operator()(TCacheQelPaie *Cache) const
{
    delete Cache;
}

std::unique_ptr<TCacheQelPaie, TLibererCache> CacheNormeEssai()
{
    auto *service = new TServiceQelPaieMemoire();
    TDsnControle c;
    c.SetSegment(u"S21.G00.40.007"_s);
    c.SetDatatype(u"S21.G00.40.007"_s);
    c.SetPhase(3);
    service->Stocker(c);
    for (const auto &[v, lib] :
         {std::pair{u"02"_s, u"CDD"_s}, {u"01"_s, u"CDI"_s}, {u"03"_s, u"Intérim"_s}}) {
        TListeDsn l;
        l.SetDatatype(u"S21.G00.40.007"_s);
        l.SetValeur(v);
        l.SetLib(lib);
        l.SetPhase(3);
        service->Stocker(l);
    }
    // Passing true leaves the service to the cache; nothing here deletes it.
    return std::unique_ptr<TCacheQelPaie, TLibererCache>(new TCacheQelPaie(service, true));
}
