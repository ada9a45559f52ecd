/*
 * Turns monthly DSN files into rows of six in-memory tables: company, establishments, employees,
 * contracts, workplaces and pay. ImporterFichier parses a file into a tree of blocks and checks
 * that it is complete; ImporterBloc then walks the tree parent first and passes the blocks it
 * knows to ImporterLigne, which finds a row by its key or appends one and has it filled from a
 * definition list. A block can depend on those met before it, through IdImpEta and the current
 * employee row, so the walk must keep the file's order. Files add up until Raz, and one that fails
 * is undone by Annuler.
 */
#include "dsn/import/ImportFichierDSN.h"

#include "base/QELChaine.h"
#include "base/QELException.h"
#include "model/norme/BlocDSN.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QDate>
#include <QHash>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Text columns are wide enough for the norm's longest identity values (names, addresses, labels),
// so that nothing read is cut.
constexpr int LargeurTexte = 255;

const QString BlocDeclaration = u"S20.G00.05"_s;

using TFonction = std::function<QVariant(TImportFichierDSN &, const TBlocDSN &, const QString &)>;

// The value functions by the names the mapping tables give.
const QHash<QString, TFonction> &Fonctions()
{
    using I = TImportFichierDSN;
    // std::function treats its first argument as the object when it holds a pointer to a member,
    // so const and non-const methods share one signature. A name in a definition list that is not
    // in this table makes Appeler throw.
    const auto c = [](auto F) { return TFonction(F); };
    static const QHash<QString, TFonction> table = {
        {u"RecupererValeurString"_s, c(&I::RecupererValeurString)},
        {u"RecupererValeurInteger"_s, c(&I::RecupererValeurInteger)},
        {u"RecupererValeurBooleen"_s, c(&I::RecupererValeurBooleen)},
        {u"RecupererValeurDate"_s, c(&I::RecupererValeurDate)},
        {u"RecupererValeurCurrency"_s, c(&I::RecupererValeurCurrency)},
        {u"NouveauEtaIdImp"_s, c(&I::NouveauEtaIdImp)},
        {u"NouveauSalIdImp"_s, c(&I::NouveauSalIdImp)},
        {u"NouveauActIdImp"_s, c(&I::NouveauActIdImp)},
        {u"NouveauLtIdImp"_s, c(&I::NouveauLtIdImp)},
        {u"NouveauRemIdImp"_s, c(&I::NouveauRemIdImp)},
        {u"RecupererEtaIdImp"_s, c(&I::RecupererEtaIdImp)},
        {u"RecupererSalIdImp"_s, c(&I::RecupererSalIdImp)},
        {u"RecupererActIdImp"_s, c(&I::RecupererActIdImp)},
        {u"RecupererLtIdImp"_s, c(&I::RecupererLtIdImp)},
        {u"RecupererRemIdImp"_s, c(&I::RecupererRemIdImp)},
        {u"RecupererEntDateExport"_s, c(&I::RecupererEntDateExport)},
        {u"RecupererSalNir"_s, c(&I::RecupererSalNir)},
    };
    return table;
}

// Used when a definition names no function. A type name not listed here is read as text, as in
// TypeColonne and Ecrire, so a new type has to be added to all three.
QString FonctionParDefaut(const QString &Type)
{
    if (Type == u"integer"_s)
        return u"RecupererValeurInteger"_s;
    if (Type == u"boolean"_s)
        return u"RecupererValeurBooleen"_s;
    if (Type == u"date"_s)
        return u"RecupererValeurDate"_s;
    if (Type == u"float"_s)
        return u"RecupererValeurCurrency"_s;
    return u"RecupererValeurString"_s;
}

TFieldType TypeColonne(const QString &Type)
{
    if (Type == u"integer"_s)
        return ftInteger;
    if (Type == u"boolean"_s)
        return ftBoolean;
    if (Type == u"date"_s)
        return ftDate;
    if (Type == u"float"_s)
        return ftCurrency;
    return ftString;
}

void Ecrire(TField &Champ, const QString &Type, const QVariant &Valeur)
{
    if (Type == u"integer"_s)
        Champ.SetAsInteger(Valeur.toInt());
    else if (Type == u"boolean"_s)
        Champ.SetAsBoolean(Valeur.toBool());
    else if (Type == u"date"_s) {
        const TDateTime d = Valeur.toDouble();
        // RecupererValeurDate gives 0 for a missing date; the field is left null rather than
        // holding day 0.
        if (d == 0)
            Champ.Clear();
        else
            Champ.SetAsDateTime(d);
    } else if (Type == u"float"_s)
        Champ.SetAsCurrency(Valeur.value<Currency>());
    else
        Champ.SetAsString(Valeur.toString());
}

