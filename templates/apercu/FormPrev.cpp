#include "templates/apercu/FormPrev.h"
#include "ui/richtext/EditeurRTFEtendu.h"

#include "base/Exception.h"
#include "base/QELChemin.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "base/RegistreIni.h"
#include "platform/report/Canvas.h"
#include "platform/report/Peripheriques.h"
#include "templates/Destinations.h"
#include "templates/apercu/Preview.h"
#include "templates/apercu/Tampons.h"
#include "ui/buttons/QELProgressBar.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/wait/FeuilleProgression.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The engine's progress bar over the monitor's bar.
class TBarreMoniteur : public TBarreProgression
{
public:
    explicit TBarreMoniteur(TQELProgressBar *Barre)
        : FBarre(Barre)
    {}
    void SetVisible(bool Visible) override { FBarre->setVisible(Visible); }
    int Max() const override { return FBarre->Max(); }
    void SetMax(int Valeur) override { FBarre->SetMax(Valeur); }
    int Position() const override { return FBarre->Position(); }
    void SetPosition(int Valeur) override { FBarre->SetPosition(Valeur); }
    void StepUp() override { FBarre->StepUp(); }

private:
    TQELProgressBar *FBarre;
};

using BarrePrevisualisation::Bouton;

// A document or page number: 4 characters, digits and ".".
QLineEdit *EditNombre(QWidget *Parent, const QString &Nom)
{
    QLineEdit *edit = BarrePrevisualisation::EditNombre(Parent, Nom);
    edit->setText(u"1"_s);
    edit->setMaxLength(4);
    edit->setFixedWidth(48);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
    return edit;
}

// Each thumbnail cell drawn as a card: the document's first page and its number and page count.
class TDessinVignette : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Peintre, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const bool document = Index.data(Qt::DisplayRole).isValid();
        const QPalette &palette = Option.widget ? Option.widget->palette() : Option.palette;
        DessinerVignette(*Peintre, Option.rect, document && (Option.state & QStyle::State_Selected),
                         Index.data(Qt::UserRole).value<QImage>(), Index.data(Qt::DisplayRole).toString(),
                         palette.color(QPalette::Active, QPalette::Highlight), palette.color(QPalette::Base));
    }
};

} // namespace

void DessinerVignette(QPainter &Peintre, const QRect &Cellule, bool Selectionnee, const QImage &Vignette,
                      const QString &Texte, const QColor &CouleurSelection, const QColor &CouleurGrille)
{
    Peintre.save();
    Peintre.setRenderHint(QPainter::Antialiasing);
    Peintre.setPen(Qt::NoPen);
    Peintre.setBrush(Selectionnee ? CouleurSelection : CouleurGrille);
    Peintre.drawRoundedRect(QRectF(Cellule), 4, 4);
    Peintre.setRenderHint(QPainter::Antialiasing, false);
    if (!Vignette.isNull()) {
        // A landscape page sits lower, so that both kinds of page share the middle of the cell.
        const int descente = Vignette.width() > Vignette.height() ? Vignette.height() / 2 : 0;
        Peintre.drawImage(Cellule.left() + 3, Cellule.top() + 3 + descente, Vignette);
    }
    if (!Texte.isEmpty()) {
        QFont police = Peintre.font();
        police.setPointSize(7);
        Peintre.setFont(police);
        Peintre.setPen(Selectionnee ? QColor(Qt::white) : QColor(128, 128, 128));
        const QRect bande(Cellule.left() + 8, Cellule.bottom() + 1 - 17, Cellule.width() - 16, 16);
        Peintre.drawText(bande, Qt::AlignCenter, Texte);
    }
    Peintre.restore();
}

TFormPrev::TFormPrev(QWidget *Parent)
    : TFicheMacro(Parent)
{
    setObjectName(u"FormPrev"_s);
    setWindowTitle(u"Prévisualisation"_s);
    try {
        FFormChoixEtats = std::make_unique<TFormChoixEtats>();
    } catch (const std::exception &e) {
        throw EQELException(
            u"Erreur lors de l'initialisation de l'imprimante (%1) !"_s.arg(QString::fromUtf8(e.what())));
    }
    FFormChoixEtats->SurChoisirTampon = [this](QString &Code) { return ChoisirTampon(Code, this); };
    FProgression = std::make_unique<TFeuilleProgression>();
    FProgression->SetBoutonAnnuler(true);
    CreerComposants();
    FBarre = std::make_unique<TBarreMoniteur>(FQelProgressBar);
    SetSurAppelGED(nullptr);
    setMinimumSize(670, 420);
}

TFormPrev::~TFormPrev()
{
    LibererEtats();
    const QString dossier = QELChemin::GetCheminTemp();
    if (!dossier.isEmpty()) {
        QDir exportPdf(dossier + u"/ExportPDF"_s);
        for (const QString &f : exportPdf.entryList(QDir::Files))
            exportPdf.remove(f);
    }
}

