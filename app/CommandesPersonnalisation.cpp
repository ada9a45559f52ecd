/*
 * Connects the document personalisation windows to the dashboard's settings menu and to the main
 * window's command handler. Both commands get their window from Fiche, which reuses the one
 * already held by the main window, and Contexte supplies the bases, folder and document store it
 * works on. The two visit functions check that the menu offers the command, then open a separate
 * window that frees itself.
 */
#include "app/CommandesPersonnalisation.h"

#include "app/SourcesSuperviseur.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "documents/ClientGed.h"
#include "documents/FormPersonnalisationDocuments.h"
#include "ui/messages/ErreurProgramme.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Compared with the command received and with the menu texts, so it must equal the menu entry's
// caption exactly.
const QString kModelesQEL = u"Modèles QEL..."_s;

// The context points to a single document-store client that lives until the process ends, so
// windows may keep the context.
TContexteModeles Contexte()
{
    static TClientGedVey ged(Vey());
    TContexteModeles c;
    c.BaseSuperviseur = GetServeurQELPaie()->BaseCSuperviseur();
    c.RepEtat = GetConfigSuperviseur()->RepEtat();
    c.Ged = &ged;
    return c;
}

// The window of the main window that holds the command, made at its first use.
template<class F>
F &Fiche(QWidget *Fenetre)
{
    // Searches by type among direct children, so there is one window of each type per main window.
    // A new one is owned by its parent.
    auto *fiche = Fenetre->findChild<F *>(QString(), Qt::FindDirectChildrenOnly);
    return fiche ? *fiche : *new F(Contexte(), Fenetre);
}

} // namespace

namespace CommandesPersonnalisation {

void Brancher(TFrameSuperviseurDossier &Vue)
{
    TFrameSuperviseurDossier *vue = &Vue;
    QMenu *parametres = Vue.MenuParametres();
    auto *action = new QAction(u"Paramétrage documents..."_s, parametres);
    // OuvrirDossierPourVisite finds the action by this name.
    action->setObjectName(u"ParametrageDocuments"_s);
    // On an empty menu value(0) is null, and insertAction then appends.
    parametres->insertAction(parametres->actions().value(0), action);
    QObject::connect(action, &QAction::triggered, vue, [vue] {
        ErreurProgramme::Proteger(vue, [vue] {
            Fiche<TFormOutilPersonnalisationDocumentsDossier>(vue->window())
                .AfficherFeuilleDossier(vue->CodeDossier(),
                                        GetServeurQELPaie()->GetDossier(vue->CodeDossier()));
        });
    });
}

void Brancher(TFormSuperviseurCabinet &Fenetre)
{
    TFormSuperviseurCabinet *f = &Fenetre;
    // Commands other than this one are passed on, so handlers set earlier keep working.
    const auto precedent = Fenetre.SurCommandeMenu;
    Fenetre.SurCommandeMenu = [f, precedent](const QString &Commande) {
        if (Commande != kModelesQEL) {
            if (precedent)
                precedent(Commande);
            return;
        }
        ErreurProgramme::Proteger(
            f, [f] { Fiche<TFormOutilPersonnalisationDocumentsCabinet>(f).AfficherFeuilleCabinet(); });
    };
}

QPointer<TFormOutilPersonnalisationDocumentsDossier> OuvrirDossierPourVisite(TFrameSuperviseurDossier &Vue,
                                                                             QWidget *Parent)
{
    if (!Vue.MenuParametres()->findChild<QAction *>(u"ParametrageDocuments"_s))
        throw Exception(
            u"Le menu n'offre pas le paramétrage des documents au dossier %1."_s.arg(Vue.CodeDossier()));
    // A new window rather than the one from Fiche, since it is deleted on closing; the QPointer
    // then becomes null.
    QPointer<TFormOutilPersonnalisationDocumentsDossier> form =
        new TFormOutilPersonnalisationDocumentsDossier(Contexte(), Parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->Preparer(Vue.CodeDossier(), GetServeurQELPaie()->GetDossier(Vue.CodeDossier()));
    form->show();
    return form;
}

QPointer<TFormOutilPersonnalisationDocumentsCabinet> OuvrirCabinetPourVisite(TFormSuperviseurCabinet &Fenetre)
{
    // Matches the caption in any menu below the main window, at any depth.
    bool offert = false;
    for (QMenu *menu : Fenetre.findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            offert = offert || a->text() == kModelesQEL;
    if (!offert)
        throw Exception(u"Le menu n'offre pas les modèles QEL du cabinet."_s);
    QPointer<TFormOutilPersonnalisationDocumentsCabinet> form =
        new TFormOutilPersonnalisationDocumentsCabinet(Contexte(), &Fenetre);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->Preparer();
    form->show();
    return form;
}

} // namespace CommandesPersonnalisation
