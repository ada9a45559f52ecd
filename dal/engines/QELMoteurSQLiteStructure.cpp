/*
 * Creates and drops SQLite tables and indexes from dataset definitions, and reads SQLite's
 * catalogue back into the structure that the linked database keeps. The static helpers work on
 * text alone: some take an index statement apart and build its replacements, others turn field
 * types into column types and catalogue rows into index rows. CreerTable writes inside
 * EcrireDansBloc and then marks its table in ListeTablesModifie. ReconstruireAvecClePrimaire
 * changes nothing itself and just prepares a script. Rafraichir later takes the marked tables one
 * by one, has RelireCatalogue replace their structure, and empties the list. DetruireTable removes
 * its table from that list.
 */
#include "dal/engines/QELMoteurSQLite.h"

#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELDialecteSQLite.h"
#include "dal/engines/QELMoteurSQLiteInterne.h"

#include <QRegularExpression>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace QELMoteurSQLiteInterne;

namespace {

// A column name as DDL writes it: bare when it is a plain identifier, else between brackets (a name
// such as CODE-ALT would otherwise break the statement).
QString NomColonneDDL(const QString &nom)
{
    // One character outside letters, digits and the underscore brackets the whole name: DATE_FIN
    // stays bare, DATE FIN becomes [DATE FIN].
    for (const QChar c : nom)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return u"["_s + nom + u"]"_s;
    return nom;
}

// Index definitions separate their fields with semicolons and SQL with commas: "NOM;DATE FIN"
// gives NOM,[DATE FIN]. Empty parts are skipped, so a trailing semicolon adds no empty column.
QString ListeColonnesDDL(const QString &champs)
{
    QStringList noms;
    for (const QString &nom : champs.split(u';', Qt::SkipEmptyParts))
        noms << NomColonneDDL(nom.trimmed());
    return noms.join(u',');
}

} // namespace

// --- Structure changes ---

bool TQELMoteurSQLite::LireCreationIndex(const QString &Requete, TCreationIndex &Index)
{
    // Cleaning puts the statement on one line, so the prefix tests and the searches for a blank
    // also work on text written over several lines. When the result is false, Index is left as the
    // caller gave it.
    const QString texte = Nettoyer(Requete);
    QString reste;
    if (texte.startsWith(u"CREATE UNIQUE INDEX"_s, Qt::CaseInsensitive)) {
        Index.Prefixe = u"CREATE UNIQUE INDEX"_s;
    } else if (texte.startsWith(u"CREATE INDEX"_s, Qt::CaseInsensitive)) {
        Index.Prefixe = u"CREATE INDEX"_s;
    } else {
        return false;
    }
    // The name runs to the first blank and the rest is the tail: "CREATE INDEX CLE ON CLIENTS
    // (NOM)" gives NomIndex CLE and Queue "ON CLIENTS (NOM)". The tail keeps its ON because
    // RequeteIndexRenomme puts it back as it is.
    reste = texte.mid(Index.Prefixe.size()).trimmed();
    const qsizetype blanc = reste.indexOf(u' ');
    Index.NomIndex = blanc < 0 ? reste : reste.left(blanc);
    Index.Queue = blanc < 0 ? QString() : reste.mid(blanc).trimmed();
    const qsizetype ouvrante = Index.Queue.indexOf(u'(');
    const QString avant = ouvrante < 0 ? Index.Queue : Index.Queue.left(ouvrante);
    Index.Table = avant.trimmed();
    // Table is what stands between ON and the parenthesis. The second test covers a tail that
    // stops at ON, which leaves Table empty instead of naming a table ON.
    if (Index.Table.startsWith(u"ON "_s, Qt::CaseInsensitive) ||
        Index.Table.compare(u"ON"_s, Qt::CaseInsensitive) == 0)
        Index.Table = Index.Table.mid(2).trimmed();
    // The catalogue stores table names without brackets or quotes, and Table is later compared
    // with them.
    Index.Table = SansCrochets(Index.Table);
    if (ouvrante >= 0) {
        // Counting the depth keeps an inner parenthesis from ending the list: "(A(10), B) WITH
        // PRIMARY" gives "A(10), B". If the list is never closed, the whole rest of the tail is
        // taken.
        int profondeur = 0;
        qsizetype fermante = -1;
        for (qsizetype i = ouvrante; i < Index.Queue.size() && fermante < 0; ++i) {
            if (Index.Queue.at(i) == u'(')
                ++profondeur;
            else if (Index.Queue.at(i) == u')' && --profondeur == 0)
                fermante = i;
        }
        Index.Champs =
            Index.Queue.mid(ouvrante + 1, (fermante < 0 ? Index.Queue.size() : fermante) - ouvrante - 1);
    }
    Index.Primaire = texte.contains(u"WITH PRIMARY"_s);
    return true;
}

