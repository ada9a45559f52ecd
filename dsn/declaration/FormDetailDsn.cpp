/*
 * Drives the window of one declaration: on the left a tree of its enterprise, establishment,
 * employees, contracts, payments and stoppages, on the right the frame for the selected node,
 * above the control results. Each node carries an image, which tells its kind, and a pointer to
 * its entity. Selecting another node validates the visible frame, then loads the one chosen from
 * the image. AfficherFeuille must set the cache and the declaration before the first show, which
 * fills the tree. SaveOnChangeTree, FRetourNoeud and Ouverture steer what a change of node does.
 */
#include "dsn/declaration/FormDetailDsn.h"

#include "base/AideEnLigne.h"
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/RegistreIni.h"
#include "base/theme/DataModuleTheme.h"
#include "bridge/service/ServiceQelPaie.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/cadres/FrameArretTravail.h"
#include "dsn/cadres/FrameBordereauCotisation.h"
#include "dsn/cadres/FrameContactDsn.h"
#include "dsn/cadres/FrameContrat.h"
#include "dsn/cadres/FrameDeclDestinataire.h"
#include "dsn/cadres/FrameDsn.h"
#include "dsn/cadres/FrameEntreprise.h"
#include "dsn/cadres/FrameEtablissement.h"
#include "dsn/cadres/FrameFiscalDsn.h"
#include "dsn/cadres/FrameGestionArretTravails.h"
#include "dsn/cadres/FrameHonoraires.h"
#include "dsn/cadres/FrameIndisponible.h"
#include "dsn/cadres/FrameOrganismeProtection.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/cadres/FrameVersementDsn.h"
#include "dsn/cadres/FrameVersementOPS.h"
#include "dsn/declaration/ApercuEdition.h"
#include "dsn/declaration/FormEditionSyntheseDsn.h"
#include "dsn/declaration/ImagesDsn.h"
#include "dsn/declaration/ModeleResultatsCtrl.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/DispositionFlux.h"
#include "ui/grids/EditDate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Nodes keep derived entity pointers as void*, so this cast relies on the TEntiteId part lying at
// the start of each of them.
TEntiteId *Entite(void *Donnee)
{
    return static_cast<TEntiteId *>(Donnee);
}

// Ids are compared as well as addresses, so a node can be found again when its entity is another
// object with the same Id. Null matches nothing. An Id does not tell the kind of entity, employee
// 5 or contract 5, hence the image test ChargerTreeView makes before this one.
bool MemeEntite(const TEntiteId *A, const TEntiteId *B)
{
    return A && B && (A == B || A->Id() == B->Id());
}

// The name the employees are sorted by when "par nom" is chosen.
QString NomTri(const TDeclarationSalarie *Sal)
{
    return Sal->NomUsage().isEmpty() ? Sal->NomFam() : Sal->NomUsage();
}

// Contracts by start date; on the same day the one still running first, then by end date.
bool ContratAvant(const TDeclarationContrat *A, const TDeclarationContrat *B)
{
    // std::stable_sort needs a strict order, in which nothing comes before itself. Three contracts
    // starting on 1 March and ending on 30 June, on 31 March and not at all come out as the open
    // one, 31 March, 30 June.
    if (A == B)
        return false;
    if (A->DateDeb() != B->DateDeb())
        return A->DateDeb() < B->DateDeb();
    const bool aOuvert = DateSerial::IsZeroDate(A->DateFin());
    const bool bOuvert = DateSerial::IsZeroDate(B->DateFin());
    if (aOuvert != bOuvert)
        return aOuvert;
    return A->DateFin() < B->DateFin();
}

TXPBitBtn *Bouton(const QString &Nom, const QString &Libelle, const QString &Aide, QWidget *Parent)
{
    auto *b = new TXPBitBtn(Libelle, Parent);
    b->setObjectName(Nom);
    b->setToolTip(Aide);
    return b;
}

QWidget *Separateur(const QString &Nom, QWidget *Parent)
{
    auto *s = new QFrame(Parent);
    s->setObjectName(Nom);
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    return s;
}

// Whether the widget would show once its window does.
bool Affiche(const QWidget *W)
{
    // isVisible() would be false for a frame while PanelFrame or the window is hidden; isHidden()
    // only tells whether the widget itself was hidden.
    return W && !W->isHidden();
}

} // namespace

TFormDetailDsn::TFormDetailDsn(QWidget *Parent)
    : TFicheQel(Parent)
{
    setObjectName(u"FormDetailDsn"_s);
    setWindowTitle(u"Déclaration"_s);
    CreerComposants();
    ImagesDsn::Initialiser();
}

TFormDetailDsn::~TFormDetailDsn() = default;

// A contract node has one of three images according to its state; code that looks for a contract
// must accept them all.
bool TFormDetailDsn::EstNoeudContrat(int Image)
{
    return Image == imgContrat || Image == imgContratTermine || Image == imgContratExclu;
}

