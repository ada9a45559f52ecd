// The default face of the process's fonts, set by the interface's start-up.
#include "ui/Interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

using namespace Qt::StringLiterals;

TEST(PoliceParDefaut, FaceVoulueSinonLaPlusProcheInstallee)
{
    const struct
    {
        QStringList installees;
        QString choisie;
    } cas[] = {
        {{u"DejaVu Sans"_s, u"Segoe UI"_s, u"Liberation Sans"_s}, u"Segoe UI"_s},
        {{u"DejaVu Sans"_s, u"Liberation Sans"_s}, u"Liberation Sans"_s},
        {{u"DejaVu Sans"_s, u"Noto Sans"_s}, u"DejaVu Sans"_s},
        {{u"segoe ui"_s}, u"segoe ui"_s}, // spelt as installed
        {{u"Segoe UI Variable"_s, u"Liberation Sans Narrow"_s}, QString()},
        {{}, QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ChoisirPoliceParDefaut(c.installees), c.choisie)
            << c.installees.join(u", "_s).toStdString();
}

TEST(PoliceParDefaut, LesNouvellesPolicesPrennentLaFaceAuDemarrage)
{
    const int taille = QApplication::font().pointSize();
    InitialiserInterface();
    const QString face = ChoisirPoliceParDefaut(QFontDatabase::families());
    // This machine has at least one of the faces: fonts-liberation2 and fonts-dejavu-core are installed.
    ASSERT_FALSE(face.isEmpty());
    EXPECT_EQ(DefinirPoliceParDefaut(), face);
    EXPECT_EQ(QFont().family(), face);
    EXPECT_EQ(QApplication::font().pointSize(), taille);
    QLabel etiquette(u"Bulletins de paie"_s);
    EXPECT_EQ(etiquette.font().family(), face);
    EXPECT_EQ(QFontInfo(etiquette.font()).family(), face); // really drawn with it
}
