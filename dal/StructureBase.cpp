/*
 * Holds the description of a base's tables, fields and indexes in memory, read from a structure
 * file or built line by line, and answers questions about it. ChargerFichier decodes and splits
 * the file, then Lire parses it and replaces the whole content at once. FSCStructure guards the
 * field lines and the table list, FSCIndex the index lines; lookups take the lock they need and
 * return copies. Field types are stored as keywords and converted to and from TFieldType on
 * demand. The last two methods copy the lines into data sets.
 */
#include "dal/StructureBase.h"

#include "base/CodePages.h"
#include "base/LectureStructure.h"
#include "base/QELChaine.h"
#include "base/Rognage.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataSet.h"
#include "platform/dataset/DataSet.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

using LectureStructure::TSection;
using Rognage::Rogner;

// The values of a line separated by ";"; a line ending with ";" gives no empty last value.
QStringList Valeurs(const QString &ligne)
{
    QStringList valeurs;
    QString reste = ligne;
    // The loop ends because each call takes one value, with its separator, off the front of reste.
    while (!reste.isEmpty())
        valeurs.append(QELChaine::ExtraireEltSyntaxical(reste, u';'));
    return valeurs;
}

// Gives 0 when the line has no "VERSION:" marker and -1 when what follows it is not a whole
// number: "VERSION: 12" gives 12, "VERSION:12b" gives -1. The 8 below is the marker's length.
int LireVersion(const QString &ligne)
{
    const qsizetype p = ligne.indexOf(u"VERSION:"_s);
    if (p < 0)
        return 0;
    bool ok = false;
    const int version = Rogner(ligne.mid(p + 8)).toInt(&ok);
    return ok ? version : -1;
}

bool MemeNom(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Structure files come from the program's versions (Windows-1252) or from this project (UTF-8).
QString Decoder(const QByteArray &octets)
{
    // UTF-8 is tried first because it can be told apart: a lone Windows-1252 accent such as the
    // byte E9 is an invalid sequence and sets hasError. Stateless makes a sequence cut off at the
    // end of the file an error too. Plain ASCII reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texte = utf8.decode(octets);
    return utf8.hasError() ? CodePage::FromAnsi(octets) : texte;
}

} // namespace

// Parses into local lists without holding a lock, so other threads keep reading the old content
// until the new one is complete.
void TStructureBase::Lire(const QStringList &lignes)
{
    QList<TLigneStructure> champs;
    QList<TLigneIndex> index;
    QStringList tables;
    int version = -1;
    int ordre = 1;
    LectureStructure::Parcourir(
        lignes, [&](const QString &ligne) { version = LireVersion(ligne); },
        [&](TSection section, const QString &ligne) {
            // Short lines are accepted: value(i) gives an empty string for a column that is not
            // there.
            const QStringList v = Valeurs(ligne);
            switch (section) {
            case TSection::Champs: {
                TLigneStructure l;
                // Table and field names are stored in upper case because lookups such as
                // TrouverChamp upper-case the table name and then compare it exactly. The cuts
                // match the column widths declared in RemplirTableStruct.
                l.Table = v.value(0).toUpper().left(50);
                l.Champ = v.value(1).toUpper().left(50);
                l.Type = v.value(2).toUpper().left(50);
                l.Taille = v.value(3).toUpper().left(3);
                l.VideAutorise = v.value(4).toUpper().left(1);
                l.NullInterdit = v.value(5).toUpper().left(1);
                // The default keeps its case, unlike the other columns, since it is a value and
                // not a keyword or a name.
                l.Defaut = v.value(6).left(255);
                l.Ordre = ordre++;
                champs.append(l);
                break;
            }
            case TSection::Index: {
                TLigneIndex l;
                // Index lines keep the case of the file, which is why searches on them go through
                // MemeNom.
                l.Table = v.value(0).left(50);
                l.Index = v.value(1).left(50);
                l.Prop = v.value(2).left(1);
                QStringList noms;
                QString tri;
                // From the fourth value on, the line holds pairs of field and sort mark.
                // "FACT;PK;P;CODE;A;NUM;D" gives Champs "CODE;NUM" and Tri "A;D;". A missing last
                // mark adds just ";".
                for (qsizetype i = 3; i < v.size(); i += 2) {
                    noms.append(v.at(i));
                    tri += v.value(i + 1) + u';';
                }
                l.Champs = noms.join(u';').left(200);
                l.Tri = tri.left(10);
                index.append(l);
                break;
            }
            case TSection::Tables:
                tables.append(ligne);
                break;
            }
        });
    // The only place that holds both locks, so that no reader sees new lists beside old ones. Code
    // that comes to need both must take them in this order, or two threads could block each other.
    QMutexLocker verrouIndex(&FSCIndex);
    QMutexLocker verrouStructure(&FSCStructure);
    FChamps = champs;
    FIndex = index;
    FTables = tables;
    FNumVersion = version;
    // AjouterStructureTable goes on numbering after the last field read.
    FOrdreSuivant = ordre;
}

