// The data-entry base form over a SQLite base: places kept in the settings store, tables opened and
// closed with the form, the key dialog's duplicate check, deletion with confirmation, the caption.
#include "ui/forms/FicheBDD.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/RegistreIni.h"
#include "base/RegistryStore.h"
#include "base/theme/QELLangue.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/report/Rapport.h"
#include "tests/support/TestSupport.h"
#include "ui/forms/FicheQel.h"
#include "ui/forms/InitialisationFenetres.h"
#include "ui/grids/DBEdit.h"
#include "ui/grids/EditMonnaie.h"
#include "ui/grids/FormAjoutEnreg.h"
#include "ui/grids/QELCustomStringGrid.h"
#include "ui/macro/ActionsMacro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the data-entry base form through a small client form over a throwaway SQLite base.
// Showing the form restores its place and opens its table; hiding or closing it posts a pending
// edit, saves the place and closes queries. Dialogs run modal loops, so a test queues its answer
// before the call that opens one. Message boxes go through a hook that collects their texts, which
// the tests then compare. The settings root below is shared by the form, which writes under it,
// and the tests, which read and alter the same entries.
const QString Racine = u"Software\\QelGroupe\\Superviseur\\Fenetres"_s;

// Stands for a real form derived from TFicheBDD. Without a base name it has only its panel and the
// data pointers stay null, so tests that use them must pass one.
class TFicheClients : public TFicheBDD
{
    Q_OBJECT

public:
    explicit TFicheClients(const QString &Nom, const QString &Base = QString())
    {
        // The object name matters: it is the section where the form's place is saved, and two
        // forms built with the same name share that place.
        setObjectName(Nom);
        setWindowTitle(u"Clients"_s);
        resize(400, 300);
        SetRacineBaseRegistre(Racine);
        Panneau = new QFrame(this);
        Panneau->setObjectName(u"PanelDetail"_s);
        Panneau->setProperty("Tag", -2);
        // This starting size differs from the sizes the tests set later, so a restored size cannot
        // be mistaken for the default.
        Panneau->setGeometry(0, 0, 100, 60);
        if (Base.isEmpty())
            return;
        // The datasets are created under Composants(), and the form's own lists then count one
        // table and two queries.
        Clients = new TQELTable(Composants());
        Clients->SetDatabaseName(Base);
        Clients->SetTableName(u"CLIENT"_s);
        Clients->SetModeChargement(mcComplet);
        Source = new TDataSource(Composants());
        Source->SetDataSet(Clients);
        Code = new TDBEdit(this);
        Code->SetDataSource(Source);
        Code->SetDataField(u"CODE"_s);
        Requete = new TQELQuery(Composants());
        Requete->SetDatabaseName(Base);
        Requete->SetSQL(u"SELECT * FROM CLIENT"_s);
        Gardee = new TQELQuery(Composants());
        Gardee->SetDatabaseName(Base);
        Gardee->SetSQL(u"SELECT * FROM CLIENT"_s);
        // Two queries with the same SQL differ only by this tag, which keeps this one open when
        // the form hides.
        Gardee->SetTag(-2);
    }
    QFrame *Panneau;
    TQELTable *Clients = nullptr;
    TDataSource *Source = nullptr;
    TDBEdit *Code = nullptr;
    TQELQuery *Requete = nullptr;
    TQELQuery *Gardee = nullptr;
};

// Answers the next modal window: the key dialog with a code, a question with its Yes button.
void RepondreProchaineFenetre(const QString &Code)
{
    // Must be called before the code that opens the window: the shot fires once the modal loop
    // runs. The code is captured by value because this function has returned by then. With no
    // modal window it does nothing, and an unexpected one is closed so that the test does not
    // hang.
    QTimer::singleShot(0, qApp, [Code] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialogue = qobject_cast<TFormAjoutEnreg *>(modal)) {
            dialogue->MaskEditClePrimaire->setText(Code);
            dialogue->accept();
        } else if (auto *boite = qobject_cast<QMessageBox *>(modal)) {
            boite->button(QMessageBox::Yes)->click();
        } else if (modal) {
            modal->close();
        }
    });
}

