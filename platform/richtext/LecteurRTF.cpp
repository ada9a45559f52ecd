/*
 * Parses RTF bytes into paragraphs, tables and pictures held in memory, which Construire then
 * turns into the document. Analyser splits the input into groups, control words and plain bytes;
 * each group saves the state e on a stack and gets it back at its closing brace, where some
 * destinations store what they collected. Characters pass through Octet and Caractere to the
 * current destination. Body text gathers as runs in FParagraphe, then as finished paragraphs in
 * FElements or in the current cell, row and table. Character formats are computed lazily, so a
 * change to e or FSignets must leave FFormatSale set.
 */
#include "platform/richtext/LecteurRTF.h"

#include "base/CodePages.h"
#include "platform/richtext/LecteurRTFInterne.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cctype>
#include <optional>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;
using namespace LecteurRTFInterne;

namespace {

// The face of text whose font the file does not name.
const QString kPoliceDefaut = u"Times New Roman"_s;

} // namespace

namespace LecteurRTFInterne {

void TLecteur::Analyser()
{
    p = FDebut;
    while (p < FFin && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t'))
        ++p;
    // The opening brace is checked but not consumed: the loop below pushes the document's own
    // group, so FPile holds one entry at the top level.
    if (FFin - p < 5 || qstrncmp(p, "{\\rtf", 5) != 0)
        throw ERTFInvalide(u"Le texte n'est pas un document RTF."_s);
    while (p < FFin) {
        const char c = *p++;
        switch (c) {
        case '{':
            Empiler();
            break;
        case '}':
            if (FPile.size() <= 1) {
                // The document's own group ends: what follows is not part of it.
                FPile.clear();
                // e still holds the state in effect inside the document's group, which Terminer
                // needs to finish the last paragraph.
                Terminer();
                return;
            }
            Depiler();
            break;
        case '\\':
            MotControle();
            break;
        case '\r':
        case '\n':
        case '\0':
            break;
        default:
            Octet(static_cast<uchar>(c));
        }
    }
    // Input that ends before its closing brace still yields the text read so far.
    Terminer();
}

void TLecteur::Empiler()
{
    // The 200th open group is accepted and the 201st raises the exception.
    if (static_cast<int>(FPile.size()) >= LecteurRTF::kProfondeurMax)
        throw ERTFInvalide(u"Le document RTF imbrique plus de %1 groupes : il est endommagé."_s.arg(
            LecteurRTF::kProfondeurMax));
    // The parent's state is copied and e is left as it is, so a group starts with its parent's
    // formatting. Only the star and the pending skip count are dropped, as neither carries over a
    // brace.
    FPile.push_back(e);
    e.Etoile = false;
    FASauter = 0;
}

void TLecteur::Depiler()
{
    const TEtat fini = e;
    e = FPile.back();
    FPile.pop_back();
    FASauter = 0;
    // The restored state may differ in any character property, and closing a bookmark group
    // changes FSignets below; the next text must therefore recompute its format.
    FFormatSale = true;
    // A nested group with its parent's destination completes nothing: in {\fonttbl{\f0 Arial;}}
    // the inner brace leaves the font table open.
    if (fini.Dest == e.Dest)
        return;
    switch (fini.Dest) {
    case dPolices:
        // Keeps a last font name that has no closing semicolon; names that have one were stored by
        // Caractere.
        if (!FNom.trimmed().isEmpty())
            FPolices.insert(FNumeroPolice, FNom.trimmed());
        FNom.clear();
        break;
    case dImage:
        TerminerImage();
        break;
    case dSignetDebut:
        if (const QString nom = FNom.trimmed(); !nom.isEmpty() && !FSignets.contains(nom))
            FSignets.append(nom);
        FNom.clear();
        break;
    case dSignetFin:
        FSignets.removeAll(FNom.trimmed());
        FNom.clear();
        break;
    case dListe:
        // The list style belongs to the paragraph the group sits in.
        e.Liste = FListeLue;
        break;
    case dNiveauListe:
        if (FNiveauxLus.size() < 9)
            FNiveauxLus.push_back(StyleNumerotation(FNfcLu));
        break;
    case dDefListe:
        if (FDefListes.size() < 10000)
            FDefListes.insert(FIdListeLu, std::move(FNiveauxLus));
        // The levels are cleared even when the list was not stored, so they cannot run into the
        // next list.
        FNiveauxLus.clear();
        break;
    case dSurcharge:
        if (FSurcharges.size() < 10000)
            FSurcharges.insert(FLsLu, FIdListeLu);
        break;
    default:
        break;
    }
}

// Handles what follows a backslash, with p just after it: either a single symbol, or a run of
// letters with an optional signed number and one delimiting space.
void TLecteur::MotControle()
{
    if (p >= FFin)
        return;
    const char c = *p;
    if (!std::isalpha(static_cast<uchar>(c))) {
        ++p;
        switch (c) {
        case '\'': {
            int v = 0;
            int n = 0;
            while (n < 2 && p < FFin && std::isxdigit(static_cast<uchar>(*p))) {
                const char h = *p++;
                // Setting bit 0x20 lowers the letter's case, so both cases work: "e9" gives 14 *
                // 16 + 9 = 233.
                v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++n;
            }
            if (n > 0)
                Octet(static_cast<uchar>(v));
            break;
        }
        case '\\':
        case '{':
        case '}':
            Octet(static_cast<uchar>(c));
            break;
        case '~':
            Caractere(QChar(0x00A0));
            break;
        case '_':
            Caractere(QChar(0x2011));
            break;
        case '*':
            e.Etoile = true;
            break;
        case '\r':
        case '\n':
            // A backslash before a line break counts as a paragraph end, but only in body text; in
            // a table or picture group it is ignored.
            if (e.Dest == dTexte)
                Par();
            break;
        case '\t':
            Caractere(u'\t');
            break;
        default:
            break;
        }
        return;
    }
    const char *debut = p;
    while (p < FFin && std::isalpha(static_cast<uchar>(*p)))
        ++p;
    const qsizetype longueur = p - debut;
    bool aParam = false;
    qint64 param = 0;
    if (p < FFin && (*p == '-' || std::isdigit(static_cast<uchar>(*p)))) {
        const bool negatif = *p == '-';
        if (negatif)
            ++p;
        int chiffres = 0;
        while (p < FFin && std::isdigit(static_cast<uchar>(*p))) {
            // Only the first ten digits count, which keeps param within 64 bits; the rest are
            // consumed so that they do not turn into text. Thus 99999999999 reads as 9999999999
            // and Borner then brings it down to 2000000000.
            if (chiffres++ < 10)
                param = param * 10 + (*p - '0');
            ++p;
        }
        aParam = chiffres > 0;
        if (negatif)
            param = -param;
    }
    // One space belongs to the control word; a second one is text.
    if (p < FFin && *p == ' ')
        ++p;
    const TMot mot =
        longueur <= 32 ? Mots().value(QByteArray::fromRawData(debut, longueur), mInconnu) : mInconnu;
    const int valeur = Borner(param, -2'000'000'000, 2'000'000'000);
    if (e.Etoile) {
        // The star concerns only the first control word after it, so it is cleared before that
        // word is examined.
        e.Etoile = false;
        if (mot != mBkmkstart && mot != mBkmkend && mot != mShppict && mot != mFldinst && mot != mPn &&
            mot != mListtable && mot != mListoverridetable) {
            // The number after \bin counts raw bytes, which may include braces, so the word is
            // handled even though its group is about to be ignored.
            if (mot == mBin)
                Traiter(mot, aParam, valeur);
            e.Dest = dIgnorer;
            return;
        }
    }
    Traiter(mot, aParam, valeur);
}

void TLecteur::Octet(uchar c)
{
    // Picture data is hexadecimal digits, so it bypasses both the code page and the skip count in
    // Caractere.
    if (e.Dest == dImage) {
        Quartet(c);
        return;
    }
    Caractere(c < 0x80 ? QChar(char16_t(c)) : CodePage::AnsiChar(c));
}

void TLecteur::Caractere(QChar c)
{
    // Characters still to be skipped are counted down whatever the destination; a brace in either
    // direction resets the count.
    if (FASauter > 0) {
        --FASauter;
        return;
    }
    switch (e.Dest) {
    case dTexte:
        AjouterTexte(c);
        break;
    case dPolices:
        if (c == u';') {
            if (!FNom.trimmed().isEmpty())
                FPolices.insert(FNumeroPolice, FNom.trimmed());
            FNom.clear();
        } else if (FNom.size() < 256) {
            FNom += c;
        }
        break;
    case dCouleurs:
        if (c == u';') {
            // An entry with no component is stored as an invalid colour, which keeps the indexes
            // aligned and means that no colour is set. For ";\red255;" index 0 is invalid and
            // index 1 is (255, 0, 0), missing components counting as 0.
            FCouleurs.append(FRouge < 0 && FVert < 0 && FBleu < 0
                                 ? QColor()
                                 : QColor(std::max(FRouge, 0), std::max(FVert, 0), std::max(FBleu, 0)));
            FRouge = FVert = FBleu = -1;
        }
        break;
    case dSignetDebut:
    case dSignetFin:
        if (FNom.size() < 256)
            FNom += c;
        break;
    case dInstruction:
        if (FInstruction.size() < 256)
            FInstruction += c;
        break;
    case dListe:
    case dTableListes:
    case dDefListe:
    case dNiveauListe:
    case dTableSurcharges:
    case dSurcharge:
    case dImage:
    case dIgnorer:
        break;
    }
}

// Pairs hexadecimal digits, high half first, and passes over other characters. For "89", the 8
// waits in FImage.Quartet, then 8 * 16 + 9 = 137 is appended.
void TLecteur::Quartet(uchar c)
{
    int v;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return;
    if (FImage.Quartet < 0) {
        FImage.Quartet = v;
        return;
    }
    AjouterOctetImage(static_cast<char>(FImage.Quartet * 16 + v));
    FImage.Quartet = -1;
}

void TLecteur::AjouterOctetImage(char o)
{
    // Tested before each append, so a picture of exactly the maximum size passes and memory use
    // stops growing at the limit.
    if (FImage.Octets.size() >= LecteurRTF::kOctetsImageMax)
        throw ERTFInvalide(
            u"Une image du document RTF dépasse %1 octets."_s.arg(LecteurRTF::kOctetsImageMax));
    FImage.Octets.append(o);
}

void TLecteur::TerminerImage()
{
    TImage image = std::move(FImage);
    // The next picture must start with default scales, no pending half byte and no known type.
    FImage = TImage();
    if (!image.Connue || image.Octets.isEmpty())
        return;
    QBuffer tampon(&image.Octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    // The size comes from the picture's header, so the pixel limit is applied before anything is
    // decoded here.
    const QSize taille = lecteur.size();
    // A picture whose header does not read is left out, the text around it kept.
    if (!taille.isValid() || taille.isEmpty())
        return;
    // The product is computed in 64 bits because two large dimensions can overflow an int.
    if (static_cast<qint64>(taille.width()) * taille.height() > LecteurRTF::kPixelsImageMax)
        throw ERTFInvalide(u"Une image du document RTF mesure %1 × %2 pixels : au plus %3 pixels sont lus."_s
                               .arg(taille.width())
                               .arg(taille.height())
                               .arg(LecteurRTF::kPixelsImageMax));
    // The shown size: the goal in twips, else the picture's pixels at 96 per inch; then the scale.
    const double largeur = (image.Wgoal > 0 ? image.Wgoal : taille.width() * 15.0) * image.ScaleX / 100.0;
    // 15 twips per pixel is 1440 / 96: a picture 96 pixels wide without a goal is 1440 twips, and
    // at a scale of 50 it shows at 720.
    const double hauteur = (image.Hgoal > 0 ? image.Hgoal : taille.height() * 15.0) * image.ScaleY / 100.0;
    // This name links the image format to the resource that Construire registers, so it must be
    // unique within the document.
    const QString nom = u"rtf-image-%1"_s.arg(FImages.size() + 1);
    FImages.emplace_back(nom, image.Octets);
    QTextImageFormat format;
    format.setName(nom);
    format.setWidth(Px(largeur));
    format.setHeight(Px(hauteur));
    // The identifier -1 matches no text format, so text that follows starts a new run instead of
    // joining the picture.
    FParagraphe.Morceaux.push_back({QString(QChar::ObjectReplacementCharacter), format, -1});
}

void TLecteur::MettreAJourFormat()
{
    FFormatSale = false;
    QTextCharFormat f;
    // No font selected means the default font; a number absent from the table also falls back to
    // it, then to kPoliceDefaut.
    QString famille = FPolices.value(e.Police < 0 ? FDeff : e.Police);
    if (famille.isEmpty())
        famille = FPolices.value(FDeff, kPoliceDefaut);
    f.setFontFamilies({famille});
    f.setFontPointSize(e.DemiPoints / 2.0);
    f.setFontWeight(e.Gras ? QFont::Bold : QFont::Normal);
    f.setFontItalic(e.Italique);
    f.setFontUnderline(e.Souligne);
    f.setFontStrikeOut(e.Barre);
    if (e.Position != 0)
        f.setVerticalAlignment(e.Position > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    if (const QColor c = Couleur(e.Couleur); c.isValid())
        f.setForeground(c);
    if (const QColor c = Couleur(e.Fond); c.isValid())
        f.setBackground(c);
    FormatRTF::SetSignets(f, FSignets);
    if (!e.Champ.isEmpty())
        f.setProperty(FormatRTF::kProprieteChamp, e.Champ);
    // The identifier moves only when the format really differs, so redundant control words or
    // groups do not split a run.
    if (f != FFormat) {
        FFormat = f;
        ++FIdFormat;
    }
}

void TLecteur::AjouterTexte(QChar c)
{
    if (FFormatSale)
        MettreAJourFormat();
    auto &morceaux = FParagraphe.Morceaux;
    // Comparing identifiers avoids a full format comparison for each character.
    if (morceaux.empty() || morceaux.back().IdFormat != FIdFormat)
        morceaux.push_back({QString(), FFormat, FIdFormat});
    morceaux.back().Texte += c;
}

QTextBlockFormat TLecteur::Bloc() const
{
    QTextBlockFormat b;
    b.setAlignment(e.Alignement);
    if (e.FondParagraphe > 0)
        if (const QColor c = Couleur(e.FondParagraphe); c.isValid())
            b.setBackground(c);
    if (e.Li)
        b.setLeftMargin(Px(e.Li));
    if (e.Ri)
        b.setRightMargin(Px(e.Ri));
    if (e.Fi)
        b.setTextIndent(Px(e.Fi));
    if (e.Sb)
        b.setTopMargin(Px(e.Sb));
    if (e.Sa)
        b.setBottomMargin(Px(e.Sa));
    // With SlMult the value is in 240ths of a line, so 360 gives 150 percent. Otherwise a negative
    // value is an exact height and a positive one a minimum.
    if (e.Sl != 0) {
        if (e.SlMult)
            b.setLineHeight(std::abs(e.Sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (e.Sl < 0)
            b.setLineHeight(Px(-e.Sl), QTextBlockFormat::FixedHeight);
        else
            b.setLineHeight(Px(e.Sl), QTextBlockFormat::MinimumHeight);
    }
    if (!e.Tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const auto &[position, type] : e.Tabs)
            tabs.append(
                QTextOption::Tab(Px(position), type, type == QTextOption::DelimiterTab ? u',' : QChar()));
        b.setTabPositions(tabs);
    }
    return b;
}

TParagraphe TLecteur::FinirParagraphe()
{
    // An empty paragraph has had no text to refresh the format, yet its mark needs the current
    // one.
    if (FFormatSale)
        MettreAJourFormat();
    TParagraphe para = std::move(FParagraphe);
    FParagraphe = TParagraphe();
    para.Bloc = Bloc();
    // The flag in the paragraph serves once, for an explicit page break; the one in e lasts as
    // long as the paragraph state does.
    if (para.SautAvant || e.SautAvant)
        para.Bloc.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    para.Marque = FFormat;
    para.Liste = e.Liste;
    // A list of the list table wins over the simple form that older writers add beside it.
    if (e.Ls > 0) {
        const auto liste = FDefListes.constFind(FSurcharges.value(e.Ls, -1));
        if (liste != FDefListes.cend() && !liste->empty()) {
            // A level deeper than the list defines uses its last one: level 5 of a list with three
            // levels becomes 2.
            para.Niveau = std::min<int>(e.Niveau, static_cast<int>(liste->size()) - 1);
            para.Liste = liste->at(para.Niveau);
        }
    }
    return para;
}

void TLecteur::Par()
{
    if (e.DansTable) {
        FCellule.push_back(FinirParagraphe());
        return;
    }
    // Closing the table first puts it in FElements ahead of the paragraph that follows it.
    FermerTable();
    FElements.emplace_back(FinirParagraphe());
}

void TLecteur::Page_()
{
    // Text before the break is finished first, since Par resets FParagraphe; the flag then marks
    // the paragraph to come. With no text pending, no blank paragraph is added.
    if (!FParagraphe.Morceaux.empty())
        Par();
    FParagraphe.SautAvant = true;
}

void TLecteur::Cell()
{
    // The last paragraph of a cell ends with the cell itself, so even an empty cell holds one
    // paragraph.
    FCellule.push_back(FinirParagraphe());
    FLigne.Cellules.push_back(std::move(FCellule));
    FCellule.clear();
}

void TLecteur::Row()
{
    // Content not yet closed as a cell becomes the row's last cell instead of being lost.
    if (!FCellule.empty() || !FParagraphe.Morceaux.empty())
        Cell();
    // The definition is copied and FDef kept, so a following row that brings no definition of its
    // own uses the same one.
    FLigne.Def = FDef;
    if (!FTable)
        FTable.emplace();
    // Beyond 10000 rows only rows without cells are dropped; rows with content are still added.
    if (FTable->Lignes.size() < 10000 || !FLigne.Cellules.empty())
        FTable->Lignes.push_back(std::move(FLigne));
    FLigne = TLigne();
}

void TLecteur::FermerTable()
{
    // Cells still waiting are made into a row before the table is stored.
    if (!FCellule.empty() || !FLigne.Cellules.empty())
        Row();
    if (FTable) {
        FElements.emplace_back(std::move(*FTable));
        FTable.reset();
    }
}

void TLecteur::Terminer()
{
    // Saves text with no closing paragraph or cell mark. In a table, Cell adds it to the row and
    // FermerTable then completes that row and the table.
    if (!FParagraphe.Morceaux.empty()) {
        if (e.DansTable)
            Cell();
        else
            Par();
    }
    FermerTable();
}

} // namespace LecteurRTFInterne

namespace LecteurRTF {

TMiseEnPageRTF Lire(const QByteArray &Texte, QTextDocument &Document, double Dpi)
{
    TLecteur lecteur(Texte, Dpi);
    // Parsing ends before Construire empties the document, so an exception raised here leaves
    // Document as it was. The reader holds pointers into Texte, which must outlive it.
    lecteur.Analyser();
    lecteur.Construire(Document);
    return lecteur.Page;
}

} // namespace LecteurRTF
