#include "suite/client/OutilsSql.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "dal/CodeDossier.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/ControleDump.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/TraceClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the tool leaves behind when its process is killed carries these names, so that the next start
// removes its own leftovers and nothing else: option files "outils-sql-<pid>-<16 hex>.cnf" in the
// private folder, and the bases of a restore "<base>_qelrst_<12 hex>" (the restored copy) and
// "<base>_qelanc_<12 hex>" (the replaced tables), while the restoring session holds the server lock
// "qel_outils_sql_<12 hex>".
const QString PrefixeOptions = u"outils-sql-"_s;
const QString MarqueRestauree = u"_qelrst_"_s;
const QString MarqueAncienne = u"_qelanc_"_s;
const QString PrefixeVerrou = u"qel_outils_sql_"_s;
// The account of a restore's client: "qelrst_<12 hex>", the suffix of its working bases.
const QString PrefixeCompte = u"qelrst_"_s;

QString Verrou(const QString &Suffixe)
{
    return PrefixeVerrou + Suffixe;
}

// The journal's folder, and a restore's note in it: "restauration-<12 hex>" holding its server.
QString &DossierJournal()
{
    static QString dossier;
    return dossier;
}
const QString PrefixeJournal = u"restauration-"_s;

// The tools connected on this thread.
thread_local int ConnectesDuFil = 0;

bool ProcessusVivant(qint64 Pid)
{
    return Pid > 0 && (::kill(pid_t(Pid), 0) == 0 || errno == EPERM);
}

// A private options file holding the account, removed when it goes.
class TOptionsClient
{
public:
    explicit TOptionsClient(const TCompteSysteme &Compte)
        : FChemin(PrivateTemp::Folder() + u'/' + PrefixeOptions + QString::number(::getpid()) + u'-' +
                  MotDePasseHache::JetonAleatoire().left(16) + u".cnf"_s)
    {
        const auto echapper = [](QString texte) {
            return texte.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
        };
        CompteSysteme::EcrireFichierPrive(FChemin,
                                          u"[client]\nuser=\"%1\"\npassword=\"%2\"\n"_s
                                              .arg(echapper(Compte.Login), echapper(Compte.Password))
                                              .toUtf8(),
                                          u"fichier d'options"_s);
    }
    ~TOptionsClient() { QFile::remove(FChemin); }
    const QString &Chemin() const { return FChemin; }

private:
    QString FChemin;
};

} // namespace

void TOutilsSql::DefinirJournal(const QString &Dossier)
{
    DossierJournal() = Dossier;
}

void TOutilsSql::NettoyerJournal(const TCompteSysteme &Compte)
{
    const QString dossier = DossierJournal();
    if (dossier.isEmpty())
        return;
    static const QRegularExpression nom(u"^%1([0-9a-f]{12})$"_s.arg(PrefixeJournal));
    for (const QString &fichier : QDir(dossier).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = nom.match(fichier);
        if (!m.hasMatch())
            continue;
        const QString chemin = QDir(dossier).filePath(fichier);
        const QString suffixe = m.captured(1);
        QString serveur;
        try {
            serveur = QString::fromUtf8(CompteSysteme::LireFichierPrive(chemin, u"Journal de restauration"_s))
                          .trimmed();
            TOutilsSql outils;
            outils.FCompte = Compte;
            outils.FConnexion = OuvrirBaseClient(Compte, serveur, {});
            outils.FHote = outils.FConnexion->Parametres().Hote;
            outils.FPort = outils.FConnexion->Parametres().Port;
            // The lock is the dead session's until the server has seen its connection close.
            const QString verrou = outils.FConnexion->Litteral(Verrou(suffixe));
            bool libre = false;
            {
                TMariaDBResultat r(*outils.FConnexion, u"SELECT GET_LOCK(%1, 30)"_s.arg(verrou), true);
                libre = r.Suivant() && r.Texte(0) == u"1"_s;
                while (r.Suivant()) {
                }
            }
            if (!libre) {
                std::fprintf(stderr,
                             "qel_veyclient_service : restauration %s sur %s toujours en cours, "
                             "laissée\n",
                             qPrintable(suffixe), qPrintable(serveur));
                continue;
            }
            {
                TMariaDBResultat r(*outils.FConnexion, u"SELECT RELEASE_LOCK(%1)"_s.arg(verrou), true);
                while (r.Suivant()) {
                }
            }
            outils.NettoyerRestes();
            QFile::remove(chemin);
            std::fprintf(stderr, "qel_veyclient_service : restes de la restauration %s sur %s supprimés\n",
                         qPrintable(suffixe), qPrintable(serveur));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "qel_veyclient_service : restes de la restauration %s sur %s : %s\n",
                         qPrintable(suffixe), qPrintable(serveur), e.what());
        }
    }
}

