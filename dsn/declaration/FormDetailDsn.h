#pragma once

#include "base/Hooks.h"
#include "ui/forms/FicheQel.h"
#include "ui/messages/QelMessageDlg.h"

#include <QList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TCacheQelPaie;
class TDsnDossier;
class TDeclarationContrat;
class TDeclarationContratCaisse;
class TEntiteId;
class TResultatCtrl;
class TFrameDsn;
class TFrameSalarie;
class TFrameIndisponible;
class TFrameEntreprise;
class TFrameEtablissement;
class TFrameContactDsn;
class TFrameBordereauCotisation;
class TFrameDeclDestinataire;
class TFrameVersementOPS;
class TFrameVersementDsn;
class TFrameContrat;
class TFrameArretTravail;
class TFrameGestionArretTravails;
class TFrameOrganismeProtection;
class TFrameFiscalDsn;
class TFrameHonoraires;
class TFormEditionSyntheseDsn;
class TModeleResultatsCtrl;
template<class T>
class TQelListe;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TXPBitBtn;

// "Déclaration": one DSN of a dossier as a tree of its blocks, the editing frame of the selected
// node to its right and, under the frame, the results of the declaration's controls. Only a
// declaration in state 10 can be changed; the other states open read-only or, for a generated or
// refused declaration, may be put back in preparation.
class TFormDetailDsn : public TFicheQel
{
    Q_OBJECT

public:
    // The kinds of tree node, by the index of their picture in the program's image list.
    enum TImageNoeud : int {
        imgEntreprise = 0,
        imgEtablissement = 1,
        imgSalarie = 2,
        imgContratTermine = 3,
        imgContrat = 4,
        imgArret = 5,
        imgContratExclu = 6,
        imgBordereau = 8,
        imgVersement = 9,
        imgDestinataires = 11,
        imgVersementsOps = 15,
        imgOrganismes = 17,
        imgContacts = 18,
        imgFiscal = 19,
        imgHonoraires = 21,
        imgListeArrets = 51
    };
    // What a tree node carries besides its caption.
    enum TRoleNoeud : int { RoleImage = Qt::UserRole, RoleDonnee, RoleTexteInterne };

    explicit TFormDetailDsn(QWidget *Parent = nullptr);
    ~TFormDetailDsn() override;

