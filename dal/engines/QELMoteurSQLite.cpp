/*
 * Runs a dataset layer's SQL against SQLite and copies the rows read into the datasets. Writes and
 * selects meet in ExecuterSQL, which takes the mutex, stores the text to run in FTexteRequete and
 * picks a branch from the statement's first word. The connection is created and opened on first
 * use by Connexion(), and may be closed again after a statement unless it is kept or a transaction
 * block is open. Each row goes through CopierLignes, which tries a direct write from SQLite's own
 * value and falls back on a QVariant conversion. Partial loading works apart, with a reference
 * dataset prepared once and refilled for each batch of keys.
 */
#include "dal/engines/QELMoteurSQLite.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELLog.h"
#include "base/QELVariant.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELDialecteSQLite.h"
#include "dal/engines/QELMoteurSQLiteInterne.h"
#include "dal/engines/TexteSQL.h"
#include "dal/engines/TextesRepetes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <iterator>
#include <limits>
#include <optional>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace QELMoteurSQLiteInterne;

namespace {

// A row copied into a dataset maps at most this many fields.
constexpr int NbMaxChamps = 1024;

bool EstDate(TFieldType type)
{
    return type == ftDate || type == ftDateTime || type == ftTime;
}

// Reads `n` digits at `pos` (fewer when `min` allows); -1 when there are none.
int Chiffres(QStringView texte, qsizetype &pos, int min, int max)
{
    // `pos` moves past the digits read even when the result is -1, so a caller that wants to try
    // another form must start again from a position it kept.
    int valeur = 0, n = 0;
    while (n < max && pos < texte.size()) {
        const QChar c = texte.at(pos);
        if (c >= u'0' && c <= u'9')
            valeur = valeur * 10 + (c.unicode() - u'0');
        else if (c.isDigit()) // other scripts' digits, rare: the slow way
            valeur = valeur * 10 + c.digitValue();
        else
            break;
        ++pos;
        ++n;
    }
    return n >= min ? valeur : -1;
}

// "hh:nn[:ss[.zzz]]" from `pos` to the end; false when the text is something else.
bool LireHeure(QStringView texte, qsizetype pos, TDateTime &heure)
{
    const int h = Chiffres(texte, pos, 1, 2);
    // The colon is required, so a bare number such as "12" is refused here and left for the caller
    // to read as a serial.
    if (h < 0 || pos >= texte.size() || texte.at(pos) != u':')
        return false;
    ++pos;
    const int n = Chiffres(texte, pos, 2, 2);
    int s = 0, ms = 0;
    if (pos < texte.size() && texte.at(pos) == u':') {
        ++pos;
        s = Chiffres(texte, pos, 2, 2);
        if (pos < texte.size() && texte.at(pos) == u'.') {
            ++pos;
            ms = Chiffres(texte, pos, 1, 3);
        }
    }
    // Reading must stop exactly at the end of the text: "14:30:00.1234" is refused because only
    // three digits of the fraction are taken. Missing seconds count as 0, so "7:05" gives 7 h 5
    // min.
    if (n < 0 || s < 0 || ms < 0 || pos != texte.size() || h > 23 || n > 59 || s > 59)
        return false;
    heure = DateSerial::EncodeTime(h, n, s, ms);
    return true;
}

// SQLite keeps dates as the text DATETIME() writes ("yyyy-mm-dd hh:nn:ss"), or as the number 0 for
// no date. Read by hand: a table loads hundreds of thousands of them. Nothing when the text is none
// of these forms.
std::optional<QVariant> DateDepuisTexte(QStringView brut)
{
    const QStringView texte = brut.trimmed();
    // An empty text is a recognised form that means no date: the result holds a null QVariant,
    // which callers must tell apart from nullopt, a text that could not be read.
    if (texte.isEmpty())
        return QVariant();
    qsizetype pos = 0;
    const int a = Chiffres(texte, pos, 4, 4);
    if (a >= 0 && pos < texte.size() && texte.at(pos) == u'-') {
        ++pos;
        const int m = Chiffres(texte, pos, 1, 2);
        const bool tiret = pos < texte.size() && texte.at(pos) == u'-';
        // This step may go past the end when the second dash is missing. `j` is then -1, the test
        // below fails before `pos` is used as an index, and the later attempts start from the
        // beginning of the text.
        ++pos;
        const int j = tiret ? Chiffres(texte, pos, 1, 2) : -1;
        TDateTime date = 0;
        // An impossible day is not corrected: the text falls through to the time and number
        // attempts, which both refuse a text like "2024-02-30", and the result is nullopt.
        if (m >= 0 && j >= 0 && DateSerial::TryEncodeDate(a, m, j, date)) {
            if (pos == texte.size())
                return QVariant(date);
            TDateTime heure = 0;
            // The time is added to the day as a fraction, so "2024-03-05 12:00:00" becomes the
            // serial of that day plus 0.5. With anything but a blank or a T after the day, the
            // whole text is refused.
            if ((texte.at(pos) == u' ' || texte.at(pos) == u'T') && LireHeure(texte, pos + 1, heure))
                return QVariant(date + heure);
        }
    }
    TDateTime heure = 0;
    // Reached when the text does not start as a date. "08:15" stops the year at two digits and is
    // read here as a time alone.
    if (LireHeure(texte, 0, heure))
        return QVariant(heure);
    bool ok = false;
    // Last form, a serial written as text: "0" gives 0.0, and "2024" without dashes is day number
    // 2024, not a year.
    const double serie = texte.toDouble(&ok);
    if (ok)
        return QVariant(serie);
    return std::nullopt;
}

QVariant DateDepuisSQLite(const QVariant &valeur)
{
    // Numbers are taken as day serials already and only brought to double; null stays null. The
    // cast further down reads the QString in place and is valid only because its type has just
    // been tested.
    if (valeur.typeId() != QMetaType::QString)
        return valeur.isNull() ? QVariant() : QVariant(valeur.toDouble());
    if (std::optional<QVariant> date = DateDepuisTexte(*static_cast<const QString *>(valeur.constData())))
        return *std::move(date);
    return valeur; // the field's own conversion reports it
}

// A value read from the store, as the dataset's field takes it: trailing blanks go unless the field
// keeps them, and SQLite's dates become day serials. Taken by value: rows hand over a fresh value,
// passed on without a copy.
QVariant ValeurPourChamp(TQELDataSet *ds, const TField *champ, QVariant valeur)
{
    if (valeur.isNull()) // also true for an invalid value
        return {};
    // Dates are handled before texts, since SQLite may hand over a date as a string and it must
    // not be treated as an ordinary one.
    if (EstDate(champ->DataType()))
        return DateDepuisSQLite(valeur);
    if (valeur.typeId() == QMetaType::QString) {
        const auto &texte = *static_cast<const QString *>(valeur.constData());
        // Texts without a final blank, the common case, are returned untouched; only the others
        // ask the dataset what its field keeps.
        if (texte.endsWith(u' '))
            return ds->TexteLu(champ, texte);
    }
    return valeur;
}

// Whether the engine reads the field's texts without their trailing blanks.
bool SansBlancsALaLecture(const TField *champ)
{
    // A field whose dataset is not a TQELDataSet, or that has none, counts as keeping its blanks.
    const auto *ds = dynamic_cast<const TQELDataSet *>(champ->DataSet());
    return ds && ds->RetireBlancsFinaux(champ);
}

QString SansBlancsFinaux(QString texte)
{
    while (texte.endsWith(u' '))
        texte.chop(1);
    return texte;
}

// A condition on a text column that holds for the stored texts equal to `valeur` once their
// trailing blanks are put aside; `valeur`, an SQL expression, has none. The range keeps the
// column's index in use, RTRIM makes the test exact.
QString EgaliteSansBlancsFinaux(const QString &colonne, const QString &valeur)
{
    // '!' is the character just after the blank, so in byte order 'AB', 'AB ' and 'AB   ' all lie
    // between 'AB' and 'AB!'. 'AB C' lies there too, and RTRIM rejects it. Both arguments go to a
    // single arg() call, so a "%1" inside the value is not replaced in turn.
    return u"(%1 >= %2 AND %1 < %2 || '!' AND RTRIM(%1, ' ') = %2)"_s.arg(colonne, valeur);
}

// The dataset a table in partial loading mode reads its records from: a statement with one group of
// key parameters per record, run again with new values.
class TReferenceSQLite : public TDataSet
{
public:
    // Keeps a reference to the engine, not a copy, so the engine must outlive this dataset.
    TReferenceSQLite(TQELMoteurSQLite &moteur, const QString &texte)
        : FMoteur(moteur)
        , Texte(texte)
    {}
    QString ClassName() const override { return QStringLiteral("TLiteQuery"); }

