#include "suite/client/OutilsSql.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "dal/CodeDossier.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/LecteurDump.h"
#include "suite/client/MajStructureBase.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/PaieClient.h"
#include "suite/client/TraceClient.h"
#include "suite/client/VerrousServeur.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mysqld_error.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What the tool leaves behind when its process is killed carries these names, so that the next start
// removes its own leftovers and nothing else: the bases of a restore "<base>_qelrst_<12 hex>" (the
// restored copy) and "<base>_qelanc_<12 hex>" (the replaced tables), while the restoring session holds
// the server lock "qel_outils_sql_<12 hex>". Earlier versions also left option files
// "outils-sql-<pid>-<16 hex>.cnf" in the private folder, which held a password for the client programs.
const QString PrefixeOptions = u"outils-sql-"_s;
const QString MarqueRestauree = u"_qelrst_"_s;
const QString MarqueAncienne = u"_qelanc_"_s;
const QString PrefixeVerrou = u"qel_outils_sql_"_s;
// The dossier's restore lock, held for the program that restores it or completes a restore (a name of
// VerrousServeur: no collaborator's account can take it first).
const QString PrefixeVerrouRestauration = u"qel_restauration_"_s;
// The account of an earlier version's restore client: "qelrst_<12 hex>", the suffix of its working bases.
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

// Whether the program whose call the calling thread serves is still there (set by the service).
bool (*AppelantPresent)() = nullptr;

// The slice of a swap's wait for the sessions reading the bases, in seconds: a swap that a dead
// program left waiting goes through no later than that.
constexpr int TrancheBasculement = 1;

bool ProcessusVivant(qint64 Pid)
{
    return Pid > 0 && (::kill(pid_t(Pid), 0) == 0 || errno == EPERM);
}

} // namespace

void TOutilsSql::DefinirAppelant(bool (*Present)())
{
    AppelantPresent = Present;
}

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
            FCodeCollaborateur = code;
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
            FServeurDuCompte = Serveur.trimmed().compare(systeme.Serveur.trimmed(), Qt::CaseInsensitive) == 0;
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
    FermerVerrou();
    if (std::exchange(FCompteSurLeFil, false))
        --ConnectesDuFil;
    FConnexion.reset();
    FSession.reset();
    FCodeCollaborateur.clear();
    FCompte = {};
    FServeurDuCompte = false;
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

