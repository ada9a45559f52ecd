/*
 * Runs TWebPostService against a small HTTP server on the loopback address, and against openssl's
 * own server for HTTPS, and checks both what goes out on the wire and what is kept of the reply. A
 * test gives the server a handler, aims a poster at its port, calls Execute, then reads the
 * poster's properties and the requests the server recorded. With GenererExceptionPost off, a
 * failed exchange is read from PostErreur, StatusCode and PostResult; with it on, MessageLeve
 * catches the exception text. The error log is shared by the whole process, so a test that counts
 * its lines must note where the log ends before it calls Execute.
 */
#include "dal/engines/WebPostService.h"

#include "base/CodePages.h"
#include "base/QELLog.h"
#include "base/QELZip.h"
#include "tests/dal/ServeurHttpEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Marks the log lines that belong to a failed post. LignesEchec drops the lines without it, so
// other entries written to the same log do not disturb the counts.
const QString kEchec = u"Une erreur est survenue dans le WebPost : "_s;

// The error log of the process, and the lines a test added to it.
class JournalEssai
{
public:
    // Build this before the call under test: lines written earlier lie before FDebut and are not
    // counted.
    JournalEssai()
    {
        // Creates a log when the process has none yet; otherwise the current one is kept and just
        // grows.
        if (QELLog::ObtenirNomFichierErreurEnCours().isEmpty())
            QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"webpost.rpt"_s, true);
        FDebut = QFile(QELLog::ObtenirNomFichierErreurEnCours()).size();
    }
    // Reads from FDebut to the end of the log and keeps the lines that hold kEchec. A log that
    // cannot be opened gives an empty list, which a caller sees as no failure logged.
    QStringList LignesEchec() const
    {
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // FDebut is a byte count taken from the file size, so the seek is done on the raw file,
        // before the bytes are decoded as UTF-8.
        f.seek(FDebut);
        QStringList lignes = QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        lignes.removeIf([](const QString &l) { return !l.contains(kEchec); });
        return lignes;
    }

private:
    qint64 FDebut = 0;
};

// A poster aimed at the test server, that reports failures through its properties.
std::unique_ptr<TWebPostService> Poster(const TServeurHttpEssai &Serveur, bool Persistant = false)
{
    // GenererExceptionPost is turned off so that Execute returns after an HTTP or network failure
    // and the test can read the properties. Tests of the exception text turn it back on.
    auto poster = std::make_unique<TWebPostService>(nullptr, Persistant);
    poster->SetServer(u"127.0.0.1"_s);
    poster->SetPort(Serveur.Port());
    poster->SetGenererExceptionPost(false);
    return poster;
}

// The handler runs later, when the server gets a request, so it captures its arguments by value;
// references to the temporaries passed in would be gone by then.
TServeurHttpEssai::TGestionnaire Repondre(int Statut, const QByteArray &Raison, const QByteArray &Corps,
                                          const QByteArrayList &EnTetes = {})
{
    return [=](const TRequeteRecue &, int) {
        return TReponseEssai{TReponseEssai::Repondre,
                             TServeurHttpEssai::Reponse(Statut, Raison, Corps, EnTetes)};
    };
}

// Runs the request and hands back the text of the exception. When none is raised it returns a
// fixed text, so the caller's comparison fails with a readable message. Exceptions of other types
// pass through.
QString MessageLeve(TWebPostService &Poster)
{
    try {
        Poster.Execute();
    } catch (const EWebPostService &e) {
        return e.Message();
    }
    return u"(pas d'exception)"_s;
}

} // namespace

