/*
 * Drives the client's modal sign-in dialog from inside its own event loop and checks what the user
 * sees and what the connection holds afterwards. A test first queues its steps with
 * JouerSurDialogue, then makes the connecting call, which blocks while the dialog is up; the order
 * matters because nothing else would answer the dialog. The steps copy what they read into locals
 * captured by reference, and the assertions look at those once the call has returned. The last
 * test builds the dialog directly and needs no server.
 */
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "suite/client/DialogueChoixCollaborateur.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class ChoixCollaborateurTest : public AvecAssemblyClient
{};

// Plays the steps on the sign-in dialog once it shows, one step per showing of the dialog's event loop.
void JouerSurDialogue(std::vector<std::function<void(TDialogueChoixCollaborateur &)>> Etapes)
{
    auto *minuterie = new QTimer;
    // The timer's lambda is not mutable, so it reaches the list through a shared pointer in order
    // to shorten it from one tick to the next.
    auto etapes = std::make_shared<decltype(Etapes)>(std::move(Etapes));
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [minuterie, etapes] {
        auto *dialogue = qobject_cast<TDialogueChoixCollaborateur *>(QApplication::activeModalWidget());
        if (!dialogue)
            return;
        // A tick can still arrive between the last step and the deferred deletion; front() on an
        // empty vector would be undefined.
        if (etapes->empty()) {
            minuterie->deleteLater();
            return;
        }
        // The step is copied out and removed before it runs, so an event loop nested inside it
        // would find the next step, not the same one again.
        auto etape = etapes->front();
        etapes->erase(etapes->begin());
        etape(*dialogue);
        // deleteLater() waits for the event loop, since the timer is still emitting the signal
        // that runs this lambda.
        if (etapes->empty())
            minuterie->deleteLater();
    });
    minuterie->start(20);
}

void Saisir(TDialogueChoixCollaborateur &Dialogue, const QString &Code, const QString &MotDePasse)
{
    Dialogue.EditCode()->setText(Code);
    Dialogue.EditMotDePasse()->setText(MotDePasse);
    Dialogue.BoutonOK()->click();
}

} // namespace

TEST_F(ChoixCollaborateurTest, DialogueRedemandeJusquAuBonMotDePasse)
{
    QString titre;
    QString codePropose;
    QString erreurAffichee;
    // Starts non-empty so that the isEmpty() check below passes only if the second step really
    // read a cleared field.
    QString motDePasseRestant = u"?"_s;
    JouerSurDialogue({
        [&](TDialogueChoixCollaborateur &d) {
            titre = d.windowTitle();
            codePropose = d.EditCode()->text();
            EXPECT_EQ(d.EditMotDePasse()->echoMode(), QLineEdit::Password);
            Saisir(d, u"A"_s, u"mauvais"_s);
        },
        [&](TDialogueChoixCollaborateur &d) {
            erreurAffichee = d.LabelErreur()->text();
            motDePasseRestant = d.EditMotDePasse()->text();
            Saisir(d, u"A"_s, u"motdepasse A"_s);
        },
    });
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.ConnecterAvecIHM(u"A"_s, FServeur, FBase.Nom()))
        << frontal.ConnexionVey()->MessageErreurComplet().toStdString();
    EXPECT_EQ(titre, u"Choix collaborateur"_s);
    EXPECT_EQ(codePropose, u"A"_s);
    EXPECT_EQ(erreurAffichee, u"Collaborateur ou mot de passe incorrect."_s);
    EXPECT_TRUE(motDePasseRestant.isEmpty());
    EXPECT_TRUE(frontal.EstConnecte());
    EXPECT_EQ(frontal.Collab()->Nom(), u"Martin"_s);
    // The password typed has 12 characters, so a size of 64 shows that the front end does not hold
    // the text as typed.
    EXPECT_EQ(frontal.MotDePasse().size(), 64);
    EXPECT_EQ(frontal.CompteQelSys().Login, ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s));
}

