#pragma once

#include "platform/dataset/Component.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <functional>

// A manual-reset event: once signalled, every wait returns at once until it is reset. Any thread.
class TEvenementManuel
{
public:
    void Signaler();
    void Reinitialiser();
    bool Signale() const;
    // Waits until signalled; false when Millisecondes (negative: no limit) passed first.
    bool Attendre(int Millisecondes = -1);

private:
    mutable QMutex FVerrou;
    QWaitCondition FCondition;
    bool FSignale = false;
};

class TAttente;

// The open window of a TAttente as the component drives it. The user interface implements it.
class IFenetreAttente
{
public:
    virtual ~IFenetreAttente() = default;
    // Shows the component's title, text, position, maximum and cancel button.
    virtual void Actualiser(const TAttente &Attente) = 0;
    // Lets the window paint and take clicks while a treatment runs on the main thread.
    virtual void Rafraichir() = 0;
    virtual bool TraitementAnnule() const = 0;
    // Signalled when the cancel button is pressed, for treatments that hand work to other threads.
    virtual TEvenementManuel &EventAnnuler() = 0;
};

// A long treatment shown in the program's wait window: a title, a text, a position moving towards
// a maximum (no bar while the maximum is 0) and an optional cancel button. The data access layer
// never shows a window: the user interface installs the display (Afficheur), which opens the window
// and runs the treatment from it; without it the treatment simply runs.
class TAttente : public TComponent
{
public:
    using TAfficheur = std::function<void(TAttente &Attente)>;
    using TSurTraitement = std::function<void(TAttente *Sender)>;

    explicit TAttente(const QString &Texte = QStringLiteral("Traitement en cours..."),
                      std::function<void()> Traitement = {}, TComponent *Owner = nullptr);
    ~TAttente() override;

    QString ClassName() const override { return QStringLiteral("TAttente"); }

    // The treatment; its sender is the component, or null when it runs off the main thread.
    TSurTraitement SurTraitement;
    // A treatment that does not need its sender.
    void SetTraitement(std::function<void()> Traitement);

    const QString &Titre() const { return FTitre; }
    void SetTitre(const QString &Valeur);
    const QString &Texte() const { return FTexte; }
    void SetTexte(const QString &Valeur);
    int Position() const { return FPosition; }
    void SetPosition(int Valeur);
    int ValeurMax() const { return FValeurMax; }
    void SetValeurMax(int Valeur);
    int Maximum() const { return FValeurMax; }
    void SetMaximum(int Valeur) { SetValeurMax(Valeur); }
    bool AfficherBoutonAnnuler() const { return FAfficherBoutonAnnuler; }
    void SetAfficherBoutonAnnuler(bool Valeur);
    // True when the window is open and its cancel button was pressed.
    bool ValeurBoutonAnnuler() const;
    // Told of every change of position.
    std::function<void(int Position, int Maximum)> SurProgression;

    // Runs the treatment: nothing without one; off the main thread it runs directly with a null
    // sender; on the main thread through the installed display. A treatment that runs Executer of
    // its own component again raises an error.
    void Executer();
    // Advances the position by one.
    void Avancer() { SetPosition(FPosition + 1); }
    // The treatment itself with the component as sender, for displays: they call it while they show.
    void Traiter();
    // Lets the open window process its pending events.
    void Rafraichir();

    // The open window, for the display that opens it (null when none).
    IFenetreAttente *Fenetre() const { return FFenetre; }
    void DefinirFenetre(IFenetreAttente *Fenetre) { FFenetre = Fenetre; }

    static void DefinirAfficheur(TAfficheur Afficheur);

private:
    void MettreAJourFenetre();

    IFenetreAttente *FFenetre = nullptr;
    QString FTitre = QStringLiteral("Patientez");
    QString FTexte;
    int FValeurMax = 0;
    int FPosition = 0;
    bool FAfficherBoutonAnnuler = false;
    bool FEnCours = false;
};
