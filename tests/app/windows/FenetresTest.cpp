#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/VueDossier.h"
#include "app/windows/VueGenerale.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/theme/DataModuleTheme.h"
#include "dal/Attente.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "tests/app/BoitesEssai.h"
#include "tests/app/ErreursAfficheesEssai.h"
#include "tests/app/windows/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/menus/QELMenuSelecteur.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

TEST(SelecteurPrincipal, OverflowKeepsRoomForHomeAndOthers)
{
    const QStringList cinq{u"D1"_s, u"D2"_s, u"D3"_s, u"D4"_s, u"D5"_s};
    TDispositionSelecteur d = DisposerSelecteur(cinq, 2, 4);
    EXPECT_EQ(d.Boutons, QStringList({u"D1"_s, u"D2"_s}));
    EXPECT_TRUE(d.Autres);
    EXPECT_EQ(d.Debordement, QStringList({u"D3"_s, u"D4"_s, u"D5"_s}));
    EXPECT_EQ(d.Selection, 2);
    EXPECT_EQ(DisposerSelecteur(cinq, 3, 4).Selection, -1); // the active dossier is in the overflow
    d = DisposerSelecteur(cinq, 5, 6);
    EXPECT_EQ(d.Boutons, cinq);
    EXPECT_FALSE(d.Autres);
    EXPECT_EQ(d.Selection, 5);
}

TEST(SelecteurPrincipal, OnlyWebAddressesOpen)
{
    QList<QUrl> ouvertes;
    DefinirOuvreurWeb([&](const QUrl &U) { ouvertes << U; });
    struct
    {
        const char16_t *Adresse;
        bool Ouverte;
    } cas[] = {{u"https://aide.exemple.fr/support?d=1", true},
               {u"http://portail.exemple.fr/", true},
               {u"file:///etc/passwd", false},
               {u"javascript:alert(1)", false},
               {u"/usr/bin/xterm", false},
               {u"smb://serveur/partage", false}};
    for (const auto &c : cas)
        EXPECT_EQ(OuvrirAdresseWeb(QString::fromUtf16(c.Adresse)), c.Ouverte)
            << QString::fromUtf16(c.Adresse).toStdString();
    EXPECT_EQ(ouvertes.size(), 2);
    DefinirOuvreurWeb({});
}

namespace {

class TVueEssai : public TVueDossier
{
public:
    explicit TVueEssai(QString Code)
        : FCode(std::move(Code))
    {}
    QString CodeDossier() const override { return FCode; }
    QString Titre() const override { return FCode + u" - SARL Essai\r\nPériode en cours mars 2025"_s; }
    void ChargerGrilles() override { ++Chargements; }
    void AfficherFrameColonneTrie() override {}
    void Rafraichir() override
    {
        if (Panne)
            throw Exception(u"Base du dossier injoignable"_s);
        ++Rafraichissements;
    }
    QString PeriodeAffichee() const override { return u"202503"_s; }
    void RevenirPeriodeEnCours() override { ++Retours; }
    void Fermer() override
    {
        if (OnCliqueBoutonFermer)
            OnCliqueBoutonFermer(this);
    }
    int Chargements = 0;
    int Rafraichissements = 0;
    int Retours = 0;
    bool Panne = false;

private:
    QString FCode;
};

class TSourceEssai : public ISourceSuperviseur
{
public:
    TQELDataBase *BaseSuperviseur() override { return nullptr; }
    QList<TDossierListe> Dossiers(bool) override { return Liste; }
    bool RestaurationEnCours(const QString &Code) override { return Code == u"BLOQUE"_s; }
    QString PeriodeEnCoursDossier(const QString &Code) override
    {
        return Code == u"D1"_s ? u"202503"_s : PeriodeCourante;
    }
    void TraiterAvancementProduction(const QString &Code, const QString &Periode) override
    {
        Avancements << Code + u'/' + Periode;
    }
    void RecompterAvancement(const QString &Code, int AdresseId) override
    {
        if (Code == Refuse)
            throw Exception(u"Base du dossier %1 injoignable"_s.arg(Code));
        Recomptes << u"%1/%2"_s.arg(Code).arg(AdresseId);
    }
    QString UrlAssistance() override { return Assistance; }
    QString UrlDossier(const QString &) override { return Portail; }
    QString InfosConnexion() override { return u"COL - Anne Martin"_s; }
    QString CodeCollaborateur() override { return Collaborateur; }
    QStringList ParametresServiceCalcul() override { return {}; }
    QString DossierDeLancement() override { return Lancement; }
    TVueDossier *CreerVueDossier(const QString &Code, const QString &) override
    {
        if (Code == Refuse)
            throw Exception(u"Le dossier %1 est refusé."_s.arg(Code));
        auto *vue = new TVueEssai(Code);
        Vues << vue;
        return vue;
    }
    QStringList Avancements;
    QList<TDossierListe> Liste;
    QStringList Recomptes;
    QList<TVueEssai *> Vues;
    QString PeriodeCourante = u"202502"_s;
    QString Collaborateur = u"COL"_s;
    QString Lancement;
    QString Portail;
    QString Refuse;
    QString Assistance = u"file:///bin/sh"_s;
};

// Lets the event loop run until Fini holds, Ms milliseconds at most.
bool Attendre(const std::function<bool()> &Fini, int Ms = 2000)
{
    QElapsedTimer chrono;
    chrono.start();
    while (!Fini() && chrono.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Fini();
}

} // namespace

TEST(FormSuperviseurCabinet, DossierViewsOpenOnceCloseToThePreviousAndAllRecordProgress)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QStringList informations;
    fenetre.Information = [&](const QString &T) { informations << T; };
    EXPECT_EQ(fenetre.Titre(), u"QEL Paie"_s);

