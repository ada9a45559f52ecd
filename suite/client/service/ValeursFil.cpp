/*
 * Converts component values to wire values and back, and extracts file paths from a call's
 * arguments. On the way out, VersFil offers each object to ParValeur first and hands the caller's
 * function only what that declines; on the way in, DepuisFil rebuilds arrays and dates through the
 * receiving registry. Objects are reached through their type's tables of properties, methods and
 * constructors, so no concrete class is needed here. No state is kept between calls.
 */
#include "suite/client/service/ValeursFil.h"

#include "base/Exception.h"

using namespace Qt::StringLiterals;
using namespace FilService;

namespace ValeursFil {

namespace {

// A property that exists but has no getter is refused like an unknown one. FichiersFil::Chemin
// below also reads records through this.
TValeurNet LireMembre(TObjetNet &Objet, const QString &Nom)
{
    const auto propriete = Objet.Type().Proprietes.constFind(Nom);
    if (propriete == Objet.Type().Proprietes.cend() || !propriete->Lire)
        throw EFil(u"%1 n'a pas de propriété %2"_s.arg(Objet.Type().Nom, Nom).toStdString());
    return propriete->Lire(Objet);
}

// T and G must describe the same element type, since what AttendreNet<G> gives is appended to a
// QList<T>.
template<typename T, TGenreNet G>
QList<T> Elements(TObjetNet &Tableau)
{
    const qint32 n = AttendreNet<gnInt32>(LireMembre(Tableau, u"Length"_s), Tableau.Type().Nom);
    // The first overload is taken, so the array type must declare a Get; front() on an empty list
    // is undefined.
    const TMethodeNet lire = Tableau.Type().Methodes.value(u"Get"_s).front();
    QList<T> elements;
    elements.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        // The call gets a writable span, so it receives a copy and the loop counter stays out of
        // its reach.
        TValeurNet position = i;
        elements << AttendreNet<G>(lire.Appel(Tableau, std::span<TValeurNet>(&position, 1)),
                                   Tableau.Type().Nom);
    }
    return elements;
}

// Creates the array at its final length, then fills it by position: {"a", "b"} calls the
// constructor with 2, then Set(0, "a") and Set(1, "b"). An empty list gives an array of length 0,
// not a null.
template<typename T>
TValeurNet Tableau(const IRegistreNet &Registre, const QString &Type, const QList<T> &Elements)
{
    const TTypeNet *type = Registre.Type(Type);
    if (!type)
        throw EFil(u"Type %1 inconnu de ce côté du service"_s.arg(Type).toStdString());
    TValeurNet longueur = qint32(Elements.size());
    TRefNet tableau = type->Constructeurs.value(NumeroSignature({u"System.Int32"_s}))
                          .Creer(std::span<TValeurNet>(&longueur, 1));
    const TMethodeNet ecrire = type->Methodes.value(u"Set"_s).front();
    for (qsizetype i = 0; i < Elements.size(); ++i) {
        TValeurNet arguments[] = {qint32(i), Elements.at(i)};
        ecrire.Appel(*tableau, arguments);
    }
    return tableau;
}

// Appends the outer message first, then recurses inward.
void AjouterMessages(const std::exception &Erreur, QStringList &Lignes)
{
    const auto *notre = dynamic_cast<const Exception *>(&Erreur);
    Lignes << (notre ? notre->Message() : QString::fromUtf8(Erreur.what()));
    try {
        // Does nothing when no exception is nested, which ends the recursion; a nested one not
        // derived from std::exception adds no line.
        std::rethrow_if_nested(Erreur);
    } catch (const std::exception &imbriquee) {
        AjouterMessages(imbriquee, Lignes);
    } catch (...) {
    }
}

} // namespace

std::optional<TValeurFil> ParValeur(TObjetNet &Objet)
{
    const QString &nom = Objet.Type().Nom;
    if (nom == u"System.String[]"_s)
        return Elements<QString, gnString>(Objet);
    if (nom == u"System.Int32[]"_s)
        return Elements<qint32, gnInt32>(Objet);
    if (nom == u"System.Int64[]"_s)
        return Elements<qint64, gnInt64>(Objet);
    // Only the calendar day crosses: 15 March 2024 at 14:30 becomes {2024, 3, 15}, and the time is
    // dropped.
    if (nom == u"System.DateTime"_s)
        return TDateFil{AttendreNet<gnInt32>(LireMembre(Objet, u"Year"_s), nom),
                        AttendreNet<gnInt32>(LireMembre(Objet, u"Month"_s), nom),
                        AttendreNet<gnInt32>(LireMembre(Objet, u"Day"_s), nom)};
    return std::nullopt;
}

