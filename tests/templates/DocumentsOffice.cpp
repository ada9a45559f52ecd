/*
 * Builds a minimal .docx and a minimal .xlsx from string literals, without any Office library.
 * Each public function composes its XML parts in memory and passes them to Zipper, which writes
 * them to a temporary folder and adds them to the archive under the same relative names. A part's
 * name, its content type and the relationship leading to it are written separately and must agree.
 * Text goes into the XML unescaped, so it must not contain "<" or "&".
 */
#include "tests/templates/DocumentsOffice.h"

#include "base/EncryptedZipFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace DocumentsOffice {

namespace {

using TParties = std::vector<std::pair<QString, QByteArray>>;

// It has to come first in a part, since XML allows nothing before its declaration.
const QByteArray kEntete = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                           "\n";

QByteArray Relations(const QByteArray &Liens)
{
    return kEntete +
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" + Liens +
           "</Relationships>";
}

// Type is only the last segment of the relationship's URI. Cible is relative to the folder of the
// part owning the relations: "worksheets/sheet1.xml" listed for xl/workbook.xml means
// xl/worksheets/sheet1.xml.
QByteArray Lien(const char *Id, const char *Type, const char *Cible)
{
    return QByteArray(R"(<Relationship Id=")") + Id +
           R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" + Type +
           R"(" Target=")" + Cible + R"("/>)";
}

// The two defaults go by extension; a part needing a more precise type than application/xml gets
// an Override through Parties.
QByteArray Types(const QByteArray &Parties)
{
    return kEntete + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)" +
           R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)" +
           R"(<Default Extension="xml" ContentType="application/xml"/>)" + Parties + "</Types>";
}

// Nom is absolute inside the package, with its leading slash, unlike the names given to Zipper.
// The suffix "+xml" is added here, so Type stops before it.
QByteArray Partie(const char *Nom, const char *Type)
{
    return QByteArray(R"(<Override PartName=")") + Nom +
           R"(" ContentType="application/vnd.openxmlformats-officedocument.)" + Type + R"(+xml"/>)";
}

// The parts zipped into Fichier, through a folder of their own.
bool Zipper(const QString &Fichier, const TParties &Parties)
{
    // Declared outside the try block, so the folder outlives the archive object and is removed on
    // every return.
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return false;
    try {
        TEncryptedZipFile zip;
        zip.Open(Fichier, zmWrite);
        for (const auto &[nom, contenu] : Parties) {
            const QString chemin = dossier.filePath(nom);
            // Creates nested folders such as xl/_rels. A failure shows up at the open that
            // follows.
            QDir().mkpath(QFileInfo(chemin).path());
            QFile f(chemin);
            // A short write counts as a failure too, so a truncated part is never zipped.
            if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size())
                return false;
            // Flushes QFile's buffer, so that the file on disk is complete before it is added.
            f.close();
            zip.Add(chemin, nom);
        }
        zip.Close();
    } catch (const EZipException &) {
        return false;
    }
    return true;
}

// Inches in twentieths of a point, Word's unit for page sizes and margins.
QByteArray Twips(double Pouces)
{
    // 72 points of 20 units make 1440 to the inch: 0.75 gives 1080 and 1.5 gives 2160.
    return QByteArray::number(qRound(Pouces * 1440));
}

} // namespace

bool EcrireLettreWord(const QString &Fichier)
{
    // The page is 11906 twips wide; less margins of 1440 and 720, the shaded paragraph spans 9746.
    const QByteArray document =
        kEntete +
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
        R"(<w:p><w:pPr><w:shd w:val="clear" w:color="auto" w:fill="000000"/></w:pPr><w:r><w:t>)" +
        QString::fromUtf16(TexteLettre).toUtf8() + "</w:t></w:r></w:p>" +
        R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top=")" + Twips(PouceHaut) +
        R"(" w:right=")" + Twips(PouceDroite) + R"(" w:bottom=")" + Twips(PouceBas) + R"(" w:left=")" +
        Twips(PouceGauche) + R"(" w:header="0" w:footer="0" w:gutter="0"/></w:sectPr></w:body></w:document>)";
    return Zipper(
        Fichier,
        {{u"[Content_Types].xml"_s, Types(Partie("/word/document.xml", "wordprocessingml.document.main"))},
         {u"_rels/.rels"_s, Relations(Lien("rId1", "officeDocument", "word/document.xml"))},
         {u"word/document.xml"_s, document}});
}

