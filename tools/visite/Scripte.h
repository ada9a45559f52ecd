#pragma once

// The supervisor's own run with a scripted run's steps: Programmer registers them before the sign-in,
// and they drive the main window once it shows, a picture of each window (or of each failing step) in
// the folder QEL_CAPTURE names. Without that folder, says so under the program's name Nom and answers 2.
int ExecuterScripte(int argc, char *argv[], const char *Nom, void (*Programmer)());
