/*
 * Lets macro lines fill in the grids' controls. EnregistrerActionsMacro pairs the amSaisir action
 * with one handler per control class, and Initialiser adds the installation of the list picker.
 * The code, date and amount edits are filled through their own setters, while bound edits and
 * grids go through EcrireChamp, so that the dataset is in edit before its field changes.
 */
#include "ui/grids/ControlesSaisie.h"

#include "base/Conversions.h"
#include "base/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/grids/DBEdit.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/EditMonnaie.h"
#include "ui/grids/FormChoixListe.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/macro/ActionsMacro.h"

using namespace Qt::StringLiterals;

namespace ControlesSaisie {

namespace {

// "SAISIR" on a DB grid: "<column> <text>".
void SaisirGrille(QObject *Composant, const QString &Argument)
{
    auto *grille = static_cast<TQELDbGrid *>(Composant);
    // The cut is made at the first space, so the text keeps its own spaces: "3 rue du Port" gives
    // column 3 and the text "rue du Port". Without a space the column's field takes an empty text.
    const qsizetype blanc = Argument.indexOf(u' ');
    const QString mot = blanc < 0 ? Argument : Argument.left(blanc);
    const QString reste = blanc < 0 ? QString() : Argument.mid(blanc + 1);
    const int colonne = Conversions::StrToInt(mot);
    if (!grille->DataSet() || colonne < 0 || colonne >= grille->Modele().columnCount())
        return;
    // Stays on the current row, or takes row 0 when the grid has no current cell.
    const int ligne = grille->currentIndex().isValid() ? grille->currentIndex().row() : 0;
    grille->setCurrentIndex(grille->Modele().index(ligne, colonne));
    if (TField *champ = grille->Modele().Champ(colonne))
        EcrireChamp(champ, reste);
}

} // namespace

// Champ must not be null, since it is dereferenced at once. A field without a dataset takes the
// text directly.
void EcrireChamp(TField *Champ, const QString &Texte)
{
    TDataSet *ds = Champ->DataSet();
    if (ds && ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    Champ->SetText(Texte);
}

void EnregistrerActionsMacro()
{
    ActionsMacro::EnregistrerAction(amSaisir, TQELEditChoixListe::staticMetaObject,
                                    [](QObject *Composant, const QString &Argument) {
                                        static_cast<TQELEditChoixListe *>(Composant)->SetCode(Argument);
                                    });
    ActionsMacro::EnregistrerAction(amSaisir, TEditDate::staticMetaObject,
                                    [](QObject *Composant, const QString &Argument) {
                                        static_cast<TEditDate *>(Composant)->SetText(Argument);
                                    });
    ActionsMacro::EnregistrerAction(
        amSaisir, TEditMonnaie::staticMetaObject, [](QObject *Composant, const QString &Argument) {
            static_cast<TEditMonnaie *>(Composant)->SetMontant(Currency::FromString(Argument));
        });
    ActionsMacro::EnregistrerAction(
        amSaisir, TDBEdit::staticMetaObject, [](QObject *Composant, const QString &Argument) {
            auto *edit = static_cast<TDBEdit *>(Composant);
            const QString texte = ActionsMacro::TexteSaisi(edit->text(), Argument);
            // Setting the box's text alone would mark it as modified without putting the dataset
            // into edit.
            if (TField *champ = edit->Field())
                EcrireChamp(champ, texte);
            else
                edit->setText(texte);
        });
    ActionsMacro::EnregistrerAction(amSaisir, TDBEditMonnaie::staticMetaObject,
                                    [](QObject *Composant, const QString &Argument) {
                                        auto *edit = static_cast<TDBEditMonnaie *>(Composant);
                                        // The argument replaces the amount whole; unlike in the
                                        // plain bound edit, it is not combined with the text
                                        // already there.
                                        if (TField *champ = edit->Field())
                                            EcrireChamp(champ, Argument);
                                        else
                                            edit->setText(Argument);
                                    });
    ActionsMacro::EnregistrerAction(amSaisir, TQELDbGrid::staticMetaObject, SaisirGrille);
}

void Initialiser()
{
    EnregistrerActionsMacro();
    TFormChoixListe::InstallerDansGrilles();
}

} // namespace ControlesSaisie