    // Replaces the rows held by those of a new run. The fields are created from the statement's
    // columns on the first run only and kept by the next ones, so the column list must not change
    // between runs.
    void Executer(const QMap<QString, QVariant> &parametres)
    {
        Close();
        TSQLiteRequete requete(FMoteur.Connexion(), Texte);
        for (auto it = parametres.begin(); it != parametres.end(); ++it)
            if (requete.IndexParametre(it.key()) > 0)
                requete.Lier(it.key(), it.value());
        if (FieldCount() == 0) {
            for (int c = 0; c < requete.NbColonnes(); ++c) {
                int taille = 0;
                const TFieldType type = TQELMoteurSQLite::TypeChampDeclare(requete.TypeDeclare(c), taille);
                auto champ = CreateFieldOfType(type == ftWideString ? ftString : type, requete.NomColonne(c),
                                               type == ftWideString || type == ftString ? taille : 0);
                AddField(std::move(champ));
            }
        }
        Open();
        // Default values are off while rows are copied, so that a column read as null is not
        // filled with a field's default.
        SetDefaultValues(false);
        while (requete.Suivant()) {
            Append();
            for (int c = 0; c < requete.NbColonnes() && c < FieldCount(); ++c) {
                QVariant v = requete.Valeur(c);
                // Dates are turned into serials here, before the field sees them, because its own
                // conversion is not given SQLite's text form.
                if (EstDate(Fields(c)->DataType()))
                    v = DateDepuisSQLite(v);
                Fields(c)->SetValue(v);
            }
            Post();
        }
        SetDefaultValues(true);
        First();
    }

    TQELMoteurSQLite &FMoteur;
    QString Texte;
};

} // namespace

// --- Construction and connection ---

