#include "base/Hooks.h"

#include "base/QELLog.h"

namespace Hooks {

namespace {

TMessageOK gMessageOK;
TInitialiserLecteurMacro gInitialiserLecteurMacro;

} // namespace

void DefinirMessageOK(TMessageOK Hook)
{
    gMessageOK = std::move(Hook);
}

void MessageOK(const QString &Texte, TMsgDlgType Type)
{
    if (gMessageOK)
        gMessageOK(Texte, Type);
    else
        QELLog::Signaler(Texte);
}

void DefinirInitialiserLecteurMacro(TInitialiserLecteurMacro Hook)
{
    gInitialiserLecteurMacro = std::move(Hook);
}

void InitialiserLecteurMacro(const QString &Fichier)
{
    if (gInitialiserLecteurMacro)
        gInitialiserLecteurMacro(Fichier);
}

} // namespace Hooks
