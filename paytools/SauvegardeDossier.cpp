#include "paytools/SauvegardeDossier.h"

#include "base/DossierPrive.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "base/QELVersionFichier.h"
#include "base/QELZip.h"
#include "bridge/client/wrappers/QELOutilsBase.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELDAL.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/QelTableVersionBase.h"
#include "platform/dataset/UtilsMemTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using NET::QELVeyClientCOM::TQELOutilsBase;

namespace SauvegardeDossier {

QString NomDumpPaie(const QString &Code)
{
    return u"paie_"_s + Code + u".sql.gz"_s;
}

QString NomDumpDsn(const QString &Code)
{
    return u"dsn_"_s + Code + u".sql.gz"_s;
}

QString NomAvancement(const QString &Code)
{
    return Code + u".svd"_s;
}

QString NomVersion(const QString &Code)
{
    return u"version_"_s + Code + u".ver"_s;
}

QString BasePaie(const QString &Code)
{
    return u"paie_"_s + Code;
}

QString BaseDsn(const QString &Code)
{
    return u"dsn_"_s + Code;
}

TVersionArchive LireFichierVersion(const QByteArray &Contenu)
{
    TVersionArchive v;
    QString texte = QString::fromUtf8(Contenu);
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    for (const QString &ligne : texte.split(QRegularExpression(u"\\r\\n|\\r|\\n"_s))) {
        const QString valeur = ligne.mid(ligne.indexOf(u'=') + 1);
        if (ligne.contains(u"BASE_PAIE="_s))
            v.BasePaie = valeur.trimmed();
        else if (ligne.contains(u"BASE_DSN="_s))
            v.BaseDsn = valeur.trimmed();
        else if (ligne.contains(u"DOSSIER_SIREN="_s))
            v.Siren = valeur;
    }
    return v;
}

QString MotDePasseAssistance()
{
    const QString cle = u"Software\\QelGroupe\\Sauvegarde"_s;
    for (const TRootKey racine : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const QString valeur = QELRegistre::Lire(racine, cle, u"MotDePasseAssistance"_s);
        if (!valeur.isEmpty())
            return valeur;
    }
    // No built-in value: the installation writes the one it shares with the support.
    return QString();
}

} // namespace SauvegardeDossier

