// The designer's arrangement tools and accessories offscreen: search and replace in the selection's
// texts, selection by kind, opening files from the ribbon, the calculator, character map and help
// commands against programs put on the PATH, and every element kind of the toolbox created, saved
// and reopened to print the same page.
#include "designer/Outils.h"
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "base/QELVersionFichier.h"
#include "designer/Accessoires.h"
#include "designer/Assistants.h"
#include "designer/Classes.h"
#include "designer/FormEdition.h"
#include "templates/ChampDynamique.h"
#include "tests/designer/AssistantsEssai.h"
#include "tests/designer/ModelesEssai.h"
#include "ui/menus/QELMenuRuban.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QToolButton>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Drives the designer's ribbon commands, outside programs and toolbox without a user. A test sets
// Action to play the user in the window a command opens, triggers the command, then reads the
// windows and messages recorded in Ouverts and Messages. Programs are replaced by shell scripts in
// a folder that is alone on the PATH for the life of a guard object. The last test creates each
// toolbox kind by mouse events and compares the printed pages before saving and after reopening.
class OutilsTest : public TAssistantsEssai
{
protected:
    void SetUp() override
    {
        TAssistantsEssai::SetUp();
        // Installed after the base fixture's own set-up so that nothing done there replaces it.
        // Each question gets its default button as the answer.
        Hooks::DefinirQuestion(
            [](const QString &, TMsgDlgType, TMsgDlgButtons, int Defaut) { return Defaut; });
    }
    void TearDown() override
    {
        TAssistantsEssai::TearDown();
        Hooks::DefinirQuestion({});
    }

    static void Clic(TFormEdition &F, QPoint P)
    {
        // The release event reports no button held, as Qt does for a real click. sendEvent returns
        // once the event is handled, so the caller can check the result at once.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(P), F.PanelFeuille()->mapToGlobal(QPointF(P)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(F.PanelFeuille(), &e);
        }
    }
    static QList<TCComposant *> Elements(TFormEdition &F)
    {
        QList<TCComposant *> liste;
        for (TCComposant *b : F.FondDePage().Elements())
            liste << static_cast<TCBande *>(b)->ComposantsEnfants().Elements();
        return liste;
    }
    // Prints to the preview device, which is shared by the forms, so the pages have to be
    // collected before another form prints. Preview pages are numbered from 1.
    static QList<QImage> Pages(TFormEdition &F)
    {
        F.TransfererFeuille(TDestinationImpression::diPrevu);
        QList<QImage> pages;
        for (int i = 1; i <= Peripheriques::Apercu().PageCount(); ++i)
            pages << Peripheriques::Apercu().ImagePage(i);
        return pages;
    }
};

// A folder of stand-in programs that the tests put alone on the PATH.
class TCheminProgrammes
{
public:
    explicit TCheminProgrammes(const QString &Nom)
        : FDossier(TestSupport::ProcessFolder() + u"/programmes-"_s + Nom)
        , FAncien(qgetenv("PATH"))
    {
        QDir(FDossier).removeRecursively();
        QDir().mkpath(FDossier);
        // From here on only this folder is searched. Scripts must therefore name outside programs
        // by their full path, as /bin/sleep and /bin/mv, or use what the shell has built in.
        qputenv("PATH", FDossier.toLocal8Bit());
    }
    // Puts back the PATH read before the constructor changed it. A second guard should be created
    // after the first is gone, or it would save the first one's folder as the old value.
    ~TCheminProgrammes() { qputenv("PATH", FAncien); }
    // A shell script of that name running Corps.
    QString Script(const QString &Nom, const QString &Corps) const
    {
        const QString chemin = FDossier + u'/' + Nom;
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + Corps.toLocal8Bit() + "\n");
        // Closed before it can be run: the text must have reached the disk, and Linux refuses to
        // execute a file still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return chemin;
    }
    const QString &Dossier() const { return FDossier; }

private:
    QString FDossier;
    QByteArray FAncien;
};

// A program that runs until stopped, and stops what it started with it.
const QString kAttente = u"trap 'kill $!; exit' TERM\n/bin/sleep 60 &\nwait"_s;

