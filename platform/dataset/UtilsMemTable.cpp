/*
 * Copies datasets into row lists, looks keys up on a temporary index, and saves tables to a quoted
 * text file and reads them back. The writer and the reader share one format: a record of names, a
 * record of "type:size" entries, then the data, where an unquoted empty field means null.
 * LireEnregistrement parses the three kinds of record alike, moving a position through the whole
 * text held in memory. Field values cross as text, so loading needs the number and date formats
 * that were in force at saving.
 */
#include "platform/dataset/UtilsMemTable.h"

#include "base/QELLog.h"
#include "platform/dataset/Field.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Works on a copy, since replace changes the string in place. The text a"b becomes "a""b", which
// LireEnregistrement turns back into a"b.
QString Citer(const QString &valeur)
{
    return u'"' + QString(valeur).replace(u'"', u"\"\""_s) + u'"';
}

// One record of the file: its fields (a null for an empty unquoted one). Quoted fields may hold
// separators, doubled quotes and line breaks. False at the end of the text.
bool LireEnregistrement(const QString &texte, qsizetype &position, QList<std::optional<QString>> &champs)
{
    champs.clear();
    // Tested before a field is read, so the line break ending the last record does not produce an
    // extra one. An empty line before the end is still a record of one null field, which is how a
    // null in a one-column table is stored.
    if (position >= texte.size())
        return false;
    for (;;) {
        std::optional<QString> champ;
        if (position < texte.size() && texte.at(position) == u'"') {
            QString valeur;
            ++position;
            for (;;) {
                if (position >= texte.size())
                    throw EConvertError(u"Guillemet non fermé dans le fichier"_s);
                // The position is already past the character here, so the next test looks one
                // ahead: a second quote stands for a literal one, anything else means the field
                // has closed.
                const QChar c = texte.at(position++);
                if (c != u'"') {
                    valeur += c;
                } else if (position < texte.size() && texte.at(position) == u'"') {
                    valeur += u'"';
                    ++position;
                } else {
                    break;
                }
            }
            champ = valeur;
        } else {
            const qsizetype debut = position;
            while (position < texte.size() && texte.at(position) != u';' && texte.at(position) != u'\r' &&
                   texte.at(position) != u'\n')
                ++position;
            // Only an empty field may lack quotes. This keeps null (nothing between separators)
            // distinct from an empty text, written as "".
            if (position > debut)
                throw EConvertError(u"Valeur sans guillemets dans le fichier"_s);
        }
        champs.append(champ);
        // After a separator the loop always reads another field, so a record ending in ";" has a
        // final null field.
        if (position < texte.size() && texte.at(position) == u';') {
            ++position;
            continue;
        }
        // Accepts CR LF, a lone LF or a lone CR as the end of a record.
        if (position < texte.size() && texte.at(position) == u'\r')
            ++position;
        if (position < texte.size() && texte.at(position) == u'\n')
            ++position;
        return true;
    }
}

// Inverse of FieldTypeName by trying each enum value in turn. It relies on the types lying between
// ftUnknown and ftBlob; one added after ftBlob would not be found.
TFieldType TypeSelonNom(const QString &nom)
{
    for (int t = ftUnknown + 1; t <= ftBlob; ++t) {
        if (FieldTypeName(TFieldType(t)) == nom)
            return TFieldType(t);
    }
    throw EConvertError(u"Type de champ inconnu : %1"_s.arg(nom));
}

} // namespace

// Rows are added after those already in Liste, and the dataset is left at its end: its position is
// not restored.
void TransfererDataSetMem(TDataSet *DataSet, TListeEnregistrement &Liste)
{
    QElapsedTimer chrono;
    chrono.start();
    DataSet->First();
    while (!DataSet->Eof()) {
        QStringList &ligne = Liste.LElements(Liste.Ajouter());
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            ligne << DataSet->Fields(i)->AsString();
        DataSet->Next();
    }
    if (QELLog::EstActive()) {
        const qint64 ms = chrono.elapsed();
        // 12345 ms is traced as "12 s 0345 ms", the milliseconds being padded to four digits.
        QELLog::Ecrire(
            u"TransfererDataSetMem (tps chargement)"_s,
            u"%1 s %2 ms"_s.arg(ms / 1000, 2, 10, QLatin1Char('0')).arg(ms % 1000, 4, 10, QLatin1Char('0')));
    }
}