TOutilsSql::TOutilsSql() = default;

TOutilsSql::~TOutilsSql()
{
    Deconnect();
}

bool TOutilsSql::ConnecteSurLeFil()
{
    return ConnectesDuFil > 0;
}

bool TOutilsSql::Echec(const QString &Message, const QString &Complet)
{
    FErrMsg = Message;
    FErrMsgComplet = Complet.isEmpty() ? Message : Message + u"\n"_s + Complet;
    return false;
}

bool TOutilsSql::ConnectMaintenance(const QString &Utilisateur, const QString &MotDePasse,
                                    const QString &Serveur)
{
    Deconnect();
    FErrMsg.clear();
    FErrMsgComplet.clear();
    try {
        TConnexionClient *session = TConnexionClient::SessionDuFil();
        const QString code = session ? session->Collaborateur().value(u"COL_CODE"_s).toString() : QString();
        if (session && !code.isEmpty() &&
            Utilisateur.compare(ComptesCollaborateurs::NomCompte(session->Base(), code),
                                Qt::CaseInsensitive) == 0) {
            // The program of a signed-in collaborator: its own account reaches data only, the tools
            // work with the system account, on a server of the installation, never one the caller names.
            FSession = std::make_unique<TConnexionClient>(session->CheminCompte());
            if (!FSession->ConnectSession(*session)) {
                const QString raison = FSession->ErrMsgComplet();
                FSession.reset();
                return Echec(u"Outils SQL : session du collaborateur %1 indisponible."_s.arg(code), raison);
            }
            QString serveur = session->Serveur();
            if (Serveur.compare(serveur, Qt::CaseInsensitive) != 0) {
                bool connu = false;
                {
                    TMariaDBConnexion &cnx = FSession->Connexion();
                    TMariaDBResultat r(
                        cnx,
                        u"SELECT 1 FROM PARAM_PAIE_CABINET WHERE "
                        "TRIM(PPC_ADRESSE_SERVEUR_DOSSIERS) = %1"_s.arg(cnx.Litteral(Serveur.trimmed())),
                        true);
                    connu = r.Suivant();
                    while (r.Suivant()) {
                    }
                }
                if (!connu) {
                    FSession.reset();
                    return Echec(u"Serveur %1 inconnu de l'installation."_s.arg(Serveur));
                }
                serveur = Serveur.trimmed();
            }
            FCompte = CompteSysteme::Lire(FSession->CheminCompte());
            FConnexion = OuvrirBaseClient(FCompte, serveur, {});
        } else {
            // Anyone else must give the installation's administration account itself: other
            // credentials would let the tools run wherever the caller says, with no session whose
            // rights the base tools could check.
            const TCompteSysteme systeme = CompteSysteme::Lire(CompteSysteme::CheminParDefaut());
            if (!EstCompteSysteme(systeme, Utilisateur, MotDePasse))
                return Echec(
                    u"Outils SQL : le compte %1 n'est ni celui du collaborateur connecté ni celui de "
                    "l'installation."_s.arg(Utilisateur));
            VerifierServeurInstallation(systeme, Serveur);
            FCompte = systeme;
            FConnexion = OuvrirBaseClient(FCompte, Serveur, {});
        }
        FHote = FConnexion->Parametres().Hote;
        FPort = FConnexion->Parametres().Port;
        ++ConnectesDuFil;
        FCompteSurLeFil = true;
        NettoyerRestes();
        return true;
    } catch (const std::exception &e) {
        FConnexion.reset();
        FSession.reset();
        FCompte = {};
        return Echec(u"Connexion au serveur %1 impossible."_s.arg(Serveur), QString::fromUtf8(e.what()));
    }
}

void TOutilsSql::Deconnect()
{
    if (std::exchange(FCompteSurLeFil, false))
        --ConnectesDuFil;
    FConnexion.reset();
    FSession.reset();
    FCompte = {};
}

