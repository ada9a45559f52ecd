#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class TDeclarationArretTravail;
class TEditDate;

// One work stoppage of an employee in a declaration, with its subrogation and its therapeutic
// part-time periods. Its check runs before anything is written; its cancel button stays in every
// state (it only loads the controls again).
class TFrameArretTravail : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameArretTravail(QWidget *Parent = nullptr);
    ~TFrameArretTravail() override;

    // Raises "L'identifiant de déclaration n'est pas cohérent." for a stoppage of another declaration.
    void ChargerFrame(TCacheQelPaie *Cache, TDeclarationArretTravail *ArretTravail, TDsnDossier *Dsn);
    // Raises the first failing rule's message; then AvantValider.
    virtual void Verifier();
    void Valider() override;

    TDeclarationArretTravail *ArretTravail() const { return FArretTravail; }

    // Before a validation, after the checks.
    std::function<void(TFrameArretTravail &)> AvantValider;
    // When the start reason or the last day worked typed differs from the stoppage's.
    std::function<void(TFrameArretTravail &)> TraitementApresModif;

    QLabel *LabelEntete = nullptr;
    TXPBitBtn *XPBitBtnAnnulerSaisie = nullptr;
    QWidget *PanelArret = nullptr;
    QComboBox *ComboBoxMotifDebut = nullptr;
    TEditDate *EditDateDjtp = nullptr;
    TEditDate *EditDateFinPrev = nullptr;
    QCheckBox *CheckBoxSubro = nullptr;
    TEditDate *EditDateDebutSubro = nullptr;
    TEditDate *EditDateFinSubro = nullptr;
    TQELEditChoixListe *QELEditChoixListeBanque = nullptr;
    TEditDate *EditDateReprise = nullptr;
    QComboBox *ComboBoxMotifReprise = nullptr;
    TEditDate *EditDateAccident = nullptr;
    QLineEdit *EditSiretCent = nullptr;
    QGroupBox *PanelTpsPartielTherapeutique = nullptr;
    TBlocListe TpsPartiel;

    // The rules of the controls.
    void EditDateChange();
    void ComboBoxMotifDebutChange();
    void CheckBoxSubroClick();
    void XPBitBtnAjoutTpsPartielTherapeutiqueClick();
    void XPBitBtnSupprTpsPartielTherapeutiqueClick();

protected:
    void Recharger() override;

private:
    void ChargerArretTravail();
    void RegleReprise();

    TDeclarationArretTravail *FArretTravail = nullptr;
    bool FChargement = false;
};
