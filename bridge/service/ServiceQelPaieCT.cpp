/*
 * Carries out the payroll and DSN operations by calling three .NET components through a bridge:
 * one reads and writes the dossier, one checks, generates and validates declarations, one writes
 * the PDF reports. A service comes from CreateMySql, which registers the assemblies, opens the
 * connections and links the DSN component to the data-access one before handing the object out.
 * Entities cross as proxies: TConvertirClasseCT turns an entity into a proxy before a call and
 * builds a new entity from a proxy that comes back. Most record traffic goes through a few generic
 * helpers that build the component's member name from a prefix and the kind's name, and the family
 * macros map each regular operation onto one of them. The assembly folder, the registration flag
 * and the filing object are shared by the whole process under one lock.
 */
#include "bridge/service/ServiceQelPaieCT.h"

#include "base/Hooks.h"
#include "base/QELSysteme.h"
#include "base/QelGestionFichier.h"
#include "bridge/service/ClassementDsn.h"
#include "bridge/service/ConvertirClasseCT.h"
#include "bridge/service/proxies/QelDsnMetier.h"
#include "model/base/QelDates.h"
#include "platform/dotnet/Composant.h"
#include "platform/dotnet/Right.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <mutex>

using namespace Qt::StringLiterals;
using NET::QelDsn::Metier::MetierDSNCT;
using NET::QelDsn::Metier::MetierEditionPaieCT;
using NET::QelDsn::Metier::MetierPaieAccesDonneesCT;

namespace {

// Guards the three variables below and the registration of the assemblies. It is not recursive,
// and RepertoireAssemblies takes it, so a function that needs the folder must ask for it before
// locking; asking while holding the lock would deadlock.
std::mutex VerrouAssemblies;
bool AssembliesEnregistrees = false;
// Empty means that no folder was set, and RepertoireAssemblies then falls back to the one beside
// the executable.
QString RepertoireAssembliesDefini;
std::shared_ptr<IClassementDsn> ClassementDsn;

// Hands the filing to the DSN assembly, through its entry point, once the bridge has loaded it; before
// that there is nothing to hand it to, and the next service's creation does it.
void TransmettreClassementDsn(const QString &Repertoire)
{
    // The canonical path is empty when the file does not exist, which the next test uses to leave
    // quietly. Callers hold VerrouAssemblies, because ClassementDsn is read at the end.
    const QString chemin = QFileInfo(TMiddle::CheminLocal(QDir(Repertoire).filePath(u"QelDsn.Metier.dll"_s)))
                               .canonicalFilePath();
    if (chemin.isEmpty())
        return;
    // RTLD_NOLOAD only looks the library up: it gives a handle if this very file is already in the
    // process and null otherwise, so this function never causes the assembly to load.
    void *bibliotheque = dlopen(QFile::encodeName(chemin).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!bibliotheque)
        return;
    const auto definir =
        reinterpret_cast<TDefinirClassementDsn>(dlsym(bibliotheque, NomDefinirClassementDsn));
    // The bridge keeps its own reference: this one only balances the look-up.
    dlclose(bibliotheque);
    // A loaded library without the entry point is an error, unlike one that is not loaded yet: no
    // later attempt could succeed with it.
    if (!definir)
        throw Exception(u"L'assembly %1 ne permet pas le classement des fichiers DSN"_s.arg(chemin));
    // Still valid after dlclose, since the library was loaded before the look-up and that earlier
    // reference keeps it mapped.
    definir(ClassementDsn);
}

using DescripteursDsn::Membre;
using DescripteursDsn::Membres;

const QString TitreControles = u"Contrôles DSN"_s;
const QString Patientez = u"Patientez..."_s;

// The data-access member that gives records of the kind Genre and whose parameters number N.
bool ChargeurDonne(const QString &Liste, const QString &Genre, qsizetype N)
{
    // A list is usable only when two members exist: a loader "Recup" + Liste with N parameters and
    // no result, and an accessor "Recup" + Liste + "ParIndex" whose result is Genre. Lister calls
    // exactly this pair, so a name accepted here has both the members it needs for loading and
    // reading.
    bool chargeur = false;
    for (const DescripteursDsn::TMembre *m : Membres(u"Recup"_s + Liste))
        chargeur = chargeur || (m->Parametres.size() == N && m->Resultat.isEmpty());
    // The accessor's result kind is compared so that a list with a fitting name but records of
    // another kind is refused.
    for (const DescripteursDsn::TMembre *m : Membres(u"Recup"_s + Liste + u"ParIndex"_s))
        if (chargeur && m->Resultat == Genre)
            return true;
    return false;
}

// The list a read-all or read-by-declaration operation loads: the operation's own name when the
// component has that loader, else the kind's general list or its list by declaration.
QString ListeDe(const char *Operation, const QString &Genre, bool ParDsn)
{
    // Drops the five letters of "Recup": "RecupDsnDossiersAnnee" would give "DsnDossiersAnnee". An
    // operation name passed here must therefore start with that prefix.
    const QString propre = QString::fromLatin1(Operation).mid(5);
    // A read by declaration passes one argument, the declaration's Id; a read of everything passes
    // none.
    const qsizetype n = ParDsn ? 1 : 0;
    if (ChargeurDonne(propre, Genre, n))
        return propre;
    // For a kind X, a read by declaration tries "XsParDsnId" and then "XParDsnId", while a read of
    // everything tries only "Xs". The first list that ChargeurDonne accepts wins, so the order
    // matters when both exist.
    const QStringList candidats =
        ParDsn ? QStringList{Genre + u"sParDsnId"_s, Genre + u"ParDsnId"_s} : QStringList{Genre + u"s"_s};
    for (const QString &liste : candidats)
        if (ChargeurDonne(liste, Genre, n))
            return liste;
    // Reached when neither the operation's own name nor a candidate fits. The family macros call
    // this on an operation's first use, so a mismatch with the component shows up then and not
    // when the service is created.
    throw Exception(u"Aucune liste du composant d'accès aux données pour "_s +
                    QString::fromLatin1(Operation));
}

// The component's name for the kind of T, used as the stem of member names such as "Recup" + kind.
// It comes from the entity's class, so the macros need no table of names.
template<class T>
QString GenreDe()
{
    return TConvertirClasseCT::NomGenre(T::ClasseStatique().Nom());
}

std::unique_ptr<TCTStreamWriter> Flux()
{
    return std::make_unique<TCTStreamWriter>();
}

// Arguments for the many members whose single parameter is a 64-bit identifier.
std::unique_ptr<TCTStreamWriter> FluxId(qint64 Id)
{
    auto flux = Flux();
    flux->WriteInt64(Id);
    return flux;
}

} // namespace

