/*
 * Registers three array types and a date type, giving each its constructor and members as lambdas.
 * Declarer is the entry point: it obtains each type description from the registry, then fills it
 * in. When a member is called, its lambda unpacks the arguments with AttendreNet and casts the
 * TObjetNet to the C++ class behind it. That cast is unchecked, so a description must only be
 * linked to objects of its own class.
 */
#pragma once

#include "platform/dotnet/Composant.h"

#include <QDate>

// The component objects of the system the bridge provides to every assembly: arrays of texts, of 32
// and of 64-bit integers, and dates. The component's service declares the same ones in its own
// registry, so that an assembly finds them wherever it runs.
namespace TypesSysteme {

template<typename T>
class TTableauNet : public TObjetNet
{
public:
    // Longueur must not be negative, since the cast to size_t would turn it into a huge size; the
    // registered constructor tests this first. Elements start value-initialised, so integers are
    // 0.
    TTableauNet(const TTypeNet &Type, qint32 Longueur)
        : TObjetNet(Type)
        , Elements(size_t(Longueur))
    {}
    T &Element(qint32 Index)
    {
        // With a length of 3, indexes 0 to 2 pass while -1 and 3 throw; an empty array refuses
        // every index.
        if (Index < 0 || size_t(Index) >= Elements.size())
            throw std::out_of_range(
                QStringLiteral("L'index %1 est en dehors des limites du tableau (longueur %2)")
                    .arg(Index)
                    .arg(Elements.size())
                    .toStdString());
        return Elements[size_t(Index)];
    }
    std::vector<T> Elements;
};

class TDateNet : public TObjetNet
{
public:
    TDateNet(const TTypeNet &Type, QDate Date)
        : TObjetNet(Type)
        , Date(Date)
    {}
    bool Equals(const TObjetNet *Autre) const override
    {
        // The cast yields null for a null pointer or an object of another class, so both compare
        // as unequal.
        const auto *date = dynamic_cast<const TDateNet *>(Autre);
        return date && date->Date == Date;
    }
    QString ToString() const override { return Date.toString(QStringLiteral("dd/MM/yyyy")); }
    QDate Date;
};

// T is what the array stores and G the kind Set unpacks into it; TypeElement must name that same
// type, as it forms part of Set's parameter list.
template<typename T, TGenreNet G>
inline void DeclarerTableau(TTypeNet &Type, const QString &TypeElement)
{
    // Type is captured by reference, so the description must stay at the same address as long as
    // arrays can be created.
    Type.Constructeur({QStringLiteral("System.Int32")}, [&Type](std::span<TValeurNet> Arguments) -> TRefNet {
        const qint32 longueur = AttendreNet<gnInt32>(Arguments[0], Type.Nom);
        if (longueur < 0)
            throw std::invalid_argument(
                QStringLiteral("Longueur de tableau négative : %1").arg(longueur).toStdString());
        return std::make_shared<TTableauNet<T>>(Type, longueur);
    });
    Type.Propriete(QStringLiteral("Length"), [](TObjetNet &Objet) -> TValeurNet {
        return qint32(static_cast<TTableauNet<T> &>(Objet).Elements.size());
    });
    Type.Methode(QStringLiteral("Get"), {QStringLiteral("System.Int32")},
                 [](TObjetNet &Objet, std::span<TValeurNet> Arguments) {
                     auto &tableau = static_cast<TTableauNet<T> &>(Objet);
                     return TValeurNet(
                         tableau.Element(AttendreNet<gnInt32>(Arguments[0], QStringLiteral("Get"))));
                 });
    Type.Methode(QStringLiteral("Set"), {QStringLiteral("System.Int32"), TypeElement},
                 [](TObjetNet &Objet, std::span<TValeurNet> Arguments) {
                     auto &tableau = static_cast<TTableauNet<T> &>(Objet);
                     // The index is checked before the value is unpacked, so a bad index is
                     // reported first.
                     T &element = tableau.Element(AttendreNet<gnInt32>(Arguments[0], QStringLiteral("Set")));
                     element = AttendreNet<G>(Arguments[1], QStringLiteral("Set"));
                     return TValeurNet();
                 });
}

inline void Declarer(IRegistreNet &Registre)
{
    DeclarerTableau<QString, gnString>(Registre.DeclarerType(QStringLiteral("System.String[]")),
                                       QStringLiteral("System.String"));
    DeclarerTableau<qint32, gnInt32>(Registre.DeclarerType(QStringLiteral("System.Int32[]")),
                                     QStringLiteral("System.Int32"));
    DeclarerTableau<qint64, gnInt64>(Registre.DeclarerType(QStringLiteral("System.Int64[]")),
                                     QStringLiteral("System.Int64"));
    TTypeNet &date = Registre.DeclarerType(QStringLiteral("System.DateTime"));
    date.Constructeur(
        {QStringLiteral("System.Int32"), QStringLiteral("System.Int32"), QStringLiteral("System.Int32")},
        [&date](std::span<TValeurNet> Arguments) -> TRefNet {
            const QDate jour(AttendreNet<gnInt32>(Arguments[0], date.Nom),
                             AttendreNet<gnInt32>(Arguments[1], date.Nom),
                             AttendreNet<gnInt32>(Arguments[2], date.Nom));
            // QDate accepts impossible values such as 2023, 2, 30 without throwing and only marks
            // itself invalid.
            if (!jour.isValid())
                throw std::invalid_argument("Date invalide");
            return std::make_shared<TDateNet>(date, jour);
        });
    // The exact pointer type selects the QDate overloads that take no calendar.
    auto partie = [](int (QDate::*Partie)() const) {
        return [Partie](TObjetNet &Objet) -> TValeurNet {
            return qint32((static_cast<TDateNet &>(Objet).Date.*Partie)());
        };
    };
    date.Propriete(QStringLiteral("Year"), partie(&QDate::year));
    date.Propriete(QStringLiteral("Month"), partie(&QDate::month));
    date.Propriete(QStringLiteral("Day"), partie(&QDate::day));
}

} // namespace TypesSysteme
