#pragma once

#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "ui/windows/QELForm.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;

// "Choix d'un dossier": the accounting dossier that receives an establishment's entries, among the
// dossiers of the client component that have an accounting code, the user's portfolio or all those
// the user manages, searched by code or name.
class TFormChoixDossierTransfertCompta : public TQELForm
{
    Q_OBJECT

public:
    using TListe = NET::QELVeyClientCOM::TArrayOfIDossier;

    explicit TFormChoixDossierTransfertCompta(QWidget *Parent = nullptr);

    // The modal result; AdrIdChoisi the chosen dossier's address id, "0" when cancelled.
    static int AfficherFeuille(const TListe &ListeComplete, const TListe &ListePortefeuille,
                               QString &AdrIdChoisi, QWidget *Parent = nullptr);
    void Preparer(const TListe &ListeComplete, const TListe &ListePortefeuille);
    void RemplirGrille(const TListe &Liste);
    void CheckBoxPortefeuilleClick();
    // The ID column of the selected row.
    QString IdChoisi() const;

    QCheckBox *CheckBoxPortefeuille() const { return FPortefeuille; }
    QLineEdit *EditRecherche() const { return FRecherche; }
    QTableWidget *Grille() const { return FGrille; }

private:
    TListe FListeComplete;
    TListe FListePortefeuille;
    QCheckBox *FPortefeuille;
    QLineEdit *FRecherche;
    QTableWidget *FGrille;
};
