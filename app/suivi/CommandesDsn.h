#pragma once

#include "core/EntDSD.h"

// The rules of the dashboard's DSN commands, apart from any window: which entries of the DSN grid's
// context menu are shown and enabled, the declaration state given before a declaration opens, and
// what the state dialog's choice changes.
namespace CommandesDsn {

// What the menu needs to know of the row and the dossier.
struct TLigneDsn
{
    TDsdEtat Etat = 0;
    qint64 IdDsn = 0;
    int ChiffreNature = 0;                // the last digit of the two-digit nature code (8: seeding)
    bool Visualisee = false;              // the record was viewed once
    bool ConnecteTeledeclaration = false; // the dossier uses the online declaration service
    bool DsnLiee = false;                 // a later record cancels or replaces the declaration
    bool PeriodeCourante = false;         // the displayed period is the dossier's current one (the state
                                          // command records only an outcome on another)
};

struct TEntree
{
    bool Visible = true;
    bool Actif = false;
    bool operator==(const TEntree &) const = default;
};

struct TMenuDsn
{
    TEntree Ouvrir, Valider, AnnulerValidation, ModifierEtat, LectureCRMs, Enregistrer, Supprimer,
        AnnulerDecl;
    bool operator==(const TMenuDsn &) const = default;
};

TMenuDsn RegleMenuDsn(const TLigneDsn &Ligne);

// The declaration's own state set before it opens: 15 while it is validated or being generated (60,
// 70), 20 generated (90), 30 refused (110), 40 accepted (120), 10 (editable) otherwise.
int EtatDeclarationPourOuverture(TDsdEtat Etat);

// The state dialog: the item preselected for a tracking state (-1 none) and the state of an item
// (0 for none).
int PositionEtat(TDsdEtat Etat);
TDsdEtat EtatChoisi(int Item);

struct TChangementEtat
{
    bool Changer = false;
    TDsdEtat EtatSuivi = 0;
    int EtatDeclaration = 0;      // 0: the declaration's state is left
    bool DeplacerFichier = false; // the generated file goes to the deposit history
    bool operator==(const TChangementEtat &) const = default;
};

// What the choice C made in the dialog opened on a record in state E changes. No choice, or the item
// the dialog preselected for E, changes nothing: confirming the dialog as it opened never moves the
// record (a validated record is not sent back to calculated by OK alone). On a month other than the
// dossier's current one (a closed month) only the outcome is recorded, accepted or refused: an answer
// of the platform comes after the month closed, while taking a declaration back to calculated or
// generated would reopen a closed month's work.
TChangementEtat ChangementEtat(TDsdEtat E, TDsdEtat C, bool PeriodeCourante = true);

} // namespace CommandesDsn
