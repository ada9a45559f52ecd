/*
 * Runs payroll reports for a dossier and a "yyyymm" period. An entry turns the period into dates,
 * builds the parameters from the dossier and the shared environment, lets the dialog callback
 * change or cancel them, then hands them to the engine. Executer surrounds the engine call and
 * turns its outcome into a message through the environment's callbacks. The annexes share the
 * parameters and the dialog but print through TImpressionAnnexe, outside Executer. The environment
 * has to be filled before the entries run, since an unset callback is skipped without notice.
 */
#include "reports/AppelMoteurEdition.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "core/QELPaieDatabase.h"
#include "documents/ImpressionAnnexe.h"
#include "reports/GenererEdition.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace TAppelMoteurEdition {

namespace {

// Builds either parameter type, as both constructors take the same arguments in the same order; a
// change to one has to be made to the other or this no longer compiles. Folders, supervisor base
// and identities are read from the environment at each call, so a later change there does not
// alter parameters already built. The caller owns the result.
template<class TParams>
std::unique_ptr<TParams> Recuperer(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, const TPeriode &Periode,
                                   int IdEtab)
{
    const TEnvironnement &env = Environnement();
    // Without an identity callback the report still runs, with the dossier code as its only
    // identity and the cabinet code and both names empty.
    const TIdentiteDossier id = env.Identite
                                    ? env.Identite(Dossier.Code())
                                    : TIdentiteDossier{QString(), QString(), Dossier.Code(), QString()};
    return std::make_unique<TParams>(Dossier.Base(), BaseCPaie, env.BaseSuperviseur, env.RepTemp,
                                     env.RepCommun, env.RepBaseRef, id.CodeCabinet, id.RaisonSocCabinet,
                                     id.CodeDossier, id.RaisonSocDossier, Periode, IdEtab);
}

// Runs Travail at once, in the caller's thread, and reports how it ended. Only
// ERienAImprimerException is caught, because having nothing to print is a normal outcome; any
// other exception leaves through here and no confirmation is shown. If the Information callback is
// unset, the empty outcome passes in silence and the caller sees a normal return.
template<class F>
void Executer(TParamsEditionGen &Params, F &&Travail)
{
    const TEnvironnement &env = Environnement();
    try {
        // The list belongs to the generator class, not to this run, so names left by an earlier
        // export would otherwise appear in this message. For the same reason, a run started from
        // inside Travail would wipe the names collected so far.
        TGenererEditionGen::FichiersCSVEcrits().clear();
        Travail();
        // The files named: the user has to find them, and a name taken already got a "_1".
        const QStringList fichiers = TGenererEditionGen::FichiersCSVEcrits();
        // The format is read after the run, when the dialog has long made its choice. With no file
        // the message is the sentence alone, with one it adds "Fichier : " and the path, and with
        // several it lists one path per line under "Fichiers :".
        if (Params.Format() == TParamsEditionGen::fExportCSV && env.Confirmation)
            env.Confirmation(
                u"Export CSV terminé avec succès."_s +
                (fichiers.isEmpty() ? QString()
                 : fichiers.size() == 1
                     ? u"\r\nFichier : "_s + QDir::toNativeSeparators(fichiers.first())
                     : u"\r\nFichiers :\r\n"_s + QDir::toNativeSeparators(fichiers.join(u"\r\n"_s))));
    } catch (const ERienAImprimerException &e) {
        // The report's own words say which data it lacks, when it knows.
        if (env.Information)
            env.Information(e.Message().isEmpty() ? u"Aucune information à imprimer"_s
                                                  : u"Aucune information à imprimer : "_s + e.Message());
    }
}

} // namespace

// The one instance is created at the first call and lives until the program ends. It is returned
// by reference, so a callback or folder set through it is seen by the next entry that reads it.
TEnvironnement &Environnement()
{
    static TEnvironnement env;
    return env;
}

// Gives the first and last day of the month, both included. "202402" becomes 1 February to 29
// February 2024, and "202412" ends on 31 December.
TPeriode ObtenirPeriode(const QString &Periode)
{
    const int annee = Conversions::StrToInt(Periode.mid(0, 4));
    const int mois = Conversions::StrToInt(Periode.mid(4, 2));
    // The length is checked as well as the numbers, because mid() would read "2024011" as January
    // 2024 and ignore the last digit. The month must be valid before QDate is built from it.
    if (Periode.size() != 6 || mois < 1 || mois > 12 || annee < 1)
        throw EConvertError(u"'%1' n'est pas une période valide"_s.arg(Periode));
    const QDate debut(annee, mois, 1);
    // Going one month forward and one day back finds the last day without a table of month lengths
    // or a leap year test: 1 February 2024, 1 March, 29 February.
    return TPeriode(FromQDate(debut), FromQDate(debut.addMonths(1).addDays(-1)));
}

