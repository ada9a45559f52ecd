#pragma once

#include "bridge/service/ServiceQelPaie.h"

#include <functional>
#include <map>
#include <vector>

// The payroll service over records held in memory: one table per entity class, each record a
// detached copy, new identifiers counted per class from 1. It keeps the interface's whole data
// contract and serves the programs and tests that run without the suite's DSN components; what
// only those components can do (checks, generation, validation, reports, computed payments, the
// deposit point, new order numbers) raises "Opération non disponible dans le service en mémoire : "
// and the operation's name.
//
// A record belongs to a declaration through its DsnId property or, failing one, through the first
// of its links (properties named after a class with Id appended) that leads to a record of a
// declaration, as a payment line belongs to the declaration of its payment.
class TServiceQelPaieMemoire : public TServiceQelPaieAbstrait
{
public:
    explicit TServiceQelPaieMemoire(TClientPrevisualisation *ClientPrevisualisation = nullptr);
    ~TServiceQelPaieMemoire() override;

    // Stores a copy of Entite as it stands: as a new record (new Id written back into Entite) when
    // its Id is 0, else under its own Id, replacing the record there. For the kinds the interface
    // cannot add (contracts, employees, the company...) and for setting up data.
    void Stocker(TEntiteQelPaie &Entite);

    int VersionControleurDsn(int Phase) override;
    void ViderListeDsns() override;
    void SauverListeDsns(const TQelListe<TListeDsn> &Liste) override;
    void ViderDsnControles() override;
    void SauverDsnControles(const TQelListe<TDsnControle> &Liste) override;
    PListe<TDsnDossier> RecupDsnDossiersAnnee(int Annee) override;
    PListe<TDsnDossier> RecupDsnDossierAGenerer() override;
    PListe<TDsnDossier> RecupDsnsMensuellesEtablissementMois(qint64 EtablissementId,
                                                             TDateTime DateMois) override;
    PListe<TDsnDossier> RecupDsnDossierFinContrat(qint64 ContratId) override;
    bool PresenceDsn(qint64 DsnId) override;
    void SupprimerDsn(const TDsnDossier &Dsn) override;
    void ControlerFichiersDsn(const QStringList &ListeFichiers) override;
    void ControlerFichierDsn(const QString &Fichier) override;
    void ControlerDsn(const TDsnDossier &Dsn) override;
    QString GenererDsns(const TQelListe<TDsnDossier> &Dsns, bool EnvoiReel,
                        const QString &Repertoire) override;
    QString CreerNumeroOrdreDsn() override;
    bool PresenceDsnFinContrat(qint64 ContratId) override;
    bool PresenceDsnFinContratGeneree(qint64 ContratId) override;
    bool PresenceDsnArretTravail(qint64 ContratId, int Annee, int Mois) override;
    QString PointDepotParDefaut(qint64 EtablissementId, TDateTime DateMois) override;

    QString CreerEditionErreursDsn(qint64 DsnId, const QString &Filtres) override;
    QString CreerEditionFichierDsn(const QString &FichierDSN, qint64 Phase) override;
    QString CreerEditionSyntheseDsn(qint64 DsnId, bool SecVersement, bool SecRemuneration, bool SecRevenuNet,
                                    bool SecPrime, bool SecActivite, bool SecAutreRevenu,
                                    bool SecBaseAssujettie, bool SecCompltBaseAssujettie,
                                    bool SecCotisationIndiv, bool SecDeclarationAT, bool SecAutreSuspContrat,
                                    bool SecEntree, bool SecSortie, bool SecChangIndiv,
                                    bool SecChangContrat) override;
    QString CreerEditionTotalCotisations(const TEtablissement &Etablissement, TDateTime DateDeb,
                                         TDateTime DateFin, const QString &Champ,
                                         TCaisse::TTypeCaisse TypeCaisse) override;
    QString CreerEditionDetailCotisations(const TEtablissement &Etablissement, TDateTime DateDeb,
                                          TDateTime DateFin, const QString &Champ,
                                          TCaisse::TTypeCaisse TypeCaisse) override;
    QString CreerEditionCotisationsParSalarie(const TEtablissement &Etablissement, TDateTime DateDeb,
                                              TDateTime DateFin, const QString &Champ,
                                              TCaisse::TTypeCaisse TypeCaisse, bool TriParNom) override;
    QString CreerEditionRemunerationAnnuelle(const TEtablissement &Etablissement, qint64 SalarieId,
                                             int Annee) override;
    QString CreerEditionVersementsOPS(int DsnId) override;
    QString CreerEditionPrelevementALaSource(const TEtablissement &Etablissement, TDateTime DateDeb,
                                             TDateTime DateFin, const QString &Champ,
                                             bool TriParNom) override;
    QString CreerEditionHonoraires(int DsnId) override;
    QString CreerEditionXmlActivitePartielle(const QString &FichierXml) override;

