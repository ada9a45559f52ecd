#pragma once

// The journey: the month's work clicked through the real windows as a collaborator does it, on the demo
// installation (scripts/journey). For every dossier of the collaborator and for the current and the
// previous month, the dashboard opened and its validated payslips compared with the payroll base's,
// and (in the dossiers QEL_PARCOURS_COMPLET names, every one by default) every employee row's menu
// opened by a right click and its "Visualiser bulletin", "Valider bulletin" and "Dévalider
// bulletin" clicked where the menu offers them, every declaration of the month opened from the DSN
// grid's menu, controlled, every node of its tree selected. Then every entry of the "Éditions" and
// "Exportation" menus of the first dossier, a dossier's month closed by "Validation de la période"
// once its declarations are recorded as accepted (the next month then current in the bases and on the
// screens), the dossier backed up and restored over itself with the
// archive's path typed key by key (its establishments' codes and figures given back), and the program
// left by the first screen's "Quitter" with a payslip preview still open.
// The message boxes and dialogs the commands show are answered as a user going on with the work
// answers them (questions yes, other dialogs their default button); an error box fails the step. The
// figures shown are compared with the payroll bases': the first screen's counts (also after F5), the
// validation states, the net pay the declarations declare and the employees their synthesis names, the
// reports' figures (paid-leave values, general reduction, tax sheet, the extraction's net to pay).
//
// Registered as steps of the scripted run (CaptureEcran) by the program qel_parcours; pictures are taken
// only of a failing step. A run that waits longer than QEL_PARCOURS_DELAI minutes (20 by default) for a
// window nobody answers ends with status 5.
void ProgrammerParcours();
