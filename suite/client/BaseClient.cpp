/*
 * Turns the structure description embedded in the program into MariaDB statements and uses them to
 * create the component's database. A field line becomes a column definition, the columns and
 * primary key become a table, and the other index lines become separate statements. CreerBase runs
 * the result and records the structure's version, which VersionInstallee reads back for comparison
 * with VersionStructure. Descriptions that cannot be translated raise an Exception.
 */
#include "suite/client/BaseClient.h"

#include "base/Exception.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BaseClient {

namespace {

// Turns a semicolon list into quoted column names for a key, so A;B gives two names separated by a
// comma. Empty parts are skipped, which makes a trailing semicolon harmless.
QString ListeChamps(const QString &Champs)
{
    QStringList noms;
    for (const QString &champ : Champs.split(u';', Qt::SkipEmptyParts))
        noms << TMariaDBConnexion::Identifiant(champ);
    return noms.join(u", "_s);
}

// A text default as a string literal (the session runs without NO_BACKSLASH_ESCAPES).
QString LitteralDefaut(QString Texte)
{
    // Backslashes and quotes are both doubled, as each is special inside the literal: l'an becomes
    // 'l''an'.
    return u"'"_s + Texte.replace(u'\\', u"\\\\"_s).replace(u'\'', u"''"_s) + u"'"_s;
}

} // namespace

// Type names are matched exactly, case included, and an unknown one throws rather than falling
// back to a default type.
QString TypeColonne(const TLigneStructure &Champ)
{
    if (Champ.Type == u"VARCHAR"_s) {
        bool ok = false;
        const int taille = Champ.Taille.toInt(&ok);
        // An empty, non-numeric, zero or negative size stops here, before it can reach a
        // statement.
        if (!ok || taille <= 0)
            throw Exception(u"Taille invalide pour %1.%2 : %3"_s.arg(Champ.Table, Champ.Champ, Champ.Taille));
        return u"VARCHAR(%1)"_s.arg(taille);
    }
    // TIMESTAMP maps to DATETIME, which the server stores without time zone conversion.
    static const QHash<QString, QString> types{
        {u"AUTOINC"_s, u"INT NOT NULL AUTO_INCREMENT"_s},
        {u"INTEGER"_s, u"INT"_s},
        {u"SMALLINT"_s, u"SMALLINT"_s},
        {u"BIGINT"_s, u"BIGINT"_s},
        {u"BOOLEAN"_s, u"TINYINT(1)"_s},
        // The data layer reads the three as floating-point numbers.
        {u"FLOAT"_s, u"DOUBLE"_s},
        {u"DOUBLE"_s, u"DOUBLE"_s},
        {u"DECIMAL"_s, u"DOUBLE"_s},
        {u"DATE"_s, u"DATE"_s},
        {u"DATETIME"_s, u"DATETIME"_s},
        {u"TIMESTAMP"_s, u"DATETIME"_s},
        {u"MEMO"_s, u"LONGTEXT"_s},
        {u"BLOB"_s, u"LONGBLOB"_s},
    };
    // An eight-byte counter for the tables whose keys cross as 64-bit ids.
    if (Champ.Type == u"AUTOINC"_s && Champ.Taille == u"8"_s)
        return u"BIGINT NOT NULL AUTO_INCREMENT"_s;
    const auto type = types.constFind(Champ.Type);
    if (type == types.cend())
        throw Exception(
            u"Type de champ non géré pour %1.%2 : %3"_s.arg(Champ.Table, Champ.Champ, Champ.Type));
    return *type;
}

// A required VARCHAR of size 10 with no default gives, after its name, VARCHAR(10) NOT NULL
// DEFAULT ''. AUTOINC returns early because its type text already holds NOT NULL and a counter
// takes no default.
QString Colonne(const TLigneStructure &Champ)
{
    QString texte = TMariaDBConnexion::Identifiant(Champ.Champ) + u' ' + TypeColonne(Champ);
    if (Champ.Type == u"AUTOINC"_s)
        return texte;
    const bool nonNul = Champ.NullInterdit == u"O"_s;
    if (nonNul)
        texte += u" NOT NULL"_s;
    const bool texteCourt = Champ.Type == u"VARCHAR"_s;
    const bool texteLong = Champ.Type == u"MEMO"_s;
    // The word NULL counts as no default. A required column of another type, MEMO included, gets
    // no DEFAULT clause, so inserts have to supply its value.
    if (Champ.Defaut.isEmpty() || Champ.Defaut == u"NULL"_s) {
        // A required text column without default starts empty.
        if (nonNul && texteCourt)
            texte += u" DEFAULT ''"_s;
    } else if (texteCourt || texteLong) {
        texte += u" DEFAULT "_s + LitteralDefaut(Champ.Defaut);
    } else {
        // Outside the text types, only a number is accepted as default, since it is appended
        // unquoted. A date such as 2024-01-31 fails the conversion and throws.
        bool ok = false;
        Champ.Defaut.toDouble(&ok);
        if (!ok)
            throw Exception(u"Valeur par défaut invalide pour %1.%2"_s.arg(Champ.Table, Champ.Champ));
        texte += u" DEFAULT "_s + Champ.Defaut;
    }
    return texte;
}

