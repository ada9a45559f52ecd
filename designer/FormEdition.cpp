#include "designer/FormEdition.h"

#include "base/CodePages.h"
#include "base/Hooks.h"
#include "base/QELZip.h"
#include "designer/Assistants.h"
#include "designer/Classes.h"
#include "designer/FormOptions.h"
#include "designer/LienDLL.h"
#include "designer/MenusElements.h"
#include "designer/Outils.h"
#include "designer/Regle.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/OrdreEcriture.h"
#include "templates/apercu/Preview.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/windows/QELCreerFiches.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHauteurRuban = 128;
constexpr int kLargeurRegle = 16;
constexpr int kHauteurStatut = 22;

TFormOptions *FormOptions = nullptr;
TFormBoiteAOutils *FormBoiteAOutils = nullptr;
TFormAssistantAlignement *FormAssistantAlignement = nullptr;
TFormOrientation *FormOrientation = nullptr;

QRect VersQRect(const TRect &R)
{
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

bool EstVide(const TRect &R)
{
    return R == TRect{};
}

// Centimetres as the status bar shows them: two decimals, the French separator.
QString Centimetres(int Pixels)
{
    return QString::number(UtilsEditeur::PixelsEnCentimetres(Pixels), 'f', 2).replace(u'.', u',');
}

enum TPage { pgAccueil, pgFichier, pgEdition, pgAffichage, pgInserer, pgOutils, pgAide };

} // namespace

TFormEdition *TFormEdition::FormEdition = nullptr;

TListeCopierColler &TFormEdition::PressePapiers()
{
    static TListeCopierColler tampon;
    return tampon;
}

TListeCopierColler &TFormEdition::TamponAnnulation()
{
    static TListeCopierColler tampon;
    return tampon;
}

QString TFormEdition::BrouillerMotDePasseModele(const QString &Texte)
{
    const QString octets = QString::fromLatin1(CodePage::ToAnsi(Texte));
    return CodePage::FromAnsi(UtilsEditeur::BrouillerMotDePasse(octets).toLatin1());
}

TFormOptions &TFormEdition::Options()
{
    ObtenirCreerFiches().CreerFiche(FormOptions);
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
    SetNomFichier(QString());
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
    FRegleX->setGeometry(kDecalageFeuille, 0, kPlageDefilement, kLargeurRegle);
    FRegleY->setGeometry(0, kDecalageFeuille, kLargeurRegle, kPlageDefilement);
    setViewportMargins(kLargeurRegle, kHauteurRuban + kLargeurRegle, 0, kHauteurStatut);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { SuivreDefilement(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SuivreDefilement(); });

    Enregistre = true;
    BoutonAnnuler = true;
    Englobe = TTypeEnglobe::teAucun;
    TFormOptions &options = Options();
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
                entree->setData(tag);
                connect(entree, &QAction::triggered, this,
                        [this, tag] { ExecuterProtege([&] { MenuAssChampDynClick(tag); }); });
                FListeSousMenus << entree;
            }
        }
    }
    AdapterRuban();
    resize(1000, 720);
}

TFormEdition::~TFormEdition()
{
    FSelecteurs.DetruireSelecteurs();
    if (FormEdition == this)
        FormEdition = nullptr;
}

QAction *TFormEdition::CreerAction(const QString &Nom, const QString &Libelle, const QKeySequence &Raccourci,
                                   std::function<void()> Effet)
{
    auto *action = new TActionQELBouton(FGestionActions);
    action->setObjectName(Nom);
    action->setText(Libelle);
    if (!Raccourci.isEmpty()) {
        action->setShortcut(Raccourci);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(action, &QAction::triggered, this, [this, Effet] { ExecuterProtege(Effet); });
    FActions.insert(Nom, action);
    return action;
}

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
    FGestionActions = new TActionManager(this);
    CreerAction(u"ActionQELBoutonFondPage"_s, u"&Fond de page"_s, {}, [this] {
        NouveauDocument(false);
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonEtatDetail"_s, u"&Etat de détail"_s, {}, [this] {
        NouveauDocument(true);
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonEnregistrer"_s, u"Enregistrer"_s, QKeySequence(u"Ctrl+S"_s),
                [this] { Enregistrer(); });
    CreerAction(u"ActionQELBoutonEnregSous"_s, u"Enregistrer &sous"_s, {}, [this] {
        EnregistrerSous();
    })->setVisible(false);
    CreerAction(u"ActionQELBoutonFermer"_s, u"&Fermer"_s, {}, [this] {
        FermerDocument();
        AdapterRuban();
    });
    CreerAction(u"ActionQELBoutonQuitter"_s, u"&Quitter"_s, {}, [this] {
        if (Hooks::Question(u"Etes-vous sûr de vouloir quitter ?"_s, mtWarning, TMsgDlgButtons{mbYes, mbNo},
                            mrNo) == mrYes)
            close();
    });
    CreerAction(u"ActionQELBoutonAnnuler"_s, u"&Annuler"_s, QKeySequence(Qt::ALT | Qt::Key_Backspace),
                [this] { Annuler(); });
    CreerAction(u"ActionQELBoutonCouper"_s, u"&Couper"_s, QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                [this] { Couper(); });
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
    CreerAction(u"ActionQELBoutonRuptureInserer"_s, u"Insérer"_s, {},
                [this] { InsertionBandesDeRuptures(); });
    CreerAction(u"ActionQELBoutonBandesRuptures"_s, u"Bandes de ruptures"_s, {},
                [this] { InsertionBandesDeRuptures(); });
    CreerAction(u"ActionQELBoutonRuptureSupprimer"_s, u"Supprimer"_s, {},
                [this] { SuppressionBandesDeRuptures(); });
    CreerAction(u"ActionQELBoutonBandeEnfant"_s, u"Bande enfant"_s, {}, [this] { InsertionBandeEnfant(); });
    CreerAction(u"ActionQELBoutonImprimer"_s, u"&Imprimer"_s, {}, [this] {
        QPrintDialog dialogue(&Peripheriques::Imprimante().Printer(), this);
        if (dialogue.exec() == QDialog::Accepted)
            TransfererFeuille(TDestinationImpression::diImprimante);
    });
    CreerAction(u"ActionQELBoutonApercuAvtImpression"_s, u"&Aperçu avant impression"_s,
                QKeySequence(Qt::Key_F5), [this] {
                    TransfererFeuille(TDestinationImpression::diPrevu);
                    // The pages just recorded, fitted to a maximised window of their own.
                    auto *fenetre = new QDialog(this);
                    fenetre->setObjectName(u"FormApercuEditeur"_s);
                    fenetre->setWindowTitle(u"Aperçu avant impression"_s);
                    fenetre->setAttribute(Qt::WA_DeleteOnClose);
                    auto *disposition = new QVBoxLayout(fenetre);
                    disposition->setContentsMargins(0, 0, 0, 0);
                    auto *apercu = new TPreview(Peripheriques::Apercu(), fenetre);
                    disposition->addWidget(apercu);
                    fenetre->showMaximized();
                    apercu->SetPageNumber(1);
                    apercu->ZoomToFit();
                });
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
        const QString bouton = kind.Bouton;
        CreerAction(kind.Action, kind.Libelle, {}, [bouton] { BoiteAOutils().Presser(bouton); });
    }
}

