#include "tools/visite/CaptureEcran.h"
#include "base/QELException.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList Fichiers(const QTemporaryDir &Dossier)
{
    return QDir(Dossier.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The scripted run: the main window's picture, then after each registered step a picture of every window
// shown, those the step opened included, and the status of the message loop; a step that fails ends the
// run there with status 4.
TEST(CaptureEcran, PicturesAfterEachStepThenTheStatus)
{
    std::vector<std::unique_ptr<QWidget>> ouvertes;
    QWidget *vue = nullptr;
    CaptureEcran::AjouterEtape(u"tableau"_s, [&](QWidget *Fenetre) {
        vue = Fenetre;
        auto tableau = std::make_unique<QWidget>();
        tableau->setObjectName(u"Tableau"_s);
        tableau->setGeometry(40, 40, 120, 80);
        tableau->show();
        ouvertes.push_back(std::move(tableau));
    });
    {
        QWidget fenetre;
        fenetre.setObjectName(u"Principale"_s);
        fenetre.setGeometry(20, 20, 200, 100);
        fenetre.show();
        QTemporaryDir dossier;
        CaptureEcran::Programmer(&fenetre, dossier.path());
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(vue, &fenetre);
        // Each window in the theme in use, then in the other one.
        EXPECT_EQ(Fichiers(dossier),
                  (QStringList{u"01-fenetre-principale-Principale-sombre.png"_s,
                               u"01-fenetre-principale-Principale.png"_s,
                               u"02-tableau-Principale-sombre.png"_s, u"02-tableau-Principale.png"_s,
                               u"02-tableau-Tableau-sombre.png"_s, u"02-tableau-Tableau.png"_s}));
        EXPECT_FALSE(fenetre.isVisible());
    }
    ouvertes.clear();

    CaptureEcran::AjouterEtape(u"echec"_s, [](QWidget *) { throw Exception(u"refusé"_s); });
    CaptureEcran::AjouterEtape(u"jamais"_s, [](QWidget *) { ADD_FAILURE() << "step after a failure"; });
    QWidget fenetre;
    fenetre.setObjectName(u"Principale"_s);
    fenetre.show();
    QTemporaryDir dossier;
    CaptureEcran::Programmer(&fenetre, dossier.path());
    EXPECT_EQ(QApplication::exec(), 4);
    EXPECT_EQ(Fichiers(dossier).size(), 6);
    ouvertes.clear();
}

// A window a step leaves partly off the screen, or too small for its contents, is found (the run then
// ends with status 4); a window inside with room for its contents is not.
TEST(CaptureEcran, WindowsOffTheScreenOrCutAreFound)
{
    const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *Nom;
        QRect Place;
        QSize Contenu;
        bool Defaut;
    } cas[] = {
        {"inside", QRect(zone.left() + 10, zone.top() + 10, 300, 200), {}, false},
        {"title bar above", QRect(zone.left() + 10, zone.top() - 40, 300, 200), {}, true},
        {"off the bottom", QRect(zone.left() + 10, zone.bottom() - 50, 300, 200), {}, true},
        {"contents cut", QRect(zone.left() + 10, zone.top() + 10, 300, 200), QSize(300, 400), true},
    };
    for (const auto &c : cas) {
        QWidget fenetre;
        fenetre.setObjectName(u"Principale"_s);
        if (c.Contenu.isValid()) {
            auto *disposition = new QVBoxLayout(&fenetre);
            auto *contenu = new QWidget;
            contenu->setMinimumSize(c.Contenu);
            disposition->addWidget(contenu);
            // Squeezed below its contents, as a window capped by the screen would be.
            fenetre.setMinimumSize(1, 1);
        }
        fenetre.show();
        fenetre.setGeometry(c.Place);
        QApplication::processEvents();
        const QStringList defauts = CaptureEcran::DefautsDePlace();
        EXPECT_EQ(!defauts.isEmpty(), c.Defaut) << c.Nom << " " << defauts.join(u' ').toStdString();
        if (c.Defaut && !defauts.isEmpty())
            EXPECT_TRUE(defauts.first().contains(u"Principale"_s));
    }
}
