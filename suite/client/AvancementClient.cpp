/*
 * Keeps the production progress tables through the session's MariaDB connection: families, the
 * codes within them, dated values and the recipients of those values. Rows build on each other,
 * since a code needs its family, a value needs its code and a recipient needs a value of the
 * chosen dossier. Writes on values and recipients work on the dossier kept by SetCodeDossier,
 * while families and codes depend on the administration right instead. Each write goes through
 * Executer, which turns a failed statement into -1 and leaves the reason with the session.
 */
#include "suite/client/AvancementClient.h"

#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/DroitsBases.h"

using namespace Qt::StringLiterals;

// Holds the session by reference, so the session must outlive this object.
TAvancementClient::TAvancementClient(TConnexionClient &Connexion)
    : FConnexion(Connexion)
{}

// Gives the affected row count, or -1 when the statement throws. Zero is a success that touched no
// row, which is why callers wanting a bool test for >= 0 rather than > 0.
int TAvancementClient::Executer(const QString &Sql)
{
    try {
        return int(FConnexion.Connexion().Executer(Sql));
    } catch (const std::exception &e) {
        FConnexion.Refuser(u"Avancement : opération refusée."_s, QString::fromUtf8(e.what()));
        return -1;
    }
}

// Guards the methods that work on one dossier. The connection is tested as well as the dossier,
// because FDossier keeps its text whatever the session does.
bool TAvancementClient::ExigerDossier()
{
    if (!FConnexion.Connecte()) {
        FConnexion.Refuser(u"Avancement : aucun collaborateur connecté."_s);
        return false;
    }
    if (FDossier.isEmpty()) {
        FConnexion.Refuser(u"Avancement : aucun dossier choisi."_s);
        return false;
    }
    return true;
}

