/*
 * Holds an RTF document in a QTextEdit: the reader fills the document and gives back its page
 * set-up, and the writer turns the two into bytes again. Bookmarks and page fields are not objects
 * of their own but properties of character formats, so finding or removing a bookmark means
 * walking the text's fragments. Markers and zoom belong to the view alone: markers are extra
 * selections, and the zoom is the resolution given to the layout. Two queued handlers follow the
 * user, one correcting the typing format after the caret moves, the other rebuilding the markers
 * after an edit.
 */
#include "ui/richtext/EditeurTexteRTF.h"

#include "platform/richtext/EcrivainRTF.h"
#include "platform/richtext/LecteurRTF.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every character of the document with its position and format, through a callback.
template<typename F>
void ParcourirFragments(const QTextDocument &Document, F &&Visiter)
{
    // A fragment is a run of one format inside one paragraph, so a bookmark with a bold word in
    // it, or over two paragraphs, comes as several fragments that the visitor has to put together.
    // The visitor must not change the document, whose fragments are being iterated.
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                Visiter(it.fragment());
}

} // namespace

TEditeurTexteRTF::TEditeurTexteRTF(QWidget *Parent)
    : QTextEdit(Parent)
{
    setObjectName(u"WPRichText"_s);
    setAcceptRichText(true);
    document()->setDocumentMargin(8);
    // The surface is the paper the document prints on: black on white in every theme, so that a text
    // coloured black stays readable.
    QPalette papier = palette();
    papier.setColor(QPalette::Base, Qt::white);
    papier.setColor(QPalette::Text, Qt::black);
    setPalette(papier);
    // Queued: the caret also moves while the document is being changed, when its formats must not be.
    connect(this, &QTextEdit::cursorPositionChanged, this, &TEditeurTexteRTF::AjusterFormatSaisie,
            Qt::QueuedConnection);
    // An edit can lengthen, split or remove a bookmark, so the markers are computed again from the
    // formats. Setting them does not change the text and so does not start this handler again.
    connect(
        document(), &QTextDocument::contentsChanged, this,
        [this] {
            if (FSignetsVisibles)
                MajMarqueurs();
        },
        Qt::QueuedConnection);
}

QByteArray TEditeurTexteRTF::TexteRTF() const
{
    // Lengths are written at the fixed kDpi, so the zoom has no effect on the saved text.
    return EcrivainRTF::Ecrire(*document(), FMiseEnPage, kDpi);
}

void TEditeurTexteRTF::SetTexteRTF(const QByteArray &Texte)
{
    // The reader works directly on the editor's document, so a failure could leave part of a text
    // there; it is emptied before the error goes on to the caller. FMiseEnPage then still holds
    // the former page set-up, as the assignment did not take place.
    try {
        FMiseEnPage = LecteurRTF::Lire(Texte, *document(), kDpi);
    } catch (...) {
        clear();
        throw;
    }
    MajMarqueurs();
    // The new content has to be laid out at the current zoom, which loading does not reset.
    AppliquerZoom();
}

