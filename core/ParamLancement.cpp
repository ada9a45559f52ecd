#include "core/ParamLancement.h"

#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace TParamLancement {

namespace {

QString Valeur(const QString &Jeton)
{
    return QELParametre::Lire(Jeton, u'=', u' ');
}

TDechiffreurChaine &Dechiffreur()
{
    static TDechiffreurChaine dechiffreur;
    return dechiffreur;
}

// The client component's connection-string service.
bool DechiffrerParComposant(const QString &Chaine, const QString &Cle, TChaineConnexionLancement &Resultat,
                            QString &Erreur)
{
    using namespace NET::QELVeyClientCOM;
    const std::shared_ptr<QELERP> erp = QELERP::Create();
    const std::shared_ptr<QELChaineCnxAES128> cnx = Cle.isEmpty()
                                                        ? erp->DecrypterChaineConnexionSansCle(Chaine)
                                                        : erp->DecrypterChaineConnexion(Chaine, Cle);
    if (!erp->errmsg().isEmpty() || !cnx) {
        Erreur = erp->errmsgcomplet().isEmpty() ? erp->errmsg() : erp->errmsgcomplet();
        if (Erreur.isEmpty())
            Erreur = u"Chaîne de connexion illisible"_s;
        return false;
    }
    Resultat = {cnx->login(), cnx->motDePasse(), cnx->serveur(), cnx->bDD(), cnx->codeDossier()};
    return true;
}

// Reads an environment variable and removes it so that neither a child process nor anyone reading
// the process's environment (/proc/<pid>/environ shows the block the process started with) finds it:
// unsetting only drops the pointer, so the original bytes are overwritten first.
QString RetirerVariableEnvironnement(const char *Nom)
{
    const QByteArray prefixe = QByteArray(Nom) + '=';
    QString valeur;
    char *entree = nullptr;
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefixe.constData(), size_t(prefixe.size())) == 0) {
            entree = *e;
            valeur = QString::fromLocal8Bit(entree + prefixe.size());
            break;
        }
    if (!entree)
        return {};
    const size_t longueur = std::strlen(entree);
    qunsetenv(Nom);
    std::memset(entree, 0, longueur);
    return valeur;
}

QString LireEntreeStandard()
{
    QTextStream entree(stdin);
    return entree.readLine();
}

} // namespace

QString GetAdresseServeur()
{
    return Valeur(u"SERVEUR"_s);
}

QString GetCabinet()
{
    return Valeur(u"CABINET"_s);
}

QString GetCodeDossier()
{
    return Valeur(u"DOSSIER"_s);
}

QString GetCollaborateur()
{
    return Valeur(u"COLLAB"_s);
}

QString GetNomBaseVey()
{
    return Valeur(u"BASE"_s);
}

QString GetFichierConfig()
{
    return Valeur(u"FICHIER_CONFIG"_s);
}

QString GetChemin()
{
    return QCoreApplication::applicationFilePath();
}

namespace {

// The password a launch string carried, kept in the process's memory until the sign-in takes it:
// never in the parameter string, which the command line's readers could be given.
QString &MotDePasseDeLaChaine()
{
    static QString motDePasse;
    return motDePasse;
}

} // namespace

QString MotDePasseSaisi()
{
    // Removed whichever source wins, so that it never stays behind.
    const QString environnement = RetirerVariableEnvironnement("QEL_MDP");
    QString chaine = std::exchange(MotDePasseDeLaChaine(), QString());
    const QString mdp = Valeur(u"MDP"_s);
    if (mdp == u"-"_s)
        return LireEntreeStandard();
    // Every user of the machine reads a command line (/proc/<pid>/cmdline): a password written there,
    // in clear or scrambled, is not used.
    if (!mdp.isEmpty() || QELParametre::Existe(u"PASSCRYPTE="_s))
        Hooks::MessageOK(u"Le mot de passe n'est pas lu sur la ligne de commande, que tout utilisateur de "
                         "la machine peut lire : donnez MDP=- et le mot de passe sur l'entrée standard, ou "
                         "la variable QEL_MDP."_s,
                         mtWarning);
    if (!environnement.isEmpty())
        return environnement;
    return chaine;
}

void DefinirDechiffreur(TDechiffreurChaine D)
{
    Dechiffreur() = std::move(D);
}

namespace {

// The launch string from a descriptor the launcher left open, read to its end (64 KiB at most) and
// closed; empty when it cannot be read.
QString LireDescripteur(const QString &Numero)
{
    bool ok = false;
    const int fd = Numero.toInt(&ok);
    if (!ok || fd < 0)
        return {};
    QByteArray octets;
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || octets.size() + n > 65536)
            break;
        octets.append(tampon, n);
    }
    ::close(fd);
    return QString::fromUtf8(octets).trimmed();
}

} // namespace

void LireChaineCrypteeConnexion()
{
    // The string holds a collaborator's password: never on the command line, which every user of the
    // machine reads (/proc/<pid>/cmdline). It comes from the environment, which only the same user
    // reads, removed once read, or from a descriptor the launcher left open ("-CONNEXION=fd:N").
    const QString environnement = RetirerVariableEnvironnement("QEL_CONNEXION");
    QString chaine = environnement;
    if (QELParametre::Existe(u"-CONNEXION="_s)) {
        const QString valeur = Valeur(u"-CONNEXION"_s);
        if (valeur.startsWith(u"fd:"_s)) {
            chaine = LireDescripteur(valeur.mid(3));
            if (chaine.isEmpty()) {
                Hooks::MessageOK(u"Chaîne de connexion illisible sur le descripteur %1"_s.arg(valeur.mid(3)),
                                 mtWarning);
                return;
            }
        } else if (!valeur.isEmpty()) {
            Hooks::MessageOK(u"La chaîne de connexion n'est pas lue sur la ligne de commande, que tout "
                             "utilisateur de la machine peut lire : transmettez-la par la variable "
                             "QEL_CONNEXION ou par un descripteur (-CONNEXION=fd:N)."_s,
                             mtWarning);
            return;
        }
    }
    if (chaine.isEmpty())
        return;
    const QString cle = QELParametre::Existe(u"-QELID="_s) ? Valeur(u"-QELID"_s) : QString();
    TChaineConnexionLancement cnx;
    QString erreur;
    const bool lu = Dechiffreur() ? Dechiffreur()(chaine, cle, cnx, erreur)
                                  : DechiffrerParComposant(chaine, cle, cnx, erreur);
    if (!lu) {
        Hooks::MessageOK(erreur, mtWarning);
        return;
    }
    const auto poser = [](const QString &Jeton, const QString &V) {
        if (!V.isEmpty())
            QELParametre::AjouterOuRemplacer(Jeton + u'=', V, u'=');
    };
    poser(u"COLLAB"_s, cnx.Login);
    MotDePasseDeLaChaine() = cnx.MotDePasse;
    poser(u"SERVEUR"_s, cnx.Serveur);
    poser(u"BASE"_s, cnx.BDD);
    poser(u"DOSSIER"_s, cnx.CodeDossier);
}

} // namespace TParamLancement
