/*
 * Runs the payroll operations of a signed-in collaborator on top of a session object it shares
 * with its caller. The order is Connect, then SetCodeDossier, then CreeMajBase; the access level,
 * cabinet parameters and structure file need the session but no chosen dossier. These operations
 * first reset the session's refusal, then check their preconditions, and leave the reason for a
 * failure in that same session. CreeMajBase compares or applies the structure files found through
 * CheminStructure, working over a separate connection opened with the system account.
 */
#include "suite/client/PaieClient.h"

#include "base/Exception.h"
#include "dal/CodeDossier.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/DroitsBases.h"
#include "suite/client/MajStructureBase.h"
#include "suite/client/TraceClient.h"
#include "suite/client/VerrousServeur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// The session is kept by reference, so it must outlive this object.
TPaieClient::TPaieClient(TConnexionClient &Connexion)
    : FConnexion(Connexion)
{}

QString TPaieClient::CleRepertoireCommun()
{
    return u"REPERTOIRE_COMMUN"_s;
}

bool TPaieClient::CodeDossierValide(const QString &Code)
{
    return CodeDossier::Valide(Code);
}

// The constant false lets a bool method record its reason and leave in one return; methods that
// answer text or an optional call it, then return their own empty value.
bool TPaieClient::Refuser(const QString &Message, const QString &Complet)
{
    FConnexion.Refuser(Message, Complet);
    return false;
}

void TPaieClient::Connect(const QString &Serveur, const QString &Base, const QString &Utilisateur,
                          const QString &MotDePasse, const QString &)
{
    // Cleared before signing in, so a dossier chosen under one collaborator's rights is not
    // carried over to the next session, even if the sign-in fails.
    FDossier.clear();
    FConnexion.Connect(Utilisateur, MotDePasse, Serveur, Base);
}

void TPaieClient::Deconnect()
{
    FDossier.clear();
    FConnexion.Deconnect();
}

