#pragma once

#include "documents/EditionGroupe.h"
#include "ui/forms/FicheBDD.h"
#include "ui/previews/FormChoixImpression.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTabBar;
class QToolBar;
class QToolButton;
class TPreview;

// The controls of a group preview: the group counter, its navigation and list, the zoom and output
// buttons, one tab per document of the group, the page viewer's host and the page counter. The window
// wires them; a derived frame adds its own controls beside the viewer (ZoneEdition).
class TFramePrevisualisationGroupe : public QWidget
{
    Q_OBJECT

public:
    explicit TFramePrevisualisationGroupe(QWidget *Parent = nullptr);

    QWidget *PanelTop = nullptr;
    QWidget *PanelGroupe = nullptr;
    QLabel *LabelGroupe = nullptr;
    QLineEdit *EditGroupe = nullptr;
    QLabel *LabelSepGroupe = nullptr;
    QLabel *StaticTextNbGroupe = nullptr;
    QToolBar *ToolBarGroupe = nullptr;
    QToolButton *ToolButtonPremierGroupe = nullptr;
    QToolButton *ToolButtonPrecedentGroupe = nullptr;
    QToolButton *ToolButtonSuivantGroupe = nullptr;
    QToolButton *ToolButtonDernierGroupe = nullptr;
    QComboBox *ComboBoxGroupe = nullptr;
    QToolBar *ToolBarActionBtn = nullptr;
    QToolButton *ToolButtonAjustement = nullptr;
    QToolButton *ToolButtonZoom = nullptr;
    QToolButton *ToolButtonImprimer = nullptr;
    QToolButton *ToolButtonFermer = nullptr;
    QTabBar *TabControlEditions = nullptr;
    // Holds PanelEdition; derived frames put their panels beside it.
    QWidget *ZoneEdition = nullptr;
    QHBoxLayout *LayoutZoneEdition = nullptr;
    QWidget *PanelEdition = nullptr;
    QWidget *PanelTabControl = nullptr;
    QToolBar *ToolBarEdition = nullptr;
    QToolButton *ToolButtonPremierEdition = nullptr;
    QToolButton *ToolButtonPrecedentEdition = nullptr;
    QToolButton *ToolButtonSuivantEdition = nullptr;
    QToolButton *ToolButtonDernierEdition = nullptr;
    QLabel *LabelPage = nullptr;
    QLineEdit *EditPage = nullptr;
    QLabel *LabelSepPage = nullptr;
    QLabel *StaticTextNbPage = nullptr;
    QMenu *PopupMenuZoom = nullptr;
    QAction *MenuItemZoomAvant = nullptr;
    QAction *MenuItemZoomArriere = nullptr;
    QMenu *PopupMenuAjuster = nullptr;
    QAction *MenuItemAutomatiqueZoom = nullptr;
    QAction *MenuItemMinimumZoom = nullptr;
    QAction *MenuItemMaximumZoom = nullptr;

    // Set by the window; a derived frame calls it after it changed the shown document.
    std::function<void()> SurRafraichirPreview;

    // The group list as wide as its longest label, and the top row's room for every control it may show,
    // those only some documents show included: called once the labels or the controls change.
    void AjusterLargeurHaut();

protected:
    void changeEvent(QEvent *Event) override;
};

// One entry of an output action: its list text ("group - document") and its document.
using TSelectionEdition = QList<QPair<QString, TEdition *>>;

// The group preview window over its groups of documents: one document shown at a time in the page
// viewer over the program's preview recorder, groups chosen in the list or with the buttons (F7, F8,
// with Shift the first and last), documents with the tabs, pages with the page buttons; the output
// action sends the chosen documents to the printer, one PDF file, a mail or the document store through
// the output-choice dialog. The generic part of every group preview; the groups live in the derived
// template below.
class TFormPrevGroupeBase : public TFicheBDD
{
    Q_OBJECT

public:
    ~TFormPrevGroupeBase() override;

    TFramePrevisualisationGroupe *FrameBase() const { return FFrame; }
    TPreview *Preview() const { return FPreview; }
    bool MasquerFiligranes = false;
    // Asked, when set, whether the document store may be offered.
    std::function<void(bool &Autoriser)> SurAutoriserClassementGED;
    // The output-choice dialog, alive during an output action (or shown by MontrerChoixSortie).
    TFormChoixEtats *FormChoixEtats() const { return FFormChoixEtats.get(); }

    // Shows the first group and the window (not modal); with DoitLibererFermeture the window frees
    // itself when closed.
    void Previsualiser(bool DoitLibererFermeture);

