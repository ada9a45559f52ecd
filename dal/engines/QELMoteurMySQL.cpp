/*
 * Runs the application's statements on a MariaDB or MySQL session and loads the rows into
 * datasets. MySQLDataBase gives the session, which the engine owns or shares with another, and the
 * methods hold the session's lock while they use it. Writes are rewritten for the server, then
 * sent at once or, inside a transaction block, gathered in ListeTransactions and sent in batches
 * by EnvoyerBloc until FinBlocTransactionnel commits. Reads leave their text in FTexteRequete for
 * RemplirDataSet, and CopierLignes turns the result into records.
 */
#include "dal/engines/QELMoteurMySQL.h"
#include "dal/engines/TextesRepetes.h"

#include "base/Currency.h"
#include "base/DateSerial.h"
#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/QELValSQL.h"

#include <QMutexLocker>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString Classe = u"TQELMoteurMySQL"_s;
// Both the number of gathered statements that makes Rassembler send and the most that one
// EnvoyerBloc looks at.
constexpr int MaxRequetesParLot = 300;
// 4 x 1024 x 1024 characters: a batch of long statements is cut before it reaches 300 of them.
constexpr qsizetype MaxCaracteresParLot = 4194304;
// A row copied into a dataset maps at most this many fields.
constexpr int NbMaxChamps = 1024;

void Tracer(const QString &operation, const QString &texte = QString())
{
    QELLog::Ecrire(Classe + u"."_s + operation, texte);
}

// The three types share one test because their values are held alike, as a TDateTime number.
bool EstDate(TFieldType type)
{
    return type == ftDate || type == ftDateTime || type == ftTime;
}

// Booleans are left out: ValeurPourChamp and CopierLignes convert whole numbers to them in a case
// of their own.
bool EstEntier(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint ||
           type == ftAutoInc;
}

// The value of a column for a dataset field of the given type.
QVariant ValeurPourChamp(TQELDataSet *ds, const TField *champ, const TMariaDBResultat &r, int colonne)
{
    // Tested before the conversions, which would otherwise read a NULL as text and raise for a
    // boolean or a date.
    if (r.EstNull(colonne))
        return {};
    const TMariaDBColonne &c = r.Colonne(colonne);
    const TFieldType type = champ->DataType();
    // Types of the same family need no passage through text: a smallint column feeds an integer
    // field with its own value. The other pairs are converted from the text of the column below.
    if (type == c.Type || (EstEntier(type) && EstEntier(c.Type)) || (EstDate(type) && EstDate(c.Type))) {
        QVariant v = r.Valeur(colonne);
        if (type == ftString || type == ftWideString)
            return ds->TexteLu(champ, v.toString());
        return v;
    }
    const QString texte = r.Texte(colonne);
    switch (type) {
    case ftBoolean: {
        bool ok = false;
        // "2" gives true and "0" false; an empty text or "1.0" is no whole number and raises.
        const qint64 n = texte.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(u"\"%1\" n'est pas une valeur booléenne correcte"_s.arg(texte));
        return n != 0;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        TDateTime d = 0;
        if (!LireDateHeureMariaDB(texte, d))
            throw EConvertError(u"\"%1\" n'est pas une date correcte"_s.arg(texte));
        return d;
    }
    case ftString:
    case ftWideString:
        return ds->TexteLu(champ, texte);
    case ftBlob:
        return r.Brut(colonne);
    default:
        // Numbers read with a point whatever the display settings; the field converts the rest.
        if (type == ftFloat || type == ftCurrency || type == ftBCD || EstEntier(type)) {
            // For a whole-number field the fraction is cut: "3.7" gives 3. A text that is no
            // number is handed over unchanged after this block.
            bool ok = false;
            const double n = texte.trimmed().toDouble(&ok);
            if (ok)
                return EstEntier(type) ? QVariant(qint64(n)) : QVariant(n);
        }
        return texte;
    }
}

// A key value of a date field, in the application's date or date-time format.
bool LireDateCle(const QString &texte, TDateTime &valeur)
{
    // A format has to match the whole text, so "05/03/2024" fails the first two and is read by the
    // third, at midnight.
    for (const QString &format : {u"dd/MM/yyyy HH:mm:ss"_s, u"dd/MM/yyyy HH:mm"_s, u"dd/MM/yyyy"_s}) {
        const QDateTime d = QDateTime::fromString(texte, format);
        if (d.isValid()) {
            // Written only on success, so the caller's value is untouched when the answer is
            // false.
            valeur = DateSerial::FromQDateTime(d);
            return true;
        }
    }
    return false;
}

// A dataset over the rows of a table found by key: each reading builds one statement with a group
// of key literals per record wanted.
class TReferenceMySQL : public TDataSet
{
public:
    // The counter is shared with the engine, which keeps its session while a reference dataset is
    // alive. Sharing ownership lets a dataset deleted after the engine still lower it.
    TReferenceMySQL(TQELMoteurMySQL &moteur, const QString &select, const QStringList &cles,
                    std::shared_ptr<int> compteur)
        : FMoteur(moteur)
        , Select(select)
        , Cles(cles)
        , FCompteur(std::move(compteur))
    {
        ++*FCompteur;
    }
    ~TReferenceMySQL() override { --*FCompteur; }
    QString ClassName() const override { return QStringLiteral("TMySQLQuery"); }

    // groupes: per record, one literal per key field.
    void Executer(const QList<QStringList> &groupes)
    {
        Close();
        // With keys A and B and two records this builds (A=1 AND B=2) OR (A=3 AND B=4), so one
        // statement fetches the group.
        QStringList conditions;
        for (const QStringList &valeurs : groupes) {
            QStringList egalites;
            // A missing key value becomes NULL, and in SQL "A=NULL" is never true: such a group
            // finds no record rather than a wrong one.
            for (int i = 0; i < Cles.size(); ++i)
                egalites << u"%1=%2"_s.arg(Cles.at(i), valeurs.value(i, u"NULL"_s));
            conditions << u"("_s + egalites.join(u" AND "_s) + u")"_s;
        }
        // Without values nothing matches.
        const QString texte =
            Select + u" WHERE "_s + (conditions.isEmpty() ? u"1=0"_s : conditions.join(u" OR "_s));
        TMariaDBResultat r(*FMoteur.MySQLDataBase(), texte, true);
        // The fields are made on the first reading only. Later ones run the same SELECT with other
        // keys, so the columns stay the same.
        if (FieldCount() == 0) {
            for (int c = 0; c < r.NbColonnes(); ++c) {
                const TMariaDBColonne &col = r.Colonne(c);
                // A text column without a size becomes a memo, as a string field needs a length.
                AddField(CreateFieldOfType(col.Type == ftString && col.Taille == 0 ? ftMemo : col.Type,
                                           col.Nom, col.Type == ftString ? col.Taille : 0));
            }
        }
        Open();
        SetDefaultValues(false);
        while (r.Suivant()) {
            Append();
            for (int c = 0; c < r.NbColonnes() && c < FieldCount(); ++c)
                Fields(c)->SetValue(r.Valeur(c));
            Post();
        }
        SetDefaultValues(true);
        // Appending leaves the cursor on the last record; callers start from the first.
        First();
    }