void TFormPrev::CreerComposants()
{
    auto *principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);

    FPanelCommande = new QWidget(this);
    FPanelCommande->setObjectName(u"PanelCommande"_s);
    auto *commande = new QVBoxLayout(FPanelCommande);
    commande->setContentsMargins(2, 2, 2, 2);
    auto *barres = new QHBoxLayout;
    auto *impression = new QToolBar(FPanelCommande);
    impression->setObjectName(u"ToolBarImpression"_s);
    QToolButton *ajuster = Bouton(impression, u"ToolButtonAjuster"_s, u"Ajustement"_s, u"Ajustement"_s);
    auto *menuAjuster = new QMenu(ajuster);
    menuAjuster->addAction(u"&Automatique"_s, this, [this] { SetZoom(-1); });
    menuAjuster->addSeparator();
    menuAjuster->addAction(u"&Minimum"_s, this, [this] { SetZoom(150); });
    menuAjuster->addAction(u"&Maximum"_s, this, [this] { SetZoom(200); });
    ajuster->setMenu(menuAjuster);
    ajuster->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ajuster, &QToolButton::clicked, this, [this] { SetZoom(-1); });
    QToolButton *zoom = Bouton(impression, u"ToolButtonZoom"_s, u"Zoom"_s, u"Zoom"_s);
    auto *menuZoom = new QMenu(zoom);
    menuZoom->addAction(u"Zoom a&vant"_s, this, &TFormPrev::ZoomAvant);
    menuZoom->addAction(u"Zoom a&rrière"_s, this, &TFormPrev::ZoomArriere);
    zoom->setMenu(menuZoom);
    zoom->setPopupMode(QToolButton::MenuButtonPopup);
    connect(zoom, &QToolButton::clicked, this, &TFormPrev::ZoomAvant);
    FToolButtonImprimer = Bouton(impression, u"ToolButtonImprimer"_s, u"Imprimer"_s, u"Imprimer (Ctrl+P)"_s);
    connect(FToolButtonImprimer, &QToolButton::clicked, this,
            [this] { Proteger([this] { BoutonImprimer(); }); });
    connect(Bouton(impression, u"ToolButtonFermer"_s, u"Fermer"_s, u"Fermer"_s), &QToolButton::clicked, this,
            &QWidget::close);
    barres->addWidget(impression);

    auto *edition = new QToolBar(FPanelCommande);
    edition->setObjectName(u"ToolBarEdition"_s);
    FToolButtonInteraction =
        Bouton(edition, u"ToolButtonInteraction"_s, u"Interaction"_s, u"Interaction (F2)"_s);
    FToolButtonCommentaires =
        Bouton(edition, u"ToolButtonCommentaires"_s, u"Commentaire"_s, u"Commentaires (F3)"_s);
    // Enabled by the document shown.
    FToolButtonInteraction->setEnabled(false);
    FToolButtonCommentaires->setEnabled(false);
    connect(FToolButtonInteraction, &QToolButton::clicked, this,
            [this] { Proteger([this] { Interaction(); }); });
    connect(FToolButtonCommentaires, &QToolButton::clicked, this,
            [this] { Proteger([this] { EditionCommentaire(); }); });
    FToolButtonTampon = Bouton(edition, u"ToolButtonTampon"_s, u"Filigranes"_s, u"Filigranes"_s);
    auto *menuTampon = new QMenu(FToolButtonTampon);
    menuTampon->addAction(u"Filigrane..."_s, this, [this] { Proteger([this] { PoserFiligrane(); }); });
    menuTampon->addAction(u"Retirer filigranes"_s, this,
                          [this] { Proteger([this] { RetirerFiligranes(); }); });
    menuTampon->addSeparator();
    menuTampon->addAction(u"Paramétrage..."_s, this,
                          [this] { Proteger([this] { ParametrerTampons(this); }); });
    FToolButtonTampon->setMenu(menuTampon);
    FToolButtonTampon->setPopupMode(QToolButton::MenuButtonPopup);
    connect(FToolButtonTampon, &QToolButton::clicked, this,
            [this] { Proteger([this] { PoserFiligrane(); }); });
    barres->addWidget(edition);

    auto *deplacement = new QToolBar(FPanelCommande);
    deplacement->setObjectName(u"ToolBarDeplacement"_s);
    connect(Bouton(deplacement, u"ToolButtonPremier"_s, u"|<"_s, u"Premier (Shift + F7)"_s),
            &QToolButton::clicked, this, [this] { Proteger([this] { Premier(); }); });
    connect(Bouton(deplacement, u"ToolButtonPrecedent"_s, u"<"_s, u"Précédent (F7)"_s), &QToolButton::clicked,
            this, [this] { Proteger([this] { Precedent(); }); });
    connect(Bouton(deplacement, u"ToolButtonSuivant"_s, u">"_s, u"Suivant (F8)"_s), &QToolButton::clicked,
            this, [this] { Proteger([this] { Suivant(); }); });
    connect(Bouton(deplacement, u"ToolButtonDernier"_s, u">|"_s, u"Dernier (Shift + F8)"_s),
            &QToolButton::clicked, this, [this] { Proteger([this] { Dernier(); }); });
    barres->addWidget(deplacement);
    barres->addStretch(1);
    commande->addLayout(barres);

    auto *selecteur = new QHBoxLayout;
    FQelProgressBar = new TQELProgressBar(FPanelCommande);
    FQelProgressBar->setObjectName(u"QelProgressBar"_s);
    FQelProgressBar->setFixedWidth(140);
    FQelProgressBar->setVisible(false);
    selecteur->addWidget(FQelProgressBar);
    selecteur->addWidget(new QLabel(u"Document"_s, FPanelCommande));
    FEditNbDoc = EditNombre(FPanelCommande, u"EditNbDoc"_s);
    selecteur->addWidget(FEditNbDoc);
    FStaticTextNbDoc = new QLabel(u"/ 0"_s, FPanelCommande);
    FStaticTextNbDoc->setObjectName(u"StaticTextNbDoc"_s);
    selecteur->addWidget(FStaticTextNbDoc);
    selecteur->addWidget(new QLabel(u"-"_s, FPanelCommande));
    FEditPage = EditNombre(FPanelCommande, u"EditPage"_s);
    selecteur->addWidget(FEditPage);
    FStaticTextNbPages = new QLabel(u"0"_s, FPanelCommande);
    FStaticTextNbPages->setObjectName(u"StaticTextNbPages"_s);
    selecteur->addWidget(new QLabel(u"/"_s, FPanelCommande));
    selecteur->addWidget(FStaticTextNbPages);
    selecteur->addWidget(new QLabel(u"Modèle"_s, FPanelCommande));
    FComboBoxDoc = new QComboBox(FPanelCommande);
    FComboBoxDoc->setObjectName(u"ComboBoxDoc"_s);
    FComboBoxDoc->setMaxVisibleItems(16);
    FComboBoxDoc->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FComboBoxDoc->setMinimumContentsLength(20);
    selecteur->addWidget(FComboBoxDoc, 1);
    FCheckBoxConserver = new QCheckBox(u"Imprimer"_s, FPanelCommande);
    FCheckBoxConserver->setObjectName(u"CheckBoxConserver"_s);
    selecteur->addWidget(FCheckBoxConserver);
    commande->addLayout(selecteur);
    principal->addWidget(FPanelCommande);

    FPanelAvance = new QWidget(this);
    FPanelAvance->setObjectName(u"PanelAvance"_s);
    auto *avance = new QHBoxLayout(FPanelAvance);
    avance->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 8; ++i) {
        FBitBtn[i] = new QPushButton(FPanelAvance);
        FBitBtn[i]->setObjectName(u"BitBtn%1"_s.arg(i + 1));
        FBitBtn[i]->setVisible(false);
        avance->addWidget(FBitBtn[i]);
    }
    avance->addStretch(1);
    FPanelAvance->setVisible(false);
    principal->addWidget(FPanelAvance);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(u"Splitter"_s);
    FPanelGauche = new QWidget(FSplitter);
    FPanelGauche->setObjectName(u"PanelGauche"_s);
    auto *gauche = new QVBoxLayout(FPanelGauche);
    gauche->setContentsMargins(0, 0, 0, 0);
    FDrawGridEtiquette = new QTableWidget(FPanelGauche);
    FDrawGridEtiquette->setObjectName(u"DrawGridEtiquette"_s);
    FDrawGridEtiquette->horizontalHeader()->hide();
    FDrawGridEtiquette->verticalHeader()->hide();
    FDrawGridEtiquette->horizontalHeader()->setDefaultSectionSize(111);
    FDrawGridEtiquette->verticalHeader()->setDefaultSectionSize(168);
    FDrawGridEtiquette->setShowGrid(false);
    FDrawGridEtiquette->setItemDelegate(new TDessinVignette(FDrawGridEtiquette));
    FDrawGridEtiquette->setSelectionMode(QAbstractItemView::SingleSelection);
    FDrawGridEtiquette->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FDrawGridEtiquette->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copier = new QAction(u"Copier page en cours..."_s, FDrawGridEtiquette);
    connect(copier, &QAction::triggered, this, [] { Peripheriques::Apercu().CopierPageDansClipBoard(); });
    FDrawGridEtiquette->addAction(copier);
    gauche->addWidget(FDrawGridEtiquette);
    FPanelGauche->resize(170, FPanelGauche->height());
    FPanelGauche->setMinimumWidth(31);
    connect(FDrawGridEtiquette, &QTableWidget::cellClicked, this, [this](int Ligne, int Colonne) {
        const int index = Colonne + Ligne * std::max(1, FColonnesVignettes);
        if (index < FListeImpressionMQT.Count())
            Proteger([&] {
                FEditPage->setText(u"1"_s);
                AfficherEtat(index, false);
            });
    });

    auto *centre = new QWidget(FSplitter);
    auto *disposition = new QVBoxLayout(centre);
    disposition->setContentsMargins(0, 0, 0, 0);
    FPanelDernierEtat = new QWidget(centre);
    FPanelDernierEtat->setObjectName(u"PanelDernierEtat"_s);
    auto *dernier = new QHBoxLayout(FPanelDernierEtat);
    dernier->addWidget(new QLabel(u"Revenir à la page :"_s, FPanelDernierEtat));
    auto *lien = new QPushButton(FPanelDernierEtat);
    lien->setFlat(true);
    FLabelNomDerEtat = new QLabel(lien);
    dernier->addWidget(lien);
    dernier->addStretch(1);
    connect(lien, &QPushButton::clicked, this,
            [this] { Proteger([this] { AfficherEtat(IndexEtatParDefaut(), true); }); });
    FPanelDernierEtat->setVisible(false);
    disposition->addWidget(FPanelDernierEtat);
    FPreview = new TPreview(Peripheriques::Apercu(), centre);
    FPreview->setBackgroundRole(QPalette::Dark);
    SetCouleurDeFond(FCouleurDeFond);
    FPreview->OnMouseDown = [this](QMouseEvent *Event) {
        if (Event->button() == Qt::LeftButton)
            ZoomAvant();
        else if (Event->button() == Qt::RightButton)
            ZoomArriere();
    };
    disposition->addWidget(FPreview, 1);
    FSplitter->addWidget(FPanelGauche);
    FSplitter->addWidget(centre);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({170, 800});
    principal->addWidget(FSplitter, 1);

    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(u"StatusBar"_s);
    principal->addWidget(FStatusBar);
    FPreview->SetZoom(150);

    for (QLineEdit *edit : {FEditNbDoc, FEditPage})
        edit->installEventFilter(this);
    connect(FEditPage, &QLineEdit::editingFinished, this, [this] { Proteger([this] { PageEditee(); }); });
    connect(FEditNbDoc, &QLineEdit::editingFinished, this, [this] { Proteger([this] { DocEdite(); }); });
    connect(FComboBoxDoc, &QComboBox::activated, this, [this](int Index) {
        Proteger([&] {
            FEditPage->setText(u"1"_s);
            AfficherEtat(Index, false);
        });
    });
    connect(FCheckBoxConserver, &QCheckBox::clicked, this, [this](bool Coche) {
        if (FNumeroEtat < FListeImpressionMQT.Count() &&
            FListeImpressionMQT.LImprimerEtat(FNumeroEtat) != Coche) {
            FListeImpressionMQT.EImprimerEtat(FNumeroEtat, Coche);
            if (SurSelectionEtat)
                SurSelectionEtat(this, FNumeroEtat);
        }
    });
    resize(1000, 720);
}

