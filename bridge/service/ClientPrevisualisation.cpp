/*
 * Forwards each filing request to the callback given at construction, and falls back to a neutral
 * answer when that callback is empty.
 */
#include "bridge/service/ClientPrevisualisation.h"

TClientPrevisualisation::TClientPrevisualisation(TStocker Stocker, TArboGedId ArboGedId, TAutoriser Autoriser)
    : FStocker(std::move(Stocker))
    , FArboGedId(std::move(ArboGedId))
    , FAutoriser(std::move(Autoriser))
{}

TClientPrevisualisation::~TClientPrevisualisation() = default;

QString TClientPrevisualisation::Stocker(const QString &ArboGedId, const QString &Fichier,
                                         const QString &NomDocument, bool Certifie,
                                         const QString &Criteres) const
{
    // With no callback the result is a null string and no error, so callers must test it.
    return FStocker ? FStocker(ArboGedId, Fichier, NomDocument, Certifie, Criteres) : QString();
}

QString TClientPrevisualisation::ArboGedId(int TypeEdition, bool Automatique) const
{
    return FArboGedId ? FArboGedId(TypeEdition, Automatique) : QString();
}

void TClientPrevisualisation::Autoriser(bool &Automatique, bool &Manuel) const
{
    // Both are cleared first: without a callback, neither filing is authorised, whatever the
    // caller passed in.
    Automatique = false;
    Manuel = false;
    if (FAutoriser)
        FAutoriser(Automatique, Manuel);
}