TQELMoteurSQLite::TQELMoteurSQLite(TComponent *owner)
    : TQELDAL(owner)
{
    // Also the number of key groups ObtenirDataSetReference writes in its statement: 50 records
    // per run, hence 100 parameters for a key of two fields.
    SetNbEnregLecture(50);
}

// An open block is rolled back before the connection goes. A failure there is swallowed, since an
// exception leaving a destructor would end the program.
TQELMoteurSQLite::~TQELMoteurSQLite()
{
    if (BlocTransactionnelActif()) {
        try {
            AnnulerBlocTransactionnel();
        } catch (const std::exception &) {
        }
    }
    FermerConnexion();
}

// The connection object is kept but closed, and the next call to Connexion() reopens it on the new
// source. An open transaction does not survive the change.
void TQELMoteurSQLite::SetSource(const QString &valeur)
{
    FSource = valeur;
    if (FLiteConnection && FLiteConnection->Ouverte())
        FLiteConnection->Fermer();
}

// The one way to reach the database: creates the connection if there is none and opens it if it is
// closed, so callers need no prior call to OuvrirConnexion. Createur records that this engine made
// the connection, which is what allows FermerConnexion to destroy it.
TSQLiteConnexion &TQELMoteurSQLite::Connexion()
{
    if (!FLiteConnection) {
        FLiteConnection = std::make_unique<TSQLiteConnexion>();
        FLiteConnection->SetDelaiVerrou(FDelaiVerrou);
        Createur = true;
    }
    if (!FLiteConnection->Ouverte())
        OuvrirBase(*FLiteConnection);
    return *FLiteConnection;
}

void TQELMoteurSQLite::AppliquerTimeOut(int Millisecondes)
{
    // Kept as well as applied, so that a connection created later starts with the same delay.
    FDelaiVerrou = Millisecondes;
    if (FLiteConnection)
        FLiteConnection->SetDelaiVerrou(Millisecondes);
}

void TQELMoteurSQLite::OuvrirBase(TSQLiteConnexion &Connexion)
{
    Connexion.Ouvrir(FSource, FMotDePasse, true);
}

void TQELMoteurSQLite::OuvrirConnexion()
{
    Connexion();
    FTexteRequete.clear();
}

// Destroys the connection only when this engine created it; otherwise the pointer and the
// connection behind it are left as they are. Calling it twice does no harm.
void TQELMoteurSQLite::FermerConnexion()
{
    FTexteRequete.clear();
    if (Createur && FLiteConnection) {
        FLiteConnection.reset();
        Createur = false;
    }
}

void TQELMoteurSQLite::FermerSiNonConservee()
{
    // A transaction lives on its connection: never close it inside a block.
    if (!FConserverConnexion && !BlocTransactionnelActif())
        FermerConnexion();
}

bool TQELMoteurSQLite::BaseDeDonneesExiste(const QString &NomBase)
{
    // Only tells whether the path exists; nothing is opened, so a file that is not a database also
    // answers true.
    return QFileInfo::exists(NomBase);
}

void TQELMoteurSQLite::ObtenirListeTables(QStringList &Liste)
{
    Liste = Connexion().Tables();
}

// Parameterised statements and the two Executer forms below are refused by this engine whatever
// their arguments: they raise message 64203 with the method's name.
void TQELMoteurSQLite::EnvoyerRequeteParametree(const TQELQueryInfos &)
{
    throw TQELDALException(QELDALMsg::Formater(64203, {u"EnvoyerRequeteParametree"_s, Classe}));
}

int TQELMoteurSQLite::Executer(const QString &)
{
    throw TQELDALException(QELDALMsg::Formater(64203, {u"Executer"_s, Classe}));
}

int TQELMoteurSQLite::Executer(const QString &, QStringList &)
{
    throw TQELDALException(QELDALMsg::Formater(64203, {u"Executer"_s, Classe}));
}

// --- Dialect ---

void TQELMoteurSQLite::AdapterRequete(QString &Requete)
{
    QELDialecteSQLite::AdapterRequete(Requete);
}

void TQELMoteurSQLite::AdapterRequeteGeneree(QString &Requete)
{
    QELDialecteSQLite::AdapterRequeteGeneree(Requete);
}

QString TQELMoteurSQLite::EgaliteCle(TField *Champ, const QString &Nom, const QVariant &Valeur)
{
    // Null values go to the base class, as do fields that keep their blanks. For the others the
    // value loses its trailing blanks first, as EgaliteSansBlancsFinaux requires: a key typed 'AB
    // ' must find a row stored as 'AB'.
    if (!Valeur.isValid() || Valeur.isNull() || !SansBlancsALaLecture(Champ))
        return TQELDAL::EgaliteCle(Champ, Nom, Valeur);
    return EgaliteSansBlancsFinaux(
        Nom, ValeurVariantSQL(Champ, SansBlancsFinaux(QELVariant::ConvertirEnChaine(Valeur)), true));
}

QString TQELMoteurSQLite::ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure)
{
    return QELDialecteSQLite::ChaineDateSQL(Annee, Mois, Jour, DateHeure);
}

// --- Transaction blocks: real SQLite transactions ---

void TQELMoteurSQLite::DebutBlocTransactionnel()
{
    // The block is marked active before the connection is reached, and unmarked if the transaction
    // cannot start; otherwise later writes would believe they are inside a transaction that does
    // not exist.
    ActiverBlocTransactionnel();
    try {
        Connexion().DebutTransaction();
    } catch (...) {
        DesactiverBlocTransactionnel();
        throw;
    }
}

