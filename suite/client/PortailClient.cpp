/*
 * Builds the web addresses that open a session on the online platform or fill in the support form.
 * Each session method checks its subject against the signed-in collaborator, then hands one
 * parameter to Session, which starts from the configured address that Adresse reads and checks,
 * and adds the rest of the query. SetCodeDossier and AjouterVariable keep state that later
 * sessions carry until it is replaced or cleared. Refusals go through the connection object, which
 * holds the error texts.
 */
#include "suite/client/PortailClient.h"

#include "suite/client/ConnexionClient.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

TPortailClient::TPortailClient(TConnexionClient &Connexion)
    : FConnexion(Connexion)
{}

QString TPortailClient::ClePlateforme()
{
    return u"CORVANE"_s;
}

QString TPortailClient::CleSupport()
{
    return u"ZENDESK"_s;
}

QString TPortailClient::Refuser(const QString &Message)
{
    FConnexion.Refuser(Message);
    return {};
}

// Puts in an empty message first, so that the reason of an earlier refusal does not outlive it.
// Only an http or https address with a host passes; a setting typed without its scheme is refused.
QString TPortailClient::Adresse(const QString &Cle, const QString &Quoi)
{
    FConnexion.Refuser({});
    if (!FConnexion.Connecte())
        return Refuser(u"%1 : aucun collaborateur connecté."_s.arg(Quoi));
    const QUrl url(FConnexion.AdresseServeur(Cle).trimmed());
    if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s) || url.host().isEmpty())
        return Refuser(u"%1 : adresse non définie ou invalide (paramètre %2 du composant)."_s.arg(Quoi, Cle));
    return url.toString();
}

// Forgets the former dossier before checking the new code, so that a refused code leaves no
// dossier for later sessions.
bool TPortailClient::SetCodeDossier(const QString &CodeDossier)
{
    FDossier.clear();
    FConnexion.Refuser({});
    if (!FConnexion.Connecte() || !FConnexion.DossierAutorise(CodeDossier)) {
        Refuser(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
        return false;
    }
    FDossier = CodeDossier;
    return true;
}

QString TPortailClient::Session(const QString &Parametre, const QString &Valeur)
{
    QUrl url(Adresse(ClePlateforme(), u"Plateforme"_s));
    if (url.isEmpty())
        return {};
    // Starts from the query already present in the configured address, so that its own parameters
    // are kept.
    QUrlQuery requete(url);
    requete.addQueryItem(u"UUID"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // addQueryItem expects encoded text: "A&B" goes in as "A%26B" and cannot end the parameter
    // early.
    requete.addQueryItem(Parametre, QString::fromUtf8(QUrl::toPercentEncoding(Valeur)));
    // A session opened on a dossier already carries this parameter, and must not get it twice.
    if (!FDossier.isEmpty() && Parametre != u"DOSSIER"_s)
        requete.addQueryItem(u"DOSSIER"_s, QString::fromUtf8(QUrl::toPercentEncoding(FDossier)));
    for (const auto &[variable, valeur] : std::as_const(FVariables))
        requete.addQueryItem(variable, QString::fromUtf8(QUrl::toPercentEncoding(valeur)));
    url.setQuery(requete);
    return url.toString(QUrl::FullyEncoded);
}

QString TPortailClient::SessionCollaborateur(const QString &CodeCollaborateur)
{
    if (!FConnexion.Connecte() ||
        CodeCollaborateur.compare(FConnexion.Collaborateur().value(u"COL_CODE"_s).toString(),
                                  Qt::CaseInsensitive) != 0)
        return Refuser(u"Session refusée : seul le collaborateur connecté a une session."_s);
    return Session(u"COLLAB"_s, FConnexion.Collaborateur().value(u"COL_CODE"_s).toString());
}

QString TPortailClient::SessionDossier(const QString &CodeDossier)
{
    if (!FConnexion.Connecte() || !FConnexion.DossierAutorise(CodeDossier))
        return Refuser(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
    return Session(u"DOSSIER"_s, CodeDossier);
}

QString TPortailClient::SessionUtilisateur(const QString &Email)
{
    const QString propre =
        FConnexion.Connecte() ? FConnexion.Collaborateur().value(u"COL_EMAIL"_s).toString() : QString();
    if (propre.isEmpty() || Email.compare(propre, Qt::CaseInsensitive) != 0)
        return Refuser(
            u"Session refusée : l'adresse %1 n'est pas celle du collaborateur connecté."_s.arg(Email));
    return Session(u"EMAIL"_s, propre);
}

bool TPortailClient::AjouterVariable(const QString &Variable, const QString &Valeur)
{
    static const QRegularExpression nom(u"^[A-Za-z_][A-Za-z0-9_]{0,63}$"_s);
    // Compared in upper case, so "dossier" is refused just as "DOSSIER" is.
    static const QStringList reserves{u"UUID"_s, u"COLLAB"_s, u"DOSSIER"_s, u"EMAIL"_s};
    if (!FConnexion.Connecte() || !nom.match(Variable).hasMatch() || reserves.contains(Variable.toUpper())) {
        Refuser(u"Variable de session invalide : %1"_s.arg(Variable));
        return false;
    }
    // A name added twice is kept twice and gives two query items.
    FVariables << qMakePair(Variable, Valeur);
    return true;
}

// Clears the variables even when nobody is signed in; only the answer depends on the sign-in.
bool TPortailClient::SupprimerVariables()
{
    FVariables.clear();
    return FConnexion.Connecte();
}

QString TPortailClient::UrlFormulaire(int Logiciel, const QString &Version, const QString &Sujet,
                                      const QString &Description)
{
    QUrl url(Adresse(CleSupport(), u"Support"_s));
    if (url.isEmpty())
        return {};
    QUrlQuery requete(url);
    requete.addQueryItem(u"logiciel"_s, QString::number(Logiciel));
    for (const auto &[nom, valeur] :
         {std::pair{u"version"_s, Version}, {u"sujet"_s, Sujet}, {u"description"_s, Description}})
        requete.addQueryItem(nom, QString::fromUtf8(QUrl::toPercentEncoding(valeur)));
    url.setQuery(requete);
    return url.toString(QUrl::FullyEncoded);
}