// Whether the field holds the value, compared in the field's own type.
bool Egal(const TField &Champ, const QVariant &Valeur)
{
    // A null date equals 0, so a pay period without an end date can be found again; a null integer
    // equals nothing.
    switch (Champ.DataType()) {
    case ftInteger:
        return !Champ.IsNull() && Champ.AsInteger() == Valeur.toInt();
    case ftDate:
        return (Champ.IsNull() ? 0.0 : Champ.AsDateTime()) == Valeur.toDouble();
    default:
        return Champ.AsString() == Valeur.toString();
    }
}

// A key's part as the comparison of Egal sees it: integers as numbers (a null one matches nothing),
// dates as day serials (none is 0), everything else as text.
QString PartieStockee(const TField &Champ)
{
    // Must give the same text as PartieCherchee for equal values, or an existing row would be
    // missed and added twice. The "-" cannot equal a number's text, and 17 significant digits are
    // enough to tell two different doubles apart.
    switch (Champ.DataType()) {
    case ftInteger:
        return Champ.IsNull() ? u"-"_s : QString::number(Champ.AsInteger());
    case ftDate:
        return QString::number(Champ.IsNull() ? 0.0 : Champ.AsDateTime(), 'g', 17);
    default:
        return Champ.AsString();
    }
}

// The column's type decides the form, not the QVariant's: a date given as the number 45000 becomes
// "45000", as on the stored side.
QString PartieCherchee(const TField &Champ, const QVariant &Valeur)
{
    switch (Champ.DataType()) {
    case ftInteger:
        return QString::number(Valeur.toInt());
    case ftDate:
        return QString::number(Valeur.toDouble(), 'g', 17);
    default:
        return Valeur.toString();
    }
}

// A u"" placed before an ordinary literal joins with it into a char16_t string. The third value is
// the rubric's number inside the block and the fourth the name of the function that supplies the
// value; either may be empty.
#define CHAMP(Nom, Type, Segment, Fonction)                                                                  \
    {                                                                                                        \
        u"" Nom, u"" Type, u"" Segment, u"" Fonction                                                         \
    }

} // namespace

const QList<TDefinitionChamp> &TImportFichierDSN::DefinitionsENTREPRISE()
{
    static const QList<TDefinitionChamp> d = {
        CHAMP("ENT_SIREN", "string", "001", ""),
        CHAMP("ENT_NIC", "string", "002", ""),
        CHAMP("ENT_APE", "string", "003", ""),
        CHAMP("ENT_NAT_VOIE", "string", "004", ""),
        CHAMP("ENT_POSTAL", "string", "005", ""),
        CHAMP("ENT_LOCALITE", "string", "006", ""),
        CHAMP("ENT_CPLT", "string", "007", ""),
        CHAMP("ENT_CPLT_DISTRI", "string", "008", ""),
        CHAMP("ENT_PAYS", "string", "010", ""),
        CHAMP("ENT_DISTRI_ETRANGER", "string", "011", ""),
        CHAMP("ENT_IMPLANTATION", "string", "012", ""),
        CHAMP("ENT_DATE_EXPORT", "date", "", "RecupererEntDateExport"),
    };
    return d;
}

// ETA_CODE, ETA_RS and ETA_IMPORTER have neither rubric nor function, so RemplirChamps leaves them
// alone: they hold the user's choices, set by the import window.
const QList<TDefinitionChamp> &TImportFichierDSN::DefinitionsETABLISSEMENT()
{
    static const QList<TDefinitionChamp> d = {
        CHAMP("ETA_ID_IMP", "integer", "", "NouveauEtaIdImp"),
        CHAMP("ETA_CODE", "string", "", ""),
        CHAMP("ETA_RS", "string", "", ""),
        CHAMP("ETA_NIC", "string", "001", ""),
        CHAMP("ETA_APE", "string", "002", ""),
        CHAMP("ETA_NAT_VOIE", "string", "003", ""),
        CHAMP("ETA_POSTAL", "string", "004", ""),
        CHAMP("ETA_LOCALITE", "string", "005", ""),
        CHAMP("ETA_CPLT", "string", "006", ""),
        CHAMP("ETA_CPLT_DISTRI", "string", "007", ""),
        CHAMP("ETA_EFFECTIF", "float", "008", ""),
        CHAMP("ETA_TYPE_REM_ASS", "string", "009", ""),
        CHAMP("ETA_PAYS", "string", "015", ""),
        CHAMP("ETA_DISTRI_ETRANGER", "string", "016", ""),
        CHAMP("ETA_NAT_JURIDIQUE", "string", "017", ""),
        CHAMP("ETA_CONV_COLLECTIVE", "string", "022", ""),
        CHAMP("ETA_IMPORTER", "boolean", "", ""),
    };
    return d;
}

