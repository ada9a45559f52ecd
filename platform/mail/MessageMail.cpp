/*
 * Builds the full text of an Internet message, headers and body, as bytes ready to be sent.
 * Construire writes the headers, then the text as quoted-printable; with attachments it wraps the
 * text and each file, in Base64, between boundary lines. The helpers keep lines short and turn
 * control characters in header values into blanks, since a line break there would start another
 * header. A file that cannot be opened raises EMessageMail, and no message is returned.
 */
#include "platform/mail/MessageMail.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLongueurLigne = 76;
// UTF-8 bytes per encoded word: 60 Base64 characters, so that "=?UTF-8?B?...?=" stays under 76.
constexpr int kOctetsParMot = 45;

// Octets must be a multiple of 4, because the generator fills whole 32-bit words and the array
// starts uninitialized. The hexadecimal result is twice as long: 12 bytes give 24 digits.
QByteArray Aleatoire(int Octets)
{
    QByteArray resultat(Octets, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(resultat.data()), Octets / 4);
    return resultat.toHex();
}

// Line breaks, tabs and other control characters become blanks.
QString SansControle(const QString &Texte)
{
    QString resultat = Texte;
    for (QChar &c : resultat)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return resultat;
}

bool EstAsciiImprimable(const QString &Texte)
{
    for (const QChar c : Texte)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// The UTF-8 bytes cut into pieces of at most Taille bytes, never inside a character.
QList<QByteArray> Decouper(const QByteArray &Utf8, int Taille)
{
    QList<QByteArray> morceaux;
    qsizetype debut = 0;
    while (debut < Utf8.size()) {
        qsizetype fin = qMin(debut + Taille, Utf8.size());
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its first
        // byte. With Taille 45 and a two-byte "é" at positions 44 and 45, the piece ends after 44
        // bytes and the next starts with "é". Taille must be at least 4, the longest UTF-8
        // character, or a piece could be empty and the loop would not advance.
        while (fin < Utf8.size() && fin > debut && (uchar(Utf8[fin]) & 0xC0) == 0x80)
            --fin;
        morceaux.append(Utf8.mid(debut, fin - debut));
        debut = fin;
    }
    return morceaux;
}

// The last line also ends with a line break, so a boundary can follow directly. 100 bytes give 136
// characters, in lines of 76 and 60; no bytes give no line.
QByteArray Base64EnLignes(const QByteArray &Octets)
{
    const QByteArray b64 = Octets.toBase64();
    QByteArray resultat;
    resultat.reserve(b64.size() + b64.size() / kLongueurLigne * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += kLongueurLigne)
        resultat += b64.mid(i, kLongueurLigne) + "\r\n";
    return resultat;
}

// A parameter of a part's header (a file name): quoted when it is plain ASCII, else in the
// extended form "name*=UTF-8''..." that mail programs read for any character.
QByteArray Parametre(const QByteArray &Nom, const QString &Valeur)
{
    const QString v = SansControle(Valeur);
    // A quote or backslash would need escaping inside the quoted form, and a long name would
    // stretch the line, so these take the extended form too.
    if (EstAsciiImprimable(v) && !v.contains(u'"') && !v.contains(u'\\') && v.size() <= 60)
        return Nom + "=\"" + v.toLatin1() + '"';
    // "Été.pdf" becomes %C3%89t%C3%A9.pdf; the characters listed stay as they are.
    return Nom + "*=UTF-8''" + v.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
}

QByteArray ListeAdresses(const QStringList &Adresses)
{
    QByteArrayList liste;
    for (const QString &a : Adresses)
        liste.append(SansControle(a).toUtf8());
    return liste.join(",\r\n ");
}

QByteArray DateMessage(const QDateTime &Date)
{
    const QDateTime d = Date.isValid() ? Date : QDateTime::currentDateTime();
    const int decalage = d.offsetFromUtc() / 60;
    // The sign is written apart and the parts come from the absolute value, so that neither
    // carries a minus: -210 minutes gives -0330.
    const QString zone =
        QString(decalage < 0 ? u'-' : u'+') +
        u"%1%2"_s.arg(qAbs(decalage) / 60, 2, 10, QChar(u'0')).arg(qAbs(decalage) % 60, 2, 10, QChar(u'0'));
    // Day and month names are the English ones whatever the settings.
    return (QLocale::c().toString(d, u"ddd, d MMM yyyy hh:mm:ss "_s) + zone).toLatin1();
}

QByteArray PartieTexte(const TMessageMail &Message)
{
    return QByteArray("Content-Type: ") + (Message.EstHtml ? "text/html" : "text/plain") +
           "; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "\r\n" +
           MessageMail::QuotedPrintable(Message.Texte);
}

QByteArray PartieFichier(const QString &Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EMessageMail(u"Pièce jointe illisible : %1 (%2)"_s.arg(Chemin, fichier.errorString()));
    const QByteArray contenu = fichier.readAll();
    const QString nom = QFileInfo(Chemin).fileName();
    // The type is taken from the file name alone, without looking at the content.
    const QString type = QMimeDatabase().mimeTypeForFile(Chemin, QMimeDatabase::MatchExtension).name();
    return "Content-Type: " + type.toLatin1() + "; " + Parametre("name", nom) +
           "\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; " +
           Parametre("filename", nom) + "\r\n\r\n" + Base64EnLignes(contenu);
}

} // namespace

