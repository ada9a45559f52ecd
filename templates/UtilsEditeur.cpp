/*
 * Gathers the helpers of the template editor: picture loading and drawing, unit conversions, short
 * text codings, column lists and pictures of documents. Office documents go through a LibreOffice
 * conversion to a temporary file, which is read and then removed; PDF files are rendered directly.
 * Word margins travel from the converted XML to points, then to pixels. A sheet's picture is the
 * converted page, cropped on request to its drawn part. The picture cache and the text mask are
 * shared by the whole process; the other helpers keep nothing between calls.
 */
#include "templates/UtilsEditeur.h"

#include "base/QELRegistre.h"
#include "base/Rounding.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"
#include "platform/office/QELExcel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Pictures are cached under the path as given: a file changed on disk is not read again until
// ToutSupprimer. FIndex and FImages run in parallel, the position of a path in one being that of
// its picture in the other.
const QImage &TListeImages::LImages(const QString &Value)
{
    const qsizetype position = FIndex.indexOf(Value);
    if (position >= 0)
        return FImages.at(position);
    const QString extension = QFileInfo(Value).suffix().toLower();
    QByteArray format = "bmp";
    if (extension == u"jpg"_s || extension == u"jpeg"_s)
        format = "jpeg";
    else if (extension == u"png"_s)
        format = "png";
    // The format comes from the extension alone, and an extension other than jpg, jpeg or png is
    // read as BMP. A PNG file named "logo.bmp" is therefore refused.
    QImageReader lecteur(Value, format);
    lecteur.setDecideFormatFromContent(false);
    QImage image = lecteur.read();
    if (image.isNull())
        throw EFOpenError(u"Impossible de lire l'image \"%1\" : %2"_s.arg(Value, lecteur.errorString()));
    // Both lists grow only after a successful read, so a failed file leaves no entry and is tried
    // again at the next call.
    FIndex.append(Value);
    FImages.append(image);
    return FImages.last();
}

void TListeImages::ToutSupprimer()
{
    FImages.clear();
    FIndex.clear();
}

