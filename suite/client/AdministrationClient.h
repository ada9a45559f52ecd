#pragma once

#include "base/Exception.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ConnexionClient.h"

#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <memory>

class TMariaDBConnexion;

// What the administration command does on the component's base, with the system account: create the
// base, add cabinets, dossiers, banks and collaborators, set a collaborator's password (stored as a
// salted hash only), lock or unlock a collaborator, give or take rights, set a cabinet's payroll
// parameters, and keep the collaborators' database accounts in step with their rights. Extra columns
// are given by name and must be columns of the table in the schema; values reach the server as
// literals. Every failure raises with a clear message.
class TAdministrationClient
{
public:
    // Connects to the server; the base is used once it exists (CreerBase creates it).
    TAdministrationClient(const TCompteSysteme &Compte, const QString &Serveur, const QString &Base);
    ~TAdministrationClient();
    TAdministrationClient(const TAdministrationClient &) = delete;
    TAdministrationClient &operator=(const TAdministrationClient &) = delete;

    void CreerBase();

    void AjouterCabinet(const QString &Code, const QString &Nom, const QVariantHash &Autres = {});
    void AjouterDossier(const QString &Code, const QString &Nom, const QString &Cabinet,
                        const QVariantHash &Autres = {});
    void AjouterBanque(const QString &Dossier, const QVariantHash &Valeurs);
    void AjouterCollaborateur(const QString &Code, const QString &Nom, const QString &Prenom, int Niveau,
                              const QVariantHash &Autres = {});
    void DefinirMotDePasse(const QString &Collaborateur, const QString &MotDePasse);
    // Blocks or unblocks a collaborator; unblocking also clears his count of failed sign-ins. A lock,
    // and a right on a dossier given or taken, also bring the collaborator's database account in step
    // at once (ComptesCollaborateurs::Aligner): the server then refuses a base taken away even to a
    // session already open, from its next connection to that base.
    void Bloquer(const QString &Collaborateur, bool Bloque);
    void DonnerDroitCabinet(const QString &Collaborateur, const QString &Cabinet);
    void DonnerDroitDossier(const QString &Collaborateur, const QString &Dossier);
    void RetirerDroitCabinet(const QString &Collaborateur, const QString &Cabinet);
    void RetirerDroitDossier(const QString &Collaborateur, const QString &Dossier);
    // The administration right: creating and upgrading bases through the component (creeBDD,
    // majBDD), on the bases of the dossiers the collaborator has a right on; and the progress rows of
    // every dossier, which his account may then write (his account brought in step at once).
    void DonnerDroitAdministration(const QString &Collaborateur);
    void RetirerDroitAdministration(const QString &Collaborateur);
    // Puts the dossier in the collaborator's production portfolio of product Produit (4: the
    // supervisor); the collaborator must have a right on the dossier.
    void AjouterPortefeuille(const QString &Collaborateur, const QString &Dossier, int Produit = 4);
    void DefinirParametresPaie(const QString &Cabinet, const QVariantHash &Valeurs);
    // A setting of the component (table SERVEUR): a server address, the portal's and the support's
    // addresses, the common folder.
    void DefinirAdresse(const QString &Cle, const QString &Adresse);

    TMariaDBConnexion &Connexion() { return *FConnexion; }
    // What the commands left to do after their change was made (the table's upkeep an alignment could
    // not finish), for the administrator to read: not a failure of the command.
    const QStringList &Avertissements() const { return FAvertissements; }

private:
    void UtiliserBase();
    void AlignerCompte(const QString &Collaborateur);
    void Exiger(const QString &Table, const QString &Cle, const QString &Valeur, const QString &Quoi);
    void Ecrire(const QString &Ordre, const QString &Table, const QVariantHash &Valeurs);
    int Modifier(const QString &Sql);

    std::unique_ptr<TMariaDBConnexion> FConnexion;
    QString FBase;
    bool FBaseChoisie = false;
    QStringList FAvertissements;
};
