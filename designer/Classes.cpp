/*
 * Ties each element type to the function that creates it, so the designer can go from an existing
 * element back to its class or from a toolbox choice to a new element. One private table is keyed
 * by C++ runtime type and a public one by insertion action, and both hold addresses of
 * CreerInstance instantiations. These addresses double as class identities: a class found through
 * ClasseDe can be compared directly with the one stored in an insertion kind.
 */
#include "designer/Classes.h"

#include "templates/ChampDynamique.h"

#include <typeindex>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

// Pairs a runtime type with its creation function. A std::type_index is stored because
// std::type_info itself cannot be copied into a list.
struct TClasse
{
    std::type_index Type;
    TCClass Classe;
};

// T must be the concrete class itself: typeid(T) becomes the search key, and the instantiation for
// the same T becomes the class identity.
template<class T>
TClasse Entree()
{
    return {std::type_index(typeid(T)), &CreerInstance<T>};
}

// Built once, on the first call. Order has no effect, since the search is by exact type and each
// type is listed once. A class left out of this list makes ClasseDe return null for its elements.
const QList<TClasse> &Classes()
{
    static const QList<TClasse> classes = {
        Entree<TCLabel>(),       Entree<TCLabelReverse>(), Entree<TCLabelCourt>(), Entree<TCXLabel>(),
        Entree<TCTampon>(),      Entree<TCShape>(),        Entree<TCRRect>(),      Entree<TCCercle>(),
        Entree<TCVGLigne>(),     Entree<TCVDLigne>(),      Entree<TCHHLigne>(),    Entree<TCHBLigne>(),
        Entree<TCGDLigne>(),     Entree<TCDGLigne>(),      Entree<TCHGArc>(),      Entree<TCHDArc>(),
        Entree<TCBDArc>(),       Entree<TCBGArc>(),        Entree<TCPoints>(),     Entree<TCLigneDer>(),
        Entree<TCCommentaire>(), Entree<TCImage>(),        Entree<TCOle>(),        Entree<TCBouton>(),
        Entree<TCChart>(),       Entree<TCDyna>(),         Entree<TCSysteme>(),    Entree<TCRubrique>(),
        Entree<TCCalcul>(),      Entree<TCCalculDyna>(),   Entree<TCBande>(),      Entree<TCRupture>(),
    };
    return classes;
}

} // namespace

