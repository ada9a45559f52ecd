/*
 * Resolves the settings of a payroll variable for a given month by laying levels over one another:
 * the rubrique's defaults, the latest general version, the convention's versions, the
 * establishment's row and last the activity's row. The module holds the rubriques and the dated
 * versions and builds one data module per month on demand; that month module keeps the versions in
 * force and the dossier rows added to it. Rows must be added to a month before a lookup can find
 * them, and they stay until the month is emptied or dropped. Lookups return copies, so a level
 * laid over a result never alters what is kept. Questions about families, pay plans and memories
 * use separate tables, read from the database the first time they are needed.
 */
#include "documents/InfosVariable.h"

#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "base/QELMemo.h"
#include "base/UtilsDate.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/MemIndex.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The six named amounts, in the order of the amounts 1 to 6.
const QStringList Suffixes{u"BASE_SAL"_s, u"TX_SAL"_s, u"MT_SAL"_s, u"BASE_PAT"_s, u"TX_PAT"_s, u"MT_PAT"_s};

// The columns of the dossier-level variable table.
enum TColonne {
    // A column's position here is also its bit in a row's mask and its index in NomsColonnes(), so
    // a column added, moved or removed must change in both places. The blocks of six and four are
    // addressed by distance from their first column: cVAR_R_BASE_SAL is 7, so its six amounts take
    // 7 to 12 and the next column is 13.
    cVAR_I_CODE,
    cCTT_ID,
    cETAB_ID,
    cVAR_NAT,
    cVAR_LIB,
    cVAR_B_CRDS,
    cVAR_TCPP,
    cVAR_R_BASE_SAL, // then the five other amounts, in the order of Suffixes
    cVAR_I_EXCEDENT_RET_PREV = cVAR_R_BASE_SAL + 6,
    cVAR_B_FORF_SOC,
    cGRI_BASE_SAL,                    // six grids
    cVAR_R_ELT_7 = cGRI_BASE_SAL + 6, // four extra elements
    cVAR_LIB_MEMO = cVAR_R_ELT_7 + 4,
    cVAR_B_REGLE_DIXIEME,
    cVAR_B_REGLE_MAINTIEN,
    cVAR_BASE_SAL_RUB_SELECT,
    cVAR_TX_SAL_RUB_SELECT,
    cVAR_DATE_RAT_DEB,
    cVAR_DATE_RAT_FIN,
    cVAR_DATE_VERS_ORIGINE,
    cVAR_CODE_POPULATION,
    cVAR_CODE_OPTION,
    cVAR_TYPE_BASE,
    cVAR_I_BASE_COTIS,
    cVAR_BASE_SAL_REF,                                // six references
    cVAR_R_COEF_BASE_SAL_REF = cVAR_BASE_SAL_REF + 6, // six coefficients
    cAFF_ID = cVAR_R_COEF_BASE_SAL_REF + 6,
    cVAR_B_DANS_CALCUL_HS,
    cVAR_B_IGNORER_MIN_SMIC,
    cVAR_B_IGNORER_MIN_CONV,
    cVAR_ID_PAS,
    cVAR_I_TYPE_RGCP,
    cVAR_PERIODE_REGUL,
    cVAR_I_NBR_JOURS_PSS,
    cVAR_I_TABLE_LIEE,
    cVAR_I_ID_TABLE_LIEE,
    cVAR_I_RUB_CUMUL,
    cVAR_B_CALCUL_PERIODE_PREC,
    cVAR_B_FORF_SOC_16,
    cNbColonnes
};
static_assert(cNbColonnes <= 64, "a dossier-level row keeps one bit per column");

// The database names of the columns, listed in exactly the order of TColonne, since
// CopierVariablesActivite pairs a dataset field with a column by comparing its name with the entry
// at that column's index. The list is built once, on first use.
const QStringList &NomsColonnes()
{
    static const QStringList noms = [] {
        QStringList n{u"VAR_I_CODE"_s, u"CTT_ID"_s,     u"ETAB_ID"_s, u"VAR_NAT"_s,
                      u"VAR_LIB"_s,    u"VAR_B_CRDS"_s, u"VAR_TCPP"_s};
        for (const QString &s : Suffixes)
            n << u"VAR_R_"_s + s;
        n << u"VAR_I_EXCEDENT_RET_PREV"_s << u"VAR_B_FORF_SOC"_s;
        for (const QString &s : Suffixes)
            n << u"GRI_"_s + s;
        for (int i = 7; i <= 10; ++i)
            n << u"VAR_R_ELT_%1"_s.arg(i);
        n << u"VAR_LIB_MEMO"_s << u"VAR_B_REGLE_DIXIEME"_s << u"VAR_B_REGLE_MAINTIEN"_s
          << u"VAR_BASE_SAL_RUB_SELECT"_s << u"VAR_TX_SAL_RUB_SELECT"_s << u"VAR_DATE_RAT_DEB"_s
          << u"VAR_DATE_RAT_FIN"_s << u"VAR_DATE_VERS_ORIGINE"_s << u"VAR_CODE_POPULATION"_s
          << u"VAR_CODE_OPTION"_s << u"VAR_TYPE_BASE"_s << u"VAR_I_BASE_COTIS"_s;
        for (const QString &s : Suffixes)
            n << u"VAR_"_s + s + u"_REF"_s;
        for (const QString &s : Suffixes)
            n << u"VAR_R_COEF_"_s + s + u"_REF"_s;
        n << u"AFF_ID"_s << u"VAR_B_DANS_CALCUL_HS"_s << u"VAR_B_IGNORER_MIN_SMIC"_s
          << u"VAR_B_IGNORER_MIN_CONV"_s << u"VAR_ID_PAS"_s << u"VAR_I_TYPE_RGCP"_s << u"VAR_PERIODE_REGUL"_s
          << u"VAR_I_NBR_JOURS_PSS"_s << u"VAR_I_TABLE_LIEE"_s << u"VAR_I_ID_TABLE_LIEE"_s
          << u"VAR_I_RUB_CUMUL"_s << u"VAR_B_CALCUL_PERIODE_PREC"_s << u"VAR_B_FORF_SOC_16"_s;
        // This checks the number of names, not their order: two names swapped would pass and send
        // values to the wrong columns. The count is 62.
        Q_ASSERT(n.size() == cNbColonnes);
        return n;
    }();
    return noms;
}

// The tests below read the variant's own data for the types a dataset holds (a text, an integer, a
// float, a boolean): a month's rows are copied and read once per lookup, column by column, and
// QVariant's own calls are calls into the library. Any other type takes QVariant's way.
template<typename T>
bool DeType(const QVariant &V)
{
    // Compares exact types, with no conversion: an int is not a qlonglong here, which is why
    // Entier64 tests both.
    return V.data_ptr().type() == QMetaType::fromType<T>();
}
template<typename T>
const T &Contenu(const QVariant &V)
{
    // The caller must first have checked DeType<T> on the same variant, because the cast converts
    // nothing. The reference points into the variant and lasts no longer than it does.
    return *static_cast<const T *>(V.constData());
}
[[gnu::always_inline]] inline bool Nul(const QVariant &V)
{
    // Follows the rules of QVariant::isNull without the library call: an invalid variant has no
    // type interface and counts as null, a typed one carries its own null flag, and a pointer type
    // alone needs the full call to see whether the pointer itself is null.
    const QVariant::Private &d = V.data_ptr();
    if (d.is_null || !d.type().iface())
        return true;
    return (d.type().flags() & QMetaType::IsPointer) && V.isNull();
}

// A column counts when it holds a value: not null, and for a text not empty.
[[gnu::always_inline]] inline bool Present(const QVariant &V)
{
    if (Nul(V))
        return false;
    if (DeType<QString>(V))
        return !Contenu<QString>(V).isEmpty();
    return true;
}

QString Texte(const QVariant &V)
{
    if (DeType<QString>(V))
        return V.data_ptr().is_null ? QString() : Contenu<QString>(V);
    return Nul(V) ? QString() : V.toString();
}
qint64 Entier64(const QVariant &V)
{
    // The two integer types are read in place; a null gives 0, and another type, such as a text,
    // goes through toLongLong, which gives 0 when it cannot convert.
    if (DeType<int>(V) && !V.data_ptr().is_null)
        return Contenu<int>(V);
    if (DeType<qlonglong>(V) && !V.data_ptr().is_null)
        return Contenu<qlonglong>(V);
    return Nul(V) ? 0 : V.toLongLong();
}
int Entier(const QVariant &V)
{
    if (DeType<int>(V) && !V.data_ptr().is_null)
        return Contenu<int>(V);
    return Nul(V) ? 0 : V.toInt();
}
bool Booleen(const QVariant &V)
{
    if (Nul(V))
        return false;
    if (DeType<bool>(V))
        return Contenu<bool>(V);
    // A text is true only as "1" or as "true" in any letter case. QVariant's own conversion would
    // be wider: the text "2" gives false here, while the integer 2 reaches toBool below and gives
    // true.
    if (DeType<QString>(V))
        return Contenu<QString>(V) == u"1"_s ||
               Contenu<QString>(V).compare(u"true"_s, Qt::CaseInsensitive) == 0;
    return V.toBool();
}
// Gives an amount from any type a column may hold. A Currency is taken as it stands instead of
// passing through a double, and a null or unconvertible value ends as 0, so a caller that must
// tell 0 from no value has to ask Present first.
Currency Montant(const QVariant &V)
{
    if (DeType<double>(V) && !V.data_ptr().is_null)
        return Currency::FromDouble(Contenu<double>(V));
    if (DeType<Currency>(V))
        return V.value<Currency>();
    return Currency::FromDouble(V.toDouble());
}

