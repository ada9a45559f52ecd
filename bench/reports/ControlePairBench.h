#pragma once

// What every report benchmark checks once before it times anything: that its peer computes the
// figures the report prints. A fast peer that adds up something else proves nothing, so a benchmark
// whose peer differs stops with the first difference.
#include "bench/VerificationBench.h"
#include "platform/report/Rapport.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace ControlePairBench {

using namespace Qt::StringLiterals;

// An amount in cents, as a report prints it (two decimals).
inline qint64 Centimes(double Valeur)
{
    return std::llround(Valeur * 100);
}

// The text as a figure printed with decimals ("1 234,56", "-0,50", "0,3194", grouping by any space),
// in cents, or false when it is none (a date, a whole count, a caption). A rate or coefficient
// printed with more decimals is compared to the cent, as the peer's figures are. With Entiers, a
// whole number ("14", "1 200") is a figure too, for a report that prints its whole figures so.
inline bool LireMontant(const QString &Texte, qint64 &Cents, bool Entiers = false)
{
    static const QRegularExpression montant(u"^-?\\d+,\\d+$"_s);
    static const QRegularExpression entier(u"^-?\\d+$"_s);
    QString t;
    t.reserve(Texte.size());
    for (QChar c : Texte)
        if (!c.isSpace())
            t += c;
    if (!montant.match(t).hasMatch() && !(Entiers && entier.match(t).hasMatch()))
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    Cents = Centimes(v);
    return ok;
}

// Every figure the report's pages print, page after page in the order each page recorded its texts.
inline std::vector<qint64> MontantsImprimes(const TRapport &Rapport, bool Entiers = false)
{
    std::vector<qint64> m;
    for (int p = 0; p < Rapport.NbPages(); ++p)
        for (const TTexteRapport &t : Rapport.Page(p).Textes) {
            qint64 c = 0;
            if (LireMontant(t.Texte, c, Entiers))
                m.push_back(c);
        }
    return m;
}

inline QString Euros(qint64 Cents)
{
    return QString::number(double(Cents) / 100, 'f', 2);
}

// Empty when both sequences hold the same amounts in the same order; else the first difference.
inline QString ComparerSuites(const std::vector<qint64> &Rapport, const std::vector<qint64> &Pair)
{
    const std::size_t n = std::min(Rapport.size(), Pair.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Rapport[i] != Pair[i])
            return u"amount %1: the report prints %2, the peer %3"_s.arg(i + 1).arg(Euros(Rapport[i]),
                                                                                    Euros(Pair[i]));
    if (Rapport.size() != Pair.size())
        return u"the report prints %1 amounts, the peer %2"_s.arg(Rapport.size()).arg(Pair.size());
    return {};
}

// Empty when every amount of the peer is printed by the report, as many times (the report prints
// more: totals, rates, other columns); else the first amount the report lacks. Zeros are left out
// (reports leave most of them blank), and signs (a reduction is printed negative, summed positive).
inline QString ComparerInclus(const std::vector<qint64> &Rapport, const std::vector<qint64> &Pair)
{
    std::map<qint64, int> imprimes;
    for (qint64 m : Rapport)
        ++imprimes[std::abs(m)];
    std::map<qint64, int> attendus;
    for (qint64 m : Pair)
        if (m != 0)
            ++attendus[std::abs(m)];
    for (const auto &[m, n] : attendus)
        if (imprimes[m] < n)
            return u"the peer has %1 %2 times, the report prints it %3 times (%4 figures printed, %5 of "
                   "the peer)"_s.arg(Euros(m))
                       .arg(n)
                       .arg(imprimes[m])
                       .arg(Rapport.size())
                       .arg(Pair.size());
    return {};
}

// Runs Controle once per process and key (a report and its size): true to go on timing; false after
// the benchmark was stopped with the difference found, which bench/comparer.py then reports, or in the
// check mode once the check has passed.
template<class F>
bool Verifier(benchmark::State &State, const QString &Cle, F &&Controle)
{
    static std::map<QString, QString> faits;
    auto f = faits.find(Cle);
    if (f == faits.end())
        f = faits.emplace(Cle, Controle()).first;
    if (f->second.isEmpty())
        return VerificationBench::Mesurer(State);
    State.SkipWithError(
        (u"the peer's figures differ from the report's (%1): "_s.arg(Cle) + f->second).toStdString().c_str());
    return false;
}

} // namespace ControlePairBench
