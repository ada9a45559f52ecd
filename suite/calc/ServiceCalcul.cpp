/*
 * Answers small HTTP requests for the state of the calculation service, from states kept in memory
 * with a JSON file laid over them when a path is given. TServeurCalcul accepts the sockets,
 * gathers bytes until a request head is complete, has LireRequete split it, passes the parts to
 * TServiceCalcul::Traiter and writes the TReponseCalcul back. Traiter checks the request, records
 * the cabinet code and turns the result of Etats into the body. The server holds the service by
 * reference, so the service must outlive it.
 */
#include "suite/calc/ServiceCalcul.h"

#include "base/Exception.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

const QByteArray TServiceCalcul::Chemin = "/Areas/Paie/qelpaieservice.svc/RecupererInfoServeurCalcul";

namespace {

// The longest request head read before the connection is dropped.
constexpr qsizetype TailleMaxRequete = 16 * 1024;

int LireEtat(const QJsonValue &Valeur, const QString &Nom)
{
    // Only whole numbers within the range of int pass. For 0.5, toInt gives its default 0, which
    // differs from 0.5, so the value is refused; a text such as "1" already fails isDouble.
    if (Valeur.isDouble() && Valeur.toDouble() == double(Valeur.toInt()))
        return Valeur.toInt();
    throw Exception(u"État invalide pour %1 : un entier est attendu"_s.arg(Nom));
}

TReponseCalcul Erreur(int Statut, const QByteArray &Raison)
{
    TReponseCalcul r;
    r.Statut = Statut;
    r.Raison = Raison;
    r.Corps = QJsonDocument(QJsonObject{{u"Message"_s, QString::fromLatin1(Raison)}})
                  .toJson(QJsonDocument::Compact);
    return r;
}

} // namespace

QJsonObject TEtatsCalcul::Json() const
{
    return QJsonObject{
        {u"CommunicationEtat"_s, CommunicationEtat},     {u"CommunicationMsg"_s, CommunicationMsg},
        {u"DateDernierVerifMaj"_s, DateDernierVerifMaj}, {u"ProgrammeEtat"_s, ProgrammeEtat},
        {u"ProgrammeMsgMaj"_s, ProgrammeMsgMaj},         {u"ParametrageEtat"_s, ParametrageEtat},
        {u"ParametrageMsgMaj"_s, ParametrageMsgMaj}};
}

void TEtatsCalcul::Lire(const QJsonObject &Objet)
{
    // LireEtat raises before the assignment, so a bad state keeps its old value, but states
    // earlier in the list may have changed by then. Etats reads into a copy, which the exception
    // discards.
    for (const auto &[nom, etat] :
         {std::pair{u"CommunicationEtat"_s, &CommunicationEtat},
          std::pair{u"ProgrammeEtat"_s, &ProgrammeEtat}, std::pair{u"ParametrageEtat"_s, &ParametrageEtat}})
        if (Objet.contains(nom))
            *etat = LireEtat(Objet.value(nom), nom);
    // A text member that is present but is not a JSON string becomes empty instead of raising.
    for (const auto &[nom, texte] : {std::pair{u"CommunicationMsg"_s, &CommunicationMsg},
                                     std::pair{u"DateDernierVerifMaj"_s, &DateDernierVerifMaj},
                                     std::pair{u"ProgrammeMsgMaj"_s, &ProgrammeMsgMaj},
                                     std::pair{u"ParametrageMsgMaj"_s, &ParametrageMsgMaj}})
        if (Objet.contains(nom))
            *texte = Objet.value(nom).toString();
}

void TServiceCalcul::SetEtats(const TEtatsCalcul &Etats)
{
    QMutexLocker verrou(&FVerrou);
    FEtats = Etats;
}

