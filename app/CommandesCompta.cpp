/*
 * Puts the accounting transfer and its settings into the dashboard and cabinet windows, and gives
 * the dialogs their data access. Brancher on a window installs menu entries or a command handler;
 * Brancher on a dialog fills the callbacks through which it reaches the client component, so it
 * runs before the dialog is prepared or shown. Results come back through Copier as plain values.
 * The tour's functions open the dossier dialogs without waiting, after finding the object names
 * that the menu wiring sets. One preview at a time is held in gApercu, from ApercuPourVisite to
 * FermerApercuPourVisite.
 */
#include "app/CommandesCompta.h"

#include "app/CommandesEditions.h"
#include "app/SourcesSuperviseur.h"

#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Exception.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "paytools/ihm/EditionTransfertComptable.h"
#include "paytools/ihm/FormParametreComptableCabinet.h"
#include "paytools/ihm/FormParametreComptableDossier.h"
#include "paytools/ihm/FormTransfertComptable.h"
#include "templates/IntegrationQR.h"
#include "templates/apercu/Previsualisation.h"
#include "ui/messages/ErreurProgramme.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// The menu is the action's parent, so it frees the action and findChild on that menu finds it by
// Nom. A null Avant appends the entry, as insertAction does for a null position.
QAction *Entree(QMenu *Menu, const QString &Nom, const QString &Texte, QAction *Avant = nullptr)
{
    auto *a = new QAction(Texte, Menu);
    a->setObjectName(Nom);
    Menu->insertAction(Avant, a);
    return a;
}

void OuvrirTransfert(TFrameSuperviseurDossier &Vue)
{
    // The dialog is local and ends with this call; its callbacks are set before AfficherFeuille
    // gives it the dossier.
    TFormTransfertComptable form(&Vue);
    CommandesCompta::Brancher(form);
    form.AfficherFeuille(GetServeurQELPaie()->GetDossier(Vue.CodeDossier()), Vue.CodeDossier());
}

void OuvrirParametres(TFrameSuperviseurDossier &Vue)
{
    TServeurQELPaie *serveur = GetServeurQELPaie();
    TFormParametreComptableDossier form(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur(), &Vue);
    CommandesCompta::Brancher(form);
    form.AfficherFeuille(serveur->GetDossier(Vue.CodeDossier()), Vue.CodeDossier());
}

} // namespace