    fenetre.OuvrirDossier(u"D1"_s);
    fenetre.OuvrirDossier(u"D2"_s);
    fenetre.OuvrirDossier(u"D1"_s); // already open: its page again, refreshed
    ASSERT_EQ(source.Vues.size(), 2);
    EXPECT_EQ(fenetre.PageControlVues()->currentIndex(), 1);
    EXPECT_EQ(source.Vues[0]->Chargements, 1);
    EXPECT_EQ(source.Vues[0]->Rafraichissements, 1);
    EXPECT_EQ(fenetre.Titre(), u"D1 - SARL Essai\r\nPériode en cours mars 2025"_s);

    fenetre.OuvrirDossier(u"BLOQUE"_s);
    EXPECT_EQ(informations,
              QStringList{u"Ouverture du dossier impossible, une restauration est en cours !"_s});
    EXPECT_EQ(fenetre.DossiersOuverts(), QStringList({u"D1"_s, u"D2"_s}));
    source.Lancement = u"D7"_s; // the launch parameter's dossier opens with the window
    TFormSuperviseurCabinet lancee(source);
    QCoreApplication::processEvents();
    EXPECT_EQ(lancee.DossiersOuverts(), QStringList{u"D7"_s});
    source.Lancement = u"BLOQUE"_s; // unless it is being restored
    TFormSuperviseurCabinet bloquee(source);
    bloquee.Information = [&](const QString &T) { informations << T; };
    QCoreApplication::processEvents();
    EXPECT_TRUE(bloquee.DossiersOuverts().isEmpty());
    EXPECT_EQ(informations.size(), 2);

    fenetre.DemandeAssistance(); // not a web address: nothing opens

    for (int i = 3; i <= 6; ++i)
        fenetre.OuvrirDossier(u"D%1"_s.arg(i));
    source.Vues.last()->Fermer(); // the last page closes: the one before it shows
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fenetre.PageControlVues()->tabText(fenetre.PageControlVues()->currentIndex()), u"D5"_s);

    // Closing records the progress of every open dossier, whatever the selector shows.
    fenetre.Fermeture();
    EXPECT_EQ(source.Avancements,
              QStringList({u"D1/202503"_s, u"D2/202502"_s, u"D3/202502"_s, u"D4/202502"_s, u"D5/202502"_s}));
}

// A dossier the component refuses at launch, a failing refresh (the timer's and F5), a failing settings
// command: each shows its error once and the window goes on. A timer tick that comes while the error
// is on screen adds no second message.
// A dossier's first opening, which reads its bases and fills its grids, runs in the wait window with its
// progress; showing an open dossier again needs none.
TEST(FormSuperviseurCabinet, AFirstOpeningShowsTheWaitWindow)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QStringList attentes;
    int position = -1, maximum = -1, chargementsPendant = -1;
    TAttente::DefinirAfficheur([&](TAttente &A) {
        attentes << A.Texte();
        A.Traiter();
        position = A.Position();
        maximum = A.ValeurMax();
        chargementsPendant = source.Vues.isEmpty() ? 0 : source.Vues.first()->Chargements;
    });
    const auto fin = qScopeGuard([] { TAttente::DefinirAfficheur({}); });
    fenetre.OuvrirDossier(u"D1"_s);
    fenetre.OuvrirDossier(u"D1"_s);
    EXPECT_EQ(attentes, QStringList{u"Ouverture du dossier D1..."_s});
    EXPECT_EQ(chargementsPendant, 1);
    EXPECT_EQ(position, maximum);
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(fenetre.DossiersOuverts(), QStringList{u"D1"_s});
}

TEST(FormSuperviseurCabinet, FailuresAreShownAndTheWindowGoesOn)
{
    TErreursAffichees erreurs;
    TSourceEssai source;
    source.Lancement = source.Refuse = u"D9"_s;
    TFormSuperviseurCabinet fenetre(source);
    QCoreApplication::processEvents();
    EXPECT_EQ(erreurs.Messages, QStringList{u"Le dossier D9 est refusé."_s});
    EXPECT_TRUE(fenetre.DossiersOuverts().isEmpty());

    fenetre.OuvrirDossier(u"D1"_s);
    ASSERT_EQ(source.Vues.size(), 1);
    TVueEssai &vue = *source.Vues.first();
    vue.Panne = true;
    fenetre.SurCommandeMenu = [](const QString &) { throw Exception(u"Base du cabinet injoignable"_s); };
    fenetre.Action(u"ActionRafraichir"_s)->trigger();
    fenetre.findChild<QMenu *>(u"PopupMenuParam"_s)->actions().first()->trigger();
    EXPECT_EQ(erreurs.Messages.mid(1),
              (QStringList{u"Base du dossier injoignable"_s, u"Base du cabinet injoignable"_s}));

    auto *minuteur = fenetre.findChild<QTimer *>(u"TimerRafraichir"_s);
    ASSERT_NE(minuteur, nullptr);
    erreurs.Messages.clear();
    int affichees = 0, imbriquees = 0;
    erreurs.Pendant = [&] {
        // The message stays on screen for a few ticks, as a message box waiting for its click would.
        if (++affichees > 1)
            ++imbriquees;
        Attendre([] { return false; }, 50);
        --affichees;
    };
    minuteur->setInterval(1);
    EXPECT_TRUE(Attendre([&] { return erreurs.Messages.size() >= 2; }));
    EXPECT_EQ(imbriquees, 0);
    erreurs.Pendant = nullptr;
    vue.Panne = false;
    EXPECT_TRUE(Attendre([&] { return vue.Rafraichissements >= 2; }));
    minuteur->stop();
    EXPECT_EQ(erreurs.Messages, QStringList(erreurs.Messages.size(), u"Base du dossier injoignable"_s));
}

// "Quitter" (Alt+F4) ends the session as the ribbon's button does: the window closes, the open
// dossiers' progress recorded.
TEST(FormSuperviseurCabinet, QuitterClosesTheWindow)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    fenetre.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fenetre.isVisible());
    fenetre.Action(u"ActionQuitter"_s)->trigger();
    EXPECT_FALSE(fenetre.isVisible());
}

