#pragma once

// What the demo's payslips print: the employee's name and address kept on the payslip, the payment
// date, a base salary and the gross; and, for the paging tests, a payslip of a given number of printed
// lines.
#include <QList>
#include <QString>
#include <QStringList>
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

// A contribution line (items 2001 to 4999) or the total of contributions (item 5000) of a payslip, with
// its employee's (amount 3) and employer's (amount 6) amounts.
struct TLigneCotisation
{
    int Rubrique = 0;
    QString Libelle;
    double Salarie = 0;
    double Employeur = 0;
};
// What a payslip's printed text (pdftotext -layout, detailed or simplified) fails to name of its lines
// (as the payroll base holds them): each line with an employee's or an employer's amount must stand on a
// printed line that carries both amounts (those that are not nil, with their sign, at the cent) after a
// name: text that is neither empty nor the heading of the lines left without a category ("AUTRES
// RUBRIQUES NON AFFECTÉES"). One sentence per line not so printed; empty when every one is. The
// simplified payslip merges lines of one category at the same rates: the demo's payslips have one line
// per category.
QStringList LignesNonNommees(const QList<TLigneCotisation> &Lignes, const QString &Texte);
// The same for the payslip Bulletin of a dossier payroll base, its lines read from the base.
QStringList LignesNonNommees(TMariaDBConnexion &Dossier, qint64 Bulletin, const QString &Texte);

} // namespace BulletinsDemo
