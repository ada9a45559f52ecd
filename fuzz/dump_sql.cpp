// The check of the SQL dumps a restore runs, on any text. Invariants: the verdict does not depend on
// how the text is cut into pieces; a client command added after a statement is always refused; the
// same text read from a gzip file gets the same verdict.
#include "FuzzSupport.h"

#include "base/QELZip.h"
#include "suite/client/ControleDump.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray texte = FuzzSupport::Octets(data, size);
    const QStringList bases{QStringLiteral("paie_autre"), QStringLiteral("mysql")};
    TControleDump entier(bases);
    entier.Ajouter(texte);
    const QString verdict = entier.Terminer();

    TControleDump morceaux(bases);
    for (qsizetype i = 0; i < texte.size(); i += 7)
        morceaux.Ajouter(texte.mid(i, 7));
    if (morceaux.Terminer().isEmpty() != verdict.isEmpty())
        std::abort();

    if (verdict.isEmpty()) {
        TControleDump commande(bases);
        commande.Ajouter(texte + "\n;\n\\! id\n");
        if (commande.Terminer().isEmpty() && !texte.contains('\'') && !texte.contains('"') &&
            !texte.contains('`') && !texte.contains("/*") && !texte.contains('#') && !texte.contains("--"))
            std::abort();
    }

    const QString brut = FuzzSupport::Fichier(data, size, QStringLiteral("dump.sql"));
    const QString gz = brut + QStringLiteral(".gz");
    try {
        QELZip::CompresserFichierGZIP(brut, gz);
        if (TControleDump::ControlerFichier(gz, bases).isEmpty() != verdict.isEmpty())
            std::abort();
    } catch (const Exception &) {
    }
    return 0;
}
