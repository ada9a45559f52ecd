/*
 * Checks reading, writing, editing and drawing of RTF text by loading small documents through
 * TDocumentRTF and comparing what comes out. Input comes from fixture files, from bodies that the
 * helpers wrap in a common RTF header, or from LibreOffice. Text and Qt formats are looked up by a
 * piece of their text, and drawings go to a white image that is searched for coloured pixels.
 * Round trips compare the first written RTF with the RTF written after rereading it, so the writer
 * may word things differently from the source but must be stable. Tests that need the disk work in
 * subfolders of the test process's folder.
 */
#include "platform/richtext/CommentaireRTF.h"
#include "platform/richtext/DocumentRTF.h"
#include "platform/richtext/EcrivainRTF.h"
#include "platform/richtext/LecteurRTF.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns a
// value. An unopened file gives empty bytes, which the reader then refuses with ERTFInvalide.
QByteArray Fixture(const QString &Nom)
{
    QFile f(TestSupport::DataFile(u"richtext/"_s + Nom));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Nom.toStdString();
    return f.readAll();
}

// The text as stored: line breaks, non-breaking blanks and pictures as they are, paragraphs on lines.
QString Brut(const TDocumentRTF &Doc)
{
    // The raw text separates paragraphs with U+2029. Replacing just that character keeps a line
    // break (U+2028) distinct from a paragraph end, which toPlainText() would merge into the same
    // '\n'.
    return Doc.Document().toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// A new document for each call, so no text or format is carried from one case to the next.
QString Texte(const QByteArray &Rtf)
{
    TDocumentRTF doc;
    doc.ChargerTexte(Rtf);
    return Brut(doc);
}

// The first fragment holding Extrait.
QTextCharFormat FormatDe(const QTextDocument &Doc, const QString &Extrait)
{
    // Extrait must lie inside a single fragment: a text cut in two by a format change is not
    // found. The search goes in document order, so a short extract may match earlier than
    // expected.
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(Extrait))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no fragment holds " << Extrait.toStdString();
    return {};
}

// Matches on the start of the paragraph and returns the first hit. After a failure the invalid
// block gives default formats, so the checks that follow may fail as well.
QTextBlock BlocDe(const QTextDocument &Doc, const QString &Debut)
{
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(Debut))
            return b;
    ADD_FAILURE() << "no paragraph starts with " << Debut.toStdString();
    return {};
}

// Builds real PNG bytes in memory, so that tests can put them in hexadecimal into a picture group
// and later compare them byte for byte.
QByteArray Png(int Largeur, int Hauteur)
{
    QImage image(Largeur, Hauteur, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

// The header sets code page 1252 and font 0, so a test writes just the body. The closing brace is
// added here: a body holding an unmatched '}' ends the document early and leaves the rest outside
// it.
QByteArray Rtf(const QByteArray &Corps)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}" + Corps + "}";
}

