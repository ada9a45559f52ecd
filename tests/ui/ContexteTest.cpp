// Help markers: the icon, the hint shown on the documented control, and the fall-back to the marker.
#include "ui/messages/Contexte.h"
#include "ui/messages/FormHintFenetre.h"

#include "base/theme/DataModuleTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// Clicks help markers with synthetic mouse events and checks where their hint appears and what it
// says. The fixture replaces the process-wide display callback with one that appends each request
// to a list, so a test can read the control, text and title without a window opening. The last
// test takes that callback out again and looks for the real window among the top-level widgets.
// The callback has to be in place before the click and removed afterwards, since it writes into
// the fixture.
struct TAffichage
{
    QWidget *Controle = nullptr;
    QString Texte;
    QString Titre;
};

// The marker reacts to the press alone, so no release follows. sendEvent delivers it before
// returning, which lets the caller check the result at once.
void Cliquer(QWidget *Cible, Qt::MouseButton Bouton = Qt::LeftButton)
{
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(8, 8), Cible->mapToGlobal(QPointF(8, 8)), Bouton,
                      Bouton, Qt::NoModifier);
    QApplication::sendEvent(Cible, &appui);
}

class ContexteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TContexte::DefinirAfficheurInformation(
            [this](QWidget *Controle, const QString &Texte, const QString &Titre) {
                Affichages.append({Controle, Texte, Titre});
            });
    }
    // The callback captures the fixture, which is destroyed after the test; left installed, it
    // would give later clicks a dangling pointer.
    void TearDown() override { TContexte::DefinirAfficheurInformation(nullptr); }

    QList<TAffichage> Affichages;
};

TEST_F(ContexteTest, ShowsItsHintOnTheControlThenOnItselfOnceTheControlIsGone)
{
    QWidget fenetre;
    auto *marqueur = new TContexte(&fenetre);
    EXPECT_EQ(marqueur->size(), QSize(16, 16));
    EXPECT_EQ(marqueur->BitMap().size(), QSize(16, 16));
    EXPECT_EQ(marqueur->BitMap().toImage(),
              DataModuleTheme()->SVGIconImageCollection().Image(u"Commun\\Aide"_s, 16, 16));
    // The character ¤ marks a line break and reaches the display as \n.
    marqueur->setToolTip(u"Première ligne¤Seconde ligne"_s);

    Cliquer(marqueur);
    ASSERT_EQ(Affichages.size(), 1);
    EXPECT_EQ(Affichages[0].Controle, marqueur);
    EXPECT_EQ(Affichages[0].Texte, u"Première ligne\nSeconde ligne"_s);
    EXPECT_EQ(Affichages[0].Titre, u"Information"_s);

    auto *champ = new QLineEdit(&fenetre);
    marqueur->SetControl(champ);
    Cliquer(marqueur);
    ASSERT_EQ(Affichages.size(), 2);
    EXPECT_EQ(Affichages[1].Controle, champ);

    delete champ;
    EXPECT_EQ(marqueur->Control(), nullptr);
    Cliquer(marqueur);
    ASSERT_EQ(Affichages.size(), 3);
    EXPECT_EQ(Affichages[2].Controle, marqueur);

    // Only the left button shows it.
    Cliquer(marqueur, Qt::RightButton);
    EXPECT_EQ(Affichages.size(), 3);
}

TEST_F(ContexteTest, WithoutAutomaticDisplayTheHintShowsOnAClickOnly)
{
    QWidget fenetre;
    auto *marqueur = new TContexte(&fenetre);
    marqueur->setToolTip(u"Aide"_s);
    fenetre.show();
    // Sends the event that hovering would cause and returns the tooltip's text, or an empty string
    // if none shows. Hiding it afterwards keeps one call's text from being read by the next.
    const auto survoler = [marqueur] {
        QHelpEvent survol(QEvent::ToolTip, QPoint(8, 8), marqueur->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(marqueur, &survol);
        const QString montre = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return montre;
    };
    marqueur->SetAffichageAutomatique(false);
    EXPECT_TRUE(survoler().isEmpty());
    Cliquer(marqueur);
    ASSERT_EQ(Affichages.size(), 1);
    EXPECT_EQ(Affichages[0].Texte, u"Aide"_s);
    marqueur->SetAffichageAutomatique(true);
    EXPECT_EQ(survoler(), u"Aide"_s);
}

TEST_F(ContexteTest, DefaultPopupIsTheInformationWindowOnTheControlsCentre)
{
    TContexte::DefinirAfficheurInformation(nullptr);
    QWidget fenetre;
    fenetre.setGeometry(100, 100, 400, 300);
    auto *champ = new QLineEdit(&fenetre);
    champ->setGeometry(20, 40, 120, 24);
    auto *marqueur = new TContexte(&fenetre);
    marqueur->SetControl(champ);
    marqueur->setToolTip(u"A¤B"_s);
    fenetre.show();

    Cliquer(marqueur);
    TFormHintFenetre *popup = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *hint = qobject_cast<TFormHintFenetre *>(w); hint && hint->isVisible())
            popup = hint;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->QRTexteNote.Titre(), u"Information"_s);
    EXPECT_EQ(popup->MemoHint->toPlainText(), u"A\nB"_s);
    // The field is 120 by 24, so its centre is (60, 12) in its own coordinates; the window's top
    // left corner goes there.
    EXPECT_EQ(popup->pos(), champ->mapToGlobal(QPoint(60, 12)));
    popup->close();
}

} // namespace