TQELMenuConteneurVertical *TFormEdition::Groupe(int Page, const QString &Nom, const QString &Titre,
                                                const QStringList &Actions)
{
    QWidget *page = FRuban->widget(Page);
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
    for (const QString &titre :
         {u"Accueil"_s, u"Fichier"_s, u"Edition"_s, u"Affichage"_s, u"Insérer"_s, u"Outils"_s, u"Aide"_s})
        FRuban->addTab(new QWidget, titre);
    Groupe(pgAccueil, u"QELMenuConteneurPressePapiers"_s, u"Presse-papiers"_s,
           {u"ActionQELBoutonColler"_s, u"ActionQELBoutonCouper"_s, u"ActionQELBoutonCopier"_s});
    Groupe(pgFichier, u"QELMenuConteneurNouveauOuvrir"_s, u"Nouveau"_s,
           {u"ActionQELBoutonFondPage"_s, u"ActionQELBoutonEtatDetail"_s});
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
    // New documents and the file choice belong to the caller here.
    FGroupes.value(u"QELMenuConteneurNouveauOuvrir"_s)->hide();
    FGroupes.value(u"QELMenuConteneurVerticalEnreg"_s)->hide();
    connect(FRuban, &QTabWidget::currentChanged, this, [this] { QELMenuRubanMenuChange(); });
}

void TFormEdition::CreerStatusBar()
{
    FBarreStatut = new QWidget(this);
    FBarreStatut->setObjectName(u"StatusBar"_s);
    auto *disposition = new QHBoxLayout(FBarreStatut);
    disposition->setContentsMargins(2, 0, 2, 0);
    disposition->setSpacing(2);
    for (int largeur : {80, 72, 152, 256}) {
        auto *panneau = new QLabel(FBarreStatut);
        panneau->setFixedWidth(largeur);
        panneau->setFrameShape(QFrame::StyledPanel);
        disposition->addWidget(panneau);
        FPanneaux << panneau;
    }
    disposition->addStretch();
}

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
    SetTailleGrille(TailleGrille());
}

bool TFormEdition::GrilleCentimetrique() const
{
    auto &bandes = const_cast<TFormEdition *>(this)->FondDePage();
    return bandes.NbComposants() > 0 && bandes.LComposant(1)->Grille;
}

void TFormEdition::SetGrilleCentimetrique(bool Valeur)
{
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
        texte = QString::number(qRound(UtilsEditeur::PixelsEnCentimetres(Valeur) * 10)) + u" mms"_s;
        break;
    }
    texte += FGrilleMagnetiqueActive ? u" (activée)"_s : u" (désactivée)"_s;
    FPanneaux.at(2)->setText(texte);
}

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
    QELMenuRubanMenuChange();
}

void TFormEdition::MAJBoutonsRuptures()
{
    const bool etat = FondDePage().NbComposants() > 1;
    for (const QString &nom : {u"ActionQELBoutonRuptureInserer"_s, u"ActionQELBoutonRuptureSupprimer"_s,
                               u"ActionQELBoutonBandesRuptures"_s, u"ActionQELBoutonBandeEnfant"_s})
        FActions.value(nom)->setEnabled(etat);
}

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
    FActions.value(u"ActionQELBoutonMiseForme"_s)->setEnabled(dynamic_cast<TCLabel *>(focalise) != nullptr);
    FActions.value(u"ActionQELBoutonTypeDonnees"_s)
        ->setEnabled(dynamic_cast<TCChampDynamique *>(focalise) != nullptr);
    const bool composants = focalise || (BandeActive() && BandeActive()->TypeBande() != TTypeBande::tbFDP);
    FGroupes.value(u"QELMenuConteneurBoutonComposant"_s)->setEnabled(composants);
    MAJBoutonsRuptures();
    FActions.value(u"ActionQELBoutonBandesRuptures"_s)
        ->setEnabled(FondDePage().NbComposants() > 1 && BandeActive() &&
                     BandeActive()->TypeBande() == TTypeBande::tbDebutRupture);
}

