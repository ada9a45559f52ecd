/*
 * Runs an SQL statement as a dataset: it finds the tables the statement names, writes the
 * parameter values into its text and hands the result to the engine of the database. Opening goes
 * through DoBeforeOpen and then ApresOuverture; the rows are loaded in the first when the query
 * has no fields yet, in the second when it has. An internal-operation flag covers that whole span,
 * and EnAlimentation marks the engine's own loading so that the event methods stand aside. A live
 * query also sends its edits, inserts and deletions to the store. With a master source, a move of
 * the master closes and reopens the query with new parameter values.
 */
#include "dal/QELQuery.h"

#include "base/Conversions.h"
#include "base/Currency.h"
#include "base/QELHachage.h"
#include "base/QELLog.h"
#include "base/QELVariant.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/QELValSQL.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Takes the place of each CR LF while NormaliserRequete scans a statement, so that a line break is
// met as one recognisable sequence.
const QString Marqueur = u"£¤"_s;

// Position of `motif` in `texte` without regard to case, -1 when absent.
qsizetype Pos(const QString &texte, const QString &motif, qsizetype depuis = 0)
{
    // Qt clamps nothing here for the caller: the result is an index into the whole text, not one
    // relative to `depuis`.
    return texte.indexOf(motif, depuis, Qt::CaseInsensitive);
}

