#pragma once

#include "reports/GenererEdition.h"

#include <QString>

#include <functional>

class QWidget;
class TFrameSuperviseurDossier;

// The dashboard's payroll reports: the "Éditions" menu's entries (the charges tables in their three
// layouts, the payments state, the average labour cost, the reductions and exemptions, the pay journal,
// the paid-leave days, the annual remuneration through the DSN module and the grouped reports; the
// reports still to come say they are not available yet) and the employees menu's "Editions sur
// l'établissement", through the report call-in with the dossier, the common payroll base, the displayed
// period and the establishment (and the dossier's address for the paid-leave reports).
namespace CommandesEditions {

// Gives the report call-in what it reads of the program (identities, supervisor base, folders, the
// document store, the dialogs); once per process.
void Installer();
// The "Éditions" menu's reports cover the whole dossier; "Editions sur l'établissement" the row's
// establishment.
void Brancher(TFrameSuperviseurDossier &Vue);
// When set, a menu entry hands its caption and establishment (0: the whole dossier) to it instead of
// running the report (tests read them).
std::function<void(const QString &Libelle, int Etab)> &SurLancer();

// The reports the smoke tour prints: the detailed charges table, the pay journal, the paid-leave days
// in detail.
enum class TEditionVisite { TableauCharges, JournalSalaires, JoursConges, EtatPaiements, FicheIndividuelle };

// The smoke tour: one report of the dashboard's displayed period for the whole dossier, printed to the
// PDF file and shown in the preview without waiting.
void ImprimerPourVisite(TFrameSuperviseurDossier &Vue, TEditionVisite Edition, const QString &FichierPDF,
                        QWidget *Parent);
// The engine's preview shown without waiting (the tour), the reports first written to FichierPDF when
// one is named.
TPrevisualisationEditions::TAfficheur AfficheurSansAttente(const QString &FichierPDF, QWidget *Parent);

} // namespace CommandesEditions
