#pragma once

// The demo's payroll accounting, shared with the accounting link's tests: the journals, the account
// length and the mapping of every item the demo payslips carry an amount on, so that the accounting
// transfer gives what a payroll gives. The salary entry debits the gross (item 2000) to the staff costs
// and credits it to the staff account; each contribution's employee part moves from the staff account to
// its body (social security, items 2100 to 2561, to the URSSAF; the others to the other social bodies),
// which leaves the net pay on the staff account; the employer part is the contribution entry, the general
// reduction (2561, negative) coming off the social-security charges. The net pay transfers (item 0) clear
// the staff account against the bank. The net pay item itself (9950) is not mapped: it is what the other
// lines leave on the staff account, and mapping it again would count it twice; the pay lines (in the
// gross), totals, counters and the reduction's data are no movement either.
#include "dal/engines/MariaDBConnexion.h"

#include <QString>
#include <QStringList>

namespace DemoCompta {

using namespace Qt::StringLiterals;

// The demo payslips' contribution items (employee part LB_R_MT_3, employer part LB_R_MT_6): to the
// URSSAF, then to the other social bodies.
inline constexpr int CotisationsUrssaf[] = {2100, 2200, 2561};
inline constexpr int Cotisations[] = {3110, 4600, 4850, 4915};

inline void Preparer(TMariaDBConnexion &Paie)
{
    Paie.Executer(u"REPLACE INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('OD_JOURNAL', 'OD'), "
                  "('VIR_JOURNAL', 'BQ'), ('COMPTA_LONGUEUR_COMPTE', '6')"_s);
    QStringList rubriques{u"0"_s, u"2000"_s, u"9950"_s};
    QStringList lignes{
        u"(2000, 3, 'D', '641000', 'Rémunérations du personnel')"_s,
        u"(2000, 3, 'C', '421000', 'Personnel - rémunérations dues')"_s,
        u"(0, 1, 'D', '421000', 'Personnel - rémunérations dues')"_s,
        u"(0, 1, 'C', '512000', 'Banque')"_s,
    };
    const auto cotisation = [&](int Rubrique, const QString &Organisme) {
        rubriques << QString::number(Rubrique);
        lignes << u"(%1, 3, 'D', '421000', 'Personnel - rémunérations dues')"_s.arg(Rubrique)
               << u"(%1, 3, 'C', %2)"_s.arg(Rubrique).arg(Organisme)
               << u"(%1, 6, 'D', '645000', 'Charges de sécurité sociale et de prévoyance')"_s.arg(Rubrique)
               << u"(%1, 6, 'C', %2)"_s.arg(Rubrique).arg(Organisme);
    };
    for (const int r : CotisationsUrssaf)
        cotisation(r, u"'431000', 'Sécurité sociale'"_s);
    for (const int r : Cotisations)
        cotisation(r, u"'437000', 'Autres organismes sociaux'"_s);
    Paie.Executer(u"DELETE FROM COMPTA_RUBRIQUE WHERE RUB_ID IN (%1)"_s.arg(rubriques.join(u", "_s)));
    Paie.Executer(
        u"INSERT INTO COMPTA_RUBRIQUE (RUB_ID, CR_I_MONTANT, CR_SENS, CR_COMPTE, CR_LIBELLE) VALUES "_s +
        lignes.join(u", "_s));
}

} // namespace DemoCompta