// A window the program opened beside the main one (a payslip preview) is not left alone on the screen
// when the main window closes: the user is asked; No keeps both, Yes closes both.
TEST(FormSuperviseurCabinet, ClosingWithAPreviewOpenAsksAndClosesItToo)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QStringList questions;
    int reponse = mrNo;
    fenetre.QuestionFermeture = [&](const QString &Texte) {
        questions << Texte;
        return reponse;
    };
    QWidget apercu;
    apercu.setWindowTitle(u"Aperçu des bulletins"_s);
    fenetre.show();
    apercu.show();
    QCoreApplication::processEvents();
    fenetre.close();
    EXPECT_EQ(questions, QStringList{u"Des fenêtres du programme sont encore ouvertes :\r\n- Aperçu des "
                                     "bulletins\r\nVoulez-vous les fermer et quitter ?"_s});
    EXPECT_TRUE(fenetre.isVisible());
    EXPECT_TRUE(apercu.isVisible());
    reponse = mrYes;
    fenetre.close();
    EXPECT_FALSE(fenetre.isVisible());
    EXPECT_FALSE(apercu.isVisible());
    // Alone on the screen, the window closes without a question.
    questions.clear();
    fenetre.show();
    fenetre.close();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(fenetre.isVisible());
}

// "Tous les dossiers" chosen by one collaborator comes back in his next session, not in another's
// session on the same workstation account.
TEST(FormSuperviseurCabinet, TheDossierFilterIsKeptForEachCollaborator)
{
    const auto session = [](const QString &Collaborateur, int Choix) {
        TSourceEssai source;
        source.Collaborateur = Collaborateur;
        TFormSuperviseurCabinet fenetre(source);
        fenetre.show();
        QCoreApplication::processEvents();
        QComboBox *dossiers = fenetre.VueGenerale()->ComboDossiers();
        const int montre = dossiers->currentIndex();
        if (Choix >= 0)
            dossiers->setCurrentIndex(Choix);
        fenetre.Action(u"ActionQuitter"_s)->trigger();
        return montre;
    };
    session(u"ALICE"_s, 1);
    EXPECT_EQ(session(u"BRUNO"_s, -1), 0) << "another collaborator opens on his portfolio";
    EXPECT_EQ(session(u"ALICE"_s, -1), 1);
    session(u"BRUNO"_s, 0);
    EXPECT_EQ(session(u"ALICE"_s, 0), 1);
    EXPECT_EQ(session(u"ALICE"_s, -1), 0);
}

// The refresh timer's ticks that come while a treatment runs behind the wait window (which keeps the
// main thread's timers running) leave the dossier alone: the treatment's transaction holds its base.
TEST(FormSuperviseurCabinet, TheRefreshWaitsForTheTreatmentBehindTheWaitWindow)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QCoreApplication::processEvents();
    fenetre.OuvrirDossier(u"D1"_s);
    ASSERT_EQ(source.Vues.size(), 1);
    TVueEssai &vue = *source.Vues.first();
    auto *minuteur = fenetre.findChild<QTimer *>(u"TimerRafraichir"_s);
    ASSERT_NE(minuteur, nullptr);
    // A timer of no interval ticks at each turn of the event loop.
    minuteur->setInterval(0);
    const auto tours = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    // The wait window's way: the main thread turns its event loop while the procedure runs.
    Hooks::DefinirExecuterAttente(
        [&](const std::function<void()> &Procedure, const QString &, const QString &) {
            tours();
            Procedure();
        });
    const auto retablir = qScopeGuard([] { Hooks::DefinirExecuterAttente({}); });
    const int avant = vue.Rafraichissements;
    int pendant = -1;
    Hooks::ExecuterAttente([&] { pendant = vue.Rafraichissements; }, u"Validation"_s, u"En cours"_s);
    EXPECT_EQ(pendant, avant);
    tours();
    EXPECT_GT(vue.Rafraichissements, avant);
    minuteur->stop();
}

// F5 on the first screen counts every listed dossier again from its payroll base before the grid
// reloads (a dossier that cannot be counted is said, the others are counted all the same); the timer's
// refresh and F5 on a dashboard do not count the others.
TEST(FormSuperviseurCabinet, F5OnTheFirstScreenCountsEveryListedDossierAgain)
{
    TErreursAffichees erreurs;
    TSourceEssai source;
    TDossierListe d1, d2, d3;
    d1.Code = u"D1"_s;
    d1.AdresseId = 11;
    d2.Code = u"D2"_s;
    d2.AdresseId = 12;
    d3.Code = u"D3"_s;
    d3.AdresseId = 13;
    source.Liste = {d1, d2, d3};
    source.Refuse = u"D2"_s;
    TFormSuperviseurCabinet fenetre(source);
    auto *minuteur = fenetre.findChild<QTimer *>(u"TimerRafraichir"_s);
    ASSERT_NE(minuteur, nullptr);
    minuteur->stop();

    fenetre.Action(u"ActionRafraichir"_s)->trigger();
    EXPECT_EQ(source.Recomptes, QStringList({u"D1/11"_s, u"D3/13"_s}));
    ASSERT_EQ(erreurs.Messages.size(), 1);
    EXPECT_TRUE(erreurs.Messages.first().contains(u"D2 : Base du dossier D2 injoignable"_s));

    source.Recomptes.clear();
    minuteur->setInterval(1);
    minuteur->start();
    Attendre([] { return false; }, 50);
    minuteur->stop();
    fenetre.OuvrirDossier(u"D1"_s);
    fenetre.Action(u"ActionRafraichir"_s)->trigger();
    EXPECT_TRUE(source.Recomptes.isEmpty());
    EXPECT_EQ(source.Vues.first()->Rafraichissements, 1);
}

