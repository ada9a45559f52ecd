/*
 * Builds the paid-leave report of one closing month and lays out its pages. For each establishment
 * the loader reads the contracts the filters keep and the month's payslip lines, both in CTT_ID
 * order, and merges them in one walk into at most one row per contract of the form's memory table.
 * It then drops the rows an N-1 report has no use for, notes which establishments print nothing,
 * and sorts. The report's own columns, rubriques and row writing come from methods such as
 * ChampsEdition and EcrireLigne, which the shared walk calls. When printing, the bands built once
 * by the form read the table's current record, so the table must be loaded and the mode applied
 * first.
 */
#include "reports/EditionCongesPayes.h"

#include "base/QELException.h"
#include "base/QELFormater.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/StyleEditions.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace Qt::StringLiterals;
using namespace StyleEditions;

namespace {

// Two values of a line's column the same: null apart, amounts by their exact value, as the server
// compares them, other values by their text.
bool MemeValeur(const QVariant &A, const QVariant &B)
{
    // Two nulls match, but a null and a zero amount do not: a line without an amount stays
    // distinct from a line of 0.
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    const bool reelA = A.typeId() == QMetaType::Double, reelB = B.typeId() == QMetaType::Double;
    // A double never matches a value of another type, even for the same number. Two doubles are
    // compared bit by bit, without tolerance, so 0.0 and -0.0 also count as different.
    if (reelA || reelB) {
        const double a = A.toDouble(), b = B.toDouble();
        return reelA == reelB && std::memcmp(&a, &b, sizeof a) == 0;
    }
    return A.toString() == B.toString();
}

// The rubriques of the leave counters and the fields their days go to.
struct TCompteurCp
{
    // Acquis receives the line's LB_R_MT_1 and Pris its LB_R_MT_2; Solde is not read from the
    // payslip but computed by EcrireLigne.
    int Rubrique;
    const char16_t *Acquis;
    const char16_t *Pris;
    const char16_t *Solde;
};
// The rubriques must be those RubriquesLignes selects, and the field names those ChampsEdition
// declares. A line whose rubrique has no entry here is passed over by EcrireLigne without any
// effect.
const TCompteurCp Compteurs[] = {
    {9973, u"CpEnCoursAcquis", u"CpEnCoursPris", u"CpEnCoursSolde"},
    {9953, u"CpNAcquis", u"CpNPris", u"CpNSolde"},
    {9963, u"CpNM1Acquis", u"CpNM1Pris", u"CpNM1Solde"},
};

// Amount of the current record. A column the table does not have gives zero just as a null does,
// so a misspelt name shows up as 0 in the report and not as an error.
Currency Cur(TDataSet &T, const QString &Champ)
{
    TField *f = T.FindField(Champ);
    return f && !f->IsNull() ? Currency::FromDouble(f->AsFloat()) : Currency();
}

// Named parameters ":<Prefixe>_1", ... for a list of values, their values appended to Valeurs.
QString Parametres(const QString &Prefixe, const QStringList &Ids, RequeteDocuments::TValeurs &Valeurs,
                   bool Entiers)
{
    // With the prefix "ETAB" and the ids 4 and 7, the text is ":ETAB_1,:ETAB_2" and the values
    // ETAB_1 = 4 and ETAB_2 = 7 join those already in Valeurs. An empty list gives an empty text,
    // which "IN ()" cannot take, so callers test for a filter first.
    QStringList noms;
    for (int i = 0; i < Ids.size(); ++i) {
        const QString nom = u"%1_%2"_s.arg(Prefixe).arg(i + 1);
        noms << u":"_s + nom;
        // Entiers binds numbers, for the id columns; a text that is no number is then bound as 0.
        // Without it the text itself is bound, as the category codes need.
        Valeurs.append({nom, Entiers ? QVariant(Ids.at(i).toLongLong()) : QVariant(Ids.at(i))});
    }
    return noms.join(u","_s);
}

} // namespace

TEditionCpBase::TEditionCpBase(TFormQRBaseCP *Parent)
    : FParent(Parent)
{
    // The loading steps use FParent and its ParamsCp() without testing them again, so both are
    // required from the start.
    if (!FParent || !FParent->ParamsCp())
        throw EQELException(u"TEditionCongesPayes.Create()"_s, u"La classe parente doit être assignée"_s);
}

TEditionCpBase::~TEditionCpBase() = default;

Currency TEditionCpBase::Montant(TDataSet &Table, const QString &Champ)
{
    return Cur(Table, Champ);
}

// Same rule as the overload by name, for a field already looked up: no field or a null gives zero.
// It spares a search by name on each row of a walk.
Currency TEditionCpBase::Montant(const TField *Champ)
{
    return Champ && !Champ->IsNull() ? Currency::FromDouble(Champ->AsFloat()) : Currency();
}

TDefChamp TEditionCpBase::ChampMontant(const QString &Nom, const QString &Libelle)
{
    return TDefChamp{Nom, ftCurrency, 0, false, Libelle, QString(), false};
}

