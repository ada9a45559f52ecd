#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;
class TFrameSuperviseurDossier;
class TFormPrevisuBulletin;

// The dashboard's "Visualiser bulletin": the payslips of the employees grid's row (a contract row: its
// contract chain; an establishment row: every payslip of the establishment) produced for the displayed
// period and shown in the payslip group preview, one group per contract with its simplified and/or
// detailed payslips. Payslips whose template is missing are listed, the others shown.
namespace CommandesBulletins {

void Brancher(TFrameSuperviseurDossier &Vue);

// The group preview of the payslips of the establishment and contract (0: the whole establishment),
// shown without waiting and freed when closed; nullptr when the period has no payslip for them. With a
// FichierPDF, the first payslip document is also written there.
TFormPrevisuBulletin *VisualiserBulletins(TFrameSuperviseurDossier &Vue, qint64 EtaId, qint64 CttId,
                                          const QString &FichierPDF = QString());

// The group preview of the contract's documents of the period on its first leaving document (work
// certificate or final settlement), shown without waiting and freed when closed, that document also
// written to FichierPDF when given; nullptr when the contract does not leave in that period.
TFormPrevisuBulletin *VisualiserDocumentSortie(const QString &CodeDossier, int IdAdresse, qint64 EtaId,
                                               qint64 CttId, const QString &Periode,
                                               const QString &FichierPDF = QString());

} // namespace CommandesBulletins
