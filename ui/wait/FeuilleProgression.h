#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class TFormProgression;
class TPanneauTheme;
class TQELProgressBar;
class TXPBitBtn;

// A counted treatment behind a progress window: the handler runs once per step, from 1 to
// ValeurMaxi, on the main thread, until the last step or until the user cancels (with BoutonAnnuler).
class TFeuilleProgression
{
public:
    TFeuilleProgression();
    ~TFeuilleProgression();
    TFeuilleProgression(const TFeuilleProgression &) = delete;
    TFeuilleProgression &operator=(const TFeuilleProgression &) = delete;

    const QString &Titre() const { return FTitre; }
    void SetTitre(const QString &Valeur);
    const QString &Texte() const { return FTexte; }
    void SetTexte(const QString &Valeur);
    bool BoutonAnnuler() const { return FBoutonAnnuler; }
    void SetBoutonAnnuler(bool Valeur);
    int ValeurMaxi() const { return FValeurMaxi; }
    // Also brings Valeur back to 0.
    void SetValeurMaxi(int Valeur);
    int Valeur() const { return FValeur; }
    // Never beyond ValeurMaxi, so that a handler moving it cannot run past the end.
    void SetValeur(int Valeur);
    bool Annuler() const { return FAnnuler; }
    void SetAnnuler(bool Valeur) { FAnnuler = Valeur; }
    // Called at every step with the component as sender.
    std::function<void(TFeuilleProgression *Sender)> SurIncrementationValeur;

    // Shows the window modally and runs the steps; nothing when ValeurMaxi is not positive. Without a
    // widgets application (or off the main thread) the steps run without a window.
    void Executer();
    void Rafraichir();

    // The open window, null when none.
    TFormProgression *Form() const { return FForm; }

private:
    void Boucle();

    bool FAnnuler = false;
    bool EnCours = false;
    bool FBoutonAnnuler = false;
    QString FTexte;
    QString FTitre = QStringLiteral("Patientez...");
    int FValeur = 0;
    int FValeurMaxi = 0;
    TFormProgression *FForm = nullptr;
};

// The window of TFeuilleProgression.
class TFormProgression : public QDialog
{
    Q_OBJECT

public:
    explicit TFormProgression(QWidget *Parent = nullptr);

    TPanneauTheme *PanelProgression = nullptr;
    QLabel *LabelInfos = nullptr;
    TQELProgressBar *QelProgressBar = nullptr;
    TPanneauTheme *PanelAnnuler = nullptr;
    TXPBitBtn *BitBtnAnnuler = nullptr;

    // Runs once, when the window has first painted itself on screen.
    std::function<void()> SurActivation;
    // Set once the steps are over: only then may the window close.
    void Terminer();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    bool FTermine = false;
};
