#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <array>
#include <bit>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

class TDataSet;
class TField;
class TQELDataBase;

// The information of one payroll variable for a month. The arrays are read from 1, as the payroll
// code numbers the amounts; slot 0 is never used.
struct TInfosVariable
{
    int VarCode = 0;
    int VarRubCumul = 0;
    int VarExcedentRetPrev = 3;
    int BaseCotis = 0;
    int VarNbrJoursPss = 0;
    int TypeRGCP = 0;
    QString VarLib;
    QString VarLibMemo;
    QString VarCodePopulation;
    QString VarCodeOption;
    QString VarTypeBase;
    QString VarIdPas;
    QString VarPeriodeRegul;
    QChar VarNat = u' ';
    // 1 employee base, 2 employee rate, 3 employee amount, 4 employer base, 5 employer rate,
    // 6 employer amount, 7 to 10 extra elements.
    std::array<Currency, 11> Montants{};
    // True when the matching amount is absent, so that 0 and no value differ.
    std::array<bool, 11> ZeroNull{true, true, true, true, true, true, true, true, true, true, true};
    bool CRDS = false;
    bool TCPP = false;
    bool ForfaitSocial = false;
    bool ForfaitSocial16 = false;
    bool RegleDixieme = false;
    bool RegleMaintien = false;
    bool PresenceReference = false;
    std::array<QString, 7> GriCode;
    std::array<QString, 3> RubsTot;
    TDateTime VarDateRatDeb = 0;
    TDateTime VarDateRatFin = 0;
    TDateTime VarDateVersOrigine = 0;
    std::array<QString, 7> Reference;
    std::array<Currency, 7> RefCoeff{};
    bool IgnorerMinSMIC = false;
    bool IgnorerMinConv = false;
    bool DansCalculTxHS = false;
    bool CalculSurPeriodePrec = false;
    int AffiliationOcId = 0;
    int TableLiee = 0;
    int IdTableLiee = 0;
};

// Which of a rubrique's six amounts are entered, and its entry kind.
struct TSaiVar
{
    QString FixeTemp;
    bool BaseSal = false;
    bool TxSal = false;
    bool MtSal = false;
    bool BasePat = false;
    bool TxPat = false;
    bool MtPat = false;
};

class TQelModuleInfosVariables;

// The reference values of one month (the latest version of every general and conventional variable
// dated on or before its first day) and the dossier-level variable rows appended for that month.
class TQelDataModuleInfosVariables
{
public:
    // A dossier-level row: one value per column of ColonnesDossier(), null when absent. Only the
    // columns given are kept, in column order, with a bit per column saying which: a month holds a row
    // per contract and variable, and full-width rows cost over a kilobyte each, most of it nulls.
    class TLigneDossier
    {
    public:
        // The column's value, or none when the column is absent: a row a lookup reads every column,
        // most of them absent, and an absent one costs a bit test.
        const QVariant *Valeur(int Colonne) const
        {
            return Presente(Colonne) ? &FValeurs[Rang(Colonne)] : nullptr;
        }
        // The columns the row holds, a bit each.
        quint64 Masque() const { return FMasque; }
        // Each column the row holds, in column order, with its value.
        template<typename TFonction>
        void PourChaqueColonne(TFonction &&Fonction) const
        {
            std::size_t rang = 0;
            for (quint64 m = FMasque; m; m &= m - 1)
                Fonction(std::countr_zero(m), FValeurs[rang++]);
        }
        QVariant &operator[](int Colonne)
        {
            if (!Presente(Colonne)) {
                if (FValeurs.empty())
                    FValeurs.reserve(8);
                FValeurs.insert(FValeurs.begin() + Rang(Colonne), QVariant());
                FMasque |= Bit(Colonne);
            }
            return FValeurs[Rang(Colonne)];
        }
        // Columns given in increasing order, as a dataset's rows are copied: appended, no search.
        void Ajouter(int Colonne, QVariant &&V, qsizetype Largeur)
        {
            Q_ASSERT(!Presente(Colonne) && FMasque < Bit(Colonne));
            if (FValeurs.empty())
                FValeurs.reserve(Largeur);
            FValeurs.push_back(std::move(V));
            FMasque |= Bit(Colonne);
        }

    private:
        static quint64 Bit(int Colonne) { return quint64(1) << Colonne; }
        bool Presente(int Colonne) const { return FMasque & Bit(Colonne); }
        std::size_t Rang(int Colonne) const
        {
            return std::size_t(std::popcount(FMasque & (Bit(Colonne) - 1)));
        }

        quint64 FMasque = 0;
        QVarLengthArray<QVariant, 1> FValeurs; // a dataset's row often holds a single value
    };