bool TOutilsSql::BaseAutorisee(const QString &NomBase)
{
    if (!FSession)
        return true;
    QString code;
    for (const QString &prefixe : {u"paie_"_s, u"dsn_"_s})
        if (NomBase.startsWith(prefixe, Qt::CaseInsensitive))
            code = NomBase.mid(prefixe.size());
    try {
        if (CodeDossier::Valide(code) && FSession->DossierAutorise(code))
            return true;
    } catch (const std::exception &e) {
        return Echec(u"Droits sur la base %1 illisibles."_s.arg(NomBase), QString::fromUtf8(e.what()));
    }
    return Echec(u"Base %1 refusée : elle n'est pas celle d'un dossier sur lequel le collaborateur a un "
                 "droit."_s.arg(NomBase));
}

namespace {

// How every child starts: it ends with the tool (a restore whose process is killed must not go on
// filling its base; a tool gone before this line is caught by the parent's change), and what it
// writes (a dump) is readable by the user only.
void PreparerEnfant(QProcess &Processus)
{
    const pid_t parent = ::getpid();
    Processus.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        ::umask(077);
    });
}

bool Termine(QProcess &Processus, const QString &Programme, QString &Erreur)
{
    if (!Processus.waitForFinished(-1)) {
        Processus.kill();
        Processus.waitForFinished();
        Erreur = u"%1 : %2"_s.arg(Programme, Processus.errorString());
        return false;
    }
    if (Processus.exitStatus() != QProcess::NormalExit || Processus.exitCode() != 0) {
        Erreur = QString::fromLocal8Bit(Processus.readAllStandardError()).trimmed();
        if (Erreur.isEmpty())
            Erreur = u"%1 : fin en erreur (%2)"_s.arg(Programme).arg(Processus.exitCode());
        return false;
    }
    return true;
}

} // namespace

bool TOutilsSql::Lancer(const QString &Programme, const QStringList &Arguments, const QString &Entree,
                        const QString &SortieGzip, QString &Erreur, const TCompteSysteme *Compte) const
{
    const TOptionsClient options(Compte ? *Compte : FCompte);
    QProcess processus;
    PreparerEnfant(processus);
    // A compressed file is read or written through gzip, the two programs joined by a pipe as
    // "gzip -dc | mariadb" or "mariadb-dump | gzip" would be, without a shell.
    QProcess gzip;
    PreparerEnfant(gzip);
    const bool entreeGzip = Entree.endsWith(u".gz"_s);
    const bool avecGzip = entreeGzip || !SortieGzip.isEmpty();
    if (entreeGzip)
        gzip.setStandardOutputProcess(&processus);
    else if (!Entree.isEmpty())
        processus.setStandardInputFile(Entree);
    if (!SortieGzip.isEmpty()) {
        processus.setStandardOutputProcess(&gzip);
        gzip.setStandardOutputFile(SortieGzip, QIODevice::Truncate);
    }
    if (avecGzip) {
        gzip.start(u"gzip"_s, entreeGzip ? QStringList{u"-dc"_s, u"--"_s, Entree} : QStringList{u"-c"_s});
        if (!gzip.waitForStarted(30000)) {
            Erreur = u"gzip introuvable ou impossible à lancer"_s;
            return false;
        }
    }
    const auto arreterGzip = qScopeGuard([&gzip] {
        if (gzip.state() != QProcess::NotRunning) {
            gzip.kill();
            gzip.waitForFinished();
        }
    });
    processus.start(Programme,
                    QStringList{u"--defaults-extra-file="_s + options.Chemin(), u"--host="_s + FHote,
                                u"--port="_s + QString::number(FPort), u"--protocol=TCP"_s} +
                        Arguments);
    if (!processus.waitForStarted(30000)) {
        processus.kill();
        processus.waitForFinished();
        Erreur = u"%1 introuvable ou impossible à lancer"_s.arg(Programme);
        return false;
    }
    // The reading end first: its failure (a damaged archive) says more than the writer's broken pipe.
    if (entreeGzip && !Termine(gzip, u"gzip"_s, Erreur)) {
        processus.kill();
        processus.waitForFinished();
        Erreur = u"Fichier compressé illisible : %1"_s.arg(Erreur);
        return false;
    }
    if (!Termine(processus, Programme, Erreur))
        return false;
    if (!SortieGzip.isEmpty() && !Termine(gzip, u"gzip"_s, Erreur))
        return false;
    return true;
}

