// Wait and progress windows: the treatment behind the wait window, the counted progress window, the
// worker-thread wait and the progress bar.
#include "dal/Attente.h"
#include "base/Demarrage.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "base/QelGestionFichier.h"
#include "ui/Interface.h"
#include "ui/buttons/ActivityIndicator.h"
#include "ui/buttons/QELProgressBar.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/wait/AttenteCommun.h"
#include "ui/wait/FeuilleProgression.h"
#include "ui/wait/FormAttente.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// One call of the message hook. Keeping the calls lets a test check how many boxes a treatment
// would have shown, and their text and type, once it has ended.
struct TMessage
{
    QString Texte;
    TMsgDlgType Type;
};

// Records the windows of a class shown while it lives.
template<class F>
class TTemoinAffichage : public QObject
{
public:
    // The filter sits on the application object, so it sees the events of windows that the tested
    // code creates itself and to which the test has no pointer beforehand.
    TTemoinAffichage() { qApp->installEventFilter(this); }
    ~TTemoinAffichage() override { qApp->removeEventFilter(this); }
    QList<F *> Fenetres;
    // Runs inside the delivery of the show event, before the window has handled it. A callback
    // that wants to look at the visible window must therefore put its work off, as
    // ProcedureLongueMontreLaFenetreJusquaSaFin does.
    std::function<void(F *)> SurAffichage;

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override
    {
        // A window that is hidden and shown again is kept once. The pointers are not removed when
        // a window is destroyed, so after the tested call has returned the tests read the size of
        // the list and leave its elements alone.
        if (Event->type() == QEvent::Show)
            if (auto *fenetre = qobject_cast<F *>(Objet); fenetre && !Fenetres.contains(fenetre)) {
                Fenetres << fenetre;
                if (SurAffichage)
                    SurAffichage(fenetre);
            }
        // False lets the event go on to its target; true would swallow the show event and change
        // the behaviour under test.
        return false;
    }
};

class AttenteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitialiserInterface();
        // The message box is replaced by a recorder, so that no modal box waits for a click.
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType Type) {
            Messages << TMessage{Texte, Type};
        });
    }
    void TearDown() override
    {
        // The recorder holds the address of this fixture, which GoogleTest destroys after the
        // test, so it must not stay installed. The display delay is static as well and would
        // otherwise carry over into the next test.
        Hooks::DefinirMessageOK({});
        TAttente::DefinirAfficheur({});
        TFormAttenteSansProgression::DefinirDelaiAffichage(TFormAttenteSansProgression::DelaiAffichageDefaut);
    }

    QList<TMessage> Messages;
};

// ---- The wait window over a treatment on the main thread ----

