/*
 * Turns a QTextDocument into RTF bytes in two passes. Ecrire first walks the blocks to collect
 * fonts and colours, since the text refers by index to tables that stand in the header; it then
 * writes the header and walks frames, tables and paragraphs, appending to FSortie. The last
 * character format written and the open bookmarks are remembered from one fragment to the next, so
 * that only changes are written. Output and state are not reset, so one object serves for one
 * document.
 */
#include "platform/richtext/EcrivainRTF.h"

#include "base/CodePages.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A character format as RTF writes it, bookmarks aside.
struct TCar
{
    // Index in FPolices, the number after \f.
    int Police = 0;
    // RTF counts sizes in half-points: 24 is 12 points.
    int DemiPoints = 24;
    bool Gras = false, Italique = false, Souligne = false, Barre = false;
    // 1 for superscript, -1 for subscript, 0 on the line.
    int Position = 0;
    // Colour-table indexes, here and for Fond; 0 means no colour of its own, and nothing is
    // written for it.
    int Couleur = 0;
    int Fond = 0;

    // EcrireCar relies on it to skip a format already in force; being defaulted, it takes in any
    // field added later.
    bool operator==(const TCar &) const = default;
};

class TEcrivain
{
public:
    // The document is held by reference and must outlive the writer; the page settings are copied.
    TEcrivain(const QTextDocument &Document, const TMiseEnPageRTF &Page, double Dpi)
        : FDoc(Document)
        , FPage(Page)
        , FDpi(Dpi)
    {}

    QByteArray Ecrire();

private:
    void Recenser(const QTextCharFormat &Format);
    void RecenserCouleur(const QColor &Couleur);
    // The colour-table index of a shading brush, 0 when there is none.
    int IndexFond(const QBrush &Fond) const
    {
        // A colour the first pass did not collect also gives 0, and callers then write no shading:
        // any new place that uses a colour must be collected in Ecrire too.
        return Fond.style() == Qt::NoBrush ? 0 : FCouleurs.value(Fond.color().rgb(), 0);
    }
    QString Famille(const QTextCharFormat &Format) const;
    double PointSize(const QTextCharFormat &Format) const;
    TCar Car(const QTextCharFormat &Format) const;
    void EcrireCar(const TCar &Car);
    void EcrireSignets(const QStringList &Noms);
    void EcrireListe(int Style);
    void EcrireFrame(const QTextFrame *Frame, bool DansTable);
    void EcrireBloc(const QTextBlock &Bloc, bool DansTable, const char *Fin);
    void EcrireTexte(const QString &Texte);
    void EcrireImage(const QTextImageFormat &Format);
    void EcrireTable(const QTextTable *Table);
    void Mot(const char *M) { FSortie += M; }
    void Mot(const char *M, int N)
    {
        FSortie += M;
        FSortie += QByteArray::number(N);
    }
    int Tw(double Pixels) const { return FormatRTF::PixelsVersTwips(Pixels, FDpi); }

    const QTextDocument &FDoc;
    TMiseEnPageRTF FPage;
    double FDpi;
    QByteArray FSortie;
    QStringList FPolices;
    // Colour value to table index, from 1. FListeCouleurs holds the same colours in table order,
    // index 1 at position 0.
    QHash<QRgb, int> FCouleurs;
    QList<QColor> FListeCouleurs;
    // The format last written, empty before the first one. It must follow what a reader of FSortie
    // would have in force, or a needed change would be skipped.
    std::optional<TCar> FCarCourant;
    // Bookmarks started and not yet ended at this point of the output.
    QStringList FSignets;
};

// Tries the family list, the single-family property, the document's font, then a fixed name, so
// the answer is never empty. Both passes call it, so a name found in the second is already in
// FPolices.
QString TEcrivain::Famille(const QTextCharFormat &Format) const
{
    const QStringList familles = Format.fontFamilies().toStringList();
    if (!familles.isEmpty() && !familles.first().isEmpty())
        return familles.first();
    if (const QString famille = Format.stringProperty(QTextFormat::FontFamily); !famille.isEmpty())
        return famille;
    const QString famille = FDoc.defaultFont().family();
    return famille.isEmpty() ? u"Times New Roman"_s : famille;
}

