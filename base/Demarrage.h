#pragma once

// Start-up of the base library, called by main in this order before any window is created:
//   QELParametre::Initialiser (the parameter string), TQelGestionFichier::Initialiser (program and
//   temporary folders), InitialiserDemarrage (log file, trace mode, macro player, forced colour),
//   ChargerFichierConfigClient (the configuration file beside the program).

// Creates the error log in the private temporary folder with its heading, sets trace mode from
// "/TRACER" or the user's setting "Tracer" under "Software\VIMEL-TURSK\Global", warns about trace mode,
// starts the macro player and reads "/COULEUR". Raises EConvertError when "/COULEUR" is not an integer.
void InitialiserDemarrage();

// The heap keeps what the program frees, up to a bound, instead of handing it back to the system at
// every free: printing builds and drops a buffer of several hundred kilobytes for every PDF page, and
// with the allocator's defaults each one went back to the system and was faulted in again, page by
// page (half the time of a 500-payslip PDF). Called first thing by main; the benchmarks that measure
// the program's windows and prints call it too.
void ReglerAllocateur();

// The heading line naming the build directives.
void SignalerDirectivesCompilation();

// The panel colour forced by "/COULEUR", 0 when none.
int CouleurForcee();
