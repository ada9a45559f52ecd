#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

QEL_DECLARE_EXCEPTION(EMessageMail, Exception);

// One e-mail as it travels: headers, a plain or HTML body in UTF-8 and file attachments, written as
// an Internet message (CR LF lines, MIME parts, encoded headers, quoted-printable text, Base64 files).
struct TMessageMail
{
    QString Expediteur;
    QStringList Destinataires;
    QString Sujet;
    QString Texte;
    bool EstHtml = false;
    // Paths of the files to attach, in order.
    QStringList Fichiers;

    // Left empty, they are drawn when the message is written: now, a random boundary and identifier.
    QDateTime Date;
    QByteArray Frontiere;
    QByteArray IdMessage;

    // The message's bytes. Raises EMessageMail when an attachment cannot be read.
    QByteArray Construire() const;
};

namespace MessageMail {

// A header's text as it may stand in a header: printable ASCII short enough for one line as it is,
// anything else as UTF-8 encoded words folded over lines. Line breaks and control characters become
// blanks, so that no text can add a header of its own.
QByteArray EncoderEnTete(const QString &Texte);
// Text as quoted-printable UTF-8 with CR LF line ends and lines of at most 76 characters. A line
// starting with "." has it encoded, so that no line of the message can end the mail transfer.
QByteArray QuotedPrintable(const QString &Texte);

} // namespace MessageMail
