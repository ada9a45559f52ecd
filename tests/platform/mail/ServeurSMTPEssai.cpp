/*
 * Plays the server side of one SMTP session with blocking socket calls, in a thread of its own.
 * The constructor starts the thread and waits for the port it listens on; the thread then accepts
 * one client and answers its commands in a loop until QUIT, a lost connection or a ten-second
 * silence. What the client sends is stored in public fields without a lock, so a test must call
 * Terminer, which joins the thread, before it reads them. STARTTLS switches the same socket to TLS
 * in the middle of the session.
 */
#include "tests/platform/mail/ServeurSMTPEssai.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// QTcpServer would create plain QTcpSocket objects, which cannot turn to TLS. This listener
// creates a QSslSocket, which starts unencrypted and can be encrypted later.
class TEcoute : public QTcpServer
{
protected:
    void incomingConnection(qintptr Descripteur) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(Descripteur);
        // An override of incomingConnection has to queue the socket itself, or
        // hasPendingConnections would stay false and the client would never be served.
        addPendingConnection(socket);
    }
};

// Gives the next line without its line ending, or false on a timeout or a closed connection.
// Buffered data is looked at first, because several lines can arrive in one read.
bool LireLigne(QSslSocket &Socket, QByteArray &Ligne)
{
    while (!Socket.canReadLine())
        if (!Socket.waitForReadyRead(10000))
            return false;
    Ligne = Socket.readLine();
    while (Ligne.endsWith('\n') || Ligne.endsWith('\r'))
        Ligne.chop(1);
    return true;
}

void Repondre(QSslSocket &Socket, const QByteArray &Texte)
{
    Socket.write(Texte + "\r\n");
    // The thread runs no event loop, so the reply is pushed out here.
    Socket.waitForBytesWritten(10000);
}

