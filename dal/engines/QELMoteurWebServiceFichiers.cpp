/*
 * Exchanges a folder's files with the data service and times a round trip to it. The instance
 * methods connect first if needed, build a JSON body by hand with names and statements encrypted
 * through E, and post it once through PosterDirect. Opening a folder compares the client's hashes
 * and sizes with the service, single files are then fetched by name, and closing it sends back
 * deletions and one file. Failures end differently: numbered exceptions for the timing and the
 * comparison, a warning with an empty result for a fetch, and the poster's own exception for the
 * closing.
 */
#include "dal/engines/QELMoteurWebService.h"

#include "base/Conversions.h"
#include "base/CryptageAES.h"
#include "base/DateSerial.h"
#include "base/Encodage.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "base/Rounding.h"
#include "dal/Attente.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/StructureBase.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELMoteurWebServiceInterne.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace QELMoteurWebServiceInterne;

// --- Folder synchronisation and timing ---

QString TQELMoteurWebService::RepertoireDossier(const QString &Rep)
{
    // Either separator: a folder written the Windows way or the Linux way.
    static const QRegularExpression separateurs(u"[\\\\/]"_s);
    // Skipping empty parts makes a trailing separator harmless: "D:\Docs\Plan\" and
    // "/srv/Docs/Plan" both give "Plan\". A path that is empty or holds separators alone gives an
    // empty string.
    const QStringList parties = Rep.split(separateurs, Qt::SkipEmptyParts);
    return parties.isEmpty() ? QString() : parties.last() + u"\\"_s;
}

TTempsTransmission TQELMoteurWebService::RecupererTempsTransmission(const QString &Requete)
{
    // Connecting before the timer starts keeps the cost of an opening out of the measured round
    // trip.
    ConnecterSiBesoin();
    const QString corps = u"{\"Ric\":\"false\",\"Rq\":%1,\"Tb\":\"\",\"Db\":%2,\"Dbr\":%3}"_s.arg(
        Chaine(E(Requete)), Chaine(NomBaseDeDonneesEncrypte), Booleen(FNomBaseRenomme));
    TTempsTransmission temps;
    QElapsedTimer chrono;
    chrono.start();
    try {
        const QString reponse = PosterDirect(u"RecupererTempsTransmission"_s, corps);
        // The clock is read before the reply is parsed. A reply that is not a whole number leaves
        // the service time at 0.
        temps.TpsClientVersServeur = int(chrono.elapsed());
        temps.TpsServeurVersService = reponse.trimmed().toInt();
    } catch (const Exception &e) {
        // An error text that quotes the action's name is taken as the service not knowing this
        // request.
        if (e.Message().contains(u"RecupererTempsTransmission"_s))
            throw TQELDALException(QELDALMsg::Texte(64164));
        throw TQELDALException(QELDALMsg::Formater(64163, {e.Message()}));
    }
    return temps;
}

