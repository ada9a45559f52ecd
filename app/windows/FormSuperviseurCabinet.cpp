/*
 * Runs the main window: a stack of pages with hidden tabs, where page 0 is the general view and
 * each other page shows one dossier, with a side selector, a ribbon and a status bar around it.
 * Opening, switching and closing a dossier pass through ActiverVue, which sets the page and then
 * derives the title and the selector from it. The general view is first read when the window
 * shows, then by F5 and a timer. Commands run inside ErreurProgramme::Proteger, which takes their
 * exceptions, and Fermeture records progress and settings when the window closes.
 */
#include "app/windows/FormSuperviseurCabinet.h"

#include "app/windows/VueDossier.h"
#include "app/windows/VueGenerale.h"
#include "base/AideEnLigne.h"
#include "base/Demarrage.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/RegistreIni.h"
#include "base/theme/DataModuleTheme.h"
#include "dal/Attente.h"
#include "ui/buttons/XPStatusBar.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenuSelecteur.h"
#include "ui/menus/QELMenuUtil.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

const QString TFormSuperviseurCabinet::RacineBaseRegistre = u"Software\\QelGroupe\\Superviseur\\Fenetres"_s;

namespace {

// When set, it receives the accepted addresses in place of a browser; while it is empty,
// OuvrirAdresseWeb launches one itself.
std::function<void(const QUrl &)> gOuvreurWeb;

// A status bar panel drawn by the window: a disc of the state's colour and its text.
class TPanneauEtat : public QWidget
{
public:
    // Both values come from functions called at each painting and measuring, so the window changes
    // its own fields and calls update(); the panel keeps no copy that could go stale.
    TPanneauEtat(std::function<TEtatService()> Etat, std::function<QString()> Texte)
        : FEtat(std::move(Etat))
        , FTexte(std::move(Texte))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    // The disc and the whole text, whatever the state says and the zoom's font: a fixed width cut
    // "Service de calcul en erreur".
    QSize sizeHint() const override
    {
        const int hauteur = qMax(fontMetrics().height() + 4, 18);
        return {hauteur + 10 + fontMetrics().horizontalAdvance(FTexte()), hauteur};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A state whose text is longer than the last one widens the panel first.
        if (sizeHint().width() != FLargeurPrevue) {
            // Remembered before the layout is asked again, so that a repaint with the same text
            // does not ask a second time.
            FLargeurPrevue = sizeHint().width();
            updateGeometry();
        }
        QPainter canvas(this);
        DessinerPanneauEtatService(canvas, rect(), FEtat(), FTexte());
    }

private:
    std::function<TEtatService()> FEtat;
    std::function<QString()> FTexte;
    int FLargeurPrevue = 0;
};

int Image(const QString &Nom)
{
    return DataModuleTheme()->SVGIconImageCollection().IndexOf(Nom);
}

} // namespace

TDispositionSelecteur DisposerSelecteur(const QStringList &Pages, int Active, int Place)
{
    // The home button counts as one page. With five dossiers and room for four buttons, six do not
    // fit: home and the overflow button take two places, two dossiers keep a button and three go
    // to Debordement. Room for six shows everything.
    TDispositionSelecteur d;
    const int nbPages = int(Pages.size()) + 1;
    if (Place >= nbPages) {
        d.Boutons = Pages;
        d.Selection = Active;
        return d;
    }
    // A place of 1 would give -1, which mid() reads as the whole list, so the count is held at
    // zero.
    const int visibles = qMax(0, Place - 2);
    d.Boutons = Pages.mid(0, visibles);
    d.Autres = true;
    const int nbItems = int(d.Boutons.size()) + 2;
    // Page numbers match button numbers only up to the last dossier button. With four buttons,
    // pages 0 to 2 are marked; page 3 and those after it sit in the overflow menu and give -1, no
    // mark.
    d.Selection = Active < nbItems - 1 ? Active : -1;
    d.Debordement = Pages.mid(visibles);
    return d;
}

void DefinirOuvreurWeb(std::function<void(const QUrl &)> Ouvreur)
{
    gOuvreurWeb = std::move(Ouvreur);
}

bool OuvrirAdresseWeb(const QString &Adresse)
{
    // Strict parsing and the host and scheme tests come before any opener, so file paths, relative
    // texts and other schemes do not reach the system: an ftp address is logged and answers false.
    const QUrl url(Adresse.trimmed(), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (schema != u"http"_s && schema != u"https"_s)) {
        QELLog::Signaler(u"Adresse refusée (http ou https attendu) : %1"_s.arg(Adresse));
        return false;
    }
    // Three ways are tried in order: the replacement opener, xdg-open when the system has it, then
    // Qt's service. With xdg-open the exit code is watched, and a failure message can come after
    // this function has returned.
    if (gOuvreurWeb)
        gOuvreurWeb(url);
    else if (const QString programme = QStandardPaths::findExecutable(u"xdg-open"_s); !programme.isEmpty())
        OuvrirAvecProgramme(programme, url, [](const QString &Texte) {
            QelMessageDlg::Afficher(Texte, mtWarning, TMsgDlgButtons{mbOK}, 0, 0,
                                    QApplication::activeWindow());
        });
    else if (!QDesktopServices::openUrl(url))
        QelMessageDlg::Afficher(
            u"Aucun navigateur n'est disponible sur ce poste pour ouvrir la page demandée."_s, mtWarning,
            TMsgDlgButtons{mbOK}, 0, 0, QApplication::activeWindow());
    // True means that the address was accepted, not that a page appeared: a failed launch is told
    // by a message, not by this result.
    return true;
}

