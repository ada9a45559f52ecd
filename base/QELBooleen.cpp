#include "base/QELBooleen.h"

#include "base/QELException.h"

using namespace Qt::StringLiterals;

namespace QELBooleen {

QString ConvertirEnChaine(bool valeur)
{
    return valeur ? u"True"_s : u"False"_s;
}

bool ObtenirDepuisChaine(const QString &chaineBool)
{
    const QString texte = chaineBool.trimmed().toUpper();
    if (texte == u"TRUE" || texte == u"VRAI" || texte == u"1")
        return true;
    if (texte == u"FALSE" || texte == u"FAUX" || texte == u"0")
        return false;
    throw EQELException::CreateFmt(u"QELBooleen.ObtenirDepuisChaine()"_s,
                                   u"La valeur %s ne peut être interprétée en valeur booléenne"_s,
                                   {chaineBool});
}

} // namespace QELBooleen