TEST(TWebPostService, CreationMethodsAndFields)
{
    TComponent proprietaire;
    auto *poster = new TWebPostService(&proprietaire, false);
    EXPECT_EQ(poster->Owner(), &proprietaire);
    EXPECT_EQ(poster->Methode(), POST);
    EXPECT_EQ(poster->Header(), u"Content-Type: application/x-www-form-urlencoded"_s);
    EXPECT_EQ(poster->Agent(), u"WebPostService"_s);
    EXPECT_EQ(poster->Port(), 0);
    EXPECT_EQ(poster->TimeOut(), 0);
    EXPECT_TRUE(poster->TimeOutConnect());
    EXPECT_TRUE(poster->WaitResponse());
    EXPECT_TRUE(poster->GenererExceptionPost());
    EXPECT_FALSE(poster->EncapsulerXML());
    EXPECT_EQ(poster->MemoryStreamFichier(), nullptr);

    // The switch rewrites Header in both directions without any request being sent;
    // XmlEnvelopeOnTheWire relies on this for its Content-Type.
    poster->SetEncapsulerXML(true);
    EXPECT_EQ(poster->Header(), u"Content-Type: text/xml, application/xml"_s);
    poster->SetEncapsulerXML(false);
    EXPECT_EQ(poster->Header(), u"Content-Type: application/x-www-form-urlencoded"_s);

    const QList<QPair<TMethode, QString>> methodes = {
        {GET, u"GET"_s}, {POST, u"POST"_s}, {PUT, u"PUT"_s}, {DELETE, u"DELETE"_s}, {PATCH, u"PATCH"_s}};
    for (const auto &[methode, texte] : methodes) {
        poster->SetMethode(methode);
        EXPECT_EQ(poster->MethodeToString(), texte);
    }
    // The match is on the exact text. 404 and 500 are errors too but are not in this list, and "
    // 400" fails because of its leading blank.
    for (const QString &statut : {u"400"_s, u"405"_s, u"502"_s, u"503"_s, u"504"_s})
        EXPECT_TRUE(TWebPostService::StrDansArrayErreur(statut)) << qPrintable(statut);
    for (const QString &statut : {u"200"_s, u"404"_s, u"500"_s, u" 400"_s, QString()})
        EXPECT_FALSE(TWebPostService::StrDansArrayErreur(statut)) << qPrintable(statut);

    TWebPostItems &items = poster->Items();
    EXPECT_EQ(items.Owner(), poster);
    // Add appends "b", then Insert(0) puts "a" in front, which moves "b" to index 1. SetItems(1)
    // then overwrites "b" with c=3, so the count stays at 2.
    items.Add()->SetName(u"b"_s);
    items.Insert(0)->SetName(u"a"_s);
    TWebPostItem valeur;
    valeur.SetName(u"c"_s);
    valeur.SetValue(u"3"_s);
    items.SetItems(1, valeur);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0)->Name(), u"a"_s);
    EXPECT_EQ(items.Items(1)->Name(), u"c"_s);
    EXPECT_EQ(items.Items(1)->Value(), u"3"_s);
    // With two items the last index is 1, so reading 2 throws. For Insert, 3 is past even the end
    // position, 2.
    EXPECT_THROW(items.Items(2), EListError);
    EXPECT_THROW(items.Insert(3), EListError);
    // The owner frees the poster, its fields and its download buffer.
    poster->SetMemoryStreamFichier(std::make_unique<QBuffer>());
}

TEST(TWebPostService, XmlEnvelope)
{
    const QString &p = TWebPostService::PrefixeXML;
    const QString &s = TWebPostService::SuffixeXML;
    // The cases below are built from the two constants themselves and would not notice a change in
    // them; the lengths do.
    EXPECT_EQ(p.size(), 58);
    EXPECT_EQ(s.size(), 15);
    // Texte goes through Encapsuler and must give Enveloppe; Enveloppe then goes through
    // Desencapsuler and must give Contenu.
    struct Cas
    {
        QString Texte, Enveloppe, Contenu;
    };
    // Encapsuler adds just the half that is missing: a text already wrapped is unchanged, and one
    // with the prefix alone gets the suffix. In the fourth case the suffix is recognised in spite
    // of the CRLF behind it, so no second one is added; Desencapsuler then drops the CRLF with the
    // suffix.
    const QList<Cas> cas = {
        {u"a=1"_s, p + u"a=1"_s + s, u"a=1"_s},
        {p + u"a=1"_s + s, p + u"a=1"_s + s, u"a=1"_s},
        {p + u"a=1"_s, p + u"a=1"_s + s, u"a=1"_s},
        {u"a=1"_s + s + u"\r\n"_s, p + u"a=1"_s + s + u"\r\n"_s, u"a=1"_s},
        // The blanks before the text go with the suffix's trimming.
        {u" b "_s, p + u" b "_s + s, u"b "_s},
    };
    for (const Cas &c : cas) {
        EXPECT_EQ(TWebPostService::Encapsuler(c.Texte), c.Enveloppe) << qPrintable(c.Texte);
        EXPECT_EQ(TWebPostService::Desencapsuler(c.Enveloppe), c.Contenu) << qPrintable(c.Texte);
    }
    // Without the prefix only a trailing suffix goes.
    EXPECT_EQ(TWebPostService::Desencapsuler(u" texte "_s + s + u" "_s), u"texte "_s);
    EXPECT_EQ(TWebPostService::Desencapsuler(u"texte"_s), u"texte"_s);
}

