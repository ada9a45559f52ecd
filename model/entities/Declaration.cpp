/*
 * Defines the declaration, value-list, firm and staff entities with their labels, and copies
 * declarations. Cloner builds on the copy constructor and then puts the Id back, so both carry
 * over the same fields.
 */
#include "model/entities/Declaration.h"

using namespace Qt::StringLiterals;

QEL_DEFINIR_ENTITE(TDsnDossier)
QEL_DEFINIR_ENTITE(TListeDsn)
QEL_DEFINIR_ENTITE(TCabinet)
QEL_DEFINIR_ENTITE(TCollaborateur)

TDsnDossier::TDsnDossier(const TDsnDossier *ACopier)
{
    if (!ACopier)
        return;
    // The writes stay between the two Initialiser calls so that the new object ends up unmodified.
    // Fields are copied one by one: a property added to the macro is not carried over until it is
    // assigned here.
    Initialiser(true);
    SetId(0);
    // Stored forms straight across: the dates keep their text.
    FChamp = ACopier->FChamp;
    FDateMois = ACopier->FDateMois;
    FDateConst = ACopier->FDateConst;
    FDateHeureConst = ACopier->FDateHeureConst;
    FTypeDsn = ACopier->FTypeDsn;
    FNature = ACopier->FNature;
    FDateGen = ACopier->FDateGen;
    FNumOrdre = ACopier->FNumOrdre;
    FIdMetier = ACopier->FIdMetier;
    FFraction = ACopier->FFraction;
    FEtat = ACopier->FEtat;
    FDsnLieeId = ACopier->FDsnLieeId;
    FEtablissementId = ACopier->FEtablissementId;
    FErreurs = ACopier->FErreurs;
    FPhase = ACopier->FPhase;
    FDepot = ACopier->FDepot;
    Initialiser(false);
}

std::unique_ptr<TDsnDossier> TDsnDossier::Cloner(const TDsnDossier *Dsn)
{
    if (!Dsn)
        return nullptr;
    auto clone = std::make_unique<TDsnDossier>(Dsn);
    // Written straight to the field, because the constructor has already closed its initialising
    // phase.
    clone->FId = Dsn->FId;
    return clone;
}

QString TListeDsn::LibAffichage() const
{
    return Valeur() + u" - "_s + Lib();
}

QString TCabinet::LibAffichage() const
{
    return Code() + u" - "_s + Rs();
}

QString TCollaborateur::LibAffichage() const
{
    return Code() + u" - "_s + NomPrenom();
}
