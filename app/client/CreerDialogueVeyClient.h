#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include <QString>

#include <functional>
#include <memory>

// The factory of the client component's wrappers: creates one, and when its construction fails,
// writes the failure with its reason to the log and, unless Silencieux, shows it in the program's
// message box; the result is then null. A failure whose message contains "(sandbox)" passes on
// unchanged. AvecVeyClient chooses the message about the client component (true) or the document store.
std::unique_ptr<NET::QELVeyClientCOM::TDialogueVeyClient> CreerDialogueVeyClient(
    const QString &NomClasse,
    const std::function<std::unique_ptr<NET::QELVeyClientCOM::TDialogueVeyClient>()> &Creer,
    bool AvecVeyClient, bool Silencieux);

// The same for a wrapper class built without arguments.
template<typename T>
std::unique_ptr<T> CreerDialogueVeyClient(const QString &NomClasse, bool AvecVeyClient, bool Silencieux)
{
    std::unique_ptr<NET::QELVeyClientCOM::TDialogueVeyClient> dialogue = CreerDialogueVeyClient(
        NomClasse, [] { return std::make_unique<T>(); }, AvecVeyClient, Silencieux);
    return std::unique_ptr<T>(static_cast<T *>(dialogue.release()));
}