    // A plain reference: the engine must still exist when Executer is called.
    TQELMoteurMySQL &FMoteur;
    QString Select;
    QStringList Cles;
    std::shared_ptr<int> FCompteur;
};

} // namespace

// --- Construction and session ---

TQELMoteurMySQL::TQELMoteurMySQL(TComponent *owner)
    : TQELDAL(owner)
{
    // The most records one call of RecupererEnregistrements fetches, unless it is set otherwise.
    SetNbEnregLecture(50);
}

TQELMoteurMySQL::~TQELMoteurMySQL()
{
    // FermerConnexion raises when a block is lost, and an exception leaving a destructor would end
    // the program.
    try {
        FermerConnexion();
    } catch (const std::exception &) {
        // Already written to the log when the exception was built.
    }
}

// Without the schema, the session can be opened for statements that concern the server and not one
// base.
TMariaDBParametres TQELMoteurMySQL::ParametresSession(bool avecBase) const
{
    TMariaDBParametres p;
    p.Hote = FHost;
    // 0 stands for "not set" and gives the usual MySQL port.
    p.Port = FPort == 0 ? 3306 : FPort;
    p.Utilisateur = FNomUtilisateur;
    p.MotDePasse = FMotDePasse;
    p.DelaiReseau = FDelaiReseau;
    if (avecBase)
        p.Base = FNomBaseDeDonnees;
    return p;
}

// Gives a usable session, making one if needed, so a call may connect or raise. The tests go from
// the cheapest answer to the last resort: the current session, a shared one, refusal when a
// transaction or lock would be lost, then a new session.
std::shared_ptr<TMariaDBConnexion> TQELMoteurMySQL::MySQLDataBase()
{
    // Changing the name of the base is enough to fail this test: an owned session is then replaced
    // by one on the new schema.
    if (FMySQLDataBase && FMySQLDataBase->Connectee() &&
        FMySQLDataBase->Parametres().Base == FNomBaseDeDonnees)
        return FMySQLDataBase;
    if (FMySQLDataBase && !Createur && FMySQLDataBase->Connectee())
        return FMySQLDataBase; // another engine's session, on its own schema
    // Reconnecting here would let the end of the block commit on a session that never saw its
    // first statements.
    if (FMySQLDataBase && FMySQLDataBase->TransactionEnCours())
        throw TQELDALException(
            u"La connexion au serveur de données a été perdue pendant un bloc transactionnel !"_s);
    // A new session would not hold the server locks of the old one, which went with it.
    if (VerrousSession() > 0)
        throw TQELDALException(u"La connexion au serveur de données de la base %1 a été perdue alors qu'elle "
                               "tenait un verrou : il n'est plus tenu."_s.arg(FNomBaseDeDonnees));
    // The session of another schema, or a lost one, is let go, with the command prepared on it; a
    // new one is made.
    FMySQLCommand.reset();
    MappageCommand.clear();
    // Connected through a local pointer: if Connecter raises, the member still holds what it held
    // before.
    auto connexion = std::make_shared<TMariaDBConnexion>();
    connexion->Connecter(ParametresSession(true));
    FMySQLDataBase = std::move(connexion);
    // Marks the session as this engine's own, which decides whether it may be replaced or reopened
    // with this engine's settings.
    Createur = true;
    return FMySQLDataBase;
}

TMariaDBConnexion &TQELMoteurMySQL::Connexion()
{
    // The reference stays valid as long as FMySQLDataBase holds this session. Do not keep it
    // across a call that can close or replace the session.
    return *MySQLDataBase();
}

void TQELMoteurMySQL::SetMySQLDataBase(std::shared_ptr<TMariaDBConnexion> connexion)
{
    // The prepared command belongs to the session being replaced, so it goes first, with its
    // parameter map.
    FMySQLCommand.reset();
    MappageCommand.clear();
    FMySQLDataBase = std::move(connexion);
    Createur = false;
}

void TQELMoteurMySQL::AppliquerTimeOut(int Millisecondes)
{
    // Milliseconds are rounded up to whole seconds, with 1 as the least: 1500 gives 2, and 0 gives
    // 1. ParametresSession passes the value on when a session is connected.
    FDelaiReseau = qMax(1, (Millisecondes + 999) / 1000);
}

void TQELMoteurMySQL::OuvrirConnexion()
{
    // The first call opens the session. On a later call the method may do the contrary and let the
    // session go, as below.
    if (!FMySQLDataBase) {
        Connexion();
        FMySQLCommand.reset();
        FTexteRequete.clear();
        return;
    }
    // An idle session is let go; the next use makes a fresh one.
    if (FMySQLDataBase->Connectee() && FMySQLDataBase.use_count() == 1 && *FNbReferences == 0 &&
        !BlocTransactionnelActif() && VerrousSession() == 0)
        FermerConnexion();
}

void TQELMoteurMySQL::FermerConnexion()
{
    FTexteRequete.clear();
    // The loss is noted here and raised at the very end, once the engine is back in its closed
    // state and can be used again.
    int perdues = 0;
    if (BlocTransactionnelActif()) {
        // Batches already sent are undone with the rest: every statement of the block is lost.
        perdues = FNbRequetesBloc;
        AbandonnerBloc();
    }
    FNbRequetesBloc = 0;
    MappageCommand.clear();
    FMySQLCommand.reset(); // before its session
    FMySQLDataBase.reset();
    Createur = false;
    if (perdues > 0)
        throw TQELDALException(QELDALMsg::Formater(
            64197, {QELDataBaseReliee ? QELDataBaseReliee->DatabaseName() : FNomBaseDeDonnees, perdues}));
}

void TQELMoteurMySQL::Rafraichir()
{
    // Nothing to refresh: the next use opens a fresh session anyway.
    if (!FMySQLDataBase)
        return;
    QMutexLocker verrou(&FMySQLDataBase->Verrou());
    // Reconnecting would drop the block's transaction without a word.
    if (FMySQLDataBase->TransactionEnCours())
        throw TQELDALException(
            u"La connexion au serveur de données ne peut pas être rafraîchie pendant un bloc transactionnel !"_s);
    // Nor while it holds a server lock, which a new session would not hold.
    if (VerrousSession() > 0)
        throw TQELDALException(
            u"La connexion au serveur de données ne peut pas être rafraîchie : elle tient un verrou."_s);
    // A statement prepared on the server ends with the connection, so it must be prepared again
    // after the reopening.
    FMySQLCommand.reset();
    MappageCommand.clear();
    // A shared session reopens on its own settings (its owner's schema).
    const TMariaDBParametres parametres = Createur ? ParametresSession(true) : FMySQLDataBase->Parametres();
    // The same object is disconnected and connected again, so the engines sharing it by pointer
    // follow without being told.
    FMySQLDataBase->Deconnecter();
    FMySQLDataBase->Connecter(parametres);
}

