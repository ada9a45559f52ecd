/*
 * Routes the dashboard's and cabinet's document, GED and tool commands to their windows. Commands
 * arrive as menu texts: on a dashboard, Executer opens a platform page or runs a document action;
 * on the main window, a chain of handlers opens a settings window or passes the text on. The annex
 * menu is loaded each time it opens, and its entries print through CommandesContrats. Callbacks on
 * the main window keep the previously installed handler for what they do not know, so the order in
 * which modules are wired matters.
 */
#include "app/CommandesDocuments.h"

#include "app/CommandesContrats.h"
#include "app/SourcesSuperviseur.h"

#include "app/documents/AnnexesCabinet.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/documents/DocumentsUlmar.h"
#include "app/documents/FormParamPlanClassementFonction.h"
#include "app/outils/AProposSuperviseur.h"
#include "app/outils/FormParamUlmarCabinet.h"
#include "app/outils/JetonPartenaire.h"
#include "app/outils/OutilsQELPaie.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "documents/ClientGed.h"
#include "documents/FormParamDocumentsPerso.h"
#include "documents/ImpressionAnnexe.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

#include <QMenu>
#include <QPointer>
#include <QTabWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using ErreurProgramme::Proteger;

// Adapts the plan chooser, which gives a text key, to callers that want a number. False means that
// no plan was chosen, and Id is then left untouched.
bool DemanderPlanParId(qint64 &Id, QString &Libelle)
{
    QString cle;
    if (!DemanderPlanDeClassement(cle, Libelle))
        return false;
    bool ok = false;
    Id = cle.toLongLong(&ok);
    // A key that is not a number still counts as a choice, with Id at -1: "42" gives 42, while
    // "A1" or an empty key gives -1. Without this, toLongLong would leave 0, the same as a real
    // key "0".
    if (!ok)
        Id = -1;
    return true;
}

void Executer(TFrameSuperviseurDossier &Vue, const QString &Commande,
              const TFrameSuperviseurDossier::TIdsLigne &Ids)
{
    const QString code = Vue.CodeDossier();
    // Page commands are tried first and skip the MenuAutorise test, which guards only the two
    // commands that change documents. A text known to neither branch does nothing.
    if (const std::optional<TPagePlateforme> page = CommandesDocuments::PageDeCommande(Commande)) {
        TAdressesPlateformeVey adresses(Vey());
        PagesPlateforme::Ouvrir(adresses, *page, code, {Ids.EtaId, Ids.SalId, Ids.CttId}, OuvrirAdresseWeb);
    } else if (Commande == u"Supprimer contrat"_s || Commande == u"Documents Ulmar..."_s) {
        // Both change the dossier's documents: not while the dossier is being restored.
        if (!Vue.MenuAutorise())
            return;
        // The deletion needs a contract on the row, so CttId must be above 0, and the view is
        // refreshed only when at least one document was deleted.
        if (Commande == u"Documents Ulmar..."_s)
            DocumentsUlmar::Executer(*GetServeurQELPaie(), code, DemanderPlanParId, &Vue);
        else if (Ids.CttId > 0 && DocumentsUlmar::SupprimerDocumentsContrat(Vey(), code, Ids.CttId, &Vue) > 0)
            Vue.Rafraichir();
    }
}

TFrameSuperviseurDossier *TableauBord(TFormSuperviseurCabinet &Fenetre, const QString &CodeDossier)
{
    // Tabs of another type give null from qobject_cast and are skipped. The first dashboard
    // showing the dossier wins; null means that none is open.
    for (int i = 0; i < Fenetre.PageControlVues()->count(); ++i)
        if (auto *vue = qobject_cast<TFrameSuperviseurDossier *>(Fenetre.PageControlVues()->widget(i));
            vue && vue->CodeDossier() == CodeDossier)
            return vue;
    return nullptr;
}

} // namespace

