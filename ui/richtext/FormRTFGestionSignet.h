#pragma once

#include "ui/windows/QELForm.h"

#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;
class TEditeurTexteRTF;

// "Gestion des signets": the bookmarks of a document, listed; the caret goes to one, one is added or
// deleted (its text stays), the markers are shown or hidden. Created once, then reused.
class TFormRTFGestionSignet : public TQELForm
{
    Q_OBJECT

public:
    TFormRTFGestionSignet();
    // The one window, created on first use through the tracked-forms list.
    static TFormRTFGestionSignet *Instance();

    // Fills the list from the document, applies the check box to the markers and shows the window
    // modally; answers its modal result.
    int AfficherFeuille(TEditeurTexteRTF *Editeur);
    bool SignetVisible() const;
    void SetSignetVisible(bool Valeur);

    QListWidget *Liste() const { return FListe; }
    QPushButton *BoutonSupprimer() const { return FSupprimer; }
    QPushButton *BoutonAller() const { return FAller; }
    void Ajouter();
    void Supprimer();
    void AllerAuSignet();

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void Remplir();
    void MajBoutons();

    QPointer<TEditeurTexteRTF> FEditeur;
    QListWidget *FListe;
    QCheckBox *FAfficher;
    QPushButton *FSupprimer;
    QPushButton *FAller;
};
