#pragma once

#include "templates/ImpressionMQT.h"
#include "templates/MoteurImpression.h"
#include "templates/apercu/Tampons.h"
#include "ui/macro/FicheMacro.h"
#include "ui/previews/FormChoixImpression.h"
#include "ui/windows/QelMultiEcrans.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QColor;
class QImage;
class QPainter;
class QRect;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QToolButton;
class QWidget;
class TCChampDynamique;
class TFeuilleProgression;
class TFormEditeurRTFEtendu;
class TFormPrev;
class TPreview;
class TQELProgressBar;

// One thumbnail cell: a rounded card in the selection colour (selected) or the grid's, the thumbnail 3
// pixels in (lowered by half its height when wider than high), and the text in size 7 centred in the
// band from 17 to 1 pixels above the bottom, 8 pixels in from each side, white when selected, else grey.
void DessinerVignette(QPainter &Peintre, const QRect &Cellule, bool Selectionnee, const QImage &Vignette,
                      const QString &Texte, const QColor &CouleurSelection, const QColor &CouleurGrille);

// What the user asked when leaving the fill-in sheet: nothing, the next document, the previous one.
enum class TDirection { dAucune, dSuivant, dPrecedent };

// The fill-in window of a page-background template, which the monitor drives: a page file loaded
// onto its sheet, shown modally, left in a direction.
class TFenetreFDP
{
public:
    virtual ~TFenetreFDP() = default;
    virtual void RecupererSurFeuille(const QString &NomFichierPhysique) = 0;
    virtual TListeBandes &FondDePage() = 0;
    virtual void Executer() = 0;
    virtual TDirection Direction() const = 0;
};

// The result of an output run.
enum TResultatImpression { riRienAImprimer, riDocImprimes, riImpressionAnnulee };

using TMoniteurEvnt = std::function<void(TFormPrev *Moniteur)>;
using TMoniteurDestinationEvnt = std::function<void(TFormPrev *Moniteur, TDestinationImpression Destination)>;

// The preview and print monitor: the documents of a preview and their print engines, the current one
// run into the preview recorder and shown page by page, zoomed, with thumbnails after a pagination, and
// the output runs (printer, PDF files, mail, document store) of the documents chosen in the
// output-choice dialog or by the program.
class TFormPrev : public TFicheMacro
{
    Q_OBJECT

public:
    // Raises "Erreur lors de l'initialisation de l'imprimante (%s) !" when the output-choice dialog
    // cannot be made.
    explicit TFormPrev(QWidget *Parent = nullptr);
    ~TFormPrev() override;

    // --- state
    bool AfficherProgression = true;
    QStringList ListeEtats;
    QStringList NomEtats;
    TListeImpressionMQT &ListeImpressionMQT() { return FListeImpressionMQT; }
    bool ChoixDesEtats() const { return ChoixAutoImpression.IsEmpty(); }
    void SetChoixDesEtats(bool Valeur);
    TChoixUtilImpression ChoixAutoImpression;
    int Zoom() const;
    // -1 fits the page width.
    void SetZoom(int Valeur);
    bool PaginerSelection() const;
    int NumeroEtat() const { return FNumeroEtat; }
    bool EstEnRevision = false;
    int NumPremierEtatPagine = 0;
    QString AdresseEMailDest;
    TFormChoixEtats *FormChoixEtats() const { return FFormChoixEtats.get(); }
    QString FichierStyleGlobal;
    bool RetirerIQRVide = false;
    // Previsualiser opens the fill-in sheet on the first document instead of the preview.
    bool ModeInteraction = false;
    QString TitreEtat;
    bool DissocierLesDocumentsPDF = false;
    QString RepertoirePDF;
    bool AutoriserFiligrane() const { return FAutoriserFiligrane; }
    void SetAutoriserFiligrane(bool Valeur);
    QString NomEtatParDefaut;
    bool PositionnementAutomatique = false;
    bool AfficherMessage = false;
    bool PaginationEffectuee() const { return FPaginationEffectuee; }
    // The files of the last split PDF run, by document index.
    const QMap<int, QString> &FichiersPDFDissocies() const { return FFichiersPDFDissocies; }
    // The preview area's background, grey unless set.
    TColor CouleurDeFond() const { return FCouleurDeFond; }
    void SetCouleurDeFond(TColor Valeur);
    // The settings key under which the window keeps its place and size; the program's windows key
    // when empty.
    QString RacineBaseRegistre;

