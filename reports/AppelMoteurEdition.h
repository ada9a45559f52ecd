#pragma once

#include "reports/MoteurEditions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFormPrevGroupeCMT;
class TQELDataBase;
class TQELPaieDossier;
struct TParamsImpressionAnnexe;

// The entry of the payroll reports for the rest of the program: each entry builds the report
// parameters of a dossier, shows the parameter dialog, runs the engine and turns its outcome into a
// message.
namespace TAppelMoteurEdition {

// The cabinet and dossier identities the reports print.
struct TIdentiteDossier
{
    QString CodeCabinet;
    QString RaisonSocCabinet;
    QString CodeDossier;
    QString RaisonSocDossier;
};

// What the entries take from the program: set by the application (identities, supervisor base,
// folders, filing class, messages) and by the report dialogs' library (the dialogs).
struct TEnvironnement
{
    std::function<TIdentiteDossier(const QString &CodeDossier)> Identite;
    TQELDataBase *BaseSuperviseur = nullptr;
    QString RepTemp;
    QString RepCommun;
    QString RepBaseRef;
    TClasseUtilitaireGed ClasseGed;
    // The parameter dialogs; true when the user confirmed.
    std::function<bool(TParamsEdition &Params, TMoteurEditions::TEditions Editions)> DialogueParametres;
    std::function<bool(qint64 AdresseDossier, TParamsEditionCp &Params,
                       TMoteurEditions::TEditionsCp Editions)>
        DialogueParametresCp;
    // "Export CSV terminé avec succès." and "Aucune information à imprimer".
    std::function<void(const QString &Texte)> Confirmation;
    std::function<void(const QString &Texte)> Information;
};
TEnvironnement &Environnement();

// "yyyymm": first to last day of that month. Raises EConvertError when it is not six digits.
TPeriode ObtenirPeriode(const QString &Periode);

std::unique_ptr<TParamsEdition> RecupererParamsPourEtab(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                                        const TPeriode &Periode, int IdEtab);
std::unique_ptr<TParamsEditionCp> RecupererParamsCpPourEtab(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                                            const TPeriode &Periode, int IdEtab);

// Runs the set; then says "Export CSV terminé avec succès." after a CSV export, with the files written, or
// "Aucune information à imprimer" when nothing printed. Other failures reach the caller.
void AppelerEditions(TMoteurEditions::TEditions Editions, TParamsEdition &Params, TDataSet *KbmMemTable);
void AppelerEditionsCp(TMoteurEditions::TEditionsCp Editions, TParamsEditionCp &Params,
                       TDataSet *KbmMemTable);

// One report kind of a dossier's period ("yyyymm"), IdEtab 0 for the whole dossier, through the
// parameter dialog.
void AppelerEditionParametree(TMoteurEditions::TEdition Edition, TQELPaieDossier &Dossier,
                              TQELDataBase *BaseCPaie, const QString &PeriodeCourante, int IdEtab);
void AppelEditionTabChargesDetaille(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab);
void AppelEditionTabChargesGlobal(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                  const QString &PeriodeCourante, int IdEtab);
void AppelEditionTabChargesBordereau(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                     const QString &PeriodeCourante, int IdEtab);
void AppelEditionEtatPaiements(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                               const QString &PeriodeCourante, int IdEtab);
void AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                     const QString &PeriodeCourante, int IdEtab);
void AppelEditionJournalSalaire(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                const QString &PeriodeCourante, int IdEtab);
// The reductions and exemptions, detailed and global.
void AppelEditionReducGeneDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab);
void AppelEditionReducGeneGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                  const QString &PeriodeCourante, int IdEtab);
void AppelEditionExoADFDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                 const QString &PeriodeCourante, int IdEtab);
void AppelEditionExoADFGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                               const QString &PeriodeCourante, int IdEtab);
void AppelEditionEtatExoAcreDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                      const QString &PeriodeCourante, int IdEtab);
void AppelEditionEtatExoAcreGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab);
void AppelEditionExoLODEOMDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab);
void AppelEditionExoLODEOMGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                  const QString &PeriodeCourante, int IdEtab);
void AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                       const QString &PeriodeCourante, int IdEtab);
void AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                     const QString &PeriodeCourante, int IdEtab);
void AppelEditionFicheIndividuelle(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                   const QString &PeriodeCourante, int IdEtab);
void AppelEditionFicheFiscale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                              const QString &PeriodeCourante, int IdEtab);
void AppelEditionRegistreUniquePer(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                   const QString &PeriodeCourante, int IdEtab);

// One paid-leave report kind, through the paid-leave dialog, which reads the dossier's progress rows
// by its address id.
void AppelerEditionCpParametree(TMoteurEditions::TEditionCp Edition, TQELPaieDossier &Dossier,
                                TQELDataBase *BaseCPaie, const QString &PeriodeCourante, int IdEtab,
                                qint64 AdresseId);
void AppelEditionJoursDeCp(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, const QString &PeriodeCourante,
                           int IdEtab, qint64 AdresseId);
void AppelEditionValorisationCp(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                const QString &PeriodeCourante, int IdEtab, qint64 AdresseId);
void AppelEditionProvisionCp(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                             const QString &PeriodeCourante, int IdEtab, qint64 AdresseId);

// The personalised annexes' parameters through the parameter dialog with the generic kind (preview
// only), shown on Params: the period and the establishments the user chose (none: all) into Annexe;
// false when the user gave up.
bool ParametrerEditionAnnexe(TParamsEdition &Params, TParamsImpressionAnnexe &Annexe);
// The cabinet's personalised annexes (ListeCMTs, their model files) of the dossier's period ("yyyymm"),
// IdEtab 0 for the whole dossier: the parameter dialog first, then the annexes of the contracts present in
// the period and establishments chosen, printed over the report template FichierMQT into the group
// preview. nullptr when the user gave up or there is nothing to print.
TFormPrevGroupeCMT *AppelerEditionAnnexe(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                         const QString &Periode, const QStringList &ListeCMTs, int IdEtab,
                                         const QString &FichierMQT, bool AfficherProgression = true);

} // namespace TAppelMoteurEdition
