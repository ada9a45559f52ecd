/*
 * Parses the schema text carried as a resource into tables, columns and indexes held in memory,
 * then builds from them the statements that create or complete a MariaDB base. Lire fills FTables
 * and, beside it, FPositions, which gives the position of each table by upper-cased name; Table
 * and CreerOuCompleter read both. Names are upper-cased on reading and in the catalogue queries,
 * so the comparisons between schema and base match. DefinitionColonne serves twice: as a check
 * while reading and as the SQL writer later. Any refusal leaves as a std::runtime_error through
 * Refuser.
 */
#include "suite/dsn/metier/SchemaDsn.h"

#include "base/LectureStructure.h"
#include "suite/dsn/metier/BaseDsn.h"

#include <QFile>
#include <QSet>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Refuser(const QString &Message)
{
    throw std::runtime_error((u"Fichier de structure de la base DSN : "_s + Message).toStdString());
}

QString ListeIdentifiants(const QStringList &Noms)
{
    QStringList liste;
    for (const QString &nom : Noms)
        liste << TBaseDsn::Identifiant(nom);
    return liste.join(u", "_s);
}

} // namespace

// The pointer leads into Colonnes, so it holds only as long as that list is not changed.
const TColonneSchema *TTableSchema::Colonne(const QString &NomColonne) const
{
    for (const TColonneSchema &c : Colonnes)
        if (c.Nom.compare(NomColonne, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace {

TSchemaDsn LireRessource(const QString &Nom)
{
    QFile fichier(u":/suite/dsn/"_s + Nom);
    if (!fichier.open(QIODevice::ReadOnly))
        Refuser(Nom + u" introuvable dans le composant"_s);
    TSchemaDsn schema;
    schema.Lire(QString::fromUtf8(fichier.readAll()).split(u'\n'));
    return schema;
}

} // namespace

const TSchemaDsn &TSchemaDsn::Dossier()
{
    // A local static is built at the first call, once even with several threads. If reading
    // throws, it stays unbuilt and the next call tries again.
    static const TSchemaDsn schema = LireRessource(u"DSN.STRUCT"_s);
    return schema;
}

const TSchemaDsn &TSchemaDsn::Commun()
{
    static const TSchemaDsn schema = LireRessource(u"DB_C_PAIEQEL.STRUCT"_s);
    return schema;
}

void TSchemaDsn::Lire(const QStringList &Lignes)
{
    // Clearing first lets the same object read another schema without mixing the two.
    FTables.clear();
    FPositions.clear();
    FVersion = -1;
    // Finds the table or adds an empty one. The reference is good only until the next append,
    // which may move the list's storage; this is why FPositions keeps positions rather than
    // pointers.
    const auto table = [this](const QString &Nom) -> TTableSchema & {
        const QString cle = Nom.toUpper();
        auto position = FPositions.constFind(cle);
        if (position == FPositions.constEnd()) {
            position = FPositions.insert(cle, FTables.size());
            FTables.append(TTableSchema{cle, {}, {}});
        }
        return FTables[*position];
    };
    LectureStructure::Parcourir(
        Lignes,
        [this](const QString &ligne) {
            bool ok = false;
            // Takes what follows the marker: "VERSION:12" gives 12. A number that does not read is
            // no error here; the version just stays -1.
            FVersion = ligne.section(u"VERSION:"_s, 1).trimmed().toInt(&ok);
            if (!ok)
                FVersion = -1;
        },
        [&](LectureStructure::TSection section, const QString &ligne) {
            // The order of the sections matters: an index may only name columns already read, and
            // the table section adds nothing, it only checks that each table named has an entry.
            const QStringList v = ligne.split(u';');
            if (section == LectureStructure::TSection::Champs) {
                TColonneSchema c;
                bool ok = false;
                c.Nom = v.value(1).toUpper();
                c.Type = v.value(2).toUpper();
                c.Taille = v.value(3).toInt(&ok);
                // Six parts are required, the fifth being ignored; the seventh, the default, may
                // be missing and then reads as empty. The size must be a number even for types
                // that make no use of it.
                ok = ok && v.size() >= 6;
                c.NullInterdit = v.value(5).toUpper() == u"O"_s;
                c.Defaut = v.value(6);
                if (!ok || v.value(0).isEmpty() || c.Nom.isEmpty())
                    Refuser(u"ligne illisible « %1 »"_s.arg(ligne));
                DefinitionColonne(c); // refuses an unknown type or default now rather than at creation
                table(v.value(0)).Colonnes << c;
            } else if (section == LectureStructure::TSection::Index) {
                TIndexSchema index;
                index.Nom = v.value(1).toUpper();
                index.Genre = v.value(2);
                // From the fourth part on, every second part is a column and the one after it is
                // skipped: parts 3, 5, 7 counting from zero. Empty ones, as left by a final
                // semicolon, are passed over.
                for (qsizetype i = 3; i < v.size(); i += 2)
                    if (!v[i].isEmpty())
                        index.Colonnes << v[i].toUpper();
                // For a table without any field line this adds an empty entry, but the line is
                // then refused in every case: either its column is unknown or it has no column.
                TTableSchema &t = table(v.value(0));
                for (const QString &colonne : std::as_const(index.Colonnes))
                    if (!t.Colonne(colonne))
                        Refuser(u"l'index %1 de %2 nomme une colonne inconnue %3"_s.arg(index.Nom, t.Nom,
                                                                                        colonne));
                if (index.Nom.isEmpty() || index.Colonnes.isEmpty())
                    Refuser(u"ligne d'index illisible « %1 »"_s.arg(ligne));
                t.Index << index;
            } else if (!FPositions.contains(ligne.toUpper()))
                Refuser(u"la table %1 n'a pas de colonne"_s.arg(ligne));
        });
}

const TTableSchema *TSchemaDsn::Table(const QString &Nom) const
{
    const auto position = FPositions.constFind(Nom.toUpper());
    return position == FPositions.constEnd() ? nullptr : &FTables[*position];
}

QString TSchemaDsn::DefinitionColonne(const TColonneSchema &C)
{
    QString type;
    // The key column returns early: it is NOT NULL whatever NullInterdit says, and its default is
    // ignored. A size of 8 gives BIGINT, 4 gives INT.
    if (C.Type == u"AUTOINC"_s)
        return TBaseDsn::Identifiant(C.Nom) +
               (C.Taille > 4 ? u" BIGINT NOT NULL AUTO_INCREMENT"_s : u" INT NOT NULL AUTO_INCREMENT"_s);
    if (C.Type == u"VARCHAR"_s) {
        if (C.Taille <= 0)
            Refuser(u"taille invalide pour %1"_s.arg(C.Nom));
        type = u"VARCHAR(%1)"_s.arg(C.Taille);
    } else if (C.Type == u"MEMO"_s)
        // As the base upgrade makes a long text: a base made here is not rebuilt at its first opening.
        type = u"LONGTEXT"_s;
    else if (C.Type == u"INTEGER"_s)
        type = u"INT"_s;
    else if (C.Type == u"BIGINT"_s)
        type = u"BIGINT"_s;
    else if (C.Type == u"BOOLEAN"_s)
        type = u"TINYINT(1)"_s;
    else if (C.Type == u"DOUBLE"_s)
        type = u"DOUBLE"_s;
    else
        Refuser(u"type %1 non géré pour %2"_s.arg(C.Type, C.Nom));
    // An INTEGER column marked "O" with default "0" ends as INT NOT NULL DEFAULT 0.
    QString definition =
        TBaseDsn::Identifiant(C.Nom) + u' ' + type + (C.NullInterdit ? u" NOT NULL"_s : u" NULL"_s);
    if (!C.Defaut.isEmpty() && C.Defaut.compare(u"NULL"_s, Qt::CaseInsensitive) != 0) {
        // Only numbers: the default goes into the statement as it stands.
        bool ok = false;
        C.Defaut.toDouble(&ok);
        if (!ok)
            Refuser(u"valeur par défaut invalide pour %1"_s.arg(C.Nom));
        definition += u" DEFAULT "_s + C.Defaut;
    }
    return definition;
}

// Walks the text once, keeping in coupe the last character boundary that leaves room for the
// ellipsis. With VARCHAR(5), "ABCDEFG" sets coupe to 4 on reading E and returns "ABCD…" on reading
// F, while "ABCDE" comes back whole.
QString TSchemaDsn::TexteAjuste(const TColonneSchema &Colonne, const QString &Texte)
{
    const bool varchar = Colonne.Type == u"VARCHAR"_s;
    if (!varchar && Colonne.Type != u"MEMO"_s)
        return Texte;
    // The server counts a VARCHAR in characters and a TEXT in bytes.
    const qsizetype limite = varchar ? Colonne.Taille : 65535;
    // Bytes of one character in UTF-8: "é" takes 2, the ellipsis 3, a character beyond 0xFFFF
    // takes 4.
    const auto taille = [varchar](char32_t C) -> qsizetype {
        if (varchar || C < 0x80)
            return 1;
        return C < 0x800 ? 2 : (C < 0x10000 ? 3 : 4);
    };
    const QChar points(0x2026);
    qsizetype utilise = 0, fin = 0, coupe = -1;
    for (qsizetype i = 0; i < Texte.size();) {
        // A surrogate pair counts as one character and moves i by two, so fin and coupe cannot
        // fall inside it.
        const bool paire =
            Texte.at(i).isHighSurrogate() && i + 1 < Texte.size() && Texte.at(i + 1).isLowSurrogate();
        const char32_t c =
            paire ? QChar::surrogateToUcs4(Texte.at(i), Texte.at(i + 1)) : Texte.at(i).unicode();
        utilise += taille(c);
        // This test must come before the next one: a single wide character can pass both limits at
        // once. In a MEMO at 65,532 bytes, one of 4 bytes does, and coupe must be set before the
        // cut uses it.
        if (coupe < 0 && utilise > limite - taille(points.unicode()))
            coupe = fin;
        if (utilise > limite)
            return Texte.left(coupe) + points;
        i += paire ? 2 : 1;
        fin = i;
    }
    return Texte;
}

void TSchemaDsn::CreerOuCompleter(TBaseDsn &Base, const QStringList &NomsTables) const
{
    // What the base holds, read once before any change and not refreshed. A missing table must
    // therefore appear only once in NomsTables, as the server refuses to create it a second time.
    QHash<QString, QSet<QString>> colonnes, index;
    for (const QStringList &l :
         Base.Lire(u"SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME) FROM information_schema.COLUMNS "
                   "WHERE TABLE_SCHEMA = DATABASE()"_s))
        colonnes[l.value(0)].insert(l.value(1));
    for (const QStringList &l : Base.Lire(u"SELECT UPPER(TABLE_NAME), UPPER(INDEX_NAME) FROM "
                                          "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"_s))
        index[l.value(0)].insert(l.value(1));
    for (const QString &nom : NomsTables) {
        const TTableSchema *table = Table(nom);
        if (!table)
            Refuser(u"la table %1 n'est pas décrite"_s.arg(nom));
        const QString identifiant = TBaseDsn::Identifiant(table->Nom);
        const auto existantes = colonnes.constFind(table->Nom);
        if (existantes == colonnes.constEnd()) {
            // MariaDB refuses an AUTO_INCREMENT column that is not a key, so the keys cannot wait
            // for a later statement.
            QStringList elements;
            for (const TColonneSchema &c : table->Colonnes)
                elements << DefinitionColonne(c);
            // The indexes go with the table: one statement builds it whole.
            for (const TIndexSchema &i : table->Index)
                elements << (i.Genre == u"P"_s   ? u"PRIMARY KEY %1(%2)"_s
                             : i.Genre == u"U"_s ? u"UNIQUE KEY %1 (%2)"_s
                                                 : u"KEY %1 (%2)"_s)
                                .arg(i.Genre == u"P"_s ? QString() : TBaseDsn::Identifiant(i.Nom),
                                     ListeIdentifiants(i.Colonnes));
            Base.Executer(u"CREATE TABLE %1 (%2) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"_s.arg(
                identifiant, elements.join(u", "_s)));
            continue;
        }
        // Only missing columns are added; one whose type or size differs from the schema stays as
        // it is. AUTOINC is left out because it could not be added without its key.
        for (const TColonneSchema &c : table->Colonnes)
            if (!existantes->contains(c.Nom) && c.Type != u"AUTOINC"_s)
                Base.Executer(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(identifiant, DefinitionColonne(c)));
        // Indexes come after the columns, since they may name one just added. They are compared by
        // name alone, and a primary key is not added to an existing table.
        const QSet<QString> indexExistants = index.value(table->Nom);
        for (const TIndexSchema &i : table->Index)
            if (i.Genre != u"P"_s && !indexExistants.contains(i.Nom))
                Base.Executer(u"CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)"_s.arg(
                    i.Genre == u"U"_s ? u"UNIQUE "_s : QString(), TBaseDsn::Identifiant(i.Nom), identifiant,
                    ListeIdentifiants(i.Colonnes)));
    }
}
