#pragma once

#include "core/EntDSD.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "Modification de l'état de la déclaration": forces the tracking state of a declaration among four
// coarse states (calculated, generated, accepted, refused) and gives back the tracking code chosen.
class TFormModifEtatDecl : public QDialog
{
    Q_OBJECT
public:
    explicit TFormModifEtatDecl(QWidget *Parent = nullptr);

    // Shows the dialog on a record in state Etat; the code chosen, 0 when nothing was chosen or the
    // dialog was cancelled.
    static TDsdEtat AfficherFeuille(TDsdEtat Etat);

    // The item of the tracking code preselected (none for a code outside the four groups).
    void PositionnerEtat(TDsdEtat Etat);
    int ItemIndex() const;
    void SetItemIndex(int Index);
    TDsdEtat EtatChoisi() const;

    QGroupBox *RadioGroupEtat = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;

protected:
    void done(int Resultat) override;

private:
    QButtonGroup *FItems = nullptr;
};
