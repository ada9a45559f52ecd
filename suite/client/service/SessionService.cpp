#include "suite/client/service/SessionService.h"

#include "platform/dotnet/TypesSysteme.h"
#include "suite/client/service/ValeursFil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <atomic>
#include <mutex>

#include <malloc.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace FilService;

TRegistreService::TRegistreService()
{
    TTypeNet &objet = DeclarerType(u"System.Object"_s);
    objet.Constructeur(
        {}, [&objet](std::span<TValeurNet>) -> TRefNet { return std::make_shared<TObjetNet>(objet); });
    DeclarerType(u"System.Type"_s);
    TypesSysteme::Declarer(*this);
}

TRegistreService::~TRegistreService()
{
    qDeleteAll(FTypes);
}

TTypeNet &TRegistreService::DeclarerType(const QString &Nom)
{
    if (FTypes.contains(Nom))
        throw std::invalid_argument(u"Le type %1 est déjà déclaré"_s.arg(Nom).toStdString());
    auto *type = new TTypeNet;
    type->Nom = Nom;
    FTypes.insert(Nom, type);
    return *type;
}

const TTypeNet *TRegistreService::Type(const QString &Nom) const
{
    return FTypes.value(Nom);
}

bool TRegistreService::Creable(const QString &Nom) const
{
    return FTypes.contains(Nom) && !Nom.startsWith(u"System."_s);
}

namespace {

TLimitesService LimitesCourantes;
void (*CrochetPair)(qint64) = nullptr;
bool (*CrochetSessionOuverte)() = nullptr;

// The connections served, in all and per uid, and the bytes the programs' deposits hold in all.
std::mutex VerrouAdmissions;
int ConnexionsServies = 0;
QHash<uid_t, int> ConnexionsParUid;
std::atomic<qint64> OctetsDeposes{0};
// The bytes of requests each uid's connections are receiving or serving (TDonnees::Admettre).
QHash<uid_t, qint64> OctetsRecusParUid;

// Any request but a deposit: paths, codes, names, a remembered text, lists of numbers.
constexpr quint32 RequeteMax = 1u << 20;
// A deposit: a piece of a file, with its name or its deposit's path.
constexpr quint32 DepotMax = quint32(FichiersFil::Morceau) + (1u << 16);
// A name of type or member longer than any the component declares is refused before it is looked up
// (and before any refusal could quote it).
constexpr qsizetype NomMax = 200;
// The error lines an answer carries are cut there: a member's message that quotes its argument never
// sends back a long one whole.
constexpr qsizetype LigneErreurMax = 1000;

// A name of the program's, as a message may quote it: cut when long.
QString Extrait(const QString &Texte)
{
    return Texte.size() <= 80 ? Texte : Texte.left(80) + u"…"_s;
}

QString Borner(const QString &Messages)
{
    QStringList lignes = Messages.split(u'\n');
    for (QString &ligne : lignes)
        if (ligne.size() > LigneErreurMax)
            ligne = ligne.left(LigneErreurMax) + u"… (message coupé)"_s;
    return lignes.join(u'\n');
}

// The private folders of the connections: "qelclient-<pid of the service>-<random>", so that a
// service's start tells its dead predecessors' folders from those of a service still running.
const QString PrefixeDepot = u"qelclient-"_s;

bool PairDe(int Socket, ucred &Pair)
{
    socklen_t taille = sizeof Pair;
    return ::getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &Pair, &taille) == 0;
}

} // namespace

struct TSessionService::TDonnees
{
    int Socket = -1;
    TRegistreService &Registre;
    // The place this connection takes in the counts (Admettre), given back at its end.
    bool Admis = false;
    uid_t Uid = uid_t(-1);
    qint64 Depose = 0;
    // The bytes of the request being received or served, counted against its uid's bound.
    qint64 Recus = 0;

