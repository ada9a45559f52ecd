#include "reports/EditionTabCharges.h"
#include "base/DateSerial.h"

#include "base/QELException.h"
#include "base/QELLog.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/SessionParallele.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/GenererEdition.h"
#include "reports/GestionOrgs.h"
#include "reports/calcul/CalculBordereau.h"

#include <QDate>
#include <QSet>

#include <optional>

#include <algorithm>
#include <atomic>
#include <future>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

Currency Cur(TDataSet &T, const QString &Champ)
{
    return Currency::FromDouble(T.FieldByName(Champ)->AsFloat());
}

QString Txt(TDataSet &T, const QString &Champ)
{
    return T.FieldByName(Champ)->AsString();
}

int Int(TDataSet &T, const QString &Champ)
{
    return T.FieldByName(Champ)->AsInteger();
}

// One contribution line.
struct TDonneesURSSAF
{
    int IdEtab = 0;
    int IdCtt = 0;
    int Rubrique = 0;
    QString CodeCTP;
    QString CodeQualif;
    QString LaDate;
    QString CodeInsee;
    Currency Base;
    Currency TauxSal;
    Currency TauxPat;
    Currency TauxADecl;
    Currency MontantSal;
    Currency MontantPat;

    void ChargerDepuisEnreg(TDataSet &E)
    {
        IdEtab = Int(E, u"ETAB_ID"_s);
        IdCtt = Int(E, u"CTT_ID"_s);
        Rubrique = Int(E, u"RUB_ID"_s);
        CodeCTP = Txt(E, u"CTP"_s);
        CodeQualif = Txt(E, u"QUALIF"_s);
        LaDate = Txt(E, u"DATE"_s);
        CodeInsee = Txt(E, u"INSEE"_s);
        Base = Cur(E, u"BASE"_s);
        TauxSal = Cur(E, u"TAUX_SAL"_s);
        TauxPat = Cur(E, u"TAUX_PAT"_s);
        TauxADecl = Cur(E, u"TAUX_DECL"_s);
        MontantSal = Cur(E, u"MONTANT_SAL"_s);
        MontantPat = Cur(E, u"MONTANT_PAT"_s);
    }
    void SauverVersEnreg(TDataSet &E) const
    {
        E.FieldByName(u"ETAB_ID"_s)->SetAsInteger(IdEtab);
        E.FieldByName(u"CTT_ID"_s)->SetAsInteger(IdCtt);
        E.FieldByName(u"RUB_ID"_s)->SetAsInteger(Rubrique);
        E.FieldByName(u"CTP"_s)->SetAsString(CodeCTP);
        E.FieldByName(u"QUALIF"_s)->SetAsString(CodeQualif);
        E.FieldByName(u"DATE"_s)->SetAsString(LaDate);
        E.FieldByName(u"INSEE"_s)->SetAsString(CodeInsee);
        E.FieldByName(u"BASE"_s)->SetAsFloat(Base.ToDouble());
        E.FieldByName(u"TAUX_SAL"_s)->SetAsFloat(TauxSal.ToDouble());
        E.FieldByName(u"TAUX_PAT"_s)->SetAsFloat(TauxPat.ToDouble());
        E.FieldByName(u"TAUX_DECL"_s)->SetAsFloat(TauxADecl.ToDouble());
        E.FieldByName(u"MONTANT_SAL"_s)->SetAsFloat(MontantSal.ToDouble());
        E.FieldByName(u"MONTANT_PAT"_s)->SetAsFloat(MontantPat.ToDouble());
    }
    // A payroll item paid on several payslips of a contract's month (a regularisation beside the
    // month's own payslip) is one contribution: its bases and amounts add up, its rates stay.
    bool PossedeRuptureSurRubrique(TDataSet &E) const
    {
        return CodeCTP != Txt(E, u"CTP"_s) || CodeQualif != Txt(E, u"QUALIF"_s) ||
               IdCtt != Int(E, u"CTT_ID"_s) || LaDate != Txt(E, u"DATE"_s) ||
               CodeInsee != Txt(E, u"INSEE"_s) || Rubrique != Int(E, u"RUB_ID"_s) ||
               TauxSal != Cur(E, u"TAUX_SAL"_s) || TauxPat != Cur(E, u"TAUX_PAT"_s) ||
               TauxADecl != Cur(E, u"TAUX_DECL"_s);
    }
    // The contributions of one code on one base in a contract's month add their rates; another month
    // is another contribution, even on the same base.
    bool PossedeRuptureSurContrat(TDataSet &E) const
    {
        return CodeCTP != Txt(E, u"CTP"_s) || CodeQualif != Txt(E, u"QUALIF"_s) ||
               IdCtt != Int(E, u"CTT_ID"_s) || LaDate != Txt(E, u"DATE"_s) || Base != Cur(E, u"BASE"_s) ||
               CodeInsee != Txt(E, u"INSEE"_s);
    }
    bool PossedeRuptureSurEtab(TDataSet &E) const
    {
        return CodeCTP != Txt(E, u"CTP"_s) || CodeQualif != Txt(E, u"QUALIF"_s) ||
               LaDate != Txt(E, u"DATE"_s) || TauxSal != Cur(E, u"TAUX_SAL"_s) ||
               TauxPat != Cur(E, u"TAUX_PAT"_s) || TauxADecl != Cur(E, u"TAUX_DECL"_s) ||
               CodeInsee != Txt(E, u"INSEE"_s);
    }
    void CumulerDonneesGroupementContrat(TDataSet &E)
    {
        Rubrique = 0;
        TauxSal += Cur(E, u"TAUX_SAL"_s);
        TauxPat += Cur(E, u"TAUX_PAT"_s);
        TauxADecl += Cur(E, u"TAUX_DECL"_s);
        MontantSal += Cur(E, u"MONTANT_SAL"_s);
        MontantPat += Cur(E, u"MONTANT_PAT"_s);
    }
    void CumulerDonneesGroupementEtab(TDataSet &E)
    {
        Base += Cur(E, u"BASE"_s);
        MontantSal += Cur(E, u"MONTANT_SAL"_s);
        MontantPat += Cur(E, u"MONTANT_PAT"_s);
    }
};

// An empty contribution-line table.
std::unique_ptr<TDataSet> CreerTableLignes()
{
    auto t = std::make_unique<TDataSet>();
    auto &d = t->FieldDefs();
    d.Add(u"CTP"_s, ftString, 3);
    d.Add(u"QUALIF"_s, ftString, 3);
    d.Add(u"CTT_ID"_s, ftInteger);
    d.Add(u"ETAB_ID"_s, ftInteger);
    d.Add(u"RUB_ID"_s, ftInteger);
    d.Add(u"DATE"_s, ftString, 6);
    d.Add(u"INSEE"_s, ftString, 5);
    for (const QString &n :
         {u"BASE"_s, u"TAUX_SAL"_s, u"TAUX_PAT"_s, u"TAUX_DECL"_s, u"MONTANT_SAL"_s, u"MONTANT_PAT"_s})
        d.Add(n, ftFloat);
    t->Open();
    return t;
}

std::unique_ptr<TDataSet> TableVideCommeSource(TDataSet &Source)
{
    auto t = std::make_unique<TDataSet>();
    t->LoadFromDataSet(&Source, TCopyOptions{cpStructure});
    t->EmptyTable();
    return t;
}

// The payroll items an organisation's row takes without a membership line: those of the type-10
// organisations (P10), of the contract's type-1 organisation (P1: single items and ranges) and of the
// type-33 organisations (P33).
constexpr int ItemsP10[] = {5105, 5108, 5109, 5111, 5112, 5113, 5114};
constexpr int ItemsP1[] = {2563, 2573};
constexpr std::pair<int, int> PlagesP1[] = {{3000, 3499}, {4000, 4499}};
constexpr int ItemsP33[] = {4850, 4919};

bool DansP10(int R)
{
    return std::find(std::begin(ItemsP10), std::end(ItemsP10), R) != std::end(ItemsP10);
}
bool DansP1(int R)
{
    return std::find(std::begin(ItemsP1), std::end(ItemsP1), R) != std::end(ItemsP1) ||
           std::any_of(std::begin(PlagesP1), std::end(PlagesP1),
                       [R](const auto &P) { return R >= P.first && R <= P.second; });
}
bool DansP33(int R)
{
    return std::find(std::begin(ItemsP33), std::end(ItemsP33), R) != std::end(ItemsP33);
}

