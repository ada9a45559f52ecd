/*
 * Turns bytes into text, repairs text decoded twice, and escapes text for JSON. The functions
 * share no state and work on their arguments alone. ToUnicode counts UTF-16 units, so a character
 * outside the basic plane takes two places in the buffer.
 */
#include "base/Encodage.h"

#include <cstring>
#include <iterator>

using namespace Qt::StringLiterals;

namespace UTF8 {

quint32 ToUnicode(QChar *Dest, quint32 MaxDestChars, const char *Source, qint64 SourceBytes)
{
    if (!Source)
        return 0;
    // The extra byte makes the terminating zero part of the text, so "abc" gives a count of 4.
    const qsizetype taille = SourceBytes < 0 ? qsizetype(std::strlen(Source)) + 1 : qsizetype(SourceBytes);
    const QString texte = QString::fromUtf8(Source, taille);
    if (!Dest || MaxDestChars == 0)
        return quint32(texte.size());
    const quint32 n = quint32(qMin<qsizetype>(texte.size(), MaxDestChars));
    std::copy_n(texte.constData(), n, Dest);
    // With room for 4, "abcdef" leaves a, b, c and a zero, and 4 is returned. A buffer of one
    // keeps its character and gets no zero.
    if (n == MaxDestChars && n > 1)
        Dest[n - 1] = QChar(0);
    return n;
}

QString ConvertirEnChaine(const QByteArray &S, qsizetype Size)
{
    if (Size < 0 || Size > S.size())
        Size = S.size();
    return QString::fromUtf8(S.constData(), Size);
}

QString Decoder(const QString &Chaine)
{
    // Order matters: the lone U+00C5 runs before the pair that starts with it (so that pair is
    // then sought as "œ" U+2019), and the lone U+00C3 runs after every pair that starts with it.
    static const struct
    {
        // Two units and a terminating zero, where fromUtf16 stops.
        char16_t source[3];
        char16_t cible;
    } table[] = {
        {u"\u00C3\u00A2", u'\u00E2'}, {u"\u00C3\u00A9", u'\u00E9'}, {u"\u00C3\u00A8", u'\u00E8'},
        {u"\u00C3\u00AA", u'\u00EA'}, {u"\u00C3\u00AB", u'\u00EB'}, {u"\u00C3\u00AE", u'\u00EE'},
        {u"\u00C3\u00AF", u'\u00EF'}, {u"\u00C3\u00B4", u'\u00F4'}, {u"\u00C3\u00B6", u'\u00F6'},
        {u"\u00C3\u00B9", u'\u00F9'}, {u"\u00C3\u00BB", u'\u00FB'}, {u"\u00C3\u00BC", u'\u00FC'},
        {u"\u00C3\u00A7", u'\u00E7'}, {u"\u00C5", u'\u0153'},       {u"\u00E2\u00AC", u'\u20AC'},
        {u"\u00C2\u00B0", u'\u00B0'}, {u"\u00C3,", u'\u00C2'},      {u"\u00C3\u2030", u'\u00C9'},
        {u"\u00C3\u02C6", u'\u00C8'}, {u"\u00C3\u0160", u'\u00CA'}, {u"\u00C3\u2039", u'\u00CB'},
        {u"\u00C3\u017D", u'\u00CE'}, {u"\u00C3\u201D", u'\u00D4'}, {u"\u00C3\u2013", u'\u00D6'},
        {u"\u00C3\u2122", u'\u00D9'}, {u"\u00C3\u203A", u'\u00DB'}, {u"\u00C3\u0153", u'\u00DC'},
        {u"\u00C3\u2021", u'\u00C7'}, {u"\u00C5\u2019", u'\u0152'}, {u"\u00C3\u20AC", u'\u00C0'},
        {u"\u00C3", u'\u00E0'},
    };
    static_assert(std::size(table) == 31);
    QString resultat = Chaine;
    // Each row works on the text left by the rows before it: "Ã©" is already "é" when the last row
    // looks for a lone "Ã".
    for (const auto &ligne : table)
        resultat.replace(QString::fromUtf16(ligne.source), QString(QChar(ligne.cible)));
    return resultat;
}

} // namespace UTF8

namespace JSONEncoder {

QString Encoder(const QString &Chaine)
{
    QString resultat;
    // Room for some escapes without growing; a starting size, not a limit.
    resultat.reserve(Chaine.size() + Chaine.size() / 8);
    for (qsizetype i = 0; i < Chaine.size(); ++i) {
        const char16_t c = Chaine[i].unicode();
        switch (c) {
        case u'"':
            resultat += u"\\\""_s;
            break;
        case u'\\':
            resultat += u"\\\\"_s;
            break;
        case u'\r':
            if (i + 1 < Chaine.size() && Chaine[i + 1] == u'\n')
                ++i;
            resultat += u"\\n"_s;
            break;
        case u'\n':
            resultat += u"\\n"_s;
            break;
        case u'\t':
            resultat += u"\\t"_s;
            break;
        case u'\b':
            resultat += u"\\b"_s;
            break;
        case u'\f':
            resultat += u"\\f"_s;
            break;
        default:
            if (c < 0x20)
                resultat += u"\\u%1"_s.arg(int(c), 4, 16, QLatin1Char('0'));
            else
                resultat += QChar(c);
        }
    }
    return resultat;
}

} // namespace JSONEncoder
