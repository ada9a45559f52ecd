#pragma once

// Plays a macro through a window shown modally, for tests of the windows a macro goes through.
#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

namespace MacroEssai {

// Loads the macro's lines, shows the window modally and answers its result once the window is gone;
// the window's section must have played to its end. A window whose section does not play (or does not
// end it) is closed after a long wait, so that a failing test cannot block; the lines are freed
// whatever happens.
inline int Jouer(QDialog &Fenetre, const QStringList &Lignes)
{
    LecteurMacro::DefinirAttente([](int) {});
    const auto fin = qScopeGuard([] {
        EtatMacro::LibererLignesMacro();
        LecteurMacro::DefinirAttente({});
    });
    QTimer secours;
    secours.setSingleShot(true);
    QObject::connect(&secours, &QTimer::timeout, [&Fenetre] { Fenetre.reject(); });
    secours.start(30000);
    EtatMacro::DefinirLignesMacro(Lignes);
    const int resultat = Fenetre.exec();
    EXPECT_FALSE(EtatMacro::MacroEnCours())
        << "the section of " << qPrintable(Fenetre.objectName()) << " did not play to its end";
    return resultat;
}

} // namespace MacroEssai
