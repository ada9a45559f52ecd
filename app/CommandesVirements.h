#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class TFormGenerationVirements;
class TFrameSuperviseurDossier;

// The dashboard's transfer commands: "Virement de salaires" and "Virement des acomptes" of the
// employees grid's menu, offered on an establishment row when the displayed period has payslips or
// advances; they open the transfer window on the row's establishment, over the client component's
// banks, document store and accounting link.
namespace CommandesVirements {

void Brancher(TFrameSuperviseurDossier &Vue);
// Gives the transfer window what it reaches through the client component: the dossier's banks, the
// document store, the accounting link, and the per-bank SEPA variants beside the user's settings.
void Brancher(TFormGenerationVirements &Form);

// The smoke tour and the journey: the salary transfer window of the dashboard's establishment row of
// rank Etablissement (the first by default), shown without waiting (raises when there is no such row or
// the menu does not offer it); then its run, the SEPA settings taken as the bank's
// variant without the dialog, each SEPA file copied into DossierCopie before it is filed.
QPointer<TFormGenerationVirements> OuvrirPourVisite(TFrameSuperviseurDossier &Vue, QWidget *Parent,
                                                    int Etablissement = 0);
void GenererPourVisite(TFormGenerationVirements &Form, const QString &DossierCopie);

} // namespace CommandesVirements