QString TQELMoteurWebService::ObtenirFichiersModifies(const QString &Rep, const QStringList &SLHash,
                                                      const QStringList &SLTaille,
                                                      const QStringList &ExtensionsARecuperer,
                                                      QString &FichNonTrouves)
{
    ConnecterSiBesoin();
    QStringList fichiers;
    for (const QString &ligne : SLHash) {
        // Only the first "=" cuts the line, so a hash that itself contains "=" stays whole.
        // "a\b.txt=9f=" gives the path "a\b.txt" and the hash "9f=".
        const qsizetype egal = ligne.indexOf(u'=');
        const QString chemin = egal < 0 ? ligne : ligne.left(egal);
        QString taille;
        // The "=" added to the path stops "a.tx" from matching "a.txt=10". A file without a size
        // line is sent with an empty size, and the last of several matching lines wins.
        for (const QString &t : SLTaille)
            if (t.startsWith(chemin + u'='))
                taille = t.mid(chemin.size() + 1);
        // Backslashes become slashes because QFileInfo splits on them only under Windows. The name
        // is encrypted, while hash and size travel as plain text.
        fichiers << u"{\"Nm\":%1,\"Hs\":%2,\"Tl\":%3}"_s.arg(
            Chaine(E(QFileInfo(QString(chemin).replace(u'\\', u'/')).fileName())),
            Chaine(egal < 0 ? QString() : ligne.mid(egal + 1)), Chaine(taille));
    }
    QString extensions;
    for (const QString &e : ExtensionsARecuperer)
        extensions += e + u';';
    const QString corps = u"{\"Db\":%1,\"Ds\":%2,\"As\":%3,\"If\":[%4]}"_s.arg(
        Chaine(NomBaseDeDonneesEncrypte), Chaine(E(RepertoireDossier(Rep))), Chaine(E(extensions)),
        fichiers.join(u','));
    QJsonObject reponse;
    try {
        reponse =
            QJsonDocument::fromJson(PosterDirect(u"SynchroOuvertureDossier"_s, corps).toUtf8()).object();
    } catch (const Exception &) {
        throw TQELDALException(QELDALMsg::Texte(64198));
    }
    // The caller's text is cleared only once the request has succeeded, so an exception leaves it
    // as it was.
    FichNonTrouves.clear();
    for (const QJsonValue &v : reponse.value(u"Fnt"_s).toArray())
        FichNonTrouves += v.toString() + u';';
    QString resultat;
    for (const QJsonValue &v : reponse.value(u"Far"_s).toArray())
        resultat += v.toString() + u';';
    return resultat;
}

QString TQELMoteurWebService::RecevoirFichier(const QString &Fichier)
{
    // The opening is inside the try, so a connection error it throws also ends as the warning and
    // an empty result.
    try {
        ConnecterSiBesoin();
        const QString corps =
            u"{\"Db\":%1,\"Nm\":%2,\"Ct\":\"\"}"_s.arg(Chaine(NomBaseDeDonneesEncrypte), Chaine(E(Fichier)));
        const QJsonObject reponse =
            QJsonDocument::fromJson(PosterDirect(u"SynchroRecuperationFichier"_s, corps).toUtf8()).object();
        return reponse.value(u"Ct"_s).toString();
    } catch (const Exception &) {
        Hooks::MessageOK(
            QELDALMsg::Formater(64199, {QFileInfo(QString(Fichier).replace(u'\\', u'/')).fileName()}),
            mtWarning);
        return QString();
    }
}

void TQELMoteurWebService::EnvoyerFichiers(const QString &Rep, const QString &FichiersASupprimer,
                                           const QString &NomFichier, const QString &ContenuFichier)
{
    ConnecterSiBesoin();
    QStringList aSupprimer;
    for (const QString &f : FichiersASupprimer.split(u';', Qt::SkipEmptyParts))
        aSupprimer << Chaine(E(f));
    // Without a file name, Cf stays an empty object and the request carries deletions alone.
    QString cf = u"{}"_s;
    if (!NomFichier.isEmpty()) {
        // The text goes as Base64 of its UTF-8 form, in lines of 76 characters: 100 bytes make 136
        // characters, hence one line of 76 and one of 60.
        const QByteArray base64 = ContenuFichier.toUtf8().toBase64();
        QStringList lignes;
        for (qsizetype i = 0; i < base64.size(); i += 76)
            lignes << QString::fromLatin1(base64.mid(i, 76));
        // Only the content's line breaks become escapes: the body itself stays JSON.
        cf = u"{\"Db\":%1,\"Nm\":%2,\"Ct\":%3}"_s.arg(Chaine(NomBaseDeDonneesEncrypte), Chaine(E(NomFichier)),
                                                      Chaine(lignes.join(u"\r\n"_s)));
    }
    const QString corps = u"{\"Db\":%1,\"Ds\":%2,\"Fs\":[%3],\"Cf\":%4}"_s.arg(
        Chaine(NomBaseDeDonneesEncrypte), Chaine(E(RepertoireDossier(Rep))), aSupprimer.join(u','), cf);
    PosterDirect(u"SynchroFermetureDossier"_s, corps);
}
