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

} // namespace CodePage
