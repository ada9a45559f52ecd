// Fields, defaults, sizes and indexes of datasets, from the database's structure.
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"

using namespace Qt::StringLiterals;

namespace {

// An empty Table means the dataset's own table. The result is upper-cased because the structure is
// searched here with upper-cased names.
QString TableDe(TQELDataSet *ds, const QString &Table)
{
    return (Table.isEmpty() ? ds->NomTable() : Table).toUpper();
}

// Gives messages something to call the dataset by: its component name, or its table when that name
// is empty.
QString NomPourMessage(TQELDataSet *ds)
{
    return ds->Name().isEmpty() ? ds->NomTable() : ds->Name();
}

} // namespace

// Picks the field class from the type, sets the field up, then hands it to the dataset, which owns
// it from then on. The pointer returned is only borrowed. A type without a case below raises an
// exception before anything is added.
TField *TQELDataBase::CreerChamp(TDataSet *_DataSet, TFieldType TypeChamp, const QString &Libelle,
                                 const QString &Nom, int Taille, bool ChampVisible, bool Requis)
{
    // With no engine attached the test is false, so the general field classes are used.
    const bool sqlite = FMoteur && FMoteur->GenreMoteur() == moSQLite;
    std::unique_ptr<TField> champ;
    switch (TypeChamp) {
    case ftString:
    case ftWideString:
        // The declared size decides the class: 255 still gives a string field, 256 gives a memo.
        if (Taille < 256)
            champ = std::make_unique<TStringField>(Nom);
        else
            champ = std::make_unique<TWideMemoField>(Nom);
        break;
    case ftSmallint:
        champ = std::make_unique<TSmallintField>(Nom);
        break;
    case ftInteger:
        // The SQLite variant can also be read as a date when it holds 0.
        if (sqlite)
            champ = std::make_unique<TIntegerFieldSQLite>(Nom);
        else
            champ = std::make_unique<TIntegerField>(Nom);
        break;
    case ftWord:
        champ = std::make_unique<TWordField>(Nom);
        break;
    case ftBoolean:
        champ = std::make_unique<TBooleanField>(Nom);
        break;
    case ftFloat:
    case ftBCD:
        champ = std::make_unique<TFloatField>(Nom);
        break;
    case ftCurrency:
        champ = std::make_unique<TCurrencyField>(Nom);
        break;
    case ftDate:
    case ftDateTime:
        champ = std::make_unique<TDateTimeField>(Nom);
        break;
    case ftAutoInc:
        champ = std::make_unique<TAutoIncField>(Nom);
        break;
    case ftBlob:
        champ = std::make_unique<TBlobField>(Nom);
        break;
    case ftLargeint:
        champ = std::make_unique<TLargeintField>(Nom);
        break;
    case ftWideMemo:
        // The SQLite variant reads empty text as the number 0 and parses floats and dates out of
        // the text.
        if (sqlite)
            champ = std::make_unique<TWideMemoFieldSQLite>(Nom);
        else
            champ = std::make_unique<TWideMemoField>(Nom);
        break;
    default:
        throw TQELDALException(QELDALMsg::Texte(64270));
    }
    champ->SetRequired(Requis);
    champ->SetDisplayLabel(Libelle);
    // Only text types receive the size; the other classes keep the one they were built with.
    if (TypeChamp == ftString || TypeChamp == ftWideString || TypeChamp == ftMemo || TypeChamp == ftWideMemo)
        champ->SetSize(Taille);
    // The move leaves champ null, so what follows must go through the returned pointer.
    TField *f = _DataSet->AddField(std::move(champ));
    f->SetVisible(ChampVisible);
    return f;
}

// Name and label are both the column name, and the field is never marked as required. A size that
// is empty or not a number converts to 0.
TField *TQELDataBase::CreerChampStructure(TQELDataSet *QELDataSet, const TLigneStructure &ligne, bool Visible)
{
    return CreerChamp(QELDataSet, ObtenirTypeChamp(ligne.Type), ligne.Champ, ligne.Champ,
                      ligne.Taille.toInt(), Visible, false);
}

// Creates a visible field for each column of the table, in the order the structure lists them. A
// table with no known column is an error, not an empty dataset.
void TQELDataBase::CreerChampsPersistantsTable(TQELDataSet *QELDataSet)
{
    const QString table = TableDe(QELDataSet, QString());
    const QList<TLigneStructure> lignes = Structure().LignesChamps(table);
    if (lignes.isEmpty())
        throw TQELDALException(QELDALMsg::Formater(64249, {table}));
    for (const TLigneStructure &ligne : lignes)
        CreerChampStructure(QELDataSet, ligne, true);
}

