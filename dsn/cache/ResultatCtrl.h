#pragma once

#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/FonctionsDsn.h"

#include <QString>

// Where a control result leads: the entity of the declaration it is about, with the entities above it
// (a remuneration's payment, that payment's contract, its employee and establishment...), found in
// the cache; and the screen control that shows its rubric. The locator owns none of the entities.
class TInfosResultatCtrl
{
public:
    explicit TInfosResultatCtrl(TCacheQelPaie *Cache)
        : FCache(Cache)
    {}

    // Fills the fields for the result of rubric Segment and target Cible in Decl. A blank segment does
    // nothing; an invalid code raises the rubric's argument error, a section or group code EConvertError.
    void TrouverEntiteSegment(const QString &Segment, qint64 Cible, TDsnDossier *Decl);

    const TRubriqueDsn &Rubrique() const { return FRubrique; }
    int BlocInt() const { return FBlocInt; }
    TEtablissement *Etab() const { return FEtab; }
    TVersementOps *VersOPS() const { return FVersOPS; }
    TBordereauCotisation *Bdx() const { return FBdx; }
    TCotisationAgregee *CA() const { return FCA; }
    TDeclarationSalarie *Sal() const { return FSal; }
    TDeclarationModifSalarie *ModifSal() const { return FModifSal; }
    TDeclarationContrat *CT() const { return FCT; }
    TVersement *Vers() const { return FVers; }
    TRemuneration *Rem() const { return FRem; }
    TPrime *Prime() const { return FPrime; }
    TActivite *Act() const { return FAct; }
    TRevenuBrut *RB() const { return FRB; }
    TPreavis *Preavis() const { return FPreavis; }
    TDeclarationSuspensionTravail *ST() const { return FST; }
    TBaseAssujettie *BA() const { return FBA; }
    TCpltBaseAssujettie *CBA() const { return FCBA; }
    TCotisationProportionnelle *CotPro() const { return FCotPro; }
    TLieuTravail *Lieu() const { return FLieu; }
    TAffiliationPrev *AffCaisse() const { return FAffCaisse; }
    TPenibilite *Pen() const { return FPen; }
    TAnciennete *Anc() const { return FAnc; }
    TTempsPartielThera *TPT() const { return FTPT; }
    TDeclarationArretTravail *DeclAT() const { return FDeclAT; }
    TCotisationEtablissement *CotEtab() const { return FCotEtab; }
    TComposantVersement *CompVers() const { return FCompVers; }
    TDeclarationContratCaisse *DeclarationContratCaisse() const { return FDeclarationContratCaisse; }
    TContactDsn *Contact() const { return FContact; }
    TDeclarationCaisse *DeclarationCaisse() const { return FDeclarationCaisse; }
    TTitre *Titre() const { return FTitre; }
    TRegularisationPas *RegularisationPas() const { return FRegularisationPas; }
    TBeneficiaireHonoraire *BeneficiaireHonoraire() const { return FBeneficiaireHonoraire; }
    TLigneService *LigneService() const { return FLigneService; }

private:
    qint64 DsnId() const { return FDecl ? FDecl->Id() : 0; }
    void TrouverEtab(qint64 Id);
    void TrouverDeclarationCaisse(qint64 Id);
    void TrouverDeclarationContratCaisse(qint64 Id);
    void TrouverVersOps(qint64 Id);
    void TrouverBdx(qint64 Id);
    void TrouverSal(qint64 Id);
    void TrouverBlocSalarie(qint64 Dsn, qint64 SalarieId);
    void TrouverCT(qint64 Id);
    void TrouverBlocContrat(qint64 Dsn, qint64 ContratId);
    void SuiteCT();
    void TrouverVers(qint64 Id);
    void TrouverRem(qint64 Id);
    void TrouverDeclAT(qint64 Id);
    void TrouverBA(qint64 Id);
    void TrouverBlocLieu(qint64 Id);

    TCacheQelPaie *FCache;
    TRubriqueDsn FRubrique;
    TEtablissement *FEtab = nullptr;
    TVersementOps *FVersOPS = nullptr;
    TBordereauCotisation *FBdx = nullptr;
    TCotisationAgregee *FCA = nullptr;
    TDeclarationSalarie *FSal = nullptr;
    TDeclarationModifSalarie *FModifSal = nullptr;
    TDeclarationContrat *FCT = nullptr;
    TVersement *FVers = nullptr;
    TRemuneration *FRem = nullptr;
    TPrime *FPrime = nullptr;
    TActivite *FAct = nullptr;
    TRevenuBrut *FRB = nullptr;
    TPreavis *FPreavis = nullptr;
    TDeclarationSuspensionTravail *FST = nullptr;
    TBaseAssujettie *FBA = nullptr;
    TCpltBaseAssujettie *FCBA = nullptr;
    TCotisationProportionnelle *FCotPro = nullptr;
    TLieuTravail *FLieu = nullptr;
    TAffiliationPrev *FAffCaisse = nullptr;
    TDsnDossier *FDecl = nullptr;
    TPenibilite *FPen = nullptr;
    TAnciennete *FAnc = nullptr;
    TTempsPartielThera *FTPT = nullptr;
    TDeclarationArretTravail *FDeclAT = nullptr;
    TCotisationEtablissement *FCotEtab = nullptr;
    TComposantVersement *FCompVers = nullptr;
    TDeclarationContratCaisse *FDeclarationContratCaisse = nullptr;
    TContactDsn *FContact = nullptr;
    int FBlocInt = 0;
    TDeclarationCaisse *FDeclarationCaisse = nullptr;
    TTitre *FTitre = nullptr;
    TRegularisationPas *FRegularisationPas = nullptr;
    TBeneficiaireHonoraire *FBeneficiaireHonoraire = nullptr;
    TLigneService *FLigneService = nullptr;
    TCoordsBancairesSpec *FCoordsBancairesSpec = nullptr;
    TCpltOeth *FCpltOeth = nullptr;
};

// The screen control of a rubric and its caption label (or, for a grid, the column to select as
// decimal text; "0" when neither).
struct TComposantRC
{
    QString Composant;
    QString LabelComp = QStringLiteral("0");
};

// The rubric's own row, else its block's, else the empty pair; never raises.
TComposantRC TrouverComposantRC(const QString &Rubrique);
