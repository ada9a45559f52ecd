/*
 * Sends the engine's requests to a data service over HTTP, as JSON bodies whose statements are
 * adapted to the service's dialect and encrypted. OuvrirConnexion comes first: it learns the
 * dialect, creates the two posters and starts the sender thread. Writes then enter the
 * Transactions queue through AjouterTransaction; Expedier posts them in order in the background,
 * or EnvoyerBloc sends them in batches inside a transaction block. Direct commands call
 * AttendreFinEnvoi so as not to overtake queued writes. Poster is the common way out, with its
 * resends and its failure ladder. A background failure waits in FErreurAsynchrone until the next
 * request or the close.
 */
#include "dal/engines/QELMoteurWebService.h"

#include "base/Conversions.h"
#include "base/CryptageAES.h"
#include "base/DateSerial.h"
#include "base/Encodage.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "base/Rounding.h"
#include "dal/Attente.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/StructureBase.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELMoteurWebServiceInterne.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace QELMoteurWebServiceInterne;

namespace {

const QString CleReglages = u"Software\\VIMEL-TURSK\\ServiceDonnees"_s;
// These are milliseconds. GererErreurPoster compares the poster's time-out with the first two to
// know how far the retries have gone, so the three values must stay different from one another.
constexpr int TimeOutOuverture = 30000;
constexpr int TimeOutApresOuverture = 10000;
constexpr int TimeOutLong = 90000;

// The opening failed for good: the user is told, then the program ends, since nothing of it can
// work without its database.
[[noreturn]] void FermerApplication(const QString &reponse)
{
    Hooks::MessageOK(
        QELDALMsg::Texte(64242) + u"\r\n"_s + reponse + u"\r\n\r\nL'application va se fermer !"_s, mtError);
    // No destructor or exit handler runs after this, so the callers write the waiting transactions
    // to the log beforehand.
    std::_Exit(1);
}

} // namespace

// --- Construction, address and keys ---

TQELMoteurWebService::TQELMoteurWebService(TComponent *owner)
    : TQELDAL(owner)
{
    SetNbEnregLecture(50);
    AttenteEnvoiAuServeur = std::make_unique<TAttente>(u"Veuillez patienter..."_s);
    AttenteEnvoiAuServeur->SetTitre(u"Envoi au serveur"_s);
    // The wait window runs this work on the poster that WebPost designates at that moment, so
    // WebPost has to be set before the window is shown.
    AttenteEnvoiAuServeur->SetTraitement([this] {
        try {
            if (WebPost)
                WebPost->Execute();
        } catch (const std::exception &) {
            // The outcome is read from the poster afterwards.
        }
    });
    SetService(u"ServiceQelProd.svc"_s);
    FCheminCertificatsAC = QELRegistre::Lire(HKEY_LOCAL_MACHINE, CleReglages, u"CheminCertificatsAC"_s);
    // The fixed key is the deployment's, shared with the service: a machine setting, never logged.
    const QString cleFixe = QELRegistre::Lire(HKEY_LOCAL_MACHINE, CleReglages, u"CleFixe"_s);
    // A missing key does not stop the construction: E refuses to encrypt as long as it is absent.
    if (!cleFixe.isEmpty())
        CryptageAES::CreerCle(cleFixe, ContexteCleFixe, CleCryptageAES);
}

TQELMoteurWebService::~TQELMoteurWebService()
{
    // FermerConnexion does nothing on a closed connection, so the sender is stopped separately;
    // stopping it twice is harmless. The keys go last because a sender that is reopening a lost
    // session still encrypts with them.
    try {
        FermerConnexion();
    } catch (const std::exception &) {
        // Already written to the log when the exception was built.
    }
    ArreterExpediteur();
    DetruireCles();
}

void TQELMoteurWebService::DetruireCles()
{
    CryptageAES::LibererCle(ContexteCleFixe, CleCryptageAES);
    CryptageAES::LibererCle(ContexteCleUuid, CleCryptageAESUuid);
    // Zero means that there is no key, which is what E tests before it encrypts.
    ContexteCleFixe = CleCryptageAES = ContexteCleUuid = CleCryptageAESUuid = 0;
}

void TQELMoteurWebService::SetService(const QString &Valeur)
{
    FService = Valeur;
    // Poster appends the action directly to the service name, so the slash has to be there
    // already.
    if (!FService.isEmpty() && !FService.endsWith(u'/'))
        FService += u'/';
}

void TQELMoteurWebService::SetUrl(const QString &Valeur)
{
    if (Valeur.isEmpty()) {
        FUrl = Valeur;
        return;
    }
    // The parameters are set apart so that a path can be added to the address: "hote/dal?X=1"
    // gives FUrl "hote/dal/" and FParamsUrl "?X=1". ConfigurerWebPost reads both when a poster is
    // created.
    const qsizetype question = Valeur.indexOf(u'?');
    FParamsUrl = question < 0 ? QString() : Valeur.mid(question);
    FUrl = question < 0 ? Valeur : Valeur.left(question);
    if (!FUrl.endsWith(u'/'))
        FUrl += u'/';
}

void TQELMoteurWebService::SetCleEncryptage(const QString &Valeur)
{
    // The length is checked before the old key is released, so a refused value leaves the former
    // key in use.
    if (Valeur.size() != 16)
        throw TQELDALException(QELDALMsg::Texte(64161));
    FCleEncryptage = Valeur;
    CryptageAES::LibererCle(ContexteCleUuid, CleCryptageAESUuid);
    ContexteCleUuid = CleCryptageAESUuid = 0;
    CryptageAES::CreerCle(Valeur, ContexteCleUuid, CleCryptageAESUuid);
}

// Encrypts with the machine's key and the connection's key together, so both must be set. An empty
// text stays empty and needs neither.
QString TQELMoteurWebService::E(const QString &Texte) const
{
    if (Texte.isEmpty())
        return QString();
    if (CleCryptageAES == 0)
        throw TQELDALException(
            u"La clé fixe du service de données n'est pas réglée (CleFixe de %1) !"_s.arg(CleReglages));
    if (CleCryptageAESUuid == 0)
        throw TQELDALException(u"La clé de chiffrement de la connexion n'a pas été donnée !"_s);
    return CryptageAES::EncrypterDouble(CleCryptageAES, CleCryptageAESUuid, Texte);
}

bool TQELMoteurWebService::Connecte() const
{
    // The sender thread may close and reopen the session while another thread asks, hence the
    // lock.
    QMutexLocker verrou(&SCConnecte);
    return FConnecte;
}

bool TQELMoteurWebService::BaseMySQL() const
{
    // The dialect is known from the service's reply to the opening; before that, FBaseMySQL would
    // mean nothing.
    if (!Connecte())
        throw TQELDALException(QELDALMsg::Texte(64245));
    return FBaseMySQL;
}

void TQELMoteurWebService::AppliquerTimeOut(int Millisecondes)
{
    // The value is kept for the posters that do not exist yet; ConfigurerWebPost gives it to them.
    TempsTimeOut = Millisecondes;
    if (WebPostSynchrone)
        WebPostSynchrone->SetTimeOut(Millisecondes);
    if (WebPostAsynchrone)
        WebPostAsynchrone->SetTimeOut(Millisecondes);
}

