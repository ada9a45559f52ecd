#pragma once

#include <chrono>
#include <cstddef>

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

// The heap grown ahead, once a process: Octets taken from it in small blocks, every page of them
// written to, then all given back, which the heap keeps (ReglerAllocateur, called first). A megabyte is
// taken at each tick of a timer of Intervalle, so that the event loop goes on between them: the call
// returns at once. The first large work of a session (a report's pages and PDF: some 25 MB for 125
// contracts) then finds its memory in place, where it faulted its pages in one by one, tens of
// microseconds each on a virtual machine: it took up to twice the second run's time for that. What the
// heap already holds free is taken first: only the shortfall grows it. Later calls in the process do
// nothing. Needs the application's event loop.
inline constexpr size_t TasPrechauffe = size_t(32) << 20;
void PrechaufferTas(size_t Octets = TasPrechauffe,
                    std::chrono::milliseconds Intervalle = std::chrono::milliseconds(50));

// True from PrechaufferTas until its last megabyte is given back.
bool PrechauffageTasEnCours();

// The heading line naming the build directives.
void SignalerDirectivesCompilation();

// The panel colour forced by "/COULEUR", 0 when none.
int CouleurForcee();