// Waits for a condition a started process brings about; false after a long while.
bool Attendre(const std::function<bool()> &Condition)
{
    // Polls every 20 ms for at most 20 seconds. The thread sleeps without handling Qt events, so
    // the condition must depend on something outside the event loop, such as a file or a process.
    QElapsedTimer montre;
    montre.start();
    while (!Condition()) {
        if (montre.elapsed() > 20000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST_F(OutilsTest, SearchAndReplaceInTheSelectedTexts)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    // Forgets the windows recorded so far, so that the later comparison sees the search window
    // only.
    Ouverts.clear();
    auto *calcul = Ajouter<TCCalcul>(f, 40, 40);
    calcul->SetCode(u"TOTAL"_s);
    calcul->Formule = u"[TOTAL_A]+1"_s;
    auto *label = Ajouter<TCLabel>(f, 40, 80);
    label->Caption = u"A £¤ A"_s;
    auto *rubrique = Ajouter<TCRubrique>(f, 40, 120);
    rubrique->SetCode(u"TOTAL_A;CLE"_s);
    auto *dyna = Ajouter<TCDyna>(f, 40, 160);
    dyna->SetCode(u"total"_s);
    dyna->FormatPerso = u"# ##0,00 A"_s;
    auto *court = Ajouter<TCLabelCourt>(f, 40, 200);
    court->Caption = u"A"_s;
    auto *horsSelection = Ajouter<TCLabel>(f, 40, 240);
    horsSelection->Caption = u"TOTAL A"_s;
    for (TCComposant *c : QList<TCComposant *>{calcul, label, rubrique, dyna, court})
        f.ChangerSelection(c, true);
    // Set to true by hand so that finding it false after the replacement proves that the command
    // marks the document as changed.
    f.Enregistre = true;

    // Through the ribbon's command: the window's texts, then "&Remplacer".
    const auto remplacer = [&](const QString &Chercher, const QString &Par, bool Format) {
        Action = [&](TFormAssistant &A) {
            auto &r = static_cast<TFormAssistantRemplacer &>(A);
            r.Chercher()->setText(Chercher);
            r.Remplacer()->setText(Par);
            r.DansFormat()->setChecked(Format);
            r.BoutonOk()->click();
        };
        f.Action(u"ActionQELBoutonRechRempl"_s)->trigger();
        // The lambda refers to the parameters of this call, which end with it, so it must not stay
        // installed.
        Action = {};
    };
    remplacer(u"TOTAL"_s, u"TOTAL_N"_s, false);
    EXPECT_EQ(Ouverts, QStringList{u"FormAssistantRemplacer"_s});
    // A calculated field's code and formula are one text; case counts.
    EXPECT_EQ(calcul->Code, u"TOTAL_N"_s);
    // The inserted TOTAL_N contains the searched TOTAL but is not searched again: [TOTAL_A]+1
    // becomes [TOTAL_N_A]+1 after a single replacement.
    EXPECT_EQ(calcul->Formule, u"[TOTAL_N_A]+1"_s);
    EXPECT_EQ(rubrique->Code, u"TOTAL_N_A;CLE"_s);
    EXPECT_EQ(dyna->Code, u"total"_s);
    EXPECT_EQ(horsSelection->Caption, u"TOTAL A"_s);
    EXPECT_FALSE(f.Enregistre);

    // A by AA once per occurrence; a text holding the characters of a marker keeps them; the custom
    // format only with the check box, kept to 32 characters; a short label to 64.
    remplacer(u"A"_s, u"AA"_s, false);
    EXPECT_EQ(label->Caption, u"AA £¤ AA"_s);
    EXPECT_EQ(dyna->FormatPerso, u"# ##0,00 A"_s);
    remplacer(u"A"_s, QString(40, u'B'), true);
    // The nine characters before the A stay and 40 B follow, 49 in all. Cutting at 32 leaves 23 of
    // them.
    EXPECT_EQ(dyna->FormatPerso, u"# ##0,00 "_s + QString(23, u'B'));
    // The first A became AA in the previous call, so two times 40 characters make 80, cut to 64.
    EXPECT_EQ(court->Caption.size(), 64);

    // An empty search text never occurs.
    const QString avant = label->Caption;
    // Called directly to read the number of replacements. Format replacement is on, so the custom
    // formats are covered too.
    EXPECT_EQ(TFormAssistantRemplacer::RemplacerDansSelection(f, QString(), u"X"_s, true), 0);
    EXPECT_EQ(label->Caption, avant);
}

TEST_F(OutilsTest, SelectionByKindCountsWhatItSelects)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    Ouverts.clear();
    auto *texte = Ajouter<TCLabel>(f, 40, 40);
    auto *court = Ajouter<TCLabelCourt>(f, 40, 80);
    auto *cercle = Ajouter<TCCercle>(f, 200, 40);
    auto *rectangle = Ajouter<TCShape>(f, 200, 80);
    auto *calcul = Ajouter<TCCalculDyna>(f, 200, 120);
    // Selected beforehand, and of a kind not chosen in the first round, to show that the command
    // replaces the selection instead of adding to it.
    f.ChangerSelection(calcul, false);

    const auto choisir = [&](const QStringList &Lignes, bool Double) {
        Action = [&](TFormAssistant &A) {
            auto &s = static_cast<TFormAssistantSelection &>(A);
            s.Liste()->clearSelection();
            for (int i = 0; i < s.Liste()->count(); ++i)
                s.Liste()->item(i)->setSelected(Lignes.contains(s.Liste()->item(i)->text()));
            // The double click is signalled on the first row whatever the chosen lines are, yet
            // the result expected below is that of the chosen lines.
            if (Double)
                Q_EMIT s.Liste()->itemDoubleClicked(s.Liste()->item(0));
            else
                s.BoutonOk()->click();
        };
        f.Action(u"ActionQELBoutonSelection"_s)->trigger();
        Action = {};
    };
    choisir({u"Labels"_s, u"Images"_s, u"Formes géométriques"_s}, false);
    EXPECT_EQ(Ouverts, QStringList{u"FormAssistantSelection"_s});
    // One label and two figures, the circle and the rectangle, make 3. Images are chosen as well
    // but the sheet has none.
    EXPECT_EQ(Messages, QStringList{u"3 eléments sélectionné(s) !"_s});
    // The frames before are gone; a short label is not a label of this list.
    EXPECT_EQ(f.Selecteurs().Composants(), (QList<TCComposant *>{cercle, rectangle, texte}));
    // Selecting is not a change to the document.
    EXPECT_TRUE(f.Enregistre);

    Messages.clear();
    choisir({u"Champs de calcul"_s, u"Labels courts"_s}, true);
    EXPECT_EQ(Messages, QStringList{u"2 eléments sélectionné(s) !"_s});
    // The comparison depends on order: the calculated field comes first although the short label
    // was created before it.
    EXPECT_EQ(f.Selecteurs().Composants(), (QList<TCComposant *>{calcul, court}));
    // The double click leaves the window open.
    EXPECT_EQ(Assistants::Fiche<TFormAssistantSelection>().result(), 0);

    // Nothing of the kinds chosen.
    Messages.clear();
    choisir({u"Liens Ole"_s, u"Graphiques"_s}, false);
    EXPECT_EQ(Messages, QStringList{u"0 eléments sélectionné(s) !"_s});
    // The two elements selected in the round before must be gone, not kept because nothing was
    // found.
    EXPECT_EQ(f.Selecteurs().Nombre(), 0);
}

TEST_F(OutilsTest, OpenCommandOpensTheChosenFilesInTurn)
{
    TFormEdition f;
    const QString premier = ModelesEssai::Ecrire(u"fond"_s, u"premier.mqt"_s);
    const QString second = ModelesEssai::Ecrire(u"fond"_s, u"second.mqt"_s);
    QELParametre::Ajouter(u"/RepEtat="_s, TestSupport::ProcessFolder());
    // Removes the parameter even when an assertion ends the test early, so that later tests do not
    // inherit the folder.
    const auto retablir = qScopeGuard([] { QELParametre::Supprimer(u"/RepEtat"_s); });
    QString depart = u"?"_s;
    QStringList choix;
    // The list is captured by reference: empty at the first trigger, which stands for a cancelled
    // dialog, and filled before the second.
    f.SurChoisirFichiers = [&](const QString &Depart) {
        depart = Depart;
        return choix;
    };
    EXPECT_EQ(f.Action(u"ActionQELBoutonOuvrir"_s)->shortcut(), QKeySequence(Qt::Key_F3));
    // Cancelled: nothing opens.
    f.Action(u"ActionQELBoutonOuvrir"_s)->trigger();
    EXPECT_EQ(depart, TestSupport::ProcessFolder());
    EXPECT_TRUE(f.NomFichier().isEmpty());
    choix = {premier, second};
    f.Action(u"ActionQELBoutonOuvrir"_s)->trigger();
    // Both files go through the same form, so the name left at the end is that of the last one
    // chosen.
    EXPECT_EQ(f.NomFichier(), second);
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join(u'|'));
    EXPECT_TRUE(f.Ruban()->isTabVisible(0));
}

