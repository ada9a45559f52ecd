#pragma once

#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TContrat(P)        \
    P(Date, DateDeb)                      \
    P(Texte, Emploi)                      \
    P(Date, DateFinPrev)                  \
    P(Texte, RegMaladie)                  \
    P(Date, DateFin)                      \
    P(Texte, MotifRupture)                \
    P(Texte, RefusPropositionCDI)         \
    P(Date, DateNotifRupture)             \
    P(Date, DateSignRupture)              \
    P(Date, DateEngLicenc)                \
    P(Date, DateDjtp)                     \
    P(Booleen, Transaction)               \
    P(Double, NbMoisCsp)                  \
    P(Double, NbMoisPreavisPap)           \
    P(Double, IndemnPreavis)              \
    P(Texte, StatutPart)                  \
    P(Texte, MotifExcDsn)                 \
    P(Id, SalarieId)                      \
    P(Texte, StatutEmploi)                \
    P(Texte, AffAC)                       \
    P(Texte, NumIntEmpl)                  \
    P(Texte, TypeGestionAC)               \
    P(Date, DateAdhAC)                    \
    P(Date, DateDenAC)                    \
    P(Date, DateConvGestion)              \
    P(Texte, NumConvGestion)              \
    P(Texte, StatutConv)                  \
    P(Texte, StatutAgirc)                 \
    P(Texte, Nature)                      \
    P(Texte, Intitule)                    \
    P(Texte, UniteTpsTvl)                 \
    P(Double, TpsTvl)                     \
    P(Texte, Modalite)                    \
    P(Texte, AlsMos)                      \
    P(Texte, ConvColl)                    \
    P(Texte, Numero)                      \
    P(Double, TpsTvlRef)                  \
    P(Texte, MotifRecours)                \
    P(Double, DedForfait)                 \
    P(Texte, StatutEtr)                   \
    P(Id, EtablissementId)                \
    P(Id, LieuTravailId)                  \
    P(Texte, CaisseCp)                    \
    P(Texte, ComplPcs)                    \
    P(Texte, Pcs)                         \
    P(Texte, RegVieillesse)               \
    P(Date, DateDerniereModif)            \
    P(Texte, RegMaladieDeleg)             \
    P(Texte, NumeroCertifSoc)             \
    P(Texte, NumeroLabel)                 \
    P(Texte, NumeroLicenceEntSpec)        \
    P(Texte, NumeroObjetSpec)             \
    P(Texte, StatutOrgSpec)               \
    P(Texte, EmploiMulti)                 \
    P(Texte, EmployeurMulti)              \
    P(Texte, CodeMetier)                  \
    P(Texte, PositionCc)                  \
    P(Texte, StatutApecita)               \
    P(Texte, PartielCotisPlein)           \
    P(Texte, Pourboire)                   \
    P(Texte, AtRegime)                    \
    P(Texte, AtRisque)                    \
    P(Double, AtTaux)                     \
    P(Id, EtablissementUtilId)            \
    P(Texte, MaintienAffiliation)         \
    P(Texte, ModaliteFinUsage)            \
    P(Texte, FpComplPcs)                  \
    P(Texte, FpNature)                    \
    P(Double, FpTpsTvlRef)                \
    P(Double, TxTvlTpsPart)               \
    P(Texte, FpCategService)              \
    P(Texte, FpIndiceBrut)                \
    P(Entier, FpIndiceMajore)             \
    P(Double, FpNbi)                      \
    P(Texte, FpIndiceBrutOri)             \
    P(Texte, FpIndiceBrutCotisEmploiSup)  \
    P(Texte, FpAncEmployeur)              \
    P(Texte, FpIndiceBrutOriAncEmployeur) \
    P(Texte, FpIndiceBrutOriSpp)          \
    P(Texte, FpMaintTrtOriContratTit)     \
    P(Texte, FpTypeDetachement)           \
    P(Texte, GenreNavigation)             \
    P(Double, IegTxServiceActif)          \
    P(Texte, IegNiveauRemuneration)       \
    P(Entier, IegEchelon)                 \
    P(Texte, IegCoeffHierarchique)        \
    P(Texte, StatutBoeth)                 \
    P(Texte, ComplDispoPolitPub)          \
    P(Texte, DispoExtIndividuEtab)        \
    P(Entier, CatClassementFinale)        \
    P(Texte, IdCttEngagementMaritime)     \
    P(Texte, CollegeCnieg)                \
    P(Texte, AmenagementTpsTvlActPart)    \
    P(Nullable, SoldeCongesAcqNonPris)    \
    P(Date, MoisDsnDerElemsDeclFctu)      \
    P(Texte, FinessGeo)                   \
    P(Texte, Grade)                       \
    P(Entier, FpIndiceCti)
// clang-format on

// An employment contract of an employee in an establishment: dates, nature and working time,
// statuses and schemes, the data of its end, and the particular data of the civil service, the
// electricity and gas industries, entertainment and seafaring. MoisDsnDerElemsDeclFctu is a month
// held as a full date. SoldeCongesAcqNonPris has no value when it was not given.
class TContrat : public TEntiteQelPaie
{
    QEL_ENTITE(TContrat, TEntiteQelPaie)

public:
    // "Contrat du DD/MM/YYYY", then " au DD/MM/YYYY" when DateFin is set.
    QString LibAffichage() const override;
};
