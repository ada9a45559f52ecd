#include "suite/client/MajStructureBase.h"

#include "base/Exception.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/VerrousServeur.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace MajStructureBase {

namespace {

const QString TableVersion = u"VERSION_BASE"_s;

QString Id(const QString &Nom)
{
    return TMariaDBConnexion::Identifiant(Nom);
}

QString Qualifie(const QString &Base, const QString &Table)
{
    return Id(Base) + u'.' + Id(Table);
}

// Integer types compare without their display width ("int(11)" is "int"), which servers write
// differently.
QString TypeNormalise(const QString &Type)
{
    static const QRegularExpression largeur(u"^(tinyint|smallint|mediumint|int|bigint)\\(\\d+\\)"_s);
    return Type.trimmed().toLower().replace(largeur, u"\\1"_s);
}

// The type the server reports for the column the structure describes: a counter's is its integer type
// without the attributes ("BIGINT NOT NULL AUTO_INCREMENT" is "bigint"), whatever its width.
QString TypeAttendu(const TLigneStructure &Champ)
{
    QString type = BaseClient::TypeColonne(Champ);
    if (Champ.Type == u"AUTOINC"_s)
        type = type.section(u' ', 0, 0);
    return TypeNormalise(type);
}

QList<QStringList> Lignes(TMariaDBConnexion &Connexion, const QString &Sql)
{
    QList<QStringList> lignes;
    TMariaDBResultat resultat(Connexion, Sql, true);
    while (resultat.Suivant()) {
        QStringList ligne;
        for (int i = 0; i < resultat.NbColonnes(); ++i)
            ligne << (resultat.EstNull(i) ? QString() : resultat.Texte(i));
        lignes << ligne;
    }
    return lignes;
}

bool BaseExiste(TMariaDBConnexion &Connexion, const QString &Base)
{
    return !Lignes(Connexion, u"SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1"_s.arg(
                                  Connexion.Litteral(Base)))
                .isEmpty();
}

// The table names of the base, by upper-case name.
QHash<QString, QString> TablesBase(TMariaDBConnexion &Connexion, const QString &Base)
{
    QHash<QString, QString> tables;
    for (const QStringList &ligne :
         Lignes(Connexion, u"SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1"_s.arg(
                               Connexion.Litteral(Base))))
        tables.insert(ligne.at(0).toUpper(), ligne.at(0));
    return tables;
}

bool VersionSuivie(const TStructureBase &Structure, TypeBdd Type)
{
    return Type != tbInconnu && Structure.StructureChampExiste(u"VB_I_TYPE"_s, TableVersion) &&
           Structure.StructureChampExiste(u"VB_I_VERSION"_s, TableVersion);
}

// Drops a base the upgrade made (a scratch base, or the dossier's base it had just created and left
// empty). A scratch base holds a copy of the dossier's rows: when the upgrade's own session cannot drop
// it (its link lost, the statement refused), a session of its own of the same account tries again.
// One still left behind is removed by the next upgrade, which runs at the dossier's next opening.
void Supprimer(TMariaDBConnexion &Connexion, const QString &Base, bool SeulementVide = false)
{
    const auto supprimer = [&](TMariaDBConnexion &Cnx) {
        if (SeulementVide && !TablesBase(Cnx, Base).isEmpty())
            return;
        Cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(Id(Base)));
    };
    try {
        supprimer(Connexion);
        return;
    } catch (...) {
    }
    try {
        TMariaDBParametres parametres = Connexion.Parametres();
        parametres.Base.clear();
        TMariaDBConnexion secours;
        secours.Connecter(parametres);
        supprimer(secours);
    } catch (...) {
    }
}

// Whether Nom is a scratch base of an upgrade of Base: Base, "_maj_" or "_anc_", and the upgrade's 12
// hex digits. Names compare as the server compares them (a server that stores them in lower case
// takes "dsn_D1" and "dsn_d1" for one base).
bool EstBrouillon(const QString &Base, const QString &Nom, Qt::CaseSensitivity Casse)
{
    static const QRegularExpression fin(u"^_(maj|anc)_[0-9a-f]{12}$"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    return Nom.size() == Base.size() + 17 && Nom.startsWith(Base, Casse) &&
           fin.match(Nom.mid(Base.size())).hasMatch();
}

// Scratch bases an upgrade killed half-way left behind: a copy of the tables (with the dossier's
// personal data) or their previous state. Only called under the upgrade's lock, so that none of them
// belongs to an upgrade still running.
void SupprimerBrouillons(TMariaDBConnexion &Connexion, const QString &Base)
{
    const Qt::CaseSensitivity casse =
        Lignes(Connexion, u"SELECT @@lower_case_table_names"_s).value(0).value(0) == u"0"_s
            ? Qt::CaseSensitive
            : Qt::CaseInsensitive;
    QString motif = Base;
    motif.replace(u'_', u"\\_"_s);
    for (const QStringList &ligne :
         Lignes(Connexion,
                u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE %1"_s.arg(
                    Connexion.Litteral(motif + u"\\_%"_s))))
        if (EstBrouillon(Base, ligne.at(0), casse))
            Connexion.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(Id(ligne.at(0))));
}

