#pragma once

#include "designer/Feuille.h"

#include <QList>
#include <QString>

// The kinds of element the designer creates: the insertion action, its caption, the toolbox button
// that stands for it and the class it makes.
struct TKindComposant
{
    QString Action;
    QString Libelle;
    QString Bouton;
    TCClass Classe;
};
const QList<TKindComposant> &KindsInsertion();

// The class that makes an element like this one (a figure read from a file is a plain figure, its
// record tells its shape); null for a kind the designer does not know.
TCClass ClasseDe(const TCComposant &Composant);
// Whether the element is of exactly that class.
bool EstDeClasse(const TCComposant &Composant, TCClass Classe);
// A text the keyboard types into: a plain, short, reversed or oriented label (not a field).
bool EstLibelle(const TCComposant &Composant);
