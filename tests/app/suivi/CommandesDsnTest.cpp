#include "app/suivi/CommandesDsn.h"

#include <gtest/gtest.h>

using namespace CommandesDsn;

namespace {

// A menu written as a string: one letter per entry in the menu's order (open, validate, cancel
// validation, modify state, return reports, save, delete, cancel declaration): upper case enabled,
// lower case shown and disabled, "-" hidden.
std::string Lire(const TMenuDsn &m)
{
    std::string s;
    const std::pair<const TEntree *, char> entrees[] = {
        {&m.Ouvrir, 'o'},      {&m.Valider, 'v'},     {&m.AnnulerValidation, 'a'}, {&m.ModifierEtat, 'm'},
        {&m.LectureCRMs, 'l'}, {&m.Enregistrer, 'e'}, {&m.Supprimer, 's'},         {&m.AnnulerDecl, 'd'}};
    for (const auto &[e, c] : entrees)
        s += !e->Visible ? '-' : e->Actif ? char(std::toupper(c)) : c;
    return s;
}

} // namespace

TEST(CommandesDsn, ContextMenuRules)
{
    const struct
    {
        TLigneDsn ligne;
        std::string menu;
    } cas[] = {
        // Etat, IdDsn, nature digit, viewed, online service, linked, current period
        {{10, 5, 1, false, false, false, true}, "o---l-S-"},
        {{20, 5, 1, false, false, false, true}, "o---l-S-"},
        {{30, 5, 1, false, false, false, true}, "OV-mleS-"},
        {{40, 5, 1, false, false, false, true}, "Ov-mleS-"}, // validation waits until viewed
        {{40, 5, 1, true, false, false, true}, "OV-mleS-"},
        {{50, 5, 1, false, false, false, true}, "OV-mleS-"},
        {{30, 0, 1, true, false, false, true}, "o--mleS-"}, // no declaration: cannot open
        {{60, 5, 1, false, false, false, true}, "O-AmleS-"},
        {{80, 5, 1, false, false, false, true}, "O--MleS-"},
        {{90, 5, 1, false, false, false, true}, "O--MLES-"},
        {{120, 5, 1, false, false, false, true}, "O--MLES-"},
        {{120, 5, 1, false, true, false, true}, "O--mLES-"},   // online declaration service
        {{120, 5, 1, false, false, true, true}, "O--mLES-"},   // cancelled or replaced later
        {{120, 5, 1, false, false, false, false}, "O--MLES-"}, // a closed month: its outcome recorded
        {{90, 5, 1, false, false, false, false}, "O--MLES-"},
        {{50, 5, 8, false, false, false, true}, "OV-mleSd"}, // seeding declaration
        {{60, 5, 8, false, false, false, true}, "O-AmleSD"},
        {{20, 5, 8, false, false, false, true}, "o---l-S-"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(Lire(RegleMenuDsn(c.ligne)), c.menu)
            << "state " << c.ligne.Etat << " nature " << c.ligne.ChiffreNature;
}

TEST(CommandesDsn, DeclarationStateBeforeOpening)
{
    const std::pair<TDsdEtat, int> cas[] = {{10, 10}, {30, 10}, {50, 10},  {60, 15},  {70, 15},
                                            {80, 10}, {90, 20}, {100, 10}, {110, 30}, {120, 40}};
    for (const auto &[suivi, declaration] : cas)
        EXPECT_EQ(EtatDeclarationPourOuverture(suivi), declaration) << suivi;
}

TEST(CommandesDsn, StateDialogChoices)
{
    EXPECT_EQ(PositionEtat(60), 0);
    EXPECT_EQ(PositionEtat(100), 1);
    EXPECT_EQ(PositionEtat(10), -1);
    EXPECT_EQ(PositionEtat(20), -1);
    EXPECT_EQ(EtatChoisi(-1), 0);

    const struct
    {
        TDsdEtat avant, choix;
        TChangementEtat attendu;
    } cas[] = {
        {90, 120, {true, 120, 40, true}},
        {110, 120, {true, 120, 40, true}},
        {90, 110, {true, 110, 30, true}},
        {120, 90, {true, 90, 0, false}},
        {100, 30, {true, 30, 0, false}},
        {90, 90, {}}, // the same state
        {90, 0, {}},  // cancelled
        {60, 30, {}}, // OK on the item preselected: a validated record stays validated
        {80, 90, {}},
        {120, 40, {}}, // not a state the dialog offers
        {10, 30, {true, 30, 0, false}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ChangementEtat(c.avant, c.choix), c.attendu) << c.avant << " -> " << c.choix;

    // A closed month's declaration: its outcome recorded, nothing taken back to calculated or generated.
    const struct
    {
        TDsdEtat avant, choix;
        TChangementEtat attendu;
    } clos[] = {
        {90, 120, {true, 120, 40, true}},
        {90, 110, {true, 110, 30, true}},
        {110, 120, {true, 120, 40, true}},
        {120, 90, {}},
        {90, 30, {}},
    };
    for (const auto &c : clos)
        EXPECT_EQ(ChangementEtat(c.avant, c.choix, false), c.attendu) << c.avant << " -> " << c.choix;
}
