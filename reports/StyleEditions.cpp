#include "reports/StyleEditions.h"

using namespace Qt::StringLiterals;

namespace StyleEditions {

QFont Police(double Points, bool Gras)
{
    QFont f(u"Arial"_s);
    f.setPointSizeF(Points);
    f.setBold(Gras);
    return f;
}

TElementEtat &PiedDePage(TEtatBandes &Etat, double LargeurCabinet)
{
    const double l = Etat.LargeurImprimable();
    TBandeEtat &pied = Etat.PiedDePage();
    pied.Hauteur = 7;
    pied.TraitHaut = Orange;
    TElementEtat &cabinet = pied.AjouterLibelle(QString(), 0, 2, LargeurCabinet, Police(9));
    cabinet.Couleur = Bleu;
    TElementEtat &date = pied.Ajouter(TElementEtat::Date, l - 75, 2.5, 20, Police(8), Qt::AlignRight);
    date.Couleur = Bleu;
    TElementEtat &heure = pied.Ajouter(TElementEtat::Heure, l - 55, 2.5, 20, Police(8));
    heure.Prefixe = u"- "_s;
    heure.Couleur = Bleu;
    TElementEtat &page = pied.Ajouter(TElementEtat::NumeroPage, l - 30, 2, 30, Police(10), Qt::AlignRight);
    page.Prefixe = u"Page - "_s;
    page.Couleur = Bleu;
    return cabinet;
}

} // namespace StyleEditions
