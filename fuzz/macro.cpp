// Macro files: the load, then a play of their lines that runs what concerns no control and no
// outside program (report lines, timers, sections skipped, commands read), the way the forms do.
#include "FuzzSupport.h"

#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installe = [] {
        LecteurMacro::DefinirAttente([](int) {});
        LecteurMacro::DefinirImpressionCompteRendu([](const QString &, const QStringList &) {});
        return true;
    }();
    (void)installe;
    Essayer(
        [&] { LecteurMacro::ChargerMacro(FuzzSupport::Fichier(data, size, QStringLiteral("fuzz.mac"))); });
    // Every step consumes at least one line; the bound only guards against a player that would not.
    for (int pas = 0; EtatMacro::MacroEnCours() && pas < 100000; ++pas) {
        const QString ligne = EtatMacro::LigneMacroEnCours();
        QString mot, reste, texte;
        EtatMacro::DecouperLigne(ligne, mot, reste);
        if (ligne.startsWith(QLatin1Char('#'))) {
            LecteurMacro::SauterSectionMacro();
        } else if (mot == QLatin1String("DEBUT") || mot == QLatin1String("FIN") ||
                   mot == QLatin1String("MESSAGE") || mot == QLatin1String("TIMER") ||
                   mot == QLatin1String("FINCR")) {
            EtatMacro::ConsommerLigneMacro();
            Essayer([&] { LecteurMacro::ExecuterInstruction(mot, reste); });
        } else if (!LecteurMacro::LireCommandeMacro(mot, texte)) {
            EtatMacro::ConsommerLigneMacro();
        }
    }
    EtatMacro::LibererLignesMacro();
    EtatMacro::ViderCompteRendu();
    return 0;
}
