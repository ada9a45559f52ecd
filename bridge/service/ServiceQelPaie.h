#pragma once

#include "base/DateSerial.h"
#include "base/Exception.h"
#include "bridge/service/FamillesService.h"
#include "bridge/service/PrevisualisationEditions.h"
#include "model/entities/AffilRetraiteATort.h"
#include "model/entities/ArretTravail.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/Banque.h"
#include "model/entities/Caisse.h"
#include "model/entities/Contrat.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "model/entities/Declaration.h"
#include "model/entities/DeclarationArretTravail.h"
#include "model/entities/DeclarationContrat.h"
#include "model/entities/DeclarationSalarie.h"
#include "model/entities/DsnControle.h"
#include "model/entities/ElementsPaie.h"
#include "model/entities/Employeur.h"
#include "model/entities/EntrepriseMillesime.h"
#include "model/entities/Honoraire.h"
#include "model/entities/ListeDeclarationModifContrat.h"
#include "model/entities/Salarie.h"
#include "model/entities/Versement.h"

#include <QStringList>
#include <functional>
#include <memory>

class TClientPrevisualisation;

// The one interface through which the program reaches a dossier's payroll and DSN data and the DSN
// business services: read, save, add and delete every entity kind, check, generate and validate
// declarations, and produce the DSN reports as PDF files.
//
// What every implementation promises:
// - whatever an operation returns is new and belongs to the caller; lists own their entities and
//   are never null (empty when nothing is stored); the entities are detached copies, so changing one
//   changes nothing stored until it goes back through Sauver or Ajouter;
// - Sauver writes the stored record of the entity's Id and leaves the entity untouched;
// - Ajouter stores a new record and the same object then receives it (Assigner), new Id included;
// - Supprimer leaves the entity object alive and the caller's; deleting a record that is not stored
//   raises;
// - a read by Id that finds nothing raises the message of its kind (NonTrouve), naming the Id.
// The object keeps no data between operations: keeping lists is the caches' business.
class TServiceQelPaieAbstrait
{
public:
    template<class T>
    using PListe = std::unique_ptr<TListeEntiteQelPaie<T>>;

    // The preview client may be null; it is never freed by the service.
    explicit TServiceQelPaieAbstrait(TClientPrevisualisation *ClientPrevisualisation = nullptr);
    virtual ~TServiceQelPaieAbstrait();
    TServiceQelPaieAbstrait(const TServiceQelPaieAbstrait &) = delete;
    TServiceQelPaieAbstrait &operator=(const TServiceQelPaieAbstrait &) = delete;

    TClientPrevisualisation *ClientPrevisualisation() const { return FClientPrevisualisation; }

    // Shows report files in the program's preview, from which the user prints, saves, mails or files
    // them; the files that exist are shown, then deleted once the preview is closed (missing ones are
    // passed over). With EclaterDansGed each report is filed as a document of its own. The preview is
    // made on the first display and kept (DefinirFabriquePrevisualisationEditions); raises when the
    // program set no preview.
    void AfficherEdition(const QString &Libelle, const QString &NomFichier, const QString &Criteres,
                         int TypeEdition);
    void AfficherEditions(const QList<TParamEdition> &Editions, bool EclaterDansGed);

    // Runs Action, the saves and deletes it makes, in one transaction where the implementation has
    // one (all of it is stored, or nothing and the error goes on); others simply run it.
    virtual void EnTransaction(const std::function<void()> &Action) { Action(); }

    // The error a read by identifier raises when nothing has it: Modele with %d replaced by the
    // identifier in decimal, or %s by a code.
    static Exception NonTrouve(const char16_t *Modele, qint64 Id);
    static Exception NonTrouve(const char16_t *Modele, const QString &Code);

