#pragma once

#include "app/dsn/ClientEditionDsn.h"
#include "bridge/service/PrevisualisationEditions.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class TCabinet;
class TCacheQelPaie;
class TCollaborateur;
class TDataSet;
class TDeclarationContrat;
class TDsnDossier;
class TEtablissement;
class TFormSaisieActivitePartielle;
namespace ActivitePartielle {
class TLigneSalarie;
}
class TQELDataBase;
class TServiceQelPaieAbstrait;
class TVeyClientSuperviseur;

// One partial-activity line handed in by the export window.
struct TLigneActivitePartielle
{
    QString SalCodeNir, SalNom, SalPrenom, SalCsp, DisFormeAmenagement;
    double DisTxHoraire = 0, DisNbheures = 0, DisDureeContract = 0, Quotite = 0;
};

class TListeLigneActivitePartielle
{
public:
    void Ajouter(const QString &Nir, const QString &Nom, const QString &Prenom, const QString &Csp,
                 double TxHoraire, double NbHeure, double Duree, double Quot, const QString &Amenagement);
    const TLigneActivitePartielle &GetItems(int Index) const { return FListe.at(Index); }
    int Count() const { return int(FListe.size()); }
    // The lines as the entry window edits them, each value a text.
    QList<ActivitePartielle::TLigneSalarie> LignesSalarie() const;

private:
    QList<TLigneActivitePartielle> FListe;
};

// What every dossier environment of the DSN module is made with: the report templates' folder, the
// dossier database server ("host:port") with the client component's system account, the common payroll
// schema, the signed-in collaborator, the supervisor base (filing plan) and the front end (filing).
struct TParametresModuleDsn
{
    QString RepMQT;
    QString Serveur;
    QString Utilisateur;
    QString MotDePasse;
    QString SchemaCommun;
    QString CodeCollaborateur;
    QString MdpCollaborateur;
    TQELDataBase *BaseSuperviseur = nullptr;
    TVeyClientSuperviseur *Frontal = nullptr;
};

// The DSN module's environment of one open dossier: its report-filing client, its cache and, owned by
// the cache, its payroll service on the dossier's DSN base, and the declarations already loaded.
class TEnvironnementDossier
{
public:
    TEnvironnementDossier(qint64 AdrId, const TParametresModuleDsn &P, bool AutoriserMajControleDsn,
                          bool GenererUnFichierParDecl, const QString &NomSchemaDossier,
                          const QString &IniDossier, const QString &StructDossier, const TCabinet &Cabinet,
                          const TCollaborateur &Collaborateur, const QString &CodeDossier,
                          const QString &Periode);
    // For tests: an environment over a service already made (the cache owns it).
    TEnvironnementDossier(qint64 AdrId, std::unique_ptr<TServiceQelPaieAbstrait> Service,
                          std::unique_ptr<TClientEditionDsn> ClientEdition);
    ~TEnvironnementDossier();
    TEnvironnementDossier(const TEnvironnementDossier &) = delete;
    TEnvironnementDossier &operator=(const TEnvironnementDossier &) = delete;

    // The declaration of that id, loaded once per environment; the service's error when there is none.
    TDsnDossier *TrouverDsn(qint64 Id);

    qint64 AdrId() const { return FAdrId; }
    TCacheQelPaie *Cache() const { return FCache.get(); }
    TServiceQelPaieAbstrait *Service() const;
    TClientEditionDsn *ClientEdition() const { return FClientEdition.get(); }
    const QString &Periode() const { return FPeriode; }

private:
    qint64 FAdrId = 0;
    QString FPeriode;
    std::unique_ptr<TClientEditionDsn> FClientEdition;
    std::unique_ptr<TCacheQelPaie> FCache;
    std::vector<std::unique_ptr<TDsnDossier>> FListeDsns;
};

// The one road from the supervisor to the DSN module: per dossier (its address id), one environment kept
// from the first operation naming it to FermerDossier. Schema is the dossier's DSN schema, Periode its
// current period "YYYYMM".
class TGestionDsnCom
{
public:
    static TGestionDsnCom *GetInstance();
    // Frees the instance (end of the process, tests): every environment goes with it.
    static void Liberer();
    virtual ~TGestionDsnCom();

