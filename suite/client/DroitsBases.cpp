/*
 * Decides whether a collaborator may work on a base with given structure and SQL files. Autoriser
 * checks the administration right when the base is to be changed, then that the files come from
 * the installation's folder, then that the base's name fits the kind of structure and its dossier
 * is open to the collaborator. A refusal is an exception; otherwise the caller receives the kind
 * and the paths to use.
 */
#include "suite/client/DroitsBases.h"

#include "base/Exception.h"
#include "dal/CodeDossier.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/MajStructureBase.h"
#include "suite/client/PaieClient.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace DroitsBases {

namespace {

// The base a structure kind builds for a name: the dossier's code for a dossier's base, empty
// otherwise; raises when the name is not of the kind.
QString CodeDossierDeLaBase(const QString &Base, TypeBdd Type)
{
    // Matches the prefix without case and returns the rest when it is a valid dossier code.
    // "PAIE_X1" gives "X1" if that code is valid; "paie_" alone or another prefix gives an empty
    // string, which the callers below take as a mismatch.
    const auto prefixe = [&](const QString &Prefixe) -> QString {
        if (!Base.startsWith(Prefixe, Qt::CaseInsensitive))
            return {};
        const QString code = Base.mid(Prefixe.size());
        return CodeDossier::Valide(code) ? code : QString();
    };
    QString code;
    bool conforme = false;
    switch (Type) {
    case tbPaie:
        code = prefixe(u"paie_"_s);
        conforme = !code.isEmpty();
        break;
    case tbDsn:
        code = prefixe(u"dsn_"_s);
        conforme = !code.isEmpty();
        break;
    // The common bases are told apart by their position in BasesCommunes, 1 here and 0 for
    // tbSuperviseur, so reordering that list would swap them.
    case tbCPaieQel:
        conforme = Base.compare(ComptesCollaborateurs::BasesCommunes().value(1), Qt::CaseInsensitive) == 0;
        break;
    case tbSuperviseur:
        conforme = Base.compare(ComptesCollaborateurs::BasesCommunes().value(0), Qt::CaseInsensitive) == 0;
        break;
    case tbInconnu:
        break;
    }
    // An unknown kind ends here too, as it leaves conforme false.
    if (!conforme)
        throw Exception(u"La base %1 n'est pas de la sorte que décrit son fichier de structure"_s.arg(Base));
    return code;
}

} // namespace

bool Administrateur(TConnexionClient &Connexion)
{
    const QString code = Connexion.Collaborateur().value(u"COL_CODE"_s).toString();
    TMariaDBConnexion &cnx = Connexion.Connexion();
    TMariaDBResultat resultat(
        cnx, u"SELECT 1 FROM DROIT_ADMINISTRATION WHERE DA_COL_CODE = %1"_s.arg(cnx.Litteral(code)), true);
    // The first row is enough for the answer; the loop after it only reads the result to its end.
    const bool trouve = resultat.Suivant();
    while (resultat.Suivant()) {
    }
    return trouve;
}

TFichiers Autoriser(TConnexionClient &Connexion, const QString &Base, const QString &FichierStructure,
                    const QString &FichierSql, bool Modifier)
{
    // Checked first and only for a change: other uses need no administration right but go through
    // all the checks below.
    if (Modifier && !Administrateur(Connexion))
        throw Exception(
            u"La création et la mise à jour des bases sont réservées aux collaborateurs qui ont le "
            "droit d'administration."_s);
    const QString commun = Connexion.AdresseServeur(TPaieClient::CleRepertoireCommun());
    if (commun.trimmed().isEmpty())
        throw Exception(u"Le répertoire commun n'est pas défini (paramètre %1 du composant)."_s.arg(
            TPaieClient::CleRepertoireCommun()));
    // Links are resolved here so that the comparisons below are between real paths. The canonical
    // path of a missing folder is empty.
    const QString dossierBases = QFileInfo(QDir(commun).filePath(u"base"_s)).canonicalFilePath();
    if (dossierBases.isEmpty())
        throw Exception(u"Le dossier des structures %1/base est introuvable."_s.arg(commun));

    TFichiers fichiers;
    const QString nom = QFileInfo(FichierStructure).fileName();
    fichiers.Type = MajStructureBase::TypeDepuisFichier(nom);
    // Built from the bare file name, so a folder given by the caller has no part in the path that
    // is returned.
    fichiers.Structure = QDir(dossierBases).filePath(nom);
    // Both paths are resolved and must be the same file: one of the same name in another folder is
    // refused. The test for an empty path matters, because two missing files would both resolve to
    // an empty string and compare equal.
    const QString demande = QFileInfo(FichierStructure).canonicalFilePath();
    if (fichiers.Type == tbInconnu || demande.isEmpty() ||
        demande != QFileInfo(fichiers.Structure).canonicalFilePath())
        throw Exception(u"Fichier de structure refusé : %1 (seuls ceux de l'installation, dans %2, sont "
                        "acceptés)"_s.arg(FichierStructure, dossierBases));
    // The SQL file is optional; without one, Sql is left unset by this function.
    if (!FichierSql.isEmpty()) {
        const QFileInfo sql(FichierSql);
        // The folder and the extension are checked on the resolved path, so a link in the folder
        // that leads elsewhere is refused. The file must lie directly in the folder, not below it.
        fichiers.Sql = sql.canonicalFilePath();
        if (fichiers.Sql.isEmpty() || QFileInfo(fichiers.Sql).absolutePath() != dossierBases ||
            !fichiers.Sql.endsWith(u".sql"_s, Qt::CaseInsensitive))
            throw Exception(u"Fichier SQL refusé : %1 (seuls ceux de l'installation, dans %2, sont "
                            "acceptés)"_s.arg(FichierSql, dossierBases));
    }

    const QString code = CodeDossierDeLaBase(Base, fichiers.Type);
    // The code is empty for a common base, which belongs to no dossier and so skips this check.
    if (!code.isEmpty() && !Connexion.DossierAutorise(code))
        throw Exception(u"Dossier %1 inconnu ou non autorisé."_s.arg(code));
    return fichiers;
}

} // namespace DroitsBases
