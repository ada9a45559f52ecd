/*
 * Looks up the current structure version of a kind of base, records new versions, and writes the
 * stored structure texts to disk. Both constructors end with FConnexion set and the Struct folder
 * ready, which the queries and the file writers count on. LireDerniereVersion fetches text columns
 * of the highest version, and the two GetFichier methods save them under names built by
 * GetNomFichier. A read for a kind without a stored version raises the exception built by
 * StructureIntrouvable.
 */
#include "dal/QelTableVersionBase.h"

#include "base/Exception.h"
#include "base/QELChemin.h"
#include "base/QELFichier.h"
#include "base/QELMemo.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

Exception StructureIntrouvable(TypeBdd T)
{
    return Exception(u"Structure de base de données de type %1 introuvable"_s.arg(int(T)));
}

} // namespace

TQelTableVersionBase::TQelTableVersionBase(const QString &DataBase, const QString &Nom,
                                           const QString &Utilisateur, const QString &Mdp,
                                           const QString &RepTemp)
{
    FConnexionPossedee.reset(
        QELBdd::CreerConnexion(DataBase, Nom, true, Mdp, QString(), QString(), Utilisateur));
    // Queries go through this raw pointer whoever owns the base; FConnexionPossedee stays null
    // when the caller lent the connection.
    FConnexion = FConnexionPossedee.get();
    PreparerRepertoire(RepTemp);
}

TQelTableVersionBase::TQelTableVersionBase(TQELDataBase *Connexion, const QString &RepTemp)
    : FConnexion(Connexion)
{
    PreparerRepertoire(RepTemp);
}

TQelTableVersionBase::~TQelTableVersionBase() = default;

void TQelTableVersionBase::PreparerRepertoire(const QString &RepTemp)
{
    const QString dossier = RepTemp.isEmpty() ? QELChemin::GetCheminTemp() : RepTemp;
    const QFileInfo info(dossier);
    if (dossier.isEmpty() || !info.isDir())
        throw Exception(u"Le répertoire \"%1\" n'existe pas"_s.arg(dossier));
    // mkdir creates a single level, so the parent must already exist: hence the check above. An
    // existing Struct folder is reused.
    const QString rep = QDir(info.absoluteFilePath()).filePath(u"Struct"_s);
    if (!QFileInfo(rep).isDir() && !QDir().mkdir(rep))
        throw EInOutError(u"Impossible de créer le répertoire \"%1\""_s.arg(rep));
    FRepFichiers = rep + u'/';
}

QString TQelTableVersionBase::GetNomFichier(TypeBdd T, const QString &Suffixe)
{
    switch (T) {
    case tbDsn:
        return u"DSN"_s + Suffixe;
    case tbPaie:
        return u"DB_PAIE"_s + Suffixe;
    case tbCPaieQel:
        return u"DB_C_PAIEQEL"_s + Suffixe;
    case tbSuperviseur:
        return u"DB_C_SUPERVISEUR_PAIE"_s + Suffixe;
    case tbInconnu:
        break;
    }
    return Suffixe;
}

int TQelTableVersionBase::GetVersionBase(TypeBdd T)
{
    // tbCPaieQel keeps its version as an entry of PARAMETRE; the other kinds take their highest
    // row in VERSION_BASE, so tbPaie, ordinal 2, filters on VB_I_TYPE = 2.
    const QString sql =
        T == tbCPaieQel
            ? u"SELECT PAR_VAL AS VER FROM PARAMETRE WHERE PAR_SECTION = \"VERSION\" AND PAR_ENTREE = "
              u"\"VERSION_BASE\""_s
            : u"SELECT MAX(VB_I_VERSION) AS VER FROM VERSION_BASE WHERE VB_I_TYPE = "_s +
                  QString::number(int(T));
    const std::unique_ptr<TQELQuery> requete(QELBdd::CreerRequete(FConnexion, sql, true));
    // MAX() answers one row even for a kind without versions: its null value means none.
    if (requete->IsEmpty() || requete->FieldByName(u"VER"_s)->IsNull())
        throw StructureIntrouvable(T);
    return requete->FieldByName(u"VER"_s)->AsInteger();
}

void TQelTableVersionBase::EnregistrerVersion(TypeBdd T, int Version, const QString &TexteStructure)
{
    const std::unique_ptr<TQELQuery> requete(QELBdd::CreerRequete(
        FConnexion,
        u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION, VB_BLOB_STRUCT_DAL) VALUES (:TYPE, :VERSION, "
        ":TEXTE)"_s,
        false));
    requete->ParamByName(u"TYPE"_s).SetValue(int(T));
    requete->ParamByName(u"VERSION"_s).SetValue(Version);
    requete->ParamByName(u"TEXTE"_s).SetAsString(TexteStructure);
    requete->ExecSQL();
}

QStringList TQelTableVersionBase::LireDerniereVersion(TypeBdd T, const QString &Colonnes)
{
    // Colonnes is spliced in as SQL text, so it must be a column list fixed in the code. The first
    // arg fills %1, the second fills both %2.
    const QString sql = u"SELECT %1 FROM VERSION_BASE WHERE (VB_I_TYPE = %2) AND (VB_I_VERSION IN (SELECT "
                        u"MAX(VB_I_VERSION) FROM VERSION_BASE WHERE (VB_I_TYPE = %2)))"_s.arg(Colonnes)
                            .arg(int(T));
    const std::unique_ptr<TQELQuery> requete(QELBdd::CreerRequete(FConnexion, sql, true));
    // For a kind without versions the inner MAX is null and IN matches no row, so testing for an
    // empty result is enough here.
    if (requete->IsEmpty())
        throw StructureIntrouvable(T);
    // One text per selected column, in the order of Colonnes: callers pick them by that position.
    QStringList textes;
    for (int i = 0; i < requete->FieldCount(); ++i)
        textes << QELMemo::Formater(requete->Fields(i)->AsString());
    return textes;
}

QString TQelTableVersionBase::GetFichierStructureDal(TypeBdd T)
{
    const QString texte = LireDerniereVersion(T, u"VB_BLOB_STRUCT_DAL"_s).value(0);
    const QString fichier = FRepFichiers + GetNomFichier(T, u".STRUCT"_s);
    QELFichier::EnregistrerLignes(fichier, texte);
    return fichier;
}

void TQelTableVersionBase::GetFichierStructureQelSql(TypeBdd T, QString &FichierIni, QString &FichierSql)
{
    FichierIni.clear();
    FichierSql.clear();
    const QStringList textes = LireDerniereVersion(T, u"VB_BLOB_INI, VB_BLOB_STRUCT"_s);
    const QString ini = FRepFichiers + GetNomFichier(T, u".INI"_s);
    const QString sql = FRepFichiers + GetNomFichier(T, u".SQL"_s);
    QELFichier::EnregistrerLignes(ini, textes.value(0));
    QELFichier::EnregistrerLignes(sql, textes.value(1));
    // Set only once both files are written, so a failure on the second file does not hand out the
    // path of the first.
    FichierIni = ini;
    FichierSql = sql;
}
