/*
 * Turns recorded reports, or a PDF that Qt already wrote, into the finished PDF file on disk.
 * Exporter drops the reports without pages and has Qt draw the others into one memory buffer;
 * FinaliserFichier reads an existing file instead. Both then go through Finaliser, which either
 * appends a small update carrying the document information or has libqpdf rewrite the whole file
 * with bookmarks, backgrounds, opening modes and encryption. Settings come from one process-wide
 * copy, filled on first use and replaceable; failures detected here are reported as EExportPDF.
 */
#include "platform/report/ExportPDF.h"

#include "base/PrivateTemp.h"
#include "base/QELParametre.h"
#include "base/QELRegistre.h"
#include "platform/report/Rapport.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Holder of the settings shared by the process. It stays empty until Parametres,
// InitialiserParametres or DefinirParametres fills it, which lets Parametres tell "not read yet"
// from settings that were read.
std::optional<TParametresPDF> &ParametresProcessus()
{
    static std::optional<TParametresPDF> parametres;
    return parametres;
}

// Builds the settings afresh from the program's options and the registry. Encryption and stream
// compression are on unless their option, ending in "-", is present.
TParametresPDF LireParametres()
{
    TParametresPDF parametres;
    parametres.CrypterFichier = !QELParametre::Existe(u"/CRYPTER-"_s);
    parametres.CompresserFlux = !QELParametre::Existe(u"/COMPRESSPDF-"_s);
    parametres.MotDePasseProprietaire = QELRegistre::Lire(
        HKEY_LOCAL_MACHINE, u"Software\\VIMEL-TURSK\\Global"_s, u"MotDePasseProprietairePDF"_s);
    // Without the installation's own, a password drawn for this run: the permissions still hold,
    // and no text known in advance lifts them. Nobody needs it to read the files; the signing client
    // is handed the same one for the files of this run.
    if (parametres.MotDePasseProprietaire.isEmpty()) {
        // Four 32-bit draws from the system generator make 16 bytes, written as 32 hexadecimal
        // digits: plain ASCII, so the conversion to Latin-1 in Octets loses nothing.
        quint32 tirage[4];
        QRandomGenerator::system()->fillRange(tirage);
        parametres.MotDePasseProprietaire =
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(tirage), sizeof tirage).toHex());
    }
    return parametres;
}

