/*
 * Reads payslip lines over a range of months for a contract, an employee or an establishment,
 * either into a memory table or row by row through a callback. The public readers only build a
 * selection and its values; Creer makes the empty table and copies the rows into it, and every
 * read ends in Lire, which writes the SQL, binds the dates and filters the rubriques. The grouping
 * decides which columns the query returns, so the table's remaining columns stay empty or at their
 * default.
 */
#include "documents/FichierBulletin.h"

#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "dal/QELQuery.h"
#include "documents/InfosVariable.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

using namespace Qt::StringLiterals;

namespace {

// Both sources use the aliases B, LB and C, so the same selections and key lists work with either.
// Columns present in several tables, such as CTT_ID, need the alias.
const QString Source =
    u"(BULLETIN B INNER JOIN LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID"_s;
// An establishment's lines of a period: the server walks the payslips in their key's order and reads each
// one's lines from the lines' index (IX_LB_BUL: rubrique and amounts 1 to 7), so that it reads that index
// in its order, pages read ahead, rather than every line's row contract after contract, a page at a time
// (the first report after the server's start read them all from disk, 3x its second run).
const QString SourceEtablissement =
    u"BULLETIN B STRAIGHT_JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID STRAIGHT_JOIN "
    "LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID"_s;
// A payslip counts only when it lies wholly inside the period: with bounds 20240201 and 20240229,
// one running from 20240115 to 20240215 is left out. The dates are yyyyMMdd text, so comparing
// them as text follows the calendar.
const QString Periode = u"(BUL_DATE_DEB >= :DATE_DEBUT) AND (BUL_DATE_FIN <= :DATE_FIN)"_s;

// The amounts LB_R_MT_1 to LB_R_MT_<Nombre>, or their sums.
QString Montants(bool Sommes, int Nombre = 10)
{
    // Each sum keeps its column's name, as in "SUM(LB_R_MT_1) as LB_R_MT_1", so readers find the
    // amounts under the same names whether the lines are grouped or not.
    QStringList m;
    for (int i = 1; i <= Nombre; ++i)
        m << (Sommes ? u"SUM(LB_R_MT_%1) as LB_R_MT_%1"_s.arg(i) : u"LB_R_MT_%1"_s.arg(i));
    return m.join(u", "_s);
}

} // namespace

// Nothing is read here: FBaseDossier is queried at each read, and FBaseCPaieQel serves only from
// the first read that filters on printable rubriques.
TFichierBulletin::TFichierBulletin(TQELDataBase *BaseDossier, TQELDataBase *BaseCPaieQel)
    : FBaseDossier(BaseDossier)
    , FBaseCPaieQel(BaseCPaieQel)
{}

TFichierBulletin::~TFichierBulletin() = default;