// ETA_ID_IMP ties the employee to an establishment and is part of the row's key with the NIR, so a
// person declared by two establishments has two rows here.
const QList<TDefinitionChamp> &TImportFichierDSN::DefinitionsSALARIE()
{
    static const QList<TDefinitionChamp> d = {
        CHAMP("SAL_ID_IMP", "integer", "", "NouveauSalIdImp"),
        CHAMP("ETA_ID_IMP", "integer", "", "RecupererEtaIdImp"),
        CHAMP("SAL_NIR", "string", "001", ""),
        CHAMP("SAL_NOM", "string", "002", ""),
        CHAMP("SAL_NOM_MAR", "string", "003", ""),
        CHAMP("SAL_PRE", "string", "004", ""),
        CHAMP("SAL_TITRE", "string", "005", ""),
        CHAMP("SAL_DATE_NAISS", "date", "006", ""),
        CHAMP("SAL_LIEU_NAISS", "string", "007", ""),
        CHAMP("SAL_NAT_VOIE", "string", "008", ""),
        CHAMP("SAL_POSTAL", "string", "009", ""),
        CHAMP("SAL_LOCALITE", "string", "010", ""),
        CHAMP("SAL_PAYS", "string", "011", ""),
        CHAMP("SAL_DISTRI_ETRANGER", "string", "012", ""),
        CHAMP("SAL_CODIFICATION_UE", "string", "013", ""),
        CHAMP("SAL_DEPT_NAISS", "string", "014", ""),
        CHAMP("SAL_PAYS_NAISS", "string", "015", ""),
        CHAMP("SAL_CPLT", "string", "016", ""),
        CHAMP("SAL_CPLT_DISTRI", "string", "017", ""),
        CHAMP("SAL_EMAIL", "string", "018", ""),
        CHAMP("SAL_MATRICULE", "string", "019", ""),
        CHAMP("SAL_NTT", "string", "020", ""),
        CHAMP("SAL_STATUT_ETRANG_FISC", "string", "022", ""),
        CHAMP("SAL_CUMUL_EMPLOI_RETRAITE", "string", "023", ""),
        CHAMP("SAL_DIPLOME", "string", "025", ""),
        CHAMP("SAL_LIB_PAYS_NAISS", "string", "029", ""),
    };
    return d;
}

// The NIR has no rubric in this list: RecupererSalNir takes it from the current employee row.
// LT_SIRET is also the key of the workplace table.
const QList<TDefinitionChamp> &TImportFichierDSN::DefinitionsACTIVITE()
{
    static const QList<TDefinitionChamp> d = {
        CHAMP("ACT_ID_IMP", "integer", "", "NouveauActIdImp"),
        CHAMP("ETA_ID_IMP", "integer", "", "RecupererEtaIdImp"),
        CHAMP("SAL_NIR", "string", "", "RecupererSalNir"),
        CHAMP("ACT_DATE_ENT", "date", "001", ""),
        CHAMP("ACT_STATUT_CONV", "string", "002", ""),
        CHAMP("ACT_STATUT_CATEG", "string", "003", ""),
        CHAMP("ACT_CODE_PCS", "string", "004", ""),
        CHAMP("ACT_COMP_PCS", "string", "005", ""),
        CHAMP("ACT_EMPLOI", "string", "006", ""),
        CHAMP("ACT_NATURE", "string", "007", ""),
        CHAMP("ACT_DISP_POL_PUB", "string", "008", ""),
        CHAMP("ACT_NUMERO", "string", "009", ""),
        CHAMP("ACT_FIN_INIT_CDD", "date", "010", ""),
        CHAMP("ACT_UNIT_MESURE_QUOTITE", "string", "011", ""),
        CHAMP("ACT_QUOTITE_TRAVAIL", "string", "013", ""),
        CHAMP("ACT_MOD_EX_TVL", "string", "014", ""),
        CHAMP("ACT_COMP_BASE", "string", "016", ""),
        CHAMP("ACT_CC_CODE", "string", "017", ""),
        CHAMP("ACT_REG_RISQ_MALADIE", "string", "018", ""),
        CHAMP("LT_SIRET", "string", "019", ""),
        CHAMP("ACT_REG_RISQ_VIEIL", "string", "020", ""),
        CHAMP("ACT_CDD_MOTIF", "string", "021", ""),
        CHAMP("ACT_ABATT", "float", "023", ""),
        CHAMP("ACT_TRAVAILLEUR_ETRANGER", "float", "024", ""),
        CHAMP("ACT_MOTIF_EXCL_DSN", "string", "025", ""),
        CHAMP("ACT_REG_MALADIE_DELEG", "string", "035", ""),
        CHAMP("ACT_EMPLOI_MULTI", "string", "036", ""),
        CHAMP("ACT_EMPLOY_MULTI", "string", "037", ""),
        CHAMP("ACT_REG_RISQ_ACC", "string", "039", ""),
        CHAMP("ACT_AT_CODE", "string", "040", ""),
        CHAMP("ACT_POS_CC", "string", "041", ""),
        CHAMP("ACT_PARTIEL_COTIS_PLEIN", "string", "044", ""),
        CHAMP("ACT_STATUT_BOETH", "string", "072", ""),
        CHAMP("ACT_COMP_DPP", "string", "073", ""),
    };
    return d;
}

