// The program's message box: answers of the user, of a macro, and of a worker thread.
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/theme/DataModuleTheme.h"
#include "ui/Interface.h"
#include "ui/macro/EtatMacro.h"
#include "ui/messages/QelMessageDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Answers the next modal message box by clicking the button with this caption; records what the box
// showed.
struct TRepondeur
{
    QString Titre;
    QString Texte;
    QStringList Boutons;
    bool Vu = false;

    void Cliquer(const QString &caption)
    {
        auto *timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, caption] {
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite)
                return;
            timer->deleteLater();
            timer->stop();
            Vu = true;
            Titre = boite->windowTitle();
            Texte = boite->text();
            for (QAbstractButton *b : boite->buttons())
                Boutons << b->text();
            for (QAbstractButton *b : boite->buttons())
                if (b->text() == caption) {
                    b->click();
                    return;
                }
            boite->reject();
        });
        timer->start();
    }
};

class MessageDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EtatMacro::LibererLignesMacro();
        EtatMacro::ViderCompteRendu();
        QelMessageDlg::DefinirAttenteAffichageMacro([this](int ms) {
            Attentes << ms;
            // The box is on screen, not modal, while the macro waits.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible() && !b->isModal())
                    Montres << b->text();
        });
    }
    void TearDown() override
    {
        QelMessageDlg::DefinirAttenteAffichageMacro({});
        EtatMacro::LibererLignesMacro();
    }

    QList<int> Attentes;
    QStringList Montres;
};

TEST_F(MessageDlgTest, TheUserAnswersWithTheModalResultOfTheButton)
{
    const struct
    {
        TMsgDlgType Type;
        TMsgDlgButtons Boutons;
        QString Clic;
        int Resultat;
        QString Titre;
    } cas[] = {
        {mtConfirmation, {mbYes, mbNo}, u"&Oui"_s, mrYes, u"Confirmation"_s},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, u"&Non"_s, mrNo, u"Confirmation"_s},
        {mtWarning, {mbOK, mbCancel}, u"&Annuler"_s, mrCancel, u"Avertissement"_s},
        {mtError, {mbAbort, mbRetry, mbIgnore}, u"&Réessayer"_s, mrRetry, u"Erreur"_s},
        {mtError, {mbAbort, mbRetry, mbIgnore}, u"&Ignorer"_s, mrIgnore, u"Erreur"_s},
        {mtInformation, {mbOK}, u"&OK"_s, mrOk, u"Information"_s},
        {mtConfirmation, {mbYes, mbAll}, u"To&us"_s, mrAll, u"Confirmation"_s},
    };
    for (const auto &c : cas) {
        TRepondeur r;
        r.Cliquer(c.Clic);
        EXPECT_EQ(QelMessageDlg::Afficher(u"Continuer ?"_s, c.Type, c.Boutons, 0, 0), c.Resultat)
            << qPrintable(c.Clic);
        EXPECT_EQ(r.Titre, c.Titre);
        EXPECT_EQ(r.Texte, u"Continuer ?"_s);
    }

    // Formatted first; the 16-bit form gives the same answer.
    TRepondeur r;
    r.Cliquer(u"&Non"_s);
    EXPECT_EQ(AfficherMessageDlg(u"Supprimer ?"_s, mtConfirmation, {mbYes, mbNo}, 0, 0), mrNo);
    TRepondeur f;
    f.Cliquer(u"&OK"_s);
    QelMessageDlg::AfficherFMT(u"Dossier %s : %d salariés"_s, {u"D01"_s, 12}, mtInformation, {mbOK}, 0, 0);
    EXPECT_EQ(f.Texte, u"Dossier D01 : 12 salariés"_s);
    EXPECT_TRUE(Attentes.isEmpty());
}

// The box draws the theme's flat icons, never the stock ones, and every button has its own access key.
TEST_F(MessageDlgTest, ThemeIconsAndAccessKeys)
{
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    for (const TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom}) {
        const auto boite = QelMessageDlg::CreerBoite(u"Texte"_s, type, {mbOK});
        EXPECT_EQ(boite->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(boite->iconPixmap().isNull(), type == mtCustom) << int(type);
    }
    const TMsgDlgButtons ensembles[] = {{mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll, mbCancel},
                                        {mbAbort, mbRetry, mbIgnore},
                                        {mbOK, mbCancel, mbHelp},
                                        {mbClose}};
    for (const TMsgDlgButtons &boutons : ensembles) {
        const auto boite = QelMessageDlg::CreerBoite(u"Texte"_s, mtConfirmation, boutons);
        QSet<QChar> touches;
        for (QAbstractButton *b : boite->buttons()) {
            const qsizetype et = b->text().indexOf(u'&');
            ASSERT_GE(et, 0) << qPrintable(b->text());
            touches.insert(b->text().at(et + 1).toLower());
        }
        EXPECT_EQ(touches.size(), boite->buttons().size());
    }
    // Buttons with a glyph of the theme show it.
    const auto question = QelMessageDlg::CreerBoite(u"?"_s, mtConfirmation, {mbYes, mbNo});
    for (QAbstractButton *b : question->buttons())
        EXPECT_FALSE(b->icon().isNull()) << qPrintable(b->text());
    TDataModuleTheme::LibererInstance();
}