void TOutilsSql::NettoyerRestes()
{
    // Option files of earlier versions' processes that are gone.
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

namespace {

// The table a restore loads beside a dossier's payroll base (what the supervisor base is still owed):
// made by the restore itself from its own definition. A backup taken while it waited holds it too: its
// rows are an older restore's, skipped.
const QString TableEnAttente = u"QEL_RESTAU_AVANCEMENT"_s;

// A collaborator's restore running in this process (the service serves each program's connection on a
// thread of its own), by the component base and his code: one at a time, so that his connections
// cannot add up what each restore holds.
class TRestaurationDuCollaborateur
{
public:
    static std::optional<TRestaurationDuCollaborateur> Prendre(const QString &Base, const QString &Code)
    {
        QString cle = Base.toLower() + u'/' + Code.toUpper();
        const QMutexLocker verrou(&Verrou());
        if (EnCours().contains(cle))
            return std::nullopt;
        EnCours().insert(cle);
        return TRestaurationDuCollaborateur(std::move(cle));
    }
    TRestaurationDuCollaborateur(TRestaurationDuCollaborateur &&Autre) noexcept
        : FCle(std::exchange(Autre.FCle, {}))
    {}
    TRestaurationDuCollaborateur(const TRestaurationDuCollaborateur &) = delete;
    TRestaurationDuCollaborateur &operator=(const TRestaurationDuCollaborateur &) = delete;
    TRestaurationDuCollaborateur &operator=(TRestaurationDuCollaborateur &&) = delete;
    ~TRestaurationDuCollaborateur()
    {
        if (FCle.isEmpty())
            return;
        const QMutexLocker verrou(&Verrou());
        EnCours().remove(FCle);
    }

private:
    explicit TRestaurationDuCollaborateur(QString Cle)
        : FCle(std::move(Cle))
    {}
    static QMutex &Verrou()
    {
        static QMutex verrou;
        return verrou;
    }
    static QSet<QString> &EnCours()
    {
        static QSet<QString> enCours;
        return enCours;
    }
    QString FCle;
};

// The installation's structure of a dossier's base, by the base's name.
struct TStructureDossier
{
    TypeBdd Type = tbInconnu;
    TStructureBase Structure;
    QString Texte;
};

TypeBdd TypeDeLaBase(const QString &Base)
{
    for (const auto &[prefixe, type] : {std::pair{u"paie_"_s, tbPaie}, std::pair{u"dsn_"_s, tbDsn}})
        if (Base.startsWith(prefixe, Qt::CaseInsensitive) && CodeDossier::Valide(Base.mid(prefixe.size())))
            return type;
    return tbInconnu;
}

// The structure of a dossier's base (TypeDeLaBase known) in the installation's common folder Commun.
std::shared_ptr<TStructureDossier> StructureDossier(const QString &Commun, const QString &Base)
{
    if (Commun.trimmed().isEmpty())
        throw Exception(u"Le répertoire commun n'est pas défini (paramètre %1 du composant)."_s.arg(
            TPaieClient::CleRepertoireCommun()));
    auto s = std::make_shared<TStructureDossier>();
    s->Type = TypeDeLaBase(Base);
    MajStructureBase::LireFichier(QDir(QDir(Commun).filePath(u"base"_s))
                                      .filePath(TQelTableVersionBase::GetNomFichier(s->Type, u".STRUCT"_s)),
                                  s->Structure, s->Texte);
    return s;
}

// The kind of a structure's column, as a dump's values are checked against it.
TGenreColonne GenreStructure(const TLigneStructure &Champ)
{
    static const QHash<QString, TGenreColonne> genres{
        {u"AUTOINC"_s, TGenreColonne::Entier},  {u"INTEGER"_s, TGenreColonne::Entier},
        {u"SMALLINT"_s, TGenreColonne::Entier}, {u"BIGINT"_s, TGenreColonne::Entier},
        {u"BOOLEAN"_s, TGenreColonne::Entier},  {u"FLOAT"_s, TGenreColonne::Reel},
        {u"DOUBLE"_s, TGenreColonne::Reel},     {u"DECIMAL"_s, TGenreColonne::Reel},
        {u"DATE"_s, TGenreColonne::Temps},      {u"DATETIME"_s, TGenreColonne::Temps},
        {u"TIMESTAMP"_s, TGenreColonne::Temps}, {u"VARCHAR"_s, TGenreColonne::Texte},
        {u"MEMO"_s, TGenreColonne::Texte},      {u"BLOB"_s, TGenreColonne::Octets},
    };
    return genres.value(Champ.Type, TGenreColonne::Texte);
}

// What a value of a structure's column may hold: a short text its size in characters (four bytes each
// at most), a memo or bytes as much as a dump's value holds.
TBorneColonne BorneStructure(const TLigneStructure &Champ)
{
    if (Champ.Type == u"VARCHAR"_s) {
        const qint64 taille = std::max(Champ.Taille.toLongLong(), qint64(0));
        return {4 * taille, taille};
    }
    return {};
}

// How a dump's table goes into a base made from the structure: the structure's table (empty: its rows
// are skipped) and, for each of the dump's columns in its order, the structure's column and what its
// values may hold.
struct TTableChargee
{
    QString Table;
    QStringList Colonnes;
    QList<TGenreColonne> Genres;
    QList<TBorneColonne> Bornes;
};

TTableChargee Correspondance(const TLecteurDump &Lecteur, const TStructureBase &Structure)
{
    const auto refuser = [&Lecteur](const QString &Raison) {
        // One arg call: a name from the dump holding "%1" keeps the line's number.
        throw Exception(u"%1 (ligne %2)"_s.arg(Raison, QString::number(Lecteur.NumeroLigne() - 1)));
    };
    TTableChargee chargee;
    const QString nom = Lecteur.NomTable();
    if (nom.compare(TableEnAttente, Qt::CaseInsensitive) == 0)
        return chargee;
    for (const QString &table : Structure.Tables())
        if (table.compare(nom, Qt::CaseInsensitive) == 0)
            chargee.Table = table;
    if (chargee.Table.isEmpty())
        refuser(u"Table %1 absente de la structure de la base"_s.arg(nom));
    const QList<TLigneStructure> champs = Structure.LignesChamps(chargee.Table);
    for (const TColonneDump &colonne : Lecteur.Colonnes()) {
        const auto champ = std::find_if(champs.cbegin(), champs.cend(), [&](const TLigneStructure &C) {
            return C.Champ.compare(colonne.Nom, Qt::CaseInsensitive) == 0;
        });
        if (champ == champs.cend())
            refuser(u"Colonne %1 de la table %2 absente de la structure de la base"_s.arg(colonne.Nom, nom));
        const TGenreColonne attendu = GenreStructure(*champ);
        // A whole number goes into a decimal column; nothing else changes kind.
        if (colonne.Genre != attendu &&
            !(colonne.Genre == TGenreColonne::Entier && attendu == TGenreColonne::Reel))
            refuser(u"Colonne %1 de la table %2 d'une autre sorte que dans la structure de la base"_s.arg(
                colonne.Nom, nom));
        chargee.Colonnes << champ->Champ;
        chargee.Genres << colonne.Genre;
        chargee.Bornes << BorneStructure(*champ);
    }
    return chargee;
}

// The rows of one INSERT sent at once, and the bytes of their values.
constexpr qsizetype kLignesParEnvoi = 200;
constexpr qsizetype kParametresMax = 60000;
constexpr qsizetype kOctetsParEnvoi = 4 * 1024 * 1024;

// The bytes of a statement of Parametres bound values holding Octets bytes, as the server receives it:
// each value's type and length besides its bytes, and the statement's own.
qint64 TailleEnvoi(qint64 Parametres, qint64 Octets)
{
    return Octets + 16 * Parametres + 4096;
}

// The most one statement may send to the server (its max_allowed_packet), which bounds a dump's rows.
qint64 PaquetServeur(TMariaDBConnexion &Connexion)
{
    TMariaDBResultat r(Connexion, u"SELECT @@max_allowed_packet"_s, true);
    const qint64 paquet = r.Suivant() ? r.Texte(0).toLongLong() : 0;
    while (r.Suivant()) {
    }
    if (paquet <= 0)
        throw Exception(u"Taille maximale des instructions du serveur (max_allowed_packet) illisible."_s);
    return paquet;
}

// Reads the whole dump against the structure; with a connection, loads its rows into Base (its tables
// made from the structure) as bound values. Each value is bounded by its column, each row by what one
// statement may send to the server (Paquet, its max_allowed_packet). Raises, naming the line, on
// anything the reader or the structure refuses.
void LireDump(const QString &Fichier, const TStructureBase &Structure, qint64 Paquet,
              TMariaDBConnexion *Connexion, const QString &Base)
{
    TLecteurDump lecteur(Fichier);
    TTableChargee table;
    QHash<qsizetype, std::shared_ptr<TMariaDBCommande>> commandes;
    QVariantList valeurs;
    qsizetype lignes = 0, octets = 0, lignesParEnvoi = kLignesParEnvoi;
    qsizetype tablesDeLaStructure = 0;
    const auto envoyer = [&] {
        if (lignes == 0)
            return;
        std::shared_ptr<TMariaDBCommande> &commande = commandes[lignes];
        if (!commande) {
            QStringList colonnes;
            for (const QString &c : std::as_const(table.Colonnes))
                colonnes << TMariaDBConnexion::Identifiant(c);
            const QString ligne = u"("_s + QStringList(colonnes.size(), u"?"_s).join(u", "_s) + u")"_s;
            commande = std::make_shared<TMariaDBCommande>(
                *Connexion,
                u"INSERT INTO %1.%2 (%3) VALUES %4"_s.arg(
                    TMariaDBConnexion::Identifiant(Base), TMariaDBConnexion::Identifiant(table.Table),
                    colonnes.join(u", "_s), QStringList(lignes, ligne).join(u", "_s)));
        }
        commande->Executer(valeurs);
        valeurs.clear();
        lignes = 0;
        octets = 0;
    };
    for (;;) {
        const TLecteurDump::TElement element = lecteur.Suivant();
        if (element == TLecteurDump::Fin) {
            // Every backup of a dossier's base holds its tables: one that holds none of them would
            // leave the base empty.
            if (tablesDeLaStructure == 0)
                throw Exception(u"Sauvegarde sans aucune table de la structure de la base (ligne %1)"_s.arg(
                    lecteur.NumeroLigne() - 1));
            break;
        }
        if (element == TLecteurDump::Table) {
            if (Connexion)
                envoyer();
            table = Correspondance(lecteur, Structure);
            tablesDeLaStructure += table.Table.isEmpty() ? 0 : 1;
            // A row must fit one statement on its own: beyond, the server would refuse it only once
            // the working base is made.
            lecteur.Borner(table.Bornes, Paquet - TailleEnvoi(lecteur.Colonnes().size(), 0));
            commandes.clear();
            lignesParEnvoi = qMax<qsizetype>(
                1, qMin(kLignesParEnvoi, kParametresMax / qMax<qsizetype>(1, table.Colonnes.size())));
            continue;
        }
        if (!Connexion || table.Table.isEmpty())
            continue;
        const QList<TValeurDump> &ligne = lecteur.Valeurs();
        qint64 taille = 0;
        for (const TValeurDump &v : ligne)
            taille += v.Octets.size();
        // The rows gathered so far go first when this one would take their statement past the bounds.
        if (lignes > 0 && (octets + taille > kOctetsParEnvoi ||
                           TailleEnvoi((lignes + 1) * table.Colonnes.size(), octets + taille) > Paquet))
            envoyer();
        octets += taille;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            const TValeurDump &v = ligne.at(i);
            if (v.Nulle)
                valeurs << QVariant();
            else if (table.Genres.at(i) == TGenreColonne::Octets)
                valeurs << v.Octets;
            else if (table.Genres.at(i) == TGenreColonne::Texte)
                valeurs << QString::fromUtf8(v.Octets);
            else
                valeurs << QString::fromLatin1(v.Octets);
        }
        if (++lignes >= lignesParEnvoi)
            envoyer();
    }
    if (Connexion)
        envoyer();
}

} // namespace

