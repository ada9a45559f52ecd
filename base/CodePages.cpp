/*
 * Converts text between Unicode and two single-byte pages, one character at a time. Bytes become
 * characters through the constant tables; characters become bytes through hashes built from the
 * same tables, so the two directions stay in step. Encoder and Decoder hold the loops and take the
 * function for one character as a parameter.
 */
#include "base/CodePages.h"

#include <QHash>
#include <QStringDecoder>

namespace CodePage {

namespace {

// Windows-1252 from 0x80 to 0x9F; the five unassigned bytes map to the same code points, as the
// system's own conversion does.
constexpr char16_t kAnsi80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code page 850 from 0x80 to 0xFF.
constexpr char16_t kOem80[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

const QHash<char16_t, uchar> &InverseAnsi()
{
    // Built at the first call and only read afterwards; the language makes the initialisation of a
    // local static thread-safe.
    static const QHash<char16_t, uchar> table = [] {
        QHash<char16_t, uchar> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kAnsi80[i], uchar(0x80 + i));
        return t;
    }();
    return table;
}

const QHash<char16_t, uchar> &InverseOem()
{
    static const QHash<char16_t, uchar> table = [] {
        QHash<char16_t, uchar> t;
        for (int i = 0; i < 128; ++i)
            t.insert(kOem80[i], uchar(0x80 + i));
        return t;
    }();
    return table;
}

template<typename ByteOf>
QByteArray Encoder(const QString &text, ByteOf byteOf)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        uchar b = '?';
        // Set again on refusal, whatever byteOf may have left in b.
        if (!byteOf(c, b))
            b = '?';
        // A surrogate pair is one character: one "?" for both halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(char(b));
    }
    return out;
}

template<typename CharOf>
QString Decoder(const QByteArray &bytes, CharOf charOf)
{
    // One byte gives exactly one UTF-16 unit, so the size is known beforehand and the loop fills
    // every place left uninitialised here.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = charOf(uchar(bytes.at(i)));
    return out;
}

} // namespace

QChar AnsiChar(uchar byte)
{
    // Outside 0x80 to 0x9F a byte equals its code point, so 32 entries are enough: 0x80 gives
    // U+20AC, 0xE9 gives U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? QChar(kAnsi80[byte - 0x80]) : QChar(char16_t(byte));
}

bool AnsiByte(QChar c, uchar &byte)
{
    const char16_t u = c.unicode();
    // The same split in reverse. U+0080 is in neither part, since byte 0x80 stands for U+20AC, and
    // is refused.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        byte = uchar(u);
        return true;
    }
    const auto it = InverseAnsi().constFind(u);
    if (it == InverseAnsi().cend())
        return false;
    byte = it.value();
    return true;
}

QChar OemChar(uchar byte)
{
    return byte >= 0x80 ? QChar(kOem80[byte - 0x80]) : QChar(char16_t(byte));
}

bool OemByte(QChar c, uchar &byte)
{
    const char16_t u = c.unicode();
    // Only the ASCII half maps onto itself here; U+00E9, for one, is byte 0x82.
    if (u < 0x80) {
        byte = uchar(u);
        return true;
    }
    const auto it = InverseOem().constFind(u);
    if (it == InverseOem().cend())
        return false;
    byte = it.value();
    return true;
}

QByteArray ToAnsi(const QString &text)
{
    return Encoder(text, AnsiByte);
}

QString FromAnsi(const QByteArray &bytes)
{
    return Decoder(bytes, AnsiChar);
}

QByteArray ToUtf8Bom(const QString &text)
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString FromUtf8OrAnsi(const QByteArray &bytes)
{
    QByteArrayView reste(bytes);
    if (reste.startsWith("\xEF\xBB\xBF"))
        reste = reste.sliced(3);
    QString texte;
    texte.reserve(reste.size());
    while (!reste.isEmpty()) {
        // Cutting at line feeds before decoding is sound because that byte never occurs inside a
        // multi-byte UTF-8 sequence. The line keeps its "\n", and a last line without one is taken
        // whole.
        const qsizetype fin = reste.indexOf('\n');
        const QByteArrayView ligne = fin < 0 ? reste : reste.first(fin + 1);
        reste = reste.sliced(ligne.size());
        // A new stateless decoder for each line: a sequence cut short at the end counts as an
        // error instead of waiting for more bytes, and an error does not carry over to the next
        // line.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // Stored as a QString to make the decoding happen now; the decoder works lazily, and
        // hasError() means nothing before that.
        const QString decode = utf8(ligne);
        // A line holding the byte E9 and a line feed is not UTF-8 and is read as ANSI "é"; with C3
        // A9 it is valid and gives the same "é".
        texte += utf8.hasError() ? FromAnsi(ligne.toByteArray()) : decode;
    }
    return texte;
}

QByteArray ToOem(const QString &text)
{
    return Encoder(text, OemByte);
}

QString FromOem(const QByteArray &bytes)
{
    return Decoder(bytes, OemChar);
}

} // namespace CodePage
