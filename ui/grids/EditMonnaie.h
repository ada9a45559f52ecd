#pragma once

#include "base/Currency.h"
#include "ui/grids/DBEdit.h"

#include <QLineEdit>
#include <limits>

// An amount of money: shown formatted (grouping, two or four decimals) and coloured by sign, typed
// as a plain number with its keys filtered, or computed in the calculator mode (F12), where the
// text is a formula run by the formula evaluator when Enter is pressed or the control is left.
// The text is right-aligned.
class TEditMonnaie : public QLineEdit
{
    Q_OBJECT

public:
    // The amount standing for "no amount" when GestionVide is set: the greatest currency value.
    static constexpr Currency MontantVide = Currency::FromRaw(std::numeric_limits<qint64>::max());

    explicit TEditMonnaie(QWidget *Parent = nullptr);

    Currency Montant() const { return FMontant; }
    // Stores the amount, shows it formatted and ends the calculator mode.
    void SetMontant(Currency Valeur);
    bool VideAZero() const { return FVideAZero; }
    void SetVideAZero(bool Valeur);
    bool QuatreDecimales() const { return FQuatreDecimales; }
    void SetQuatreDecimales(bool Valeur) { FQuatreDecimales = Valeur && FAffCentimes; }
    bool GestionVide() const { return FGestionVide; }
    void SetGestionVide(bool Valeur) { FGestionVide = Valeur; }
    bool AffCentimes() const { return FAffCentimes; }
    void SetAffCentimes(bool Valeur);
    bool ModeOp() const { return FModeOp; }
    void SetModeOp(bool Valeur);
    void SetEnabled(bool Valeur);

    // The text trimmed, without any blank.
    QString TexteSansFormat() const;
    // The amount being typed, read leniently; sets TexteNumeriqueEnCoursSaisie.
    Currency MontantEnCoursSaisie();
    QString TexteNumeriqueEnCoursSaisie();

    // Turns the text into Montant: the formula's value in calculator mode ("Erreur de syntaxe !"
    // and 0 when it fails), else the number typed ("Attention: montant incorrect !" and the amount
    // kept when it does not read).
    void Valider();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void Afficher();
    void MettreCouleur();

    Currency FMontant;
    bool FVideAZero = false;
    bool FQuatreDecimales = false;
    bool FGestionVide = false;
    bool FAffCentimes = true;
    bool FModeOp = false;
    // Whether the user is in the box: from entering it until leaving it. Another window or a menu
    // taking the focus for a while is no leaving, and giving it back no entering.
    bool FEntree = false;
    QString FTexteNumeriqueEnCoursSaisie;
};

// The data-aware amount edit: edits a currency field and, while it does not have the focus, shows
// the field's amount formatted and coloured by sign. Cents are always shown; there is no
// calculator mode.
class TDBEditMonnaie : public TDBEdit
{
    Q_OBJECT

public:
    explicit TDBEditMonnaie(QWidget *Parent = nullptr);

    bool QuatreDecimales() const { return FQuatreDecimales; }
    void SetQuatreDecimales(bool Valeur)
    {
        FQuatreDecimales = Valeur;
        update();
    }
    // Whether the user is in the box; another window or a menu taking the focus for a while does not
    // take the user out of it.
    bool ALeFocus() const { return FALeFocus; }

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    bool FQuatreDecimales = false;
    bool FALeFocus = false;
};

namespace EditMonnaie {

// Whether a character typed into an amount box may go in, by the rules both amount edits share.
// A decimal separator typed into an empty or wholly selected box makes the box "0" and the
// separator, caret at the end; the character is then consumed (the answer is false).
bool FiltrerCaractere(QLineEdit *Edit, QChar &Caractere, bool ModeOp, bool AffCentimes, int Decimales);

} // namespace EditMonnaie
