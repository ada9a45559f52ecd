#pragma once

#include "ui/forms/FicheQel.h"

#include <functional>

class QWidget;
class TAdapterListeEntites;
class TCacheQelPaie;
class TDsnDossier;
class TFrameLieuTravail;
class TLieuTravail;
class TXPBitBtn;

// "Lieux de travail": the dossier's workplaces, listed, added, edited in the workplace frame and
// deleted when no contract uses them. It works on the cache's list itself; every change goes through
// the payroll service.
class TFormGestionLieuxTravail : public TFicheQel
{
    Q_OBJECT

public:
    explicit TFormGestionLieuxTravail(QWidget *Parent = nullptr);
    ~TFormGestionLieuxTravail() override;

    // Binds the window to the dossier's workplaces and the declaration; Modale shows it modal and
    // returns its result, otherwise it is shown and 0 returned.
    int AfficherFeuille(TCacheQelPaie *Cache, TDsnDossier *Dsn, bool Modale = true);

    // Whether the frame is shown (edit mode) rather than the list.
    bool EnEdition() const;

    // The buttons' actions.
    void XPBitBtnAjouterModifierClick(bool Ajouter);
    void XPBitBtnSupprimerClick();
    void XPBitBtnOkClick();
    void XPBitBtnAnnulerClick();

    TFrameLieuTravail *FrameLieuTravail() const { return FFrameLieuTravail; }
    TAdapterListeEntites *Adapter() const { return FAdapter; }

    // The information and question boxes (the program's unless set): the answer's modal result.
    std::function<int(const QString &Texte, bool Question)> Boite;

    QWidget *PanelAjoutModif = nullptr;
    QWidget *PanelLieuxTvl = nullptr;
    QWidget *PanelBas = nullptr;
    TXPBitBtn *XPBitBtnAjouter = nullptr;
    TXPBitBtn *XPBitBtnSupprimer = nullptr;
    TXPBitBtn *XPBitBtnModifier = nullptr;
    TXPBitBtn *XPBitBtnOk = nullptr;
    TXPBitBtn *XPBitBtnAnnuler = nullptr;

    // Leaving the window while a workplace is edited saves the edit first.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void ModeListe();
    void MettreAJourBoutons();
    // Whether a contract of the declaration or of the dossier, or a contract change, names it.
    bool EstUtilise(const TLieuTravail &Lieu) const;
    int Demander(const QString &Texte, bool Question);

    TCacheQelPaie *FCache = nullptr;
    TDsnDossier *FDsn = nullptr;
    TFrameLieuTravail *FFrameLieuTravail = nullptr;
    TAdapterListeEntites *FAdapter = nullptr;
};
