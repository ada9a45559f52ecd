#pragma once

#include "app/documents/PagesPlateforme.h"

#include <QString>

#include <optional>

class TFormSuperviseurCabinet;
class TFrameSuperviseurDossier;

// The dashboard's online-platform and document-store commands and the main window's filing-plan,
// partner-token, about-box and technician-tool commands, over the server singleton's front end and
// bases. A failure of a command is shown in the program's message box.
namespace CommandesDocuments {

// The platform page a dashboard command opens; none for the other commands.
std::optional<TPagePlateforme> PageDeCommande(const QString &Commande);

// Gives a dashboard its commands: the platform pages, the annexes read each time "Éditions" opens and
// printed from their entries, the deletion of a contract's documents, the partner download.
void Brancher(TFrameSuperviseurDossier &Vue);

// Gives the main window its commands: "Plan de classement GED...", "Paramétrage Ulmar...", the about
// box, the technician tool and the contract variables of the shown dashboard.
void Brancher(TFormSuperviseurCabinet &Fenetre);

} // namespace CommandesDocuments
