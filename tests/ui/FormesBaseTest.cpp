// The root forms: application zoom steps kept per user, scaling of a form by the zoom, and the
// spreading of a form over a monitor.
#include "base/Exception.h"
#include "base/QELRegistre.h"
#include "base/RegistryStore.h"
#include "ui/windows/FormePrincipale.h"
#include "ui/windows/QELForm.h"
#include "ui/windows/QELZoom.h"
#include "ui/windows/QelMultiEcrans.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <climits>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCle = u"Software\\VIMEL-TURSK\\Global"_s;

std::optional<QString> ZoomStocke()
{
    TRegistryKey cle;
    if (!cle.Ouvrir(HKEY_CURRENT_USER, kCle, false) || !cle.Valeur(u"ZoomAppli"_s))
        return std::nullopt;
    return cle.Valeur(u"ZoomAppli"_s)->Texte;
}

void StockerZoom(const std::optional<QString> &Texte)
{
    QFile::remove(RegistryStore::FichierUtilisateur());
    if (Texte)
        QELRegistre::Ecrire(HKEY_CURRENT_USER, kCle, u"ZoomAppli"_s, *Texte);
}

// Counts the rescalings the zoom steps ask for.
class FormeComptee : public TQELForm
{
public:
    int NbMisesAEchelle = 0;
    void ScaleForPPI(int NewPPI) override
    {
        ++NbMisesAEchelle;
        TQELForm::ScaleForPPI(NewPPI);
    }
};

class FormeZoomFixe : public TQELFormAbstraite
{
public:
    explicit FormeZoomFixe(double Zoom)
        : FZoom(Zoom)
    {}
    double ObtenirZoomEnCours() const override { return FZoom; }

private:
    double FZoom;
};

class FormesBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { StockerZoom(std::nullopt); }
    void TearDown() override
    {
        StockerZoom(std::nullopt);
        DefinirFormePrincipale(nullptr);
    }
};

} // namespace

TEST_F(FormesBaseTest, PasDuZoomLuDuRegistre)
{
    struct Cas
    {
        std::optional<QString> Stocke;
        int Valeur;
        QString Texte;
    };
    const Cas cas[] = {
        {std::nullopt, 96, u"100"_s}, {u"100"_s, 96, u"100"_s},  {u"110"_s, 106, u"110"_s},
        {u"120"_s, 115, u"120"_s},    {u"125"_s, 120, u"125"_s}, {u"105"_s, 96, u"100"_s},
        {u" 110"_s, 96, u"100"_s},    {u""_s, 96, u"100"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Stocke.value_or(u"(absent)"_s).toStdString());
        StockerZoom(c.Stocke);
        const TValeurZoom zoom = QELZoom::ObtenirZoomEnCours();
        EXPECT_EQ(zoom.Valeur, c.Valeur);
        EXPECT_EQ(zoom.Texte, c.Texte);
    }
}

TEST_F(FormesBaseTest, ZoomerDeZoomerReinitialiser)
{
    enum TOperation { opZoomer, opDeZoomer, opReinitialiser };
    struct Cas
    {
        std::optional<QString> Avant;
        TOperation Operation;
        std::optional<QString> Apres;
        bool MisAEchelle;
    };
    const Cas cas[] = {
        {std::nullopt, opZoomer, u"110"_s, true},
        {u"105"_s, opZoomer, u"110"_s, true},
        {u"120"_s, opZoomer, u"125"_s, true},
        {u"125"_s, opZoomer, u"125"_s, false},
        {std::nullopt, opDeZoomer, std::nullopt, false},
        {u" 110"_s, opDeZoomer, u" 110"_s, false},
        {u"110"_s, opDeZoomer, u"100"_s, true},
        {u"125"_s, opDeZoomer, u"120"_s, true},
        {u"125"_s, opReinitialiser, u"100"_s, true},
        {std::nullopt, opReinitialiser, u"100"_s, true},
    };
    for (const Cas &c : cas) {
        for (const bool avecForme : {true, false}) {
            SCOPED_TRACE(u"%1 op %2 forme %3"_s.arg(c.Avant.value_or(u"(absent)"_s))
                             .arg(int(c.Operation))
                             .arg(avecForme)
                             .toStdString());
            StockerZoom(c.Avant);
            FormeComptee forme;
            TQELFormAbstraite *cible = avecForme ? &forme : nullptr;
            switch (c.Operation) {
            case opZoomer:
                QELZoom::Zoomer(cible);
                break;
            case opDeZoomer:
                QELZoom::DeZoomer(cible);
                break;
            case opReinitialiser:
                QELZoom::Reinitialiser(cible);
                break;
            }
            EXPECT_EQ(ZoomStocke(), c.Apres);
            EXPECT_EQ(forme.NbMisesAEchelle, avecForme && c.MisAEchelle ? 1 : 0);
            // The form is scaled to the step just written.
            EXPECT_EQ(forme.PixelsPerInch(),
                      avecForme && c.MisAEchelle ? QELZoom::ObtenirZoomEnCours().Valeur : 96);
        }
    }
}