// Whether the image has a pixel other than white within the rectangle.
bool Encre(const QImage &Image, const QRect &Zone)
{
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
    // The rectangle must lie within the image: QRect(0, 401, 800, 799) ends at row 1199, the last
    // of a 1200-pixel image.
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x)
            if (Image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

QImage Blanche(int L = 800, int H = 1200)
{
    QImage image(L, H, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 per inch
    image.setDotsPerMeterY(3780);
    // A new QImage holds undefined pixels, so without this fill Encre could find "ink" that nobody
    // drew.
    image.fill(Qt::white);
    return image;
}

TEST(LecteurRTF, TexteEtCaracteres)
{
    struct Cas
    {
        QByteArray Corps;
        QString Attendu;
    } cas[] = {
        {"\\pard caf\\'e9 cr\\'e8me\\par", u"café crème"_s},
        {"\\pard\\uc1\\u8364?\\u-4064?x\\par", u"€\uf020x"_s},
        {"\\pard\\uc2 a\\u233\\'3f\\'3fb\\par", u"aéb"_s},
        {"\\pard a\\~b\\_c\\-d\\par", u"a\u00a0b\u2011cd"_s},
        {"\\pard a\\tab b\\line c\\par", u"a\tb\u2028c"_s},
        {"\\pard \\{x\\} \\\\\\par", u"{x} \\"_s},
        {"\\pard a{\\*\\inconnu cach\\'e9 {\\b imbriqu\\'e9}}b\\par", u"ab"_s},
        {"\\pard a\\motinconnu42 b{\\destinconnue c}d\\par", u"abcd"_s},
        {"\\pard a\\motinconnu42  b\\par", u"a b"_s},
        {"{\\stylesheet{\\s1 Titre;}}{\\info{\\title T}}{\\header ent\\'eate}\\pard texte\\par", u"texte"_s},
        {"\\pard {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}\\par", u"3"_s},
        {"\\pard \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\par", u"—–•‘’“”"_s},
        {"\\pard un\\par\\pard deux\\par\\pard\\par", u"un\ndeux\n"_s},
        {"\\pard sans fin", u"sans fin"_s},
        {"\\pard a\\par}texte apr\\'e8s la fin", u"a"_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(Texte(Rtf(c.Corps)), c.Attendu) << c.Corps.constData();
}

TEST(LecteurRTF, FormatsDeLaLettre)
{
    TDocumentRTF doc;
    doc.ChargerTexte(Fixture(u"lettre.rtf"_s));
    const QTextDocument &d = doc.Document();
    EXPECT_TRUE(Brut(doc).contains(u"Ligne\u2028suivante visiblesuite"_s)) << Brut(doc).toStdString();
    EXPECT_FALSE(doc.TexteBrut().contains(u"caché"_s));
    EXPECT_FALSE(doc.TexteBrut().contains(u"Normal"_s));

    // The title's point size is the RTF half-point value divided by two; the extract must stay
    // within the title's single run.
    const QTextCharFormat titre = FormatDe(d, u"Lettre de fin"_s);
    EXPECT_EQ(titre.fontWeight(), QFont::Bold);
    EXPECT_EQ(titre.fontPointSize(), 16);
    EXPECT_EQ(titre.fontFamilies().toStringList(), QStringList{u"Arial"_s});
    EXPECT_TRUE(FormatDe(d, u"31 décembre"_s).fontItalic());
    EXPECT_TRUE(FormatDe(d, u"souligné"_s).fontUnderline());
    EXPECT_TRUE(FormatDe(d, u"barré"_s).fontStrikeOut());
    EXPECT_EQ(FormatDe(d, u"rouge"_s).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatDe(d, u"bleu petit"_s).foreground().color(), QColor(0, 0, 128));
    EXPECT_EQ(FormatDe(d, u"bleu petit"_s).fontPointSize(), 10);
    // Text without a colour must have no brush property at all, which is not the same as text set
    // to black.
    EXPECT_FALSE(FormatDe(d, u"Madame"_s).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(FormatDe(d, u"Madame"_s).fontFamilies().toStringList(), QStringList{u"Times New Roman"_s});
    EXPECT_EQ(FormatDe(d, u"fin"_s).fontWeight(), QFont::Bold); // the title, first
    // The page field's result is a fragment of its own, in the paragraph's font like the text after it.
    const QTextBlock pied = BlocDe(d, u"1 fin"_s);
    ASSERT_TRUE(pied.isValid());
    const QTextFragment champ = pied.begin().fragment();
    EXPECT_EQ(champ.text(), u"1"_s);
    EXPECT_EQ(FormatRTF::Champ(champ.charFormat()), u"PAGE"_s);
    // The field and the text after it are separate fragments, yet both must have the paragraph's
    // font: making the field must not lose the current format.
    for (auto it = pied.begin(); !it.atEnd(); ++it)
        EXPECT_EQ(it.fragment().charFormat().fontFamilies().toStringList(), QStringList{u"Courier New"_s});

    const QTextBlockFormat b1 = BlocDe(d, u"Lettre"_s).blockFormat();
    EXPECT_EQ(b1.alignment(), Qt::AlignHCenter);
    // Formats hold Qt's pixels at 96 per inch: twips / 15.
    EXPECT_EQ(b1.topMargin(), 8);
    // 240 twips / 15 = 16 pixels.
    EXPECT_EQ(b1.bottomMargin(), 16);
    const QTextBlockFormat b2 = BlocDe(d, u"Madame"_s).blockFormat();
    EXPECT_EQ(b2.leftMargin(), 48);
    EXPECT_EQ(b2.rightMargin(), 24);
    // A negative first-line indent is a hanging one: the first line starts 24 pixels left of the
    // 48-pixel margin, so at 24.
    EXPECT_EQ(b2.textIndent(), -24);
    EXPECT_EQ(b2.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // With ProportionalHeight the value is a percentage, so 150 is one and a half lines.
    EXPECT_EQ(b2.lineHeight(), 150);
    EXPECT_EQ(BlocDe(d, u"Nous"_s).blockFormat().alignment(), Qt::AlignJustify);
    const QList<QTextOption::Tab> tabs = BlocDe(d, u"Montant"_s).blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    // Tab positions keep their fraction: 2268 / 15 is 151.2 pixels. Rounding to whole pixels would
    // shift the column and lose twips on writing.
    EXPECT_DOUBLE_EQ(tabs[0].position, 2268 / 15.0);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, 9638 / 15.0);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_EQ(BlocDe(d, u"Montant"_s).text(), u"Montant\tnet\t1\u00a0234,56 €"_s);
    EXPECT_EQ(BlocDe(d, u"1 fin"_s).blockFormat().alignment(), Qt::AlignRight);

    // A bookmark is carried by the character format of the text it covers, so it has to stop where
    // the bookmark ends: the words right after it must show none.
    EXPECT_EQ(FormatRTF::Signets(FormatDe(d, u"Échéance"_s)), QStringList{u"ECHEANCE"_s});
    EXPECT_TRUE(FormatRTF::Signets(FormatDe(d, u" du préavis"_s)).isEmpty());

    // Unlike the paragraph formats, the page setup stays in twips: 11906 by 16838 is A4.
    const TMiseEnPageRTF page = doc.MiseEnPage();
    EXPECT_EQ(page.LargeurPapier, 11906);
    EXPECT_EQ(page.HauteurPapier, 16838);
    EXPECT_EQ(page.MargeGauche, 1134);
    EXPECT_EQ(page.MargeHaut, 1417);
}

TEST(LecteurRTF, Tableau)
{
    TDocumentRTF doc;
    doc.ChargerTexte(Fixture(u"tableau.rtf"_s));
    QTextTable *table = nullptr;
    QStringList autour;
    // The root frame's iterator gives either a paragraph or a child frame. An invalid current
    // block therefore marks the table, and cell paragraphs do not show up in this list.
    for (auto it = doc.Document().rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid())
            autour << it.currentBlock().text();
        else
            table = qobject_cast<QTextTable *>(it.currentFrame());
    }
    ASSERT_NE(table, nullptr);
    // Exactly these two paragraphs: reading the table must not leave an extra empty paragraph
    // before or after it.
    EXPECT_EQ(autour, (QStringList{u"Avant le tableau"_s, u"Après le tableau"_s}));
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    // Selects from the first to the last position of the cell. selectedText() marks the paragraph
    // breaks inside the cell with U+2029, not with '\n'.
    const auto cellule = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    EXPECT_EQ(cellule(0, 1), u"Libellé"_s);
    EXPECT_EQ(cellule(1, 1), u"Salaire de base\u2029sur deux lignes"_s);
    EXPECT_EQ(cellule(1, 2), u"2\u00a0000,00"_s);
    EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);
    const QList<QTextLength> largeurs = table->format().columnWidthConstraints();
    ASSERT_EQ(largeurs.size(), 3);
    // Widths are those of each column, in unrounded pixels: 2000 / 15 is about 133.33.
    EXPECT_DOUBLE_EQ(largeurs[0].rawValue(), 2000 / 15.0);
    EXPECT_DOUBLE_EQ(largeurs[1].rawValue(), 3000 / 15.0);
    EXPECT_DOUBLE_EQ(largeurs[2].rawValue(), 4000 / 15.0);
    EXPECT_DOUBLE_EQ(table->format().border(), 10 / 15.0);
    EXPECT_DOUBLE_EQ(table->format().cellPadding(), 108 / 15.0);
}

TEST(LecteurRTF, ImagesPngEtJpeg)
{
    const QByteArray png = Png(40, 20);
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "JPEG");
    // The PNG comes with a metafile in \nonshppict, which must not give a second picture. The EMF
    // picture is left out too, and the blanks on both its sides remain, hence the two blanks
    // before "après" in the expected text.
    const QByteArray rtf =
        Rtf("\\pard avant {\\*\\shppict{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200\\pichgoal600 " +
            png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0102}} milieu {\\pict\\jpegblip " +
            jpeg.toHex() + "} {\\pict\\emfblip 0102} apr\\'e8s\\par");
    TDocumentRTF doc;
    doc.ChargerTexte(rtf);
    EXPECT_EQ(Brut(doc), u"avant \ufffc milieu \ufffc  après"_s);
    QList<QTextImageFormat> images;
    for (auto it = doc.Document().begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            images << it.fragment().charFormat().toImageFormat();
    // U+FFFC stands for each picture in the text, so the two fragments found here have to match
    // the two characters checked above.
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].width(), 80); // 1200 twips
    EXPECT_EQ(images[0].height(), 40);
    EXPECT_EQ(images[1].width(), 30); // its own 30 pixels at 96 per inch
    // The resource holds the bytes as they were in the RTF, not a decoded and encoded copy, which
    // for the JPEG would lose quality at each save.
    EXPECT_EQ(doc.Document().resource(QTextDocument::ImageResource, QUrl(images[0].name())).toByteArray(),
              png);
    EXPECT_EQ(doc.Document().resource(QTextDocument::ImageResource, QUrl(images[1].name())).toByteArray(),
              jpeg);
}

