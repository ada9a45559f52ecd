#pragma once

#include "ui/macro/FicheMacro.h"

class QLabel;
class QTimer;
class TXPBitBtn;

// The window shown while the data web service does not answer: the user waits a few seconds, then
// tries again (the window does it by itself when its countdown ends) or closes the application.
//
// The retry button stays disabled for the first seconds (DelaiAvantReessayer), then shows the seconds
// left before the automatic retry (TempsRestant). Retrying ends the window with mrRetry. Any other
// close (the "Fermer l'application" button, Escape, the close box) asks for confirmation while the
// countdown pauses; Yes ends the window with mrAbort, No keeps it open and resumes the countdown.
class TFormErreurServeur : public TFicheMacro
{
    Q_OBJECT

public:
    explicit TFormErreurServeur(QWidget *Parent = nullptr);

    // The number of the current try, shown in the caption.
    int NbEssai() const { return FNbEssai; }
    void SetNbEssai(int Valeur) { FNbEssai = Valeur; }
    int MaxEssais() const { return FMaxEssais; }
    void Reinitialiser() { FNbEssai = 1; }

    // Seconds left before the automatic retry, and before the retry button is enabled.
    int TempsRestant() const { return FTempsRestant; }
    int DelaiAvantReessayer() const { return FDelaiAvantReessayer; }

    // The retry: the window ends with mrRetry.
    void Reessayer();
    // One second of the countdown (the timer's tick).
    void Seconde();

    // Shows the window for try NbEssai; true when the user (or the countdown) asks to try again,
    // false when closing the application was confirmed. The engine's connection-problem window.
    static bool Afficher(int NbEssai);

    // How long one second of the countdown lasts (1000 ms); tests shorten it.
    static constexpr int DureeSecondeDefaut = 1000;
    static void DefinirDureeSeconde(int Millisecondes);

    // The seconds before the retry button is enabled, and of the countdown after it.
    static constexpr int DelaiInitial = 5;
    static constexpr int TempsInitial = 30;

    QLabel *LabelPatientez = nullptr;
    QLabel *Image = nullptr;
    TXPBitBtn *XPBitBtnReessayer = nullptr;
    TXPBitBtn *XPBitBtnAnnuler = nullptr;
    QTimer *Timer = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    bool AutoriserFermeture = false;
    int FNbEssai = 1;
    int FMaxEssais = 5;
    int FTempsRestant = TempsInitial;
    int FDelaiAvantReessayer = DelaiInitial;
};
