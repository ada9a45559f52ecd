#pragma once

#include "bridge/client/wrappers/VeyClientBaseQELPaie.h"

// The front end's payroll-service wrapper: the sign-in data given at creation; it signs in on first use.
class TVeyClientQELPaie : public NET::QELVeyClientCOM::TVeyClientBaseQELPaie
{
public:
    // Refused: the wrapper needs its sign-in data. Raises EQELException.
    TVeyClientQELPaie();
    TVeyClientQELPaie(const QString &Util, const QString &Pass, const QString &AdrServeurSQL,
                      const QString &NomBaseVey);

    bool AffecterFichierTraces(const QString &, bool) override { return true; }

    QString CodeUtil() const override { return FCodeUtilCourant; }
    QString PassUtil() const override { return FPassUtilCourant; }
    QString AdrServeurSQL() const override { return FAdrServeurSQL; }
    QString NomBaseVey() const override { return FNomBaseVey; }
    QString AdrDosCourant() const override { return FAdrDosCourant; }
    void SetAdrDosCourant(const QString &Valeur) { FAdrDosCourant = Valeur; }

private:
    QString FCodeUtilCourant;
    QString FPassUtilCourant;
    QString FAdrServeurSQL;
    QString FNomBaseVey;
    QString FAdrDosCourant;
};