// The condition the lines an organisation's row may take meet: a membership line, or one of those
// items. The numbers are the program's own, written as numbers: most of a payslip's lines (pay, the
// URSSAF contributions) stay out of the server's grouping.
const QString &ConditionLignesOrgs()
{
    static const QString condition = [] {
        QStringList items;
        const auto ajouter = [&items](const auto &Liste) {
            for (const int r : Liste)
                items << QString::number(r);
        };
        ajouter(ItemsP10);
        ajouter(ItemsP1);
        ajouter(ItemsP33);
        QString c = u"(LB.AFF_ID <> 0 OR LB.RUB_ID IN (%1)"_s.arg(items.join(u", "_s));
        for (const auto &[premier, dernier] : PlagesP1)
            c += u" OR LB.RUB_ID BETWEEN %1 AND %2"_s.arg(premier).arg(dernier);
        return c + u')';
    }();
    return condition;
}

QString TexteJour(int Annee, int Mois, int Jour)
{
    return u"%1%2%3"_s.arg(Annee, 4, 10, QLatin1Char('0'))
        .arg(Mois, 2, 10, QLatin1Char('0'))
        .arg(Jour, 2, 10, QLatin1Char('0'));
}

// The payslips the period holds: from its first month's first day to its last month's last ("yyyymmdd").
struct TBornesPeriode
{
    QString PremierJour, DernierJour;
};
TBornesPeriode BornesPeriode(TParamsEdition &P)
{
    const QDate deb = ToQDate(P.PeriodeDeb());
    const QDate fin = ToQDate(P.PeriodeFin());
    return {TexteJour(deb.year(), deb.month(), 1), TexteJour(fin.year(), fin.month(), fin.daysInMonth())};
}

} // namespace

// --- totals

void TTotauxTabCharges::CumulerDonneesURSSAF(TDataSet &L)
{
    // The lines of a run are the same contribution of several contracts or months: their rates are
    // not added (three employees at 6.9 % do not pay 20.7 %).
    Base += Cur(L, u"BASE"_s);
    MontantSal += Cur(L, u"MONTANT_SAL"_s);
    MontantPat += Cur(L, u"MONTANT_PAT"_s);
    PrendreTaux(Cur(L, u"TAUX_SAL"_s), Cur(L, u"TAUX_PAT"_s));
}

void TTotauxTabCharges::PrendreTaux(Currency Sal, Currency Pat)
{
    if (TauxSal == Currency() && TauxPat == Currency()) {
        TauxSal = Sal;
        TauxPat = Pat;
    } else if ((Sal != Currency() || Pat != Currency()) && (Sal != TauxSal || Pat != TauxPat)) {
        TauxDifferents = true;
    }
}

TTotauxTabCharges TTotauxTabCharges::TauxImprimes() const
{
    TTotauxTabCharges t = *this;
    // One rate beside the bases and amounts of several: the first would not be what they carry.
    if (TauxDifferents && Base != Currency()) {
        t.TauxSal = TCalculBordereau::TauxPorte(MontantSal, Base);
        t.TauxPat = TCalculBordereau::TauxPorte(MontantPat, Base);
    }
    return t;
}

void TTotauxTabCharges::CumulerDonneesOrg(Currency B, Currency Sal, Currency Pat)
{
    Base += B;
    MontantSal += Sal;
    MontantPat += Pat;
}

bool TTotauxTabCharges::EstNonNul() const
{
    const Currency zero;
    return Base != zero || TauxSal != zero || TauxPat != zero || MontantSal != zero || MontantPat != zero;
}

// --- cached tables

struct TEditionTabCharges::TTables
{
    std::unique_ptr<TDataSet> Etab, Sal, Ctt, CTP, Adh, CttAdhesionLigne;
};

// One group of an organisation's lines: a contract's payroll item on one membership line at one pair
// of rates over the period, and the membership it is charged to (0: none, -1: an unknown membership
// line). Premier and Dernier are the group's first and last payslips (start, end and regularisation
// month), Libelle the label of its last line.
struct TEditionTabCharges::TLigneOrg
{
    int Adh = 0;
    int Aff = 0; // the membership line, as read
    int Rub = 0;
    int Ctt = 0;
    QString Libelle;
    Currency Base, TauxSal, TauxPat, MontantSal, MontantPat;
    QString Premier, Dernier;
};

namespace {

// The membership line an organisation's line names when its membership is unknown (ADH -1), else 0:
// the lines of one unknown membership go together.
int AdhesionInconnue(int Adh, int Aff)
{
    return Adh == -1 ? Aff : 0;
}

// The groups of the period's lines with an employee or employer amount that an organisation's row may
// take, of one establishment, per contract, payroll item, membership line and rates: a line's membership
// follows from its contract, item and membership line, and what a row prints is the sum of its bases
// and amounts, the first non-zero rates and the last label of its lines, which each group's first and
// last payslip (start, end and regularisation month, the order the lines were read in) tell. The label
// is no part of the group (a text key makes the server's grouping far slower): the last payslip's key
// followed by its label is the greatest of the group, a blank sorting below any digit of a longer key.
// The establishment's payslips of the period come first as a table of their own (the GROUP BY keeps the
// server from merging it into the outer statement): each line then finds its payslip's contract and key
// in that small table rather than in the payslips' index, a fifth of the statement's time at 30,000
// lines, and each payslip's key is put together once rather than once a line.
std::unique_ptr<TDataSet> RequeteGroupesOrgs(TQELDataBase *Base, int Etab, const QString &PremierJour,
                                             const QString &DernierJour)
{
    return RequeteDocuments::Ouvrir(
        Base,
        u"SELECT B.CTT_ID, LB.RUB_ID, LB.AFF_ID, LB.LB_R_MT_2, LB.LB_R_MT_5, SUM(LB.LB_R_MT_1), "
        "SUM(LB.LB_R_MT_3), SUM(LB.LB_R_MT_6), MIN(B.CLE), MAX(B.CLE), MAX(CONCAT(B.CLE, ' ', "
        "COALESCE(LB.LB_LIBELLE, ''))) FROM LIGNE_BULLETIN LB INNER JOIN (SELECT BU.BUL_ID, BU.CTT_ID, "
        "CONCAT(BU.BUL_DATE_DEB, BU.BUL_DATE_FIN, COALESCE(BU.BUL_PERIODE_REGUL, '')) AS CLE FROM BULLETIN "
        "BU INNER JOIN CONTRAT C ON C.CTT_ID = BU.CTT_ID WHERE C.ETAB_ID = :ETAB_ID AND BU.BUL_DATE_DEB >= "
        ":DATE_DEBUT AND BU.BUL_DATE_FIN <= :DATE_FIN GROUP BY BU.BUL_ID) B ON B.BUL_ID = LB.BUL_ID WHERE "
        "(LB.LB_R_MT_3 <> 0 OR LB.LB_R_MT_6 <> 0) AND %1 GROUP BY B.CTT_ID, LB.RUB_ID, LB.AFF_ID, "
        "LB.LB_R_MT_2, LB.LB_R_MT_5"_s.arg(ConditionLignesOrgs()),
        {{u"ETAB_ID"_s, Etab}, {u"DATE_DEBUT"_s, PremierJour}, {u"DATE_FIN"_s, DernierJour}});
}

} // namespace

// The organisations' groups of each establishment (LireGroupesOrgs), read on the second session kept
// beside the report's (TSessionParallele), on its thread, while the report reads and computes the rest
// on its own session: the user waits for the longer of the two rather than for both (the server does
// the same work). An establishment's read is asked for when the report comes to it (Demander), and
// dropped if the report ends first. Without a second session (another engine, an open block) or when
// it cannot be opened, the groups are read on the report's session when asked for, as they always were.
class TEditionTabCharges::TLectureOrgs
{
public:
    TLectureOrgs(TQELDataBase *Base, const TBornesPeriode &Bornes)
        : FBase(Base)
        , FBornes(Bornes)
        , FLire(LectureGroupesOrgs())
        , FSession(TSessionParallele::De(*Base))
        , FAbandon(std::make_shared<std::atomic<bool>>(false))
    {}
    ~TLectureOrgs() { *FAbandon = true; }

