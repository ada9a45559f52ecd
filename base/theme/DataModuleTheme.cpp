#include "base/theme/DataModuleTheme.h"

#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::Literals::StringLiterals;

// First cut: the collection and the single instance. Styles, the registry fill and the badges come
// with the theme module itself.

namespace {

TDataModuleTheme *Instance = nullptr;

} // namespace

namespace GestionStyles {

bool Enabled()
{
    return false;
}

QStringList NomsStyles()
{
    return {};
}

const TStyleVisuel *Style(const QString &)
{
    return nullptr;
}

const TStyleVisuel *StyleActif()
{
    return nullptr;
}

bool TrySetStyle(const QString &)
{
    return false;
}

} // namespace GestionStyles

int TSVGIconImageCollection::Count() const
{
    return int(FNoms.size());
}

int TSVGIconImageCollection::IndexOf(const QString &Nom) const
{
    return int(FNoms.indexOf(Nom));
}

QString TSVGIconImageCollection::Nom(int Index) const
{
    return Index >= 0 && Index < Count() ? FNoms.at(Index) : QString();
}

QImage TSVGIconImageCollection::Image(int Index, int Largeur, int Hauteur) const
{
    if (Index < 0 || Index >= Count() || FSvg[size_t(Index)].isEmpty() || Largeur <= 0 || Hauteur <= 0)
        return {};
    QSvgRenderer rendu(FSvg[size_t(Index)]);
    if (!rendu.isValid())
        return {};
    QImage image(Largeur, Hauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    rendu.render(&peintre);
    return image;
}

QImage TSVGIconImageCollection::Image(const QString &Nom, int Largeur, int Hauteur) const
{
    return Image(IndexOf(Nom), Largeur, Hauteur);
}

void TSVGIconImageCollection::Assign(const TSVGIconImageCollection &Source)
{
    FNoms = Source.FNoms;
    FSvg = Source.FSvg;
}

void TSVGIconImageCollection::Definir(const QStringList &Noms, const std::vector<QByteArray> &Svg)
{
    FNoms = Noms;
    FSvg = Svg;
    FSvg.resize(size_t(Noms.size()));
}

TDataModuleTheme::TDataModuleTheme() = default;
TDataModuleTheme::~TDataModuleTheme() = default;

TDataModuleTheme *TDataModuleTheme::ObtenirInstance()
{
    if (!Instance)
        Instance = new TDataModuleTheme();
    return Instance;
}

void TDataModuleTheme::LibererInstance()
{
    delete Instance;
    Instance = nullptr;
}

void TDataModuleTheme::AppliquerTheme(TAppStyle, bool, bool) {}

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle)
{
    AppliquerTheme(AppStyle, false, true);
}

bool TDataModuleTheme::GetEstThemeActif() const
{
    return GestionStyles::Enabled() && FStyleEnCours;
}

QString TDataModuleTheme::ObtenirNomThemeApplication() const
{
    switch (FAppStyleEnCours) {
    case tasCompta:
        return u"COMPTA"_s;
    case tasPaie:
        return u"PAIE"_s;
    default:
        return u"BRANTOLIS"_s;
    }
}

QImage TDataModuleTheme::ObtenirImageApplication(int, int, TColor) const
{
    return {};
}

QImage TDataModuleTheme::ObtenirImageUtilisateur(const TQELInfosUtilisateur &, int, int, TColor, TColor,
                                                 TColor, int) const
{
    return {};
}

void TDataModuleTheme::DessinerLogoApp(QPainter &, const QRect &, TColor, bool) const {}

QString TDataModuleTheme::ObtenirInitiales(const TQELInfosUtilisateur &)
{
    return {};
}

void TDataModuleTheme::EnregistrerStyleHooks() {}

void TDataModuleTheme::AppliquerCollectionSVG() {}
void TDataModuleTheme::ChargerReferentielImages() {}
void TDataModuleTheme::ChargerImagesTri() {}

TDataModuleTheme *DataModuleTheme()
{
    return TDataModuleTheme::ObtenirInstance();
}

const std::vector<QImage> &ImagesTri()
{
    static std::vector<QImage> images;
    return images;
}
