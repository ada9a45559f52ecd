#pragma once

#include "dsn/cache/CacheQelPaie.h"

#include <QString>

// One membership of a declared contract in a fund shown with its fund declaration as one flat object
// (a grid row, a search list). Every write saves at once through the cache's service what it changed;
// the entities belong to the declaration's cache. A membership whose fund declaration is not found
// reads empty texts and saves nothing of the fund.
class TBindableDeclCtCaisse
{
public:
    TBindableDeclCtCaisse(TCacheQelPaie *Cache, TDeclarationContratCaisse *Dcc, qint64 DsnId);

    QString Libelle() const { return FDeclCaisse ? FDeclCaisse->Libelle() : QString(); }
    void SetLibelle(const QString &Valeur);
    QString LibelleDeclCtCaisse() const { return FDeclCtCaisse->Libelle(); }
    void SetLibelleDeclCtCaisse(const QString &Valeur);
    QString OpsId() const { return FDeclCaisse ? FDeclCaisse->OpsId() : QString(); }
    void SetOpsId(const QString &Valeur);
    QString Reference() const { return FDeclCtCaisse->Reference(); }
    void SetReference(const QString &Valeur);
    QString Delegataire() const { return FDeclCaisse ? FDeclCaisse->Delegataire() : QString(); }
    void SetDelegataire(const QString &Valeur);
    QString PersonnelCouvert() const { return FDeclCtCaisse->PersonnelCouvert(); }
    void SetPersonnelCouvert(const QString &Valeur);
    QString TypeCaisseStr() const { return FDeclCaisse ? FDeclCaisse->TypeCaisseStr() : QString(); }
    void SetTypeCaisseStr(const QString &Valeur);
    qint64 DeclCtCaisseId() const { return FDeclCtCaisse->Id(); }
    TDeclarationCaisse *DeclCaisse() const { return FDeclCaisse; }
    TDeclarationContratCaisse *DeclCtCaisse() const { return FDeclCtCaisse; }
    TCaisse::TTypeCaisse GetTypeCaisse() const;

private:
    // Saves the fund declaration, then the membership, each only when marked modified.
    void Sauver();

    TDeclarationCaisse *FDeclCaisse = nullptr;
    TDeclarationContratCaisse *FDeclCtCaisse;
    TCacheQelPaie *FCache;
};