TServiceQelPaieCT::TServiceQelPaieCT(TClientPrevisualisation *ClientPrevisualisation)
    : TServiceQelPaieAbstrait(ClientPrevisualisation)
{}

// Releases in the reverse order of creation: the DSN component was initialised with the
// data-access object, so it has to go before that object is disconnected and freed.
TServiceQelPaieCT::~TServiceQelPaieCT()
{
    FEditions.reset();
    FMetierDsn.reset();
    // The data-access object is missing when construction stopped before creating it; there is
    // then nothing to disconnect.
    if (FAccesDonnees) {
        // An exception leaving a destructor would end the program, so a failed disconnection stops
        // here and the object is still released below.
        try {
            FAccesDonnees->Deconnecter();
        } catch (const std::exception &) {
            // Closing a lost session has nothing left to release.
        }
        FAccesDonnees.reset();
    }
}

// Returns the folder set by DefinirRepertoireAssemblies or, failing that, "QELDSN" beside the
// executable: for /opt/app/prog it is /opt/app/QELDSN. It takes VerrouAssemblies, so it must not
// be called with that lock held.
QString TServiceQelPaieCT::RepertoireAssemblies()
{
    std::lock_guard garde(VerrouAssemblies);
    if (!RepertoireAssembliesDefini.isEmpty())
        return RepertoireAssembliesDefini;
    return QDir(QFileInfo(QELSysteme::ObtenirCheminExecutable()).path()).filePath(u"QELDSN"_s);
}

// Meant to be called before the first service is created. Once the assemblies are registered, a
// new folder does not register them again, yet TransmettreClassementDsn would look for the loaded
// library under the new path.
void TServiceQelPaieCT::DefinirRepertoireAssemblies(const QString &Repertoire)
{
    std::lock_guard garde(VerrouAssemblies);
    RepertoireAssembliesDefini = Repertoire;
}

// Replaces the filing object for the whole process and passes it on at once if the DSN assembly is
// loaded. Otherwise it waits in ClassementDsn until CreateMySql hands it over.
void TServiceQelPaieCT::DefinirClassementDsn(std::shared_ptr<IClassementDsn> Classement)
{
    // Read before locking, because RepertoireAssemblies takes the same lock.
    const QString repertoire = RepertoireAssemblies();
    std::lock_guard garde(VerrouAssemblies);
    ClassementDsn = std::move(Classement);
    TransmettreClassementDsn(repertoire);
}

// Both assemblies once per process; a failure leaves them to be registered again by the next service.
void TServiceQelPaieCT::ChargerAssembliesDsn()
{
    const QString repertoire = RepertoireAssemblies();
    // Held through the registration, so that two services created at once cannot both register;
    // the second waits, then finds the flag set.
    std::lock_guard garde(VerrouAssemblies);
    if (AssembliesEnregistrees)
        return;
    TMiddle::AddAssembly(QDir(repertoire).filePath(u"QelDsn.Entites.dll"_s));
    TMiddle::AddAssembly(QDir(repertoire).filePath(u"QelDsn.Metier.dll"_s));
    // Comes after both assemblies are registered and before the flag is set, so an exception from
    // any of these three calls leaves the flag false.
    NET::QelDsn::Metier::InitialiserUnite();
    AssembliesEnregistrees = true;
}

