#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrintDialog;

// The interface macro player's process-wide part: loading the macro file named by "/MACRO", the
// instructions that are not aimed at a control, the outside controller's control file, the report and
// the answers that print dialogs and previews read from the current line. The forms play their own
// sections (TFicheMacro); the state lives in EtatMacro. Main thread only.
//
// A macro file is read as lines, each trimmed; blank lines and lines starting with ";" go. A line
// whose first word is "DEBUT", "FIN" or "MESSAGE" keeps the case of its text (at most 255 characters
// after the word); "LANCEPRG" and "IMPRIMERPDF" lines keep the case of their paths, since file names
// are case-sensitive here; every other line is upper-cased.
namespace LecteurMacro {

// The control file an outside controller writes beside the log ("MACRO.LPS" in the private temporary
// folder): "STOP", "PAUSE" or "LECTURE".
QString FichierControleMacro();

// Reads "/NOMS", deletes the control file and makes the first line current. Without a file name the
// macro is the file named by "/MACRO=" (up to the next blank); none, or one that does not exist, means
// no macro. Raises EFOpenError when a named file cannot be read.
void ChargerMacro(const QString &Fichier = QString());

// Installs the player as the start-up hook (Hooks::InitialiserLecteurMacro).
void Installer();

// Plays one instruction that is not aimed at a control ("DEBUT", "FIN", "FINCR", "MESSAGE", "TIMER",
// "SQL", "LANCEPRG", "EXECUTER", "IMPRIMANTE"); the line is already consumed. False for any other
// word, which names a control. Raises EConvertError for a "TIMER" that is not a number.
bool ExecuterInstruction(const QString &Mot, const QString &Reste);

// Adds the text to the report and makes the last line current, so that the closing "FIN" or "FINCR"
// line is played next. When the failing line was the last one (already consumed), the macro stays at
// its end: the section ends instead of playing that line again.
void ErreurMacro(const QString &Texte);

// The current line is a window's "#" header: moves past that window's section ("#X" followed by
// "DEBUT" skips through the matching "FIN", nested blocks included), or to the end of the macro.
void SauterSectionMacro();

// Reads the control file before each step: "PAUSE" holds the macro (the file read again every
// 500 ms) until it says something else; "STOP" deletes the file and ends the macro through
// ErreurMacro("Traitement stoppé par l'utilisateur"). False when the macro was stopped. A control
// file that is a link, not a plain file, or belongs to another user is ignored (and logged).
bool ControlerFichierControleMacro();

// The waits of the player (after each control instruction, between two readings of a paused control
// file); an empty function restores the plain sleep. Lets tests run without waiting.
void DefinirAttente(std::function<void(int Millisecondes)> Attente);
void Attendre(int Millisecondes);

// Prints the report as a text list (TQRTexte), previewed; a printer installed by
// DefinirImpressionCompteRendu replaces it (tests).
void ImprimerCompteRendu();
using TImpressionCompteRendu = std::function<void(const QString &Titre, const QStringList &Lignes)>;
void DefinirImpressionCompteRendu(TImpressionCompteRendu Impression);

// When the current line's first word is Commande: Texte becomes the rest up to its first ";",
// trimmed, the line is consumed and true returned. Otherwise Texte is empty and false returned.
bool LireCommandeMacro(const QString &Commande, QString &Texte);

// When the current line is "IMPRIMANTE printer;copies": the printer of that name (any case; the first
// printer when none matches) and the copy count go to the dialog's printer, the line is consumed and
// true returned without showing the dialog. Otherwise the dialog is shown and its answer returned.
// Raises EConvertError when the count is not a number.
bool ExecuterDialogueImpression(QPrintDialog *Dialogue);

// What an "EXECUTER" line can run: a class registered under a name, created, run and freed.
class TTraitementMacro
{
public:
    virtual ~TTraitementMacro() = default;
    virtual void Executer() = 0;
};
using TCreateurTraitementMacro = std::function<std::unique_ptr<TTraitementMacro>()>;
// Registers (or replaces) the class; names compare without regard to case.
void EnregistrerClasseMacro(const QString &Nom, TCreateurTraitementMacro Createur);

} // namespace LecteurMacro
