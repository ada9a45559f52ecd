#pragma once

#include "ui/macro/FicheMacro.h"
#include "ui/previews/FormChoixImpression.h"
#include "ui/windows/QelMultiEcrans.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class TRapport;
class TFormPrevisuGen;

// The previews' toolbar pieces: a text button with its hint, a right-aligned number field.
namespace BarrePrevisualisation {
// A text button added to a preview's tool bar. The bar keeps the width of all its buttons: the
// previews' bars sit in plain layouts, where the tool bar's "»" overflow cannot show controls, so a
// bar that shrank would hide its buttons out of reach; the window grows to hold them instead.
QToolButton *Bouton(QToolBar *Barre, const QString &Nom, const QString &Texte, const QString &Bulle);
QLineEdit *EditNombre(QWidget *Parent, const QString &Nom);
} // namespace BarrePrevisualisation

using TSurGEDClickEvnt = std::function<void(TFormPrevisuGen *Sender, const QString &Fichier,
                                            TChoixUtilImpression ChoixUtilImpression, bool FichierCertifie)>;
using TSurMailClickEvnt =
    std::function<void(TFormPrevisuGen *Sender, const QString &EMail, const QString &Fichier)>;
using TSurAvantImprimerEtat = std::function<void(int Numero, const std::shared_ptr<TRapport> &QuickRep)>;

// "Prévisualisation": the preview of one paged report or of a list of reports shown one after the
// other. It pages and zooms, copies a page or the report's text, exports the text, and produces the
// document through the print choice: printing, PDF file, mail and filing in the document store
// (through the caller's event), with an optional password and sealing. Temporary files it writes
// (mail and filing PDFs, text copies) live in the private temporary folder and are removed when the
// window goes.
class TFormPrevisuGen : public TFicheMacro
{
    Q_OBJECT

public:
    // Raises EQELException "Erreur lors de l'initialisation de l'imprimante (%s) !" when the print
    // choice window cannot be made.
    explicit TFormPrevisuGen(QWidget *Parent = nullptr);
    ~TFormPrevisuGen() override;

    // The util buttons 1 to 5 of the toolbar, hidden at creation.
    bool Boutons(int Index) const;
    void SetBoutons(int Index, bool Valeur);
    QToolButton *BoutonUtil(int Index) const;

    const std::shared_ptr<TRapport> &QuickRepActif() const { return FQuickRepActif; }
    void SetQuickRepActif(const std::shared_ptr<TRapport> &Valeur);
    // The reports shown one after the other; empty for a single report.
    QList<std::shared_ptr<TRapport>> &ListeQuickReports() { return FListeQuickReports; }
    int NumeroEtat() const { return FNumeroEtat; }
    void SetNumeroEtat(int Valeur);
    int NbPages() const { return FNbPages; }
    int PageCourante() const { return FPage; }
    int Zoom() const { return FZoom; }

    void SetSurGEDClick(TSurGEDClickEvnt Valeur);
    void SetSurMailClick(TSurMailClickEvnt Valeur) { FSurMailClick = std::move(Valeur); }
    void SetSurAvantImprimerEtat(TSurAvantImprimerEtat Valeur) { FSurAvantImprimerEtat = std::move(Valeur); }
    const QString &AdresseEMailDest() const { return FAdresseEMailDest; }
    void SetAdresseEMailDest(const QString &Valeur) { FAdresseEMailDest = Valeur; }
    TFormChoixImpression *FormChoixImpression() const { return FFormChoixImpression.get(); }

    // Navigation, as the toolbar's buttons.
    void AllerPage(int Numero);
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();
    // Zoom, as the menus: fit to the page's width, 30, 200, plus or minus 10 within 30..200.
    void ZoomAuto();
    void SetZoom(int Valeur);
    void ZoomAvant();
    void ZoomArriere();