// Strict variant: a name the structure does not know stops the work with an exception. Fields are
// added one at a time, so those before the unknown name are already in the dataset by then.
void TQELDataBase::CreerChampsPersistantsTable(TQELDataSet *QELDataSet, const std::vector<QString> &Champs)
{
    const QString table = TableDe(QELDataSet, QString());
    for (const QString &nom : Champs) {
        TLigneStructure ligne;
        if (!Structure().TrouverChamp(table, nom.toUpper(), ligne))
            throw TQELDALException(QELDALMsg::Formater(64234, {NomPourMessage(QELDataSet), nom}));
        CreerChampStructure(QELDataSet, ligne, true);
    }
}

// Lenient variant: a name the structure does not know is passed over in silence, where the vector
// overload throws.
void TQELDataBase::CreerChampsPersistantsTable(TQELDataSet *QELDataSet, const QStringList &ListeChamps)
{
    const QString table = TableDe(QELDataSet, QString());
    // Entries may themselves hold several names, split by commas or semicolons: the entries "a;b"
    // and "c" become "A,B,C", hence three names.
    const QString texte = ListeChamps.join(u',').toUpper().replace(u';', u',');
    for (const QString &brut : texte.split(u',', Qt::SkipEmptyParts)) {
        TLigneStructure ligne;
        if (Structure().TrouverChamp(table, brut.trimmed(), ligne))
            CreerChampStructure(QELDataSet, ligne, true);
    }
}

// Gives the dataset the columns its indexes need without showing them. Run it before AjouterIndex,
// which leaves out an index when one of its fields is missing.
void TQELDataBase::AjouterChampsIndexInvisible(TQELDataSet *QELDataSet, const QString &Table)
{
    const QString table = TableDe(QELDataSet, Table);
    for (const TLigneIndex &index : Structure().LignesIndex(table)) {
        for (const QString &nom : index.Champs.split(u';', Qt::SkipEmptyParts)) {
            TLigneStructure ligne;
            // The search by name prevents a second field when two indexes share a column or when
            // the column was already selected.
            if (!QELDataSet->FindField(nom) && Structure().TrouverChamp(table, nom.toUpper(), ligne))
                CreerChampStructure(QELDataSet, ligne, false);
        }
    }
}

// Same idea for the primary key, but stricter: a key column absent from the structure raises an
// exception instead of being skipped.
void TQELDataBase::AjouterChampsClePrimaireInvisible(TQELDataSet *QELDataSet, const QString &Table)
{
    const QString table = TableDe(QELDataSet, Table);
    const QString cles = Structure().ObtenirChampsClePrimaire(table);
    // It takes both a missing key index and an empty key column list to fail here. With an index
    // but no listed column, the loop below simply does nothing.
    if (Structure().ObtenirIndexClePrimaire(table).isEmpty() && cles.isEmpty())
        throw TQELDALException(QELDALMsg::Formater(64250, {table}));
    for (const QString &nom : cles.split(u';', Qt::SkipEmptyParts)) {
        // A key field already present is left as it is, so a visible one stays visible.
        if (QELDataSet->FindField(nom))
            continue;
        TLigneStructure ligne;
        if (!Structure().TrouverChamp(table, nom.toUpper(), ligne))
            throw TQELDALException(QELDALMsg::Formater(64241, {nom, table}));
        CreerChampStructure(QELDataSet, ligne, false);
    }
}