TEST_F(AttenteTest, FenetreMontreLeComposantPendantLeTraitement)
{
    struct TCas
    {
        int ValeurMax;
        bool BoutonAnnuler;
    };
    // The first case has no steps and no cancel button, the second has both, so each optional part
    // of the window is checked absent and present.
    for (const TCas cas : {TCas{0, false}, TCas{5, true}}) {
        SCOPED_TRACE(cas.ValeurMax);
        TAttente attente;
        attente.SetValeurMax(cas.ValeurMax);
        attente.SetAfficherBoutonAnnuler(cas.BoutonAnnuler);
        bool traite = false;
        attente.SurTraitement = [&](TAttente *Sender) {
            traite = true;
            // An ASSERT inside this lambda leaves the lambda only: the treatment ends early and
            // the test goes on after Executer(). The checks also count for nothing if the handler
            // is not called, which is why "traite" is tested afterwards.
            ASSERT_EQ(Sender, &attente);
            auto *fenetre = dynamic_cast<TFormAttente *>(attente.Fenetre());
            ASSERT_NE(fenetre, nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), fenetre);
            EXPECT_TRUE(fenetre->TraitementEnCours());
            EXPECT_EQ(fenetre->windowTitle(), u"Patientez"_s);
            EXPECT_EQ(fenetre->LabelAttente->text(), u"Traitement en cours..."_s);
            EXPECT_EQ(fenetre->QelProgressBar->isVisible(), cas.ValeurMax > 0);
            EXPECT_EQ(fenetre->PanelBoutonAnnuler->isVisible(), cas.BoutonAnnuler);
            // Setters reach the open window at once.
            Sender->SetTitre(u"Copie"_s);
            Sender->SetTexte(u"Copie de la grille..."_s);
            Sender->Avancer();
            Sender->Avancer();
            EXPECT_EQ(fenetre->windowTitle(), u"Copie"_s);
            EXPECT_EQ(fenetre->LabelAttente->text(), u"Copie de la grille..."_s);
            // Two advances move the bar to 2 when the maximum is 5. With a maximum of 0 the bar is
            // hidden and stays at 0 in spite of the same two calls.
            EXPECT_EQ(fenetre->QelProgressBar->Position(), cas.ValeurMax > 0 ? 2 : 0);
            Sender->SetAfficherBoutonAnnuler(!cas.BoutonAnnuler);
            EXPECT_EQ(fenetre->PanelBoutonAnnuler->isVisible(), !cas.BoutonAnnuler);
            // The user cannot close the window under a running treatment.
            EXPECT_FALSE(fenetre->close());
        };
        attente.Executer();
        EXPECT_TRUE(traite);
        // Executer() returns only after the treatment, and by then the component has let go of its
        // window, so Fenetre() is valid only from inside the handler.
        EXPECT_EQ(attente.Fenetre(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(Messages.isEmpty());
}

// Counts the paintings of the widgets of a name.
class TTemoinPeinture : public QObject
{
public:
    explicit TTemoinPeinture(const QString &Nom)
        : FNom(Nom)
    {
        qApp->installEventFilter(this);
    }
    ~TTemoinPeinture() override { qApp->removeEventFilter(this); }
    int Peintures = 0;

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override
    {
        // Widgets are matched by object name because they belong to windows that do not exist yet
        // when the witness is built. The count goes up when the paint event is about to reach the
        // widget.
        if (Event->type() == QEvent::Paint && Objet->objectName() == FNom)
            ++Peintures;
        return false;
    }

private:
    QString FNom;
};

// A treatment on the main thread holds the event loop: it starts only once its window has painted
// its message, else the window stays blank, showing what lay beneath, until the end.
TEST_F(AttenteTest, LeTraitementCommenceApresLaPeintureDuMessage)
{
    {
        TTemoinPeinture temoin(u"LabelAttente"_s);
        TAttente attente;
        attente.SetValeurMax(3);
        // -1 means that the handler has not run, so the final check fails both for a treatment
        // that is not called and for one called before the first painting (0).
        int peinturesAuDebut = -1;
        attente.SurTraitement = [&](TAttente *) { peinturesAuDebut = temoin.Peintures; };
        attente.Executer();
        EXPECT_GT(peinturesAuDebut, 0);
    }
    {
        TTemoinPeinture temoin(u"LabelInfos"_s);
        TFeuilleProgression progression;
        progression.SetValeurMaxi(2);
        progression.SetTexte(u"Import"_s);
        int peinturesAuDebut = -1;
        progression.SurIncrementationValeur = [&](TFeuilleProgression *) {
            // Only the first step keeps the count. Paintings made during later steps would hide a
            // treatment that started in front of a blank window.
            if (peinturesAuDebut < 0)
                peinturesAuDebut = temoin.Peintures;
        };
        progression.Executer();
        EXPECT_GT(peinturesAuDebut, 0);
    }
}

// Cancelling does not interrupt the treatment: it sets a state that the handler has to poll, and
// the handler decides when to return.
TEST_F(AttenteTest, AnnulerEstCooperatif)
{
    TAttente attente;
    attente.SetAfficherBoutonAnnuler(true);
    int tours = 0;
    bool evenement = false;
    attente.SurTraitement = [&](TAttente *Sender) {
        auto *fenetre = static_cast<TFormAttente *>(Sender->Fenetre());
        // The user presses Escape (the cancel button's key) while the treatment keeps the window alive.
        QCoreApplication::postEvent(fenetre, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        // The posted key is delivered only when events are processed, so each turn calls
        // Rafraichir() before asking again. The limit of 1000 turns makes a lost key fail the test
        // instead of hanging it.
        while (!Sender->ValeurBoutonAnnuler() && tours < 1000) {
            ++tours;
            Sender->Rafraichir();
        }
        // A timeout of 0 reads the state of the event without waiting, so this tells whether the
        // cancellation had already signalled it.
        evenement = Sender->Fenetre()->EventAnnuler().Attendre(0);
        EXPECT_TRUE(fenetre->TraitementAnnuler());
        // Once cancelled, the window no longer counts the treatment as running, although the
        // handler has not returned yet.
        EXPECT_FALSE(fenetre->TraitementEnCours());
    };
    attente.Executer();
    EXPECT_LT(tours, 1000);
    EXPECT_TRUE(evenement);
    // Without a window there is nothing to cancel.
    EXPECT_FALSE(attente.ValeurBoutonAnnuler());
}

// An ordinary exception gives one error box and then reaches the caller as EAbort, so that outer
// code stops without reporting it again. A treatment that throws EAbort itself gives no box, and
// the caller gets EAbort too.
TEST_F(AttenteTest, ErreurDuTraitementMontreeUneFoisPuisAbandon)
{
    struct TCas
    {
        bool Silencieuse;
        int Messages;
    };
    for (const TCas cas : {TCas{false, 1}, TCas{true, 0}}) {
        SCOPED_TRACE(cas.Silencieuse);
        // Both cases share one fixture, so the message of the first must be dropped before the
        // second expects none.
        Messages.clear();
        int appels = 0;
        TAttente attente(u"Calcul"_s, [&] {
            ++appels;
            if (cas.Silencieuse)
                throw EAbort(u"Opération annulée"_s);
            throw Exception(u"Échec du calcul"_s);
        });
        EXPECT_THROW(attente.Executer(), EAbort);
        EXPECT_EQ(appels, 1);
        // Must be an ASSERT: reading element 0 below is valid only if the size matches.
        ASSERT_EQ(Messages.size(), cas.Messages);
        if (cas.Messages) {
            EXPECT_EQ(Messages.at(0).Texte, u"Échec du calcul"_s);
            EXPECT_EQ(Messages.at(0).Type, mtError);
        }
        EXPECT_EQ(attente.Fenetre(), nullptr);
    }
}

TEST_F(AttenteTest, TraitementQuiSeRelanceLuiMeme)
{
    TAttente attente;
    attente.SetName(u"AttenteCopie"_s);
    QString erreur;
    attente.SurTraitement = [&](TAttente *Sender) {
        // The inner call is refused with an exception that names the component. It is caught here
        // because, if it left the handler, the outer Executer() would turn it into an error box
        // and EAbort.
        try {
            Sender->Executer();
        } catch (const Exception &e) {
            erreur = e.Message();
        }
    };
    attente.Executer();
    EXPECT_EQ(erreur, u"TAttente.Executer() : AttenteCopie s'appelle lui-même"_s);
    // Once over, the component runs again.
    erreur.clear();
    attente.SurTraitement = [](TAttente *) {};
    EXPECT_NO_THROW(attente.Executer());
}

TEST_F(AttenteTest, SansFenetreHorsDuThreadPrincipalOuSansInterface)
{
    // Off the main thread: the handler runs directly, without sender and without window.
    TAttente attente;
    std::atomic<bool> appele = false;
    std::atomic<bool> expediteurNul = false;
    attente.SurTraitement = [&](TAttente *Sender) {
        appele = true;
        expediteurNul = Sender == nullptr && attente.Fenetre() == nullptr;
    };
    std::unique_ptr<QThread> thread(QThread::create([&] { attente.Executer(); }));
    thread->start();
    // This blocks the main thread without running its event loop, so the test can end only if a
    // treatment started on another thread asks nothing of the main one.
    thread->wait();
    EXPECT_TRUE(appele);
    EXPECT_TRUE(expediteurNul);

    // Without the interface the treatment runs at once and its error reaches the caller as it is.
    TAttente::DefinirAfficheur({});
    // The caller gets EConvertError itself, not the EAbort that follows an error box when the
    // interface is installed.
    TAttente sansInterface(u"x"_s, [] { throw EConvertError(u"mauvais nombre"_s); });
    EXPECT_THROW(sansInterface.Executer(), EConvertError);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(AttenteTest, FenetreSansComposantRefusee)
{
    try {
        TFormAttente fenetre(nullptr);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(),
            u"TFormAttente.FormCreate() : Le propriétaire de la classe doit être un composant TAttente"_s);
    }
}

TEST_F(AttenteTest, PanneauxALaCouleurDuTheme)
{
    // Without "/COULEUR" the panel keeps the window's background.
    EXPECT_FALSE(TPanneauTheme().autoFillBackground());
    // The value has red in its low byte: 255 is 0x0000FF and gives pure red, where Qt's own RGB
    // order would read it as blue. The panel to check is built after the three calls, once the
    // parameter has been taken in.
    QELParametre::Initialiser({u"/COULEUR=255"_s});
    TQelGestionFichier::Initialiser(QCoreApplication::arguments());
    InitialiserDemarrage();
    TPanneauTheme panneau;
    EXPECT_TRUE(panneau.autoFillBackground());
    EXPECT_EQ(panneau.palette().color(QPalette::Window), QColor(Qt::red));
}

// ---- The counted progress window ----

TEST_F(AttenteTest, ProgressionCompteLesEtapes)
{
    TTemoinAffichage<TFormProgression> temoin;
    TFeuilleProgression progression;
    QList<int> valeurs;
    progression.SurIncrementationValeur = [&](TFeuilleProgression *Sender) {
        valeurs << Sender->Valeur();
        // The form exists only while Executer() runs, and its bar already shows the new value when
        // the handler is called.
        ASSERT_NE(Sender->Form(), nullptr);
        EXPECT_EQ(Sender->Form()->QelProgressBar->Position(), Sender->Valeur());
    };

    // No steps, no window.
    progression.Executer();
    EXPECT_TRUE(valeurs.isEmpty());
    EXPECT_TRUE(temoin.Fenetres.isEmpty());

    progression.SetValeurMaxi(4);
    progression.SetTexte(u"Import"_s);
    progression.Executer();
    // The handler is called after the increment, so the values run from 1 up to and including the
    // maximum; 0 is not reported.
    EXPECT_EQ(valeurs, (QList<int>{1, 2, 3, 4}));
    ASSERT_EQ(temoin.Fenetres.size(), 1);
    EXPECT_EQ(progression.Form(), nullptr);
}

// All three ways of stopping let Executer() return normally. Unlike TAttente, this component shows
// the error of a step in one box and throws nothing to its caller.
TEST_F(AttenteTest, ProgressionArreteeParAnnulerErreurOuDepassement)
{
    struct TCas
    {
        const char *Nom;
        std::function<void(TFeuilleProgression *)> Etape;
        // The last value the handler received. Cancelling at 2 means that step 3 does not come,
        // and an error at 3 ends the run there.
        int Derniere;
        int Messages;
    };
    const QList<TCas> cas = {
        {"annuler",
         [](TFeuilleProgression *S) {
             if (S->Valeur() == 2)
                 S->Form()->BitBtnAnnuler->click();
         },
         2, 0},
        {"erreur",
         [](TFeuilleProgression *S) {
             if (S->Valeur() == 3)
                 throw Exception(u"Ligne 3 illisible"_s);
         },
         3, 1},
        // A handler that jumps past the end stops at the end instead of running on.
        {"depassement", [](TFeuilleProgression *S) { S->SetValeur(S->Valeur() + 7); }, 1, 0},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        Messages.clear();
        TFeuilleProgression progression;
        progression.SetValeurMaxi(5);
        progression.SetBoutonAnnuler(true);
        int derniere = 0;
        progression.SurIncrementationValeur = [&](TFeuilleProgression *Sender) {
            // Read before the step acts, since the step may throw or change the value.
            derniere = Sender->Valeur();
            c.Etape(Sender);
        };
        progression.Executer();
        EXPECT_EQ(derniere, c.Derniere);
        ASSERT_EQ(Messages.size(), c.Messages);
        if (c.Messages)
            EXPECT_EQ(Messages.at(0).Texte, u"Ligne 3 illisible"_s);
    }
}

// ---- The worker-thread wait ----

TEST_F(AttenteTest, ProcedureCourteSansFenetreEtBoucleDuThreadPrincipalVivante)
{
    TTemoinAffichage<TFormAttenteSansProgression> temoin;
    // The procedure ends only when a timer of the main thread has run: the main thread must keep its
    // event loop while it waits.
    TEvenementManuel feu;
    QTimer::singleShot(10, qApp, [&] { feu.Signaler(); });
    int resultat = 0;
    QThread *threadProcedure = nullptr;
    const int retour = TFormAttenteSansProgression::ExecuterAttendre(
        [&] {
            threadProcedure = QThread::currentThread();
            // 42 proves that the timer fired during the wait; -1 would mean that the main thread
            // was stuck and the 5 seconds ran out. The procedure lasts about 10 ms, which is under
            // the default display delay, so no window is expected.
            resultat = feu.Attendre(5000) ? 42 : -1;
        },
        u"Titre"_s, u"Libellé"_s);
    EXPECT_EQ(retour, 1);
    EXPECT_EQ(resultat, 42);
    EXPECT_NE(threadProcedure, QThread::currentThread());
    EXPECT_TRUE(temoin.Fenetres.isEmpty());
}

TEST_F(AttenteTest, ProcedureLongueMontreLaFenetreJusquaSaFin)
{
    // A short delay is enough because the procedure waits for "liberer", which is signalled only
    // after the window has appeared. The window is thus shown however fast the machine is.
    TFormAttenteSansProgression::DefinirDelaiAffichage(20);
    TTemoinAffichage<TFormAttenteSansProgression> temoin;
    TEvenementManuel liberer;
    bool fermeeAlaMain = true;
    temoin.SurAffichage = [&](TFormAttenteSansProgression *fenetre) {
        // Put off to the next turn of the event loop, when the show event has been fully handled.
        // Passing the window as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, fenetre, [&, fenetre] {
            EXPECT_EQ(fenetre->windowTitle(), u"Envoi au serveur"_s);
            EXPECT_EQ(fenetre->LabelLibelle->text(), u"Veuillez patienter..."_s);
            EXPECT_TRUE(fenetre->ActivityIndicator->isVisible());
            EXPECT_TRUE(fenetre->ActivityIndicator->Animate());
            // close() returns false when the window refuses. The variable starts as true, so the
            // test also fails if this callback does not run.
            fermeeAlaMain = fenetre->close();
            liberer.Signaler();
        });
    };
    std::atomic<int> resultat = 0;
    const int retour =
        TFormAttenteSansProgression::ExecuterAttendre([&] { resultat = liberer.Attendre(5000) ? 7 : -1; },
                                                      u"Envoi au serveur"_s, u"Veuillez patienter..."_s);
    EXPECT_EQ(retour, 1);
    EXPECT_EQ(resultat, 7);
    EXPECT_EQ(temoin.Fenetres.size(), 1);
    EXPECT_FALSE(fermeeAlaMain);
}

TEST_F(AttenteTest, ErreurDeLaProcedureRendueAuCaller)
{
    struct TCas
    {
        const char *Nom;
        int Delai;
        bool Fenetre;
    };
    // In the first case the event is signalled beforehand, so the procedure throws long before the
    // 3000 ms delay. In the second it throws only once the window has been shown, which covers an
    // error that arrives while the modal window is open.
    for (const TCas cas : {TCas{"sans fenetre", 3000, false}, TCas{"apres la fenetre", 0, true}}) {
        SCOPED_TRACE(cas.Nom);
        TFormAttenteSansProgression::DefinirDelaiAffichage(cas.Delai);
        TTemoinAffichage<TFormAttenteSansProgression> temoin;
        TEvenementManuel liberer;
        temoin.SurAffichage = [&](TFormAttenteSansProgression *) { liberer.Signaler(); };
        if (!cas.Fenetre)
            liberer.Signaler();
        try {
            TFormAttenteSansProgression::ExecuterAttendre(
                [&] {
                    liberer.Attendre(5000);
                    throw EConvertError(u"« 12a » n'est pas un nombre"_s);
                },
                u"t"_s, u"l"_s);
            // ADD_FAILURE() records the failure and goes on, so the checks after the catch still
            // run.
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), u"« 12a » n'est pas un nombre"_s);
        }
        EXPECT_EQ(temoin.Fenetres.size(), cas.Fenetre ? 1 : 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(AttenteTest, AttendreHorsDuThreadPrincipal)
{
    QThread *principal = QThread::currentThread();
    // Tells only that the procedure ran off the main thread, not on which other thread.
    std::atomic<bool> surAppelant = false;
    std::atomic<int> retour = 0;
    QString erreur;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        retour = TFormAttenteSansProgression::ExecuterAttendre(
            [&] { surAppelant = QThread::currentThread() != principal; }, u"t"_s, u"l"_s);
        // The exception has to be caught inside the thread function, since one that leaves a
        // QThread's run ends the program. The text is kept and checked after wait().
        try {
            TFormAttenteSansProgression::ExecuterAttendre([] { throw Exception(u"refus"_s); }, u"t"_s,
                                                          u"l"_s);
        } catch (const Exception &e) {
            erreur = e.Message();
        }
    }));
    thread->start();
    thread->wait();
    EXPECT_EQ(retour, 1);
    EXPECT_TRUE(surAppelant);
    EXPECT_EQ(erreur, u"refus"_s);
}

