/*
 * Creates, upgrades and compares a base on the component's server from a structure file, on behalf
 * of a connected collaborator. The public calls take the same path: the name is checked,
 * DroitsBases settles which files may be used, and Preparer gathers the structure, connection and
 * plan into one TTravail. The call then reads that plan to decide whether to go on, and writes
 * through the same TTravail. Exceptions derived from std::exception end here as a false result,
 * with their text passed to the session.
 */
#include "suite/client/BasesClient.h"

#include "base/Exception.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/DroitsBases.h"
#include "suite/client/MajStructureBase.h"
#include "suite/client/TraceClient.h"
#include "suite/client/VerrousServeur.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TBasesClient::TBasesClient(TConnexionClient &Connexion)
    : FConnexion(Connexion)
{}

bool TBasesClient::Refuser(const QString &Message, const QString &Complet)
{
    FConnexion.Refuser(Message, Complet);
    return false;
}

// Run first by the public calls, before a file is read or a connection opened. The empty refusal
// at the top replaces the previous call's reason. The component's own base is compared without
// regard to case, so a spelling that differs only in capitals is refused too.
bool TBasesClient::NomAccepte(const QString &Base)
{
    FConnexion.Refuser({});
    if (!FConnexion.Connecte())
        return Refuser(u"Bases : aucun collaborateur connecté."_s);
    if (!BaseClient::NomBaseValide(Base) || MajStructureBase::BaseSysteme(Base) ||
        Base.compare(FConnexion.Base(), Qt::CaseInsensitive) == 0)
        return Refuser(u"Nom de base invalide ou réservé : %1"_s.arg(Base));
    return true;
}

// What one operation holds from comparison to writing. Members are destroyed in reverse order, so
// Detention, which is built on *Serveur, goes before the connection: keep Serveur declared above
// it.
struct TBasesClient::TTravail
{
    TStructureBase Structure;
    QString Texte;
    TypeBdd Type = tbInconnu;
    std::unique_ptr<TMariaDBConnexion> Serveur;
    // Another upgrade of the base that waits on this one names the collaborator who asked for it.
    std::unique_ptr<VerrousServeur::TDetention> Detention;
    MajStructureBase::TPlan Plan;

    void Appliquer(const QString &Base)
    {
        MajStructureBase::Appliquer(*Serveur, Base, Structure, Type, Texte);
    }
};

// The structure file is read before the server is opened, so an unreadable one costs no
// connection. Base is not given to the opening, as it may not exist yet; Creer selects it later
// with ChangerBase.
std::unique_ptr<TBasesClient::TTravail> TBasesClient::Preparer(const QString &Base,
                                                               const DroitsBases::TFichiers &Fichiers)
{
    auto travail = std::make_unique<TTravail>();
    MajStructureBase::LireFichier(Fichiers.Structure, travail->Structure, travail->Texte);
    travail->Type = Fichiers.Type;
    travail->Serveur =
        OuvrirBaseClient(CompteSysteme::Lire(FConnexion.CheminCompte()), FConnexion.Serveur(), {});
    travail->Detention = std::make_unique<VerrousServeur::TDetention>(
        *travail->Serveur, VerrousServeur::Collaborateur(FConnexion.Collaborateur()));
    travail->Plan = MajStructureBase::Comparer(*travail->Serveur, Base, travail->Structure, travail->Type);
    return travail;
}

// False means either up to date or failed; only the session's error texts tell the two apart.
bool TBasesClient::MajNecessaire(const QString &Base, const QString &FichierStructure)
{
    if (!NomAccepte(Base))
        return false;
    try {
        return !Preparer(Base, DroitsBases::Autoriser(FConnexion, Base, FichierStructure, {}, false))
                    ->Plan.AJour();
    } catch (const std::exception &e) {
        return Refuser(u"Comparaison de la base %1 à sa structure impossible."_s.arg(Base),
                       QString::fromUtf8(e.what()));
    }
}

bool TBasesClient::Creer(const QString &Base, const QString &FichierStructure, const QString &Dump)
{
    if (!NomAccepte(Base))
        return false;
    try {
        const DroitsBases::TFichiers fichiers =
            DroitsBases::Autoriser(FConnexion, Base, FichierStructure, Dump, true);
        QString instructions;
        // The dump is read in full before anything is created, so a missing file leaves no base
        // behind.
        if (!fichiers.Sql.isEmpty()) {
            QFile fichier(fichiers.Sql);
            if (!fichier.open(QIODevice::ReadOnly))
                return Refuser(u"Fichier SQL introuvable ou illisible : %1"_s.arg(Dump));
            instructions = QString::fromUtf8(fichier.readAll());
        }
        const auto travail = Preparer(Base, fichiers);
        // This test also protects the DROP DATABASE below: it is reached only for a base the plan
        // found absent.
        if (!travail->Plan.BaseAbsente)
            return Refuser(u"La base %1 existe déjà."_s.arg(Base));
        travail->Appliquer(Base);
        if (!instructions.trimmed().isEmpty()) {
            try {
                travail->Serveur->ChangerBase(Base);
                travail->Serveur->Executer(instructions);
            } catch (...) {
                // Drops the half-filled base, then rethrows so that the outer handler reports the
                // failure.
                travail->Serveur->Executer(
                    u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(Base)));
                throw;
            }
        }
        TraceClient::Ecrire(u"QELConnexion"_s, u"creeBDD : base %1 créée"_s.arg(Base));
        return true;
    } catch (const std::exception &e) {
        return Refuser(u"Création de la base %1 impossible."_s.arg(Base), QString::fromUtf8(e.what()));
    }
}

bool TBasesClient::MettreAJour(const QString &Base, const QString &FichierStructure)
{
    if (!NomAccepte(Base))
        return false;
    try {
        const auto travail =
            Preparer(Base, DroitsBases::Autoriser(FConnexion, Base, FichierStructure, {}, true));
        // The reverse of Creer's test: a missing base is refused here instead of being created by
        // Appliquer.
        if (travail->Plan.BaseAbsente)
            return Refuser(u"La base %1 n'existe pas."_s.arg(Base));
        travail->Appliquer(Base);
        TraceClient::Ecrire(u"QELConnexion"_s, u"majBDD : base %1 à jour"_s.arg(Base));
        return true;
    } catch (const std::exception &e) {
        return Refuser(u"Mise à jour de la base %1 impossible."_s.arg(Base), QString::fromUtf8(e.what()));
    }
}
