#include "ui/windows/QELCreerFiches.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

TQELCreerFiches::~TQELCreerFiches()
{
    // At the process's exit the application may be gone already, and its windows with it.
    if (QCoreApplication::instance())
        DetruireFiches();
}

void TQELCreerFiches::DetruireFiches()
{
    // Freeing a form may create or free others through ours: work on the list as it stood.
    const QList<TReferenceFiche> fiches = std::exchange(FListeFiches, {});
    for (const TReferenceFiche &ref : fiches) {
        QWidget *fiche = ref.Lire();
        if (!fiche)
            continue;
        ref.Effacer();
        // A form freed elsewhere leaves a dangling variable: it is cleared, not freed twice.
        if (ref.Creee.isNull())
            continue;
        if (QELLog::EstActive())
            QELLog::Ecrire(u"DetruireFiches"_s, fiche->objectName());
        delete fiche;
    }
}

void TQELCreerFiches::Retenir(TReferenceFiche Reference)
{
    for (TReferenceFiche &ref : FListeFiches)
        if (ref.Variable == Reference.Variable) {
            ref = std::move(Reference);
            return;
        }
    FListeFiches.append(std::move(Reference));
}

TQELCreerFiches &ObtenirCreerFiches()
{
    static TQELCreerFiches instance;
    return instance;
}

TQELCreerFiches *RecupererCreerFiches()
{
    return &ObtenirCreerFiches();
}
