#include "app/client/CreerDialogueVeyClient.h"
#include "base/QELLog.h"
#include "tests/suite/client/DialogueEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

std::function<std::unique_ptr<TDialogueVeyClient>()> Echouer(const char *Message)
{
    return
        [Message]() -> std::unique_ptr<TDialogueVeyClient> { throw Exception(QString::fromUtf8(Message)); };
}

} // namespace

TEST(CreerDialogueVeyClient, ErreurDeConstructionJamaisMuette)
{
    // In the process's folder, which outlives every test of the process.
    const QDir dossier(TestSupport::ProcessFolder());
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier.path(), u"erreurs.log"_s, true));
    const auto journal = [&] {
        QFile fichier(dossier.filePath(u"erreurs.log"_s));
        return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
    };

    EXPECT_NE(CreerDialogueVeyClient(
                  u"TDialogueEssai"_s, [] { return std::make_unique<TDialogueEssai>(); }, true, false),
              nullptr);
    EXPECT_NE(CreerDialogueVeyClient<TDialogueEssai>(u"TDialogueEssai"_s, true, true), nullptr);
    // Silent or not, the reason of a failed construction reaches the log with the message about the
    // component or the document store; the headless program shows nothing.
    for (const bool silencieux : {true, false}) {
        EXPECT_EQ(CreerDialogueVeyClient(u"TEchec"_s, Echouer("service absent"), silencieux, silencieux),
                  nullptr);
        EXPECT_TRUE(journal().contains(u"service absent"_s));
    }
    EXPECT_TRUE(journal().contains(u"impossible de dialoguer avec VeyClient"_s));
    EXPECT_TRUE(journal().contains(u"impossible de dialoguer avec la GED"_s));
    // The sandbox's refusal passes on unchanged.
    EXPECT_THROW(CreerDialogueVeyClient(u"TEchec"_s, Echouer("refus (sandbox) du poste"), true, true),
                 Exception);
}
