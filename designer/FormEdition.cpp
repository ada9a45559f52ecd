// The designer window itself: its creation, ribbon and status bar, the grid, the document's lifecycle
// (new, open, save, close) and the assistant dispatch. Editing on the sheet, the editing commands and
// printing live beside it (FormEditionSaisie, FormEditionCommandes, FormEditionImpression).
#include "designer/FormEdition.h"

#include "base/CodePages.h"
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "base/QELZip.h"
#include "designer/Accessoires.h"
#include "designer/Assistants.h"
#include "designer/Classes.h"
#include "designer/FormOptions.h"
#include "designer/LienDLL.h"
#include "designer/MenusElements.h"
#include "designer/Outils.h"
#include "designer/Regle.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/apercu/Preview.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/wait/FeuilleProgression.h"
#include "ui/windows/QELCreerFiches.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// These three sizes, in pixels, feed both the viewport margins set in the constructor and the
// geometry computed in Placer. The sheet begins 16 to the right and 128 + 16 = 144 down, which is
// where the ribbon and the rulers end; a size changed in one place alone would make them overlap
// the sheet.
constexpr int kHauteurRuban = 128;
constexpr int kLargeurRegle = 16;
constexpr int kHauteurStatut = 22;

// One instance of each dialog serves the whole program, whatever the number of designer windows.
// The pointers stay null until CreerFiche receives them, so code goes through Options,
// BoiteAOutils and AssistantAlignement rather than reading them directly; FormOrientation is
// created by NouveauDocument when it has to ask.
TFormOptions *FormOptions = nullptr;
TFormBoiteAOutils *FormBoiteAOutils = nullptr;
TFormAssistantAlignement *FormAssistantAlignement = nullptr;
TFormOrientation *FormOrientation = nullptr;

// The values are used as tab indexes of FRuban, so their order must stay that of the titles added
// in CreerRuban: pgAccueil is tab 0, pgAide tab 6.
enum TPage { pgAccueil, pgFichier, pgEdition, pgAffichage, pgInserer, pgOutils, pgAide };

// The preview's tool bar, as the program's other previews have it: the pages (with their keys), the
// zoom, printing (the designer's own command) and closing.
void AjouterBarreApercu(QDialog &Fenetre, QVBoxLayout &Disposition, TPreview &Apercu, QAction *Imprimer)
{
    auto *barre = new QToolBar(&Fenetre);
    barre->setObjectName(u"ToolBarApercu"_s);
    barre->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The recorded pages are read through this reference by the handlers below, long after this
    // function has returned, so the page count is the current one at each click.
    const TEnregistreurPages &pages = Peripheriques::Apercu();
    // The bar owns the actions and their keys work within the preview window, so F7 turns back a
    // page here while the same key opens the style assistant in the designer window.
    const auto bouton = [barre](const QString &Nom, const QString &Texte, const QString &Aide,
                                const QKeySequence &Touche = {}) {
        QAction *a = barre->addAction(Texte);
        a->setObjectName(Nom);
        a->setToolTip(Aide);
        a->setShortcut(Touche);
        return a;
    };
    QAction *premier =
        bouton(u"ToolButtonPremier"_s, u"|<"_s, u"Premier (Shift + F7)"_s, Qt::SHIFT | Qt::Key_F7);
    QAction *precedent = bouton(u"ToolButtonPrecedent"_s, u"<"_s, u"Précédent (F7)"_s, Qt::Key_F7);
    auto *page = new QLabel(barre);
    page->setObjectName(u"LabelPage"_s);
    page->setContentsMargins(6, 0, 6, 0);
    barre->addWidget(page);
    QAction *suivant = bouton(u"ToolButtonSuivant"_s, u">"_s, u"Suivant (F8)"_s, Qt::Key_F8);
    QAction *dernier =
        bouton(u"ToolButtonDernier"_s, u">|"_s, u"Dernier (Shift + F8)"_s, Qt::SHIFT | Qt::Key_F8);
    // The one place that changes page: it clamps the request, then refreshes the label and the
    // four buttons from the page the preview reports. The captured references designate the
    // preview and the page recorder themselves, not this function's parameters, so copies of the
    // lambda remain usable in the connections.
    const auto montrer = [&Apercu, &pages, page, premier, precedent, suivant, dernier](int Numero) {
        // With no recorded page the count is taken as 1, which keeps the bounds of qBound in order
        // and shows "Page 1 / 1" with the four buttons disabled. On page 3 of 3, a request for
        // page 4 is brought back to 3.
        const int n = qMax(1, pages.PageCount());
        Apercu.SetPageNumber(qBound(1, Numero, n));
        page->setText(u"Page %1 / %2"_s.arg(Apercu.PageNumber()).arg(n));
        premier->setEnabled(Apercu.PageNumber() > 1);
        precedent->setEnabled(Apercu.PageNumber() > 1);
        suivant->setEnabled(Apercu.PageNumber() < n);
        dernier->setEnabled(Apercu.PageNumber() < n);
    };
    QObject::connect(premier, &QAction::triggered, barre, [montrer] { montrer(1); });
    QObject::connect(precedent, &QAction::triggered, barre,
                     [montrer, &Apercu] { montrer(Apercu.PageNumber() - 1); });
    QObject::connect(suivant, &QAction::triggered, barre,
                     [montrer, &Apercu] { montrer(Apercu.PageNumber() + 1); });
    QObject::connect(dernier, &QAction::triggered, barre, [montrer, &pages] { montrer(pages.PageCount()); });
    barre->addSeparator();
    QObject::connect(bouton(u"ToolButtonAjuster"_s, u"Ajustement"_s, u"Ajustement"_s), &QAction::triggered,
                     barre, [&Apercu] { Apercu.ZoomToFit(); });
    // Zooming in multiplies by 5/4 and zooming out by 4/5, so the steps undo each other: 100 gives
    // 125, then 100 again. The bounds are 400 and 10: from 350 the product exceeds 400 and is held
    // there.
    QObject::connect(bouton(u"MenuItemZoomAvant"_s, u"Zoom avant"_s, u"Zoom avant"_s), &QAction::triggered,
                     barre, [&Apercu] { Apercu.SetZoom(qMin(400, Apercu.Zoom() * 5 / 4)); });
    QObject::connect(bouton(u"MenuItemZoomArriere"_s, u"Zoom arrière"_s, u"Zoom arrière"_s),
                     &QAction::triggered, barre,
                     [&Apercu] { Apercu.SetZoom(qMax(10, Apercu.Zoom() * 4 / 5)); });
    barre->addSeparator();
    // Printing is delegated to the designer's own action, which brings its print dialog and its
    // error handling along. Imprimer must therefore not be null, and must outlive the preview
    // window.
    QObject::connect(
        bouton(u"ToolButtonImprimer"_s, u"Imprimer"_s, u"Imprimer (Ctrl+P)"_s, Qt::CTRL | Qt::Key_P),
        &QAction::triggered, barre, [Imprimer] { Imprimer->trigger(); });
    QObject::connect(bouton(u"ToolButtonFermer"_s, u"Fermer"_s, u"Fermer"_s), &QAction::triggered, &Fenetre,
                     &QWidget::close);
    // The preview is already in the layout when this function is called; index 0 puts the bar
    // above it.
    Disposition.insertWidget(0, barre);
    // Gives the label its first text and the buttons their first state, which no click has set
    // yet.
    montrer(1);
}

} // namespace

// The current designer window, or null when there is none. The constructor and FormActivate set
// it, the destructor clears it; the options dialog uses it to find the window whose timer must be
// re-armed.
TFormEdition *TFormEdition::FormEdition = nullptr;

// The buffer is static, hence common to the designer windows: what is copied in one can be pasted
// in another, and the content outlives the window it came from.
TListeCopierColler &TFormEdition::PressePapiers()
{
    static TListeCopierColler tampon;
    return tampon;
}

// Also common to the designer windows. SelectionAssistant fills it before an assistant changes the
// element, and QELMenuRubanMenuChange enables the undo command from its count.
TListeCopierColler &TFormEdition::TamponAnnulation()
{
    static TListeCopierColler tampon;
    return tampon;
}