TEST(TWebPostService, RequestAddress)
{
    struct Cas
    {
        bool Https;
        int Port;
        QString Action, Params, Adresse;
    };
    // Port 0 leaves the port out, while another value is written even when it is the scheme's
    // default, as 443 is here. A slash is put before the action whether or not it starts with one,
    // hence the double slash of the third case. Parameters are trimmed and get a "?" if they lack
    // it: " a=1 " gives "?a=1".
    const QList<Cas> cas = {
        {false, 0, u"svc/Select"_s, QString(), u"http://h/svc/Select"_s},
        {false, 8080, u"svc/Select"_s, QString(), u"http://h:8080/svc/Select"_s},
        {true, 443, u"/api/svc/Select"_s, QString(), u"https://h:443//api/svc/Select"_s},
        {false, 0, u"x"_s, u" a=1 "_s, u"http://h/x?a=1"_s},
        {false, 0, u"x"_s, u"?a=1&b=2"_s, u"http://h/x?a=1&b=2"_s},
    };
    for (const Cas &c : cas) {
        // Nothing is sent: AdresseRequete builds its text from the properties alone, so the host
        // "h" need not exist.
        TWebPostService poster(nullptr, false);
        poster.SetServer(u"h"_s);
        poster.SetModeHttps(c.Https);
        poster.SetPort(c.Port);
        poster.SetAction(c.Action);
        poster.SetUrlParams(c.Params);
        EXPECT_EQ(poster.AdresseRequete(), c.Adresse);
    }
}

TEST(TWebPostService, PostsFormFieldsWithItsHeaders)
{
    TServeurHttpEssai serveur(Repondre(200, "OK", "réponse", {"Content-Type: text/plain; charset=utf-8"}));
    auto poster = Poster(serveur);
    poster->SetAction(u"/svc/act"_s);
    poster->SetUrlParams(u"a=1"_s);
    // The value of X-Lien holds colons of its own, so a header line has to be cut at the first
    // one. The empty line and the line without a colon must not upset the request: the headers and
    // the body are still checked in full below.
    poster->SetHeader(poster->Header() + u"\r\nX-Lien: http://serveur:81/x\r\n\r\nligne sans deux-points"_s);
    for (const auto &[nom, valeur] : {std::pair{u"x"_s, u"a b"_s}, std::pair{u"y"_s, u"c"_s}}) {
        TWebPostItem *item = poster->Items().Add();
        item->SetName(nom);
        item->SetValue(valeur);
    }
    poster->Execute();

    EXPECT_FALSE(poster->PostErreur());
    EXPECT_EQ(poster->StatusCode(), u"200"_s);
    EXPECT_EQ(poster->StatusTexte(), u"OK"_s);
    EXPECT_EQ(poster->PostResult(), u"réponse"_s);
    EXPECT_EQ(poster->ContentType(), u"text/plain; charset=utf-8"_s);
    // The parameters were set without a question mark and read back with it.
    EXPECT_EQ(poster->UrlParams(), u"?a=1"_s);

    const QList<TRequeteRecue> requetes = serveur.Requetes();
    // An assertion and not an expectation, because first() may not be called on an empty list.
    ASSERT_EQ(requetes.size(), 1);
    const TRequeteRecue &r = requetes.first();
    EXPECT_EQ(r.Methode, "POST");
    // The action's own slash follows the one the poster adds, as in RequestAddress.
    EXPECT_EQ(r.Cible, "//svc/act?a=1");
    // Form encoding turns the blank of "a b" into "+", and the fields keep the order in which they
    // were added.
    EXPECT_EQ(r.Corps, "x=a+b&y=c");
    EXPECT_EQ(r.EnTete("Host"), "127.0.0.1:" + QByteArray::number(serveur.Port()));
    EXPECT_EQ(r.EnTete("User-Agent"), "WebPostService");
    EXPECT_EQ(r.EnTete("Content-Type"), "application/x-www-form-urlencoded");
    // Counted as well as read, since a single value would not show that the header was sent twice.
    EXPECT_EQ(r.NombreEnTetes("Content-Type"), 1);
    EXPECT_EQ(r.EnTete("Accept-Encoding"), "gzip");
    EXPECT_EQ(r.EnTete("Connection"), "close");
    EXPECT_EQ(r.EnTete("Expect"), "100-continue");
    EXPECT_EQ(r.NombreEnTetes("Accept"), 0);
    EXPECT_EQ(r.EnTete("X-Lien"), "http://serveur:81/x");

    // A persistent poster asks to keep the connection. Characters an address may not hold as they
    // stand are escaped; the delimiters are kept.
    auto persistant = Poster(serveur, true);
    persistant->SetAction(u"dossier é"_s);
    persistant->SetUrlParams(u"nom=a b&c=%41"_s);
    persistant->Execute();
    EXPECT_FALSE(persistant->PostErreur()) << qPrintable(persistant->PostResult());
    // This is the second request on the same server, hence index 1. value() gives an empty request
    // if none came, so a failed send shows as a failed comparison.
    EXPECT_EQ(serveur.Requetes().value(1).EnTete("Connection"), "keep-alive");
    // "é" is escaped as its two UTF-8 bytes, C3 A9. The "%41" already in the text is left alone
    // and does not become "%2541".
    EXPECT_EQ(serveur.Requetes().value(1).Cible, "/dossier%20%C3%A9?nom=a%20b&c=%41");
}