// Creates the report table: identity columns first, the report's own columns next, the period
// texts last. EcrireIdentite finds the identity and period fields by these names, so a name
// changed here must change in IdentiteTable and in EcrireIdentite too.
void TEditionCpBase::DefinirStructure()
{
    std::vector<TDefChamp> def{
        {u"EtabId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"EtabMatricule"_s, ftString, 10, false, u"Matricule étab."_s, QString(), false},
        {u"EtabLibelle"_s, ftString, 100, false, u"Etablissement"_s, QString(), false},
        {u"SalId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"SalMatricule"_s, ftString, 100, false, u"Matricule"_s, QString(), false},
        {u"SalNom"_s, ftString, 100, false, u"Nom"_s, QString(), false},
        {u"SalPrenom"_s, ftString, 100, false, u"Prenom"_s, QString(), false},
        {u"CttId"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"CttService"_s, ftInteger, 0, false, QString(), QString(), true},
        {u"CttCategorie"_s, ftString, 1, false, u"Catégorie"_s, QString(), false},
    };
    // ChampsEdition returns its vector by value, so its entries can be moved out: nobody else
    // holds them.
    for (TDefChamp &c : ChampsEdition())
        def.push_back(std::move(c));
    def.push_back({u"PeriodeEnCours"_s, ftString, 100, false, u"Periode en cours"_s, QString(), false});
    def.push_back({u"PeriodeN"_s, ftString, 100, false, u"Periode N"_s, QString(), false});
    def.push_back({u"PeriodeNM1"_s, ftString, 100, false, u"Periode N-1"_s, QString(), false});
    FParent->ChargerStructure(def);
}

// --- paid-leave days

std::vector<TDefChamp> TEditionCongesPayes::ChampsEdition() const
{
    // These names are repeated in Compteurs, which fills the fields, and in LireMontants and the
    // bands, which read them through Cur, where an unknown name reads as zero.
    return {
        {u"CpEnCoursAcquis"_s, ftCurrency, 0, false, u"Cp acquis en cours"_s, QString(), false},
        {u"CpEnCoursPris"_s, ftCurrency, 0, false, u"Cp pris en cours"_s, QString(), false},
        {u"CpEnCoursSolde"_s, ftCurrency, 0, false, u"Solde cp en cours"_s, QString(), false},
        {u"CpNAcquis"_s, ftCurrency, 0, false, u"Cp acquis N"_s, QString(), false},
        {u"CpNPris"_s, ftCurrency, 0, false, u"Cp pris N"_s, QString(), false},
        {u"CpNSolde"_s, ftCurrency, 0, false, u"Solde cp N"_s, QString(), false},
        {u"CpNM1Acquis"_s, ftCurrency, 0, false, u"Cp acquis N-1"_s, QString(), false},
        {u"CpNM1Pris"_s, ftCurrency, 0, false, u"Cp pris N-1"_s, QString(), false},
        {u"CpNM1Solde"_s, ftCurrency, 0, false, u"Solde cp N-1"_s, QString(), false},
    };
}

QString TEditionCongesPayes::ColonnesLignes() const
{
    // This text serves twice: as the start of the SELECT list and, split at its commas, as the
    // fields AjouterContrats compares to recognise identical lines. It must therefore stay a list
    // of plain column names, since an expression with a comma inside would be cut in two.
    return u"LB_R_MT_1, LB_R_MT_2"_s;
}

QString TEditionCongesPayes::RubriquesLignes() const
{
    // Goes as it is into "RUB_ID IN (...)". An empty text would not select nothing:
    // ConditionLignes would drop the condition and lines of every rubrique would be read.
    return u"9973, 9963, 9953"_s;
}

// Writes one payslip line into the three fields of its counter, in the row being appended: 25
// acquired and 2.12 taken give a balance of 22.88. The fields are set and not added to, so of two
// differing lines of one rubrique the later in LB_ID order stays.
void TEditionCongesPayes::EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table)
{
    for (const TCompteurCp &c : Compteurs)
        if (c.Rubrique == Rubrique) {
            const Currency acquis = Cur(Ligne, u"LB_R_MT_1"_s);
            const Currency pris = Cur(Ligne, u"LB_R_MT_2"_s);
            Table.FieldByName(QString::fromUtf16(c.Acquis))->SetAsCurrency(acquis);
            Table.FieldByName(QString::fromUtf16(c.Pris))->SetAsCurrency(pris);
            Table.FieldByName(QString::fromUtf16(c.Solde))->SetAsCurrency(acquis - pris);
        }
}

// --- shared loading

void TEditionCpBase::ChargerEtablissements()
{
    TParamsEditionCp &p = *FParent->ParamsCp();
    RequeteDocuments::TValeurs valeurs;
    QString sql = u"SELECT * FROM ETABLISSEMENT"_s;
    // No establishment chosen: all of them, as the other reports read it.
    if (p.Etabs().PossedeFiltre())
        sql += u" WHERE ETAB_ID IN ("_s + Parametres(u"ETAB"_s, p.Etabs().IdsSel(), valeurs, true) + u")"_s;
    // This order decides the order in which the establishments are loaded, not the printed one,
    // which comes from the sort at the end of Charger.
    sql += u" ORDER BY ETAB_ID ASC"_s;
    auto q = RequeteDocuments::Ouvrir(p.BaseDossier(), sql, valeurs);
    FKbmEtab = std::move(q);
    FKbmEtab->First();
}

void TEditionCpBase::ChargerLignes(int EtabId, const QString &MoisCloture)
{
    // Ordered by contract, so that the contracts, in the same order, take their lines in one walk; then
    // by rubrique and line, so that the walk merges identical lines (AjouterContrats).
    const QString condition = ConditionLignes();
    // When the report takes the identity from the lines, the query joins the employee and the
    // establishment and adds the columns named in IdentiteSource; otherwise CONTRAT alone is
    // enough and IdentiteContrat supplies the identity.
    const bool identite = IdentiteDesLignes();
    // The four texts are put in by a single arg call: %1 the report's columns, %2 the identity
    // columns, %3 the source of the contracts, %4 the extra condition. The month is matched as a
    // prefix of the stored start date: "202405%" takes 20240501 as well as 20240515.
    const QString sql =
        u"SELECT %1, CONTRAT.CTT_ID, RUB_ID, BUL_DATE_DEB, BUL_DATE_FIN%2 FROM (%3 INNER JOIN BULLETIN ON "
        "CONTRAT.CTT_ID = BULLETIN.CTT_ID) INNER JOIN LIGNE_BULLETIN ON BULLETIN.BUL_ID = "
        "LIGNE_BULLETIN.BUL_ID WHERE CONTRAT.ETAB_ID = :ETAB AND BUL_DATE_DEB LIKE :MOIS%4 ORDER BY "
        "CONTRAT.CTT_ID ASC, RUB_ID ASC, LB_ID ASC"_s.arg(
            ColonnesLignes(),
            identite ? u", LB_ID, SALARIE.SAL_ID, SALARIE.SAL_MATRICULE, SALARIE.SAL_NOM_NAISSANCE, "
                       "SALARIE.SAL_PRENOM, ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_MATRICULE, "
                       "ETABLISSEMENT.ETAB_LIBELLE, CONTRAT.CTT_CATEGORIE_QUALIF, CONTRAT.SER_ID"_s
                     : QString(),
            identite ? u"(ETABLISSEMENT INNER JOIN (SALARIE INNER JOIN CONTRAT ON SALARIE.SAL_ID = "
                       "CONTRAT.SAL_ID) ON ETABLISSEMENT.ETAB_ID = CONTRAT.ETAB_ID)"_s
                     : u"CONTRAT"_s,
            condition.isEmpty() ? QString() : u" AND ("_s + condition + u")"_s);
    auto q = RequeteDocuments::Ouvrir(FParent->ParamsCp()->BaseDossier(), sql,
                                      {{u"ETAB"_s, EtabId}, {u"MOIS"_s, MoisCloture + u"%"_s}});
    // The query's rows are walked as they came: no copy.
    FkbmLigneBulletin = std::move(q);
}

QString TEditionCpBase::ConditionLignes() const
{
    // Without rubriques there is no condition at all, and ChargerLignes then leaves out the whole
    // " AND (...)".
    const QString rubriques = RubriquesLignes();
    return rubriques.isEmpty() ? QString() : u"RUB_ID IN (%1)"_s.arg(rubriques);
}

void TEditionCpBase::ChargerContrats(int EtabId)
{
    TParamsEditionCp &p = *FParent->ParamsCp();
    RequeteDocuments::TValeurs valeurs{{u"ETAB"_s, EtabId}};
    // Only the columns the report reads: a contract has many.
    const QString colonnes = ColonnesContrats();
    // Receives the value list so that the joins can bind parameters of their own; it runs before
    // the query text is put together and opened with that list.
    const QString jointures = JointuresContrats(EtabId, valeurs);
    // CTT_ID is selected in each of the three cases, because the walk of AjouterContrats reads it:
    // alone when the report asks for no column, through "*" when it asks for all, and otherwise in
    // front of the columns asked for.
    QString sql = u"SELECT %1 FROM %2 WHERE CONTRAT.ETAB_ID = :ETAB"_s.arg(
        colonnes.isEmpty()   ? u"CONTRAT.CTT_ID"_s
        : colonnes == u"*"_s ? colonnes
                             : u"CONTRAT.CTT_ID, "_s + colonnes,
        jointures.isEmpty() ? u"CONTRAT"_s : jointures);
    if (p.Categories().PossedeFiltre())
        sql += u" AND CONTRAT.CTT_CATEGORIE_QUALIF IN ("_s +
               Parametres(u"CATEG"_s, p.Categories().IdsSel(), valeurs, false) + u")"_s;
    // An empty text means no service filter and must skip the condition: splitting it would give
    // one empty id, bound as 0, and only contracts of service 0 would be left.
    const QString services = p.IdsSelServicesEquipesComplet();
    if (!services.isEmpty())
        sql += u" AND CONTRAT.SER_ID IN ("_s + Parametres(u"SER"_s, services.split(u','), valeurs, true) +
               u")"_s;
    // Must stay the same order as the CTT_ID order of ChargerLignes: the walk moves forward only,
    // and a contract out of order would find its lines already passed.
    sql += u" ORDER BY CONTRAT.CTT_ID"_s;
    auto q = RequeteDocuments::Ouvrir(p.BaseDossier(), sql, valeurs);
    FKbmCtt = std::move(q);
}

namespace {

// The identity fields of the report and of its sources: integers, then texts, then the service.
const char16_t *const IdentiteTable[] = {u"EtabId",      u"SalId",        u"EtabMatricule",
                                         u"EtabLibelle", u"SalMatricule", u"SalNom",
                                         u"SalPrenom",   u"CttCategorie", u"CttService"};
// Entry i here is copied to entry i of IdentiteTable, so the two lists change together and keep
// the same length.
const char16_t *const IdentiteSource[] = {
    u"ETAB_ID",           u"SAL_ID",     u"ETAB_MATRICULE",       u"ETAB_LIBELLE", u"SAL_MATRICULE",
    u"SAL_NOM_NAISSANCE", u"SAL_PRENOM", u"CTT_CATEGORIE_QUALIF", u"SER_ID"};
// The first NbEntiers entries are copied as integers, the last one is the service, and those
// between are copied as text. A new integer column goes at the front, with NbEntiers raised.
constexpr std::size_t NbIdentite = std::size(IdentiteTable), NbEntiers = 2;

} // namespace

// Fills the identity, contract and period fields of the row being appended, from the current
// record of l. The caller does the Append before and the Post after.
void TEditionCpBase::EcrireIdentite(TDataSet &l, int CttId, const QString &PeriodeEnCours,
                                    const QString &PeriodeN, const QString &PeriodeNM1)
{
    TDataSet &t = *FParent->GetKbmMemTable();
    // The fields are searched by name once per source dataset and then found by the dataset's
    // address. AjouterContrats empties this list at its start, because each establishment has new
    // datasets and a kept entry would point to fields of the former ones.
    auto champs = std::find_if(FChampsIdentite.begin(), FChampsIdentite.end(),
                               [&](const TChampsIdentite &C) { return C.Source == &l; });
    if (champs == FChampsIdentite.end()) {
        // The source's fields, then the report's, the last four being CttId and the period texts.
        TChampsIdentite c{&l, {}};
        for (const char16_t *n : IdentiteSource)
            c.Champs.push_back(l.FieldByName(QString::fromUtf16(n)));
        for (const char16_t *n : IdentiteTable)
            c.Champs.push_back(t.FieldByName(QString::fromUtf16(n)));
        for (const QString &n : {u"CttId"_s, u"PeriodeEnCours"_s, u"PeriodeN"_s, u"PeriodeNM1"_s})
            c.Champs.push_back(t.FieldByName(n));
        // insert may move the vector's storage, so the iterator it returns replaces the former
        // one.
        champs = FChampsIdentite.insert(FChampsIdentite.end(), std::move(c));
    }
    // Champs holds the 9 source fields, then the 9 report fields, then the 4 extra ones. From
    // table, the indexes 0 to 8 are the identity, 9 is CttId, and 10 to 12 are the period texts.
    TField *const *source = champs->Champs.data();
    TField *const *table = source + NbIdentite;
    for (std::size_t i = 0; i < NbEntiers; ++i)
        table[i]->SetAsInteger(source[i]->AsInteger());
    // With 2 integers among 9 entries, i runs from 2 to 7; entry 8, the service, is written apart
    // below.
    for (std::size_t i = NbEntiers; i + 1 < NbIdentite; ++i)
        table[i]->SetAsString(source[i]->AsString());
    TField *service = source[NbIdentite - 1];
    // A contract without service gets 0, so that a sort by service puts such contracts together.
    table[NbIdentite - 1]->SetAsInteger(service->IsNull() ? 0 : service->AsInteger());
    table[NbIdentite]->SetAsInteger(CttId);
    table[NbIdentite + 1]->SetAsString(PeriodeEnCours);
    table[NbIdentite + 2]->SetAsString(PeriodeN);
    table[NbIdentite + 3]->SetAsString(PeriodeNM1);
}

// Merges the lines of one establishment into its contracts and posts the rows. ChargerLignes and
// ChargerContrats must have run for that establishment, and both datasets are left at their end.
void TEditionCpBase::AjouterContrats(const QString &PeriodeEnCours, const QString &PeriodeN,
                                     const QString &PeriodeNM1)
{
    TDataSet &t = *FParent->GetKbmMemTable();
    TDataSet &l = *FkbmLigneBulletin;
    TField *cttLigne = l.FieldByName(u"CTT_ID"_s);
    TField *rubrique = l.FieldByName(u"RUB_ID"_s);
    TField *cttContrat = FKbmCtt->FieldByName(u"CTT_ID"_s);
    // What makes two lines identical besides their contract and rubrique: their dates and amounts.
    std::vector<TField *> contenu{l.FieldByName(u"BUL_DATE_DEB"_s), l.FieldByName(u"BUL_DATE_FIN"_s)};
    // With the two amounts of the leave report, contenu has four fields: the two dates, then
    // LB_R_MT_1 and LB_R_MT_2.
    for (const QString &c : ColonnesLignes().split(u','))
        contenu.push_back(l.FieldByName(c.trimmed()));
    // The contents of the contract's lines of the current rubrique met so far, one line after the
    // other: a contract has few lines of a rubrique in a month, so that comparing with each costs less
    // than making a key of every line.
    const std::size_t largeur = contenu.size();
    // vues is flat: each run of largeur values is one line, so three different lines of four
    // fields take 12 entries. ligne is sized once and overwritten for each line read.
    std::vector<QVariant> vues, ligne(largeur);
    int rubriqueLue = 0;
    const bool identiteLignes = IdentiteDesLignes();
    FChampsIdentite.clear();
    // Both are ordered by contract: one walk of the lines serves every contract, those of contracts
    // left out by the filters skipped.
    l.First();
    for (FKbmCtt->First(); !FKbmCtt->Eof(); FKbmCtt->Next()) {
        const int ctt = cttContrat->AsInteger();
        bool ajoute = false;
        // Called for each contract, even one that ends up without a row, whereas FinContrat
        // follows only when there is a row to post. A report must therefore reset its figures here
        // and not count on FinContrat to do it.
        DebutContrat();
        // If the filters keep contracts 12 and 15 and there are lines for 12, 13 and 15, the lines
        // of 13 are passed here when the walk reaches 15.
        while (!l.Eof() && cttLigne->AsInteger() < ctt)
            l.Next();
        // With the identity on the lines, l is only a source to be read once a line of this
        // contract is current. Otherwise a null from IdentiteContrat means no row for this
        // contract, and its lines are skipped by the loop above at the next contract.
        TDataSet *identite = identiteLignes ? &l : IdentiteContrat(ctt);
        if (!identite)
            continue;
        // Needed besides the clearing on a change of rubrique: rubriqueLue outlives the contract,
        // so when one contract ends on the rubrique the next one starts with, only this keeps the
        // lines of two contracts from being compared.
        vues.clear();
        for (; !l.Eof() && cttLigne->AsInteger() == ctt; l.Next()) {
            // Identical lines of the contract's payslips of the month count once, at the first of them.
            const int rub = rubrique->AsInteger();
            // The lines come in rubrique order, so once the rubrique changes, the contents kept
            // for the former one can no longer match.
            if (rub != rubriqueLue) {
                vues.clear();
                rubriqueLue = rub;
            }
            for (std::size_t i = 0; i < largeur; ++i)
                ligne[i] = contenu[i]->Value();
            bool deja = false;
            // Moves by whole lines. The size of vues is a multiple of largeur, so v lands exactly
            // on the end.
            for (auto v = vues.cbegin(); v != vues.cend() && !deja; v += std::ptrdiff_t(largeur))
                deja = std::equal(ligne.cbegin(), ligne.cend(), v, MemeValeur);
            if (deja)
                continue;
            vues.insert(vues.end(), ligne.cbegin(), ligne.cend());
            // The contract's first line makes its row (the same identity on each of its lines), the
            // next ones complete it; the row is posted after its last line.
            if (!ajoute) {
                t.Append();
                EcrireIdentite(*identite, ctt, PeriodeEnCours, PeriodeN, PeriodeNM1);
                ajoute = true;
            }
            EcrireLigne(rub, l, t);
        }
        // A contract without lines can still have a row, with its identity and no amounts. When
        // identities come from the lines there is none to read, so IdentiteContrat is asked now; a
        // null leaves the contract out.
        if (!ajoute)
            if (TDataSet *sansLigne = identiteLignes ? IdentiteContrat(ctt) : identite) {
                t.Append();
                EcrireIdentite(*sansLigne, ctt, PeriodeEnCours, PeriodeN, PeriodeNM1);
                ajoute = true;
            }
        if (ajoute) {
            // Runs before Post, while the row is still being written, so that a report can add
            // values worked out from all the contract's lines.
            FinContrat(ctt);
            t.Post();
        }
    }
}

// Works out which establishments with payslips in the closing month have no row, and why. It reads
// the rows that are left, so it has to run after the N-1 filter of Charger.
void TEditionCpBase::NoterNonImprimes(TSuivi &Suivi)
{
    TParamsEditionCp &p = *FParent->ParamsCp();
    TDataSet &t = *FParent->GetKbmMemTable();
    QSet<int> imprimes;
    TField *etabId = t.FieldByName(u"EtabId"_s);
    for (t.First(); !t.Eof(); t.Next())
        imprimes.insert(etabId->AsInteger());
    // Every establishment of the dossier whose contracts have a payslip in the closing month, chosen
    // or not: the one-establishment reports the dashboard starts leave the others out.
    auto q = RequeteDocuments::Ouvrir(
        p.BaseDossier(),
        u"SELECT DISTINCT ETABLISSEMENT.ETAB_ID, ETABLISSEMENT.ETAB_MATRICULE, ETABLISSEMENT.ETAB_LIBELLE, "
        "CONTRAT.CTT_ID FROM (ETABLISSEMENT INNER JOIN CONTRAT ON ETABLISSEMENT.ETAB_ID = CONTRAT.ETAB_ID) "
        "INNER JOIN BULLETIN ON CONTRAT.CTT_ID = BULLETIN.CTT_ID WHERE BUL_DATE_DEB LIKE :MOIS ORDER BY "
        "ETABLISSEMENT.ETAB_ID, CONTRAT.CTT_ID"_s,
        {{u"MOIS"_s, FMoisCloture + u"%"_s}});
    const bool choix = p.Etabs().PossedeFiltre();
    const QString mois = NomMoisCloture();
    QList<TEtabNonImprime> omis;
    TField *id = q->FieldByName(u"ETAB_ID"_s);
    TField *ctt = q->FieldByName(u"CTT_ID"_s);
    // No step in the loop header: the inner loop moves past all the contracts of one
    // establishment, which the query returns side by side.
    for (q->First(); !q->Eof();) {
        const int etab = id->AsInteger();
        // Read before the inner loop, which leaves the query on the next establishment or at its
        // end.
        const TEtabNonImprime e{q->FieldByName(u"ETAB_MATRICULE"_s)->AsString().trimmed(),
                                q->FieldByName(u"ETAB_LIBELLE"_s)->AsString().trimmed(), QString()};
        bool retenu = false;
        // Goes on after a kept contract is found, since the remaining rows of the establishment
        // have to be passed anyway.
        for (; !q->Eof() && id->AsInteger() == etab; q->Next())
            retenu = retenu || Suivi.Contrats.contains(ctt->AsInteger());
        // Noted before the printed establishments are skipped, so that it tells whether any chosen
        // establishment had payslips, printed or not.
        if (Suivi.Choisis.contains(etab))
            Suivi.ChoisisAvecBulletins = true;
        if (imprimes.contains(etab))
            continue;
        QString raison;
        // The order of the tests matters: the contracts of an establishment that was not chosen
        // were never loaded, so without this first test it would be reported as having no employee
        // in the chosen categories. The third case had rows before the N-1 filter and lost all of
        // them to it.
        if (choix && !Suivi.Choisis.contains(etab))
            raison = u"non sélectionné dans les filtres de l'édition"_s;
        else if (!retenu)
            raison = u"aucun salarié des catégories ou services choisis"_s;
        else if (Suivi.AvecLignes.contains(etab))
            raison = u"aucun jour de congés acquis ou pris sur la période N-1"_s;
        else
            raison = u"aucun compteur de congés payés sur les bulletins de %1"_s.arg(mois);
        omis.append({e.Matricule, e.Libelle, raison});
    }
    Suivi.Mois = mois;
    QStringList manques;
    if (!FJoursSansCout.isEmpty())
        manques << u"%1 contrat(s) sans coût journalier de congés (rubriques 9006 à 9008) sur les bulletins "
                   "de %2 : leurs jours sont valorisés à 0,00."_s.arg(FJoursSansCout.size())
                       .arg(mois);
    FParent->NoterNonImprimes(omis, manques, AVerifier());
}

QString TEditionCpBase::NomMoisCloture() const
{
    // "202405" gives the name of month 5 in lower case, then " 2024".
    return TUtilsEditionsCP::NomMois(FMoisCloture.mid(4, 2).toInt()).toLower() + u" "_s +
           FMoisCloture.left(4);
}

void TEditionCpBase::VerifierCoutJours(TDataSet &Table, Currency Acquis, Currency Pris, Currency Cout)
{
    // Days without a cost are noted under their contract; a contract with neither acquired nor
    // taken days needs no cost. The row must already hold CttId, which EcrireIdentite writes.
    if (Cout == Currency() && (Acquis != Currency() || Pris != Currency()))
        NoterJoursSansCout(Table.FieldByName(u"CttId"_s)->AsInteger());
}

QString TEditionCpBase::RienAImprimer(const TSuivi &Suivi) const
{
    QStringList causes;
    if (!Suivi.ChoisisAvecBulletins)
        causes << u"aucun bulletin de salaire de %1 dans les établissements choisis"_s.arg(Suivi.Mois);
    QStringList omis;
    // simplified() removes the double spaces an empty number or name would leave in the message.
    for (const TEtabNonImprime &e : FParent->NonImprimes())
        omis << u"%1 %2 (%3)"_s.arg(e.Matricule, e.Libelle, e.Raison).simplified();
    if (!omis.isEmpty())
        causes << u"établissements non imprimés : "_s + omis.join(u", "_s);
    return causes.join(u" ; "_s) + u"."_s;
}

void TEditionCpBase::Charger()
{
    DefinirStructure();
    TParamsEditionCp &p = *FParent->ParamsCp();
    const TPeriodeRefCP ref = TUtilsEditionsCP::RecupererPeriodeRefCP(p.PeriodeDeb(), p.PeriodeFin());
    QString enCours, n, nm1;
    TUtilsEditionsCP::ConstruireTexteDetailEdition(ref, enCours, n, nm1);
    // The month is padded to two digits: year 2024 and month 5 give "202405". Without the padding,
    // "20245" would match no date of May, and NomMoisCloture would cut the text in the wrong
    // place.
    FMoisCloture = u"%1%2"_s.arg(ref.MillesimeFinEnCours).arg(ref.PeriodeFinEnCours, 2, 10, QLatin1Char('0'));
    const QString &mois = FMoisCloture;
    ChargerEtablissements();
    // The ids are copied first, so that the loading loop does not depend on where FKbmEtab's
    // cursor stands.
    QList<int> etabs;
    for (FKbmEtab->First(); !FKbmEtab->Eof(); FKbmEtab->Next())
        etabs << FKbmEtab->FieldByName(u"ETAB_ID"_s)->AsInteger();
    TDataSet &t = *FParent->GetKbmMemTable();
    // What the loading saw, to say why an establishment with payslips prints nothing: the contracts
    // the category and service filters kept, and the establishments that had rows before the N-1
    // filter.
    TSuivi suivi;
    for (int etab : etabs) {
        // Noted before the loading, so an establishment whose contracts are all filtered out still
        // counts as chosen. Without an establishment filter, each one of the base is in this set.
        suivi.Choisis.insert(etab);
        ChargerLignes(etab, mois);
        ChargerContrats(etab);
        if (FKbmCtt->IsEmpty())
            continue;
        TField *ctt = FKbmCtt->FieldByName(u"CTT_ID"_s);
        for (FKbmCtt->First(); !FKbmCtt->Eof(); FKbmCtt->Next())
            suivi.Contrats.insert(ctt->AsInteger());
        DebutEtablissement(etab);
        // Comparing the row counts before and after shows whether this establishment added any row
        // to the table they all share.
        const int avant = t.RecordCount();
        AjouterContrats(enCours, n, nm1);
        if (t.RecordCount() > avant)
            suivi.AvecLignes.insert(etab);
    }
    if (p.PeriodeCp() == teCmNM1) {
        t.First();
        while (!t.Eof()) {
            // The days are tested and not the balance: 5 acquired and 5 taken in N-1 keep the row,
            // although its balance is 0.
            if (Cur(t, u"CpNM1Acquis"_s) == Currency() && Cur(t, u"CpNM1Pris"_s) == Currency())
                t.Delete();
            else
                t.Next();
        }
    }
    // Comes before the test for an empty table, because the message of RienAImprimer is built from
    // what is noted here.
    NoterNonImprimes(suivi);
    if (t.IsEmpty())
        throw ERienAImprimerException(RienAImprimer(suivi));
    // ":D" reverses the first key only, so the establishments within a category or service stay in
    // ascending order. Any other criterion sorts by establishment, ascending, whatever the order
    // chosen.
    QString tri;
    const bool decroissant = p.OrdreTri() == TParamsEditionGen::otDecroissant;
    switch (p.CritereTri()) {
    case TParamsEditionGen::ctCategorie:
        tri = decroissant ? u"CttCategorie:D;EtabMatricule"_s : u"CttCategorie;EtabMatricule"_s;
        break;
    case TParamsEditionGen::ctService:
        tri = decroissant ? u"CttService:D;EtabMatricule"_s : u"CttService;EtabMatricule"_s;
        break;
    case TParamsEditionGen::ctEtab:
        tri = decroissant ? u"EtabMatricule:D"_s : u"EtabMatricule"_s;
        break;
    default:
        tri = u"EtabMatricule"_s;
        break;
    }
    // A descending sort by category gives "CttCategorie:D;EtabMatricule;SalMatricule;CttId". CttId
    // comes last to put several contracts of one employee in a fixed order.
    t.SortOn(tri + u";SalMatricule;CttId"_s);
    t.First();
}

// --- what the forms share

namespace EditionsCp {

QString Texte(TDataSet *Table, const QString &Champ)
{
    TField *f = Table ? Table->FindField(Champ) : nullptr;
    return f ? f->AsString() : QString();
}

QString Nombre(Currency Valeur, TQELTypeChamp Format)
{
    return QELFormater::Nombre(Valeur.ToDouble(), Format);
}

// Hides a band by giving it no height and switching off its elements. Both are set again in either
// case, since the same band serves for each record and may have been hidden for the former one.
void Afficher(TBandeEtat &Bande, bool Visible, double Hauteur)
{
    Bande.Hauteur = Visible ? Hauteur : 0;
    for (const auto &e : Bande.Elements())
        e->Actif = Visible;
}

// Lays out the page header the forms share and returns its labels whose text is known only later:
// AppliquerMode fills Millesime and NomDossier, the form fills Suite page by page. TEntete holds
// pointers to elements of the band, so it is of use only while these exist.
TEntete AjouterEntete(TEtatBandes &Etat, TDataSet *Table, double Hauteur)
{
    const double l = Etat.LargeurImprimable();
    TBandeEtat &entete = Etat.EnteteDePage();
    entete.Hauteur = Hauteur;
    TEntete r;
    entete.Ajouter(TElementEtat::TitreEtat, 0, 0, l, Police(13), Qt::AlignHCenter).Couleur = Orange;
    r.Millesime = &entete.AjouterLibelle(QString(), 0, 7, l, Police(10), Qt::AlignHCenter);
    r.Millesime->Couleur = Bleu;
    r.NomDossier = &entete.AjouterLibelle(QString(), 0, 13, 150, Police(9));
    r.NomDossier->Couleur = Bleu;
    entete.AjouterLibelle(u"Etablissement :"_s, 0, 19, 25, Police(9, true)).Couleur = Bleu;
    entete
        .AjouterExpression(
            [Table] { return Texte(Table, u"EtabMatricule"_s) + u" "_s + Texte(Table, u"EtabLibelle"_s); },
            26, 19, 120, Police(9, true))
        .Couleur = Bleu;
    r.Suite = &entete.AjouterLibelle(QString(), 150, 19, 30, Police(9));
    r.Suite->Couleur = Bleu;
    entete.AjouterTrait(0, 25.5, l, FondEntete, 6);
    return r;
}

TPeriodeCp AppliquerMode(TFormQRBaseCP &Form, TEtatBandes &Etat, const QString (&Titres)[3],
                         const TEntete &Entete, TElementEtat *NomCabinet)
{
    TParamsEditionCp *p = Form.ParamsCp();
    // mode is also the index into Titres, whose three entries must follow the order of TPeriodeCp.
    // A value outside the known modes, or a form without parameters, falls back to teCmSolde and
    // so never reads past the titles.
    const TPeriodeCp mode = p && p->PeriodeCp() >= teCmSolde && p->PeriodeCp() <= teCmNM1
                                ? TPeriodeCp(p->PeriodeCp())
                                : teCmSolde;
    TDataSet *t = Form.GetKbmMemTable();
    // The month is taken from the first record; any row would do, since Charger writes the same
    // period texts in each one.
    t->First();
    Etat.Titre = Titres[mode];
    Entete.Millesime->Texte =
        u"Mois de "_s + Texte(t, mode == teCmNM1 ? u"PeriodeNM1"_s : u"PeriodeEnCours"_s);
    if (p) {
        NomCabinet->Texte = p->Infos().Cabinet.RaisonSociale;
        Entete.NomDossier->Texte = p->Infos().Dossier.Code + u" - "_s + p->Infos().Dossier.RaisonSociale;
    }
    return mode;
}

} // namespace EditionsCp

// --- form

namespace {

using EditionsCp::Afficher;

// Days with their two decimals, whole ones too: a column mixing "25" and "22,88" reads badly, and the
// valued report beside it prints its days the same way.
QString Nombre(Currency V)
{
    return EditionsCp::Nombre(V, atcMonnetaire);
}

// The number columns are 15 wide and start 18 apart: Acquis ends at 138 + 15 = 153 and Pris starts
// at 156, which leaves 3 between them.
constexpr double XCode = 1, XNom = 17, XPeriode = 56, XPrenom = 107, XAcquis = 138, XPris = 156, XSolde = 174;
constexpr double LargeurNombre = 15;

} // namespace

TFormEditionCP::TFormEditionCP()
{
    Construire();
}

void TFormEditionCP::Charger()
{
    // The loader lives only for this call: the rows it leaves in the form's table are what the
    // bands print. Its ERienAImprimerException goes on to the caller.
    TEditionCongesPayes edition(this);
    edition.Charger();
}

// Copies the current record's amounts into the members that the employee's header and footer work
// from. They keep the values of the last record read, so it has to run once for each employee
// printed.
void TFormEditionCP::LireMontants()
{
    TDataSet &t = *GetKbmMemTable();
    CPAcquis_EnCours = Cur(t, u"CpEnCoursAcquis"_s);
    CpPris_EnCours = Cur(t, u"CpEnCoursPris"_s);
    CPSolde_EnCours = Cur(t, u"CpEnCoursSolde"_s);
    CPAcquis_N = Cur(t, u"CpNAcquis"_s);
    CpPris_N = Cur(t, u"CpNPris"_s);
    CPSolde_N = Cur(t, u"CpNSolde"_s);
    CPAcquis_NM1 = Cur(t, u"CpNM1Acquis"_s);
    CpPris_NM1 = Cur(t, u"CpNM1Pris"_s);
    CPSolde_NM1 = Cur(t, u"CpNM1Solde"_s);
}

void TFormEditionCP::QuickRepBeforePrint(bool &PrintReport)
{
    TFormQRBaseCP::QuickRepBeforePrint(PrintReport);
    // Otherwise a second printing that starts with the establishment the former one ended on would
    // mark its first page "(Suite)".
    FIdEtab.clear();
    static const QString titres[3] = {u"Edition du solde de jours de congés payés"_s,
                                      u"Edition détaillée des jours de congés payés"_s,
                                      u"Edition des jours de congés payés sur N-1"_s};
    FPeriodeCp = EditionsCp::AppliquerMode(*this, FEtat, titres, FEntete, FNomCabinet);
    const bool detail = FPeriodeCp == teCmDetail;
    // Each setting has a value for both cases, because the layout is built once and the same form
    // can print again in another mode.
    FPiedActivite->Couleur = detail ? FondEntete : QColor();
    FPiedActivite->TraitHaut = detail ? Filet : QColor();
    FPiedActivite->TraitBas = detail ? Filet : QColor();
    FEtat.EnteteDePage().TraitBas = detail ? QColor() : Filet;
    FSeparateur->Hauteur = detail ? 2 : 0;
    // The employee's header prints in the detailed mode only, repeated on a new page as well.
    FEnteteActivite->Actif = detail;
    FGroupeEtab->Pied.TraitHaut = detail ? QColor() : Filet;
    FTitrePeriode->Texte = detail ? u"Période"_s : QString();
    for (TElementEtat *e : FStylesPied) {
        e->Couleur = detail ? Bleu : Qt::black;
        e->Police.setBold(detail);
    }
}

void TFormEditionCP::Construire()
{
    TEtatBandes &e = FEtat;
    // The bands' functions keep this pointer and use it when printing, so the form must keep the
    // same table object from its construction on.
    TDataSet *table = GetKbmMemTable();
    const auto texte = [table](const QString &Champ) { return EditionsCp::Texte(table, Champ); };
    const QFont corps = Police(8);
    const QFont gras = Police(8, true);

    // Page header.
    FEntete = EditionsCp::AjouterEntete(e, table, 34);
    TBandeEtat &entete = e.EnteteDePage();
    const auto titre = [&](const QString &Texte, double X, double Largeur,
                           Qt::Alignment A) -> TElementEtat & {
        TElementEtat &t = entete.AjouterLibelle(Texte, X, 26.5, Largeur, gras, A);
        t.Couleur = Bleu;
        return t;
    };
    titre(u"Code"_s, XCode, 15, Qt::AlignLeft);
    titre(u"Nom"_s, XNom, 38, Qt::AlignLeft);
    FTitrePeriode = &titre(QString(), XPeriode, 50, Qt::AlignLeft);
    titre(u"Prénom"_s, XPrenom, 30, Qt::AlignLeft);
    titre(u"Acquis"_s, XAcquis, LargeurNombre, Qt::AlignRight);
    titre(u"Pris"_s, XPris, LargeurNombre, Qt::AlignRight);
    titre(u"Solde"_s, XSolde, LargeurNombre, Qt::AlignRight);
    // A page that starts in the same establishment as the page before is marked: pages of
    // establishments 4, 4 and 7 show nothing, "(Suite)" and nothing.
    entete.AvantImpression = [this, texte](TBandeEtat &, bool &) {
        const QString etab = texte(u"EtabId"_s);
        FEntete.Suite->Texte = !FIdEtab.isEmpty() && etab == FIdEtab ? u"(Suite)"_s : QString();
        FIdEtab = etab;
    };

    // Establishment: a new page each; an empty footer drawing a rule.
    FGroupeEtab = &e.AjouterGroupe(u"QRGroupEtablissement"_s, u"EtabId"_s);
    FGroupeEtab->NouvellePage = true;
    FGroupeEtab->RepeterEntete = true;
    FGroupeEtab->Entete.Hauteur = 0;
    FGroupeEtab->Pied.Hauteur = 2;

    // Employee: one group per employee and contract (the pair, not their sum, which two rows can share).
    TGroupeEtat &activite = e.AjouterGroupe(u"QRGroupActivite"_s, QStringList{u"SalId"_s, u"CttId"_s});
    activite.RepeterEntete = true;
    TBandeEtat &enteteSal = activite.Entete;
    FEnteteActivite = &enteteSal;
    enteteSal.Hauteur = 5;
    enteteSal.AjouterDonnee(u"SalMatricule"_s, XCode, 0.8, 15, gras).Couleur = Bleu;
    enteteSal.AjouterDonnee(u"SalNom"_s, XNom, 0.8, 38, gras).Couleur = Bleu;
    enteteSal.AjouterDonnee(u"SalPrenom"_s, XPrenom, 0.8, 30, gras).Couleur = Bleu;
    enteteSal.AvantImpression = [this](TBandeEtat &, bool &Imprimer) {
        // Read before deciding whether to print, because in the detailed mode the footer uses
        // these amounts without reading them again.
        LireMontants();
        const Currency zero;
        // The balances need no test: with nothing acquired and nothing taken, each of them is
        // zero.
        Imprimer = FPeriodeCp == teCmDetail &&
                   (CPAcquis_EnCours != zero || CpPris_EnCours != zero || CPAcquis_N != zero ||
                    CpPris_N != zero || CPAcquis_NM1 != zero || CpPris_NM1 != zero);
    };

    // Detail: one line per reference period with days, in the detailed mode only.
    const auto ligne = [this, texte, corps](TBandeEtat &Bande, const QString &Periode, const QString &Acquis,
                                            const QString &Pris, const QString &Solde) {
        Bande.AjouterExpression([texte, Periode] { return texte(Periode); }, XPeriode, 0.5, 80, corps)
            .Couleur = Corps;
        TDataSet *table = GetKbmMemTable();
        // Returns a function that holds its own copy of the field name, as it is called at
        // printing time, long after Construire has returned.
        const auto nombre = [table](const QString &Champ) {
            return [table, Champ] { return Nombre(Cur(*table, Champ)); };
        };
        Bande.AjouterExpression(nombre(Acquis), XAcquis, 0.5, LargeurNombre, corps, Qt::AlignRight).Couleur =
            Corps;
        Bande.AjouterExpression(nombre(Pris), XPris, 0.5, LargeurNombre, corps, Qt::AlignRight).Couleur =
            Corps;
        Bande.AjouterExpression(nombre(Solde), XSolde, 0.5, LargeurNombre, corps, Qt::AlignRight).Couleur =
            Corps;
        // A period without days takes no room on the page. The test is on the days, so 5 acquired
        // and 5 taken still print, with a balance of 0.
        Bande.AvantImpression = [this, Acquis, Pris](TBandeEtat &B, bool &) {
            TDataSet &t = *GetKbmMemTable();
            Afficher(B,
                     FPeriodeCp == teCmDetail && (Cur(t, Acquis) != Currency() || Cur(t, Pris) != Currency()),
                     4.5);
        };
    };
    // Each record prints up to three lines, chained as children of the detail band: the current
    // period, then N, then N-1.
    TBandeEtat &enCours = e.Detail();
    ligne(enCours, u"PeriodeEnCours"_s, u"CpEnCoursAcquis"_s, u"CpEnCoursPris"_s, u"CpEnCoursSolde"_s);
    TBandeEtat &n = enCours.Enfant();
    ligne(n, u"PeriodeN"_s, u"CpNAcquis"_s, u"CpNPris"_s, u"CpNSolde"_s);
    TBandeEtat &nm1 = n.Enfant();
    ligne(nm1, u"PeriodeNM1"_s, u"CpNM1Acquis"_s, u"CpNM1Pris"_s, u"CpNM1Solde"_s);

    // Employee footer: the employee's line (balance and N-1 modes) or the total (detailed mode).
    FPiedActivite = &activite.Pied;
    FPiedActivite->Hauteur = 5;
    FTotal = &FPiedActivite->AjouterLibelle(QString(), XPeriode, 0.8, 30, gras);
    const auto identite = [this, texte, gras](const QString &Champ, double X, double Largeur) {
        // In the detailed mode the employee's header already shows the name, so these texts are
        // empty there and "Total" stands in the footer.
        TElementEtat &el = FPiedActivite->AjouterExpression(
            [this, texte, Champ] { return FPeriodeCp == teCmDetail ? QString() : texte(Champ); }, X, 0.8,
            Largeur, gras);
        FStylesPied.push_back(&el);
    };
    identite(u"SalMatricule"_s, XCode, 15);
    identite(u"SalNom"_s, XNom, 38);
    identite(u"SalPrenom"_s, XPrenom, 30);
    FStylesPied.push_back(FTotal);
    // Takes the address of a member and reads it when the footer prints, after AvantImpression
    // below has set it; the form must therefore stay at the same address.
    const auto global = [this, gras](const Currency *Valeur, double X) {
        TElementEtat &el = FPiedActivite->AjouterExpression([Valeur] { return Nombre(*Valeur); }, X, 0.8,
                                                            LargeurNombre, gras, Qt::AlignRight);
        FStylesPied.push_back(&el);
    };
    global(&CPAcquis_Global, XAcquis);
    global(&CpPris_Global, XPris);
    global(&CPSolde_Global, XSolde);
    FPiedActivite->AvantImpression = [this](TBandeEtat &, bool &Imprimer) {
        // Without the employee's header (balance and N-1 modes), the footer reads the amounts.
        if (FPeriodeCp != teCmDetail)
            LireMontants();
        FTotal->Texte = FPeriodeCp == teCmDetail ? u"Total "_s : QString();
        if (FPeriodeCp == teCmNM1) {
            // In N-1 mode the line shows that period alone, and a negative balance keeps it from
            // printing while a zero one does not.
            CPAcquis_Global = CPAcquis_NM1;
            CpPris_Global = CpPris_NM1;
            CPSolde_Global = CPSolde_NM1;
            Imprimer = CPSolde_Global >= Currency();
        } else {
            // The three periods are added column by column: 10, 25 and 3 acquired with 0, 12 and 3
            // taken give 38, 15 and a balance of 10 + 13 + 0 = 23.
            CPAcquis_Global = CPAcquis_EnCours + CPAcquis_N + CPAcquis_NM1;
            CpPris_Global = CpPris_EnCours + CpPris_N + CpPris_NM1;
            CPSolde_Global = CPSolde_EnCours + CPSolde_N + CPSolde_NM1;
            Imprimer = CPSolde_Global + CPAcquis_EnCours != Currency();
        }
    };
    FSeparateur = &FPiedActivite->Enfant();
    // Closed until QuickRepBeforePrint opens it in the detailed mode, to space out the employees'
    // blocks.
    FSeparateur->Hauteur = 0;

    // The label stays empty here; AppliquerMode writes the name into it before each printing.
    FNomCabinet = &AjouterPiedDePage(e, 0, 8);
}