// Gives the template a name callers outside can use, since Recuperer is local to this unit.
std::unique_ptr<TParamsEdition> RecupererParamsPourEtab(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                                        const TPeriode &Periode, int IdEtab)
{
    return Recuperer<TParamsEdition>(Dossier, BaseCPaie, Periode, IdEtab);
}

std::unique_ptr<TParamsEditionCp> RecupererParamsCpPourEtab(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                                            const TPeriode &Periode, int IdEtab)
{
    return Recuperer<TParamsEditionCp>(Dossier, BaseCPaie, Periode, IdEtab);
}

// Takes parameters that are already settled: no dialog is shown here, so a caller with its own set
// of reports or its own KbmMemTable can come in directly.
void AppelerEditions(TMoteurEditions::TEditions Editions, TParamsEdition &Params, TDataSet *KbmMemTable)
{
    // Capturing by reference is sound because Executer calls the lambda before it returns and does
    // not keep it.
    Executer(Params, [&] {
        TMoteurEditions::GenererEditions(Editions, Params, Environnement().ClasseGed, {}, KbmMemTable);
    });
}

// Counterpart of AppelerEditions for the paid-leave kinds; it has the same messages and lets the
// same failures through.
void AppelerEditionsCp(TMoteurEditions::TEditionsCp Editions, TParamsEditionCp &Params, TDataSet *KbmMemTable)
{
    Executer(Params, [&] {
        TMoteurEditions::GenererEditionsCp(Editions, Params, Environnement().ClasseGed, {}, KbmMemTable);
    });
}

void AppelerEditionParametree(TMoteurEditions::TEdition Edition, TQELPaieDossier &Dossier,
                              TQELDataBase *BaseCPaie, const QString &PeriodeCourante, int IdEtab)
{
    // The period is converted first, so an invalid one raises before any dialog opens.
    auto params = RecupererParamsPourEtab(Dossier, BaseCPaie, ObtenirPeriode(PeriodeCourante), IdEtab);
    const TEnvironnement &env = Environnement();
    const TMoteurEditions::TEditions editions{Edition};
    // The dialog works on *params itself, so the period, format or selection it changes is what
    // the engine receives. Cancelling returns without a message; with no dialog installed, the
    // report runs on the parameters as built.
    if (env.DialogueParametres && !env.DialogueParametres(*params, editions))
        return;
    AppelerEditions(editions, *params, nullptr);
}

