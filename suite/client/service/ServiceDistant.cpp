/*
 * Replaces the members of registered types with closures that turn each call into a message on a
 * Unix socket and turn the answer back into a value. Enregistrer lets Interne fill the registry,
 * notes which types it declares, then has Relayer overwrite their members with lambdas sharing one
 * TCanal. A call goes through Appel: arguments to wire values, one exchange under the channel's
 * lock, then the answer back, with returned objects wrapped in TObjetDistant. Members that take or
 * return file paths make extra exchanges around the call to copy the files across.
 */
#include "suite/client/service/ServiceDistant.h"

#include "suite/client/service/ValeursFil.h"

#include "base/PrivateTemp.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScopeGuard>

#include <cstring>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace FilService;

namespace ServiceDistant {

namespace {

// One slot for the whole process, whatever the number of channels; it stays empty until
// DefinirQuestion fills it.
std::function<TMessageFil(const TMessageFil &)> &Repondeur()
{
    static std::function<TMessageFil(const TMessageFil &)> repondeur;
    return repondeur;
}

// The one connection of the process to the service; calls from several threads take turns.
class TCanal
{
public:
    // Only keeps the path and a reference: the registry must outlive the channel, which closures
    // and remote objects keep alive through shared pointers.
    TCanal(QString Socket, const IRegistreNet &Registre)
        : FChemin(std::move(Socket))
        , FRegistre(Registre)
    {}
    ~TCanal()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    // A copy would close the same descriptor a second time in its destructor.
    TCanal(const TCanal &) = delete;
    TCanal &operator=(const TCanal &) = delete;

    const IRegistreNet &Registre() const { return FRegistre; }

    // Sends a request and returns the answer's value; a refusal of the service raises its message.
    TValeurFil Demander(const TMessageFil &Requete)
    {
        // Held for the whole exchange, questions included, so that answers cannot be mixed between
        // threads. The mutex is not recursive: the function that answers questions runs under it
        // and must not make a call on this channel from the same thread.
        std::lock_guard verrou(FVerrou);
        Connecter();
        try {
            // Numbers queued by destroyed objects leave in one message ahead of the next request.
            // With 4 and 9 queued, the service gets [Liberer, 4, 9] first.
            if (!FALiberer.isEmpty()) {
                TMessageFil liberer{RequeteFil::Liberer};
                for (quint64 id : std::as_const(FALiberer))
                    liberer << qint64(id);
                // Emptied before sending, so a failed release is not repeated with the next call.
                FALiberer.clear();
                Envoyer(FSocket, liberer);
                // The value is of no use, but the answer has to be read: left in the socket, it
                // would be taken for the answer to the request that follows.
                Reponse();
            }
            Envoyer(FSocket, Requete);
            // A refusal leaves Reponse as a plain runtime_error, which the handler below does not
            // catch: the connection stays open and the next call can use it. Only EFil, a fault of
            // the exchange itself, closes it.
            return Reponse();
        } catch (const EFil &erreur) {
            // A connection that broke or spoke out of turn is not used again: its objects are gone.
            // The service may have said why before it closed it (too many connections).
            const QString refus = RefusEnAttente();
            ::close(FSocket);
            // Both fields change together: -1 makes Liberer ignore further numbers, and a
            // non-empty FPerdu makes Connecter refuse to open another connection.
            FSocket = -1;
            FPerdu = refus.isEmpty() ? QString::fromUtf8(erreur.what()) : refus;
            throw std::runtime_error(
                u"Service du composant client (%1) : %2"_s.arg(FChemin, FPerdu).toStdString());
        }
    }

