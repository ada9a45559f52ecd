#pragma once

#include "model/base/EntiteQelPaie.h"

// An entity with one property of every kind, and a subclass, to try the declaration mechanism
// and the lists without depending on a real entity class.
// clang-format off
#define QEL_PROPRIETES_TEntiteEssai(P) \
    P(Texte, Nom)                      \
    P(Entier, Nombre)                  \
    P(Id, LienId)                      \
    P(Double, Taux)                    \
    P(Booleen, Actif)                  \
    P(Date, Jour)                      \
    P(DateHeure, Horodatage)           \
    P(Mois, Mois)                      \
    P(Double, MontantCalc)             \
    P(Nullable, MontantSaisi)          \
    P(Effectif, Montant)               \
    P(EffectifLecture, MontantLu)      \
    P(Double, MontantLuCalc)           \
    P(Nullable, MontantLuSaisi)
// clang-format on

class TEntiteEssai : public TEntiteQelPaie
{
    QEL_ENTITE(TEntiteEssai, TEntiteQelPaie)

public:
    TEntiteEssai() { ++Vivants; }
    TEntiteEssai(const TEntiteEssai &Autre)
        : TEntiteQelPaie(Autre)
    {
        ++Vivants;
    }
    TEntiteEssai &operator=(const TEntiteEssai &) = default;
    ~TEntiteEssai() override { --Vivants; }

    // Objects alive, to see which list frees what.
    static inline int Vivants = 0;
};

#define QEL_PROPRIETES_TEntiteEssaiDerivee(P) P(Texte, Complement)

class TEntiteEssaiDerivee : public TEntiteEssai
{
    QEL_ENTITE(TEntiteEssaiDerivee, TEntiteEssai)
};

// An entity with Id and Nom set, for lists.
inline TEntiteEssai *NouvelleEntite(qint64 Id, const QString &Nom = QString())
{
    auto *e = new TEntiteEssai;
    e->SetId(Id);
    e->SetNom(Nom);
    return e;
}