// Gives each test a fresh base with two clients, no saved settings and an empty list of messages.
class FicheBDDTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(RegistryStore::FichierUtilisateur());
        // Texts are collected instead of shown, so that no message box blocks the test. The hook
        // holds this fixture's address, so TearDown must remove it before the fixture goes.
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
        nom = QDir(TestSupport::ProcessFolder())
                  .filePath(QUuid::createUuid().toString(QUuid::Id128) + u".db"_s);
        base.reset(QELBdd::CreerConnexion(nom, nom, true, QString(), TestSupport::DataFile(u"dal"_s),
                                          u"DB_CLIENTS.STRUCT"_s, QString()));
        QELBdd::ExecuterSQL(nom,
                            u"CREATE TABLE CLIENT (ID INTEGER PRIMARY KEY AUTOINCREMENT, CODE VARCHAR(10), "
                            u"NOM VARCHAR(30), NOTE TEXT, ACTIF BOOLEAN, NAISSANCE DATETIME, SOLDE FLOAT)"_s);
        // Anne is active and Bruno is not, which the filtered duplicate test relies on.
        QELBdd::ExecuterSQL(nom, u"INSERT INTO CLIENT (CODE, NOM, ACTIF) VALUES ('A1', 'Anne', 1)"_s);
        QELBdd::ExecuterSQL(nom, u"INSERT INTO CLIENT (CODE, NOM, ACTIF) VALUES ('B2', 'Bruno', 0)"_s);
        // The new table's catalogue is read now, not at the first opening (which would close the
        // datasets open by then).
        QELBdd::RafraichirDataBase(base.get());
    }
    void TearDown() override
    {
        Hooks::DefinirMessageOK({});
        QFile::remove(RegistryStore::FichierUtilisateur());
    }

    QString nom;
    std::unique_ptr<TQELDataBase> base;
    QStringList Messages;
};

} // namespace

TEST_F(FicheBDDTest, MenuFormsOpenMaximisedOthersNormal)
{
    // With no saved settings, the object name alone makes the difference between these two forms.
    TFicheClients menu(u"FormMenuPrincipal"_s);
    menu.show();
    EXPECT_TRUE(menu.windowState() & Qt::WindowMaximized);
    TFicheClients clients(u"FormClients"_s);
    clients.show();
    EXPECT_FALSE(clients.windowState() & Qt::WindowMaximized);
}

TEST_F(FicheBDDTest, PlacesAndPanelsComeBackAndOffDesktopPlacesCentre)
{
    // Places are taken from the screen's usable area, so that they count as on the desktop
    // whatever the screen.
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TFicheClients f(u"FormClients"_s);
        f.show();
        f.move(ecran.left() + 20, ecran.top() + 30);
        f.resize(380, 280);
        f.Panneau->resize(140, 70);
        // Hiding the form is what saves its place; the next form of the same name reads it when
        // shown.
        f.hide();
    }
    {
        TFicheClients g(u"FormClients"_s);
        g.show();
        EXPECT_EQ(g.pos(), QPoint(ecran.left() + 20, ecran.top() + 30));
        EXPECT_EQ(g.size(), QSize(380, 280));
        EXPECT_EQ(g.Panneau->size(), QSize(140, 70));
        // Maximised: only the state and the panels are kept.
        g.setWindowState(Qt::WindowMaximized);
        g.Panneau->resize(150, 75);
        g.hide();
    }
    const TRegistreIni reg(Racine);
    // The state is saved as 2 for maximised, while the width is still the 380 of the normal
    // window, so that leaving the maximised state can give it back. The panel's new width of 150
    // is saved all the same.
    EXPECT_EQ(reg.ReadInteger(u"FormClients"_s, u"WindowState"_s, -1), 2);
    EXPECT_EQ(reg.ReadInteger(u"FormClients"_s, u"Width"_s, 0), 380);
    EXPECT_EQ(reg.ReadInteger(u"FormClients\\PanelDetail"_s, u"Width"_s, 0), 150);

    // A minimised form saves nothing.
    TRegistreIni(Racine).WriteInteger(u"FormClients"_s, u"WindowState"_s, 0);
    {
        TFicheClients h(u"FormClients"_s);
        h.show();
        h.setWindowState(Qt::WindowMinimized);
        h.hide();
    }
    // Still the 0 written just before, not a value for minimised. The reader was created earlier
    // and yet sees later writes.
    EXPECT_EQ(reg.ReadInteger(u"FormClients"_s, u"WindowState"_s, -1), 0);

    // A left edge at 90000 lies beyond the desktop, as after a screen is unplugged, and the form
    // must open centred instead of out of reach.
    TRegistreIni(Racine).WriteInteger(u"FormClients"_s, u"Left"_s, 90000);
    TFicheClients loin(u"FormClients"_s);
    loin.show();
    // Halving odd widths can shift the centre slightly, hence the margin of 2 pixels.
    EXPECT_NEAR(loin.frameGeometry().center().x(), loin.screen()->geometry().center().x(), 2);
}

