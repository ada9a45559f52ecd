#pragma once

#include <QString>

// The document store's filing-plan chooser, as the filing-plan settings, the partner download and the
// DSN files' manual filing ask it: the user picks a node of the store's filing tree. True with the node's
// id as text (Cle) and its label (Valeur); false when the user chose none or no store is signed in.
bool DemanderPlanDeClassement(QString &Cle, QString &Valeur);
