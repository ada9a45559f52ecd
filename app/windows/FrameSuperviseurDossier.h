#pragma once

#include "app/windows/GrilleDsn.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/MemoSuperviseur.h"
#include "app/windows/VueDossier.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QLineEdit;
class QLabel;
class QGroupBox;
class QTimer;
class TContexte;
class TQELDataBase;
class TXPBitBtn;

// A dossier as the client component describes it, with the identity its establishments copy.
struct TDossierComplet
{
    int AdresseId = 0;
    QString Nom;
    QString LibTitre;
    QString CodePostal;
    QString Ville;
    QString Telephone1;
    QString Telephone2;
    QString Fax;
    QString Email;
    QString LibPays;
    QString Adresse1;
    QString Siret;
};

// What the dashboard needs of the supervisor core and of the client component.
class ISourceTableauBord
{
public:
    virtual ~ISourceTableauBord() = default;
    // Asks the client component to create or upgrade the dossier's payroll and DSN bases, as every
    // opening does; empty when they are ready, else what the user must be told (why, and what stays
    // unavailable until someone who may prepare them opens the dossier).
    virtual QString CreerOuMajBasePaie(const QString &CodeDossier) = 0;
    virtual TDossierComplet RecupererDossierComplet(const QString &CodeDossier) = 0;
    // The dossier's payroll base.
    virtual TQELDataBase *BaseDossier(const QString &CodeDossier) = 0;
    // The common payroll base (the social-security ceilings).
    virtual TQELDataBase *BaseCommune() = 0;
    // The dossier's periods ("YYYYMM", oldest first) and the index of its current period.
    virtual QStringList Periodes(int AdresseId, int &IndexEnCours) = 0;
    // The payslip tracking rows and the progress counts of the displayed period brought up to date, and
    // the DSN tracking records its validated payslips lack made.
    virtual void MajEtatPeriode(const QString &CodeDossier, int AdresseId, const QString &Periode) = 0;
    virtual QString PeriodeEnCoursDossier(int AdresseId) = 0;
    // What the period lacks to be validated, in the user's words; empty when it can be.
    virtual QString ObstacleValidationPeriode(const QString &CodeDossier, int AdresseId,
                                              const QString &Periode) = 0;
    virtual void ValiderPeriode(const QString &CodeDossier, int AdresseId, const QString &Periode) = 0;
    // True while the period waits for the production's work (payslips or declarations requested).
    virtual bool TravailProductionDemande(int AdresseId, const QString &Periode) = 0;
    // The contracts whose contract document the document store holds.
    virtual QSet<int> ContratsGeneres(const QString &CodeDossier) = 0;
    // The period's DSN tracking records (the latest of each declaration).
    virtual QList<TLigneSuiviDsn> SuivisDsn(const QString &CodeDossier, const QString &Periode) = 0;
    virtual bool EstVisualisee(const QString &CodeDossier, int Id) = 0;
    virtual void AjouterSyntheseVersements(const QString &CodeDossier, int Id) = 0;
    virtual bool VerifierArretTravail(const QString &CodeDossier, int AdresseId, const QString &Periode,
                                      const TLigneSuiviDsn &Suivi, const TDataSet &Evenement) = 0;
    // Leaving the dossier: its production progress recorded, its DSN environment dropped.
    virtual void FermerDossier(const QString &CodeDossier, int AdresseId) = 0;
};

// Writes the dossier's identity into its head office (of the dossier's address id: the establishment
// flagged as the company's, or the only one when none is), only when a value differs, with bound
// values; the other establishments are left as they are. Returns true when something was written.
bool MettreAJourIdentiteEtablissements(TQELDataBase &Base, const TDossierComplet &Dossier);

// The working view of one opened dossier: period bar, employees grid and DSN grid.
class TFrameSuperviseurDossier : public TVueDossier
{
    Q_OBJECT
public:
    TFrameSuperviseurDossier(ISourceTableauBord &Source, const QString &RacineBaseRegistre,
                             const QString &CodeDossier, QWidget *Parent = nullptr);
    ~TFrameSuperviseurDossier() override;

    QString CodeDossier() const override { return FCodeDossier; }
    QString Titre() const override;
    void ChargerGrilles() override;
    void AfficherFrameColonneTrie() override;
    void Rafraichir() override;
    QString PeriodeAffichee() const override;
    void Fermer() override;
    void RevenirPeriodeEnCours() override;

    void NaviguerPeriode(int NumPeriode);
    int IndexPeriode() const { return FIndexPeriode; }
    // The period bar's buttons: first, previous, next, last.
    void PeriodePremiere();
    void PeriodePrecedente();
    void PeriodeSuivante();
    void PeriodeDerniere();
    void ChargerGrilleDsn();

    int AdresseId() const { return FDossier.AdresseId; }
    // The period's state (progress counts, validation and seeding buttons) brought up to date.
    void MajEtatPeriode();
    // "Validation de la période": the user asked first, the month and what follows named (No is the
    // default: the month closes for good); then the JEI/JEU check's finding, when there is one, shown in
    // the "Contrôles" list; then the period validated all the same and the new current period shown.
    void ValiderPeriodeAffichee();
    // Asks the question; unset, the program's message box with No as its default. Tests answer it.
    std::function<bool(const QString &Question)> ConfirmerValidationPeriode;
    // The question, naming the dossier, the month closed and the month opened.
    static QString QuestionValidationPeriode(const QString &CodeDossier, const QString &Periode);

