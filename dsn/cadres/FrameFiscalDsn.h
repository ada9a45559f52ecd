#pragma once

#include "dsn/cadres/FrameDsn.h"

// "Données fiscales": the tax liabilities of a declaration. Lines computed by the payroll are
// excluded and included back instead of deleted; their entered amount may be taken back to the
// computed one.
class TFrameFiscalDsn : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameFiscalDsn(QWidget *Parent = nullptr);
    ~TFrameFiscalDsn() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn);
    void Valider() override;

    void XPBitBtnAjouterAssujettissementClick();
    void XPBitBtnSupprimerAssujettissementClick();

    TBlocListe Assujettissements;

protected:
    void Recharger() override;
};
