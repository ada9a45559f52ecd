#pragma once

#include "bridge/service/ServiceQelPaie.h"
#include "platform/dotnet/CTBaseObject.h"

#include <QString>
#include <functional>
#include <memory>

class TCTBaseObject;
class IClassementDsn;
namespace NET::QelDsn::Metier {
class MetierPaieAccesDonneesCT;
class MetierDSNCT;
class MetierEditionPaieCT;
} // namespace NET::QelDsn::Metier

// The payroll service over the suite's DSN business assembly, reached through the object bridge: every
// record operation is one shape of the data-access component's members (read by Id, the list protocol,
// save, delete), taken from the table of operations and carried out on the component with the records
// converted by TConvertirClasseCT.
//
// Each service object owns its own data-access component, connected to its own dossier's base: two
// dossiers open at once never share one, and destroying one service leaves the other's untouched. Its
// DSN component (controls, generation, file validation, payments to organisms, deposit point) and its
// report component are its own too. The DSN operations the DSN component does not provide yet raise
// "Opération DSN non disponible : " and the operation's name.
class TServiceQelPaieCT : public TServiceQelPaieAbstrait
{
public:
    // The service on the dossier's MariaDB base. SrvMySql is "host", "host:port" or a socket path.
    // The cabinet and the collaborator stay the caller's; the collaborator's password is not sent.
    // Built behind the wait window "Connexion en cours" (Hooks::ExecuterAttente); a failure is raised
    // once the window has closed, with whatever was connected already disconnected.
    static std::unique_ptr<TServiceQelPaieCT>
    CreateMySql(const QString &RepMQT, bool AutoriserMajControleDsn, bool GenererUnFichierParDecl,
                const QString &SrvMySql, const QString &NomSchemaCommun, const QString &NomSchemaDossier,
                const QString &UtilisateurMySql, const QString &MdpMySql, const QString &IniDossier,
                const QString &StructDossier, const TCabinet *Cabinet, const TCollaborateur *Collaborateur,
                const QString &CodeDossier, TClientPrevisualisation *ClientPrevisualisation = nullptr);
    ~TServiceQelPaieCT() override;

    // The folder of the two DSN assemblies: the program's folder joined with "QELDSN" unless set.
    static QString RepertoireAssemblies();
    static void DefinirRepertoireAssemblies(const QString &Repertoire);

    // Where every service's DSN generation files the files it writes (the document store, through the
    // program's adapter); null files nothing. Process-wide, as the DSN assembly is; a service created
    // later passes it on too.
    static void DefinirClassementDsn(std::shared_ptr<IClassementDsn> Classement);

    bool AutoriserMajControleDsn() const { return FAutoriserMajControleDsn; }

    // Stores Entite through its kind's save: as a new record (the stored record, new Id included, then
    // copied into Entite) when its Id is 0, else over the record of its Id. For the kinds the interface
    // cannot add (contracts, employees, the company...) and for setting up data.
    void Stocker(TEntiteQelPaie &Entite);

    // Runs Action, the service's saves and deletes it makes, in one transaction: all of it is stored,
    // or nothing and the error goes on to the caller. The list saves run this way on their own; a
    // caller that stores many records one by one saves a commit per record with it. Blocks do not
    // nest.
    void EnTransaction(const std::function<void()> &Action) override;

    QEL_SERVICE_SURCHARGES

private:
    explicit TServiceQelPaieCT(TClientPrevisualisation *ClientPrevisualisation);
    static void ChargerAssembliesDsn();
    [[noreturn]] static void NonDisponible(const QString &Operation);

    // The shapes, on the data-access component's members of those names.
    std::shared_ptr<TCTBaseObject> Appeler(const QString &Membre, std::unique_ptr<TCTStreamWriter> Arguments,
                                           qsizetype NbArguments, bool ResultatObjet);
    template<class T>
    std::unique_ptr<T> LireUn(const QString &Membre, qint64 Id);
    // Runs the loader (with its arguments already written), then counts and reads that list.
    template<class T, class L = TListeEntiteQelPaie<T>>
    std::unique_ptr<L> Lister(const QString &Liste, std::unique_ptr<TCTStreamWriter> Arguments = {},
                              qsizetype NbArguments = 0);
    // Saves the entity's record; the stored record comes back converted (null when not asked).
    std::unique_ptr<TEntiteBase> Sauver(const TEntiteBase &Entite, bool Rendre,
                                        const QString &NomMembre = {});
    void Supprimer(const TClasseEntite &Classe, qint64 Id);
    // A report: the file name made from Parties (and Extension) in the private temporary folder, any
    // file or link of that name removed first, then written by the report component.
    QString
    Editer(const QStringList &Parties, const QString &Extension,
           const std::function<void(NET::QelDsn::Metier::MetierEditionPaieCT &, const QString &)> &Ecrire);

    std::shared_ptr<NET::QelDsn::Metier::MetierPaieAccesDonneesCT> FAccesDonnees;
    std::shared_ptr<NET::QelDsn::Metier::MetierDSNCT> FMetierDsn;
    std::shared_ptr<NET::QelDsn::Metier::MetierEditionPaieCT> FEditions;
    bool FAutoriserMajControleDsn = false;
    bool FGenererUnFichierParDecl = false;
};
