// Access files handed over by other installations: the input is written as a file and read through
// libmdb as the Access engine reads it (catalogue, columns, every row of every table).
#include "FuzzSupport.h"

#include "dal/engines/JetFichier.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString chemin = FuzzSupport::Fichier(data, size, QStringLiteral("fuzz.mdb"));
    Essayer([&] {
        TJetFichier fichier(chemin);
        fichier.MotDePasseAccepte(QStringLiteral("secret"));
        for (const QString &table : fichier.Tables()) {
            Essayer([&] { fichier.Colonnes(table); });
            Essayer([&] { fichier.LireLignes(table, [](const QVariantList &) {}); });
        }
    });
    return 0;
}