    // Starts reading the establishment's groups on the second session, if there is one.
    void Demander(int Etab)
    {
        if (!FSession || FLectures.count(Etab))
            return;
        auto groupes = std::make_shared<std::vector<TLigneOrg>>();
        std::future<void> fin = FSession->Executer(
            [groupes, Lire = FLire, Etab, Bornes = FBornes, Abandon = FAbandon](TQELDataBase &Base) {
                if (!*Abandon)
                    *groupes = LireGroupesOrgs(Lire, &Base, Etab, Bornes);
            });
        FLectures.emplace(Etab, TLecture{std::move(fin), std::move(groupes)});
    }

    // The groups of an establishment; raises the error that reading them raised.
    std::vector<TLigneOrg> Groupes(int Etab)
    {
        const auto it = FLectures.find(Etab);
        if (it == FLectures.end())
            return LireGroupesOrgs(FLire, FBase, Etab, FBornes);
        TLecture lecture = std::move(it->second);
        FLectures.erase(it);
        try {
            lecture.Fin.get();
        } catch (const ESessionParallele &e) {
            QELLog::Ecrire(u"TEditionTabCharges.ObtenirDonneesOrgs"_s, e.Message());
            return LireGroupesOrgs(FLire, FBase, Etab, FBornes);
        } catch (const std::future_error &) {
            return LireGroupesOrgs(FLire, FBase, Etab, FBornes);
        }
        return std::move(*lecture.Groupes);
    }

private:
    // The groups as plain rows (Adh left at 0), in the order read.
    static std::vector<TLigneOrg> LireGroupesOrgs(const TLectureGroupesOrgs &Lire, TQELDataBase *Base,
                                                  int Etab, const TBornesPeriode &Bornes)
    {
        std::unique_ptr<TDataSet> lignes = Lire(Base, Etab, Bornes.PremierJour, Bornes.DernierJour);
        enum {
            cCtt,
            cRub,
            cAff,
            cTauxSal,
            cTauxPat,
            cBase,
            cMontantSal,
            cMontantPat,
            cPremier,
            cDernier,
            cLibelle
        };
        const auto montant = [&lignes](int Colonne) {
            return Currency::FromDouble(lignes->Fields(Colonne)->AsFloat());
        };
        std::vector<TLigneOrg> resultat;
        resultat.reserve(size_t(lignes->RecordCount()));
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            TLigneOrg l;
            l.Ctt = lignes->Fields(cCtt)->AsInteger();
            l.Rub = lignes->Fields(cRub)->AsInteger();
            l.Aff = lignes->Fields(cAff)->AsInteger();
            l.Base = montant(cBase);
            l.TauxSal = montant(cTauxSal);
            l.TauxPat = montant(cTauxPat);
            l.MontantSal = montant(cMontantSal);
            l.MontantPat = montant(cMontantPat);
            l.Premier = lignes->Fields(cPremier)->AsString();
            l.Dernier = lignes->Fields(cDernier)->AsString();
            l.Libelle = lignes->Fields(cLibelle)->AsString().mid(l.Dernier.size() + 1);
            resultat.push_back(std::move(l));
        }
        return resultat;
    }

    struct TLecture
    {
        std::future<void> Fin;
        std::shared_ptr<std::vector<TLigneOrg>> Groupes;
    };
    TQELDataBase *FBase;
    TBornesPeriode FBornes;
    TLectureGroupesOrgs FLire;
    TSessionParallele *FSession;
    // Set when the report ends: the reads not started yet are dropped.
    std::shared_ptr<std::atomic<bool>> FAbandon;
    std::map<int, TLecture> FLectures;
};

// The lines of the period, split as the two kinds of rows use them.
struct TEditionTabCharges::TLignesPeriode
{
    // One month of the period: its bounds ("yyyymmdd") and the lines of the payslips lying within it.
    struct TMois
    {
        int Annee = 0;
        int Mois = 0;
        QString PremierJour, DernierJour;
        std::unique_ptr<TDataSet> Lignes;
    };
    std::vector<TMois> Mois;
};

namespace {

// The query's own rows, indexed on the key: a table only read, it needs no copy.
std::unique_ptr<TDataSet> Cache(TQELDataBase *Base, const QString &Sql, const TValeursEdition &Valeurs,
                                const QString &Cle)
{
    std::unique_ptr<TDataSet> t = RequeteDocuments::Ouvrir(Base, Sql, Valeurs);
    t->AddIndex(u"PrimaryKey"_s, Cle, {ixPrimary, ixUnique});
    t->SetIndexName(u"PrimaryKey"_s);
    t->First();
    return t;
}

} // namespace

TEditionTabCharges::TEditionTabCharges(TFormQRBase *Parent, TTypeEdition TypeE)
    : FTypeEdition(TypeE)
    , FParent(Parent)
    , FTables(std::make_unique<TTables>())
{
    if (!FParent || !FParent->Params())
        throw EQELException(u"TEditionTabCharges.Create()"_s, u"La classe parente doit être assignée"_s);
    TParamsEdition *p = FParent->Params();
    FGestOrgs = std::make_unique<TGestionOrgs>(p->BaseCPaie(), p->BaseDossier());
}

TEditionTabCharges::~TEditionTabCharges() = default;

namespace {

// The slip rules' own computation, the default one: the rubriques it reads are known.
struct TCalculReglesBordereau
{
    std::unique_ptr<TDataSet> operator()(TQelModuleInfosVariables *Module, TQELDataBase *BaseCPaie,
                                         TDataSet *TableEtab, TDataSet *TableSal, TDataSet *TableCtt,
                                         TDataSet *TableBull, int Annee, int Mois) const
    {
#ifdef QEL_AVEC_CALCUL_BORDEREAU
        TCalculBordereau calc;
        return calc.Calculer(Module, BaseCPaie, TableEtab, TableSal, TableCtt, TableBull, Annee, Mois, -1.0);
#else
        Q_UNUSED(Module);
        Q_UNUSED(BaseCPaie);
        Q_UNUSED(TableEtab);
        Q_UNUSED(TableSal);
        Q_UNUSED(TableCtt);
        Q_UNUSED(TableBull);
        Q_UNUSED(Annee);
        Q_UNUSED(Mois);
        return CreerTableLignes();
#endif
    }
};

// The payroll item whose lines add a contribution line of their own, beside the computation's.
constexpr int RubriqueRegimeParticulier = 4915;

// The rubriques whose lines the current computation may read, or nullptr when any may count (a
// computation other than the rules, as the tests put in).
const QSet<int> *RubriquesDuCalcul()
{
    if (!TEditionTabCharges::CalculBordereau().target<TCalculReglesBordereau>())
        return nullptr;
    static const QSet<int> rubriques = [] {
#ifdef QEL_AVEC_CALCUL_BORDEREAU
        QSet<int> r = TCalculBordereauAbstrait::RubriquesLues();
#else
        QSet<int> r;
#endif
        r.insert(RubriqueRegimeParticulier);
        return r;
    }();
    return &rubriques;
}

} // namespace

TCalculBordereauMois &TEditionTabCharges::CalculBordereau()
{
    static TCalculBordereauMois calcul = TCalculReglesBordereau();
    return calcul;
}

TEditionTabCharges::TLectureGroupesOrgs &TEditionTabCharges::LectureGroupesOrgs()
{
    static TLectureGroupesOrgs lecture = RequeteGroupesOrgs;
    return lecture;
}

QString TEditionTabCharges::LibelleQualifAss(const QString &Code)
{
    bool ok = false;
    const int q = Code.trimmed().toInt(&ok);
    if (ok && q == 920)
        return u"Autre ass."_s;
    if (ok && q == 921)
        return u"Ass. plaf."_s;
    return QString();
}

int TEditionTabCharges::GetGrpSTotal(int TypeOrg)
{
    return TypeOrg == 14 || TypeOrg == 1 ? 0 : 1;
}

int TEditionTabCharges::GetOrdreAff(int TypeOrg)
{
    switch (TypeOrg) {
    case 14:
        return 0;
    case 1:
        return 1;
    case 9:
        return 2;
    case 10:
        return 3;
    case 33:
        return 5;
    default:
        return 4;
    }
}

