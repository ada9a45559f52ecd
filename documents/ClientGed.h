#pragma once

#include "documents/FormParamDocumentsPerso.h"
#include "documents/SignaletiqueAnnexe.h"

#include <QString>
#include <QStringList>

class TVeyClientSuperviseur;

// What the documents ask of the client component's document store: the personalised models of a
// contract, a dossier and the cabinet (as local files), storing a contract's model, and filing a file
// automatically under a node or manually.
class IClientGed
{
public:
    virtual ~IClientGed() = default;

    // The local file of the model of that identifier; empty when none is stored or the store is not
    // signed in.
    virtual QString FichierModeleContrat(const QString &CodeDossier, const QString &Identifiant,
                                         qint64 IdContrat) = 0;
    virtual QString FichierModeleDossier(const QString &CodeDossier, const QString &Identifiant) = 0;
    // The cabinet's model, kept under the dossier that stands for the cabinet; raises when no dossier
    // stands for it.
    virtual QString FichierModeleCabinet(const QString &Identifiant) = 0;
    virtual void SauverModeleContrat(const QString &CodeDossier, const QString &Identifiant,
                                     const QString &Fichier, qint64 IdContrat) = 0;

    // Files the file under the node (its id as decimal text); gives the stored document's id. Raises
    // the store's error on failure.
    virtual QString FichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                                   const QString &Noeud, const QString &Nom, const QString &Origine,
                                   const QString &Periode, const QString &Criteres) = 0;
    // Files the file where the user chooses; empty without the store.
    virtual QString AjouterDocumentManuel(const QString &CodeDossier, const QString &CheminFichier,
                                          const QString &Nom, const QString &Origine, const QString &Periode,
                                          const QString &Criteres) = 0;
    // Makes a stored document distributable to the employee (or not).
    virtual void ModifierDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId,
                                               bool Diffusable) = 0;
    // Removes a stored document; used to undo a filing whose payslip could not be updated.
    virtual void SupprimerDocument(const QString &CodeDossier, const QString &DaaId) = 0;

    // The dossier's and the cabinet's own models, as the personalisation windows edit them.
    virtual QString CodeCabinet() = 0;
    // The dossier that stands for the current cabinet and keeps its models; false when none does.
    virtual bool DossierLieCabinet(QString &Code, qint64 &AdrId) = 0;
    // The stored model's document id; empty when none is stored.
    virtual QString IdModeleDossier(const QString &CodeDossier, const QString &Identifiant) = 0;
    virtual QString IdModeleCabinet(qint64 AdrId, const QString &Identifiant) = 0;
    // Stores the file as the model of that identifier, replacing the previous one; raises on failure.
    virtual void SauverModeleDossier(const QString &CodeDossier, const QString &Identifiant,
                                     const QString &Fichier) = 0;
    virtual void SauverModeleCabinet(qint64 AdrId, const QString &Identifiant, const QString &Fichier) = 0;
    // Removes the contract's payslip documents (simplified and detailed) of the period "yyyymm".
    virtual void SupprimerBulletins(const QString &CodeDossier, const QString &Periode, qint64 IdContrat) = 0;
    // Removes the establishment's payslip summary of the period "yyyymm".
    virtual void SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                        qint64 IdEtablissement) = 0;
    // Whether the stored document is whole: its row in the dossier and its file, which can be read.
    // Raises when the store is not signed in.
    virtual bool DocumentPresent(const QString &CodeDossier, const QString &DaaId) = 0;
    // The ids of the establishment's payslip summaries of the period "yyyymm"; raises when the store
    // cannot be read.
    virtual QStringList BulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                      qint64 IdEtablissement) = 0;
    // The ids of the dossier's payslip documents (simplified and detailed), every period; raises when
    // the store cannot be read.
    virtual QStringList DocumentsBulletins(const QString &CodeDossier) = 0;
    // The dossier's establishment summaries, each with the period "yyyymm" and the establishment it was
    // filed for; raises when the store cannot be read.
    struct TRecapitulatif
    {
        QString Id;
        QString Periode;
        qint64 Etab = 0;
    };
    virtual QList<TRecapitulatif> RecapitulatifsEtab(const QString &CodeDossier) = 0;
};

