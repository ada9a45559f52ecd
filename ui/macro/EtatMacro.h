#pragma once

#include <QString>
#include <QStringList>

// The interface macro being played: its normalised lines, the current line, the pause after each
// control instruction, the "/NOMS" flag and the report of what happened. The player (LecteurMacro,
// TFicheMacro) loads and advances it; the message box, the print choice and the previews take their
// answers from the current line and add to the report. Main thread only.
namespace EtatMacro {

// The report's title.
inline const QString TitreCompteRendu = QStringLiteral("Compte-rendu multi-traitement");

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

// Splits a macro line at its first blank: the word before it, and everything after it, untrimmed
// (the whole line and nothing when it has no blank).
void DecouperLigne(const QString &Ligne, QString &Mot, QString &Reste);

// Milliseconds the player waits after each control instruction (100 at start, changed by "TIMER").
int DelaiMacro();
void SetDelaiMacro(int Valeur);

// Whether forms show their controls' names ("/NOMS").
bool AfficherNoms();
void SetAfficherNoms(bool Valeur);

// Adds a line to the report, double quotes removed; an empty text adds nothing.
void AjouterCompteRendu(const QString &Texte);
const QStringList &CompteRenduMacro();
void ViderCompteRendu();

} // namespace EtatMacro
