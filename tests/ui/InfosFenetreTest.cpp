// Control values remembered per window class in INFOS_FENETRE, on SQLite and on MariaDB, and the
// window services.
#include "base/QELException.h"
#include "base/QELLog.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"
#include "ui/windows/QELInfosFenetre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

// QString lives in the global namespace, so GoogleTest finds this printer by argument-dependent
// lookup only if it is declared there too. Inside the anonymous namespace below it would not be
// picked up, and failed comparisons would not show the text this way.
inline void PrintTo(const QString &texte, std::ostream *os)
{
    *os << texte.toStdString();
}

class TFenetreClient : public QWidget
{
    Q_OBJECT

public:
    explicit TFenetreClient(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *disposition = new QVBoxLayout(this);
        EditNom = new QLineEdit(this);
        // The object name becomes the left side of the stored pair, as in "EditNom=Dupont".
        // Changing it breaks the expected texts and the lookup by parameter name.
        EditNom->setObjectName(u"EditNom"_s);
        CocheActif = new QCheckBox(this);
        CocheActif->setObjectName(u"CocheActif"_s);
        Choix = new QComboBox(this);
        Choix->setObjectName(u"Choix"_s);
        disposition->addWidget(EditNom);
        disposition->addWidget(CocheActif);
        disposition->addWidget(Choix);
    }
    // The three controls are children of the window, which deletes them; these pointers are only
    // for access from the tests.
    QLineEdit *EditNom;
    QCheckBox *CocheActif;
    QComboBox *Choix;
};

// Same controls and object names under another class name. It shows that the row is chosen by the
// window's actual class, so values saved for the base class are not found from the derived one.
class TFenetreSalarie : public TFenetreClient
{
    Q_OBJECT

public:
    using TFenetreClient::TFenetreClient;
};

namespace {

const QString Superviseur = u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s;

QString DossierStructures()
{
    return CheminEssai("COMMON_DIR") + u"/base"_s;
}

// Runs the action and returns the message of the EQELException it throws, with its code if asked
// for. If nothing is thrown the result is empty and the code keeps its former value, so a
// comparison with an expected message fails. Exceptions of other types pass through to the test.
QString MessageDe(const std::function<void()> &action, int *code = nullptr)
{
    try {
        action();
    } catch (const EQELException &e) {
        if (code)
            *code = e.Code();
        return e.Message();
    }
    return {};
}

// The supervisor base, with its table of window information, on one engine.
class InfosFenetreTest : public ::testing::TestWithParam<QString>
{
protected:
    // Both branches must end the same way: "nom" designates a base known to QELBdd that holds an
    // empty INFOS_FENETRE table. The tests then use only that name and never ask which engine is
    // behind it.
    void SetUp() override
    {
        if (GetParam() == u"SQLite"_s) {
            // A fresh unique file name per test keeps rows of one test out of the next, which the
            // row counts rely on.
            nom = QDir(TestSupport::ProcessFolder())
                      .filePath(QUuid::createUuid().toString(QUuid::Id128) + u".db"_s);
            base.reset(QELBdd::CreerConnexion(nom, nom, true, QString(), DossierStructures(), Superviseur,
                                              QString()));
            QELBdd::ExecuterSQL(nom,
                                u"CREATE TABLE INFOS_FENETRE (IF_CODE INTEGER PRIMARY KEY AUTOINCREMENT, "
                                u"IF_FENETRE VARCHAR(100) NOT NULL, IF_INFO TEXT, IF_INFO_SUPP TEXT)"_s);
        } else {
            QEL_EXIGER_SERVEUR_MARIADB(serveur);
            // The table is created through a direct connection, before the QELBdd connection to
            // the same database is set up and opened.
            TMariaDBConnexion cnx;
            cnx.Connecter(serveur.Parametres());
            cnx.Executer(u"CREATE TABLE INFOS_FENETRE (IF_CODE INT AUTO_INCREMENT PRIMARY KEY, "
                         u"IF_FENETRE VARCHAR(100) NOT NULL, IF_INFO TEXT, IF_INFO_SUPP TEXT)"_s);
            const TMariaDBParametres p = serveur.Parametres();
            nom = serveur.Nom();
            base.reset(QELBdd::CreerConnexionMariaDB(nom, p.Hote, QString::number(p.Port), p.Utilisateur,
                                                     p.MotDePasse, DossierStructures(), Superviseur, false));
            base->SetDatabaseName(nom);
            base->Open();
        }
    }

