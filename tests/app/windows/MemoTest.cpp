/*
 * Checks that a memo list keeps one window per identifier under its owner widget, and opens a new
 * one once the first is closed and destroyed.
 */
#include "app/windows/MemoSuperviseur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTextEdit>

using namespace Qt::StringLiterals;

TEST(MemoSuperviseur, OneWindowPerIdentifierWithItsLineBreaks)
{
    QWidget proprietaire;
    TFormMemoSuperviseurList liste;
    liste.Montrer(u"D01"_s, &proprietaire, u"Ligne 1\r\nLigne 2"_s, u"D01 - Alpha"_s);
    // Same identifier with other text and title: the expectations below still want the first ones,
    // so a repeat must leave the open window unchanged.
    liste.Montrer(u"D01"_s, &proprietaire, u"autre"_s, u"autre"_s);
    const auto fiches = proprietaire.findChildren<TFormMemoSuperviseur *>();
    ASSERT_EQ(fiches.size(), 1);
    QPointer<TFormMemoSuperviseur> fiche = fiches.first();
    EXPECT_EQ(fiche->windowTitle(), u"D01 - Alpha"_s);
    EXPECT_EQ(fiche->RichEditContenu()->toPlainText(), u"Ligne 1\nLigne 2"_s);
    EXPECT_TRUE(fiche->RichEditContenu()->isReadOnly());

    fiche->close(); // freed on closing: the next request opens a new window
    // No event loop runs here, so the pending deletion has to be delivered by hand before the
    // QPointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fiche.isNull());
    liste.Montrer(u"D01"_s, &proprietaire, u"neuf"_s, u"D01"_s);
    EXPECT_EQ(proprietaire.findChildren<TFormMemoSuperviseur *>().size(), 1);
}
