#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTreeWidgetItem;
class QWidget;
class TServeurQELPaie;
class TVeyClientSuperviseur;

// An establishment of the dossier as the partner download names it.
struct TEtablissementUlmar
{
    QString Code;
    QString Libelle;
};

// What the download of one establishment gave: the names of the documents filed, or an error.
struct TCompteRenduEtab
{
    QString Libelle; // "Etablissement <code>-<label>", or the id when it is unknown
    QStringList Documents;
    bool Erreur = false;
};

namespace DocumentsUlmar {

// Downloads, establishment by establishment (ListeCodes: ids separated by ";"), the partner's documents
// into the store under the filing plan. Runs on a worker thread: it builds plain data only. A failure on
// one establishment is reported in its entry and the others go on.
QList<TCompteRenduEtab>
Telecharger(const QString &ListeCodes, const QHash<qint64, TEtablissementUlmar> &Etablissements,
            qint64 PlanClassId,
            const std::function<QString(qint64 IdEtab, qint64 PlanClass)> &Telechargement);

// The report tree, built on the window's thread: per establishment a node, its filing-plan node and
// one child per document ("- Aucun document", "- Erreur lors de la récupération"). Owned by the caller.
QList<QTreeWidgetItem *> Noeuds(const QList<TCompteRenduEtab> &CompteRendu, const QString &PlanClassLibelle);

// "Documents Ulmar...": the establishments to tick, the contracts' filing plan ("PCDT", asked of the
// user through DemanderPlan when the cabinet has none), the download behind the wait window, then the
// report tree.
void Executer(TServeurQELPaie &Serveur, const QString &CodeDossier,
              const std::function<bool(qint64 &Id, QString &Libelle)> &DemanderPlan,
              QWidget *Parent = nullptr);

// "Supprimer contrat": the contract's generated documents are deleted from the store once the user
// confirms; the number deleted (0 when there was none or the user said No).
int SupprimerDocumentsContrat(TVeyClientSuperviseur &Vey, const QString &CodeDossier, qint64 CttId,
                              QWidget *Parent = nullptr);

} // namespace DocumentsUlmar
