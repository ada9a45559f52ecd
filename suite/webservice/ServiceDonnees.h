#pragma once

#include "dal/engines/MariaDBConnexion.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <memory>

// One answer: an HTTP status and its body.
struct TReponseService
{
    int Statut = 200;
    QByteArray Corps;
};

// The data web service as the storage engine speaks to it, on a MariaDB server. Each request is one
// action ("OuvrirConnexion", "Select", "Executer", "Existe", "Requete", "Insert", "Update", "Delete",
// "BlocTransactionnel", "FermerConnexion") with a JSON body whose statements and names are
// encrypted twice; a member that does not decrypt under the service's two keys is refused (status
// 403) before anything runs. Failing statements answer status 500 with the server's message.
// Nothing of a request is written anywhere.
class TServiceDonnees
{
public:
    // Serveur: the MariaDB account the service works with (its schema is chosen per request).
    TServiceDonnees(const QString &CleFixe, const QString &CleConnexion, const TMariaDBParametres &Serveur);
    ~TServiceDonnees();
    TServiceDonnees(const TServiceDonnees &) = delete;
    TServiceDonnees &operator=(const TServiceDonnees &) = delete;

    // Answers the request sent to Cible (the path, its last segment naming the action).
    TReponseService Traiter(const QByteArray &Cible, const QByteArray &Corps);

    // The folder under which each database keeps its synchronised folders (<folder>/<base>/<name>);
    // empty refuses folder synchronisation.
    void SetRepertoireFichiers(const QString &Valeur) { FRepertoireFichiers = Valeur; }
    // The text shown to the user at opening ("Msg").
    void SetMessageOuverture(const QString &Valeur) { FMessageOuverture = Valeur; }
    // The actions received with their statement in clear, oldest first (for the tests).
    QList<QPair<QString, QString>> Historique() const;

private:
    struct TRequeteRefusee
    {
        QString Message;
    };

    QString Decrypter(const QString &Texte) const;
    QString Base(const QString &DbChiffre) const;
    TMariaDBConnexion &Session(const QString &Base);
    QString Statement(const QString &Chiffre, const QString &Action);
    QByteArray Selection(const QString &Sql, bool Descriptions);
    QByteArray ExecuterTransaction(const QString &Ordre, const QByteArray &Corps);
    TReponseService TraiterAction(const QString &Action, const QByteArray &Corps);
    TReponseService TraiterSynchro(const QString &Action, const QJsonObject &Corps);
    // The service's copy of a client folder, created when missing.
    QString Dossier(const QString &Base, const QString &NomChiffre);

    quint32 ContexteFixe = 0, CleFixe = 0, ContexteConnexion = 0, CleConnexion = 0;
    TMariaDBParametres FServeur;
    std::unique_ptr<TMariaDBConnexion> FSession;
    QString FBaseOuverte;
    QString FBaseOuverteChiffree;
    QString FMessageOuverture;
    QString FRepertoireFichiers;
    QString FDossierOuvert;
    mutable QMutex FVerrou;
    QList<QPair<QString, QString>> FHistorique;
};