    TQelDataModuleInfosVariables(TQelModuleInfosVariables *Parent, int An, int Mo);

    // Rubrique and general layers; the tables are already those of the month.
    TInfosVariable InfosVariableGenerale(int CodeVar, int Millesime, int Periode);

    int Annee() const { return FAnnee; }
    int Mois() const { return FMois; }

private:
    friend class TQelModuleInfosVariables;

    struct TLigneGenerale
    {
        QString Nat;
        QString Lib;
        bool Crds = false;
        bool ForfSoc = false;
        int ExcedentRetPrev = 3;
        std::array<QVariant, 6> Montants; // null when the column is
    };
    struct TLigneConventionnelle
    {
        bool Crds = false;
        std::array<QVariant, 6> Montants;
    };
    // ETAB_ID, CTT_ID, VAR_I_CODE, VAR_PERIODE_REGUL: unique. Every lookup searches the whole key,
    // once or twice a variable of a contract, so the rows are hashed; the code lists, alone to follow
    // the key's order, sort what they list. The regularisation period is held as its rank among the
    // month's periods (0 for none): a month has a handful, and a key of numbers is hashed and compared
    // without reading any text.
    struct TCleDossier
    {
        qint64 Etab = 0;
        qint64 Ctt = 0;
        int Code = 0;
        int Regul = 0;
        bool operator==(const TCleDossier &) const = default;
        std::size_t Hachage() const
        {
            // Each part spread over the whole word, then the high bits folded onto the low ones the
            // index's mask keeps.
            quint64 h = quint64(Ctt) * 0x9E3779B97F4A7C15ULL;
            h ^= quint64(Etab) * 0xC2B2AE3D27D4EB4FULL;
            h ^= (quint64(quint32(Code)) << 32 | quint32(Regul)) * 0x165667B19E3779F9ULL;
            h ^= h >> 32;
            h *= 0xD6E8FEB86659FD93ULL;
            h ^= h >> 29;
            return std::size_t(h);
        }
    };
    // The rank of a regularisation period among the month's, 0 for none; -1 when no row of the month
    // has that period.
    int RangRegul(const QString &Regul) const;
    // The same, the period added to the month's when it is new.
    int InscrireRegul(const QString &Regul);
    const QString &TexteRegul(int Rang) const { return FReguls[std::size_t(Rang)]; }
    std::vector<QString> FReguls{QString()};

    // The key's columns are read from the row; a row from a dataset gives its key apart and keeps
    // of the key only the regularisation period, which the lookups read.
    void AjouterLigneDossier(TLigneDossier &&Ligne);
    void AjouterLigneDossier(TCleDossier &&Cle, TLigneDossier &&Ligne);

    TQelModuleInfosVariables *FParent;
    int FAnnee;
    int FMois;
    // Node maps rather than QHash: a QHash's first block holds dozens of entries, tens of kilobytes of
    // fresh memory a month for the handful of codes most months resolve.
    std::unordered_map<int, TLigneGenerale> FGenerales;
    std::unordered_map<int, TInfosVariable>
        FResolues; // the rubrique and general layers of each code asked for
    std::unordered_map<QString, TLigneConventionnelle> FConventionnelles; // key PC_CODE, TB_CODE, code
    // The row of a key, or none.
    const TLigneDossier *ChercherLigne(const TCleDossier &Cle) const;
    const TLigneDossier *ChercherLigne(qint64 Etab, qint64 Ctt, int Code, const QString &Regul) const;
    // An index for as many rows, at most half full.
    void Reserver(std::size_t NbLignes);
    void ViderDossier();

    // The month's rows in the order added, in blocks, and an open-addressing index of their keys
    // (the row's rank, -1 for a free slot, a power of two of slots): a month holds a row per contract
    // and variable, and a node a row (a tree's or a hash's) cost as much as the rest of the lookup.
    // Blocks of some twenty kilobytes, not one array: a month's array would be large enough for the
    // allocator to map fresh pages, and fault them in, for every month loaded; blocks of 64 rows made
    // a large copy allocate a thousand times.
    struct TEntree
    {
        TCleDossier Cle;
        TLigneDossier Ligne;
    };
    static constexpr std::size_t TailleBloc = 256;
    const TEntree &Entree(std::size_t Rang) const { return FBlocs[Rang / TailleBloc][Rang % TailleBloc]; }
    std::vector<std::unique_ptr<TEntree[]>> FBlocs;
    std::size_t FNbLignes = 0;
    std::vector<qint32> FIndex;
    mutable std::size_t FSuivant = 0; // the rank after the last row found
    // Rows of no activity: every lookup looks for its establishment's row, most months have none.
    int FNbLignesEtablissement = 0;
};