// Builds the window in one pass: button bar, splitter with the tree and the frame panel, control
// results, legend, frames. The tree and the sort box are connected near the end, so nothing set up
// here starts a load before AfficherFeuille has given the cache and the declaration.
void TFormDetailDsn::CreerComposants()
{
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(4, 4, 4, 4);

    auto *panelHaut = new QWidget(this);
    panelHaut->setObjectName(u"PanelHaut"_s);
    // The bar wraps onto a second row on a narrow screen rather than set the window's width.
    auto *haut = new TDispositionFlux(panelHaut);
    haut->setContentsMargins(0, 0, 0, 0);
    auto *labelTri = new QLabel(u"Tri des salariés"_s, panelHaut);
    labelTri->setObjectName(u"LabelTriSal"_s);
    ComboBoxTriSalarie = new QComboBox(panelHaut);
    ComboBoxTriSalarie->setObjectName(u"ComboBoxTriSalarie"_s);
    ComboBoxTriSalarie->addItems({u"par code"_s, u"par nom"_s});
    auto *labelRech = new QLabel(u"Recherche d'un salarié"_s, panelHaut);
    labelRech->setObjectName(u"LabelRechSal"_s);
    EditRechercheSal = new QLineEdit(panelHaut);
    EditRechercheSal->setObjectName(u"EditRechercheSal"_s);
    EditRechercheSal->setProperty("Tag", 0);
    EditRechercheSal->installEventFilter(this);
    XPBitBtnSalSuivant = Bouton(u"XPBitBtnSalSuivant"_s, {}, u"Salarié suivant"_s, panelHaut);
    XPBitBtnSalPrecedent = Bouton(u"XPBitBtnSalPrecedent"_s, {}, u"Salarié précédent"_s, panelHaut);
    // The theme's pictures: the buttons draw their own glyph, not the style's icon.
    TSVGIconImageCollection &images = DataModuleTheme()->SVGIconImageCollection();
    for (auto [bouton, image] : {std::pair{XPBitBtnSalSuivant, u"Commun\\Deplier"_s},
                                 std::pair{XPBitBtnSalPrecedent, u"Commun\\Replier"_s}}) {
        bouton->SetImages(&images);
        bouton->SetImageIndex(images.IndexOf(image));
    }
    XPBitBtnSupprimer = Bouton(u"XPBitBtnSupprimer"_s, u"Supprimer"_s, u"Supprimer"_s, panelHaut);
    XPBitBtnAjoutVersement =
        Bouton(u"XPBitBtnAjoutVersement"_s, u"Ajouter un versement"_s, u"Ajouter un versement"_s, panelHaut);
    XPBitBtnAjoutAT = Bouton(u"XPBitBtnAjoutAT"_s, u"Ajouter un arrêt de travail"_s,
                             u"Ajouter un arrêt de travail"_s, panelHaut);
    XPBitBtnGestionEtabSal = Bouton(u"XPBitBtnGestionEtabSal"_s, {},
                                    u"Consultation de la gestion établissements / salariés"_s, panelHaut);
    XPBitBtnImpSynthese = Bouton(u"XPBitBtnImpSynthese"_s, u"Synthèse"_s,
                                 u"Imprimer la synthèse de la déclaration"_s, panelHaut);
    XPBitBtnCdc = Bouton(u"XPBitBtnCdc"_s, u"Cahier technique"_s, u"Cahier technique"_s, panelHaut);
    XPBitBtnAide = Bouton(u"XPBitBtnAide"_s, u"Aide"_s, u"Aide"_s, panelHaut);
    XPBitBtnControle =
        Bouton(u"XPBitBtnControle"_s, u"Contrôler"_s, u"Contrôler la déclaration"_s, panelHaut);
    XPBitBtnFermer = Bouton(u"XPBitBtnFermer"_s, u"Fermer"_s, u"Fermer"_s, panelHaut);
    QELMenuSeparateurApresImp = Separateur(u"QELMenuSeparateurApresImp"_s, panelHaut);
    haut->addWidget(labelTri);
    haut->addWidget(ComboBoxTriSalarie);
    haut->addWidget(Separateur(u"QELMenuSeparateurRech"_s, panelHaut));
    haut->addWidget(labelRech);
    haut->addWidget(EditRechercheSal);
    haut->addWidget(XPBitBtnSalPrecedent);
    haut->addWidget(XPBitBtnSalSuivant);
    haut->addWidget(XPBitBtnAjoutVersement);
    haut->addWidget(XPBitBtnAjoutAT);
    haut->addWidget(XPBitBtnSupprimer);
    haut->PousserADroite();
    haut->addWidget(XPBitBtnGestionEtabSal);
    haut->addWidget(Separateur(u"QELMenuSeparateurAvantImp"_s, panelHaut));
    haut->addWidget(XPBitBtnImpSynthese);
    haut->addWidget(QELMenuSeparateurApresImp);
    haut->addWidget(XPBitBtnCdc);
    haut->addWidget(XPBitBtnAide);
    haut->addWidget(XPBitBtnControle);
    haut->addWidget(Separateur(u"QELMenuSeparateur"_s, panelHaut));
    haut->addWidget(XPBitBtnFermer);
    // The buttons each node shows or hides keep their place: the bar keeps its rows from node to node
    // instead of jumping between one and two under the user's eyes.
    for (QWidget *contextuel :
         std::initializer_list<QWidget *>{XPBitBtnAjoutVersement, XPBitBtnAjoutAT, XPBitBtnSupprimer,
                                          XPBitBtnImpSynthese, QELMenuSeparateurApresImp, XPBitBtnControle}) {
        QSizePolicy politique = contextuel->sizePolicy();
        politique.setRetainSizeWhenHidden(true);
        contextuel->setSizePolicy(politique);
    }
    principal->addWidget(panelHaut);

    auto *corps = new QSplitter(Qt::Horizontal, this);
    corps->setObjectName(u"SplitterCorps"_s);
    SplitterCorps = corps;
    auto *panelTree = new QWidget(corps);
    panelTree->setObjectName(u"PanelTreeView"_s);
    auto *layoutTree = new QVBoxLayout(panelTree);
    layoutTree->setContentsMargins(0, 0, 0, 0);
    TreeViewDecl = new QTreeWidget(panelTree);
    TreeViewDecl->setObjectName(u"TreeViewDecl"_s);
    TreeViewDecl->setHeaderHidden(true);
    TreeViewDecl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewDecl->setIconSize(QSize(16, 16));
    // Long labels ("Versement du 31/12/2026 (1)") read whole: the tree takes their width when it is
    // filled (AjusterLargeurArbre); beyond its share a label is cut short with "…" and reads whole in
    // its tip, never behind a sideways scroll.
    TreeViewDecl->header()->setStretchLastSection(true);
    TreeViewDecl->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TreeViewDecl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TreeViewDecl->setTextElideMode(Qt::ElideRight);
    // A selection stays readable while the focus is elsewhere.
    TreeViewDecl->setStyleSheet(u"QTreeWidget::item:selected:!focus { background: silver; color: black; }"_s);
    layoutTree->addWidget(TreeViewDecl);
    panelTree->resize(280, panelTree->height());

    auto *panelDroite = new QWidget(corps);
    panelDroite->setObjectName(u"PanelDroite"_s);
    auto *layoutDroite = new QVBoxLayout(panelDroite);
    layoutDroite->setContentsMargins(0, 0, 0, 0);
    SplitterExpandeur = new QSplitter(Qt::Vertical, panelDroite);
    SplitterExpandeur->setObjectName(u"SplitterExpandeur"_s);
    // The frames scroll inside their panel rather than widen the window past the screen.
    auto *defilement = new QScrollArea(SplitterExpandeur);
    defilement->setObjectName(u"ScrollBoxFrame"_s);
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    // Made without a parent because QScrollArea::setWidget takes ownership of it.
    PanelFrame = new QWidget;
    PanelFrame->setObjectName(u"PanelFrame"_s);
    defilement->setWidget(PanelFrame);
    // A control reached by a jump or by Tab is brought into sight.
    connect(qApp, &QApplication::focusChanged, defilement, [defilement](QWidget *, QWidget *Nouveau) {
        // The signal covers focus moves in the whole application, so widgets outside the scrolled
        // panel are ignored. defilement is the context of the connection, which therefore ends
        // with it while qApp lives on.
        if (Nouveau && defilement->widget() && defilement->widget()->isAncestorOf(Nouveau))
            defilement->ensureWidgetVisible(Nouveau, 20, 20);
    });
    auto *layoutFrame = new QVBoxLayout(PanelFrame);
    layoutFrame->setContentsMargins(0, 0, 0, 0);

    PanelResultat = new QWidget(SplitterExpandeur);
    PanelResultat->setObjectName(u"PanelResultat"_s);
    auto *layoutResultat = new QVBoxLayout(PanelResultat);
    layoutResultat->setContentsMargins(0, 0, 0, 0);
    LabelResultat = new QLabel(u"Résultat(s) de la validation"_s, PanelResultat);
    LabelResultat->setObjectName(u"LabelResultat"_s);
    layoutResultat->addWidget(LabelResultat);
    auto *filtre = new QWidget(PanelResultat);
    filtre->setObjectName(u"PanelFiltre"_s);
    // Wraps like the button bar.
    auto *layoutFiltre = new TDispositionFlux(filtre);
    layoutFiltre->setContentsMargins(0, 0, 0, 0);
    auto *groupe = new QGroupBox(u"Type de message"_s, filtre);
    groupe->setObjectName(u"GroupBoxFiltre"_s);
    auto *layoutGroupe = new QHBoxLayout(groupe);
    // Makes one filter box and hands its label back through the reference for the window to keep.
    // It listens to clicked, which setChecked does not emit, so only the user's click reloads the
    // list.
    auto coche = [&](const QString &Nom, QLabel *&Label, const QString &NomLabel, const QString &Libelle) {
        auto *c = new QCheckBox(groupe);
        c->setObjectName(Nom);
        c->setChecked(true);
        Label = new QLabel(Libelle, groupe);
        Label->setObjectName(NomLabel);
        layoutGroupe->addWidget(c);
        layoutGroupe->addWidget(Label);
        connect(c, &QCheckBox::clicked, this,
                [this] { ExecuterAction([this] { ChargerResultatCtrl(false); }); });
        return c;
    };
    CheckBoxErreurs = coche(u"CheckBoxErreurs"_s, LabelErreurs, u"LabelErreurs"_s, u"Erreurs (0)"_s);
    CheckBoxAvertis =
        coche(u"CheckBoxAvertis"_s, LabelAvertissements, u"LabelAvertissements"_s, u"Avertissements (0)"_s);
    CheckBoxInfos =
        coche(u"CheckBoxInfos"_s, LabelInformations, u"LabelInformations"_s, u"Informations (0)"_s);
    layoutFiltre->addWidget(groupe);
    XPBitBtnImpErreurs = Bouton(u"XPBitBtnImpErreurs"_s, u"Imprimer"_s, u"Imprimer les erreurs"_s, filtre);
    layoutFiltre->addWidget(XPBitBtnImpErreurs);
    // Acts at the next reload of the list, not on its own click.
    CheckBoxMasquer = new QCheckBox(u"Masquer les erreurs déjà visualisées (9999)"_s, filtre);
    CheckBoxMasquer->setObjectName(u"CheckBoxMasquer"_s);
    layoutFiltre->addWidget(CheckBoxMasquer);
    layoutResultat->addWidget(filtre);
    FModeleResultats = new TModeleResultatsCtrl(this);
    QELLiveGridResulat = new QTableView(PanelResultat);
    QELLiveGridResulat->setObjectName(u"QELLiveGridResulat"_s);
    QELLiveGridResulat->setModel(FModeleResultats);
    QELLiveGridResulat->setSelectionBehavior(QAbstractItemView::SelectRows);
    QELLiveGridResulat->setSelectionMode(QAbstractItemView::SingleSelection);
    QELLiveGridResulat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QELLiveGridResulat->verticalHeader()->hide();
    QELLiveGridResulat->verticalHeader()->setDefaultSectionSize(60);
    QELLiveGridResulat->horizontalHeader()->setFixedHeight(20);
    // At least the header and one whole result stay in sight under the frame.
    QELLiveGridResulat->setMinimumHeight(20 + 60 + 2 * QELLiveGridResulat->frameWidth() + 20);
    QELLiveGridResulat->setWordWrap(true);
    QELLiveGridResulat->setColumnWidth(0, 20);
    QELLiveGridResulat->setColumnWidth(1, 150);
    QELLiveGridResulat->setColumnWidth(2, 1200);
    QELLiveGridResulat->setColumnWidth(3, 20);
    QELLiveGridResulat->setColumnHidden(4, true);
    layoutResultat->addWidget(QELLiveGridResulat, 1);
    SplitterExpandeur->addWidget(defilement);
    SplitterExpandeur->addWidget(PanelResultat);
    SplitterExpandeur->setStretchFactor(0, 3);
    SplitterExpandeur->setStretchFactor(1, 1);
    // The frame keeps three quarters of the height from the first showing, however small its
    // scrolled minimum is.
    SplitterExpandeur->setSizes({450, 150});
    layoutDroite->addWidget(SplitterExpandeur, 1);

    auto *legende = new QWidget(panelDroite);
    legende->setObjectName(u"PanelLegende"_s);
    // The note above its two check boxes, so that the row never sets the window's width.
    auto *layoutLegende = new QGridLayout(legende);
    layoutLegende->setContentsMargins(0, 0, 0, 0);
    auto *labelLegende = new QLabel(
        u"Les zones grisées sont modifiables dans la gestion établissements / salariés"_s, legende);
    labelLegende->setObjectName(u"LabelLegende"_s);
    // Wraps on a narrow screen rather than widen the window.
    labelLegende->setWordWrap(true);
    CheckBoxControleAuto = new QCheckBox(u"Contrôle automatique à l’ouverture de la déclaration "_s, legende);
    CheckBoxControleAuto->setObjectName(u"CheckBoxControleAuto"_s);
    CheckBoxCalculVersement = new QCheckBox(u"Calcul des versements à destination des caisses"_s, legende);
    CheckBoxCalculVersement->setObjectName(u"CheckBoxCalculVersement"_s);
    auto *coches = new QWidget(legende);
    coches->setObjectName(u"PanelCochesLegende"_s);
    auto *layoutCoches = new TDispositionFlux(coches, 12);
    layoutCoches->setContentsMargins(0, 0, 0, 0);
    layoutCoches->addWidget(CheckBoxControleAuto);
    layoutCoches->addWidget(CheckBoxCalculVersement);
    layoutLegende->addWidget(labelLegende, 0, 0);
    layoutLegende->addWidget(coches, 1, 0);
    layoutDroite->addWidget(legende);
    corps->addWidget(panelTree);
    corps->addWidget(panelDroite);
    corps->setStretchFactor(1, 1);
    corps->setSizes({280, 820});
    principal->addWidget(corps, 1);

    // One frame per node kind, and for the kinds whose frame is not built yet the placeholder,
    // which validates nothing.
    FFrameEnt = new TFrameEntreprise(PanelFrame);
    FFrameEnt->setObjectName(u"FFrameEnt"_s);
    FFrameEtab = new TFrameEtablissement(PanelFrame);
    FFrameEtab->setObjectName(u"FFrameEtab"_s);
    FFrameSal = new TFrameSalarie(PanelFrame);
    FFrameSal->setObjectName(u"FFrameSal"_s);
    FFrameBordereauCotisations = new TFrameBordereauCotisation(PanelFrame);
    FFrameBordereauCotisations->setObjectName(u"FFrameBordereauCotisations"_s);
    FFrameContactDsn = new TFrameContactDsn(PanelFrame);
    FFrameContactDsn->setObjectName(u"FFrameContactDsn"_s);
    FFrameFiscalDsn = new TFrameFiscalDsn(PanelFrame);
    FFrameFiscalDsn->setObjectName(u"FFrameFiscalDsn"_s);
    FFrameDeclDestinataire = new TFrameDeclDestinataire(PanelFrame);
    FFrameDeclDestinataire->setObjectName(u"FFrameDeclDestinataire"_s);
    FFrameVersementOPS = new TFrameVersementOPS(PanelFrame);
    FFrameVersementOPS->setObjectName(u"FFrameVersementOPS"_s);
    FFrameOrganismeProtection = new TFrameOrganismeProtection(PanelFrame);
    FFrameOrganismeProtection->setObjectName(u"FFrameOrganismeProtection"_s);
    FFrameArretTravail = new TFrameArretTravail(PanelFrame);
    FFrameArretTravail->setObjectName(u"FFrameArretTravail"_s);
    FFrameGestionArretTravails = new TFrameGestionArretTravails(PanelFrame);
    FFrameGestionArretTravails->setObjectName(u"FFrameGestionArretTravails"_s);
    FFrameContrat = new TFrameContrat(PanelFrame);
    FFrameContrat->setObjectName(u"FFrameContrat"_s);
    FFrameVersementDsn = new TFrameVersementDsn(PanelFrame);
    FFrameVersementDsn->setObjectName(u"FFrameVersementDsn"_s);
    // The payment's node follows its date and number as they are typed.
    for (QLineEdit *edit :
         {static_cast<QLineEdit *>(FFrameVersementDsn->EditDateVersement), FFrameVersementDsn->EditNumero})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            LibelleVersementChange(FFrameVersementDsn->EditDateVersement->text(),
                                   FFrameVersementDsn->EditNumero->text());
        });
    FFrameHonoraires = new TFrameHonoraires(PanelFrame);
    FFrameHonoraires->setObjectName(u"FFrameHonoraires"_s);
    FFrameIndisponible = new TFrameIndisponible(PanelFrame);
    FFrameIndisponible->setObjectName(u"FFrameIndisponible"_s);
    for (TFrameDsn *frame : Frames()) {
        // The frames share one layout and start hidden; a hidden widget takes no room in it, so
        // the one shown has the whole panel.
        frame->hide();
        layoutFrame->addWidget(frame);
    }

    ListeComposantSavDim.push_back(PanelResultat);
    ListeComposantSavDim.push_back(panelTree);
    ListeComposantSavChecked.push_back(CheckBoxControleAuto);
    // Room for the tree's labels beside a frame of two columns of fields, within a 1366x768 screen.
    resize(1200, 700);

    // Connected without ExecuterAction because NoeudCourantChange handles a refusal itself, to put
    // the selection back. For the actions below the wrapper keeps exceptions from travelling
    // through Qt's event loop.
    connect(TreeViewDecl, &QTreeWidget::currentItemChanged, this, &TFormDetailDsn::NoeudCourantChange);
    connect(ComboBoxTriSalarie, &QComboBox::currentIndexChanged, this,
            [this] { ExecuterAction([this] { TriChange(); }); });
    connect(XPBitBtnSalSuivant, &QPushButton::clicked, this, [this] { RechercherSalarie(true); });
    connect(XPBitBtnSalPrecedent, &QPushButton::clicked, this, [this] { RechercherSalarie(false); });
    connect(XPBitBtnSupprimer, &QPushButton::clicked, this,
            [this] { ExecuterAction([this] { SupprimerVersement(); }); });
    connect(XPBitBtnAjoutVersement, &QPushButton::clicked, this,
            [this] { ExecuterAction([this] { AjouterVersement(); }); });
    connect(XPBitBtnAjoutAT, &QPushButton::clicked, this,
            [this] { ExecuterAction([this] { AjouterArretTravail(); }); });
    connect(XPBitBtnImpSynthese, &QPushButton::clicked, this,
            [this] { ExecuterAction([this] { ImprimerSynthese(); }); });
    connect(XPBitBtnCdc, &QPushButton::clicked, this, [this] {
        ExecuterAction([this] { FonctionsDsn::AfficherCdcDsn(0, FDsn ? FDsn->Phase() : 0); });
    });
    connect(XPBitBtnControle, &QPushButton::clicked, this,
            [this] { ExecuterAction([this] { ChargerResultatCtrl(true); }); });
    connect(XPBitBtnFermer, &QPushButton::clicked, this, &QWidget::close);
    connect(XPBitBtnAide, &QPushButton::clicked, this, [this] { ExecuterAction([this] { AppelerAide(); }); });
    connect(XPBitBtnImpErreurs, &QPushButton::clicked, this,
            [this] { ExecuterAction([this] { ImprimerErreurs(); }); });
    connect(QELLiveGridResulat, &QAbstractItemView::doubleClicked, this,
            [this] { ExecuterAction([this] { DoubleClicResultat(); }); });
    connect(QELLiveGridResulat, &QAbstractItemView::clicked, this, [this](const QModelIndex &Index) {
        if (Index.column() == 3)
            ExecuterAction([this, Index] { ClicImageResultat(Index.row()); });
    });
    XPBitBtnGestionEtabSal->hide();
}

