/*
 * Checks the helpers that work on a whole in-memory dataset: copying it to a record list,
 * searching it by a named index, and saving it to CSV and reading it back. The CSV carries the
 * column types and sizes as well as the rows, so the table read back can be compared with its
 * source field by field.
 */
#include "platform/dataset/UtilsMemTable.h"
#include "platform/dataset/Field.h"
#include "tests/platform/dataset/DataSetFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

TEST(UtilsMemTable, TransferToRecordList)
{
    TPeople p;
    p.Add(u"B"_s, u"Bernard"_s, 12.5);
    p.Add(u"A"_s, u"Alice"_s);
    TListeEnregistrement liste;
    TransfererDataSetMem(&p.Data, liste);
    ASSERT_EQ(liste.Count(), 2);
    // The code stands at index 1 and the name at index 2, the column searched below. That search
    // returns the row's position from 0, so 1 means the second record.
    EXPECT_EQ(liste.LElements(0).mid(0, 4), (QStringList{u"1"_s, u"B"_s, u"Bernard"_s, u"12,5"_s}));
    EXPECT_EQ(liste.LElements(1).value(1), u"A"_s);
    EXPECT_EQ(ChercherEnregistrement(liste, 2, u"Alice"_s, false, false), 1);
}

TEST(UtilsMemTable, KeySearchPutsThePreviousIndexBack)
{
    TPeople p;
    for (const QString &code : Codes("C A B"))
        p.Add(code, u"Nom "_s + code);
    p.Data.AddIndex(u"ParCode"_s, u"CODE"_s);
    p.Data.SetIndexFieldNames(u"NAME"_s);
    // The search needs ParCode while the table is ordered by NAME. The NAME order must be back
    // after a hit, a miss and an unknown index alike.
    EXPECT_TRUE(ChercherCleIndex(&p.Data, u"ParCode"_s, {u"B"_s}));
    EXPECT_EQ(p.Code(), u"B"_s);
    EXPECT_FALSE(ChercherCleIndex(&p.Data, u"ParCode"_s, {u"Z"_s}));
    EXPECT_EQ(p.Data.IndexFieldNames(), u"NAME"_s);
    EXPECT_THROW(ChercherCleIndex(&p.Data, u"Absent"_s, {u"B"_s}), EDatabaseError);
    EXPECT_EQ(p.Data.IndexFieldNames(), u"NAME"_s);
}

TEST(UtilsMemTable, CsvRoundTrip)
{
    TPeople p;
    // The semicolon, the quotes and the line break are all characters that CSV itself uses, so
    // they survive only if quoted and doubled correctly.
    p.Add(u"X;1"_s, u"dit \"oui\"\r\nsur deux lignes"_s, 1234.56);
    p.Add(u"Y"_s, QString(), -3);
    p.Data.First();
    p.Data.Edit();
    p.Data.FieldByName(u"BORN"_s)->SetAsString(u"14/07/1989"_s);
    p.Data.Post();
    const QString fichier = TestSupport::ProcessFolder() + u"/table.csv"_s;
    SauverMemTableCSV(&p.Data, fichier);

    const std::unique_ptr<TDataSet> relue = ChargerMemTableCSV(fichier);
    ASSERT_EQ(relue->FieldCount(), p.Data.FieldCount());
    for (int i = 0; i < p.Data.FieldCount(); ++i) {
        EXPECT_EQ(relue->Fields(i)->FieldName(), p.Data.Fields(i)->FieldName());
        EXPECT_EQ(relue->Fields(i)->DataType(), p.Data.Fields(i)->DataType());
        EXPECT_EQ(relue->Fields(i)->Size(), p.Data.Fields(i)->Size());
    }
    ASSERT_EQ(relue->RecordCount(), 2);
    // Both tables must start on their first row, because the loop moves them in step but tests the
    // end of the reread one alone.
    p.Data.First();
    for (relue->First(); !relue->Eof(); relue->Next(), p.Data.Next()) {
        for (int i = 0; i < p.Data.FieldCount(); ++i) {
            EXPECT_EQ(relue->Fields(i)->AsString(), p.Data.Fields(i)->AsString()) << i;
            EXPECT_EQ(relue->Fields(i)->IsNull(), p.Data.Fields(i)->IsNull()) << i;
        }
    }

    QFile abime(TestSupport::ProcessFolder() + u"/abime.csv"_s);
    ASSERT_TRUE(abime.open(QIODevice::WriteOnly));
    // The second line gives each column's type and size, and Inconnu is not a known type.
    abime.write("\"A\";\"B\"\r\n\"String:10\";\"Inconnu:0\"\r\n");
    abime.close();
    EXPECT_THROW(ChargerMemTableCSV(abime.fileName()), EConvertError);
    EXPECT_THROW(ChargerMemTableCSV(fichier + u".absent"_s), EFOpenError);
}