void TQELMoteurWebService::ConfigurerWebPost(TWebPostService &Poste)
{
    Poste.SetAgent(u"QelDalWS"_s);
    Poste.SetHeader(u"Content-Type: application/json\r\nAccept-Encoding: gzip"_s);
    // A failed post is reported by PostErreur and PostResult, which the loops of this engine read
    // to decide on a resend.
    Poste.SetGenererExceptionPost(false);
    Poste.SetCheminCertificatsAC(FCheminCertificatsAC);
    QString adresse = FUrl.trimmed().toLower();
    const qsizetype https = adresse.indexOf(u"https://"_s);
    Poste.SetModeHttps(https >= 0);
    if (https >= 0)
        adresse.remove(https, 8);
    else if (const qsizetype http = adresse.indexOf(u"http://"_s); http >= 0)
        adresse.remove(http, 7);
    Poste.SetUrlParams(FParamsUrl);
    const qsizetype barre = adresse.indexOf(u'/');
    const QString hote = barre < 0 ? adresse : adresse.left(barre);
    const QString chemin = barre < 0 ? QString() : adresse.mid(barre + 1);
    // With the address "hote:8443/dal/" the server is hote, the port 8443 and the action prefix
    // "/dal/" followed by the service name. Without a path the prefix is the service name alone.
    FActionWebPost = chemin.isEmpty() ? FService : u"/"_s + chemin + FService;
    const qsizetype deuxPoints = hote.indexOf(u':');
    Poste.SetServer(deuxPoints < 0 ? hote : hote.left(deuxPoints));
    // A colon with nothing after it counts as no port.
    if (deuxPoints >= 0 && deuxPoints + 1 < hote.size())
        Poste.SetPort(Conversions::StrToInt(hote.mid(deuxPoints + 1)));
    else
        Poste.SetPort(Poste.ModeHttps() ? 443 : 0);
    Poste.SetTimeOut(TempsTimeOut);
}

// --- Requests ---

QString TQELMoteurWebService::Chaine(const QString &Texte)
{
    return u"\""_s + JSONEncoder::Encoder(Texte) + u"\""_s;
}

QString TQELMoteurWebService::Booleen(bool Valeur)
{
    // Booleans travel as JSON strings, quotes included, and not as the JSON words true and false.
    return Valeur ? u"\"true\""_s : u"\"false\""_s;
}

namespace {

// The window and the message below are shared by the engines of the program. A static inside a
// function is built at its first use, so they can be registered before an engine exists.
TQELMoteurWebService::TFenetreErreurServeur &FenetreErreurServeur()
{
    static TQELMoteurWebService::TFenetreErreurServeur fenetre;
    return fenetre;
}

TQELMoteurWebService::TMessageFermetureApplication &MessageFermetureApplication()
{
    static TQELMoteurWebService::TMessageFermetureApplication message;
    return message;
}

} // namespace

// The text is trimmed first, so "12" followed by a line break gives 12, while an empty reply
// throws.
int TQELMoteurWebService::EntierReponse(const QString &Operation, const QString &Reponse)
{
    bool ok = false;
    const int valeur = Reponse.trimmed().toInt(&ok);
    // A reply that is no number is an error of the service, never a count or a key of 0.
    if (!ok)
        throw TQELDALException(u"%1 : réponse du service incorrecte, un nombre était attendu : \"%2\""_s.arg(
            Operation, Reponse.left(200)));
    return valeur;
}

void TQELMoteurWebService::DefinirFenetreErreurServeur(TFenetreErreurServeur Fenetre)
{
    FenetreErreurServeur() = std::move(Fenetre);
}

void TQELMoteurWebService::DefinirMessageFermetureApplication(TMessageFermetureApplication Message)
{
    MessageFermetureApplication() = std::move(Message);
}

// Posts one request and returns the reply, or throws: a failed post is not returned as a result.
// The lock lets one request through at a time and protects WebPost and the kept answer. It has to
// be recursive, since a lost session is reopened from inside the loop and PosterDirect takes it
// again. A TimeOut of 0 leaves the choice to the rules below.
QString TQELMoteurWebService::Poster(const QString &Action, bool Synchrone, const QString &Corps, int TimeOut,
                                     bool Expediteur)
{
    QMutexLocker verrou(&SCPoster);
    // A background write that failed surfaces at the caller's next request; the sender itself goes
    // on with its own entry, which would otherwise be lost.
    if (!Expediteur) {
        const QString erreur = ErreurAsynchrone();
        if (!erreur.isEmpty()) {
            // Cleared before the throw, so the same failure is reported once.
            SetErreurAsynchrone(QString());
            throw TQELDALException(QELDALMsg::Formater(64228, {erreur}));
        }
    }
    // The action decides, not the statement: just "Select" may be answered from the kept answer or
    // be resent after an opening.
    const bool lecture = Action.toUpper() == u"SELECT"_s;
    // The same read twice in a row is answered from the last answer; any other request, a failure
    // or a forced send clears the kept body.
    if (lecture && !DernierMessage.isNull() && Corps == DernierMessage)
        return DernierResultat;
    DernierMessage = Corps;
    WebPost = Synchrone ? WebPostSynchrone.get() : WebPostAsynchrone.get();
    if (!WebPost)
        throw TQELDALException(QELDALMsg::Texte(64245));
    // The request keeps its own poster, because reopening the session may make WebPost designate
    // the synchronous one for a while.
    TWebPostService *poste = WebPost;
    Tracer(u"Poster"_s, u"Serveur: "_s + poste->Server());
    // The poster writes one "/" after the server part itself.
    QString chemin = FActionWebPost + Action;
    if (chemin.startsWith(u'/'))
        chemin.remove(0, 1);
    poste->SetAction(chemin);
    poste->SetMethode(POST);
    // With tracing on, the service traces the requests too.
    if (QELLog::EstActive() && !poste->UrlParams().contains(u"LOG="_s))
        poste->SetUrlParams(poste->UrlParams() + (poste->UrlParams().isEmpty() ? u"?LOG=1"_s : u"&LOG=1"_s));
    // The time-out changes for this request alone. Restoring it at the end also undoes what the
    // failure ladder raised on this poster.
    const int sauve = poste->TimeOut();
    // A time-out given by the caller wins; otherwise a large volume or an active block gets 90000
    // ms, and other requests keep the poster's own value.
    if (TimeOut > 0 || VolumeImportantActif || BlocTransactionnelActif())
        poste->SetTimeOut(TimeOut > 0 ? TimeOut : TimeOutLong);
    bool erreurCache = false;
    try {
        for (int essai = 1;; ++essai) {
            poste->SetBody(Corps);
            // A resend waiting for its answer shows the wait window.
            if (essai > 1 && poste->WaitResponse())
                AttenteEnvoiAuServeur->Executer();
            else
                poste->Execute();
            if (!poste->PostErreur())
                break;
            // The kept answer is dropped as soon as an attempt fails, so a later identical read
            // goes to the service again.
            DernierMessage = QString();
            const QString texte = poste->PostResult();
            bool renvoyer = false;
            // The lost session is tested before the other cases because it needs a new opening,
            // whatever the kind of request.
            if (texte.contains(u"ERREUR CACHE"_s, Qt::CaseInsensitive)) {
                // The service lost its session: one reconnection, then give up.
                if (erreurCache)
                    AfficherFermetureApplication(texte);
                erreurCache = true;
                // On return the poster has its action, body and time-out back, so the loop can
                // send the same request again.
                ReinitialiserConnexion(*poste);
                renvoyer = true;
            } else if (PremiereConnexion && lecture) {
                // One silent resend of a read after an opening (the network may have dropped an idle
                // link); a write may have been stored before its answer was lost, and is never sent
                // twice.
                PremiereConnexion = false;
                renvoyer = true;
            } else if (poste->WaitResponse() && !lecture) {
                break; // a synchronous write or command is never sent twice
            } else if (!poste->WaitResponse() && poste->TimeOut() != sauve) {
                // An asynchronous request whose time-out is no longer the saved one is not resent.
                // EnvoyerDirect, for example, posts with 90000 ms, so its failure leaves the loop
                // and is thrown below.
                break;
            } else {
                // Socket error 10061 is a refused connection. The ladder then puts no limit on the
                // number of tries.
                renvoyer = GererErreurPoster(
                    texte, texte.contains(u"Erreur de socket n° 10061"_s, Qt::CaseInsensitive));
            }
            if (!renvoyer)
                break;
        }
    } catch (...) {
        // The reconnection and the failure ladder can throw from inside the loop. The next request
        // must then find the usual time-out and no kept answer.
        poste->SetTimeOut(sauve);
        PremiereConnexion = false;
        DernierMessage = QString();
        throw;
    }
    poste->SetTimeOut(sauve);
    // The user refused another try in the window. The waiting transactions are logged before the
    // program ends.
    if (FermerAppli) {
        JournaliserAbandon();
        std::_Exit(1);
    }
    // The count of tries belongs to the failure ladder, which works on the main thread, so a
    // success on the sender thread leaves it alone.
    if (SurThreadPrincipal())
        FNbEssai = 1;
    PremiereConnexion = false;
    const QString reponse = poste->PostResult();
    if (poste->PostErreur())
        DernierMessage = QString();
    else
        DernierResultat = reponse;
    if (poste->PostErreur())
        throw TQELDALException(reponse.trimmed().isEmpty() ? QELDALMsg::Texte(64225) : reponse);
    return reponse;
}