void OuvrirAvecProgramme(const QString &Programme, const QUrl &Url,
                         std::function<void(const QString &)> SurEchec)
{
    // Not owned by the program: a browser still open when the program quits is left running.
    auto *processus = new QProcess;
    // Copied into both handlers below, since they run after this function has returned and its own
    // variables are gone.
    const auto echec = [SurEchec = std::move(SurEchec)](const QString &Detail) {
        // The address is not repeated: it may carry a session of the portal.
        QELLog::Signaler(u"Ouverture d'une page web impossible : "_s + Detail);
        if (SurEchec)
            SurEchec(u"La page demandée n'a pas pu s'ouvrir : aucun navigateur ne l'a affichée (%1). "
                     "Vérifiez qu'un navigateur par défaut est installé sur ce poste."_s.arg(Detail));
    };
    QObject::connect(
        processus, &QProcess::finished, processus, [processus, echec](int Code, QProcess::ExitStatus Etat) {
            // A browser can start and still end badly: a non-zero code or a crash is reported
            // here, and the process is then freed. deleteLater is needed because the object is
            // still emitting its signal.
            if (Etat != QProcess::NormalExit || Code != 0)
                echec(u"%1 a rendu le code %2"_s.arg(QFileInfo(processus->program()).fileName()).arg(Code));
            processus->deleteLater();
        });
    QObject::connect(processus, &QProcess::errorOccurred, processus,
                     [processus, echec](QProcess::ProcessError Erreur) {
                         // Qt sends finished after a crash, but not for a program that never
                         // started. Handling FailedToStart alone here gives one message and one
                         // deletion in each case.
                         if (Erreur != QProcess::FailedToStart)
                             return;
                         echec(u"%1 n'a pas pu être lancé"_s.arg(QFileInfo(processus->program()).fileName()));
                         processus->deleteLater();
                     });
    processus->setProgram(Programme);
    processus->setArguments({Url.toString(QUrl::FullyEncoded)});
    // No pipe is opened to the child: nothing here reads its output, and a browser that outlives
    // the program keeps no channel to it.
    processus->setStandardInputFile(QProcess::nullDevice());
    processus->setStandardOutputFile(QProcess::nullDevice());
    processus->setStandardErrorFile(QProcess::nullDevice());
    processus->start();
}

// Builds the widgets and their connections; the general view's rows wait for the first showEvent.
// Widgets created without a parent in the list get one when a layout or a container takes them in.
TFormSuperviseurCabinet::TFormSuperviseurCabinet(ISourceSuperviseur &Source, QWidget *Parent)
    : TQELForm(Parent)
    , FSource(Source)
    , FPages(new QTabWidget)
    , FVueGenerale(new TVueGenerale)
    , FZoneSelecteur(new QHBoxLayout)
    , FDebordement(new QMenu(this))
    , FMenuDossier(new QMenu(this))
    , FBarreEtat(new TXPStatusBar)
    , FInfosConnexion(new QLabel)
    , FTimerRafraichir(new QTimer(this))
    , FTimerChienDeGardeSvc(new QTimer(this))
{
    setObjectName(u"FormSuperviseurCabinet"_s);
    Information = [this](const QString &Texte) {
        QelMessageDlg::Afficher(Texte, mtInformation, TMsgDlgButtons{mbOK}, 0, 0, this);
    };
    QuestionFermeture = [this](const QString &Texte) {
        return QelMessageDlg::Afficher(Texte, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, mrYes, this);
    };
    FPages->setObjectName(u"PageControlVues"_s);
    // The tabs are hidden but still carry data: the text of each dossier's tab is its code, which
    // TrouverVue, DossiersOuverts and the selector read. Changing a tab text for display would
    // break the search.
    FPages->tabBar()->hide();
    auto *generale = new QWidget;
    auto *dispositionGenerale = new QVBoxLayout(generale);
    dispositionGenerale->setContentsMargins(0, 0, 0, 0);
    // The actions must exist before CreerSelecteurAide, which finds them by name to connect its
    // buttons.
    CreerActions();
    dispositionGenerale->addWidget(CreerRuban());
    dispositionGenerale->addWidget(FVueGenerale, 1);
    // This tab has to be the first: page 0 means the general view throughout the class, and Vue
    // answers null for it.
    FPages->addTab(generale, QString());
    FVueGenerale->SetBaseSuperviseur(FSource.BaseSuperviseur());
    FVueGenerale->SourceDossiers = [this](bool Portefeuille) { return FSource.Dossiers(Portefeuille); };
    FVueGenerale->SurOuvrirDossier = [this](const QString &Code) {
        ErreurProgramme::Proteger(this, [&] { OuvrirDossier(Code); });
    };
    FVueGenerale->SurInformations = [this](const QString &Code, const QString &Nom, const QString &Texte) {
        FListeMemo.Montrer(Code, this, Texte, Code + u" - "_s + Nom);
    };
    FDebordement->setObjectName(u"PopupMenuVuesDossiers"_s);
    FMenuDossier->setObjectName(u"PopupMenuDossier"_s);
    TGrilleDossiers *grille = FVueGenerale->GrilleDossiers();
    grille->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grille, &QWidget::customContextMenuRequested, this, [this, grille](const QPoint &Position) {
        const int ligne = grille->rowAt(Position.y());
        if (ligne >= grille->FixedRows() && grille->LigneAffichee(ligne))
            MenuDossier(ligne)->popup(grille->viewport()->mapToGlobal(Position));
    });

    // The dossiers' selector above, the help selector at the foot of the side panel.
    auto *cote = new QWidget;
    cote->setObjectName(u"PanelSelecteur"_s);
    auto *zone = new QWidget(cote);
    zone->setLayout(FZoneSelecteur);
    FZoneSelecteur->setContentsMargins(0, 0, 0, 0);
    auto *colonne = new QVBoxLayout(cote);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    colonne->addWidget(zone, 1);
    colonne->addWidget(CreerSelecteurAide());

    FInfosConnexion->setObjectName(u"Infos connexion"_s);
    FPanneauCalcul = new TPanneauEtat([this] { return FEtatServiceCalcul; },
                                      [this] { return TexteEtatServiceCalcul(FEtatServiceCalcul); });
    FPanneauCalcul->setObjectName(u"ChienDeGarde"_s);
    FPanneauVersion = new TPanneauEtat([this] { return FEtatVersionService; }, [] { return u"Version"_s; });
    FPanneauVersion->setObjectName(u"Chien de garde version"_s);
    FBarreEtat->setObjectName(u"XPStatusBar"_s);
    FBarreEtat->addWidget(FInfosConnexion, 1);
    FBarreEtat->addPermanentWidget(FPanneauCalcul);
    FBarreEtat->addPermanentWidget(FPanneauVersion);

    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(cote);
    centre->addWidget(FPages, 1);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addLayout(centre, 1);
    disposition->addWidget(FBarreEtat);

    FTimerRafraichir->setObjectName(u"TimerRafraichir"_s);
    // The page shown is refreshed every 30 seconds, the service asked every 180000 ms, or three
    // minutes. Each timer has its own flag, so a refresh still showing its error does not hold
    // back the service check.
    FTimerRafraichir->setInterval(30000);
    connect(FTimerRafraichir, &QTimer::timeout, this,
            [this] { TopMinuteur(FRafraichissementEnCours, [this] { RafraichirVueCourante(); }); });
    FTimerChienDeGardeSvc->setObjectName(u"TimerChienDeGardeSvc"_s);
    FTimerChienDeGardeSvc->setInterval(180000);
    connect(FTimerChienDeGardeSvc, &QTimer::timeout, this,
            [this] { TopMinuteur(FInterrogationServiceEnCours, [this] { RafraichirEtatServiceCalcul(); }); });
    FTimerRafraichir->start();
    FTimerChienDeGardeSvc->start();
    resize(1200, 760);
    ReconstruireSelecteur();
    MettreAJourTitre();
    // The launch parameter's dossier, or the general view; opened from the event loop, so that its
    // messages find the window built.
    if (const QString code = FSource.DossierDeLancement(); !code.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, code] { ErreurProgramme::Proteger(this, [&] { OuvrirDossier(code); }); },
            Qt::QueuedConnection);
}