double TEcrivain::PointSize(const QTextCharFormat &Format) const
{
    if (Format.fontPointSize() > 0)
        return Format.fontPointSize();
    // A font sized in pixels answers -1 for its point size: 12 then stands in.
    const double taille = FDoc.defaultFont().pointSizeF();
    return taille > 0 ? taille : 12.0;
}

// Fonts are numbered in the order they are met, so the first one becomes \f0, the default that
// \deff0 names.
void TEcrivain::Recenser(const QTextCharFormat &Format)
{
    const QString famille = Famille(Format);
    if (!FPolices.contains(famille))
        FPolices.append(famille);
    for (const QTextFormat::Property prop : {QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush}) {
        // A missing brush would read as black and add a useless entry to the table.
        if (!Format.hasProperty(prop))
            continue;
        RecenserCouleur(Format.brushProperty(prop).color());
    }
}

void TEcrivain::RecenserCouleur(const QColor &Couleur)
{
    if (Couleur.isValid() && !FCouleurs.contains(Couleur.rgb())) {
        FListeCouleurs.append(Couleur);
        // The size is taken after the append, so the first colour gets 1 and the next 2; index 0
        // stays for the empty entry that opens \colortbl.
        FCouleurs.insert(Couleur.rgb(), static_cast<int>(FListeCouleurs.size()));
    }
}

// Needs the tables of the first pass: a font missing from FPolices would give the index -1.
TCar TEcrivain::Car(const QTextCharFormat &Format) const
{
    TCar car;
    car.Police = static_cast<int>(FPolices.indexOf(Famille(Format)));
    // Rounded to the nearest half-point: 10.5 points give 21.
    car.DemiPoints = static_cast<int>(std::lround(PointSize(Format) * 2));
    // RTF's \b is only on or off, so every weight from DemiBold up becomes bold.
    car.Gras = Format.fontWeight() >= QFont::DemiBold;
    car.Italique = Format.fontItalic();
    car.Souligne = Format.fontUnderline();
    car.Barre = Format.fontStrikeOut();
    car.Position = Format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                   : Format.verticalAlignment() == QTextCharFormat::AlignSubScript ? -1
                                                                                   : 0;
    if (Format.hasProperty(QTextFormat::ForegroundBrush))
        car.Couleur = FCouleurs.value(Format.foreground().color().rgb(), 0);
    if (Format.hasProperty(QTextFormat::BackgroundBrush))
        car.Fond = FCouleurs.value(Format.background().color().rgb(), 0);
    return car;
}

void TEcrivain::EcrireCar(const TCar &Car)
{
    if (FCarCourant && *FCarCourant == Car)
        return;
    FCarCourant = Car;
    // \plain first puts every attribute back to its default, so only those that are on need
    // writing and none has to be switched off. Bold 12 points in the first font gives
    // "\plain\f0\fs24\b ".
    Mot("\\plain\\f", Car.Police);
    Mot("\\fs", Car.DemiPoints);
    if (Car.Gras)
        Mot("\\b");
    if (Car.Italique)
        Mot("\\i");
    if (Car.Souligne)
        Mot("\\ul");
    if (Car.Barre)
        Mot("\\strike");
    if (Car.Position)
        Mot(Car.Position > 0 ? "\\super" : "\\sub");
    if (Car.Couleur)
        Mot("\\cf", Car.Couleur);
    if (Car.Fond)
        Mot("\\highlight", Car.Fond);
    // The blank ends the last control word and is swallowed with it; without it a text starting
    // with a digit or letter would be read as part of the word.
    FSortie += ' ';
}

