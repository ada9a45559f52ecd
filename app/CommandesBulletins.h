#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;
class TFrameSuperviseurDossier;
class TPrevisualisationGenerique;

// The dashboard's "Visualiser bulletin": the payslips of the employees grid's row (a contract row: its
// contract chain; an establishment row: every payslip of the establishment) produced for the displayed
// period and shown in the preview, one document per simplified or detailed payslip named after its
// group. Payslips whose template is missing are listed, the others shown.
namespace CommandesBulletins {

void Brancher(TFrameSuperviseurDossier &Vue);

// The preview of the payslips of the establishment and contract (0: the whole establishment), shown
// without waiting and owned by the caller; nullptr when the period has no payslip for them. With a
// FichierPDF, the first payslip document is also written there.
TPrevisualisationGenerique *VisualiserBulletins(TFrameSuperviseurDossier &Vue, qint64 EtaId, qint64 CttId,
                                                const QString &FichierPDF = QString());

// The first leaving document (work certificate or final settlement) of the contract's payslips of the
// period, printed and shown in the preview, owned by the caller, and also written to FichierPDF when
// given; nullptr when the contract does not leave in that period.
TPrevisualisationGenerique *VisualiserDocumentSortie(const QString &CodeDossier, int IdAdresse, qint64 EtaId,
                                                     qint64 CttId, const QString &Periode,
                                                     const QString &FichierPDF = QString());

} // namespace CommandesBulletins
