#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QTcpServer>

// The states the calculation service answers with (1: up and running, or up to date; 0: failure).
struct TEtatsCalcul
{
    int CommunicationEtat = 1;
    QString CommunicationMsg = QStringLiteral("Service de calcul disponible");
    QString DateDernierVerifMaj;
    int ProgrammeEtat = 1;
    QString ProgrammeMsgMaj = QStringLiteral("Programme à jour");
    int ParametrageEtat = 1;
    QString ParametrageMsgMaj = QStringLiteral("Paramétrage à jour");

    QJsonObject Json() const;
    // Takes the members present in Objet; a state that is not an integer raises Exception.
    void Lire(const QJsonObject &Objet);
};

// A request head as the service reads it.
struct TRequeteCalcul
{
    QByteArray Methode;
    QByteArray Cible;
    QList<QPair<QByteArray, QByteArray>> EnTetes;
};

// One answer of the service: an HTTP status, its reason and a JSON body.
struct TReponseCalcul
{
    int Statut = 200;
    QByteArray Raison = "OK";
    QByteArray Corps;
};

// Stand-in for the suite's payroll calculation service: answers the state request
// "GET <any path>/Areas/Paie/qelpaieservice.svc/RecupererInfoServeurCalcul?codeCabinet=<code>" of
// a session (a non-empty "UUID" header) with the states. The states come from a JSON file, read
// again on every request so that they can be changed while the service runs, or are set directly.
class TServiceCalcul
{
public:
    static const QByteArray Chemin;

    void SetEtats(const TEtatsCalcul &Etats);
    // A JSON object with the members of TEtatsCalcul, optionally "Cabinets": {code: {members}} for
    // the states of one cabinet; empty: the states set.
    void SetFichierEtats(const QString &Chemin) { FFichier = Chemin; }
    // The states for a cabinet (the file's when one is given); Exception when the file is unreadable.
    TEtatsCalcul Etats(const QString &CodeCabinet) const;

    // Reads a request head (request line and header lines, without the blank line); false when the
    // request line is not "method target version".
    static bool LireRequete(const QByteArray &Tete, TRequeteCalcul &Requete);
    TReponseCalcul Traiter(const QByteArray &Methode, const QByteArray &Cible,
                           const QList<QPair<QByteArray, QByteArray>> &EnTetes) const;
    // The cabinet codes asked for, oldest first (for the tests).
    QStringList Cabinets() const;

private:
    mutable QMutex FVerrou;
    TEtatsCalcul FEtats;
    QString FFichier;
    mutable QStringList FCabinets;
};

// The service on a loopback port: HTTP/1.1, one request per connection, served by the event loop.
class TServeurCalcul : public QTcpServer
{
    Q_OBJECT
public:
    explicit TServeurCalcul(TServiceCalcul &Service, QObject *Parent = nullptr);
    // Listens on the address (loopback by default) and port (0: any free one); false on failure.
    bool Ecouter(const QString &Adresse = QStringLiteral("127.0.0.1"), quint16 Port = 0);

private:
    void Servir();
    TServiceCalcul &FService;
};
