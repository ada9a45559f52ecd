/*
 * Message boxes and bookmark creation for the rich-text editor. Afficher sends a message to the
 * replaceable function held by Boite, or to the program's own box when that is empty.
 * CreerSignetSelection derives a name from the selected text and inserts a bookmark, or opens the
 * bookmark manager when there is no usable name.
 */
#include "ui/richtext/SignetsRTF.h"

#include "base/QELChaine.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/richtext/EditeurTexteRTF.h"
#include "ui/richtext/FormRTFGestionSignet.h"
#include "ui/windows/QELCreerFiches.h"

using namespace Qt::StringLiterals;

namespace BoiteRTF {

namespace {
// A local static is built on first use, so Definir works even during the start-up of other static
// objects.
TBoite &Boite()
{
    static TBoite boite;
    return boite;
}
} // namespace

int Afficher(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons)
{
    if (Boite())
        return Boite()(Texte, Type, Boutons);
    return QelMessageDlg::Afficher(Texte, Type, Boutons, 0, mrOk);
}

void Definir(TBoite Valeur)
{
    Boite() = std::move(Valeur);
}

} // namespace BoiteRTF

namespace SignetsRTF {

void AfficherSignets(TEditeurTexteRTF *Editeur, bool Afficher)
{
    if (Editeur)
        Editeur->SetSignetsVisibles(Afficher);
}

QString NomSignetSelection(TEditeurTexteRTF *Editeur)
{
    QTextCursor curseur = Editeur->textCursor();
    const QString texte = curseur.selectedText().trimmed();
    if (!curseur.hasSelection() || texte.isEmpty())
        return QString();
    const QString nom = QELChaine::ConvertirEnMajuscule(texte);
    // Moving the cursor without keeping its anchor drops the selection, so the text had to be read
    // first. CreerSignet then inserts the bookmark in front of that text instead of replacing it.
    curseur.setPosition(curseur.selectionStart());
    Editeur->setTextCursor(curseur);
    Editeur->viewport()->update();
    return nom;
}

void CreerSignet(TEditeurTexteRTF *Editeur, const QString &Nom, bool Afficher)
{
    if (Editeur->ExisteSignet(Nom))
        return;
    Editeur->InsererSignet(Nom, u" "_s + Nom + u" "_s);
    AfficherSignets(Editeur, Afficher);
}

void CreerSignetSelection(TEditeurTexteRTF *Editeur, bool Afficher)
{
    const QString nom = NomSignetSelection(Editeur);
    if (!nom.isEmpty()) {
        CreerSignet(Editeur, nom, Afficher);
        return;
    }
    TFormRTFGestionSignet *gestion = TFormRTFGestionSignet::Instance();
    gestion->SetSignetVisible(Afficher);
    gestion->AfficherFeuille(Editeur);
}

} // namespace SignetsRTF
