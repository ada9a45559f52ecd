/*
 * Lets the user pick a merge field from a table and inserts its text in the rich-text editor. The
 * chooser and the insertion share one dataset through the data source: the chooser works on it,
 * then InsererChampFusion reads whichever record is current. The chooser must therefore leave the
 * picked record current when it returns true.
 */
#include "documents/OutilAjouterSignaletique.h"

#include "documents/SignaletiqueAnnexe.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "ui/forms/ChoixEnreg.h"
#include "ui/richtext/EditeurTexteRTF.h"

using namespace Qt::StringLiterals;

// The caller owns the table, returned open and placed on its first record.
std::unique_ptr<TDataSet> CreerTableSignaletique()
{
    auto t = std::make_unique<TDataSet>();
    t->FieldDefs().Add(u"CodeTableDonnee"_s, ftString, 50);
    t->FieldDefs().Add(u"LibelleComplet"_s, ftString, 50);
    t->FieldDefs().Add(u"TypeDonnee"_s, ftString, 20);
    t->FieldDefs().Add(u"Taille"_s, ftInteger);
    t->Open();
    t->AddIndex(u"PrimaryKey"_s, u"CodeTableDonnee"_s, {ixPrimary, ixUnique});
    for (const TSignaletiqueItem &s : SignaletiqueAnnexe::Vocabulaire()) {
        t->Append();
        t->FieldByName(u"CodeTableDonnee"_s)->SetAsString(s.CodeTableDonnee);
        t->FieldByName(u"LibelleComplet"_s)->SetAsString(s.LibelleComplet);
        t->FieldByName(u"TypeDonnee"_s)->SetAsString(s.TypeDonnee);
        // A size of zero or less leaves the field unset instead of storing a number.
        if (s.Taille > 0)
            t->FieldByName(u"Taille"_s)->SetAsInteger(s.Taille);
        t->Post();
    }
    t->First();
    return t;
}

// Needs an open table placed on a record. Only the code and the type make up the inserted text;
// the label serves the choice alone.
void InsererChampFusion(TEditeurTexteRTF &Editeur, TDataSet &Signaletique)
{
    Editeur.insertPlainText(
        SignaletiqueAnnexe::ChampFusion(Signaletique.FieldByName(u"CodeTableDonnee"_s)->AsString(),
                                        Signaletique.FieldByName(u"TypeDonnee"_s)->AsString()));
}

// Datasource is kept as a plain pointer, here and in the chooser, so it must outlive the tool.
TOutilAjouterSignaletique::TOutilAjouterSignaletique(TDataSource *Datasource, const QString &ChampRecherche,
                                                     const QString &NomChamp)
    : ChoixEnreg(std::make_unique<TChoixEnreg>())
    , Choisir([](TChoixEnreg &Choix) { return Choix.Executer(); })
    , FDataSource(Datasource)
{
    Libelle = u"Ajouter signalétique"_s;
    Persistant = false;
    ChoixEnreg->SetDataSource(Datasource);
    ChoixEnreg->ChampRech = ChampRecherche;
    ChoixEnreg->NomChamp = NomChamp;
    ChoixEnreg->Titre = u"Sélectionnez une signalétique"_s;
}

// Defined here because the header only declares TChoixEnreg, and destroying the unique_ptr needs
// the complete type.
TOutilAjouterSignaletique::~TOutilAjouterSignaletique() = default;

void TOutilAjouterSignaletique::Executer(TFormEditeurRTFEtendu *Sender)
{
    // The order matters: the chooser opens only once an editor and a dataset are known to exist,
    // and a cancelled choice inserts nothing.
    if (!Sender || !FDataSource || !FDataSource->DataSet() || !Choisir || !Choisir(*ChoixEnreg))
        return;
    InsererChampFusion(*Sender->WPRichText(), *FDataSource->DataSet());
}