    // The stored row of a window class: IF_INFO and IF_INFO_SUPP, or nothing.
    QStringList Ligne(const QString &classe)
    {
        // The class name is placed in the statement as is, so pass only plain names without
        // quotes. An absent row gives an empty list, while a row with empty columns gives two
        // empty strings; callers can tell them apart.
        const std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(
            nom, u"SELECT IF_INFO, IF_INFO_SUPP FROM INFOS_FENETRE WHERE IF_FENETRE = '%1'"_s.arg(classe),
            true));
        if (q->IsEmpty())
            return {};
        return {q->Fields(0)->AsString(), q->Fields(1)->AsString()};
    }
    int NombreLignes() { return QELBdd::CompterNbEnregTable(nom, u"INFOS_FENETRE"_s); }

    // Members are destroyed in reverse order, so the connection held by "base" goes before the
    // temporary server database declared here. Keep this order.
    ServeurMariaDB::BaseTemporaire serveur;
    QString nom;
    std::unique_ptr<TQELDataBase> base;
};

TEST_P(InfosFenetreTest, ControlValuesAreSavedPerWindowClassAndRestored)
{
    TFenetreClient fenetre;
    fenetre.EditNom->setText(u"Dupont"_s);
    QELInfosFenetre::SauverValeurControle(nom, fenetre.EditNom);
    EXPECT_EQ(Ligne(u"TFenetreClient"_s), (QStringList{u"EditNom=Dupont"_s, QString()}));

    // Saving the same value again runs no statement.
    QELLog::Ecrire(u"Repere"_s, nom);
    QELInfosFenetre::SauverValeurControle(nom, fenetre.EditNom);
    QStringList trace;
    QELLog::RetournerFinTracer(trace, 31);
    // A list search with a regular expression must match the whole line, hence the ".*" at both
    // ends.
    const qsizetype repere = trace.indexOf(QRegularExpression(u".*TRACE\\|Repere -> .*"_s));
    // Only lines from the marker on are examined, which leaves out the statement of the first
    // save. Without this stop, an index of -1 would make the loop examine lines written before the
    // marker as well.
    ASSERT_GE(repere, 0);
    for (const QString &ligne : trace.mid(repere))
        EXPECT_FALSE(ligne.contains(u"INSERT"_s) || ligne.contains(u"UPDATE"_s)) << qPrintable(ligne);

    fenetre.CocheActif->setChecked(true);
    fenetre.EditNom->setText(u"Jean Pierre"_s);
    QELInfosFenetre::SauverValeursControles(nom, {fenetre.CocheActif, fenetre.EditNom});
    // EditNom comes first although it was given second: its pair was already in the row and is
    // replaced in place, while CocheActif is new and goes to the end. The pair holding a space is
    // quoted as a whole, and ";" separates the pairs.
    EXPECT_EQ(Ligne(u"TFenetreClient"_s).value(0), u"\"EditNom=Jean Pierre\";CocheActif=True"_s);

    // Another window of the class finds them; a window of another class has its own row.
    TFenetreClient autre;
    EXPECT_TRUE(QELInfosFenetre::RestaurerValeursControles(nom, {autre.EditNom, autre.CocheActif}));
    EXPECT_EQ(autre.EditNom->text(), u"Jean Pierre"_s);
    EXPECT_TRUE(autre.CocheActif->isChecked());
    QString valeur;
    // The parameter name is found whatever its case: "editnom" reads the pair saved as "EditNom".
    EXPECT_TRUE(QELInfosFenetre::RecupererValeurParam(nom, &autre, u"editnom"_s, valeur));
    EXPECT_EQ(valeur, u"Jean Pierre"_s);

    TFenetreSalarie salarie;
    salarie.EditNom->setText(u"inchangé"_s);
    EXPECT_FALSE(QELInfosFenetre::RestaurerValeurControle(nom, salarie.EditNom));
    EXPECT_EQ(salarie.EditNom->text(), u"inchangé"_s);
    // A free parameter goes into the same kind of row as control values. This one creates the row
    // of TFenetreSalarie, hence two rows in all.
    QELInfosFenetre::SauverValeurParam(nom, &salarie, u"Tri"_s, u"NOM"_s);
    EXPECT_EQ(NombreLignes(), 2);
    // Every control is tried; one without a value makes the answer false.
    salarie.CocheActif->setChecked(true);
    EXPECT_FALSE(QELInfosFenetre::RestaurerValeursControles(nom, {salarie.CocheActif, autre.EditNom}));
    // With no control to restore, none can fail, so the answer is true.
    EXPECT_TRUE(QELInfosFenetre::RestaurerValeursControles(nom, {}));
}

