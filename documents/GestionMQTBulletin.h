#pragma once

#include <QString>
#include <QStringList>

class IClientGed;
class TQELPaieDatabase;

// Where a payslip's template is looked for: the dossier's payroll base, the supervisor base (the
// cabinet's settings), the templates folder and the document store of personalised templates.
struct TContexteModeles
{
    QString CodeDossier;
    TQELPaieDatabase *BaseDossier = nullptr;
    TQELPaieDatabase *BaseSuperviseur = nullptr;
    QString RepEtat;
    IClientGed *Ged = nullptr; // none: no personalised template can be fetched
};

// The choice of a payslip's template file among seven places, from the payslip itself to the
// templates folder: the payslip, its contract, its establishment, the dossier's setting, the cabinet's
// setting, "Bulletin.mqt", then the first "*bulletin*.mqt" of the folder. A place naming "-1.mqt" names
// the personalised template kept in the document store. File names are matched without regard to case,
// and only plain names of files directly in the templates folder are taken.
namespace GestionMQTBulletin {

// The name that stands for the personalised template of the store.
inline const QString ModeleGed = QStringLiteral("-1.mqt");

// The full path of the template of one payslip; raises "Echec de récupération d'un modèle de bulletin
// valide" when there is none anywhere.
QString GetFichierMQT(const TContexteModeles &Contexte, int IdEtablissement, int IdContrat, int IdBulletin);
// The names the first five places give: the payslip's BUL_MODELE, its contract's CTT_MODELE_BULLETIN,
// its establishment's ETAB_MODELE_BULLETIN, the dossier's and the cabinet's settings.
struct TNomsModeles
{
    QString Bulletin;
    QString Contrat;
    QString Etablissement;
    QString Dossier;
    QString Cabinet;
};
// GetFichierMQT from names a run read once for all its payslips.
QString FichierMQT(const TContexteModeles &Contexte, const TNomsModeles &Noms);
QString GetMQTDossier(const TContexteModeles &Contexte);
QString GetMQTCabinet(const TContexteModeles &Contexte);
void SetMQTDossier(const TContexteModeles &Contexte, const QString &NomFichierMQT);
void SetMQTCabinet(const TContexteModeles &Contexte, const QString &NomFichierMQT);
// The names of the folder's "*bulletin*.mqt" files, sorted without regard to case.
QStringList GetListeMQTRepEtat(const QString &RepEtat);
// The path of a file of the folder named Nom without regard to case; empty when there is none or the
// name is not a plain file name.
QString FichierDuRepertoire(const QString &RepEtat, const QString &Nom);

} // namespace GestionMQTBulletin