    std::unique_ptr<TEntreprise> RecupEntreprise() override;
    std::unique_ptr<TEtablissement> RecupEtablissement(const QString &Code) override;
    PListe<TEtablissementMillesime> RecupEtablissementMillesimes(qint64 EtabId) override;
    std::unique_ptr<TSalarie> RecupSalarie(const QString &Code) override;
    void CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse &DeclCaisse) override;
    std::unique_ptr<TDeclarationContrat> RecupDeclarationContratParIndex(qint64 ContratId,
                                                                         qint64 DsnId) override;
    std::unique_ptr<TQelListe<TListeDeclarationModifContrat>>
    RecupListeDeclarationModifContratsParDsnId(qint64 DsnId) override;
    void SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat> &L) override;
    void SupprimerListeDeclarationModifContrat(const TDeclarationContrat &Dc) override;
    void AjouterValidationVersementOps(
        const TListeEntiteQelPaie<TValidationVersementOps> &ValidationVersementOps) override;
    std::unique_ptr<TQelListe<TValidationVersementOps>>
    ValiderFichierDsn(const QString &NomFichier, bool ValidationVersementAuto) override;

#define QEL_SERVICE_MEM_R(Op, T, Message) std::unique_ptr<T> Op(qint64 Id) override;
#define QEL_SERVICE_MEM_L(Op, T) PListe<T> Op() override;
#define QEL_SERVICE_MEM_LD(Op, T) PListe<T> Op(qint64 DsnId) override;
#define QEL_SERVICE_MEM_S(Op, T, Param) void Op(const T &Param) override;
#define QEL_SERVICE_MEM_A(Op, T, Param) void Op(T &Param) override;
#define QEL_SERVICE_MEM_D(Op, T, Param) void Op(const T &Param) override;
#define QEL_SERVICE_MEM_DI(Op, T) void Op(qint64 Id) override;
#define QEL_SERVICE_MEM_N(Op, T) std::unique_ptr<T> Op(qint64 Id) override;
    QEL_SERVICE_FAMILLES(QEL_SERVICE_MEM_R, QEL_SERVICE_MEM_L, QEL_SERVICE_MEM_LD, QEL_SERVICE_MEM_S,
                         QEL_SERVICE_MEM_A, QEL_SERVICE_MEM_D, QEL_SERVICE_MEM_DI, QEL_SERVICE_MEM_N)
#undef QEL_SERVICE_MEM_R
#undef QEL_SERVICE_MEM_L
#undef QEL_SERVICE_MEM_LD
#undef QEL_SERVICE_MEM_S
#undef QEL_SERVICE_MEM_A
#undef QEL_SERVICE_MEM_D
#undef QEL_SERVICE_MEM_DI
#undef QEL_SERVICE_MEM_N

protected:
    // The generation of one declaration's file, whose text GenererDsns joins; not available here.
    virtual QString GenererDsn(const TDsnDossier &Dsn, bool EnvoiReel, const QString &Repertoire);

private:
    struct TTable
    {
        qint64 DernierId = 0;
        std::map<qint64, std::unique_ptr<TEntiteQelPaie>> Lignes;
    };

    [[noreturn]] static void NonDisponible(const QString &Operation);
    TTable &Table(const TClasseEntite &Classe);
    const TEntiteQelPaie *Ligne(const QString &Classe, qint64 Id) const;
    static std::unique_ptr<TEntiteQelPaie> Copie(const TEntiteQelPaie &Entite);
    qint64 DsnIdDe(const TEntiteBase &Entite, int Profondeur = 0) const;

    template<class T>
    std::unique_ptr<T> Lire(qint64 Id) const;
    template<class T>
    PListe<T> Lister(const std::function<bool(const T &)> &Filtre = {}) const;
    // The first stored record for which Filtre holds, as a copy; null when none does.
    template<class T>
    std::unique_ptr<T> Premier(const std::function<bool(const T &)> &Filtre = {}) const;
    template<class T>
    PListe<T> ListerParDsn(qint64 DsnId) const;
    void Ecrire(const TEntiteQelPaie &Entite);
    void Ajouter(TEntiteQelPaie &Entite);
    void Effacer(const TClasseEntite &Classe, qint64 Id);

    std::map<QString, TTable> FTables;
    std::vector<std::unique_ptr<TListeDeclarationModifContrat>> FModifsContrats;
};
