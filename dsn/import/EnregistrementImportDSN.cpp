/*
 * Writes the rows an import has read from a DSN into the payroll base, inside a single
 * transaction. EnregistrerDonnees walks the establishments marked for import and hands their rows
 * to the other writing methods by placing the memory tables' cursors on them. Those methods look
 * for a matching base row, update it or insert a new one through EnregistrerTable, and note the
 * base id under the import's id. Later methods translate through these notes, so establishments,
 * workplaces and employees must come before contracts, and contracts before base salaries. The
 * indexes in FIndex live only as long as the write.
 */
#include "dsn/import/EnregistrementImportDSN.h"

#include "base/Exception.h"
#include "base/QELException.h"
#include "dal/QELQuery.h"
#include "dsn/import/ImportFichierDSN.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The columns' widths of the payroll base that a typed value must fit.
constexpr int LargeurCode = 20;
constexpr int LargeurRaisonSociale = 120;

QString Texte(TDataSet &T, const QString &Champ)
{
    return T.FieldByName(Champ)->AsString();
}

// A date as the payroll bases keep it, "yyyyMMdd"; no date gives the zero date's form.
QString DateSql(TDataSet &T, const QString &Champ)
{
    const TField *f = T.FieldByName(Champ);
    // A null field is turned into 0 explicitly, so that a missing date takes one fixed form, which
    // the lookups by date can compare like any other.
    const TDateTime d = f->IsNull() ? 0 : f->AsDateTime();
    return DateSerial::ToQDate(d).toString(u"yyyyMMdd"_s);
}

double Montant(TDataSet &T, const QString &Champ)
{
    return T.FieldByName(Champ)->AsCurrency().ToDouble();
}