const QList<TKindComposant> &KindsInsertion()
{
    // In Qt captions an ampersand marks the next character as the shortcut, so "Libellé inve&rsé"
    // answers to R. Several classes known to Classes(), such as TCTampon, TCPoints and the bands,
    // have no entry here.
    static const QList<TKindComposant> kinds = {
        {u"ActionQELBoutonLibelleCourt"_s, u"&Libellé court"_s, u"SpeedButtonLabelCourt"_s,
         &CreerInstance<TCLabelCourt>},
        {u"ActionQELBoutonLibelleSimple"_s, u"&Libellé simple"_s, u"SpeedButtonLabel"_s,
         &CreerInstance<TCLabel>},
        {u"ActionQELBoutonLibelleInverse"_s, u"Libellé inve&rsé"_s, u"SpeedButtonLabelReverse"_s,
         &CreerInstance<TCLabelReverse>},
        {u"ActionQELBoutonLibelleOriente"_s, u"Libellé &orienté"_s, u"SpeedButtonXLabel"_s,
         &CreerInstance<TCXLabel>},
        {u"ActionQELBoutonChampSysteme"_s, u"Champ &système"_s, u"SpeedButtonSysteme"_s,
         &CreerInstance<TCSysteme>},
        {u"ActionQELBoutonChampDonnee"_s, u"Champ de d&onnée"_s, u"SpeedButtonRubrique"_s,
         &CreerInstance<TCRubrique>},
        {u"ActionQELBoutonChampDynamique"_s, u"Champ &dynamique"_s, u"SpeedButtonDyna"_s,
         &CreerInstance<TCDyna>},
        {u"ActionQELBoutonChampCalcul"_s, u"Champ de calc&ul"_s, u"SpeedButtonCalcul"_s,
         &CreerInstance<TCCalcul>},
        {u"ActionQELBoutonChampCalculDynamique"_s, u"Champ de calcul d&ynamique"_s,
         u"SpeedButtonCalculDyna"_s, &CreerInstance<TCCalculDyna>},
        {u"ActionQELBoutonRectangleCoinsCarres"_s, u"Rectangle avec coins &carrés"_s, u"SpeedButtonShape"_s,
         &CreerInstance<TCShape>},
        {u"ActionQELBoutonRectangleCoinsArrondis"_s, u"Rectangle avec coins &arrondis"_s,
         u"SpeedButtonRRect"_s, &CreerInstance<TCRRect>},
        {u"ActionQELBoutonCercleEllipse"_s, u"Cercle ou &ellipse"_s, u"SpeedButtonCercle"_s,
         &CreerInstance<TCCercle>},
        {u"ActionQELBoutonTraitVertical"_s, u"Trait &vertical"_s, u"SpeedButtonTraitVG"_s,
         &CreerInstance<TCVGLigne>},
        {u"ActionQELBoutonTraitHorizontal"_s, u"Trait &horizontal"_s, u"SpeedButtonTraitHH"_s,
         &CreerInstance<TCHHLigne>},
        {u"ActionQELBoutonTraitDiagonalHautBas"_s, u"Trait diagonal haut bas (&\\)"_s,
         u"SpeedButtonTraitDHB"_s, &CreerInstance<TCGDLigne>},
        {u"ActionQELBoutonTraitDiagonalBasHaut"_s, u"Trait diagonal bas haut (&/)"_s,
         u"SpeedButtonTraitDBH"_s, &CreerInstance<TCDGLigne>},
        {u"ActionQELBoutonArcHautGauche"_s, u"Arc haut gauche"_s, u"SpeedButtonArcHG"_s,
         &CreerInstance<TCHGArc>},
        {u"ActionQELBoutonArcHautDroit"_s, u"Arc haut droit"_s, u"SpeedButtonArcHD"_s,
         &CreerInstance<TCHDArc>},
        {u"ActionQELBoutonArcBasGauche"_s, u"Arc bas gauche"_s, u"SpeedButtonArcBG"_s,
         &CreerInstance<TCBGArc>},
        {u"ActionQELBoutonArcBasDroit"_s, u"Arc bas droit"_s, u"SpeedButtonArcBD"_s, &CreerInstance<TCBDArc>},
        {u"ActionQELBoutonImage"_s, u"&Image"_s, u"SpeedButtonImage"_s, &CreerInstance<TCImage>},
        {u"ActionQELBoutonGraphique"_s, u"&Graphique"_s, u"SpeedButtonChart"_s, &CreerInstance<TCChart>},
        {u"ActionQELBoutonZoneCommentaires"_s, u"&Zone de commentaires"_s, u"SpeedButtonZoneCom"_s,
         &CreerInstance<TCCommentaire>},
        {u"ActionQELBoutonBouton"_s, u"Bouton"_s, u"SpeedButtonBouton"_s, &CreerInstance<TCBouton>},
        {u"ActionQELBoutonOLE"_s, u"OLE"_s, u"SpeedButtonOle"_s, &CreerInstance<TCOle>},
    };
    return kinds;
}

TCClass ClasseDe(const TCComposant &Composant)
{
    // On a reference to a polymorphic object, typeid gives the type the object really has, not
    // TCComposant. An instance of an unlisted subclass therefore finds no entry, even when its
    // base class is listed.
    const std::type_index type(typeid(Composant));
    for (const TClasse &c : Classes())
        if (c.Type == type)
            return c.Classe;
    return nullptr;
}

// Compares creation function addresses, so inheritance does not count: an element of a derived
// class is not of its base's class.
bool EstDeClasse(const TCComposant &Composant, TCClass Classe)
{
    return ClasseDe(Composant) == Classe;
}

bool EstLibelle(const TCComposant &Composant)
{
    // The typeid test takes TCLabel alone and leaves out classes derived from it, while the three
    // casts also accept derived classes.
    return typeid(Composant) == typeid(TCLabel) || dynamic_cast<const TCXLabel *>(&Composant) ||
           dynamic_cast<const TCLabelReverse *>(&Composant) || dynamic_cast<const TCLabelCourt *>(&Composant);
}
