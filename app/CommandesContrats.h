#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TFormPrevGroupeCMT;
class TFormPrevisuContrat;
class TFrameSuperviseurDossier;

// The dashboard's employment contracts: "Contrats de travail" on a contract row prints that contract;
// the group "Contrats de travail" on an establishment row prints the establishment's contracts of one
// kind ("CDI temps plein", "CDI temps partiel", "CDD temps plein", "CDD temps partiel"). Each opens the
// contract preview over the installation's "CMT.mqt". The "&Annexes" entries print the cabinet's
// personalised annexes for the contracts present in the displayed period.
namespace CommandesContrats {

void Brancher(TFrameSuperviseurDossier &Vue);

// The contract preview of the dossier's contracts, shown without waiting and freed when closed; the
// first contract also written to FichierPDF when given. nullptr, after "Aucun document à imprimer",
// when the list is empty.
TFormPrevisuContrat *ImprimerContrats(const QString &CodeDossier, const QList<int> &Contrats,
                                      const QString &FichierPDF = QString(), QWidget *Parent = nullptr);

// The annex templates' files printed for the contracts present in the period and establishments chosen in
// the report parameter dialog, opened on the period ("yyyymm"); the first document also written to
// FichierPDF when given. nullptr when the user gave up or there is nothing to print.
TFormPrevGroupeCMT *ImprimerAnnexes(const QString &CodeDossier, const QString &Periode,
                                    const QStringList &Fichiers, bool Progression,
                                    const QString &FichierPDF = QString());

} // namespace CommandesContrats
