#pragma once

#include <QChar>
#include <QList>
#include <QString>

// A list of 32-bit integers.
class TListeEntier
{
public:
    int Count() const { return int(FElements.size()); }
    int LElements(int Idx) const { return FElements.at(Idx); }
    void EElements(int Idx, int Value) { FElements[Idx] = Value; }
    void Ajouter(int Value) { FElements.append(Value); }
    // The position of Value, -1 when absent.
    int Trouver(int Value) const { return int(FElements.indexOf(Value)); }
    void ToutSupprimer() { FElements.clear(); }
    // Dest becomes a copy of this list.
    void Copier(TListeEntier &Dest) const { Dest.FElements = FElements; }
    // The elements in decimal joined by Separateur ("1,2,3"); empty for an empty list.
    QString EnChaine(QChar Separateur) const;

private:
    QList<int> FElements;
};