QString TOutilsSql::RepertoireCommun()
{
    if (FSession)
        return FSession->AdresseServeur(TPaieClient::CleRepertoireCommun());
    // The installation's tools: the component's base their account file names.
    if (FCompte.Base.isEmpty())
        throw Exception(u"Le fichier du compte système ne nomme pas la base du composant : le répertoire "
                        "commun des fichiers de structure est inconnu."_s);
    // On the tools' own connection when it is to the installation's server: no other connection is made.
    std::unique_ptr<TMariaDBConnexion> autre;
    if (!FServeurDuCompte)
        autre = OuvrirBaseClient(FCompte, FCompte.Serveur, FCompte.Base);
    TMariaDBConnexion &cnx = autre ? *autre : *FConnexion;
    TMariaDBResultat r(
        cnx,
        u"SELECT SRV_ADRESSE FROM %1.SERVEUR WHERE SRV_CLE = %2"_s.arg(
            TMariaDBConnexion::Identifiant(FCompte.Base), cnx.Litteral(TPaieClient::CleRepertoireCommun())),
        true);
    return r.Suivant() ? r.Texte(0) : QString();
}

void TOutilsSql::EcrireDump(const QString &NomBase, const QString &Fichier, bool Gzip)
{
    TMariaDBConnexion &cnx = *FConnexion;
    // The rows of every table as of one moment, without locking anyone out; dates of TIMESTAMP columns
    // in UTC, as the dump's set-up lines say.
    QString fuseau;
    {
        TMariaDBResultat r(cnx, u"SELECT @@SESSION.time_zone"_s, true);
        if (r.Suivant())
            fuseau = r.Texte(0);
    }
    cnx.Executer(u"SET SESSION time_zone = '+00:00'"_s);
    cnx.Executer(u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"_s);
    cnx.Executer(u"START TRANSACTION WITH CONSISTENT SNAPSHOT"_s);
    const auto fin = qScopeGuard([&cnx, &fuseau] {
        try {
            cnx.Annuler();
            if (!fuseau.isEmpty())
                cnx.Executer(u"SET SESSION time_zone = %1"_s.arg(cnx.Litteral(fuseau)));
        } catch (...) {
        }
    });
    QStringList tables;
    {
        TMariaDBResultat r(cnx,
                           u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                           "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"_s.arg(cnx.Litteral(NomBase)),
                           true);
        while (r.Suivant())
            tables << r.Texte(0);
    }
    TEcrivainDump ecrivain(Fichier, NomBase, tables, Gzip);
    for (const QString &table : std::as_const(tables)) {
        const QString nom =
            TMariaDBConnexion::Identifiant(NomBase) + u'.' + TMariaDBConnexion::Identifiant(table);
        QString definition;
        {
            TMariaDBResultat r(cnx, u"SHOW CREATE TABLE %1"_s.arg(nom), true);
            if (r.Suivant())
                definition = r.Texte(1);
        }
        TMariaDBResultat lignes(cnx, u"SELECT * FROM %1"_s.arg(nom));
        QList<bool> nombres;
        for (int i = 0; i < lignes.NbColonnes(); ++i) {
            const TMariaDBColonne &c = lignes.Colonne(i);
            // A bit column is written as bits, which no backup of ours holds.
            constexpr int TypeBit = 16;
            if (c.TypeServeur == TypeBit)
                throw Exception(
                    u"Colonne %1 de la table %2 d'un type que la sauvegarde n'écrit pas"_s.arg(c.Nom, table));
            nombres << (c.Type == ftSmallint || c.Type == ftInteger || c.Type == ftLargeint ||
                        c.Type == ftFloat);
        }
        ecrivain.Table(table, definition, nombres);
        QList<TValeurDump> valeurs(lignes.NbColonnes());
        while (lignes.Suivant()) {
            for (int i = 0; i < lignes.NbColonnes(); ++i) {
                valeurs[i].Nulle = lignes.EstNull(i);
                valeurs[i].Octets = lignes.Brut(i);
            }
            ecrivain.Ligne(valeurs);
        }
    }
    ecrivain.Terminer();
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
    QFile::remove(partiel);
    // The structure a dossier's base is restored from, to read the dump back against.
    std::shared_ptr<TStructureDossier> structure;
    try {
        // Nothing but tables and rows is written: a base holding code objects is no dossier's.
        ComptesCollaborateurs::ControlerBases(*FConnexion, {NomBase}, u"La base %1"_s.arg(NomBase));
        if (TypeDeLaBase(NomBase) != tbInconnu)
            structure = StructureDossier(RepertoireCommun(), NomBase);
        // The temporary name says nothing of the compression: the final one does.
        EcrireDump(NomBase, partiel, chemin.endsWith(u".gz"_s));
        if (!structure) {
            // What the restore will read: a base it could not read back fails its backup now.
            TLecteurDump relecture(partiel);
            while (relecture.Suivant() != TLecteurDump::Fin) {
            }
        }
    } catch (const std::exception &e) {
        QFile::remove(partiel);
        return Echec(u"Sauvegarde de la base %1 impossible."_s.arg(NomBase), QString::fromUtf8(e.what()));
    }
    // A dossier's base is read back as its restore reads it, against the installation's structure: a
    // table or a column the structure lacks would have every restore refuse the archive, so the backup
    // fails now and says which.
    if (structure)
        try {
            LireDump(partiel, structure->Structure, PaquetServeur(*FConnexion), nullptr, {});
        } catch (const std::exception &e) {
            QFile::remove(partiel);
            return Echec(
                u"Sauvegarde de la base %1 refusée : aucune restauration ne l'accepterait."_s.arg(NomBase),
                QString::fromUtf8(e.what()));
        }
    // The file appears under its name only once complete.
    QFile::remove(chemin);
    if (!QFile::rename(partiel, chemin)) {
        QFile::remove(partiel);
        return Echec(u"Sauvegarde de la base %1 : fichier %2 impossible à écrire."_s.arg(NomBase, chemin));
    }
    // A success answers no error: the caller reads errmsg after a failure only, and a refusal of an
    // earlier call must not read as this one's.
    FErrMsg.clear();
    FErrMsgComplet.clear();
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

bool TOutilsSql::RestaureBases(const QList<QPair<QString, QString>> &FichiersBases,
                               const TCibleDossier &Cible)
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
        if (TypeDeLaBase(base) == tbInconnu)
            return Echec(u"Restauration dans %1 refusée : seules les bases d'un dossier (paie_<code>, "
                         "dsn_<code>) se restaurent."_s.arg(base));
        if (!QFileInfo(fichier).isFile())
            return Echec(u"Fichier de sauvegarde introuvable : %1"_s.arg(fichier));
        noms << base;
    }
    const QString cibles = noms.join(u", "_s);
    static const QRegularExpression hexa(u"^(?:[0-9a-fA-F]{2})*$"_s);
    bool adresseLue = false;
    const qint64 adresse = Cible.Adresse.toLongLong(&adresseLue);
    if (!Cible.Adresse.isEmpty() &&
        (!adresseLue || !CodeDossier::Valide(Cible.CodeArchive) || !hexa.match(Cible.Avancement).hasMatch()))
        return Echec(u"Restauration dans %1 refusée : dossier cible invalide."_s.arg(cibles));
    bool sessionLue = false;
    const qint64 sessionVerrou = Cible.Connexion.toLongLong(&sessionLue);
    if (!Cible.Connexion.isEmpty() && (!sessionLue || sessionVerrou <= 0))
        return Echec(
            u"Restauration dans %1 refusée : session du verrou de restauration invalide."_s.arg(cibles));
    // The progress rows owed are written by the next program that opens the dossier, under this
    // address: a collaborator's restore owes them to the dossier it restores, never to another one.
    if (FSession && !Cible.Adresse.isEmpty()) {
        const QString code = noms.first().mid(noms.first().indexOf(u'_') + 1);
        std::optional<TEnregistrementClient> dossier;
        try {
            dossier = FSession->Dossier(code);
        } catch (const std::exception &e) {
            return Echec(u"Dossier %1 illisible."_s.arg(code), QString::fromUtf8(e.what()));
        }
        if (!dossier || dossier->value(u"DOS_ADRID"_s).toLongLong() != adresse)
            return Echec(
                u"Restauration dans %1 refusée : l'adresse cible n'est pas celle du dossier %2."_s.arg(cibles,
                                                                                                       code));
    }
    // A collaborator's restores run one at a time, whatever connections his programs hold.
    const std::optional<TRestaurationDuCollaborateur> seule =
        FCodeCollaborateur.isEmpty()
            ? std::nullopt
            : TRestaurationDuCollaborateur::Prendre(FSession->Base(), FCodeCollaborateur);
    if (!FCodeCollaborateur.isEmpty() && !seule)
        return Echec(u"Restauration dans %1 refusée : une autre restauration du collaborateur %2 est en "
                     "cours."_s.arg(cibles, FCodeCollaborateur));
    // A restore that brings no payroll base swaps the progress rows it owes into the dossier's one, so
    // that they are found where a whole restore leaves them.
    const QString paieSansRestauration = !Cible.Adresse.isEmpty() && TypeDeLaBase(noms.first()) == tbDsn
                                             ? u"paie_"_s + noms.first().mid(noms.first().indexOf(u'_') + 1)
                                             : QString();
    if (!paieSansRestauration.isEmpty() && !BaseAutorisee(paieSansRestauration))
        return false;

    // The structures of the installation, then every dump read whole against its structure: nothing is
    // made on the server before all have passed. No row may hold more than the server takes in one
    // statement.
    QList<std::shared_ptr<TStructureDossier>> structures;
    qint64 paquet = 0;
    try {
        paquet = PaquetServeur(*FConnexion);
        const QString commun = RepertoireCommun();
        for (const QString &base : std::as_const(noms))
            structures << StructureDossier(commun, base);
    } catch (const std::exception &e) {
        return Echec(u"Restauration dans %1 impossible."_s.arg(cibles), QString::fromUtf8(e.what()));
    }
    for (qsizetype i = 0; i < FichiersBases.size(); ++i) {
        try {
            LireDump(FichiersBases.at(i).first, structures.at(i)->Structure, paquet, nullptr, {});
        } catch (const std::exception &e) {
            return Echec(u"Restauration dans %1 refusée : le fichier n'est pas une sauvegarde que le "
                         "programme sait lire ; les bases existantes sont conservées."_s.arg(cibles),
                         QFileInfo(FichiersBases.at(i).first).fileName() + u" : "_s +
                             QString::fromUtf8(e.what()));
        }
    }
    // A server that follows a table's symbolic links lets whoever may change a table's files reach any
    // file of the server's system account: no restore goes there.
    try {
        TMariaDBResultat r(*FConnexion, u"SELECT @@have_symlink"_s, true);
        if (!r.Suivant() || r.Texte(0).compare(u"YES"_s, Qt::CaseInsensitive) == 0)
            return Echec(u"Restauration dans %1 refusée : le serveur %2 suit les liens symboliques des "
                         "tables (have_symlink = YES). Démarrez-le avec l'option --skip-symbolic-links (ou "
                         "« symbolic-links = 0 » dans la section [mariadbd] de sa configuration), puis "
                         "recommencez ; les bases existantes sont conservées."_s.arg(cibles, FHote));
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
    // The working bases go on every way out, a success, a failed load or a failed swap alike (after
    // a swap the new one is empty and the old one holds the replaced tables).
    const auto sansBases = qScopeGuard(nettoyer);
    // The restore's session: no table created with a folder of its own, a zero loaded as a zero into
    // a counter; the tools' mode again afterwards.
    const auto modeOrdinaire = qScopeGuard([this] {
        try {
            FConnexion->Executer(
                u"SET SESSION sql_mode = %1"_s.arg(FConnexion->Litteral(TMariaDBConnexion::ModeSQL())));
        } catch (...) {
        }
    });
    // Every base is loaded into a new one before any existing base is touched.
    for (qsizetype i = 0; i < FichiersBases.size(); ++i) {
        const QString &fichier = FichiersBases.at(i).first;
        const QString &base = noms.at(i);
        const TStructureDossier &s = *structures.at(i);
        const QString travail = nouvelle(base);
        try {
            FConnexion->Executer(u"SET SESSION sql_mode = %1"_s.arg(FConnexion->Litteral(
                TMariaDBConnexion::ModeSQL() + u",NO_AUTO_VALUE_ON_ZERO,NO_DIR_IN_CREATE"_s)));
            FConnexion->Executer(
                u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(TMariaDBConnexion::Identifiant(travail)));
            FConnexion->ChangerBase(travail);
            for (const QString &instruction : BaseClient::InstructionsCreation(s.Structure))
                FConnexion->Executer(instruction);
            FConnexion->DebutTransaction();
            LireDump(fichier, s.Structure, paquet, FConnexion.get(), travail);
            if (i == 0 && !Cible.Adresse.isEmpty() && s.Type == tbPaie) {
                const QString code = base.mid(base.indexOf(u'_') + 1);
                TMariaDBCommande(
                    *FConnexion,
                    u"UPDATE ETABLISSEMENT SET ADR_ID = ?, ETAB_MATRICULE = IF(BINARY ETAB_MATRICULE "
                    "= BINARY ?, ?, ETAB_MATRICULE) WHERE ETAB_B_ENTREPRISE = TRUE"_s)
                    .Executer({adresse, Cible.CodeArchive, code});
                FConnexion->Executer(
                    u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES "
                    "('BLOQUE_ACCES_RESTAU', '1') ON DUPLICATE KEY UPDATE PD_VALEUR = '1'"_s);
            }
            FConnexion->Valider();
            if (i == 0 && !Cible.Adresse.isEmpty()) {
                FConnexion->Executer(u"CREATE TABLE %1 (ADR_ID BIGINT NOT NULL, LIGNES LONGTEXT NOT NULL) "
                                     "CHARACTER SET utf8mb4"_s.arg(TableEnAttente));
                TMariaDBCommande(*FConnexion,
                                 u"INSERT INTO %1 (ADR_ID, LIGNES) VALUES (?, ?)"_s.arg(TableEnAttente))
                    .Executer({adresse, Cible.Avancement.toLower()});
            }
            // The archive's rows may be of an older structure: the base now holds the structure's.
            MajStructureBase::EnregistrerVersion(*FConnexion, travail, s.Structure, s.Type, s.Texte);
        } catch (const std::exception &e) {
            if (FConnexion->TransactionEnCours())
                FConnexion->Annuler();
            return Echec(
                u"Restauration dans %1 impossible : les bases existantes sont conservées."_s.arg(cibles),
                QFileInfo(fichier).fileName() + u" : "_s + QString::fromUtf8(e.what()));
        }
    }
    // The restore lock, taken for the program by these tools' process (VerrouRestauration), is what keeps
    // other programs out of the dossier while its bases change: its session may have ended during the
    // load (a cut link, the server ending it), so the swap checks, right before each attempt, that the
    // session the program named still holds it, and holds it for this caller. The lock's name comes
    // from the base checked above, never from the caller.
    const QString codeDossier = noms.first().mid(noms.first().indexOf(u'_') + 1);
    bool verrouPerdu = false;
    const auto garde = [&] {
        if (Cible.Connexion.isEmpty())
            return;
        const QString nom =
            VerrousServeur::Nom(*FConnexion, PrefixeVerrouRestauration, codeDossier.toLower());
        TMariaDBResultat r(*FConnexion, u"SELECT IS_USED_LOCK(%1)"_s.arg(FConnexion->Litteral(nom)), true);
        const bool tenu = r.Suivant() && !r.EstNull(0) && r.Texte(0).toLongLong() == sessionVerrou &&
                          VerrousServeur::SessionDe(*FConnexion, sessionVerrou, FCodeCollaborateur);
        while (r.Suivant()) {
        }
        if (!tenu) {
            verrouPerdu = true;
            throw Exception(MessageVerrouPerdu(codeDossier));
        }
    };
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
            for (const QString &table : Tables(nouvelle(base))) {
                const bool enAttente = !paieSansRestauration.isEmpty() && base == noms.first() &&
                                       table.compare(TableEnAttente, Qt::CaseInsensitive) == 0;
                renommages << nom(nouvelle(base), table) + u" TO "_s +
                                  nom(enAttente ? paieSansRestauration : base, table);
            }
        }
        if (!paieSansRestauration.isEmpty())
            // What an earlier restore left there (emptied, where the account could not drop it) goes
            // with the replaced DSN tables.
            for (const QString &table : Tables(paieSansRestauration))
                if (table.compare(TableEnAttente, Qt::CaseInsensitive) == 0)
                    renommages.prepend(nom(paieSansRestauration, table) + u" TO "_s +
                                       nom(ancienne(noms.first()), TableEnAttente + u"_PAIE"_s));
        if (!renommages.isEmpty() && !Basculer(u"RENAME TABLE "_s + renommages.join(u", "_s), garde))
            return Echec(u"Restauration dans %1 abandonnée : le programme qui l'a demandée s'est arrêté ; "
                         "les bases existantes sont conservées."_s.arg(cibles));
    } catch (const std::exception &e) {
        if (verrouPerdu)
            return Echec(MessageVerrouPerdu(codeDossier));
        return Echec(u"Restauration dans %1 impossible : les bases existantes sont conservées."_s.arg(cibles),
                     QString::fromUtf8(e.what()));
    }
    return true;
}