// What payroll code asks of a payroll variable: its label, nature, amounts and flags for a month, an
// activity (contract) and an establishment, built in layers that each override the previous where they
// hold a value: the rubrique, the general variable of the month, the conventional variable, the
// dossier's establishment row and the activity row. The rubriques are read once at creation, the
// family and pay-plan tables once, when first asked about, each month's general and conventional
// variables once, on first use, and all are kept.
//
// An activity row is only ever read for the activity asked for: a variable of another contract is never
// taken as this contract's, so a contract without its own row gets the upper layers alone.
class TQelModuleInfosVariables
{
public:
    // Reads the rubriques of the common payroll base (not owned); the family and pay-plan tables are
    // read by the first operation about them.
    explicit TQelModuleInfosVariables(TQELDataBase *Db);
    ~TQelModuleInfosVariables();
    TQelModuleInfosVariables(const TQelModuleInfosVariables &) = delete;
    TQelModuleInfosVariables &operator=(const TQelModuleInfosVariables &) = delete;

    // Forgets every loaded month; the next lookup reads its month, and the variables' versions, again.
    void Init() { ViderListeEtModuleEC(); }
    void ViderListeEtModuleEC();
    // Empties the dossier-level rows of every loaded month, which stay loaded.
    void RazVariablesDossier();

    static TInfosVariable InitialiserInfosVariableVide() { return {}; }

    TInfosVariable InfosRubrique(int CodeVar);
    TInfosVariable InfosVariableGenerale(int CodeVar, int Millesime, int Periode, bool PeriodePrec);
    TInfosVariable InfosVariableActiviteHorsRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                                  bool NiveauSuperieur, int EtabCode,
                                                  const QString &ParamConv);
    TInfosVariable InfosVariableActiviteHorsRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                                  const QStringList *VariablesNivEtab,
                                                  const QStringList *VariablesNivAct, bool NiveauSuperieur,
                                                  int EtabCode, const QString &ParamConv,
                                                  bool VariablesPeriodePrece);
    TInfosVariable InfosVariableActiviteRegul(int CodeVar, int Millesime, int Periode, int MillesimeRegul,
                                              int PeriodeRegul, int Activite, bool NiveauSuperieur,
                                              int EtabCode, const QString &ParamConv,
                                              bool VariablesPeriodePrece);
    TInfosVariable InfosVariableActiviteRegul(int CodeVar, int Millesime, int Periode, int MillesimeRegul,
                                              int PeriodeRegul, int Activite,
                                              const QStringList *VariablesNivEtab,
                                              const QStringList *VariablesNivAct, bool NiveauSuperieur,
                                              int EtabCode, const QString &ParamConv,
                                              bool VariablesPeriodePrece);

    // Appends a row to the month's dossier-level table; a second row of the same key is refused.
    void AjouterVariableActivite(const TInfosVariable &InfoVar, int ActCode, int Millesime, int Periode);
    void AjouterVariableEtablissement(const TInfosVariable &InfoVar, int EtaCode, int Millesime, int Periode);
    // Every row of the dataset, columns matched by name without regard to case.
    void AjouterVariablesActivite(TDataSet *DataSet, int Millesime, int Periode);
    // The same for the rows of several months in one dataset, each row to the month its period field
    // gives ("yyyymm", as text or as a number): a year's rows in one query rather than one a month.
    // A missing field or a period that is not a month is refused before any row is added.
    void AjouterVariablesActivitePeriodes(TDataSet *DataSet, const QString &ChampPeriode);

    // The codes of the month's activity rows below 2000 (resp. above 6000), four digits, ";"-joined.
    QString ListeVariablesDeBrutActivite(int Millesime, int Periode);
    QString ListeVariablesNonImposablesActivite(int Millesime, int Periode);

    // Rubriques, families, pay plans and memories.
    bool TrouverRubrique(int RubCode) const;
    QString FormuleRubrique(int RubCode) const;
    bool RubriqueEstDansFamilles(int RubCode, const QString &Familles, bool ToutesLesFamilles) const;
    QString ListeRubriquesFamilles(const QString &Familles, const QString &FamillesExclues,
                                   bool ToutesLesFamilles) const;
    bool RubriqueEstDansPlanPaie(int RubCode, const QString &PP, int Annee, int Mois) const;
    QString ValeursFamille(const QString &Famille) const;
    TSaiVar SAIRubrique(int RubCode) const;
    QString GetNumMemoire(const QString &NomMemoire);
    int TrouverRubriqueSelonFamilles(const QString &Familles, const QStringList &ListeVar,
                                     const QString &PeriodeRegul, const QString &Exclues) const;
    int TrouverRubriqueUtiliseSelonFamilles(const QString &Familles, const QStringList &ListeVar) const;
    QStringList TrouverListeRubriquesUtilisesSelonFamilles(const QString &Familles,
                                                           const QStringList &ListeVar,
                                                           const QString &FamillesInterdites) const;
    // Whether the rubrique is known and marked printable (the payslip line tables keep those only).
    bool RubriqueImprimable(int RubCode) const;

    TQELDataBase *DataBase() const { return FDataBase; }
    // The month key of the cache: month on two characters, year on four (" 32024").
    static QString CleMois(int Annee, int Mois);
    int NbMoisCharges() const { return int(ListeDataModules.size()); }