// This entry and the similar ones below only fix the report kind; the period check, dialog and
// messages all come from AppelerEditionParametree, so a change of behaviour belongs there.
void AppelEditionTabChargesDetaille(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eTabChargesDetaille, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionTabChargesGlobal(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                  const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eTabChargesGlobal, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionTabChargesBordereau(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                     const QString &PeriodeCourante, int IdEtab)
{
    // The enumerator has a small "c" in "charges", unlike its two neighbours, which matters when
    // searching for the kinds.
    AppelerEditionParametree(TMoteurEditions::eTabchargesBordereau, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionEtatPaiements(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                               const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eEtatPaiements, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                     const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eCoutMoyenMainOeuvre, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionJournalSalaire(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eJournalSalaire, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

// From here to the Zrr/Zrd/Zfu pair, each scheme has two entries that differ only in the kind
// passed: detailed and global.
void AppelEditionReducGeneDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eReducGeneraleDetaillee, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionReducGeneGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                  const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eReducGeneraleGlobale, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionExoADFDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                 const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eExoADFDetaillee, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionExoADFGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                               const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eExoADFGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionEtatExoAcreDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                      const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eEtatExoAcreDetaillee, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionEtatExoAcreGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eEtatExoAcreGlobale, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionExoLODEOMDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                    const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eExoLODEOMDetaillee, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionExoLODEOMGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                  const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eExoLODEOMGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                       const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eExoZrrZrdZfuDetaillee, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                     const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eExoZrrZrdZfuGlobale, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

void AppelEditionFicheIndividuelle(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                   const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eFicheIndiv, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionFicheFiscale(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                              const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eFicheFiscale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void AppelEditionRegistreUniquePer(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                   const QString &PeriodeCourante, int IdEtab)
{
    AppelerEditionParametree(TMoteurEditions::eRegistrePersonnel, Dossier, BaseCPaie, PeriodeCourante,
                             IdEtab);
}

// Follows the steps of AppelerEditionParametree with the paid-leave parameter type and dialog.
// AdresseId goes to the dialog alone; the engine does not receive it, so it has no effect when no
// dialog is installed.
void AppelerEditionCpParametree(TMoteurEditions::TEditionCp Edition, TQELPaieDossier &Dossier,
                                TQELDataBase *BaseCPaie, const QString &PeriodeCourante, int IdEtab,
                                qint64 AdresseId)
{
    auto params = RecupererParamsCpPourEtab(Dossier, BaseCPaie, ObtenirPeriode(PeriodeCourante), IdEtab);
    const TEnvironnement &env = Environnement();
    const TMoteurEditions::TEditionsCp editions{Edition};
    // As above, a cancelled dialog ends the call with no message and no exception.
    if (env.DialogueParametresCp && !env.DialogueParametresCp(AdresseId, *params, editions))
        return;
    AppelerEditionsCp(editions, *params, nullptr);
}

// The three paid-leave entries differ only in the kind they pass on.
void AppelEditionJoursDeCp(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie, const QString &PeriodeCourante,
                           int IdEtab, qint64 AdresseId)
{
    AppelerEditionCpParametree(TMoteurEditions::eCongesPayes, Dossier, BaseCPaie, PeriodeCourante, IdEtab,
                               AdresseId);
}

void AppelEditionValorisationCp(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                const QString &PeriodeCourante, int IdEtab, qint64 AdresseId)
{
    AppelerEditionCpParametree(TMoteurEditions::eCpValorises, Dossier, BaseCPaie, PeriodeCourante, IdEtab,
                               AdresseId);
}

void AppelEditionProvisionCp(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                             const QString &PeriodeCourante, int IdEtab, qint64 AdresseId)
{
    AppelerEditionCpParametree(TMoteurEditions::eProvisionCp, Dossier, BaseCPaie, PeriodeCourante, IdEtab,
                               AdresseId);
}

// Params carries the dialog's choices and Annexe receives them. When the user cancels, Annexe is
// left untouched. With no dialog installed, it is filled from Params as given, which means the
// month and establishment they were built with.
bool ParametrerEditionAnnexe(TParamsEdition &Params, TParamsImpressionAnnexe &Annexe)
{
    const TEnvironnement &env = Environnement();
    if (env.DialogueParametres && !env.DialogueParametres(Params, {TMoteurEditions::eGenerique}))
        return false;
    // Read after the dialog, because the user may have chosen other dates than the month passed
    // in.
    Annexe.DateDebut = ToQDate(Params.PeriodeDeb());
    Annexe.DateFin = ToQDate(Params.PeriodeFin());
    // Emptied first, so that a reused Annexe does not keep establishments from an earlier choice.
    // An empty selection leaves the list empty, which stands for all of them.
    Annexe.Etablissements.clear();
    for (const QString &id : Params.Etabs().IdsSel())
        Annexe.Etablissements << id.toLongLong();
    return true;
}

// Builds the parameters, titles them, shows the dialog, then prints. The title comes from the
// model's file name without its folder or last extension: "Contrats/Avenant.v2.docx" gives "Annexe
// : Avenant.v2"; with any number of models other than one it is "Annexes". Executer is not used
// here, so an exception from the printing goes straight to the caller.
TFormPrevGroupeCMT *AppelerEditionAnnexe(TQELPaieDossier &Dossier, TQELDataBase *BaseCPaie,
                                         const QString &Periode, const QStringList &ListeCMTs, int IdEtab,
                                         const QString &FichierMQT, bool AfficherProgression)
{
    const auto params = RecupererParamsPourEtab(Dossier, BaseCPaie, ObtenirPeriode(Periode), IdEtab);
    TParamsImpressionAnnexe annexe;
    // Annexe holds the address of the caller's dossier, not a copy, so Dossier has to stay alive
    // throughout the printing.
    annexe.BaseDossier = &Dossier;
    annexe.CodeDossier = Dossier.Code();
    // The dialog names what it prints: the annex's template, whose name its file carries.
    params->SetTitre(ListeCMTs.size() == 1 ? u"Annexe : "_s + QFileInfo(ListeCMTs.first()).completeBaseName()
                                           : u"Annexes"_s);
    // A nullptr return covers the cancelled dialog here, so callers must test the result before
    // using the preview.
    if (!ParametrerEditionAnnexe(*params, annexe))
        return nullptr;
    TImpressionAnnexe impression(FichierMQT, annexe, ListeCMTs, Environnement().ClasseGed);
    return impression.Afficher(AfficherProgression);
}

} // namespace TAppelMoteurEdition
