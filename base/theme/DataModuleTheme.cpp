#include "base/theme/DataModuleTheme.h"

#include "base/Conversions.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QELRegistre.h"
#include "base/theme/GestionCouleur.h"
#include "base/theme/QELConvertir.h"
#include "base/theme/ReferentielImage.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QWidget>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

TDataModuleTheme *Instance = nullptr;

const QString kDossierIcones = u":/theme/icones/"_s;
const QString kCleTheme = u"Software\\VIMEL-TURSK\\Theme"_s;
const QString kValeurSombre = u"Sombre"_s;

// The dark set is the light drawings with their inks swapped: dark grey lines turn light, white
// paper turns dark, the accents brighten. The logos keep their own colours.
const std::pair<QByteArray, QByteArray> kEncresSombres[] = {
    {"#404040", "#E0E0E0"}, {"#FFFFFF", "#2B2B2B"}, {"#2E8B57", "#5CC98A"},
    {"#C0392B", "#F0776A"}, {"#2F6FB3", "#7FB2EE"}, {"#D98A1C", "#F2B35C"},
};

QByteArray VersionSombre(QByteArray Svg)
{
    for (const auto &[clair, sombre] : kEncresSombres)
        Svg.replace(clair, sombre);
    return Svg;
}

QByteArray LireRessource(const QString &Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EQELException(u"TDataModuleTheme.Create()"_s, u"Ressource introuvable : %1"_s.arg(Chemin));
    return fichier.readAll();
}

// The caption-to-glyph table of the themed buttons: caption (lower case, with accents), icon.
struct TLibelleIcone
{
    const char16_t *Libelle;
    const char16_t *Icone;
};

const TLibelleIcone kLibellesIcones[] = {
    {u"activer", u"Commun\\Activer"},
    {u"actualiser", u"Commun\\Rafraichir"},
    {u"rafraîchir", u"Commun\\Rafraichir"},
    {u"rafraichir", u"Commun\\Rafraichir"},
    {u"ajout", u"Commun\\Ajouter"},
    {u"ajouter", u"Commun\\Ajouter"},
    {u"annuler", u"Commun\\Annuler"},
    {u"non", u"Commun\\Annuler"},
    {u"aperçu", u"Commun\\Apercu"},
    {u"visu écr", u"Commun\\Apercu"},
    {u"visualiser", u"Commun\\Apercu"},
    {u"visu ecr", u"Commun\\Apercu"},
    {u"chercher", u"Commun\\Chercher"},
    {u"rechercher", u"Commun\\Chercher"},
    {u"coller", u"Commun\\Coller"},
    {u"copier", u"Commun\\Copier"},
    {u"continuer", u"Commun\\Continuer"},
    {u"couper", u"Commun\\Couper"},
    {u"déplier", u"Commun\\Deplier"},
    {u"détail", u"Commun\\Detail"},
    {u"désactiver", u"Commun\\Desactiver"},
    {u"désélection", u"Compta\\Retirer_Tout"},
    {u"dossier", u"Commun\\Informations_du_dossier"},
    {u"ecriture", u"Compta\\Ecriture"},
    {u"ecritures", u"Compta\\Ecriture"},
    {u"edition", u"Commun\\Imprimer"},
    {u"editions", u"Commun\\Imprimer"},
    {u"impression", u"Commun\\Imprimer"},
    {u"imprimer", u"Commun\\Imprimer"},
    {u"effacer", u"Commun\\Supprimer"},
    {u"supprimer", u"Commun\\Supprimer"},
    {u"exporter", u"Commun\\Exporter"},
    {u"fermer", u"Commun\\Sortir"},
    {u"quitter", u"Commun\\Sortir"},
    {u"filtrer", u"Commun\\Filtrer"},
    {u"ged", u"Commun\\GED"},
    {u"générer", u"Commun\\Generer"},
    {u"importer", u"Commun\\Importer"},
    {u"insérer", u"Commun\\Inserer_champ"},
    {u"ok", u"Commun\\Ok_Selectionner"},
    {u"oui", u"Commun\\Ok_Selectionner"},
    {u"sélection", u"Commun\\Ok_Selectionner"},
    {u"valider", u"Commun\\Ok_Selectionner"},
    {u"paramètres", u"Commun\\Parametres"},
    {u"plier", u"Commun\\Replier"},
    {u"replier", u"Commun\\Replier"},
    {u"modifier", u"Commun\\Modifier"},
    {u"notes", u"Compta\\Note"},
    {u"saisir", u"Commun\\Saisie"},
    {u"saisie", u"Commun\\Saisie"},
    {u"suppr écr", u"Compta\\Supprimer_ecriture"},
    {u"suppr ecr", u"Compta\\Supprimer_ecriture"},
    {u"transférer", u"Commun\\Transferer"},
};

