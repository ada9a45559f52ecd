// Schema files (".STRUCT"): the parse, then the queries and the memory tables built from the rows.
#include "FuzzSupport.h"

#include "dal/StructureBase.h"
#include "platform/dataset/DataSet.h"

using FuzzSupport::Essayer;

// Loads the bytes as a schema file into one structure object, then puts that object, with whatever
// the load left in it, through its lookups table by table and column by column, and last has it
// fill two datasets.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TStructureBase structure;
    Essayer([&] {
        structure.ChargerFichier(FuzzSupport::Fichier(data, size, QStringLiteral("DB_FUZZ.STRUCT")));
    });
    for (const QString &table : structure.Tables()) {
        Essayer([&] { structure.ObtenirChampAutoInc(table); });
        Essayer([&] { structure.ObtenirChampsClePrimaire(table); });
        Essayer([&] { structure.ExisteIndexUnique(table); });
        QStringList champs;
        for (const TLigneStructure &ligne : structure.LignesChamps(table))
            champs << ligne.Champ;
        // Passes all the column names of the table at once, repeated ones included, as the loop
        // above drops none.
        Essayer([&] { structure.ObtenirListeChampsIndex(table, champs); });
        for (const QString &champ : champs) {
            Essayer([&] { structure.ObtenirTypeChamp(table, champ); });
            Essayer([&] { structure.ChampClePrimaire(table, champ); });
        }
    }
    Essayer([&] {
        TDataSet champs, index;
        structure.RemplirTableStruct(champs);
        structure.RemplirTableIndex(index);
    });
    return 0;
}
