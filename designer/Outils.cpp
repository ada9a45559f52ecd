/*
 * Builds two floating tool windows that act on whichever designer window TFormEdition::FormEdition
 * points to when a button is clicked. The toolbox is generated from a table whose rows give a
 * button, a creator function and whether the selection survives the click; a click then arms that
 * creator on the designer, or disarms creation. The alignment palette writes new positions or
 * sizes straight into the selected elements and then has the designer refresh. When the pointer is
 * null, clicks in either window leave the design untouched.
 */
#include "designer/Outils.h"

#include "designer/Classes.h"
#include "designer/FormEdition.h"
#include "templates/ChampDynamique.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// One row of the toolbox. Nom becomes the button's object name and is also the key by which
// Cliquer finds the row again, so it must be unique in the table.
struct TBoutonOutil
{
    QString Nom;
    QString Bulle;
    QString Texte;
    // Null for the selection tool, which Cliquer takes as "create nothing".
    TCClass Classe;
    // Data-bound kinds and lines keep the current selection.
    bool GardeSelection;
};

// The table is built on the first call and shared afterwards, so the constructor and Cliquer read
// the same rows. Row order is display order: buttons fill the two-column grid from left to right,
// then downwards.
const QList<TBoutonOutil> &BoutonsOutils()
{
    static const QList<TBoutonOutil> boutons = {
        {u"SpeedButtonSelection"_s, u"Sélection"_s, u"↖"_s, nullptr, true},
        {u"SpeedButtonLabel"_s, u"Texte formaté"_s, u"A"_s, &CreerInstance<TCLabel>, false},
        {u"SpeedButtonLabelCourt"_s, u"Label court"_s, u"a"_s, &CreerInstance<TCLabelCourt>, false},
        {u"SpeedButtonLabelReverse"_s, u"Texte inversé"_s, u"Ɐ"_s, &CreerInstance<TCLabelReverse>, false},
        {u"SpeedButtonXLabel"_s, u"Texte orientable"_s, u"↻A"_s, &CreerInstance<TCXLabel>, false},
        {u"SpeedButtonSysteme"_s, u"Champ système"_s, u"S"_s, &CreerInstance<TCSysteme>, false},
        {u"SpeedButtonDyna"_s, u"Champ dynamique"_s, u"D"_s, &CreerInstance<TCDyna>, false},
        {u"SpeedButtonRubrique"_s, u"Champ de données"_s, u"R"_s, &CreerInstance<TCRubrique>, true},
        {u"SpeedButtonCalcul"_s, u"Champ calculé"_s, u"Σ"_s, &CreerInstance<TCCalcul>, true},
        {u"SpeedButtonCalculDyna"_s, u"Calcul dynamique"_s, u"ΣD"_s, &CreerInstance<TCCalculDyna>, true},
        {u"SpeedButtonChart"_s, u"Graphique"_s, u"▥"_s, &CreerInstance<TCChart>, true},
        {u"SpeedButtonImage"_s, u"Image"_s, u"▣"_s, &CreerInstance<TCImage>, false},
        {u"SpeedButtonShape"_s, u"Rectangle"_s, u"□"_s, &CreerInstance<TCShape>, false},
        {u"SpeedButtonRRect"_s, u"Rectangle avec coins arrondis"_s, u"▢"_s, &CreerInstance<TCRRect>, false},
        {u"SpeedButtonCercle"_s, u"Cercle ou ellipse"_s, u"○"_s, &CreerInstance<TCCercle>, false},
        {u"SpeedButtonTraitVG"_s, u"Ligne verticale"_s, u"│"_s, &CreerInstance<TCVGLigne>, true},
        {u"SpeedButtonTraitHH"_s, u"Ligne horizontale"_s, u"─"_s, &CreerInstance<TCHHLigne>, true},
        {u"SpeedButtonTraitDHB"_s, u"Ligne diagonale"_s, u"╲"_s, &CreerInstance<TCGDLigne>, true},
        {u"SpeedButtonTraitDBH"_s, u"Ligne diagonale"_s, u"╱"_s, &CreerInstance<TCDGLigne>, true},
        {u"SpeedButtonArcHG"_s, u"Arc haut gauche"_s, u"╭"_s, &CreerInstance<TCHGArc>, true},
        {u"SpeedButtonArcHD"_s, u"Arc haut droit"_s, u"╮"_s, &CreerInstance<TCHDArc>, true},
        {u"SpeedButtonArcBD"_s, u"Arc bas droit"_s, u"╯"_s, &CreerInstance<TCBDArc>, true},
        {u"SpeedButtonArcBG"_s, u"Arc bas gauche"_s, u"╰"_s, &CreerInstance<TCBGArc>, true},
        {u"SpeedButtonTraitHB"_s, QString(), u"▁"_s, &CreerInstance<TCHBLigne>, true},
        {u"SpeedButtonVD"_s, QString(), u"▕"_s, &CreerInstance<TCVDLigne>, true},
        {u"SpeedButtonZoneCom"_s, u"Commentaire"_s, u"¶"_s, &CreerInstance<TCCommentaire>, false},
        {u"SpeedButtonLigneDer"_s, u"Dernière ligne de détail"_s, u"═"_s, &CreerInstance<TCLigneDer>, false},
        {u"SpeedButtonPoints"_s, u"Pointillés"_s, u"......"_s, &CreerInstance<TCPoints>, false},
        {u"SpeedButtonBouton"_s, u"Bouton"_s, u"⏺"_s, &CreerInstance<TCBouton>, false},
        {u"SpeedButtonOle"_s, u"Bouton"_s, u"OLE"_s, &CreerInstance<TCOle>, false},
    };
    return boutons;
}

} // namespace