    // While the displayed period waits for the production (a recalculation asked, as after a close), the
    // view looks every few seconds and reloads once the work is done: the payslips it calculated show
    // without the user refreshing.
    static constexpr int cIntervalleSuiviProduction = 3000;

    TGrilleSalaries *GrilleSalaries() const { return FSalaries; }
    TGrilleDsn *GrilleDsn() const { return FDsn; }

    // The commands that leave the payroll bases (online-platform pages, document store, partner
    // download), raised with their captions; the program gives what they call.
    struct TIdsLigne
    {
        qint64 EtaId = 0;
        qint64 SalId = 0;
        qint64 CttId = 0;
    };
    std::function<void(const QString &Commande, const TIdsLigne &Ligne)> SurCommandePlateforme;
    // Raised each time the "Éditions" menu opens, so that its annexes are read again.
    std::function<void(QMenu &Editions)> SurOuvertureEditions;
    // The dossier's restore lock: while it is set, the ribbon's menus and the employees grid's menu do not
    // open. Unset: never locked.
    std::function<bool()> RestaurationEnCours;
    // False, after telling the user, while the dossier is being restored.
    bool MenuAutorise();
    // The ids of the employees grid's current row (0 when none).
    TIdsLigne IdsLigneCourante() const;
    // The employees grid's one context menu, prepared for row ARow: the platform and document-store
    // entries (the contract entries on a contract row, "Fiche établissement" on an establishment row),
    // then those the other command families added.
    QMenu *MenuSalarie(int ARow);
    // Adds a command family's entries to the employees grid's menu, after a separator; Preparer shows
    // or enables them for the row the menu opens on.
    void AjouterEntreesSalarie(const QList<QAction *> &Entrees, std::function<void(int Ligne)> Preparer);
    QMenu *MenuEditions() const { return FMenuEditions; }
    QMenu *MenuImportation() const { return FMenuImportation; }
    QMenu *MenuExportation() const { return FMenuExportation; }
    QMenu *MenuParametres() const { return FMenuParametres; }
    const TDossierComplet &Dossier() const { return FDossier; }
    // "Import signalétique DSN" (enabled when ImportSignaletiqueAutorise answers true, asked each time
    // the "Importation" menu opens) and "Activité partielle..." of the "Exportation" menu: the program
    // gives what they open.
    std::function<bool()> ImportSignaletiqueAutorise;
    std::function<void()> SurImportSignaletique;
    std::function<void()> SurActivitePartielle;
    void CommandePlateforme(const QString &Commande);

private:
    // Runs a slot's work; what it raises is shown in the program's error message and the frame goes on.
    bool Proteger(const std::function<void()> &Action);
    void ChangerPeriode(int Index);
    void CreerCommandesPlateforme();
    TFiltreDsn FiltreDsn() const;

    ISourceTableauBord &FSource;
    QString FRacineBaseRegistre;
    QString FCodeDossier;
    TDossierComplet FDossier;
    TQELDataBase *FBase = nullptr;
    QStringList FListePeriode;
    int FIndexPeriode = 0;
    // The current period's place in FListePeriode, which the title names "en cours".
    int FIndexPeriodeEnCours = 0;
    std::unique_ptr<TRegistreIni> FRegistre;
    // The stored sort of the employees grid: to read at the first load, taken by it (and not yet asked
    // by AfficherFrameColonneTrie), or applied.
    enum class TTriStocke { ALire, Pose, Applique };
    TTriStocke FTriStocke = TTriStocke::ALire;
    TFormMemoSuperviseurList FListeMemoSal;
    TFormMemoSuperviseurList FListeMemoDSN;

    QTimer *FSuiviProduction;
    QGroupBox *FPanelOutils;
    TXPBitBtn *FPremier, *FPrecedent, *FSuivant, *FDernier, *FOuverturePeriode, *FGenererAmorcage;
    QLineEdit *FEditPeriode;
    QLineEdit *FRechercheSalarie;
    QComboBox *FComboBul;
    QComboBox *FFiltreEtab;
    QCheckBox *FMensuelle, *FFCT, *FAmorcage, *FART;
    TContexte *FContexteAmorcage;
    TGrilleSalaries *FSalaries;
    TGrilleDsn *FDsn;
    QMenu *FMenuEditions = nullptr;
    QMenu *FMenuImportation = nullptr;
    QMenu *FMenuExportation = nullptr;
    QMenu *FMenuParametres = nullptr;
    QMenu *FMenuSalarie = nullptr;
    std::vector<std::function<void(int Ligne)>> FPreparationsMenuSalarie;
    // The row the employees grid's menu was last opened on: its establishment, its tracking id (0 on an
    // establishment's header) and its name.
    struct TLigneMenu
    {
        qint64 EtaId = 0;
        qint64 Id = 0;
        QString Libelle;
    };
    std::optional<TLigneMenu> FLigneMenu;
};