const QList<TDefinitionChamp> &TImportFichierDSN::DefinitionsLIEU_TRAVAIL()
{
    static const QList<TDefinitionChamp> d = {
        CHAMP("LT_ID_IMP", "integer", "", "NouveauLtIdImp"),
        CHAMP("ETA_ID_IMP", "integer", "", "RecupererEtaIdImp"),
        CHAMP("LT_SIRET", "string", "001", ""),
        CHAMP("LT_APE", "string", "002", ""),
        CHAMP("LT_NAT_VOIE", "string", "003", ""),
        CHAMP("LT_POSTAL", "string", "004", ""),
        CHAMP("LT_LOCALITE", "string", "005", ""),
        CHAMP("LT_PAYS", "string", "006", ""),
        CHAMP("LT_DISTRI_ETRANGER", "string", "007", ""),
        CHAMP("LT_CPLT", "string", "008", ""),
        CHAMP("LT_CPLT_DISTRI", "string", "009", ""),
        CHAMP("LT_NAT_JUR", "string", "010", ""),
        CHAMP("LT_INSEE", "string", "011", ""),
    };
    return d;
}

// Apart from REM_ID_IMP, the hours and the amount are the only columns outside the key, so reading
// the same period again replaces these two.
const QList<TDefinitionChamp> &TImportFichierDSN::DefinitionsREMUNERATION()
{
    static const QList<TDefinitionChamp> d = {
        CHAMP("REM_ID_IMP", "integer", "", "NouveauRemIdImp"),
        CHAMP("ETA_ID_IMP", "integer", "", "RecupererEtaIdImp"),
        CHAMP("REM_DATE_DEB", "date", "001", ""),
        CHAMP("REM_DATE_FIN", "date", "002", ""),
        CHAMP("ACT_NUMERO", "string", "010", ""),
        CHAMP("REM_TYPE", "string", "011", ""),
        CHAMP("REM_NB_HEURES", "float", "012", ""),
        CHAMP("REM_MONTANT", "float", "013", ""),
    };
    return d;
}

#undef CHAMP

// The length in front keeps different splits apart: "AB" and "C" give "2:AB1:C", "A" and "BC" give
// "1:A2:BC", where plain joining would give "ABC" for both. An empty part still shows, as "0:".
void TImportFichierDSN::AjouterPartieCle(QString &Cle, const QString &Partie)
{
    Cle += QString::number(Partie.size());
    Cle += u':';
    Cle += Partie;
}

TImportFichierDSN::TImportFichierDSN()
{
    Raz();
}

TImportFichierDSN::~TImportFichierDSN() = default;

std::unique_ptr<TDataSet> TImportFichierDSN::CreerTableMemoire(const QList<TDefinitionChamp> &Definitions)
{
    auto table = std::make_unique<TDataSet>();
    for (const TDefinitionChamp &d : Definitions) {
        const TFieldType type = TypeColonne(QString::fromUtf16(d.TypeChamp));
        table->AddField(
            CreateFieldOfType(type, QString::fromUtf16(d.Nom), type == ftString ? LargeurTexte : 0));
    }
    table->Open();
    return table;
}

void TImportFichierDSN::Raz()
{
    // The index is keyed by table address and holds pointers to the table's fields. Cleared before
    // the tables are replaced, it cannot serve a new table that happens to get an old one's
    // address.
    FIndex.clear();
    FMoisDeclares.clear();
    TableKbmENTREPRISE = CreerTableMemoire(DefinitionsENTREPRISE());
    TableKbmETABLISSEMENT = CreerTableMemoire(DefinitionsETABLISSEMENT());
    TableKbmSALARIE = CreerTableMemoire(DefinitionsSALARIE());
    TableKbmACTIVITE = CreerTableMemoire(DefinitionsACTIVITE());
    TableKbmLIEU_TRAVAIL = CreerTableMemoire(DefinitionsLIEU_TRAVAIL());
    TableKbmREMUNERATION = CreerTableMemoire(DefinitionsREMUNERATION());
}