// Returns true when the request should be sent again and false when the user gives up, with
// FermerAppli set. It works on WebPost, which must designate the poster that failed. Where no
// window can be shown it throws, which is how a failure on the sender thread gets back to
// Expedier.
bool TQELMoteurWebService::GererErreurPoster(const QString &Message, bool ConnexionRefusee)
{
    // No window can be shown here: the error goes to the caller.
    if (WebPost->StatusCode() == u"400"_s || !SurThreadPrincipal() || !FenetreErreurServeur())
        throw TQELDALException(Message.trimmed().isEmpty() ? QELDALMsg::Texte(64225) : Message);
    // A refused connection may be tried without end; other failures stop once the count has passed
    // MaxEssais. A transaction block gets no retry at all.
    if ((!ConnexionRefusee && FNbEssai > MaxEssais) || BlocTransactionnelActif()) {
        AfficherFermetureApplication(Message);
        return false;
    }
    // The first failure is resent at once with a longer time-out, then the window counts the tries.
    if (WebPost->TimeOut() == TimeOutApresOuverture) {
        AppliquerTimeOut(TimeOutOuverture);
        return true;
    }
    if (FNbEssai == MaxEssais)
        AppliquerTimeOut(TimeOutLong);
    else if (FNbEssai == 3)
        AppliquerTimeOut(WebPost->TimeOut() == TimeOutOuverture ? 60000 : TimeOutLong);
    // A refusal is only noted here: Poster ends the program on it, whereas the opening turns it
    // into an exception and lets the program go on.
    if (!FenetreErreurServeur()(FNbEssai)) {
        FermerAppli = true;
        return false;
    }
    ++FNbEssai;
    Tracer(u"Tentative de connexion %1"_s.arg(FNbEssai));
    return true;
}

// Returns true to try the opening again and false when the user declines. Without a window, or
// when GererErreurPoster throws, it does not return and the program ends.
bool TQELMoteurWebService::DemanderNouvelEssaiOuverture(TWebPostService &Poste)
{
    if (!SurThreadPrincipal() || !FenetreErreurServeur()) {
        AppliquerTimeOut(TimeOutApresOuverture);
        BaseExiste = true;
        JournaliserAbandon();
        FermerApplication(Poste.PostResult());
    }
    // PosterDirect does not set WebPost, and GererErreurPoster reads the status and the time-out
    // from it.
    WebPost = &Poste;
    try {
        if (!GererErreurPoster(Poste.PostResult(), true))
            return false;
    } catch (const Exception &) {
        // A reply the ladder does not retry (a refused request): the opening's own rule applies.
        AppliquerTimeOut(TimeOutApresOuverture);
        BaseExiste = true;
        JournaliserAbandon();
        FermerApplication(Poste.PostResult());
    }
    return true;
}

// Does not return: the registered message is shown, or the plain one when there is none, then the
// program ends. The statements that follow a call to it are not reached.
void TQELMoteurWebService::AfficherFermetureApplication(const QString &Message)
{
    if (MessageFermetureApplication())
        MessageFermetureApplication()(Message);
    else
        Hooks::MessageOK(Message, mtError);
    FermerAppli = true;
    JournaliserAbandon();
    std::_Exit(1);
}

// Opens the session again in the middle of a request. The opening goes through the synchronous
// poster, which may be the very one that carries the request, so its body, action and time-out are
// saved first and put back on success as on failure.
void TQELMoteurWebService::ReinitialiserConnexion(TWebPostService &Poste)
{
    SetErreurAsynchrone(QString());
    const QString corps = Poste.Body(), action = Poste.Action();
    const int timeOut = Poste.TimeOut();
    // While this is set, OuvrirConnexion skips the checks, the creation of the posters, the update
    // message and the start of the sender, which may be the thread running this.
    ReinitialisationConnexion = true;
    try {
        {
            QMutexLocker verrou(&SCConnecte);
            // OuvrirConnexion returns at once when the connection counts as open, so it is marked
            // closed first.
            FConnecte = false;
        }
        OuvrirConnexion();
    } catch (...) {
        ReinitialisationConnexion = false;
        WebPost = &Poste;
        Poste.SetBody(corps);
        Poste.SetAction(action);
        Poste.SetTimeOut(timeOut);
        throw;
    }
    ReinitialisationConnexion = false;
    WebPost = &Poste;
    Poste.SetBody(corps);
    Poste.SetAction(action);
    Poste.SetMethode(POST);
    Poste.SetTimeOut(timeOut);
}

// Posts once on the synchronous poster, without the kept answer, resends or window of Poster; a
// failure is thrown. The opening needs this because it has its own rule for failures. The
// synchronous poster must already exist.
QString TQELMoteurWebService::PosterDirect(const QString &Action, const QString &Corps)
{
    QMutexLocker verrou(&SCPoster);
    TWebPostService &poste = *WebPostSynchrone;
    QString chemin = FActionWebPost + Action;
    if (chemin.startsWith(u'/'))
        chemin.remove(0, 1);
    poste.SetAction(chemin);
    poste.SetMethode(POST);
    poste.SetBody(Corps);
    poste.Execute();
    if (poste.PostErreur())
        throw Exception(poste.PostResult().trimmed().isEmpty() ? QELDALMsg::Texte(64225)
                                                               : poste.PostResult());
    return poste.PostResult();
}

void TQELMoteurWebService::ConnecterSiBesoin()
{
    if (!Connecte()) {
        BaseExiste = false;
        OuvrirConnexion();
    }
    // OuvrirConnexion can come back without a connection and without an exception when error
    // display is off, so the state is tested again.
    if (!Connecte())
        throw TQELDALException(QELDALMsg::Texte(64245));
}