// Every fixture read, written, read again and written again: the same RTF, the same text, the same
// paragraphs and tables.
TEST(EcrivainRTF, AllerRetour)
{
    const QByteArray png = Png(8, 8);
    const QList<QByteArray> textes{
        Fixture(u"lettre.rtf"_s),
        Fixture(u"tableau.rtf"_s),
        Fixture(u"fusion.rtf"_s),
        Rtf("\\pard\\pagebb saut\\par\\pard\\sl-300\\slmult0 exact\\par\\pard\\sl400\\slmult0 au moins\\par"),
        Rtf("\\pard {\\pict\\pngblip " + png.toHex() +
            "} \\u20013?\\u-10179?\\u-8704? \\super 2\\nosupersub\\par"),
        Rtf("\\pard {\\*\\bkmkstart A}un\\par {\\*\\bkmkstart B}deux{\\*\\bkmkend A}\\par trois{\\*\\bkmkend "
            "B}\\par"),
        CommentaireRTF::TexteVide()};
    for (const QByteArray &texte : textes) {
        TDocumentRTF premier;
        premier.ChargerTexte(texte);
        // The reference is this first output rather than the source text, whose layout, unknown
        // words and headers need not come back. Writing again after a second reading must give the
        // same bytes, or a document would drift at each save.
        const QByteArray ecrit = premier.TexteRTF();
        TDocumentRTF second;
        second.ChargerTexte(ecrit);
        EXPECT_EQ(second.TexteBrut(), premier.TexteBrut()) << texte.left(80).constData();
        EXPECT_EQ(second.Document().blockCount(), premier.Document().blockCount());
        EXPECT_EQ(second.MiseEnPage(), premier.MiseEnPage());
        EXPECT_EQ(second.TexteRTF(), ecrit) << ecrit.constData();
    }
}

TEST(EcrivainRTF, CaracteresHorsPageDeCode)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(u"é € 中 {\\} \U0001F600"_s);
    const QByteArray rtf = EcrivainRTF::Ecrire(doc, TMiseEnPageRTF(), 96);
    EXPECT_TRUE(rtf.contains("\\'e9 \\'80 \\u20013?"));
    EXPECT_TRUE(rtf.contains("\\{\\\\\\}"));
    TDocumentRTF relu;
    relu.ChargerTexte(rtf);
    // This also covers U+1F600, which needs two UTF-16 units and is not looked for in the written
    // bytes above.
    EXPECT_EQ(relu.TexteBrut(), doc.toPlainText());
}

