/*
 * Sends HTTP and HTTPS requests through libcurl, whose functions are looked up with dlopen and
 * reached through one shared table. A request goes from the properties to PreparerCorps, which
 * builds the form or multipart body, then to Echanger, which merges the headers, sets up the
 * handle and runs the exchange. While it runs, the callbacks share one TTransfert that gathers the
 * status line, headers and body and measures the silence of the server. Echanger then fills the
 * reply fields, and Execute repeats the exchange once after a reset connection. A failure that
 * remains goes to TerminerEnErreur, which decides whether it becomes an exception.
 */
#include "dal/engines/WebPostService.h"

#include "base/CodePages.h"
#include "base/Encodage.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

// Only the library's types and constants: its functions are found at run time (BibliothequeCurl()).
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cerrno>
#include <dlfcn.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// This and the next constant are whole header lines, since they become the text of FHeader that
// LireEnTetes splits; kContentType is just a name, used for look-ups in the list.
const QString kEnTeteFormulaire = u"Content-Type: application/x-www-form-urlencoded"_s;
const QString kEnTeteXML = u"Content-Type: text/xml, application/xml"_s;
const QString kContentType = u"Content-Type"_s;

// The socket error numbers by which the web-service engine recognises a refused and a reset
// connection in a failure's text.
constexpr int kErreurConnexionRefusee = 10061;
constexpr int kErreurConnexionReinitialisee = 10054;

// The number has to stay in the text, as callers search for it: 10061 gives "Erreur de socket n°
// 10061", a line break, then the explanation.
QString MessageErreurSocket(int Numero, const QString &Texte)
{
    return u"Erreur de socket n° %1\r\n%2"_s.arg(Numero).arg(Texte);
}

// libcurl is loaded on the first web request rather than with the program: with the thirty
// libraries it needs (TLS, Kerberos, LDAP, ...) it took about a third of the start of every program
// linking the engines, and most of them never reach a web service.
struct TCurl
{
    // decltype takes the signatures from curl.h without calling or referencing the functions, so
    // the program needs no link to libcurl.
    decltype(&::curl_global_init) GlobalInit;
    decltype(&::curl_easy_init) EasyInit;
    decltype(&::curl_easy_cleanup) EasyCleanup;
    decltype(&::curl_easy_reset) EasyReset;
    decltype(&::curl_easy_setopt) EasySetopt;
    decltype(&::curl_easy_perform) EasyPerform;
    decltype(&::curl_easy_getinfo) EasyGetinfo;
    decltype(&::curl_easy_strerror) EasyStrerror;
    decltype(&::curl_slist_append) SlistAppend;
    decltype(&::curl_slist_free_all) SlistFreeAll;
};

// The table is a static local, so the language lets one thread fill it while others wait, and
// later calls return the same table.
const TCurl &BibliothequeCurl()
{
    // A failed load throws and is tried again at the next request.
    static const TCurl curl = [] {
        // RTLD_NOW resolves the library's symbols here, so an incomplete installation fails at
        // loading and not in the middle of a request. The handle stays open because the pointers
        // in the table lead into the library.
        void *bibliotheque = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!bibliotheque)
            throw EWebPostService(u"La bibliothèque libcurl n'a pas pu être chargée : %1"_s.arg(
                QString::fromLocal8Bit(dlerror())));
        // The pointer type is deduced from the field passed in, and the cast is unchecked: the
        // name given must be that of the function the field was declared from.
        auto trouver = [bibliotheque](auto &fonction, const char *nom) {
            fonction =
                reinterpret_cast<std::remove_reference_t<decltype(fonction)>>(dlsym(bibliotheque, nom));
            if (!fonction)
                throw EWebPostService(
                    u"La bibliothèque libcurl n'a pas la fonction %1."_s.arg(QLatin1StringView(nom)));
        };
        // The fields start without a value, so a function added to TCurl also needs its line here
        // before anything calls it.
        TCurl c;
        trouver(c.GlobalInit, "curl_global_init");
        trouver(c.EasyInit, "curl_easy_init");
        trouver(c.EasyCleanup, "curl_easy_cleanup");
        trouver(c.EasyReset, "curl_easy_reset");
        trouver(c.EasySetopt, "curl_easy_setopt");
        trouver(c.EasyPerform, "curl_easy_perform");
        trouver(c.EasyGetinfo, "curl_easy_getinfo");
        trouver(c.EasyStrerror, "curl_easy_strerror");
        trouver(c.SlistAppend, "curl_slist_append");
        trouver(c.SlistFreeAll, "curl_slist_free_all");
        return c;
    }();
    return curl;
}

