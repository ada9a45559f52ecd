/*
 * Files a dossier's documents as a row in GED_DOCUMENT, criteria in GED_CRITERE and a file under a
 * random name in the dossier's folder. SetCodeDossier must succeed before filing, reading or
 * searching, because FCodeDossier picks the rows and FAdrId names the folder. Classer keeps row
 * and file in step with a transaction, a note file and a named server lock, and BalayerOrphelins
 * uses the last two to clear what a dead filing left. The tree of nodes in GED_ARBO is common to
 * the dossiers. Refusals leave their reason in the connection's error texts.
 */
#include "suite/client/StockDocuments.h"

#include "base/CrochetEnvoi.h"
#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/RequeteLiee.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// LireDocument looks its values up by these names, so a column it reads must be listed here.
// DAA_FICHIER is fetched but not copied into the document: Fichier reads the stored name itself.
const QString ColonnesDocument =
    u"DAA_ID, DAA_ARBO_ID, DAA_DOC_NOM, DAA_ORIGINE, DAA_EXO_CODE, DAA_SUJET, DAA_COMMENTAIRE, "
    "DAA_MOTS_CLEFS, DAA_NIVEAU_ARCHIVE, DAA_COL_CODE, DAA_DATE_CREATION, DAA_B_DIFFUSABLE, "
    "DAA_B_CRYPTE, DAA_I_TYPE_SIGNATURE, DAA_FICHIER"_s;

// A code without an entry serves as its own label: "PIECE" gives "PIECE".
QString LibelleCritere(const QString &Code)
{
    static const QHash<QString, QString> libelles{
        {u"TYPEDOC"_s, u"Type de document"_s},
        {u"DSN_ID"_s, u"Identifiant DSN"_s},
        {u"CAISSE_ID"_s, u"Organisme"_s},
        {u"DELEG"_s, u"Délégataire"_s},
        {u"NATURE"_s, u"Nature"_s},
        {u"STATUT"_s, u"Statut"_s},
        {u"DATE_PUBL"_s, u"Date de publication"_s},
        {u"DATE_PROD"_s, u"Date de production"_s},
        {u"PERIODE"_s, u"Période"_s},
        {u"ETAB"_s, u"Établissement"_s},
        {u"CTTQELPAIE"_s, u"Contrat"_s},
        {u"MODELE"_s, u"Modèle"_s},
        {u"NIVEAU"_s, u"Niveau du modèle"_s},
    };
    return libelles.value(Code, Code);
}

// Sixteen random bytes written as 32 hexadecimal digits. A failed draw throws rather than giving a
// name that could be met twice.
QString Hasard()
{
    unsigned char octets[16];
    if (RAND_bytes(octets, sizeof octets) != 1)
        throw Exception(u"Tirage d'un nom de fichier impossible"_s);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(octets), sizeof octets).toHex());
}

// The stored file's extension: the original's when it is short and plain, none otherwise.
QString Extension(const QString &Fichier)
{
    // "Facture.PDF" gives ".pdf" and "archive.tar.gz" gives ".gz", while a suffix with a space, an
    // accent or more than ten characters gives no extension.
    static const QRegularExpression simple(u"^[A-Za-z0-9]{1,10}$"_s);
    const QString suffixe = QFileInfo(Fichier).suffix();
    return simple.match(suffixe).hasMatch() ? u"."_s + suffixe.toLower() : QString();
}

// Leaves the criteria empty, as they live in another table and Document adds them. Values arrive
// as texts, so a flag is read as a number and anything but 0 is true; a null column gives an empty
// text or 0.
TDocumentStocke LireDocument(const TEnregistrementClient &L)
{
    TDocumentStocke d;
    d.DaaId = L.value(u"DAA_ID"_s).toLongLong();
    d.ArbogedId = L.value(u"DAA_ARBO_ID"_s).toLongLong();
    d.DocNom = L.value(u"DAA_DOC_NOM"_s).toString();
    d.Origine = L.value(u"DAA_ORIGINE"_s).toString();
    d.ExoCode = L.value(u"DAA_EXO_CODE"_s).toString();
    d.Sujet = L.value(u"DAA_SUJET"_s).toString();
    d.Commentaire = L.value(u"DAA_COMMENTAIRE"_s).toString();
    d.MotsClefs = L.value(u"DAA_MOTS_CLEFS"_s).toString();
    d.NiveauArchive = L.value(u"DAA_NIVEAU_ARCHIVE"_s).toString();
    d.CodeCollab = L.value(u"DAA_COL_CODE"_s).toString();
    d.DateCreation = L.value(u"DAA_DATE_CREATION"_s).toString();
    d.Diffusable = L.value(u"DAA_B_DIFFUSABLE"_s).toInt() != 0;
    d.Crypte = L.value(u"DAA_B_CRYPTE"_s).toInt() != 0;
    d.TypeSignature = L.value(u"DAA_I_TYPE_SIGNATURE"_s).toInt();
    return d;
}

// Eight characters that form a real day: "20240229" passes, "20230229" does not. Callers compare
// such dates as plain text, which follows the calendar only because the width is fixed.
bool DateValide(const QString &Date)
{
    return Date.size() == 8 && QDate::fromString(Date, u"yyyyMMdd"_s).isValid();
}

// A file written whole under a name of its own, 0600, flushed to the disk.
void EcrireFichier(const QString &Chemin, const QByteArray &Contenu)
{
    if (CrochetEnvoi::FichierRefuse(Chemin))
        throw Exception(u"Écriture impossible dans le dossier de la GED : %1"_s.arg(
            CrochetEnvoi::MessageRefusFichier(Chemin)));
    QFile fichier(Chemin);
    // NewOnly makes the opening fail when the name is already taken, so an existing file is not
    // overwritten.
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(u"Écriture impossible dans le dossier de la GED : %1"_s.arg(fichier.errorString()));
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write, on a full disk for instance, throws and leaves the partial file behind;
    // Classer removes its own in its catch block.
    if (fichier.write(Contenu) != Contenu.size() || !fichier.flush())
        throw Exception(u"Écriture impossible dans le dossier de la GED : %1"_s.arg(fichier.errorString()));
    ::fsync(fichier.handle());
}

