#pragma once

#include "app/windows/AvancementDossiers.h"
#include "app/windows/MemoSuperviseur.h"
#include "app/windows/ServiceCalculQELPaie.h"
#include "ui/windows/QELForm.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QMenu;
class QHBoxLayout;
class QLabel;
class QTabWidget;
class QTimer;
class TQELDataBase;
class TQELMenuPopUpUtilisateur;
class TQELMenuSelecteur;
class TVueDossier;
class TVueGenerale;
class TXPStatusBar;

// What the main window needs of the supervisor core and of the client component.
class ISourceSuperviseur
{
public:
    virtual ~ISourceSuperviseur() = default;
    virtual TQELDataBase *BaseSuperviseur() = 0;
    // The collaborator's production portfolio, or every dossier the collaborator may access.
    virtual QList<TDossierListe> Dossiers(bool Portefeuille) = 0;
    // The dossier's restore lock is set.
    virtual bool RestaurationEnCours(const QString &CodeDossier) = 0;
    virtual QString PeriodeEnCoursDossier(const QString &CodeDossier) = 0;
    // Records the production progress of a dossier's period.
    virtual void TraiterAvancementProduction(const QString &CodeDossier, const QString &Periode) = 0;
    // Rewrites the dossier's progress counts (the first screen's figures) from its payroll base.
    virtual void RecompterAvancement(const QString &CodeDossier, int AdresseId) = 0;
    virtual QString UrlAssistance() = 0;
    virtual QString UrlDossier(const QString &CodeDossier) = 0;
    // "code - first name name sur server dans base   Cabinet : code".
    virtual QString InfosConnexion() = 0;
    // The code of the collaborator signed in (empty when none).
    virtual QString CodeCollaborateur() = 0;
    // The calculation-service request's arguments: cabinet, collaborator, session token, server, base.
    virtual QStringList ParametresServiceCalcul() = 0;
    // The dossier the "DOSSIER=" launch parameter names when the client component knows it; empty
    // otherwise.
    virtual QString DossierDeLancement() = 0;
    // The dashboard of a dossier.
    virtual TVueDossier *CreerVueDossier(const QString &CodeDossier, const QString &RacineBaseRegistre) = 0;
};

// How the side selector lays out the open dossiers: the buttons after "Accueil" (dossier codes), the
// "Autres dossiers ouverts..." button, the dossiers of the overflow menu and the selected item
// (-1: none). Pages are the dossier codes in page order; Active the active page (0: general view);
// Place the number of buttons that fit.
struct TDispositionSelecteur
{
    QStringList Boutons;
    bool Autres = false;
    QStringList Debordement;
    int Selection = -1;
};
TDispositionSelecteur DisposerSelecteur(const QStringList &Pages, int Active, int Place);

// Opens an address with the desktop's browser only when it is an http or https address; false
// otherwise (nothing is opened, the refusal is logged).
bool OuvrirAdresseWeb(const QString &Adresse);
// The opener OuvrirAdresseWeb calls (tests replace it); by default xdg-open, whose failure (no browser
// showed the page) is said in a warning box, or the desktop's opener when xdg-open is missing.
void DefinirOuvreurWeb(std::function<void(const QUrl &)> Ouvreur);
// Runs Programme on the address without waiting; when it fails to start or ends with a non-zero code,
// SurEchec receives the sentence to show the user.
void OuvrirAvecProgramme(const QString &Programme, const QUrl &Url,
                         std::function<void(const QString &)> SurEchec);

// The supervisor's main window: the general view and one page per opened dossier, the side selector
// moving between them, the status bar with the calculation service's discs, and the timers.
class TFormSuperviseurCabinet : public TQELForm
{
    Q_OBJECT
public:
    static const QString RacineBaseRegistre;

    TFormSuperviseurCabinet(ISourceSuperviseur &Source, QWidget *Parent = nullptr);
    ~TFormSuperviseurCabinet() override;

    void OuvrirDossier(const QString &CodeDossier);
    int CreerVueDossier(const QString &CodeDossier);
    void ActiverVue(int Index, bool Rafraichir);
    int TrouverVue(const QString &CodeDossier) const;
    void MettreAJourTitre();
    void ReconstruireSelecteur();
    void RafraichirVueCourante();
    // Each dossier the first screen lists counted again from its payroll base (F5 there); what could
    // not be counted, one line per dossier.
    QStringList RecompterDossiersListes();
    // After a dossier's data were replaced under it (a restore): its figures counted again from its
    // bases, the first screen reloaded and its open dashboard back at its current period, so that no
    // view shows the data replaced. A count that fails raises once the views are reloaded.
    void MontrerDossierRemplace(const QString &CodeDossier, int AdresseId);
    void RafraichirEtatServiceCalcul();
    void AppliquerResultatService(const TResultatMaj &Resultat);