// One layout serves every grouping; Creer fills the columns whose names the query also returns.
std::unique_ptr<TDataSet> TFichierBulletin::CreerTableVide()
{
    auto t = std::make_unique<TDataSet>();
    auto &d = t->FieldDefs();
    d.Add(u"CTT_ID"_s, ftInteger);
    d.Add(u"BUL_DATE_DEB"_s, ftString, 8);
    d.Add(u"BUL_DATE_FIN"_s, ftString, 8);
    d.Add(u"BUL_PERIODE_REGUL"_s, ftString, 6);
    d.Add(u"BUL_DATE_REGL"_s, ftString, 8);
    d.Add(u"BUL_B_MIGRATION"_s, ftBoolean);
    d.Add(u"RUB_ID"_s, ftInteger);
    d.Add(u"LB_LIBELLE"_s, ftString, 100);
    d.Add(u"LB_MEMO_LIB"_s, ftMemo);
    d.Add(u"LB_B_CRDS"_s, ftBoolean);
    d.Add(u"LB_B_FORF_SOC"_s, ftBoolean);
    d.Add(u"LB_I_CODE_CLARIFIE"_s, ftInteger);
    d.Add(u"ETAB_ID"_s, ftInteger);
    for (int i = 1; i <= 10; ++i)
        d.Add(u"LB_R_MT_%1"_s.arg(i), ftFloat);
    d.Add(u"SAL_ID"_s, ftInteger);
    d.Add(u"AFF_ID"_s, ftInteger);
    d.Add(u"LB_DATE_VERS_ORIGINE"_s, ftString, 8);
    d.Add(u"LB_DATE_RAT_DEB"_s, ftString, 8);
    d.Add(u"LB_DATE_RAT_FIN"_s, ftString, 8);
    d.Add(u"LB_B_CALCUL_PERIODE_PREC"_s, ftBoolean);
    d.Add(u"LB_I_TABLE_LIEE"_s, ftInteger);
    d.Add(u"LB_I_ID_TABLE_LIEE"_s, ftInteger);
    t->Open();
    // These columns read 0 when the query does not return them or returns null. Grouped by
    // establishment, for instance, a row has CTT_ID 0 and SAL_ID 0.
    for (const QString &f : {u"CTT_ID"_s, u"LB_I_CODE_CLARIFIE"_s, u"ETAB_ID"_s, u"SAL_ID"_s, u"AFF_ID"_s,
                             u"LB_I_TABLE_LIEE"_s, u"LB_I_ID_TABLE_LIEE"_s})
        t->FieldByName(f)->SetDefaultExpression(u"0"_s);
    // One row per contract, period, regularisation period and rubrique. Grouped rows still differ
    // by what remains of the key: by establishment, RUB_ID alone tells them apart.
    t->AddIndex(u"PrimaryKey"_s, u"CTT_ID;BUL_DATE_DEB;BUL_DATE_FIN;BUL_PERIODE_REGUL;RUB_ID"_s,
                {ixPrimary, ixUnique});
    t->AddIndex(u"RUB_ID"_s, u"RUB_ID"_s);
    // Makes the key the current order, so callers walk the rows by contract, then period, then
    // rubrique.
    t->SetIndexName(u"PrimaryKey"_s);
    return t;
}

std::unique_ptr<TDataSet> TFichierBulletin::CreerKbmContrat(int ContratId, int AnneeDebut, int MoisDebut,
                                                            int AnneeFin, int MoisFin, bool RubImprimer,
                                                            TRegroupementLigne Regroupement)
{
    // The selection names :DATE_DEBUT and :DATE_FIN without giving their values; Lire adds them
    // from the years and months. The other readers rely on this too.
    return Creer(u"(C.CTT_ID = :CTT_ID) AND "_s + Periode, {{u"CTT_ID"_s, ContratId}}, AnneeDebut, MoisDebut,
                 AnneeFin, MoisFin, RubImprimer, Regroupement);
}

std::unique_ptr<TDataSet> TFichierBulletin::CreerKbmEtablissement(int EtabId, int AnneeDebut, int MoisDebut,
                                                                  int AnneeFin, int MoisFin, bool RubImprimer,
                                                                  TRegroupementLigne Regroupement)
{
    return CreerKbmEtablissementAvecClauseWhere(EtabId, AnneeDebut, MoisDebut, AnneeFin, MoisFin, RubImprimer,
                                                QString(), Regroupement);
}

std::unique_ptr<TDataSet> TFichierBulletin::CreerKbmEtablissementAvecClauseWhere(
    int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin, int MoisFin, bool RubImprimer,
    const QString &ClauseWhere, TRegroupementLigne Regroupement,
    const RequeteDocuments::TValeurs &ValeursClause)
{
    QString selection = u"(C.ETAB_ID = :ETAB_ID) AND "_s + Periode;
    // The parentheses keep an OR inside the clause from escaping the establishment and period
    // conditions: "X OR Y" becomes "... AND (X OR Y)". The clause goes in as SQL text and its
    // values as parameters, under names other than ETAB_ID, DATE_DEBUT and DATE_FIN, which are
    // already taken.
    if (!ClauseWhere.isEmpty())
        selection += u" AND (%1)"_s.arg(ClauseWhere);
    RequeteDocuments::TValeurs valeurs{{u"ETAB_ID"_s, EtabId}};
    valeurs += ValeursClause;
    return Creer(selection, valeurs, AnneeDebut, MoisDebut, AnneeFin, MoisFin, RubImprimer, Regroupement);
}