// A filing's note, created new (never through a link, never over another file), empty, 0600.
void EcrireNote(const QString &Chemin)
{
    // The note can stay empty because its name says it all: BalayerOrphelins cuts the prefix off
    // to find the file concerned.
    const int fd = ::open(QFile::encodeName(Chemin).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(u"Écriture impossible dans le dossier de la GED : %1"_s.arg(
            QString::fromLocal8Bit(std::strerror(errno))));
    ::fsync(fd);
    ::close(fd);
}

// The server's named lock a filing holds on its session while its note may stand: free, it tells that
// the filing is over or its process dead (a session's locks go with it), whatever the note's age.
QString VerrouEcriture(const QString &Nom)
{
    // The longest name stays within the 64 characters MySQL allows for a lock: 8 for the prefix,
    // 32 random digits, a dot and 10 characters of extension make 51.
    return u"qel_ged_"_s + Nom;
}

} // namespace

QString TStockDocuments::PrefixeEcriture()
{
    return u".ecriture-"_s;
}

// This code and the three below are values of GA_CODE in the base. NoeudParCode creates a known
// node that it does not find, so changing one of these texts would start a new, empty node and
// leave the documents under the old one.
QString TStockDocuments::NoeudDsnADeposer()
{
    return u"DSN_A_DEPOSER"_s;
}
QString TStockDocuments::NoeudDsnHistorique()
{
    return u"DSN_HISTO_DEPOT"_s;
}
QString TStockDocuments::NoeudRetoursCrm()
{
    return u"RETOURS_CRM"_s;
}
QString TStockDocuments::NoeudModeles()
{
    return u"MODELES"_s;
}

QString TStockDocuments::RepertoireParDefaut()
{
    const QString chemin = qEnvironmentVariable("QEL_VEYCLIENT_GED");
    // A variable set to an empty text counts as unset.
    if (!chemin.isEmpty())
        return chemin;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/QEL/GED"_s;
}

TStockDocuments::TStockDocuments(TConnexionClient &Connexion, QString Repertoire)
    : FConnexion(Connexion)
    , FRepertoire(std::move(Repertoire))
{}

// With FAdrId 42 the folder is "D42". With no dossier chosen FAdrId is 0 and the path would end in
// "D0", so the public methods that touch files call ExigerDossier first.
QString TStockDocuments::RepertoireDossier() const
{
    return QDir(FRepertoire).filePath(u"D%1"_s.arg(FAdrId));
}

void TStockDocuments::OublierDossier()
{
    FCodeDossier.clear();
    FAdrId = 0;
}

bool TStockDocuments::SetCodeDossier(const QString &CodeDossier)
{
    // Forgetting first means that a failed choice leaves no dossier at all, not the former one.
    OublierDossier();
    if (!FConnexion.Connecte()) {
        FConnexion.Refuser(u"Aucun collaborateur connecté."_s);
        return false;
    }
    const std::optional<TEnregistrementClient> dossier = FConnexion.Dossier(CodeDossier);
    if (!dossier)
        return false;
    FCodeDossier = dossier->value(u"DOS_CODE"_s).toString();
    FAdrId = dossier->value(u"DOS_ADRID"_s).toLongLong();
    try {
        BalayerOrphelins();
    } catch (const std::exception &) {
        // The sweep only tidies up; a dossier folder that cannot be read shows at the first filing.
    }
    // Comes after the sweep, so that a successful choice ends with empty error texts.
    // AjouterManuel has to save its own texts before it switches back for this reason.
    FConnexion.Refuser({});
    return true;
}

bool TStockDocuments::ExigerDossier()
{
    // The sign-in is tested again at each call, because it may have ended since the dossier was
    // chosen.
    if (FCodeDossier.isEmpty() || !FConnexion.Connecte()) {
        FConnexion.Refuser(u"Aucun dossier choisi pour la GED."_s);
        return false;
    }
    return true;
}

void TStockDocuments::BalayerOrphelins()
{
    const QDir dossier(RepertoireDossier());
    if (!dossier.exists())
        return;
    // Only the files this service noted before writing them, and whose note outlived its filing: the
    // base tells which of those were recorded, never which of the folder's files may go. A filing holds
    // its named lock from before its note is written until the note is gone, so a free lock tells that
    // the note's filing is over (a process killed before its commit); an old note goes in any case.
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    const QDateTime limite = QDateTime::currentDateTimeUtc().addSecs(-AgeOrphelin);
    QStringList notes;
    // The notes' names begin with a dot, so without the Hidden filter they would not be listed.
    for (const QFileInfo &info :
         dossier.entryInfoList({PrefixeEcriture() + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.isSymLink())
            continue;
        const QString nom = info.fileName().mid(PrefixeEcriture().size());
        // The age is tested first, which spares the query for an old note. IS_FREE_LOCK answers 1
        // for a free lock, 0 for a held one and null on an error; only 1 counts, so in doubt a
        // recent note waits for a later sweep.
        if (info.lastModified().toUTC() < limite ||
            (NomStockeValide(nom) &&
             RequeteLiee::Lignes(cnx, u"SELECT IS_FREE_LOCK(?) AS LIBRE"_s, {VerrouEcriture(nom)})
                     .value(0)
                     .value(u"LIBRE"_s)
                     .toString() == u"1"_s))
            notes << info.fileName();
    }
    if (notes.isEmpty())
        return;
    // Read once the notes' filings are known to be over: none of them can commit any more.
    const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
        cnx, u"SELECT DAA_FICHIER FROM GED_DOCUMENT WHERE DAA_DOS_CODE = ?"_s, {FCodeDossier});
    QSet<QString> connus;
    for (const TEnregistrementClient &ligne : lignes)
        connus.insert(ligne.value(u"DAA_FICHIER"_s).toString());
    // For the note ".ecriture-ab12.pdf" the stored name is "ab12.pdf" and the temporary file
    // ".tmp-ab12.pdf". The temporary file goes in any case, the final one only if no row names it,
    // and the note last, so that a sweep cut short finds it again.
    for (const QString &note : std::as_const(notes)) {
        const QString nom = note.mid(PrefixeEcriture().size());
        if (!NomStockeValide(nom))
            continue;
        QFile::remove(dossier.filePath(u".tmp-"_s + nom));
        if (!connus.contains(nom))
            QFile::remove(dossier.filePath(nom));
        QFile::remove(dossier.filePath(note));
    }
}

