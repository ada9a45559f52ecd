#pragma once

// The program's own message boxes in a test, and a watch that answers them as a user does. Header
// only: a test program that includes it links the interface it exercises.
#include "base/Hooks.h"
#include "dal/Attente.h"
#include "ui/Interface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace BoitesProgrammeEssai {

// For the object's life, the boxes and wait windows the interface's start-up puts behind the hooks;
// then none again, so that a later test of the program shows no window that nobody answers.
class TBoitesProgramme
{
public:
    TBoitesProgramme() { InitialiserInterface(); }
    ~TBoitesProgramme()
    {
        Hooks::DefinirQuestion({});
        Hooks::DefinirQuestionPrudente({});
        Hooks::DefinirMessageOK({});
        Hooks::DefinirExecuterAttente({});
        TAttente::DefinirAfficheur({});
    }
    TBoitesProgramme(const TBoitesProgramme &) = delete;
    TBoitesProgramme &operator=(const TBoitesProgramme &) = delete;
};

// Looks at the active modal box while it lives. The first box is answered by the key Touche (Enter, as
// a user who does not read it; Qt::Key_unknown for none) or by a click on its button captioned Bouton;
// its text and its default button's caption are kept. A later box, or a first one neither answers, is
// shut (the Escape answer) so that the test goes on; its text is kept too, for the test to report.
class TRegardBoites
{
public:
    TRegardBoites(Qt::Key Touche, const QString &Bouton)
    {
        QObject::connect(&FRegard, &QTimer::timeout, [this, Touche, Bouton] { Regarder(Touche, Bouton); });
        FRegard.start(10);
    }
    TRegardBoites(const TRegardBoites &) = delete;
    TRegardBoites &operator=(const TRegardBoites &) = delete;

    // The boxes' texts, in their order.
    const QStringList &Textes() const { return FTextes; }
    // The caption of the first box's default button; empty without one.
    const QString &Defaut() const { return FDefaut; }

private:
    void Regarder(Qt::Key Touche, const QString &Bouton)
    {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box answered already stays on top until its answer is taken.
        if (!boite || boite->property("RegardEssai").toBool())
            return;
        boite->setProperty("RegardEssai", true);
        FTextes << boite->text();
        if (FTextes.size() > 1) {
            QTimer::singleShot(0, boite, &QDialog::reject);
            return;
        }
        FDefaut = boite->defaultButton() ? boite->defaultButton()->text() : QString();
        bool repondue = Touche != Qt::Key_unknown;
        for (QAbstractButton *b : boite->buttons())
            if (b->text() == Bouton) {
                QTimer::singleShot(0, b, &QAbstractButton::click);
                repondue = true;
            }
        if (!repondue)
            QTimer::singleShot(0, boite, &QDialog::reject);
        else if (Touche != Qt::Key_unknown)
            QTimer::singleShot(0, boite, [boite, Touche] {
                QKeyEvent appui(QEvent::KeyPress, Touche, Qt::NoModifier);
                QApplication::sendEvent(boite, &appui);
            });
    }

    QTimer FRegard;
    QStringList FTextes;
    QString FDefaut;
};

} // namespace BoitesProgrammeEssai