// As Pos, but only where the text is outside quotes and parentheses: the clauses of a derived table
// or a sub-query are not those of the statement around them.
qsizetype PosAuPremierNiveau(const QString &texte, const QString &motif)
{
    // In "* FROM (SELECT A FROM T WHERE B=1) X WHERE C=2", a search for " WHERE " skips the one at
    // depth 1 and returns the outer one. A doubled quote inside a literal closes and reopens it at
    // once, so the text after it still counts as quoted.
    int profondeur = 0;
    QChar quote;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++profondeur;
        } else if (c == u')') {
            // A closing parenthesis without its opening one is ignored; a negative depth would
            // hide the rest of the text from the search.
            if (profondeur > 0)
                --profondeur;
        } else if (profondeur == 0 && QStringView(texte).sliced(i).startsWith(motif, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

// Gives Pos the two-argument form that clauseFrom takes as a function pointer, since a default
// argument is not part of a function's type.
qsizetype PosPremier(const QString &texte, const QString &motif)
{
    return Pos(texte, motif);
}

// The tables a clause names: one word is the table itself; in a longer text, the words the structure
// knows as tables, once each.
QStringList TablesNommees(QString T, TQELDataBase *base)
{
    // Separators become blanks so that the text can be cut into words: "CLIENTS C INNER JOIN
    // VILLES V ON C.ID=V.ID" gives CLIENTS, C, VILLES, V and ID besides the key words, and the
    // structure then keeps the real tables among them.
    for (const QString &s : {u"["_s, u"]"_s, u"("_s, u")"_s, u"."_s, u","_s, u"  "_s, u"="_s})
        T.replace(s, u" "_s);
    T = T.trimmed();
    // One word is returned without asking the structure. An empty text comes through here too and
    // gives a list holding one empty name, which is not an empty list: ExtraireTables and NomTable
    // rely on the difference.
    if (!T.contains(u' '))
        return {T.toUpper()};
    static const QStringList motsCles = {u"IN"_s,   u"ON"_s,    u"INNER"_s,  u"JOIN"_s,
                                         u"LEFT"_s, u"RIGHT"_s, u"HAVING"_s, u"UNION"_s};
    QStringList tables;
    for (const QString &mot : T.split(u' ', Qt::SkipEmptyParts)) {
        const QString nom = mot.toUpper();
        if (tables.contains(nom) || motsCles.contains(nom))
            continue;
        // Aliases and column names drop out here. Without a database no word can be checked, so a
        // text of several words gives an empty list.
        if (base && base->StructureTableExiste(nom))
            tables.append(nom);
    }
    return tables;
}

bool EstMemoOuBlob(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftBlob;
}

} // namespace

// Follows the master of a detail query: a move of the master, or a change of one of the fields
// the parameters are named after, reads the query again.
class TLienMaitreRequete : public TDataLink
{
public:
    explicit TLienMaitreRequete(TQELQuery *requete)
        : FRequete(requete)
    {}

protected:
    void ActiveChanged() override { FRequete->MaitreDeplace(); }
    void DataSetChanged() override { FRequete->MaitreDeplace(); }
    void DataSetScrolled(int) override { FRequete->MaitreDeplace(); }
    void RecordChanged(TField *field) override
    {
        // A change reported without a field reads the query again; with a field, it does so when a
        // parameter bears that field's name.
        if (!field || FRequete->Params().FindParam(field->FieldName()))
            FRequete->MaitreDeplace();
    }

private:
    TQELQuery *FRequete;
};

TQELQuery::TQELQuery(TComponent *owner)
    : TQELDataSet(owner)
{
    // Not live: read-only in memory unless the caller makes it writable.
    SetReadOnly(true);
}

TQELQuery::~TQELQuery()
{
    // A destructor must not let an exception out, or the program ends, and closing can throw.
    try {
        if (Active())
            Close();
    } catch (const std::exception &) {
        // Already written to the log by the exception's constructor.
    }
    // The link holds a plain pointer to this query, so it is detached from its source before the
    // query's members go.
    if (FLienMaitre)
        FLienMaitre->SetDataSource(nullptr);
}

void TQELQuery::SetDataSource(TDataSource *source)
{
    // The link is created with the first source and reused afterwards. It brings the
    // notifications, while MasterSource is what the opening code reads the parameter values from.
    if (!FLienMaitre)
        FLienMaitre = std::make_unique<TLienMaitreRequete>(this);
    FLienMaitre->SetDataSource(source);
    SetMasterSource(source);
}

void TQELQuery::MaitreDeplace()
{
    // Moves that happen while the query loads or opens are ignored, as is a notification that
    // comes back during the Close and Open below, which would otherwise start a second reading
    // inside the first.
    if (!Active() || EnAlimentation || OperationInterneEnCours() || FRelectureMaitre || !MasterSource())
        return;
    QScopedValueRollback<bool> relecture(FRelectureMaitre, true);
    CopierParametresMaitre();
    Close();
    Open();
}

// --- Statement and parameters ---

void TQELQuery::SetSQL(const QStringList &lignes)
{
    // The same text again changes nothing: an open query stays open and its parameters keep their
    // values.
    if (lignes.join(u"\r\n"_s) == FSQL.join(u"\r\n"_s))
        return;
    Close();
    // The tables are worked out from the new text before FSQL takes it, so a statement of an
    // unknown kind, or one with several tables on a live query, throws while FSQL still holds the
    // former text. The query is already closed by then.
    ExtraireTables(lignes.join(u"\r\n"_s));
    if (FRequestLive && FListeTables.size() > 1)
        throw TQELDALException(QELDALMsg::Texte(64248));
    FSQL = lignes;
    SQLModifie();
}

void TQELQuery::SetQ(const QStringList &lignes)
{
    // Unlike SetSQL, this neither compares the texts nor looks for the tables: they are worked out
    // when NbTables is first asked for them.
    FSQL = lignes;
    SQLModifie();
}

void TQELQuery::SQLModifie()
{
    Close();
    // An empty list means "not worked out yet", so NbTables will read the new statement.
    FListeTables.clear();
    const QString texte = FSQL.join(u"\r\n"_s);
    if (!FParamCheck) {
        FText = texte;
        return;
    }
    // The parameters are parsed into a new list, which takes over the values already given before
    // it replaces the old one. Changing the text therefore does not oblige the caller to set again
    // the parameters that remain.
    TParams nouveaux;
    FText = nouveaux.ParseSQL(texte, true);
    nouveaux.AssignValues(FParams);
    FParams = nouveaux;
}

void TQELQuery::SetRequestLive(bool valeur)
{
    // The empty statement is tested first because NbTables would throw on it: a query may be made
    // live before it receives its text.
    if (valeur && !FSQL.join(QString()).trimmed().isEmpty() && NbTables() > 1)
        throw TQELDALException(QELDALMsg::Texte(64248));
    // On an open query the key fields are needed at once; on a closed one ApresOuverture sets
    // them.
    if (valeur && Active() && DataBase())
        SetChampsClePrimaire(DataBase()->ObtenirChampsClePrimaire(NomTable()));
    SetReadOnly(!valeur);
    FRequestLive = valeur;
}

QString TQELQuery::NomTable(bool AutoriserPlusieursTables)
{
    // Several tables come back as one text, such as "CLIENTS,VILLES", when the caller accepts
    // them; otherwise they are refused.
    const int n = NbTables();
    if (n > 1 && !AutoriserPlusieursTables)
        throw TQELDALException(QELDALMsg::Texte(64248));
    if (n == 1 && FListeTables.first().isEmpty())
        return {};
    return FListeTables.join(u","_s);
}

// --- Text of the statement ---

QString TQELQuery::NormaliserRequete(const QString &texte)
{
    QString t = texte;
    t.replace(u"\r\n"_s, Marqueur);
    t = t.trimmed();
    // Without a line break there is nothing to join: the text stands as it is (every opening of a
    // query comes here, for a statement written on one line most often).
    if (!t.contains(Marqueur))
        return t;
    // "SELECT *", CR LF, "FROM T" becomes "SELECT * FROM T", while a line break inside quotes
    // belongs to a value and is put back unchanged. The other kind of quote inside a literal does
    // not end it.
    QString resultat;
    resultat.reserve(t.size());
    QChar quote;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (quote.isNull()) {
            if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (QStringView(t).sliced(i).startsWith(Marqueur)) {
                resultat += u' ';
                // The loop's own increment passes the last character of the marker.
                i += Marqueur.size() - 1;
                continue;
            }
        } else if (c == quote) {
            quote = QChar();
        }
        resultat += c;
    }
    // The markers still here were inside quotes. The last trim removes the blanks that leading or
    // trailing line breaks have become, which the first trim saw as markers.
    resultat.replace(Marqueur, u"\r\n"_s);
    return resultat.trimmed();
}