bool TQELMoteurMySQL::BaseDeDonneesExiste(const QString &NomBase)
{
    QStringList liste;
    // The list form of Executer gives the number of rows read, so one row or more means that the
    // schema is there.
    return Executer(u"SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = %1"_s.arg(
                        LitteralValeur(NomBase)),
                    liste) > 0;
}

void TQELMoteurMySQL::ObtenirListeTables(QStringList &Liste)
{
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    // The schema is the session's, not FNomBaseDeDonnees: on a shared session these are the tables
    // of its owner's schema. The former content of Liste is replaced.
    Liste = cnx.Tables(cnx.Parametres().Base.toLower());
}

int TQELMoteurMySQL::Executer(const QString &Requete)
{
    Tracer(u"Executer"_s, Requete);
    QString requete = Requete;
    AdapterRequete(requete);
    // A separate session, without a schema and closed on return. What runs here is outside the
    // current block, which neither commits nor undoes it, and table names need their schema in
    // front.
    TMariaDBConnexion hors;
    hors.Connecter(ParametresSession(false));
    return int(hors.Executer(requete));
}

// Adds one line per row to Liste, its columns joined by SeparateurCles, and gives the number of
// rows added. Liste is not emptied first, so the result can be smaller than its size.
int TQELMoteurMySQL::Executer(const QString &Requete, QStringList &Liste)
{
    Tracer(u"Executer"_s, Requete);
    QString requete = Requete;
    AdapterRequete(requete);
    TMariaDBConnexion hors;
    hors.Connecter(ParametresSession(false));
    TMariaDBResultat r(hors, requete, true);
    int n = 0;
    while (r.Suivant()) {
        QStringList valeurs;
        for (int c = 0; c < r.NbColonnes(); ++c)
            valeurs << r.Texte(c);
        Liste << valeurs.join(SeparateurCles);
        ++n;
    }
    return n;
}

// --- Dialect ---

void TQELMoteurMySQL::AdapterRequete(QString &Requete)
{
    AdapterRequeteMySQL(Requete, true);
}

void TQELMoteurMySQL::AdapterRequeteGeneree(QString &Requete)
{
    Jet2MySQL::AdapterRequeteGeneree(Requete);
}

// Writes one of three forms. Year, month and day all 0 with no time give the zero date, with a
// time they give '0-0-0 14:30:0', and a full date gives TIMESTAMP('2024-3-5 14:30:0').
// Milliseconds are left out.
QString TQELMoteurMySQL::ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DateSerial::DecodeTime(DateHeure, h, m, s, ms);
    const bool dateNulle = Annee == 0 && Mois == 0 && Jour == 0;
    // Inside DATE( ), 0-0-0 is a subtraction whose result is 0, not a quoted date.
    if (dateNulle && h == 0 && m == 0 && s == 0)
        return u"DATE(0-0-0)"_s;
    if (dateNulle)
        return u"'0-0-0 %1:%2:%3'"_s.arg(h).arg(m).arg(s);
    return u"TIMESTAMP('%1-%2-%3 %4:%5:%6')"_s.arg(Annee).arg(Mois).arg(Jour).arg(h).arg(m).arg(s);
}

QString TQELMoteurMySQL::LitteralValeur(const QVariant &Valeur)
{
    if (Valeur.isNull() || !Valeur.isValid())
        return u"NULL"_s;
    // Tested before the switch, so the whole-number types need no cases there.
    if (EstVariantEntier(Valeur))
        return Valeur.toString();
    switch (Valeur.typeId()) {
    case QMetaType::Bool:
        return Valeur.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough to read back the very same double.
        return QString::number(Valeur.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return TMariaDBConnexion::LitteralBinaire(Valeur.toByteArray());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const TDateTime d = Valeur.typeId() == QMetaType::QDate
                                ? DateSerial::FromQDate(Valeur.toDate())
                                : DateSerial::FromQDateTime(Valeur.toDateTime());
        int a = 0, mo = 0, j = 0;
        // When the date part is the zero date, the three numbers stay 0, and ChaineDateSQL then
        // writes a time alone.
        if (!DateSerial::IsZeroDate(DateSerial::DateOf(d)))
            DateSerial::DecodeDate(d, a, mo, j);
        return ChaineDateSQL(quint16(a), quint16(mo), quint16(j), d);
    }
    default:
        // Currency is a type registered at run time, so it cannot be a case label and is
        // recognised here.
        if (Valeur.metaType() == QMetaType::fromType<Currency>())
            return QELValSQL::Monnaie(Valeur.value<Currency>());
        // Text literals are written by the session itself, so this call may have to open one.
        return Connexion().Litteral(Valeur.toString());
    }
}

// --- Statements ---

void TQELMoteurMySQL::Synchroniser(const QString &Requete)
{
    // Passes the statement on only during a synchronisation block with a linked base that has an
    // engine.
    if (!BlocSynchronisationActif() || !QELDatabaseSynchro || !QELDatabaseSynchro->Moteur())
        return;
    // A failure on the other base is logged and goes no further: the main statement is still run.
    try {
        QELDatabaseSynchro->Moteur()->EnvoyerRequete(Requete);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        QELLog::Signaler(u"Erreur de synchronisation : "_s +
                         (ex ? ex->Message() : QString::fromUtf8(e.what())));
    }
}

void TQELMoteurMySQL::Rassembler(const QString &Requete)
{
    // Comes before the statement is kept, so one that is refused here is neither gathered nor
    // counted.
    VerifierBlocTransactionnel();
    ListeTransactions.append(Requete);
    // Counts the statements of the whole block, sent or waiting, for the message of
    // FermerConnexion.
    ++FNbRequetesBloc;
    // The 300th statement triggers the sending, so a long block does not pile up in memory until
    // its end.
    if (ListeTransactions.size() >= MaxRequetesParLot)
        EnvoyerBloc();
}

void TQELMoteurMySQL::Envoyer(const QString &Requete)
{
    // In a block the statement only joins the list: its errors appear when the batch is sent,
    // perhaps during a later call.
    if (BlocTransactionnelActif()) {
        Rassembler(Requete);
        return;
    }
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    cnx.Executer(Requete);
}

void TQELMoteurMySQL::EnvoyerRequete(const QString &Requete)
{
    Tracer(u"EnvoyerRequete"_s, Requete);
    // The other engine gets the statement before this engine's rewriting, as it applies its own
    // rules to it.
    Synchroniser(Requete);
    QString requete = Requete;
    AdapterRequete(requete);
    Envoyer(requete);
}

void TQELMoteurMySQL::EnvoyerRequeteSansAdaptation(const QString &Requete)
{
    Tracer(u"EnvoyerRequeteSansAdaptation"_s, Requete);
    Synchroniser(Requete);
    QString requete = Requete;
    if (!RequeteDejaAdaptee())
        AdapterRequeteMySQL(requete, false);
    Envoyer(requete);
}