// The same over the program's client-component front end.
class TClientGedVey : public IClientGed
{
public:
    explicit TClientGedVey(TVeyClientSuperviseur &Vey)
        : FVey(Vey)
    {}

    QString FichierModeleContrat(const QString &CodeDossier, const QString &Identifiant,
                                 qint64 IdContrat) override;
    QString FichierModeleDossier(const QString &CodeDossier, const QString &Identifiant) override;
    QString FichierModeleCabinet(const QString &Identifiant) override;
    void SauverModeleContrat(const QString &CodeDossier, const QString &Identifiant, const QString &Fichier,
                             qint64 IdContrat) override;
    QString FichierDansGED(const QString &CodeDossier, const QString &CheminFichier, const QString &Noeud,
                           const QString &Nom, const QString &Origine, const QString &Periode,
                           const QString &Criteres) override;
    QString AjouterDocumentManuel(const QString &CodeDossier, const QString &CheminFichier,
                                  const QString &Nom, const QString &Origine, const QString &Periode,
                                  const QString &Criteres) override;
    void ModifierDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId,
                                       bool Diffusable) override;
    void SupprimerDocument(const QString &CodeDossier, const QString &DaaId) override;
    QString CodeCabinet() override;
    bool DossierLieCabinet(QString &Code, qint64 &AdrId) override;
    QString IdModeleDossier(const QString &CodeDossier, const QString &Identifiant) override;
    QString IdModeleCabinet(qint64 AdrId, const QString &Identifiant) override;
    void SauverModeleDossier(const QString &CodeDossier, const QString &Identifiant,
                             const QString &Fichier) override;
    void SauverModeleCabinet(qint64 AdrId, const QString &Identifiant, const QString &Fichier) override;
    void SupprimerBulletins(const QString &CodeDossier, const QString &Periode, qint64 IdContrat) override;
    void SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                qint64 IdEtablissement) override;
    bool DocumentPresent(const QString &CodeDossier, const QString &DaaId) override;
    QStringList BulletinsEtab(const QString &CodeDossier, const QString &Periode,
                              qint64 IdEtablissement) override;
    QStringList DocumentsBulletins(const QString &CodeDossier) override;
    QList<TRecapitulatif> RecapitulatifsEtab(const QString &CodeDossier) override;

private:
    TVeyClientSuperviseur &FVey;
};

// The annex store over the program's client-component front end.
class TClientAnnexesVey : public IClientAnnexes
{
public:
    explicit TClientAnnexesVey(TVeyClientSuperviseur &Vey)
        : FVey(Vey)
    {}
    QStringList DocumentsAvecCriteres(const QString &CodeDossier, qint64 ArbogedId,
                                      const QList<std::pair<QString, QString>> &Criteres) override;

private:
    TVeyClientSuperviseur &FVey;
};

// The annex templates' store of the settings window over the program's client-component front end.
class TStockPatronsVey : public IStockPatrons
{
public:
    explicit TStockPatronsVey(TVeyClientSuperviseur &Vey)
        : FVey(Vey)
        , FAnnexes(Vey)
    {}
    QStringList DocumentsAvecCriteres(const QString &CodeDossier, qint64 ArbogedId,
                                      const QList<std::pair<QString, QString>> &Criteres) override
    {
        return FAnnexes.DocumentsAvecCriteres(CodeDossier, ArbogedId, Criteres);
    }
    QString LibelleNoeud(const QString &CodeDossier, qint64 ArbogedId) override;
    std::optional<TPatronStocke> Patron(const QString &CodeDossier, const QString &Id) override;
    QString FichierPatron(const QString &CodeDossier, qint64 Id) override;
    void Classer(const QString &CodeDossier, const QString &Fichier, qint64 ArbogedId, const QString &Nom,
                 const QString &Periode, const QString &Criteres) override;
    void Supprimer(const QString &CodeDossier, qint64 Id) override;

private:
    TVeyClientSuperviseur &FVey;
    TClientAnnexesVey FAnnexes;
};