TEST_F(FicheBDDTest, TablesOpenWithTheFormAndQueriesCloseWhenItHides)
{
    TFicheClients f(u"FormClients"_s, nom);
    f.show();
    // Nobody called Open on the table: showing the form did.
    EXPECT_TRUE(f.Clients->Active());
    EXPECT_EQ(f.Tables().size(), 1);
    EXPECT_EQ(f.Requetes().size(), 2);
    EXPECT_EQ(f.PanelsRedim().size(), 1);
    // Both queries are opened by hand, so that hiding the form has something to close and
    // something to spare.
    f.Requete->Open();
    f.Gardee->Open();
    f.hide();
    EXPECT_FALSE(f.Requete->Active());
    EXPECT_TRUE(f.Gardee->Active()) << "tag -2 stays open";

    // Hiding posts a pending edit.
    f.show();
    f.Clients->Edit();
    f.Clients->FieldByName(u"NOM"_s)->SetAsString(u"Annie"_s);
    f.hide();
    EXPECT_EQ(f.Clients->State(), dsBrowse);
    EXPECT_EQ(f.Clients->FieldByName(u"NOM"_s)->AsString(), u"Annie"_s);

    TFicheClients nonOuverte(u"FormClients"_s, nom);
    // Set before the form is shown, since showing is when tables open: tag -1 leaves the table
    // closed.
    nonOuverte.Clients->SetTag(-1);
    nonOuverte.show();
    EXPECT_FALSE(nonOuverte.Clients->Active());
}

// Closing posts the pending edit; a refused post keeps the window open with the record, whichever
// way the window is closed.
TEST_F(FicheBDDTest, RefusedPostKeepsTheWindowOpen)
{
    TFicheClients f(u"FormClients"_s, nom);
    f.show();
    bool refuser = true;
    // Throwing from BeforePost stops the post. The flag is captured by reference, so the test can
    // lift the refusal later without touching the handler.
    f.Clients->BeforePost = [&refuser](TDataSet *) {
        if (refuser)
            throw Exception(u"Nom refusé"_s);
    };
    f.Clients->Edit();
    f.Clients->FieldByName(u"NOM"_s)->SetAsString(u"Annie"_s);
    // The three ways out, close, accept and reject, each try to post, show the refusal and stay
    // open, which makes three identical messages. No exception gets out to the caller.
    EXPECT_FALSE(f.close());
    f.accept();
    f.reject();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Messages, QStringList(3, u"Nom refusé"_s));
    // The refused record is still being edited with the typed name in it, so the user loses
    // nothing.
    EXPECT_EQ(f.Clients->State(), dsEdit);
    EXPECT_EQ(f.Clients->FieldByName(u"NOM"_s)->AsString(), u"Annie"_s);

    refuser = false;
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Clients->State(), dsBrowse);
    EXPECT_EQ(f.Clients->FieldByName(u"NOM"_s)->AsString(), u"Annie"_s);
}