void TQELMoteurMySQL::EnvoyerRequeteParametree(const TQELQueryInfos &QueryInfos)
{
    Tracer(u"EnvoyerRequeteParametree"_s, QueryInfos.Chaine);
    EcrireDansBloc([&] {
        RattraperBloc();
        TMariaDBConnexion &cnx = Connexion();
        QMutexLocker verrou(&cnx.Verrou());
        // The prepared command is kept from one call to the next while the session and the text
        // stay the same, so a run of similar inserts is prepared once.
        if (!FMySQLCommand || !FMySQLCommand->Valide(cnx) ||
            FMySQLCommandTexte.compare(QueryInfos.Chaine + u"\n"_s, Qt::CaseInsensitive) != 0)
            AffecterInfosParametreMySQLCommand(QueryInfos);
        // Values are found by the positions noted when the command was prepared. Calls that reuse
        // it must therefore list their parameters in the same order.
        AffecterValeursParametreMySQLCommand(QueryInfos.ChampsValeurs);
    });
}

void TQELMoteurMySQL::RattraperBloc()
{
    if (!BlocTransactionnelActif())
        return;
    // A statement run at once inside the block's transaction comes after what the block gathered.
    while (!ListeTransactions.isEmpty())
        EnvoyerBloc();
    // Counts the statement about to run at once, which does not pass through Rassembler.
    ++FNbRequetesBloc;
}

// For statements that must run now and not wait in the list; in a block, what was gathered goes
// out first so that the order is kept.
void TQELMoteurMySQL::ExecuterDansBloc(const QString &Requete)
{
    EcrireDansBloc([&] {
        RattraperBloc();
        TMariaDBConnexion &cnx = Connexion();
        QMutexLocker verrou(&cnx.Verrou());
        cnx.Executer(Requete);
    });
}

void TQELMoteurMySQL::AffecterInfosParametreMySQLCommand(const TQELQueryInfos &QueryInfos)
{
    FMySQLCommand.reset();
    MappageCommand.clear();
    // Each parameter of the text becomes a "?" (a mark no statement holds stands for it first), in
    // the order of the text; the map gives the entry of its value.
    QStringList noms;
    QList<QPair<QString, QString>> marques;
    for (const TChampValeur &cv : QueryInfos.ChampsValeurs) {
        if (noms.contains(cv.Parametre, Qt::CaseInsensitive))
            continue;
        noms << cv.Parametre;
        // The marks run from U+E000 to U+EFFF, in the private use area of Unicode, which makes
        // 0x1000 of them, one per distinct name.
        if (marques.size() >= 0x1000)
            throw TQELDALException(u"Trop de paramètres dans la requête\r\n%1"_s.arg(QueryInfos.Chaine));
        marques.append({cv.Parametre, QString(QChar(char16_t(0xE000 + marques.size())))});
    }
    // A character of that range already in the statement would be taken for a parameter, so it is
    // refused before the marks are put in.
    for (const QChar c : QueryInfos.Chaine)
        if (c.unicode() >= 0xE000 && c.unicode() < 0xF000)
            throw TQELDALException(
                u"Caractère réservé dans la requête paramétrée\r\n%1"_s.arg(QueryInfos.Chaine));
    QString texte = TexteSQL::RemplacerParametres(QueryInfos.Chaine, marques, TexteSQL::dsMySQL);
    QList<int> mappage;
    // Walks through the marks in the order of the text. With x as entry 0 and y as entry 1, a text
    // using x, y, x ends with three "?" and the map 0, 1, 0: a repeated parameter is sent again at
    // each place.
    for (QChar &c : texte) {
        if (c.unicode() < 0xE000 || c.unicode() >= 0xF000)
            continue;
        const QString &nom = noms.at(c.unicode() - 0xE000);
        // An exact name wins over one that differs only by case, hence two passes.
        int index = -1;
        for (int i = 0; i < QueryInfos.ChampsValeurs.size() && index < 0; ++i)
            if (QueryInfos.ChampsValeurs.at(i).Parametre == nom)
                index = i;
        // A name given in another case is the same parameter.
        for (int i = 0; i < QueryInfos.ChampsValeurs.size() && index < 0; ++i)
            if (QueryInfos.ChampsValeurs.at(i).Parametre.compare(nom, Qt::CaseInsensitive) == 0)
                index = i;
        mappage << index;
        c = u'?';
    }
    // The text kept is the statement and a line break, as the command compares it.
    FMySQLCommand = std::make_unique<TMariaDBCommande>(Connexion(), texte);
    // The statement as given, and a line break, is what the next call compares.
    FMySQLCommandTexte = QueryInfos.Chaine + u"\n"_s;
    // Set after the command is built: if preparing fails, FMySQLCommand is still null, and the
    // next call starts over.
    MappageCommand = mappage;
}

void TQELMoteurMySQL::AffecterValeursParametreMySQLCommand(const QList<TChampValeur> &ListeValeurs)
{
    // Values can only follow a prepared statement; EnvoyerRequeteParametree sees to that order.
    if (!FMySQLCommand)
        throw TQELDALException(
            QELDALMsg::Formater(64203, {u"AffecterValeursParametreMySQLCommand"_s, Classe}));
    QVariantList valeurs;
    for (const int index : std::as_const(MappageCommand)) {
        // The list of this call may be shorter than the one the map was made from.
        if (index < 0 || index >= ListeValeurs.size())
            throw TQELDALException(u"Paramètre sans valeur dans la requête\r\n%1"_s.arg(FMySQLCommandTexte));
        const QVariant &v = ListeValeurs.at(index).Valeur;
        // Amounts go as their exact decimal text.
        valeurs << (v.metaType() == QMetaType::fromType<Currency>()
                        ? QVariant(QELValSQL::Monnaie(v.value<Currency>()))
                        : v);
    }
    FMySQLCommand->Executer(valeurs);
}