TFormSuperviseurCabinet::~TFormSuperviseurCabinet() = default;

void TFormSuperviseurCabinet::CreerActions()
{
    struct TDefAction
    {
        const char16_t *Nom, *Libelle, *Aide;
        QKeySequence Raccourci;
        std::function<void()> Effet;
    };
    // Builds the effect of a command handled outside the window. The name is copied into the inner
    // function, which runs long after this call; nothing happens on the general view or without a
    // handler.
    const auto tableauBord = [this](const QString &Nom) {
        return [this, Nom] {
            if (const TVueDossier *vue = Vue(FPages->currentIndex()); vue && SurActionTableauBord)
                SurActionTableauBord(vue->CodeDossier(), Nom);
        };
    };
    const TDefAction definitions[] = {
        {u"ActionQuitter", u"&Quitter", u"Quitte l'application", QKeySequence(Qt::ALT | Qt::Key_F4),
         [this] { close(); }},
        {u"ActionRafraichir", u"&Rafraîchir", u"Rafraichie la vue courante", QKeySequence(Qt::Key_F5),
         [this] {
             // Starting a running timer again gives the full 30 seconds after F5. A stopped one is
             // left alone, since CreerVueDossier stops it while a page is being filled.
             if (FTimerRafraichir->isActive())
                 FTimerRafraichir->start();
             // F5 on the first screen counts each listed dossier again from its payroll base, whatever
             // wrote its figures last (a dashboard, the production, a restore); a dashboard counts its
             // own dossier again as it reloads.
             const QStringList echecs =
                 Vue(FPages->currentIndex()) ? QStringList() : RecompterDossiersListes();
             // The refresh comes before the error, so the dossiers that were counted show their
             // new figures while the message names the others.
             RafraichirVueCourante();
             if (!echecs.isEmpty())
                 throw Exception(u"Les chiffres de ces dossiers n'ont pas pu être recomptés :\n"_s +
                                 echecs.join(u'\n'));
         }},
        {u"ActionAProposDe",
         u"À &propos de...",
         u"Ouvre la fenêtre À propos de...",
         {},
         [this] {
             if (SurAPropos)
                 SurAPropos();
         }},
        {u"ActionAide", u"", u"Affiche l'aide", {}, [this] { AfficherAide(); }},
        {u"ActionDemandeAssist",
         u"",
         u"Effectue une demande d'assistance par mail",
         {},
         [this] { DemandeAssistance(); }},
        {u"ActionMenuUtilisateur",
         u"",
         u"Zoom et thème (clair ou sombre) de l'affichage",
         {},
         [this] { AfficherMenuUtilisateur(); }},
        {u"ActionReinitPeriodeExecute", u"", u"", QKeySequence(Qt::CTRL | Qt::Key_F2),
         [this] { ReinitialiserPeriode(); }},
        {u"ActionOuvrirVariablesContrat", u"Ouvrir les variables contrat", u"",
         QKeySequence(Qt::ALT | Qt::Key_A), tableauBord(u"ActionOuvrirVariablesContrat"_s)},
        {u"ActionRouvrirSaisie", u"Rouvrir la saisie", u"", QKeySequence(Qt::ALT | Qt::Key_O),
         tableauBord(u"ActionRouvrirSaisie"_s)},
        {u"ActionOuvrirOutils", u"", u"", QKeySequence(Qt::CTRL | Qt::Key_F4),
         [this] {
             if (TVueDossier *vue = Vue(FPages->currentIndex()); vue && SurOutils) {
                 SurOutils(vue->CodeDossier());
                 MettreAJourTitre();
                 vue->ChargerGrilles();
             }
         }},
    };
    // The table dies with this method, so each connection keeps its own copy of the effect. Adding
    // the action to the window is what makes its shortcut work, even for those with no visible
    // entry.
    for (const TDefAction &d : definitions) {
        auto *action = new QAction(QString::fromUtf16(d.Libelle), this);
        action->setObjectName(QString::fromUtf16(d.Nom));
        action->setToolTip(QString::fromUtf16(d.Aide));
        action->setShortcut(d.Raccourci);
        if (d.Effet)
            connect(action, &QAction::triggered, this,
                    [this, effet = d.Effet] { ErreurProgramme::Proteger(this, effet); });
        addAction(action);
        FActions << action;
    }
}