// Builds a connected service or raises; the caller never receives a partly initialised one. The
// steps depend on each other: assemblies before components, connections before the DSN component
// receives the data-access object, and both settings of the report folder before it is computed.
std::unique_ptr<TServiceQelPaieCT> TServiceQelPaieCT::CreateMySql(
    const QString &RepMQT, bool AutoriserMajControleDsn, bool GenererUnFichierParDecl,
    const QString &SrvMySql, const QString &NomSchemaCommun, const QString &NomSchemaDossier,
    const QString &UtilisateurMySql, const QString &MdpMySql, const QString &IniDossier,
    const QString &StructDossier, const TCabinet *Cabinet, const TCollaborateur *Collaborateur,
    const QString &CodeDossier, TClientPrevisualisation *ClientPrevisualisation)
{
    // The connections take a while: the whole construction runs behind the wait window, whose
    // procedure must not touch windows; an error reaches the caller once the window has closed.
    std::unique_ptr<TServiceQelPaieCT> resultat;
    Hooks::ExecuterAttente(
        [&] {
            // Must come first, since the Create calls below need the registered assemblies.
            ChargerAssembliesDsn();
            // A service that fails half-way is destroyed here, which disconnects what was connected.
            std::unique_ptr<TServiceQelPaieCT> service(new TServiceQelPaieCT(ClientPrevisualisation));
            // Kept for the life of the service and passed with each check of a file or
            // declaration.
            service->FAutoriserMajControleDsn = AutoriserMajControleDsn;
            service->FGenererUnFichierParDecl = GenererUnFichierParDecl;
            service->FAccesDonnees = MetierPaieAccesDonneesCT::Create();
            // Without a cabinet the component's property is left as it is, and the reports receive
            // an empty company name further down.
            if (Cabinet) {
                const auto cabinet = TConvertirClasseCT::To(Cabinet);
                TRight::SetPropValue(*service->FAccesDonnees, QString(), u"CabinetEnCours"_s, cabinet.get(),
                                     nullptr);
            }
            // Works on a copy because the password is blanked before the conversion: doing that on
            // the caller's object would erase it there. ClasseEntite().Creer() makes an object of
            // the collaborator's own class, which is what allows the static_cast.
            if (Collaborateur) {
                // The password goes nowhere: the component has no use for it.
                std::unique_ptr<TEntiteBase> copie = Collaborateur->ClasseEntite().Creer();
                copie->Assigner(Collaborateur);
                static_cast<TCollaborateur &>(*copie).SetMdp(QString());
                const auto collaborateur = TConvertirClasseCT::To(copie.get());
                TRight::SetPropValue(*service->FAccesDonnees, QString(), u"CollaborateurEnCours"_s,
                                     collaborateur.get(), nullptr);
            }
            // The dossier code is set before either connection is opened.
            service->FAccesDonnees->SetCodeDossierEnCours(CodeDossier);
            service->FAccesDonnees->CreerConnexionMySqlCommunStd(SrvMySql, NomSchemaCommun, UtilisateurMySql,
                                                                 MdpMySql);
            service->FAccesDonnees->CreerConnexionMySqlDossier(SrvMySql, NomSchemaDossier, UtilisateurMySql,
                                                               MdpMySql, IniDossier, StructDossier);
            service->FMetierDsn = MetierDSNCT::Create();
            {
                // The filing is handed over only after components have been created from the DSN
                // assembly, because TransmettreClassementDsn does nothing while the library is not
                // loaded. The inner block releases the lock before the slower initialisation that
                // follows.
                const QString repertoire = RepertoireAssemblies();
                std::lock_guard garde(VerrouAssemblies);
                TransmettreClassementDsn(repertoire);
            }
            // The calling program is named by its executable's file name in capitals, without the
            // folder: /opt/app/paie gives PAIE.
            service->FMetierDsn->SetProgAppelant(
                QFileInfo(QELSysteme::ObtenirCheminExecutable()).fileName().toUpper());
            // Receives a bare pointer to the data-access object, so both components work on the
            // same connections, and FAccesDonnees must outlive FMetierDsn.
            service->FMetierDsn->InitialiserMetierDSN(service->FAccesDonnees.get());
            service->FEditions = MetierEditionPaieCT::Create();
            // The report component is given the connection settings themselves, not the
            // data-access object, so it does not depend on FAccesDonnees.
            service->FEditions->InitialiserStandardMySql(SrvMySql, NomSchemaCommun, UtilisateurMySql,
                                                         MdpMySql);
            service->FEditions->InitialiserDossierMySql(SrvMySql, NomSchemaDossier, UtilisateurMySql,
                                                        MdpMySql);
            service->FEditions->SetCabinetRs(Cabinet ? Cabinet->Rs() : QString());
            service->FEditions->SetRepertoireMqt(RepMQT);
            // Takes no argument, so it comes after the company name and the folder have both been
            // set.
            service->FEditions->DefinirRepMqtCabinetRs();
            // Handed out as the very last step: an exception anywhere above leaves resultat empty
            // and destroys the local service.
            resultat = std::move(service);
        },
        u"Connexion en cours"_s, Patientez);
    return resultat;
}

// Always raises, so code placed after a call to it can rely on the tested condition being met.
void TServiceQelPaieCT::NonDisponible(const QString &Operation)
{
    throw Exception(u"Opération DSN non disponible : "_s + Operation);
}

// Calls one member of the data-access component, found by its name and number of parameters.
// Arguments must already hold the values in the member's own order. The result is read as a record
// only when ResultatObjet is true; otherwise the caller gets null, which then says nothing about
// success, since failures arrive as exceptions.
std::shared_ptr<TCTBaseObject> TServiceQelPaieCT::Appeler(const QString &NomMembre,
                                                          std::unique_ptr<TCTStreamWriter> Arguments,
                                                          qsizetype NbArguments, bool ResultatObjet)
{
    const DescripteursDsn::TMembre &membre = Membre(NomMembre, NbArguments);
    const auto appel = TRight::MethodCall(*FAccesDonnees, QString(), membre.Nom, membre.Signature,
                                          NbArguments ? std::move(Arguments) : nullptr);
    return ResultatObjet ? appel->Results.ReadObject<TEnregistrementCT>() : nullptr;
}

// Reads one record by Id. A null result means that no record was found, and each caller decides
// what that means: the R macro raises, the N macro passes it on, PresenceDsn answers false.
template<class T>
std::unique_ptr<T> TServiceQelPaieCT::LireUn(const QString &NomMembre, qint64 Id)
{
    const auto proxy = Appeler(NomMembre, FluxId(Id), 1, true);
    return TConvertirClasseCT::From<T>(proxy.get());
}

// Reads a list in three kinds of calls: "Recup" + Liste loads it inside the component, "Compter" +
// Liste gives its size, and "Recup" + Liste + "ParIndex" returns the records one by one. For
// "DsnsAnnee" with three declarations these are RecupDsnsAnnee(year), CompterDsnsAnnee() and
// RecupDsnsAnneeParIndex with 0, 1 and 2. The loaded list stays in the component between the
// calls, so nothing may reload the same list meanwhile.
template<class T, class L>
std::unique_ptr<L> TServiceQelPaieCT::Lister(const QString &Liste, std::unique_ptr<TCTStreamWriter> Arguments,
                                             qsizetype NbArguments)
{
    Appeler(u"Recup"_s + Liste, std::move(Arguments), NbArguments, false);
    // The list is created as the owner of its items; that is why each converted entity is released
    // into it below. With a count of zero it is returned empty, never null.
    auto liste = std::make_unique<L>(true);
    const auto compte = TRight::MethodCall(*FAccesDonnees, QString(), u"Compter"_s + Liste, 0u, nullptr);
    const qint32 n = compte->Results.ReadInt32();
    // Looked up once, before the loop, as the same accessor serves every position.
    const DescripteursDsn::TMembre &item = Membre(u"Recup"_s + Liste + u"ParIndex"_s, 1);
    for (qint32 i = 0; i < n; ++i) {
        auto flux = Flux();
        // The position travels as a 32-bit number, unlike the 64-bit identifiers written by
        // FluxId; the width has to match the member's parameter.
        flux->WriteInt32(i);
        const auto appel =
            TRight::MethodCall(*FAccesDonnees, QString(), item.Nom, item.Signature, std::move(flux));
        const auto proxy = appel->Results.ReadObject<TEnregistrementCT>();
        liste->Add(TConvertirClasseCT::From<T>(proxy.get()).release());
    }
    return liste;
}

