/*
 * Keeps the functions the user interface installs and forwards each request to them, or falls back
 * to a default that needs no window. A cautious question falls back to the ordinary one, and that
 * one to the log and the default answer. A macro start requested too early is remembered until a
 * player is installed. Only the count of running procedures is atomic; the hooks themselves are
 * plain variables, to be installed before other threads use them.
 */
#include "base/Hooks.h"

#include "base/QELLog.h"

#include <QScopeGuard>

#include <atomic>
#include <utility>

namespace Hooks {

namespace {

TMessageOK gMessageOK;
TQuestion gQuestion;
TQuestion gQuestionPrudente;
TInitialiserLecteurMacro gInitialiserLecteurMacro;
TExecuterAttente gExecuterAttente;
std::atomic<int> gTraitements{0};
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

void DefinirQuestion(TQuestion Hook)
{
    gQuestion = std::move(Hook);
}

int Question(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut)
{
    if (gQuestion)
        return gQuestion(Texte, Type, Boutons, Defaut);
    QELLog::Signaler(Texte);
    return Defaut;
}

void DefinirQuestionPrudente(TQuestion Hook)
{
    gQuestionPrudente = std::move(Hook);
}

int QuestionPrudente(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut)
{
    if (gQuestionPrudente)
        return gQuestionPrudente(Texte, Type, Boutons, Defaut);
    return Question(Texte, Type, Boutons, Defaut);
}

void DefinirInitialiserLecteurMacro(TInitialiserLecteurMacro Hook)
{
    gInitialiserLecteurMacro = std::move(Hook);
    if (gInitialiserLecteurMacro && gLecteurMacroDemande) {
        // The request is cleared before the player is called, so it is served once even if the
        // player comes back here. Installing an empty hook leaves the request waiting.
        gLecteurMacroDemande = false;
        gInitialiserLecteurMacro(std::exchange(gFichierMacroDemande, QString()));
    }
}

void InitialiserLecteurMacro(const QString &Fichier)
{
    if (gInitialiserLecteurMacro) {
        gInitialiserLecteurMacro(Fichier);
    } else {
        // A later request replaces an earlier one; only the last is kept.
        gLecteurMacroDemande = true;
        gFichierMacroDemande = Fichier;
    }
}

bool TraitementEnCours()
{
    return gTraitements > 0;
}

void DefinirExecuterAttente(TExecuterAttente Hook)
{
    gExecuterAttente = std::move(Hook);
}

void ExecuterAttente(const std::function<void()> &Procedure, const QString &Titre, const QString &Libelle)
{
    // A count rather than a flag, so that the end of a nested call does not hide the outer one
    // still running. The guard lowers it when an exception leaves the procedure as well.
    ++gTraitements;
    const auto fin = qScopeGuard([] { --gTraitements; });
    if (gExecuterAttente)
        gExecuterAttente(Procedure, Titre, Libelle);
    else
        Procedure();
}

} // namespace Hooks