void TQELMoteurWebService::OuvrirConnexion()
{
    if (Connecte())
        return;
    PremiereConnexion = true;
    // A reconnection keeps the settings, the encrypted name and the posters of the first opening.
    if (!ReinitialisationConnexion) {
        if (FNomBaseDeDonnees.trimmed().isEmpty())
            throw TQELDALException(QELDALMsg::Texte(64195));
        if (FService.trimmed().isEmpty())
            throw TQELDALException(QELDALMsg::Texte(64243));
        if (FUrl.trimmed().isEmpty())
            throw TQELDALException(QELDALMsg::Texte(64244));
        NomBaseDeDonneesEncrypte = E(FNomBaseDeDonnees);
        // Two posters are kept: one waits for the answer, the other does not. They survive
        // FermerConnexion, so a later opening finds them configured.
        if (!WebPostSynchrone) {
            WebPostSynchrone = std::make_unique<TWebPostService>(nullptr, true);
            ConfigurerWebPost(*WebPostSynchrone);
            WebPostSynchrone->SetWaitResponse(true);
        }
        if (!WebPostAsynchrone) {
            WebPostAsynchrone = std::make_unique<TWebPostService>(nullptr, true);
            ConfigurerWebPost(*WebPostAsynchrone);
            WebPostAsynchrone->SetWaitResponse(false);
        }
    }
    const QString corps = u"{\"Db\":%1,\"Dbf\":%2,\"Erc\":%3,\"Dbr\":%4}"_s.arg(
        Chaine(NomBaseDeDonneesEncrypte), Chaine(E(FBaseDeReference)), Booleen(FEnregistrerRequetesEnCache),
        Booleen(FNomBaseRenomme));
    TWebPostService &poste = *WebPostSynchrone;
    AppliquerTimeOut(TimeOutOuverture);
    // The opening goes straight through the poster: its failures have their own rule. The first
    // failure is sent again without a word (the network may have dropped an idle link).
    for (int essai = 1;; ++essai) {
        Tracer(u"OuvrirConnexion de la base %1"_s.arg(BaseExiste ? FNomBaseDeDonnees : QString()));
        try {
            PosterDirect(u"OuvrirConnexion"_s, corps);
            break;
        } catch (const Exception &) {
            // Judged below: resent once, then the rule of the opening.
        }
        if (essai == 1)
            continue;
        // With error display off, the second failure ends the attempt quietly and the connection
        // stays closed. ConnecterSiBesoin turns that into an exception.
        if (!FAffichageErreurConnexion) {
            AppliquerTimeOut(TimeOutApresOuverture);
            BaseExiste = true;
            return;
        }
        // Each later failure is a refused connection for the failure ladder: the connection-problem
        // window asks the user, with no limit on the tries. Without a window the program stops.
        if (!DemanderNouvelEssaiOuverture(poste)) {
            AppliquerTimeOut(TimeOutApresOuverture);
            BaseExiste = true;
            // Declining at the opening does not end the program: the caller gets an exception. If
            // the mark stayed set, Poster would stop the program at a later request.
            FermerAppli = false;
            throw TQELDALException(QELDALMsg::Texte(64242) + u"\r\n"_s + poste.PostResult(), 12);
        }
        // The ladder may have changed the time-out, so each new try goes back to 30000 ms.
        AppliquerTimeOut(TimeOutOuverture);
    }
    AppliquerTimeOut(TimeOutApresOuverture);
    BaseExiste = true;
    if (SurThreadPrincipal())
        FNbEssai = 1;
    const QString reponse = poste.PostResult();
    if (reponse.trimmed().isEmpty()) {
        JournaliserAbandon();
        FermerApplication(reponse);
    }
    QJsonParseError erreurJson;
    const QJsonDocument document = QJsonDocument::fromJson(reponse.toUtf8(), &erreurJson);
    const QJsonObject ouverture = document.object();
    // The dialect is never guessed: a reply that does not say which store the service runs is refused.
    if (erreurJson.error != QJsonParseError::NoError || !document.isObject() ||
        !ouverture.value(u"typeMoteurStr"_s).isString())
        throw TQELDALException(
            u"Réponse d'ouverture du service illisible, le type de la base n'y est pas : \"%1\""_s.arg(
                reponse.left(200)));
    // MYSQL, in capitals or not, selects the MySQL dialect; another text selects the Jet one.
    FBaseMySQL = ouverture.value(u"typeMoteurStr"_s).toString().toUpper() == u"MYSQL"_s;
    const QString message = ouverture.value(u"Msg"_s).toString();
    // The update message is not repeated on a reconnection, which may take place on the sender
    // thread.
    if (!ReinitialisationConnexion && message.contains(u"mise à jour"_s, Qt::CaseInsensitive))
        Hooks::MessageOK(message, mtWarning);
    {
        QMutexLocker verrou(&SCConnecte);
        FConnecte = true;
    }
    // The flags are set before the thread exists, so they need no lock. Starting out as inactive
    // lets AttendreFinEnvoi return while nothing has been queued.
    if (!ReinitialisationConnexion && !ThreadTransaction.joinable()) {
        FArreterExpediteur = false;
        FExpediteurInactif = true;
        ThreadTransaction = std::thread([this] { Expedier(); });
    }
}

void TQELMoteurWebService::FermerConnexion()
{
    if (!Connecte())
        return;
    // A reconnection may run on the sender thread, which cannot wait for its own end, so the
    // connection is just marked closed.
    if (ReinitialisationConnexion) {
        QMutexLocker verrou(&SCConnecte);
        FConnecte = false;
        return;
    }
    // The sender finishes its queue before it stops, and it needs the queue's lock for that, so
    // the lock is taken afterwards. What is then still in the queue was gathered for a block that
    // did not end: it is logged and dropped.
    ArreterExpediteur();
    {
        QMutexLocker verrou(&SCConnecte);
        FConnecte = false;
    }
    QMutexLocker verrou(&FSCTransaction);
    JournaliserNonEnvoyees();
    Transactions.clear();
    {
        QMutexLocker resultats(&FSCResultat);
        Resultats.clear();
    }
    DesactiverBlocTransactionnel();
    verrou.unlock();
    // A background write that failed after the last request is said now: nothing else would.
    const QString erreur = ErreurAsynchrone();
    if (!erreur.isEmpty()) {
        SetErreurAsynchrone(QString());
        throw TQELDALException(QELDALMsg::Formater(64228, {erreur}));
    }
}

void TQELMoteurWebService::JournaliserNonEnvoyees()
{
    // The bodies hold only encrypted statements: the order and the entry say what was lost.
    const QString nom = QELDataBaseReliee ? QELDataBaseReliee->DatabaseName() : FNomBaseDeDonnees;
    {
        // The caller must already hold FSCTransaction. FSCEnvoiEnCours is taken after it, in the
        // same order as in EnvoyerBloc, so the two cannot block each other. These entries were
        // posted and their outcome is unknown, hence their separate wording.
        QMutexLocker enCours(&FSCEnvoiEnCours);
        for (const TTransaction &t : FEnvoiEnCours)
            QELLog::Signaler(
                u"%1 - Transaction non confirmée par le service (%2 n° %3)"_s.arg(nom, t.Ordre).arg(t.Code));
    }
    for (const TTransaction &t : Transactions)
        QELLog::Signaler(u"%1 - Transaction non envoyée (%2 n° %3)"_s.arg(nom, t.Ordre).arg(t.Code));
}

