/*
 * Reads from the data service and loads its answers into datasets. A read waits for the queued
 * writes, posts an encrypted statement and keeps the answer's text in the shared JSON member;
 * ReponseJSON then parses that member, so it must be called before another read replaces it. The
 * loading step matches the answer's columns "C" to existing fields and appends one record for each
 * row of "V"; when fields must be created, the descriptions "P" are used first, with the same
 * renaming of duplicate names on both sides.
 */
#include "dal/engines/QELMoteurWebService.h"

#include "base/Conversions.h"
#include "base/CryptageAES.h"
#include "base/DateSerial.h"
#include "base/Encodage.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "base/Rounding.h"
#include "dal/Attente.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/StructureBase.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELMoteurWebServiceInterne.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace QELMoteurWebServiceInterne;

namespace {

// A result set maps at most this many columns.
constexpr int NbMaxColonnes = 1024;

} // namespace

// --- Reading ---

void TQELMoteurWebService::ExecuterSelect(const QString &Requete, const QString &Table, bool Ric)
{
    ConnecterSiBesoin();
    Tracer(u"ExecuterSelect"_s, Requete);
    // A read follows every queued write.
    AttendreFinEnvoi();
    // A table name list is no single table the service could cache by.
    const QString corps = u"{\"Ric\":%1,\"Rq\":%2,\"Tb\":%3,\"Db\":%4,\"Dbr\":%5}"_s.arg(
        Booleen(Ric), Chaine(E(Requete)), Chaine(Table.contains(u',') ? QString() : E(Table)),
        Chaine(NomBaseDeDonneesEncrypte), Booleen(FNomBaseRenomme));
    // The main window's activity panel reads "1" while the read runs, and is cleared however it ends.
    struct TActivite
    {
        // Decided once, when the object is built: a read made off the main thread never touches
        // the panel.
        const bool Montree = SurThreadPrincipal() && PanneauActivite() && ControleActivite();
        void Afficher(const QString &Texte) const
        {
            // The pair may have been withdrawn while a window ran during the read.
            if (!Montree || !PanneauActivite() || !ControleActivite())
                return;
            PanneauActivite()->SetText(Texte);
            ControleActivite()->Repaint();
        }
        TActivite() { Afficher(u"1"_s); }
        ~TActivite() { Afficher(QString()); }
    };
    {
        // The inner block destroys the activity object before the answer is traced, and also when
        // Poster throws. In that case JSON is not assigned and still holds the previous answer.
        const TActivite activite;
        JSON = Poster(u"Select"_s, true, corps);
    }
    Tracer(u"ExecuterSelect (retour serveur)"_s, JSON);
}