void TEditionTabCharges::DefinirStructure()
{
    const QString taux = u"#,##0.000;#,##0.000; "_s;
    std::vector<TDefChamp> def{
        {u"EtabId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule étab."_s, QString(), false},
        {u"EtabLibelle"_s, ftString, 100, false, u"Etablissement"_s, QString(), false},
        {u"EtabSIRET"_s, ftString, 14, false, u"SIRET"_s, QString(), false},
        {u"OrgType"_s, ftInteger, 0, false, u"Type org."_s, QString(), false},
        {u"OrgCode"_s, ftString, 64, false, u"Code org."_s, QString(), false},
        {u"OrgLibelle"_s, ftString, 50, false, u"Organisme"_s, QString(), false},
        {u"GrpSTotal"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"OrdreAff"_s, ftInteger, 0, false, QString(), QString(), true},
    };
    if (FTypeEdition == teGlobale) {
        def.push_back({u"MontantGlob"_s, ftFloat, 0, false, u"Montant global"_s, QString(), false});
    } else {
        const std::vector<TDefChamp> suite{
            {u"Libelle"_s, ftString, 100, false, u"Libellé"_s, QString(), false},
            {u"CTP"_s, ftString, 3, false, u"CTP"_s, QString(), false},
            {u"Qualif"_s, ftString, 3, false, u"Qualif"_s, QString(), false},
            {u"CTPRefCtt"_s, ftString, 30, false, u"CTP / Ref. contrat"_s, QString(), false},
            {u"Base"_s, ftFloat, 0, false, u"Base"_s, QString(), false},
            {u"TauxGlob"_s, ftFloat, 0, false, u"Taux global"_s, taux, false},
            {u"MontantGlob"_s, ftFloat, 0, false, u"Montant global"_s, QString(), false},
            {u"TauxSal"_s, ftFloat, 0, false, u"Taux salarial"_s, taux, false},
            {u"MontantSal"_s, ftFloat, 0, false, u"Montant salarial"_s, QString(), false},
            {u"TauxPat"_s, ftFloat, 0, false, u"Taux patronal"_s, taux, false},
            {u"MontantPat"_s, ftFloat, 0, false, u"Montant patronal"_s, QString(), false},
            {u"NbSal"_s, ftInteger, 0, false, u"Nb. salariés"_s, QString(), false},
        };
        def.insert(def.end(), suite.begin(), suite.end());
    }
    FParent->ChargerStructure(def);
}

void TEditionTabCharges::Charger()
{
    if (FTypeEdition != teDetaillee && FTypeEdition != teGlobale && FTypeEdition != teBordereau)
        throw EQELException(FParent->ClassName() + u".Charger()"_s,
                            u"L'édition demandeuse des données pour le tableau des charges est inconnue"_s);
    DefinirStructure();
    TParamsEdition &p = *FParent->Params();

    // The cached tables, read once.
    TValeursEdition valeurs;
    QString sqlEtab = u"select * from etablissement"_s;
    if (p.Etabs().PossedeFiltre()) {
        QStringList noms;
        for (int i = 0; i < p.Etabs().IdsSel().size(); ++i) {
            noms << u":ETAB_%1"_s.arg(i + 1);
            valeurs.append({u"ETAB_%1"_s.arg(i + 1), p.Etabs().IdsSel().at(i).toLongLong()});
        }
        sqlEtab += u" where ETAB_ID in ("_s + noms.join(u","_s) + u")"_s;
    }
    FTables->Etab = Cache(p.BaseDossier(), sqlEtab, valeurs, u"ETAB_ID"_s);
    QList<int> etabs;
    for (FTables->Etab->First(); !FTables->Etab->Eof(); FTables->Etab->Next())
        etabs << Int(*FTables->Etab, u"ETAB_ID"_s);
    // The organisations' groups are read from now on beside everything else (the bordereau has none).
    std::unique_ptr<TLectureOrgs> lectureOrgs;
    if (FTypeEdition != teBordereau && !etabs.isEmpty()) {
        lectureOrgs = std::make_unique<TLectureOrgs>(p.BaseDossier(), BornesPeriode(p));
        lectureOrgs->Demander(etabs.first());
    }
    // The payroll items' settings are read once that longest read has started, not before it.
    FModuleInfosVariables = std::make_unique<TQelModuleInfosVariables>(p.BaseCPaie());
    // The slip rules read a few columns of the contracts and none of the employees: the other columns
    // of hundreds of rows stay on the server. Another computation gets every column.
    const bool regles = RubriquesDuCalcul() != nullptr;
#ifdef QEL_AVEC_CALCUL_BORDEREAU
    const QString champsCtt = regles ? TCalculBordereau::ChampsContrat().join(u", "_s) : u"*"_s;
#else
    const QString champsCtt = regles ? u"CTT_ID, ETAB_ID, SAL_ID"_s : u"*"_s;
#endif
    FTables->Sal =
        Cache(p.BaseDossier(), regles ? u"select SAL_ID from salarie"_s : u"select * from salarie"_s, {},
              u"SAL_ID"_s);
    {
        // The contract condition, its values bound.
        TValeursEdition v;
        QString condition;
        if (p.Categories().PossedeFiltre()) {
            QStringList noms;
            for (int i = 0; i < p.Categories().IdsSel().size(); ++i) {
                noms << u":CATEG_%1"_s.arg(i + 1);
                v.append({u"CATEG_%1"_s.arg(i + 1), p.Categories().IdsSel().at(i)});
            }
            condition = u"CTT_CATEGORIE_QUALIF in ("_s + noms.join(u","_s) + u")"_s;
        }
        const QString services = p.IdsSelServicesEquipesComplet();
        if (!services.isEmpty()) {
            QStringList noms;
            const QStringList ids = services.split(u',');
            for (int i = 0; i < ids.size(); ++i) {
                noms << u":SER_%1"_s.arg(i + 1);
                v.append({u"SER_%1"_s.arg(i + 1), ids.at(i).toLongLong()});
            }
            if (!condition.isEmpty())
                condition += u" and "_s;
            condition += u"SER_ID in ("_s + noms.join(u","_s) + u")"_s;
        }
        FTables->Ctt = Cache(p.BaseDossier(),
                             u"select %1 from contrat"_s.arg(champsCtt) +
                                 (condition.isEmpty() ? QString() : u" where "_s + condition),
                             v, u"CTT_ID"_s);
    }
    // Only the columns the rows print or follow: these tables have a row per contract or more.
    FTables->CTP =
        Cache(p.BaseCPaie(), u"select CTP_ID, CTP_CODE, CTP_LIBELLE from code_type_pers"_s, {}, u"CTP_ID"_s);
    FTables->CTP->AddIndex(u"CodeCTP"_s, u"CTP_CODE"_s);
    FTables->CTP->SetIndexName(u"CodeCTP"_s);
    FTables->Adh = Cache(p.BaseDossier(), u"select ADH_ID, ORG_ID, ADH_REFERENCE_CONTRAT from adhesion"_s, {},
                         u"ADH_ID"_s);
    // A contract's membership line and the membership it belongs to, in one reading (ADH_ID null when
    // the membership line is gone).
    FTables->CttAdhesionLigne =
        Cache(p.BaseDossier(),
              u"select CAL.CAL_ID, CAL.AL_ID, AL.ADH_ID from contrat_adhesion_ligne CAL left join "
              "adhesion_ligne AL on AL.AL_ID = CAL.AL_ID"_s,
              {}, u"CAL_ID"_s);

    TDataSet &table = *FParent->GetKbmMemTable();
    // The establishments with payslips in the period that print nothing, or whose URSSAF rows cannot
    // print, each with the reason the report gives.
    QList<std::pair<int, QString>> omis;
    for (int etab : etabs) {
        if (lectureOrgs)
            lectureOrgs->Demander(etab);
        FTables->Etab->FindKey({etab});
        const int avant = table.RecordCount();
        std::unique_ptr<TLignesPeriode> lignesPeriode = ObtenirLignesPeriode();
        std::unique_ptr<TDataSet> lignes = ObtenirDonneesURSSAF(*lignesPeriode);
        // The computation moves the establishment table: it stands on this one again.
        FTables->Etab->FindKey({etab});
        const bool urssaf = lignes && !lignes->IsEmpty();
        if (urssaf) {
            switch (FTypeEdition) {
            case teDetaillee:
                AgregerEtSauverDonneesURSSAFDet(lignes);
                break;
            case teGlobale:
                AgregerEtSauverDonneesURSSAFGlob(*lignes);
                break;
            default:
                AgregerEtSauverDonneesURSSAFBord(*lignes);
                break;
            }
            if (FGestOrgs->ObtenirOrgsEtabSelonType(etab, 14)->IsEmpty())
                omis.append({etab, u"Sans adhésion URSSAF : cotisations non imprimées"_s});
        }
        lignes.reset();
        // An establishment without URSSAF contributions still has its other organisations' rows.
        if (FTypeEdition != teBordereau) {
            std::vector<TLigneOrg> orgs = ObtenirDonneesOrgs(*lectureOrgs);
            if (FTypeEdition == teDetaillee)
                AgregerEtSauverDonneesOrgsDet(orgs);
            else
                AgregerEtSauverDonneesOrgsGlob(orgs);
        }
        if (table.RecordCount() == avant && !urssaf && PossedeLignes({etab}))
            omis.append({etab, FTypeEdition == teBordereau ? u"Aucune cotisation URSSAF sur la période"_s
                                                           : u"Aucune cotisation sur la période"_s});
    }
    if (table.IsEmpty()) {
        const QString periode = u"du %1 au %2"_s.arg(ToQDate(p.PeriodeDeb()).toString(u"dd/MM/yyyy"_s),
                                                     ToQDate(p.PeriodeFin()).toString(u"dd/MM/yyyy"_s));
        throw ERienAImprimerException(
            !PossedeLignes(etabs)
                ? u"aucun bulletin de salaire %1 dans les établissements choisis."_s.arg(periode)
            : FTypeEdition == teBordereau
                ? u"les bulletins de salaire %1 n'ont aucune cotisation URSSAF ; sans elles, un "
                  u"établissement "
                  "n'est pas imprimé."_s.arg(periode)
                : u"les bulletins de salaire %1 n'ont aucune cotisation."_s.arg(periode));
    }
    // What the report leaves out is said where the establishment prints.
    for (const auto &[etab, raison] : std::as_const(omis)) {
        FTables->Etab->FindKey({etab});
        SauverRaisonOmission(raison);
    }
    const bool decroissant =
        p.CritereTri() == TParamsEditionGen::ctEtab && p.OrdreTri() == TParamsEditionGen::otDecroissant;
    QString tri = decroissant ? u"EtabMatricule:D"_s : u"EtabMatricule"_s;
    tri += u";GrpSTotal;OrdreAff;OrgType;OrgCode"_s;
    if (FTypeEdition != teGlobale)
        tri += u";CTP;Qualif"_s;
    table.SortOn(tri);
    table.First();
}

