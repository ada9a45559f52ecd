#pragma once

#include "base/Currency.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TFormQRBase;
class TGestionOrgs;
class TQELDataBase;
class TQelModuleInfosVariables;

// The contribution lines of one establishment's month (the contribution slip's computation), in the
// layout CTP, QUALIF, CTT_ID, ETAB_ID, RUB_ID, DATE, INSEE, BASE, TAUX_SAL, TAUX_PAT, TAUX_DECL,
// MONTANT_SAL, MONTANT_PAT.
using TCalculBordereauMois = std::function<std::unique_ptr<TDataSet>(
    TQelModuleInfosVariables *ModuleInfosVar, TQELDataBase *BaseCPaie, TDataSet *TableEtab,
    TDataSet *TableSal, TDataSet *TableCtt, TDataSet *TableBull, int Annee, int Mois)>;

// Running totals of a charges-table row.
struct TTotauxTabCharges
{
    Currency Base;
    Currency TauxSal;
    Currency TauxPat;
    Currency MontantSal;
    Currency MontantPat;
    int NbSal = 0;
    // The lines' rates were not all the same (a rate changed within the period, contracts at
    // different rates): the rates printed are those the amounts carry.
    bool TauxDifferents = false;

    void Initialiser() { *this = TTotauxTabCharges(); }
    void RAZMontants()
    {
        const int nb = NbSal;
        Initialiser();
        NbSal = nb;
    }
    // Adds the line's base and amounts and takes its rates (PrendreTaux).
    void CumulerDonneesURSSAF(TDataSet &Ligne);
    // Takes these rates while the run has none; other non-zero rates mark the run's rates as
    // different.
    void PrendreTaux(Currency Sal, Currency Pat);
    // The totals as printed: with different rates, the rates the amounts carry on the base.
    TTotauxTabCharges TauxImprimes() const;
    void CumulerDonneesOrg(Currency Base, Currency MontantSal, Currency MontantPat);
    bool EstNonNul() const;
};

// The rows of the charges table of one request, in one of its three layouts: per contribution line
// (detailed), per organisation (global) or per contribution code, qualifier and payroll item
// (bordereau), for each establishment: the URSSAF rows from the month-by-month contribution lines,
// then (detailed and global) the other organisations' rows from the payslip lines attached to the
// dossier's memberships.
class TEditionTabCharges
{
public:
    enum TTypeEdition { teIndeterminee, teDetaillee, teGlobale, teBordereau };

    // Parent's parameters and table are used. Raises EQELException without a form.
    TEditionTabCharges(TFormQRBase *Parent, TTypeEdition TypeE);
    ~TEditionTabCharges();
    TEditionTabCharges(const TEditionTabCharges &) = delete;
    TEditionTabCharges &operator=(const TEditionTabCharges &) = delete;

    // Fills the form's table; raises ERienAImprimerException when nothing results.
    void Charger();
    QString ObtenirLibFiltreEtTri() const;

    // The contribution computation the URSSAF rows come from (the slip computation by default);
    // replaceable for tests.
    static TCalculBordereauMois &CalculBordereau();

    // The organisations' groups of an establishment's period (first and last day, "yyyymmdd") as a
    // session reads them: by default the grouped query, whose columns are CTT_ID, RUB_ID, AFF_ID, the
    // employee and employer rates, the base, the employee and employer amounts, the first and the last
    // payslip's key and the last key followed by a blank and the label. Called on the thread of the
    // session it is given (a report takes a copy when it starts); replaceable for tests.
    using TLectureGroupesOrgs = std::function<std::unique_ptr<TDataSet>(
        TQELDataBase *Base, int IdEtab, const QString &PremierJour, const QString &DernierJour)>;
    static TLectureGroupesOrgs &LectureGroupesOrgs();

    // The label of a qualifier code ("920", "921"), empty when unknown.
    static QString LibelleQualifAss(const QString &Code);
    static int GetGrpSTotal(int TypeOrg);
    static int GetOrdreAff(int TypeOrg);

private:
    struct TTables;
    struct TLignesPeriode;
    struct TLigneOrg;
    class TLectureOrgs;
    void DefinirStructure();
    // The printable payslip lines of the current establishment over the request's months, read once
    // and handed to each month's contribution computation.
    std::unique_ptr<TLignesPeriode> ObtenirLignesPeriode();
    std::unique_ptr<TDataSet> ObtenirDonneesURSSAF(TLignesPeriode &LignesPeriode);
    // Whether any payslip of the period in those establishments has a line (to say why nothing came
    // out); asked only when nothing did.
    bool PossedeLignes(const QList<int> &Etabs);
    // The organisations' lines of the current establishment, added up by the server per contract,
    // payroll item, membership line and rates (as Lecture read them), each with the membership it is
    // charged to.
    std::vector<TLigneOrg> ObtenirDonneesOrgs(TLectureOrgs &Lecture);
    TDataSet *OrgURSSAF(const QString &Fonction, std::unique_ptr<TDataSet> &Orgs);
    void AgregerEtSauverDonneesURSSAFDet(std::unique_ptr<TDataSet> &Lignes);
    void AgregerEtSauverDonneesURSSAFGlob(TDataSet &Lignes);
    void AgregerEtSauverDonneesURSSAFBord(TDataSet &Lignes);
    void AgregerEtSauverDonneesOrgsDet(std::vector<TLigneOrg> &Lignes);
    void AgregerEtSauverDonneesOrgsGlob(std::vector<TLigneOrg> &Lignes);
    void SauverDonneesURSSAF(TDataSet *Org, const QString &Libelle, const QString &CTP, const QString &Qualif,
                             const TTotauxTabCharges &Totaux);
    void SauverDonneesOrg(TDataSet *Org, const QString &Libelle, const QString &RefCtt,
                          const TTotauxTabCharges &Totaux);
    void DebuterLigne(TDataSet &Org);
    void EcrireTotaux(const TTotauxTabCharges &Totaux, int TypeOrg);
    // Appends an organisation of type 0 (printed red, without amounts) and answers its ORG_ID.
    int AjouterOrgErreur(const QString &Code = QStringLiteral("ERREUR"),
                         const QString &Libelle = QStringLiteral("Adhésion non trouvé"));
    // A row of the current establishment saying what the report leaves out of it and why.
    void SauverRaisonOmission(const QString &Raison);

    std::unique_ptr<TQelModuleInfosVariables> FModuleInfosVariables;
    TTypeEdition FTypeEdition;
    TFormQRBase *FParent;
    std::unique_ptr<TGestionOrgs> FGestOrgs;
    std::unique_ptr<TTables> FTables;
};
