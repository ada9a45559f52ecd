#pragma once

class QString;
class TField;

// What macro lines do to the controls of the grids' library, and the start-up wiring those controls
// need. The program calls Initialiser once at start-up, after the application object exists.
namespace ControlesSaisie {

// Registers the "SAISIR" handlers:
// - code list edit: its code; date edit: its text;
// - amount edit: its amount, the text read as a currency value (EConvertError when it does not read);
// - field-bound edit: the field's text becomes the edit's text as plain edits compute it (the text,
//   or the edit's text followed by what comes after a leading "+"); field-bound amount edit: the
//   field's text becomes the text. An edit without a field takes the text as a plain edit does;
// - DB grid: the first word of the argument is the index of the column that becomes current (an
//   EConvertError when it is not a number), and that column's field takes the rest of the argument.
//   A grid without an open dataset, or an index outside its columns, is left alone.
// A field is written after its dataset is put into edit, unless it is already being edited or
// inserted.
void EnregistrerActionsMacro();

// The start-up wiring: the macro handlers above, and the list picker as the chooser of the grids'
// code cells.
void Initialiser();

// Puts the field's dataset into edit (unless it is being edited or inserted) and sets its text.
void EcrireChamp(TField *Champ, const QString &Texte);

} // namespace ControlesSaisie
