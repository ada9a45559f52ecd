#pragma once

#include "designer/Feuille.h"
#include "templates/UtilsEditeur.h"

#include <QHash>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class TActionManager;
class TFormEdition;
class TFormAssistantAlignement;
class TFormBoiteAOutils;
class TFormOptions;
class TMenusElements;
class TFormOrientation;
class TQELMenuConteneurVertical;
class TQELMenuRuban;
class TRegle;

// A selection frame: it covers its element exactly and takes the mouse over it; with one element
// selected it shows eight grips, with several a thicker border. During a drag only a rectangle is
// drawn; the element takes its new bounds when the button is released.
class TCSelecteur
{
public:
    TCSelecteur(TFormEdition *Feuille, TCComposant *Fils);

    TCComposant *Contenu() const { return FContenu; }
    void Vider() { FContenu = nullptr; }
    // The frame's bounds: its element's.
    QRect Bornes() const;
    void AjusterSurContenu();
    // The grip (1 to 8) under a position relative to the frame, 0 when none.
    int Poignee(QPoint Position) const;
    const TRect &Rect(int Poignee) const { return Rects.at(Poignee); }

    // Positions relative to the frame; Reel false for the moves other frames follow.
    void MouseDownProc(bool Reel, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseMoveProc(Qt::KeyboardModifiers Shift, int X, int Y);
    void MouseUpProc(bool Reel, Qt::MouseButton Button, int X, int Y);
    void Deplacement(int DecalageX, int DecalageY, bool Maitre);
    void Redimensionnement(int X, int Y);
    void DessinerCadre(const TRect &R);
    bool EnDeplacement() const { return BoutonGauche; }
    const TRect &CadreDessine() const { return DepAncRect; }
    void Peindre(QPainter &Painter, int Nombre) const;

    bool Redimensionner = false;
    bool BoutonGauche = false;
    int BordEnCours = 0;
    int DepX = 0;
    int DepY = 0;

private:
    TFormEdition *FFeuille;
    TCComposant *FContenu;
    TRect DepAncRect{};
    std::array<TRect, 9> Rects{};
};

// The frames of the selection; Selecteur is the focused element's (the one selected last).
class TCSelecteurs
{
public:
    ~TCSelecteurs();
    TCSelecteur *Selecteur = nullptr;
    // Frames that hold an element.
    int Nombre() const;
    TCSelecteur *LCellules(int Index) const;
    void Selection(TFormEdition *Feuille, TCComposant *CC, bool Multi);
    void DetruireSelecteurs();
    int TrouverContenu(const TCComposant *CC) const;
    void Deplacer(TCSelecteur *Sender, int DecalageX, int DecalageY);
    void SimulerMouseDown(TCSelecteur *Sender);
    void SimulerMouseUp(TCSelecteur *Sender);
    const QList<TCSelecteur *> &Liste() const { return FListe; }
    // The selected elements in selection order.
    QList<TCComposant *> Composants() const;
    // Takes a frame out of the selection (a Shift click); the focus goes to the last one left.
    void Retirer(TCSelecteur *Cadre);

private:
    QList<TCSelecteur *> FListe;
};

enum class TTypeEnglobe { teAucun, teEnglobe, teDimBande };

// The template designer: the sheet with a ribbon of commands, rulers, a status bar, selection
// frames, mouse and keyboard editing, the clipboard and the one-step undo.
class TFormEdition : public TCFenetre
{
    Q_OBJECT

public:
    explicit TFormEdition(QWidget *Parent = nullptr);
    ~TFormEdition() override;

    // The designer window in use, through which the options and palettes reach the document.
    static TFormEdition *FormEdition;
    // The copy buffer and the undo snapshot, shared by every designer window of the run.
    static TListeCopierColler &PressePapiers();
    static TListeCopierColler &TamponAnnulation();
    // The template password as the header stores it, and back (the same routine both ways): the
    // engine's scrambling applied to the text's bytes in the file's code page, so that every
    // scrambled character survives the header's 8-bit storage.
    static QString BrouillerMotDePasseModele(const QString &Texte);
    // The options window, created once for the run.
    static TFormOptions &Options();
    // The toolbox and the alignment palette, created once for the run.
    static TFormBoiteAOutils &BoiteAOutils();
    static TFormAssistantAlignement &AssistantAlignement();

