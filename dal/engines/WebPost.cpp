/*
 * Keeps form fields in an ordered list where each is its own heap object, so a pointer to one
 * survives insertions and ends when the field is deleted or the list cleared.
 */
#include "dal/engines/WebPost.h"

#include "base/Exception.h"

using namespace Qt::StringLiterals;

void TWebPostItem::Assign(const TWebPostItem &Source)
{
    FName = Source.FName;
    FValue = Source.FValue;
}

void TWebPostItems::VerifierIndice(int Index, int Limite) const
{
    // Limite is itself allowed: Insert passes Count(), the others Count() - 1, which refuses every
    // index on an empty list.
    if (Index < 0 || Index > Limite)
        throw EListError(u"Indice de liste hors limites (%1)"_s.arg(Index));
}

TWebPostItem *TWebPostItems::Add()
{
    return Insert(Count());
}

TWebPostItem *TWebPostItems::Insert(int Index)
{
    VerifierIndice(Index, Count());
    return FItems.insert(FItems.begin() + Index, std::make_unique<TWebPostItem>())->get();
}

TWebPostItem *TWebPostItems::Items(int Index) const
{
    VerifierIndice(Index, Count() - 1);
    return FItems[size_t(Index)].get();
}

void TWebPostItems::SetItems(int Index, const TWebPostItem &Valeur)
{
    Items(Index)->Assign(Valeur);
}

void TWebPostItems::Delete(int Index)
{
    VerifierIndice(Index, Count() - 1);
    FItems.erase(FItems.begin() + Index);
}