TEST_F(ChoixCollaborateurTest, CollaborateurBloqueOuAbandon)
{
    QString erreurAffichee;
    JouerSurDialogue({
        [](TDialogueChoixCollaborateur &d) { Saisir(d, u"B"_s, u"motdepasse B"_s); },
        [&](TDialogueChoixCollaborateur &d) {
            // The reason names the block, not a wrong password, and the dialog remains open for
            // another try until this step rejects it.
            erreurAffichee = d.LabelErreur()->text();
            d.reject();
        },
    });
    TVeyClientSuperviseur frontal;
    EXPECT_FALSE(frontal.ConnecterAvecIHM(QString(), FServeur, FBase.Nom()));
    EXPECT_EQ(erreurAffichee,
              u"Accès refusé : le collaborateur B est bloqué. Adressez-vous à votre administrateur pour le "
              "débloquer."_s);
    EXPECT_FALSE(frontal.EstConnecte());
    EXPECT_EQ(frontal.Collab(), nullptr);

    // The same front end is used again after the failed attempt, this time giving up without
    // typing anything.
    JouerSurDialogue({[](TDialogueChoixCollaborateur &d) { d.reject(); }});
    EXPECT_FALSE(frontal.ConnecterAvecIHM(u"A"_s, FServeur, FBase.Nom()));
    EXPECT_EQ(frontal.ConnexionVey()->MessageErreur(), u"Connexion abandonnée."_s);
}

// The maintenance dialog asks again until the system account is given; a collaborator is refused.
TEST_F(ChoixCollaborateurTest, MaintenanceParLeCompteSysteme)
{
    QString erreurAffichee;
    QString codePropose = u"?"_s;
    JouerSurDialogue({
        [&](TDialogueChoixCollaborateur &d) {
            codePropose = d.EditCode()->text();
            Saisir(d, u"A"_s, u"motdepasse A"_s);
        },
        [&](TDialogueChoixCollaborateur &d) {
            erreurAffichee = d.LabelErreur()->text();
            Saisir(d, FCompte.Login, FCompte.Password);
        },
    });
    NET::QELVeyClientCOM::TIConnexionBase cnx;
    EXPECT_TRUE(cnx.ConnectMaintenanceAvecIHM(FServeur, u"Maintenance"_s))
        << cnx.MessageErreurComplet().toStdString();
    EXPECT_TRUE(codePropose.isEmpty());
    EXPECT_EQ(erreurAffichee, u"Compte système incorrect."_s);
    // Maintenance signs in with the system account, so the connection succeeds without a
    // collaborator.
    EXPECT_EQ(cnx.GetCollab(), nullptr);
}

// A refusal's reason, however long, takes room of its own: the fields keep a line edit's height, so the
// code stays readable.
TEST(DialogueChoixCollaborateur, LesChampsGardentLeurHauteurApresUnRefus)
{
    // The callback refuses every attempt and hands back its reason through Erreur, long enough to
    // need several lines.
    TDialogueChoixCollaborateur dialogue(
        u"Choix collaborateur"_s, u"A"_s, [](const QString &, const QString &, QString &Erreur) {
            Erreur =
                u"Accès refusé : le collaborateur A est bloqué. Adressez-vous à votre administrateur pour "
                "le débloquer, puis essayez de nouveau avec votre mot de passe habituel."_s;
            return false;
        });
    dialogue.show();
    QApplication::processEvents();
    const int hauteur = dialogue.EditCode()->sizeHint().height();
    // Sets the baseline: the field must have its full height before the refusal, or the later
    // comparison would prove nothing.
    ASSERT_GE(dialogue.EditCode()->height(), hauteur);
    Saisir(dialogue, u"A"_s, u"mauvais"_s);
    // Showing the error posts layout events that can post more in turn, so one pass might measure
    // the old geometry.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(dialogue.LabelErreur()->isVisible());
    EXPECT_GE(dialogue.EditCode()->height(), hauteur);
    EXPECT_GE(dialogue.EditMotDePasse()->height(), hauteur);
    // heightForWidth() gives the height the wrapped text needs at the label's present width;
    // anything less would cut the message off.
    EXPECT_GE(dialogue.LabelErreur()->height(),
              dialogue.LabelErreur()->heightForWidth(dialogue.LabelErreur()->width()));
}