// Stored names come back from the base and from the folder's notes, and are joined to the folder's
// path. A separator or ".." would lead outside the folder, and QDir::filePath returns an absolute
// name unchanged.
bool TStockDocuments::NomStockeValide(const QString &Nom)
{
    return !Nom.isEmpty() && Nom != u"."_s && Nom != u".."_s && !Nom.contains(u'/') && !Nom.contains(u'\\') &&
           !Nom.contains(QChar(0));
}

qint64 TStockDocuments::Classer(const TDocumentStocke &Document, const QString &Fichier)
{
    QFile source(Fichier);
    if (!source.open(QIODevice::ReadOnly)) {
        FConnexion.Refuser(u"Fichier à classer illisible : %1"_s.arg(Fichier), source.errorString());
        return 0;
    }
    const QByteArray contenu = source.readAll();
    source.close();
    return Classer(Document, contenu, Fichier);
}

// Works in a fixed order: lock, note, temporary file, rows, final name, commit, note removed, lock
// released. If the process dies before the commit, the server rolls the rows back and the note
// lets a later sweep remove the file. If it dies just after, the sweep finds the name in the base,
// keeps the file and drops only the note. Answers the new document's id, or 0 on a refusal. The
// caller has already checked that a dossier is chosen.
qint64 TStockDocuments::Classer(const TDocumentStocke &Document, const QByteArray &Contenu,
                                const QString &NomOrigine)
{
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    if (RequeteLiee::Lignes(cnx, u"SELECT 1 FROM GED_ARBO WHERE GA_ID = ?"_s, {Document.ArbogedId})
            .isEmpty()) {
        FConnexion.Refuser(u"Nœud du plan de classement %1 inconnu."_s.arg(Document.ArbogedId));
        return 0;
    }
    QByteArray contenu = Contenu;
    // Encrypted before anything reaches the disk, so neither the temporary nor the final file
    // holds the plain content. Fichier decrypts according to DAA_B_CRYPTE, which Modifier leaves
    // alone.
    if (Document.Crypte)
        contenu = ChaineConnexion::ChiffrerOctets(
            contenu, ChaineConnexion::CleInstallation(ChaineConnexion::CheminCle()));
    QDir().mkpath(RepertoireDossier());
    QFile::setPermissions(RepertoireDossier(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString nom = Hasard() + Extension(NomOrigine);
    // The three paths share one folder, so the final rename stays within one file system.
    const QString final = QDir(RepertoireDossier()).filePath(nom);
    const QString temporaire = QDir(RepertoireDossier()).filePath(u".tmp-"_s + nom);
    const QString note = QDir(RepertoireDossier()).filePath(PrefixeEcriture() + nom);
    QString date = Document.DateCreation;
    // Local time down to the second: 5 March 2024 at 14:07:09 gives "20240305140709". A date given
    // by the caller is stored as it stands.
    if (date.isEmpty())
        date = QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s);
    // These flags tell the catch block what this filing has really made, so that it removes or
    // releases nothing else.
    bool renomme = false;
    bool noteEcrite = false;
    bool verrou = false;
    // The lock a selection of the dossier asks before it removes what the note names, taken inside the
    // transaction: a session lost from there on cannot be replaced unseen, so a free lock always means a
    // filing that can no longer commit.
    const auto rendreVerrou = [&] {
        // The flag is cleared as it is read, so the lock is released at most once.
        if (!std::exchange(verrou, false))
            return;
        // No failure may escape from here: after the commit it would reach the catch block below,
        // which would delete the file of a row already recorded.
        try {
            RequeteLiee::Lignes(cnx, u"SELECT RELEASE_LOCK(?) AS RENDU"_s, {VerrouEcriture(nom)});
        } catch (const std::exception &) {
            // A lost session has let its lock go.
        }
    };
    try {
        cnx.DebutTransaction();
        // The wait is 0 seconds: when another session holds the lock, GET_LOCK answers 0 at once
        // and the filing fails.
        if (RequeteLiee::Lignes(cnx, u"SELECT GET_LOCK(?, 0) AS PRIS"_s, {VerrouEcriture(nom)})
                .value(0)
                .value(u"PRIS"_s)
                .toString() != u"1"_s)
            throw Exception(u"Le verrou du classement est pris par une autre session"_s);
        verrou = true;
        // Written before the first byte of the document, so that a file left by an interrupted
        // filing has a note naming it.
        EcrireNote(note);
        noteEcrite = true;
        EcrireFichier(temporaire, contenu);
        // The fifteen values follow the order of the columns. DAA_COL_CODE is the signed-in
        // collaborator's code, whatever CodeCollab the given document holds.
        const qint64 id =
            RequeteLiee::Executer(cnx,
                                  u"INSERT INTO GED_DOCUMENT (DAA_DOS_CODE, DAA_ARBO_ID, DAA_DOC_NOM, "
                                  u"DAA_ORIGINE, DAA_EXO_CODE, "
                                  "DAA_SUJET, DAA_COMMENTAIRE, DAA_MOTS_CLEFS, DAA_NIVEAU_ARCHIVE, "
                                  "DAA_COL_CODE, DAA_DATE_CREATION, "
                                  "DAA_B_DIFFUSABLE, DAA_B_CRYPTE, DAA_I_TYPE_SIGNATURE, DAA_FICHIER) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                  {FCodeDossier, Document.ArbogedId, Document.DocNom, Document.Origine,
                                   Document.ExoCode, Document.Sujet, Document.Commentaire, Document.MotsClefs,
                                   Document.NiveauArchive, FConnexion.Collaborateur().value(u"COL_CODE"_s),
                                   date, Document.Diffusable, Document.Crypte, Document.TypeSignature, nom})
                .IdInsere;
        for (const TCritereStocke &critere : Document.Criteres)
            RequeteLiee::Executer(
                cnx,
                u"REPLACE INTO GED_CRITERE (GC_DAA_ID, GC_CODE, GC_LIBELLE, GC_VALEUR) VALUES (?, ?, ?, ?)"_s,
                {id, critere.Code, critere.Libelle.isEmpty() ? LibelleCritere(critere.Code) : critere.Libelle,
                 critere.Valeur});
        // The final name is taken before the commit, so that a recorded row has its file.
        // QFile::rename fails rather than replace a file that exists.
        if (!QFile::rename(temporaire, final))
            throw Exception(u"Le fichier classé ne peut pas prendre son nom définitif"_s);
        renomme = true;
        // An optional callback that runs inside the open transaction, with the file in place; an
        // exception from it undoes the whole filing.
        if (AvantValidation)
            AvantValidation(cnx);
        cnx.Valider();
        QFile::remove(note);
        rendreVerrou();
        return id;
    } catch (const std::exception &e) {
        // The rollback has its own try block, so that its failure does not skip the removal of the
        // files and the note below.
        try {
            if (cnx.TransactionEnCours())
                cnx.Annuler();
        } catch (const std::exception &) {
            // A lost session has rolled back on its own.
        }
        QFile::remove(temporaire);
        if (renomme)
            QFile::remove(final);
        if (noteEcrite)
            QFile::remove(note);
        rendreVerrou();
        FConnexion.Refuser(u"Le document n'a pas été classé."_s, QString::fromUtf8(e.what()));
        return 0;
    }
}

