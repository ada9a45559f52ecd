// The DSN identity import: the bytes as a ".dsn" file read into the six memory tables, on top of
// what the inputs before it left there (emptied when they grow large). Besides not crashing:
//  - a refused file leaves every table as it was: its rows, their order and every value;
//  - an accepted file removes no row.
#include "FuzzSupport.h"

#include "dsn/import/ImportFichierDSN.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Each table's rows, every value with its null mark.
QList<QStringList> Contenu(TImportFichierDSN &Import)
{
    QList<QStringList> tables;
    for (TDataSet *t : {Import.TableKbmENTREPRISE.get(), Import.TableKbmETABLISSEMENT.get(),
                        Import.TableKbmSALARIE.get(), Import.TableKbmACTIVITE.get(),
                        Import.TableKbmLIEU_TRAVAIL.get(), Import.TableKbmREMUNERATION.get()}) {
        QStringList lignes;
        for (int i = 1; i <= t->RecordCount(); ++i) {
            t->SetRecNo(i);
            QString ligne;
            for (int c = 0; c < t->FieldCount(); ++c)
                ligne += t->Fields(c)->IsNull() ? QStringLiteral("|-")
                                                : QStringLiteral("|=") + t->Fields(c)->AsString();
            lignes << ligne;
        }
        tables << lignes;
    }
    return tables;
}

[[noreturn]] void Echec(const char *Invariant)
{
    std::fprintf(stderr, "dsn_import: %s\n", Invariant);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TImportFichierDSN import;
    qsizetype lignes = 0;
    for (const QStringList &t : Contenu(import))
        lignes += t.size();
    if (lignes > 2000)
        import.Raz();
    const QString chemin = FuzzSupport::Fichier(data, size, QStringLiteral("fuzz.dsn"));
    const QList<QStringList> avant = Contenu(import);
    try {
        import.ImporterFichier(chemin, 0);
    } catch (const Exception &) {
        if (Contenu(import) != avant)
            Echec("a refused file changed the tables");
        return 0;
    }
    const QList<QStringList> apres = Contenu(import);
    for (qsizetype t = 0; t < avant.size(); ++t)
        if (apres.at(t).size() < avant.at(t).size())
            Echec("an accepted file removed rows");
    return 0;
}