// CLE on CLIENTS becomes CLIENTS_CLE. CreerTable builds its index names in the same form and
// LireIndexCatalogue cuts the prefix off again, so the three have to change together.
QString TQELMoteurSQLite::RequeteIndexRenomme(const TCreationIndex &Index)
{
    return Index.Prefixe + u" "_s + Index.Table + u"_"_s + Index.NomIndex + u" "_s + Index.Queue;
}

QString TQELMoteurSQLite::TableAvecClePrimaire(const QString &SqlTable, const QString &NomIndex,
                                               const QString &Champs)
{
    const QString table = Nettoyer(SqlTable);
    // An empty text means that the catalogue gave no statement for the table; a table that already
    // has a primary key cannot take a second one.
    if (table.isEmpty() || table.contains(u"PRIMARY KEY"_s, Qt::CaseInsensitive))
        throw TQELDALException(QELDALMsg::Texte(64166));
    if (!table.endsWith(u')'))
        throw TQELDALException(QELDALMsg::Texte(64165));
    // The final parenthesis closes the column list, so it is cut off and written again after the
    // constraint: "CREATE TABLE T (A INTEGER)" with the index P on A gives CREATE TABLE T (A
    // INTEGER, CONSTRAINT "P" PRIMARY KEY(A)); with its semicolon. That is why a statement ending
    // in anything else is refused above.
    return table.left(table.size() - 1) + u", CONSTRAINT \""_s + NomIndex + u"\" PRIMARY KEY("_s + Champs +
           u"));"_s;
}

// SQLite's ALTER TABLE cannot add a primary key, so the table has to be dropped and created again.
// The result goes into Script for the caller to run. A refusal throws before Script is assigned,
// so it then keeps its former text.
void TQELMoteurSQLite::ReconstruireAvecClePrimaire(const TCreationIndex &Index, QString &Script)
{
    TSQLiteConnexion &cnx = Connexion();
    {
        // The script drops the table without copying its rows, so a single row is enough to refuse
        // the change.
        TSQLiteRequete ligne(cnx, u"SELECT 1 FROM %1 LIMIT 1"_s.arg(NomTableMotReserve(Index.Table)));
        if (ligne.Suivant())
            throw TQELDALException(QELDALMsg::Texte(64165));
    }
    QString autres;
    QString sqlTable;
    {
        TSQLiteRequete catalogue(cnx, u"select type, sql from sqlite_master where tbl_name = ?"_s);
        catalogue.Lier(1, Index.Table);
        while (catalogue.Suivant()) {
            const QString sql = catalogue.Texte(1);
            // The indexes that SQLite makes for its own constraints have no SQL in the catalogue
            // and return with the constraint, so just the indexes that have a text are kept.
            if (catalogue.Texte(0) == u"index"_s && !sql.isEmpty())
                autres += sql + u";"_s;
            else if (catalogue.Texte(0) == u"table"_s)
                sqlTable = sql;
        }
    }
    const QString nouvelle = TableAvecClePrimaire(sqlTable, Index.NomIndex, Index.Champs.trimmed());
    // Dropping the table drops its indexes too, so their statements must come after the new
    // table's. The new statement already ends with a semicolon.
    Script = u"DROP TABLE "_s + NomTableMotReserve(Index.Table) + u";"_s + nouvelle + autres;
}

void TQELMoteurSQLite::MarquerTableModifiee(const QString &Table)
{
    // Names are kept in capitals, so the same table written in two ways is entered once. An empty
    // name is ignored.
    const QString table = Table.toUpper();
    if (table.isEmpty() || ListeTablesModifie.contains(table))
        return;
    if (QELDataBaseReliee)
        QELDataBaseReliee->SetRafraichirBaseDeDonnees(true);
    // Inserting at the lower bound keeps the list sorted.
    ListeTablesModifie.insert(std::lower_bound(ListeTablesModifie.begin(), ListeTablesModifie.end(), table),
                              table);
}

