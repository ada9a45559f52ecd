#pragma once

#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "paytools/ihm/ResultatsCompta.h"

#include <QPointer>

class QWidget;
class TFormParametreComptableDossier;
class TFormSuperviseurCabinet;
class TFormTransfertComptable;
class TFrameSuperviseurDossier;

// The accounting commands: "Transfert comptable..." of the dashboard's "Exportation" menu, its
// "Paramétrage OD..." under "Paramètres", and the cabinet's "Paramétrage OD..."; the dialogs reach the
// client component's accounting link and dossier lists through the front end.
namespace CommandesCompta {

void Brancher(TFrameSuperviseurDossier &Vue);
void Brancher(TFormSuperviseurCabinet &Fenetre);
// What the dialogs ask of the client component.
void Brancher(TFormTransfertComptable &Form);
void Brancher(TFormParametreComptableDossier &Form);
// The component's results copied out, so that the windows hold no proxy.
::TListeRetoursCompta Copier(const TVeyClientSuperviseur::TListeRetoursCompta &Retours);

// The smoke tour: both dossier dialogs of the dashboard, shown without waiting (raises when the menus
// do not offer them).
QPointer<TFormParametreComptableDossier> OuvrirParametresPourVisite(TFrameSuperviseurDossier &Vue,
                                                                    QWidget *Parent);
QPointer<TFormTransfertComptable> OuvrirTransfertPourVisite(TFrameSuperviseurDossier &Vue, QWidget *Parent);
// The dialog's "Aperçu" on every establishment, the entries report shown in the preview without waiting
// (its messages logged); false when there was nothing to show. FermerApercuPourVisite closes it.
bool ApercuPourVisite(TFormTransfertComptable &Form);
void FermerApercuPourVisite();

} // namespace CommandesCompta