// A missing or unreadable file is not an error: the structure is emptied, so nothing of a
// previously loaded file remains.
void TStructureBase::ChargerFichier(const QString &chemin)
{
    QFile fichier(chemin);
    if (chemin.isEmpty() || !fichier.exists() || !fichier.open(QIODevice::ReadOnly)) {
        Vider();
        return;
    }
    // "\r\n" comes first in the pattern so that a Windows line end counts as one break and not as
    // two with an empty line between.
    Lire(Decoder(fichier.readAll()).split(QRegularExpression(u"\r\n|\n|\r"_s)));
}

void TStructureBase::Vider()
{
    Lire({});
}

QStringList TStructureBase::Tables() const
{
    QMutexLocker verrou(&FSCStructure);
    return FTables;
}

// Copies the first matching line into ligne, so the caller can use it after the lock is released;
// ligne is left untouched when nothing matches. The field comparison ignores case because
// AjouterStructureTable stores the field name as given.
bool TStructureBase::TrouverChamp(const QString &table, const QString &champ, TLigneStructure &ligne) const
{
    QMutexLocker verrou(&FSCStructure);
    const QString t = table.toUpper();
    const QString c = champ.toUpper();
    for (const TLigneStructure &l : FChamps) {
        if (l.Table == t && MemeNom(l.Champ, c)) {
            ligne = l;
            return true;
        }
    }
    return false;
}

// A field absent from the structure counts as allowing an empty string; a known one must be marked
// "O".
bool TStructureBase::ChaineVideAutorisee(const QString &table, const QString &champ) const
{
    TLigneStructure ligne;
    return !TrouverChamp(table, champ, ligne) || ligne.VideAutorise == u"O"_s;
}

// An unknown field gives true here as well, so true does not prove that the structure describes
// the field.
bool TStructureBase::NullInterdit(const QString &table, const QString &champ) const
{
    TLigneStructure ligne;
    return !TrouverChamp(table, champ, ligne) || ligne.NullInterdit == u"O"_s;
}

// Looks at the field lines, not at the list returned by Tables(): a table listed there without a
// field line gives false.
bool TStructureBase::StructureTableExiste(const QString &table) const
{
    QMutexLocker verrou(&FSCStructure);
    const QString t = table.toUpper();
    for (const TLigneStructure &l : FChamps) {
        if (l.Table == t)
            return true;
    }
    return false;
}

// The field comes first and the table second, the reverse of the other lookups; both are strings,
// so a swap would compile.
bool TStructureBase::StructureChampExiste(const QString &champ, const QString &table) const
{
    TLigneStructure ligne;
    return TrouverChamp(table, champ, ligne);
}

QString TStructureBase::ObtenirChampAutoInc(const QString &table) const
{
    QMutexLocker verrou(&FSCStructure);
    const QString t = table.toUpper();
    for (const TLigneStructure &l : FChamps) {
        if (l.Table == t && l.Type == u"AUTOINC"_s)
            return l.Champ;
    }
    return {};
}

QString TStructureBase::ObtenirIndexClePrimaire(const QString &table) const
{
    QMutexLocker verrou(&FSCIndex);
    for (const TLigneIndex &l : FIndex) {
        if (MemeNom(l.Table, table) && l.Prop == u"P"_s)
            return l.Index;
    }
    return {};
}

// Gives the key's fields joined by ";" in index order, as in "CODE;NUM", or an empty string when
// the table has no index marked "P".
QString TStructureBase::ObtenirChampsClePrimaire(const QString &table) const
{
    QMutexLocker verrou(&FSCIndex);
    for (const TLigneIndex &l : FIndex) {
        if (MemeNom(l.Table, table) && l.Prop == u"P"_s)
            return l.Champs;
    }
    return {};
}

bool TStructureBase::ChampClePrimaire(const QString &table, const QString &champ) const
{
    // Whole names: COD is not a key field when the key is CODE;NUM.
    const QStringList cles = ObtenirChampsClePrimaire(table).split(u';', Qt::SkipEmptyParts);
    for (const QString &cle : cles) {
        if (MemeNom(cle.trimmed(), champ.trimmed()))
            return true;
    }
    return false;
}