TEST(LecteurRTF, BornesEtRefus)
{
    TDocumentRTF doc;
    // Text without an RTF header and empty input are both refused with the same exception, rather
    // than read as plain or empty text.
    EXPECT_THROW(doc.ChargerTexte("Ceci n'est pas du RTF"), ERTFInvalide);
    EXPECT_THROW(doc.ChargerTexte(QByteArray()), ERTFInvalide);

    // Nesting far beyond the bound: a clear error, no stack overflow.
    QByteArray profond = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    // Caught by hand instead of with EXPECT_THROW, because the message shown to the user is
    // checked too.
    try {
        doc.ChargerTexte(profond);
        ADD_FAILURE() << "deep nesting read";
    } catch (const ERTFInvalide &e) {
        EXPECT_TRUE(e.Message().contains(u"imbrique plus de 200 groupes"_s)) << e.Message().toStdString();
    }
    // A refused text leaves nothing half read in the document.
    EXPECT_TRUE(doc.EstVide());
    // The outer {\rtf1 group counts as one level, so kProfondeurMax - 1 inner braces reach the
    // bound exactly, and the bound itself is still accepted.
    QByteArray limite = "{\\rtf1 " + QByteArray(LecteurRTF::kProfondeurMax - 1, '{') + "x" +
                        QByteArray(LecteurRTF::kProfondeurMax - 1, '}') + "}";
    doc.ChargerTexte(limite);
    EXPECT_EQ(doc.TexteBrut(), u"x"_s);

    // A PNG whose header announces 100000 by 100000 pixels is refused before any decoding.
    const auto bloc = [](const QByteArray &Type, const QByteArray &Donnees) {
        // A PNG chunk is the length of its data, a four-letter type, the data, and a CRC over type
        // and data but not the length. A correct CRC matters here: the picture must be refused for
        // its size and not for a damaged header.
        QByteArray b;
        // PNG integers are written with the highest byte first.
        const auto entier = [&b](quint32 v) {
            b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
        };
        entier(static_cast<quint32>(Donnees.size()));
        const QByteArray corps = Type + Donnees;
        b += corps;
        entier(
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef *>(corps.constData()), corps.size())));
        return b;
    };
    // The lengths are given because the strings hold zero bytes, at which QByteArray would
    // otherwise stop. The bytes 00 01 86 a0 are 0x186A0 = 100000, once for the width and once for
    // the height.
    const QByteArray png =
        QByteArray("\x89PNG\r\n\x1a\n", 8) +
        bloc("IHDR", QByteArray("\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x02\x00\x00\x00", 13)) +
        bloc("IDAT", QByteArray("\x78\x9c", 2)) + bloc("IEND", QByteArray());
    try {
        doc.ChargerTexte(Rtf("\\pard {\\pict\\pngblip " + png.toHex() + "}\\par"));
        ADD_FAILURE() << "huge picture read";
    } catch (const ERTFInvalide &e) {
        EXPECT_TRUE(e.Message().contains(u"100000 × 100000"_s)) << e.Message().toStdString();
    }
    // Raw picture bytes beyond the bound.
    EXPECT_THROW(doc.ChargerTexte(Rtf("\\pard {\\pict\\pngblip\\bin" +
                                      QByteArray::number(LecteurRTF::kOctetsImageMax + 1) + " " +
                                      QByteArray(LecteurRTF::kOctetsImageMax + 2, 'a') + "}\\par")),
                 ERTFInvalide);
    // A picture that does not decode is left out, the text kept.
    doc.ChargerTexte(Rtf("\\pard a{\\pict\\pngblip 0102030405}b\\par"));
    // Unlike an oversized picture, a damaged one raises no error and leaves no U+FFFC between the
    // letters.
    EXPECT_EQ(doc.TexteBrut(), u"ab"_s);
}

TEST(DocumentRTF, EnregistrerRemplaceEntierOuRien)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/enregistrement"_s;
    QDir().mkpath(dossier);
    const QString fichier = dossier + u"/lettre.cmt"_s;
    TDocumentRTF doc;
    doc.ChargerTexte(Fixture(u"lettre.rtf"_s));
    doc.Enregistrer(fichier);
    TDocumentRTF relu;
    relu.Charger(fichier);
    EXPECT_EQ(relu.TexteBrut(), doc.TexteBrut());

    // Saving does not create missing folders: it fails with EFCreateError, while reading a missing
    // file gives EFOpenError.
    EXPECT_THROW(doc.Enregistrer(dossier + u"/absent/lettre.cmt"_s), EFCreateError);
    EXPECT_THROW(relu.Charger(dossier + u"/absent.cmt"_s), EFOpenError);
    // Permission bits do not stop root, so the refusal below could not be provoked. The checks
    // above have already run by then.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // Without write permission on the folder no new file can be created in it, though an existing
    // file could still be overwritten in place. The expected EFCreateError thus shows that saving
    // goes through a new file.
    QFile::setPermissions(dossier, QFile::ReadOwner | QFile::ExeOwner);
    doc.ChargerTexte(Fixture(u"tableau.rtf"_s));
    EXPECT_THROW(doc.Enregistrer(fichier), EFCreateError);
    // Write permission is given back so that the folder can be changed or removed afterwards.
    QFile::setPermissions(dossier, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    relu.Charger(fichier);
    // The file must still hold the first letter, not the table text whose save failed.
    EXPECT_TRUE(relu.TexteBrut().contains(u"Madame, Monsieur"_s));
}

TEST(DocumentRTF, PoliceEtBlancsDeFin)
{
    TDocumentRTF doc;
    // \fs40 puts 20 points on an empty paragraph, and the last paragraphs hold blanks or nothing.
    // Together they cover the places where a format or a trailing blank is easily missed.
    doc.ChargerTexte(Rtf(
        "\\pard\\b un\\b0  {\\cf1 deux}\\par\\pard\\fs40\\par\\pard trois \\tab \\par\\pard  \\par\\par"));
    doc.AppliquerPolice(u"Courier New"_s, 9, QColor(0, 128, 0));
    for (QTextBlock b = doc.Document().begin(); b.isValid(); b = b.next()) {
        // An empty paragraph has no fragment, so its size lives in the block's own character
        // format. Without this check the 20-point paragraph would pass unnoticed and keep its tall
        // line.
        EXPECT_EQ(b.charFormat().fontPointSize(), 9);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{u"Courier New"_s});
            EXPECT_EQ(f.fontPointSize(), 9);
            EXPECT_EQ(f.foreground().color(), QColor(0, 128, 0));
        }
    }
    // Applying a font replaces family, size and colour but keeps bold.
    EXPECT_EQ(FormatDe(doc.Document(), u"un"_s).fontWeight(), QFont::Bold);
    doc.SupprimerBlancsFin();
    // The blank and tab after "trois" go, and so do the blank paragraphs at the end. The empty
    // paragraph in the middle stays, as it is not at the end of the text.
    EXPECT_EQ(doc.TexteBrut(), u"un deux\n\ntrois"_s);

    doc.ChargerTexte(Fixture(u"tableau.rtf"_s));
    // Loading replaces the previous content, table included. The text now ends with a table
    // followed by a blank paragraph.
    doc.ChargerTexte(Rtf("\\trowd\\cellx1000\\pard\\intbl a  \\cell\\row\\pard  \\par"));
    doc.SupprimerBlancsFin();
    // The last paragraph loses its blank but stays, since Qt needs a paragraph after a table, and
    // likewise one before it. The removal stops at the table: the two blanks in the cell are kept.
    EXPECT_EQ(doc.TexteBrut(), u"\na  \n"_s);
}