// The single list that layout, hiding, validation and the search for the visible frame go through.
// A frame missing from it would not be hidden when another is shown, nor validated when its node
// is left.
QList<TFrameDsn *> TFormDetailDsn::Frames() const
{
    return {FFrameEnt,
            FFrameEtab,
            FFrameSal,
            FFrameBordereauCotisations,
            FFrameContactDsn,
            FFrameFiscalDsn,
            FFrameDeclDestinataire,
            FFrameVersementOPS,
            FFrameOrganismeProtection,
            FFrameHonoraires,
            FFrameVersementDsn,
            FFrameContrat,
            FFrameArretTravail,
            FFrameGestionArretTravails,
            FFrameIndisponible};
}

// The image is the only key, and the three contract images share one frame. Null means the kind
// has no frame of its own, which ChangementNoeud turns into the placeholder.
TFrameDsn *TFormDetailDsn::FrameDuNoeud(int Image) const
{
    switch (Image) {
    case imgEntreprise:
        return FFrameEnt;
    case imgEtablissement:
        return FFrameEtab;
    case imgSalarie:
        return FFrameSal;
    case imgBordereau:
        return FFrameBordereauCotisations;
    case imgContacts:
        return FFrameContactDsn;
    case imgFiscal:
        return FFrameFiscalDsn;
    case imgDestinataires:
        return FFrameDeclDestinataire;
    case imgVersementsOps:
        return FFrameVersementOPS;
    case imgOrganismes:
        return FFrameOrganismeProtection;
    case imgHonoraires:
        return FFrameHonoraires;
    case imgVersement:
        return FFrameVersementDsn;
    case imgContrat:
    case imgContratTermine:
    case imgContratExclu:
        return FFrameContrat;
    case imgArret:
        return FFrameArretTravail;
    case imgListeArrets:
        return FFrameGestionArretTravails;
    default:
        return nullptr;
    }
}