    // --- events (see the preview component)
    std::function<void(TFormPrev *, TDestinationImpression &Destination, TChoixUtilImpression Choix)>
        SurApresChoixEtats;
    TMoniteurDestinationEvnt SurAvantImprimerLesEtats;
    TMoniteurDestinationEvnt SurApresImprimerLesEtats;
    TMoniteurEvnt SurAvantImprimerEtat;
    TMoniteurEvnt SurApresImprimerEtat;
    std::function<void(TFormPrev *, TCChampDynamique *Composant)> SurEvaluerDynas;
    std::function<double(const QString &Valeur)> SurRefsNonTrouvees;
    TMoniteurEvnt SurApresChargement;
    TMoniteurEvnt SurAvantChargementEtat;
    TMoniteurEvnt SurApresChargementEtat;
    std::function<void(TFormPrev *, bool &Continuer)> SurClickBoutonImprimer;
    TMoniteurEvnt SurApresPagination;
    std::function<void(TFormPrev *, int NumEtat)> SurSelectionEtat;
    std::function<void(const QString &Tampon, bool &SelectionEtat)> SurSelectionTampon;
    using TSurAppelGED = std::function<void(const QString &Fichier, TChoixUtilImpression ChoixImpression,
                                            bool FichierCertifie, bool AfficherMessage)>;
    const TSurAppelGED &SurAppelGED() const { return FSurAppelGED; }
    // Also enables or disables the dialog's document-store controls.
    void SetSurAppelGED(TSurAppelGED Valeur);
    std::function<void(const QString &EMail, const QString &Fichier)> SurAppelMail;
    std::function<void(TFormPrev *, const QString &Fichier, QString &MotDePasse)> SurDefinirMotDePasse;
    std::function<void(TFormPrev *, int NumEtat)> SurAvantInteraction;
    std::function<void(TFormPrev *, int NumEtat)> SurApresInteraction;
    // The comment folder and file before the editor opens, and after it closed (whether the text was
    // saved); each may change them.
    std::function<void(QString &Rep, QString &Fichier)> SurAvantModifCommentaire;
    std::function<void(bool Enregistre, QString &Rep, QString &Fichier)> SurApresModifCommentaire;

    // The fill-in window of page-background interaction, not owned; none at creation.
    TFenetreFDP *FenetreFDP = nullptr;
    // The rich-text editor of the comment files, made at its first use.
    TFormEditeurRTFEtendu &FormEditeurRTF();
    // Shows the comment editor modally; replaceable for scripted runs.
    std::function<void(TFormEditeurRTFEtendu &Editeur)> SurAfficherEditeurRTF;
    // The buttons "Interaction" (F2) and "Commentaire" (F3), while the command panel is shown.
    void Interaction();
    void EditionCommentaire();
    QToolButton *ToolButtonInteraction() const { return FToolButtonInteraction; }
    QToolButton *ToolButtonCommentaires() const { return FToolButtonCommentaires; }

    // --- operations
    bool ChargerLesEtats();
    void ViderListeEtats();
    // Shows the first document and the window, modally (or without waiting, for the program's tour).
    void Previsualiser(bool Modal = true);
    // Shows the window modally on page 1 of the current document, loading nothing.
    void Afficher();
    void RafraichirApercu();
    void RafraichirEtats();
    void CalculerEtats();
    TResultatImpression Paginer(bool AvecProgression);
    // First page of a document within the set; ceNumEtatIncorrect beyond the last one.
    int NumeroPage(int Idx);
    int NbPages(int NumeroDoc);
    TResultatImpression Imprimer();
    void ImprimerSelonChoix(TChoixUtilImpression Choix, bool Certifier, bool ParUtilisateur);
    TResultatImpression ImprimerEtats(TDestinationImpression Destination, bool AvecProgression);
    void AffecterDestination(TDestinationImpression Destination);
    // Trimmed: the PDF device's user password; with one, the file is encrypted at 128 bits.
    void DefinirMotDePassePDF(const QString &MotDePasse);
    // The stamp of that code on document Index (each of its positions), temporary or kept.
    void DeposerTampon(int Index, const QString &TamCode, bool TamponTemp);
    // Removes document Idx's stamps that are temporary (or kept); true when one went.
    bool RetirerTampons(int Idx, bool Temporaires);
    QPushButton *BitBtnAvance(int Index) const;
    // Shows document Idx; false when the current one is still being run.
    bool AfficherEtat(int Idx, bool Forcer);

    // Navigation and zoom, as the buttons and keys.
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();
    void AllerPage(int Page);
    void ZoomAvant();
    void ZoomArriere();
    // The print button (Ctrl+P).
    void BoutonImprimer();
    // The stamp buttons: chosen and laid on the current document, or those the user laid removed.
    void PoserFiligrane();
    void RetirerFiligranes();
    // The thumbnail grid's columns for a width (one at least).
    static int NbColonnesVignettes(int Largeur) { return std::max(1, Largeur / 111); }

