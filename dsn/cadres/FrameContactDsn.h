#pragma once

#include "dsn/cadres/FrameDsn.h"

#include <memory>
#include <vector>

// "Contacts chez le déclaré": the contacts of a declaration. A contact is typed or copied from the
// contacts known in the dossier; a contact without name is refused and never stored.
class TFrameContactDsn : public TFrameDsn
{
    Q_OBJECT

public:
    explicit TFrameContactDsn(QWidget *Parent = nullptr);
    ~TFrameContactDsn() override;

    void ChargerFrame(TCacheQelPaie *Cache, TDsnDossier *Dsn);
    // Posts the pending edit, then checks and stores every contact.
    void Valider() override;
    // Raises "Le nom et le prénom doivent être renseignés." for a contact without name, before
    // anything is stored; stores the others.
    void ValiderContact();

    void XPBitBtnAjoutClick();
    void XPBitBtnAjoutExistantClick();
    void XPBitBtnSupprContactClick();

    TBlocListe Contacts;
    TXPBitBtn *XPBitBtnAjoutExistant = nullptr;
    QAction *MenuItemAjoutExistant = nullptr;
    // How many times the dossier's known contacts were read (once per frame).
    int NbLecturesRecherche() const { return FNbLecturesRecherche; }

protected:
    void Recharger() override;

private:
    void MettreAJourBoutonsContact();

    // The dossier's known contacts, read on first use and kept for the frame's lifetime.
    std::unique_ptr<TListeEntiteQelPaie<TContactDsn>> FListeRecherche;
    int FNbLecturesRecherche = 0;
};
