#pragma once

#include <QPointer>

class QWidget;
class TFormOutilPersonnalisationDocumentsCabinet;
class TFormOutilPersonnalisationDocumentsDossier;
class TFormSuperviseurCabinet;
class TFrameSuperviseurDossier;

// The document personalisation windows: the dashboard's "Paramétrage documents..." (first under
// "Paramètres") opens the dossier's, the main window's "Modèles QEL..." the cabinet's. Each window is
// made once for the main window and shown again, modally, at each command.
namespace CommandesPersonnalisation {

void Brancher(TFrameSuperviseurDossier &Vue);
void Brancher(TFormSuperviseurCabinet &Fenetre);

// The smoke tour: the windows shown without waiting, freed when closed (raises when the menus do not
// offer them).
QPointer<TFormOutilPersonnalisationDocumentsDossier> OuvrirDossierPourVisite(TFrameSuperviseurDossier &Vue,
                                                                             QWidget *Parent);
QPointer<TFormOutilPersonnalisationDocumentsCabinet>
OuvrirCabinetPourVisite(TFormSuperviseurCabinet &Fenetre);

} // namespace CommandesPersonnalisation