// The same of a dossier row's column, absent when the pointer is null (as a null value).
bool Present(const QVariant *V)
{
    return V && Present(*V);
}
QString Texte(const QVariant *V)
{
    return V ? Texte(*V) : QString();
}
int Entier(const QVariant *V)
{
    return V ? Entier(*V) : 0;
}
bool Booleen(const QVariant *V)
{
    return V && Booleen(*V);
}
Currency Montant(const QVariant *V)
{
    return V ? Montant(*V) : Currency::FromDouble(0.0);
}

// The value of a dataset field, null when the field is absent or null.
QVariant Valeur(TDataSet &D, const QString &Champ)
{
    // A column the table does not have and a column that is null read the same, so the loaders
    // below fall back to empty text, 0 or false without testing for either.
    TField *f = D.FindField(Champ);
    if (!f || f->IsNull())
        return {};
    return f->Value();
}

// Joins two parts of a lookup key with a bar, and is nested for three parts: "A", "B" and "12"
// give "A|B|12". An empty part keeps its bar, as in "A||12", so a key without a table code stays
// distinct from one that has it.
QString Cle2(const QString &A, const QString &B)
{
    return A + QChar(u'|') + B;
}

} // namespace

// ----------------------------------------------------------------------------------------------------
// Month data module

TQelDataModuleInfosVariables::TQelDataModuleInfosVariables(TQelModuleInfosVariables *Parent, int An, int Mo)
    : FParent(Parent)
    , FAnnee(An)
    , FMois(Mo)
{
    // For every variable, its latest version dated on or before the first of the month: the versions
    // come in month order, a later one replaces an earlier one.
    Parent->ChargerVersions();
    // Year and month become one number that sorts by date, March 2024 being 202403. The versions
    // are sorted on the same number, so the first one beyond the month ends the loop, and a
    // version dated in the month itself still counts.
    const int mois = An * 100 + Mo;
    for (const auto &v : Parent->FVersionsGenerales) {
        if (v.Mois > mois)
            break;
        FGenerales.insert_or_assign(v.Code, v.Ligne);
    }
    // The same per convention code, table code and variable.
    for (const auto &v : Parent->FVersionsConventionnelles) {
        // Stopping here relies on ChargerVersions having sorted the conventional versions by month
        // as well; unsorted, a valid version after a later one would be missed.
        if (v.Mois > mois)
            break;
        FConventionnelles.insert_or_assign(v.Cle, v.Ligne);
    }
}

// Lays the general version in force over the rubrique's defaults. The year and month arguments are
// unused because this object already stands for one month. The caller gets a copy, so the
// establishment and activity levels can be written over it without touching the kept result.
TInfosVariable TQelDataModuleInfosVariables::InfosVariableGenerale(int CodeVar, int, int)
{
    // Resolved once per month: every lookup of the month starts from it, for each contract.
    const auto deja = FResolues.find(CodeVar);
    if (deja != FResolues.end())
        return deja->second;
    TInfosVariable r = FParent->InfosRubrique(CodeVar);
    const auto trouvee = FGenerales.find(CodeVar);
    if (trouvee != FGenerales.end()) {
        const TLigneGenerale *it = &trouvee->second;
        r.VarExcedentRetPrev = it->ExcedentRetPrev;
        if (!it->Lib.isEmpty())
            r.VarLib = it->Lib.trimmed();
        if (!it->Nat.trimmed().isEmpty())
            r.VarNat = it->Nat.trimmed().at(0);
        // These fields are replaced even by 0 or false, because a version states them outright,
        // whereas the label, the nature letter and the amounts above and below replace the
        // defaults only when the version holds a value.
        r.CRDS = it->Crds;
        r.TCPP = false;
        r.ForfaitSocial = it->ForfSoc;
        for (int i = 0; i < 6; ++i)
            if (Present(it->Montants[i])) {
                // The stored amounts run from 0 to 5 and those of the result from 1 to 6, hence
                // the shift. ZeroNull at false marks an amount that was really given, which keeps
                // an explicit 0 apart from no value.
                r.Montants[i + 1] = Montant(it->Montants[i]);
                r.ZeroNull[i + 1] = false;
            }
    }
    // InfosRubrique leaves the code unset for a rubrique it does not know, so it is set here in
    // any case.
    r.VarCode = CodeVar;
    FResolues.emplace(CodeVar, r);
    return r;
}

// Builds the key from the row's own columns, absent ones counting as 0 or no regularisation.
// Passing the row on with std::move is only a cast to a reference: its contents are taken in the
// other overload, once the key has been read from it.
void TQelDataModuleInfosVariables::AjouterLigneDossier(TLigneDossier &&Ligne)
{
    const auto entier64 = [&](int Colonne) {
        const QVariant *v = Ligne.Valeur(Colonne);
        return v ? v->toLongLong() : 0;
    };
    AjouterLigneDossier({entier64(cETAB_ID), entier64(cCTT_ID), Entier(Ligne.Valeur(cVAR_I_CODE)),
                         InscrireRegul(Texte(Ligne.Valeur(cVAR_PERIODE_REGUL)))},
                        std::move(Ligne));
}

// Turns a regularisation period into a small number so that keys compare integers instead of
// texts. Rank 0 is reserved for the empty period and is held by the first element of FReguls,
// hence the search from 1. An unknown period gives -1. The search is linear, which suits a short
// list of periods.
int TQelDataModuleInfosVariables::RangRegul(const QString &Regul) const
{
    if (Regul.isEmpty())
        return 0;
    for (std::size_t i = 1; i < FReguls.size(); ++i)
        if (FReguls[i] == Regul)
            return int(i);
    return -1;
}

// Gives the rank of a period, adding it at the end when it is new. Ranks already given therefore
// never shift, and keys that hold them stay valid until ViderDossier. A rank means something only
// within its own month module, since each keeps its own list.
int TQelDataModuleInfosVariables::InscrireRegul(const QString &Regul)
{
    const int rang = RangRegul(Regul);
    if (rang >= 0)
        return rang;
    FReguls.push_back(Regul);
    return int(FReguls.size() - 1);
}

// A period that was never registered cannot belong to a row, because the paths that add rows take
// their rank from InscrireRegul. The answer is then null at once, and the search does not add the
// period to the list.
const TQelDataModuleInfosVariables::TLigneDossier *
TQelDataModuleInfosVariables::ChercherLigne(qint64 Etab, qint64 Ctt, int Code, const QString &Regul) const
{
    const int regul = RangRegul(Regul);
    return regul < 0 ? nullptr : ChercherLigne({Etab, Ctt, Code, regul});
}

// Finds a row by its full key, or returns null. The method is const but moves FSuivant, so lookups
// on one month from two threads would need a lock. FSuivant is just a guess: a wrong one costs a
// single comparison and the index then decides.
const TQelDataModuleInfosVariables::TLigneDossier *
TQelDataModuleInfosVariables::ChercherLigne(const TCleDossier &Cle) const
{
    // The row after the last one found first: callers ask contract by contract, in the order the rows
    // came, and that row is then in the cache where a slot of the index seldom is.
    if (FSuivant < FNbLignes) {
        const TEntree &e = Entree(FSuivant);
        if (e.Cle == Cle) {
            ++FSuivant;
            return &e.Ligne;
        }
    }
    if (FIndex.empty())
        return nullptr;
    // The index size is a power of two, so masking replaces a modulo. From its hash slot the
    // search steps forward and wraps: with 16 slots, a key starting at slot 15 goes on to slot 0.
    // A free slot, -1, proves the key absent, and there is one to meet because the index is kept
    // at most half full; without that the loop would not end.
    const std::size_t masque = FIndex.size() - 1;
    for (std::size_t i = Cle.Hachage() & masque;; i = (i + 1) & masque) {
        const qint32 n = FIndex[i];
        // Reaching a free slot means the key is not there, which holds because rows are not
        // removed one by one; freeing a single slot would cut the chain for the rows behind it.
        if (n < 0)
            return nullptr;
        const TEntree &e = Entree(std::size_t(n));
        if (e.Cle == Cle) {
            FSuivant = std::size_t(n) + 1;
            return &e.Ligne;
        }
    }
}

// Sizes the index for a total number of rows, not for a number of extra ones, and does nothing
// when it is already large enough. The size is the first power of two from 16 up that gives two
// slots per row: 8 rows take 16 slots, 9 take 32. The entries stay where they are; only the slots
// pointing at them are rebuilt.
void TQelDataModuleInfosVariables::Reserver(std::size_t NbLignes)
{
    if (NbLignes * 2 <= FIndex.size())
        return;
    std::size_t taille = 16;
    while (taille < NbLignes * 2)
        taille *= 2;
    FIndex.assign(taille, -1);
    const std::size_t masque = taille - 1;
    for (std::size_t n = 0; n < FNbLignes; ++n) {
        // No duplicate test is needed when filling the slots again, since each row passed it when
        // it was added. The slot must be computed anew because the mask has changed.
        std::size_t i = Entree(n).Cle.Hachage() & masque;
        while (FIndex[i] >= 0)
            i = (i + 1) & masque;
        FIndex[i] = qint32(n);
    }
}