// Sends one entity to its save member, "Sauver" + kind unless NomMembre names another. The entity
// itself is never changed. The stored record comes back as a new object only if Rendre is true and
// the member has a result; in the other cases the return value is null. Adding and saving share
// this path and differ only in what the caller does with that record.
std::unique_ptr<TEntiteBase> TServiceQelPaieCT::Sauver(const TEntiteBase &Entite, bool Rendre,
                                                       const QString &NomMembre)
{
    const QString nom =
        NomMembre.isEmpty() ? u"Sauver"_s + TConvertirClasseCT::NomGenre(Entite.ClassName()) : NomMembre;
    const QList<const DescripteursDsn::TMembre *> membres = Membres(nom);
    if (membres.isEmpty())
        NonDisponible(nom);
    // NonDisponible has raised if the list was empty, so first() is valid here. When a name has
    // several overloads, the first one described is used.
    const DescripteursDsn::TMembre &membre = *membres.first();
    // Held in a local variable so that it outlives the call, as the writer is given only a bare
    // pointer.
    const auto proxy = TConvertirClasseCT::To(&Entite);
    auto flux = Flux();
    flux->WriteObject(proxy.get());
    // The entered amounts are always sent with the record.
    if (membre.Parametres.size() == 2)
        flux->WriteBoolean(true);
    const auto appel =
        TRight::MethodCall(*FAccesDonnees, QString(), membre.Nom, membre.Signature, std::move(flux));
    // A member without a result has nothing to read, even when the caller asked for the stored
    // record.
    if (!Rendre || membre.Resultat.isEmpty())
        return nullptr;
    const auto stocke = appel->Results.ReadObject<TEnregistrementCT>();
    // The new object is built with the class of the entity that was sent, so Assigner can copy it
    // back onto that entity.
    return TConvertirClasseCT::From(Entite.ClasseEntite(), stocke.get());
}

// Saves and then refreshes the same object from the stored record. When the save member returns no
// record, the entity keeps its values.
void TServiceQelPaieCT::Stocker(TEntiteQelPaie &Entite)
{
    const std::unique_ptr<TEntiteBase> stocke = Sauver(Entite, true);
    if (stocke)
        Entite.Assigner(stocke.get());
}

// A delete that finds nothing is an error: the caller believes the record gone.
void TServiceQelPaieCT::Supprimer(const TClasseEntite &Classe, qint64 Id)
{
    // Both callers' forms, by entity and by Id, end here. The kind's name selects the member,
    // while the message below uses the entity's class name.
    const QString membre = u"Supprimer"_s + TConvertirClasseCT::NomGenre(Classe.Nom());
    const auto appel =
        TRight::MethodCall(*FAccesDonnees, QString(), membre, Membre(membre, 1).Signature, FluxId(Id));
    // The component reports a missing record by answering false, not by raising; the exception is
    // made here.
    if (!appel->Results.ReadBoolean())
        throw Exception(
            u"Aucun enregistrement %1 existant avec l'id %2 à supprimer"_s.arg(Classe.Nom()).arg(Id));
}

// The regular family members, each on its shape.
#define QEL_SERVICE_CT_R(Op, T, Message)                                                                     \
    std::unique_ptr<T> TServiceQelPaieCT::Op(qint64 Id)                                                      \
    {                                                                                                        \
        if (auto e = LireUn<T>(u"Recup"_s + GenreDe<T>(), Id))                                               \
            return e;                                                                                        \
        throw NonTrouve(u"" Message, Id);                                                                    \
    }
