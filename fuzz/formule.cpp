// Formulas typed by users: the input is run as a script by the formula evaluator, once without
// handlers, once with handlers that resolve every name (one of them refusing some names), with and
// without the division-by-zero tolerance and the debug explanation.
#include "FuzzSupport.h"

#include "templates/Evaluateur.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int choix = FuzzSupport::Selecteur(data, size, 4);
    const QString formule = FuzzSupport::Texte(data, size);

    TEvaluateur simple;
    simple.SetFormule(formule);
    simple.SetIgnorerDivParZero(choix & 1);
    simple.Variables().append(QStringLiteral("A=2"));
    Essayer([&] { simple.Calculer(QString()); });

    TEvaluateur resolu;
    resolu.SetFormule(formule);
    resolu.SetDebug(choix & 2);
    resolu.SetSurErreurConversionEval([](TEvaluateur *, const QString &nom) -> double {
        if (nom.size() % 5 == 4)
            throw EZeroDivide(QStringLiteral("Montant nul"));
        return double(nom.size());
    });
    resolu.SetSurAffectationVariable([](const QString &, double &valeur) {
        valeur += 1;
        return true;
    });
    Essayer([&] { resolu.Calculer(QStringLiteral("RESULTAT")); });
    return 0;
}