QAction *TFormSuperviseurCabinet::Action(const QString &Nom) const
{
    for (QAction *a : FActions)
        if (a->objectName() == Nom)
            return a;
    return nullptr;
}

QString TFormSuperviseurCabinet::MessageParametresReserves()
{
    return u"Les paramètres du cabinet valent pour tous ses dossiers : seul un collaborateur qui a le droit "
           "d'administration peut les modifier."_s;
}

QWidget *TFormSuperviseurCabinet::CreerRuban()
{
    auto *ruban = new QWidget;
    ruban->setObjectName(u"QELMenuConteneurHorizontalAccueil"_s);
    auto *ligne = new QHBoxLayout(ruban);
    auto *parametres = new QMenu(this);
    parametres->setObjectName(u"PopupMenuParam"_s);
    // The entry's text is all that SurCommandeMenu receives, so these labels act as command names:
    // a label changed here reaches the handler changed.
    for (const QString &entree :
         {u"Plan de classement GED..."_s, u"Paramétrage OD..."_s, u"Paramétrage Ulmar..."_s})
        parametres->addAction(entree);
    QMenu *documents = parametres->addMenu(u"Paramétrage des documents"_s);
    documents->addAction(u"Modèles QEL..."_s);
    documents->addAction(u"Modèles personnalisés..."_s);
    auto *importation = new QMenu(this);
    importation->setObjectName(u"PopupMenuImportationCab"_s);
    importation->addAction(u"Restauration dossier"_s);
    // A submenu's command reaches its parent menu's signal too: connected to the submenu as well, it
    // ran twice (a second window once the first closed).
    for (QMenu *menu : {parametres, importation})
        connect(menu, &QMenu::triggered, this, [this, cabinet = menu == parametres](QAction *A) {
            if (SurCommandeMenu)
                ErreurProgramme::Proteger(this, [&] {
                    // The right is asked at each click rather than when the menu is built, and for
                    // the parameters menu alone. The exception stops the command before
                    // SurCommandeMenu is called.
                    if (cabinet && ParametresCabinetAutorises && !ParametresCabinetAutorises())
                        throw Exception(MessageParametresReserves());
                    SurCommandeMenu(A->text());
                });
        });
    const auto bouton = [&](const QString &Nom, const QString &Texte, const QString &Aide,
                            const QString &Image, QMenu *Menu) {
        TQELMenuBouton *b = TQELMenuUtil::CreerBoutonRuban(Nom, Texte, Aide, Image, Menu);
        ligne->addWidget(b, 0, Qt::AlignTop);
        return b;
    };
    bouton(u"QELMenuBoutonParametres"_s, u"Paramètres"_s, u"Paramètres de paie du cabinet"_s,
           u"Commun\\Parametres"_s, parametres);
    bouton(u"QELMenuBoutonImportation"_s, u"Importation"_s, u"Importation"_s, u"Commun\\Importer"_s,
           importation);
    TQELMenuBouton *quitter =
        bouton(u"QELMenuBoutonQuitter"_s, u"Quitter"_s, u"Quitter"_s, u"Commun\\Sortir"_s, nullptr);
    connect(quitter, &QPushButton::clicked, this, &QWidget::close);
    ligne->addStretch();
    return ruban;
}

void TFormSuperviseurCabinet::ReinitialiserPeriode()
{
    TVueDossier *vue = Vue(FPages->currentIndex());
    if (!vue)
        return;
    const QString affichee = vue->PeriodeAffichee();
    // The periods are compared as texts, which follows time when the year comes first: "202404" is
    // below "202405". A page showing a month before the dossier's current one is left as it is.
    if (affichee < FSource.PeriodeEnCoursDossier(vue->CodeDossier()))
        return;
    if (SurReinitialiserPeriode)
        SurReinitialiserPeriode(vue->CodeDossier(), affichee);
    vue->RevenirPeriodeEnCours();
    MettreAJourTitre();
    vue->ChargerGrilles();
}

QMenu *TFormSuperviseurCabinet::MenuDossier(int ARow)
{
    TGrilleDossiers *grille = FVueGenerale->GrilleDossiers();
    grille->SetRow(ARow);
    const QString code = grille->Valeur(u"CODE_DOS"_s, ARow).trimmed();
    // One menu serves every row: clear() deletes the previous entries and their connections with
    // them. The code is copied into the new ones, as the grid may be reloaded while the menu is
    // open.
    FMenuDossier->clear();
    connect(FMenuDossier->addAction(u"Ouvrir dossier..."_s), &QAction::triggered, this,
            [this, code] { ErreurProgramme::Proteger(this, [&] { OuvrirDossier(code); }); });
    FMenuDossier->addSeparator();
    QAction *portail = FMenuDossier->addAction(u"Ouvrir Sorbell collaborateur..."_s);
    portail->setEnabled(!grille->Valeur(u"PERIODE"_s, ARow).isEmpty());
    connect(portail, &QAction::triggered, this, [this, code] {
        ErreurProgramme::Proteger(this, [&] { OuvrirAdresseWeb(FSource.UrlDossier(code)); });
    });
    return FMenuDossier;
}

