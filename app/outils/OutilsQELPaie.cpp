/*
 * Replaces one criterion by another on the payslip documents of a dossier, from a single button.
 * The work has two phases: DocumentsAMettreAJour reads the bulletin table and the document store
 * to build the complete list, then Remplacer changes the documents one by one. The user's
 * confirmation falls between them, so nothing is modified before the list is complete and
 * accepted. The store is reached through IGedCriteres, which TGedCriteresVey implements by
 * forwarding to the client component.
 */
#include "app/outils/OutilsQELPaie.h"

#include "base/Exception.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELQuery.h"
#include "ui/messages/Contexte.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

std::optional<QList<std::pair<QString, QString>>> TGedCriteresVey::Criteres(const QString &CodeDossier,
                                                                            const QString &DaaId)
{
    const auto document = FVey.RecupererDocument(CodeDossier, DaaId);
    // No document and a document without criteria are different answers: the first gives nullopt,
    // the second an empty list.
    if (!document)
        return std::nullopt;
    QList<std::pair<QString, QString>> criteres;
    for (int i = 0; i < document->GetNbCriteres(); ++i)
        if (const auto critere = document->Critere(i))
            criteres << std::pair{critere->Code(), critere->Valeur()};
    return criteres;
}

bool TGedCriteresVey::AffecterCritere(const QString &DaaId, const QString &Code, const QString &Valeur)
{
    return FVey.AffecterCritere(DaaId, Code, Valeur);
}

bool TGedCriteresVey::SupprimerCritere(const QString &DaaId, const QString &Code)
{
    return FVey.SupprimerCritere(DaaId, Code);
}

namespace CritereBulletin {

// Each row can yield two documents, one per column. A row with DAA_ID 12 and
// BUL_DAA_ID_BUL_CLARIFIE 0 causes one lookup, for "12", and adds a pair only if that document
// carries the old criterion.
QList<std::pair<QString, QString>> DocumentsAMettreAJour(TQELPaieDatabase &Dossier, IGedCriteres &Ged,
                                                         const QString &CodeDossier)
{
    QList<std::pair<QString, QString>> documents;
    QSet<QString> vus;
    const auto query = Dossier.CreerQuery(u"SELECT DAA_ID, BUL_DAA_ID_BUL_CLARIFIE FROM bulletin "_s);
    for (; !query->Eof(); query->Next()) {
        for (const QString &colonne : {u"DAA_ID"_s, u"BUL_DAA_ID_BUL_CLARIFIE"_s}) {
            const qint64 id = query->FieldByName(colonne)->AsLargeInt();
            if (id == 0)
                continue;
            const QString daaId = QString::number(id);
            const auto criteres = Ged.Criteres(CodeDossier, daaId);
            // An id the store does not know is passed over without being reported.
            if (!criteres)
                continue;
            for (const auto &[code, valeur] : *criteres) {
                if (code != AncienCritere)
                    continue;
                // Only documents carrying the old criterion enter vus, so others may recur freely.
                // The same document reached from two rows or columns, or holding the old criterion
                // twice, stops the whole run.
                if (vus.contains(daaId))
                    throw Exception(
                        u"Le document %1 est rencontré deux fois : aucun document n'est modifié."_s.arg(
                            daaId));
                vus.insert(daaId);
                documents << std::pair{daaId, valeur};
            }
        }
    }
    return documents;
}

QList<TResultatCritere> Remplacer(IGedCriteres &Ged, const QList<std::pair<QString, QString>> &Documents)
{
    QList<TResultatCritere> resultats;
    for (const auto &[daaId, valeur] : Documents) {
        TResultatCritere resultat{daaId, {}};
        try {
            // The order matters: if setting fails, the old criterion is still there. If only the
            // removal fails, the document holds both, and a later run finds it again through the
            // old one.
            if (!Ged.AffecterCritere(daaId, NouveauCritere, valeur))
                resultat.Erreur = u"le critère %1 n'a pas pu être affecté, le critère %2 est conservé"_s.arg(
                    NouveauCritere, AncienCritere);
            else if (!Ged.SupprimerCritere(daaId, AncienCritere))
                resultat.Erreur = u"le critère %1 n'a pas pu être supprimé"_s.arg(AncienCritere);
        } catch (const std::exception &e) {
            // The exception becomes this document's error text, so the loop goes on to the next
            // one.
            resultat.Erreur = QString::fromUtf8(e.what());
        }
        resultats << resultat;
    }
    return resultats;
}

} // namespace CritereBulletin

// Dossier and Ged are kept as references and must outlive the dialog, while the dossier code is
// copied.
TFormOutilsQELPaie::TFormOutilsQELPaie(QWidget *AOwner, const QString &CodeDossier, TQELPaieDatabase &Dossier,
                                       IGedCriteres &Ged)
    : QDialog(AOwner)
    , FCodeDossier(CodeDossier)
    , FDossier(Dossier)
    , FGed(Ged)
{
    setWindowTitle(u"Outils"_s);
    auto *disposition = new QVBoxLayout(this);
    grpOutils = new QGroupBox(this);
    auto *ligne = new QHBoxLayout(grpOutils);
    ContexteCritereBulletin = new TContexte(grpOutils);
    ContexteCritereBulletin->setToolTip(u"Récupère les bulletins (DAA_ID) depuis la table bulletin. \r\nSi "
                                        u"le critère \"ACTPAIE\" est présent "
                                        "alors il est remplacé par le critère \"CTTQELPAIE\""_s);
    btnCritereBulletin = new QPushButton(u"Mettre à jour critère bulletin en GED"_s, grpOutils);
    ligne->addWidget(ContexteCritereBulletin);
    ligne->addWidget(btnCritereBulletin);
    disposition->addWidget(grpOutils);
    // Building the list can throw, so the command runs through ErreurProgramme::Proteger rather
    // than directly in the slot.
    connect(btnCritereBulletin, &QPushButton::clicked, this,
            [this] { ErreurProgramme::Proteger(this, [this] { MettreAJourCritereBulletin(); }); });
}

void TFormOutilsQELPaie::MettreAJourCritereBulletin()
{
    const auto documents = CritereBulletin::DocumentsAMettreAJour(FDossier, FGed, FCodeDossier);
    if (documents.isEmpty()) {
        QelMessageDlg::Afficher(u"Aucun document à mettre à jour."_s, mtInformation, TMsgDlgButtons{mbOK}, 0,
                                mrOk, this);
        return;
    }
    // Any answer other than OK ends the command here, with no document changed.
    if (QelMessageDlg::Afficher(
            u"Cette action nécessite un technicien.  Le nombre de bulletin qui va être mise à "
            "jour est de %1. Etes vous sûr ?"_s.arg(documents.size()),
            mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0, mrCancel, this) != mrOk)
        return;
    QStringList erreurs;
    // Successful documents have an empty Erreur and are not listed; the final message names only
    // the failures, by document id.
    for (const TResultatCritere &resultat : CritereBulletin::Remplacer(FGed, documents))
        if (!resultat.Erreur.isEmpty())
            erreurs << u"Document %1 : %2"_s.arg(resultat.DaaId, resultat.Erreur);
    if (erreurs.isEmpty())
        QelMessageDlg::Afficher(u"Traitement terminé."_s, mtInformation, TMsgDlgButtons{mbOK}, 0, mrOk, this);
    else
        QelMessageDlg::Afficher(u"Traitement terminé avec des erreurs :\n"_s + erreurs.join(u'\n'), mtWarning,
                                TMsgDlgButtons{mbOK}, 0, mrOk, this);
}