// Central path of the engine for dataset statements: synchronise, rewrite if asked, then by
// command word load the dataset, gather in the block or run at once. Words other than SELECT,
// SHOW, INSERT, UPDATE, DELETE and DROP TABLE end in message 64247 outside a block.
void TQELMoteurMySQL::ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete,
                                  bool CreerChampsPersistants, bool ForcerAdapterRequete, bool, bool)
{
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    const QString texte = Requete.trimmed();
    Tracer(u"ExecuterSQL"_s, texte);
    const QString ordre = TexteSQL::Ordre(texte);
    // Readings change nothing, so they are not passed on. SynchroEffectuee means that Ajouter,
    // Modifier or Supprimer has already sent this change to the other base.
    if (ordre != u"SELECT"_s && ordre != u"SHOW"_s && !SynchroEffectuee)
        Synchroniser(texte);
    // Cleared at each call, so the flag covers a single statement and the next write is
    // synchronised again.
    SynchroEffectuee = false;

    FTexteRequete = texte;
    // The rewriting works on a copy. The command word was read from the text as given and still
    // decides the path below.
    if ((QELDataSet && QELDataSet->RequeteAAdapter()) || ForcerAdapterRequete) {
        QString adaptee = texte;
        AdapterRequete(adaptee);
        if (adaptee.trimmed() != FTexteRequete) {
            FTexteRequete = adaptee.trimmed();
            Tracer(u"ExecuterSQL (adaptée au moteur)"_s, FTexteRequete);
        }
    }

    if (ordre == u"SELECT"_s || ordre == u"SHOW"_s) {
        if (!QELDataSet)
            throw TQELDALException(QELDALMsg::Texte(64247));
        // The statement reaches RemplirDataSet through FTexteRequete, which must be set by now.
        AlimenterDataSet(QELDataSet, CreerChampsPersistants);
        return;
    }

    // Stays null unless an INSERT has an open dataset whose key field must receive the number
    // given by the server.
    TField *champAutoInc = nullptr;
    if (ordre == u"INSERT"_s && QELDataSet && QELDataSet->Active() && !QELDataSet->ChampAutoInc().isEmpty())
        champAutoInc = QELDataSet->FindField(QELDataSet->ChampAutoInc());

    if (BlocTransactionnelActif()) {
        // A gathered INSERT has not run, so the server has no number to give back. It is refused
        // unless the caller ignores the key or supplies it.
        if (champAutoInc && !ChampAutoAIgnorer && !QELDataSet->ChampAutoIncForce())
            throw TQELDALException(QELDALMsg::Texte(64229));
        Rassembler(FTexteRequete);
        return;
    }

    if (ordre == u"INSERT"_s) {
        cnx.Executer(FTexteRequete);
        if (!champAutoInc || QELDataSet->ChampAutoIncForce())
            return;
        // Read under the same lock as the INSERT: another insertion on this session in between
        // would change the number.
        const qint64 valeur = cnx.DernierIdInsere();
        EcrireCleInseree(QELDataSet, champAutoInc, valeur);
    } else if (ordre == u"UPDATE"_s || ordre == u"DELETE"_s) {
        cnx.Executer(FTexteRequete);
    } else if (ordre == u"DROP"_s && FTexteRequete.contains(u" TABLE "_s, Qt::CaseInsensitive)) {
        // The statement names the table it drops ("IF EXISTS" included); its key cache goes with it.
        static const QRegularExpression nom(
            uR"(^\s*DROP\s+(?:TEMPORARY\s+)?TABLE\s+(?:IF\s+EXISTS\s+)?`?([^\s`;,]+))"_s,
            QRegularExpression::CaseInsensitiveOption);
        // DROP TABLE IF EXISTS `Clients` captures Clients, without its backquotes.
        const auto m = nom.match(FTexteRequete);
        // Run before the cache is touched, so a failed DROP leaves the key cache as it was.
        cnx.Executer(FTexteRequete);
        if (QELDataBaseReliee && m.hasMatch())
            QELDataBaseReliee->SupprimerTableIndexEnCache(m.captured(1));
    } else {
        throw TQELDALException(QELDALMsg::Texte(64247));
    }
}

int TQELMoteurMySQL::ExecuterSQLInsert(TQELDataSet *QELDataSet, const QString &Requete, bool RenvoyerAutoInc)
{
    Tracer(u"ExecuterSQLInsert"_s, Requete);
    // In a block the INSERT would only be gathered, and there would be no number to return.
    if (RenvoyerAutoInc && BlocTransactionnelActif())
        throw TQELDALException(QELDALMsg::Texte(64229));
    TMariaDBConnexion &cnx = Connexion();
    // ExecuterSQL takes this lock again, so it has to be recursive. Holding it here keeps the
    // INSERT and the reading of its number together.
    QMutexLocker verrou(&cnx.Verrou());
    ExecuterSQL(QELDataSet, Requete, false, false, false, false);
    // -1 says that no number was asked for, not that the INSERT failed; failures raise.
    if (!RenvoyerAutoInc)
        return -1;
    return int(cnx.DernierIdInsere());
}

// --- Transaction blocks ---

void TQELMoteurMySQL::DebutBlocTransactionnel()
{
    Tracer(u"DebutBlocTransactionnel"_s);
    // The flag is raised first and lowered again if the session or the transaction cannot start,
    // so no block stays open without a transaction behind it.
    ActiverBlocTransactionnel();
    try {
        TMariaDBConnexion &cnx = Connexion();
        QMutexLocker verrou(&cnx.Verrou());
        cnx.DebutTransaction();
    } catch (...) {
        DesactiverBlocTransactionnel();
        throw;
    }
    ListeTransactions.clear();
    FNbRequetesBloc = 0;
}

// Sends one batch and takes its statements off the list. Statements may remain afterwards, so
// callers that need the list empty have to loop.
void TQELMoteurMySQL::EnvoyerBloc()
{
    const QList<QStringList> lots = TMariaDBConnexion::DecouperLots(
        ListeTransactions.mid(0, MaxRequetesParLot), MaxRequetesParLot, MaxCaracteresParLot);
    // No batch comes out when the statements taken are blank. They must still leave the list, or
    // the loops of RattraperBloc and FinBlocTransactionnel would never end.
    if (lots.isEmpty()) {
        ListeTransactions.remove(0, qMin<qsizetype>(MaxRequetesParLot, ListeTransactions.size()));
        return;
    }
    // Only the first group is sent; the others stay in the list and are cut again at the next
    // call.
    const QStringList &lot = lots.first();
    Tracer(u"EnvoyerBloc"_s, QString::number(lot.size()));
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    try {
        cnx.Executer(lot.join(u'\n'));
    } catch (...) {
        // A failed batch undoes the whole block: nothing of it stays half-written, and the block
        // refuses what follows until its end.
        EchouerBloc();
        throw;
    }
    // Blank statements were dropped by the grouping: count what the group took from the list.
    qsizetype pris = 0, compte = 0;
    // If the list is A, blank, B, C and the batch was A and B, pris stops at 3: the blank goes
    // with them and C stays.
    while (pris < ListeTransactions.size() && compte < lot.size()) {
        if (!ListeTransactions.at(pris).trimmed().isEmpty())
            ++compte;
        ++pris;
    }
    // Done only after the server accepted the batch.
    ListeTransactions.remove(0, pris);
}

// Forgets what was not sent and rolls back what was. FNbRequetesBloc is left alone: callers that
// need it cleared do so themselves.
void TQELMoteurMySQL::AbandonnerBloc()
{
    ListeTransactions.clear();
    DesactiverBlocTransactionnel();
    // A lost session forgets its transaction too (the server rolled it back), so that the next use
    // makes a new session instead of reporting the lost block again.
    if (FMySQLDataBase) {
        QMutexLocker verrou(&FMySQLDataBase->Verrou());
        FMySQLDataBase->Annuler();
    }
}