TVueDossier *TFormSuperviseurCabinet::Vue(int Index) const
{
    // Null for page 0 and for an index of -1, so callers test the pointer rather than the index.
    return Index > 0 ? qobject_cast<TVueDossier *>(FPages->widget(Index)) : nullptr;
}

QStringList TFormSuperviseurCabinet::DossiersOuverts() const
{
    QStringList codes;
    // Kept in page order from page 1, which lets DisposerSelecteur compare button positions with
    // page numbers: entry 0 of the list is page 1, entry 1 is page 2.
    for (int i = 1; i < FPages->count(); ++i)
        codes << FPages->tabText(i);
    return codes;
}

void TFormSuperviseurCabinet::OuvrirDossier(const QString &CodeDossier)
{
    // A dossier under restoration is refused even when its page is already open. The empty code,
    // which stands for the general view, skips the question.
    if (!CodeDossier.isEmpty() && FSource.RestaurationEnCours(CodeDossier)) {
        Information(u"Ouverture du dossier impossible, une restauration est en cours !"_s);
        return;
    }
    // A page just created has loaded its grids in CreerVueDossier, so only a page that was already
    // there is refreshed.
    const int i = TrouverVue(CodeDossier);
    if (i == -1)
        ActiverVue(CreerVueDossier(CodeDossier), false);
    else
        ActiverVue(i, true);
}

int TFormSuperviseurCabinet::CreerVueDossier(const QString &CodeDossier)
{
    // The first opening reads the dossier's bases and fills its grids, which can take many seconds: the
    // wait window shows meanwhile. The refresh timer keeps off the page until it is whole, and a failure
    // reaches the caller as it would without the window.
    const bool minuteur = FTimerRafraichir->isActive();
    FTimerRafraichir->stop();
    // Runs on every way out, the rethrow included, and restarts the timer only if it was running
    // before.
    const auto reprise = qScopeGuard([&] {
        if (minuteur)
            FTimerRafraichir->start();
    });
    int index = -1;
    std::exception_ptr erreur;
    TAttente attente(u"Ouverture du dossier %1..."_s.arg(CodeDossier));
    attente.SetValeurMax(2);
    attente.SurTraitement = [&](TAttente *Attente) {
        try {
            TVueDossier *vue = FSource.CreerVueDossier(CodeDossier, RacineBaseRegistre);
            vue->OnCliqueBoutonFermer = [this](TVueDossier *V) { SurFermerVueDossier(V); };
            vue->OnChangementPeriode = [this](TVueDossier *) { MettreAJourTitre(); };
            index = FPages->addTab(vue, CodeDossier);
            FPages->setCurrentIndex(index);
            if (Attente)
                Attente->Avancer();
            vue->ChargerGrilles();
            vue->AfficherFrameColonneTrie();
            if (Attente)
                Attente->Avancer();
        } catch (...) {
            // Kept aside so that no exception crosses the wait window's own code; it is thrown
            // again once Executer has returned, before the heap is prepared.
            erreur = std::current_exception();
        }
    };
    attente.Executer();
    if (erreur)
        std::rethrow_exception(erreur);
    // The dossier's reports come next: the heap grows ahead while the user finds the menu, so that the
    // first one runs as fast as the next.
    PrechaufferTas();
    return index;
}

void TFormSuperviseurCabinet::ActiverVue(int Index, bool Rafraichir)
{
    // The page changes first because the calls after it all depend on the current index: with the
    // refresh done earlier, the page being left would be the one reloaded.
    FPages->setCurrentIndex(Index);
    if (Rafraichir)
        RafraichirVueCourante();
    MettreAJourTitre();
    ReconstruireSelecteur();
}

int TFormSuperviseurCabinet::TrouverVue(const QString &CodeDossier) const
{
    // Empty means the general view, page 0, which is why callers that need a dossier test for an
    // index above 0. The comparison below is exact: case and spaces count.
    if (CodeDossier.isEmpty())
        return 0;
    for (int i = 1; i < FPages->count(); ++i)
        if (FPages->tabText(i) == CodeDossier)
            return i;
    return -1;
}

void TFormSuperviseurCabinet::MettreAJourTitre()
{
    const TVueDossier *vue = Vue(FPages->currentIndex());
    FTitre = vue ? vue->Titre() : u"QEL Paie"_s;
    setWindowTitle(QString(FTitre).replace(u"\r\n"_s, u" - "_s));
}

