#pragma once

#include "app/SourcesSuperviseur.h"

#include <memory>

class QWidget;

// The sources the main window reads, built before it so that they outlive it.
struct TSourcesFenetre
{
    TSourceTableauBord TableauBord;
    TSourceSuperviseur Superviseur{TableauBord};
};

// The supervisor's main window over the core: the general view, the dashboards, the period reset
// utility of the shown dossier.
class TFenetreSuperviseur : public TFormSuperviseurCabinet
{
    Q_OBJECT
public:
    explicit TFenetreSuperviseur(QWidget *Parent = nullptr);
    ~TFenetreSuperviseur() override;

    ISourceSuperviseur &Source() { return FSources->Superviseur; }

private:
    // The sources live on the heap so that the window's base can hold them from its construction on.
    TFenetreSuperviseur(std::unique_ptr<TSourcesFenetre> Sources, QWidget *Parent);

    std::unique_ptr<TSourcesFenetre> FSources;
};

// The factory the start-up calls once the collaborator is signed in and the bases are checked.
std::unique_ptr<QWidget> CreerFenetreSuperviseur();