// The report's paper sizes are in tenths of a millimetre, hence the division: 2100 by 2970 gives a
// page of 210 by 297 mm.
QPageLayout MiseEnPage(const TRapport &Rapport)
{
    // The orientation stays Portrait even for a wide page, because the width and height already
    // are those of the sheet as printed; Landscape would swap them. ExactMatch keeps Qt from
    // replacing the size with a standard one close to it. The margins are zero, so drawing starts
    // from the corner of the paper.
    return QPageLayout(QPageSize(QSizeF(Rapport.LargeurPapier() / 10.0, Rapport.HauteurPapier() / 10.0),
                                 QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

// Qt's writer draws the pages into memory: libqpdf or the appended update read them from there, with
// no temporary file written, flushed and read back piece by piece.
QByteArray EcrirePages(const QList<const TRapport *> &Rapports, const QString &Fichier,
                       const TParametresPDF &Parametres)
{
    QBuffer tampon;
    if (!tampon.open(QIODevice::WriteOnly))
        throw EExportPDF(u"Impossible d'écrire le fichier PDF %1"_s.arg(Fichier));
    // Title, resolution, PDF version and first page layout are all set before the painter begins,
    // since beginning it opens the document and its first page. The title and first layout come
    // from the first report, so the list must not be empty.
    QPdfWriter writer(&tampon);
    writer.setCreator(Parametres.Producteur);
    writer.setResolution(1200);
    if (Parametres.PDFA)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setTitle(Rapports.first()->Titre());
    writer.setPageLayout(MiseEnPage(*Rapports.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EExportPDF(u"Impossible d'écrire le fichier PDF %1"_s.arg(Fichier));
    bool premiere = true;
    for (const TRapport *rapport : Rapports) {
        for (int i = 0; i < rapport->NbPages(); ++i) {
            // painter.begin has already opened page one, so newPage is called from the second page
            // on; calling it for the first too would leave a blank sheet in front. The layout is
            // set before newPage because it applies to the page opened next, which lets portrait
            // and landscape reports share one file.
            if (!premiere) {
                writer.setPageLayout(MiseEnPage(*rapport));
                writer.newPage();
            }
            premiere = false;
            rapport->DessinerPage(painter, i);
        }
    }
    // Ending the painter makes Qt write the cross-reference table and the trailer. The buffer is a
    // complete PDF only after this, so it must come before the data is taken.
    painter.end();
    return tampon.data();
}

std::string Octets(const QString &Texte)
{
    // Passwords of the older encryption levels are PDF Doc Encoding; Latin-1 covers what users type.
    return Texte.toLatin1().toStdString();
}

// A PDF date in universal time, so that no offset has to be written: 15:07:09 at UTC+1 ends in
// 140709Z. The quotes in the mask keep D: and Z as literal text.
std::string DatePDF(const QDateTime &Moment)
{
    return Moment.toUTC().toString(u"'D:'yyyyMMddHHmmss'Z'"_s).toStdString();
}

// libqpdf rewrites the file with the document information and the encryption, into memory.
void AjouterSignets(QPDF &Pdf, const QList<TSignetPDF> &Signets)
{
    // Without bookmarks the catalogue is left as it was, with neither an outline nor a page mode
    // added.
    if (Signets.isEmpty())
        return;
    const std::vector<QPDFObjectHandle> pages = Pdf.getAllPages();
    QPDFObjectHandle racine = Pdf.getRoot();
    QPDFObjectHandle plan = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    plan.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    QPDFObjectHandle noms = QPDFObjectHandle::newArray();
    // Uninitialised until a first bookmark is kept; the loop uses that to tell the entry that
    // becomes /First from those chained to a predecessor.
    QPDFObjectHandle precedent;
    int nombre = 0;
    for (const TSignetPDF &signet : Signets) {
        // A bookmark on a page the document lacks is skipped, page numbers counting from 0. The
        // chain and the count then cover the kept entries alone.
        if (signet.Page < 0 || signet.Page >= static_cast<int>(pages.size()))
            continue;
        QPDFObjectHandle page = pages[static_cast<std::size_t>(signet.Page)];
        const QPDFObjectHandle::Rectangle boite = page.getKey("/MediaBox").getArrayAsRectangle();
        QPDFObjectHandle destination = QPDFObjectHandle::newArray();
        destination.appendItem(page);
        destination.appendItem(QPDFObjectHandle::newName("/XYZ"));
        // Signet positions are measured from the page's top-left corner, PDF ones from the
        // bottom-left, so Y is subtracted from the top edge: on a page whose box goes from 0 to
        // 842, Y = 100 gives 742. The null that ends the destination leaves the reader's zoom
        // unchanged.
        destination.appendItem(QPDFObjectHandle::newReal(boite.llx + signet.X, 2));
        destination.appendItem(QPDFObjectHandle::newReal(boite.ury - signet.Y, 2));
        destination.appendItem(QPDFObjectHandle::newNull());
        // The same destination is also filed under the bookmark's name, as a name and destination
        // pair, so that it can be reached by name as well as from the outline.
        noms.appendItem(QPDFObjectHandle::newUnicodeString(signet.Nom.toStdString()));
        noms.appendItem(destination);
        QPDFObjectHandle entree = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        entree.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(signet.Nom.toStdString()));
        entree.replaceKey("/Parent", plan);
        entree.replaceKey("/Dest", destination);
        if (precedent.isInitialized()) {
            entree.replaceKey("/Prev", precedent);
            // The handle refers to the indirect object itself, so the previous entry can still be
            // completed here although it is already linked into the outline.
            precedent.replaceKey("/Next", entree);
        } else {
            plan.replaceKey("/First", entree);
        }
        precedent = entree;
        ++nombre;
    }
    // With every bookmark skipped, nothing is attached to the catalogue: an outline without /First
    // and /Last is never published.
    if (nombre == 0)
        return;
    plan.replaceKey("/Last", precedent);
    // A positive count shows the entries unfolded; they are all at the top level, so it is simply
    // their number.
    plan.replaceKey("/Count", QPDFObjectHandle::newInteger(nombre));
    racine.replaceKey("/Outlines", plan);
    racine.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    QPDFObjectHandle dests = QPDFObjectHandle::newDictionary();
    dests.replaceKey("/Names", noms);
    QPDFObjectHandle arbre = QPDFObjectHandle::newDictionary();
    arbre.replaceKey("/Dests", Pdf.makeIndirectObject(dests));
    racine.replaceKey("/Names", arbre);
}

// The catalogue's page mode, page layout and opening view.
void AppliquerModes(QPDF &Pdf, TModesPDF Modes)
{
    if (Modes.toInt() == 0)
        return;
    QPDFObjectHandle racine = Pdf.getRoot();
    // Picks the name of the first mode in the list that is set, or null when none is. The order of
    // each list is therefore a priority: with both mpdfSignets and mpdfPleinEcran set, the page
    // mode is /UseOutlines.
    const auto premier =
        [Modes](std::initializer_list<std::pair<TModePDF, const char *>> Choix) -> const char * {
        for (const auto &[mode, nom] : Choix)
            if (Modes.testFlag(mode))
                return nom;
        return nullptr;
    };
    // Replaces the /UseOutlines that AjouterSignets may have set, which is why Reecrire calls this
    // function after it. When none of the three modes is set, the earlier value stays.
    if (const char *mode = premier(
            {{mpdfSignets, "/UseOutlines"}, {mpdfVignettes, "/UseThumbs"}, {mpdfPleinEcran, "/FullScreen"}}))
        racine.replaceKey("/PageMode", QPDFObjectHandle::newName(mode));
    if (const char *disposition = premier({{mpdfUnePage, "/SinglePage"},
                                           {mpdfUneColonne, "/OneColumn"},
                                           {mpdfDeuxColonnes, "/TwoColumnLeft"}}))
        racine.replaceKey("/PageLayout", QPDFObjectHandle::newName(disposition));
    const std::vector<QPDFObjectHandle> pages = Pdf.getAllPages();
    if (const char *vue = premier({{mpdfAjusterLargeur, "/FitH"}, {mpdfAjusterPage, "/Fit"}});
        vue && !pages.empty()) {
        QPDFObjectHandle destination = QPDFObjectHandle::newArray();
        destination.appendItem(pages.front());
        destination.appendItem(QPDFObjectHandle::newName(vue));
        // /FitH takes the height to show at the top of the window, null leaving it unchanged; /Fit
        // takes no argument.
        if (std::string_view(vue) == "/FitH")
            destination.appendItem(QPDFObjectHandle::newNull());
        racine.replaceKey("/OpenAction", destination);
    }
}

// Each source page becomes a form XObject drawn first on its page, under what the page draws. The
// sources stay open until the file is written: their streams are copied then.
void PoserFonds(QPDF &Pdf, const QList<TFondPagePDF> &Fonds,
                std::map<QString, std::unique_ptr<QPDF>> &sources)
{
    if (Fonds.isEmpty())
        return;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Pdf).getAllPages();
    // Numbers the forms over the whole document rather than per page, so several backgrounds on
    // one page get distinct resource names: /QelFond0, /QelFond1 and so on.
    int numero = 0;
    for (const TFondPagePDF &fond : Fonds) {
        if (fond.Page < 0 || fond.Page >= static_cast<int>(pages.size()))
            continue;
        // One open document per source file, however many of its pages are used. The reference is
        // to the map's own slot, so filling it here serves the following backgrounds too.
        std::unique_ptr<QPDF> &source = sources[fond.Fichier];
        if (!source) {
            source = std::make_unique<QPDF>();
            source->processFile(QFile::encodeName(fond.Fichier).constData());
        }
        std::vector<QPDFPageObjectHelper> pagesSource = QPDFPageDocumentHelper(*source).getAllPages();
        // A missing source page stops the export, whereas a missing target page above is merely
        // skipped. The message counts from 1, PageSource from 0.
        if (fond.PageSource < 0 || fond.PageSource >= static_cast<int>(pagesSource.size()))
            throw EExportPDF(u"Page %1 absente de %2"_s.arg(fond.PageSource + 1).arg(fond.Fichier));
        QPDFObjectHandle forme = Pdf.copyForeignObject(
            pagesSource[static_cast<std::size_t>(fond.PageSource)].getFormXObjectForPage());
        QPDFPageObjectHelper &page = pages[static_cast<std::size_t>(fond.Page)];
        const QPDFObjectHandle::Rectangle boite = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
        // The rectangle as left, bottom, right and top, with Y turned over as for the bookmarks:
        // with a top edge at 842, Y = 100 and Hauteur = 50 give a bottom of 692 and a top of 742.
        const QPDFObjectHandle::Rectangle zone(boite.llx + fond.X, boite.ury - fond.Y - fond.Hauteur,
                                               boite.llx + fond.X + fond.Largeur, boite.ury - fond.Y);
        const std::string nom = "/QelFond" + std::to_string(numero++);
        // Asks for a copy when the resources are shared or inherited, so that the form is not
        // added to the resources of other pages through the same dictionary.
        QPDFObjectHandle ressources = page.getAttribute("/Resources", true);
        if (!ressources.hasKey("/XObject"))
            ressources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        ressources.getKey("/XObject").replaceKey(nom, forme);
        // Gives the drawing operators that scale the form to fit the zone, shrinking or enlarging
        // it as needed while keeping its proportions.
        const std::string contenu = page.placeFormXObject(forme, nom, zone, true, true, true);
        // The final true puts this stream ahead of the page's existing content, which is then
        // painted over it. With several backgrounds on one page, each goes ahead of the previous
        // one, so the last in the list lies at the very bottom.
        page.addPageContents(QPDFObjectHandle::newStream(&Pdf, "q\n" + contenu + "\nQ\n"), true);
    }
}

// Builds the finished file in memory through libqpdf. PdfQt must stay alive and unchanged until
// this returns, because it is parsed without being copied.
QByteArray Reecrire(const QByteArray &PdfQt, const TParametresPDF &Parametres,
                    const QList<TSignetPDF> &Signets, const QList<TFondPagePDF> &Fonds, TModesPDF Modes)
{
    // Declared before pdf so that it is destroyed after it: the copied forms still draw their data
    // from these documents when the writer runs.
    std::map<QString, std::unique_ptr<QPDF>> sources;
    QPDF pdf;
    // Read in place: PdfQt outlives the writing below.
    pdf.processMemoryFile("Qt", PdfQt.constData(), size_t(PdfQt.size()));
    AjouterSignets(pdf, Signets);
    PoserFonds(pdf, Fonds, sources);
    AppliquerModes(pdf, Modes);
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // The information dictionary is created when the file has none, as an indirect object, which
    // the trailer requires. An existing one is completed, so its other entries, such as the title,
    // remain.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    const std::string maintenant = DatePDF(QDateTime::currentDateTime());
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(Parametres.Producteur.toStdString()));
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(maintenant));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(maintenant));

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(false);
    // Turning compression off is not enough for streams that are already compressed: the decode
    // level has the general filters such as Flate undone on writing. Image formats such as JPEG
    // are left encoded.
    if (!Parametres.CompresserFlux) {
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_generalized);
    }
    if (Parametres.CrypterFichier) {
        const std::string utilisateur = Octets(Parametres.MotDePasseUtilisateur);
        const std::string proprietaire = Octets(Parametres.MotDePasseProprietaire);
        // The 40-bit level has four permissions: printing, changing, copying and annotating.
        // Changing is always refused.
        if (Parametres.Securite == wpp40bit) {
            writer.setR2EncryptionParametersInsecure(
                utilisateur.c_str(), proprietaire.c_str(), Parametres.AutoriserImpression, false,
                Parametres.AutoriserCopie, Parametres.AutoriserFormulaires);
        } else {
            // In order: accessibility, copying, page assembly, annotations, form filling, other
            // changes, printing, then encrypted metadata and AES. Accessibility is always granted,
            // assembly and other changes always refused; AutoriserFormulaires governs both
            // annotations and form filling.
            writer.setR4EncryptionParametersInsecure(
                utilisateur.c_str(), proprietaire.c_str(), true, Parametres.AutoriserCopie, false,
                Parametres.AutoriserFormulaires, Parametres.AutoriserFormulaires, false,
                Parametres.AutoriserImpression ? qpdf_r3p_full : qpdf_r3p_none, true, true);
        }
    }
    writer.write();
    // The buffer exists only once write has finished. It is released when this function ends, so
    // the result is a deep copy of its bytes.
    std::shared_ptr<Buffer> tampon(writer.getBufferSharedPointer());
    return QByteArray(reinterpret_cast<const char *>(tampon->getBuffer()),
                      static_cast<qsizetype>(tampon->getSize()));
}