// --- document lifecycle

void TFormEdition::NouveauDocument(bool EtatDetail, int Orientation)
{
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
    SetOrientation(Orientation);
    if (EtatDetail)
        CreerEtatComplexe();
    else
        CreerFDP();
    MAJBoutonsRuptures();
    MAJTitre();
    AdapterRuban();
}

void TFormEdition::DimensionnerBande(TCBande *Bande, bool LargeurSeule)
{
    const bool paysage = Orientation() == 1;
    Bande->Width = paysage ? 1078 : 748;
    if (!LargeurSeule)
        Bande->Height = paysage ? 748 : 1078;
}

void TFormEdition::CreerFDP()
{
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
    FondDePage().RecalculerHauteurBandes();
    SetBandeActive(FondDePage().LComposant(1));
}

bool TFormEdition::FermerDocument()
{
    if (!Enregistre && !NomFichier().isEmpty()) {
        TMsgDlgButtons boutons{mbYes, mbNo};
        if (BoutonAnnuler)
            boutons = boutons + TMsgDlgButtons{mbCancel};
        const int reponse = Hooks::Question(windowTitle() + u" a été modifié, voulez-vous l'enregistrer ?"_s,
                                            mtWarning, boutons, BoutonAnnuler ? mrCancel : mrNo);
        if (reponse == mrCancel)
            return false;
        // A save that wrote nothing (its file choice cancelled) keeps the document.
        if (reponse == mrYes && !Enregistrer())
            return false;
    }
    ViderDocument();
    return true;
}

void TFormEdition::ViderDocument()
{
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
    Enregistre = true;
    if (Informations().UtiliserMDP) {
        QString reponse;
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
            ReinitialiserInformations();
            MAJTitre();
            AdapterRuban();
            Hooks::MessageOK(u"Mot de passe incorrect !"_s, mtInformation);
            return;
        }
    }
    if (LienDLL::DLLPresente())
        LienDLL::ApresChargement(NomFichier(), Informations().NomEtat, Informations().Auteur,
                                 Informations().Commentaires);
    if (QELZip::EstFichierZip(Fichier))
        setWindowTitle(windowTitle() + u" fichier compressé"_s);
    AdapterRuban();
}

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
    if (QFileInfo(fichier).suffix().isEmpty())
        fichier += u".mqt"_s;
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
    Indexer =
        Options().Index() || QFileInfo::exists(info.path() + u'/' + info.completeBaseName() + u".idx"_s);
    TCFenetre::EnregistrerFeuille(NomFichierPhysique);
    Enregistre = true;
}

void TFormEdition::FormActivate()
{
    FormEdition = this;
    MAJBoutonsRuptures();
}

void TFormEdition::FormClose(bool &Accepter)
{
    Accepter = true;
    if (Enregistre || NomFichier().isEmpty())
        return;
    TMsgDlgButtons boutons{mbYes, mbNo};
    if (BoutonAnnuler)
        boutons = boutons + TMsgDlgButtons{mbCancel};
    const int reponse = Hooks::Question(windowTitle() + u" a été modifié, voulez-vous l'enregistrer ?"_s,
                                        mtWarning, boutons, BoutonAnnuler ? mrCancel : mrNo);
    if (reponse == mrCancel) {
        Accepter = false;
        return;
    }
    if (reponse == mrYes) {
        try {
            Accepter = Enregistrer();
        } catch (const Exception &e) {
            // The document stays open: nothing is lost on a failed save.
            Hooks::MessageOK(e.Message(), mtError);
            Accepter = false;
        }
    }
}

