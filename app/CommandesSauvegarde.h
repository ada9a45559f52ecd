#pragma once

#include <QString>

class QWidget;
class TFormSuperviseurCabinet;
class TFrameSuperviseurDossier;
struct TServicesExtraction;
struct TServicesSauvegarde;

// The payroll tools of the dashboard's "Exportation" and "Importation" menus: "Sauvegarde dossier...",
// "Extraction des données de paie..." and "Restauration dossier", and the main window's "Restauration
// dossier" for any dossier the collaborator may access; over the client component's database tools,
// document store and FTP sender.
namespace CommandesSauvegarde {

void Brancher(TFrameSuperviseurDossier &Vue);
void Brancher(TFormSuperviseurCabinet &Fenetre);

// What the windows reach through the client component and the server's bases.
TServicesSauvegarde ServicesSauvegarde();
TServicesExtraction ServicesExtraction();
// Completes what a restore of the dossier killed or failing after its bases were swapped still owes;
// a failure is reported and leaves it for the next time.
void ReprendreRestauration(const QString &CodeDossier);

} // namespace CommandesSauvegarde
