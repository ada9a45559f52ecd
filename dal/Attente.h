#pragma once

#include <QString>
#include <functional>

// A long processing shown in the program's wait window: a text, a position moving towards a
// maximum, and the processing itself, which the window runs while it shows. The data access layer
// never shows a window: the user interface installs the display (Afficheur); without it the
// processing simply runs.
class TAttente
{
public:
    using TAfficheur = std::function<void(TAttente &Attente)>;

    explicit TAttente(const QString &Texte = QString(), std::function<void()> Traitement = {});

    const QString &Texte() const { return FTexte; }
    void SetTexte(const QString &valeur) { FTexte = valeur; }
    int Position() const { return FPosition; }
    void SetPosition(int valeur);
    int Maximum() const { return FMaximum; }
    void SetMaximum(int valeur) { FMaximum = valeur; }
    void SetTraitement(std::function<void()> valeur) { FTraitement = std::move(valeur); }
    // Told of every change of position while the window shows (the display's own refresh).
    std::function<void(int Position, int Maximum)> SurProgression;

    // Runs the processing, through the installed display when there is one.
    void Executer();
    // Advances the position by one.
    void Avancer() { SetPosition(FPosition + 1); }
    // The processing itself, for displays: they call it while they show.
    void Traiter();

    static void DefinirAfficheur(TAfficheur Afficheur);

private:
    QString FTexte;
    int FPosition = 0;
    int FMaximum = 0;
    std::function<void()> FTraitement;
};