// Only indexes marked "U" count: a table whose sole unique index is its primary key gives false.
bool TStructureBase::ExisteIndexUnique(const QString &table) const
{
    QMutexLocker verrou(&FSCIndex);
    for (const TLigneIndex &l : FIndex) {
        if (MemeNom(l.Table, table) && l.Prop == u"U"_s)
            return true;
    }
    return false;
}

// Collects, without duplicates, the indexed fields that the data set holds. With a key CODE;NUM, a
// plain index NUM;DATE and a data set holding NUM and DATE, clesSeulement gives NUM alone,
// otherwise NUM and DATE. A key may thus come back incomplete, as CODE does here.
QStringList TStructureBase::ChampsIndex(const QString &table, const QStringList &champsDataSet,
                                        bool clesSeulement) const
{
    QMutexLocker verrou(&FSCIndex);
    QStringList resultat;
    for (const TLigneIndex &l : FIndex) {
        if (!MemeNom(l.Table, table))
            continue;
        if (clesSeulement && l.Prop != u"P"_s && l.Prop != u"U"_s)
            continue;
        for (const QString &champ : l.Champs.split(u';', Qt::SkipEmptyParts)) {
            if (champsDataSet.contains(champ, Qt::CaseInsensitive) &&
                !resultat.contains(champ, Qt::CaseInsensitive))
                resultat.append(champ);
        }
    }
    return resultat;
}

// Fields of the primary key are included along with those of the unique indexes.
QStringList TStructureBase::ObtenirListeCleUnique(const QString &table,
                                                  const QStringList &champsDataSet) const
{
    return ChampsIndex(table, champsDataSet, true);
}

QStringList TStructureBase::ObtenirListeChampsIndex(const QString &table,
                                                    const QStringList &champsDataSet) const
{
    return ChampsIndex(table, champsDataSet, false);
}

QStringList TStructureBase::ObtenirListeCleUnique(TQELDataSet *dataSet) const
{
    return ObtenirListeCleUnique(dataSet->NomTable(), dataSet->FieldNames());
}

QStringList TStructureBase::ObtenirListeChampsIndex(TQELDataSet *dataSet) const
{
    return ObtenirListeChampsIndex(dataSet->NomTable(), dataSet->FieldNames());
}

// Answers by field name alone, across the tables: true only when the name exists and is BOOLEAN
// wherever it appears. The name is compared exactly, so a field read by Lire is found under its
// upper-case spelling.
bool TStructureBase::ChampBoolean(const QString &nomChamp) const
{
    QMutexLocker verrou(&FSCStructure);
    bool trouve = false;
    bool unBooleen = false;
    bool toutBooleen = true;
    for (const TLigneStructure &l : FChamps) {
        if (l.Champ != nomChamp)
            continue;
        trouve = true;
        const bool booleen = l.Type == u"BOOLEAN"_s;
        unBooleen = unBooleen || booleen;
        toutBooleen = toutBooleen && booleen;
    }
    // Only a field that is boolean in some tables and not in others is ambiguous here: a key stored
    // as AUTOINC in its table and BIGINT or INTEGER in the others is one integer, as every dossier
    // base has it. Logged once per field and process: the question comes back at every query of a grid.
    if (unBooleen && !toutBooleen) {
        // The set is shared by the whole process, so it has a static mutex of its own.
        static QMutex verrouSignales;
        static QSet<QString> signales;
        const QMutexLocker verrouS(&verrouSignales);
        if (!signales.contains(nomChamp)) {
            signales.insert(nomChamp);
            TQELDALException(QELDALMsg::Formater(64196, {nomChamp})); // logged, not raised
        }
    }
    // toutBooleen starts true and stays so when no line matches; trouve keeps an unknown field
    // from passing as boolean.
    return trouve && toutBooleen;
}

TFieldType TStructureBase::ObtenirTypeChamp(const QString &table, const QString &champ) const
{
    TLigneStructure ligne;
    if (!TrouverChamp(table, champ, ligne))
        throw TQELDALException(u"%1: type de champ non trouvé !"_s.arg(champ));
    return TypeDepuisMotCle(ligne.Type);
}

