/*
 * Builds the DSN reference tables from the base's structure description and loads one phase's
 * controls and value lists from two CSV files. CreerTables turns each described field into a
 * column definition and each non-primary index into a statement of its own. Charger first converts
 * both files completely into lists of SQL literals, then deletes the phase's rows and inserts the
 * new ones inside one transaction block. It does not create tables, so CreerTables has to come
 * first on a base that lacks them.
 */
#include "dal/NormeDsn.h"

#include "base/Exception.h"
#include "dal/QELBdd.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/StructureBase.h"
#include "platform/dataset/QELValSQL.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace NormeDsn {

namespace {

const QStringList Tables = {u"LISTE_DSN"_s, u"DSN_CONTROLE"_s, u"CODE_TYPE_PERS"_s};
// Rows per INSERT statement: few statements without nearing the servers' packet limits.
constexpr int LignesParInsertion = 200;

// One line of a semicolon-separated file; a field in double quotes may hold ";" and doubled quotes.
QStringList DecouperLigne(const QString &Ligne)
{
    QStringList champs;
    QString champ;
    bool entreGuillemets = false;
    // One state, inside or outside quotes, drives the cut. The line A;"x;""y""" gives two fields,
    // A and x;"y": the quoted semicolon is kept and each doubled quote becomes a single one.
    for (int i = 0; i < Ligne.size(); ++i) {
        const QChar c = Ligne.at(i);
        if (entreGuillemets) {
            if (c == u'"' && i + 1 < Ligne.size() && Ligne.at(i + 1) == u'"') {
                champ += u'"';
                ++i;
            } else if (c == u'"') {
                entreGuillemets = false;
            } else {
                champ += c;
            }
        } else if (c == u'"') {
            entreGuillemets = true;
        } else if (c == u';') {
            champs << champ;
            champ.clear();
        } else {
            champ += c;
        }
    }
    // No semicolon follows the last field, so it is added here even when empty: "A;" gives two
    // fields, and the count checked by LireFichier stays right.
    champs << champ;
    return champs;
}

// The data lines of a norm file, each cut into exactly NbChamps fields.
QList<QStringList> LireFichier(const QString &Chemin, int NbChamps)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(
            u"Impossible d'ouvrir le fichier de la norme DSN %1 : %2"_s.arg(Chemin, f.errorString()));
    // Stateless decoding takes the buffer as complete: a multi-byte character cut off at the end
    // of the file is an error instead of being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texte = utf8.decode(f.readAll());
    if (utf8.hasError())
        throw EConvertError(u"Le fichier de la norme DSN %1 n'est pas en UTF-8"_s.arg(Chemin));
    QList<QStringList> lignes;
    const QStringList brutes = texte.split(u'\n');
    for (int n = 1; n < brutes.size(); ++n) {
        QString ligne = brutes.at(n);
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        // A final line break leaves an empty last entry, which would otherwise fail the field
        // count.
        if (ligne.isEmpty())
            continue;
        const QStringList champs = DecouperLigne(ligne);
        if (champs.size() != NbChamps)
            throw EConvertError(
                u"Ligne %1 du fichier de la norme DSN %2 mal formée : %3 champs au lieu de %4"_s.arg(n + 1)
                    .arg(Chemin)
                    .arg(champs.size())
                    .arg(NbChamps));
        lignes << champs;
    }
    return lignes;
}

int Entier(const QString &Texte, const QString &Fichier)
{
    bool ok = false;
    const int valeur = Texte.toInt(&ok);
    if (!ok)
        throw EConvertError(
            u"Valeur entière attendue dans le fichier de la norme DSN %1 : \"%2\""_s.arg(Fichier, Texte));
    return valeur;
}

// The control letter of a rubric: enumerations for listed rubrics, else by the norm's nature
// (X text, N number, D date).
QString Nature(const QString &NatureNorme, bool Liste, const QString &Fichier)
{
    // The list flag is tested first, so a listed rubric gets E whatever its nature, even one that
    // would be refused below.
    if (Liste)
        return u"E"_s;
    if (NatureNorme == u"X"_s)
        return u"A"_s;
    if (NatureNorme == u"N"_s || NatureNorme == u"D"_s)
        return NatureNorme;
    throw EConvertError(u"Nature de rubrique inconnue dans le fichier de la norme DSN %1 : \"%2\""_s.arg(
        Fichier, NatureNorme));
}

QString TypeSQL(const TLigneStructure &Champ, TGenreMoteurQEL Genre)
{
    // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY; every other
    // engine kind gets the AUTO_INCREMENT form.
    if (Champ.Type == u"AUTOINC"_s)
        return Genre == moSQLite ? u"INTEGER PRIMARY KEY AUTOINCREMENT"_s
                                 : u"INT AUTO_INCREMENT PRIMARY KEY"_s;
    if (Champ.Type == u"VARCHAR"_s)
        return u"VARCHAR(%1)"_s.arg(Entier(Champ.Taille, Champ.Table));
    if (Champ.Type == u"INTEGER"_s)
        return u"INTEGER"_s;
    if (Champ.Type == u"MEMO"_s)
        return u"TEXT"_s;
    throw EConvertError(
        u"Type de champ non géré pour %1.%2 : %3"_s.arg(Champ.Table, Champ.Champ, Champ.Type));
}

