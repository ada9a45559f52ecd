#pragma once

#include "dsn/cadres/FrameDsn.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TLieuTravail;

// One workplace of the dossier (its identification and address), edited inside the workplaces
// window. Its controls carry the names the control results look for.
class TFrameLieuTravail : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameLieuTravail(QWidget *Parent = nullptr);

    void ChargerFrame(TCacheQelPaie *Cache, TLieuTravail *LieuTravail, TDsnDossier *Dsn);
    // Writes the controls back and stores the workplace when it changed (added when new).
    void Valider() override;

    TLieuTravail *LieuTravail() const { return FLieuTravail; }

    QLineEdit *EditCode = nullptr;
    TQELEditChoixListe *QELEditChoixListeAPE = nullptr;
    QComboBox *ComboBoxNature = nullptr;
    QLineEdit *EditVoie = nullptr;
    QLineEdit *EditCplt = nullptr;
    QLineEdit *EditCP = nullptr;
    QLineEdit *EditVille = nullptr;
    QLineEdit *EditDistrib = nullptr;
    TQELEditChoixListe *QELEditChoixListePays = nullptr;
    QLineEdit *EditDistributionEtranger = nullptr;
    QLineEdit *EditINSEE = nullptr;
    QLabel *LabelCode = nullptr;
    QLabel *LabelCP = nullptr;
    QLabel *LabelCodeDistributionEtranger = nullptr;

    // The country rule: the postcode for France (or no country), the foreign distribution code
    // otherwise; the disabled one is emptied.
    void QELEditChoixListePaysCodeChanged();
    // The user's choice of a nature: "SIRET" names the code of nature 01.
    void ComboBoxNatureChange();

protected:
    void Recharger() override;

private:
    TLieuTravail *FLieuTravail = nullptr;
};