void TFormPrev::Proteger(const std::function<void()> &Action)
{
    ErreurProgramme::Proteger(this, Action);
}

// --- options

void TFormPrev::SetChoixDesEtats(bool Valeur)
{
    ChoixAutoImpression = Valeur ? TChoixUtilImpression{} : TChoixUtilImpression{cuiImprimer};
}

int TFormPrev::Zoom() const
{
    return FPreview->Zoom();
}

void TFormPrev::SetZoom(int Valeur)
{
    if (Valeur == -1)
        FPreview->ZoomToWidth();
    else
        FPreview->SetZoom(Valeur);
}

bool TFormPrev::PaginerSelection() const
{
    return FFormChoixEtats->PaginerSelection();
}

void TFormPrev::SetAutoriserFiligrane(bool Valeur)
{
    FAutoriserFiligrane = Valeur;
    FFormChoixEtats->SetAutoriserTampons(Valeur);
}

void TFormPrev::SetSurAppelGED(TSurAppelGED Valeur)
{
    FSurAppelGED = std::move(Valeur);
    const bool actif = static_cast<bool>(FSurAppelGED);
    FFormChoixEtats->CaseGed()->setEnabled(actif);
    if (!actif)
        FFormChoixEtats->CaseGed()->setChecked(false);
    FFormChoixEtats->RadioGedAuto()->setEnabled(actif);
    FFormChoixEtats->RadioGedManuel()->setEnabled(actif);
}

