#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;

// The document-name mask of one function: the mask is edited in place and a placeholder chosen in
// the list goes in at the caret.
class TFormChoixMasqueDocument : public QDialog
{
    Q_OBJECT

public:
    explicit TFormChoixMasqueDocument(QWidget *Parent = nullptr);

    // The placeholders offered, each with its description.
    static const QList<std::pair<QString, QString>> &Balises();

    // Shows the mask of the function; the edited mask after "&OK", empty after "&Annuler".
    bool AfficherFeuille(const QString &Fonction, const QString &Masque, QString &NouveauMasque);
    // The window on the mask of the function, before it shows.
    void Preparer(const QString &Fonction, const QString &Masque);
    // Puts the placeholder of row Index of the list in at the caret.
    void InsererBalise(int Index);

    QLineEdit *EditMasque = nullptr;
    QListWidget *ListeBalises = nullptr;
};
