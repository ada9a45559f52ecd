#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rows of field texts held in memory (a row is the list of its fields' texts).
class TListeEnregistrement
{
public:
    int Count() const { return int(FLignes.size()); }
    // Appends an empty row; its position.
    int Ajouter();
    QStringList &LElements(int Idx) { return FLignes[Idx]; }
    const QStringList &LElements(int Idx) const { return FLignes.at(Idx); }
    void Supprimer(int Idx) { FLignes.removeAt(Idx); }
    void ToutSupprimer() { FLignes.clear(); }

private:
    QList<QStringList> FLignes;
};

// The position of the first row whose field Colonne equals Valeur, -1 when none. With Trie, the
// rows are taken as sorted on that field (as integers when Numerique, else as texts in ordinal
// order) and searched by halving, then back to the first of equal rows; without it, they are
// scanned from the first.
int ChercherEnregistrement(const TListeEnregistrement &Liste, int Colonne, const QString &Valeur,
                           bool Numerique, bool Trie);