// If loading the library throws, call_once leaves the flag unset and the next client tries again.
// It must run before EasyInit, which is why the TClient constructor calls it first.
void InitialiserCurl()
{
    // The library's global set-up is not safe to run from several threads at once.
    static std::once_flag fait;
    std::call_once(fait, [] { BibliothequeCurl().GlobalInit(CURL_GLOBAL_DEFAULT); });
}

// One request header. Retirer and an empty Valeur are different cases: the first suppresses the
// header, the second sends it with no value.
struct TEnTete
{
    QString Nom;
    QString Valeur;
    // A header of the library's own that must not be sent.
    bool Retirer = false;
};

// Puts the header in place of one of the same name, or at the end.
void DefinirEnTete(QList<TEnTete> &EnTetes, const TEnTete &EnTete)
{
    // Names are compared without case, as HTTP requires. The whole entry is replaced, Retirer
    // included, so a caller's "accept: text/xml" turns the suppressed "Accept" into a header that
    // is sent.
    for (TEnTete &e : EnTetes)
        if (e.Nom.compare(EnTete.Nom, Qt::CaseInsensitive) == 0) {
            e = EnTete;
            return;
        }
    EnTetes.append(EnTete);
}

// An entry marked Retirer counts as absent, because it stands for a header that will not be sent.
bool ContientEnTete(const QList<TEnTete> &EnTetes, const QString &Nom)
{
    for (const TEnTete &e : EnTetes)
        if (!e.Retirer && e.Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Drops the entry from the list altogether, unlike Retirer, which keeps an entry telling libcurl
// to hold back its own header.
void RetirerEnTete(QList<TEnTete> &EnTetes, const QString &Nom)
{
    EnTetes.removeIf([&](const TEnTete &e) { return e.Nom.compare(Nom, Qt::CaseInsensitive) == 0; });
}

// The lines "Name: value" of a header text split at CR LF. The value is everything after the
// first colon, so that values holding a colon (addresses, times) travel whole.
QList<TEnTete> LireEnTetes(const QString &Texte)
{
    QList<TEnTete> resultat;
    // "X-Heure: 10:20" followed by CR LF gives the name "X-Heure" and the value "10:20"; the empty
    // piece after the line break has no colon and is skipped. Of two lines with the same name, the
    // later value is kept.
    for (const QString &ligne : Texte.split(u"\r\n"_s)) {
        const qsizetype deuxPoints = ligne.indexOf(u':');
        if (deuxPoints < 0)
            continue;
        const QString nom = ligne.left(deuxPoints).trimmed();
        // A name with blanks or line breaks inside would break the request apart.
        if (nom.isEmpty() || nom.contains(QRegularExpression(u"[\\s]"_s)))
            continue;
        QString valeur = ligne.mid(deuxPoints + 1).trimmed();
        // The split removes CR LF pairs, but a lone CR or LF can remain in the value and would
        // start a new line in the request.
        valeur.replace(u'\r', u' ').replace(u'\n', u' ');
        DefinirEnTete(resultat, {nom, valeur});
    }
    return resultat;
}

// Owns the libcurl list and frees it on destruction. It must not be copied, or the same list would
// be freed twice, and it must outlive the exchange, since libcurl reads the list without copying
// it.
struct TListeEnTetes
{
    curl_slist *Liste = nullptr;
    ~TListeEnTetes() { BibliothequeCurl().SlistFreeAll(Liste); }
    void Ajouter(const QByteArray &Ligne)
    {
        // The append returns null on failure and leaves the old list as it was, so the head is
        // replaced on success alone; assigning null would lose the list. The text itself is
        // copied, so a temporary may be passed.
        if (curl_slist *l = BibliothequeCurl().SlistAppend(Liste, Ligne.constData()))
            Liste = l;
    }
};

// The quoted name of a multipart field or file, escaped as browsers do.
QByteArray NomMultipart(const QString &Nom)
{
    // A quote or line break would end the quoted name early: a"b becomes "a%22b" with its
    // surrounding quotes.
    QByteArray octets = Nom.toUtf8();
    octets.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + octets + '"';
}

// Characters a URL may not hold as they stand (blanks, non-ASCII) are percent-encoded; the
// delimiters and escapes already written are kept.
QByteArray EncoderAdresse(const QString &Adresse)
{
    static const QByteArray interdits = "\"<>\\^`{|}";
    QByteArray resultat;
    // Works on the UTF-8 bytes: "é" is C3 A9 and becomes "%C3%A9", while "%20" passes unchanged
    // because "%" is not in the forbidden set.
    for (const char c : Adresse.toUtf8()) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and pass for
        // control characters. The padding below gives a tab "%09" rather than "%9".
        const auto octet = uchar(c);
        if (octet <= 0x20 || octet >= 0x7f || interdits.contains(c))
            resultat += '%' + QByteArray::number(octet, 16).toUpper().rightJustified(2, '0');
        else
            resultat += c;
    }
    return resultat;
}

// The reply body as text, by the charset the reply names; UTF-8 when it names none.
QString TexteReponse(const QByteArray &Octets, const QString &TypeContenu)
{
    // The capture stops at a quote, semicolon or blank, so charset="UTF-8" yields utf-8 once
    // lowered. Without a match the capture is empty, which leads to the UTF-8 case.
    static const QRegularExpression charset(u"charset\\s*=\\s*\"?([^\";\\s]+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QString nom = charset.match(TypeContenu).captured(1).toLower();
    if (nom.isEmpty() || nom == u"utf-8"_s || nom == u"utf8"_s)
        return QString::fromUtf8(Octets);
    // Servers that say Latin-1 mostly mean its Windows superset.
    if (nom == u"windows-1252"_s || nom == u"cp1252"_s || nom == u"iso-8859-1"_s || nom == u"latin1"_s ||
        nom == u"us-ascii"_s)
        return CodePage::FromAnsi(Octets);
    // Any other charset is left to Qt; a name it does not know falls back to UTF-8 instead of
    // failing the request.
    QStringDecoder decodeur(nom.toLatin1().constData());
    if (decodeur.isValid())
        return decodeur.decode(Octets);
    return QString::fromUtf8(Octets);
}

// What the callbacks of one exchange share.
struct TTransfert
{
    CURL *Curl = nullptr;
    QByteArray Reponse;
    // When set, the body goes into this buffer and Reponse stays empty. The buffer belongs to the
    // poster, not to the transfer.
    QBuffer *Flux = nullptr;
    QByteArray LigneStatut;
    QByteArrayList Lignes;
    // Read time-out: the longest silence once connected, in milliseconds (0: none).
    int DelaiLecture = 0;
    // Time since the last sign of activity. It must be started before the exchange, because the
    // callbacks call restart(), which needs a valid timer.
    QElapsedTimer Silence;
    bool Connecte = false;
    // Set by Progression when it aborts, so that MessageEchec can tell a read time-out from other
    // failures.
    bool DelaiDepasse = false;
    // The upload count seen at the last call of Progression, kept to notice that sending has
    // advanced.
    curl_off_t Envoye = 0;
};

// Called for each piece of the body. libcurl takes a return value other than the number of bytes
// given as a failure and ends the transfer, which is how a buffer that cannot be opened or written
// is reported. The bodies of error replies pass here too, and TerminerEnErreur reads them back
// from the buffer.
size_t RecevoirCorps(char *Donnees, size_t Taille, size_t Nombre, void *Contexte)
{
    auto *t = static_cast<TTransfert *>(Contexte);
    const qint64 n = qint64(Taille * Nombre);
    t->Silence.restart();
    if (t->Flux) {
        if (!t->Flux->isOpen() && !t->Flux->open(QIODevice::ReadWrite))
            return 0;
        return size_t(t->Flux->write(Donnees, n));
    }
    t->Reponse.append(Donnees, n);
    return size_t(n);
}

// Called once per header line. The data has no terminating zero, hence the explicit length, and
// the full original length must be returned even though the line end is cut off the copy.
size_t RecevoirEnTete(char *Donnees, size_t Taille, size_t Nombre, void *Contexte)
{
    auto *t = static_cast<TTransfert *>(Contexte);
    const size_t n = Taille * Nombre;
    t->Silence.restart();
    QByteArray ligne(Donnees, qsizetype(n));
    while (ligne.endsWith('\n') || ligne.endsWith('\r'))
        ligne.chop(1);
    // Each reply (an interim "100 Continue", then the final one) starts with its status line.
    if (ligne.startsWith("HTTP/")) {
        // Clearing the lines here leaves just the headers of the last reply, so those of an
        // interim reply do not mix with the final ones.
        t->LigneStatut = ligne;
        t->Lignes.clear();
    } else if (!ligne.isEmpty()) {
        t->Lignes.append(ligne);
    }
    return n;
}

// Runs once the connection is ready and before the request is sent. Silence is counted from here,
// so that time spent connecting is not charged to the read time-out.
int AvantRequete(void *Contexte, char *, char *, int, int)
{
    auto *t = static_cast<TTransfert *>(Contexte);
    t->Connecte = true;
    t->Silence.restart();
    return CURL_PREREQFUNC_OK;
}

// libcurl calls this about once a second even when nothing moves, so a silent server is noticed
// without any data arriving; the abort can therefore come slightly after the limit. A non-zero
// result stops the transfer.
int Progression(void *Contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t Envoye)
{
    auto *t = static_cast<TTransfert *>(Contexte);
    if (t->DelaiLecture <= 0 || !t->Connecte)
        return 0;
    // Sending a large body is activity although nothing is received: each advance of the count
    // restarts the silence.
    if (Envoye != t->Envoye) {
        t->Envoye = Envoye;
        t->Silence.restart();
        return 0;
    }
    if (t->Silence.elapsed() > t->DelaiLecture) {
        t->DelaiDepasse = true;
        return 1;
    }
    return 0;
}

// Both the system error and the libcurl code must match. The answer selects the message and also
// decides whether Execute sends the request again, so widening it widens the retries.
bool EstReinitialisation(CURLcode Code, long ErreurSysteme)
{
    return ErreurSysteme == ECONNRESET &&
           (Code == CURLE_RECV_ERROR || Code == CURLE_SEND_ERROR || Code == CURLE_SSL_CONNECT_ERROR);
}

// The message of a failed exchange. Refused and reset connections carry the socket error
// numbers the callers look for.
QString MessageEchec(CURLcode Code, long ErreurSysteme, const char *Tampon, bool DelaiLecture)
{
    // Tested first, because an abort by Progression reaches here as a general "aborted by
    // callback" code that would hide the real cause.
    if (DelaiLecture)
        return u"Délai de lecture dépassé."_s;
    if (Code == CURLE_COULDNT_CONNECT && ErreurSysteme == ECONNREFUSED)
        return MessageErreurSocket(kErreurConnexionRefusee, u"Connexion refusée."_s);
    if (EstReinitialisation(Code, ErreurSysteme))
        return MessageErreurSocket(kErreurConnexionReinitialisee,
                                   u"Connexion réinitialisée par le correspondant."_s);
    // No limit is set on the whole transfer, so this code comes from the connection phase.
    if (Code == CURLE_OPERATION_TIMEDOUT)
        return u"Délai de connexion dépassé."_s;
    // libcurl does not fill the buffer for every error; when it is blank, the general text for the
    // code is used.
    const QString detail = QString::fromUtf8(Tampon).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(BibliothequeCurl().EasyStrerror(Code)) : detail;
}

} // namespace

// The prefix opens a CDATA section that the suffix closes, so form text with "&" or "<" travels
// without XML escaping. Encapsuler and Desencapsuler compare both strings exactly.
const QString TWebPostService::PrefixeXML = u"<?xml version='1.0' encoding='utf-8'?><zuservice><![CDATA["_s;
const QString TWebPostService::SuffixeXML = u"]]></zuservice>"_s;

// Owns one libcurl handle. The handle also holds the live connections, which is why the poster
// keeps it between requests and why replacing it drops them.
struct TWebPostService::TClient
{
    CURL *Curl = nullptr;

    TClient()
    {
        InitialiserCurl();
        Curl = BibliothequeCurl().EasyInit();
        if (!Curl)
            throw EWebPostService(u"Le client HTTP n'a pas pu être créé."_s);
    }
    ~TClient() { BibliothequeCurl().EasyCleanup(Curl); }
};

// What PreparerCorps hands to Echanger. A non-empty TypeMultipart is the sign of a multipart body;
// both fields stay empty when there is neither a file nor an item.
struct TWebPostService::TCorps
{
    // The form text or the multipart stream, as the method sends it.
    QByteArray Formulaire;
    // The multipart content type with its boundary; empty otherwise.
    QByteArray TypeMultipart;
};

// Creating the client loads libcurl if that has not been done, so the constructor itself raises
// EWebPostService when the library is missing.
TWebPostService::TWebPostService(TComponent *AOwner, bool ConnexionPersistante)
    : TComponent(AOwner)
    , FConnexionPersistante(ConnexionPersistante)
    , FClient(std::make_unique<TClient>())
    , FHeader(kEnTeteFormulaire)
    , FItems(this)
    , FAgent(u"WebPostService"_s)
{}

// Defined here because destroying FClient needs the complete TClient, which the header merely
// declares.
TWebPostService::~TWebPostService() = default;

// The two ends are tested separately, so a text that has its prefix but no suffix receives the
// suffix alone.
QString TWebPostService::Encapsuler(const QString &Texte)
{
    QString resultat = Texte;
    if (!resultat.startsWith(PrefixeXML))
        resultat.prepend(PrefixeXML);
    if (!resultat.trimmed().endsWith(SuffixeXML))
        resultat.append(SuffixeXML);
    return resultat;
}

QString TWebPostService::Desencapsuler(const QString &Texte)
{
    QString resultat = Texte;
    if (resultat.startsWith(PrefixeXML))
        resultat.remove(0, PrefixeXML.size());
    // The trimmed copy is used just when the suffix is found; otherwise the text keeps its outer
    // blanks.
    const QString coupe = resultat.trimmed();
    if (coupe.endsWith(SuffixeXML))
        resultat = coupe.chopped(SuffixeXML.size());
    return resultat;
}

// The previous buffer is destroyed, so pointers obtained earlier from MemoryStreamFichier() become
// invalid. With null, the reply to a GET goes back to the text result.
void TWebPostService::SetMemoryStreamFichier(std::unique_ptr<QBuffer> Valeur)
{
    FMemoryStreamFichier = std::move(Valeur);
}

// Replaces the whole header text, in both directions: header lines of the caller's own must be set
// after this call or they are lost.
void TWebPostService::SetEncapsulerXML(bool Valeur)
{
    FEncapsulerXML = Valeur;
    FHeader = Valeur ? kEnTeteXML : kEnTeteFormulaire;
}

// Unwraps at each call, as FReponse keeps the text as received.
QString TWebPostService::PostResult() const
{
    return FEncapsulerXML ? Desencapsuler(FReponse) : FReponse;
}

QString TWebPostService::MethodeToString() const
{
    switch (FMethode) {
    case GET:
        return u"GET"_s;
    case POST:
        return u"POST"_s;
    case PUT:
        return u"PUT"_s;
    case DELETE:
        return u"DELETE"_s;
    case PATCH:
        return u"PATCH"_s;
    }
    return u"POST"_s;
}

bool TWebPostService::StrDansArrayErreur(const QString &Str)
{
    static const QStringList erreurs = {u"400"_s, u"405"_s, u"502"_s, u"503"_s, u"504"_s};
    return erreurs.contains(Str);
}

// " a=1 " becomes "?a=1", and an empty text stays empty so that the address gets no lone "?". A
// second pass changes nothing, which matters because Echanger stores the result and AdresseRequete
// normalises it again.
QString TWebPostService::NormaliserUrlParams() const
{
    QString params = FUrlParams.trimmed();
    if (!params.isEmpty() && !params.startsWith(u'?'))
        params.prepend(u'?');
    return params;
}

QString TWebPostService::AdresseRequete() const
{
    QString adresse = FModeHttps ? u"https://"_s : u"http://"_s;
    adresse += FServer;
    if (FPort != 0)
        adresse += u':' + QString::number(FPort);
    return adresse + u'/' + FAction + NormaliserUrlParams();
}

// A file path wins and gives a multipart body; otherwise the items give form text; otherwise the
// body is empty. It runs whatever the method, so a file that cannot be opened raises EFOpenError
// even for a GET.
TWebPostService::TCorps TWebPostService::PreparerCorps() const
{
    TCorps corps;
    if (!FCheminFichier.trimmed().isEmpty()) {
        QFile fichier(FCheminFichier);
        if (!fichier.open(QIODevice::ReadOnly))
            throw EFOpenError(u"Cannot open file \"%1\". %2"_s.arg(QDir::toNativeSeparators(FCheminFichier),
                                                                   fichier.errorString()));
        // The file is held in memory whole, since the boundary is checked against its content and
        // the body is sent as one block.
        const QByteArray contenu = fichier.readAll();
        QByteArrayList valeurs;
        for (int i = 0; i < FItems.Count(); ++i)
            valeurs.append(FItems.Items(i)->Value().toUtf8());
        // A boundary that occurs in no part.
        QByteArray frontiere;
        // Two random 64-bit numbers make a clash very unlikely; the loop rules it out for the
        // values and the file, where the boundary text would cut a part short.
        do {
            frontiere = "----QelFrontiere" +
                        QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                        QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        } while (contenu.contains(frontiere) ||
                 std::any_of(valeurs.cbegin(), valeurs.cend(),
                             [&](const QByteArray &v) { return v.contains(frontiere); }));

        QByteArray &flux = corps.Formulaire;
        // Each part is the boundary line, its headers, an empty line and the content. The CR LF
        // after the content belongs to the next boundary, not to the value. valeurs runs parallel
        // to FItems.
        for (int i = 0; i < FItems.Count(); ++i) {
            flux += "--" + frontiere +
                    "\r\nContent-Disposition: form-data; name=" + NomMultipart(FItems.Items(i)->Name()) +
                    "\r\n\r\n" + valeurs.at(i) + "\r\n";
        }
        const QString typeFichier = QMimeDatabase().mimeTypeForFile(FCheminFichier).name();
        flux += "--" + frontiere + "\r\nContent-Disposition: form-data; name=\"file\"; filename=" +
                NomMultipart(QFileInfo(FCheminFichier).fileName()) + "\r\nContent-Type: " +
                (typeFichier.isEmpty() ? QByteArray("application/octet-stream") : typeFichier.toLatin1()) +
                "\r\n\r\n" + contenu + "\r\n";
        // The two hyphens after the boundary mark the end of the multipart stream.
        flux += "--" + frontiere + "--\r\n";
        corps.TypeMultipart = "multipart/form-data; boundary=" + frontiere;
    } else if (FItems.Count() > 0) {
        QStringList paires;
        for (int i = 0; i < FItems.Count(); ++i) {
            const TWebPostItem *item = FItems.Items(i);
            // Just the blanks of values change, "x y" becoming "x+y"; names and other characters
            // go out as given, so any percent-encoding is up to the caller.
            paires.append(item->Name() + u'=' + QString(item->Value()).replace(u' ', u'+'));
        }
        QString texte = paires.join(u'&');
        // The envelope goes round the joined text as a whole. Multipart bodies and FBody are not
        // wrapped.
        if (FEncapsulerXML)
            texte = Encapsuler(texte);
        corps.Formulaire = texte.toUtf8();
    }
    return corps;
}

// Keeps the raw lines as well, because TerminerEnErreur searches them for QELError. Names are
// lowered before comparison, and a repeated header leaves its last value.
void TWebPostService::RecupererEnTetes(const QByteArrayList &Lignes)
{
    FLignesEnTete = Lignes;
    for (const QByteArray &ligne : Lignes) {
        const qsizetype deuxPoints = ligne.indexOf(':');
        if (deuxPoints < 0)
            continue;
        const QByteArray nom = ligne.left(deuxPoints).trimmed().toLower();
        const QString valeur = QString::fromLatin1(ligne.mid(deuxPoints + 1).trimmed());
        if (nom == "content-type")
            FContentType = valeur;
        else if (nom == "content-disposition")
            FContentDisposition = valeur;
        else if (nom == "content-encoding")
            FContentEncoding = valeur;
    }
}

// Runs a single exchange and reports its outcome through the reply fields rather than by an
// exception. The old reply is cleared first so that nothing of it survives a failure.
// ConnexionReinitialisee tells Execute whether another try makes sense.
void TWebPostService::Echanger(const TCorps &Corps, bool &ConnexionReinitialisee)
{
    ConnexionReinitialisee = false;
    FReponse.clear();
    FContentType.clear();
    FContentDisposition.clear();
    FContentEncoding.clear();
    FLignesEnTete.clear();

    FUrlParams = NormaliserUrlParams();
    const QByteArray adresse = EncoderAdresse(AdresseRequete());

    // The client's own headers, then the caller's, which win over them.
    QList<TEnTete> enTetes = {{u"Accept"_s, QString(), true},
                              {u"Connection"_s, FConnexionPersistante ? u"keep-alive"_s : u"close"_s}};
    for (const TEnTete &e : LireEnTetes(FHeader))
        DefinirEnTete(enTetes, e);
    // Set after the caller's lines, so it replaces any Expect header among them.
    DefinirEnTete(enTetes, {u"Expect"_s, u"100-continue"_s});
    if (!Corps.TypeMultipart.isEmpty()) {
        // A content type given by the caller is dropped here: the server needs the one carrying
        // the boundary to separate the parts.
        RetirerEnTete(enTetes, kContentType);
        enTetes.append({kContentType, QString::fromLatin1(Corps.TypeMultipart)});
    } else if (!ContientEnTete(enTetes, kContentType)) {
        // The type comes from Header only: the library must not add one of its own.
        enTetes.append({kContentType, QString(), true});
    }
    TListeEnTetes liste;
    // libcurl reads three forms: "Accept:" suppresses its own header, "X-Vide;" sends a header
    // with no value, and "Nom: valeur" sends an ordinary one.
    for (const TEnTete &e : enTetes) {
        if (e.Retirer)
            liste.Ajouter(e.Nom.toUtf8() + ':');
        else if (e.Valeur.isEmpty())
            liste.Ajouter(e.Nom.toUtf8() + ';');
        else
            liste.Ajouter(e.Nom.toUtf8() + ": " + e.Valeur.toUtf8());
    }

    // libcurl does not copy the body it is given, so this array must stay alive and unchanged
    // until EasyPerform returns.
    QByteArray envoi;
    bool avecCorps = false;
    switch (FMethode) {
    case GET:
    case DELETE:
        break;
    case POST:
        avecCorps = true;
        // For POST a multipart body comes first, then a Body that is not blank, then the form
        // text. PUT and PATCH below send Body alone and ignore the items and the file.
        if (!Corps.TypeMultipart.isEmpty() || FBody.trimmed().isEmpty())
            envoi = Corps.Formulaire;
        else
            envoi = FBody.toUtf8();
        break;
    case PUT:
    case PATCH:
        avecCorps = true;
        envoi = FBody.toUtf8();
        break;
    }

    // The handle keeps pointers to this structure and to the error buffer, so both must live
    // through EasyPerform; the EasyReset of the next request drops them.
    TTransfert transfert;
    CURL *curl = FClient->Curl;
    transfert.Curl = curl;
    transfert.Flux = FMethode == GET ? FMemoryStreamFichier.get() : nullptr;
    transfert.DelaiLecture = FTimeOut;
    transfert.Silence.start();
    char tampon[CURL_ERROR_SIZE] = {};
    const QByteArray agent = FAgent.toUtf8();
    const QByteArray methode = MethodeToString().toLatin1();
    const QByteArray autorites = QFile::encodeName(FCheminCertificatsAC);

    // Live connections survive the reset; every option is set anew for this request.
    BibliothequeCurl().EasyReset(curl);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_URL, adresse.constData());
    BibliothequeCurl().EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // No proxy from the environment: requests go straight to the server, as configured.
    BibliothequeCurl().EasySetopt(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    BibliothequeCurl().EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // HTTP/1.1 status lines carry the reason phrase that fills FStatusTexte; HTTP/2 has none.
    BibliothequeCurl().EasySetopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // libcurl also decompresses the body, so the stored reply is plain even when FContentEncoding
    // says "gzip".
    BibliothequeCurl().EasySetopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    BibliothequeCurl().EasySetopt(curl, CURLOPT_USERAGENT, agent.constData());
    BibliothequeCurl().EasySetopt(curl, CURLOPT_HTTPHEADER, liste.Liste);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_FORBID_REUSE, FConnexionPersistante ? 0L : 1L);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // This is a minimum: later TLS versions are still negotiated.
    BibliothequeCurl().EasySetopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!autorites.isEmpty())
        BibliothequeCurl().EasySetopt(curl, CURLOPT_CAINFO, autorites.constData());
    // The read limit itself is applied by Progression. The wait for "100 Continue" is at most half
    // of it: with 500 ms it is 250 ms, with 10000 ms it is capped at 1000 ms.
    if (FTimeOut > 0) {
        if (FTimeOutConnect)
            BibliothequeCurl().EasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(FTimeOut));
        // The wait for "100 Continue" must not look like a silent server.
        BibliothequeCurl().EasySetopt(curl, CURLOPT_EXPECT_100_TIMEOUT_MS, long(qMin(1000, FTimeOut / 2)));
    }
    BibliothequeCurl().EasySetopt(curl, CURLOPT_ERRORBUFFER, tampon);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_WRITEFUNCTION, RecevoirCorps);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_WRITEDATA, &transfert);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_HEADERFUNCTION, RecevoirEnTete);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_HEADERDATA, &transfert);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_PREREQFUNCTION, AvantRequete);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_PREREQDATA, &transfert);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, Progression);
    BibliothequeCurl().EasySetopt(curl, CURLOPT_XFERINFODATA, &transfert);
    // Progress reports are off by default; without this line Progression would not run and the
    // read time-out would have no effect.
    BibliothequeCurl().EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (avecCorps) {
        if (FMethode == POST)
            BibliothequeCurl().EasySetopt(curl, CURLOPT_POST, 1L);
        else
            BibliothequeCurl().EasySetopt(curl, CURLOPT_CUSTOMREQUEST, methode.constData());
        // The explicit size lets the body contain zero bytes and makes an empty body count as zero
        // length, instead of libcurl measuring a C string.
        BibliothequeCurl().EasySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(envoi.size()));
        BibliothequeCurl().EasySetopt(curl, CURLOPT_POSTFIELDS, envoi.constData());
    } else {
        // Puts the handle in a mode without a body; for DELETE the method word is then replaced.
        BibliothequeCurl().EasySetopt(curl, CURLOPT_HTTPGET, 1L);
        if (FMethode != GET)
            BibliothequeCurl().EasySetopt(curl, CURLOPT_CUSTOMREQUEST, methode.constData());
    }

    const CURLcode code = BibliothequeCurl().EasyPerform(curl);
    // This means a reply arrived, whatever its status: a 404 also passes here and is marked by
    // FPostErreur. Redirects are not followed, so a 302 counts as an error.
    if (code == CURLE_OK) {
        long statut = 0;
        BibliothequeCurl().EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
        FStatusCode = QString::number(statut);
        // "HTTP/1.1 404 Not Found": the reason phrase follows the second blank.
        const QList<QByteArray> parties = transfert.LigneStatut.split(' ');
        // Splitting "HTTP/1.1 404 Not Found" gives four parts, and joining from the third restores
        // "Not Found". A line with no phrase gives an empty text.
        FStatusTexte = QString::fromLatin1(parties.mid(2).join(' ')).trimmed();
        FPostErreur = statut != 200 && statut != 201 && statut != 204;
        // Must come before TexteReponse, which takes the charset from the FContentType filled
        // here.
        RecupererEnTetes(transfert.Lignes);
        FReponse = TexteReponse(transfert.Reponse, FContentType);
        return;
    }

    // Read before the client is replaced below, as the value belongs to the handle that failed.
    long erreurSysteme = 0;
    BibliothequeCurl().EasyGetinfo(curl, CURLINFO_OS_ERRNO, &erreurSysteme);
    const QString message = MessageEchec(code, erreurSysteme, tampon, transfert.DelaiDepasse);
    FStatusCode = u"-1"_s;
    FStatusTexte = message;
    FReponse = message;
    FPostErreur = true;
    QELLog::Signaler(u"Une erreur est survenue dans le WebPost : %1"_s.arg(message));
    // A fresh client, so that no broken connection is reused.
    FClient = std::make_unique<TClient>();
    ConnexionReinitialisee = EstReinitialisation(code, erreurSysteme);
}

