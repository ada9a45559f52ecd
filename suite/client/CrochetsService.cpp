// What the component's service asks of the assembly it loads. At its start: where its state lives
// (the restores' journal), and the removal of what a killed predecessor's restores left on the
// servers, and the guard of the common bases' locks. Then, for the connection the calling thread serves:
// whose program it is (the kernel's SO_PEERCRED uid, to which the session tokens handed out on it are bound),
// whether a collaborator is signed in on it or its database tools are connected (the service holds the
// program's files only then), and whether its program is still there (a restore's swap waits for
// the bases' readers only while it is).
#include "suite/client/CompteSysteme.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/GardeVerrous.h"
#include "suite/client/OutilsSql.h"
#include "suite/client/SessionsClient.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) void qel_veyclient_demarrer_service(const char *Etat)
{
    const QString journal = QFile::decodeName(Etat) + QStringLiteral("/restaurations");
    const QByteArray chemin = QFile::encodeName(journal);
    // A folder the service cannot write would make every restore fail: none is kept then.
    if ((::mkdir(chemin.constData(), 0700) != 0 && errno != EEXIST) ||
        ::access(chemin.constData(), W_OK) != 0) {
        std::fprintf(stderr,
                     "qel_veyclient_service : dossier %s impossible à créer : les restaurations "
                     "interrompues seront nettoyées à la connexion de maintenance suivante\n",
                     qPrintable(journal));
        return;
    }
    TOutilsSql::DefinirJournal(journal);
    if (QDir(journal).entryList(QDir::Files | QDir::Hidden).isEmpty())
        return;
    try {
        TOutilsSql::NettoyerJournal(CompteSysteme::Lire(CompteSysteme::CheminParDefaut()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qel_veyclient_service : restes des restaurations non nettoyés : %s\n",
                     e.what());
    }
}

// The guard that ends a collaborator's session holding back others on the common bases' tables beyond
// DelaiSecondes.
extern "C" __attribute__((visibility("default"))) void qel_veyclient_garder_verrous(int DelaiSecondes)
{
    GardeVerrous::Demarrer(DelaiSecondes);
}

extern "C" __attribute__((visibility("default"))) void qel_veyclient_definir_pair(qint64 Uid)
{
    SessionsClient::DefinirPair(Uid);
}

extern "C" __attribute__((visibility("default"))) bool qel_veyclient_session_ouverte()
{
    return TConnexionClient::SessionDuFil() != nullptr || TOutilsSql::ConnecteSurLeFil();
}

extern "C" __attribute__((visibility("default"))) void qel_veyclient_definir_appelant(bool (*Present)())
{
    TOutilsSql::DefinirAppelant(Present);
}