void TQELMoteurSQLite::FinBlocTransactionnel()
{
    // The failed block was undone when its statement failed.
    if (BlocTransactionnelEchoue())
        TerminerBlocEchoue();
    try {
        // There may be no transaction left to commit, for instance once SQLite has rolled it back
        // itself; the block is then simply closed.
        if (FLiteConnection && FLiteConnection->TransactionEnCours())
            FLiteConnection->Valider();
    } catch (...) {
        // A commit that fails leaves nothing half-written and the block closed.
        try {
            FLiteConnection->Annuler();
        } catch (const std::exception &) {
        }
        DesactiverBlocTransactionnel();
        // Rethrows the commit's own error: a failure of the rollback has been swallowed above so
        // that it does not hide the first cause.
        throw;
    }
    DesactiverBlocTransactionnel();
}

void TQELMoteurSQLite::AnnulerBlocTransactionnel()
{
    // The block is closed first, so it no longer counts as active even if the rollback throws.
    DesactiverBlocTransactionnel();
    if (FLiteConnection)
        FLiteConnection->Annuler();
}

// --- Statements ---

void TQELMoteurSQLite::EnvoyerRequete(const QString &Requete)
{
    // The script runs exactly as given, without going through AdapterRequete, so it must already
    // be in SQLite's dialect.
    std::lock_guard verrou(SCTransactionSQLiteEnCours);
    FTexteRequete = Requete;
    EcrireDansBloc([&] { Connexion().ExecuterScript(Requete); });
}

void TQELMoteurSQLite::ViderTable(const QString &Table)
{
    std::lock_guard verrou(SCTransactionSQLiteEnCours);
    EcrireDansBloc([&] { Connexion().ExecuterScript(u"DELETE FROM %1"_s.arg(NomTableMotReserve(Table))); });
}

// Goes through ExecuterSQL, and so through the INSERT branch of ExecuterEcriture, which writes the
// generated key back into an active dataset.
void TQELMoteurSQLite::Ajouter(TQELDataSet *QELDataSet, const QVariant &ValeurChamps)
{
    Tracer(u"Ajouter"_s);
    ExecuterSQL(QELDataSet, RequeteInsert(QELDataSet, ValeurChamps), false, false, false, false);
}

void TQELMoteurSQLite::Modifier(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                                const QStringList &ChampsClePrimaireModifies,
                                const QVariant &ModifiesValeurChamps)
{
    Tracer(u"Modifier"_s);
    ExecuterSQL(QELDataSet,
                RequeteUpdate(QELDataSet, ChampsModifies, ModifiesValeurChamps, ChampsClePrimaireModifies),
                false, false, false, false);
}

void TQELMoteurSQLite::Supprimer(TQELDataSet *QELDataSet)
{
    Tracer(u"Supprimer"_s);
    ExecuterSQL(QELDataSet, RequeteDelete(QELDataSet), false, false, false, false);
}

// Returns -1 when no key is asked for. Otherwise gives the value of the table's auto-increment
// field, or the last rowid when no such field is known.
int TQELMoteurSQLite::ExecuterSQLInsert(TQELDataSet *QELDataSet, const QString &Requete, bool RenvoyerAutoInc)
{
    Tracer(u"ExecuterSQLInsert"_s, Requete);
    QString requete = Requete;
    AdapterRequete(requete);
    ExecuterSQL(QELDataSet, requete, false, false, false, false);
    if (!RenvoyerAutoInc)
        return -1;
    const QString table = QELDataSet ? QELDataSet->NomTable(true) : QString();
    const QString champ = QELDataBaseReliee ? QELDataBaseReliee->ObtenirChampAutoInc(table) : QString();
    if (champ.isEmpty())
        return int(Connexion().DernierIdInsere());
    return int(LireAutoInc(champ, table));
}

qint64 TQELMoteurSQLite::LireAutoInc(const QString &Champ, const QString &Table)
{
    // The row this connection just inserted, found by its rowid: another writer's rows never count.
    std::lock_guard verrou(SCTransactionSQLiteEnCours);
    // Also called from ExecuterEcriture while ExecuterSQL holds the same mutex on the same thread,
    // so that mutex has to be a recursive one.
    TSQLiteRequete requete(Connexion(), u"SELECT %1 AS ID FROM %2 WHERE rowid = ?"_s.arg(
                                            NomChampMotReserve(Champ), NomTableMotReserve(Table)));
    requete.Lier(1, Connexion().DernierIdInsere());
    // With no row found, or a null in the column, the rowid itself serves as the key.
    if (!requete.Suivant() || requete.EstNull(0))
        return Connexion().DernierIdInsere();
    return requete.Entier(0);
}