void TQELMoteurMySQL::FinBlocTransactionnel()
{
    Tracer(u"FinBlocTransactionnel"_s);
    // After a failed batch the remaining statements must not go out, so the list is emptied before
    // the sending loop below can see it.
    if (BlocTransactionnelEchoue()) {
        ListeTransactions.clear();
        FNbRequetesBloc = 0;
        TerminerBlocEchoue();
    }
    try {
        while (!ListeTransactions.isEmpty())
            EnvoyerBloc();
        // The commit comes only after the list is empty; otherwise the last statements would fall
        // outside the transaction.
        if (BlocTransactionnelActif()) {
            TMariaDBConnexion &cnx = Connexion();
            QMutexLocker verrou(&cnx.Verrou());
            cnx.Valider();
        }
    } catch (...) {
        // An error while sending or committing gives the whole block up. The flag and the count
        // are cleared before the error goes on, so a new block can be started.
        if (BlocTransactionnelActif())
            AbandonnerBloc();
        DesactiverBlocTransactionnel();
        FNbRequetesBloc = 0;
        throw;
    }
    DesactiverBlocTransactionnel();
    FNbRequetesBloc = 0;
}

void TQELMoteurMySQL::AnnulerBlocTransactionnel()
{
    Tracer(u"AnnulerBlocTransactionnel"_s);
    AbandonnerBloc();
}

// --- Tables and records ---

void TQELMoteurMySQL::CreerTable(bool, TQELDataSet *, TQELDataSet *)
{
    throw TQELDALException(QELDALMsg::Texte(64226));
}

void TQELMoteurMySQL::DetruireTable(TQELDataSet *QELDataSet)
{
    Tracer(u"DetruireTable"_s);
    const QString table = QELDataSet->NomTable();
    QStringList tables;
    ObtenirListeTables(tables);
    // The name is looked for without regard to case, since the server's list may write it
    // differently from the dataset.
    bool existe = false;
    for (const QString &t : tables)
        existe = existe || t.compare(table, Qt::CaseInsensitive) == 0;
    // A table that is already gone is not an error: the wanted state is reached.
    if (!existe)
        return;
    ExecuterDansBloc(u"DROP TABLE "_s + QuoterIdentifiant(table, moMySQL));
    if (QELDataBaseReliee)
        QELDataBaseReliee->SupprimerTableIndexEnCache(table);
}

void TQELMoteurMySQL::ViderTable(const QString &Table)
{
    // DELETE and not TRUNCATE, which commits implicitly in MySQL: the emptying can still be undone
    // with the block.
    ExecuterDansBloc(u"DELETE FROM "_s + QuoterIdentifiant(Table, moMySQL));
}

void TQELMoteurMySQL::OuvrirTable(TQELDataSet *QELDataSet)
{
    Tracer(u"OuvrirTable"_s);
    ExecuterSQL(QELDataSet, RequeteSelect(QELDataSet, QString(), false), false, false, false, false);
}

void TQELMoteurMySQL::Ajouter(TQELDataSet *QELDataSet, const QVariant &ValeurChamps)
{
    Tracer(u"Ajouter"_s);
    // The other base receives the record and not this engine's SQL, so its engine writes the
    // INSERT in its own dialect.
    if (BlocSynchronisationActif() && QELDatabaseSynchro && QELDatabaseSynchro->Moteur()) {
        try {
            QELDatabaseSynchro->Moteur()->EnvoyerRequeteInsert(QELDataSet, ValeurChamps);
        } catch (const Exception &e) {
            QELLog::Signaler(u"Erreur de synchronisation : "_s + e.Message());
        }
        // Set after a failed attempt as well, or ExecuterSQL would send the same change a second
        // time as text.
        SynchroEffectuee = true;
    }
    ExecuterSQL(QELDataSet, RequeteInsert(QELDataSet, ValeurChamps), false, false, false, false);
}

void TQELMoteurMySQL::Modifier(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                               const QStringList &ChampsClePrimaireModifies,
                               const QVariant &ModifiesValeurChamps)
{
    Tracer(u"Modifier"_s);
    if (BlocSynchronisationActif() && QELDatabaseSynchro && QELDatabaseSynchro->Moteur()) {
        try {
            QELDatabaseSynchro->Moteur()->EnvoyerRequeteUpdate(
                QELDataSet, ChampsModifies, ChampsClePrimaireModifies, ModifiesValeurChamps);
        } catch (const Exception &e) {
            QELLog::Signaler(u"Erreur de synchronisation : "_s + e.Message());
        }
        // Same rule as in Ajouter: tried once, and not repeated by ExecuterSQL.
        SynchroEffectuee = true;
    }
    // Take care with the argument order: RequeteUpdate wants the values before the key fields,
    // EnvoyerRequeteUpdate above the reverse.
    ExecuterSQL(QELDataSet,
                RequeteUpdate(QELDataSet, ChampsModifies, ModifiesValeurChamps, ChampsClePrimaireModifies),
                false, false, false, false);
}

void TQELMoteurMySQL::Supprimer(TQELDataSet *QELDataSet)
{
    Tracer(u"Supprimer"_s);
    if (BlocSynchronisationActif() && QELDatabaseSynchro && QELDatabaseSynchro->Moteur()) {
        try {
            QELDatabaseSynchro->Moteur()->EnvoyerRequeteDelete(QELDataSet);
        } catch (const Exception &e) {
            QELLog::Signaler(u"Erreur de synchronisation : "_s + e.Message());
        }
        // Keeps ExecuterSQL from passing the same deletion on again.
        SynchroEffectuee = true;
    }
    ExecuterSQL(QELDataSet, RequeteDelete(QELDataSet), false, false, false, false);
}

// --- Reading ---

std::unique_ptr<TMariaDBResultat> TQELMoteurMySQL::OuvrirResultat(TQELDataSet *QELDataSet, QString Texte,
                                                                  bool CreerChamps)
{
    // Texte is passed by value, so this rewriting leaves FTexteRequete as it was.
    AdapterRequeteGeneree(Texte);
    auto resultat = std::make_unique<TMariaDBResultat>(Connexion(), Texte);
    if (CreerChamps && QELDataBaseReliee) {
        for (int c = 0; c < resultat->NbColonnes(); ++c) {
            const TMariaDBColonne &col = resultat->Colonne(c);
            TFieldType type = col.Type;
            int taille = col.Taille;
            bool requis = col.Requis;
            // The server keeps booleans as whole numbers. Only the linked base knows by its name
            // that a column is one, and CopierLignes then reads it as such.
            if (EstEntier(type) && QELDataBaseReliee->ChampBoolean(col.Nom))
                type = ftBoolean;
            if (type == ftBlob || type == ftMemo || type == ftWideMemo)
                requis = false;
            // A text without a declared length cannot size a string field, so it becomes a wide
            // memo and is no longer required.
            if ((type == ftString || type == ftWideString) && taille == 0) {
                type = ftWideMemo;
                requis = false;
            }
            // The dataset's memo class is the wide memo, and a time of day is held as a date-time.
            if (type == ftMemo)
                type = ftWideMemo;
            if (type == ftTime)
                type = ftDateTime;
            // Only string fields carry a size; the length of other columns would mean nothing to
            // CreerChamp.
            if (type != ftString && type != ftWideString)
                taille = 0;
            QELDataBaseReliee->CreerChamp(QELDataSet, type, col.Nom, col.Nom, taille, true, requis);
        }
        QELDataSet->SetChampsPersistantsExiste(false);
    }
    return resultat;
}

