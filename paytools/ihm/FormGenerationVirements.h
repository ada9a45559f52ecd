#pragma once

#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "paytools/Etebac.h"
#include "paytools/Sepa.h"
#include "paytools/ihm/EditionVirements.h"
#include "paytools/ihm/ResultatsCompta.h"
#include "reports/ihm/FormsEditions.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TFormParametreSEPA;
class TParamsEdition;
class TQELDataBase;
class TQELPaieDatabase;

// One transfer handed to the accounting: its establishment, its employee, the date "yyyyMMdd" and the
// amount paid (at the cent, as the transfer file carries it).
struct TDonneeVirementCompta
{
    qint64 EtablissementId = 0;
    qint64 SalarieId = 0;
    QString Date;
    Currency Montant;
};

// "Génération des virements des salaires / acomptes": a bank of the dossier, the employees of the
// establishment linked to it who are paid by transfer, an execution date and a label; "Générer"
// writes one transfer file per establishment, converts each into SEPA XML, files the SEPA files in
// the document store, prints the transfer report and, for salaries, can post the transfer entries to
// the accounting and show them in the accounting entries report.
//
// The payslips are marked transferred only once every file of the run is converted and filed; a
// failure on the way removes the run's files and marks nothing. What each file paid (period, contract,
// amount) is recorded beside the marks: an employee whose net of the period a file already paid is
// listed unticked with that amount, even when a devalidation cleared the payslip's mark, and is paid
// again only when the user ticks him and confirms (a correction).
class TFormGenerationVirements : public QDialog
{
    Q_OBJECT

public:
    explicit TFormGenerationVirements(QWidget *Parent = nullptr);
    ~TFormGenerationVirements() override;

    // The modal result; 3 without showing the window when the dossier has no bank.
    int AfficherFeuille(TModeGenerationVirements ModeGeneration, TQELPaieDatabase *Dossier,
                        const QString &CodeDossier, int Periode, int Millesime, const QString &EtabNIC,
                        int IdEtab);
    // AfficherFeuille's steps before the modal loop; false (after the message) without bank.
    bool Preparer(TModeGenerationVirements ModeGeneration, TQELPaieDatabase *Dossier,
                  const QString &CodeDossier, int Periode, int Millesime, const QString &EtabNIC, int IdEtab);
    void ComboBoxBanqueChange();
    // "Tris && filtres": the report filter dialog over the window's parameters; when confirmed, the
    // employees are listed again through the filter. True when confirmed.
    bool XPBitBtnFiltresClick();
    // "Générer": true when the run went to its end (files written, filed, payslips marked).
    bool XPBitBtnGenererClick();

    QComboBox *ComboBoxBanque() const { return FComboBanque; }
    QLineEdit *EditLib() const { return FEditLib; }
    QLineEdit *MaskEditDateVir() const { return FDateVir; }
    QTableWidget *DBAdvGridSal() const { return FGrille; }
    QCheckBox *CheckBoxTransfertEcrituresCompta() const { return FEcritures; }
    QFrame *PanelEcritures() const { return FPanelEcritures; }
    QPushButton *XPBitBtnFiltres() const { return FFiltres; }
    // The filter dialog and its parameters while the window is prepared or shown; null otherwise.
    TFormFiltreEdition *FormFiltre() const { return FFormFiltre; }
    TParamsEdition *ParamsFiltre() const { return FParamsFiltre.get(); }
    // The SEPA files of the last run, filed and then removed, with the variant used.
    const QStringList &FichiersSEPA() const { return FFichiersSEPA; }
    const TParametresSEPA &ParametresUtilises() const { return FParametresUtilises; }
    // The transfer table of the last run, in establishment order (what the transfer report lists).
    const TTableVirements &TableVirements() const { return FTable; }

    // What the window reaches outside the dossier base, given by the program (the client component)
    // or by the tests.
    std::function<NET::QELVeyClientCOM::TArrayOfQelTypeBanque(const QString &CodeDossier)> Banques;
    // Files a document in the dossier's store under a filing-plan code; raises on failure.
    std::function<void(const QString &CodeDossier, const QString &Fichier, const QString &Libelle,
                       const QString &Plan)>
        Classer;
    // Posts the transfer entries and answers the accounting link's results.
    std::function<TListeRetoursCompta(const QString &CodeDossier,
                                      const QList<TDonneeVirementCompta> &Donnees)>
        Comptabiliser;
    // Shows the posted entries; by default the accounting entries report.
    TAfficheurResultatsCompta AfficherResultats;
    // Prints the transfer report of the run; by default through the report engine.
    std::function<void(const TTableVirements &Table, const TEnteteVirements &Entete)> ImprimerVirements;
    // The common payroll base the reports' parameters read.
    TQELDataBase *BaseCPaie = nullptr;
    // The transfers of the table as the accounting takes them, dated Date ("yyyyMMdd").
    static QList<TDonneeVirementCompta> PreparerDonneesVirement(const TTableVirements &Table,
                                                                const QString &Date);
    // The SEPA settings of a file: Afficher for the first file of a run. By default the settings dialog.
    std::function<TParametresSEPA(bool Afficher, const TFichierAFB160 &Fichier)> ParametresSEPA;
    std::function<void(const QString &Message, bool Avertissement)> Message;
    // Asks Yes or No; by default the program's message box. Asked before paying again a net that a
    // transfer file of the period already paid.
    std::function<bool(const QString &Question)> Question;
    // The folder of the per-bank variant list; empty: none.
    QString DossierParametresSEPA;
    // Where the run's files are written (the private temporary folder by default).
    QString DossierTravail;

private:
    void ChargerBanques();
    void CreerParametresFiltre(int IdEtab);
    void LibererParametresFiltre();
    void ChargerEtablissements(bool Restreindre, bool Recharger);
    void ChargerSalaries();
    // The amount column: each listed employee's transfer as "Générer" computes it.
    void AfficherMontants();
    void InitialiserDateEtLibelle();
    void AdapterAuMode();
    void Informer(const QString &Texte, bool Avertissement);
    TParametresSEPA ParametresParDefaut(bool Afficher, const TFichierAFB160 &Fichier);
    void Imprimer(const TEnteteVirements &Entete);
    void PasserEcritures(const QString &Date);

    TModeGenerationVirements FModeGen = tmgvSalaires;
    TQELPaieDatabase *FDossier = nullptr;
    QString FCodeDossier;
    QStringList FListeEtabs;
    NET::QELVeyClientCOM::TArrayOfQelTypeBanque FListeBanques;
    int FPeriode = 0;
    int FMillesime = 0;
    int FIdEtab = 0;
    QString FEtabNIC;
    QStringList FFichiersSEPA;
    TParametresSEPA FParametresUtilises;
    TTableVirements FTable;
    QPointer<TFormParametreSEPA> FFormSEPA;
    QPointer<TFormFiltreEdition> FFormFiltre;
    std::unique_ptr<TParamsEdition> FParamsFiltre;

    QComboBox *FComboBanque;
    QLineEdit *FEditLib;
    QLineEdit *FDateVir;
    QLabel *FLabelLib;
    QTableWidget *FGrille;
    QFrame *FPanelEcritures;
    QCheckBox *FEcritures;
    QPushButton *FGenerer;
    QPushButton *FFiltres;
};
