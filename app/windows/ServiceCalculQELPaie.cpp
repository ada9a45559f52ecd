/*
 * Asks a web service for the state of payroll calculation without blocking the caller, then turns
 * the answer into status colours and text. RecupererEtatService claims the single request slot and
 * runs Interroger on a new thread; the result is queued back to the application object, where the
 * slot is freed before the callback runs. Interroger signs in, takes the UUID out of the session
 * address, sends the GET and hands the body to LireReponse. One mutex covers the state shared
 * between threads: the running flag, the portal factory and the certificate path.
 */
#include "app/windows/ServiceCalculQELPaie.h"

#include "base/Exception.h"
#include "base/QELLog.h"
#include "dal/engines/WebPostService.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Held only to read or write the three variables below, not during the network exchange or the
// callback. It is not recursive, so a callback run under it could not start a new request.
QMutex gVerrou;
bool gEnCours = false;
TServiceCalculQELPaie::TFabriquePortail gFabrique;
QString gCertificats;

const QString CheminService = u"/Areas/Paie/qelpaieservice.svc/RecupererInfoServeurCalcul"_s;

// Takes 1, 1.0 and " 1 " alike as 1. A missing member, null, a boolean, 1.5 or "abc" ends in the
// exception, so a state is not mistaken for 0.
int EtatJson(const QJsonObject &Objet, const QString &Nom)
{
    const QJsonValue v = Objet.value(Nom);
    if (v.isDouble() && v.toDouble() == double(v.toInt()))
        return v.toInt();
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    throw EConvertError(u"Conversion impossible de %1 en entier"_s.arg(Nom));
}

} // namespace

namespace TServiceCalculQELPaie {

// A running request keeps the factory it started with, because RecupererEtatService copies it when
// claiming the slot.
void DefinirPortail(TFabriquePortail Fabrique)
{
    QMutexLocker verrou(&gVerrou);
    gFabrique = std::move(Fabrique);
}

// Read by Interroger just before sending, so a change can still reach a request that has started
// but not got that far.
void DefinirCertificatsAC(const QString &Chemin)
{
    QMutexLocker verrou(&gVerrou);
    gCertificats = Chemin;
}

bool RequeteEnCours()
{
    QMutexLocker verrou(&gVerrou);
    return gEnCours;
}

QString UuidSession(const QString &AdresseSession)
{
    QString uuid;
    // No break, so "?UUID=a&uuid=b" gives "b". Full decoding turns "%0A" into a real line feed,
    // which is why Interroger checks the value before putting it in a header.
    for (const auto &[nom, valeur] : QUrlQuery(QUrl(AdresseSession)).queryItems(QUrl::FullyDecoded))
        if (nom.compare(u"UUID"_s, Qt::CaseInsensitive) == 0)
            uuid = valeur;
    return uuid;
}

void LireReponse(const QString &Reponse, TResultatMaj &r)
{
    const QJsonDocument document = QJsonDocument::fromJson(Reponse.toUtf8());
    if (!document.isObject())
        throw Exception(u"Echec de récupération des informations (réponse illisible)"_s);
    const QJsonObject o = document.object();
    r.Communication.Etat = EtatJson(o, u"CommunicationEtat"_s);
    r.Communication.Msg = o.value(u"CommunicationMsg"_s).toString();
    r.DateDerniereVerifMaj = o.value(u"DateDernierVerifMaj"_s).toString();
    r.Programme.Etat = EtatJson(o, u"ProgrammeEtat"_s);
    r.Programme.Msg = o.value(u"ProgrammeMsgMaj"_s).toString();
    r.Parametrage.Etat = EtatJson(o, u"ParametrageEtat"_s);
    r.Parametrage.Msg = o.value(u"ParametrageMsgMaj"_s).toString();
}

// r lives outside the try block: if ParametrageEtat cannot be read, the Programme values already
// stored are still returned, with only Communication overwritten.
TResultatMaj Interroger(IPortailCollaborateur &Portail, const QString &CodeCab, const QString &CodeCollab,
                        const QString &MdpCollab, const QString &Hote, const QString &Base)
{
    TResultatMaj r;
    try {
        if (!Portail.Connecter(CodeCollab, MdpCollab, Base, Hote))
            throw Exception(
                u"Echec de connexion à QELCorvane (Collaborateur : %1 / Serveur : %2 / Base : %3)"_s.arg(
                    CodeCollab, Hote, Base));
        const QString session = Portail.GenereSessionCollab(CodeCollab);
        const QString uuid = UuidSession(session);
        // A UUID is a header's value: nothing that could end the header line.
        if (uuid.isEmpty() || std::any_of(uuid.begin(), uuid.end(), [](QChar c) { return c < u' '; }))
            throw Exception(u"Echec de génération de session collaborateur (UUID vide)."_s);
        const QUrl adresse(session);
        TWebPostService poster(nullptr, false);
        {
            QMutexLocker verrou(&gVerrou);
            poster.SetCheminCertificatsAC(gCertificats);
        }
        // Secure exactly when the session is; the poster then checks the server's certificate.
        poster.SetModeHttps(adresse.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0);
        poster.SetServer(adresse.host());
        poster.SetPort(adresse.port(0));
        QString chemin = adresse.path(QUrl::FullyEncoded);
        // CheminService brings its own leading slash, and mid(1) drops the first one: "/app/"
        // gives "app/Areas/Paie/...", and a bare "/" gives "Areas/Paie/...".
        while (chemin.endsWith(u'/'))
            chemin.chop(1);
        poster.SetAction((chemin + CheminService).mid(1));
        // Encoded so that a code such as "A&B" stays one parameter, "A%26B".
        poster.SetUrlParams(u"codeCabinet="_s + QString::fromLatin1(QUrl::toPercentEncoding(CodeCab)));
        poster.SetMethode(GET);
        poster.SetHeader(u"Content-Type: application/json\r\nAccept-Encoding: gzip\r\nUUID:"_s + uuid);
        poster.SetTimeOut(30000);
        poster.SetTimeOutConnect(true);
        poster.Execute();
        // A failed post counts as an empty body, so both cases raise the same exception with the
        // HTTP status.
        const QString reponse = poster.PostErreur() ? QString() : poster.PostResult();
        if (reponse.trimmed().isEmpty())
            throw Exception(u"Echec de récupération des informations (retour HTTP : %1 - %2)"_s.arg(
                poster.StatusCode(), poster.StatusTexte()));
        LireReponse(reponse, r);
    } catch (const Exception &e) {
        QELLog::Signaler(e.Message());
        r.Communication.Etat = 0;
        r.Communication.Msg = u"Echec de communication avec Corvane"_s;
    }
    return r;
}

void RecupererEtatService(const QString &CodeCab, const QString &CodeCollab, const QString &MdpCollab,
                          const QString &Hote, const QString &Base, TRappel CallBack)
{
    TFabriquePortail fabrique;
    {
        QMutexLocker verrou(&gVerrou);
        // Test and claim happen under one lock, so two callers cannot both start. The CallBack of
        // a refused call is dropped.
        if (gEnCours)
            return;
        gEnCours = true;
        fabrique = gFabrique;
    }
    // Everything is captured by copy, since the caller's references may be gone when the thread
    // runs.
    QThread *fil = QThread::create([=] {
        TResultatMaj r;
        // The factory runs on the worker, so the portal is created, used and destroyed on that
        // same thread.
        std::unique_ptr<IPortailCollaborateur> portail = fabrique ? fabrique() : nullptr;
        if (portail) {
            r = Interroger(*portail, CodeCab, CodeCollab, MdpCollab, Hote, Base);
        } else {
            QELLog::Signaler(u"Aucun portail collaborateur n'est défini"_s);
            r.Communication.Msg = u"Echec de communication avec Corvane"_s;
        }
        // Needs the application's event loop: until it runs this call, RequeteEnCours stays true.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [r, CallBack] {
                {
                    QMutexLocker verrou(&gVerrou);
                    gEnCours = false;
                }
                if (CallBack)
                    CallBack(r);
            },
            Qt::QueuedConnection);
    });
    // Nothing else keeps the thread object, so it deletes itself; connecting before start ensures
    // the signal is not missed.
    QObject::connect(fil, &QThread::finished, fil, &QObject::deleteLater);
    fil->start();
}

} // namespace TServiceCalculQELPaie