QByteArray Lire(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The thread receives the promise and fulfils it once it listens. Waiting on the future makes
// FPort valid before the constructor returns.
TServeurSMTPEssai::TServeurSMTPEssai(const TOptions &Options)
    : FOptions(Options)
{
    std::promise<quint16> pret;
    std::future<quint16> port = pret.get_future();
    FThread = std::thread(&TServeurSMTPEssai::Executer, this, std::move(pret));
    FPort = port.get();
}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined here
// if the test has not done it.
TServeurSMTPEssai::~TServeurSMTPEssai()
{
    Terminer();
}

// The flag is looked at only while no client has come; a session already begun is waited for to
// its end. The joinable test lets this be called again.
void TServeurSMTPEssai::Terminer()
{
    FArret = true;
    if (FThread.joinable())
        FThread.join();
}

void TServeurSMTPEssai::Executer(std::promise<quint16> Pret)
{
    // The listener and its socket are created and used in this thread, as Qt asks of its socket
    // objects.
    TEcoute ecoute;
    // Port 0 lets the system choose a free port, which is then handed to the constructor.
    ecoute.listen(QHostAddress::LocalHost, 0);
    Pret.set_value(ecoute.serverPort());
    // Waits for the client until told to stop.
    while (!ecoute.hasPendingConnections() && !FArret)
        ecoute.waitForNewConnection(50);
    if (!ecoute.hasPendingConnections())
        return;
    // The cast holds because TEcoute queues nothing but QSslSocket objects. Clearing the parent
    // leaves the unique_ptr as sole owner.
    std::unique_ptr<QSslSocket> socket(static_cast<QSslSocket *>(ecoute.nextPendingConnection()));
    socket->setParent(nullptr);
    QSslSocket &s = *socket;

    const auto decoder = [](const QByteArray &b64) { return QString::fromUtf8(QByteArray::fromBase64(b64)); };
    Repondre(s, "220 essai ESMTP");
    QByteArray ligne;
    while (LireLigne(s, ligne)) {
        const QByteArray commande = ligne.left(4).toUpper();
        const bool auth = commande == "AUTH";
        // "AUTH PLAIN" and "AUTH LOGIN" are both ten characters long, so the mechanism is kept and
        // a password on the same line is not. Credentials sent on later lines are read in the AUTH
        // branch and do not reach this list.
        Commandes.append(QString::fromUtf8(auth ? ligne.left(10) + "***" : ligne));
        if (commande == "EHLO" || commande == "HELO") {
            // STARTTLS is listed only while the session is in clear. The client's second EHLO,
            // after the handshake, gets the shorter list.
            if (!Chiffre && FOptions.OffrirStartTLS)
                Repondre(s, "250-essai\r\n250-AUTH PLAIN LOGIN\r\n250 STARTTLS");
            else
                Repondre(s, "250-essai\r\n250 AUTH PLAIN LOGIN");
        } else if (ligne.toUpper() == "STARTTLS" && FOptions.OffrirStartTLS && !Chiffre) {
            // This reply must leave in clear before the handshake starts, as the client waits for
            // it to begin TLS.
            Repondre(s, "220 pret");
            s.setLocalCertificate(QSslCertificate(Lire(FOptions.Certificat)));
            // The key is read as an elliptic curve key; a file with another kind of key would give
            // a null key and no handshake.
            s.setPrivateKey(QSslKey(Lire(FOptions.Cle), QSsl::Ec));
            s.startServerEncryption();
            if (!s.waitForEncrypted(10000))
                return;
            Chiffre = true;
        } else if (auth) {
            // Once set, the flag stays set, even if the client turns to TLS and logs in again.
            AuthentifieEnClair = AuthentifieEnClair || !Chiffre;
            const QList<QByteArray> mots = ligne.split(' ');
            const QByteArray mecanisme = mots.value(1).toUpper();
            QString utilisateur, motDePasse;
            if (mecanisme == "PLAIN") {
                QByteArray reponse = mots.value(2);
                // The client may send its answer on the AUTH line or wait for an empty challenge;
                // both are accepted.
                if (reponse.isEmpty()) {
                    Repondre(s, "334 ");
                    if (!LireLigne(s, reponse))
                        return;
                }
                // The decoded answer is an identity, the user and the password, separated by NUL
                // bytes. With an empty identity it splits into "", user and password, hence the
                // indexes 1 and 2.
                const QList<QByteArray> parties = QByteArray::fromBase64(reponse).split('\0');
                utilisateur = QString::fromUtf8(parties.value(1));
                motDePasse = QString::fromUtf8(parties.value(2));
            } else {
                QByteArray u, m;
                Repondre(s, "334 VXNlcm5hbWU6");
                if (!LireLigne(s, u))
                    return;
                Repondre(s, "334 UGFzc3dvcmQ6");
                if (!LireLigne(s, m))
                    return;
                utilisateur = decoder(u);
                motDePasse = decoder(m);
            }
            // Stored before the comparison, so the tests also see an account that is refused.
            Identifiants = utilisateur + u'/' + motDePasse;
            if (utilisateur == FOptions.Utilisateur && motDePasse == FOptions.MotDePasse)
                Repondre(s, "235 ok");
            else
                Repondre(s, "535 5.7.8 identifiants refuses");
        } else if (ligne.toUpper().startsWith("MAIL FROM:")) {
            Expediteur = QString::fromUtf8(ligne.mid(10)).section(u' ', 0, 0);
            Repondre(s, "250 ok");
        } else if (ligne.toUpper().startsWith("RCPT TO:")) {
            Destinataires.append(QString::fromUtf8(ligne.mid(8)));
            Repondre(s, "250 ok");
        } else if (commande == "DATA") {
            Repondre(s, "354 suite");
            // A lone dot ends the message. On other lines a leading dot is removed, so "..x" is
            // kept as ".x", and the CR LF taken off by LireLigne is put back.
            while (LireLigne(s, ligne) && ligne != ".")
                Donnees += (ligne.startsWith('.') ? ligne.mid(1) : ligne) + "\r\n";
            Repondre(s, "250 recu");
        } else if (commande == "QUIT") {
            Repondre(s, "221 au revoir");
            break;
        } else {
            Repondre(s, "500 inconnu");
        }
    }
    s.disconnectFromHost();
}
