/*
 * Handles payroll documents through a document store shared by reference with the caller. Cabinet
 * templates are read and saved by moving the store to another dossier for one operation, then
 * back. A partner token is checked against the hash kept for a cabinet, and the files dropped in
 * an establishment's exchange folder are filed into the current dossier. Failures are mostly left
 * as a message on the store's connection, next to an empty or false result.
 */
#include "suite/client/DocumentsPaie.h"

#include "suite/client/CompteSysteme.h"
#include "suite/client/RequeteLiee.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

QString TDocumentsPaie::RepertoireEchangeParDefaut()
{
    const QString chemin = qEnvironmentVariable("QEL_VEYCLIENT_ECHANGE");
    if (!chemin.isEmpty())
        return chemin;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/QEL/Echange"_s;
}

QString TDocumentsPaie::SectionJeton()
{
    return u"JETON_PARTENAIRE"_s;
}

QString TDocumentsPaie::EmpreinteJeton(const QString &Jeton)
{
    // SHA-256 in lower-case hexadecimal, 64 characters. The comparison in ValiderJeton is exact,
    // so a stored hash must use lower case too.
    return QString::fromLatin1(QCryptographicHash::hash(Jeton.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TDocumentsPaie::TDocumentsPaie(TStockDocuments &Stock, QString RepertoireEchange)
    : FStock(Stock)
    , FRepertoireEchange(std::move(RepertoireEchange))
{}

// Moves the shared store to the dossier numbered AdrId, runs Operation there and gives back its
// result. When the dossier cannot be found or selected, the operation is not run and a default
// value is returned: an empty optional or false for the two callers here.
template<typename F>
auto TDocumentsPaie::SurDossier(qint64 AdrId, F Operation) -> decltype(Operation())
{
    TConnexionClient &cnx = FStock.Connexion();
    if (!cnx.Connecte()) {
        cnx.Refuser(u"Aucun collaborateur connecté."_s);
        return {};
    }
    const QList<TEnregistrementClient> lignes =
        RequeteLiee::Lignes(cnx.Connexion(), u"SELECT DOS_CODE FROM DOSSIER WHERE DOS_ADRID = ?"_s, {AdrId});
    if (lignes.isEmpty()) {
        cnx.Refuser(u"Aucun dossier n°%1."_s.arg(AdrId));
        return {};
    }
    // The store goes back to the dossier it was on, or to none: a store left on the cabinet's dossier
    // would take the next dossier template into it.
    const QString courant = FStock.CodeDossier();
    // The code is captured before the move, as CodeDossier gives the new dossier afterwards. An
    // empty code means that no dossier was chosen, which OublierDossier restores.
    const auto revenir = [this, &courant] {
        if (courant.isEmpty())
            FStock.OublierDossier();
        else
            FStock.SetCodeDossier(courant);
    };
    if (!FStock.SetCodeDossier(lignes.first().value(u"DOS_CODE"_s).toString())) {
        revenir();
        return {};
    }
    auto resultat = Operation();
    // The messages are saved before going back and set again after it, so that the caller reads
    // those of the operation and not what the return to the former dossier may leave.
    const QString errMsg = cnx.ErrMsg();
    const QString errMsgComplet = cnx.ErrMsgComplet();
    revenir();
    cnx.Refuser(errMsg, errMsgComplet);
    return resultat;
}

std::optional<TDocumentStocke>
TDocumentsPaie::ModeleCabinet(qint64 AdrIdDossierCabinet, const QString &Identifiant, const QString &Niveau)
{
    // The lambda runs while the store is on the cabinet's dossier, so Modele searches that one and
    // not the caller's.
    return SurDossier(AdrIdDossierCabinet, [&] { return FStock.Modele(Niveau, Identifiant, 0); });
}

bool TDocumentsPaie::SauverModeleCabinet(qint64 AdrIdDossierCabinet, const QString &Identifiant,
                                         const QString &Fichier, const QString &Niveau)
{
    return SurDossier(AdrIdDossierCabinet,
                      [&] { return FStock.SauverModele(Niveau, Identifiant, 0, Fichier); });
}

bool TDocumentsPaie::ValiderJeton(const QString &Jeton)
{
    TConnexionClient &cnx = FStock.Connexion();
    if (!cnx.Connecte()) {
        cnx.Refuser(u"Aucun collaborateur connecté."_s);
        return false;
    }
    QString cabinet = cnx.Collaborateur().value(u"COL_SOC_CODE"_s).toString();
    // The chosen dossier's cabinet takes precedence over the collaborator's own, since a
    // collaborator may work on a dossier of another cabinet.
    if (!FStock.CodeDossier().isEmpty()) {
        const std::optional<TEnregistrementClient> ligne = cnx.CabinetDuDossier(FStock.CodeDossier());
        if (ligne)
            cabinet = ligne->value(u"SOC_CODE"_s).toString();
    }
    // Trimmed, so that a line end around the stored hash does not make a good token fail.
    const QByteArray attendu =
        cabinet.isEmpty() ? QByteArray() : cnx.ParamMemo(SectionJeton(), cabinet).trimmed().toLatin1();
    const QByteArray donne = EmpreinteJeton(Jeton).toLatin1();
    // Compared in full whatever the first difference, so that the time taken tells nothing.
    unsigned char difference = attendu.size() == donne.size() ? 0 : 1;
    // Bounded by the shorter length to stay inside both arrays; unequal lengths have already set
    // the difference to 1, so a matching prefix is not enough.
    for (qsizetype i = 0; i < qMin(attendu.size(), donne.size()); ++i)
        difference |= static_cast<unsigned char>(attendu.at(i) ^ donne.at(i));
    // A cabinet without a stored hash accepts no token, and an empty token is refused even if its
    // hash were the one stored.
    if (Jeton.isEmpty() || attendu.isEmpty() || difference != 0) {
        cnx.Refuser(u"Jeton refusé pour le cabinet %1."_s.arg(cabinet));
        return false;
    }
    return true;
}

namespace {

// A folder opened without following a link: -1 when it is missing, a link or no folder.
int OuvrirDossier(int Parent, const QString &Nom)
{
    // O_NOFOLLOW covers the last component of a path only, so Nom must be a single folder name;
    // the caller opens each level in turn.
    return ::openat(Parent, QFile::encodeName(Nom).constData(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The visible entries of an open folder, in name order.
QStringList Entrees(int Dossier)
{
    QStringList noms;
    // closedir closes the descriptor it was given, so the listing works on a duplicate and the
    // caller's one stays open for the files.
    const int copie = ::dup(Dossier);
    DIR *d = copie < 0 ? nullptr : ::fdopendir(copie);
    if (!d) {
        // A failed fdopendir does not take over the descriptor, which must then be closed here.
        if (copie >= 0)
            ::close(copie);
        return noms;
    }
    while (const dirent *e = ::readdir(d))
        if (e->d_name[0] != '.')
            noms << QFile::decodeName(e->d_name);
    ::closedir(d);
    // readdir gives no defined order; sorting makes the filing order and the report predictable.
    noms.sort();
    return noms;
}

} // namespace

// Files the dropped documents one by one, a failure on one not stopping the others. An empty
// result means that the request itself could not be handled, while a missing folder or one with
// nothing to report gives the "Aucun document" text.
QString TDocumentsPaie::TelechargerDocumentsEtab(qint64 IdEtab, qint64 Noeud)
{
    TConnexionClient &cnx = FStock.Connexion();
    if (FStock.CodeDossier().isEmpty()) {
        cnx.Refuser(u"Aucun dossier choisi pour la GED."_s);
        return {};
    }
    const std::optional<TEnregistrementClient> dossier = cnx.Dossier(FStock.CodeDossier());
    if (!dossier)
        return {};
    const QString aucun = u"Aucun document à télécharger pour l'établissement %1."_s.arg(IdEtab);
    // The folders below the exchange folder are walked without following a link, and each entry is
    // opened from its folder's descriptor: a link put anywhere on the way reaches nothing the service
    // may read.
    const int racine =
        ::open(QFile::encodeName(FRepertoireEchange).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (racine < 0)
        return aucun;
    // With dossier number 12 and establishment 3, the folder is D12/E3. Each parent descriptor can
    // be closed as soon as its child is open.
    const int parDossier = OuvrirDossier(racine, u"D%1"_s.arg(dossier->value(u"DOS_ADRID"_s).toLongLong()));
    ::close(racine);
    const int etab = parDossier < 0 ? -1 : OuvrirDossier(parDossier, u"E%1"_s.arg(IdEtab));
    if (parDossier >= 0)
        ::close(parDossier);
    if (etab < 0)
        return aucun;
    QStringList lignes;
    // The names are all collected before the loop, so removing files along the way does not
    // disturb the listing.
    for (const QString &nom : Entrees(etab)) {
        const QByteArray local = QFile::encodeName(nom);
        struct stat etat
        {};
        // Subfolders and entries that have vanished since the listing are passed over without a
        // line in the report. A link is described as itself and goes on to the read below, where a
        // refusal is reported.
        if (::fstatat(etab, local.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(etat.st_mode))
            continue;
        QByteArray contenu;
        try {
            // Plain files only, of a partner document's size at most; anything else stays where it is.
            contenu = CompteSysteme::LireFichierSansLien(
                nom, u"Document déposé"_s,
                {.Prive = false, .TailleMax = TailleMaxDepose, .Dossier = etab, .Depose = true});
        } catch (const std::exception &e) {
            lignes << u"%1 : non classé : %2"_s.arg(nom, QString::fromUtf8(e.what()));
            continue;
        }
        TDocumentStocke document;
        document.ArbogedId = Noeud;
        document.DocNom = nom;
        document.Origine = u"PARTENAIRE"_s;
        // The establishment is attached as a criterion, as the node and the name alone do not tell
        // it.
        document.Criteres = {{u"ETAB"_s, {}, QString::number(IdEtab)}};
        const qint64 id = FStock.AjouterContenu(document, contenu, nom);
        // The dropped file is kept when the store gives no identifier, so a later call can try it
        // again.
        if (id == 0) {
            lignes << u"%1 : non classé : %2"_s.arg(nom, cnx.ErrMsgComplet());
            continue;
        }
        // Filed: the dropped copy goes, so that the next download does not file it twice.
        if (::unlinkat(etab, local.constData(), 0) != 0)
            lignes << u"%1 : classé (n°%2), copie déposée non supprimée"_s.arg(nom).arg(id);
        else
            lignes << u"%1 : classé (n°%2)"_s.arg(nom).arg(id);
    }
    ::close(etab);
    if (lignes.isEmpty())
        return aucun;
    return lignes.join(u"\r\n"_s);
}