TEST_F(OutilsTest, CalculatorAndCharacterMapFromThePathOnce)
{
    using Accessoires::TAccessoire;
    {
        // This guard lives in its own block so that the real PATH is back before the next guard
        // saves it.
        TCheminProgrammes vide(u"vide"_s);
        for (TAccessoire a : {TAccessoire::Calculatrice, TAccessoire::TableCaracteres})
            EXPECT_EQ(Accessoires::Lancer(a), 0);
        ASSERT_EQ(Messages.size(), 2);
        EXPECT_TRUE(Messages.at(0).startsWith(u"Aucune calculatrice n'est installée sur ce poste"_s));
        EXPECT_TRUE(Messages.at(1).startsWith(u"Aucune table de caractères n'est installée sur ce poste"_s));
    }
    Messages.clear();
    TCheminProgrammes chemin(u"calculatrice"_s);
    // The preferred one when several are installed.
    chemin.Script(u"xcalc"_s, kAttente);
    // Written after xcalc, and still the one expected to start: the choice follows the accessory's
    // own preference.
    const QString kcalc = chemin.Script(u"kcalc"_s, kAttente);
    TFormEdition f;
    // The ribbon command gives no process number, so Lancer is called after it. As the program is
    // already running, it returns that number and starts nothing.
    const auto lancer = [&] {
        f.Action(u"ActionQELBoutonCalculatrice"_s)->trigger();
        return Accessoires::Lancer(TAccessoire::Calculatrice);
    };
    const qint64 pid = lancer();
    // Must stop the test here: kill with 0 would signal the whole process group, the test program
    // included.
    ASSERT_GT(pid, 0);
    const auto arreter = qScopeGuard([&] { ::kill(pid_t(pid), SIGTERM); });
    QFile ligne(u"/proc/%1/cmdline"_s.arg(pid));
    ASSERT_TRUE(ligne.open(QIODevice::ReadOnly));
    // For a script the command line starts with the shell and then names the script, hence a
    // search for the path and not an equality.
    EXPECT_TRUE(ligne.readAll().contains(kcalc.toLocal8Bit()));
    // Still running: the command starts no second one.
    EXPECT_EQ(lancer(), pid);
    ::kill(pid_t(pid), SIGTERM);
    // A finished process has no readable entry, or an empty command line until its parent has
    // collected it. Looking for the script's path covers both, and also a number given to another
    // program.
    ASSERT_TRUE(Attendre([&] {
        QFile l(u"/proc/%1/cmdline"_s.arg(pid));
        return !l.open(QIODevice::ReadOnly) || !l.readAll().contains(kcalc.toLocal8Bit());
    }));
    const qint64 suivant = lancer();
    EXPECT_GT(suivant, 0);
    // A program that has ended must not be taken for a running one: the command starts a new
    // process.
    EXPECT_NE(suivant, pid);
    ::kill(pid_t(suivant), SIGTERM);
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join(u'|'));
}