// Values that are delicate for the pair text or for the statement come back as they were, except ";".
TEST_P(InfosFenetreTest, DelicateValuesComeBack)
{
    // Each value is saved, then read into another window. As ";" separates the pairs, "a;b" comes
    // back as "a,b". The fifth case would end a double-quoted literal and set IF_INFO_SUPP if it
    // were put raw into the statement; the check after the loop expects that column to stay empty.
    const struct
    {
        QString Valeur;
        QString Relue;
    } cas[] = {
        {u"a,b"_s, u"a,b"_s},
        {u"a;b"_s, u"a,b"_s},
        {u"dit \"oui\""_s, u"dit \"oui\""_s},
        {u"C:\\paie\\\"x\\"_s, u"C:\\paie\\\"x\\"_s},
        {u"x\", IF_INFO_SUPP = \"y"_s, u"x\", IF_INFO_SUPP = \"y"_s},
        {u"l'été = 3"_s, u"l'été = 3"_s},
        {QString(), QString()},
    };
    TFenetreClient fenetre;
    for (const auto &c : cas) {
        fenetre.EditNom->setText(c.Valeur);
        QELInfosFenetre::SauverValeurControle(nom, fenetre.EditNom);
        TFenetreClient autre;
        // The starting text proves that the restore really writes. In the last case an empty value
        // must replace "avant" and still count as found, unlike a value never saved.
        autre.EditNom->setText(u"avant"_s);
        EXPECT_TRUE(QELInfosFenetre::RestaurerValeurControle(nom, autre.EditNom)) << qPrintable(c.Valeur);
        EXPECT_EQ(autre.EditNom->text(), c.Relue) << qPrintable(c.Valeur);
    }
    EXPECT_EQ(NombreLignes(), 1);
    EXPECT_EQ(Ligne(u"TFenetreClient"_s).value(1), QString());
}

// Also when it names a column: it stays a text.
TEST_P(InfosFenetreTest, TheSupplementaryTextIsCarriedOver)
{
    // If the supplementary text were written back as a column reference, it would become the row's
    // own IF_FENETRE, 'TFenetreClient', instead of staying 'IF_FENETRE'.
    QELBdd::ExecuterSQL(nom, u"INSERT INTO INFOS_FENETRE (IF_FENETRE, IF_INFO, IF_INFO_SUPP) "
                             u"VALUES ('TFenetreClient', 'EditNom=A', 'IF_FENETRE')"_s);
    TFenetreClient fenetre;
    fenetre.EditNom->setText(u"B"_s);
    QELInfosFenetre::SauverValeurControle(nom, fenetre.EditNom);
    EXPECT_EQ(Ligne(u"TFenetreClient"_s), (QStringList{u"EditNom=B"_s, u"IF_FENETRE"_s}));
    EXPECT_EQ(NombreLignes(), 1);
}

TEST_P(InfosFenetreTest, RefusalsNameWhatIsMissing)
{
    TFenetreClient fenetre;
    // Starts at -1 so that the 0 expected below can only come from the caught exception.
    int code = -1;
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::SauverValeurControle(nom, fenetre.Choix); }, &code),
              u"QELInfosFenetre.ObtenirValeurControle() : Type de controle QComboBox non géré"_s);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::SauverValeurControle(nom, nullptr); }),
              u"QELInfosFenetre.SauverValeurControle() : Le contrôle donné n'est pas instancié"_s);
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::RestaurerValeurControle(nom, nullptr); }),
              u"QELInfosFenetre.RestaurerValeurControle() : Le contrôle donné n'est pas instancié"_s);
    QString valeur;
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::RecupererValeurParam(nom, nullptr, u"X"_s, valeur); }),
              u"QELInfosFenetre.LireInfosFenetre() : La fenêtre donnée n'est pas instanciée"_s);

    // A value that is not a boolean for a check box is refused, not taken as unchecked.
    QELInfosFenetre::SauverValeurParam(nom, &fenetre, u"CocheActif"_s, u"peut-être"_s);
    EXPECT_THROW(QELInfosFenetre::RestaurerValeurControle(nom, fenetre.CocheActif), EQELException);

    QELBdd::ExecuterSQL(nom, u"DROP TABLE INFOS_FENETRE"_s);
    // The connection is reopened so that the checks below run on one opened without the table.
    // Reading then simply answers false, whereas writing throws with code 1.
    base->Close();
    base->Open();
    EXPECT_FALSE(QELInfosFenetre::RestaurerValeurControle(nom, fenetre.EditNom));
    EXPECT_EQ(MessageDe([&] { QELInfosFenetre::SauverValeurControle(nom, fenetre.EditNom); }, &code),
              u"QELInfosFenetre.EcrireInfosFenetre() (1) : La base \"%1\" ne possede pas de table "
              u"\"INFOS_FENETRE\""_s.arg(nom));
    EXPECT_EQ(code, 1);
}

