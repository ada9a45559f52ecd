#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TConnexionClient;

// The component's online-platform sessions and support form, over a signed-in session. Their
// addresses are the component's settings CORVANE and ZENDESK (table SERVEUR). A session address is the
// platform's address with a new random "UUID" query parameter, the subject of the session (the
// collaborator, the dossier or the user) and the variables added since the last clearing. Only the
// signed-in collaborator, its own e-mail address and the dossiers its rights give have sessions.
// Failures answer an empty text or false with the reason in the session's error texts.
class TPortailClient
{
public:
    explicit TPortailClient(TConnexionClient &Connexion);

    static QString ClePlateforme(); // "CORVANE"
    static QString CleSupport();    // "ZENDESK"

    bool SetCodeDossier(const QString &CodeDossier);
    QString SessionCollaborateur(const QString &CodeCollaborateur);
    QString SessionDossier(const QString &CodeDossier);
    QString SessionUtilisateur(const QString &Email);
    // Variable names are letters, digits and "_".
    bool AjouterVariable(const QString &Variable, const QString &Valeur);
    bool SupprimerVariables();

    // The support form's address for a product number, a version, a subject and a description.
    QString UrlFormulaire(int Logiciel, const QString &Version, const QString &Sujet,
                          const QString &Description);

private:
    QString Refuser(const QString &Message);
    QString Session(const QString &Parametre, const QString &Valeur);
    QString Adresse(const QString &Cle, const QString &Quoi);

    TConnexionClient &FConnexion;
    QString FDossier;
    QList<QPair<QString, QString>> FVariables;
};