    // Decides on a request from its length and kind before its body is held.
    void Admettre(quint32 Taille, qint32 Genre)
    {
        const quint32 maximum = TSessionService::TailleMaxRequete(Genre);
        if (Taille > maximum)
            throw ERefus(u"Message refusé : une requête de ce genre tient au plus %1 octets, celle-ci en "
                         "annonce %2."_s.arg(maximum)
                             .arg(Taille)
                             .toStdString());
        if (Genre == RequeteFil::Deposer && CrochetSessionOuverte && !CrochetSessionOuverte())
            throw ERefus("Dépôt refusé : aucun collaborateur n'est connecté sur cette connexion.");
        if (!Admis)
            return;
        const std::lock_guard verrou(VerrouAdmissions);
        qint64 &recus = OctetsRecusParUid[Uid];
        if (recus + Taille > LimitesCourantes.OctetsParUtilisateur)
            throw ERefus(
                u"Message refusé : les connexions de l'utilisateur %1 transmettent déjà %2 octets au "
                "service, qui en reçoit au plus %3 à la fois par utilisateur ; réessayez quand "
                "l'une a fini."_s.arg(Uid)
                    .arg(recus)
                    .arg(LimitesCourantes.OctetsParUtilisateur)
                    .toStdString());
        recus += Taille;
        Recus = Taille;
    }
    // Gives back the room of the request just answered (or abandoned); what it took.
    qint64 Rendre()
    {
        const qint64 rendus = Recus;
        if (rendus == 0)
            return 0;
        Recus = 0;
        const std::lock_guard verrou(VerrouAdmissions);
        if ((OctetsRecusParUid[Uid] -= rendus) <= 0)
            OctetsRecusParUid.remove(Uid);
        return rendus;
    }
    // The program's objects: each number with the object and how many times it was handed out, so
    // that a release frees it only once the program holds none of its copies.
    struct TTenu
    {
        TRefNet Objet;
        qint64 Fois = 0;
    };
    QHash<quint64, TTenu> Objets;
    QHash<const TObjetNet *, quint64> Numeros;
    quint64 Prochain = 1;
    QString Pair;
    // The connection's private folder: the files the program deposits, and those the members write
    // for it to take back. Removed with the connection.
    QString Depot;
    QSet<QString> Deposes;
    QSet<QString> Retirables;
    int NumeroDepot = 0;

    const QString &Dossier()
    {
        if (Depot.isEmpty()) {
            QByteArray modele = QFile::encodeName(QDir::tempPath() + u'/' + PrefixeDepot +
                                                  QString::number(::getpid()) + u"-XXXXXX"_s);
            if (!::mkdtemp(modele.data()))
                throw std::runtime_error("dossier privé du service impossible à créer");
            Depot = QFile::decodeName(modele);
        }
        return Depot;
    }

    // Takes room for Taille more bytes of deposits, within the connection's bound and the service's.
    void Reserver(qint64 Taille)
    {
        if (CrochetSessionOuverte && !CrochetSessionOuverte())
            throw std::invalid_argument(
                "Dépôt refusé : aucun collaborateur n'est connecté sur cette connexion.");
        const TLimitesService &limites = LimitesCourantes;
        if (Depose + Taille > limites.DepotParConnexion)
            throw std::invalid_argument(
                u"Dépôt refusé : les fichiers transmis par ce programme dépassent %1 octets."_s
                    .arg(limites.DepotParConnexion)
                    .toStdString());
        if (OctetsDeposes.fetch_add(Taille) + Taille > limites.DepotTotal) {
            OctetsDeposes -= Taille;
            throw std::invalid_argument("Dépôt refusé : le service tient déjà tous les fichiers qu'il peut "
                                        "recevoir ; réessayez plus tard.");
        }
        Depose += Taille;
    }

