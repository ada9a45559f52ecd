#pragma once

#include "model/base/EntiteBase.h"
#include "model/base/QelListe.h"

// A list of entities with identifiers. The constructors that take an ownership flag order and
// compare items by Id (two objects with the same Id count as the same item); the default
// constructor keeps comparison by identity. Lookup by Id works whatever the constructor.
template<class T>
class TListeEntiteId : public TQelListe<T>
{
    static_assert(std::is_base_of_v<TEntiteId, T>, "TListeEntiteId holds TEntiteId descendants");

public:
    TListeEntiteId() = default;
    explicit TListeEntiteId(bool AOwnsObjects)
        : TQelListe<T>(ComparerId, AOwnsObjects)
    {}
    // The items of Collection in their order. A list that does not own its items shares them; an
    // owning list gets its own copies (same class, made by Assigner), since the items already
    // belong to someone and two owners would free them twice.
    TListeEntiteId(const TQelListeAbstraite<T> &Collection, bool AOwnsObjects)
        : TListeEntiteId(Collection.ToList(), AOwnsObjects)
    {}
    TListeEntiteId(const QList<T *> &Collection, bool AOwnsObjects)
        : TListeEntiteId(AOwnsObjects)
    {
        for (T *item : Collection)
            this->Add(AOwnsObjects ? Copier(item) : item);
    }

    // Ascending Id, on all 64 bits.
    static int ComparerId(const T *A, const T *B)
    {
        const qint64 a = A->Id(), b = B->Id();
        return a < b ? -1 : (a > b ? 1 : 0);
    }

    using TQelListeAbstraite<T>::Trouver;
    using TQelListeAbstraite<T>::TrouverIndex;
    // The first item whose Id is I; nullptr when none.
    T *Trouver(qint64 I) const
    {
        return TQelListeAbstraite<T>::Trouver([I](T *item) { return item->Id() == I; });
    }
    int TrouverIndex(qint64 I) const
    {
        return TQelListeAbstraite<T>::TrouverIndex([I](T *item) { return item->Id() == I; });
    }

private:
    static T *Copier(const T *item)
    {
        std::unique_ptr<TEntiteBase> copie = item->ClasseEntite().Creer();
        copie->Assigner(item);
        return static_cast<T *>(copie.release());
    }
};