    // General DSN operations.
    virtual int VersionControleurDsn(int Phase) = 0;
    virtual void ViderListeDsns() = 0;
    virtual void SauverListeDsns(const TQelListe<TListeDsn> &Liste) = 0;
    virtual void ViderDsnControles() = 0;
    virtual void SauverDsnControles(const TQelListe<TDsnControle> &Liste) = 0;
    virtual PListe<TDsnDossier> RecupDsnDossiersAnnee(int Annee) = 0;
    virtual PListe<TDsnDossier> RecupDsnDossierAGenerer() = 0;
    // DateMois travels as DSN date text: only its month counts.
    virtual PListe<TDsnDossier> RecupDsnsMensuellesEtablissementMois(qint64 EtablissementId,
                                                                     TDateTime DateMois) = 0;
    virtual PListe<TDsnDossier> RecupDsnDossierFinContrat(qint64 ContratId) = 0;
    virtual bool PresenceDsn(qint64 DsnId) = 0;
    // The caller asks PresenceDsn first.
    virtual void SupprimerDsn(const TDsnDossier &Dsn) = 0;
    // Checks each file in list order; an empty list raises "Aucun fichier à contrôler." before
    // checking anything.
    virtual void ControlerFichiersDsn(const QStringList &ListeFichiers) = 0;
    virtual void ControlerFichierDsn(const QString &Fichier) = 0;
    // The results are stored as the declaration's TResultatCtrl records.
    virtual void ControlerDsn(const TDsnDossier &Dsn) = 0;
    // Generates each declaration's file into Repertoire, in list order; the result joins the text
    // each generation gives back, each preceded by ";". An error ends the call with no result.
    virtual QString GenererDsns(const TQelListe<TDsnDossier> &Dsns, bool EnvoiReel,
                                const QString &Repertoire) = 0;
    virtual QString CreerNumeroOrdreDsn() = 0;
    virtual bool PresenceDsnFinContrat(qint64 ContratId) = 0;
    virtual bool PresenceDsnFinContratGeneree(qint64 ContratId) = 0;
    virtual bool PresenceDsnArretTravail(qint64 ContratId, int Annee, int Mois) = 0;
    virtual QString PointDepotParDefaut(qint64 EtablissementId, TDateTime DateMois) = 0;

    // Reports: each leaves one PDF file in the temporary folder and returns its full name.
    virtual QString CreerEditionErreursDsn(qint64 DsnId, const QString &Filtres) = 0;
    virtual QString CreerEditionFichierDsn(const QString &FichierDSN, qint64 Phase) = 0;
    virtual QString CreerEditionSyntheseDsn(qint64 DsnId, bool SecVersement, bool SecRemuneration,
                                            bool SecRevenuNet, bool SecPrime, bool SecActivite,
                                            bool SecAutreRevenu, bool SecBaseAssujettie,
                                            bool SecCompltBaseAssujettie, bool SecCotisationIndiv,
                                            bool SecDeclarationAT, bool SecAutreSuspContrat, bool SecEntree,
                                            bool SecSortie, bool SecChangIndiv, bool SecChangContrat) = 0;
    virtual QString CreerEditionTotalCotisations(const TEtablissement &Etablissement, TDateTime DateDeb,
                                                 TDateTime DateFin, const QString &Champ,
                                                 TCaisse::TTypeCaisse TypeCaisse) = 0;
    virtual QString CreerEditionDetailCotisations(const TEtablissement &Etablissement, TDateTime DateDeb,
                                                  TDateTime DateFin, const QString &Champ,
                                                  TCaisse::TTypeCaisse TypeCaisse) = 0;
    virtual QString CreerEditionCotisationsParSalarie(const TEtablissement &Etablissement, TDateTime DateDeb,
                                                      TDateTime DateFin, const QString &Champ,
                                                      TCaisse::TTypeCaisse TypeCaisse, bool TriParNom) = 0;
    virtual QString CreerEditionRemunerationAnnuelle(const TEtablissement &Etablissement, qint64 SalarieId,
                                                     int Annee) = 0;
    // The declaration travels as a 32-bit number here.
    virtual QString CreerEditionVersementsOPS(int DsnId) = 0;
    virtual QString CreerEditionPrelevementALaSource(const TEtablissement &Etablissement, TDateTime DateDeb,
                                                     TDateTime DateFin, const QString &Champ,
                                                     bool TriParNom) = 0;
    virtual QString CreerEditionHonoraires(int DsnId) = 0;
    virtual QString CreerEditionXmlActivitePartielle(const QString &FichierXml) = 0;

    // Company and establishments.
    // Raises "Erreur lors de la récupération de l'entreprise." when the dossier has no company.
    virtual std::unique_ptr<TEntreprise> RecupEntreprise() = 0;
    virtual std::unique_ptr<TEtablissement> RecupEtablissement(const QString &Code) = 0;
    // The yearly records of the establishment EtabId only.
    virtual PListe<TEtablissementMillesime> RecupEtablissementMillesimes(qint64 EtabId) = 0;

    // Written-out members of the entity families.
    virtual std::unique_ptr<TSalarie> RecupSalarie(const QString &Code) = 0;
    // Computes and stores the fund declaration's payments to the organism; the entity is unchanged.
    virtual void CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse &DeclCaisse) = 0;
    // Null, not an error, when the contract is not declared in the declaration.
    virtual std::unique_ptr<TDeclarationContrat> RecupDeclarationContratParIndex(qint64 ContratId,
                                                                                 qint64 DsnId) = 0;
    virtual std::unique_ptr<TQelListe<TListeDeclarationModifContrat>>
    RecupListeDeclarationModifContratsParDsnId(qint64 DsnId) = 0;
    // Saves the items in list order, all or none: an error stores nothing and reaches the caller.
    virtual void SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat> &L) = 0;
    // Deletes every change list of the declared contract Dc.
    virtual void SupprimerListeDeclarationModifContrat(const TDeclarationContrat &Dc) = 0;
    // Stores each item as a new record, in list order, without updating the items; all or none, as
    // SauverListeDeclarationModifContrats.
    virtual void AjouterValidationVersementOps(
        const TListeEntiteQelPaie<TValidationVersementOps> &ValidationVersementOps) = 0;
    virtual std::unique_ptr<TQelListe<TValidationVersementOps>>
    ValiderFichierDsn(const QString &NomFichier, bool ValidationVersementAuto) = 0;