void TOutilsSql::NettoyerRestes()
{
    // Option files of processes that are gone.
    try {
        static const QRegularExpression nomOptions(
            u"^%1([0-9]+)-[0-9a-f]{16}\\.cnf(\\.tmp)?$"_s.arg(PrefixeOptions));
        const QDir dossier(PrivateTemp::Folder());
        for (const QString &nom : dossier.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QRegularExpressionMatch m = nomOptions.match(nom);
            if (!m.hasMatch())
                continue;
            const qint64 pid = m.captured(1).toLongLong();
            if (pid != ::getpid() && !ProcessusVivant(pid) && QFile::remove(dossier.filePath(nom)))
                TraceClient::Ecrire(u"QELOutilsSql"_s,
                                    u"fichier d'options abandonné supprimé : %1"_s.arg(nom));
        }
    } catch (const std::exception &e) {
        TraceClient::Ecrire(u"QELOutilsSql"_s, u"nettoyage des fichiers d'options impossible : %1"_s.arg(
                                                   QString::fromUtf8(e.what())));
    }
    // Bases of restores whose session has ended without removing them.
    try {
        QStringList bases;
        {
            TMariaDBResultat r(
                *FConnexion,
                u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME REGEXP "
                "'(%1|%2)[0-9a-f]{12}$'"_s.arg(MarqueRestauree, MarqueAncienne),
                true);
            while (r.Suivant())
                bases << r.Texte(0);
        }
        for (const QString &base : std::as_const(bases)) {
            TMariaDBResultat libre(
                *FConnexion, u"SELECT IS_FREE_LOCK(%1)"_s.arg(FConnexion->Litteral(Verrou(base.right(12)))),
                true);
            const bool abandonnee = libre.Suivant() && libre.Texte(0) == u"1"_s;
            while (libre.Suivant()) {
            }
            if (!abandonnee)
                continue;
            FConnexion->Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
            TraceClient::Ecrire(u"QELOutilsSql"_s,
                                u"base de restauration abandonnée supprimée : %1"_s.arg(base));
        }
    } catch (const std::exception &e) {
        TraceClient::Ecrire(u"QELOutilsSql"_s, u"nettoyage des bases de restauration impossible : %1"_s.arg(
                                                   QString::fromUtf8(e.what())));
    }
    // Accounts of restores whose session has ended without dropping them.
    try {
        QStringList suffixes;
        {
            TMariaDBResultat r(
                *FConnexion,
                u"SELECT DISTINCT User FROM mysql.user WHERE User REGEXP '^%1[0-9a-f]{12}$'"_s.arg(
                    PrefixeCompte),
                true);
            while (r.Suivant())
                suffixes << r.Texte(0).right(12);
        }
        for (const QString &suffixe : std::as_const(suffixes)) {
            TMariaDBResultat libre(
                *FConnexion, u"SELECT IS_FREE_LOCK(%1)"_s.arg(FConnexion->Litteral(Verrou(suffixe))), true);
            const bool abandonne = libre.Suivant() && libre.Texte(0) == u"1"_s;
            while (libre.Suivant()) {
            }
            if (!abandonne)
                continue;
            SupprimerCompteRestauration(suffixe);
            TraceClient::Ecrire(u"QELOutilsSql"_s, u"compte de restauration abandonné supprimé : %1"_s.arg(
                                                       PrefixeCompte + suffixe));
        }
    } catch (const std::exception &e) {
        TraceClient::Ecrire(u"QELOutilsSql"_s, u"nettoyage des comptes de restauration impossible : %1"_s.arg(
                                                   QString::fromUtf8(e.what())));
    }
}