// The parameter also serves as the test name suffix, so it must stay alphanumeric. SetUp compares
// it with "SQLite" and sends anything else to the MariaDB branch.
INSTANTIATE_TEST_SUITE_P(Moteurs, InfosFenetreTest, ::testing::Values(u"SQLite"_s, u"MariaDB"_s),
                         [](const auto &info) { return info.param.toStdString(); });

TEST(InfosFenetre, TaskbarHeightFromTheScreenAndItsAvailableArea)
{
    const QRect ecran(0, 0, 1920, 1080);
    // The height is the screen's minus the available one: 1080 - 1040 = 40, 1080 - 1052 = 28.
    // Identical areas give -1. When the difference tells nothing usable, because the panel is at
    // the side or no height is left, 30 is expected.
    const struct
    {
        QRect Disponible;
        int Hauteur;
    } cas[] = {
        {ecran, -1},                    // no panel
        {QRect(0, 0, 1920, 1040), 40},  // at the bottom
        {QRect(0, 28, 1920, 1052), 28}, // at the top
        {QRect(64, 0, 1856, 1080), 30}, // on the left, as tall as the screen
        {QRect(0, 0, 1920, 0), 30},     // nothing left to windows
    };
    for (const auto &c : cas)
        EXPECT_EQ(QELInfosFenetre::HauteurBarreDeTache(ecran, c.Disponible), c.Hauteur)
            << c.Disponible.width();
    EXPECT_EQ(QELInfosFenetre::ObtenirHauteurBarreDeTache(),
              QELInfosFenetre::HauteurBarreDeTache(QGuiApplication::primaryScreen()->geometry(),
                                                   QGuiApplication::primaryScreen()->availableGeometry()));
}

TEST(InfosFenetre, FocusMovesAlongTheTabOrderAndWraps)
{
    QWidget fenetre;
    auto *disposition = new QVBoxLayout(&fenetre);
    QLineEdit *e1 = new QLineEdit(&fenetre);
    disposition->addWidget(new QLabel(u"Nom"_s, &fenetre));
    QLineEdit *e2 = new QLineEdit(&fenetre);
    QLineEdit *e3 = new QLineEdit(&fenetre);
    for (QWidget *w : {e1, e2, e3})
        disposition->addWidget(w);
    // Tab order follows creation: e1, e2, e3. With e2 disabled and the label taking no focus, only
    // e1 and e3 remain, so each step wraps or jumps over e2.
    e2->setEnabled(false);
    fenetre.show();

    e3->setFocus();
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&fenetre, true), e1);
    EXPECT_EQ(fenetre.focusWidget(), e1);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&fenetre, false), e3);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&fenetre, false), e1);

    // Nothing can take the focus: nothing moves.
    e1->setEnabled(false);
    e3->setEnabled(false);
    // Taken after both fields are disabled, since Qt may itself move the focus away from a widget
    // being disabled.
    QWidget *avant = fenetre.focusWidget();
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&fenetre, true), nullptr);
    EXPECT_EQ(fenetre.focusWidget(), avant);
}

TEST(InfosFenetre, ActivatingAWindowGivesItTheKeyboard)
{
    QWidget premiere;
    QWidget seconde;
    premiere.show();
    seconde.show();
    // The first window comes again at the end to check that one already shown and left behind can
    // be made active once more.
    for (QWidget *fenetre : {&premiere, &seconde, &premiere}) {
        QELInfosFenetre::ActiverFenetre(fenetre);
        // Activation reaches the application through events, so they must be processed before the
        // active window is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), fenetre);
    }
    // A null window must be accepted; the test requires only that the call returns.
    QELInfosFenetre::ActiverFenetre(nullptr);
}

} // namespace

#include "InfosFenetreTest.moc"