    virtual void AfficherDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                             qint64 AdrId, qint64 DsnId,
                             const std::function<void()> &SurFermetureFenetre) = 0;
    virtual void SupprimerDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                              qint64 AdrId, qint64 DsnId) = 0;
    virtual std::unique_ptr<TDeclarationContrat>
    RecupDeclarationContratParIndex(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                                    qint64 ContratId, qint64 AdrId, qint64 DsnId) = 0;
    virtual void FermerDossier(qint64 AdrId) = 0;
    virtual void ObtenirResultCtrl(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                                   qint64 AdrId, qint64 DsnId, qint64 &NbErreurs, qint64 &NbAverts) = 0;
    virtual void AfficherActivitePartielle(const TListeLigneActivitePartielle &Liste,
                                           const QString &NomFichier, const QString &BddDossierSchema,
                                           const QString &CodeDossier, const QString &Periode, int AdrId) = 0;
    virtual void AfficherRemunerationAnnuelle(const QString &BddDossierSchema, const QString &CodeDossier,
                                              const QString &Periode, int AdrId, int Annee) = 0;
    virtual void MajEtatDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                            qint64 AdrId, qint64 DsnId, int Etat) = 0;
    // The declaration's own state as stored (10, 15, 20, 30, 40); the messages of MajEtatDsn.
    virtual int EtatDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                        qint64 AdrId, qint64 DsnId) = 0;
    // EnregEvt: the current row of the payroll events (ET_CODE, EVTS_DATE_DERNIER_JOUR_TRAVAIL,
    // EVTS_DATE_FIN).
    virtual bool VerifierSiDsnAtCorrect(const TDataSet &EnregEvt, qint64 AdrId, qint64 DsnId,
                                        const QString &Schema, const QString &CodeDossier,
                                        const QString &Periode) = 0;
    virtual bool CompterDsnAt(qint64 AdrId, const QString &Schema, const QString &CodeDossier,
                              const QString &Periode, int &NbDsnAt, int &NbDsnAtAcc) = 0;

    // What the program sets (tests replace them).
    // The common parameters, read once at the first operation; by default from the configuration, the
    // server singleton and its front end.
    std::function<TParametresModuleDsn()> Parametres;
    // Makes a dossier's environment; by default over the payroll service of the DSN assemblies.
    std::function<std::unique_ptr<TEnvironnementDossier>(qint64 AdrId, const QString &Schema,
                                                         const QString &CodeDossier, const QString &Periode)>
        CreerEnvironnement;
    // Shows the declaration window (modal, without owner) named Nom; by default the program's declaration
    // window.
    std::function<void(TCacheQelPaie &Cache, TDsnDossier &Dsn, const QString &Nom)> FenetreDsn;
    // Picks one of several establishments by its label; false when none was chosen.
    std::function<bool(const QStringList &Libelles, QString &Choix)> ChoixEtablissement;
    // The establishment's own name (its label in the dossier's payroll base), empty when unknown; by
    // default read in that base.
    std::function<QString(const QString &CodeDossier, const QString &CodeEtablissement)> NomEtablissement;
    // Shows the reports produced (then files them when EclaterDansGed).
    std::function<void(const QList<TParamEdition> &Editions, bool EclaterDansGed, TClientEditionDsn &Client)>
        AfficherEditions;
    // Tells the user (warning, OK).
    std::function<void(const QString &Message)> Avertir;
    // Shows the partial-activity entry window on the lines; by default modal (tests replace it).
    std::function<void(TFormSaisieActivitePartielle &Fenetre, TCacheQelPaie &Cache,
                       QList<ActivitePartielle::TLigneSalarie> &Lignes, const QString &NomFichier)>
        FenetreActivitePartielle;

protected:
    TGestionDsnCom();
};

class TInternalGestionDsnCom : public TGestionDsnCom
{
public:
    TInternalGestionDsnCom();
    ~TInternalGestionDsnCom() override;

    void AfficherDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode, qint64 AdrId,
                     qint64 DsnId, const std::function<void()> &SurFermetureFenetre) override;
    void SupprimerDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode, qint64 AdrId,
                      qint64 DsnId) override;
    std::unique_ptr<TDeclarationContrat>
    RecupDeclarationContratParIndex(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                                    qint64 ContratId, qint64 AdrId, qint64 DsnId) override;
    void FermerDossier(qint64 AdrId) override;
    void ObtenirResultCtrl(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                           qint64 AdrId, qint64 DsnId, qint64 &NbErreurs, qint64 &NbAverts) override;
    void AfficherActivitePartielle(const TListeLigneActivitePartielle &Liste, const QString &NomFichier,
                                   const QString &BddDossierSchema, const QString &CodeDossier,
                                   const QString &Periode, int AdrId) override;
    void AfficherRemunerationAnnuelle(const QString &BddDossierSchema, const QString &CodeDossier,
                                      const QString &Periode, int AdrId, int Annee) override;
    int EtatDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode, qint64 AdrId,
                qint64 DsnId) override;
    void MajEtatDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode, qint64 AdrId,
                    qint64 DsnId, int Etat) override;
    bool VerifierSiDsnAtCorrect(const TDataSet &EnregEvt, qint64 AdrId, qint64 DsnId, const QString &Schema,
                                const QString &CodeDossier, const QString &Periode) override;
    bool CompterDsnAt(qint64 AdrId, const QString &Schema, const QString &CodeDossier, const QString &Periode,
                      int &NbDsnAt, int &NbDsnAtAcc) override;

    // The environment of the dossier when it is open; null otherwise.
    TEnvironnementDossier *Environnement(qint64 AdrId) const;

    // The payroll event code of a stoppage's start reason; -1 when the reason is not in the table.
    static int CodeEvenementMotif(int MotifDeb);

private:
    // The common preparation: the common parameters once, the dossier's environment found or made.
    TEnvironnementDossier &Preparer(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                                    qint64 AdrId);
    std::unique_ptr<TEnvironnementDossier> EnvironnementParDefaut(qint64 AdrId, const QString &Schema,
                                                                  const QString &CodeDossier,
                                                                  const QString &Periode);

    QMap<QString, std::shared_ptr<TEnvironnementDossier>> FListeEvtDossier;
    std::unique_ptr<TCabinet> FCabinet;
    std::unique_ptr<TCollaborateur> FCollaborateur;
    TParametresModuleDsn FParametres;
    bool FControleurAutoriserMiseAJour = false;
    bool FCommunInitialise = false;
};

// Hands the DSN module to the tracking rules (deletion of a declaration, contract lookup) and the
// filing of generated DSN files to the payroll service. Called once by the program.
void InstallerModuleDsn(TVeyClientSuperviseur *Frontal);
