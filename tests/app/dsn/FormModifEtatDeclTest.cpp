/*
 * Checks the declaration state dialog: which radio item a state preselects, and which code comes
 * back on OK or cancel. One test clicks through the blocking class function, the other works on a
 * dialog object it never shows.
 */
#include "app/dsn/FormModifEtatDecl.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the dialog through its class function; Geste acts on it once it shows.
TDsdEtat Afficher(TDsdEtat Etat, const std::function<void(TFormModifEtatDecl &)> &Geste)
{
    // Queued first because the call below blocks; the timer fires inside the dialog's own event
    // loop, once it is the active modal widget.
    QTimer::singleShot(0, [Geste] {
        auto *d = qobject_cast<TFormModifEtatDecl *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        Geste(*d);
    });
    return TFormModifEtatDecl::AfficherFeuille(Etat);
}

void Choisir(TFormModifEtatDecl &D, int Item)
{
    // Item counts from 0 in the order findChildren lists the buttons.
    D.RadioGroupEtat->findChildren<QRadioButton *>().at(Item)->click();
}

} // namespace

TEST(FormModifEtatDecl, ReturnsTheCodeOfTheItemChosen)
{
    const struct
    {
        TDsdEtat preset;
        int choix; // -1: none
        bool ok;
        TDsdEtat attendu;
    } cas[] = {
        {60, -1, true, 30},                       // preselected "Calculée"
        {10, -1, true, 0},                        // nothing preselected
        {20, -1, true, 0},   {110, 2, true, 120}, // "Acceptée"
        {90, 3, false, 0},                        // cancelled after a choice
        {120, -1, false, 0},
    };
    for (const auto &c : cas) {
        const TDsdEtat r = Afficher(c.preset, [&](TFormModifEtatDecl &D) {
            // With 110 preset, item 3 starts selected; clicking item 2 before OK gives 120.
            if (c.choix >= 0)
                Choisir(D, c.choix);
            (c.ok ? D.ButtonOk : D.ButtonCancel)->click();
        });
        EXPECT_EQ(r, c.attendu) << c.preset << " " << c.choix;
    }
}

TEST(FormModifEtatDecl, PreselectionAndEscape)
{
    TFormModifEtatDecl d;
    EXPECT_EQ(d.windowTitle(), u"Modification de l'état de la déclaration"_s);
    for (const auto &[etat, item] : {std::pair{40, 0}, {100, 1}, {120, 2}, {110, 3}, {0, -1}}) {
        d.PositionnerEtat(TDsdEtat(etat));
        EXPECT_EQ(d.ItemIndex(), item) << etat;
    }
    d.PositionnerEtat(80);
    d.reject(); // Escape and the close box
    // Cancelling gives 0, the same result as OK with nothing selected.
    EXPECT_EQ(d.EtatChoisi(), 0);
}
