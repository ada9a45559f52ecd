#pragma once

#include <QString>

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
    // Removes the contract's payslip documents (simplified and detailed) of the period "yyyymm".
    virtual void SupprimerBulletins(const QString &CodeDossier, const QString &Periode, qint64 IdContrat) = 0;
    // Removes the establishment's payslip summary of the period "yyyymm".
    virtual void SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                        qint64 IdEtablissement) = 0;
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
    void SupprimerBulletins(const QString &CodeDossier, const QString &Periode, qint64 IdContrat) override;
    void SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                qint64 IdEtablissement) override;

private:
    TVeyClientSuperviseur &FVey;
};