bool TPaieClient::SetCodeDossier(const QString &CodeDossier)
{
    // Dropping the old choice first means a refused code leaves no dossier selected rather than
    // the previous one. FDossier gets a value only at the end of this method, once the format and
    // the rights are checked; CreeMajBase relies on that and tests only that it isn't empty.
    FDossier.clear();
    FConnexion.Refuser({});
    if (!FConnexion.Connecte())
        return Refuser(u"Paie : aucun collaborateur connecté."_s);
    if (!CodeDossierValide(CodeDossier))
        return Refuser(u"Code dossier invalide : %1"_s.arg(CodeDossier));
    if (!FConnexion.DossierAutorise(CodeDossier))
        return Refuser(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
    FDossier = CodeDossier;
    return true;
}

QString TPaieClient::ProfilAcces(const QString &CodeDossier)
{
    FConnexion.Refuser({});
    if (!FConnexion.Connecte()) {
        Refuser(u"Paie : aucun collaborateur connecté."_s);
        return {};
    }
    if (!FConnexion.DossierAutorise(CodeDossier)) {
        Refuser(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
        return {};
    }
    // A level that isn't a number comes out as "0", which stays distinct from the empty text of a
    // refusal.
    return QString::number(FConnexion.Collaborateur().value(u"COL_I_NIVEAU"_s).toInt());
}

QString TPaieClient::CheminStructure(TypeBdd Type)
{
    const QString commun = FConnexion.AdresseServeur(CleRepertoireCommun());
    if (commun.trimmed().isEmpty()) {
        Refuser(u"Le répertoire commun n'est pas défini (paramètre %1 du composant)."_s.arg(
            CleRepertoireCommun()));
        return {};
    }
    // With the setting at "/srv/commun", the payroll type gives "/srv/commun/base/DB_PAIE.STRUCT".
    // Whether the file exists is not tested here.
    return QDir(QDir(commun).filePath(u"base"_s))
        .filePath(TQelTableVersionBase::GetNomFichier(Type, u".STRUCT"_s));
}

bool TPaieClient::CreeMajBase(const QString &PeriodeSurCreation)
{
    FConnexion.Refuser({});
    if (!FConnexion.Connecte())
        return Refuser(u"Paie : aucun collaborateur connecté."_s);
    if (FDossier.isEmpty())
        return Refuser(u"Paie : aucun dossier choisi."_s);
    // Four digits, then a month from 01 to 12: "202412" passes, "202400" and "202413" are refused.
    static const QRegularExpression periode(u"^\\d{4}(0[1-9]|1[0-2])$"_s);
    if (!PeriodeSurCreation.isEmpty() && !periode.match(PeriodeSurCreation).hasMatch())
        return Refuser(u"Période de création invalide : %1 (aaaamm attendu)"_s.arg(PeriodeSurCreation));
    try {
        // The dossier server of the dossier's cabinet, else the component's own server.
        TMariaDBConnexion &cnx = FConnexion.Connexion();
        // Stays empty when the query finds no row, a NULL or only blanks; the session's own server
        // is then used.
        QString serveur;
        TMariaDBResultat resultat(
            cnx,
            u"SELECT P.PPC_ADRESSE_SERVEUR_DOSSIERS FROM DOSSIER D JOIN PARAM_PAIE_CABINET P "
            "ON P.PPC_SOC_CODE = D.DOS_SOC_CODE WHERE D.DOS_CODE = %1"_s.arg(cnx.Litteral(FDossier)),
            true);
        if (resultat.Suivant() && !resultat.EstNull(0))
            serveur = resultat.Texte(0).trimmed();
        if (serveur.isEmpty())
            serveur = FConnexion.Serveur();
        const std::unique_ptr<TMariaDBConnexion> bases =
            OuvrirBaseClient(CompteSysteme::Lire(FConnexion.CheminCompte()), serveur, {});
        // Another opening that waits on this one's upgrade names this collaborator.
        const VerrousServeur::TDetention detention(*bases,
                                                   VerrousServeur::Collaborateur(FConnexion.Collaborateur()));
        // Creating or changing a base is the administration's: anyone else opens bases that are ready.
        const bool administrateur = DroitsBases::Administrateur(FConnexion);
        // The payroll base is finished before the DSN base starts, so a false answer can come
        // after the first one has already been changed.
        for (const auto &[type, prefixe] : {std::pair{tbPaie, u"paie_"_s}, {tbDsn, u"dsn_"_s}}) {
            const QString chemin = CheminStructure(type);
            if (chemin.isEmpty())
                return false;
            TStructureBase structure;
            QString texte;
            MajStructureBase::LireFichier(chemin, structure, texte);
            const QString base = prefixe + FDossier;
            // The comparison runs only for a collaborator without the administration right, who is
            // stopped before anything is applied to this base. An administrator goes straight to
            // Appliquer, which tells whether it changed something.
            if (!administrateur && !MajStructureBase::Comparer(*bases, base, structure, type).AJour())
                return Refuser(
                    u"La base %1 du dossier %2 doit être créée ou mise à jour : seul un collaborateur "
                    "qui a le droit d'administration peut le faire."_s.arg(base, FDossier));
            const bool modifiee = MajStructureBase::Appliquer(*bases, base, structure, type, texte);
            TraceClient::Ecrire(u"VeyQELPaie"_s,
                                u"creeMajBaseQELPaie : base %1 %2 (version %3)"_s
                                    .arg(base, modifiee ? u"créée ou mise à jour"_s : u"à jour"_s)
                                    .arg(structure.NumVersion()));
        }
        return true;
    } catch (const std::exception &e) {
        // What the database or structure calls throw ends here: the user gets a general message
        // and the exception's text goes into the detailed one.
        return Refuser(u"Création ou mise à jour des bases du dossier %1 impossible."_s.arg(FDossier),
                       QString::fromUtf8(e.what()));
    }
}

std::optional<TEnregistrementClient> TPaieClient::Parametres(const QString &CodeCabinet)
{
    FConnexion.Refuser({});
    if (!FConnexion.Connecte()) {
        Refuser(u"Paie : aucun collaborateur connecté."_s);
        return std::nullopt;
    }
    return FConnexion.ParametresPaie(CodeCabinet);
}

QString TPaieClient::FichierStructure(const QString &Repertoire, const QString &NomFichier)
{
    FConnexion.Refuser({});
    if (!FConnexion.Connecte()) {
        Refuser(u"Paie : aucun collaborateur connecté."_s);
        return {};
    }
    // The name is joined to Repertoire below, so a slash, "." or ".." could point elsewhere than
    // to a file directly in that folder.
    if (NomFichier.isEmpty() || NomFichier.contains(u'/') || NomFichier == u"."_s || NomFichier == u".."_s) {
        Refuser(u"Nom de fichier invalide : %1"_s.arg(NomFichier));
        return {};
    }
    if (!QFileInfo(Repertoire).isDir()) {
        Refuser(u"Répertoire introuvable : %1"_s.arg(Repertoire));
        return {};
    }
    // Resolved before the target is touched: without the common folder setting, an earlier copy
    // stays in place and CheminStructure has already recorded the reason.
    const QString source = CheminStructure(tbPaie);
    if (source.isEmpty())
        return {};
    const QString cible = QDir(Repertoire).filePath(NomFichier);
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first. If it
    // can't be removed, the copy fails and is reported below.
    QFile::remove(cible);
    if (!QFile::copy(source, cible)) {
        Refuser(u"Copie du fichier de structure %1 vers %2 impossible."_s.arg(source, cible));
        return {};
    }
    return cible;
}
