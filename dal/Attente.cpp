#include "dal/Attente.h"

namespace {

TAttente::TAfficheur &Afficheur()
{
    static TAttente::TAfficheur afficheur;
    return afficheur;
}

} // namespace

TAttente::TAttente(const QString &Texte, std::function<void()> Traitement)
    : FTexte(Texte)
    , FTraitement(std::move(Traitement))
{}

void TAttente::SetPosition(int valeur)
{
    FPosition = valeur;
    if (SurProgression)
        SurProgression(FPosition, FMaximum);
}

void TAttente::Executer()
{
    if (Afficheur())
        Afficheur()(*this);
    else
        Traiter();
}

void TAttente::Traiter()
{
    if (FTraitement)
        FTraitement();
}

void TAttente::DefinirAfficheur(TAfficheur afficheur)
{
    Afficheur() = std::move(afficheur);
}