// One call at a time, whatever the callers' threads: procedures never overlap.
TEST_F(AttenteTest, UnAppelALaFoisDepuisTousLesThreads)
{
    std::atomic<int> actifs = 0;
    std::atomic<int> maximum = 0;
    std::atomic<int> executions = 0;
    const auto procedure = [&] {
        const int n = ++actifs;
        // Raises the maximum without a lock. When another thread changes it first,
        // compare_exchange_weak reloads "m" and the loop tests again whether "n" is still larger.
        for (int m = maximum; n > m && !maximum.compare_exchange_weak(m, n);) {
        }
        // The pause makes each procedure last long enough for an overlap to show in "actifs".
        QThread::msleep(2);
        ++executions;
        --actifs;
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < 10; ++i)
                TFormAttenteSansProgression::ExecuterAttendre(procedure, u"t"_s, u"l"_s);
        }));
        threads.back()->start();
    }
    // The main thread takes its turns too.
    for (int i = 0; i < 10; ++i)
        TFormAttenteSansProgression::ExecuterAttendre(procedure, u"t"_s, u"l"_s);
    for (auto &thread : threads)
        thread->wait();
    // Four threads with 10 calls each and 10 calls from the main thread make 50.
    EXPECT_EQ(executions, 50);
    EXPECT_EQ(maximum, 1);
}

