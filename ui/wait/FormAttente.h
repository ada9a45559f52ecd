#pragma once

#include "dal/Attente.h"
#include "ui/macro/FicheMacro.h"

class QLabel;
class TPanneauTheme;
class TQELProgressBar;
class TXPBitBtn;

// The window of a TAttente: its text, a progress bar while the maximum is positive and, when asked
// for, a cancel button. It runs the component's treatment once, on the main thread, as soon as it is
// shown, and closes itself when the treatment ends. Cancelling is cooperative: the button only sets
// the flag and the event the treatment looks at. The window cannot be closed by hand meanwhile.
class TFormAttente : public TFicheMacro, public IFenetreAttente
{
    Q_OBJECT

public:
    // Raises an error when Owner is null: the window lives only for its component.
    explicit TFormAttente(TAttente *Owner);
    ~TFormAttente() override;

    // True once the treatment raised an error (shown to the user unless it was EAbort).
    bool Erreur() const { return FErreur; }
    bool TraitementEnCours() const { return FTraitementEnCours; }
    bool TraitementAnnuler() const { return FTraitementAnnule; }

    void Actualiser(const TAttente &Attente) override;
    void Rafraichir() override;
    bool TraitementAnnule() const override { return FTraitementAnnule; }
    TEvenementManuel &EventAnnuler() override { return FEventAnnuler; }

    QLabel *LabelAttente = nullptr;
    TQELProgressBar *QelProgressBar = nullptr;
    TPanneauTheme *PanelBoutonAnnuler = nullptr;
    TXPBitBtn *XPBitBtnAnnuler = nullptr;

    // The display installed for TAttente: opens the window modally over the treatment; once it is
    // closed, a treatment that failed ends the call with EAbort (its message has been shown). Without
    // a widgets application, or off the main thread, the treatment runs directly.
    static void ExecuterAvecFenetre(TAttente &Attente);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void LancerTraitement();
    void Annuler();

    TAttente *FAttente;
    TPanneauTheme *FPanel = nullptr;
    bool FErreur = false;
    bool FTraitementEnCours = false;
    bool FTraitementAnnule = false;
    bool FTermine = false;
    TEvenementManuel FEventAnnuler;
};
