#pragma once

#include "ui/windows/FormList.h"
#include "ui/windows/QELForm.h"

class QTextEdit;

// A long comment shown in full in a small read-only window, centred on its owner. Closing the window
// (Escape included) frees it.
class TFormMemoSuperviseur : public TQELForm
{
    Q_OBJECT
public:
    TFormMemoSuperviseur(QWidget *AOwner, const QString &Contenu, const QString &Titre);
    QTextEdit *RichEditContenu() const { return FContenu; }

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    QTextEdit *FContenu;
};

// The open memo windows by identifier: asking again for an identifier brings its window forward.
class TFormMemoSuperviseurList : public TFormList
{
public:
    // Creates and shows the window, registers it under Identifiant and brings it to front.
    TFormMemoSuperviseur *CreerAfficher(const QString &Identifiant, QWidget *AOwner, const QString &Contenu,
                                        const QString &Titre);
    // Brings the identifier's window forward, or creates it.
    void Montrer(const QString &Identifiant, QWidget *AOwner, const QString &Contenu, const QString &Titre);
};
