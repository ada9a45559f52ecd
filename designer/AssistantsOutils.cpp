// The arrangement assistants of the designer: search and replace in the selection's texts, and the
// selection of every element of chosen kinds.
#include "base/Hooks.h"
#include "designer/Assistants.h"
#include "designer/FormEdition.h"
#include "templates/ChampDynamique.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// --- search and replace

TFormAssistantRemplacer::TFormAssistantRemplacer()
    : TFormAssistant(u"FormAssistantRemplacer"_s, u"Assistant remplacement"_s)
{
    auto *formulaire = new QFormLayout;
    FChercher = new QLineEdit(this);
    FChercher->setObjectName(u"EditChercher"_s);
    FRemplacer = new QLineEdit(this);
    FRemplacer->setObjectName(u"EditRemplacer"_s);
    formulaire->addRow(u"Chercher"_s, FChercher);
    formulaire->addRow(u"Remplacer par"_s, FRemplacer);
    Contenu()->addLayout(formulaire);
    FFormat = new QCheckBox(u"Remplacer dans le format personnalisé"_s, this);
    FFormat->setObjectName(u"CheckBoxFormat"_s);
    Contenu()->addWidget(FFormat);
    // The button is renamed after the action that Appliquer carries out.
    BoutonOk()->setText(u"&Remplacer"_s);
    setMinimumWidth(360);
}

void TFormAssistantRemplacer::Appliquer()
{
    RemplacerDansSelection(Edition(), FChercher->text(), FRemplacer->text(), FFormat->isChecked());
}

// Returns the number of elements changed, not of occurrences replaced. The search is
// case-sensitive, as is Qt's default for contains and replace.
int TFormAssistantRemplacer::RemplacerDansSelection(TFormEdition &Edition, const QString &Chercher,
                                                    const QString &Remplacer, bool DansFormat)
{
    // Every text contains the empty one, and replacing it would insert the new text between all
    // the characters.
    if (Chercher.isEmpty())
        return 0;
    // One pass over the text: an inserted text is never searched again, and a text that happens to
    // hold any marker character keeps it.
    const auto remplacer = [&](QString Texte) { return Texte.replace(Chercher, Remplacer); };
    int nombre = 0;
    // Elements that are not labels are left out. For the others one branch applies: code and
    // formula for a calculation, the code for another dynamic field, the caption for the rest.
    for (TCComposant *c : Edition.Selecteurs().Composants()) {
        auto *label = dynamic_cast<TCLabel *>(c);
        if (!label)
            continue;
        bool change = false;
        auto *champ = dynamic_cast<TCChampDynamique *>(c);
        if (auto *calcul = dynamic_cast<TCCalcul *>(c)) {
            // The code and the formula are one text, so that a name is replaced in both alike.
            const QString texte = calcul->Code + u'\\' + calcul->Formule;
            // With the code "TOTAL" and the formula "PRIX*QTE" the text is "TOTAL\PRIX*QTE".
            // Replacing "PRIX" by "cout" gives "TOTAL\cout*QTE", which is split back into "TOTAL"
            // and, in capitals, "COUT*QTE".
            if (texte.contains(Chercher)) {
                const QString resultat = remplacer(texte);
                // The first backslash separates the two parts. If the replacement has removed it,
                // the whole text becomes the code and the formula is emptied.
                const qsizetype barre = resultat.indexOf(u'\\');
                calcul->SetCode(barre < 0 ? resultat : resultat.left(barre));
                calcul->Formule = barre < 0 ? QString() : resultat.mid(barre + 1).toUpper();
                change = true;
            }
        } else if (champ) {
            if (champ->Code.contains(Chercher)) {
                champ->SetCode(remplacer(champ->Code));
                change = true;
            }
        } else if (label->Caption.contains(Chercher)) {
            // The file keeps 64 characters of a short label's caption, 255 of the others'.
            label->Caption = remplacer(label->Caption).left(dynamic_cast<TCLabelCourt *>(c) ? 64 : 255);
            change = true;
        }
        // Tested apart from the branches above, so a field can change in its code and its format
        // and still count once.
        if (DansFormat && champ && champ->FormatPerso.contains(Chercher)) {
            champ->FormatPerso = remplacer(champ->FormatPerso).left(32);
            change = true;
        }
        if (change)
            ++nombre;
    }
    // When nothing matched, the document keeps its saved state and is not redrawn.
    if (nombre > 0) {
        Edition.Enregistre = false;
        Edition.Rafraichir();
    }
    return nombre;
}