#define QEL_SERVICE_DECL_R(Op, T, Message) virtual std::unique_ptr<T> Op(qint64 Id) = 0;
#define QEL_SERVICE_DECL_L(Op, T) virtual PListe<T> Op() = 0;
#define QEL_SERVICE_DECL_LD(Op, T) virtual PListe<T> Op(qint64 DsnId) = 0;
#define QEL_SERVICE_DECL_S(Op, T, Param) virtual void Op(const T &Param) = 0;
#define QEL_SERVICE_DECL_A(Op, T, Param) virtual void Op(T &Param) = 0;
#define QEL_SERVICE_DECL_D(Op, T, Param) virtual void Op(const T &Param) = 0;
#define QEL_SERVICE_DECL_DI(Op, T) virtual void Op(qint64 Id) = 0;
#define QEL_SERVICE_DECL_N(Op, T) virtual std::unique_ptr<T> Op(qint64 Id) = 0;
    // The entity families, regular members.
    QEL_SERVICE_FAMILLES(QEL_SERVICE_DECL_R, QEL_SERVICE_DECL_L, QEL_SERVICE_DECL_LD, QEL_SERVICE_DECL_S,
                         QEL_SERVICE_DECL_A, QEL_SERVICE_DECL_D, QEL_SERVICE_DECL_DI, QEL_SERVICE_DECL_N)
#undef QEL_SERVICE_DECL_R
#undef QEL_SERVICE_DECL_L
#undef QEL_SERVICE_DECL_LD
#undef QEL_SERVICE_DECL_S
#undef QEL_SERVICE_DECL_A
#undef QEL_SERVICE_DECL_D
#undef QEL_SERVICE_DECL_DI
#undef QEL_SERVICE_DECL_N

protected:
    // The report preview, created at the first report display and owned; the client is not owned.
    std::unique_ptr<IPrevisualisationEditions> FComPrevisualisation;
    TClientPrevisualisation *FClientPrevisualisation = nullptr;
};

// The messages of the operations whose answer is fixed by the interface.
namespace MessagesServiceQelPaie {
inline constexpr const char16_t *EntrepriseIntrouvable = u"Erreur lors de la récupération de l'entreprise.";
inline constexpr const char16_t *EtablissementCodeIntrouvable =
    u"Aucun Etablissement existant avec le code %s";
inline constexpr const char16_t *SalarieCodeIntrouvable = u"Aucun salarié existant avec le code %s";
inline constexpr const char16_t *AucunFichierAControler = u"Aucun fichier à contrôler.";
} // namespace MessagesServiceQelPaie

