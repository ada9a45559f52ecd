#include "dsn/cadres/AdapterListeEntites.h"
#include "base/Hooks.h"
#include "model/entities/AssujettissementFiscal.h"
#include "model/entities/CotisationAgregee.h"
#include "model/entities/Cotisations.h"
#include "tests/app/BoitesEssai.h"
#include "ui/grids/QELLiveGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An adapter over titles as a frame sets it up, with a store that counts its calls and gives ids.
struct AdapterTitresTest : ::testing::Test
{
    AdapterTitresTest()
    {
        Adapter.CreerGrille(&Parent, u"QELLiveGridEssai"_s,
                            {{u"Nombre"_s, u"Nombre"_s, 60, gclEntier},
                             {u"DateAttribution"_s, u"Date d'attribution"_s, 100, gclDate, true}});
        Adapter.Ajouter = [this](TEntiteId &E) {
            ++Ajouts;
            E.SetId(++DernierId);
        };
        Adapter.Sauver = [this](TEntiteId &) { ++Sauvegardes; };
        Adapter.Supprimer = [this](TEntiteId &) { ++Suppressions; };
        Adapter.EstComplet = [](const TEntiteId &E) { return static_cast<const TTitre &>(E).Nombre() > 0; };
        Adapter.SurNouveau = [](TEntiteId &E) { static_cast<TTitre &>(E).SetTypeTitre(TTitre::ttBspce); };
    }
    // A sub-list of the cache's list, as the frames give it.
    void ChargerSousListe()
    {
        auto sousListe = Cache.SousEnsemble([](TTitre *T) { return T->Nombre() != 99; });
        Adapter.SetList<TTitre>(sousListe.release(), true, &Cache);
        Adapter.SetActive(true);
    }
    TTitre *Stocke(int Nombre)
    {
        auto t = std::make_unique<TTitre>();
        t->SetId(++DernierId);
        t->SetNombre(Nombre);
        t->SetEstModifie(false);
        TTitre *titre = t.get();
        Cache.Add(std::move(t));
        return titre;
    }
    void Saisir(int Nombre)
    {
        ASSERT_TRUE(Adapter.Edit());
        static_cast<TTitre *>(Adapter.Current())->SetNombre(Nombre);
        Adapter.Post();
    }

    QWidget Parent;
    TListeEntiteQelPaie<TTitre> Cache{true};
    TAdapterListeEntites Adapter{TTitre::ClasseStatique(), nullptr, u"AdapterBindSourceEssai"_s};
    qint64 DernierId = 100;
    int Ajouts = 0, Sauvegardes = 0, Suppressions = 0;
};

} // namespace

TEST_F(AdapterTitresTest, PostsStoreCompleteRowsAndNewOnesJoinTheCacheList)
{
    TTitre *ancien = Stocke(3);
    ChargerSousListe();
    EXPECT_EQ(Adapter.TexteCellule(0, 0), u"3"_s);
    EXPECT_EQ(Adapter.TexteCellule(1, 0), QString()); // zero date

    // Left incomplete: stays unsaved, and no error.
    TEntiteId *nouveau = Adapter.Append();
    EXPECT_NO_THROW(Adapter.Post());
    EXPECT_EQ(nouveau->Id(), 0);
    EXPECT_EQ(Ajouts, 0);
    EXPECT_FALSE(Cache.Contains(static_cast<TTitre *>(nouveau)));

    Saisir(5);
    EXPECT_EQ(Ajouts, 1);
    EXPECT_EQ(nouveau->Id(), DernierId);
    EXPECT_FALSE(nouveau->EstModifie());
    EXPECT_EQ(Cache.Count(), 2);
    Saisir(6);
    EXPECT_EQ(Sauvegardes, 1);
    EXPECT_EQ(Ajouts, 1);

    Adapter.SetItemIndex(0);
    ASSERT_EQ(Adapter.Current(), ancien);
    Adapter.Delete();
    EXPECT_EQ(Suppressions, 1);
    EXPECT_EQ(Cache.Count(), 1);
    EXPECT_EQ(Adapter.Count(), 1);
}

TEST_F(AdapterTitresTest, ARowNeverStoredIsDeletedWithoutTheService)
{
    ChargerSousListe();
    Adapter.Append();
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    EXPECT_TRUE(Adapter.SupprimerOuExclure(u"Voulez-vous %s ce bon ?"_s));
    EXPECT_EQ(Suppressions, 0);
    EXPECT_EQ(Adapter.Count(), 0);
    EXPECT_TRUE(Cache.IsEmpty());
    EXPECT_EQ(Adapter.Current(), nullptr);
    EXPECT_TRUE(Adapter.CelluleLectureSeule(0, 0));
}

