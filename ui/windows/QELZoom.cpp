/*
 * Moves the application zoom along a fixed table of four steps and stores the chosen percentage in
 * the user's registry. The current step is not held in memory: Zoomer and DeZoomer read it back,
 * find its place in the table and hand the neighbour to Appliquer, which writes it and rescales
 * the form.
 */
#include "ui/windows/QELZoom.h"

#include "base/QELRegistre.h"
#include "ui/windows/QELFormAbstraite.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCle = u"Software\\VIMEL-TURSK\\Global"_s;
const QString kValeur = u"ZoomAppli"_s;

// The text is written before DensiteEcran() is called, so a density derived from the stored zoom
// already reflects the new step.
void Appliquer(const TValeurZoom &Pas, TQELFormAbstraite *Form)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, kCle, kValeur, Pas.Texte);
    if (Form)
        Form->ScaleForPPI(TQELFormAbstraite::DensiteEcran());
}

// Position of the current step in the table.
int IndexEnCours()
{
    const int valeur = QELZoom::ObtenirZoomEnCours().Valeur;
    const auto &pas = QELZoom::ValeursZoom();
    for (int i = 0; i < int(pas.size()); ++i)
        if (pas[size_t(i)].Valeur == valeur)
            return i;
    return 0;
}

} // namespace

namespace QELZoom {

const std::array<TValeurZoom, 4> &ValeursZoom()
{
    // Valeur is 96 times the percentage, rounded: 110 % is 105.6, hence 106, and 120 % is 115.2,
    // hence 115.
    static const std::array<TValeurZoom, 4> pas = {TValeurZoom{96, u"100"_s}, TValeurZoom{106, u"110"_s},
                                                   TValeurZoom{115, u"120"_s}, TValeurZoom{120, u"125"_s}};
    return pas;
}

TValeurZoom ObtenirZoomEnCours()
{
    QString texte = QELRegistre::Lire(HKEY_CURRENT_USER, kCle, kValeur);
    if (texte.isNull())
        texte = u"100"_s;
    for (const TValeurZoom &pas : ValeursZoom())
        if (pas.Texte == texte)
            return pas;
    return ValeursZoom().front();
}

void Zoomer(TQELFormAbstraite *Form)
{
    const int index = IndexEnCours();
    if (index + 1 < int(ValeursZoom().size()))
        Appliquer(ValeursZoom()[size_t(index) + 1], Form);
}

void DeZoomer(TQELFormAbstraite *Form)
{
    const int index = IndexEnCours();
    // The test also keeps size_t(index) - 1 from wrapping around at index 0.
    if (index > 0)
        Appliquer(ValeursZoom()[size_t(index) - 1], Form);
}

void Reinitialiser(TQELFormAbstraite *Form)
{
    Appliquer(ValeursZoom().front(), Form);
}

} // namespace QELZoom
