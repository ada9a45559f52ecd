/*
 * Wraps a QTextDocument laid out in twips, from the reading of RTF text to its drawing on the
 * caller's painter. Loading drops the layout and raises FSansMiseEnPage; Preparer puts device,
 * layout and page back when measures are first needed, so whatever measures here goes through it
 * first. FPage holds the text area, while FMiseEnPage holds the paper of the loaded text or of the
 * caller, which reaches FPage only through MettreEnPageSelonPapier. Drawing by page and drawing by
 * lines both end in Dessiner, which maps a rectangle in twips onto the painter.
 */
#include "platform/richtext/DocumentRTF.h"

#include "platform/richtext/EcrivainRTF.h"
#include "platform/richtext/LecteurRTF.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>

using namespace Qt::StringLiterals;

// The 1 x 1 image is never painted on: it only gives the layout its resolution.
TDocumentRTF::TDocumentRTF()
    : FDocument(std::make_unique<QTextDocument>())
    , FPeripherique(1, 1, QImage::Format_ARGB32)
{
    // Qt keeps an image's resolution in dots per metre: 1440 / 0.0254 gives 56693 once rounded,
    // which reads back as 1440 per inch.
    const int pointsParMetre = static_cast<int>(std::lround(kDpi / 0.0254));
    FPeripherique.setDotsPerMeterX(pointsParMetre);
    FPeripherique.setDotsPerMeterY(pointsParMetre);
    // Without Qt's own margin the page size is exactly the text area, as MettreEnPage expects.
    FDocument->setDocumentMargin(0);
    FDocument->setUndoRedoEnabled(false);
    MettreEnPageSelonPapier();
}

// Defined here because the header only forward-declares QTextDocument, and unique_ptr needs the
// complete type to delete it.
TDocumentRTF::~TDocumentRTF() = default;

void TDocumentRTF::Charger(const QString &Fichier)
{
    QFile fichier(Fichier);
    if (!fichier.open(QIODevice::ReadOnly)) {
        Vider();
        throw EFOpenError(u"Impossible d'ouvrir le document %1 : %2"_s.arg(Fichier, fichier.errorString()));
    }
    ChargerTexte(fichier.readAll());
}

void TDocumentRTF::ChargerTexte(const QByteArray &Texte)
{
    // Without a layout while the text is built: a paginated layout would lay the whole text out again at
    // every insertion. The layout comes back when first needed (Preparer), laid out once.
    FDocument->setDocumentLayout(nullptr);
    // FPage keeps its former value through a load: the paper just read counts only after
    // MettreEnPageSelonPapier.
    FSansMiseEnPage = true;
    try {
        FMiseEnPage = LecteurRTF::Lire(Texte, *FDocument, FormatRTF::kDpiFormats);
    } catch (...) {
        Vider();
        throw;
    }
}

void TDocumentRTF::Preparer() const
{
    // Const, yet it changes the layout: hence the mutable flag and device. A second call costs
    // nothing until the next load.
    if (!FSansMiseEnPage)
        return;
    FSansMiseEnPage = false;
    // The device comes before the page size, so that the text is paginated with measures taken at
    // 1440 dots per inch.
    FDocument->documentLayout()->setPaintDevice(&FPeripherique);
    FDocument->setPageSize(FPage);
}

QByteArray TDocumentRTF::TexteRTF() const
{
    return EcrivainRTF::Ecrire(*FDocument, FMiseEnPage, FormatRTF::kDpiFormats);
}

void TDocumentRTF::Enregistrer(const QString &Fichier) const
{
    // Built before the file is opened, so that a failure while writing the RTF touches nothing on
    // disk.
    const QByteArray texte = TexteRTF();
    QSaveFile fichier(Fichier);
    // The tests stop at the first failure: commit, which replaces the target, runs only once every
    // byte was accepted.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit())
        throw EFCreateError(
            u"Impossible d'enregistrer le document %1 : %2"_s.arg(Fichier, fichier.errorString()));
}