    TVueGenerale *VueGenerale() const { return FVueGenerale; }
    QTabWidget *PageControlVues() const { return FPages; }
    TQELMenuSelecteur *Selecteur() const { return FSelecteur; }
    QMenu *MenuDebordement() const { return FDebordement; }
    TEtatService EtatServiceCalcul() const { return FEtatServiceCalcul; }
    TEtatService EtatVersionService() const { return FEtatVersionService; }
    QString Titre() const { return FTitre; }
    // The dossiers of the open pages, in page order.
    QStringList DossiersOuverts() const;
    // A selector click on item I.
    void CliquerSelecteur(int I);
    // The support-request command; without a support address, says the command is not available.
    void DemandeAssistance();
    // The online help page of the window; says what is missing when the help is not installed.
    void AfficherAide();
    // The selector at the foot of the side panel: user menu (zoom, theme), online help, support request,
    // about box.
    TQELMenuSelecteur *SelecteurAide() const { return FSelecteurAide; }
    // What the window does when it closes: production progress of every open dossier, sort kept.
    void Fermeture();

    // Information boxes (tests replace them); a message box by default.
    std::function<void(const QString &)> Information;
    // The question asked when the window closes while other windows of the program are open (Yes
    // closes them with it): a confirmation box by default, Yes its default answer.
    std::function<int(const QString &)> QuestionFermeture;
    // The program's other windows on the screen (previews, reports, dialogs opened beside this one).
    QList<QWidget *> AutresFenetresOuvertes() const;

    // The window's actions, by the names the commands know them by.
    QAction *Action(const QString &Nom) const;
    // Opens the user menu beside its button: the zoom steps and the light/dark switch.
    void AfficherMenuUtilisateur();
    TQELMenuPopUpUtilisateur *MenuUtilisateur() const { return FMenuUtilisateur; }
    // The period reset utility of the shown dossier, offered when the displayed period is not
    // before the dossier's current one; then the view goes back to its current period.
    void ReinitialiserPeriode();
    // The dossier grid's context menu on a data row: "Ouvrir Sorbell collaborateur..." only for a
    // row with a period.
    QMenu *MenuDossier(int ARow);

    // The commands whose windows the other parts of the program give: the about box, the settings
    // menus' windows, the period reset utility (code, period), the technician tool (code), the
    // dashboard's own actions (code, action name).
    std::function<void()> SurAPropos;
    std::function<void(const QString &Commande)> SurCommandeMenu;
    // Whether the signed-in collaborator may change what every dossier of the cabinet shares (the
    // "Paramètres" menu's windows: filing plan, accounting entries, partner, models); unset, he may.
    // Refused, the command says so and opens nothing.
    std::function<bool()> ParametresCabinetAutorises;
    static QString MessageParametresReserves();
    std::function<void(const QString &CodeDossier, const QString &Periode)> SurReinitialiserPeriode;
    std::function<void(const QString &CodeDossier)> SurOutils;
    std::function<void(const QString &CodeDossier, const QString &Action)> SurActionTableauBord;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void SurFermerVueDossier(TVueDossier *Vue);
    void CreerActions();
    // A timer's work, shown like a command's when it fails, skipped while the previous tick's is on.
    void TopMinuteur(bool &EnCours, const std::function<void()> &Travail);
    QWidget *CreerRuban();
    QWidget *CreerSelecteurAide();
    TVueDossier *Vue(int Index) const;

    ISourceSuperviseur &FSource;
    QTabWidget *FPages;
    TVueGenerale *FVueGenerale;
    QHBoxLayout *FZoneSelecteur;
    TQELMenuSelecteur *FSelecteur = nullptr;
    TQELMenuSelecteur *FSelecteurAide = nullptr;
    // The user menu (zoom, light or dark theme), opened from the side panel's foot.
    TQELMenuPopUpUtilisateur *FMenuUtilisateur = nullptr; // a child of the window
    QMenu *FDebordement;
    QMenu *FMenuDossier;
    QList<QAction *> FActions;
    TXPStatusBar *FBarreEtat;
    QLabel *FInfosConnexion;
    QWidget *FPanneauCalcul;
    QWidget *FPanneauVersion;
    QTimer *FTimerRafraichir;
    QTimer *FTimerChienDeGardeSvc;
    TEtatService FEtatServiceCalcul = esOK;
    TEtatService FEtatVersionService = esKO;
    QString FTitre;
    TFormMemoSuperviseurList FListeMemo;
    bool FPremierAffichage = true;
    bool FRafraichissementEnCours = false;
    bool FInterrogationServiceEnCours = false;
    bool FFermee = false;
};