bool EcrireClasseurExcel(const QString &Fichier, bool AvecTotal)
{
    const QByteArray espace = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray classeur =
        kEntete + "<workbook " + espace +
        R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
        R"(<sheet name="Budget" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    // The second cell format fills its cell black.
    const QByteArray styles =
        kEntete + "<styleSheet " + espace +
        R"(><fonts count="1"><font><sz val="10"/><name val="Liberation Sans"/></font></fonts>)" +
        R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)" +
        R"(<fill><patternFill patternType="solid"><fgColor rgb="FF000000"/></patternFill></fill></fills>)" +
        R"(<borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>)" +
        R"(<cellXfs count="2"><xf/><xf fillId="2" applyFill="1"/></cellXfs></styleSheet>)";
    // Inline strings keep the text in the cell itself, so the package needs no shared strings
    // part.
    const auto texte = [](const char *Cellule, const QByteArray &Texte) {
        return QByteArray(R"(<c r=")") + Cellule + R"(" t="inlineStr"><is><t>)" + Texte + "</t></is></c>";
    };
    // Without the total, row 3 is left out and the numbering jumps from 2 to 4. Indexes count from
    // 0: s="1" on C4 takes the second cell format, whose fillId 2 is the third fill, the black
    // one.
    const QByteArray feuille =
        kEntete + "<worksheet " + espace + "><sheetData>" + R"(<row r="1">)" + texte("A1", "Poste") +
        texte("B1", "Montant") + R"(</row><row r="2">)" +
        texte("A2", QString::fromUtf16(TexteClasseur).toUtf8()) + R"(<c r="B2"><v>1200</v></c></row>)" +
        (AvecTotal ? QByteArray(R"(<row r="3">)") + texte("A3", "Annuel") + R"(<c r="B3"><f>B2*12</f><v>)" +
                         QByteArray::number(TotalClasseurPerime) + "</v></c></row>"
                   : QByteArray()) +
        R"(<row r="4"><c r="C4" s="1"/></row></sheetData></worksheet>)";
    const QByteArray application =
        kEntete +
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)" +
        "<Application>Microsoft Excel</Application><AppVersion>16.0300</AppVersion></Properties>";
    TParties parties{
        {u"[Content_Types].xml"_s,
         Types(Partie("/xl/workbook.xml", "spreadsheetml.sheet.main") +
               Partie("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet") +
               Partie("/xl/styles.xml", "spreadsheetml.styles") +
               (AvecTotal ? Partie("/docProps/app.xml", "extended-properties") : QByteArray()))},
        {u"_rels/.rels"_s,
         Relations(Lien("rId1", "officeDocument", "xl/workbook.xml") +
                   (AvecTotal ? Lien("rId2", "extended-properties", "docProps/app.xml") : QByteArray()))},
        {u"xl/workbook.xml"_s, classeur},
        {u"xl/_rels/workbook.xml.rels"_s, Relations(Lien("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                    Lien("rId2", "styles", "styles.xml"))},
        {u"xl/styles.xml"_s, styles},
        {u"xl/worksheets/sheet1.xml"_s, feuille}};
    // Must follow the same condition as the content type and the relationship above, or the
    // package would declare a part it lacks.
    if (AvecTotal)
        parties.emplace_back(u"docProps/app.xml"_s, application);
    return Zipper(Fichier, parties);
}

} // namespace DocumentsOffice
