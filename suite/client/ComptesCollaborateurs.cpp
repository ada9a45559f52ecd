#include "suite/client/ComptesCollaborateurs.h"

#include "base/Exception.h"
#include "dal/CodeDossier.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/TraceClient.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace ComptesCollaborateurs {

namespace {

QString Base(const QString &BaseClient, const QString &Table)
{
    return TMariaDBConnexion::Identifiant(BaseClient) + u'.' + TMariaDBConnexion::Identifiant(Table);
}

QStringList Colonne(TMariaDBConnexion &Connexion, const QString &Sql)
{
    QStringList valeurs;
    TMariaDBResultat resultat(Connexion, Sql, true);
    while (resultat.Suivant())
        valeurs << resultat.Texte(0);
    return valeurs;
}

// A base name as a grant's pattern, where "_" and "%" would otherwise stand for any character and
// "paie_A1" would also open "paieXA1".
QString Motif(const QString &NomBase)
{
    QString motif = NomBase;
    motif.replace(u'\\', u"\\\\"_s).replace(u'_', u"\\_"_s).replace(u'%', u"\\%"_s);
    return motif;
}

// The hash the server keeps for a password (mysql_native_password), so that the clear password never
// travels in a statement that an error message could quote.
QString Empreinte(const QString &MotDePasse)
{
    const QByteArray un = QCryptographicHash::hash(MotDePasse.toUtf8(), QCryptographicHash::Sha1);
    return u"*"_s +
           QString::fromLatin1(QCryptographicHash::hash(un, QCryptographicHash::Sha1).toHex().toUpper());
}

QHash<QString, QString> LireMotsDePasse(const QString &Chemin)
{
    QHash<QString, QString> mots;
    if (!QFileInfo::exists(Chemin))
        return mots;
    const QByteArray contenu = CompteSysteme::LireFichierPrive(Chemin, u"Fichier des comptes"_s);
    for (const QString &ligne : QString::fromUtf8(contenu).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype egal = ligne.lastIndexOf(u'=');
        if (egal > 0)
            mots.insert(ligne.left(egal), ligne.mid(egal + 1).trimmed());
    }
    return mots;
}

std::mutex TourProcessus;
std::atomic<qint64> AttentesFichier{0};

} // namespace

qint64 AttentesVerrouFichier()
{
    return AttentesFichier.load();
}

QString MotDePasseCompte(const QString &Chemin, const QString &Compte)
{
    // The sessions of one process (the service's connections) take their turn here: the lock file is
    // between processes, and its wait polls, sleeping 100 ms, then 200, 400 and so on, so that two
    // hundred sign-ins at once waited seconds each and gave up after ten.
    const std::lock_guard tour(TourProcessus);
    QLockFile verrou(Chemin + u".verrou"_s);
    if (!verrou.tryLock(0)) {
        ++AttentesFichier;
        if (!verrou.tryLock(10000))
            throw Exception(CompteSysteme::NommerFichier(u"Fichier des comptes"_s, Chemin) +
                            u" : verrou non obtenu"_s);
    }
    QHash<QString, QString> mots = LireMotsDePasse(Chemin);
    const QString existant = mots.value(Compte);
    if (!existant.isEmpty())
        return existant;
    const QString nouveau = MotDePasseHache::JetonAleatoire().left(32);
    mots.insert(Compte, nouveau);
    QStringList noms = mots.keys();
    noms.sort();
    QByteArray texte;
    for (const QString &nom : std::as_const(noms))
        texte += (nom + u'=' + mots.value(nom) + u'\n').toUtf8();
    CompteSysteme::EcrireFichierPrive(Chemin, texte, u"fichier des comptes"_s);
    return nouveau;
}

namespace {

// Runs a statement whose text names a password's hash: a refusal keeps the server's code and drops
// the statement from the message.
void ExecuterSansTexte(TMariaDBConnexion &Connexion, const QString &Sql, const QString &Quoi)
{
    try {
        Connexion.Executer(Sql);
    } catch (const EMariaDBError &e) {
        throw Exception(u"%1 refusé par le serveur (erreur %2)"_s.arg(Quoi).arg(e.Code()));
    }
}

} // namespace

QStringList BasesCommunes()
{
    return {u"c_superviseur_paie"_s, u"c_paieqel"_s};
}

QString CheminMotsDePasse(const QString &CheminCompte)
{
    const QString voisin = QFileInfo(CheminCompte).absolutePath() + u"/QELVeyClient.comptes"_s;
    const QString choisi = qEnvironmentVariable("QEL_VEYCLIENT_COMPTES");
    if (choisi.isEmpty() || QFileInfo(choisi).absoluteFilePath() == QFileInfo(voisin).absoluteFilePath())
        return voisin;
    // The file moved to a folder the service may write (the account file's folder is read-only to
    // it): the one beside the account file is read once and copied there, never written again.
    if (!QFileInfo::exists(choisi) && QFileInfo::exists(voisin)) {
        QLockFile verrou(choisi + u".verrou"_s);
        if (!verrou.tryLock(10000))
            throw Exception(CompteSysteme::NommerFichier(u"Fichier des comptes"_s, choisi) +
                            u" : verrou non obtenu"_s);
        if (!QFileInfo::exists(choisi))
            CompteSysteme::EcrireFichierPrive(
                choisi, CompteSysteme::LireFichierPrive(voisin, u"Fichier des comptes"_s),
                u"fichier des comptes"_s);
    }
    return choisi;
}

QString NomCompte(const QString &BaseClient, const QString &Collaborateur)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(BaseClient.toLower().toUtf8(), QCryptographicHash::Sha256).toHex();
    return u"qel_"_s + Collaborateur + u'_' + QString::fromLatin1(empreinte.left(6));
}

