#pragma once

#include "platform/dataset/Component.h"
#include "platform/report/Canvas.h"
#include "platform/report/ExportPDF.h"
#include "templates/FichierMQT.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TCBande;
class TCChampDynamique;
class TCTampon;
class TDataSet;
class TIntegrationQR;
class TPeripheriquePDF;
class TVisualisateurPages;
class TRapport;
class TImpressionMQT;

// Money display of the live fields.
enum class TTypeChampsVivants : std::uint8_t { tcvOrigine, tcvCts, tcvSansCts };
// When a workbook's macro runs.
enum class TExecutionMacro : std::uint8_t { emJamais, emImpression, emInteraction, emToujours };

// The progress bar a print run moves, owned by the window that shows the run: shown with a maximum of
// 100 while a template runs, one step per detail band (back to the start after the maximum).
class TBarreProgression
{
public:
    virtual ~TBarreProgression() = default;
    virtual void SetVisible(bool Visible) = 0;
    virtual int Max() const = 0;
    virtual void SetMax(int Valeur) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int Valeur) = 0;
    virtual void StepUp() = 0;
};

using TImprimerBandeEvnt = std::function<void(TCBande *Bande)>;
using TImpressionMQTEvnt = std::function<void(TImpressionMQT *IMQT)>;

// The print engine: one object prints one document (a template, a PDF file, an Office document
// converted to PDF, or a registered report class) on one destination at a time. Call order: set
// DestImp, FichierSource and the optional settings; Charger; InitialiserSourceDeDonnees; Imprimer,
// repeatable with other destinations.
//
// Every run holds the process-wide print lock for its whole length, released on every path. An engine
// created with an owner is multi-thread: it prints PDF through a device of its own and refuses report
// classes.
class TImpressionMQT : public TComponent
{
public:
    explicit TImpressionMQT(TComponent *AOwner = nullptr);
    ~TImpressionMQT() override;
    QString ClassName() const override { return QStringLiteral("TImpressionMQT"); }

    // --- settings
    std::int32_t NbPagesAvant = 0;
    std::int32_t NbPages = 0;
    std::int32_t NbPagesReel = 0;
    std::int32_t NumPageEnCoursImpression = 0;
    TDestinationImpression DestImp = TDestinationImpression::diPDF;
    const QString &FichierSource() const { return FFichierSource; }
    void SetFichierSource(const QString &Valeur);
    const QString &FichierSourceOrigine() const { return FFichierSourceOrigine; }
    QString FichierDestination;
    const QString &Portee() const { return FPortee; }
    // Rebuilds the engine's own query when the value changes.
    void SetPortee(const QString &Valeur);
    QString FichierStyle;
    // The labels' captions are translated at loading into language Langue (0: none) through the
    // dictionary, in the context ContexteTraduction.
    QString ContexteTraduction;
    std::uint8_t Langue = 0;
    // How a reader opens the PDF files of the engine's own device; none keeps the device's way.
    TModesPDF PDFModes;
    QString FichierExcelEnPdf;
    QString FichierWordEnPdf;
    // The workbook's macro: its name and arguments separated by ";".
    QString Macro;
    QString FichierMacro;
    QString MacroForcerCalculExcel;
    TExecutionMacro ExecutionMacro = TExecutionMacro::emToujours;
    // The comment zones' font, from the style file when it has one.
    std::optional<TFont> FontZoneCommentaire;
    // The comment codes the last run left empty for want of a value, each once in the order met: a data
    // code by its key (its field without key), a program code as it stands. Emptied at each run.
    QStringList ValeursManquantes;
    TEnregHeader Header;
    bool GestionSpool = true;
    bool GestionAutoPagination = true;
    bool Termine() const { return FTermine; }
    bool EtatVide() const { return FEtatVide; }
    bool MultiThread() const { return FMultiThread; }
    bool UtiliseMQTIndex = false;
    std::uint8_t TailleEtiq = 1;
    TTypeChampsVivants TypeChampsVivants() const { return FTypeChampsVivants; }
    void SetTypeChampsVivants(TTypeChampsVivants Valeur);

