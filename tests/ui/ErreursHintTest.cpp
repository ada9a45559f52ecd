// The error list (continue or cancel, macro mode, links, printout), the information window (size,
// placement, closing, copy and preview) and the rich-text module's language.
#include "base/theme/DataModuleTheme.h"
#include "tests/support/TestSupport.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/macro/EtatMacro.h"
#include "ui/messages/DataModuleRTF.h"
#include "ui/messages/FormErreurs.h"
#include "ui/messages/FormHintFenetre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <QTimer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Clicks the named button of the error list once it is shown modally.
void CliquerQuandModal(const QString &Bouton)
{
    // The zero-delay timer fires only once an event loop runs, here the one of the modal list. It
    // must therefore be started before the call that opens the list, because that call blocks
    // until a button is clicked.
    QTimer::singleShot(0, [Bouton] {
        if (auto *fenetre = qobject_cast<TFormErreurs *>(QApplication::activeModalWidget()))
            fenetre->findChild<TXPBitBtn *>(Bouton)->click();
    });
}

TEST(FormErreursTest, ContinueOrCancelGivesTheAnswer)
{
    struct TCas
    {
        bool Continuer;
        QString Bouton;
        bool Attendu;
    };
    // The continue button is clicked only in the case that offers it; closing answers false
    // whether or not continuing was possible.
    for (const TCas &cas : {TCas{true, u"BitBtnContinuer"_s, true}, TCas{true, u"BitBtnFermer"_s, false},
                            TCas{false, u"BitBtnFermer"_s, false}}) {
        SCOPED_TRACE(cas.Bouton.toStdString());
        CliquerQuandModal(cas.Bouton);
        EXPECT_EQ(AfficherListeErreurs({u"Ligne 1"_s}, cas.Continuer, u"E1"_s, u"E2"_s, u"Titre"_s),
                  cas.Attendu);
    }

    // On a window that is not shown, isHidden() tells whether the button itself was hidden,
    // whereas isVisible() would be false in any case.
    TFormErreurs fenetre;
    EXPECT_FALSE(fenetre.BoutonContinuer());
    EXPECT_TRUE(fenetre.BitBtnContinuer->isHidden());
    EXPECT_EQ(fenetre.BitBtnFermer->text(), u"&Fermer"_s);
    fenetre.SetBoutonContinuer(true);
    EXPECT_FALSE(fenetre.BitBtnContinuer->isHidden());
    EXPECT_EQ(fenetre.BitBtnFermer->text(), u"A&nnuler"_s);
}

TEST(FormErreursTest, MacroShowsTheListForASecondAndReportsIt)
{
    // Registered macro lines put the program in macro mode. No click is scheduled here, so the
    // list has to close by itself or the test would hang.
    EtatMacro::DefinirLignesMacro({u"CLIC BitBtnOK"_s});
    EtatMacro::ViderCompteRendu();
    QElapsedTimer chrono;
    chrono.start();
    // With errors the answer is false even though continuing is allowed, and each line goes to the
    // report; the empty list further down answers true.
    EXPECT_FALSE(
        AfficherListeErreurs({u"Salarié 12 sans contrat"_s, u"Taux manquant"_s}, true, {}, {}, u"T"_s));
    EXPECT_GE(chrono.elapsed(), 1000);
    EXPECT_EQ(EtatMacro::CompteRenduMacro(), (QStringList{u"Salarié 12 sans contrat"_s, u"Taux manquant"_s}));
    EXPECT_TRUE(AfficherListeErreurs({}, true, {}, {}, u"T"_s));
    // The macro lines and the report outlive the test, so they are cleared to keep later tests out
    // of macro mode.
    EtatMacro::LibererLignesMacro();
    EtatMacro::ViderCompteRendu();
}

TEST(FormErreursTest, DoubleClickOpensTheLineLinkOnly)
{
    QStringList ouverts;
    // The recorder takes the place of the real opener, so no browser starts. It refers to a local
    // list and is removed before that list goes.
    TFormErreurs::DefinirOuvrirLien([&ouverts](const QString &Lien) { ouverts << Lien; });
    TFormErreurs fenetre;
    fenetre.ListBoxErreurs->addItems({u"a"_s, u"b"_s});
    QMap<int, QString> liens{{1, u"https://exemple.fr/aide"_s}};
    fenetre.AlimenterDictionnaireLienErreur(&liens);
    // Emptying the caller's map and then passing null must both leave the link in place: the
    // window works on its own copy, and null does not erase it.
    liens.clear();
    fenetre.AlimenterDictionnaireLienErreur(nullptr);
    for (int ligne : {0, 1})
        Q_EMIT fenetre.ListBoxErreurs->itemDoubleClicked(fenetre.ListBoxErreurs->item(ligne));
    TFormErreurs::DefinirOuvrirLien({});
    EXPECT_EQ(ouverts, QStringList{u"https://exemple.fr/aide"_s});
}

