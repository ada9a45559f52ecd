#pragma once

#include "dsn/cadres/FrameDsn.h"

// "Versements OPS": the payments of a declaration to the social protection organisms and, for a
// payment to a complementary organism, its components. Payments computed by the payroll are excluded
// and included back instead of deleted; their entered amount may be taken back to the computed one.
class TFrameVersementOPS : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameVersementOPS(QWidget *Parent = nullptr);
    ~TFrameVersementOPS() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn);
    // Posts the components' pending edit, then the payments'.
    void Valider() override;

    // "Aide": the two ways the norm allows quarterly payments to be declared.
    void XPBitBtnAideClick();
    void XPBitBtnAjouterVersClick();
    void BitBtnSupprimerVersClick();
    void XpBitBtnAjouterComposantVersementClick();
    void XpBitBtnSupprComposantVersementClick();

    TBlocListe Versements;
    TBlocListe Composants;

protected:
    void Recharger() override;

private:
    void AfterScrollRefreshVersement();
    TDeclarationCaisse *Caisse(qint64 DeclarationCaisseId) const;
    // The fund type of the payment's fund declaration; 0 when it is not among the declaration's.
    int TypeCaisse(const TVersementOps &Vers) const;
    double TotalComposants(const TVersementOps &Vers) const;
};