namespace {

// The payslip-line layout the slip computation reads.
std::unique_ptr<TDataSet> CreerTableLignesBulletin()
{
    auto t = std::make_unique<TDataSet>();
    auto &d = t->FieldDefs();
    d.Add(u"CTT_ID"_s, ftInteger);
    d.Add(u"BUL_DATE_DEB"_s, ftString, 8);
    d.Add(u"BUL_DATE_FIN"_s, ftString, 8);
    d.Add(u"BUL_PERIODE_REGUL"_s, ftString, 6);
    d.Add(u"RUB_ID"_s, ftInteger);
    d.Add(u"ETAB_ID"_s, ftInteger);
    d.Add(u"SAL_ID"_s, ftInteger);
    d.Add(u"AFF_ID"_s, ftInteger);
    d.Add(u"LB_LIBELLE"_s, ftString, 100);
    for (int i = 1; i <= 10; ++i)
        d.Add(u"LB_R_MT_%1"_s.arg(i), ftFloat);
    t->Open();
    return t;
}

} // namespace

bool TEditionTabCharges::PossedeLignes(const QList<int> &Etabs)
{
    const TBornesPeriode bornes = BornesPeriode(*FParent->Params());
    for (const int etab : Etabs) {
        auto q = RequeteDocuments::Ouvrir(
            FParent->Params()->BaseDossier(),
            u"SELECT LB.LB_ID FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID) INNER "
            "JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE C.ETAB_ID = :ETAB_ID AND B.BUL_DATE_DEB >= "
            ":DATE_DEBUT AND B.BUL_DATE_FIN <= :DATE_FIN LIMIT 1"_s,
            {{u"ETAB_ID"_s, etab},
             {u"DATE_DEBUT"_s, bornes.PremierJour},
             {u"DATE_FIN"_s, bornes.DernierJour}});
        q->First();
        if (!q->Eof())
            return true;
    }
    return false;
}

std::unique_ptr<TEditionTabCharges::TLignesPeriode> TEditionTabCharges::ObtenirLignesPeriode()
{
    // One query for the establishment's whole period, in the lines' key order, walked once: each line
    // goes to the month whose bounds hold its payslip (as the slip computation of that month selects
    // it). The server sends only the columns the computation reads; no line is indexed or filtered
    // again in memory.
    TParamsEdition &p = *FParent->Params();
    const QDate deb = ToQDate(p.PeriodeDeb());
    const QDate fin = ToQDate(p.PeriodeFin());
    auto resultat = std::make_unique<TLignesPeriode>();
    // The months as the slip computation has always counted them: from the period's first day, a month
    // at a time while not past its last.
    for (QDate mois = deb; mois <= fin; mois = mois.addMonths(1)) {
        TLignesPeriode::TMois m;
        m.Annee = mois.year();
        m.Mois = mois.month();
        m.PremierJour = TexteJour(m.Annee, m.Mois, 1);
        m.DernierJour = TexteJour(m.Annee, m.Mois, mois.daysInMonth());
        m.Lignes = CreerTableLignesBulletin();
        resultat->Mois.push_back(std::move(m));
    }
    if (resultat->Mois.empty())
        return resultat;
    // The lines of every payslip from the first month's first day to the last month's last.
    const TBornesPeriode bornes = BornesPeriode(p);

    QStringList montants;
    for (int i = 1; i <= 10; ++i)
        montants << u"LB.LB_R_MT_%1"_s.arg(i);
    TValeursEdition valeurs{{u"ETAB_ID"_s, Int(*FTables->Etab, u"ETAB_ID"_s)},
                            {u"DATE_DEBUT"_s, bornes.PremierJour},
                            {u"DATE_FIN"_s, bornes.DernierJour}};
    // Only the lines the computation reads: with the slip rules, most of a payslip's lines (pay,
    // other organisations' contributions) feed no slip line and stay on the server. The rubriques are
    // the rules' own numbers, no outside input: they are written as numbers, once, so that some 250
    // parameters are not parsed and replaced at every establishment of every report.
    QString rubriques;
    if (RubriquesDuCalcul()) {
        static const QString liste = [] {
            QList<int> triees = RubriquesDuCalcul()->values();
            std::sort(triees.begin(), triees.end());
            QStringList nombres;
            for (const int r : triees)
                nombres << QString::number(r);
            return nombres.join(u","_s);
        }();
        rubriques = u" AND LB.RUB_ID IN ("_s + liste + u")"_s;
    }
    auto q = RequeteDocuments::Ouvrir(
        p.BaseDossier(),
        u"SELECT C.CTT_ID, B.BUL_DATE_DEB, B.BUL_DATE_FIN, B.BUL_PERIODE_REGUL, LB.RUB_ID, C.ETAB_ID, "
        "C.SAL_ID, LB.AFF_ID, LB.LB_LIBELLE, %1 FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN LB ON B.BUL_ID = "
        "LB.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE C.ETAB_ID = :ETAB_ID AND "
        "B.BUL_DATE_DEB >= :DATE_DEBUT AND B.BUL_DATE_FIN <= :DATE_FIN%2 ORDER BY C.CTT_ID, B.BUL_DATE_DEB, "
        "B.BUL_DATE_FIN, B.BUL_PERIODE_REGUL, LB.RUB_ID"_s.arg(montants.join(u", "_s), rubriques),
        valeurs);

    const int nbChamps = q->FieldCount();
    TField *rub = q->FieldByName(u"RUB_ID"_s);
    TField *debut = q->FieldByName(u"BUL_DATE_DEB"_s);
    TField *finBul = q->FieldByName(u"BUL_DATE_FIN"_s);
    const auto copier = [&](TDataSet &Cible) {
        Cible.Append();
        for (int i = 0; i < nbChamps; ++i)
            if (!q->Fields(i)->IsNull())
                Cible.Fields(i)->SetValue(q->Fields(i)->Value());
        Cible.Post();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        if (!FModuleInfosVariables->RubriqueImprimable(rub->AsInteger()))
            continue;
        if (!debut->IsNull() && !finBul->IsNull()) {
            const QString d = debut->AsString();
            const QString f = finBul->AsString();
            for (TLignesPeriode::TMois &m : resultat->Mois)
                if (d >= m.PremierJour && f <= m.DernierJour)
                    copier(*m.Lignes);
        }
    }
    return resultat;
}