TEST(FormErreursTest, ALinkToAProgramIsNotRun)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/liens"_s;
    QDir().mkpath(dossier);
    // The script would create this file if it were run, so its absence shows that the link was not
    // executed.
    const QString temoin = dossier + u"/lance"_s;
    const QString programme = dossier + u"/programme.sh"_s;
    ASSERT_TRUE(TestSupport::EcrireProgramme(programme, "#!/bin/sh\ntouch '" + temoin.toUtf8() + "'\n"));
    TFormErreurs fenetre;
    fenetre.ListBoxErreurs->addItem(u"a"_s);
    const QMap<int, QString> liens{{0, programme}};
    fenetre.AlimenterDictionnaireLienErreur(&liens);
    fenetre.OuvrirLien(0);
    // A launched program would run in parallel, so it gets 300 ms to leave its mark before the
    // check.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(temoin));
}

TEST(FormErreursTest, PrintsTheLinesUnderTheCaptionOrWarns)
{
    TFormErreurs fenetre;
    fenetre.setWindowTitle(u"Contrôle des salariés"_s);
    QString avertissement;
    // The warning box blocks Imprimer, so the timer that reads and closes it is set up first.
    QTimer::singleShot(0, [&avertissement] {
        if (auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            avertissement = boite->text();
            boite->close();
        }
    });
    fenetre.Imprimer();
    EXPECT_EQ(avertissement, u"Aucune information à imprimer !"_s);

    fenetre.ListBoxErreurs->addItems({u"a"_s, u"b"_s});
    int pages = 0;
    TQRTexte::DefinirImpressionDirecte([&pages](TRapport &) { ++pages; });
    // With the preview off, printing goes straight to the callback installed above, which counts
    // the calls instead of using a printer.
    fenetre.QRTexte.SetApercu(false);
    fenetre.Imprimer();
    TQRTexte::DefinirImpressionDirecte({});
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(fenetre.QRTexte.Titre(), u"Contrôle des salariés"_s);
    EXPECT_EQ(fenetre.QRTexte.Donnees(), (QStringList{u"a"_s, u"b"_s}));
}

TEST(FormHintFenetreTest, SizeFollowsTheText)
{
    struct TCas
    {
        QList<int> Largeurs;
        QSize Attendue;
    };
    const int h = 15;
    // The expected sizes fit a width of the longest line plus 48, kept between 80 and 550, and a
    // height of 15 per line plus 36. So 20 gives 68, raised to 80, and 200 gives 248. Text wraps
    // at 502: 502 takes one line and 1100 takes three, hence 4 * h. Ten lines would need 186 but
    // stop at 170.
    for (const TCas &cas :
         {TCas{{600}, QSize(550, 2 * h + 36)}, TCas{{20}, QSize(80, h + 36)},
          TCas{{100, 200}, QSize(248, 2 * h + 36)}, TCas{{502, 1100}, QSize(550, 4 * h + 36)},
          TCas{QList<int>(10, 40), QSize(88, 170)}}) {
        QStringList lignes;
        for (int l : cas.Largeurs)
            lignes << QString::number(l);
        // Each line is its own width written as a number, and the measuring function reads it
        // back, so the result does not depend on installed fonts.
        EXPECT_EQ(TFormHintFenetre::TailleTexte(
                      lignes, [](const QString &L) { return L.toInt(); }, h),
                  cas.Attendue)
            << lignes.join(u',').toStdString();
    }
}

TEST(FormHintFenetreTest, StaysInsideTheDesktop)
{
    const QRect bureau = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget coin;
    // The control sits 30 pixels from the right edge and 20 from the bottom, so a window opened at
    // its centre would overflow unless it is moved back.
    coin.setGeometry(bureau.right() - 30, bureau.bottom() - 20, 20, 10);
    coin.show();
    QPointer<TFormHintFenetre> fenetre =
        AfficherHintFenetre(&coin, u"Un texte d'aide assez long"_s, u"Information"_s);
    EXPECT_TRUE(bureau.contains(fenetre->geometry()))
        << fenetre->geometry().x() << "," << fenetre->geometry().y();
    // The memo keeps 8 pixels at the left, right and bottom and 28 at the top, which makes the 16
    // and 36 taken off here.
    EXPECT_EQ(fenetre->MemoHint->geometry(), QRect(8, 28, fenetre->width() - 16, fenetre->height() - 36));
    fenetre->close();
}