// The main thread waiting for its turn keeps running its timers: the call that holds the lock may
// need one of them to end. A call from inside a procedure runs at once instead of waiting for
// itself.
TEST_F(AttenteTest, AttenteDuVerrouSansBlocage)
{
    TEvenementManuel dansProcedure;
    TEvenementManuel feu;
    std::atomic<bool> finiAutreThread = false;
    std::atomic<int> imbrique = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        TFormAttenteSansProgression::ExecuterAttendre(
            [&] {
                imbrique = TFormAttenteSansProgression::ExecuterAttendre([] {}, u"t"_s, u"l"_s);
                // Signalled after the nested call and from inside the outer procedure, so the main
                // thread makes its own call while this thread holds the lock.
                dansProcedure.Signaler();
                feu.Attendre(5000);
                // The event stays signalled once set, so a zero wait tells whether the timer fired
                // or the 5 seconds merely ran out.
                finiAutreThread = feu.Attendre(0);
            },
            u"t"_s, u"l"_s);
    }));
    thread->start();
    ASSERT_TRUE(dansProcedure.Attendre(5000));
    // Armed before the main thread starts waiting for the lock, it can fire only if that wait
    // processes events. The other procedure needs it to end, so a plain blocking wait would hold
    // both threads up until the timeout.
    QTimer::singleShot(20, qApp, [&] { feu.Signaler(); });
    bool ordre = false;
    // Copies the flag when the main thread's procedure starts: true means that the other procedure
    // had finished by then.
    EXPECT_EQ(TFormAttenteSansProgression::ExecuterAttendre([&] { ordre = finiAutreThread; }, u"t"_s, u"l"_s),
              1);
    thread->wait();
    EXPECT_TRUE(ordre);
    EXPECT_EQ(imbrique, 1);
}