void TQELMoteurMySQL::CopierLignes(TQELDataSet *QELDataSet, TMariaDBResultat &Resultat)
{
    // Has to live for the whole loop, as the guard under which the records are filled.
    const TAlimentationDepuisBase alimentation(QELDataSet);

    // Fields and columns are paired by name once, on the first row. Texts of a text column read into
    // a field of the same type are decoded straight from the row, repeated ones once.
    // Numbers and date-times of their own column type are read straight from the row as well, and so
    // are booleans kept in a whole-number column.
    enum TDirecte { dAucune, dEntier, dReel, dDateHeure, dBooleen };
    // One matched field and column, with the way to read it worked out once, so that the loop over
    // the rows makes no search by name.
    struct TColonneLue
    {
        TField *Champ;
        int Colonne;
        bool Texte;
        bool SansBlancs;
        TDirecte Directe;
        TTextesRepetes Repetes;
    };
    std::vector<TColonneLue> correspondances;
    bool premiere = true;
    while (Resultat.Suivant()) {
        if (premiere) {
            premiere = false;
            // Runs on the first row only; an empty result skips it and leaves the dataset without
            // new records.
            for (int i = 0; i < QELDataSet->FieldCount() && i < NbMaxChamps; ++i) {
                TField *f = QELDataSet->Fields(i);
                // Fields of another kind than fkData, and those absent from the result, are left
                // out and stay unset in the new records.
                const int colonne = f->FieldKind() == fkData ? Resultat.IndexColonne(f->FieldName()) : -1;
                if (colonne < 0)
                    continue;
                const TFieldType type = f->DataType();
                const TFieldType typeColonne = Resultat.Colonne(colonne).Type;
                // The two types must be equal: a string field over a column of another type goes
                // through ValeurPourChamp.
                const bool texte = IsStringType(type) && typeColonne == type;
                // Picks the direct read: an integer field over a smallint column gives dEntier, a
                // boolean field over it dBooleen, and a float field over a decimal column dAucune,
                // which means the general conversion.
                const TDirecte directe = EstEntier(type) && EstEntier(typeColonne)     ? dEntier
                                         : type == ftFloat && typeColonne == ftFloat   ? dReel
                                         : EstDate(type) && typeColonne == ftDateTime  ? dDateHeure
                                         : type == ftBoolean && EstEntier(typeColonne) ? dBooleen
                                                                                       : dAucune;
                correspondances.push_back(
                    {f, colonne, texte, QELDataSet->RetireBlancsFinaux(f), directe, {}});
            }
        }
        QELDataSet->Append();
        for (TColonneLue &c : correspondances) {
            try {
                // A NULL text takes the general path below, which stores a null value.
                if (c.Texte && !Resultat.EstNull(c.Colonne)) {
                    QByteArrayView octets = Resultat.Octets(c.Colonne);
                    // "AB  " becomes "AB", while a text of a single blank is kept as it is.
                    if (c.SansBlancs && octets.size() > 1 && octets.back() == ' ') {
                        qsizetype fin = octets.size();
                        while (fin > 0 && octets[fin - 1] == ' ')
                            --fin;
                        octets = octets.first(fin);
                    }
                    // Either the bytes can serve unchanged as Latin-1, or Repetes decodes them and
                    // gives the text back for repeated values.
                    if (c.Repetes.EnOctets(octets))
                        QELDataSet->SetInsertedLatin1(c.Champ,
                                                      QLatin1StringView(octets.data(), octets.size()));
                    else
                        QELDataSet->SetInsertedText(c.Champ, c.Repetes.Texte(octets));
                    continue;
                }
                qint64 entier = 0;
                double reel = 0;
                // A direct read can decline by answering false; the value then falls through to
                // the general conversion.
                if (c.Directe == dEntier && Resultat.EntierDirect(c.Colonne, entier)) {
                    QELDataSet->SetInsertedInteger(c.Champ, entier);
                    continue;
                }
                if (c.Directe == dBooleen && Resultat.EntierDirect(c.Colonne, entier)) {
                    QELDataSet->SetInsertedBoolean(c.Champ, entier != 0);
                    continue;
                }
                // Date-times share this branch with reals because a TDateTime is itself a number
                // of days.
                if ((c.Directe == dReel && Resultat.ReelDirect(c.Colonne, reel)) ||
                    (c.Directe == dDateHeure && Resultat.DateHeureDirecte(c.Colonne, reel))) {
                    QELDataSet->SetInsertedFloat(c.Champ, reel);
                    continue;
                }
                // Converted through the field by SetInsertedValue, unless already in its stored form.
                const QVariant valeur = ValeurPourChamp(QELDataSet, c.Champ, Resultat, c.Colonne);
                QELDataSet->SetInsertedValue(c.Champ, valeur);
            } catch (const Exception &e) {
                // The half-filled record is dropped before the error is raised; the records posted
                // before it remain in the dataset.
                QELDataSet->Cancel();
                throw TQELDALException(u"Erreur de conversion pour le champ \"%1\"\r\n%2"_s.arg(
                    Resultat.Colonne(c.Colonne).Nom, e.Message()));
            }
        }
        QELDataSet->Post();
    }
}

void TQELMoteurMySQL::RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants)
{
    TMariaDBConnexion &cnx = Connexion();
    // Held until the last row is copied, since the rows are read from the session that other
    // threads may share.
    QMutexLocker verrou(&cnx.Verrou());
    // Comes before Open, because it may create the fields that the dataset opens with.
    auto resultat = OuvrirResultat(QELDataSet, FTexteRequete, CreerChampsPersistants);
    if (!QELDataSet->Active())
        QELDataSet->Open();
    CopierLignes(QELDataSet, *resultat);
}

QVariant TQELMoteurMySQL::ObtenirValeurChamp(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                             int NoQELDataSetChamp, int NoDataSetChamp)
{
    const TField *champ = QELDataSet->Fields(NoQELDataSetChamp);
    const TField *reference = DataSetReference->Fields(NoDataSetChamp);
    // A null is returned at once below, so the conversions by type only meet real values.
    QVariant v = reference->Value();
    if (v.isNull())
        return v;
    // Large integers are handed over as text, unlike the other numbers.
    if (reference->DataType() == ftLargeint)
        return v.toString();
    if (reference->DataType() == ftBoolean)
        return v.toBool();
    if (reference->DataType() == ftString || reference->DataType() == ftWideString)
        return QELDataSet->TexteLu(champ, v.toString());
    return v;
}

