#pragma once

#include "model/base/EntiteQelPaie.h"

class TContrat;
class TDsnDossier;

// clang-format off
#define QEL_PROPRIETES_TDeclarationContrat(P) \
    P(Date, DateDeb)                          \
    P(Texte, Emploi)                          \
    P(Date, DateFinPrev)                      \
    P(Texte, RegMaladie)                      \
    P(Date, DateFin)                          \
    P(Texte, MotifRupture)                    \
    P(Texte, RefusPropositionCDI)             \
    P(Date, DateNotifRupture)                 \
    P(Date, DateSignRupture)                  \
    P(Date, DateEngLicenc)                    \
    P(Date, DateDjtp)                         \
    P(Booleen, Transaction)                   \
    P(Double, NbMoisCsp)                      \
    P(Double, NbMoisPreavisPap)               \
    P(Double, IndemnPreavis)                  \
    P(Texte, StatutPart)                      \
    P(Texte, MotifExcDsn)                     \
    P(Id, SalarieId)                          \
    P(Texte, StatutEmploi)                    \
    P(Texte, AffAC)                           \
    P(Texte, NumIntEmpl)                      \
    P(Texte, TypeGestionAC)                   \
    P(Date, DateAdhAC)                        \
    P(Date, DateDenAC)                        \
    P(Date, DateConvGestion)                  \
    P(Texte, NumConvGestion)                  \
    P(Texte, StatutConv)                      \
    P(Texte, StatutAgirc)                     \
    P(Texte, Nature)                          \
    P(Texte, Intitule)                        \
    P(Texte, UniteTpsTvl)                     \
    P(Double, TpsTvl)                         \
    P(Texte, Modalite)                        \
    P(Texte, AlsMos)                          \
    P(Texte, ConvColl)                        \
    P(Texte, Numero)                          \
    P(Double, TpsTvlRef)                      \
    P(Texte, MotifRecours)                    \
    P(Double, DedForfait)                     \
    P(Texte, StatutEtr)                       \
    P(Id, EtablissementId)                    \
    P(Id, LieuTravailId)                      \
    P(Texte, CaisseCp)                        \
    P(Texte, ComplPcs)                        \
    P(Texte, Pcs)                             \
    P(Texte, RegVieillesse)                   \
    P(Id, DsnId)                              \
    P(Id, ContratId)                          \
    P(Booleen, Inclure)                       \
    P(Texte, RegMaladieDeleg)                 \
    P(Texte, NumeroCertifSoc)                 \
    P(Texte, NumeroLabel)                     \
    P(Texte, NumeroLicenceEntSpec)            \
    P(Texte, NumeroObjetSpec)                 \
    P(Texte, StatutOrgSpec)                   \
    P(Texte, EmploiMulti)                     \
    P(Texte, EmployeurMulti)                  \
    P(Texte, CodeMetier)                      \
    P(Texte, PositionCc)                      \
    P(Texte, StatutApecita)                   \
    P(Texte, PartielCotisPlein)               \
    P(Texte, Pourboire)                       \
    P(Texte, AtRegime)                        \
    P(Texte, AtRisque)                        \
    P(Double, AtTaux)                         \
    P(Id, EtablissementUtilId)                \
    P(Texte, MaintienAffiliation)             \
    P(Texte, ModaliteFinUsage)                \
    P(Texte, FpComplPcs)                      \
    P(Texte, FpNature)                        \
    P(Double, FpTpsTvlRef)                    \
    P(Double, TxTvlTpsPart)                   \
    P(Texte, FpCategService)                  \
    P(Texte, FpIndiceBrut)                    \
    P(Entier, FpIndiceMajore)                 \
    P(Double, FpNbi)                          \
    P(Texte, FpIndiceBrutOri)                 \
    P(Texte, FpIndiceBrutCotisEmploiSup)      \
    P(Texte, FpAncEmployeur)                  \
    P(Texte, FpIndiceBrutOriAncEmployeur)     \
    P(Texte, FpIndiceBrutOriSpp)              \
    P(Texte, FpMaintTrtOriContratTit)         \
    P(Texte, FpTypeDetachement)               \
    P(Texte, GenreNavigation)                 \
    P(Double, IegTxServiceActif)              \
    P(Texte, IegNiveauRemuneration)           \
    P(Entier, IegEchelon)                     \
    P(Texte, IegCoeffHierarchique)            \
    P(Texte, StatutBoeth)                     \
    P(Texte, ComplDispoPolitPub)              \
    P(Texte, DispoExtIndividuEtab)            \
    P(Entier, CatClassementFinale)            \
    P(Texte, IdCttEngagementMaritime)         \
    P(Texte, CollegeCnieg)                    \
    P(Texte, AmenagementTpsTvlActPart)        \
    P(Nullable, SoldeCongesAcqNonPris)        \
    P(Date, MoisDsnDerElemsDeclFctu)          \
    P(Texte, FinessGeo)                       \
    P(Texte, Grade)                           \
    P(Entier, FpIndiceCti)
// clang-format on

// An employment contract as declared in one DSN: a copy of the contract that the declaration
// screens correct, to which most per-declaration items of an employee point.
class TDeclarationContrat : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationContrat, TEntiteQelPaie)

    TDeclarationContrat() = default;
    // The contract's values for Dsn, included, not modified, with Id 0. The workplace, the
    // part-time rate, the seafaring, disabled-worker, public-policy, CNIEG and partial-activity codes,
    // the electricity and gas industry data and the civil-service data but the CTI index are not
    // taken from the contract.
    TDeclarationContrat(const TContrat &Ct, const TDsnDossier &Dsn);
    // A copy of ACopier, included, not modified, with Id 0, of the values the constructor above
    // takes from a contract, less the PAP notice months, the FCTU month, the leave balance, the
    // FINESS number, the grade and the CTI index; an empty entity for nullptr.
    explicit TDeclarationContrat(const TDeclarationContrat *ACopier);

    // "Contrat du DD/MM/YYYY" ("00/00/0000" without start date), then " au DD/MM/YYYY" when it ends.
    QString LibAffichage() const override;
};
