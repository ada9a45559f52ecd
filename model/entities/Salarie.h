#pragma once

#include "model/base/EntiteQelPaie.h"
#include "model/entities/ProprietesPartagees.h"

// clang-format off
#define QEL_PROPRIETES_TSalarie(P)      \
    QEL_PROPRIETES_SALARIE_IDENTITE(P)  \
    P(Date, DateDerniereModif)          \
    QEL_PROPRIETES_SALARIE_SITUATION(P)
// clang-format on

// An employee of the client company as the dossier knows him or her.
class TSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TSalarie, TEntiteQelPaie)

public:
    // Code - NAME Prenom, the name in use when there is one, else the family name, in capitals
    // (letters a to z only).
    QString LibAffichage() const override;
};