std::unique_ptr<TDataSet> TEditionTabCharges::ObtenirDonneesURSSAF(TLignesPeriode &LignesPeriode)
{
    TParamsEdition &p = *FParent->Params();
    const int etab = Int(*FTables->Etab, u"ETAB_ID"_s);
    auto resultat = CreerTableLignes();
    for (TLignesPeriode::TMois &mois : LignesPeriode.Mois) {
        const int a = mois.Annee;
        const int m = mois.Mois;
        TDataSet *lignes = mois.Lignes.get();
        if (lignes->IsEmpty())
            continue;
        FTables->Etab->FindKey({etab});
        auto calcul = CalculBordereau()(FModuleInfosVariables.get(), p.BaseCPaie(), FTables->Etab.get(),
                                        FTables->Sal.get(), FTables->Ctt.get(), lignes, a, m);
        if (calcul && calcul->Active())
            resultat->LoadFromDataSet(calcul.get(), TCopyOptions{cpAppend});
        // The special scheme's item adds its own line.
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            if (Int(*lignes, u"RUB_ID"_s) != RubriqueRegimeParticulier)
                continue;
            TDonneesURSSAF d;
            d.CodeCTP = u"995"_s;
            d.CodeQualif = u"920"_s;
            d.IdEtab = etab;
            d.LaDate = QString::number(a) + QString::number(m);
            d.IdCtt = Int(*lignes, u"CTT_ID"_s);
            d.Rubrique = RubriqueRegimeParticulier;
            d.Base = Cur(*lignes, u"LB_R_MT_1"_s);
            d.TauxSal = Cur(*lignes, u"LB_R_MT_2"_s);
            d.TauxPat = Cur(*lignes, u"LB_R_MT_5"_s);
            d.MontantSal = Cur(*lignes, u"LB_R_MT_3"_s);
            d.MontantPat = Cur(*lignes, u"LB_R_MT_6"_s);
            resultat->Append();
            d.SauverVersEnreg(*resultat);
            resultat->Post();
        }
        // The month's lines are no longer needed.
        mois.Lignes.reset();
    }
    return resultat;
}

TDataSet *TEditionTabCharges::OrgURSSAF(const QString &Fonction, std::unique_ptr<TDataSet> &Orgs)
{
    const int etab = Int(*FTables->Etab, u"ETAB_ID"_s);
    Orgs = FGestOrgs->ObtenirOrgsEtabSelonType(etab, 14);
    if (Orgs->RecordCount() > 1)
        throw EQELException(u"TEditionTabCharges."_s + Fonction + u"()"_s,
                            u"Il y a plus d'une caisse URSSAF rattachée à l'établissement #%1"_s.arg(etab));
    Orgs->First();
    return Orgs.get();
}

void TEditionTabCharges::AgregerEtSauverDonneesURSSAFGlob(TDataSet &Lignes)
{
    std::unique_ptr<TDataSet> orgs;
    TDataSet *org = OrgURSSAF(u"AgregerEtSauverDonneesURSSAFGlob"_s, orgs);
    TTotauxTabCharges totaux;
    for (Lignes.First(); !Lignes.Eof(); Lignes.Next())
        totaux.CumulerDonneesURSSAF(Lignes);
    if (totaux.EstNonNul())
        SauverDonneesURSSAF(org, QString(), QString(), QString(), totaux);
}

void TEditionTabCharges::AgregerEtSauverDonneesURSSAFDet(std::unique_ptr<TDataSet> &Lignes)
{
    std::unique_ptr<TDataSet> orgs;
    TDataSet *org = OrgURSSAF(u"AgregerEtSauverDonneesURSSAFDet"_s, orgs);
    // Three merges of runs of equal keys: a contract's payroll item over the month's payslips (bases and
    // amounts added), a contract's contributions of one code and base in a month (rates and amounts
    // added), then the contracts of one code, month and rates (bases and amounts added, contracts
    // counted).
    enum class TGroupement { Rubrique, Contrat, DateEtTaux };
    const auto grouper = [](std::unique_ptr<TDataSet> &Table, const QString &Tri, TGroupement Groupement) {
        if (!Table)
            throw EQELException(Groupement == TGroupement::DateEtTaux
                                    ? u"TEditionTabCharges.GrouperDonneesURSSAFParDateEtTaux()"_s
                                    : u"TEditionTabCharges.GrouperDonneesURSSAFParContratEtBase()"_s,
                                u"La table des données doit être assignée"_s);
        TDataSet &source = *Table;
        source.SortOn(Tri);
        auto resultat = TableVideCommeSource(source);
        TDonneesURSSAF groupe;
        bool enCours = false;
        int compte = 0;
        int cttPrecedent = 0;
        const auto ecrire = [&] {
            if (Groupement == TGroupement::DateEtTaux)
                groupe.IdCtt = compte;
            resultat->Append();
            groupe.SauverVersEnreg(*resultat);
            resultat->Post();
        };
        const auto rupture = [&] {
            switch (Groupement) {
            case TGroupement::Rubrique:
                return groupe.PossedeRuptureSurRubrique(source);
            case TGroupement::Contrat:
                return groupe.PossedeRuptureSurContrat(source);
            default:
                return groupe.PossedeRuptureSurEtab(source);
            }
        };
        for (source.First(); !source.Eof(); source.Next()) {
            if (!enCours || rupture()) {
                if (enCours)
                    ecrire();
                groupe.ChargerDepuisEnreg(source);
                enCours = true;
                compte = 1;
            } else if (Groupement == TGroupement::Contrat) {
                groupe.CumulerDonneesGroupementContrat(source);
            } else {
                groupe.CumulerDonneesGroupementEtab(source);
                if (Groupement == TGroupement::DateEtTaux && Int(source, u"CTT_ID"_s) != cttPrecedent)
                    ++compte;
            }
            cttPrecedent = Int(source, u"CTT_ID"_s);
        }
        if (enCours)
            ecrire();
        Table = std::move(resultat);
    };
    grouper(Lignes, u"CTP;QUALIF;CTT_ID;DATE;INSEE;RUB_ID;TAUX_SAL;TAUX_PAT;TAUX_DECL"_s,
            TGroupement::Rubrique);
    grouper(Lignes, u"CTP;QUALIF;CTT_ID;DATE;BASE;INSEE"_s, TGroupement::Contrat);
    grouper(Lignes, u"CTP;QUALIF;DATE;TAUX_SAL;TAUX_PAT;TAUX_DECL;INSEE"_s, TGroupement::DateEtTaux);

    TDataSet &l = *Lignes;
    for (l.First(); !l.Eof(); l.Next()) {
        TTotauxTabCharges totaux;
        totaux.Base = Cur(l, u"BASE"_s);
        totaux.TauxSal = Cur(l, u"TAUX_SAL"_s);
        totaux.TauxPat = Cur(l, u"TAUX_PAT"_s);
        totaux.MontantSal = Cur(l, u"MONTANT_SAL"_s);
        totaux.MontantPat = Cur(l, u"MONTANT_PAT"_s);
        totaux.NbSal = Int(l, u"CTT_ID"_s);
        const QString ctp = Txt(l, u"CTP"_s);
        if (!FTables->CTP->FindKey({ctp}))
            throw EQELException(u"TEditionTabCharges.AgregerEtSauverDonneesURSSAFDet()"_s,
                                u"Echec de sélection du code CTP #"_s + ctp);
        SauverDonneesURSSAF(org, Txt(*FTables->CTP, u"CTP_LIBELLE"_s), ctp, Txt(l, u"QUALIF"_s), totaux);
    }
}

void TEditionTabCharges::AgregerEtSauverDonneesURSSAFBord(TDataSet &Lignes)
{
    std::unique_ptr<TDataSet> orgs;
    TDataSet *org = OrgURSSAF(u"AgregerEtSauverDonneesURSSAFBord"_s, orgs);
    Lignes.SortOn(u"CTP;QUALIF;RUB_ID;CTT_ID"_s);
    TTotauxTabCharges totaux;
    bool precedent = false;
    QString ctp, qualif;
    int rub = 0, ctt = 0;
    const auto libelle = [this](const QString &Ctp) {
        return FTables->CTP->FindKey({Ctp}) ? Txt(*FTables->CTP, u"CTP_LIBELLE"_s) : Ctp;
    };
    for (Lignes.First(); !Lignes.Eof(); Lignes.Next()) {
        const QString c = Txt(Lignes, u"CTP"_s);
        const QString q = Txt(Lignes, u"QUALIF"_s);
        const int r = Int(Lignes, u"RUB_ID"_s);
        const int t = Int(Lignes, u"CTT_ID"_s);
        if (!precedent) {
            totaux.NbSal = 1;
        } else if (c != ctp || q != qualif || r != rub) {
            SauverDonneesURSSAF(org, libelle(ctp), ctp, qualif, totaux);
            totaux.Initialiser();
            totaux.NbSal = 1;
        } else if (r != rub || t != ctt) {
            ++totaux.NbSal;
        }
        totaux.CumulerDonneesURSSAF(Lignes);
        precedent = true;
        ctp = c;
        qualif = q;
        rub = r;
        ctt = t;
    }
    if (precedent && totaux.EstNonNul())
        SauverDonneesURSSAF(org, libelle(ctp), ctp, qualif, totaux);
}

