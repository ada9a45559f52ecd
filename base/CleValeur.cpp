/*
 * Finds, replaces and reads "key=value" lines by scanning the list from the top at each call. Keys
 * are compared in IndexCle alone, so the other methods agree on which line a key means.
 */
#include "base/CleValeur.h"

#include "base/Exception.h"
#include "base/UtilsGeneraux.h"

using namespace Qt::StringLiterals;

qsizetype TCleValeur::IndexCle(const QString &Cle) const
{
    // A line without "=" is a key as a whole, and the first match wins if a key is repeated.
    for (qsizetype i = 0; i < size(); ++i) {
        const QString &ligne = at(i);
        const qsizetype egal = ligne.indexOf(u'=');
        const QString cle = egal < 0 ? ligne : ligne.left(egal);
        if (cle.compare(Cle, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TCleValeur::Ajouter(const QString &Cle, const QString &Valeur)
{
    // Replacing a value therefore moves its key to the end of the list.
    Supprimer(Cle);
    append(Cle + u'=' + Valeur);
}

void TCleValeur::Ajouter(const QString &Cle, Currency Valeur)
{
    Ajouter(Cle, Valeur.ToString());
}

void TCleValeur::Supprimer(const QString &Cle)
{
    const qsizetype index = IndexCle(Cle);
    if (index >= 0)
        removeAt(index);
}

QString TCleValeur::ValeurCle(const QString &Cle) const
{
    const qsizetype index = IndexCle(Cle);
    if (index < 0)
        return QString();
    const QString &ligne = at(index);
    // Only the first "=" separates: "a=b=c" gives "b=c".
    const qsizetype egal = ligne.indexOf(u'=');
    return egal < 0 ? QString() : ligne.mid(egal + 1);
}

Currency TCleValeur::ValeurCleCurrency(const QString &Cle) const
{
    const QString valeur = ValeurCle(Cle);
    if (valeur.trimmed().isEmpty() || !EstVideOuNumerique(valeur))
        return Currency();
    try {
        return Currency::FromString(valeur);
    } catch (const EConvertError &) {
        // A text with two decimal separators passes the numeric test but is no amount.
        return Currency();
    }
}