qint64 TStockDocuments::Ajouter(const TDocumentStocke &Document, const QString &Fichier)
{
    if (!ExigerDossier())
        return 0;
    return Classer(Document, Fichier);
}

// NomOrigine only supplies the extension of the stored file; the name recorded in the row is the
// document's DocNom.
qint64 TStockDocuments::AjouterContenu(const TDocumentStocke &Document, const QByteArray &Contenu,
                                       const QString &NomOrigine)
{
    if (!ExigerDossier())
        return 0;
    return Classer(Document, Contenu, NomOrigine);
}

// Files at once when the document's node exists and Toujours is false; otherwise it asks through
// ChoisirNoeud, which is also given the authorised dossiers when DansAutreDossier is true. The
// chosen node replaces the document's own, and the current dossier is selected again after a
// filing elsewhere.
qint64 TStockDocuments::AjouterManuel(const TDocumentStocke &Document, const QString &Fichier,
                                      bool DansAutreDossier, bool Toujours)
{
    if (!ExigerDossier())
        return 0;
    const QList<TNoeudClassement> noeuds = Noeuds();
    bool connu = false;
    for (const TNoeudClassement &noeud : noeuds)
        connu = connu || noeud.Id == Document.ArbogedId;
    if (!Toujours && connu)
        return Classer(Document, Fichier);
    if (!ChoisirNoeud) {
        FConnexion.Refuser(u"Le classement manuel demande une fenêtre de choix du classement."_s);
        return 0;
    }
    const QStringList dossiers = DansAutreDossier ? FConnexion.CodesDossiersAutorises() : QStringList();
    const std::optional<TChoixClassement> choix =
        ChoisirNoeud(noeuds, Document.ArbogedId, dossiers, FCodeDossier);
    if (!choix || choix->Noeud == 0) {
        FConnexion.Refuser(u"Classement abandonné."_s);
        return 0;
    }
    TDocumentStocke document = Document;
    document.ArbogedId = choix->Noeud;
    // A copy is needed, because SetCodeDossier clears FCodeDossier before anything else.
    const QString dossierCourant = FCodeDossier;
    if (DansAutreDossier && !choix->CodeDossier.isEmpty() && choix->CodeDossier != FCodeDossier) {
        if (!SetCodeDossier(choix->CodeDossier)) {
            SetCodeDossier(dossierCourant);
            return 0;
        }
        const qint64 id = Classer(document, Fichier);
        // Switching back empties the error texts, so those of the filing are saved here and put
        // back afterwards.
        const QString errMsg = FConnexion.ErrMsg();
        const QString errMsgComplet = FConnexion.ErrMsgComplet();
        SetCodeDossier(dossierCourant);
        FConnexion.Refuser(errMsg, errMsgComplet);
        return id;
    }
    return Classer(document, Fichier);
}

// The dossier is part of the condition, so an id from another dossier is reported as not found.
// AffecterCritere and SupprimerCritere rely on this to check a document, because GED_CRITERE is
// addressed by document id alone.
std::optional<TDocumentStocke> TStockDocuments::Document(qint64 DaaId)
{
    if (!ExigerDossier())
        return std::nullopt;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
        cnx, u"SELECT %1 FROM GED_DOCUMENT WHERE DAA_ID = ? AND DAA_DOS_CODE = ?"_s.arg(ColonnesDocument),
        {DaaId, FCodeDossier});
    if (lignes.isEmpty()) {
        FConnexion.Refuser(u"Document %1 introuvable dans le dossier %2."_s.arg(DaaId).arg(FCodeDossier));
        return std::nullopt;
    }
    TDocumentStocke document = LireDocument(lignes.first());
    for (const TEnregistrementClient &c :
         RequeteLiee::Lignes(cnx,
                             u"SELECT GC_CODE, GC_LIBELLE, GC_VALEUR FROM GED_CRITERE WHERE GC_DAA_ID = ? "
                             "ORDER BY GC_CODE"_s,
                             {DaaId}))
        document.Criteres << TCritereStocke{c.value(u"GC_CODE"_s).toString(),
                                            c.value(u"GC_LIBELLE"_s).toString(),
                                            c.value(u"GC_VALEUR"_s).toString()};
    return document;
}