TEST_F(FormesBaseTest, FormeMiseAEchelleSansDeriveEtMaximiseeGardeSaTaille)
{
    TQELForm forme;
    QFont police = forme.font();
    police.setPointSizeF(10);
    forme.setFont(police);
    forme.resize(400, 300);
    auto *place = new QLabel(u"Placé"_s, &forme);
    place->setGeometry(10, 20, 100, 30);
    auto *fixe = new QLabel(&forme);
    fixe->setFixedSize(40, 40);
    fixe->move(200, 0);
    auto *gras = new QLabel(u"Titre"_s, &forme);
    QFont policeGras = gras->font();
    policeGras.setPointSizeF(8);
    policeGras.setBold(true);
    gras->setFont(policeGras);
    gras->move(0, 100);
    // A control that sets only the weight takes its size from the form.
    auto *herite = new QLabel(u"Hérité"_s, &forme);
    QFont policeHerite;
    policeHerite.setBold(true);
    herite->setFont(policeHerite);

    StockerZoom(u"125"_s);
    forme.show();
    EXPECT_EQ(forme.PixelsPerInch(), 120);
    EXPECT_EQ(forme.size(), QSize(500, 375));
    EXPECT_DOUBLE_EQ(forme.font().pointSizeF(), 12.5);
    EXPECT_EQ(place->geometry(), QRect(12, 25, 125, 38)); // 12.5 and 37.5 to even
    EXPECT_EQ(fixe->size(), QSize(50, 50));
    EXPECT_DOUBLE_EQ(gras->font().pointSizeF(), 10);
    EXPECT_TRUE(gras->font().bold());
    EXPECT_DOUBLE_EQ(herite->font().pointSizeF(), 12.5);
    EXPECT_DOUBLE_EQ(forme.RecupererZoom(), 1.2);

    // Stepping through every step and back gives the designed values again.
    QELZoom::Reinitialiser(&forme);
    for (int i = 0; i < 3; ++i)
        QELZoom::Zoomer(&forme);
    for (int i = 0; i < 3; ++i)
        QELZoom::DeZoomer(&forme);
    EXPECT_EQ(forme.PixelsPerInch(), 96);
    EXPECT_EQ(forme.size(), QSize(400, 300));
    EXPECT_DOUBLE_EQ(forme.font().pointSizeF(), 10);
    EXPECT_EQ(place->geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(fixe->size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(gras->font().pointSizeF(), 8);
    EXPECT_DOUBLE_EQ(forme.RecupererZoom(), 0.96);
    forme.hide();

    // Maximised when first shown: the design size is dropped, so scaling keeps the maximised size.
    TQELForm reference;
    reference.resize(400, 300);
    reference.showMaximized();
    const QSize tailleMaximisee = reference.size();
    TQELForm maximisee;
    maximisee.resize(400, 300);
    StockerZoom(u"125"_s);
    maximisee.showMaximized();
    EXPECT_EQ(maximisee.PixelsPerInch(), 120);
    EXPECT_EQ(maximisee.size(), tailleMaximisee);
    EXPECT_EQ(maximisee.ClientSizeConception(), QSize(0, 0));
    EXPECT_DOUBLE_EQ(maximisee.font().pointSizeF(), QApplication::font().pointSizeF() * 1.25);
}

// A zoom on a window as large as the screen keeps it whole on the screen, and the way back gives its
// former size.
TEST_F(FormesBaseTest, LeZoomGardeLaFenetreDansLEcranEtRevientASaTaille)
{
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    TQELForm forme;
    forme.setGeometry(ecran.left(), ecran.top(), ecran.width() - 40, ecran.height() - 40);
    forme.show();
    const QSize avant = forme.size();
    QELZoom::Zoomer(&forme);
    EXPECT_TRUE(ecran.contains(forme.frameGeometry()))
        << forme.frameGeometry().width() << "x" << forme.frameGeometry().height();
    QELZoom::Reinitialiser(&forme);
    EXPECT_EQ(forme.size(), avant);
}

// A window as narrow as its layout allows grows with the zoom and comes back to its design size on the way
// back: the minimum its layout held at the larger zoom (its text larger) does not keep it wider. Kept at
// close, that width was the next session's, and the window grew at every zoom and back.
TEST_F(FormesBaseTest, LeZoomRevientALaTailleMinimaleDeSaDisposition)
{
    TQELForm forme;
    auto *disposition = new QVBoxLayout(&forme);
    disposition->addWidget(
        new QLabel(u"Un libellé assez long pour fixer la largeur de la fenêtre"_s, &forme));
    forme.show();
    const QSize minimale = forme.minimumSize();
    forme.resize(minimale.width(), minimale.height() + 100);
    QApplication::processEvents();
    const QSize avant = forme.size();
    QELZoom::Zoomer(&forme);
    QApplication::processEvents();
    EXPECT_GT(forme.width(), avant.width());
    QELZoom::DeZoomer(&forme);
    QApplication::processEvents();
    EXPECT_EQ(forme.size(), avant);
    EXPECT_EQ(forme.minimumSize(), minimale);
}

TEST_F(FormesBaseTest, CibleSousQuatreVingtSeizeIgnoree)
{
    FormeZoomFixe forme(80);
    forme.resize(300, 200);
    const double points = forme.font().pointSizeF();
    forme.show();
    EXPECT_EQ(forme.PixelsPerInch(), 96);
    EXPECT_EQ(forme.size(), QSize(300, 200));
    EXPECT_DOUBLE_EQ(forme.font().pointSizeF(), points);
    EXPECT_DOUBLE_EQ(forme.RecupererZoom(), 0.8);
    // A density that the zoom brings above 96 scales.
    forme.ScaleForPPI(144);
    EXPECT_EQ(forme.PixelsPerInch(), 120);
    EXPECT_EQ(forme.size(), QSize(375, 250));
}

TEST_F(FormesBaseTest, AdapterZoom)
{
    struct Cas
    {
        QString Zoom;
        int Valeur;
        int Attendu;
    };
    const Cas cas[] = {
        {u"100"_s, 7, 7},     {u"110"_s, 10, 11},           {u"110"_s, 5, 6}, // 5.5 to even
        {u"110"_s, 15, 16},   {u"125"_s, 100, 125},         {u"125"_s, 2, 2}, // 2.5 to even
        {u"120"_s, -10, -12}, {u"100"_s, INT_MAX, INT_MAX},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE((c.Zoom + u" "_s + QString::number(c.Valeur)).toStdString());
        StockerZoom(c.Zoom);
        TQELForm forme;
        forme.ScaleForPPI(TQELFormAbstraite::DensiteEcran());
        EXPECT_EQ(forme.AdapterZoom(c.Valeur), c.Attendu);
    }
    StockerZoom(u"110"_s);
    TQELForm forme;
    forme.ScaleForPPI(TQELFormAbstraite::DensiteEcran());
    EXPECT_THROW(forme.AdapterZoom(INT_MAX), ERangeError);
    EXPECT_THROW(forme.AdapterZoom(INT_MIN), ERangeError);
}

TEST_F(FormesBaseTest, EchapFermeSeulementUneFormeModale)
{
    TQELForm fenetre;
    fenetre.show();
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&fenetre, &echap);
    EXPECT_TRUE(fenetre.isVisible());

    TQELForm dialogue;
    dialogue.setModal(true);
    dialogue.show();
    QKeyEvent echapModal(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialogue, &echapModal);
    EXPECT_FALSE(dialogue.isVisible());
    EXPECT_EQ(dialogue.result(), QDialog::Rejected);
}

TEST_F(FormesBaseTest, AffichageMultiEcrans)
{
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_FALSE(TQelMultiEcrans::GererAffichageMultiEcrans(nullptr).Valorise);

    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    const int barre =
        qMax(0, ecran.height() - QGuiApplication::primaryScreen()->availableGeometry().height());
    TQELForm forme;
    forme.setGeometry(10, 10, 100, 100);
    const TFormMultiEcrans primaire = TQelMultiEcrans::GererAffichageMultiEcrans(&forme);
    EXPECT_TRUE(primaire.Valorise);
    EXPECT_EQ(primaire.DefaultMonitor, dmPrimary);
    // Without a desktop panel the form covers the whole height, not one pixel more, its title bar
    // included.
    const QRect attendu(ecran.left(), ecran.top(), ecran.width(), ecran.height() - barre);
    EXPECT_EQ(QRect(primaire.Left, primaire.Top, primaire.Width, primaire.Height), forme.geometry());
    EXPECT_EQ(forme.geometry().marginsAdded(TQelMultiEcrans::MargesCadre(&forme)), attendu);
    EXPECT_EQ(forme.DefaultMonitor(), dmPrimary);

    QWidget principale;
    DefinirFormePrincipale(&principale);
    EXPECT_EQ(TQelMultiEcrans::GererAffichageMultiEcrans(&forme).DefaultMonitor, dmMainForm);

    QWidget active;
    active.show();
    QApplication::setActiveWindow(&active);
    ASSERT_EQ(QApplication::activeWindow(), &active);
    EXPECT_EQ(TQelMultiEcrans::GererAffichageMultiEcrans(&forme).DefaultMonitor, dmActiveForm);
    // Without a form nothing is spread, whatever the monitor.
    EXPECT_FALSE(TQelMultiEcrans::GererAffichageMultiEcrans(nullptr).Valorise);
}

// Every window the program shows opens whole inside the screen's available area, title bar included,
// whatever its stored place, its size or its minimum size; one already inside stays where it was.
TEST_F(FormesBaseTest, FenetresGardeesDansEcran)
{
    TQelMultiEcrans::InstallerGardeEcran();
    const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
    struct TCas
    {
        const char *Nom;
        QRect Place;
        QSize Minimum;
    };
    const TCas cas[] = {
        {"title bar above the screen", QRect(100, 0, 300, 200), {}},
        {"stored place off the bottom right", QRect(zone.right() - 50, zone.bottom() - 20, 300, 200), {}},
        {"taller than the screen", QRect(10, 10, 400, zone.height() + 200), {}},
        {"minimum larger than the screen", QRect(0, 0, 200, 200), zone.size() + QSize(300, 300)},
    };
    for (const TCas &c : cas) {
        QDialog dialogue;
        if (c.Minimum.isValid())
            dialogue.setMinimumSize(c.Minimum);
        dialogue.setGeometry(c.Place);
        dialogue.show();
        QApplication::processEvents();
        EXPECT_TRUE(zone.contains(dialogue.frameGeometry())) << c.Nom;
        EXPECT_LE(dialogue.minimumHeight(), zone.height()) << c.Nom;
    }

    // A root form scaled by the zoom past the screen's size is brought in as it shows.
    StockerZoom(u"125"_s);
    TQELForm forme;
    forme.SetClientSizeConception(zone.size());
    forme.move(zone.topLeft());
    forme.show();
    EXPECT_TRUE(zone.contains(forme.frameGeometry()));
    StockerZoom(std::nullopt);

    // Inside already: nothing moves.
    QDialog dedans;
    dedans.setGeometry(zone.left() + 80, zone.top() + 90, 200, 150);
    dedans.show();
    QApplication::processEvents();
    EXPECT_EQ(dedans.geometry(), QRect(zone.left() + 80, zone.top() + 90, 200, 150));
}

// A window narrower than its title is widened so that the window manager does not cut it, even one
// of fixed size; a popup or a window wide enough keeps its width.
TEST_F(FormesBaseTest, FenetresElargiesPourLeurTitre)
{
    TQelMultiEcrans::InstallerGardeEcran();
    const QString titre = u"Informations extraction de données de paie"_s;
    QDialog etroite;
    etroite.setWindowTitle(titre);
    etroite.setFixedSize(180, 120);
    etroite.show();
    QApplication::processEvents();
    const int voulue = TQelMultiEcrans::LargeurTitre(&etroite);
    EXPECT_GT(voulue, 180);
    EXPECT_EQ(etroite.width(), voulue);
    EXPECT_EQ(etroite.height(), 120);

    QDialog large;
    large.setWindowTitle(u"Court"_s);
    large.resize(500, 200);
    large.show();
    QApplication::processEvents();
    EXPECT_EQ(large.width(), 500);

    QWidget menu(nullptr, Qt::Popup);
    menu.setWindowTitle(titre);
    menu.resize(120, 80);
    menu.show();
    QApplication::processEvents();
    EXPECT_EQ(menu.width(), 120);
}

// A dialog shown without a place of its own opens centred over the window it was opened from, through a
// control of that window or over another dialog, and still so when it is widened for its title.
TEST_F(FormesBaseTest, DialoguesCentresSurLeurFenetre)
{
    TQelMultiEcrans::InstallerGardeEcran();
    const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget principale;
    principale.setGeometry(zone.left() + 60, zone.top() + 80, zone.width() - 160, zone.height() - 160);
    auto *controle = new QLabel(u"Tableau de bord"_s, &principale);
    principale.show();
    QApplication::processEvents();
    const auto ecart = [](const QWidget &Dialogue, const QWidget &Parent) {
        return (Dialogue.frameGeometry().center() - Parent.window()->frameGeometry().center())
            .manhattanLength();
    };
    QDialog bornes(controle);
    bornes.resize(300, 200);
    bornes.show();
    QApplication::processEvents();
    EXPECT_LE(ecart(bornes, principale), 4)
        << bornes.frameGeometry().x() << "," << bornes.frameGeometry().y();
    // Narrower than its title: widened, then centred again.
    QDialog colonnes(&bornes);
    colonnes.setWindowTitle(u"Informations extraction des données de paie"_s);
    colonnes.resize(120, 150);
    colonnes.show();
    QApplication::processEvents();
    EXPECT_GT(colonnes.width(), 120);
    EXPECT_LE(ecart(colonnes, bornes), 4)
        << colonnes.frameGeometry().x() << "," << colonnes.frameGeometry().y();
    QDialog recap(&colonnes);
    recap.resize(500, 300);
    recap.show();
    QApplication::processEvents();
    EXPECT_LE(ecart(recap, colonnes), 4) << recap.frameGeometry().x() << "," << recap.frameGeometry().y();
}

// A named splitter comes back where the user dragged it, in the next window of the same name; one
// without a name is not kept.
TEST_F(FormesBaseTest, SeparateurRetenu)
{
    TQelMultiEcrans::InstallerGardeEcran();
    const auto fenetre = [](const QString &NomSeparateur) {
        auto f = std::make_unique<QDialog>();
        f->setObjectName(u"FenetreSeparee"_s);
        auto *disposition = new QVBoxLayout(f.get());
        auto *separateur = new QSplitter(Qt::Vertical);
        separateur->setObjectName(NomSeparateur);
        separateur->addWidget(new QLabel(u"haut"_s));
        separateur->addWidget(new QLabel(u"bas"_s));
        disposition->addWidget(separateur);
        f->resize(300, 400);
        return std::pair{std::move(f), separateur};
    };
    {
        auto [f, separateur] = fenetre(u"Separateur"_s);
        f->show();
        QApplication::processEvents();
        EXPECT_EQ(TQelMultiEcrans::NomSeparateur(separateur), u"FenetreSeparee.Separateur"_s);
        separateur->setSizes({300, 60});
        // What a drag by the user signals.
        Q_EMIT separateur->splitterMoved(300, 1);
    }
    {
        auto [f, separateur] = fenetre(u"Separateur"_s);
        f->show();
        QApplication::processEvents();
        EXPECT_GT(separateur->sizes().at(0), 3 * separateur->sizes().at(1));
    }
    auto [f, anonyme] = fenetre(QString());
    EXPECT_TRUE(TQelMultiEcrans::NomSeparateur(anonyme).isEmpty());
}