namespace MessageMail {

QByteArray EncoderEnTete(const QString &Texte)
{
    const QString texte = SansControle(Texte);
    // "Subject: " and the text fit one line of 78 characters.
    if (EstAsciiImprimable(texte) && texte.size() <= 69)
        return texte.toLatin1();
    QByteArrayList mots;
    // Each word is encoded on its own and must hold whole characters, hence Decouper. Mail
    // programs drop the line break and blank between two encoded words, so the folding adds
    // nothing to the text.
    for (const QByteArray &morceau : Decouper(texte.toUtf8(), kOctetsParMot))
        mots.append("=?UTF-8?B?" + morceau.toBase64() + "?=");
    return mots.join("\r\n ");
}

QByteArray QuotedPrintable(const QString &Texte)
{
    QString texte = Texte;
    // The pair is replaced first; otherwise a CR LF would count as two line breaks.
    texte.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QByteArray resultat;
    const QList<QByteArray> lignes = texte.toUtf8().split('\n');
    for (const QByteArray &ligne : lignes) {
        QByteArray sortie;
        int longueur = 0;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            const auto c = uchar(ligne[i]);
            const bool dernier = i == ligne.size() - 1;
            const bool blanc = c == ' ' || c == '\t';
            // A blank ending a line is encoded because mail transport may strip it, and a point
            // starting a line because SMTP gives it a meaning there. "é=" becomes =C3=A9=3D.
            const bool tel =
                (c >= 33 && c <= 126 && c != '=' && !(c == '.' && longueur == 0)) || (blanc && !dernier);
            const QByteArray jeton = tel ? QByteArray(1, char(c))
                                         : '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft break keeps each line within 76 characters, the "=" included.
            if (longueur + jeton.size() > kLongueurLigne - 1) {
                sortie += "=\r\n";
                longueur = 0;
                // The token was chosen while the point stood inside a line; after the soft break
                // it starts one, so it is encoded here.
                if (c == '.') {
                    sortie += "=2E";
                    longueur = 3;
                    continue;
                }
            }
            sortie += jeton;
            longueur += int(jeton.size());
        }
        resultat += sortie + "\r\n";
    }
    return resultat;
}

} // namespace MessageMail

QByteArray TMessageMail::Construire() const
{
    // The generated boundary cannot occur in a part's body: quoted-printable never puts "_" after
    // "=", and Base64 has no "_". A boundary set in Frontiere is used as it stands.
    const QByteArray frontiere = Frontiere.isEmpty() ? "=_QEL_" + Aleatoire(12) : Frontiere;
    QByteArray id = IdMessage;
    if (id.isEmpty()) {
        QString domaine = Expediteur.section(u'@', 1).trimmed();
        // A ">" would close the identifier early; a sender written as a name with the address in
        // angle brackets leaves one here and so gets localhost.
        if (domaine.isEmpty() || !EstAsciiImprimable(domaine) || domaine.contains(u'>'))
            domaine = u"localhost"_s;
        id = Aleatoire(16) + '@' + domaine.toLatin1();
    }

    QByteArray entetes = "Date: " + DateMessage(Date) + "\r\nFrom: " + SansControle(Expediteur).toUtf8() +
                         "\r\nTo: " + ListeAdresses(Destinataires) +
                         "\r\nSubject: " + MessageMail::EncoderEnTete(Sujet) + "\r\nMessage-ID: <" + id +
                         ">\r\nMIME-Version: 1.0\r\n";
    // Without attachments, the headers of the text part complete those of the message, and the
    // blank line that PartieTexte writes ends them all.
    if (Fichiers.isEmpty())
        return entetes + PartieTexte(*this);

    QByteArray message = entetes + "Content-Type: multipart/mixed; boundary=\"" + frontiere +
                         "\"\r\n"
                         "\r\n"
                         "--" +
                         frontiere + "\r\n" + PartieTexte(*this);
    for (const QString &fichier : Fichiers)
        message += "--" + frontiere + "\r\n" + PartieFichier(fichier);
    // The two hyphens after the boundary mark the end of the last part.
    return message + "--" + frontiere + "--\r\n";
}