void TDocumentRTF::Vider()
{
    FDocument->clear();
}

bool TDocumentRTF::EstVide() const
{
    return FDocument->isEmpty();
}

QString TDocumentRTF::TexteBrut() const
{
    return FDocument->toPlainText();
}

void TDocumentRTF::AppliquerPolice(const QString &Nom, double Taille, const QColor &Couleur)
{
    // Only these three properties are merged in: bold, underline, field marks and the like stay as
    // they were.
    QTextCharFormat format;
    format.setFontFamilies({Nom});
    format.setFontPointSize(Taille);
    format.setForeground(Couleur);
    QTextCursor curseur(FDocument.get());
    curseur.select(QTextCursor::Document);
    curseur.mergeCharFormat(format);
    curseur.mergeBlockCharFormat(format);
}

int RemplacerCodesDocument(QTextDocument &Document,
                           const std::function<QString(const QString &Code, int Ligne)> &Evaluer)
{
    // Runs from a "[" to the first "]" after it: in "[A[B]" the whole is one code, and Evaluer
    // receives "A[B".
    static const QRegularExpression code(u"\\[[^\\]]*\\]"_s);
    int nombre = 0;
    QTextCursor curseur(&Document);
    while (true) {
        // The search resumes at the cursor, which insertText leaves after the answer: an answer is
        // not searched again in the same call.
        curseur = Document.find(code, curseur);
        if (curseur.isNull())
            break;
        const QString trouve = curseur.selectedText();
        QString valeur = Evaluer(trouve.mid(1, trouve.size() - 2), curseur.block().blockNumber());
        valeur.remove(u'[');
        valeur.remove(u']');
        // The format of the code's first character, the one after "[" (Qt gives the character's
        // before a position).
        QTextCursor format(&Document);
        // Read before insertText removes the code. For "[X]" starting at 10, position 12 gives the
        // format of X at 11; "[]" has nothing inside, so the bracket's own format serves.
        format.setPosition(curseur.selectionStart() + (trouve.size() > 2 ? 2 : 1));
        curseur.insertText(valeur, format.charFormat());
        ++nombre;
    }
    return nombre;
}

int TDocumentRTF::RemplacerCodes(const std::function<QString(const QString &Code, int Ligne)> &Evaluer)
{
    return RemplacerCodesDocument(*FDocument, Evaluer);
}

void TDocumentRTF::SupprimerBlancsFin()
{
    QTextCursor curseur(FDocument.get());
    curseur.movePosition(QTextCursor::End);
    while (curseur.position() > 0) {
        // A paragraph separator counts as a space here, so deleting it joins the empty last
        // paragraph to the one before. No-break spaces go too.
        const QChar c = FDocument->characterAt(curseur.position() - 1);
        if (!c.isSpace())
            break;
        // Never across a table's bounds: the paragraph after a table stays.
        QTextCursor avant(curseur);
        avant.movePosition(QTextCursor::PreviousCharacter);
        if (avant.currentTable() != curseur.currentTable())
            break;
        curseur.deletePreviousChar();
    }
}

void TDocumentRTF::MettreEnPage(double Largeur, double Hauteur)
{
    // A height of -1 is Qt's way to turn pagination off. The width is kept at 1 or more, since a
    // width of 0 or less would not wrap the text.
    FPage = QSizeF(std::max(Largeur, 1.0), Hauteur > 0 ? Hauteur : -1);
    if (FSansMiseEnPage)
        Preparer();
    else
        FDocument->setPageSize(FPage);
}

