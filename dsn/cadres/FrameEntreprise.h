#pragma once

#include "dsn/cadres/FrameDsn.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class TFrameEtablissement;
class TQELEditChoixListe;

// The company block of a declaration: the company, its average headcount for the declaration's
// year (months before 2026), its head establishment (identification and address) and the OETH
// complements of the declaration.
class TFrameEntreprise : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameEntreprise(QWidget *Parent = nullptr);
    ~TFrameEntreprise() override;

    // Raises "L'entreprise et la dsn en cours doivent être renseignés." when either is missing.
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TEntreprise *Ent);
    void Valider() override;

    TEntreprise *Entreprise() const { return FEntreprise; }
    TEntrepriseMillesime *EntrepriseMillesime() const { return FEntrepriseMillesime; }
    TFrameEtablissement *FrameEtablissement() const { return FFrameEtablissement; }

    void ActionAjouterCpltOeth();
    void ActionSupprimerCpltOeth();

    QWidget *PanelEntete = nullptr;
    QLabel *LabelEntete = nullptr;
    TXPBitBtn *XPBitBtnAnnulerSaisie = nullptr;
    QGroupBox *GroupBoxEtabPrincipal = nullptr;
    QGroupBox *GroupBoxEntreprise = nullptr;
    QGroupBox *GroupBoxEff = nullptr;
    QLineEdit *EditSIREN = nullptr;
    QComboBox *ComboBoxImplantation = nullptr;
    TQELEditChoixListe *QELEditChoixCodeConv = nullptr;
    QLineEdit *EditEff = nullptr;
    QLabel *LabelSIREN = nullptr;
    QLabel *LabelImplantation = nullptr;
    QLabel *LabelConvColl = nullptr;
    TBlocListe CpltOeth;

protected:
    void Recharger() override;

private:
    TEntreprise *FEntreprise = nullptr;
    TEntrepriseMillesime *FEntrepriseMillesime = nullptr;
    TFrameEtablissement *FFrameEtablissement = nullptr;
};
