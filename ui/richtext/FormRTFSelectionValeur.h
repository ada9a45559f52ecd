#pragma once

#include "ui/windows/QELForm.h"

class QLabel;
class QLineEdit;

// The value prompt of the editor's table commands ("Largeur de colonne", "Hauteur de ligne"): digits
// only; OK with a text that is no integer says so and keeps the window open. Created once, then reused.
class TFormRTFSelectionValeur : public TQELForm
{
    Q_OBJECT

public:
    TFormRTFSelectionValeur();
    static TFormRTFSelectionValeur *Instance();

    void SetTitre(const QString &Valeur) { setWindowTitle(Valeur); }
    void SetLibelle(const QString &Valeur);
    // Reading: the edit's text as an integer, 0 when it is not one.
    int Valeur() const;
    void SetValeur(int Valeur);
    // Shows the window modally; true when closed with OK.
    bool Executer();

    QLineEdit *Edition() const { return FEdition; }
    void done(int Resultat) override;

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    QLabel *FLibelle;
    QLineEdit *FEdition;
};
