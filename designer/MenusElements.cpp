/*
 * Builds the context menus of the designer's elements and carries out their commands. MenuPour
 * picks the menu for an element, and PreparerMenu sets its entries from the focused element each
 * time it opens. The colour, font and toggle commands take their starting value from the focused
 * element and apply the result to the selected ones, while the transformation replaces the focused
 * element alone. FEdition supplies focus and selection and is redrawn after a change to its
 * elements.
 */
#include "designer/MenusElements.h"

#include "base/Hooks.h"
#include "base/RegistryStore.h"
#include "base/theme/Couleurs.h"
#include "designer/Assistants.h"
#include "designer/Classes.h"
#include "designer/FormEdition.h"
#include "designer/FormOptions.h"
#include "templates/ChampDynamique.h"

#include <QColorDialog>
#include <QCursor>
#include <QFontDialog>
#include <QMenu>

using namespace Qt::StringLiterals;

// When set, these are called in place of the Qt dialogs, for all instances since they are static;
// an empty optional stands for a cancelled dialog.
std::function<std::optional<QColor>(const QColor &)> TMenusElements::SurChoisirCouleur;
std::function<std::optional<TFont>(const TFont &)> TMenusElements::SurChoisirFonte;

// The label menu comes from the caller and only receives entries; the other four are created here.
// The actions capture this with FEdition as context: they are disconnected when FEdition goes, but
// this object must stay alive as long as a menu can be triggered.
TMenusElements::TMenusElements(TFormEdition *Edition, QMenu *MenuLabel)
    : FEdition(Edition)
    , FMenuLabel(MenuLabel)
{
    AjouterAssistant(FMenuLabel);
    FMenuLabel->addAction(u"&Type de données..."_s, FEdition,
                          [this] { Assistants::TypeDeDonnees(*FEdition); });
    FMenuLabel->addAction(u"Transformer en..."_s, FEdition, [this] { TransformerTypeComposant(); });
    FMenuLabel->addSeparator();
    FMenuLabel->addAction(u"&Couleurs..."_s, FEdition, [this] { ChoisirCouleur(false); });
    FMenuLabel->addAction(u"&Fontes..."_s, FEdition, [this] { FonteClick(); });
    FMenuLabel->addAction(u"&Couleur de fonte avancée..."_s, FEdition, [this] { ChoisirCouleur(true); });
    FMenuLabel->addAction(u"&Mise en forme..."_s, FEdition, [this] { Assistants::MiseEnForme(*FEdition); });
    FMenuLabel->addSeparator();
    // Qt flips the check mark on a click, but TransparentLabel does not read it: the element's own
    // state decides, and PreparerMenu sets the mark again at the next opening.
    FMenuLabel->addAction(u"Tra&nsparent"_s, FEdition, [this] { TransparentLabel(); })->setCheckable(true);
    FMenuLabel->addAction(u"&Taille automatique"_s, FEdition, [this] { TailleAutomatiqueLabel(); })
        ->setCheckable(true);
    AjouterPlans(FMenuLabel);

    FMenuShape = CreerMenu(u"PopupMenuAssistantShape"_s);
    AjouterAssistant(FMenuShape);
    FMenuShape->addSeparator();
    FMenuShape->addAction(u"&Couleur..."_s, FEdition, [this] { ChoisirCouleur(false); });
    AjouterPlans(FMenuShape);

    FMenuImage = CreerMenu(u"PopupMenuAssistantImage"_s);
    AjouterAssistant(FMenuImage);
    FMenuImage->addAction(u"&Transparence"_s, FEdition, [this] { TransparenceImage(); })->setCheckable(true);
    AjouterPlans(FMenuImage);

    FMenuOle = CreerMenu(u"PopupMenuAssistantOle"_s);
    AjouterAssistant(FMenuOle);
    FMenuOle->addAction(u"&Taille automatique"_s, FEdition, [this] { TailleAutomatiqueOle(); })
        ->setCheckable(true);
    AjouterPlans(FMenuOle);

    FMenuComposant = CreerMenu(u"PopupMenuAssistantComposant"_s);
    AjouterAssistant(FMenuComposant);
    AjouterPlans(FMenuComposant);
    // The signal comes just before the menu appears, so marks, captions and visibility are current
    // when it is seen.
    for (QMenu *menu : {FMenuLabel, FMenuShape, FMenuImage, FMenuOle, FMenuComposant})
        QObject::connect(menu, &QMenu::aboutToShow, FEdition, [this, menu] { PreparerMenu(menu); });
}

