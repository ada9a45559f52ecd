#pragma once

#include "ui/macro/FicheMacro.h"

#include <QStringList>

class QGroupBox;
class QLineEdit;
class TQELStringGrid;
class TXPBitBtn;

// Picks one code from "code=label" lines (or plain codes), with a word search on the last column. A
// macro form ("#FORMCHOIXLISTE": EditRecherche, Grille, XPBitBtnOk, XPBitBtnAnnuler).
class TFormChoixListe : public TFicheMacro
{
    Q_OBJECT

public:
    explicit TFormChoixListe(QWidget *Parent = nullptr);

    // Fills the grid and shows the window; the modal result (mrOk is 1). An empty list is refused
    // with a warning and answers 0.
    int AfficherFeuille(const QStringList &Liste, bool MasquerValeur);
    // A window titled Titre over the list: true with the chosen code in Val when the user confirms.
    static bool AfficherFeuille(const QStringList &Liste, QString &Val, const QString &Titre,
                                bool MasquerValeur);
    // Makes this window the "..." chooser of every typed grid.
    static void InstallerDansGrilles();

    // Fills the grid from the lines; false (the warning shown) for an empty list.
    bool Remplir(const QStringList &Liste, bool MasquerValeur);
    // The code of the selected row; empty when no row is shown.
    QString Valeur() const;

    QGroupBox *GroupeRecherche = nullptr;
    QLineEdit *EditRecherche = nullptr;
    TQELStringGrid *Grille = nullptr;
    TXPBitBtn *BoutonOk = nullptr;
    TXPBitBtn *BoutonAnnuler = nullptr;

private:
    void Rechercher();
};