TEST_F(FicheBDDTest, AddingChecksTheKeyAgainstTheStore)
{
    TFicheClients f(u"FormClients"_s, nom);
    f.show();
    // The duplicate check depends on the current index: here CODE is the index, so codes must be
    // new.
    f.Clients->SetIndexFieldNames(u"CODE"_s);

    // Queued first, because Ajouter waits in the key dialog until it is answered.
    RepondreProchaineFenetre(u"B2"_s);
    EXPECT_FALSE(f.Ajouter(f.Clients, f.Code, false));
    EXPECT_EQ(Messages, QStringList{u"Code déjà existant !"_s});
    EXPECT_EQ(f.Clients->FieldByName(u"NOM"_s)->AsString(), u"Bruno"_s)
        << "the table shows the existing record";

    RepondreProchaineFenetre(u"C3"_s);
    EXPECT_TRUE(f.Ajouter(f.Clients, f.Code, false));
    // On success the table is left inserting, with the key already filled in. The test cancels, so
    // that the next step starts from a browsing table and C3 is not stored.
    EXPECT_EQ(f.Clients->State(), dsInsert);
    EXPECT_EQ(f.Clients->FieldByName(u"CODE"_s)->AsString(), u"C3"_s);
    f.Clients->Cancel();

    // A key with quotes is a value, never part of the statement.
    RepondreProchaineFenetre(u"x\" OR 1=1"_s);
    // Taken as a value, the text matches no client and the insertion starts. Spliced into the
    // statement, its OR part could match every row and report a duplicate.
    EXPECT_TRUE(f.Ajouter(f.Clients, f.Code, false));
    f.Clients->Cancel();

    // On a field outside the index, the duplicate goes in.
    f.Clients->SetIndexFieldNames(u"NOM"_s);
    // A1 exists, but the index is now on NOM, so CODE is not checked.
    RepondreProchaineFenetre(u"A1"_s);
    EXPECT_TRUE(f.Ajouter(f.Clients, f.Code, false));
    f.Clients->Cancel();

    // A filter on the table narrows the duplicate test.
    f.Clients->SetIndexFieldNames(u"CODE"_s);
    f.Clients->SetFilter(u"ACTIF = 'True'"_s);
    // Only active clients remain in the filtered table, and Bruno's B2 drops out of the duplicate
    // test.
    f.Clients->SetFiltered(true);
    Messages.clear();
    RepondreProchaineFenetre(u"B2"_s);
    // The last argument is true in this call alone, where the table is filtered.
    EXPECT_TRUE(f.Ajouter(f.Clients, f.Code, true)) << "B2 is not active";
    f.Clients->Cancel();

    RepondreProchaineFenetre(QString());
    QTimer::singleShot(0, qApp, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            static_cast<QDialog *>(modal)->reject();
    });
    // Calling without a table is an error that reaches the caller as an Exception, not a message.
    EXPECT_THROW(f.Ajouter(nullptr, f.Code, false), Exception);
}

TEST_F(FicheBDDTest, DeletingAsksFirstAndAnEmptyTableSaysSo)
{
    TFicheClients f(u"FormClients"_s, nom);
    f.show();
    // The question is answered with Yes; the empty code is not used for it.
    RepondreProchaineFenetre(QString());
    EXPECT_TRUE(f.Supprimer(f.Clients));
    // Counted in the base itself, so the record has really gone and is not merely hidden in the
    // table.
    EXPECT_EQ(QELBdd::CompterNbEnregTable(nom, u"CLIENT"_s), 1);
    RepondreProchaineFenetre(QString());
    EXPECT_TRUE(f.Supprimer(f.Clients));
    // The table is now empty: no answer is queued, and the refusal comes as a message. It is the
    // only message, so the two deletions before it were silent.
    EXPECT_FALSE(f.Supprimer(f.Clients));
    EXPECT_EQ(Messages, QStringList{u"Il n'y a plus d'enregistrement à supprimer !"_s});
}