QString NomFichierStructure()
{
    return u"DB_QELVEYCLIENT.STRUCT"_s;
}

// Reads from the Qt resources built into the program, so no file is needed on disk.
QStringList LignesStructure()
{
    QFile fichier(u":/suite/client/"_s + NomFichierStructure());
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(u"Fichier de structure de la base du composant introuvable"_s);
    return QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Parses the whole description on each call; nothing is cached.
int VersionStructure()
{
    TStructureBase structure;
    structure.Lire(LignesStructure());
    return structure.NumVersion();
}

// Allows at most 64 characters, the server's limit for a database name, without a leading digit:
// client_1 passes, 1client and client-1 do not.
bool NomBaseValide(const QString &Nom)
{
    static const QRegularExpression modele(u"^[A-Za-z_][A-Za-z0-9_]{0,63}$"_s);
    return modele.match(Nom).hasMatch();
}

// The CREATE TABLE comes first and its indexes follow, so the list must be run in order. IF NOT
// EXISTS lets it run again, but a table already there keeps its columns as they are.
QStringList InstructionsCreationTable(const TStructureBase &Structure, const QString &Table)
{
    const QList<TLigneStructure> champs = Structure.LignesChamps(Table);
    if (champs.isEmpty())
        throw Exception(u"La table %1 n'est pas décrite dans le fichier de structure"_s.arg(Table));
    QStringList colonnes;
    for (const TLigneStructure &champ : champs)
        colonnes << Colonne(champ);
    const QList<TLigneIndex> index = Structure.LignesIndex(Table);
    // The primary key goes inside CREATE TABLE because MariaDB refuses an AUTO_INCREMENT column
    // that is not a key when the table is created.
    for (const TLigneIndex &ligne : index) {
        if (ligne.Prop == u"P"_s)
            colonnes << u"PRIMARY KEY (%1)"_s.arg(ListeChamps(ligne.Champs));
    }
    const QString nomTable = TMariaDBConnexion::Identifiant(Table);
    QStringList instructions{
        u"CREATE TABLE IF NOT EXISTS %1 (%2) CHARACTER SET utf8mb4"_s.arg(nomTable, colonnes.join(u", "_s))};
    for (const TLigneIndex &ligne : index) {
        if (ligne.Prop == u"P"_s)
            continue;
        instructions << u"CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)"_s.arg(
            ligne.Prop == u"U"_s ? u"UNIQUE "_s : QString(), TMariaDBConnexion::Identifiant(ligne.Index),
            nomTable, ListeChamps(ligne.Champs));
    }
    return instructions;
}

// Gives a clause to place in an ALTER TABLE, not a full statement. It has no IF NOT EXISTS, so
// adding an index already present fails.
QString AjoutIndex(const TLigneIndex &Index)
{
    if (Index.Prop == u"P"_s)
        return u"ADD PRIMARY KEY (%1)"_s.arg(ListeChamps(Index.Champs));
    return u"ADD %1INDEX %2 (%3)"_s.arg(Index.Prop == u"U"_s ? u"UNIQUE "_s : QString(),
                                        TMariaDBConnexion::Identifiant(Index.Index),
                                        ListeChamps(Index.Champs));
}

QStringList InstructionsCreation(const TStructureBase &Structure)
{
    QStringList instructions;
    for (const QString &table : Structure.Tables())
        instructions << InstructionsCreationTable(Structure, table);
    return instructions;
}

// Can be run again on a database that is partly or fully created. The connection stays on NomBase
// afterwards.
void CreerBase(TMariaDBConnexion &Connexion, const QString &NomBase)
{
    if (!NomBaseValide(NomBase))
        throw Exception(u"Nom de base invalide : %1"_s.arg(NomBase));
    TStructureBase structure;
    structure.Lire(LignesStructure());
    // Built before the server is touched, so a faulty description throws without leaving an empty
    // database behind.
    const QStringList instructions = InstructionsCreation(structure);
    Connexion.Executer(u"CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4"_s.arg(
        TMariaDBConnexion::Identifiant(NomBase)));
    // Needed before the loop, as the table names in the instructions carry no database name.
    Connexion.ChangerBase(NomBase);
    for (const QString &instruction : instructions)
        Connexion.Executer(instruction);
    // Written last, so a creation stopped by an exception has not yet recorded its version. IGNORE
    // leaves an existing row untouched when the keys clash.
    Connexion.Executer(u"INSERT IGNORE INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (1, %1)"_s.arg(
        structure.NumVersion()));
}

// The table name is qualified with the database, so the connection's current database does not
// change. MAX over no matching row still returns one row holding NULL, which is read as version 0.
int VersionInstallee(TMariaDBConnexion &Connexion, const QString &NomBase)
{
    if (!NomBaseValide(NomBase))
        throw Exception(u"Nom de base invalide : %1"_s.arg(NomBase));
    TMariaDBResultat resultat(Connexion,
                              u"SELECT MAX(VB_I_VERSION) FROM %1.VERSION_BASE WHERE VB_I_TYPE = 1"_s.arg(
                                  TMariaDBConnexion::Identifiant(NomBase)));
    return resultat.Suivant() && !resultat.EstNull(0) ? resultat.Texte(0).toInt() : 0;
}

} // namespace BaseClient
