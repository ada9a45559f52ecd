#pragma once

#include "ui/forms/FicheBDD.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The client component's error dialog "Erreur": the caller's message, OK, and a Detail button that
// shows the service's full error text (or its short text when the full one is blank).
class TFormMessageQELVeyClientCom : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFormMessageQELVeyClientCom(QWidget *Parent = nullptr);

    // Fills the dialog: the message as it is, the detail text, the Detail button enabled only with one.
    void Preparer(const QString &MessageBase, const QString &MessageErreur,
                  const QString &MessageErreurComplet);
    // Fills the dialog and shows it modally.
    void AfficherFeuille(const QString &MessageBase, const QString &MessageErreur,
                         const QString &MessageErreurComplet);
    const QString &MsgErreur() const { return FMsgErreur; }

    QWidget *PanelCentral = nullptr;
    QLabel *VirtualImage = nullptr;
    QLabel *StaticTextMessage = nullptr;
    QWidget *PanelBas = nullptr;
    QPushButton *XPBitBtnOK = nullptr;
    QPushButton *XPBitBtnDetail = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QString FMsgErreur;
};

// Installs the dialog as the wrappers' display of advanced errors (AfficherErreurAvance): one dialog,
// created on first use and reused; nothing is shown while an interface macro is played. The database
// tools' refused sign-in goes to the program's message box.
void InstallerAffichageErreursVeyClient();
