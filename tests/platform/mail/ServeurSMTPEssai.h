#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

// A small SMTP server on a loopback port, in a thread of the test: one session, STARTTLS with the
// given certificate, AUTH PLAIN and LOGIN against one account, and the envelope and message kept.
class TServeurSMTPEssai
{
public:
    struct TOptions
    {
        bool OffrirStartTLS = true;
        QString Certificat; // PEM files of the server's certificate and key
        QString Cle;
        QString Utilisateur;
        QString MotDePasse;
    };

    explicit TServeurSMTPEssai(const TOptions &Options);
    ~TServeurSMTPEssai();

    quint16 Port() const { return FPort; }
    // Waits for the session's end (or stops waiting for one) before the results are read.
    void Terminer();

    // What the client did, in order: command lines (credentials replaced by "***").
    QStringList Commandes;
    bool Chiffre = false;            // the session turned to TLS
    bool AuthentifieEnClair = false; // credentials came before TLS
    QString Identifiants;            // "user/password" as the server decoded them
    QString Expediteur;
    QStringList Destinataires;
    QByteArray Donnees; // the message, dot-stuffing undone

private:
    void Executer(std::promise<quint16> Pret);
    TOptions FOptions;
    quint16 FPort = 0;
    std::atomic<bool> FArret{false};
    std::thread FThread;
};
