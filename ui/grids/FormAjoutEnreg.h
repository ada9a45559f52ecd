#pragma once

#include "ui/windows/QELForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class TXPBitBtn;

// Asks the primary-key value of a record to add. Keys typed are filtered as codes: letters
// upper-cased, digits, A to Z and "_" (a space becomes "_"), "#" when CarDiese.
class TFormAjoutEnreg : public TQELForm
{
    Q_OBJECT

public:
    // Filters one typed character; a null character refuses the key.
    using TFiltreTouche = std::function<void(QChar &Key)>;

    explicit TFormAjoutEnreg(QWidget *Parent = nullptr);

    bool CarDiese() const { return FCarDiese; }
    void SetCarDiese(bool Valeur) { FCarDiese = Valeur; }
    // The value shown when the window opens.
    void SetCode(const QString &Valeur) { FCode = Valeur; }
    // Replaces the code filter of the key edit when set.
    TFiltreTouche OnKeyPress;

    QLabel *LabelClePrimaire = nullptr;
    QLineEdit *MaskEditClePrimaire = nullptr;
    TXPBitBtn *BoutonOK = nullptr;
    TXPBitBtn *BoutonAnnuler = nullptr;

protected:
    void DoShow() override;
    bool eventFilter(QObject *Objet, QEvent *Evenement) override;

private:
    bool FCarDiese = false;
    QString FCode;
};
