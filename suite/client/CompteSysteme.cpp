#include "suite/client/CompteSysteme.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

QByteArray LireFichierPrive(const QString &Chemin, const QString &Quoi)
{
    const QString debut = u"%1 %2 : "_s.arg(Quoi, Chemin);
    const QByteArray cheminLocal = QFile::encodeName(Chemin);
    // Opened without following a link, then checked on the open descriptor, so that what is checked
    // is what is read.
    const int fd = ::open(cheminLocal.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int erreur = errno;
        if (erreur == ELOOP)
            throw Exception(debut + u"c'est un lien, refusé"_s);
        throw Exception(debut + QString::fromLocal8Bit(std::strerror(erreur)));
    }
    struct stat etat
    {};
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        ::close(fd);
        throw Exception(debut + u"ce n'est pas un fichier ordinaire"_s);
    }
    if (etat.st_uid != ::geteuid()) {
        ::close(fd);
        throw Exception(debut + u"il appartient à un autre utilisateur, refusé"_s);
    }
    if ((etat.st_mode & 077) != 0) {
        ::close(fd);
        throw Exception(debut +
                        u"droits %1 : seul son propriétaire doit pouvoir le lire (0600), refusé"_s.arg(
                            QString::number(etat.st_mode & 0777, 8)));
    }
    QFile fichier;
    if (!fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Exception(debut + u"lecture impossible"_s);
    }
    return fichier.readAll();
}

namespace {
std::atomic<bool> InstallationExigee{false};
} // namespace

void ExigerInstallation()
{
    InstallationExigee = true;
}

TCompteSysteme Lire(const QString &Chemin)
{
    const QString debut = u"Fichier du compte système %1 : "_s.arg(Chemin);
    const QByteArray contenu = LireFichierPrive(Chemin, u"Fichier du compte système"_s);
    TCompteSysteme compte;
    const QStringList lignes = QString::fromUtf8(contenu).split(u'\n');
    for (QString ligne : lignes) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        if (ligne.trimmed().isEmpty() || ligne.trimmed().startsWith(u'#'))
            continue;
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal < 0)
            throw Exception(debut + u"ligne sans « = »"_s);
        const QString cle = ligne.left(egal).trimmed().toLower();
        const QString valeur = ligne.mid(egal + 1);
        if (cle == u"login"_s)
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
        else
            throw Exception(debut + u"clé inconnue « %1 »"_s.arg(cle));
    }
    if (compte.Login.isEmpty())
        throw Exception(debut + u"aucun login"_s);
    if (InstallationExigee && (compte.Serveur.isEmpty() || compte.Base.isEmpty()))
        throw Exception(debut + u"il ne nomme pas le serveur et la base du composant (serveur=, base=) : "
                                "le service ne connecte rien d'autre"_s);
    // A clear-text method would hand the password to whoever answers at the server's address.
    if (compte.AutoriteTls.isEmpty())
        for (const QString &methode : compte.Authentification.split(u',', Qt::SkipEmptyParts))
            if (const QString m = methode.trimmed(); m == u"mysql_clear_password"_s || m == u"dialog"_s)
                throw Exception(debut + u"l'authentification %1 envoie le mot de passe en clair : elle "
                                        "demande TLS (tls-ca=)"_s.arg(m));
    return compte;
}

void EcrireFichierPrive(const QString &Chemin, const QByteArray &Contenu, const QString &Quoi)
{
    QDir().mkpath(QFileInfo(Chemin).absolutePath());
    QString erreur;
    if (!PrivateTemp::WritePrivateFile(Chemin, Contenu, &erreur))
        throw Exception(u"Écriture du %1 %2 impossible : %3"_s.arg(Quoi, Chemin, erreur));
}

void Ecrire(const QString &Chemin, const TCompteSysteme &Compte)
{
    for (const QString *valeur : {&Compte.Login, &Compte.Password, &Compte.Acces, &Compte.Serveur,
                                  &Compte.Base, &Compte.Authentification, &Compte.AutoriteTls}) {
        if (valeur->contains(u'\n') || valeur->contains(u'\r'))
            throw Exception(u"Une valeur du compte système ne peut pas contenir de saut de ligne"_s);
    }
    if (Compte.Login.trimmed().isEmpty())
        throw Exception(u"Le login du compte système est obligatoire"_s);
    QString texte = u"login=%1\npassword=%2\n"_s.arg(Compte.Login, Compte.Password);
    for (const auto &[cle, valeur] : {std::pair{u"acces"_s, &Compte.Acces},
                                      {u"serveur"_s, &Compte.Serveur},
                                      {u"base"_s, &Compte.Base},
                                      {u"authentification"_s, &Compte.Authentification},
                                      {u"tls-ca"_s, &Compte.AutoriteTls}})
        if (!valeur->isEmpty())
            texte += u"%1=%2\n"_s.arg(cle, *valeur);
    EcrireFichierPrive(Chemin, texte.toUtf8(), u"fichier du compte système"_s);
}

} // namespace CompteSysteme
