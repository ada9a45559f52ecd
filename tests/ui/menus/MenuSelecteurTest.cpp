// The side selector: items following their actions' visibility in their first order, and the
// height fitted to the items.
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuSelecteur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads the captions in the order shown. Count and Items cover only the items present, so one
// taken out for a hidden action does not appear, which lets the tests compare the whole list at
// once.
QStringList Legendes(const TQELMenuSelecteur &Selecteur)
{
    QStringList legendes;
    for (int i = 0; i < Selecteur.Count(); ++i)
        legendes << Selecteur.Items(i).Caption;
    return legendes;
}

} // namespace

// The selector follows its actions' changes: Qt accepts its one connection per action (a refused
// unique connection is a warning and leaves the selector deaf to captions and states).
TEST(MenuSelecteur, SuitLesChangementsDesActions)
{
    // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
    // anything; a static list can be reached without capture. It is cleared first because it would
    // keep its content if the test ran again in the same process.
    static QStringList avertissements;
    avertissements.clear();
    const QtMessageHandler precedent =
        qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext &, const QString &Message) {
            if (Type == QtWarningMsg)
                avertissements << Message;
        });
    TQELMenuSelecteur selecteur;
    TActionQELBouton action;
    action.setText(u"Dossiers"_s);
    selecteur.AjouterItem(&action);
    // Adding the same action twice is deliberate: the second call reaches an action that the
    // selector already follows, and it must raise no warning either.
    selecteur.AjouterItem(&action);
    // The handler is global to the process, so the previous one is put back before the check.
    qInstallMessageHandler(precedent);
    EXPECT_TRUE(avertissements.isEmpty()) << qPrintable(avertissements.join(u'\n'));
}

TEST(MenuSelecteur, UnItemCacheRevientASaPlace)
{
    TQELMenuSelecteur selecteur;
    // The selector is given bare pointers. With unique_ptr the actions stay at the same address
    // when the vector grows.
    std::vector<std::unique_ptr<TActionQELBouton>> actions;
    for (const QString &nom : {u"Dossiers"_s, u"DSN"_s, u"Editions"_s, u"Outils"_s}) {
        actions.push_back(std::make_unique<TActionQELBouton>());
        actions.back()->setText(nom);
        selecteur.AjouterItem(actions.back().get());
    }
    selecteur.Loaded();
    selecteur.SetItemIndex(2);

    actions[1]->setVisible(false);
    selecteur.SynchroniserItems();
    EXPECT_EQ(Legendes(selecteur), (QStringList{u"Dossiers"_s, u"Editions"_s, u"Outils"_s}));
    // The selection follows the item and not the position: Editions was at 2 and moves to 1 when
    // DSN before it goes. It is back at 2 once DSN returns.
    EXPECT_EQ(selecteur.ItemIndex(), 1);

    actions[1]->setVisible(true);
    selecteur.SynchroniserItems();
    EXPECT_EQ(Legendes(selecteur), (QStringList{u"Dossiers"_s, u"DSN"_s, u"Editions"_s, u"Outils"_s}));
    EXPECT_EQ(selecteur.Items(1).Action, actions[1].get());
    EXPECT_EQ(selecteur.ItemIndex(), 2);
    // The item that came back still answers with the key 1 through its ID.
    EXPECT_EQ(selecteur.CleParID(selecteur.Items(1).ID), 1);

    // Hiding the first and the last, then showing them in the other order.
    actions[0]->setVisible(false);
    actions[3]->setVisible(false);
    selecteur.SynchroniserItems();
    actions[3]->setVisible(true);
    selecteur.SynchroniserItems();
    actions[0]->setVisible(true);
    selecteur.SynchroniserItems();
    // Outils came back before Dossiers, yet the first order holds. Simply adding each returning
    // item at the end would have given DSN, Editions, Outils, Dossiers.
    EXPECT_EQ(Legendes(selecteur), (QStringList{u"Dossiers"_s, u"DSN"_s, u"Editions"_s, u"Outils"_s}));
}

TEST(MenuSelecteur, HauteurAuto)
{
    TQELMenuSelecteur selecteur;
    QAction a(u"A"_s), b(u"B"_s), c(u"C"_s);
    for (QAction *action : {&a, &b, &c})
        selecteur.AjouterItem(action);
    selecteur.Loaded();
    selecteur.SetAutoSize(true);
    // Three items of 72 plus 2 make 218. With one item hidden the height falls to 146, but only
    // after SynchroniserItems has taken the item out.
    EXPECT_EQ(selecteur.height(), 3 * 72 + 2);
    EXPECT_EQ(selecteur.width(), 72);
    b.setVisible(false);
    selecteur.SynchroniserItems();
    EXPECT_EQ(selecteur.height(), 2 * 72 + 2);
}

TEST(MenuSelecteur, ClicSurUnItem)
{
    TQELMenuSelecteur selecteur;
    QAction a(u"A"_s), b(u"B"_s);
    int executions = 0;
    QObject::connect(&b, &QAction::triggered, [&executions] { ++executions; });
    selecteur.AjouterItem(&a);
    selecteur.AjouterItem(&b);
    selecteur.Loaded();
    selecteur.SetAutoSize(true);
    // Press and release take separate points so that a click can end on another button. The
    // selector is never shown, and the local point simply serves as the global one too.
    auto cliquer = [&selecteur](QPointF Appui, QPointF Relache) {
        QMouseEvent appui(QEvent::MouseButtonPress, Appui, Appui, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&selecteur, &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, Relache, Relache, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&selecteur, &relache);
    };
    // Released over another button: no click.
    cliquer(QPointF(30, 72 + 30), QPointF(30, 30));
    // -1 means that nothing is selected: the press on the second button alone changes neither the
    // selection nor the run count.
    EXPECT_EQ(selecteur.ItemIndex(), -1);
    EXPECT_EQ(executions, 0);
    cliquer(QPointF(30, 72 + 30), QPointF(40, 72 + 40));
    // The two points differ but both fall on the second button, which is enough for a click: it
    // selects the item and runs its action once.
    EXPECT_EQ(selecteur.ItemIndex(), 1);
    EXPECT_EQ(executions, 1);
    // Two items make a height of 146, so y = 300 is below the last one and matches no item.
    EXPECT_EQ(selecteur.IndexEn(QPoint(30, 300)), -1);
}