TEST(TWebPostService, BodyByMethod)
{
    TServeurHttpEssai serveur(Repondre(200, "OK", "ok"));
    // Attendu holds the bytes the server must get as body; Longueur tells whether a Content-Length
    // header must come with them.
    struct Cas
    {
        TMethode Methode;
        QString Body;
        bool AvecItems;
        QByteArray Attendu;
        bool Longueur;
    };
    // A Body that is not blank is sent; otherwise the fields are, form encoded, and with neither
    // the POST goes out empty but still with a Content-Length. DELETE and GET send neither body
    // nor length, even with Body and fields both set.
    const QList<Cas> cas = {
        {POST, u"{\"a\":\"é\"}"_s, true, "{\"a\":\"\xc3\xa9\"}", true}, // the body wins over the fields
        {POST, u"  "_s, true, "k=v", true},                             // a blank body does not
        {POST, QString(), false, "", true},
        {PUT, u"corps"_s, true, "corps", true},
        {PATCH, u"corps"_s, false, "corps", true},
        {DELETE, u"corps"_s, true, "", false},
        {GET, u"corps"_s, true, "", false},
    };
    // The server lives through the whole loop, so request n belongs to case n as long as each
    // Execute sends exactly one request.
    int n = 0;
    for (const Cas &c : cas) {
        auto poster = Poster(serveur);
        poster->SetMethode(c.Methode);
        poster->SetBody(c.Body);
        poster->SetHeader(u"Content-Type: application/json"_s);
        if (c.AvecItems) {
            poster->Items().Add()->SetName(u"k"_s);
            poster->Items().Items(0)->SetValue(u"v"_s);
        }
        poster->Execute();
        const TRequeteRecue r = serveur.Requetes().value(n++);
        EXPECT_EQ(r.Methode, poster->MethodeToString().toLatin1());
        EXPECT_EQ(r.Corps, c.Attendu) << qPrintable(poster->MethodeToString());
        EXPECT_EQ(r.NombreEnTetes("Content-Length"), c.Longueur ? 1 : 0)
            << qPrintable(poster->MethodeToString());
        // The header is sent with GET and DELETE as well, although they carry no body.
        EXPECT_EQ(r.EnTete("Content-Type"), "application/json");
    }

    // The content type comes from Header only: none when Header names none.
    auto poster = Poster(serveur);
    poster->SetHeader(QString());
    poster->SetBody(u"x"_s);
    poster->Execute();
    EXPECT_EQ(serveur.Requetes().last().NombreEnTetes("Content-Type"), 0);
}