void TEditeurTexteRTF::Charger(const QString &Fichier)
{
    QFile fichier(Fichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(u"Impossible d'ouvrir le document %1 : %2"_s.arg(Fichier, fichier.errorString()));
    SetTexteRTF(fichier.readAll());
}

void TEditeurTexteRTF::Enregistrer(const QString &Fichier) const
{
    // The RTF is built before the file is opened, so an error while writing it out leaves the disk
    // untouched.
    const QByteArray texte = TexteRTF();
    QSaveFile fichier(Fichier);
    // A short write counts as a failure. Unless commit succeeds, the file already there keeps its
    // content.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit())
        throw EFCreateError(
            u"Impossible d'enregistrer le document %1 : %2"_s.arg(Fichier, fichier.errorString()));
}

QStringList TEditeurTexteRTF::Signets() const
{
    QStringList noms;
    ParcourirFragments(*document(), [&](const QTextFragment &f) {
        for (const QString &nom : FormatRTF::Signets(f.charFormat()))
            if (!noms.contains(nom))
                noms.append(nom);
    });
    return noms;
}

bool TEditeurTexteRTF::ExisteSignet(const QString &Nom) const
{
    return !CurseurSignet(Nom).isNull();
}

QTextCursor TEditeurTexteRTF::CurseurSignet(const QString &Nom) const
{
    // The range runs from the start of the first fragment with the name to the end of the last, -1
    // meaning none found yet. Fragments at 10 (length 4) and 20 (length 3) give 10 to 23, the text
    // between them included.
    int debut = -1;
    int fin = -1;
    ParcourirFragments(*document(), [&](const QTextFragment &f) {
        if (!FormatRTF::Signets(f.charFormat()).contains(Nom))
            return;
        if (debut < 0)
            debut = f.position();
        fin = f.position() + f.length();
    });
    if (debut < 0)
        return QTextCursor();
    QTextCursor curseur(document());
    curseur.setPosition(debut);
    curseur.setPosition(fin, QTextCursor::KeepAnchor);
    return curseur;
}

void TEditeurTexteRTF::InsererSignet(const QString &Nom, const QString &Texte)
{
    // The new text also keeps the bookmarks already open at the caret: adding B inside A gives
    // text that carries A and B, while "dehors" carries A alone for what is typed next. A
    // selection is replaced by the text.
    QTextCursor curseur = textCursor();
    QTextCharFormat format = curseur.charFormat();
    QTextCharFormat dehors = format;
    QStringList noms = FormatRTF::Signets(format);
    FormatRTF::SetSignets(dehors, noms);
    noms.append(Nom);
    FormatRTF::SetSignets(format, noms);
    curseur.insertText(Texte, format);
    setTextCursor(curseur);
    // Without this, typing would go on in the format of the character before the caret, and so
    // inside the new bookmark.
    setCurrentCharFormat(dehors);
    MajMarqueurs();
}

void TEditeurTexteRTF::AllerAuSignet(const QString &Nom)
{
    const QTextCursor signet = CurseurSignet(Nom);
    if (signet.isNull())
        return;
    QTextCursor curseur(document());
    curseur.setPosition(signet.selectionStart());
    setTextCursor(curseur);
    ensureCursorVisible();
    viewport()->update();
}

void TEditeurTexteRTF::SupprimerSignet(const QString &Nom)
{
    QTextCursor signet = CurseurSignet(Nom);
    if (signet.isNull())
        return;
    // Fragment by fragment, so that each keeps its own format and only loses the name.
    QList<std::pair<int, int>> morceaux;
    // The pieces are collected first because changing a format can merge or split the fragments
    // being walked. Their positions stay right in the loop below, which changes formats but no
    // text.
    ParcourirFragments(*document(), [&](const QTextFragment &f) {
        if (FormatRTF::Signets(f.charFormat()).contains(Nom))
            morceaux.append({f.position(), f.length()});
    });
    QTextCursor curseur(document());
    curseur.beginEditBlock();
    for (const auto &[position, longueur] : morceaux) {
        curseur.setPosition(position);
        curseur.setPosition(position + longueur, QTextCursor::KeepAnchor);
        // A cursor's charFormat is that of the character before it, so a fragment at 10 is read
        // from position 11; from 10 it would give the format of the preceding text.
        QTextCursor premier(document());
        premier.setPosition(position + 1);
        QTextCharFormat format = premier.charFormat();
        QStringList noms = FormatRTF::Signets(format);
        noms.removeAll(Nom);
        FormatRTF::SetSignets(format, noms);
        curseur.setCharFormat(format);
    }
    curseur.endEditBlock();
    MajMarqueurs();
}

void TEditeurTexteRTF::SetSignetsVisibles(bool Valeur)
{
    FSignetsVisibles = Valeur;
    MajMarqueurs();
}

void TEditeurTexteRTF::MajMarqueurs()
{
    // The whole list is rebuilt at each call, and an empty one takes the old markers away. Extra
    // selections are not part of the document, so the markers do not reach the saved RTF.
    QList<QTextEdit::ExtraSelection> marqueurs;
    if (FSignetsVisibles) {
        for (const QString &nom : Signets()) {
            QTextEdit::ExtraSelection marqueur;
            marqueur.cursor = CurseurSignet(nom);
            marqueur.format.setBackground(QColor(255, 236, 150));
            marqueur.format.setUnderlineStyle(QTextCharFormat::DotLine);
            marqueur.format.setUnderlineColor(QColor(200, 120, 0));
            marqueur.format.setToolTip(nom);
            marqueurs.append(marqueur);
        }
    }
    setExtraSelections(marqueurs);
}

void TEditeurTexteRTF::SetListe(int Style)
{
    QTextCursor curseur = textCursor();
    curseur.beginEditBlock();
    // Goes paragraph by paragraph up to the one holding the end of the selection; those in no list
    // are left as they are. Qt gives a paragraph leaving a list the list's indent, so it is set
    // back to 0, or the text would stay shifted.
    if (Style == 0) {
        const QTextBlock fin = document()->findBlock(curseur.selectionEnd());
        for (QTextBlock bloc = document()->findBlock(curseur.selectionStart()); bloc.isValid();
             bloc = bloc.next()) {
            if (QTextList *liste = bloc.textList()) {
                liste->remove(bloc);
                QTextCursor c(bloc);
                QTextBlockFormat format = bloc.blockFormat();
                format.setIndent(0);
                c.setBlockFormat(format);
            }
            if (bloc == fin)
                break;
        }
    } else if (QTextList *liste = curseur.currentList(); liste && !curseur.hasSelection()) {
        // With a bare caret in a list, the whole list changes style, including its paragraphs far
        // from the caret.
        QTextListFormat format = liste->format();
        format.setStyle(static_cast<QTextListFormat::Style>(Style));
        liste->setFormat(format);
    } else {
        // With a selection, or outside a list, the paragraphs concerned are gathered in a new
        // list.
        QTextListFormat format;
        format.setStyle(static_cast<QTextListFormat::Style>(Style));
        format.setIndent(1);
        curseur.createList(format);
    }
    curseur.endEditBlock();
}

bool TEditeurTexteRTF::SetBordureTable(int Twips)
{
    QTextTable *table = textCursor().currentTable();
    if (!table)
        return false;
    // Starting from the table's present format keeps its other settings. At 96 pixels per inch, 15
    // twips make a border of 1 pixel; a negative width counts as 0.
    QTextTableFormat format = table->format();
    format.setBorder(FormatRTF::TwipsVersPixels(std::max(Twips, 0), kDpi));
    format.setBorderStyle(Twips > 0 ? QTextFrameFormat::BorderStyle_Solid
                                    : QTextFrameFormat::BorderStyle_None);
    format.setBorderBrush(QBrush(Qt::black));
    table->setFormat(format);
    return true;
}

void TEditeurTexteRTF::SetTrame(const QColor &Couleur)
{
    QTextCursor curseur = textCursor();
    curseur.beginEditBlock();
    if (QTextTable *table = curseur.currentTable()) {
        int ligne = 0, lignes = 0, colonne = 0, colonnes = 0;
        // Gives a range only when the selection spans cells: rows 1 and 2 of column 0 come as
        // ligne 1, lignes 2, colonnes 1. For a bare caret or text selected within one cell the
        // counts are not positive, and the caret's cell is taken.
        curseur.selectedTableCells(&ligne, &lignes, &colonne, &colonnes);
        if (lignes <= 0 || colonnes <= 0) {
            const QTextTableCell cellule = table->cellAt(curseur);
            ligne = cellule.row();
            colonne = cellule.column();
            lignes = colonnes = 1;
        }
        for (int r = ligne; r < ligne + lignes; ++r)
            for (int c = colonne; c < colonne + colonnes; ++c) {
                QTextTableCell cellule = table->cellAt(r, c);
                QTextTableCellFormat format = cellule.format().toTableCellFormat();
                if (Couleur.isValid())
                    format.setBackground(Couleur);
                else
                    format.clearBackground();
                cellule.setFormat(format);
            }
    } else {
        // Without a selection both ends are the caret, so only its paragraph is shaded. With one,
        // a paragraph that starts exactly at its end is included.
        const int fin = curseur.selectionEnd();
        QTextCursor parcours(document());
        parcours.setPosition(curseur.selectionStart());
        for (QTextBlock bloc = parcours.block(); bloc.isValid() && bloc.position() <= fin;
             bloc = bloc.next()) {
            QTextCursor c(bloc);
            QTextBlockFormat format = bloc.blockFormat();
            if (Couleur.isValid())
                format.setBackground(Couleur);
            else
                format.clearBackground();
            c.setBlockFormat(format);
        }
    }
    curseur.endEditBlock();
}

QColor TEditeurTexteRTF::Trame() const
{
    const QTextCursor curseur = textCursor();
    const QBrush fond = curseur.currentTable() ? curseur.currentTable()->cellAt(curseur).format().background()
                                               : curseur.blockFormat().background();
    // An unset brush still has a colour, black, so its style is tested first to tell "no shading"
    // from black shading.
    return fond.style() == Qt::NoBrush ? QColor() : fond.color();
}

void TEditeurTexteRTF::InsererChamp(const QString &Champ)
{
    // The field is a "1" standing in the text, with the kind of field as a property of its format.
    QTextCharFormat format = currentCharFormat();
    format.setProperty(FormatRTF::kProprieteChamp, Champ);
    textCursor().insertText(u"1"_s, format);
    // Called at once, without waiting for the queued call, so that the very next key is already
    // outside the field.
    AjusterFormatSaisie();
}

void TEditeurTexteRTF::AjusterFormatSaisie()
{
    const QTextCursor curseur = textCursor();
    // On a selection, setCurrentCharFormat would reformat the selected text instead of the text to
    // come.
    if (curseur.hasSelection())
        return;
    QTextCharFormat courant = currentCharFormat();
    // Typed text never joins a page field, whose text the pagination replaces.
    if (courant.hasProperty(FormatRTF::kProprieteChamp)) {
        courant.clearProperty(FormatRTF::kProprieteChamp);
        setCurrentCharFormat(courant);
    }
    const QStringList avant = FormatRTF::Signets(courant);
    if (avant.isEmpty())
        return;
    // Typing takes the format of the character before the caret; a bookmark is kept only if the
    // character after it has it too. With "AB" bookmarked, a caret between A and B stays inside,
    // and one after B is outside. The next paragraph does not count, so the end of a paragraph is
    // outside as well.
    QTextCursor apres(curseur);
    QStringList suivants;
    if (apres.movePosition(QTextCursor::NextCharacter) && apres.block() == curseur.block())
        suivants = FormatRTF::Signets(apres.charFormat());
    QStringList gardes;
    for (const QString &nom : avant)
        if (suivants.contains(nom))
            gardes.append(nom);
    if (gardes != avant) {
        FormatRTF::SetSignets(courant, gardes);
        setCurrentCharFormat(courant);
    }
}

void TEditeurTexteRTF::SetZoom(int Valeur)
{
    // Going past the top starts again at 100 while the bottom holds: 1010 gives 100, 5 gives 10.
    // An unchanged zoom neither lays the text out again nor sends the signal.
    if (Valeur > 1000)
        Valeur = 100;
    if (Valeur < 10)
        Valeur = 10;
    if (Valeur == FZoom)
        return;
    FZoom = Valeur;
    AppliquerZoom();
    Q_EMIT ZoomChange(FZoom);
}

void TEditeurTexteRTF::AppliquerZoom()
{
    // The layout turns points and the formats' 96-per-inch lengths into pixels at its device's
    // resolution: a device of 96 × zoom per inch draws the whole text at the zoom's scale.
    QAbstractTextDocumentLayout *mise = document()->documentLayout();
    if (FZoom == 100) {
        mise->setPaintDevice(nullptr);
    } else {
        // At 150 % the resolution is 144 per inch, or 5669 dots per metre. The image is a member
        // because the layout keeps only a pointer to it; one pixel is enough, as nothing is drawn
        // on it.
        const double dpi = kDpi * FZoom / 100.0;
        FPeripheriqueZoom = QImage(1, 1, QImage::Format_RGB32);
        FPeripheriqueZoom.setDotsPerMeterX(qRound(dpi / 0.0254));
        FPeripheriqueZoom.setDotsPerMeterY(qRound(dpi / 0.0254));
        mise->setPaintDevice(&FPeripheriqueZoom);
    }
    // Changing the device does not lay out existing text again, so all of it is marked as changed.
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}

int TEditeurTexteRTF::ZoomAjuste(TAjustementZoom Ajustement) const
{
    // A paper size that is not set falls back to 11906 by 16838 twips, about 794 by 1123 pixels.
    // In a view of 1000 by 800, the width gives 125, the whole page 71 (the height decides) and
    // two pages 62. Dropping the decimals keeps the page from exceeding the view, and the bounds
    // are those SetZoom accepts.
    const double largeur = (FMiseEnPage.LargeurPapier > 0 ? FMiseEnPage.LargeurPapier : 11906) * kDpi / 1440;
    const double hauteur = (FMiseEnPage.HauteurPapier > 0 ? FMiseEnPage.HauteurPapier : 16838) * kDpi / 1440;
    const QSize vue = viewport()->size();
    double zoom = 100.0 * vue.width() / largeur;
    if (Ajustement == azPageEntiere)
        zoom = std::min(zoom, 100.0 * vue.height() / hauteur);
    else if (Ajustement == azDeuxPages)
        zoom = std::min(zoom / 2, 100.0 * vue.height() / hauteur);
    return std::clamp(static_cast<int>(zoom), 10, 1000);
}

void TEditeurTexteRTF::wheelEvent(QWheelEvent *Event)
{
    // Ctrl and the wheel change the zoom by 10 points a turn; the event stops here so that the
    // text does not scroll as well.
    if (Event->modifiers() & Qt::ControlModifier) {
        SetZoom(FZoom + (Event->angleDelta().y() > 0 ? 10 : -10));
        Event->accept();
        return;
    }
    QTextEdit::wheelEvent(Event);
}