// Checks that need only the file's structure come first. ImporterBloc can still refuse the file
// half-way, for its SIREN, its nature or a bad value, and then what it changed is put back before
// the exception reaches the caller.
void TImportFichierDSN::ImporterFichier(const QString &CheminFichier, TDateTime)
{
    if (!CheminFichier.endsWith(u".dsn"_s, Qt::CaseInsensitive))
        throw EFichier(u"Le fichier n'a pas une extension DSN correcte"_s);
    const TBlocDSN arbre(CheminFichier);
    // Refused before any row is added: a file of another kind, one whose reading stopped on a line the
    // norm places nowhere (its later lines would be lost), one cut before its closing totals.
    if (arbre.Bloc != u"S10.G00.00"_s)
        throw EFichier(u"Le fichier n'est pas un fichier DSN : sa première ligne n'est pas une rubrique "
                       "S10.G00.00"_s);
    if (arbre.LnFin < arbre.NbLignes)
        throw EFichier(u"Le fichier DSN est illisible à partir de la ligne %1"_s.arg(arbre.LnFin + 1));
    bool declaration = false, fin = false;
    for (const auto &enfant : arbre.BlocEnfants) {
        declaration = declaration || enfant->Bloc == BlocDeclaration;
        fin = fin || enfant->Bloc == u"S90.G00.90"_s;
    }
    if (!fin)
        throw EFichier(u"Le fichier DSN est incomplet : le bloc S90.G00.90 de fin de déclaration manque"_s);
    if (!declaration)
        throw EFichier(u"Le fichier ne contient pas une DSN mensuelle"_s);
    FAvant.clear();
    for (TDataSet *t : {TableKbmENTREPRISE.get(), TableKbmETABLISSEMENT.get(), TableKbmSALARIE.get(),
                        TableKbmACTIVITE.get(), TableKbmLIEU_TRAVAIL.get(), TableKbmREMUNERATION.get()})
        FAvant[t].NbLignes = t->RecordCount();
    // The catch below restores these by position, so both lists must keep the same order.
    const std::array<qint32, 5> compteurs{IdImpEta, IdImpSal, IdImpAct, IdImpLt, IdImpRem};
    FMoisFichier.clear();
    try {
        ImporterBloc(arbre);
    } catch (...) {
        // Annuler reads FAvant, which is therefore cleared only afterwards. With the counters put
        // back as well, the next file starts as if this one had not been read.
        Annuler();
        IdImpEta = compteurs[0];
        IdImpSal = compteurs[1];
        IdImpAct = compteurs[2];
        IdImpLt = compteurs[3];
        IdImpRem = compteurs[4];
        FAvant.clear();
        throw;
    }
    FAvant.clear();
    // Only a file read whole counts its month.
    if (!FMoisFichier.isEmpty() && !FMoisDeclares.contains(FMoisFichier))
        FMoisDeclares << FMoisFichier;
}

// Restores the old rows first, then deletes the new ones. The old ones are found by row number,
// which holds because new rows are only appended after them.
void TImportFichierDSN::Annuler()
{
    for (auto t = FAvant.cbegin(); t != FAvant.cend(); ++t) {
        TDataSet &table = *t.key();
        if (table.State() != dsBrowse)
            table.Cancel();
        for (auto l = t->Valeurs.cbegin(); l != t->Valeurs.cend(); ++l) {
            table.SetRecNo(l.key());
            table.Edit();
            for (int c = 0; c < table.FieldCount(); ++c)
                table.Fields(c)->SetValue(l->at(c));
            table.Post();
        }
        // Rows are appended at the end: the file's own are those beyond the former count.
        while (table.RecordCount() > t->NbLignes) {
            // Deleting from the end leaves the other row numbers unchanged: with 10 rows before
            // and 13 now, rows 13, 12 and 11 go.
            table.SetRecNo(table.RecordCount());
            table.Delete();
        }
        // The index may still name deleted rows or replaced keys, so Localiser has to build a new
        // one.
        FIndex.remove(t.key());
    }
}

