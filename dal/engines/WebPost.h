#pragma once

#include <QString>

#include <memory>
#include <vector>

class TComponent;

// One form field of a request: a name and its value.
class TWebPostItem
{
public:
    const QString &Name() const { return FName; }
    void SetName(const QString &Valeur) { FName = Valeur; }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &Valeur) { FValue = Valeur; }
    void Assign(const TWebPostItem &Source);

private:
    QString FName;
    QString FValue;
};

// The form fields of a poster, in order; the collection owns its items.
class TWebPostItems
{
public:
    explicit TWebPostItems(TComponent *Proprietaire)
        : FProprietaire(Proprietaire)
    {}
    TWebPostItems(const TWebPostItems &) = delete;
    TWebPostItems &operator=(const TWebPostItems &) = delete;

    // The component the fields belong to.
    TComponent *Owner() const { return FProprietaire; }

    int Count() const { return int(FItems.size()); }
    // A new empty field at the end.
    TWebPostItem *Add();
    // A new empty field at Index (0 to Count()); EListError otherwise.
    TWebPostItem *Insert(int Index);
    // The field at Index; EListError when there is none.
    TWebPostItem *Items(int Index) const;
    // Copies the name and value of Valeur into the field at Index.
    void SetItems(int Index, const TWebPostItem &Valeur);
    void Delete(int Index);
    void Clear() { FItems.clear(); }

private:
    void VerifierIndice(int Index, int Limite) const;

    TComponent *FProprietaire;
    std::vector<std::unique_ptr<TWebPostItem>> FItems;
};
