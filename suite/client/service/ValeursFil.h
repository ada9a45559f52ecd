#pragma once

#include "platform/dotnet/Composant.h"
#include "suite/client/service/FilService.h"

#include <functional>

// The bridge's values on the wire and back, on either side. Arrays of the bridge (System.String[],
// System.Int32[], System.Int64[]) and dates (System.DateTime) cross by value and are built again with
// the receiving side's own types; any other object crosses as its number, which each side maps with
// its own function.
namespace ValeursFil {

// The object's array or date by value, or none when it is another object.
std::optional<FilService::TValeurFil> ParValeur(TObjetNet &Objet);

FilService::TValeurFil VersFil(const TValeurNet &Valeur,
                               const std::function<FilService::TValeurFil(const TRefNet &)> &Objet);

TValeurNet DepuisFil(const FilService::TValeurFil &Valeur, const IRegistreNet &Registre,
                     const std::function<TValeurNet(const FilService::TObjetFil &)> &Objet);

// The messages of an exception and of the ones nested in it, one per line.
QString Messages(const std::exception &Erreur);

} // namespace ValeursFil

namespace FichiersFil {
struct TChemin;
// The text a path of a member's arguments is (the argument, or the record's property); empty when
// the argument or the record is null.
QString Chemin(std::span<TValeurNet> Arguments, const TChemin &Chemin, bool Nom = false);
} // namespace FichiersFil

namespace ValeursFil {} // namespace ValeursFil

// The requests of the wire: the first value of a request names its kind.
namespace RequeteFil {
// [Creer, type, signature, arguments...] -> the new object
inline constexpr qint32 Creer = 1;
// [Appeler, object, method, signature, arguments...] -> the result
inline constexpr qint32 Appeler = 2;
// [Lire, object, name, field?] -> the value
inline constexpr qint32 Lire = 3;
// [Ecrire, object, name, field?, value] -> nothing
inline constexpr qint32 Ecrire = 4;
// [Liberer, numbers...] -> nothing: the program no longer holds those objects
inline constexpr qint32 Liberer = 5;
// [Deposer, file name or deposit, bytes, first?] -> the deposit's path in the service: a file of the
// program the service reads (a document to file, an archive to restore), sent in pieces, the first
// naming the file, the next ones its deposit
inline constexpr qint32 Deposer = 6;
// [Retirer, path, position] -> the next piece (empty at the end) of a file the service wrote for the
// connection (an archive, a document's copy)
inline constexpr qint32 Retirer = 7;
// [Dossier] -> the connection's private folder in the service, where members write what the program
// then takes back
inline constexpr qint32 Dossier = 8;
// From the service, inside a call: [Question, ...] -> the program's answer, before the call's own
// answer (the manual filing's chooser, a window of the program)
inline constexpr qint32 Question = 9;
} // namespace RequeteFil

// The members whose arguments or result are files: the program's files travel over the wire, so that
// the service never opens a path the program names and the program never needs the service's files.
namespace FichiersFil {

// The largest piece of a file in one message.
inline constexpr qint32 Morceau = 4 * 1024 * 1024;

enum TSens {
    Entree,        // a file of the program the member reads
    DossierSortie, // a folder of the program the member writes a file into
    Resultat,      // the member's text result is a file it wrote
};

struct TChemin
{
    TChemin(TSens S, int A = -1, QString P = {}, int AN = -1, QString PN = {})
        : Sens(S)
        , Argument(A)
        , Propriete(std::move(P))
        , ArgumentNom(AN)
        , ProprieteNom(std::move(PN))
    {}
    TSens Sens;
    int Argument;         // the argument that holds the path, or the record that does
    QString Propriete;    // the record's property, when the path is in a record
    int ArgumentNom;      // DossierSortie: the argument naming the file written, or
    QString ProprieteNom; // the record's property that does
};

inline QList<TChemin> Chemins(const QString &Methode)
{
    static const QHash<QString, QList<TChemin>> chemins{
        {QStringLiteral("ajouteDocumentAuto"), {{Entree, 0, QStringLiteral("Fichier")}}},
        {QStringLiteral("ajouteDocumentCrypteAuto"), {{Entree, 0, QStringLiteral("Fichier")}}},
        {QStringLiteral("ajouteDocumentSemiAuto"), {{Entree, 0, QStringLiteral("Fichier")}}},
        {QStringLiteral("ajouteDocumentManuel"), {{Entree, 0, QStringLiteral("Fichier")}}},
        {QStringLiteral("SauverModeleDossier"), {{Entree, 1}}},
        {QStringLiteral("SauverModeleContrat"), {{Entree, 1}}},
        {QStringLiteral("SauverModeleCabinet"), {{Entree, 2}}},
        {QStringLiteral("Restaure"), {{Entree, 0, QStringLiteral("fichier")}}},
        {QStringLiteral("RestaureEnsemble"),
         {{Entree, 0, QStringLiteral("fichier")}, {Entree, 1, QStringLiteral("fichier")}}},
        {QStringLiteral("Sauvegarde"),
         {{DossierSortie, 0, QStringLiteral("repertoire"), -1, QStringLiteral("fichier")}}},
        {QStringLiteral("RecupererFichierStructDalBasePaie"), {{DossierSortie, 0, {}, 1}}},
        {QStringLiteral("getDocument"), {{Resultat}}},
        {QStringLiteral("getDocumentCrypte"), {{Resultat}}},
    };
    return chemins.value(Methode);
}

} // namespace FichiersFil

namespace RequeteFil {} // namespace RequeteFil