// A text string of the document information: UTF-16 with its byte order mark, in hexadecimal.
QByteArray ChainePDF(const QString &Texte)
{
    QByteArray octets("<FEFF");
    // Adding 0x10000 forces five hexadecimal digits, of which the first is dropped, leaving
    // exactly four with their leading zeros: é is 0xE9, becomes 100E9 and gives 00E9. A character
    // outside the basic plane comes through as its two surrogates.
    for (const QChar c : Texte)
        octets += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    return octets + '>';
}

// A file drawn by Qt's writer that needs neither encryption nor a rewritten structure only gains its
// document information: written as an update appended to the file (a new information dictionary,
// its cross-reference entry and a trailer pointing back to Qt's), so that nothing is parsed, inflated
// or compressed again. Empty when the file is not laid out as Qt writes it: libqpdf then does it.
QByteArray AjouterInformations(const QByteArray &Pdf, const TParametresPDF &Parametres)
{
    static const QRegularExpression fin(
        uR"(trailer\s*<<\s*/Size (\d+)\s*/Info (\d+) 0 R\s*/Root (\d+) 0 R\s*>>\s*startxref\s*(\d+)\s*%%EOF\s*$)"_s);
    // The trailer is looked for in the last 512 bytes only, which spares converting and searching
    // a large file.
    const qsizetype debutQueue = qMax<qsizetype>(0, Pdf.size() - 512);
    const QRegularExpressionMatch queue = fin.match(QString::fromLatin1(Pdf.mid(debutQueue)));
    if (!queue.hasMatch())
        return {};
    // /Size is one more than the highest object number in use, so it is also the first free
    // number, taken below for the new dictionary.
    const int taille = queue.captured(1).toInt();
    const QByteArray info = queue.captured(2).toLatin1();
    const QByteArray racine = queue.captured(3).toLatin1();
    const QByteArray xref = queue.captured(4).toLatin1();
    // The title and creator Qt wrote are kept: its strings escape every parenthesis.
    const qsizetype debutInfo = Pdf.lastIndexOf("\n" + info + " 0 obj");
    const qsizetype finInfo = debutInfo < 0 ? -1 : Pdf.indexOf("endobj", debutInfo);
    if (finInfo < 0)
        return {};
    // Latin-1 maps each byte to one character and back, so the strings Qt wrote, UTF-16 bytes
    // included, come out of the search unchanged.
    const QString dictionnaire = QString::fromLatin1(Pdf.mid(debutInfo, finInfo - debutInfo));
    QByteArray entrees;
    for (const QString &cle : {u"Title"_s, u"Creator"_s}) {
        const QRegularExpressionMatch valeur =
            QRegularExpression(u"/"_s + cle + uR"(\s*(\((?:\\.|[^\\()])*\)))"_s).match(dictionnaire);
        if (valeur.hasMatch())
            entrees += '/' + cle.toLatin1() + ' ' + valeur.captured(1).toLatin1() + '\n';
    }
    const QByteArray maintenant(DatePDF(QDateTime::currentDateTime()).c_str());
    QByteArray resultat = Pdf;
    if (!resultat.endsWith('\n'))
        resultat += '\n';
    // Byte offset of the new object, taken after the optional line break and just before its
    // number is written; the cross-reference entry must point exactly there.
    const qsizetype position = resultat.size();
    const QByteArray numero = QByteArray::number(taille);
    resultat += numero + " 0 obj\n<<\n" + entrees + "/Producer " + ChainePDF(Parametres.Producteur) +
                "\n/CreationDate (" + maintenant + ")\n/ModDate (" + maintenant + ")\n>>\nendobj\n";
    const qsizetype positionXref = resultat.size();
    // The section describes a single object. Its entry must be 20 bytes long, hence the offset
    // padded to ten digits and the blank before the line break: offset 51234 is written
    // 0000051234. With an old /Size of 42, the object is number 42 and the new /Size 43. /Prev
    // leads to Qt's own table for all the other objects.
    resultat += "xref\n" + numero + " 1\n" + QByteArray::number(position).rightJustified(10, '0') +
                " 00000 n \ntrailer\n<<\n/Size " + QByteArray::number(taille + 1) + "\n/Info " + numero +
                " 0 R\n/Root " + racine + " 0 R\n/Prev " + xref + "\n>>\nstartxref\n" +
                QByteArray::number(positionXref) + "\n%%EOF\n";
    return resultat;
}