TEST(TWebPostService, MultipartUploadOfFieldsAndFile)
{
    const QString chemin = TestSupport::ProcessFolder() + u"/pièce jointe.bin"_s;
    // The explicit length is needed because the data holds a zero byte, at which the constructor
    // would otherwise stop. The CRLF and the dashes resemble the start of a boundary line and must
    // come through unchanged.
    const QByteArray contenu("ligne 1\r\n--\r\n\x00\xff fin", 20);
    {
        // The inner block closes the file, so its bytes are on disk before the poster reads them.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    TServeurHttpEssai serveur(Repondre(201, "Created", ""));
    auto poster = Poster(serveur);
    poster->SetCheminFichier(chemin);
    // With a file path set the request becomes multipart, built from the fields and the file; this
    // body must not show up in it.
    poster->SetBody(u"ignoré"_s);
    // The second field has a quote in its name, which must be escaped to stay inside the quoted
    // attribute, and an empty value, which must still give a part of its own.
    for (const auto &[nom, valeur] :
         {std::pair{u"dossier"_s, u"Société A"_s}, std::pair{u"n\"om"_s, u""_s}}) {
        TWebPostItem *item = poster->Items().Add();
        item->SetName(nom);
        item->SetValue(valeur);
    }
    poster->Execute();
    EXPECT_FALSE(poster->PostErreur());
    EXPECT_EQ(poster->StatusCode(), u"201"_s);

    const TRequeteRecue r = serveur.Requetes().value(0);
    // The form type that Header holds by default has to give way to the multipart one, not travel
    // beside it.
    EXPECT_EQ(r.NombreEnTetes("Content-Type"), 1);
    const QByteArray type = r.EnTete("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
    // The poster chooses the boundary, so the expected body is built with the one it announced.
    const QByteArray frontiere = type.mid(type.indexOf('=') + 1);
    // The fields come first, in order, then the file; the last boundary ends in two more dashes.
    // The literal is cut after \xa8 because the "ce" that follows would be read as more
    // hexadecimal digits of the escape.
    const QByteArray attendu =
        "--" + frontiere +
        "\r\nContent-Disposition: form-data; name=\"dossier\"\r\n\r\nSoci\xc3\xa9t\xc3\xa9 A\r\n"
        "--" +
        frontiere +
        "\r\nContent-Disposition: form-data; name=\"n%22om\"\r\n\r\n\r\n"
        "--" +
        frontiere +
        "\r\nContent-Disposition: form-data; name=\"file\"; "
        "filename=\"pi\xc3\xa8"
        "ce jointe.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
        contenu + "\r\n--" + frontiere + "--\r\n";
    EXPECT_EQ(r.Corps, attendu);

    // A file that cannot be read fails before anything is sent.
    poster->SetCheminFichier(chemin + u".absent"_s);
    // Raised although GenererExceptionPost is off: that switch does not cover a local file that
    // cannot be opened.
    EXPECT_THROW(poster->Execute(), EFOpenError);
    EXPECT_EQ(serveur.Requetes().size(), 1);
}

TEST(TWebPostService, SuccessStatuses)
{
    struct Cas
    {
        int Statut;
        QByteArray Raison;
        bool Erreur;
    };
    // Of the codes tried, 200, 201 and 204 count as success. 202 is reported as an error in spite
    // of being in the 2xx range.
    const QList<Cas> cas = {{200, "OK", false},          {201, "Created", false},
                            {204, "No Content", false},  {202, "Accepted", true},
                            {304, "Not Modified", true}, {503, "Service Unavailable", true}};
    for (const Cas &c : cas) {
        // The handler refers to the loop's case, which is valid because the server is destroyed at
        // the end of the same pass.
        TServeurHttpEssai serveur([&](const TRequeteRecue &, int) {
            // 204 and 304 replies carry no body and no length.
            const QByteArray corps = c.Statut == 204 || c.Statut == 304 ? QByteArray() : QByteArray("corps");
            QByteArray brut = TServeurHttpEssai::Reponse(c.Statut, c.Raison, corps);
            if (corps.isEmpty())
                brut.replace("Content-Length: 0\r\n", "");
            return TReponseEssai{TReponseEssai::Repondre, brut};
        });
        auto poster = Poster(serveur);
        poster->Execute();
        EXPECT_EQ(poster->PostErreur(), c.Erreur) << c.Statut;
        EXPECT_EQ(poster->StatusCode(), QString::number(c.Statut));
        EXPECT_EQ(poster->StatusTexte(), QString::fromLatin1(c.Raison));
    }
}

TEST(TWebPostService, HttpErrorKeepsItsBodyAndRaises)
{
    TServeurHttpEssai serveur(Repondre(404, "Not Found", "ressource absente",
                                       {"X-Info: QELError table inconnue", "X-Autre: QELError 2"}));
    auto poster = Poster(serveur);
    poster->Execute();
    EXPECT_TRUE(poster->PostErreur());
    EXPECT_EQ(poster->StatusCode(), u"404"_s);
    EXPECT_EQ(poster->StatusTexte(), u"Not Found"_s);
    EXPECT_EQ(poster->PostResult(), u"ressource absente"_s);
    // QELError takes the whole header line, name included, and the first of the two lines that
    // contain the word.
    EXPECT_EQ(poster->QELError(), u"X-Info: QELError table inconnue"_s);

    // The same poster sends a second request. The message joins, with CRLF, a fixed sentence, the
    // status with its reason, and the body of the reply.
    poster->SetGenererExceptionPost(true);
    EXPECT_EQ(
        MessageLeve(*poster),
        u"Une erreur s'est produite lors de l'envoi au serveur !\r\n404: Not Found !\r\nressource absente"_s);

    // An error without a body: the message keeps the empty reply, PostResult then shows the reason.
    TServeurHttpEssai vide(Repondre(500, "Internal Server Error", ""));
    auto posterVide = Poster(vide);
    posterVide->SetGenererExceptionPost(true);
    EXPECT_EQ(
        MessageLeve(*posterVide),
        u"Une erreur s'est produite lors de l'envoi au serveur !\r\n500: Internal Server Error !\r\n"_s);
    EXPECT_EQ(posterVide->PostResult(), u"Internal Server Error"_s);
    EXPECT_TRUE(posterVide->QELError().isEmpty());
}

TEST(TWebPostService, GzipReplyIsDecoded)
{
    // Repeating the text makes it compress well, and its accents and euro sign show whether UTF-8
    // is decoded after the decompression.
    const QString texte = u"{\"Resultat\":\"Déjà vu €\"}"_s.repeated(50);
    const QString source = TestSupport::ProcessFolder() + u"/reponse.json"_s;
    const QString gz = source + u".gz"_s;
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte.toUtf8());
    }
    QELZip::CompresserFichierGZIP(source, gz);
    QFile f(gz);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray compresse = f.readAll();
    // Proves that the reply is really compressed; otherwise the text could pass through unchanged
    // and the test would still succeed.
    ASSERT_LT(compresse.size(), texte.toUtf8().size());

    TServeurHttpEssai serveur(Repondre(
        200, "OK", compresse, {"Content-Type: application/json; charset=utf-8", "Content-Encoding: gzip"}));
    auto poster = Poster(serveur);
    poster->Execute();
    EXPECT_FALSE(poster->PostErreur());
    // The property goes on reporting the encoding of the reply, although PostResult holds the
    // decoded text.
    EXPECT_EQ(poster->ContentEncoding(), u"gzip"_s);
    EXPECT_EQ(poster->PostResult(), texte);
}