void TQELMoteurSQLite::ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete,
                                   bool CreerChampsPersistants, bool ForcerAdapterRequete, bool, bool)
{
    std::unique_lock verrou(SCTransactionSQLiteEnCours);
    Tracer(u"ExecuterSQL"_s, Requete);
    // The kind of statement is taken from the text received, before adaptation, while the branches
    // run FTexteRequete, which may be the adapted text.
    const QString ordre = TexteSQL::Ordre(Requete);
    FTexteRequete = Requete;
    if ((QELDataSet && QELDataSet->RequeteAAdapter()) || ForcerAdapterRequete) {
        QString adaptee = Requete;
        AdapterRequete(adaptee);
        // Compared without surrounding blanks, so an adaptation that changes nothing else is
        // neither kept nor traced a second time.
        if (adaptee.trimmed() != FTexteRequete.trimmed()) {
            FTexteRequete = adaptee;
            Tracer(u"ExecuterSQL (adaptée au moteur)"_s, adaptee);
        }
    }
    // Closes the connection on every way out, exceptions included. Declared after the lock, it is
    // destroyed before it, so the closing happens while the mutex is still held.
    struct TFin
    {
        TQELMoteurSQLite *moteur;
        ~TFin() { moteur->FermerSiNonConservee(); }
    } fin{this};

    if (ordre == u"SELECT"_s) {
        if (!QELDataSet)
            throw TQELDALException(QELDALMsg::Texte(64247));
        AlimenterDataSet(QELDataSet, CreerChampsPersistants);
        return;
    }
    EcrireDansBloc([&] { ExecuterEcriture(QELDataSet, ordre); });
}

// Runs FTexteRequete, not a text passed in: the caller must have set it, and `ordre` must be its
// first word in capitals. The caches of tables and indexes are touched only after the statement
// has succeeded.
void TQELMoteurSQLite::ExecuterEcriture(TQELDataSet *QELDataSet, const QString &ordre)
{
    if (ordre == u"UPDATE"_s || ordre == u"DELETE"_s) {
        Connexion().ExecuterScript(FTexteRequete);
    } else if (ordre == u"INSERT"_s) {
        Connexion().ExecuterScript(FTexteRequete);
        // The key is read back only for an active dataset that has an auto-increment field and did
        // not impose its value; in the other cases the insert alone is enough.
        if (!QELDataSet || QELDataSet->ChampAutoInc().isEmpty() || !QELDataSet->Active() ||
            QELDataSet->ChampAutoIncForce())
            return;
        TField *champ = QELDataSet->FindField(QELDataSet->ChampAutoInc());
        if (!champ)
            return;
        const qint64 valeur = LireAutoInc(QELDataSet->ChampAutoInc(), QELDataSet->NomTable());
        EcrireCleInseree(QELDataSet, champ, valeur);
    } else if (ordre == u"DROP"_s && FTexteRequete.contains(u" TABLE "_s, Qt::CaseInsensitive)) {
        // The statement names the table to drop; the dataset only tells which one it reads.
        static const QRegularExpression nom(uR"(^\s*DROP\s+TABLE\s+(?:IF\s+EXISTS\s+)?(\S+))"_s,
                                            QRegularExpression::CaseInsensitiveOption);
        // Read before the table disappears. For "DROP TABLE Clients;" the pattern captures
        // "Clients;" and the semicolon is removed, so the caches are searched for "Clients".
        const auto m = nom.match(FTexteRequete);
        const QString table = m.hasMatch() ? SansCrochets(m.captured(1)).remove(u';') : QString();
        Connexion().ExecuterScript(FTexteRequete);
        if (QELDataBaseReliee && !table.isEmpty())
            QELDataBaseReliee->SupprimerTableIndexEnCache(table);
        ListeTablesModifie.removeAll(table.toUpper());
    } else if (ordre == u"CREATE"_s || ordre == u"DROP"_s || ordre == u"ALTER"_s) {
        QString script = FTexteRequete;
        TCreationIndex index;
        QString table;
        // Index creations are recognised first and take a path of their own: a primary one goes
        // through ReconstruireAvecClePrimaire, another gets its text from RequeteIndexRenomme.
        // What is run below is `script`, not FTexteRequete.
        if (LireCreationIndex(script, index)) {
            table = index.Table;
            if (index.Primaire)
                ReconstruireAvecClePrimaire(index, script);
            else
                script = RequeteIndexRenomme(index);
        } else {
            static const QRegularExpression nom(
                uR"(^\s*(?:CREATE|ALTER)\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?([^\s(]+))"_s,
                QRegularExpression::CaseInsensitiveOption);
            // The name stops at a blank or a parenthesis: "CREATE TABLE IF NOT EXISTS Clients(Id
            // INTEGER)" gives "Clients". A DROP INDEX does not match, and only the dataset's own
            // table, if there is one, is then marked.
            if (const auto m = nom.match(script); m.hasMatch())
                table = SansCrochets(m.captured(1));
        }
        Connexion().ExecuterScript(script);
        if (!table.isEmpty())
            MarquerTableModifiee(table);
        if (QELDataSet)
            MarquerTableModifiee(QELDataSet->NomTable(true));
    } else {
        throw TQELDALException(QELDALMsg::Texte(64247));
    }
}

// --- Reading rows ---

void TQELMoteurSQLite::OuvrirTable(TQELDataSet *QELDataSet)
{
    Tracer(u"OuvrirTable"_s);
    ExecuterSQL(QELDataSet, RequeteSelect(QELDataSet, QString(), false), false, false, false, false);
}

