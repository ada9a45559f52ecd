#pragma once

#include "base/QELFormater.h"
#include "documents/RequeteDocuments.h"
#include "reports/GenererEditionCp.h"

#include <QSet>

#include <memory>

class TDataSet;

// What the paid-leave forms share: the top of their page header, the mode's title and month label,
// bands that collapse when they do not print.
namespace EditionsCp {

struct TEntete
{
    TElementEtat *Millesime = nullptr;
    TElementEtat *NomDossier = nullptr;
    TElementEtat *Suite = nullptr;
};

// The title, the month label, the dossier label and "Etablissement :" with the establishment and
// "(Suite)", over the first 25 millimetres of the page header, which gets Hauteur.
TEntete AjouterEntete(TEtatBandes &Etat, TDataSet *Table, double Hauteur);
// The text of the current row's field; empty when absent.
QString Texte(TDataSet *Table, const QString &Champ);
// The parameters' mode; the title of that mode (Titres by mode order), "Mois de " and the period of
// the first row (the N-1 period in the N-1 mode), the cabinet's and the dossier's names.
TPeriodeCp AppliquerMode(TFormQRBaseCP &Form, TEtatBandes &Etat, const QString (&Titres)[3],
                         const TEntete &Entete, TElementEtat *NomCabinet);
// A band that prints or not while its children still may: when it does not, it takes no room.
void Afficher(TBandeEtat &Bande, bool Visible, double Hauteur);
// A number as the paid-leave reports write it.
QString Nombre(Currency Valeur, TQELTypeChamp Format);

} // namespace EditionsCp

// The loading the paid-leave reports share: the leave counters the payroll leaves on the payslip of
// the closing month (the month of the period's end), rubrique 9973 for the reference period in
// progress, 9953 for the previous one (N), 9963 for the one before (N-1), days acquired in the first
// amount and days taken in the second. One row per contract of the chosen establishments, categories
// and services that has a line of the report's rubriques; each report gives its fields, its lines and
// what each line writes.
class TEditionCpBase
{
public:
    explicit TEditionCpBase(TFormQRBaseCP *Parent);
    virtual ~TEditionCpBase();
    TEditionCpBase(const TEditionCpBase &) = delete;
    TEditionCpBase &operator=(const TEditionCpBase &) = delete;

    // Fills and sorts the form's table; raises ERienAImprimerException when no row remains.
    virtual void Charger();

    // The field's amount; zero when empty.
    static Currency Montant(TDataSet &Table, const QString &Champ);
    static Currency Montant(const TField *Champ);
    // A currency field of the report table under its label.
    static TDefChamp ChampMontant(const QString &Nom, const QString &Libelle);

protected:
    // The report's fields between the identity fields and the three period texts.
    virtual std::vector<TDefChamp> ChampsEdition() const = 0;
    // The amount columns (e.g. "LB_R_MT_1, LB_R_MT_2") and the rubriques (empty: all) of the lines.
    virtual QString ColonnesLignes() const = 0;
    virtual QString RubriquesLignes() const = 0;
    // The condition on the lines read: their rubrique among RubriquesLignes, when it gives some.
    virtual QString ConditionLignes() const;
    // A contract's lines start; then each line, in increasing rubrique, on the report row being edited.
    virtual void DebutContrat() {}
    virtual void EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table) = 0;
    // After the contract's lines, on its row still being written (when it has one), posted next.
    virtual void FinContrat(int CttId) { Q_UNUSED(CttId); }
    // The columns of CONTRAT the report needs besides CTT_ID ("*": all of them), or of the tables
    // JointuresContrats joins to it.
    virtual QString ColonnesContrats() const { return QString(); }
    // The FROM clause of the establishment's contracts when the report joins tables to CONTRAT (empty:
    // CONTRAT alone), with the values it binds: what the report reads by contract comes in the same
    // statement. The contracts kept are CONTRAT's: the joins must keep each contract once.
    virtual QString JointuresContrats(int EtabId, RequeteDocuments::TValeurs &Valeurs) const
    {
        Q_UNUSED(EtabId);
        Q_UNUSED(Valeurs);
        return QString();
    }
    // The establishment's lines and contracts are loaded; its contracts come next, in increasing id.
    virtual void DebutEtablissement(int EtabId) { Q_UNUSED(EtabId); }
    // A row with the line query's identity columns (ETAB_ID, ..., SER_ID) on the contract, or null.
    // When the lines carry them (IdentiteDesLignes), it is asked only for a contract without any line
    // of the report's rubriques, which gets a row when it gives one (none by default). Otherwise it is
    // asked for every contract, and a contract without one is left out with its lines, as the lines'
    // joins with the employee and the establishment would leave it out.
    virtual TDataSet *IdentiteContrat(int CttId)
    {
        Q_UNUSED(CttId);
        return nullptr;
    }
    // Whether each line comes back with its contract's identity columns: a report that has them by
    // contract (IdentiteContrat) spares the server the joins and the client reading them on every line,
    // its lines then carrying only CTT_ID, RUB_ID, the payslip's dates and ColonnesLignes.
    virtual bool IdentiteDesLignes() const { return true; }

    // What the report's rows, all loaded, show that the reader should check: said at its end, one line
    // each (none by default).
    virtual QStringList AVerifier() { return {}; }

    // The closing month, "yyyymm", once Charger has begun.
    const QString &MoisCloture() const { return FMoisCloture; }
    // Its name as the report's notes write it ("février 2024").
    QString NomMoisCloture() const;
    // A contract whose days of a period are valued without that period's day cost (rubriques 9006 to
    // 9008) on the payslip: the report says at its end how many, their values being zero.
    void NoterJoursSansCout(int CttId) { FJoursSansCout.insert(CttId); }
    // Days acquired or taken with no day cost of their period: the contract of the row is noted.
    void VerifierCoutJours(TDataSet &Table, Currency Acquis, Currency Pris, Currency Cout);

    TFormQRBaseCP *FParent;
    std::unique_ptr<TDataSet> FKbmEtab;
    std::unique_ptr<TDataSet> FKbmCtt;
    std::unique_ptr<TDataSet> FkbmLigneBulletin;