void TQELMoteurWebService::JournaliserAbandon()
{
    // The process ends at once: what was still to be sent, and a background failure not yet said, go
    // to the log first. The queue's lock may be held by the thread giving up (an insert waiting for its
    // key): then its entries cannot be read safely and the log says so.
    if (FSCTransaction.tryLock(200)) {
        JournaliserNonEnvoyees();
        FSCTransaction.unlock();
    } else {
        QELLog::Signaler(
            u"%1 - Les transactions en attente n'ont pas pu être relevées"_s.arg(FNomBaseDeDonnees));
    }
    // The background failure has a lock of its own, so it can be logged even when the queue could
    // not be read.
    const QString erreur = ErreurAsynchrone();
    if (!erreur.isEmpty())
        QELLog::Signaler(QELDALMsg::Formater(64228, {erreur}));
}

void TQELMoteurWebService::ArreterExpediteur()
{
    // Without a running sender there is nothing to stop, so repeated calls do no harm.
    if (!ThreadTransaction.joinable())
        return;
    AttendreFinEnvoi();
    {
        // The flag changes under the lock that the sender holds between its test and its wait, so
        // the wake-up cannot be missed. It is lowered after the join for the next opening.
        QMutexLocker verrou(&FSCTransaction);
        FArreterExpediteur = true;
        FReveil.wakeAll();
    }
    ThreadTransaction.join();
    FArreterExpediteur = false;
}

void TQELMoteurWebService::AttendreFinEnvoi()
{
    // The test is on the sender being idle and not on the queue being empty. Inside a block the
    // queue fills while the sender sleeps, and waiting for it to empty would have no end.
    QMutexLocker verrou(&FSCTransaction);
    while (ThreadTransaction.joinable() && !FExpediteurInactif)
        FInactif.wait(&FSCTransaction);
}

int TQELMoteurWebService::NbTransactionsEnAttente() const
{
    QMutexLocker verrou(&FSCTransaction);
    // The write that the sender is posting is still counted, since it leaves the queue after its
    // outcome is known; the writes of a batch leave before it is posted.
    return int(Transactions.size());
}

QString TQELMoteurWebService::ErreurAsynchrone() const
{
    QMutexLocker verrou(&SCErreurAsynchrone);
    return FErreurAsynchrone;
}

void TQELMoteurWebService::SetErreurAsynchrone(const QString &Valeur)
{
    QMutexLocker verrou(&SCErreurAsynchrone);
    FErreurAsynchrone = Valeur;
}

void TQELMoteurWebService::AjouterErreurAsynchrone(const QString &Erreur)
{
    // Failures add up, one per line, so a second one does not hide the first before a caller has
    // seen it.
    QMutexLocker verrou(&SCErreurAsynchrone);
    if (!FErreurAsynchrone.isEmpty())
        FErreurAsynchrone += u"\r\n"_s;
    FErreurAsynchrone += Erreur;
}

bool TQELMoteurWebService::TransactionsBloquees() const
{
    QMutexLocker verrou(&FSCTransaction);
    return FTransactionsBloquees;
}

void TQELMoteurWebService::SetTransactionsBloquees(bool Valeur)
{
    QMutexLocker verrou(&FSCTransaction);
    FTransactionsBloquees = Valeur;
    // Blocking also discards what is queued, under the same lock as the flag.
    if (Valeur)
        Transactions.clear();
}

// Runs on the sender thread for as long as the connection lasts. It holds the queue's lock except
// while it sleeps and while it posts an ordinary write.
void TQELMoteurWebService::Expedier()
{
    QMutexLocker verrou(&FSCTransaction);
    for (;;) {
        // A filled queue is not enough to start: FExpediteurReveille must be set, which
        // AjouterTransaction does outside a block. So a stray wake-up does not send the writes
        // that a block is still gathering. An empty queue lowers the flag again.
        while (!FArreterExpediteur && (Transactions.empty() || !FExpediteurReveille)) {
            if (Transactions.empty())
                FExpediteurReveille = false;
            FExpediteurInactif = true;
            FInactif.wakeAll();
            FReveil.wait(&FSCTransaction);
        }
        if (FArreterExpediteur)
            return;
        FExpediteurInactif = false;
        // This is a copy, because the queue can change once the lock is released. The entry itself
        // stays at the front until its outcome is known.
        const TTransaction t = Transactions.front();
        // Others may queue while an ordinary write is sent; an insert waiting for its key keeps the
        // queue until its result is known.
        if (!t.AutoInc)
            verrou.unlock();
        // The same text goes in as the body and comes out as the service's reply or as the error
        // message.
        QString requete = t.Corps;
        bool echec = true;
        try {
            echec = ExecuterTransaction(t.Ordre, requete, t.Code, t.AutoInc);
        } catch (const Exception &e) {
            requete = e.Message();
        }
        // The thread that made the insert waits for a result, so one is recorded in each case: the
        // reply "57" gives 57, while a failure or a reply that is no number gives -2 with its
        // text. Other writes have nobody waiting, and their failure goes to FErreurAsynchrone.
        if (t.AutoInc) {
            bool ok = false;
            const int valeur = requete.trimmed().toInt(&ok);
            QMutexLocker resultats(&FSCResultat);
            Resultats.insert(t.Code, echec || !ok ? TResultat{-2, requete} : TResultat{valeur, QString()});
            FResultatArrive.wakeAll();
        } else if (echec) {
            AjouterErreurAsynchrone(u"%1 (%2 n° %3)"_s.arg(requete.trimmed(), t.Ordre).arg(t.Code));
        }
        if (!t.AutoInc)
            verrou.relock();
        // The queue may have been emptied while the lock was released, as SetTransactionsBloquees
        // does. Comparing the code avoids removing another write.
        if (!Transactions.empty() && Transactions.front().Code == t.Code)
            Transactions.pop_front();
    }
}

void TQELMoteurWebService::FermerConnexionService()
{
    if (!Connecte())
        return;
    // The queued writes must reach the service before it closes the session.
    AttendreFinEnvoi();
    {
        QMutexLocker verrou(&SCPoster);
        // A read made in a later session must not be answered from this one.
        DernierMessage = QString();
    }
    bool echec = false;
    try {
        PosterDirect(u"FermerConnexion"_s, QString());
    } catch (const Exception &) {
        echec = true;
    }
    // Our side closes first, so that writes still gathered are logged before the program ends.
    if (!echec) {
        FermerConnexion();
        return;
    }
    try {
        FermerConnexion();
    } catch (const Exception &) {
        // Written to the log when it was built.
    }
    // The service no longer answers: nothing more of this session can be trusted to reach it.
    Hooks::MessageOK(QELDALMsg::Texte(64242), mtError);
    JournaliserAbandon();
    std::_Exit(1);
}

TQELMoteurWebService::TOrdreSQL TQELMoteurWebService::TypeOrdreSQL(const QString &Requete) const
{
    QString texte = TexteSQL::RognerGauche(Requete);
    // A statement wrapped in quotation marks is classed by its first word all the same.
    if (texte.startsWith(u'"'))
        texte.remove(0, 1);
    const QString ordre = TexteSQL::Ordre(texte);
    if (ordre == u"SELECT"_s || ordre == u"SHOW"_s)
        return osLecture;
    if (ordre == u"INSERT"_s)
        return osInsert;
    if (ordre == u"UPDATE"_s)
        return osUpdate;
    if (ordre == u"DELETE"_s)
        return osDelete;
    // Changes of structure have their own message, apart from unknown words. DetruireTable is not
    // concerned, since EnvoyerRequete does not come through this test.
    if (ordre == u"CREATE"_s || ordre == u"ALTER"_s || ordre == u"DROP"_s)
        throw TQELDALException(QELDALMsg::Formater(64193, {Name()}));
    throw TQELDALException(QELDALMsg::Formater(64194, {ordre}));
}