// Makes at most two attempts, whatever the method: the second follows a reset connection, and its
// outcome stands. The body is prepared anew each time, so an uploaded file is read again.
void TWebPostService::Execute()
{
    bool reessaye = false;
    for (;;) {
        FPostErreur = false;
        const TCorps corps = PreparerCorps();
        bool reinitialisee = false;
        Echanger(corps, reinitialisee);
        if (!reinitialisee || reessaye)
            break;
        reessaye = true;
    }
    FQELError.clear();
    if (!FPostErreur)
        return;
    TerminerEnErreur();
}

// Runs after a failure with the reply fields filled. The JSON message of a download is checked
// first and raised even when GenererExceptionPost is off; in that case FQELError stays empty.
void TWebPostService::TerminerEnErreur()
{
    if (FMemoryStreamFichier) {
        const QString texte = CodePage::FromAnsi(FMemoryStreamFichier->data());
        const QJsonDocument json = QJsonDocument::fromJson(texte.toUtf8());
        // Going through a variant also gives text for a "Message" that is a number. UTF8::Decoder
        // is applied after parsing, to the message alone.
        if (json.isObject() && json.object().contains(u"Message"_s))
            throw EWebPostService(UTF8::Decoder(json.object().value(u"Message"_s).toVariant().toString()));
    }
    for (const QByteArray &ligne : std::as_const(FLignesEnTete))
        if (ligne.contains("QELError")) {
            FQELError = QString::fromLatin1(ligne);
            break;
        }
    if (FGenererExceptionPost) {
        // Taken before FReponse is changed: with an empty reply the exception's last line stays
        // empty, while PostResult() afterwards returns the status text.
        const QString reponse = PostResult();
        if (reponse.isEmpty())
            FReponse = FStatusTexte;
        throw EWebPostService(
            u"Une erreur s'est produite lors de l'envoi au serveur !\r\n%1: %2 !\r\n%3"_s.arg(
                FStatusCode, FStatusTexte, reponse));
    }
}

// Writes the text result, so after a successful GET into the download buffer the bytes received
// are not in this file.
void TWebPostService::SaveToFile(const QString &Fn) const
{
    QString erreur;
    if (!QELFichier::EcrireLignes(Fn, PostResult(), false, erreur))
        throw EFCreateError(u"Cannot create file \"%1\". %2"_s.arg(QDir::toNativeSeparators(Fn), erreur));
}