const QString kIconeTriAZ = u"Commun\\Tri_par_ordre_alphabetique"_s;
const QString kIconeTriZA = u"Commun\\Tri_par_ordre_alphabetique_inverse"_s;

std::vector<QImage> &ListeImagesTri()
{
    static std::vector<QImage> images;
    return images;
}

// Largeur by Hauteur on a transparent background; a null image for a drawing that does not read.
QImage RendreSvg(const QByteArray &Svg, int Largeur, int Hauteur)
{
    QSvgRenderer rendu(Svg);
    if (!rendu.isValid())
        return {};
    QImage image(Largeur, Hauteur, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    rendu.render(&peintre);
    return image;
}

// The standard reading of a Boolean text: "True" or "False" in any case, or a number (not 0 is
// true). Anything else is refused.
bool TexteEnBooleen(const QString &Texte, bool &Valeur)
{
    const QString t = Texte.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        Valeur = true;
        return true;
    }
    if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        Valeur = false;
        return true;
    }
    double nombre = 0;
    if (!Conversions::TryStrToFloat(t, nombre))
        return false;
    Valeur = nombre != 0;
    return true;
}

// Gives every styled top-level window shown without an icon the application's logo.
class TFiltreIconeFenetre : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *Objet, QEvent *Evenement) override
    {
        if (Evenement->type() == QEvent::Show && Instance && Instance->GetEstThemeActif()) {
            auto *fenetre = qobject_cast<QWidget *>(Objet);
            if (fenetre && fenetre->isWindow() && fenetre->windowIcon().isNull()) {
                QImage logo(32, 32, QImage::Format_ARGB32_Premultiplied);
                logo.fill(Qt::transparent);
                {
                    QPainter peintre(&logo);
                    Instance->DessinerLogoApp(peintre, logo.rect(), clDefault, true);
                }
                fenetre->setWindowIcon(QELConvertir::ConvertirBitmapEnIcone(logo, 32, 32));
            }
        }
        return false;
    }
};

QPointer<TFiltreIconeFenetre> gFiltreIcone;

} // namespace

int TSVGIconImageCollection::Count() const
{
    return int(FNoms.size());
}

// The rendered pictures of a collection. Paintings may come from other threads (report pages), hence
// the lock; the number of sizes asked is small, and the store starts again past a bound all the same.
struct TSVGIconImageCollection::TRendus
{
    static constexpr int Maximum = 2048;
    QMutex Verrou;
    QHash<quint64, QImage> Images;
};

int TSVGIconImageCollection::IndexOf(const QString &Nom) const
{
    return FIndex.value(Nom, -1);
}

QString TSVGIconImageCollection::Nom(int Index) const
{
    return Index >= 0 && Index < Count() ? FNoms.at(Index) : QString();
}

QImage TSVGIconImageCollection::Image(int Index, int Largeur, int Hauteur) const
{
    if (Index < 0 || Index >= Count() || FSvg[size_t(Index)].isEmpty() || Largeur <= 0 || Hauteur <= 0)
        return {};
    if (!FRendus || Largeur > 0xFFFF || Hauteur > 0xFFFF)
        return RendreSvg(FSvg[size_t(Index)], Largeur, Hauteur);
    const quint64 cle =
        (quint64(quint32(Index)) << 32) | (quint64(quint16(Largeur)) << 16) | quint16(Hauteur);
    const QMutexLocker verrou(&FRendus->Verrou);
    if (const auto i = FRendus->Images.constFind(cle); i != FRendus->Images.cend())
        return *i;
    if (FRendus->Images.size() >= TRendus::Maximum)
        FRendus->Images.clear();
    // The caller may draw on its copy (a tint): the stored picture is shared until then, never changed.
    const QImage image = RendreSvg(FSvg[size_t(Index)], Largeur, Hauteur);
    FRendus->Images.insert(cle, image);
    return image;
}

QImage TSVGIconImageCollection::Image(const QString &Nom, int Largeur, int Hauteur) const
{
    return Image(IndexOf(Nom), Largeur, Hauteur);
}

void TSVGIconImageCollection::Dessiner(QPainter &Canvas, const QRect &Rect, int Index) const
{
    if (Rect.isEmpty())
        return;
    const int cote = qMin(Rect.width(), Rect.height());
    const QImage icone = Image(Index, cote, cote);
    if (!icone.isNull())
        Canvas.drawImage(
            QPoint(Rect.left() + (Rect.width() - cote) / 2, Rect.top() + (Rect.height() - cote) / 2), icone);
}