// Drops the dossier rows of the month and keeps the general and conventional versions and the
// results resolved from them, which do not depend on those rows. Pointers obtained from
// ChercherLigne are dead after this call. FReguls keeps one empty text so that rank 0 still means
// no regularisation.
void TQelDataModuleInfosVariables::ViderDossier()
{
    FBlocs.clear();
    FNbLignes = 0;
    FIndex.clear();
    FNbLignesEtablissement = 0;
    FReguls.assign(1, QString());
    FSuivant = 0;
}

// Adds one row under a key that must be new to the month. The duplicate test throws before the row
// is counted or stored, so the rows already there are unaffected. The index is enlarged before the
// slot is searched, because enlarging rebuilds it and would make a slot found earlier wrong.
void TQelDataModuleInfosVariables::AjouterLigneDossier(TCleDossier &&Cle, TLigneDossier &&Ligne)
{
    if ((FNbLignes + 1) * 2 > FIndex.size())
        Reserver(FNbLignes + 1); // the slots double, at most half full
    const std::size_t masque = FIndex.size() - 1;
    std::size_t i = Cle.Hachage() & masque;
    for (; FIndex[i] >= 0; i = (i + 1) & masque)
        if (Entree(std::size_t(FIndex[i])).Cle == Cle)
            throw Exception(
                u"La variable %1 existe déjà pour l'établissement %2, l'activité %3 et la période "
                "de régularisation \"%4\""_s.arg(Cle.Code)
                    .arg(Cle.Etab)
                    .arg(Cle.Ctt)
                    .arg(TexteRegul(Cle.Regul)));
    // An activity of 0 marks a row of the establishment level. Counting these lets
    // InfosVariableEtablissement skip its search in a month that has none.
    if (Cle.Ctt == 0)
        ++FNbLignesEtablissement;
    // Entries live in fixed blocks, and a new one is allocated when the last is full. Existing
    // entries are never moved by this, so a row pointer given out by ChercherLigne survives later
    // additions, which a single growing vector would not allow.
    if (FNbLignes == FBlocs.size() * TailleBloc)
        FBlocs.push_back(std::make_unique<TEntree[]>(TailleBloc));
    TEntree &e = FBlocs.back()[FNbLignes % TailleBloc];
    e.Cle = std::move(Cle);
    e.Ligne = std::move(Ligne);
    // The slot is written last, once the entry is complete. It holds the row's number, from which
    // Entree finds the block and the place within it.
    FIndex[i] = qint32(FNbLignes++);
}

// ----------------------------------------------------------------------------------------------------
// Module

TQelModuleInfosVariables::TQelModuleInfosVariables(TQELDataBase *Db)
    : FDataBase(Db)
{
    auto rub = RequeteDocuments::Ouvrir(Db, u"SELECT * FROM RUBRIQUE"_s, {});
    // The order of these columns fixes the meaning of Sai[0] to Sai[5], which SAIRubrique later
    // reads by position; changing one means changing the other.
    static const char16_t *const sai[] = {u"RUB_SAI_BASE_SAL", u"RUB_SAI_TAUX_SAL", u"RUB_SAI_MT_SAL",
                                          u"RUB_SAI_BASE_PAT", u"RUB_SAI_TAUX_PAT", u"RUB_SAI_MT_PAT"};
    for (rub->First(); !rub->Eof(); rub->Next()) {
        TRubrique r;
        r.Lib = Texte(Valeur(*rub, u"RUB_LIB"_s));
        r.SaiType = Texte(Valeur(*rub, u"RUB_SAI_TYPE"_s));
        r.TypeCharge = Texte(Valeur(*rub, u"RUB_TYPE_CHARGE"_s));
        r.Formule = Texte(Valeur(*rub, u"RUB_MEMO_FORMULE"_s));
        r.Imprimer = Booleen(Valeur(*rub, u"RUB_B_IMPRIMER"_s));
        for (int i = 0; i < 6; ++i)
            r.Sai[i] = Booleen(Valeur(*rub, QString::fromUtf16(sai[i])));
        FRubriques.insert(Entier(Valeur(*rub, u"RUB_ID"_s)), r);
    }
}

TQelModuleInfosVariables::~TQelModuleInfosVariables() = default;

void TQelModuleInfosVariables::ChargerFamillesEtPlans() const
{
    // Read on the first question about them: most uses of the module only look variables up.
    if (FFamillesChargees)
        return;
    TQELDataBase *Db = FDataBase;
    auto fr = RequeteDocuments::Ouvrir(Db, u"SELECT RUB_ID, FAM_CODE, FR_VALEUR FROM FAMILLE_RUBRIQUE"_s, {});
    for (fr->First(); !fr->Eof(); fr->Next())
        FFamilleRubrique.insert(
            Cle2(QString::number(Entier(Valeur(*fr, u"RUB_ID"_s))), Texte(Valeur(*fr, u"FAM_CODE"_s))),
            Texte(Valeur(*fr, u"FR_VALEUR"_s)));
    auto fam = RequeteDocuments::Ouvrir(Db, u"SELECT FAM_CODE, FAM_MEMO_VALEUR FROM FAMILLE"_s, {});
    for (fam->First(); !fam->Eof(); fam->Next())
        FFamilles.insert(Texte(Valeur(*fam, u"FAM_CODE"_s)), Texte(Valeur(*fam, u"FAM_MEMO_VALEUR"_s)));
    // Several lines may exist for the same plan and rubrique. Sorting by LPP_ID and keeping the
    // first one met makes the choice independent of the order the database happens to return.
    auto lpp = RequeteDocuments::Ouvrir(Db, u"SELECT * FROM LIGNE_PLAN_PAIE ORDER BY LPP_ID"_s, {});
    for (lpp->First(); !lpp->Eof(); lpp->Next()) {
        const QString cle =
            Cle2(Texte(Valeur(*lpp, u"PP_CODE"_s)), QString::number(Entier(Valeur(*lpp, u"RUB_ID"_s))));
        if (!FLignesPlan.contains(cle)) // the first line of the index order
            FLignesPlan.insert(cle, {Texte(Valeur(*lpp, u"LPP_DATE_PER_DEB_VAL"_s)),
                                     Texte(Valeur(*lpp, u"LPP_DATE_PER_FIN_VAL"_s))});
    }
    // The vintage is kept as a variant and not as a number, so that RubriqueEstDansPlanPaie can
    // tell a plan without one, which has no starting year, from a plan that has one.
    auto pp = RequeteDocuments::Ouvrir(Db, u"SELECT * FROM PLAN_PAIE"_s, {});
    for (pp->First(); !pp->Eof(); pp->Next())
        FPlansPaie.insert(Texte(Valeur(*pp, u"PP_CODE"_s)), Valeur(*pp, u"PP_MIL_VAL"_s));
    // Set last, so that if a read above throws, the next question reads the tables again instead
    // of answering from partial ones.
    FFamillesChargees = true;
}

// Reads the dated versions of the general and conventional variables in month order, the order the
// month module's constructor depends on. It returns at once when they are already loaded, so
// building several months reads the tables a single time.
void TQelModuleInfosVariables::ChargerVersions()
{
    if (FVersionsChargees)
        return;
    // A version without its year or month is never the latest of any month; a conventional one
    // without its convention or table code belongs to no convention.
    auto generales = RequeteDocuments::Ouvrir(
        FDataBase,
        u"SELECT * FROM VARIABLE WHERE VAR_I_ANNEE IS NOT NULL AND VAR_I_MOIS IS NOT NULL ORDER BY "
        "VAR_I_ANNEE * 100 + VAR_I_MOIS"_s,
        {});
    // Both lists are first filled locally and moved into the module only when the two reads have
    // succeeded. A failure in between leaves the module's lists and its flag as they were.
    std::vector<TVersionGenerale> versionsGenerales;
    for (generales->First(); !generales->Eof(); generales->Next()) {
        TQelDataModuleInfosVariables::TLigneGenerale l;
        l.Nat = Texte(Valeur(*generales, u"VAR_NAT"_s));
        l.Lib = Texte(Valeur(*generales, u"VAR_LIB"_s)).left(32);
        l.Crds = Booleen(Valeur(*generales, u"VAR_B_CRDS"_s));
        l.ForfSoc = Booleen(Valeur(*generales, u"VAR_B_FORF_SOC"_s));
        l.ExcedentRetPrev = Entier(Valeur(*generales, u"VAR_I_EXCEDENT_RET_PREV"_s));
        for (int i = 0; i < 6; ++i)
            l.Montants[i] = Valeur(*generales, u"VAR_R_"_s + Suffixes[i]);
        versionsGenerales.push_back(
            {Entier(Valeur(*generales, u"VAR_I_CODE"_s)),
             Entier(Valeur(*generales, u"VAR_I_ANNEE"_s)) * 100 + Entier(Valeur(*generales, u"VAR_I_MOIS"_s)),
             l});
    }
    auto conv = RequeteDocuments::Ouvrir(
        FDataBase,
        u"SELECT * FROM VARIABLE_CONVENTIONNELLE WHERE VC_I_ANNEE IS NOT NULL AND VC_I_MOIS IS NOT NULL "
        "AND PC_CODE IS NOT NULL AND TB_CODE IS NOT NULL ORDER BY VC_I_ANNEE * 100 + VC_I_MOIS"_s,
        {});
    std::vector<TVersionConventionnelle> versionsConv;
    for (conv->First(); !conv->Eof(); conv->Next()) {
        TQelDataModuleInfosVariables::TLigneConventionnelle l;
        l.Crds = Booleen(Valeur(*conv, u"VC_B_CRDS"_s));
        for (int i = 0; i < 6; ++i)
            l.Montants[i] = Valeur(*conv, u"VC_R_"_s + Suffixes[i]);
        // The key has the form convention, table code, variable code, and must be built as in
        // InfosVariableConventionnelle. A table code that is an empty text, unlike a null one, is
        // kept and gives the key of the convention's common level.
        versionsConv.push_back(
            {Cle2(Cle2(Texte(Valeur(*conv, u"PC_CODE"_s)), Texte(Valeur(*conv, u"TB_CODE"_s))),
                  QString::number(Entier(Valeur(*conv, u"VC_I_CODE"_s)))),
             Entier(Valeur(*conv, u"VC_I_ANNEE"_s)) * 100 + Entier(Valeur(*conv, u"VC_I_MOIS"_s)), l});
    }
    FVersionsGenerales = std::move(versionsGenerales);
    FVersionsConventionnelles = std::move(versionsConv);
    FVersionsChargees = true;
}

