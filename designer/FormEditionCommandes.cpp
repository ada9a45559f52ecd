// The designer's editing commands: the clipboard, the one-step undo, deletion, the drawing order,
// and the searches for lost, styled and same-kind elements.
#include "designer/FormEdition.h"

#include "designer/Classes.h"
#include "designer/LienDLL.h"
#include "templates/ChampDynamique.h"

#include <QApplication>

// --- editing commands

void TFormEdition::Copier(TListeCopierColler &Buffer)
{
    Buffer.ToutEffacer();
    for (TCComposant *c : FSelecteurs.Composants())
        if (TCClass classe = ClasseDe(*c))
            Buffer.Ajouter({classe, c->Copier()});
}

void TFormEdition::Couper()
{
    Copier(PressePapiers());
    EffacerContenus(true);
}

void TFormEdition::Coller()
{
    TListeCopierColler &tampon = PressePapiers();
    TListeBandes &bandes = FondDePage();
    if (tampon.Count() == 0 || bandes.NbComposants() == 0) {
        QApplication::beep();
        return;
    }
    const TCBande *premiere = bandes.LComposant(1);
    const TCBande *derniere = bandes.LComposant(bandes.NbComposants());
    QList<TCopierColler> elements;
    for (int i = 0; i < tampon.Count(); ++i)
        elements << tampon.LElements(i);
    for (int i = 0; i < elements.size(); ++i) {
        const TCopierColler &item = elements.at(i);
        TCComposant *c = item.Typologie();
        c->Coller(TBlocLecture(item.PtrEnreg.constData(), int(item.PtrEnreg.size())));
        int l = c->Left + TailleGrille();
        int t = c->Top + TailleGrille();
        const int droite = derniere->Left + derniere->Width;
        const int bas = derniere->Top + derniere->Height;
        if (l > droite)
            l = droite - 1;
        else if (l < premiere->Left)
            l = premiere->Left;
        if (t > bas)
            t = bas - 1;
        else if (t < premiere->Top)
            t = premiere->Top;
        c->Left = l;
        c->Top = t;
        AffilierComposant(c);
        ChangerSelection(c, i > 0);
    }
    Enregistre = false;
    Copier(PressePapiers());
}

void TFormEdition::Annuler()
{
    QList<TCopierColler> elements;
    for (int i = 0; i < TamponAnnulation().Count(); ++i)
        elements << TamponAnnulation().LElements(i);
    if (elements.isEmpty())
        return;
    EffacerContenus(false);
    QList<TCComposant *> recrees;
    for (const TCopierColler &item : std::as_const(elements)) {
        TCComposant *c = item.Typologie();
        c->Coller(TBlocLecture(item.PtrEnreg.constData(), int(item.PtrEnreg.size())));
        AffilierComposant(c);
        recrees << c;
    }
    for (int i = 0; i < recrees.size(); ++i)
        ChangerSelection(recrees.at(i), i > 0);
}

void TFormEdition::EffacerContenus(bool Focaliser)
{
    const QList<TCComposant *> selection = FSelecteurs.Composants();
    FSelecteurs.DetruireSelecteurs();
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
        TCComposant *c = *it;
        if (auto *champ = dynamic_cast<TCChampDynamique *>(c); champ && LienDLL::DLLPresente())
            LienDLL::AvantSupprimerChampDyn(FormEdition ? FormEdition->NomFichier() : NomFichier(),
                                            Informations().Commentaires, champ->Code);
        if (TCBande *mere = c->GetBandeMere()) {
            const int position = mere->ComposantsEnfants().RechercherComposant(c);
            if (position >= 1)
                mere->ComposantsEnfants().Supprime(position);
        }
        delete c;
    }
    Enregistre = false;
    if (Focaliser && FondDePage().NbComposants() > 0) {
        TListeComposants &premiers = FondDePage().LComposant(1)->ComposantsEnfants();
        if (premiers.NbComposants() > 0)
            ChangerSelection(premiers.LComposant(premiers.NbComposants()), false);
    }
    QELMenuRubanMenuChange();
    Rafraichir();
}

void TFormEdition::ChangerPlanComposant(TCComposant *Composant, bool AvantPlan)
{
    TCBande *mere = Composant->GetBandeMere();
    if (!mere)
        return;
    TListeComposants &liste = mere->ComposantsEnfants();
    const int position = liste.RechercherComposant(Composant);
    if (position < 1)
        return;
    liste.Supprime(position);
    if (AvantPlan)
        liste.Ajoute(Composant);
    else
        liste.Insere(1, Composant);
}

void TFormEdition::MenuItemAvantPlanClick()
{
    for (TCComposant *c : FSelecteurs.Composants())
        ChangerPlanComposant(c, true);
    Enregistre = false;
    Rafraichir();
}

void TFormEdition::MenuItemArrierePlanClick()
{
    for (TCComposant *c : FSelecteurs.Composants())
        ChangerPlanComposant(c, false);
    Enregistre = false;
    Rafraichir();
}

int TFormEdition::RepositionnerComposantsPerdus()
{
    TListeBandes &bandes = FondDePage();
    if (bandes.NbComposants() == 0)
        return 0;
    const TCBande *premiere = bandes.LComposant(1);
    int nombre = 0;
    for (TCComposant *b : bandes.Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (!bandes.TrouverBandeMere(*c)) {
                c->Left = premiere->Left + 20;
                c->Top = premiere->Top + 20;
                ++nombre;
            }
    if (nombre > 0) {
        ScrollingXY(0, 0);
        Enregistre = false;
        Rafraichir();
    }
    return nombre;
}

int TFormEdition::SelectionComposantsStyle()
{
    int nombre = 0;
    for (TCComposant *b : FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
            if (c->AncreStyle != TEltStyle::esAucun) {
                ChangerSelection(c, true);
                ++nombre;
            }
    return nombre;
}

int TFormEdition::SelectionTypeComposant(TCClass Classe)
{
    int nombre = 0;
    for (TCComposant *b : FondDePage().Elements())
        for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements()) {
            bool retenu = false;
            if (Classe == &CreerInstance<TCShape>)
                retenu = dynamic_cast<TCShape *>(c) != nullptr;
            else if (Classe == &CreerInstance<TCCalcul>)
                retenu = dynamic_cast<TCCalcul *>(c) != nullptr;
            else
                retenu = EstDeClasse(*c, Classe);
            if (retenu) {
                ChangerSelection(c, true);
                ++nombre;
            }
        }
    return nombre;
}
