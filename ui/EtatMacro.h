#pragma once

#include <QString>
#include <QStringList>

// The interface macro being played: its normalised lines, the current line and the report of what
// happened. The player loads and advances it; the message box, the print choice and the previews take
// their answers from the current line and add to the report. Main thread only.
namespace EtatMacro {

// Loads the (already normalised) lines and makes the first one current.
void DefinirLignesMacro(const QStringList &Lignes);
// No macro loaded any more.
void LibererLignesMacro();
bool LignesMacroChargees();
const QStringList &LignesMacro();

int IndexMacro();
void SetIndexMacro(int Valeur);
// True while a macro is loaded and its current line exists.
bool MacroEnCours();
// The current line; empty when no macro is being played.
QString LigneMacroEnCours();
// Moves to the next line.
void ConsommerLigneMacro();

// Adds a line to the report, double quotes removed; an empty text adds nothing.
void AjouterCompteRendu(const QString &Texte);
const QStringList &CompteRenduMacro();
void ViderCompteRendu();

} // namespace EtatMacro