bool TQELMoteurMySQL::ChargerEnregistrement(TQELDataSet *QELDataSet, const QString &ChampsIndex,
                                            const QVariantList &KeyValues)
{
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    const QStringList champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList conditions;
    // Keys and values are paired by position and the shorter list ends the pairing. Keys A;B with
    // 5 and 7 give A=5 AND B=7.
    for (int i = 0; i < champs.size() && i < KeyValues.size(); ++i) {
        TField *f = QELDataSet->FieldByName(champs.at(i).trimmed());
        conditions << u"%1=%2"_s.arg(champs.at(i).trimmed(), ValeurVariantSQL(f, KeyValues.at(i), true));
    }
    const QString texte =
        u"%1 WHERE %2"_s.arg(RequeteSelect(QELDataSet, QString(), false), conditions.join(u" AND "_s));
    // Stored whole: the count is known before the dataset is touched.
    QString adaptee = texte;
    AdapterRequeteGeneree(adaptee);
    TMariaDBResultat r(cnx, adaptee, true);
    // No such record: the answer is false and the dataset has not been opened or changed.
    if (r.NbLignes() == 0)
        return false;
    // The fields given are meant to identify one record; two matches raise instead of loading
    // either.
    if (r.NbLignes() > 1)
        throw TQELDALException(QELDALMsg::Texte(64222));
    if (!QELDataSet->Active())
        QELDataSet->Open();
    CopierLignes(QELDataSet, r);
    return true;
}

TDataSet *TQELMoteurMySQL::ObtenirDataSetReference(TQELDataSet *QELDataSet, const QString &ChampsClePrimaire)
{
    QStringList cles;
    for (const QString &c : ChampsClePrimaire.split(u';', Qt::SkipEmptyParts))
        cles << c.trimmed();
    QString select = RequeteSelect(QELDataSet, QString(), false);
    // Rewritten once here, because TReferenceMySQL adds its WHERE and sends the text as it is.
    AdapterRequeteGeneree(select);
    // The caller receives the dataset and has to delete it; until then it counts in FNbReferences
    // and keeps the session from being let go as idle.
    return new TReferenceMySQL(*this, select, cles, FNbReferences);
}

void TQELMoteurMySQL::RecupererEnregistrements(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                               const QString &ChampsClePrimaire,
                                               const QStringList &ValeurClesPrimaires)
{
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    // Only a dataset made by ObtenirDataSetReference knows how to run key groups; another one
    // raises message 64162.
    auto *reference = dynamic_cast<TReferenceMySQL *>(DataSetReference);
    if (!reference)
        throw TQELDALException(QELDALMsg::Formater(64162, {QELDataSet->NomTable()}));
    const QStringList cles = ChampsClePrimaire.split(u';', Qt::SkipEmptyParts);
    QList<QStringList> groupes;
    // Lines beyond one reading's worth wait for the next one.
    for (int n = 0; n < ValeurClesPrimaires.size() && n < NbEnregLecture(); ++n) {
        // One line holds the key of one record, its fields joined by SeparateurCles in the order
        // of ChampsClePrimaire.
        const QStringList valeurs = ValeurClesPrimaires.at(n).split(SeparateurCles);
        QStringList literaux;
        for (int i = 0; i < cles.size(); ++i) {
            const QString valeur = valeurs.value(i);
            const TField *f = QELDataSet->FindField(cles.at(i).trimmed());
            // Boolean keys arrive as words: VRAI in any case gives 1, anything else 0.
            if (f && f->DataType() == ftBoolean) {
                literaux << (valeur.toUpper() == u"VRAI"_s ? u"1"_s : u"0"_s);
            } else if (f && EstDate(f->DataType())) {
                TDateTime d = 0;
                // 30/12/1899 is day 0 of TDateTime, so d simply keeps its 0 and the literal
                // becomes the zero date.
                if (valeur.trimmed() != u"30/12/1899"_s && !LireDateCle(valeur.trimmed(), d))
                    // Never the zero date in its place: the read would fetch other records.
                    throw TQELDALException(
                        u"Valeur de clé \"%1\" incorrecte pour le champ date \"%2\" !"_s.arg(valeur,
                                                                                             f->FieldName()));
                int a = 0, mo = 0, j = 0;
                if (!DateSerial::IsZeroDate(DateSerial::DateOf(d)))
                    DateSerial::DecodeDate(d, a, mo, j);
                literaux << ChaineDateSQL(quint16(a), quint16(mo), quint16(j), d);
            } else {
                // Numbers are quoted as text too; the server converts them when it compares them
                // with a numeric column.
                literaux << cnx.Litteral(valeur);
            }
        }
        groupes << literaux;
    }
    reference->Executer(groupes);
}

void TQELMoteurMySQL::RenseignerTableDetail(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                            const QVariant &ValeursCle)
{
    TMariaDBConnexion &cnx = Connexion();
    QMutexLocker verrou(&cnx.Verrou());
    // No field is created here, so the dataset must already have its own.
    auto resultat = OuvrirResultat(QELDataSet, RequeteSelectCle(QELDataSet, ChampsCle, ValeursCle), false);
    // Rows cannot be appended to a read-only dataset, so the setting is lifted for the copy and
    // put back on both ways out.
    const bool lectureSeule = QELDataSet->ReadOnly();
    QELDataSet->SetReadOnly(false);
    try {
        if (!QELDataSet->Active())
            QELDataSet->Open();
        CopierLignes(QELDataSet, *resultat);
    } catch (...) {
        QELDataSet->SetReadOnly(lectureSeule);
        throw;
    }
    QELDataSet->SetReadOnly(lectureSeule);
}

void EnregistrerMoteurMySQL()
{
    // Registers the function that builds an engine from the connection settings. The engine has no
    // owner, so the caller must delete it.
    EnregistrerClasseMoteur(moMySQL, u"TQELMoteurMySQL"_s, [](const TParametresMoteur &p) -> TQELDAL * {
        auto *moteur = new TQELMoteurMySQL();
        moteur->SetMotDePasse(p.MotDePasse);
        moteur->SetHost(p.Hote);
        // A port of 0 is not passed on: the engine keeps its own value.
        if (p.Port != 0)
            moteur->SetPort(p.Port);
        moteur->SetNomBaseDeDonnees(p.NomBase);
        moteur->SetNomUtilisateur(p.Utilisateur);
        // Sharing works only with another MySQL engine; a different kind gives a null cast, and
        // the new engine will open its own session. Asking the other for its session may make it
        // connect now.
        if (auto *reference = dynamic_cast<TQELMoteurMySQL *>(p.ConnexionPartagee))
            moteur->SetMySQLDataBase(reference->MySQLDataBase());
        return moteur;
    });
}
