#pragma once

#include "base/EnumSet.h"
#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TCaisse(P) \
    P(Texte, Libelle)             \
    P(Texte, OpsId)               \
    P(Texte, TypeCaisseStr)       \
    P(Texte, Delegataire)
// clang-format on

// A social organism the dossier declares and pays to.
class TCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TCaisse, TEntiteQelPaie)

    // Organism types; the code text of a type is its ordinal on two digits. There is no member 0,
    // and a stored code outside the table reads as an ordinal without a member.
    enum TTypeCaisse : quint8 {
        tcAgircArrco = 1,
        tcCongesPayes = 2,
        tcCamieg = 3,
        tcCcvrp = 4,
        tcCnieg = 5,
        tcCongeSpectacle = 6,
        tcCrpcen = 7,
        tcCrpnpac = 8,
        tcOrganismeComplementaire = 9,
        tcDgfip = 10,
        tcIrcantec = 11,
        tcMsa = 12,
        tcPoleEmploi = 13,
        tcUrssaf = 14,
        tcCpf = 15,
        tcCnracl = 16,
        tcFspoeie = 17,
        tcRaep = 18,
        tcSre = 19,
        tcRafp = 20,
        tcCnbf = 21,
        tcCavec = 22,
    };
    using TTypeCaisses = TEnumSet<TTypeCaisse>;

    // The code text read as an integer, blanks ignored, without range test (the empty text gives
    // 0); raises for a text that is not an integer.
    static TTypeCaisse StringToTypeCaisse(const QString &Texte);
    static QString TypeCaisseToString(TTypeCaisse Type);
    // The empty text outside 1 to 22.
    static QString TypeCaisseToLibelle(TTypeCaisse Type);
    // "14=URSSAF": a line of a code=label list.
    static QString TypeCaisseToCleValeur(TTypeCaisse Type);

    TTypeCaisse TypeCaisse() const { return StringToTypeCaisse(TypeCaisseStr()); }
    void SetTypeCaisse(TTypeCaisse Value) { SetTypeCaisseStr(TypeCaisseToString(Value)); }

    QString LibAffichage() const override { return Libelle(); }
};

// clang-format off
#define QEL_PROPRIETES_TContratCaisse(P) \
    P(Texte, Entite)                     \
    P(Texte, PeriodicitePaiment)         \
    P(Id, EtablissementId)               \
    P(Id, CaisseId)                      \
    P(Texte, Reference)                  \
    P(Texte, TypePop)                    \
    P(Texte, Libelle)
// clang-format on

// A membership contract of an establishment with an organism.
class TContratCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TContratCaisse, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TDeclarationCaisse(P) \
    P(Texte, Libelle)                        \
    P(Texte, TypeCaisseStr)                  \
    P(Id, CaisseId)                          \
    P(Id, DsnId)                             \
    P(Texte, OpsId)                          \
    P(Texte, Delegataire)
// clang-format on

// An organism as declared in one DSN.
class TDeclarationCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationCaisse, TEntiteQelPaie)

    TCaisse::TTypeCaisse TypeCaisse() const { return TCaisse::StringToTypeCaisse(TypeCaisseStr()); }
    void SetTypeCaisse(TCaisse::TTypeCaisse Value) { SetTypeCaisseStr(TCaisse::TypeCaisseToString(Value)); }

    QString LibAffichage() const override { return Libelle(); }
};

// clang-format off
#define QEL_PROPRIETES_TDeclarationContratCaisse(P) \
    P(Texte, Entite)                                \
    P(Texte, PeriodicitePaiment)                    \
    P(Texte, Reference)                             \
    P(Id, ContratCaisseId)                          \
    P(Texte, IdTech)                                \
    P(Texte, PersonnelCouvert)                      \
    P(Id, DeclarationCaisseId)                      \
    P(Texte, TypePop)                               \
    P(Texte, Libelle)
// clang-format on

// A membership contract as declared in one DSN, under a declared organism.
class TDeclarationContratCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationContratCaisse, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TAffiliationPrev(P) \
    P(Texte, Option)                       \
    P(Texte, Population)                   \
    P(Id, DeclarationContratId)            \
    P(Id, DeclarationContratCaisseId)      \
    P(Entier, NbEnfant)                    \
    P(Entier, NbAdAdulte)                  \
    P(Entier, NbAd)                        \
    P(Entier, NbAdAutre)                   \
    P(Entier, NbAdEnfant)                  \
    P(Texte, IdTech)                       \
    P(Date, DateDeb)                       \
    P(Date, DateFin)
// clang-format on

// The affiliation of a declared contract to a declared membership contract of a provident organism.
class TAffiliationPrev : public TEntiteQelPaie
{
    QEL_ENTITE(TAffiliationPrev, TEntiteQelPaie)
};