TEST_F(FicheBDDTest, CaptionAndTypedPoint)
{
    TFicheClients f(u"FormClients"_s);
    f.MAJTitre(u"Dossier 12"_s);
    EXPECT_EQ(f.windowTitle(), u"Clients - Dossier 12"_s);
    // The new suffix replaces the old one instead of following it, and an empty text brings back
    // the bare caption.
    f.MAJTitre(u"Dossier 13"_s);
    EXPECT_EQ(f.windowTitle(), u"Clients - Dossier 13"_s);
    f.MAJTitre(QString());
    EXPECT_EQ(f.windowTitle(), u"Clients"_s);

    auto *saisie = new QLineEdit(&f);
    f.show();
    // The typed point becomes a comma only while the option is on. A new event is built for each
    // turn, and sendEvent handles it before returning.
    for (const bool gerer : {false, true}) {
        f.SetGererTouchePoint(gerer);
        saisie->clear();
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, u"."_s);
        QApplication::sendEvent(saisie, &point);
        EXPECT_EQ(saisie->text(), gerer ? u","_s : u"."_s);
    }
}

TEST_F(FicheBDDTest, ReportLabelsFollowTheLanguage)
{
    // Each row holds a context, the source text, then the text for languages 1 and 2. Solde has no
    // entry for language 2, to check what happens when a translation is missing.
    QELLangue::DefinirSourceDictionnaire(QList<QStringList>{
        {u"Clients"_s, u"Nom"_s, u"Name"_s, u"Nachname"_s},
        {u"Clients"_s, u"Solde"_s, u"Balance"_s},
    });
    TFicheClients f(u"FormClients"_s);
    f.SetContexteTraductionQR(u"Clients"_s);
    // Each label has a name, a caption and a hint that starts empty; the form keeps the first
    // caption in it.
    f.LibellesRapport() = {{u"LabelNom"_s, u"Nom"_s, QString()},
                           {u"LabelSolde"_s, u"Solde"_s, QString()},
                           {u"LabelVide"_s, QString(), QString()}};
    // Without a report the labels stay as they are.
    f.SetLangue(1);
    EXPECT_EQ(f.LibelleRapport(u"LabelNom"_s), u"Nom"_s);
    // Back to language 0, so that choosing 1 again below is a real change once a report is there.
    f.SetLangue(0);

    f.SetQuickRep(std::make_shared<TRapport>(u"Clients"_s));
    f.SetLangue(1);
    EXPECT_EQ(f.LibelleRapport(u"LabelNom"_s), u"Name"_s);
    EXPECT_EQ(f.LibelleRapport(u"LabelSolde"_s), u"Balance"_s);
    EXPECT_EQ(f.LibelleRapport(u"LabelVide"_s), QString());
    // Every change starts again from the first caption, kept in the hint.
    f.SetLangue(2);
    // The dictionary knows Nom but not Name, so Nachname can only come from the first caption.
    // Solde, without a second translation, goes back from Balance to its own text.
    EXPECT_EQ(f.LibelleRapport(u"LabelNom"_s), u"Nachname"_s);
    EXPECT_EQ(f.LibelleRapport(u"LabelSolde"_s), u"Solde"_s);
    EXPECT_EQ(f.LibellesRapport()[0].Hint, u"Nom"_s);
    f.SetLangue(0);
    EXPECT_EQ(f.LibelleRapport(u"LabelNom"_s), u"Nom"_s);
    // The dictionary is shared by the whole process, so the test's own rows are dropped at the
    // end.
    QELLangue::DefinirSourceDictionnaire(std::nullopt);
}

