#pragma once

#include "dsn/cadres/FrameDsn.h"

// "Destinataire Néant": the recipient organisms a declaration names, one code each. A recipient is
// added from the codes the norm allows and not yet named, and stored at once.
class TFrameDeclDestinataire : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameDeclDestinataire(QWidget *Parent = nullptr);
    ~TFrameDeclDestinataire() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn);
    void Valider() override;

    void XPBitBtnAjoutDeclDestinataireClick();
    void XPBitBtnSupprDeclDestinataireClick();

    TBlocListe Destinataires;

protected:
    void Recharger() override;
};
