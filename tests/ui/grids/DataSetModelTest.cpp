#include "../../platform/dataset/DataSetFixture.h"

#include "base/Hooks.h"
#include "platform/dataset/DataSource.h"
#include "ui/grids/QELDataSetModel.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Three people seen through a data source by the model.
class DataSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gens.Add(u"A1"_s, u"Anne"_s, 10);
        Gens.Add(u"B2"_s, u"Bruno"_s, 20, false);
        Gens.Add(u"C3"_s, u"Carla"_s, 30);
        Gens.Data.First();
        Source.SetDataSet(&Gens.Data);
        Modele.SetDataSource(&Source);
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
    }
    void TearDown() override { Hooks::DefinirMessageOK({}); }

    // The texts of a column, row by row, as the model shows them.
    QStringList Colonne(const QString &Champ)
    {
        QStringList textes;
        const int c = Modele.ColonneDuChamp(Champ);
        for (int r = 0; r < Modele.rowCount(); ++r)
            textes << Modele.data(Modele.index(r, c)).toString();
        return textes;
    }
    TField *Champ(const QString &Nom) { return Gens.Data.FieldByName(Nom); }

    TPeople Gens;
    TDataSource Source;
    TQELDataSetModel Modele;
    QStringList Messages;
};

TEST_F(DataSetModelTest, ColumnsFollowTheVisibleFieldsOrTheGivenColumns)
{
    EXPECT_EQ(Modele.columnCount(), 6);
    Champ(u"NAME"_s)->SetDisplayLabel(u"Nom"_s);
    Champ(u"ID"_s)->SetVisible(false);
    EXPECT_EQ(Modele.columnCount(), 5);
    EXPECT_EQ(Modele.headerData(1, Qt::Horizontal).toString(), u"Nom"_s);

    Modele.SetColonnes({{u"CODE"_s, u"Code >"_s, true, taCenter}, {u"INCONNU"_s, {}, true, taLeftJustify}});
    EXPECT_EQ(Modele.columnCount(), 2);
    EXPECT_EQ(Modele.headerData(0, Qt::Horizontal).toString(), u"Code >"_s);
    EXPECT_EQ(Modele.headerData(1, Qt::Horizontal).toString(), u"INCONNU"_s);
    EXPECT_EQ(Modele.Champ(1), nullptr);
    EXPECT_FALSE(Modele.data(Modele.index(0, 1)).isValid());
    EXPECT_EQ(Colonne(u"CODE"_s), QStringList({u"A1"_s, u"B2"_s, u"C3"_s}));
}

