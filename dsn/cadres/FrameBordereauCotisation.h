#pragma once

#include "dsn/cadres/FrameDsn.h"

// A contribution slip node (URSSAF): the slips of one contract-fund declaration and, for the current
// slip, its aggregated contributions. A slip or a contribution is stored once complete; validation
// refuses an incomplete one, and so does moving to another slip.
class TFrameBordereauCotisation : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameBordereauCotisation(QWidget *Parent = nullptr);
    ~TFrameBordereauCotisation() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDeclarationContratCaisse *Dcc, TDsnDossier *Dsn,
                      bool AutoriserCalculCaisse);
    void Valider() override;

    void XPBitBtnAjouterBordereauClick();
    void XPBitBtnSupprimerBordereauClick();
    void XPBitBtnAjoutCotisAgregeesClick();
    void XPBitBtnSupprCotisAgregeesClick();
    // The slip's total as "Montant total" shows it.
    QString TotalBordereau(const TEntiteId &Bordereau) const;

    TBlocListe Bordereaux;
    TBlocListe CotisAgregees;

protected:
    void Recharger() override;

private:
    void ChargerBordereaux();
    void ChargerCotisAgregees();
    void ValiderCotisAgregees();
    void ValiderBordereaux();

    TDeclarationContratCaisse *FDeclarationContratCaisse = nullptr;
    TDeclarationCaisse *FDeclarationCaisse = nullptr;
};