QPushButton *TFormPrev::BitBtnAvance(int Index) const
{
    return Index >= 1 && Index <= 8 ? FBitBtn[Index - 1] : nullptr;
}

TImpressionMQT *TFormPrev::EtatCourant() const
{
    return FNumeroEtat >= 0 && FNumeroEtat < FListeImpressionMQT.Count()
               ? FListeImpressionMQT.LElements(FNumeroEtat).IMQT
               : nullptr;
}

QString TFormPrev::FichierTemporaire(const QString &Nom) const
{
    const QString dossier = QELChemin::GetCheminTemp();
    if (dossier.isEmpty())
        throw EInOutError(u"Dossier temporaire inaccessible"_s);
    return dossier + u'/' + Nom;
}

// --- loading

void TFormPrev::LibererEtats()
{
    FListeImpressionMQT.ToutSupprimer(true);
}

void TFormPrev::ViderListeEtats()
{
    LibererEtats();
    ListeEtats.clear();
    NomEtats.clear();
    FNumeroEtat = 0;
}

bool TFormPrev::ChargerLesEtats()
{
    LibererEtats();
    if (NomEtats.size() != ListeEtats.size())
        NomEtats = ListeEtats;
    bool annule = false;
    if (AfficherProgression) {
        FTexteOrgProgression = u"Chargement des états..."_s;
        FProgression->SetAnnuler(false);
        FProgression->SetTexte(FTexteOrgProgression);
        FProgression->SetValeurMaxi(static_cast<int>(ListeEtats.size()));
        std::exception_ptr erreur;
        FProgression->SurIncrementationValeur = [&](TFeuilleProgression *P) {
            try {
                ChargerEtat();
            } catch (...) {
                erreur = std::current_exception();
                P->SetAnnuler(true);
            }
        };
        FProgression->Executer();
        FProgression->SurIncrementationValeur = nullptr;
        if (erreur)
            std::rethrow_exception(erreur);
        annule = FProgression->Annuler();
    } else {
        for (qsizetype i = 0; i < ListeEtats.size(); ++i)
            ChargerEtat();
    }
    if (annule)
        return false;
    if (RetirerIQRVide)
        RetirerEtatsVides();
    if (FListeImpressionMQT.Count() == 0)
        return false;
    FFormChoixEtats->RemplirCheckListBox(NomEtats);
    if (SurApresChargement)
        SurApresChargement(this);
    return true;
}