TEST(DocumentRTF, CodesAcrossFormattingRuns)
{
    TDocumentRTF doc;
    doc.ChargerTexte(Fixture(u"fusion.rtf"_s));
    QStringList vus;
    QList<int> lignes;
    // The callback gets the code without its brackets and the number of its paragraph from 0, in
    // reading order. A code that occurs twice is asked for twice.
    const int n = doc.RemplacerCodes([&](const QString &Code, int Ligne) {
        vus << Code;
        lignes << Ligne;
        // The value itself holds brackets on purpose. They do not reach the text, and the count
        // stays at six, so a value is not read as another code.
        return Code == u"SAL_NOM"_s ? u"[DUPONT]"_s : u"<"_s + Code + u">"_s;
    });
    EXPECT_EQ(n, 6);
    EXPECT_EQ(vus, (QStringList{u"SAL_NOM"_s, u"DATE_NAISSANCE#RAC"_s, u"SALAIRE#DMD"_s, u"INCONNU#DX"_s,
                                u"SAL_PRENOM"_s, u"SAL_NOM"_s}));
    EXPECT_EQ(lignes, (QList<int>{0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(doc.TexteBrut(),
              u"Madame DUPONT, née le <DATE_NAISSANCE#RAC>,\nvotre salaire est de <SALAIRE#DMD> "
              u"euros ; <INCONNU#DX> ; <SAL_PRENOM> DUPONT."_s);
    // The code's first character was bold: so is its value, and the text after it is plain again.
    EXPECT_EQ(FormatDe(doc.Document(), u"DUPONT"_s).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatDe(doc.Document(), u", née"_s).fontWeight(), QFont::Normal);
    EXPECT_FALSE(FormatDe(doc.Document(), u", née"_s).fontItalic());

    doc.ChargerTexte(Rtf("\\pard [ouvert sans fin\\par\\pard [] et [a]\\par"));
    // A code has to close within its own paragraph, so the first bracket stays as text. Empty
    // brackets do count as a code, with an empty name, hence 2.
    EXPECT_EQ(doc.RemplacerCodes([](const QString &Code, int) { return u"("_s + Code + u")"_s; }), 2);
    EXPECT_EQ(doc.TexteBrut(), u"[ouvert sans fin\n() et (a)"_s);
}

TEST(DocumentRTF, PagesEtDessin)
{
    QByteArray corps;
    for (int i = 1; i <= 120; ++i)
        corps += "\\pard\\fs24 Ligne num\\'e9ro " + QByteArray::number(i) + "\\par\n";
    TDocumentRTF doc;
    doc.ChargerTexte(Rtf("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1417 " + corps));
    // The page breaks depend on the paper and margins read from the RTF, so the layout comes
    // before the page count.
    doc.MettreEnPageSelonPapier();
    const int pages = doc.NbPages();
    // The text height is 16838 - 2 × 1417 = 14004 twips, about 700 points. At roughly 14 points a
    // line that is some 50 lines, so 120 lines take about three pages. The range allows for the
    // font installed.
    EXPECT_GE(pages, 2);
    EXPECT_LE(pages, 4);

    QImage image = Blanche();
    {
        QPainter p(&image);
        doc.DessinerPage(p, 1, QRectF(100, 100, 400, 300));
    }
    // Pages are numbered from 0 here, so this is the second one. The drawing must stay inside the
    // rectangle it is given; row 400 and column 500, just past its edges, are left unchecked as a
    // tolerance of one pixel.
    EXPECT_TRUE(Encre(image, QRect(100, 100, 400, 300)));
    EXPECT_FALSE(Encre(image, QRect(0, 0, 800, 99)));
    EXPECT_FALSE(Encre(image, QRect(0, 401, 800, 799)));
    EXPECT_FALSE(Encre(image, QRect(501, 0, 299, 1200)));
    QImage vide = Blanche();
    {
        QPainter p(&vide);
        doc.DessinerPage(p, pages, QRectF(0, 0, 800, 1200));
    }
    // The index pages is one past the last page, and drawing it leaves the image white without an
    // error.
    EXPECT_FALSE(Encre(vide, vide.rect()));
}

// Page-number and page-count fields read in both forms, written as fields, and given each page's values
// when the page is drawn; other fields leave their result as text.
TEST(DocumentRTF, ChampsDePage)
{
    TDocumentRTF lu;
    lu.ChargerTexte(Rtf("\\pard Page {\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 3}} sur "
                        "{\\field{\\*\\fldinst {NUMPAGES}}{\\fldrslt 9}} {\\field{\\*\\fldinst HYPERLINK x}"
                        "{\\fldrslt lien}} \\chpgn\\par"));
    // \chpgn has no stored result, so it reads as 1; the field groups keep the result they came
    // with, here 3 and 9.
    EXPECT_EQ(lu.TexteBrut(), u"Page 3 sur 9 lien 1"_s);
    QStringList champs;
    for (auto it = lu.Document().begin().begin(); !it.atEnd(); ++it)
        champs << it.fragment().text() + u'=' + FormatRTF::Champ(it.fragment().charFormat());
    // Champ is empty for ordinary text. The hyperlink's result is not marked as a field, so it
    // merges with the blanks around it into one fragment, and the \* MERGEFORMAT switch is not
    // part of the PAGE field's name.
    EXPECT_EQ(champs, (QStringList{u"Page ="_s, u"3=PAGE"_s, u" sur ="_s, u"9=NUMPAGES"_s, u" lien ="_s,
                                   u"1=PAGE"_s}));
    const QByteArray ecrit = lu.TexteRTF();
    EXPECT_TRUE(ecrit.contains("{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}")) << ecrit.constData();
    EXPECT_TRUE(ecrit.contains("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}")) << ecrit.constData();
    TDocumentRTF relu;
    relu.ChargerTexte(ecrit);
    EXPECT_EQ(relu.TexteRTF(), ecrit);

    // Both stored results are 1, so the values found after drawing can only come from the drawing.
    QByteArray corps = "\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} / "
                       "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par ";
    for (int i = 1; i <= 120; ++i)
        corps += "\\pard\\fs24 Ligne " + QByteArray::number(i) + "\\par\n";
    TDocumentRTF doc;
    doc.ChargerTexte(Rtf("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1417 " + corps));
    doc.MettreEnPageSelonPapier();
    const int pages = doc.NbPages();
    ASSERT_GE(pages, 2);
    QImage image = Blanche();
    QPainter p(&image);
    doc.DessinerPage(p, 1, QRectF(0, 0, 800, 1200));
    // Drawing writes the page's values into the document itself: index 1 becomes "Page 2". The
    // text therefore shows the page drawn last.
    EXPECT_TRUE(doc.TexteBrut().startsWith(u"Page 2 / %1\n"_s.arg(pages)))
        << doc.TexteBrut().left(20).toStdString();
    // Going back to the first page shows that the values are set again at each drawing, and that a
    // field stays a field once it has been filled in.
    doc.DessinerPage(p, 0, QRectF(0, 0, 800, 1200));
    EXPECT_TRUE(doc.TexteBrut().startsWith(u"Page 1 / %1\n"_s.arg(pages)));
    // Filling in the fields must not move the page breaks, or the total just written would be
    // wrong.
    EXPECT_EQ(doc.NbPages(), pages);
}

// Simple lists: bullets and numbers read from the paragraphs' "\\pn" groups (their "\\pntext" left out),
// consecutive paragraphs of one style in one list, written back the same way.
TEST(LecteurRTF, ListesSimples)
{
    TDocumentRTF lu;
    // The second paragraph has no \pard, so it inherits the bullet from the first; the later \pard
    // ends the list. The \pntext groups hold the marker for readers without list support, and
    // reading them would double it in the text.
    lu.ChargerTexte(
        Rtf("\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}{\\pntext\\'b7\\tab}un\\par"
            "{\\pntext\\'b7\\tab}deux\\par\\pard{\\*\\pn\\pnlvlbody\\pnucrm}{\\pntext I.\\tab}trois\\par"
            "\\pard fin\\par"));
    EXPECT_EQ(lu.TexteBrut(), u"un\ndeux\ntrois\nfin"_s);
    // 0 means no list: the styles Qt defines for bullets and numbers are negative.
    const auto style = [](const QTextBlock &Bloc) {
        return Bloc.textList() ? Bloc.textList()->format().style() : 0;
    };
    const QTextBlock un = lu.Document().findBlockByNumber(0);
    EXPECT_EQ(style(un), QTextListFormat::ListDisc);
    // Comparing the pointers shows one shared list, not two lists of the same style, which would
    // each start numbering again at 1.
    EXPECT_EQ(lu.Document().findBlockByNumber(1).textList(), un.textList());
    EXPECT_EQ(style(lu.Document().findBlockByNumber(2)), QTextListFormat::ListUpperRoman);
    EXPECT_EQ(style(lu.Document().findBlockByNumber(3)), 0);
    const QByteArray ecrit = lu.TexteRTF();
    // Each bulleted paragraph is written with its own group, though the source gave one for both.
    EXPECT_EQ(ecrit.count("\\pnlvlblt"), 2) << ecrit.constData();
    EXPECT_EQ(ecrit.count("\\pnucrm"), 1);
    TDocumentRTF relu;
    relu.ChargerTexte(ecrit);
    EXPECT_EQ(relu.TexteBrut(), lu.TexteBrut());
    EXPECT_EQ(relu.TexteRTF(), ecrit);
    EXPECT_EQ(relu.Document().findBlockByNumber(1).textList(),
              relu.Document().findBlockByNumber(0).textList());
}

// Lists of the list table, as word processors write them: each paragraph names its override and
// level; a sub-item does not restart its parent's numbering, and an unknown override is no list.
TEST(LecteurRTF, ListesDeLaTableDesListes)
{
    TDocumentRTF lu;
    // A paragraph's \ls number leads to an override, whose \listid names the list; \ilvl then
    // picks the level, from 0. The formats used are 0 for decimal, 4 for lower-case letters and 23
    // for bullets. The fourth paragraph also has a \pn group asking for Roman numbers, and \ls9
    // has no override.
    lu.ChargerTexte(
        Rtf("{\\*\\listtable{\\list\\listtemplateid5{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
            "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}}{\\listname ;}"
            "\\listid11}{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid12}}"
            "{\\*\\listoverridetable{\\listoverride\\listid11\\listoverridecount0\\ls1}"
            "{\\listoverride\\listid12\\ls2}}"
            "\\pard\\ls1{\\listtext 1.\\tab}un\\par"
            "\\pard\\ls1\\ilvl1{\\listtext a)\\tab}sous\\par"
            "\\pard\\ls1{\\listtext 2.\\tab}deux\\par"
            "\\pard\\ls2{\\*\\pn\\pnlvlbody\\pnucrm}puce\\par"
            "\\pard\\ls9 inconnue\\par"));
    EXPECT_EQ(lu.TexteBrut(), u"un\nsous\ndeux\npuce\ninconnue"_s);
    const auto bloc = [&](int n) { return lu.Document().findBlockByNumber(n); };
    const auto style = [](const QTextBlock &Bloc) {
        return Bloc.textList() ? Bloc.textList()->format().style() : 0;
    };
    EXPECT_EQ(style(bloc(0)), QTextListFormat::ListDecimal);
    EXPECT_EQ(style(bloc(1)), QTextListFormat::ListLowerAlpha);
    // Levels count from 0 in RTF and indents from 1 in Qt, so \ilvl1 gives 2.
    EXPECT_EQ(bloc(1).textList()->format().indent(), 2);
    EXPECT_EQ(bloc(2).textList(), bloc(0).textList());
    // itemNumber counts from 0, so 1 is the second item: "deux" continues after "un" despite the
    // sub-item between them.
    EXPECT_EQ(bloc(2).textList()->itemNumber(bloc(2)), 1);
    // The list named by \ls2 wins over the paragraph's own \pn group, which would have given Roman
    // numbers.
    EXPECT_EQ(style(bloc(3)), QTextListFormat::ListDisc);
    EXPECT_EQ(style(bloc(4)), 0);
    // Written back in the simple form, the lists read the same.
    TDocumentRTF relu;
    relu.ChargerTexte(lu.TexteRTF());
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(style(relu.Document().findBlockByNumber(n)), style(bloc(n))) << n;
}

// A comment three pages long, drawn zone after zone: each page continues where the previous one stopped,
// and the last one answers 0.
TEST(CommentaireRTF, TroisPagesEnContinuation)
{
    const auto paragraphes = [](int n) {
        QByteArray corps;
        for (int i = 1; i <= n; ++i)
            corps += "\\pard\\fs24 Paragraphe " + QByteArray::number(i) + " du commentaire\\par\n";
        return Rtf(corps);
    };
    const QRect zone(20, 20, 400, 200);
    // Sizes go in as pixels and come out as twips. At 96 per inch a pixel is 15 twips, so the
    // margin is 13 × 15 = 195 and the width 6000 - 195 = 5805.
    const CommentaireRTF::TPageZone page = CommentaireRTF::MesurerPage(zone.width(), zone.height(), 1, 96);
    EXPECT_EQ(page.Marge, 13 * 15);
    EXPECT_EQ(page.Largeur, 400 * 15 - 13 * 15);
    // How many lines a zone holds, whatever the font: the first zone of a long text says it.
    TDocumentRTF doc;
    doc.ChargerTexte(paragraphes(100));
    QImage essai = Blanche(500, 300);
    QPainter pe(&essai);
    // DessinerZone returns the line at which the next zone starts. Started at 0 on a text too long
    // for the zone, it therefore gives the number of lines that fit.
    const int parZone = CommentaireRTF::DessinerZone(doc, pe, zone, page, 1, 0);
    pe.end();
    ASSERT_GE(parZone, 4);

    doc.ChargerTexte(paragraphes(2 * parZone + parZone / 2));
    QList<int> debuts{0};
    QList<QImage> images;
    int lgnDebut = 0;
    // The returned line is fed back in until it is 0. The limit of 10 images ends the loop should
    // a zone keep returning the same line.
    do {
        QImage image = Blanche(500, 300);
        QPainter p(&image);
        lgnDebut = CommentaireRTF::DessinerZone(doc, p, zone, page, 1, lgnDebut);
        p.end();
        images << image;
        if (lgnDebut > 0)
            debuts << lgnDebut;
    } while (lgnDebut > 0 && images.size() < 10);
    EXPECT_EQ(images.size(), 3);
    EXPECT_EQ(debuts, (QList<int>{0, parZone, 2 * parZone}));
    // Each page is drawn inside the zone's inner margin (12 plus the pen).
    for (const QImage &image : images) {
        // The zone starts at 20, so with 13 more pixels the text may begin at 33: rows and columns
        // 0 to 32 must be white. Below, the zone's last row is 219 and the white part starts at
        // 207.
        EXPECT_TRUE(Encre(image, zone.adjusted(13, 13, -13, -13)));
        EXPECT_FALSE(Encre(image, QRect(0, 0, 500, 33)));
        EXPECT_FALSE(Encre(image, QRect(0, zone.bottom() - 12, 500, 300 - zone.bottom() + 12)));
        EXPECT_FALSE(Encre(image, QRect(0, 0, 33, 300)));
    }

    // A text that ends within the zone answers 0 at once.
    doc.ChargerTexte(Rtf("\\pard court\\par"));
    QImage image = Blanche(500, 300);
    QPainter p(&image);
    EXPECT_EQ(CommentaireRTF::DessinerZone(doc, p, zone, page, 1, 0), 0);
    // Full page: 1 while pages remain after the one drawn, 0 on the last and beyond it.
    doc.ChargerTexte(paragraphes(2 * parZone + parZone / 2));
    EXPECT_EQ(CommentaireRTF::DessinerPageComplete(doc, p, zone, page, 1), 1);
    // Asked after a full-page drawing, so that the count is the one for pages of this zone's size.
    // Pages count from 1 in DessinerPageComplete, unlike in DessinerPage.
    const int pages = doc.NbPages();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(CommentaireRTF::DessinerPageComplete(doc, p, zone, page, pages - 1), 1);
    EXPECT_EQ(CommentaireRTF::DessinerPageComplete(doc, p, zone, page, pages), 0);
    EXPECT_EQ(CommentaireRTF::DessinerPageComplete(doc, p, zone, page, pages + 1), 0);
}

TEST(CommentaireRTF, FichierAbsentEtCodes)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/commentaires"_s;
    QDir().mkpath(dossier);
    TDocumentRTF doc;
    // A text is loaded first, so that the empty document found below shows that Charger cleared
    // it.
    doc.ChargerTexte(Fixture(u"lettre.rtf"_s));
    // For a missing file Charger answers false, empties the document and creates the file with a
    // blank text.
    EXPECT_FALSE(CommentaireRTF::Charger(doc, dossier, u"nouveau.cmt"_s));
    EXPECT_TRUE(doc.EstVide());
    QFile cree(dossier + u"/nouveau.cmt"_s);
    ASSERT_TRUE(cree.open(QIODevice::ReadOnly));
    // Compared byte for byte, as this blank text is what ends up on disk.
    EXPECT_EQ(
        cree.readAll(),
        QByteArray(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{\\f0\\froman\\fprq2"
            "\\fcharset0 Times New Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}"));
    // The file now exists, so the same call answers true, and its blank text reads as empty.
    EXPECT_TRUE(CommentaireRTF::Charger(doc, dossier, u"nouveau.cmt"_s));
    EXPECT_EQ(doc.TexteBrut(), QString());

    // After '#', the first letter is D or R, the second picks the display, and a third letter D
    // pads the value on the left to 12 characters: "R:Z:X" has 5, so 7 blanks come first. Without
    // a suffix the code is taken as D and A, and lower case is accepted. An unknown or missing
    // letter gives #VALEUR.
    struct Cas
    {
        QString Code;
        QString Attendu;
    } cas[] = {
        {u"sal_nom"_s, u"D:A:SAL_NOM"_s},
        {u"SALAIRE#DAD"_s, u" D:A:SALAIRE"_s},
        {u"SALAIRE#RM"_s, u"R:M:SALAIRE"_s},
        {u"DATE#rc"_s, u"R:C:DATE"_s},
        {u"X#RZD"_s, u"       R:Z:X"_s},
        {u"X#DX"_s, u"#VALEUR"_s},
        {u"X#QA"_s, u"#VALEUR"_s},
        {u"X#D"_s, u"#VALEUR"_s},
        {u"X#"_s, u"#VALEUR"_s},
        {u"PANNE"_s, u"#VALEUR"_s},
    };
    // Echoes the parsed parts back, so that each expected text shows how the code was split. The
    // exception for PANNE must become #VALEUR instead of stopping the whole replacement.
    const CommentaireRTF::TValeurCode valeur = [](const CommentaireRTF::TCodeCommentaire &c) {
        if (c.Code == u"PANNE"_s)
            throw Exception(u"le champ ne s'évalue pas"_s);
        return (c.Genre == CommentaireRTF::gcDonnee ? u"R:"_s : u"D:"_s) + c.Affichage + u":"_s + c.Code;
    };
    for (const Cas &c : cas)
        EXPECT_EQ(CommentaireRTF::EvaluerCode(c.Code, valeur), c.Attendu) << c.Code.toStdString();

    doc.ChargerTexte(Rtf("\\pard Total : [NET#DAD] [X#DQ] [[A]]\\par"));
    CommentaireRTF::RemplacerCodes(doc, [](const CommentaireRTF::TCodeCommentaire &c) {
        return c.Code == u"NET"_s ? u"1 234,56"_s : u"["_s + c.Code + u"]"_s;
    });
    // "1 234,56" has 8 characters, so 4 blanks are added to the one after the colon. In [[A]] the
    // first closing bracket ends the code and the second stays as text; the value loses its own
    // brackets.
    EXPECT_EQ(doc.TexteBrut(), u"Total :     1 234,56 #VALEUR A]"_s);
}

// A document LibreOffice writes (scripts/install-deps installs it): read, its text and table found.
TEST(LecteurRTF, ExportLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    // A missing LibreOffice fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is missing: scripts/install-deps installs it";
    const QString dossier = TestSupport::ProcessFolder() + u"/libreoffice"_s;
    QDir().mkpath(dossier);
    QFile html(dossier + u"/lettre.html"_s);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write(
        "<html><body><p><b>Objet</b> : fin de contrat</p><p>Montant d&eacute;j&agrave; vers&eacute; : "
        "<i>[MONTANT]</i></p><table border=1><tr><td>A1</td><td>B1</td></tr><tr><td>A2</td><td>B2</td></tr>"
        "</table><p>Fin</p></body></html>");
    // Closing writes the buffered text to disk before the other process opens the file.
    html.close();
    // Opened as a text document: as a web page it would have no RTF export.
    QProcess lo;
    // A profile of its own inside the test folder keeps the conversion apart from the user's
    // settings and from a LibreOffice already running.
    lo.start(soffice, {u"--headless"_s, u"-env:UserInstallation=file://"_s + dossier + u"/profil"_s,
                       u"--infilter=HTML (StarWriter)"_s, u"--convert-to"_s, u"rtf"_s, u"--outdir"_s, dossier,
                       html.fileName()});
    // Up to two minutes, as the first start also has to create the profile. If the conversion
    // produced nothing, Charger below throws because the file is missing.
    ASSERT_TRUE(lo.waitForFinished(120000));
    TDocumentRTF doc;
    doc.Charger(dossier + u"/lettre.rtf"_s);
    const QString texte = doc.TexteBrut();
    EXPECT_TRUE(texte.contains(u"Objet : fin de contrat"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"déjà versé"_s));
    EXPECT_TRUE(texte.contains(u"A1"_s));
    EXPECT_TRUE(texte.contains(u"B2"_s));
    EXPECT_EQ(FormatDe(doc.Document(), u"Objet"_s).fontWeight(), QFont::Bold);
    // The code must be found as one even though it is in italics and whatever runs LibreOffice
    // split it into.
    EXPECT_EQ(doc.RemplacerCodes([](const QString &, int) { return u"12,00"_s; }), 1);
}

} // namespace