TFormBoiteAOutils::TFormBoiteAOutils(QWidget *Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"FormBoiteAOutils"_s);
    setWindowTitle(u"Outils"_s);
    auto *grille = new QGridLayout(this);
    grille->setSpacing(1);
    // The exclusive group keeps one tool checked at a time; checking another button releases the
    // previous one.
    FGroupe = new QButtonGroup(this);
    FGroupe->setExclusive(true);
    // Running cell number, carried on from the tools to the two commands below. With two columns,
    // cell 5 lands in row 2, column 1; the 30 tools fill rows 0 to 14 and the commands take row
    // 15.
    int rang = 0;
    for (const TBoutonOutil &b : BoutonsOutils()) {
        auto *bouton = new QToolButton(this);
        bouton->setObjectName(b.Nom);
        bouton->setText(b.Texte);
        bouton->setToolTip(b.Bulle);
        bouton->setCheckable(true);
        bouton->setFixedSize(30, 26);
        FGroupe->addButton(bouton);
        // Two lookups are filled together: name to button for Presser, and button to creator for
        // Cliquer.
        FBoutons.insert(b.Nom, bouton);
        FClasses.insert(bouton, b.Classe);
        grille->addWidget(bouton, rang / 2, rang % 2);
        ++rang;
    }
    FBoutons.value(u"SpeedButtonSelection"_s)->setChecked(true);
    // buttonClicked comes from a real click and not from setChecked, which is why Presser has to
    // call Cliquer itself.
    connect(FGroupe, &QButtonGroup::buttonClicked, this, &TFormBoiteAOutils::Cliquer);
    // Adds a one-shot command button. It is neither checkable nor in FGroupe, so using it leaves
    // the current tool checked. The outer lambda may capture by reference because it runs only
    // inside this constructor; the inner one outlives it and therefore copies Effet.
    const auto commande = [&](const QString &Nom, const QString &Bulle, const QString &Texte, auto Effet) {
        auto *bouton = new QToolButton(this);
        bouton->setObjectName(Nom);
        bouton->setToolTip(Bulle);
        bouton->setText(Texte);
        bouton->setFixedSize(30, 26);
        connect(bouton, &QToolButton::clicked, this, [Effet] {
            // Looked up at click time, since the designer window may appear, change or go away
            // after the toolbox is built.
            if (TFormEdition *f = TFormEdition::FormEdition)
                (f->*Effet)();
        });
        grille->addWidget(bouton, rang / 2, rang % 2);
        ++rang;
    };
    commande(u"SpeedButtonAvP"_s, u"Avant plan"_s, u"⇑"_s, &TFormEdition::MenuItemAvantPlanClick);
    commande(u"SpeedButtonArrP"_s, u"Arrière plan"_s, u"⇓"_s, &TFormEdition::MenuItemArrierePlanClick);
}

// Applies the tool behind a button: first it drops the selection if the tool asks for that, then
// it sets what the next click creates. Reached from the group's signal and from Presser.
void TFormBoiteAOutils::Cliquer(QAbstractButton *Bouton)
{
    TFormEdition *f = TFormEdition::FormEdition;
    if (!f)
        return;
    const TCClass classe = FClasses.value(Bouton);
    // Stays true if no row carries the button's name, so an unmatched button would not clear the
    // selection.
    bool garde = true;
    for (const TBoutonOutil &b : BoutonsOutils())
        if (b.Nom == Bouton->objectName())
            garde = b.GardeSelection;
    // With no filled frame there is nothing to drop, and the menu update and repaint are skipped
    // too.
    if (!garde && f->Selecteurs().Nombre() > 0) {
        f->Selecteurs().DetruireSelecteurs();
        f->QELMenuRubanMenuChange();
        f->Rafraichir();
    }
    if (classe)
        f->ArmerCreation(classe);
    else
        f->TypeCreationComposant = nullptr;
}

