#pragma once

#include "documents/EditionContrats.h"
#include "documents/FormPrevGroupe.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QToolBar;
class QToolButton;
class TContexte;

// What the contract preview asks of the document store: the contract's own model of a model
// identifier (its stored id, empty when it has none), storing an edited copy as that model, deleting a
// stored document, and the store's node chooser (none: no manual filing).
struct TGestionDocGed
{
    std::function<QString(const QString &CodeDossier, const QString &ModeleContrat, int IdContrat)>
        RecupererModeleContrat;
    std::function<void(const QString &CodeDossier, const QString &ModeleContrat, const QString &Fichier,
                       int IdContrat)>
        SauverModeleContrat;
    std::function<void(qint64 DaaId, const QString &CodeDossier)> SupprimerDocumentGed;
    std::function<bool(QString &Cle, QString &Valeur)> DemanderPlanDeClassement;
};

// The contract preview's controls beside the framework's: "Commentaire" opens the contract's model in
// the rich-text editor and stores the edited copy as the contract's own model; "Supprimer " deletes
// that model, the help marker telling the user it exists.
class TFramePrevisualisationContrat : public TFramePrevisualisationGroupe
{
    Q_OBJECT

public:
    explicit TFramePrevisualisationContrat(QWidget *Parent = nullptr);
    ~TFramePrevisualisationContrat() override;

    TContexte *ContexteSuppression = nullptr;
    QToolBar *ToolBarModification = nullptr;
    QToolButton *ToolButtonCommentaires = nullptr;
    QToolBar *ToolBarSuppressionModele = nullptr;
    QToolButton *ToolButtonSuppressionModele = nullptr;

    const QString &FichierCmt() const { return FFichierCMT; }
    const QString &FichierCmtOrigine() const { return FFichierCMTOrigine; }
    // Raised when the model shown changed.
    std::function<void()> OnRafraichirVueEdition;
    // Opens the file in the rich-text editor, modally; replaceable for the tests.
    std::function<void(const QString &Fichier)> EditerFichier;

    void Initialiser(const QString &CodeDossier, const QString &RepTempQELPaie, const QString &ModeleContrat,
                     const QString &CodeCabinet, const TGestionDocGed &GestionDocGed);
    void ChargerFrame(const QString &FichierCMT, const QString &FichierCMTOrigine, int IdContrat);

    // The stored id of the contract's own model; empty when it has none.
    QString ObtenirIdModeleLie() const;
    // The contract's copy of the model, edited and stored as its own model.
    QString EditerModeleLie();
    void ToolButtonCommentairesClick();
    void ToolButtonSuppressionModeleClick();

private:
    void RafraichirSuppression();

    QString FFichierCMT;
    QString FFichierCMTOrigine;
    QString FCodeDossier;
    QString FRepTempQELPaie;
    QString FModeleContrat;
    QString FCodeCabinet;
    int FIdContrat = 0;
    QStringList FListeDesFichierTemp;
    TGestionDocGed FGestionDocGed;
};

// "Edition des contrats de travail": the contracts of one print request, one group per contract, each
// printed from its model; filed in the document store under "PCDT".
class TFormPrevisuContrat
    : public TFormPrevGroupe<TFramePrevisualisationContrat, TEditionContrat, TGroupeEditionContrat>
{
public:
    TFormPrevisuContrat(QWidget *AOwner, const QString &CodeDossier, const QString &RepTempQELPaie,
                        const QString &ModeleContrat, const QString &CodeCabinet,
                        const TGestionDocGed &GestionDocGed);

    TEditionContrat *Edition() const { return FEdition; }

    void AfficherEdition(int Index) override;
    void AutoriserClassementGED(bool &Autorise) override;
    void ClasserDansGED(const TSelectionEdition &Liste, TChoixUtilImpression ChoixImpression,
                        bool FichierCertifie, bool Auto) override;

private:
    void SurRafraichirVueEdition();
    // The node of the plan code from the cabinet's filing plan; false when it has none.
    bool ClasserGedAuto(QMap<QString, QString> &Noeuds, TEditionContrat &Edition);
    // The node the user picks; false when none was chosen.
    bool ClasserGedManuel(QMap<QString, QString> &Noeuds, TEditionContrat &Edition);
    void ClasserDansGedSuite(const QString &Texte, TEditionContrat &Edition, const QString &Noeud);

    TEditionContrat *FEdition = nullptr;
    TGestionDocGed FGestionDocGed;
};
