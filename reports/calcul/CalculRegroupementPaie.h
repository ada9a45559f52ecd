#pragma once

#include "base/Currency.h"
#include "base/UtilsDate.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TEvaluateur;
class TQELDataBase;
class TQelModuleInfosVariables;

// The value of a payroll grouping (a named formula of table REGROUPEMENT of the common payroll base)
// or of a free formula, for one contract over a period. A formula mixes the formula evaluator's
// language with tokens replaced by numbers before evaluation (contract, employee and establishment
// fields, payroll variables, the range's dates) and identifiers resolved on demand: other groupings
// "R[CODE]", sums of payslip amount columns "Fn[R]" and family functions ("@SOMME[n][FAM]", ...).
// A leading "@PERIODE" evaluates month by month and adds the months, "@DERNIEREPERIODE" walks the
// months backwards and keeps the first value that is not zero.
//
// Every value is an amount with four decimals. Grouping values are cached per code, period and
// contract for the calculator's whole life: a caller that changes the lent tables keeps the values
// already computed. A grouping that reaches itself through "R[...]" is refused with an error naming
// the chain.
//
// The payslip lines, the contract, establishment, employee and hours tables, the variables module and
// the base are lent; the cache, the REGROUPEMENT reader and the sub-calculators are owned.
class TQelCalculRegroupementPaie
{
public:
    TQelCalculRegroupementPaie();
    TQelCalculRegroupementPaie(TDataSet *KTLigneBulletin, TDataSet *KTableContrat,
                               TDataSet *KTableEtablissement, TDataSet *KTableSalarie,
                               TDataSet *KTableHoraire, TQelModuleInfosVariables *ModuleInfosVariables,
                               TQELDataBase *DataBaseCPaieCD);
    virtual ~TQelCalculRegroupementPaie();
    TQelCalculRegroupementPaie(const TQelCalculRegroupementPaie &) = delete;
    TQelCalculRegroupementPaie &operator=(const TQelCalculRegroupementPaie &) = delete;

    // A new calculator of the same class sharing the lent tables, the module and the base, with the
    // current period and contract copied, its own empty cache and no sub-calculators.
    virtual std::unique_ptr<TQelCalculRegroupementPaie> Cloner() const;

    TDataSet *KTLigneBulletin() const { return FKTLigneBulletin; }
    TDataSet *KTableContrat() const { return FKTableContrat; }
    TDataSet *KTableEtablissement() const { return FKTableEtablissement; }
    TDataSet *KTableSalarie() const { return FKTableSalarie; }
    TDataSet *KTableHoraire() const { return FKTableHoraire; }
    // Each setter hands the table on to the sub-calculators that exist.
    void SetKTLigneBulletin(TDataSet *Valeur);
    void SetKTableContrat(TDataSet *Valeur);
    void SetKTableEtablissement(TDataSet *Valeur);
    void SetKTableSalarie(TDataSet *Valeur);
    void SetKTableHoraire(TDataSet *Valeur);

    // The value of a grouping code, or of a formula when no grouping has that code, for the period and
    // the contract (-1: every contract of the payslip lines). The caller puts the contract table on the
    // contract's row and the establishment table on its establishment's row.
    Currency Calculer(const QString &FormuleOuRegroupement, const TPeriode &PeriodeCalcul, int ContratId);

    // One amount expression over a payslip-line table, walked in its current order: "Fn[R]",
    // "Fn[R1:R2]" with an optional month suffix ("Fn[R,MM]", "Fn[R,YYYYMM]", "Fn[R,A@B]"), or a family
    // function "@SOMME", "@PREMIERMTTANNUEL", "@PREMIERMTTMENSUEL", "@PREMIERMTTNONNUL" followed by
    // "[n]" and "[families]". ContratId -1 takes every contract; the years of Periode are the
    // defaults of a month suffix; the module is needed by family functions only.
    static Currency CalculExpression(TDataSet *kbmMemTableBUL_N, const QString &Expression, int ContratId,
                                     const TPeriode &Periode,
                                     TQelModuleInfosVariables *QelModuleInfosVariables);
    // Whether the text is one rubrique sum of a single rubrique without month suffix ("F1[2100]", in
    // either case), which CalculExpression values directly.
    static bool EstTermeSimple(const QString &Texte);

