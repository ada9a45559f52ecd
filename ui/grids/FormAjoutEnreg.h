#pragma once

#include "ui/macro/FicheMacro.h"

#include <functional>

class QLabel;
class QLineEdit;
class TXPBitBtn;

// Asks the primary-key value of a record to add. Keys typed are filtered as codes: letters
// upper-cased, digits, A to Z and "_" (a space becomes "_"), "#" when CarDiese; a pasted text goes
// through the same filter character by character. A macro form ("#FORMAJOUTENREG").
class TFormAjoutEnreg : public TFicheMacro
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
    // The key filter (OnKeyPress or the code filter) on one character; a null character is refused.
    void Filtrer(QChar &Cle) const;
    // Inserts the clipboard's text, filtered, in place of the selection.
    void CollerFiltre();

    bool FCarDiese = false;
    QString FCode;
};
