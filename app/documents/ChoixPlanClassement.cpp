#include "app/documents/ChoixPlanClassement.h"

#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "ui/messages/ErreurProgramme.h"
#include "ui/messages/QelMessageDlg.h"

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
