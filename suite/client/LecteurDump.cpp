/*
 * Reads and writes SQL dumps of tables as text, plain or gzip-compressed, without running any of
 * their SQL. The reader is pulled by Suivant, which answers a table once its definition is read,
 * then one row at a time, then the end; its state object holds the buffer, the current table and
 * the bounds. Borner may tighten the bounds of the table just answered, before its rows are read.
 * The writer takes its table list first, then Table and Ligne calls in that order, then Terminer,
 * without which its file is deleted. Each side depends on the other: the lines, escapes and row
 * counts the writer produces are those the reader's patterns accept and check.
 */
#include "suite/client/LecteurDump.h"

#include "base/Exception.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// A line other than a row's is never longer in a dump (a table's column, a comment).
constexpr qsizetype kLigneMax = 64 * 1024;
// A name of a table or column.
constexpr qsizetype kNomMax = 256;
// The rows of one INSERT statement the writer puts together, as mariadb-dump does.
constexpr qsizetype kInstructionMax = 1024 * 1024;
// A number's digits, a date's or a time's text.
constexpr qint64 kNombreMax = 64;

// A name between back-quotes (a back-quote inside doubled), a string between single quotes as the
// server shows a default or a comment, a number.
const QString Ident = u"`(?:[^`\\n]|``)+`"_s;
const QString Chaine = u"'(?:[^'\\\\\\n]|\\\\.|'')*'"_s;
// None of these three pieces captures anything, so the capture numbers of a pattern built from
// them are given by that pattern's own parentheses.
const QString Nombre = u"-?\\d+(?:\\.\\d+)?(?:e[-+]?\\d+)?"_s;

// Compiles a pattern that has to match the whole text, its last character included. The anchoring
// also groups the text, so a pattern may hold alternatives at its top level, as the one for dates
// and times does.
QRegularExpression Motif(const QString &Texte)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(Texte));
}

// The set-up lines a backup writes around its tables: they are recognised whole and skipped, never run,
// so that no line of an archive sets the session's mode, character set or anything else. "SET NAMES"
// names a character set whose bytes are UTF-8: the reader reads the strings as such.
const QList<QRegularExpression> &LignesMiseEnPlace()
{
    static const QList<QRegularExpression> lignes = [] {
        QList<QRegularExpression> l;
        // Each entry is anchored on its own, so their order is free. A "--" comment needs a blank
        // or a tab after its dashes and may hold no control character but the tab. The spacing
        // counts too: a set-up line the writer changes has to be changed here as well, or the
        // reader refuses the dump.
        for (const QString &m : {
                 // A comment, and the first line by which mariadb-dump turns the client's sandbox on.
                 u"--(?:[ \\t][^\\x00-\\x08\\x0a-\\x1f\\x7f]*)?"_s,
                 u"/\\*M?!999999\\\\- enable the sandbox mode \\*/"_s,
                 u"/\\*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT \\*/;"_s,
                 u"/\\*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS \\*/;"_s,
                 u"/\\*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION \\*/;"_s,
                 u"/\\*!40101 SET NAMES (?:utf8mb4|utf8mb3|utf8) \\*/;"_s,
                 u"/\\*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE \\*/;"_s,
                 u"/\\*!40103 SET TIME_ZONE='\\+00:00' \\*/;"_s,
                 u"/\\*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 \\*/;"_s,
                 u"/\\*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 \\*/;"_s,
                 u"/\\*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' \\*/;"_s,
                 u"/\\*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 \\*/;"_s,
                 u"/\\*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 \\*/;"_s,
                 u"/\\*M!100616 SET NOTE_VERBOSITY=@OLD_NOTE_VERBOSITY \\*/;"_s,
                 u"/\\*!40103 SET TIME_ZONE=@OLD_TIME_ZONE \\*/;"_s,
                 u"/\\*!40101 SET SQL_MODE=@OLD_SQL_MODE \\*/;"_s,
                 u"/\\*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS \\*/;"_s,
                 u"/\\*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS \\*/;"_s,
                 u"/\\*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT \\*/;"_s,
                 u"/\\*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS \\*/;"_s,
                 u"/\\*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION \\*/;"_s,
                 u"/\\*!40111 SET SQL_NOTES=@OLD_SQL_NOTES \\*/;"_s,
                 u"/\\*!40101 SET @saved_cs_client     = @@character_set_client \\*/;"_s,
                 u"/\\*!40101 SET character_set_client = (?:utf8mb4|utf8mb3|utf8) \\*/;"_s,
                 u"/\\*!40101 SET character_set_client = @saved_cs_client \\*/;"_s,
                 u"DROP TABLE IF EXISTS %1;"_s.arg(Ident),
                 u"LOCK TABLES %1 WRITE;"_s.arg(Ident),
                 u"UNLOCK TABLES;"_s,
                 u"/\\*!40000 ALTER TABLE %1 (?:DISABLE|ENABLE) KEYS \\*/;"_s.arg(Ident),
             })
            l << Motif(m);
        return l;
    }();
    return lignes;
}

// A table's definition, read for its columns' names and kinds: its first line, a column (the name, the
// type, then only the attributes the server shows for the columns of our bases), an index, and the last
// line with the table options the server shows for them. No option names a file or folder.
const QRegularExpression &DebutTable()
{
    // Capture 1 is the name with its back-quotes still on, the form Identifiant expects.
    static const QRegularExpression m = Motif(u"CREATE TABLE (%1) \\("_s.arg(Ident));
    return m;
}

// Capture 1 is the quoted name and capture 2 the type with its length. "  `MONTANT` decimal(10,2)
// NOT NULL DEFAULT 0.00," gives `MONTANT` and decimal(10,2). A type whose parentheses hold
// anything but one or two numbers, such as an enum's list, does not match, and its table is
// refused.
const QRegularExpression &LigneColonne()
{
    static const QRegularExpression m = Motif(
        u"  (%1) ([a-z]+(?:\\(\\d+(?:,\\d+)?\\))?)(?: (?:unsigned|zerofill|CHARACTER SET \\w+|COLLATE \\w+|"
        "NOT NULL|NULL|AUTO_INCREMENT|DEFAULT (?:NULL|%2|%3|current_timestamp\\(\\d*\\))|"
        "ON UPDATE current_timestamp\\(\\d*\\)|COMMENT %2))*,?"_s.arg(Ident, Chaine, Nombre));
    return m;
}

