#pragma once

// What the designer's tests that open assistants share: the messages kept, the modal window's doings
// replaced by Action, the windows opened listed, and elements put on a designer window.
#include "base/Hooks.h"
#include "designer/Assistants.h"
#include "designer/FormEdition.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

class TAssistantsEssai : public ::testing::Test
{
protected:
    QStringList Messages;
    // What the user does in the modal window just loaded.
    std::function<void(TFormAssistant &)> Action;
    QStringList Ouverts;

    void SetUp() override
    {
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
        TFormAssistant::SurExecuter = [this](TFormAssistant &A) {
            Ouverts << A.objectName();
            A.setResult(0);
            if (Action)
                Action(A);
            return A.result();
        };
    }
    void TearDown() override
    {
        Hooks::DefinirMessageOK({});
        TFormAssistant::SurExecuter = {};
    }

    template<class T>
    static T *Ajouter(TFormEdition &F, int X, int Y, int W = 100, int H = 20)
    {
        auto *c = new T;
        c->SetBoundsRect(TRect::DeTaille(X, Y, W, H));
        F.AffilierComposant(c);
        return c;
    }
};
