/*
 * Finds the template file for a contract or an annexed document, and stores a contract's edited
 * template in the GED. The search goes from the most specific level to the most general: the
 * contract's own template, then the one the dossier setting points to, which may defer to the
 * cabinet, then the standard file. An empty path means that a level has nothing to offer. Contract
 * lookups return the path as found, whereas annexes are copied to the private temporary folder
 * first.
 */
#include "documents/ParamDocument.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "documents/ClientGed.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ParamDocument {

namespace {

// Used for two failures: a contract that cannot be classified, and a classified one for which no
// template is found.
const QString ErreurFusion = u"Fusion impossible: le contrat ne répond à aucun critère de fusion."_s;
const QString ErreurCabinet = u"Récupération du document impossible: Veuillez lier un dossier au cabinet !"_s;

// Never returns an empty path: when the search finds nothing, the expected location is returned. A
// missing standard file therefore shows up only when it is used, for instance as a failed copy in
// CopierDansTemp.
QString Standard(const TContexteModeles &C, TTypeModele Type)
{
    const QString nom = Description(Type).FichierStandard;
    const QString f = GestionMQTBulletin::FichierDuRepertoire(C.RepEtat, nom);
    return f.isEmpty() ? QDir(C.RepEtat).filePath(nom) : f;
}

// Without a GED the result is empty, so callers carry on with the next level as if the contract
// had no template.
QString ModeleContrat(const TContexteModeles &C, TTypeModele Type, int IdContrat)
{
    return C.Ged ? C.Ged->FichierModeleContrat(C.CodeDossier, Description(Type).Identifiant, IdContrat)
                 : QString();
}

QString ModeleDossier(const TContexteModeles &C, TTypeModele Type)
{
    return C.Ged ? C.Ged->FichierModeleDossier(C.CodeDossier, Description(Type).Identifiant) : QString();
}

// The cabinet's choice: its own model when it is set to it (which may be none), else the standard file.
QString ChoixCabinet(const TContexteModeles &C, TTypeModele Type)
{
    // Only the value 1 selects the cabinet's own template; any other value means the standard
    // file.
    if (TParamCabinet(C.BaseSuperviseur).LireEntier(Description(Type).Cle) != 1)
        return Standard(C, Type);
    if (!C.Ged)
        return {};
    // A GED failure stops the whole lookup with the message about linking a dossier to the
    // cabinet. An empty path, by contrast, lets the callers fall back to the standard file.
    try {
        return C.Ged->FichierModeleCabinet(Description(Type).Identifiant);
    } catch (const std::exception &) {
        throw Exception(ErreurCabinet);
    }
}

// The callers read 0 as "follow the cabinet", 1 as the standard file and 2 as the dossier's own
// template.
int ChoixDossier(const TContexteModeles &C, TTypeModele Type)
{
    return TParamDossier(C.BaseDossier).LireEntier(Description(Type).Cle);
}

// The copy in the private temporary folder, replacing an older one.
QString CopierDansTemp(const QString &Fichier)
{
    const QString copie = QDir(PrivateTemp::Folder()).filePath(QFileInfo(Fichier).fileName());
    // A file already in the temporary folder is its own copy; going on would delete it just before
    // trying to copy it.
    if (QFileInfo(copie).absoluteFilePath() == QFileInfo(Fichier).absoluteFilePath())
        return copie;
    // QFile::copy does not overwrite an existing file, so the older copy must go first. Copies are
    // named after the file alone, so two sources with the same name share one copy and the latest
    // wins.
    QFile::remove(copie);
    if (!QFile::copy(Fichier, copie))
        throw Exception(u"Impossible de copier le modèle %1 dans %2"_s.arg(Fichier, copie));
    PrivateTemp::RestrictFile(copie);
    return copie;
}

// Every path ends in a copy, so the caller can change the result without touching the template it
// came from.
QString DocumentAnnexe(const TContexteModeles &C, TTypeModele Type, int IdContrat)
{
    QString f = ModeleContrat(C, Type, IdContrat);
    if (f.isEmpty()) {
        const int choix = ChoixDossier(C, Type);
        if (choix == 0)
            f = ChoixCabinet(C, Type);
        else if (choix == 2)
            f = ModeleDossier(C, Type);
    }
    // Setting 1, unknown settings and levels that gave nothing all end here. With setting 2 and no
    // GED, for example, ModeleDossier returns an empty path and the standard file is copied.
    if (f.isEmpty())
        f = Standard(C, Type);
    return CopierDansTemp(f);
}

} // namespace

