#pragma once

#include "dsn/cadres/FrameDsn.h"

class QGroupBox;
class QMenu;
class TAdapterListeEntites;
class TDeclarationSalarie;
class TQELLiveGrid;
class TTitre;
template<class T>
class TQelListe;

// The share titles granted to one declared employee, one grid per kind: free shares (87), stock
// options (88) and founders' share warrants (89). A new title is stored at once.
class TFrameTitreDsn : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameTitreDsn(QWidget *Parent = nullptr);
    ~TFrameTitreDsn() override;

    // Raises "L'identifiant de déclaration n'est pas cohérent." for an employee of another
    // declaration.
    void ChargerFrame(TCacheQelPaie *Cache, TDeclarationSalarie *Salarie, TDsnDossier *Dsn);
    // Posts the pending edit of each grid.
    void Valider() override;

    QGroupBox *GroupBoxActionGratuite = nullptr;
    QGroupBox *GroupBoxStockOption = nullptr;
    QGroupBox *GroupBoxBspce = nullptr;
    QWidget *PanelActionGratuite = nullptr;
    QWidget *PanelStockOption = nullptr;
    QWidget *PanelBspce = nullptr;
    TXPBitBtn *XPBitBtnAjouterActionGratuite = nullptr;
    TXPBitBtn *XPBitBtnSupprimerActionGratuite = nullptr;
    TXPBitBtn *XPBitBtnAjouterStockOption = nullptr;
    TXPBitBtn *XPBitBtnSupprimerStockOption = nullptr;
    TXPBitBtn *XPBitBtnAjouterBspce = nullptr;
    TXPBitBtn *XPBitBtnSupprimerBspce = nullptr;
    TQELLiveGrid *QELLiveGridActionGratuite = nullptr;
    TQELLiveGrid *QELLiveGridStockOption = nullptr;
    TQELLiveGrid *QELLiveGridBspce = nullptr;
    TAdapterListeEntites *AdapterBindSourceActionGratuite = nullptr;
    TAdapterListeEntites *AdapterBindSourceStockOption = nullptr;
    TAdapterListeEntites *AdapterBindSourceBspce = nullptr;

protected:
    void Recharger() override;

private:
    void Ajouter(TAdapterListeEntites *Adapter);
    void MettreAJour(TAdapterListeEntites *Adapter);

    TDeclarationSalarie *FDeclarationSalarie = nullptr;
    TMenuListe FMenus[3];
};