QString TQELQuery::LitteralParametre(const TParam &param) const
{
    const QVariant &v = param.Value();
    const bool nul = param.IsNull();
    switch (param.DataType()) {
    case ftUnknown:
        // A parameter without a type cannot be written as a literal. AvantOuverture gives such
        // parameters the type of the master's field; elsewhere the caller must set it.
        throw TQELDALException(QELDALMsg::Formater(64160, {param.Name()}));
    case ftBoolean:
        return nul ? u"NULL"_s : (param.AsBoolean() ? u"True"_s : u"False"_s);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        if (nul)
            return u"NULL"_s;
        // Only a number goes into the text: anything else is refused, never pasted.
        bool ok = false;
        // The number is read and then printed again, so " 042 " goes into the statement as 42 and
        // "12 OR 1" throws.
        const qint64 n = QELVariant::ConvertirEnChaine(v).trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(
                u"\"%1\" n'est pas une valeur entière correcte pour le paramètre \"%2\""_s.arg(
                    QELVariant::ConvertirEnChaine(v), param.Name()));
        return QString::number(n);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        if (nul)
            return u"NULL"_s;
        // A Currency value is taken as it is, without a detour through floating point; a
        // floating-point number is converted as a number, and other types go through their text.
        Currency montant;
        if (v.metaType() == QMetaType::fromType<Currency>())
            montant = v.value<Currency>();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            montant = Currency::FromDouble(v.toDouble());
        else
            montant = Currency::FromString(QELVariant::ConvertirEnChaine(v));
        return QELValSQL::Monnaie(montant);
    }
    case ftDate:
        return QELValSQLJet::Instance().Texte(nul ? QString() : Conversions::DateToStr(param.AsDateTime()));
    case ftDateTime:
    case ftTime:
        return QELValSQLJet::Instance().Texte(nul ? QString()
                                                  : Conversions::DateTimeToStr(param.AsDateTime()));
    default:
        return QELValSQLJet::Instance().Texte(nul ? QString() : QELVariant::ConvertirEnChaine(v));
    }
}

