// The program's error display: the guard of slots and the application object's last guard, which is
// the object under test here and therefore built by this program's own main.
#include "ui/messages/ErreurProgramme.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Records what the display shows; each showing may keep the event loop running for a while, as the
// modal message box does.
class ErreurProgrammeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ErreurProgramme::DefinirAffichage([this](const QString &Message, QWidget *) {
            Messages << Message;
            if (PendantAffichage)
                PendantAffichage();
        });
    }
    void TearDown() override { ErreurProgramme::DefinirAffichage({}); }

    // Delivers the events posted so far, and those they post in turn.
    static void Traiter()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QStringList Messages;
    std::function<void()> PendantAffichage;
};

struct TNonStandard
{};

} // namespace

// Whatever a slot raises is shown once and the event loop goes on with the next event.
TEST_F(ErreurProgrammeTest, TheApplicationShowsWhatASlotLetThroughAndGoesOn)
{
    struct
    {
        std::function<void()> Slot;
        QString Attendu;
    } cas[] = {
        {[] { throw Exception(u"Base injoignable"_s); }, u"Base injoignable"_s},
        {[] { throw std::runtime_error("plus de mémoire"); }, u"plus de mémoire"_s},
        {[] { throw TNonStandard(); }, u"Erreur inattendue."_s},
    };
    for (const auto &c : cas) {
        Messages.clear();
        bool suivant = false;
        QTimer::singleShot(0, qApp, c.Slot);
        QTimer::singleShot(0, qApp, [&] { suivant = true; });
        Traiter();
        EXPECT_EQ(Messages, QStringList{c.Attendu});
        EXPECT_TRUE(suivant);
    }
}

// A failure that comes while the error message is on screen (a paint of the window behind it, a
// timer) adds no second message; once the message is closed, the next failure shows again.
TEST_F(ErreurProgrammeTest, AFailureWhileTheMessageIsOnIsOnlyLogged)
{
    bool pendant = false;
    PendantAffichage = [&] {
        if (pendant)
            return;
        // The message box's own event loop, while another event fails.
        QEventLoop boite;
        QTimer::singleShot(0, qApp, [&] {
            pendant = true;
            throw Exception(u"Pendant"_s);
        });
        QTimer::singleShot(0, &boite, &QEventLoop::quit);
        boite.exec();
    };
    QTimer::singleShot(0, qApp, [] { throw Exception(u"Premier"_s); });
    Traiter();
    EXPECT_TRUE(pendant);
    QTimer::singleShot(0, qApp, [] { throw Exception(u"Après"_s); });
    Traiter();
    EXPECT_EQ(Messages, (QStringList{u"Premier"_s, u"Après"_s}));
}

// A slot's guard shows the failure, says so, and leaves a good action alone.
TEST_F(ErreurProgrammeTest, ProtegerShowsTheFailureWithWhatItCost)
{
    EXPECT_TRUE(ErreurProgramme::Proteger(nullptr, [] {}));
    EXPECT_FALSE(ErreurProgramme::Proteger(nullptr, [] { throw Exception(u"Refusé"_s); }));
    ErreurProgramme::Afficher(Exception(u"Écriture impossible"_s), nullptr, u"Rien n'est perdu."_s);
    EXPECT_EQ(Messages, (QStringList{u"Refusé"_s, u"Écriture impossible\n\nRien n'est perdu."_s}));
}

// Without a display of its own, the error goes to the program's message box, as an error.
TEST(ErreurProgramme, TheMessageBoxShowsItByDefault)
{
    QString titre, texte;
    QTimer::singleShot(10, qApp, [&] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(boite, nullptr);
        titre = boite->windowTitle();
        texte = boite->text();
        boite->buttons().first()->click();
    });
    ErreurProgramme::Afficher(u"Base injoignable"_s);
    EXPECT_EQ(titre, u"Erreur"_s);
    EXPECT_EQ(texte, u"Base injoignable"_s);
}

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "C");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplicationQEL application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
