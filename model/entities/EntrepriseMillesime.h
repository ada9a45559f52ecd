#pragma once

#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TEntrepriseMillesime(P) \
    P(Entier, Millesime)                       \
    P(Entier, Effectif)                        \
    P(Id, EntrepriseId)                        \
    P(Date, DateDebCvae)                       \
    P(Date, DateFinCvae)
// clang-format on

// The data of the company for one year.
class TEntrepriseMillesime : public TEntiteQelPaie
{
    QEL_ENTITE(TEntrepriseMillesime, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TEtablissementMillesime(P) \
    P(Id, EtablissementId)                        \
    P(Entier, Annee)                              \
    P(Entier, DecalFiscal)
// clang-format on

// The data of an establishment for one year.
class TEtablissementMillesime : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissementMillesime, TEntiteQelPaie)

    enum TDecalageFiscal : quint8 { dfSans, dfConstant, dfAbandon, dfAdoption };

    // DecalFiscal as the enumeration, without range test.
    TDecalageFiscal DecalageFiscal() const { return static_cast<TDecalageFiscal>(DecalFiscal()); }
    void SetDecalageFiscal(TDecalageFiscal Value) { SetDecalFiscal(Value); }
};

// clang-format off
#define QEL_PROPRIETES_TEtablissementPeriode(P) \
    P(Date, DateMois)                           \
    P(Entier, Effectif)                         \
    P(Id, EtablissementId)
// clang-format on

// The headcount of an establishment for one month.
class TEtablissementPeriode : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissementPeriode, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TCpltOeth(P) \
    P(Id, DsnId)                    \
    P(Texte, AccordOeth)            \
    P(Texte, TypeBoeth)             \
    P(Double, NbBoeth)              \
    P(Entier, MilRattache)
// clang-format on

// The complement of a DSN on the employment obligation for disabled workers.
class TCpltOeth : public TEntiteQelPaie
{
    QEL_ENTITE(TCpltOeth, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TContactDsn(P) \
    P(Texte, Nom)                     \
    P(Texte, Tel)                     \
    P(Texte, Mail)                    \
    P(Texte, TypeContact)             \
    P(Id, DsnId)
// clang-format on

// A contact person of a DSN.
class TContactDsn : public TEntiteQelPaie
{
    QEL_ENTITE(TContactDsn, TEntiteQelPaie)

    QString LibAffichage() const override { return Nom(); }
};

// clang-format off
#define QEL_PROPRIETES_TDeclarationDestinataire(P) \
    P(Texte, Code)                                 \
    P(Id, DsnId)
// clang-format on

// A recipient code of a DSN.
class TDeclarationDestinataire : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationDestinataire, TEntiteQelPaie)
};
