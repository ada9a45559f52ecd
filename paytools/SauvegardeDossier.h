#pragma once

#include "base/EncryptedZipFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TQELPaieDatabase;
namespace NET::QELVeyClientCOM {
class TQELOutilsBase;
}

// What a dossier's backup and restore reach besides the archive: the SQL tools' maintenance sign-in
// (database account and dossier server), the supervisor and common payroll bases, and the dossier's
// bases by code (the DSN one may be null: none, or it cannot be opened).
struct TEnvironnementSauvegarde
{
    QString Utilisateur;
    QString MotDePasse;
    QString Serveur;
    TQELPaieDatabase *Superviseur = nullptr;
    TQELPaieDatabase *Commune = nullptr;
    std::function<TQELPaieDatabase *(const QString &Code)> BasePaie;
    std::function<TQELPaieDatabase *(const QString &Code)> BaseDsn;
    // The version written as VERSION_VEYCLIENTCOM: the client component's library.
    QString VersionComposant;
    // Once a restore has brought the dossier's bases back: files again the documents of its validated
    // payslips (and establishments) that the document store lacks, and gives a line for each it could
    // not file; raises when the store cannot be reached. Unset: a restore leaves the store as it is.
    std::function<QStringList(const QString &CodeDossier, const QString &AdresseIdDossier)>
        ReclasserDocuments;
    // The name the cabinet knows a dossier by, for the questions of a restore across dossiers; empty
    // when unknown. Unset: the questions give the codes alone.
    std::function<QString(const QString &CodeDossier)> NomDossier;
    // The folder where the dossiers' declarations are generated ("DSN_<code>_<id>_<yyyymm>.dsn"): a
    // restore takes out of it the dossier's files that name no declaration its restored DSN base holds
    // as generated. Empty or unreadable: a restore leaves the folder as it is and says so in the log.
    QString RepertoireDsn;
};

namespace SauvegardeDossier {

// The archive's entries of dossier Code.
QString NomDumpPaie(const QString &Code);
QString NomDumpDsn(const QString &Code);
QString NomAvancement(const QString &Code);
QString NomVersion(const QString &Code);
// The dossier's bases on the server.
QString BasePaie(const QString &Code);
QString BaseDsn(const QString &Code);

// What a restore reads in an archive's version file: the structure versions of its payroll and DSN
// bases (empty when the file gives none) and the dossier's SIREN. Lines of other keys are ignored.
struct TVersionArchive
{
    QString BasePaie;
    QString BaseDsn;
    QString Siren;
};
TVersionArchive LireFichierVersion(const QByteArray &Contenu);

// The password of the archives sent to the customer support: the setting "MotDePasseAssistance" of
// "Software\QelGroupe\Sauvegarde" (the user's, then the machine's); empty when the installation wrote
// none, and then no archive goes to the support. Never logged.
QString MotDePasseAssistance();

} // namespace SauvegardeDossier

// Writes a dossier's backup archive (".aps"): the gzip-compressed dumps of its payroll base and, when it
// exists, of its DSN base, its production-progress rows and a version file.
class TSauve
{
public:
    explicit TSauve(TEnvironnementSauvegarde Environnement);

    // Zip progress, given to the archive writer.
    TZipProgressEvent SurProgressionSauvegardeZipFile;
    // The archive's password; empty for none.
    QString MotDePasse;

    // Called at each step of a backup with its name ("dsn" before the DSN base is looked for, "dumps",
    // "zip" as the archive begins, "renomme" before the archive takes its place); the tests that kill
    // a backup half-way stop there.
    static void DefinirEtape(std::function<void(const QString &Etape)> Etape);
    // What the restore receives of the SQL tools service's answer to the swap of the bases (the answer
    // itself by default); the tests lose it as a service that dies right after the swap would.
    static void DefinirReponseService(std::function<bool(bool Reponse)> Reponse);

    // Writes the archive Chemin for the dossier, mode 0600; false when a step fails (the file at
    // Chemin is then the one that was there). The archive is written in a private folder beside
    // Chemin and renamed over it once complete; the working files live in private folders that a
    // later backup sweeps when a killed one left them.
    bool CreerFichierAps(const QString &CodeDossier, const QString &Chemin, const QString &AdresseIdDossier);
    // The archive path with the backup's name Nom applied ("ABC.aps" with "MARS" gives "ABC-MARS.aps").
    static QString ConstruireNomSauvegarde(const QString &Nom, const QString &CheminFichier);
    // The lines of the version file.
    QStringList LignesVersion(const QString &CodeDossier, bool AvecDsn);
    // Why the last CreerFichierAps returned false, for the window to say beside its failure.
    const QString &Erreur() const { return FErreur; }

private:
    bool SauverAvancementDossier(const QString &Fichier, const QString &AdresseIdDossier);
    bool Echec(const QString &Raison);

