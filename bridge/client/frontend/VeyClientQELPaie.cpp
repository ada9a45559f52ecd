/*
 * The four-argument constructor only stores the sign-in data that the class's accessors return;
 * the default one always throws EQELException, so no wrapper exists without that data.
 */
#include "bridge/client/frontend/VeyClientQELPaie.h"

#include "base/QELException.h"

using namespace Qt::StringLiterals;

TVeyClientQELPaie::TVeyClientQELPaie()
{
    throw EQELException(u"TVeyClientQELPaie.Create()"_s,
                        u"Ce constructeur ne peut être utilisé avec cette classe"_s, 0);
}

TVeyClientQELPaie::TVeyClientQELPaie(const QString &Util, const QString &Pass, const QString &AdrServeurSQL,
                                     const QString &NomBaseVey)
    : FCodeUtilCourant(Util)
    , FPassUtilCourant(Pass)
    , FAdrServeurSQL(AdrServeurSQL)
    , FNomBaseVey(NomBaseVey)
{}
