#pragma once

#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TBeneficiaireHonoraire(P) \
    P(Texte, Qualite)                            \
    P(Texte, RaisonSociale)                      \
    P(Texte, CpltLoc)                            \
    P(Texte, LibVoie)                            \
    P(Texte, Insee)                              \
    P(Texte, ServiceDistrib)                     \
    P(Texte, CodePostal)                         \
    P(Texte, Localite)                           \
    P(Texte, Pays)                               \
    P(Texte, CodeDistribution)                   \
    P(Texte, CodeTaux)                           \
    P(Double, TvaDroitAuteur)                    \
    P(Entier, Millesime)                         \
    P(Texte, Nom)                                \
    P(Texte, Prenom)                             \
    P(Texte, Siren)                              \
    P(Texte, Nic)                                \
    P(Id, DsnId)
// clang-format on

// A person or firm, not an employee, to whom a DSN declares fees.
class TBeneficiaireHonoraire : public TEntiteQelPaie
{
    QEL_ENTITE(TBeneficiaireHonoraire, TEntiteQelPaie)

    // A firm (SIREN, NIC or company name given): RaisonSociale + " - " + Siren + Nic; a person: Nom
    // in capitals + " " + Prenom.
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_THonoraire(P) \
    P(Texte, TypeHonoraire)          \
    P(Texte, Code)                   \
    P(Id, BeneficiaireHonoraireId)   \
    P(Double, Montant)
// clang-format on

// A sum paid to a fee recipient.
class THonoraire : public TEntiteQelPaie
{
    QEL_ENTITE(THonoraire, TEntiteQelPaie)

    // The kind of fee; its ordinal, the two-digit code text, is the number of the DSN block whose
    // first item lists the fee codes of that kind.
    enum TTypeHonoraire : quint8 {
        thAvantageNature = 33,
        thPriseEnChargeIndemnites = 35,
        thRemuneration = 43,
    };

    // The code text read as an integer, blanks ignored, without range test (the empty text gives
    // 0); raises for a text that is not an integer.
    static TTypeHonoraire StringToTypeHonoraire(const QString &Texte);
    static QString TypeHonoraireToString(TTypeHonoraire Type);

    TTypeHonoraire TypeHonoraireEnum() const { return StringToTypeHonoraire(TypeHonoraire()); }
    void SetTypeHonoraireEnum(TTypeHonoraire Value) { SetTypeHonoraire(TypeHonoraireToString(Value)); }
};