// The pending-row pass before validation stops on the first incomplete row, even when a later one is
// current, after storing the complete rows before it.
TEST_F(AdapterTitresTest, ThePendingRowPassRaisesForTheFirstIncompleteRow)
{
    ChargerSousListe();
    TEntiteId *complet = Adapter.Append();
    static_cast<TTitre *>(complet)->SetNombre(2);
    TEntiteId *premier = Adapter.Append();
    Adapter.Append();
    int scrolls = 0;
    Adapter.SurApresScroll = [&scrolls] { ++scrolls; };
    EXPECT_EQ(Adapter.ItemIndex(), 2);
    // The first row was posted when the next was appended; the pass takes it again if unstored.
    EXPECT_GT(complet->Id(), 0);
    try {
        Adapter.ValiderLignesEnAttente(u"Un titre n'est pas correctement renseigné."_s);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Un titre n'est pas correctement renseigné."_s);
    }
    EXPECT_EQ(Adapter.Current(), premier);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(premier->Id(), 0);
    // Completed, the rows pass.
    for (int i = 1; i < Adapter.Count(); ++i)
        static_cast<TTitre *>(Adapter.Items(i))->SetNombre(1);
    EXPECT_NO_THROW(Adapter.ValiderLignesEnAttente(u"Un titre n'est pas correctement renseigné."_s));
    EXPECT_EQ(Cache.Count(), 3);
}

TEST_F(AdapterTitresTest, ReadOnlyRefusesEditsAndPlacesOnAnId)
{
    Stocke(1);
    TTitre *second = Stocke(2);
    ChargerSousListe();
    EXPECT_FALSE(Adapter.CelluleLectureSeule(0, 1));
    EXPECT_TRUE(Adapter.Locate(second->Id()));
    EXPECT_EQ(Adapter.Current(), second);
    EXPECT_FALSE(Adapter.Locate(12345));
    EXPECT_EQ(Adapter.ItemIndex(), 0);
    // A frame's own display comes after the adapter's.
    Adapter.SurTexteAffichage = [](int Colonne, TEntiteId &E, QString &Texte) {
        if (Colonne == 0)
            Texte = u"n°"_s + Texte + u" (Id %1)"_s.arg(E.Id());
    };
    EXPECT_EQ(Adapter.TexteCellule(0, 1), u"n°2 (Id %1)"_s.arg(second->Id()));
    EXPECT_EQ(Adapter.TexteCellule(1, 1), QString());
    Adapter.SetLectureSeule(true);
    EXPECT_TRUE(Adapter.CelluleLectureSeule(0, 1));
    EXPECT_FALSE(Adapter.Edit());
    EXPECT_FALSE(Adapter.SupprimerOuExclure(u"Voulez-vous %s ?"_s));
    EXPECT_EQ(Adapter.Count(), 2);
}

// What the user types in a cell reaches the entity through its setter and is saved when the editor
// commits; a text the property cannot take is refused and the row shown again.
TEST_F(AdapterTitresTest, TypedCellsAreWrittenIntoTheEntityAndSaved)
{
    TTitre *titre = Stocke(3);
    ChargerSousListe();
    TQELLiveGrid *grille = Adapter.Grille();
    grille->resize(400, 200);
    grille->show();
    auto taper = [grille](int ACol, const QString &Texte) {
        grille->setCurrentIndex(grille->model()->index(1, ACol));
        grille->edit(grille->currentIndex());
        TInternalInplaceEditList *editeur = grille->InplaceEditor();
        ASSERT_NE(editeur, nullptr);
        editeur->setText(Texte);
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(editeur, &entree);
    };
    taper(0, u"12"_s);
    EXPECT_EQ(titre->Nombre(), 12);
    EXPECT_EQ(Sauvegardes, 1);
    EXPECT_FALSE(titre->EstModifie());
    taper(1, u"05/11/2026"_s);
    EXPECT_EQ(titre->DateAttribution(), DateSerial::EncodeDate(2026, 11, 5));
    EXPECT_EQ(Sauvegardes, 2);

    QString refus;
    Hooks::DefinirMessageOK([&refus](const QString &Texte, TMsgDlgType) { refus = Texte; });
    taper(0, u"douze"_s);
    Hooks::DefinirMessageOK({});
    EXPECT_FALSE(refus.isEmpty());
    EXPECT_EQ(titre->Nombre(), 12);
    EXPECT_EQ(Sauvegardes, 2);
    EXPECT_EQ(Adapter.TexteCellule(0, 0), u"12"_s);
}