// A number written as text in the file ("151.67" or "151,67"); 0 when empty.
double Nombre(const QString &Texte)
{
    QString t = Texte.trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

// The identifier column of each table written.
QString ColonneId(const QString &Table)
{
    // EnregistrerTable takes the WHERE column of its UPDATE from here. A table missing from the
    // list gives an empty name and so an invalid statement: any new table written through that
    // method needs its entry.
    static const QHash<QString, QString> colonnes = {
        {u"ETABLISSEMENT"_s, u"ETAB_ID"_s}, {u"SALARIE"_s, u"SAL_ID"_s},         {u"CONTRAT"_s, u"CTT_ID"_s},
        {u"LIEU_TRAVAIL"_s, u"LT_ID"_s},    {u"SALAIRE_DE_BASE"_s, u"SDB_ID"_s},
    };
    return colonnes.value(Table);
}

// A memory table's rows by a key of some of its fields, each key giving its first row, and the rows
// of each establishment: built once per write, so that no row is looked for by scanning the table.
class TIndexMemoire
{
public:
    TIndexMemoire(TDataSet &T, const QStringList &Champs)
        : FTable(T)
    {
        // The fields are looked up once, before the loop, and then read on whichever row the
        // cursor stands.
        QList<TField *> champs;
        for (const QString &c : Champs)
            champs << T.FieldByName(c);
        // Record numbers start at 1. The scan moves the table's cursor and leaves it on the last
        // row, so an index must not be built while a caller relies on the current row.
        for (int i = 1; i <= T.RecordCount(); ++i) {
            T.SetRecNo(i);
            const QString cle = Cle(champs);
            if (!FLignes.contains(cle)) // the first row of a key wins
                FLignes.insert(cle, i);
        }
    }
    // Moves to the first row whose fields hold the values; false when none does.
    bool Premiere(const QVariantList &Valeurs)
    {
        // The key is put together as in Cle, so the values must come in the order of the
        // constructor's Champs. An integer is compared as decimal text: the value 12 finds an
        // ftInteger field holding 12.
        QString cle;
        for (const QVariant &v : Valeurs)
            TImportFichierDSN::AjouterPartieCle(cle, v.toString());
        const auto l = FLignes.constFind(cle);
        if (l == FLignes.cend())
            return false;
        // The caller then reads the row found through its own reference to the same table. When
        // nothing is found the cursor has not moved, and the current row means nothing to the
        // caller.
        FTable.SetRecNo(*l);
        return true;
    }

private:
    static QString Cle(const QList<TField *> &Champs)
    {
        QString cle;
        for (const TField *f : Champs)
            TImportFichierDSN::AjouterPartieCle(
                cle, f->DataType() == ftInteger ? QString::number(f->AsInteger()) : f->AsString());
        return cle;
    }
    // Held by reference: the table must outlive the index, and must not gain, lose or reorder rows
    // meanwhile, since FLignes keeps bare record numbers.
    TDataSet &FTable;
    QHash<QString, int> FLignes;
};

// The record numbers of a memory table's rows, by their establishment (ETA_ID_IMP), in table order.
QHash<int, QList<int>> LignesParEtablissement(TDataSet &T)
{
    QHash<int, QList<int>> lignes;
    TField *etab = T.FieldByName(u"ETA_ID_IMP"_s);
    for (int i = 1; i <= T.RecordCount(); ++i) {
        T.SetRecNo(i);
        lignes[etab->AsInteger()] << i;
    }
    return lignes;
}

// A NIR as the employees' lookup groups them: ASCII letters in capitals, trailing blanks put aside, so
// that every NIR the base's comparison takes for equal falls in the same group (the query then decides
// within the group). Empty for a NIR with other characters, which is looked up by the query alone.
QString GroupeNir(const QString &Nir)
{
    QString groupe = Nir;
    while (groupe.endsWith(u' '))
        groupe.chop(1);
    // For example "12a " and "12A" both give the group "12A", while a single accented letter or
    // control character sends the whole NIR out of the groups.
    for (QChar &c : groupe) {
        if (c.unicode() >= 0x7F || c.unicode() < 0x20)
            return {};
        c = c.toUpper();
    }
    // A NIR made of blanks alone, or empty, gets the group " ", because an empty result already
    // means that the NIR has no group.
    return groupe.isEmpty() ? u" "_s : groupe;
}

// An employee code as the base compares them (its collation ignores letter case and trailing blanks).
QString CleCode(const QString &Code)
{
    QString cle = Code;
    while (cle.endsWith(u' '))
        cle.chop(1);
    return cle.toUpper();
}

bool QueChiffres(const QString &Texte)
{
    // Eighteen digits at most, so that toLongLong cannot overflow: the largest qint64 has
    // nineteen. A longer number is treated as text and does not count for CodeMax.
    if (Texte.isEmpty() || Texte.size() > 18)
        return false;
    for (const QChar c : Texte)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// The lookups of one write: the memory tables' rows by key and by establishment, and the base's
// employees by NIR group (their ids in SAL_ID order), completed as employees are added.
struct TEnregistrementImportDSN::TIndex
{
    // Building the indexes scans the memory tables and moves their cursors, so this is done before
    // any row is handed to a writing method.
    explicit TIndex(TImportFichierDSN &Import)
        : Salaries(*Import.TableKbmSALARIE, {u"SAL_NIR"_s, u"ETA_ID_IMP"_s})
        , Lieux(*Import.TableKbmLIEU_TRAVAIL, {u"LT_SIRET"_s})
        , Activites(*Import.TableKbmACTIVITE, {u"ACT_NUMERO"_s, u"ETA_ID_IMP"_s})
        , LieuxParEtab(LignesParEtablissement(*Import.TableKbmLIEU_TRAVAIL))
        , SalariesParEtab(LignesParEtablissement(*Import.TableKbmSALARIE))
        , ActivitesParEtab(LignesParEtablissement(*Import.TableKbmACTIVITE))
        , RemunerationsParEtab(LignesParEtablissement(*Import.TableKbmREMUNERATION))
    {}
    TIndexMemoire Salaries, Lieux, Activites;
    QHash<int, QList<int>> LieuxParEtab, SalariesParEtab, ActivitesParEtab, RemunerationsParEtab;
    QHash<QString, QList<qint64>> SalariesBase;
    // Employees of the base whose NIR falls in no group: candidates of every lookup.
    QList<qint64> SalariesHorsGroupe;
    // The dossier's employee codes: who holds each, each employee's code and name, and the highest
    // numeric code, completed as employees are written.
    QHash<QString, qint64> Codes;
    QHash<qint64, QString> CodeDe, NomDe;
    qint64 CodeMax = 0;
    // Records the code and name an employee now has. If employee 7 goes from "12" to "15", the
    // code "12" becomes free again, "15" is held by 7, and CodeMax is at least 15; it is not
    // lowered when a code is freed.
    void Noter(qint64 SalId, const QString &Code, const QString &Nom)
    {
        // The old code is released only if this employee is its registered holder. When two
        // employees of the base share a code, rewriting the second must not free the code of the
        // first.
        const QString avant = CodeDe.value(SalId);
        if (!avant.isEmpty() && Codes.value(CleCode(avant)) == SalId)
            Codes.remove(CleCode(avant));
        CodeDe.insert(SalId, Code);
        NomDe.insert(SalId, Nom);
        // The first employee noted with a code stays its holder. As the base is read in SAL_ID
        // order, that is the one with the lowest id.
        if (!Code.isEmpty() && !Codes.contains(CleCode(Code)))
            Codes.insert(CleCode(Code), SalId);
        if (QueChiffres(Code))
            CodeMax = std::max(CodeMax, Code.toLongLong());
    }
};

TEnregistrementImportDSN::~TEnregistrementImportDSN() = default;

TEnregistrementImportDSN::TEnregistrementImportDSN(TQELPaieDatabase &Base, TImportFichierDSN &Import,
                                                   int AdrId, const QString &SiegeNic, TDateTime DatePeriode)
    : FBase(Base)
    , Import(Import)
    , FAdrId(AdrId)
    , SiegeNic(SiegeNic)
    , FDatePeriode(DatePeriode)
{}

// Gives the message to show, or an empty string when the code is accepted. Nic is the
// establishment the code is meant for.
QString TEnregistrementImportDSN::VerifierCode(TQELPaieDatabase &Base, const QString &Code,
                                               const QString &Nic)
{
    // The tests bear on the trimmed code, so blanks around it are neither counted nor reported.
    const QString code = Code.trimmed();
    if (code.isEmpty())
        return u"Le code est obligatoire."_s;
    if (code.size() > LargeurCode)
        return u"Le code \"%1\" a %2 caractères, %3 au plus sont permis."_s.arg(code)
            .arg(code.size())
            .arg(LargeurCode);
    // isLetter takes accented letters as well, whereas digits are limited to 0 to 9: "É1-B"
    // passes, "A 1" is refused for its inner blank.
    for (const QChar c : code)
        if (!c.isLetter() && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'_')
            return u"Le code \"%1\" ne peut contenir que des lettres, des chiffres, \"-\" et \"_\"."_s.arg(
                code);
    // The establishment's own row is left out, so that importing it again with the same code is
    // allowed. COALESCE is needed because a null NIC compared with <> is neither true nor false in
    // SQL, and the row holding the code would go unnoticed.
    const auto q = Base.CreerQuery(u"SELECT ETAB_NIC FROM ETABLISSEMENT WHERE ETAB_MATRICULE = :CODE AND "
                                   "COALESCE(ETAB_NIC, '') <> :NIC"_s,
                                   {{u"CODE"_s, code}, {u"NIC"_s, Nic}});
    if (!q->IsEmpty())
        return u"Le code \"%1\" est déjà celui de l'établissement de NIC %2."_s.arg(
            code, q->FieldByName(u"ETAB_NIC"_s)->AsString());
    return {};
}

QString TEnregistrementImportDSN::VerifierRaisonSociale(const QString &Rs)
{
    // Blanks alone count as no name, and the length is measured without the blanks at either end.
    if (Rs.trimmed().isEmpty())
        return u"La raison sociale est obligatoire."_s;
    if (Rs.trimmed().size() > LargeurRaisonSociale)
        return u"La raison sociale a %1 caractères, %2 au plus sont permis."_s.arg(Rs.trimmed().size())
            .arg(LargeurRaisonSociale);
    return {};
}

// Gives the first column of the first row, or -1 when there is none. That -1 can be passed on as
// the Id of EnregistrerTable, where it asks for an insertion; with several matches, the ORDER BY
// of the query decides which row is updated.
qint64 TEnregistrementImportDSN::Chercher(const QString &Requete, const TValeursSQL &Valeurs)
{
    const auto q = FBase.CreerQuery(Requete, Valeurs);
    return q->IsEmpty() ? -1 : q->Fields(0)->AsLargeInt();
}

// Inserts when Id is -1, otherwise updates that row, and returns the row's id either way. Only the
// columns in Valeurs are touched, so a column left out keeps its stored value on an update.
qint64 TEnregistrementImportDSN::EnregistrerTable(const QString &Table, const TValeursSQL &Valeurs, qint64 Id)
{
    QStringList colonnes, parametres, affectations;
    // Column names serve as parameter names too. For columns A and B the pieces give "(A, B)
    // VALUES (:A, :B)" for an insertion and "A = :A, B = :B" for an update.
    for (const auto &[colonne, valeur] : Valeurs) {
        colonnes << colonne;
        parametres << u':' + colonne;
        affectations << colonne + u" = :"_s + colonne;
    }
    try {
        if (Id == -1) {
            const qint64 id =
                FBase.ExecuterInsertion(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                            Table, colonnes.join(u", "_s), parametres.join(u", "_s)),
                                        Valeurs);
            // A new id goes into both lists, an updated one into FEcrits alone, which keeps
            // created rows distinguishable from those that were there before.
            FEcrits[Table] << id;
            FCrees[Table] << id;
            return id;
        }
        TValeursSQL valeurs = Valeurs;
        // The row's id travels under a parameter name of its own, so it cannot clash with a
        // parameter named after a column.
        valeurs.append({u"ID_LIGNE"_s, Id});
        FBase.ExecuterSQL(u"UPDATE %1 SET %2 WHERE %3 = :ID_LIGNE"_s.arg(Table, affectations.join(u", "_s),
                                                                         ColonneId(Table)),
                          valeurs);
        FEcrits[Table] << Id;
        return Id;
    } catch (const std::exception &e) {
        // Names the table and id, with -1 for an insertion, since the base's own message may not
        // tell which row was being written. The new exception then reaches EnregistrerDonnees,
        // which rolls back.
        throw Exception(u"Erreur d'enregistrement sur la table %1, Id %2\r\n%3"_s.arg(Table).arg(Id).arg(
            MessageException(e)));
    }
}

// Returns the number of establishments written. Avancer is called once for each establishment of
// the file, marked or not, and runs inside the transaction: an exception thrown from it also
// undoes the whole write.
int TEnregistrementImportDSN::EnregistrerDonnees(const std::function<void()> &Avancer)
{
    // What a previous call noted is dropped first. Import ids kept from another write could
    // otherwise lead a contract to a wrong base row.
    TableauCorrespEtab.clear();
    TableauCorrespSal.clear();
    TableauCorrespAct.clear();
    TableauCorrespLt.clear();
    TableauCorrespRem.clear();
    FCrees.clear();
    FEcrits.clear();
    FRenumerotations.clear();
    int importes = 0;
    TDataSet &etabs = *Import.TableKbmETABLISSEMENT;
    // Created before the transaction opens, so a failure while reading the memory tables leaves
    // nothing to roll back.
    FIndex = std::make_unique<TIndex>(Import);
    // One transaction of the server's own, on the base's connection: the lookups see the rows written
    // before them, and a failure takes every row back.
    FBase.ExecuterSQL(u"START TRANSACTION"_s);
    try {
        // One pass over the employees of the base fills both the code register and the NIR groups.
        // The SAL_ID order matters to both: it settles who holds a shared code and keeps the ids
        // of a group ascending.
        for (auto q =
                 FBase.CreerQuery(u"SELECT SAL_ID, SAL_NIR, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM "
                                  "FROM SALARIE ORDER BY SAL_ID"_s);
             !q->Eof(); q->Next()) {
            // Done before the test on the NIR: an employee without one still occupies a code that
            // must not be given again.
            FIndex->Noter(q->Fields(0)->AsLargeInt(), q->Fields(2)->AsString(),
                          (q->Fields(3)->AsString() + u' ' + q->Fields(4)->AsString()).trimmed());
            if (q->Fields(1)->IsNull())
                continue; // equal to no NIR
            const QString groupe = GroupeNir(q->Fields(1)->AsString());
            (groupe.isEmpty() ? FIndex->SalariesHorsGroupe : FIndex->SalariesBase[groupe])
                << q->Fields(0)->AsLargeInt();
        }
        for (int i = 1; i <= etabs.RecordCount(); ++i) {
            etabs.SetRecNo(i);
            if (etabs.FieldByName(u"ETA_IMPORTER"_s)->AsBoolean()) {
                // Read now as a plain number, because it selects the rows of the other tables for
                // the rest of this turn.
                const int etaIdImp = etabs.FieldByName(u"ETA_ID_IMP"_s)->AsInteger();
                EnregistrerEtablissement();
                // Places the table on each row of the current establishment and calls the writing
                // method, which takes no argument and reads the row under the cursor. An
                // establishment without rows in that table gets an empty list and nothing is
                // written.
                const auto pour = [&](TDataSet &T, const QHash<int, QList<int>> &Lignes,
                                      void (TEnregistrementImportDSN::*Ecrire)()) {
                    for (const int k : Lignes.value(etaIdImp)) {
                        T.SetRecNo(k);
                        (this->*Ecrire)();
                    }
                };
                // The order of these four calls is a rule. A contract needs the base ids of its
                // workplace and employee, and a base salary that of its contract; an id not yet
                // noted is written as 0 without any error.
                pour(*Import.TableKbmLIEU_TRAVAIL, FIndex->LieuxParEtab,
                     &TEnregistrementImportDSN::EnregistrerLieuTravail);
                pour(*Import.TableKbmSALARIE, FIndex->SalariesParEtab,
                     &TEnregistrementImportDSN::EnregistrerSalarie);
                pour(*Import.TableKbmACTIVITE, FIndex->ActivitesParEtab,
                     &TEnregistrementImportDSN::EnregistrerContrat);
                pour(*Import.TableKbmREMUNERATION, FIndex->RemunerationsParEtab,
                     &TEnregistrementImportDSN::EnregistrerSalaireDeBase);
                ++importes;
            }
            if (Avancer)
                Avancer();
        }
        // A refused commit is undone like any other failure: the connection's later statements would
        // otherwise join a transaction nobody ends.
        FBase.ExecuterSQL(u"COMMIT"_s);
    } catch (...) {
        // The index describes rows that are about to be undone, so it goes before anything else is
        // tried.
        FIndex.reset();
        // A failing ROLLBACK is swallowed so that the caller receives the first exception, the one
        // that explains the failure.
        try {
            FBase.ExecuterSQL(u"ROLLBACK"_s);
        } catch (...) {
            // The connection is gone with the transaction: nothing was committed.
        }
        throw;
    }
    FIndex.reset();
    return importes;
}

void TEnregistrementImportDSN::EnregistrerEtablissement()
{
    TDataSet &e = *Import.TableKbmETABLISSEMENT;
    const QString nic = Texte(e, u"ETA_NIC"_s);
    // Only the establishment whose NIC is SiegeNic is flagged as the head office and linked to the
    // address FAdrId; the others get the address id 0.
    const bool siege = nic == SiegeNic;
    const qint64 id = Chercher(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_NIC = :NIC ORDER BY ETAB_ID"_s,
                               {{u"NIC"_s, nic}});
    TDataSet &ent = *Import.TableKbmENTREPRISE;
    // The SIREN stands in the enterprise table, not in the establishment's row, and stays empty
    // when no enterprise was read.
    const QString siren = ent.IsEmpty() ? QString() : Texte(ent, u"ENT_SIREN"_s);
    const qint64 etabId =
        EnregistrerTable(u"ETABLISSEMENT"_s,
                         {
                             {u"ETAB_B_ENTREPRISE"_s, siege},
                             {u"ADR_ID"_s, siege ? FAdrId : 0},
                             {u"ETAB_NOM"_s, Texte(e, u"ETA_CODE"_s)},
                             {u"ETAB_NIC"_s, nic},
                             {u"ETAB_LIBELLE"_s, Texte(e, u"ETA_RS"_s)},
                             {u"ETAB_MATRICULE"_s, Texte(e, u"ETA_CODE"_s)},
                             {u"ETAB_APE"_s, Texte(e, u"ETA_APE"_s)},
                             {u"ETAB_NUM_LIB_VOIE"_s, Texte(e, u"ETA_NAT_VOIE"_s)},
                             {u"ETAB_CODE_POSTAL"_s, Texte(e, u"ETA_POSTAL"_s)},
                             {u"ETAB_VILLE"_s, Texte(e, u"ETA_LOCALITE"_s)},
                             {u"ETAB_CPLT_ADRESSE"_s, Texte(e, u"ETA_CPLT"_s)},
                             {u"ETAB_SERVICE_DISTRI"_s, Texte(e, u"ETA_CPLT_DISTRI"_s)},
                             {u"ETAB_R_EFFECTIF_MOYEN"_s, Montant(e, u"ETA_EFFECTIF"_s)},
                             {u"ETAB_REMUN_EXPATRIES"_s, Texte(e, u"ETA_TYPE_REM_ASS"_s)},
                             {u"ETAB_PAYS"_s, Texte(e, u"ETA_PAYS"_s)},
                             {u"ETAB_CODE_DISTRI_ETRANGER"_s, Texte(e, u"ETA_DISTRI_ETRANGER"_s)},
                             {u"ETAB_NAT_JURIDIQUE_EMPLOY"_s, Texte(e, u"ETA_NAT_JURIDIQUE"_s)},
                             {u"ETAB_SIREN"_s, siren},
                         },
                         id);
    const int idImp = e.FieldByName(u"ETA_ID_IMP"_s)->AsInteger();
    // When an import id comes up twice, the first base id is kept, in line with the indexes, which
    // also keep the first row of a key.
    if (!TableauCorrespEtab.contains(idImp))
        TableauCorrespEtab.insert(idImp, etabId);
    const QString cc = Texte(e, u"ETA_CONV_COLLECTIVE"_s);
    // Comes after the establishment is written, since the agreement refers to its base id. It is
    // added when this establishment does not have it yet; an existing row is left as it is, with
    // its flags. This insertion does not go through EnregistrerTable and so appears in neither
    // FCrees nor FEcrits.
    if (Chercher(u"SELECT CC_ID FROM CONVENTION_COLLECTIVE WHERE CC_CODE = :CC AND ETAB_ID = :ETAB"_s,
                 {{u"CC"_s, cc}, {u"ETAB"_s, etabId}}) == -1) {
        try {
            FBase.ExecuterSQL(
                u"INSERT INTO CONVENTION_COLLECTIVE (CC_CODE, PC_CODE, CC_B_ADHERENT, CC_B_DEFAUT, "
                "ETAB_ID) VALUES (:CC, '0', 0, 0, :ETAB)"_s,
                {{u"CC"_s, cc}, {u"ETAB"_s, etabId}});
        } catch (const std::exception &ex) {
            throw Exception(u"Erreur d'enregistrement sur la table CONVENTION_COLLECTIVE, Id -1\r\n%1"_s.arg(
                MessageException(ex)));
        }
    }
}

void TEnregistrementImportDSN::EnregistrerSalarie()
{
    TDataSet &s = *Import.TableKbmSALARIE;
    // An employee without NIR is kept under its temporary number, and found again by it.
    QString nir = Texte(s, u"SAL_NIR"_s);
    if (nir.isEmpty())
        nir = Texte(s, u"SAL_NTT"_s);
    // The base's comparison decides, among the employees of the NIR's group only: the lookup of each
    // employee no longer reads the whole table.
    const QString groupe = GroupeNir(nir);
    // Three cases follow. Group ids 4 and 9 with 12 outside the groups give " AND SAL_ID IN
    // (4,9,12)". A NIR with a group but no candidate leaves this empty, and the query is skipped.
    // A NIR without a group leaves it empty too, but the query then runs over the whole table.
    QString parmi;
    if (!groupe.isEmpty()) {
        QStringList ids;
        for (const qint64 i : FIndex->SalariesBase.value(groupe) + FIndex->SalariesHorsGroupe)
            ids << QString::number(i);
        parmi = ids.isEmpty() ? QString() : u" AND SAL_ID IN (%1)"_s.arg(ids.join(u','));
    }
    // The NIR alone is not enough to recognise an employee: birth name and first name must match
    // as well, otherwise a new row is inserted.
    const qint64 id =
        !groupe.isEmpty() && parmi.isEmpty()
            ? -1
            : Chercher(u"SELECT SAL_ID FROM SALARIE WHERE SAL_NIR = :NIR AND SAL_NOM_NAISSANCE = :NOM "
                       "AND SAL_PRENOM = :PRENOM%1 ORDER BY SAL_ID"_s.arg(parmi),
                       {{u"NIR"_s, nir},
                        {u"NOM"_s, Texte(s, u"SAL_NOM"_s)},
                        {u"PRENOM"_s, Texte(s, u"SAL_PRE"_s)}});
    // An employee code names one person of the dossier: the code of another employee of the base (the
    // files of two establishments each number their employees from 1) is not given twice. An employee
    // found again keeps the code he was given; a new one receives the next free code, and is named.
    QString code = Texte(s, u"SAL_MATRICULE"_s);
    const QString nom = (Texte(s, u"SAL_NOM"_s) + u' ' + Texte(s, u"SAL_PRE"_s)).trimmed();
    // The holder is -1 when the code is free. A free code, an empty one or one the employee
    // already holds is written as the file gives it; the rest is about a code held by somebody
    // else.
    if (const qint64 titulaire = FIndex->Codes.value(CleCode(code), -1);
        !code.isEmpty() && titulaire != -1 && titulaire != id) {
        // Say the file gives "12", held by employee 3. Employee 8, found in the base with the code
        // "40", keeps "40"; a new employee, or one found without a code, goes through CodeLibre
        // and is reported in FRenumerotations.
        if (id != -1 && !FIndex->CodeDe.value(id).isEmpty()) {
            code = FIndex->CodeDe.value(id);
        } else {
            const QString libre = CodeLibre(code);
            FRenumerotations << u"Le matricule %1 de %2 est déjà celui de %3 : %2 reçoit le matricule %4."_s
                                    .arg(code, nom, FIndex->NomDe.value(titulaire), libre);
            code = libre;
        }
    }
    const qint64 salId =
        EnregistrerTable(u"SALARIE"_s,
                         {
                             {u"SAL_NIR"_s, nir},
                             {u"SAL_NOM_NAISSANCE"_s, Texte(s, u"SAL_NOM"_s)},
                             {u"SAL_NOM_USAGE"_s, Texte(s, u"SAL_NOM_MAR"_s)},
                             {u"SAL_PRENOM"_s, Texte(s, u"SAL_PRE"_s)},
                             {u"SAL_TITRE"_s, Texte(s, u"SAL_TITRE"_s)},
                             {u"SAL_DATE_NAISSANCE"_s, DateSql(s, u"SAL_DATE_NAISS"_s)},
                             {u"SAL_LIEU_NAISSANCE"_s, Texte(s, u"SAL_LIEU_NAISS"_s)},
                             {u"SAL_NUM_LIB_VOIE"_s, Texte(s, u"SAL_NAT_VOIE"_s)},
                             {u"SAL_CODE_POSTAL"_s, Texte(s, u"SAL_POSTAL"_s)},
                             {u"SAL_VILLE"_s, Texte(s, u"SAL_LOCALITE"_s)},
                             {u"SAL_PAYS"_s, Texte(s, u"SAL_PAYS"_s)},
                             {u"SAL_CODE_DISTRI_ETRANGER"_s, Texte(s, u"SAL_DISTRI_ETRANGER"_s)},
                             {u"SAL_DEPART_NAISSANCE"_s, Texte(s, u"SAL_DEPT_NAISS"_s)},
                             {u"SAL_PAYS_NAISSANCE"_s, Texte(s, u"SAL_PAYS_NAISS"_s)},
                             {u"SAL_CPLT_ADRESSE"_s, Texte(s, u"SAL_CPLT"_s)},
                             {u"SAL_SERVICE_DISTRI"_s, Texte(s, u"SAL_CPLT_DISTRI"_s)},
                             {u"SAL_EMAIL"_s, Texte(s, u"SAL_EMAIL"_s)},
                             {u"SAL_MATRICULE"_s, code},
                             {u"SAL_STATUT_FISCAL_ETRANGER"_s, Texte(s, u"SAL_STATUT_ETRANG_FISC"_s)},
                             {u"SAL_CUMUL_EMPLOI_RETRAITE"_s, Texte(s, u"SAL_CUMUL_EMPLOI_RETRAITE"_s)},
                         },
                         id);
    // The new employee joins the candidates at once, so a later row for the same person, for
    // instance in another establishment, finds and updates this row instead of inserting a second
    // one.
    if (id == -1)
        (groupe.isEmpty() ? FIndex->SalariesHorsGroupe : FIndex->SalariesBase[groupe]) << salId;
    // Must follow each write: CodeLibre relies on the register to avoid giving the same code to
    // two employees of one import.
    FIndex->Noter(salId, code, nom);
    const int idImp = s.FieldByName(u"SAL_ID_IMP"_s)->AsInteger();
    if (!TableauCorrespSal.contains(idImp))
        TableauCorrespSal.insert(idImp, salId);
}

// Takes the first free number above CodeMax, padded with zeros to the width of the refused code,
// or to 5 when that code is not a number. With CodeMax at 41, "0012" gives "0042" and "A7" gives
// "00042"; the number is not cut when it is wider.
QString TEnregistrementImportDSN::CodeLibre(const QString &Code) const
{
    const int largeur = QueChiffres(Code) ? int(Code.size()) : 5;
    for (qint64 n = FIndex->CodeMax + 1;; ++n) {
        const QString code = QString::number(n).rightJustified(largeur, u'0');
        // Being above CodeMax does not prove a code free: one stored as "42 " is no number for
        // QueChiffres because of its blank, yet it occupies the key "42".
        if (!FIndex->Codes.contains(CleCode(code)))
            return code;
    }
}

void TEnregistrementImportDSN::EnregistrerContrat()
{
    TDataSet &a = *Import.TableKbmACTIVITE;
    const int etaIdImp = a.FieldByName(u"ETA_ID_IMP"_s)->AsInteger();
    const qint64 etabId = TableauCorrespEtab.value(etaIdImp, 0);
    // The contract's employee is the one of its own establishment.
    TDataSet &s = *Import.TableKbmSALARIE;
    qint64 salId = 0;
    QString diplome;
    // Premiere moves the employees' table, which s refers to, onto the row found; the reads of s
    // below depend on it. The establishment is part of the key because one person may have a row
    // in several of them.
    if (FIndex->Salaries.Premiere({Texte(a, u"SAL_NIR"_s), etaIdImp})) {
        salId = TableauCorrespSal.value(s.FieldByName(u"SAL_ID_IMP"_s)->AsInteger(), 0);
        // The diploma is read with the employee but stored on the contract.
        diplome = Texte(s, u"SAL_DIPLOME"_s);
    }
    TDataSet &l = *Import.TableKbmLIEU_TRAVAIL;
    qint64 ltId = 0;
    // The workplace is searched by SIRET over the whole table, without regard to the
    // establishment. The id is 0 when no row has that SIRET or when the row found has no base id
    // noted.
    if (FIndex->Lieux.Premiere({Texte(a, u"LT_SIRET"_s)}))
        ltId = TableauCorrespLt.value(l.FieldByName(u"LT_ID_IMP"_s)->AsInteger(), 0);
    const QString entree = DateSql(a, u"ACT_DATE_ENT"_s);
    // A contract is recognised by employee, establishment and entry date, so importing the same
    // period again updates it. The entry date must have the form used for writing, which is why
    // both use the same text.
    const qint64 id = Chercher(u"SELECT CTT_ID FROM CONTRAT WHERE SAL_ID = :SAL AND ETAB_ID = :ETAB AND "
                               "CTT_DATE_ENTREE = :ENTREE ORDER BY CTT_ID"_s,
                               {{u"SAL"_s, salId}, {u"ETAB"_s, etabId}, {u"ENTREE"_s, entree}});
    TValeursSQL valeurs = {
        {u"ETAB_ID"_s, etabId},
        {u"SAL_ID"_s, salId},
        {u"LT_ID"_s, ltId},
        {u"CTT_NIVEAU_DIPLOME"_s, diplome},
        {u"CTT_DATE_ENTREE"_s, entree},
        {u"CTT_STATUT_CONV"_s, Texte(a, u"ACT_STATUT_CONV"_s)},
        {u"CTT_STATUT_CATEGORIEL"_s, Texte(a, u"ACT_STATUT_CATEG"_s)},
        {u"CTT_CODE_PCS"_s, Texte(a, u"ACT_CODE_PCS"_s)},
        {u"CTT_COMPLT_PCS"_s, Texte(a, u"ACT_COMP_PCS"_s)},
        {u"CTT_LIBELLE_EMPLOI"_s, Texte(a, u"ACT_EMPLOI"_s)},
        {u"CTT_NATURE_CONTRAT"_s, Texte(a, u"ACT_NATURE"_s)},
        {u"CTT_NUM_CONTRAT"_s, Texte(a, u"ACT_NUMERO"_s)},
        {u"CTT_UNITE_MESURE"_s, Texte(a, u"ACT_UNIT_MESURE_QUOTITE"_s)},
        {u"CTT_R_NB_HEURES"_s, Nombre(Texte(a, u"ACT_QUOTITE_TRAVAIL"_s))},
        {u"CTT_MODALITE_EXERCICE"_s, Texte(a, u"ACT_MOD_EX_TVL"_s)},
        {u"CTT_CONV_COL"_s, Texte(a, u"ACT_CC_CODE"_s)},
        {u"CTT_RISQUE_REGIME_MAL"_s, Texte(a, u"ACT_REG_RISQ_MALADIE"_s)},
        {u"CTT_RISQUE_REGIME_VIEILL"_s, Texte(a, u"ACT_REG_RISQ_VIEIL"_s)},
        {u"CTT_MOTIF_RECOURS"_s, Texte(a, u"ACT_CDD_MOTIF"_s)},
        {u"CTT_R_TX_DED_FORF_FP"_s, Montant(a, u"ACT_ABATT"_s)},
        {u"CTT_STATUT_ETRANGER"_s, QString::number(Montant(a, u"ACT_TRAVAILLEUR_ETRANGER"_s))},
        {u"CTT_MOTIF_EXCLUSION_DSN"_s, Texte(a, u"ACT_MOTIF_EXCL_DSN"_s)},
        {u"CTT_RISQUE_DELEG_MAL"_s, Texte(a, u"ACT_REG_MALADIE_DELEG"_s)},
        {u"CTT_EMPLOIS_MULTIPLES"_s, Texte(a, u"ACT_EMPLOI_MULTI"_s)},
        {u"CTT_EMPLOYEURS_MULTIPLES"_s, Texte(a, u"ACT_EMPLOY_MULTI"_s)},
        {u"CTT_RISQUE_REGIME_AT"_s, Texte(a, u"ACT_REG_RISQ_ACC"_s)},
        {u"CTT_TPS_PARTIEL_TX_PLEIN"_s, Texte(a, u"ACT_PARTIEL_COTIS_PLEIN"_s)},
        {u"CTT_DISPOSITIF_PUBLIC"_s, Texte(a, u"ACT_DISP_POL_PUB"_s)},
    };
    const QString finPrevue = DateSql(a, u"ACT_FIN_INIT_CDD"_s);
    // Both dates are "yyyyMMdd" texts, whose alphabetical order is that of the dates: "20240630"
    // comes after "20240101". When the planned end is missing or not after the entry, the column
    // is left out, so an update keeps the end already stored.
    if (finPrevue > entree)
        valeurs.append({u"CTT_DATE_FIN_PREV"_s, finPrevue});
    const qint64 cttId = EnregistrerTable(u"CONTRAT"_s, valeurs, id);
    const int idImp = a.FieldByName(u"ACT_ID_IMP"_s)->AsInteger();
    // EnregistrerSalaireDeBase finds the contract's base id through this entry.
    if (!TableauCorrespAct.contains(idImp))
        TableauCorrespAct.insert(idImp, cttId);
}

void TEnregistrementImportDSN::EnregistrerLieuTravail()
{
    TDataSet &l = *Import.TableKbmLIEU_TRAVAIL;
    const QString siret = Texte(l, u"LT_SIRET"_s);
    // A workplace read again is updated rather than added once more at every import.
    const qint64 id = Chercher(u"SELECT LT_ID FROM LIEU_TRAVAIL WHERE LT_SIRET = :SIRET ORDER BY LT_ID"_s,
                               {{u"SIRET"_s, siret}});
    const qint64 ltId =
        EnregistrerTable(u"LIEU_TRAVAIL"_s,
                         {
                             {u"LT_LIBELLE"_s, Texte(l, u"LT_NAT_VOIE"_s)},
                             {u"LT_SIRET"_s, siret},
                             {u"LT_APET"_s, Texte(l, u"LT_APE"_s)},
                             {u"LT_NUM_LIB"_s, Texte(l, u"LT_NAT_VOIE"_s)},
                             {u"LT_CODE_POSTAL"_s, Texte(l, u"LT_POSTAL"_s)},
                             {u"LT_VILLE"_s, Texte(l, u"LT_LOCALITE"_s)},
                             {u"LT_PAYS"_s, Texte(l, u"LT_PAYS"_s)},
                             {u"LT_CODE_DISTRI_ETRANGER"_s, Texte(l, u"LT_DISTRI_ETRANGER"_s)},
                             {u"LT_CPLT_ADRESSE"_s, Texte(l, u"LT_CPLT"_s)},
                             {u"LT_SERVICE_DISTRI"_s, Texte(l, u"LT_CPLT_DISTRI"_s)},
                             {u"LT_NATURE_JURIDIQUE"_s, Texte(l, u"LT_NAT_JUR"_s)},
                             {u"LT_CODE_INSEE"_s, Texte(l, u"LT_INSEE"_s)},
                         },
                         id);
    const int idImp = l.FieldByName(u"LT_ID_IMP"_s)->AsInteger();
    // Several import ids may lead to the same base id here; each needs its own entry, because a
    // contract arrives with the import id of the row its SIRET finds.
    if (!TableauCorrespLt.contains(idImp))
        TableauCorrespLt.insert(idImp, ltId);
}

void TEnregistrementImportDSN::EnregistrerSalaireDeBase()
{
    TDataSet &r = *Import.TableKbmREMUNERATION;
    TDataSet &a = *Import.TableKbmACTIVITE;
    qint64 cttId = 0;
    // The contract number is searched together with the establishment, as two establishments may
    // use the same number. The call moves the contracts' table, no longer being walked for this
    // establishment, and cttId stays 0 when nothing is found.
    if (FIndex->Activites.Premiere({Texte(r, u"ACT_NUMERO"_s), r.FieldByName(u"ETA_ID_IMP"_s)->AsInteger()}))
        cttId = TableauCorrespAct.value(a.FieldByName(u"ACT_ID_IMP"_s)->AsInteger(), 0);
    // Formatted once for both the search and the write, so that a base salary imported again is
    // matched on the very texts stored the first time.
    const QString debut = DateSql(r, u"REM_DATE_DEB"_s), fin = DateSql(r, u"REM_DATE_FIN"_s);
    const qint64 id =
        Chercher(u"SELECT SDB_ID FROM SALAIRE_DE_BASE WHERE CTT_ID = :CTT AND SDB_DATE_DEB = :DEB "
                 "AND SDB_DATE_FIN = :FIN ORDER BY SDB_ID"_s,
                 {{u"CTT"_s, cttId}, {u"DEB"_s, debut}, {u"FIN"_s, fin}});
    // The period written comes from FDatePeriode rather than from the row, and a type that is not
    // a whole number is stored as 0.
    const qint64 sdbId = EnregistrerTable(
        u"SALAIRE_DE_BASE"_s,
        {
            {u"CTT_ID"_s, cttId},
            {u"SDB_DATE_DEB"_s, debut},
            {u"SDB_DATE_FIN"_s, fin},
            {u"SDB_I_TYPE"_s, Texte(r, u"REM_TYPE"_s).toInt()},
            {u"SDB_R_MT_SAL"_s, Montant(r, u"REM_MONTANT"_s)},
            {u"SDB_DATE_PERIODE"_s, DateSerial::ToQDate(FDatePeriode).toString(u"yyyyMMdd"_s)},
        },
        id);
    const int idImp = r.FieldByName(u"REM_ID_IMP"_s)->AsInteger();
    if (!TableauCorrespRem.contains(idImp))
        TableauCorrespRem.insert(idImp, sdbId);
}
