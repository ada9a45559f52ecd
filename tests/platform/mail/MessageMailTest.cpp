// The Internet message: its exact bytes, encoded headers that no text can break, quoted-printable text.
#include "platform/mail/MessageMail.h"
#include "base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

TEST(MessageMail, ExactBytesWithAnAttachment)
{
    const QString piece = PrivateTemp::Folder() + u"/relevé.txt"_s;
    {
        // The inner scope closes the file, which writes out its buffer before the message reads
        // it. The three bytes abc appear below as YWJj in base64.
        QFile f(piece);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    TMessageMail m;
    m.Expediteur = u"support@qel-essai.fr"_s;
    m.Destinataires = {u"a@x.fr"_s};
    m.Sujet = u"Relevé de décembre"_s;
    m.Texte = u"Bonjour Éric,\nVoir = pièce jointe."_s;
    m.Fichiers = {piece};
    // The date, the boundary and the identifier are fixed so that the whole message can be
    // compared byte for byte. The offset of 3600 seconds is written as +0100.
    m.Date = QDateTime(QDate(2026, 12, 13), QTime(16, 30, 5), QTimeZone(3600));
    m.Frontiere = "=_QEL_essai";
    m.IdMessage = "1@qel-essai.fr";

    EXPECT_EQ(m.Construire(),
              QByteArray("Date: Sun, 13 Dec 2026 16:30:05 +0100\r\n"
                         "From: support@qel-essai.fr\r\n"
                         "To: a@x.fr\r\n"
                         "Subject: =?UTF-8?B?UmVsZXbDqSBkZSBkw6ljZW1icmU=?=\r\n"
                         "Message-ID: <1@qel-essai.fr>\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"=_QEL_essai\"\r\n"
                         "\r\n"
                         "--=_QEL_essai\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n"
                         "Content-Transfer-Encoding: quoted-printable\r\n"
                         "\r\n"
                         "Bonjour =C3=89ric,\r\n"
                         "Voir =3D pi=C3=A8ce jointe.\r\n"
                         "--=_QEL_essai\r\n"
                         "Content-Type: text/plain; name*=UTF-8''relev%C3%A9.txt\r\n"
                         "Content-Transfer-Encoding: base64\r\n"
                         "Content-Disposition: attachment; filename*=UTF-8''relev%C3%A9.txt\r\n"
                         "\r\n"
                         "YWJj\r\n"
                         "--=_QEL_essai--\r\n"));

    // A file that cannot be found must stop the whole message; it may not go out without its
    // attachment.
    m.Fichiers = {PrivateTemp::Folder() + u"/absent.pdf"_s};
    EXPECT_THROW(m.Construire(), EMessageMail);
}

TEST(MessageMail, HeadersNeverBreakAndDecodeBack)
{
    EXPECT_EQ(MessageMail::EncoderEnTete(u"Essai"_s), "Essai");
    // A line break cannot add a header of its own.
    EXPECT_EQ(MessageMail::EncoderEnTete(u"Objet\r\nBcc: x@y.fr"_s), "Objet  Bcc: x@y.fr");

    // The texts mix character widths: 70 one-byte letters, 100 letters of two bytes (200 bytes),
    // and 9 times 18 bytes with characters of three. Each needs encoding, the first one although
    // it is plain ASCII.
    for (const QString &texte : {QString(70, u'a'), QString(100, u'é'), u"€ – 日本語 "_s.repeated(9)}) {
        SCOPED_TRACE(texte.toStdString());
        const QByteArray entete = MessageMail::EncoderEnTete(texte);
        QByteArray utf8;
        for (const QByteArray &ligne : entete.split('\n')) {
            const QByteArray mot = ligne.trimmed();
            // The line is measured before trimming, so the blank that starts a continuation line
            // counts towards the 76.
            EXPECT_LE(ligne.size(), 76);
            ASSERT_TRUE(mot.startsWith("=?UTF-8?B?") && mot.endsWith("?="));
            // The opening mark has 10 characters and the closing one 2, hence the start at 10 and
            // the 12 taken off. A character cut between two words would decode to a replacement
            // character and give other bytes when encoded again.
            const QByteArray morceau = QByteArray::fromBase64(mot.mid(10, mot.size() - 12));
            // Each word holds whole characters.
            EXPECT_EQ(QString::fromUtf8(morceau).toUtf8(), morceau);
            utf8 += morceau;
        }
        EXPECT_EQ(QString::fromUtf8(utf8), texte);
    }
}

TEST(MessageMail, QuotedPrintableLines)
{
    // A line holds at most 75 characters before the soft break "=", so 100 letters split into 75
    // and 25. After 74 letters the six characters of =C3=A9 move to the next line together. A
    // blank or tab at the end of a line is encoded, and so is a dot at its start, even when a soft
    // break put it there. CR LF, CR and LF each count as one line break.
    const struct
    {
        QString texte;
        QByteArray attendu;
    } cas[] = {
        {u"a=b"_s, "a=3Db\r\n"},
        {u"fin \nsuite\t"_s, "fin=20\r\nsuite=09\r\n"},
        {u".x\n."_s, "=2Ex\r\n=2E\r\n"},
        {u"a\r\nb\rc"_s, "a\r\nb\r\nc\r\n"},
        {QString(100, u'x'), QByteArray(75, 'x') + "=\r\n" + QByteArray(25, 'x') + "\r\n"},
        {QString(74, u'x') + u'é', QByteArray(74, 'x') + "=\r\n=C3=A9\r\n"},
        {QString(75, u'x') + u'.', QByteArray(75, 'x') + "=\r\n=2E\r\n"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(MessageMail::QuotedPrintable(c.texte), c.attendu) << c.texte.toStdString();
}

} // namespace