    TEnvironnementSauvegarde FEnv;
    QString FErreur;
};

// Restores a dossier from a backup archive. Only the entries a backup holds are extracted, within
// size limits, into a private folder of the restore's own; the dumps are read as data by the SQL
// tools, which make the bases from the installation's structure and load the rows (see TOutilsSql). The
// archive's bases are loaded into new bases and swapped in together only once all are loaded, so that a
// restore that fails or is killed before the swap leaves the dossier as it was. The payroll base is loaded
// with the target's identity, its lock and the progress rows the supervisor base still owes (table
// QEL_RESTAU_AVANCEMENT), so that the swap brings them all at once; the progress rows are then committed in
// one transaction and that table dropped. A restore killed or failing after the swap is completed by
// ReprendreRestauration (the dossier's next opening, or the next restore).
class TRestaure
{
public:
    // The questions asked before a base is touched (Yes and Abort); true to go on.
    using TQuestion = std::function<bool(const QString &Message)>;
    // Called at each step of a restore with its name ("extrait", "verifie", "verrouille", "remplace"
    // once the bases are swapped, "avancement" before the progress rows commit); the tests that kill
    // a restore half-way stop there.
    static void DefinirEtape(std::function<void(const QString &Etape)> Etape);
    // What the restore receives of the SQL tools service's answer to the swap of the bases (the answer
    // itself by default); the tests lose it as a service that dies right after the swap would.
    static void DefinirReponseService(std::function<bool(bool Reponse)> Reponse);

    explicit TRestaure(TEnvironnementSauvegarde Environnement);
    ~TRestaure();
    TRestaure(const TRestaure &) = delete;
    TRestaure &operator=(const TRestaure &) = delete;

    // Asked before restoring; unset answers Yes.
    TQuestion Question;
    // Advances the progress (1 to 4).
    std::function<void(int Position)> Progression;
    // The archive's password; empty for none.
    QString MotDePasse;
    // What the extraction accepts.
    TLimitesExtraction LimitesExtraction;

    // The dossier code of an archive: the name of its ".svd" entry. Raises Exception when the archive
    // holds no entry or no such entry.
    static QString CodeDossierArchive(const QString &NomCheminFichier);
    // Sets the dossier's restore lock ("1" while a restore runs, "0" otherwise).
    void ChangerValeurAccesRestau(const QString &CodeDossier, const QString &Valeur);
    // Restores the archive into the dossier CodeDossier (address id AdresseIdDossier) through the folder
    // CheminDecompression; true on success. Refusals (confirmation, an archive that cannot be
    // extracted, connection, base) answer false; a version too recent and missing entries raise
    // Exception. Either way the dossier's bases are the old ones unless true. A dump the archive lacks
    // leaves that base as it is; the other one and the progress rows are restored.
    bool RestaurationDossier(const QString &NomCheminFichier, const QString &CheminDecompression,
                             const QString &CodeDossier, const QString &AdresseIdDossier);
    // The whole restore as the dialog runs it: the dossier's lock checked and set, the restore, then on
    // every path the extracted files deleted and the lock cleared. An error raises Exception "Erreur
    // lors de la restauration du dossier (...) !" once the lock is cleared.
    // irRestaureSansAvancement: the bases are restored but the progress rows could not be committed;
    // they are at the dossier's next opening. irRestaureSansReponse: the service answered no success,
    // but the dossier's bases are the archive's (the service stopped after swapping them); the progress
    // rows may be owed too (AvancementEnAttente). irRestaureVerrouLaisse: the restore is whole but its
    // lock could not be set back to "0"; the dossier's next opening clears it. irEchec leaves the
    // dossier's bases as they were, and so does irAbandonne (a question answered other than Yes: the
    // user's choice, not a failure). A server lock lost before the swap (its session's link cut, the
    // base closed) raises with the dossier's bases as they were; lost after it, what is left is owed
    // to the dossier's next opening. The flag goes back to "0" only under the lock, taken again where
    // its session was lost once the server has let the old one go.
    enum TIssue {
        irRestaure,
        irEchec,
        irEnCours,
        irValeurInattendue,
        irArchiveAbsente,
        irRestaureSansAvancement,
        irRestaureSansReponse,
        irAbandonne,
        irRestaureVerrouLaisse
    };
    TIssue Restaurer(const QString &NomCheminFichier, const QString &CheminDecompression,
                     const QString &CodeDossier, const QString &AdresseIdDossier);
    // Deletes the archive's extracted files from the folder.
    static void SupprimerFichierDansTemp(const QString &NomCheminFichier, const QString &CheminDecompression);
    // Whether a restore of the dossier runs now: its flag reads "1" and its restore lock is held (a
    // restore whose process was killed left "1" with nobody holding it); DetenteurVerrou then names who.
    bool RestaurationEnCours(const QString &CodeDossier);
    // Takes the dossier's restore lock for this restore, waiting at most Attente seconds for another
    // to let it go; false when another still holds it (DetenteurVerrou names who). The server's named
    // lock is taken by the client component in a session of its own, under a name no collaborator's
    // database account can take first, and held for this object's connection to the component: it
    // goes with RendreVerrou, this object, or the program's end.
    bool PrendreVerrou(const QString &CodeDossier, int Attente = 0);
    // Lets the lock go; true when it was still held for this restore.
    bool RendreVerrou(const QString &CodeDossier);
    // The server connection id of the component's session that holds the dossier's restore lock for
    // this restore now; empty when it does not (the lock lost, or the component unreachable).
    QString SessionDuVerrou(const QString &CodeDossier);
    // Who held the dossier's restore lock when a restore or its completion last found it held by
    // another; empty when unknown.
    const QString &DetenteurVerrou() const { return FDetenteur; }