bool TOutilsSql::CodeAutorise(const QString &CodeDossier)
{
    if (!FConnexion)
        return Echec(u"Outils SQL : aucune connexion au serveur."_s);
    if (!CodeDossier::Valide(CodeDossier))
        return Echec(u"Code de dossier invalide : %1"_s.arg(CodeDossier));
    return BaseAutorisee(u"paie_"_s + CodeDossier);
}

void TOutilsSql::FermerVerrou()
{
    FDetention.reset();
    FSessionVerrou.reset();
    FCodeVerrou.clear();
    FNomVerrou.clear();
}

QString TOutilsSql::VerrouRestauration(const QString &CodeDossier, int Attente)
{
    FErrMsg.clear();
    FErrMsgComplet.clear();
    if (!CodeAutorise(CodeDossier))
        return {};
    try {
        if (FSessionVerrou) {
            if (FCodeVerrou.compare(CodeDossier, Qt::CaseInsensitive) != 0) {
                Echec(
                    u"Verrou de restauration du dossier %1 refusé : ces outils tiennent celui du dossier %2."_s
                        .arg(CodeDossier, FCodeVerrou));
                return {};
            }
            // Asked again: still this session's, or lost with it (the server ended it).
            QString tenu;
            {
                TMariaDBResultat r(*FConnexion,
                                   u"SELECT IS_USED_LOCK(%1)"_s.arg(FConnexion->Litteral(FNomVerrou)), true);
                if (r.Suivant() && !r.EstNull(0))
                    tenu = r.Texte(0);
                while (r.Suivant()) {
                }
            }
            if (!tenu.isEmpty() && tenu.toULongLong() == FSessionVerrou->IdSession())
                return tenu;
            FermerVerrou();
            Echec(MessageVerrouPerdu(CodeDossier));
            return {};
        }
        TMariaDBParametres parametres = FConnexion->Parametres();
        parametres.Base.clear();
        auto session = std::make_unique<TMariaDBConnexion>();
        session->Connecter(parametres);
        const QString nom = VerrousServeur::Nom(*session, PrefixeVerrouRestauration, CodeDossier.toLower());
        auto detention = std::make_unique<VerrousServeur::TDetention>(
            *session,
            FSession ? VerrousServeur::Collaborateur(FSession->Collaborateur())
                     : u"les outils de l'installation"_s,
            FCodeCollaborateur);
        QString pris;
        {
            TMariaDBResultat r(
                *session,
                u"SELECT GET_LOCK(%1, %2)"_s.arg(session->Litteral(nom)).arg(qBound(0, Attente, 30)), true);
            if (r.Suivant() && !r.EstNull(0))
                pris = r.Texte(0);
            while (r.Suivant()) {
            }
        }
        if (pris == u"1"_s) {
            FSessionVerrou = std::move(session);
            FDetention = std::move(detention);
            FCodeVerrou = CodeDossier;
            FNomVerrou = nom;
            return QString::number(FSessionVerrou->IdSession());
        }
        detention.reset();
        const QString qui = VerrousServeur::Detenteur(*FConnexion, nom);
        Echec(u"Une restauration du dossier %1 est déjà en cours%2."_s.arg(
            CodeDossier, qui.isEmpty() ? QString() : u", menée par "_s + qui));
        return {};
    } catch (const std::exception &e) {
        Echec(u"Verrou de restauration du dossier %1 impossible."_s.arg(CodeDossier),
              QString::fromUtf8(e.what()));
        return {};
    }
}