// Three outcomes: true, false, or nullopt when no one is connected or the lookup throws. The
// reason is already recorded for nullopt, so callers return without adding a text of their own.
std::optional<bool> TAvancementClient::Administrateur()
{
    if (!FConnexion.Connecte()) {
        FConnexion.Refuser(u"Avancement : aucun collaborateur connecté."_s);
        return std::nullopt;
    }
    try {
        return DroitsBases::Administrateur(FConnexion);
    } catch (const std::exception &e) {
        FConnexion.Refuser(u"Avancement : opération refusée."_s, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool TAvancementClient::ExigerAdministration()
{
    const std::optional<bool> administrateur = Administrateur();
    if (!administrateur)
        return false;
    // Only a known lack of the right is reported here; Administrateur has already reported the
    // case where the right could not be determined.
    if (!*administrateur)
        FConnexion.Refuser(u"Avancement : les familles et codes d'avancement de l'installation demandent le "
                           "droit d'administration."_s);
    return *administrateur;
}

bool TAvancementClient::SetCodeDossier(const QString &CodeDossier)
{
    // Forgotten before any check, so a refused choice leaves no dossier at all. Later calls then
    // stop in ExigerDossier instead of writing to the dossier chosen before.
    FDossier.clear();
    if (!FConnexion.Connecte()) {
        FConnexion.Refuser(u"Avancement : aucun collaborateur connecté."_s);
        return false;
    }
    if (!FConnexion.DossierAutorise(CodeDossier)) {
        FConnexion.Refuser(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
        return false;
    }
    FDossier = CodeDossier;
    FConnexion.Refuser({});
    return true;
}

// An existing family still answers true to a plain collaborator: INSERT IGNORE skips the duplicate
// key, affects 0 rows and passes the >= 0 test, leaving the stored label and types as they were.
bool TAvancementClient::AjouteCodeFamille(const QString &Code, const QString &Libelle, int Type, int SousType)
{
    const std::optional<bool> administrateur = Administrateur();
    if (!administrateur)
        return false;
    if (Code.isEmpty()) {
        FConnexion.Refuser(u"Avancement : famille sans code ou aucun collaborateur connecté."_s);
        return false;
    }
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    // Every program registers the families it records under before its values: a collaborator adds one
    // the installation lacks, only the administration rewrites one that is there.
    return Executer(
               (*administrateur ? u"REPLACE"_s : u"INSERT IGNORE"_s) +
               u" INTO AVC_FAMILLE (AF_CODE, AF_LIBELLE, AF_I_TYPE, AF_I_SOUS_TYPE) VALUES (%1, %2, %3, %4)"_s
                   .arg(cnx.Litteral(Code), cnx.Litteral(Libelle))
                   .arg(Type)
                   .arg(SousType)) >= 0;
}

// Follows the same rule as families: REPLACE with the administration right, INSERT IGNORE without
// it. The family must already be in AVC_FAMILLE, so AjouteCodeFamille comes first.
bool TAvancementClient::AjouteCode(const QString &CodeFamille, const QString &CodeProd,
                                   const QString &Libelle, const QString &Description, bool NicObligatoire,
                                   bool JournalObligatoire)
{
    const std::optional<bool> administrateur = Administrateur();
    if (!administrateur)
        return false;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    TMariaDBResultat famille(
        cnx, u"SELECT 1 FROM AVC_FAMILLE WHERE AF_CODE = %1"_s.arg(cnx.Litteral(CodeFamille)));
    const bool existe = famille.Suivant();
    // Reads the result to its end before the next statement uses the same connection.
    while (famille.Suivant()) {
    }
    if (!existe || CodeProd.isEmpty()) {
        FConnexion.Refuser(u"Avancement : famille %1 inconnue ou code vide."_s.arg(CodeFamille));
        return false;
    }
    return Executer((*administrateur ? u"REPLACE"_s : u"INSERT IGNORE"_s) +
                    u" INTO AVC_CODE (AC_CODE_FAMILLE, AC_CODE_PROD, AC_LIBELLE, AC_DESCRIPTION, "
                    "AC_B_NIC_OBLIG, AC_B_JOURNAL_OBLIG) VALUES (%1, %2, %3, %4, %5, %6)"_s
                        .arg(cnx.Litteral(CodeFamille), cnx.Litteral(CodeProd), cnx.Litteral(Libelle),
                             cnx.Litteral(Description))
                        .arg(NicObligatoire ? 1 : 0)
                        .arg(JournalObligatoire ? 1 : 0)) >= 0;
}

// The checks run from the dossier to the code, then the fields that code demands, then the month;
// the first failure gives -1 and nothing is inserted.
int TAvancementClient::AjouteValeur(const TValeurAvancement &Valeur)
{
    if (!ExigerDossier())
        return -1;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    TMariaDBResultat code(
        cnx, u"SELECT AC_B_NIC_OBLIG, AC_B_JOURNAL_OBLIG FROM AVC_CODE WHERE AC_CODE_PROD = %1"_s.arg(
                 cnx.Litteral(Valeur.CodeProd)));
    // The two flags are read while the first row is current, before the loop below moves past it.
    // Without a row, existe short-circuits both reads.
    const bool existe = code.Suivant();
    const bool nicObligatoire = existe && code.Valeur(0).toInt() != 0;
    const bool journalObligatoire = existe && code.Valeur(1).toInt() != 0;
    while (code.Suivant()) {
    }
    if (!existe) {
        FConnexion.Refuser(u"Avancement : code %1 inconnu."_s.arg(Valeur.CodeProd));
        return -1;
    }
    // Each flag demands its own field. A code with both flags set needs both the NIC and the
    // journal, and one missing field is enough to refuse the value.
    if ((nicObligatoire && Valeur.Nic.isEmpty()) || (journalObligatoire && Valeur.Journal.isEmpty())) {
        FConnexion.Refuser(u"Avancement : le code %1 exige un NIC ou un journal."_s.arg(Valeur.CodeProd));
        return -1;
    }
    // Six characters with the year first, as in 202403. The fixed width keeps month bounds
    // comparable in SupprimerValeurs: 202312 sorts before 202401.
    if (Valeur.AAAAMM.size() != 6) {
        FConnexion.Refuser(u"Avancement : mois invalide « %1 »."_s.arg(Valeur.AAAAMM));
        return -1;
    }
    // The amount is written with four decimals and no exponent, so 12.5 goes into the statement as
    // 12.5000.
    if (Executer(
            u"INSERT INTO AVC_VALEUR (AV_DOS_CODE, AV_CODE_PROD, AV_AAAAMM, AV_NIC, AV_JOURNAL, "
            u"AV_DATE_PREVUE, "
            "AV_DATE_REALISATION, AV_I_NB_REALISE, AV_MONTANT) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)"_s
                .arg(cnx.Litteral(FDossier), cnx.Litteral(Valeur.CodeProd), cnx.Litteral(Valeur.AAAAMM),
                     cnx.Litteral(Valeur.Nic), cnx.Litteral(Valeur.Journal), cnx.Litteral(Valeur.DatePrevue),
                     cnx.Litteral(Valeur.DateRealisation))
                .arg(Valeur.NbRealise)
                .arg(QString::number(Valeur.Montant, 'f', 4))) < 0)
        return -1;
    // Must directly follow the insert, since another insert on this connection would change the
    // last generated number.
    return int(cnx.DernierIdInsere());
}

// The value is looked up by number and dossier together, so a number belonging to another dossier
// is refused like an unknown one.
bool TAvancementClient::AjouteDestinataire(int IdValeur, const QString &Destinataire, const QString &IdInfent,
                                           int Etat, int TypeSuivi, const QString &Info)
{
    if (!ExigerDossier())
        return false;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    TMariaDBResultat valeur(
        cnx, u"SELECT 1 FROM AVC_VALEUR WHERE AV_ID = %1 AND AV_DOS_CODE = %2"_s.arg(IdValeur).arg(
                 cnx.Litteral(FDossier)));
    const bool existe = valeur.Suivant();
    while (valeur.Suivant()) {
    }
    if (!existe || Destinataire.isEmpty()) {
        FConnexion.Refuser(
            u"Avancement : valeur %1 inconnue pour le dossier, ou destinataire vide."_s.arg(IdValeur));
        return false;
    }
    return Executer(u"INSERT INTO AVC_DESTINATAIRE (AD_AV_ID, AD_DESTINATAIRE, AD_ID_INFENT, AD_I_ETAT, "
                    u"AD_I_TYPE, "
                    "AD_INFO) VALUES (%1, %2, %3, %4, %5, %6)"_s.arg(IdValeur)
                        .arg(cnx.Litteral(Destinataire), cnx.Litteral(IdInfent))
                        .arg(Etat)
                        .arg(TypeSuivi)
                        .arg(cnx.Litteral(Info))) >= 0;
}

// AVC_DESTINATAIRE holds no dossier code here, so the join to AVC_VALEUR confines the update to
// the chosen dossier. Several values may carry the same IdInfent, and one call then updates the
// matching recipient of each. Zero means that no row was changed, not a failure.
int TAvancementClient::DefinirEtat(int TypeSuivi, const QString &IdInfent, const QString &Destinataire,
                                   int Etat, const QString &Info)
{
    if (!ExigerDossier())
        return -1;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    return Executer(
        u"UPDATE AVC_DESTINATAIRE D JOIN AVC_VALEUR V ON V.AV_ID = D.AD_AV_ID SET D.AD_I_ETAT = %1, "
        "D.AD_INFO = %2 WHERE V.AV_DOS_CODE = %3 AND D.AD_ID_INFENT = %4 AND D.AD_DESTINATAIRE = %5 "
        "AND D.AD_I_TYPE = %6"_s.arg(Etat)
            .arg(cnx.Litteral(Info), cnx.Litteral(FDossier), cnx.Litteral(IdInfent),
                 cnx.Litteral(Destinataire))
            .arg(TypeSuivi));
}

// Only sets a flag: the values and their recipients stay in the tables, unlike with
// SupprimerValeurs. A code without values in the dossier still answers true.
bool TAvancementClient::SupprimerValeur(const QString &CodeProd)
{
    if (!ExigerDossier())
        return false;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    return Executer(
               u"UPDATE AVC_VALEUR SET AV_B_SUPPRIME = 1 WHERE AV_DOS_CODE = %1 AND AV_CODE_PROD = %2"_s.arg(
                   cnx.Litteral(FDossier), cnx.Litteral(CodeProd))) >= 0;
}

// The statement names only AVC_CODE. SupprimerValeurs finds a family's values by joining this
// table, so values meant to go with the code have to be removed before it.
int TAvancementClient::SupprimerCode(const QString &CodeFamille, const QString &CodeProd)
{
    if (!ExigerAdministration())
        return -1;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    return Executer(u"DELETE FROM AVC_CODE WHERE AC_CODE_FAMILLE = %1 AND AC_CODE_PROD = %2"_s.arg(
        cnx.Litteral(CodeFamille), cnx.Litteral(CodeProd)));
}

// Names only AVC_FAMILLE, not the family's codes. Once the family is gone, AjouteCode refuses new
// codes under it.
int TAvancementClient::SupprimerCodeFamille(const QString &Code)
{
    if (!ExigerAdministration())
        return -1;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    return Executer(u"DELETE FROM AVC_FAMILLE WHERE AF_CODE = %1"_s.arg(cnx.Litteral(Code)));
}

// Deletes rows for good, including values that SupprimerValeur only flagged, as the flag is not
// tested. The count covers both tables: one value with two recipients counts as 3. The LEFT JOIN
// lets values without recipients be deleted too.
int TAvancementClient::SupprimerValeurs(const QString &CodeFamille, const QString &CodeProd,
                                        const QString &Debut, const QString &Fin)
{
    if (!ExigerDossier())
        return -1;
    TMariaDBConnexion &cnx = FConnexion.Connexion();
    // The values' recipients go with them.
    QString sql =
        u"DELETE V, D FROM AVC_VALEUR V JOIN AVC_CODE C ON C.AC_CODE_PROD = V.AV_CODE_PROD "
        "LEFT JOIN AVC_DESTINATAIRE D ON D.AD_AV_ID = V.AV_ID WHERE V.AV_DOS_CODE = %1 AND C.AC_CODE_FAMILLE = %2"_s
            .arg(cnx.Litteral(FDossier), cnx.Litteral(CodeFamille));
    // Each empty argument drops its condition. With only Debut at 202401, every month from January
    // 2024 onwards goes, for all the family's codes; with all three empty, the dossier loses all
    // its values in that family.
    if (!CodeProd.isEmpty())
        sql += u" AND V.AV_CODE_PROD = %1"_s.arg(cnx.Litteral(CodeProd));
    if (!Debut.isEmpty())
        sql += u" AND V.AV_AAAAMM >= %1"_s.arg(cnx.Litteral(Debut));
    if (!Fin.isEmpty())
        sql += u" AND V.AV_AAAAMM <= %1"_s.arg(cnx.Litteral(Fin));
    return Executer(sql);
}