TEtatsCalcul TServiceCalcul::Etats(const QString &CodeCabinet) const
{
    QMutexLocker verrou(&FVerrou);
    // Three layers, each replacing only the members it names: the states set, the file's top
    // level, then the cabinet's entry. With ProgrammeEtat 0 at the top level and 1 under cabinet
    // A1, A1 gets 1 and the other cabinets get 0.
    TEtatsCalcul etats = FEtats;
    if (FFichier.isEmpty())
        return etats;
    QFile fichier(FFichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(u"Fichier des états illisible : %1"_s.arg(FFichier));
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(fichier.readAll(), &erreur);
    if (!document.isObject())
        throw Exception(u"Fichier des états invalide : %1"_s.arg(erreur.errorString()));
    etats.Lire(document.object());
    const QJsonObject cabinets = document.object().value(u"Cabinets"_s).toObject();
    if (cabinets.contains(CodeCabinet))
        etats.Lire(cabinets.value(CodeCabinet).toObject());
    return etats;
}

TReponseCalcul TServiceCalcul::Traiter(const QByteArray &Methode, const QByteArray &Cible,
                                       const QList<QPair<QByteArray, QByteArray>> &EnTetes) const
{
    const QUrl url(QString::fromLatin1(Cible));
    // Only the end of the path is compared, without the query, so any prefix before /Areas is
    // accepted.
    if (!url.isValid() || !url.path(QUrl::FullyEncoded).toLatin1().endsWith(Chemin))
        return Erreur(404, "Not Found");
    if (Methode != "GET")
        return Erreur(405, "Method Not Allowed");
    QByteArray uuid;
    // The loop does not stop at the first match: with several UUID headers the last one counts.
    for (const auto &[nom, valeur] : EnTetes)
        if (nom.compare("UUID", Qt::CaseInsensitive) == 0)
            uuid = valeur.trimmed();
    if (uuid.isEmpty())
        return Erreur(401, "Unauthorized");
    const QString cabinet = QUrlQuery(url).queryItemValue(u"codeCabinet"_s, QUrl::FullyDecoded);
    {
        // The inner block releases the lock before Etats takes it again; QMutex is not recursive,
        // so holding it across that call would deadlock. The code is recorded even when reading
        // the states then fails.
        QMutexLocker verrou(&FVerrou);
        FCabinets << cabinet;
    }
    TReponseCalcul r;
    try {
        r.Corps = QJsonDocument(Etats(cabinet).Json()).toJson(QJsonDocument::Compact);
    } catch (const Exception &e) {
        return Erreur(500, e.Message().toUtf8());
    }
    return r;
}

bool TServiceCalcul::LireRequete(const QByteArray &Tete, TRequeteCalcul &Requete)
{
    const QList<QByteArray> lignes = Tete.split('\n');
    const QList<QByteArray> debut = lignes.value(0).trimmed().split(' ');
    if (debut.size() != 3)
        return false;
    Requete.Methode = debut.at(0);
    Requete.Cible = debut.at(1);
    Requete.EnTetes.clear();
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const qsizetype deuxPoints = lignes.at(i).indexOf(':');
        if (deuxPoints > 0)
            Requete.EnTetes.append(
                {lignes.at(i).left(deuxPoints).trimmed(), lignes.at(i).mid(deuxPoints + 1).trimmed()});
    }
    return true;
}

QStringList TServiceCalcul::Cabinets() const
{
    QMutexLocker verrou(&FVerrou);
    return FCabinets;
}

TServeurCalcul::TServeurCalcul(TServiceCalcul &Service, QObject *Parent)
    : QTcpServer(Parent)
    , FService(Service)
{
    connect(this, &QTcpServer::pendingConnectionAvailable, this, &TServeurCalcul::Servir);
}

bool TServeurCalcul::Ecouter(const QString &Adresse, quint16 Port)
{
    return listen(QHostAddress(Adresse), Port);
}

void TServeurCalcul::Servir()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        // The socket is also the context of the timer and of the lambdas, so none of them can run
        // once it is deleted.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A client that sends nothing is dropped after a while.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A head may arrive in several pieces; what has come so far waits in the socket's
            // "tampon" property until the blank line is found.
            QByteArray tampon = socket->property("tampon").toByteArray() + socket->readAll();
            const qsizetype fin = tampon.indexOf("\r\n\r\n");
            if (fin < 0) {
                if (tampon.size() > TailleMaxRequete)
                    socket->abort();
                else
                    socket->setProperty("tampon", tampon);
                return;
            }
            TRequeteCalcul requete;
            const TReponseCalcul r = TServiceCalcul::LireRequete(tampon.left(fin), requete)
                                         ? FService.Traiter(requete.Methode, requete.Cible, requete.EnTetes)
                                         : TReponseCalcul{400, "Bad Request", {}};
            socket->write("HTTP/1.1 " + QByteArray::number(r.Statut) + ' ' + r.Raison +
                          "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                          QByteArray::number(r.Corps.size()) + "\r\nConnection: close\r\n\r\n" + r.Corps);
            // Closes only after the pending bytes are written, where abort would drop the answer.
            socket->disconnectFromHost();
        });
    }
}
