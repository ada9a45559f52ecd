// The monitor's place on a desktop of two screens side by side (800 x 600, then 1024 x 768): its kept
// place comes to the screen the user works on, whole.
#include "base/RegistreIni.h"
#include "templates/Destinations.h"
#include "templates/apercu/FormPrev.h"
#include "ui/windows/FormePrincipale.h"
#include "ui/windows/QelMultiEcrans.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

void GarderPlace(const QRect &Place)
{
    TRegistreIni reg(TRegistreIni::CleFenetres);
    reg.WriteInteger(u"FormPrev"_s, u"Left"_s, Place.left());
    reg.WriteInteger(u"FormPrev"_s, u"Top"_s, Place.top());
    reg.WriteInteger(u"FormPrev"_s, u"Width"_s, Place.width());
    reg.WriteInteger(u"FormPrev"_s, u"Height"_s, Place.height());
    reg.WriteInteger(u"FormPrev"_s, u"WindowState"_s, 0);
}

} // namespace

TEST(EcransTest, TheMonitorOpensWholeOnTheScreenOfTheMainWindow)
{
    const QList<QScreen *> ecrans = QGuiApplication::screens();
    ASSERT_EQ(ecrans.size(), 2);
    // The platform may list the screens in any order: they are found by name.
    QScreen *gauche = ecrans.at(0)->name() == u"gauche"_s ? ecrans.at(0) : ecrans.at(1);
    QScreen *droite = gauche == ecrans.at(0) ? ecrans.at(1) : ecrans.at(0);
    ASSERT_EQ(gauche->name(), u"gauche"_s);
    ASSERT_EQ(droite->geometry(), QRect(800, 0, 1024, 768));
    QWidget principale;
    DefinirFormePrincipale(&principale);

    struct Cas
    {
        QScreen *EcranPrincipal;
        QRect Gardee;
        QSize Attendue;
    };
    const Cas cas[] = {
        // Kept on the left screen while the user works on the right one: it comes over, same size.
        {droite, QRect(100, 100, 700, 450), QSize(700, 450)},
        // Kept on the right screen, larger than the left one: it shrinks to the left one.
        {gauche, QRect(900, 10, 1000, 700), QSize(800, 600)},
        // Kept where the user works, partly off the screen: pulled back whole, same size.
        {droite, QRect(1500, 500, 700, 450), QSize(700, 450)},
    };
    for (const Cas &c : cas) {
        principale.setScreen(c.EcranPrincipal);
        principale.setGeometry(
            QRect(c.EcranPrincipal->geometry().topLeft() + QPoint(10, 10), QSize(200, 100)));
        GarderPlace(c.Gardee);
        TFormPrev moniteur;
        moniteur.show();
        const QRect zone = c.EcranPrincipal->availableGeometry();
        EXPECT_EQ(moniteur.screen(), c.EcranPrincipal) << c.Gardee.x();
        EXPECT_TRUE(zone.contains(moniteur.geometry())) << c.Gardee.x();
        // The frame, title bar included, lies inside the screen: a window shrunk to it loses the frame's
        // size.
        const QMargins marges = TQelMultiEcrans::MargesCadre(&moniteur);
        const QSize cadre(marges.left() + marges.right(), marges.top() + marges.bottom());
        EXPECT_EQ(moniteur.size(), c.Attendue == c.Gardee.size() ? c.Attendue : c.Attendue - cadre)
            << c.Gardee.x();
        const TFormMultiEcrans &place = moniteur.FormMultiEcrans();
        EXPECT_TRUE(place.Valorise);
        EXPECT_EQ(place.DefaultMonitor, dmMainForm);
        EXPECT_EQ(QRect(place.Left, place.Top, place.Width, place.Height), moniteur.geometry());
        moniteur.hide();
    }
    DefinirFormePrincipale(nullptr);
    Peripheriques::Finaliser();
}
