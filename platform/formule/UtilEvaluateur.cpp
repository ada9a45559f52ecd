/*
 * Turns the operators a user writes into one-character codes and offers small helpers that test or
 * replace characters. RemplacerOperateursArobase goes through the table from first entry to last
 * over the text outside quotes, and hides the brackets of quoted text behind other characters. The
 * functions return their results as values and share nothing but the constant table.
 */
#include "platform/formule/UtilEvaluateur.h"

using namespace Qt::StringLiterals;

namespace TUtilEvaluateur {

// Codes 20 and 21 are absent because quoted parentheses use them; a new operator needs a code of
// its own outside these.
const std::array<TEnregConvert, 19> Operateurs = {{
    {u"@ET", u'&'}, {u"@XOU", 1},  {u"@NON", 2},    {u"@OU", u'|'}, {u">=", 3},
    {u"<=", 4},     {u"<>", 5},    {u"@LN", 6},     {u"@MIN", 7},   {u"@MAX", 8},
    {u"@ABS", 14},  {u"@ARR", 15}, {u"@TRONQ", 16}, {u"@ARM", 17},  {u"@ART", 18},
    {u"@ARE", 24},  {u"@DIV", 25}, {u"@MOD", 26},   {u"@AR3", 27},
}};

QString RemplacerOperateursArobase(const QString &T)
{
    QString resultat;
    resultat.reserve(T.size());
    qsizetype debut = 0;
    bool dedans = false;
    while (debut <= T.size()) {
        qsizetype fin = T.indexOf(u'"', debut);
        const bool dernier = fin < 0;
        if (dernier)
            fin = T.size();
        QString morceau = T.mid(debut, fin - debut);
        if (!dedans) {
            morceau = morceau.toUpper();
            for (const TEnregConvert &op : Operateurs)
                morceau.replace(QString::fromUtf16(op.Long), QString(QChar(op.Court)));
            resultat += morceau;
        } else {
            morceau.replace(u'(', QChar(20));
            morceau.replace(u')', QChar(21));
            morceau.replace(u"["_s, u"#22"_s);
            morceau.replace(u"]"_s, u"#23"_s);
            // An unclosed quote comes back closed: a"b gives A"b".
            resultat += u'"' + morceau + u'"';
        }
        if (dernier)
            break;
        dedans = !dedans;
        debut = fin + 1;
    }
    return resultat;
}

bool CommencePar(const QString &S, const QString &Prefix)
{
    return S.size() >= Prefix.size() && S.startsWith(Prefix, Qt::CaseSensitive);
}

QString Remplacer(const QString &S, std::span<const TRemplacementCaractere> Replacements)
{
    QString resultat = S;
    for (QChar &c : resultat) {
        for (const TRemplacementCaractere &r : Replacements) {
            if (c == r.Ancien) {
                c = r.Nouveau;
                // Stopping at the first match lets two entries swap characters: with comma to
                // point and point to comma, 1.234,5 becomes 1,234.5.
                break;
            }
        }
    }
    return resultat;
}

QString Remplacer(const QString &S, QChar Ancien, QChar Nouveau)
{
    const TRemplacementCaractere un{Ancien, Nouveau};
    return Remplacer(S, std::span<const TRemplacementCaractere>(&un, 1));
}

} // namespace TUtilEvaluateur
