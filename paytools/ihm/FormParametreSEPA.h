#pragma once

#include "paytools/Sepa.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TRegistreIni;

// "Paramétrage fichier SEPA": the SEPA variant of a transfer and the data it needs (accounting mode of
// the debit, client reference, or the public treasury's account and technical reference). Part of the
// choice is kept for the user in the settings store ("Software\QelGroupe\SEPA", section
// "Virement Sepa"); with a folder given, the last variant of each bank in its file "Sepa.qel".
// One dialog serves a whole run: the converter reads its fields after it closes.
class TFormParametreSEPA : public QDialog
{
    Q_OBJECT

public:
    explicit TFormParametreSEPA(QWidget *Parent = nullptr);
    ~TFormParametreSEPA() override;

    // Shows the dialog modally; true when closed with OK.
    bool AfficherFeuille();
    // AfficherFeuille's steps before the modal loop.
    void Preparer();
    void XPBitBtnOKClick();
    void XPBitBtnAnnulerClick();
    void ComboBoxFormatChange();

    // The per-bank list's variant for Name; "FR_001.001.02" when it has none.
    QString LireFormatBanque(const QString &Name) const;
    void EcrireFormatBanque(const QString &Name, const QString &Value);
    void SelectionnerFormatBanque(const QString &Name);
    // A typed key as the lower fields take it: a to z in capitals, then only A to Z, digits, the blank
    // and ( ) + , - . : ? pass; a null character for a refused key.
    static QChar FiltrerCaractereSEPA(QChar Key);
    // Today's day in the year, on three digits (5 January gives "005").
    static QString QuantiemeDuJour(const QDate &Jour);
    // "XXXXXXXX-DFT-SCT-AAQQQ-XXX" with the year, the day and the kept message identifier.
    QString ReferenceTechniqueParDefaut(const QDate &Jour) const;

    // What the converter reads.
    TParametresSEPA Parametres() const;

    QComboBox *ComboBoxFormat() const { return FComboFormat; }
    QLineEdit *EditRefClient() const { return FEditRefClient; }
    QLineEdit *EditRefTechnique() const { return FEditRefTechnique; }
    QLineEdit *EditIbanTG_RF() const { return FEditIbanTG_RF; }
    QLineEdit *EditLibBanque() const { return FEditLibBanque; }
    QLineEdit *EditBicTG_RF() const { return FEditBicTG_RF; }
    QLineEdit *EditCodique() const { return FEditCodique; }
    QLineEdit *EditIbanSwift() const { return FEditIbanSwift; }
    int ModeComptabilisation() const;
    void SetModeComptabilisation(int Mode);

    // Set by the caller.
    QString FIbanSwift;
    QString FSiretDossier;
    QString FCheminFicBanque;
    // Results.
    QString FFormatSepa;
    QString FRefClient;
    QString FIbanTG_RF, FBicTG_RF, FLibBqe, FCodique;
    bool FResultTraitement = true;
    int FModeCompta = 0;
    QStringList ListeBqeSEPA;

protected:
    void done(int Resultat) override;
    bool eventFilter(QObject *Objet, QEvent *Evenement) override;

private:
    // The closing: the per-bank list saved, the settings of the index shown written.
    void FormClose();

    std::unique_ptr<TRegistreIni> RegIniFile;
    QComboBox *FComboFormat;
    QLineEdit *FEditIbanSwift, *FEditRefClient, *FEditIbanTG_RF, *FEditLibBanque, *FEditBicTG_RF,
        *FEditCodique, *FEditRefTechnique;
    QButtonGroup *FModeCompta_;
    QFrame *FPanelCompta, *FPanelRefClt, *FPanelFP;
    QLabel *FContexteRefClt;
};