void TDocumentRTF::MettreEnPageSelonPapier()
{
    // Swaps the sides only when the paper is still upright: 11906 x 16838 with Paysage becomes
    // 16838 wide, while paper already given wide stays as it is.
    const bool paysage = FMiseEnPage.Paysage && FMiseEnPage.LargeurPapier < FMiseEnPage.HauteurPapier;
    const int largeur = paysage ? FMiseEnPage.HauteurPapier : FMiseEnPage.LargeurPapier;
    const int hauteur = paysage ? FMiseEnPage.LargeurPapier : FMiseEnPage.HauteurPapier;
    // With margins of 1417 on each side, a width of 11906 leaves 9072 twips of text. Margins that
    // eat the whole paper still leave 144, a tenth of an inch.
    MettreEnPage(std::max(largeur - FMiseEnPage.MargeGauche - FMiseEnPage.MargeDroite, 144),
                 std::max(hauteur - FMiseEnPage.MargeHaut - FMiseEnPage.MargeBas, 144));
}

int TDocumentRTF::NbPages() const
{
    Preparer();
    return FDocument->pageCount();
}

// Zone is in twips of the layout, Origine in the painter's units. Callers must have run Preparer
// before.
void TDocumentRTF::Dessiner(QPainter &Painter, const QRectF &Zone, const QPointF &Origine, double ResX,
                            double ResY) const
{
    if (ResX <= 0)
        ResX = Painter.device() ? Painter.device()->logicalDpiX() : 96;
    if (ResY <= 0)
        ResY = Painter.device() ? Painter.device()->logicalDpiY() : 96;
    const double sx = ResX / kDpi;
    const double sy = ResY / kDpi;
    Painter.save();
    Painter.translate(Origine);
    // The clip is set before the scaling, hence in painter units: at 96 dots per inch the factor
    // is 1/15, and a zone 1500 twips high is clipped to 100. After the scaling, the shift by
    // Zone's corner is in twips.
    Painter.setClipRect(QRectF(0, 0, Zone.width() * sx, Zone.height() * sy), Qt::IntersectClip);
    Painter.scale(sx, sy);
    Painter.translate(-Zone.left(), -Zone.top());
    QAbstractTextDocumentLayout::PaintContext contexte;
    contexte.clip = Zone;
    contexte.palette.setColor(QPalette::Text, Qt::black);
    FDocument->documentLayout()->draw(&Painter, contexte);
    Painter.restore();
}

void TDocumentRTF::DessinerPage(QPainter &Painter, int Page, const QRectF &Cible, double ResX,
                                double ResY) const
{
    Preparer();
    const QSizeF taille = FDocument->pageSize();
    if (Page < 0 || Page >= NbPages() || taille.height() <= 0) {
        // Without pagination the whole text is the one page, so only page 0 draws anything.
        if (Page == 0 && taille.height() <= 0)
            Dessiner(Painter, QRectF(0, 0, taille.width(), FDocument->size().height()), Cible.topLeft(), ResX,
                     ResY);
        return;
    }
    // Comes after the range test and before the drawing, because it edits the text that is about
    // to be drawn.
    MajChamps(Page + 1, NbPages());
    Painter.save();
    Painter.setClipRect(Cible, Qt::IntersectClip);
    Dessiner(Painter, QRectF(0, Page * taille.height(), taille.width(), taille.height()), Cible.topLeft(),
             ResX, ResY);
    Painter.restore();
}

// Collects the fields whose text differs, then rewrites them. Fields already right are left alone,
// which spares a new layout when the same page is drawn again.
void TDocumentRTF::MajChamps(int Page, int NbPages) const
{
    struct TChamp
    {
        int Position;
        int Longueur;
        QTextCharFormat Format;
        QString Valeur;
    };
    QList<TChamp> champs;
    for (QTextBlock bloc = FDocument->begin(); bloc.isValid(); bloc = bloc.next())
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString champ = FormatRTF::Champ(fragment.charFormat());
            if (champ.isEmpty())
                continue;
            const QString valeur = QString::number(champ == FormatRTF::kChampPage ? Page : NbPages);
            if (fragment.text() != valeur)
                champs.append({fragment.position(), fragment.length(), fragment.charFormat(), valeur});
        }
    // From the end, so that the positions before stay true.
    for (auto it = champs.crbegin(); it != champs.crend(); ++it) {
        QTextCursor curseur(FDocument.get());
        curseur.setPosition(it->Position);
        curseur.setPosition(it->Position + it->Longueur, QTextCursor::KeepAnchor);
        curseur.insertText(it->Valeur, it->Format);
    }
}

