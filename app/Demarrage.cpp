#include "app/Demarrage.h"

#include "app/FormChoixCabinet.h"
#include "base/Hooks.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELLangue.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/ParamLancement.h"
#include "core/ServeurQELPaie.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>

using namespace Qt::StringLiterals;

namespace {

TSuiteFenetre gSuiteFenetre;

int LancerSuperviseur(const TFabriqueFenetrePrincipale &Fabrique)
{
    if (GetServeurQELPaie()->ControlerBaseApresConnexion() == TServeurQELPaie::ecErrVerBase)
        return csVersionBase;
    // The templates' captions translate through the installation's own dictionary.
    QELLangue::ChargerDictionnaire(GetConfigSuperviseur()->RepCommun() + u"/langues/dictionnaire.csv"_s);
    const std::unique_ptr<QWidget> fenetre = Fabrique ? Fabrique() : CreerFenetrePrincipaleVide();
    fenetre->show();
    if (gSuiteFenetre)
        gSuiteFenetre(fenetre.get());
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

void DefinirSuiteFenetre(TSuiteFenetre Suite)
{
    gSuiteFenetre = std::move(Suite);
}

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
    // Regular weight: bold stays for the titles and headings that ask for it, as a Qt application
    // font reaches every widget.
    QApplication::setFont(QFont(u"Segoe UI"_s, 10));
}

int ExecuterDemarrage(const TFabriqueFenetrePrincipale &Fabrique)
{
    TParamLancement::LireChaineCrypteeConnexion();
    TServeurQELPaie *serveur = GetServeurQELPaie();
    const QString collaborateur = TParamLancement::GetCollaborateur();
    const QString adresse = TParamLancement::GetAdresseServeur();
    const QString base = TParamLancement::GetNomBaseVey();
    TServeurQELPaie::TEtatConnexion etat = TServeurQELPaie::ecEchec;
    {
        // The clear password lives only for the sign-in: the front end keeps the component's session
        // token instead.
        QString motDePasse = TParamLancement::MotDePasseSaisi();
        if (!collaborateur.isEmpty() && !motDePasse.isEmpty())
            etat = serveur->Connecter(collaborateur, motDePasse, adresse, base);
        else if (!serveur->ServeurAccessible(adresse))
            etat = TServeurQELPaie::ecServeurInaccessible;
        motDePasse.fill(u'\0');
    }
    // A server out of reach is no matter of credentials: the sign-in dialog could not help.
    if (etat == TServeurQELPaie::ecServeurInaccessible)
        return csErreur;
    if (etat != TServeurQELPaie::ecSucces && serveur->ConnecterAvecIHM(collaborateur, adresse, base))
        return csConnexionEchouee;

    TVeyClientSuperviseur *vey = serveur->DllVey();
    const QString dossier = TParamLancement::GetCodeDossier();
    const QString cabinet = TParamLancement::GetCabinet();
    if (dossier.isEmpty() && cabinet.isEmpty())
        return ChoisirCabinetEtLancer(Fabrique);
    // A cabinet or dossier named at launch opens only within the collaborator's rights, which the
    // component checks: anything else is refused rather than replaced by another cabinet.
    QString code = cabinet;
    if (!dossier.isEmpty()) {
        const auto complet = vey->RecupererDossierComplet(dossier);
        const auto societe = complet ? complet->societe() : nullptr;
        if (!societe || !vey->VerifierPresenceCabinet(societe->code())) {
            Hooks::MessageOK(
                u"Le dossier %1 est inconnu ou vous n'avez pas le droit de l'ouvrir."_s.arg(dossier),
                mtWarning);
            return csSansCabinet;
        }
        code = societe->code();
    } else if (!vey->VerifierPresenceCabinet(cabinet)) {
        Hooks::MessageOK(u"Le cabinet %1 est inconnu ou vous n'avez pas le droit de l'ouvrir."_s.arg(cabinet),
                         mtWarning);
        return csSansCabinet;
    }
    vey->SetCodeCabinetEnCours(code);
    return LancerSuperviseur(Fabrique);
}