// A box opens over the middle of the window it belongs to, whole on the screen, and wide enough for its
// title followed by the program's name, which the window system shows after it.
TEST_F(MessageDlgTest, ABoxStandsOverItsWindowWithItsWholeTitle)
{
    const QString nom = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(u"QEL Paie"_s);
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget principale;
    principale.setWindowTitle(u"Principale"_s);
    const struct
    {
        QRect Fenetre;
        bool Appel; // given as the caller, else only the active window
    } cas[] = {
        {QRect(ecran.left() + 300, ecran.top() + 200, 500, 400), true},
        {QRect(ecran.left() + 300, ecran.top() + 200, 500, 400), false},
        // Mostly off the screen's right side: the box stays whole on the screen.
        {QRect(ecran.right() - 100, ecran.top() + 100, 600, 300), true},
    };
    for (const auto &c : cas) {
        principale.setGeometry(c.Fenetre);
        principale.show();
        principale.activateWindow();
        QApplication::processEvents();
        QRect cadre;
        int largeurTitre = 0;
        auto *timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite)
                return;
            timer->stop();
            timer->deleteLater();
            cadre = boite->frameGeometry();
            largeurTitre =
                boite->fontMetrics().horizontalAdvance(boite->windowTitle() + u" \u2014 QEL Paie"_s);
            boite->accept();
        });
        timer->start();
        QelMessageDlg::Afficher(u"Court."_s, mtInformation, {mbOK}, 0, 0, c.Appel ? &principale : nullptr);
        ASSERT_TRUE(cadre.isValid());
        SCOPED_TRACE(u"%1,%2 %3"_s.arg(c.Fenetre.x()).arg(c.Fenetre.y()).arg(c.Appel).toStdString());
        EXPECT_TRUE(ecran.contains(cadre)) << cadre.x() << "," << cadre.y() << " " << cadre.width();
        if (ecran.contains(principale.frameGeometry())) {
            EXPECT_LE(qAbs(cadre.center().x() - principale.frameGeometry().center().x()), 1);
            EXPECT_LE(qAbs(cadre.center().y() - principale.frameGeometry().center().y()), 1);
        }
        EXPECT_GT(cadre.width(), largeurTitre);
    }
    QGuiApplication::setApplicationDisplayName(nom);
}

TEST_F(MessageDlgTest, AWorkerThreadIsAnsweredOkWithoutAWindow)
{
    int resultat = -1;
    QThread *fil = QThread::create([&resultat] {
        resultat = QelMessageDlg::Afficher(u"Question du fil"_s, mtConfirmation, {mbYes, mbNo}, 0, mrNo);
    });
    fil->start();
    fil->wait();
    delete fil;
    EXPECT_EQ(resultat, mrOk);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox *>(w), nullptr);
    QStringList trace;
    QELLog::RetournerFinTracer(trace, 31);
    ASSERT_FALSE(trace.isEmpty());
    EXPECT_TRUE(trace.last().endsWith(u"TRACE|_MessageDlg -> Question du fil"_s)) << qPrintable(trace.last());
}

// Answers during a macro: the line, the buttons and the default decide; the index tells whether the
// line was consumed; a user's click is needed only when the macro gives no answer.
TEST_F(MessageDlgTest, AMacroAnswersFromItsCurrentLine)
{
    const struct
    {
        QString Ligne;
        TMsgDlgButtons Boutons;
        quint16 Defaut;
        QString ClicUtilisateur; // empty: no modal box expected
        int Resultat;
        int Index;
    } cas[] = {
        {u"CONFIRMATION OUI"_s, {mbYes, mbNo}, 0, {}, mrYes, 1},
        {u"CONFIRMATION NON"_s, {mbYes, mbNo}, mrYes, {}, mrNo, 1},
        {u"CONFIRMATION ANNULER"_s, {mbOK, mbCancel}, 0, {}, mrCancel, 1},
        {u"CONFIRMATION OK"_s, {mbOK, mbCancel}, 0, {}, mrOk, 1},
        {u"CONFIRMATION IGNORER"_s, {mbAbort, mbRetry, mbIgnore}, 0, {}, mrIgnore, 1},
        {u"CONFIRMATION RECOMMENCER"_s, {mbAbort, mbRetry, mbIgnore}, 0, {}, mrRetry, 1},
        // Not an answer: the line is consumed all the same and the user answers.
        {u"CONFIRMATION PEUT-ETRE"_s, {mbYes, mbNo}, mrYes, u"&Non"_s, mrNo, 1},
        {u"CONFIRMATION  OUI"_s, {mbYes, mbNo}, 0, u"&Non"_s, mrNo, 1},
        {u"CONFIRMATION"_s, {mbYes, mbNo}, 0, u"&Oui"_s, mrYes, 1},
        // Another instruction: the default answers, or the user when there is none.
        {u"MESSAGE Bonjour"_s, {mbYes, mbNo}, mrYes, {}, mrYes, 0},
        {u"MESSAGE Bonjour"_s, {mbYes, mbNo}, 0, u"&Non"_s, mrNo, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Ligne.toStdString());
        EtatMacro::DefinirLignesMacro({c.Ligne, u"FIN"_s});
        Attentes.clear();
        Montres.clear();
        TRepondeur r;
        if (!c.ClicUtilisateur.isEmpty())
            r.Cliquer(c.ClicUtilisateur);
        EXPECT_EQ(QelMessageDlg::Afficher(u"Valider ?"_s, mtConfirmation, c.Boutons, 0, c.Defaut),
                  c.Resultat);
        EXPECT_EQ(EtatMacro::IndexMacro(), c.Index);
        EXPECT_EQ(r.Vu, !c.ClicUtilisateur.isEmpty());
        // An answer of the macro is shown for a moment, never waited on.
        EXPECT_EQ(Attentes, c.ClicUtilisateur.isEmpty() ? QList<int>{800} : QList<int>{});
        EXPECT_EQ(Montres, c.ClicUtilisateur.isEmpty() ? QStringList{u"Valider ?"_s} : QStringList{});
    }
    EXPECT_TRUE(EtatMacro::CompteRenduMacro().isEmpty());
}

