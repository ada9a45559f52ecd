#pragma once

#include "core/QELPaieDatabase.h"
#include "dal/QelTableVersionBase.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class TVeyClientSuperviseur;

// The process's entry to everything outside its memory: the client component's front end (sign-in,
// cabinets, dossiers, the collaborator's database account), the supervisor base, the common payroll
// base, and one payroll base and one DSN base per dossier, opened on first use with that account and
// kept to the end.
class TServeurQELPaie
{
public:
    enum TEtatConnexion { ecSucces, ecEchec, ecErrVerBase, ecServeurInaccessible };

    // The names of the bases; tests give them names of their own.
    struct TNomsBases
    {
        QString Superviseur = QStringLiteral("c_superviseur_paie");
        QString CPaieQel = QStringLiteral("c_paieqel");
        QString PrefixeDossier = QStringLiteral("paie_");
        QString PrefixeDsn = QStringLiteral("dsn_");
    };

    static TServeurQELPaie *GetInstance();
    static void Liberer();

    TServeurQELPaie();
    ~TServeurQELPaie();
    TServeurQELPaie(const TServeurQELPaie &) = delete;
    TServeurQELPaie &operator=(const TServeurQELPaie &) = delete;

    TVeyClientSuperviseur *DllVey() const { return FDLLVey.get(); }
    TNomsBases &NomsBases() { return FNomsBases; }

    // Signs in unless already signed in. A refusal answers ecServeurInaccessible when the component
    // cannot reach its server (the message of ServeurAccessible shown), else shows "Connexion impossible
    // avec les identifiants renseignés." with the component's reason and answers ecEchec.
    TEtatConnexion Connecter(const QString &UserName, const QString &Password, const QString &Adresse,
                             const QString &NomBaseVey);
    // Whether the component reaches its server ("host[:port]", port 3306 by default); otherwise shows
    // that the server cannot be reached, with the cause, and answers false.
    bool ServeurAccessible(const QString &Adresse);
    // The component's own sign-in dialog; true when the sign-in FAILED.
    bool ConnecterAvecIHM(const QString &UserName, const QString &Adresse, const QString &NomBaseVey);
    // Opens the common bases after checking the structure versions; a mismatch shows the update message
    // naming the base and answers ecErrVerBase.
    TEtatConnexion ControlerBaseApresConnexion();
    // Checks the supervisor, common payroll and dossier payroll kinds in this order against their
    // structure files, opening the first two, and stops at the first mismatch (false, the base named).
    // A supervisor base older than its file is upgraded first.
    // Any failure raises "Erreur lors de la connexion aux bases : ..." with its cause.
    bool OuvrirBasesCommunes(QString &NomBaseEnErreur);
    static bool VerifierVersionStruct(TQelTableVersionBase &Lecteur, const QString &FichierStruct,
                                      TypeBdd TypeBase);
    // The number after " - VERSION:" on the first line; -1 without lines or marker; anything but an
    // integer raises the conversion error.
    static int ExtraireVersionStruct(const QString &Struct);

    TCSuperviseur *BaseCSuperviseur() const { return FBaseCSuperviseur.get(); }
    TQELPaieDatabase *BaseCPaieQEL() const { return FBaseCPaieQEL.get(); }
    const QString &StructDossier() const { return FStructDossier; }

    // The dossier's payroll base (DSN base), opened on first use and kept; the code is looked up
    // without regard to case. A code that is no plain identifier, or a dossier the collaborator has no
    // right to, is refused before anything is opened. The objects belong to the server.
    TQELPaieDossier *GetDossier(const QString &CodeDossier);
    TQELPaieDossierDSN *GetDossierDsn(const QString &CodeDossier);
    QString GetSchemaDossier(const QString &CodeDossier) const;
    QString GetSchemaDsn(const QString &CodeDossier) const;
    // True for a dossier code that may form a base name: the rule the administration command shares
    // (CodeDossier::Valide: letters, digits and "_", 1 to 58 characters).
    static bool CodeDossierValide(const QString &CodeDossier);

    // The servers of the common and of the dossier bases with the account the client component gives
    // the signed-in collaborator (which reaches only the bases its rights give); by default read from
    // the front end once signed in.
    TQELBddConnexion ConnexionServeurCommuns() const;
    TQELBddConnexion ConnexionServeurDossiers() const;
    // Fixes both connections (tests, tools); an empty host restores the front end's.
    void DefinirServeurs(const TQELBddConnexion &Communs, const TQELBddConnexion &Dossiers);
    // Whether the signed-in collaborator may open the dossier; by default asked to the client
    // component (its full record is only handed out under the collaborator's rights).
    using TVerificationDroit = std::function<bool(const QString &CodeDossier)>;
    void DefinirVerificationDroit(TVerificationDroit Verification)
    {
        FVerificationDroit = std::move(Verification);
    }

    // Brings the supervisor base to its structure file (the tables it lacks created, those it has
    // completed, nothing altered in place); by default the client component's base upgrade. Raises with
    // the reason when it fails.
    using TMiseAJourBase = std::function<void(const QString &Base, const QString &FichierStruct)>;
    void DefinirMiseAJourBase(TMiseAJourBase MiseAJour) { FMiseAJourBase = std::move(MiseAJour); }

private:
    TQELBddConnexion ConnexionSysteme(const QString &Adresse) const;
    // A supervisor base older than its structure file is upgraded, then the file's version is recorded
    // where the version check reads it. A base more recent than the file is left to that check.
    void MettreAJourBaseSuperviseur(TQelTableVersionBase &Lecteur, const QString &FichierStruct);
    void VerifierAccesDossier(const QString &CodeDossier);

    std::unique_ptr<TVeyClientSuperviseur> FDLLVey;
    std::unique_ptr<TCSuperviseur> FBaseCSuperviseur;
    std::unique_ptr<TQELPaieDatabase> FBaseCPaieQEL;
    QString FStructDossier;
    QMap<QString, std::shared_ptr<TQELPaieDossier>> FListeDossier;       // by upper-cased code
    QMap<QString, std::shared_ptr<TQELPaieDossierDSN>> FListeDossierDSN; // by upper-cased code
    TNomsBases FNomsBases;
    TQELBddConnexion FCommuns;
    TQELBddConnexion FDossiers;
    TVerificationDroit FVerificationDroit;
    TMiseAJourBase FMiseAJourBase;
};

// The process's server, created on first use.
TServeurQELPaie *GetServeurQELPaie();