    int GroupeCourant() const;
    void AllerAuGroupe(int N);
    void AllerALaPage(int N);
    void ZoomAvant();
    void ZoomArriere();
    void SetZoom(int Valeur);
    int Zoom() const;
    void ZoomAutomatique();
    // Shows document Index (clamped) of the current group.
    virtual void AfficherEdition(int Index);
    virtual void RafraichirPreview();
    virtual void AutoriserClassementGED(bool &Autorise);
    // Files the listed documents in the document store.
    virtual void ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression ChoixImpression,
                                bool FichierCertifie, bool Auto) = 0;

    // The output action ("Imprimer", Ctrl+P): the dialog, then ProduireSorties.
    void ToolButtonImprimerClick();
    // The output-choice dialog as the output action prepares it, shown without waiting and left open
    // until the preview closes (the demo's tour pictures it); nullptr when there is no document.
    TFormChoixEtats *MontrerChoixSortie();
    // What the output action does once the dialog answered: Selection in list order; the PDF file
    // Chemin, the mail (its attachment a private copy named after the first text, removed once handed
    // over), the filing, the opening of the PDF file and the printing as Choix says, NbCopies times
    // over (at least once). The PDF file written at Chemin, if any.
    QString ProduireSorties(const TSelectionEdition &Selection, TChoixUtilImpression Choix, bool Certifier,
                            const QString &Chemin, bool Mail, bool OuvrirPDF, int NbCopies = 1);
    // What became of the mail of the last ProduireSorties: none asked, handed to the mail program, or
    // no mail program took it (the PDF file is then kept at Chemin for the user to attach by hand).
    enum TIssueMail { imAucun, imTransmis, imEchoue };
    TIssueMail IssueMail() const { return FIssueMail; }
    // What the output action tells once done: the PDF file written, the documents printed, filed or
    // handed to the mail program (NbDocuments of them), or that no mail program took the message;
    // empty when nothing was produced.
    static QString CompteRenduSorties(TChoixUtilImpression Choix, const QString &Pdf, int NbDocuments,
                                      bool Classement, TIssueMail Mail);
    // Shows the output action's report; when set, it replaces the message box (tests read it).
    std::function<void(const QString &Texte)> SurCompteRendu;
    // Prints one document on the program printer; when set, it replaces that printer (tests count the
    // documents printed).
    std::function<void(TEdition &Edition)> SurImprimerEdition;
    // Hands the mail's attachment to the mail program, true when a program took it; when set, it
    // replaces that program (tests read the attachment while it exists).
    std::function<bool(const QString &Fichier)> SurEnvoyerMail;
    // Every document of every group, its text "group - document".
    TSelectionEdition ListeEditions() const;
    // The name of a PDF file of the selection, after the groups its documents belong to: the group's
    // label when they are one group's, else the first group's label followed by " et <n> autre(s)".
    QString NomPdfSelection(const TSelectionEdition &Selection) const;

    // The groups as the generic part sees them.
    virtual int NbGroupes() const = 0;
    virtual QString LibelleGroupe(int Index) const = 0;
    virtual QList<TEdition *> EditionsGroupe(int Index) const = 0;

protected:
    TFormPrevGroupeBase(TFramePrevisualisationGroupe *Frame, QWidget *Parent);
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    // Adds a group's label to the list.
    void AjouterLibelleGroupe(const QString &Libelle);

private:
    void ComboBoxGroupeChange();
    void EditGroupeValide();
    void Proteger(const std::function<void()> &Action);

    TFramePrevisualisationGroupe *FFrame = nullptr;
    TPreview *FPreview = nullptr;
    std::unique_ptr<TFormChoixEtats> FFormChoixEtats;
    TIssueMail FIssueMail = imAucun;
    // Makes FFormChoixEtats anew for the documents of Liste: their names, the name proposed (Propose),
    // the stamps and the filing as allowed; answers whether the filing is.
    bool PreparerChoixSortie(const TSelectionEdition &Liste, const QString &Propose);
    // The name offered for the output: the group on screen's.
    QString NomProposeSortie() const;
    bool FDoitLibererFermeture = false;
};

// The group preview over frame TFrame, documents T and groups TGroupe (a TGroupeEdition<T>). Groups are
// owned, or added by their producer, which keeps them alive as long as the window.
template<class TFrame, class T, class TGroupe>
class TFormPrevGroupe : public TFormPrevGroupeBase
{
public:
    explicit TFormPrevGroupe(QWidget *Parent = nullptr)
        : TFormPrevGroupeBase(new TFrame(), Parent)
    {}

    TFrame *Frame() const { return static_cast<TFrame *>(FrameBase()); }
    const std::vector<TGroupe *> &Groupes() const { return FGroupes; }

    // A new group, owned, its label added to the list.
    template<class... Args>
    TGroupe *Ajouter(Args &&...Arguments)
    {
        FPossedes.push_back(std::make_unique<TGroupe>(std::forward<Args>(Arguments)...));
        AjouterGroupe(FPossedes.back().get());
        return FPossedes.back().get();
    }
    // A group its producer keeps.
    void AjouterGroupe(TGroupe *Groupe)
    {
        FGroupes.push_back(Groupe);
        AjouterLibelleGroupe(Groupe->Libelle());
    }

    // Every document of every group in its own file "group - document.pdf" in the folder.
    QList<TFichierPDF<T>> ImprimerPDFs(const QString &Dossier)
    {
        return EditionsPDF::ImprimerPDFs(FGroupes, Dossier);
    }
    // Every document of every group into one temporary file; its path.
    QString ImprimerUnPDF() { return EditionsPDF::ImprimerUnPDF(FGroupes); }
    static void ImprimerPDF(T &Edition, const QString &Chemin) { EditionsPDF::ImprimerPDF(Edition, Chemin); }

    int NbGroupes() const override { return int(FGroupes.size()); }
    QString LibelleGroupe(int Index) const override { return FGroupes.at(std::size_t(Index))->Libelle(); }
    QList<TEdition *> EditionsGroupe(int Index) const override
    {
        QList<TEdition *> l;
        for (const auto &e : FGroupes.at(std::size_t(Index))->Editions())
            l << e.get();
        return l;
    }
    // The group shown (nullptr without one).
    TGroupe *Groupe() const
    {
        const int i = GroupeCourant();
        return i >= 0 && i < NbGroupes() ? FGroupes.at(std::size_t(i)) : nullptr;
    }

private:
    std::vector<TGroupe *> FGroupes;
    std::vector<std::unique_ptr<TGroupe>> FPossedes;
};