    // Opens the declaration (neither owned): 3 when the opening rule refuses it, else the modal
    // result when Modale, 0 when shown modeless. Raises when Dsn is null.
    int AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn, bool Modale);
    TCacheQelPaie *Cache() const { return FCache; }
    TDsnDossier *Dsn() const { return FDsn; }

    // Validates the shown frame (red marks cleared first); its exception reaches the caller.
    void ValiderFrames();
    // Lists the stored control results kept by the node's filter, after a control run when Controler.
    void ChargerResultatCtrl(bool Controler);
    // Selects the node of the result's entity, positions the frame's list and focuses the control.
    void AllerAuResultat(const QString &Segment, qint64 CibleId);
    // The results shown in the grid, in list order (not owned).
    QList<TResultatCtrl *> ResultatsAffiches() const;

    // The picture index, data and internal text of a node.
    static int ImageNoeud(const QTreeWidgetItem *Noeud);
    // A contract's node, whatever the picture its state gives it (current, ended, excluded).
    static bool EstNoeudContrat(int Image);
    static void *DonneeNoeud(const QTreeWidgetItem *Noeud);
    static QString TexteInterne(const QTreeWidgetItem *Noeud);

    // The frame shown for the selected node, null when none.
    TFrameDsn *FrameVisible() const;
    TFrameSalarie *FrameSalarie() const { return FFrameSal; }
    // The frame a node of that picture shows; null for the kinds without a frame of their own yet.
    TFrameDsn *FrameDuNoeud(int Image) const;
    TFormEditionSyntheseDsn *FenetreSynthese() const { return FFenetreSynthese; }

    // The message boxes of the window (QelMessageDlg unless replaced): the answer's modal result.
    std::function<int(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons)> Boite;
    // Shows a report file (the service's preview unless replaced).
    std::function<void(const QString &Titre, const QString &Fichier)> AfficherEditionFichier;
    // Shows a batch of report files (title, file) in one preview; when unset each goes to
    // AfficherEditionFichier.
    std::function<void(const QList<QPair<QString, QString>> &Editions)> AfficherEditionsFichiers;
    // Drives the synthesis window once opened, instead of showing it modal (programs run without a
    // user, tests).
    std::function<void(TFormEditionSyntheseDsn &Fenetre)> SurFenetreSynthese;

    bool SaveOnChangeTree = true;
    bool Ouverture = false;
    // The counts of the last load of the results: errors, warnings, informations, results seen.
    int CptErr = 0;
    int CptAvert = 0;
    int CptInfo = 0;
    int CptCorrig = 0;
    // A control ran in this window: the results pane stays from then on, so that a declaration
    // corrected until it passes says so instead of losing its pane.
    bool FControleEffectue = false;

    // The form's controls, named as the settings and the control-result jumps know them.
    QTreeWidget *TreeViewDecl = nullptr;
    QComboBox *ComboBoxTriSalarie = nullptr;
    QLineEdit *EditRechercheSal = nullptr;
    TXPBitBtn *XPBitBtnSalSuivant = nullptr;
    TXPBitBtn *XPBitBtnSalPrecedent = nullptr;
    TXPBitBtn *XPBitBtnSupprimer = nullptr;
    TXPBitBtn *XPBitBtnAjoutVersement = nullptr;
    TXPBitBtn *XPBitBtnAjoutAT = nullptr;
    TXPBitBtn *XPBitBtnGestionEtabSal = nullptr;
    TXPBitBtn *XPBitBtnImpSynthese = nullptr;
    TXPBitBtn *XPBitBtnCdc = nullptr;
    TXPBitBtn *XPBitBtnAide = nullptr;
    TXPBitBtn *XPBitBtnControle = nullptr;
    TXPBitBtn *XPBitBtnFermer = nullptr;
    QWidget *QELMenuSeparateurApresImp = nullptr;
    QWidget *PanelFrame = nullptr;
    QWidget *PanelResultat = nullptr;
    QSplitter *SplitterExpandeur = nullptr;
    QSplitter *SplitterCorps = nullptr;
    QCheckBox *CheckBoxControleAuto = nullptr;
    QCheckBox *CheckBoxCalculVersement = nullptr;
    QTableView *QELLiveGridResulat = nullptr;
    QLabel *LabelResultat = nullptr;
    QLabel *LabelErreurs = nullptr;
    QLabel *LabelAvertissements = nullptr;
    QLabel *LabelInformations = nullptr;
    QCheckBox *CheckBoxErreurs = nullptr;
    QCheckBox *CheckBoxAvertis = nullptr;
    QCheckBox *CheckBoxInfos = nullptr;
    QCheckBox *CheckBoxMasquer = nullptr;
    TXPBitBtn *XPBitBtnImpErreurs = nullptr;

    // The form's actions, as its buttons run them.
    void AjouterVersement();
    void SupprimerVersement();
    void AjouterArretTravail();
    // The next (or previous) employee node whose caption holds the search text.
    void RechercherSalarie(bool Suivant);
    void ImprimerErreurs();
    void DoubleClicResultat();
    void ClicImageResultat(int Ligne);

    // The payment frame's date or number typed: the payment node's caption follows.
    void LibelleVersementChange(const QString &DateTexte, const QString &NumeroTexte);
    // The contract frame's exclusion changed: the contract node's picture follows.
    void ChangementExclusion(bool Exclu);

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void reject() override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void CreerComposants();
    QList<TFrameDsn *> Frames() const;
    // Runs a user's action; its exception is shown in the error box.
    void ExecuterAction(const std::function<void()> &Action);
    // Rebuilds the tree, then selects the node of Image with Reselection as data (or, for a node
    // without data, captioned Libelle) when there is one.
    void ChargerTreeView(const TEntiteId *Reselection, int Image, const QString &Libelle = {});
    // The width every node's label needs to read whole: its indentation, picture and text.
    int LargeurLibelles() const;
    // Widens the tree to its labels' width, up to two fifths of the window's body; never narrows
    // what the user chose.
    void AjusterLargeurArbre();
    bool OuvertureAutorisee(TDsnDossier *Dsn);
    // The dossier as the title names it: its code when the cache knows it, and its company's name.
    QString NomDossier() const;
    void NoeudCourantChange(QTreeWidgetItem *Courant, QTreeWidgetItem *Precedent);
    void ChangementNoeud(QTreeWidgetItem *Noeud);
    void MettreAJourBoutons();
    void TriChange();
    void ImprimerSynthese();
    // The help page of the window's name, the help index loaded first when it is empty.
    void AppelerAide();
    void RafraichirAideControle();
    QTreeWidgetItem *AjouterNoeud(QTreeWidgetItem *Parent, const QString &TexteInterne,
                                  const QString &Libelle, int Image, void *Donnee);
    void DefinirImage(QTreeWidgetItem *Noeud, int Image);
    QList<QTreeWidgetItem *> NoeudsEnOrdre() const;
    int ImageContrat(const TDeclarationContrat *Ct) const;
    QTreeWidgetItem *TrouverNoeud(int Image, const void *Donnee) const;
    bool ResultatRetenu(const TResultatCtrl &Resultat, QTreeWidgetItem *Noeud);
    void PositionnerListe(const QString &Liste, qint64 Id);
    void Focaliser(const QString &Segment);
    // Whether a membership is a complementary organism's (its own list in the organisms' frame).
    bool EstOrganismeComplementaire(const TDeclarationContratCaisse *Adhesion) const;
    int Question(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons);
    bool EstNature(std::initializer_list<int> Natures) const;

    TCacheQelPaie *FCache = nullptr;
    TDsnDossier *FDsn = nullptr;
    bool FEstModale = false;
    bool FAffichee = false;
    bool FRetourNoeud = false;
    TFrameEntreprise *FFrameEnt = nullptr;
    TFrameEtablissement *FFrameEtab = nullptr;
    TFrameSalarie *FFrameSal = nullptr;
    TFrameBordereauCotisation *FFrameBordereauCotisations = nullptr;
    TFrameContactDsn *FFrameContactDsn = nullptr;
    TFrameFiscalDsn *FFrameFiscalDsn = nullptr;
    TFrameDeclDestinataire *FFrameDeclDestinataire = nullptr;
    TFrameVersementOPS *FFrameVersementOPS = nullptr;
    TFrameVersementDsn *FFrameVersementDsn = nullptr;
    TFrameContrat *FFrameContrat = nullptr;
    TFrameArretTravail *FFrameArretTravail = nullptr;
    TFrameGestionArretTravails *FFrameGestionArretTravails = nullptr;
    TFrameOrganismeProtection *FFrameOrganismeProtection = nullptr;
    TFrameHonoraires *FFrameHonoraires = nullptr;
    TFrameIndisponible *FFrameIndisponible = nullptr;
    // Created at its first opening and kept.
    TFormEditionSyntheseDsn *FFenetreSynthese = nullptr;
    std::unique_ptr<TQelListe<TResultatCtrl>> FResultats;
    TModeleResultatsCtrl *FModeleResultats = nullptr;
};