TEST_F(OutilsTest, EditorHelpOpensItsPageOnTheHelpSite)
{
    const QString attendue = u"https://aide.vimel-tursk.fr/Aide%1/VirizurUzeze/VirizurUzeze.htm"_s.arg(
        QELVersionFichier::EstVersionAlpha() ? u"Alpha"_s : u"Prod"_s);
    EXPECT_EQ(Accessoires::PageAide().toString(), attendue);
    TCheminProgrammes chemin(u"aide"_s);
    const QString trace = chemin.Dossier() + u"/ouvert.txt"_s;
    // Writes the address to a temporary file and then renames it, so the awaited file is complete
    // as soon as it exists. The address is written without a line end, which allows the exact
    // comparison below.
    chemin.Script(u"xdg-open"_s, u"printf '%s' \"$1\" > \""_s + trace + u".tmp\" && /bin/mv \""_s + trace +
                                     u".tmp\" \""_s + trace + u'"');
    TFormEdition f;
    f.Action(u"ActionQELBoutonAideEditeur"_s)->trigger();
    ASSERT_TRUE(Attendre([&] { return QFile::exists(trace); }));
    EXPECT_EQ(ModelesEssai::Octets(trace), attendue.toUtf8());
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join(u'|'));
}

TEST_F(OutilsTest, EveryToolboxKindIsCreatedSavedAndReopenedToTheSamePage)
{
    TFormBoiteAOutils &outils = TFormEdition::BoiteAOutils();
    const QList<QAbstractButton *> boutons = outils.findChild<QButtonGroup *>()->buttons();
    // The selection and the 29 kinds of element.
    ASSERT_EQ(boutons.size(), 30);
    TFormEdition f;
    f.NouveauDocument(false, 0);
    QSet<TCClass> classes;
    int rang = 0;
    for (QAbstractButton *bouton : boutons) {
        // The selection button creates nothing. Skipping it leaves 29 buttons, the number of
        // classes expected after the loop.
        if (bouton->objectName() == u"SpeedButtonSelection"_s)
            continue;
        SCOPED_TRACE(qPrintable(bouton->objectName()));
        ASSERT_TRUE(outils.Presser(bouton->objectName()));
        ASSERT_NE(f.TypeCreationComposant, nullptr);
        classes << f.TypeCreationComposant;
        const int avant = int(Elements(f).size());
        // Lays the elements out in four columns 170 apart and rows 110 apart, so that no click
        // lands on an earlier position. Rank 5 gives column 1, row 1, that is the point (210,
        // 150).
        Clic(f, {40 + (rang % 4) * 170, 40 + (rang / 4) * 110});
        ASSERT_EQ(Elements(f).size(), avant + 1);
        // The kind is used for one click only, so the next round has to press its own button.
        EXPECT_EQ(f.TypeCreationComposant, nullptr);
        ++rang;
    }
    Assistants::Fiche<TFormAssistantLabel>().hide();
    Assistants::Fiche<TFormAssistantXLabel>().hide();
    // A set keeps equal classes once, so 29 entries prove that no two buttons create the same
    // class.
    EXPECT_EQ(classes.size(), 29);
    const QList<TCComposant *> crees = Elements(f);
    // One element anchored to a style, one lost below every band.
    crees.at(0)->AncreStyle = TEltStyle::esTitre;
    crees.at(1)->Top = 5000;

    // Taken after the two changes above, so that both printings show the same state of the
    // elements.
    const QList<QImage> avant = Pages(f);
    ASSERT_FALSE(avant.isEmpty());
    const QString fichier = TestSupport::ProcessFolder() + u"/toutes-sortes.mqt"_s;
    // Removes the file of an earlier run, which could otherwise be reopened in place of this one.
    QFile::remove(fichier);
    f.SurChoisirFichier = [&](const QString &) { return fichier; };
    ASSERT_TRUE(f.Enregistrer());

    TFormEdition relu;
    relu.OuvrirFichier(fichier);
    EXPECT_EQ(Elements(relu).size(), crees.size());
    const QList<QImage> apres = Pages(relu);
    // Stops on a different page count, since the loop below reads both lists by the same rank. The
    // images are then compared by their content.
    ASSERT_EQ(apres.size(), avant.size());
    for (int i = 0; i < avant.size(); ++i)
        EXPECT_TRUE(apres.at(i) == avant.at(i)) << "page " << i + 1;
    // Both counts come from the reopened file: the style anchor of the first element was stored,
    // and the second, saved at 5000, is still there to be brought back.
    EXPECT_EQ(relu.SelectionComposantsStyle(), 1);
    EXPECT_EQ(relu.RepositionnerComposantsPerdus(), 1);
}
