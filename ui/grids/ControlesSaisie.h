#pragma once

// Registers what macro lines do to the edit controls: "SAISIR" sets a code list edit's code and a
// date edit's text. The program calls it once at start-up, after the application object exists.
namespace ControlesSaisie {

void EnregistrerActionsMacro();

} // namespace ControlesSaisie