// Boite, when set, answers in place of the dialog. Both ways return the code of the button chosen,
// which callers compare with mrYes, mrNo or mrCancel.
int TFormDetailDsn::Question(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons)
{
    if (Boite)
        return Boite(Texte, Type, Boutons);
    return QelMessageDlg::Afficher(Texte, Type, Boutons, 0, mrOk, this);
}

// Runs an action from the user interface and turns what it throws into a message. The action stops
// where it threw and nothing is undone here, so one that changes a flag such as SaveOnChangeTree
// has to restore it itself. Exceptions outside these two families pass through.
void TFormDetailDsn::ExecuterAction(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        Question(e.Message(), mtError, {mbOK});
    } catch (const std::exception &e) {
        Question(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
}

// Returns 3 when the user declines to open the declaration, the dialog's result when modal, and 0
// at once otherwise. The window keeps the plain pointers Cache and Dsn, so in the non-modal case
// both must outlive its use. The tree is not filled here but in showEvent.
int TFormDetailDsn::AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn, bool Modale)
{
    SaveOnChangeTree = true;
    FCache = Cache;
    FEstModale = Modale;
    if (!Dsn)
        throw Exception(u"La déclaration à afficher n'est pas renseignée !"_s);
    // The choice to compute payments is offered only for nature 01 declarations that are not
    // Anticipee(); even hidden, the box keeps a value that ChangementNoeud reads.
    CheckBoxCalculVersement->setVisible(Dsn->Nature() == u"01"_s && !Dsn->Anticipee());
    CheckBoxControleAuto->setVisible(true);
    {
        // Kept in the settings section of the window's name; the window itself never writes it.
        const QSignalBlocker bloqueur(ComboBoxTriSalarie);
        // Signals are blocked because a change of index runs TriChange, which would rebuild the
        // tree before FDsn is set. A stored value other than 1 falls back to the sort by code.
        const int tri = TRegistreIni(CleFenetres).ReadInteger(objectName(), u"TriSalarie"_s, 0);
        ComboBoxTriSalarie->setCurrentIndex(tri == 1 ? 1 : 0);
    }
    XPBitBtnGestionEtabSal->hide();
    if (!OuvertureAutorisee(Dsn))
        return 3;
    // Set only once opening is granted. It lets the first node change run the control if the
    // automatic box is checked; ChangementNoeud then clears it.
    Ouverture = true;
    FDsn = Dsn;
    QString titre = FonctionsDsn::LibelleDsn(*Cache, *Dsn);
    if (EstNature({nd01}))
        titre = Conversions::FormatDateTime(u"mmmm yyyy - "_s, Dsn->DateMois()) + titre;
    // Declarations of several dossiers may be open one after the other: the title says whose it is.
    const QString dossier = NomDossier();
    setWindowTitle(dossier.isEmpty() ? titre : dossier + u" - "_s + titre);
    if (Modale) {
        // Scales the current size: at a zoom of 1.25, 1200 by 700 becomes 1500 by 875.
        const double zoom = RecupererZoom();
        resize(qRound(width() * zoom), qRound(height() * zoom));
        return exec();
    }
    show();
    return 0;
}

// Joins the dossier code and the head office's name, as in "0012 - Siège". When one of them is
// empty the other stands alone, without the dash; when both are, the result is empty and the title
// goes without a prefix.
QString TFormDetailDsn::NomDossier() const
{
    TEntreprise *ent = FCache->Entreprise();
    const TEtablissement *siege = ent ? FCache->Etablissements()->Trouver(ent->EtablissementId()) : nullptr;
    const QString rs = siege ? siege->Rs().trimmed() : QString();
    const QString code = FCache->CodeDossierEnCours().trimmed();
    if (code.isEmpty() || rs.isEmpty())
        return code.isEmpty() ? rs : code;
    return code + u" - "_s + rs;
}

// Decides from the declaration's state whether to open it. States 15 and 40 open only if the user
// agrees, and the state is not touched. States 20 and 30 open whatever the answer: Yes puts the
// declaration back to 10, the state in which MettreAJourBoutons offers editing, No leaves it as it
// was.
bool TFormDetailDsn::OuvertureAutorisee(TDsnDossier *Dsn)
{
    const TMsgDlgButtons ouiNon{mbYes, mbNo};
    switch (Dsn->Etat()) {
    case 15:
        // Being generated: read-only at most, the state is left to the generation.
        return Question(
                   u"Cette déclaration est en cours de génération. Voulez-vous l'ouvrir en mode lecture seule ?"_s,
                   mtConfirmation, ouiNon) == mrYes;
    case 40:
        return Question(
                   u"Cette déclaration a déjà été acceptée. Voulez-vous l'ouvrir en mode lecture seule ?"_s,
                   mtConfirmation, ouiNon) == mrYes;
    case 20:
    case 30: {
        const QString texte = Dsn->Etat() == 20
                                  ? u"Cette déclaration a déjà été générée. Voulez-vous la modifier ?"_s
                                  : u"Cette déclaration a été refusée. Voulez-vous la modifier ?"_s;
        if (Question(texte, mtConfirmation, ouiNon) == mrYes) {
            Dsn->SetDateGen(0);
            Dsn->SetEtat(10);
            if (Dsn->EstModifie())
                FCache->Service()->SauverDsnDossier(*Dsn);
        }
        return true;
    }
    default:
        return true;
    }
}

bool TFormDetailDsn::EstNature(std::initializer_list<int> Natures) const
{
    if (!FDsn)
        return false;
    const int nature = FonctionsDsn::StringToNatureDsn(FDsn->Nature());
    return std::find(Natures.begin(), Natures.end(), nature) != Natures.end();
}

void TFormDetailDsn::showEvent(QShowEvent *Event)
{
    TFicheQel::showEvent(Event);
    if (FAffichee || !FDsn)
        return;
    // Set before loading, so that later shows of the same window do not rebuild the tree and lose
    // the selected node.
    FAffichee = true;
    ExecuterAction([this] {
        ChargerTreeView(nullptr, -1);
        // ChargerTreeView selects nothing when given -1, and its signal block has ended by now:
        // this selection is what loads the first frame and, if asked for, runs the opening
        // control.
        if (TreeViewDecl->topLevelItemCount() > 0)
            TreeViewDecl->setCurrentItem(TreeViewDecl->topLevelItem(0));
        CheckBoxCalculVersement->setChecked(true);
        RafraichirAideControle();
    });
}

void TFormDetailDsn::resizeEvent(QResizeEvent *Event)
{
    TFicheQel::resizeEvent(Event);
    // A wider window gives the tree what its labels still lack.
    if (isVisible())
        AjusterLargeurArbre();
}

// The control tool's version is only information: when the service fails to give it, the tip says
// Inconnue and the opening goes on.
void TFormDetailDsn::RafraichirAideControle()
{
    QString version;
    try {
        version = QString::number(FCache->Service()->VersionControleurDsn(FDsn->Phase()));
    } catch (const std::exception &) {
        version = u"Inconnue"_s;
    }
    XPBitBtnControle->setToolTip(u"Contrôler la déclaration\r\n"_s +
                                 Conversions::Format(u"Version de l'outil de contrôle : %s."_s, {version}));
}