QMenu *TMenusElements::CreerMenu(const QString &Nom)
{
    // FEdition, as the parent, owns the menu and deletes it.
    auto *menu = new QMenu(FEdition);
    menu->setObjectName(Nom);
    return menu;
}

void TMenusElements::AjouterAssistant(QMenu *Menu)
{
    Menu->addAction(u"&Dimensions..."_s, FEdition, [this] { Assistants::Dimensions(*FEdition); });
    Menu->addAction(u"&Assistant..."_s, FEdition, [this] { FEdition->SelectionAssistant(true); });
}

void TMenusElements::AjouterPlans(QMenu *Menu)
{
    Menu->addSeparator();
    Menu->addAction(u"A&vant plan"_s, FEdition, [this] { FEdition->MenuItemAvantPlanClick(); });
    Menu->addAction(u"A&rrière plan"_s, FEdition, [this] { FEdition->MenuItemArrierePlanClick(); });
    Menu->addSeparator();
    Menu->addAction(u"Style..."_s, FEdition, [this] { Assistants::Style(*FEdition); });
}

QAction *TMenusElements::Entree(QMenu *Menu, const QString &Libelle) const
{
    // The whole text is compared, ampersand included, so the captions in the constructor and in
    // PreparerMenu must stay identical: except for the transformation entry, PreparerMenu uses the
    // result without a null test.
    for (QAction *action : Menu->actions())
        if (action->text() == Libelle)
            return action;
    return nullptr;
}

QMenu *TMenusElements::MenuPour(TCComposant *Composant) const
{
    if (!Composant)
        return nullptr;
    // dynamic_cast also accepts derived classes, so a class derived from TCLabel gets the label
    // menu; an element that none of the four tests matches gets FMenuComposant.
    if (dynamic_cast<TCLabel *>(Composant))
        return FMenuLabel;
    if (dynamic_cast<TCShape *>(Composant))
        return FMenuShape;
    if (dynamic_cast<TCImage *>(Composant))
        return FMenuImage;
    if (dynamic_cast<TCOle *>(Composant))
        return FMenuOle;
    return FMenuComposant;
}

void TMenusElements::PreparerMenu(QMenu *Menu)
{
    TCComposant *focalise = FEdition->ComposantFocalise();
    // Without a focused element the menu keeps the state of its last opening.
    if (!focalise)
        return;
    if (Menu == FMenuLabel) {
        const bool oriente = dynamic_cast<TCXLabel *>(focalise) != nullptr;
        Entree(Menu, u"Tra&nsparent"_s)->setChecked(focalise->Transparent);
        QAction *taille = Entree(Menu, u"&Taille automatique"_s);
        taille->setChecked(focalise->AutoSize);
        taille->setVisible(!oriente);
        Entree(Menu, u"&Mise en forme..."_s)->setVisible(!oriente);
        Entree(Menu, u"&Type de données..."_s)
            ->setVisible(dynamic_cast<TCChampDynamique *>(focalise) != nullptr);
        // The caption is changed below, so the entry can carry any of three: the neutral one
        // before its first change, then one of the two others. A new caption must be added to this
        // search too.
        QAction *transformer = Entree(Menu, u"Transformer en..."_s);
        if (!transformer)
            transformer = Entree(Menu, u"Transformer en champ de calcul dynamique..."_s);
        if (!transformer)
            transformer = Entree(Menu, u"Transformer en rubrique..."_s);
        const bool rubrique = dynamic_cast<TCRubrique *>(focalise) != nullptr;
        const bool calculDyna = dynamic_cast<TCCalculDyna *>(focalise) != nullptr;
        transformer->setVisible(rubrique || calculDyna);
        // The caption names the target, not the present kind, so it is the reverse of the focused
        // element's class.
        transformer->setText(rubrique ? u"Transformer en champ de calcul dynamique..."_s
                                      : u"Transformer en rubrique..."_s);
    } else if (Menu == FMenuImage) {
        Entree(Menu, u"&Transparence"_s)->setChecked(focalise->Transparent);
    } else if (Menu == FMenuOle) {
        Entree(Menu, u"&Taille automatique"_s)->setChecked(focalise->AutoSize);
    }
}