namespace UtilsEditeur {

TListeImages &ListeImages()
{
    static TListeImages liste;
    return liste;
}

// Draws the picture as filled rectangles, one per horizontal run of equal colour, instead of as a
// bitmap. White runs are skipped, so what the canvas already holds shows through them. Formats
// other than 8-bit palette and opaque RGB raise EInvalidGraphic.
void DessinerBitmapParPlages(TCanvas &Canvas, const QImage &Image, const TRect &Cible)
{
    const bool palette = Image.format() == QImage::Format_Indexed8;
    // Bitmaps of 24 bits come out of the readers as opaque 32-bit pictures.
    const bool rvb = Image.format() == QImage::Format_RGB888 || Image.format() == QImage::Format_RGB32 ||
                     Image.format() == QImage::Format_BGR888;
    if (!palette && !rvb)
        throw EInvalidGraphic(u"Seuls les bitmaps 8bits et 24bits sont gérés !"_s);
    if (Image.width() > (palette ? 32768 : 10922))
        throw ERangeError(u"Erreur de vérification d'étendue"_s);
    if (Image.isNull())
        return;
    const double sx = double(Cible.Width()) / Image.width();
    const double sy = double(Cible.Height()) / Image.height();
    // Each run sets a brush of its own, so the caller's is kept here and put back after the last
    // row.
    const TBrush avant = Canvas.Brush;
    for (int y = 0; y < Image.height(); ++y) {
        int x = 0;
        while (x < Image.width()) {
            // The alpha byte is masked off so that runs compare by colour alone; for palette
            // pictures, pixel() has already looked the colour up.
            const QRgb couleur = Image.pixel(x, y) & 0xFFFFFF;
            int n = 1;
            while (x + n < Image.width() && (Image.pixel(x + n, y) & 0xFFFFFF) == couleur)
                ++n;
            if (couleur != 0xFFFFFF) {
                // The start is computed from the target's edge and not from the previous run, so
                // rounding errors don't add up along a row. With 4 pixels drawn 8 wide from 0, sx
                // is 2 and a run of 2 pixels at x = 1 covers 2 to 6.
                const int x1 = static_cast<int>(Rounding::HalfEven(Cible.Left + x * sx));
                const int y1 = static_cast<int>(Rounding::HalfEven(Cible.Top + y * sy));
                Canvas.Brush = TBrush{CouleursPage::RGB(qRed(couleur), qGreen(couleur), qBlue(couleur)),
                                      TBrushStyle::bsSolid};
                Canvas.FillRect({x1, y1, x1 + static_cast<int>(Rounding::HalfAwayFromZero(n * sx)),
                                 static_cast<int>(Rounding::HalfEven(y1 + sy))});
            }
            x += n;
        }
    }
    Canvas.Brush = avant;
}

void DessinerBitmapDIB(TCanvas &Canvas, const QImage &Image, const TRect &Cible, bool Transparent)
{
    Canvas.StretchDraw(Cible, Image, Transparent);
}

// Swaps the edges where needed so that width and height are not negative, as after a rectangle
// dragged up or to the left.
void NormaliserRect(TRect &R)
{
    if (R.Top > R.Bottom)
        std::swap(R.Top, R.Bottom);
    if (R.Left > R.Right)
        std::swap(R.Left, R.Right);
}

int ResolutionEcran()
{
    return 96;
}

// 96 pixels give 2.54 cm. The result is rounded to single precision before being returned as a
// double.
double PixelsEnCentimetres(int Pixels)
{
    return static_cast<float>(Pixels / double(ResolutionEcran()) * 2.54);
}

namespace {

// Rounds to the nearest integer, halves going to the even one: 2.5 gives 2 and 3.5 gives 4.
// Infinite and NaN values are refused first, since they have no integer to round to; a result
// beyond the int range raises the same error.
int VersEntier(double Valeur)
{
    if (!std::isfinite(Valeur))
        throw ERangeError(u"Erreur de vérification d'étendue"_s);
    const qint64 arrondi = Rounding::HalfEven(Valeur);
    if (arrondi < std::numeric_limits<int>::min() || arrondi > std::numeric_limits<int>::max())
        throw ERangeError(u"Erreur de vérification d'étendue"_s);
    return static_cast<int>(arrondi);
}

} // namespace

// 1 cm is 96 / 2.54 = 37.8, so 38 pixels.
int CentimetresEnPixels(double Centimetres)
{
    return VersEntier(ResolutionEcran() * Centimetres / 2.54);
}

// A point is 1/72 inch: 54 points at 96 pixels per inch are 72 pixels.
int PointsEnPixels(int Resolution, double Points)
{
    return VersEntier(Resolution * Points / 72.0);
}

// The differences are taken in 64 bits so that overflow can be detected and reported as
// EIntOverflow. The squares and their sum must fit an int: a horizontal distance of 46340 passes,
// 46341 does not, and 40000 by 40000 fails on the sum.
double DistanceEntrePoints(QPoint A, QPoint B)
{
    const qint64 dx = qint64(A.x()) - B.x();
    const qint64 dy = qint64(A.y()) - B.y();
    if (dx < std::numeric_limits<int>::min() || dx > std::numeric_limits<int>::max() ||
        dy < std::numeric_limits<int>::min() || dy > std::numeric_limits<int>::max())
        throw EIntOverflow(u"Dépassement de capacité d'entier"_s);
    const qint64 carres = dx * dx + dy * dy;
    if (dx * dx > std::numeric_limits<int>::max() || dy * dy > std::numeric_limits<int>::max() ||
        carres > std::numeric_limits<int>::max())
        throw EIntOverflow(u"Dépassement de capacité d'entier"_s);
    return static_cast<float>(std::sqrt(double(carres)));
}

bool PointsEgaux(QPoint A, QPoint B)
{
    return A == B;
}

// Paths of up to 30 characters are kept whole. Longer ones keep their first two characters and the
// last part: "C:\Documents\Modeles\Factures\f.mqt" becomes "C:\...\f.mqt". Without any separator,
// the first 2 and last 25 characters stay around the dots, 30 in all.
QString RaccourcirChemin(const QString &Chemin)
{
    if (Chemin.size() <= 30)
        return Chemin;
    const qsizetype oblique = Chemin.lastIndexOf(u'\\');
    const qsizetype barre = Chemin.lastIndexOf(u'/');
    const qsizetype dernier = std::max(oblique, barre);
    if (dernier < 0)
        return Chemin.left(2) + u"..."_s + Chemin.right(25);
    const QChar separateur = Chemin.at(dernier);
    return Chemin.left(2) + separateur + u"..."_s + Chemin.mid(dernier);
}

// Reverses the text and combines each character with the mask by exclusive or. Both steps undo
// themselves, so the same call on the result gives the text back, provided the mask is the same.
QString BrouillerMotDePasse(const QString &Texte)
{
    // Read from the registry once per process, so a changed value counts only from the next start.
    // Base 0 accepts decimal and "0x" notation; a missing value or one outside 1 to 255 gives the
    // default.
    static const char16_t masque = [] {
        bool ok = false;
        const int valeur = QELRegistre::Lire(HKEY_LOCAL_MACHINE, u"Software\\VIMEL-TURSK\\Global"_s,
                                             u"MasqueMotDePasseModele"_s)
                               .toInt(&ok, 0);
        return static_cast<char16_t>(ok && valeur > 0 && valeur < 256 ? valeur : 0xA5);
    }();
    QString resultat;
    resultat.reserve(Texte.size());
    for (qsizetype i = Texte.size() - 1; i >= 0; --i)
        resultat.append(QChar(static_cast<char16_t>(Texte.at(i).unicode() ^ masque)));
    return resultat;
}

// Appends to Texte without clearing it, in the order B, I, U, S: bold and underline add "BU".
void StyleEnLettres(std::uint8_t Style, QString &Texte)
{
    if (Style & StylePolice::fsBold)
        Texte += u'B';
    if (Style & StylePolice::fsItalic)
        Texte += u'I';
    if (Style & StylePolice::fsUnderline)
        Texte += u'U';
    if (Style & StylePolice::fsStrikeOut)
        Texte += u'S';
}

// The reverse of StyleEnLettres. Order and repetition of the letters don't matter, other
// characters are ignored, and lower-case letters don't count.
std::uint8_t LettresEnStyle(const QString &Texte)
{
    std::uint8_t style = 0;
    if (Texte.contains(u'B'))
        style |= StylePolice::fsBold;
    if (Texte.contains(u'I'))
        style |= StylePolice::fsItalic;
    if (Texte.contains(u'U'))
        style |= StylePolice::fsUnderline;
    if (Texte.contains(u'S'))
        style |= StylePolice::fsStrikeOut;
    return style;
}

// The list is emptied first, so it stays empty without an alias or when neither query nor table is
// given. An unknown alias raises an error. When both are given, the query wins over the table.
void ObtenirNomsChamps(const QString &Alias, const QString &Table, const QString &Requete, QStringList &Liste)
{
    Liste.clear();
    if (Alias.isEmpty())
        return;
    TQELDataBase *base = TQELDataBase::ObtenirDataBaseParNom(Alias);
    if (!base)
        throw EDatabaseError(u"Base de données inconnue : %1"_s.arg(Alias));
    if (!Requete.isEmpty()) {
        // Only the columns are wanted: the text before its conditions. The text comes from a file
        // beside the template: it is run only when it is a single SELECT (a DELETE cut before its
        // WHERE would empty the table).
        const qsizetype where = Requete.indexOf(u"WHERE"_s);
        const QString sql = where >= 0 ? Requete.left(where) : Requete;
        TQELDAL::VerifierSelectUnique(sql);
        TQELQuery requete;
        requete.SetDataBase(base);
        requete.SetSQL(sql);
        requete.Open();
        Liste = requete.FieldNames();
        requete.Close();
    } else if (!Table.isEmpty()) {
        TQELTable table;
        table.SetDataBase(base);
        // The name is checked as an identifier before it is handed to the table object.
        table.SetTableName(TQELDAL::VerifierIdentifiant(Table));
        table.Open();
        Liste = table.FieldNames();
        table.Close();
    }
}

// The name is cut at its first dot, not its last: "facture.v2.mqt" gives "facture.src". A path
// ending in a separator has no file name and comes back unchanged.
QString ObtenirFichierSrc(const QString &CheminModele)
{
    const QString nom = QFileInfo(CheminModele).fileName();
    if (nom.isEmpty())
        return CheminModele;
    const QString src = nom.section(u'.', 0, 0) + u".src"_s;
    return QString(CheminModele).replace(nom, src);
}

// The lines are joined with nothing between them: "ab" and "cd" on two lines come back as "abcd".
QString LireFichierTexte(const QString &Fichier)
{
    QFile fichier(Fichier);
    if (!fichier.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EFOpenError(
            u"Impossible d'ouvrir le fichier \"%1\" : %2"_s.arg(Fichier, fichier.errorString()));
    QTextStream flux(&fichier);
    QString texte;
    while (!flux.atEnd())
        texte += flux.readLine();
    return texte;
}

QImage OleEnBitmap(const QString &Fichier)
{
    const QString image = QELExcel::ConvertirDocument(Fichier, u"png"_s);
    QImage resultat(image);
    // The converted picture is removed before the test below, so an unreadable one leaves no file
    // behind either.
    QFile::remove(image);
    if (resultat.isNull())
        throw EQELExcel(u"Image du document illisible : %1"_s.arg(Fichier));
    return resultat;
}

QImage DocumentWordEnBitmap(const QString &Fichier)
{
    // LibreOffice draws the first page with its margins already laid out.
    return OleEnBitmap(Fichier);
}

QImage PdfEnBitmap(const QString &Fichier)
{
    // A PDF is already drawn: starting LibreOffice to import it again cost seconds of processor a
    // document, and failed where LibreOffice is not installed.
    QPdfDocument document;
    if (document.load(Fichier) != QPdfDocument::Error::None || document.pageCount() < 1)
        throw EQELExcel(u"Image du document illisible : %1"_s.arg(Fichier));
    const QSizeF points = document.pagePointSize(0);
    // Points are taken to 96 pixels per inch and rounded: a page of 595 by 842 points gives 793 by
    // 1123 pixels.
    const QSize taille = QSizeF(points.width() * 96.0 / 72.0, points.height() * 96.0 / 72.0).toSize();
    const QImage page = document.render(0, taille);
    if (page.isNull())
        throw EQELExcel(u"Image du document illisible : %1"_s.arg(Fichier));
    // The page on white paper, as LibreOffice draws it: what the PDF leaves unpainted is no hole.
    QImage image(taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the return.
    QPainter(&image).drawImage(0, 0, page);
    return image;
}

namespace {

// An OpenDocument length ("2cm", "0.7874in", "20mm", "72pt", "6pc") in points.
double LongueurEnPoints(QStringView Texte)
{
    static constexpr struct
    {
        const char16_t *Unite;
        double Points;
    } unites[] = {{u"cm", 72.0 / 2.54}, {u"mm", 72.0 / 25.4}, {u"inch", 72.0}, {u"in", 72.0},
                  {u"pt", 1.0},         {u"pc", 12.0},        {u"px", 0.75}};
    const QStringView texte = Texte.trimmed();
    for (const auto &unite : unites) {
        const QStringView suffixe(unite.Unite);
        if (!texte.endsWith(suffixe))
            continue;
        // A known unit after an unreadable number ends the search, and an unknown unit runs
        // through the whole table; both raise an error rather than pass for a zero margin. "2cm"
        // gives 2 × 72 / 2.54 = 56.7 points.
        bool ok = false;
        const double valeur = texte.chopped(suffixe.size()).toDouble(&ok);
        if (ok && std::isfinite(valeur))
            return valeur * unite.Points;
        break;
    }
    throw EQELExcel(u"Marge illisible : %1"_s.arg(Texte));
}

} // namespace

// Returns the margins in points, in the order left, right, top, bottom. The layouts are collected
// by name during one pass and the choice is made at the end, because the master page that names
// its layout may come after it. The first master page decides; if its layout was not found, the
// first layout read is used.
std::array<double, 4> MargesOpenDocument(const QByteArray &Xml)
{
    const QString espaceStyle = u"urn:oasis:names:tc:opendocument:xmlns:style:1.0"_s;
    const QString espaceFo = u"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"_s;
    QXmlStreamReader lecteur(Xml);
    QString styleMaitre;
    QHash<QString, std::array<double, 4>> styles;
    QString premierStyle;
    QString styleEnCours;
    bool document = false;
    while (!lecteur.atEnd()) {
        if (lecteur.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView nom = lecteur.name();
        const QXmlStreamAttributes attributs = lecteur.attributes();
        if (nom == u"document" &&
            lecteur.namespaceUri() == u"urn:oasis:names:tc:opendocument:xmlns:office:1.0")
            document = true;
        else if (nom == u"page-layout")
            styleEnCours = attributs.value(espaceStyle, u"name"_s).toString();
        else if (nom == u"page-layout-properties" && !styleEnCours.isEmpty() &&
                 !styles.contains(styleEnCours)) {
            // An absent margin counts as 0, while one that is present but unreadable raises an
            // error. The first properties read for a layout are kept.
            const auto marge = [&attributs, &espaceFo](QStringView Cote) {
                const QStringView valeur = attributs.value(espaceFo, u"margin-"_s + Cote.toString());
                return valeur.isEmpty() ? 0.0 : LongueurEnPoints(valeur);
            };
            styles.insert(styleEnCours, {marge(u"left"), marge(u"right"), marge(u"top"), marge(u"bottom")});
            if (premierStyle.isEmpty())
                premierStyle = styleEnCours;
        } else if (nom == u"master-page" && styleMaitre.isEmpty())
            styleMaitre = attributs.value(espaceStyle, u"page-layout-name"_s).toString();
    }
    if (lecteur.hasError() || !document)
        throw EQELExcel(
            u"Le document converti n'est pas un texte OpenDocument : %1"_s.arg(lecteur.errorString()));
    if (const auto trouve = styles.constFind(styleMaitre); trouve != styles.cend())
        return *trouve;
    if (!premierStyle.isEmpty())
        return styles.value(premierStyle);
    throw EQELExcel(u"Le document converti ne donne pas la mise en page de ses pages"_s);
}

void LireMargesWord(const QString &Fichier, int Resolution, TMarges &Marges)
{
    const QString converti = QELExcel::ConvertirDocument(Fichier, u"fodt"_s);
    QFile fichier(converti);
    const bool ouvert = fichier.open(QIODevice::ReadOnly);
    const QByteArray xml = ouvert ? fichier.readAll() : QByteArray();
    // Closed before the removal, since Windows does not delete a file still held open this way.
    // The removal comes before any error is raised, so the temporary file does not stay.
    fichier.close();
    QFile::remove(converti);
    if (!ouvert)
        throw EQELExcel(u"Document converti illisible : %1"_s.arg(Fichier));
    const std::array<double, 4> points = MargesOpenDocument(xml);
    // Filled apart and copied to Marges last: if a conversion fails, the caller's margins are
    // unchanged.
    TMarges marges;
    marges.Gauche = PointsEnPixels(Resolution, points[0]);
    marges.Droite = PointsEnPixels(Resolution, points[1]);
    marges.Haut = PointsEnPixels(Resolution, points[2]);
    marges.Bas = PointsEnPixels(Resolution, points[3]);
    Marges = marges;
}

// Crops the page to the smallest rectangle holding everything that differs from the background,
// taken to be the colour of the top left pixel.
QImage PartieDessinee(const QImage &Page)
{
    if (Page.isNull())
        return Page;
    // One 32-bit format lets the rows below be read as QRgb values. The crop itself is taken from
    // Page, which keeps its own format.
    const QImage image = Page.convertToFormat(QImage::Format_ARGB32);
    // A transparent pixel is nothing drawn either: LibreOffice leaves the part of the picture's
    // last column and row beyond the page's edge so.
    const QRgb fond = image.pixel(0, 0);
    // The bounds start inverted, so the first drawn pixel sets all four; droite still at -1 after
    // the loops means that nothing was drawn.
    int gauche = image.width();
    int haut = image.height();
    int droite = -1;
    int bas = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *ligne = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (ligne[x] != fond && qAlpha(ligne[x]) != 0) {
                gauche = std::min(gauche, x);
                droite = std::max(droite, x);
                haut = std::min(haut, y);
                bas = std::max(bas, y);
            }
    }
    // A blank page: the one empty cell a sheet without contents is made of.
    if (droite < 0)
        return Page.copy(0, 0, 1, 1);
    // Both corners are included: from column 3 to column 5 the copy is 3 pixels wide.
    return Page.copy(QRect(QPoint(gauche, haut), QPoint(droite, bas)));
}

// Needs a workbook open in the connected application; without one it raises an error before any
// conversion is started.
QImage FeuilleExcelEnImage(TExcelApplication &ExcelApplication, bool PlageUtiliseeSeule)
{
    ExcelApplication.Connect();
    if (ExcelApplication.Classeur.isEmpty())
        throw EQELExcel(u"Aucun classeur n'est ouvert dans le tableur"_s);
    // LibreOffice draws the sheet's first printed page, margins and all: the used range is the part
    // of it that holds the cells' drawing.
    const QImage page = OleEnBitmap(ExcelApplication.Classeur);
    return PlageUtiliseeSeule ? PartieDessinee(page) : page;
}

} // namespace UtilsEditeur
