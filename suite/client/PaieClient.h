#pragma once

#include "dal/QelTableVersionBase.h"
#include "suite/client/ConnexionClient.h"

#include <QString>

#include <optional>

// The component's payroll service over a signed-in session: the dossier it works on (chosen under the
// collaborator's rights), the creation or upgrade of the dossier's bases "paie_<code>" and "dsn_<code>"
// from the structure files of the common folder, the cabinets' payroll parameters and the payroll
// base's structure file. Failures answer false, none or an empty text with the reason in the session's
// error texts.
//
// The common folder is the component's setting REPERTOIRE_COMMUN (table SERVEUR); its sub-folder
// "base" holds "DB_PAIE.STRUCT" and "DSN.STRUCT". The dossier's bases live on the dossier server of its
// cabinet's payroll parameters (the component's server when none is set) and are reached with the
// system account.
class TPaieClient
{
public:
    explicit TPaieClient(TConnexionClient &Connexion);

    // The setting that names the common folder.
    static QString CleRepertoireCommun(); // "REPERTOIRE_COMMUN"
    // A dossier code that can name its bases: the supervisor's own rule (CodeDossier::Valide).
    static bool CodeDossierValide(const QString &Code);

    // Signs in with a collaborator's code and password or session token; the environment code is
    // not used by this component.
    void Connect(const QString &Serveur, const QString &Base, const QString &Utilisateur,
                 const QString &MotDePasse, const QString &CodeEnvironnement);
    void Deconnect();
    bool EstConnecte() const { return FConnexion.Connecte(); }

    bool SetCodeDossier(const QString &CodeDossier);
    const QString &CodeDossier() const { return FDossier; }
    // The signed-in collaborator's access level on a dossier it may open, as text; empty (refused)
    // for any other dossier.
    QString ProfilAcces(const QString &CodeDossier);
    // Creates or upgrades the chosen dossier's two bases. The period ("yyyymm", or empty) is the
    // first payroll period of a base being created; it is checked, the bases keep no trace of it.
    bool CreeMajBase(const QString &PeriodeSurCreation);
    // The payroll parameters of a cabinet the collaborator may open (PPC_* columns).
    std::optional<TEnregistrementClient> Parametres(const QString &CodeCabinet);
    // Copies the payroll base's structure file into Repertoire under NomFichier (a plain file name)
    // and gives its path; empty on failure.
    QString FichierStructure(const QString &Repertoire, const QString &NomFichier);

private:
    bool Refuser(const QString &Message, const QString &Complet = {});
    // The path of a kind of base's structure file in the common folder; empty (refused) without the
    // setting.
    QString CheminStructure(TypeBdd Type);

    TConnexionClient &FConnexion;
    QString FDossier;
};
