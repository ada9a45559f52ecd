#include "app/documents/ChoixPlanClassement.h"

#include "app/core/ServeurQELPaie.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"

bool DemanderPlanDeClassement(QString &Cle, QString &Valeur)
{
    TVeyClientSuperviseur *vey = GetServeurQELPaie()->DllVey();
    return vey && vey->DemanderPlanDeClassement(Cle, Valeur);
}