TEST(TWebPostService, XmlEnvelopeOnTheWire)
{
    const QByteArray p = TWebPostService::PrefixeXML.toUtf8();
    const QByteArray s = TWebPostService::SuffixeXML.toUtf8();
    TServeurHttpEssai serveur(Repondre(200, "OK", p + "<ok/>" + s));
    auto poster = Poster(serveur);
    poster->SetEncapsulerXML(true);
    poster->Items().Add()->SetName(u"a"_s);
    poster->Items().Items(0)->SetValue(u"1 2"_s);
    poster->Execute();
    const TRequeteRecue r = serveur.Requetes().value(0);
    // The fields are form encoded first and wrapped afterwards: "1 2" becomes "a=1+2" while the
    // envelope's own characters stay as they are.
    EXPECT_EQ(r.Corps, p + "a=1+2" + s);
    EXPECT_EQ(r.EnTete("Content-Type"), "text/xml, application/xml");
    EXPECT_EQ(poster->PostResult(), u"<ok/>"_s);
}

TEST(TWebPostService, DownloadIntoTheBufferAndJsonMessageOfAFailure)
{
    // The handler reads these two variables by reference, so changing them between two calls
    // changes the next reply. They are declared before the server and so outlive it.
    int statut = 200;
    QByteArray corps = "contenu \x01\x02";
    TServeurHttpEssai serveur([&](const TRequeteRecue &, int) {
        return TReponseEssai{TReponseEssai::Repondre, TServeurHttpEssai::Reponse(statut, "X", corps)};
    });
    auto poster = Poster(serveur);
    poster->SetMethode(GET);
    // The poster takes over the buffer. While it has one, the body of a successful reply goes
    // there byte for byte and PostResult stays empty.
    poster->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    poster->Execute();
    EXPECT_FALSE(poster->PostErreur());
    EXPECT_EQ(poster->MemoryStreamFichier()->data(), corps);
    EXPECT_TRUE(poster->PostResult().isEmpty());

    // The service's own message wins, whether or not the poster raises its exception.
    statut = 500;
    corps = "{\"Message\":\"Dossier verrouill\xc3\xa9\"}";
    // A new buffer for each download, so that bytes of the previous one cannot count in the
    // result.
    poster->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    EXPECT_EQ(MessageLeve(*poster), u"Dossier verrouillé"_s);

    // A failed download that is not such an object ends like any failure.
    corps = "pas du json";
    poster->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    poster->Execute();
    EXPECT_TRUE(poster->PostErreur());
    poster->SetGenererExceptionPost(true);
    poster->SetMemoryStreamFichier(std::make_unique<QBuffer>());
    EXPECT_TRUE(MessageLeve(*poster).startsWith(
        u"Une erreur s'est produite lors de l'envoi au serveur !\r\n500: X !"_s));
}

