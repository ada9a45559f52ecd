/*
 * Answers the storage engine's web requests by turning each into work on one MariaDB session or on
 * a folder of files. Traiter locks, takes the action from the path and hands over to
 * TraiterAction, which decrypts the members it uses, picks the schema through Session and runs the
 * statement; the actions starting with "Synchro" go on to TraiterSynchro. The session, the open
 * base and the open folder outlive a request and are shared by those that follow, so
 * OuvrirConnexion must come before requests without a "Db", and SynchroOuvertureDossier before a
 * file is fetched. Refusals and failures travel as exceptions up to Traiter, which turns them into
 * statuses.
 */
#include "suite/webservice/ServiceDonnees.h"

#include "base/CryptageAES.h"
#include "base/Exception.h"
#include "dal/QELDAL.h"
#include "dal/StructureBase.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutexLocker>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The structure files' keyword of a column; blobs and times of day have none of their own there.
QString MotCleType(TFieldType type)
{
    if (type == ftBlob)
        return u"BLOB"_s;
    // Dates and times are announced as date-times because ValeurJSON writes their values in the
    // date-time form too; the two must stay in step.
    if (type == ftDate || type == ftTime)
        type = ftDateTime;
    return TStructureBase::MotCleDepuisType(type);
}

// A column's value as the text the engine's fields take; SQL NULL is a JSON null.
QJsonValue ValeurJSON(const TMariaDBResultat &r, int c)
{
    // Tested before the type, so that a NULL stays distinct from an empty text or a zero date.
    if (r.EstNull(c))
        return QJsonValue::Null;
    const TFieldType type = r.Colonne(c).Type;
    if (type == ftDate || type == ftTime || type == ftDateTime)
        return FieldConvert::DateTimeToText(r.Valeur(c).toDouble(), ftDateTime);
    // Latin-1 maps each byte to the character of the same code, so the raw bytes of a blob pass
    // through the JSON text without loss.
    if (type == ftBlob)
        return QString::fromLatin1(r.Brut(c));
    return r.Texte(c);
}

// A file or folder name as the service stores it: its last path part, which must be a plain name,
// so that no request reaches outside the database's folders.
QString NomSimple(const QString &Nom)
{
    QString nom = Nom;
    // Trailing separators go first, otherwise the last part would be empty: "C:\Docs\Modeles\"
    // becomes "C:\Docs\Modeles", then "Modeles".
    while (nom.endsWith(u'\\') || nom.endsWith(u'/'))
        nom.chop(1);
    // Both separators count on any platform, since the names may come from a Windows client.
    // Without a separator lastIndexOf gives -1, and mid(0) keeps the whole name.
    nom = nom.mid(qMax(nom.lastIndexOf(u'\\'), nom.lastIndexOf(u'/')) + 1);
    bool controle = false;
    for (QChar c : nom)
        controle = controle || c.unicode() < 32;
    // An empty result means the name is refused: nothing left, "." or "..", or a control character
    // in it. Callers must test for it before building a path.
    return nom.isEmpty() || nom == u"."_s || nom == u".."_s || controle ? QString() : nom;
}

