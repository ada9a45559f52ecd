#pragma once

#include "base/Exception.h"
#include "dal/engines/WebPost.h"
#include "platform/dataset/Component.h"

#include <QBuffer>
#include <QByteArrayList>
#include <QString>

#include <memory>

enum TMethode { GET, POST, PUT, DELETE, PATCH };

// A request that failed: no reply, or an error status.
QEL_DECLARE_EXCEPTION(EWebPostService, Exception);

// Sends one HTTP or HTTPS request at a time and keeps the reply: status, reason phrase, a few
// reply headers and the body as text (or, for a GET, in the download buffer). One thread at a time
// uses a poster.
//
// HTTPS peers are verified against the system's certificate authorities, or against the PEM file
// CheminCertificatsAC when one is given; the host name must match the certificate.
class TWebPostService : public TComponent
{
public:
    // With ConnexionPersistante the connection is kept open between requests.
    TWebPostService(TComponent *AOwner, bool ConnexionPersistante);
    ~TWebPostService() override;
    QString ClassName() const override { return QStringLiteral("TWebPostService"); }

    // The XML envelope of EncapsulerXML.
    static const QString PrefixeXML;
    static const QString SuffixeXML;
    // The text in the envelope (a prefix or suffix already present is not doubled).
    static QString Encapsuler(const QString &Texte);
    // The text out of the envelope: the prefix is removed when present, then a trailing suffix
    // (after trimming) with the blanks around it.
    static QString Desencapsuler(const QString &Texte);

    // Host name or address, without scheme or port.
    const QString &Server() const { return FServer; }
    void SetServer(const QString &Valeur) { FServer = Valeur; }
    // 0: the scheme's default port.
    int Port() const { return FPort; }
    void SetPort(int Valeur) { FPort = Valeur; }
    bool ModeHttps() const { return FModeHttps; }
    void SetModeHttps(bool Valeur) { FModeHttps = Valeur; }
    // Path of the request, written after the server part and one "/".
    const QString &Action() const { return FAction; }
    void SetAction(const QString &Valeur) { FAction = Valeur; }
    // Query string; Execute trims it and puts a missing "?" in front (the property keeps it).
    const QString &UrlParams() const { return FUrlParams; }
    void SetUrlParams(const QString &Valeur) { FUrlParams = Valeur; }
    TMethode Methode() const { return FMethode; }
    void SetMethode(TMethode Valeur) { FMethode = Valeur; }
    // Request header lines "Name: value", separated by CR LF.
    const QString &Header() const { return FHeader; }
    void SetHeader(const QString &Valeur) { FHeader = Valeur; }
    // Request body text, sent as UTF-8.
    const QString &Body() const { return FBody; }
    void SetBody(const QString &Valeur) { FBody = Valeur; }
    TWebPostItems &Items() { return FItems; }
    const TWebPostItems &Items() const { return FItems; }
    // File sent as a multipart upload (field "file") after the form fields.
    const QString &CheminFichier() const { return FCheminFichier; }
    void SetCheminFichier(const QString &Valeur) { FCheminFichier = Valeur; }
    // Download target of a GET, owned by the poster; the reply is written at its position.
    QBuffer *MemoryStreamFichier() const { return FMemoryStreamFichier.get(); }
    void SetMemoryStreamFichier(std::unique_ptr<QBuffer> Valeur);
    const QString &Agent() const { return FAgent; }
    void SetAgent(const QString &Valeur) { FAgent = Valeur; }
    // Read time-out in milliseconds (0: none): the longest wait for data once connected. With
    // TimeOutConnect it also bounds the connection.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int Valeur) { FTimeOut = Valeur; }
    bool TimeOutConnect() const { return FTimeOutConnect; }
    void SetTimeOutConnect(bool Valeur) { FTimeOutConnect = Valeur; }
    // How the web-service engine uses this poster; the poster itself always waits for the reply.
    bool WaitResponse() const { return FWaitResponse; }
    void SetWaitResponse(bool Valeur) { FWaitResponse = Valeur; }
    // Wraps the form text in the XML envelope and unwraps the reply. Also sets Header to the
    // matching content type.
    bool EncapsulerXML() const { return FEncapsulerXML; }
    void SetEncapsulerXML(bool Valeur);
    // Raise EWebPostService when a request fails; otherwise the caller reads PostErreur.
    bool GenererExceptionPost() const { return FGenererExceptionPost; }
    void SetGenererExceptionPost(bool Valeur) { FGenererExceptionPost = Valeur; }
    // PEM file of the certificate authorities trusted for HTTPS instead of the system's; empty
    // for the system's.
    const QString &CheminCertificatsAC() const { return FCheminCertificatsAC; }
    void SetCheminCertificatsAC(const QString &Valeur) { FCheminCertificatsAC = Valeur; }

    // The reply text (unwrapped with EncapsulerXML), or the error's message when no reply came.
    QString PostResult() const;
    // The status as decimal text, "-1" when no reply came.
    const QString &StatusCode() const { return FStatusCode; }
    // The reason phrase, or the error's message.
    const QString &StatusTexte() const { return FStatusTexte; }
    // The last request failed: no reply, or a status other than 200, 201 and 204.
    bool PostErreur() const { return FPostErreur; }
    const QString &ContentType() const { return FContentType; }
    const QString &ContentDisposition() const { return FContentDisposition; }
    const QString &ContentEncoding() const { return FContentEncoding; }
    // The first reply header line of a failed request that contains "QELError", whole.
    const QString &QELError() const { return FQELError; }

    // The address Execute sends to: scheme, server, port when not 0, "/", Action, UrlParams
    // (with its "?").
    QString AdresseRequete() const;

    // Sends the request the properties describe and fills the reply properties. A connection
    // reset by the peer is sent once more. Raises EWebPostService for a failed request when
    // GenererExceptionPost; a failed download whose reply is a JSON object with a member "Message"
    // raises EWebPostService with that message in any case.
    void Execute();

    // "GET", "POST", "PUT", "DELETE" or "PATCH".
    QString MethodeToString() const;
    // True for the statuses "400", "405", "502", "503" and "504".
    static bool StrDansArrayErreur(const QString &Str);
    // Writes PostResult into a new text file (ANSI, CR LF line ends). EFCreateError when the file
    // cannot be created.
    void SaveToFile(const QString &Fn) const;

private:
    struct TClient;
    struct TCorps;

    TCorps PreparerCorps() const;
    QString NormaliserUrlParams() const;
    void Echanger(const TCorps &Corps, bool &ConnexionReinitialisee);
    void RecupererEnTetes(const QByteArrayList &Lignes);
    void TerminerEnErreur();

    bool FConnexionPersistante;
    std::unique_ptr<TClient> FClient;

    QString FServer;
    int FPort = 0;
    bool FModeHttps = false;
    QString FAction;
    QString FUrlParams;
    TMethode FMethode = POST;
    QString FHeader;
    QString FBody;
    TWebPostItems FItems;
    QString FCheminFichier;
    std::unique_ptr<QBuffer> FMemoryStreamFichier;
    QString FAgent;
    int FTimeOut = 0;
    bool FTimeOutConnect = true;
    bool FWaitResponse = true;
    bool FEncapsulerXML = false;
    bool FGenererExceptionPost = true;
    QString FCheminCertificatsAC;

    QString FReponse;
    QString FStatusCode;
    QString FStatusTexte;
    bool FPostErreur = false;
    QString FContentType;
    QString FContentDisposition;
    QString FContentEncoding;
    QString FQELError;
    QByteArrayList FLignesEnTete;
};
