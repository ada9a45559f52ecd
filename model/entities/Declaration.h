#pragma once

#include "model/base/EntiteQelPaie.h"

#include <memory>

// The declaration, the DSN value lists, the accounting firm and its staff.

// clang-format off
#define QEL_PROPRIETES_TDsnDossier(P) \
    P(Texte, Nature)                  \
    P(Texte, TypeDsn)                 \
    P(Entier, Fraction)               \
    P(Texte, NumOrdre)                \
    P(Date, DateMois)                 \
    P(Date, DateConst)                \
    P(DateHeure, DateHeureConst)      \
    P(Texte, Champ)                   \
    P(Texte, IdMetier)                \
    P(Id, DsnLieeId)                  \
    P(Id, EtablissementId)            \
    P(Entier, Etat)                   \
    P(Booleen, Erreurs)               \
    P(Date, DateGen)                  \
    P(Entier, Phase)                  \
    P(Booleen, Anticipee)             \
    P(Texte, Depot)                   \
    P(Texte, EvtDeclencheur)          \
    P(Texte, DernierSiretConnu)
// clang-format on

// One DSN declaration of a client company. Fraction holds the number of this fraction as its tens
// digit and the number of fractions as its units digit; linked declarations point back through
// DsnLieeId to the one before.
class TDsnDossier : public TEntiteQelPaie
{
    QEL_ENTITE(TDsnDossier, TEntiteQelPaie)

public:
    TDsnDossier() = default;
    // A new declaration carrying most of ACopier's data (plain constructor for nullptr): Id 0,
    // not modified, and without Anticipee, EvtDeclencheur and DernierSiretConnu, which belong to
    // the declaration copied from.
    explicit TDsnDossier(const TDsnDossier *ACopier);

    // A copy bearing the same Id, not modified; nullptr for nullptr.
    static std::unique_ptr<TDsnDossier> Cloner(const TDsnDossier *Dsn);
};

// clang-format off
#define QEL_PROPRIETES_TListeDsn(P) \
    P(Texte, Datatype)              \
    P(Texte, Valeur)                \
    P(Texte, Lib)                   \
    P(Entier, Phase)
// clang-format on

// One entry of a DSN value list: a code and its label, valid in one phase.
class TListeDsn : public TEntiteQelPaie
{
    QEL_ENTITE(TListeDsn, TEntiteQelPaie)

public:
    QString LibAffichage() const override; // Valeur - Lib
};

// clang-format off
#define QEL_PROPRIETES_TCabinet(P)   \
    P(Texte, Code)                   \
    P(Texte, Rs)                     \
    P(Texte, Siren)                  \
    P(Texte, Nic)                    \
    P(Texte, LibVoie)                \
    P(Texte, CodePostal)             \
    P(Texte, Localite)               \
    P(Texte, Pays)                   \
    P(Texte, CodeDistrib)            \
    P(Texte, CpltLoc)                \
    P(Texte, ServiceDistrib)         \
    P(Booleen, ValidationVersementAuto)
// clang-format on

// The accounting firm.
class TCabinet : public TEntiteQelPaie
{
    QEL_ENTITE(TCabinet, TEntiteQelPaie)

public:
    QString LibAffichage() const override; // Code - Rs
};

// clang-format off
#define QEL_PROPRIETES_TCollaborateur(P) \
    P(Texte, Code)                       \
    P(Texte, Mdp)                        \
    P(Texte, NomPrenom)                  \
    P(Id, CabinetId)                     \
    P(Texte, Civilite)                   \
    P(Texte, Domaine)                    \
    P(Texte, Mail)                       \
    P(Texte, Tel)                        \
    P(Texte, Fax)
// clang-format on

// A staff member of the firm, the signed-in user. Mdp is the password typed at sign-in, kept in
// memory only for the session.
class TCollaborateur : public TEntiteQelPaie
{
    QEL_ENTITE(TCollaborateur, TEntiteQelPaie)

public:
    QString LibAffichage() const override; // Code - NomPrenom
};
