// The parameter string built from the command line: each input line is one argument; every name
// found is then looked up, read, replaced and removed.
#include "FuzzSupport.h"

#include "base/QELParametre.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList arguments = FuzzSupport::Lignes(data, size);
    Essayer([&] { QELParametre::Initialiser(arguments); });
    for (const QString &argument : arguments) {
        const QString nom = argument.section(QLatin1Char('='), 0, 0);
        Essayer([&] { QELParametre::Existe(nom); });
        Essayer([&] { QELParametre::Lire(nom); });
        Essayer([&] { QELParametre::Lire(nom, QLatin1Char(':'), QLatin1Char(';')); });
        Essayer([&] { QELParametre::AjouterOuRemplacer(nom, argument); });
        Essayer([&] { QELParametre::Remplacer(nom, QStringLiteral("a b")); });
        Essayer([&] { QELParametre::Supprimer(nom); });
    }
    Essayer([&] { QELParametre::Ajouter(arguments, arguments); });
    QELParametre::ToutSupprimer();
    return 0;
}