QString TQELQuery::TexteRequeteFinal() const
{
    // The literals are built first and replaced in a single call. One parameter that cannot be
    // written as a literal throws before there is a text to send.
    QList<QPair<QString, QString>> valeurs;
    for (int i = 0; i < FParams.Count(); ++i)
        valeurs.append({FParams.Items(i).Name(), LitteralParametre(FParams.Items(i))});
    return TexteSQL::RemplacerParametres(NormaliserRequete(), valeurs, TexteSQL::dsJet).trimmed();
}

bool TQELQuery::RenvoieEnregistrements(const QString &texte)
{
    // The first word decides: other statements run for their effect, when the query has opened.
    const QString ordre = TexteSQL::Ordre(texte);
    return ordre == u"SELECT"_s || ordre == u"SHOW"_s;
}

void TQELQuery::ExtraireTables(const QString &texte)
{
    // Joining the lines first lets the first blank end the first word, even when the statement
    // breaks its line right after SELECT.
    const QString normalise = NormaliserRequete(texte);
    FListeTables.clear();
    const qsizetype blanc = normalise.indexOf(u' ');
    const QString ordre = (blanc < 0 ? normalise : normalise.left(blanc)).toUpper();
    const QString R = blanc < 0 ? QString() : normalise.mid(blanc + 1);

    QString T;
    // These two names are looked for before the kind of statement is considered. Each is one word,
    // so TablesNommees accepts it without asking the structure.
    if (Pos(R, u"INFORMATION_SCHEMA"_s) >= 0) {
        T = u"INFORMATION_SCHEMA"_s;
    } else if (Pos(R, u"LAST_INSERT_ID"_s) >= 0) {
        T = u"LAST_INSERT_ID"_s;
    } else if (ordre == u"SELECT"_s) {
        // For "SELECT * FROM CLIENTS C WHERE C.ID=1", R starts at "*", FROM is at 2, the clause
        // starts at 6 and ends at 16, which leaves "CLIENTS C". Without FROM the clause is empty.
        const qsizetype from = Pos(R, u"FROM"_s);
        const qsizetype debut = from < 0 ? R.size() : from + 4;
        const auto clauseFrom = [&](qsizetype (*chercher)(const QString &, const QString &)) {
            qsizetype fin = chercher(R, u" WHERE "_s);
            if (fin < 0)
                fin = chercher(R, u" GROUP BY "_s);
            if (fin < 0)
                fin = chercher(R, u" ORDER BY "_s);
            return (fin < 0 ? R.mid(debut) : R.mid(debut, fin - debut)).trimmed();
        };
        T = clauseFrom(PosAuPremierNiveau);
        // Work tables the structure does not know are still found the way they always were: from the
        // first FROM to the first clause, wherever it stands.
        if (TablesNommees(T, DataBase()).isEmpty())
            T = clauseFrom(PosPremier);
    } else if (ordre == u"UPDATE"_s) {
        const qsizetype set = Pos(R, u"SET"_s);
        T = (set < 0 ? R : R.left(set)).trimmed();
    } else if (ordre == u"DELETE"_s) {
        const qsizetype from = Pos(R, u"FROM"_s);
        const qsizetype fin = Pos(R, u" WHERE "_s);
        const qsizetype debut = from < 0 ? R.size() : from + 4;
        T = (fin < 0 ? R.mid(debut) : R.mid(debut, fin - debut)).trimmed();
    } else if (ordre == u"INSERT"_s) {
        // The word after INSERT is dropped, then the name ends at the column list or at VALUES,
        // whichever comes first: "CLIENTS (NOM) VALUES (1)" and "CLIENTS VALUES (1)" both give
        // CLIENTS.
        const QString r = R.trimmed();
        const qsizetype apresInto = r.indexOf(u' ');
        const QString reste = apresInto < 0 ? QString() : r.mid(apresInto + 1).trimmed();
        const qsizetype values = Pos(reste, u" VALUES"_s);
        const qsizetype parenthese = reste.indexOf(u'(');
        if (parenthese < 0 || (values >= 0 && parenthese > values))
            T = values < 0 ? QString() : reste.left(values);
        else
            T = reste.left(parenthese);
        T = T.trimmed();
    } else if (ordre == u"CREATE"_s || ordre == u"DROP"_s || ordre == u"ALTER"_s) {
        // An index statement names its table after ON: "INDEX I ON CLIENTS (NOM)" leaves "CLIENTS
        // (NOM)", then CLIENTS once cut at the blank.
        const bool index = R.startsWith(u"INDEX "_s, Qt::CaseInsensitive) || Pos(R, u" INDEX "_s) >= 0;
        const QString cle = index ? u" ON "_s : u" TABLE "_s;
        if (!index && R.startsWith(u"TABLE "_s, Qt::CaseInsensitive)) {
            // Right after CREATE, DROP or ALTER the word TABLE has no blank before it, so a search
            // for " TABLE " would not find it.
            T = R.mid(6);
        } else {
            const qsizetype p = Pos(R, cle);
            T = p < 0 ? QString() : R.mid(p + cle.size());
        }
        T = T.trimmed();
        if (const qsizetype b = T.indexOf(u' '); b >= 0)
            T = T.left(b);
        if (const qsizetype p = T.indexOf(u'('); p >= 0)
            T = T.left(p);
        T = T.trimmed();
    } else if (ordre == u"SHOW"_s) {
        T.clear();
    } else {
        throw TQELDALException(QELDALMsg::Texte(64247));
    }

    FListeTables = TablesNommees(T, DataBase());
    // An empty T has given one empty name and passes. The list is empty when a text of several
    // words names no table the structure knows; CREATE and DROP are let through, as their table
    // may well not be in the structure.
    if (FListeTables.isEmpty() && ordre != u"CREATE"_s && ordre != u"DROP"_s)
        throw TQELDALException(QELDALMsg::Texte(64204));
}

