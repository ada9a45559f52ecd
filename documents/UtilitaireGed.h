#pragma once

#include "ui/previews/FormChoixImpression.h"

#include <QString>

#include <functional>
#include <memory>

class IClientGed;
class TQELPaieDatabase;

// The document-store filing hooks handed to document producers: they create the filing object when
// they need it and never reach the client component themselves.
//
// TUtilitaireGed files the PDF an output run has just written, automatically under the node the
// cabinet's filing plan gives the function, or manually where the user chooses.
class TUtilitaireGed
{
public:
    // The document name the output-choice dialog holds; none when the object is only used through
    // AjouterDocumentManuelTest.
    using TNomDialogue = std::function<QString()>;

    TUtilitaireGed(TNomDialogue NomDialogue, const QString &CodeDossier, const QString &PlanClassement,
                   const QString &Periode, const QString &Criteres);
    virtual ~TUtilitaireGed() = default;

    // Files the file as the choice says (automatic filing wins when both are chosen), under the
    // dialog's document name.
    void SurAppelGEDEdition(const QString &Fichier, TChoixUtilImpression Choix, bool FichierCertifie,
                            bool AfficherMessage);
    // The same under the caller's name, or the dialog's when the caller's is blank.
    void SurAppelGEDEdition(const QString &Fichier, TChoixUtilImpression Choix, bool FichierCertifie,
                            const QString &NomDocument, bool AfficherMessage);

    virtual QString ClasserManuel(const QString &CodeDossier, const QString &CheminFichier,
                                  const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                                  const QString &Periode, const QString &Criteres, bool AfficherMessage) = 0;
    virtual QString ClasserAuto(const QString &CodeDossier, const QString &CheminFichier,
                                const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                                const QString &Periode, const QString &Criteres, bool AfficherMessage) = 0;

protected:
    TNomDialogue FNomDialogue;
    QString FCodeDossier;
    QString FPlanClassement;
    QString FPeriode;
    QString FCriteres;
};

// The filing object over the client component and the cabinet's filing plan (supervisor base).
class TAppelGedEdition : public TUtilitaireGed
{
public:
    TAppelGedEdition(IClientGed &Ged, TQELPaieDatabase &BaseSuperviseur, TNomDialogue NomDialogue,
                     const QString &CodeDossier, const QString &PlanClassement, const QString &Periode,
                     const QString &Criteres);

    // The node of a filing-plan code in the cabinet's plan; -1 when the function has none.
    static qint64 NoeudPlanClassement(TQELPaieDatabase &BaseSuperviseur, const QString &PlanClassement);

    QString ClasserManuel(const QString &CodeDossier, const QString &CheminFichier,
                          const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                          const QString &Periode, const QString &Criteres, bool AfficherMessage) override;
    // Under the function's node; manually when the cabinet's plan has no node for it.
    QString ClasserAuto(const QString &CodeDossier, const QString &CheminFichier,
                        const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                        const QString &Periode, const QString &Criteres, bool AfficherMessage) override;
    QString AjouterDocumentManuelTest(const QString &CodeDossier, const QString &CheminFichier,
                                      const QString &PlanDeClassement, const QString &Nom,
                                      const QString &Origine, const QString &Periode,
                                      const QString &Criteres);

private:
    IClientGed &FGed;
    TQELPaieDatabase &FBaseSuperviseur;
};

// Files one file under a given node.
class TClassementGed
{
public:
    virtual ~TClassementGed() = default;
    virtual QString ClasserFichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                                          const QString &ArbogedId, const QString &DocNom,
                                          const QString &Origine, const QString &Exercice,
                                          const QString &Criteres, int Signature, double DateDocument,
                                          bool Diffusable) = 0;
};

class TClassementGEDEdition : public TClassementGed
{
public:
    explicit TClassementGEDEdition(IClientGed &Ged)
        : FGed(Ged)
    {}
    // Nothing is filed under the node "-1" (an empty id is returned).
    QString ClasserFichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                                  const QString &ArbogedId, const QString &DocNom, const QString &Origine,
                                  const QString &Exercice, const QString &Criteres, int Signature,
                                  double DateDocument, bool Diffusable) override;

private:
    IClientGed &FGed;
};

// How producers create the filing object they were handed.
using TClasseUtilitaireGed = std::function<std::unique_ptr<TUtilitaireGed>(
    TUtilitaireGed::TNomDialogue NomDialogue, const QString &CodeDossier, const QString &PlanClassement,
    const QString &Periode, const QString &Criteres)>;
