#include "app/FenetreSuperviseur.h"

#include "app/CommandesCompta.h"
#include "app/CommandesDocuments.h"
#include "app/CommandesPersonnalisation.h"
#include "app/CommandesSauvegarde.h"
#include "app/FormSuperviseurDevalidation.h"
#include "app/apercu/QelPrevisualisation.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/dsn/ClientEditionDsn.h"
#include "app/dsn/GestionDsnCom.h"
#include "bridge/service/PrevisualisationEditions.h"
#include "core/ControlesDSD.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELDataBase.h"
#include "documents/GestionBulletins.h"
#include "templates/apercu/Tampons.h"

using namespace Qt::StringLiterals;

TFenetreSuperviseur::TFenetreSuperviseur(QWidget *Parent)
    : TFenetreSuperviseur(std::make_unique<TSourcesFenetre>(), Parent)
{}

TFenetreSuperviseur::TFenetreSuperviseur(std::unique_ptr<TSourcesFenetre> Sources, QWidget *Parent)
    : TFormSuperviseurCabinet(Sources->Superviseur, Parent)
    , FSources(std::move(Sources))
{
    setObjectName(u"FormSuperviseurCabinet"_s);
    SurReinitialiserPeriode = [this](const QString &CodeDossier, const QString &Periode) {
        TFormSuperviseurDevalidation utilitaire(this, Periode, AdresseIdDossier(CodeDossier), CodeDossier);
        utilitaire.setWindowModality(Qt::ApplicationModal);
        utilitaire.exec();
    };
    ParametresCabinetAutorises = [] { return Vey().Administrateur(); };
    CommandesDocuments::Brancher(*this);
    CommandesCompta::Brancher(*this);
    CommandesSauvegarde::Brancher(*this);
    CommandesPersonnalisation::Brancher(*this);
}

TFenetreSuperviseur::~TFenetreSuperviseur() = default;

std::unique_ptr<QWidget> CreerFenetreSuperviseur()
{
    // Signed in by now: the DSN module reaches the tracking rules and files generated DSN files.
    InstallerModuleDsn(GetServeurQELPaie()->DllVey());
    // The DSN tracking rules ask the payslip lifecycle whether a contract's payslip is under way.
    TGestionDSD::DefinirContratValide([](const QString &CodeDossier, qint64 IdCtt) {
        return TGestionBulletin::EstContratValide(CodeDossier, int(IdCtt));
    });
    // A DSN report filed by hand goes to the node the user picks in the store's filing plan.
    TClientEditionDsn::DefinirDemanderPlanDeClassement(DemanderPlanDeClassement);
    // The payroll service's reports open in the report preview; its stamps live in the supervisor base.
    DefinirFabriquePrevisualisationEditions([] { return std::make_unique<TQelPrevisualisation>(); });
    if (TCSuperviseur *superviseur = GetServeurQELPaie()->BaseCSuperviseur();
        superviseur && superviseur->Base())
        Tampons::DefinirNomBase(superviseur->Base()->DatabaseName());
    return std::make_unique<TFenetreSuperviseur>();
}