// Prepares the statement that feeds a dataset, without reading a row; the caller owns it. With
// CreerChamps, fields are made from the declared column types, so even an empty result gives the
// dataset its structure.
std::unique_ptr<TSQLiteRequete> TQELMoteurSQLite::CreerSQLiteAlimentation(TQELDataSet *QELDataSet,
                                                                          QString Texte, bool Adapter,
                                                                          bool CreerChamps)
{
    if (Adapter)
        AdapterRequeteGeneree(Texte);
    QElapsedTimer chrono;
    const bool trace = QELLog::EstActive();
    if (trace)
        chrono.start();
    auto requete = std::make_unique<TSQLiteRequete>(Connexion(), Texte);
    if (trace) {
        // Measures the preparation only, not the reading of rows: 1234 ms is traced as 1 s and 234
        // ms.
        const qint64 ms = chrono.elapsed();
        Tracer(u"CreerSQLiteAlimentation (tps ouverture TLiteQuery)"_s,
               Conversions::Format(u"%.2d s %.3d ms"_s, {int(ms / 1000), int(ms % 1000)}));
    }
    if (CreerChamps && QELDataBaseReliee) {
        for (int c = 0; c < requete->NbColonnes(); ++c) {
            int taille = 0;
            const TFieldType type = TypeChampDeclare(requete->TypeDeclare(c), taille);
            QELDataBaseReliee->CreerChamp(QELDataSet, type, requete->NomColonne(c), requete->NomColonne(c),
                                          taille, true, false);
        }
        QELDataSet->SetChampsPersistantsExiste(false);
    }
    return requete;
}

namespace {

// How a column is read into its field: the common pairs of stored and field types are converted
// straight from SQLite's own representation; the rest, and whatever the fast way cannot take, go
// through the value and the field's conversion.
enum TLecture { lGenerale, lTexte, lTexteSansBlancs, lDate, lEntier, lGrandEntier, lBooleen, lReel };

// Link between a field and its column, built once per load so that names are not compared again
// for each row. The field belongs to the dataset and must stay in place during the load.
struct TColonneLue
{
    TField *Champ;
    int Colonne;
    TLecture Lecture;
    TTextesRepetes Repetes; // texts of the column, repeated ones decoded once
};

// Chosen once per column from the field's type; EcritureDirecte still checks it against each
// value. Memos keep their trailing blanks, and a type not listed takes the general way.
TLecture LecturePour(TQELDataSet *ds, const TField *champ)
{
    switch (champ->DataType()) {
    case ftString:
    case ftWideString:
        return ds->RetireBlancsFinaux(champ) ? lTexteSansBlancs : lTexte;
    case ftMemo:
    case ftWideMemo:
        return lTexte;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return lDate;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return lEntier;
    case ftLargeint:
        return lGrandEntier;
    case ftBoolean:
        return lBooleen;
    case ftFloat:
        return lReel;
    default:
        return lGenerale;
    }
}

// A value out of range is refused here rather than truncated: 40000 passes for ftWord but not for
// ftSmallint, and then goes through the field's conversion.
bool DansLimites(TFieldType type, qint64 v)
{
    switch (type) {
    case ftSmallint:
        return v >= -32768 && v <= 32767;
    case ftWord:
        return v >= 0 && v <= 65535;
    default:
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }
}

// Writes the column's value into its field straight from SQLite's own representation; false when the
// general way must take it.
bool EcritureDirecte(TQELDataSet *ds, const TSQLiteRequete &requete, TColonneLue &c)
{
    // SQLite gives a type to each value, not to the column, so the test is repeated for each row.
    // A false answer is returned before anything is written, which leaves the caller free to take
    // the general way for the same value.
    switch (requete.TypeValeur(c.Colonne)) {
    case SQLITE_NULL:
        ds->SetInsertedValue(c.Champ, QVariant());
        return true;
    case SQLITE_TEXT: {
        if (c.Lecture != lTexte && c.Lecture != lTexteSansBlancs && c.Lecture != lDate)
            return false;
        // A view that owns no bytes: it has to be used up before the statement moves to the next
        // row.
        QByteArrayView octets = requete.TexteUtf8(c.Colonne);
        if (c.Lecture == lDate) {
            // Dates are short ASCII texts: parsed from a copy on the stack, not from a new string.
            char16_t tampon[48];
            // A text longer than the buffer, or with a byte outside ASCII, cannot be parsed here
            // and goes to the general way.
            if (octets.size() > qsizetype(std::size(tampon)))
                return false;
            for (qsizetype i = 0; i < octets.size(); ++i) {
                if (uchar(octets[i]) >= 0x80)
                    return false;
                tampon[i] = char16_t(uchar(octets[i]));
            }
            const std::optional<QVariant> date = DateDepuisTexte(QStringView(tampon, octets.size()));
            if (!date)
                return false;
            ds->SetInsertedValue(c.Champ, *date);
            return true;
        }
        // Trailing blanks are bytes 0x20 in UTF-8 as well, cut before decoding.
        if (c.Lecture == lTexteSansBlancs && octets.size() > 1 && octets.back() == ' ') {
            qsizetype fin = octets.size();
            // "AB  " goes from 4 bytes to 2; the view is shortened and nothing is copied.
            while (fin > 0 && octets[fin - 1] == ' ')
                --fin;
            octets = octets.first(fin);
        }
        // The bytes are UTF-8, and reading them as Latin-1 gives the right text only while all are
        // ASCII: "é" takes two bytes and would come out as two characters. Other texts must be
        // decoded through Repetes.
        if (c.Repetes.EnOctets(octets))
            ds->SetInsertedLatin1(c.Champ, QLatin1StringView(octets.data(), octets.size()));
        else
            ds->SetInsertedText(c.Champ, c.Repetes.Texte(octets));
        return true;
    }
    case SQLITE_INTEGER: {
        const qint64 v = requete.Entier(c.Colonne);
        // An integer found in a real or date column matches none of these cases and is left to the
        // general way, as with a date stored as the number 0.
        if ((c.Lecture == lEntier && DansLimites(c.Champ->DataType(), v)) || c.Lecture == lGrandEntier)
            ds->SetInsertedInteger(c.Champ, v);
        else if (c.Lecture == lBooleen)
            ds->SetInsertedBoolean(c.Champ, v != 0);
        else
            return false;
        return true;
    }
    case SQLITE_FLOAT:
        if (c.Lecture != lReel)
            return false;
        ds->SetInsertedFloat(c.Champ, requete.Reel(c.Colonne));
        return true;
    default:
        return false;
    }
}

} // namespace

