// The statements every engine builds from a dataset's record, and the conversions between field
// values and SQL literals.
#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/QELVariant.h"
#include "dal/QELDAL.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/QELValSQL.h"

using namespace Qt::StringLiterals;

namespace {

// The four types whose value is kept as text. For them an empty text and the word "null" can be
// real data, so the builders test this before they choose SQL null.
bool EstTexte(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo;
}

// Splits a key list on semicolons and trims each name: "ID; NOM;" gives "ID" and "NOM". Key lists
// use the semicolon, while the modified fields given to RequeteUpdate are separated by commas.
QStringList Liste(const QString &champs)
{
    QStringList noms;
    for (const QString &nom : champs.split(u';', Qt::SkipEmptyParts))
        noms << nom.trimmed();
    return noms;
}

// Reads one value of a variant array with a bounds check. An invalid variant turns into an empty
// list, so every position then raises ERangeError; ClauseWhereCleModifiee relies on this to detect
// that no values were given.
QVariant Element(const QVariant &tableau, int position)
{
    const QVariantList valeurs = tableau.toList();
    if (position < 0 || position >= valeurs.size())
        throw ERangeError(u"Index de tableau hors limites (%1)"_s.arg(position));
    return valeurs.at(position);
}

} // namespace

// --- Values ---

bool TQELDAL::ServeurMySQL() const
{
    return GenreMoteur() == moMySQL;
}