// A dossier whose data a restore replaced: counted again, the first screen reloaded and its open
// dashboard back at its current period with the window's title, without F5; a dossier not open is only
// counted, and a count that fails is said once the views are reloaded.
TEST(FormSuperviseurCabinet, ADossierReplacedUnderItsViewsShowsItsNewData)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    fenetre.OuvrirDossier(u"D1"_s);
    fenetre.OuvrirDossier(u"D2"_s);
    TVueEssai *d1 = source.Vues.at(0);
    const int rafraichissements = d1->Rafraichissements;

    fenetre.MontrerDossierRemplace(u"D1"_s, 11);
    EXPECT_EQ(source.Recomptes, QStringList{u"D1/11"_s});
    EXPECT_EQ(d1->Retours, 1);
    EXPECT_EQ(d1->Rafraichissements, rafraichissements + 1);
    EXPECT_EQ(source.Vues.at(1)->Retours, 0);

    fenetre.MontrerDossierRemplace(u"D5"_s, 15);
    EXPECT_EQ(source.Recomptes, QStringList({u"D1/11"_s, u"D5/15"_s}));
    source.Refuse = u"D2"_s;
    EXPECT_THROW(fenetre.MontrerDossierRemplace(u"D2"_s, 12), Exception);
    EXPECT_EQ(source.Vues.at(1)->Retours, 1);
}

// The selector at the foot of the side panel reaches the user menu (zoom and light/dark theme), the
// online help, the support request and the about box; a help not installed and a support service
// missing are said in French, not kept silent.
TEST(FormSuperviseurCabinet, TheHelpSelectorReachesHelpSupportAndAbout)
{
    TSourceEssai source;
    source.Assistance.clear();
    TFormSuperviseurCabinet fenetre(source);
    QStringList informations;
    fenetre.Information = [&](const QString &T) { informations << T; };
    int apropos = 0;
    fenetre.SurAPropos = [&] { ++apropos; };
    QList<QUrl> ouvertes;
    DefinirOuvreurWeb([&](const QUrl &U) { ouvertes << U; });

    TQELMenuSelecteur *aide = fenetre.SelecteurAide();
    ASSERT_NE(aide, nullptr);
    ASSERT_EQ(aide->Count(), 4);
    QStringList bulles;
    for (int i = 0; i < aide->Count(); ++i)
        bulles << aide->Items(i).Action->toolTip();
    EXPECT_EQ(bulles, (QStringList{u"Zoom et thème (clair ou sombre) de l'affichage"_s, u"Aide en ligne"_s,
                                   u"Demande d'assistance par mail"_s, u"À propos de"_s}));

    // The user menu offers the theme switch: its line switches to the dark theme and back.
    TDataModuleTheme *theme = DataModuleTheme();
    const bool sombre = theme->EstThemeSombre();
    fenetre.show();
    aide->Items(0).Action->trigger();
    ASSERT_NE(fenetre.MenuUtilisateur(), nullptr);
    TFormQELMenuPopUpUtilisateur *menu = fenetre.MenuUtilisateur()->FormQELMenuPopUp();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    auto *ligneTheme = menu->findChild<QLabel *>(u"LabelTheme"_s);
    ASSERT_NE(ligneTheme, nullptr);
    EXPECT_EQ(ligneTheme->text(), sombre ? u"Thème clair"_s : u"Thème sombre"_s);
    menu->LabelThemeClick();
    EXPECT_EQ(theme->EstThemeSombre(), !sombre);
    theme->AppliquerTheme(theme->AppStyleEnCours(), sombre, true);
    fenetre.hide();

    aide->Items(1).Action->trigger();
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations.last().contains(u"« QELAide.cor »"_s)) << informations.last().toStdString();
    EXPECT_TRUE(informations.last().contains(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u"/Aide/DSN"_s)));
    aide->Items(2).Action->trigger();
    EXPECT_EQ(informations.last(), u"La commande « Demande d'assistance » n'est pas encore disponible."_s);
    aide->Items(3).Action->trigger();
    EXPECT_EQ(apropos, 1);

    source.Assistance = u"https://support.exemple.fr/demande"_s;
    aide->Items(2).Action->trigger();
    EXPECT_EQ(ouvertes, QList<QUrl>{QUrl(u"https://support.exemple.fr/demande"_s)});
    EXPECT_EQ(informations.size(), 2);
    DefinirOuvreurWeb({});
}

// Each command of the ribbon's menus runs once, a submenu's ("Modèles QEL...") too.
TEST(FormSuperviseurCabinet, EachMenuCommandRunsOnce)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QStringList commandes;
    fenetre.SurCommandeMenu = [&](const QString &Commande) { commandes << Commande; };
    for (const QString &texte :
         {u"Modèles QEL..."_s, u"Plan de classement GED..."_s, u"Restauration dossier"_s}) {
        QAction *action = nullptr;
        for (QMenu *menu : fenetre.findChildren<QMenu *>())
            for (QAction *a : menu->actions())
                if (a->text() == texte)
                    action = a;
        ASSERT_NE(action, nullptr) << texte.toStdString();
        commandes.clear();
        action->trigger();
        EXPECT_EQ(commandes, QStringList{texte});
    }
}

// The browser's opener that fails (it ends with a non-zero code, or cannot be run) says so; one that
// succeeds says nothing.
TEST(SelecteurPrincipal, ABrowserThatFailsIsReported)
{
    struct
    {
        const char *Programme;
        bool Echec;
    } cas[] = {{"/bin/true", false}, {"/bin/false", true}, {"/nulle/part/xdg-open", true}};
    for (const auto &c : cas) {
        QStringList echecs;
        OuvrirAvecProgramme(QString::fromLatin1(c.Programme), QUrl(u"https://portail.exemple.fr/?s=secret"_s),
                            [&](const QString &T) { echecs << T; });
        // Success says nothing: wait for the process to be gone.
        Attendre([&] { return !echecs.isEmpty(); }, c.Echec ? 5000 : 300);
        ASSERT_EQ(echecs.size(), c.Echec ? 1 : 0) << c.Programme;
        if (c.Echec) {
            EXPECT_TRUE(echecs.first().startsWith(u"La page demandée n'a pas pu s'ouvrir"_s))
                << echecs.first().toStdString();
            EXPECT_FALSE(echecs.first().contains(u"secret"_s));
        }
    }
}