    QString Deposer(const QString &Nom, const QByteArray &Octets, bool Premier)
    {
        Reserver(Octets.size());
        QString chemin = Nom;
        int options = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
        if (Premier) {
            // The program's file keeps its name (the store files it under it) in a folder of its own.
            const QString nom = QFileInfo(Nom).fileName();
            if (nom.isEmpty() || nom == u"."_s || nom == u".."_s || nom.size() > 255)
                throw std::invalid_argument("Dépôt refusé : le nom du fichier est invalide.");
            const QString sous = Dossier() + u"/d"_s + QString::number(++NumeroDepot);
            if (::mkdir(QFile::encodeName(sous).constData(), 0700) != 0)
                throw std::runtime_error("dépôt du service impossible à créer");
            chemin = sous + u'/' + nom;
            options |= O_CREAT | O_EXCL;
        } else if (!Deposes.contains(Nom)) {
            throw std::invalid_argument("dépôt inconnu de cette connexion");
        }
        const int fd = ::open(QFile::encodeName(chemin).constData(), options, 0600);
        if (fd < 0)
            throw std::runtime_error(
                u"dépôt %1 : %2"_s.arg(chemin, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
        qsizetype ecrit = 0;
        while (ecrit < Octets.size()) {
            const ssize_t n = ::write(fd, Octets.constData() + ecrit, size_t(Octets.size() - ecrit));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("dépôt du service : écriture impossible");
            }
            ecrit += n;
        }
        ::close(fd);
        Deposes.insert(chemin);
        return chemin;
    }

    QByteArray Retirer(const QString &Chemin, qint64 Position)
    {
        const bool dansDossier = !Depot.isEmpty() && Chemin.startsWith(Depot + u'/') &&
                                 !Chemin.contains(u"/../"_s) && !Chemin.endsWith(u"/.."_s);
        if (!dansDossier && !Retirables.contains(Chemin))
            throw std::invalid_argument("Fichier refusé : le service ne l'a pas écrit pour ce programme.");
        if (Position < 0)
            throw std::invalid_argument("position négative");
        const int fd = ::open(QFile::encodeName(Chemin).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw std::runtime_error(
                u"Fichier %1 : %2"_s.arg(Chemin, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
        QByteArray octets(FichiersFil::Morceau, Qt::Uninitialized);
        const ssize_t n = ::pread(fd, octets.data(), size_t(octets.size()), Position);
        ::close(fd);
        if (n < 0)
            throw std::runtime_error("lecture impossible");
        octets.resize(n);
        return octets;
    }

    // The paths the program gives a member that reads or writes files must be the connection's own:
    // the service never opens a path the program chose.
    void VerifierChemins(const QString &Methode, std::span<TValeurNet> Arguments)
    {
        for (const FichiersFil::TChemin &c : FichiersFil::Chemins(Methode)) {
            if (c.Sens == FichiersFil::Resultat)
                continue;
            const QString chemin = FichiersFil::Chemin(Arguments, c);
            if (chemin.isEmpty())
                continue;
            const bool permis =
                c.Sens == FichiersFil::Entree ? Deposes.contains(chemin) : chemin == Dossier();
            if (!permis)
                throw std::invalid_argument(
                    u"%1 : un fichier de ses arguments n'a pas été transmis au service par ce programme"_s
                        .arg(Methode)
                        .toStdString());
        }
    }

    void RetenirResultat(const QString &Methode, const TValeurNet &Resultat)
    {
        for (const FichiersFil::TChemin &c : FichiersFil::Chemins(Methode))
            if (const QString *chemin = std::get_if<QString>(&Resultat);
                c.Sens == FichiersFil::Resultat && chemin && !chemin->isEmpty())
                Retirables.insert(*chemin);
    }

    TValeurFil Sortie(const TValeurNet &Valeur)
    {
        return ValeursFil::VersFil(Valeur, [this](const TRefNet &Objet) -> TValeurFil {
            quint64 id = Numeros.value(Objet.get());
            if (id == 0) {
                id = Prochain++;
                Numeros.insert(Objet.get(), id);
                Objets.insert(id, {Objet, 0});
            }
            ++Objets[id].Fois;
            return TObjetFil{id, Objet->Type().Nom};
        });
    }

    TValeurNet Entree(const TValeurFil &Valeur)
    {
        return ValeursFil::DepuisFil(Valeur, Registre, [this](const TObjetFil &Objet) -> TValeurNet {
            const auto tenu = Objets.constFind(Objet.Id);
            if (tenu == Objets.cend())
                throw std::invalid_argument(
                    u"Objet %1 inconnu de cette connexion au service"_s.arg(Objet.Id).toStdString());
            return tenu->Objet;
        });
    }

    TObjetNet &Objet(const TMessageFil &Requete)
    {
        const auto *objet = Requete.size() > 1 ? std::get_if<TObjetFil>(&Requete.at(1)) : nullptr;
        if (!objet)
            throw std::invalid_argument("requête sans objet");
        const auto tenu = Objets.constFind(objet->Id);
        if (tenu == Objets.cend())
            throw std::invalid_argument(
                u"Objet %1 inconnu de cette connexion au service"_s.arg(objet->Id).toStdString());
        return *tenu->Objet;
    }

    void Liberer(quint64 Id)
    {
        auto tenu = Objets.find(Id);
        if (tenu == Objets.end() || --tenu->Fois > 0)
            return;
        Numeros.remove(tenu->Objet.get());
        // The object may end here, running component code (a session's sign-out).
        const TRefNet objet = std::move(tenu->Objet);
        Objets.erase(tenu);
    }
};

namespace {

const QString &Texte(const TMessageFil &Requete, qsizetype Index)
{
    const auto *texte = Requete.size() > Index ? std::get_if<QString>(&Requete.at(Index)) : nullptr;
    if (!texte)
        throw std::invalid_argument("requête mal formée");
    return *texte;
}

// A type's or member's name: no longer than any the component declares.
const QString &Nom(const TMessageFil &Requete, qsizetype Index)
{
    const QString &nom = Texte(Requete, Index);
    if (nom.size() > NomMax)
        throw std::invalid_argument(
            u"requête refusée : nom de type ou de membre de %1 caractères, %2 au plus"_s.arg(nom.size())
                .arg(NomMax)
                .toStdString());
    return nom;
}

qint64 Entier(const TMessageFil &Requete, qsizetype Index)
{
    const auto *entier = Requete.size() > Index ? std::get_if<qint64>(&Requete.at(Index)) : nullptr;
    if (!entier)
        throw std::invalid_argument("requête mal formée");
    return *entier;
}

bool Booleen(const TMessageFil &Requete, qsizetype Index)
{
    const auto *b = Requete.size() > Index ? std::get_if<bool>(&Requete.at(Index)) : nullptr;
    if (!b)
        throw std::invalid_argument("requête mal formée");
    return *b;
}

const TProprieteNet &Propriete(TObjetNet &Objet, const QString &Nom, bool Champ)
{
    const QHash<QString, TProprieteNet> &membres = Champ ? Objet.Type().Champs : Objet.Type().Proprietes;
    const auto propriete = membres.constFind(Nom);
    if (propriete == membres.cend())
        throw std::invalid_argument(
            u"%1 n'a pas de %2 %3"_s.arg(Objet.Type().Nom, Champ ? u"champ"_s : u"propriété"_s, Extrait(Nom))
                .toStdString());
    return *propriete;
}

} // namespace

quint32 TSessionService::TailleMaxRequete(qint32 Genre)
{
    return Genre == RequeteFil::Deposer ? DepotMax : RequeteMax;
}

void TSessionService::DefinirLimites(const TLimitesService &Limites)
{
    LimitesCourantes = Limites;
}

const TLimitesService &TSessionService::Limites()
{
    return LimitesCourantes;
}

void TSessionService::DefinirCrochets(void (*DefinirPair)(qint64), bool (*SessionOuverte)())
{
    CrochetPair = DefinirPair;
    CrochetSessionOuverte = SessionOuverte;
}

bool TSessionService::Admettre(int Socket)
{
    ucred pair{};
    QString refus;
    if (!PairDe(Socket, pair)) {
        refus = u"Connexion refusée : le système ne dit pas quel utilisateur la demande."_s;
    } else {
        const std::lock_guard verrou(VerrouAdmissions);
        const TLimitesService &limites = LimitesCourantes;
        if (ConnexionsServies >= limites.Connexions)
            refus = u"Connexion refusée : le service du composant client sert déjà %1 connexions ; "
                    "réessayez plus tard."_s.arg(limites.Connexions);
        else if (ConnexionsParUid.value(pair.uid) >= limites.ConnexionsParUtilisateur)
            refus = u"Connexion refusée : l'utilisateur %1 tient déjà %2 connexions au service du composant "
                    "client ; fermez-en une."_s.arg(pair.uid)
                        .arg(limites.ConnexionsParUtilisateur);
        if (refus.isEmpty()) {
            ++ConnexionsServies;
            ++ConnexionsParUid[pair.uid];
            return true;
        }
    }
    std::fprintf(stderr, "qel_veyclient_service : uid %u pid %d : %s\n", unsigned(pair.uid), int(pair.pid),
                 qPrintable(refus));
    // The refusal is answered at once, without waiting for the peer: its program reads it as the
    // answer to its first request. The socket is never read, so no thread waits on it.
    try {
        const QByteArray corps = Encoder({false, refus});
        QByteArray trame(4, '\0');
        qToLittleEndian(quint32(corps.size()), trame.data());
        trame += corps;
        [[maybe_unused]] const ssize_t n =
            ::send(Socket, trame.constData(), size_t(trame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    } catch (const EFil &) {
    }
    ::close(Socket);
    return false;
}

void TSessionService::NettoyerDepotsAbandonnes()
{
    const QDir temp(QDir::tempPath());
    for (const QFileInfo &dossier :
         temp.entryInfoList({PrefixeDepot + u"*-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QStringList parties = dossier.fileName().mid(PrefixeDepot.size()).split(u'-');
        bool nombre = false;
        const qint64 pid = parties.value(0).toLongLong(&nombre);
        if (parties.size() != 2 || !nombre || pid <= 0 || dossier.isSymLink() ||
            dossier.ownerId() != ::geteuid())
            continue;
        if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue;
        QDir(dossier.absoluteFilePath()).removeRecursively();
        std::fprintf(stderr, "qel_veyclient_service : dossier privé abandonné supprimé : %s\n",
                     qPrintable(dossier.absoluteFilePath()));
    }
}

TSessionService::TSessionService(int Socket, TRegistreService &Registre)
    : D(new TDonnees{Socket, Registre})
{
    if (Socket < 0)
        return;
    ucred pair{};
    if (PairDe(Socket, pair)) {
        D->Pair = u"uid %1 pid %2"_s.arg(pair.uid).arg(pair.pid);
        D->Uid = pair.uid;
        D->Admis = true;
    } else {
        D->Pair = u"pair inconnu"_s;
    }
}

TSessionService::~TSessionService()
{
    // The objects end before the connection: a session signs out while its program is still known.
    D->Objets.clear();
    D->Numeros.clear();
    if (!D->Depot.isEmpty())
        QDir(D->Depot).removeRecursively();
    // The copies the members handed out (documents deciphered for the program) go with the connection.
    for (const QString &chemin : std::as_const(D->Retirables))
        QFile::remove(chemin);
    OctetsDeposes -= D->Depose;
    D->Rendre();
    if (D->Socket >= 0)
        ::close(D->Socket);
    if (D->Admis) {
        const std::lock_guard verrou(VerrouAdmissions);
        --ConnexionsServies;
        if (--ConnexionsParUid[D->Uid] <= 0)
            ConnexionsParUid.remove(D->Uid);
    }
}

TMessageFil TSessionService::Traiter(const TMessageFil &Requete)
{
    try {
        const auto *genre = Requete.isEmpty() ? nullptr : std::get_if<qint32>(&Requete.front());
        if (!genre)
            throw std::invalid_argument("requête sans genre");
        QList<TValeurNet> arguments;
        const auto lireArguments = [&](qsizetype Debut) {
            for (qsizetype i = Debut; i < Requete.size(); ++i)
                arguments << D->Entree(Requete.at(i));
        };
        switch (*genre) {
        case RequeteFil::Creer: {
            const QString &nom = Nom(Requete, 1);
            if (!D->Registre.Creable(nom))
                throw std::invalid_argument(u"Type %1 inconnu du service"_s.arg(Extrait(nom)).toStdString());
            D->Registre.Autoriser(nom, u"new"_s);
            const TTypeNet &type = *D->Registre.Type(nom);
            const auto constructeur = type.Constructeurs.constFind(quint32(Entier(Requete, 2)));
            if (constructeur == type.Constructeurs.cend())
                throw std::invalid_argument(u"%1 n'a pas ce constructeur"_s.arg(nom).toStdString());
            lireArguments(3);
            if (arguments.size() != constructeur->Parametres.size())
                throw std::invalid_argument(u"%1 : nombre d'arguments"_s.arg(nom).toStdString());
            std::fprintf(stderr, "qel_veyclient_service : %s : new %s\n", qPrintable(D->Pair),
                         qPrintable(nom));
            return {true, D->Sortie(constructeur->Creer(
                              std::span<TValeurNet>(arguments.data(), size_t(arguments.size()))))};
        }
        case RequeteFil::Appeler: {
            TObjetNet &objet = D->Objet(Requete);
            const QString &nom = Nom(Requete, 2);
            D->Registre.Autoriser(objet.Type().Nom, nom);
            const quint32 signature = quint32(Entier(Requete, 3));
            const std::vector<TMethodeNet> surcharges = objet.Type().Methodes.value(nom);
            const auto methode =
                std::find_if(surcharges.cbegin(), surcharges.cend(),
                             [signature](const TMethodeNet &M) { return M.Signature == signature; });
            if (methode == surcharges.cend())
                throw std::invalid_argument(
                    u"%1 n'a pas de méthode %2 de cette signature"_s.arg(objet.Type().Nom, nom)
                        .toStdString());
            lireArguments(4);
            if (arguments.size() != methode->Parametres.size())
                throw std::invalid_argument(u"%1 : nombre d'arguments"_s.arg(nom).toStdString());
            std::fprintf(stderr, "qel_veyclient_service : %s : %s.%s\n", qPrintable(D->Pair),
                         qPrintable(objet.Type().Nom), qPrintable(nom));
            const std::span<TValeurNet> liste(arguments.data(), size_t(arguments.size()));
            D->VerifierChemins(nom, liste);
            const TValeurNet resultat = methode->Appel(objet, liste);
            D->RetenirResultat(nom, resultat);
            return {true, D->Sortie(resultat)};
        }
        case RequeteFil::Lire: {
            TObjetNet &objet = D->Objet(Requete);
            D->Registre.Autoriser(objet.Type().Nom, Nom(Requete, 2));
            const TProprieteNet &propriete = Propriete(objet, Texte(Requete, 2), Booleen(Requete, 3));
            return {true, D->Sortie(propriete.Lire(objet))};
        }
        case RequeteFil::Ecrire: {
            TObjetNet &objet = D->Objet(Requete);
            D->Registre.Autoriser(objet.Type().Nom, Nom(Requete, 2));
            const TProprieteNet &propriete = Propriete(objet, Texte(Requete, 2), Booleen(Requete, 3));
            if (!propriete.Ecrire || Requete.size() != 5)
                throw std::invalid_argument(
                    u"%1 est en lecture seule"_s.arg(Extrait(Texte(Requete, 2))).toStdString());
            propriete.Ecrire(objet, D->Entree(Requete.at(4)));
            return {true};
        }
        case RequeteFil::Deposer: {
            const auto *octets = Requete.size() == 4 ? std::get_if<QByteArray>(&Requete.at(2)) : nullptr;
            if (!octets)
                throw std::invalid_argument("requête mal formée");
            return {true, D->Deposer(Texte(Requete, 1), *octets, Booleen(Requete, 3))};
        }
        case RequeteFil::Retirer:
            return {true, D->Retirer(Texte(Requete, 1), Entier(Requete, 2))};
        case RequeteFil::Dossier:
            return {true, D->Dossier()};
        case RequeteFil::Liberer:
            for (qsizetype i = 1; i < Requete.size(); ++i)
                D->Liberer(quint64(Entier(Requete, i)));
            return {true};
        default:
            throw std::invalid_argument("genre de requête inconnu");
        }
    } catch (const std::exception &erreur) {
        return {false, Borner(ValeursFil::Messages(erreur))};
    } catch (...) {
        return {false, u"Exception inconnue"_s};
    }
}

namespace {
// The connection whose request the thread is serving.
thread_local int SocketCourante = -1;
} // namespace

TMessageFil TSessionService::Question(const TMessageFil &Question)
{
    if (SocketCourante < 0)
        return {false};
    Envoyer(SocketCourante, Question);
    // The program's answer is bounded as a request is (its connection's own bytes are already counted).
    const std::optional<TMessageFil> reponse =
        Recevoir(SocketCourante, LimitesCourantes.DelaiMessageMs, [](quint32 Taille, qint32) {
            if (Taille > RequeteMax)
                throw EFil("réponse du programme trop grande");
        });
    if (!reponse)
        throw EFil("connexion fermée pendant une question au programme");
    return *reponse;
}

bool TSessionService::AppelantPresent()
{
    if (SocketCourante < 0)
        return true;
    // The program waits for the answer and sends nothing meanwhile: an end of its connection is all
    // there is to see.
    pollfd attente{SocketCourante, POLLRDHUP, 0};
    if (::poll(&attente, 1, 0) <= 0)
        return true;
    return !(attente.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

void TSessionService::Servir()
{
    SocketCourante = D->Socket;
    // Sessions opened on this connection hand out tokens bound to its peer; nobody's when unknown.
    if (CrochetPair)
        CrochetPair(D->Admis ? qint64(D->Uid) : -2);
    // A peer that stops reading does not hold the thread either.
    const qint64 delai = LimitesCourantes.DelaiMessageMs;
    const timeval attente{time_t(delai / 1000), suseconds_t((delai % 1000) * 1000)};
    ::setsockopt(D->Socket, SOL_SOCKET, SO_SNDTIMEO, &attente, sizeof attente);
    std::fprintf(stderr, "qel_veyclient_service : connexion (%s)\n", qPrintable(D->Pair));
    const TAdmission admission = [this](quint32 Taille, qint32 Genre) { D->Admettre(Taille, Genre); };
    // A connection's refused requests are logged once, the first with its reason, their number at its
    // end: a program that sends refused frames in a loop cannot fill the log.
    qint64 refusees = 0;
    try {
        for (;;) {
            TMessageFil reponse;
            try {
                const std::optional<TMessageFil> requete = Recevoir(D->Socket, delai, admission);
                if (!requete)
                    break;
                reponse = Traiter(*requete);
            } catch (const ERefus &refus) {
                reponse = {false, QString::fromUtf8(refus.what())};
            }
            if (!reponse.isEmpty() && reponse.front() == TValeurFil(false) && refusees++ == 0) {
                const QString *raison = reponse.size() > 1 ? std::get_if<QString>(&reponse.at(1)) : nullptr;
                std::fprintf(stderr, "qel_veyclient_service : %s : requête refusée : %s\n",
                             qPrintable(D->Pair),
                             qPrintable(raison ? raison->left(300).simplified() : QString()));
            }
            // The request's room comes back as it is answered: the program's next request may follow.
            const qint64 recus = D->Rendre();
            Envoyer(D->Socket, reponse);
            // A large request's memory goes back to the system once served, not kept by the heap of
            // the thread that received it.
            if (recus >= qint64(RequeteMax))
                ::malloc_trim(0);
        }
    } catch (const EFil &erreur) {
        D->Rendre();
        std::fprintf(stderr, "qel_veyclient_service : %s : %s, connexion fermée\n", qPrintable(D->Pair),
                     erreur.what());
    }
    if (refusees > 1)
        std::fprintf(stderr, "qel_veyclient_service : %s : %lld requêtes refusées sur cette connexion\n",
                     qPrintable(D->Pair), static_cast<long long>(refusees));
    std::fprintf(stderr, "qel_veyclient_service : fin de connexion (%s)\n", qPrintable(D->Pair));
}
