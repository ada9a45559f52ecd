#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A scripted run of the program, for the demo's headless smoke: when the environment names a folder
// in QEL_CAPTURE, the shown main window goes through the registered steps one after another; after each
// step every visible window is checked to lie whole inside its screen's available area (title bar
// included) with room for its contents, then saved into the folder as "<nn>-<step>-<window>.png" in
// the theme in use and in the other one; then the program ends with status 0 (4 when a step fails, a
// window is off its screen or cut, or a picture cannot be written).
namespace CaptureEcran {

// One step: acts on the main window (opens a dashboard, refreshes, moves the period...). It raises to
// fail the run.
using TEtape = std::function<void(QWidget *FenetrePrincipale)>;

// Adds a step after those registered; the main window is captured first, as it shows.
void AjouterEtape(const QString &Nom, TEtape Etape);

// The folder of QEL_CAPTURE, empty when no scripted run is asked.
QString Dossier();

// The journey's way: a failing step does not end the run (its picture alone is taken, under the same
// names), the following steps run and the status is 4 at the end.
void ImagesSurEchecSeulement();

// What is wrong with the places of the visible windows, one sentence each: a window not whole inside
// its screen's available area (title bar included), or smaller than its contents' minimum.
QStringList DefautsDePlace();

// Schedules the run on the shown main window; it quits the message loop with the run's status.
void Programmer(QWidget *FenetrePrincipale, const QString &Dossier);

} // namespace CaptureEcran
