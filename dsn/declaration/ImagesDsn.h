#pragma once

#include <QIcon>

// The pictures of the declaration screens by their index in the program's image list: the tree's
// node kinds, the blocks of the control results, the link to the norm's document and the mark of a
// line in error.
namespace ImagesDsn {

// The mark of an entry line whose checks fail.
constexpr int ImageLigneEnErreur = 38;

// Makes sure the pictures are ready (once per process).
void Initialiser();
// The picture of Index; an empty icon for an index without one.
QIcon Icone(int Index);

} // namespace ImagesDsn