namespace {

// A dossier base on SQLite with establishments of two dossiers.
class IdentiteEtablissements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chemin = QDir(TestSupport::ProcessFolder()).filePath(u"identite.db"_s);
        QFile::remove(chemin);
        base.SetDatabaseName(chemin);
        moteur.SetSource(chemin);
        base.SetMoteur(&moteur);
        base.Open();
        moteur.Connexion().Executer(
            u"create table ETABLISSEMENT (ETAB_ID integer primary key, ADR_ID integer, ETAB_LIBELLE text, "
            u"ETAB_CODE_POSTAL text, ETAB_VILLE text, ETAB_TEL1 text, ETAB_TEL2 text, ETAB_FAX text, "
            u"ETAB_EMAIL text, "
            u"ETAB_PAYS text, ETAB_NUM_LIB_VOIE text, ETAB_TITRE text, ETAB_SIREN text, ETAB_NIC text, "
            u"ETAB_B_ENTREPRISE integer default 0)"_s);
        moteur.Connexion().Executer(
            u"insert into ETABLISSEMENT values (1, 7, 'Ancien', '75001', 'Paris', '', '', '', "
            u"'', 'France', '1 rue A', 'SARL', '123456789', '00011', 1), (2, 8, 'Autre', '', '', "
            u"'', '', '', '', '', '', '', '', '', 0)"_s);
    }
    QString Lire(const QString &Sql)
    {
        TQELQuery q;
        q.SetDataBase(&base);
        q.SetSQL(Sql);
        q.Open();
        return q.Fields(0)->AsString();
    }
    QString chemin;
    TQELDataBase base;
    TQELMoteurSQLite moteur;
};

} // namespace

TEST_F(IdentiteEtablissements, WrittenOnlyWhenAValueChangedWithBoundValues)
{
    TDossierComplet d{7,  u"Ancien"_s, u"SARL"_s, u"75001"_s,  u"Paris"_s,   {},
                      {}, {},          {},        u"France"_s, u"1 rue A"_s, u"12345678900011"_s};
    EXPECT_FALSE(MettreAJourIdentiteEtablissements(base, d));

    d.Nom = u"L'Atelier \"Nord\"'); DELETE FROM ETABLISSEMENT; --"_s;
    d.Siret = u"98765432100022"_s;
    EXPECT_TRUE(MettreAJourIdentiteEtablissements(base, d));
    EXPECT_EQ(Lire(u"select ETAB_LIBELLE from ETABLISSEMENT where ETAB_ID = 1"_s), d.Nom);
    EXPECT_EQ(Lire(u"select ETAB_SIREN || '/' || ETAB_NIC from ETABLISSEMENT where ETAB_ID = 1"_s),
              u"987654321/00022"_s);
    EXPECT_EQ(Lire(u"select ETAB_LIBELLE from ETABLISSEMENT where ETAB_ID = 2"_s),
              u"Autre"_s); // another dossier
    EXPECT_FALSE(MettreAJourIdentiteEtablissements(base, d));
}

// A dossier of two establishments, both carrying the dossier's address id (as a base restored or
// seeded before may leave them): the dossier's identity goes onto the head office only, the second
// establishment keeps its SIRET, name and address; without a flagged head office, a dossier of one
// establishment still takes it, one of several is left as it is.
TEST_F(IdentiteEtablissements, OnlyTheHeadOfficeTakesTheDossiersIdentity)
{
    moteur.Connexion().Executer(
        u"insert into ETABLISSEMENT values (3, 7, 'Agence 1', '69001', 'Lyon', '', '', "
        u"'', '', 'France', '2 rue B', 'SARL', '123456789', '00021', 0)"_s);
    const auto agence = [this] {
        return Lire(
            u"select ETAB_LIBELLE || '/' || ETAB_SIREN || ETAB_NIC || '/' || ETAB_NUM_LIB_VOIE || '/' "
            u"|| ETAB_VILLE from ETABLISSEMENT where ETAB_ID = 3"_s);
    };
    const QString avant = agence();
    TDossierComplet d{7,  u"Garage du Centre"_s, u"SARL"_s,    u"75002"_s,         u"Paris"_s, {}, {}, {},
                      {}, u"France"_s,           u"9 rue C"_s, u"12345678900011"_s};
    EXPECT_TRUE(MettreAJourIdentiteEtablissements(base, d));
    EXPECT_EQ(Lire(u"select ETAB_LIBELLE || '/' || ETAB_NIC || '/' || ETAB_NUM_LIB_VOIE from ETABLISSEMENT "
                   u"where ETAB_ID = 1"_s),
              u"Garage du Centre/00011/9 rue C"_s);
    EXPECT_EQ(agence(), avant);
    // Done: nothing left to write, the second establishment's difference never counts.
    EXPECT_FALSE(MettreAJourIdentiteEtablissements(base, d));

    // No establishment flagged as the company's: the only one takes the identity, two are left alone.
    moteur.Connexion().Executer(u"update ETABLISSEMENT set ETAB_B_ENTREPRISE = 0"_s);
    d.Nom = u"Garage du Nord"_s;
    EXPECT_FALSE(MettreAJourIdentiteEtablissements(base, d));
    EXPECT_EQ(agence(), avant);
    moteur.Connexion().Executer(u"delete from ETABLISSEMENT where ETAB_ID = 3"_s);
    EXPECT_TRUE(MettreAJourIdentiteEtablissements(base, d));
    EXPECT_EQ(Lire(u"select ETAB_LIBELLE from ETABLISSEMENT where ETAB_ID = 1"_s), d.Nom);
}

// A dossier whose bases the component could not prepare (a collaborator without the administration
// right opens it before anyone upgraded them) says so above its grids, with what stays unavailable;
// ready bases show nothing.
TEST(FrameSuperviseurDossier, BasesIndisponiblesDitesALEcran)
{
    TSourceTableauBordEssai source;
    {
        TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
        EXPECT_EQ(frame.findChild<QLabel *>(u"LabelBasesIndisponibles"_s), nullptr);
    }
    source.BasesIndisponibles = u"La base dsn_D1 du dossier D1 doit être créée ou mise à jour."_s;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    frame.show();
    const auto *label = frame.findChild<QLabel *>(u"LabelBasesIndisponibles"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), source.BasesIndisponibles);
}

