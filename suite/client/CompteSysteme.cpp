/*
 * Reads and writes the system account's configuration file, and provides the guarded file access
 * other private files use. Lire goes through LireFichierPrive, which opens the file, checks the
 * open descriptor and only then reads, before the lines are parsed and the settings checked
 * against each other. Ecrire validates the whole account before it replaces the file. A
 * process-wide flag set by ExigerInstallation tightens these checks and keeps paths out of error
 * texts, so it has to be set before the first read.
 */
#include "suite/client/CompteSysteme.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace CompteSysteme {

QString CheminParDefaut()
{
    const QString chemin = qEnvironmentVariable("QEL_VEYCLIENT_CONFIG");
    if (!chemin.isEmpty())
        return chemin;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/QEL/QELVeyClient.conf"_s;
}

namespace {

// Goes from false to true and is never reset. Atomic, so that threads reading it while it is set
// do not race.
std::atomic<bool> InstallationExigee{false};

// DuService marks a private file, whose path goes through NommerFichier and may be withheld. For
// other files the path stays in the message.
Exception Refus(const QString &Quoi, const QString &Chemin, bool DuService, const QString &Raison)
{
    return Exception(
        u"%1 : %2"_s.arg(DuService ? NommerFichier(Quoi, Chemin) : u"%1 %2"_s.arg(Quoi, Chemin), Raison));
}

} // namespace

// In service mode each call also writes a line to stderr, so call it only when an error is really
// being built.
QString NommerFichier(const QString &Quoi, const QString &Chemin)
{
    if (!InstallationExigee)
        return u"%1 %2"_s.arg(Quoi, Chemin);
    std::fprintf(stderr, "qel_veyclient_service : %s : %s\n", qPrintable(Quoi), qPrintable(Chemin));
    return u"%1 de l'installation"_s.arg(Quoi);
}

// The checks run from the descriptor inwards: kind of file, owner, mode, names, size, then
// reading. Prive and Depose are independent, and a file can be held to both sets of rules.
QByteArray LireFichierSansLien(const QString &Chemin, const QString &Quoi, const TLectureFichier &Lecture)
{
    const auto refus = [&](const QString &Raison) { return Refus(Quoi, Chemin, Lecture.Prive, Raison); };
    const QByteArray cheminLocal = QFile::encodeName(Chemin);
    // Opened without following a link, then checked on the open descriptor, so that what is checked
    // is what is read. O_NONBLOCK: a pipe put in a file's place must not hold the reader.
    const int fd =
        ::openat(Lecture.Dossier, cheminLocal.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno. With O_NOFOLLOW a link as
        // the last component gives ELOOP; links among the parent folders are still followed.
        const int erreur = errno;
        if (erreur == ELOOP)
            throw refus(u"c'est un lien, refusé"_s);
        throw refus(QString::fromLocal8Bit(std::strerror(erreur)));
    }
    // Closes the descriptor before throwing. From the open on, a refusal must go through this
    // lambda and not refus, or the descriptor leaks.
    const auto refuser = [fd, &refus](const QString &Raison) {
        ::close(fd);
        throw refus(Raison);
    };
    struct stat etat
    {};
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode))
        refuser(u"ce n'est pas un fichier ordinaire"_s);
    if (Lecture.Prive && etat.st_uid != ::geteuid())
        refuser(u"il appartient à un autre utilisateur, refusé"_s);
    // 077 covers the group and other bits: 0640 leaves 040 and is refused, 0600 and 0400 leave 0
    // and pass.
    if (Lecture.Prive && (etat.st_mode & 077) != 0)
        refuser(u"droits %1 : seul son propriétaire doit pouvoir le lire (0600), refusé"_s.arg(
            QString::number(etat.st_mode & 0777, 8)));
    if (Lecture.Depose && etat.st_nlink != 1)
        refuser(u"il porte %1 noms (un lien vers un autre fichier), refusé"_s.arg(etat.st_nlink));
    // Only in service mode: elsewhere the process may well read a file its own user dropped.
    if (Lecture.Depose && InstallationExigee && etat.st_uid == ::geteuid())
        refuser(u"il appartient au compte du service, qui ne dépose rien lui-même, refusé"_s);
    // A bound of 0 admits only an empty file; a negative one turns off both this test and the
    // bounded read.
    if (Lecture.TailleMax >= 0 && etat.st_size > Lecture.TailleMax)
        refuser(u"%1 octets, au-delà des %2 admis, refusé"_s.arg(etat.st_size).arg(Lecture.TailleMax));
    QFile fichier;
    if (!fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        refuser(u"lecture impossible"_s);
    // A file that grows while it is read stops at the bound all the same.
    return Lecture.TailleMax >= 0 ? fichier.read(Lecture.TailleMax) : fichier.readAll();
}

// The default TLectureFichier: private, without a size bound, and relative to the current folder.
QByteArray LireFichierPrive(const QString &Chemin, const QString &Quoi)
{
    return LireFichierSansLien(Chemin, Quoi, {});
}

