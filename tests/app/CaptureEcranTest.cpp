#include "app/CaptureEcran.h"
#include "base/QELException.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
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
        tableau->resize(120, 80);
        tableau->show();
        ouvertes.push_back(std::move(tableau));
    });
    {
        QWidget fenetre;
        fenetre.setObjectName(u"Principale"_s);
        fenetre.resize(200, 100);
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
