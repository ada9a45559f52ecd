#pragma once

#include "platform/dotnet/Composant.h"
#include "suite/client/service/FilService.h"

#include <functional>

// The program's side of the component's service. The assembly declares the very types and members
// it declares in-process, but each constructor, property and method sends its arguments to the
// service over its socket and returns the service's answer; the objects stay in the service and the
// program holds only their numbers. Only the sign-in dialogs (the window is the program's; each try
// is the service's Connect) and the members that answer about the program's own process (the
// assembly's folder, the trace file) run here.
namespace ServiceDistant {

// How the component runs, from the installation: QEL_VEYCLIENT_SERVICE names the service's socket,
// or "interne" for the component's own tools and tests, which hold the system account themselves;
// unset, the socket of the installed service (/run/qelclient/service.sock) when it exists.
struct TMode
{
    bool Interne = false;
    QString Socket; // empty with Interne false: no service configured
};
TMode Mode();

// Declares the types Interne declares, with their members forwarded to the service at Socket. The
// connection is made at the first call; its loss makes every later call raise.
void Enregistrer(IRegistreNet &Registre, const std::function<void(IRegistreNet &)> &Interne,
                 const QString &Socket);

} // namespace ServiceDistant

namespace ServiceDistant {

// For the members that run here over objects of the service: a method and a property of the
// service's object that Objet stands for.
TValeurNet Appeler(TObjetNet &Objet, const QString &Methode, const QStringList &Parametres,
                   std::span<TValeurNet> Arguments);
TValeurNet Lire(TObjetNet &Objet, const QString &Propriete);

} // namespace ServiceDistant

namespace ServiceDistant {

// What the program answers when the service asks it something in the middle of a call (a window of the
// program); unset, every question is answered [false].
void DefinirQuestion(std::function<FilService::TMessageFil(const FilService::TMessageFil &)> Repondre);

} // namespace ServiceDistant