// Checked for its shape alone: the columns it names are not compared with those of the table.
// Prefix lengths are accepted, as in "  KEY `I_NOM` (`NOM`(10),`CODE`),". Foreign keys, full-text
// indexes and check constraints do not match, so a table that has one is refused.
const QRegularExpression &LigneIndex()
{
    static const QRegularExpression m =
        Motif(u"  (?:PRIMARY KEY|UNIQUE KEY %1|KEY %1) \\(%1(?:\\(\\d+\\))?(?:,%1(?:\\(\\d+\\))?)*\\)"
              "(?: USING (?:BTREE|HASH))?,?"_s.arg(Ident));
    return m;
}

// The options may come in any order, but the closing parenthesis, the options and the semicolon
// have to stand on one line. Another engine or an unlisted option makes the whole definition
// refused.
const QRegularExpression &FinTable()
{
    static const QRegularExpression m =
        Motif(u"\\)(?: (?:ENGINE=(?:InnoDB|Aria|MyISAM|MEMORY)|AUTO_INCREMENT=\\d+|DEFAULT CHARSET=\\w+|"
              "CHARSET=\\w+|COLLATE=\\w+|PAGE_CHECKSUM=[01]|TRANSACTIONAL=[01]|ROW_FORMAT=\\w+|CHECKSUM=[01]|"
              "STATS_PERSISTENT=[01]|COMMENT=%1))*;"_s.arg(Chaine));
    return m;
}

// Whether the bytes are UTF-8 as the server's utf8mb4 holds it: no overlong form, no surrogate,
// nothing past U+10FFFF.
bool Utf8Valide(QByteArrayView Octets)
{
    const auto *p = reinterpret_cast<const unsigned char *>(Octets.data());
    const auto *fin = p + Octets.size();
    while (p < fin) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int suite = 0;
        char32_t min = 0, v = 0;
        // The ranges of the first byte already drop some bad forms: C0 and C1 could only begin an
        // overlong form, F5 and above only a value past U+10FFFF, and 80 to BF only continue a
        // character.
        if (c >= 0xC2 && c <= 0xDF) {
            suite = 1;
            min = 0x80;
            v = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            suite = 2;
            min = 0x800;
            v = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            suite = 3;
            min = 0x10000;
            v = c & 0x07;
        } else
            return false;
        // A character cut by the end of the value is refused here, before its missing bytes are
        // read.
        if (fin - p < suite)
            return false;
        for (int i = 0; i < suite; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            v = (v << 6) | (p[i] & 0x3F);
        }
        p += suite;
        // The smallest value of each length catches the remaining overlong forms: E0 80 80 decodes
        // to 0, below 0x800. ED A0 80 decodes to 0xD800, the first surrogate, and is refused by
        // the last test.
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return false;
    }
    return true;
}

// The line by which TEcrivainDump::Terminer closes a dump: without it, a dump was cut short.
constexpr char LigneFinSauvegarde[] = "-- Sauvegarde terminée";

// The line by which each writer closes a dump: ours, and mariadb-dump's (dated unless told not to).
bool LigneDeFin(const QByteArray &Ligne)
{
    static const QRegularExpression mariadbDump(QRegularExpression::anchoredPattern(
        u"-- Dump completed(?: on \\d{4}-\\d{2}-\\d{2} [ \\d]\\d:\\d{2}:\\d{2})?"_s));
    // Our own line is compared byte for byte, because it holds an accented letter that a Latin-1
    // conversion would turn into two characters.
    return Ligne == LigneFinSauvegarde || mariadbDump.match(QString::fromLatin1(Ligne)).hasMatch();
}

// The lines by which our writer declares, before any table, every table the dump holds, and closes each
// table with the number of its rows: a dump cut short and closed again lacks a table or a row count.
// A comment to any other reader, so that earlier versions still read such a dump.
const QRegularExpression &LigneTablesDeclarees()
{
    // Capture 1 is the whole list, empty for a dump of no table. Such lines may follow one
    // another, since the writer splits a long list over several, and the reader adds up their
    // names.
    static const QRegularExpression m = QRegularExpression(
        QRegularExpression::anchoredPattern(u"-- Tables de la sauvegarde :((?: %1(?:, %1)*)?)"_s.arg(Ident)));
    return m;
}

const QRegularExpression &LigneNombreDeLignes()
{
    // Eighteen digits at most, so that the number always fits a qint64.
    static const QRegularExpression m = QRegularExpression(
        QRegularExpression::anchoredPattern(u"-- Lignes de la table (%1) : (\\d{1,18})"_s.arg(Ident)));
    return m;
}