// Returns false for an unknown name, and nothing changes then. True means the button was found and
// checked, even if Cliquer returned early for lack of a designer window.
bool TFormBoiteAOutils::Presser(const QString &Nom)
{
    QToolButton *bouton = FBoutons.value(Nom);
    if (!bouton)
        return false;
    bouton->setChecked(true);
    Cliquer(bouton);
    return true;
}

// Moves the check mark back to the selection tool without running Cliquer, so neither the
// selection nor the designer's TypeCreationComposant is touched here.
void TFormBoiteAOutils::PresserSelection()
{
    FBoutons.value(u"SpeedButtonSelection"_s)->setChecked(true);
}

TFormAssistantAlignement::TFormAssistantAlignement(QWidget *Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"FormAssistantAlignement"_s);
    setWindowTitle(u"Alignement"_s);
    auto *grille = new QGridLayout(this);
    grille->setSpacing(1);
    const QList<std::tuple<TAlignement, QString, QString>> boutons = {
        {alBordGauche, u"Alignement bord gauche"_s, u"⇤"_s},
        {alBordHaut, u"Alignement bord haut"_s, u"⤒"_s},
        {alBordBas, u"Alignement bord bas"_s, u"⤓"_s},
        {alBordDroit, u"Alignement bord droit"_s, u"⇥"_s},
        {alHauteurBande, u"Hauteur de bande"_s, u"↕"_s},
        {alLargeurBande, u"Largeur de bande"_s, u"↔"_s},
        {alEnHaut, u"Aligner en haut"_s, u"▔"_s},
        {alEnBas, u"Aligner en bas"_s, u"▁"_s},
        {alADroite, u"Aligner à droite"_s, u"▕"_s},
        {alAGauche, u"Aligner à gauche"_s, u"▏"_s},
    };
    int rang = 0;
    for (const auto &[alignement, bulle, texte] : boutons) {
        auto *bouton = new QToolButton(this);
        bouton->setToolTip(bulle);
        bouton->setText(texte);
        bouton->setFixedSize(30, 26);
        // The click comes long after the loop has ended, so the lambda holds its own copy of the
        // value.
        const TAlignement a = alignement;
        connect(bouton, &QToolButton::clicked, this, [this, a] { Aligner(a); });
        grille->addWidget(bouton, rang / 2, rang % 2);
        ++rang;
    }
}

// Moves or resizes the selected elements at once, without going through the frames' drag
// rectangle. Each early return comes before the first write, so a refused call leaves both the
// elements and Enregistre as they were.
void TFormAssistantAlignement::Aligner(TAlignement Alignement)
{
    TFormEdition *f = TFormEdition::FormEdition;
    if (!f || !f->Selecteurs().Selecteur)
        return;
    const QList<TCComposant *> selection = f->Selecteurs().Composants();
    // Relies on the declaration order of TAlignement: values from alEnHaut on align against an
    // element, those before it against the active band. A new value must be declared on the right
    // side of that limit.
    if (Alignement >= alEnHaut) {
        // Against the last selected element, which stays where it is.
        if (selection.size() < 2)
            return;
        // Composants follows the order in which the frames were added, so the last entry is the
        // element framed most recently.
        const TCComposant *r = selection.last();
        for (TCComposant *c : selection) {
            if (c == r)
                continue;
            switch (Alignement) {
            case alAGauche:
                c->Left = r->Left;
                break;
            case alADroite:
                // Makes the right edges meet: with the reference at 100 and 50 wide, an element 20
                // wide goes to 100 + 50 - 20 = 130.
                c->Left = r->Left + r->Width - c->Width;
                break;
            case alEnHaut:
                c->Top = r->Top;
                break;
            // Only alEnBas is left here; it makes the bottom edges meet.
            default:
                c->Top = r->Top + r->Height - c->Height;
                break;
            }
        }
    } else {
        // These modes need an active band; without one nothing is changed.
        const TCBande *b = f->BandeActive();
        if (!b)
            return;
        for (TCComposant *c : selection) {
            switch (Alignement) {
            case alBordGauche:
                c->Left = b->Left;
                break;
            case alBordDroit:
                c->Left = b->Left + b->Width - c->Width;
                break;
            case alBordHaut:
                c->Top = b->Top;
                break;
            case alBordBas:
                c->Top = b->Top + b->Height - c->Height;
                break;
            case alHauteurBande:
                c->Height = b->Height;
                break;
            // Only alLargeurBande is left here. Like the height case it changes the size alone,
            // and the element keeps its Left.
            default:
                c->Width = b->Width;
                break;
            }
        }
    }
    f->Enregistre = false;
    f->Rafraichir();
}