std::optional<QColor> TMenusElements::DialogueCouleur(const QColor &Depart)
{
    if (SurChoisirCouleur)
        return SurChoisirCouleur(Depart);
    // Called before the dialog is built; its counterpart EnregistrerCouleursPerso runs only after
    // acceptance, so a cancel skips it.
    Assistants::ChargerCouleursPerso();
    QColorDialog dialogue(Depart, FEdition);
    if (dialogue.exec() != QDialog::Accepted)
        return std::nullopt;
    Assistants::EnregistrerCouleursPerso();
    return dialogue.selectedColor();
}

void TMenusElements::ChoisirCouleur(bool ModeFonte)
{
    TCComposant *focalise = FEdition->ComposantFocalise();
    // An image or a chart in focus ends the command before any dialog opens.
    if (!focalise || dynamic_cast<TCImage *>(focalise) || dynamic_cast<TCChart *>(focalise))
        return;
    // The starting colour follows the same choice as the loop below: Font.Color for a label in
    // font mode, Color otherwise.
    TColor depart = focalise->Color;
    if (!dynamic_cast<TCShape *>(focalise) && ModeFonte && dynamic_cast<TCLabel *>(focalise))
        depart = focalise->Font.Color;
    const std::optional<QColor> choix = DialogueCouleur(Couleurs::VersQColor(depart));
    // A cancelled dialog still gives every selected element the colour it started with.
    const TColor couleur = choix ? Couleurs::DepuisQColor(*choix) : depart;
    // In font mode a mixed selection is split: labels change their font colour, shapes go through
    // SetColor and the rest get Color.
    for (TCComposant *c : FEdition->Selecteurs().Composants()) {
        if (auto *figure = dynamic_cast<TCShape *>(c))
            figure->SetColor(couleur);
        else if (ModeFonte && dynamic_cast<TCLabel *>(c))
            c->Font.Color = couleur;
        else
            c->Color = couleur;
    }
    FEdition->Enregistre = false;
    FEdition->Rafraichir();
}

void TMenusElements::CouleurBande()
{
    TCBande *bande = FEdition->BandeActive();
    if (!bande)
        return;
    const std::optional<QColor> choix = DialogueCouleur(Couleurs::VersQColor(bande->Color));
    // A cancel hands the band its present colour again, and Enregistre is still set to false.
    bande->SetColor(choix ? Couleurs::DepuisQColor(*choix) : bande->Color);
    FEdition->Enregistre = false;
    FEdition->Rafraichir();
}

std::optional<TFont> TMenusElements::DialogueFonte(const TFont &Depart)
{
    if (SurChoisirFonte)
        return SurChoisirFonte(Depart);
    bool ok = false;
    // getFont returns a font on cancel too, so only ok tells the two cases apart.
    const QFont police = QFontDialog::getFont(&ok, PoliceEnPoints(Depart), FEdition);
    if (!ok)
        return std::nullopt;
    // A QFont carries no colour, so the starting font's colour is passed along.
    return PoliceDeQt(police, Depart.Color);
}

void TMenusElements::FonteParDefaut()
{
    // A reference into the default record, so the assignment below changes it in place; a cancel
    // leaves it alone, and no existing element is touched here.
    TFont &defaut = EnregLabelDefaut().Font;
    if (const std::optional<TFont> choix = DialogueFonte(defaut))
        defaut = *choix;
}

void TMenusElements::FonteClick()
{
    TCComposant *focalise = FEdition->ComposantFocalise();
    if (!focalise)
        return;
    const std::optional<TFont> choix = DialogueFonte(focalise->Font);
    // A cancel changes nothing here, unlike in ChoisirCouleur.
    if (!choix)
        return;
    for (TCComposant *c : FEdition->Selecteurs().Composants())
        if (dynamic_cast<TCLabel *>(c)) {
            // The assignment replaces the whole font, Orientation included, so each label's own
            // value is saved and put back: one at 900 stays at 900 whatever the focused element
            // has.
            const int orientation = c->Font.Orientation;
            c->Font = *choix;
            c->Font.Orientation = orientation;
        }
    FEdition->Enregistre = false;
    FEdition->Rafraichir();
}

