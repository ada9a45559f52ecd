/*
 * Presents a contract's membership in a fund and the matching fund declaration as one object whose
 * setters save at once. The constructor looks the fund declaration up in the cache, and each
 * setter changes one of the two entities and then calls Sauver(). Sauver() looks at both, so a
 * change still pending on the other entity is saved along with it.
 */
#include "dsn/cache/BindableDeclCtCaisse.h"

TBindableDeclCtCaisse::TBindableDeclCtCaisse(TCacheQelPaie *Cache, TDeclarationContratCaisse *Dcc,
                                             qint64 DsnId)
    : FDeclCtCaisse(Dcc)
    , FCache(Cache)
{
    // Trouver() may give null when the declaration holds no such fund, which is why FDeclCaisse is
    // tested before each use.
    FDeclCaisse = Cache->GetDeclarationsCaisses(DsnId)->Trouver(Dcc->DeclarationCaisseId());
}

TCaisse::TTypeCaisse TBindableDeclCtCaisse::GetTypeCaisse() const
{
    return FDeclCaisse ? FDeclCaisse->TypeCaisse() : TCaisse::TTypeCaisse(0);
}

void TBindableDeclCtCaisse::Sauver()
{
    if (FDeclCaisse && FDeclCaisse->EstModifie()) {
        // The mark is cleared only after the service returns: if the call throws, the entity stays
        // marked, the membership is not reached and the next setter tries again.
        FCache->Service()->SauverDeclarationCaisse(*FDeclCaisse);
        FDeclCaisse->SetEstModifie(false);
    }
    if (FDeclCtCaisse->EstModifie()) {
        FCache->Service()->SauverDeclarationContratCaisse(*FDeclCtCaisse);
        FDeclCtCaisse->SetEstModifie(false);
    }
}

#define QEL_BINDABLE_CAISSE(Propriete)                                                                       \
    void TBindableDeclCtCaisse::Set##Propriete(const QString &Valeur)                                        \
    {                                                                                                        \
        if (FDeclCaisse)                                                                                     \
            FDeclCaisse->Set##Propriete(Valeur);                                                             \
        Sauver();                                                                                            \
    }
// The two names differ for LibelleDeclCtCaisse, which sets the membership's own Libelle, since
// Libelle here already means the fund's.
#define QEL_BINDABLE_ADHESION(Propriete, Entite)                                                             \
    void TBindableDeclCtCaisse::Set##Propriete(const QString &Valeur)                                        \
    {                                                                                                        \
        FDeclCtCaisse->Set##Entite(Valeur);                                                                  \
        Sauver();                                                                                            \
    }
QEL_BINDABLE_CAISSE(Libelle)
QEL_BINDABLE_CAISSE(OpsId)
QEL_BINDABLE_CAISSE(Delegataire)
QEL_BINDABLE_CAISSE(TypeCaisseStr)
QEL_BINDABLE_ADHESION(LibelleDeclCtCaisse, Libelle)
QEL_BINDABLE_ADHESION(Reference, Reference)
QEL_BINDABLE_ADHESION(PersonnelCouvert, PersonnelCouvert)
