// The journey's steps in their order, each step's code in the file of its road (ParcoursInterne.h
// declares what they share; tools/visite/README.md gives the same map):
//   premier-ecran, premier-ecran-f5 .......... ParcoursVues.cpp        the first screen, then after F5
//   declaration-corrigee ..................... ParcoursDsn.cpp         last month's declaration corrected
//   dossiers (<code>-mois-courant/-precedent)  ParcoursVues.cpp        every dossier's months browsed
//   editions-exportation ..................... ParcoursEditions.cpp    the first dossier's reports, exports
//   editions-etablissements .................. ParcoursEditions.cpp    a dossier of several establishments
//   cloture-periode .......................... ParcoursCloture.cpp     a month closed
//   mois-apres-cloture ....................... ParcoursCloture.cpp     the next two months, each to its close
//                                              (their validation: ParcoursValidation.cpp, declarations:
//                                              ParcoursDsn.cpp, backup: ParcoursSauvegarde.cpp; each
//                                              close's accounting: ParcoursComptabilite.cpp)
//   cloture-etablissements ................... ParcoursCloture.cpp     two months closed on a dossier of
//                                              several establishments
//   sortie-bulletin .......................... ParcoursValidation.cpp  a payslip written to a PDF file
//   sauvegarde ............................... ParcoursSauvegarde.cpp  backed up, restored over itself
//   restauration-avant-generation ............ ParcoursSauvegarde.cpp  the month after the close restored to
//                                              before its declarations' generation: their files go
//   fin-de-session, quitter .................. ParcoursVues.cpp        left with a preview open
#include "tools/visite/Parcours.h"

#include "tools/visite/ParcoursInterne.h"

#include "app/FenetreSuperviseur.h"
#include "app/SourcesSuperviseur.h"
#include "platform/report/Rapport.h"
#include "reports/GenererEdition.h"
#include "tools/visite/CaptureEcran.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

void ProgrammerParcours()
{
    using namespace Parcours;
    // A step that waits for a window nobody answers must not hold a CI run: past the delay (minutes,
    // QEL_PARCOURS_DELAI, 20 by default) the journey ends with status 5 and says so.
    const int delai = qEnvironmentVariableIntValue("QEL_PARCOURS_DELAI") > 0
                          ? qEnvironmentVariableIntValue("QEL_PARCOURS_DELAI")
                          : 20;
    std::thread([delai] {
        std::this_thread::sleep_for(std::chrono::minutes(delai));
        Journal(u"délai de %1 minutes dépassé : le parcours attend une fenêtre"_s.arg(delai));
        std::_Exit(5);
    }).detach();
    CaptureEcran::ImagesSurEchecSeulement();
    SurveillerDialogues();
    // The reports the engine shows are read as they reach the preview, which then shows them.
    TPrevisualisationEditions::Afficheur() = [ancien = TPrevisualisationEditions::Afficheur()](
                                                 TPrevisualisationEditions &Prev,
                                                 const std::vector<std::shared_ptr<TRapport>> &Rapports) {
        for (const auto &r : Rapports)
            EditionsVues() << TEditionVue{Prev.TitreEtat.isEmpty() ? r->Titre() : Prev.TitreEtat, r->Texte()};
        if (ancien)
            ancien(Prev, Rapports);
    };
    Etape(u"premier-ecran"_s,
          [](TFenetreSuperviseur &F, QStringList &Fautes) { PremierEcran(F, Fautes, false); });
    Etape(u"premier-ecran-f5"_s,
          [](TFenetreSuperviseur &F, QStringList &Fautes) { PremierEcran(F, Fautes, true); });
    Etape(u"declaration-corrigee"_s, EtapeDeclarationCorrigee);
    CaptureEcran::AjouterEtape(u"dossiers"_s, EtapeDossiers);
    Etape(u"editions-exportation"_s, EtapeEditionsExportation);
    Etape(u"editions-etablissements"_s, EtapeEditionsEtablissements);
    Etape(u"cloture-periode"_s, EtapeCloturePeriode);
    Etape(u"mois-apres-cloture"_s, EtapeMoisApresCloture);
    Etape(u"cloture-etablissements"_s, EtapeClotureEtablissements);
    Etape(u"sortie-bulletin"_s, EtapeSortieBulletin);
    Etape(u"sauvegarde"_s, [](TFenetreSuperviseur &F, QStringList &Fautes) {
        SauvegarderRestaurer(F, F.Source().Dossiers(false).value(0).Code, Fautes);
    });
    // Last of the roads that change a dossier: it takes the month after the close back to before its
    // declarations were generated, and no later step reads their files.
    Etape(u"restauration-avant-generation"_s, EtapeRestaurationAvantGeneration);
    Etape(u"fin-de-session"_s, EtapeFinDeSession);
    Etape(u"quitter"_s, EtapeQuitter);
}
