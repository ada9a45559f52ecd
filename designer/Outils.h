#pragma once

#include "designer/Feuille.h"

#include <QDialog>
#include <QHash>

class QAbstractButton;
class QButtonGroup;
class QToolButton;

// The toolbox: which kind of element the next click on the sheet creates ("Sélection": none), and
// the front and back commands. It stays on top of the designer window it serves.
class TFormBoiteAOutils : public QDialog
{
    Q_OBJECT

public:
    explicit TFormBoiteAOutils(QWidget *Parent = nullptr);
    // The button of that name ("SpeedButtonLabel"...), or null.
    QToolButton *Bouton(const QString &Nom) const { return FBoutons.value(Nom); }
    // Presses the button and runs its click, as the designer's insertion actions do.
    bool Presser(const QString &Nom);
    void PresserSelection();

private:
    void Cliquer(QAbstractButton *Bouton);
    QHash<QString, QToolButton *> FBoutons;
    QHash<QAbstractButton *, TCClass> FClasses;
    QButtonGroup *FGroupe = nullptr;
};

// The alignment palette: elements against the active band's edges and size, and against the last
// selected element.
class TFormAssistantAlignement : public QDialog
{
    Q_OBJECT

public:
    enum TAlignement {
        alBordGauche,
        alBordHaut,
        alBordBas,
        alBordDroit,
        alHauteurBande,
        alLargeurBande,
        alEnHaut,
        alEnBas,
        alADroite,
        alAGauche
    };
    explicit TFormAssistantAlignement(QWidget *Parent = nullptr);
    void Aligner(TAlignement Alignement);
};