// The list name is worked out on the first call of each operation and kept in its static variable,
// shared by all services. If ListeDe raises, the variable stays uninitialised and the next call
// tries again.
#define QEL_SERVICE_CT_L(Op, T)                                                                              \
    TServiceQelPaieAbstrait::PListe<T> TServiceQelPaieCT::Op()                                               \
    {                                                                                                        \
        static const QString liste = ListeDe(#Op, GenreDe<T>(), false);                                      \
        return Lister<T>(liste);                                                                             \
    }
// As the previous shape, with the declaration's Id as the loader's one argument; passing true
// makes ListeDe look for a loader with one parameter.
#define QEL_SERVICE_CT_LD(Op, T)                                                                             \
    TServiceQelPaieAbstrait::PListe<T> TServiceQelPaieCT::Op(qint64 DsnId)                                   \
    {                                                                                                        \
        static const QString liste = ListeDe(#Op, GenreDe<T>(), true);                                       \
        return Lister<T>(liste, FluxId(DsnId), 1);                                                           \
    }
// The stored record is not asked for, so the caller's entity stays as it was.
#define QEL_SERVICE_CT_S(Op, T, Param)                                                                       \
    void TServiceQelPaieCT::Op(const T &Param)                                                               \
    {                                                                                                        \
        Sauver(Param, false);                                                                                \
    }
// Asks for the stored record and copies it into the caller's object, which is how the new Id
// reaches it.
#define QEL_SERVICE_CT_A(Op, T, Param)                                                                       \
    void TServiceQelPaieCT::Op(T &Param)                                                                     \
    {                                                                                                        \
        const std::unique_ptr<TEntiteBase> stocke = Sauver(Param, true);                                     \
        Param.Assigner(stocke.get());                                                                        \
    }
// Only the entity's Id is used: changes made to its other fields have no effect on what is
// deleted.
#define QEL_SERVICE_CT_D(Op, T, Param)                                                                       \
    void TServiceQelPaieCT::Op(const T &Param)                                                               \
    {                                                                                                        \
        Supprimer(T::ClasseStatique(), Param.Id());                                                          \
    }
#define QEL_SERVICE_CT_DI(Op, T)                                                                             \
    void TServiceQelPaieCT::Op(qint64 Id)                                                                    \
    {                                                                                                        \
        Supprimer(T::ClasseStatique(), Id);                                                                  \
    }
// Differs from the R shape only when nothing is found: null is returned and no exception is
// raised.
#define QEL_SERVICE_CT_N(Op, T)                                                                              \
    std::unique_ptr<T> TServiceQelPaieCT::Op(qint64 Id)                                                      \
    {                                                                                                        \
        return LireUn<T>(u"Recup"_s + GenreDe<T>(), Id);                                                     \
    }
// Expands to the definitions of all the regular members. The eight macros must stay in the same
// order as in the interface's own use of QEL_SERVICE_FAMILLES, since each one is recognised by its
// position alone.
QEL_SERVICE_FAMILLES(QEL_SERVICE_CT_R, QEL_SERVICE_CT_L, QEL_SERVICE_CT_LD, QEL_SERVICE_CT_S,
                     QEL_SERVICE_CT_A, QEL_SERVICE_CT_D, QEL_SERVICE_CT_DI, QEL_SERVICE_CT_N)

// General DSN operations.
int TServiceQelPaieCT::VersionControleurDsn(int Phase)
{
    return FMetierDsn->VersionControleur(Phase);
}

void TServiceQelPaieCT::ViderListeDsns()
{
    FAccesDonnees->ViderListeDsns();
}

void TServiceQelPaieCT::SauverListeDsns(const TQelListe<TListeDsn> &Liste)
{
    // One transaction around the loop: if the third of five saves fails, the first two are undone
    // as well.
    EnTransaction([&] {
        for (TListeDsn *item : Liste)
            Sauver(*item, false);
    });
}

void TServiceQelPaieCT::ViderDsnControles()
{
    FAccesDonnees->ViderDsnControles();
}

void TServiceQelPaieCT::SauverDsnControles(const TQelListe<TDsnControle> &Liste)
{
    EnTransaction([&] {
        for (TDsnControle *item : Liste)
            Sauver(*item, false);
    });
}

TServiceQelPaieAbstrait::PListe<TDsnDossier> TServiceQelPaieCT::RecupDsnDossiersAnnee(int Annee)
{
    auto flux = Flux();
    flux->WriteInt32(Annee);
    // The component's list is called "DsnsAnnee", not after the operation, so the name is written
    // out here and not derived by ListeDe.
    return Lister<TDsnDossier>(u"DsnsAnnee"_s, std::move(flux), 1);
}

TServiceQelPaieAbstrait::PListe<TDsnDossier> TServiceQelPaieCT::RecupDsnDossierAGenerer()
{
    return Lister<TDsnDossier>(u"DsnAGenerer"_s);
}

TServiceQelPaieAbstrait::PListe<TDsnDossier>
TServiceQelPaieCT::RecupDsnsMensuellesEtablissementMois(qint64 EtablissementId, TDateTime DateMois)
{
    // The arguments are written in the member's parameter order, identifier first and then the
    // month as DSN date text.
    auto flux = Flux();
    flux->WriteInt64(EtablissementId);
    flux->WriteString(DateToStrDsn(FormatDsnDate, DateMois));
    return Lister<TDsnDossier>(u"DsnsMensuellesEtablissementMois"_s, std::move(flux), 2);
}

TServiceQelPaieAbstrait::PListe<TDsnDossier> TServiceQelPaieCT::RecupDsnDossierFinContrat(qint64 ContratId)
{
    return Lister<TDsnDossier>(u"DsnFinContrat"_s, FluxId(ContratId), 1);
}

bool TServiceQelPaieCT::PresenceDsn(qint64 DsnId)
{
    // Reads and converts the whole declaration just to see whether one comes back; an error during
    // the read is raised, not answered as false.
    return LireUn<TDsnDossier>(u"RecupDsn"_s, DsnId) != nullptr;
}

void TServiceQelPaieCT::SupprimerDsn(const TDsnDossier &Dsn)
{
    // The Id is copied before the wait starts, so the action does not touch the caller's entity.
    // Supprimer raises if the declaration is not stored.
    const qint64 id = Dsn.Id();
    Hooks::ExecuterAttente([&] { Supprimer(TDsnDossier::ClasseStatique(), id); }, u"Suppression d'une DSN"_s,
                           Patientez);
}

void TServiceQelPaieCT::ControlerFichiersDsn(const QStringList &ListeFichiers)
{
    if (ListeFichiers.isEmpty())
        throw Exception(QString::fromUtf16(MessagesServiceQelPaie::AucunFichierAControler));
    // A single file takes the ordinary one-file path, which opens its own wait window.
    if (ListeFichiers.size() == 1) {
        ControlerFichierDsn(ListeFichiers.first());
        return;
    }
    Hooks::ExecuterAttente(
        [&] {
            // Calls the component directly and not ControlerFichierDsn, which would open a second
            // wait window for each file. An exception ends the loop, so the files after the
            // failing one are not checked.
            for (const QString &fichier : ListeFichiers)
                FMetierDsn->ControlerFichier(fichier, FAutoriserMajControleDsn);
        },
        TitreControles, Patientez);
}

void TServiceQelPaieCT::ControlerFichierDsn(const QString &Fichier)
{
    Hooks::ExecuterAttente([&] { FMetierDsn->ControlerFichier(Fichier, FAutoriserMajControleDsn); },
                           TitreControles, Patientez);
}

void TServiceQelPaieCT::ControlerDsn(const TDsnDossier &Dsn)
{
    // The Id and the temporary folder are both obtained before the wait window opens; the action
    // only makes the component call.
    const qint64 id = Dsn.Id();
    const QString temporaire = TQelGestionFichier::RepertoireTemporaire();
    Hooks::ExecuterAttente([&] { FMetierDsn->ControlerDsn(id, temporaire, FAutoriserMajControleDsn); },
                           TitreControles, Patientez);
}

// The first failure ends the generation; its message says which declarations were generated before it,
// whose files stay in the folder.
QString TServiceQelPaieCT::GenererDsns(const TQelListe<TDsnDossier> &Dsns, bool EnvoiReel,
                                       const QString &Repertoire)
{
    // Nothing to generate: an empty text is returned and no wait window appears.
    if (Dsns.Count() == 0)
        return QString();
    QString resultat;
    Hooks::ExecuterAttente(
        [&] {
            // Kept apart from resultat because the error message needs the texts joined by commas,
            // without the leading separator.
            QStringList generees;
            for (const TDsnDossier *dsn : Dsns) {
                try {
                    // The record proxy crosses as the declaration argument, as the saves pass theirs.
                    const auto proxy = TConvertirClasseCT::To(dsn);
                    auto flux = Flux();
                    flux->WriteObject(proxy.get());
                    flux->WriteString(Repertoire);
                    flux->WriteBoolean(EnvoiReel);
                    // Computed once and reused. The three types must follow the order in which the
                    // arguments are written above: declaration, folder, then the real-sending
                    // flag.
                    static const std::uint32_t signature = NumeroSignature(
                        {u"QelDsn.Entites.Dossier.Dsn"_s, u"System.String"_s, u"System.Boolean"_s});
                    const auto appel = TRight::MethodCall(*FMetierDsn, QString(), u"GenererDsn"_s, signature,
                                                          std::move(flux));
                    const QString r = appel->Results.ReadString();
                    // The separator goes before each text, so the results A and B give ";A;B". A
                    // caller that splits on ";" finds an empty first piece.
                    resultat += u';' + r;
                    generees << r;
                } catch (const std::exception &e) {
                    // Standard exceptions offer only what(); the program's own Exception carries
                    // its text as a QString, which is preferred when available.
                    QString message = QString::fromUtf8(e.what());
                    if (const auto *ex = dynamic_cast<const Exception *>(&e))
                        message = ex->Message();
                    // If the third declaration fails after results A and B, the message gains a
                    // second line ending in "A, B". When the first one fails, the message is left
                    // as it was.
                    if (!generees.isEmpty())
                        message += u"\nDéclarations générées avant l'erreur : "_s + generees.join(u", "_s);
                    throw Exception(message);
                }
            }
        },
        u"Génération DSN"_s, Patientez);
    return resultat;
}

QString TServiceQelPaieCT::CreerNumeroOrdreDsn()
{
    return FAccesDonnees->CreerNumeroOrdreDsn();
}

bool TServiceQelPaieCT::PresenceDsnFinContrat(qint64 ContratId)
{
    return FAccesDonnees->PresenceDsnFinContrat(ContratId);
}

bool TServiceQelPaieCT::PresenceDsnFinContratGeneree(qint64 ContratId)
{
    return FAccesDonnees->PresenceDsnFinContratGeneree(ContratId);
}

bool TServiceQelPaieCT::PresenceDsnArretTravail(qint64 ContratId, int Annee, int Mois)
{
    return FAccesDonnees->PresenceDsnArretTravail(ContratId, Annee, Mois);
}

QString TServiceQelPaieCT::PointDepotParDefaut(qint64 EtablissementId, TDateTime DateMois)
{
    // The month is sent as the same DSN date text as in the search for monthly declarations.
    return FMetierDsn->PointDepotParDefaut(EtablissementId, DateToStrDsn(FormatDsnDate, DateMois));
}

// Reports: the file name is fixed here, the report component writes the file.
QString TServiceQelPaieCT::Editer(const QStringList &Parties, const QString &Extension,
                                  const std::function<void(MetierEditionPaieCT &, const QString &)> &Ecrire)
{
    // The name is built from Parties and Extension, then Ecrire receives the report component and
    // that path. An exception from Ecrire goes straight to the caller, who then gets no path.
    const QString chemin = TQelGestionFichier::CreerFichierTemporaire(Parties, Extension, true);
    // A link left under that name (even a dangling one) goes too: the report is never written through it.
    if (QFileInfo(chemin).isSymLink())
        QFile::remove(chemin);
    Ecrire(*FEditions, chemin);
    return chemin;
}

namespace {

QString DateEdition(TDateTime Date)
{
    // One format serves both the file names and the component's arguments, so a report's name
    // shows exactly the period that was requested.
    return DateToStrDsn(FormatDsnDate, Date);
}

} // namespace

QString TServiceQelPaieCT::CreerEditionErreursDsn(qint64 DsnId, const QString &Filtres)
{
    return Editer({u"ErreursDsn"_s, QString::number(DsnId)}, u"pdf"_s,
                  [&](MetierEditionPaieCT &E, const QString &F) { E.EditerDsnErreurs(DsnId, F, Filtres); });
}

QString TServiceQelPaieCT::CreerEditionFichierDsn(const QString &FichierDSN, qint64 Phase)
{
    // The extension is replaced inside the name itself: mars.dsn becomes mars.pdf. That is why
    // Editer is given an empty extension.
    QString nom = QFileInfo(FichierDSN).fileName();
    nom.replace(u".dsn"_s, u".pdf"_s);
    return Editer({nom}, QString(), [&](MetierEditionPaieCT &E, const QString &F) {
        E.EditerDsnFichier(FichierDSN, F, Phase);
    });
}

QString TServiceQelPaieCT::CreerEditionSyntheseDsn(qint64 DsnId, bool SecVersement, bool SecRemuneration,
                                                   bool SecRevenuNet, bool SecPrime, bool SecActivite,
                                                   bool SecAutreRevenu, bool SecBaseAssujettie,
                                                   bool SecCompltBaseAssujettie, bool SecCotisationIndiv,
                                                   bool SecDeclarationAT, bool SecAutreSuspContrat,
                                                   bool SecEntree, bool SecSortie, bool SecChangIndiv,
                                                   bool SecChangContrat)
{
    return Editer(
        {u"SyntheseDsn"_s, QString::number(DsnId)}, u"pdf"_s, [&](MetierEditionPaieCT &E, const QString &F) {
            // Fifteen flags of the same type are passed by position. Swapping two of them would
            // compile and print the wrong sections, so their order must be kept identical from the
            // interface down to this call.
            E.EditionSynthese(DsnId, F, SecVersement, SecRemuneration, SecRevenuNet, SecPrime, SecActivite,
                              SecAutreRevenu, SecBaseAssujettie, SecCompltBaseAssujettie, SecCotisationIndiv,
                              SecDeclarationAT, SecAutreSuspContrat, SecEntree, SecSortie, SecChangIndiv,
                              SecChangContrat);
        });
}

QString TServiceQelPaieCT::CreerEditionTotalCotisations(const TEtablissement &Etablissement,
                                                        TDateTime DateDeb, TDateTime DateFin,
                                                        const QString &Champ, TCaisse::TTypeCaisse TypeCaisse)
{
    // The criteria form part of the file name. The fund type appears there as its label, while the
    // component receives the other text form, from TypeCaisseToString; the two are not
    // interchangeable.
    return Editer({u"Total_Cotisations"_s, Etablissement.Code(), DateEdition(DateDeb), DateEdition(DateFin),
                   Champ, TCaisse::TypeCaisseToLibelle(TypeCaisse)},
                  u"pdf"_s, [&](MetierEditionPaieCT &E, const QString &F) {
                      E.EditerTotalCotisations(Etablissement.Id(), DateEdition(DateDeb), DateEdition(DateFin),
                                               Champ, TCaisse::TypeCaisseToString(TypeCaisse), F);
                  });
}

QString TServiceQelPaieCT::CreerEditionDetailCotisations(const TEtablissement &Etablissement,
                                                         TDateTime DateDeb, TDateTime DateFin,
                                                         const QString &Champ,
                                                         TCaisse::TTypeCaisse TypeCaisse)
{
    return Editer({u"Detail_Cotisations"_s, Etablissement.Code(), DateEdition(DateDeb), DateEdition(DateFin),
                   Champ, TCaisse::TypeCaisseToLibelle(TypeCaisse)},
                  u"pdf"_s, [&](MetierEditionPaieCT &E, const QString &F) {
                      E.EditerDetailCotisations(Etablissement.Id(), DateEdition(DateDeb),
                                                DateEdition(DateFin), Champ,
                                                TCaisse::TypeCaisseToString(TypeCaisse), F);
                  });
}

QString TServiceQelPaieCT::CreerEditionCotisationsParSalarie(const TEtablissement &Etablissement,
                                                             TDateTime DateDeb, TDateTime DateFin,
                                                             const QString &Champ,
                                                             TCaisse::TTypeCaisse TypeCaisse, bool TriParNom)
{
    // The sort order goes to the component but is not part of the file name.
    return Editer({u"Cotisations_par_Salarie"_s, Etablissement.Code(), DateEdition(DateDeb),
                   DateEdition(DateFin), Champ, TCaisse::TypeCaisseToLibelle(TypeCaisse)},
                  u"pdf"_s, [&](MetierEditionPaieCT &E, const QString &F) {
                      E.EditerCotisationsParSalarie(Etablissement.Id(), DateEdition(DateDeb),
                                                    DateEdition(DateFin), Champ,
                                                    TCaisse::TypeCaisseToString(TypeCaisse), TriParNom, F);
                  });
}

QString TServiceQelPaieCT::CreerEditionRemunerationAnnuelle(const TEtablissement &Etablissement,
                                                            qint64 SalarieId, int Annee)
{
    // The whole name is a single part here: year 2024, establishment E1 and employee 12 give
    // Remunerations_annuelles_2024_E1_12.
    return Editer({u"Remunerations_annuelles_%1_%2_%3"_s.arg(Annee).arg(Etablissement.Code()).arg(SalarieId)},
                  u"pdf"_s, [&](MetierEditionPaieCT &E, const QString &F) {
                      E.EditerRemunerationAnnuelle(Etablissement.Id(), SalarieId, Annee, F);
                  });
}

QString TServiceQelPaieCT::CreerEditionVersementsOPS(int DsnId)
{
    return Editer({u"Avis_Paiements"_s, QString::number(DsnId)}, u"pdf"_s,
                  [&](MetierEditionPaieCT &E, const QString &F) { E.EditerPaiementsDeclaration(DsnId, F); });
}

QString TServiceQelPaieCT::CreerEditionPrelevementALaSource(const TEtablissement &Etablissement,
                                                            TDateTime DateDeb, TDateTime DateFin,
                                                            const QString &Champ, bool TriParNom)
{
    // This report has no fund type, neither in its name nor among its arguments.
    return Editer({u"Prelevement_A_La_Source"_s, Etablissement.Code(), DateEdition(DateDeb),
                   DateEdition(DateFin), Champ},
                  u"pdf"_s, [&](MetierEditionPaieCT &E, const QString &F) {
                      E.EditerPrelevementALaSource(Etablissement.Id(), DateEdition(DateDeb),
                                                   DateEdition(DateFin), Champ, TriParNom, F);
                  });
}

QString TServiceQelPaieCT::CreerEditionHonoraires(int DsnId)
{
    return Editer({u"Honoraires"_s, QString::number(DsnId)}, u"pdf"_s,
                  [&](MetierEditionPaieCT &E, const QString &F) { E.EditerHonoraires(DsnId, F); });
}

QString TServiceQelPaieCT::CreerEditionXmlActivitePartielle(const QString &FichierXml)
{
    // Only the last extension is removed: a.b.xml gives the name part a.b.
    return Editer(
        {QFileInfo(FichierXml).completeBaseName()}, u"pdf"_s,
        [&](MetierEditionPaieCT &E, const QString &F) { E.EditerXmlActivitePartielle(FichierXml, F); });
}

// Operations outside the shapes.
std::unique_ptr<TEntreprise> TServiceQelPaieCT::RecupEntreprise()
{
    // A null proxy becomes a null entity, which is turned into the interface's fixed message
    // below.
    const auto proxy = Appeler(u"RecupEntreprise"_s, nullptr, 0, true);
    if (auto e = TConvertirClasseCT::From<TEntreprise>(proxy.get()))
        return e;
    throw Exception(QString::fromUtf16(MessagesServiceQelPaie::EntrepriseIntrouvable));
}

std::unique_ptr<TEtablissement> TServiceQelPaieCT::RecupEtablissement(const QString &Code)
{
    auto flux = Flux();
    flux->WriteString(Code);
    // Despite its name, this member takes the establishment's code as text, not a position as the
    // list accessors do.
    const auto proxy = Appeler(u"RecupEtablissementParIndex"_s, std::move(flux), 1, true);
    if (auto e = TConvertirClasseCT::From<TEtablissement>(proxy.get()))
        return e;
    throw NonTrouve(MessagesServiceQelPaie::EtablissementCodeIntrouvable, Code);
}

TServiceQelPaieAbstrait::PListe<TEtablissementMillesime>
TServiceQelPaieCT::RecupEtablissementMillesimes(qint64 EtabId)
{
    return Lister<TEtablissementMillesime>(u"EtablissementMillesimesParEtablissementId"_s, FluxId(EtabId), 1);
}

std::unique_ptr<TSalarie> TServiceQelPaieCT::RecupSalarie(const QString &Code)
{
    auto flux = Flux();
    flux->WriteString(Code);
    // Looked up by code, like the establishment, and also with a text argument.
    const auto proxy = Appeler(u"RecupSalarieParIndex"_s, std::move(flux), 1, true);
    if (auto e = TConvertirClasseCT::From<TSalarie>(proxy.get()))
        return e;
    throw NonTrouve(MessagesServiceQelPaie::SalarieCodeIntrouvable, Code);
}

void TServiceQelPaieCT::CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse &DeclCaisse)
{
    // The record proxy is untyped: the call takes the member's one overload by its argument.
    const auto proxy = TConvertirClasseCT::To(&DeclCaisse);
    auto flux = Flux();
    flux->WriteObject(proxy.get());
    // Goes to the DSN component, so it cannot use Appeler, which addresses the data-access one. No
    // result is read.
    TRight::MethodCall(*FMetierDsn, QString(), u"CalculerVersementsOpsDeclarationCaisse"_s, 0u,
                       std::move(flux));
}

std::unique_ptr<TDeclarationContrat> TServiceQelPaieCT::RecupDeclarationContratParIndex(qint64 ContratId,
                                                                                        qint64 DsnId)
{
    // Both identifiers are 64-bit numbers, so an exchange of the two would not be detected: the
    // contract comes first, then the declaration.
    auto flux = Flux();
    flux->WriteInt64(ContratId);
    flux->WriteInt64(DsnId);
    const auto proxy = Appeler(u"RecupDeclarationContratParIndex"_s, std::move(flux), 2, true);
    return TConvertirClasseCT::From<TDeclarationContrat>(proxy.get());
}

std::unique_ptr<TQelListe<TListeDeclarationModifContrat>>
TServiceQelPaieCT::RecupListeDeclarationModifContratsParDsnId(qint64 DsnId)
{
    // The second template argument asks for a plain TQelListe, as the interface returns here, in
    // place of the default list type.
    return Lister<TListeDeclarationModifContrat, TQelListe<TListeDeclarationModifContrat>>(
        u"ListeDeclarationModifContratsParDsnId"_s, FluxId(DsnId), 1);
}

// Runs Action between the start and the validation of a transaction on the dossier. It keeps no
// count of nesting: an Action that called SauverListeDsns, for example, would start a second
// transaction inside the first.
void TServiceQelPaieCT::EnTransaction(const std::function<void()> &Action)
{
    // Outside the try block: if the transaction cannot start, there is nothing to undo.
    FAccesDonnees->DebuterTransaction();
    try {
        Action();
        // Inside the try block, so that a failed validation is also followed by an undo.
        FAccesDonnees->ValiderTransaction();
    } catch (...) {
        try {
            FAccesDonnees->AnnulerTransaction();
        } catch (const std::exception &) {
            // The first error is the one the caller needs; a lost session has undone the block.
        }
        // Rethrows the error from Action or from the validation, with its original type, even if
        // the undo itself failed in between.
        throw;
    }
}

void TServiceQelPaieCT::SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat> &L)
{
    // The member's name is given explicitly because it is plural and so differs from the "Sauver"
    // + kind that Sauver would build.
    EnTransaction([&] {
        for (TListeDeclarationModifContrat *item : L)
            Sauver(*item, false, u"SauverListeDeclarationModifContrats"_s);
    });
}

