// The connection-problem window: its countdown, its two answers, and the web-service engine's
// failures reaching it once the interface is installed.
#include "base/Hooks.h"
#include "dal/engines/QELMoteurWebService.h"
#include "tests/dal/ServiceWebEssai.h"
#include "ui/Interface.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/messages/FormErreurServeur.h"
#include "ui/messages/QelMessageDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Calls Action on each modal window that shows up until it returns true (the window was handled).
void QuandModal(std::function<bool(QWidget *Fenetre)> Action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Action = std::move(Action)] {
        QWidget *fenetre = QApplication::activeModalWidget();
        if (fenetre && Action(fenetre)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Clicks the button with this caption in the next message box; Texte gets the box's text.
void RepondreBoite(const QString &Bouton, QString *Texte = nullptr)
{
    QuandModal([=](QWidget *fenetre) {
        auto *boite = qobject_cast<QMessageBox *>(fenetre);
        if (!boite)
            return false;
        if (Texte)
            *Texte = boite->text();
        for (QAbstractButton *b : boite->buttons())
            if (b->text() == Bouton)
                b->click();
        return true;
    });
}

class ErreurServeur : public ::testing::Test
{
protected:
    void SetUp() override { TFormErreurServeur::DefinirDureeSeconde(2); }
    void TearDown() override
    {
        TFormErreurServeur::DefinirDureeSeconde(TFormErreurServeur::DureeSecondeDefaut);
    }
};

TEST_F(ErreurServeur, TheRetryWaitsFiveSecondsThenCountsDownToAnAutomaticRetry)
{
    // Ticks driven by hand: a timer that never fires on its own.
    TFormErreurServeur::DefinirDureeSeconde(3600 * 1000);
    TFormErreurServeur f;
    f.SetNbEssai(3);
    f.show();
    EXPECT_EQ(f.windowTitle(), u"Problème de connexion (3)"_s);
    EXPECT_EQ(f.XPBitBtnAnnuler->text(), u"Fermer l'application"_s);
    const struct
    {
        int Secondes;
        QString Texte;
        bool Actif;
    } etapes[] = {
        {0, u"Réessayer dans 5"_s, false}, {4, u"Réessayer dans 1"_s, false}, {5, u"Réessayer [30]"_s, true},
        {6, u"Réessayer [29]"_s, true},    {34, u"Réessayer [1]"_s, true},
    };
    int ecoulees = 0;
    for (const auto &e : etapes) {
        for (; ecoulees < e.Secondes; ++ecoulees)
            f.Seconde();
        EXPECT_EQ(f.XPBitBtnReessayer->text(), e.Texte) << e.Secondes;
        EXPECT_EQ(f.XPBitBtnReessayer->isEnabled(), e.Actif) << e.Secondes;
        EXPECT_TRUE(f.isVisible()) << e.Secondes;
    }
    f.Seconde(); // the 35th second retries by itself
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrRetry);

    // Shown again, the countdown starts afresh; an early retry ends it at once.
    f.show();
    EXPECT_EQ(f.XPBitBtnReessayer->text(), u"Réessayer dans 5"_s);
    for (int i = 0; i < 5; ++i)
        f.Seconde();
    f.XPBitBtnReessayer->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrRetry);
}

TEST_F(ErreurServeur, ClosingAsksFirstAndOnlyYesClosesTheApplication)
{
    // The countdown alone ends in a retry.
    EXPECT_TRUE(TFormErreurServeur::Afficher(1));

    // No keeps the window open with its countdown running; Yes answers "close the application".
    QString question;
    QStringList etapes;
    QuandModal([&](QWidget *fenetre) {
        auto *f = qobject_cast<TFormErreurServeur *>(fenetre);
        if (!f)
            return false;
        RepondreBoite(u"&Non"_s, &question);
        f->XPBitBtnAnnuler->click();
        etapes << u"non: %1 %2"_s.arg(f->isVisible()).arg(f->Timer->isActive());
        RepondreBoite(u"&Oui"_s);
        f->reject(); // Escape and the close box
        return true;
    });
    EXPECT_FALSE(TFormErreurServeur::Afficher(2));
    EXPECT_EQ(question, u"Êtes-vous sûr de vouloir fermer l'application ?"_s);
    EXPECT_EQ(etapes, QStringList{u"non: 1 1"_s});
}

TEST_F(ErreurServeur, AFailingReadReachesTheWindowAndItsRetrySendsAgain)
{
    InitialiserInterface();
    EcrireCleFixe(kCleFixe);
    TServiceEssai service;
    // The silent resend after the opening, the longer time-out, then the window's try 1.
    service.Lecture = [](int n, int &statut) -> QByteArray {
        statut = n <= 3 ? 500 : 200;
        return n <= 3 ? "panne" : kUneLigne;
    };
    QStringList fenetres;
    QuandModal([&](QWidget *fenetre) {
        if (qobject_cast<TFormErreurServeur *>(fenetre))
            fenetres << fenetre->windowTitle();
        return !fenetres.isEmpty();
    });
    TQELMoteurWebService m;
    EXPECT_TRUE(LireUnEnregistrement(m, service));
    EXPECT_EQ(service.Lectures, 4);
    EXPECT_EQ(fenetres, QStringList{u"Problème de connexion (1)"_s});
}

// Both ways of giving up end the process with code 1: the user confirming the close in the window,
// and the second service cache error, told in a box whose one button closes the application.
TEST_F(ErreurServeur, GivingUpEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TFormErreurServeur::DefinirDureeSeconde(2);
            InitialiserInterface();
            EcrireCleFixe(kCleFixe);
            TServiceEssai service;
            service.Lecture = [](int, int &statut) -> QByteArray {
                statut = 500;
                return "panne";
            };
            QuandModal([](QWidget *fenetre) {
                auto *f = qobject_cast<TFormErreurServeur *>(fenetre);
                if (!f)
                    return false;
                fprintf(stderr, "%s\n", f->windowTitle().toUtf8().constData());
                RepondreBoite(u"&Oui"_s);
                f->XPBitBtnAnnuler->click();
                return true;
            });
            TQELMoteurWebService m;
            LireUnEnregistrement(m, service);
        },
        ::testing::ExitedWithCode(1), "Problème de connexion \\(1\\)\n");

    EXPECT_EXIT(
        {
            InitialiserInterface();
            EcrireCleFixe(kCleFixe);
            TServiceEssai service;
            service.Lecture = [](int, int &statut) -> QByteArray {
                statut = 500;
                return "ERREUR CACHE du service";
            };
            QuandModal([](QWidget *fenetre) {
                auto *boite = qobject_cast<QMessageBox *>(fenetre);
                if (!boite)
                    return false;
                const QList<QAbstractButton *> boutons = boite->buttons();
                fprintf(stderr, "%s|", boite->text().toUtf8().constData());
                for (QAbstractButton *b : boutons)
                    fprintf(stderr, "%s %d|", b->text().toUtf8().constData(), b->width());
                fprintf(stderr, "\n");
                boutons.first()->click();
                return true;
            });
            TQELMoteurWebService m;
            LireUnEnregistrement(m, service);
        },
        ::testing::ExitedWithCode(1), "ERREUR CACHE du service\\|Fermer l'application 120\\|\n");
}

} // namespace