void EtatsServiceDepuisResultat(const TResultatMaj &Resultat, TEtatService &Calcul, TEtatService &Version)
{
    // Any state other than 1 counts as a failure. Version ignores Communication, so a default
    // result gives esKO and esKOK.
    Calcul = Resultat.Communication.Etat == 1 ? esOK : esKO;
    Version = Resultat.Programme.Etat == 1 && Resultat.Parametrage.Etat == 1 ? esOK : esKOK;
}

TColor CouleurEtatService(TEtatService Etat)
{
    switch (Etat) {
    case esKO:
        return clRed;
    case esKOK:
        // Blue is the high byte and red the low one: FF red, A5 green, 00 blue.
        return 0x0000A5FF;
    default:
        return clGreen;
    }
}

QString TexteEtatServiceCalcul(TEtatService Etat)
{
    // esKOK concerns versions, so it reads as active here.
    return Etat == esKO ? u"Service de calcul en erreur"_s : u"Service de calcul actif"_s;
}

void DessinerPanneauEtatService(QPainter &Canvas, const QRect &Panneau, TEtatService Etat,
                                const QString &Texte)
{
    // A panel 20 pixels high at x = 0 gives a 17-pixel square from 1 to 17, and the text starts at
    // 21.
    const QRect carre =
        QRect(Panneau.left(), Panneau.top(), Panneau.height(), Panneau.height()).adjusted(1, 1, -2, -2);
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing);
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(Couleurs::VersQColor(CouleurEtatService(Etat)));
    Canvas.drawEllipse(carre);
    // Restored before the text is drawn, as text painted with NoPen would not appear.
    Canvas.restore();
    Canvas.drawText(
        QRect(carre.right() + 4, Panneau.top(), Panneau.right() - carre.right() - 4, Panneau.height()),
        Qt::AlignLeft | Qt::AlignVCenter, Texte);
}