    // A sum of one amount column over a range of rubriques, "Fn[R]" or "Fn[R1:R2]" (no month suffix).
    struct TTermeSomme
    {
        int Colonne = 0;
        int Debut = 0;
        int Fin = 0;
        bool operator==(const TTermeSomme &) const = default;
    };
    // When each formula, and each grouping it names through "R[...]" (at any depth), is arithmetic over
    // numbers and such sums alone, the distinct sums they read; nothing otherwise (any other token, a
    // month suffix, an unknown grouping, a grouping reaching itself), and then only Calculer values them.
    // Such a formula's value over one month of a contract depends on those sums of its lines alone, so
    // that a caller can add them up as it reads the lines (or have the server do it) instead of lending
    // the lines.
    std::optional<std::vector<TTermeSomme>> TermesSommes(const QStringList &Formules);
    // The value of a formula accepted by TermesSommes, evaluated as Calculer evaluates it over one
    // month whose lines give Sommes (in the order of Termes): the same evaluator, the same rounding to
    // four decimals of each grouping.
    Currency CalculerParSommes(const QString &Formule, const std::vector<TTermeSomme> &Termes,
                               const std::vector<Currency> &Sommes);

protected:
    // Lets a descendant supply identifiers of its own before the standard rules; the base supplies none.
    virtual bool FournirValeur(QStringList &Variables, const QString &Identifiant, double &Valeur);

private:
    bool ChercherEnCache(const QString &Code, const QString &Periode, int ContratId, Currency &Valeur) const;
    // The grouping's formula; raises when the code does not exist.
    QString LireFormuleRegroupement(const QString &Code);
    Currency EvaluerFormule(const QString &Formule, const TPeriode &Periode, int ContratId);
    Currency EvaluerExpression(const QString &Formule);
    Currency EvaluerMois(const QString &Formule, int Mois, int Annee, int ContratId);
    double ValeurIdentifiant(TEvaluateur *Evaluateur, const QString &Nom);
    QStringList ListerContrats() const;
    QString RemplacerChamps(const QString &Formule, int ContratId);
    QString RemplacerChampsTexte(const QString &Formule, int ContratId);
    QString RemplacerVariables(const QString &Formule, int ContratId, int AnneeDebut, int MoisDebut,
                               int AnneeFin, int MoisFin);
    QString ValeurChampTexte(const QString &Reference, int ContratId);
    double ValeurChampNumerique(const QString &Reference, int ContratId);
    // Evaluates a grouping named inside a formula, refusing a grouping already being evaluated.
    Currency EvaluerRegroupementImbrique(TQelCalculRegroupementPaie *Calcul, const QString &Code,
                                         const QString &Formule, const TPeriode &Periode, int ContratId);
    bool AjouterTermesSommes(const QString &Formule, QStringList &Chemin, std::vector<TTermeSomme> &Termes);

    TQelModuleInfosVariables *FModuleInfosVariables = nullptr;
    TPeriode FPeriodeEnCoursCalcul;
    int FContratEnCoursCalcul = 0;
    TDataSet *FKTableHoraire = nullptr;
    std::unique_ptr<TDataSet> FKTRegroupementCalcule;
    TDataSet *FKTableSalarie = nullptr;
    TDataSet *FKTableEtablissement = nullptr;
    TDataSet *FKTableContrat = nullptr;
    TDataSet *FKTLigneBulletin = nullptr;
    TQELDataBase *FDataBaseCPaieCD = nullptr;
    std::unique_ptr<TQelCalculRegroupementPaie> FCalculRegroupementErreur;
    std::unique_ptr<TQelCalculRegroupementPaie> FCalculRegroupementExpression;
    bool FChampsOuVariables = false;
    // The groupings being evaluated, outermost first; shared by a calculator and its clones, so that
    // a grouping reaching itself through any sub-calculator is seen.
    std::shared_ptr<QStringList> FRegroupementsEnCours = std::make_shared<QStringList>();
    // The groupings of the common base (code, formula), read once on first need and shared with the
    // clones; Erreur keeps why they could not be read.
    struct TRegroupements
    {
        bool Lus = false;
        QString Erreur;
        QHash<QString, QString> Formules;
    };
    std::shared_ptr<TRegroupements> FRegroupements = std::make_shared<TRegroupements>();
    // The values of the formulas without identifiers that CalculerParSommes evaluated.
    QHash<QString, Currency> FConstantes;
};
