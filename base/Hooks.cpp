#include "base/Hooks.h"

#include "base/QELLog.h"

#include <utility>

namespace Hooks {

namespace {

TMessageOK gMessageOK;
TInitialiserLecteurMacro gInitialiserLecteurMacro;
// A start asked for before any player was installed.
bool gLecteurMacroDemande = false;
QString gFichierMacroDemande;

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
    if (gInitialiserLecteurMacro && gLecteurMacroDemande) {
        gLecteurMacroDemande = false;
        gInitialiserLecteurMacro(std::exchange(gFichierMacroDemande, QString()));
    }
}

void InitialiserLecteurMacro(const QString &Fichier)
{
    if (gInitialiserLecteurMacro) {
        gInitialiserLecteurMacro(Fichier);
    } else {
        gLecteurMacroDemande = true;
        gFichierMacroDemande = Fichier;
    }
}

} // namespace Hooks
