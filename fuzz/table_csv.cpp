// The CSV form of a memory table (a line of names, a line of "Type:Size", then quoted values),
// read back into a dataset and written out again.
#include "FuzzSupport.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/UtilsMemTable.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Essayer([&] {
        const std::unique_ptr<TDataSet> table =
            ChargerMemTableCSV(FuzzSupport::Fichier(data, size, QStringLiteral("table.csv")));
        for (table->First(); !table->Eof(); table->Next())
            for (int i = 0; i < table->FieldCount(); ++i)
                table->Fields(i)->AsString();
        SauverMemTableCSV(table.get(), FuzzSupport::Dossier() + QStringLiteral("/copie.csv"));
    });
    return 0;
}
