#pragma once

#include <QByteArray>
#include <QString>

// The two single-byte code pages the system's files use: "ANSI" is Windows-1252, "OEM" is code
// page 850. Characters a code page lacks are written as "?".
namespace CodePage {

QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
QByteArray ToOem(const QString &text);
QString FromOem(const QByteArray &bytes);

// The character of one byte, and the byte of one character (false when the page lacks it).
QChar AnsiChar(uchar byte);
bool AnsiByte(QChar c, uchar &byte);
QChar OemChar(uchar byte);
bool OemByte(QChar c, uchar &byte);

// Files written for users are UTF-8; a CSV file starts with the byte-order mark, by which
// spreadsheets know it is UTF-8 rather than their own code page.
QByteArray ToUtf8Bom(const QString &text);
// A text file written as UTF-8 (its byte-order mark dropped) or, when its bytes are not UTF-8, by
// an older version in the ANSI code page; each line decided on its own, since a file appended to
// across versions holds both.
QString FromUtf8OrAnsi(const QByteArray &bytes);

} // namespace CodePage