    // The data source: the caller's, or the engine's own table or query.
    TDataSet *Donnees() const { return FDonnees; }
    void SetDonnees(TDataSet *Valeur);
    // The engine's own PDF device (a multi-thread engine's), or nullptr for the program-wide one.
    TPeripheriquePDF *PeripheriquePDF = nullptr;
    // The run's progress bar, not owned; none when null.
    TBarreProgression *BarreDeProgression = nullptr;
    // When set, the engine's elements draw there whatever the destination (traces of their figures).
    TCanvas *CanvasTrace = nullptr;

    // --- events
    std::function<void(TCChampDynamique *)> SurEvaluerDynas;
    std::function<double(const QString &)> SurRefsNonTrouvees;
    std::function<void(TCChampDynamique *)> SurEvaluerCommentaires;
    TImpressionMQTEvnt SurInteraction;
    TImprimerBandeEvnt SurImprimerBande;
    TImpressionMQTEvnt SurApresChargement;
    TImpressionMQTEvnt SurInitialiserSourceDeDonnees;

    // --- the loaded document
    TListeComposants &Composants() { return FComposants; }
    TListeComposants &ComposantsVivants() { return FComposantsVivants; }
    TListeComposants &ComposantsOle() { return FComposantsOle; }
    TListeBandes &Bandes() { return FBandes; }
    TListeBandes &ListeRuptures() { return FListeRuptures; }
    // Index of the first detail band.
    int Detail() const { return FDetail; }
    const QImage &BitMapEtiquette() const { return FBitMapEtiquette; }

    // --- operations
    virtual void Charger();
    // Charger when the document is a report class or nothing is loaded, then the data binding and
    // one run.
    virtual void Executer();
    bool EtatCharge() const { return FBandes.NbComposants() > 0; }
    void Reinitialiser();
    void InitialiserSourceDeDonnees();
    // The data source; ceErreurBDD when there is none.
    TDataSet *VerifierSourceDeDonnees();
    // One print run to DestImp.
    void Imprimer();
    void ModifierAccesBDD(const QString &Alias, const QString &Table);
    // The comment folder the program chooses after Charger: the comment zones read their file there even
    // outside the template's folders (the folder a template file names is not trusted that way).
    void ModifierCheminCommentaire(const QString &Chemin);
    void ModifierFichierCommentaire(const QString &Fichier);
    // Adds an element to the document and to the band that holds its position.
    void AffilierComposant(TCComposant *Composant);
    // Adds a stamp, which the engine then owns; as background of a page-background template it goes
    // under the band's texts, and is not taken (false, the caller keeps it) when no band holds it.
    bool AffilierTampon(TCTampon *Tampon, bool ArrierePlan);
    void RetirerComposant(TCComposant *Composant);
    // The workbook's macro when it is due: no Office automation exists here, so a due macro is logged
    // as not run and the output goes on, with the workbook recalculated by its conversion; nothing
    // happens when none is due.
    void ExecuterMacroXLS(bool Interaction);

    // --- what the document is
    // No band, or band 1 is a page background.
    bool FDP() const;
    int HauteurPageOrg() const { return Header.Orientation == 1 ? 748 : 1078; }
    int LargeurPageOrg() const { return Header.Orientation == 1 ? 1078 : 748; }
    TFormatEtat FormatEtat() const { return FormatFichier(FFichierSource); }
    // The kind under which the document is printed (an Office document converted to PDF prints as one).
    TFormatEtat FormatEtatImpression();
    int NbChampsModifiables() const;
    int NbChampsInteractifs() const;
    bool Accessible() const { return NbChampsModifiables() > 0 || NbChampsInteractifs() > 0; }