// Parses the last answer anew at each call. Text that is not JSON, or whose root is not an object,
// raises instead of passing for an empty result.
QJsonObject TQELMoteurWebService::ReponseJSON() const
{
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(JSON.toUtf8(), &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        throw TQELDALException(u"Réponse du serveur illisible : %1"_s.arg(erreur.errorString()));
    return document.object();
}

void TQELMoteurWebService::CreerChampsJSON(TQELDataSet *QELDataSet, const QJsonObject &Reponse)
{
    if (!QELDataBaseReliee)
        throw TQELDALException(QELDALMsg::Formater(64202, {QELDataSet->Name()}));
    for (const QJsonValue &valeur : Reponse.value(u"P"_s).toArray()) {
        const QJsonObject p = valeur.toObject();
        QString nom = p.value(u"Fn"_s).toString();
        const QString libelle = p.value(u"Dl"_s).toString();
        // A column described without a field name takes its label as its name.
        if (nom.isEmpty())
            nom = libelle;
        bool requis = p.value(u"Rq"_s).toBool();
        // The suffixes add up: with "CODE" and "CODE_1" taken, the next one becomes "CODE_1_2".
        // ChargerDonneesJSON rebuilds names in the same way, so both loops must change together. A
        // renamed duplicate is never required.
        for (int n = 1; QELDataSet->FindField(nom); ++n) {
            nom += u"_"_s + QString::number(n);
            requis = false;
        }
        // The size may arrive as a JSON string or as a number; both are brought to text, then to
        // an integer, with 0 for text that is no number.
        const QString taille = p.value(u"Sz"_s).isString() ? p.value(u"Sz"_s).toString()
                                                           : QString::number(p.value(u"Sz"_s).toInt());
        QELDataBaseReliee->CreerChamp(QELDataSet,
                                      TStructureBase::TypeDepuisMotCle(p.value(u"Dt"_s).toString()), libelle,
                                      nom, taille.toInt(), true, requis);
    }
    QELDataSet->SetChampsPersistantsExiste(false);
}

void TQELMoteurWebService::ChargerDonneesJSON(TDataSet *DataSet, const QJsonObject &Reponse)
{
    QStringList colonnes;
    for (const QJsonValue &c : Reponse.value(u"C"_s).toArray())
        colonnes << c.toString();
    // Without a column list, the names come from the field descriptions, in their order.
    if (colonnes.isEmpty()) {
        for (const QJsonValue &p : Reponse.value(u"P"_s).toArray())
            colonnes << p.toObject().value(u"Fn"_s).toString();
    }
    if (colonnes.size() > NbMaxColonnes)
        throw ERangeError(
            u"Le résultat compte %1 colonnes, plus que %2"_s.arg(colonnes.size()).arg(NbMaxColonnes));
    // A name met again matches the field its description created ("CODE", then "CODE_1", "CODE_1_2"),
    // so that a second column never overwrites the first one's field.
    std::vector<TField *> champs;
    QSet<QString> pris;
    for (const QString &c : colonnes) {
        QString nom = c;
        // Names are compared in upper case, so "Code" after "CODE" looks for the field "Code_1".
        for (int n = 1; pris.contains(nom.toUpper()); ++n)
            nom += u"_"_s + QString::number(n);
        pris.insert(nom.toUpper());
        TField *f = DataSet->FindField(nom);
        // A column with no matching data field keeps a null entry instead of being left out,
        // because the row's values are matched to this list by position.
        champs.push_back(f && f->FieldKind() == fkData ? f : nullptr);
    }
    // The dataset's own setting is saved here and put back on both ways out, after the last row
    // and in the outer catch.
    const bool valeursDefaut = DataSet->DefaultValues();
    DataSet->SetDefaultValues(false);
    try {
        for (const QJsonValue &ligne : Reponse.value(u"V"_s).toArray()) {
            const QJsonArray valeurs = ligne.toArray();
            DataSet->Append();
            // The shorter of the row and the column list sets the limit: surplus values are
            // ignored, and fields the row does not reach are not assigned.
            for (qsizetype i = 0; i < valeurs.size() && i < qsizetype(champs.size()); ++i) {
                TField *f = champs[size_t(i)];
                if (!f)
                    continue;
                const QJsonValue v = valeurs.at(i);
                try {
                    // JSON null clears the field. The literal text "NULL" is stored directly in a
                    // text field; other values pass through TexteValeur, which writes numbers with
                    // 17 significant digits so that a double keeps its exact value.
                    if (v.isNull() || v.isUndefined())
                        f->Clear();
                    else if (v.toString().compare(u"NULL"_s, Qt::CaseInsensitive) == 0 &&
                             (f->DataType() == ftString || f->DataType() == ftWideString ||
                              f->DataType() == ftMemo || f->DataType() == ftWideMemo))
                        f->SetAsString(v.toString()); // the text "NULL" is data; SQL NULL comes as null
                    else
                        AttribuerValeurChamp(f, TexteValeur(v));
                } catch (const Exception &e) {
                    // Cancelling drops the half-filled record before the error leaves. Rows posted
                    // earlier remain in the dataset.
                    DataSet->Cancel();
                    throw TQELDALException(u"Erreur de conversion pour le champ \"%1\"\r\n%2"_s.arg(
                        f->FieldName(), e.Message()));
                }
            }
            DataSet->Post();
        }
    } catch (...) {
        DataSet->SetDefaultValues(valeursDefaut);
        throw;
    }
    DataSet->SetDefaultValues(valeursDefaut);
}

void TQELMoteurWebService::RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants)
{
    const QJsonObject reponse = ReponseJSON();
    // Fields must be created before the dataset opens and before loading, since loading finds its
    // fields by name and skips columns that have none.
    if (CreerChampsPersistants)
        CreerChampsJSON(QELDataSet, reponse);
    if (!QELDataSet->Active())
        QELDataSet->Open();
    const TAlimentationDepuisBase alimentation(QELDataSet);
    ChargerDonneesJSON(QELDataSet, reponse);
}

bool TQELMoteurWebService::ChargerEnregistrement(TQELDataSet *QELDataSet, const QString &ChampsIndex,
                                                 const QVariantList &KeyValues)
{
    const QStringList champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList conditions;
    // Fields and values are paired by position, and pairing stops at the end of the shorter list.
    // Each pair gives one "field=value" condition, and all must hold together.
    for (int i = 0; i < champs.size() && i < KeyValues.size(); ++i) {
        const QString nom = champs.at(i).trimmed();
        TField *f = QELDataSet->FieldByName(nom);
        conditions << u"%1=%2"_s.arg(nom, ValeurVariantSQL(f, KeyValues.at(i), true));
    }
    QString texte =
        u"%1 WHERE %2"_s.arg(RequeteSelect(QELDataSet, QString(), false), conditions.join(u" AND "_s));
    // ExecuterSelect sends its text unchanged, so the generated statement is adapted to the
    // service's dialect here.
    AdapterRequeteGeneree(texte);
    ExecuterSelect(texte, QELDataSet->NomTable(true), false);
    const QJsonObject reponse = ReponseJSON();
    // No column or no row means the key was not found; the dataset is left untouched. The test for
    // several records also comes before anything is opened or appended.
    if (reponse.value(u"C"_s).toArray().isEmpty() || reponse.value(u"V"_s).toArray().isEmpty())
        return false;
    // A key that finds several records must not load them all as if it were one.
    if (reponse.value(u"V"_s).toArray().size() > 1)
        throw TQELDALException(QELDALMsg::Texte(64222));
    if (!QELDataSet->Active())
        QELDataSet->Open();
    const TAlimentationDepuisBase alimentation(QELDataSet);
    ChargerDonneesJSON(QELDataSet, reponse);
    return true;
}