void TQELMoteurWebService::AdapterRequete(QString &Requete)
{
    if (FBaseMySQL)
        AdapterRequeteMySQL(Requete, true);
    else
        AdapterRequeteJet(Requete);
}

void TQELMoteurWebService::AdapterRequeteGeneree(QString &Requete)
{
    if (!FBaseMySQL) {
        Requete = Requete.trimmed();
        TQELDAL::AdapterRequeteGeneree(Requete);
        AdapterRequeteJet(Requete);
        return;
    }
    // The builders already wrote MySQL literals (escaped, back-quoted names): translating or escaping
    // them again would change the values stored.
    Jet2MySQL::AdapterRequeteGeneree(Requete);
}

// The date comes from the three numbers and the time from DateHeure; a part made of zeros counts
// as absent. At 14:30 without a date, MySQL gets '0-0-0 14:30:0' and Jet gets TIMESERIAL(14,30,0).
// Milliseconds are dropped.
QString TQELMoteurWebService::ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DateSerial::DecodeTime(DateHeure, h, m, s, ms);
    const bool sansDate = Annee == 0 && Mois == 0 && Jour == 0;
    const bool sansHeure = h == 0 && m == 0 && s == 0;
    if (FBaseMySQL) {
        if (sansDate && sansHeure)
            return u"DATE(0-0-0)"_s;
        if (sansDate)
            return u"'0-0-0 %1:%2:%3'"_s.arg(h).arg(m).arg(s);
        return u"TIMESTAMP('%1-%2-%3 %4:%5:%6')"_s.arg(Annee).arg(Mois).arg(Jour).arg(h).arg(m).arg(s);
    }
    if (sansDate && sansHeure)
        return u"0"_s;
    if (sansDate)
        return u"TIMESERIAL(%1,%2,%3)"_s.arg(h).arg(m).arg(s);
    if (sansHeure)
        return u"DATESERIAL(%1,%2,%3)"_s.arg(Annee).arg(Mois).arg(Jour);
    // In this format nn stands for the minutes, because mm is already the month.
    return u"'"_s + Conversions::FormatDateTime(u"dd-mm-yyyy hh:nn:ss"_s, DateHeure) + u"'"_s;
}

int TQELMoteurWebService::Executer(const QString &Requete)
{
    ConnecterSiBesoin();
    Tracer(u"Executer"_s, Requete);
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    TracerAdaptee(u"Executer"_s, Requete, adaptee);
    const QString corps =
        u"{\"Rq\":%1,\"Dbr\":%2,\"Db\":\"\"}"_s.arg(Chaine(E(adaptee)), Booleen(FNomBaseRenomme));
    // The writes still queued go first, so the command works on data that includes them.
    AttendreFinEnvoi();
    return EntierReponse(u"Executer"_s, Poster(u"Executer"_s, true, corps, TimeOutLong));
}

int TQELMoteurWebService::Executer(const QString &Requete, QStringList &Liste)
{
    // The statement is posted twice: once for the number returned, then as a read for the rows.
    // Each row is appended to Liste as one line, its values joined by SeparateurCles, and what
    // Liste already held stays.
    const int resultat = Executer(Requete);
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    const QString corps = u"{\"Ric\":0,\"Dbr\":%1,\"Rq\":%2,\"Tb\":\"\",\"Db\":\"\"}"_s.arg(
        Booleen(FNomBaseRenomme), Chaine(E(adaptee)));
    const QJsonObject reponse = QJsonDocument::fromJson(Poster(u"Select"_s, true, corps).toUtf8()).object();
    for (const QJsonValue &ligne : reponse.value(u"V"_s).toArray()) {
        QStringList valeurs;
        for (const QJsonValue &v : ligne.toArray())
            valeurs << TexteValeur(v);
        Liste << valeurs.join(SeparateurCles);
    }
    return resultat;
}

void TQELMoteurWebService::EnvoyerRequete(const QString &Requete)
{
    ConnecterSiBesoin();
    Tracer(u"EnvoyerRequete"_s, Requete.trimmed());
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    TracerAdaptee(u"EnvoyerRequete"_s, Requete, adaptee);
    EnvoyerDirect(adaptee);
}

void TQELMoteurWebService::EnvoyerRequeteSansAdaptation(const QString &Requete)
{
    ConnecterSiBesoin();
    Tracer(u"EnvoyerRequete"_s, Requete.trimmed());
    QString adaptee = Requete;
    // The statement is still translated unless it is marked as already adapted. The difference
    // from EnvoyerRequete lies in that test and in the flag given to the MySQL translation.
    if (!RequeteDejaAdaptee()) {
        if (FBaseMySQL)
            AdapterRequeteMySQL(adaptee, false);
        else
            AdapterRequeteJet(adaptee);
        TracerAdaptee(u"EnvoyerRequete"_s, Requete, adaptee);
    }
    EnvoyerDirect(adaptee);
}

void TQELMoteurWebService::EnvoyerDirect(const QString &Requete)
{
    // Inside a block the statement takes its place among the gathered writes and keeps their
    // order. Outside one it cannot join the queue, because ExecuterTransaction accepts just
    // Insert, Update and Delete.
    if (BlocTransactionnelActif()) {
        AjouterTransaction(u"Requete"_s, CorpsTransaction(Requete, QString()), false, false);
        return;
    }
    const QString corps = u"{\"Rq\":%1,\"Db\":%2,\"Dbr\":%3,\"Tb\":\"\"}"_s.arg(
        Chaine(E(Requete)), Chaine(NomBaseDeDonneesEncrypte), Booleen(FNomBaseRenomme));
    // After the writes still queued, never before them (a table emptied before its rows arrive).
    AttendreFinEnvoi();
    Poster(u"Requete"_s, false, corps, TimeOutLong);
}

void TQELMoteurWebService::EnvoyerRequeteParametree(const TQELQueryInfos &)
{
    throw TQELDALException(QELDALMsg::Formater(64203, {Classe}));
}

// The statement and the table name are encrypted here, when the write is queued and not when it is
// sent, so the queue holds no readable SQL. Cai is added when the service has to return the new
// key.
QString TQELMoteurWebService::CorpsTransaction(const QString &Requete, const QString &Table,
                                               const QString &Cai) const
{
    QString corps = u"{\"Rq\":%1,\"Db\":%2,\"Tb\":%3,\"Dbr\":%4"_s.arg(
        Chaine(E(Requete)), Chaine(NomBaseDeDonneesEncrypte), Chaine(E(Table)), Booleen(FNomBaseRenomme));
    if (!Cai.isEmpty())
        corps += u",\"Cai\":"_s + Chaine(Cai);
    return corps + u"}"_s;
}