namespace {

using namespace SauvegardeDossier;

// The progress rows a backup keeps, in this order.
const QString ColonnesAvancement =
    u"AD_PERIODE, AD_ETAT_PERIODE, AD_NB_BUL_TOTAL, AD_PREPA_PAIE, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, "
    "AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_BUL_DIFFUSER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL, "
    "AD_NB_EVT_A_TRAITER, AD_PREPA_PAIE_A_VERIFIER, AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, "
    "AD_DSN_A_GENERER, AD_COMMENTAIRE, ADR_ID, AD_I_NB_SAL, AD_FICHE_PARAM_A_DISPO, AD_B_EN_COURS"_s;

// The columns above that the installation's table has.
QStringList ColonnesPresentes(TQELPaieDatabase &Superviseur)
{
    QStringList colonnes;
    for (const QString &c : ColonnesAvancement.split(u", "_s))
        if (Superviseur.Base()->StructureChampExiste(c, u"AVANCEMENT_DOSSIER"_s))
            colonnes << c;
    return colonnes;
}

// A failed base restore, told apart from the errors that propagate.
struct TEchecBases
{};

std::function<void(const QString &)> &EtapeEnCours()
{
    static std::function<void(const QString &)> etape;
    return etape;
}

void Etape(const QString &Nom)
{
    if (EtapeEnCours())
        EtapeEnCours()(Nom);
}

std::function<bool(bool)> &ReponseService()
{
    static std::function<bool(bool)> reponse;
    return reponse;
}

// The working folders of backups and restores (private, named after their process, swept).
const QString PrefixeSauvegarde = u"qelsvg-"_s;
const QString PrefixeArchive = u".qelsvg-"_s;
const QString PrefixeRestauration = u"qelrestau-"_s;

// What a restore still owes the supervisor base once the bases are switched: this table of the
// restored payroll base, switched in with it, holds the target's address id and the progress rows
// (the ".svd" bytes in hexadecimal). It goes once the rows are committed.
const QString TableEnAttente = u"QEL_RESTAU_AVANCEMENT"_s;
// The key of the dossier's settings that says a restore still owes the validated payslips' documents
// to the store; its value is the dossier's address id.
const QString CleDocumentsDus = u"RESTAU_DOCUMENTS_DUS"_s;

// A dossier code read from an archive names bases and files.
bool CodeValide(const QString &Code)
{
    static const QRegularExpression code(u"^[A-Za-z0-9_]{1,40}$"_s);
    return code.match(Code).hasMatch();
}

void EcrireFichierPrive(const QString &Chemin, const QByteArray &Contenu)
{
    QString erreur;
    if (!PrivateTemp::WritePrivateFile(Chemin, Contenu, &erreur))
        throw EInOutError(u"Ecriture du fichier %1 impossible : %2"_s.arg(Chemin, erreur));
}

// The structure version of a kind of base, as the common payroll base keeps it; empty when unknown.
QString VersionStructure(TQELPaieDatabase &Commune, TypeBdd Type)
{
    try {
        TQelTableVersionBase lecteur(Commune.Base(), PrivateTemp::Folder() + u'/');
        return QString::number(lecteur.GetVersionBase(Type));
    } catch (const std::exception &) {
        return {};
    }
}

QString SirenDossier(TQELPaieDatabase &Base)
{
    const auto q = Base.CreerQuery(u"SELECT ETAB_SIREN FROM ETABLISSEMENT"_s);
    return q->IsEmpty() ? QString() : q->FieldByName(u"ETAB_SIREN"_s)->AsString();
}

QString Dossier(const QString &Chemin, const QString &Nom)
{
    return QDir(Chemin).filePath(Nom);
}

// How long, in seconds, a restore whose flag could not be cleared waits for the lock, taken again, before
// it clears the flag: a restore of another program holds it meanwhile.
constexpr int AttenteVerrouPerdu = 5;

QString Scalaire(TQELPaieDatabase &Base, const QString &Sql, const TValeursSQL &Valeurs)
{
    const auto q = Base.CreerQuery(Sql, Valeurs);
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

// Whether the payroll base holds the table of the progress rows a restore loads with it.
bool TableEnAttentePresente(TQELPaieDatabase &Paie)
{
    return Scalaire(Paie,
                    u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                    "UPPER(TABLE_NAME) = :NOM"_s,
                    {{u"NOM"_s, TableEnAttente}}) != u"0"_s;
}

} // namespace

// --- backup -----------------------------------------------------------------------------------------

TSauve::TSauve(TEnvironnementSauvegarde Environnement)
    : FEnv(std::move(Environnement))
{}

QString TSauve::ConstruireNomSauvegarde(const QString &Nom, const QString &CheminFichier)
{
    const QString n = Nom.trimmed();
    // Paths come with either separator: the folder is what precedes the last one.
    const qsizetype sep = std::max(CheminFichier.lastIndexOf(u'/'), CheminFichier.lastIndexOf(u'\\'));
    QString dossier = CheminFichier.left(sep + 1);
    QString fichier = CheminFichier.mid(sep + 1);
    const QChar separateur = sep >= 0 ? CheminFichier.at(sep) : QChar(u'/');
    while (dossier.endsWith(u'/') || dossier.endsWith(u'\\'))
        dossier.chop(1);
    if (!n.isEmpty()) {
        if (!fichier.contains(u'-'))
            fichier.replace(u".aps"_s, u"-"_s + n + u".aps"_s);
        else
            fichier = fichier.left(fichier.indexOf(u'-')) + u"-"_s + n + u".aps"_s;
    } else {
        if (!fichier.contains(u'-'))
            return CheminFichier;
        fichier = fichier.left(fichier.indexOf(u'-')) + u".aps"_s;
    }
    return sep >= 0 ? dossier + separateur + fichier : fichier;
}

QStringList TSauve::LignesVersion(const QString &CodeDossier, bool AvecDsn)
{
    TQELPaieDatabase *paie = FEnv.BasePaie(CodeDossier);
    const QString versionPaie = VersionStructure(*FEnv.Commune, tbPaie);
    const QString versionSup = VersionStructure(*FEnv.Commune, tbSuperviseur);
    const QString versionCommune = VersionStructure(*FEnv.Commune, tbCPaieQel);
    if (versionPaie.isEmpty() || versionSup.isEmpty() || versionCommune.isEmpty())
        return {};
    QStringList lignes;
    if (AvecDsn) {
        const QString versionDsn = VersionStructure(*FEnv.Commune, tbDsn);
        if (!versionDsn.isEmpty())
            lignes << u"BASE_DSN="_s + versionDsn;
    }
    const TFormatSettings &f = FormatSettings();
    lignes << u"BASE_PAIE="_s + versionPaie << u"BASE_SUPERVISEUR="_s + versionSup
           << u"BASE_C_PAIEQEL="_s + versionCommune
           << u"BASE_SAUVEGARDE="_s + QDateTime::currentDateTime().toString(
                                          u"yyyy%1MM%1dd hh%2mm%2ss"_s.arg(f.DateSeparator, f.TimeSeparator))
           << u"VERSION_EXE="_s + QELVersionFichier::ObtenirChaine(qelfvfMajMinSsVerConstr)
           << u"VERSION_VEYCLIENTCOM="_s + FEnv.VersionComposant;
    const QString siren = SirenDossier(*paie);
    if (!siren.isNull() && paie->NbEnreg(u"SELECT ETAB_SIREN FROM ETABLISSEMENT"_s) > 0)
        lignes << u"DOSSIER_SIREN="_s + siren;
    return lignes;
}

bool TSauve::SauverAvancementDossier(const QString &Fichier, const QString &AdresseIdDossier)
{
    const auto q = FEnv.Superviseur->CreerQuery(
        u"SELECT %1 FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR ORDER BY AD_PERIODE"_s.arg(
            ColonnesPresentes(*FEnv.Superviseur).join(u", "_s)),
        {{u"ADR"_s, AdresseIdDossier.toLongLong()}});
    if (q->IsEmpty())
        return false;
    SauverMemTableCSV(q.get(), Fichier);
    return true;
}

void TSauve::DefinirEtape(std::function<void(const QString &)> Etape)
{
    EtapeEnCours() = std::move(Etape);
}

bool TSauve::CreerFichierAps(const QString &CodeDossier, const QString &Chemin,
                             const QString &AdresseIdDossier)
{
    // The working folder is private and this run's own: the dumps hold the whole dossier. Those that
    // killed runs left behind go first.
    DossierPrive::Balayer(PrivateTemp::Folder(), PrefixeSauvegarde);
    const QString travail = DossierPrive::Creer(PrivateTemp::Folder(), PrefixeSauvegarde);
    const auto menage = qScopeGuard([&travail] { QDir(travail).removeRecursively(); });

    FErreur.clear();
    TQELOutilsBase outils;
    if (!outils.ConnectMaintenance(FEnv.Utilisateur, FEnv.MotDePasse, FEnv.Serveur))
        return Echec(outils.GetMessageErreurComplet());
    QStringList fichiers;
    if (!outils.BaseExiste(BasePaie(CodeDossier)))
        return Echec(outils.GetMessageErreurComplet().isEmpty()
                         ? u"La base de paie %1 n'existe pas."_s.arg(BasePaie(CodeDossier))
                         : outils.GetMessageErreurComplet());
    if (!outils.SauvegarderBase(BasePaie(CodeDossier), travail, BasePaie(CodeDossier) + u".sql"_s))
        return Echec(outils.GetMessageErreurComplet());
    fichiers << Dossier(travail, NomDumpPaie(CodeDossier));
    // A dossier without a DSN base is backed up without it; a test the tools could not answer (they
    // then give their error) is no answer that the base is missing: the archive would lack it unsaid.
    const QString erreurAvant = outils.GetMessageErreurComplet();
    Etape(u"dsn"_s);
    const bool avecDsn = outils.BaseExiste(BaseDsn(CodeDossier));
    if (!avecDsn && outils.GetMessageErreurComplet() != erreurAvant)
        return Echec(outils.GetMessageErreurComplet());
    if (avecDsn) {
        if (!outils.SauvegarderBase(BaseDsn(CodeDossier), travail, BaseDsn(CodeDossier) + u".sql"_s))
            return Echec(outils.GetMessageErreurComplet());
        fichiers << Dossier(travail, NomDumpDsn(CodeDossier));
    }
    if (!SauverAvancementDossier(Dossier(travail, NomAvancement(CodeDossier)), AdresseIdDossier))
        return Echec(u"Le suivi d'avancement du dossier est vide."_s);
    fichiers << Dossier(travail, NomAvancement(CodeDossier));
    const QStringList lignes = LignesVersion(CodeDossier, avecDsn);
    if (lignes.isEmpty())
        return Echec(u"Les versions des bases n'ont pas pu être lues."_s);
    EcrireFichierPrive(Dossier(travail, NomVersion(CodeDossier)),
                       "\xEF\xBB\xBF" + (lignes.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    fichiers << Dossier(travail, NomVersion(CodeDossier));
    Etape(u"dumps"_s);

    // The archive is written in a private folder beside its place (the zip writer's temporary file
    // too), made the user's only, and renamed over Chemin once complete: the previous archive stays
    // whole until that rename replaces it, and a killed run leaves nothing readable by others, which
    // the next backup into that folder sweeps.
    const QString cible = QFileInfo(Chemin).absoluteFilePath();
    const QString dossierCible = QFileInfo(cible).absolutePath();
    DossierPrive::Balayer(dossierCible, PrefixeArchive);
    const QString prive = DossierPrive::Creer(dossierCible, PrefixeArchive);
    const auto sansPrive = qScopeGuard([&prive] { QDir(prive).removeRecursively(); });
    const QString partiel = Dossier(prive, QFileInfo(cible).fileName());
    {
        TEncryptedZipFile zip(MotDePasse);
        bool commence = false;
        zip.OnProgress = [this, &commence](const QString &Fichier, qint64 Position) {
            if (!std::exchange(commence, true))
                Etape(u"zip"_s);
            if (SurProgressionSauvegardeZipFile)
                SurProgressionSauvegardeZipFile(Fichier, Position);
        };
        zip.Open(partiel, zmWrite);
        // The dumps are compressed already: stored as they are.
        for (const QString &f : std::as_const(fichiers))
            zip.Add(f, QFileInfo(f).fileName(), f.endsWith(u".gz"_s) ? zcStored : zcDeflate);
        zip.Close();
    }
    if (!PrivateTemp::RestrictFile(partiel))
        return Echec(u"Les droits de l'archive %1 n'ont pas pu être restreints."_s.arg(partiel));
    Etape(u"renomme"_s);
    if (::rename(QFile::encodeName(partiel).constData(), QFile::encodeName(cible).constData()) != 0)
        return Echec(u"L'archive n'a pas pu remplacer %1 : %2"_s.arg(
            cible, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

bool TSauve::Echec(const QString &Raison)
{
    FErreur = Raison.trimmed();
    return false;
}

// --- restore ----------------------------------------------------------------------------------------

void TRestaure::DefinirEtape(std::function<void(const QString &)> Etape)
{
    EtapeEnCours() = std::move(Etape);
}

void TRestaure::DefinirReponseService(std::function<bool(bool Reponse)> Reponse)
{
    ReponseService() = std::move(Reponse);
}

bool TRestaure::BasesRemplacees(const QString &CodeDossier, const QString &Adresse, const QByteArray &Lignes)
{
    try {
        TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
        if (!TableEnAttentePresente(paie))
            return false;
        return Scalaire(paie,
                        u"SELECT COUNT(*) FROM %1 WHERE ADR_ID = :ADR AND LIGNES = :L"_s.arg(TableEnAttente),
                        {{u"ADR"_s, Adresse.toLongLong()}, {u"L"_s, QString::fromLatin1(Lignes)}}) != u"0"_s;
    } catch (const std::exception &e) {
        throw Exception(u"La restauration du dossier %1 n'a pas abouti et l'état de ses données n'a pas pu "
                        "être vérifié : %2"_s.arg(CodeDossier, QString::fromUtf8(e.what())));
    }
}

TRestaure::TRestaure(TEnvironnementSauvegarde Environnement)
    : FEnv(std::move(Environnement))
{}

QString TRestaure::CodeDossierArchive(const QString &NomCheminFichier)
{
    TEncryptedZipFile zip;
    zip.Open(NomCheminFichier, zmRead);
    const QStringList noms = zip.FileNames();
    if (noms.isEmpty())
        throw Exception(u"Aucun fichier dans la sauvegarde : \"%1\""_s.arg(NomCheminFichier));
    for (const QString &nom : noms)
        if (nom.contains(u".svd"_s))
            return QFileInfo(nom).completeBaseName();
    throw Exception(u"Aucun fichier .svd dans la sauvegarde : \"%1\""_s.arg(NomCheminFichier));
}

void TRestaure::ChangerValeurAccesRestau(const QString &CodeDossier, const QString &Valeur)
{
    FEnv.BasePaie(CodeDossier)
        ->ExecuterSQL(
            u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (:CLE, :VALEUR) ON DUPLICATE KEY UPDATE "
            "PD_VALEUR = :VALEUR2"_s,
            {{u"CLE"_s, u"BLOQUE_ACCES_RESTAU"_s}, {u"VALEUR"_s, Valeur}, {u"VALEUR2"_s, Valeur}});
}

TRestaure::~TRestaure() = default;

TQELOutilsBase &TRestaure::OutilsVerrou()
{
    if (!FOutilsVerrou) {
        auto outils = std::make_unique<TQELOutilsBase>();
        if (!outils->ConnectMaintenance(FEnv.Utilisateur, FEnv.MotDePasse, FEnv.Serveur))
            throw Exception(u"Le verrou de restauration n'a pas pu être demandé : %1"_s.arg(
                outils->GetMessageErreurComplet()));
        FOutilsVerrou = std::move(outils);
    }
    return *FOutilsVerrou;
}

bool TRestaure::PrendreVerrou(const QString &CodeDossier, int Attente)
{
    FDetenteur.clear();
    TQELOutilsBase &outils = OutilsVerrou();
    if (!outils.PrendreVerrouRestauration(CodeDossier, qMax(0, Attente)).isEmpty())
        return true;
    FDetenteur = outils.DetenteurRestauration(CodeDossier);
    return false;
}

bool TRestaure::RendreVerrou(const QString &CodeDossier)
{
    return FOutilsVerrou && FOutilsVerrou->RendreVerrouRestauration(CodeDossier);
}

void TRestaure::RendreSansErreur(const QString &CodeDossier)
{
    try {
        RendreVerrou(CodeDossier);
    } catch (const std::exception &) {
    }
}

QString TRestaure::SessionDuVerrou(const QString &CodeDossier)
{
    try {
        return FOutilsVerrou ? FOutilsVerrou->PrendreVerrouRestauration(CodeDossier) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

bool TRestaure::RestaurationEnCours(const QString &CodeDossier)
{
    FDetenteur.clear();
    TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
    const QString valeur = Scalaire(paie, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                    {{u"CLE"_s, u"BLOQUE_ACCES_RESTAU"_s}});
    if (valeur != u"1"_s)
        return false;
    FDetenteur = OutilsVerrou().DetenteurRestauration(CodeDossier);
    return !FDetenteur.isEmpty();
}

void TRestaure::SupprimerFichierDansTemp(const QString &NomCheminFichier, const QString &CheminDecompression)
{
    QString code;
    try {
        code = CodeDossierArchive(NomCheminFichier);
    } catch (const std::exception &) {
        return;
    }
    for (const QString &nom : {NomDumpPaie(code), NomDumpDsn(code), NomAvancement(code), NomVersion(code)})
        QFile::remove(Dossier(CheminDecompression, nom));
}

void TRestaure::RestaurerAvancementDossier(const QString &Fichier, const QString &AdresseIdDossier)
{
    const std::unique_ptr<TDataSet> lignes = ChargerMemTableCSV(Fichier);
    if (lignes->IsEmpty())
        throw Exception(u"Aucune ligne d'avancement dans la sauvegarde."_s);
    const QStringList attendues = ColonnesPresentes(*FEnv.Superviseur);
    FEnv.Superviseur->ExecuterSQL(u"DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR"_s,
                                  {{u"ADR"_s, AdresseIdDossier.toLongLong()}});
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        QStringList colonnes, parametres;
        TValeursSQL valeurs;
        for (int i = 0; i < lignes->FieldCount(); ++i) {
            const TField *champ = lignes->Fields(i);
            // Only the table's known columns, whatever the file says: its names reach the statement.
            const QString nom = champ->FieldName().toUpper();
            if (!attendues.contains(nom) || colonnes.contains(nom))
                continue;
            // A null value is left to the column's default, which is null for the columns that take one.
            if (champ->IsNull())
                continue;
            QVariant valeur = champ->AsVariant();
            if (nom == u"ADR_ID"_s && !AdresseIdDossier.isEmpty())
                valeur = AdresseIdDossier.toLongLong();
            colonnes << nom;
            parametres << u":P"_s + QString::number(i);
            valeurs.append({u"P"_s + QString::number(i), valeur});
        }
        if (!colonnes.contains(u"ADR_ID"_s))
            throw Exception(u"Ligne d'avancement sans ADR_ID dans la sauvegarde."_s);
        FEnv.Superviseur->ExecuterSQL(u"INSERT INTO AVANCEMENT_DOSSIER (%1) VALUES (%2)"_s.arg(
                                          colonnes.join(u", "_s), parametres.join(u", "_s)),
                                      valeurs);
    }
}

bool TRestaure::ExtraireSauvegarde(const QString &NomCheminFichier, const QString &Dossier,
                                   const QString &CodeArchive)
{
    const QStringList attendues{NomDumpPaie(CodeArchive), NomDumpDsn(CodeArchive), NomAvancement(CodeArchive),
                                NomVersion(CodeArchive)};
    {
        TEncryptedZipFile zip;
        zip.Open(NomCheminFichier, zmRead);
        QStringList vues;
        for (const QString &nom : zip.FileNames()) {
            if (!attendues.contains(nom) || vues.contains(nom)) {
                QELLog::Signaler(u"Extraction de la sauvegarde \"%1\" refusée : elle contient une entrée "
                                 "qu'une sauvegarde ne contient pas : \"%2\""_s.arg(NomCheminFichier, nom));
                return false;
            }
            vues << nom;
        }
    }
    // The archive layer says why it could not extract; the log keeps which archive it was.
    if (!QELZip::ExtraireArchive(NomCheminFichier, Dossier, MotDePasse, false, LimitesExtraction)) {
        QELLog::Signaler(u"Extraction de la sauvegarde \"%1\" impossible."_s.arg(NomCheminFichier));
        return false;
    }
    return true;
}

void TRestaure::PointerEtablissement(const QString &CodeDossier, const QString &AdresseIdDossier,
                                     const QString &CodeArchive)
{
    // As the tools do for a restored payroll base: the company establishment points at the target, and
    // takes its code where it had the archive's.
    TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
    QList<QPair<QVariant, QString>> etablissements;
    {
        const auto q = paie.CreerQuery(
            u"SELECT ETAB_ID, ETAB_MATRICULE FROM ETABLISSEMENT WHERE ETAB_B_ENTREPRISE = TRUE"_s);
        for (q->First(); !q->Eof(); q->Next())
            etablissements.append(
                {q->FieldByName(u"ETAB_ID"_s)->AsVariant(), q->FieldByName(u"ETAB_MATRICULE"_s)->AsString()});
    }
    for (const auto &[id, matricule] : std::as_const(etablissements))
        paie.ExecuterSQL(
            u"UPDATE ETABLISSEMENT SET ADR_ID = :ADR, ETAB_MATRICULE = :MAT WHERE ETAB_ID = :ID"_s,
            {{u"ADR"_s, AdresseIdDossier.toLongLong()},
             {u"MAT"_s, matricule == CodeArchive ? CodeDossier : matricule},
             {u"ID"_s, id}});
}

bool TRestaure::TerminerRestauration(const QString &CodeDossier, const QString &AdresseIdDossier)
{
    TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
    if (!TableEnAttentePresente(paie))
        return false;
    const auto q = paie.CreerQuery(u"SELECT ADR_ID, LIGNES FROM %1"_s.arg(TableEnAttente));
    // Emptied once done: the program's account changes data, never a table.
    if (q->IsEmpty())
        return false;
    // The table lies in the dossier's payroll base, which the collaborator's own account writes: the
    // rows owed go to the dossier restored, whatever address they were left under, never to another
    // dossier whose progress the next program to open this one would overwrite.
    if (AdresseIdDossier.toLongLong() <= 0)
        throw Exception(u"Restauration du dossier %1 : adresse du dossier inconnue, avancement dû non "
                        "écrit."_s.arg(CodeDossier));
    const QString adresse = QString::number(AdresseIdDossier.toLongLong());
    const QString laissee = q->FieldByName(u"ADR_ID"_s)->AsString();
    if (laissee != adresse)
        QELLog::Signaler(u"Restauration du dossier %1 : avancement dû laissé sous l'adresse %2, écrit sous "
                         "celle du dossier (%3)."_s.arg(CodeDossier, laissee, adresse));
    // What the archive's base still owed its own dossier is owed to this one: settled under the
    // archive's address, it would write another dossier's progress rows and reach its declarations.
    TGestionPeriode::ReadresserAvancementDu(paie, adresse.toLongLong());
    TGestionDSD::ReadresserSuppressionsDues(paie, adresse.toLongLong());
    const QByteArray lignes = QByteArray::fromHex(q->FieldByName(u"LIGNES"_s)->AsString().toLatin1());
    const QString dossier = DossierPrive::Creer(PrivateTemp::Folder(), PrefixeRestauration);
    const auto menage = qScopeGuard([&dossier] { QDir(dossier).removeRecursively(); });
    const QString fichier = Dossier(dossier, u"avancement.svd"_s);
    EcrireFichierPrive(fichier, lignes);
    FEnv.Superviseur->EnTransaction([&] {
        RestaurerAvancementDossier(fichier, adresse);
        Etape(u"avancement"_s);
    });
    // The documents of the restored payslips are owed before the progress rows are done: a run killed
    // in between files them at the next opening.
    if (FEnv.ReclasserDocuments)
        paie.ExecuterSQL(
            u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (:CLE, :ADR) ON DUPLICATE KEY "
            "UPDATE PD_VALEUR = :ADR2"_s,
            {{u"CLE"_s, CleDocumentsDus}, {u"ADR"_s, adresse}, {u"ADR2"_s, adresse}});
    // Before the rows go: a run killed before it sweeps the folder again at the next opening.
    RetirerFichiersDsnSansDeclaration(CodeDossier);
    // Committed: the rows may go (a run killed before this line commits the same rows again). The
    // emptied table says nothing is owed; it goes too where the account may drop tables (a
    // collaborator's changes data only).
    paie.ExecuterSQL(u"DELETE FROM %1"_s.arg(TableEnAttente));
    try {
        paie.ExecuterSQL(u"DROP TABLE %1"_s.arg(TableEnAttente));
    } catch (const std::exception &) {
    }
    return true;
}

// The files generated for the replaced bases stay in the folder under the dossier's name: a declaration
// the restored base holds in another month or not generated (or not at all) would keep a file that the
// user, or the next import, would take for its own. Only names of the dossier's exact pattern are
// looked at, built from its own code (never from the archive), and only regular files go; the copies
// a generation kept aside ("_<n>.dsn") are the history of what was sent and stay.
void TRestaure::RetirerFichiersDsnSansDeclaration(const QString &CodeDossier)
{
    // Whatever stops the sweep is said: files left in place may be taken for the restored dossier's own.
    const auto laisses = [&](const QString &Raison) {
        QELLog::Signaler(
            u"Restauration du dossier %1 : %2 ; ses fichiers DSN générés restent tels quels."_s.arg(
                CodeDossier, Raison));
    };
    if (FEnv.RepertoireDsn.isEmpty())
        return laisses(u"le dossier où les DSN sont générées n'est pas réglé (REPDSN)"_s);
    if (!CodeValide(CodeDossier))
        return laisses(u"son code ne peut pas nommer ses fichiers DSN"_s);
    const QFileInfo dossierDsn(FEnv.RepertoireDsn);
    if (!dossierDsn.isDir() || !dossierDsn.isReadable() || !dossierDsn.isExecutable())
        return laisses(u"le dossier où les DSN sont générées, %1, est introuvable ou illisible"_s.arg(
            FEnv.RepertoireDsn));
    const QDir repertoire(FEnv.RepertoireDsn);
    // Without the restored base nothing tells which files are its own: none goes on a guess.
    TQELPaieDatabase *dsn = FEnv.BaseDsn ? FEnv.BaseDsn(CodeDossier) : nullptr;
    if (!dsn)
        return laisses(u"sa base DSN restaurée n'a pas pu être ouverte"_s);
    static const QRegularExpression suite(u"^(\\d{1,19})_(\\d{6})\\.dsn$"_s);
    const QString prefixe = u"DSN_%1_"_s.arg(CodeDossier);
    QList<QFileInfo> fichiers;
    for (const QFileInfo &f : repertoire.entryInfoList({prefixe + u"*.dsn"_s}, QDir::Files | QDir::System))
        if (f.fileName().startsWith(prefixe, Qt::CaseSensitive) &&
            suite.match(f.fileName().mid(prefixe.size())).hasMatch())
            fichiers << f;
    if (fichiers.isEmpty())
        return;
    // Generated, then refused or accepted: each of these has had its file written.
    QSet<QString> generees;
    const auto q = dsn->CreerQuery(u"SELECT ID, DATEMOIS FROM DSN WHERE ETAT >= 20"_s);
    for (q->First(); !q->Eof(); q->Next()) {
        QString mois = q->FieldByName(u"DATEMOIS"_s)->AsString().left(6);
        mois.removeIf([](QChar c) { return !c.isDigit(); });
        generees.insert(u"%1_%2.dsn"_s.arg(q->FieldByName(u"ID"_s)->AsString(), mois));
    }
    for (const QFileInfo &f : std::as_const(fichiers)) {
        if (f.isSymLink() || !f.isFile() || generees.contains(f.fileName().mid(prefixe.size())))
            continue;
        if (QFile::remove(f.absoluteFilePath()))
            QELLog::Signaler(u"Restauration du dossier %1 : fichier DSN %2 retiré, sa déclaration n'est pas "
                             "générée dans la base restaurée."_s.arg(CodeDossier, f.fileName()));
        else
            QELLog::Signaler(
                u"Restauration du dossier %1 : le fichier DSN %2 n'a pas pu être retiré alors que "
                "sa déclaration n'est pas générée dans la base restaurée."_s.arg(CodeDossier,
                                                                                 f.absoluteFilePath()));
    }
}

bool TRestaure::ReclasserDocumentsDus(const QString &CodeDossier)
{
    FDocumentsManquants.clear();
    if (!FEnv.ReclasserDocuments)
        return false;
    TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
    const QString adresse = Scalaire(paie, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                     {{u"CLE"_s, CleDocumentsDus}});
    if (adresse.isEmpty())
        return false;
    try {
        FDocumentsManquants = FEnv.ReclasserDocuments(CodeDossier, adresse);
    } catch (const std::exception &e) {
        // Still owed: the store may answer at the next opening.
        const auto *x = dynamic_cast<const Exception *>(&e);
        FDocumentsManquants
            << u"Les documents des bulletins validés n'ont pas pu être vérifiés dans la GED : %1"_s.arg(
                   x ? x->Message() : QString::fromUtf8(e.what()));
        QELLog::Signaler(u"Restauration du dossier %1 : %2"_s.arg(CodeDossier, FDocumentsManquants.first()));
        return true;
    }
    for (const QString &ligne : std::as_const(FDocumentsManquants))
        QELLog::Signaler(
            u"Restauration du dossier %1 : document non reclassé dans la GED : %2"_s.arg(CodeDossier, ligne));
    paie.ExecuterSQL(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s, {{u"CLE"_s, CleDocumentsDus}});
    return true;
}

bool TRestaure::ReprendreRestauration(const QString &CodeDossier, const QString &AdresseIdDossier)
{
    TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
    if (!PrendreVerrou(CodeDossier))
        return false;
    const auto rendre = qScopeGuard([&] { RendreSansErreur(CodeDossier); });
    bool termine = TerminerRestauration(CodeDossier, AdresseIdDossier);
    termine = ReclasserDocumentsDus(CodeDossier) || termine;
    // "1" with nobody holding the lock is what a killed restore left.
    if (Scalaire(paie, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                 {{u"CLE"_s, u"BLOQUE_ACCES_RESTAU"_s}}) == u"1"_s)
        ChangerValeurAccesRestau(CodeDossier, u"0"_s);
    return termine;
}

bool TRestaure::RestaurationDossier(const QString &NomCheminFichier, const QString &CheminDecompression,
                                    const QString &CodeDossier, const QString &AdresseIdDossier)
{
    const auto progression = [this](int Position) {
        if (Progression)
            Progression(Position);
    };
    FAvancementEnAttente = false;
    FSansReponse = false;
    FAbandon = false;
    const QString a = CodeDossierArchive(NomCheminFichier);
    const QString &t = CodeDossier;
    if (!CodeValide(a))
        throw Exception(u"Code de dossier invalide dans la sauvegarde : \"%1\""_s.arg(a));
    // Only the entries a backup holds, within the size limits, into a new folder of this run's own.
    DossierPrive::Balayer(CheminDecompression, PrefixeRestauration);
    const QString extraction = DossierPrive::Creer(CheminDecompression, PrefixeRestauration);
    const auto menage = qScopeGuard([&extraction] { QDir(extraction).removeRecursively(); });
    if (!ExtraireSauvegarde(NomCheminFichier, extraction, a))
        return false;
    const QString dumpPaie = Dossier(extraction, NomDumpPaie(a));
    const QString dumpDsn = Dossier(extraction, NomDumpDsn(a));
    const QString avancement = Dossier(extraction, NomAvancement(a));
    const QString version = Dossier(extraction, NomVersion(a));
    progression(1);
    Etape(u"extrait"_s);

    TQELOutilsBase outils;
    if (!outils.ConnectMaintenance(FEnv.Utilisateur, FEnv.MotDePasse, FEnv.Serveur))
        return false;

    TQELPaieDatabase *paie = FEnv.BasePaie(t);
    enum { sirenInconnu, sirenEgal, sirenDifferent } siren = sirenInconnu;
    const QString sirenCible = SirenDossier(*paie);
    QString sirenArchive;
    if (QFileInfo::exists(version)) {
        QFile f(version);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(u"Fichier de version illisible : %1"_s.arg(version));
        const TVersionArchive v = LireFichierVersion(f.readAll());
        for (const auto &[archive, type, nom] :
             {std::tuple{v.BasePaie, tbPaie, u"paie"_s}, std::tuple{v.BaseDsn, tbDsn, u"dsn"_s}}) {
            if (archive.isEmpty())
                continue;
            // An installation that keeps no version of that kind cannot compare: nothing refused.
            const QString installe = VersionStructure(*FEnv.Commune, type);
            bool ok = false;
            const int numero = archive.toInt(&ok);
            if (!installe.isEmpty() && (!ok || numero > installe.toInt()))
                throw Exception(
                    u"Action interrompue : version %1 de l'import trop récente. De %2 vers %3"_s.arg(
                        nom, archive, installe));
        }
        sirenArchive = v.Siren;
        siren = v.Siren.isEmpty() ? sirenInconnu : v.Siren == sirenCible ? sirenEgal : sirenDifferent;
    }
    const auto demander = [this](const QString &Message) {
        FAbandon = Question && !Question(Message);
        return !FAbandon;
    };
    if (t != a) {
        // Another dossier's backup: the user is told which company's payroll replaces which one, and
        // asked again where they are not the same company (or that cannot be checked), since the
        // restore then replaces a company's whole payroll by another's.
        const auto designation = [this](const QString &Code, const QString &Siren) {
            const QString nom = FEnv.NomDossier ? FEnv.NomDossier(Code).trimmed() : QString();
            return u"%1 (%2SIREN %3)"_s.arg(Code, nom.isEmpty() ? QString() : nom + u", "_s,
                                            Siren.isEmpty() ? u"inconnu"_s : Siren);
        };
        if (!demander(
                u"Le nom du dossier sélectionné %1 sur le tableau de bord et le nom du dossier à importer "
                "%2 ne sont pas identiques. \r\n"_s.arg(t, a) +
                u"Les données de paie et de DSN du dossier %1 seront remplacées par celles du dossier %2. "
                "\r\nVoulez-vous continuer ? "_s.arg(designation(t, sirenCible),
                                                     designation(a, sirenArchive))))
            return false;
        if (siren == sirenDifferent &&
            !demander(u"La sauvegarde est celle d'une autre entreprise : le dossier %1 a le SIREN %2, la "
                      "sauvegarde le SIREN %3. Toute la paie du dossier %1 sera remplacée par celle de "
                      "l'autre entreprise. \r\nConfirmez-vous la restauration ?"_s.arg(t, sirenCible,
                                                                                       sirenArchive)))
            return false;
        if (siren == sirenInconnu &&
            !demander(
                u"Le dossier %1 est déjà présent mais impossible de vérifier si le SIREN est identique. "
                "\r\nVoulez-vous continuer ?"_s.arg(t)))
            return false;
    } else if (siren == sirenInconnu) {
        if (!demander(
                u"Le dossier %1 est déjà présent mais impossible de vérifier si le SIREN est identique. "
                "\r\nVoulez-vous continuer ?"_s.arg(t)))
            return false;
    } else if (siren == sirenDifferent) {
        if (!demander(u"Le dossier %1 est déjà présent mais le SIREN de la sauvegarde n'est pas identique. "
                      "\r\nVoulez-vous continuer ?"_s.arg(t)))
            return false;
    } else if (!demander(u"Les données actuelles de paie et de DSN du dossier %1 seront remplacées par "
                         "celles de la sauvegarde. \r\nVoulez-vous continuer ?"_s.arg(t))) {
        // Same dossier, same company: the restore still replaces the open dossier's data.
        return false;
    }
    Etape(u"verifie"_s);

    // Nothing was touched so far. The progress rows are read before any base changes.
    if (!QFileInfo::exists(avancement))
        throw Exception(u"Aucun fichier .svd dans la sauvegarde : \"%1\""_s.arg(NomCheminFichier));
    QByteArray lignes;
    {
        const std::unique_ptr<TDataSet> table = ChargerMemTableCSV(avancement);
        if (table->IsEmpty())
            throw Exception(u"Aucune ligne d'avancement dans la sauvegarde."_s);
        QFile f(avancement);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(u"Fichier d'avancement illisible : %1"_s.arg(avancement));
        lignes = f.readAll();
    }
    // The payroll base is loaded with what makes it the target's (its company establishment, the
    // restore lock) and with the progress rows the supervisor base still owes, so that the switch of
    // the bases brings them all at once: a restore killed after it is completed by the next start. The
    // company establishment's code follows the dossier's only where it was the archive's dossier code:
    // a code of its own (its DSN and reports name it) stays. An archive may lack either dump: that base
    // of the dossier stays as it is, and the tools bring the rows owed into the payroll base with the
    // DSN base they restore; without either, the progress rows alone are restored, in one transaction.
    const bool avecPaie = QFileInfo::exists(dumpPaie);
    const bool avecDsn = QFileInfo::exists(dumpDsn);
    // The dossier changes only under its lock: one lost while the questions waited (its session's link
    // cut, the server ending an idle session) would let another program open or restore the dossier
    // in the middle of the swap. The load takes long enough to lose it too: the service checks again,
    // right before its swap, that this session still holds it.
    const QString verrouPerdu = u"Le verrou de restauration du dossier %1 a été perdu : les données du "
                                "dossier n'ont pas été modifiées."_s.arg(t);
    const QString session = SessionDuVerrou(t);
    if (session.isEmpty())
        throw Exception(verrouPerdu);
    if (avecPaie || avecDsn) {
        bool reponse = outils.RestaurerBases(
            avecPaie ? dumpPaie : dumpDsn, avecPaie ? BasePaie(t) : BaseDsn(t),
            avecPaie && avecDsn ? dumpDsn : QString(), BaseDsn(t),
            QString::number(AdresseIdDossier.toLongLong()), a, QString::fromLatin1(lignes.toHex()), session);
        if (ReponseService())
            reponse = ReponseService()(reponse);
        // The service stopped before its swap because the lock was gone: nothing changed.
        if (!reponse && outils.GetMessageErreur() == verrouPerdu)
            throw Exception(verrouPerdu);
        if (!reponse) {
            // No success said does not mean nothing was done: a service that stops right after swapping
            // the bases leaves the dossier with the archive's data, which the progress rows loaded with
            // them tell (the bases are swapped together with those rows or not at all).
            if (!BasesRemplacees(t, QString::fromLatin1(QByteArray::number(AdresseIdDossier.toLongLong())),
                                 lignes.toHex()))
                return false;
            FSansReponse = true;
            QELLog::Signaler(
                u"Restauration du dossier %1 : le service n'a pas confirmé la restauration, mais "
                "les bases du dossier sont celles de la sauvegarde."_s.arg(t));
        }
        Etape(u"remplace"_s);
    } else {
        FEnv.Superviseur->EnTransaction([&] {
            RestaurerAvancementDossier(avancement, AdresseIdDossier);
            Etape(u"avancement"_s);
        });
    }
    progression(2);
    // The bases are the archive's now: whatever happens next, the restore has taken place. A payroll
    // base the restore did not bring is pointed at the target by the program.
    if (!avecPaie)
        try {
            PointerEtablissement(t, AdresseIdDossier, a);
        } catch (const std::exception &e) {
            QELLog::Signaler(
                u"Restauration du dossier %1 : établissement de l'entreprise non mis à jour (%2)"_s.arg(
                    t, QString::fromUtf8(e.what())));
        }
    try {
        TerminerRestauration(t, AdresseIdDossier);
    } catch (const std::exception &e) {
        FAvancementEnAttente = true;
        QELLog::Signaler(u"Restauration du dossier %1 : avancement reporté au prochain démarrage (%2)"_s.arg(
            t, QString::fromUtf8(e.what())));
    }
    progression(3);
    progression(4);
    return true;
}

TRestaure::TIssue TRestaure::Restaurer(const QString &NomCheminFichier, const QString &CheminDecompression,
                                       const QString &CodeDossier, const QString &AdresseIdDossier)
{
    TQELPaieDatabase &paie = *FEnv.BasePaie(CodeDossier);
    const QString valeur = Scalaire(paie, u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"_s,
                                    {{u"CLE"_s, u"BLOQUE_ACCES_RESTAU"_s}});
    if (valeur == u"1"_s && RestaurationEnCours(CodeDossier))
        return irEnCours;
    // "1" without a session behind it is what a killed restore left: the dossier is free.
    if (!valeur.isEmpty() && valeur != u"0"_s && valeur != u"1"_s)
        return irValeurInattendue;
    if (!PrendreVerrou(CodeDossier))
        return irEnCours;
    bool verrouLeve = true;
    TIssue issue = irEchec;
    try {
        const auto fin = qScopeGuard([&] {
            QString erreur;
            // Written on the payroll base's session, which holds nothing of the lock: refused or its
            // link cut, the flag is written once more (on the session the engine opens again) while
            // the lock is still held.
            for (int essai = 0; essai < 2; ++essai)
                try {
                    ChangerValeurAccesRestau(CodeDossier, u"0"_s);
                    verrouLeve = true;
                    break;
                } catch (const std::exception &e) {
                    verrouLeve = false;
                    erreur = QString::fromUtf8(e.what());
                }
            bool rendu = false;
            try {
                rendu = RendreVerrou(CodeDossier);
            } catch (...) {
            }
            // The lock was lost (the component's session that held it ended): the flag is set back under
            // the lock taken again, never without it (another program may have begun its own restore
            // meanwhile, and holds it then).
            if (!verrouLeve && !rendu) {
                try {
                    if (PrendreVerrou(CodeDossier, AttenteVerrouPerdu)) {
                        const auto rendre = qScopeGuard([&] { RendreSansErreur(CodeDossier); });
                        ChangerValeurAccesRestau(CodeDossier, u"0"_s);
                        verrouLeve = true;
                    } else {
                        erreur += u" ; le verrou est tenu par une autre session"_s;
                    }
                } catch (const std::exception &e) {
                    erreur += u" ; "_s + QString::fromUtf8(e.what());
                }
            }
            if (!verrouLeve)
                QELLog::Signaler(
                    u"Verrou de restauration du dossier %1 non levé : %2"_s.arg(CodeDossier, erreur));
        });
        issue = [&] {
            ChangerValeurAccesRestau(CodeDossier, u"1"_s);
            Etape(u"verrouille"_s);
            // What a restore killed after its switch still owes is done first.
            TerminerRestauration(CodeDossier, AdresseIdDossier);
            if (!QFileInfo(NomCheminFichier).isFile())
                return irArchiveAbsente;
            FDocumentsManquants.clear();
            if (!RestaurationDossier(NomCheminFichier, CheminDecompression, CodeDossier, AdresseIdDossier))
                return FAbandon ? irAbandonne : irEchec;
            // The bases are the archive's: a failure to file the documents does not undo the restore.
            try {
                ReclasserDocumentsDus(CodeDossier);
            } catch (const std::exception &e) {
                FDocumentsManquants = {
                    u"Les documents des bulletins validés n'ont pas pu être reclassés dans la GED : "_s +
                    QString::fromUtf8(e.what())};
                QELLog::Signaler(
                    u"Restauration du dossier %1 : %2"_s.arg(CodeDossier, FDocumentsManquants.first()));
            }
            return FSansReponse           ? irRestaureSansReponse
                   : FAvancementEnAttente ? irRestaureSansAvancement
                                          : irRestaure;
        }();
    } catch (const std::exception &e) {
        throw Exception(
            u"Erreur lors de la restauration du dossier (%1) !"_s.arg(QString::fromUtf8(e.what())));
    }
    // The restore is whole but its lock still reads "1": nobody holds the server lock behind it, so the
    // dossier's next opening clears it; until then a reader of the lock alone takes the dossier for
    // one being restored, which the user is told rather than a plain success.
    if (!verrouLeve && issue == irRestaure)
        return irRestaureVerrouLaisse;
    return issue;
}
