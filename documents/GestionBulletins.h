#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TContexteEditionBulletin;
struct TContexteModeles;
class TGestionEditionBulletin;
class TQELPaieDatabase;
class TQELQuery;

// Every change of state of a payslip the supervisor makes, kept in step in two places of the dossier's
// payroll base: the payslip's row of DONNEES_SUPERVISEUR_BULLETIN (state 0 to be calculated, 4
// calculated, 5 validated, the validation, distribution and transfer dates, the seen mark) and the
// contract's CTT_I_ETAT (10/40/100 in the current period, 110/140/200 for the next one). Validation
// also produces and files the payslip documents and asks for the DSN tracking records.
//
// Operations taking a dossier code reach its payroll base through the server; those that produce
// documents take the production context (its bases, templates folder and document store). Statements
// that follow one another on one base run in one transaction, in the order given; the DSN tracking
// records, which run their own transactions, are asked for once the payslip rows are committed.
class TGestionBulletin
{
public:
    // Validates the payslips of the contract's chain when its state allows it (40 in the dossier's
    // current period, 140 in the next one): the documents are produced and filed first, then the
    // validation date, the contract state (+60) and the payslip state 5; the monthly DSN record when
    // the establishment is now wholly validated, the end-of-contract record for a leaver. In every case
    // the establishment's summary is filed once the whole establishment is validated. The monthly DSN:
    // one built and not generated (or refused) is built again in its place; one on its way to the
    // deposit is left as it is; an accepted one is replaced by an "annule et remplace" only with
    // RemplacerDsnAcceptee (ConfirmerRemplacementDsn, asked first). Returns what the user is to be told
    // once the run is over (empty when nothing): the run may be behind a wait window, whose thread shows
    // no message.
    static QString ValiderContrat(const TContexteEditionBulletin &Contexte, int IdAdresse,
                                  int IdEtablissement, int IdContrat, const QString &Periode, bool DsdBloquer,
                                  bool RemplacerDsnAcceptee = false);
    // Before a validation, on the interface's thread: when the validation would ask for the monthly DSN
    // of an establishment whose declaration of the period is accepted (an establishment's validation, or
    // a contract's that completes it), asks whether an "annule et remplace" is to be made (No by
    // default); false without asking otherwise.
    static bool ConfirmerRemplacementDsn(TQELPaieDatabase &Dossier, const QString &CodeDossier,
                                         const QString &Periode, int IdEtablissement, int IdContrat);
    // Removes from the store the documents a validation filed and listed but never wrote back (its
    // session or program killed inside its transaction): each one no payslip points to, once no run
    // holds the list. Run before every validation's filing. The number of documents removed; those the
    // store keeps stay listed for the next run.
    static int SolderClassementsDus(const TContexteModeles &Contexte);
    // The dossier's payslip documents in the store that no payslip of its base points to (payslips a
    // restore took away, or another dossier's payroll restored in its place), and the summaries of the
    // establishments whose period is no longer wholly validated, taken out of the store; the documents a
    // validation under way listed stay. The ids the store would not remove; raises when the store
    // cannot be read.
    static QStringList RetirerDocumentsSansBulletin(const TContexteModeles &Contexte);
    // After a restore: first RetirerDocumentsSansBulletin (those the store kept raise at the end, so that
    // the restore owes them still); then the documents of every validated payslip of the dossier that the
    // store lacks (a document it points to whose row or file is missing) are filed again from the payslips,
    // establishment by establishment and period by period, as a validation files them (listed, then
    // written back in one transaction), their state untouched; a payslip that points to no document was
    // never filed and is left as it is. The summary of an establishment whose payslips were filed, when
    // it is wholly validated and the store holds none that can be read, is filed again too. Documents
    // that the payslips filed again pointed to are taken out of the store. Returns a line for each
    // payslip or summary that could not be filed, with the reason (empty when the store holds them
    // all); raises when the store cannot be reached.
    static QStringList ReclasserDocumentsManquants(const TContexteEditionBulletin &Contexte, int IdAdresse);
    // The DSN tracking records a validation asks for, made for the payslips validated in the period that
    // lack them: a validation stopped once its payslips were committed (the server gone before the
    // records were written) is completed by the next opening of the dashboard or a repeat of the
    // validation. Made: the monthly record of each establishment whose payslips are all validated, the
    // end-of-contract record of each validated leaver the rules declare automatically; a record that
    // exists, whatever its state, is left as it is. IdEtablissement 0: every establishment. Returns
    // how many records were asked for. With Note, a head office's monthly record held back is said
    // there (a run behind a wait window) instead of in a warning box.
    static int CompleterSuivisDsn(const QString &CodeDossier, int IdAdresse, const QString &Periode,
                                  int IdEtablissement = 0, QString *Note = nullptr);
    // Run once a validation's payslip rows are committed, before its DSN tracking records are asked
    // for: where a crash leaves validated payslips without their records (the tests stop the server
    // there). Empty in the program.
    static inline std::function<void()> ApresValidationEnregistree;
    // Validates every calculated payslip of the establishment, then produces, files and sums them up. A
    // calculated payslip whose contract is not where a validation starts from (40/140 in the current or
    // next period) is left out, documents included; the text returned names each with the reason, and
    // says when the monthly DSN is left as it is (the DSN as in ValiderContrat). With nothing left to
    // validate, no document is filed and only missing DSN tracking records are made.
    static QString ValiderEtab(const TContexteEditionBulletin &Contexte, const QString &Periode,
                               int IdEtablissement, int IdAdresse, bool DsdBloquer,
                               bool RemplacerDsnAcceptee = false);
    // Files one PDF of all the establishment's payslips once they are all validated; made from Edition
    // when given, else from a production of its own.
    static void ClasserBulletinsEtab(const TContexteEditionBulletin &Contexte, const QString &Periode,
                                     int IdEtablissement, TGestionEditionBulletin *Edition, int IdAdresse);

