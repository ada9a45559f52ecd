#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <functional>

class TDeclarationArretTravail;
class TDeclarationSalarie;
class TFrameArretTravail;

// The work stoppages of one employee in a declaration: their list, and the selected one edited in the
// stoppage frame, which must pass its checks before another one is shown.
class TFrameGestionArretTravails : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameGestionArretTravails(QWidget *Parent = nullptr);
    ~TFrameGestionArretTravails() override;

    // Raises "L'identifiant de déclaration n'est pas cohérent." for an employee of another
    // declaration. SurAjoutSupprArret is told of every stoppage added (true) or deleted (false).
    void ChargerFrame(TCacheQelPaie *Cache, TDeclarationSalarie *Salarie, TDsnDossier *Dsn,
                      std::function<void(TDeclarationArretTravail &, bool Ajout)> SurAjoutSupprArret = {});
    // Adds a stoppage of the employee, stored at once through the service and shown in the frame; asked
    // while the frame is hidden, it waits for the next load.
    void AjouterAccident();
    void Valider() override;

    TFrameArretTravail *FrameArretTravail() const { return FFrameArretTravail; }

    TBlocListe Arrets;
    void XPBitBtnAjouterATClick();
    void XPBitBtnSupprClick();
    // The question of the delete button (the program's box unless set): true on Yes.
    std::function<bool(const QString &Texte)> Confirmer;

protected:
    void Recharger() override;

private:
    void AfficherCourant();

    TDeclarationSalarie *FDeclSalarie = nullptr;
    TFrameArretTravail *FFrameArretTravail = nullptr;
    std::function<void(TDeclarationArretTravail &, bool)> FSurAjoutSupprArret;
    bool FAjoutAccidentSurCharger = false;
    bool FMuet = false;
};