// The server's lock on the upgrades of one base, held by the session: two workstations opening a
// dossier at once do not upgrade it twice, and a session that dies (a killed program) releases it. Its
// name is one no collaborator's account can form, so that none can hold every opening of the dossier
// back; a wait that runs out names who holds it.
class TVerrouMaj
{
public:
    TVerrouMaj(TMariaDBConnexion &Connexion, const QString &Base, int AttenteSecondes)
        : FConnexion(Connexion)
        , FNom(VerrousServeur::Nom(Connexion, u"qel_maj_"_s, Base.toLower()))
    {
        if (Lignes(FConnexion,
                   u"SELECT GET_LOCK(%1, %2)"_s.arg(FConnexion.Litteral(FNom)).arg(qMax(0, AttenteSecondes)))
                .value(0)
                .value(0) == u"1"_s)
            return;
        QString detenteur;
        try {
            detenteur = VerrousServeur::Detenteur(FConnexion, FNom);
        } catch (const std::exception &) {
        }
        throw Exception(
            u"La base %1 est déjà en cours de mise à jour par un autre poste%2 : réessayez plus tard."_s.arg(
                Base, detenteur.isEmpty() ? QString() : u" (%1)"_s.arg(detenteur)));
    }
    ~TVerrouMaj()
    {
        try {
            FConnexion.Executer(u"DO RELEASE_LOCK(%1)"_s.arg(FConnexion.Litteral(FNom)));
        } catch (...) {
            // The server releases it with the session.
        }
    }
    TVerrouMaj(const TVerrouMaj &) = delete;
    TVerrouMaj &operator=(const TVerrouMaj &) = delete;

private:
    TMariaDBConnexion &FConnexion;
    QString FNom;
};

// The structure's version row, into the version table Table (a name ready for a statement).
void InsererVersion(TMariaDBConnexion &Connexion, const QString &Table, const TStructureBase &Structure,
                    TypeBdd Type, const QString &TexteStructure)
{
    QString colonnes = u"VB_I_TYPE, VB_I_VERSION"_s;
    QString valeurs = u"%1, %2"_s.arg(int(Type)).arg(Structure.NumVersion());
    if (Structure.StructureChampExiste(u"VB_BLOB_STRUCT_DAL"_s, TableVersion)) {
        colonnes += u", VB_BLOB_STRUCT_DAL"_s;
        valeurs += u", "_s + Connexion.Litteral(TexteStructure);
    }
    Connexion.Executer(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(Table, colonnes, valeurs));
}

} // namespace

void EnregistrerVersion(TMariaDBConnexion &Connexion, const QString &Base, const TStructureBase &Structure,
                        TypeBdd Type, const QString &TexteStructure)
{
    if (!VersionSuivie(Structure, Type))
        return;
    const int installee = Lignes(Connexion, u"SELECT MAX(VB_I_VERSION) FROM %1 WHERE VB_I_TYPE = %2"_s
                                                .arg(Qualifie(Base, TableVersion))
                                                .arg(int(Type)))
                              .value(0)
                              .value(0)
                              .toInt();
    if (installee > Structure.NumVersion())
        throw Exception(
            u"La sauvegarde est en version %1, plus récente que le fichier de structure (version %2)"_s
                .arg(installee)
                .arg(Structure.NumVersion()));
    if (installee < Structure.NumVersion())
        InsererVersion(Connexion, Qualifie(Base, TableVersion), Structure, Type, TexteStructure);
}

TypeBdd TypeDepuisFichier(const QString &NomFichier)
{
    for (const TypeBdd type : {tbDsn, tbPaie, tbCPaieQel, tbSuperviseur})
        if (NomFichier.compare(TQelTableVersionBase::GetNomFichier(type, u".STRUCT"_s),
                               Qt::CaseInsensitive) == 0)
            return type;
    return tbInconnu;
}

void LireFichier(const QString &Chemin, TStructureBase &Structure, QString &Texte)
{
    QFile fichier(Chemin);
    if (!QFileInfo(Chemin).isFile() || !fichier.open(QIODevice::ReadOnly))
        throw Exception(u"Fichier de structure introuvable ou illisible : %1"_s.arg(Chemin));
    Texte = QString::fromUtf8(fichier.readAll());
    QStringList lignes;
    for (QString ligne : Texte.split(u'\n', Qt::SkipEmptyParts)) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        lignes << ligne;
    }
    Structure.Lire(lignes);
    if (Structure.Tables().isEmpty())
        throw Exception(u"Le fichier de structure %1 ne décrit aucune table"_s.arg(Chemin));
}