    // Completes a restore of the dossier (address id AdresseIdDossier) that was killed or failed after
    // its bases were swapped (the progress rows it still owes, then its documents), and clears the lock
    // such a restore left; nothing when another restore of the dossier runs. True when something was
    // completed.
    bool ReprendreRestauration(const QString &CodeDossier, const QString &AdresseIdDossier);

    // After the last restore: whether the progress rows are owed to the dossier's next opening.
    bool AvancementEnAttente() const { return FAvancementEnAttente; }
    // After the last restore (or ReprendreRestauration): the validated payslips and establishments
    // whose documents could not be filed again, each with the reason; empty when the store holds
    // them all or nothing was checked.
    const QStringList &DocumentsManquants() const { return FDocumentsManquants; }

private:
    void RestaurerAvancementDossier(const QString &Fichier, const QString &AdresseIdDossier);
    // Refuses an archive holding any entry but those of a backup of CodeArchive, then extracts it;
    // false (the reason logged) when the archive is refused or cannot be extracted.
    bool ExtraireSauvegarde(const QString &NomCheminFichier, const QString &Dossier,
                            const QString &CodeArchive);
    // Points the dossier's company establishment at its address (a restore that brought no payroll
    // base), with the dossier's code where it had the archive's.
    void PointerEtablissement(const QString &CodeDossier, const QString &AdresseIdDossier,
                              const QString &CodeArchive);
    // Commits the progress rows a swapped payroll base still holds, under the dossier's address
    // AdresseIdDossier whatever address the base gives them; false when it holds none. The documents
    // are then owed (ReclasserDocumentsDus), which the payroll base records until done.
    bool TerminerRestauration(const QString &CodeDossier, const QString &AdresseIdDossier);
    // Files again the documents a restore owes the dossier (ReclasserDocuments); true when some were
    // owed. Lines for those that could not be filed go to DocumentsManquants; when the store cannot be
    // reached they stay owed to the dossier's next opening.
    bool ReclasserDocumentsDus(const QString &CodeDossier);
    // Takes out of RepertoireDsn the dossier's generated files whose declaration (id and month) the
    // restored DSN base does not hold as generated.
    void RetirerFichiersDsnSansDeclaration(const QString &CodeDossier);

    // Whether the payroll base of the dossier holds what this restore loaded into it (the progress rows
    // Lignes for the address Adresse): the swap took place.
    bool BasesRemplacees(const QString &CodeDossier, const QString &Adresse, const QByteArray &Lignes);

    // The client component's tools that hold the dossier's restore lock for this restore; connected
    // at the first use.
    NET::QELVeyClientCOM::TQELOutilsBase &OutilsVerrou();
    // Lets the lock go on a way out, where nothing may raise.
    void RendreSansErreur(const QString &CodeDossier);

    TEnvironnementSauvegarde FEnv;
    std::unique_ptr<NET::QELVeyClientCOM::TQELOutilsBase> FOutilsVerrou;
    QString FDetenteur;
    bool FAvancementEnAttente = false;
    bool FSansReponse = false;
    bool FAbandon = false;
    QStringList FDocumentsManquants;
};
