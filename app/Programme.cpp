#include "app/Programme.h"

#include "app/Demarrage.h"
#include "app/FenetreSuperviseur.h"
#include "app/dsn/GestionDsnCom.h"
#include "base/Demarrage.h"
#include "base/FichierConfig.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QelGestionFichier.h"
#include "bridge/client/proxies/ChoixAssemblyClient.h"
#include "bridge/service/proxies/QelDsnEntites.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "templates/Destinations.h"
#include "ui/forms/InitialisationFenetres.h"
#include "ui/messages/ErreurProgramme.h"

#include <exception>

int ExecuterSuperviseur(int argc, char *argv[], const std::function<void()> &Preparer)
{
    ReglerAllocateur();
    // The file dialogs are Qt's own, which speak French with the program (Qt's French translation is
    // loaded); the desktop's would speak the session's language ("Folder", "16 Dec").
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Its event delivery shows what a window let through instead of ending the program.
    TApplicationQEL application(argc, argv);
    const QStringList arguments = application.arguments();
    QELParametre::Initialiser(arguments.mid(1));
    TQelGestionFichier::Initialiser(arguments);
    InitialiserDemarrage();
    ChargerFichierConfigClient();
    // The bridge's proxy units check that they were generated for the bridge they run on; a mismatch
    // ends the start, once the user interface can say why.
    std::exception_ptr echecUnites;
    try {
        ChoixAssemblyClient::Initialiser();
        NET::QelDsn::Entites::InitialiserUnite();
    } catch (const std::exception &) {
        echecUnites = std::current_exception();
    }
    InitialiserFenetres();
    PreparerApplication();

    TServiceCalculQELPaie::DefinirPortail([] { return std::make_unique<TPortailCollaborateur>(); });
    if (Preparer)
        Preparer();

    int code = csErreur;
    try {
        if (echecUnites)
            std::rethrow_exception(echecUnites);
        code = ExecuterDemarrage(CreerFenetreSuperviseur);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        const QString message = ex ? ex->Message() : QString::fromUtf8(e.what());
        QELLog::Signaler(message);
        Hooks::MessageOK(message, mtError);
    }
    // The dossiers' DSN environments hold the payroll service and its preview windows: they go while
    // the application still exists (left to the static destructors, a window was deleted after the
    // application and the program fell on "Quitter").
    TGestionDsnCom::Liberer();
    TServeurQELPaie::Liberer();
    LibererConfigSuperviseur();
    // The template engine's devices go while the application still exists.
    Peripheriques::Finaliser();
    return code;
}