bool TOutilsSql::CreerCompteRestauration(const QString &Suffixe, const QStringList &Bases,
                                         TCompteSysteme &Compte, QString &Hote, QString &Erreur)
{
    try {
        // The host part the server gives this session: the client program connects the same way.
        Hote = u""_s;
        {
            TMariaDBResultat r(*FConnexion, u"SELECT SUBSTRING_INDEX(USER(), '@', -1)"_s, true);
            if (r.Suivant())
                Hote = r.Texte(0);
            while (r.Suivant()) {
            }
        }
        Compte = {PrefixeCompte + Suffixe, MotDePasseHache::JetonAleatoire(), {}};
        const QString compte = FConnexion->Litteral(Compte.Login) + u'@' + FConnexion->Litteral(Hote);
        FConnexion->Executer(
            u"CREATE USER %1 IDENTIFIED BY %2"_s.arg(compte, FConnexion->Litteral(Compte.Password)));
        for (const QString &base : Bases) {
            // In a grant, "_" and "%" of a base name are patterns: escaped, the grant names that base alone.
            QString motif = base;
            motif.replace(u'_', u"\\_"_s).replace(u'%', u"\\%"_s);
            FConnexion->Executer(u"GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, LOCK "
                                 u"TABLES, REFERENCES ON "
                                 "%1.* TO %2"_s.arg(TMariaDBConnexion::Identifiant(motif), compte));
        }
        return true;
    } catch (const std::exception &e) {
        Erreur = u"Compte de restauration impossible à créer : %1"_s.arg(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TOutilsSql::SupprimerCompteRestauration(const QString &Suffixe, const QString &Hote)
{
    try {
        QStringList comptes;
        if (!Hote.isNull())
            comptes << FConnexion->Litteral(PrefixeCompte + Suffixe) + u'@' + FConnexion->Litteral(Hote);
        else {
            TMariaDBResultat r(*FConnexion,
                               u"SELECT Host FROM mysql.user WHERE User = %1"_s.arg(
                                   FConnexion->Litteral(PrefixeCompte + Suffixe)),
                               true);
            while (r.Suivant())
                comptes << FConnexion->Litteral(PrefixeCompte + Suffixe) + u'@' +
                               FConnexion->Litteral(r.Texte(0));
        }
        for (const QString &compte : std::as_const(comptes))
            FConnexion->Executer(u"DROP USER IF EXISTS %1"_s.arg(compte));
        return true;
    } catch (const std::exception &e) {
        TraceClient::Ecrire(u"QELOutilsSql"_s, u"compte de restauration %1 non supprimé : %2"_s.arg(
                                                   PrefixeCompte + Suffixe, QString::fromUtf8(e.what())));
        return false;
    }
}

bool TOutilsSql::Sauvegarde(const QString &NomBase, const QString &Repertoire, const QString &Fichier)
{
    if (!FConnexion)
        return Echec(u"Outils SQL : aucune connexion au serveur."_s);
    if (!BaseClient::NomBaseValide(NomBase))
        return Echec(u"Nom de base invalide : %1"_s.arg(NomBase));
    if (!BaseAutorisee(NomBase))
        return false;
    if (Fichier.isEmpty() || Fichier.contains(u'/') || Fichier == u".."_s || Fichier == u"."_s)
        return Echec(u"Nom de fichier de sauvegarde invalide : %1"_s.arg(Fichier));
    if (!QFileInfo(Repertoire).isDir())
        return Echec(u"Dossier de sauvegarde introuvable : %1"_s.arg(Repertoire));
    if (!isBaseExiste(NomBase))
        return Echec(u"La base %1 n'existe pas."_s.arg(NomBase));
    const QString chemin = QDir(Repertoire).filePath(Fichier);
    const QString partiel = chemin + u".partiel"_s;
    // The dump holds the whole base: it is the user's only from its first byte.
    QFile::remove(partiel);
    const int fd = ::open(QFile::encodeName(partiel).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Echec(u"Sauvegarde de la base %1 : fichier %2 impossible à créer."_s.arg(NomBase, partiel),
                     QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    QString erreur;
    // A name ending with ".gz" asks for the dump compressed with gzip.
    const bool compresse = Fichier.endsWith(u".gz"_s);
    QStringList arguments{u"--single-transaction"_s, u"--routines"_s, u"--triggers"_s};
    if (!compresse)
        arguments << u"--result-file="_s + partiel;
    arguments << u"--"_s << NomBase;
    if (!Lancer(u"mariadb-dump"_s, arguments, {}, compresse ? partiel : QString(), erreur)) {
        QFile::remove(partiel);
        return Echec(u"Sauvegarde de la base %1 impossible."_s.arg(NomBase), erreur);
    }
    // The file appears under its name only once complete.
    QFile::remove(chemin);
    if (!QFile::rename(partiel, chemin)) {
        QFile::remove(partiel);
        return Echec(u"Sauvegarde de la base %1 : fichier %2 impossible à écrire."_s.arg(NomBase, chemin));
    }
    return true;
}

QStringList TOutilsSql::Tables(const QString &NomBase)
{
    return FConnexion->Tables(NomBase);
}

bool TOutilsSql::Restaure(const QString &Fichier, const QString &NomBase)
{
    return RestaureBases({{Fichier, NomBase}});
}

bool TOutilsSql::RestaureBases(const QList<QPair<QString, QString>> &FichiersBases)
{
    if (!FConnexion)
        return Echec(u"Outils SQL : aucune connexion au serveur."_s);
    if (FichiersBases.isEmpty())
        return Echec(u"Restauration : aucune base à restaurer."_s);
    QStringList noms;
    for (const auto &[fichier, base] : FichiersBases) {
        if (!BaseClient::NomBaseValide(base) || base.size() > 40 || noms.contains(base, Qt::CaseInsensitive))
            return Echec(u"Nom de base invalide : %1"_s.arg(base));
        if (!BaseAutorisee(base))
            return false;
        if (!QFileInfo(fichier).isFile())
            return Echec(u"Fichier de sauvegarde introuvable : %1"_s.arg(fichier));
        noms << base;
    }
    const QString cibles = noms.join(u", "_s);
    // Every dump is read whole before anything runs; a name of any base of the server is refused.
    try {
        QStringList bases{u"mysql"_s, u"information_schema"_s, u"performance_schema"_s, u"sys"_s};
        {
            TMariaDBResultat r(*FConnexion, u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA"_s, true);
            while (r.Suivant())
                bases << r.Texte(0);
        }
        for (const auto &[fichier, base] : FichiersBases) {
            const QString refus = TControleDump::ControlerFichier(fichier, bases);
            if (!refus.isEmpty())
                return Echec(u"Restauration dans %1 refusée : le fichier contient ce qu'une sauvegarde ne "
                             "contient pas ; les bases existantes sont conservées."_s.arg(cibles),
                             QFileInfo(fichier).fileName() + u" : "_s + refus);
        }
    } catch (const std::exception &e) {
        return Echec(u"Restauration dans %1 impossible."_s.arg(cibles), QString::fromUtf8(e.what()));
    }
    const QString suffixe = MotDePasseHache::JetonAleatoire().left(12);
    const auto nouvelle = [&suffixe](const QString &Base) { return Base + MarqueRestauree + suffixe; };
    const auto ancienne = [&suffixe](const QString &Base) { return Base + MarqueAncienne + suffixe; };
    const QString verrou = FConnexion->Litteral(Verrou(suffixe));
    // Set when something the restore made could not be removed: its note stays for the next start.
    bool restes = false;
    const auto supprimer = [this, &restes](const QString &Base) {
        try {
            FConnexion->Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(Base)));
        } catch (const std::exception &e) {
            restes = true;
            TraceClient::Ecrire(u"QELOutilsSql"_s, u"base de restauration %1 non supprimée : %2"_s.arg(
                                                       Base, QString::fromUtf8(e.what())));
        }
    };
    const auto nettoyer = [&] {
        for (const QString &base : std::as_const(noms)) {
            supprimer(nouvelle(base));
            supprimer(ancienne(base));
        }
    };
    // The working bases are this session's while it holds the lock: a later start removes them only
    // once the session is gone.
    const auto liberer = qScopeGuard([this, &verrou] {
        try {
            TMariaDBResultat r(*FConnexion, u"SELECT RELEASE_LOCK(%1)"_s.arg(verrou), true);
            while (r.Suivant()) {
            }
        } catch (...) {
        }
    });
    try {
        TMariaDBResultat r(*FConnexion, u"SELECT GET_LOCK(%1, 0)"_s.arg(verrou), true);
        if (!r.Suivant() || r.Texte(0) != u"1"_s)
            return Echec(u"Restauration dans %1 impossible : verrou de travail refusé."_s.arg(cibles));
        while (r.Suivant()) {
        }
    } catch (const std::exception &e) {
        return Echec(u"Restauration dans %1 impossible."_s.arg(cibles), QString::fromUtf8(e.what()));
    }
    // Noted before anything is made on the server, removed once everything made is gone again.
    const QString note =
        DossierJournal().isEmpty() ? QString() : QDir(DossierJournal()).filePath(PrefixeJournal + suffixe);
    if (!note.isEmpty())
        try {
            CompteSysteme::EcrireFichierPrive(note, (FHote + u':' + QString::number(FPort) + u'\n').toUtf8(),
                                              u"journal de restauration"_s);
        } catch (const std::exception &e) {
            return Echec(u"Restauration dans %1 impossible."_s.arg(cibles), QString::fromUtf8(e.what()));
        }
    const auto oublier = qScopeGuard([&note, &restes] {
        if (!note.isEmpty() && !restes)
            QFile::remove(note);
    });
    // The client signs in with an account that reaches the working bases only.
    TCompteSysteme compte;
    QString hote;
    const auto sansCompte = qScopeGuard([this, &suffixe, &compte, &hote, &restes] {
        if (!compte.Login.isEmpty() && !SupprimerCompteRestauration(suffixe, hote))
            restes = true;
    });
    // The working bases go on every way out, a success, a failed load or a failed swap alike (after
    // a swap the new one is empty and the old one holds the replaced tables).
    const auto sansBases = qScopeGuard(nettoyer);
    {
        QStringList travail;
        for (const QString &base : std::as_const(noms))
            travail << nouvelle(base);
        // Never under the tools' own account: the dump runs confined to the working bases or not at all.
        QString erreur;
        if (!CreerCompteRestauration(suffixe, travail, compte, hote, erreur))
            return Echec(u"Restauration dans %1 impossible."_s.arg(cibles), erreur);
    }
    // Every base is loaded into a new one before any existing base is touched.
    for (const auto &[fichier, base] : FichiersBases) {
        QString erreur;
        try {
            FConnexion->Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(
                TMariaDBConnexion::Identifiant(nouvelle(base))));
        } catch (const std::exception &e) {
            erreur = QString::fromUtf8(e.what());
        }
        // The client in its sandbox, without its own commands (binary mode) nor local files.
        if (erreur.isEmpty())
            Lancer(u"mariadb"_s,
                   {u"--batch"_s, u"--sandbox"_s, u"--binary-mode"_s, u"--local-infile=0"_s,
                    u"--database="_s + nouvelle(base)},
                   fichier, {}, erreur, &compte);
        if (!erreur.isEmpty()) {
            return Echec(
                u"Restauration dans %1 impossible : les bases existantes sont conservées."_s.arg(cibles),
                erreur);
        }
    }
    // Swap in one statement: the server renames every table of every base, or none.
    try {
        QStringList renommages;
        const auto nom = [](const QString &Base, const QString &Table) {
            return TMariaDBConnexion::Identifiant(Base) + u'.' + TMariaDBConnexion::Identifiant(Table);
        };
        for (const QString &base : std::as_const(noms)) {
            FConnexion->Executer(u"CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4"_s.arg(
                TMariaDBConnexion::Identifiant(base)));
            FConnexion->Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(
                TMariaDBConnexion::Identifiant(ancienne(base))));
            for (const QString &table : Tables(base))
                renommages << nom(base, table) + u" TO "_s + nom(ancienne(base), table);
            for (const QString &table : Tables(nouvelle(base)))
                renommages << nom(nouvelle(base), table) + u" TO "_s + nom(base, table);
        }
        if (!renommages.isEmpty())
            FConnexion->Executer(u"RENAME TABLE "_s + renommages.join(u", "_s));
    } catch (const std::exception &e) {
        return Echec(u"Restauration dans %1 impossible : les bases existantes sont conservées."_s.arg(cibles),
                     QString::fromUtf8(e.what()));
    }
    return true;
}

bool TOutilsSql::isBaseExiste(const QString &NomBase)
{
    if (!FConnexion)
        return Echec(u"Outils SQL : aucune connexion au serveur."_s);
    if (!BaseClient::NomBaseValide(NomBase))
        return Echec(u"Nom de base invalide : %1"_s.arg(NomBase));
    if (!BaseAutorisee(NomBase))
        return false;
    try {
        TMariaDBResultat resultat(*FConnexion,
                                  u"SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1"_s.arg(
                                      FConnexion->Litteral(NomBase)));
        const bool existe = resultat.Suivant();
        while (resultat.Suivant()) {
        }
        return existe;
    } catch (const std::exception &e) {
        return Echec(u"Test de la base %1 impossible."_s.arg(NomBase), QString::fromUtf8(e.what()));
    }
}

bool TOutilsSql::supprime(const QString &NomBase)
{
    if (!FConnexion)
        return Echec(u"Outils SQL : aucune connexion au serveur."_s);
    if (!BaseClient::NomBaseValide(NomBase))
        return Echec(u"Nom de base invalide : %1"_s.arg(NomBase));
    if (!BaseAutorisee(NomBase))
        return false;
    try {
        FConnexion->Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(NomBase)));
        return true;
    } catch (const std::exception &e) {
        return Echec(u"Suppression de la base %1 impossible."_s.arg(NomBase), QString::fromUtf8(e.what()));
    }
}