// Rows from the payroll production are excluded and included back, never deleted.
TEST(AdapterListeEntites, ProductionRowsAreExcludedAndIncluded)
{
    QWidget parent;
    TListeEntiteQelPaie<TBaseAssujettie> liste(true);
    for (double calcule : {120.0, 0.0}) {
        auto c = std::make_unique<TBaseAssujettie>();
        c->SetId(liste.Count() + 1);
        c->SetMontantCalc(calcule);
        c->SetEstModifie(false);
        liste.Add(std::move(c));
    }
    TAdapterListeEntites adapter(TBaseAssujettie::ClasseStatique(), nullptr);
    adapter.CreerGrille(&parent, u"Grille"_s, {{u"Code"_s, u"Code"_s, 60, gclTexte}});
    int sauvegardes = 0, suppressions = 0;
    adapter.Sauver = [&](TEntiteId &) { ++sauvegardes; };
    adapter.Supprimer = [&](TEntiteId &) { ++suppressions; };
    adapter.EstOrigineProd = [](const TEntiteId &E) {
        return static_cast<const TBaseAssujettie &>(E).OrigineProd();
    };
    adapter.SetList<TBaseAssujettie>(&liste, false);
    adapter.SetActive(true);

    auto *production = static_cast<TBaseAssujettie *>(adapter.Current());
    EXPECT_EQ(adapter.HintSuppression(), u"Exclure"_s);
    EXPECT_EQ(adapter.ImageSuppression(), 32);
    QString question;
    BoitesEssai::RepondreBoite(u"&Oui"_s, &question);
    EXPECT_TRUE(adapter.SupprimerOuExclure(u"Voulez-vous %s cette base ?"_s));
    EXPECT_EQ(question, u"Voulez-vous exclure cette base ?"_s);
    EXPECT_TRUE(production->Exclure());
    EXPECT_EQ(sauvegardes, 1);
    EXPECT_EQ(adapter.Count(), 2);
    EXPECT_EQ(adapter.HintSuppression(), u"Inclure"_s);
    EXPECT_EQ(adapter.ImageSuppression(), 33);
    EXPECT_TRUE(adapter.CelluleLectureSeule(0, 0)); // an excluded row is read-only

    adapter.SetItemIndex(1);
    EXPECT_EQ(adapter.HintSuppression(), u"Supprimer"_s);
    EXPECT_EQ(adapter.ImageSuppression(), 31);
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    EXPECT_TRUE(adapter.SupprimerOuExclure(u"Voulez-vous %s cette base ?"_s));
    EXPECT_EQ(suppressions, 1);
    EXPECT_EQ(liste.Count(), 1);
}

// Rows of a sub-list stored in a block that is then rolled back leave the cache's list again and are
// new once more; a committed block keeps them; a row deleted meanwhile is left alone.
TEST_F(AdapterTitresTest, ARolledBackBlockMakesItsRowsNewAgain)
{
    ChargerSousListe();
    TAdapterListeEntites::DebuterJournal();
    Adapter.Append();
    Saisir(4);
    TEntiteId *premier = Adapter.Current();
    Adapter.Append();
    Saisir(5);
    Adapter.Delete();
    ASSERT_EQ(premier->Id(), 101);
    ASSERT_EQ(Cache.Count(), 1);
    TAdapterListeEntites::TerminerJournal(true);
    EXPECT_EQ(premier->Id(), 0);
    EXPECT_TRUE(premier->EstModifie());
    EXPECT_TRUE(Cache.IsEmpty());
    ASSERT_EQ(Adapter.Count(), 1);

    TAdapterListeEntites::DebuterJournal();
    Adapter.ValiderLignesEnAttente(u"Incomplet"_s);
    TAdapterListeEntites::TerminerJournal(false);
    EXPECT_EQ(Ajouts, 3);
    EXPECT_NE(premier->Id(), 0);
    EXPECT_EQ(Cache.Count(), 1);
}

// A code column whose rubric the norm data give no list for shows its codes as they stand: none of
// them can be told allowed or not. Once a list comes, the codes it lacks are marked again.
TEST(AdapterListeEntites, ACodeColumnWithoutListShowsItsCodesAsTheyStand)
{
    QWidget parent;
    TAdapterListeEntites adapter{TCotisationAgregee::ClasseStatique(), nullptr, u"AdapterBindSourceEssai"_s};
    adapter.CreerGrille(&parent, u"QELLiveGridEssai"_s, {{u"Code"_s, u"Code"_s, 220, gclChoix}});
    TListeEntiteQelPaie<TCotisationAgregee> liste{true};
    for (const QString &code : {u"100"_s, u"260"_s}) {
        auto c = std::make_unique<TCotisationAgregee>();
        c->SetCode(code);
        liste.Add(std::move(c));
    }
    adapter.SetList<TCotisationAgregee>(&liste, false);
    adapter.SetActive(true);

    adapter.SetListeValeurs(0, {});
    EXPECT_EQ(adapter.TexteCellule(0, 0), u"100"_s);
    EXPECT_EQ(adapter.TexteCellule(0, 1), u"260"_s);
    adapter.SetListeValeurs(0, {u"100=Cas général"_s});
    EXPECT_EQ(adapter.TexteCellule(0, 0), u"Cas général"_s);
    EXPECT_EQ(adapter.TexteCellule(0, 1), u"260 - Valeur non autorisée"_s);
}