QString TQELMoteurSQLite::TypeColonne(TFieldType Type)
{
    switch (Type) {
    case ftString:
        // The %1 is left for the caller to fill with the size; the other types returned here have
        // no such mark.
        return u"VARCHAR(%1)"_s;
    case ftSmallint:
        return u"SMALLINT"_s;
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
        // An SQLite INTEGER holds up to 64 bits, so large integers need no type of their own.
        // TypeChampDeclare is no exact mirror of this: it reads INTEGER as ftInteger.
        return u"INTEGER"_s;
    case ftWord:
        return u"BYTES"_s;
    case ftBoolean:
        return u"BIT"_s;
    case ftFloat:
        return u"FLOAT"_s;
    case ftBCD:
    case ftMemo:
    case ftWideMemo:
        return u"TEXT"_s;
    case ftDate:
    case ftDateTime:
        return u"DATETIME"_s;
    default:
        throw TQELDALException(QELDALMsg::Formater(64210, {FieldTypeName(Type)}));
    }
}

TFieldType TQELMoteurSQLite::TypeChampDeclare(const QString &TypeDeclare, int &Taille)
{
    const QString type = TypeDeclare.trimmed().toUpper();
    Taille = 0;
    // A character type counts as a sized text if its length is given: VARCHAR(30) gives
    // ftWideString and Taille 30. Without a length it falls through to the memo at the end, with
    // Taille 0.
    static const QRegularExpression avecTaille(uR"(^\w*CHAR\w*\s*\(\s*(\d+)\s*\))"_s);
    if (const auto m = avecTaille.match(type); m.hasMatch()) {
        Taille = m.captured(1).toInt();
        return ftWideString;
    }
    // What stands in parentheses is dropped before the comparison, so DECIMAL(10,2) is read as
    // DECIMAL and gives ftFloat.
    const QString mot = type.section(u'(', 0, 0).trimmed();
    if (mot == u"INTEGER"_s || mot == u"INT"_s || mot == u"MEDIUMINT"_s || mot == u"COUNTER"_s ||
        mot == u"AUTOINC"_s || mot == u"LONG"_s)
        return ftInteger;
    if (mot == u"BIGINT"_s)
        return ftLargeint;
    if (mot == u"SMALLINT"_s || mot == u"TINYINT"_s)
        return ftSmallint;
    if (mot == u"BYTES"_s || mot == u"WORD"_s || mot == u"BYTE"_s)
        return ftWord;
    if (mot == u"BIT"_s || mot == u"BOOLEAN"_s || mot == u"BOOL"_s)
        return ftBoolean;
    if (mot == u"FLOAT"_s || mot == u"DOUBLE"_s || mot == u"REAL"_s || mot == u"NUMERIC"_s ||
        mot == u"DECIMAL"_s)
        return ftFloat;
    if (mot == u"DATETIME"_s || mot == u"TIMESTAMP"_s)
        return ftDateTime;
    if (mot == u"DATE"_s)
        return ftDate;
    if (mot == u"TIME"_s)
        return ftTime;
    if (mot == u"BLOB"_s)
        return ftBlob;
    // TEXT, an empty declaration and unknown words are read as memos, which put no limit on the
    // length.
    return ftWideMemo;
}