// Gives the path of a copy in the private temporary folder, decrypted if needed, so that whatever
// the caller does to it leaves the stored file alone.
QString TStockDocuments::Fichier(qint64 DaaId)
{
    if (!ExigerDossier())
        return {};
    const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
        FConnexion.Connexion(),
        u"SELECT DAA_FICHIER, DAA_B_CRYPTE FROM GED_DOCUMENT WHERE DAA_ID = ? AND DAA_DOS_CODE = ?"_s,
        {DaaId, FCodeDossier});
    if (lignes.isEmpty()) {
        FConnexion.Refuser(u"Document %1 introuvable dans le dossier %2."_s.arg(DaaId).arg(FCodeDossier));
        return {};
    }
    const QString nom = lignes.first().value(u"DAA_FICHIER"_s).toString();
    if (!NomStockeValide(nom)) {
        FConnexion.Refuser(u"Fichier du document %1 illisible."_s.arg(DaaId),
                           u"Le nom de fichier de sa ligne n'est pas celui d'un fichier de la GED."_s);
        return {};
    }
    try {
        // The store's files are the service's own, 0600: a link or anything else in their place is
        // refused rather than followed.
        QByteArray contenu =
            CompteSysteme::LireFichierPrive(QDir(RepertoireDossier()).filePath(nom), u"Fichier de la GED"_s);
        if (lignes.first().value(u"DAA_B_CRYPTE"_s).toInt() != 0)
            contenu = ChaineConnexion::DechiffrerOctets(
                contenu, ChaineConnexion::CleInstallation(ChaineConnexion::CheminCle()));
        // Document 57, stored as a PDF, gives a name such as "GED_57_1a2b3c4d.pdf". The eight
        // random digits let one document be fetched several times, since EcrireFichier refuses a
        // name in use.
        const QString sortie =
            QDir(PrivateTemp::Folder())
                .filePath(u"GED_%1_%2%3"_s.arg(DaaId).arg(Hasard().left(8), Extension(nom)));
        EcrireFichier(sortie, contenu);
        return sortie;
    } catch (const std::exception &e) {
        FConnexion.Refuser(u"Fichier du document %1 illisible."_s.arg(DaaId), QString::fromUtf8(e.what()));
        return {};
    }
}

// Changes the descriptive columns only: node, creator, date, encryption flag, stored name and
// criteria stay as they are. The "this->" in the last line is needed because the parameter hides
// the method of the same name.
bool TStockDocuments::Modifier(const TDocumentStocke &Document)
{
    if (!ExigerDossier())
        return false;
    const qint64 n =
        RequeteLiee::Executer(
            FConnexion.Connexion(),
            u"UPDATE GED_DOCUMENT SET DAA_DOC_NOM = ?, DAA_ORIGINE = ?, DAA_EXO_CODE = ?, DAA_SUJET = ?, "
            "DAA_COMMENTAIRE = ?, DAA_MOTS_CLEFS = ?, DAA_NIVEAU_ARCHIVE = ?, DAA_B_DIFFUSABLE = ?, "
            "DAA_I_TYPE_SIGNATURE = ? WHERE DAA_ID = ? AND DAA_DOS_CODE = ?"_s,
            {Document.DocNom, Document.Origine, Document.ExoCode, Document.Sujet, Document.Commentaire,
             Document.MotsClefs, Document.NiveauArchive, Document.Diffusable, Document.TypeSignature,
             Document.DaaId, FCodeDossier})
            .Lignes;
    // An unchanged row counts 0 changed rows: the document's existence is what matters.
    return n > 0 || this->Document(Document.DaaId).has_value();
}

// The label written is the standard one for the code, even when the document was filed with a
// label of its own.
bool TStockDocuments::AffecterCritere(qint64 DaaId, const QString &Code, const QString &Valeur)
{
    if (Code.trimmed().isEmpty()) {
        FConnexion.Refuser(u"Code de critère vide."_s);
        return false;
    }
    if (!Document(DaaId))
        return false;
    RequeteLiee::Executer(
        FConnexion.Connexion(),
        u"REPLACE INTO GED_CRITERE (GC_DAA_ID, GC_CODE, GC_LIBELLE, GC_VALEUR) VALUES (?, ?, ?, ?)"_s,
        {DaaId, Code, LibelleCritere(Code), Valeur});
    return true;
}

bool TStockDocuments::SupprimerCritere(qint64 DaaId, const QString &Code)
{
    if (!Document(DaaId))
        return false;
    const qint64 n =
        RequeteLiee::Executer(FConnexion.Connexion(),
                              u"DELETE FROM GED_CRITERE WHERE GC_DAA_ID = ? AND GC_CODE = ?"_s, {DaaId, Code})
            .Lignes;
    if (n == 0)
        FConnexion.Refuser(u"Le document %1 n'a pas de critère %2."_s.arg(DaaId).arg(Code));
    return n > 0;
}

// The conditions add up: a document must meet each pair of the filter. Node 0 stands for any node,
// and a given node does not take in its children. The ids come in ascending order, on which Modele
// relies.
QList<qint64> TStockDocuments::Rechercher(const QList<std::pair<QString, QString>> &Filtre, qint64 Noeud)
{
    QList<qint64> ids;
    if (!ExigerDossier())
        return ids;
    QString sql = u"SELECT D.DAA_ID FROM GED_DOCUMENT D WHERE D.DAA_DOS_CODE = ?"_s;
    QVariantList valeurs{FCodeDossier};
    if (Noeud != 0) {
        sql += u" AND D.DAA_ARBO_ID = ?"_s;
        valeurs << Noeud;
    }
    // The values must follow the order of the "?" marks: dossier "A1", node 7 and the pair DSN_ID,
    // "12" give the list "A1", 7, "DSN_ID", "12".
    for (const auto &[code, valeur] : Filtre) {
        sql += u" AND EXISTS (SELECT 1 FROM GED_CRITERE C WHERE C.GC_DAA_ID = D.DAA_ID AND C.GC_CODE = ? "
               "AND C.GC_VALEUR = ?)"_s;
        valeurs << code << valeur;
    }
    for (const TEnregistrementClient &ligne :
         RequeteLiee::Lignes(FConnexion.Connexion(), sql + u" ORDER BY D.DAA_ID"_s, valeurs))
        ids << ligne.value(u"DAA_ID"_s).toLongLong();
    return ids;
}