// Turns the text of a field into an SQL literal. The null cases are settled first, because once
// the switch is reached an empty text is treated as a value, except for dates.
// `GererCaractereEchap` matters only for text fields on MySQL.
QString TQELDAL::ValeurChamp(TField *F, const QString &Valeur, bool GererCaractereEchap)
{
    auto *ds = dynamic_cast<TQELDataSet *>(F->DataSet());
    const QString table = ds ? ds->NomTable(true) : QString();
    TQELDataBase *base = QELDataBaseReliee;
    // An empty value of a primary key column skips both null rules and goes on to the switch. For
    // other columns it becomes null when the field is null and its default expression is NULL, or
    // when the database refuses empty strings in that column. Without a linked database only the
    // first rule can apply.
    if (Valeur.isEmpty() && !(base && base->ChampClePrimaire(table, F->FieldName()))) {
        if (F->IsNull() && F->DefaultExpression().compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
            return u"null"_s;
        if (base && !base->ChaineVideAutorisee(table, F->FieldName()))
            return u"null"_s;
    }
    // The text "null" of a text field is data: SQL NULL travels as a null value, never as text.
    if (Valeur == u"null"_s && !EstTexte(F->DataType()))
        return u"null"_s;
    switch (F->DataType()) {
    case ftDate:
    case ftDateTime: {
        if (Valeur.isEmpty())
            return u"null"_s;
        const TDateTime dateHeure = FieldConvert::TextToDateTime(Valeur, F->DataType());
        int a = 0, m = 0, j = 0;
        DateSerial::DecodeDate(dateHeure, a, m, j);
        // 30 December 1899 is day zero of a TDateTime, so a value of 0.5 is noon with no date.
        // Year, month and day are set to zero to tell ChaineDateSQL that only the time part
        // counts.
        if (a == 1899 && m == 12 && j == 30)
            a = m = j = 0;
        return ChaineDateSQL(quint16(a), quint16(m), quint16(j), dateHeure);
    }
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        // MySQL text goes through its own dialect of literal when escapes are to be handled; the
        // other engines, and calls that decline the escapes, use the general conversion.
        if (ServeurMySQL() && GererCaractereEchap)
            return TexteSQL::Litteral(Valeur, TexteSQL::dsMySQL);
        return QELValSQL::ValeurChamp(F->DataType(), Valeur);
    default:
        return QELValSQL::ValeurChamp(F->DataType(), Valeur);
    }
}

// Gives the literal of the field's current value. Null text and date fields are left to the
// general path, where AsString supplies the text and ValeurChamp decides what it becomes.
QString TQELDAL::RecupererValeurChamp(TField *F, bool GererCaractereEchap)
{
    if (F->IsNull() && !EstTexte(F->DataType()) && F->DataType() != ftDate && F->DataType() != ftDateTime) {
        // A number or a boolean without value: the empty text gives NULL through the same rules.
        return ValeurChamp(F, QString(), GererCaractereEchap);
    }
    return ValeurChamp(F, F->AsString(), GererCaractereEchap);
}

// Gives the literal of a value held apart from the field, such as an element of a value array. The
// variant is first brought to the text form that the field itself would use, then ValeurChamp
// applies the same rules as for a current value.
QString TQELDAL::ValeurVariantSQL(TField *Field, const QVariant &Valeur, bool GererCaractereEchap)
{
    if (!Valeur.isValid() || Valeur.isNull())
        return u"null"_s;
    QString texte;
    // A date that is not a string is read as a TDateTime number and written in the text form of
    // the field's type. A date already given as a string goes through the last branch and is
    // parsed later by ValeurChamp.
    if (IsDateType(Field->DataType()) && Valeur.typeId() != QMetaType::QString)
        texte = FieldConvert::DateTimeToText(Valeur.toDouble(), Field->DataType());
    else if (Field->DataType() == ftBlob && Valeur.typeId() == QMetaType::QByteArray)
        texte = QString::fromLatin1(Valeur.toByteArray()); // as the field's AsString: byte for byte
    else
        texte = QELVariant::ConvertirEnChaine(Valeur);
    return ValeurChamp(Field, texte, GererCaractereEchap);
}

// --- Names ---

namespace {

QString Crochets(const QString &nom)
{
    // A "]" cannot stand between brackets; such a name takes the standard double quotes.
    if (nom.contains(u']'))
        return u"\""_s + QString(nom).replace(u'"', u"\"\""_s) + u"\""_s;
    return u"["_s + nom + u"]"_s;
}

// A backquote inside the name is doubled so that it does not end the quoting: a`b becomes `a``b`.
QString AccentsGraves(const QString &nom)
{
    return u"`"_s + QString(nom).replace(u'`', u"``"_s) + u"`"_s;
}

} // namespace

QString TQELDAL::NomTableMotReserve(const QString &NomTable)
{
    return ServeurMySQL() ? AccentsGraves(NomTable) : Crochets(NomTable);
}

QString TQELDAL::NomChampMotReserve(const QString &NomChamp)
{
    return ServeurMySQL() ? AccentsGraves(NomChamp) : Crochets(NomChamp);
}

// --- Builders ---

QString TQELDAL::RequeteSelect(TQELDataSet *QELDataSet, const QString &Champs, bool Adapter)
{
    // A list given by the caller is used exactly as received. With an empty list, a dataset with
    // persistent fields names its columns one by one, and any other dataset reads them all with
    // "*".
    QString liste = Champs;
    if (liste.isEmpty()) {
        if (QELDataSet->ChampsPersistantsExiste() && QELDataSet->FieldCount() > 0) {
            QStringList noms;
            for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
                const TField *f = QELDataSet->Fields(i);
                // Fields of other kinds are not columns of the table, so naming them would make
                // the statement fail.
                if (f->FieldKind() != fkData)
                    continue;
                // A hyphen in a bare name would be read as a subtraction, so such a name is put
                // between backquotes, whatever the engine.
                noms << (f->FieldName().contains(u'-') ? AccentsGraves(f->FieldName()) : f->FieldName());
            }
            liste = noms.join(u',');
        } else {
            liste = u"*"_s;
        }
    }
    QString requete = u"sELECT %1 FROM %2"_s.arg(liste, NomTableMotReserve(QELDataSet->NomTable()));
    // Callers that add a WHERE clause pass false and adapt the finished statement themselves, so
    // that the adaptation sees the whole text and runs once.
    if (Adapter)
        AdapterRequeteGeneree(requete);
    return requete;
}

void TQELDAL::RemplirChamps(TQELDataSet *QELDataSet, const QString &ChampsARemplir)
{
    ExecuterSQL(QELDataSet, RequeteSelect(QELDataSet, ChampsARemplir, false), false, true, false, false);
}