    // --- the ways back. The dossier-base statements of one operation run in one transaction, in their
    // order; the payslips' documents and the establishment's summary then leave the document store.
    // Contract lists are one id or a comma list of ids, each checked as a number.

    // A validated payslip (contract at 100 in the dossier's current period, 200 in the next one) back to
    // calculated (40, 140): its row at state 4, its three dates emptied, its payslip kept; the processed
    // events and RTT follow-up of the period cleared. Any other state, or an empty list: nothing.
    static void DevaliderContrat(const TContexteModeles &Contexte, int IdAdresse, const QString &Periode,
                                 const QString &IdContrat);
    // The same for every validated payslip (state 5) of the establishment in the period.
    static void DevaliderEtab(const TContexteModeles &Contexte, int IdAdresse, const QString &Periode,
                              int IdEtablissement);
    // The month's payslips thrown away (effective hours kept), the regularisation rows deleted, the
    // contracts present in the month back to be calculated (10, or 110 for the next period), the rows at
    // state 0, and the dossier's progress row asking for a calculation. An empty list: the warning
    // "Aucun bulletin à recalculer" and nothing else.
    static void RecalculContrat(const TContexteModeles &Contexte, const QString &Periode,
                                const QString &ListeIdContrat, int AdresseId);
    // The same for every calculated payslip (state 4) of the establishment.
    static void RecalculerEtab(const TContexteModeles &Contexte, const QString &Periode, int IdEtablissement,
                               int AdresseId);
    // The month's payslips thrown away with the effective hours the user did not change, the contracts
    // back to entry (0, or 100 for the next period), the rows at state 0; the progress row untouched.
    static void InvaliderContrat(const TContexteModeles &Contexte, const QString &Periode,
                                 const QString &ListeIdContrat);
    // The same for every calculated payslip (state 4) of the establishment.
    static void InvaliderEtab(const TContexteModeles &Contexte, const QString &Periode, int IdEtablissement);
    // The CTT_ID of every row of the query (opened here, closed after) as a comma list; empty without row.
    static QString CreationListeCttID(TQELQuery &QueryContrat);

    static void BulletinVu(const QString &CodeDossier, const QString &Periode, int IdContrat);
    // IdContrat: one id or a comma list.
    static void BulletinNonVu(const QString &CodeDossier, const QString &Periode, const QString &IdContrat);
    // Only the rows that have a payslip.
    static void BulletinEtabVu(const QString &CodeDossier, const QString &Periode, int IdEtablissement);
    // Every row of the establishment.
    static void BulletinEtabNonVu(const QString &CodeDossier, const QString &Periode, int IdEtablissement);

    // Stamps the payslip's distribution date (only on a validated row when VerifValidation, only on a
    // row not validated otherwise) and makes its stored document distributable: the simplified one
    // (DAA_ID) when bulDetaille, the detailed one (BUL_DAA_ID_BUL_CLARIFIE) otherwise.
    static void Diffuser(const TContexteModeles &Contexte, int IdBulletin, bool VerifValidation,
                         bool bulDetaille);
    // The same inside the filing's transaction, whose id just written is not read back before the
    // transaction ends: the caller gives it.
    static void Diffuser(const TContexteModeles &Contexte, int IdBulletin, bool VerifValidation,
                         bool bulDetaille, const QString *DaaId);
    // Today's transfer date on the rows DSB_ID of the list; an empty list changes nothing.
    static void VirerListe(const QString &CodeDossier, const QList<int> &ListeSal);

    // True for an existing contract whose state is not 0.
    static bool EstContratValide(const QString &CodeDossier, int IdContrat);
    // True when no row of the establishment's contracts is left unvalidated in the period (an
    // establishment without rows counts as validated).
    static bool EstEtabValide(const QString &CodeDossier, const QString &Periode, int IdEtablissement);
    // SaufContrats: a comma list of contracts whose rows count as validated.
    static bool EstEtabValide(TQELPaieDatabase &Dossier, const QString &Periode, int IdEtablissement,
                              const QString &SaufContrats = QString());
    // True when a row of the establishment carries a validation date in the period.
    static bool PossedeEnregValider(const QString &CodeDossier, const QString &Periode, int IdEtablissement);
    static bool PossedeEnregValider(TQELPaieDatabase &Dossier, const QString &Periode, int IdEtablissement);
    // The number of progress rows of the period that have calculated payslips (0 or 1).
    static int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString &PeriodeSuivante);

    // The ids of the contract chain of IdContrat (one id or a comma list), as a comma list of numbers.
    static QString ListeChaine(const QString &CodeDossier, const QString &IdContrat);
};