void TFormPrev::ChargerEtat()
{
    auto *imqt = new TImpressionMQT(nullptr);
    FListeImpressionMQT.Ajouter(imqt, true, true);
    FNumeroEtat = FListeImpressionMQT.Count() - 1;
    imqt->DestImp = TDestinationImpression::diPrevu;
    imqt->GestionSpool = false;
    imqt->BarreDeProgression = FBarre.get();
    const QString entree = ListeEtats.value(FNumeroEtat);
    const qsizetype pv = entree.indexOf(u';');
    const QString fichier = pv < 0 ? entree : entree.left(pv);
    const QString reste = pv < 0 ? QString() : entree.mid(pv + 1);
    imqt->SetFichierSource(fichier);
    if (!FichierStyleGlobal.isEmpty())
        imqt->FichierStyle = FichierStyleGlobal;
    const QString nom = QFileInfo(fichier).fileName();
    const QString temporaire = QELChemin::GetCheminTemp();
    imqt->FichierDestination = temporaire + u'/' + QString::number(FNumeroEtat) + u'-' +
                               nom.left(nom.indexOf(u'.') < 0 ? nom.size() : nom.indexOf(u'.'));
    imqt->SurEvaluerDynas = [this](TCChampDynamique *C) {
        if (SurEvaluerDynas)
            SurEvaluerDynas(this, C);
    };
    imqt->SurEvaluerCommentaires = imqt->SurEvaluerDynas;
    imqt->SurRefsNonTrouvees = [this](const QString &V) {
        return SurRefsNonTrouvees ? SurRefsNonTrouvees(V) : 0.0;
    };
    if (SurAvantChargementEtat)
        SurAvantChargementEtat(this);
    imqt->Charger();
    if (!reste.isEmpty()) {
        const qsizetype pv2 = reste.indexOf(u';');
        imqt->ModifierAccesBDD(pv2 < 0 ? reste : reste.left(pv2), pv2 < 0 ? QString() : reste.mid(pv2 + 1));
    }
    if (SurApresChargementEtat)
        SurApresChargementEtat(this);
    imqt->InitialiserSourceDeDonnees();
    FNumeroEtat = 0;
}

void TFormPrev::RetirerEtatsVides()
{
    for (int i = FListeImpressionMQT.Count() - 1; i >= 0; --i) {
        TImpressionMQT *imqt = FListeImpressionMQT.LElements(i).IMQT;
        if (imqt->FormatEtat() == TFormatEtat::feQuickRep && imqt->EtatVide()) {
            NomEtats.removeAt(i);
            ListeEtats.removeAt(i);
            FListeImpressionMQT.Supprimer(i, true);
        }
    }
}

// --- showing

QString TFormPrev::TitreImpression() const
{
    return TitreEtat.trimmed().isEmpty() ? QApplication::applicationName() : TitreEtat;
}

void TFormPrev::SynchroniserNavigation()
{
    FEditNbDoc->setText(QString::number(FNumeroEtat + 1));
    {
        const QSignalBlocker blocage(FComboBoxDoc);
        FComboBoxDoc->setCurrentIndex(FNumeroEtat);
    }
    if (FPaginationEffectuee) {
        const QSignalBlocker blocage(FDrawGridEtiquette);
        const int colonnes = std::max(1, FColonnesVignettes);
        FDrawGridEtiquette->setCurrentCell(FNumeroEtat / colonnes, FNumeroEtat % colonnes);
    }
}

void TFormPrev::AjusterPanneauAvance()
{
    bool visible = false;
    for (QPushButton *b : FBitBtn)
        visible = visible || !b->isHidden();
    FPanelAvance->setVisible(visible);
}

bool TFormPrev::AfficherEtat(int Idx, bool Forcer)
{
    if (FNumeroEtat > 0 && FNumeroEtat < FListeImpressionMQT.Count() && !EtatCourant()->Termine())
        return false;
    if (!Forcer && Idx == FNumeroEtat)
        return true;
    if (Idx < 0 || Idx >= FListeImpressionMQT.Count())
        return false;
    FNumeroEtat = Idx;
    TImpressionMQT &imqt = *EtatCourant();
    const TDestinationImpression destination = imqt.DestImp;
    const bool apercu = destination == TDestinationImpression::diPrevu;
    if (apercu) {
        SynchroniserNavigation();
        FCheckBoxConserver->setChecked(FListeImpressionMQT.LImprimerEtat(Idx));
        const TFormatEtat format = imqt.FormatEtat();
        FToolButtonTampon->setEnabled((format == TFormatEtat::feMQT || format == TFormatEtat::fePDF) &&
                                      FAutoriserFiligrane);
        ActiverBoutonsEdition(imqt);
        FStatusBar->showMessage(u"Chargement en cours..."_s);
    }
    if (imqt.GestionAutoPagination)
        imqt.NbPagesAvant = NumeroPage(FNumeroEtat) - 1;
    if (SurAvantImprimerEtat)
        SurAvantImprimerEtat(this);
    if (apercu)
        AjusterPanneauAvance();
    if (destination == TDestinationImpression::diImprimante || destination == TDestinationImpression::diPDF) {
        const TFormatEtat format = imqt.FormatEtatImpression();
        const TOrientationPage orientation =
            imqt.Header.Orientation == 1 ? TOrientationPage::Paysage : TOrientationPage::Portrait;
        if (format == TFormatEtat::feMQT || format == TFormatEtat::fePDF ||
            format == TFormatEtat::feQuickRep) {
            if (Peripheriques::ImpressionEnCours(destination)) {
                if (Peripheriques::OrientationImpression(destination) == orientation) {
                    Peripheriques::NouvellePageImpression(destination);
                } else if (destination == TDestinationImpression::diPDF) {
                    Peripheriques::PDF().Orientation = orientation;
                    Peripheriques::NouvellePageImpression(destination);
                } else {
                    Peripheriques::TerminerImpression(destination);
                    Peripheriques::DebuterImpression(destination, orientation,
                                                     TitreImpression() + u" (changement d'orientation)"_s);
                }
            } else {
                Peripheriques::DebuterImpression(destination, orientation, TitreImpression());
            }
        } else if (destination == TDestinationImpression::diImprimante &&
                   Peripheriques::ImpressionEnCours(destination)) {
            Peripheriques::TerminerImpression(destination);
        }
        if (destination == TDestinationImpression::diPDF && FListeImpressionMQT.Count() > 1)
            Peripheriques::PDF().CreerSignet(NomEtats.value(Idx));
    }
    imqt.Imprimer();
    if (apercu) {
        const TFormatEtat format = imqt.FormatEtat();
        FStatusBar->showMessage(format == TFormatEtat::feWord ||
                                        (format == TFormatEtat::feExcel && imqt.FichierExcelEnPdf.isEmpty())
                                    ? u"ATTENTION : seule la première page du document est visible en "
                                      u"prévisualisation"_s
                                    : QString());
    }
    if (SurApresImprimerEtat)
        SurApresImprimerEtat(this);
    if (apercu) {
        FPreview->SetPageNumber(1);
        FPreview->Rafraichir();
    }
    FStaticTextNbPages->setText(QString::number(imqt.NbPagesReel));
    FPanelDernierEtat->setVisible(false);
    return true;
}