// Selects the record with the given key. `ValeursCle` is a list in the order of the key fields, or
// a single value for a simple key. With the key "ID;LIGNE" and the single value 5, ID is compared
// with 5 and LIGNE with null.
QString TQELDAL::RequeteSelectCle(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                  const QVariant &ValeursCle)
{
    const QStringList cles = Liste(ChampsCle);
    const QVariantList valeurs =
        ValeursCle.typeId() == QMetaType::QVariantList ? ValeursCle.toList() : QVariantList{ValeursCle};
    QStringList conditions;
    for (int i = 0; i < cles.size(); ++i) {
        TField *f = QELDataSet->FieldByName(cles.at(i));
        const QVariant v = i < valeurs.size() ? valeurs.at(i) : QVariant();
        conditions << EgaliteCle(f, cles.at(i), v);
    }
    QString requete =
        u"%1 WHERE %2"_s.arg(RequeteSelect(QELDataSet, QString(), false), conditions.join(u" AND "_s));
    AdapterRequeteGeneree(requete);
    return requete;
}

// Compares one key column with a value. The clause builders pass their text keys through here, so
// the way an engine compares text is decided in one place.
QString TQELDAL::EgaliteCle(TField *Champ, const QString &Nom, const QVariant &Valeur)
{
    return u"%1 = %2"_s.arg(Nom, ValeurVariantSQL(Champ, Valeur, true));
}

// Selects several records by key. A compound key gives one parenthesised group per line, joined by
// OR; a simple key gives a single IN list. With the key "ID" and the lines "3" and "7", the
// condition for a numeric field lists both values after IN. At least one key field and one line
// are expected, since the condition is made from them alone.
QString TQELDAL::RequeteSelectListeCles(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                        const QStringList &ValeursCles)
{
    const QStringList cles = Liste(ChampsCle);
    QString condition;
    if (cles.size() > 1) {
        QStringList groupes;
        for (const QString &ligne : ValeursCles) {
            // One line holds the values of a compound key, separated by SeparateurCles, in the
            // order of the key fields. A line that is too short yields an empty text for the
            // remaining fields, through value(i).
            const QStringList valeurs = ligne.split(SeparateurCles);
            QStringList conditions;
            for (int i = 0; i < cles.size(); ++i)
                conditions << u"%1=%2"_s.arg(
                    cles.at(i), ValeurChamp(QELDataSet->FieldByName(cles.at(i)), valeurs.value(i), true));
            groupes << u"("_s + conditions.join(u" AND "_s) + u")"_s;
        }
        condition = groupes.join(u" OR "_s);
    } else if (cles.size() == 1) {
        TField *f = QELDataSet->FieldByName(cles.first());
        QStringList litteraux;
        for (const QString &ligne : ValeursCles)
            litteraux << ValeurChamp(f, ligne, true);
        condition = u"%1 IN (%2)"_s.arg(cles.first(), litteraux.join(u','));
    }
    QString requete = u"%1 WHERE %2"_s.arg(RequeteSelect(QELDataSet, QString(), false), condition);
    AdapterRequeteGeneree(requete);
    return requete;
}

// Builds the insertion either from the dataset's current record, when `ValeurChamps` is invalid or
// null, or from an array of values.
QString TQELDAL::RequeteInsert(TQELDataSet *QELDataSet, const QVariant &ValeurChamps)
{
    QStringList noms, valeurs;
    const bool tableau = ValeurChamps.isValid() && !ValeurChamps.isNull();
    for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
        TField *f = QELDataSet->Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        // The automatic number is left out so that the engine assigns it, unless the dataset asks
        // for its own value to be written.
        if (f->FieldName() == QELDataSet->ChampAutoInc() && !QELDataSet->ChampAutoIncForce())
            continue;
        noms << NomChampMotReserve(f->FieldName());
        // The array is indexed by the field's position in the dataset, skipped fields included.
        // With ID (automatic), NOM and a calculated TOTAL, NOM is read at index 1 although it is
        // the first column written.
        valeurs << (tableau ? ValeurVariantSQL(f, Element(ValeurChamps, i), true)
                            : RecupererValeurChamp(f, true));
    }
    // The form of arg that takes several texts replaces all its markers in one pass. A value that
    // contains "%2" is therefore inserted as it is and is not taken for a marker.
    QString requete = u"iNSERT INTO %1 (%2) VALUES (%3)"_s.arg(NomTableMotReserve(QELDataSet->NomTable()),
                                                               noms.join(u','), valeurs.join(u','));
    AdapterRequeteGeneree(requete);
    return requete;
}

