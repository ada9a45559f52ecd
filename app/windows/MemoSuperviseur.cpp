/*
 * Shows a read-only text in a window of its own, through a list that knows its windows by
 * identifier. Montrer first asks the list to show the window of that identifier and creates one
 * only when that fails. A window deletes itself when closed.
 */
#include "app/windows/MemoSuperviseur.h"

#include <QFrame>
#include <QKeyEvent>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormMemoSuperviseur::TFormMemoSuperviseur(QWidget *AOwner, const QString &Contenu, const QString &Titre)
    : TQELForm(AOwner, Qt::Window)
    , FContenu(new QTextEdit)
{
    setObjectName(u"FormMemoSuperviseur"_s);
    // The pointer returned by CreerAfficher is therefore valid only until the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Titre);
    auto *panneau = new QFrame;
    panneau->setObjectName(u"PanelForm"_s);
    auto *disposition = new QVBoxLayout(panneau);
    FContenu->setObjectName(u"RichEditContenu"_s);
    FContenu->setReadOnly(true);
    FContenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QString texte = Contenu;
    texte.replace(u"\r\n"_s, u"\n"_s);
    FContenu->setPlainText(texte);
    disposition->addWidget(FContenu);
    auto *fiche = new QVBoxLayout(this);
    fiche->setContentsMargins(0, 0, 0, 0);
    fiche->addWidget(panneau);
    resize(450, 300);
}

void TFormMemoSuperviseur::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQELForm::keyPressEvent(Event);
}

void TFormMemoSuperviseur::showEvent(QShowEvent *Event)
{
    TQELForm::showEvent(Event);
    if (QWidget *proprietaire = parentWidget()) {
        const QRect cadre = proprietaire->window()->geometry();
        // rect() starts at 0,0, so its centre is half the size: 224,149 for 450 x 300. Subtracting
        // it centres the window on the owner's, at every show.
        move(cadre.center() - rect().center());
    }
}

TFormMemoSuperviseur *TFormMemoSuperviseurList::CreerAfficher(const QString &Identifiant, QWidget *AOwner,
                                                              const QString &Contenu, const QString &Titre)
{
    // Shown without blocking, so that the list can bring it forward while it stays open.
    auto *fiche = new TFormMemoSuperviseur(AOwner, Contenu, Titre);
    fiche->show();
    Ajouter(Identifiant, fiche);
    fiche->raise();
    fiche->activateWindow();
    return fiche;
}

void TFormMemoSuperviseurList::Montrer(const QString &Identifiant, QWidget *AOwner, const QString &Contenu,
                                       const QString &Titre)
{
    // When Afficher succeeds, Contenu and Titre are not used.
    if (!Afficher(Identifiant))
        CreerAfficher(Identifiant, AOwner, Contenu, Titre);
}