void TServiceQelPaieCT::SupprimerListeDeclarationModifContrat(const TDeclarationContrat &Dc)
{
    // The Id passed is that of the declared contract, not of a change list, and unlike Supprimer
    // no answer is checked here.
    FAccesDonnees->SupprimerListeDeclarationModifContrat(Dc.Id());
}

void TServiceQelPaieCT::AjouterValidationVersementOps(
    const TListeEntiteQelPaie<TValidationVersementOps> &ValidationVersementOps)
{
    // The stored records are not asked for, which is why the items keep the Ids they came with.
    EnTransaction([&] {
        for (TValidationVersementOps *item : ValidationVersementOps)
            Sauver(*item, false);
    });
}

std::unique_ptr<TQelListe<TValidationVersementOps>>
TServiceQelPaieCT::ValiderFichierDsn(const QString &NomFichier, bool ValidationVersementAuto)
{
    // The component validates the file and keeps the results, which are then counted and read by
    // position, much as in Lister. The count and the reads therefore have to follow this call
    // directly, before another validation on the same service.
    FMetierDsn->ValiderFichierDsn(NomFichier, ValidationVersementAuto);
    auto liste = std::make_unique<TQelListe<TValidationVersementOps>>(true);
    const qint32 n = FMetierDsn->CompterValiderFichierDsn();
    for (qint32 i = 0; i < n; ++i) {
        // Each result is converted into an entity owned by the returned list. Nothing is saved
        // through the data-access component here; AjouterValidationVersementOps is the operation
        // that does so.
        const auto proxy = FMetierDsn->RecupValiderFichierDsnParIndex(i);
        liste->Add(TConvertirClasseCT::From<TValidationVersementOps>(proxy.get()).release());
    }
    return liste;
}
