#pragma once

#include "base/Hooks.h"

#include <QString>

#include <functional>

class TEditeurTexteRTF;

// The message box of the rich-text editor and its dialogs: the program's box unless replaced (tests).
namespace BoiteRTF {

using TBoite = std::function<int(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons)>;
int Afficher(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons);
// An empty function puts the program's box back.
void Definir(TBoite Boite);

} // namespace BoiteRTF

// The bookmark routines of the editor, on any editing surface. A bookmark is named text; its markers
// are shown or hidden.
namespace SignetsRTF {

// Shows or hides the markers; nothing without a surface.
void AfficherSignets(TEditeurTexteRTF *Editeur, bool Afficher);
// The name the selected text gives (trimmed, upper-cased, without accents), the selection then
// dropped and the caret at its start; empty when nothing but blanks is selected.
QString NomSignetSelection(TEditeurTexteRTF *Editeur);
// Unless a bookmark of that name exists: the name, with a blank before and after, inserted at the
// caret as the bookmark, the caret after it; then the markers shown or hidden.
void CreerSignet(TEditeurTexteRTF *Editeur, const QString &Nom, bool Afficher);
// CreerSignet with the selection's name, or the bookmark manager when it gives none.
void CreerSignetSelection(TEditeurTexteRTF *Editeur, bool Afficher);

} // namespace SignetsRTF