void TFormSuperviseurCabinet::ReconstruireSelecteur()
{
    FDebordement->clear();
    if (FSelecteur) {
        FZoneSelecteur->removeWidget(FSelecteur);
        // Deletion waits for the event loop, since a click on this very selector can lead here
        // through OuvrirDossier and ActiverVue.
        FSelecteur->deleteLater();
    }
    FSelecteur = new TQELMenuSelecteur;
    FSelecteur->setObjectName(u"QELMenuSelecteurPrincipal"_s);
    FSelecteur->SetImages(&DataModuleTheme()->SVGIconImageCollection());
    auto *accueil = new QAction(FSelecteur);
    accueil->setToolTip(u"Accueil"_s);
    FSelecteur->AjouterItem(accueil, QString(), Image(u"Commun\\Informations_du_dossier"_s));

    const int hauteur = FZoneSelecteur->parentWidget() ? FZoneSelecteur->parentWidget()->height() : height();
    // Whole buttons only: 650 pixels with buttons of 80 give 8 places. A selector with no button
    // height yet counts as one place, which avoids a division by zero.
    const int place = FSelecteur->ButtonHeight() > 0 ? hauteur / FSelecteur->ButtonHeight() : 1;
    const TDispositionSelecteur d = DisposerSelecteur(DossiersOuverts(), FPages->currentIndex(), place);
    for (const QString &code : d.Boutons) {
        auto *action = new QAction(code, FSelecteur);
        action->setToolTip(code);
        FSelecteur->AjouterItem(action, code, Image(u"Commun\\GED"_s));
    }
    if (d.Autres) {
        auto *autres = new QAction(FSelecteur);
        autres->setToolTip(u"Autres dossiers ouverts..."_s);
        // It must stay last and without a caption: that is how CliquerSelecteur tells it from a
        // dossier's button.
        FSelecteur->AjouterItem(autres, QString(), Image(u"Commun\\Deplier"_s));
    }
    const QString active = FPages->tabText(FPages->currentIndex());
    for (const QString &code : d.Debordement) {
        QAction *entree = FDebordement->addAction(code);
        if (code == active)
            entree->setIcon(QIcon(QPixmap::fromImage(DataModuleTheme()->SVGIconImageCollection().Image(
                Image(u"Commun\\Ok_Selectionner"_s), 16, 16))));
        connect(entree, &QAction::triggered, this, [this, code] {
            FSelecteur->SetItemIndex(-1);
            ErreurProgramme::Proteger(this, [&] { OuvrirDossier(code); });
        });
    }
    FSelecteur->Loaded();
    FSelecteur->SetItemIndex(d.Selection);
    FSelecteur->OnButtonClicked = [this](int I) {
        ErreurProgramme::Proteger(this, [&] { CliquerSelecteur(I); });
    };
    FZoneSelecteur->addWidget(FSelecteur);
}

void TFormSuperviseurCabinet::CliquerSelecteur(int I)
{
    if (I < 0 || I >= FSelecteur->Count())
        return;
    const bool dernier = I == FSelecteur->Count() - 1;
    // Home has no caption either and is the last button when no dossier is open, hence the
    // separate test for 0. Otherwise the caption is the dossier's code, and only a last button
    // without one opens the overflow menu.
    if (!dernier || !FSelecteur->Items(I).Caption.isEmpty() || I == 0) {
        OuvrirDossier(I == 0 ? QString() : FSelecteur->Items(I).Caption);
        return;
    }
    FDebordement->popup(
        FSelecteur->mapToGlobal(QPoint(FSelecteur->width(), (I + 1) * FSelecteur->ButtonHeight())));
}

void TFormSuperviseurCabinet::SurFermerVueDossier(TVueDossier *Vue)
{
    const int index = TrouverVue(Vue->CodeDossier());
    if (index <= 0)
        return;
    // removeTab takes the page out without deleting it, and deleteLater lets the page finish the
    // call that led here.
    FPages->removeTab(index);
    Vue->deleteLater();
    // The next page has moved into the freed number, so the index is kept. Closing page 3 of pages
    // 0 to 3 leaves three, and page 2 is shown; closing the only dossier leads back to page 0.
    ActiverVue(index < FPages->count() ? index : FPages->count() - 1, true);
}

void TFormSuperviseurCabinet::RafraichirVueCourante()
{
    if (TVueDossier *vue = Vue(FPages->currentIndex()))
        vue->Rafraichir();
    else
        FVueGenerale->ChargerGrilleDossiers();
}

QStringList TFormSuperviseurCabinet::RecompterDossiersListes()
{
    QStringList echecs;
    // Index 0 of the combo passes true, the Portefeuille flag of the source, so the count covers
    // the dossiers of that choice only.
    for (const TDossierListe &d : FSource.Dossiers(FVueGenerale->ComboDossiers()->currentIndex() == 0)) {
        try {
            FSource.RecompterAvancement(d.Code, d.AdresseId);
        } catch (const std::exception &e) {
            // One unreachable base does not keep the others' figures stale: all are counted, then said.
            const auto *ex = dynamic_cast<const Exception *>(&e);
            echecs << u"%1 : %2"_s.arg(d.Code, ex ? ex->Message() : QString::fromUtf8(e.what()));
        }
    }
    return echecs;
}

void TFormSuperviseurCabinet::MontrerDossierRemplace(const QString &CodeDossier, int AdresseId)
{
    QString echec;
    try {
        // A failed count is held back until the end, so that the grid and the open page are still
        // reloaded; only then does the caller get the error.
        FSource.RecompterAvancement(CodeDossier, AdresseId);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        echec = ex ? ex->Message() : QString::fromUtf8(e.what());
    }
    FVueGenerale->ChargerGrilleDossiers();
    if (const int index = TrouverVue(CodeDossier); index > 0) {
        TVueDossier *vue = Vue(index);
        vue->RevenirPeriodeEnCours();
        vue->Rafraichir();
        MettreAJourTitre();
    }
    if (!echec.isEmpty())
        throw Exception(
            u"Les chiffres du dossier %1 n'ont pas pu être recomptés : %2"_s.arg(CodeDossier, echec));
}

void TFormSuperviseurCabinet::TopMinuteur(bool &EnCours, const std::function<void()> &Travail)
{
    // A tick that comes while the previous one's work (or its error message) is still on does nothing:
    // a base that keeps failing shows one message, not one more per tick. Nor does one that comes while
    // a treatment runs behind the wait window: its transaction holds the dossier's base, which the
    // refresh would write from this thread meanwhile.
    if (EnCours || Hooks::TraitementEnCours())
        return;
    // Set for as long as Proteger runs, its error message included, and put back however the block
    // ends. The reference leads to the timer's own flag in the window.
    QScopedValueRollback<bool> enCours(EnCours, true);
    ErreurProgramme::Proteger(this, Travail);
}

void TFormSuperviseurCabinet::RafraichirEtatServiceCalcul()
{
    const QStringList p = FSource.ParametresServiceCalcul();
    QPointer<TFormSuperviseurCabinet> moi(this);
    // value() gives an empty text for a parameter missing from the list. The weak pointer covers
    // an answer that comes after the window is destroyed: it is then dropped.
    TServiceCalculQELPaie::RecupererEtatService(p.value(0), p.value(1), p.value(2), p.value(3), p.value(4),
                                                [moi](const TResultatMaj &R) {
                                                    if (moi)
                                                        moi->AppliquerResultatService(R);
                                                });
}