// INSERT statements of Lignes (each a list of literals), LignesParInsertion rows at a time.
void Inserer(TQELDataBase *Base, const QString &Entete, const QList<QStringList> &Lignes)
{
    // 450 rows give three statements of 200, 200 and 50 rows. An empty list sends nothing, which
    // avoids an INSERT with no values after its header.
    for (int debut = 0; debut < Lignes.size(); debut += LignesParInsertion) {
        QStringList valeurs;
        for (int i = debut; i < std::min<int>(debut + LignesParInsertion, Lignes.size()); ++i)
            valeurs << u'(' + Lignes.at(i).join(u", "_s) + u')';
        QELBdd::ExecuterSQL(Base, Entete + valeurs.join(u", "_s));
    }
}

} // namespace

void CreerTables(TQELDataBase *Base)
{
    const TGenreMoteurQEL genre = Base->Moteur()->GenreMoteur();
    TStructureBase &structure = Base->Structure();
    for (const QString &table : Tables) {
        const QList<TLigneStructure> champs = structure.LignesChamps(table);
        if (champs.isEmpty())
            throw Exception(
                u"La table %1 n'est pas décrite dans le fichier de structure de la base"_s.arg(table));
        QStringList colonnes;
        // AUTOINC columns never get NOT NULL appended, since their type text already declares the
        // primary key.
        for (const TLigneStructure &c : champs)
            colonnes << TQELDAL::QuoterIdentifiant(c.Champ, genre) + u' ' + TypeSQL(c, genre) +
                            (c.NullInterdit == u"O"_s && c.Type != u"AUTOINC"_s ? u" NOT NULL"_s : QString());
        const QString nomTable = TQELDAL::QuoterIdentifiant(table, genre);
        QELBdd::ExecuterSQL(Base,
                            u"CREATE TABLE IF NOT EXISTS %1 (%2)"_s.arg(nomTable, colonnes.join(u", "_s)));
        for (const TLigneIndex &index : structure.LignesIndex(table)) {
            // An AUTOINC column carries its primary key in the table definition, so primary
            // entries get no separate index here.
            if (index.Prop == u"P"_s)
                continue;
            QStringList champsIndex;
            for (const QString &champ : index.Champs.split(u';', Qt::SkipEmptyParts))
                champsIndex << TQELDAL::QuoterIdentifiant(champ, genre);
            QELBdd::ExecuterSQL(Base, u"CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)"_s.arg(
                                          index.Prop == u"U"_s ? u"UNIQUE "_s : QString(),
                                          TQELDAL::QuoterIdentifiant(index.Index, genre), nomTable,
                                          champsIndex.join(u", "_s)));
        }
    }
}

TResultatChargement Charger(TQELDataBase *Base, const QString &Dossier, int Phase)
{
    // Everything is read and checked before the base is touched.
    const QDir dossier(Dossier);
    const QString fichierRubriques = dossier.filePath(u"rubriques.csv"_s);
    const QString fichierValeurs = dossier.filePath(u"valeurs.csv"_s);
    // LireFichier refuses a line with any other number of fields, which is what keeps the at()
    // calls below, up to 6 and up to 2, within range.
    const QList<QStringList> rubriques = LireFichier(fichierRubriques, 7);
    const QList<QStringList> valeurs = LireFichier(fichierValeurs, 3);

    const QELValSQLJet sql;
    const QString phase = QString::number(Phase);
    QList<QStringList> controles;
    for (const QStringList &r : rubriques) {
        // rubrique;bloc;nom;libelle;nature;longueur_max;liste_valeurs
        const bool liste = r.at(6) == u"1"_s;
        // These nine literals must stay in the order of the column list in the DSN_CONTROLE insert
        // below; a swap would fill the wrong columns. The bloc and nom fields of the file are not
        // stored.
        controles << QStringList{sql.Texte(r.at(0)),
                                 sql.Texte(r.at(3)),
                                 u"1"_s,
                                 QString::number(Entier(r.at(5), fichierRubriques)),
                                 sql.Texte(u"F"_s),
                                 sql.Texte(Nature(r.at(4), liste, fichierRubriques)),
                                 u"0"_s,
                                 sql.Texte(liste ? r.at(0) : QString()),
                                 phase};
    }
    QList<QStringList> lignesValeurs;
    for (const QStringList &v : valeurs)
        lignesValeurs << QStringList{sql.Texte(v.at(0)), sql.Texte(v.at(1)), sql.Texte(v.at(2)), phase};

    Base->DebutBlocTransactionnel(true);
    try {
        // Only rows of this phase are removed, so loading phase 3 twice does not double its rows
        // and leaves those of other phases alone.
        QELBdd::ExecuterSQL(Base, u"DELETE FROM LISTE_DSN WHERE LD_I_PHASE = "_s + phase);
        QELBdd::ExecuterSQL(Base, u"DELETE FROM DSN_CONTROLE WHERE DC_I_PHASE = "_s + phase);
        Inserer(Base,
                u"INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LIB, DC_LGMIN, DC_LGMAX, DC_USAGE, DC_NATURE, "
                u"DC_PAGECDC, DC_DATATYPE, DC_I_PHASE) VALUES "_s,
                controles);
        Inserer(Base, u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES "_s,
                lignesValeurs);
        // Ending the block inside the try means that a failure at this last step is cancelled and
        // rethrown like a failed insert.
        Base->FinBlocTransactionnel();
    } catch (...) {
        Base->AnnulerBlocTransactionnel();
        throw;
    }
    return {int(controles.size()), int(lignesValeurs.size())};
}

} // namespace NormeDsn
