#pragma once

// The start-up of the user interface as a whole: InitialiserInterface (message box, macro player,
// wait window, connection-problem window, default face), then the grids' part (their macro handlers
// and the list picker of code cells), then the shortcut key of the forms' locked controls for the
// session (TFicheQel::InitialiserToucheCtrlF2). The program's main calls it once, after creating the
// application object and before the first window.
void InitialiserFenetres();
