#pragma once

#include "documents/DocumentEditionBulletin.h"
#include "documents/FormPrevGroupe.h"
#include "documents/GestionMQTBulletin.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QSplitter;
class QTableWidget;
class QToolButton;
class TGestionEditionBulletin;
class TQELPaieDatabase;
class TQelModuleInfosVariables;

// What the payslip preview reads and asks besides its documents: the dossier's and common payroll
// bases, the supervisor base (filing plan), the client component's document store, and the store's
// model lookups, deletion and node chooser (none: nothing of the kind is offered).
struct TContextePrevisuBulletin
{
    TContexteModeles Modeles; // dossier code, dossier and supervisor bases, templates folder, store
    TQELPaieDatabase *BaseCommune = nullptr;
    // The stored id of the contract's own model of that type; empty when it has none.
    std::function<QString(const QString &TypeModele, int IdContrat)> ModeleContrat;
    // Deletes a stored document.
    std::function<void(const QString &DaaId)> SupprimerDocument;
    // The store's node chooser: true with the node's id (Cle) and its label (Valeur).
    std::function<bool(QString &Cle, QString &Valeur)> DemanderPlanDeClassement;
};

// The payslip preview's controls beside the framework's: the "Explication du bulletin" panel with the
// payslip's lines, its month and year totals and its paid-leave counters; "Commentaire" and
// "Supprimer " for leaving documents; "Valider" for a payslip.
class TFramePrevisualisationBulletin : public TFramePrevisualisationGroupe
{
    Q_OBJECT

public:
    explicit TFramePrevisualisationBulletin(QWidget *Parent = nullptr);
    ~TFramePrevisualisationBulletin() override;

    QSplitter *SplitterBulletin = nullptr;
    QWidget *PanelGrille = nullptr;
    QLabel *LabelExplication = nullptr;
    QTableWidget *AdvColumnGridRubriques = nullptr;
    QGroupBox *GroupBoxCumuls = nullptr;
    QTableWidget *AdvColumnGridCumul = nullptr;
    QGroupBox *GroupBoxConges = nullptr;
    QTableWidget *AdvColumnGridCP = nullptr;
    QToolButton *ToolButtonCommentaire = nullptr;
    QToolButton *ToolButtonSupprimer = nullptr;
    QLabel *ContexteSuppression = nullptr;
    QToolButton *ToolButtonValider = nullptr;

    // Called when "Valider" is clicked, with the payslip shown.
    std::function<void(int BulId)> SurClickBoutonValider;
    // Whether the payslip was validated during this run: its "Valider" then stays hidden.
    std::function<bool(int BulId)> SurBulletinValide;
    // Moves on after a validation: the next group, or the window closed after the last one.
    std::function<void()> SurApresValidation;

    void Initialiser(const TContextePrevisuBulletin &Contexte);
    // Loads the frame for a document of the contract's group.
    void ChargerFrame(TEditionDocContrat *Edition, int IdContrat);
    int IdBulAffiche() const { return FIdBulAffiche; }
    // The payslip's line grid holds, for each line row, its item in the hidden RUB_ID column.
    int LigneRubrique(int Rubrique) const;

private:
    void ChargerExplication(int BulId);
    void ChargerLignes(int BulId);
    void ChargerConges();
    void ChargerCumuls();
    void EvaluerSuppression();
    void Valider();
    void Commenter();
    void SupprimerModele();
    QString TexteCellule(int Colonne, double Valeur, int Rubrique) const;

    struct TLigne
    {
        int Rubrique = 0;
        QString Libelle;
        double Mt[9] = {};
        bool ForfSoc = false;
        bool Crds = false;
        QString Excedent;
        QString Explication;
        bool Imprimer = true;
        bool Gras = false;
    };
    const TLigne *Ligne(int Rubrique) const;

    TContextePrevisuBulletin FContexte;
    std::unique_ptr<TQelModuleInfosVariables> FModuleInfosVariables;
    QList<TLigne> FLignes;
    bool FGridExplicationEstCharge = false;
    int FIdContrat = 0;
    int FIdBulAffiche = -1;
    TEditionDocContrat *FEdition = nullptr;
};

// "Edition des bulletins": the documents of a payslip production, one group per contract ("Contrat"),
// with the payslip's explanation beside it, its validation, and the leaving documents' comment and
// model. Documents are filed in the document store by their function's node, or where the user
// chooses.
class TFormPrevisuBulletin
    : public TFormPrevGroupe<TFramePrevisualisationBulletin, TEditionDocContrat, TGroupeBulletin>
{
public:
    TFormPrevisuBulletin(QWidget *Parent, const TContextePrevisuBulletin &Contexte);
    ~TFormPrevisuBulletin() override;

    // A new group of the contract.
    TGroupeBulletin *Ajouter(const QString &Libelle, int ContratId);
    // Shows a payslip production's documents: the window keeps the production alive, and its "Valider"
    // runs the production's validation.
    void Adopter(std::unique_ptr<TGestionEditionBulletin> Gestion);
    TGestionEditionBulletin *Gestion() const { return FGestion.get(); }

    // One PDF file per document in the folder ("group - document.pdf"); the payslips among them in
    // preview order, with whether each is the simplified one.
    QList<TFichierPDFBulletin> ImprimerPDFBulletins(const QString &Chemin);
    // The document in the temporary folder as " <label>.pdf"; its path.
    QString ImprimerPDFDocument(TEditionDocContrat &Document);

    void AfficherEdition(int Index) override;
    void AutoriserClassementGED(bool &Autorise) override;
    void ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression ChoixImpression,
                        bool FichierCertifie, bool Auto) override;

private:
    TContextePrevisuBulletin FContexte;
    std::unique_ptr<TGestionEditionBulletin> FGestion;
};
