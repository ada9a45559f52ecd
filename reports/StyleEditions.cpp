/*
 * Supplies the font, the page footer and the shrink-to-fit hook that report layouts share, with
 * positions in millimetres and the footer's right-hand items placed back from the printable width.
 */
#include "reports/StyleEditions.h"

#include "platform/report/EtatBandes.h"
#include "platform/report/Rapport.h"

using namespace Qt::StringLiterals;

namespace StyleEditions {

QFont Police(double Points, bool Gras)
{
    QFont f(u"Arial"_s);
    f.setPointSizeF(Points);
    f.setBold(Gras);
    return f;
}

TElementEtat &AjouterPiedDePage(TEtatBandes &Etat, double Y, double PointsCabinet, double LargeurCabinet)
{
    const double l = Etat.LargeurImprimable();
    TBandeEtat &pied = Etat.PiedDePage();
    pied.Hauteur = Y + 7;
    // At the top of the band the rule is the band's own upper border; lower down it has to be
    // drawn as a line.
    if (Y > 0)
        pied.AjouterTrait(0, Y, l, Orange);
    else
        pied.TraitHaut = Orange;
    TElementEtat &cabinet = pied.AjouterLibelle(QString(), 0, Y + 2, LargeurCabinet, Police(PointsCabinet));
    cabinet.Couleur = Bleu;
    // The right-aligned date ends at l - 55, where the time starts, so the two read as one text.
    TElementEtat &date = pied.Ajouter(TElementEtat::Date, l - 75, Y + 2.5, 20, Police(8), Qt::AlignRight);
    date.Couleur = Bleu;
    TElementEtat &heure = pied.Ajouter(TElementEtat::Heure, l - 55, Y + 2.5, 20, Police(8));
    heure.Prefixe = u"- "_s;
    heure.Couleur = Bleu;
    TElementEtat &page =
        pied.Ajouter(TElementEtat::NumeroPage, l - 30, Y + 2, 30, Police(10), Qt::AlignRight);
    page.Prefixe = u"Page - "_s;
    page.Couleur = Bleu;
    return cabinet;
}

void ReduireALaLargeur(TElementEtat &Element)
{
    Element.AvantImpression = [](TElementEtat &E, QString &Texte) {
        const auto largeurMm = [&E, &Texte] {
            return Rapport::FormerTexte(E.Police, Texte).Largeur * 25.4 / Rapport::kDpi;
        };
        // The size drops by half points on the element itself and stays reduced afterwards. At 5
        // points the loop ends, even if the text is still too wide.
        while (E.Police.pointSizeF() > 5 && largeurMm() > E.Largeur)
            E.Police.setPointSizeF(E.Police.pointSizeF() - 0.5);
    };
}

} // namespace StyleEditions