void TFormPrev::AfficherModal()
{
    FPreview->SetPageNumber(1);
    FEditPage->setText(u"1"_s);
    exec();
}

void TFormPrev::Previsualiser(bool Modal)
{
    EstEnRevision = false;
    Peripheriques::Apercu().OnPreview = [this, Modal] {
        if (Modal) {
            AfficherModal();
        } else {
            FPreview->SetPageNumber(1);
            FEditPage->setText(u"1"_s);
            show();
        }
    };
    FComboBoxDoc->clear();
    FComboBoxDoc->addItems(NomEtats);
    FComboBoxDoc->setCurrentIndex(0);
    FStaticTextNbDoc->setText(u"/ %1"_s.arg(FListeImpressionMQT.Count()));
    FFormChoixEtats->SetPaginerSelection(false);
    AfficherEtat(0, true);
    if (ModeInteraction) {
        InteractionSeule();
        return;
    }
    if (!Peripheriques::Apercu().Preview())
        QelMessageDlg::Afficher(u"Aucun écran de prévisualisation n'a été défini !"_s, mtError, {mbOK}, 0,
                                mrOk, this);
}

void TFormPrev::Afficher()
{
    AfficherModal();
}

void TFormPrev::RafraichirApercu()
{
    AjusterPanneauAvance();
    if (TImpressionMQT *imqt = EtatCourant())
        imqt->Imprimer();
    FPreview->SetPageNumber(1);
    FPreview->Rafraichir();
    FEditPage->setText(u"1"_s);
}

void TFormPrev::RafraichirEtats()
{
    hide();
    struct TMontrer
    {
        TFormPrev *F;
        ~TMontrer() { F->show(); }
    } montrer{this};
    FComboBoxDoc->clear();
    FComboBoxDoc->addItems(NomEtats);
    FFormChoixEtats->SetPaginerSelection(false);
    ChargerLesEtats();
    CalculerEtats();
    RafraichirApercu();
    FStaticTextNbDoc->setText(u"/ %1"_s.arg(FListeImpressionMQT.Count()));
    AfficherEtat(0, true);
}

void TFormPrev::CalculerEtats()
{
    for (int i = 0; i < FListeImpressionMQT.Count(); ++i)
        AfficherEtat(i, true);
}

TResultatImpression TFormPrev::Paginer(bool AvecProgression)
{
    for (int i = 0; i < FListeImpressionMQT.Count(); ++i)
        FFormChoixEtats->SetEtatCoche(i, true);
    const TResultatImpression resultat = ImprimerEtats(TDestinationImpression::diNeant, AvecProgression);
    if (SurApresPagination)
        SurApresPagination(this);
    FPaginationEffectuee = true;
    AjusterVignettes(true);
    return resultat;
}

int TFormPrev::NbPages(int NumeroDoc)
{
    if (NumeroDoc < NumPremierEtatPagine)
        return 0;
    return FListeImpressionMQT.LElements(NumeroDoc).IMQT->NbPages;
}

int TFormPrev::NumeroPage(int Idx)
{
    if (Idx < 0 || Idx >= FListeImpressionMQT.Count())
        throw EMoteurImpression(TCodeErreur::ceNumEtatIncorrect, QString::number(Idx));
    if (NbPages(Idx) == 0)
        return 0;
    TImpressionMQT *imqt = FListeImpressionMQT.LElements(Idx).IMQT;
    if (!imqt->GestionAutoPagination)
        return imqt->NbPagesAvant + 1;
    if (!FListeImpressionMQT.LImprimerEtat(Idx) || Idx < NumPremierEtatPagine)
        return 0;
    int page = 1;
    for (int d = 0; d < Idx; ++d)
        if (!PaginerSelection() || FListeImpressionMQT.LImprimerEtat(d))
            page += NbPages(d);
    return page;
}

