// The activity panel of the status bar while the web-service engine reads, on a loopback stand-in.
#include "dal/engines/QELMoteurWebService.h"
#include "tests/dal/ServiceWebEssai.h"
#include "ui/buttons/PanneauActivite.h"
#include "ui/buttons/XPStatusBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The status bar with the panel texts it painted, in order.
class TBarreEssai : public TXPStatusBar
{
public:
    QLabel *Panneau = new QLabel(this);
    QStringList Peints;

    TBarreEssai() { addWidget(Panneau); }

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        Peints << Panneau->text();
        TXPStatusBar::paintEvent(Event);
    }
};

TEST(PanneauActivite, ShowsOneWhileAReadRunsAndIsClearedHoweverItEnds)
{
    EcrireCleFixe(kCleFixe);
    TBarreEssai barre;
    barre.show();
    // Painting at once needs a window the platform has exposed.
    for (int i = 0; i < 50 && barre.Peints.isEmpty(); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    DefinirIndicateurActivite(barre.Panneau, &barre);

    TServiceEssai service;
    service.Lecture = [](int, int &statut) -> QByteArray {
        statut = 200;
        return kUneLigne;
    };
    TQELMoteurWebService m;
    barre.Peints.clear();
    ASSERT_TRUE(LireUnEnregistrement(m, service));
    EXPECT_EQ(barre.Peints, (QStringList{u"1"_s, QString()}));
    EXPECT_EQ(barre.Panneau->text(), QString());

    // A read that fails leaves no "1" behind.
    TServiceEssai refus;
    refus.Lecture = [](int, int &statut) -> QByteArray {
        statut = 400;
        return "refus";
    };
    TQELMoteurWebService m400;
    barre.Peints.clear();
    EXPECT_THROW(LireUnEnregistrement(m400, refus), std::exception);
    EXPECT_FALSE(barre.Peints.isEmpty());
    EXPECT_EQ(barre.Peints.last(), QString());
    EXPECT_EQ(barre.Panneau->text(), QString());

    // Off the main thread, and without the indicator, the panel is left alone.
    TQELMoteurWebService autre;
    barre.Peints.clear();
    std::unique_ptr<QThread> fil(QThread::create([&] { EXPECT_TRUE(LireUnEnregistrement(autre, service)); }));
    fil->start();
    fil->wait();
    EXPECT_TRUE(barre.Peints.isEmpty());
    DefinirIndicateurActivite(nullptr, nullptr);
    EXPECT_EQ(PanneauActivite(), nullptr);
    TQELMoteurWebService sans;
    ASSERT_TRUE(LireUnEnregistrement(sans, service));
    EXPECT_TRUE(barre.Peints.isEmpty());

    // A panel destroyed while installed is skipped.
    DefinirIndicateurActivite(barre.Panneau, &barre);
    delete barre.Panneau;
    barre.Panneau = new QLabel(&barre);
    TQELMoteurWebService apres;
    EXPECT_TRUE(LireUnEnregistrement(apres, service));
    DefinirIndicateurActivite(nullptr, nullptr);
}

} // namespace