TEST(TWebPostService, RefusedConnectionIsReportedOnce)
{
    JournalEssai journal;
    TWebPostService poster(nullptr, false);
    poster.SetServer(u"127.0.0.1"_s);
    // No server is started on this port, so the connection is refused at once.
    poster.SetPort(PortLibre());
    poster.SetGenererExceptionPost(false);
    poster.Execute();
    EXPECT_TRUE(poster.PostErreur());
    // "-1" stands in place of an HTTP status when no reply was received.
    EXPECT_EQ(poster.StatusCode(), u"-1"_s);
    // 10061 is the Winsock number for a refused connection; the message uses it although the test
    // server side works with POSIX sockets.
    EXPECT_TRUE(poster.PostResult().contains(u"Erreur de socket n° 10061"_s))
        << qPrintable(poster.PostResult());
    EXPECT_EQ(poster.StatusTexte(), poster.PostResult());
    const QStringList lignes = journal.LignesEchec();
    // A single line means a single attempt: a refused connection is not tried again, unlike the
    // reset in the next test.
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(lignes.first().endsWith(kEchec + u"Erreur de socket n° 10061 Connexion refusée."_s))
        << qPrintable(lignes.first());

    poster.SetGenererExceptionPost(true);
    // With no reply there is neither a reason nor a body, so the same error text fills both places
    // in the message.
    EXPECT_EQ(MessageLeve(poster), u"Une erreur s'est produite lors de l'envoi au serveur !\r\n-1: "_s +
                                       poster.StatusTexte() + u" !\r\n"_s + poster.StatusTexte());
}

TEST(TWebPostService, ConnectionResetIsSentOnceMore)
{
    // The first run resets just the first request, the second resets both, which shows what
    // happens when the second attempt fails too.
    for (const bool deuxFois : {false, true}) {
        JournalEssai journal;
        TServeurHttpEssai serveur([&](const TRequeteRecue &, int numero) {
            if (numero == 1 || deuxFois)
                return TReponseEssai{TReponseEssai::Reinitialiser, {}};
            return TReponseEssai{TReponseEssai::Repondre, TServeurHttpEssai::Reponse(200, "OK", "enfin")};
        });
        auto poster = Poster(serveur, true);
        poster->SetBody(u"corps"_s);
        poster->Execute();
        // Two requests in both runs: one more attempt after the reset, and no third when that one
        // fails.
        EXPECT_EQ(serveur.Requetes().size(), 2);
        // Each failed attempt leaves a line, so even the run that ends well has one in the log.
        EXPECT_EQ(journal.LignesEchec().size(), deuxFois ? 2 : 1);
        EXPECT_EQ(poster->PostErreur(), deuxFois);
        if (deuxFois) {
            EXPECT_EQ(poster->StatusCode(), u"-1"_s);
            EXPECT_TRUE(poster->PostResult().startsWith(u"Erreur de socket n° 10054"_s))
                << qPrintable(poster->PostResult());
        } else {
            EXPECT_EQ(poster->PostResult(), u"enfin"_s);
        }
    }
}

TEST(TWebPostService, SilentServerTimesOut)
{
    TServeurHttpEssai serveur([](const TRequeteRecue &, int) {
        return TReponseEssai{TReponseEssai::Silence, {}};
    });
    auto poster = Poster(serveur);
    poster->SetTimeOut(400);
    poster->SetBody(u"x"_s);
    QElapsedTimer chrono;
    chrono.start();
    poster->Execute();
    // The call ends by its own timeout (the message says so), never before it; how long after it
    // depends on the machine, so no bound is put there.
    EXPECT_GE(chrono.elapsed(), 400);
    EXPECT_EQ(poster->StatusCode(), u"-1"_s);
    EXPECT_EQ(poster->PostResult(), u"Délai de lecture dépassé."_s);
    // A request that timed out is not sent again, even though it got no answer.
    EXPECT_EQ(serveur.Requetes().size(), 1);
}

