/*
 * Shows payroll report files in the program's preview, then deletes them from disk. A single
 * report goes through the same path as a list: queue the existing files, run the preview, empty
 * the queue, remove the files. The preview is built from the registered factory at a service's
 * first display and reused afterwards, so the factory must be set before then. With a client, its
 * document-store callbacks go along with the show.
 */
#include "bridge/service/ServiceQelPaie.h"

#include "base/Exception.h"
#include "base/QELChemin.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TServiceQelPaieAbstrait::TServiceQelPaieAbstrait(TClientPrevisualisation *ClientPrevisualisation)
    : FClientPrevisualisation(ClientPrevisualisation)
{}

// The preview belongs to the report display, which frees it with the service; the client is the
// caller's.
TServiceQelPaieAbstrait::~TServiceQelPaieAbstrait() = default;

// Returns the exception for the caller to throw; a template "Bulletin %d" with Id 42 gives
// "Bulletin 42".
Exception TServiceQelPaieAbstrait::NonTrouve(const char16_t *Modele, qint64 Id)
{
    return Exception(QString::fromUtf16(Modele).replace(u"%d"_s, QString::number(Id)));
}

Exception TServiceQelPaieAbstrait::NonTrouve(const char16_t *Modele, const QString &Code)
{
    return Exception(QString::fromUtf16(Modele).replace(u"%s"_s, Code));
}

namespace {

TFabriquePrevisualisationEditions &Fabrique()
{
    // Built on first call, so registration works even during static initialisation; it starts
    // empty, which AfficherEditions tests.
    static TFabriquePrevisualisationEditions fabrique;
    return fabrique;
}

} // namespace

void DefinirFabriquePrevisualisationEditions(TFabriquePrevisualisationEditions Valeur)
{
    Fabrique() = std::move(Valeur);
}

void TServiceQelPaieAbstrait::AfficherEdition(const QString &Libelle, const QString &NomFichier,
                                              const QString &Criteres, int TypeEdition)
{
    AfficherEditions({TParamEdition::Create(Libelle, NomFichier, Criteres, TypeEdition)}, false);
}

void TServiceQelPaieAbstrait::AfficherEditions(const QList<TParamEdition> &Editions, bool EclaterDansGed)
{
    if (!FComPrevisualisation) {
        if (!Fabrique())
            throw Exception(u"Aucune prévisualisation des éditions n'est disponible."_s);
        FComPrevisualisation = Fabrique()();
    }
    IPrevisualisationEditions &apercu = *FComPrevisualisation;
    // The preview outlives each display, so reports left from an earlier one must go first.
    apercu.ViderListeEtats();
    apercu.SetRepTemporaire(QELChemin::GetCheminTemp());
    apercu.SetCleRegistre(u"Software\\QelGroupe\\Global\\Fenetres\\ChoixEtats"_s);
    for (const TParamEdition &e : Editions)
        if (QFileInfo::exists(e.Fichier))
            apercu.AjouterEtat(e.Nom, e.Fichier, e.Criteres, e.Type);
    if (FClientPrevisualisation) {
        // The callbacks capture this pointer rather than the service; the client must outlive
        // their use.
        TClientPrevisualisation *client = FClientPrevisualisation;
        apercu.Executer(
            true, EclaterDansGed,
            [client](const QString &A, const QString &F, const QString &N, bool C, const QString &Cr) {
                return client->Stocker(A, F, N, C, Cr);
            },
            [client](int T, bool Auto) { return client->ArboGedId(T, Auto); },
            [client](bool &Auto, bool &Manuel) { client->Autoriser(Auto, Manuel); });
    } else {
        apercu.Executer(true);
    }
    apercu.ViderListeEtats();
    for (const TParamEdition &e : Editions) {
        // A file listed twice is already gone the second time; without this test its removal would
        // fail and throw.
        if (!QFileInfo::exists(e.Fichier))
            continue;
        QFile fichier(e.Fichier);
        // Throwing here leaves the later files in the list on disk.
        if (!fichier.remove())
            throw EInOutError(fichier.errorString());
    }
}