namespace CommandesCompta {

::TListeRetoursCompta Copier(const TVeyClientSuperviseur::TListeRetoursCompta &Retours)
{
    ::TListeRetoursCompta liste;
    // The {} in the two outer aggregates holds the place of a list filled by the inner loop.
    // Values are matched to fields by position, so their order must follow the structures. Each
    // item is appended once its own list is complete: a result with two entries of three lines
    // each gives one retour, two Ecritures and three Lignes in each.
    for (const auto &r : Retours) {
        TRetourEcrituresCompta retour{r->EtablissementId(), {}, r->MessagesErreurs()};
        for (qint32 i = 0; i < r->NombreDecrituresCree(); ++i) {
            const auto e = r->LireEcriture(i);
            TEcritureCompta ecriture{e->EtablissementId(),
                                     e->EtablissementMatricule(),
                                     e->Journal(),
                                     e->Libelle(),
                                     e->Annee(),
                                     e->Mois(),
                                     {}};
            for (qint32 j = 0; j < e->NombreDeLignes(); ++j) {
                const auto l = e->LireLigne(j);
                // Debit and Credit are converted from floating point here, so the copied lines
                // hold Currency amounts only.
                ecriture.Lignes << TLigneEcritureCompta{l->Jour(),
                                                        l->CompteCode(),
                                                        l->CompteLibelle(),
                                                        l->Libelle(),
                                                        Currency::FromDouble(l->Debit()),
                                                        Currency::FromDouble(l->Credit())};
            }
            retour.Ecritures << ecriture;
        }
        liste << retour;
    }
    return liste;
}

void Brancher(TFormTransfertComptable &Form)
{
    CommandesEditions::Installer();
    Form.BaseCPaie = GetServeurQELPaie()->BaseCPaieQEL()->Base();
    Form.PeriodeEnCours = [](const QString &Code) { return TGestionAD::PeriodeEnCoursDossier(Code); };
    // Calculer, Transferer and Annuler share one signature and differ only in the component call.
    // The lambdas capture nothing, so they depend on no object of the caller.
    Form.Calculer = [](const QString &Code, const QList<int> &Etabs, const QString &Debut, const QString &Fin,
                       int TypeOD) {
        return Copier(Vey().CalculerEcritureCompta(Code, Etabs, Debut, Fin, TypeOD));
    };
    Form.Transferer = [](const QString &Code, const QList<int> &Etabs, const QString &Debut,
                         const QString &Fin, int TypeOD) {
        return Copier(Vey().TransfertEcritureComptaQEL(Code, Etabs, Debut, Fin, TypeOD));
    };
    Form.Annuler = [](const QString &Code, const QList<int> &Etabs, const QString &Debut, const QString &Fin,
                      int TypeOD) {
        return Copier(Vey().AnnulerTransfertEcritureComptaQEL(Code, Etabs, Debut, Fin, TypeOD));
    };
}

void Brancher(TFormParametreComptableDossier &Form)
{
    // When the call throws a std::exception, the callback gives -1 with the reason in Erreur;
    // otherwise the component's result is returned as it is.
    Form.LongueurCompteCompta = [](const QString &Code, QString &Erreur) {
        try {
            return Vey().RecupererLongueurDeCompteEnCompta(Code, Erreur);
        } catch (const std::exception &e) {
            // Unreachable accounting: the stored length is used, the reason shown.
            Erreur = QString::fromUtf8(e.what());
            return -1;
        }
    };
    // Without the lists the settings stay usable: the accounting dossiers show by their id.
    const auto liste = [](auto Lire, const QString &Quoi) {
        // Wraps a reader as a callback. Lire and Quoi are captured by copy because the callback
        // outlives this function. A std::exception is logged under the name in Quoi and gives an
        // empty list, so the failure of one list does not block the other.
        return [Lire, Quoi] {
            try {
                return Lire();
            } catch (const std::exception &e) {
                QELLog::Signaler(u"Paramétrage OD, %1 : %2"_s.arg(Quoi, QString::fromUtf8(e.what())));
                return TFormParametreComptableDossier::TListe();
            }
        };
    };
    Form.Portefeuille = liste([] { return Vey().RecupererPortefeuilleProduction(); }, u"portefeuille"_s);
    Form.DossiersGestion = liste([] { return Vey().GetDossiersGestion(); }, u"dossiers gérés"_s);
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    TFrameSuperviseurDossier *vue = &Vue;
    QMenu *exportation = Vue.MenuExportation();
    // value(0) is null when the menu is empty, and the entry and separator are then appended. With
    // entries A and B already there, the menu becomes the transfer, a separator, A, B.
    QAction *premiere = exportation->actions().value(0);
    QAction *transfert = Entree(exportation, u"TransfertComptable"_s, u"Transfert comptable..."_s, premiere);
    exportation->insertSeparator(premiere);
    // The view is the connection's context object, so Qt drops the connection when the view is
    // destroyed and the captured raw pointer is not used afterwards.
    QObject::connect(transfert, &QAction::triggered, vue,
                     [vue] { ErreurProgramme::Proteger(vue, [vue] { OuvrirTransfert(*vue); }); });
    QAction *od = Entree(Vue.MenuParametres(), u"ParametrageOD"_s, u"Paramétrage OD..."_s);
    QObject::connect(od, &QAction::triggered, vue,
                     [vue] { ErreurProgramme::Proteger(vue, [vue] { OuvrirParametres(*vue); }); });
}

void Brancher(TFormSuperviseurCabinet &Fenetre)
{
    TFormSuperviseurCabinet *f = &Fenetre;
    // The window lives as long as the main window; each showing reloads the charts.
    auto cabinet = std::make_shared<std::unique_ptr<TFormParametreComptableCabinet>>();
    // Read before the assignment below replaces it, so that handlers installed earlier still
    // receive the commands this one does not know.
    const auto precedent = Fenetre.SurCommandeMenu;
    Fenetre.SurCommandeMenu = [f, cabinet, precedent](const QString &Commande) {
        // The command is recognised by its exact menu text, so the label and this string must
        // change together. With no earlier handler, other commands end here without effect.
        if (Commande != u"Paramétrage OD..."_s) {
            if (precedent)
                precedent(Commande);
            return;
        }
        ErreurProgramme::Proteger(f, [&] {
            TServeurQELPaie *serveur = GetServeurQELPaie();
            // Built on the first command, then reused. The shared pointer around the unique one
            // keeps the lambda copyable, which it must be because a later Brancher copies the
            // installed handler.
            if (!*cabinet)
                *cabinet = std::make_unique<TFormParametreComptableCabinet>(*serveur->BaseCPaieQEL(),
                                                                            *serveur->BaseCSuperviseur(), f);
            (*cabinet)->AfficherFeuille();
        });
    };
}

QPointer<TFormParametreComptableDossier> OuvrirParametresPourVisite(TFrameSuperviseurDossier &Vue,
                                                                    QWidget *Parent)
{
    // Finds the action that Brancher added to this menu, so the view must be wired first; the tour
    // then fails if the entry is absent.
    if (!Vue.MenuParametres()->findChild<QAction *>(u"ParametrageOD"_s))
        throw Exception(u"Le menu n'offre pas le paramétrage OD au dossier %1."_s.arg(Vue.CodeDossier()));
    TServeurQELPaie *serveur = GetServeurQELPaie();
    QPointer<TFormParametreComptableDossier> form =
        new TFormParametreComptableDossier(*serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur(), Parent);
    // The window deletes itself on close and the returned QPointer then reads null, so callers
    // test it before use.
    form->setAttribute(Qt::WA_DeleteOnClose);
    Brancher(*form);
    form->Preparer(serveur->GetDossier(Vue.CodeDossier()), Vue.CodeDossier());
    form->DoShow();
    form->show();
    return form;
}

QPointer<TFormTransfertComptable> OuvrirTransfertPourVisite(TFrameSuperviseurDossier &Vue, QWidget *Parent)
{
    if (!Vue.MenuExportation()->findChild<QAction *>(u"TransfertComptable"_s))
        throw Exception(
            u"Le menu n'offre pas le transfert comptable au dossier %1."_s.arg(Vue.CodeDossier()));
    QPointer<TFormTransfertComptable> form = new TFormTransfertComptable(Parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    Brancher(*form);
    // Preparer and show take the place of AfficherFeuille, and come after Brancher so that the
    // callbacks are already set.
    form->Preparer(GetServeurQELPaie()->GetDossier(Vue.CodeDossier()), Vue.CodeDossier());
    form->show();
    return form;
}

namespace {

// The tour's entries preview and its filing object, kept until the tour closes them. Freed by
// FermerApercuPourVisite; a tour that fails before leaves them to the end of the process, never to the
// static destructors, which run after the application.
struct TApercuVisite
{
    TPrevisualisationGenerique *Prev = nullptr;
    TUtilitaireGed *Ged = nullptr;
};
TApercuVisite gApercu;

} // namespace

// Presses the dialog's own preview button while the report's display handler is swapped for one
// that paginates, opens the monitor without waiting and keeps the objects. If the button never
// reaches that handler, gApercu stays empty and the result is false.
bool ApercuPourVisite(TFormTransfertComptable &Form)
{
    // Frees the preview of an earlier call, whose pointers would otherwise be overwritten, and
    // makes the final test speak for this call alone.
    FermerApercuPourVisite();
    Form.Message = [](const QString &Texte) {
        QELLog::Signaler(u"Visite, transfert comptable : "_s + Texte);
    };
    Form.MenuItemToutSelectionnerClick();
    // The handler is reached through a static accessor, so the former value is copied and put back
    // on both the normal and the throwing way out; later previews would otherwise use the tour's
    // handler.
    auto ancien = TFormEditionTransfertComptable::Afficheur();
    TFormEditionTransfertComptable::Afficheur() = [](std::unique_ptr<TPrevisualisationGenerique> Prev,
                                                     std::unique_ptr<TUtilitaireGed> Ged) {
        Prev->SetAfficherProgression(false);
        // The whole width of the page in the picture.
        Prev->SetZoom(-1);
        // Both objects still belong to the unique pointers here, so a throw frees them and leaves
        // gApercu empty.
        if (!Prev->ChargerLesEtats() || Prev->Paginer(false) != riDocImprimes)
            throw Exception(u"La pagination des écritures comptables a échoué."_s);
        Prev->Moniteur()->Previsualiser(false);
        // Ownership moves only after the preview has opened; from here on FermerApercuPourVisite
        // has to free both.
        gApercu = {Prev.release(), Ged.release()};
    };
    try {
        Form.ButtonApercuClick();
    } catch (...) {
        TFormEditionTransfertComptable::Afficheur() = ancien;
        throw;
    }
    TFormEditionTransfertComptable::Afficheur() = ancien;
    return gApercu.Prev && gApercu.Prev->Moniteur()->isVisible();
}

void FermerApercuPourVisite()
{
    // Allows a call with no preview open, which ApercuPourVisite makes on its first run.
    if (!gApercu.Prev)
        return;
    // The monitor is reached through Prev, so it is closed, and the report list emptied, before
    // Prev is deleted.
    gApercu.Prev->Moniteur()->close();
    gApercu.Prev->ViderListeEtats();
    delete gApercu.Prev;
    delete gApercu.Ged;
    // Null pointers mark the preview as closed, so a second call does not delete twice.
    gApercu = {};
    ListeIntegrationQR::Vider();
}

} // namespace CommandesCompta
