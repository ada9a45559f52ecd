#include "app/Demarrage.h"

#include "app/CaptureEcran.h"
#include "app/FormChoixCabinet.h"
#include "base/theme/DataModuleTheme.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ParamLancement.h"
#include "core/ServeurQELPaie.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace {

int LancerSuperviseur(const TFabriqueFenetrePrincipale &Fabrique)
{
    if (GetServeurQELPaie()->ControlerBaseApresConnexion() == TServeurQELPaie::ecErrVerBase)
        return csVersionBase;
    const std::unique_ptr<QWidget> fenetre = Fabrique ? Fabrique() : CreerFenetrePrincipaleVide();
    fenetre->show();
    if (const QString capture = CaptureEcran::Dossier(); !capture.isEmpty())
        CaptureEcran::Programmer(fenetre.get(), capture);
    return QApplication::exec() == 0 ? csSucces : csErreur;
}

int ChoisirCabinetEtLancer(const TFabriqueFenetrePrincipale &Fabrique)
{
    int resultat = 0;
    {
        TFormChoixCabinet choix;
        resultat = choix.ChoisirCabinet();
    }
    return resultat == 1 ? LancerSuperviseur(Fabrique) : csSansCabinet;
}

} // namespace

std::unique_ptr<QWidget> CreerFenetrePrincipaleVide()
{
    auto fenetre = std::make_unique<QMainWindow>();
    fenetre->setObjectName(u"FormSuperviseurCabinet"_s);
    fenetre->setWindowTitle(QApplication::applicationDisplayName());
    fenetre->resize(1024, 700);
    return fenetre;
}

void PreparerApplication()
{
    QApplication::setApplicationDisplayName(u"Superviseur QEL Paie"_s);
    DataModuleTheme()->AppliquerTheme(tasPaie);
    QFont police(u"Segoe UI"_s, 10);
    police.setBold(true);
    QApplication::setFont(police);
}

int ExecuterDemarrage(const TFabriqueFenetrePrincipale &Fabrique)
{
    TParamLancement::LireChaineCrypteeConnexion();
    TServeurQELPaie *serveur = GetServeurQELPaie();
    const QString collaborateur = TParamLancement::GetCollaborateur();
    const QString adresse = TParamLancement::GetAdresseServeur();
    const QString base = TParamLancement::GetNomBaseVey();
    bool connecte = false;
    {
        // The clear password lives only for the sign-in: the front end keeps the component's session
        // token instead.
        QString motDePasse = TParamLancement::MotDePasseSaisi();
        if (!collaborateur.isEmpty() && !motDePasse.isEmpty())
            connecte =
                serveur->Connecter(collaborateur, motDePasse, adresse, base) == TServeurQELPaie::ecSucces;
        motDePasse.fill(u'\0');
    }
    if (!connecte && serveur->ConnecterAvecIHM(collaborateur, adresse, base))
        return csConnexionEchouee;

    TVeyClientSuperviseur *vey = serveur->DllVey();
    const QString dossier = TParamLancement::GetCodeDossier();
    const QString cabinet = TParamLancement::GetCabinet();
    if (dossier.isEmpty() && cabinet.isEmpty())
        return ChoisirCabinetEtLancer(Fabrique);
    if (!dossier.isEmpty()) {
        // The component hands out the dossier only under the collaborator's rights: a dossier he may not
        // open leaves the cabinet to be chosen.
        if (const auto complet = vey->RecupererDossierComplet(dossier))
            if (const auto societe = complet->societe())
                vey->SetCodeCabinetEnCours(societe->code());
    } else {
        vey->SetCodeCabinetEnCours(cabinet);
    }
    if (!vey->CodeCabinetEnCours().isEmpty() && vey->VerifierPresenceCabinet(vey->CodeCabinetEnCours()))
        return LancerSuperviseur(Fabrique);
    return ChoisirCabinetEtLancer(Fabrique);
}
