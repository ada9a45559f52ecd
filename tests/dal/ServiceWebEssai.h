#pragma once

// A small stand-in for the data web service, for the engine's sending and failure paths: the opening
// always succeeds, every other request answers what Lecture says for its number. With the deployment
// key and a one-record read through a standalone engine.
#include "base/PrivateTemp.h"
#include "base/RegistryStore.h"
#include "dal/engines/QELMoteurWebService.h"
#include "platform/dataset/Field.h"
#include "tests/dal/BaseSQLite.h"
#include "tests/dal/ServeurHttpEssai.h"

#include <QFile>
#include <QSettings>

#include <functional>

inline const QString kCleFixe = QStringLiteral("Fixe-0123456789a");
inline const QString kCleConnexion = QStringLiteral("Cnx-abcdefghijkl");

// The deployment's fixed key in the machine settings the engine reads.
inline void EcrireCleFixe(const QString &Cle)
{
    const QString machine = PrivateTemp::Folder() + QStringLiteral("/machine-ws.ini");
    QFile::remove(machine);
    {
        QSettings fichier(machine, QSettings::IniFormat);
        const QString cle = QStringLiteral("Software/VIMEL-TURSK/ServiceDonnees/(valeurs)/");
        fichier.setValue(cle + QStringLiteral("size"), 1);
        fichier.setValue(cle + QStringLiteral("1/Nom"), QStringLiteral("CleFixe"));
        fichier.setValue(cle + QStringLiteral("1/Type"), QStringLiteral("REG_SZ"));
        fichier.setValue(cle + QStringLiteral("1/Donnee"), Cle);
    }
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat)
        .setValue(QStringLiteral("FichierRegistreMachine"), machine);
}

struct TServiceEssai
{
    std::function<QByteArray(int Numero, int &Statut)> Lecture;
    int Lectures = 0;
    QList<QByteArray> Cibles;
    TServeurHttpEssai Serveur{[this](const TRequeteRecue &r, int) {
        Cibles << r.Cible;
        int statut = 200;
        QByteArray corps = "{\"typeMoteurStr\":\"MYSQL\",\"Msg\":\"\"}";
        if (!r.Cible.contains("/OuvrirConnexion"))
            corps = Lecture(++Lectures, statut);
        return TReponseEssai{TReponseEssai::Repondre,
                             TServeurHttpEssai::Reponse(statut, statut == 200 ? "OK" : "Erreur", corps)};
    }};
};

inline const QByteArray kUneLigne = "{\"C\":[\"N\"],\"V\":[[\"7\"]]}";

// Opens a standalone engine on the test's service.
inline void OuvrirSurService(TQELMoteurWebService &m, TServiceEssai &service)
{
    m.SetUrl(QStringLiteral("http://127.0.0.1:%1/").arg(service.Serveur.Port()));
    m.SetNomBaseDeDonnees(QStringLiteral("base"));
    m.SetCleEncryptage(kCleConnexion);
    m.OuvrirConnexion();
}

// One record read by key through a standalone engine on the test's service.
inline bool LireUnEnregistrement(TQELMoteurWebService &m, TServiceEssai &service)
{
    OuvrirSurService(m, service);
    TTableTest t(QStringLiteral("T"));
    t.AddField(CreateFieldOfType(ftInteger, QStringLiteral("N")));
    return m.ChargerEnregistrement(&t, QStringLiteral("N"), {7});
}