    TPreview *Preview() const { return FPreview; }
    QLineEdit *EditPage() const { return FEditPage; }
    QLineEdit *EditNbDoc() const { return FEditNbDoc; }
    QLabel *StaticTextNbPages() const { return FStaticTextNbPages; }
    QCheckBox *CheckBoxConserver() const { return FCheckBoxConserver; }
    QToolButton *ToolButtonTampon() const { return FToolButtonTampon; }
    QToolButton *ToolButtonImprimer() const { return FToolButtonImprimer; }
    QWidget *PanelCommande() const { return FPanelCommande; }
    QTableWidget *DrawGridEtiquette() const { return FDrawGridEtiquette; }
    QStatusBar *StatusBar() const { return FStatusBar; }

    // Where the window opens: its kept place (settings store), brought whole onto the monitor the user
    // works on; re-applied at each activation, and following the user's moves.
    const TFormMultiEcrans &FormMultiEcrans() const { return FFormMultiEcrans; }

protected:
    void DoShow() override;
    void hideEvent(QHideEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;

private:
    void CreerComposants();
    void RestaurerPlace();
    void SauverPlace();
    void RelevePlace();
    void ChargerEtat();
    void RetirerEtatsVides();
    void LibererEtats();
    void SynchroniserNavigation();
    QString TitreImpression() const;
    void AjusterVignettes(bool Forcer);
    void AjusterPanneauAvance();
    void AfficherModal();
    int IndexEtatParDefaut() const;
    void ImprimerEtatSelectionne(int Rang);
    void PaginerEtat(int Numero);
    void PlacerTampon(TImpressionMQT &IMQT, const Tampons::TTampon &Tampon, int Position, bool Temporaire);
    void Proteger(const std::function<void()> &Action);
    void PageEditee();
    void DocEdite();
    TImpressionMQT *EtatCourant() const;
    QString FichierTemporaire(const QString &Nom) const;
    // The fill-in sheet on the current document; the accessible document the user left it towards,
    // -1 when none.
    int InteractionFDP();
    // Interaction mode: the fill-in sheet on the current document and those the user goes on to,
    // without the preview.
    void InteractionSeule();
    void InteractionExcel();
    void InteractionWord();
    void ApresInteraction();
    void ActiverBoutonsEdition(TImpressionMQT &IMQT);

    TListeImpressionMQT FListeImpressionMQT;
    std::unique_ptr<TFormChoixEtats> FFormChoixEtats;
    std::unique_ptr<TFeuilleProgression> FProgression;
    std::unique_ptr<TBarreProgression> FBarre;
    TSurAppelGED FSurAppelGED;
    TColor FCouleurDeFond = 0x808080;
    int FNumeroEtat = 0;
    bool FAutoriserFiligrane = true;
    bool FPaginationEffectuee = false;
    QString FTexteOrgProgression;
    QMap<int, QString> FFichiersPDFDissocies;
    TResultatImpression FResultatSortie = riRienAImprimer;
    int FColonnesVignettes = 0;
    TFormMultiEcrans FFormMultiEcrans;

    TPreview *FPreview = nullptr;
    QWidget *FPanelCommande = nullptr;
    QWidget *FPanelAvance = nullptr;
    std::array<QPushButton *, 8> FBitBtn{};
    QWidget *FPanelGauche = nullptr;
    QSplitter *FSplitter = nullptr;
    QTableWidget *FDrawGridEtiquette = nullptr;
    QWidget *FPanelDernierEtat = nullptr;
    QLabel *FLabelNomDerEtat = nullptr;
    QLineEdit *FEditNbDoc = nullptr;
    QLineEdit *FEditPage = nullptr;
    QLabel *FStaticTextNbDoc = nullptr;
    QLabel *FStaticTextNbPages = nullptr;
    QComboBox *FComboBoxDoc = nullptr;
    QCheckBox *FCheckBoxConserver = nullptr;
    TQELProgressBar *FQelProgressBar = nullptr;
    QToolButton *FToolButtonImprimer = nullptr;
    QToolButton *FToolButtonTampon = nullptr;
    QToolButton *FToolButtonInteraction = nullptr;
    QToolButton *FToolButtonCommentaires = nullptr;
    QStatusBar *FStatusBar = nullptr;
    std::unique_ptr<TFormEditeurRTFEtendu> FFormEditeurRTF;
};