    // The report-class integration of a "*Class|param" document, found or created once.
    TIntegrationQR *IQR();
    // The pages the report class produced at loading.
    const QList<QPicture> &PagesQR() const { return FPagesQR; }

    // The process-wide lock every run holds.
    static std::recursive_mutex &VerrouImpression();

protected:
    void Notification(TComponent *Component, TOperation Operation) override;

private:
    friend class TImpressionEtatDetail;

    void ImprimerModele();
    void ImprimerFondDePage();
    bool ImprimerBande(int Top, TCBande *Bande, bool Fusionner, TDataSet *Donnees);
    void DessinerElement(TCComposant &Composant);
    void PageSuivante(bool AvecTampons);
    void ImprimerTampons();
    void CreerEtiquette();
    void OuvrirDestination(const QString &Titre);
    void FermerDestination();
    TPeripheriquePDF *PeripheriquePDFUtilise();
    TCanvas *CanvasDestination();
    // The whole page of the destination, in its canvas's pixels.
    TRect RectanglePageDestination();
    // The style elements laid over a page of an Office or PDF document.
    void ImprimerElementsAncres(int Page);
    void ImprimerQR();
    void ChargerQR();
    void ImprimerPDF();
    // The preview of a PDF document through a viewer of it.
    void ApercuPDF(std::unique_ptr<TVisualisateurPages> Visualisateur);
    void ImprimerEtatDetail();
    void ReconstruireRequete();
    void ConvertirOfficeEnPdf();

    QString FFichierSource;
    QString FFichierSourceOrigine;
    QString FPortee;
    QString FCheminCommentaireProgramme;
    bool FTermine = false;
    bool FEtatVide = false;
    bool FMultiThread = false;
    bool FPeripheriquePDFCree = false;
    TTypeChampsVivants FTypeChampsVivants = TTypeChampsVivants::tcvOrigine;
    TDataSet *FDonnees = nullptr;
    std::unique_ptr<TDataSet> FDonneesPropres;
    TListeComposants FComposants;
    TListeComposants FComposantsVivants;
    TListeComposants FComposantsOle;
    TListeBandes FBandes;
    TListeBandes FListeRuptures;
    int FDetail = -1;
    std::unique_ptr<TCBande> FDPDt;
    QImage FBitMapEtiquette;
    // The PDF document the preview takes its pages from, one at a time as they are shown.
    std::unique_ptr<TVisualisateurPages> FVisualisateurApercu;
    TIntegrationQR *FIQR = nullptr;
    bool FIQRPropre = false;
    QList<QPicture> FPagesQR;
    QSize FTaillePageQR;
    QString FTitreQR;
};

// The engines of one preview with their print flags, 0-based.
struct TInfosEtat
{
    TImpressionMQT *IMQT = nullptr;
    bool ImprimerEtat = false;
    bool SurSommaire = false;
};

class TListeImpressionMQT
{
public:
    ~TListeImpressionMQT() { ToutSupprimer(false); }
    void Ajouter(TImpressionMQT *IMQT, bool ImprimerEtat, bool SurSommaire);
    void Supprimer(int Index, bool SupprimerIMQT);
    void ToutSupprimer(bool SupprimerIMQT);
    int Count() const { return static_cast<int>(FElements.size()); }
    TInfosEtat LElements(int Index) const { return FElements.at(Index); }
    void EElements(int Index, const TInfosEtat &Valeur) { FElements[Index] = Valeur; }
    bool LImprimerEtat(int Index) const { return FElements.at(Index).ImprimerEtat; }
    void EImprimerEtat(int Index, bool Valeur) { FElements[Index].ImprimerEtat = Valeur; }
    bool LSurSommaire(int Index) const { return FElements.at(Index).SurSommaire; }
    void ESurSommaire(int Index, bool Valeur) { FElements[Index].SurSommaire = Valeur; }
    int NbSelectionnes() const;

private:
    QList<TInfosEtat> FElements;
};