    bool GrilleMagnetiqueActive() const { return FGrilleMagnetiqueActive; }
    void SetGrilleMagnetiqueActive(bool Valeur);
    bool GrilleCentimetrique() const;
    void SetGrilleCentimetrique(bool Valeur);
    bool Enregistre = true;
    bool BoutonAnnuler = true;
    TCSelecteurs &Selecteurs() { return FSelecteurs; }
    TCClass TypeCreationComposant = nullptr;
    TTypeEnglobe Englobe = TTypeEnglobe::teAucun;
    int DepX = 0;
    int DepY = 0;
    TRect AncRect{};
    int AncienScrollX = 0;
    int AncienScrollY = 0;

    // --- the sheet's operations as the designer fills them in
    void SetTailleGrille(int Valeur) override;
    void TraiterToucheCtrl(int &Key) override;
    void TraiterToucheShift(int &Key) override;
    void TraiterToucheAlt(int &Key) override;
    void TraiterTouche(int &Key) override;
    void BandeMouseDown(TCBande *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                        int Y) override;
    void BandeMouseUp(TCBande *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                      int Y) override;
    void CreationComposantMouseDown(TCComposant *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                                    int X, int Y) override;
    void FormKeyPress(QChar &Key) override;
    void FormActivate() override;
    void FormClose(bool &Accepter) override;
    void ScrollingXY(int X, int Y) override;
    void ChangerSelection(TCComposant *Composant, bool Multi) override;
    void AffilierComposant(TCComposant *Composant) override;
    TCComposant *CreerComposantSurFeuille(int X, int Y, TCClass TypeComposant) override;
    void FondDePageMouseMove(TCComposant *Sender, Qt::KeyboardModifiers Shift, int X, int Y) override;
    bool SourisSurCadres(QMouseEvent *Event) override;
    void EnregistrerFeuille(const QString &NomFichierPhysique) override;
    void PeindreDessus(QPainter &Painter) override;

    // --- document lifecycle
    // 0 page background, 1 banded report; Orientation -1 asks the orientation dialog.
    void NouveauDocument(bool EtatDetail, int Orientation = -1);
    bool FermerDocument();
    void OuvrirFichier(const QString &Fichier);
    // "&Ouvrir": the files chosen in the open dialog (which starts in the program's /RepEtat folder),
    // opened one after the other under a progress window; the last one stays open.
    void OuvrirFichiers();
    // False when nothing was written (a save dialog cancelled).
    bool Enregistrer();
    bool EnregistrerSous();
    void AdapterRuban();
    void MAJBoutonsRuptures();
    void QELMenuRubanMenuChange();
    void InitialiserTimer();
    // Opens the focused element's assistant; with PrevoirAnnuler, an undo snapshot first.
    void SelectionAssistant(bool PrevoirAnnuler);
    void DimensionnerBande(TCBande *Bande, bool LargeurSeule);
    // The document description: through the plug-in library when it is loaded.
    void InformationsDocument();
    // The text context menu and the plug-in's entries in it (their tag is their rank).
    QMenu *MenuLabel() const { return FMenuLabel; }
    // The element context menus and their colour, font and transformation commands.
    TMenusElements &MenusElements() const { return *FMenusElements; }
    const QList<QAction *> &ListeSousMenus() const { return FListeSousMenus; }
    void MenuAssChampDynClick(int Tag);
    // Opens the focused element's context menu.
    void SelectionPopUp();

    // --- coordinates
    void AppliquerGrille(int &X, int &Y) const;
    void BornerAuDebutPage(int &X, int &Y) const;

    // --- editing on the sheet
    void DeplacerSelection(int Key, int Pas);
    void MAJHtBandesEtPosComposants(int Debut, int Largeur);
    void InsertionBandesDeRuptures();
    void InsertionBandeEnfant();
    void SuppressionBandesDeRuptures();
    // "Supprimer bande..." of the band menu: the active band and its elements, at once.
    void SuppressionBandeActive();
    void RetourSelection();
    void SuivreDefilement();