bool TOutilsSql::RendVerrouRestauration(const QString &CodeDossier)
{
    FErrMsg.clear();
    FErrMsgComplet.clear();
    if (!FSessionVerrou || FCodeVerrou.compare(CodeDossier, Qt::CaseInsensitive) != 0)
        return false;
    bool rendu = false;
    try {
        TMariaDBResultat r(*FSessionVerrou,
                           u"SELECT RELEASE_LOCK(%1)"_s.arg(FSessionVerrou->Litteral(FNomVerrou)), true);
        rendu = r.Suivant() && !r.EstNull(0) && r.Texte(0) == u"1"_s;
        while (r.Suivant()) {
        }
    } catch (const std::exception &) {
        // A session that is gone holds nothing more.
    }
    FermerVerrou();
    return rendu;
}

QString TOutilsSql::DetenteurRestauration(const QString &CodeDossier)
{
    FErrMsg.clear();
    FErrMsgComplet.clear();
    if (!CodeAutorise(CodeDossier))
        return {};
    try {
        return VerrousServeur::Detenteur(
            *FConnexion, VerrousServeur::Nom(*FConnexion, PrefixeVerrouRestauration, CodeDossier.toLower()));
    } catch (const std::exception &e) {
        Echec(u"Verrou de restauration du dossier %1 illisible."_s.arg(CodeDossier),
              QString::fromUtf8(e.what()));
        return {};
    }
}

