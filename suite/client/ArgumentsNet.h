#pragma once

#include "platform/dotnet/Composant.h"

#include <QList>

// Reading the arguments the program passes to the component's members.
namespace ArgumentsNet {

// The elements of an array argument of the bridge (none for a null array).
template<TGenreNet G>
auto Tableau(std::span<TValeurNet> Arguments, size_t Index, const QString &Membre)
{
    QList<decltype(AttendreNet<G>(TValeurNet(), Membre))> elements;
    const TRefNet tableau = AttendreNet<gnObject>(Arguments[Index], Membre);
    if (!tableau)
        return elements;
    const qint32 n = AttendreNet<gnInt32>(
        tableau->Type().Proprietes.value(QStringLiteral("Length")).Lire(*tableau), Membre);
    const TMethodeNet lire = tableau->Type().Methodes.value(QStringLiteral("Get")).front();
    for (qint32 i = 0; i < n; ++i) {
        TValeurNet position = i;
        elements << AttendreNet<G>(lire.Appel(*tableau, std::span<TValeurNet>(&position, 1)), Membre);
    }
    return elements;
}

} // namespace ArgumentsNet