// Brings the open bookmarks to exactly Noms: with A open and Noms holding A and B, only the start
// of B is written. Starts and ends are separate marks, so bookmarks may overlap or run over
// several paragraphs.
void TEcrivain::EcrireSignets(const QStringList &Noms)
{
    // Goes through a copy, because the loop removes names from FSignets.
    for (const QString &nom : QStringList(FSignets))
        if (!Noms.contains(nom)) {
            Mot("{\\*\\bkmkend ");
            EcrireTexte(nom);
            Mot("}");
            FSignets.removeAll(nom);
        }
    for (const QString &nom : Noms)
        if (!FSignets.contains(nom)) {
            Mot("{\\*\\bkmkstart ");
            EcrireTexte(nom);
            Mot("}");
            FSignets.append(nom);
        }
}

// Writes text so that no character of it can be taken for RTF syntax; font and bookmark names go
// through it as well.
void TEcrivain::EcrireTexte(const QString &Texte)
{
    for (const QChar c : Texte) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            Mot("\\\\");
            continue;
        case u'{':
            Mot("\\{");
            continue;
        case u'}':
            Mot("\\}");
            continue;
        case u'\t':
            Mot("\\tab ");
            // The blank belongs to the control word and is not shown. Control symbols such as \~
            // need none.
            continue;
        case QChar::LineSeparator:
            Mot("\\line ");
            continue;
        case 0x00A0:
            Mot("\\~");
            continue;
        case 0x2011:
            Mot("\\_");
            continue;
        default:
            break;
        }
        // Other control characters, the placeholder of an embedded object and paragraph separators
        // have no text form and are dropped.
        if (u < 0x20 || u == QChar::ObjectReplacementCharacter || u == QChar::ParagraphSeparator)
            continue;
        if (u < 0x80) {
            FSortie += static_cast<char>(u);
            continue;
        }
        uchar octet;
        if (CodePage::AnsiByte(c, octet)) {
            FSortie += "\\'";
            // \' takes exactly two hexadecimal digits, hence the padding: the byte E9 gives \'e9.
            FSortie += QByteArray::number(octet, 16).rightJustified(2, '0');
        } else {
            Mot("\\u", static_cast<qint16>(u));
            FSortie += '?';
        }
    }
}