// Looks a row up by key and, when it returns true, leaves the cursor on it for the caller to edit.
// On false the cursor may have moved, because a rebuild walks the whole table. A table must be
// searched with the same fields each time: only their number is compared with the index.
bool TImportFichierDSN::Localiser(TDataSet &Table, const QStringList &Champs, const QVariantList &Valeurs)
{
    TIndex &index = FIndex[&Table];
    // A hit is checked against the row: a user who changed a key in place gets the index rebuilt.
    for (bool reconstruit = false;; reconstruit = true) {
        // A new index has no fields, so this builds it at first use. A row count that differs from
        // the index's means that rows were added or removed without going through RemplirChamps.
        if (reconstruit || index.NbLignes != Table.RecordCount() || index.Champs.size() != Champs.size()) {
            index = TIndex();
            for (const QString &c : Champs)
                index.Champs << Table.FieldByName(c);
            for (int i = 1; i <= Table.RecordCount(); ++i) {
                Table.SetRecNo(i);
                Indexer(Table);
            }
            index.NbLignes = Table.RecordCount();
        }
        QString cle;
        for (int k = 0; k < index.Champs.size(); ++k)
            TImportFichierDSN::AjouterPartieCle(cle, PartieCherchee(*index.Champs[k], Valeurs[k]));
        const auto trouve = index.Lignes.constFind(cle);
        if (trouve == index.Lignes.cend())
            return false;
        const int ligne = *trouve;
        Table.SetRecNo(ligne);
        bool egal = true;
        for (int k = 0; k < index.Champs.size() && egal; ++k)
            egal = Egal(*index.Champs[k], Valeurs[k]);
        // The answer of a fresh index is final, so the loop runs at most twice.
        if (egal || reconstruit)
            return egal;
    }
}

// Adds the current row under its key. If two rows share it, the lower number is kept, as a search
// from the top would find: rows 3 and 7 give 3. An edited row's former key is not removed;
// Localiser's comparison with the row catches such a stale entry.
void TImportFichierDSN::Indexer(TDataSet &Table)
{
    TIndex &index = FIndex[&Table];
    QString cle;
    for (const TField *c : std::as_const(index.Champs))
        TImportFichierDSN::AjouterPartieCle(cle, PartieStockee(*c));
    index.Lignes.insert(cle, std::min(Table.RecNo(), index.Lignes.value(cle, Table.RecNo())));
}

void TImportFichierDSN::VerifierNature(const TBlocDSN &Bloc) const
{
    if (!RecupererValeurBooleen(Bloc, u"001"_s).toBool())
        throw EFichier(u"Le fichier ne contient pas une DSN mensuelle"_s);
}

// The dossier's SIREN, when known, is the sole reference. Without it the rows already read decide,
// and the first file finds none and passes. A refused file's rows are taken back, so it does not
// fix the SIREN for the next ones.
void TImportFichierDSN::VerifierSiren(const QString &Siren) const
{
    if (!FSiren.isEmpty()) {
        if (Siren != FSiren)
            throw EFichier(
                u"Le fichier déclare l'entreprise de SIREN %1, le dossier est celui de l'entreprise "
                "de SIREN %2 : rien n'en est importé"_s.arg(Siren.isEmpty() ? u"(aucun)"_s : Siren, FSiren));
        return;
    }
    // Rows kept from the files read before this one: the first company read is the import's.
    for (int i = 1; i <= TableKbmENTREPRISE->RecordCount(); ++i) {
        TableKbmENTREPRISE->SetRecNo(i);
        const QString avant = TableKbmENTREPRISE->FieldByName(u"ENT_SIREN"_s)->AsString();
        if (avant != Siren)
            throw EFichier(
                u"Le fichier déclare l'entreprise de SIREN %1, les fichiers déjà lus celle de SIREN "
                "%2 : rien n'en est importé"_s.arg(Siren.isEmpty() ? u"(aucun)"_s : Siren, avant));
    }
}