int TQELQuery::NbTables()
{
    // The list is kept until the text changes or the query closes, so repeated calls do not
    // analyse the statement again.
    if (FListeTables.isEmpty())
        ExtraireTables(FSQL.join(u"\r\n"_s));
    return int(FListeTables.size());
}

// --- Running ---

void TQELQuery::VerifierBaseConnectee()
{
    if (DataBase() && !DataBase()->Connected())
        throw TQELDALException(QELDALMsg::Texte(64245));
}

void TQELQuery::TracerOperation(const QString &operation)
{
    if (!QELLog::EstActive())
        return;
    QString message = u"%1.%2"_s.arg(Name().isEmpty() ? ClassName() : Name(), operation);
    TQELDataBase *base = DataBase();
    if (base && base->Moteur())
        message += u" (moteur : %1)"_s.arg(base->Moteur()->NomMoteur());
    QString detail;
    if (base && !base->Name().isEmpty())
        detail = base->Name() + u"|"_s;
    // The statement is logged with its parameter names, not their values.
    QELLog::Ecrire(message, detail + FSQL.join(u"\r\n"_s).trimmed());
}

void TQELQuery::ExecSQL()
{
    TQELDataBase *base = DataBase();
    if (!base)
        throw TQELDALException(QELDALMsg::Texte(64233));
    // Connects the database when needed, whereas ExecSQLInsert refuses a closed one.
    if (!base->Connected())
        base->Open();
    if (!base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64215, {base->DatabaseName()}));
    TracerOperation(u"ExecSQL"_s);
    // A SELECT is opened as a dataset; other statements, SHOW included, go straight to the engine.
    if (TexteSQL::Ordre(NormaliserRequete()) == u"SELECT"_s) {
        Open();
        return;
    }
    // The cached copy of the table goes before the statement runs, since its rows may no longer
    // match the store afterwards.
    base->SupprimerTableIndexEnCache(NomTable(true).toUpper());
    base->Moteur()->ExecuterSQL(this, TexteRequeteFinal(), false, true, FSynchrone, FForcerEnvoi);
}

