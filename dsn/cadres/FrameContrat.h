#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class QTabWidget;
class TDeclarationContrat;
class TFormGestionLieuxTravail;

// One contract of a declaration: its block and its public-service, unemployment-insurance, risks and
// entertainment fields, one tab each, with the exclusion box and the workplace lists (the workplaces
// window manages them). Every control is named as the control results look for it.
class TFrameContrat : public TFrameDsn
{
    Q_OBJECT

public:
    // Told when the user excludes (true) or includes back (false) the contract.
    using TExclureContratEvent = std::function<void(bool CtExclus)>;
    // One field of the contract: its control, its label and its property.
    struct TChamp;

    explicit TFrameContrat(QWidget *Parent = nullptr);
    ~TFrameContrat() override;

    // Raises "Le contrat n'est pas renseigné.", "La dsn n'est pas renseignée." or "La DSN (Id:%d) et le
    // contrat (Id Dsn:%d) ne correspondent pas.".
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TDeclarationContrat *Contrat,
                      TExclureContratEvent OnChangementExclure = {});
    void Valider() override;

    TDeclarationContrat *Contrat() const { return FDeclarationContrat; }

    QLabel *LabelEnteteContrat = nullptr;
    TXPBitBtn *XPBitBtnAnnulerSaisie = nullptr;
    QCheckBox *CheckBoxExclureContrat = nullptr;
    QTabWidget *PageControlContrat = nullptr;
    QWidget *TabSheetSignaletique = nullptr;
    QWidget *TabSheetFonctionPublique = nullptr;
    QWidget *TabSheetOrganisme = nullptr;
    QWidget *TabSheetRisques = nullptr;
    QWidget *TabSheetDivers = nullptr;
    QComboBox *ComboBoxLieuTvl = nullptr;
    QComboBox *ComboBoxEtabUtil = nullptr;
    TXPBitBtn *XPBitBtnLieuTravail = nullptr;

    // The exclusion box's click: the event, then the tabs hidden while excluded.
    void CheckBoxExclureContratClick();
    // Opens the workplaces window, then rebuilds both workplace lists from the stored ids.
    void XPBitBtnLsLieuTravailClick();
    // Stands in for the workplaces window's modal run (tests).
    std::function<void(TFormGestionLieuxTravail &Fenetre)> SurFenetreLieux;

protected:
    void Recharger() override;

private:
    void ChargerChamps();
    void ChargerLieux();
    QWidget *Controle(const QString &Nom) const;

    TDeclarationContrat *FDeclarationContrat = nullptr;
    TExclureContratEvent FOnChangementExclure;
    bool FChargementEnCours = false;
    QList<QGroupBox *> FGroupes;
    TFormGestionLieuxTravail *FFenetreLieux = nullptr;
};
