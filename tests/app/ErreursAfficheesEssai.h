#pragma once

// Collects what the program's error display is given, instead of showing message boxes, for as long as
// the object lives.
#include "ui/messages/ErreurProgramme.h"

#include <QStringList>

#include <functional>

struct TErreursAffichees
{
    TErreursAffichees()
    {
        ErreurProgramme::DefinirAffichage([this](const QString &Message, QWidget *) {
            Messages << Message;
            if (Pendant)
                Pendant();
        });
    }
    ~TErreursAffichees() { ErreurProgramme::DefinirAffichage({}); }
    TErreursAffichees(const TErreursAffichees &) = delete;
    TErreursAffichees &operator=(const TErreursAffichees &) = delete;

    QStringList Messages;
    // Runs while a message is "on screen", as the modal box's own event loop would.
    std::function<void()> Pendant;
};
