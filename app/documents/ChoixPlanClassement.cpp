#include "app/documents/ChoixPlanClassement.h"

#include "app/core/ServeurQELPaie.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "ui/messages/ErreurProgramme.h"

bool DemanderPlanDeClassement(QString &Cle, QString &Valeur)
{
    TVeyClientSuperviseur *vey = GetServeurQELPaie()->DllVey();
    if (!vey)
        return false;
    // The callers run it from their menus: a failure of the component is shown here and chooses nothing.
    try {
        return vey->DemanderPlanDeClassement(Cle, Valeur);
    } catch (const std::exception &e) {
        ErreurProgramme::Afficher(e);
        return false;
    }
}