TEST(FrameSuperviseurDossier, PeriodNavigationStopsAtBothEnds)
{
    TSourceTableauBordEssai source;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    EXPECT_EQ(source.Creations, QStringList{u"D1"_s}); // the component brings the base up to date first
    int changements = 0;
    frame.OnChangementPeriode = [&](TVueDossier *) { ++changements; };
    EXPECT_EQ(frame.PeriodeAffichee(), u"202502"_s);
    EXPECT_EQ(frame.Titre(), u"D1 - SARL Boulangerie Martin\r\nPériode en cours février 2025"_s);
    frame.PeriodePremiere();
    EXPECT_EQ(frame.PeriodeAffichee(), u"202501"_s);
    EXPECT_EQ(frame.Titre(), u"D1 - SARL Boulangerie Martin\r\nPériode janvier 2025"_s)
        << "a past month is not the period in progress";
    frame.PeriodePrecedente(); // already the oldest: nothing
    EXPECT_EQ(changements, 1);
    frame.PeriodeDerniere();
    frame.PeriodeSuivante(); // already the newest: nothing
    EXPECT_EQ(frame.PeriodeAffichee(), u"202503"_s);
    EXPECT_EQ(changements, 2);
    EXPECT_EQ(source.Mises, QStringList({u"202501"_s, u"202503"_s}));
    EXPECT_FALSE(frame.findChild<QWidget *>(u"XPBitBtnOuverturePeriode"_s)->isVisibleTo(&frame));
    // The period in progress: its validation greyed says what it waits for, and enabled once nothing
    // is missing.
    auto *validation = frame.findChild<QWidget *>(u"XPBitBtnOuverturePeriode"_s);
    source.Obstacle = u"Validation impossible : 1 DSN acceptée(s) sur 2."_s;
    frame.PeriodePrecedente();
    EXPECT_TRUE(validation->isVisibleTo(&frame));
    EXPECT_FALSE(validation->isEnabled());
    EXPECT_EQ(validation->toolTip(), source.Obstacle);
    source.Obstacle.clear();
    frame.MajEtatPeriode();
    EXPECT_TRUE(validation->isEnabled());
    EXPECT_NE(validation->toolTip(), u"Validation impossible : 1 DSN acceptée(s) sur 2."_s);
    frame.Fermer();
    EXPECT_EQ(source.Fermes, QStringList{u"D1"_s});
}

// On a laptop's screen (the window 1366 x 768) the declarations' part keeps its filters whole: the
// employees take the height's larger share, not the filters' row, which read cut in half.
TEST(FrameSuperviseurDossier, TheDeclarationsFiltersKeepTheirHeightOnASmallScreen)
{
    TSourceTableauBordEssai source;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    frame.resize(1130, 640);
    frame.show();
    // The part's minimum is set as its layout is first done, then the splitter lays out again.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QGroupBox *filtres = nullptr;
    for (QGroupBox *g : frame.findChildren<QGroupBox *>())
        if (g->title() == u"Filtres"_s)
            filtres = g;
    ASSERT_TRUE(filtres);
    EXPECT_GE(filtres->height(), filtres->minimumSizeHint().height());
    const QSplitter *separateur = frame.findChild<QSplitter *>(u"SplitterSalariesDsn"_s);
    EXPECT_GT(separateur->widget(0)->height(), filtres->parentWidget()->height())
        << "the employees keep the larger share";
    // Shorter still, neither part goes below what its layout needs: the employees' search line whole too.
    frame.resize(1130, 420);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    for (int i = 0; i < separateur->count(); ++i)
        EXPECT_GE(separateur->widget(i)->height(), separateur->widget(i)->minimumSizeHint().height()) << i;
}

// The commands that leave the payroll bases: the employees grid's entries follow the row's kind and
// carry its ids, the ribbon's "Sorbell" and "Documents Ulmar..." call through, "Éditions" is rebuilt
// each time it opens.
// "Import signalétique DSN" is enabled as the program's rule answers each time "Importation" opens, and
// disabled without a handler or when the rule fails; "Activité partielle..." of "Exportation" calls
// through.
TEST(FrameSuperviseurDossier, ImportAndPartialActivityEntriesFollowTheProgramsRule)
{
    TSourceTableauBordEssai source;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    QAction *import = nullptr;
    for (QAction *a : frame.MenuImportation()->actions())
        if (a->objectName() == u"ImportsignaltiqueDSN"_s)
            import = a;
    ASSERT_TRUE(import);
    EXPECT_EQ(import->text(), u"Import signalétique DSN"_s);
    Q_EMIT frame.MenuImportation()->aboutToShow();
    EXPECT_FALSE(import->isEnabled()); // nothing to open
    int imports = 0, activites = 0;
    bool autorise = true;
    frame.SurImportSignaletique = [&] { ++imports; };
    frame.ImportSignaletiqueAutorise = [&] { return autorise; };
    Q_EMIT frame.MenuImportation()->aboutToShow();
    EXPECT_TRUE(import->isEnabled());
    import->trigger();
    autorise = false;
    Q_EMIT frame.MenuImportation()->aboutToShow();
    EXPECT_FALSE(import->isEnabled());
    EXPECT_EQ(imports, 1);

    frame.SurActivitePartielle = [&] { ++activites; };
    ASSERT_EQ(frame.MenuExportation()->actions().size(), 1);
    EXPECT_EQ(frame.MenuExportation()->actions().first()->text(), u"Activité partielle..."_s);
    frame.MenuExportation()->actions().first()->trigger();
    EXPECT_EQ(activites, 1);
}