// Handles the block, then its children in order, so that the establishment and the employee a
// child refers to are already in place. A block with another code adds no row itself, but its
// children are still visited.
void TImportFichierDSN::ImporterBloc(const TBlocDSN &Bloc)
{
    const QString &code = Bloc.Bloc;
    const auto texte = [&](const char16_t *Segment) {
        return RecupererValeurString(Bloc, QString::fromUtf16(Segment));
    };
    const auto date = [&](const char16_t *Segment) {
        return RecupererValeurDate(Bloc, QString::fromUtf16(Segment));
    };
    if (code == BlocDeclaration) {
        VerifierNature(Bloc);
        // The declared month, "01MMYYYY".
        const QString mois = texte(u"005").toString();
        // "01032024" gives "2024" and "03", hence "202403". An invalid date leaves the month empty
        // without refusing the file.
        if (QDate::fromString(mois, u"ddMMyyyy"_s).isValid())
            FMoisFichier = mois.mid(4) + mois.mid(2, 2);
    } else if (code == u"S21.G00.06"_s) {
        // Checked before the row is written, so that a file of another company never updates or
        // joins the rows already read.
        VerifierSiren(texte(u"001").toString());
        ImporterLigne(*TableKbmENTREPRISE, DefinitionsENTREPRISE(), {u"ENT_SIREN"_s, u"ENT_NIC"_s},
                      {texte(u"001"), texte(u"002")}, Bloc);
    } else if (code == u"S21.G00.11"_s) {
        ImporterLigne(*TableKbmETABLISSEMENT, DefinitionsETABLISSEMENT(), {u"ETA_NIC"_s}, {texte(u"001")},
                      Bloc);
    } else if (code == u"S21.G00.30"_s) {
        ImporterLigne(*TableKbmSALARIE, DefinitionsSALARIE(), {u"SAL_NIR"_s, u"ETA_ID_IMP"_s},
                      {texte(u"001"), IdImpEta}, Bloc);
    } else if (code == u"S21.G00.40"_s) {
        ImporterLigne(*TableKbmACTIVITE, DefinitionsACTIVITE(),
                      {u"SAL_NIR"_s, u"ACT_DATE_ENT"_s, u"ETA_ID_IMP"_s},
                      {RecupererSalNir(Bloc, {}), date(u"001"), IdImpEta}, Bloc);
    } else if (code == u"S21.G00.51"_s) {
        // One row per pay element of a contract and a period: a month read again updates it.
        ImporterLigne(*TableKbmREMUNERATION, DefinitionsREMUNERATION(),
                      {u"REM_DATE_DEB"_s, u"REM_DATE_FIN"_s, u"ACT_NUMERO"_s, u"REM_TYPE"_s, u"ETA_ID_IMP"_s},
                      {date(u"001"), date(u"002"), texte(u"010"), texte(u"011"), IdImpEta}, Bloc);
    } else if (code == u"S21.G00.85"_s) {
        ImporterLigne(*TableKbmLIEU_TRAVAIL, DefinitionsLIEU_TRAVAIL(), {u"LT_SIRET"_s}, {texte(u"001")},
                      Bloc);
    }
    for (const auto &enfant : Bloc.BlocEnfants)
        ImporterBloc(*enfant);
}

void TImportFichierDSN::ImporterLigne(TDataSet &Table, const QList<TDefinitionChamp> &Definitions,
                                      const QStringList &Champs, const QVariantList &Valeurs,
                                      const TBlocDSN &Bloc)
{
    const bool trouve = Localiser(Table, Champs, Valeurs);
    if (trouve) {
        // The row's former values, kept once for the file, in case the file is refused later.
        TAvant &avant = FAvant[&Table];
        // Rows beyond NbLignes came from this file and would be deleted, so their values need no
        // copy. The contains test keeps the first copy, since a second update would save values
        // the file itself wrote.
        if (Table.RecNo() <= avant.NbLignes && !avant.Valeurs.contains(Table.RecNo())) {
            QVariantList valeurs;
            for (int c = 0; c < Table.FieldCount(); ++c)
                valeurs << Table.Fields(c)->Value();
            avant.Valeurs.insert(Table.RecNo(), valeurs);
        }
    }
    if (trouve && &Table == TableKbmETABLISSEMENT.get()) {
        // An establishment met again (another month) keeps its identifier, so that the employees,
        // contracts and pay of every month stay tied to the one row written for it.
        IdImpEta = Table.FieldByName(u"ETA_ID_IMP"_s)->AsInteger();
    }
    if (trouve)
        Table.Edit();
    else
        Table.Append();
    RemplirChamps(Table, Definitions, Bloc, !trouve);
}

// An absent rubric writes an empty value, so on an update the file read last decides: a SAL_EMAIL
// missing from it is blanked, even if an earlier file gave one.
void TImportFichierDSN::RemplirChamps(TDataSet &Table, const QList<TDefinitionChamp> &Definitions,
                                      const TBlocDSN &Bloc, bool Nouvelle)
{
    for (const TDefinitionChamp &d : Definitions) {
        const QString segment = QString::fromUtf16(d.Segment), type = QString::fromUtf16(d.TypeChamp);
        QString fonction = QString::fromUtf16(d.Fonction);
        if (fonction.isEmpty() && segment.isEmpty())
            continue;
        if (fonction.isEmpty())
            fonction = FonctionParDefaut(type);
        // A new identifier here would cut the establishment off from the rows of earlier files.
        // The other Nouveau functions are called on updates as well.
        if (!Nouvelle && fonction == u"NouveauEtaIdImp"_s)
            continue;
        try {
            Ecrire(*Table.FieldByName(QString::fromUtf16(d.Nom)), type, Appeler(fonction, Bloc, segment));
        } catch (const std::exception &e) {
            // The file is refused: its rows are taken back by the import.
            Table.Cancel();
            throw Exception(u"Erreur au segment %1 : %2"_s.arg(segment, MessageException(e)));
        }
    }
    Table.Post();
    Indexer(Table);
    // Keeping the count in step spares a full rebuild at the next Localiser; without it each
    // appended row would cause one.
    FIndex[&Table].NbLignes = Table.RecordCount();
}