// Returns false for an unknown field without touching the outputs, where ObtenirTypeChamp raises.
// A known field with an unknown type keyword raises in both. An empty or non-numeric size gives 0.
bool TStructureBase::RenseignerInfosChamp(const QString &table, const QString &champ, TFieldType &typeChamp,
                                          int &tailleChamp) const
{
    TLigneStructure ligne;
    if (!TrouverChamp(table, champ, ligne))
        return false;
    typeChamp = TypeDepuisMotCle(ligne.Type);
    tailleChamp = ligne.Taille.toInt();
    return true;
}

// Expects the keyword in upper case, as Lire stores it. Several keywords share a type: FLOAT,
// DOUBLE and DECIMAL all become ftFloat.
TFieldType TStructureBase::TypeDepuisMotCle(const QString &motCle)
{
    static const struct
    {
        const char16_t *MotCle;
        TFieldType Type;
    } table[] = {
        {u"VARCHAR", ftString},  {u"MEMO", ftWideMemo},      {u"SMALLINT", ftSmallint},
        {u"INTEGER", ftInteger}, {u"BIGINT", ftLargeint},    {u"AUTOINC", ftAutoInc},
        {u"BOOLEAN", ftBoolean}, {u"FLOAT", ftFloat},        {u"DOUBLE", ftFloat},
        {u"DECIMAL", ftFloat},   {u"TIMESTAMP", ftDateTime}, {u"DATETIME", ftDateTime},
        {u"DATE", ftDateTime},   {u"BLOB", ftBlob},
    };
    for (const auto &entree : table) {
        if (motCle == QStringView(entree.MotCle))
            return entree.Type;
    }
    throw TQELDALException(u"%1: %2"_s.arg(motCle, QELDALMsg::Texte(64270)));
}

// Not an exact inverse of TypeDepuisMotCle: DECIMAL read as ftFloat comes back as FLOAT, and DATE
// read as ftDateTime comes back as TIMESTAMP. A type without a case raises.
QString TStructureBase::MotCleDepuisType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftWideString:
        return u"VARCHAR"_s;
    case ftMemo:
    case ftWideMemo:
        return u"MEMO"_s;
    case ftSmallint:
    case ftWord:
        return u"SMALLINT"_s;
    case ftInteger:
        return u"INTEGER"_s;
    case ftLargeint:
        return u"BIGINT"_s;
    case ftAutoInc:
        return u"AUTOINC"_s;
    case ftBoolean:
        return u"BOOLEAN"_s;
    case ftFloat:
        return u"FLOAT"_s;
    case ftBCD:
        return u"DECIMAL"_s;
    case ftDateTime:
        return u"TIMESTAMP"_s;
    default:
        break;
    }
    throw TQELDALException(QELDALMsg::Formater(64210, {FieldTypeName(type)}));
}

void TStructureBase::AjouterStructureTable(const QString &table, const QString &champ, int taille,
                                           TFieldType dataType, bool videAutorise, bool nullInterdit)
{
    // Converted first, so that an unsupported type raises before an order number is used or a line
    // added.
    const QString motCle = MotCleDepuisType(dataType);
    QMutexLocker verrou(&FSCStructure);
    TLigneStructure l;
    l.Table = table.toUpper().left(50);
    l.Champ = champ.left(50);
    l.Type = motCle;
    l.Taille = QString::number(taille).left(3);
    l.VideAutorise = videAutorise ? u"O"_s : u"N"_s;
    l.NullInterdit = nullInterdit ? u"O"_s : u"N"_s;
    l.Ordre = FOrdreSuivant++;
    // No check for duplicates: a second line for the same field is kept, but TrouverChamp goes on
    // returning the first. FTables is unchanged, so Tables() does not list a table added this way.
    FChamps.append(l);
}

void TStructureBase::AjouterStructureIndex(const QString &table, const QString &nomIndex, const QString &prop,
                                           const QString &tri, const QString &champs)
{
    QMutexLocker verrou(&FSCIndex);
    // Filled by position: the sort marks come before the fields, as in the parameters. Both are
    // strings, so the compiler would not notice a swap.
    FIndex.append(
        {table.toUpper().left(50), nomIndex.left(50), prop.left(1), tri.left(10), champs.left(200)});
}

// Removes field lines alone; index lines have their own method. FOrdreSuivant is not wound back,
// so the numbers of fields added later do not clash with those that remain.
void TStructureBase::SupprimerStructureTable(const QString &table)
{
    QMutexLocker verrou(&FSCStructure);
    FChamps.removeIf([&table](const TLigneStructure &l) { return l.Table == table; });
}