int TQELQuery::ExecSQLInsert(bool RenvoyerAutoInc)
{
    TQELDataBase *base = DataBase();
    if (!base)
        throw TQELDALException(QELDALMsg::Texte(64233));
    if (!base->Connected())
        throw TQELDALException(QELDALMsg::Texte(64245));
    if (!base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64215, {base->DatabaseName()}));
    if (TexteSQL::Ordre(NormaliserRequete()) != u"INSERT"_s)
        throw TQELDALException(QELDALMsg::Texte(64177));
    // Checked before anything is sent: a table without an auto-increment field has no new key to
    // return.
    if (RenvoyerAutoInc && base->ObtenirChampAutoInc(NomTable(true)).isEmpty())
        throw TQELDALException(QELDALMsg::Texte(64182));
    TracerOperation(u"ExecSQLInsert"_s);
    base->SupprimerTableIndexEnCache(NomTable(true).toUpper());
    return base->Moteur()->ExecuterSQLInsert(this, TexteRequeteFinal(), RenvoyerAutoInc);
}

// --- Opening and closing ---

void TQELQuery::CopierParametresMaitre()
{
    TDataSet *maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    if (!maitre)
        return;
    for (int i = 0; i < FParams.Count(); ++i) {
        TParam &p = FParams.Items(i);
        // A parameter without a field of that name in the master keeps its own value; the strict
        // check is made in AvantOuverture.
        if (const TField *f = maitre->FindField(p.Name()))
            p.SetValue(f->Value());
    }
}

void TQELQuery::DoBeforeOpen()
{
    if (EnAlimentation)
        return;
    // The flag stays set when this method ends normally: ApresOuverture clears it. On a failure
    // before that, the handler below must do it, or later posts and deletions would be refused.
    DebutOperationInterne();
    try {
        AvantOuverture();
    } catch (...) {
        FOuvertureEnCours = false;
        FinOperationInterne();
        throw;
    }
    // Loading the rows opened the dataset already: the platform skips its after-open step then.
    if (Active()) {
        ApresOuverture();
        TQELDataSet::DoAfterOpen();
    }
}

void TQELQuery::AvantOuverture()
{
    TQELDataBase *base = DataBase();
    if (!base)
        throw TQELDALException(QELDALMsg::Texte(64233));
    if (FSQL.join(QString()).trimmed().isEmpty())
        throw TQELDALException(QELDALMsg::Formater(64192, {Name()}));
    if (!base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64215, {base->DatabaseName()}));
    if (QELLog::EstActive()) {
        TracerOperation(u"OuvrirQuery"_s);
        FChronoOuverture.start();
    }
    // The rows could not be written into a read-only dataset, so the setting is put aside here and
    // ApresOuverture restores it once they are loaded. A live query is left as it is.
    LectureSeule = false;
    if (!FRequestLive) {
        LectureSeule = ReadOnly();
        SetReadOnly(false);
    }
    if (!base->Connected())
        base->Open();

    FOuvertureEnCours = false;
    // Other statements are not run here but in ApresOuverture.
    if (RenvoieEnregistrements(NormaliserRequete())) {
        if (TDataSource *source = MasterSource()) {
            TDataSet *maitre = source->DataSet();
            if (!maitre)
                throw TQELDALException(QELDALMsg::Formater(64190, {source->Name()}));
            if (!maitre->Active())
                throw TQELDALException(QELDALMsg::Formater(64191, {maitre->Name()}));
            // With a master, each parameter must bear the name of one of its fields, and an
            // untyped one takes that field's type because LitteralParametre refuses it otherwise.
            for (int i = 0; i < FParams.Count(); ++i) {
                TParam &p = FParams.Items(i);
                const TField *f = maitre->FindField(p.Name());
                if (!f)
                    throw TQELDALException(QELDALMsg::Formater(64234, {maitre->Name(), p.Name()}));
                if (p.DataType() == ftUnknown)
                    p.SetDataType(f->DataType());
            }
            CopierParametresMaitre();
        }
        const bool avaitChamps = FieldCount() > 0;
        SetChampsPersistantsExiste(avaitChamps);
        // Without fields, the engine is run now. EnAlimentation makes the open events this causes
        // return at once, and DoBeforeOpen then finishes the opening itself.
        if (!avaitChamps) {
            QScopedValueRollback<bool> alimentation(EnAlimentation, true);
            if (FRequestLive)
                SetChampAutoInc(base->ObtenirChampAutoInc(NomTable(true)));
            base->Moteur()->ExecuterSQL(this, TexteRequeteFinal(), true, true, FSynchrone, FForcerEnvoi);
            SauvAutoIncMax = AutoIncMax();
        } else {
            FOuvertureEnCours = true; // the rows are loaded once the fields are bound
            if (FRequestLive && AjouterIndexInvisible())
                base->AjouterChampsIndexInvisible(this);
        }
    }
    base->AjouterQELDataSetRelie(this);
    TQELDataSet::DoBeforeOpen();
}

