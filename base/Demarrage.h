#pragma once

// Start-up of the base library, called by main in this order before any window is created:
//   QELParametre::Initialiser (the parameter string), TQelGestionFichier::Initialiser (program and
//   temporary folders), InitialiserDemarrage (log file, trace mode, macro player, forced colour),
//   ChargerFichierConfigClient (the configuration file beside the program).

// Creates the error log in the private temporary folder with its heading, sets trace mode from
// "/TRACER" or the user's setting "Tracer" under "Software\VIMEL-TURSK\Global", warns about trace mode,
// starts the macro player and reads "/COULEUR". Raises EConvertError when "/COULEUR" is not an integer.
void InitialiserDemarrage();

// The heading line naming the build directives.
void SignalerDirectivesCompilation();

// The panel colour forced by "/COULEUR", 0 when none.
int CouleurForcee();