void TStructureBase::SupprimerStructureIndex(const QString &table)
{
    QMutexLocker verrou(&FSCIndex);
    FIndex.removeIf([&table](const TLigneIndex &l) { return l.Table == table; });
}

// An empty name asks for the lines of all tables. The result is a copy, which callers can walk
// without holding the lock.
QList<TLigneStructure> TStructureBase::LignesChamps(const QString &table) const
{
    QMutexLocker verrou(&FSCStructure);
    if (table.isEmpty())
        return FChamps;
    QList<TLigneStructure> lignes;
    const QString t = table.toUpper();
    for (const TLigneStructure &l : FChamps) {
        if (l.Table == t)
            lignes.append(l);
    }
    return lignes;
}

QList<TLigneIndex> TStructureBase::LignesIndex(const QString &table) const
{
    QMutexLocker verrou(&FSCIndex);
    if (table.isEmpty())
        return FIndex;
    QList<TLigneIndex> lignes;
    for (const TLigneIndex &l : FIndex) {
        if (MemeNom(l.Table, table))
            lignes.append(l);
    }
    return lignes;
}

namespace {

// Defines the string columns (name, width) of a structure table once, then empties it.
void Preparer(TDataSet &table, std::initializer_list<std::pair<const char16_t *, int>> colonnes)
{
    if (table.Active())
        table.Close();
    // Fields already there are kept, so a table filled a second time does not get its columns
    // twice.
    if (table.FieldCount() == 0) {
        for (const auto &[nom, taille] : colonnes)
            table.CreateField<TStringField>(QString::fromUtf16(nom), taille);
    }
}

} // namespace

void TStructureBase::RemplirTableStruct(TDataSet &table) const
{
    // Must be read before Preparer, which creates the fields: afterwards the count is no longer 0,
    // and ORDRE and the indexes would not be defined.
    const bool definir = table.FieldCount() == 0;
    Preparer(table, {{u"TABLE", 50},
                     {u"CHAMP", 50},
                     {u"TYPE", 50},
                     {u"TAILLE", 3},
                     {u"VIDE_AUTORISE", 1},
                     {u"NULL_INTERDIT", 1},
                     {u"DEFAUT", 255}});
    if (definir) {
        // Created after the seven string columns, which therefore keep positions 0 to 6, used by
        // the filling loop below.
        table.CreateField<TAutoIncField>(u"ORDRE"_s);
        table.IndexDefs().Add(u"TableChampIndex"_s, u"TABLE;CHAMP"_s);
        table.IndexDefs().Add(u"OrdreTableChampIndex"_s, u"ORDRE;TABLE;CHAMP"_s);
        table.IndexDefs().Add(u"TableTypeIndex"_s, u"TABLE;TYPE"_s);
    }
    table.Open();
    table.SetEnableIndexes(false);
    for (const TLigneStructure &l : LignesChamps()) {
        table.Append();
        // Same order as the columns given to Preparer, since values are assigned by position; a
        // new column has to be added in both lists and in the loop's bound.
        const QString valeurs[] = {l.Table,        l.Champ,        l.Type,  l.Taille,
                                   l.VideAutorise, l.NullInterdit, l.Defaut};
        for (int i = 0; i < 7; ++i)
            table.Fields(i)->SetAsString(valeurs[i]);
        // Writes the stored number, so gaps left by removed tables show here too.
        table.FieldByName(u"ORDRE"_s)->SetAsInteger(l.Ordre);
        table.Post();
    }
    table.SetEnableIndexes(true);
}

void TStructureBase::RemplirTableIndex(TDataSet &table) const
{
    // Read before Preparer creates the fields, as in RemplirTableStruct, so that PropIndex is
    // defined on the first filling only.
    const bool definir = table.FieldCount() == 0;
    Preparer(table, {{u"TABLE", 50}, {u"INDEX", 50}, {u"PROP", 1}, {u"TRI", 10}, {u"CHAMPS", 200}});
    if (definir)
        table.IndexDefs().Add(u"PropIndex"_s, u"TABLE;PROP"_s);
    table.Open();
    table.SetEnableIndexes(false);
    for (const TLigneIndex &l : LignesIndex()) {
        table.Append();
        // Tri stands before Champs here as in the column list above; the loop pairs them by
        // position.
        const QString valeurs[] = {l.Table, l.Index, l.Prop, l.Tri, l.Champs};
        for (int i = 0; i < 5; ++i)
            table.Fields(i)->SetAsString(valeurs[i]);
        table.Post();
    }
    table.SetEnableIndexes(true);
}