std::unique_ptr<TDataSet> TFichierBulletin::CreerKbmSalarie(int SalId, int EtabId, int AnneeDebut,
                                                            int MoisDebut, int AnneeFin, int MoisFin,
                                                            bool RubImprimer, TRegroupementLigne Regroupement)
{
    // Covers all the employee's contracts in this establishment; lines from contracts elsewhere
    // are left out.
    return Creer(u"(C.SAL_ID = :SAL_ID) AND (C.ETAB_ID = :ETAB_ID) AND "_s + Periode,
                 {{u"SAL_ID"_s, SalId}, {u"ETAB_ID"_s, EtabId}}, AnneeDebut, MoisDebut, AnneeFin, MoisFin,
                 RubImprimer, Regroupement);
}

// Valeurs is taken by value because the two dates are appended to it before the query opens.
void TFichierBulletin::Lire(const QString &Selection, RequeteDocuments::TValeurs Valeurs, int AnneeDebut,
                            int MoisDebut, int AnneeFin, int MoisFin, bool RubImprimer,
                            TRegroupementLigne Regroupement, const std::function<void(TQELQuery &)> &Visiter,
                            bool Etablissement)
{
    const QString source = Etablissement ? SourceEtablissement : Source;
    // Seven amounts are what the index described above holds. A visitor of an establishment read
    // therefore finds no LB_R_MT_8 to LB_R_MT_10 in the query.
    const int montants = Etablissement ? 7 : 10;
    QString sql;
    switch (Regroupement) {
    case rlAucun:
        // Giving arg all the strings at once replaces the markers in a single pass, so a "%1"
        // inside Selection would be left as it is.
        sql =
            u"SELECT C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, RUB_ID, C.ETAB_ID, LB_LIBELLE, "
            "LB_MEMO_LIB, LB_B_CRDS, LB_B_FORF_SOC, LB_I_CODE_CLARIFIE, SAL_ID, AFF_ID, "
            "LB_DATE_VERS_ORIGINE, "
            "LB_DATE_RAT_DEB, LB_DATE_RAT_FIN, %1 FROM %2 WHERE (%3)"_s.arg(Montants(false, montants), source,
                                                                            Selection);
        break;
    case rlContrat:
    case rlEtablissement:
    case rlEtablissementPeriode: {
        // The same list serves as selected columns and as GROUP BY, so every column that is not a
        // sum is a grouping key. With rlContrat, a rubrique worth 100 on one payslip and 150 on
        // the next gives one row of 250.
        const QString cles = Regroupement == rlContrat ? u"C.CTT_ID, RUB_ID, C.ETAB_ID, SAL_ID"_s
                             : Regroupement == rlEtablissement
                                 ? u"RUB_ID, C.ETAB_ID"_s
                                 : u"BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID, C.ETAB_ID"_s;
        sql = u"SELECT %1, %2 FROM %3 WHERE (%4) GROUP BY %1"_s.arg(cles, Montants(true, montants), source,
                                                                    Selection);
        break;
    }
    default:
        throw Exception(u"Le regroupement %1 n'est pas géré"_s.arg(int(Regroupement)));
    }
    // The bounds run from the first day of the first month to the last day of the last one, padded
    // with zeros to eight characters: February 2024 alone gives 20240201 and 20240229.
    Valeurs << qMakePair(u"DATE_DEBUT"_s, QVariant(u"%1%2"_s.arg(AnneeDebut, 4, 10, QLatin1Char('0'))
                                                       .arg(MoisDebut, 2, 10, QLatin1Char('0')) +
                                                   u"01"_s))
            << qMakePair(u"DATE_FIN"_s, QVariant(u"%1%2%3"_s.arg(AnneeFin, 4, 10, QLatin1Char('0'))
                                                     .arg(MoisFin, 2, 10, QLatin1Char('0'))
                                                     .arg(QELDateHeure::NbJoursMois(MoisFin, AnneeFin), 2, 10,
                                                          QLatin1Char('0'))));
    auto q = RequeteDocuments::Ouvrir(FBaseDossier, sql, Valeurs);
    // Created at the first filtered read, then kept for later ones.
    if (RubImprimer && !FInfosVar)
        FInfosVar = std::make_unique<TQelModuleInfosVariables>(FBaseCPaieQel);
    TField *rub = q->FindField(u"RUB_ID"_s);
    // Without RubImprimer the test stops before FInfosVar, which may still be null. The loop moves
    // the query itself, so Visiter should only read the current row.
    for (q->First(); !q->Eof(); q->Next())
        if (!RubImprimer || FInfosVar->RubriqueImprimable(rub->AsInteger()))
            Visiter(*q);
}