private:
    friend class TQelDataModuleInfosVariables;

    struct TRubrique
    {
        QString Lib;
        QString SaiType;
        QString TypeCharge;
        QString Formule;
        bool Imprimer = false;
        std::array<bool, 6> Sai{};
    };
    struct TLignePlan
    {
        QString Debut;
        QString Fin;
    };

    // Every version of the general and conventional variables, in month order, read on the first month
    // asked for: two queries whatever the number of months.
    struct TVersionGenerale
    {
        int Code = 0;
        int Mois = 0; // year * 100 + month
        TQelDataModuleInfosVariables::TLigneGenerale Ligne;
    };
    struct TVersionConventionnelle
    {
        QString Cle; // PC_CODE, TB_CODE, code
        int Mois = 0;
        TQelDataModuleInfosVariables::TLigneConventionnelle Ligne;
    };
    void ChargerVersions();

    TQelDataModuleInfosVariables *ChoisirModuleMois(int Annee, int Mois, bool MoisSuivant);
    TInfosVariable InfosVariableConventionnelle(int CodeVar, int Annee, int Mois, const QString &ParamConv,
                                                const QString &TbCode);
    TInfosVariable InfosVariableEtablissement(int CodeVar, int Annee, int Mois, int EtabCode,
                                              const QString &ParamConv);
    TInfosVariable InfosVariableActivite(int CodeVar, int Millesime, int Periode, int MillesimeRegul,
                                         int PeriodeRegul, int Activite, const QStringList *VariablesNivAct,
                                         bool NiveauSuperieur, int EtabCode, const QString &ParamConv,
                                         bool VariablesPeriodePrece);
    const TQelDataModuleInfosVariables::TLigneDossier *ChercherVariableActivite(int Annee, int Mois,
                                                                                bool PeriodePrec,
                                                                                const QString &CleRegul,
                                                                                int CodeVar, int Activite);
    static void LireVariableDossier(const TQelDataModuleInfosVariables::TLigneDossier &Ligne,
                                    TInfosVariable &Infos);
    // The month of a period field's value, year * 100 + month, or -1 when it holds no month.
    static int MoisDePeriode(const QVariant &Valeur, TField *Champ);
    // The months of a dataset's rows: each month (year * 100 + month) with its number of rows, and
    // each row's month as its rank among them.
    struct TMoisLignes
    {
        std::vector<std::pair<int, std::size_t>> Mois;
        std::vector<int> Rangs;
    };
    // The dataset's rows to the month given, or each to its month.
    void CopierVariablesActivite(TDataSet *DataSet, const TMoisLignes *Repartition,
                                 TQelDataModuleInfosVariables *Mois);
    QString ListeCodesActivite(int Millesime, int Periode, bool (*Retenu)(int Code));
    QList<int> RubriquesFamilles(const QString &Familles, const QString &FamillesExclues,
                                 bool ToutesLesFamilles) const;

    TQELDataBase *FDataBase;
    QMap<int, TRubrique> FRubriques;
    bool FVersionsChargees = false;
    std::vector<TVersionGenerale> FVersionsGenerales;
    std::vector<TVersionConventionnelle> FVersionsConventionnelles;
    // The family and pay-plan tables, read by the first operation that asks about them.
    void ChargerFamillesEtPlans() const;
    mutable bool FFamillesChargees = false;
    mutable QHash<QString, QString> FFamilleRubrique; // key: RUB_ID "|" FAM_CODE; value FR_VALEUR
    mutable QHash<QString, QString> FFamilles;        // FAM_CODE -> FAM_MEMO_VALEUR
    mutable QHash<QString, QVariant> FPlansPaie;      // PP_CODE -> PP_MIL_VAL
    mutable QHash<QString, TLignePlan> FLignesPlan;   // PP_CODE "|" RUB_ID -> first line
    QMap<QString, std::shared_ptr<TQelDataModuleInfosVariables>> ListeDataModules;
    TQelDataModuleInfosVariables *DataModuleEC = nullptr;
    QMap<QString, int> ListeMemoires; // upper-cased code -> number
};