// ---- The progress bar ----

// Records the position at each painting.
class TBarreTemoin : public TQELProgressBar
{
public:
    using TQELProgressBar::TQELProgressBar;
    QList<int> Peintures;

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        Peintures << Position();
        TQELProgressBar::paintEvent(Event);
    }
};

TEST_F(AttenteTest, BarreRepeintAChaqueBlocEtChangementDePourcentage)
{
    QWidget parent;
    auto *barre = new TBarreTemoin(&parent);
    barre->SetMax(1000);
    parent.show();
    QCoreApplication::processEvents();
    // Drops the paintings caused by showing the window. The loop below processes no events, so the
    // paintings it records are made inside SetPosition() itself.
    barre->Peintures.clear();
    for (int p = 0; p <= 1000; ++p)
        barre->SetPosition(p);
    // Expected: every multiple of 10, and every position whose rounded tenth (halves to even)
    // differs from the previous one's.
    QList<int> attendues;
    // With a maximum of 1000, a tenth of the position is the percentage. 5 gives 0.5, rounded to
    // 0, and 6 gives 0.6, rounded to 1, so the repaint comes at 6. 15 gives 1.5, rounded to 2, and
    // does repaint.
    auto pourcentage = [](int p) { return int(std::nearbyint(p / 10.0)); };
    for (int p = 0; p <= 1000; ++p)
        if (p % 10 == 0 || (p > 0 && pourcentage(p) != pourcentage(p - 1)))
            attendues << p;
    EXPECT_EQ(barre->Peintures, attendues);
    EXPECT_TRUE(barre->Peintures.contains(6));
    EXPECT_FALSE(barre->Peintures.contains(5));
}