void TSVGIconImageCollection::Assign(const TSVGIconImageCollection &Source)
{
    FNoms = Source.FNoms;
    FSvg = Source.FSvg;
    FIndex = Source.FIndex;
    FRendus = Source.FRendus;
}

void TSVGIconImageCollection::Definir(const QStringList &Noms, const std::vector<QByteArray> &Svg)
{
    FNoms = Noms;
    FSvg = Svg;
    FSvg.resize(size_t(Noms.size()));
    FIndex.clear();
    // A repeated name answers its first position, as a search from the start did.
    for (int i = FNoms.size() - 1; i >= 0; --i)
        FIndex.insert(FNoms.at(i), i);
    FRendus = std::make_shared<TRendus>();
}

TDataModuleTheme::TDataModuleTheme()
{
    // The collection's positions come from the index: controls draw some items by position.
    const QStringList lignes =
        QString::fromUtf8(LireRessource(kDossierIcones + u"collection.txt"_s)).split(u'\n');
    QStringList noms;
    std::vector<QByteArray> clairs;
    std::vector<QByteArray> sombres;
    for (const QString &ligne : lignes) {
        const QString l = ligne.trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        bool ok = false;
        const int position = l.section(u' ', 0, 0).toInt(&ok);
        const QString nom = l.section(u' ', 1).trimmed();
        if (!ok || position < 0 || nom.isEmpty())
            throw EQELException(u"TDataModuleTheme.Create()"_s,
                                u"Ligne incorrecte dans l'index des icônes : %1"_s.arg(l));
        if (position >= noms.size()) {
            noms.resize(position + 1);
            clairs.resize(size_t(position) + 1);
            sombres.resize(size_t(position) + 1);
        }
        const QByteArray svg = LireRessource(kDossierIcones + QString(nom).replace(u'\\', u'/') + u".svg"_s);
        noms[position] = nom;
        clairs[size_t(position)] = svg;
        sombres[size_t(position)] = VersionSombre(svg);
    }
    FSVGIconImageCollection.Definir(noms, clairs);
    FSVGIconImageCollectionSombre.Definir(noms, sombres);
    SVGIconImageCollectionClair.Assign(FSVGIconImageCollection);
}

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

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle, bool Sombre, bool EnregistrerRegistre)
{
    if (!GestionStyles::Enabled())
        return;
    FAppStyleEnCours = AppStyle;
    GestionStyles::TrySetStyle(ObtenirNomThemeApplication() + (Sombre ? u"_SOMBRE"_s : QString()));
    if (EnregistrerRegistre)
        QELRegistre::Ecrire(HKEY_CURRENT_USER, kCleTheme, kValeurSombre, Sombre ? u"-1"_s : u"0"_s);
    FStyleEnCours = GestionStyles::StyleActif();
    FEstThemeSombre = Sombre;
    AppliquerCollectionSVG();
    ChargerReferentielImages();
    ChargerImagesTri();
    TGestionCouleur::AffecterCouleur();
    EnregistrerStyleHooks();
}

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle)
{
    const QString texte = QELRegistre::Lire(HKEY_CURRENT_USER, kCleTheme, kValeurSombre);
    bool sombre = false;
    // A value that reads as no Boolean must not stop the program from starting: light, and said so.
    if (!texte.isEmpty() && !TexteEnBooleen(texte, sombre))
        QELLog::Signaler(
            u"Valeur de registre Theme\\Sombre incorrecte (\"%1\") : thème clair appliqué"_s.arg(texte));
    AppliquerTheme(AppStyle, sombre, true);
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

QString TDataModuleTheme::NomLogoApp() const
{
    const bool uuid = !QELParametre::Lire(u"/UUID"_s, u'=').isEmpty();
    return u"LogoApp\\"_s + (uuid ? u"HALVORA"_s : ObtenirNomThemeApplication());
}

QImage TDataModuleTheme::ObtenirImageApplication(int W, int H, TColor CouleurFond) const
{
    QImage image(qMax(W, 1), qMax(H, 1), QImage::Format_RGB32);
    image.fill(Couleurs::VersQColor(CouleurFond));
    QPainter peintre(&image);
    DessinerLogoApp(peintre, image.rect(), CouleurFond, true);
    return image;
}

void TDataModuleTheme::DessinerLogoApp(QPainter &Canvas, const QRect &ClientRect, TColor, bool) const
{
    if (ClientRect.isEmpty())
        return;
    const QImage logo = FSVGIconImageCollection.Image(NomLogoApp(), ClientRect.width(), ClientRect.height());
    if (!logo.isNull())
        Canvas.drawImage(ClientRect, logo);
}

QString TDataModuleTheme::ObtenirInitiales(const TQELInfosUtilisateur &InfosUtil)
{
    const QString initiales =
        InfosUtil.Prenom.isEmpty() ? InfosUtil.Nom.left(2) : InfosUtil.Prenom.left(1) + InfosUtil.Nom.left(1);
    return initiales.toUpper();
}

QImage TDataModuleTheme::ObtenirImageUtilisateur(const TQELInfosUtilisateur &InfosUtil, int W, int TailleText,
                                                 TColor CouleurFond, TColor CouleurTexte, TColor CouleurRond,
                                                 int H) const
{
    QImage image(qMax(W, 1), qMax(H, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Couleurs::VersQColor(CouleurFond));
    QPainter peintre(&image);
    peintre.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    peintre.setPen(Qt::NoPen);
    const QRectF ovale(0, 0, W, H);

    if (!InfosUtil.CheminImage.isEmpty()) {
        const QImage photo(InfosUtil.CheminImage);
        if (!photo.isNull()) {
            // The photo stretched to the badge's size, cut round.
            peintre.setBrush(
                QBrush(photo.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            peintre.drawEllipse(ovale);
            return image;
        }
        QELLog::Signaler(u"Une erreur est survenue lors du chargement de l'image de l'utilisateur : "_s +
                         InfosUtil.CheminImage);
    }

    peintre.setBrush(Couleurs::VersQColor(CouleurRond));
    peintre.drawEllipse(ovale);
    QFont police = peintre.font();
    police.setBold(true);
    if (TailleText > 0)
        police.setPixelSize(TailleText);
    // The initials stay inside the disc: within the square inscribed in it, smaller when they must.
    const QString initiales = ObtenirInitiales(InfosUtil);
    const QSizeF place = ovale.size() / std::sqrt(2.0);
    for (int taille = police.pixelSize(); taille > 6; --taille) {
        police.setPixelSize(taille);
        const QFontMetricsF mesures(police);
        if (mesures.horizontalAdvance(initiales) <= place.width() && mesures.capHeight() <= place.height())
            break;
    }
    peintre.setFont(police);
    peintre.setPen(Couleurs::VersQColor(CouleurTexte));
    peintre.drawText(ovale, Qt::AlignCenter | Qt::TextSingleLine, initiales);
    return image;
}

void TDataModuleTheme::AppliquerCollectionSVG()
{
    FSVGIconImageCollection.Assign(FEstThemeSombre ? FSVGIconImageCollectionSombre
                                                   : SVGIconImageCollectionClair);
}

void TDataModuleTheme::ChargerReferentielImages()
{
    TReferentielImage &referentiel = ReferentielImage();
    referentiel.Vider();
    for (const TLibelleIcone &ligne : kLibellesIcones)
        referentiel.Ajouter(QString::fromUtf16(ligne.Libelle),
                            FSVGIconImageCollection.Image(QString::fromUtf16(ligne.Icone), 20, 20));
}

void TDataModuleTheme::ChargerImagesTri()
{
    std::vector<QImage> &images = ListeImagesTri();
    images.clear();
    images.push_back(FSVGIconImageCollection.Image(kIconeTriAZ, 16, 16));
    images.push_back(FSVGIconImageCollection.Image(kIconeTriZA, 16, 16));
}

void TDataModuleTheme::EnregistrerStyleHooks()
{
    if (StyleHookApplique)
        return;
    StyleHookApplique = true;
    // One filter for the run, owned by the application, even when the module is created again.
    if (!gFiltreIcone && QCoreApplication::instance()) {
        gFiltreIcone = new TFiltreIconeFenetre(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(gFiltreIcone);
    }
}

TDataModuleTheme *DataModuleTheme()
{
    return TDataModuleTheme::ObtenirInstance();
}

const std::vector<QImage> &ImagesTri()
{
    std::vector<QImage> &images = ListeImagesTri();
    // Until a style is applied, the grids sort with the program's own plain pictures.
    if (images.empty())
        for (const QString &nom : {u"TRI_AZ"_s, u"TRI_ZA"_s})
            images.push_back(RendreSvg(LireRessource(kDossierIcones + nom + u".svg"_s), 16, 16));
    return images;
}