void TFichierBulletin::LireEtablissement(int EtabId, int AnneeDebut, int MoisDebut, int AnneeFin, int MoisFin,
                                         bool RubImprimer, TRegroupementLigne Regroupement,
                                         const std::function<void(TQELQuery &)> &Visiter)
{
    // No table is built, so nothing checks for duplicate keys, and the rows come in whatever order
    // the server returns them, as the SQL asks for none.
    Lire(u"(C.ETAB_ID = :ETAB_ID) AND "_s + Periode, {{u"ETAB_ID"_s, EtabId}}, AnneeDebut, MoisDebut,
         AnneeFin, MoisFin, RubImprimer, Regroupement, Visiter, true);
}

std::unique_ptr<TDataSet> TFichierBulletin::Creer(const QString &Selection,
                                                  RequeteDocuments::TValeurs Valeurs, int AnneeDebut,
                                                  int MoisDebut, int AnneeFin, int MoisFin, bool RubImprimer,
                                                  TRegroupementLigne Regroupement)
{
    auto t = CreerTableVide();
    QList<std::pair<TField *, TField *>> champs; // query field, table field
    Lire(Selection, std::move(Valeurs), AnneeDebut, MoisDebut, AnneeFin, MoisFin, RubImprimer, Regroupement,
         [&](TQELQuery &q) {
             // Fields are paired by name once, on the first row, and query columns unknown to the
             // table are skipped. With no row at all, the result is an empty open table.
             if (champs.isEmpty())
                 for (int i = 0; i < q.FieldCount(); ++i)
                     if (TField *f = t->FindField(q.Fields(i)->FieldName()))
                         champs.append(std::make_pair(q.Fields(i), f));
             t->Append();
             // Nulls are not copied, so the column's default stands.
             for (const auto &[source, cible] : champs)
                 if (!source->IsNull())
                     cible->SetValue(source->Value());
             try {
                 t->Post();
             } catch (const Exception &e) {
                 // Two lines of one payslip and rubrique: the callers count on one row per key, so this
                 // is said rather than one of them dropped.
                 t->Cancel();
                 // A grouped query may lack some of these columns; the message then shows an empty
                 // text in their place.
                 const auto texte = [&](const QString &Champ) {
                     TField *f = q.FindField(Champ);
                     return f ? f->AsString() : QString();
                 };
                 throw Exception(
                     u"Deux lignes du bulletin du contrat %1 du %2 au %3 portent la rubrique %4 : %5"_s.arg(
                         texte(u"CTT_ID"_s), texte(u"BUL_DATE_DEB"_s), texte(u"BUL_DATE_FIN"_s),
                         texte(u"RUB_ID"_s), e.Message()));
             }
         });
    // Posting leaves the cursor on the last row added, so callers are handed the table at its
    // first row in key order.
    t->First();
    return t;
}