void ExigerInstallation()
{
    InstallationExigee = true;
}

// Keys are matched without regard to case, and an unknown one is an error, so a misspelt setting
// cannot go unnoticed. When a key is repeated, the last line wins. The checks after the loop need
// the whole file, as they compare settings that may come in any order.
TCompteSysteme Lire(const QString &Chemin)
{
    const auto refus = [&Chemin](const QString &Raison) {
        return Refus(u"Fichier du compte système"_s, Chemin, true, Raison);
    };
    const QByteArray contenu = LireFichierPrive(Chemin, u"Fichier du compte système"_s);
    TCompteSysteme compte;
    const QStringList lignes = QString::fromUtf8(contenu).split(u'\n');
    for (QString ligne : lignes) {
        // For files with CRLF line ends. The password is kept untrimmed, so a remaining carriage
        // return would become part of it.
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        // "#" counts only at the start of a line: password=a#b keeps its "#b".
        if (ligne.trimmed().isEmpty() || ligne.trimmed().startsWith(u'#'))
            continue;
        // Splits at the first "=", so a value may contain others: password=a=b gives "a=b".
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal < 0)
            throw refus(u"ligne sans « = »"_s);
        const QString cle = ligne.left(egal).trimmed().toLower();
        const QString valeur = ligne.mid(egal + 1);
        // 8 is the length of "systeme.", so systeme.www=dupont maps "www" to "dupont". With no
        // user or no value the line matches no branch below and is refused as an unknown key.
        if (cle.startsWith(u"systeme."_s) && cle.size() > 8 && !valeur.trimmed().isEmpty())
            // The system user as written: user names tell capitals apart.
            compte.Collaborateurs.insert(ligne.left(egal).trimmed().mid(8), valeur.trimmed());
        else if (cle == u"login"_s)
            compte.Login = valeur.trimmed();
        else if (cle == u"password"_s)
            compte.Password = valeur;
        else if (cle == u"acces"_s)
            compte.Acces = valeur.trimmed();
        else if (cle == u"serveur"_s)
            compte.Serveur = valeur.trimmed();
        else if (cle == u"base"_s)
            compte.Base = valeur.trimmed();
        else if (cle == u"authentification"_s)
            compte.Authentification = valeur.trimmed();
        else if (cle == u"tls-ca"_s)
            compte.AutoriteTls = valeur.trimmed();
        else if (cle == u"socket"_s)
            compte.Socket = valeur.trimmed();
        else if (cle == u"serveur-utilisateur"_s)
            compte.UtilisateurServeur = valeur.trimmed();
        else
            throw refus(u"clé inconnue « %1 »"_s.arg(cle));
    }
    if (compte.Login.isEmpty())
        throw refus(u"aucun login"_s);
    if (InstallationExigee && (compte.Serveur.isEmpty() || compte.Base.isEmpty()))
        throw refus(u"il ne nomme pas le serveur et la base du composant (serveur=, base=) : "
                    "le service ne connecte rien d'autre"_s);
    // True when exactly one of the two is empty; both or neither pass.
    if (compte.Socket.isEmpty() != compte.UtilisateurServeur.isEmpty())
        throw refus(u"la socket du serveur et son utilisateur système vont ensemble (socket=, "
                    "serveur-utilisateur=) : l'une sans l'autre n'authentifie pas le serveur"_s);
    if (!compte.Socket.isEmpty() && !QDir::isAbsolutePath(compte.Socket))
        throw refus(u"la socket du serveur doit être un chemin absolu"_s);
    // Reached with an empty socket, the service still starts if a certificate authority is named:
    // either means of authentication is enough.
    if (InstallationExigee && compte.Socket.isEmpty() && compte.AutoriteTls.isEmpty())
        throw refus(
            u"il n'authentifie pas le serveur de l'installation : nommez sa socket et son utilisateur "
            "système (socket=, serveur-utilisateur=) sur cette machine, ou son autorité de "
            "certification (tls-ca=) ; le service ne se fie à aucun serveur qui répondrait à son "
            "adresse"_s);
    // A clear-text method would hand the password to whoever answers at the server's address.
    if (compte.AutoriteTls.isEmpty())
        for (const QString &methode : compte.Authentification.split(u',', Qt::SkipEmptyParts))
            if (const QString m = methode.trimmed(); m == u"mysql_clear_password"_s || m == u"dialog"_s)
                throw refus(
                    u"l'authentification %1 envoie le mot de passe en clair : elle demande TLS (tls-ca=)"_s
                        .arg(m));
    return compte;
}

// mkpath's result is not tested: a folder that could not be created shows up as a failed write
// just after.
void EcrireFichierPrive(const QString &Chemin, const QByteArray &Contenu, const QString &Quoi)
{
    QDir().mkpath(QFileInfo(Chemin).absolutePath());
    QString erreur;
    if (!PrivateTemp::WritePrivateFile(Chemin, Contenu, &erreur))
        throw Exception(u"Écriture du %1 impossible : %2"_s.arg(NommerFichier(Quoi, Chemin), erreur));
}

