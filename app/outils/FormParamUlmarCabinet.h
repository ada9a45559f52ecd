#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TQELPaieDatabase;
class TVirtualImage;

// The token the document-exchange partner gave the cabinet. The token is a secret: it is shown and
// typed masked. The window writes nothing itself; the client component keeps the token it accepts.
class TFormParamUlmarCabinet : public QDialog
{
    Q_OBJECT

public:
    // Validation hands the token to the client component; true when accepted.
    TFormParamUlmarCabinet(TQELPaieDatabase &Superviseur,
                           std::function<bool(const QString &Token)> Validation, QWidget *Parent = nullptr);

    // Loads the stored token (the edit keeps its text when the base has none) and shows the window.
    int AfficherFeuille();
    void ChargerToken();
    // "Valider": closes when the token is accepted, warns and stays open otherwise.
    void Valider();

    static QString AdressePartenaire() { return QStringLiteral("https://www.ulmar.fr"); }

    QLineEdit *edtTokenUlmar = nullptr;
    // The partner's logo and web address: both open the address in the desktop's browser.
    TVirtualImage *VirtualImageUlmar = nullptr;
    QLabel *LabelUlmar = nullptr;
    QPushButton *BoutonValider = nullptr;
    QPushButton *BoutonFermer = nullptr;

private:
    TQELPaieDatabase &FSuperviseur;
    std::function<bool(const QString &)> FValider;
};