// Appends the statement's remaining rows to the dataset, which must be open. With PremiereLigneLue
// the statement already stands on a row, and stepping first would lose it.
void TQELMoteurSQLite::CopierLignes(TQELDataSet *QELDataSet, TSQLiteRequete &Requete, bool PremiereLigneLue)
{
    const TAlimentationDepuisBase alimentation(QELDataSet);

    std::vector<TColonneLue> correspondances;
    bool premiere = true;
    bool ligne = PremiereLigneLue || Requete.Suivant();
    while (ligne) {
        if (premiere) {
            premiere = false;
            // The fields are matched at the first row, so an empty result costs nothing. Names are
            // compared without regard to case and the first matching column wins; fields without a
            // column, or not of kind fkData, are left alone.
            for (int i = 0; i < QELDataSet->FieldCount() && i < NbMaxChamps; ++i) {
                TField *f = QELDataSet->Fields(i);
                int colonne = -1;
                for (int c = 0; c < Requete.NbColonnes() && colonne < 0; ++c)
                    if (Requete.NomColonne(c).compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                        colonne = c;
                if (colonne >= 0 && f->FieldKind() == fkData)
                    correspondances.push_back({f, colonne, LecturePour(QELDataSet, f), {}});
            }
        }
        QELDataSet->Append();
        for (TColonneLue &c : correspondances) {
            try {
                if (!EcritureDirecte(QELDataSet, Requete, c)) {
                    // Converted through the field by SetInsertedValue, unless already in its stored form.
                    const QVariant lue = ValeurPourChamp(QELDataSet, c.Champ, Requete.Valeur(c.Colonne));
                    QELDataSet->SetInsertedValue(c.Champ, lue);
                }
            } catch (const Exception &e) {
                // Drops the row being filled; those already posted stay in the dataset. The new
                // message names the column, which the conversion error alone may not do.
                QELDataSet->Cancel();
                throw TQELDALException(u"Erreur de conversion pour le champ \"%1\"\r\n%2"_s.arg(
                    Requete.NomColonne(c.Colonne), e.Message()));
            }
        }
        QELDataSet->Post();
        ligne = Requete.Suivant();
    }
}

void TQELMoteurSQLite::RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants)
{
    // The statement is prepared, and the fields created if asked, before the dataset opens: a bad
    // statement fails without opening it.
    auto requete = CreerSQLiteAlimentation(QELDataSet, FTexteRequete, true, CreerChampsPersistants);
    if (!QELDataSet->Active())
        QELDataSet->Open();
    CopierLignes(QELDataSet, *requete);
}

QVariant TQELMoteurSQLite::ObtenirValeurChamp(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                              int NoQELDataSetChamp, int NoDataSetChamp)
{
    // The reference dataset has already turned its dates into serials, and DateDepuisSQLite passes
    // numbers through, so converting again changes nothing.
    return ValeurPourChamp(QELDataSet, QELDataSet->Fields(NoQELDataSetChamp),
                           DataSetReference->Fields(NoDataSetChamp)->Value());
}

bool TQELMoteurSQLite::ChargerEnregistrement(TQELDataSet *QELDataSet, const QString &ChampsIndex,
                                             const QVariantList &KeyValues)
{
    std::lock_guard verrou(SCTransactionSQLiteEnCours);
    const QStringList champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList conditions;
    // Fields and values are paired by position: "CODE;NUM" with two values gives two conditions
    // joined by AND. Items in excess on either side are ignored.
    for (int i = 0; i < champs.size() && i < KeyValues.size(); ++i) {
        TField *f = QELDataSet->FieldByName(champs.at(i).trimmed());
        conditions << EgaliteCle(f, champs.at(i).trimmed(), KeyValues.at(i));
    }
    QString texte =
        u"%1 WHERE %2"_s.arg(RequeteSelect(QELDataSet, QString(), false), conditions.join(u" AND "_s));
    AdapterRequeteGeneree(texte);
    TSQLiteRequete requete(Connexion(), texte);
    // No match returns false before the dataset is opened or changed.
    if (!requete.Suivant())
        return false;
    // One row expected: a second one means the index does not identify a record.
    if (requete.Suivant())
        throw TQELDALException(QELDALMsg::Texte(64222));
    // Both steps above have gone past the row, so the statement is rewound for CopierLignes to
    // read it again from the start.
    requete.Reinitialiser();
    if (!QELDataSet->Active())
        QELDataSet->Open();
    CopierLignes(QELDataSet, requete);
    return true;
}