// --- selection by kind

const QList<std::pair<QString, TCClass>> &TFormAssistantSelection::Types()
{
    // The order matters: the constructor fills the list from this table, and SelectionnerTypes
    // uses a row's number as the index here. The table is built once and lives on, so the
    // reference returned stays valid.
    static const QList<std::pair<QString, TCClass>> types = {
        {u"Champs de calcul"_s, &CreerInstance<TCCalcul>},
        {u"Champs systèmes"_s, &CreerInstance<TCSysteme>},
        {u"Graphiques"_s, &CreerInstance<TCChart>},
        {u"Images"_s, &CreerInstance<TCImage>},
        {u"Formes géométriques"_s, &CreerInstance<TCShape>},
        {u"Labels"_s, &CreerInstance<TCLabel>},
        {u"Labels courts"_s, &CreerInstance<TCLabelCourt>},
        {u"Labels inversés"_s, &CreerInstance<TCLabelReverse>},
        {u"Rubriques"_s, &CreerInstance<TCRubrique>},
        {u"XLabels"_s, &CreerInstance<TCXLabel>},
        {u"Champs dynamiques"_s, &CreerInstance<TCDyna>},
        {u"Liens Ole"_s, &CreerInstance<TCOle>},
    };
    return types;
}

TFormAssistantSelection::TFormAssistantSelection()
    : TFormAssistant(u"FormAssistantSelection"_s, u"Assistant sélection"_s)
{
    Contenu()->addWidget(new QLabel(u"Sélection du type de composants"_s, this));
    FListe = new QListWidget(this);
    FListe->setObjectName(u"ListBoxTypes"_s);
    // In this mode each click switches one row on or off, so several kinds can be chosen without a
    // modifier key.
    FListe->setSelectionMode(QAbstractItemView::MultiSelection);
    // The rows must stay in the table's order; sorting the list would pair a row with another
    // kind.
    for (const auto &type : Types())
        FListe->addItem(type.first);
    Contenu()->addWidget(FListe);
    BoutonOk()->setText(u"&OK"_s);
    // A double click selects without closing, so that the user sees what was found.
    connect(FListe, &QListWidget::itemDoubleClicked, this,
            [this] { Protege([this] { SelectionnerTypes(); }); });
}

void TFormAssistantSelection::Appliquer()
{
    // The count is not needed here, since the user has already been told it.
    SelectionnerTypes();
}

int TFormAssistantSelection::SelectionnerTypes()
{
    TFormEdition &edition = Edition();
    // The old selection goes first, so the result holds the chosen kinds only. With no row chosen
    // the selection ends up empty and the message gives 0.
    edition.Selecteurs().DetruireSelecteurs();
    int total = 0;
    // Each kind adds to what the previous ones selected, and the counts are summed.
    for (int i = 0; i < FListe->count(); ++i)
        if (FListe->item(i)->isSelected())
            total += edition.SelectionTypeComposant(Types().at(i).second);
    // Called once the selection is complete, so that the menu is brought up to date with the final
    // state.
    edition.QELMenuRubanMenuChange();
    edition.Rafraichir();
    // Shown after the redraw, so the new selection is already requested on screen when the message
    // opens.
    Hooks::MessageOK(QString::number(total) + u" eléments sélectionné(s) !"_s, mtInformation);
    return total;
}

// --- the commands

namespace Assistants {

void Remplacer(TFormEdition &Edition)
{
    // Set before the form runs, because its Appliquer works on the document that Edition()
    // returns.
    TFormEdition::FormEdition = &Edition;
    Fiche<TFormAssistantRemplacer>().Executer();
}

void Selection(TFormEdition &Edition)
{
    // Set before the form runs, since SelectionnerTypes asks Edition() for the document at each
    // use.
    TFormEdition::FormEdition = &Edition;
    Fiche<TFormAssistantSelection>().Executer();
}

} // namespace Assistants