// Each document has its own transaction, so one failure does not undo the others. An id given
// twice is deleted once and then listed as absent: 5 and 5 answer 1, with 1 out of 2 in the
// message.
int TStockDocuments::Supprimer(const QList<qint64> &Ids)
{
    if (!ExigerDossier())
        return 0;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    QStringList absents;
    QStringList echecs;
    int supprimes = 0;
    for (const qint64 id : Ids) {
        const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
            cnx, u"SELECT DAA_FICHIER FROM GED_DOCUMENT WHERE DAA_ID = ? AND DAA_DOS_CODE = ?"_s,
            {id, FCodeDossier});
        if (lignes.isEmpty()) {
            absents << QString::number(id);
            continue;
        }
        // The file steps aside first, so that a failed commit can put it back. A row whose name is
        // no file of the folder has no file: only its rows go.
        const QString nom = lignes.first().value(u"DAA_FICHIER"_s).toString();
        const QString chemin = QDir(RepertoireDossier()).filePath(nom);
        const QString cote = QDir(RepertoireDossier()).filePath(u".suppr-"_s + Hasard());
        const bool existe = NomStockeValide(nom) && QFile::exists(chemin);
        try {
            if (existe && !QFile::rename(chemin, cote))
                throw Exception(u"fichier non déplaçable"_s);
            cnx.DebutTransaction();
            RequeteLiee::Executer(cnx, u"DELETE FROM GED_CRITERE WHERE GC_DAA_ID = ?"_s, {id});
            RequeteLiee::Executer(cnx, u"DELETE FROM GED_DOCUMENT WHERE DAA_ID = ?"_s, {id});
            cnx.Valider();
            // The file set aside goes only once the commit has succeeded, when there is nothing
            // left to put back.
            if (existe)
                QFile::remove(cote);
            ++supprimes;
        } catch (const std::exception &e) {
            try {
                if (cnx.TransactionEnCours())
                    cnx.Annuler();
            } catch (const std::exception &) {
            }
            // If the first rename is what failed, nothing stands under the name in cote and this
            // changes nothing.
            if (existe)
                QFile::rename(cote, chemin);
            echecs << u"%1 (%2)"_s.arg(id).arg(QString::fromUtf8(e.what()));
        }
    }
    if (!absents.isEmpty() || !echecs.isEmpty()) {
        QStringList raisons;
        if (!absents.isEmpty())
            raisons << u"documents introuvables dans le dossier : %1"_s.arg(absents.join(u", "_s));
        if (!echecs.isEmpty())
            raisons << u"suppressions en échec : %1"_s.arg(echecs.join(u", "_s));
        FConnexion.Refuser(u"%1 document(s) supprimé(s) sur %2."_s.arg(supprimes).arg(Ids.size()),
                           raisons.join(u" ; "_s));
    }
    return supprimes;
}

// Both bounds are included, so the last day still belongs to the exercise. If several contain the
// date, the one that starts latest is taken.
QString TStockDocuments::CodeExercice(const QString &Date)
{
    if (!ExigerDossier())
        return {};
    if (!DateValide(Date)) {
        FConnexion.Refuser(u"Date invalide : %1 (AAAAMMJJ attendu)."_s.arg(Date));
        return {};
    }
    const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
        FConnexion.Connexion(),
        u"SELECT EXO_CODE FROM EXERCICE WHERE EXO_DOS_CODE = ? AND EXO_DATE_DEBUT <= ? AND EXO_DATE_FIN >= ? "
        "ORDER BY EXO_DATE_DEBUT DESC"_s,
        {FCodeDossier, Date, Date});
    if (lignes.isEmpty()) {
        FConnexion.Refuser(u"Aucun exercice du dossier %1 ne contient le %2."_s.arg(FCodeDossier, Date));
        return {};
    }
    return lignes.first().value(u"EXO_CODE"_s).toString();
}

// The end date comes first in the parameters. Asking again for an exercise with the very same
// dates gives back its code rather than a refusal.
QString TStockDocuments::CreerExercice(const QString &DateFin, const QString &DateDebut)
{
    if (!ExigerDossier())
        return {};
    if (!DateValide(DateFin) || !DateValide(DateDebut) || DateDebut > DateFin) {
        FConnexion.Refuser(u"Dates d'exercice invalides : du %1 au %2."_s.arg(DateDebut, DateFin));
        return {};
    }
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    // Two periods overlap when each starts no later than the other ends. An existing 20240101 to
    // 20241231 meets a request for 20241001 to 20250930, as 20240101 <= 20250930 and 20241231 >=
    // 20241001; a request starting on 20250101 does not meet it.
    const QList<TEnregistrementClient> chevauchements = RequeteLiee::Lignes(
        cnx,
        u"SELECT EXO_CODE, EXO_DATE_DEBUT, EXO_DATE_FIN FROM EXERCICE WHERE EXO_DOS_CODE = ? "
        "AND EXO_DATE_DEBUT <= ? AND EXO_DATE_FIN >= ?"_s,
        {FCodeDossier, DateFin, DateDebut});
    for (const TEnregistrementClient &ligne : chevauchements) {
        if (ligne.value(u"EXO_DATE_DEBUT"_s).toString() == DateDebut &&
            ligne.value(u"EXO_DATE_FIN"_s).toString() == DateFin)
            return ligne.value(u"EXO_CODE"_s).toString();
    }
    // The code is the year of the end date: "20250331" gives "2025". A second exercise ending in
    // the same year would share it, so it is refused even when the dates do not meet.
    const QString code = DateFin.left(4);
    if (!chevauchements.isEmpty() ||
        !RequeteLiee::Lignes(cnx, u"SELECT 1 FROM EXERCICE WHERE EXO_DOS_CODE = ? AND EXO_CODE = ?"_s,
                             {FCodeDossier, code})
             .isEmpty()) {
        FConnexion.Refuser(
            u"L'exercice du %1 au %2 chevauche un exercice existant."_s.arg(DateDebut, DateFin));
        return {};
    }
    RequeteLiee::Executer(cnx,
                          u"INSERT INTO EXERCICE (EXO_DOS_CODE, EXO_CODE, EXO_DATE_DEBUT, EXO_DATE_FIN) "
                          "VALUES (?, ?, ?, ?)"_s,
                          {FCodeDossier, code, DateDebut, DateFin});
    return code;
}