TEST_F(FicheBDDTest, ReportPreviewGetsTheFormsEventsAndButtons)
{
    TFicheClients f(u"FormClients"_s);
    // Without a report there is nothing to preview, and the result is null.
    EXPECT_EQ(f.Previsualiser(), nullptr);

    auto rapport = std::make_shared<TRapport>(u"Liste des clients"_s);
    // Writing before any CommencerPage goes on the first page; the call that follows starts the
    // second, which gives the two pages checked below.
    rapport->EcrireTexte(100, 100, QFont(), u"Anne"_s);
    rapport->CommencerPage();
    rapport->EcrireTexte(100, 100, QFont(), u"Bruno"_s);
    rapport->TerminerPage();
    f.SetQuickRep(rapport);
    bool mail = false;
    f.SurMailClick = [&mail](TFormPrevisuGen *, const QString &, const QString &) { mail = true; };
    int clics = 0;
    TGestionBoutonPrevGen boutons;
    // The settings count from 0 and the preview's buttons from 1: entry 1 here is button 2 there.
    // Entry 0 is left empty, so button 1 must not exist.
    boutons.HintBouton[1] = u"Relancer"_s;
    boutons.SurClickBouton[1] = [&clics] { ++clics; };
    f.GestionBoutonPrev = boutons;
    TFormPrevisuGen *vu = nullptr;
    // The event runs inside Previsualiser, before the window is shown, which lets a form adjust
    // the preview while it is still hidden.
    f.SurPrevisualiser = [&vu](TFormPrevisuGen *Prev) {
        vu = Prev;
        EXPECT_FALSE(Prev->isVisible()) << "the event comes before the preview shows";
    };

    // A QPointer turns null when its object is deleted, which lets the end of the test see that
    // the closed preview was freed.
    QPointer<TFormPrevisuGen> prev = f.Previsualiser();
    ASSERT_TRUE(prev);
    EXPECT_EQ(vu, prev.data());
    EXPECT_TRUE(prev->isVisible());
    EXPECT_FALSE(prev->isModal());
    EXPECT_FALSE(prev->GererMacros());
    EXPECT_EQ(prev->QuickRepActif(), rapport);
    EXPECT_EQ(prev->NbPages(), 2);
    EXPECT_FALSE(prev->Boutons(1));
    ASSERT_TRUE(prev->Boutons(2));
    prev->BoutonUtil(2)->click();
    EXPECT_EQ(clics, 1);
    // Closing frees it.
    prev->close();
    // Deferred deletions normally wait for an event loop, so they are carried out here by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prev.isNull());
    EXPECT_FALSE(mail);
}

TEST_F(FicheBDDTest, StartUpRegistersTheGridsMacroActionsAndListPicker)
{
    TEditMonnaie montant;
    // Before the start-up no action is registered for this editor, so the amount stays at zero.
    // This holds only if InitialiserFenetres has not yet run in the process, so tests calling it
    // must come later.
    ActionsMacro::Appliquer(&montant, amSaisir, u"12,5"_s);
    EXPECT_EQ(montant.Montant(), Currency());
    InitialiserFenetres();
    ActionsMacro::Appliquer(&montant, amSaisir, u"12,5"_s);
    EXPECT_EQ(montant.Montant(), Currency::FromDouble(12.5));

    // A code cell's ellipsis now opens the list picker, a modal window titled after the column.
    TQELCustomStringGrid grille;
    grille.SetColCount(2);
    grille.SetRowCount(2);
    grille.Colonnes().Add();
    // The second column added has index 1, the cell selected below.
    TQELCustomStringGridColonne *code = grille.Colonnes().Add();
    code->SetNature(ncChoix);
    code->SetListeValeurs({u"A=Alpha"_s, u"B=Beta"_s});
    QString vue;
    // Notes the class name of the modal window and closes it, which lets ClicBoutonEdition return.
    // The variable outlives the shot, as the call below waits for the window.
    QTimer::singleShot(0, qApp, [&vue] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            vue = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    grille.show();
    grille.SetCol(1);
    grille.SetRow(1);
    grille.ClicBoutonEdition();
    EXPECT_EQ(vue, u"TFormChoixListe"_s);
}

// The start-up sets the locked controls' shortcut for the session: F12 through a remote desktop.
TEST_F(FicheBDDTest, StartUpSetsTheShortcutKeyOfTheSession)
{
    // Starts from the ordinary shortcut, so that F12 at the end can only come from the start-up.
    TFicheQel::InitialiserToucheCtrlF2(false);
    qputenv("XRDP_SESSION", "1");
    // Runs on leaving the test, whatever its outcome. The variable is removed first, so that the
    // shortcut is then set without the remote session.
    const auto fin = qScopeGuard([] {
        qunsetenv("XRDP_SESSION");
        TFicheQel::InitialiserToucheCtrlF2(false);
    });
    // The variable must already be set here, since the start-up reads the session and chooses the
    // key during this call.
    InitialiserFenetres();
    EXPECT_EQ(TFicheQel::ToucheCtrlF2(), int(Qt::Key_F12));
}

#include "FicheBDDTest.moc"
