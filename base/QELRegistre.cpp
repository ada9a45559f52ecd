/*
 * Reads or writes a single value through a TRegistryKey that lives for one call. Lire turns every
 * failure into an empty text, while Ecrire raises.
 */
#include "base/QELRegistre.h"

#include "base/Registre.h"

using namespace Qt::StringLiterals;

namespace QELRegistre {

QString Lire(TRootKey CleGlobale, const QString &CleLocale, const QString &Entree)
{
    TRegistryKey cle;
    // Opened with false, unlike in Ecrire, where a missing key is to be created.
    if (!cle.Ouvrir(CleGlobale, CleLocale, false))
        return QString();
    const TRegValue *valeur = cle.Valeur(Entree);
    if (valeur == nullptr)
        return QString();
    switch (valeur->Type) {
    case rdString:
        return valeur->Texte;
    case rdInteger:
        return QString::number(valeur->Entier);
    // A binary value has no text form here and reads like a missing one.
    case rdBinary:
        break;
    }
    return QString();
}

void Ecrire(TRootKey CleGlobale, const QString &CleLocale, const QString &Entree, const QString &Valeur)
{
    TRegistryKey cle;
    if (!cle.Ouvrir(CleGlobale, CleLocale, true) || !cle.EcrireChaine(Entree, Valeur))
        throw EGestionRegistre(u"Imposible d'ouvrir le registre \"%1\" !"_s.arg(CleLocale));
}

} // namespace QELRegistre