// Gives -1, the value for no kind, when the node is null, so callers can pass currentItem()
// without testing it.
int TFormDetailDsn::ImageNoeud(const QTreeWidgetItem *Noeud)
{
    return Noeud ? Noeud->data(0, RoleImage).toInt() : -1;
}

// Undoes the quintptr storage of AjouterNoeud. The caller has to know from the image which type is
// behind the pointer; a node made without data gives null.
void *TFormDetailDsn::DonneeNoeud(const QTreeWidgetItem *Noeud)
{
    return Noeud ? reinterpret_cast<void *>(Noeud->data(0, RoleDonnee).value<quintptr>()) : nullptr;
}

QString TFormDetailDsn::TexteInterne(const QTreeWidgetItem *Noeud)
{
    return Noeud ? Noeud->data(0, RoleTexteInterne).toString() : QString();
}

// Adds a node under Parent, or at the top level when Parent is null. Interne is stored apart from
// the label shown. The node points at Donnee without owning it, so an entity must not be destroyed
// while a node still refers to it.
QTreeWidgetItem *TFormDetailDsn::AjouterNoeud(QTreeWidgetItem *Parent, const QString &Interne,
                                              const QString &Libelle, int Image, void *Donnee)
{
    auto *noeud = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(TreeViewDecl);
    noeud->setText(0, Libelle);
    // A label cut by a narrow tree reads whole in its tip.
    noeud->setToolTip(0, Libelle);
    noeud->setData(0, RoleTexteInterne, Interne);
    DefinirImage(noeud, Image);
    noeud->setData(0, RoleDonnee, QVariant::fromValue(reinterpret_cast<quintptr>(Donnee)));
    return noeud;
}

// The image role decides the frame, the buttons and the searches, while the icon is what the user
// sees; they are changed together so that both tell the same.
void TFormDetailDsn::DefinirImage(QTreeWidgetItem *Noeud, int Image)
{
    Noeud->setData(0, RoleImage, Image);
    Noeud->setIcon(0, ImagesDsn::Icone(Image));
}

// Walks the tree depth first, parents before children, which is the order on screen when all is
// expanded. The pointers hold until a node is deleted or the tree is refilled.
QList<QTreeWidgetItem *> TFormDetailDsn::NoeudsEnOrdre() const
{
    QList<QTreeWidgetItem *> noeuds;
    for (QTreeWidgetItemIterator it(TreeViewDecl); *it; ++it)
        noeuds.append(*it);
    return noeuds;
}

// Exclusion wins over the rest, then a contract without an end date counts as running. Only for a
// contract with an end date is the service asked, and if PresenceDsnFinContrat answers no the
// running image stays.
int TFormDetailDsn::ImageContrat(const TDeclarationContrat *Ct) const
{
    if (!Ct->Inclure())
        return imgContratExclu;
    if (DateSerial::IsZeroDate(Ct->DateFin()))
        return imgContrat;
    return FCache->Service()->PresenceDsnFinContrat(Ct->ContratId()) ? imgContratTermine : imgContrat;
}

// Rebuilds the whole tree, then selects the node the arguments describe: with Reselection, the one
// of that image holding the same entity; without it, the one of that image with no data and that
// label. An Image below zero selects nothing. The old nodes are destroyed, so callers must not
// keep an item pointer across this call.
void TFormDetailDsn::ChargerTreeView(const TEntiteId *Reselection, int Image, const QString &Libelle)
{
    // Emptying and filling would otherwise set off NoeudCourantChange, with its validation and
    // loading. The final setCurrentItem is silent too, so the caller has to load the frame, as
    // TriChange does.
    const QSignalBlocker bloqueur(TreeViewDecl);
    TreeViewDecl->clear();
    for (TFrameDsn *frame : Frames())
        frame->hide();
    const qint64 dsnId = FDsn->Id();
    const int nature = FonctionsDsn::StringToNatureDsn(FDsn->Nature());
    const int phase = FDsn->Phase();
    if (nature == nd04 || nature == nd05 || nature == nd07 || nature == nd08 ||
        (nature == nd01 && phase >= 3))
        AjouterNoeud(nullptr, u"Noeud contact"_s, u"Contacts chez le déclaré"_s, imgContacts, FDsn);

    TEntreprise *ent = FCache->Entreprise();
    auto *etabs = FCache->Etablissements();
    // A missing head office or establishment gives an empty label; the node is still added,
    // because the rest of the tree hangs from it.
    TEtablissement *siege = ent ? etabs->Trouver(ent->EtablissementId()) : nullptr;
    QTreeWidgetItem *noeudEnt =
        AjouterNoeud(nullptr, u"Noeud entreprise"_s, siege ? siege->Rs() : QString(), imgEntreprise, ent);
    TEtablissement *etab = etabs->Trouver(FDsn->EtablissementId());
    QTreeWidgetItem *noeudEtab = AjouterNoeud(
        noeudEnt, u"Noeud etablissement"_s, etab ? etab->LibAffichage() : QString(), imgEtablissement, etab);
    if (phase > 2 && nature == nd01) {
        AjouterNoeud(noeudEtab, u"Noeud fiscal"_s, u"Données fiscales"_s, imgFiscal, nullptr);
        AjouterNoeud(noeudEtab, u"Noeud declarations destinataires"_s, u"Destinataire Néant"_s,
                     imgDestinataires, nullptr);
        AjouterNoeud(noeudEtab, u"Noeud honoraires"_s, u"Honoraires"_s, imgHonoraires, nullptr);
    }
    if (nature == nd01) {
        auto *caisses = FCache->GetDeclarationsCaisses(dsnId);
        for (TDeclarationContratCaisse *dcc : *FCache->GetDeclarationsContratsCaisses(dsnId)) {
            // The node stands for the link between contract and fund but takes its label and type
            // from the fund declaration; links to other fund types, or to a fund not found, get no
            // node.
            TDeclarationCaisse *dc = caisses->Trouver(dcc->DeclarationCaisseId());
            if (dc && dc->TypeCaisse() == TCaisse::tcUrssaf)
                AjouterNoeud(noeudEtab, u"Noeud URSAFF"_s, dc->Libelle(), imgBordereau, dcc);
        }
    }
    AjouterNoeud(noeudEtab, u"Noeud OPS"_s, u"Organismes de protection"_s, imgOrganismes, nullptr);
    if (nature == nd01)
        AjouterNoeud(noeudEtab, u"Noeud Versements OPS"_s, u"Versements OPS"_s, imgVersementsOps, nullptr);

    auto *salaries = FCache->GetDeclarationsSalaries(dsnId);
    // Sorts the list obtained from the cache in place, not a copy. Index 1 is the sort by name,
    // otherwise the code decides.
    if (ComboBoxTriSalarie->currentIndex() == 1)
        salaries->Sort([](const TDeclarationSalarie *A, const TDeclarationSalarie *B) {
            return NomTri(A).compare(NomTri(B));
        });
    else
        salaries->Sort([](const TDeclarationSalarie *A, const TDeclarationSalarie *B) {
            return A->Code().compare(B->Code());
        });
    auto *contrats = FCache->GetDeclarationsContrats(dsnId);
    auto *versements = FCache->GetVersements(dsnId);
    auto *arrets = FCache->GetDeclarationsArrets(dsnId);
    const bool avecVersements = nature == nd01 || nature == nd02 || nature == nd06 || nature == nd07;
    for (TDeclarationSalarie *sal : *salaries) {
        QTreeWidgetItem *noeudSal =
            AjouterNoeud(noeudEtab, u"Noeud Sal"_s, sal->LibAffichage(), imgSalarie, sal);
        QList<TDeclarationContrat *> siens;
        for (TDeclarationContrat *ct : *contrats)
            if (ct->SalarieId() == sal->SalarieId())
                siens.append(ct);
        std::stable_sort(siens.begin(), siens.end(), ContratAvant);
        for (TDeclarationContrat *ct : siens) {
            QTreeWidgetItem *noeudCt =
                AjouterNoeud(noeudSal, u"Noeud Ct"_s, ct->LibAffichage(), ImageContrat(ct), ct);
            if (avecVersements)
                for (TVersement *vers : *versements)
                    if (vers->ContratId() == ct->ContratId())
                        AjouterNoeud(noeudCt, u"Noeud vers"_s, vers->LibAffichage(), imgVersement, vers);
        }
        if (nature == nd04 || nature == nd05) {
            // These natures show one stoppage: the employee's own or, failing that, the first of
            // the declaration. With an empty list the node is still added, with null data.
            TDeclarationArretTravail *at = arrets->Trouver(
                [sal](TDeclarationArretTravail *A) { return A->SalarieId() == sal->SalarieId(); });
            if (!at && !arrets->IsEmpty())
                at = arrets->Items(0);
            AjouterNoeud(noeudSal, u"Noeud decl"_s, u"Arrêt de travail"_s, imgArret, at);
        } else if (nature == nd01 || nature == nd07) {
            // Here a single node stands for all the employee's stoppages and its data is the
            // employee, not a stoppage; AjouterArretTravail and the callback in ChangementNoeud
            // count on that. Three stoppages read as "Arrêts de travail (3)", none gives no node.
            const int n = arrets->Compter(
                [sal](TDeclarationArretTravail *A) { return A->SalarieId() == sal->SalarieId(); });
            if (n > 0)
                AjouterNoeud(noeudSal, u"Noeud arrets"_s,
                             Conversions::Format(u"Arrêts de travail (%d)"_s, {n}), imgListeArrets, sal);
        }
    }
    TreeViewDecl->expandAll();
    AjusterLargeurArbre();

    if (Image < 0)
        return;
    for (QTreeWidgetItem *noeud : NoeudsEnOrdre()) {
        if (ImageNoeud(noeud) != Image)
            continue;
        const TEntiteId *donnee = Entite(DonneeNoeud(noeud));
        if (Reselection ? MemeEntite(donnee, Reselection) : (!donnee && noeud->text(0) == Libelle)) {
            TreeViewDecl->setCurrentItem(noeud);
            return;
        }
    }
}

