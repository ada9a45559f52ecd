/*
 * Builds a dashboard's payroll report menus from two static tables and runs the report behind the
 * entry clicked. Brancher turns table rows into actions; a click goes through Proteger to
 * Executer, which gathers the dossier, the common base, the displayed period and the
 * establishment, then calls the function of the row. Installer must have filled the report
 * engine's environment before a report runs, so both Executer and ImprimerPourVisite call it
 * first. ImprimerPourVisite goes past the menus and replaces the engine's shared displayer for the
 * time of one report.
 */
#include "app/CommandesEditions.h"

#include "app/SourcesSuperviseur.h"
#include "app/dsn/GestionDsnCom.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/GestionPeriode.h"
#include "core/ServeurQELPaie.h"
#include "documents/ClientGed.h"
#include "platform/report/ExportPDF.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/ihm/FormsEditions.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormPrevisuGen.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace CommandesEditions {

namespace {

using ErreurProgramme::Proteger;
using TAppel = void (*)(TQELPaieDossier &, TQELDataBase *, const QString &, int);
using TAppelCp = void (*)(TQELPaieDossier &, TQELDataBase *, const QString &, int, qint64);

// An entry of the menus: caption, the call-in's entry (none: not available yet); the paid-leave
// reports' entries also take the dossier's address. A sub-menu within a sub-menu is written
// "Menu|Sous-menu".
struct TEntree
{
    // Null places the entry directly in the root menu; otherwise the text is a path that SousMenu
    // splits at each bar.
    const char16_t *SousMenu;
    // Null marks a separator row. The text is also a key: TrouverEntree searches by it and
    // Executer recognises two reports by it, so a change of caption must be made there too.
    const char16_t *Libelle;
    // When this and AppelCp are both null, Executer answers with PasDisponible, unless it handles
    // the caption by name.
    TAppel Appel;
    // Looked at when Appel is null. The default lets the ordinary rows leave it out.
    TAppelCp AppelCp = nullptr;
};

// The order of the rows is the order of the menu, and a sub-menu takes the place of the first row
// that names it. The menu actions keep references to these rows, so the table must keep its static
// lifetime.
const TEntree Entrees[] = {
    {u"Tableaux des charges", u"Détaillé", TAppelMoteurEdition::AppelEditionTabChargesDetaille},
    {u"Tableaux des charges", u"Global", TAppelMoteurEdition::AppelEditionTabChargesGlobal},
    {u"Tableaux des charges", u"Bordereau", TAppelMoteurEdition::AppelEditionTabChargesBordereau},
    {nullptr, u"Fiche individuelle", TAppelMoteurEdition::AppelEditionFicheIndividuelle},
    {nullptr, u"Etat des paiements", TAppelMoteurEdition::AppelEditionEtatPaiements},
    {nullptr, u"Coût moyen main d'oeuvre", TAppelMoteurEdition::AppelEditionCoutMoyenMainOeuvre},
    {nullptr, nullptr, nullptr},
    {u"Réduction générale", u"Détaillée", TAppelMoteurEdition::AppelEditionReducGeneDetaillee},
    {u"Réduction générale", u"Globale", TAppelMoteurEdition::AppelEditionReducGeneGlobale},
    {u"Exonération aide à domicile", u"Détaillée", TAppelMoteurEdition::AppelEditionExoADFDetaillee},
    {u"Exonération aide à domicile", u"Globale", TAppelMoteurEdition::AppelEditionExoADFGlobale},
    {u"Exonérations|ACCRE", u"Détaillée", TAppelMoteurEdition::AppelEditionEtatExoAcreDetaillee},
    {u"Exonérations|ACCRE", u"Globale", TAppelMoteurEdition::AppelEditionEtatExoAcreGlobale},
    {u"Exonérations|LODEOM", u"Détaillée", TAppelMoteurEdition::AppelEditionExoLODEOMDetaillee},
    {u"Exonérations|LODEOM", u"Globale", TAppelMoteurEdition::AppelEditionExoLODEOMGlobale},
    {u"Exonérations|ZRR / ZRD / ZFU", u"Détaillée", TAppelMoteurEdition::AppelEditionExoZrrZrdZfuDetaillee},
    {u"Exonérations|ZRR / ZRD / ZFU", u"Globale", TAppelMoteurEdition::AppelEditionExoZrrZrdZfuGlobale},
    {nullptr, nullptr, nullptr},
    {u"Congés payés", u"Jours de congés payés ", nullptr, TAppelMoteurEdition::AppelEditionJoursDeCp},
    {u"Congés payés", u"Valorisation des jours de congés payés", nullptr,
     TAppelMoteurEdition::AppelEditionValorisationCp},
    {u"Congés payés", u"Provisions de congés payés", nullptr, TAppelMoteurEdition::AppelEditionProvisionCp},
    {nullptr, nullptr, nullptr},
    {nullptr, u"Fiche fiscale", TAppelMoteurEdition::AppelEditionFicheFiscale},
    {nullptr, u"Rémunération annuelle", nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, u"Registre unique du personnel", TAppelMoteurEdition::AppelEditionRegistreUniquePer},
    {nullptr, u"Éditions groupées", nullptr},
    {nullptr, u"Journal des salaires", TAppelMoteurEdition::AppelEditionJournalSalaire},
};

// The entries of "Editions sur l'établissement", in their order: their sub-menu there, and the entry
// of "Éditions" (sub-menu, caption) they run on the row's establishment. The grouped reports come last.
struct TEntreeEtab
{
    // The sub-menu shown to the user, which may be worded differently from the one in "Éditions":
    // "Tableau des charges" here, "Tableaux des charges" there. Null places the entry at the top.
    const char16_t *SousMenu;
    // With Libelle, the search key into Entrees; both texts must match a row there exactly,
    // accents and spaces included.
    const char16_t *SousMenuDossier;
    const char16_t *Libelle;
};

// A row whose key matches nothing in Entrees is passed over without a message by Brancher, so
// renaming an entry there makes it vanish from this menu unless the text is changed here as well.
const TEntreeEtab EntreesEtab[] = {
    {u"Tableau des charges", u"Tableaux des charges", u"Détaillé"},
    {u"Tableau des charges", u"Tableaux des charges", u"Global"},
    {u"Tableau des charges", u"Tableaux des charges", u"Bordereau"},
    {u"Réduction générale", u"Réduction générale", u"Détaillée"},
    {u"Réduction générale", u"Réduction générale", u"Globale"},
    {nullptr, nullptr, u"Registre unique du personnel"},
    {nullptr, nullptr, u"Fiche individuelle"},
    {nullptr, nullptr, u"Etat des paiements"},
    {nullptr, nullptr, u"Coût moyen main d'oeuvre"},
    {nullptr, nullptr, u"Fiche fiscale"},
    {nullptr, nullptr, u"Journal des salaires"},
};

// Returns the first row that matches both texts, or null. The sub-menu is part of the key because
// captions repeat: "Globale" stands under "Réduction générale" and under several exemptions. The
// pointer leads into the static table, so it stays valid and is not to be freed.
const TEntree *TrouverEntree(const char16_t *SousMenu, const char16_t *Libelle)
{
    // Two nulls are equal and a null differs from any text. The characters are compared, not the
    // pointers, since equal literals need not share an address.
    const auto egal = [](const char16_t *A, const char16_t *B) {
        return (!A && !B) || (A && B && QStringView(A) == QStringView(B));
    };
    // The test on Libelle keeps separator rows out, which would otherwise match a search with two
    // nulls.
    for (const TEntree &e : Entrees)
        if (e.Libelle && egal(e.SousMenu, SousMenu) && egal(e.Libelle, Libelle))
            return &e;
    return nullptr;
}

// The sub-menu of a path "Menu|Sous-menu" under Racine, made on first use.
QMenu *SousMenu(QMenu *Racine, QHash<QString, QMenu *> &Menus, const QString &Chemin)
{
    // Walks down the path one level at a time, each menu found or made becoming the parent of the
    // next.
    QMenu *parent = Racine;
    QString cle;
    for (const QString &nom : Chemin.split(u'|')) {
        // The key holds the whole path so far, so equal names under different parents stay
        // distinct. "Exonérations|LODEOM" gives "|Exonérations", already there from the ACCRE
        // rows, then "|Exonérations|LODEOM", which is added beneath it.
        cle += u'|' + nom;
        if (!Menus.contains(cle))
            Menus.insert(cle, parent->addMenu(nom));
        parent = Menus.value(cle);
    }
    return parent;
}

// Turns an unknown code into an exception, so callers can use the reference without a test. For a
// menu command it is raised inside Proteger; in ImprimerPourVisite it reaches the caller.
TQELPaieDossier &Dossier(const QString &Code)
{
    TQELPaieDossier *d = GetServeurQELPaie()->GetDossier(Code);
    if (!d)
        throw Exception(u"Le dossier %1 est introuvable."_s.arg(Code));
    return *d;
}

TQELDataBase *BaseCPaie()
{
    return GetServeurQELPaie()->BaseCPaieQEL()->Base();
}

void PasDisponible(QWidget *Parent, const QString &Libelle)
{
    QelMessageDlg::Afficher(u"La commande « %1 » n'est pas encore disponible."_s.arg(Libelle), mtInformation,
                            TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
}

// Etab is 0 for the whole dossier. The form takes the period as converted by ObtenirPeriode,
// whereas the report functions in the table receive the displayed text.
void EditionsGroupees(TFrameSuperviseurDossier &Vue, int Etab)
{
    TFormEditionGroupee f(&Vue);
    f.AfficherFeuille(Dossier(Vue.CodeDossier()), BaseCPaie(), Etab,
                      TAppelMoteurEdition::ObtenirPeriode(Vue.PeriodeAffichee()));
}

// The annual remuneration of the displayed year, through the DSN module, over the dossier's current
// period.
void RemunerationAnnuelle(TFrameSuperviseurDossier &Vue)
{
    const QString code = Vue.CodeDossier();
    // The year is the first four characters of the displayed period: a text beginning with "2024"
    // gives 2024. The period argument is the dossier's current one and can belong to another year.
    TGestionDsnCom::GetInstance()->AfficherRemunerationAnnuelle(
        GetServeurQELPaie()->GetSchemaDsn(code), code,
        TGestionAD::PeriodeEnCoursDossier(qint64(Vue.AdresseId())), Vue.AdresseId(),
        Vue.PeriodeAffichee().left(4).toInt());
}

// The ribbon's reports cover the whole dossier, whatever row the grid has selected: nothing on screen
// would say that they were narrowed to its establishment. "Editions sur l'établissement" is there for one.
void Executer(TFrameSuperviseurDossier &Vue, const TEntree &E, bool SurEtablissement)
{
    // Establishment 0 stands for the whole dossier. The selected row is read at the time of the
    // click, not when the menu is built.
    const int etab = SurEtablissement ? int(Vue.IdsLigneCourante().EtaId) : 0;
    const QString libelle = QString::fromUtf16(E.Libelle);
    // Tested before Installer and before the dossier is looked up, so a launcher receives the
    // entry without the report environment being set up.
    if (CommandesEditions::SurLancer()) {
        CommandesEditions::SurLancer()(libelle, etab);
        return;
    }
    Installer();
    // These two captions come first because their rows have no function and would otherwise end in
    // PasDisponible. A paid-leave row passes both tests and the null Appel, then reaches AppelCp
    // with the dossier's address added.
    if (libelle == u"Éditions groupées"_s)
        EditionsGroupees(Vue, etab);
    else if (libelle == u"Rémunération annuelle"_s)
        RemunerationAnnuelle(Vue);
    else if (E.Appel)
        E.Appel(Dossier(Vue.CodeDossier()), BaseCPaie(), Vue.PeriodeAffichee(), etab);
    else if (E.AppelCp)
        E.AppelCp(Dossier(Vue.CodeDossier()), BaseCPaie(), Vue.PeriodeAffichee(), etab, Vue.AdresseId());
    else
        PasDisponible(&Vue, libelle);
}

} // namespace

// Returns a reference so that callers can assign the launcher. It starts empty, which tests as
// false in Executer, and assigning an empty function brings the normal reports back.
std::function<void(const QString &, int)> &SurLancer()
{
    static std::function<void(const QString &, int)> lanceur;
    return lanceur;
}

void Installer()
{
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    auto &env = TAppelMoteurEdition::Environnement();
    TServeurQELPaie *serveur = GetServeurQELPaie();
    // The code is filled in even when the client returns no dossier; the names then stay empty. A
    // dossier without a company likewise leaves the two cabinet fields empty.
    env.Identite = [](const QString &Code) {
        TAppelMoteurEdition::TIdentiteDossier id;
        id.CodeDossier = Code;
        if (const auto d = Vey().RecupererDossierComplet(Code)) {
            id.RaisonSocDossier = d->nom();
            if (const auto societe = d->societe()) {
                id.CodeCabinet = societe->code();
                id.RaisonSocCabinet = societe->nom();
            }
        }
        return id;
    };
    // The base and the folders are read once, at the first installation; a later change of
    // configuration does not reach the environment.
    env.BaseSuperviseur = serveur->BaseCSuperviseur()->Base();
    env.RepTemp = TConfigSuperviseur::RepertoireTempQELPaie();
    env.RepCommun = GetConfigSuperviseur()->RepCommun();
    env.RepBaseRef = GetConfigSuperviseur()->RepCommunBase();
    // Each call gives the caller a new object to own, while all of them share one document-store
    // client, made at the first call and kept until the process ends.
    env.ClasseGed = [serveur](TUtilitaireGed::TNomDialogue Nom, const QString &Code, const QString &Plan,
                              const QString &Periode,
                              const QString &Criteres) -> std::unique_ptr<TUtilitaireGed> {
        static TClientGedVey ged(Vey());
        return std::make_unique<TAppelGedEdition>(ged, *serveur->BaseCSuperviseur(), std::move(Nom), Code,
                                                  Plan, Periode, Criteres);
    };
    DialoguesEditions::Installer();
}

void Brancher(TFrameSuperviseurDossier &Vue)
{
    // Becomes null when the dashboard is destroyed, which the handlers test before they use it.
    QPointer<TFrameSuperviseurDossier> vue(&Vue);
    QMenu *menu = Vue.MenuEditions();
    QMenu *etab = new QMenu(u"Editions sur l'établissement"_s, &Vue);
    // Each root needs its own map. "Réduction générale" exists under both, so with a shared one
    // the establishment's entries would be added to the sub-menu of "Éditions".
    QHash<QString, QMenu *> sousMenus, sousMenusEtab;
    // The row's establishment's reports, the grouped reports last.
    const auto ajouterEtab = [vue, &Vue](const TEntree &e, QMenu *Cible, const QString &Libelle) {
        QAction *b = Cible->addAction(Libelle);
        // The capture refers to the row in the static table, not to the parameter, so it is still
        // valid at the click, long after Brancher has returned.
        QObject::connect(b, &QAction::triggered, &Vue, [vue, &e] {
            if (vue)
                Proteger(vue, [&] { Executer(*vue, e, true); });
        });
    };
    for (const TEntree &e : Entrees) {
        if (!e.Libelle) {
            menu->addSeparator();
            continue;
        }
        QMenu *cible = e.SousMenu ? SousMenu(menu, sousMenus, QString::fromUtf16(e.SousMenu)) : menu;
        QAction *a = cible->addAction(QString::fromUtf16(e.Libelle));
        QObject::connect(a, &QAction::triggered, &Vue, [vue, &e] {
            if (vue)
                Proteger(vue, [&] { Executer(*vue, e, false); });
        });
    }
    // The displayed caption is looser than the one that runs: "Global" is shown as "Global...",
    // but Executer receives the row of Entrees and compares its unchanged text.
    for (const TEntreeEtab &e : EntreesEtab)
        if (const TEntree *entree = TrouverEntree(e.SousMenuDossier, e.Libelle))
            ajouterEtab(*entree,
                        e.SousMenu ? SousMenu(etab, sousMenusEtab, QString::fromUtf16(e.SousMenu)) : etab,
                        QString::fromUtf16(e.Libelle) + u"..."_s);
    // Added apart from the table because its caption here, "Editions groupées...", has no accent
    // on the capital and could not serve as the search key.
    if (const TEntree *groupees = TrouverEntree(nullptr, u"Éditions groupées"))
        ajouterEtab(*groupees, etab, u"Editions groupées..."_s);
    QAction *entreeEtab = etab->menuAction();
    entreeEtab->setObjectName(u"MenuItemEditionEtab"_s);
    // The callback decides from the current row, not from its argument. With CttId 0 and EtaId 12
    // the sub-menu shows; with CttId 7 and EtaId 12, or with both at 0, it is hidden.
    Vue.AjouterEntreesSalarie({entreeEtab}, [vue, entreeEtab](int) {
        entreeEtab->setVisible(vue && vue->IdsLigneCourante().CttId == 0 &&
                               vue->IdsLigneCourante().EtaId != 0);
    });
}

// The path is copied into the returned function but Parent is kept as a plain pointer, so that
// widget must still exist when the engine calls the displayer.
TPrevisualisationEditions::TAfficheur AfficheurSansAttente(const QString &FichierPDF, QWidget *Parent)
{
    return [FichierPDF, Parent](TPrevisualisationEditions &Prev,
                                const std::vector<std::shared_ptr<TRapport>> &Rapports) {
        if (!FichierPDF.isEmpty()) {
            // The export takes every report, while the preview below shows the first one. The list
            // borrows the pointers; Rapports keeps ownership during the export.
            QList<const TRapport *> liste;
            for (const auto &r : Rapports)
                liste << r.get();
            ExportPDF::Exporter(liste, FichierPDF, ExportPDF::ParametresExport(QString()));
        }
        auto *preview = new TFormPrevisuGen(Parent);
        // The function returns while the window is open and keeps no pointer to it, so the window
        // has to free itself on closing.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->SetGererMacros(false);
        preview->setWindowTitle(Prev.TitreEtat);
        // The registrations are cleared after this call: the preview keeps copies of the pages.
        auto copie = std::make_shared<TRapport>(Rapports.front()->Titre(), Rapports.front()->LargeurPapier(),
                                                Rapports.front()->HauteurPapier());
        for (int i = 0; i < Rapports.front()->NbPages(); ++i) {
            // Each page is replayed onto a copy with the same paper size. The painter belongs to
            // the page being recorded, so drawing must take place between CommencerPage and
            // TerminerPage.
            QPainter &p = copie->CommencerPage();
            Rapports.front()->DessinerPage(p, i);
            copie->TerminerPage();
        }
        preview->SetQuickRepActif(copie);
        preview->showMaximized();
    };
}

void ImprimerPourVisite(TFrameSuperviseurDossier &Vue, TEditionVisite Edition, const QString &FichierPDF,
                        QWidget *Parent)
{
    Installer();
    const TPeriode periode = TAppelMoteurEdition::ObtenirPeriode(Vue.PeriodeAffichee());
    // The preview shown without waiting, its report written to the PDF file first.
    auto ancien = TPrevisualisationEditions::Afficheur();
    // The displayer is shared by the whole program. Both ways out, normal and by exception, must
    // put the former one back, or later reports from the menus would also go to this file and
    // preview.
    TPrevisualisationEditions::Afficheur() = AfficheurSansAttente(FichierPDF, Parent);
    try {
        // Paid leave has its own parameter type and generator, hence the separate branch. The
        // final 0 in either request for parameters means the whole dossier.
        if (Edition == TEditionVisite::JoursConges) {
            auto params = TAppelMoteurEdition::RecupererParamsCpPourEtab(Dossier(Vue.CodeDossier()),
                                                                         BaseCPaie(), periode, 0);
            params->SetPeriodeCp(teCmDetail);
            TMoteurEditions::GenererEditionsCp({TMoteurEditions::eCongesPayes}, *params, {}, {}, nullptr);
        } else {
            auto params = TAppelMoteurEdition::RecupererParamsPourEtab(Dossier(Vue.CodeDossier()),
                                                                       BaseCPaie(), periode, 0);
            // The default case serves TableauCharges; JoursConges was handled above and does not
            // get here. A new value of TEditionVisite without its own case would print the
            // detailed charges table.
            const auto edition = [Edition] {
                switch (Edition) {
                case TEditionVisite::JournalSalaires:
                    return TMoteurEditions::eJournalSalaire;
                case TEditionVisite::EtatPaiements:
                    return TMoteurEditions::eEtatPaiements;
                case TEditionVisite::FicheIndividuelle:
                    return TMoteurEditions::eFicheIndiv;
                default:
                    return TMoteurEditions::eTabChargesDetaille;
                }
            }();
            TMoteurEditions::GenererEditions({edition}, *params, {}, {}, nullptr);
        }
    } catch (...) {
        // Restored before rethrowing, so the caller handles the error with the normal displayer
        // already back.
        TPrevisualisationEditions::Afficheur() = ancien;
        throw;
    }
    TPrevisualisationEditions::Afficheur() = ancien;
}

} // namespace CommandesEditions