QList<TNoeudClassement> TStockDocuments::Noeuds()
{
    // The well-known nodes exist before anyone chooses among the nodes.
    for (const QString &code : {NoeudDsnADeposer(), NoeudDsnHistorique(), NoeudRetoursCrm(), NoeudModeles()})
        NoeudParCode(code);
    QList<TNoeudClassement> noeuds;
    for (const TEnregistrementClient &ligne : RequeteLiee::Lignes(
             FConnexion.Connexion(),
             u"SELECT GA_ID, GA_PARENT_ID, GA_LIBELLE FROM GED_ARBO ORDER BY GA_I_ORDRE, GA_ID"_s))
        noeuds << TNoeudClassement{ligne.value(u"GA_ID"_s).toLongLong(),
                                   ligne.value(u"GA_PARENT_ID"_s).toLongLong(),
                                   ligne.value(u"GA_LIBELLE"_s).toString()};
    return noeuds;
}

// Needs a sign-in but no dossier. Giving up the choice answers 0 without a message, unlike in
// AjouterManuel.
qint64 TStockDocuments::DemanderNoeud()
{
    if (!FConnexion.Connecte()) {
        FConnexion.Refuser(u"Aucun collaborateur connecté."_s);
        return 0;
    }
    if (!ChoisirNoeud) {
        FConnexion.Refuser(u"Le choix du plan de classement demande une fenêtre de choix du classement."_s);
        return 0;
    }
    const std::optional<TChoixClassement> choix = ChoisirNoeud(Noeuds(), 0, {}, {});
    return choix ? choix->Noeud : 0;
}

QString TStockDocuments::LibelleNoeud(qint64 Noeud)
{
    const QList<TEnregistrementClient> lignes = RequeteLiee::Lignes(
        FConnexion.Connexion(), u"SELECT GA_LIBELLE FROM GED_ARBO WHERE GA_ID = ?"_s, {Noeud});
    if (lignes.isEmpty()) {
        FConnexion.Refuser(u"Nœud du plan de classement %1 inconnu."_s.arg(Noeud));
        return {};
    }
    return lignes.first().value(u"GA_LIBELLE"_s).toString();
}

// One query reads the whole tree and the climb is done in memory, until a parent that has no row,
// such as 0. A node "Paie" under a top node "Social" gives "Social", a tab, then "Paie".
QString TStockDocuments::CheminNoeud(qint64 Noeud)
{
    QHash<qint64, std::pair<qint64, QString>> noeuds;
    for (const TEnregistrementClient &ligne : RequeteLiee::Lignes(
             FConnexion.Connexion(), u"SELECT GA_ID, GA_PARENT_ID, GA_LIBELLE FROM GED_ARBO"_s))
        noeuds.insert(ligne.value(u"GA_ID"_s).toLongLong(),
                      {ligne.value(u"GA_PARENT_ID"_s).toLongLong(), ligne.value(u"GA_LIBELLE"_s).toString()});
    if (!noeuds.contains(Noeud)) {
        FConnexion.Refuser(u"Nœud du plan de classement %1 inconnu."_s.arg(Noeud));
        return {};
    }
    QStringList niveaux;
    QSet<qint64> vus;
    // Up to the root; a parent met twice (a loop in the tree) ends the path there.
    for (qint64 n = Noeud; noeuds.contains(n) && !vus.contains(n); n = noeuds.value(n).first) {
        vus.insert(n);
        niveaux.prepend(noeuds.value(n).second);
    }
    return niveaux.join(u'\t');
}

// Gives the nodes picked through AjouterArbo, in the order they were added, or the whole tree when
// none was picked.
QList<qint64> TStockDocuments::Plan()
{
    if (!FChoixArbo.isEmpty())
        return FChoixArbo;
    QList<qint64> ids;
    for (const TNoeudClassement &noeud : Noeuds())
        ids << noeud.Id;
    return ids;
}

// Adding a node twice keeps one entry and still answers true. The selection outlives a change of
// dossier, since SetCodeDossier does not empty it.
bool TStockDocuments::AjouterArbo(qint64 Noeud)
{
    if (RequeteLiee::Lignes(FConnexion.Connexion(), u"SELECT 1 FROM GED_ARBO WHERE GA_ID = ?"_s, {Noeud})
            .isEmpty()) {
        FConnexion.Refuser(u"Nœud du plan de classement %1 inconnu."_s.arg(Noeud));
        return false;
    }
    if (!FChoixArbo.contains(Noeud))
        FChoixArbo << Noeud;
    return true;
}