namespace {

// Every selected element of the kind takes the opposite of the focused element's state.
template<class T>
void Basculer(TFormEdition *Edition, bool TCComposant::*Propriete)
{
    TCComposant *focalise = Edition->ComposantFocalise();
    if (!focalise)
        return;
    // Computed once before the loop, since the focused element may itself be selected and change
    // during it. With the focused element on and two others on and off, all three end up off.
    const bool valeur = !(focalise->*Propriete);
    for (TCComposant *c : Edition->Selecteurs().Composants())
        if (dynamic_cast<T *>(c))
            c->*Propriete = valeur;
    Edition->Enregistre = false;
    Edition->Rafraichir();
}

} // namespace

void TMenusElements::TransparentLabel()
{
    // The template argument filters the selection: in a mixed one, elements that are not TCLabel
    // keep their state. The three toggles below work the same way.
    Basculer<TCLabel>(FEdition, &TCComposant::Transparent);
}

void TMenusElements::TailleAutomatiqueLabel()
{
    Basculer<TCLabel>(FEdition, &TCComposant::AutoSize);
}

void TMenusElements::TransparenceImage()
{
    Basculer<TCImage>(FEdition, &TCComposant::Transparent);
}

void TMenusElements::TailleAutomatiqueOle()
{
    Basculer<TCOle>(FEdition, &TCComposant::AutoSize);
}

void TMenusElements::TransformerTypeComposant()
{
    TCComposant *ancien = FEdition->ComposantFocalise();
    // dynamic_cast of a null pointer gives null, so the absence of a focused element ends at the
    // same test as an element of another kind.
    auto *champ = dynamic_cast<TCChampDynamique *>(ancien);
    const bool rubrique = dynamic_cast<TCRubrique *>(ancien) != nullptr;
    if (!champ || (!rubrique && !dynamic_cast<TCCalculDyna *>(ancien)))
        return;
    // Any answer but mrYes stops here, before anything is created.
    if (Hooks::Question(u"Etes vous sûr ?"_s, mtWarning, TMsgDlgButtons{mbYes, mbNo}, mrNo) != mrYes)
        return;
    // The factory of the opposite kind: a TCRubrique is replaced by a TCCalculDyna, and the
    // reverse.
    const TCClass classe =
        rubrique ? TCClass(&CreerInstance<TCCalculDyna>) : TCClass(&CreerInstance<TCRubrique>);
    // The cast is not checked at run time: it relies on both classes deriving from
    // TCChampDynamique.
    auto *nouveau = static_cast<TCChampDynamique *>(
        FEdition->CreerComposantSurFeuille(ancien->Left, ancien->Top, classe));
    nouveau->AutoSize = champ->AutoSize;
    nouveau->SetBoundsRect(champ->BoundsRect());
    nouveau->Color = champ->Color;
    nouveau->Font = champ->Font;
    nouveau->SetCode(champ->Code);
    nouveau->TypeChamp = champ->TypeChamp;
    nouveau->NiveauTab = champ->NiveauTab;
    // Cut to 32 characters: a format of 40 loses its last 8.
    nouveau->FormatPerso = champ->FormatPerso.left(32);
    nouveau->Alignment = champ->Alignment;
    nouveau->Transparent = champ->Transparent;
    // The merge field becomes the response field, and back; a new dynamic field reads its formula
    // from "FORMULE".
    if (auto *calcul = dynamic_cast<TCCalculDyna *>(nouveau))
        calcul->ChampFusion = u"FORMULE"_s;
    // The old element is made the selection so that EffacerContenus works on it, then the new one
    // takes over. Copying must be finished by now: neither ancien nor champ is read after
    // EffacerContenus.
    FEdition->ChangerSelection(ancien, false);
    FEdition->EffacerContenus(false);
    FEdition->ChangerSelection(nouveau, false);
    FEdition->Rafraichir();
}
