#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class TEditMonnaie;
class TQELEditChoixListe;

// "Honoraires": the fee beneficiaries of a declaration and, for the current one, its fee lines of
// three kinds (remunerations, benefits in kind, allowances taken in charge). A beneficiary is stored
// once its identity is complete (name and first name, or company name, SIREN and NIC); its fee lines
// only then.
class TFrameHonoraires : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameHonoraires(QWidget *Parent = nullptr);
    ~TFrameHonoraires() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn);
    // Raises "Vous devez renseigner le nom et le prénom, ou le SIREN, le NIC et la raison sociale."
    // for a current beneficiary whose identity is incomplete, before anything is stored.
    void Valider() override;

    void XPBitBtnAjouterBeneficiaireClick();
    void XpBitBtnSupprimerBeneficiaireClick();
    void XPBitBtnAjoutExistantClick();
    void AjouterHonoraire(int Type);
    void SupprimerHonoraire(int Type);
    // The key-control rule: a new beneficiary whose identity is complete is stored at once.
    void ControleCleClic();

    // The key a known beneficiary is compared on: name, first name, SIREN and NIC, trimmed and in
    // lower case, joined by ";".
    static QString CleBeneficiaire(const TBeneficiaireHonoraire &B);

    TBlocListe Beneficiaires;
    TBlocListe Remunerations;
    TBlocListe Avantages;
    TBlocListe Indemnites;
    TXPBitBtn *XPBitBtnAjoutExistant = nullptr;
    QGroupBox *GroupBoxBeneficiaire = nullptr;
    QLineEdit *EditNom = nullptr;
    QLineEdit *EditPrenom = nullptr;
    QLineEdit *EditRaisonSociale = nullptr;
    QLineEdit *EditQualite = nullptr;
    QLineEdit *EditSIREN = nullptr;
    QLineEdit *EditNIC = nullptr;
    QLineEdit *EditVoie = nullptr;
    QLineEdit *EditCplt = nullptr;
    QLineEdit *EditDistrib = nullptr;
    QLineEdit *EditCP = nullptr;
    QLineEdit *EditCodeInsee = nullptr;
    QLineEdit *EditVille = nullptr;
    QLineEdit *EditDistributionEtranger = nullptr;
    TQELEditChoixListe *QELEditChoixListePays = nullptr;
    QComboBox *ComboBoxTauxReduit = nullptr;
    TEditMonnaie *EditMonnaieTva = nullptr;
    QLineEdit *EditMillesime = nullptr;

protected:
    void Recharger() override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    // The group's controls (the country chooser aside) show the edit colour while they may be edited
    // or the declaration is read-only, and the button colour while no beneficiary is current; taken
    // again from the theme when it changes.
    void AppliquerFondControles();
    void ChargerBeneficiaire(TBeneficiaireHonoraire *Beneficiaire);
    void MettreAJourBoutonsHonoraires();
    bool IdentiteComplete() const;
    void RemplirControles(const TBeneficiaireHonoraire *B);
    TBlocListe &Bloc(int Type);

    std::unique_ptr<TListeEntiteQelPaie<TBeneficiaireHonoraire>> FListeRecherche;
    bool FRefreshBeneficiaireNecessaire = false;
    QList<QWidget *> FControles;
};
