#pragma once

#include "base/Exception.h"

#include <QList>
#include <QString>
#include <QtNumeric>
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// How an item left or joined a list, for OnNotify.
enum TCollectionNotification { cnAdded, cnExtracted, cnRemoved };

// An ordered list of objects that may own them: when OwnsObjects is true, an item that leaves by
// Delete, Remove or Clear (not by Extract) is freed, and so are the items left when the list is
// destroyed. A comparer, when given, decides which items IndexOf, Remove and Contains take for the
// same and how Sort orders them; without one, items are compared by identity. Lists are moved, never
// copied, so that no two lists free the same item.
template<class T>
class TQelListeAbstraite
{
public:
    using TPredicat = std::function<bool(T *)>;
    using TComparateur = std::function<int(const T *, const T *)>;

    explicit TQelListeAbstraite(bool AOwnsObjects = true)
        : FOwnsObjects(AOwnsObjects)
    {}
    TQelListeAbstraite(const TComparateur &Comparateur, bool AOwnsObjects)
        : FComparateur(Comparateur)
        , FOwnsObjects(AOwnsObjects)
    {}
    virtual ~TQelListeAbstraite() { Clear(); }
    TQelListeAbstraite(const TQelListeAbstraite &) = delete;
    TQelListeAbstraite &operator=(const TQelListeAbstraite &) = delete;
    TQelListeAbstraite(TQelListeAbstraite &&Autre) noexcept
        : FItems(std::exchange(Autre.FItems, {}))
        , FComparateur(std::move(Autre.FComparateur))
        , FOwnsObjects(Autre.FOwnsObjects)
    {}

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    T *Items(int Idx) const
    {
        VerifierIndex(Idx);
        return FItems.at(Idx);
    }
    T *operator[](int Idx) const { return Items(Idx); }
    auto begin() const { return FItems.cbegin(); }
    auto end() const { return FItems.cend(); }
    const QList<T *> &ToList() const { return FItems; }

    // Called after an item joined the list and before a leaving item is freed.
    std::function<void(T *Item, TCollectionNotification Action)> OnNotify;

    int Add(T *Item)
    {
        FItems.append(Item);
        Notifier(Item, cnAdded);
        return Count() - 1;
    }
    int Add(std::unique_ptr<T> Item) { return Add(Item.release()); }
    void Insert(int Idx, T *Item)
    {
        if (Idx < 0 || Idx > Count())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument hors limites"));
        FItems.insert(Idx, Item);
        Notifier(Item, cnAdded);
    }
    // Removes (and frees, when owning) the item at Idx; raises EArgumentOutOfRangeException
    // outside 0..Count-1 and leaves the list unchanged.
    void Delete(int Idx)
    {
        VerifierIndex(Idx);
        Sortir(FItems.takeAt(Idx), cnRemoved);
    }
    // Removes the first item for which F holds; when none does, raises "Aucune élément ne
    // correspond à la recheche" if ErreurSiPasTrouve, else does nothing.
    void Delete(const TPredicat &F, bool ErreurSiPasTrouve)
    {
        const int idx = TrouverIndex(F);
        if (idx >= 0)
            Delete(idx);
        else if (ErreurSiPasTrouve)
            throw Exception(QStringLiteral("Aucune élément ne correspond à la recheche"));
    }
    // Removes the first item the comparer takes for Item; its index, or -1.
    int Remove(const T *Item)
    {
        const int idx = IndexOf(Item);
        if (idx >= 0)
            Delete(idx);
        return idx;
    }
    // Takes the item out without freeing it; nullptr when absent.
    T *Extract(const T *Item)
    {
        const int idx = IndexOf(Item);
        if (idx < 0)
            return nullptr;
        T *item = FItems.takeAt(idx);
        Notifier(item, cnExtracted);
        return item;
    }
    void Clear()
    {
        while (!FItems.isEmpty())
            Sortir(FItems.takeLast(), cnRemoved);
    }
    int IndexOf(const T *Item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (FComparateur ? FComparateur(FItems.at(i), Item) == 0 : FItems.at(i) == Item)
                return i;
        return -1;
    }
    bool Contains(const T *Item) const { return IndexOf(Item) >= 0; }
    void Sort() { Sort(FComparateur); }
    void Sort(const TComparateur &Comparateur)
    {
        if (Comparateur)
            std::stable_sort(FItems.begin(), FItems.end(),
                             [&](const T *a, const T *b) { return Comparateur(a, b) < 0; });
        else
            std::stable_sort(FItems.begin(), FItems.end(), std::less<const T *>());
    }

    // The first item, in index order, for which F holds; nullptr when none.
    T *Trouver(const TPredicat &F) const
    {
        const int idx = TrouverIndex(F);
        return idx >= 0 ? FItems.at(idx) : nullptr;
    }
    int TrouverIndex(const TPredicat &F) const
    {
        for (int i = 0; i < Count(); ++i)
            if (F(FItems.at(i)))
                return i;
        return -1;
    }
    int Compter(const TPredicat &F) const
    {
        int n = 0;
        for (T *item : FItems)
            if (F(item))
                ++n;
        return n;
    }
    // True for an empty list.
    bool All(const TPredicat &F) const { return Compter(F) == Count(); }
    bool Any(const TPredicat &F) const { return TrouverIndex(F) >= 0; }
    // The sum of F over the items: an integer sum (EIntOverflow when it leaves the 32-bit range)
    // for an integer F, a double sum for a floating one.
    template<class F>
    auto Somme(F &&Fonction) const
    {
        using R = std::invoke_result_t<F &, T *>;
        if constexpr (std::is_integral_v<R>) {
            // Each term is checked too: a wider integer is never cut down to 32 bits unnoticed.
            int somme = 0;
            for (T *item : FItems) {
                const R terme = Fonction(item);
                if (!std::in_range<int>(terme) || qAddOverflow(somme, int(terme), &somme))
                    throw EIntOverflow(QStringLiteral("Débordement d'entier"));
            }
            return somme;
        } else {
            static_assert(std::is_floating_point_v<R>, "Somme takes a function to an integer or a double");
            double somme = 0.0;
            for (T *item : FItems)
                somme += Fonction(item);
            return somme;
        }
    }

protected:
    const TComparateur &Comparateur() const { return FComparateur; }

private:
    void VerifierIndex(int Idx) const
    {
        if (Idx < 0 || Idx >= Count())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument hors limites"));
    }
    void Notifier(T *Item, TCollectionNotification Action)
    {
        if (OnNotify)
            OnNotify(Item, Action);
    }
    void Sortir(T *Item, TCollectionNotification Action)
    {
        Notifier(Item, Action);
        if (FOwnsObjects)
            delete Item;
    }

    QList<T *> FItems;
    TComparateur FComparateur;
    bool FOwnsObjects = true;
};

template<class T>
class TQelListe : public TQelListeAbstraite<T>
{
public:
    using TQelListeAbstraite<T>::TQelListeAbstraite;

    // The items for which F holds, in their order, in a new list that does not own them.
    std::unique_ptr<TQelListe<T>> SousEnsemble(const typename TQelListeAbstraite<T>::TPredicat &F) const
    {
        auto liste = std::make_unique<TQelListe<T>>(false);
        for (T *item : *this)
            if (F(item))
                liste->Add(item);
        return liste;
    }
};
