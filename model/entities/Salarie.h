#pragma once

#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TSalarie(P) \
    P(Texte, Code)                 \
    P(Texte, NomUsage)             \
    P(Texte, Civilite)             \
    P(Texte, Mail)                 \
    P(Texte, Ntt)                  \
    P(Texte, NaissanceDep)         \
    P(Texte, NaissancePays)        \
    P(Texte, NaissanceLieu)        \
    P(Texte, LibVoie)              \
    P(Texte, CodePostal)           \
    P(Texte, Localite)             \
    P(Texte, Pays)                 \
    P(Texte, CodeDistrib)          \
    P(Texte, Nir)                  \
    P(Texte, NomFam)               \
    P(Texte, Prenom)               \
    P(Date, NaissanceDate)         \
    P(Texte, CpltLoc)              \
    P(Texte, ServiceDistrib)       \
    P(Texte, CodeUe)               \
    P(Date, DateDerniereModif)     \
    P(Entier, NbEnfants)           \
    P(Texte, StatutEtr)            \
    P(Texte, Embauche)             \
    P(Texte, NiveauFormation)      \
    P(Texte, NivDiplome)           \
    P(Texte, LibNaissance)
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
