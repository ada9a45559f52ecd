// Formulas typed by users: the input is run as a script by the formula evaluator, once without
// handlers, once with handlers that resolve every name (one of them refusing some names), with and
// without the division-by-zero tolerance and the debug explanation. Then the input's lines become
// the formulas of calculated fields A to D that may refer to each other and to a data value X: every
// computation ends, each field holds a number or a failure marker, and a field found in a cycle while
// computing is in one that the designer's check finds too.
#include "FuzzSupport.h"

#include "base/Conversions.h"
#include "platform/formule/Evaluateur.h"
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"

#include <array>

using namespace Qt::StringLiterals;
using FuzzSupport::Echec;
using FuzzSupport::Essayer;

namespace {

void Verifier(const std::array<TCCalcul, 4> &Calculs)
{
    bool cycleTrouve = false;
    for (const TCCalcul &c : Calculs)
        cycleTrouve = cycleTrouve || !CycleDeCalcul(c, c.Formule).isEmpty();
    for (const TCCalcul &c : Calculs) {
        const QString &v = c.Valeur;
        if (v == u"#CYCLE"_s) {
            if (!cycleTrouve)
                Echec(u"%1 = %2 marked as a cycle that the check does not find"_s.arg(c.Code, c.Formule));
            continue;
        }
        if (v.isEmpty() || v == u"#DPZ"_s || v == u"#CALCUL"_s)
            continue;
        try {
            Conversions::StrToFloat(v);
        } catch (const Exception &) {
            Echec(u"%1 holds \"%2\", neither a number nor a marker"_s.arg(c.Code, v));
        }
    }
}

void ChampsLies(const uint8_t *data, size_t size)
{
    const QStringList lignes = FuzzSupport::Lignes(data, size);
    TCBande bande;
    TCDyna x;
    x.SetCode(u"X"_s);
    x.SetEnChaine(u"2"_s);
    bande.ComposantsEnfants().Ajoute(&x);
    std::array<TCCalcul, 4> calculs;
    for (int i = 0; i < 4; ++i) {
        calculs[i].SetCode(QString(QChar(u'A' + i)));
        calculs[i].Formule = lignes.value(i).left(512).toUpper();
        bande.ComposantsEnfants().Ajoute(&calculs[i]);
        calculs[i].SetBandeMere(&bande);
    }
    for (TCCalcul &c : calculs)
        Essayer([&] { c.Calculer(false); });
    Verifier(calculs);
    for (TCCalcul &c : calculs)
        Essayer([&] { c.Calculer(true); });
    Verifier(calculs);
    // The fields live on this stack: the band forgets them before it goes.
    bande.ComposantsEnfants().ToutEffacer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ChampsLies(data, size);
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