    // --- editing commands
    void Copier(TListeCopierColler &Buffer);
    void Couper();
    void Coller();
    void Annuler();
    void EffacerContenus(bool Focaliser);
    void MenuItemAvantPlanClick();
    void MenuItemArrierePlanClick();
    void ChangerPlanComposant(TCComposant *Composant, bool AvantPlan);
    int RepositionnerComposantsPerdus();
    int SelectionComposantsStyle();
    int SelectionTypeComposant(TCClass Classe);
    // --- printing and exports
    // Prints copies of the bands and elements, in write order, to the printer or the preview
    // recorder; the sheet itself is never changed and ends scrolled to its origin.
    void TransfererFeuille(TDestinationImpression DestImp);
    // The texts of the plain, oriented and short labels, after three heading lines.
    void ExporterTextes(const QString &Fichier);
    // The selected data fields and dynamic calculated fields; false (nothing written) when none is
    // selected.
    bool ExporterRubriques(const QString &Fichier);

    // Arms a kind of element for the next click on the sheet.
    void ArmerCreation(TCClass Classe);

    TCComposant *ComposantFocalise() const;
    QAction *Action(const QString &Nom) const { return FActions.value(Nom); }
    TQELMenuRuban *Ruban() const { return FRuban; }
    QLabel *PanneauStatut(int Index) const { return FPanneaux.at(Index); }
    TRegle *RegleX() const { return FRegleX; }
    TRegle *RegleY() const { return FRegleY; }
    QTimer &Timer() { return FTimer; }
    // The band context menu, filled when it opens.
    QMenu *MenuBande() const { return FMenuBande; }
    // What the window asks the user, replaceable for scripted runs: the password (false when
    // cancelled), the file to save under (empty when cancelled), the orientation (-1 when cancelled).
    std::function<bool(QString &Reponse)> SurSaisieMotDePasse;
    std::function<QString(const QString &Depart)> SurChoisirFichier;
    std::function<int()> SurChoisirOrientation;
    // The files to open, from the folder the dialog starts in (empty when cancelled).
    std::function<QStringList(const QString &Depart)> SurChoisirFichiers;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    QAction *CreerAction(const QString &Nom, const QString &Libelle, const QKeySequence &Raccourci,
                         std::function<void()> Effet);
    void CreerActions();
    void CreerRuban();
    TQELMenuConteneurVertical *Groupe(int Page, const QString &Nom, const QString &Titre,
                                      const QStringList &Actions);
    void CreerStatusBar();
    void Placer();
    void CreerFDP();
    void CreerEtatComplexe();
    // An empty sheet and no document, saved as it is.
    void ViderDocument();
    // Asks whether to save a changed document (Cancel offered while BoutonAnnuler); Yes saves. False
    // when the user cancelled or the save wrote nothing: the document stays as it is.
    bool ProposerEnregistrement();
    void ExecuterProtege(const std::function<void()> &Effet);
    void OuvrirMenuBande();
    // The sheet position and frame under the mouse of a frame drag in progress.
    TCSelecteur *CadreEn(QPoint Position) const;

    bool FGrilleMagnetiqueActive = false;
    TCSelecteurs FSelecteurs;
    TCSelecteur *FCadreCapture = nullptr;
    QHash<QString, QAction *> FActions;
    TActionManager *FGestionActions = nullptr;
    TQELMenuRuban *FRuban = nullptr;
    QHash<QString, TQELMenuConteneurVertical *> FGroupes;
    QWidget *FBarreStatut = nullptr;
    QList<QLabel *> FPanneaux;
    QWidget *FBandeRegleX = nullptr;
    QWidget *FBandeRegleY = nullptr;
    TRegle *FRegleX = nullptr;
    TRegle *FRegleY = nullptr;
    QTimer FTimer;
    QMenu *FMenuBande = nullptr;
    QMenu *FMenuLabel = nullptr;
    QList<QAction *> FListeSousMenus;
    std::unique_ptr<TMenusElements> FMenusElements;
};
