#pragma once

#include <QDialog>
#include <QPointer>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TEditeurTexteRTF;

// The editor's search ("Rechercher", Ctrl+F) and replace ("Remplacer", Ctrl+H) window, not modal:
// the next occurrence from the caret, starting again from the top once the end is reached.
class TFormRTFRecherche : public QDialog
{
    Q_OBJECT

public:
    TFormRTFRecherche(TEditeurTexteRTF *Editeur, QWidget *Parent);

    // Shows the window for searching, or for replacing too.
    void Afficher(bool Remplacer);
    QLineEdit *Recherche() const { return FRecherche; }
    QLineEdit *Remplacement() const { return FRemplacement; }

    // Selects the next occurrence; false, after saying so, when there is none.
    bool Suivant();
    // Replaces the selected occurrence, then selects the next one.
    void Remplacer();
    // Replaces every occurrence; answers how many.
    int ToutRemplacer();

private:
    QTextDocument::FindFlags Options() const;

    QPointer<TEditeurTexteRTF> FEditeur;
    QLineEdit *FRecherche;
    QLineEdit *FRemplacement;
    QCheckBox *FCasse;
    QList<QWidget *> FPourRemplacer;
};

// The editor's special characters ("Caractères spéciaux"), not modal: a click inserts the character at
// the caret.
class TFormRTFSymboles : public QDialog
{
    Q_OBJECT

public:
    TFormRTFSymboles(TEditeurTexteRTF *Editeur, QWidget *Parent);
    // The characters offered.
    static QString Caracteres();

private:
    QPointer<TEditeurTexteRTF> FEditeur;
};