std::vector<TEditionTabCharges::TLigneOrg> TEditionTabCharges::ObtenirDonneesOrgs(TLectureOrgs &Lecture)
{
    const int etab = Int(*FTables->Etab, u"ETAB_ID"_s);
    const auto premiere = [](TDataSet &Adhs) {
        return Adhs.IsEmpty() ? 0 : (Adhs.First(), Int(Adhs, u"ADH_ID"_s));
    };
    const bool h1 = !FGestOrgs->ObtenirAdhsEtabSelonTypeOrg(etab, 1)->IsEmpty();
    const int a10 = premiere(*FGestOrgs->ObtenirAdhsEtabSelonTypeOrg(etab, 10));
    const int a33 = premiere(*FGestOrgs->ObtenirAdhsEtabSelonTypeOrg(etab, 33));

    // What the groups are matched with is read on the report's session before waiting for them.
    if (h1)
        FGestOrgs->ChargerAdhsCtts(etab);
    std::vector<TLigneOrg> resultat = Lecture.Groupes(etab);
    int c1 = 0;
    bool premierLigne = true;
    int cttPrecedent = 0;
    // The groups an organisation's row takes stay, in the server's order, with their membership.
    size_t gardees = 0;
    for (TLigneOrg &l : resultat) {
        const int r = l.Rub;
        if (!FModuleInfosVariables->RubriqueImprimable(r))
            continue;
        const int f = l.Aff;
        const int ctt = l.Ctt;
        const bool s10 = f == 0 && DansP10(r);
        const bool s1 = !s10 && DansP1(r);
        const bool s33 = f == 0 && DansP33(r);
        if (h1 && (premierLigne || ctt != cttPrecedent))
            c1 = FGestOrgs->PremiereAdhCttSelonTypeOrg(etab, ctt, 1);
        premierLigne = false;
        cttPrecedent = ctt;
        const bool retenue =
            (f != 0 && !DansP1(r)) || (f == 0 && a10 != 0 && s10) || (c1 != 0 && s1) || (a33 != 0 && s33);
        if (!retenue)
            continue;
        if (f != 0) {
            if (FTables->CttAdhesionLigne->FindKey({f})) {
                if (FTables->CttAdhesionLigne->FieldByName(u"ADH_ID"_s)->IsNull())
                    throw EQELException(
                        u"TEditionTabCharges.ObtenirDonneesOrgs()"_s,
                        u"L'affiliation #%1 référencée pour la rubrique %2 du contrat %3 sur le "
                        "bulletin de %4 est introuvable"_s.arg(f)
                            .arg(r)
                            .arg(ctt)
                            .arg(l.Premier.left(8)));
                l.Adh = Int(*FTables->CttAdhesionLigne, u"ADH_ID"_s);
            } else {
                l.Adh = -1;
            }
        } else {
            l.Adh = s10 ? a10 : s1 ? c1 : s33 ? a33 : 0;
        }
        if (&resultat[gardees] != &l)
            resultat[gardees] = std::move(l);
        ++gardees;
    }
    resultat.resize(gardees);
    return resultat;
}

void TEditionTabCharges::SauverRaisonOmission(const QString &Raison)
{
    TDataSet *org = FGestOrgs->SelectionnerOrg(AjouterOrgErreur(u"NON IMPRIMÉ"_s, Raison));
    TDataSet &t = *FParent->GetKbmMemTable();
    DebuterLigne(*org);
    if (FTypeEdition != teGlobale)
        t.FieldByName(u"Libelle"_s)->SetAsString(Raison.left(100));
    EcrireTotaux(TTotauxTabCharges(), 0);
    t.Post();
}

int TEditionTabCharges::AjouterOrgErreur(const QString &Code, const QString &Libelle)
{
    TDataSet &orgs = FGestOrgs->Orgs();
    int max = 0;
    for (orgs.First(); !orgs.Eof(); orgs.Next())
        max = qMax(max, Int(orgs, u"ORG_ID"_s));
    orgs.Append();
    orgs.FieldByName(u"ORG_ID"_s)->SetAsInteger(max + 1);
    orgs.FieldByName(u"ORG_TYPE"_s)->SetAsString(u"0"_s);
    orgs.FieldByName(u"ORG_CODE"_s)->SetAsString(Code);
    orgs.FieldByName(u"ORG_LIBELLE"_s)->SetAsString(Libelle);
    if (TField *siret = orgs.FindField(u"ORG_SIRET"_s))
        siret->SetAsString(QString());
    // The organisation table keeps its columns' constraints: the error organisation has no address
    // nor any other value, and the columns that may not be empty take an empty text or a zero.
    for (int i = 0; i < orgs.FieldCount(); ++i) {
        TField *f = orgs.Fields(i);
        if (!f->Required() || !f->IsNull())
            continue;
        const TFieldType type = f->DataType();
        if (type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo)
            f->SetAsString(QString());
        else
            f->SetAsInteger(0);
    }
    orgs.Post();
    return max + 1;
}

void TEditionTabCharges::AgregerEtSauverDonneesOrgsDet(std::vector<TLigneOrg> &Lignes)
{
    // A contract's groups in the order of their first payslip: the run's first non-zero rates are those
    // of its earliest line that has some; its label is that of its last contract's latest line.
    std::stable_sort(Lignes.begin(), Lignes.end(), [](const TLigneOrg &A, const TLigneOrg &B) {
        const int a = AdhesionInconnue(A.Adh, A.Aff), b = AdhesionInconnue(B.Adh, B.Aff);
        return std::tie(A.Adh, a, A.Rub, A.Ctt, A.Premier) < std::tie(B.Adh, b, B.Rub, B.Ctt, B.Premier);
    });
    TTotauxTabCharges totaux;
    bool dernier = false;
    int adhDernier = 0, rubDernier = 0, cttDernier = 0, inconnueDerniere = 0;
    QString libDernier, bulletinDernier;
    int orgRun = 0;
    const auto reference = [this](int Adh) {
        return Adh > 0 && FTables->Adh->FindKey({Adh}) ? Txt(*FTables->Adh, u"ADH_REFERENCE_CONTRAT"_s)
                                                       : QString();
    };
    const auto ecrire = [&] {
        SauverDonneesOrg(FGestOrgs->SelectionnerOrg(orgRun), libDernier, reference(adhDernier), totaux);
    };
    for (const TLigneOrg &l : Lignes) {
        const int adh = l.Adh;
        if (adh == 0)
            continue;
        const int rub = l.Rub;
        const int ctt = l.Ctt;
        const int inconnue = AdhesionInconnue(l.Adh, l.Aff);
        // Each unknown membership has its rows, under an error organisation of its own.
        const bool autreAdhesion = !dernier || adh != adhDernier || inconnue != inconnueDerniere;
        bool nouveauRun = !dernier;
        if (dernier && (autreAdhesion || rub != rubDernier)) {
            ecrire();
            totaux.Initialiser();
            nouveauRun = true;
        }
        if (autreAdhesion) {
            if (FTables->Adh->FindKey({adh})) {
                orgRun = Int(*FTables->Adh, u"ORG_ID"_s);
            } else if (adh == -1) {
                orgRun = AjouterOrgErreur();
            } else {
                throw EQELException(
                    u"TEditionTabCharges.AgregerEtSauverDonneesOrgsDet()"_s,
                    u"L'adhésion #%1 référencée pour la rubrique %2 du contrat %3 sur le bulletin de "
                    "%4est introuvable"_s.arg(adh)
                        .arg(rub)
                        .arg(ctt)
                        .arg(ToQDate(FParent->Params()->PeriodeDeb()).toString(u"MM/yyyy"_s) + u" "_s));
            }
        }
        totaux.CumulerDonneesOrg(l.Base, l.MontantSal, l.MontantPat);
        totaux.PrendreTaux(l.TauxSal, l.TauxPat);
        if (nouveauRun)
            totaux.NbSal = 1;
        else if (ctt != cttDernier)
            ++totaux.NbSal;
        if (nouveauRun || ctt != cttDernier || l.Dernier >= bulletinDernier) {
            libDernier = l.Libelle;
            bulletinDernier = l.Dernier;
        }
        dernier = true;
        adhDernier = adh;
        rubDernier = rub;
        cttDernier = ctt;
        inconnueDerniere = inconnue;
    }
    if (dernier && totaux.EstNonNul())
        ecrire();
}

