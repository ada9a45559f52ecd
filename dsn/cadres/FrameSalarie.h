#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TDeclarationModifSalarie;
class TDeclarationSalarie;
class TEditDate;
class TFrameTitreDsn;
class TQELEditChoixListe;
class TQELLiveGrid;
template<class T>
class TQelListe;

// The employee block of one declaration and the employee's identity changes declared with it, with
// the share titles on a third tab. The controls carry the names the control results look for.
class TFrameSalarie : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameSalarie(QWidget *Parent = nullptr);
    ~TFrameSalarie() override;

    // Raises "Le salarié et la dsn en cours doivent être renseignés." when either is missing and
    // "La DSN (Id:%d) et le salarié (Id Dsn:%d) ne correspondent pas." for an employee of another
    // declaration.
    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, TDeclarationSalarie *Sal);
    void Valider() override;

    TDeclarationSalarie *DeclarationSalarie() const { return FDeclarationSalarie; }
    TFrameTitreDsn *FrameTitreDsn() const { return FFrameTitreDsn; }

    // Header.
    QWidget *PanelEntete = nullptr;
    QLabel *LabelEntete = nullptr;
    TXPBitBtn *XPBitBtnAnnulerSaisie = nullptr;
    QTabWidget *PageControlSalarie = nullptr;
    QWidget *TabSheetSignaletique = nullptr;
    QWidget *TabSheetModifSal = nullptr;
    QWidget *TabSheetActionnariat = nullptr;
    QWidget *PanelActionnariat = nullptr;

    // Identity, birth and address.
    QGroupBox *PanelIdentification = nullptr;
    QGroupBox *PanelNaissance = nullptr;
    QGroupBox *GroupBoxAdresse = nullptr;
    QLineEdit *EditNIR = nullptr;
    QLineEdit *EditNom = nullptr;
    QLineEdit *EditNomUsage = nullptr;
    QLineEdit *EditPrenom = nullptr;
    QComboBox *ComboBoxCivilite = nullptr;
    TEditDate *QelEditDateNaissance = nullptr;
    QLineEdit *EditLieu = nullptr;
    QLineEdit *EditVoie = nullptr;
    QLineEdit *EditCP = nullptr;
    QLineEdit *EditVille = nullptr;
    TQELEditChoixListe *QELEditChoixListePays = nullptr;
    QLineEdit *EditDistributionEtranger = nullptr;
    QComboBox *ComboBoxCodeUE = nullptr;
    QLineEdit *EditNaissanceDep = nullptr;
    TQELEditChoixListe *QELEditChoixListePaysNaiss = nullptr;
    QLineEdit *EditCplt = nullptr;
    QLineEdit *EditDistrib = nullptr;
    QLineEdit *EditEMail = nullptr;
    QLineEdit *EditCode = nullptr;
    QLineEdit *EditNTT = nullptr;
    QComboBox *ComboBoxStatutEtr = nullptr;
    QComboBox *ComboBoxEmbauche = nullptr;
    TQELEditChoixListe *QELEditChoixListeNivFormation = nullptr;
    TQELEditChoixListe *QELEditChoixListeNivDiplome = nullptr;
    QLineEdit *EditLibPaysNaissance = nullptr;
    QLabel *LabelNIR = nullptr;
    QLabel *LabelNom = nullptr;
    QLabel *LabelNomUsage = nullptr;
    QLabel *LabelPrenom = nullptr;
    QLabel *LabelSexe = nullptr;
    QLabel *LabelDate = nullptr;
    QLabel *LabelLieu = nullptr;
    QLabel *LabelNum = nullptr;
    QLabel *LabelCP = nullptr;
    QLabel *LabelVille = nullptr;
    QLabel *LabelPays = nullptr;
    QLabel *LabelCodeDistributionEtranger = nullptr;
    QLabel *LabelCodeUE = nullptr;
    QLabel *LabelNaissanceDep = nullptr;
    QLabel *LabelNaissancePays = nullptr;
    QLabel *LabelLocalisation = nullptr;
    QLabel *LabelService = nullptr;
    QLabel *LabelMail = nullptr;
    QLabel *LabelCode = nullptr;
    QLabel *LabelNTT = nullptr;
    QLabel *LabelStatutEtranger = nullptr;
    QLabel *LabelEmbauche = nullptr;
    QLabel *LabelNivFormation = nullptr;
    QLabel *LabelNivDiplome = nullptr;
    QLabel *LabelLibPaysNaissance = nullptr;

    // Changes.
    // The changes sheet's content, hidden for declarations other than nature 01.
    QWidget *PanelModifSal = nullptr;
    QWidget *PanelBoutonsModif = nullptr;
    TXPBitBtn *XPBitBtnAjouterModif = nullptr;
    TXPBitBtn *XPBitBtnSupprModif = nullptr;
    TQELLiveGrid *QELLiveGridModif = nullptr;
    TAdapterListeEntites *AdapterBindSourceModif = nullptr;

    // The country rule: postcode for France (or no country), foreign distribution code otherwise.
    void QELEditChoixListePaysCodeChanged();
    // The birth-country rule: no birth-country label for a French birth outside department 99.
    void EnableLibNaissance();
    void XPBitBtnAjouterModifClick();
    void XPBitBtnSupprModifClick();

protected:
    void Recharger() override;

private:
    void ChargerOngletModifSalarie();
    void PageControlSalarieChange();
    void MettreAJourBoutonsModif();
    bool AdresseVisible() const;

    // A control and the employee's property it shows; address controls count only with the address.
    struct TLien
    {
        QWidget *Controle;
        QString Propriete;
        bool Adresse;
    };
    static QVariant ValeurControle(QWidget *Controle);

    TDeclarationSalarie *FDeclarationSalarie = nullptr;
    TFrameTitreDsn *FFrameTitreDsn = nullptr;
    QList<TLien> FLiens;
    // What each control showed once loaded (rules applied), so that Valider writes back only what the
    // user changed: an edit cuts a stored text past its limit, a list has no item for a code of
    // another phase, and the birth rule empties a stored label; none of that is the user's doing.
    QList<QVariant> FValeursChargees;
    TMenuListe FMenuModif;
    // The empty list the changes grid starts with.
    std::unique_ptr<TQelListe<TDeclarationModifSalarie>> FListeModifs;
};
