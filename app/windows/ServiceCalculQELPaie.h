#pragma once

#include "base/theme/Couleurs.h"

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QRect;

// One state of the calculation service's answer: 1 up and running or up to date, 0 failure.
struct TResMaj
{
    int Etat = 0;
    QString Msg;
};

struct TResultatMaj
{
    TResMaj Communication;
    QString DateDerniereVerifMaj;
    TResMaj Programme;
    TResMaj Parametrage;
};

// The collaborator's web-portal session, as the client component's portal wrapper gives it.
class IPortailCollaborateur
{
public:
    virtual ~IPortailCollaborateur() = default;
    // Signs the collaborator in; false when refused.
    virtual bool Connecter(const QString &CodeCollab, const QString &MdpCollab, const QString &Base,
                           const QString &Hote) = 0;
    // The session's address, its "UUID" query parameter naming the session.
    virtual QString GenereSessionCollab(const QString &CodeCollab) = 0;
};

// Asks the web server for the state of the payroll calculation service, on a thread of its own, one
// request at a time; the answer comes back on the main thread.
namespace TServiceCalculQELPaie {

using TRappel = std::function<void(const TResultatMaj &)>;
using TFabriquePortail = std::function<std::unique_ptr<IPortailCollaborateur>()>;

// How a request reaches the portal (set once at start-up).
void DefinirPortail(TFabriquePortail Fabrique);
// A PEM file of trusted authorities instead of the system's (empty: the system's).
void DefinirCertificatsAC(const QString &Chemin);

// Starts a request unless one is running, and returns at once. CallBack runs once per started
// request, on the main thread.
void RecupererEtatService(const QString &CodeCab, const QString &CodeCollab, const QString &MdpCollab,
                          const QString &Hote, const QString &Base, TRappel CallBack);
bool RequeteEnCours();

// The request's work: sign-in, session, GET, answer read. Every failure is logged and ends as
// communication state 0 with "Echec de communication avec Corvane".
TResultatMaj Interroger(IPortailCollaborateur &Portail, const QString &CodeCab, const QString &CodeCollab,
                        const QString &MdpCollab, const QString &Hote, const QString &Base);
// The session's UUID: its last query parameter named "UUID" (any case); empty when none.
QString UuidSession(const QString &AdresseSession);
// The service's JSON answer read into Resultat, member by member in the answer's order (those read
// before a failure stay); Exception for an unreadable answer, EConvertError for a state that is not
// an integer.
void LireReponse(const QString &Reponse, TResultatMaj &Resultat);

} // namespace TServiceCalculQELPaie

// The two discs of the main window's status bar.
enum TEtatService { esKO, esKOK, esOK };

// Calcul: esOK when the service communicates, else esKO; Version: esOK when the program and the
// parameters are up to date, else esKOK.
void EtatsServiceDepuisResultat(const TResultatMaj &Resultat, TEtatService &Calcul, TEtatService &Version);
// Red, orange (255, 165, 0) or green (0, 128, 0).
TColor CouleurEtatService(TEtatService Etat);
QString TexteEtatServiceCalcul(TEtatService Etat);
// A square as high as the panel holding a disc of the state's colour, the text 4 pixels to its right.
void DessinerPanneauEtatService(QPainter &Canvas, const QRect &Panneau, TEtatService Etat,
                                const QString &Texte);