void TQELQuery::DoAfterOpen()
{
    // This opening comes from the engine's loading; DoBeforeOpen calls ApresOuverture for it.
    if (EnAlimentation)
        return;
    ApresOuverture();
    TQELDataSet::DoAfterOpen();
}

void TQELQuery::ApresOuverture()
{
    // Puts back the counter noted right after the engine's loading in AvantOuverture.
    SetAutoIncMax(SauvAutoIncMax);
    TQELDataBase *base = DataBase();
    VerifierBaseConnectee();
    DisableControls();
    try {
        if (RenvoieEnregistrements(NormaliserRequete())) {
            if (FOuvertureEnCours) {
                QScopedValueRollback<bool> alimentation(EnAlimentation, true);
                base->Moteur()->ExecuterSQL(this, TexteRequeteFinal(), false, true, FSynchrone, FForcerEnvoi);
                SauvAutoIncMax = AutoIncMax();
            }
            // The key fields a live query updates by are its index fields when it has some,
            // otherwise the primary key of its single table: NomTable throws if there are several.
            if (FRequestLive)
                SetChampsClePrimaire(IndexFieldNames().isEmpty() ? base->ObtenirChampsClePrimaire(NomTable())
                                                                 : IndexFieldNames());
        } else {
            // Opening a statement that returns no records runs it here.
            QScopedValueRollback<bool> alimentation(EnAlimentation, true);
            base->SupprimerTableIndexEnCache(NomTable(true).toUpper());
            base->Moteur()->ExecuterSQL(this, TexteRequeteFinal(), false, true, FSynchrone, FForcerEnvoi);
        }
        if (!FRequestLive)
            SetReadOnly(LectureSeule);
    } catch (...) {
        FOuvertureEnCours = false;
        EnableControls();
        FinOperationInterne();
        throw;
    }
    FOuvertureEnCours = false;
    EnableControls();
    First();
    if (QELLog::EstActive() && FChronoOuverture.isValid())
        QELLog::Ecrire(u"%1.OuvrirQuery (tps ouverture)"_s.arg(Name().isEmpty() ? ClassName() : Name()),
                       QString::number(FChronoOuverture.elapsed()) + u" ms"_s);
    if (AutoIncMax() == -1)
        SetAutoIncMax(0);
    // Ended last: until the cursor is on the first row, posts and deletions are refused and moves
    // of the master ignored.
    FinOperationInterne();
}

void TQELQuery::DoBeforeClose()
{
    FListeTables.clear();
    TQELDataSet::DoBeforeClose();
}

// --- Editing ---

void TQELQuery::DoBeforeEdit()
{
    if (EnAlimentation)
        return;
    TQELDataSet::DoBeforeEdit();
    // Keeps one "field=MD5" line per memo or blob, so that DoBeforePost can tell whether the
    // content changed without a copy of the old text.
    ListeValeursChampsMemo.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields(i);
        if (EstMemoOuBlob(f->DataType()))
            ListeValeursChampsMemo << f->FieldName() + u"="_s + QELHachage::MD5(f->AsString());
    }
}

void TQELQuery::DoAfterEdit()
{
    TQELDataSet::DoAfterEdit();
    // Left set, the flag would make DoBeforePost refuse the record.
    FinOperationInterne();
}