void TFormEdition::SelectionAssistant(bool PrevoirAnnuler)
{
    TCComposant *focalise = ComposantFocalise();
    if (!focalise)
        return;
    if (PrevoirAnnuler)
        Copier(TamponAnnulation());
    const QString nom = FormEdition ? FormEdition->NomFichier() : NomFichier();
    // The plug-in library answers for three kinds of field; the assistants for everything else.
    if (!LienDLL::DLLPresente() ||
        !(dynamic_cast<TCCalculDyna *>(focalise) || dynamic_cast<TCRubrique *>(focalise) ||
          dynamic_cast<TCDyna *>(focalise))) {
        Assistants::Ouvrir(*this, focalise);
    } else {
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
            if (FondDePage().NbComposants() > 0 &&
                FondDePage().LComposant(1)->TypeBande() == TTypeBande::tbFDP) {
                QString cle = rubrique->CleDeFusion();
                int taille = rubrique->TailleChamp;
                if (LienDLL::AssistantRubrique(nom, fusion, cle, taille)) {
                    rubrique->SetCode(ComposerCode(fusion.left(64), cle.left(64)));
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
    QString code = champ->Code;
    LienDLL::AppelerMenuAssChampDyn(Tag, NomFichier(), Informations().Commentaires, code);
    champ->SetCode(code);
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::SelectionPopUp()
{
    if (QMenu *menu = FMenusElements->MenuPour(ComposantFocalise()))
        menu->popup(QCursor::pos());
}

// --- selection

TCComposant *TFormEdition::ComposantFocalise() const
{
    return FSelecteurs.Selecteur ? FSelecteurs.Selecteur->Contenu() : nullptr;
}

void TFormEdition::ChangerSelection(TCComposant *Composant, bool Multi)
{
    TamponAnnulation().ToutEffacer();
    FSelecteurs.Selection(this, Composant, Multi);
    Enregistre = false;
    QELMenuRubanMenuChange();
    Rafraichir();
}

void TFormEdition::AffilierComposant(TCComposant *Composant)
{
    TCFenetre::AffilierComposant(Composant);
    Composant->SetModeConception(true);
}

TCComposant *TFormEdition::CreerComposantSurFeuille(int X, int Y, TCClass TypeComposant)
{
    if (FGrilleMagnetiqueActive)
        AppliquerGrille(X, Y);
    TCComposant *composant = TCFenetre::CreerComposantSurFeuille(X, Y, TypeComposant);
    if (TypeComposant != &CreerInstance<TCBande> && TypeComposant != &CreerInstance<TCRupture>) {
        if (composant->Width == 0)
            composant->Width = 100;
        if (composant->Height == 0)
            composant->Height = 20;
        ChangerSelection(composant, false);
        if (TypeComposant == &CreerInstance<TCLabel> || TypeComposant == &CreerInstance<TCXLabel> ||
            TypeComposant == &CreerInstance<TCLabelReverse> || TypeComposant == &CreerInstance<TCLabelCourt>)
            SelectionAssistant(true);
    }
    return composant;
}

void TFormEdition::ArmerCreation(TCClass Classe)
{
    TypeCreationComposant = Classe;
    PanelFeuille()->setCursor(Qt::CrossCursor);
}

void TFormEdition::RetourSelection()
{
    BoiteAOutils().PresserSelection();
    TypeCreationComposant = nullptr;
    PanelFeuille()->unsetCursor();
}

// --- the mouse

TCSelecteur *TFormEdition::CadreEn(QPoint Position) const
{
    const QList<TCSelecteur *> &cadres = FSelecteurs.Liste();
    for (auto it = cadres.crbegin(); it != cadres.crend(); ++it)
        if ((*it)->Contenu() && (*it)->Bornes().contains(Position))
            return *it;
    return nullptr;
}

bool TFormEdition::SourisSurCadres(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        TCSelecteur *cadre = CadreEn(p);
        if (!cadre)
            return false;
        FCadreCapture = cadre;
        const QPoint r = p - cadre->Bornes().topLeft();
        cadre->MouseDownProc(true, Event->button(), Event->modifiers(), r.x(), r.y());
        return true;
    }
    case QEvent::MouseMove: {
        if (Englobe != TTypeEnglobe::teAucun && BandeActive()) {
            FondDePageMouseMove(BandeActive(), Event->modifiers(), p.x(), p.y());
            return true;
        }
        TCSelecteur *cadre = FCadreCapture ? FCadreCapture : CadreEn(p);
        if (!cadre || FSelecteurs.Liste().indexOf(cadre) < 0)
            return false;
        const QPoint r = p - cadre->Bornes().topLeft();
        cadre->MouseMoveProc(Event->modifiers(), r.x(), r.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (Englobe != TTypeEnglobe::teAucun && BandeActive()) {
            BandeMouseUp(BandeActive(), Event->button(), Event->modifiers(), p.x(), p.y());
            return true;
        }
        TCSelecteur *cadre = FCadreCapture;
        FCadreCapture = nullptr;
        if (!cadre || FSelecteurs.Liste().indexOf(cadre) < 0)
            return false;
        const QPoint r = p - cadre->Bornes().topLeft();
        cadre->MouseUpProc(true, Event->button(), r.x(), r.y());
        return true;
    }
    default:
        return false;
    }
}

void TFormEdition::CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton Button,
                                              Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (TypeCreationComposant) {
        CreerComposantSurFeuille(X, Y, TypeCreationComposant);
        RetourSelection();
        return;
    }
    TCFenetre::CreationComposantMouseDown(Sender, Button, Shift, X, Y);
    if (Button == Qt::RightButton)
        SelectionPopUp();
}

void TFormEdition::BandeMouseDown(TCBande *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                  int Y)
{
    TamponAnnulation().ToutEffacer();
    TCFenetre::BandeMouseDown(Sender, Button, Shift, X, Y);
    if (Button == Qt::RightButton) {
        OuvrirMenuBande();
    } else if (Button == Qt::LeftButton && TypeCreationComposant) {
        CreerComposantSurFeuille(X, Y, TypeCreationComposant);
        RetourSelection();
    } else if (Button == Qt::LeftButton) {
        if (!Shift.testFlag(Qt::ShiftModifier))
            FSelecteurs.DetruireSelecteurs();
        AncRect = {};
        TCBande *bande = BandeActive();
        const int bas = bande ? bande->Top + bande->Height : 0;
        if (bande && bande->TypeBande() != TTypeBande::tbFDP && Y >= bas - 5 && Y <= bas) {
            DepX = bande->Left;
            DepY = bande->Top;
            Englobe = TTypeEnglobe::teDimBande;
        } else {
            DepX = X;
            DepY = Y;
            Englobe = TTypeEnglobe::teEnglobe;
        }
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

void TFormEdition::FondDePageMouseMove(TCComposant *Sender, Qt::KeyboardModifiers, int X, int Y)
{
    static const QStringList kinds = {u"Indefini"_s,
                                      u"Label normal"_s,
                                      u"Forme géometrique"_s,
                                      u"Image"_s,
                                      u"Label orientable"_s,
                                      u"Bande"_s,
                                      u"Rubrique"_s,
                                      u"Bande de rupture"_s,
                                      u"Champ de calcul"_s,
                                      u"Graphique"_s,
                                      u"Champ système"_s,
                                      u"Label court"_s,
                                      u"Champ de calcul dynamique"_s,
                                      u"Champ dynamique"_s,
                                      u"Commentaires"_s,
                                      u"Dernière ligne détail"_s,
                                      u"Bouton"_s,
                                      u"Liaison OLE"_s};
    QString texte;
    if (Sender) {
        if (auto *rubrique = dynamic_cast<TCRubrique *>(Sender))
            texte = u"Rubrique : "_s + rubrique->Code;
        else
            texte = kinds.value(int(Sender->TypeEnreg()));
        if (Sender->AncreStyle != TEltStyle::esAucun)
            texte += u' ' + EtiquetteAncre(Sender->AncreStyle);
    }
    FPanneaux.at(3)->setText(texte);
    const int dx = X - FondDePage().DebutX();
    const int dy = Y - FondDePage().DebutY();
    FRegleX->SetPosition(float(UtilsEditeur::PixelsEnCentimetres(dx)));
    FRegleY->SetPosition(float(UtilsEditeur::PixelsEnCentimetres(dy)));
    FPanneaux.at(0)->setText(u"("_s + Centimetres(dx) + u"; "_s + Centimetres(dy) + u")"_s);
    if (TCComposant *f = ComposantFocalise())
        FPanneaux.at(1)->setText(u"("_s + Centimetres(f->Width) + u"; "_s + Centimetres(f->Height) + u")"_s);
    else
        FPanneaux.at(1)->clear();
    auto *bande = dynamic_cast<TCBande *>(Sender);
    if (!bande)
        return;
    if (Englobe != TTypeEnglobe::teAucun) {
        QPoint coin(X, Y);
        if (Englobe == TTypeEnglobe::teDimBande)
            coin = QPoint(bande->Left + bande->Width, std::max(Y, bande->Top + 5));
        TRect r{std::min(DepX, coin.x()), std::min(DepY, coin.y()), std::max(DepX, coin.x()),
                std::max(DepY, coin.y())};
        AncRect = r;
        Rafraichir();
    } else {
        const int bas = bande->Top + bande->Height;
        const bool bord = bande->TypeBande() != TTypeBande::tbFDP && Y >= bas - 5 && Y <= bas;
        PanelFeuille()->setCursor(TypeCreationComposant ? Qt::CrossCursor
                                  : bord                ? Qt::SizeVerCursor
                                                        : Qt::ArrowCursor);
    }
}

void TFormEdition::BandeMouseUp(TCBande *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (Englobe == TTypeEnglobe::teAucun)
        return;
    if (!EstVide(AncRect)) {
        const TRect r = AncRect;
        AncRect = {};
        if (Englobe == TTypeEnglobe::teEnglobe) {
            for (TCComposant *b : FondDePage().Elements())
                for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
                    if (VersQRect(c->BoundsRect()).intersects(VersQRect(r)) &&
                        FSelecteurs.TrouverContenu(c) < 0)
                        ChangerSelection(c, true);
        } else if (TCBande *bande = BandeActive()) {
            const int h = r.Height();
            const int d = h - bande->Height;
            const int bas = bande->Top + bande->Height;
            bande->Height = h;
            MAJHtBandesEtPosComposants(bas, d);
        }
    }
    Englobe = TTypeEnglobe::teAucun;
    Rafraichir();
}

void TFormEdition::MAJHtBandesEtPosComposants(int Debut, int Largeur)
{
    ScrollingXY(0, 0);
    FondDePage().RecalculerHauteurBandes();
    RecalculerYComposants(Debut, Largeur);
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::PeindreDessus(QPainter &Painter)
{
    const int nombre = FSelecteurs.Nombre();
    for (TCSelecteur *cadre : FSelecteurs.Liste())
        if (cadre->Contenu())
            cadre->Peindre(Painter, nombre);
    Painter.save();
    Painter.setPen(QPen(Qt::black, 2, Qt::DotLine));
    Painter.setBrush(Qt::NoBrush);
    if (!EstVide(AncRect))
        Painter.drawRect(VersQRect(AncRect));
    for (TCSelecteur *cadre : FSelecteurs.Liste())
        if (!EstVide(cadre->CadreDessine()))
            Painter.drawRect(VersQRect(cadre->CadreDessine()));
    Painter.restore();
}

// --- the keyboard

void TFormEdition::TraiterToucheCtrl(int &Key)
{
    TListeBandes &bandes = FondDePage();
    const int position = bandes.RechercherComposant(BandeActive());
    switch (Key) {
    case Qt::Key_PageUp:
        if (position > 1)
            SetBandeActive(bandes.LComposant(position - 1));
        break;
    case Qt::Key_PageDown:
        if (position >= 1 && position < bandes.NbComposants())
            SetBandeActive(bandes.LComposant(position + 1));
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        DeplacerSelection(Key, 1);
        break;
    default:
        break;
    }
}

void TFormEdition::TraiterToucheShift(int &Key)
{
    for (TCComposant *c : FSelecteurs.Composants()) {
        switch (Key) {
        case Qt::Key_Left:
            --c->Width;
            break;
        case Qt::Key_Right:
            ++c->Width;
            break;
        case Qt::Key_Up:
            --c->Height;
            break;
        case Qt::Key_Down:
            ++c->Height;
            break;
        default:
            break;
        }
        c->Width = std::max(c->Width, 5);
        c->Height = std::max(c->Height, 5);
    }
    Rafraichir();
}

void TFormEdition::TraiterToucheAlt(int &Key)
{
    if (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Up || Key == Qt::Key_Down)
        DeplacerSelection(Key, TailleGrille());
}

void TFormEdition::TraiterTouche(int &Key)
{
    switch (Key) {
    case Qt::Key_Escape:
        FSelecteurs.SimulerMouseUp(nullptr);
        FSelecteurs.DetruireSelecteurs();
        QELMenuRubanMenuChange();
        Rafraichir();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        TCFenetre::TraiterTouche(Key);
        SuivreDefilement();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        TCComposant *focalise = ComposantFocalise();
        if (!focalise)
            break;
        TListeComposants liste;
        ClasserComposants(liste, false);
        if (TCComposant *suivant = FocaliserComposant(focalise, liste, Key))
            AssurerVisible(suivant->Left + suivant->Width / 2, suivant->Top + suivant->Height / 2);
        SuivreDefilement();
        break;
    }
    default: {
        bool clique = false;
        for (QAction *entree : std::as_const(FListeSousMenus))
            if (!entree->isSeparator() && !entree->shortcut().isEmpty() &&
                entree->shortcut()[0].key() == Key) {
                entree->trigger();
                clique = true;
            }
        if (!clique)
            TCFenetre::TraiterTouche(Key);
        break;
    }
    }
}

void TFormEdition::DeplacerSelection(int Key, int Pas)
{
    // Only a move by the grid step lands on the grid.
    const bool grille = Pas == TailleGrille();
    for (TCComposant *c : FSelecteurs.Composants()) {
        int x = c->Left;
        int y = c->Top;
        switch (Key) {
        case Qt::Key_Left:
            x -= Pas;
            break;
        case Qt::Key_Up:
            y -= Pas;
            break;
        case Qt::Key_Right:
            x += Pas;
            break;
        case Qt::Key_Down:
            y += Pas;
            break;
        default:
            continue;
        }
        int gx = x;
        int gy = y;
        if (grille)
            AppliquerGrille(gx, gy);
        const bool horizontal = Key == Qt::Key_Left || Key == Qt::Key_Right;
        if (horizontal)
            x = gx;
        else
            y = gy;
        if (Key == Qt::Key_Left || Key == Qt::Key_Up)
            BornerAuDebutPage(x, y);
        if (horizontal)
            c->Left = x;
        else
            c->Top = y;
    }
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::FormKeyPress(QChar &Key)
{
    if (Key.unicode() < 32 || Key.unicode() > 231)
        return;
    TCComposant *focalise = ComposantFocalise();
    if (!focalise)
        return;
    Copier(TamponAnnulation());
    if (EstLibelle(*focalise)) {
        if (focalise->Caption == u"#VIDE"_s)
            focalise->Caption = Key;
        else
            focalise->Caption += Key;
        Enregistre = false;
        SelectionAssistant(false);
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

// --- bands

void TFormEdition::InsertionBandesDeRuptures()
{
    FSelecteurs.DetruireSelecteurs();
    ScrollingXY(0, 0);
    int p = FondDePage().RechercherBande(TTypeBande::tbDetail, 1);
    if (p < 1)
        return;
    DimensionnerBande(InsererBande(p, 96, true, TTypeBande::tbDebutRupture, &CreerInstance<TCRupture>), true);
    p = FondDePage().RechercherBande(TTypeBande::tbDetail, 1);
    DimensionnerBande(InsererBande(p + 1, 96, true, TTypeBande::tbFinRupture, &CreerInstance<TCRupture>),
                      true);
    FondDePage().RecalculerHauteurBandes();
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::InsertionBandeEnfant()
{
    TCBande *active = BandeActive();
    if (!active)
        return;
    if (active->TypeBande() == TTypeBande::tbBasDePage) {
        Hooks::MessageOK(u"Impossible d'insérer une bande enfant sur un bas de page !"_s, mtWarning);
        return;
    }
    const int position = FondDePage().RechercherComposant(active);
    DimensionnerBande(InsererBande(position + 1, 64, true, TTypeBande::tbEnfant, &CreerInstance<TCBande>),
                      true);
    FondDePage().RecalculerHauteurBandes();
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::SuppressionBandesDeRuptures()
{
    TCBande *active = BandeActive();
    if (!active || active->TypeBande() != TTypeBande::tbDebutRupture) {
        Hooks::MessageOK(u"Sélectionner la bande de début de la rupture à supprimer."_s, mtInformation);
        return;
    }
    FSelecteurs.DetruireSelecteurs();
    ScrollingXY(0, 0);
    SupprimerBande(FondDePage().RechercherComposant(active), true);
    const int fin = FondDePage().RechercherBande(TTypeBande::tbFinRupture, 1);
    if (fin >= 1)
        SupprimerBande(fin, true);
    Enregistre = false;
    QELMenuRubanMenuChange();
}

void TFormEdition::OuvrirMenuBande()
{
    FMenuBande->clear();
    TCBande *bande = BandeActive();
    if (!bande)
        return;
    FMenuBande->addAction(u"Nom..."_s, this, [this] {
        TCBande *b = BandeActive();
        bool ok = false;
        const QString nom = QInputDialog::getText(
            this, u"Nom de la bande"_s, u"Saisissez le nom de la bande"_s, QLineEdit::Normal, b->Nom, &ok);
        if (ok) {
            b->Nom = nom;
            Enregistre = false;
            Rafraichir();
        }
    });
    if (bande->TypeBande() != TTypeBande::tbFDP)
        FMenuBande->addAction(u"&Dimensions..."_s, this,
                              [this] { ExecuterProtege([this] { Assistants::Dimensions(*this); }); });
    if (bande->TypeBande() == TTypeBande::tbDebutRupture)
        FMenuBande->addAction(u"&Assistant bande de rupture..."_s, this,
                              [this] { ExecuterProtege([this] { Assistants::Rupture(*this); }); });
    if (bande->TypeBande() == TTypeBande::tbEnfant)
        FMenuBande->addAction(u"Supprimer bande..."_s, this, [this] {
            SupprimerBande(FondDePage().RechercherComposant(BandeActive()), true);
            Enregistre = false;
        });
    FMenuBande->addAction(u"&Couleur de la bande..."_s, this, [this] { FMenusElements->CouleurBande(); });
    QAction *grille = FMenuBande->addAction(u"Afficher &grille centimétrique"_s, this,
                                            [this] { SetGrilleCentimetrique(!GrilleCentimetrique()); });
    grille->setCheckable(true);
    grille->setChecked(bande->Grille);
    QAction *aligner = FMenuBande->addAction(u"A&ligner sur la grille"_s, this,
                                             [this] { FGrilleMagnetiqueActive = !FGrilleMagnetiqueActive; });
    aligner->setCheckable(true);
    aligner->setChecked(FGrilleMagnetiqueActive);
    FMenuBande->addAction(u"&Assistant grille magnétique..."_s, this,
                          [this] { ExecuterProtege([this] { Assistants::Grille(*this); }); });
    FMenuBande->addAction(u"&Information..."_s, this,
                          [this] { ExecuterProtege([this] { InformationsDocument(); }); });
    FMenuBande->popup(QCursor::pos());
}

// --- editing commands

void TFormEdition::Copier(TListeCopierColler &Buffer)
{
    Buffer.ToutEffacer();
    for (TCComposant *c : FSelecteurs.Composants())
        if (TCClass classe = ClasseDe(*c))
            Buffer.Ajouter({classe, c->Copier()});
}

void TFormEdition::Couper()
{
    Copier(PressePapiers());
    EffacerContenus(true);
}

void TFormEdition::Coller()
{
    TListeCopierColler &tampon = PressePapiers();
    TListeBandes &bandes = FondDePage();
    if (tampon.Count() == 0 || bandes.NbComposants() == 0) {
        QApplication::beep();
        return;
    }
    const TCBande *premiere = bandes.LComposant(1);
    const TCBande *derniere = bandes.LComposant(bandes.NbComposants());
    QList<TCopierColler> elements;
    for (int i = 0; i < tampon.Count(); ++i)
        elements << tampon.LElements(i);
    for (int i = 0; i < elements.size(); ++i) {
        const TCopierColler &item = elements.at(i);
        TCComposant *c = item.Typologie();
        c->Coller(TBlocLecture(item.PtrEnreg.constData(), int(item.PtrEnreg.size())));
        int l = c->Left + TailleGrille();
        int t = c->Top + TailleGrille();
        const int droite = derniere->Left + derniere->Width;
        const int bas = derniere->Top + derniere->Height;
        if (l > droite)
            l = droite - 1;
        else if (l < premiere->Left)
            l = premiere->Left;
        if (t > bas)
            t = bas - 1;
        else if (t < premiere->Top)
            t = premiere->Top;
        c->Left = l;
        c->Top = t;
        AffilierComposant(c);
        ChangerSelection(c, i > 0);
    }
    Copier(PressePapiers());
}

void TFormEdition::Annuler()
{
    QList<TCopierColler> elements;
    for (int i = 0; i < TamponAnnulation().Count(); ++i)
        elements << TamponAnnulation().LElements(i);
    if (elements.isEmpty())
        return;
    EffacerContenus(false);
    QList<TCComposant *> recrees;
    for (const TCopierColler &item : std::as_const(elements)) {
        TCComposant *c = item.Typologie();
        c->Coller(TBlocLecture(item.PtrEnreg.constData(), int(item.PtrEnreg.size())));
        AffilierComposant(c);
        recrees << c;
    }
    for (int i = 0; i < recrees.size(); ++i)
        ChangerSelection(recrees.at(i), i > 0);
}

void TFormEdition::EffacerContenus(bool Focaliser)
{
    const QList<TCComposant *> selection = FSelecteurs.Composants();
    FSelecteurs.DetruireSelecteurs();
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
        TCComposant *c = *it;
        if (auto *champ = dynamic_cast<TCChampDynamique *>(c); champ && LienDLL::DLLPresente())
            LienDLL::AvantSupprimerChampDyn(FormEdition ? FormEdition->NomFichier() : NomFichier(),
                                            Informations().Commentaires, champ->Code);
        if (TCBande *mere = c->GetBandeMere()) {
            const int position = mere->ComposantsEnfants().RechercherComposant(c);
            if (position >= 1)
                mere->ComposantsEnfants().Supprime(position);
        }
        delete c;
    }
    Enregistre = false;
    if (Focaliser && FondDePage().NbComposants() > 0) {
        TListeComposants &premiers = FondDePage().LComposant(1)->ComposantsEnfants();
        if (premiers.NbComposants() > 0)
            ChangerSelection(premiers.LComposant(premiers.NbComposants()), false);
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

void TFormEdition::ChangerPlanComposant(TCComposant *Composant, bool AvantPlan)
{
    TCBande *mere = Composant->GetBandeMere();
    if (!mere)
        return;
    TListeComposants &liste = mere->ComposantsEnfants();
    const int position = liste.RechercherComposant(Composant);
    if (position < 1)
        return;
    liste.Supprime(position);
    if (AvantPlan)
        liste.Ajoute(Composant);
    else
        liste.Insere(1, Composant);
}

void TFormEdition::MenuItemAvantPlanClick()
{
    for (TCComposant *c : FSelecteurs.Composants())
        ChangerPlanComposant(c, true);
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::MenuItemArrierePlanClick()
{
    for (TCComposant *c : FSelecteurs.Composants())
        ChangerPlanComposant(c, false);
    Enregistre = false;
    Rafraichir();
}

int TFormEdition::RepositionnerComposantsPerdus()
{
    TListeBandes &bandes = FondDePage();
    if (bandes.NbComposants() == 0)
        return 0;
    const TCBande *premiere = bandes.LComposant(1);
    int nombre = 0;
    for (TCComposant *b : bandes.Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (!bandes.TrouverBandeMere(*c)) {
                c->Left = premiere->Left + 20;
                c->Top = premiere->Top + 20;
                ++nombre;
            }
    if (nombre > 0) {
        ScrollingXY(0, 0);
        Enregistre = false;
        Rafraichir();
    }
    return nombre;
}

int TFormEdition::SelectionComposantsStyle()
{
    int nombre = 0;
    for (TCComposant *b : FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (c->AncreStyle != TEltStyle::esAucun) {
                ChangerSelection(c, true);
                ++nombre;
            }
    return nombre;
}

int TFormEdition::SelectionTypeComposant(TCClass Classe)
{
    int nombre = 0;
    for (TCComposant *b : FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements()) {
            bool retenu = false;
            if (Classe == &CreerInstance<TCShape>)
                retenu = dynamic_cast<TCShape *>(c) != nullptr;
            else if (Classe == &CreerInstance<TCCalcul>)
                retenu = dynamic_cast<TCCalcul *>(c) != nullptr;
            else
                retenu = EstDeClasse(*c, Classe);
            if (retenu) {
                ChangerSelection(c, true);
                ++nombre;
            }
        }
    return nombre;
}

// --- printing and exports

void TFormEdition::TransfererFeuille(TDestinationImpression DestImp)
{
    if (DestImp != TDestinationImpression::diImprimante && DestImp != TDestinationImpression::diPrevu)
        throw EMoteurImpression(TCodeErreur::ceAutreErreur,
                                u"Erreur: impossible de transférer sur \"%1\" !"_s.arg(int(DestImp)));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restaurer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    if (DestImp == TDestinationImpression::diImprimante && Peripheriques::ImpressionEnCours(DestImp)) {
        Hooks::MessageOK(u"Imprimante occupée, réessayez ultérieurement !"_s, mtWarning);
        return;
    }
    ScrollingXY(0, 0);
    Peripheriques::DebuterImpression(
        DestImp, Orientation() == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait, NomFichier());
    try {
        for (TCComposant *element : OrdreEcriture(FondDePage(), true)) {
            const TCClass classe = ClasseDe(*element);
            if (!classe)
                continue;
            std::unique_ptr<TCComposant> copie(classe());
            const QByteArray enreg = element->Copier();
            copie->Coller(TBlocLecture(enreg.constData(), int(enreg.size())));
            copie->SetBoundsRect(RetirerDecalageFeuille(copie->BoundsRect()));
            copie->SetModeConception(true);
            copie->DossierModele = element->DossierModele;
            if (auto *champ = dynamic_cast<TCChampDynamique *>(copie.get());
                champ && LienDLL::DLLPresente()) {
                QString code = champ->Code.left(128);
                LienDLL::AvantImprimerChampDyn(NomFichier(), Informations().Commentaires, code);
                champ->SetCode(code);
            }
            copie->Imprime(DestImp);
        }
    } catch (...) {
        Peripheriques::TerminerImpression(DestImp);
        throw;
    }
    Peripheriques::TerminerImpression(DestImp);
}

namespace {

void EcrireLignes(const QString &Fichier, const QStringList &Lignes)
{
    QSaveFile sortie(Fichier);
    // UTF-8, as every text file written for users.
    QByteArray texte;
    for (const QString &ligne : Lignes)
        texte += ligne.toUtf8() + "\r\n";
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(texte) != texte.size() || !sortie.commit())
        throw EInOutError(u"Écriture impossible : %1 (%2)"_s.arg(Fichier, sortie.errorString()));
}

} // namespace

void TFormEdition::ExporterTextes(const QString &Fichier)
{
    QStringList lignes = {u"Editeur: fonction d'exportation de textes."_s,
                          u"Fichier : \""_s + NomFichier() + u'"', QString()};
    for (TCComposant *c : ComposantsDansOrdre())
        if (typeid(*c) == typeid(TCLabel) || typeid(*c) == typeid(TCXLabel) ||
            typeid(*c) == typeid(TCLabelCourt))
            lignes << c->Caption;
    EcrireLignes(Fichier, lignes);
}

bool TFormEdition::ExporterRubriques(const QString &Fichier)
{
    const QList<TCComposant *> selection = FSelecteurs.Composants();
    if (selection.isEmpty()) {
        Hooks::MessageOK(u"Aucun élément sélectionné !"_s, mtWarning);
        return false;
    }
    QStringList lignes;
    for (TCComposant *c : selection)
        if (dynamic_cast<TCRubrique *>(c) || dynamic_cast<TCCalculDyna *>(c))
            lignes << c->Caption;
    EcrireLignes(Fichier, lignes);
    return true;
}
