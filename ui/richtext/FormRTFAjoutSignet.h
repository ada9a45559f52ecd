#pragma once

#include "ui/windows/QELForm.h"

class QLineEdit;
class QPushButton;

// "Ajout d'un signet": the name of a new bookmark, typed in upper case (a blank becomes "_"; letters,
// digits and "_" only; at most 68 characters). Created once, then reused.
class TFormRTFAjoutSignet : public TQELForm
{
    Q_OBJECT

public:
    TFormRTFAjoutSignet();
    static TFormRTFAjoutSignet *Instance();

    // Writing: the value upper-cased without accents, then trimmed. Reading: the edit's text trimmed.
    QString Signet() const;
    void SetSignet(const QString &Valeur);
    // Shows the window modally; true when closed with OK.
    bool AfficherFeuille();

    QLineEdit *Edition() const { return FEdition; }
    QPushButton *BoutonOK() const { return FOK; }

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    QLineEdit *FEdition;
    QPushButton *FOK;
};