bool ChercherCleIndex(TDataSet *Table, const QString &NomIndex, const QVariantList &Cles)
{
    // The field names are kept only when no index name is set, and restaurer puts back whichever
    // of the two was in use.
    const QString ancienIndex = Table->IndexName();
    const QString anciensChamps = ancienIndex.isEmpty() ? Table->IndexFieldNames() : QString();
    const auto restaurer = [&] {
        if (!ancienIndex.isEmpty())
            Table->SetIndexName(ancienIndex);
        else
            Table->SetIndexFieldNames(anciensChamps);
    };
    try {
        Table->SetIndexName(NomIndex);
        const bool trouve = Table->FindKey(Cles);
        restaurer();
        return trouve;
    } catch (...) {
        restaurer();
        throw;
    }
}

void SauverMemTableCSV(TDataSet *Table, const QString &Fichier)
{
    QStringList noms;
    QStringList types;
    for (int i = 0; i < Table->FieldCount(); ++i) {
        const TField *champ = Table->Fields(i);
        noms << Citer(champ->FieldName());
        types << Citer(u"%1:%2"_s.arg(FieldTypeName(champ->DataType())).arg(champ->Size()));
    }
    QString texte = noms.join(u';') + u"\r\n"_s + types.join(u';') + u"\r\n"_s;
    // The scan moves the current record, so the position is noted first and restored afterwards if
    // it is still valid. Controls stay disabled meanwhile so that they do not follow the scan.
    const TBookmark position = Table->GetBookmark();
    Table->DisableControls();
    Table->First();
    while (!Table->Eof()) {
        QStringList valeurs;
        for (int i = 0; i < Table->FieldCount(); ++i) {
            const TField *champ = Table->Fields(i);
            valeurs << (champ->IsNull() ? QString() : Citer(champ->AsString()));
        }
        texte += valeurs.join(u';') + u"\r\n"_s;
        Table->Next();
    }
    if (position != 0 && Table->BookmarkValid(position))
        Table->GotoBookmark(position);
    Table->EnableControls();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile sortie(Fichier);
    const QByteArray octets = texte.toUtf8();
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(octets) != octets.size() || !sortie.commit())
        throw EFCreateError(u"Impossible de créer le fichier %1 : %2"_s.arg(Fichier, sortie.errorString()));
}

std::unique_ptr<TDataSet> ChargerMemTableCSV(const QString &Fichier)
{
    QFile entree(Fichier);
    if (!entree.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Impossible d'ouvrir le fichier %1 : %2"_s.arg(Fichier, entree.errorString()));
    const QString texte = QString::fromUtf8(entree.readAll());
    qsizetype position = 0;
    QList<std::optional<QString>> noms;
    QList<std::optional<QString>> types;
    // The order of the calls matters: each one advances the position, so names are read first,
    // then types.
    if (!LireEnregistrement(texte, position, noms) || !LireEnregistrement(texte, position, types) ||
        noms.size() != types.size())
        throw EConvertError(u"Le fichier %1 ne décrit pas de table"_s.arg(Fichier));
    auto table = std::make_unique<TDataSet>();
    for (qsizetype i = 0; i < noms.size(); ++i) {
        const QString type = types.at(i).value_or(QString());
        // "String:30" splits into "String" and size 30. Without a colon, the whole text is taken
        // as the type name and the size becomes 0.
        const qsizetype deuxPoints = type.lastIndexOf(u':');
        table->FieldDefs().Add(noms.at(i).value_or(QString()), TypeSelonNom(type.left(deuxPoints)),
                               type.mid(deuxPoints + 1).toInt());
    }
    table->Open();
    // Saved auto-increment values come back as they were.
    table->SetIgnoreAutoIncPopulation(true);
    QList<std::optional<QString>> valeurs;
    while (LireEnregistrement(texte, position, valeurs)) {
        // A record of the wrong length raises, and the partly filled table is freed with its
        // unique_ptr.
        if (valeurs.size() != noms.size())
            throw EConvertError(u"Le fichier %1 a une ligne de %2 valeurs pour %3 champs"_s.arg(Fichier)
                                    .arg(valeurs.size())
                                    .arg(noms.size()));
        table->Append();
        for (qsizetype i = 0; i < valeurs.size(); ++i) {
            // Nulls are skipped, leaving the field as Append set it, while an empty quoted text is
            // assigned.
            if (valeurs.at(i))
                table->Fields(int(i))->SetAsString(*valeurs.at(i));
        }
        table->Post();
    }
    // Turned off once loading is done, so that records appended later get their numbers from the
    // table again.
    table->SetIgnoreAutoIncPopulation(false);
    table->First();
    return table;
}