void TQELMoteurWebService::OuvrirTable(TQELDataSet *QELDataSet)
{
    Tracer(u"OuvrirTable"_s);
    ExecuterSQL(QELDataSet, RequeteSelect(QELDataSet, QString(), false), false, false, false, false);
}

void TQELMoteurWebService::RenseignerTableDetail(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                                 const QVariant &ValeursCle)
{
    QString texte = RequeteSelectCle(QELDataSet, ChampsCle, ValeursCle);
    ExecuterSelect(texte, QELDataSet->NomTable(true), false);
    const QJsonObject reponse = ReponseJSON();
    // Loading goes through the ordinary Append and Post, so the read-only state is lifted for its
    // duration and restored even on an exception. It is changed only after the answer has been
    // read and parsed, so a failed read never alters it.
    const bool lectureSeule = QELDataSet->ReadOnly();
    QELDataSet->SetReadOnly(false);
    try {
        if (!QELDataSet->Active())
            QELDataSet->Open();
        const TAlimentationDepuisBase alimentation(QELDataSet);
        ChargerDonneesJSON(QELDataSet, reponse);
    } catch (...) {
        QELDataSet->SetReadOnly(lectureSeule);
        throw;
    }
    QELDataSet->SetReadOnly(lectureSeule);
}

// Builds a closed, empty dataset with the same data fields, and the caller owns it. Other kinds of
// field are skipped, so a field's index here can differ from its index in the source: with a
// calculated field at position 1, source field 2 becomes field 1.
TDataSet *TQELMoteurWebService::ObtenirDataSetReference(TQELDataSet *QELDataSet, const QString &)
{
    auto reference = std::make_unique<TDataSet>();
    for (int i = 0; i < QELDataSet->FieldCount(); ++i) {
        const TField *f = QELDataSet->Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        TField *copie = reference->AddField(CreateFieldOfType(f->DataType(), f->FieldName(), f->Size()));
        copie->SetRequired(f->Required());
        copie->SetVisible(f->Visible());
        copie->SetDisplayLabel(f->DisplayLabel());
    }
    return reference.release();
}

void TQELMoteurWebService::RecupererEnregistrements(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                                    const QString &ChampsClePrimaire,
                                                    const QStringList &ValeurClesPrimaires)
{
    // Closed before the read and reopened after it, so a failed read leaves the reference closed.
    // At most NbEnregLecture() keys, taken from the start of the list, go into the statement.
    DataSetReference->Close();
    const QString texte =
        RequeteSelectListeCles(QELDataSet, ChampsClePrimaire, ValeurClesPrimaires.mid(0, NbEnregLecture()));
    ExecuterSelect(texte, QELDataSet->NomTable(true), false);
    const QJsonObject reponse = ReponseJSON();
    DataSetReference->Open();
    ChargerDonneesJSON(DataSetReference, reponse);
    // Appending leaves the cursor on the last record, so it is moved back for the caller to read
    // from the start.
    DataSetReference->First();
}

QVariant TQELMoteurWebService::ObtenirValeurChamp(TQELDataSet *, TDataSet *DataSetReference, int,
                                                  int NoDataSetChamp)
{
    // Reads the reference's current record with the reference's own field index; the index in the
    // source dataset is not used.
    return DataSetReference->Fields(NoDataSetChamp)->Value();
}

int TQELMoteurWebService::NbEnregFindKey(TQELDataSet *Table)
{
    // A tenth of the record count, kept between 10 and 50: 245 records give 24.5, rounded to the
    // even 24; 60 give 6, raised to 10; 1000 give 100, lowered to 50. A null table gives 10.
    const int n = Table ? int(Rounding::HalfEven(Table->RecordCount() / 10.0)) : 0;
    if (n > 50)
        return 50;
    return n > 10 ? n : 10;
}

bool TQELMoteurWebService::BaseDeDonneesExiste(const QString &NomBase)
{
    ConnecterSiBesoin();
    const QString corps = u"{\"Db\":%1,\"Dbr\":%2}"_s.arg(Chaine(E(NomBase)), Booleen(FNomBaseRenomme));
    // The service answers "0" for a database that does not exist; any other reply counts as
    // present.
    return Poster(u"Existe"_s, true, corps).trimmed() != u"0"_s;
}

void TQELMoteurWebService::ObtenirListeTables(QStringList &Liste)
{
    Tracer(u"ObtenirListeTables"_s);
    ConnecterSiBesoin();
    Executer(u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '%1'"_s.arg(
                 NomBaseDeDonneesEncrypte),
             Liste);
}