// Forgets every month, with its dossier rows, and has the versions read again. DataModuleEC is a
// bare pointer to one of the months in the list, so it has to be cleared together with it.
// Rubriques, families, plans and memories are kept.
void TQelModuleInfosVariables::ViderListeEtModuleEC()
{
    ListeDataModules.clear();
    DataModuleEC = nullptr;
    FVersionsChargees = false; // the next month reads the versions again too
}

// Empties the dossier rows of the loaded months without dropping the months, so the versions need
// not be read again. Adding the same rows a second time without this step would throw on the first
// duplicate key.
void TQelModuleInfosVariables::RazVariablesDossier()
{
    for (auto &m : ListeDataModules)
        m->ViderDossier();
}

// The widths pad with spaces, so the month takes two characters and the year four: March 2024
// gives " 32024" and December "122024". The fixed widths keep two different months from sharing a
// key.
QString TQelModuleInfosVariables::CleMois(int Annee, int Mois)
{
    return u"%1%2"_s.arg(Mois, 2).arg(Annee, 4);
}

// Returns the module of a month, building it on first use, and makes it the current one. With
// MoisSuivant it takes the month after: December 2024 becomes January 2025. The pointer belongs to
// the list and stays good while other months are added, until ViderListeEtModuleEC.
TQelDataModuleInfosVariables *TQelModuleInfosVariables::ChoisirModuleMois(int Annee, int Mois,
                                                                          bool MoisSuivant)
{
    if (MoisSuivant) {
        if (++Mois > 12) {
            Mois = 1;
            ++Annee;
        }
    }
    // Consecutive lookups often ask for the same month, and this test spares them building the
    // text key and searching the list.
    if (DataModuleEC && DataModuleEC->FAnnee == Annee && DataModuleEC->FMois == Mois)
        return DataModuleEC;
    const QString cle = CleMois(Annee, Mois);
    auto it = ListeDataModules.find(cle);
    if (it == ListeDataModules.end()) // a month whose loading fails is not cached
        it = ListeDataModules.insert(cle, std::make_shared<TQelDataModuleInfosVariables>(this, Annee, Mois));
    DataModuleEC = it->get();
    return DataModuleEC;
}

// Gives the starting values of a variable from its rubrique, or a default object when the code is
// unknown. Charge type "1" sets the first rule, "2" the second and "3" both.
TInfosVariable TQelModuleInfosVariables::InfosRubrique(int CodeVar)
{
    TInfosVariable r;
    const auto it = FRubriques.constFind(CodeVar);
    if (it == FRubriques.cend())
        return r;
    r.VarCode = CodeVar;
    const QString charge = it->TypeCharge;
    r.RegleDixieme = charge == u"1"_s || charge == u"3"_s;
    r.RegleMaintien = charge == u"2"_s || charge == u"3"_s;
    if (r.RegleDixieme || r.RegleMaintien) {
        // Amount 8 starts at 100 as soon as one of the two rules applies, and is marked as given.
        // An explicit value in the matching column of a dossier row, cVAR_R_ELT_7 + 1, replaces it
        // later.
        r.Montants[8] = Currency(100);
        r.ZeroNull[8] = false;
    }
    if (!it->SaiType.trimmed().isEmpty())
        r.VarNat = it->SaiType.trimmed().at(0);
    r.VarLib = it->Lib.trimmed();
    return r;
}

TInfosVariable TQelModuleInfosVariables::InfosVariableGenerale(int CodeVar, int Millesime, int Periode,
                                                               bool PeriodePrec)
{
    // The month is lowered only when PeriodePrec is set, since the && stops before the decrement
    // otherwise. January 2024 becomes 0 and is turned into December 2023.
    if (PeriodePrec && --Periode < 1) {
        Periode = 12;
        --Millesime;
    }
    return ChoisirModuleMois(Millesime, Periode, false)->InfosVariableGenerale(CodeVar, Millesime, Periode);
}

// Starts from the general level, then lays over it the convention's common version, filed under an
// empty table code, and last the version of the given table. The more precise one is applied last
// so that it wins.
TInfosVariable TQelModuleInfosVariables::InfosVariableConventionnelle(int CodeVar, int Annee, int Mois,
                                                                      const QString &ParamConv,
                                                                      const QString &TbCode)
{
    TQelDataModuleInfosVariables *m = ChoisirModuleMois(Annee, Mois, false);
    TInfosVariable r = m->InfosVariableGenerale(CodeVar, Annee, Mois);
    const auto appliquer = [&](const QString &Table) {
        const auto trouvee =
            m->FConventionnelles.find(Cle2(Cle2(ParamConv, Table), QString::number(CodeVar)));
        if (trouvee == m->FConventionnelles.end())
            return;
        const TQelDataModuleInfosVariables::TLigneConventionnelle *it = &trouvee->second;
        // The flag is taken from any version found, whereas an amount is replaced only where the
        // version holds one. An amount given by the common version thus survives a table version
        // that leaves it empty.
        r.CRDS = it->Crds;
        for (int i = 0; i < 6; ++i)
            if (Present(it->Montants[i])) {
                r.Montants[i + 1] = Montant(it->Montants[i]);
                r.ZeroNull[i + 1] = false;
            }
    };
    appliquer(QString());
    if (!TbCode.isEmpty())
        appliquer(TbCode);
    return r;
}

