/*
 * Drives the payroll client's state request against local HTTP servers, with a fake portal
 * supplying the sign-in result and the session address. One test takes the asynchronous path,
 * where a callback receives the result while the test pumps events. The other calls the blocking
 * path directly and expects the same error result from five different failures. The portal factory
 * and the pending-request flag are reached through static calls, so they are shared between
 * requests.
 */
#include "suite/calc/ServiceCalcul.h"
#include "app/windows/ServiceCalculQELPaie.h"
#include "tests/dal/ServeurHttpEssai.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

// The web portal stands for the client component's wrapper: a sign-in and a session address.
class TPortailEssai : public IPortailCollaborateur
{
public:
    explicit TPortailEssai(QString Session, bool Accepte = true)
        : FSession(std::move(Session))
        , FAccepte(Accepte)
    {}
    bool Connecter(const QString &, const QString &, const QString &, const QString &) override
    {
        return FAccepte;
    }
    QString GenereSessionCollab(const QString &) override { return FSession; }

private:
    QString FSession;
    bool FAccepte;
};

// Runs one blocking query and returns its result directly, with no callback or portal factory
// involved. The portal lives on the stack for just that call.
TResultatMaj Demander(const QString &Session, bool Accepte = true, const QString &Cabinet = u"CAB"_s)
{
    TPortailEssai portail(Session, Accepte);
    return TServiceCalculQELPaie::Interroger(portail, Cabinet, u"COL"_s, u"jeton"_s, u"hote"_s, u"base"_s);
}

} // namespace

TEST(ServiceCalcul, StandInAnswersTheStatesOnceAtATime)
{
    TServiceCalcul service;
    TEtatsCalcul etats;
    etats.ProgrammeEtat = 1;
    etats.ParametrageEtat = 0;
    etats.DateDernierVerifMaj = u"13/12/2026"_s;
    service.SetEtats(etats);
    TServeurCalcul serveur(service);
    ASSERT_TRUE(serveur.Ecouter());
    const QString session = u"http://127.0.0.1:%1/Portail?uuid=ancien&UUID=abc-1"_s.arg(serveur.serverPort());
    TServiceCalculQELPaie::DefinirPortail([session] { return std::make_unique<TPortailEssai>(session); });

    QList<TResultatMaj> recus;
    const auto rappel = [&](const TResultatMaj &R) { recus << R; };
    TServiceCalculQELPaie::RecupererEtatService(u"A&B 1"_s, u"COL"_s, u"jeton"_s, u"hote"_s, u"base"_s,
                                                rappel);
    // Sent while the first request is still pending, so it is dropped: one result arrives, and the
    // service sees only the cabinet "A&B 1".
    TServiceCalculQELPaie::RecupererEtatService(u"autre"_s, u"COL"_s, u"jeton"_s, u"hote"_s, u"base"_s,
                                                rappel);
    QElapsedTimer chrono;
    chrono.start();
    // The callback needs the event loop to run. The timer is not restarted later, so both waits
    // share one 20 second limit.
    while (recus.isEmpty() && chrono.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(recus.size(), 1);
    EXPECT_FALSE(TServiceCalculQELPaie::RequeteEnCours());
    // The cabinet code arrives whole: it was percent-encoded.
    EXPECT_EQ(service.Cabinets(), QStringList{u"A&B 1"_s});
    EXPECT_EQ(recus[0].Communication.Etat, 1);
    EXPECT_EQ(recus[0].DateDerniereVerifMaj, u"13/12/2026"_s);
    // Both start at values other than the expected ones, so an output left unwritten fails the
    // test.
    TEtatService calcul = esKO, version = esOK;
    EtatsServiceDepuisResultat(recus[0], calcul, version);
    EXPECT_EQ(calcul, esOK);
    EXPECT_EQ(version, esKOK); // program up to date, parameters not: the orange disc
    // TColor stores blue, green, red from high to low byte: 0x0000A5FF is red FF, green A5, blue
    // 00.
    EXPECT_EQ(CouleurEtatService(version), TColor(0x0000A5FF));

    // After the callback, a new call starts a new request.
    TServiceCalculQELPaie::RecupererEtatService(u"CAB"_s, u"COL"_s, u"jeton"_s, u"hote"_s, u"base"_s, rappel);
    while (recus.size() < 2 && chrono.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(recus.size(), 2);
    // The factory would outlast this test, so an empty one replaces it.
    TServiceCalculQELPaie::DefinirPortail({});
}

TEST(ServiceCalcul, EveryFailureEndsAsCommunicationError)
{
    TServeurHttpEssai vide([](const TRequeteRecue &Requete, int) {
        if (Requete.EnTete("UUID").isEmpty())
            return TReponseEssai{TReponseEssai::Repondre,
                                 TServeurHttpEssai::Reponse(401, "Unauthorized", "x")};
        // The cabinet code selects the reply: TEXTE gets valid JSON whose ProgrammeEtat is the
        // string "un", other codes get a 200 with an empty body.
        if (Requete.Cible.contains("codeCabinet=TEXTE"))
            return TReponseEssai{
                TReponseEssai::Repondre,
                TServeurHttpEssai::Reponse(200, "OK", R"({"CommunicationEtat":1,"ProgrammeEtat":"un"})")};
        return TReponseEssai{TReponseEssai::Repondre, TServeurHttpEssai::Reponse(200, "OK", QByteArray())};
    });
    const QString base = u"http://127.0.0.1:%1/Portail"_s.arg(vide.Port());
    struct
    {
        QString Session;
        bool Accepte;
        QString Cabinet;
    } cas[] = {
        {base + u"?UUID=u1"_s, true, u"CAB"_s},         // empty body
        {base + u"?UUID=u1"_s, true, u"TEXTE"_s},       // a state that is no integer
        {base + u"?session=1"_s, true, u"CAB"_s},       // no UUID
        {base + u"?UUID=a%0D%0AX:1"_s, true, u"CAB"_s}, // a UUID that would end the header line
        {base + u"?UUID=u1"_s, false, u"CAB"_s},        // sign-in refused
    };
    for (const auto &c : cas) {
        const TResultatMaj r = Demander(c.Session, c.Accepte, c.Cabinet);
        EXPECT_EQ(r.Communication.Etat, 0) << c.Session.toStdString();
        // The message is the same for each cause, so callers can't tell a refused sign-in from a
        // bad reply.
        EXPECT_EQ(r.Communication.Msg, u"Echec de communication avec Corvane"_s);
    }
    for (const TRequeteRecue &r : vide.Requetes())
        EXPECT_EQ(r.EnTete("UUID"), "u1");
    // Of the five cases only the first two reach the server. A missing UUID, one that decodes to a
    // line break, and a refused sign-in must all stop before any HTTP request is sent.
    EXPECT_EQ(vide.Requetes().size(), 2);
}