// Currency fields show their currency format on every row, current or not, and numeric titles sit
// over their values; a field's own text event keeps the last word.
TEST_F(DataSetModelTest, CurrencyFormatAndNumericTitles)
{
    Gens.Add(u"D4"_s, u"Denis"_s, 1234567.891);
    Gens.Add(u"E5"_s, u"Eve"_s, -230.1);
    Gens.Data.First();
    EXPECT_EQ(Colonne(u"AMOUNT"_s),
              QStringList({u"10,00 €"_s, u"20,00 €"_s, u"30,00 €"_s, u"1 234 567,89 €"_s, u"-230,10 €"_s}));
    const int montant = Modele.ColonneDuChamp(u"AMOUNT"_s);
    EXPECT_EQ(Modele.headerData(montant, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(Modele.headerData(Modele.ColonneDuChamp(u"CODE"_s), Qt::Horizontal, Qt::TextAlignmentRole)
                      .value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    Champ(u"AMOUNT"_s)->OnGetText = [](TField *, QString &Texte, bool) { Texte = u"masqué"_s; };
    EXPECT_EQ(Colonne(u"AMOUNT"_s).first(), u"masqué"_s);
}

TEST_F(DataSetModelTest, FollowsInsertsPostsCancelsAndDeletes)
{
    Gens.Data.Next(); // on B2
    Gens.Data.Insert();
    EXPECT_EQ(Modele.rowCount(), 4);
    EXPECT_EQ(Modele.LigneInsertion(), 1);
    EXPECT_EQ(Modele.LigneCourante(), 1);
    EXPECT_EQ(Modele.headerData(1, Qt::Vertical).toString(), u"*"_s);
    Champ(u"CODE"_s)->SetAsString(u"N9"_s);
    EXPECT_EQ(Colonne(u"CODE"_s), QStringList({u"A1"_s, u"N9"_s, u"B2"_s, u"C3"_s}));
    Gens.Data.Post();
    EXPECT_EQ(Modele.LigneInsertion(), -1);
    EXPECT_EQ(Colonne(u"CODE"_s), QStringList({u"A1"_s, u"N9"_s, u"B2"_s, u"C3"_s}));

    Gens.Data.Append();
    EXPECT_EQ(Modele.rowCount(), 5);
    Gens.Data.Cancel();
    EXPECT_EQ(Modele.rowCount(), 4);
    EXPECT_EQ(Colonne(u"CODE"_s), QStringList({u"A1"_s, u"N9"_s, u"B2"_s, u"C3"_s}));

    Gens.Data.First();
    Gens.Data.Delete();
    EXPECT_EQ(Colonne(u"CODE"_s), QStringList({u"N9"_s, u"B2"_s, u"C3"_s}));
    EXPECT_EQ(Modele.LigneCourante(), 0);

    // An empty dataset shows its new record as its only row.
    Gens.Data.EmptyTable();
    Gens.Data.Refresh();
    EXPECT_EQ(Modele.rowCount(), 0);
    Gens.Data.Insert();
    EXPECT_EQ(Modele.rowCount(), 1);
    EXPECT_EQ(Modele.LigneCourante(), 0);
}

TEST_F(DataSetModelTest, EditsShowOnTheCurrentRowOnlyUntilCancelled)
{
    Gens.Data.Next();
    QList<int> lignes;
    QObject::connect(&Modele, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &debut, const QModelIndex &) { lignes << debut.row(); });
    Gens.Data.Edit();
    Champ(u"NAME"_s)->SetAsString(u"Berthe"_s);
    ASSERT_FALSE(lignes.isEmpty());
    EXPECT_EQ(lignes.last(), 1);
    EXPECT_EQ(Colonne(u"NAME"_s), QStringList({u"Anne"_s, u"Berthe"_s, u"Carla"_s}));
    EXPECT_EQ(Modele.headerData(1, Qt::Vertical).toString(), u"I"_s);
    Gens.Data.Cancel();
    EXPECT_EQ(Colonne(u"NAME"_s), QStringList({u"Anne"_s, u"Bruno"_s, u"Carla"_s}));

    // Every record's text goes through the field's own text handler, the current one's as the others'.
    Champ(u"NAME"_s)->OnGetText = [](TField *f, QString &t, bool) { t = f->AsString().toUpper(); };
    EXPECT_EQ(Colonne(u"NAME"_s), QStringList({u"ANNE"_s, u"BRUNO"_s, u"CARLA"_s}));
}

// A field's text handler reads the record of the row asked for, whichever row is current: the
// "yyyyMMdd" texts of an extraction read as dates on every row while browsing, editing or inserting
// (edited as they are stored), and asking neither moves the cursor, nor tells the dataset's
// observers, nor touches the record being edited.
TEST(DataSetModelTextes, TextHandlersFormatEveryRow)
{
    int defilements = 0;
    TDataSet ds;
    TField *entree = ds.CreateField<TStringField>(u"DATE_ENTREE"_s, 8);
    ds.Open();
    for (const QString &date : {u"20150101"_s, u"20160101"_s, u"20170315"_s}) {
        ds.Append();
        entree->SetAsString(date);
        ds.Post();
    }
    entree->OnGetText = [](TField *Champ, QString &Texte, bool Affichage) {
        Texte = Champ->AsString();
        const QDate date = QDate::fromString(Texte, u"yyyyMMdd"_s);
        if (Affichage && date.isValid())
            Texte = date.toString(u"dd/MM/yyyy"_s);
    };
    TDataSource source;
    source.SetDataSet(&ds);
    TQELDataSetModel modele;
    modele.SetDataSource(&source);
    int changements = 0;
    QObject::connect(&modele, &QAbstractItemModel::dataChanged, [&] { ++changements; });
    ds.AfterScroll = [&](TDataSet *) { ++defilements; };
    const auto textes = [&](int Role) {
        QStringList t;
        for (int r = 0; r < modele.rowCount(); ++r)
            t << modele.data(modele.index(r, 0), Role).toString();
        return t;
    };

    for (int courant = 1; courant <= 3; ++courant) {
        ds.SetRecNo(courant);
        defilements = changements = 0;
        EXPECT_EQ(textes(Qt::DisplayRole), QStringList({u"01/01/2015"_s, u"01/01/2016"_s, u"15/03/2017"_s}))
            << "current record " << courant;
        EXPECT_EQ(textes(Qt::EditRole), QStringList({u"20150101"_s, u"20160101"_s, u"20170315"_s}));
        EXPECT_EQ(ds.RecNo(), courant);
        EXPECT_EQ(defilements + changements, 0);
    }

    ds.SetRecNo(2);
    ds.Edit();
    entree->SetAsString(u"20180601"_s);
    EXPECT_EQ(textes(Qt::DisplayRole), QStringList({u"01/01/2015"_s, u"01/06/2018"_s, u"15/03/2017"_s}));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(entree->AsString(), u"20180601"_s);
    ds.Cancel();

    // The new record shows where it goes, the record it was inserted before on the next row.
    ds.Insert();
    entree->SetAsString(u"20190101"_s);
    EXPECT_EQ(textes(Qt::DisplayRole),
              QStringList({u"01/01/2015"_s, u"01/01/2019"_s, u"01/01/2016"_s, u"15/03/2017"_s}));
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(entree->AsString(), u"20190101"_s);
    ds.Cancel();
    ds.AfterScroll = nullptr;
}

TEST_F(DataSetModelTest, FollowsTheCursorAndMovesIt)
{
    QList<int> courante;
    QObject::connect(&Modele, &TQELDataSetModel::LigneCouranteChangee, [&](int l) { courante << l; });
    Gens.Data.Last();
    EXPECT_EQ(courante, QList<int>({2}));
    Gens.Data.Prior();
    EXPECT_EQ(courante, QList<int>({2, 1}));

    Modele.AllerALaLigne(0);
    EXPECT_EQ(Gens.Code(), u"A1"_s);

    // Leaving an edited record posts it.
    Gens.Data.Edit();
    Champ(u"NAME"_s)->SetAsString(u"Annie"_s);
    Modele.AllerALaLigne(2);
    EXPECT_EQ(Gens.Data.State(), dsBrowse);
    EXPECT_EQ(Gens.Code(), u"C3"_s);
    EXPECT_EQ(Colonne(u"NAME"_s).at(0), u"Annie"_s);
}

TEST_F(DataSetModelTest, WritesThroughTheFieldsAndRefusesBadValues)
{
    const int nom = Modele.ColonneDuChamp(u"NAME"_s);
    const int montant = Modele.ColonneDuChamp(u"AMOUNT"_s);
    const int actif = Modele.ColonneDuChamp(u"ACTIVE"_s);

    EXPECT_TRUE(Modele.setData(Modele.index(2, nom), u"Carole"_s));
    EXPECT_EQ(Gens.Data.State(), dsEdit);
    EXPECT_EQ(Gens.Code(), u"C3"_s);
    Gens.Data.Post();
    EXPECT_EQ(Colonne(u"NAME"_s).at(2), u"Carole"_s);

    // A refused value is told to the user and leaves the record as it was.
    EXPECT_FALSE(Modele.setData(Modele.index(2, montant), u"douze"_s));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Champ(u"AMOUNT"_s)->AsFloat(), 30.0);

    // Booleans are check states.
    EXPECT_EQ(Modele.data(Modele.index(1, actif), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(Modele.flags(Modele.index(1, actif)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(Modele.setData(Modele.index(1, actif), Qt::Checked, Qt::CheckStateRole));
    Gens.Data.Post();
    EXPECT_EQ(Modele.data(Modele.index(1, actif), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(Modele.data(Modele.index(1, actif), Qt::DisplayRole).isValid());

    // Read-only fields, read-only datasets and sources without automatic edit write nothing.
    Champ(u"NAME"_s)->SetReadOnly(true);
    EXPECT_FALSE(Modele.setData(Modele.index(0, nom), u"X"_s));
    Champ(u"NAME"_s)->SetReadOnly(false);
    Source.SetAutoEdit(false);
    EXPECT_FALSE(Modele.flags(Modele.index(0, nom)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Modele.setData(Modele.index(0, nom), u"X"_s));
    EXPECT_EQ(Colonne(u"NAME"_s).at(0), u"Anne"_s);
}

TEST_F(DataSetModelTest, ClosedDatasetsAndVanishedSourcesEmptyTheModel)
{
    Gens.Data.Close();
    EXPECT_EQ(Modele.rowCount(), 0);
    Gens.Data.Open(); // an in-memory dataset opens empty
    Gens.Add(u"D4"_s, u"Denis"_s);
    EXPECT_EQ(Colonne(u"CODE"_s), QStringList({u"D4"_s}));
    Source.SetEnabled(false);
    EXPECT_EQ(Modele.rowCount(), 0);
    Source.SetEnabled(true);
    EXPECT_EQ(Modele.rowCount(), 1);
    {
        TDataSource Passagere;
        Passagere.SetDataSet(&Gens.Data);
        Modele.SetDataSource(&Passagere);
        EXPECT_EQ(Modele.rowCount(), 1);
    }
    EXPECT_EQ(Modele.DataSource(), nullptr);
    EXPECT_EQ(Modele.rowCount(), 0);
    Gens.Data.Next(); // nothing may reach the model any more
}

} // namespace