// Gives the width the widest label needs, counting for each node its indentation and the
// delegate's size hint. With an indentation of 20 and a decorated root, a payment sits at level 5,
// under enterprise, establishment, employee and contract: a hint of 150 there needs 100 + 150 =
// 250.
int TFormDetailDsn::LargeurLibelles() const
{
    QStyleOptionViewItem option;
    option.initFrom(TreeViewDecl);
    option.font = TreeViewDecl->font();
    option.decorationSize = TreeViewDecl->iconSize();
    option.widget = TreeViewDecl;
    const QAbstractItemModel *modele = TreeViewDecl->model();
    const int retrait = TreeViewDecl->indentation();
    int largeur = 0;
    // Every node, shown or not: the view's own measure only looks at the rows in sight.
    const std::function<void(const QModelIndex &, int)> parcourir = [&](const QModelIndex &Parent,
                                                                        int Niveau) {
        for (int r = 0; r < modele->rowCount(Parent); ++r) {
            const QModelIndex i = modele->index(r, 0, Parent);
            largeur =
                std::max(largeur, retrait * Niveau +
                                      TreeViewDecl->itemDelegateForIndex(i)->sizeHint(option, i).width());
            parcourir(i, Niveau + 1);
        }
    };
    parcourir({}, TreeViewDecl->rootIsDecorated() ? 1 : 0);
    return largeur;
}

// Widens the tree to fit its labels, up to two fifths of the splitter, and never narrows it. From
// 280 and 820 the limit is 1100 * 2 / 5 = 440: a need of 350 gives 350 and 750, a need of 500
// gives 440 and 660, a need of 200 changes nothing.
void TFormDetailDsn::AjusterLargeurArbre()
{
    const QList<int> tailles = SplitterCorps->sizes();
    if (tailles.size() != 2 || tailles[0] + tailles[1] <= 0)
        return;
    const int total = tailles[0] + tailles[1];
    // The panel around the labels: the tree's frame and its vertical scroll bar, always counted so
    // that a longer list does not cut them again.
    const int voulu = LargeurLibelles() + 2 * TreeViewDecl->frameWidth() +
                      TreeViewDecl->verticalScrollBar()->sizeHint().width();
    const int arbre = std::max(tailles[0], std::min(voulu, total * 2 / 5));
    if (arbre != tailles[0])
        SplitterCorps->setSizes({arbre, total - arbre});
}

// Called once the selection has already moved. The frame being left is validated before the new
// node is loaded, unless SaveOnChangeTree is off because its content is being dropped or was just
// validated. On a refusal the selection is put back.
void TFormDetailDsn::NoeudCourantChange(QTreeWidgetItem *Courant, QTreeWidgetItem *Precedent)
{
    if (FRetourNoeud)
        return;
    if (Precedent && SaveOnChangeTree) {
        try {
            ValiderFrames();
        } catch (const Exception &e) {
            // The node stays selected and its frame keeps what was typed.
            FRetourNoeud = true;
            // This emits the signal again; FRetourNoeud makes that inner call return at once, or
            // the refused frame would be validated again.
            TreeViewDecl->setCurrentItem(Precedent);
            FRetourNoeud = false;
            Question(e.Message(), mtError, {mbOK});
            return;
        }
    }
    ChangementNoeud(Courant);
}

// Shows what belongs to a node without validating the frame left, which is the caller's part. It
// picks the frame, hides the others, loads it from the node's entity, refreshes the control
// results, then sets the buttons. A null node hides all the frames.
void TFormDetailDsn::ChangementNoeud(QTreeWidgetItem *Noeud)
{
    PanelFrame->hide();
    if (!Noeud) {
        for (TFrameDsn *frame : Frames())
            frame->hide();
        MettreAJourBoutons();
        return;
    }
    const int image = ImageNoeud(Noeud);
    void *donnee = DonneeNoeud(Noeud);
    TFrameDsn *aMontrer = FrameDuNoeud(image);
    if (image == imgSalarie && !donnee)
        aMontrer = nullptr;
    else if (!aMontrer && ((image != imgArret && image != imgListeArrets) || donnee))
        aMontrer = FFrameIndisponible;
    for (TFrameDsn *frame : Frames())
        if (frame != aMontrer)
            frame->hide();
    const bool calcul = CheckBoxCalculVersement->isChecked();
    // The choice is made by frame because each ChargerFrame takes its own arguments. The casts
    // rest on AjouterNoeud having stored, for each image, the entity type that frame expects. If
    // loading throws, show() and NoterSaisieEnregistree() are skipped, and the code after this
    // block still runs.
    ExecuterAction([&] {
        if (aMontrer == FFrameSal)
            FFrameSal->ChargerFrame(FCache, FDsn, static_cast<TDeclarationSalarie *>(donnee));
        else if (aMontrer == FFrameEnt)
            FFrameEnt->ChargerFrame(FCache, FDsn, static_cast<TEntreprise *>(donnee));
        else if (aMontrer == FFrameEtab)
            FFrameEtab->ChargerFrame(FCache, FDsn, static_cast<TEtablissement *>(donnee), false, calcul);
        else if (aMontrer == FFrameBordereauCotisations)
            FFrameBordereauCotisations->ChargerFrame(FCache, static_cast<TDeclarationContratCaisse *>(donnee),
                                                     FDsn, calcul);
        else if (aMontrer == FFrameContactDsn)
            FFrameContactDsn->ChargerFrame(FCache, FDsn);
        else if (aMontrer == FFrameFiscalDsn)
            FFrameFiscalDsn->ChargerFrame(FCache, FDsn);
        else if (aMontrer == FFrameDeclDestinataire)
            FFrameDeclDestinataire->ChargerFrame(FCache, FDsn);
        else if (aMontrer == FFrameVersementOPS)
            FFrameVersementOPS->ChargerFrame(FCache, FDsn);
        else if (aMontrer == FFrameOrganismeProtection)
            FFrameOrganismeProtection->ChargerFrame(FCache, FDsn, calcul);
        else if (aMontrer == FFrameHonoraires)
            FFrameHonoraires->ChargerFrame(FCache, FDsn);
        else if (aMontrer == FFrameArretTravail)
            FFrameArretTravail->ChargerFrame(FCache, static_cast<TDeclarationArretTravail *>(donnee), FDsn);
        else if (aMontrer == FFrameGestionArretTravails)
            FFrameGestionArretTravails->ChargerFrame(
                FCache, static_cast<TDeclarationSalarie *>(donnee), FDsn,
                [this, donnee](TDeclarationArretTravail &, bool Ajout) {
                    // The list's node counts the employee's stoppages; without any it goes, once the
                    // frame's action is over.
                    QMetaObject::invokeMethod(
                        this,
                        [this, donnee, Ajout] {
                            // The call is queued, so the selection may have moved meanwhile: the
                            // node is touched only if it is still the current list node of that
                            // employee. With this window as context, Qt drops the call if the
                            // window is gone.
                            QTreeWidgetItem *n = TreeViewDecl->currentItem();
                            if (!n || ImageNoeud(n) != imgListeArrets || DonneeNoeud(n) != donnee)
                                return;
                            const auto *sal = static_cast<TDeclarationSalarie *>(donnee);
                            const int nb = FCache->GetDeclarationsArrets(FDsn->Id())
                                               ->Compter([sal](TDeclarationArretTravail *A) {
                                                   return A->SalarieId() == sal->SalarieId();
                                               });
                            // After an addition the node stays whatever the count; otherwise it
                            // goes when the last stoppage does. Going from 3 to 2 only rewrites
                            // the label as "Arrêts de travail (2)".
                            if (nb > 0 || Ajout) {
                                n->setText(0, Conversions::Format(u"Arrêts de travail (%d)"_s, {nb}));
                                return;
                            }
                            // The list being left is empty, so its validation is turned off for
                            // this move. The selection goes to the employee first, since deleting
                            // the current item would leave the tree to choose another.
                            SaveOnChangeTree = false;
                            TreeViewDecl->setCurrentItem(n->parent());
                            SaveOnChangeTree = true;
                            delete n;
                        },
                        Qt::QueuedConnection);
                });
        else if (aMontrer == FFrameContrat)
            FFrameContrat->ChargerFrame(FCache, FDsn, static_cast<TDeclarationContrat *>(donnee),
                                        [this](bool Exclu) { ChangementExclusion(Exclu); });
        else if (aMontrer == FFrameVersementDsn)
            FFrameVersementDsn->ChargerFrame(FCache, static_cast<TVersement *>(donnee), FDsn, calcul);
        else if (aMontrer == FFrameIndisponible)
            FFrameIndisponible->ChargerFrame(FCache, FDsn, Noeud->text(0));
        if (aMontrer) {
            aMontrer->show();
            // What is on screen now becomes the reference for the question about pending input in
            // reject(), so it is noted after loading, not before.
            aMontrer->NoterSaisieEnregistree();
        }
    });
    // In its own ExecuterAction, so the results are refreshed even if the frame failed to load.
    // The control itself is asked for only at the first node after opening, with the automatic box
    // checked.
    ExecuterAction([this] { ChargerResultatCtrl(Ouverture && CheckBoxControleAuto->isChecked()); });
    Ouverture = false;
    PanelFrame->show();
    MettreAJourBoutons();
}