// The same call serves to store a password and to read it back: InformationsDocument applies it in
// both directions and OuvrirFichier compares its result with the typed text. The scrambling must
// therefore remain its own inverse.
QString TFormEdition::BrouillerMotDePasseModele(const QString &Texte)
{
    // Latin-1 maps each byte to the character of the same number, so the scrambling works on the
    // ANSI bytes and not on Unicode characters: byte 0x80 travels as U+0080 and comes back as
    // 0x80. The next line makes the reverse trip.
    const QString octets = QString::fromLatin1(CodePage::ToAnsi(Texte));
    return CodePage::FromAnsi(UtilsEditeur::BrouillerMotDePasse(octets).toLatin1());
}

TFormOptions &TFormEdition::Options()
{
    ObtenirCreerFiches().CreerFiche(FormOptions);
    // The options' OK re-arms the current designer's automatic save at once: turning it off must
    // stop writing the open template to its file.
    if (!FormOptions->SurEnregistrement)
        FormOptions->SurEnregistrement = [] {
            // The designer window is looked up when OK is pressed, not when the handler is
            // installed, because the dialog outlives the windows; with no window open there is no
            // timer to set.
            if (FormEdition)
                FormEdition->InitialiserTimer();
        };
    return *FormOptions;
}

TFormBoiteAOutils &TFormEdition::BoiteAOutils()
{
    ObtenirCreerFiches().CreerFiche(FormBoiteAOutils);
    return *FormBoiteAOutils;
}

TFormAssistantAlignement &TFormEdition::AssistantAlignement()
{
    ObtenirCreerFiches().CreerFiche(FormAssistantAlignement);
    return *FormAssistantAlignement;
}

// --- the window

TFormEdition::TFormEdition(QWidget *Parent)
    : TCFenetre(Parent)
{
    setObjectName(u"FormEdition"_s);
    // The newest designer window is the current one until another is activated.
    FormEdition = this;
    // An empty name is the state "no document open", which AdapterRuban, Enregistrer,
    // ProposerEnregistrement and the timer all test. NomSansTitre, by contrast, stands for an open
    // document that has not been saved yet.
    SetNomFichier(QString());
    // The order of these calls matters: the ribbon's groups look their actions up in FActions, and
    // SetTailleGrille further down writes into a panel of the status bar.
    CreerActions();
    CreerRuban();
    CreerStatusBar();
    FBandeRegleX = new QWidget(this);
    FBandeRegleY = new QWidget(this);
    FRegleX = new TRegle(FBandeRegleX);
    FRegleX->setObjectName(u"RegleX"_s);
    FRegleY = new TRegle(FBandeRegleY);
    FRegleY->setObjectName(u"RegleY"_s);
    FRegleY->SetDirection(TRegleOrientation::roVerticale);
    const QColor gris = CouleursPage::VersQColor(15921906);
    FRegleX->SetCouleurDeFond(gris);
    FRegleY->SetCouleurDeFond(gris);
    // Each ruler is as long as the scrolling range and sits inside a narrower strip that clips it.
    // Scrolling then amounts to moving the ruler within its strip, as SuivreDefilement does.
    FRegleX->setGeometry(kDecalageFeuille, 0, kPlageDefilement, kLargeurRegle);
    FRegleY->setGeometry(0, kDecalageFeuille, kLargeurRegle, kPlageDefilement);
    setViewportMargins(kLargeurRegle, kHauteurRuban + kLargeurRegle, 0, kHauteurStatut);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { SuivreDefilement(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SuivreDefilement(); });

    // Enregistre is true when nothing is left to save. Editing code sets it to false; the closing
    // question and the automatic save both depend on it.
    Enregistre = true;
    // Makes the closing question offer Cancel as well; ProposerEnregistrement also picks its
    // default answer from it.
    BoutonAnnuler = true;
    Englobe = TTypeEnglobe::teAucun;
    TFormOptions &options = Options();
    // Set before SetTailleGrille, which appends the active or inactive state to the text of the
    // grid panel.
    FGrilleMagnetiqueActive = options.GrilleMagnetique();
    CompresserMQT = options.Compression();
    SetTailleGrille(8);
    BoiteAOutils();
    AssistantAlignement();
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // Automatic saving keeps a named document's changes; a new document waits for its name.
        if (!NomFichier().isEmpty() && NomFichier() != NomSansTitre() && !Enregistre)
            ExecuterProtege([this] { EnregistrerFeuille(NomFichier()); });
    });
    FMenuBande = new QMenu(this);
    FMenuBande->setObjectName(u"PopupMenuAssistantFondDePage"_s);
    FMenuLabel = new QMenu(this);
    FMenuLabel->setObjectName(u"PopupMenuAssistantLabel"_s);
    FMenusElements = std::make_unique<TMenusElements>(this, FMenuLabel);
    // The plug-in library may add its own entries to the label menu. The separator comes with
    // them, so an empty list leaves the menu unchanged.
    if (LienDLL::DLLPresente()) {
        const QList<LienDLL::TEntreeMenu> entrees = LienDLL::EntreesMenu(LienDLL::ListeMenusAssChampDyn());
        if (!entrees.isEmpty()) {
            FListeSousMenus << FMenuLabel->addSeparator();
            for (int tag = 0; tag < entrees.size(); ++tag) {
                QAction *entree = FMenuLabel->addAction(entrees.at(tag).Libelle);
                // The key reaches the sheet's key handling, which clicks the entry.
                if (entrees.at(tag).Touche)
                    entree->setShortcut(QKeySequence(entrees.at(tag).Touche));
                entree->setShortcutContext(Qt::WidgetShortcut);
                // The position in the library's list identifies the entry: the same number goes
                // back to the library through MenuAssChampDynClick. It is captured by value
                // because the loop variable is gone when the entry is clicked.
                entree->setData(tag);
                connect(entree, &QAction::triggered, this,
                        [this, tag] { ExecuterProtege([&] { MenuAssChampDynClick(tag); }); });
                FListeSousMenus << entree;
            }
        }
    }
    // Comes after the ribbon, the groups, the tool windows and the menus, since it shows, hides or
    // enables them; with no document open it leaves the File page in front.
    AdapterRuban();
    resize(1000, 720);
}

TFormEdition::~TFormEdition()
{
    // The selectors are destroyed here, while the sheet and its elements still exist: the base
    // class, which holds the bands, is destroyed only after this body has run.
    FSelecteurs.DetruireSelecteurs();
    // Another designer window may already be the current one, in which case the pointer is left
    // alone.
    if (FormEdition == this)
        FormEdition = nullptr;
}