// Every operation of the interface as an override, for the implementations' class declarations.
#define QEL_SERVICE_SURCHARGE_R(Op, T, Message) std::unique_ptr<T> Op(qint64 Id) override;
#define QEL_SERVICE_SURCHARGE_L(Op, T) PListe<T> Op() override;
#define QEL_SERVICE_SURCHARGE_LD(Op, T) PListe<T> Op(qint64 DsnId) override;
#define QEL_SERVICE_SURCHARGE_S(Op, T, Param) void Op(const T &Param) override;
#define QEL_SERVICE_SURCHARGE_A(Op, T, Param) void Op(T &Param) override;
#define QEL_SERVICE_SURCHARGE_D(Op, T, Param) void Op(const T &Param) override;
#define QEL_SERVICE_SURCHARGE_DI(Op, T) void Op(qint64 Id) override;
#define QEL_SERVICE_SURCHARGE_N(Op, T) std::unique_ptr<T> Op(qint64 Id) override;
// clang-format off
#define QEL_SERVICE_SURCHARGES \
    int VersionControleurDsn(int Phase) override; \
    void ViderListeDsns() override; \
    void SauverListeDsns(const TQelListe<TListeDsn> &Liste) override; \
    void ViderDsnControles() override; \
    void SauverDsnControles(const TQelListe<TDsnControle> &Liste) override; \
    PListe<TDsnDossier> RecupDsnDossiersAnnee(int Annee) override; \
    PListe<TDsnDossier> RecupDsnDossierAGenerer() override; \
    PListe<TDsnDossier> RecupDsnsMensuellesEtablissementMois(qint64 EtablissementId, \
                                                             TDateTime DateMois) override; \
    PListe<TDsnDossier> RecupDsnDossierFinContrat(qint64 ContratId) override; \
    bool PresenceDsn(qint64 DsnId) override; \
    void SupprimerDsn(const TDsnDossier &Dsn) override; \
    void ControlerFichiersDsn(const QStringList &ListeFichiers) override; \
    void ControlerFichierDsn(const QString &Fichier) override; \
    void ControlerDsn(const TDsnDossier &Dsn) override; \
    QString GenererDsns(const TQelListe<TDsnDossier> &Dsns, bool EnvoiReel, \
                        const QString &Repertoire) override; \
    QString CreerNumeroOrdreDsn() override; \
    bool PresenceDsnFinContrat(qint64 ContratId) override; \
    bool PresenceDsnFinContratGeneree(qint64 ContratId) override; \
    bool PresenceDsnArretTravail(qint64 ContratId, int Annee, int Mois) override; \
    QString PointDepotParDefaut(qint64 EtablissementId, TDateTime DateMois) override; \
    QString CreerEditionErreursDsn(qint64 DsnId, const QString &Filtres) override; \
    QString CreerEditionFichierDsn(const QString &FichierDSN, qint64 Phase) override; \
    QString CreerEditionSyntheseDsn(qint64 DsnId, bool SecVersement, bool SecRemuneration, bool SecRevenuNet, \
                                    bool SecPrime, bool SecActivite, bool SecAutreRevenu, \
                                    bool SecBaseAssujettie, bool SecCompltBaseAssujettie, \
                                    bool SecCotisationIndiv, bool SecDeclarationAT, bool SecAutreSuspContrat, \
                                    bool SecEntree, bool SecSortie, bool SecChangIndiv, \
                                    bool SecChangContrat) override; \
    QString CreerEditionTotalCotisations(const TEtablissement &Etablissement, TDateTime DateDeb, \
                                         TDateTime DateFin, const QString &Champ, \
                                         TCaisse::TTypeCaisse TypeCaisse) override; \
    QString CreerEditionDetailCotisations(const TEtablissement &Etablissement, TDateTime DateDeb, \
                                          TDateTime DateFin, const QString &Champ, \
                                          TCaisse::TTypeCaisse TypeCaisse) override; \
    QString CreerEditionCotisationsParSalarie(const TEtablissement &Etablissement, TDateTime DateDeb, \
                                              TDateTime DateFin, const QString &Champ, \
                                              TCaisse::TTypeCaisse TypeCaisse, bool TriParNom) override; \
    QString CreerEditionRemunerationAnnuelle(const TEtablissement &Etablissement, qint64 SalarieId, \
                                             int Annee) override; \
    QString CreerEditionVersementsOPS(int DsnId) override; \
    QString CreerEditionPrelevementALaSource(const TEtablissement &Etablissement, TDateTime DateDeb, \
                                             TDateTime DateFin, const QString &Champ, \
                                             bool TriParNom) override; \
    QString CreerEditionHonoraires(int DsnId) override; \
    QString CreerEditionXmlActivitePartielle(const QString &FichierXml) override; \
    std::unique_ptr<TEntreprise> RecupEntreprise() override; \
    std::unique_ptr<TEtablissement> RecupEtablissement(const QString &Code) override; \
    PListe<TEtablissementMillesime> RecupEtablissementMillesimes(qint64 EtabId) override; \
    std::unique_ptr<TSalarie> RecupSalarie(const QString &Code) override; \
    void CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse &DeclCaisse) override; \
    std::unique_ptr<TDeclarationContrat> RecupDeclarationContratParIndex(qint64 ContratId, \
                                                                         qint64 DsnId) override; \
    std::unique_ptr<TQelListe<TListeDeclarationModifContrat>> \
    RecupListeDeclarationModifContratsParDsnId(qint64 DsnId) override; \
    void SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat> &L) override; \
    void SupprimerListeDeclarationModifContrat(const TDeclarationContrat &Dc) override; \
    void AjouterValidationVersementOps( \
        const TListeEntiteQelPaie<TValidationVersementOps> &ValidationVersementOps) override; \
    std::unique_ptr<TQelListe<TValidationVersementOps>> \
    ValiderFichierDsn(const QString &NomFichier, bool ValidationVersementAuto) override; \
    QEL_SERVICE_FAMILLES(QEL_SERVICE_SURCHARGE_R, QEL_SERVICE_SURCHARGE_L, QEL_SERVICE_SURCHARGE_LD, \
                         QEL_SERVICE_SURCHARGE_S, QEL_SERVICE_SURCHARGE_A, QEL_SERVICE_SURCHARGE_D, \
                         QEL_SERVICE_SURCHARGE_DI, QEL_SERVICE_SURCHARGE_N)
// clang-format on