TEST_F(AttenteTest, BarrePositionFractionEtTexte)
{
    TQELProgressBar barre;
    EXPECT_EQ(barre.size(), QSize(128, 18));
    EXPECT_EQ(barre.TexteAffiche(), u"0%"_s);
    // A new bar runs from 0 to 100, and positions outside are brought back to the nearest end: 150
    // becomes 100 and -3 becomes 0.
    barre.SetPosition(150);
    EXPECT_EQ(barre.Position(), 100);
    barre.SetPosition(-3);
    EXPECT_EQ(barre.Position(), 0);
    barre.SetPosition(37);
    barre.SetTexte(u"Lignes : "_s);
    EXPECT_EQ(barre.TexteAffiche(), u"Lignes : 37%"_s);
    barre.SetAfficherPourcentage(false);
    EXPECT_EQ(barre.TexteAffiche(), u"Lignes : "_s);

    // StepUp wraps after Max to the start (Min when positive); StepDown stops at Min.
    barre.SetMin(10);
    barre.SetMax(12);
    barre.SetPosition(12);
    barre.StepUp();
    EXPECT_EQ(barre.Position(), 10);
    barre.StepDown();
    EXPECT_EQ(barre.Position(), 10);
    barre.StepUp();
    EXPECT_EQ(barre.Position(), 11);

    struct TCas
    {
        int Min, Max, Position;
        double Fraction;
    };
    // 50 of 200 is 0.25, and 20 between 10 and 20 is 10/10 = 1. A negative Min gives 0 whatever
    // the position, and equal bounds give 0 instead of a division by zero.
    for (const TCas c :
         {TCas{0, 200, 50, 0.25}, TCas{-10, 10, 5, 0}, TCas{5, 5, 5, 0}, TCas{10, 20, 20, 1}}) {
        TQELProgressBar b;
        b.SetMax(c.Max);
        b.SetMin(c.Min);
        b.SetPosition(c.Position);
        EXPECT_DOUBLE_EQ(b.Fraction(), c.Fraction) << c.Min << " " << c.Max << " " << c.Position;
    }
}

} // namespace
