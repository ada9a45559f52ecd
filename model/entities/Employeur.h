#pragma once

#include "model/base/EntiteQelPaie.h"

// The employer side of a dossier: the company, its establishments and their dated addresses, and
// the work places.

// clang-format off
#define QEL_PROPRIETES_TEntreprise(P) \
    P(Texte, Siren)                   \
    P(Id, EtablissementId)            \
    P(Texte, Implantation)            \
    P(Texte, CodeConv)
// clang-format on

// The client company; EtablissementId is its head office.
class TEntreprise : public TEntiteQelPaie
{
    QEL_ENTITE(TEntreprise, TEntiteQelPaie)

public:
    QString LibAffichage() const override; // "Entreprise"
};

// clang-format off
#define QEL_PROPRIETES_TEtablissement(P) \
    P(Texte, Code)                       \
    P(Texte, Nic)                        \
    P(Texte, Ape)                        \
    P(Texte, RemAgsExp)                  \
    P(Texte, Rs)                         \
    P(Texte, NatureJur)                  \
    P(Texte, CodeConv)                   \
    P(Texte, OpcoCode)                   \
    P(Texte, DemandeSortieDSN)
// clang-format on

class TEtablissement : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissement, TEntiteQelPaie)

public:
    QString LibAffichage() const override; // Code - Rs
};

// clang-format off
#define QEL_PROPRIETES_TEtablissementAdresse(P) \
    P(Date, DateDeb)                            \
    P(Texte, CodePostal)                        \
    P(Texte, Localite)                          \
    P(Texte, CpltLoc)                           \
    P(Texte, ServiceDistrib)                    \
    P(Texte, LibVoie)                           \
    P(Id, EtablissementId)                      \
    P(Texte, Pays)                              \
    P(Texte, CodeDistrib)
// clang-format on

// One address of an establishment, valid from DateDeb; DateDeb 0 is the current address.
class TEtablissementAdresse : public TEntiteQelPaie
{
    QEL_ENTITE(TEtablissementAdresse, TEntiteQelPaie)

public:
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_TLieuTravail(P) \
    P(Texte, Code)                     \
    P(Texte, Ape)                      \
    P(Texte, LibVoie)                  \
    P(Texte, CodePostal)               \
    P(Texte, Localite)                 \
    P(Texte, Pays)                     \
    P(Texte, CodeDistrib)              \
    P(Texte, CpltLoc)                  \
    P(Texte, ServiceDistrib)           \
    P(Texte, Nature)                   \
    P(Texte, Insee)
// clang-format on

// A work place: Code is a SIRET, or a code of the dossier when Nature is "01".
class TLieuTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TLieuTravail, TEntiteQelPaie)

public:
    QString LibAffichage() const override; // Code - street and town
};
