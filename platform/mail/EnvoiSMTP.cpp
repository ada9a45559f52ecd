/*
 * Sends one finished message to a mail server through libcurl and waits until the exchange ends.
 * Envoyer first checks the host, port and addresses, so that input failing these checks is refused
 * before a connection is opened, then sets up a handle whose transfer pulls the message through
 * Lire. The recipient list, the reading position and the error buffer are local to the call, so
 * calls share only libcurl's one-time set-up.
 */
#include "platform/mail/EnvoiSMTP.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace EnvoiSMTP {

namespace {

void InitialiserCurl()
{
    // The library's global set-up is not safe to run from several threads at once.
    static std::once_flag fait;
    std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TLecture
{
    const QByteArray *Octets = nullptr;
    qsizetype Position = 0;
};

// libcurl calls this again and again for the next piece of the message. A call copies the smaller
// of the room offered and the bytes left; 0 at the end tells libcurl the body is complete. With
// room for 65536 bytes, a message of 100000 goes out as 65536, 34464, then 0.
size_t Lire(char *Tampon, size_t Taille, size_t Nombre, void *Contexte)
{
    auto *l = static_cast<TLecture *>(Contexte);
    const qsizetype n = qMin(qsizetype(Taille * Nombre), l->Octets->size() - l->Position);
    std::memcpy(Tampon, l->Octets->constData() + l->Position, size_t(n));
    l->Position += n;
    return size_t(n);
}

// Owns the libcurl list, so that the early returns of Envoyer free it too.
struct TListe
{
    curl_slist *Liste = nullptr;
    ~TListe() { curl_slist_free_all(Liste); }
    bool Ajouter(const QByteArray &Ligne)
    {
        // A failed append returns null and leaves the old list as it was, so the head is replaced
        // only on success; otherwise the entries already added would leak.
        curl_slist *l = curl_slist_append(Liste, Ligne.constData());
        if (l)
            Liste = l;
        return l != nullptr;
    }
};

// A host name or address (IPv6 with ":") that cannot carry a path, an account or a port of its own
// into the server's address.
bool EstHoteValide(const QString &Hote)
{
    if (Hote.isEmpty())
        return false;
    for (const QChar c : Hote)
        if (c.unicode() > 0x7e || !(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':'))
            return false;
    return true;
}

} // namespace

bool EstAdresseEnveloppe(const QString &Adresse)
{
    if (Adresse.isEmpty() || !Adresse.contains(u'@'))
        return false;
    for (const QChar c : Adresse)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>')
            return false;
    return true;
}

bool Envoyer(const TServeurSMTP &Serveur, const QString &Expediteur, const QStringList &Destinataires,
             const QByteArray &Message, QString &Erreur)
{
    Erreur.clear();
    if (!EstHoteValide(Serveur.Hote) || Serveur.Port <= 0 || Serveur.Port > 65535) {
        Erreur = u"Serveur SMTP incorrect : \"%1:%2\""_s.arg(Serveur.Hote).arg(Serveur.Port);
        return false;
    }
    if (!EstAdresseEnveloppe(Expediteur)) {
        Erreur = u"Adresse d'expéditeur incorrecte : \"%1\""_s.arg(Expediteur);
        return false;
    }
    if (Destinataires.isEmpty()) {
        Erreur = u"Aucun destinataire."_s;
        return false;
    }
    // Declared before the handle so that it is destroyed after it: libcurl keeps the list's
    // pointer, not a copy.
    TListe destinataires;
    for (const QString &d : Destinataires) {
        if (!EstAdresseEnveloppe(d)) {
            Erreur = u"Adresse de destinataire incorrecte : \"%1\""_s.arg(d);
            return false;
        }
        destinataires.Ajouter('<' + d.toUtf8() + '>');
    }

    InitialiserCurl();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        Erreur = u"Client SMTP indisponible."_s;
        return false;
    }
    // Brackets keep the colons of an IPv6 address apart from the one before the port.
    const QString hote = Serveur.Hote.contains(u':') ? u'[' + Serveur.Hote + u']' : Serveur.Hote;
    const QByteArray adresse = u"smtp://%1:%2"_s.arg(hote).arg(Serveur.Port).toUtf8();
    const QByteArray expediteur = '<' + Expediteur.toUtf8() + '>';
    const QByteArray utilisateur = Serveur.Utilisateur.toUtf8();
    const QByteArray motDePasse = Serveur.MotDePasse.toUtf8();
    const QByteArray autorites = Serveur.CheminCertificatsAC.toLocal8Bit();
    TLecture lecture{&Message, 0};
    char tampon[CURL_ERROR_SIZE] = {};

    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, adresse.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // TLS before anything else, or no exchange at all.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host connected to; the authority check
    // alone would accept another server's certificate.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!autorites.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, autorites.constData());
    if (!utilisateur.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, utilisateur.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, motDePasse.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, expediteur.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinataires.Liste);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, Lire);
    curl_easy_setopt(c, CURLOPT_READDATA, &lecture);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(Message.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(Serveur.DelaiSecondes));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(Serveur.DelaiSecondes));
    // With the next option, gives up when less than one byte a second passes for DelaiSecondes. A
    // long message may take longer than that delay as long as it keeps moving.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(Serveur.DelaiSecondes));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, tampon);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return true;
    // The buffer holds libcurl's detailed reason when there is one; otherwise the general text for
    // the code is used.
    const QString detail = QString::fromUtf8(tampon).trimmed();
    Erreur = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
    return false;
}

} // namespace EnvoiSMTP
