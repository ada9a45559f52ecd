/*
 * Serves an Access file as a read-only SQLite database held in memory. Opening goes through
 * OuvrirBase, which checks the password, has CopierTables build each table and its rows, then
 * closes the copy to writing. Statements are sorted by OrdreEcriture first: writes are refused
 * through Refuser or logged by Executer, SELECT goes on to the inherited SQLite engine, and the
 * remaining words fail. The copy is made once per opening, so a later change to the file shows
 * only after the next one.
 */
#include "dal/engines/QELMoteurJet.h"

#include "base/DateSerial.h"
#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/engines/JetFichier.h"
#include "dal/engines/TexteSQL.h"

#include <QElapsedTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The name the engine is registered under and the prefix of its log lines; ClassName() in the
// header gives the same text.
const QString Classe = u"TQELMoteurJet"_s;

// An identifier of the copy: any name the file holds (blanks, accents) between double quotes.
QString Identifiant(const QString &nom)
{
    // An inner double quote is doubled, so a column named a"b is written "a""b" and cannot end the
    // identifier early.
    return u'"' + QString(nom).replace(u'"', u"\"\""_s) + u'"';
}

// A date of the file for the copy; one that no calendar shows is logged and kept as NULL.
QVariant DateLue(double serie, const QString &table, const QString &champ)
{
    // DateCopie answers an empty text for a serial out of range, which is the only sign of failure
    // it gives.
    const QString texte = TQELMoteurJet::DateCopie(serie);
    if (texte.isEmpty()) {
        QELLog::Signaler(u"Date illisible (%1) dans le champ \"%2\" de la table \"%3\" : lue vide"_s.arg(
            QString::number(serie), champ, table));
        // The invalid QVariant is bound as NULL by CopierTables: one damaged date costs its own
        // field, not the reading of the table.
        return {};
    }
    return texte;
}

} // namespace

TQELMoteurJet::TQELMoteurJet(TComponent *owner)
    : TQELMoteurSQLite(owner)
{}

QString TQELMoteurJet::OrdreEcriture(const QString &Requete)
{
    // The lookup is case-sensitive, so it counts on TexteSQL::Ordre giving the command word in
    // capitals.
    static const QStringList ecritures = {u"INSERT"_s, u"UPDATE"_s,   u"DELETE"_s,  u"CREATE"_s, u"DROP"_s,
                                          u"ALTER"_s,  u"TRUNCATE"_s, u"REPLACE"_s, u"GRANT"_s,  u"REVOKE"_s};
    const QString ordre = TexteSQL::Ordre(Requete);
    if (ecritures.contains(ordre))
        return ordre;
    // "SELECT * INTO T2 FROM T1" begins like a reading but creates T2, so it is reported as a
    // write.
    if (ordre == u"SELECT"_s && TexteSQL::IndexHors(Requete, u" INTO "_s, TexteSQL::dsJet) >= 0)
        return u"SELECT INTO"_s;
    // Empty means "not a known write", not "a SELECT": callers still test for SELECT themselves.
    return {};
}

QString TQELMoteurJet::TypeCopie(int TypeJet, int Taille)
{
    // The names chosen here become the declared column types of the copy. SQLite keeps a declared
    // type with its column but does not enforce a length such as the one of VARCHAR(50).
    switch (TypeJet) {
    case TJetFichier::jtBooleen:
        return u"BIT"_s;
    case TJetFichier::jtOctet:
        return u"BYTE"_s;
    case TJetFichier::jtEntier:
        return u"SMALLINT"_s;
    case TJetFichier::jtEntierLong:
    case TJetFichier::jtComplexe:
        return u"INTEGER"_s;
    case TJetFichier::jtMonetaire:
    case TJetFichier::jtDecimal:
        return u"DECIMAL"_s;
    case TJetFichier::jtReelSimple:
        return u"REAL"_s;
    case TJetFichier::jtReelDouble:
        return u"DOUBLE"_s;
    case TJetFichier::jtDateHeure:
        return u"DATETIME"_s;
    case TJetFichier::jtTexte:
        return u"VARCHAR(%1)"_s.arg(Taille);
    case TJetFichier::jtIdentifiantReplication:
        return u"VARCHAR(38)"_s;
    case TJetFichier::jtBinaire:
    case TJetFichier::jtObjetOLE:
        return u"BLOB"_s;
    // A type code without a case of its own ends here too, so it gives a text column and no error.
    default: // memos
        return u"TEXT"_s;
    }
}

