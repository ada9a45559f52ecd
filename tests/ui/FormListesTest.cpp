// Forms created on demand into the callers' variables, and forms kept under identifiers.
#include "base/Exception.h"
#include "base/QELLog.h"
#include "ui/windows/FormList.h"
#include "ui/windows/QELCreerFiches.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace Qt::StringLiterals;

// Checks two owners of windows: one creates a form into a variable supplied by the caller and
// later frees all its forms and resets their variables, the other keeps existing widgets under
// text identifiers. The two small form classes serve the first, one building normally and the
// other failing in its constructor. Lifetimes are followed with QPointer and the destroyed signal,
// because several tests delete a form behind its owner's back. The variables at file level are
// shared between tests, so each test leaves them null for the next.
class TFicheCommande : public QWidget
{
    Q_OBJECT

public:
    explicit TFicheCommande(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(u"FicheCommande"_s);
    }
};

// Throws while being built, so no finished object exists and the caller's variable has nothing to
// receive.
class TFicheRefusee : public QWidget
{
    Q_OBJECT

public:
    explicit TFicheRefusee(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        throw Exception(u"Connexion perdue"_s);
    }
};

namespace {

TFicheCommande *FicheCommande = nullptr;
TFicheCommande *AutreCommande = nullptr;

TEST(QELCreerFiches, CreatesOneFormPerVariableAndFreesThemTogether)
{
    TQELCreerFiches fiches;
    fiches.CreerFiche(FicheCommande);
    ASSERT_NE(FicheCommande, nullptr);
    QPointer<TFicheCommande> premiere = FicheCommande;
    fiches.CreerFiche(FicheCommande);
    EXPECT_EQ(FicheCommande, premiere.data());
    EXPECT_EQ(fiches.ListeFiches().size(), 1);
    QStringList trace;
    QELLog::RetournerFinTracer(trace, 31);
    // The trace names the class, TFicheCommande, and not the object name set in the constructor.
    EXPECT_TRUE(trace.last().endsWith(u"TRACE|CreerFiche -> TFicheCommande"_s)) << qPrintable(trace.last());

    fiches.CreerFiche(AutreCommande);
    QPointer<TFicheCommande> seconde = AutreCommande;
    fiches.DetruireFiches();
    EXPECT_TRUE(premiere.isNull());
    EXPECT_TRUE(seconde.isNull());
    EXPECT_EQ(FicheCommande, nullptr);
    EXPECT_EQ(AutreCommande, nullptr);
    EXPECT_TRUE(fiches.ListeFiches().isEmpty());
}

TEST(QELCreerFiches, AFailingConstructorLeavesTheVariableNull)
{
    TQELCreerFiches fiches;
    TFicheRefusee *fiche = nullptr;
    EXPECT_THROW(fiches.CreerFiche(fiche), Exception);
    EXPECT_EQ(fiche, nullptr);
    EXPECT_TRUE(fiches.ListeFiches().isEmpty());
}

TEST(QELCreerFiches, AFormFreedElsewhereIsNotFreedTwice)
{
    TQELCreerFiches fiches;
    fiches.CreerFiche(FicheCommande);
    delete FicheCommande; // the variable now dangles
    // The form is already gone, so this call must not delete it again through the stale pointer,
    // yet it still resets the variable.
    fiches.DetruireFiches();
    EXPECT_EQ(FicheCommande, nullptr);

    // The same variable used again keeps one entry, for its new form.
    fiches.CreerFiche(FicheCommande);
    QPointer<TFicheCommande> nouvelle = FicheCommande;
    delete FicheCommande;
    // Nulled by hand while the earlier entry is still registered; the next creation must reuse
    // that entry rather than add a second one.
    FicheCommande = nullptr;
    fiches.CreerFiche(FicheCommande);
    nouvelle = FicheCommande;
    EXPECT_EQ(fiches.ListeFiches().size(), 1);
    fiches.DetruireFiches();
    EXPECT_TRUE(nouvelle.isNull());
    EXPECT_EQ(FicheCommande, nullptr);
}

TEST(QELCreerFiches, TheProcessWideInstanceIsShared)
{
    EXPECT_EQ(RecupererCreerFiches(), &ObtenirCreerFiches());
}

TEST(FormList, BringsBackTheFormOfAnIdentifier)
{
    QStringList liberees;
    auto nouvelle = [&liberees](const QString &nom) {
        auto *f = new QWidget;
        f->setObjectName(nom);
        // Records the names in order of destruction, whoever deletes the widget.
        QObject::connect(f, &QObject::destroyed, [&liberees, nom] { liberees << nom; });
        return f;
    };
    QPointer<QWidget> a = nouvelle(u"A"_s);
    QPointer<QWidget> b = nouvelle(u"B"_s);
    QPointer<QWidget> c = nouvelle(u"C"_s);
    QWidget *doublon = nouvelle(u"doublon"_s);
    {
        TFormList liste;
        // B is registered before A on purpose. The expected release order, B then A, is the
        // identifiers read backwards, not the registrations.
        liste.Ajouter(u"dossier-B"_s, b);
        liste.Ajouter(u"dossier-A"_s, a);
        liste.Ajouter(u"DOSSIER-a"_s, doublon); // same identifier: not registered
        liste.Ajouter(u"dossier-C"_s, c);
        EXPECT_FALSE(liste.Afficher(u"dossier-X"_s));

        a->showMinimized();
        EXPECT_TRUE(liste.Afficher(u"Dossier-A"_s));
        EXPECT_FALSE(a->isMinimized());

        // Deleted outside the list, so its identifier must stop answering and the list must not
        // free it again.
        delete c;
        EXPECT_FALSE(liste.Afficher(u"dossier-C"_s));
    }
    // The list frees what it still holds, last first; the unregistered form is the caller's.
    EXPECT_EQ(liberees, (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    // Freed after the comparison, since its destruction adds another name to the record.
    delete doublon;
}

} // namespace

#include "FormListesTest.moc"