int TQELMoteurWebService::AjouterTransaction(const QString &Ordre, const QString &Corps, bool AutoInc,
                                             bool Synchrone)
{
    // A write that must return its key is queued even when a synchronous one is asked for, and its
    // caller waits for the result. The other synchronous writes are posted by the calling thread
    // further down and return 0.
    if (!Synchrone || AutoInc) {
        VerifierBlocTransactionnel();
        QMutexLocker verrou(&FSCTransaction);
        // The numbers grow under the lock, so each queued write has its own, and its result is
        // found by it.
        const int code = ++FDernierCode;
        Transactions.push_back({code, Ordre, Corps, AutoInc});
        Tracer(u"AjouterTransaction - %1"_s.arg(code));
        if (BlocTransactionnelActif()) {
            // A full batch is sent while the block is still open. The lock is released first
            // because EnvoyerBloc takes it itself and then posts.
            if (Transactions.size() >= size_t(MaxTransactionsParBloc)) {
                verrou.unlock();
                try {
                    EnvoyerBloc();
                } catch (...) {
                    EchouerBloc();
                    throw;
                }
            }
        } else {
            FExpediteurReveille = true;
            // This is set here and not left to the sender: a call to AttendreFinEnvoi made before
            // the sender wakes would otherwise find it idle and return with the write still
            // unsent.
            FExpediteurInactif = false;
            FReveil.wakeAll();
        }
        return code;
    }
    // After the queued writes, never before them.
    AttendreFinEnvoi();
    QString requete = Corps;
    // The code -1 marks a call made outside the sender, so a failure is thrown to the caller
    // instead of being returned.
    ExecuterTransaction(Ordre, requete, -1, true);
    return 0;
}

// Requete carries the body in and the reply or error text out. For the sender, a failed post
// returns true with the text and throws nothing, so that the loop of Expedier goes on.
bool TQELMoteurWebService::ExecuterTransaction(const QString &Ordre, QString &Requete, int Code,
                                               bool Synchrone)
{
    const QString suffixe = Code == -1 ? QString() : u" - "_s + QString::number(Code);
    Tracer(u"ExecuterTransaction (demande%1)"_s.arg(suffixe), Requete);
    const QString ordre = Ordre.toUpper();
    if (ordre != u"INSERT"_s && ordre != u"UPDATE"_s && ordre != u"DELETE"_s)
        throw TQELDALException(QELDALMsg::Texte(64227));
    bool echec = false;
    try {
        // The last argument tells Poster that the sender is calling, so an earlier background
        // failure is not thrown at the wrong place.
        Requete = Poster(Ordre, Synchrone, Requete, 0, Code != -1);
    } catch (const Exception &e) {
        Requete = e.Message();
        echec = true;
        Tracer(u"ExecuterTransaction (retour serveur%1)"_s.arg(suffixe), Requete);
        if (Synchrone && Code == -1)
            throw TQELDALException(Requete);
        return echec;
    }
    Tracer(u"ExecuterTransaction (retour serveur%1)"_s.arg(suffixe), Requete);
    return echec;
}

// Returns -1 while no result has arrived, -2 for a failure with its text in Message, and otherwise
// the new key. The entry is removed as it is read, so a result can be read once.
int TQELMoteurWebService::LireResultatTransaction(int Code, QString &Message)
{
    QMutexLocker verrou(&FSCResultat);
    const auto it = Resultats.find(Code);
    if (it == Resultats.end())
        return -1;
    const TResultat r = it.value();
    Resultats.erase(it);
    Message = r.Message;
    return r.Resultat;
}

// Sends one batch from the front of the queue, at most MaxTransactionsParBloc writes;
// FinBlocTransactionnel calls it until nothing is left.
void TQELMoteurWebService::EnvoyerBloc()
{
    Tracer(u"EnvoyerBloc"_s);
    QMutexLocker verrou(&FSCTransaction);
    if (Transactions.empty())
        return;
    const size_t n = qMin(size_t(MaxTransactionsParBloc), Transactions.size());
    QStringList elements;
    {
        // The entries move from one list to the other while both locks are held, so a program that
        // gives up finds each of them in exactly one list and logs it once.
        QMutexLocker enCours(&FSCEnvoiEnCours);
        for (size_t i = 0; i < n; ++i) {
            // Rq is itself a JSON body, so it is encoded a second time to travel as a string
            // inside the array.
            elements << u"{\"Od\":%1,\"Rq\":%2}"_s.arg(Chaine(Transactions.front().Ordre),
                                                       Chaine(Transactions.front().Corps));
            FEnvoiEnCours.push_back(Transactions.front());
            Transactions.pop_front();
        }
    }
    // Only the block's own thread adds to the queue meanwhile; a give-up while posting reads it.
    verrou.unlock();
    // The guard empties the list on success and on failure alike, so that later logs do not name
    // these writes again.
    const auto fin = qScopeGuard([this] {
        QMutexLocker enCours(&FSCEnvoiEnCours);
        FEnvoiEnCours.clear();
    });
    QString reponse;
    try {
        reponse = Poster(u"BlocTransactionnel"_s, true, u"["_s + elements.join(u',') + u"]"_s);
    } catch (const Exception &e) {
        throw TQELDALException(MessageBlocEnPartie(e.Message()));
    }
    // An accepted batch gives an empty reply; a text is the service's error.
    if (!reponse.trimmed().isEmpty())
        throw TQELDALException(MessageBlocEnPartie(QELDALMsg::Formater(64228, {reponse})));
    // The service committed this batch: a later one that fails cannot undo it.
    FValideesBloc += int(n);
}

QString TQELMoteurWebService::MessageBlocEnPartie(const QString &Message) const
{
    // When the first batch fails nothing has been stored yet, so the message needs no addition.
    if (FValideesBloc == 0)
        return Message;
    return Message +
           u"\r\nLes %1 premières écritures du bloc, envoyées par lots de %2, sont déjà enregistrées "
           u"par le service : le bloc n'est enregistré qu'en partie."_s.arg(FValideesBloc)
               .arg(MaxTransactionsParBloc);
}

void TQELMoteurWebService::DebutBlocTransactionnel()
{
    Tracer(u"DebutBlocTransactionnel"_s);
    // The writes queued before the block go first, each on its own.
    AttendreFinEnvoi();
    // The block is activated once the queue is empty; earlier writes would otherwise be mixed into
    // its first batch.
    ActiverBlocTransactionnel();
    FValideesBloc = 0;
}

void TQELMoteurWebService::FinBlocTransactionnel()
{
    Tracer(u"FinBlocTransactionnel"_s);
    if (!BlocTransactionnelActif())
        throw TQELDALException(QELDALMsg::Texte(64231));
    if (BlocTransactionnelEchoue())
        TerminerBlocEchoue();
    try {
        // The queue may hold more than one batch. Batches that were filled during the block have
        // already gone.
        while (NbTransactionsEnAttente() > 0)
            EnvoyerBloc();
    } catch (...) {
        // The rest of a refused block is not sent later on its own.
        QMutexLocker verrou(&FSCTransaction);
        Transactions.clear();
        DesactiverBlocTransactionnel();
        throw;
    }
    DesactiverBlocTransactionnel();
}

void TQELMoteurWebService::AnnulerBlocTransactionnel()
{
    Tracer(u"AnnulerBlocTransactionnel"_s);
    // What is still gathered is never sent; batches already sent were committed by the service.
    QMutexLocker verrou(&FSCTransaction);
    Transactions.clear();
    DesactiverBlocTransactionnel();
}

void TQELMoteurWebService::StockerAutoInc(TQELDataSet *QELDataSet, const QString &Champ,
                                          const QString &Reponse)
{
    TField *champ = QELDataSet->FindField(Champ);
    bool ok = false;
    const qint64 valeur = Reponse.trimmed().toLongLong(&ok);
    // A missing field or a reply that is no number leaves the record as it is, without an error.
    if (!champ || !ok)
        return;
    EcrireCleInseree(QELDataSet, champ, valeur);
}