TEST(FormHintFenetreTest, PlacementKeptCentredOrGiven)
{
    QWidget hote;
    hote.setGeometry(200, 150, 300, 200);
    hote.show();
    // Passing -2 for both coordinates puts the window at the centre of the 300 by 200 host, and
    // that position is kept in LeftSave and TopSave.
    QPointer<TFormHintFenetre> garde = AfficherHintFenetre(&hote, -2, -2, u"Texte"_s, {}, {}, {});
    EXPECT_EQ(garde->pos(), hote.mapToGlobal(QPoint(150, 100)));
    EXPECT_EQ(QPoint(garde->LeftSave, garde->TopSave), garde->pos());
    garde->close();
    QPointer<TFormHintFenetre> centre = AfficherHintFenetre(&hote, -1, 40, u"Texte"_s, {}, {}, {});
    // A left of -1 centres the window on the host's width: a window 80 wide would start 110 pixels
    // right of the host's left edge. The top of 40 is used as a screen coordinate, unchanged.
    EXPECT_EQ(centre->x(), hote.mapToGlobal(QPoint(0, 0)).x() - (centre->width() - 300) / 2);
    EXPECT_EQ(centre->y(), 40);
    centre->close();

    TFormHintFenetre sansControle(nullptr, u"x"_s, false, {}, {}, {});
    EXPECT_EQ(QPoint(sansControle.LeftSave, sansControle.TopSave), QPoint(0, 0));
}

TEST(FormHintFenetreTest, CopyPreviewAndClosing)
{
    // The window deletes itself when it closes, so a QPointer is used to see it go.
    QPointer<TFormHintFenetre> fenetre =
        new TFormHintFenetre(nullptr, u"Ligne 1\nLigne 2"_s, true, u"Titre"_s, u"C1"_s, u"C2"_s);
    fenetre->XPBitBtnCopier->click();
    EXPECT_EQ(QApplication::clipboard()->text(), u"Ligne 1\nLigne 2"_s);
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QApplication::sendEvent(fenetre->MemoHint, &touche);
    // Deletion is only posted, and no event loop is running here to carry it out, so it is
    // delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenetre.isNull());

    // Starts as true so that a callback that never runs also fails the test; the window must
    // already be hidden when its preview opens.
    bool visibleAuMoment = true;
    fenetre = new TFormHintFenetre(nullptr, u"x"_s, true, {}, {}, {},
                                   [&] { visibleAuMoment = fenetre->isVisible(); });
    fenetre->XPBitBtnApercu->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(visibleAuMoment);
    EXPECT_TRUE(fenetre.isNull());

    // Without its own preview the note is printed with the memo's lines.
    fenetre = new TFormHintFenetre(nullptr, u"a\nb"_s, true, u"Titre"_s, u"C1"_s, u"C2"_s);
    fenetre->QRTexteNote.SetApercu(false);
    QStringList imprime;
    // The lines are read inside the callback, while the window that owns the note still exists.
    TQRTexte::DefinirImpressionDirecte([&](TRapport &) { imprime = fenetre->QRTexteNote.Donnees(); });
    fenetre->XPBitBtnApercu->click();
    TQRTexte::DefinirImpressionDirecte({});
    EXPECT_EQ(imprime, (QStringList{u"a"_s, u"b"_s}));
}

// The copy button shows the theme's picture, standing out from the button in both themes, rather than
// a character the installed fonts may not draw, and says what it does.
TEST(FormHintFenetreTest, CopyButtonShowsTheThemesPicture)
{
    for (const bool sombre : {false, true}) {
        DataModuleTheme()->AppliquerTheme(tasPaie, sombre, false);
        TFormHintFenetre fenetre(nullptr, u"x"_s, true, {}, {}, {});
        const TXPBitBtn &bouton = *fenetre.XPBitBtnCopier;
        EXPECT_EQ(bouton.text(), QString()) << sombre;
        EXPECT_EQ(bouton.toolTip(), u"Copier"_s);
        EXPECT_FALSE(bouton.icon().isNull());
        const QImage image = bouton.GlypheChoisi().Image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << sombre;
        // The strokes' lightness, set against the button's.
        double somme = 0;
        int traits = 0;
        // Averages the lightness of the pixels that are more than half opaque, leaving out the
        // transparent background and faint edges. On the 0 to 255 scale, strokes averaging 40 on a
        // button of 200 differ by 160, well above the 60 required.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 128) {
                    somme += c.lightness();
                    ++traits;
                }
        // Also keeps the division below from having a zero count.
        ASSERT_GT(traits, 10) << sombre;
        EXPECT_GT(std::abs(somme / traits - bouton.palette().color(QPalette::Button).lightness()), 60)
            << sombre;
    }
    // The theme is shared by the whole process, so the light one is put back for the tests that
    // follow.
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
}

TEST(DataModuleRTFTest, OneInstanceSetToFrench)
{
    TDataModuleRTF *module = DataModuleRTF();
    EXPECT_EQ(module, TDataModuleRTF::ObtenirInstance());
    EXPECT_FALSE(module->LocalisationActive());
    module->Initialiser();
    EXPECT_EQ(module->Langue(), u"FR"_s);
    EXPECT_TRUE(module->LocalisationActive());
    EXPECT_EQ(module->Rechargements(), 1);
    TDataModuleRTF::LibererInstance();
    // Asking again after the release builds a new instance with no language set, which the last
    // call then frees.
    EXPECT_TRUE(DataModuleRTF()->Langue().isEmpty());
    TDataModuleRTF::LibererInstance();
}

} // namespace
