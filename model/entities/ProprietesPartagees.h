#pragma once

// The runs of properties that a dossier's record and its copy declared in a DSN share, in the order
// both lists give them: written once so that the two lists cannot drift apart.

// clang-format off
// A contract's dates, nature, working time, statuses and schemes.
#define QEL_PROPRIETES_CONTRAT_DEBUT(P) \
    P(Date, DateDeb)                    \
    P(Texte, Emploi)                    \
    P(Date, DateFinPrev)                \
    P(Texte, RegMaladie)                \
    P(Date, DateFin)                    \
    P(Texte, MotifRupture)              \
    P(Texte, RefusPropositionCDI)       \
    P(Date, DateNotifRupture)           \
    P(Date, DateSignRupture)            \
    P(Date, DateEngLicenc)              \
    P(Date, DateDjtp)                   \
    P(Booleen, Transaction)             \
    P(Double, NbMoisCsp)                \
    P(Double, NbMoisPreavisPap)         \
    P(Double, IndemnPreavis)            \
    P(Texte, StatutPart)                \
    P(Texte, MotifExcDsn)               \
    P(Id, SalarieId)                    \
    P(Texte, StatutEmploi)              \
    P(Texte, AffAC)                     \
    P(Texte, NumIntEmpl)                \
    P(Texte, TypeGestionAC)             \
    P(Date, DateAdhAC)                  \
    P(Date, DateDenAC)                  \
    P(Date, DateConvGestion)            \
    P(Texte, NumConvGestion)            \
    P(Texte, StatutConv)                \
    P(Texte, StatutAgirc)               \
    P(Texte, Nature)                    \
    P(Texte, Intitule)                  \
    P(Texte, UniteTpsTvl)               \
    P(Double, TpsTvl)                   \
    P(Texte, Modalite)                  \
    P(Texte, AlsMos)                    \
    P(Texte, ConvColl)                  \
    P(Texte, Numero)                    \
    P(Double, TpsTvlRef)                \
    P(Texte, MotifRecours)              \
    P(Double, DedForfait)               \
    P(Texte, StatutEtr)                 \
    P(Id, EtablissementId)              \
    P(Id, LieuTravailId)                \
    P(Texte, CaisseCp)                  \
    P(Texte, ComplPcs)                  \
    P(Texte, Pcs)                       \
    P(Texte, RegVieillesse)

// A contract's particular data of the trades and public services, and its leave not taken.
#define QEL_PROPRIETES_CONTRAT_SUITE(P)   \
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

// An employee's identity and address.
#define QEL_PROPRIETES_SALARIE_IDENTITE(P) \
    P(Texte, Code)                         \
    P(Texte, NomUsage)                     \
    P(Texte, Civilite)                     \
    P(Texte, Mail)                         \
    P(Texte, Ntt)                          \
    P(Texte, NaissanceDep)                 \
    P(Texte, NaissancePays)                \
    P(Texte, NaissanceLieu)                \
    P(Texte, LibVoie)                      \
    P(Texte, CodePostal)                   \
    P(Texte, Localite)                     \
    P(Texte, Pays)                         \
    P(Texte, CodeDistrib)                  \
    P(Texte, Nir)                          \
    P(Texte, NomFam)                       \
    P(Texte, Prenom)                       \
    P(Date, NaissanceDate)                 \
    P(Texte, CpltLoc)                      \
    P(Texte, ServiceDistrib)               \
    P(Texte, CodeUe)

// An employee's family, foreign status, hiring and education.
#define QEL_PROPRIETES_SALARIE_SITUATION(P) \
    P(Entier, NbEnfants)                    \
    P(Texte, StatutEtr)                     \
    P(Texte, Embauche)                      \
    P(Texte, NiveauFormation)               \
    P(Texte, NivDiplome)                    \
    P(Texte, LibNaissance)

// A work stoppage's reason, dates, subrogation and account.
#define QEL_PROPRIETES_ARRET_TRAVAIL(P) \
    P(Texte, MotifDeb)                  \
    P(Date, DateDjtp)                   \
    P(Date, DateFinPrev)                \
    P(Booleen, Subrogation)             \
    P(Date, DateDebSub)                 \
    P(Date, DateFinSub)                 \
    P(Date, DateFin)                    \
    P(Texte, MotifFin)                  \
    P(Id, SalarieId)                    \
    P(Date, DateAccident)               \
    P(Id, BanqueId)
// clang-format on
