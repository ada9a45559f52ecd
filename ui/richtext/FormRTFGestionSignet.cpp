/*
 * Lists an editor's bookmarks and lets the user add, delete or jump to them. AfficherFeuille ties
 * the reused window to an editor, which the window does not own, and every action then works on
 * that editor. The list is a copy of the names, so adding and deleting end by filling it again,
 * updating the buttons and choosing a row. The check box drives the display of the markers in the
 * text.
 */
#include "ui/richtext/FormRTFGestionSignet.h"

#include "ui/richtext/EditeurTexteRTF.h"
#include "ui/richtext/FormRTFAjoutSignet.h"
#include "ui/richtext/SignetsRTF.h"
#include "ui/windows/QELCreerFiches.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormRTFGestionSignet::TFormRTFGestionSignet()
    : TQELForm(nullptr, Qt::Dialog)
{
    setObjectName(u"FormRTFGestionSignet"_s);
    setWindowTitle(u"Gestion des signets"_s);
    auto *principal = new QHBoxLayout(this);
    auto *gauche = new QVBoxLayout;
    gauche->addWidget(new QLabel(u"Liste des signets"_s, this));
    FListe = new QListWidget(this);
    FListe->setObjectName(u"ListeSignets"_s);
    FListe->installEventFilter(this);
    gauche->addWidget(FListe);
    FAfficher = new QCheckBox(u"Afficher les signets"_s, this);
    FAfficher->setChecked(true);
    gauche->addWidget(FAfficher);
    principal->addLayout(gauche);
    auto *droite = new QVBoxLayout;
    auto *ajouter = new QPushButton(u"&Ajouter"_s, this);
    FSupprimer = new QPushButton(u"&Supprimer"_s, this);
    FAller = new QPushButton(u"A&ller au signet"_s, this);
    auto *fermer = new QPushButton(u"&Fermer"_s, this);
    for (QPushButton *b : {ajouter, FSupprimer, FAller, fermer}) {
        // An auto-default button of a dialog answers Enter; without this, Enter pressed in the
        // list could set one off.
        b->setAutoDefault(false);
        droite->addWidget(b);
    }
    droite->addStretch();
    principal->addLayout(droite);
    resize(380, 260);

    connect(ajouter, &QPushButton::clicked, this, &TFormRTFGestionSignet::Ajouter);
    connect(FSupprimer, &QPushButton::clicked, this, &TFormRTFGestionSignet::Supprimer);
    connect(FAller, &QPushButton::clicked, this, [this] {
        AllerAuSignet();
        done(mrOk);
    });
    connect(fermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(FListe, &QListWidget::itemClicked, this, &TFormRTFGestionSignet::AllerAuSignet);
    connect(FAfficher, &QCheckBox::toggled, this,
            [this](bool Coche) { SignetsRTF::AfficherSignets(FEditeur, Coche); });
}

TFormRTFGestionSignet *TFormRTFGestionSignet::Instance()
{
    static TFormRTFGestionSignet *fiche = nullptr;
    ObtenirCreerFiches().CreerFiche(fiche);
    return fiche;
}

int TFormRTFGestionSignet::AfficherFeuille(TEditeurTexteRTF *Editeur)
{
    // The editor comes first because the calls below read it. The markers are set explicitly,
    // since the box sends no signal when its state has not changed since the last showing.
    FEditeur = Editeur;
    Remplir();
    MajBoutons();
    SignetsRTF::AfficherSignets(FEditeur, FAfficher->isChecked());
    // Deleting and jumping need a current row. Choosing it from code is not a click, so the caret
    // does not move.
    if (FListe->count() > 0)
        FListe->setCurrentRow(0);
    return exec();
}

bool TFormRTFGestionSignet::SignetVisible() const
{
    return FAfficher->isChecked();
}

void TFormRTFGestionSignet::SetSignetVisible(bool Valeur)
{
    FAfficher->setChecked(Valeur);
}

void TFormRTFGestionSignet::Remplir()
{
    // Clearing also loses the current row, which callers have to choose again.
    FListe->clear();
    if (FEditeur)
        FListe->addItems(FEditeur->Signets());
}

void TFormRTFGestionSignet::MajBoutons()
{
    // Relies on the list's count, so it has to come after Remplir.
    FSupprimer->setEnabled(FListe->count() > 0);
    FAller->setEnabled(FSupprimer->isEnabled());
}

void TFormRTFGestionSignet::AllerAuSignet()
{
    if (FEditeur && FListe->currentItem())
        FEditeur->AllerAuSignet(FListe->currentItem()->text());
}

void TFormRTFGestionSignet::Ajouter()
{
    if (!FEditeur)
        return;
    TFormRTFAjoutSignet *nom = TFormRTFAjoutSignet::Instance();
    // The proposed name is drawn from the editor's selection; cancelling creates nothing.
    nom->SetSignet(SignetsRTF::NomSignetSelection(FEditeur));
    if (nom->AfficherFeuille())
        SignetsRTF::CreerSignet(FEditeur, nom->Signet(), FAfficher->isChecked());
    Remplir();
    MajBoutons();
    if (FListe->count() > 0)
        FListe->setCurrentRow(FListe->count() - 1);
}

void TFormRTFGestionSignet::Supprimer()
{
    QListWidgetItem *ligne = FListe->currentItem();
    if (!FEditeur || !ligne)
        return;
    const QString nom = ligne->text();
    if (BoiteRTF::Afficher(u"Êtes-vous sûr de vouloir supprimer le signet \"%1\" ?"_s.arg(nom),
                           mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
        return;
    // The markers are hidden during the deletion by unticking the box, whose signal reaches the
    // editor, and the user's choice is put back at the end.
    const bool afficher = FAfficher->isChecked();
    FAfficher->setChecked(false);
    // Read before the list is refilled, which would lose it. Deleting row 1 of 3 leaves 2 names
    // and chooses row 1, the following bookmark; deleting row 2 finds no such row left and chooses
    // the last, row 1.
    const int index = FListe->currentRow();
    // The jump has to come before the deletion, after which the name can no longer be found.
    FEditeur->AllerAuSignet(nom);
    FEditeur->SupprimerSignet(nom);
    Remplir();
    MajBoutons();
    if (index < FListe->count())
        FListe->setCurrentRow(index);
    else if (FListe->count() > 0)
        FListe->setCurrentRow(FListe->count() - 1);
    FAfficher->setChecked(afficher);
}

bool TFormRTFGestionSignet::eventFilter(QObject *Objet, QEvent *Event)
{
    // Space in the list acts as the jump button, so it also closes the window. The key is consumed
    // even when that button is disabled, and the list does not handle it.
    if (Objet == FListe && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
        if (FAller->isEnabled())
            FAller->click();
        return true;
    }
    return TQELForm::eventFilter(Objet, Event);
}