    // "Copier dans le presse-papier...": the report's text, one line per printed line, fields
    // separated by tabs. "Copier l'image de la page...": the current page as an image.
    void CopierTexte();
    void CopierImagePage();
    // "Exporter dans un fichier texte..." to the file (the menu asks its name).
    void ExporterFichierTexte(const QString &Fichier);

    // "Imprimer": shows the print choice and produces the document as chosen.
    void Imprimer();
    // Produces the document as the print choice answered: printing pages De to A (0 and 0: all),
    // then mail, PDF and filing, each export sealed with Certifier.
    void ProduireDocument(TChoixUtilImpression Choix, bool Certifier, int De = 0, int A = 0);
    // Prints the reports, pages De to A of the first one only when both are positive.
    void ImprimerEtats(int De, int A);
    // Writes the reports as one PDF file under MotDePasse (see ExportPDF::ParametresExport); seals
    // it with Certifier (a failure raises) and, with GererOuvrirPDF and the choice window's mark, opens
    // it. GestMotDePasse is accepted and not used.
    bool ExportQuickRepFichierPDF(const QString &MotDePasse, const QString &Fichier, bool GestMotDePasse,
                                  bool Certifier, bool GererOuvrirPDF);

    // The PDF name an "IMPRIMERPDF" macro line gives: "#TITREETAT" becomes the report's title, with its
    // "/" as "-".
    static QString NomFichierMacroPDF(const QString &Modele, const QString &Titre);

protected:
    void DoShow() override;
    void changeEvent(QEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void CreerComposants();
    void Proteger(const std::function<void()> &Action);
    void AfficherPage();
    void PageEditee();
    void EtatEdite();
    void EntierIncorrect(QLineEdit *Edit);
    void Fermer();
    void DemanderFichierTexte();
    void ExporterTexte(const QString &Fichier);
    QList<const TRapport *> Rapports() const;
    QString FichierTemporaire(const QString &Nom);
    void ExporterPDFChoisi(const QString &MotDePasse, bool Certifier);
    void EnvoyerMail(const QString &MotDePasse, bool Certifier);
    void Classer(TChoixUtilImpression Choix, const QString &MotDePasse, bool Certifier);

    std::array<bool, 5> FBoutons{};
    int FNbPages = 0;
    int FNumeroEtat = -1;
    int FPage = 0;
    int FZoom = 100;
    std::shared_ptr<TRapport> FQuickRepActif;
    QList<std::shared_ptr<TRapport>> FListeQuickReports;
    TSurGEDClickEvnt FSurGEDClick;
    TSurMailClickEvnt FSurMailClick;
    TSurAvantImprimerEtat FSurAvantImprimerEtat;
    QString FAdresseEMailDest;
    std::unique_ptr<TFormChoixImpression> FFormChoixImpression;
    TFormMultiEcrans FFormMultiEcrans;
    QStringList FFichiersTemporaires;
    bool FAvertissement = false;
    bool FErreurAffichee = false;

    QScrollArea *QRPreview = nullptr;
    QLabel *ImagePage = nullptr;
    QStatusBar *StatusBarPrevu = nullptr;
    QWidget *PanelUtil = nullptr;
    std::array<QToolButton *, 5> ToolButtonUtil{};
    QToolButton *ToolButtonImprimer = nullptr;
    QToolButton *ToolButtonCopier = nullptr;
    QToolButton *ToolButtonFermer = nullptr;
    QLineEdit *EditPage = nullptr;
    QLineEdit *EditDoc = nullptr;
    QLabel *StaticTextNbPages = nullptr;
    QLabel *StaticTextNbDoc = nullptr;
};

// Up to five caller-defined buttons for a preview's util toolbar: button n shows when its click event
// is set, with the n-th image of Images and its hint.
class TGestionBoutonPrevGen
{
public:
    QList<QIcon> Images;
    std::array<QString, 5> HintBouton;
    std::array<std::function<void()>, 5> SurClickBouton;

    void AffilierPrev(TFormPrevisuGen *Prev) const;
};
