#pragma once

#include "dsn/cadres/FrameDsn.h"
#include "model/base/EntiteQelPaie.h"
#include "model/base/QelListe.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class TDateValeur;
class TDeclarationContrat;
class TEditDate;
class TFormGestionLieuxTravail;
class TListeDeclarationModifContrat;

// clang-format off
#define QEL_PROPRIETES_TLigneChangementContrat(P) \
    P(Date, Date)                                 \
    P(Texte, Valeur)
// clang-format on

// One dated value of a contract change as the values grid edits it; the value it stands for is
// written only once the line is complete.
class TLigneChangementContrat : public TEntiteId
{
    QEL_ENTITE(TLigneChangementContrat, TEntiteId)

    TDateValeur *Origine = nullptr;
};

// The changes of one contract in one declaration: for each rubric of the change block, its dated
// values (from such date, such value), with the payroll recalculation depth date. Embedded in the
// contract frame; editable while the declaration is being prepared (state 10). A rubric never holds
// two values on one date: the second is refused when its line is left.
class TFrameModifContratDSN : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameModifContratDSN(QWidget *Parent = nullptr);
    ~TFrameModifContratDSN() override;

    // Raises "L'identifiant de déclaration n'est pas cohérent." for a contract of another declaration.
    void ChargerFrame(TCacheQelPaie *Cache, TDeclarationContrat *Dc, TDsnDossier *Dsn);
    // Stores the change lists when one was changed or emptied; deletes the contract's changes when
    // none is left.
    void Valider() override;
    // Puts back the values the frame found at its load.
    void AnnulerModifications();

    QListWidget *ListBoxRubriques = nullptr;
    QCheckBox *CheckBoxAffichage = nullptr;
    QLabel *LabelPasDeDetail = nullptr;
    QWidget *PanelProfondeur = nullptr;
    TEditDate *EditDateProfondeur = nullptr;
    QWidget *PanelBoutons = nullptr;
    TXPBitBtn *XPBitBtnAjouterValeur = nullptr;
    TXPBitBtn *XPBitBtnSupprimerValeur = nullptr;
    TXPBitBtn *XPBitBtnLieuxTravail = nullptr;
    TBlocListe Valeurs;

    // The selected rubric's change list; null when none is selected.
    TListeDeclarationModifContrat *ListeCourante() const;
    // Selects the rubric's entry; false when the list box does not show it.
    bool SelectionnerRubrique(const QString &Rubrique);

    void ListBoxRubriquesClick();
    void XPBitBtnAjouterValeurClick();
    void XPBitBtnSupprimerValeurClick();
    void XPBitBtnLieuxTravailClick();
    // Stands in for the workplaces window's modal run (tests).
    std::function<void(TFormGestionLieuxTravail &Fenetre)> SurFenetreLieux;

protected:
    void Recharger() override;

private:
    void ChargerListBox();
    void DefinirColonneValeur(const QString &Rubrique);
    void ChargerLignes();
    void MettreAJourCompte();
    // The message that refuses the current line, empty when it may be left.
    QString RefusLigne(const TLigneChangementContrat &Ligne) const;
    // Whether a rubric that had values at the load has none now.
    bool RubriqueVideeDepuisChargement() const;

    TDeclarationContrat *FDeclarationContrat = nullptr;
    QList<TListeDeclarationModifContrat *> FListeModifications;
    int FNbModificationSurChargement = 0;
    std::vector<std::unique_ptr<TListeDeclarationModifContrat>> FSauvegardeInitiale;
    std::unique_ptr<TQelListe<TLigneChangementContrat>> FLignes;
    bool FMuet = false;
    qint64 FProchainId = 1;
    TFormGestionLieuxTravail *FFenetreLieux = nullptr;
};
