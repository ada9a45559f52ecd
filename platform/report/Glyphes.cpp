#include "platform/report/Glyphes.h"

#include <QTextLayout>

namespace Glyphes {

bool Formable(const QString &Texte)
{
    for (const QChar c : Texte)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

QList<QGlyphRun> SurLigneDeBase(const QString &Texte, const QFont &Police, const QPaintDevice *Appareil,
                                double *Largeur)
{
    QTextLayout mise(Texte, Police, Appareil);
    // The glyphs shaped for the line are the ones drawn: kept rather than freed at endLayout and
    // shaped a second time for glyphRuns.
    mise.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    mise.setTextOption(option);
    mise.beginLayout();
    const QTextLine ligne = mise.createLine();
    mise.endLayout();
    if (Largeur)
        *Largeur = ligne.horizontalAdvance();
    QList<QGlyphRun> runs = mise.glyphRuns();
    // The runs' positions are from the line's top: brought to the baseline.
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &p : positions)
            p.ry() -= ligne.ascent();
        run.setPositions(positions);
    }
    return runs;
}

} // namespace Glyphes
