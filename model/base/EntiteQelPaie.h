#pragma once

#include "model/base/EntiteBase.h"
#include "model/base/ListeEntiteId.h"

// The direct base of every stored payroll entity; the type the service, the lists and the caches
// name for one.
class TEntiteQelPaie : public TEntiteId
{
public:
    static const TClasseEntite &ClasseStatique();
    const TClasseEntite &ClasseEntite() const override { return ClasseStatique(); }

protected:
    void CopierDe(const TEntiteBase &Source) override { *this = static_cast<const TEntiteQelPaie &>(Source); }
};

// The list type of stored payroll entities: what the service returns and the caches keep.
template<class T>
class TListeEntiteQelPaie : public TListeEntiteId<T>
{
    static_assert(std::is_base_of_v<TEntiteQelPaie, T>, "TListeEntiteQelPaie holds payroll entities");

public:
    using TListeEntiteId<T>::TListeEntiteId;
    TListeEntiteQelPaie() = default;
};
