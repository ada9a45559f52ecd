/*
 * Downloads the documents of the establishments the user ticks, shows the outcome as a tree, and
 * separately deletes the documents filed for a contract. Executer chains the steps: selection,
 * filing plan, Telecharger, then Noeuds for the display. Telecharger receives the download as a
 * function and works on a prepared table of establishments, so it needs neither the database nor
 * the client component itself.
 */
#include "app/documents/DocumentsUlmar.h"

#include "app/documents/FormParamPlanClassementFonction.h"
#include "app/documents/PlanClassementFonction.h"
#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSource.h"
#include "ui/grids/FormArborescence.h"
#include "ui/grids/SelectionMultiEnreg.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QTreeWidgetItem>

using namespace Qt::StringLiterals;

namespace DocumentsUlmar {

QList<TCompteRenduEtab>
Telecharger(const QString &ListeCodes, const QHash<qint64, TEtablissementUlmar> &Etablissements,
            qint64 PlanClassId, const std::function<QString(qint64 IdEtab, qint64 PlanClass)> &Telechargement)
{
    QList<TCompteRenduEtab> compteRendu;
    // "12; 15;;" gives two codes, 12 and 15: empty parts are skipped and the blanks trimmed below.
    // The report keeps the order of the list.
    for (const QString &code : ListeCodes.split(u';', Qt::SkipEmptyParts)) {
        TCompteRenduEtab etab;
        // Set before anything can throw, so that an unknown code still appears in the report, as
        // "Etablissement 15" for example.
        etab.Libelle = u"Etablissement "_s + code.trimmed();
        try {
            bool ok = false;
            const qint64 id = code.trimmed().toLongLong(&ok);
            const auto it = Etablissements.constFind(id);
            // ok is tested as well because a text that is not a number converts to 0, which could
            // otherwise match a real id.
            if (!ok || it == Etablissements.cend())
                throw Exception(u"Id Etablissement inexistant"_s);
            etab.Libelle = u"Etablissement "_s + it->Code + u"-"_s + it->Libelle;
            // The answer is one text with a document on each CRLF-ended line; an empty answer
            // leaves Documents empty without being an error.
            const QString documents = Telechargement(id, PlanClassId).trimmed();
            for (const QString &ligne : documents.split(u"\r\n"_s, Qt::SkipEmptyParts))
                if (!ligne.trimmed().isEmpty())
                    etab.Documents << ligne.trimmed();
        } catch (const std::exception &) {
            // A failure marks this establishment alone and the loop goes on. Lines already read
            // are dropped, so an entry in error never carries documents.
            etab.Documents.clear();
            etab.Erreur = true;
        }
        compteRendu << etab;
    }
    return compteRendu;
}

QList<QTreeWidgetItem *> Noeuds(const QList<TCompteRenduEtab> &CompteRendu, const QString &PlanClassLibelle)
{
    QList<QTreeWidgetItem *> noeuds;
    for (const TCompteRenduEtab &etab : CompteRendu) {
        // Created without a parent, so the caller must delete it; its child nodes are freed along
        // with it.
        auto *noeudEtab = new QTreeWidgetItem(QStringList{etab.Libelle});
        auto *noeudPlan = new QTreeWidgetItem(noeudEtab, QStringList{PlanClassLibelle});
        // Tested before the empty list: a failed download has no documents either and would
        // otherwise be shown as "Aucun document".
        if (etab.Erreur)
            new QTreeWidgetItem(noeudPlan, QStringList{u"- Erreur lors de la récupération"_s});
        else if (etab.Documents.isEmpty())
            new QTreeWidgetItem(noeudPlan, QStringList{u"- Aucun document"_s});
        else
            for (const QString &document : etab.Documents)
                new QTreeWidgetItem(noeudPlan, QStringList{document});
        noeuds << noeudEtab;
    }
    return noeuds;
}

void Executer(TServeurQELPaie &Serveur, const QString &CodeDossier,
              const std::function<bool(qint64 &Id, QString &Libelle)> &DemanderPlan, QWidget *Parent)
{
    TQELPaieDossier *dossier = Serveur.GetDossier(CodeDossier);
    // Declared before source and selection, and so destroyed after them: both work on this query's
    // records.
    const auto query = dossier->CreerQuery(
        u"select ETAB_ID, ETAB_MATRICULE as Code, ETAB_LIBELLE as Libelle from etablissement"_s);
    QHash<qint64, TEtablissementUlmar> etablissements;
    for (; !query->Eof(); query->Next())
        etablissements.insert(
            query->FieldByName(u"ETAB_ID"_s)->AsLargeInt(),
            {query->FieldByName(u"Code"_s)->AsString(), query->FieldByName(u"Libelle"_s)->AsString()});
    // The loop above left the query at its end; the selection window needs it back on the first
    // record.
    query->First();
    TDataSource source;
    source.SetDataSet(query.get());
    TSelectionMultiEnreg selection;
    // The id column is hidden from the user, yet the ticked values must be ETAB_ID values, since
    // Telecharger looks them up in etablissements by that key.
    selection.SetCacherColID(true);
    selection.SetColonneFocus(2);
    selection.SetDataSource(&source);
    if (!selection.Executer())
        return;

    auto [planClassId, planClassLibelle] =
        PlanClassementFonction::PlanDeFonction(*Serveur.BaseCSuperviseur(), u"PCDT"_s);
    // -1 means that no plan is set for the function "PCDT"; the user is then asked for one, and
    // the answer serves this download without being stored here.
    if (planClassId == -1) {
        if (!DemanderPlan) {
            QelMessageDlg::Afficher(TFormParamPlanClassementFonction::MessageSansChoixPlan(), mtWarning,
                                    TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
            return;
        }
        if (!DemanderPlan(planClassId, planClassLibelle))
            return;
        // An accepted choice with neither a positive id nor a label counts as no choice.
        if (planClassId <= 0 && planClassLibelle.isEmpty())
            return;
    }
    // The separator must stay the one Telecharger splits on.
    const QString listeCodes = selection.ListeCoche().join(u';');
    if (listeCodes.isEmpty()) {
        QelMessageDlg::Afficher(u"Aucun établissement n'a été sélectionné."_s, mtWarning,
                                TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
        return;
    }
    TVeyClientSuperviseur *vey = Serveur.DllVey();
    QList<TCompteRenduEtab> compteRendu;
    // The work fills compteRendu by reference and uses other locals the same way, so
    // ExecuterAttendre must not return before it has finished.
    TFormAttenteSansProgression::ExecuterAttendre(
        [&] {
            compteRendu =
                Telecharger(listeCodes, etablissements, planClassId, [vey](qint64 Etab, qint64 Plan) {
                    return vey->TelechargerDocumentsEtabUlmar(Etab, Plan);
                });
        },
        u"Attente du compte rendu de téléchargement"_s, u"Patientez..."_s);
    const QList<QTreeWidgetItem *> noeuds = Noeuds(compteRendu, planClassLibelle);
    // The window gets read-only pointers and the nodes remain owned here; they are freed once
    // AfficherFeuille has returned.
    const QList<const QTreeWidgetItem *> lecture(noeuds.cbegin(), noeuds.cend());
    TFormArborescence::AfficherFeuille(lecture, u"Compte rendu de téléchargement des fichiers"_s);
    qDeleteAll(noeuds);
}

int SupprimerDocumentsContrat(TVeyClientSuperviseur &Vey, const QString &CodeDossier, qint64 CttId,
                              QWidget *Parent)
{
    const QStringList ids = Vey.RecupererDocumentDaaIdAvecCritereCTTQELPAIE(CodeDossier, u"CONTRAT"_s, CttId);
    if (ids.isEmpty()) {
        QelMessageDlg::Afficher(u"Il n'y a aucun contrat à supprimer."_s, mtInformation, TMsgDlgButtons{mbOK},
                                0, mrOk, Parent);
        return 0;
    }
    // Any answer other than Yes deletes nothing and returns 0, the same result as when there was
    // nothing to delete.
    if (QelMessageDlg::Afficher(u"Confirmez-vous la suppression ?"_s, mtWarning, TMsgDlgButtons{mbYes, mbNo},
                                0, mrNo, Parent) != mrYes)
        return 0;
    // Adds up what SupprimerDocumentGed returns for each id, so the total can differ from the
    // number of ids found.
    int supprimes = 0;
    for (const QString &id : ids)
        supprimes += Vey.SupprimerDocumentGed(id.toLongLong(), CodeDossier);
    return supprimes;
}

} // namespace DocumentsUlmar