void TQELMoteurWebService::ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete,
                                       bool CreerChampsPersistants, bool ForcerAdapterRequete,
                                       bool ForcerSynchrone, bool ForcerEnvoi)
{
    ConnecterSiBesoin();
    if (ForcerEnvoi) {
        QMutexLocker verrou(&SCPoster);
        DernierMessage = QString();
    }
    Tracer(u"ExecuterSQL"_s, Requete);
    QString texte = Requete.trimmed();
    // Poster reads this to choose the long time-out. It is set again at each call and is false
    // without a dataset.
    VolumeImportantActif = QELDataSet && QELDataSet->VolumeImportant();
    if ((QELDataSet && QELDataSet->RequeteAAdapter()) || ForcerAdapterRequete) {
        QString adaptee = texte;
        AdapterRequete(adaptee);
        TracerAdaptee(u"ExecuterSQL"_s, texte, adaptee);
        texte = adaptee.trimmed();
    }
    const QString table = QELDataSet ? QELDataSet->NomTable(true) : QString();
    // The statement is classed after its adaptation, on the text that will really be sent.
    switch (TypeOrdreSQL(texte)) {
    case osLecture:
        if (!QELDataSet)
            throw TQELDALException(QELDALMsg::Texte(64247));
        ExecuterSelect(texte, table, CreerChampsPersistants);
        AlimenterDataSet(QELDataSet, CreerChampsPersistants);
        return;
    case osInsert: {
        // The key is not asked for without a dataset, when ChampAutoAIgnorer is set or when the
        // dataset forces its own value. The insert is then queued like another write and not
        // waited for.
        const QString cai = QELDataSet && !ChampAutoAIgnorer && !QELDataSet->ChampAutoIncForce()
                                ? QELDataSet->ChampAutoInc()
                                : QString();
        if (cai.isEmpty()) {
            AjouterTransaction(u"Insert"_s, CorpsTransaction(texte, table), false, ForcerSynchrone);
            return;
        }
        // A block sends its writes in batches, later than this call, so there would be no key to
        // return yet.
        if (BlocTransactionnelActif())
            throw TQELDALException(QELDALMsg::Texte(64229));
        const int code =
            AjouterTransaction(u"Insert"_s, CorpsTransaction(texte, table, cai), true, ForcerSynchrone);
        QString message;
        int resultat = -1;
        {
            QMutexLocker verrou(&FSCResultat);
            // The wait has no limit of its own: it relies on Expedier recording a result for each
            // insert of this kind, failed or not. The 100 ms pause just makes the loop look again.
            while (!Resultats.contains(code))
                FResultatArrive.wait(&FSCResultat, 100);
        }
        // The lock has been released above, since LireResultatTransaction takes it itself.
        resultat = LireResultatTransaction(code, message);
        // The record stays as typed: the user loses nothing and may post again.
        if (resultat == -2)
            throw TQELDALException(QELDALMsg::Formater(64228, {message}));
        StockerAutoInc(QELDataSet, cai, QString::number(resultat));
        return;
    }
    case osUpdate:
        AjouterTransaction(u"Update"_s, CorpsTransaction(texte, table), false, ForcerSynchrone);
        return;
    case osDelete:
        AjouterTransaction(u"Delete"_s, CorpsTransaction(texte, table), false, ForcerSynchrone);
        return;
    }
}

int TQELMoteurWebService::ExecuterSQLInsert(TQELDataSet *QELDataSet, const QString &Requete,
                                            bool RenvoyerAutoInc)
{
    Tracer(u"ExecuterSQLInsert"_s, Requete);
    // Without a key to return, the insert follows the ordinary path and the result is -1.
    if (!RenvoyerAutoInc) {
        ExecuterSQL(QELDataSet, Requete, false, false, false, false);
        return -1;
    }
    if (BlocTransactionnelActif())
        throw TQELDALException(QELDALMsg::Texte(64229));
    ConnecterSiBesoin();
    QString adaptee = Requete;
    AdapterRequete(adaptee);
    TracerAdaptee(u"ExecuterSQLInsert"_s, Requete, adaptee);
    const QString table = QELDataSet ? QELDataSet->NomTable(true) : QString();
    // The name of the key field comes from the linked database and not from the dataset, which may
    // be null here.
    const QString cai = QELDataBaseReliee ? QELDataBaseReliee->ObtenirChampAutoInc(table) : QString();
    // This insert does not go through the queue, so it waits for it to empty before posting from
    // the calling thread.
    AttendreFinEnvoi();
    return EntierReponse(u"ExecuterSQLInsert"_s,
                         Poster(u"Insert"_s, true, CorpsTransaction(adaptee, table, cai)));
}

// --- Tables and records ---

void TQELMoteurWebService::CreerTable(bool, TQELDataSet *, TQELDataSet *)
{
    throw TQELDALException(QELDALMsg::Texte(64226));
}

void TQELMoteurWebService::DetruireTable(TQELDataSet *QELDataSet)
{
    QELLog::Ecrire(u"QELMoteurADO.DetruireTable"_s, QString());
    const QString table = QELDataSet->NomTable();
    if (QELDataBaseReliee)
        QELDataBaseReliee->SupprimerTableIndexEnCache(table);
    EnvoyerRequete(u"DROP TABLE IF EXISTS "_s + QuoterIdentifiant(table, GenreDialecte()));
}

void TQELMoteurWebService::ViderTable(const QString &Table)
{
    // Passing through EnvoyerRequete puts the deletion inside an active block, or after the queued
    // writes when there is none.
    EnvoyerRequete(u"DELETE FROM "_s + QuoterIdentifiant(Table, GenreDialecte()));
}

void TQELMoteurWebService::Ajouter(TQELDataSet *QELDataSet, const QVariant &ValeurChamps)
{
    Tracer(u"Ajouter"_s);
    // ForcerOrdreSynchrone makes the calling thread post the write and see its failure at once. An
    // insert that returns its key goes through the queue in either case.
    ExecuterSQL(QELDataSet, RequeteInsert(QELDataSet, ValeurChamps), false, false,
                QELDataSet->ForcerOrdreSynchrone(), false);
}

void TQELMoteurWebService::Modifier(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                                    const QStringList &ChampsClePrimaireModifies,
                                    const QVariant &ModifiesValeurChamps)
{
    Tracer(u"Modifier"_s);
    ExecuterSQL(QELDataSet,
                RequeteUpdate(QELDataSet, ChampsModifies, ModifiesValeurChamps, ChampsClePrimaireModifies),
                false, false, QELDataSet->ForcerOrdreSynchrone(), false);
}

void TQELMoteurWebService::Supprimer(TQELDataSet *QELDataSet)
{
    Tracer(u"Supprimer"_s);
    ExecuterSQL(QELDataSet, RequeteDelete(QELDataSet), false, false, QELDataSet->ForcerOrdreSynchrone(),
                false);
}

// Registers the function that builds this engine from the connection's parameters. It does not
// give the connection key: SetCleEncryptage has to be called before the opening, which otherwise
// fails in E.
void EnregistrerMoteurWebService()
{
    EnregistrerClasseMoteur(moWebService, u"TQELMoteurWebService"_s,
                            [](const TParametresMoteur &p) -> TQELDAL * {
                                auto *moteur = new TQELMoteurWebService();
                                moteur->SetUrl(p.Url);
                                moteur->SetNomBaseDeDonnees(p.NomBase);
                                moteur->SetBaseDeReference(p.BaseDeReference);
                                return moteur;
                            });
}
