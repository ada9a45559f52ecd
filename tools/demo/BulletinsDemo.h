#pragma once

// What the demo's payslips print: the employee's name and address kept on the payslip, the payment
// date, a base salary and the gross; and, for the paging tests, a payslip of a given number of printed
// lines.
#include <QString>
#include <QtGlobal>

class TMariaDBConnexion;

namespace BulletinsDemo {

// Completes every payslip of a dossier payroll base that lacks them (run again, it adds nothing): the
// names and the base salary, and the gross line (hours and amount) from its pay lines. The contribution
// lines (EditionsDemo::PeuplerDossier) come on that gross, then the totals and the net
// (EditionsDemo::PeuplerPaie) from those lines.
void PeuplerDossier(TMariaDBConnexion &Dossier);
// The SQL expression of a contract's monthly base salary, over the column holding its id: the contract's
// base salary and its payslips' base-salary line both take it, so that they agree.
QString SalaireDeBase(const QString &ColonneContrat);
// A payslip of the contract for the month "yyyymm" with NbLignes printed lines (items 1001 and up, then
// the gross), its net (78 % of the gross) and its supervisor row; its id.
qint64 BulletinDeLignes(TMariaDBConnexion &Dossier, qint64 Contrat, const QString &Periode, int NbLignes);

} // namespace BulletinsDemo