QList<qint64> TStockDocuments::ParNomOuPiece(qint64 Noeud, const QString &Nom, const QString &Piece,
                                             const QString &ExoCode)
{
    QList<qint64> ids;
    if (!ExigerDossier())
        return ids;
    // The brackets keep the dossier's condition in force on both sides of the OR. An empty Piece
    // finds nothing by criterion, because of the test against an empty value.
    QString sql = u"SELECT D.DAA_ID FROM GED_DOCUMENT D WHERE D.DAA_DOS_CODE = ? AND (D.DAA_DOC_NOM = ? OR "
                  "EXISTS (SELECT 1 FROM GED_CRITERE C WHERE C.GC_DAA_ID = D.DAA_ID AND C.GC_CODE = 'PIECE' "
                  "AND C.GC_VALEUR = ? AND C.GC_VALEUR <> ''))"_s;
    QVariantList valeurs{FCodeDossier, Nom, Piece};
    if (Noeud != 0) {
        sql += u" AND D.DAA_ARBO_ID = ?"_s;
        valeurs << Noeud;
    }
    if (!ExoCode.isEmpty()) {
        sql += u" AND D.DAA_EXO_CODE = ?"_s;
        valeurs << ExoCode;
    }
    for (const TEnregistrementClient &ligne :
         RequeteLiee::Lignes(FConnexion.Connexion(), sql + u" ORDER BY D.DAA_ID"_s, valeurs))
        ids << ligne.value(u"DAA_ID"_s).toLongLong();
    return ids;
}

// Looks the node up by its code; if several share it, the lowest id wins. One of the four known
// codes that is missing from the base is created at the top of the tree, with parent 0. Another
// missing code throws instead of setting an error text.
qint64 TStockDocuments::NoeudParCode(const QString &Code)
{
    static const QHash<QString, QString> libelles{{NoeudDsnADeposer(), u"DSN à déposer"_s},
                                                  {NoeudDsnHistorique(), u"Historique de dépôt"_s},
                                                  {NoeudRetoursCrm(), u"Retours CRM"_s},
                                                  {NoeudModeles(), u"Modèles"_s}};
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    const QList<TEnregistrementClient> lignes =
        RequeteLiee::Lignes(cnx, u"SELECT GA_ID FROM GED_ARBO WHERE GA_CODE = ? ORDER BY GA_ID"_s, {Code});
    if (!lignes.isEmpty())
        return lignes.first().value(u"GA_ID"_s).toLongLong();
    if (!libelles.contains(Code))
        throw Exception(u"Nœud du plan de classement inconnu : %1"_s.arg(Code));
    return RequeteLiee::Executer(
               cnx, u"INSERT INTO GED_ARBO (GA_PARENT_ID, GA_CODE, GA_LIBELLE) VALUES (0, ?, ?)"_s,
               {Code, libelles.value(Code)})
        .IdInsere;
}

// Only the rows change node; the files stay where they are. A second call finds nothing left in
// the starting node, so it answers 0 with a message.
int TStockDocuments::DeplacerDsnDansHistorique(qint64 DsnId)
{
    if (!ExigerDossier())
        return 0;
    const qint64 depart = NoeudParCode(NoeudDsnADeposer());
    const qint64 arrivee = NoeudParCode(NoeudDsnHistorique());
    const QList<qint64> ids = Rechercher({{u"DSN_ID"_s, QString::number(DsnId)}}, depart);
    int n = 0;
    for (const qint64 id : ids)
        n += int(RequeteLiee::Executer(
                     FConnexion.Connexion(),
                     u"UPDATE GED_DOCUMENT SET DAA_ARBO_ID = ? WHERE DAA_ID = ? AND DAA_DOS_CODE = ?"_s,
                     {arrivee, id, FCodeDossier})
                     .Lignes);
    if (n == 0)
        FConnexion.Refuser(u"Aucun fichier DSN à déposer pour la DSN %1."_s.arg(DsnId));
    return n;
}

// Contrat 0 asks for the dossier's own template, another value for that contract's, without
// falling back on the dossier's when the contract has none.
std::optional<TDocumentStocke> TStockDocuments::Modele(const QString &Niveau, const QString &Identifiant,
                                                       qint64 Contrat)
{
    if (!ExigerDossier())
        return std::nullopt;
    QList<std::pair<QString, QString>> filtre{{u"NIVEAU"_s, Niveau}, {u"MODELE"_s, Identifiant}};
    if (Contrat != 0)
        filtre << std::pair{u"CTTQELPAIE"_s, QString::number(Contrat)};
    QList<qint64> ids = Rechercher(filtre, NoeudParCode(NoeudModeles()));
    // A dossier's own template is not a contract's.
    if (Contrat == 0)
        ids.removeIf([this](qint64 id) {
            // Rechercher can require a criterion but not its absence, so the templates that carry
            // a contract are taken out afterwards.
            return !RequeteLiee::Lignes(
                        FConnexion.Connexion(),
                        u"SELECT 1 FROM GED_CRITERE WHERE GC_DAA_ID = ? AND GC_CODE = 'CTTQELPAIE'"_s, {id})
                        .isEmpty();
        });
    if (ids.isEmpty()) {
        FConnexion.Refuser(
            u"Aucun modèle %1 (%2) dans le dossier %3."_s.arg(Identifiant, Niveau, FCodeDossier));
        return std::nullopt;
    }
    // The ids ascend, so among several matches the one with the highest id is taken.
    return Document(ids.last());
}

bool TStockDocuments::SauverModele(const QString &Niveau, const QString &Identifiant, qint64 Contrat,
                                   const QString &Fichier)
{
    if (!ExigerDossier())
        return false;
    // Looked up before the filing, since afterwards Modele would find the new document instead.
    const std::optional<TDocumentStocke> ancien = Modele(Niveau, Identifiant, Contrat);
    TDocumentStocke document;
    document.ArbogedId = NoeudParCode(NoeudModeles());
    document.DocNom = QFileInfo(Fichier).fileName();
    document.Origine = u"MODELE"_s;
    // The empty labels are filled in by Classer from the codes.
    document.Criteres = {{u"NIVEAU"_s, {}, Niveau}, {u"MODELE"_s, {}, Identifiant}};
    if (Contrat != 0)
        document.Criteres << TCritereStocke{u"CTTQELPAIE"_s, {}, QString::number(Contrat)};
    if (Classer(document, Fichier) == 0)
        return false;
    // The new template stands; the one it replaces goes.
    if (ancien)
        Supprimer({ancien->DaaId});
    // The result of the removal does not count: if the old template stays, Modele still picks the
    // new one by its higher id.
    return true;
}
