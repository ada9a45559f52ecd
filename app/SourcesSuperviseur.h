#pragma once

#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/ServiceCalculQELPaie.h"

#include <memory>

class TEntDSD;
class TVeyClientSuperviseur;

namespace NET::QELVeyClientCOM {
class TQELCorvaneBase;
}

// The dashboard's data, read through the supervisor core and the client component's front end.
class TSourceTableauBord : public ISourceTableauBord
{
public:
    // A refusal of the component does not stop the opening (the base may well be in step already): its
    // reason is shown through the component's error dialog and logged.
    QString CreerOuMajBasePaie(const QString &CodeDossier) override;
    TDossierComplet RecupererDossierComplet(const QString &CodeDossier) override;
    TQELDataBase *BaseDossier(const QString &CodeDossier) override;
    TQELDataBase *BaseCommune() override;
    QStringList Periodes(int AdresseId, int &IndexEnCours) override;
    void MajEtatPeriode(const QString &CodeDossier, int AdresseId, const QString &Periode) override;
    QString PeriodeEnCoursDossier(int AdresseId) override;
    QString ObstacleValidationPeriode(const QString &CodeDossier, int AdresseId,
                                      const QString &Periode) override;
    void ValiderPeriode(const QString &CodeDossier, int AdresseId, const QString &Periode) override;
    bool TravailProductionDemande(int AdresseId, const QString &Periode) override;
    QSet<int> ContratsGeneres(const QString &CodeDossier) override;
    QList<TLigneSuiviDsn> SuivisDsn(const QString &CodeDossier, const QString &Periode) override;
    bool EstVisualisee(const QString &CodeDossier, int Id) override;
    void AjouterSyntheseVersements(const QString &CodeDossier, int Id) override;
    bool VerifierArretTravail(const QString &CodeDossier, int AdresseId, const QString &Periode,
                              const TLigneSuiviDsn &Suivi, const TDataSet &Evenement) override;
    void FermerDossier(const QString &CodeDossier, int AdresseId) override;
};

// The server singleton's front end of the client component; raises when there is none.
TVeyClientSuperviseur &Vey();

// The dossier's restore lock is set (its BLOQUE_ACCES_RESTAU setting is "1").
bool DossierEnRestauration(const QString &CodeDossier);

// The dossier's address id, as the client component gives it; raises for an unknown dossier.
qint64 AdresseIdDossier(const QString &CodeDossier);

// A tracking record as the DSN grid shows it; labels the norm does not know fall back to the codes.
TLigneSuiviDsn LigneSuiviDsn(const TEntDSD &Entite);

// Records the production progress of a dossier's period: its progress row's counters rebuilt from
// the dossier's payroll base, and the month's production figures sent to the client component. A
// failure is logged, never raised, since it runs while windows close.
void TraiterAvancementProduction(const QString &CodeDossier, const QString &Periode);

// The main window's data, read through the supervisor core and the client component's front end.
class TSourceSuperviseur : public ISourceSuperviseur
{
public:
    explicit TSourceSuperviseur(ISourceTableauBord &TableauBord)
        : FTableauBord(TableauBord)
    {}

    TQELDataBase *BaseSuperviseur() override;
    QList<TDossierListe> Dossiers(bool Portefeuille) override;
    bool RestaurationEnCours(const QString &CodeDossier) override;
    QString PeriodeEnCoursDossier(const QString &CodeDossier) override;
    void TraiterAvancementProduction(const QString &CodeDossier, const QString &Periode) override;
    void RecompterAvancement(const QString &CodeDossier, int AdresseId) override;
    QString UrlAssistance() override;
    QString UrlDossier(const QString &CodeDossier) override;
    QString InfosConnexion() override;
    QString CodeCollaborateur() override;
    QStringList ParametresServiceCalcul() override;
    QString DossierDeLancement() override;
    TVueDossier *CreerVueDossier(const QString &CodeDossier, const QString &RacineBaseRegistre) override;

private:
    ISourceTableauBord &FTableauBord;
};

// The collaborator's portal session through the client component's online-platform wrapper; a wrapper
// that cannot be created refuses the sign-in.
class TPortailCollaborateur : public IPortailCollaborateur
{
public:
    TPortailCollaborateur();
    ~TPortailCollaborateur() override;
    bool Connecter(const QString &CodeCollab, const QString &MdpCollab, const QString &Base,
                   const QString &Hote) override;
    QString GenereSessionCollab(const QString &CodeCollab) override;

private:
    std::unique_ptr<NET::QELVeyClientCOM::TQELCorvaneBase> FPortail;
};
