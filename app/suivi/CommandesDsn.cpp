/*
 * Turns a DSN row's tracking state into menu visibility, into the declaration state to set on
 * opening, and into the effect of a choice in the state dialog. Nothing is stored here: the caller
 * applies what is returned. The range tests in RegleMenuDsn rest on the numeric order of the dsde
 * constants, and ChangementEtat needs PositionEtat and EtatChoisi to agree on item numbers.
 */
#include "app/suivi/CommandesDsn.h"

namespace CommandesDsn {

TMenuDsn RegleMenuDsn(const TLigneDsn &Ligne)
{
    const TDsdEtat e = Ligne.Etat;
    TMenuDsn menu;
    menu.Ouvrir.Actif = e >= dsdeCalculee && e <= dsdeAcceptee && Ligne.IdDsn != 0;
    menu.Valider.Visible = menu.Ouvrir.Actif && e <= dsdeControleeAvertissements;
    // A record must have been viewed before it can be validated, except in the two states named
    // here.
    menu.Valider.Actif =
        menu.Valider.Visible && (Ligne.Visualisee || e == dsdeCalculee || e == dsdeControleeAvertissements);
    menu.AnnulerValidation.Visible = e == dsdeValideeAGenerer;
    menu.AnnulerValidation.Actif = menu.AnnulerValidation.Visible;
    menu.ModifierEtat.Visible = e >= dsdeCalculee;
    menu.ModifierEtat.Actif = menu.ModifierEtat.Visible && e >= dsdeValidee && e <= dsdeAcceptee &&
                              !Ligne.ConnecteTeledeclaration && !Ligne.DsnLiee;
    menu.AnnulerDecl.Visible = e >= dsdeCalculee && Ligne.ChiffreNature == 8;
    menu.AnnulerDecl.Actif = menu.AnnulerDecl.Visible && e >= dsdeValideeAGenerer && e <= dsdeAcceptee;
    menu.Enregistrer.Visible = e >= dsdeCalculee;
    menu.Enregistrer.Actif = e >= dsdeGeneree;
    menu.LectureCRMs.Actif = e >= dsdeGeneree;
    menu.Supprimer.Actif = true; // its own check decides
    return menu;
}

int EtatDeclarationPourOuverture(TDsdEtat Etat)
{
    switch (Etat) {
    case dsdeValideeAGenerer:
    case dsdeEnGeneration: // never back to editable while the file is being generated
        return 15;
    case dsdeGeneree:
        return 20;
    case dsdeRefusee:
        return 30;
    case dsdeAcceptee:
        return 40;
    default:
        return 10;
    }
}

int PositionEtat(TDsdEtat Etat)
{
    // Bits from 128 up are dropped first: a state of 218 reads as 90 and gives item 1.
    switch (Etat & 0x7F) {
    case 30:
    case 40:
    case 50:
    case 60:
    case 70:
        return 0;
    case 80:
    case 90:
    case 100:
        return 1;
    case 120:
        return 2;
    case 110:
        return 3;
    default:
        return -1;
    }
}

TDsdEtat EtatChoisi(int Item)
{
    static const TDsdEtat etats[] = {dsdeCalculee, dsdeGeneree, dsdeAcceptee, dsdeRefusee};
    return Item >= 0 && Item < 4 ? etats[Item] : 0;
}

TChangementEtat ChangementEtat(TDsdEtat E, TDsdEtat C, bool PeriodeCourante)
{
    const int item = PositionEtat(C);
    // The trip through PositionEtat and back refuses a state the dialog cannot give: 100 maps to
    // item 1, whose state is 90.
    if (C == 0 || C == E || item < 0 || EtatChoisi(item) != C || item == PositionEtat(E))
        return {};
    if (!PeriodeCourante && C != dsdeAcceptee && C != dsdeRefusee)
        return {};
    TChangementEtat changement{true, C, 0, false};
    if (C == dsdeAcceptee || C == dsdeRefusee) {
        changement.EtatDeclaration = C == dsdeAcceptee ? 40 : 30;
        changement.DeplacerFichier = true;
    }
    return changement;
}

} // namespace CommandesDsn
