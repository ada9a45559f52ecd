#pragma once

#include "dsn/cadres/FrameDsn.h"

// "Organismes de protection": the fund memberships a declaration declares, complementary organisms
// in one grid and the other organisms (URSSAF excepted) in the other. A fund contract of the
// declaration's establishment is attached (its fund declared once) or detached; the identifying texts
// are edited in place and saved at once.
class TFrameOrganismeProtection : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameOrganismeProtection(QWidget *Parent = nullptr);
    ~TFrameOrganismeProtection() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn, bool AutoriserCalculCaisse);
    void Valider() override;

    // Attaches a fund contract: complementary organisms when Complementaire, else the others.
    void AjouterOrganisme(bool Complementaire);
    void SupprimerEnregistrement(TAdapterListeEntites *Adapter);

    TBlocListe OP;
    TBlocListe OC;

protected:
    void Recharger() override;

private:
    void ChargerGrille(TAdapterListeEntites *Adapter, bool Complementaire);
    TDeclarationCaisse *Caisse(const TEntiteId &Dcc) const;
    bool EstComplementaire(const TDeclarationContratCaisse &Dcc) const;
};