// Builds one group of conditions per record: for the key ID, (ID=:ID1) OR (ID=:ID2) and so on up
// to NbEnregLecture(). The object returned is not kept here, so the receiver has to manage it.
TDataSet *TQELMoteurSQLite::ObtenirDataSetReference(TQELDataSet *QELDataSet, const QString &ChampsClePrimaire)
{
    const QStringList cles = ChampsClePrimaire.split(u';', Qt::SkipEmptyParts);
    QStringList groupes;
    for (int n = 1; n <= NbEnregLecture(); ++n) {
        QStringList conditions;
        for (const QString &brut : cles) {
            const QString cle = brut.trimmed();
            const TField *f = QELDataSet->FindField(cle);
            // Stored booleans may be 1 or -1 (files of other writers): compared as true or false.
            if (f && f->DataType() == ftBoolean)
                conditions << u"(%1<>0)=:%1%2"_s.arg(cle).arg(n);
            else if (f && SansBlancsALaLecture(f))
                conditions << EgaliteSansBlancsFinaux(cle, u":%1%2"_s.arg(cle).arg(n));
            else
                conditions << u"%1=:%1%2"_s.arg(cle).arg(n);
        }
        groupes << u"("_s + conditions.join(u" AND "_s) + u")"_s;
    }
    QString texte = RequeteSelect(QELDataSet, QString(), false) + u" WHERE "_s + groupes.join(u" OR "_s);
    AdapterRequeteGeneree(texte);
    TSQLiteRequete verification(Connexion(), texte); // prepared now: a bad statement fails here
    return new TReferenceSQLite(*this, texte);
}

void TQELMoteurSQLite::RecupererEnregistrements(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                                const QString &ChampsClePrimaire,
                                                const QStringList &ValeurClesPrimaires)
{
    std::lock_guard verrou(SCTransactionSQLiteEnCours);
    auto *reference = dynamic_cast<TReferenceSQLite *>(DataSetReference);
    // Only a dataset made by ObtenirDataSetReference is accepted; a null pointer or another class
    // fails the cast and raises the error.
    if (!reference)
        throw TQELDALException(QELDALMsg::Formater(64162, {QELDataSet->NomTable()}));
    const QStringList cles = ChampsClePrimaire.split(u';', Qt::SkipEmptyParts);
    QMap<QString, QVariant> parametres;
    for (int n = 1; n <= ValeurClesPrimaires.size(); ++n) {
        // Each entry holds one record's key values, joined by SeparateurCles in the order of the
        // key fields. A missing value is bound as an empty string.
        const QStringList valeurs = ValeurClesPrimaires.at(n - 1).split(SeparateurCles);
        for (int i = 0; i < cles.size(); ++i) {
            const QString cle = cles.at(i).trimmed();
            const QString valeur = valeurs.value(i);
            const TField *f = QELDataSet->FindField(cle);
            // Each value must take the form its condition expects: 1 or 0 facing (field<>0), and
            // no trailing blanks facing the RTRIM test. The name, key plus record number, must
            // match the one written by ObtenirDataSetReference.
            if (f && f->DataType() == ftBoolean)
                parametres.insert(cle + QString::number(n), valeur.toUpper() == u"VRAI"_s ? 1 : 0);
            else if (f && SansBlancsALaLecture(f))
                parametres.insert(cle + QString::number(n), SansBlancsFinaux(valeur));
            else
                parametres.insert(cle + QString::number(n), valeur);
        }
    }
    try {
        // Only SQLite's own errors are logged with the statement and replaced by one naming the
        // table; any other exception passes through unchanged.
        reference->Executer(parametres);
    } catch (const ESQLiteError &) {
        QELLog::Signaler(u"Erreur récupération d'enregistrements : "_s + reference->Texte);
        throw TQELDALException(QELDALMsg::Formater(64162, {QELDataSet->NomTable()}));
    }
}

void TQELMoteurSQLite::RenseignerTableDetail(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                             const QVariant &ValeursCle)
{
    auto requete = CreerSQLiteAlimentation(QELDataSet, RequeteSelectCle(QELDataSet, ChampsCle, ValeursCle),
                                           false, false);
    // A read-only dataset would refuse the appended rows, so the flag is lifted during the copy
    // and put back on both ways out. The statement is prepared beforehand, so a failure there
    // leaves the flag untouched.
    const bool lectureSeule = QELDataSet->ReadOnly();
    QELDataSet->SetReadOnly(false);
    try {
        if (!QELDataSet->Active())
            QELDataSet->Open();
        CopierLignes(QELDataSet, *requete);
    } catch (...) {
        QELDataSet->SetReadOnly(lectureSeule);
        throw;
    }
    QELDataSet->SetReadOnly(lectureSeule);
}

// Must run before an engine of kind moSQLite is asked for. The function registered only fills in
// the settings: the database is opened later, at the first call to Connexion(), so a wrong source
// or password shows up only then.
void EnregistrerMoteurSQLite()
{
    EnregistrerClasseMoteur(moSQLite, Classe, [](const TParametresMoteur &p) -> TQELDAL * {
        auto *moteur = new TQELMoteurSQLite();
        moteur->SetMotDePasse(p.MotDePasse);
        moteur->SetSource(p.Source);
        moteur->SetNomBaseDeDonnees(p.NomBase);
        return moteur;
    });
}
