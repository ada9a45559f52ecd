#pragma once

#include "core/EntDSD.h"

#include <QString>

#include <functional>
#include <memory>

class TQELPaieDatabase;
class TQELQuery;

// The DSN tracking records of a dossier (donnees_superviseur_dsn of its payroll base): reading,
// creation, update, deletion and the moves through their states. CodeDossier is always the dossier's
// code, Id a record's DSD_ID.
namespace TGestionDSD {

std::unique_ptr<TEntDSD> GetEnt(const QString &CodeDossier, qint64 Id);
// The records of the declaration, or null when none.
std::unique_ptr<TQELQuery> GetEnregDepuisDSN(const QString &CodeDossier, qint64 IdDsn);
// The period's records, narrowed by each criterion given (-1 or 0 for none); a contract criterion also
// keeps the establishment-level records (contract 0).
std::unique_ptr<TQELQuery> GetEnregsDernieresDSNs(const QString &CodeDossier, const QString &Periode,
                                                  qint64 IdEtab, qint64 IdCtt, qint64 IdEvts,
                                                  TDsdNature Nature, TDsdChamp Champ, TDsdType TypeDsn);
// Loads into Entite the record of its key (establishment, contract, event, period, nature, scope) not
// yet cancelled or replaced; false when there is none.
bool ChargerDerniereDSN(const QString &CodeDossier, TEntDSD &Entite);
std::unique_ptr<TEntDSD> GetEntDerniereDSN(const QString &CodeDossier, qint64 IdEtab, qint64 IdCtt,
                                           qint64 IdEvt, const QString &Periode, TDsdNature Nature,
                                           TDsdChamp Champ);
// Follows from Entite's declaration the records that cancel or replace it, to the last one (a chain
// that loops back stops at the first record met again); true and Entite loaded from it when at least
// one link was followed.
bool GetEntDerniereDSNLiee(const QString &CodeDossier, TEntDSD &Entite);
// True when a record cancels or replaces the declaration.
bool GetDerniereIdDsnLiee(const QString &CodeDossier, qint64 IdDsn);
// Inserts the record; Entite then holds the stored row, its key read from the connection.
bool InsererEnreg(const QString &CodeDossier, TEntDSD &Entite, bool BloquerCalcul);
// Rewrites every column but the triggering event and the SIRET.
void MettreAJourEnreg(const QString &CodeDossier, const TEntDSD &Entite, bool BloquerCalcul);
// The record of the key set back to waiting for calculation; a record whose declaration exists is not
// reset in place but replaced by a new record linked to it.
std::unique_ptr<TEntDSD> AjouterOuMettreAJourEnreg(const QString &CodeDossier, const QString &Periode,
                                                   qint64 IdEtab, qint64 IdCtt, qint64 IdEvt,
                                                   TDsdNature Nature, TDsdChamp Champ, TDsdType TypeDsn,
                                                   TDsdPointDepot PointDepot, bool BloquerCalcul,
                                                   TDsdEvtDecl EvtDecl, const QString &DernierSiretConnu);
void SetEtatDSN(const QString &CodeDossier, qint64 Id, TDsdEtat Etat);
// State 10 (60 for Valider) and the dossier's progress row of the period flagged, in one go.
void DemanderCalcul(const QString &CodeDossier, qint64 AdrId, qint64 Id);
void Valider(const QString &CodeDossier, qint64 AdrId, qint64 Id);
// A validated record (60) goes back to calculated (30); any other state is left.
void AnnulerValidation(const QString &CodeDossier, qint64 Id);
void MarquerVisualisee(const QString &CodeDossier, qint64 Id);
bool EstVisualisee(const QString &CodeDossier, qint64 Id);
// The control results' counts put at the top of the comment (replacing an earlier count) and the state
// moved between 30, 40 and 50.
void MettreAJourResultatCtrl(const QString &CodeDossier, qint64 Id, int NbErreurs, int NbAverts);
// The rule of MettreAJourResultatCtrl on a record in memory.
void AppliquerResultatCtrl(TEntDSD &Entite, int NbErreurs, int NbAverts);
// Adds, once, the summary of the payments to protection organisms of the current period to the comment.
void AjouterSyntheseVersementsOPS(const QString &CodeDossier, qint64 Id);
// The establishment's monthly DSN records, asked for calculation; false when none is made (no scheme
// found, or the head office held back until the other establishments are calculated). The hold-back
// is said in a warning box, or written to Avertissement when given: a run behind a wait window, whose
// thread shows no message, gives it to the user with its report.
bool CreerDSNMensuelle(const QString &CodeDossier, qint64 IdEtablissement, const QString &Periode,
                       qint64 IdAdresse, bool DsdBloquer, bool DsnNeant, QString *Avertissement = nullptr);
void CreerDSNFinContrat(const QString &CodeDossier, qint64 IdEtablissement, qint64 IdContrat,
                        const QString &Periode, qint64 IdAdresse, TDsdType TypeDsn);
void CreerDSNAmorcageAnnule(const QString &CodeDossier, qint64 IdAdresse, const TEntDSD &DSNAmorcage);
// Marks the triggering event treated and deletes the record in one transaction of the dossier, which
// also writes the record's declaration (when it exists) down as owed; then the DSN module deletes the
// declaration and the debt goes. A failure before the commit changes nothing; one in the module leaves
// the declaration owed, says so, and SolderSuppressionsDues or the same deletion asked again completes it.
void SupprimerDsn(const QString &CodeDossier, const QString &Periode, qint64 IdAdr, qint64 IdDsd,
                  qint64 IdDsn, qint64 IdEvt);
// Deletes in the DSN module the declarations whose records were deleted without them (the dossier's
// opening calls it); how many. None while the module is not installed.
int SolderSuppressionsDues(const QString &CodeDossier);
// The declarations' deletions a dossier's payroll base owes, owed to the dossier of address IdAdresse:
// a base restored from another dossier's backup carries that dossier's address, under which the
// deletion would reach the other dossier's declarations.
void ReadresserSuppressionsDues(TQELPaieDatabase &Dossier, qint64 IdAdresse);
void SupprimerEnregDossier(const QString &CodeDossier, qint64 Id);
// Whether the DSN module's deletion is installed, and that deletion alone (raises when it is not).
bool ModuleDsnDisponible();
void SupprimerDeclarationDsn(const QString &CodeDossier, const QString &Periode, qint64 IdAdr, qint64 IdDsn);
// Deletes the period's records of the criteria, except the accepted ones.
void SupprimerDernieresDSNs(const QString &CodeDossier, const QString &Periode, qint64 IdAdr, qint64 IdEtab,
                            qint64 IdCtt, qint64 IdEvts, TDsdNature Nature);
void MarquerEvenementTraite(const QString &CodeDossier, qint64 IdEvt);

// The DSN module's deletion of a declaration (schema of the dossier's DSN base, dossier code, DSN id,
// address id, period). Until the module is installed, deleting a record whose declaration exists is
// refused, so that no declaration is left without its record.
using TSuppressionDsn = std::function<void(const QString &SchemaDsn, const QString &CodeDossier, qint64 IdDsn,
                                           qint64 IdAdr, const QString &Periode)>;
void DefinirSuppressionDsn(TSuppressionDsn Suppression);

} // namespace TGestionDSD