// The digest callers give for a file: MD5 of its bytes in lower-case hex.
QString Empreinte(const QString &Chemin)
{
    QFile f(Chemin);
    // A file that can't be opened gives an empty digest, which differs from any real one, so the
    // caller sees the file as changed.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

// Each key comes with its own context, and the destructor releases them in the same pairs; this is
// why the class can't be copied. The schema is cleared from the account because Session chooses it
// for each request.
TServiceDonnees::TServiceDonnees(const QString &CleFixeTexte, const QString &CleConnexionTexte,
                                 const TMariaDBParametres &Serveur)
    : FServeur(Serveur)
{
    CryptageAES::CreerCle(CleFixeTexte, ContexteFixe, CleFixe);
    CryptageAES::CreerCle(CleConnexionTexte, ContexteConnexion, CleConnexion);
    FServeur.Base.clear();
}

TServiceDonnees::~TServiceDonnees()
{
    CryptageAES::LibererCle(ContexteFixe, CleFixe);
    CryptageAES::LibererCle(ContexteConnexion, CleConnexion);
}

// Returns a copy taken under the lock. The mutex isn't recursive, so calling this from code that
// runs inside Traiter would block for good.
QList<QPair<QString, QString>> TServiceDonnees::Historique() const
{
    QMutexLocker verrou(&FVerrou);
    return FHistorique;
}

QString TServiceDonnees::Decrypter(const QString &Texte) const
{
    try {
        return CryptageAES::DecrypterDouble(CleFixe, CleConnexion, Texte);
    } catch (const EOSError &) {
        // A text that doesn't decrypt becomes a refusal. TRequeteRefusee doesn't derive from
        // Exception, so the handlers for ordinary failures let it pass and Traiter can answer 403
        // instead of 500.
        throw TRequeteRefusee{u"Accès refusé : la requête n'est pas chiffrée avec les clés du service."_s};
    }
}

QString TServiceDonnees::Base(const QString &DbChiffre) const
{
    // A request without a "Db" works on the base opened by OuvrirConnexion. When none is open the
    // name is empty, and the request fails with status 500 rather than 403.
    const QString base = DbChiffre.isEmpty() ? FBaseOuverte : Decrypter(DbChiffre);
    if (base.isEmpty())
        throw Exception(u"Aucune base de données ouverte."_s);
    // The name reaches the server as a schema name: a plain identifier only.
    if (!TQELDAL::IdentifiantValide(base))
        throw TRequeteRefusee{u"Nom de base de données incorrect."_s};
    return base;
}

// Connects at the first need and again when the connection is found lost. An empty Base leaves the
// current schema as it is, for callers that only need the connection. The reference is valid until
// a later call replaces the session.
TMariaDBConnexion &TServiceDonnees::Session(const QString &Base)
{
    if (!FSession || !FSession->Connectee()) {
        FSession = std::make_unique<TMariaDBConnexion>();
        FSession->Connecter(FServeur);
    }
    if (!Base.isEmpty())
        FSession->ChangerBase(Base);
    return *FSession;
}

QString TServiceDonnees::Statement(const QString &Chiffre, const QString &Action)
{
    // The encrypted base name is looked for between quotes and replaced with the clear one. The
    // test for an empty name matters: the pattern would then be two quotes, and each empty literal
    // of the statement would turn into the base name.
    QString sql = Decrypter(Chiffre);
    // The engine names its own base by the text it encrypted for it.
    if (!FBaseOuverteChiffree.isEmpty())
        sql.replace(u"'"_s + FBaseOuverteChiffree + u"'"_s, u"'"_s + FBaseOuverte + u"'"_s);
    // Recorded before it runs, so a statement that fails is in the history as well.
    FHistorique.append({Action, sql});
    return sql;
}

// Reads through FSession directly, so the caller must have called Session with the right base just
// before. The answer holds the column names in "C", the rows in "V" and, on request, the column
// descriptions in "P".
QByteArray TServiceDonnees::Selection(const QString &Sql, bool Descriptions)
{
    TMariaDBResultat r(*FSession, Sql, true);
    QJsonArray colonnes, descriptions, lignes;
    for (int c = 0; c < r.NbColonnes(); ++c) {
        const TMariaDBColonne &col = r.Colonne(c);
        colonnes.append(col.Nom);
        if (Descriptions)
            descriptions.append(QJsonObject{{u"Fn"_s, col.Nom},
                                            {u"Rq"_s, col.Requis},
                                            {u"Dl"_s, col.Nom},
                                            {u"Sz"_s, QString::number(col.Taille)},
                                            {u"Dt"_s, MotCleType(col.Type)}});
    }
    while (r.Suivant()) {
        // A row is an array without names: its values follow the order of "C", so both loops must
        // go through the columns in the same way.
        QJsonArray ligne;
        for (int c = 0; c < r.NbColonnes(); ++c)
            ligne.append(ValeurJSON(r, c));
        lignes.append(ligne);
    }
    QJsonObject reponse{{u"C"_s, colonnes}, {u"V"_s, lignes}};
    if (Descriptions)
        reponse.insert(u"P"_s, descriptions);
    return QJsonDocument(reponse).toJson(QJsonDocument::Compact);
}

// Runs one Insert, Update or Delete, either alone or as an element of BlocTransactionnel. It opens
// no transaction itself; the block does that around its calls.
QByteArray TServiceDonnees::ExecuterTransaction(const QString &Ordre, const QByteArray &Corps)
{
    const QJsonObject o = QJsonDocument::fromJson(Corps).object();
    const QString base = Base(o.value(u"Db"_s).toString());
    // The result is dropped on purpose: the call is there to refuse a "Tb" that doesn't decrypt,
    // before the statement runs.
    Decrypter(o.value(u"Tb"_s).toString());
    const QString sql = Statement(o.value(u"Rq"_s).toString(), Ordre);
    TMariaDBConnexion &session = Session(base);
    session.Executer(sql);
    // The new identifier is sent back only for an Insert whose "Cai" member isn't empty; otherwise
    // the body stays empty. It must be read before another statement runs on the session.
    if (Ordre == u"Insert"_s && !o.value(u"Cai"_s).toString().isEmpty())
        return QByteArray::number(session.DernierIdInsere());
    return {};
}

TReponseService TServiceDonnees::Traiter(const QByteArray &Cible, const QByteArray &Corps)
{
    // Held for the whole request, because the session, its current schema and the open folder are
    // shared: requests run one after the other.
    QMutexLocker verrou(&FVerrou);
    // The query part is cut before the last "/" is looked for, as it may hold one itself:
    // "/ws/Select?p=a/b" gives "Select", not "b".
    QByteArray chemin = Cible;
    if (const qsizetype q = chemin.indexOf('?'); q >= 0)
        chemin.truncate(q);
    const QString action = QString::fromUtf8(chemin.mid(chemin.lastIndexOf('/') + 1));
    try {
        return TraiterAction(action, Corps);
    } catch (const TRequeteRefusee &r) {
        return {403, r.Message.toUtf8()};
    } catch (const Exception &e) {
        return {500, e.Message().toUtf8()};
    }
}

TReponseService TServiceDonnees::TraiterAction(const QString &Action, const QByteArray &Corps)
{
    // A body that isn't valid JSON gives an empty object, whose members read as empty texts.
    // BlocTransactionnel sends an array instead, so it reads the document and not the object.
    const QJsonDocument document = QJsonDocument::fromJson(Corps);
    const QJsonObject o = document.object();
    if (Action == u"OuvrirConnexion"_s) {
        const QString chiffre = o.value(u"Db"_s).toString();
        // A missing "Db" is replaced with "-" so that Base tries to decrypt it, instead of falling
        // back on the base that is already open.
        const QString base = Base(chiffre.isEmpty() ? u"-"_s : chiffre);
        Decrypter(o.value(u"Dbf"_s).toString());
        // The schema is selected before the fields change: if this throws, the base opened earlier
        // stays the open one.
        Session(base);
        FBaseOuverte = base;
        FBaseOuverteChiffree = chiffre;
        FHistorique.append({Action, base});
        const QJsonObject reponse{{u"typeMoteurStr"_s, u"MYSQL"_s}, {u"Msg"_s, FMessageOuverture}};
        return {200, QJsonDocument(reponse).toJson(QJsonDocument::Compact)};
    }
    // Only the open base is forgotten; the server connection stays for the next request. The empty
    // answer carries the default status 200.
    if (Action == u"FermerConnexion"_s) {
        FHistorique.append({Action, FBaseOuverte});
        FBaseOuverte.clear();
        FBaseOuverteChiffree.clear();
        return {};
    }
    if (Action == u"Existe"_s) {
        const QString base = Decrypter(o.value(u"Db"_s).toString());
        // Unlike in Base, a name that isn't a plain identifier isn't refused: the answer is simply
        // that no such base exists.
        if (!TQELDAL::IdentifiantValide(base))
            return {200, "0"};
        TMariaDBConnexion &session = Session(QString());
        TMariaDBResultat r(session,
                           u"SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = "_s +
                               session.Litteral(base),
                           true);
        return {200, r.NbLignes() > 0 ? "1" : "0"};
    }
    if (Action == u"Executer"_s) {
        const QString base = Base(o.value(u"Db"_s).toString());
        const QString sql = Statement(o.value(u"Rq"_s).toString(), Action);
        TMariaDBConnexion &session = Session(base);
        // A statement that reads answers its number of rows; the others answer what the
        // connection's Executer returns.
        const QString ordre = TexteSQL::Ordre(sql);
        if (ordre == u"SELECT"_s || ordre == u"SHOW"_s)
            return {200, QByteArray::number(TMariaDBResultat(session, sql, true).NbLignes())};
        return {200, QByteArray::number(session.Executer(sql))};
    }
    if (Action == u"Select"_s) {
        const QString base = Base(o.value(u"Db"_s).toString());
        Decrypter(o.value(u"Tb"_s).toString());
        const QString sql = Statement(o.value(u"Rq"_s).toString(), Action);
        // Selection uses the session as it stands, so the schema must be selected first.
        Session(base);
        return {200, Selection(sql, o.value(u"Ric"_s).toString() == u"true"_s)};
    }
    if (Action == u"Requete"_s) {
        const QString base = Base(o.value(u"Db"_s).toString());
        const QString sql = Statement(o.value(u"Rq"_s).toString(), Action);
        Session(base).Executer(sql);
        return {};
    }
    if (Action == u"Insert"_s || Action == u"Update"_s || Action == u"Delete"_s)
        return {200, ExecuterTransaction(Action, Corps)};
    if (Action == u"BlocTransactionnel"_s) {
        const QJsonArray elements = document.array();
        // Every element is checked before anything runs: a refused key runs nothing of the block.
        QList<QPair<QString, QByteArray>> ordres;
        for (const QJsonValue &e : elements) {
            const QJsonObject element = e.toObject();
            // "Rq" of an element is itself the JSON text of a request; it is kept as bytes, since
            // ExecuterTransaction parses it again.
            const QByteArray corps = element.value(u"Rq"_s).toString().toUtf8();
            const QJsonObject t = QJsonDocument::fromJson(corps).object();
            Base(t.value(u"Db"_s).toString());
            Decrypter(t.value(u"Rq"_s).toString());
            ordres.append({element.value(u"Od"_s).toString(), corps});
        }
        TMariaDBConnexion &session = Session(QString());
        session.DebutTransaction();
        try {
            for (const auto &[ordre, corps] : ordres)
                ExecuterTransaction(ordre, corps);
            session.Valider();
        } catch (const TRequeteRefusee &) {
            // What ran before the refusal is undone, then the refusal goes on to Traiter for its
            // 403.
            session.Annuler();
            throw;
        } catch (const Exception &e) {
            session.Annuler();
            // A failing statement undoes the block and still answers 200, with the message as
            // body. An empty body is what tells success, so nothing else may be written there.
            return {200, e.Message().toUtf8()};
        }
        return {};
    }
    if (Action.startsWith(u"Synchro"_s))
        return TraiterSynchro(Action, o);
    if (Action == u"RecupererTempsTransmission"_s) {
        const QString base = Base(o.value(u"Db"_s).toString());
        const QString sql = Statement(o.value(u"Rq"_s).toString(), Action);
        // Started after decryption, so the time in milliseconds covers selecting the schema,
        // connecting if needed, and running the statement.
        QElapsedTimer chrono;
        chrono.start();
        TMariaDBResultat(Session(base), sql, true);
        return {200, QByteArray::number(chrono.elapsed())};
    }
    return {404, u"%1 : action inconnue"_s.arg(Action).toUtf8()};
}

// Base must already have passed through Base(), as it becomes a part of the path without another
// check. An existing folder is no error for mkpath.
QString TServiceDonnees::Dossier(const QString &Base, const QString &NomChiffre)
{
    if (FRepertoireFichiers.isEmpty())
        throw Exception(u"Synchronisation de fichiers non disponible sur ce service."_s);
    const QString nom = NomSimple(Decrypter(NomChiffre));
    if (nom.isEmpty())
        throw TRequeteRefusee{u"Nom de dossier incorrect."_s};
    const QString chemin = FRepertoireFichiers + u'/' + Base + u'/' + nom;
    if (!QDir().mkpath(chemin))
        throw Exception(u"Dossier %1 impossible à créer."_s.arg(nom));
    return chemin;
}

TReponseService TServiceDonnees::TraiterSynchro(const QString &Action, const QJsonObject &o)
{
    const QString base = Base(o.value(u"Db"_s).toString());
    if (Action == u"SynchroOuvertureDossier"_s) {
        const QString dossier = Dossier(base, o.value(u"Ds"_s).toString());
        const QStringList extensions = Decrypter(o.value(u"As"_s).toString()).split(u';', Qt::SkipEmptyParts);
        // Keys are in upper case so that names match whatever their case; a name sent twice keeps
        // its last entry.
        QMap<QString, QPair<QString, QString>> client; // name (upper-case) -> hash, size
        QJsonArray absents;
        for (const QJsonValue &v : o.value(u"If"_s).toArray()) {
            const QJsonObject f = v.toObject();
            const QString nom = NomSimple(Decrypter(f.value(u"Nm"_s).toString()));
            if (nom.isEmpty())
                throw TRequeteRefusee{u"Nom de fichier incorrect."_s};
            client.insert(nom.toUpper(), {f.value(u"Hs"_s).toString(), f.value(u"Tl"_s).toString()});
            if (!QFileInfo::exists(dossier + u'/' + nom))
                absents.append(nom);
        }
        QJsonArray aRecuperer;
        for (const QFileInfo &f : QDir(dossier).entryInfoList(QDir::Files, QDir::Name)) {
            // Without extensions each file is kept; "pdf;.doc" keeps names ending in ".pdf" or
            // ".doc", in any case.
            bool retenu = extensions.isEmpty();
            for (const QString &e : extensions)
                retenu =
                    retenu || f.fileName().endsWith(e.startsWith(u'.') ? e : u'.' + e, Qt::CaseInsensitive);
            // A file is to be fetched when the client lacks it or has another size or digest. The
            // size is compared first, so the file is read for its digest only when the sizes
            // agree.
            const auto it = client.constFind(f.fileName().toUpper());
            if (retenu && (it == client.cend() || it->second != QString::number(f.size()) ||
                           it->first.compare(Empreinte(f.filePath()), Qt::CaseInsensitive) != 0))
                aRecuperer.append(f.fileName());
        }
        // Remembered for SynchroRecuperationFichier, whose request names a file but no folder.
        FDossierOuvert = dossier;
        FHistorique.append({Action, dossier});
        const QJsonObject reponse{{u"Fnt"_s, absents}, {u"Far"_s, aRecuperer}};
        return {200, QJsonDocument(reponse).toJson(QJsonDocument::Compact)};
    }
    if (Action == u"SynchroRecuperationFichier"_s) {
        const QString nom = NomSimple(Decrypter(o.value(u"Nm"_s).toString()));
        if (nom.isEmpty())
            throw TRequeteRefusee{u"Nom de fichier incorrect."_s};
        QFile f(FDossierOuvert + u'/' + nom);
        // With no folder open the path would start at the root, so that case is ruled out before
        // the file is opened.
        if (FDossierOuvert.isEmpty() || !f.open(QIODevice::ReadOnly))
            throw Exception(u"Fichier %1 introuvable."_s.arg(nom));
        const QJsonObject reponse{{u"Ct"_s, QString::fromUtf8(f.readAll())}};
        return {200, QJsonDocument(reponse).toJson(QJsonDocument::Compact)};
    }
    if (Action == u"SynchroFermetureDossier"_s) {
        const QString dossier = Dossier(base, o.value(u"Ds"_s).toString());
        // Every name is checked before anything changes.
        QStringList aSupprimer;
        for (const QJsonValue &v : o.value(u"Fs"_s).toArray()) {
            const QString nom = NomSimple(Decrypter(v.toString()));
            if (nom.isEmpty())
                throw TRequeteRefusee{u"Nom de fichier incorrect."_s};
            aSupprimer << nom;
        }
        const QJsonObject cf = o.value(u"Cf"_s).toObject();
        QString nomFichier;
        if (!cf.isEmpty()) {
            nomFichier = NomSimple(Decrypter(cf.value(u"Nm"_s).toString()));
            if (nomFichier.isEmpty())
                throw TRequeteRefusee{u"Nom de fichier incorrect."_s};
        }
        // Deletion comes before writing, so a file named in both "Fs" and "Cf" ends up present
        // with its new content. A file already gone isn't an error.
        for (const QString &nom : aSupprimer)
            QFile::remove(dossier + u'/' + nom);
        if (!nomFichier.isEmpty()) {
            QString contenu = cf.value(u"Ct"_s).toString();
            contenu.remove(u'\r').remove(u'\n');
            // QSaveFile writes aside and replaces the target only at commit, so a failed write
            // leaves the former file whole.
            QSaveFile f(dossier + u'/' + nomFichier);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::fromBase64(contenu.toLatin1())) < 0 ||
                !f.commit())
                throw Exception(u"Fichier %1 impossible à écrire."_s.arg(nomFichier));
        }
        FHistorique.append({Action, dossier});
        return {};
    }
    return {404, u"%1 : action inconnue"_s.arg(Action).toUtf8()};
}
