/*
 * Drives the calculation service in process, without a network, by passing a method, target and
 * session pairs to Traiter. One service instance serves the whole test while its state file is
 * rewritten between requests, so each answer depends on the last write before it.
 */
#include "suite/calc/ServiceCalcul.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The cabinet code is percent-encoded: %26 decodes to "&", giving "A&B", whereas a bare "&" would
// end the parameter at "A".
QByteArray Cible()
{
    return "/Portail" + TServiceCalcul::Chemin + "?codeCabinet=A%26B";
}
const QList<QPair<QByteArray, QByteArray>> Session = {{"uuid", "abc"}};

QJsonObject Corps(const TReponseCalcul &R)
{
    return QJsonDocument::fromJson(R.Corps).object();
}

} // namespace

TEST(ServiceCalculStandIn, StatesFromTheFileReadAtEachRequest)
{
    TServiceCalcul service;
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(u"etats.json"_s);
    service.SetFichierEtats(chemin);
    const auto ecrire = [&](const QByteArray &Json) {
        // Leaving the lambda destroys f, which flushes and closes it before the next request reads
        // the file.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Json);
    };
    ecrire(
        R"({"ProgrammeEtat": 0, "ProgrammeMsgMaj": "Mise à jour disponible", "Cabinets": {"A&B": {"ParametrageEtat": 0}}})");
    TReponseCalcul r = service.Traiter("GET", Cible(), Session);
    ASSERT_EQ(r.Statut, 200);
    EXPECT_EQ(Corps(r).value(u"ProgrammeEtat"_s).toInt(), 0);
    EXPECT_EQ(Corps(r).value(u"ProgrammeMsgMaj"_s).toString(), u"Mise à jour disponible"_s);
    EXPECT_EQ(Corps(r).value(u"ParametrageEtat"_s).toInt(), 0); // the cabinet's own state
    // Absent from the file just written, so 1 is the default.
    EXPECT_EQ(Corps(r).value(u"CommunicationEtat"_s).toInt(), 1);
    EXPECT_EQ(service.Cabinets(), QStringList{u"A&B"_s});

    ecrire(R"({"CommunicationEtat": 0})"); // changed while running
    EXPECT_EQ(Corps(service.Traiter("GET", Cible(), Session)).value(u"CommunicationEtat"_s).toInt(), 0);
    // Text where a number is expected yields 500, not the default.
    ecrire(R"({"CommunicationEtat": "oui"})");
    EXPECT_EQ(service.Traiter("GET", Cible(), Session).Statut, 500);

    // No session, another path, another method.
    EXPECT_EQ(service.Traiter("GET", Cible(), {}).Statut, 401);
    EXPECT_EQ(service.Traiter("GET", "/Areas/Autre?codeCabinet=A", Session).Statut, 404);
    EXPECT_EQ(service.Traiter("POST", Cible(), Session).Statut, 405);
}