// Stores the input of the visible frame; ChangementNoeud shows at most one, so the loop acts on
// one at most. Exceptions are left to the caller, and the input is noted as stored only after
// Valider() has succeeded.
void TFormDetailDsn::ValiderFrames()
{
    for (TFrameDsn *frame : Frames()) {
        if (!Affiche(frame))
            continue;
        // Clears the marks the control results left.
        frame->ReinitialiserCouleurs();
        frame->Valider();
        frame->NoterSaisieEnregistree();
    }
}

TFrameDsn *TFormDetailDsn::FrameVisible() const
{
    for (TFrameDsn *frame : Frames())
        if (Affiche(frame))
            return frame;
    return nullptr;
}

// Shows each button according to the current node, the declaration's nature and its state. Editing
// needs state 10: a declaration in state 40 loses the add and delete buttons and Contrôler, while
// Synthèse depends on nature 01 alone. To be called again when the node or its image changes.
void TFormDetailDsn::MettreAJourBoutons()
{
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    const int image = ImageNoeud(noeud);
    void *donnee = DonneeNoeud(noeud);
    const bool editable = FDsn && FDsn->Etat() == 10;
    const bool natureVersements = EstNature({nd01, nd02, nd07});
    const bool versement = image == imgVersement && donnee;
    // The casts on donnee come last in their conditions, once the image has established the type
    // and donnee is known not to be null. A payment whose OrigineProd() is true is not offered for
    // deletion.
    XPBitBtnSupprimer->setVisible(editable && versement && natureVersements &&
                                  !static_cast<TVersement *>(donnee)->OrigineProd());
    XPBitBtnSupprimer->setToolTip(u"Supprimer un versement"_s);
    XPBitBtnImpSynthese->setVisible(EstNature({nd01}));
    QELMenuSeparateurApresImp->setVisible(EstNature({nd01}));
    const bool contrat = EstNoeudContrat(image) && donnee;
    XPBitBtnAjoutVersement->setVisible(contrat && natureVersements && editable &&
                                       static_cast<TDeclarationContrat *>(donnee)->Inclure());
    XPBitBtnAjoutAT->setVisible(image == imgSalarie && donnee && EstNature({nd01}) && editable);
    XPBitBtnControle->setVisible(editable);
}

// Adds a payment to the selected contract and moves to it. Payments are numbered across all the
// employee's contracts: with 1 and 2 on one contract and 3 on another, the new one gets 4; with
// none yet, it gets 1.
void TFormDetailDsn::AjouterVersement()
{
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    const int image = ImageNoeud(noeud);
    auto *ct = static_cast<TDeclarationContrat *>(DonneeNoeud(noeud));
    if (!ct || !EstNoeudContrat(image))
        return;
    // Validated first: if the contract's frame refuses, the exception ends the action before
    // anything is added.
    ValiderFrames();
    const qint64 dsnId = FDsn->Id();
    QSet<qint64> contratsDuSalarie;
    for (TDeclarationContrat *autre : *FCache->GetDeclarationsContrats(dsnId))
        if (autre->SalarieId() == ct->SalarieId())
            contratsDuSalarie.insert(autre->ContratId());
    auto *versements = FCache->GetVersements(dsnId);
    int numero = 0;
    for (TVersement *vers : *versements)
        if (contratsDuSalarie.contains(vers->ContratId()))
            numero = std::max(numero, vers->Numero());
    auto vers = std::make_unique<TVersement>();
    vers->SetId(0);
    vers->SetContratId(ct->ContratId());
    vers->SetDsnId(dsnId);
    vers->SetNumero(numero + 1);
    // The service comes before the cache and the tree, so a failure there leaves neither a list
    // entry nor a node.
    FCache->Service()->AjouterVersement(*vers);
    // Taken before the move, which leaves vers empty; the node needs the address of the payment
    // now held by the list.
    TVersement *ajoute = vers.get();
    versements->Add(std::move(vers));
    QTreeWidgetItem *noeudVers =
        AjouterNoeud(noeud, u"Noeud versement"_s, ajoute->LibAffichage(), imgVersement, ajoute);
    TreeViewDecl->setCurrentItem(noeudVers);
}

// Deletes the selected payment after a confirmation. The order matters: leave the payment's node,
// delete the payment in the service, then remove the node, and last the cache entry that vers
// points to. If the service fails, the node and the entry are both still there.
void TFormDetailDsn::SupprimerVersement()
{
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    auto *vers = static_cast<TVersement *>(DonneeNoeud(noeud));
    if (ImageNoeud(noeud) != imgVersement || !vers)
        return;
    if (Question(u"Voulez-vous supprimer ce versement, ainsi que les éléments qui lui sont liés ?"_s,
                 mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // The payment's frame is not validated: its payment is going.
    SaveOnChangeTree = false;
    try {
        TreeViewDecl->setCurrentItem(noeud->parent());
        FCache->Service()->SupprimerVersement(*vers);
        delete noeud;
        FCache->GetVersements(FDsn->Id())->Remove(vers);
    } catch (...) {
        // Left off, the flag would stop later node changes from storing input, so it is restored
        // before the error goes on to ExecuterAction.
        SaveOnChangeTree = true;
        throw;
    }
    SaveOnChangeTree = true;
}

void TFormDetailDsn::AjouterArretTravail()
{
    // Stoppages belong to an employee: the employee's node or its list node.
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    const int image = ImageNoeud(noeud);
    if (!noeud || !DonneeNoeud(noeud) || (image != imgSalarie && image != imgListeArrets))
        return;
    // The list node is reused if the employee has one: the current node itself, or else a child of
    // the employee's node. Otherwise it is created with the employee as its data, as
    // ChargerTreeView does.
    QTreeWidgetItem *cible = nullptr;
    if (image == imgListeArrets)
        cible = noeud;
    for (int i = 0; !cible && i < noeud->childCount(); ++i)
        if (ImageNoeud(noeud->child(i)) == imgListeArrets && DonneeNoeud(noeud->child(i)))
            cible = noeud->child(i);
    if (!cible)
        cible = AjouterNoeud(noeud, u"Noeud arret travail"_s, u"Arrêts de travail (1)"_s, imgListeArrets,
                             DonneeNoeud(noeud));
    // When cible is already current no signal is sent, and its frame is loaded already; otherwise
    // this loads the stoppages' frame that AjouterAccident() works on.
    TreeViewDecl->setCurrentItem(cible);
    // Selecting the node validated the frame left; a refusal keeps that node and adds nothing.
    if (TreeViewDecl->currentItem() == cible)
        FFrameGestionArretTravails->AjouterAccident();
}

void TFormDetailDsn::ImprimerSynthese()
{
    // Pending input is stored first, so the summary takes in what was just typed; a refusal ends
    // the action here.
    ValiderFrames();
    if (!FFenetreSynthese) {
        FFenetreSynthese = new TFormEditionSyntheseDsn(this);
        FFenetreSynthese->AfficherEditions =
            [this](const QList<TFormEditionSyntheseDsn::TEdition> &Editions) {
                // A handler for the whole list takes precedence; failing that, each report goes to
                // the handler for single files if there is one, or else to the preview, which
                // deletes its file on closing.
                if (AfficherEditionsFichiers) {
                    QList<QPair<QString, QString>> liste;
                    for (const TFormEditionSyntheseDsn::TEdition &e : Editions)
                        liste.append({e.Nom, e.Fichier});
                    AfficherEditionsFichiers(liste);
                    return;
                }
                for (const TFormEditionSyntheseDsn::TEdition &e : Editions)
                    if (AfficherEditionFichier)
                        AfficherEditionFichier(e.Nom, e.Fichier);
                    else
                        ApercuEdition::Afficher(e.Nom, e.Fichier, FFenetreSynthese);
            };
    }
    if (SurFenetreSynthese) {
        FFenetreSynthese->Ouvrir(FCache, FDsn, {}, ComboBoxTriSalarie->currentIndex() == 1);
        SurFenetreSynthese(*FFenetreSynthese);
        return;
    }
    FFenetreSynthese->AfficherFeuille(FCache, FDsn, {}, ComboBoxTriSalarie->currentIndex() == 1);
}

void TFormDetailDsn::AppelerAide()
{
    const QString dossier = QCoreApplication::applicationDirPath() + u"/Aide/DSN/"_s;
    // The reference file is loaded as long as none is, so a failed attempt is made again at the
    // next call. Only a file that cannot be opened is passed over; other exceptions go up to
    // ExecuterAction.
    if (TAideEnLigne::GetFichierReferenceCount() == 0) {
        try {
            TAideEnLigne::ChargerFichierReference(dossier);
        } catch (const EFOpenError &) {
            // Said below in the user's words, rather than as the file system's error.
        }
    }
    if (!TAideEnLigne::AideDisponible()) {
        Question(u"L'aide de la déclaration n'est pas installée sur ce poste : son index « QELAide.cor » "
                 "est absent du dossier d'aide du programme (Aide/DSN)."_s,
                 mtInformation, {mbOK});
        return;
    }
    // The help topic is asked for by the window's object name, so the name set in the constructor
    // has to match the help's.
    TAideEnLigne::AppelAide(objectName());
}

void TFormDetailDsn::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier) {
        ExecuterAction([this] { AppelerAide(); });
        return;
    }
    TFicheQel::keyPressEvent(Event);
}