private:
    // What the loading saw of the chosen establishments: the chosen ones, the contracts the filters
    // kept, the establishments that had rows before the N-1 filter; then whether a chosen one has a
    // payslip in the closing month, and that month's name.
    struct TSuivi
    {
        QSet<int> Choisis;
        QSet<int> Contrats;
        QSet<int> AvecLignes;
        bool ChoisisAvecBulletins = false;
        QString Mois;
    };
    // Gives the form the establishments with payslips in the closing month that have no row, each
    // with its reason.
    void NoterNonImprimes(TSuivi &Suivi);
    // The reason of an empty report: no payslip in the chosen establishments, and those left out.
    QString RienAImprimer(const TSuivi &Suivi) const;

    QString FMoisCloture;
    QSet<int> FJoursSansCout;
    void DefinirStructure();
    void ChargerEtablissements();
    void ChargerLignes(int EtabId, const QString &MoisCloture);
    void ChargerContrats(int EtabId);
    void AjouterContrats(const QString &PeriodeEnCours, const QString &PeriodeN, const QString &PeriodeNM1);
    void EcrireIdentite(TDataSet &Source, int CttId, const QString &PeriodeEnCours, const QString &PeriodeN,
                        const QString &PeriodeNM1);
    // The identity fields of a source of the establishment's contracts (its lines, or the rows that
    // IdentiteContrat gives) and the report's, looked up at the source's first contract: a source
    // stays the same over an establishment's contracts.
    struct TChampsIdentite
    {
        const TDataSet *Source = nullptr;
        std::vector<TField *> Champs;
    };
    std::vector<TChampsIdentite> FChampsIdentite;
};

// The paid-leave days: days acquired, taken and left per reference period.
class TEditionCongesPayes : public TEditionCpBase
{
public:
    using TEditionCpBase::TEditionCpBase;

protected:
    std::vector<TDefChamp> ChampsEdition() const override;
    QString ColonnesLignes() const override;
    QString RubriquesLignes() const override;
    void EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table) override;
};

// "Jours de congés payés": per establishment and employee, the days acquired, taken and left, as the
// balance, in detail per reference period, or for N-1 alone.
class TFormEditionCP : public TFormQRBaseCP
{
public:
    TFormEditionCP();
    QString ClassName() const override { return QStringLiteral("TFormEditionCP"); }
    static QString GetNom() { return QStringLiteral("Jours de congés payés"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

private:
    void Construire();
    void LireMontants();

    TPeriodeCp FPeriodeCp = teCmSolde;
    QString FIdEtab;
    Currency CPAcquis_EnCours, CpPris_EnCours, CPSolde_EnCours;
    Currency CPAcquis_N, CpPris_N, CPSolde_N;
    Currency CPAcquis_NM1, CpPris_NM1, CPSolde_NM1;
    Currency CPAcquis_Global, CpPris_Global, CPSolde_Global;

    EditionsCp::TEntete FEntete;
    TElementEtat *FNomCabinet = nullptr;
    TElementEtat *FTitrePeriode = nullptr;
    TBandeEtat *FPiedActivite = nullptr;
    TBandeEtat *FSeparateur = nullptr;
    TBandeEtat *FEnteteActivite = nullptr;
    TGroupeEtat *FGroupeEtab = nullptr;
    std::vector<TElementEtat *> FStylesPied;
    TElementEtat *FTotal = nullptr;
};

class TIQRCongesPayes : public TIntegQRBaseCP<TFormEditionCP>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionCongesPayes : public TGenererEditionQRBaseCP<TFormEditionCP, TIQRCongesPayes>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