QString TQELMoteurJet::DateCopie(double Serie)
{
    // Days of the years 100 to 9999, the dates the file format can show; anything else is damage.
    if (!std::isfinite(Serie) || Serie < -657434.0 || Serie >= 2958466.0)
        return {};
    // To the nearest second: a stored 10:30 may read as 10:29:59.9999.
    const double serie = std::round(Serie * 86400.0) / 86400.0;
    // The rounding above comes before the split on purpose. 0.999999 is 86399.91 seconds, rounds
    // to 86400 and becomes exactly 1, so it is written as a date at midnight and not as the hour
    // 24:00:00.
    int h = 0, n = 0, s = 0, ms = 0;
    DateSerial::DecodeTime(serie, h, n, s, ms);
    const QString heure =
        u"%1:%2:%3"_s.arg(h, 2, 10, QChar(u'0')).arg(n, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
    // Below one day the serial has no date part: 0.5 gives "12:00:00", and 0 gives "00:00:00".
    if (serie >= 0 && serie < 1)
        return heure;
    int a = 0, m = 0, j = 0;
    DateSerial::DecodeDate(serie, a, m, j);
    // Serial 1.5 gives "1899-12-31 12:00:00". The zero padding keeps these texts the same length,
    // so comparing them as text follows the order of time.
    return u"%1-%2-%3 "_s.arg(a, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(j, 2, 10, QChar(u'0')) +
           heure;
}

void TQELMoteurJet::CopierTables(const TJetFichier &Fichier, TSQLiteConnexion &Connexion)
{
    // One transaction covers the tables together; Valider is reached only when the last row of the
    // last table is in.
    TSQLiteTransaction transaction(Connexion);
    for (const QString &table : Fichier.Tables()) {
        const QList<TJetFichier::TColonne> colonnes = Fichier.Colonnes(table);
        QStringList definitions, marques;
        // Dates are marked by column position, because a row hands them over as plain numbers that
        // nothing else tells from a real.
        QList<bool> dates;
        for (const TJetFichier::TColonne &c : colonnes) {
            definitions << Identifiant(c.Nom) + u' ' + TypeCopie(c.Type, c.Taille);
            marques << u"?"_s;
            dates << (c.Type == TJetFichier::jtDateHeure);
        }
        Connexion.ExecuterScript(
            u"CREATE TABLE %1 (%2)"_s.arg(Identifiant(table), definitions.join(u", "_s)));
        // Prepared once per table and run again for each row. It names no columns, so the values
        // must come in the order of the CREATE above.
        TSQLiteRequete insertion(
            Connexion, u"INSERT INTO %1 VALUES (%2)"_s.arg(Identifiant(table), marques.join(u", "_s)));
        Fichier.LireLignes(table, [&](const QVariantList &valeurs) {
            // SQLite refuses new bindings on a statement that has run and was not reset, hence the
            // reset before the values.
            insertion.Reinitialiser();
            for (int i = 0; i < valeurs.size(); ++i) {
                const QVariant &v = valeurs.at(i);
                // The null test has to come first: a null date read as a number would be 0 and be
                // stored as "00:00:00". Parameters count from 1, columns from 0.
                if (v.isNull())
                    insertion.Lier(i + 1, QVariant());
                else if (dates.at(i))
                    insertion.Lier(i + 1, DateLue(v.toDouble(), table, colonnes.at(i).Nom));
                else if (v.typeId() == QMetaType::Bool)
                    insertion.Lier(i + 1, qint64(v.toBool() ? 1 : 0));
                else
                    insertion.Lier(i + 1, v);
            }
            insertion.Executer();
        });
    }
    transaction.Valider();
}

void TQELMoteurJet::OuvrirBase(TSQLiteConnexion &Connexion)
{
    // Lives for this call only; statements read the copy afterwards.
    const TJetFichier fichier(Source());
    // libmdb reads a protected base without its password: the check is made here.
    if (!fichier.MotDePasseAccepte(MotDePasse()))
        throw TQELDALException(QELDALMsg::Formater(64299, {Source()}));
    QElapsedTimer chrono;
    chrono.start();
    Connexion.Ouvrir(u":memory:"_s, QString(), false);
    try {
        CopierTables(fichier, Connexion);
        // The copy takes no write, whatever path a statement would take.
        Connexion.ExecuterScript(u"PRAGMA query_only = ON"_s);
    } catch (...) {
        // A half-filled copy must not stay open and pass for the file; the error then goes on to
        // the caller.
        Connexion.Fermer();
        throw;
    }
    QELLog::Ecrire(
        Classe + u".OuvrirConnexion"_s,
        u"%1 (%2 tables lues en %3 ms)"_s.arg(Source()).arg(fichier.Tables().size()).arg(chrono.elapsed()));
}

void TQELMoteurJet::Refuser(const QString &Operation) const
{
    throw TQELDALException(QELDALMsg::Formater(64290, {Source(), Operation}));
}

void TQELMoteurJet::CreerTable(bool, TQELDataSet *, TQELDataSet *)
{
    Refuser(u"CreerTable"_s);
}

void TQELMoteurJet::DetruireTable(TQELDataSet *)
{
    Refuser(u"DetruireTable"_s);
}

void TQELMoteurJet::ViderTable(const QString &)
{
    Refuser(u"ViderTable"_s);
}

void TQELMoteurJet::Ajouter(TQELDataSet *, const QVariant &)
{
    Refuser(u"Ajouter"_s);
}

void TQELMoteurJet::Modifier(TQELDataSet *, const QString &, const QStringList &, const QVariant &)
{
    Refuser(u"Modifier"_s);
}

void TQELMoteurJet::Supprimer(TQELDataSet *)
{
    Refuser(u"Supprimer"_s);
}

void TQELMoteurJet::EnvoyerRequeteParametree(const TQELQueryInfos &)
{
    Refuser(u"EnvoyerRequeteParametree"_s);
}

// No return is needed after the refusal, since Refuser is declared [[noreturn]].
int TQELMoteurJet::ExecuterSQLInsert(TQELDataSet *, const QString &, bool)
{
    Refuser(u"INSERT"_s);
}

// Raises before the block flag is set, so a refused start leaves nothing to end.
void TQELMoteurJet::DebutBlocTransactionnel()
{
    Refuser(u"DebutBlocTransactionnel"_s);
}

void TQELMoteurJet::FinBlocTransactionnel()
{
    DesactiverBlocTransactionnel();
}

void TQELMoteurJet::AnnulerBlocTransactionnel()
{
    DesactiverBlocTransactionnel();
}

void TQELMoteurJet::EnvoyerRequete(const QString &Requete)
{
    // Writes are tested first so that they get the message naming the file and the operation;
    // other words get message 64247 below.
    if (const QString ordre = OrdreEcriture(Requete); !ordre.isEmpty())
        Refuser(ordre);
    if (TexteSQL::Ordre(Requete) != u"SELECT"_s)
        throw TQELDALException(QELDALMsg::Texte(64247));
    // A working copy, because AdapterRequete rewrites its argument in place.
    QString requete = Requete;
    AdapterRequete(requete);
    TSQLiteRequete(Connexion(), requete).Executer();
}

void TQELMoteurJet::ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete, bool CreerChampsPersistants,
                                bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi)
{
    if (const QString ordre = OrdreEcriture(Requete); !ordre.isEmpty()) {
        // The refused statement is logged in full, as the message of Refuser carries only its
        // command word.
        QELLog::Ecrire(Classe + u".ExecuterSQL"_s, Requete);
        Refuser(ordre);
    }
    if (TexteSQL::Ordre(Requete) != u"SELECT"_s)
        throw TQELDALException(QELDALMsg::Texte(64247));
    TQELMoteurSQLite::ExecuterSQL(QELDataSet, Requete, CreerChampsPersistants, ForcerAdapterRequete,
                                  ForcerSynchrone, ForcerEnvoi);
}

int TQELMoteurJet::Executer(const QString &Requete)
{
    // This form answers every failure with -1, a refused write too: the refusal goes to the log,
    // the file stays as it was.
    if (const QString ordre = OrdreEcriture(Requete); !ordre.isEmpty()) {
        QELLog::Signaler(QELDALMsg::Formater(64290, {Source(), ordre}));
        return -1;
    }
    if (TexteSQL::Ordre(Requete) != u"SELECT"_s)
        return -1;
    try {
        QString requete = Requete;
        AdapterRequete(requete);
        // Rows are not counted: 0 says that the statement ran, whatever it found.
        TSQLiteRequete(Connexion(), requete).Executer();
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

// Unlike the other form, this one raises whatever the statement is, instead of giving -1.
int TQELMoteurJet::Executer(const QString &, QStringList &)
{
    throw TQELDALException(QELDALMsg::Formater(64203, {u"Executer"_s, Classe}));
}

void EnregistrerMoteurJet()
{
    // The engine is created without an owner, so whoever calls the factory has to delete it.
    EnregistrerClasseMoteur(moJet, Classe, [](const TParametresMoteur &p) -> TQELDAL * {
        auto *moteur = new TQELMoteurJet();
        moteur->SetMotDePasse(p.MotDePasse);
        moteur->SetSource(p.Source);
        return moteur;
    });
}