// Rows are indexed by the enum value, so their order must follow TTypeModele; inserting a row in
// the middle would shift all those after it. Each row groups the identifier given to the GED, the
// standard file name and the key of the setting. The keys follow no single pattern and cannot be
// derived from the identifiers. The reference stays valid for the whole run.
const TDescriptionModele &Description(TTypeModele Type)
{
    static const TDescriptionModele d[] = {
        {u"CONTRAT_CDI_TEMPS_PLEIN"_s, u"Modele_Contrat_Duree_Inder_Temps_Plein.cmt"_s,
         u"TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN"_s},
        {u"CONTRAT_CDI_TEMPS_PARTIEL"_s, u"Modele_Contrat_Duree_Inder_Temps_Partiel.cmt"_s,
         u"TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PARTIEL"_s},
        {u"CONTRAT_CDD_TEMPS_PLEIN"_s, u"Modele_Contrat_Duree_Der_Temps_Plein.cmt"_s,
         u"TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PLEIN"_s},
        {u"CONTRAT_CDD_TEMPS_PARTIEL"_s, u"Modele_Contrat_Duree_Der_Temps_Partiel.cmt"_s,
         u"TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PARTIEL"_s},
        {u"CERTIFICAT_TVL"_s, u"Modele_Certificat_Tvl_Prevoyance_Mutuelle.cmt"_s,
         u"TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO"_s},
        {u"CERTIFICAT_TVL_SANS_PORT"_s, u"Modele_Certificat_Sans_Portabilite.cmt"_s,
         u"TYPE_DOCUMENT_CERTIFICAT_TVL_SANS_PORTA"_s},
        {u"CERTIFICAT_TVL_PREV"_s, u"Modele_Certificat_Tvl_Prevoyance.cmt"_s,
         u"TYPE_DOCUMENT_CERTIFICAT_TVL_PREVO"_s},
        {u"CERTIFICAT_TVL_MUT"_s, u"Modele_Certificat_Tvl_Mutuelle.cmt"_s,
         u"TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU"_s},
        {u"SOLDE_TOUT_COMPTE"_s, u"Modele_Solde_Tout_Compte.cmt"_s, u"TYPE_DOCUMENT_SOLDE"_s},
        {u"COURRIER_REPRISE"_s, u"Modele_Courrier_Reprise.cmt"_s, u"TYPE_DE_DOCUMENT_COURRIER_REPRISE"_s},
    };
    return d[Type];
}

// Codes are compared as exact text, so "1" does not match "01". Nature "02" with modality "10"
// gives tmContratCddTempsPlein, and "01" with "20" gives tmContratCdiTempsPartiel. Code "10"
// appears in two lists because nature and modality are separate code sets. On false, Type is left
// unchanged.
bool ClasserContrat(const QString &Nature, const QString &Modalite, TTypeModele &Type)
{
    static const QStringList cdi{u"01"_s, u"07"_s, u"09"_s, u"82"_s, u"91"_s};
    static const QStringList cdd{u"02"_s, u"10"_s, u"60"_s, u"92"_s};
    static const QStringList plein{u"10"_s, u"99"_s};
    static const QStringList partiel{u"20"_s, u"41"_s, u"42"_s};
    const bool estCdi = cdi.contains(Nature), estCdd = cdd.contains(Nature);
    const bool estPlein = plein.contains(Modalite), estPartiel = partiel.contains(Modalite);
    if (!(estCdi || estCdd) || !(estPlein || estPartiel))
        return false;
    Type = estCdi ? (estPlein ? tmContratCdiTempsPlein : tmContratCdiTempsPartiel)
                  : (estPlein ? tmContratCddTempsPlein : tmContratCddTempsPartiel);
    return true;
}