// Updates only the listed fields, with new values read from the array at each field's own index.
// The WHERE clause must find the row as it is still stored, hence the separate list of former key
// values.
QString TQELDAL::RequeteUpdate(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                               const QVariant &ValeurChamps, const QStringList &ChampsClePrimaireModifies)
{
    QStringList affectations;
    for (const QString &brut : ChampsModifies.split(u',', Qt::SkipEmptyParts)) {
        const QString nom = brut.trimmed();
        TField *f = QELDataSet->FieldByName(nom);
        // The automatic number and fields that are not table columns are dropped from the SET list
        // even when they are reported as modified.
        if (f->FieldName() == QELDataSet->ChampAutoInc() || f->FieldKind() != fkData)
            continue;
        affectations << NomChampMotReserve(nom) + u" = "_s +
                            ValeurVariantSQL(f, Element(ValeurChamps, f->Index()), true);
    }
    QString requete = u"uPDATE %1 SET %2 WHERE %3"_s.arg(
        NomTableMotReserve(QELDataSet->NomTable()), affectations.join(u','),
        ClauseWhereCleModifiee(QELDataSet, ChampsClePrimaireModifies, ValeurChamps));
    AdapterRequeteGeneree(requete);
    return requete;
}

QString TQELDAL::RequeteDelete(TQELDataSet *QELDataSet)
{
    QString requete = u"dELETE FROM %1 WHERE %2"_s.arg(NomTableMotReserve(QELDataSet->NomTable()),
                                                       ClauseWhereCle(QELDataSet));
    AdapterRequeteGeneree(requete);
    return requete;
}

// The key declared on the dataset wins; the database's structure is asked only when the dataset
// has none. The result can still be empty, and both WHERE builders then compare all the data
// fields.
QStringList TQELDAL::ChampsCleRequete(TQELDataSet *QELDataSet)
{
    QString cles = QELDataSet->ChampsClePrimaire();
    if (cles.isEmpty() && QELDataBaseReliee)
        cles = QELDataBaseReliee->ObtenirChampsClePrimaire(QELDataSet->NomTable());
    return Liste(cles);
}

// Identifies the row by the dataset's current values, as RequeteDelete needs. Without a key, all
// the data columns take part, so identical rows are matched together.
QString TQELDAL::ClauseWhereCle(TQELDataSet *QELDataSet)
{
    QStringList cles = ChampsCleRequete(QELDataSet);
    if (cles.isEmpty()) {
        for (int i = 0; i < QELDataSet->FieldCount(); ++i)
            if (QELDataSet->Fields(i)->FieldKind() == fkData)
                cles << QELDataSet->Fields(i)->FieldName();
    }
    QStringList conditions;
    for (const QString &nom : cles) {
        TField *f = QELDataSet->FieldByName(nom);
        // A text key compares as the engine reads it (EgaliteCle): the row read is the row written.
        if (EstTexte(f->DataType()) && !f->IsNull())
            conditions << EgaliteCle(f, nom, f->AsString());
        else
            conditions << u"%1 = %2"_s.arg(nom, RecupererValeurChamp(f, true));
    }
    return conditions.join(u" AND "_s);
}