    // Only queues the number, because it is called from destructors, which should neither start an
    // exchange nor raise. It may still wait for a call in progress on another thread. Without a
    // connection the number means nothing and is dropped.
    void Liberer(quint64 Id)
    {
        std::lock_guard verrou(FVerrou);
        if (FSocket >= 0)
            FALiberer << Id;
    }

private:
    // Expects FVerrou to be held. Opens the socket at the first request and returns at once
    // afterwards.
    void Connecter()
    {
        if (FSocket >= 0)
            return;
        // No reconnection after a loss: the numbers held by the program's objects belong to the
        // old connection and could name other objects on a new one. A first connection that fails
        // leaves FPerdu empty, so the next call tries again.
        if (!FPerdu.isEmpty())
            throw std::runtime_error(
                u"La connexion au service du composant client (%1) est perdue : %2"_s.arg(FChemin, FPerdu)
                    .toStdString());
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray chemin = FChemin.toLocal8Bit();
        // Equality is refused too, to leave room for the final zero that the zeroed structure
        // provides. With the 108 bytes of sun_path on Linux, a path of 107 bytes passes and one of
        // 108 does not.
        if (chemin.size() >= qsizetype(sizeof adresse.sun_path))
            throw std::runtime_error(u"Socket du service trop longue : %1"_s.arg(FChemin).toStdString());
        std::memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0) {
            // Read before close, which may change errno.
            const QString raison = QString::fromLocal8Bit(std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            throw std::runtime_error(
                u"Le service du composant client ne répond pas sur %1 (%2) : démarrez qel_veyclient_service"_s
                    .arg(FChemin, raison)
                    .toStdString());
        }
        FSocket = fd;
    }

    // The refusal the service sent before it closed the connection, when there is one to read now.
    QString RefusEnAttente()
    {
        // A zero timeout: only what has already arrived is considered, so a broken connection does
        // not delay the error. Must run before the descriptor is closed.
        pollfd attente{FSocket, POLLIN, 0};
        if (::poll(&attente, 1, 0) != 1 || !(attente.revents & POLLIN))
            return {};
        try {
            const std::optional<TMessageFil> message = Recevoir(FSocket, 1000);
            // Only the exact form [false, text] counts as a refusal; anything else, or a fault
            // while reading, gives an empty string and the caller keeps its original error.
            if (message && message->size() == 2 && message->front() == TValeurFil(false))
                if (const QString *texte = std::get_if<QString>(&message->at(1)))
                    return *texte;
        } catch (const EFil &) {
        }
        return {};
    }

    // Reads until the answer to the current request. An answer is [true], [true, value] or [false,
    // message]: the first gives an empty value, the second its value, the third raises the
    // message. A closed connection or any other first element raises EFil, which makes Demander
    // drop the connection.
    TValeurFil Reponse()
    {
        std::optional<TMessageFil> reponse = Recevoir(FSocket);
        // The service's questions come before the call's answer.
        while (reponse && !reponse->isEmpty() && reponse->front() == TValeurFil(RequeteFil::Question)) {
            // Each question gets exactly one reply, [false] by default, even when the function
            // raises: the service has to be answered before it can go on with the call.
            TMessageFil reponseQuestion{false};
            if (Repondeur())
                try {
                    reponseQuestion = Repondeur()(*reponse);
                } catch (const std::exception &) {
                    // A question the program cannot answer is answered no: the call says why.
                }
            Envoyer(FSocket, reponseQuestion);
            reponse = Recevoir(FSocket);
        }
        if (!reponse || reponse->isEmpty() || !std::holds_alternative<bool>(reponse->front()))
            throw EFil("réponse du service illisible");
        if (!std::get<bool>(reponse->front())) {
            const QString *message = reponse->size() > 1 ? std::get_if<QString>(&reponse->at(1)) : nullptr;
            throw std::runtime_error(message ? message->toStdString() : std::string("refus du service"));
        }
        return reponse->size() > 1 ? reponse->at(1) : TValeurFil();
    }