void TQELQuery::DoBeforePost()
{
    TQELDataSet::DoBeforePost();
    if (EnAlimentation)
        return;
    if (OperationInterneEnCours())
        throw TQELDALException(QELDALMsg::Texte(64206));
    TQELDataBase *base = DataBase();
    if (!FRequestLive || ReadOnly() || !base)
        return;
    VerifierBaseConnectee();
    if (!AutoReposition())
        throw TQELDALException(QELDALMsg::Texte(64232));
    PostEnCours = true;
    // DoAfterPost needs to know whether this was an edit or an insert, and the state has changed
    // by then.
    StatePrecedent = State();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields(i);
        if (!EstMemoOuBlob(f->DataType()))
            continue;
        const QString ligne = f->FieldName() + u"="_s + QELHachage::MD5(f->AsString());
        // A different hash, or none noted, marks the field as changed, once.
        if (!ListeValeursChampsMemo.contains(ligne) && !ListeChampsModifies.contains(f->FieldName()))
            ListeChampsModifies << f->FieldName();
    }
    if (NouvellesValeurChamps.isNull())
        PreparerNouvellesValeurs(true);
    QVariantList valeurs = NouvellesValeurChamps.toList();
    // Keeps the array one longer than the fields; the positions of the fields then take the values
    // about to be posted.
    valeurs.resize(FieldCount() + 1);
    for (int i = 0; i < FieldCount(); ++i)
        valeurs[i] = Fields(i)->Value();
    NouvellesValeurChamps = valeurs;
    if (State() == dsInsert && !ChampAutoInc().isEmpty() && !ChampAutoIncForce()) {
        // Sent now, so that the store's new key is in the record before it is posted.
        base->Moteur()->Ajouter(this, NouvellesValeurChamps);
        // With the flag down and an auto-increment field present, DoAfterPost does not send the
        // same insert a second time.
        SetChampAutoIncForce(false);
        base->AjouterEnregTableEnCache(this, NouvellesValeurChamps);
    }
}

void TQELQuery::DoAfterPost()
{
    if (EnAlimentation) {
        TQELDataSet::DoAfterPost();
        return;
    }
    if (TQELDataBase *base = DataBase()) {
        if (!FRequestLive || ReadOnly())
            return;
        VerifierBaseConnectee();
        // An edit that changed no field sends nothing to the store.
        if (StatePrecedent == dsEdit && !ListeChampsModifies.isEmpty()) {
            base->Moteur()->Modifier(this, ListeChampsModifies.join(u","_s), ListeChampsClePrimaireModifies,
                                     NouvellesValeurChamps);
            ListeChampsModifies.clear();
            ListeChampsClePrimaireModifies.clear();
            // The cached row is looked up by the key values it had before the edit, since the edit
            // may have changed them.
            base->ModifierEnregTableEnCache(this, AnciennesValeurClePrimaire);
        } else if (StatePrecedent == dsInsert && (ChampAutoInc().isEmpty() || ChampAutoIncForce())) {
            base->Moteur()->Ajouter(this, NouvellesValeurChamps);
            base->AjouterEnregTableEnCache(this, NouvellesValeurChamps);
        }
        SetChampAutoIncForce(false);
        ListeValeursChampsMemo.clear();
    }
    if (PostEnCours) {
        PostEnCours = false;
        TQELDataSet::DoAfterPost();
    }
}

void TQELQuery::InternalDelete()
{
    if (OperationInterneEnCours())
        throw TQELDALException(QELDALMsg::Texte(64206));
    if (!FRequestLive || ReadOnly())
        return;
    if (TQELDataBase *base = DataBase()) {
        VerifierBaseConnectee();
        // Copied before the deletion, while the record is still the current one, because the cache
        // needs them afterwards.
        const QStringList cles = ObtenirValeursClePrimaire();
        // The store comes first: if the engine throws, the record is still in the dataset.
        base->Moteur()->Supprimer(this);
        base->SupprimerEnregTableEnCache(NomTable(), cles);
    }
    TQELDataSet::InternalDelete();
}