// Identifies the row to update when its key may have changed. For each key field the former value
// is looked for first; a field without one has not changed, and its value is taken from the array.
QString TQELDAL::ClauseWhereCleModifiee(TQELDataSet *QELDataSet, const QStringList &ChampsClePrimaireModifies,
                                        const QVariant &ValeurChamps)
{
    const QStringList cles = ChampsCleRequete(QELDataSet);
    QStringList conditions;
    if (cles.isEmpty()) {
        for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
            TField *f = QELDataSet->Fields(i);
            if (f->FieldKind() == fkData)
                conditions << EgaliteCle(f, f->FieldName(), Element(ValeurChamps, i));
        }
        return conditions.join(u" AND "_s);
    }
    for (const QString &nom : cles) {
        TField *f = QELDataSet->FieldByName(nom);
        bool ancienne = false;
        QString valeur;
        for (const QString &ligne : ChampsClePrimaireModifies) {
            // A line has the form name=former value and is cut at its first equals sign, so the
            // value may contain others: "CODE=A=B" gives the name CODE and the value "A=B". Names
            // are compared without regard to case.
            const qsizetype egal = ligne.indexOf(u'=');
            if (egal >= 0 && ligne.left(egal).compare(nom, Qt::CaseInsensitive) == 0) {
                valeur = ligne.mid(egal + 1);
                ancienne = true;
                break;
            }
        }
        if (!ancienne) {
            QVariant element;
            try {
                element = Element(ValeurChamps, f->Index());
            } catch (const ERangeError &) {
                // When no array at all was passed for a query dataset, the range error is replaced
                // by a message naming the key field. In the other cases the original error goes
                // on.
                if (!ValeurChamps.isValid() && QELDataSet->ClassName() == u"TQELQuery"_s)
                    throw TQELDALException(QELDALMsg::Formater(64188, {nom}));
                throw;
            }
            if (!element.isValid() || element.isNull()) {
                // A null key value must not go through the text conversion below, where it would
                // lose the difference between null and an empty text.
                conditions << u"%1 = %2"_s.arg(nom, ValeurVariantSQL(f, element, true));
                continue;
            }
            valeur = QELVariant::ConvertirEnChaine(element);
            if (IsDateType(f->DataType()) && element.typeId() != QMetaType::QString)
                valeur = FieldConvert::DateTimeToText(element.toDouble(), f->DataType());
        }
        if (EstTexte(f->DataType()))
            conditions << EgaliteCle(f, nom, valeur);
        else
            conditions << u"%1 = %2"_s.arg(nom, ValeurChamp(f, valeur, true));
    }
    return conditions.join(u" AND "_s);
}

// --- Loading ---

void TQELDAL::AlimenterDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants)
{
    // The dataset's state is saved and neutralised before the filling: events, master link,
    // indexes and read-only mode. The former value of EnAlimentation is kept too, so a filling
    // started inside another does not end the outer one.
    auto evenements = QELDataSet->DesactiverEvenements();
    TDataSource *maitre = QELDataSet->MasterSource();
    QELDataSet->SetMasterSource(nullptr);
    const bool index = QELDataSet->EnableIndexes();
    QELDataSet->SetEnableIndexes(false);
    const bool lectureSeule = QELDataSet->ReadOnly();
    QELDataSet->SetReadOnly(false);
    const bool alimentation = QELDataSet->EnAlimentation;
    QELDataSet->EnAlimentation = true;
    // Puts the saved state back, on success and on failure alike. Events come last so that the
    // move to the first record triggers none. The saved events are moved out, so this must run
    // only once per filling.
    auto restaurer = [&] {
        QELDataSet->EnAlimentation = alimentation;
        QELDataSet->SetReadOnly(lectureSeule);
        QELDataSet->SetMasterSource(maitre);
        QELDataSet->SetEnableIndexes(index);
        if (QELDataSet->Active())
            QELDataSet->First();
        QELDataSet->RestaurerEvenements(std::move(evenements));
    };
    try {
        RemplirDataSet(QELDataSet, CreerChampsPersistants);
    } catch (...) {
        restaurer();
        throw;
    }
    restaurer();
}

// --- Sending ---

void TQELDAL::EnvoyerRequeteInsert(TQELDataSet *QELDataSet, const QVariant &ArrayValeurChamps)
{
    EnvoyerRequete(RequeteInsert(QELDataSet, ArrayValeurChamps));
}