    QString FChemin;
    const IRegistreNet &FRegistre;
    std::mutex FVerrou;
    int FSocket = -1;
    QString FPerdu;
    QList<quint64> FALiberer;
};

// An object of the service, by its number on the connection.
class TObjetDistant : public TObjetNet
{
public:
    // Takes charge of the number: its destruction queues the release. The shared channel lives at
    // least as long as the object.
    TObjetDistant(const TTypeNet &Type, std::shared_ptr<TCanal> Canal, quint64 Id)
        : TObjetNet(Type)
        , Canal(std::move(Canal))
        , Id(Id)
    {}
    ~TObjetDistant() override { Canal->Liberer(Id); }
    bool Equals(const TObjetNet *Autre) const override
    {
        // Two wrappers are equal when they carry the same number on the same channel; the same
        // number on another channel is another object.
        const auto *distant = dynamic_cast<const TObjetDistant *>(Autre);
        return distant && distant->Canal == Canal && distant->Id == Id;
    }
    // Folds the high half into the low one, so that numbers differing only above 32 bits do not
    // all collide: 0x100000002 gives 2 ^ 1 = 3. Equal objects share their number and therefore
    // their hash.
    qint32 GetHashCode() const override { return qint32(Id ^ (Id >> 32)); }

    std::shared_ptr<TCanal> Canal;
    quint64 Id;
};

// Raises when the object was not made by a channel, since it then has no number to send.
TObjetDistant &Distant(TObjetNet &Objet)
{
    auto *distant = dynamic_cast<TObjetDistant *>(&Objet);
    if (!distant)
        throw std::invalid_argument(
            u"L'objet %1 n'appartient pas au service du composant"_s.arg(Objet.Type().Nom).toStdString());
    return *distant;
}

// Objects travel as number and type name. The channel is compared as well, because a number only
// has meaning on the connection that gave it.
TValeurFil VersFil(const std::shared_ptr<TCanal> &Canal, const TValeurNet &Valeur)
{
    return ValeursFil::VersFil(Valeur, [&Canal](const TRefNet &Objet) -> TValeurFil {
        const auto *distant = dynamic_cast<const TObjetDistant *>(Objet.get());
        if (!distant || distant->Canal != Canal)
            throw std::invalid_argument(
                u"Un objet %1 du programme ne peut pas être passé au service du composant"_s
                    .arg(Objet->Type().Nom)
                    .toStdString());
        return TObjetFil{distant->Id, Objet->Type().Nom};
    });
}

// Each object received becomes a new TObjetDistant of the type registered under its name, which
// ties the service's object to the wrapper's lifetime.
TValeurNet DepuisFil(const std::shared_ptr<TCanal> &Canal, const TValeurFil &Valeur)
{
    return ValeursFil::DepuisFil(Valeur, Canal->Registre(), [&Canal](const TObjetFil &Objet) -> TValeurNet {
        const TTypeNet *type = Canal->Registre().Type(Objet.Type);
        if (!type) {
            // No wrapper will exist to release this object, so its number is queued here. Demander
            // has already returned and given up the lock that Liberer takes.
            Canal->Liberer(Objet.Id);
            throw std::runtime_error(
                u"Le service du composant rend un objet de type inconnu : %1"_s.arg(Objet.Type)
                    .toStdString());
        }
        return TRefNet(std::make_shared<TObjetDistant>(*type, Canal, Objet.Id));
    });
}

// Requete arrives with its fixed head and the arguments are appended in order. All are converted
// before anything is sent, so an argument that cannot travel raises without an exchange.
TValeurNet Appel(const std::shared_ptr<TCanal> &Canal, TMessageFil Requete, std::span<TValeurNet> Arguments)
{
    for (const TValeurNet &argument : Arguments)
        Requete << VersFil(Canal, argument);
    return DepuisFil(Canal, Canal->Demander(Requete));
}

TValeurFil Objet(TObjetNet &Objet)
{
    return TObjetFil{Distant(Objet).Id, Objet.Type().Nom};
}

// Records the types an assembly declares.
class TRegistreTrace : public IRegistreNet
{
public:
    explicit TRegistreTrace(IRegistreNet &Reel)
        : FReel(Reel)
    {}
    TTypeNet &DeclarerType(const QString &Nom) override
    {
        TTypeNet &type = FReel.DeclarerType(Nom);
        // Keeps the address, as the type is still to be filled by the caller. The real registry
        // must not move its types before Relayer has gone through them.
        Declares << &type;
        return type;
    }
    const TTypeNet *Type(const QString &Nom) const override { return FReel.Type(Nom); }
    QList<TTypeNet *> Declares;

private:
    IRegistreNet &FReel;
};

QString TexteFil(const TValeurFil &Valeur)
{
    const QString *texte = std::get_if<QString>(&Valeur);
    if (!texte)
        throw std::runtime_error("réponse du service illisible");
    return *texte;
}

// Sends a file of the program to the service, in pieces; its path there.
QString Deposer(TCanal &Canal, const QString &Local)
{
    QFile fichier(Local);
    if (!fichier.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            u"Fichier %1 illisible : %2"_s.arg(Local, fichier.errorString()).toStdString());
    QString distant;
    bool premier = true;
    // The body runs at least once, so an empty file is deposited too, as one empty piece. The
    // first request carries the program's path and true; the following ones carry the path the
    // service returned and false. A file of two and a half pieces takes three requests.
    do {
        const QByteArray morceau = fichier.read(FichiersFil::Morceau);
        distant =
            TexteFil(Canal.Demander({RequeteFil::Deposer, premier ? Local : distant, morceau, premier}));
        premier = false;
    } while (!fichier.atEnd());
    return distant;
}

// Takes back a file the service wrote for the program, into Local (0600, whole or not at all).
void Retirer(TCanal &Canal, const QString &Distant, const QString &Local)
{
    QSaveFile fichier(Local);
    // Permissions are narrowed before any content is written. Until commit, Local keeps its former
    // content, so raising anywhere below leaves it as it was.
    if (!fichier.open(QIODevice::WriteOnly) ||
        !fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(
            u"Fichier %1 impossible à écrire : %2"_s.arg(Local, fichier.errorString()).toStdString());
    // The position advances by what was really received, and an empty piece marks the end. Pieces
    // of 100 and 40 bytes are asked for at 0 and 100, then the request at 140 returns nothing and
    // ends the loop.
    for (qint64 position = 0;;) {
        const TValeurFil reponse = Canal.Demander({RequeteFil::Retirer, Distant, position});
        const QByteArray *morceau = std::get_if<QByteArray>(&reponse);
        if (!morceau)
            throw std::runtime_error("réponse du service illisible");
        if (morceau->isEmpty())
            break;
        if (fichier.write(*morceau) != morceau->size())
            throw std::runtime_error(u"Fichier %1 : écriture impossible"_s.arg(Local).toStdString());
        position += morceau->size();
    }
    if (!fichier.commit())
        throw std::runtime_error(
            u"Fichier %1 impossible à écrire : %2"_s.arg(Local, fichier.errorString()).toStdString());
}

// A member that reads or writes files: the program's files go to the service's deposit before the call,
// the service's files come back after it, and the paths the program gave are put back in its records.
TAppelNet AppelAvecFichiers(const std::shared_ptr<TCanal> &Canal, const QString &Nom, quint32 Signature,
                            const QList<FichiersFil::TChemin> &Chemins)
{
    return [Canal, Nom, Signature, Chemins](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        // Paths are replaced in a copy, so the caller's arguments keep theirs. Objects in the list
        // are still shared with the caller, hence the separate restoring of their properties.
        QList<TValeurNet> arguments(A.begin(), A.end());
        const std::span<TValeurNet> liste(arguments.data(), size_t(arguments.size()));
        struct TRemise
        {
            TRefNet Objet;
            QString Propriete;
            QString Valeur;
        };
        QList<TRemise> remises;
        // Declared after remises so that it runs before the list is destroyed, on every way out,
        // exceptions included. Each write is caught on its own: one failure does not stop the
        // others, and nothing may escape from a guard's destructor.
        const auto remettre = qScopeGuard([&remises] {
            for (const TRemise &r : std::as_const(remises))
                try {
                    r.Objet->Type().Proprietes.value(r.Propriete).Ecrire(*r.Objet, r.Valeur);
                } catch (const std::exception &) {
                    // The record stays with the service's path: the call's own result matters more.
                }
        });
        const auto remplacer = [&](const FichiersFil::TChemin &C, const QString &Local,
                                   const QString &Distant) {
            if (C.Propriete.isEmpty()) {
                arguments[C.Argument] = Distant;
                return;
            }
            const TRefNet objet = std::get<TRefNet>(arguments.at(C.Argument));
            // The write comes before the note in remises: if it raises, there is nothing to put
            // back for this path.
            objet->Type().Proprietes.value(C.Propriete).Ecrire(*objet, Distant);
            remises << TRemise{objet, C.Propriete, Local};
        };
        QList<std::pair<QString, QString>> sorties; // (folder in the service, the program's folder)
        QString nomSortie;
        for (const FichiersFil::TChemin &c : Chemins) {
            const QString local = c.Sens == FichiersFil::Resultat ? QString() : FichiersFil::Chemin(liste, c);
            // An empty path means there is no file to move; the argument goes to the service
            // unchanged. Resultat entries are also passed over here, as their path is known only
            // after the call.
            if (local.isEmpty())
                continue;
            if (c.Sens == FichiersFil::Entree) {
                remplacer(c, local, Deposer(*Canal, local));
            } else {
                const QString dossier = TexteFil(Canal->Demander({RequeteFil::Dossier}));
                nomSortie = FichiersFil::Chemin(liste, c, true);
                remplacer(c, local, dossier);
                sorties << std::pair{dossier, local};
            }
        }
        TValeurNet resultat = Appel(Canal, {RequeteFil::Appeler, Objet(O), Nom, qint64(Signature)}, liste);
        // Points inside resultat. The assignments below put a QString where one already is, so the
        // pointer stays valid and follows the new value.
        const QString *texte = std::get_if<QString>(&resultat);
        const bool *vrai = std::get_if<bool>(&resultat);
        // Files are fetched only after a non-empty text or true; any other result goes straight
        // back to the caller.
        if (!(texte && !texte->isEmpty()) && !(vrai && *vrai))
            return resultat;
        for (const auto &[dossier, local] : std::as_const(sorties)) {
            // The member names the file it wrote, or the program's record does.
            const QString nom = texte ? QFileInfo(*texte).fileName() : QFileInfo(nomSortie).fileName();
            // With the service's folder /d/7, the program's folder /home/u/out and the result
            // /d/7/a.pdf, the file /d/7/a.pdf is copied to /home/u/out/a.pdf, and that path
            // becomes the result. A true result stays true.
            Retirer(*Canal, dossier + u'/' + nom, QDir(local).filePath(nom));
            if (texte)
                resultat = QDir(local).filePath(nom);
        }
        for (const FichiersFil::TChemin &c : Chemins)
            if (c.Sens == FichiersFil::Resultat && texte) {
                // The program's copy lies in its own private folder, as the file the component makes
                // in the program's process does (a folder of its own for each document was left behind
                // once the file was used). The service names its files uniquely; a name already taken
                // here gets a prefix rather than replacing a file a window may still show.
                const QString nom = QFileInfo(*texte).fileName();
                QString local = QDir(PrivateTemp::Folder()).filePath(nom);
                if (QFileInfo::exists(local))
                    local = QDir(PrivateTemp::Folder())
                                .filePath(QString::number(QRandomGenerator::system()->generate(), 16) + u'-' +
                                          nom);
                Retirer(*Canal, *texte, local);
                resultat = local;
            }
        return resultat;
    };
}

// Overwrites the closures of a type already filled by Interne. Names, signatures and the set of
// members stay as declared, and each closure copies what it needs, the shared channel included.
void Relayer(TTypeNet &Type, const std::shared_ptr<TCanal> &Canal)
{
    for (TConstructeurNet &constructeur : Type.Constructeurs)
        constructeur.Creer = [Canal, nom = Type.Nom,
                              signature = constructeur.Signature](std::span<TValeurNet> A) {
            return AttendreNet<gnObject>(Appel(Canal, {RequeteFil::Creer, nom, qint64(signature)}, A), nom);
        };
    // Properties and fields get the same treatment; the flag goes into each request to tell the
    // service which of the two the name refers to.
    for (bool champ : {false, true})
        for (auto it = (champ ? Type.Champs : Type.Proprietes).begin();
             it != (champ ? Type.Champs : Type.Proprietes).end(); ++it) {
            const QString nom = it.key();
            it->Lire = [Canal, nom, champ](TObjetNet &O) {
                return Appel(Canal, {RequeteFil::Lire, Objet(O), nom, champ}, {});
            };
            // Only a writer that exists is replaced, so a read-only member does not become
            // writable.
            if (it->Ecrire)
                it->Ecrire = [Canal, nom, champ](TObjetNet &O, TValeurNet &&Valeur) {
                    TValeurNet valeur = std::move(Valeur);
                    Appel(Canal, {RequeteFil::Ecrire, Objet(O), nom, champ},
                          std::span<TValeurNet>(&valeur, 1));
                };
        }
    // The assembly's folder and the trace file are the program's own.
    static const QStringList locales{u"getDLLDirectorys"_s, u"setLog"_s, u"SetHandleFenetreParent"_s};
    for (auto it = Type.Methodes.begin(); it != Type.Methodes.end(); ++it) {
        // These methods keep the closure Interne gave them and run in the program's process.
        if (locales.contains(it.key()))
            continue;
        const QList<FichiersFil::TChemin> chemins = FichiersFil::Chemins(it.key());
        // Overloads share a name, so the signature number goes with each request to tell them
        // apart. The file handling is chosen by name and applies to all overloads of it.
        for (TMethodeNet &methode : *it)
            methode.Appel =
                !chemins.isEmpty()
                    ? AppelAvecFichiers(Canal, it.key(), methode.Signature, chemins)
                    : TAppelNet([Canal, nom = it.key(),
                                 signature = methode.Signature](TObjetNet &O, std::span<TValeurNet> A) {
                          return Appel(Canal, {RequeteFil::Appeler, Objet(O), nom, qint64(signature)}, A);
                      });
    }
}

} // namespace

// Replaces the previous function for every channel. To be called before calls run on other
// threads, as the slot is written without the channel's lock.
void DefinirQuestion(std::function<TMessageFil(const TMessageFil &)> Repondre)
{
    Repondeur() = std::move(Repondre);
}

// A value made only of spaces counts as unset. A socket named by the variable is returned without
// checking that it exists; only the installed one is tested, and its absence gives an empty path.
TMode Mode()
{
    const QString valeur = qEnvironmentVariable("QEL_VEYCLIENT_SERVICE").trimmed();
    if (valeur == u"interne"_s)
        return {true, {}};
    if (!valeur.isEmpty())
        return {false, valeur};
    const QString installe = u"/run/qelclient/service.sock"_s;
    return {false, QFileInfo::exists(installe) ? installe : QString()};
}

void Enregistrer(IRegistreNet &Registre, const std::function<void(IRegistreNet &)> &Interne,
                 const QString &Socket)
{
    // The order matters: Interne must have finished filling the types before Relayer walks through
    // their members, otherwise those added later would keep running in-process. All the types
    // share one channel, so an object returned by one can be passed to another. Registre must
    // outlive that channel.
    TRegistreTrace trace(Registre);
    Interne(trace);
    const auto canal = std::make_shared<TCanal>(Socket, Registre);
    for (TTypeNet *type : std::as_const(trace.Declares))
        Relayer(*type, canal);
}

// Builds the request directly instead of going through the type's closures, so it also reaches a
// method that Relayer left local. File paths among the arguments are sent as they are, without any
// copy. Parametres selects the overload through its signature number.
TValeurNet Appeler(TObjetNet &O, const QString &Methode, const QStringList &Parametres,
                   std::span<TValeurNet> Arguments)
{
    TObjetDistant &distant = Distant(O);
    return Appel(distant.Canal, {RequeteFil::Appeler, Objet(O), Methode, qint64(NumeroSignature(Parametres))},
                 Arguments);
}

// The final false asks for a property rather than a field. Like Appeler, it uses the object's own
// channel and raises for an object that has none.
TValeurNet Lire(TObjetNet &O, const QString &Propriete)
{
    TObjetDistant &distant = Distant(O);
    return Appel(distant.Canal, {RequeteFil::Lire, Objet(O), Propriete, false}, {});
}

} // namespace ServiceDistant