QVariant TImportFichierDSN::Appeler(const QString &Fonction, const TBlocDSN &Bloc, const QString &Segment)
{
    const auto f = Fonctions().constFind(Fonction);
    if (f == Fonctions().constEnd())
        throw Exception(u"Fonction %1 inconnue"_s.arg(Fonction));
    return (*f)(*this, Bloc, Segment);
}

// The integer, boolean, date and currency readers build on this one. For block S21.G00.30 and
// segment "001" the rubric looked up is "S21.G00.30.001"; an absent rubric gives an empty string,
// not an error.
QVariant TImportFichierDSN::RecupererValeurString(const TBlocDSN &Bloc, const QString &Segment) const
{
    const QString valeur = Bloc.Valeur(Bloc.Bloc + u'.' + Segment);
    if (valeur.isNull())
        return QString();
    QString texte = TBlocDSN::ValeurRubrique(valeur);
    // Blanks and control characters at both ends.
    qsizetype debut = 0, fin = texte.size();
    // Characters with codes up to 32 are cut, so "  AB" followed by a tab becomes "AB". On a text
    // of blanks only, debut reaches fin and the second loop does nothing.
    while (debut < fin && texte.at(debut).unicode() <= 32)
        ++debut;
    while (fin > debut && texte.at(fin - 1).unicode() <= 32)
        --fin;
    return texte.mid(debut, fin - debut);
}

// An absent rubric gives 0, whereas a text that is not a whole number throws and so refuses the
// file.
QVariant TImportFichierDSN::RecupererValeurInteger(const TBlocDSN &Bloc, const QString &Segment) const
{
    const QString texte = RecupererValeurString(Bloc, Segment).toString();
    if (texte.isEmpty())
        return 0;
    bool ok = false;
    const int n = texte.toInt(&ok);
    if (!ok)
        throw EConvertError(u"'%1' n'est pas une valeur entière correcte"_s.arg(texte));
    return n;
}

// Anything but "01", absence included, is false; no error is raised.
QVariant TImportFichierDSN::RecupererValeurBooleen(const TBlocDSN &Bloc, const QString &Segment) const
{
    return RecupererValeurString(Bloc, Segment).toString() == u"01"_s;
}

// Expects DDMMYYYY. A text of another length, an empty one included, counts as no date and gives
// 0; eight characters that form no real date throw, as "31022024" does.
QVariant TImportFichierDSN::RecupererValeurDate(const TBlocDSN &Bloc, const QString &Segment) const
{
    const QString texte = RecupererValeurString(Bloc, Segment).toString();
    if (texte.size() != 8)
        return 0.0;
    bool okJ = false, okM = false, okA = false;
    const int j = texte.left(2).toInt(&okJ), m = texte.mid(2, 2).toInt(&okM), a = texte.mid(4).toInt(&okA);
    TDateTime d = 0;
    if (!okJ || !okM || !okA || !DateSerial::TryEncodeDate(a, m, j, d))
        throw EConvertError(u"'%1' n'est pas une date correcte"_s.arg(texte));
    return d;
}

// The result is wrapped as a Currency because Ecrire takes it out as that type. An empty rubric
// gives a default Currency and is not handed to the converter.
QVariant TImportFichierDSN::RecupererValeurCurrency(const TBlocDSN &Bloc, const QString &Segment) const
{
    const QString texte = RecupererValeurString(Bloc, Segment).toString();
    return QVariant::fromValue(texte.isEmpty() ? Currency() : QELChaine::ConvertirChaineEnCurr(texte));
}

// Climbs from the block itself through its parents, so the company's block has to sit under the
// declaration. If the root is passed without meeting it, the exception refuses the file.
QVariant TImportFichierDSN::RecupererEntDateExport(const TBlocDSN &Bloc, const QString &) const
{
    for (const TBlocDSN *b = &Bloc; b; b = b->BlocParent)
        if (b->Bloc == BlocDeclaration)
            return RecupererValeurDate(*b, u"007"_s);
    throw EBloc(u"Impossible de remonter jusqu'au bloc Déclaration"_s);
}

// Depends on the cursor left by the last ImporterLigne on the employee table, so nothing may move
// it between an employee and his contracts. With no employee read yet the NIR is empty.
QVariant TImportFichierDSN::RecupererSalNir(const TBlocDSN &, const QString &) const
{
    if (TableKbmSALARIE->IsEmpty())
        return QString();
    return TableKbmSALARIE->FieldByName(u"SAL_NIR"_s)->AsString();
}