TEST_F(MessageDlgTest, ANoticeDuringAMacroGoesToTheReportAndLeavesTheLine)
{
    EtatMacro::DefinirLignesMacro({u"CONFIRMATION OUI"_s});
    EXPECT_EQ(QelMessageDlg::Afficher(u"Traitement \"paie\" terminé"_s, mtInformation, {mbOK}, 0, 0), mrOk);
    EXPECT_EQ(EtatMacro::IndexMacro(), 0);
    EXPECT_EQ(EtatMacro::CompteRenduMacro(), QStringList{u"Traitement paie terminé"_s});
    EXPECT_EQ(Attentes, QList<int>{800});
    // The line is still there for the next question.
    EXPECT_EQ(QelMessageDlg::Afficher(u"Valider ?"_s, mtConfirmation, {mbYes, mbNo}, 0, 0), mrYes);
    EXPECT_FALSE(EtatMacro::MacroEnCours());
}

TEST_F(MessageDlgTest, TheBaseLibraryMessagesGoThroughTheBoxOnceInitialised)
{
    InitialiserInterface();
    TRepondeur r;
    r.Cliquer(u"&OK"_s);
    Hooks::MessageOK(u"Fichier introuvable"_s, mtError);
    EXPECT_TRUE(r.Vu);
    EXPECT_EQ(r.Titre, u"Erreur"_s);
    EXPECT_EQ(r.Texte, u"Fichier introuvable"_s);
    EXPECT_EQ(r.Boutons, QStringList{u"&OK"_s});
    Hooks::DefinirMessageOK({});
}

// A question asked below the interface: the default answer and no box before, the box's answer after.
TEST_F(MessageDlgTest, TheBaseLibraryQuestionsGoThroughTheBoxOnceInitialised)
{
    // Without the interface no box shows (none would be answered here).
    Hooks::DefinirQuestion({});
    EXPECT_EQ(Hooks::Question(u"Continuer ?"_s, mtConfirmation, {mbYes, mbNo}, mrNo), mrNo);

    InitialiserInterface();
    TRepondeur r;
    r.Cliquer(u"&Oui"_s);
    EXPECT_EQ(Hooks::Question(u"Continuer ?"_s, mtConfirmation, {mbYes, mbNo}, mrNo), mrYes);
    EXPECT_TRUE(r.Vu);
    EXPECT_EQ(r.Texte, u"Continuer ?"_s);
    EXPECT_EQ(r.Boutons, (QStringList{u"&Oui"_s, u"&Non"_s}));
    Hooks::DefinirQuestion({});
    Hooks::DefinirMessageOK({});
}

} // namespace

// In the dark theme a message box is dark with light text, like the windows; its buttons too.
TEST(QelMessageDlgTheme, UneBoiteSuitLeThemeSombre)
{
    TDataModuleTheme *theme = DataModuleTheme();
    const bool sombre = theme->EstThemeSombre();
    theme->AppliquerTheme(tasPaie, true, false);
    const auto boite =
        QelMessageDlg::CreerBoite(u"Question ?"_s, mtConfirmation, TMsgDlgButtons{mbYes, mbNo});
    boite->ensurePolished();
    const QPalette p = boite->palette();
    EXPECT_LT(p.color(QPalette::Window).lightness(), 100);
    EXPECT_GT(p.color(QPalette::WindowText).lightness(), 150);
    for (QAbstractButton *bouton : boite->buttons())
        EXPECT_GT(bouton->palette().color(QPalette::ButtonText).lightness(), 150);
    theme->AppliquerTheme(tasPaie, sombre, false);
}