// The characters of valid UTF-8: its bytes that do not continue another.
qint64 Caracteres(QByteArrayView Octets)
{
    // Right only for text Utf8Valide has accepted. "été" takes five bytes, C3 A9 74 C3 A9, two of
    // which continue another, and counts 3. A character outside the basic plane counts 1, where a
    // QString's size would count 2.
    return std::count_if(Octets.cbegin(), Octets.cend(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

// False when nothing follows Debut, so that a lone "-", tested from position 1, is no number.
bool ChiffresSeuls(QByteArrayView Texte, qsizetype Debut = 0)
{
    if (Texte.size() <= Debut)
        return false;
    for (qsizetype i = Debut; i < Texte.size(); ++i)
        if (Texte[i] < '0' || Texte[i] > '9')
            return false;
    return true;
}

QString NomLisible(const QByteArray &Nom)
{
    return QString::fromUtf8(Nom);
}

} // namespace

// Answers false and leaves Genre as it was for a type not listed, which makes the reader refuse
// the table. A type added here also needs its kind of value to be accepted by LireValeur.
bool TLecteurDump::GenreDuType(const QString &Type, TGenreColonne &Genre)
{
    static const QHash<QString, TGenreColonne> genres{
        {u"tinyint"_s, TGenreColonne::Entier},    {u"smallint"_s, TGenreColonne::Entier},
        {u"mediumint"_s, TGenreColonne::Entier},  {u"int"_s, TGenreColonne::Entier},
        {u"bigint"_s, TGenreColonne::Entier},     {u"float"_s, TGenreColonne::Reel},
        {u"double"_s, TGenreColonne::Reel},       {u"decimal"_s, TGenreColonne::Reel},
        {u"date"_s, TGenreColonne::Temps},        {u"datetime"_s, TGenreColonne::Temps},
        {u"timestamp"_s, TGenreColonne::Temps},   {u"time"_s, TGenreColonne::Temps},
        {u"char"_s, TGenreColonne::Texte},        {u"varchar"_s, TGenreColonne::Texte},
        {u"tinytext"_s, TGenreColonne::Texte},    {u"text"_s, TGenreColonne::Texte},
        {u"mediumtext"_s, TGenreColonne::Texte},  {u"longtext"_s, TGenreColonne::Texte},
        {u"binary"_s, TGenreColonne::Octets},     {u"varbinary"_s, TGenreColonne::Octets},
        {u"tinyblob"_s, TGenreColonne::Octets},   {u"blob"_s, TGenreColonne::Octets},
        {u"mediumblob"_s, TGenreColonne::Octets}, {u"longblob"_s, TGenreColonne::Octets},
    };
    // The length is cut off first: "decimal(10,2)" is looked up as "decimal".
    const auto g = genres.constFind(Type.section(u'(', 0, 0).toLower());
    if (g == genres.cend())
        return false;
    Genre = *g;
    return true;
}

// Where the reader stands in the file, with the steps that move it. Bytes are consumed by Octet
// and LireLigne alone, and both keep Pos, Ligne and SautFinal in step; a new way of consuming has
// to do the same.
struct TLecteurDump::TEtat
{
    gzFile Gz = nullptr;
    QString Fichier;
    // Uncompressed bytes. Those before Pos are consumed and stay until Remplir next has to read,
    // so Pos is at most the buffer's size.
    QByteArray Tampon;
    qsizetype Pos = 0;
    bool FinFichier = false;
    // The number, from 1, of the line that holds the next byte to read; it moves on as soon as a
    // line feed is consumed.
    qint64 Ligne = 1;
    // The bytes read once uncompressed, and their bound.
    qint64 Lus = 0;
    qint64 OctetsMax = kOctetsDump;
    // Whether the last byte read ended a line.
    bool SautFinal = false;

    // The table last defined. It stays set after its rows, because the line that gives their
    // number and the check of the next definition still need it.
    QString Table;
    QList<TColonneDump> Colonnes;
    // One bound per column, at the same index as in Colonnes. Rebuilt when a definition ends, so a
    // table's bounds do not pass to the next one.
    QList<TBorneColonne> Bornes;
    // Bounds the sum of a row's decoded values, not its length in the file, where escapes and
    // hexadecimal digits take more room.
    qint64 BorneLigne = kOctetsLigneDump;
    QList<TValeurDump> Valeurs;
    QSet<QString> TablesVues;
    bool DansDefinition = false;
    // True from a statement's first row to its semicolon. Suivant then expects a comma or a
    // semicolon, not the start of a line.
    bool DansInsertion = false;
    // The tables the dump declares (upper case), when it declares them; the rows read of the table
    // last defined, and whether their number was given.
    bool Declare = false;
    QSet<QString> Declarees;
    qint64 LignesTable = 0;
    bool TableComptee = false;
    // Whether the last line read (blank lines aside) is the one that closes a dump.
    bool Termine = false;

    // Raises with a line number. A caller that has already consumed its line passes that line's
    // number, since Ligne is then the next one; the default of -1 takes the current line.
    [[noreturn]] void Refuser(const QString &Raison, qint64 NumLigne = -1) const
    {
        // One arg call: a reason quoting the dump's "%1" keeps the line's number.
        throw Exception(u"%1 (ligne %2)"_s.arg(Raison, QString::number(NumLigne < 0 ? Ligne : NumLigne)));
    }

    // At least N bytes ahead, unless the file ends first.
    void Remplir(qsizetype N)
    {
        if (Tampon.size() - Pos >= N || FinFichier)
            return;
        // Moves the unread bytes to the front, so a pointer or a view into the buffer taken before
        // this call no longer holds after it.
        Tampon.remove(0, Pos);
        Pos = 0;
        while (Tampon.size() < N && !FinFichier) {
            const qsizetype avant = Tampon.size();
            Tampon.resize(avant + 256 * 1024);
            const int lus = gzread(Gz, Tampon.data() + avant, 256 * 1024);
            if (lus < 0) {
                int code = 0;
                const char *message = gzerror(Gz, &code);
                Refuser(u"Fichier compressé illisible : %1"_s.arg(QString::fromUtf8(message)));
            }
            Tampon.resize(avant + lus);
            // Counted after decompression, so that a small file that expands enormously is stopped
            // too. The excess read before the refusal is at most one block of 256 KiB.
            Lus += lus;
            if (Lus > OctetsMax)
                Refuser(u"Sauvegarde de plus de %1 octets une fois décompressée"_s.arg(OctetsMax));
            if (lus == 0) {
                // A compressed stream cut short reads as an end without error but for this one.
                int code = 0;
                gzerror(Gz, &code);
                if (code != Z_OK && code != Z_STREAM_END)
                    Refuser(u"Fichier compressé tronqué ou illisible"_s);
                FinFichier = true;
            }
        }
    }
    // Looks ahead without consuming, and answers -1 past the end of the file. The byte is taken as
    // unsigned, so that 0xFF reads as 255 and is not mistaken for the end.
    int Voir(qsizetype Decalage = 0)
    {
        Remplir(Decalage + 1);
        return Pos + Decalage < Tampon.size() ? uchar(Tampon.at(Pos + Decalage)) : -1;
    }
    // Consumes one byte, or answers -1 at the end of the file. SautFinal then keeps what the last
    // real byte set, which Suivant uses to name the last line.
    int Octet()
    {
        const int c = Voir();
        if (c < 0)
            return c;
        ++Pos;
        SautFinal = c == '\n';
        if (SautFinal)
            ++Ligne;
        return c;
    }
    // Consumes nothing, and is false as well when the file ends before the text does.
    bool Commence(QByteArrayView Texte)
    {
        Remplir(Texte.size());
        return QByteArrayView(Tampon).sliced(Pos).startsWith(Texte);
    }
    // Consumes the text whole or raises without having consumed any of it. The bytes go through
    // Octet so that lines stay counted.
    void Attendre(QByteArrayView Texte, const QString &Quoi)
    {
        if (!Commence(Texte))
            Refuser(u"%1 attendu"_s.arg(Quoi));
        for (qsizetype i = 0; i < Texte.size(); ++i)
            Octet();
    }

    // A line other than a row's, without its end.
    QByteArray LireLigne()
    {
        QByteArray ligne;
        for (;;) {
            Remplir(1);
            // The file's last line may lack its line feed: what was gathered is returned, with
            // SautFinal left false.
            if (Pos >= Tampon.size())
                return ligne;
            const qsizetype fin = Tampon.indexOf('\n', Pos);
            const qsizetype n = (fin < 0 ? Tampon.size() : fin) - Pos;
            // Tested before each piece is added, so that a file without line feeds cannot fill the
            // memory. A line that runs past the buffer is gathered piece by piece, each turn
            // refilling it.
            if (ligne.size() + n > kLigneMax)
                Refuser(u"Ligne trop longue pour une sauvegarde"_s);
            ligne.append(Tampon.constData() + Pos, n);
            Pos += n;
            // These bytes do not pass through Octet, so the line number and SautFinal are kept
            // here.
            SautFinal = fin >= 0;
            if (fin >= 0) {
                ++Pos;
                ++Ligne;
                return ligne;
            }
        }
    }

    // A name between back-quotes, as the reader's own text.
    QString Identifiant(const QByteArray &Brut, qint64 NumLigne) const
    {
        // The outer quotes go first, then the doubled ones are halved: `a``b` becomes a`b. The
        // length checked below is that of the result, in bytes.
        QByteArray nom = Brut.mid(1, Brut.size() - 2);
        nom.replace("``", "`");
        const bool controle =
            std::any_of(nom.cbegin(), nom.cend(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7F; });
        if (nom.isEmpty() || nom.size() > kNomMax || controle || !Utf8Valide(nom))
            Refuser(u"Nom invalide"_s, NumLigne);
        return NomLisible(nom);
    }
    QString LireIdentifiant()
    {
        if (Voir() != '`')
            Refuser(u"Nom entre accents graves attendu"_s);
        // The opening quote is kept, because Identifiant removes one character at each end.
        QByteArray brut(1, char(Octet()));
        for (;;) {
            const int c = Octet();
            // The raw form may take twice the name's length, its back-quotes being doubled. This
            // bound only stops an endless name; Identifiant applies the exact one.
            if (c < 0 || c == '\n' || brut.size() > 2 * kNomMax)
                Refuser(u"Nom invalide"_s);
            brut += char(c);
            if (c == '`') {
                // A back-quote closes the name unless another follows at once; the pair then
                // belongs to the name and both are kept for Identifiant to halve.
                if (Voir() != '`')
                    break;
                brut += char(Octet());
            }
        }
        return Identifiant(brut, Ligne);
    }

    void LigneHorsTable(const QByteArray &Ligne, qint64 NumLigne)
    {
        QByteArray ligne = Ligne;
        while (ligne.endsWith(' '))
            ligne.chop(1);
        // Blank lines leave Termine alone, so a dump may end with some after its closing line. Any
        // other line, skipped comments included, sets it anew.
        if (ligne.isEmpty())
            return;
        // The closing line, the list of tables and the row counts are "--" comments as well. They
        // have to be tried before the set-up lines, whose comment pattern would match them and
        // skip them without their checks.
        Termine = LigneDeFin(ligne);
        if (Termine)
            return;
        // Latin-1 gives one character per byte. A captured name turned back by toLatin1 is
        // therefore its original UTF-8 bytes, which Identifiant then validates; decoding as UTF-8
        // here would hide a malformed name.
        const QString texte = QString::fromLatin1(ligne);
        if (const QRegularExpressionMatch m = LigneTablesDeclarees().match(texte); m.hasMatch()) {
            // The list has to come before the first definition, as each table is checked against
            // it when it is defined.
            if (!TablesVues.isEmpty())
                Refuser(u"Liste des tables de la sauvegarde après une table"_s, NumLigne);
            Declare = true;
            static const QRegularExpression nom(Ident);
            for (QRegularExpressionMatchIterator i = nom.globalMatch(m.captured(1)); i.hasNext();) {
                const QString table = Identifiant(i.next().captured(0).toLatin1(), NumLigne).toUpper();
                if (Declarees.contains(table))
                    Refuser(u"Table %1 déclarée deux fois"_s.arg(table), NumLigne);
                Declarees.insert(table);
            }
            return;
        }
        if (const QRegularExpressionMatch m = LigneNombreDeLignes().match(texte); m.hasMatch()) {
            const QString table = Identifiant(m.captured(1).toLatin1(), NumLigne);
            // A row count is accepted once, for the table last defined. From then on INSERT lines
            // for that table are refused too, so no row can follow its count.
            if (Table.isEmpty() || table.compare(Table, Qt::CaseInsensitive) != 0 || TableComptee)
                Refuser(u"Nombre de lignes de la table %1 hors de sa place"_s.arg(table), NumLigne);
            if (m.captured(2).toLongLong() != LignesTable)
                Refuser(
                    u"Sauvegarde incomplète : la table %1 compte %2 lignes au lieu des %3 déclarées"_s.arg(
                        Table, QString::number(LignesTable), m.captured(2)),
                    NumLigne);
            TableComptee = true;
            return;
        }
        for (const QRegularExpression &m : LignesMiseEnPlace())
            if (m.match(texte).hasMatch())
                return;
        const QRegularExpressionMatch debut = DebutTable().match(texte);
        if (!debut.hasMatch())
            Refuser(u"Ligne qu'une sauvegarde n'écrit pas : %1"_s.arg(Apercu(ligne)), NumLigne);
        // Checks the previous table, and so has to run before Table is replaced and its counters
        // are reset.
        TableFinie(NumLigne);
        Table = Identifiant(debut.captured(1).toLatin1(), NumLigne);
        if (TablesVues.contains(Table.toUpper()))
            Refuser(u"Table %1 définie deux fois"_s.arg(Table), NumLigne);
        if (Declare && !Declarees.contains(Table.toUpper()))
            Refuser(u"Table %1 absente de la liste des tables de la sauvegarde"_s.arg(Table), NumLigne);
        TablesVues.insert(Table.toUpper());
        LignesTable = 0;
        TableComptee = false;
        Colonnes.clear();
        // From here Suivant hands each line to LigneDefinition until the definition closes.
        DansDefinition = true;
    }

    // A dump that declares its tables gives each one's number of rows once they are all written.
    void TableFinie(qint64 NumLigne)
    {
        if (Declare && !Table.isEmpty() && !TableComptee)
            Refuser(
                u"Sauvegarde incomplète : la table %1 n'est pas suivie de son nombre de lignes"_s.arg(Table),
                NumLigne);
    }

    // A whole dump holds what its writer put in it: every table it declares, or, for a dump of an
    // earlier version (which declares none), a table at least.
    void ControlerTables(qint64 NumLigne)
    {
        TableFinie(NumLigne);
        if (!Declare) {
            if (TablesVues.isEmpty())
                Refuser(u"Sauvegarde sans aucune table"_s, NumLigne);
            return;
        }
        QStringList manquantes;
        // The other direction needs no check here: a table missing from the list was already
        // refused at its definition.
        for (const QString &table : std::as_const(Declarees))
            if (!TablesVues.contains(table))
                manquantes << table;
        // A set has no fixed order; sorting gives the same message for the same dump.
        manquantes.sort();
        if (!manquantes.isEmpty())
            Refuser(u"Sauvegarde incomplète : table(s) déclarée(s) absente(s) : %1"_s.arg(
                        manquantes.join(u", "_s)),
                    NumLigne);
    }

    // True at the definition's last line.
    bool LigneDefinition(const QByteArray &Ligne, qint64 NumLigne)
    {
        const QString texte = QString::fromLatin1(Ligne);
        if (const QRegularExpressionMatch c = LigneColonne().match(texte); c.hasMatch()) {
            TColonneDump colonne;
            colonne.Nom = Identifiant(c.captured(1).toLatin1(), NumLigne);
            if (!GenreDuType(c.captured(2), colonne.Genre))
                Refuser(u"Type de colonne inconnu : %1 %2"_s.arg(colonne.Nom, c.captured(2)), NumLigne);
            // Names are compared without regard to case, as the server does for columns: `Nom` and
            // `NOM` are one column twice.
            for (const TColonneDump &autre : std::as_const(Colonnes))
                if (autre.Nom.compare(colonne.Nom, Qt::CaseInsensitive) == 0)
                    Refuser(u"Colonne %1 définie deux fois"_s.arg(colonne.Nom), NumLigne);
            Colonnes << colonne;
            return false;
        }
        if (LigneIndex().match(texte).hasMatch())
            return false;
        if (FinTable().match(texte).hasMatch()) {
            if (Colonnes.isEmpty())
                Refuser(u"Table %1 sans colonne"_s.arg(Table), NumLigne);
            // No number or date is longer; a text or bytes value is held up to a memo's size.
            Bornes.clear();
            // The second field, -1, means no limit in characters; Borner may set one.
            for (const TColonneDump &colonne : std::as_const(Colonnes))
                Bornes << TBorneColonne{colonne.Genre == TGenreColonne::Texte ||
                                                colonne.Genre == TGenreColonne::Octets
                                            ? kOctetsValeurDump
                                            : kNombreMax,
                                        -1};
            BorneLigne = kOctetsLigneDump;
            return true;
        }
        Refuser(u"Définition de la table %1 qu'une sauvegarde n'écrit pas : %2"_s.arg(Table, Apercu(Ligne)),
                NumLigne);
    }

    static QString Apercu(const QByteArray &Ligne)
    {
        QString texte;
        for (const char c : Ligne.left(120))
            texte += uchar(c) >= 0x20 && uchar(c) < 0x7F ? QLatin1Char(c) : QLatin1Char('?');
        return texte + (Ligne.size() > 120 ? u"..."_s : QString());
    }

    // A string's bytes, its escapes read as the backup writes them; TropLong() raises once it would
    // hold more than Max.
    template<typename F>
    QByteArray LireChaine(qint64 Max, F &&TropLong)
    {
        Octet(); // the opening quote
        QByteArray octets;
        for (;;) {
            // Once Max bytes are held, the closing quote alone may follow. With a Max of 3, 'abc'
            // is accepted and 'abcd' is refused on seeing the d, before it is stored.
            if (octets.size() >= Max && Voir() != '\'')
                TropLong();
            // The backup escapes these: raw, they are no backup's (seen before a line break counts).
            const int c = Voir();
            if (c == '\n' || c == '\r' || c == 0 || c == 0x1a)
                Refuser(u"Octet qu'une sauvegarde n'écrit pas dans une chaîne : 0x%1"_s.arg(c, 2, 16,
                                                                                            QChar(u'0')));
            if (Octet() < 0)
                Refuser(u"Chaîne inachevée"_s);
            // A doubled quote is not read as an escape: the string ends at the first, and the
            // caller refuses the second where it expects a comma or a parenthesis. Both writers
            // put a backslash before a quote.
            if (c == '\'')
                return octets;
            if (c == '\\') {
                const int e = Octet();
                // An unlisted escape is refused rather than read as its bare letter, so that a
                // value is not altered silently. This list has to cover what Litteral writes.
                switch (e) {
                case '0':
                    octets += '\0';
                    break;
                case 'n':
                    octets += '\n';
                    break;
                case 'r':
                    octets += '\r';
                    break;
                case 't':
                    octets += '\t';
                    break;
                case 'b':
                    octets += '\b';
                    break;
                case 'Z':
                    octets += '\x1a';
                    break;
                case '\\':
                case '\'':
                case '"':
                    octets += char(e);
                    break;
                default:
                    Refuser(u"Échappement qu'une sauvegarde n'écrit pas dans une chaîne"_s);
                }
                continue;
            }
            octets += char(c);
        }
    }

    // A value of the column, of at most Restant bytes (what its row may still hold).
    TValeurDump LireValeur(const TColonneDump &Colonne, const TBorneColonne &Borne, qint64 Restant)
    {
        const int c = Voir();
        TValeurDump v;
        if (c == 'N') {
            Attendre("NULL", u"NULL"_s);
            return v;
        }
        v.Nulle = false;
        bool chaine = false;
        const qint64 max = std::min(Borne.Octets, Restant);
        const auto tropLong = [&] {
            // Says which limit was hit. The row's remaining room is blamed only when it was
            // tighter than the column's own bound.
            if (max < Borne.Octets)
                Refuser(
                    u"Ligne de la table %1 de plus de %2 octets"_s.arg(Table, QString::number(BorneLigne)));
            Refuser(u"Valeur de la colonne %1 de la table %2 de plus de %3 octets"_s.arg(
                Colonne.Nom, Table, QString::number(Borne.Octets)));
        };
        if (c == '\'') {
            v.Octets = LireChaine(max, tropLong);
            chaine = true;
        } else if (c == '0' && Voir(1) == 'x') {
            Octet();
            Octet();
            QByteArray hexa;
            while ((Voir() >= '0' && Voir() <= '9') || (Voir() >= 'A' && Voir() <= 'F') ||
                   (Voir() >= 'a' && Voir() <= 'f')) {
                // Two digits make one byte, hence the doubled bound.
                if (hexa.size() >= 2 * max)
                    tropLong();
                hexa += char(Octet());
            }
            // This form is accepted for binary columns alone. 0x4A4B gives two bytes; an odd
            // number of digits or none is refused.
            if (hexa.isEmpty() || hexa.size() % 2 != 0 || Colonne.Genre != TGenreColonne::Octets)
                Refuser(u"Valeur hexadécimale refusée pour la colonne %1"_s.arg(Colonne.Nom));
            v.Octets = QByteArray::fromHex(hexa);
            return v;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // Gathers whatever could belong to a number and leaves its form to the check by kind
            // below: "1-2" is read whole here, then refused.
            while (Voir() == '-' || Voir() == '+' || Voir() == '.' || Voir() == 'e' || Voir() == 'E' ||
                   (Voir() >= '0' && Voir() <= '9')) {
                v.Octets += char(Octet());
                // A number is held by its column's and its row's bounds too, as a string is.
                if (v.Octets.size() > max)
                    tropLong();
                if (v.Octets.size() > kNombreMax)
                    Refuser(u"Nombre trop long"_s);
            }
        } else
            Refuser(u"Valeur qu'une sauvegarde n'écrit pas pour la colonne %1"_s.arg(Colonne.Nom));
        // The whole value: "$" alone would let a line feed end it.
        static const QRegularExpression reel = Motif(u"-?\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?"_s);
        // Two forms: a date with an optional time, or a time alone, signed and of up to three hour
        // digits, as in '-838:59:59'. Only the form is checked, so '0000-00-00' passes.
        static const QRegularExpression temps =
            Motif(u"\\d{4}-\\d{2}-\\d{2}(?: \\d{2}:\\d{2}:\\d{2}(?:\\.\\d{1,6})?)?|-?\\d{1,3}:\\d{2}:\\d{2}"
                  "(?:\\.\\d{1,6})?"_s);
        bool conforme = false;
        // The quotes have to agree with the kind too: a number stands bare, a date, a text or
        // bytes between quotes. '12' between quotes is refused in an integer column, as is a bare
        // 12 in a text one.
        switch (Colonne.Genre) {
        case TGenreColonne::Entier:
            conforme = !chaine && ChiffresSeuls(v.Octets, v.Octets.startsWith('-') ? 1 : 0);
            break;
        case TGenreColonne::Reel:
            conforme = !chaine && reel.match(QString::fromLatin1(v.Octets)).hasMatch();
            break;
        case TGenreColonne::Temps:
            conforme = chaine && temps.match(QString::fromLatin1(v.Octets)).hasMatch();
            break;
        case TGenreColonne::Texte:
            conforme = chaine && Utf8Valide(v.Octets);
            break;
        case TGenreColonne::Octets:
            conforme = chaine;
            break;
        }
        if (!conforme)
            Refuser(u"Valeur d'une autre sorte que la colonne %1 de la table %2"_s.arg(Colonne.Nom, Table));
        // Comes after the check by kind because Caracteres counts rightly only in valid UTF-8.
        if (Borne.Caracteres >= 0 && Colonne.Genre == TGenreColonne::Texte &&
            Caracteres(v.Octets) > Borne.Caracteres)
            Refuser(u"Valeur de la colonne %1 de la table %2 de plus de %3 caractères"_s.arg(
                Colonne.Nom, Table, QString::number(Borne.Caracteres)));
        return v;
    }

    void LireLigneDeTable()
    {
        if (Octet() != '(')
            Refuser(u"Ligne de valeurs attendue"_s);
        Valeurs.clear();
        // What the row may still hold, in decoded bytes; NULL costs nothing. With a bound of 10,
        // values of 4 and 6 bytes leave 0, and one more byte is refused as too long a row.
        qint64 restant = BorneLigne;
        for (qsizetype i = 0; i < Colonnes.size(); ++i) {
            if (i > 0 && Octet() != ',')
                Refuser(u"Ligne de la table %1 d'un autre nombre de valeurs que ses colonnes"_s.arg(Table));
            Valeurs << LireValeur(Colonnes.at(i), Bornes.at(i), restant);
            restant -= Valeurs.last().Octets.size();
        }
        if (Octet() != ')')
            Refuser(u"Ligne de la table %1 d'un autre nombre de valeurs que ses colonnes"_s.arg(Table));
    }
};

TLecteurDump::TLecteurDump(const QString &Fichier, qint64 OctetsMax)
    : F(std::make_unique<TEtat>())
{
    F->Fichier = Fichier;
    F->OctetsMax = OctetsMax;
    // O_NOFOLLOW makes the opening fail when the path's last part is a symbolic link. O_CLOEXEC
    // keeps the descriptor from a program this process may start.
    const int fd = ::open(QFile::encodeName(Fichier).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw Exception(u"Fichier de sauvegarde illisible : %1 (%2)"_s.arg(
            Fichier, QString::fromLocal8Bit(std::strerror(errno))));
    // zlib reads a file that is not compressed as it stands, so both kinds of dump open the same
    // way. On success the descriptor belongs to the gzFile and gzclose closes it; on failure it
    // has to be closed here.
    F->Gz = gzdopen(fd, "rb");
    if (!F->Gz) {
        ::close(fd);
        throw Exception(u"Fichier de sauvegarde illisible : %1"_s.arg(Fichier));
    }
}

TLecteurDump::~TLecteurDump()
{
    if (F->Gz)
        gzclose(F->Gz);
}

const QString &TLecteurDump::NomTable() const
{
    return F->Table;
}

const QList<TColonneDump> &TLecteurDump::Colonnes() const
{
    return F->Colonnes;
}

// The values of the last row read. The list is emptied and refilled at the next one, so a caller
// that keeps a row has to copy it.
const QList<TValeurDump> &TLecteurDump::Valeurs() const
{
    return F->Valeurs;
}

// After a row, this is still the row's own line: its comma or semicolon has not been read, and a
// raw line feed is refused within a string.
qint64 TLecteurDump::NumeroLigne() const
{
    return F->Ligne;
}

// Narrows the current table's bounds and cannot widen them, each being the smaller of the old and
// the new. Columns go by position in the dump's definition, and those past the end of the given
// list keep their bounds. To be called once Suivant has answered a table, whose definition has
// just reset them.
void TLecteurDump::Borner(const QList<TBorneColonne> &Colonnes, qint64 OctetsLigne)
{
    for (qsizetype i = 0; i < std::min(Colonnes.size(), F->Bornes.size()); ++i) {
        TBorneColonne &borne = F->Bornes[i];
        borne.Octets = std::min(borne.Octets, Colonnes.at(i).Octets);
        // A negative number of characters means no limit, so it neither lifts a limit already set
        // nor counts as the smaller of the two.
        if (Colonnes.at(i).Caracteres >= 0)
            borne.Caracteres = borne.Caracteres < 0 ? Colonnes.at(i).Caracteres
                                                    : std::min(borne.Caracteres, Colonnes.at(i).Caracteres);
    }
    F->BorneLigne = std::min(F->BorneLigne, OctetsLigne);
}

TLecteurDump::TElement TLecteurDump::Suivant()
{
    TEtat &e = *F;
    // The previous call stopped right after a row's closing parenthesis. A comma, with or without
    // a line feed, brings another row; a semicolon ends the statement, and the loop below looks
    // for what follows.
    if (e.DansInsertion) {
        const int c = e.Octet();
        if (c == ',') {
            if (e.Voir() == '\n')
                e.Octet();
            e.LireLigneDeTable();
            ++e.LignesTable;
            return Ligne;
        }
        if (c != ';')
            e.Refuser(u"Fin d'instruction attendue"_s);
        // The semicolon has to end its line, or the file, so that no second statement can stand
        // behind it.
        const int fin = e.Octet();
        if (fin != '\n' && fin >= 0)
            e.Refuser(u"Fin de ligne attendue après une instruction"_s);
        e.DansInsertion = false;
    }
    for (;;) {
        if (e.Voir() < 0) {
            if (e.DansDefinition)
                e.Refuser(u"Définition de la table %1 inachevée"_s.arg(e.Table));
            // A dump cut short at a line, or down to nothing, reads to its end like a whole one.
            if (e.Lus == 0)
                e.Refuser(u"Sauvegarde vide"_s);
            // After a final line feed, Ligne already counts an empty line past the end; the
            // message then names the line before it.
            if (!e.Termine)
                e.Refuser(
                    u"Sauvegarde incomplète : elle ne finit pas par la ligne qui termine une sauvegarde"_s,
                    e.SautFinal ? e.Ligne - 1 : e.Ligne);
            e.ControlerTables(e.SautFinal ? e.Ligne - 1 : e.Ligne);
            return Fin;
        }
        // Rows are recognised by looking ahead rather than through LireLigne, whose 64 KiB bound a
        // row may well exceed.
        if (!e.DansDefinition && e.Commence("INSERT INTO ")) {
            // Rows after a closing line cancel it: the dump then needs another one at its end.
            e.Termine = false;
            e.Attendre("INSERT INTO ", u"INSERT INTO"_s);
            const QString table = e.LireIdentifiant();
            if (e.Table.isEmpty() || table.compare(e.Table, Qt::CaseInsensitive) != 0 || e.TableComptee)
                e.Refuser(u"Lignes de la table %1 sans sa définition juste avant"_s.arg(table));
            e.Attendre(" VALUES", u"VALUES"_s);
            const int c = e.Octet();
            // Both layouts are accepted: the first row on the same line, or on the next one as our
            // writer puts it.
            if (c != ' ' && c != '\n')
                e.Refuser(u"Lignes de valeurs attendues"_s);
            e.LireLigneDeTable();
            ++e.LignesTable;
            e.DansInsertion = true;
            return Ligne;
        }
        // Taken before the line is read, since LireLigne moves Ligne on to the next.
        const qint64 numero = e.Ligne;
        const QByteArray ligne = e.LireLigne();
        if (!e.DansDefinition) {
            e.LigneHorsTable(ligne, numero);
            continue;
        }
        if (e.LigneDefinition(ligne, numero)) {
            e.DansDefinition = false;
            return Table;
        }
    }
}

// --- TEcrivainDump ---

struct TEcrivainDump::TEtat
{
    gzFile Gz = nullptr;
    QString Fichier;
    // Already between back-quotes, ready to be written; empty while no table is open, which
    // FinTable relies on.
    QByteArray Table;
    // For each column, whether its values are written bare, as numbers, instead of between quotes.
    QList<bool> Nombres;
    QStringList Declarees;
    QStringList Ecrites;
    qint64 Lignes = 0;
    bool DansInsertion = false;
    qsizetype TailleInstruction = 0;
    // Set by the first write that fails and not cleared. Nothing more is written then, and
    // Terminer reports it.
    bool Erreur = false;
};

// The inverse of LireChaine. A null byte, a line feed, a carriage return and 0x1A have to be
// escaped because the reader refuses them raw, which also keeps each row on one line. Tabs and
// backspaces are written as they are, and the reader takes them so.
QByteArray TEcrivainDump::Litteral(const QByteArray &Octets)
{
    QByteArray texte;
    texte.reserve(Octets.size() + 2);
    texte += '\'';
    for (const char c : Octets) {
        switch (c) {
        case '\0':
            texte += "\\0";
            break;
        case '\n':
            texte += "\\n";
            break;
        case '\r':
            texte += "\\r";
            break;
        case '\\':
            texte += "\\\\";
            break;
        case '\'':
            texte += "\\'";
            break;
        case '"':
            texte += "\\\"";
            break;
        case '\x1a':
            texte += "\\Z";
            break;
        default:
            texte += c;
        }
    }
    texte += '\'';
    return texte;
}

namespace {

// The inverse of the reader's Identifiant: a`b becomes `a``b`.
QByteArray IdentifiantDump(const QString &Nom)
{
    QByteArray nom = Nom.toUtf8();
    nom.replace("`", "``");
    return '`' + nom + '`';
}

} // namespace

TEcrivainDump::TEcrivainDump(const QString &Fichier, const QString &Base, const QStringList &Tables,
                             bool Gzip)
    : F(std::make_unique<TEtat>())
{
    F->Fichier = Fichier;
    F->Declarees = Tables;
    // O_EXCL refuses a path that already exists, so no earlier file is overwritten, and the mode
    // leaves the new one to its owner alone.
    const int fd = ::open(QFile::encodeName(Fichier).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(u"Fichier de sauvegarde %1 impossible à créer : %2"_s.arg(
            Fichier, QString::fromLocal8Bit(std::strerror(errno))));
    // "T" writes the file as it stands, uncompressed.
    F->Gz = gzdopen(fd, Gzip ? "wb6" : "wbT");
    if (!F->Gz) {
        ::close(fd);
        throw Exception(u"Fichier de sauvegarde %1 impossible à créer"_s.arg(Fichier));
    }
    Ecrire("-- Sauvegarde de la base " + IdentifiantDump(Base) + "\n--\n");
    // The tables, on lines well within a line's bound whatever their number.
    QByteArray declaration = "-- Tables de la sauvegarde :";
    for (qsizetype i = 0; i < Tables.size(); ++i) {
        const QByteArray nom = IdentifiantDump(Tables.at(i));
        // A new line is begun at half the reader's bound, 32 KiB. The reader would refuse a line
        // of more than 64 KiB.
        if (declaration.size() + nom.size() > kLigneMax / 2) {
            Ecrire(declaration + '\n');
            // The line ends with ":" only while it holds no name, a quoted name ending with a
            // back-quote; so the first name of each line takes no comma.
            declaration = "-- Tables de la sauvegarde :";
        } else if (!declaration.endsWith(':'))
            declaration += ',';
        declaration += ' ' + nom;
    }
    // With no table, the line ends at its colon, which the reader takes as an empty list. The
    // set-up lines serve a client that runs the dump; Terminer writes those that restore the
    // session.
    Ecrire(declaration +
           "\n"
           "\n/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;"
           "\n/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;"
           "\n/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;"
           "\n/*!40101 SET NAMES utf8mb4 */;"
           "\n/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;"
           "\n/*!40103 SET TIME_ZONE='+00:00' */;"
           "\n/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;"
           "\n/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;"
           "\n/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;"
           "\n/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n");
}

// Terminer sets Gz to null, so this acts only when it was not reached, for example after an
// exception between two rows.
TEcrivainDump::~TEcrivainDump()
{
    if (F->Gz) {
        gzclose(F->Gz);
        // Not ended: what was written is no backup.
        QFile::remove(F->Fichier);
    }
}

void TEcrivainDump::Ecrire(const QByteArray &Octets)
{
    if (Octets.isEmpty() || F->Erreur)
        return;
    // A short write, as on a full disk, is only noted here. Callers of Table and Ligne are not
    // told, so a dump counts as written only once Terminer has returned.
    if (gzwrite(F->Gz, Octets.constData(), unsigned(Octets.size())) != int(Octets.size()))
        F->Erreur = true;
}

void TEcrivainDump::FinTable()
{
    // Makes a second call harmless: both Table and Terminer close the table before them, and there
    // may be none.
    if (F->Table.isEmpty())
        return;
    // A table without rows opened no INSERT, so there is no statement to end; its row count is
    // still written, as 0.
    if (F->DansInsertion)
        Ecrire(";\n");
    Ecrire("/*!40000 ALTER TABLE " + F->Table + " ENABLE KEYS */;\nUNLOCK TABLES;\n-- Lignes de la table " +
           F->Table + " : " + QByteArray::number(F->Lignes) + '\n');
    F->DansInsertion = false;
    F->Table.clear();
}

// Closes the previous table and opens this one. Definition is written as given, without a check,
// and the semicolon is added here. The tables have to come in the order given to the constructor,
// with the same names, or Terminer refuses the dump.
void TEcrivainDump::Table(const QString &Nom, const QString &Definition, const QList<bool> &Nombres)
{
    FinTable();
    F->Table = IdentifiantDump(Nom);
    F->Nombres = Nombres;
    F->Ecrites << Nom;
    F->Lignes = 0;
    const QByteArray t = F->Table;
    Ecrire("\n--\n-- Table structure for table " + t + "\n--\n\nDROP TABLE IF EXISTS " + t +
           ";\n/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
           "/*!40101 SET character_set_client = utf8mb4 */;\n" +
           Definition.toUtf8() +
           ";\n/*!40101 SET character_set_client = @saved_cs_client */;\n\n--\n-- Dumping data for table " +
           t + "\n--\n\nLOCK TABLES " + t + " WRITE;\n/*!40000 ALTER TABLE " + t + " DISABLE KEYS */;\n");
}

void TEcrivainDump::Ligne(const QList<TValeurDump> &Valeurs)
{
    QByteArray ligne = "(";
    for (qsizetype i = 0; i < Valeurs.size(); ++i) {
        if (i > 0)
            ligne += ',';
        // A value past the end of Nombres is taken as no number and written between quotes. A
        // number's bytes go out unescaped, so they have to be a number's text already.
        const TValeurDump &v = Valeurs.at(i);
        if (v.Nulle)
            ligne += "NULL";
        else if (F->Nombres.value(i))
            ligne += v.Octets;
        else
            ligne += Litteral(v.Octets);
    }
    ligne += ')';
    // Starts a new statement when this row would take the current one past 1 MiB. A row larger
    // than that on its own is still written whole, as the one row of its statement.
    if (F->DansInsertion && F->TailleInstruction + ligne.size() > kInstructionMax) {
        Ecrire(";\n");
        F->DansInsertion = false;
    }
    if (!F->DansInsertion) {
        Ecrire("INSERT INTO " + F->Table + " VALUES\n");
        F->DansInsertion = true;
        F->TailleInstruction = 0;
    } else
        Ecrire(",\n");
    Ecrire(ligne);
    // The two extra bytes are those of the comma and line feed between rows.
    F->TailleInstruction += ligne.size() + 2;
    ++F->Lignes;
}

void TEcrivainDump::Terminer()
{
    // Ends the last table first, so that its row count comes before the closing line.
    FinTable();
    Ecrire("/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\n\n"
           "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
           "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n"
           "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n"
           "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
           "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
           "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n"
           "/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;\n\n-- Sauvegarde terminée\n");
    // The last buffered bytes are written at this point, so the result has to be tested like any
    // write. Gz is then set to null at once: the handle is freed even on an error, and the
    // destructor must not close it again.
    const int fin = gzclose(F->Gz);
    F->Gz = nullptr;
    // Tables other than those declared: a reader would refuse the dump, so it is no backup.
    if (F->Erreur || fin != Z_OK || F->Ecrites != F->Declarees) {
        QFile::remove(F->Fichier);
        throw Exception(u"Écriture du fichier de sauvegarde %1 impossible"_s.arg(F->Fichier));
    }
}
