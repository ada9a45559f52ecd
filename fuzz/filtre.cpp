// Dataset filter expressions, parsed and evaluated over records with a field of each kind (null
// values included).
#include "FuzzSupport.h"

#include "platform/dataset/DataSet.h"

#include <memory>

using FuzzSupport::Essayer;

namespace {

// Builds five records with one field per type, each field named after its type in upper case; the
// literals given to FieldByName must match those names. The set has to be open before records are
// appended.
std::unique_ptr<TDataSet> CreerDonnees()
{
    auto donnees = std::make_unique<TDataSet>();
    donnees->SetName(QStringLiteral("Fuzz"));
    for (TFieldType type : {ftString, ftSmallint, ftInteger, ftWord, ftLargeint, ftBoolean, ftFloat,
                            ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftMemo})
        donnees->AddField(
            CreateFieldOfType(type, FieldTypeName(type).toUpper(), IsStringType(type) ? 20 : 0));
    donnees->Open();
    const char *textes[] = {"Martin", "o'neil", "", "Zola*", "12"};
    for (int i = 0; i < 5; ++i) {
        donnees->Append();
        // The record at index 2 is posted with no value assigned, so filters also meet a record of
        // nulls.
        if (i != 2) {
            donnees->FieldByName(QStringLiteral("STRING"))->SetAsString(QString::fromLatin1(textes[i]));
            donnees->FieldByName(QStringLiteral("SMALLINT"))->SetAsInteger(i * 1000 - 2000);
            donnees->FieldByName(QStringLiteral("INTEGER"))->SetAsInteger(i * 100000);
            // Reaches 64000 at index 4, which no longer fits a signed 16-bit integer but does fit
            // an unsigned one.
            donnees->FieldByName(QStringLiteral("WORD"))->SetAsInteger(i * 16000);
            // The index is widened before the shift, since shifting a 32-bit int by 40 is
            // undefined; index 4 gives 4398046511104.
            donnees->FieldByName(QStringLiteral("LARGEINT"))->SetAsLargeInt(qint64(i) << 40);
            donnees->FieldByName(QStringLiteral("BOOLEAN"))->SetAsBoolean(i % 2 == 0);
            donnees->FieldByName(QStringLiteral("FLOAT"))->SetAsFloat(i * 1.25 - 3);
            donnees->FieldByName(QStringLiteral("CURRENCY"))->SetAsFloat(i * 1234.5678);
            donnees->FieldByName(QStringLiteral("BCD"))->SetAsFloat(-i * 0.01);
            donnees->FieldByName(QStringLiteral("DATE"))->SetAsDateTime(45000 + i * 400);
            donnees->FieldByName(QStringLiteral("TIME"))->SetAsDateTime(i * 0.2);
            donnees->FieldByName(QStringLiteral("DATETIME"))->SetAsDateTime(45000.5 + i);
            // Taken from the other end of the array, so the two text fields differ: index 0 holds
            // "Martin" in STRING and "12" in MEMO.
            donnees->FieldByName(QStringLiteral("MEMO"))->SetAsString(QString::fromLatin1(textes[4 - i]));
        }
        donnees->Post();
    }
    return donnees;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once and kept for later inputs, which change only the filter and the current position,
    // not the records.
    static const std::unique_ptr<TDataSet> donnees = CreerDonnees();
    const bool options = FuzzSupport::Selecteur(data, size, 2) == 1;
    // The previous input may have left its filter on; it is turned off before the options change,
    // so the old expression is not applied under the new ones.
    donnees->SetFiltered(false);
    donnees->SetFilterOptions(options ? TFilterOptions{foCaseInsensitive, foNoPartialCompare}
                                      : TFilterOptions{});
    // If the expression is refused by an exception, the remaining steps are skipped and the filter
    // stays off.
    Essayer([&] {
        donnees->SetFilter(FuzzSupport::Texte(data, size));
        donnees->SetFiltered(true);
        donnees->RecordCount();
        for (donnees->First(); !donnees->Eof(); donnees->Next())
            donnees->RecNo();
    });
    return 0;
}
