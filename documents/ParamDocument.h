#pragma once

#include "documents/GestionMQTBulletin.h"

#include <QString>

#include <functional>

// The kinds of rich-text model a contract's documents are printed from.
enum TTypeModele {
    tmContratCdiTempsPlein,
    tmContratCdiTempsPartiel,
    tmContratCddTempsPlein,
    tmContratCddTempsPartiel,
    tmCertificatTvl,
    tmCertificatTvlSansPort,
    tmCertificatTvlPrev,
    tmCertificatTvlMut,
    tmSoldeToutCompte,
    tmCourrierReprise,
};

// One kind: the store's model identifier, the standard file of the templates folder and the settings
// key of the dossier and of the cabinet.
struct TDescriptionModele
{
    QString Identifiant;
    QString FichierStandard;
    QString Cle;
};

// Which model file a contract, certificate, final settlement or re-employment letter uses: the
// contract's own model, then the dossier's choice (0 follow the cabinet, 1 standard, 2 its own model),
// the cabinet's (0 standard, 1 its own model) and the standard file; and the contract's own copy of a
// model, edited and stored.
namespace ParamDocument {

const TDescriptionModele &Description(TTypeModele Type);
// The kind of contract model for a nature and working-time mode (DSN codes); false when none applies.
bool ClasserContrat(const QString &Nature, const QString &Modalite, TTypeModele &Type);

// The model file of the contract (used where it is) and, in ModeleContrat, its kind's identifier
// (empty when no kind applies). Raises "Fusion impossible: le contrat ne répond à aucun critère de
// fusion." when no model applies or none is found.
QString RecupererDocumentContrat(const TContexteModeles &Contexte, QString &ModeleContrat, int IdContrat,
                                 bool IgnorerNiveauContrat);
// 0 health and provident portability, 1 without portability, 2 provident only, 3 health only; any
// other type gives an empty text. These three give a copy in the private temporary folder.
QString RecupererDocumentCertificat(const TContexteModeles &Contexte, int TypeDeCertificat, int IdContrat);
QString RecupererDocumentSolde(const TContexteModeles &Contexte, int IdContrat);
QString RecupererDocumentReprise(const TContexteModeles &Contexte, int IdContrat);

// The editor the contract's own copy is opened in before it is stored; none in programs without
// windows.
using TEditeurModele = std::function<void(const QString &Fichier)>;
// Copies the model as "<name>_<dossier>_<contract>.cmt" into the private temporary folder, lets the
// editor change it and stores it as the contract's model of that identifier; gives the copy's path.
QString SauvegarderContratDocument(const TContexteModeles &Contexte, const QString &FichierCMT,
                                   const QString &TypeDeModele, int IdContrat, const TEditeurModele &Editeur);

} // namespace ParamDocument
