#pragma once

#include "ui/windows/QELForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class TXPBitBtn;

// "Choix de la période": restarts the dossier on a typed period after a confirmation.
class TFormChoixPeriode : public TQELForm
{
    Q_OBJECT
public:
    TFormChoixPeriode(const QString &CodeDossier, qint64 IdAdresse, QWidget *Parent = nullptr);
    // Shows the window modally.
    static void AfficherFeuille(const QString &CodeDossier, qint64 IdAdresse, QWidget *Parent = nullptr);

    QLineEdit *MaskEditPeriode;
    TXPBitBtn *XPBitBtnValider;
    TXPBitBtn *XPBitBtnAnnuler;
    // The confirmation question (tests replace it): true to go on.
    std::function<bool(const QString &Question)> Confirmer;

private:
    void Valider();

    QString FCodeDossier;
    qint64 FIdAdresse;
};

// "Utilitaire de réinitialisation": resets the period shown by a dashboard, goes back to the previous
// period, or opens the period change window. Both resets are refused while the next period has payslips.
class TFormSuperviseurDevalidation : public TQELForm
{
    Q_OBJECT
public:
    TFormSuperviseurDevalidation(QWidget *Parent, const QString &Periode, qint64 IdAdresse,
                                 const QString &CodeDossier);

    QGroupBox *GroupBoxDeval;
    QLabel *ContexteInfoDevalidation;
    TXPBitBtn *ButtonInvalPeriode;
    TXPBitBtn *ButtonPeriodePrec;
    TXPBitBtn *ButtonChoixPeriode;

private:
    // Runs Traitement behind the wait window, then tells the end (or the failure) and closes.
    void Executer(const QString &Titre, const QString &Texte, const QString &Fin,
                  std::function<void()> Traitement);

    QString FPeriode;
    qint64 FIdAdresse;
    QString FCodeDossier;
};