void TEditionTabCharges::AgregerEtSauverDonneesOrgsGlob(std::vector<TLigneOrg> &Lignes)
{
    std::stable_sort(Lignes.begin(), Lignes.end(), [](const TLigneOrg &A, const TLigneOrg &B) {
        return std::pair(A.Adh, AdhesionInconnue(A.Adh, A.Aff)) <
               std::pair(B.Adh, AdhesionInconnue(B.Adh, B.Aff));
    });
    TTotauxTabCharges totaux;
    bool enCours = false;
    int orgEnCours = 0;
    // The unknown membership being totalled, as its line names it; none for a known one.
    std::optional<std::pair<int, int>> inconnueEnCours;
    for (const TLigneOrg &l : Lignes) {
        const int adh = l.Adh;
        if (adh == 0)
            continue;
        int org = 0;
        std::optional<std::pair<int, int>> inconnue;
        if (FTables->Adh->FindKey({adh}))
            org = Int(*FTables->Adh, u"ORG_ID"_s);
        else
            inconnue = std::pair(adh, AdhesionInconnue(l.Adh, l.Aff));
        // An unknown membership is totalled under an error organisation of its own, once for all its
        // lines.
        if (!enCours || inconnue != inconnueEnCours || (!inconnue && org != orgEnCours)) {
            if (enCours)
                SauverDonneesOrg(FGestOrgs->SelectionnerOrg(orgEnCours), QString(), QString(), totaux);
            totaux.Initialiser();
            if (inconnue)
                org = AjouterOrgErreur();
            orgEnCours = org;
            inconnueEnCours = inconnue;
            enCours = true;
        }
        totaux.CumulerDonneesOrg(l.Base, l.MontantSal, l.MontantPat);
    }
    if (enCours && totaux.EstNonNul())
        SauverDonneesOrg(FGestOrgs->SelectionnerOrg(orgEnCours), QString(), QString(), totaux);
}

void TEditionTabCharges::DebuterLigne(TDataSet &Org)
{
    TDataSet &t = *FParent->GetKbmMemTable();
    TDataSet &e = *FTables->Etab;
    const int type = TGestionOrgs::TypeOrg(Org);
    t.Append();
    t.FieldByName(u"EtabId"_s)->SetAsInteger(Int(e, u"ETAB_ID"_s));
    t.FieldByName(u"EtabMatricule"_s)->SetAsString(Txt(e, u"ETAB_MATRICULE"_s).left(10));
    t.FieldByName(u"EtabLibelle"_s)->SetAsString(Txt(e, u"ETAB_LIBELLE"_s).left(100));
    t.FieldByName(u"EtabSIRET"_s)->SetAsString((Txt(e, u"ETAB_SIREN"_s) + Txt(e, u"ETAB_NIC"_s)).left(14));
    t.FieldByName(u"OrgType"_s)->SetAsInteger(type);
    t.FieldByName(u"OrgCode"_s)->SetAsString(Txt(Org, u"ORG_CODE"_s).left(64));
    t.FieldByName(u"OrgLibelle"_s)->SetAsString(Txt(Org, u"ORG_LIBELLE"_s).left(50));
    t.FieldByName(u"GrpSTotal"_s)->SetAsInteger(GetGrpSTotal(type));
    t.FieldByName(u"OrdreAff"_s)->SetAsInteger(GetOrdreAff(type));
}

void TEditionTabCharges::SauverDonneesURSSAF(TDataSet *Org, const QString &Libelle, const QString &CTP,
                                             const QString &Qualif, const TTotauxTabCharges &Totaux)
{
    // Without a URSSAF organisation the establishment has no URSSAF row.
    if (!Org || Org->Eof() || Txt(*Org, u"ORG_TYPE"_s).isEmpty())
        return;
    TDataSet &t = *FParent->GetKbmMemTable();
    DebuterLigne(*Org);
    if (FTypeEdition != teGlobale) {
        t.FieldByName(u"Libelle"_s)->SetAsString(Libelle.left(100));
        t.FieldByName(u"CTP"_s)->SetAsString(CTP.left(3));
        t.FieldByName(u"Qualif"_s)->SetAsString(Qualif.left(3));
        const QString sep = FTypeEdition == teDetaillee ? u" - "_s : u" "_s;
        t.FieldByName(u"CTPRefCtt"_s)->SetAsString((CTP + sep + LibelleQualifAss(Qualif)).left(30));
        t.FieldByName(u"NbSal"_s)->SetAsInteger(Totaux.NbSal);
    }
    EcrireTotaux(Totaux, TGestionOrgs::TypeOrg(*Org));
    t.Post();
}

void TEditionTabCharges::SauverDonneesOrg(TDataSet *Org, const QString &Libelle, const QString &RefCtt,
                                          const TTotauxTabCharges &Totaux)
{
    if (!Org)
        return;
    TDataSet &t = *FParent->GetKbmMemTable();
    DebuterLigne(*Org);
    if (FTypeEdition == teDetaillee) {
        t.FieldByName(u"Libelle"_s)->SetAsString(Libelle.left(100));
        t.FieldByName(u"CTPRefCtt"_s)->SetAsString(RefCtt.left(30));
        t.FieldByName(u"NbSal"_s)->SetAsInteger(Totaux.NbSal);
    }
    EcrireTotaux(Totaux, TGestionOrgs::TypeOrg(*Org));
    t.Post();
}

void TEditionTabCharges::EcrireTotaux(const TTotauxTabCharges &Totaux, int TypeOrg)
{
    TTotauxTabCharges tot = Totaux.TauxImprimes();
    if (TypeOrg == 10) {
        tot.MontantSal = -tot.MontantSal;
        tot.MontantPat = -tot.MontantPat;
    } else if (TypeOrg == 0) {
        tot.Base = tot.TauxSal = tot.TauxPat = tot.MontantSal = tot.MontantPat = Currency();
    }
    TDataSet &t = *FParent->GetKbmMemTable();
    const auto f = [&](const QString &Champ, Currency V) { t.FieldByName(Champ)->SetAsFloat(V.ToDouble()); };
    if (FTypeEdition == teGlobale) {
        f(u"MontantGlob"_s, tot.MontantSal + tot.MontantPat);
        return;
    }
    f(u"Base"_s, tot.Base);
    f(u"MontantGlob"_s, tot.MontantSal + tot.MontantPat);
    f(u"MontantSal"_s, tot.MontantSal);
    f(u"TauxPat"_s, tot.TauxPat);
    f(u"MontantPat"_s, tot.MontantPat);
    if (TypeOrg != 10) {
        f(u"TauxGlob"_s, tot.TauxSal + tot.TauxPat);
        f(u"TauxSal"_s, tot.TauxSal);
    }
}

QString TEditionTabCharges::ObtenirLibFiltreEtTri() const
{
    const TParamsEdition &p = *FParent->Params();
    QString filtre;
    if (p.Etabs().PossedeFiltre())
        filtre = u"Filtre sur établissements"_s;
    const auto ajouter = [&](const QString &Quoi) {
        filtre += filtre.isEmpty() ? u"Filtre sur "_s + Quoi : u" / "_s + Quoi;
    };
    if (p.Categories().PossedeFiltre())
        ajouter(u"catégories"_s);
    if (p.ServicesEquipes().PossedeFiltre())
        ajouter(u"services/équipes"_s);
    if (filtre.isEmpty())
        filtre = u"Aucun filtre"_s;
    QString tri;
    if (p.CritereTri() == TParamsEditionGen::ctAucun)
        tri = u"Aucun tri"_s;
    else if (p.CritereTri() == TParamsEditionGen::ctEtab)
        tri = p.OrdreTri() == TParamsEditionGen::otDecroissant ? u"Tri décroissant par établissement"_s
                                                               : u"Trié par établissement"_s;
    return filtre + u" - "_s + tri;
}