// A number is returned as it stands, without looking the user up. Text such as "-5" is numeric but
// negative, so it is looked up as a name.
qint64 UidServeur(const TCompteSysteme &Compte)
{
    const QString utilisateur = Compte.UtilisateurServeur.trimmed();
    if (utilisateur.isEmpty())
        return -1;
    bool nombre = false;
    const qint64 uid = utilisateur.toLongLong(&nombre);
    if (nombre && uid >= 0)
        return uid;
    // sysconf answers -1 when the system sets no limit, hence the fallback of 16384 bytes. The
    // strings of entree point into tampon, which must live as long as they are used.
    long taille = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray tampon(taille > 0 ? taille : 16384, Qt::Uninitialized);
    struct passwd entree
    {};
    struct passwd *trouve = nullptr;
    const QByteArray nom = utilisateur.toLocal8Bit();
    // getpwnam_r returns 0 for an unknown user too, leaving trouve null, so both are tested.
    if (::getpwnam_r(nom.constData(), &entree, tampon.data(), size_t(tampon.size()), &trouve) != 0 || !trouve)
        throw Exception(u"Utilisateur système du serveur de l'installation inconnu : %1"_s.arg(utilisateur));
    return qint64(trouve->pw_uid);
}

// The name takes precedence over the number: if uid 1000 is "poste" and both systeme.poste and
// systeme.1000 exist, the first one answers. A uid without a passwd entry can still match by
// number.
QString CollaborateurDuCompteSysteme(const TCompteSysteme &Compte, qint64 Uid)
{
    if (Uid < 0)
        return {};
    QString nom;
    long taille = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray tampon(taille > 0 ? taille : 16384, Qt::Uninitialized);
    struct passwd entree
    {};
    struct passwd *trouve = nullptr;
    if (::getpwuid_r(uid_t(Uid), &entree, tampon.data(), size_t(tampon.size()), &trouve) == 0 && trouve)
        nom = QString::fromLocal8Bit(trouve->pw_name);
    if (!nom.isEmpty() && Compte.Collaborateurs.contains(nom))
        return Compte.Collaborateurs.value(nom);
    return Compte.Collaborateurs.value(QString::number(Uid));
}

// All the checks come before the write, so a refused account leaves the existing file untouched.
void Ecrire(const QString &Chemin, const TCompteSysteme &Compte)
{
    // Pointers into Compte, not copies; they stay valid because Compte is not modified here. A new
    // text field must be added to this list as well as to the output below, or its line breaks go
    // unchecked.
    QList<const QString *> valeurs{&Compte.Login,       &Compte.Password, &Compte.Acces,
                                   &Compte.Serveur,     &Compte.Base,     &Compte.Authentification,
                                   &Compte.AutoriteTls, &Compte.Socket,   &Compte.UtilisateurServeur};
    for (auto it = Compte.Collaborateurs.cbegin(); it != Compte.Collaborateurs.cend(); ++it) {
        // Lire splits at the first "=", so a user "a=b" would come back as user "a" standing for
        // "b=" and the rest.
        if (it.key().trimmed().isEmpty() || it.key().contains(u'=') || it.value().trimmed().isEmpty())
            throw Exception(
                u"Compte système %1 : nom d'utilisateur ou collaborateur invalide"_s.arg(it.key()));
        valeurs << &it.key() << &it.value();
    }
    for (const QString *valeur : valeurs) {
        // A line break would start a new line in the file: a password "x\nacces=y" would be read
        // back as two settings.
        if (valeur->contains(u'\n') || valeur->contains(u'\r'))
            throw Exception(u"Une valeur du compte système ne peut pas contenir de saut de ligne"_s);
    }
    if (Compte.Login.trimmed().isEmpty())
        throw Exception(u"Le login du compte système est obligatoire"_s);
    // Both values go to a single arg call, which replaces the markers in one pass, so a login
    // containing "%2" is written as it is.
    QString texte = u"login=%1\npassword=%2\n"_s.arg(Compte.Login, Compte.Password);
    // Empty settings are left out, and Lire then leaves the field empty, so the account reads back
    // the same.
    for (const auto &[cle, valeur] : {std::pair{u"acces"_s, &Compte.Acces},
                                      {u"serveur"_s, &Compte.Serveur},
                                      {u"base"_s, &Compte.Base},
                                      {u"authentification"_s, &Compte.Authentification},
                                      {u"tls-ca"_s, &Compte.AutoriteTls},
                                      {u"socket"_s, &Compte.Socket},
                                      {u"serveur-utilisateur"_s, &Compte.UtilisateurServeur}})
        if (!valeur->isEmpty())
            texte += u"%1=%2\n"_s.arg(cle, *valeur);
    for (auto it = Compte.Collaborateurs.cbegin(); it != Compte.Collaborateurs.cend(); ++it)
        texte += u"systeme.%1=%2\n"_s.arg(it.key(), it.value());
    EcrireFichierPrive(Chemin, texte.toUtf8(), u"fichier du compte système"_s);
}

} // namespace CompteSysteme