// Rebuilds the tree in the new order and comes back to the same node. Input is validated first; if
// it is refused, the exception leaves the tree as it was.
void TFormDetailDsn::TriChange()
{
    ValiderFrames();
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    if (!noeud) {
        ChargerTreeView(nullptr, -1);
        if (TreeViewDecl->topLevelItemCount() > 0)
            TreeViewDecl->setCurrentItem(TreeViewDecl->topLevelItem(0));
        return;
    }
    // Noted before the rebuild, which destroys noeud. A node with an entity is found again by it,
    // one without by its label, such as "Données fiscales".
    const TEntiteId *donnee = Entite(DonneeNoeud(noeud));
    const int image = ImageNoeud(noeud);
    const QString libelle = noeud->text(0);
    // The frame shown was just validated; the rebuilt node loads it again.
    SaveOnChangeTree = false;
    try {
        ChargerTreeView(donnee, image, libelle);
        // ChargerTreeView selects with signals blocked, so the frame is loaded by hand; a null
        // current item just leaves the frames hidden.
        ChangementNoeud(TreeViewDecl->currentItem());
    } catch (...) {
        SaveOnChangeTree = true;
        throw;
    }
    SaveOnChangeTree = true;
}

// Goes from the current node, itself excluded, to the nearest employee above or below whose label
// contains the text, whatever the case. It does not wrap around: when nothing is found the
// selection stays. An empty text is contained in every label, so the buttons then step from one
// employee to the next.
void TFormDetailDsn::RechercherSalarie(bool Suivant)
{
    QTreeWidgetItem *courant = TreeViewDecl->currentItem();
    if (!courant)
        return;
    const QString cherche = EditRechercheSal->text().toUpper();
    const QList<QTreeWidgetItem *> noeuds = NoeudsEnOrdre();
    const int depart = noeuds.indexOf(courant);
    const int pas = Suivant ? 1 : -1;
    for (int i = depart + pas; i >= 0 && i < noeuds.size(); i += pas) {
        QTreeWidgetItem *noeud = noeuds.at(i);
        if (ImageNoeud(noeud) == imgSalarie && noeud->text(0).toUpper().contains(cherche)) {
            TreeViewDecl->setCurrentItem(noeud);
            return;
        }
    }
}

// Handles the keys of the search box: Down and Up search in their direction, Enter repeats the
// last one. After Up, the Tag property is -1 and Enter goes on upwards; any other key puts it back
// to 0, so Enter searches downwards again. The box's tip serves as memory of the last text
// searched.
bool TFormDetailDsn::eventFilter(QObject *Objet, QEvent *Event)
{
    if (Objet == EditRechercheSal && Event->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent *>(Event)->key();
        if (touche != Qt::Key_Return && touche != Qt::Key_Enter && touche != Qt::Key_Down &&
            touche != Qt::Key_Up) {
            EditRechercheSal->setProperty("Tag", 0);
            return TFicheQel::eventFilter(Objet, Event);
        }
        if (EditRechercheSal->text() != EditRechercheSal->toolTip()) {
            // A new text: the search starts again from the top.
            EditRechercheSal->setToolTip(EditRechercheSal->text());
            if (TreeViewDecl->topLevelItemCount() > 0)
                TreeViewDecl->setCurrentItem(TreeViewDecl->topLevelItem(0));
        }
        bool suivant = touche == Qt::Key_Down;
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter)
            suivant = EditRechercheSal->property("Tag").toInt() != -1;
        EditRechercheSal->setProperty("Tag", suivant ? 0 : -1);
        RechercherSalarie(suivant);
        // Selecting a node loads a frame, which may take the focus; it is given back so that Enter
        // can be pressed again.
        EditRechercheSal->setFocus();
        return true;
    }
    return TFicheQel::eventFilter(Objet, Event);
}

// Shows in the tree what is being typed, without touching the payment. The label is built again
// from the stored values each time, then its date and number are replaced: a stored "Versement du
// 31/12/2026 (1)" with 2 typed as the number ends in "(2)". Starting from the node's own text
// would no longer find the stored values after the first keystroke.
void TFormDetailDsn::LibelleVersementChange(const QString &DateTexte, const QString &NumeroTexte)
{
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    auto *vers = static_cast<TVersement *>(DonneeNoeud(noeud));
    if (ImageNoeud(noeud) != imgVersement || !vers)
        return;
    QString libelle = vers->LibAffichage();
    libelle.replace(Conversions::DateToStr(vers->Date()), DateTexte);
    libelle.replace(u"("_s + QString::number(vers->Numero()) + u")"_s, u"("_s + NumeroTexte + u")"_s);
    if (noeud->text(0) != libelle) {
        noeud->setText(0, libelle);
        noeud->setToolTip(0, libelle);
    }
}

// Called by the contract's frame when the exclusion changes. The rest of the window reads the
// contract's state from the node's image, so it is replaced on the spot, without rebuilding the
// tree. The buttons follow because adding a payment requires an included contract.
void TFormDetailDsn::ChangementExclusion(bool Exclu)
{
    QTreeWidgetItem *noeud = TreeViewDecl->currentItem();
    const int image = ImageNoeud(noeud);
    auto *ct = static_cast<TDeclarationContrat *>(DonneeNoeud(noeud));
    if (!ct || !EstNoeudContrat(image))
        return;
    DefinirImage(noeud, Exclu ? imgContratExclu
                              : (DateSerial::IsZeroDate(ct->DateFin()) ? imgContrat : imgContratTermine));
    TreeViewDecl->expandAll();
    MettreAJourBoutons();
}

void TFormDetailDsn::reject()
{
    // Every way of closing comes here (the close button, the title bar, Escape). What was typed and not
    // stored yet is the user's to keep or drop, asked rather than written in silence; kept, the shown
    // frame is validated and a refusal keeps the window open.
    TFrameDsn *frame = FrameVisible();
    if (frame && frame->SaisieEnAttente()) {
        const int reponse = Question(u"Des modifications saisies ne sont pas encore enregistrées dans la "
                                     "déclaration.\nVoulez-vous les enregistrer avant de fermer ?"_s,
                                     mtConfirmation, {mbYes, mbNo, mbCancel});
        if (reponse == mrCancel)
            return;
        // Answering No goes round ValiderFrames(), so the typed input is dropped; with nothing
        // pending, no question is asked and the frame is still validated below.
        if (reponse == mrNo) {
            TFicheQel::reject();
            return;
        }
    }
    try {
        ValiderFrames();
    } catch (const Exception &e) {
        Question(e.Message(), mtError, {mbOK});
        return;
    }
    TFicheQel::reject();
}