// The source gives the columns and indexes, the destination (or the source when there is none)
// gives the name. The checks come before the first write, then the table and its indexes are
// created in one EcrireDansBloc call.
void TQELMoteurSQLite::CreerTable(bool AjouterIndex, TQELDataSet *QELDataSetSource,
                                  TQELDataSet *QELDataSetDest)
{
    Tracer(u"CreerTable"_s);
    TQELDataSet *dest = QELDataSetDest ? QELDataSetDest : QELDataSetSource;
    const QString table = dest->NomTable();
    // The destructor also runs when a check or a statement throws, so a connection that is not
    // kept gets closed on each way out. Being declared before the lock, it runs after the lock is
    // released.
    struct TFin
    {
        TQELMoteurSQLite *moteur;
        ~TFin() { moteur->FermerSiNonConservee(); }
    } fin{this};

    QStringList colonnes;
    // Texts compare as the MariaDB server compares VARCHAR (PAD SPACE): trailing blanks aside, in
    // "=" as in unique keys, so that "A" and "A " are one key on both engines, as the engine reads them.
    auto colonne = [&](const QString &nom, TFieldType type, int taille) {
        QString t = TypeColonne(type);
        if (type == ftString)
            t = t.arg(taille) + u" COLLATE RTRIM"_s;
        colonnes << NomColonneDDL(nom) + u" "_s + t;
    };
    // Field definitions take precedence over the fields themselves. Of the fields, just those of
    // kind fkData are used, since calculated and lookup fields have no column.
    TFieldDefs &defs = QELDataSetSource->FieldDefs();
    if (defs.Count() > 0) {
        for (int i = 0; i < defs.Count(); ++i)
            colonne(defs.Items(i).Name, defs.Items(i).DataType, defs.Items(i).Size);
    } else {
        for (int i = 0; i < QELDataSetSource->FieldCount(); ++i) {
            const TField *f = QELDataSetSource->Fields(i);
            if (f->FieldKind() == fkData)
                colonne(f->FieldName(), f->DataType(), f->Size());
        }
    }
    if (colonnes.isEmpty())
        throw TQELDALException(QELDALMsg::Formater(64238, {table}));
    if (Connexion().TableExiste(table))
        throw TQELDALException(QELDALMsg::Formater(64255, {table}));

    const TIndexDefs &index = QELDataSetSource->IndexDefs();
    QString contrainte;
    int primaire = -1;
    // The primary key has to be part of CREATE TABLE because SQLite cannot add it later. The first
    // index marked ixPrimary is taken and the loop stops there; primaire stays -1 when there is
    // none, and then no index is skipped below.
    if (AjouterIndex) {
        for (int i = 0; i < index.Count() && primaire < 0; ++i) {
            if (index.Items(i).Options.Contains(ixPrimary)) {
                primaire = i;
                contrainte = u", CONSTRAINT \"%1\" PRIMARY KEY (%2)"_s.arg(
                    index.Items(i).Name, ListeColonnesDDL(index.Items(i).Fields));
            }
        }
    }
    // Both values go in through a single arg call, so a percent mark inside a name is not replaced
    // in its turn. With one column and a key the text reads CREATE TABLE [T] (A INTEGER,
    // CONSTRAINT "P" PRIMARY KEY (A));
    QString creation = u"CREATE TABLE [%1] (%2);"_s.arg(table, colonnes.join(u',') + contrainte);
    QELDialecteSQLite::AdapterTypesColonnes(creation);
    std::lock_guard verrou(SCTransactionSQLiteEnCours);
    EcrireDansBloc([&] {
        Connexion().ExecuterScript(creation);
        if (AjouterIndex) {
            for (int i = 0; i < index.Count(); ++i) {
                if (i == primaire)
                    continue;
                const TIndexDef &def = index.Items(i);
                Connexion().ExecuterScript(u"%1 %2_%3 ON %2 (%4)"_s.arg(
                    def.Options.Contains(ixUnique) ? u"CREATE UNIQUE INDEX"_s : u"CREATE INDEX"_s, table,
                    def.Name, ListeColonnesDDL(def.Fields)));
            }
        }
    });
    // Reached when nothing has thrown. The structure is then read from the catalogue at the next
    // Rafraichir and not copied from the definitions.
    MarquerTableModifiee(table);
}

void TQELMoteurSQLite::DetruireTable(TQELDataSet *QELDataSet)
{
    Tracer(u"DetruireTable"_s);
    const QString table = QELDataSet->NomTable();
    // A table that does not exist is not an error: there is nothing to drop and the caches stay as
    // they are.
    if (Connexion().TableExiste(table)) {
        std::lock_guard verrou(SCTransactionSQLiteEnCours);
        EcrireDansBloc(
            [&] { Connexion().ExecuterScript(u"DROP TABLE %1"_s.arg(NomTableMotReserve(table))); });
        if (QELDataBaseReliee)
            QELDataBaseReliee->SupprimerTableIndexEnCache(table);
        // A dropped table has nothing left in the catalogue to read back. The list holds capitals,
        // hence the conversion.
        ListeTablesModifie.removeAll(table.toUpper());
    }
    FermerSiNonConservee();
}

