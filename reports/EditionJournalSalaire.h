#pragma once

#include "base/Currency.h"
#include "reports/GenererEdition.h"
#include "reports/SommesRubriques.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <memory>

class TFichierBulletin;

// The pay journal's figures of one contract: four lines of thirteen cells (pay elements, contribution
// bases, employee deductions, employer charges) over the report period.
using TGrilleJournal = std::array<std::array<Currency, 13>, 4>;

// The heading of a cell (line and column from 1), empty for the cell without heading, and the
// caption of a line ("Bases", "Retenues salariales", "Retenues patronales"; none for the first).
QString EnteteCelluleJournal(int Ligne, int Colonne);
QString LegendeLigneJournal(int Ligne);

// The 52 cells from a contract's payslip lines (one per rubrique, ascending).
TGrilleJournal CalculerGrilleJournal(const TLignesMontants &Lignes);

// One contract's block of the pay journal.
struct TContratJournal
{
    int CttId = 0;
    QString Matricule;
    QString NomPrenom;
    QString NumSecu;
    QString DateEntree;
    QString DateSortie;
    TGrilleJournal Grille{};
};

// What the pay journal reads: the payslips that drive its groups, each contract's identity and
// printable payslip lines over the period, the men and women of an establishment.
class TJournalSalaire
{
public:
    explicit TJournalSalaire(TParamsEdition &Params);
    ~TJournalSalaire();
    TJournalSalaire(const TJournalSalaire &) = delete;
    TJournalSalaire &operator=(const TJournalSalaire &) = delete;
    // One row per payslip of the period of every contract of the selected establishments (all when
    // none is selected): ETAB_ID, ETAB_MATRICULE, BUL_ID, CTT_ID, BUL_DATE_DEB, by establishment,
    // employee and contract; a contract without payslip in the period has no row. Raises
    // ERienAImprimerException without payslip.
    void ChargerBulletins(TDataSet &Table);
    TContratJournal Contrat(int CttId);
    // The employees printed under the establishment (its contracts with a payslip of the period): the first
    // character of the social security number "1" a man, "2" a woman, anything else neither.
    void CompterHommesFemmes(int EtabId, int &Hommes, int &Femmes);
    QString LibelleEtablissement(int EtabId);
    // " Mois : février 2024" or " De janvier 2024 à mars 2024".
    QString LibellePeriode() const;

private:
    TParamsEdition &FParams;
    int FAnneeDeb, FMoisDeb, FAnneeFin, FMoisFin;
    // Reads a contract's establishment once: its contracts' printable lines and identities, each
    // contract's lines in the order its own reading gives them.
    void ChargerEtablissementDuContrat(int CttId);

    std::unique_ptr<QHash<qint64, QString>> FNirs;
    std::unique_ptr<TFichierBulletin> FFichierBulletin;
    QHash<int, TLignesMontants> FLignes;
    QHash<int, TContratJournal> FIdentites;
    QSet<int> FEtabsCharges;
};

// "Journal des salaires": per establishment (a new page each), each contract's block of four lines of
// thirteen figures, then the establishment's cumulated grid with its men and women (A4 landscape). The
// figures are computed as each contract's block prints.
class TFormJournalSalaire : public TFormQRBase
{
public:
    TFormJournalSalaire();
    QString ClassName() const override { return QStringLiteral("TFormJournalSalaire"); }
    static QString GetNom() { return QStringLiteral("Journal des salaires"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

    // The cells' texts of the last contract block and establishment footer printed (tests).
    const TGrilleJournal &Detail() const { return FTabDetail; }
    const TGrilleJournal &Cumul() const { return FTabCumul; }

private:
    void Construire();
    void AfficherCellule(int Ligne, int Colonne, Currency Valeur);

    std::unique_ptr<TJournalSalaire> FJournal;
    TGrilleJournal FTabDetail{};
    TGrilleJournal FTabCumul{};
    QString FEtablissementEnCours;
    QString FLibellePeriode;
    TContratJournal FContrat;
    int FHommes = 0;
    int FFemmes = 0;
    TElementEtat *FDossier = nullptr;
    TElementEtat *FPeriode = nullptr;
    TElementEtat *FCabinet = nullptr;
    TElementEtat *FSuite = nullptr;
    TElementEtat *FEtab = nullptr;
};

class TIQRJournalSalaire : public TIntegQRBase<TFormJournalSalaire>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRJournalSalaire"); }
};

class TGenererEditionJournalSalaire : public TGenererEditionQRBase<TFormJournalSalaire, TIQRJournalSalaire>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PEJS"); }
    // One line per contract: its establishment and identity, then its cells under their headings.
    void RemplirLignesCSV(QStringList &Lignes) override;
    // The contracts' table the export writes.
    static std::unique_ptr<TDataSet> TableContrats(TParamsEdition &Params);
};