// Qt's file PdfQt finished into Fichier (see FinaliserFichier).
void Finaliser(const QByteArray &PdfQt, const QString &Fichier, const TParametresPDF &Parametres,
               const QList<TSignetPDF> &Signets, const QList<TFondPagePDF> &Fonds, TModesPDF Modes)
{
    // Still empty after the short route means either that it was not allowed or that it did not
    // recognise the file; both cases lead to Reecrire.
    QByteArray contenu;
    // libqpdf rewrites the file only for what Qt's writer cannot give: encryption, uncompressed
    // streams, PDF/A's information, bookmarks, laid-under pages and opening modes.
    if (!Parametres.CrypterFichier && Parametres.CompresserFlux && !Parametres.PDFA && Signets.isEmpty() &&
        Fonds.isEmpty() && Modes.toInt() == 0)
        contenu = AjouterInformations(PdfQt, Parametres);
    try {
        if (contenu.isEmpty())
            contenu = Reecrire(PdfQt, Parametres, Signets, Fonds, Modes);
    } catch (const std::exception &e) {
        throw EExportPDF(
            u"Erreur lors de l'écriture du PDF %1 : %2"_s.arg(Fichier, QString::fromLocal8Bit(e.what())));
    }
    // Payslips, contracts and reports hold personal data: private to the user wherever saved.
    QString erreur;
    // The target is written only once the whole content is ready in memory, so a failure while
    // building it leaves an existing file untouched.
    if (!PrivateTemp::WritePrivateFile(Fichier, contenu, &erreur))
        throw EExportPDF(u"Impossible d'écrire le fichier %1 : %2"_s.arg(Fichier, erreur));
}

} // namespace