// --- Reading the catalogue back ---

QList<TQELMoteurSQLite::TLigneIndexCatalogue> TQELMoteurSQLite::LireIndexCatalogue(const QString &Type,
                                                                                   const QString &Nom,
                                                                                   const QString &Table,
                                                                                   const QString &Sql)
{
    // Prop is U for a unique index, D for a plain one and P for a primary key. Tri holds one mark
    // per field, "C;" or "D;", in the order of Champs.
    QList<TLigneIndexCatalogue> lignes;
    const QString sql = Nettoyer(Sql);
    if (Type == u"index"_s) {
        TLigneIndexCatalogue ligne;
        if (sql.startsWith(u"CREATE UNIQUE INDEX"_s, Qt::CaseInsensitive))
            ligne.Prop = u"U"_s;
        else if (sql.startsWith(u"CREATE INDEX"_s, Qt::CaseInsensitive))
            ligne.Prop = u"D"_s;
        else
            return lignes; // SQLite's own indexes
        // CLIENTS_NOM on the table CLIENTS gives the name NOM. An index without the prefix still
        // gives a row, with an empty name.
        const QString prefixe = Table + u"_"_s;
        ligne.Nom = Nom.startsWith(prefixe, Qt::CaseInsensitive) ? Nom.mid(prefixe.size()) : QString();
        QString champs = sql.mid(sql.indexOf(u'(') + 1);
        if (champs.endsWith(u')'))
            champs.chop(1);
        champs.remove(u'"');
        QStringList noms;
        // "NOM, AGE DESC" gives Champs "NOM;AGE" and Tri "C;D;": a field without DESC counts as
        // ascending.
        for (const QString &element : champs.split(u',')) {
            const QString e = element.trimmed();
            const QString nom = e.section(u' ', 0, 0);
            const QString reste = e.section(u' ', 1).trimmed();
            noms << SansCrochets(nom);
            ligne.Tri += reste.compare(u"DESC"_s, Qt::CaseInsensitive) == 0 ? u"D;"_s : u"C;"_s;
        }
        ligne.Champs = noms.join(u';');
        lignes << ligne;
        return lignes;
    }
    if (Type != u"table"_s || !sql.startsWith(u"CREATE TABLE"_s, Qt::CaseInsensitive))
        return lignes;
    // The elements of the column list, split at commas outside parentheses.
    const qsizetype debut = sql.indexOf(u'(');
    // The last closing parenthesis is searched for, since types such as VARCHAR(10) close some of
    // their own inside the list.
    const QString corps = sql.mid(debut + 1, sql.lastIndexOf(u')') - debut - 1);
    QStringList elements;
    int profondeur = 0;
    QString courant;
    for (const QChar c : corps) {
        if (c == u'(')
            ++profondeur;
        else if (c == u')')
            --profondeur;
        if (c == u',' && profondeur == 0) {
            elements << courant.trimmed();
            courant.clear();
        } else {
            courant += c;
        }
    }
    elements << courant.trimmed();
    static const QRegularExpression nomContrainte(uR"x(CONSTRAINT\s+"([^"]*)")x"_s,
                                                  QRegularExpression::CaseInsensitiveOption);
    for (const QString &element : elements) {
        const QString haut = element.toUpper();
        const qsizetype cle = haut.indexOf(u"PRIMARY KEY"_s);
        if (cle < 0)
            continue;
        TLigneIndexCatalogue ligne;
        ligne.Prop = u"P"_s;
        // The name counts if it stands before PRIMARY KEY; a constraint named later in the same
        // column belongs to something else.
        if (const auto m = nomContrainte.match(element); m.hasMatch() && m.capturedStart() < cle)
            ligne.Nom = m.captured(1);
        // A key declared for the table lists its fields in parentheses: CONSTRAINT "CLE" PRIMARY
        // KEY (A,B) gives Nom CLE, Champs "A;B" and Tri "C;C;". A key declared on a column has no
        // list, and its field is the first word of the element.
        if (haut.startsWith(u"CONSTRAINT"_s) || haut.startsWith(u"PRIMARY KEY"_s)) {
            const qsizetype ouvrante = element.indexOf(u'(', cle);
            const qsizetype fermante = element.indexOf(u')', ouvrante);
            QString champs = element.mid(ouvrante + 1, fermante - ouvrante - 1);
            champs.remove(u"AUTOINCREMENT"_s, Qt::CaseInsensitive).remove(u'"');
            QStringList noms;
            for (const QString &c : champs.split(u','))
                noms << SansCrochets(c.trimmed().section(u' ', 0, 0));
            ligne.Champs = noms.join(u';');
            ligne.Tri = QString(u"C;"_s).repeated(noms.size());
        } else {
            // An AUTOINCREMENT column gives no index row; RelireCatalogue records it through its
            // field type, ftAutoInc.
            if (haut.mid(cle).contains(u"AUTOINCREMENT"_s))
                continue;
            ligne.Champs = SansCrochets(element.section(u' ', 0, 0)).remove(u'"');
            ligne.Tri = u"C;"_s;
        }
        lignes << ligne;
    }
    return lignes;
}

void TQELMoteurSQLite::RelireCatalogue(const QString &Table)
{
    TQELDataBase *base = QELDataBaseReliee;
    if (!base)
        return;
    TSQLiteConnexion &cnx = Connexion();
    // The old fields go first, so a column that no longer exists does not survive beside the new
    // ones.
    base->SupprimerStructureTable(Table);
    {
        TSQLiteRequete colonnes(cnx, u"SELECT name, type, pk FROM pragma_table_info(?)"_s);
        colonnes.Lier(1, Table);
        // A column alone as INTEGER PRIMARY KEY is the rowid: SQLite generates its values.
        int nbCles = 0;
        // The columns are gathered before they are added, because the type of the first one may
        // depend on how many columns the key has.
        QList<std::tuple<QString, QString, bool>> lues;
        while (colonnes.Suivant()) {
            lues.append({colonnes.Texte(0), colonnes.Texte(1), colonnes.Entier(2) > 0});
            nbCles += colonnes.Entier(2) > 0 ? 1 : 0;
        }
        for (const auto &[nom, declare, cle] : lues) {
            int taille = 0;
            TFieldType type = TypeChampDeclare(declare, taille);
            // The structure describes texts as ftString and dates as ftDateTime, so the finer
            // types of TypeChampDeclare are brought back to these.
            if (type == ftWideString)
                type = ftString;
            else if (type == ftDate)
                type = ftDateTime;
            // The declared word is compared and not the field type: INT PRIMARY KEY also reads as
            // ftInteger but is not the rowid. In a key of two columns an INTEGER column keeps
            // ftInteger.
            if (cle && nbCles == 1 && declare.trimmed().compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0)
                type = ftAutoInc;
            base->AjouterStructureTable(Table, nom, taille, type, true, false);
        }
    }
    base->SupprimerStructureIndex(Table);
    TSQLiteRequete catalogue(cnx,
                             u"select type, name, tbl_name, sql from sqlite_master where tbl_name = ?"_s);
    catalogue.Lier(1, Table);
    QList<TLigneIndexCatalogue> lignes;
    while (catalogue.Suivant())
        lignes += LireIndexCatalogue(catalogue.Texte(0), catalogue.Texte(1), catalogue.Texte(2),
                                     catalogue.Texte(3));
    for (const TLigneIndexCatalogue &l : lignes)
        base->AjouterStructureIndex(Table, l.Nom, l.Prop, l.Tri, l.Champs);
}

void TQELMoteurSQLite::Rafraichir()
{
    // Inside a transaction block the connection must stay open, since closing it would end the
    // block. Outside one, the catalogue is read through a connection that has just been reopened.
    if (FLiteConnection && FLiteConnection->Ouverte() && !BlocTransactionnelActif()) {
        FLiteConnection->Fermer();
        Connexion();
    }
    // A name leaves the list after its table has been read, so if the reading throws, the table is
    // still there for the next call.
    while (!ListeTablesModifie.isEmpty()) {
        RelireCatalogue(ListeTablesModifie.first());
        ListeTablesModifie.removeFirst();
    }
    if (QELDataBaseReliee) {
        QELDataBaseReliee->SetRafraichirBaseDeDonnees(false);
        QELDataBaseReliee->SupprimerQELDataSetRelie();
    }
}
