/*
 * Shows four radio buttons and translates between their positions and tracking codes.
 * AfficherFeuille preselects the record's state, runs the dialog and reads the choice back, with
 * both translations left to CommandesDsn. Cancelling clears the selection, so a cancelled dialog
 * and one without a choice end the same way, with position -1.
 */
#include "app/dsn/FormModifEtatDecl.h"

#include "app/suivi/CommandesDsn.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormModifEtatDecl::TFormModifEtatDecl(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(u"FormModifEtatDecl"_s);
    setWindowTitle(u"Modification de l'état de la déclaration"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *disposition = new QVBoxLayout(this);
    RadioGroupEtat = new QGroupBox(u"Déclaration"_s, this);
    RadioGroupEtat->setObjectName(u"RadioGroupEtat"_s);
    auto *colonnes = new QHBoxLayout(RadioGroupEtat);
    FItems = new QButtonGroup(this);
    const QStringList items{u"Calculée"_s, u"Générée"_s, u"Acceptée"_s, u"Refusée"_s};
    // The loop index becomes the button's id, which ItemIndex returns and CommandesDsn translates.
    // Reordering the labels without changing those translations would make a button stand for
    // another state.
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), RadioGroupEtat);
        FItems->addButton(b, i);
        colonnes->addWidget(b);
    }
    disposition->addWidget(RadioGroupEtat);
    auto *bas = new QHBoxLayout;
    bas->addStretch();
    ButtonOk = new QPushButton(u"&OK"_s, this);
    ButtonOk->setObjectName(u"ButtonOk"_s);
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(u"A&nnuler"_s, this);
    ButtonCancel->setObjectName(u"ButtonCancel"_s);
    bas->addWidget(ButtonOk);
    bas->addWidget(ButtonCancel);
    disposition->addLayout(bas);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDsdEtat TFormModifEtatDecl::AfficherFeuille(TDsdEtat Etat)
{
    TFormModifEtatDecl dialogue(QApplication::activeWindow());
    dialogue.PositionnerEtat(Etat);
    // The result of exec is not needed, because done has already removed the choice if the user
    // cancelled.
    dialogue.exec();
    return dialogue.EtatChoisi();
}

void TFormModifEtatDecl::PositionnerEtat(TDsdEtat Etat)
{
    SetItemIndex(CommandesDsn::PositionEtat(Etat));
}

int TFormModifEtatDecl::ItemIndex() const
{
    return FItems->checkedId();
}

void TFormModifEtatDecl::SetItemIndex(int Index)
{
    // No button has the id -1, so that value, like another unknown position, goes on to the
    // clearing below.
    if (QAbstractButton *b = FItems->button(Index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: it lets go of it for the time of the clearing.
    FItems->setExclusive(false);
    for (QAbstractButton *b : FItems->buttons())
        b->setChecked(false);
    FItems->setExclusive(true);
}

TDsdEtat TFormModifEtatDecl::EtatChoisi() const
{
    return CommandesDsn::EtatChoisi(ItemIndex());
}

// QDialog's accept and reject both end here, so one override covers each way of closing. The
// choice is cleared before the base class ends the dialog.
void TFormModifEtatDecl::done(int Resultat)
{
    // Cancel (button, Escape or the close box) gives no choice at all.
    if (Resultat != QDialog::Accepted)
        SetItemIndex(-1);
    QDialog::done(Resultat);
}
