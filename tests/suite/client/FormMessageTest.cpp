/*
 * Checks how an error's texts reach the user: which one the message window offers as detail, and
 * what a wrapper passes to the display installed for errors. TDialogueEssai supplies fixed texts,
 * so no service is needed.
 */
#include "app/client/FormMessageQELVeyClientCom.h"
#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"
#include "tests/suite/client/DialogueEssai.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

TEST(FormMessageQELVeyClientCom, DetailSelonLesTextesDuService)
{
    TFormMessageQELVeyClientCom dialogue;
    EXPECT_EQ(dialogue.windowTitle(), u"Erreur"_s);
    struct Cas
    {
        QString Erreur;
        QString Complet;
        // The complete text without its outer blanks, or the short one when the complete text is
        // blank.
        QString Detail;
    };
    // Control characters around the texts go as blanks do; those inside stay.
    for (const Cas &c : {Cas{u" "_s, {}, {}}, Cas{u" court "_s, u" \t\r\n"_s, u"court"_s},
                         Cas{u"court"_s, u"\n complet \n"_s, u"complet"_s},
                         Cas{u"\x1b court\x07"_s, QString(QChar(0)) + u"\x01\x7f"_s, u"court"_s},
                         Cas{u"court"_s, u"\x02ligne 1\x1bligne 2\x00"_s, u"ligne 1\x1bligne 2"_s}}) {
        // The same window serves every case: its button, disabled by the first, has to come back
        // for the second.
        dialogue.Preparer(u"  Échec de la GED  "_s, c.Erreur, c.Complet);
        EXPECT_EQ(dialogue.MsgErreur(), c.Detail);
        EXPECT_EQ(dialogue.XPBitBtnDetail->isEnabled(), !c.Detail.isEmpty());
        EXPECT_EQ(dialogue.StaticTextMessage->text(), u"  Échec de la GED  "_s);
    }
}

TEST(FormMessageQELVeyClientCom, ErreurAvanceeParLAffichageInstalle)
{
    TDialogueEssai dialogue;
    EXPECT_NO_THROW(dialogue.AfficherErreurAvance(u"sans affichage"_s)); // logged only
    QStringList recu;
    TDialogueVeyClient::DefinirAfficheurErreur(
        [&recu](const QString &Base, const QString &Erreur, const QString &Complet) {
            recu = {Base, Erreur, Complet};
        });
    dialogue.AfficherErreurAvance(u"Échec"_s);
    EXPECT_EQ(recu, (QStringList{u"Échec"_s, u"court"_s, u"complet"_s}));
    // The display is shared by all wrappers and holds a reference to recu, so it has to go before
    // this test ends.
    TDialogueVeyClient::DefinirAfficheurErreur({});
}
