#pragma once

#include "platform/dotnet/Composant.h"

class TConnexionClient;

// A service object of the component: each holds one session of the sign-in service.
class TSessionNet
{
public:
    virtual ~TSessionNet() = default;
    virtual TConnexionClient &Session() = 0;
};

// Declares the members every service of the component shares, over the session of its objects (which
// derive from TSessionNet): the sign-ins (Connect, ConnectCnx with the session of a QELConnexion,
// isMySQLAccessible), the disconnections, SetHandleFenetreParent, getDLLDirectorys, setLog (the
// component's trace file), errmsg, errmsgcomplet and isNomade. ConnectService is the service's own
// sign-in with the system account.
void DeclarerMembresService(TTypeNet &Type, TAppelNet ConnectService);