TEST(FrameSuperviseurDossier, PlatformCommandsFollowTheRowAndCarryItsIds)
{
    TSourceTableauBordEssai source;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    // A contract row carries its tracking id; the establishment's header row has none.
    frame.GrilleSalaries()->SetLignes(EtablissementEtContrat());
    QStringList appels;
    frame.SurCommandePlateforme = [&](const QString &Commande, const TFrameSuperviseurDossier::TIdsLigne &L) {
        appels << u"%1 %2/%3/%4"_s.arg(Commande).arg(L.EtaId).arg(L.SalId).arg(L.CttId);
    };
    const auto visibles = [](QMenu *Menu) {
        QStringList textes;
        for (const QAction *a : Menu->actions())
            if (a->isVisible())
                textes << a->text();
        return textes;
    };
    EXPECT_EQ(visibles(frame.MenuSalarie(1)), QStringList{u"Fiche établissement"_s});
    EXPECT_EQ(visibles(frame.MenuSalarie(2)), (QStringList{u"Fiche contrat"_s, u"Fiche salarié"_s,
                                                           u"Variables contrat"_s, u"Supprimer contrat"_s}));
    frame.GrilleSalaries()->SetRow(2);
    for (const QString &nom : {u"MenuItemFicheSalarie"_s, u"MenuItemSuppContratSal"_s})
        frame.findChild<QAction *>(nom)->trigger();
    frame.GrilleSalaries()->SetRow(1);
    frame.findChild<QAction *>(u"MenuItemFicheEtablissement"_s)->trigger();
    auto *sorbell = frame.findChild<TQELMenuBouton *>(u"QELMenuBoutonVoirDossier"_s);
    EXPECT_EQ(
        sorbell->toolTip(),
        u"Ouvre l'accès Sorbell : la page du dossier sur le portail en ligne Sorbell, dans le navigateur"_s);
    sorbell->click();
    ASSERT_EQ(frame.MenuImportation()->actions().size(), 2);
    frame.MenuImportation()->actions().first()->trigger();
    EXPECT_EQ(appels, (QStringList{u"Fiche salarié 3/5/8"_s, u"Supprimer contrat 3/5/8"_s,
                                   u"Fiche établissement 3/0/0"_s, u"Accès Sorbell 3/0/0"_s,
                                   u"Documents Ulmar... 3/0/0"_s}));

    int ouvertures = 0;
    frame.SurOuvertureEditions = [&](QMenu &Editions) {
        ++ouvertures;
        EXPECT_EQ(&Editions, frame.MenuEditions());
    };
    Q_EMIT frame.MenuEditions()->aboutToShow();
    Q_EMIT frame.MenuEditions()->aboutToShow();
    EXPECT_EQ(ouvertures, 2);

    // While the dossier is being restored the ribbon's drop-downs do not open.
    bool restauration = true;
    frame.RestaurationEnCours = [&] { return restauration; };
    auto *editions = frame.findChild<TQELMenuBouton *>(u"QELMenuBoutonEditions"_s);
    QString message;
    BoitesEssai::RepondreBoite(u"&OK"_s, &message);
    editions->Click();
    EXPECT_EQ(message, u"Action impossible, une restauration sur ce dossier est en cours !"_s);
    EXPECT_EQ(editions->DropDownMenu(), nullptr);
    EXPECT_EQ(ouvertures, 2);
    restauration = false;
    editions->Click();
    EXPECT_EQ(editions->DropDownMenu(), frame.MenuEditions());
    EXPECT_EQ(ouvertures, 3);
    frame.MenuEditions()->close();
}

namespace {

// The dashboard's core failing on demand, after the dashboard was built over the SQLite dossier base.
class TSourceEnPanne : public TSourceTableauBordEssai
{
public:
    QStringList Periodes(int A, int &IndexEnCours) override
    {
        Verifier();
        return TSourceTableauBordEssai::Periodes(A, IndexEnCours);
    }
    void ValiderPeriode(const QString &, int, const QString &) override { Verifier(); }
    QList<TLigneSuiviDsn> SuivisDsn(const QString &C, const QString &P) override
    {
        Verifier();
        return TSourceTableauBordEssai::SuivisDsn(C, P);
    }
    void FermerDossier(const QString &Code, int A) override
    {
        Verifier();
        TSourceTableauBordEssai::FermerDossier(Code, A);
    }
    void Verifier() const
    {
        if (Panne)
            throw Exception(u"Base du dossier injoignable"_s);
    }
    bool Panne = false;
};

// The dossier base with the tables the DSN grid reads.
class TableauBordEnPanne : public IdentiteEtablissements
{
protected:
    void SetUp() override
    {
        IdentiteEtablissements::SetUp();
        for (const QString &table : {u"SALARIE (SAL_ID integer)"_s, u"CONTRAT (CTT_ID integer)"_s,
                                     u"evenements (EVTS_ID integer)"_s})
            moteur.Connexion().Executer(u"create table "_s + table);
    }
};

} // namespace

// Every control of the dashboard that reaches the bases shows their failure and leaves the dashboard
// working: the period buttons, the period validation, the payslip and DSN filters, the ribbon's menus
// (their restore lock), the close button (the view closes all the same).
TEST_F(TableauBordEnPanne, FailuresAreShownAndTheDashboardGoesOn)
{
    TSourceEnPanne source;
    source.Base = &base;
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    TErreursAffichees erreurs;
    source.Panne = true;
    frame.RestaurationEnCours = [&] {
        source.Verifier();
        return false;
    };
    int fermetures = 0;
    frame.OnCliqueBoutonFermer = [&](TVueDossier *) { ++fermetures; };
    frame.ConfirmerValidationPeriode = [](const QString &) { return true; };
    const auto bouton = [&](const QString &Nom) { return frame.findChild<QAbstractButton *>(Nom); };
    const std::pair<const char *, std::function<void()>> gestes[] = {
        {"premiere periode", [&] { bouton(u"XPBitBtnPremier"_s)->click(); }},
        {"periode suivante", [&] { bouton(u"XPBitBtnSuivant"_s)->click(); }},
        {"validation", [&] { bouton(u"XPBitBtnOuverturePeriode"_s)->click(); }},
        {"bulletins", [&] { frame.findChild<QComboBox *>(u"AdvComboBoxBulCalc"_s)->setCurrentIndex(2); }},
        {"nature DSN", [&] { bouton(u"CheckBoxFiltreDSNFCT"_s)->click(); }},
        {"editions", [&] { frame.findChild<TQELMenuBouton *>(u"QELMenuBoutonEditions"_s)->Click(); }},
        {"fermer", [&] { bouton(u"QELMenuBoutonQuitter"_s)->click(); }},
    };
    for (const auto &[geste, action] : gestes) {
        SCOPED_TRACE(geste);
        erreurs.Messages.clear();
        action();
        EXPECT_EQ(erreurs.Messages, QStringList{u"Base du dossier injoignable"_s});
    }
    EXPECT_EQ(frame.findChild<TQELMenuBouton *>(u"QELMenuBoutonEditions"_s)->DropDownMenu(), nullptr);
    EXPECT_EQ(fermetures, 1);

    // The base back, the dashboard answers again.
    erreurs.Messages.clear();
    source.Panne = false;
    bouton(u"CheckBoxFiltreDSNFCT"_s)->click();
    EXPECT_TRUE(erreurs.Messages.isEmpty());
    EXPECT_TRUE(frame.GrilleDsn()->isEnabled());
    EXPECT_EQ(frame.PeriodeAffichee(), u"202502"_s);
}