// Embeds the picture in the text. JPEG and PNG bytes go out unchanged; anything else is converted
// to PNG, and a resource that yields no image writes nothing.
void TEcrivain::EcrireImage(const QTextImageFormat &Format)
{
    const QVariant ressource = FDoc.resource(QTextDocument::ImageResource, QUrl(Format.name()));
    QByteArray octets;
    if (ressource.userType() == QMetaType::QByteArray) {
        octets = ressource.toByteArray();
    } else {
        QImage image = ressource.userType() == QMetaType::QImage    ? ressource.value<QImage>()
                       : ressource.userType() == QMetaType::QPixmap ? ressource.value<QPixmap>().toImage()
                                                                    : QImage();
        if (image.isNull())
            return;
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        image.save(&tampon, "PNG");
    }
    // The leading bytes decide the kind, not the resource's name.
    const bool jpeg = octets.startsWith("\xFF\xD8");
    if (!jpeg && !octets.startsWith("\x89PNG")) {
        QImage image = QImage::fromData(octets);
        if (image.isNull())
            return;
        octets.clear();
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        image.save(&tampon, "PNG");
    }
    QBuffer tampon(&octets);
    tampon.open(QIODevice::ReadOnly);
    const QSize taille = QImageReader(&tampon).size();
    Mot(jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip");
    Mot("\\picw", taille.width());
    Mot("\\pich", taille.height());
    // \picw and \pich are in pixels, the goals in twips. Without a size in the format a pixel
    // counts 15 twips (1440 / 96), so 200 pixels give 3000.
    Mot("\\picwgoal", Format.width() > 0 ? Tw(Format.width()) : taille.width() * 15);
    Mot("\\pichgoal", Format.height() > 0 ? Tw(Format.height()) : taille.height() * 15);
    // Ends the last control word, so that the first hexadecimal digits are not read as part of its
    // number.
    FSortie += '\n';
    const QByteArray hexa = octets.toHex();
    // 128 digits, or 64 bytes, to a line; readers ignore the line breaks within picture data.
    for (qsizetype i = 0; i < hexa.size(); i += 128) {
        FSortie += hexa.mid(i, 128);
        FSortie += '\n';
    }
    Mot("}");
}

void TEcrivain::EcrireListe(int Style)
{
    // The simple list form of the paragraph's own properties: a bullet, or numbers followed by ".".
    const char *numeros = "\\pndec";
    // The three bullet shapes all become the same bullet, and a style not listed here is numbered
    // in decimal.
    switch (Style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        FSortie += "{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}";
        return;
    case QTextListFormat::ListLowerAlpha:
        numeros = "\\pnlcltr";
        break;
    case QTextListFormat::ListUpperAlpha:
        numeros = "\\pnucltr";
        break;
    case QTextListFormat::ListLowerRoman:
        numeros = "\\pnlcrm";
        break;
    case QTextListFormat::ListUpperRoman:
        numeros = "\\pnucrm";
        break;
    default:
        break;
    }
    FSortie += "{\\*\\pn\\pnlvlbody";
    FSortie += numeros;
    FSortie += "\\pnstart1\\pnindent360{\\pntxta .}}";
}

// Writes one paragraph: its properties, its fragments, then Fin, which closes it as a paragraph
// (\par) or as the end of a table cell (\cell).
void TEcrivain::EcrireBloc(const QTextBlock &Bloc, bool DansTable, const char *Fin)
{
    const QTextBlockFormat b = Bloc.blockFormat();
    // \pard clears the previous paragraph's properties, so zero values need no word. It clears
    // \intbl as well, which is why that must be repeated for each paragraph of a cell.
    Mot("\\pard");
    if (DansTable)
        Mot("\\intbl");
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    Mot(a & Qt::AlignJustify ? "\\qj" : a & Qt::AlignHCenter ? "\\qc" : a & Qt::AlignRight ? "\\qr" : "\\ql");
    if (const int v = Tw(b.leftMargin()))
        Mot("\\li", v);
    if (const int v = Tw(b.rightMargin()))
        Mot("\\ri", v);
    if (const int v = Tw(b.textIndent()))
        Mot("\\fi", v);
    if (const int v = Tw(b.topMargin()))
        Mot("\\sb", v);
    if (const int v = Tw(b.bottomMargin()))
        Mot("\\sa", v);
    // The sign of \sl carries the meaning: negative is an exact height, positive a minimum. With
    // \slmult1 it is a multiple of 240 for single spacing, so 150 % gives 360.
    switch (b.lineHeightType()) {
    case QTextBlockFormat::FixedHeight:
        Mot("\\sl", -Tw(b.lineHeight()));
        Mot("\\slmult0");
        break;
    case QTextBlockFormat::MinimumHeight:
        Mot("\\sl", Tw(b.lineHeight()));
        Mot("\\slmult0");
        break;
    case QTextBlockFormat::ProportionalHeight:
        Mot("\\sl", static_cast<int>(std::lround(b.lineHeight() * 240 / 100)));
        Mot("\\slmult1");
        break;
    default:
        break;
    }
    // The alignment word must come before the \tx it applies to; a left tab has none.
    for (const QTextOption::Tab &tab : b.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            Mot("\\tqr");
        else if (tab.type == QTextOption::CenterTab)
            Mot("\\tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            Mot("\\tqdec");
        Mot("\\tx", Tw(tab.position));
    }
    if (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        Mot("\\pagebb");
    if (const int fond = IndexFond(b.background()))
        Mot("\\cbpat", fond);
    if (const QTextList *liste = Bloc.textList())
        EcrireListe(liste->format().style());
    // A blank ends a control word; after a group it would be text.
    if (!FSortie.endsWith('}'))
        FSortie += ' ';
    for (auto it = Bloc.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        // Comes before the fragment's text, so that a bookmark starts or ends exactly between two
        // fragments.
        EcrireSignets(FormatRTF::Signets(format));
        // An image writes no character format, so FCarCourant still holds for the fragment after
        // it.
        if (format.isImageFormat()) {
            EcrireImage(format.toImageFormat());
            continue;
        }
        EcrireCar(Car(format));
        if (const QString champ = FormatRTF::Champ(format);
            champ == FormatRTF::kChampPage || champ == FormatRTF::kChampNombrePages) {
            // The field group changes no character format: the state outside stays true.
            FSortie += "{\\field{\\*\\fldinst " + champ.toLatin1() + "}{\\fldrslt ";
            EcrireTexte(fragment.text());
            FSortie += "}}";
            continue;
        }
        EcrireTexte(fragment.text());
    }
    // The paragraph mark carries the format that sizes an empty paragraph.
    EcrireCar(Car(Bloc.charFormat()));
    FSortie += Fin;
}

// RTF has no table object: each row repeats the full column definition, then gives its cells and
// \row.
void TEcrivain::EcrireTable(const QTextTable *Table)
{
    const QTextTableFormat format = Table->format();
    const int colonnes = Table->columns();
    const int texte = std::max(FPage.LargeurPapier - FPage.MargeGauche - FPage.MargeDroite, 1440);
    // Column bounds: fixed widths as they are, percentages of the text width, the rest shared.
    const QList<QTextLength> contraintes = format.columnWidthConstraints();
    QList<int> largeurs(colonnes, 0);
    int fixe = 0;
    int variables = 0;
    for (int c = 0; c < colonnes; ++c) {
        // A column without a constraint gets a default length, which is variable, and so takes
        // part in the sharing.
        const QTextLength l = contraintes.value(c);
        if (l.type() == QTextLength::FixedLength)
            largeurs[c] = Tw(l.rawValue());
        else if (l.type() == QTextLength::PercentageLength)
            largeurs[c] = static_cast<int>(texte * l.rawValue() / 100);
        else
            ++variables;
        fixe += largeurs[c];
    }
    // With 9000 twips of text, a fixed column of 3000, one of 20 % (1800) and two variable ones,
    // each of these gets (9000 - 4800) / 2 = 2100. The 144 keeps a column visible when the others
    // use up the width.
    for (int c = 0; c < colonnes; ++c)
        if (largeurs[c] <= 0)
            largeurs[c] = std::max((texte - fixe) / std::max(variables, 1), 144);
    // A border thinner than a twip is still written as 1, since 0 means no border.
    const int bordure = format.border() > 0 ? std::max(Tw(format.border()), 1) : 0;
    for (int r = 0; r < Table->rows(); ++r) {
        Mot("\\trowd\\trgaph", Tw(format.cellPadding()));
        Mot("\\trleft0");
        // \cellx takes the cell's right edge, not its width: widths of 3000, 1800, 2100 and 2100
        // give 3000, 4800, 6900 and 9000.
        int droite = 0;
        for (int c = 0; c < colonnes; ++c) {
            if (bordure)
                for (const char *cote : {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"}) {
                    Mot(cote);
                    Mot("\\brdrs\\brdrw", bordure);
                }
            const QTextTableCell cellule = Table->cellAt(r, c);
            if (const int fond = IndexFond(cellule.format().background()))
                Mot("\\clcbpat", fond);
            droite += largeurs[c];
            Mot("\\cellx", droite);
        }
        FSortie += '\n';
        // Must write one \cell for each \cellx above, or the cells that follow would slip into the
        // wrong columns.
        for (int c = 0; c < colonnes; ++c) {
            const QTextTableCell cellule = Table->cellAt(r, c);
            // For a position covered by a merged cell, cellAt answers the merged cell with its own
            // first row and column: if it spans columns 0 and 1, asking for column 1 answers
            // column 0.
            if (cellule.row() != r || cellule.column() != c) {
                // A cell covered by a merged one: an empty cell keeps the columns in step.
                Mot("\\pard\\intbl\\cell\n");
                continue;
            }
            QList<QTextBlock> blocs;
            // Paragraphs directly inside a frame nested in the cell are taken in as paragraphs of
            // the cell itself.
            for (auto it = cellule.begin(); !it.atEnd(); ++it) {
                if (it.currentBlock().isValid())
                    blocs.append(it.currentBlock());
                else if (const QTextFrame *f = it.currentFrame())
                    for (auto jt = f->begin(); !jt.atEnd(); ++jt)
                        if (jt.currentBlock().isValid())
                            blocs.append(jt.currentBlock());
            }
            if (blocs.isEmpty()) {
                Mot("\\pard\\intbl\\cell\n");
                continue;
            }
            // \cell also ends the cell's last paragraph; a \par before it would add an empty line.
            for (int i = 0; i < blocs.size(); ++i)
                EcrireBloc(blocs[i], true, i + 1 < blocs.size() ? "\\par\n" : "\\cell\n");
        }
        Mot("\\row\n");
    }
}

// Goes through the content in document order. A frame that is no table leaves no trace of its own:
// its paragraphs are written in line with the others.
void TEcrivain::EcrireFrame(const QTextFrame *Frame, bool DansTable)
{
    for (auto it = Frame->begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid()) {
            EcrireBloc(it.currentBlock(), DansTable, "\\par\n");
        } else if (const QTextFrame *f = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(f))
                EcrireTable(table);
            else
                EcrireFrame(f, DansTable);
        }
    }
}

QByteArray TEcrivain::Ecrire()
{
    // The document's block list includes the paragraphs inside tables and frames, so one flat loop
    // meets every character format the second pass will write.
    for (QTextBlock b = FDoc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().background().style() != Qt::NoBrush)
            RecenserCouleur(b.blockFormat().background().color());
        // A cell's shading belongs to the cell, not to its paragraphs, so it is looked up through
        // the table.
        if (const QTextTable *table = QTextCursor(b).currentTable()) {
            const QBrush fond = table->cellAt(QTextCursor(b)).format().background();
            if (fond.style() != Qt::NoBrush)
                RecenserCouleur(fond.color());
        }
        // The paragraph mark's format is collected too, because EcrireBloc writes it even for an
        // empty paragraph.
        Recenser(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                Recenser(it.fragment().charFormat());
    }
    if (FPolices.isEmpty())
        FPolices.append(u"Times New Roman"_s);
    // Only a first estimate to spare reallocations; the output grows beyond it if needed.
    FSortie.reserve(FDoc.characterCount() * 2 + 1024);
    Mot("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl");
    for (int i = 0; i < FPolices.size(); ++i) {
        Mot("{\\f", i);
        Mot("\\fnil\\fcharset0 ");
        EcrireTexte(FPolices[i]);
        Mot(";}");
    }
    // The lone ";" is entry 0, the automatic colour, which makes the first listed colour number 1
    // as in FCouleurs.
    Mot("}\n{\\colortbl;");
    for (const QColor &c : FListeCouleurs) {
        Mot("\\red", c.red());
        Mot("\\green", c.green());
        Mot("\\blue", c.blue());
        Mot(";");
    }
    Mot("}\n");
    Mot("\\paperw", FPage.LargeurPapier);
    Mot("\\paperh", FPage.HauteurPapier);
    Mot("\\margl", FPage.MargeGauche);
    Mot("\\margr", FPage.MargeDroite);
    Mot("\\margt", FPage.MargeHaut);
    Mot("\\margb", FPage.MargeBas);
    if (FPage.Paysage)
        Mot("\\landscape");
    Mot("\\viewkind4\\uc1\n");
    EcrireFrame(FDoc.rootFrame(), false);
    // Ends the bookmarks still open after the last fragment; it must come before the brace that
    // closes the document.
    EcrireSignets({});
    Mot("}\n");
    return FSortie;
}

} // namespace

namespace EcrivainRTF {

QByteArray Ecrire(const QTextDocument &Document, const TMiseEnPageRTF &Page, double Dpi)
{
    return TEcrivain(Document, Page, Dpi).Ecrire();
}

} // namespace EcrivainRTF