QString TOutilsSql::MessageVerrouPerdu(const QString &CodeDossier)
{
    return u"Le verrou de restauration du dossier %1 a été perdu : les données du dossier n'ont pas été "
           "modifiées."_s.arg(CodeDossier);
}

bool TOutilsSql::Basculer(const QString &Renommage, const std::function<void()> &Garde)
{
    // The swap waits for the sessions that read the bases' tables as long as any statement of the tools
    // waits for a lock, but a slice at a time, and goes on waiting only while the program that asked
    // for it is there: a program killed during that wait must find its dossier as it was, not swapped
    // later by the session it left behind (the service's, or its own, which the server ends only once
    // its statement is over).
    const int delai = FConnexion->Parametres().DelaiVerrou;
    const auto delaiOrdinaire = qScopeGuard([this, delai] {
        try {
            FConnexion->Executer(u"SET SESSION lock_wait_timeout = %1"_s.arg(delai));
        } catch (...) {
        }
    });
    FConnexion->Executer(u"SET SESSION lock_wait_timeout = %1"_s.arg(TrancheBasculement));
    QElapsedTimer attente;
    attente.start();
    for (;;) {
        Garde();
        try {
            FConnexion->Executer(Renommage);
            return true;
        } catch (const EMariaDBError &e) {
            if (e.Code() != ER_LOCK_WAIT_TIMEOUT || attente.elapsed() >= qint64(delai) * 1000)
                throw;
        }
        if (AppelantPresent && !AppelantPresent())
            return false;
    }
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
