/*
 * Asks for a collaborator code and a password and hands them to a sign-in function given by the
 * caller. The OK button runs Valider, which closes the dialog when that function returns true;
 * otherwise it shows the returned reason and calls GarderPlace to make room for it.
 */
#include "suite/client/DialogueChoixCollaborateur.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The caret starts in the password field when a code is given, in the code field otherwise.
TDialogueChoixCollaborateur::TDialogueChoixCollaborateur(const QString &Titre, const QString &Code,
                                                         TConnexion Connexion, QWidget *Parent)
    : QDialog(Parent)
    , FConnexion(std::move(Connexion))
    , FCode(new QLineEdit(Code, this))
    , FMotDePasse(new QLineEdit(this))
    , FErreur(new QLabel(this))
{
    setWindowTitle(Titre);
    setObjectName(u"DialogueChoixCollaborateur"_s);
    FCode->setObjectName(u"EditCode"_s);
    FMotDePasse->setObjectName(u"EditMotDePasse"_s);
    FMotDePasse->setEchoMode(QLineEdit::Password);
    FErreur->setObjectName(u"LabelErreur"_s);
    FErreur->setWordWrap(true);
    FErreur->setStyleSheet(u"color: #b00020"_s);
    // A hidden label takes no room in the layout, so the dialog opens without a gap for the
    // reason.
    FErreur->hide();
    auto *formulaire = new QFormLayout;
    formulaire->addRow(u"Collaborateur :"_s, FCode);
    formulaire->addRow(u"Mot de passe :"_s, FMotDePasse);
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOK = boutons->button(QDialogButtonBox::Ok);
    FOK->setText(u"&OK"_s);
    boutons->button(QDialogButtonBox::Cancel)->setText(u"&Annuler"_s);
    // Connected to Valider rather than to accept, so that a refused sign-in leaves the dialog
    // open.
    connect(boutons, &QDialogButtonBox::accepted, this, &TDialogueChoixCollaborateur::Valider);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(formulaire);
    disposition->addWidget(FErreur);
    disposition->addWidget(boutons);
    (Code.isEmpty() ? FCode : FMotDePasse)->setFocus();
}

void TDialogueChoixCollaborateur::Valider()
{
    QString erreur;
    const bool connecte = FConnexion(FCode->text().trimmed(), FMotDePasse->text(), erreur);
    // Emptied before the result is looked at, so the field holds no password after either outcome.
    FMotDePasse->clear();
    if (connecte) {
        accept();
        return;
    }
    FErreur->setText(erreur);
    FErreur->show();
    GarderPlace();
    FMotDePasse->setFocus();
}

void TDialogueChoixCollaborateur::GarderPlace()
{
    // A window's layout does not make room for the lines of a wrapped text by itself: the dialog grows
    // by them, so that the fields keep their height instead of being squeezed by the reason.
    layout()->activate();
    const int hauteur = layout()->totalHeightForWidth(width());
    // The layout gives -1 when its height does not depend on its width.
    if (hauteur > 0) {
        setMinimumHeight(hauteur);
        if (height() < hauteur)
            resize(width(), hauteur);
    }
}