// Copies the table's indexes to the dataset. The fields must exist beforehand, and
// DeclarerPropUnique decides whether uniqueness is declared too.
void TQELDataBase::AjouterIndex(TQELDataSet *QELDataSet, const QString &Table, bool DeclarerPropUnique)
{
    const QString table = TableDe(QELDataSet, Table);
    TIndexDefs &defs = QELDataSet->IndexDefs();
    for (const TLigneIndex &index : Structure().LignesIndex(table)) {
        const int existant = defs.IndexOf(index.Index);
        if (existant >= 0) {
            // Same name and same fields count as the same index, whatever its options or sort
            // directions, and the existing one is kept.
            if (defs.Items(existant).Fields.compare(index.Champs, Qt::CaseInsensitive) == 0)
                continue;
            defs.Items(existant).Options = {};
            // An open dataset has to drop the index itself; for a closed one, removing the
            // definition is enough.
            if (QELDataSet->Active())
                QELDataSet->DeleteIndex(index.Index);
            else
                defs.Delete(existant);
        }
        const QStringList champs = index.Champs.split(u';', Qt::SkipEmptyParts);
        bool complet = true;
        for (const QString &nom : champs)
            complet = complet && QELDataSet->FindField(nom);
        // One missing field is enough to leave the whole index out.
        if (!complet)
            continue;
        // Directions pair with fields by position, so empty parts are kept. With fields "A;B" and
        // directions "A;D", only B is descending. A missing direction reads as empty, thus
        // ascending.
        const QStringList tris = index.Tri.split(u';');
        QString descendants;
        for (int i = 0; i < champs.size(); ++i) {
            // A boolean sorted descending would put True first in the memory table but not in the store.
            if (tris.value(i) == u"D"_s && QELDataSet->FieldByName(champs.at(i))->DataType() != ftBoolean)
                descendants += champs.at(i) + u";"_s;
        }
        TIndexOptions options;
        if (index.Prop == u"P"_s)
            options.Include(ixPrimary);
        // The primary mark is set in any case, but uniqueness is declared only when the caller
        // asks for it.
        if (DeclarerPropUnique && (index.Prop == u"P"_s || index.Prop == u"U"_s))
            options.Include(ixUnique);
        if (QELDataSet->Active()) {
            // Drops the semicolon left after the last name: "A;B;" becomes "A;B".
            if (!descendants.isEmpty())
                descendants.chop(1);
            QELDataSet->AddIndex(index.Index, index.Champs, options, descendants);
        } else {
            TIndexDef &def = defs.Add(index.Index, index.Champs, options);
            if (!descendants.isEmpty())
                def.DescFields = descendants.chopped(1);
        }
    }
}

// Translates the default written in the structure into the field's default expression. Fields with
// no matching column, such as calculated ones, are left untouched.
void TQELDataBase::AjouterValeursParDefaut(TQELDataSet *QELDataSet)
{
    const QString table = TableDe(QELDataSet, QString());
    for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
        TField *f = QELDataSet->Fields(i);
        TLigneStructure ligne;
        if (!Structure().TrouverChamp(table, f->FieldName().toUpper(), ligne))
            continue;
        // A boolean ends up with True or False and never NULL: "vrai" in any case gives True,
        // anything else, even an empty default, gives False.
        if (f->DataType() == ftBoolean) {
            f->SetDefaultExpression(ligne.Defaut.compare(u"VRAI"_s, Qt::CaseInsensitive) == 0 ? u"True"_s
                                                                                              : u"False"_s);
        } else if (ligne.Defaut == u"\"\""_s) {
            // Two quotes stand for an empty text. The empty expression lets DoOnNewRecord start a
            // string field with "" instead of null.
            f->SetDefaultExpression(QString());
        } else if (!ligne.Defaut.isEmpty() && ligne.Defaut.compare(u"NULL"_s, Qt::CaseInsensitive) != 0) {
            f->SetDefaultExpression(ligne.Defaut);
        } else {
            // What makes an empty value of this field go to the store as NULL.
            f->SetDefaultExpression(u"NULL"_s);
        }
    }
}

// Aligns field sizes with the structure. If a field has 50 and the column 80, it becomes 80 when
// AutoTailleChamp is on and raises an exception otherwise.
void TQELDataBase::AttribuerTailleChamps(TQELDataSet *QELDataSet)
{
    const QString table = TableDe(QELDataSet, QString());
    for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
        TField *f = QELDataSet->Fields(i);
        // Calculated and other non-data fields have no column to be measured against.
        if (f->FieldKind() != fkData)
            continue;
        TLigneStructure ligne;
        if (!Structure().TrouverChamp(table, f->FieldName().toUpper(), ligne))
            throw TQELDALException(QELDALMsg::Formater(64234, {NomPourMessage(QELDataSet), f->FieldName()}));
        const int taille = ligne.Taille.toInt();
        if (f->Size() == taille)
            continue;
        if (!QELDataSet->AutoTailleChamp())
            throw TQELDALException(QELDALMsg::Formater(64235, {f->FieldName()}));
        f->SetSize(taille);
    }
}

// Refuses a calculated field that bears the name of a real column, since lookups by name could not
// tell the two apart.
void TQELDataBase::VerifierNomChampsCalcule(TQELDataSet *QELDataSet)
{
    const QString table = TableDe(QELDataSet, QString());
    for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
        const TField *f = QELDataSet->Fields(i);
        if (f->FieldKind() == fkCalculated &&
            Structure().StructureChampExiste(f->FieldName().toUpper(), table))
            throw TQELDALException(QELDALMsg::Formater(64236, {f->FieldName(), table}));
    }
}
