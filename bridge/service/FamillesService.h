#pragma once

// The regular operations of the payroll service, one line each, in declaration order. Each kind of
// line has one shape (the service header expands them):
//   R(Op, T, Message)    reads one record by Id; raises Message (%d = the Id) when there is none
//   L(Op, T)             every record of the kind, in a new owning list
//   LD(Op, T)            the records that belong to the declaration DsnId, in a new owning list
//   S(Op, T, Param)      writes the stored record Param.Id() with Param's values
//   A(Op, T, Param)      stores Param as a new record; Param then receives it, new Id included
//   D(Op, T, Param)      deletes the stored record Param.Id(); raises when none is stored
//   DI(Op, T)            deletes the stored record Id; raises when none is stored
//   N(Op, T)             reads one record by Id; no entity and no error when there is none

// clang-format off
#define QEL_SERVICE_FAMILLES(R, L, LD, S, A, D, DI, N)                                                   \
    L(RecupListeDsns, TListeDsn)                                                                            \
    L(RecupDsnControles, TDsnControle)                                                                      \
    L(RecupCodesTypePers, TCodeTypePers)                                                                    \
    R(RecupDsnDossier, TDsnDossier, "Aucune dsn existant avec l'id %d")                                     \
    L(RecupDsnDossiers, TDsnDossier)                                                                        \
    S(SauverDsnDossier, TDsnDossier, Dsn)                                                                   \
    A(AjouterDsnDossier, TDsnDossier, Dsn)                                                                  \
    S(SauverEntreprise, TEntreprise, Ent)                                                                   \
    L(RecupEntrepriseMillesimes, TEntrepriseMillesime)                                                      \
    S(SauverEntrepriseMillesime, TEntrepriseMillesime, EntMill)                                             \
    A(AjouterEntrepriseMillesime, TEntrepriseMillesime, EntMill)                                            \
    R(RecupEtablissement, TEtablissement, "Aucun Etablissement existant avec l'id %d")                      \
    L(RecupEtablissements, TEtablissement)                                                                  \
    S(SauverEtablissement, TEtablissement, Etab)                                                            \
    L(RecupEtablissementPeriodes, TEtablissementPeriode)                                                    \
    S(SauverEtablissementPeriode, TEtablissementPeriode, EtabPer)                                           \
    A(AjouterEtablissementPeriode, TEtablissementPeriode, EtabPer)                                          \
    L(RecupEtablissementsMillesimes, TEtablissementMillesime)                                               \
    A(AjouterEtablissementMillesime, TEtablissementMillesime, EtabMill)                                     \
    R(RecupEtablissementAdresse, TEtablissementAdresse, "Aucune adresse d'établissement existant avec l'id %d") \
    L(RecupEtablissementAdresses, TEtablissementAdresse)                                                    \
    S(SauverEtablissementAdresse, TEtablissementAdresse, EtabAdr)                                           \
    A(AjouterEtablissementAdresse, TEtablissementAdresse, EtabAdr)                                          \
    R(RecupContrat, TContrat, "Aucun contrat existant avec l'id %d")                                        \
    L(RecupContrats, TContrat)                                                                              \
    S(SauverContrat, TContrat, Ct)                                                                          \
    R(RecupActivite, TActivite, "Aucune activité avec l'id %d")                                             \
    LD(RecupActivitesParDsnId, TActivite)                                                                   \
    L(RecupActivites, TActivite)                                                                            \
    S(SauverActivite, TActivite, Act)                                                                       \
    A(AjouterActivite, TActivite, Act)                                                                      \
    D(SupprimerActivite, TActivite, Act)                                                                    \
    R(RecupLieuTravail, TLieuTravail, "Aucun lieu de travail existant avec l'id %d")                        \
    L(RecupLieuTravails, TLieuTravail)                                                                      \
    S(SauverLieuTravail, TLieuTravail, Lt)                                                                  \
    A(AjouterLieuTravail, TLieuTravail, Lt)                                                                 \
    D(SupprimerLieuTravail, TLieuTravail, Lt)                                                               \
    R(RecupArretTravail, TArretTravail, "Aucun arrêt de travail existant avec l'id %d")                     \
    L(RecupArretTravails, TArretTravail)                                                                    \
    S(SauverArretTravail, TArretTravail, ArretTvl)                                                          \
    A(AjouterArretTravail, TArretTravail, ArretTvl)                                                         \
    D(SupprimerArretTravail, TArretTravail, Arret)                                                          \
    L(RecupDeclarationArrets, TDeclarationArretTravail)                                                     \
    LD(RecupDeclarationArretsParDsnId, TDeclarationArretTravail)                                            \
    S(SauverDeclarationArret, TDeclarationArretTravail, Dst)                                                \
    A(AjouterDeclarationArret, TDeclarationArretTravail, Dst)                                               \
    D(SupprimerDeclarationArret, TDeclarationArretTravail, Arret)                                           \
    R(RecupPreavis, TPreavis, "Aucun préavis existant avec l'id %d")                                        \
    L(RecupPreaviss, TPreavis)                                                                              \
    LD(RecupPreavisParDsnId, TPreavis)                                                                      \
    S(SauverPreavis, TPreavis, Preavis)                                                                     \
    A(AjouterPreavis, TPreavis, Preavis)                                                                    \
    D(SupprimerPreavis, TPreavis, Preavis)                                                                  \
    R(RecupSuspension, TSuspensionTravail, "Aucune suspension de contrat existante avec l'id %d")           \
    L(RecupSuspensions, TSuspensionTravail)                                                                 \
    S(SauverSuspension, TSuspensionTravail, Suspension)                                                     \
    A(AjouterSuspension, TSuspensionTravail, Suspension)                                                    \
    D(SupprimerSuspension, TSuspensionTravail, Suspension)                                                  \
    L(RecupDeclarationSuspensions, TDeclarationSuspensionTravail)                                           \
    LD(RecupDeclarationSuspensionsParDsnId, TDeclarationSuspensionTravail)                                  \
    S(SauverDeclarationSuspension, TDeclarationSuspensionTravail, Dst)                                      \
    A(AjouterDeclarationSuspension, TDeclarationSuspensionTravail, Dst)                                     \
    D(SupprimerDeclarationSuspension, TDeclarationSuspensionTravail, Suspension)                            \
    R(RecupSalarie, TSalarie, "Aucun salarié existant avec l'id %d")                                        \
    L(RecupSalaries, TSalarie)                                                                              \
    S(SauverSalarie, TSalarie, Sal)                                                                         \
    R(RecupBaseAssujettie, TBaseAssujettie, "Aucune base assujettie avec l'id %d")                          \
    L(RecupBaseAssujetties, TBaseAssujettie)                                                                \
    LD(RecupBaseAssujettiesParDsnId, TBaseAssujettie)                                                       \
    S(SauverBaseAssujettie, TBaseAssujettie, BA)                                                            \
    A(AjouterBaseAssujettie, TBaseAssujettie, BA)                                                           \
    D(SupprimerBaseAssujettie, TBaseAssujettie, BA)                                                         \
    R(RecupCpltBaseAssujettie, TCpltBaseAssujettie, "Aucun complément de base assujettie avec l'id %d")     \
    L(RecupCpltBaseAssujetties, TCpltBaseAssujettie)                                                        \
    LD(RecupCpltBaseAssujettiesParDsnId, TCpltBaseAssujettie)                                               \
    S(SauverCpltBaseAssujettie, TCpltBaseAssujettie, CBA)                                                   \
    A(AjouterCpltBaseAssujettie, TCpltBaseAssujettie, CBA)                                                  \
    D(SupprimerCpltBaseAssujettie, TCpltBaseAssujettie, CBA)                                                \
    R(RecupBordereauCotisation, TBordereauCotisation, "Aucun bordereau cotisation avec l'id %d")            \
    L(RecupBordereauCotisations, TBordereauCotisation)                                                      \
    LD(RecupBordereauCotisationsParDsnId, TBordereauCotisation)                                             \
    S(SauverBordereauCotisation, TBordereauCotisation, BC)                                                  \
    A(AjouterBordereauCotisation, TBordereauCotisation, BC)                                                 \
    D(SupprimerBordereauCotisation, TBordereauCotisation, BC)                                               \
    R(RecupVersement, TVersement, "Aucun versement avec l'id %d")                                           \
    L(RecupVersements, TVersement)                                                                          \
    LD(RecupVersementsParDsnId, TVersement)                                                                 \
    S(SauverVersement, TVersement, Bull)                                                                    \
    A(AjouterVersement, TVersement, Vers)                                                                   \
    D(SupprimerVersement, TVersement, Vers)                                                                 \
    R(RecupCotisationAgregee, TCotisationAgregee, "Aucune cotisation agregee avec l'id %d")                 \
    L(RecupCotisationAgregees, TCotisationAgregee)                                                          \
    LD(RecupCotisationAgregeesParDsnId, TCotisationAgregee)                                                 \
    S(SauverCotisationAgregee, TCotisationAgregee, CA)                                                      \
    A(AjouterCotisationAgregee, TCotisationAgregee, CA)                                                     \
    D(SupprimerCotisationAgregee, TCotisationAgregee, CA)                                                   \
    R(RecupCotisationProportionnelle, TCotisationProportionnelle, "Aucune cotisation proportionnelle avec l'id %d") \
    L(RecupCotisationProportionnelles, TCotisationProportionnelle)                                          \
    LD(RecupCotisationProportionnellesParDsnId, TCotisationProportionnelle)                                 \
    S(SauverCotisationProportionnelle, TCotisationProportionnelle, CP)                                      \
    A(AjouterCotisationProportionnelle, TCotisationProportionnelle, CP)                                     \
    D(SupprimerCotisationProportionnelle, TCotisationProportionnelle, CP)                                   \
    R(RecupPrime, TPrime, "Aucune prime avec l'id %d")                                                      \
    L(RecupPrimes, TPrime)                                                                                  \
    LD(RecupPrimesParDsnId, TPrime)                                                                         \
    S(SauverPrime, TPrime, Prime)                                                                           \
    A(AjouterPrime, TPrime, Prime)                                                                          \
    D(SupprimerPrime, TPrime, Prime)                                                                        \
    R(RecupRemuneration, TRemuneration, "Aucune rémunération avec l'id %d")                                 \
    L(RecupRemunerations, TRemuneration)                                                                    \
    LD(RecupRemunerationsParDsnId, TRemuneration)                                                           \
    S(SauverRemuneration, TRemuneration, Rem)                                                               \
    A(AjouterRemuneration, TRemuneration, Rem)                                                              \
    D(SupprimerRemuneration, TRemuneration, Rem)                                                            \
    R(RecupRevenuBrut, TRevenuBrut, "Aucun revenu brut avec l'id %d")                                       \
    L(RecupRevenuBruts, TRevenuBrut)                                                                        \
    LD(RecupRevenuBrutsParDsnId, TRevenuBrut)                                                               \
    S(SauverRevenuBrut, TRevenuBrut, RevenuBrut)                                                            \
    A(AjouterRevenuBrut, TRevenuBrut, RevenuBrut)                                                           \
    D(SupprimerRevenuBrut, TRevenuBrut, RevenuBrut)                                                         \
    R(RecupVersementOps, TVersementOps, "Aucun versement OPS avec l'id %d")                                 \
    L(RecupVersementOpss, TVersementOps)                                                                    \
    LD(RecupVersementOpssParDsnId, TVersementOps)                                                           \
    S(SauverVersementOps, TVersementOps, VersOps)                                                           \
    A(AjouterVersementOps, TVersementOps, VersOps)                                                          \
    D(SupprimerVersementOps, TVersementOps, VersOps)                                                        \
    R(RecupResultatCtrl, TResultatCtrl, "Aucun résultat de contrôle avec l'id %d")                          \
    L(RecupResultatCtrls, TResultatCtrl)                                                                    \
    LD(RecupResultatCtrlsParDsnId, TResultatCtrl)                                                           \
    S(SauverResultatCtrl, TResultatCtrl, Resultat)                                                          \
    A(AjouterResultatCtrl, TResultatCtrl, Resultat)                                                         \
    D(SupprimerResultatCtrl, TResultatCtrl, Resultat)                                                       \
    L(RecupAffiliationPrevs, TAffiliationPrev)                                                              \
    LD(RecupAffiliationPrevsParDsnId, TAffiliationPrev)                                                     \
    A(AjouterAffiliationPrev, TAffiliationPrev, Aff)                                                        \
    S(SauverAffiliationPrev, TAffiliationPrev, Aff)                                                         \
    D(SupprimerAffiliationPrev, TAffiliationPrev, Aff)                                                      \
    L(RecupBanques, TBanque)                                                                                \
    L(RecupContactDsns, TContactDsn)                                                                        \
    L(RecupListeRechercheContactDsn, TContactDsn)                                                           \
    LD(RecupContactDsnsParDsnId, TContactDsn)                                                               \
    A(AjouterContactDsn, TContactDsn, Contact)                                                              \
    S(SauverContactDsn, TContactDsn, Contact)                                                               \
    D(SupprimerContactDsn, TContactDsn, Contact)                                                            \
    L(RecupParametragesOps, TParametrageOps)                                                                \
    S(SauverParametrageOps, TParametrageOps, Param)                                                         \
    A(AjouterParametrageOps, TParametrageOps, Param)                                                        \
    L(RecupDeclarationContrats, TDeclarationContrat)                                                        \
    LD(RecupDeclarationContratsParDsnId, TDeclarationContrat)                                               \
    S(SauverDeclarationContrat, TDeclarationContrat, Dc)                                                    \
    A(AjouterDeclarationContrat, TDeclarationContrat, Dc)                                                   \
    L(RecupDeclarationSalaries, TDeclarationSalarie)                                                        \
    LD(RecupDeclarationSalariesParDsnId, TDeclarationSalarie)                                               \
    S(SauverDeclarationSalarie, TDeclarationSalarie, Ds)                                                    \
    A(AjouterDeclarationSalarie, TDeclarationSalarie, Ds)                                                   \
    L(RecupDeclarationModifSalaries, TDeclarationModifSalarie)                                              \
    LD(RecupDeclarationModifSalariesParDsnId, TDeclarationModifSalarie)                                     \
    D(SupprimerDeclarationModifSalarie, TDeclarationModifSalarie, Dmc)                                      \
    L(RecupAnciennetes, TAnciennete)                                                                        \
    LD(RecupAnciennetesParDsnId, TAnciennete)                                                               \
    S(SauverAnciennete, TAnciennete, Anc)                                                                   \
    A(AjouterAnciennete, TAnciennete, Anc)                                                                  \
    D(SupprimerAnciennete, TAnciennete, Anc)                                                                \
    L(RecupTempsPartielTheras, TTempsPartielThera)                                                          \
    LD(RecupTempsPartielTherasParDsnId, TTempsPartielThera)                                                 \
    S(SauverTempsPartielThera, TTempsPartielThera, Tpt)                                                     \
    A(AjouterTempsPartielThera, TTempsPartielThera, Tpt)                                                    \
    D(SupprimerTempsPartielThera, TTempsPartielThera, Tpt)                                                  \
    L(RecupCotisationEtablissements, TCotisationEtablissement)                                              \
    LD(RecupCotisationEtablissementsParDsnId, TCotisationEtablissement)                                     \
    S(SauverCotisationEtablissement, TCotisationEtablissement, Ce)                                          \
    A(AjouterCotisationEtablissement, TCotisationEtablissement, Ce)                                         \
    D(SupprimerCotisationEtablissement, TCotisationEtablissement, Ce)                                       \
    L(RecupComposantVersements, TComposantVersement)                                                        \
    LD(RecupComposantVersementsParDsnId, TComposantVersement)                                               \
    S(SauverComposantVersement, TComposantVersement, Cv)                                                    \
    A(AjouterComposantVersement, TComposantVersement, Cv)                                                   \
    D(SupprimerComposantVersement, TComposantVersement, Cv)                                                 \
    L(RecupPenibilites, TPenibilite)                                                                        \
    LD(RecupPenibilitesParDsnId, TPenibilite)                                                               \
    S(SauverPenibilite, TPenibilite, Pen)                                                                   \
    A(AjouterPenibilite, TPenibilite, Pen)                                                                  \
    D(SupprimerPenibilite, TPenibilite, Pen)                                                                \
    L(RecupDeclarationDestinataires, TDeclarationDestinataire)                                              \
    LD(RecupDeclarationDestinatairesParDsnId, TDeclarationDestinataire)                                     \
    S(SauverDeclarationDestinataire, TDeclarationDestinataire, Dest)                                        \
    A(AjouterDeclarationDestinataire, TDeclarationDestinataire, Dest)                                       \
    D(SupprimerDeclarationDestinataire, TDeclarationDestinataire, Dest)                                     \
    L(RecupCaisses, TCaisse)                                                                                \
    S(SauverCaisse, TCaisse, Dest)                                                                          \
    A(AjouterCaisse, TCaisse, Dest)                                                                         \
    D(SupprimerCaisse, TCaisse, Dest)                                                                       \
    L(RecupContratCaisses, TContratCaisse)                                                                  \
    S(SauverContratCaisse, TContratCaisse, Dest)                                                            \
    A(AjouterContratCaisse, TContratCaisse, Dest)                                                           \
    D(SupprimerContratCaisse, TContratCaisse, Dest)                                                         \
    L(RecupDeclarationContratCaisses, TDeclarationContratCaisse)                                            \
    LD(RecupDeclarationContratCaissesParDsnId, TDeclarationContratCaisse)                                   \
    S(SauverDeclarationContratCaisse, TDeclarationContratCaisse, Dest)                                      \
    A(AjouterDeclarationContratCaisse, TDeclarationContratCaisse, Dest)                                     \
    D(SupprimerDeclarationContratCaisse, TDeclarationContratCaisse, Dest)                                   \
    A(AjouterDeclarationModifSalarie, TDeclarationModifSalarie, Modif)                                      \
    S(SauverDeclarationModifSalarie, TDeclarationModifSalarie, Modif)                                       \
    L(RecupAssujettissementFiscals, TAssujettissementFiscal)                                                \
    LD(RecupAssujettissementFiscalsParDsnId, TAssujettissementFiscal)                                       \
    S(SauverAssujettissementFiscal, TAssujettissementFiscal, AssujettissementFiscal)                        \
    A(AjouterAssujettissementFiscal, TAssujettissementFiscal, AssujettissementFiscal)                       \
    D(SupprimerAssujettissementFiscal, TAssujettissementFiscal, AssujettissementFiscal)                     \
    L(RecupAffectationFiscales, TAffectationFiscale)                                                        \
    LD(RecupAffectationFiscalesParDsnId, TAffectationFiscale)                                               \
    S(SauverAffectationFiscale, TAffectationFiscale, AffectationFiscale)                                    \
    A(AjouterAffectationFiscale, TAffectationFiscale, AffectationFiscale)                                   \
    D(SupprimerAffectationFiscale, TAffectationFiscale, AffectationFiscale)                                 \
    L(RecupDeclarationCaisses, TDeclarationCaisse)                                                          \
    LD(RecupDeclarationCaissesParDsnId, TDeclarationCaisse)                                                 \
    S(SauverDeclarationCaisse, TDeclarationCaisse, Dest)                                                    \
    A(AjouterDeclarationCaisse, TDeclarationCaisse, Dest)                                                   \
    D(SupprimerDeclarationCaisse, TDeclarationCaisse, Dest)                                                 \
    LD(RecupTitresParDsnId, TTitre)                                                                         \
    S(SauverTitre, TTitre, Titre)                                                                           \
    A(AjouterTitre, TTitre, Titre)                                                                          \
    D(SupprimerTitre, TTitre, Titre)                                                                        \
    LD(RecupRegularisationPassParDsnId, TRegularisationPas)                                                 \
    S(SauverRegularisationPas, TRegularisationPas, RegularisationPas)                                       \
    A(AjouterRegularisationPas, TRegularisationPas, RegularisationPas)                                      \
    D(SupprimerRegularisationPas, TRegularisationPas, RegularisationPas)                                    \
    LD(RecupBeneficiaireHonorairesParDsnId, TBeneficiaireHonoraire)                                         \
    S(SauverBeneficiaireHonoraire, TBeneficiaireHonoraire, Benef)                                           \
    A(AjouterBeneficiaireHonoraire, TBeneficiaireHonoraire, Benef)                                          \
    D(SupprimerBeneficiaireHonoraire, TBeneficiaireHonoraire, Benef)                                        \
    L(RecupListeRechercheBeneficiaireHonoraire, TBeneficiaireHonoraire)                                     \
    LD(RecupHonorairesParDsnId, THonoraire)                                                                 \
    S(SauverHonoraire, THonoraire, Honoraire)                                                               \
    A(AjouterHonoraire, THonoraire, Honoraire)                                                              \
    D(SupprimerHonoraire, THonoraire, Honoraire)                                                            \
    L(RecupAffilRetraiteATorts, TAffilRetraiteATort)                                                        \
    LD(RecupAffilRetraiteATortParDsnId, TAffilRetraiteATort)                                                \
    S(SauverAffilRetraiteATort, TAffilRetraiteATort, AffilRetraiteATort)                                    \
    A(AjouterAffilRetraiteATort, TAffilRetraiteATort, AffilRetraiteATort)                                   \
    D(SupprimerAffilRetraiteATort, TAffilRetraiteATort, AffilRetraiteATort)                                 \
    L(RecupPerAffilRetraiteATorts, TPerAffilRetraiteATort)                                                  \
    LD(RecupPerAffilRetraiteATortParDsnId, TPerAffilRetraiteATort)                                          \
    S(SauverPerAffilRetraiteATort, TPerAffilRetraiteATort, PerAffilRetraiteATort)                           \
    A(AjouterPerAffilRetraiteATort, TPerAffilRetraiteATort, PerAffilRetraiteATort)                          \
    D(SupprimerPerAffilRetraiteATort, TPerAffilRetraiteATort, PerAffilRetraiteATort)                        \
    L(RecupBaseAssujRetraiteATorts, TBaseAssujRetraiteATort)                                                \
    LD(RecupBaseAssujRetraiteATortParDsnId, TBaseAssujRetraiteATort)                                        \
    S(SauverBaseAssujRetraiteATort, TBaseAssujRetraiteATort, BaseAssujRetraiteATort)                        \
    A(AjouterBaseAssujRetraiteATort, TBaseAssujRetraiteATort, BaseAssujRetraiteATort)                       \
    D(SupprimerBaseAssujRetraiteATort, TBaseAssujRetraiteATort, BaseAssujRetraiteATort)                     \
    L(RecupBaseAssujRegVieillATorts, TBaseAssujRegVieillATort)                                              \
    LD(RecupBaseAssujRegVieillATortParDsnId, TBaseAssujRegVieillATort)                                      \
    S(SauverBaseAssujRegVieillATort, TBaseAssujRegVieillATort, BaseAssujRegVieillATort)                     \
    A(AjouterBaseAssujRegVieillATort, TBaseAssujRegVieillATort, BaseAssujRegVieillATort)                    \
    D(SupprimerBaseAssujRegVieillATort, TBaseAssujRegVieillATort, BaseAssujRegVieillATort)                  \
    S(SauverLigneService, TLigneService, LigneService)                                                      \
    A(AjouterLigneService, TLigneService, LigneService)                                                     \
    DI(SupprimerLigneService, TLigneService)                                                                \
    LD(RecupLigneServiceParDsnId, TLigneService)                                                            \
    S(SauverCoordsBancairesSpec, TCoordsBancairesSpec, CoordBancairesSpec)                                  \
    A(AjouterCoordsBancairesSpec, TCoordsBancairesSpec, CoordsBancairesSpec)                                \
    DI(SupprimerCoordsBancairesSpec, TCoordsBancairesSpec)                                                  \
    LD(RecupCoordsBancairesSpecsParDsnId, TCoordsBancairesSpec)                                             \
    S(SauverCpltOeth, TCpltOeth, CpltOeth)                                                                  \
    A(AjouterCpltOeth, TCpltOeth, CpltOeth)                                                                 \
    DI(SupprimerCpltOeth, TCpltOeth)                                                                        \
    LD(RecupCpltOethsParDsnId, TCpltOeth)                                                                   \
    LD(RecupDonneesPreceDeclParDsnId, TDonneesPreceDecl)                                                    \
    L(RecupDonneesPreceDecls, TDonneesPreceDecl)                                                            \
    S(SauverDonneesPreceDecl, TDonneesPreceDecl, DonneesPreceDecl)                                          \
    D(SupprimerDonneesPreceDecl, TDonneesPreceDecl, DonneesPreceDecl)                                       \
    A(AjouterDonneesPreceDecl, TDonneesPreceDecl, DonneesPreceDecl)                                         \
    N(RecupRevenuNet, TRevenuNet)                                                                           \
    L(RecupRevenuNets, TRevenuNet)                                                                          \
    LD(RecupRevenuNetsParDsnId, TRevenuNet)                                                                 \
    S(SauverRevenuNet, TRevenuNet, RevenuNet)                                                               \
    A(AjouterRevenuNet, TRevenuNet, RevenuNet)                                                              \
    D(SupprimerRevenuNet, TRevenuNet, RevenuNet)
// clang-format on