int TFormPrev::IndexEtatParDefaut() const
{
    if (NomEtatParDefaut.isEmpty())
        return 0;
    for (qsizetype i = 0; i < NomEtats.size(); ++i)
        if (NomEtats.at(i).compare(NomEtatParDefaut, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return 0;
}

void TFormPrev::AjusterVignettes(bool Forcer)
{
    const QSignalBlocker blocage(FDrawGridEtiquette);
    const int colonnes = NbColonnesVignettes(FDrawGridEtiquette->viewport()->width());
    if (!Forcer && colonnes == FColonnesVignettes)
        return;
    FColonnesVignettes = colonnes;
    const int n = FListeImpressionMQT.Count();
    const int lignes = n / colonnes + (n % colonnes ? 1 : 0);
    FDrawGridEtiquette->clear();
    FDrawGridEtiquette->setColumnCount(colonnes);
    FDrawGridEtiquette->setRowCount(lignes);
    for (int i = 0; i < n; ++i) {
        TImpressionMQT *imqt = FListeImpressionMQT.LElements(i).IMQT;
        auto *cellule = new QTableWidgetItem(u"%1 - %2 page(s)"_s.arg(i + 1).arg(imqt->NbPagesReel));
        cellule->setData(Qt::UserRole, imqt->BitMapEtiquette());
        FDrawGridEtiquette->setItem(i / colonnes, i % colonnes, cellule);
    }
    FDrawGridEtiquette->setCurrentCell(FNumeroEtat / colonnes, FNumeroEtat % colonnes);
}

void TFormPrev::SetCouleurDeFond(TColor Valeur)
{
    FCouleurDeFond = Valeur;
    QPalette palette = FPreview->palette();
    palette.setColor(QPalette::Dark, CouleursPage::VersQColor(Valeur));
    FPreview->setPalette(palette);
    FPreview->update();
}

void TFormPrev::RestaurerPlace()
{
    const TRegistreIni reg(RacineBaseRegistre.isEmpty() ? TRegistreIni::CleFenetres : RacineBaseRegistre);
    const QString section = objectName();
    const int largeur = reg.ReadInteger(section, u"Width"_s, 0);
    const int hauteur = reg.ReadInteger(section, u"Height"_s, 0);
    if (largeur > 0 && hauteur > 0)
        setGeometry(reg.ReadInteger(section, u"Left"_s, geometry().x()),
                    reg.ReadInteger(section, u"Top"_s, geometry().y()), std::max(largeur, minimumWidth()),
                    std::max(hauteur, minimumHeight()));
    if (reg.ReadInteger(section, u"WindowState"_s, 0) == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormPrev::SauverPlace()
{
    if (windowState() & Qt::WindowMinimized)
        return;
    try {
        TRegistreIni reg(RacineBaseRegistre.isEmpty() ? TRegistreIni::CleFenetres : RacineBaseRegistre);
        const QString section = objectName();
        const bool maximisee = windowState() & Qt::WindowMaximized;
        // A maximised window keeps the place it had before.
        // The inside's place, as setGeometry takes it back.
        if (!maximisee) {
            const QRect place = geometry();
            reg.WriteInteger(section, u"Left"_s, place.x());
            reg.WriteInteger(section, u"Top"_s, place.y());
            reg.WriteInteger(section, u"Width"_s, place.width());
            reg.WriteInteger(section, u"Height"_s, place.height());
        }
        reg.WriteInteger(section, u"WindowState"_s, maximisee ? 2 : 0);
    } catch (const Exception &e) {
        // A place that cannot be kept is no reason to keep the window open.
        QELLog::Signaler(e.Message());
    }
}

void TFormPrev::RelevePlace()
{
    if (FFormMultiEcrans.Valorise && isVisible() &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        const QRect place = geometry();
        FFormMultiEcrans.Left = place.x();
        FFormMultiEcrans.Top = place.y();
        FFormMultiEcrans.Width = place.width();
        FFormMultiEcrans.Height = place.height();
    }
}

void TFormPrev::hideEvent(QHideEvent *Event)
{
    if (!Event->spontaneous())
        SauverPlace();
    TFicheMacro::hideEvent(Event);
}

void TFormPrev::changeEvent(QEvent *Event)
{
    TFicheMacro::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && FFormMultiEcrans.Valorise &&
        !(windowState() & Qt::WindowMaximized))
        setGeometry(FFormMultiEcrans.Left, FFormMultiEcrans.Top, FFormMultiEcrans.Width,
                    FFormMultiEcrans.Height);
}

void TFormPrev::moveEvent(QMoveEvent *Event)
{
    TFicheMacro::moveEvent(Event);
    RelevePlace();
}

void TFormPrev::resizeEvent(QResizeEvent *Event)
{
    TFicheMacro::resizeEvent(Event);
    RelevePlace();
}

void TFormPrev::DoShow()
{
    RestaurerPlace();
    AjusterPanneauAvance();
    FPanelGauche->setVisible(FPaginationEffectuee);
    if (FPaginationEffectuee)
        AjusterVignettes(true);
    FLabelNomDerEtat->setText(NomEtatParDefaut);
    if (PositionnementAutomatique)
        AfficherEtat(IndexEtatParDefaut(), true);
    else
        FPanelDernierEtat->setVisible(IndexEtatParDefaut() != 0);
    FQelProgressBar->SetMax(0);
    TFicheMacro::DoShow();
    // Once the form has its size at this screen's density: whole on the screen the user works on.
    FFormMultiEcrans = TQelMultiEcrans::PlacerSurEcranUtilisateur(this);
}

// --- navigation

void TFormPrev::AllerPage(int Page)
{
    FPreview->SetPageNumber(Page);
    FEditPage->setText(QString::number(FPreview->PageNumber()));
}

void TFormPrev::Premier()
{
    AfficherEtat(0, false);
    AllerPage(1);
}

void TFormPrev::Precedent()
{
    if (FPreview->PageNumber() >= 2) {
        AllerPage(FPreview->PageNumber() - 1);
    } else if (FNumeroEtat > 0 && AfficherEtat(FNumeroEtat - 1, false)) {
        AllerPage(Peripheriques::Apercu().PageCount());
    }
}

void TFormPrev::Suivant()
{
    if (FPreview->PageNumber() < Peripheriques::Apercu().PageCount()) {
        AllerPage(FPreview->PageNumber() + 1);
    } else if (FNumeroEtat + 1 < FListeImpressionMQT.Count() && AfficherEtat(FNumeroEtat + 1, false)) {
        AllerPage(1);
    }
}

void TFormPrev::Dernier()
{
    if (FListeImpressionMQT.Count() > 0)
        AfficherEtat(FListeImpressionMQT.Count() - 1, false);
    AllerPage(Peripheriques::Apercu().PageCount());
}

void TFormPrev::PageEditee()
{
    bool ok = false;
    int page = FEditPage->text().toInt(&ok);
    if (!ok) {
        FEditPage->setText(u"1"_s);
        QelMessageDlg::Afficher(u"Entier incorrect !"_s, mtWarning, {mbOK}, 0, mrOk, this);
        page = 1;
    }
    const int dernier = EtatCourant() ? EtatCourant()->NbPagesReel : 1;
    if (page > dernier)
        page = dernier;
    if (page <= 0)
        page = 1;
    AllerPage(page);
}

void TFormPrev::DocEdite()
{
    const QString texte = FEditNbDoc->text().trimmed();
    if (texte.isEmpty()) {
        FEditNbDoc->setText(QString::number(FNumeroEtat + 1));
        return;
    }
    bool ok = false;
    const int numero = texte.toInt(&ok);
    if (!ok)
        throw EConvertError(u"'%1' n'est pas une valeur entière correcte"_s.arg(texte));
    if (numero >= 1 && numero <= FListeImpressionMQT.Count()) {
        FEditPage->setText(u"1"_s);
        AfficherEtat(numero - 1, false);
    }
}

void TFormPrev::ZoomAvant()
{
    if (FPreview->Zoom() < 200)
        FPreview->SetZoom(FPreview->Zoom() + 5);
}

void TFormPrev::ZoomArriere()
{
    FPreview->SetZoom(FPreview->Zoom() - 5);
}

void TFormPrev::keyPressEvent(QKeyEvent *Event)
{
    const bool shift = Event->modifiers() & Qt::ShiftModifier;
    QScrollBar *v = FPreview->verticalScrollBar();
    QScrollBar *h = FPreview->horizontalScrollBar();
    auto proteger = [this](const std::function<void()> &A) { Proteger(A); };
    switch (Event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_PageUp:
        v->setValue(v->value() - 4 * v->singleStep());
        return;
    case Qt::Key_PageDown:
        v->setValue(v->value() + 4 * v->singleStep());
        return;
    case Qt::Key_Home:
        v->setValue(v->minimum());
        return;
    case Qt::Key_End:
        v->setValue(v->maximum());
        return;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return;
    case Qt::Key_P:
        if (Event->modifiers() & Qt::ControlModifier) {
            if (FToolButtonImprimer->isEnabled())
                proteger([this] { BoutonImprimer(); });
            return;
        }
        break;
    case Qt::Key_Plus:
        ZoomAvant();
        return;
    case Qt::Key_Minus:
        ZoomArriere();
        return;
    case Qt::Key_F2:
        if (FToolButtonInteraction->isEnabled())
            proteger([this] { Interaction(); });
        return;
    case Qt::Key_F3:
        if (FToolButtonCommentaires->isEnabled())
            proteger([this] { EditionCommentaire(); });
        return;
    case Qt::Key_F7:
        proteger([&] { shift ? Premier() : Precedent(); });
        return;
    case Qt::Key_F8:
        proteger([&] { shift ? Dernier() : Suivant(); });
        return;
    default:
        break;
    }
    TFicheMacro::keyPressEvent(Event);
}

void TFormPrev::wheelEvent(QWheelEvent *Event)
{
    QScrollBar *v = FPreview->verticalScrollBar();
    v->setValue(v->value() - Event->angleDelta().y());
    Event->accept();
}

void TFormPrev::BoutonImprimer()
{
    if (FListeImpressionMQT.Count() == 0)
        throw EMoteurImpression(TCodeErreur::ceRienAImprimer, QString());
    if (ChoixDesEtats() || FListeImpressionMQT.NbSelectionnes() > 0) {
        bool continuer = true;
        if (SurClickBoutonImprimer)
            SurClickBoutonImprimer(this, continuer);
        if (!continuer)
            return;
        const int etat = FNumeroEtat;
        const int page = FPreview->PageNumber();
        if (Imprimer() != riRienAImprimer) {
            AfficherEtat(etat, true);
            AllerPage(page);
        }
    } else {
        QelMessageDlg::Afficher(u"Aucun document n'a été sélectionné !"_s, mtInformation, {mbOK}, 0, mrOk,
                                this);
    }
}
