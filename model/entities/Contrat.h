#pragma once

#include "model/base/EntiteQelPaie.h"
#include "model/entities/ProprietesPartagees.h"

// clang-format off
#define QEL_PROPRIETES_TContrat(P)  \
    QEL_PROPRIETES_CONTRAT_DEBUT(P) \
    P(Date, DateDerniereModif)      \
    QEL_PROPRIETES_CONTRAT_SUITE(P)
// clang-format on

// An employment contract of an employee in an establishment: dates, nature and working time,
// statuses and schemes, the data of its end, and the particular data of the civil service, the
// electricity and gas industries, entertainment and seafaring. MoisDsnDerElemsDeclFctu is a month
// held as a full date. SoldeCongesAcqNonPris has no value when it was not given.
class TContrat : public TEntiteQelPaie
{
    QEL_ENTITE(TContrat, TEntiteQelPaie)

public:
    // "Contrat du DD/MM/YYYY", then " au DD/MM/YYYY" when DateFin is set.
    QString LibAffichage() const override;
};