// Adds the establishment's row to the general or conventional level, the latter being used when a
// convention is given, without a table code.
TInfosVariable TQelModuleInfosVariables::InfosVariableEtablissement(int CodeVar, int Annee, int Mois,
                                                                    int EtabCode, const QString &ParamConv)
{
    TQelDataModuleInfosVariables *m = ChoisirModuleMois(Annee, Mois, false);
    TInfosVariable r = ParamConv.isEmpty()
                           ? m->InfosVariableGenerale(CodeVar, Annee, Mois)
                           : InfosVariableConventionnelle(CodeVar, Annee, Mois, ParamConv, QString());
    if (m->FNbLignesEtablissement > 0) {
        // Activity 0 and regularisation rank 0 form the key of an establishment row, matching what
        // AjouterVariableEtablissement stores: it writes activity 0 and no regularisation period.
        if (const auto *ligne = m->ChercherLigne({EtabCode, 0, CodeVar, 0}))
            LireVariableDossier(*ligne, r);
    }
    return r;
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteHorsRegul(int CodeVar, int Millesime,
                                                                        int Periode, int Activite,
                                                                        bool NiveauSuperieur, int EtabCode,
                                                                        const QString &ParamConv)
{
    // Giving the month itself as the regularisation month leaves the regularisation key empty in
    // InfosVariableActivite, which is how a lookup without regularisation is expressed.
    return InfosVariableActivite(CodeVar, Millesime, Periode, Millesime, Periode, Activite, nullptr,
                                 NiveauSuperieur, EtabCode, ParamConv, false);
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteHorsRegul(
    int CodeVar, int Millesime, int Periode, int Activite, const QStringList *,
    const QStringList *VariablesNivAct, bool NiveauSuperieur, int EtabCode, const QString &ParamConv,
    bool VariablesPeriodePrece)
{
    // The unnamed list parameter has no effect on the result; VariablesNivAct alone limits which
    // codes read the activity level.
    return InfosVariableActivite(CodeVar, Millesime, Periode, Millesime, Periode, Activite, VariablesNivAct,
                                 NiveauSuperieur, EtabCode, ParamConv, VariablesPeriodePrece);
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteRegul(int CodeVar, int Millesime, int Periode,
                                                                    int MillesimeRegul, int PeriodeRegul,
                                                                    int Activite, bool NiveauSuperieur,
                                                                    int EtabCode, const QString &ParamConv,
                                                                    bool VariablesPeriodePrece)
{
    return InfosVariableActiviteRegul(CodeVar, Millesime, Periode, MillesimeRegul, PeriodeRegul, Activite,
                                      nullptr, nullptr, NiveauSuperieur, EtabCode, ParamConv,
                                      VariablesPeriodePrece);
}

TInfosVariable TQelModuleInfosVariables::InfosVariableActiviteRegul(
    int CodeVar, int Millesime, int Periode, int MillesimeRegul, int PeriodeRegul, int Activite,
    const QStringList *, const QStringList *VariablesNivAct, bool NiveauSuperieur, int EtabCode,
    const QString &ParamConv, bool VariablesPeriodePrece)
{
    // A regularisation month equal to the month gives the lookup without regularisation.
    return InfosVariableActivite(CodeVar, Millesime, Periode, MillesimeRegul, PeriodeRegul, Activite,
                                 VariablesNivAct, NiveauSuperieur, EtabCode, ParamConv,
                                 VariablesPeriodePrece);
}

// The common end of the activity lookups: higher levels first, then at most one activity row over
// them. NiveauSuperieur stops before the activity level, and so does a VariablesNivAct list that
// lacks the code; a null list sets no limit.
TInfosVariable TQelModuleInfosVariables::InfosVariableActivite(
    int CodeVar, int Millesime, int Periode, int MillesimeRegul, int PeriodeRegul, int Activite,
    const QStringList *VariablesNivAct, bool NiveauSuperieur, int EtabCode, const QString &ParamConv,
    bool VariablesPeriodePrece)
{
    // Stays empty when the regularisation month is the month itself or is 0/0. Otherwise it is the
    // year and the month on two digits, so 2024 and 3 give "202403", the form compared with the
    // period text of the rows.
    QString cleRegul;
    if (!((MillesimeRegul == Millesime && PeriodeRegul == Periode) ||
          (MillesimeRegul == 0 && PeriodeRegul == 0)))
        cleRegul = u"%1%2"_s.arg(MillesimeRegul).arg(PeriodeRegul, 2, 10, QLatin1Char('0'));
    // The higher levels are read for the regularisation month, the activity row below for the
    // month itself. A lookup for May 2024 that regularises March takes the versions of March, then
    // May's row whose period is "202403".
    TInfosVariable r = InfosVariableEtablissement(CodeVar, MillesimeRegul, PeriodeRegul, EtabCode, ParamConv);
    if (NiveauSuperieur)
        return r;
    if (VariablesNivAct && !VariablesNivAct->contains(QString::number(CodeVar)))
        return r;
    // A row of the following month marked as calculated on the period before goes first, and the
    // return keeps the month's own row from being laid over it. Without such a row the lookup goes
    // on as usual.
    if (VariablesPeriodePrece) {
        if (const auto *ligne =
                ChercherVariableActivite(Millesime, Periode, true, cleRegul, CodeVar, Activite)) {
            LireVariableDossier(*ligne, r);
            return r;
        }
    }
    if (const auto *ligne = ChercherVariableActivite(Millesime, Periode, false, cleRegul, CodeVar, Activite))
        LireVariableDossier(*ligne, r);
    return r;
}

// Searches an activity's row under establishment 0, the value AjouterVariableActivite stores. With
// PeriodePrec it looks in the month after the one asked, so December 2024 reads January 2025, and
// accepts the row only when its own flag says it is calculated on the period before. An absent
// flag reads as false and the row is refused.
const TQelDataModuleInfosVariables::TLigneDossier *
TQelModuleInfosVariables::ChercherVariableActivite(int Annee, int Mois, bool PeriodePrec,
                                                   const QString &CleRegul, int CodeVar, int Activite)
{
    TQelDataModuleInfosVariables *m = ChoisirModuleMois(Annee, Mois, PeriodePrec);
    // Only the asked activity's own row: another contract's row of the same variable is never taken
    // for this one (it would hand one employee's amounts to another).
    const auto *ligne = m->ChercherLigne(0, Activite, CodeVar, CleRegul);
    if (!ligne || (PeriodePrec && !Booleen(ligne->Valeur(cVAR_B_CALCUL_PERIODE_PREC))))
        return nullptr;
    return ligne;
}

// Lays one dossier row over a result. Simple fields take the row's value or their empty default,
// so nothing of them is inherited from the level above; the nature letter, the labels and the
// amounts are kept from above unless the row holds something for them.
void TQelModuleInfosVariables::LireVariableDossier(const TQelDataModuleInfosVariables::TLigneDossier &L,
                                                   TInfosVariable &r)
{
    // What an absent column gives to the fields a row always sets (empty text, 0, false), then the
    // columns the row holds, in one pass: a row holds a few of the table's sixty columns, and a
    // lookup reads one row.
    r.VarPeriodeRegul.clear();
    r.CRDS = false;
    r.TCPP = false;
    r.ForfaitSocial = false;
    r.ForfaitSocial16 = false;
    r.VarExcedentRetPrev = 0;
    r.RegleDixieme = false;
    r.RegleMaintien = false;
    r.DansCalculTxHS = false;
    r.VarDateRatDeb = 0;
    r.VarDateRatFin = 0;
    r.VarDateVersOrigine = 0;
    r.VarCodePopulation.clear();
    r.VarRubCumul = 0;
    r.VarCodeOption.clear();
    r.VarTypeBase.clear();
    r.BaseCotis = 0;
    r.AffiliationOcId = 0;
    r.VarIdPas.clear();
    r.VarNbrJoursPss = 0;
    r.IgnorerMinSMIC = false;
    r.IgnorerMinConv = false;
    r.TypeRGCP = 0;
    r.TableLiee = 0;
    r.IdTableLiee = 0;
    r.CalculSurPeriodePrec = false;
    const auto date = [](const QVariant &V) {
        // Dates are stored as serial texts, as LigneCommune writes them; an empty one means no
        // date and gives 0 without a conversion.
        const QString t = Texte(V);
        return t.isEmpty() ? TDateTime(0) : UtilsDate::StringSerialToDateTime(t);
    };
    L.PourChaqueColonne([&](int Colonne, const QVariant &V) {
        switch (Colonne) {
        case cVAR_NAT: {
            const QString nat = Texte(V).trimmed();
            if (!nat.isEmpty())
                r.VarNat = nat.at(0);
            break;
        }
        case cVAR_LIB: {
            const QString lib = Texte(V);
            // A blank label leaves the one from the level above, with one exception: a text of
            // exactly one space is taken and so blanks the printed label. An empty text or two
            // spaces change nothing. The label is not trimmed here, otherwise the single space
            // would be lost.
            if (!lib.trimmed().isEmpty() || lib == u" "_s)
                r.VarLib = lib;
            break;
        }
        case cVAR_LIB_MEMO: {
            const QString memo = QELMemo::Formater(Texte(V)).trimmed();
            if (!memo.isEmpty())
                r.VarLibMemo = memo;
            break;
        }
        case cVAR_PERIODE_REGUL:
            r.VarPeriodeRegul = Texte(V);
            break;
        case cVAR_B_CRDS:
            r.CRDS = Booleen(V);
            break;
        case cVAR_B_FORF_SOC:
            r.ForfaitSocial = Booleen(V);
            break;
        case cVAR_B_FORF_SOC_16:
            r.ForfaitSocial16 = Booleen(V);
            break;
        case cVAR_I_EXCEDENT_RET_PREV:
            r.VarExcedentRetPrev = Entier(V);
            break;
        case cVAR_B_REGLE_DIXIEME:
            r.RegleDixieme = Booleen(V);
            break;
        case cVAR_B_REGLE_MAINTIEN:
            r.RegleMaintien = Booleen(V);
            break;
        case cVAR_B_DANS_CALCUL_HS:
            r.DansCalculTxHS = Booleen(V);
            break;
        case cVAR_DATE_RAT_DEB:
            r.VarDateRatDeb = date(V);
            break;
        case cVAR_DATE_RAT_FIN:
            r.VarDateRatFin = date(V);
            break;
        case cVAR_DATE_VERS_ORIGINE:
            r.VarDateVersOrigine = date(V);
            break;
        case cVAR_CODE_POPULATION:
            r.VarCodePopulation = Texte(V);
            break;
        case cVAR_I_RUB_CUMUL:
            r.VarRubCumul = Entier(V);
            break;
        case cVAR_CODE_OPTION:
            r.VarCodeOption = Texte(V);
            break;
        case cVAR_TYPE_BASE:
            r.VarTypeBase = Texte(V);
            break;
        case cVAR_I_BASE_COTIS:
            r.BaseCotis = Entier(V);
            break;
        case cAFF_ID:
            r.AffiliationOcId = Entier(V);
            break;
        case cVAR_ID_PAS:
            r.VarIdPas = Texte(V);
            break;
        case cVAR_I_NBR_JOURS_PSS:
            r.VarNbrJoursPss = Entier(V);
            break;
        case cVAR_B_IGNORER_MIN_SMIC:
            r.IgnorerMinSMIC = Booleen(V);
            break;
        case cVAR_B_IGNORER_MIN_CONV:
            r.IgnorerMinConv = Booleen(V);
            break;
        case cVAR_I_TYPE_RGCP:
            r.TypeRGCP = Entier(V);
            break;
        case cVAR_I_TABLE_LIEE:
            r.TableLiee = Entier(V);
            break;
        case cVAR_I_ID_TABLE_LIEE:
            r.IdTableLiee = Entier(V);
            break;
        case cVAR_B_CALCUL_PERIODE_PREC:
            r.CalculSurPeriodePrec = Booleen(V);
            break;
        // The columns of amounts, grids, references, coefficients and rubrique selections end here
        // on purpose, as they depend on one another and are handled by the ordered passes below.
        default:
            break;
        }
    });

    // Precedence: explicit value, then grid, then reference, then rubrique selection. Each pass reads
    // only the columns of its kind the row holds (amount i from the column's distance to the first).
    const quint64 masque = L.Masque();
    // Visits the columns of one block that the row holds, lowest first. The mask keeps the block's
    // bits, countr_zero gives the lowest one left and m &= m - 1 clears it. For the grids,
    // starting at 15 with six columns, a row holding 15 and 17 calls the pass with (1, 15) and
    // then (3, 17).
    const auto colonnes = [masque](int Premiere, int Nombre, auto &&Passe) {
        for (quint64 m = masque & (((quint64(1) << Nombre) - 1) << Premiere); m; m &= m - 1) {
            const int c = std::countr_zero(m);
            Passe(c - Premiere + 1, c);
        }
    };
    // The passes run from the weakest source to the strongest, each clearing what a weaker one
    // set, so their order is what enforces the precedence. This first one has two columns because
    // a rubrique selection exists for amounts 1 and 2 alone.
    colonnes(cVAR_BASE_SAL_RUB_SELECT, 2, [&](int i, int c) {
        const QVariant *v = L.Valeur(c);
        // Holding the column is not enough: LigneCommune writes the selections and grid codes even
        // when they are empty, and an empty one must not erase the amount inherited from the level
        // above.
        if (!Present(v))
            return;
        r.RubsTot[i] = Texte(v);
        r.Montants[i] = Currency();
        r.ZeroNull[i] = true;
        r.GriCode[i].clear();
        r.Reference[i].clear();
        r.RefCoeff[i] = Currency();
    });
    colonnes(cVAR_BASE_SAL_REF, 6, [&](int i, int c) {
        const QVariant *v = L.Valeur(c);
        if (!Present(v))
            return;
        r.Reference[i] = Texte(v);
        r.Montants[i] = Currency();
        r.ZeroNull[i] = true;
        r.GriCode[i].clear();
        // The coefficient sits at the same distance in its own block: reference 2 is column 38 and
        // its coefficient column 44. When the row has none, the coefficient becomes 0.
        r.RefCoeff[i] = Montant(L.Valeur(cVAR_R_COEF_BASE_SAL_REF + i - 1));
        if (i <= 2)
            r.RubsTot[i].clear();
    });
    colonnes(cGRI_BASE_SAL, 6, [&](int i, int c) {
        const QVariant *v = L.Valeur(c);
        if (!Present(v))
            return;
        r.GriCode[i] = Texte(v);
        r.Montants[i] = Currency();
        r.ZeroNull[i] = true;
        r.RefCoeff[i] = Montant(L.Valeur(cVAR_R_COEF_BASE_SAL_REF + i - 1));
        if (i <= 2)
            r.RubsTot[i].clear();
        r.Reference[i].clear();
    });
    // Shared by the six main amounts and the four extra ones. The tests on i follow the reach of
    // the other sources: selections exist for 1 and 2, references and coefficients up to 6, and
    // amounts 7 to 10 have neither.
    const auto valeur = [&](int i, int c) {
        const QVariant *v = L.Valeur(c);
        if (!Present(v))
            return;
        r.Montants[i] = Montant(v);
        r.ZeroNull[i] = false;
        if (i <= 2)
            r.RubsTot[i].clear();
        if (i <= 6) {
            r.Reference[i].clear();
            r.RefCoeff[i] = Currency();
        }
    };
    colonnes(cVAR_R_BASE_SAL, 6, valeur);
    // The block's own numbering starts at 1, so 6 is added to reach amounts 7 to 10.
    colonnes(cVAR_R_ELT_7, 4, [&](int i, int c) { valeur(i + 6, c); });
}

namespace {

// Turns a variable into a row, the reverse of LireVariableDossier, for the columns the activity
// and establishment levels share. The callers add the key columns and the six main amounts, which
// the two levels store differently.
TQelDataModuleInfosVariables::TLigneDossier LigneCommune(const TInfosVariable &I)
{
    TQelDataModuleInfosVariables::TLigneDossier l;
    l[cVAR_I_CODE] = I.VarCode;
    l[cVAR_NAT] = QString(I.VarNat);
    l[cVAR_LIB] = I.VarLib;
    l[cVAR_B_CRDS] = I.CRDS;
    // An amount marked ZeroNull is left out of the row, so that on reading it counts as not given
    // and the level above keeps its say. An explicit 0 is written.
    for (int i = 7; i <= 10; ++i)
        if (!I.ZeroNull[i])
            l[cVAR_R_ELT_7 + i - 7] = QVariant::fromValue(I.Montants[i]);
    l[cVAR_I_EXCEDENT_RET_PREV] = I.VarExcedentRetPrev;
    l[cVAR_B_FORF_SOC] = I.ForfaitSocial;
    l[cVAR_B_FORF_SOC_16] = I.ForfaitSocial16;
    for (int i = 1; i <= 6; ++i)
        l[cGRI_BASE_SAL + i - 1] = I.GriCode[i];
    l[cVAR_LIB_MEMO] = I.VarLibMemo;
    l[cVAR_B_REGLE_DIXIEME] = I.RegleDixieme;
    l[cVAR_B_REGLE_MAINTIEN] = I.RegleMaintien;
    l[cVAR_B_DANS_CALCUL_HS] = I.DansCalculTxHS;
    l[cVAR_BASE_SAL_RUB_SELECT] = I.RubsTot[1];
    l[cVAR_TX_SAL_RUB_SELECT] = I.RubsTot[2];
    l[cVAR_DATE_RAT_DEB] = UtilsDate::DateTimeToStringSerial(I.VarDateRatDeb, tsdDate);
    l[cVAR_DATE_RAT_FIN] = UtilsDate::DateTimeToStringSerial(I.VarDateRatFin, tsdDate);
    l[cVAR_DATE_VERS_ORIGINE] = UtilsDate::DateTimeToStringSerial(I.VarDateVersOrigine, tsdDate);
    l[cVAR_CODE_POPULATION] = I.VarCodePopulation;
    l[cVAR_CODE_OPTION] = I.VarCodeOption;
    l[cVAR_TYPE_BASE] = I.VarTypeBase;
    l[cVAR_I_BASE_COTIS] = I.BaseCotis;
    l[cVAR_I_TYPE_RGCP] = I.TypeRGCP;
    l[cVAR_I_NBR_JOURS_PSS] = I.VarNbrJoursPss;
    return l;
}

} // namespace

// Stores a variable as an activity row of the month, under establishment 0. A row with the same
// code, activity and regularisation period must not already be there, or the addition throws.
void TQelModuleInfosVariables::AjouterVariableActivite(const TInfosVariable &I, int ActCode, int Millesime,
                                                       int Periode)
{
    auto l = LigneCommune(I);
    l[cETAB_ID] = 0;
    l[cCTT_ID] = ActCode;
    l[cVAR_I_RUB_CUMUL] = I.VarRubCumul;
    l[cVAR_PERIODE_REGUL] = I.VarPeriodeRegul;
    for (int i = 1; i <= 6; ++i) {
        // Either the reference with its coefficient or the amount is stored, never both: on
        // reading, an explicit amount is the stronger source and would clear the reference.
        if (!I.Reference[i].trimmed().isEmpty()) {
            l[cVAR_BASE_SAL_REF + i - 1] = I.Reference[i];
            l[cVAR_R_COEF_BASE_SAL_REF + i - 1] = QVariant::fromValue(I.RefCoeff[i]);
        } else if (!I.ZeroNull[i])
            l[cVAR_R_BASE_SAL + i - 1] = QVariant::fromValue(I.Montants[i]);
    }
    l[cAFF_ID] = I.AffiliationOcId;
    l[cVAR_B_IGNORER_MIN_SMIC] = I.IgnorerMinSMIC;
    l[cVAR_B_IGNORER_MIN_CONV] = I.IgnorerMinConv;
    l[cVAR_I_TABLE_LIEE] = I.TableLiee;
    l[cVAR_I_ID_TABLE_LIEE] = I.IdTableLiee;
    l[cVAR_B_CALCUL_PERIODE_PREC] = I.CalculSurPeriodePrec;
    ChoisirModuleMois(Millesime, Periode, false)->AjouterLigneDossier(std::move(l));
}

// Stores a variable as an establishment row, recognised by activity 0. No regularisation period is
// written, which gives the key that InfosVariableEtablissement looks for.
void TQelModuleInfosVariables::AjouterVariableEtablissement(const TInfosVariable &I, int EtaCode,
                                                            int Millesime, int Periode)
{
    auto l = LigneCommune(I);
    l[cETAB_ID] = EtaCode;
    l[cCTT_ID] = 0;
    for (int i = 1; i <= 6; ++i)
        if (!I.ZeroNull[i])
            l[cVAR_R_BASE_SAL + i - 1] = QVariant::fromValue(I.Montants[i]);
    ChoisirModuleMois(Millesime, Periode, false)->AjouterLigneDossier(std::move(l));
}

void TQelModuleInfosVariables::AjouterVariablesActivite(TDataSet *DataSet, int Millesime, int Periode)
{
    CopierVariablesActivite(DataSet, nullptr, ChoisirModuleMois(Millesime, Periode, false));
}

// Adds the rows of a dataset that covers several months, each to the month named by its period
// field. A first pass checks the periods and counts the rows per month, and a second one, in
// CopierVariablesActivite, copies them.
void TQelModuleInfosVariables::AjouterVariablesActivitePeriodes(TDataSet *DataSet,
                                                                const QString &ChampPeriode)
{
    TField *champ = DataSet->FindField(ChampPeriode);
    if (!champ)
        throw Exception(u"Le champ de période \"%1\" manque aux variables"_s.arg(ChampPeriode));
    // Every period checked before any row is added: a wrong one leaves every month as it was. Each
    // row's month is kept for the copy, with the number of rows of each month; a year's rows hold a
    // dozen periods, each text read as a month once.
    TMoisLignes repartition;
    // The count is held to at least 0 because converting a negative one to an unsigned size would
    // ask for an enormous reservation.
    repartition.Rangs.reserve(std::size_t(std::max(0, DataSet->RecordCount())));
    QString texte; // the last period read, when a text (any other is read every row), and its month's rank
    int rang = -1;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        // The period of the row before, read in place where the dataset keeps a bare text.
        if (const TStoredValue *stocke = champ->StoredValue();
            rang >= 0 && stocke && stocke->IsText() && stocke->Text() == QStringView(texte)) {
            ++repartition.Mois[std::size_t(rang)].second;
            repartition.Rangs.push_back(rang);
            continue;
        }
        const QVariant v = champ->Value();
        const bool enTexte = DeType<QString>(v) && !v.data_ptr().is_null;
        // Reached when the stored text could not be compared in place or differs from the last
        // one. The period is parsed again only for a new text or for a value that is not a text.
        if (!enTexte || rang < 0 || Contenu<QString>(v) != texte) {
            const int p = MoisDePeriode(v, champ);
            if (p < 0)
                throw Exception(u"La période \"%1\" d'une variable n'est pas un mois \"aaaamm\""_s.arg(
                    champ->AsString()));
            const auto it = std::find_if(repartition.Mois.begin(), repartition.Mois.end(),
                                         [p](const auto &M) { return M.first == p; });
            // When the month is new, the search stops at the end of the list, and that position is
            // precisely the rank of the element added on the next lines.
            rang = int(it - repartition.Mois.begin());
            if (it == repartition.Mois.end())
                repartition.Mois.emplace_back(p, 0);
            if (enTexte)
                texte = Contenu<QString>(v);
        }
        // Rows with the periods "202401", "202401" and "202402" give the months (202401, 2) and
        // (202402, 1) and the ranks 0, 0, 1.
        ++repartition.Mois[std::size_t(rang)].second;
        repartition.Rangs.push_back(rang);
        if (!enTexte)
            rang = -1; // the text kept is no longer this month's
    }
    CopierVariablesActivite(DataSet, &repartition, nullptr);
}

// Reads a period as a month number, or gives -1 when it is not one. The trimmed text must have six
// characters and end in 01 to 12: "202403" gives 202403, while "202413", "202400" and "20243" are
// refused. A value that is not a text is judged by the field's own text.
int TQelModuleInfosVariables::MoisDePeriode(const QVariant &v, TField *Champ)
{
    if (Nul(v))
        return -1;
    // This local owns the text that the view below points to when the value is not a string, so it
    // must live as long as the view.
    const QString texte = DeType<QString>(v) ? QString() : Champ->AsString();
    const QStringView t =
        (DeType<QString>(v) ? QStringView(Contenu<QString>(v)) : QStringView(texte)).trimmed();
    bool ok = t.size() == 6;
    const int p = ok ? t.toInt(&ok) : 0;
    return ok && p > 0 && p % 100 >= 1 && p % 100 <= 12 ? p : -1;
}

// Copies the dataset's rows into the month modules. Either Repartition is given and names the
// month of each row, or it is null and all rows go to m.
void TQelModuleInfosVariables::CopierVariablesActivite(TDataSet *DataSet, const TMoisLignes *Repartition,
                                                       TQelDataModuleInfosVariables *m)
{
    // The dataset's fields matched to the table's columns once, without regard to case, in column
    // order; of two fields of one column, the later's value wins where it has one. The establishment
    // and the activity are 0 where the dataset has no value.
    std::vector<std::pair<int, std::vector<TField *>>> champs;
    // Matching by name once spares a search of the fields for every row and column. Columns the
    // dataset lacks are simply not in the list and stay absent from the rows.
    for (int c = 0; c < cNbColonnes; ++c) {
        std::vector<TField *> memes;
        for (int f = 0; f < DataSet->FieldCount(); ++f)
            if (DataSet->Fields(f)->FieldName().compare(NomsColonnes()[c], Qt::CaseInsensitive) == 0)
                memes.push_back(DataSet->Fields(f));
        if (!memes.empty())
            champs.emplace_back(c, std::move(memes));
    }
    // The number of matched columns that go into the row itself, handed over with each value
    // added. The establishment, the activity and the code are left out because here they go into
    // the key alone; to know whose row it is, read the key and not the row's columns.
    const auto largeur = std::count_if(champs.cbegin(), champs.cend(), [](const auto &C) {
        return C.first != cETAB_ID && C.first != cCTT_ID && C.first != cVAR_I_CODE;
    });
    // Each month's index sized once for all its rows: grown row by row, it was built again at every
    // doubling.
    std::vector<TQelDataModuleInfosVariables *> modules;
    // The modules are listed in the order of the months in Repartition, so a row's rank serves as
    // the index in both. 202403 splits into 2024 and 3. Reserver expects a total, hence the rows
    // already present are added to the new ones.
    if (Repartition)
        for (const auto &[p, nombre] : Repartition->Mois) {
            modules.push_back(ChoisirModuleMois(p / 100, p % 100, false));
            modules.back()->Reserver(modules.back()->FNbLignes + nombre);
        }
    else
        m->Reserver(m->FNbLignes + std::size_t(std::max(0, DataSet->RecordCount())));
    std::size_t n = 0;
    // This pass must meet the rows in the same order as the one that filled Rangs, because the two
    // are matched by row number alone.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++n) {
        TQelDataModuleInfosVariables *mois = Repartition ? modules[std::size_t(Repartition->Rangs[n])] : m;
        TQelDataModuleInfosVariables::TCleDossier cle;
        TQelDataModuleInfosVariables::TLigneDossier l;
        for (const auto &[c, memes] : champs) {
            // A column of one field read in place where the dataset allows it: a number of the key
            // without any variant, another value straight into the row.
            const TStoredValue *stocke = memes.size() == 1 ? memes.front()->StoredValue() : nullptr;
            if (stocke) {
                if (stocke->IsNull())
                    continue;
                qint64 entier = 0;
                if (c == cETAB_ID || c == cCTT_ID || c == cVAR_I_CODE) {
                    // A key value that is stored but cannot be given as an integer falls through
                    // to the conversion by variant below.
                    if (stocke->AsInteger(entier)) {
                        if (c == cETAB_ID)
                            cle.Etab = entier;
                        else if (c == cCTT_ID)
                            cle.Ctt = entier;
                        else
                            cle.Code = int(entier);
                        continue;
                    }
                } else if (c != cVAR_PERIODE_REGUL) {
                    l.Ajouter(c, stocke->Get(), qsizetype(largeur));
                    continue;
                }
            }
            QVariant v = stocke ? stocke->Get() : memes.front()->Value();
            for (std::size_t k = 1; k < memes.size(); ++k)
                if (QVariant w = memes[k]->Value(); !Nul(w))
                    v = std::move(w);
            // A null is not stored: for the row it is the same as an absent column, and for the
            // key it leaves the part at its initial value.
            if (Nul(v))
                continue;
            if (c == cETAB_ID)
                cle.Etab = Entier64(v);
            else if (c == cCTT_ID)
                cle.Ctt = Entier64(v);
            else if (c == cVAR_I_CODE)
                cle.Code = Entier(v);
            else {
                // The rank must come from the row's own month, since ranks differ from one month
                // to another. The text itself also goes into the row, from which
                // LireVariableDossier gives the period back.
                if (c == cVAR_PERIODE_REGUL)
                    cle.Regul = mois->InscrireRegul(Texte(v));
                l.Ajouter(c, std::move(v), qsizetype(largeur));
            }
        }
        // A key already present in the month throws here and ends the copy; the rows added before
        // it remain.
        mois->AjouterLigneDossier(std::move(cle), std::move(l));
    }
}

// Lists the codes of the month's activity rows that Retenu accepts, on four digits and separated
// by semicolons, as in "0012;1000". A code held by two activities appears twice. Retenu is a plain
// function pointer, so a lambda given to it cannot capture anything.
QString TQelModuleInfosVariables::ListeCodesActivite(int Millesime, int Periode, bool (*Retenu)(int Code))
{
    // In the table's key order: establishment, activity, code, regularisation period.
    std::vector<const TQelDataModuleInfosVariables::TCleDossier *> cles;
    const TQelDataModuleInfosVariables *m = ChoisirModuleMois(Millesime, Periode, false);
    for (std::size_t n = 0; n < m->FNbLignes; ++n)
        if (m->Entree(n).Cle.Ctt != 0 && Retenu(m->Entree(n).Cle.Code))
            cles.push_back(&m->Entree(n).Cle);
    // The periods are compared by their text and not by their rank, as a rank only reflects the
    // order in which the periods were first met.
    std::sort(cles.begin(), cles.end(), [m](const auto *A, const auto *B) {
        return std::tie(A->Etab, A->Ctt, A->Code, m->TexteRegul(A->Regul)) <
               std::tie(B->Etab, B->Ctt, B->Code, m->TexteRegul(B->Regul));
    });
    QStringList codes;
    for (const auto *cle : cles)
        codes << u"%1"_s.arg(cle->Code, 4, 10, QLatin1Char('0'));
    return codes.join(u';');
}

QString TQelModuleInfosVariables::ListeVariablesDeBrutActivite(int Millesime, int Periode)
{
    return ListeCodesActivite(Millesime, Periode, [](int Code) { return Code < 2000; });
}

QString TQelModuleInfosVariables::ListeVariablesNonImposablesActivite(int Millesime, int Periode)
{
    // The bound is strict: 6000 itself is left out.
    return ListeCodesActivite(Millesime, Periode, [](int Code) { return Code > 6000; });
}

// ----------------------------------------------------------------------------------------------------
// Rubriques, families, pay plans, memories

bool TQelModuleInfosVariables::TrouverRubrique(int RubCode) const
{
    return FRubriques.contains(RubCode);
}

bool TQelModuleInfosVariables::RubriqueImprimable(int RubCode) const
{
    const auto it = FRubriques.constFind(RubCode);
    return it != FRubriques.cend() && it->Imprimer;
}

// Gives the formatted formula without surrounding blanks; an unknown rubrique and one without a
// formula both give an empty text.
QString TQelModuleInfosVariables::FormuleRubrique(int RubCode) const
{
    const auto it = FRubriques.constFind(RubCode);
    return it == FRubriques.cend() ? QString() : QELMemo::Formater(it->Formule).trimmed();
}

// Tests a rubrique against a comma-separated list of families, all of them or at least one
// according to ToutesLesFamilles. "F=V" asks for that value, "F=*" for any value and "F" alone for
// an empty value. For a rubrique with A empty and B at "2", the list "A,B=1" fails when all are
// required and passes when one is enough.
bool TQelModuleInfosVariables::RubriqueEstDansFamilles(int RubCode, const QString &Familles,
                                                       bool ToutesLesFamilles) const
{
    QString reste = Familles;
    reste.remove(u' ');
    // An empty list is met when all are required, there being nothing to fail, and not met when
    // one is required.
    if (reste.isEmpty())
        return ToutesLesFamilles;
    ChargerFamillesEtPlans();
    const QString rub = QString::number(RubCode);
    for (const QString &jeton : reste.split(u',')) {
        const qsizetype egal = jeton.indexOf(u'=');
        const QString code = egal < 0 ? jeton : jeton.left(egal);
        const QString attendu = egal < 0 ? QString() : jeton.mid(egal + 1);
        const auto it = FFamilleRubrique.constFind(Cle2(rub, code));
        const bool membre = it != FFamilleRubrique.cend();
        const bool valeurOk = membre && (attendu == u"*"_s || attendu == *it);
        if (ToutesLesFamilles) {
            if (!valeurOk)
                return false;
        } else if (valeurOk)
            return true;
    }
    // The loop ended without deciding: no family failed when all were required, or none matched
    // when one was enough.
    return ToutesLesFamilles;
}

// Collects the rubriques that meet the wanted families and do not meet the excluded ones. The
// empty exclusion list is tested apart, because RubriqueEstDansFamilles answers true to an empty
// list when all are required, and every rubrique would then be excluded. The same all-or-one mode
// governs both lists, so with all required a rubrique is excluded only if it meets the whole
// exclusion list.
QList<int> TQelModuleInfosVariables::RubriquesFamilles(const QString &Familles,
                                                       const QString &FamillesExclues,
                                                       bool ToutesLesFamilles) const
{
    QList<int> r;
    for (auto it = FRubriques.cbegin(); it != FRubriques.cend(); ++it)
        if (RubriqueEstDansFamilles(it.key(), Familles, ToutesLesFamilles) &&
            (FamillesExclues.isEmpty() ||
             !RubriqueEstDansFamilles(it.key(), FamillesExclues, ToutesLesFamilles)))
            r << it.key();
    return r;
}

QString TQelModuleInfosVariables::ListeRubriquesFamilles(const QString &Familles,
                                                         const QString &FamillesExclues,
                                                         bool ToutesLesFamilles) const
{
    QStringList codes;
    for (int c : RubriquesFamilles(Familles, FamillesExclues, ToutesLesFamilles))
        codes << QString::number(c);
    return codes.join(u';');
}

// Finds the first rubrique of the families that is still free, or -1. The entries of ListeVar are
// the code followed directly by the regularisation period: code 1000 with "202403" is looked up as
// "1000202403". Without an exclusion list, the rubriques carrying QELPAIE=EXCLUE are left out.
int TQelModuleInfosVariables::TrouverRubriqueSelonFamilles(const QString &Familles,
                                                           const QStringList &ListeVar,
                                                           const QString &PeriodeRegul,
                                                           const QString &Exclues) const
{
    const QString exclusion = Exclues.isEmpty() ? u"QELPAIE=EXCLUE"_s : Exclues;
    for (int c : RubriquesFamilles(Familles, exclusion, true))
        if (!ListeVar.contains(QString::number(c) + PeriodeRegul))
            return c;
    return -1;
}

// The counterpart of TrouverRubriqueSelonFamilles: the first rubrique of the families that is
// already in the list, or -1. The entries are compared with the bare code, so one that carries a
// regularisation period does not match, and no family is excluded.
int TQelModuleInfosVariables::TrouverRubriqueUtiliseSelonFamilles(const QString &Familles,
                                                                  const QStringList &ListeVar) const
{
    for (int c : RubriquesFamilles(Familles, QString(), true))
        if (ListeVar.contains(QString::number(c)))
            return c;
    return -1;
}

QStringList TQelModuleInfosVariables::TrouverListeRubriquesUtilisesSelonFamilles(
    const QString &Familles, const QStringList &ListeVar, const QString &FamillesInterdites) const
{
    QStringList r;
    for (int c : RubriquesFamilles(Familles, FamillesInterdites, true))
        if (ListeVar.contains(QString::number(c)))
            r << QString::number(c);
    r.sort(); // as text: 10 before 9
    return r;
}

// Tells whether a pay plan has a line for the rubrique that is valid on at least one day of the
// month. A plan absent from the plan table passes the vintage test, and the line then decides;
// without a line the answer is no.
bool TQelModuleInfosVariables::RubriqueEstDansPlanPaie(int RubCode, const QString &PP, int Annee,
                                                       int Mois) const
{
    ChargerFamillesEtPlans();
    const auto plan = FPlansPaie.constFind(PP);
    if (plan != FPlansPaie.cend() && !plan->isNull() && plan->toInt() > Annee)
        return false; // a plan applies from its vintage year on
    const auto ligne = FLignesPlan.constFind(Cle2(PP, QString::number(RubCode)));
    if (ligne == FLignesPlan.cend())
        return false;
    // The dates are compared as texts of the form year, month, day, which sort like dates because
    // of their zero padding. For February 2024 a line must start by "20240229" and end no earlier
    // than "20240201", so one valid from the 15th to the 20th counts. An empty bound is open.
    const QString fin = u"%1%2%3"_s.arg(Annee, 4, 10, QLatin1Char('0'))
                            .arg(Mois, 2, 10, QLatin1Char('0'))
                            .arg(QELDateHeure::NbJoursMois(Mois, Annee), 2, 10, QLatin1Char('0'));
    if (!ligne->Debut.isEmpty() && ligne->Debut > fin)
        return false;
    if (ligne->Fin.isEmpty())
        return true;
    return ligne->Fin >=
           u"%1%2"_s.arg(Annee, 4, 10, QLatin1Char('0')).arg(Mois, 2, 10, QLatin1Char('0')) + u"01"_s;
}

QString TQelModuleInfosVariables::ValeursFamille(const QString &Famille) const
{
    ChargerFamillesEtPlans();
    const auto it = FFamilles.constFind(Famille);
    return it == FFamilles.cend() ? QString() : QELMemo::Formater(*it).trimmed();
}

TSaiVar TQelModuleInfosVariables::SAIRubrique(int RubCode) const
{
    TSaiVar s;
    const auto it = FRubriques.constFind(RubCode);
    if (it == FRubriques.cend())
        return s;
    // An unknown rubrique returned the default object above; the positions 0 to 5 follow the
    // column list in the module's constructor.
    s.FixeTemp = it->SaiType;
    s.BaseSal = it->Sai[0];
    s.TxSal = it->Sai[1];
    s.MtSal = it->Sai[2];
    s.BasePat = it->Sai[3];
    s.TxPat = it->Sai[4];
    s.MtPat = it->Sai[5];
    return s;
}

// Gives the number of a memory as text, or an empty text when the name is unknown. Names are put
// in upper case on both sides, so letter case does not matter. The table is read on the first
// call, and again on later ones for as long as the list is empty.
QString TQelModuleInfosVariables::GetNumMemoire(const QString &NomMemoire)
{
    if (ListeMemoires.isEmpty()) {
        auto mem = RequeteDocuments::Ouvrir(FDataBase, u"SELECT MEM_CODE, MEM_I_NUM FROM MEMOIRE"_s, {});
        for (mem->First(); !mem->Eof(); mem->Next())
            ListeMemoires.insert(Texte(Valeur(*mem, u"MEM_CODE"_s)).toUpper(),
                                 Entier(Valeur(*mem, u"MEM_I_NUM"_s)));
    }
    const auto it = ListeMemoires.constFind(NomMemoire.toUpper());
    return it == ListeMemoires.cend() ? QString() : QString::number(*it);
}