// Walks the root frame and answers the units that may not be cut: text lines, table rows, and any
// other frame as a whole.
QList<TDocumentRTF::TLigne> TDocumentRTF::Lignes() const
{
    Preparer();
    QAbstractTextDocumentLayout *mise = FDocument->documentLayout();
    QList<TLigne> lignes;
    const auto ajouterBloc = [&](const QTextBlock &bloc) {
        const QRectF rect = mise->blockBoundingRect(bloc);
        const QTextLayout *layout = bloc.layout();
        const int n = layout ? layout->lineCount() : 0;
        if (n == 0) {
            lignes.append({rect.top(), rect.bottom()});
            return;
        }
        for (int i = 0; i < n; ++i) {
            const QTextLine ligne = layout->lineAt(i);
            // The first line starts at the paragraph's top and the last ends at its bottom, so the
            // lines together cover the paragraph's whole rectangle.
            const double haut = i == 0 ? rect.top() : layout->position().y() + ligne.y();
            const double bas =
                i == n - 1 ? rect.bottom() : layout->position().y() + ligne.y() + ligne.height();
            lignes.append({haut, bas});
        }
    };
    for (auto it = FDocument->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentBlock().isValid()) {
            ajouterBloc(it.currentBlock());
            continue;
        }
        QTextFrame *frame = it.currentFrame();
        const QRectF cadre = mise->frameBoundingRect(frame);
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || table->rows() == 0) {
            lignes.append({cadre.top(), cadre.bottom()});
            continue;
        }
        // Rows are drawn whole: each from its cells' highest top to the next row's.
        QList<double> hauts;
        for (int r = 0; r < table->rows(); ++r) {
            double haut = cadre.bottom();
            for (int c = 0; c < table->columns(); ++c)
                haut = std::min(
                    haut, mise->blockBoundingRect(table->cellAt(r, c).firstCursorPosition().block()).top());
            // Padding and border are taken off the text's top so that the row's upper edge is
            // drawn with it; the first row starts at the table's own top.
            hauts.append(r == 0 ? cadre.top()
                                : haut - table->format().cellPadding() - table->format().border());
        }
        for (int r = 0; r < hauts.size(); ++r)
            lignes.append({hauts[r], r + 1 < hauts.size() ? hauts[r + 1] : cadre.bottom()});
    }
    return lignes;
}

int TDocumentRTF::NbLignes() const
{
    return static_cast<int>(Lignes().size());
}

int TDocumentRTF::DessinerLignes(QPainter &Painter, int Ligne, const QPointF &Origine, double Hauteur,
                                 double ResX, double ResY) const
{
    const QList<TLigne> lignes = Lignes();
    const int n = static_cast<int>(lignes.size());
    if (Ligne < 0)
        Ligne = 0;
    if (Ligne >= n)
        return -1;
    if (ResY <= 0)
        ResY = Painter.device() ? Painter.device()->logicalDpiY() : 96;
    // From painter units to twips: 100 units at 96 per inch are 1500 twips. With lines of 400
    // twips three fit (1200), the fourth would end at 1600.
    const double hauteur = Hauteur * kDpi / ResY;
    const double haut = lignes[Ligne].Haut;
    int derniere = Ligne;
    while (derniere + 1 < n && lignes[derniere + 1].Bas - haut <= hauteur)
        ++derniere;
    // A first line taller than the room is cut at the room's height, and the answer still moves
    // past it: a caller looping on the result always ends.
    const double bas = std::min(lignes[derniere].Bas, haut + hauteur);
    Dessiner(Painter, QRectF(0, haut, FDocument->pageSize().width(), bas - haut), Origine, ResX, ResY);
    return derniere + 1 < n ? derniere + 1 : -1;
}