TEST(TWebPostService, SaveToFile)
{
    TServeurHttpEssai serveur(Repondre(200, "OK", "ligne 1\nligne 2 \xc3\xa9\r\n"));
    auto poster = Poster(serveur);
    poster->Execute();
    const QString fichier = TestSupport::ProcessFolder() + u"/reponse.txt"_s;
    poster->SaveToFile(fichier);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The lone line feed becomes CRLF, the CRLF already there is not doubled, and "é", two bytes
    // in the reply, is written as the single byte E9.
    EXPECT_EQ(f.readAll(), "ligne 1\r\nligne 2 \xe9\r\n");

    try {
        // SaveToFile does not create the missing folder; it raises EFCreateError.
        poster->SaveToFile(TestSupport::ProcessFolder() + u"/absent/reponse.txt"_s);
        // Without this line a call that raises nothing would let the test pass.
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Cannot create file"_s)) << qPrintable(e.Message());
    }
}

// HTTPS against a local server whose certificate a test authority signed for "localhost".
class WebPostHttps : public ::testing::Test
{
protected:
    static QString Dossier() { return TestSupport::ProcessFolder() + u"/tls"_s; }

    // Prepares the certificates, starts the server and waits until it accepts connections. An
    // assertion that fails here keeps the test body from running.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty())
            GTEST_FAIL() << "openssl is missing (scripts/install-deps)";
        // This has to come before the server starts, because the server reads its certificate and
        // key from this folder by relative name.
        ASSERT_TRUE(TestSupport::CertificatsEssai(Dossier(), u"localhost"_s, {u"ac"_s}));

        FPort = PortLibre();
        FServeur.setWorkingDirectory(Dossier());
        // With -www the openssl server answers a GET with a status page, which provides the 200
        // the test expects.
        FServeur.start(u"openssl"_s, {u"s_server"_s, u"-accept"_s, u"127.0.0.1:%1"_s.arg(FPort), u"-cert"_s,
                                      u"serveur.pem"_s, u"-key"_s, u"serveur.key"_s, u"-www"_s, u"-quiet"_s});
        ASSERT_TRUE(FServeur.waitForStarted());
        // Ready once it accepts a connection.
        QElapsedTimer attente;
        attente.start();
        bool pret = false;
        // waitForStarted tells that the process runs, not that it listens yet, so the port is
        // tried every 50 ms for up to ten seconds.
        while (!pret && attente.elapsed() < 10000) {
            // A new socket for each try, closed whatever the outcome; one whose connect failed is
            // not used again.
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            adresse.sin_port = htons(quint16(FPort));
            pret = ::connect(s, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0;
            close(s);
            if (!pret)
                QThread::msleep(50);
        }
        ASSERT_TRUE(pret);
    }

    void TearDown() override
    {
        FServeur.kill();
        FServeur.waitForFinished();
    }

    // Without AvecAutorite the poster is not told of the test authority, so the server's
    // certificate has no known issuer for it.
    std::unique_ptr<TWebPostService> PosterHttps(const QString &Serveur, bool AvecAutorite)
    {
        auto poster = std::make_unique<TWebPostService>(nullptr, false);
        poster->SetModeHttps(true);
        poster->SetServer(Serveur);
        poster->SetPort(FPort);
        poster->SetMethode(GET);
        poster->SetGenererExceptionPost(false);
        poster->SetTimeOut(10000);
        if (AvecAutorite)
            poster->SetCheminCertificatsAC(Dossier() + u"/ac.pem"_s);
        return poster;
    }

    int FPort = 0;
    QProcess FServeur;
};

TEST_F(WebPostHttps, PeerAndHostAreVerified)
{
    auto confiance = PosterHttps(u"localhost"_s, true);
    confiance->Execute();
    EXPECT_FALSE(confiance->PostErreur()) << qPrintable(confiance->PostResult());
    EXPECT_EQ(confiance->StatusCode(), u"200"_s);

    // An authority the poster does not trust.
    auto inconnue = PosterHttps(u"localhost"_s, false);
    inconnue->Execute();
    EXPECT_EQ(inconnue->StatusCode(), u"-1"_s);
    // The wording comes from the TLS library, so the test looks for one word, case aside.
    EXPECT_TRUE(inconnue->PostResult().contains(u"certificate"_s, Qt::CaseInsensitive))
        << qPrintable(inconnue->PostResult());

    // A trusted certificate for another name.
    auto autreNom = PosterHttps(u"127.0.0.1"_s, true);
    // This reaches the same server as "localhost" does and trusts the same authority; just the
    // name asked for differs from the one in the certificate.
    autreNom->Execute();
    EXPECT_EQ(autreNom->StatusCode(), u"-1"_s);
    EXPECT_TRUE(autreNom->PostResult().contains(u"127.0.0.1"_s)) << qPrintable(autreNom->PostResult());
}