void TFormSuperviseurCabinet::AppliquerResultatService(const TResultatMaj &Resultat)
{
    // The fields are filled first, because the panels read them again when update() repaints them.
    EtatsServiceDepuisResultat(Resultat, FEtatServiceCalcul, FEtatVersionService);
    // The discs say what they stand for; the service's own messages tell what is pending.
    const auto detail = [](const TResMaj &R) { return R.Msg.isEmpty() ? QString() : u" : "_s + R.Msg; };
    // Only the value 1 counts as good; any other gives the second text, followed by the service's
    // message when it has one.
    FPanneauCalcul->setToolTip(Resultat.Communication.Etat == 1 ? u"Le service de calcul répond"_s
                                                                : u"Le service de calcul ne répond pas"_s +
                                                                      detail(Resultat.Communication));
    QStringList version;
    version << (Resultat.Programme.Etat == 1
                    ? u"Programme du service de calcul à jour"_s
                    : u"Mise à jour du programme disponible"_s + detail(Resultat.Programme));
    version << (Resultat.Parametrage.Etat == 1
                    ? u"Paramétrage à jour"_s
                    : u"Mise à jour du paramétrage disponible"_s + detail(Resultat.Parametrage));
    FPanneauVersion->setToolTip(version.join(u'\n'));
    FPanneauCalcul->update();
    FPanneauVersion->update();
}

void TFormSuperviseurCabinet::DemandeAssistance()
{
    const QString adresse = FSource.UrlAssistance();
    if (!adresse.isEmpty())
        OuvrirAdresseWeb(adresse);
    else if (Information)
        // An installation without the support service says so rather than doing nothing.
        Information(u"La commande « Demande d'assistance » n'est pas encore disponible."_s);
}

void TFormSuperviseurCabinet::AfficherAide()
{
    const QString dossier = TAideEnLigne::GetRepertoireAide();
    // The index is read at the first call, and again at each later one while it holds no entry, so
    // help installed meanwhile can be found without a restart. Errors other than EFOpenError go up
    // to the caller.
    if (TAideEnLigne::GetFichierReferenceCount() == 0) {
        try {
            TAideEnLigne::ChargerFichierReference(dossier);
        } catch (const EFOpenError &) {
            // Said below in the user's words, rather than as the file system's error.
        }
    }
    if (!TAideEnLigne::AideDisponible()) {
        if (Information)
            Information(
                u"L'aide en ligne n'est pas installée sur ce poste : son index « QELAide.cor » est "
                "absent du dossier d'aide du programme (%1)."_s.arg(QDir::toNativeSeparators(dossier)));
        return;
    }
    TAideEnLigne::AppelAide(objectName());
}

QWidget *TFormSuperviseurCabinet::CreerSelecteurAide()
{
    FSelecteurAide = new TQELMenuSelecteur;
    FSelecteurAide->setObjectName(u"QELMenuSelecteurAide"_s);
    FSelecteurAide->SetImages(&DataModuleTheme()->SVGIconImageCollection());
    // The user menu's button has to stay first, because AfficherMenuUtilisateur works out its
    // position from the height of one button.
    const struct
    {
        const char16_t *Action, *Aide, *Image;
    } boutons[] = {
        {u"ActionMenuUtilisateur", u"Zoom et thème (clair ou sombre) de l'affichage", u"Commun\\Utilisateur"},
        {u"ActionAide", u"Aide en ligne", u"Commun\\Aide"},
        {u"ActionDemandeAssist", u"Demande d'assistance par mail", u"Infobulle"},
        {u"ActionAProposDe", u"À propos de", u"A_propos_de"}};
    for (const auto &b : boutons) {
        // The button's own hint; a click runs the window's action.
        auto *bouton = new QAction(FSelecteurAide);
        bouton->setObjectName(QString::fromUtf16(b.Action) + u"Bouton"_s);
        bouton->setToolTip(QString::fromUtf16(b.Aide));
        connect(bouton, &QAction::triggered, Action(QString::fromUtf16(b.Action)), &QAction::trigger);
        FSelecteurAide->AjouterItem(bouton, QString(), Image(QString::fromUtf16(b.Image)));
    }
    FSelecteurAide->Loaded();
    // No button stays marked once its command ran.
    FSelecteurAide->OnButtonClicked = [this](int) { FSelecteurAide->SetItemIndex(-1); };
    FSelecteurAide->setFixedHeight(FSelecteurAide->Count() * FSelecteurAide->ButtonHeight());
    return FSelecteurAide;
}

void TFormSuperviseurCabinet::AfficherMenuUtilisateur()
{
    if (!FMenuUtilisateur) {
        FMenuUtilisateur = new TQELMenuPopUpUtilisateur(this);
        FMenuUtilisateur->setObjectName(u"QELMenuPopUpUtilisateur"_s);
        FMenuUtilisateur->SetAfficherZoom(true);
        FMenuUtilisateur->SetAfficherTheme(true);
    }
    // Beside its button, the first of the side panel's foot: the menu's bottom on the button's.
    const QPoint coin =
        FSelecteurAide
            ? FSelecteurAide->mapToGlobal(QPoint(FSelecteurAide->width(), FSelecteurAide->ButtonHeight()))
            : mapToGlobal(QPoint(0, 0));
    FMenuUtilisateur->Afficher(coin);
    // Moved after Afficher, once the menu's window exists and has a height: one 200 pixels high
    // whose corner is at 700 starts at 500.
    if (TFormQELMenuPopUpUtilisateur *fenetre = FMenuUtilisateur->FormQELMenuPopUp())
        fenetre->move(coin.x(), coin.y() - fenetre->height());
}