void TQELDAL::EnvoyerRequeteUpdate(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                                   const QStringList &ChampsClePrimaireModifies,
                                   const QVariant &ArrayValeurChamps)
{
    // RequeteUpdate takes the values before the former keys, the reverse of the order used here.
    EnvoyerRequete(RequeteUpdate(QELDataSet, ChampsModifies, ArrayValeurChamps, ChampsClePrimaireModifies));
}

void TQELDAL::EnvoyerRequeteDelete(TQELDataSet *QELDataSet)
{
    EnvoyerRequete(RequeteDelete(QELDataSet));
}

// --- Text to field ---

void TQELDAL::AttribuerValeurChamp(TField *Field, const QString &Valeur)
{
    // The word "null", in capitals or not, clears the field whatever its type, text fields
    // included.
    if (Valeur.toUpper() == u"NULL"_s) {
        Field->Clear();
        return;
    }
    const bool vide = Valeur.trimmed().isEmpty();
    switch (Field->DataType()) {
    case ftString:
    case ftWideString: {
        QString texte = Valeur;
        auto *ds = dynamic_cast<TQELDataSet *>(Field->DataSet());
        const bool garder =
            ds && (ds->IgnorerTrimRight() || ds->IgnorerTrimRightSurChamp(Field->FieldName()));
        // Trailing spaces are removed, so "AB  " becomes "AB" and three spaces become an empty
        // text. They are kept for a field of size 1, for a value that is exactly one space, and
        // where the dataset asks to keep them.
        if (Field->Size() > 1 && Valeur != u" "_s && !garder) {
            while (!texte.isEmpty() && texte.back() == u' ')
                texte.chop(1);
        }
        Field->SetAsString(texte);
        break;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        bool ok = false;
        const int n = Valeur.trimmed().toInt(&ok);
        if (ok) {
            Field->SetAsInteger(n);
        } else {
            // Text that is not an integer is read as a boolean word: "true" or "vrai" gives 1, and
            // anything else, such as an empty text or "12.5", gives 0.
            const QString t = Valeur.toUpper();
            Field->SetAsInteger(t == u"TRUE"_s || t == u"VRAI"_s ? 1 : 0);
        }
        break;
    }
    case ftBoolean: {
        const QString t = Valeur.toUpper();
        // Only "0", "false" and "faux" count as false, in either case; "1" and "-1" both give
        // true.
        Field->SetAsBoolean(!(t == u"0"_s || t == u"FALSE"_s || t == u"FAUX"_s));
        break;
    }
    case ftFloat:
        // The point is turned into a comma before the conversion, so "12.5" is passed as "12,5".
        // An empty text gives zero, not null.
        Field->SetAsFloat(vide ? 0.0 : FieldConvert::TextToFloat(QString(Valeur).replace(u'.', u',')));
        break;
    case ftCurrency:
        Field->SetAsCurrency(
            vide ? Currency()
                 : Currency::FromDouble(FieldConvert::TextToFloat(QString(Valeur).replace(u'.', u','))));
        break;
    case ftBCD:
        Field->SetAsCurrency(vide ? Currency() : Currency::FromDouble(FieldConvert::TextToFloat(Valeur)));
        break;
    case ftDate:
    case ftDateTime:
        if (vide)
            Field->Clear();
        else
            Field->SetAsDateTime(FieldConvert::TextToDateTime(Valeur, Field->DataType()));
        break;
    case ftBlob:
        // One character gives one byte, the reverse of the Latin-1 reading done in
        // ValeurVariantSQL.
        Field->SetAsBytes(Valeur.toLatin1());
        break;
    case ftMemo:
    case ftWideMemo:
        // Memo text is stored whole, without the trimming of trailing spaces applied to short text
        // fields.
        Field->SetAsString(Valeur);
        break;
    case ftLargeint:
        Field->SetAsLargeInt(vide ? 0 : Conversions::StrToInt64(Valeur.trimmed()));
        break;
    default:
        // A type without a conversion is refused with the field's name, rather than leaving the
        // field silently unchanged.
        throw TQELDALException(QELDALMsg::Formater(64269, {Field->FieldName()}));
    }
}