namespace CommandesDocuments {

std::optional<TPagePlateforme> PageDeCommande(const QString &Commande)
{
    // The keys are the exact command texts, accents included, so a renamed menu entry must be
    // renamed here too. The table is built once, on the first call.
    static const QHash<QString, TPagePlateforme> pages = {
        {u"Accès Sorbell"_s, ppAccesSorbell},         {u"Fiche établissement"_s, ppFicheEtablissement},
        {u"Fiche salarié"_s, ppFicheSalarie},         {u"Fiche contrat"_s, ppFicheContrat},
        {u"Variables contrat"_s, ppVariablesContrat},
    };
    const auto it = pages.constFind(Commande);
    return it == pages.cend() ? std::nullopt : std::optional<TPagePlateforme>(*it);
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    // The templates read when the menu last opened, which its entries print.
    auto annexes = std::make_shared<TAnnexesCabinet>();
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    // The code is copied when the view is wired, so the callback does not touch the view and keeps
    // asking about that dossier.
    Vue.RestaurationEnCours = [code = Vue.CodeDossier()] { return DossierEnRestauration(code); };
    // Opening the menu and clicking an entry happen at different times, so both lambdas share the
    // same annexes object: the first loads it, the second looks up the clicked Tag in it.
    Vue.SurOuvertureEditions = [annexes, vue](QMenu &Editions) {
        Proteger(vue, [&] {
            TStockAnnexesVey stock(Vey(), GetServeurQELPaie()->BaseCSuperviseur()->Base());
            annexes->ChargerMenuAnnexes(
                stock, Editions,
                [annexes, vue](int Tag) {
                    Proteger(vue, [&] {
                        // A new store is made for the click because the one used to fill the menu
                        // was local to the opening and no longer exists.
                        TStockAnnexesVey s(Vey(), GetServeurQELPaie()->BaseCSuperviseur()->Base());
                        // Dossier and period are read at the click and copied into the print
                        // callback, which therefore prints the period then displayed.
                        const QString code = vue->CodeDossier(), periode = vue->PeriodeAffichee();
                        annexes->MenuAnnexeClick(
                            s, Tag,
                            [code, periode](const QStringList &Fichiers) -> QObject * {
                                return CommandesContrats::ImprimerAnnexes(code, periode, Fichiers, true);
                            },
                            vue);
                    });
                },
                vue);
        });
    };
    Vue.SurCommandePlateforme = [vue](const QString &Commande,
                                      const TFrameSuperviseurDossier::TIdsLigne &Ids) {
        if (vue)
            Proteger(vue, [&] { Executer(*vue, Commande, Ids); });
    };
}

void Brancher(TFormSuperviseurCabinet &Fenetre)
{
    TFormSuperviseurCabinet *f = &Fenetre;
    Fenetre.SurAPropos = [f] {
        Proteger(f, [] { AfficherAProposSuperviseur(GetServeurQELPaie()->DllVey()); });
    };

    // Both settings windows live as long as the main window; each showing reloads them from the bases.
    auto plans = std::make_shared<std::unique_ptr<TFormParamPlanClassementFonction>>();
    auto jeton = std::make_shared<std::unique_ptr<TFormParamUlmarCabinet>>();
    // Copied before the assignment below, so that the handler already in place can be called for
    // commands not listed here.
    const auto precedent = Fenetre.SurCommandeMenu;
    Fenetre.SurCommandeMenu = [f, plans, jeton, precedent](const QString &Commande) {
        if (Commande == u"Plan de classement GED..."_s) {
            Proteger(f, [&] {
                TServeurQELPaie *serveur = GetServeurQELPaie();
                // Built at the first use, with its callback set once; later commands only show the
                // same window again.
                if (!*plans) {
                    *plans = std::make_unique<TFormParamPlanClassementFonction>(
                        *serveur->BaseCPaieQEL(), *serveur->BaseCSuperviseur(), f);
                    (*plans)->SurDemanderPlanDeClassement = DemanderPlanDeClassement;
                }
                (*plans)->AfficherFeuille();
            });
        } else if (Commande == u"Modèles personnalisés..."_s) {
            Proteger(f, [&] {
                TServeurQELPaie *serveur = GetServeurQELPaie();
                TStockAnnexesVey annexes(Vey(), serveur->BaseCSuperviseur()->Base());
                const QString cabinet = annexes.CodeDossierCabinet();
                // The templates are stored under the cabinet's own dossier, so without its code
                // the user gets the message and the window does not open.
                if (cabinet.isEmpty()) {
                    QelMessageDlg::Afficher(TAnnexesCabinet::MessageSansDossierCabinet(), mtWarning,
                                            TMsgDlgButtons{mbOK}, 0, mrOk, f);
                    return;
                }
                TStockPatronsVey stock(Vey());
                // Unlike the two windows kept in shared pointers, this one and its store are local
                // and are rebuilt for each command.
                TFormParamDocumentsPerso fenetre(stock, f);
                fenetre.AfficherFeuille(serveur->BaseCSuperviseur()->Base(), cabinet, QString());
            });
        } else if (Commande == u"Paramétrage Ulmar..."_s) {
            Proteger(f, [&] {
                TServeurQELPaie *serveur = GetServeurQELPaie();
                // Built once like the plan window. The validation callback stays with the window
                // after this handler returns, so it captures serveur by copy and not the local
                // variable by reference.
                if (!*jeton)
                    *jeton = std::make_unique<TFormParamUlmarCabinet>(
                        *serveur->BaseCSuperviseur(),
                        [serveur](const QString &Token) {
                            // A failure reads as a refusal, which the window reports; its reason (never
                            // the token) goes to the log.
                            try {
                                return JetonPartenaire::Valider(
                                    *serveur->BaseCSuperviseur(),
                                    [](const QString &T) { return Vey().ValiderTokenAsync(T); }, Token);
                            } catch (const std::exception &e) {
                                QELLog::Signaler(u"Validation du jeton du partenaire impossible : "_s +
                                                 QString::fromUtf8(e.what()));
                                return false;
                            }
                        },
                        f);
                (*jeton)->AfficherFeuille();
            });
        } else if (precedent) {
            precedent(Commande);
        } else if (f->Information) {
            // An entry whose window does not exist yet says so rather than doing nothing.
            f->Information(u"La commande « %1 » n'est pas encore disponible."_s.arg(Commande));
        }
    };

    Fenetre.SurOutils = [f](const QString &CodeDossier) {
        Proteger(f, [&] {
            TServeurQELPaie *serveur = GetServeurQELPaie();
            // Both the GED access and the tools window are local: exec blocks until the window
            // closes, so ged outlives its use by the window.
            TGedCriteresVey ged(Vey());
            TFormOutilsQELPaie outils(f, CodeDossier, *serveur->GetDossier(CodeDossier), ged);
            outils.exec();
        });
    };

    // Same chaining as for the menu commands: one action is handled here and the others go to the
    // earlier handler, or are dropped when there is none.
    const auto precedentTableauBord = Fenetre.SurActionTableauBord;
    Fenetre.SurActionTableauBord = [f, precedentTableauBord](const QString &CodeDossier,
                                                             const QString &Action) {
        if (Action == u"ActionOuvrirVariablesContrat"_s) {
            // Acts only if the dossier's dashboard is open in a tab. The text sent is one of the
            // keys of PageDeCommande, so the two must stay identical.
            if (TFrameSuperviseurDossier *vue = TableauBord(*f, CodeDossier))
                vue->CommandePlateforme(u"Variables contrat"_s);
        } else if (precedentTableauBord) {
            precedentTableauBord(CodeDossier, Action);
        }
    };
}

} // namespace CommandesDocuments
