#pragma once

#include "ui/richtext/EditeurRTFEtendu.h"

#include <functional>
#include <memory>

class TChoixEnreg;
class TDataSet;
class TDataSource;
class TEditeurTexteRTF;

// The annexes' merge vocabulary as a table the record chooser shows: CodeTableDonnee, LibelleComplet
// (the label the user picks), TypeDonnee and Taille, keyed "PrimaryKey" on the code.
std::unique_ptr<TDataSet> CreerTableSignaletique();
// Inserts, at the caret, the merge field of the table's current record.
void InsererChampFusion(TEditeurTexteRTF &Editeur, TDataSet &Signaletique);

// "Ajouter signalétique" in the rich-text editor's "Outils" menu: the user picks a merge field in the
// record chooser "Sélectionnez une signalétique" and its text goes in at the caret. Not kept in the
// menu once the editor closes.
class TOutilAjouterSignaletique : public TOutilsEditeurRTF
{
public:
    TOutilAjouterSignaletique(TDataSource *Datasource, const QString &ChampRecherche,
                              const QString &NomChamp);
    ~TOutilAjouterSignaletique() override;

    void Executer(TFormEditeurRTFEtendu *Sender) override;

    std::unique_ptr<TChoixEnreg> ChoixEnreg;
    // Shows the chooser; replaceable for the tests (true: a record was chosen).
    std::function<bool(TChoixEnreg &Choix)> Choisir;

private:
    TDataSource *FDataSource = nullptr;
};
