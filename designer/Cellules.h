#pragma once

#include "templates/ChampDynamique.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRect>

#include <functional>

class QPainter;
class TCModification;

// A cell's value changed; AncienneValeur is the value it had when editing began.
using TCEditEvnt = std::function<void(TCRubrique *Composant, const QString &AncienneValeur)>;
// The help text shown for a cell (empty for none).
using TCEditHintEvnt = std::function<QString(TCRubrique *Composant)>;

namespace Cellules {

// A custom format "@" alias ";" table ";" field makes the field a choice list.
bool EstListeChoix(const TCChampDynamique &Champ);
// A date kind, or a custom date format.
bool EstDate(const TCChampDynamique &Champ);

// What the editor does with a typed character.
struct TFiltre
{
    enum TAction {
        faRefuser,     // dropped
        faNormal,      // the editor's own handling (Backspace, Escape)
        faInserer,     // Texte typed in place of the character
        faOuvrirListe, // the choice list opens, searching from the character
    };
    TAction Action = faRefuser;
    QString Texte;
};
// The character filter by the field's display kind: LongueurTexte is the editor's text length before
// the character (a date gets its "/" after the day and the month).
TFiltre FiltrerCaractere(const TCChampDynamique &Champ, bool ModeCalc, QChar Car, int LongueurTexte);

} // namespace Cellules

// The base of a selection frame drawn on the sheet around the element it frames.
class TCCellule
{
public:
    TCCellule(TCModification *Feuille, TCComposant *Contenu);
    virtual ~TCCellule() = default;
    TCComposant *Contenu() const { return FContenu; }
    // The element's bounds grown by 3 pixels on every side.
    QRect Bornes() const;
    virtual void Peindre(QPainter &Painter) const;

protected:
    TCModification *FFeuille;
    TCComposant *FContenu;
};

class TCCase;

// The in-place editor of a cell, over its field: it filters the keys by the field's kind, converts
// and stores the typed value, evaluates a formula in calculator mode, gives the new value to the
// fields of the same code and recomputes the calculated fields.
class TCEdit : public QLineEdit
{
    Q_OBJECT

public:
    TCEdit(TCModification *Feuille, TCCase *Case);
    ~TCEdit() override;

    TCRubrique *Fils() const { return FFils; }
    // Bounds, font and maximum length from the field.
    void SetFils(TCRubrique *Valeur);
    TCModification *FeuilleMere() const { return FFeuille; }
    bool ModeCalc() const { return FModeCalc; }
    void SetModeCalc(bool Valeur) { FModeCalc = Valeur; }
    // Shows the editor over its field with the field's text selected.
    void Entrer();
    // The character as the filter lets it through (the choice list opens for a choice-list field);
    // false when it was dropped.
    bool TaperCaractere(QChar Car);
    // Stores the editor's text in the field (by its kind), hides the editor and runs the leaving.
    void Valider();
    // Hides the editor without storing anything.
    void Abandonner();
    // The floating help text, when one is shown.
    QLabel *FenetreAide() const { return HintWindow; }

    TCEditEvnt SurValider;
    TCEditHintEvnt SurHint;
    // The choice list's rows, replaceable for scripted runs: the chosen value, empty when cancelled.
    static std::function<QString(TCRubrique *Champ, QChar Premier)> SurChoisirDansListe;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    void Stocker();
    void Quitter();
    void OuvrirListe(QChar Premier);
    void Recalculer(TCRubrique *Edite);

    TCModification *FFeuille;
    TCCase *FCase;
    TCRubrique *FFils = nullptr;
    QPointer<QLabel> HintWindow;
    QString AncienneValeur;
    bool FModeCalc = false;
    bool FEnSortie = false;
};

// The frame of the current cell on the fill-in sheet, with its editor.
class TCCase : public TCCellule
{
public:
    TCCase(TCModification *Feuille, TCRubrique *Contenu);
    ~TCCase() override;

    TCRubrique *Rubrique() const { return static_cast<TCRubrique *>(FContenu); }
    TCEdit *Edit() const { return FEdit; }
    bool ModeEdition() const;
    void MAJPosEdition();
    // Starts editing a modifiable cell: with a character that the filter lets through the text
    // becomes that character, with character 0 the field's value is shown selected.
    void Edition(QChar Car);
    void Calculatrice();
    // As Enter in the editor.
    void Valider();
    void Peindre(QPainter &Painter) const override;
    QString Hint;

private:
    TCEdit *FEdit;
};
