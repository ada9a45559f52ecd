/*
 * Turns the parsed elements into document content through a text cursor. Construire registers the
 * pictures, then walks FElements in order, writing paragraphs directly and tables cell by cell;
 * both ways use ConstruireParagraphe. FListes carries the open lists from one paragraph to the
 * next, so paragraphs must be built in reading order.
 */
#include "platform/richtext/LecteurRTFInterne.h"

#include <QTextTable>
#include <QUrl>

namespace LecteurRTFInterne {

void TLecteur::ConstruireParagraphe(QTextCursor &Curseur, const TParagraphe &P, bool Frais)
{
    // Frais means the cursor stands in an empty block that already exists, as in a new document, a
    // new cell or after a table; inserting another would leave a blank paragraph before the text.
    if (Frais) {
        Curseur.setBlockFormat(P.Bloc);
        Curseur.setBlockCharFormat(P.Marque);
    } else {
        Curseur.insertBlock(P.Bloc, P.Marque);
    }
    // Consecutive paragraphs of one style and level make one list; deeper levels end with the item
    // that follows them.
    if (P.Liste == 0) {
        FListes.clear();
    } else {
        const size_t niveau = static_cast<size_t>(P.Niveau);
        if (FListes.size() > niveau + 1)
            FListes.resize(niveau + 1);
        // A jump from level 0 to 2 leaves a null entry at level 1, so a later paragraph of level 1
        // creates its own list.
        if (FListes.size() == niveau + 1 && FListes.back() && FListes.back()->format().style() == P.Liste) {
            FListes.back()->add(Curseur.block());
        } else {
            QTextListFormat liste;
            liste.setStyle(static_cast<QTextListFormat::Style>(P.Liste));
            liste.setIndent(P.Niveau + 1);
            FListes.resize(niveau + 1, nullptr);
            FListes.back() = Curseur.createList(liste);
        }
    }
    for (const TMorceau &m : P.Morceaux) {
        if (m.IdFormat < 0)
            Curseur.insertImage(m.Format.toImageFormat());
        else
            Curseur.insertText(m.Texte, m.Format);
    }
}

void TLecteur::Construire(QTextDocument &Document)
{
    Document.clear();
    const bool annulation = Document.isUndoRedoEnabled();
    Document.setUndoRedoEnabled(false);
    // The URL must equal the name given to the image format, or the picture would not be found.
    for (const auto &[nom, octets] : FImages)
        Document.addResource(QTextDocument::ImageResource, QUrl(nom), octets);
    QTextCursor curseur(&Document);
    bool frais = true;
    for (const TElement &element : FElements) {
        if (const auto *para = std::get_if<TParagraphe>(&element)) {
            ConstruireParagraphe(curseur, *para, frais);
            frais = false;
            continue;
        }
        // A table interrupts the lists, so items after it do not continue the numbering from
        // before it.
        FListes.clear();
        const TTable &table = std::get<TTable>(element);
        if (table.Lignes.empty())
            continue;
        // The widest row sets the column count, counting both real cells and defined ones, so each
        // cell index used below exists.
        int colonnes = 1;
        for (const TLigne &l : table.Lignes)
            colonnes = std::max(
                {colonnes, static_cast<int>(l.Cellules.size()), static_cast<int>(l.Def.Cellx.size())});
        // The first row's definition decides padding, border and widths for the whole table; only
        // shading is taken row by row.
        const TDefLigne &def = table.Lignes.front().Def;
        QTextTableFormat format;
        format.setCellSpacing(0);
        format.setCellPadding(Px(def.Gap));
        format.setBorder(def.Bordure ? Px(def.LargeurBordure > 0 ? def.LargeurBordure : 10) : 0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QBrush(Qt::black));
        QList<QTextLength> largeurs;
        int gauche = 0;
        // Cellx holds right edges, so widths are differences: edges 2000 and 5000 give 2000 and
        // 3000 twips. A missing edge, or one not beyond the previous, gives a variable width.
        for (int i = 0; i < colonnes; ++i) {
            if (i < static_cast<int>(def.Cellx.size()) && def.Cellx[i] > gauche) {
                largeurs.append(QTextLength(QTextLength::FixedLength, Px(def.Cellx[i] - gauche)));
                gauche = def.Cellx[i];
            } else {
                largeurs.append(QTextLength(QTextLength::VariableLength, 0));
            }
        }
        format.setColumnWidthConstraints(largeurs);
        QTextTable *t = curseur.insertTable(static_cast<int>(table.Lignes.size()), colonnes, format);
        for (int r = 0; r < static_cast<int>(table.Lignes.size()); ++r) {
            const TLigne &ligne = table.Lignes[r];
            for (int c = 0; c < static_cast<int>(ligne.Cellules.size()); ++c) {
                if (c < static_cast<int>(ligne.Def.Fonds.size()) && ligne.Def.Fonds[c] > 0)
                    if (const QColor fond = Couleur(ligne.Def.Fonds[c]); fond.isValid()) {
                        // The cell's format is a copy, so it has to be set back after the change.
                        QTextTableCellFormat f = t->cellAt(r, c).format().toTableCellFormat();
                        f.setBackground(fond);
                        t->cellAt(r, c).setFormat(f);
                    }
                QTextCursor cellule = t->cellAt(r, c).firstCursorPosition();
                bool premier = true;
                for (const TParagraphe &para : ligne.Cellules[c]) {
                    ConstruireParagraphe(cellule, para, premier);
                    premier = false;
                }
            }
        }
        // The block after the last cell is the one that follows the table; it already exists,
        // hence frais.
        curseur = t->lastCursorPosition();
        curseur.movePosition(QTextCursor::NextBlock);
        frais = true;
    }
    // Restores the caller's setting, turned off above so that building records no undo steps.
    Document.setUndoRedoEnabled(annulation);
}

} // namespace LecteurRTFInterne