bool BaseSysteme(const QString &Base)
{
    static const QStringList systeme{u"mysql"_s, u"information_schema"_s, u"performance_schema"_s, u"sys"_s};
    return systeme.contains(Base.toLower());
}

TPlan Comparer(TMariaDBConnexion &Connexion, const QString &Base, const TStructureBase &Structure,
               TypeBdd Type)
{
    if (!BaseClient::NomBaseValide(Base) || BaseSysteme(Base))
        throw Exception(u"Nom de base invalide : %1"_s.arg(Base));
    if (Structure.Tables().isEmpty())
        throw Exception(u"Le fichier de structure de la base %1 ne décrit aucune table"_s.arg(Base));
    TPlan plan;
    plan.VersionFichier = Structure.NumVersion();
    const bool versionSuivie = VersionSuivie(Structure, Type);
    if (!BaseExiste(Connexion, Base)) {
        plan.BaseAbsente = true;
        plan.TablesAbsentes = Structure.Tables();
        plan.AjouterVersion = versionSuivie;
        return plan;
    }
    // The upgrade copies the base's tables with the system account: nothing planted there may run.
    ComptesCollaborateurs::ControlerBases(Connexion, {Base}, u"La base %1"_s.arg(Base));
    const QHash<QString, QString> tables = TablesBase(Connexion, Base);
    // Columns and index names of the base, by upper-case table name.
    QHash<QString, QHash<QString, QString>> colonnes;
    for (const QStringList &ligne : Lignes(
             Connexion, u"SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM "
                        "information_schema.COLUMNS WHERE TABLE_SCHEMA = %1"_s.arg(Connexion.Litteral(Base))))
        colonnes[ligne.at(0).toUpper()].insert(ligne.at(1).toUpper(), ligne.at(2));
    // Index of the base by upper-case table then index name: whether unique, and its columns in order.
    QHash<QString, QHash<QString, std::pair<bool, QStringList>>> index;
    for (const QStringList &ligne :
         Lignes(Connexion, u"SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM "
                           "information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 "
                           "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"_s.arg(Connexion.Litteral(Base)))) {
        auto &[unique, champs] = index[ligne.at(0).toUpper()][ligne.at(1).toUpper()];
        unique = ligne.at(2) == u"0"_s;
        champs << ligne.at(3).toUpper();
    }

    for (const QString &table : Structure.Tables()) {
        if (!tables.contains(table.toUpper())) {
            plan.TablesAbsentes << table;
            continue;
        }
        const QHash<QString, QString> &existantes = colonnes[table.toUpper()];
        QStringList clauses;
        for (const TLigneStructure &champ : Structure.LignesChamps(table)) {
            const auto existante = existantes.constFind(champ.Champ.toUpper());
            if (existante == existantes.cend())
                clauses << u"ADD COLUMN "_s + BaseClient::Colonne(champ);
            else if (TypeNormalise(*existante) != TypeAttendu(champ))
                clauses << u"MODIFY COLUMN "_s + BaseClient::Colonne(champ);
        }
        const QHash<QString, std::pair<bool, QStringList>> &indexBase = index[table.toUpper()];
        for (const TLigneIndex &ligne : Structure.LignesIndex(table)) {
            const QString nom = ligne.Prop == u"P"_s ? u"PRIMARY"_s : ligne.Index.toUpper();
            const auto existant = indexBase.constFind(nom);
            if (existant == indexBase.cend()) {
                clauses << BaseClient::AjoutIndex(ligne);
                continue;
            }
            // An index whose kind or columns the structure changed (a unique index made plain because
            // the rows it refused are legitimate, say) is replaced; the primary key is never touched.
            if (nom == u"PRIMARY"_s)
                continue;
            const bool unique = ligne.Prop == u"U"_s;
            const QStringList champs = ligne.Champs.toUpper().split(u';', Qt::SkipEmptyParts);
            if (existant->first != unique || existant->second != champs)
                clauses << u"DROP INDEX %1"_s.arg(Id(ligne.Index)) << BaseClient::AjoutIndex(ligne);
        }
        if (!clauses.isEmpty())
            plan.Modifications.insert(tables.value(table.toUpper()), clauses);
    }

    if (versionSuivie && !plan.TablesAbsentes.contains(TableVersion)) {
        const QList<QStringList> version =
            Lignes(Connexion, u"SELECT MAX(VB_I_VERSION) FROM %1 WHERE VB_I_TYPE = %2"_s
                                  .arg(Qualifie(Base, tables.value(TableVersion)))
                                  .arg(int(Type)));
        plan.VersionInstallee = version.value(0).value(0).toInt();
    }
    if (versionSuivie && plan.VersionInstallee > plan.VersionFichier)
        throw Exception(
            u"La base %1 est en version %2, plus récente que son fichier de structure (version %3)"_s
                .arg(Base)
                .arg(plan.VersionInstallee)
                .arg(plan.VersionFichier));
    plan.AjouterVersion = versionSuivie && plan.VersionInstallee < plan.VersionFichier;
    if (plan.AjouterVersion && !plan.TablesAbsentes.contains(TableVersion) &&
        !plan.Modifications.contains(tables.value(TableVersion)))
        plan.Modifications.insert(tables.value(TableVersion), {});
    return plan;
}