// The ribbon's "Paramètres" opens its menu, whose entries reach the program's windows by their captions.
TEST(FormSuperviseurCabinet, SettingsMenuOpensAndNamesItsCommands)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QStringList commandes;
    fenetre.SurCommandeMenu = [&](const QString &Commande) { commandes << Commande; };
    TQELMenuBouton *parametres = nullptr;
    for (TQELMenuBouton *b : fenetre.findChildren<TQELMenuBouton *>())
        if (b->text() == u"Paramètres"_s)
            parametres = b;
    ASSERT_NE(parametres, nullptr);
    parametres->Click();
    QMenu *menu = fenetre.findChild<QMenu *>(u"PopupMenuParam"_s);
    EXPECT_TRUE(menu->isVisible());
    for (QAction *a : menu->actions())
        if (a->text() == u"Plan de classement GED..."_s || a->text() == u"Paramétrage Ulmar..."_s)
            a->trigger();
    menu->close();
    EXPECT_EQ(commandes, (QStringList{u"Plan de classement GED..."_s, u"Paramétrage Ulmar..."_s}));
}

// A collaborator without the administration right opens none of the cabinet's settings, which every
// dossier shares (a submenu's entry included): each says why. The restore stays his.
TEST(FormSuperviseurCabinet, CabinetSettingsAreRefusedWithoutTheAdministrationRight)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    TErreursAffichees erreurs;
    QStringList commandes;
    fenetre.SurCommandeMenu = [&](const QString &Commande) { commandes << Commande; };
    fenetre.ParametresCabinetAutorises = [] { return false; };
    QMenu *parametres = fenetre.findChild<QMenu *>(u"PopupMenuParam"_s);
    QStringList entrees;
    for (QAction *a : parametres->actions())
        if (a->menu()) {
            for (QAction *s : a->menu()->actions()) {
                entrees << s->text();
                s->trigger();
            }
        } else if (!a->isSeparator()) {
            entrees << a->text();
            a->trigger();
        }
    EXPECT_TRUE(entrees.contains(u"Paramétrage OD..."_s));
    EXPECT_TRUE(entrees.contains(u"Modèles personnalisés..."_s));
    EXPECT_TRUE(commandes.isEmpty()) << commandes.join(u'|').toStdString();
    ASSERT_EQ(erreurs.Messages.size(), entrees.size());
    EXPECT_EQ(erreurs.Messages.first(), TFormSuperviseurCabinet::MessageParametresReserves());
    for (QAction *a : fenetre.findChild<QMenu *>(u"PopupMenuImportationCab"_s)->actions())
        a->trigger();
    EXPECT_EQ(commandes, QStringList{u"Restauration dossier"_s});
}

TEST(FormSuperviseurCabinet, PeriodResetOfferedFromTheCurrentPeriodOnAndPortalOnlyOverTheWeb)
{
    TSourceEssai source;
    TFormSuperviseurCabinet fenetre(source);
    QStringList reinitialisations;
    fenetre.SurReinitialiserPeriode = [&](const QString &Code, const QString &P) {
        reinitialisations << Code + u'/' + P;
    };
    fenetre.OuvrirDossier(u"D1"_s); // current period 202503, displayed 202503
    fenetre.Action(u"ActionReinitPeriodeExecute"_s)->trigger();
    fenetre.OuvrirDossier(u"D9"_s); // current period 202504: the displayed one is earlier
    source.PeriodeCourante = u"202504"_s;
    fenetre.Action(u"ActionReinitPeriodeExecute"_s)->trigger();
    EXPECT_EQ(reinitialisations, QStringList{u"D1/202503"_s});
    EXPECT_EQ(source.Vues[0]->Retours, 1);
    EXPECT_EQ(source.Vues[1]->Retours, 0);

    QList<QUrl> ouvertes;
    DefinirOuvreurWeb([&](const QUrl &U) { ouvertes << U; });
    auto avancement = Donnees({u"ADR_ID"_s, u"AD_PERIODE"_s}, {{1, u"202503"_s}});
    fenetre.VueGenerale()->RemplirGrilleDossiers({{1, u"D1"_s, u"Alpha"_s}}, *avancement);
    QMenu *menu = fenetre.MenuDossier(1);
    QAction *portail = menu->actions().last();
    EXPECT_EQ(portail->text(), u"Ouvrir Sorbell collaborateur..."_s);
    EXPECT_TRUE(portail->isEnabled());
    source.Portail = u"javascript:alert(1)"_s;
    portail->trigger();
    EXPECT_TRUE(ouvertes.isEmpty());
    source.Portail = u"https://portail.exemple.fr/dossier/D1"_s;
    portail->trigger();
    EXPECT_EQ(ouvertes.size(), 1);
    DefinirOuvreurWeb({});
}