// ModeleContratId is emptied first and filled once the contract is classified, so it is still set
// when the later search for a file throws.
QString RecupererDocumentContrat(const TContexteModeles &C, QString &ModeleContratId, int IdContrat,
                                 bool IgnorerNiveauContrat)
{
    ModeleContratId.clear();
    auto q = RequeteDocuments::Ouvrir(
        C.BaseDossier->Base(),
        u"SELECT CTT_NATURE_CONTRAT, CTT_MODALITE_EXERCICE FROM CONTRAT WHERE CTT_ID = :ID"_s,
        {{u"ID"_s, IdContrat}});
    TTypeModele type{};
    // The empty test comes first so that no field is read when the contract does not exist.
    if (q->IsEmpty() || !ClasserContrat(q->FieldByName(u"CTT_NATURE_CONTRAT"_s)->AsString(),
                                        q->FieldByName(u"CTT_MODALITE_EXERCICE"_s)->AsString(), type))
        throw Exception(ErreurFusion);
    ModeleContratId = Description(type).Identifiant;
    QString f = IgnorerNiveauContrat ? QString() : ModeleContrat(C, type, IdContrat);
    if (f.isEmpty()) {
        // Stricter than DocumentAnnexe: only setting 0 falls back to the standard file. With
        // setting 2 and no dossier template, or with an unknown setting, the path stays empty and
        // the exception below is thrown.
        switch (ChoixDossier(C, type)) {
        case 0:
            f = ChoixCabinet(C, type);
            if (f.isEmpty())
                f = Standard(C, type);
            break;
        case 1:
            f = Standard(C, type);
            break;
        case 2:
            f = ModeleDossier(C, type);
            break;
        default:
            break;
        }
    }
    if (f.isEmpty())
        throw Exception(ErreurFusion);
    return f;
}

// TypeDeCertificat is an index into the table below, so 2 gives tmCertificatTvlPrev. Outside 0 to
// 3 the result is an empty path, not an exception.
QString RecupererDocumentCertificat(const TContexteModeles &C, int TypeDeCertificat, int IdContrat)
{
    static const TTypeModele types[] = {tmCertificatTvl, tmCertificatTvlSansPort, tmCertificatTvlPrev,
                                        tmCertificatTvlMut};
    if (TypeDeCertificat < 0 || TypeDeCertificat > 3)
        return {};
    return DocumentAnnexe(C, types[TypeDeCertificat], IdContrat);
}

QString RecupererDocumentSolde(const TContexteModeles &C, int IdContrat)
{
    return DocumentAnnexe(C, tmSoldeToutCompte, IdContrat);
}

QString RecupererDocumentReprise(const TContexteModeles &C, int IdContrat)
{
    return DocumentAnnexe(C, tmCourrierReprise, IdContrat);
}

// Works on a copy named after the contract, so the starting template keeps its content. Returns
// the path of that copy.
QString SauvegarderContratDocument(const TContexteModeles &C, const QString &FichierCMT,
                                   const QString &TypeDeModele, int IdContrat, const TEditeurModele &Editeur)
{
    const QString temp = PrivateTemp::Folder();
    // A name without a slash is looked up in the temporary folder; anything else is used as a
    // path.
    const QFileInfo source(FichierCMT.contains(u'/') ? FichierCMT : QDir(temp).filePath(FichierCMT));
    // "Modele.cmt" for dossier D1 and contract 42 gives "Modele_D1_42.cmt", which keeps the copies
    // of different contracts apart.
    const QString copie =
        QDir(temp).filePath(u"%1_%2_%3.cmt"_s.arg(source.completeBaseName(), C.CodeDossier).arg(IdContrat));
    if (source.absoluteFilePath() != QFileInfo(copie).absoluteFilePath()) {
        QFile::remove(copie);
        if (!QFile::copy(source.filePath(), copie))
            throw Exception(u"Impossible de copier le modèle %1 dans %2"_s.arg(source.filePath(), copie));
        PrivateTemp::RestrictFile(copie);
    }
    // The editor is optional. It must have finished writing when it returns, because the file is
    // stored right afterwards.
    if (Editeur)
        Editeur(copie);
    // Tested after the editing, so when this throws the edited copy is still in the temporary
    // folder.
    if (!C.Ged)
        throw Exception(
            u"La GED n'est pas disponible : le modèle du contrat %1 n'est pas enregistré"_s.arg(IdContrat));
    C.Ged->SauverModeleContrat(C.CodeDossier, TypeDeModele, copie, IdContrat);
    return copie;
}

} // namespace ParamDocument