TValeurFil VersFil(const TValeurNet &Valeur, const std::function<TValeurFil(const TRefNet &)> &Objet)
{
    return std::visit(
        [&Objet](const auto &V) -> TValeurFil {
            using T = std::decay_t<decltype(V)>;
            if constexpr (std::is_same_v<T, TRefNet>) {
                // A null reference has no type to inspect, so it is settled before ParValeur
                // dereferences it.
                if (!V)
                    return std::monostate();
                if (std::optional<TValeurFil> valeur = ParValeur(*V))
                    return *valeur;
                return Objet(V);
            } else {
                return V;
            }
        },
        Valeur);
}

TValeurNet DepuisFil(const TValeurFil &Valeur, const IRegistreNet &Registre,
                     const std::function<TValeurNet(const TObjetFil &)> &Objet)
{
    return std::visit(
        [&](const auto &V) -> TValeurNet {
            using T = std::decay_t<decltype(V)>;
            if constexpr (std::is_same_v<T, TObjetFil>) {
                return Objet(V);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                return Tableau(Registre, u"System.String[]"_s, V);
            } else if constexpr (std::is_same_v<T, QList<qint32>>) {
                return Tableau(Registre, u"System.Int32[]"_s, V);
            } else if constexpr (std::is_same_v<T, QList<qint64>>) {
                return Tableau(Registre, u"System.Int64[]"_s, V);
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                // Bytes carry pieces of files in requests and have no counterpart among component
                // values.
                throw EFil("des octets ne sont pas une valeur du composant");
            } else if constexpr (std::is_same_v<T, TDateFil>) {
                const TTypeNet *type = Registre.Type(u"System.DateTime"_s);
                if (!type)
                    throw EFil("Type System.DateTime inconnu de ce côté du service");
                // The three parts share one type, so only their order tells year, month and day
                // apart to the constructor.
                TValeurNet partie[] = {V.Annee, V.Mois, V.Jour};
                return type->Constructeurs
                    .value(NumeroSignature({u"System.Int32"_s, u"System.Int32"_s, u"System.Int32"_s}))
                    .Creer(partie);
            } else {
                // Instantiated for each remaining alternative: one that TValeurNet cannot be built
                // from fails to compile here.
                return V;
            }
        },
        Valeur);
}

QString Messages(const std::exception &Erreur)
{
    QStringList lignes;
    AjouterMessages(Erreur, lignes);
    return lignes.join(u'\n');
}

} // namespace ValeursFil

namespace FichiersFil {

QString Chemin(std::span<TValeurNet> Arguments, const TChemin &C, bool Nom)
{
    // With Nom set, the name comes from its own argument if there is one, otherwise from the
    // record in Argument. "Sauvegarde" (0, "repertoire", -1, "fichier") reads "fichier" of
    // argument 0; "RecupererFichierStructDalBasePaie" (0, {}, 1) reads argument 1 itself.
    const int argument = Nom && C.ArgumentNom >= 0 ? C.ArgumentNom : C.Argument;
    const QString &propriete = Nom ? C.ProprieteNom : C.Propriete;
    // A Resultat entry keeps Argument at -1 and so yields an empty text; the sign is tested before
    // the cast to size_t.
    if (argument < 0 || size_t(argument) >= Arguments.size())
        return {};
    const TValeurNet &valeur = Arguments[size_t(argument)];
    if (Nom ? C.ArgumentNom >= 0 : propriete.isEmpty())
        return AttendreNet<gnString>(valeur, QStringLiteral("chemin"));
    const TRefNet objet = AttendreNet<gnObject>(valeur, QStringLiteral("chemin"));
    if (!objet)
        return {};
    return AttendreNet<gnString>(ValeursFil::LireMembre(*objet, propriete), propriete);
}

} // namespace FichiersFil
