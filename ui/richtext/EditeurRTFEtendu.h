#pragma once

#include "ui/forms/FicheBDD.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class TEditeurTexteRTF;
class QComboBox;
class TFormEditeurRTFEtendu;
class TFormRTFRecherche;
class TFormRTFSymboles;
class TRapport;

// What the editor allows: read only, no file commands, one file (save only), several files (open,
// save, save as).
enum TModeUtilisation { tmuVisuSeul, tmuSansFichier, tmuUnFichier, tmuPlusieurFichier };

// Supplies the text of a place holder at print and preview: the editing surface, the place holder's
// line and its code (the text between the brackets).
using TCodeCommentaireRTFEvnt =
    std::function<QString(TEditeurTexteRTF *Editeur, int Position, const QString &Code)>;

// A command a caller adds to the editor's "Outils" menu.
class TOutilsEditeurRTF
{
public:
    virtual ~TOutilsEditeurRTF() = default;
    virtual void Executer(TFormEditeurRTFEtendu *Sender) = 0;

    QString Libelle;
    // Kept in the menu when the window closes.
    bool Persistant = false;
};

// "Editeur de texte formaté": the program's rich-text editor of document models (".cmt" files) and
// template comments. Callers create it, optionally add tools, set Document, show it modally and read
// the modal result (OK when the document was saved on closing, Cancel otherwise) or DocModifie.
class TFormEditeurRTFEtendu : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormEditeurRTFEtendu(QWidget *Parent = nullptr);
    ~TFormEditeurRTFEtendu() override;

    const QString &Document() const { return FDocument; }
    // Stores the name and opens the file (OuvrirFichier).
    void SetDocument(const QString &Valeur);
    QByteArray TexteRTF() const;
    void SetTexteRTF(const QByteArray &Valeur);
    bool EstVide() const;
    bool DocModifie() const { return FDocModifie; }
    void SetDocModifie(bool Valeur) { FDocModifie = Valeur; }
    TModeUtilisation ModeUtilisation() const { return FModeUtilisation; }
    void SetModeUtilisation(TModeUtilisation Valeur) { FModeUtilisation = Valeur; }
    bool SupprimerMenuOutils() const { return FSupprimerMenuOutils; }
    void SetSupprimerMenuOutils(bool Valeur) { FSupprimerMenuOutils = Valeur; }
    bool TexteRTFCorrecte() const { return FTexteRTFCorrecte; }
    void SetTexteRTFCorrecte(bool Valeur) { FTexteRTFCorrecte = Valeur; }
    std::function<void(TFormEditeurRTFEtendu *Sender)> SurFermetureFenetre;
    TCodeCommentaireRTFEvnt SurCodeCommentaire;

    TEditeurTexteRTF *WPRichText() const { return FEditeur; }
    TFormRTFRecherche *Recherche() const { return FRecherche; }
    QMenu *PopupMenu() const { return FPopup; }
    QMenu *MenuOutils() const { return FMenuOutils; }
    // The entry of the main menu or the context menu with that caption (ampersands included).
    QAction *Action(const QString &Libelle) const;

    // Opens the file, or without a name the one the open dialog gives (see DialogueOuvrir).
    void OuvrirFichier(const QString &NomFic);
    // Saves to the file (or through the save-as dialog without a name); in a folder the program may
    // not write into, says so and asks another name. A save that fails is shown and answers false.
    bool EnregistrerDocument(const QString &NomFic);
    // Asks whether to save a changed document (one file and several files modes: Yes, No or "Annuler",
    // which keeps the document and the window open); answers whether it was saved.
    bool DemanderEnregistrement();
    // The document's name as the title shows it: the file's name without its folder.
    static QString NomAffiche(const QString &Fichier);
    // Adds the tool to "Outils" unless an item already holds it; the menu then owns it.
    void AjouterOutil(TOutilsEditeurRTF *Outil);
    // Frees the items holding the tool (and the tool), or every item without one.
    void SupprimerOutil(TOutilsEditeurRTF *Outil = nullptr);

    // "&Imprimer..." (after confirmation) and "&Aperçu avant impression": the place holders filled in
    // through SurCodeCommentaire, the document laid out as a paged report, then the editor's text as it
    // was.
    void Imprimer();
    void Apercu();
    // The document as a paged report (its paper, its margins), as printed.
    std::shared_ptr<TRapport> CreerRapport() const;

    // Table commands.
    void InsererTableau(int Lignes, int Colonnes);
    void FractionnerTableau();
    void LargeurColonne();
    void HauteurLigne();
    // Applies the rules of the context menu (what is enabled and shown), as when it opens.
    void PopupMenuPopup();

    // Replaceable for the tests: the file dialogs (an empty answer: cancelled), the print run of the
    // report (default: the print dialog, then the printer) and the preview.
    std::function<QString()> DialogueOuvrir;
    std::function<QString()> DialogueEnregistrerSous;
    std::function<void(TRapport &Rapport)> ImprimerRapport;
    std::function<void(const std::shared_ptr<TRapport> &Rapport)> AfficherApercu;

    void done(int Resultat) override;

    // The toolbar's zoom choices: "500 %" to "10 %", "Largeur de page", "Page entière", "Deux pages";
    // a percentage typed in it is taken too.
    static const QStringList &ChoixZoom();
    void ChoisirZoom(const QString &Choix);

protected:
    void DoShow() override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreerMenus();
    void AppliquerMode();
    void MajZoom();
    void RemplacerCodesCommentaire();
    void ImprimerOuApercu(bool Imprimer);
    void NouveauDocument();
    QAction *Ajouter(QMenu *Menu, const QString &Libelle, std::function<void()> Action,
                     const QKeySequence &Raccourci = QKeySequence());

    TEditeurTexteRTF *FEditeur;
    QMenuBar *FMenus;
    QToolBar *FBarre1;
    QToolBar *FBarre2;
    QLabel *FPanneauZoom;
    QComboBox *FZoomBarre = nullptr;
    QMenu *FPopup;
    QMenu *FMenuOutils;
    QMenu *FMenuOptions;
    QAction *FAfficherSignets = nullptr;
    TFormRTFRecherche *FRecherche = nullptr;
    TFormRTFSymboles *FSymboles = nullptr;
    QString FDocument;
    QString FDernierFichier;
    QByteArray FTexteOrigine;
    bool FDocModifie = false;
    TModeUtilisation FModeUtilisation = tmuUnFichier;
    bool FSupprimerMenuOutils = true;
    bool FTexteRTFCorrecte = true;
    bool FEchecEnregistrement = false;
    // The user answered "Annuler" to the last save question.
    bool FEnregistrementAnnule = false;
};
