#pragma once

#include "base/QELLog.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// Creates forms on demand into the callers' own variables, remembers those variables and frees the
// forms all together, leaving each variable null.
class TQELCreerFiches
{
public:
    // One remembered variable.
    struct TReferenceFiche
    {
        const void *Variable;            // the caller's variable itself
        std::function<QWidget *()> Lire; // the form it holds now
        std::function<void()> Effacer;   // sets it to null
        QPointer<QWidget> Creee;         // the form created into it, null once freed elsewhere
    };

    TQELCreerFiches() = default;
    TQELCreerFiches(const TQELCreerFiches &) = delete;
    TQELCreerFiches &operator=(const TQELCreerFiches &) = delete;
    ~TQELCreerFiches();

    // Creates a form of class F without parent into Fiche, unless Fiche already holds one. When the
    // constructor fails, Fiche stays null and the failure goes to the caller.
    template<class F>
    void CreerFiche(F *&Fiche)
    {
        QELLog::Ecrire(QStringLiteral("CreerFiche"), QString::fromLatin1(F::staticMetaObject.className()));
        if (Fiche)
            return;
        try {
            Fiche = new F();
        } catch (...) {
            Fiche = nullptr;
            throw;
        }
        F **variable = &Fiche;
        Retenir({variable, [variable]() -> QWidget * { return *variable; },
                 [variable] { *variable = nullptr; }, Fiche});
    }

    // Frees the form of every remembered variable still holding one, in creation order, and sets the
    // variable to null; then forgets the variables.
    void DetruireFiches();

    const QList<TReferenceFiche> &ListeFiches() const { return FListeFiches; }

private:
    // A variable given again (its form freed meanwhile) keeps one entry, for its newest form.
    void Retenir(TReferenceFiche Reference);

    QList<TReferenceFiche> FListeFiches;
};

// The process-wide instance, created on first use.
TQELCreerFiches &ObtenirCreerFiches();
// The same, for the general utilities' callers.
TQELCreerFiches *RecupererCreerFiches();
