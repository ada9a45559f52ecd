#pragma once

#include "platform/dataset/Component.h"
#include "templates/apercu/FormPrev.h"

#include <QPushButton>

#include <memory>

// The preview component through which documents reach the user: a caller adds documents (a title and an
// entry naming a template, an Office or PDF file, or a registered report class, optionally followed by
// ";alias;table"), sets options and events, then shows them in the monitor (Previsualiser) or produces
// the outputs at once (Imprimer, ImprimerPDF). Everything lives in the monitor window it owns.
class TCustomPrevisualisation : public TComponent
{
public:
    explicit TCustomPrevisualisation(TComponent *AOwner = nullptr);
    ~TCustomPrevisualisation() override;
    QString ClassName() const override { return QStringLiteral("TCustomPrevisualisation"); }

    TFormPrev *Moniteur() const { return FMoniteur.get(); }

    // --- properties
    QStringList ListeEtats() const { return FMoniteur->ListeEtats; }
    void SetListeEtats(const QStringList &Valeur) { FMoniteur->ListeEtats = Valeur; }
    QStringList NomEtats() const { return FMoniteur->NomEtats; }
    void SetNomEtats(const QStringList &Valeur) { FMoniteur->NomEtats = Valeur; }
    bool Impression() const;
    void SetImpression(bool Valeur);
    bool ChoixDesEtats() const { return FMoniteur->ChoixDesEtats(); }
    void SetChoixDesEtats(bool Valeur) { FMoniteur->SetChoixDesEtats(Valeur); }
    TChoixUtilImpression ChoixAutoImpression() const { return FMoniteur->ChoixAutoImpression; }
    void SetChoixAutoImpression(TChoixUtilImpression Valeur) { FMoniteur->ChoixAutoImpression = Valeur; }
    int Zoom() const { return FMoniteur->Zoom(); }
    // -1 fits the page width.
    void SetZoom(int Valeur) { FMoniteur->SetZoom(Valeur); }
    bool Pagination() const { return FPagination; }
    void SetPagination(bool Valeur) { FPagination = Valeur; }
    int NumPremierEtatPagine() const { return FMoniteur->NumPremierEtatPagine; }
    void SetNumPremierEtatPagine(int Valeur) { FMoniteur->NumPremierEtatPagine = Valeur; }
    bool PaginerPremierEtat() const { return false; }
    void SetPaginerPremierEtat(bool) {}
    QString AdresseEMailDest() const { return FMoniteur->AdresseEMailDest; }
    void SetAdresseEMailDest(const QString &Valeur) { FMoniteur->AdresseEMailDest = Valeur; }
    bool RetirerIQRVide() const { return FMoniteur->RetirerIQRVide; }
    void SetRetirerIQRVide(bool Valeur) { FMoniteur->RetirerIQRVide = Valeur; }
    bool ModeInteraction() const { return FMoniteur->ModeInteraction; }
    void SetModeInteraction(bool Valeur) { FMoniteur->ModeInteraction = Valeur; }
    QString TitreEtat() const { return FMoniteur->TitreEtat; }
    void SetTitreEtat(const QString &Valeur) { FMoniteur->TitreEtat = Valeur; }
    bool AfficherProgression() const { return FAfficherProgression; }
    void SetAfficherProgression(bool Valeur);
    void SetAutoriserFiligrane(bool Valeur) { FMoniteur->SetAutoriserFiligrane(Valeur); }
    void SetSurAppelGED(TFormPrev::TSurAppelGED Valeur) { FMoniteur->SetSurAppelGED(std::move(Valeur)); }
    void SetSurAppelMail(std::function<void(const QString &, const QString &)> Valeur)
    {
        FMoniteur->SurAppelMail = std::move(Valeur);
    }
    TColor CouleurDeFond() const { return FMoniteur->CouleurDeFond(); }
    void SetCouleurDeFond(TColor Valeur) { FMoniteur->SetCouleurDeFond(Valeur); }
    Qt::WindowStates WindowState() const { return FMoniteur->windowState(); }
    void SetWindowState(Qt::WindowStates Valeur) { FMoniteur->setWindowState(Valeur); }
    QString RacineBaseRegistre() const { return FMoniteur->RacineBaseRegistre; }
    void SetRacineBaseRegistre(const QString &Valeur) { FMoniteur->RacineBaseRegistre = Valeur; }
    int NumeroEtat() const { return FMoniteur->NumeroEtat(); }
    bool PaginerSelection() const { return FMoniteur->PaginerSelection(); }
    TImpressionMQT *DescEtats(int Idx) const { return LDescEtats(Idx); }
    TImpressionMQT *LDescEtats(int Idx) const;

    // --- operations
    void AjouterEtat(const QString &Libelle, const QString &Etat);
    void ViderListeEtats();
    bool ChargerLesEtats() { return FMoniteur->ChargerLesEtats(); }
    TResultatImpression Paginer(bool AvecProgression) { return FMoniteur->Paginer(AvecProgression); }
    void CalculerEtats() { FMoniteur->CalculerEtats(); }
    int NumeroPage(int NumeroDoc) { return FMoniteur->NumeroPage(NumeroDoc); }
    int NbPages(int NumeroDoc) { return FMoniteur->NbPages(NumeroDoc); }
    // Loads, paginates when asked, then shows (Afficher) or runs the outputs; false when nothing
    // was loaded or the pagination was cancelled.
    virtual bool Executer(bool Afficher);
    void Previsualiser() { Executer(true); }
    bool Imprimer() { return Executer(false); }
    // Every selected document as a PDF file: one file each in the temporary "ExportPDF" folder (emptied
    // first) when DissocierLesDocuments, else one file with a bookmark per document.
    bool ImprimerPDF(bool DissocierLesDocuments);
    void Afficher() { FMoniteur->Afficher(); }
    void RafraichirApercu() { FMoniteur->RafraichirApercu(); }
    void RafraichirEtats() { FMoniteur->RafraichirEtats(); }
    QPushButton *BitBtnAvance(int Index) const { return FMoniteur->BitBtnAvance(Index); }

protected:
    // Production runs with the PDF output only (one file per document when Dissocier, in the temporary
    // "ExportPDF" folder emptied first), then the program's choice comes back.
    bool ProduirePDF(bool Dissocier, const std::function<bool()> &Production);

private:
    bool FPagination = false;
    std::unique_ptr<TFormPrev> FMoniteur;
    bool FAfficherProgression = true;
};

// The ready component.
class TPrevisualisationGenerique : public TCustomPrevisualisation
{
public:
    using TCustomPrevisualisation::TCustomPrevisualisation;
    QString ClassName() const override { return QStringLiteral("TPrevisualisationGenerique"); }
};