// Builds one command and registers it in FActions under its name, which is how the ribbon, the
// enabling code and the preview find it again. Names must be unique, since a second insertion
// under the same name would replace the first. The returned action lets the caller adjust it, for
// instance hide it.
QAction *TFormEdition::CreerAction(const QString &Nom, const QString &Libelle, const QKeySequence &Raccourci,
                                   std::function<void()> Effet)
{
    auto *action = new TActionQELBouton(FGestionActions);
    action->setObjectName(Nom);
    action->setText(Libelle);
    if (!Raccourci.isEmpty()) {
        action->setShortcut(Raccourci);
        // Attaching the action to the window keeps its key working when the button sits on a
        // ribbon page that is not displayed. Actions without a key do not need it.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Effet is copied into the connection, as the parameter no longer exists when the action
    // fires. Going through ExecuterProtege gives each command the same error reporting.
    connect(action, &QAction::triggered, this, [this, Effet] { ExecuterProtege(Effet); });
    FActions.insert(Nom, action);
    return action;
}

// Runs an effect and turns an Exception into an error message, because Qt does not support
// exceptions that leave a slot. The effect stops at the point of failure and nothing is rolled
// back; exceptions of other types are not caught here.
void TFormEdition::ExecuterProtege(const std::function<void()> &Effet)
{
    try {
        Effet();
    } catch (const Exception &e) {
        Hooks::MessageOK(e.Message(), mtError);
    }
}

void TFormEdition::CreerActions()
{
    // Must exist before the first CreerAction, which makes it the owner of each action.
    FGestionActions = new TActionManager(this);
    CreerAction(u"ActionQELBoutonFondPage"_s, u"&Fond de page"_s, {}, [this] {
        NouveauDocument(false);
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonEtatDetail"_s, u"&Etat de détail"_s, {}, [this] {
        NouveauDocument(true);
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonOuvrir"_s, u"&Ouvrir"_s, QKeySequence(Qt::Key_F3),
                [this] { OuvrirFichiers(); });
    CreerAction(u"ActionQELBoutonEnregistrer"_s, u"Enregistrer"_s, QKeySequence(u"Ctrl+S"_s),
                [this] { Enregistrer(); });
    CreerAction(u"ActionQELBoutonEnregSous"_s, u"Enregistrer &sous"_s, {}, [this] {
        EnregistrerSous();
    })->setVisible(false);
    // FermerDocument leaves the ribbon as it was, so the command adapts it afterwards. If the user
    // cancels, the document is still open and the call simply brings the ribbon back to the Home
    // page.
    CreerAction(u"ActionQELBoutonFermer"_s, u"&Fermer"_s, {}, [this] {
        FermerDocument();
        AdapterRuban();
    });
    // This asks for confirmation first; close() then goes through the usual closing path, where a
    // modified document raises its own question.
    CreerAction(u"ActionQELBoutonQuitter"_s, u"&Quitter"_s, {}, [this] {
        if (Hooks::Question(u"Êtes-vous sûr de vouloir quitter ?"_s, mtWarning, TMsgDlgButtons{mbYes, mbNo},
                            mrNo) == mrYes)
            close();
    });
    CreerAction(u"ActionQELBoutonAnnuler"_s, u"&Annuler"_s, QKeySequence(Qt::ALT | Qt::Key_Backspace),
                [this] { Annuler(); });
    CreerAction(u"ActionQELBoutonCouper"_s, u"&Couper"_s, QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                [this] { Couper(); });
    // Copier takes its destination as an argument: the clipboard buffer here, the undo buffer in
    // SelectionAssistant. Note the keys: Ctrl+Insert and Shift+Insert copy and paste, while Ctrl+C
    // opens the colours and Ctrl+V brings to the front.
    CreerAction(u"ActionQELBoutonCopier"_s, u"Co&pier"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                [this] { Copier(PressePapiers()); });
    CreerAction(u"ActionQELBoutonColler"_s, u"Co&ller"_s, QKeySequence(Qt::SHIFT | Qt::Key_Insert),
                [this] { Coller(); });
    CreerAction(u"ActionQELBoutonSupprimer"_s, u"&Supprimer"_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                [this] { EffacerContenus(true); });
    CreerAction(u"ActionQELBoutonMettreAvantPlan"_s, u"Mettre en a&vant plan"_s, QKeySequence(u"Ctrl+V"_s),
                [this] { MenuItemAvantPlanClick(); });
    CreerAction(u"ActionQELBoutonMettreArrierePlan"_s, u"Mettre en a&rrière plan"_s,
                QKeySequence(u"Ctrl+R"_s), [this] { MenuItemArrierePlanClick(); });
    CreerAction(
        u"ActionQELBoutonChercherComposantsperdus"_s, u"&Chercher les composants perdus"_s, {}, [this] {
            const int n = RepositionnerComposantsPerdus();
            Hooks::MessageOK(n == 0
                                 ? u"Aucun composant perdu n'a été localisé !"_s
                                 : QString::number(n) + u" composant(s) perdu(s) ont (a) été localisé(s) !"_s,
                             mtInformation);
        });
    CreerAction(u"ActionQELBoutonChercherComposantsStyle"_s, u"Chercher les composants de style"_s, {},
                [this] {
                    const int n = SelectionComposantsStyle();
                    Hooks::MessageOK(u"%1 composant(s) de style trouvé(s) !"_s.arg(n), mtInformation);
                });
    CreerAction(u"ActionQELBoutonGrilleCentimetrique"_s, u"Grille &centimétrique"_s, {},
                [this] { SetGrilleCentimetrique(!GrilleCentimetrique()); });
    CreerAction(u"ActionQELBoutonOptions"_s, u"&Options"_s, {}, [] {
        TFormOptions &options = Options();
        options.exec();
    });
    CreerAction(u"ActionQELBoutonAssistant"_s, u"&Assistant"_s, QKeySequence(Qt::Key_F2),
                [this] { SelectionAssistant(true); });
    CreerAction(u"ActionQELBoutonAssistantDimensions"_s, u"&Assistant dimensions"_s,
                QKeySequence(u"Ctrl+D"_s), [this] { Assistants::Dimensions(*this); });
    CreerAction(u"ActionQELBoutonStyleAncrage"_s, u"Style (ancrage)"_s, QKeySequence(Qt::Key_F7),
                [this] { Assistants::Style(*this); });
    CreerAction(u"ActionQELBoutonMiseForme"_s, u"&Mise en forme"_s, QKeySequence(u"Ctrl+F"_s),
                [this] { Assistants::MiseEnForme(*this); });
    CreerAction(u"ActionQELBoutonTypeDonnees"_s, u"&Type de données"_s, QKeySequence(u"Ctrl+T"_s),
                [this] { Assistants::TypeDeDonnees(*this); });
    CreerAction(u"ActionQELBoutonGrilleMagnetique"_s, u"&Grille magnétique"_s, QKeySequence(Qt::Key_F4),
                [this] { Assistants::Grille(*this); });
    CreerAction(u"ActionQELBoutonInformationsDocument"_s, u"&Informations sur le document"_s, {}, [this] {
        InformationsDocument();
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonCommentaires"_s, u"Co&mmentaires"_s, {}, [this] {
        Assistants::Commentaires(*this);
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonListeChampsModifiables"_s, u"&Liste des champs modifiables"_s, {}, [this] {
        Assistants::Tabulations(*this);
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonRechRempl"_s, u"&Rechercher et remplacer"_s, {},
                [this] { Assistants::Remplacer(*this); });
    CreerAction(u"ActionQELBoutonSelection"_s, u"Sélection par &type de composants"_s, {},
                [this] { Assistants::Selection(*this); });
    CreerAction(u"ActionQELBoutonCalculatrice"_s, u"Calc&ulatrice"_s, {},
                [] { Accessoires::Lancer(Accessoires::TAccessoire::Calculatrice); });
    CreerAction(u"ActionQELBoutonTableCaracteres"_s, u"&Table de caractères"_s, {},
                [] { Accessoires::Lancer(Accessoires::TAccessoire::TableCaracteres); });
    CreerAction(u"ActionQELBoutonAideEditeur"_s, u"Aide &éditeur"_s, {}, [] { Accessoires::OuvrirAide(); });
    CreerAction(u"ActionQELBoutonRuptureInserer"_s, u"Insérer"_s, {},
                [this] { InsertionBandesDeRuptures(); });
    CreerAction(u"ActionQELBoutonBandesRuptures"_s, u"Bandes de ruptures"_s, {},
                [this] { InsertionBandesDeRuptures(); });
    CreerAction(u"ActionQELBoutonRuptureSupprimer"_s, u"Supprimer"_s, {},
                [this] { SuppressionBandesDeRuptures(); });
    CreerAction(u"ActionQELBoutonBandeEnfant"_s, u"Bande enfant"_s, {}, [this] { InsertionBandeEnfant(); });
    CreerAction(u"ActionQELBoutonImprimer"_s, u"&Imprimer"_s, {}, [this] {
        // The dialog works on the shared printer object itself, so the choices accepted in it are
        // in place when TransfererFeuille prints. Cancelling sends nothing.
        QPrintDialog dialogue(&Peripheriques::Imprimante().Printer(), this);
        if (dialogue.exec() == QDialog::Accepted)
            TransfererFeuille(TDestinationImpression::diImprimante);
    });
    CreerAction(u"ActionQELBoutonApercuAvtImpression"_s, u"&Aperçu avant impression"_s,
                QKeySequence(Qt::Key_F5), [this] {
                    // The pages must be recorded before the window is built, because the tool bar
                    // reads their number as soon as it is created.
                    TransfererFeuille(TDestinationImpression::diPrevu);
                    // The pages just recorded, fitted to a maximised window of their own.
                    auto *fenetre = new QDialog(this);
                    fenetre->setObjectName(u"FormApercuEditeur"_s);
                    fenetre->setWindowTitle(u"Aperçu avant impression"_s);
                    // Each preview gets a new window, freed on closing together with its preview
                    // and its tool bar, whose connections disappear with them.
                    fenetre->setAttribute(Qt::WA_DeleteOnClose);
                    auto *disposition = new QVBoxLayout(fenetre);
                    disposition->setContentsMargins(0, 0, 0, 0);
                    auto *apercu = new TPreview(Peripheriques::Apercu(), fenetre);
                    disposition->addWidget(apercu);
                    AjouterBarreApercu(*fenetre, *disposition, *apercu,
                                       FActions.value(u"ActionQELBoutonImprimer"_s));
                    fenetre->showMaximized();
                    apercu->SetPageNumber(1);
                    // Comes after showMaximized, as the fit depends on the size of the window.
                    apercu->ZoomToFit();
                });
    // Shared by the two exports, which each capture a copy because this local is gone when they
    // run. It returns an empty name when the choice is cancelled, and the callers then write
    // nothing.
    const auto choisirExport = [this]() {
        return QFileDialog::getSaveFileName(this, QString(), QString(), u"Fichiers texte (*.txt)"_s);
    };
    CreerAction(u"ActionQELBoutonExportTexte"_s, u"&Exportation des textes"_s, {}, [this, choisirExport] {
        const QString fichier = choisirExport();
        if (!fichier.isEmpty())
            ExporterTextes(fichier);
    });
    CreerAction(u"ActionQELBoutonExportRub"_s, u"Exporter les rubriques sélectionnées"_s, {},
                [this, choisirExport] {
                    // The selection is checked before the file choice, so the user is not asked
                    // for a name when there is nothing to export.
                    if (FSelecteurs.Nombre() == 0) {
                        Hooks::MessageOK(u"Aucun élément sélectionné !"_s, mtWarning);
                        return;
                    }
                    const QString fichier = choisirExport();
                    if (!fichier.isEmpty())
                        ExporterRubriques(fichier);
                });
    CreerAction(u"ActionQELBoutonBoiteOutils"_s, u"Afficher &boîte à outils"_s, QKeySequence(u"Ctrl+O"_s),
                [this] {
                    // The ribbon command is enabled only while the toolbox is hidden, hence the
                    // refresh right after showing it. The alignment assistant below follows the
                    // same rule.
                    BoiteAOutils().show();
                    QELMenuRubanMenuChange();
                });
    CreerAction(u"ActionQELBoutonAssistantAlignement"_s, u"Afficher assistant &alignement"_s, {}, [this] {
        AssistantAlignement().show();
        QELMenuRubanMenuChange();
    });
    CreerAction(u"ActionQELBoutonCouleurs"_s, u"&Couleurs"_s, QKeySequence(u"Ctrl+C"_s),
                [this] { FMenusElements->ChoisirCouleur(false); });
    CreerAction(u"ActionQELBoutonFontes"_s, u"&Fontes"_s, QKeySequence(Qt::Key_F6),
                [this] { FMenusElements->FonteClick(); });
    CreerAction(u"ActionQELBoutonFonteParDefaut"_s, u"Fonte par défaut"_s, {},
                [this] { FMenusElements->FonteParDefaut(); });
    CreerAction(u"ActionQELBoutonCouleurBande"_s, u"&Couleur de bande"_s, {},
                [this] { FMenusElements->CouleurBande(); });
    // Each insertion presses its toolbox button, which arms the kind for the next click.
    for (const TKindComposant &kind : KindsInsertion()) {
        // The button name is copied for the lambda, so that the action does not depend on the list
        // of kinds when it is triggered.
        const QString bouton = kind.Bouton;
        CreerAction(kind.Action, kind.Libelle, {}, [bouton] { BoiteAOutils().Presser(bouton); });
    }
}

// Adds a titled group of buttons to one ribbon page, in the order of Actions, and records it in
// FGroupes for later showing, hiding or enabling. Each name must already be known to FActions: an
// unknown one yields a null action.
TQELMenuConteneurVertical *TFormEdition::Groupe(int Page, const QString &Nom, const QString &Titre,
                                                const QStringList &Actions)
{
    QWidget *page = FRuban->widget(Page);
    // The horizontal container is shared by the groups of a page and is recognised as the page's
    // first child. On an empty page value(0) gives null, the cast fails and the container is
    // created. It must be created before the layout, which is also a child of the page and would
    // otherwise take the first place.
    auto *conteneur = qobject_cast<TQELMenuConteneurHorizontal *>(page->children().value(0));
    if (!conteneur) {
        conteneur = new TQELMenuConteneurHorizontal(page, FGestionActions);
        conteneur->SetAlignement(alClient);
        auto *disposition = new QHBoxLayout(page);
        disposition->setContentsMargins(0, 0, 0, 0);
        disposition->addWidget(conteneur);
    }
    auto *groupe = new TQELMenuConteneurVertical(conteneur, FGestionActions);
    groupe->setObjectName(Nom);
    groupe->SetTitre(Titre);
    for (const QString &nom : Actions) {
        auto *bouton = new TQELMenuBouton(groupe);
        // Replaces the leading "Action" of the name by "Bouton": ActionQELBoutonColler gives
        // BoutonQELBoutonColler. The prefix is removed by length without being checked.
        bouton->setObjectName(u"Bouton"_s + nom.mid(QStringLiteral("Action").size()));
        bouton->SetAction(FActions.value(nom));
        bouton->setFixedHeight(22);
        groupe->InsertControl(bouton);
    }
    conteneur->InsertControl(groupe);
    FGroupes.insert(Nom, groupe);
    return groupe;
}

void TFormEdition::CreerRuban()
{
    FRuban = new TQELMenuRuban(this);
    FRuban->setObjectName(u"QELMenuRubanMenu"_s);
    FRuban->SetActionManager(FGestionActions);
    // The tabs come first because Groupe fetches its page by index. The pages are left empty, as
    // Groupe relies on finding no other child there.
    for (const QString &titre :
         {u"Accueil"_s, u"Fichier"_s, u"Edition"_s, u"Affichage"_s, u"Insérer"_s, u"Outils"_s, u"Aide"_s})
        FRuban->addTab(new QWidget, titre);
    Groupe(pgAccueil, u"QELMenuConteneurPressePapiers"_s, u"Presse-papiers"_s,
           {u"ActionQELBoutonColler"_s, u"ActionQELBoutonCouper"_s, u"ActionQELBoutonCopier"_s});
    Groupe(pgFichier, u"QELMenuConteneurNouveauOuvrir"_s, u"Nouveau"_s,
           {u"ActionQELBoutonFondPage"_s, u"ActionQELBoutonEtatDetail"_s, u"ActionQELBoutonOuvrir"_s});
    Groupe(pgFichier, u"QELMenuConteneurBoutonEnreg"_s, u"Enregistrement"_s,
           {u"ActionQELBoutonEnregistrer"_s});
    Groupe(pgFichier, u"QELMenuConteneurVerticalEnreg"_s, u"Enregistrer sous"_s,
           {u"ActionQELBoutonEnregSous"_s});
    Groupe(pgFichier, u"QELMenuConteneurBoutonExportation"_s, u"Exportation"_s,
           {u"ActionQELBoutonExportTexte"_s, u"ActionQELBoutonExportRub"_s});
    Groupe(pgFichier, u"QELMenuConteneurBoutonImpression"_s, u"Impression"_s,
           {u"ActionQELBoutonApercuAvtImpression"_s, u"ActionQELBoutonImprimer"_s});
    Groupe(pgFichier, u"QELMenuConteneurVerticalFermer"_s, u"Fermer"_s, {u"ActionQELBoutonFermer"_s});
    Groupe(pgFichier, u"QELMenuConteneurQuitter"_s, u"Quitter"_s, {u"ActionQELBoutonQuitter"_s});
    Groupe(pgEdition, u"QELMenuConteneurAnnuler"_s, u"Edition"_s,
           {u"ActionQELBoutonAnnuler"_s, u"ActionQELBoutonSupprimer"_s});
    Groupe(pgEdition, u"QELMenuConteneurBoutonComposant"_s, u"Composants"_s,
           {u"ActionQELBoutonMettreAvantPlan"_s, u"ActionQELBoutonMettreArrierePlan"_s,
            u"ActionQELBoutonChercherComposantsperdus"_s, u"ActionQELBoutonChercherComposantsStyle"_s});
    Groupe(pgEdition, u"QELMenuConteneurRecherche"_s, u"Recherche"_s,
           {u"ActionQELBoutonRechRempl"_s, u"ActionQELBoutonSelection"_s});
    Groupe(pgEdition, u"QELMenuConteneurCouleurs"_s, u"Couleurs et fontes"_s,
           {u"ActionQELBoutonCouleurs"_s, u"ActionQELBoutonFontes"_s, u"ActionQELBoutonFonteParDefaut"_s,
            u"ActionQELBoutonCouleurBande"_s});
    Groupe(pgAccueil, u"QELMenuConteneurOutils"_s, u"Outils"_s,
           {u"ActionQELBoutonBoiteOutils"_s, u"ActionQELBoutonAssistantAlignement"_s});
    Groupe(pgAffichage, u"QELMenuConteneurGrilles"_s, u"Grilles"_s,
           {u"ActionQELBoutonGrilleCentimetrique"_s, u"ActionQELBoutonGrilleMagnetique"_s});
    Groupe(pgAffichage, u"QELMenuConteneurPalettes"_s, u"Palettes"_s,
           {u"ActionQELBoutonBoiteOutils"_s, u"ActionQELBoutonAssistantAlignement"_s});
    Groupe(pgInserer, u"QELMenuConteneurBandes"_s, u"Bandes"_s,
           {u"ActionQELBoutonRuptureInserer"_s, u"ActionQELBoutonRuptureSupprimer"_s,
            u"ActionQELBoutonBandeEnfant"_s});
    const QList<TKindComposant> &kinds = KindsInsertion();
    // Takes the kinds from Debut up to but not including Fin. The bounds below therefore follow
    // the order of KindsInsertion: (0, 4) takes entries 0 to 3, (4, 9) entries 4 to 8. Inserting a
    // kind in the middle of that list shifts the groups, and at() requires the list to hold at
    // least 20 entries.
    const auto noms = [&](int Debut, int Fin) {
        QStringList liste;
        for (int i = Debut; i < Fin; ++i)
            liste << kinds.at(i).Action;
        return liste;
    };
    Groupe(pgInserer, u"QELMenuConteneurLibelles"_s, u"Libellés"_s, noms(0, 4));
    Groupe(pgInserer, u"QELMenuConteneurChamps"_s, u"Champs"_s, noms(4, 9));
    Groupe(pgInserer, u"QELMenuConteneurFigures"_s, u"Figures géométriques"_s, noms(9, 15));
    Groupe(pgInserer, u"QELMenuConteneurArcs"_s, u"Figures géométriques"_s, noms(15, 20));
    Groupe(pgInserer, u"QELMenuConteneurAutres"_s, u"Autres"_s, noms(20, kinds.size()));
    Groupe(pgOutils, u"QELMenuConteneurAssistants"_s, u"Assistants"_s,
           {u"ActionQELBoutonAssistant"_s, u"ActionQELBoutonBandesRuptures"_s});
    Groupe(pgOutils, u"QELMenuConteneurMiseEnForme"_s, u"Composant"_s,
           {u"ActionQELBoutonAssistantDimensions"_s, u"ActionQELBoutonStyleAncrage"_s,
            u"ActionQELBoutonMiseForme"_s, u"ActionQELBoutonTypeDonnees"_s});
    Groupe(pgOutils, u"QELMenuConteneurOptions"_s, u"Environnement"_s, {u"ActionQELBoutonOptions"_s});
    Groupe(pgOutils, u"QELMenuConteneurAccessoires"_s, u"Accessoires"_s,
           {u"ActionQELBoutonCalculatrice"_s, u"ActionQELBoutonTableCaracteres"_s});
    Groupe(pgAide, u"QELMenuConteneurAide"_s, u"Aide"_s, {u"ActionQELBoutonAideEditeur"_s});
    // New documents and the file choice belong to the caller here.
    FGroupes.value(u"QELMenuConteneurNouveauOuvrir"_s)->hide();
    FGroupes.value(u"QELMenuConteneurVerticalEnreg"_s)->hide();
    // Connected last: a QTabWidget already emits this signal when its first tab is added, at a
    // time when the groups that QELMenuRubanMenuChange looks up do not exist yet.
    connect(FRuban, &QTabWidget::currentChanged, this, [this] { QELMenuRubanMenuChange(); });
}

void TFormEdition::CreerStatusBar()
{
    FBarreStatut = new QWidget(this);
    FBarreStatut->setObjectName(u"StatusBar"_s);
    auto *disposition = new QHBoxLayout(FBarreStatut);
    disposition->setContentsMargins(2, 0, 2, 0);
    disposition->setSpacing(2);
    // Each panel at least as wide as the longest text it shows in the font of the screen: a fixed
    // count of pixels cut "1/12 de pouce (désactivée)" in half.
    const std::pair<int, QString> panneaux[] = {{80, u"(99,99; 99,99)"_s},
                                                {72, u"(99,99; 99,99)"_s},
                                                {152, u"1/16 de pouce (désactivée)"_s},
                                                {256, QString()}};
    // The panels enter FPanneaux from left to right, so the position in this table is the index
    // used elsewhere: SetTailleGrille writes the grid step into panel 2, the third one.
    for (const auto &[largeur, texteLePlusLong] : panneaux) {
        auto *panneau = new QLabel(FBarreStatut);
        panneau->setFrameShape(QFrame::StyledPanel);
        // The listed width is a minimum. A text 150 pixels wide in a frame of 1 needs 150 + 2 + 8
        // = 160, which wins over the 152 listed for the grid panel.
        panneau->setFixedWidth(std::max(largeur, panneau->fontMetrics().horizontalAdvance(texteLePlusLong) +
                                                     2 * panneau->frameWidth() + 8));
        disposition->addWidget(panneau);
        FPanneaux << panneau;
    }
    disposition->addStretch();
}

// Lays out what surrounds the sheet, using the same sizes as the viewport margins. In a window 720
// high the vertical ruler's strip gets 720 - 128 - 16 - 22 = 554 pixels; the lower bound of 0
// prevents negative sizes when the window is very small.
void TFormEdition::Placer()
{
    const int largeur = width();
    FRuban->setGeometry(0, 0, largeur, kHauteurRuban);
    FBandeRegleX->setGeometry(kLargeurRegle, kHauteurRuban, std::max(0, largeur - kLargeurRegle),
                              kLargeurRegle);
    FBandeRegleY->setGeometry(0, kHauteurRuban + kLargeurRegle, kLargeurRegle,
                              std::max(0, height() - kHauteurRuban - kLargeurRegle - kHauteurStatut));
    // The status bar stands above the horizontal scroll bar, in the bottom margin of the sheet.
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With a scroll bar 16 pixels thick, a window 720 high puts the status bar at 720 - 16 - 22 =
    // 682.
    FBarreStatut->setGeometry(0, height() - barre - kHauteurStatut, largeur, kHauteurStatut);
    SuivreDefilement();
}

void TFormEdition::resizeEvent(QResizeEvent *Event)
{
    TCFenetre::resizeEvent(Event);
    Placer();
}

void TFormEdition::wheelEvent(QWheelEvent *Event)
{
    // A usual wheel notch reports 120, positive when turned away from the user, hence the
    // subtraction: the sheet goes up by 120. The scroll bar itself holds the value within its
    // range.
    verticalScrollBar()->setValue(ScrollY() - Event->angleDelta().y());
    Event->accept();
}

bool TFormEdition::event(QEvent *Event)
{
    // The arrow keys belong to the sheet, never to the ribbon's pages.
    if (Event->type() == QEvent::ShortcutOverride) {
        auto *touche = static_cast<QKeyEvent *>(Event);
        if (touche->modifiers() == Qt::NoModifier &&
            (touche->key() == Qt::Key_Left || touche->key() == Qt::Key_Right || touche->key() == Qt::Key_Up ||
             touche->key() == Qt::Key_Down)) {
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press
            // instead of trying it as a shortcut, so it reaches the sheet's keyboard handling.
            // Arrows combined with a modifier are left to the base class.
            Event->accept();
            return true;
        }
    }
    return TCFenetre::event(Event);
}

void TFormEdition::SuivreDefilement()
{
    // The rulers' zero faces the page origin whatever the scrolling.
    AncienScrollX = ScrollX();
    AncienScrollY = ScrollY();
    // Scrolled by 50, the horizontal ruler stands at 20 - 50 = -30 in its strip, so its zero has
    // moved exactly as far as the page has.
    FRegleX->move(kDecalageFeuille - AncienScrollX, 0);
    FRegleY->move(0, kDecalageFeuille - AncienScrollY);
}

void TFormEdition::ScrollingXY(int X, int Y)
{
    TCFenetre::ScrollingXY(X, Y);
    SuivreDefilement();
}

// --- options, grid, status bar

void TFormEdition::SetGrilleMagnetiqueActive(bool Valeur)
{
    FGrilleMagnetiqueActive = Valeur;
    // Sets the same step again for the sake of the status text, which ends with the active or
    // inactive state.
    SetTailleGrille(TailleGrille());
}

// The setting is carried by the first band, counted from 1, so without a band it reads as false.
// The const_cast is there because FondDePage() has no const form; nothing is modified.
bool TFormEdition::GrilleCentimetrique() const
{
    auto &bandes = const_cast<TFormEdition *>(this)->FondDePage();
    return bandes.NbComposants() > 0 && bandes.LComposant(1)->Grille;
}

void TFormEdition::SetGrilleCentimetrique(bool Valeur)
{
    // Without a band there is nowhere to keep the setting, which is why CreerFDP creates its band
    // before calling this.
    if (FondDePage().NbComposants() == 0)
        return;
    FondDePage().LComposant(1)->Grille = Valeur;
    Rafraichir();
}

void TFormEdition::SetTailleGrille(int Valeur)
{
    TCFenetre::SetTailleGrille(Valeur);
    QString texte;
    switch (Valeur) {
    case 5:
        texte = u"1/20 de pouce"_s;
        break;
    case 6:
        texte = u"1/16 de pouce"_s;
        break;
    case 8:
        texte = u"1/12 de pouce"_s;
        break;
    case 10:
        texte = u"1/10 de pouce"_s;
        break;
    case 12:
        texte = u"1/8 de pouce"_s;
        break;
    case 16:
        texte = u"1/6 de pouce"_s;
        break;
    default:
        // Steps without a usual fraction of an inch are shown in millimetres: the centimetres are
        // multiplied by 10 and rounded to a whole number.
        texte = QString::number(qRound(UtilsEditeur::PixelsEnCentimetres(Valeur) * 10)) + u" mms"_s;
        break;
    }
    texte += FGrilleMagnetiqueActive ? u" (activée)"_s : u" (désactivée)"_s;
    FPanneaux.at(2)->setText(texte);
}

// Applies the automatic save options again: called when a document opens and when the options are
// accepted. The timer is stopped in either case and restarted only if the option is on, so the
// interval starts afresh.
void TFormEdition::InitialiserTimer()
{
    TFormOptions &options = Options();
    FTimer.setInterval(options.IntervalleEnregistrement());
    FTimer.stop();
    if (options.EnregistrementAutomatique())
        FTimer.start();
}

void TFormEdition::AppliquerGrille(int &X, int &Y) const
{
    // Positions snap towards the start of the bands, not of the sheet. With a start of 20 and a
    // step of 8, 45 gives 20 + 25 - 1 = 44. Before the start the remainder is negative, so 15
    // gives 20 - 5 + 5 = 20: positions less than one step before it land on it.
    const int g = TailleGrille();
    // A step of 0 cannot snap: positions stay as they are.
    if (g <= 0)
        return;
    auto &bandes = const_cast<TFormEdition *>(this)->FondDePage();
    const int x0 = bandes.DebutX();
    const int y0 = bandes.DebutY();
    X = x0 + (X - x0) - (X - x0) % g;
    Y = y0 + (Y - y0) - (Y - y0) % g;
}

void TFormEdition::BornerAuDebutPage(int &X, int &Y) const
{
    // Only the left and top limits are enforced here; a position beyond the right or bottom edge
    // is returned unchanged.
    auto &bandes = const_cast<TFormEdition *>(this)->FondDePage();
    X = std::max(X, bandes.DebutX());
    Y = std::max(Y, bandes.DebutY());
}

// --- ribbon states

void TFormEdition::AdapterRuban()
{
    const bool document = !NomFichier().isEmpty();
    if (document) {
        InitialiserTimer();
    } else {
        FTimer.stop();
        BoiteAOutils().hide();
        AssistantAlignement().hide();
    }
    for (int page : {pgAccueil, pgEdition, pgAffichage, pgInserer, pgOutils})
        FRuban->setTabVisible(page, document);
    for (const QString &groupe : {u"QELMenuConteneurBoutonEnreg"_s, u"QELMenuConteneurBoutonExportation"_s,
                                  u"QELMenuConteneurBoutonImpression"_s, u"QELMenuConteneurVerticalFermer"_s})
        FGroupes.value(groupe)->setVisible(document);
    FRuban->setCurrentIndex(document ? pgAccueil : pgFichier);
    // Called explicitly because setCurrentIndex emits no signal when the page is already the
    // current one, and the states must be refreshed all the same.
    QELMenuRubanMenuChange();
}

void TFormEdition::MAJBoutonsRuptures()
{
    // Break and child bands make sense only in a banded report; a single band is a page
    // background.
    const bool etat = FondDePage().NbComposants() > 1;
    for (const QString &nom : {u"ActionQELBoutonRuptureInserer"_s, u"ActionQELBoutonRuptureSupprimer"_s,
                               u"ActionQELBoutonBandesRuptures"_s, u"ActionQELBoutonBandeEnfant"_s})
        FActions.value(nom)->setEnabled(etat);
}

// Recomputes which commands are available from the focused element, the active band, the undo
// buffer and the tool windows. It computes everything afresh, so it can be called after any change
// of those.
void TFormEdition::QELMenuRubanMenuChange()
{
    TCComposant *focalise = ComposantFocalise();
    FActions.value(u"ActionQELBoutonAnnuler"_s)->setEnabled(TamponAnnulation().Count() > 0);
    FActions.value(u"ActionQELBoutonBoiteOutils"_s)->setEnabled(!BoiteAOutils().isVisible());
    FActions.value(u"ActionQELBoutonAssistantAlignement"_s)->setEnabled(!AssistantAlignement().isVisible());
    for (const QString &nom : {u"ActionQELBoutonAssistant"_s, u"ActionQELBoutonMettreAvantPlan"_s,
                               u"ActionQELBoutonMettreArrierePlan"_s, u"ActionQELBoutonAssistantDimensions"_s,
                               u"ActionQELBoutonStyleAncrage"_s})
        FActions.value(nom)->setEnabled(focalise != nullptr);
    // The cast gives null both for another kind of element and for no focus at all, so one test
    // covers the two cases.
    FActions.value(u"ActionQELBoutonMiseForme"_s)->setEnabled(dynamic_cast<TCLabel *>(focalise) != nullptr);
    FActions.value(u"ActionQELBoutonTypeDonnees"_s)
        ->setEnabled(dynamic_cast<TCChampDynamique *>(focalise) != nullptr);
    // The group also stays available without a focused element when the active band is not a page
    // background; the individual commands that need a focus were disabled above.
    const bool composants = focalise || (BandeActive() && BandeActive()->TypeBande() != TTypeBande::tbFDP);
    FGroupes.value(u"QELMenuConteneurBoutonComposant"_s)->setEnabled(composants);
    MAJBoutonsRuptures();
    // Must follow MAJBoutonsRuptures, which sets this same action on the number of bands alone;
    // here it is narrowed to the case where a break's opening band is active.
    FActions.value(u"ActionQELBoutonBandesRuptures"_s)
        ->setEnabled(FondDePage().NbComposants() > 1 && BandeActive() &&
                     BandeActive()->TypeBande() == TTypeBande::tbDebutRupture);
}

// --- document lifecycle

void TFormEdition::NouveauDocument(bool EtatDetail, int Orientation)
{
    // A negative value means the orientation is still to be chosen, through the handler if one is
    // set, otherwise through the dialog. A choice that stays negative is a cancellation, handled
    // before FermerDocument so that the open document is not touched.
    if (Orientation < 0) {
        if (SurChoisirOrientation) {
            Orientation = SurChoisirOrientation();
        } else {
            ObtenirCreerFiches().CreerFiche(FormOrientation);
            Orientation =
                FormOrientation->exec() == QDialog::Accepted ? FormOrientation->GetOrientation() : -1;
        }
    }
    if (Orientation < 0) {
        AdapterRuban();
        return;
    }
    if (!FermerDocument())
        return;
    ReinitialiserInformations();
    Enregistre = true;
    SetNomFichier(NomSansTitre());
    // The orientation must be set before the bands are created, because DimensionnerBande reads it
    // to size them.
    SetOrientation(Orientation);
    if (EtatDetail)
        CreerEtatComplexe();
    else
        CreerFDP();
    MAJBoutonsRuptures();
    MAJTitre();
    // A new document is described first: its name, author and password.
    InformationsDocument();
    AdapterRuban();
}

void TFormEdition::DimensionnerBande(TCBande *Bande, bool LargeurSeule)
{
    const bool paysage = Orientation() == 1;
    // An orientation of 1 is landscape, which swaps the two page sides: 1078 by 748 instead of 748
    // by 1078. With LargeurSeule the band keeps its own height, as a report's bands share the page
    // between them.
    Bande->Width = paysage ? 1078 : 748;
    if (!LargeurSeule)
        Bande->Height = paysage ? 748 : 1078;
}

void TFormEdition::CreerFDP()
{
    // The position (20, 20) is the page's origin on the sheet. The cast holds because the class
    // passed to the creation is TCBande.
    auto *bande = static_cast<TCBande *>(CreerComposantSurFeuille(20, 20, &CreerInstance<TCBande>));
    DimensionnerBande(bande, false);
    SetBandeActive(FondDePage().LComposant(1));
    SetGrilleCentimetrique(Options().GrilleCentimetrique());
}

void TFormEdition::CreerEtatComplexe()
{
    for (TTypeBande type : {TTypeBande::tbHautDePage, TTypeBande::tbDetail, TTypeBande::tbBasDePage}) {
        auto *bande = static_cast<TCBande *>(CreerComposantSurFeuille(20, 20, &CreerInstance<TCBande>));
        DimensionnerBande(bande, true);
        bande->SetTypeBande(type);
    }
    // Runs once the three bands exist with their types and widths, since it deals with the band
    // list as a whole.
    FondDePage().RecalculerHauteurBandes();
    SetBandeActive(FondDePage().LComposant(1));
}

// Returns true when the caller may discard the document: nothing to save, the user answered No, or
// the save succeeded. Cancel and an abandoned file choice return false. An error while saving
// leaves as an exception, which FormClose and ExecuterProtege catch.
bool TFormEdition::ProposerEnregistrement()
{
    if (Enregistre || NomFichier().isEmpty())
        return true;
    TMsgDlgButtons boutons{mbYes, mbNo};
    if (BoutonAnnuler)
        boutons = boutons + TMsgDlgButtons{mbCancel};
    // The last argument is the default answer: Cancel when that button is offered, otherwise No.
    const int reponse = Hooks::Question(windowTitle() + u" a été modifié, voulez-vous l'enregistrer ?"_s,
                                        mtWarning, boutons, BoutonAnnuler ? mrCancel : mrNo);
    if (reponse == mrCancel)
        return false;
    // A save that wrote nothing (its file choice cancelled) keeps the document.
    return reponse != mrYes || Enregistrer();
}

// On false the document is intact and the caller must give up what it was about to do. On true the
// sheet is empty and nameless, but the ribbon still shows the former state until AdapterRuban is
// called.
bool TFormEdition::FermerDocument()
{
    if (!ProposerEnregistrement())
        return false;
    ViderDocument();
    return true;
}

void TFormEdition::ViderDocument()
{
    // The selectors go first, before FeuilleVierge clears the sheet they were placed on. No
    // question is asked here: callers have either settled the unsaved changes or want the content
    // dropped.
    FSelecteurs.DetruireSelecteurs();
    FeuilleVierge();
    SetNomFichier(QString());
    Enregistre = true;
}

void TFormEdition::OuvrirFichier(const QString &Fichier)
{
    if (!FermerDocument())
        return;
    RecupererSurFeuille(Fichier);
    MAJBoutonsRuptures();
    // What has just been read equals the file, so the document starts as unmodified whatever
    // loading did to the flag.
    Enregistre = true;
    if (Informations().UtiliserMDP) {
        QString reponse;
        // A handler, when set, supplies the password in place of the dialog; its answer goes
        // through the same comparison.
        if (SurSaisieMotDePasse) {
            SurSaisieMotDePasse(reponse);
        } else {
            bool ok = false;
            reponse = QInputDialog::getText(this, u"Saisie"_s, u"Mot de passe:"_s, QLineEdit::Password,
                                            QString(), &ok);
            if (!ok)
                reponse.clear();
        }
        if (reponse != BrouillerMotDePasseModele(Informations().MDP)) {
            // Nothing of a protected template stays open without its password: neither on the sheet
            // nor for a save (by command or by the automatic save) that would write into its file.
            ViderDocument();
            // The header was read along with the template, so its title, author and password are
            // reset too.
            ReinitialiserInformations();
            MAJTitre();
            // Done before the message, so the automatic save timer is already stopped while the
            // message box waits.
            AdapterRuban();
            Hooks::MessageOK(u"Mot de passe incorrect !"_s, mtInformation);
            return;
        }
    }
    // The library is told only at this point, after the password check, so a refused template is
    // not announced to it.
    if (LienDLL::DLLPresente())
        LienDLL::ApresChargement(NomFichier(), Informations().NomEtat, Informations().Auteur,
                                 Informations().Commentaires);
    if (QELZip::EstFichierZip(Fichier))
        setWindowTitle(windowTitle() + u" fichier compressé"_s);
    AdapterRuban();
}

void TFormEdition::OuvrirFichiers()
{
    const QString depart = QELParametre::Lire(u"/RepEtat"_s);
    const QStringList fichiers = SurChoisirFichiers
                                     ? SurChoisirFichiers(depart)
                                     : QFileDialog::getOpenFileNames(this, QString(), depart, u"Tous (*)"_s);
    if (fichiers.isEmpty())
        return;
    // Each file replaces the one before: the last one chosen stays open.
    TFeuilleProgression progression;
    progression.SetTexte(u"Ouverture des fichiers..."_s);
    progression.SetBoutonAnnuler(true);
    progression.SetValeurMaxi(int(fichiers.size()));
    progression.SurIncrementationValeur = [&](TFeuilleProgression *Sender) {
        // The progress value counts from 1 while the list counts from 0: value 1 opens the first
        // file and the maximum, equal to the list's size, the last.
        OuvrirFichier(fichiers.at(Sender->Valeur() - 1));
    };
    progression.Executer();
}

// Returns true only when the template was written, which ProposerEnregistrement relies on before
// letting a document go. A document still called NomSansTitre has no file yet and goes through the
// choice of a name.
bool TFormEdition::Enregistrer()
{
    // No document is open (none yet, closed, or refused its password): there is nothing to save.
    if (NomFichier().isEmpty())
        return false;
    if (NomFichier() != NomSansTitre()) {
        EnregistrerFeuille(NomFichier());
        if (LienDLL::DLLPresente())
            LienDLL::ApresSauvegarde(NomFichier(), Informations().NomEtat, Informations().Auteur,
                                     Informations().Commentaires);
        return true;
    }
    return EnregistrerSous();
}

bool TFormEdition::EnregistrerSous()
{
    if (NomFichier().isEmpty())
        return false;
    QString fichier;
    if (SurChoisirFichier)
        fichier = SurChoisirFichier(NomFichier());
    else
        fichier =
            QFileDialog::getSaveFileName(this, QString(), NomFichier(), u"Etats standard (*.mqt);;Tous (*)"_s,
                                         nullptr, QFileDialog::DontConfirmOverwrite);
    if (fichier.isEmpty())
        return false;
    // Only a name without any extension is completed: "facture" becomes "facture.mqt", while
    // "facture.v2" is kept as typed.
    if (QFileInfo(fichier).suffix().isEmpty())
        fichier += u".mqt"_s;
    // The overwrite question is asked here, on the completed name, and the file dialog's own
    // confirmation is turned off: the dialog would have tested "facture" when "facture.mqt" is the
    // file at stake.
    if (QFileInfo::exists(fichier) &&
        Hooks::Question(u"Voulez-vous écraser "_s + fichier + u" ?"_s, mtConfirmation,
                        TMsgDlgButtons{mbYes, mbCancel}, mrCancel) != mrYes)
        return false;
    EnregistrerFeuille(fichier);
    if (LienDLL::DLLPresente())
        LienDLL::ApresSauvegarde(NomFichier(), Informations().NomEtat, Informations().Auteur,
                                 Informations().Commentaires);
    return true;
}

void TFormEdition::EnregistrerFeuille(const QString &NomFichierPhysique)
{
    const QFileInfo info(NomFichierPhysique);
    // An index is produced if the option asks for it, or if one already lies beside the template,
    // so that an indexed template keeps its index up to date. Only the last extension is replaced:
    // "a.b.mqt" looks for "a.b.idx".
    Indexer =
        Options().Index() || QFileInfo::exists(info.path() + u'/' + info.completeBaseName() + u".idx"_s);
    TCFenetre::EnregistrerFeuille(NomFichierPhysique);
    // Reached only if the writing raised no exception; after a failure the document still counts
    // as modified, and the closing question and the automatic save keep covering it.
    Enregistre = true;
}

void TFormEdition::FormActivate()
{
    FormEdition = this;
    MAJBoutonsRuptures();
}

// The exception is caught here because this runs from the window's closing, not through
// ExecuterProtege.
void TFormEdition::FormClose(bool &Accepter)
{
    try {
        Accepter = ProposerEnregistrement();
    } catch (const Exception &e) {
        // The document stays open: nothing is lost on a failed save.
        Hooks::MessageOK(e.Message(), mtError);
        Accepter = false;
    }
}

void TFormEdition::SelectionAssistant(bool PrevoirAnnuler)
{
    TCComposant *focalise = ComposantFocalise();
    if (!focalise)
        return;
    // The copy for undo is taken before the assistant opens, as the assistant may change the
    // element.
    if (PrevoirAnnuler)
        Copier(TamponAnnulation());
    const QString nom = FormEdition ? FormEdition->NomFichier() : NomFichier();
    // The plug-in library answers for three kinds of field; the assistants for everything else.
    if (!LienDLL::DLLPresente() ||
        !(dynamic_cast<TCCalculDyna *>(focalise) || dynamic_cast<TCRubrique *>(focalise) ||
          dynamic_cast<TCDyna *>(focalise))) {
        Assistants::Ouvrir(*this, focalise);
    } else {
        // The library works on local copies, and the element is changed and marked unsaved only
        // when the call returns true; otherwise it stays as it was. The texts are cut to 64
        // characters before they are stored.
        if (auto *calcul = dynamic_cast<TCCalculDyna *>(focalise)) {
            QString fusion = calcul->ChampFusion;
            QString reponse = calcul->ChampDeReponse();
            QString cle = calcul->CleDeFusion();
            if (LienDLL::AssistantCalculDyna(nom, fusion, reponse, cle)) {
                calcul->ChampFusion = fusion.left(64);
                calcul->SetCode(ComposerCode(reponse.left(64), cle.left(64)));
                Enregistre = false;
            }
        } else if (auto *rubrique = dynamic_cast<TCRubrique *>(focalise)) {
            QString fusion = rubrique->ChampDeFusion();
            // On a page background the field has a merge field, a key and a length to set; in a
            // banded report only the merge field is asked for.
            if (FondDePage().NbComposants() > 0 &&
                FondDePage().LComposant(1)->TypeBande() == TTypeBande::tbFDP) {
                QString cle = rubrique->CleDeFusion();
                int taille = rubrique->TailleChamp;
                if (LienDLL::AssistantRubrique(nom, fusion, cle, taille)) {
                    rubrique->SetCode(ComposerCode(fusion.left(64), cle.left(64)));
                    // The length is kept in one byte, so the library must return a value from 0 to
                    // 255.
                    rubrique->TailleChamp = static_cast<std::uint8_t>(taille);
                    Enregistre = false;
                }
            } else if (LienDLL::AssistantChamp(fusion)) {
                rubrique->SetChampDeFusion(fusion);
                Enregistre = false;
            }
        } else if (auto *dyna = dynamic_cast<TCDyna *>(focalise)) {
            QString code = dyna->Code;
            if (LienDLL::AssistantDyna(nom, code)) {
                dyna->SetCode(code);
                Enregistre = false;
            }
        }
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

// Without the library the built-in assistant does the whole job. With it, copies of the header
// fields are edited and written back only on acceptance; the password is unscrambled for the
// dialog and scrambled again before storage.
void TFormEdition::InformationsDocument()
{
    if (!LienDLL::DLLPresente()) {
        Assistants::Etat(*this);
        return;
    }
    TEnregHeader &h = Informations();
    QString nomEtat = h.NomEtat;
    QString auteur = h.Auteur;
    QString commentaires = h.Commentaires;
    QString mdp = BrouillerMotDePasseModele(h.MDP);
    bool utiliser = h.UtiliserMDP;
    if (!LienDLL::AssistantEtat(NomFichier(), nomEtat, auteur, commentaires, mdp, utiliser))
        return;
    Enregistre = false;
    h.NomEtat = nomEtat.left(64);
    h.Auteur = auteur.left(64);
    h.Commentaires = commentaires;
    h.UtiliserMDP = utiliser;
    h.MDP = BrouillerMotDePasseModele(mdp).left(64);
    MAJTitre();
}

void TFormEdition::MenuAssChampDynClick(int Tag)
{
    auto *champ = dynamic_cast<TCChampDynamique *>(ComposantFocalise());
    if (!champ || !LienDLL::DLLPresente())
        return;
    // The library edits the code in place and returns no verdict that is used here, so the code is
    // stored and the document marked as modified after each call.
    QString code = champ->Code;
    LienDLL::AppelerMenuAssChampDyn(Tag, NomFichier(), Informations().Commentaires, code);
    champ->SetCode(code);
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::SelectionPopUp()
{
    // MenuPour may return null, in which case no menu appears. popup() returns at once, and the
    // chosen entry acts later through its own signal.
    if (QMenu *menu = FMenusElements->MenuPour(ComposantFocalise()))
        menu->popup(QCursor::pos());
}