namespace ExportPDF {

// Reads the settings on the first call and returns the same object afterwards. The reference is to
// the shared copy, so a caller holding it sees later changes made through the two functions below.
const TParametresPDF &Parametres()
{
    if (!ParametresProcessus())
        ParametresProcessus() = LireParametres();
    return *ParametresProcessus();
}

void InitialiserParametres()
{
    // Reads again even when settings exist, discarding those given to DefinirParametres. With no
    // owner password installed, a new one is drawn, different from that of files already written.
    ParametresProcessus() = LireParametres();
}

void DefinirParametres(const TParametresPDF &Valeur)
{
    ParametresProcessus() = Valeur;
}

TParametresPDF ParametresExport(const QString &MotDePasse)
{
    // Works on a copy, so one document's password never reaches the shared settings.
    TParametresPDF parametres = Parametres();
    parametres.MotDePasseUtilisateur = MotDePasse.trimmed();
    // A password only has effect in an encrypted file, so it overrides the option that turns
    // encryption off. PDF/A is given up because that standard forbids encryption.
    if (!MotDePasse.isEmpty()) {
        parametres.CrypterFichier = true;
        parametres.PDFA = false;
        parametres.Securite = wpp128bit;
    }
    return parametres;
}

void Exporter(const QList<const TRapport *> &Rapports, const QString &Fichier,
              const TParametresPDF &Parametres)
{
    // Stays true for an empty list too, so that case is refused before EcrirePages asks for a
    // first report.
    bool vide = true;
    for (const TRapport *rapport : Rapports)
        vide = vide && rapport->NbPages() == 0;
    if (vide)
        throw EExportPDF(u"Aucune page à exporter dans %1"_s.arg(Fichier));

    QList<const TRapport *> rapports;
    // Reports without pages are left out so that the title and the first page's layout come from a
    // report that really prints.
    for (const TRapport *rapport : Rapports)
        if (rapport->NbPages() > 0)
            rapports.append(rapport);
    Finaliser(EcrirePages(rapports, Fichier, Parametres), Fichier, Parametres, {}, {}, {});
    // The reports' hooks run after the file has been written: an export that throws calls none of
    // them, and neither does a report without pages.
    for (const TRapport *rapport : rapports)
        if (rapport->ApresImpression)
            rapport->ApresImpression();
}

void FinaliserFichier(const QString &FichierQt, const QString &Fichier, const TParametresPDF &Parametres,
                      const QList<TSignetPDF> &Signets, const QList<TFondPagePDF> &Fonds, TModesPDF Modes)
{
    // For a PDF drawn elsewhere by Qt's writer: the whole file is read into memory, then takes the
    // same path as an exported report, with the bookmarks, backgrounds and modes that Exporter
    // leaves empty.
    QFile qt(FichierQt);
    if (!qt.open(QIODevice::ReadOnly))
        throw EExportPDF(u"Impossible de lire le PDF %1 : %2"_s.arg(FichierQt, qt.errorString()));
    Finaliser(qt.readAll(), Fichier, Parametres, Signets, Fonds, Modes);
}

} // namespace ExportPDF
