#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The component's sign-in dialog: a collaborator code and a password, tried by the caller's sign-in
// until it succeeds or the user gives up. A refused attempt shows the reason and empties the password
// field; the password is never kept by the dialog.
class TDialogueChoixCollaborateur : public QDialog
{
    Q_OBJECT

public:
    // Tries a sign-in; false with the reason in Erreur.
    using TConnexion = std::function<bool(const QString &Code, const QString &MotDePasse, QString &Erreur)>;

    TDialogueChoixCollaborateur(const QString &Titre, const QString &Code, TConnexion Connexion,
                                QWidget *Parent = nullptr);

    QLineEdit *EditCode() const { return FCode; }
    QLineEdit *EditMotDePasse() const { return FMotDePasse; }
    QLabel *LabelErreur() const { return FErreur; }
    QPushButton *BoutonOK() const { return FOK; }

private:
    void Valider();
    // The dialog's height follows the wrapped reason, never less than what its rows need.
    void GarderPlace();

    TConnexion FConnexion;
    QLineEdit *FCode;
    QLineEdit *FMotDePasse;
    QLabel *FErreur;
    QPushButton *FOK;
};
