#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// What the main window needs of a dossier's view (the dashboard): it hosts one per opened dossier.
class TVueDossier : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual QString CodeDossier() const = 0;
    // The title bar's text while the view is shown.
    virtual QString Titre() const = 0;
    virtual void ChargerGrilles() = 0;
    virtual void AfficherFrameColonneTrie() = 0;
    // The refresh of the main window's timer and of F5.
    virtual void Rafraichir() = 0;
    // The period the view displays, "YYYYMM".
    virtual QString PeriodeAffichee() const = 0;
    // Reloads the period list and shows the dossier's current period.
    virtual void RevenirPeriodeEnCours() = 0;
    // What the view does when the user leaves the dossier (then OnCliqueBoutonFermer is raised).
    virtual void Fermer() = 0;

    std::function<void(TVueDossier *)> OnCliqueBoutonFermer;
    std::function<void(TVueDossier *)> OnChangementPeriode;
};
