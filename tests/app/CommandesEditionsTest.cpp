// The dashboard's reports menus offscreen: which establishment each entry hands to the report call-in,
// the reports themselves replaced by a recorder.
#include "app/CommandesEditions.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "tests/app/windows/Fixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The action of the menu path "Sous-menu|Entrée" under Menu.
QAction *Entree(QMenu *Menu, const QStringList &Chemin)
{
    // Texts are compared exactly, accents, trailing spaces and dots included. A matching entry
    // that has neither the end of the path nor a submenu is passed over, and the search goes on
    // among its siblings.
    for (QAction *a : Menu->actions()) {
        if (a->text() != Chemin.first())
            continue;
        if (Chemin.size() == 1)
            return a;
        // The first matching submenu settles the search: if the rest of the path is missing there,
        // the null result goes back up without trying a later namesake.
        if (a->menu())
            return Entree(a->menu(), Chemin.mid(1));
    }
    return nullptr;
}

} // namespace

// The ribbon's reports cover the whole dossier whichever row is selected, those that once took the
// selected row's establishment too; the establishment row's own menu runs on that establishment.
TEST(CommandesEditionsTableauBord, LeRubanCouvreLeDossierEtLeMenuDeLEtablissementSonEtablissement)
{
    TSourceTableauBordEssai source;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    frame.GrilleSalaries()->SetLignes(EtablissementEtContrat());

    QStringList lances;
    CommandesEditions::SurLancer() = [&lances](const QString &Libelle, int Etab) {
        lances << u"%1 %2"_s.arg(Libelle).arg(Etab);
    };
    // The recorder holds a reference to the local list and is stored outside this test. Declared
    // after the list, the guard runs before the list is destroyed, also when an ASSERT returns
    // early.
    const auto retirer = qScopeGuard([] { CommandesEditions::SurLancer() = {}; });
    CommandesEditions::Brancher(frame);

    const QList<QStringList> ruban{
        {u"Tableaux des charges"_s, u"Détaillé"_s},
        {u"Exonération aide à domicile"_s, u"Globale"_s},
        {u"Exonérations"_s, u"LODEOM"_s, u"Globale"_s},
        {u"Exonérations"_s, u"ZRR / ZRD / ZFU"_s, u"Globale"_s},
        {u"Congés payés"_s, u"Jours de congés payés "_s},
        {u"Congés payés"_s, u"Valorisation des jours de congés payés"_s},
        {u"Congés payés"_s, u"Provisions de congés payés"_s},
        {u"Éditions groupées"_s},
    };
    // The same eight entries run once per selected row, the list emptied in between, so a number
    // taken from the selection would show up as a difference between passes.
    for (int ligne : {0, 1}) {
        frame.GrilleSalaries()->SetRow(ligne);
        lances.clear();
        for (const QStringList &chemin : ruban) {
            QAction *a = Entree(frame.MenuEditions(), chemin);
            ASSERT_TRUE(a) << chemin.join(u'|').toStdString();
            a->trigger();
        }
        // 0 stands for the whole dossier. The menu text "Jours de congés payés " ends with a
        // space, hence the two spaces before its 0; the three "Globale 0" come from three
        // different submenus.
        EXPECT_EQ(lances,
                  (QStringList{u"Détaillé 0"_s, u"Globale 0"_s, u"Globale 0"_s, u"Globale 0"_s,
                               u"Jours de congés payés  0"_s, u"Valorisation des jours de congés payés 0"_s,
                               u"Provisions de congés payés 0"_s, u"Éditions groupées 0"_s}))
            << "ligne " << ligne;
    }

    frame.GrilleSalaries()->SetRow(0);
    lances.clear();
    QMenu *menuEtab = frame.MenuSalarie(0);
    QAction *editionsEtab = nullptr;
    // Found by object name, not by its displayed text.
    for (QAction *a : menuEtab->actions())
        if (a->objectName() == u"MenuItemEditionEtab"_s)
            editionsEtab = a;
    ASSERT_TRUE(editionsEtab && editionsEtab->menu());
    for (const QStringList &chemin :
         {QStringList{u"Journal des salaires..."_s}, QStringList{u"Editions groupées..."_s}}) {
        QAction *a = Entree(editionsEtab->menu(), chemin);
        ASSERT_TRUE(a) << chemin.join(u'|').toStdString();
        a->trigger();
    }
    // 3 is the establishment of row 0. The recorded labels differ from the menu texts: no dots,
    // and "Editions" becomes "Éditions".
    EXPECT_EQ(lances, (QStringList{u"Journal des salaires 3"_s, u"Éditions groupées 3"_s}));
}