void TFormSuperviseurCabinet::showEvent(QShowEvent *Event)
{
    // The placement is restored before the base class handles the event, and once only: later
    // shows keep the window where it is.
    if (FPremierAffichage) {
        // Where the user left it last session; brought back inside the screen as it shows.
        const TRegistreIni registre(RacineBaseRegistre);
        if (const QString place = registre.ReadString(objectName(), u"Geometrie"_s, QString());
            !place.isEmpty() && restoreGeometry(QByteArray::fromBase64(place.toLatin1())) &&
            PixelsPerInch() == 96) {
            // The size was kept at the zoom of that session, which is the zoom still set: the design
            // size is the one that zoom gives back, or the window grew by the zoom at every session.
            const double zoom = std::round(DensiteEcran() * ObtenirZoomEnCours() / 96.0) / 96.0;
            // A rounded product of 120 gives a zoom of 1.25, so a restored width of 1500 becomes a
            // design width of 1200. restoreGeometry ran inside the condition above, so the place
            // is taken back even when this size step is skipped.
            if (zoom > 1)
                SetClientSizeConception(
                    QSize(int(std::lround(width() / zoom)), int(std::lround(height() / zoom))));
        }
    }
    TQELForm::showEvent(Event);
    if (!FPremierAffichage)
        return;
    FPremierAffichage = false;
    // The stored sort and dossier filter first, so that the dossiers are read and shown once, in them
    // (read after, the filter read them all again and the sort showed them again).
    ErreurProgramme::Proteger(this, [this] { FVueGenerale->SetCollaborateur(FSource.CodeCollaborateur()); });
    FVueGenerale->LireTri(TRegistreIni(RacineBaseRegistre));
    // The window shows whatever fails to load: the error says what.
    ErreurProgramme::Proteger(this, [this] {
        // Both reads share one guard: if the periods cannot be read, the grid is not tried.
        FVueGenerale->RemplirPeriodes();
        FVueGenerale->ChargerGrilleDossiers();
    });
    if (FPages->count() > 1)
        FPages->setCurrentIndex(FPages->count() - 1);
    // The constructor counted the places before the window was laid out for display, so the number
    // of buttons is worked out again.
    ReconstruireSelecteur();
    // A guard of its own, so that a failure of the grid above does not keep the connection text
    // and the service state from being filled.
    ErreurProgramme::Proteger(this, [this] {
        FInfosConnexion->setText(FSource.InfosConnexion());
        RafraichirEtatServiceCalcul();
    });
}

void TFormSuperviseurCabinet::resizeEvent(QResizeEvent *Event)
{
    TQELForm::resizeEvent(Event);
    if (!FSelecteur || !FZoneSelecteur->parentWidget() || FSelecteur->ButtonHeight() <= 0)
        return;
    const int place = FZoneSelecteur->parentWidget()->height() / FSelecteur->ButtonHeight();
    // Each rebuild makes a new selector, so it is done only when buttons no longer fit, or when
    // there is room to spare while dossiers wait in the overflow menu. With six buttons, room for
    // 5 rebuilds; room for 7 does so only if the menu has entries.
    if (place < FSelecteur->Count() || (place > FSelecteur->Count() && !FDebordement->isEmpty()))
        ReconstruireSelecteur();
}

void TFormSuperviseurCabinet::Fermeture()
{
    if (FFermee)
        return;
    // Set before the work, so that a second close event does not record the progress twice.
    FFermee = true;
    // Every open dossier, those of the overflow menu included.
    for (const QString &code : DossiersOuverts())
        FSource.TraiterAvancementProduction(code, FSource.PeriodeEnCoursDossier(code));
    TRegistreIni registre(RacineBaseRegistre);
    FVueGenerale->EcrireTri(registre);
    // The window's place, size and state (maximised) for the next session.
    registre.WriteString(objectName(), u"Geometrie"_s, QString::fromLatin1(saveGeometry().toBase64()));
}

QList<QWidget *> TFormSuperviseurCabinet::AutresFenetresOuvertes() const
{
    QList<QWidget *> fenetres;
    // Menus, tooltips and other popups have their own window types and are not counted; hidden
    // windows are left out too, so a closed one that still exists does not hold the program.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            fenetres << w;
    return fenetres;
}

void TFormSuperviseurCabinet::closeEvent(QCloseEvent *Event)
{
    // The program ends with this window: a window opened beside it (a payslip preview, a report) would
    // stay alone on the screen, the program running behind it. The user says whether they close with
    // it; one that refuses to close (its own question answered No) keeps the program open.
    if (const QList<QWidget *> autres = AutresFenetresOuvertes(); !autres.isEmpty() && QuestionFermeture) {
        QStringList titres;
        for (const QWidget *w : autres)
            titres << u"- "_s + (w->windowTitle().isEmpty() ? u"(sans titre)"_s : w->windowTitle());
        if (QuestionFermeture(u"Des fenêtres du programme sont encore ouvertes :\r\n%1\r\nVoulez-vous les "
                              "fermer et quitter ?"_s.arg(titres.join(u"\r\n"_s))) != mrYes) {
            Event->ignore();
            return;
        }
        for (QWidget *w : autres)
            w->close();
        // The list is taken again, because close() may be refused. Windows closed before the
        // refusal stay closed.
        if (!AutresFenetresOuvertes().isEmpty()) {
            Event->ignore();
            return;
        }
    }
    // The program closes even when the progress cannot be recorded.
    ErreurProgramme::Proteger(this, [this] { Fermeture(); });
    // Fermeture and this call come last, once no other window can refuse: run earlier, the
    // progress would be recorded for a close that the user then cancels.
    TQELForm::closeEvent(Event);
}
