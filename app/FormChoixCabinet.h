#pragma once

#include "ui/forms/FicheBDD.h"

class QComboBox;
class QLabel;
class TXPBitBtn;

// "Choix cabinet": the signed-in collaborator picks the cabinet to open.
class TFormChoixCabinet : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormChoixCabinet(QWidget *Parent = nullptr);

    // Lists the collaborator's cabinets; with one, takes it without showing anything; with several, shows
    // the dialog. The chosen cabinet becomes the front end's current one. Answers 1 when a cabinet was
    // taken, 0 when the collaborator has none, or the dialog's result otherwise.
    int ChoisirCabinet();

    QComboBox *cbbCabinet = nullptr;
    TXPBitBtn *btnFermerBitBtnOk = nullptr;
    TXPBitBtn *btnFermerBitBtnAnnuler = nullptr;

private:
    QLabel *lblCabinet = nullptr;
};