QStringList RolesDroits(const QString &BaseClient, const QStringList &Bases)
{
    if (Bases.isEmpty())
        return {};
    const QByteArray empreinte =
        QCryptographicHash::hash(BaseClient.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(6);
    QStringList dossiers;
    for (const QString &base : Bases)
        if (!BasesCommunes().contains(base, Qt::CaseInsensitive))
            dossiers << base.toLower();
    dossiers.sort();
    const QByteArray ensemble =
        QCryptographicHash::hash(dossiers.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return {u"qel_droits_"_s + QString::fromLatin1(empreinte) + u'_' + QString::fromLatin1(ensemble),
            u"qel_communs_"_s + QString::fromLatin1(empreinte)};
}

QStringList BasesAutorisees(TMariaDBConnexion &Connexion, const QString &BaseClient,
                            const QString &Collaborateur)
{
    TMariaDBResultat collaborateur(
        Connexion,
        u"SELECT COL_B_BLOQUE FROM %1 WHERE COL_CODE = %2"_s.arg(Base(BaseClient, u"COLLABORATEUR"_s),
                                                                 Connexion.Litteral(Collaborateur)),
        true);
    if (!collaborateur.Suivant())
        throw Exception(u"Collaborateur %1 inconnu"_s.arg(Collaborateur));
    if (collaborateur.Valeur(0).toInt() != 0)
        return {};
    QStringList bases = BasesCommunes();
    const QStringList dossiers =
        Colonne(Connexion, u"SELECT O.DOS_CODE FROM %1 O JOIN %2 D ON D.DD_DOS_CODE = O.DOS_CODE "
                           "WHERE D.DD_COL_CODE = %3 ORDER BY O.DOS_CODE"_s.arg(
                               Base(BaseClient, u"DOSSIER"_s), Base(BaseClient, u"DROIT_DOSSIER"_s),
                               Connexion.Litteral(Collaborateur)));
    for (const QString &code : dossiers)
        if (CodeDossier::Valide(code))
            bases << u"paie_"_s + code << u"dsn_"_s + code;
    return bases;
}

namespace {

// The code as the base keeps it, whatever case the caller typed.
QString CodeConnu(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur)
{
    const QStringList codes =
        Colonne(Connexion, u"SELECT COL_CODE FROM %1 WHERE COL_CODE = %2"_s.arg(
                               Base(BaseClient, u"COLLABORATEUR"_s), Connexion.Litteral(Collaborateur)));
    if (codes.isEmpty())
        throw Exception(u"Collaborateur %1 inconnu"_s.arg(Collaborateur));
    return codes.first();
}

// The supervisor base's progress rows (AVANCEMENT_DOSSIER, one per dossier's address and period) and
// the table of the addresses each collaborator's account may write there (see GarderAvancement).
const QString TableAvancement = u"AVANCEMENT_DOSSIER"_s;
const QString TableDroitsAvancement = u"QEL_AVANCEMENT_DROIT"_s;

// What a dossier's bases give the account: their data only. Tables are created, changed and switched
// by the component with the system account (creation and upgrade, restore); a view, routine, trigger
// or event would run with the rights of whoever reads them.
const QStringList DroitsDossier{u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};
// What each table of the common bases gives it: data only.
const QStringList DroitsCommuns{u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};

// The grants an account must hold: per base pattern, and per table of the common bases ("base.table",
// lower case), each with its privileges.
struct TDroitsVoulus
{
    QHash<QString, QSet<QString>> Bases;
    QHash<QString, QSet<QString>> Tables;
};

TDroitsVoulus DroitsVoulus(TMariaDBConnexion &Connexion, const QStringList &Bases)
{
    // A server that folds names to lower case keeps its grants' patterns that way.
    const bool minuscules = Colonne(Connexion, u"SELECT @@lower_case_table_names"_s).value(0).toInt() != 0;
    const QSet<QString> donnees(DroitsDossier.cbegin(), DroitsDossier.cend());
    const QSet<QString> communs(DroitsCommuns.cbegin(), DroitsCommuns.cend());
    TDroitsVoulus voulus;
    QStringList basesCommunes;
    for (const QString &base : Bases) {
        if (BasesCommunes().contains(base, Qt::CaseInsensitive)) {
            basesCommunes << Connexion.Litteral(base);
            continue;
        }
        const QString motif = Motif(minuscules ? base.toLower() : base);
        voulus.Bases.insert(motif, donnees);
    }
    // The tables of the common bases as they stand: a table-level grant needs its table.
    if (!basesCommunes.isEmpty()) {
        TMariaDBResultat tables(
            Connexion,
            u"SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE "
            "TABLE_SCHEMA IN (%1) AND TABLE_TYPE = 'BASE TABLE'"_s.arg(basesCommunes.join(u", "_s)),
            true);
        while (tables.Suivant()) {
            // The table of who may write which progress rows is the service's alone.
            if (tables.Texte(0).compare(BasesCommunes().value(0), Qt::CaseInsensitive) == 0 &&
                tables.Texte(1).compare(TableDroitsAvancement, Qt::CaseInsensitive) == 0)
                continue;
            voulus.Tables.insert((tables.Texte(0) + u'.' + tables.Texte(1)).toLower(), communs);
        }
    }
    return voulus;
}

// The privilege a column of mysql.db names ("Create_tmp_table_priv": "CREATE TMP TABLE"), or an
// empty text for a column that names none.
QString DroitColonne(const QString &Colonne)
{
    if (!Colonne.endsWith(u"_priv"_s, Qt::CaseInsensitive))
        return {};
    return Colonne.chopped(5).toUpper().replace(u'_', u' ');
}

// Whether the entry (an account, "login"@"host", or a role, "name"@"") holds anything the wanted
// grants do not give: a global privilege, a role other than those wanted (or one it may pass on), a
// grant on a base, table, column or routine outside them, or the right to grant. Read from the
// privilege tables by the entry's user and host: the server's information_schema lists every
// account's grants at each read and keeps the rest waiting while it does (two hundred accounts of four
// hundred grants each made every sign-in of a busy morning wait on the others). The roles it holds go
// to RolesPresents.
bool Excedent(TMariaDBConnexion &Connexion, const QString &Login, const QString &Hote,
              const TDroitsVoulus &Voulus, TDroitsVoulus &Presents, const QStringList &RolesVoulus,
              QStringList &RolesPresents)
{
    const QString utilisateur =
        u"Host = %1 AND User = %2"_s.arg(Connexion.Litteral(Hote), Connexion.Litteral(Login));
    const auto compter = [&](const QString &Sql) { return Colonne(Connexion, Sql).value(0).toInt(); };
    if (compter(u"SELECT COUNT(*) FROM mysql.columns_priv WHERE "_s + utilisateur) > 0 ||
        compter(u"SELECT COUNT(*) FROM mysql.procs_priv WHERE "_s + utilisateur) > 0 ||
        compter(u"SELECT COUNT(*) FROM mysql.proxies_priv WHERE "_s + utilisateur) > 0)
        return true;
    bool excedent = false;
    {
        // The global privileges, one "Y" or "N" column each (the right to grant among them), of an
        // account or a role alike.
        TMariaDBResultat globaux(Connexion, u"SELECT * FROM mysql.user WHERE "_s + utilisateur, true);
        while (globaux.Suivant())
            for (int c = 0; c < globaux.NbColonnes(); ++c)
                if (!DroitColonne(globaux.Colonne(c).Nom).isEmpty() &&
                    globaux.Texte(c).compare(u"Y"_s, Qt::CaseInsensitive) == 0)
                    excedent = true;
    }
    {
        TMariaDBResultat roles(
            Connexion, u"SELECT Role, Admin_option FROM mysql.roles_mapping WHERE "_s + utilisateur, true);
        while (roles.Suivant()) {
            RolesPresents << roles.Texte(0);
            if (!RolesVoulus.contains(roles.Texte(0)) ||
                roles.Texte(1).compare(u"N"_s, Qt::CaseInsensitive) != 0)
                excedent = true;
        }
    }
    {
        // One row per base pattern, a "Y" or "N" column per privilege; any privilege other than the
        // data's four (the right to grant included) is beyond the rights, also one a newer server adds.
        TMariaDBResultat droits(Connexion, u"SELECT * FROM mysql.db WHERE "_s + utilisateur, true);
        const int base = droits.IndexColonne(u"Db"_s);
        while (droits.Suivant()) {
            const QString motif = droits.Texte(base);
            QSet<QString> &presents = Presents.Bases[motif];
            for (int c = 0; c < droits.NbColonnes(); ++c) {
                const QString droit = DroitColonne(droits.Colonne(c).Nom);
                if (droit.isEmpty() || droits.Texte(c).compare(u"Y"_s, Qt::CaseInsensitive) != 0)
                    continue;
                if (!Voulus.Bases.value(motif).contains(droit))
                    excedent = true;
                presents.insert(droit);
            }
        }
    }
    {
        // One row per table, its privileges a comma-separated set ("Select,Insert,Grant"); a column
        // privilege there means column grants, beyond the rights.
        TMariaDBResultat droits(
            Connexion,
            u"SELECT Db, Table_name, Table_priv, Column_priv FROM mysql.tables_priv WHERE "_s + utilisateur,
            true);
        while (droits.Suivant()) {
            const QString table = (droits.Texte(0) + u'.' + droits.Texte(1)).toLower();
            if (!droits.Texte(3).isEmpty())
                excedent = true;
            QSet<QString> &presents = Presents.Tables[table];
            for (const QString &droit : droits.Texte(2).toUpper().split(u',', Qt::SkipEmptyParts)) {
                if (!Voulus.Tables.value(table).contains(droit))
                    excedent = true;
                presents.insert(droit);
            }
        }
    }
    return excedent;
}

QString ListeDroits(const QSet<QString> &Droits)
{
    QStringList liste(Droits.cbegin(), Droits.cend());
    liste.sort();
    return liste.join(u", "_s);
}

enum class TEtatMotDePasse { Absent, Autre, EnPlace };
// The server's answer to the creation of an account that exists (ER_CANNOT_USER).
constexpr unsigned ErreurCompteExistant = 1396;

// Whether the entry exists and signs in with this password's hash alone, as the component set it
// (its own method, not expired), read without writing anything.
TEtatMotDePasse EtatMotDePasse(TMariaDBConnexion &Connexion, const QString &Login, const QString &Hote,
                               const QString &Empreinte)
{
    TMariaDBResultat entree(
        Connexion,
        u"SELECT plugin, authentication_string, password_expired FROM mysql.user "
        "WHERE Host = %1 AND User = %2"_s.arg(Connexion.Litteral(Hote), Connexion.Litteral(Login)),
        true);
    if (!entree.Suivant())
        return TEtatMotDePasse::Absent;
    const bool enPlace = entree.Texte(0) == u"mysql_native_password"_s && entree.Texte(1) == Empreinte &&
                         entree.Texte(2).compare(u"N"_s, Qt::CaseInsensitive) == 0;
    return enPlace ? TEtatMotDePasse::EnPlace : TEtatMotDePasse::Autre;
}

// Grants and revokes until the entry (an account, or a role with Hote empty) holds exactly these
// grants and roles, without the right to grant or to pass a role on: anything beyond them, at any
// level, takes every grant and role away first. False when the entry was already in step (nothing
// written).
bool AlignerDroits(TMariaDBConnexion &Connexion, const QString &Login, const QString &Hote,
                   const TDroitsVoulus &Voulus, const QStringList &Roles)
{
    // A role is named alone: "name"@"" would name an account of any host.
    const QString entree = Hote.isEmpty() ? TMariaDBConnexion::Identifiant(Login)
                                          : Connexion.Litteral(Login) + u'@' + Connexion.Litteral(Hote);
    TDroitsVoulus presents;
    QStringList rolesPresents;
    bool ecrit = false;
    if (Excedent(Connexion, Login, Hote, Voulus, presents, Roles, rolesPresents)) {
        for (const QString &role : std::as_const(rolesPresents))
            Connexion.Executer(u"REVOKE %1 FROM %2"_s.arg(TMariaDBConnexion::Identifiant(role), entree));
        if (!Hote.isEmpty())
            Connexion.Executer(u"SET DEFAULT ROLE NONE FOR "_s + entree);
        Connexion.Executer(u"REVOKE ALL PRIVILEGES, GRANT OPTION FROM "_s + entree);
        presents = {};
        rolesPresents.clear();
        ecrit = true;
    }
    for (const QString &role : Roles)
        if (!rolesPresents.contains(role)) {
            Connexion.Executer(u"GRANT %1 TO %2"_s.arg(TMariaDBConnexion::Identifiant(role), entree));
            ecrit = true;
        }
    for (auto it = Voulus.Bases.cbegin(); it != Voulus.Bases.cend(); ++it) {
        const QSet<QString> manquants = QSet<QString>(*it).subtract(presents.Bases.value(it.key()));
        if (manquants.isEmpty())
            continue;
        Connexion.Executer(u"GRANT %1 ON %2.* TO %3"_s.arg(ListeDroits(manquants),
                                                           TMariaDBConnexion::Identifiant(it.key()), entree));
        ecrit = true;
    }
    for (auto it = Voulus.Tables.cbegin(); it != Voulus.Tables.cend(); ++it) {
        const QSet<QString> manquants = QSet<QString>(*it).subtract(presents.Tables.value(it.key()));
        if (manquants.isEmpty())
            continue;
        const qsizetype point = it.key().indexOf(u'.');
        Connexion.Executer(u"GRANT %1 ON %2.%3 TO %4"_s.arg(
            ListeDroits(manquants), TMariaDBConnexion::Identifiant(it.key().left(point)),
            TMariaDBConnexion::Identifiant(it.key().mid(point + 1)), entree));
        ecrit = true;
    }
    return ecrit;
}

// The roles are made by this process's sessions one at a time, so that two hundred first sign-ins at
// once that find a role missing grant it once. Never a lock of the server: its named locks need no
// privilege, and a collaborator who held the one of a role would hold back the alignment that takes
// his rights away. Between processes (the administration command and the service) the statements
// stand on their own: a role is created only when missing and a grant given twice is given once.
std::mutex TourRoles;

// Brings a role of the component to exactly these grants and roles, creating it when missing: read
// first, and written only in the process's turn (TourRoles), where it is read again.
void AlignerRole(TMariaDBConnexion &Connexion, const QString &Role, const TDroitsVoulus &Voulus,
                 const QStringList &Roles)
{
    const auto existe = [&] {
        return !Colonne(Connexion, u"SELECT User FROM mysql.user WHERE Host = '' AND User = %1"_s.arg(
                                       Connexion.Litteral(Role)))
                    .isEmpty();
    };
    if (existe()) {
        TDroitsVoulus presents;
        QStringList roles;
        if (!Excedent(Connexion, Role, QString(), Voulus, presents, Roles, roles) &&
            roles.size() == Roles.size()) {
            bool complet = true;
            for (auto it = Voulus.Bases.cbegin(); complet && it != Voulus.Bases.cend(); ++it)
                complet = presents.Bases.value(it.key()).contains(*it);
            for (auto it = Voulus.Tables.cbegin(); complet && it != Voulus.Tables.cend(); ++it)
                complet = presents.Tables.value(it.key()).contains(*it);
            if (complet)
                return;
        }
    }
    const std::lock_guard tour(TourRoles);
    if (!existe())
        Connexion.Executer(u"CREATE ROLE IF NOT EXISTS "_s + TMariaDBConnexion::Identifiant(Role));
    AlignerDroits(Connexion, Role, QString(), Voulus, Roles);
}

// The supervisor base's progress rows belong each to a dossier, by its address. The server's grants reach a
// table, never its rows, and a collaborator's account writes that table (his program keeps his
// dossiers' progress): triggers refuse to his account a row of a dossier his rights do not give (an
// insert's new row, an update's old and new ones, a delete's old one). They read only a table of the
// supervisor base itself, QEL_AVANCEMENT_DROIT (account, address, or every address for the
// administration right), which the alignments keep in step with the rights: a trigger that read an
// installation's component base would make every write of the table fail, for every installation on
// the server, once that base is gone (the server opens every table a trigger reads before the
// statement). So the triggers are one set for all installations, the same text whoever makes them,
// run with the rights of a role of their own (a definer account could go with its installation), and a
// vanished installation leaves only rows of accounts that no longer exist.
//
// An account named as a collaborator's ("qel_...") that the table does not list reaches no row: his
// account is listed before his role opens the table (a first sign-in, or the first after an upgrade
// that brought the triggers) and taken out before, or with, the role that loses a right. The
// installation's own accounts (never named so) and every other reach every row, and every account
// reads them all (the cabinet's progress grid).
const QString RoleGardeAvancement = u"qel_garde_avancement"_s;

struct TDeclencheur
{
    QString Nom;
    QString Evenement;  // INSERT, UPDATE or DELETE
    QStringList Lignes; // the rows whose dossier must be one of the account's
};

const TDeclencheur Declencheurs[] = {
    {u"qel_avancement_ajout"_s, u"INSERT"_s, {u"NEW"_s}},
    {u"qel_avancement_modif"_s, u"UPDATE"_s, {u"OLD"_s, u"NEW"_s}},
    {u"qel_avancement_suppr"_s, u"DELETE"_s, {u"OLD"_s}},
};

// The trigger's body around its condition of refusal, as the server keeps it
// (information_schema.TRIGGERS), which the checks of the common bases compare with. The session's
// account is read with USER() (in a trigger, CURRENT_USER() is its definer), cut at its last "@" (a name
// may hold one, a host never does). The table it reads is named without its base: the trigger's own.
QString CorpsAutour(const QString &Refus)
{
    return u"BEGIN\n"
           "  DECLARE qel_compte VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT "
           "LEFT(USER(), CHAR_LENGTH(USER()) - CHAR_LENGTH(SUBSTRING_INDEX(USER(), '@', -1)) - 1);\n"
           "  IF LOWER(LEFT(qel_compte, 4)) = 'qel_' AND (%1) THEN\n"
           "    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Avancement refusé : le collaborateur n''a pas de "
           "droit sur ce dossier.';\n"
           "  END IF;\n"
           "END"_s.arg(Refus);
}

// Each row's rights are read by their whole key, the dossier's address first and every address only
// when that fails. Inside a write, the server reads a trigger's tables with shared locks, held until the
// writer's transaction ends, whatever its isolation: a read by whole key holds the row it finds and, when
// it finds none, the gap before the next row. The rows of an account lie between its two bounds
// (BornesAvancement), so whatever a collaborator's open transaction holds there is his own; a search by
// a part of the key, or by OR, held the gaps beyond, where other accounts' rows are written and which
// the clearing of gone accounts scanned.
QString CorpsDeclencheur(const TDeclencheur &Declencheur)
{
    QStringList refus;
    for (const QString &ligne : Declencheur.Lignes)
        refus
            << u"NOT ((COALESCE(%2.ADR_ID, 0) > 0 AND EXISTS (SELECT 1 FROM `%1` G WHERE G.AVD_COMPTE = "
               "qel_compte AND G.AVD_ADR_ID = %2.ADR_ID AND G.AVD_TOUS = 0)) OR EXISTS (SELECT 1 FROM `%1` G "
               "WHERE G.AVD_COMPTE = qel_compte AND G.AVD_ADR_ID = 0 AND G.AVD_TOUS = 1))"_s.arg(
                   TableDroitsAvancement, ligne);
    return CorpsAutour(refus.join(u" OR "_s));
}

// The body the earlier versions made, whose reads held the gaps around an account's rows: accepted by
// the checks as the installation's own, and replaced by the next alignment.
QString CorpsDeclencheurAnterieur(const TDeclencheur &Declencheur)
{
    QStringList refus;
    for (const QString &ligne : Declencheur.Lignes)
        refus << u"NOT EXISTS (SELECT 1 FROM `%1` G WHERE G.AVD_COMPTE = qel_compte AND "
                 "(G.AVD_TOUS = 1 OR G.AVD_ADR_ID = %2.ADR_ID))"_s.arg(TableDroitsAvancement, ligne);
    return CorpsAutour(refus.join(u" OR "_s));
}

// Whether a trigger of the common bases is one of those, exactly as the service makes them (or, unless
// Actuel, as an earlier version made them).
bool DeclencheurDeGarde(const QString &Schema, const QString &Nom, const QString &Table,
                        const QString &Moment, const QString &Evenement, const QString &Corps,
                        bool Actuel = false)
{
    if (Schema.compare(BasesCommunes().value(0), Qt::CaseInsensitive) != 0 ||
        Table.compare(TableAvancement, Qt::CaseInsensitive) != 0 ||
        Moment.compare(u"BEFORE"_s, Qt::CaseInsensitive) != 0)
        return false;
    for (const TDeclencheur &d : Declencheurs)
        if (Nom.compare(d.Nom, Qt::CaseInsensitive) == 0)
            return Evenement.compare(d.Evenement, Qt::CaseInsensitive) == 0 &&
                   (Corps == CorpsDeclencheur(d) || (!Actuel && Corps == CorpsDeclencheurAnterieur(d)));
    return false;
}

// The triggers of the common bases: schema, name, table, time, event, body, definer.
QList<QStringList> DeclencheursDe(TMariaDBConnexion &Connexion, const QString &Condition)
{
    QList<QStringList> declencheurs;
    TMariaDBResultat r(
        Connexion,
        u"SELECT TRIGGER_SCHEMA, TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, "
        "EVENT_MANIPULATION, ACTION_STATEMENT, DEFINER FROM information_schema.TRIGGERS WHERE "_s +
            Condition,
        true);
    while (r.Suivant())
        declencheurs.append(
            {r.Texte(0), r.Texte(1), r.Texte(2), r.Texte(3), r.Texte(4), r.Texte(5), r.Texte(6)});
    return declencheurs;
}

// The name the server gives a table of the supervisor base, or an empty text when it has none.
QString TableSuperviseur(TMariaDBConnexion &Connexion, const QString &Table)
{
    return Colonne(Connexion, u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                              "TABLE_NAME = %2 AND TABLE_TYPE = 'BASE TABLE'"_s.arg(
                                  Connexion.Litteral(BasesCommunes().value(0)), Connexion.Litteral(Table)))
        .value(0);
}

// Makes or puts right, when the supervisor base holds the progress table, the table of the accounts'
// addresses, the triggers' role and the triggers, read first and written in the process's turn. The
// quoted table of the accounts' addresses, or an empty text when there is no progress table to keep.
QString GarderAvancement(TMariaDBConnexion &Connexion)
{
    const QString schema = BasesCommunes().value(0);
    const QString avancement = TableSuperviseur(Connexion, TableAvancement);
    if (avancement.isEmpty())
        return {};
    const QString droits =
        TMariaDBConnexion::Identifiant(schema) + u'.' + TMariaDBConnexion::Identifiant(TableDroitsAvancement);
    if (TableSuperviseur(Connexion, TableDroitsAvancement).isEmpty()) {
        const std::lock_guard tour(TourRoles);
        Connexion.Executer(u"CREATE TABLE IF NOT EXISTS %1 (AVD_COMPTE VARCHAR(128) CHARACTER SET utf8mb4 "
                           "COLLATE utf8mb4_bin NOT NULL, AVD_ADR_ID BIGINT NOT NULL DEFAULT 0, AVD_TOUS "
                           "TINYINT NOT NULL DEFAULT 0, PRIMARY KEY (AVD_COMPTE, AVD_ADR_ID, AVD_TOUS)) "
                           "ENGINE=InnoDB"_s.arg(droits));
    }
    // The triggers run with their role's rights: reading that table, and on the table they keep the
    // trigger right, without which the server runs none, and reading its rows' addresses.
    TDroitsVoulus garde;
    garde.Tables.insert((schema + u'.' + avancement).toLower(), {u"SELECT"_s, u"TRIGGER"_s});
    garde.Tables.insert((schema + u'.' + TableDroitsAvancement).toLower(), {u"SELECT"_s});
    AlignerRole(Connexion, RoleGardeAvancement, garde, {});
    const auto manquants = [&] {
        QHash<QString, QStringList> presents;
        for (const QStringList &d :
             DeclencheursDe(Connexion, u"TRIGGER_SCHEMA = %1 AND EVENT_OBJECT_TABLE = %2"_s.arg(
                                           Connexion.Litteral(schema), Connexion.Litteral(avancement))))
            presents.insert(d.at(1).toLower(), d);
        QList<const TDeclencheur *> aFaire;
        for (const TDeclencheur &d : Declencheurs) {
            const QStringList p = presents.value(d.Nom);
            if (p.isEmpty() ||
                !DeclencheurDeGarde(p.at(0), p.at(1), p.at(2), p.at(3), p.at(4), p.at(5), true) ||
                p.at(6).compare(RoleGardeAvancement + u'@', Qt::CaseInsensitive) != 0)
                aFaire << &d;
        }
        return aFaire;
    };
    if (!manquants().isEmpty()) {
        const std::lock_guard tour(TourRoles);
        const QString table =
            TMariaDBConnexion::Identifiant(schema) + u'.' + TMariaDBConnexion::Identifiant(avancement);
        for (const TDeclencheur *d : manquants())
            Connexion.Executer(
                u"CREATE OR REPLACE DEFINER = %1 TRIGGER %2.%3 BEFORE %4 ON %5 FOR EACH ROW %6"_s.arg(
                    TMariaDBConnexion::Identifiant(RoleGardeAvancement),
                    TMariaDBConnexion::Identifiant(schema), TMariaDBConnexion::Identifiant(d->Nom),
                    d->Evenement, table, CorpsDeclencheur(*d)));
    }
    return droits;
}

// Closes the account's open sessions: a role taken from an account stays active in the sessions that
// started with it, so a session that could still reach what the rights no longer give is ended (the
// program opens a new one, which starts with the account's new role).
void FermerSessions(TMariaDBConnexion &Connexion, const QString &Login)
{
    for (const QString &id :
         Colonne(Connexion, u"SELECT ID FROM information_schema.PROCESSLIST WHERE USER = %1"_s.arg(
                                Connexion.Litteral(Login)))) {
        try {
            Connexion.Executer(u"KILL CONNECTION "_s + QString::number(id.toLongLong()));
        } catch (const EMariaDBError &e) {
            // Ended meanwhile (ER_NO_SUCH_THREAD); any other refusal leaves a session open and says so.
            if (e.Code() != 1094)
                throw;
        }
    }
}

// The bounds of an account's rows in the table of addresses, "address|kind": kind 2 gives nothing, and
// the triggers never look below the first nor past the last, so that the gaps their reads hold (a write
// refused, or the administration right looked for) stay between this account's own rows.
const QStringList BornesAvancement{u"-9223372036854775808|2"_s, u"9223372036854775807|2"_s};

// The server's answer to a lock waited for too long (ER_LOCK_WAIT_TIMEOUT).
constexpr unsigned ErreurAttenteVerrou = 1205;
// How long a statement on an account's rows waits for a lock before the account's sessions are closed.
constexpr int AttenteLignesSecondes = 2;

// Runs a statement on the account's own rows of the table of addresses. Only the account's own sessions
// hold locks there (what the triggers read of his rows); a statement that still waits after a moment
// closes them, which undoes their transactions and lets their locks go, and runs again.
void EcrireSesLignes(TMariaDBConnexion &Connexion, const QString &Login, const QString &Sql)
{
    try {
        Connexion.Executer(u"SET STATEMENT innodb_lock_wait_timeout = %1 FOR "_s.arg(AttenteLignesSecondes) +
                           Sql);
        return;
    } catch (const EMariaDBError &e) {
        if (e.Code() != ErreurAttenteVerrou)
            throw;
    }
    FermerSessions(Connexion, Login);
    Connexion.Executer(Sql);
}

// Brings the account's rows of the table of addresses to the collaborator's rights: the addresses of
// his dossiers, and every address for the administration right, between the account's two bounds; none
// when locked (Bloque). The rows taken away go first. Each row is written by its whole key, which locks
// that row alone.
void AlignerAvancement(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur,
                       const QString &Login, bool Bloque)
{
    const QString droits = GarderAvancement(Connexion);
    if (droits.isEmpty())
        return;
    const QString code = Connexion.Litteral(Collaborateur);
    QSet<QString> voulus; // "address|kind": 0 a dossier's address, 1 every address, 2 a bound
    if (!Bloque) {
        voulus = QSet<QString>(BornesAvancement.cbegin(), BornesAvancement.cend());
        if (!Colonne(Connexion, u"SELECT 1 FROM %1 WHERE DA_COL_CODE = %2"_s.arg(
                                    Base(BaseClient, u"DROIT_ADMINISTRATION"_s), code))
                 .isEmpty())
            voulus.insert(u"0|1"_s);
        for (const QString &adresse :
             Colonne(Connexion,
                     u"SELECT DISTINCT CONCAT(O.DOS_ADRID, '|0') FROM %1 O JOIN %2 D ON D.DD_DOS_CODE = "
                     "O.DOS_CODE WHERE D.DD_COL_CODE = %3 AND O.DOS_ADRID > 0"_s.arg(
                         Base(BaseClient, u"DOSSIER"_s), Base(BaseClient, u"DROIT_DOSSIER"_s), code)))
            voulus.insert(adresse);
    }
    const QString compte = Connexion.Litteral(Login);
    const QStringList presentes = Colonne(
        Connexion,
        u"SELECT CONCAT(AVD_ADR_ID, '|', AVD_TOUS) FROM %1 WHERE AVD_COMPTE = %2"_s.arg(droits, compte));
    const auto ligne = [](const QString &Cle) {
        const QStringList parties = Cle.split(u'|');
        return std::pair{QString::number(parties.value(0).toLongLong()),
                         QString::number(parties.value(1).toInt())};
    };
    for (const QString &cle : presentes)
        if (!voulus.contains(cle)) {
            const auto [adresse, genre] = ligne(cle);
            EcrireSesLignes(
                Connexion, Login,
                u"DELETE FROM %1 WHERE AVD_COMPTE = %2 AND AVD_ADR_ID = %3 AND AVD_TOUS = %4"_s.arg(
                    droits, compte, adresse, genre));
        }
    QStringList ajouts;
    for (const QString &cle : std::as_const(voulus))
        if (!presentes.contains(cle)) {
            const auto [adresse, genre] = ligne(cle);
            ajouts << u"(%1, %2, %3)"_s.arg(compte, adresse, genre);
        }
    ajouts.sort();
    if (!ajouts.isEmpty())
        EcrireSesLignes(Connexion, Login,
                        u"INSERT IGNORE INTO %1 (AVD_COMPTE, AVD_ADR_ID, AVD_TOUS) VALUES %2"_s.arg(
                            droits, ajouts.join(u", "_s)));
}

// An alignment that failed before it could take from the account what its rights no longer give:
// the collaborator is blocked (his sign-ins are refused, and the next alignment takes every role) and
// his open sessions are closed, and the error raised says why and whether the block was set.
[[noreturn]] void BloquerApresEchec(TMariaDBConnexion &Connexion, const QString &BaseClient,
                                    const QString &Collaborateur, const QString &Login,
                                    const std::exception &Erreur)
{
    QString bloque = u"le collaborateur est bloqué"_s;
    try {
        Connexion.Executer(u"UPDATE %1 SET COL_B_BLOQUE = 1 WHERE COL_CODE = %2"_s.arg(
            Base(BaseClient, u"COLLABORATEUR"_s), Connexion.Litteral(Collaborateur)));
        FermerSessions(Connexion, Login);
    } catch (const std::exception &e) {
        bloque = u"le collaborateur n'a pas pu être bloqué (%1)"_s.arg(QString::fromUtf8(e.what()));
    }
    throw Exception(
        u"Droits du collaborateur %1 : son compte %2 n'a pas pu être mis en accord avec ses "
        "droits (%3) ; %4."_s.arg(Collaborateur, Login, QString::fromUtf8(Erreur.what()), bloque));
}

// The roles the account holds that reach beyond its new rights (Dossiers, the data of the dossiers'
// bases its new role will hold, and Roles).
QStringList RolesExcedentaires(TMariaDBConnexion &Connexion, const QString &Login, const QString &Hote,
                               const TDroitsVoulus &Dossiers, const QStringList &Roles)
{
    QStringList excedentaires;
    for (const QString &tenu :
         Colonne(Connexion, u"SELECT Role FROM mysql.roles_mapping WHERE Host = %1 AND User = %2"_s.arg(
                                Connexion.Litteral(Hote), Connexion.Litteral(Login)))) {
        if (tenu == Roles.value(0))
            continue;
        TDroitsVoulus presents;
        QStringList sesRoles;
        if (Excedent(Connexion, tenu, QString(), Dossiers, presents, Roles.mid(1, 1), sesRoles))
            excedentaires << tenu;
    }
    return excedentaires;
}

// The collaborator's account and its roles: the account holds only the role of his rights, as its
// default role, so that every session of his has it from its start; that role, shared by every
// collaborator with the same rights, holds the data of his dossiers' bases and the common bases' role,
// shared by every collaborator. A first sign-in then costs a few statements (the account, its role, its
// default), the rights' grants being made once for all who share them. A change of rights changes the
// account's role. When a role it holds reached more than the new one (a right taken, a lock), that
// role is taken from the account and its open sessions are closed before anything else, so that
// nothing that follows (the new role's making may fail) leaves him what was taken. None for a locked
// collaborator. Nouveau: the account was just created, and holds nothing yet. Bloquer: should that
// first step fail (or the reads that decide it), the collaborator is blocked, for his account may
// still hold what was taken, and the error says so.
void AlignerEntree(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur,
                   const QString &Login, const QString &Hote, const QStringList &Bases, bool Nouveau,
                   bool Bloquer)
{
    const QStringList roles = RolesDroits(BaseClient, Bases);
    const QString role = roles.value(0);
    const QString entree = Connexion.Litteral(Login) + u'@' + Connexion.Litteral(Hote);
    TDroitsVoulus voulus;
    TDroitsVoulus dossiers;
    try {
        if (!roles.isEmpty()) {
            voulus = DroitsVoulus(Connexion, Bases);
            dossiers.Bases = voulus.Bases;
        }
        const QStringList retires =
            Nouveau ? QStringList() : RolesExcedentaires(Connexion, Login, Hote, dossiers, roles);
        if (!retires.isEmpty()) {
            for (const QString &tenu : retires)
                Connexion.Executer(u"REVOKE %1 FROM %2"_s.arg(TMariaDBConnexion::Identifiant(tenu), entree));
            Connexion.Executer(u"SET DEFAULT ROLE NONE FOR "_s + entree);
            FermerSessions(Connexion, Login);
        }
        // Then the progress rows his rights no longer give are closed to his account (his sessions,
        // closed above when a role went, hold no lock on them any more); those they give are open
        // before his role reaches the table.
        AlignerAvancement(Connexion, BaseClient, Collaborateur, Login, roles.isEmpty());
    } catch (const std::exception &e) {
        if (!Bloquer)
            throw;
        BloquerApresEchec(Connexion, BaseClient, Collaborateur, Login, e);
    }
    if (!roles.isEmpty()) {
        TDroitsVoulus communs;
        communs.Tables = voulus.Tables;
        AlignerRole(Connexion, roles.at(1), communs, {});
        AlignerRole(Connexion, roles.at(0), dossiers, {roles.at(1)});
    }
    if (Nouveau) {
        if (!role.isEmpty()) {
            Connexion.Executer(u"GRANT %1 TO %2"_s.arg(TMariaDBConnexion::Identifiant(role), entree));
            Connexion.Executer(
                u"SET DEFAULT ROLE %1 FOR %2"_s.arg(TMariaDBConnexion::Identifiant(role), entree));
        }
        return;
    }
    AlignerDroits(Connexion, Login, Hote, {}, roles.mid(0, 1));
    // The role each session of the account starts with.
    const QString parDefaut =
        Colonne(Connexion, u"SELECT default_role FROM mysql.user WHERE Host = %1 AND User = %2"_s.arg(
                               Connexion.Litteral(Hote), Connexion.Litteral(Login)))
            .value(0);
    if (parDefaut != role)
        Connexion.Executer(u"SET DEFAULT ROLE %1 FOR %2"_s.arg(
            role.isEmpty() ? u"NONE"_s : TMariaDBConnexion::Identifiant(role), entree));
}

// The rows of accounts that are gone (an installation removed with its accounts) give nothing to anyone.
// Read without a lock and deleted one by one by their whole key, each waiting a moment at most: a
// scan of the table would wait for every collaborator's transaction that wrote his progress rows, and
// a gone account's session that still holds its rows keeps them until the next pass. Raises, naming
// the rows left, when any is.
void EffacerComptesDisparus(TMariaDBConnexion &Connexion)
{
    if (TableSuperviseur(Connexion, TableDroitsAvancement).isEmpty())
        return;
    const QString droits = TMariaDBConnexion::Identifiant(BasesCommunes().value(0)) + u'.' +
                           TMariaDBConnexion::Identifiant(TableDroitsAvancement);
    QList<QStringList> disparues;
    {
        TMariaDBResultat r(Connexion,
                           u"SELECT AVD_COMPTE, AVD_ADR_ID, AVD_TOUS FROM %1 WHERE AVD_COMPTE NOT IN "
                           "(SELECT User FROM mysql.user)"_s.arg(droits),
                           true);
        while (r.Suivant())
            disparues.append(
                {r.Texte(0), QString::number(r.Texte(1).toLongLong()), QString::number(r.Texte(2).toInt())});
    }
    QStringList restees;
    for (const QStringList &d : std::as_const(disparues)) {
        try {
            Connexion.Executer(
                u"SET STATEMENT innodb_lock_wait_timeout = %1 FOR DELETE FROM %2 WHERE AVD_COMPTE = %3 AND "
                "AVD_ADR_ID = %4 AND AVD_TOUS = %5"_s.arg(AttenteLignesSecondes)
                    .arg(droits, Connexion.Litteral(d.at(0)), d.at(1), d.at(2)));
        } catch (const EMariaDBError &e) {
            if (e.Code() != ErreurAttenteVerrou)
                throw;
            if (!restees.contains(d.at(0)))
                restees << d.at(0);
        }
    }
    if (!restees.isEmpty())
        throw Exception(u"une session encore ouverte tient les lignes de %1"_s.arg(restees.join(u", "_s)));
}

} // namespace

TCompteSysteme CompteSession(TMariaDBConnexion &Connexion, const QString &BaseClient,
                             const QString &Collaborateur, const QString &CheminMotsDePasse)
{
    const QString code = CodeConnu(Connexion, BaseClient, Collaborateur);
    const QStringList bases = BasesAutorisees(Connexion, BaseClient, code);
    // The collaborator's account comes from where the system account's own entry comes from.
    const QString systeme = Colonne(Connexion, u"SELECT CURRENT_USER()"_s).value(0);
    const QString hote = systeme.mid(systeme.lastIndexOf(u'@') + 1);
    TCompteSysteme compte;
    compte.Login = NomCompte(BaseClient, code);
    compte.Password = MotDePasseCompte(CheminMotsDePasse, compte.Login);
    const QString entree = Connexion.Litteral(compte.Login) + u'@' + Connexion.Litteral(hote);
    const QString empreinte = Connexion.Litteral(Empreinte(compte.Password));
    // A password already in place is left alone: setting it writes the server's privilege tables,
    // which every other session's grants then wait for.
    bool nouveau = false;
    switch (EtatMotDePasse(Connexion, compte.Login, hote, Empreinte(compte.Password))) {
    case TEtatMotDePasse::Absent:
        try {
            Connexion.Executer(u"CREATE USER %1 IDENTIFIED BY PASSWORD %2"_s.arg(entree, empreinte));
            nouveau = true;
            break;
        } catch (const EMariaDBError &e) {
            // Created meanwhile by another session of his: its password is set below.
            if (e.Code() != ErreurCompteExistant)
                throw Exception(u"Création du compte %1 refusé par le serveur (erreur %2)"_s.arg(compte.Login)
                                    .arg(e.Code()));
        }
        [[fallthrough]];
    case TEtatMotDePasse::Autre:
        ExecuterSansTexte(Connexion, u"ALTER USER %1 IDENTIFIED BY PASSWORD %2"_s.arg(entree, empreinte),
                          u"Mot de passe du compte %1"_s.arg(compte.Login));
        break;
    case TEtatMotDePasse::EnPlace:
        break;
    }
    AlignerEntree(Connexion, BaseClient, code, compte.Login, hote, bases, nouveau, false);
    return compte;
}

void ControlerBases(TMariaDBConnexion &Connexion, const QStringList &Bases, const QString &Quoi)
{
    QStringList bases;
    for (const QString &base : Bases)
        bases << Connexion.Litteral(base);
    if (bases.isEmpty())
        return;
    const QString dans = bases.join(u", "_s);
    QStringList etrangers = Colonne(
        Connexion, u"SELECT CONCAT('vue ', TABLE_SCHEMA, '.', TABLE_NAME) FROM information_schema.TABLES "
                   "WHERE TABLE_SCHEMA IN (%1) AND TABLE_TYPE <> 'BASE TABLE' "
                   "UNION ALL SELECT CONCAT(LOWER(ROUTINE_TYPE), ' ', ROUTINE_SCHEMA, '.', ROUTINE_NAME) "
                   "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA IN (%1) "
                   "UNION ALL SELECT CONCAT('événement ', EVENT_SCHEMA, '.', EVENT_NAME) "
                   "FROM information_schema.EVENTS WHERE EVENT_SCHEMA IN (%1)"_s.arg(dans));
    // The triggers that keep the collaborators' accounts to their dossiers' progress rows pass, exactly
    // as the service makes them.
    for (const QStringList &d : DeclencheursDe(Connexion, u"TRIGGER_SCHEMA IN (%1)"_s.arg(dans)))
        if (!DeclencheurDeGarde(d.at(0), d.at(1), d.at(2), d.at(3), d.at(4), d.at(5)))
            etrangers << u"déclencheur %1.%2"_s.arg(d.at(0), d.at(1));
    if (!etrangers.isEmpty())
        throw Exception(u"%1 : objets que l'installation n'a pas créés (%2), refus d'y travailler. "
                        "Retirez-les après examen."_s.arg(Quoi, etrangers.join(u", "_s)));
}

void ControlerBasesCommunes(TMariaDBConnexion &Connexion)
{
    ControlerBases(Connexion, BasesCommunes(), u"Les bases communes"_s);
}

bool Aligner(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur,
             QString *Reporte)
{
    QString code;
    try {
        code = CodeConnu(Connexion, BaseClient, Collaborateur);
    } catch (const EMariaDBError &e) { // the server's failure, not an unknown code
        BloquerApresEchec(Connexion, BaseClient, Collaborateur, NomCompte(BaseClient, Collaborateur), e);
    }
    const QString login = NomCompte(BaseClient, code);
    QStringList hotes;
    QStringList bases;
    try {
        hotes = Colonne(Connexion, u"SELECT Host FROM mysql.user WHERE User = %1 ORDER BY Host"_s.arg(
                                       Connexion.Litteral(login)));
        if (hotes.isEmpty())
            return false;
        bases = BasesAutorisees(Connexion, BaseClient, code);
    } catch (const std::exception &e) {
        BloquerApresEchec(Connexion, BaseClient, code, login, e);
    }
    for (const QString &hote : hotes)
        AlignerEntree(Connexion, BaseClient, code, login, hote, bases, false, true);
    // The collaborator's account is in step: what follows is the table's upkeep, whose failure is owed
    // to the next command, not this one's.
    try {
        EffacerComptesDisparus(Connexion);
    } catch (const std::exception &e) {
        const QString texte =
            u"Lignes d'avancement des comptes disparus non effacées, reprises à la prochaine commande : %1"_s
                .arg(QString::fromUtf8(e.what()));
        TraceClient::Ecrire(u"QELConnexion"_s, texte);
        if (Reporte)
            *Reporte = texte;
    }
    return true;
}

} // namespace ComptesCollaborateurs