bool Appliquer(TMariaDBConnexion &Connexion, const QString &Base, const TStructureBase &Structure,
               TypeBdd Type, const QString &TexteStructure, int AttenteSecondes)
{
    if (!BaseClient::NomBaseValide(Base) || BaseSysteme(Base))
        throw Exception(u"Nom de base invalide : %1"_s.arg(Base));
    const TVerrouMaj verrou(Connexion, Base, AttenteSecondes);
    SupprimerBrouillons(Connexion, Base);
    const TPlan plan = Comparer(Connexion, Base, Structure, Type);
    if (plan.AJour())
        return false;
    const QString suffixe = MotDePasseHache::JetonAleatoire().left(12);
    const QString travail = Base + u"_maj_"_s + suffixe;
    const QString ancienne = Base + u"_anc_"_s + suffixe;
    if (!BaseClient::NomBaseValide(travail))
        throw Exception(u"Nom de base trop long pour une mise à jour : %1"_s.arg(Base));
    bool creee = false;
    try {
        if (plan.BaseAbsente) {
            Connexion.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(Id(Base)));
            creee = true;
        }
        Connexion.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(Id(travail)));
        Connexion.ChangerBase(travail);
        for (const QString &table : plan.TablesAbsentes)
            for (const QString &instruction : BaseClient::InstructionsCreationTable(Structure, table))
                Connexion.Executer(instruction);
        for (auto it = plan.Modifications.cbegin(); it != plan.Modifications.cend(); ++it) {
            const QString &table = it.key();
            QStringList anciennes;
            for (const QStringList &ligne :
                 Lignes(Connexion, u"SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                   "%1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION"_s.arg(
                                       Connexion.Litteral(Base), Connexion.Litteral(table))))
                anciennes << Id(ligne.at(0));
            Connexion.Executer(u"CREATE TABLE %1 LIKE %2"_s.arg(Id(table), Qualifie(Base, table)));
            if (!it->isEmpty())
                Connexion.Executer(u"ALTER TABLE %1 %2"_s.arg(Id(table), it->join(u", "_s)));
            Connexion.Executer(u"INSERT INTO %1 (%2) SELECT %2 FROM %3"_s.arg(
                Id(table), anciennes.join(u", "_s), Qualifie(Base, table)));
        }
        if (plan.AjouterVersion) {
            QString table = TableVersion;
            for (auto it = plan.Modifications.cbegin(); it != plan.Modifications.cend(); ++it)
                if (it.key().toUpper() == TableVersion)
                    table = it.key();
            InsererVersion(Connexion, Id(table), Structure, Type, TexteStructure);
        }
        // The swap: the server renames every table or none.
        Connexion.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(Id(ancienne)));
        QStringList renommages;
        for (auto it = plan.Modifications.cbegin(); it != plan.Modifications.cend(); ++it)
            renommages << Qualifie(Base, it.key()) + u" TO "_s + Qualifie(ancienne, it.key());
        for (const QString &table : plan.TablesAbsentes)
            renommages << Qualifie(travail, table) + u" TO "_s + Qualifie(Base, table);
        for (auto it = plan.Modifications.cbegin(); it != plan.Modifications.cend(); ++it)
            renommages << Qualifie(travail, it.key()) + u" TO "_s + Qualifie(Base, it.key());
        Connexion.Executer(u"RENAME TABLE "_s + renommages.join(u", "_s));
    } catch (const std::exception &e) {
        Supprimer(Connexion, travail);
        Supprimer(Connexion, ancienne);
        if (creee)
            Supprimer(Connexion, Base, true);
        throw Exception(
            u"Mise à jour de la base %1 impossible, la base est restée telle qu'elle était : %2"_s.arg(
                Base, QString::fromUtf8(e.what())));
    }
    Supprimer(Connexion, ancienne);
    Supprimer(Connexion, travail);
    return true;
}

} // namespace MajStructureBase
